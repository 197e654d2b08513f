/*
 * Turns the results of translated routines into the hook's answer: 0 with the next 68k address in
 * r->pc, or -1 to decline. The random-number step instead pops its return address and supplies the
 * one row exported here.
 */
#include <array>

#include "native/tq_wrappers.h"

#include "native/tq_game_ram.h"
#include "native/tq_native_groups.h"

namespace {

constexpr uint32_t SEG_DECLINE = 0xFFFFFFFF;

}  // namespace

int tq_wrap_frame_return(native_reg_fn fn, native_ctx_t* c, native_regs_t* r) {
    // Fetched first because fn gets the live registers and memory, so A6 or the frame may differ
    // afterwards.
    const uint32_t continuation = rd32(c, r->a[6] + 4);
    if (fn(c, r) < 0) return -1;
    r->pc = continuation;
    return 0;
}

int tq_wrap_irq(native_irq_fn fn, native_ctx_t* c, native_regs_t* r) {
    uint8_t io[HW_IO_BYTES];
    for (uint32_t i = 0; i < HW_IO_BYTES; i++) io[i] = rd8(c, HW_IO_PORTS + i);
    // Only gives fn somewhere to write; the value is dropped on return.
    uint32_t stack_value = 0;
    r->pc = fn(c, r, io, &stack_value);
    return r->pc == 0 ? -1 : 0;
}

// A continuation of 0 would send the CPU to address 0: declined like an
// unknown resume point.
int ad_seg(native_ctx_t* c, native_regs_t* r) {
    const uint32_t next = Seg_Run(c, r, r->pc);
    if (next == SEG_DECLINE || next == 0) return -1;
    r->pc = next;
    return 0;
}

int tq_wrap_timeline_step(native_step_fn step, native_ctx_t* c, native_regs_t* r) {
    const int res = step(c, nullptr);
    if (res < 0) return -1;
    if (res == 0) {
        r->pc = TIMELINE_YIELD;
    } else {
        r->a[0] = rd32(c, RAM_TIMELINE_EVENT) + 2;
        r->pc = TIMELINE_END;
    }
    return 0;
}

int tq_wrap_timeline_loop(native_step_fn step, native_ctx_t* c, native_regs_t* r) {
    // A frozen game counts as done, not declined, so the interpreter doesn't run the step either.
    if (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_FROZEN) {
        r->pc = TIMELINE_YIELD;
        return 0;
    }
    return tq_wrap_timeline_step(step, c, r);
}

int rts_native_001D8A(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] {
        const uint32_t seed = rd32(c, RAM_RNG_SEED) * 7 + 5;
        wr32(c, RAM_RNG_SEED, seed);
        // The unswapped seed is what gets stored: seed 1 becomes 0x0000000C in RAM, while D0
        // receives 0x000C0000. Overflow wraps at 32 bits.
        r->d[0] = seed << 16 | seed >> 16;
    });
}

// Rows of the runtime's own wrappers, which call no translated routine.
namespace {
constexpr native_entry_t RUNTIME_ROWS[] = {
    tq_row(0x001D8A, NATIVE_KIND_RTS, rts_native_001D8A, "Fn 0x001D8A Rng_Next", TQ_MASKS_NONE),
};
}  // namespace

const tq_native_group_t tq_rows_runtime = {"runtime", 4, RUNTIME_ROWS, std::size(RUNTIME_ROWS), nullptr, 0};

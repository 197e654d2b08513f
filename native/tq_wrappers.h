#pragma once
// Wrapper families: how a row's wrapper adapts the hook's call (context and
// 68k registers) to the calling shape of the translated routine behind it,
// and how it prepares the continuation the row's kind asks for.
//
// Result rules: a wrapper returns 0 when done and anything else to decline.
// Kind 0 wrappers follow the RTS rule: when the routine did not decline and
// left A7 where it was on entry, A7 moves up by 4, popping the return address
// the 68k caller pushed; the hook then continues at that return address.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vqmem_shim.h"

// Where the stage timeline's wrapper resumes the 68k after a yield, and where
// the timeline's end continues.
inline constexpr uint32_t TIMELINE_YIELD = 0x13F2CA;
inline constexpr uint32_t TIMELINE_END = 0x13F342;

// Shapes of translated routines.
using native_reg_fn = int (*)(native_ctx_t* ctx, native_regs_t* regs);    // 0 done, negative declined
using native_obj_fn = int (*)(native_ctx_t* ctx, uint32_t obj);           // object handler
using native_kern_fn = uint32_t (*)(native_ctx_t* ctx, native_regs_t* regs);  // 68k address to continue at
// Interrupt kernel routine: the 32 I/O bytes at 0x4A0000 as the interrupted
// program would read them, and a place for a stack value; 0 declines.
using native_irq_fn = uint32_t (*)(native_ctx_t* ctx, native_regs_t* regs, const uint8_t* io, uint32_t* stack_value);
using native_step_fn = int (*)(native_ctx_t* ctx, uint32_t* spawn_count);  // the stage timeline step

inline void tq_rts_rule(native_regs_t* r, uint32_t entry_a7) {
    if (r->a[7] == entry_a7) r->a[7] = entry_a7 + 4;
}

// Register-form routine returning like RTS. A positive result passes through
// and declines at the hook like a negative one.
inline int tq_wrap_rts(native_reg_fn fn, native_ctx_t* c, native_regs_t* r) {
    const uint32_t a7 = r->a[7];
    const int result = fn(c, r);
    if (result >= 0) tq_rts_rule(r, a7);
    return result;
}

// Object handler: call(obj) sees only what the caller gives it, never the
// registers, so a successful call always pops the return address.
template <class Call> int tq_wrap_obj_call(native_regs_t* r, Call&& call) {
    if (call() < 0) return -1;
    tq_rts_rule(r, r->a[7]);
    return 0;
}

inline int tq_wrap_obj(native_obj_fn fn, native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_obj_call(r, [&] { return fn(c, r->a[0]); });
}

// A routine that never declines (leaves, task initialisers, routines with
// plain arguments): call() runs it and stores its result where the row says.
template <class Call> int tq_wrap_never(native_regs_t* r, Call&& call) {
    const uint32_t a7 = r->a[7];
    call();
    tq_rts_rule(r, a7);
    return 0;
}

// Register-form routine followed by a fixed continuation (kind 1). A7 is left
// as the routine has it: the 68k code at the continuation expects that stack.
inline int tq_wrap_fixed(native_reg_fn fn, uint32_t continuation, native_ctx_t* c, native_regs_t* r) {
    if (fn(c, r) < 0) return -1;
    r->pc = continuation;
    return 0;
}

// As tq_wrap_fixed, continuing at the return address above the routine's
// frame pointer, read before the call.
int tq_wrap_frame_return(native_reg_fn fn, native_ctx_t* c, native_regs_t* r);

// Trap services and the scheduler: the kernel routine gives the PC. They
// never decline; every way out of them is a fixed kernel address.
inline int tq_wrap_trap(native_kern_fn fn, native_ctx_t* c, native_regs_t* r) {
    r->pc = fn(c, r);
    return 0;
}

// Interrupt entries: the I/O image is read first, then a result of 0 declines.
int tq_wrap_irq(native_irq_fn fn, native_ctx_t* c, native_regs_t* r);

// The one wrapper of every segment row.
int ad_seg(native_ctx_t* c, native_regs_t* r);

// A task frame whose routine gives the continuation; 0 declines.
inline int tq_wrap_task_frame(native_kern_fn fn, native_ctx_t* c, native_regs_t* r) {
    r->pc = fn(c, r);
    return r->pc == 0 ? -1 : 0;
}

// A task routine that never declines, then a fixed continuation.
template <class Call> int tq_wrap_task_fixed(native_regs_t* r, uint32_t continuation, Call&& call) {
    call();
    r->pc = continuation;
    return 0;
}

// The stage timeline task: its loop row (skips the step while the game is
// frozen) and its step row. They decline only when the step does.
int tq_wrap_timeline_loop(native_step_fn step, native_ctx_t* c, native_regs_t* r);
int tq_wrap_timeline_step(native_step_fn step, native_ctx_t* c, native_regs_t* r);

// ---- arguments of routines with plain arguments ---------------------------------

// The long or word the caller pushed at entry A7 + n (above the return address for n >= 4).
inline uint32_t tq_arg_long(native_ctx_t* c, const native_regs_t* r, uint32_t n) { return rd32(c, r->a[7] + n); }
inline uint16_t tq_arg_word(native_ctx_t* c, const native_regs_t* r, uint32_t n) { return rd16(c, r->a[7] + n); }
inline void tq_set_low_byte(uint32_t* reg, uint32_t v) { *reg = (*reg & 0xFFFFFF00u) | (v & 0xFF); }
inline void tq_set_low_word(uint32_t* reg, uint32_t v) { *reg = (*reg & 0xFFFF0000u) | (v & 0xFFFF); }

// The game's random step, done inline by its wrapper: seed * 7 + 5, D0 = the
// seed with its halves swapped.
int rts_native_001D8A(native_ctx_t* c, native_regs_t* r);

// ---- defining wrappers by family ----------------------------------------------------
// Each defines the wrapper named by its family prefix and the row's address.

#define TQ_WRAP_FN(hex) \
    int rts_Fn_##hex(native_ctx_t* c, native_regs_t* r) { return tq_wrap_rts(Fn_##hex, c, r); }
#define TQ_WRAP_LEAF(hex) \
    int rts_ad_L##hex(native_ctx_t* c, native_regs_t* r) { return tq_wrap_never(r, [&] { Leaf_##hex(c, r); }); }
#define TQ_WRAP_OBJ(hex, handler) \
    int rts_native_obj_##hex(native_ctx_t* c, native_regs_t* r) { return tq_wrap_obj(handler, c, r); }
#define TQ_WRAP_FIXED(hex, routine)                                                          \
    static_assert(tq_fixed_continuation(0x##hex) != 0, "no fixed continuation at 0x" #hex); \
    int native_##hex(native_ctx_t* c, native_regs_t* r) {                                    \
        return tq_wrap_fixed(routine, tq_fixed_continuation(0x##hex), c, r);                 \
    }
#define TQ_WRAP_TRAP(hex, routine) \
    int ad_k_##hex(native_ctx_t* c, native_regs_t* r) { return tq_wrap_trap(routine, c, r); }
#define TQ_WRAP_IRQ(hex, routine) \
    int ad_k_##hex(native_ctx_t* c, native_regs_t* r) { return tq_wrap_irq(routine, c, r); }

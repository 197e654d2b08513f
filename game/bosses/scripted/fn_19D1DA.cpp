// The segmented boss's palette animator: it flickers one row of colours on
// every other frame, ramps two sets of colours back and forth on the 64- and
// 128-frame beats of the game clock, and steps two four-colour cycles every
// fourth frame, the second half a cycle behind the first. It ends with the
// fight.
#include <array>

#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_19D1DA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19D1EE(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t SELF = 0x19D1EE;

// Counters of the two cycles, in frames; a cycle steps every fourth one.
constexpr uint32_t CYCLE_A = 68, CYCLE_B = 70;
constexpr uint16_t CYCLE_B_START = 28;
constexpr uint16_t CYCLE_STEPS = 14;  // blocks 1..14 repeat; block 0 only on the first pass

struct Cycle {
    uint32_t counter;
    uint32_t blocks;  // 16-byte blocks of four colours
    uint16_t offset;
};
constexpr Cycle CYCLES[2] = {{CYCLE_A, 0x19D430, 0x5B5C}, {CYCLE_B, 0x19D520, 0x5B6C}};

constexpr uint32_t FLICKER_ON = 0x19D3F0, FLICKER_OFF = 0x19D40C;
constexpr uint16_t FLICKER_OFFSET = 0x5B1C, FLICKER_COUNT = 7;

struct Ramp {
    uint32_t a, b;  // from a to b when the beat's bit is set, else back
    uint16_t offset;
    uint16_t count;
};
constexpr Ramp SLOW_RAMP = {0x19D428, 0x19D42C, 0x5B58, 1};
constexpr Ramp FAST_RAMPS[2] = {{0x19D3A8, 0x19D3BC, 0x54DC, 5}, {0x19D3D0, 0x19D3E0, 0x54F0, 4}};

// Where the animator's A1 ends: the source of the last upload or ramp.
struct Queued {
    native_regs_t* r;
    void upload(native_ctx_t* c, uint32_t source, uint16_t offset, uint16_t count) {
        Pal_QueueUpload(c, source, offset, count);
        r->a[1] = source;
    }
    void ramp(native_ctx_t* c, const Ramp& p, bool forward, int16_t frames) {
        const uint32_t from = forward ? p.a : p.b, to = forward ? p.b : p.a;
        Pal_QueueRamp(c, from, to, p.offset, frames, p.count);
        r->a[1] = from;
    }
};

// One frame of a cycle's counter: a block on every fourth frame. `d0`, when
// given, takes what the 68k leaves of the count's split.
void cycle_step(native_ctx_t* c, Queued* q, uint32_t obj, const Cycle& k, uint32_t* d0) {
    const uint16_t n = rd16(c, obj + k.counter);
    if ((n & 3) == 0) {
        if (n / 4 == CYCLE_STEPS) wr16(c, obj + k.counter, 0);
        q->upload(c, k.blocks + 16 * uint32_t(n / 4), k.offset, 4);
        if (d0) *d0 = 4 * uint32_t(n);
    } else if (d0) {
        *d0 = uint32_t(n / 4) << 16 | (n & 3);
    }
    wr16(c, obj + k.counter, uint16_t(rd16(c, obj + k.counter) + 1));
}

}  // namespace

int Fn_19D1DA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr16(c, obj + CYCLE_A, 0);
    wr16(c, obj + CYCLE_B, CYCLE_B_START);
    Obj_SetState(c, obj, SELF);
    return 0;
}

int Fn_19D1EE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (s16at(c, SB_PHASE) == SB_PHASE_END) {
        wr16(c, obj + OBJ_TIMER, 2);
        Obj_SetState(c, obj, STATE_LINGER);
        return 0;
    }
    const uint16_t f = rd16(c, RAM_GAME_FRAME);
    const uint8_t b = uint8_t(f);
    Queued q{r};
    if (!(b & 0x01)) q.upload(c, (b & 0x02) ? FLICKER_ON : FLICKER_OFF, FLICKER_OFFSET, FLICKER_COUNT);
    if ((f & 0x7F) == 0) q.ramp(c, SLOW_RAMP, b & 0x80, 127);
    if ((f & 0x3F) == 0)
        for (const Ramp& p : FAST_RAMPS) q.ramp(c, p, b & 0x40, 63);
    cycle_step(c, &q, obj, CYCLES[0], nullptr);
    cycle_step(c, &q, obj, CYCLES[1], &r->d[0]);
    Obj_SetState(c, obj, SELF);
    return 0;
}

TQ_WRAP_FN(19D1DA)
TQ_WRAP_FN(19D1EE)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19D1DA), TQ_ROW_FN(19D1EE)};

}  // namespace

const tq_native_group_t tq_rows_fn_19D1DA = {"fn_19D1DA", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

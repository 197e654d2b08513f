// Palette fade runner and its ramp routines, 0x118CF6-0x118E72.
#include "game/flow/obj_118CF6.h"

#include <array>

#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/tasks.h"
#include "native/tq_wrappers.h"

namespace {

// Runs palette fades from a script of four ramp routine addresses. A start state stores the
// script, steps the argument pointer past its delay word and enters the runner. Each time the
// timer runs out, the runner looks the script's address up in the ramp table, turns its direction
// into a source and a target, queues the ramp and waits the ramp's length before the next step.
// The register-form routines use the same table and endpoints but take their values from registers
// and leave the step and timer alone.
constexpr uint8_t ZONE_OVER = GAME_FLAG_SCENE_END | GAME_FLAG_BOSS_DEFEATED;  // both bits end the runner

enum : uint32_t {
    FADE_SCRIPT = 58,  // u32 the four-step script
    FADE_STEP = 62,    // u16 the next step 0..3
};

// The argument record as the runner sees it, past the delay word.
enum : uint32_t {
    ARG_PALETTE = 0,   // u32 P
    ARG_OFFSET = 4,    // u16 palette offset of colour 0
    ARG_FIRST = 6,     // u16 first colour k
    ARG_FRAMES = 8,    // u16 ramp length
    ARG_COUNT = 10,    // u16 colours
    ARG_SECOND = 12,   // u32 Q
};

// Must stay a power of two, because the step wraps by masking with STEPS - 1.
constexpr uint32_t STEPS = 4;

enum class ramp_dir { black_to_p, p_to_flash, flash_to_p, p_to_black, p_to_q, q_to_p };

struct ramp_routine_t {
    uint32_t entry;
    ramp_dir dir;
    uint32_t ret;  // where the ramp call returns inside the routine
};
constexpr ramp_routine_t RAMPS[] = {
    {0x118E0C, ramp_dir::black_to_p, 0x118E1C}, {0x118E20, ramp_dir::p_to_flash, 0x118E30},
    {0x118E34, ramp_dir::flash_to_p, 0x118E44}, {0x118E48, ramp_dir::p_to_black, 0x118E58},
    {0x118E5C, ramp_dir::p_to_q, 0x118E6A},     {0x118E72, ramp_dir::q_to_p, 0x118E80},
};

// Matches exact entry addresses; the null result is how the runner notices a script step it can't
// run.
const ramp_routine_t* ramp_at(uint32_t entry) {
    for (const ramp_routine_t& r : RAMPS)
        if (r.entry == entry) return &r;
    return nullptr;
}

struct ends_t {
    uint32_t from, to;
};
// The second palette matters only to the last two directions; the others pair the first with fixed
// black or the flash colours.
ends_t ramp_ends(ramp_dir d, uint32_t p, uint32_t q) {
    switch (d) {
        case ramp_dir::black_to_p: return {PAL_FIXED, p};
        case ramp_dir::p_to_flash: return {p, ROM_FLASH_COLOURS};
        case ramp_dir::flash_to_p: return {ROM_FLASH_COLOURS, p};
        case ramp_dir::p_to_black: return {p, PAL_FIXED};
        case ramp_dir::p_to_q: return {p, q};
        case ramp_dir::q_to_p: return {q, p};
    }
    return {p, p};
}

// Moves OBJ_PARAM past the delay word, so the ARG_ offsets hold from here on and a start must run
// only once per object. FADE_STEP is not set here, which is why the runner has a separate first
// state.
void fade_start(native_ctx_t* c, uint32_t obj, uint32_t script) {
    wr32(c, obj + FADE_SCRIPT, script);
    const uint32_t args = rd32(c, obj + OBJ_PARAM);
    wr32(c, obj + OBJ_PARAM, args + 2);
    wr16(c, obj + OBJ_TIMER, rd16(c, args));
    Obj_SetState(c, obj, FADE_STATE_RUNNER_FIRST);
}

int fade_run(native_ctx_t* c, uint32_t obj, bool first) {
    // Tested before the timer, so the end takes effect even during a wait. Both bits must be set;
    // one alone lets the fade go on.
    if ((rd8(c, RAM_GAME_FLAGS) & ZONE_OVER) == ZONE_OVER) {
        Pal_ClearRamps(c);
        Obj_Free(c, obj);
        return 0;
    }
    // Fires when the decremented timer is no longer positive: a delay of 3 fires on the third
    // call, while 0 and 1 both fire on the first.
    const int16_t b = int16_t(rd16(c, obj + OBJ_TIMER) - 1);
    if (b > 0) {
        wr16(c, obj + OBJ_TIMER, uint16_t(b));
        return 0;
    }
    const uint32_t script = rd32(c, obj + FADE_SCRIPT);
    // The first run can't trust FADE_STEP, so it takes step 0 and stores that only once the
    // routine is known.
    const int16_t step = first ? 0 : s16at(c, obj + FADE_STEP);
    const ramp_routine_t* routine = ramp_at(rd32(c, script + uint32_t(4 * int32_t(step))));
    if (!routine) return -1;
    if (first) wr16(c, obj + FADE_STEP, 0);

    const uint32_t a = rd32(c, obj + OBJ_PARAM);
    // Colours are 4 bytes each, so first colour 3 moves both the palette pointer and the palette
    // offset by 12. The second palette is not moved, so its pointer must already match that
    // colour.
    const uint16_t k4 = uint16_t(4 * rd16(c, a + ARG_FIRST));
    const uint32_t p = rd32(c, a + ARG_PALETTE) + k4;
    const ends_t e = ramp_ends(routine->dir, p, rd32(c, a + ARG_SECOND));
    const uint16_t frames = rd16(c, a + ARG_FRAMES);
    // Only a decline stops here, with step and timer unadvanced. A result of 0, where no ramp
    // started, still counts as this step.
    if (Pal_QueueRamp(c, e.from, e.to, uint16_t(rd16(c, a + ARG_OFFSET) + k4), int16_t(frames),
                      rd16(c, a + ARG_COUNT)) == PAL_RAMP_DECLINED)
        return -1;

    // Steps run 0, 1, 2, 3 and back to 0. The timer takes the ramp's own length, so the next ramp
    // is due as this one ends.
    wr16(c, obj + FADE_STEP, uint16_t((rd16(c, obj + FADE_STEP) + 1) & (STEPS - 1)));
    wr16(c, obj + OBJ_TIMER, frames);
    Obj_SetState(c, obj, FADE_STATE_RUNNER_NEXT);
    return 0;
}

// The game's ramp call takes its five arguments as longs pushed last to
// first, then the return address; they stay below A7 after the return.
int ramp_routine(native_ctx_t* c, native_regs_t* r, uint32_t entry) {
    // Used without a null check, so an entry passed in must be one of the table's addresses.
    const ramp_routine_t* routine = ramp_at(entry);
    const ends_t e = ramp_ends(routine->dir, r->d[0], r->d[4]);
    const uint32_t sp = r->a[7];
    // A7 itself is not changed, and the stack words are written before the queue call, so they are
    // there even when it declines.
    wr32(c, sp - 4, r->d[3]);
    wr32(c, sp - 8, r->d[2]);
    wr32(c, sp - 12, r->d[1]);
    wr32(c, sp - 16, e.to);
    wr32(c, sp - 20, e.from);
    wr32(c, sp - 24, routine->ret);
    const uint32_t slot = Pal_QueueRamp(c, e.from, e.to, uint16_t(r->d[1]), int16_t(r->d[2]), uint16_t(r->d[3]));
    if (slot == PAL_RAMP_DECLINED) return -1;
    // Callers in register form get all ones for no ramp, where the queue reports 0.
    r->d[0] = slot ? slot : 0xFFFFFFFF;
    return 0;
}

}  // namespace

int Obj_118CF6_Tick(native_ctx_t* c, uint32_t obj) {
    fade_start(c, obj, FADE_SCRIPT_A);
    return 0;
}

int Obj_118D12_Tick(native_ctx_t* c, uint32_t obj) {
    fade_start(c, obj, FADE_SCRIPT_B);
    return 0;
}

int Fn_118D2E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    fade_start(c, obj, FADE_SCRIPT_C);
    // Reads back what the start has just stored, so this has to follow it: the delay, and the
    // pointer already moved past the delay word.
    tq_set_low_word(&r->d[0], rd16(c, obj + OBJ_TIMER));
    r->a[1] = rd32(c, obj + OBJ_PARAM);
    return 0;
}

int Obj_118D4A_Tick(native_ctx_t* c, uint32_t obj) {
    fade_start(c, obj, FADE_SCRIPT_D);
    return 0;
}

// The two runner states differ only in where the step comes from: fixed at 0 here, from the record
// in the next one.
int Obj_118D7C_Tick(native_ctx_t* c, uint32_t obj) { return fade_run(c, obj, true); }
int Obj_118DDC_Tick(native_ctx_t* c, uint32_t obj) { return fade_run(c, obj, false); }

// The literal is the key into the ramp table and has to match an entry there.
int Fn_118E0C(native_ctx_t* c, native_regs_t* r) { return ramp_routine(c, r, 0x118E0C); }
int Fn_118E20(native_ctx_t* c, native_regs_t* r) { return ramp_routine(c, r, 0x118E20); }
int Fn_118E34(native_ctx_t* c, native_regs_t* r) { return ramp_routine(c, r, 0x118E34); }
int Fn_118E48(native_ctx_t* c, native_regs_t* r) { return ramp_routine(c, r, 0x118E48); }
int Fn_118E5C(native_ctx_t* c, native_regs_t* r) { return ramp_routine(c, r, 0x118E5C); }
int Fn_118E72(native_ctx_t* c, native_regs_t* r) { return ramp_routine(c, r, 0x118E72); }

namespace {
TQ_WRAP_OBJ(118CF6, Obj_118CF6_Tick)
TQ_WRAP_OBJ(118D12, Obj_118D12_Tick)
TQ_WRAP_FN(118D2E)
TQ_WRAP_OBJ(118D4A, Obj_118D4A_Tick)
TQ_WRAP_OBJ(118D7C, Obj_118D7C_Tick)
TQ_WRAP_OBJ(118DDC, Obj_118DDC_Tick)
TQ_WRAP_FN(118E0C)
TQ_WRAP_FN(118E20)
TQ_WRAP_FN(118E34)
TQ_WRAP_FN(118E48)
TQ_WRAP_FN(118E5C)
TQ_WRAP_FN(118E72)

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(118CF6), TQ_ROW_OBJ(118D12), TQ_ROW_FN(118D2E), TQ_ROW_OBJ(118D4A),
    TQ_ROW_OBJ(118D7C), TQ_ROW_OBJ(118DDC), TQ_ROW_FN(118E0C), TQ_ROW_FN(118E20),
    TQ_ROW_FN(118E34),  TQ_ROW_FN(118E48),  TQ_ROW_FN(118E5C), TQ_ROW_FN(118E72),
};
}  // namespace

const tq_native_group_t tq_rows_obj_118CF6 = {"obj_118CF6", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

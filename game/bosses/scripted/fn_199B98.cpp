// The palette animation of the boss with the two arms: small ranges that
// blink on even frames and rotate every frame, and two slow colour cycles
// that run while the game raises their bits: the first ramps between two
// sets in turn and holds after each ramp back, the second swings between
// its two ends once a second.
#include <array>

#include "game/bosses/scripted/boss_1980AE.h"
#include "game/bosses/scripted/fn_199B98.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_199B98(native_ctx_t* ctx, native_regs_t* regs);
int Fn_199BE6(native_ctx_t* ctx, native_regs_t* regs);

namespace {

// Animator fields.
enum : uint32_t {
    FIRST_COUNTER = 68,                    // u32 frames counted by the first cycle
    FIRST_HOLD = 72,                       // s16 frames of hold left; negative while the cycle counts
    SECOND_COUNTER = OBJ_BEHAVIOUR_TIMER,  // u32 frames counted by the second cycle
};

constexpr uint32_t FIRST_SET_1 = 0x199E20, FIRST_SET_2 = 0x199E30, FIRST_SET_3 = 0x199E40;
constexpr uint16_t FIRST_RANGE = 0x583C;
constexpr uint32_t SECOND_END_A = 0x199E60, SECOND_END_B = 0x199E70;
constexpr uint16_t SECOND_RANGE = 0x584C;
constexpr uint32_t BLINK_A = 0x199E00, BLINK_B = 0x199E10, BLINK_WIDE_A = 0x199E80, BLINK_WIDE_B = 0x199E98;
constexpr uint16_t BLINK_RANGE = 0x582C, BLINK_WIDE_RANGE = 0x585C;
constexpr uint32_t ROTATION = 0x199EB0;
constexpr uint16_t ROTATION_RANGE = 0x5874;

constexpr uint8_t FRAME_ODD = 0x01, FRAME_BLINK = 0x02;  // of the game frame word's low byte
constexpr uint8_t FIRST_CYCLE_ON = 0x80, SECOND_CYCLE_ON = 0x40;  // of the arms byte

constexpr uint32_t FIRST_PERIOD = 24, FIRST_LAST = 0x17FFFF;
constexpr int16_t FIRST_HOLD_FRAMES = 28, HOLD_SHOW_SET_3 = 4;
constexpr uint32_t SECOND_PERIOD = 60, SECOND_LAST = 0x3BFFFF;

// Ramps every 24 counted frames, 1 to 2 and 2 to 1 in turn; each ramp back
// to set 1 starts a hold that shows set 3 and then set 2 before counting on.
void first_cycle(native_ctx_t* c, uint32_t obj) {
    int16_t hold = s16at(c, obj + FIRST_HOLD);
    if (hold == 0) Pal_QueueUpload(c, FIRST_SET_2, FIRST_RANGE, 4);
    if (hold < 0) {
        const uint32_t g = rd32(c, obj + FIRST_COUNTER);
        if (g <= FIRST_LAST && g % FIRST_PERIOD == 0) {
            if ((g / FIRST_PERIOD) & 1) {
                Pal_QueueRamp(c, FIRST_SET_1, FIRST_SET_2, FIRST_RANGE, int16_t(FIRST_PERIOD), 4);
            } else {
                Pal_QueueRamp(c, FIRST_SET_2, FIRST_SET_1, FIRST_RANGE, int16_t(FIRST_PERIOD), 4);
                hold = FIRST_HOLD_FRAMES;
            }
        }
        wr32(c, obj + FIRST_COUNTER, g + 1);
    }
    if (hold == HOLD_SHOW_SET_3) Pal_QueueUpload(c, FIRST_SET_3, FIRST_RANGE, 4);
    wr16(c, obj + FIRST_HOLD, uint16_t(hold - 1));
}

// A one-second ramp between the two ends, every second.
void second_cycle(native_ctx_t* c, uint32_t obj) {
    const uint32_t t = rd32(c, obj + SECOND_COUNTER);
    if (t <= SECOND_LAST && t % SECOND_PERIOD == 0) {
        if ((t / SECOND_PERIOD) & 1) Pal_QueueRamp(c, SECOND_END_A, SECOND_END_B, SECOND_RANGE, int16_t(SECOND_PERIOD), 4);
        else Pal_QueueRamp(c, SECOND_END_B, SECOND_END_A, SECOND_RANGE, int16_t(SECOND_PERIOD), 4);
    }
    wr32(c, obj + SECOND_COUNTER, t + 1);
}

}  // namespace

int Fn_199B98(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, obj + FIRST_COUNTER, 0);
    wr16(c, obj + FIRST_HOLD, 0xFFFF);
    wr32(c, obj + SECOND_COUNTER, 0);
    Pal_QueueUpload(c, FIRST_SET_1, FIRST_RANGE, 4);
    Pal_QueueUpload(c, SECOND_END_A, SECOND_RANGE, 4);
    Obj_SetState(c, obj, ARMS_PALETTE_SELF);
    return 0;
}

int Fn_199BE6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (s16at(c, SB_PHASE) == SB_PHASE_END) {
        wr16(c, obj + OBJ_TIMER, 2);
        Obj_SetState(c, obj, STATE_LINGER);
        return 0;
    }
    const uint8_t frame = rd8(c, RAM_GAME_FRAME + 1);
    if (!(frame & FRAME_ODD)) {
        const bool b = frame & FRAME_BLINK;
        Pal_QueueUpload(c, b ? BLINK_B : BLINK_A, BLINK_RANGE, 4);
        Pal_QueueUpload(c, b ? BLINK_WIDE_B : BLINK_WIDE_A, BLINK_WIDE_RANGE, 6);
    }
    Pal_QueueUpload(c, ROTATION + 4 * (rd16(c, RAM_GAME_FRAME) % 3), ROTATION_RANGE, 3);
    if (rd8(c, ARMS_BYTE) & FIRST_CYCLE_ON) first_cycle(c, obj);
    if (rd8(c, ARMS_BYTE) & SECOND_CYCLE_ON) second_cycle(c, obj);
    Obj_SetState(c, obj, ARMS_PALETTE_SELF);
    return 0;
}

TQ_WRAP_FN(199B98)
TQ_WRAP_FN(199BE6)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(199B98), TQ_ROW_FN(199BE6)};

}  // namespace

const tq_native_group_t tq_rows_fn_199B98 = {"fn_199B98", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

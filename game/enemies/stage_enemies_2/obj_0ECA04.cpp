// Type 5: members leap up from their start line, drift left, fall back and
// splash once they pass the line again, which counts as an escape; on the
// way up each drops a trail of five drops that fall to the line and splash.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/leaping_formations.h"
#include "game/enemies/stage_enemies_2/obj_0ECA04.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs a leaping group, its splashes and its trailing drops as separate objects. The leader places
// members with random offsets and launch speeds; the start tick sets up the trail and spawns the
// launch splash; the main tick tests for death and landing before it scrolls, moves, drops, draws
// and lastly tests the vortex. LINE is the landing height: members and drops scroll it together
// with their own y, so the comparison holds while the screen moves. Byte PHASE tells rising from
// falling in a member, but falling from splashed in a drop.
constexpr uint32_t DROP = 0x0ECFAE, DROP_TICK = 0x0ECFDA;
constexpr uint32_t DROP_ANIMS = 0x0ED038;  // longs by drop number
constexpr uint32_t ANIM_DROP_SPLASH = 0x0ED100;
constexpr uint8_t PERIOD = 30;
constexpr uint32_t POINTS = 200, BONUS = 2000;

// Member fields.
constexpr uint32_t PHASE = OBJ_TIMER;  // byte +6: 0 rising, 1 falling
constexpr uint32_t DROPS_LEFT = 33;  // u8
constexpr uint32_t DROP_TIMER = OBJ_AUX;  // u8
constexpr uint32_t DRIFT = 80;       // s32 16.16, leftward a frame
constexpr uint32_t LINE = 62;        // s32 16.16 y of the start line
// Stays at or above zero in both phases; the direction of travel comes from the ROM factor in
// moves().
constexpr uint32_t V_SPEED = 96;     // s32 16.16
constexpr uint32_t V_CHANGE = 100;   // s32 16.16
// A drop's line arrives in +16 and its number in +54.
constexpr uint32_t DROP_LINE_IN = 16, DROP_NUMBER = 54;
enum : uint8_t { RISING = 0, FALLING = 1 };

// In 16.16 these are 33, about 1.007 and about 1.61. Only the drift is in pixels, as the speed is
// scaled by a ROM factor. A launch at 33 moves upward for 32 frames and turns on the 33rd.
constexpr uint32_t FIRST_V_SPEED = 0x210000, V_CHANGE_PER_FRAME = 0x101D0, DRIFT_PER_FRAME = 0x19C40;
// The drops leave on the member's main ticks 4, 7, 10, 13 and 16, numbered from 4 down to 0.
constexpr uint8_t TRAIL_DROPS = 5, FIRST_DROP_DELAY = 4, DROP_GAP = 3;
constexpr uint16_t START_HEADING = 180;
constexpr int16_t SPLASH_RISE = 16, DROP_FALL = 2;
constexpr uint8_t COLL_NO_DAMAGE = 0x02, COLL_HOMING_PREFERRED = 0x04;

void scroll_xy(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - rd32(c, RAM_SCROLL_VEL_Y));
}

// A splash or a drop: its animation, ending at the frame its timer stands at 0.
int effect_runs(native_ctx_t* c, uint32_t obj) {
    Obj_AnimStep(c, obj);
    // Tested after the animation step, so the frame that ends the effect is not drawn.
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    return Obj_DrawSprite(c, obj);
}

// When the spawn fails the splash is left out and the caller carries on without being told.
void spawn_at(native_ctx_t* c, uint32_t obj, uint32_t state, int16_t dy) {
    const uint32_t e = Obj_Spawn(c, obj, state, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (e == OBJ_NONE) return;
    wr32(c, e + OBJ_X, rd32(c, obj + OBJ_X));
    wr32(c, e + OBJ_Y, rd32(c, obj + OBJ_Y));
    add_word(c, e + OBJ_Y, dy);
}

void place_member(native_ctx_t* c, uint32_t leader, uint32_t member) {
    wr32(c, member + OBJ_X, rd32(c, leader + OBJ_X));
    add_word(c, member + OBJ_X, int16_t((Obj_Next4Way(c) & 0x3F) - 32));
    wr32(c, member + OBJ_Y, rd32(c, leader + OBJ_Y));
    add_word(c, member + OBJ_Y, int16_t((Obj_Next4Way(c) & 0x1F) - 16));
    // Adds 0 to 7 whole units, so launch speeds range from 33 to 40 and the leaps differ in
    // height.
    wr32(c, member + V_SPEED, FIRST_V_SPEED + ((Obj_Next4Way(c) & 7) << 16));
    wr32(c, member + V_CHANGE, V_CHANGE_PER_FRAME);
    wr32(c, member + DRIFT, DRIFT_PER_FRAME);
}

void dies(native_ctx_t* c, uint32_t obj, bool destroyed) {
    if (destroyed) Obj_0D0E04(c, obj, POINTS);
    const uint32_t blast = Obj_Spawn(c, obj, EXPL_STATE_BREAK_UP_SPREAD, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    if (blast != OBJ_NONE) {
        wr32(c, blast + OBJ_X, rd32(c, obj + OBJ_X) + (8u << 16));
        wr32(c, blast + OBJ_Y, rd32(c, obj + OBJ_Y) + (8u << 16));
        wr16(c, blast + MOVE_HEADING, rd16(c, obj + MOVE_HEADING));
        // The word at V_SPEED is its integer part, so a speed of 12.8 goes over as 12.
        wr16(c, blast + MOVE_SPEED, rd16(c, obj + V_SPEED));
    }
    Enemy_MemberDies(c, obj, blast, BONUS);
}

void moves(native_ctx_t* c, uint32_t obj, uint8_t phase) {
    const uint32_t change = rd32(c, obj + V_CHANGE);
    uint32_t v = rd32(c, obj + V_SPEED);
    if (phase == RISING) {
        v -= change;
        if (int32_t(v) < 0) {
            // The top of the leap: it turns to falling without moving this frame.
            wr32(c, obj + V_SPEED, 0);
            wr8(c, obj + PHASE, FALLING);
            return;
        }
    } else {
        v += change;
    }
    wr32(c, obj + V_SPEED, v);
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - rd32(c, obj + DRIFT));
    const uint32_t factor = rd32(c, phase == RISING ? ROM_RISE_FACTORS : ROM_FALL_FACTORS);
    // Only the whole part of the speed counts: 33 less 1.007 leaves 31.99, so the first rising
    // frame moves 31 times the factor.
    const uint32_t step = uint32_t(v >> 16) * factor;
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + step);
    // Taken from the whole pixels of this frame's drift and vertical step. It picks the animation
    // and, if the member dies, the blast's heading.
    wr16(c, obj + MOVE_HEADING, uint16_t(Angle360(c, s16at(c, obj + DRIFT), int16_t(step >> 16))));
}

void trail(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + DROPS_LEFT) == 0) return;
    const uint8_t was = rd8(c, obj + DROP_TIMER);
    wr8(c, obj + DROP_TIMER, uint8_t(was - 1));
    // Tests the timer as it stood before the decrement, so a value of 1 releases a drop now.
    if (was != 1) return;
    const uint8_t left = uint8_t(rd8(c, obj + DROPS_LEFT) - 1);
    wr8(c, obj + DROPS_LEFT, left);
    wr8(c, obj + DROP_TIMER, DROP_GAP);
    const uint32_t d = Obj_Spawn(c, obj, DROP, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    // The drop is already counted off, so a failed spawn leaves a gap in the trail instead of a
    // retry.
    if (d == OBJ_NONE) return;
    wr32(c, d + OBJ_X, rd32(c, obj + OBJ_X));
    wr32(c, d + OBJ_Y, rd32(c, obj + OBJ_Y));
    wr32(c, d + DROP_LINE_IN, rd32(c, obj + LINE));
    wr8(c, d + DROP_NUMBER, left);
}

}  // namespace

int Obj_ECA04_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, LEAPER_MEMBER_START, PERIOD, place_member);
    return 0;
}

int Obj_ECAC8_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, LEAPER_MOVER);
    Obj_InitPalette(c, obj);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE);
    Obj_ResetAnimKey(c, obj);
    // Negative is up: the splash appears 16 pixels above the member.
    spawn_at(c, obj, LEAPER_LAUNCH_SPLASH, -SPLASH_RISE);
    wr8(c, obj + DROPS_LEFT, TRAIL_DROPS);
    wr8(c, obj + DROP_TIMER, FIRST_DROP_DELAY);
    wr16(c, obj + MOVE_HEADING, START_HEADING);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | COLL_HOMING_PREFERRED);
    Obj_SetState(c, obj, LEAPER_MEMBER_MAIN);
    return 0;
}

int Obj_ECB3A_Tick(native_ctx_t* c, uint32_t obj) {
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        dies(c, obj, destroyed);
        return 0;
    }
    // Whole pixels only, with y growing downward: with the line at 200, a y of 200 flies on and
    // 201 lands. The test comes before this frame's move, so a crossing is acted on one tick
    // later.
    if (s16at(c, obj + LINE) < s16at(c, obj + OBJ_Y)) {
        // Back below its line: the leap is over, and it counts as an escape.
        spawn_at(c, obj, LEAPER_REENTRY_SPLASH, -SPLASH_RISE);
        Enemy_Escape(c, obj, 1);
        return 0;
    }
    const uint8_t phase = rd8(c, obj + PHASE);
    // Rejects any other phase before the line or the position has been touched.
    if (phase > FALLING) return -1;
    const uint32_t scroll = rd32(c, RAM_SCROLL_VEL_Y);
    wr32(c, obj + LINE, rd32(c, obj + LINE) - scroll);
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - scroll);
    moves(c, obj, phase);
    trail(c, obj);
    Obj_SetAnimByDir(c, obj, LEAPER_DIRECTION_ANIMS, rd16(c, obj + MOVE_HEADING));
    Obj_AnimStep(c, obj);
    Coll_AddTarget(c, obj);
    Coll_AddHazard(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Comes last, so a member that died or landed in this frame is not caught as well.
    if (!Obj_InVortex(c, obj)) return 0;
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    return Enemy_MemberCaught(c, obj, POINTS, BONUS);
}

// Unlike the drop's start tick, this one scrolls and draws at once, so the splash shows in its
// first frame.
int Obj_ECF0C_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, ROM_LEADER_RECORD);
    Obj_SetAnim(c, obj, LEAPER_ANIM_LAUNCH_SPLASH);
    scroll_xy(c, obj);
    Obj_SetState(c, obj, LEAPER_LAUNCH_SPLASH_TICK);
    return Obj_DrawSprite(c, obj);
}

int Obj_ED124_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, ROM_LEADER_RECORD);
    Obj_SetAnim(c, obj, LEAPER_ANIM_REENTRY_SPLASH);
    scroll_xy(c, obj);
    Obj_SetState(c, obj, LEAPER_REENTRY_SPLASH_TICK);
    return Obj_DrawSprite(c, obj);
}

int Obj_ECF3E_Tick(native_ctx_t* c, uint32_t obj) {
    scroll_xy(c, obj);
    return effect_runs(c, obj);
}

int Obj_ED156_Tick(native_ctx_t* c, uint32_t obj) { return Obj_ECF3E_Tick(c, obj); }

int Obj_ECFAE_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, ROM_LEADER_RECORD);
    wr32(c, obj + LINE, rd32(c, obj + DROP_LINE_IN));
    // Drop numbers run from 0 to 4, so the table needs five entries.
    Obj_SetAnim(c, obj, rd32(c, DROP_ANIMS + 4 * uint32_t(rd8(c, obj + DROP_NUMBER))));
    Obj_SetState(c, obj, DROP_TICK);
    return 0;
}

// The drop falls 2 pixels a frame against its scrolled line and splashes
// 16 pixels above the point where it met it.
int Obj_ECFDA_Tick(native_ctx_t* c, uint32_t obj) {
    scroll_xy(c, obj);
    wr32(c, obj + LINE, rd32(c, obj + LINE) - rd32(c, RAM_SCROLL_VEL_Y));
    // Once PHASE is 1 the drop no longer falls; it only scrolls until effect_runs ends it.
    if (rd8(c, obj + PHASE) == 0) {
        if (s16at(c, obj + LINE) < s16at(c, obj + OBJ_Y)) {
            Obj_SetAnim(c, obj, ANIM_DROP_SPLASH);
            add_word(c, obj + OBJ_Y, -SPLASH_RISE);
            wr8(c, obj + PHASE, 1);
        } else {
            add_word(c, obj + OBJ_Y, DROP_FALL);
        }
    }
    return effect_runs(c, obj);
}

TQ_WRAP_OBJ(0ECA04, Obj_ECA04_Tick)
TQ_WRAP_OBJ(0ECAC8, Obj_ECAC8_Tick)
TQ_WRAP_OBJ(0ECB3A, Obj_ECB3A_Tick)
TQ_WRAP_OBJ(0ECF0C, Obj_ECF0C_Tick)
TQ_WRAP_OBJ(0ECF3E, Obj_ECF3E_Tick)
TQ_WRAP_OBJ(0ECFAE, Obj_ECFAE_Tick)
TQ_WRAP_OBJ(0ECFDA, Obj_ECFDA_Tick)
TQ_WRAP_OBJ(0ED124, Obj_ED124_Tick)
TQ_WRAP_OBJ(0ED156, Obj_ED156_Tick)

namespace {

// Nine rows for the nine wrappers above; a new state needs an entry in both.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0ECA04), TQ_ROW_OBJ(0ECAC8), TQ_ROW_OBJ(0ECB3A), TQ_ROW_OBJ(0ECF0C), TQ_ROW_OBJ(0ECF3E),
    TQ_ROW_OBJ(0ECFAE), TQ_ROW_OBJ(0ECFDA), TQ_ROW_OBJ(0ED124), TQ_ROW_OBJ(0ED156),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0ECA04 = {"obj_0ECA04", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

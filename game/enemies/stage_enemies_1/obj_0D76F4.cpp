// The centre flyer: steers towards a point near the screen centre while
// braking, hovers there, turns about and fires three shots, then climbs
// away. Its approach and leave states cover only the plain flight; a
// destroyed, cleared or caught flyer in them is left to the game's own code.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/gunner_flyers.h"
#include "game/enemies/stage_enemies_1/obj_0D76F4.h"
#include "game/enemies/stage_enemies_1/stat_steps.h"
#include "game/enemies/stage_enemies_1/swarm_launchers.h"
#include "game/objects/obj_0CD504.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t LIST_HOVER = 0x0D79D8;
constexpr uint32_t SHOT_FACING_RIGHT = 0x121D0000, SHOT_FACING_LEFT = 0x0D1D8000;
constexpr int16_t GOAL_X = 144, GOAL_Y = 78;
// Compared with the whole part of F_SPEED, so 10 or less means F_SPEED below 2816.
constexpr int16_t SLOWEST = 10;  // the approach hands over at this speed or less
constexpr int16_t GONE_ABOVE = -48;

enum : uint32_t {
    F_SHOTS = OBJ_TIMER,  // u16 shot counter, a shot per step of its high byte
    F_TURN_STEP = 96,  // s16
    F_SPEED = 98,      // s16 1/256 pixel
    F_TURNED = 100,    // u8 bit 0
};

int16_t turn_step(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + F_TURN_STEP); }

// Tested before anything is written, so when the approach or leave state returns -1 for this
// reason, the object is as it was.
bool plain_flight(native_ctx_t* c, uint32_t obj) {
    return !Stat_Destroyed(c, obj) && !Enemy_ClearAll(c) && !Obj_InVortex(c, obj);
}

}  // namespace

int Obj_D76F4_Tick(native_ctx_t* c, uint32_t obj) {
    if (!plain_flight(c, obj)) return -1;
    const uint16_t x = rd16(c, obj + OBJ_X), y = rd16(c, obj + OBJ_Y);
    // Half the turn step, against double for the waypoint flyer, so this one swings round in wider
    // curves.
    Flyer_Steer(c, obj, s16(GOAL_X - x), s16(GOAL_Y - y), s16(turn_step(c, obj) >> 1));
    Flyer_Move(c, obj);
    if (Flyer_Shown(c, obj) < 0) return -1;
    // Flyer_Move has just written OBJ_SPEED from F_SPEED, so this test must follow it.
    if (s16at(c, obj + OBJ_SPEED) <= SLOWEST) return -1;
    const int16_t speed = s16(rd16(c, obj + F_SPEED) - uint32_t(turn_step(c, obj) >> 2));
    wr16(c, obj + F_SPEED, uint16_t(speed));
    if (speed > 0) {
        Obj_SetState(c, obj, CENTRE_FLYER_APPROACH);
        return 0;
    }
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    wr16(c, obj + F_SHOTS, 0);
    Obj_SetState(c, obj, CENTRE_FLYER_HOVER);
    return 0;
}

int Obj_D77C4_Tick(native_ctx_t* c, uint32_t obj) {
    if (Stat_EndIfDead(c, obj, CENTRE_FLYER_END)) return 0;
    int result;
    if (Stat_CatchIfVortex(c, obj, 0, &result)) return result;
    Crawler_Bob(c, obj);
    if (Flyer_Shown(c, obj) < 0) return -1;
    if (Obj_AnimFrameStep(c, obj, LIST_HOVER) < 0) return -1;
    // Set before the early return, so the flyer hovers on by default; the leave state below
    // overrides it.
    Obj_SetState(c, obj, CENTRE_FLYER_HOVER);
    if (!Stat_ListEnded(c, obj, LIST_HOVER)) return 0;

    const uint8_t turned = rd8(c, obj + F_TURNED);
    // The turn is made once, guarded by bit 0 of F_TURNED; later frames go straight to the shot
    // counter.
    if (!(turned & 1)) {
        wr8(c, obj + F_TURNED, uint8_t(turned | 1));
        wr8(c, obj + OBJ_FLIP, uint8_t(rd8(c, obj + OBJ_FLIP) ^ 1));
        wr32(c, obj + OBJ_FRAME, ROM_FRAME_TURNED);
        // Reverses the heading and levels it: one in the left half, such as 0x9000, becomes
        // 0x0000, and one in the right half, such as 0x1000, becomes 0x8000.
        wr16(c, obj + OBJ_ANGLE, uint16_t((rd16(c, obj + OBJ_ANGLE) - 0x4000u) & 0x8000));
    }
    const uint16_t before = rd16(c, obj + F_SHOTS);
    const uint16_t after = uint16_t(before + uint32_t(turn_step(c, obj) >> 3));
    wr16(c, obj + F_SHOTS, after);
    // A shot leaves when the high byte changes. With a turn step of 256 the counter gains 32 a
    // frame, so that is every eighth frame.
    if ((before >> 8) != (after >> 8)) {
        const uint32_t param = rd8(c, obj + OBJ_FLIP) & 1 ? SHOT_FACING_RIGHT : SHOT_FACING_LEFT;
        Obj_Spawn(c, obj, BEND_STATE_START, SHOT_GROUP_FIRST, GROUP_PAIR, param);
        Sound_PlayHooked(c, SOUND_BEAM);
    }
    // The counter reaches 0x300 on the frame of the third shot, and the flyer leaves on that same
    // frame. The count of three holds while the gain per frame is below 256.
    if (int8_t(after >> 8) > 2) {
        wr16(c, obj + F_SPEED, 0);
        Obj_SetState(c, obj, CENTRE_FLYER_LEAVE);
    }
    return 0;
}

int Obj_D78C0_Tick(native_ctx_t* c, uint32_t obj) {
    if (!plain_flight(c, obj)) return -1;
    Flyer_Move(c, obj);
    // The heading settles upwards, between 0xA800 and 0xD800.
    const uint16_t angle = rd16(c, obj + OBJ_ANGLE);
    // Shifts the range so that the dividing line lies straight down: 0x4000 wraps to 65535 and
    // turns by way of the right, while 0x4001 gives 0 and turns by way of the left.
    const uint16_t d = uint16_t(angle - 16385u);
    // After the hover the heading is 0x8000 or 0x0000. The first climbs by 256 a frame to 0xA800,
    // the second wraps down to 0xD800, and both take 40 frames.
    if (d < 26623) wr16(c, obj + OBJ_ANGLE, uint16_t(angle + 256));
    else if (d > 38911) wr16(c, obj + OBJ_ANGLE, uint16_t(angle - 256));
    wr16(c, obj + F_SPEED, uint16_t(rd16(c, obj + F_SPEED) + uint32_t(turn_step(c, obj) >> 1)));
    if (Flyer_Shown(c, obj) < 0) return -1;
    // Only the top edge is tested, because the heading settles upwards.
    if (s16at(c, obj + OBJ_Y) < GONE_ABOVE)
        Obj_Free(c, obj);
    else
        Obj_SetState(c, obj, CENTRE_FLYER_LEAVE);
    return 0;
}

int Obj_D79B0_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(0D76F4, Obj_D76F4_Tick)
TQ_WRAP_OBJ(0D77C4, Obj_D77C4_Tick)
TQ_WRAP_OBJ(0D78C0, Obj_D78C0_Tick)
TQ_WRAP_OBJ(0D79B0, Obj_D79B0_Tick)

namespace {
// One row for each tick wrapped above, under the same address; the exported group below takes its
// count from this array.
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0D76F4), TQ_ROW_OBJ(0D77C4), TQ_ROW_OBJ(0D78C0), TQ_ROW_OBJ(0D79B0)};
}  // namespace

const tq_native_group_t tq_rows_obj_0D76F4 = {"obj_0D76F4", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};

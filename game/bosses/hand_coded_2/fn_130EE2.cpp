// The homing shot of the weapon arm's bursts: it leaves the arm's head
// flying left, bends one step a frame toward the target player's height, is
// dangerous only in its first 31 frames and lives while its frame list runs.
// Register form, A0 = the shot.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Two routines share the work through the object's own fields: the first fills them once from the
// parent and a packed parameter, then hands over to the flight state. That state runs a fixed
// order each frame: end checks, frame list, vortex, move, turn, hazard, draw, bounds. An early
// exit skips whatever follows it, so a shot caught in the vortex neither steers nor hurts.
constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t FLIGHT = 0x130F58;
constexpr uint32_t FLIGHT_LIST = 0x13100E;

constexpr int16_t BOX_NEAR = 5, BOX_FAR = 26;
constexpr uint16_t ONE = 1;  // integer word of 1.0
constexpr int16_t SPEED = 20;
constexpr uint8_t COLOUR = 26;
constexpr int16_t FROM_DX = -16, FROM_DY = -18;  // the arm's head from its position
// Counted down before it is tested, so 32 yields hazard frames at 31 down to 1.
constexpr uint16_t DANGER_FRAMES = 32;
constexpr uint16_t TURN = 0x100;                 // one byte-angle step
enum : uint32_t { PLAYER_Y = 24 };

// Where the shot still flies.
constexpr int16_t AREA_LEFT = -32, AREA_RIGHT = 320, AREA_TOP = -32, AREA_BOTTOM = 232;

void put16(native_ctx_t* c, uint32_t at, int32_t v) { wr16(c, at, uint16_t(v)); }

}  // namespace

int Fn_130EE2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_ResetFields(c, obj);
    put16(c, obj + OBJ_BOX_LEFT, BOX_NEAR);
    put16(c, obj + OBJ_BOX_TOP, BOX_NEAR);
    put16(c, obj + OBJ_BOX_RIGHT, BOX_FAR);
    put16(c, obj + OBJ_BOX_BOTTOM, BOX_FAR);
    // Only the high word of a 16.16 value is written; the flight state tests the full long.
    wr16(c, obj + OBJ_HP, ONE);
    wr16(c, obj + OBJ_ATTACK, ONE);
    put16(c, obj + OBJ_SPEED, SPEED);
    wr8(c, obj + OBJ_COLOUR, COLOUR);

    const uint32_t p = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, p + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, p + OBJ_Y));
    // Packed as signed x offset, signed y offset, angle, and an unused low byte. For example,
    // 0x0AF88000 shifts x by 10 - 16 = -6 and y by -8 - 18 = -26, with byte angle 128.
    const uint32_t arg = rd32(c, obj + OBJ_PARAM);
    put16(c, obj + OBJ_X, s16at(c, obj + OBJ_X) + int8_t(arg >> 24) + FROM_DX);
    put16(c, obj + OBJ_Y, s16at(c, obj + OBJ_Y) + int8_t(arg >> 16) + FROM_DY);
    wr16(c, obj + OBJ_ANGLE, uint16_t(arg & 0xFF00));
    wr16(c, obj + OBJ_TIMER, DANGER_FRAMES);
    Obj_SetState(c, obj, FLIGHT);
    return 0;
}

int Fn_130F58(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_Shutdown(c) || int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_AnimFrameStep(c, obj, FLIGHT_LIST) < 0) return -1;
    // A word of zero or less at the current list position ends the shot.
    if (s16at(c, FLIGHT_LIST + uint32_t(int32_t(s16at(c, obj + OBJ_ANIM_LIST)))) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_InVortex(c, obj)) return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;

    // The move works on a copy of the registers, so only D1 is passed back to the caller.
    native_regs_t m = *r;
    m.d[0] = rd8(c, obj + OBJ_ANGLE);
    FnAuto_MoveByAngle(c, &m);
    r->d[1] = m.d[1];

    const int16_t ty = s16at(c, rd32(c, HB.target_player) + PLAYER_Y);
    const uint16_t heading = rd16(c, obj + OBJ_ANGLE);
    // The byte angle is the high byte, so a step of 0x100 wraps cleanly. Flying left at 128, a
    // player lower on screen gives 127, which bends the shot down. Equal heights take the plus
    // branch, and the turn shows in the next frame's move.
    wr16(c, obj + OBJ_ANGLE, s16at(c, obj + OBJ_Y) < ty ? uint16_t(heading - TURN) : uint16_t(heading + TURN));

    const int16_t danger = int16_t(s16at(c, obj + OBJ_TIMER) - 1);
    put16(c, obj + OBJ_TIMER, danger);
    if (danger > 0) Coll_AddHazard(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;

    // Tested after drawing, with inclusive edges: x = 320 flies on, 321 is freed.
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    if (x >= AREA_LEFT && x <= AREA_RIGHT && y >= AREA_TOP && y <= AREA_BOTTOM) {
        Obj_SetState(c, obj, FLIGHT);
        return 0;
    }
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_FN(130EE2)
TQ_WRAP_FN(130F58)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(130EE2), TQ_ROW_FN(130F58)};

}  // namespace

const tq_native_group_t tq_rows_fn_130EE2 = {"fn_130EE2", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};

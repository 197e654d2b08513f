// Type 10: a squadron of four whose leader moves each next member's start
// 30 pixels up and left; members turn their animation with their heading and
// fire single shots at the nearer player while their script allows it.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/aimed_squadrons.h"
#include "game/enemies/stage_enemies_2/obj_0F302E.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Drives a squadron through three per-frame ticks on object records in emulated memory. The
// leader's tick hands place_member to Enemy_LeaderTick, the start tick sets a member up and moves
// it to the main state, and the main tick tests for death, flies, works the gun, animates and
// draws. Squadron_GunWork also serves other squadrons, and keeps its progress in the member's
// sub-state byte and cool-down byte. A tick that returns -1 declines the frame.
constexpr uint8_t PERIOD = 20;
constexpr int16_t NEXT_START_STEP = 30;
constexpr Squadron TYPE_10{500, 8, 8};

constexpr uint16_t START_HEADING = 270, START_SPEED = 18;
constexpr uint8_t COOL_DOWN = 30;
constexpr uint8_t FL_MAY_FIRE = 0x20;  // set and cleared by the movement script
constexpr uint8_t COLL_HOMING_PREFERRED = 0x04;

constexpr uint8_t AIMING = 0;  // then 1, cooling down

// The leader's own position is the cursor for the next start, so the copy has to come before the
// step. With the leader at 200,100 and not otherwise moved, the members start at 200,100, then
// 170,70, then 140,40. The step touches the pixel words alone and leaves the fractions.
void place_member(native_ctx_t* c, uint32_t leader, uint32_t member) {
    wr32(c, member + OBJ_X, rd32(c, leader + OBJ_X));
    wr32(c, member + OBJ_Y, rd32(c, leader + OBJ_Y));
    wr16(c, leader + OBJ_X, uint16_t(rd16(c, leader + OBJ_X) - NEXT_START_STEP));
    wr16(c, leader + OBJ_Y, uint16_t(rd16(c, leader + OBJ_Y) - NEXT_START_STEP));
}

// The delay byte does two jobs: zero means no shot is pending, and a value left by the aim counts
// down to the shot. If the aim leaves 3, this frame makes it 2, the next 1, and the third fires.
// True is returned just on the frame a shot was spawned.
bool aimed_shot(native_ctx_t* c, uint32_t obj, uint32_t rec, int16_t offset) {
    const uint32_t delay = obj + ENEMY_COOLDOWN;
    if (rd8(c, delay) == 0) {
        if (rd8(c, obj + OBJ_FLAGS) & FL_MAY_FIRE) Obj_AimAtPlayers(c, obj, rec);
        if (rd8(c, delay) == 0) return false;
    }
    const uint8_t was = rd8(c, delay);
    wr8(c, delay, uint8_t(was - 1));
    if (was != 1) return false;
    // A shot that finds no record leaves the delay run out: the member aims again.
    return Enemy_FireAlongAim(c, obj, SHOT_STATE_LAUNCHED, int16_t(offset), int16_t(offset)) != OBJ_NONE;
}

}  // namespace

// Uses two neighbouring sub-states, aiming and aiming + 1 for the cool-down, so the caller must
// keep both numbers free. False means the sub-state is neither of them, which the ticks turn into
// -1.
bool Squadron_GunWork(native_ctx_t* c, uint32_t obj, uint32_t rec, uint8_t aiming, int16_t shot_offset) {
    const uint32_t delay = obj + ENEMY_COOLDOWN;
    const uint8_t sub = rd8(c, obj + GROUND_SUBSTATE);
    if (sub == aiming) {
        if (aimed_shot(c, obj, rec, shot_offset)) {
            wr8(c, delay, COOL_DOWN);
            wr8(c, obj + GROUND_SUBSTATE, uint8_t(aiming + 1));
        }
        return true;
    }
    if (sub != aiming + 1) return false;
    const uint8_t was = rd8(c, delay);
    wr8(c, delay, uint8_t(was - 1));
    // The cool-down ends with the delay at 0, which aimed_shot needs to see before it aims anew.
    // Set to 30 by the shot, it runs out on the 30th frame after it, and the next frame may aim.
    if (was == 1) wr8(c, obj + GROUND_SUBSTATE, aiming);
    return true;
}

int Obj_F302E_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, SQUAD10_MEMBER_START, PERIOD, place_member);
    return 0;
}

int Obj_F30B4_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, SQUAD10_RECORD);
    Obj_InitPalette(c, obj);
    Obj_StartScript(c, obj, SQUAD10_SCRIPT);
    Obj_ResetAnimKey(c, obj);
    wr32(c, obj + OBJ_FIRE_POINT, SQUAD10_START_FIRE_POINT);
    wr16(c, obj + MOVE_HEADING, START_HEADING);
    wr16(c, obj + MOVE_SPEED, START_SPEED);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | COLL_HOMING_PREFERRED);
    Obj_SetState(c, obj, SQUAD10_MEMBER_MAIN);
    return 0;
}

// The vortex is tested only after the member has drawn itself.
int Obj_F30F6_Tick(native_ctx_t* c, uint32_t obj) {
    // The hit points are compared as signed, so a hit that takes them below zero still counts. The
    // flag goes along to Squadron_Dies to tell a kill from a clear-all.
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        Squadron_Dies(c, obj, TYPE_10, destroyed);
        return 0;
    }
    if (const int flown = Enemy_MemberFlies(c, obj, SQUAD10_RECORD); flown != ENEMY_FLIES_ON) return flown;
    if (!Squadron_GunWork(c, obj, SQUAD10_RECORD, AIMING)) return -1;
    Obj_SetAnimByDir(c, obj, SQUAD10_DIRECTION_ANIMS, rd16(c, obj + MOVE_HEADING));
    Obj_StepScript(c, obj);
    if (Squadron_Show(c, obj) < 0) return -1;
    if (Obj_InVortex(c, obj)) return Squadron_Caught(c, obj, TYPE_10);
    return 0;
}

// These numbers are the state values in use: SQUAD10_MEMBER_START is 0x0F30B4 and
// SQUAD10_MEMBER_MAIN is 0x0F30F6, so the two must change together.
TQ_WRAP_OBJ(0F302E, Obj_F302E_Tick)
TQ_WRAP_OBJ(0F30B4, Obj_F30B4_Tick)
TQ_WRAP_OBJ(0F30F6, Obj_F30F6_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0F302E), TQ_ROW_OBJ(0F30B4), TQ_ROW_OBJ(0F30F6)};

}  // namespace

const tq_native_group_t tq_rows_obj_0F302E = {"obj_0F302E", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

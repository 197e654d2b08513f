// The fan shooters: a leader spaces its members 40 pixels apart along a line
// and hands each the movement script it keeps; when its script says so a
// member fires a fan of five shots. Worth 2000, their group 20000.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/aimed_squadrons.h"
#include "game/enemies/stage_enemies_2/gunner_squadrons.h"
#include "game/enemies/stage_enemies_2/leaping_formations.h"
#include "game/enemies/stage_enemies_2/obj_0F238A.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// The leader uses its own base position as a cursor that moves on after each member it places, and
// passes its script address to the member through a slot in the object. The start tick reads that
// slot, and the main tick flies the script. The script asks for a fan through the ground
// sub-state; firing changes the sub-state, so one request gives one fan.
constexpr uint8_t PERIOD = 20;
// Ten times the value, 20000, is the group's bonus; 24 and 16 offset the explosion.
constexpr Squadron FAN{2000, 24, 16, EXPL_STATE_FLASH_SPREAD};

constexpr uint32_t LEADER_SCRIPT = 12;  // u32 handed to each member in its +16
// Added as an unsigned word, yet a negative step works by wrapping: 0xFFF0 added to 100 gives 84,
// which is 16 pixels up.
constexpr uint32_t LEADER_SPACING = 84;  // s16 vertical step between members
constexpr uint32_t SCRIPT_IN = 16;
constexpr int16_t HORIZONTAL_STEP = 40;
constexpr uint32_t SHOT_LAUNCH = 16;
enum : uint8_t { FIRE = 1, FIRED = 2 };
// Evenly spread, 20 degrees apart around 180; the players' positions play no part.
constexpr uint16_t FAN_ANGLES[] = {140, 160, 180, 200, 220};
constexpr uint8_t COLL_NO_DAMAGE = 0x02, COLL_HOMING_PREFERRED = 0x04;

// The copy comes before the step, so the first member starts exactly at the leader's base
// position. With the leader at 100, 50 and a spacing of 10, the next ones start at 140, 60 and
// 180, 70.
void place_member(native_ctx_t* c, uint32_t leader, uint32_t member) {
    wr32(c, member + OBJ_X, rd32(c, leader + OBJ_POS_X));
    wr32(c, member + OBJ_Y, rd32(c, leader + OBJ_POS_Y));
    wr32(c, member + SCRIPT_IN, rd32(c, leader + LEADER_SCRIPT));
    wr16(c, leader + OBJ_POS_X, uint16_t(rd16(c, leader + OBJ_POS_X) + HORIZONTAL_STEP));
    wr16(c, leader + OBJ_POS_Y, uint16_t(rd16(c, leader + OBJ_POS_Y) + rd16(c, leader + LEADER_SPACING)));
}

// Shots leave 11 pixels right of and 16 below the member's position, both in 16.16. If the pool
// runs out the fan stays short: the shots already spawned fly on, and the state still becomes
// FIRED, so the rest are not tried again later.
void fire_fan(native_ctx_t* c, uint32_t obj) {
    for (const uint16_t angle : FAN_ANGLES) {
        const uint32_t shot = Obj_Spawn(c, obj, SHOT_STATE_LAUNCHED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        if (shot == OBJ_NONE) break;
        wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_X) + 0x000B0000);
        wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_Y) + 0x00100000);
        wr16(c, shot + SHOT_LAUNCH, 0);
        wr16(c, shot + MOVE_HEADING, angle);
    }
    Obj_SetAnim(c, obj, FAN_ANIM_FIRED);
    wr8(c, obj + GROUND_SUBSTATE, FIRED);
}

}  // namespace

int Obj_F238A_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, FAN_MEMBER_START, PERIOD, place_member);
    return 0;
}

int Obj_F241C_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SeedFromParams(c, obj, FAN_RECORD);
    Obj_ClassColour(c, obj);
    // The address place_member left here lets squadrons share one record and still fly different
    // paths.
    Obj_StartScript(c, obj, rd32(c, obj + SCRIPT_IN));
    Obj_StartBehaviour(c, obj, FAN_ANIM);
    // Clears one bit and sets the other, leaving the rest alone: 0x03 becomes 0x05.
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE) | COLL_HOMING_PREFERRED));
    Obj_SetState(c, obj, FAN_MEMBER_MAIN);
    return 0;
}

int Obj_F2454_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) return Leaper_Caught(c, obj, FAN.value, 10 * FAN.value, FAN.value, true);
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        Squadron_Dies(c, obj, FAN, destroyed);
        return 0;
    }
    // Flying comes before the FIRE test, so a fan the script asks for goes out in the same tick.
    if (const int flown = Enemy_MemberFlies(c, obj, FAN_RECORD); flown != ENEMY_FLIES_ON) return flown;
    if (rd8(c, obj + GROUND_SUBSTATE) == FIRE) fire_fan(c, obj);
    Obj_AnimStep(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}

TQ_WRAP_OBJ(0F238A, Obj_F238A_Tick)
TQ_WRAP_OBJ(0F241C, Obj_F241C_Tick)
TQ_WRAP_OBJ(0F2454, Obj_F2454_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0F238A), TQ_ROW_OBJ(0F241C), TQ_ROW_OBJ(0F2454)};

}  // namespace

const tq_native_group_t tq_rows_obj_0F238A = {"obj_0F238A", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

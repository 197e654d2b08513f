// Family 1 of the gunner squadrons: members that arm by height, turn their
// animation with their heading (its loop offsets unsigned) and fire single
// aimed shots; their leader only waits for them.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/aimed_shooters.h"
#include "game/enemies/stage_enemies_2/aimed_squadrons.h"
#include "game/enemies/stage_enemies_2/gunner_squadrons.h"
#include "game/enemies/stage_enemies_2/obj_0F0D7E.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Two start ticks differ only in the script they pass and lead to the same main tick. That tick
// settles death first, then flies the member, runs the shared fire cycle, picks the animation from
// the heading, registers collisions, draws, and looks for the vortex last. A negative result from
// a step ends the tick at once and is handed to the caller.
constexpr uint32_t SCRIPT_A = 0x0F107E, SCRIPT_B = 0x0F1334;
// A member pays 200 and the completed group 2000, ten times the value.
constexpr Squadron FAMILY_1{200, 8, 8, EXPL_STATE_DESTROYED_SPREAD};
constexpr int16_t SHOT_OFFSET = 16;

}  // namespace

int Obj_F0D7E_Tick(native_ctx_t* c, uint32_t obj) { return Enemy_WaitForMembers(c, obj); }

int Obj_F0D8A_Tick(native_ctx_t* c, uint32_t obj) {
    Shooter_Start(c, obj, GUNNER1_RECORD, SCRIPT_A, 0, GUNNER1_MEMBER_MAIN);
    return 0;
}

int Obj_F131C_Tick(native_ctx_t* c, uint32_t obj) {
    Shooter_Start(c, obj, GUNNER1_RECORD, SCRIPT_B, 0, GUNNER1_MEMBER_MAIN);
    return 0;
}

int Obj_F0DB8_Tick(native_ctx_t* c, uint32_t obj) {
    // Read as signed, so damage that overshoots zero, such as 3 less 5, still counts as destroyed.
    // The flag also tells Squadron_Dies whether to pay the member's value, which a clear-all does
    // not.
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        Squadron_Dies(c, obj, FAMILY_1, destroyed);
        return 0;
    }
    // Any result other than ENEMY_FLIES_ON is final for this tick: the member neither fires nor
    // draws after it.
    if (const int flown = Enemy_MemberFlies(c, obj, GUNNER1_RECORD, Wave_ArmOnRow); flown != ENEMY_FLIES_ON)
        return flown;
    if (!Shooter_FireCycle(c, obj, GUNNER1_RECORD, GUNNER1_DIRECTION_ANIMS, 0, SHOT_OFFSET)) return -1;
    Obj_SetAnimByDir(c, obj, GUNNER1_DIRECTION_ANIMS, rd16(c, obj + MOVE_HEADING));
    // This family's loop offsets are unsigned, as the shared step takes them.
    Obj_AnimStep(c, obj);
    // A member still waiting to come on screen is drawn but cannot be hit and does no harm,
    // because it is in neither collision list.
    if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) {
        Coll_AddTarget(c, obj);
        Coll_AddHazard(c, obj);
    }
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Coming last, this means a caught member has already moved and been drawn this tick, and one
    // without hit points has died above instead.
    if (!Obj_InVortex(c, obj)) return 0;
    return Squadron_Caught(c, obj, FAMILY_1);
}

TQ_WRAP_OBJ(0F0D7E, Obj_F0D7E_Tick)
TQ_WRAP_OBJ(0F0D8A, Obj_F0D8A_Tick)
TQ_WRAP_OBJ(0F131C, Obj_F131C_Tick)
TQ_WRAP_OBJ(0F0DB8, Obj_F0DB8_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0F0D7E), TQ_ROW_OBJ(0F0D8A), TQ_ROW_OBJ(0F131C), TQ_ROW_OBJ(0F0DB8)};

}  // namespace

const tq_native_group_t tq_rows_obj_0F0D7E = {"obj_0F0D7E", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

// Family 2 of the gunner squadrons: members that take their aim record from
// their fire point, neither register for collisions nor flash, and leave
// their leader waiting when the vortex or clear-all takes them. The last one
// destroyed pays its group bonus to the scoring player, not to the killer.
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
#include "game/enemies/stage_enemies_2/aimed_shooters.h"
#include "game/enemies/stage_enemies_2/aimed_squadrons.h"
#include "game/enemies/stage_enemies_2/gunner_squadrons.h"
#include "game/enemies/stage_enemies_2/obj_0F13F4.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t STEP_RECORD = ROM_MEMBER_RECORD + 4;  // the script's motion reads the record from +4
constexpr uint32_t SCRIPT_A = 0x0F16E4, SCRIPT_B = 0x0F182C;
constexpr uint32_t POINTS = 500, BONUS = 5000;
constexpr uint32_t AIM_RECORD_FROM_FIRE_POINT = 12;
constexpr int16_t BLAST_OFFSET = 16, SHOT_OFFSET = 16;

uint32_t explode(native_ctx_t* c, uint32_t obj) {
    return Ground_Explode(c, obj, EXPL_STATE_DESTROYED_SPREAD, BLAST_OFFSET, BLAST_OFFSET,
                          rd16(c, obj + MOVE_HEADING), rd16(c, obj + MOVE_SPEED));
}

void destroyed(native_ctx_t* c, uint32_t obj) {
    Score_OnHit(c, obj, POINTS);
    explode(c, obj);
    if (!Enemy_CountDown(c, obj, 1)) {
        Obj_DieWithBonusChk(c, obj, 0);
        return;
    }
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return;
    }
    Score_AddCurrent(c, BONUS);
    Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, BONUS);
    Obj_DieWithBonus(c, obj, 0);
}

}  // namespace

int Obj_F13F4_Tick(native_ctx_t* c, uint32_t obj) { return Enemy_WaitForMembers(c, obj); }

int Obj_F1400_Tick(native_ctx_t* c, uint32_t obj) {
    Shooter_Start(c, obj, ROM_MEMBER_RECORD, SCRIPT_A, ROM_MEMBER_TABLE, GUNNER2_MEMBER_MAIN);
    return 0;
}

int Obj_F1814_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SeedFromParams(c, obj, ROM_MEMBER_RECORD);
    Obj_ClassColour(c, obj);
    Obj_StartScript(c, obj, SCRIPT_B);
    Obj_StartBehaviour(c, obj, ROM_MEMBER_TABLE);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | 0x04);
    Obj_SetState(c, obj, GUNNER2_MEMBER_MAIN);
    return 0;
}

int Obj_F1432_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        // No points and no count-down: the leader waits on.
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        return Obj_ExplodeTick(c, obj);
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        destroyed(c, obj);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        explode(c, obj);
        Obj_StartDying(c, obj);
        return 0;
    }
    if (const int flown = Enemy_MemberFlies(c, obj, STEP_RECORD); flown != ENEMY_FLIES_ON) return flown;
    if (rd8(c, obj + SHOOTER_FIRE_STATE) == SHOOTER_DORMANT) {
        Obj_ArmOnScreen(c, obj);
        if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) {
            Obj_StartBehaviour(c, obj, GUNNER2_ANIM_ARMED);
            wr8(c, obj + SHOOTER_FIRE_STATE, SHOOTER_AIMING);
        }
    } else {
        // Any other state idles; this member never declines for it.
        const uint32_t aim_record = rd32(c, obj + OBJ_FIRE_POINT) + AIM_RECORD_FROM_FIRE_POINT;
        Squadron_GunWork(c, obj, aim_record, SHOOTER_AIMING, SHOT_OFFSET);
    }
    Obj_StepScript(c, obj);
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}

TQ_WRAP_OBJ(0F13F4, Obj_F13F4_Tick)
TQ_WRAP_OBJ(0F1400, Obj_F1400_Tick)
TQ_WRAP_OBJ(0F1814, Obj_F1814_Tick)
TQ_WRAP_OBJ(0F1432, Obj_F1432_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0F13F4), TQ_ROW_OBJ(0F1400), TQ_ROW_OBJ(0F1814), TQ_ROW_OBJ(0F1432)};

}  // namespace

const tq_native_group_t tq_rows_obj_0F13F4 = {"obj_0F13F4", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

// The 0x0ED7AC members: animated by a behaviour table rather than by their
// heading, worth 300 and their group 3000. The vortex pull-in of this family
// is left to the interpreter.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/aimed_shooters.h"
#include "game/enemies/stage_enemies_2/obj_0ED77A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SCRIPT = 0x0EDA56;
constexpr uint32_t POINTS = 300, BONUS = 3000;
constexpr int16_t BLAST_OFFSET = 8, SHOT_OFFSET = 8;

// Destroyed (its value to the killer) or cleared: the explosion, then the
// item drop, with the group bonus when it was the last and none escaped.
void dies(native_ctx_t* c, uint32_t obj, bool destroyed) {
    if (destroyed) Obj_0D0E04(c, obj, POINTS);
    Ground_Explode(c, obj, EXPL_STATE_BREAK_UP_SPREAD, BLAST_OFFSET, BLAST_OFFSET, rd16(c, obj + MOVE_HEADING),
                   rd16(c, obj + MOVE_SPEED));
    if (!Enemy_CountDown(c, obj, 1)) {
        Obj_0CEE48(c, obj);
        return;
    }
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return;
    }
    Obj_0D0E04(c, obj, BONUS);
    Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, BONUS);
    Obj_0CEE48(c, obj);
}

}  // namespace

int Obj_ED77A_Tick(native_ctx_t* c, uint32_t obj) {
    Shooter_Start(c, obj, SHOOTER_D7_MOVER, SCRIPT, SHOOTER_D7_BEHAVIOUR, SHOOTER_D7_MAIN);
    return 0;
}

int Obj_ED7AC_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) return -1;
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        dies(c, obj, destroyed);
        return 0;
    }
    if (const int flown = Enemy_MemberFlies(c, obj, SHOOTER_D7_MOVER, Obj_ArmOnScreen);
        flown != ENEMY_FLIES_ON)
        return flown;
    if (!Shooter_FireCycle(c, obj, SHOOTER_D7_MOVER, 0, SHOOTER_D7_BEHAVIOUR, SHOT_OFFSET)) return -1;
    Obj_StepScript(c, obj);
    Obj_0D0DE4(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}

TQ_WRAP_OBJ(0ED77A, Obj_ED77A_Tick)
TQ_WRAP_OBJ(0ED7AC, Obj_ED7AC_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0ED77A), TQ_ROW_OBJ(0ED7AC)};

}  // namespace

const tq_native_group_t tq_rows_obj_0ED77A = {"obj_0ED77A", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

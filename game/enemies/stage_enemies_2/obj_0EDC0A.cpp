// Four families of aimed-shooter members that share one body: each START
// gives its own script and direction animations, and the MAIN hands them to
// the body. Worth 300, their group 3000.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/aimed_shooters.h"
#include "game/enemies/stage_enemies_2/aimed_squadrons.h"
#include "game/enemies/stage_enemies_2/obj_0EDC0A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t POINTS = 300, BONUS = 3000;
constexpr Squadron MEMBER{POINTS, 8, 8};
constexpr int16_t SHOT_OFFSET = 8;

struct Family {
    uint32_t main, script, direction_anims;
};
constexpr Family EDC38{0x0EDC38, 0x0EDEFA, 0x0EDF60};
constexpr Family EE0A4{0x0EE0A4, 0x0EE32E, 0x0EE394};
constexpr Family EE468{0x0EE468, 0x0EE6F2, 0x0EE758};
constexpr Family EE7D8{0x0EE7D8, 0x0EEA62, 0x0EEAC8};

// The vortex caught the member: its value to the scoring player, the leader
// counted down, and the pull-in, with the group bonus for the last.
int parent_count_down(native_ctx_t* c, uint32_t obj) {
    Score_AddCurrent(c, POINTS);
    if (!Enemy_CountDown(c, obj, 1)) return Obj_DieWithBonusDbgChk(c, obj, POINTS);
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    Score_AddCurrent(c, BONUS);
    return Obj_DieWithBonusDbg(c, obj, Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, BONUS));
}

int Enemy_FormationShooter(native_ctx_t* c, uint32_t obj, uint32_t mover, uint32_t direction_anims) {
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        Squadron_Dies(c, obj, MEMBER, destroyed);
        return 0;
    }
    if (const int flown = Enemy_MemberFlies(c, obj, mover, Obj_ArmOnScreen); flown != ENEMY_FLIES_ON) return flown;
    if (!Shooter_FireCycle(c, obj, mover, direction_anims, 0, SHOT_OFFSET)) return -1;
    if (Shooter_Show(c, obj, direction_anims) < 0) return -1;
    if (!Obj_InVortex(c, obj)) return 0;
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    return parent_count_down(c, obj);
}

int start(native_ctx_t* c, uint32_t obj, const Family& f) {
    Shooter_Start(c, obj, SHOOTER_DC_MOVER, f.script, 0, f.main);
    return 0;
}

}  // namespace

int Obj_EDC0A_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, EDC38); }
int Obj_EDC38_Tick(native_ctx_t* c, uint32_t obj) {
    return Enemy_FormationShooter(c, obj, SHOOTER_DC_MOVER, EDC38.direction_anims);
}
int Obj_EE076_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, EE0A4); }
int Obj_EE0A4_Tick(native_ctx_t* c, uint32_t obj) {
    return Enemy_FormationShooter(c, obj, SHOOTER_DC_MOVER, EE0A4.direction_anims);
}
int Obj_EE43A_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, EE468); }
int Obj_EE468_Tick(native_ctx_t* c, uint32_t obj) {
    return Enemy_FormationShooter(c, obj, SHOOTER_DC_MOVER, EE468.direction_anims);
}
int Obj_EE7AA_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, EE7D8); }
int Obj_EE7D8_Tick(native_ctx_t* c, uint32_t obj) {
    return Enemy_FormationShooter(c, obj, SHOOTER_DC_MOVER, EE7D8.direction_anims);
}

TQ_WRAP_OBJ(0EDC0A, Obj_EDC0A_Tick)
TQ_WRAP_OBJ(0EDC38, Obj_EDC38_Tick)
TQ_WRAP_OBJ(0EE076, Obj_EE076_Tick)
TQ_WRAP_OBJ(0EE0A4, Obj_EE0A4_Tick)
TQ_WRAP_OBJ(0EE43A, Obj_EE43A_Tick)
TQ_WRAP_OBJ(0EE468, Obj_EE468_Tick)
TQ_WRAP_OBJ(0EE7AA, Obj_EE7AA_Tick)
TQ_WRAP_OBJ(0EE7D8, Obj_EE7D8_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0EDC0A), TQ_ROW_OBJ(0EDC38), TQ_ROW_OBJ(0EE076), TQ_ROW_OBJ(0EE0A4),
    TQ_ROW_OBJ(0EE43A), TQ_ROW_OBJ(0EE468), TQ_ROW_OBJ(0EE7AA), TQ_ROW_OBJ(0EE7D8),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0EDC0A = {"obj_0EDC0A", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

// Type 41: scripted flyers that fire when an aim succeeds and, at the end of
// each approach, turn toward the nearer player along one of two scripts.
#include <cstdlib>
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
#include "game/enemies/stage_enemies_2/leaping_formations.h"
#include "game/enemies/stage_enemies_2/obj_0ED214.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint8_t PERIOD = 50;
constexpr uint32_t POINTS = 200, BONUS = 2000;
constexpr int16_t BLAST_OFFSET = 12, SHOT_OFFSET = 12, LEFT_EDGE = -31;
constexpr uint16_t NOBODY_ANGLE = 180;
enum : uint8_t { APPROACHING = 0, TURNING = 1 };
constexpr uint8_t COLL_NO_DAMAGE = 0x02, COLL_HOMING_PREFERRED = 0x04;

void place_member(native_ctx_t* c, uint32_t leader, uint32_t member) {
    wr32(c, member + OBJ_X, rd32(c, leader + OBJ_X));
    wr32(c, member + OBJ_Y, rd32(c, leader + OBJ_Y));
    wr16(c, member + OBJ_Y, uint16_t(rd16(c, member + OBJ_Y) + (Obj_Next4Way(c) & 0x7F) - 64));
}

void approach(native_ctx_t* c, uint32_t obj) {
    const uint8_t cool = rd8(c, obj + ENEMY_COOLDOWN);
    if (cool != 0) wr8(c, obj + ENEMY_COOLDOWN, uint8_t(cool - 1));
    if (cool <= 1) {
        Obj_AimAtPlayers(c, obj, TURNER_MOVER);
        if (rd8(c, obj + ENEMY_COOLDOWN) != 0) {
            Enemy_FireAlongAim(c, obj, SHOT_STATE_LAUNCHED, int16_t(SHOT_OFFSET), int16_t(SHOT_OFFSET));
        }
    }
    if (rd8(c, obj + OBJ_ANGLE) != 0) return;
    // The approach is over: turn toward the nearer player.
    wr8(c, obj + GROUND_SUBSTATE, TURNING);
    const uint16_t angle = Leaper_TurnAngle(c, obj, -23, -15);
    wr16(c, obj + ENEMY_AIM_ANGLE, angle);
    const bool back = angle >= 180;
    Obj_SetScript(c, obj, back ? TURNER_SCRIPT_TURN_BACK : TURNER_SCRIPT_TURN_ON);
    Obj_SetAnim(c, obj, back ? TURNER_ANIM_TURN_BACK : TURNER_ANIM_TURN_ON);
}

}  // namespace

uint16_t Leaper_TurnAngle(native_ctx_t* c, uint32_t obj, int16_t dx, int16_t dy) {
    const uint32_t fire = rd32(c, obj + OBJ_FIRE_POINT);
    const int16_t fx = int16_t(rd16(c, obj + OBJ_X) + rd16(c, fire) + dx);
    const int16_t fy = int16_t(rd16(c, obj + OBJ_Y) + rd16(c, fire + 2) + dy);
    uint16_t angle = NOBODY_ANGLE;
    int32_t best = -1;
    for (const uint32_t p : {PLAYER1_REC, PLAYER2_REC}) {
        if (rd16(c, p + PLAYER_LIVES) & 0x8000) continue;
        const int16_t px = int16_t(fx - rd16(c, p + OBJ_X)), py = int16_t(fy - rd16(c, p + OBJ_Y));
        const int32_t far = std::max(std::abs(int32_t(px)), std::abs(int32_t(py)));
        if (best >= 0 && far >= best) continue;
        best = far;
        angle = uint16_t(Angle360(c, px, py));
    }
    return angle;
}

int Leaper_Caught(native_ctx_t* c, uint32_t obj, uint32_t value, uint32_t bonus, uint32_t not_last, bool last_popup) {
    Score_AddCurrent(c, value);
    if (!Enemy_CountDown(c, obj, 1)) return Obj_DieWithBonusDbgChk(c, obj, not_last);
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    Score_AddCurrent(c, bonus);
    const uint32_t popup = Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, bonus);
    return Obj_DieWithBonusDbg(c, obj, last_popup ? popup : bonus);
}

int Obj_ED214_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, TURNER_MEMBER_START, PERIOD, place_member);
    return 0;
}

int Obj_ED2A0_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, TURNER_MOVER);
    Obj_InitPalette(c, obj);
    Obj_SetScript(c, obj, TURNER_SCRIPT_APPROACH);
    Obj_SetAnim(c, obj, TURNER_ANIM_APPROACH);
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE) | COLL_HOMING_PREFERRED));
    Obj_SetState(c, obj, TURNER_MEMBER_MAIN);
    return 0;
}

int Obj_ED2D8_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        return Leaper_Caught(c, obj, POINTS, BONUS, POINTS, true);
    }
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        if (destroyed) Score_OnHit(c, obj, POINTS);
        const uint32_t blast = Ground_Explode(c, obj, EXPL_STATE_FLASH_SPREAD, BLAST_OFFSET, BLAST_OFFSET,
                                              rd16(c, obj + MOVE_HEADING), rd16(c, obj + MOVE_SPEED));
        Enemy_MemberDies(c, obj, blast, BONUS);
        return 0;
    }
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (Enemy_StepScript(c, nullptr, obj, TURNER_MOVER) < 0) return -1;
    if (s16at(c, obj + OBJ_POS_X) < LEFT_EDGE) {
        Enemy_Escape(c, obj, 1);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    const uint8_t state = rd8(c, obj + GROUND_SUBSTATE);
    if (state == APPROACHING) {
        approach(c, obj);
    } else if (state == TURNING && rd8(c, obj + OBJ_ANGLE) == 0) {
        Obj_SetScript(c, obj, TURNER_SCRIPT_APPROACH);
        Obj_SetAnim(c, obj, TURNER_ANIM_APPROACH);
        wr8(c, obj + GROUND_SUBSTATE, APPROACHING);
    }
    Obj_AnimStep(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}

TQ_WRAP_OBJ(0ED214, Obj_ED214_Tick)
TQ_WRAP_OBJ(0ED2A0, Obj_ED2A0_Tick)
TQ_WRAP_OBJ(0ED2D8, Obj_ED2D8_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0ED214), TQ_ROW_OBJ(0ED2A0), TQ_ROW_OBJ(0ED2D8)};

}  // namespace

const tq_native_group_t tq_rows_obj_0ED214 = {"obj_0ED214", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

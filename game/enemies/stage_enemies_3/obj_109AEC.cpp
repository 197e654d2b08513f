// The rammer formation of enemy type 54 (leader, craft start, craft) and the
// leader of the vertical chasers. A rammer is worth 300; the one whose end
// leaves the formation empty with none escaped pays the group's 3000.
#include "game/enemies/stage_enemies_3/obj_109AEC.h"

#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t CHASER_START = 0x10A024;

constexpr uint8_t RAMMER_PERIOD = 30, CHASER_PERIOD = 20;
constexpr uint32_t POINTS = 300, BONUS = 3000;
constexpr uint32_t ENTRY_X = 0x01400000;  // 320.0
constexpr uint16_t ENTRY_WIDE = 0x7F, ENTRY_NARROW = 0x3F, ENTRY_TOP = 5;
constexpr int16_t LOST_X = -32;
constexpr int16_t MUZZLE = 16;

// Ramming: level within 10 pixels slides sideways, close within 25 slides
// vertically, 2 pixels a frame toward the player's centre line.
constexpr int16_t LEVEL_DY = 1, LEVEL_RANGE = 10, CLOSE_DX = 7, CLOSE_RANGE = 25, SLIDE = 2;

uint16_t magnitude(int16_t v) { return uint16_t(v < 0 ? -v : v); }

void place_rammer(native_ctx_t* c, uint32_t, uint32_t craft) {
    wr32(c, craft + OBJ_X, ENTRY_X);
    wr32(c, craft + OBJ_Y, 0);
    const uint16_t r = uint16_t(Obj_Next4Way(c));
    wr16(c, craft + OBJ_Y, uint16_t((r & ENTRY_WIDE) + (r & ENTRY_NARROW) + ENTRY_TOP));
}

void place_chaser(native_ctx_t* c, uint32_t leader, uint32_t craft) {
    wr32(c, craft + OBJ_X, rd32(c, leader + OBJ_POS_X));
    wr32(c, craft + OBJ_Y, rd32(c, leader + OBJ_POS_Y));
}

// The world word at `at` moves 2 toward `target`.
void slide(native_ctx_t* c, uint32_t at, int16_t target) {
    const int16_t v = s16at(c, at);
    wr16(c, at, uint16_t(v >= target ? v - SLIDE : v + SLIDE));
}

// The first live player the rammer lines up with draws it off its script.
bool ram(native_ctx_t* c, uint32_t obj) {
    const int16_t x = s16at(c, obj + OBJ_POS_X), y = s16at(c, obj + OBJ_POS_Y);
    for (const uint32_t player : {PLAYER1_REC, PLAYER2_REC}) {
        if (s16at(c, player + PLAYER_LIVES) < 0) continue;
        const int16_t px = s16at(c, player + OBJ_X), py = s16at(c, player + OBJ_Y);
        if (magnitude(s16(uint32_t(y + LEVEL_DY - py))) <= LEVEL_RANGE) {
            slide(c, obj + OBJ_POS_X, s16(uint32_t(px + CLOSE_DX)));
            return true;
        }
        if (magnitude(s16(uint32_t(x - CLOSE_DX - px))) <= CLOSE_RANGE) {
            slide(c, obj + OBJ_POS_Y, s16(uint32_t(py - LEVEL_DY)));
            return true;
        }
    }
    return false;
}

// The countdown stands at 0 or has just run out there: the aim, and a shot
// from the world position when it re-armed the countdown.
void fire(native_ctx_t* c, uint32_t obj) {
    const uint8_t delay = rd8(c, obj + ENEMY_COOLDOWN);
    if (delay != 0) {
        wr8(c, obj + ENEMY_COOLDOWN, uint8_t(delay - 1));
        if (delay != 1) return;
    }
    Obj_AimAtPlayers(c, obj, RAMMER_RECORD);
    if (rd8(c, obj + ENEMY_COOLDOWN) == 0) return;
    const uint32_t shot = Obj_Spawn(c, obj, SHOT_STATE_LAUNCHED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (shot == OBJ_NONE) return;
    constexpr uint32_t SHOT_LAUNCH = 16;
    wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_POS_X) + (uint32_t(MUZZLE) << 16));
    wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_POS_Y) + (uint32_t(MUZZLE) << 16));
    wr16(c, shot + MOVE_HEADING, rd16(c, obj + ENEMY_AIM_ANGLE));
    wr16(c, shot + SHOT_LAUNCH, 0);
}

uint32_t bonus_popup(native_ctx_t* c, uint32_t member, uint32_t bonus) {
    return Obj_Spawn(c, member, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, bonus);
}

}  // namespace

void Rammer_MemberDies(native_ctx_t* c, uint32_t member, uint32_t bonus) {
    if (!Enemy_CountDown(c, member, 1)) {
        Obj_DieWithBonusChk(c, member, 0);
        return;
    }
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, member);
        return;
    }
    Score_OnHit(c, member, bonus);
    bonus_popup(c, member, bonus);
    Obj_DieWithBonus(c, member, bonus);
}

int Rammer_MemberCaught(native_ctx_t* c, uint32_t member, uint32_t value, uint32_t bonus) {
    Score_AddCurrent(c, value);
    if (!Enemy_CountDown(c, member, 1)) return Obj_DieWithBonusDbgChk(c, member, 0);
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, member);
        return 0;
    }
    Score_AddCurrent(c, bonus);
    bonus_popup(c, member, bonus);
    return Obj_DieWithBonusDbg(c, member, bonus);
}

int Obj_109AEC_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, RAMMER_STATE_START, RAMMER_PERIOD, place_rammer);
    return 0;
}

int Obj_109FAA_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, CHASER_START, CHASER_PERIOD, place_chaser);
    return 0;
}

int Obj_109B7E_Tick(native_ctx_t* c, uint32_t obj) {
    Wave_Start(c, obj, RAMMER_RECORD, RAMMER_SCRIPT, RAMMER_LIST, RAMMER_STATE_MAIN);
    return 0;
}

int Obj_109BB6_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        return Rammer_MemberCaught(c, obj, POINTS, BONUS);
    }
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed) Score_OnHit(c, obj, POINTS);
    if (destroyed || Enemy_ClearAll(c)) {
        Ground_Explode(c, obj, EXPL_STATE_DESTROYED_SPREAD, MUZZLE, MUZZLE, rd16(c, obj + MOVE_HEADING),
                       rd16(c, obj + MOVE_SPEED));
        Rammer_MemberDies(c, obj, BONUS);
        return 0;
    }
    // It tests the left edge itself: past it the craft is lost.
    if (s16at(c, obj + OBJ_POS_X) < LOST_X) {
        Enemy_Escape(c, obj, 1);
        return 0;
    }
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    // While ramming it neither follows its script nor fires.
    if (!ram(c, obj)) {
        if (Enemy_StepScript(c, nullptr, obj, RAMMER_RECORD) < 0) return -1;
        fire(c, obj);
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    Obj_StepScript(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

TQ_WRAP_OBJ(109AEC, Obj_109AEC_Tick)
TQ_WRAP_OBJ(109B7E, Obj_109B7E_Tick)
TQ_WRAP_OBJ(109BB6, Obj_109BB6_Tick)
TQ_WRAP_OBJ(109FAA, Obj_109FAA_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(109AEC), TQ_ROW_OBJ(109B7E), TQ_ROW_OBJ(109BB6), TQ_ROW_OBJ(109FAA)};

}  // namespace

const tq_native_group_t tq_rows_obj_109AEC = {"obj_109AEC", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};

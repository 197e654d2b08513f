// The fighter formation of enemy type 49: the leader, the fighter's start
// and its tick. A fighter is worth 400; the one whose end leaves the
// formation empty with none escaped pays the group's 4000.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/enemies/stage_enemies_3/formation_craft.h"
#include "game/enemies/stage_enemies_3/obj_1095B0.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint8_t PERIOD = 20;
constexpr uint32_t POINTS = 400, BONUS = 4000;
constexpr uint32_t ENTRY_X = 0x01400000;  // 320.0, the right edge
constexpr int16_t SPREAD_MASK = 0x3F, SPREAD_HALF = 32;
constexpr int16_t SHOT_OFFSET = 16, EXPLOSION_OFFSET = 16;
constexpr Craft_Kind KIND = {FIGHTER_RECORD, EXPL_STATE_BREAK_UP_SPREAD, EXPLOSION_OFFSET, EXPLOSION_OFFSET, POINTS,
                             BONUS};
// A player in the break-off window at an aim angle below 180 sends the
// fighter off at 135 degrees, else at 225.
constexpr uint16_t AIM_TURN = 180, BREAK_OFF_DOWN = 135, BREAK_OFF_UP = 225;

constexpr uint32_t SUB = OBJ_TIMER;  // byte +6
enum : uint8_t { CRUISING = 0, BROKEN_OFF = 1 };

void place_fighter(native_ctx_t* c, uint32_t leader, uint32_t fighter) {
    wr32(c, fighter + OBJ_X, ENTRY_X);
    wr32(c, fighter + OBJ_Y, rd32(c, leader + OBJ_Y));
    add_word(c, fighter + OBJ_Y, int16_t(Obj_Next4Way(c) & SPREAD_MASK) - SPREAD_HALF);
}

// The closer window is tested with the same aim, its countdown borrowed.
void break_off_test(native_ctx_t* c, uint32_t obj) {
    const uint8_t delay = rd8(c, obj + ENEMY_COOLDOWN);
    wr8(c, obj + ENEMY_COOLDOWN, 0);
    Obj_AimAtPlayers(c, obj, FIGHTER_BREAK_OFF_WINDOW);
    if (rd8(c, obj + ENEMY_COOLDOWN) != 0) {
        wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_STEP_DONE);
        wr8(c, obj + SUB, BROKEN_OFF);
        const bool down = rd16(c, obj + ENEMY_AIM_ANGLE) < AIM_TURN;
        wr16(c, obj + MOVE_HEADING, down ? BREAK_OFF_DOWN : BREAK_OFF_UP);
        Obj_StartBehaviour(c, obj, down ? FIGHTER_BREAK_OFF_DOWN_LIST : FIGHTER_BREAK_OFF_UP_LIST);
    }
    wr8(c, obj + ENEMY_COOLDOWN, delay);
}

}  // namespace

int Obj_1095B0_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, FIGHTER_STATE_START, PERIOD, place_fighter);
    return 0;
}

int Obj_10963E_Tick(native_ctx_t* c, uint32_t obj) {
    Wave_Start(c, obj, FIGHTER_RECORD, FIGHTER_SCRIPT, FIGHTER_CRUISE_LIST, FIGHTER_STATE_MAIN);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    return 0;
}

int Obj_10967C_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) return Craft_Caught(c, obj, KIND);
    if (const int flown = Craft_Flies(c, obj, KIND); flown != ENEMY_FLIES_ON) return flown;
    // The game tests the sub-state before it copies the position; a decline
    // undoes the frame's writes, so the order does not show.
    const uint8_t sub = rd8(c, obj + SUB);
    if (sub > BROKEN_OFF) return -1;
    if (sub == CRUISING) {
        Craft_FireAimed(c, obj, KIND, SHOT_OFFSET, SHOT_OFFSET);
        break_off_test(c, obj);
    }
    Obj_StepScript(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

TQ_WRAP_OBJ(1095B0, Obj_1095B0_Tick)
TQ_WRAP_OBJ(10963E, Obj_10963E_Tick)
TQ_WRAP_OBJ(10967C, Obj_10967C_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(1095B0), TQ_ROW_OBJ(10963E), TQ_ROW_OBJ(10967C)};

}  // namespace

const tq_native_group_t tq_rows_obj_1095B0 = {"obj_1095B0", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};

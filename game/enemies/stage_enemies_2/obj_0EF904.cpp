// A shooter whose movement script waits for a player: while its script sets
// kind 1, a player within 56 pixels horizontally releases the next step. It
// fires single aimed shots with a 30-frame pause; its group pays 30000.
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
#include "game/enemies/stage_enemies_2/obj_0EF904.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t POINTS = 3000, BONUS = 30000;
constexpr uint32_t SPAWN_WORD = 16;  // left by the spawner: picks the script
constexpr uint32_t KIND = OBJ_PLAYER_INDEX;  // u8, written by the script
enum : uint8_t { KIND_WAITS_FOR_PLAYER = 1, KIND_OWN_FRAME = 3 };
enum : uint8_t { AIMING = 0, PAUSING = 1 };
constexpr int32_t REACH = 56;
constexpr uint8_t PAUSE = 30;
constexpr uint8_t FL_MAY_FIRE = 0x20, COLL_HOMING_PREFERRED = 0x04;

void dies(native_ctx_t* c, uint32_t obj, bool destroyed) {
    if (destroyed) Obj_0D0E04(c, obj, POINTS);
    Ground_Explode(c, obj, EXPL_STATE_BREAK_UP_SPREAD, 24, 20, rd16(c, obj + MOVE_HEADING),
                   rd16(c, obj + MOVE_SPEED));
    if (Enemy_CountDown(c, obj, 1)) {
        if (Enemy_ClearAll(c)) {
            Obj_StartDying(c, obj);
            return;
        }
        Obj_0D0E04(c, obj, BONUS);
        Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, BONUS);
    }
    Obj_0CEE48(c, obj);
}

void release_near_player(native_ctx_t* c, uint32_t obj) {
    for (const uint32_t p : {PLAYER1_REC, PLAYER2_REC}) {
        if (rd16(c, p + PLAYER_LIVES) & 0x8000) continue;
        const int16_t d = int16_t(rd16(c, obj + OBJ_POS_X) - rd16(c, p + OBJ_X) + 1);
        if (std::abs(int32_t(d)) > REACH) continue;
        wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_STEP_DONE);
        return;
    }
}

// False for a fire state it does not know.
bool fire(native_ctx_t* c, uint32_t obj) {
    const uint32_t delay = obj + ENEMY_COOLDOWN;
    switch (rd8(c, obj + GROUND_SUBSTATE)) {
    case AIMING: {
        if (rd8(c, delay) == 0) {
            if (!(rd8(c, obj + OBJ_FLAGS) & FL_MAY_FIRE)) return true;
            Obj_AimAtPlayers(c, obj, LURKER_RECORD);
            if (rd8(c, delay) == 0) return true;
        }
        if (!Timer8_ReachedZero(c, delay)) return true;
        if (Enemy_FireAlongAim(c, obj, SHOT_STATE_LAUNCHED, 24, 20) == OBJ_NONE) return true;
        wr8(c, delay, PAUSE);
        wr8(c, obj + GROUND_SUBSTATE, PAUSING);
        return true;
    }
    case PAUSING: {
        const uint8_t left = uint8_t(rd8(c, delay) - 1);
        wr8(c, delay, left);
        if (left == 0) wr8(c, obj + GROUND_SUBSTATE, AIMING);
        return true;
    }
    default: return false;
    }
}

}  // namespace

int Obj_EF904_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SeedFromParams(c, obj, LURKER_RECORD);
    Obj_ClassColour(c, obj);
    Obj_StartScript(c, obj, rd16(c, obj + SPAWN_WORD) != 0 ? LURKER_SCRIPT_ALT : LURKER_SCRIPT);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | COLL_HOMING_PREFERRED);
    Obj_SetState(c, obj, LURKER_MAIN);
    return 0;
}

// The vortex pull-in of this member is left to the interpreter.
int Obj_EF938_Tick(native_ctx_t* c, uint32_t obj) {
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        dies(c, obj, destroyed);
        return 0;
    }
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (Enemy_StepScript(c, nullptr, obj, LURKER_RECORD) < 0) return -1;
    Obj_ArmOnScreen(c, obj);
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Enemy_Escape(c, obj, 1);
        return 0;
    }
    if (rd8(c, obj + KIND) == KIND_WAITS_FOR_PLAYER) release_near_player(c, obj);
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    if (!fire(c, obj)) return -1;
    if (rd8(c, obj + KIND) != KIND_OWN_FRAME)
        Obj_0CFA7C(c, obj, LURKER_FRAMES_BY_DIR, rd16(c, obj + MOVE_HEADING));
    Obj_0D0DE4(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    return Obj_InVortex(c, obj) ? -1 : 0;
}

TQ_WRAP_OBJ(0EF904, Obj_EF904_Tick)
TQ_WRAP_OBJ(0EF938, Obj_EF938_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0EF904), TQ_ROW_OBJ(0EF938)};

}  // namespace

const tq_native_group_t tq_rows_obj_0EF904 = {"obj_0EF904", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

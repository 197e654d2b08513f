// The object-form turret walker: wakes once it comes within x 320, walks the
// terrain on its movement script, turns its gun toward the nearer player and
// fires the six-shot burst, standing still in the world while the burst runs.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_1/register_walkers.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {


constexpr uint32_t AWAKE = 34;     // u8 latch

enum : uint8_t { WALKER_GONE = 0, WALKER_WALKING = 1, WALKER_FIRING = 2, WALKER_COOLING = 3 };

constexpr uint32_t POINTS = 300;
constexpr int16_t WAKE_X = 320;
constexpr int16_t TURN_BACK_X = 295;
constexpr int16_t FOOT_Y = 16, FRONT_FOOT_X = 31;
constexpr uint16_t LEFTWARD = 180;
constexpr uint8_t COLL_TAKES_NO_DAMAGE = 0x02;

uint8_t sub_of(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + GROUND_SUBSTATE); }
void set_sub(native_ctx_t* c, uint32_t obj, uint8_t s) { wr8(c, obj + GROUND_SUBSTATE, s); }

bool terrain(native_ctx_t* c, int16_t x, int16_t y) { return Terrain_TestPoint(c, uint16_t(x), uint16_t(y)) != 0; }

// Turns at terrain under its leading foot, and at the right edge.
void walk_terrain(native_ctx_t* c, uint32_t obj) {
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    if (rd16(c, obj + MOVE_HEADING) != 0 && terrain(c, x, int16_t(y + FOOT_Y))) wr16(c, obj + MOVE_HEADING, 0);
    if (rd16(c, obj + MOVE_HEADING) == 0 &&
        (x > TURN_BACK_X || terrain(c, int16_t(x + FRONT_FOOT_X), int16_t(y + FOOT_Y))))
        wr16(c, obj + MOVE_HEADING, LEFTWARD);
}

}  // namespace

void Walker_AimAndFire(native_ctx_t* c, uint32_t obj, uint32_t anim_set) {
    const uint32_t delay = obj + ENEMY_COOLDOWN;
    if (rd8(c, delay) == 0) {
        Walker_AimAndTurn(c, obj, WALKER_RECORD, anim_set);
        if (sub_of(c, obj) == WALKER_COOLING) wr8(c, delay, 0);
        if (rd8(c, delay) == 0) return;
    }
    const uint8_t was = rd8(c, delay);
    wr8(c, delay, uint8_t(was - 1));
    if (was != 1) return;
    // A burst that finds no record leaves the walker walking with its delay run out.
    if (Obj_Spawn(c, obj, WALKER_BURST, SHOT_GROUP_FIRST, GROUP_PAIR, 0) != OBJ_NONE)
        set_sub(c, obj, WALKER_FIRING);
}

void Walker_Scroll(native_ctx_t* c, uint32_t obj) {
    // While the burst runs the script is paused and the walker holds its place in the world.
    if (sub_of(c, obj) == WALKER_FIRING) {
        wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) - rd32(c, RAM_SCROLL_VEL));
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    }
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
}

int Obj_E4B02_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + AWAKE) == 0 && s16at(c, obj + OBJ_POS_X) <= WAKE_X) {
        wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
        wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_TAKES_NO_DAMAGE);
        wr8(c, obj + AWAKE, 1);
        set_sub(c, obj, WALKER_WALKING);
    }
    Walker_Scroll(c, obj);
    if (Obj_InVortex(c, obj)) return Ground_Caught(c, obj, POINTS);
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        if (destroyed) Obj_0D0E04(c, obj, POINTS);
        Ground_Explode(c, obj, EXPL_STATE_SMALL_BURST, 16, 16, LEFTWARD, rd16(c, obj + MOVE_SPEED));
        set_sub(c, obj, WALKER_GONE);
        Obj_StartDying(c, obj);
        return 0;
    }
    if (sub_of(c, obj) != WALKER_FIRING) {
        if (Enemy_StepScript(c, nullptr, obj, WALKER_RECORD) < 0) return -1;
        Obj_FlagOffscreen(c, obj);
        if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
            set_sub(c, obj, WALKER_GONE);
            Obj_StartDying(c, obj);
            return 0;
        }
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
        walk_terrain(c, obj);
        Walker_AimAndFire(c, obj, WALKER_ANIMS_B);
    }
    Obj_AnimStep(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

TQ_WRAP_OBJ(0E4B02, Obj_E4B02_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0E4B02)};

}  // namespace

const tq_native_group_t tq_rows_obj_0E4B02 = {"obj_0E4B02", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};

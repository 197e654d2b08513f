/*
 * Supplies the steps a script-driven enemy's states are put together from, all working on the
 * object's fields in game memory. A launch places the object, frees it when a test fails, and
 * otherwise starts a wait; activation then loads its record, animation and list script. On active
 * frames the cursor and timer set by anim_start drive the picture. Flash and score share the
 * hit-by byte, so their order matters.
 */
#include "game/bosses/scripted/script_enemy.h"

#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/objects/objects_ram.h"
#include "native/tq_game_ram.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t ROM_BOUNDS[] = {0x1849F8, 0x184A00, 0x184A08};
enum : uint32_t { X_LOW = 0, X_HIGH = 2, Y_LOW = 4, Y_HIGH = 6 };

constexpr uint32_t PLAYER_SCORE = 72;
constexpr uint16_t EFFECT_GROUP = TASK_GROUP;

constexpr uint16_t ANIM_TIMED = 0, ANIM_DIRECTIONS = 10;
constexpr uint32_t STEP = 6, DIRECTION = 6;  // bytes of a timed step and of a direction record
constexpr uint8_t COLOUR_HIT = 6, COLOUR_HIT_AFTER = 8;

// With limits 0 and 100, a value of 100 passes for the inside edge and fails for the outside one.
bool within(native_ctx_t* c, int16_t v, uint32_t low, uint32_t high, BoundsEdge edge) {
    const int16_t lo = s16at(c, low), hi = s16at(c, high);
    return edge == BoundsEdge::inside ? v >= lo && v <= hi : v > lo && v < hi;
}

uint32_t bounds(EnemyBounds set) { return ROM_BOUNDS[uint32_t(set)]; }

// A timed step {frames, frame record} shown from its start.
void show_step(native_ctx_t* c, uint32_t obj, uint32_t step) {
    // The cursor stays on the step being shown, so anim_tick finds the next one 6 bytes on.
    wr32(c, obj + OBJ_ANIM_LIST, step);
    wr16(c, obj + OBJ_ANIM_TIMER, rd16(c, step));
    wr32(c, obj + OBJ_FRAME, rd32(c, step + 2));
}

}  // namespace

bool ScriptEnemy_WithinX(native_ctx_t* c, int16_t x, EnemyBounds set, BoundsEdge edge) {
    return within(c, x, bounds(set) + X_LOW, bounds(set) + X_HIGH, edge);
}

bool ScriptEnemy_WithinY(native_ctx_t* c, int16_t y, EnemyBounds set, BoundsEdge edge) {
    return within(c, y, bounds(set) + Y_LOW, bounds(set) + Y_HIGH, edge);
}

bool ScriptEnemy_Within(native_ctx_t* c, uint32_t obj, EnemyBounds set, BoundsEdge edge) {
    return ScriptEnemy_WithinX(c, s16at(c, obj + OBJ_WORLD_X), set, edge) &&
           ScriptEnemy_WithinY(c, s16at(c, obj + OBJ_WORLD_Y), set, edge);
}

// Adding 16 and comparing unsigned tests both ends at once: x = -17 becomes 65535 and fails, x =
// 335 becomes 351 and passes.
bool ScriptEnemy_InWindow(int16_t x, int16_t y) { return uint16_t(x + 16) < 352 && uint16_t(y + 16) <= 263; }

// ---- animation ------------------------------------------------------------------------

int anim_start(native_ctx_t* c, uint32_t obj, uint32_t list) {
    const uint16_t type = rd16(c, list);
    // Tested before any write, so a declined list leaves the object's current animation untouched.
    if (type != ANIM_TIMED && type != ANIM_DIRECTIONS) return -1;
    wr16(c, obj + OBJ_ANIM_TYPE, type);
    if (type == ANIM_TIMED) {
        show_step(c, obj, list + 2);
        return 0;
    }
    wr32(c, obj + OBJ_ANIM_LIST, list + 2);
    wr16(c, obj + OBJ_ANIM_TIMER, 1);
    anim10_tick(c, obj);
    return 0;
}

void anim10_tick(native_ctx_t* c, uint32_t obj) {
    // Adding 4 rounds to the nearest of 32 sectors of 8. The byte cast wraps the top: heading 253
    // becomes 1 and gives direction 0, not 32, which would lie past the table.
    const uint32_t direction = uint8_t(rd8(c, obj + OBJ_ANGLE) + 4) / 8;
    const uint32_t rec = rd32(c, obj + OBJ_ANIM_LIST) + DIRECTION * direction;
    wr32(c, obj + OBJ_FRAME, rd32(c, rec));
    wr8(c, obj + OBJ_FLIP, rd8(c, rec + 5));
}

int anim_tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t type = rd16(c, obj + OBJ_ANIM_TYPE);
    if (type == ANIM_DIRECTIONS) {
        anim10_tick(c, obj);
        return 0;
    }
    if (type != ANIM_TIMED) return -1;
    const int16_t timer = s16at(c, obj + OBJ_ANIM_TIMER);
    if (timer < 0) return 0;
    if (timer == 0) {
        const uint32_t next = rd32(c, obj + OBJ_ANIM_LIST) + STEP;
        const int16_t frames = s16at(c, next);
        // A positive count is a step, zero links to the list whose address follows, and a negative
        // count ends the list: the timer is still 0 and the decrement below makes it -1.
        if (frames > 0) show_step(c, obj, next);
        else if (frames == 0 && anim_start(c, obj, rd32(c, next + 2)) < 0) return -1;
    }
    // Read again because a new step may have reloaded it. That step's first frame is counted here,
    // so a count of 3 becomes 2 at once and shows for three ticks.
    wr16(c, obj + OBJ_ANIM_TIMER, uint16_t(rd16(c, obj + OBJ_ANIM_TIMER) - 1));
    return 0;
}

// ---- steps of an active enemy ---------------------------------------------------------------

bool ScriptEnemy_Destroyed(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, RAM_SYS_FLAGS) & GAME_FLAG_BOSS_DEFEATED) wr32(c, obj + OBJ_HP, 0);
    return int32_t(rd32(c, obj + OBJ_HP)) <= 0;
}

int ScriptEnemy_Show(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (anim_tick(c, obj) < 0) return -1;
    // Must follow the animation step, which picks the frame to centre. It shifts the position,
    // hence the fresh copy from the anchor on each call.
    sprite_centre(c, obj);
    return 0;
}

void ScriptEnemy_Register(native_ctx_t* c, uint32_t obj, bool can_be_shot) {
    ScriptEnemy_AppendUnguarded(c, COLL_HAZARD_END, obj);
    if (can_be_shot) ScriptEnemy_AppendUnguarded(c, COLL_TARGET_END, obj);
}

void ScriptEnemy_AppendUnguarded(native_ctx_t* c, uint32_t end, uint32_t obj) {
    const uint32_t at = rd32(c, end);
    wr32(c, at, obj);
    wr32(c, end, at + 4);
}

void ScriptEnemy_FlashColour(native_ctx_t* c, uint32_t obj) {
    // The flash colour is tested before the hit byte, so steady hits alternate 6, 8, 6, 8.
    const uint8_t colour = rd8(c, obj + OBJ_COLOUR) == COLOUR_HIT ? COLOUR_HIT_AFTER
                           : rd8(c, obj + OBJ_HIT_BY) != 0         ? COLOUR_HIT
                                                                   : rd8(c, obj + SE_BASE_COLOUR);
    wr8(c, obj + OBJ_COLOUR, colour);
    // ScriptBoss_Killer goes by this byte, so the score must be paid before it is cleared.
    wr8(c, obj + OBJ_HIT_BY, 0);
}

int ScriptEnemy_Vortex(native_ctx_t* c, uint32_t obj) {
    if (!Bomb_VortexOpen(c)) return 0;
    Obj_RelayTimer(c, rd16(c, obj + SE_POINTS));
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + SE_BASE_COLOUR));
    return Obj_ExplodeTick(c, obj) < 0 ? -1 : 1;
}

void ScriptEnemy_PayScore(native_ctx_t* c, uint32_t obj) {
    const uint32_t player = ScriptBoss_Killer(c, obj);
    if (int32_t(player) <= 0) return;
    wr32(c, player + PLAYER_SCORE, rd32(c, player + PLAYER_SCORE) + rd16(c, obj + SE_POINTS));
}

// ---- launch -------------------------------------------------------------------------------

bool ScriptEnemy_Launch(native_ctx_t* c, uint32_t obj, const EnemyLaunch& l) {
    if (l.placement == EnemyPlacement::polar) Obj_PolarPlace(c, obj);
    else Obj_InheritOffsetPos(c, obj);
    if (l.takes_target) {
        const uint32_t target = rd32(c, RAM_TARGET_PLAYER);
        wr32(c, obj + OBJ_TARGET, target);
        if (target == 0) {
            Obj_Free(c, obj);
            return false;
        }
    }
    if (l.screen_test && !ScriptEnemy_Within(c, obj, l.bounds, l.edge)) {
        Obj_Free(c, obj);
        return false;
    }
    // Spawned only after both tests, so an enemy that frees itself leaves no effect.
    if (l.effect != 0) Obj_Spawn(c, obj, l.effect, EFFECT_GROUP, 1, l.effect_param);
    wr16(c, obj + OBJ_TIMER, l.wait);
    return true;
}

int ScriptEnemy_Activate(native_ctx_t* c, uint32_t obj, uint32_t record, uint32_t list, uint32_t script) {
    Obj_184888(c, obj, record);
    // A direction list picks its frame from the heading at once, so the heading must be set by
    // now.
    if (anim_start(c, obj, list) < 0) return -1;
    ScriptBoss_BeginScript(c, obj, script);
    return 0;
}

// Trail enemies: script-driven hazards drawn with up to seven afterimages
// along their recent path. Each owns a trail buffer, a second object whose
// record holds a ring of the enemy's last eight positions and frames. They
// cannot be shot; the bomb, a boss's defeat or the end of the script end
// them, a loss of hit points makes them shrink away.
#include <array>

#include "game/bosses/scripted/obj_17C240.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sprite.h"
#include "native/tq_game_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_17C240_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17C360_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17C4D4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17C508_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

// Fields of a trail enemy.
constexpr uint32_t AFTERIMAGES = 34;  // u16, 0 or 7
constexpr uint32_t HALF_W = OBJ_REL_X, HALF_H = OBJ_REL_Y;  // s16 half the frame's size in pixels
constexpr uint32_t DRAW_DX = 88, DRAW_DY = 90;  // s16 half size less the zoom correction
constexpr uint32_t BUFFER = 98;                 // u32 the trail buffer
constexpr uint32_t RING = 102;                  // u32 address of the ring
constexpr uint32_t NEWEST = 106;                // u16 ring index of the newest entry

// The ring in the buffer's record: 8 entries {s16 x, s16 y, u32 frame record}.
constexpr uint32_t RING_AT = 16, RING_ENTRY = 8, RING_SIZE = 8;
constexpr uint16_t RING_MASK = RING_SIZE - 1;

constexpr uint8_t SHRUNK = 240, SHRINK_STEP = 16;
constexpr uint8_t GRADE_BASE = uint8_t(-96);  // the newest image's colour, 160

void free_with_buffer(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, rd32(c, obj + BUFFER));
    Obj_Free(c, obj);
}

bool keeps_to_bounds(native_ctx_t* c, uint32_t obj, bool graded) {
    const int16_t x = s16at(c, obj + OBJ_WORLD_X), y = s16at(c, obj + OBJ_WORLD_Y);
    const EnemyBounds x_set = graded ? EnemyBounds::set1 : EnemyBounds::set2;
    return ScriptEnemy_WithinX(c, x, x_set, BoundsEdge::inside) &&
           ScriptEnemy_WithinY(c, y, EnemyBounds::set1, BoundsEdge::inside);
}

int trail_tick(native_ctx_t* c, uint32_t obj, bool graded, uint32_t self) {
    // Only 0 or 7 are ever set; a larger count would draw the ring round more than once.
    const uint16_t images = rd16(c, obj + AFTERIMAGES);
    if (images >= RING_SIZE) return -1;
    if (rd8(c, RAM_SYS_FLAGS) & GAME_FLAG_BOSS_DEFEATED) wr32(c, obj + OBJ_HP, 0);
    if (rd8(c, obj + OBJ_ZOOM) == SHRUNK) {
        free_with_buffer(c, obj);
        return 0;
    }
    if (rd8(c, RAM_BOMB_STATE) & BOMB_RUNNING) wr32(c, obj + OBJ_HP, 0);
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        wr8(c, obj + OBJ_ZOOM, uint8_t(rd8(c, obj + OBJ_ZOOM) + SHRINK_STEP));
        wr8(c, obj + OBJ_ZOOM + 1, uint8_t(rd8(c, obj + OBJ_ZOOM + 1) + SHRINK_STEP));
        const uint32_t cells16 = (uint32_t(rd16(c, rd32(c, obj + OBJ_FRAME))) * 16) & 0xFFFF;
        const uint16_t g = uint16_t((cells16 * rd8(c, obj + OBJ_ZOOM + 1)) >> 9);
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + g));
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + g));
    } else {
        ScriptEnemy_AppendUnguarded(c, COLL_HAZARD_END, obj);
    }
    // The list script can sound; its sounds wait until nothing can decline.
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    if (rd32(c, obj + OBJ_SCRIPT) == SCRIPT_ENDED) {
        free_with_buffer(c, obj);
        script_play_sounds(c, sounds);
        return 0;
    }
    if (rd32(c, obj + OBJ_SCRIPT) != SE_TRAIL_LEAVING_SCRIPT && !keeps_to_bounds(c, obj, graded))
        ScriptBoss_BeginScript(c, obj, SE_TRAIL_LEAVING_SCRIPT);
    const uint16_t x = rd16(c, obj + OBJ_WORLD_X), y = rd16(c, obj + OBJ_WORLD_Y);
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, y);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;

    const uint32_t ring = rd32(c, obj + RING);
    const uint16_t newest = uint16_t((rd16(c, obj + NEWEST) + 1) & RING_MASK);
    wr16(c, obj + NEWEST, newest);
    wr16(c, ring + RING_ENTRY * newest, x);
    wr16(c, ring + RING_ENTRY * newest + 2, y);
    wr32(c, ring + RING_ENTRY * newest + 4, rd32(c, obj + OBJ_FRAME));

    const uint16_t half_w = rd16(c, obj + HALF_W);
    const uint32_t s = ((uint32_t(half_w) * 2) & 0xFFFF) * rd8(c, obj + OBJ_ZOOM) >> 9;
    const uint16_t dx = uint16_t(half_w - s), dy = uint16_t(rd16(c, obj + HALF_H) - s);
    wr16(c, obj + DRAW_DX, dx);
    wr16(c, obj + DRAW_DY, dy);

    // Oldest image first, the enemy itself last.
    for (int32_t l = images; l >= 0; l--) {
        const uint32_t e = ring + RING_ENTRY * ((newest - uint32_t(l)) & RING_MASK);
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, e) - dx));
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, e + 2) - dy));
        wr32(c, obj + OBJ_FRAME, rd32(c, e + 4));
        if (graded) wr8(c, obj + OBJ_COLOUR, uint8_t(2 * l + GRADE_BASE));
        if (Obj_DrawSprite(c, obj) < 0) return -1;
    }
    Obj_SetState(c, obj, self);
    script_play_sounds(c, sounds);
    return 0;
}

}  // namespace

int Obj_17C240_Tick(native_ctx_t* c, uint32_t obj) { return trail_tick(c, obj, false, STATE_PLAIN_TRAIL); }

int Obj_17C360_Tick(native_ctx_t* c, uint32_t obj) { return trail_tick(c, obj, true, STATE_GRADED_TRAIL); }

int Obj_17C4D4_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t enemy = rd32(c, obj + OBJ_PARENT);
    wr16(c, enemy + AFTERIMAGES, rd16(c, obj + OBJ_PARAM + 2));
    wr32(c, enemy + RING, obj + RING_AT);
    wr16(c, enemy + NEWEST, 0);
    const uint16_t x = rd16(c, enemy + OBJ_WORLD_X), y = rd16(c, enemy + OBJ_WORLD_Y);
    const uint32_t frame = rd32(c, enemy + OBJ_FRAME);
    for (uint32_t i = 0; i < RING_SIZE; i++) {
        const uint32_t e = obj + RING_AT + RING_ENTRY * i;
        wr16(c, e, x);
        wr16(c, e + 2, y);
        wr32(c, e + 4, frame);
    }
    Obj_SetState(c, obj, SE_TRAIL_STATE_BUFFER_AT_REST);
    return 0;
}

// The buffer's record only holds the ring; its enemy frees it.
int Obj_17C508_Tick(native_ctx_t*, uint32_t) { return 0; }

TQ_WRAP_OBJ(17C240, Obj_17C240_Tick)
TQ_WRAP_OBJ(17C360, Obj_17C360_Tick)
TQ_WRAP_OBJ(17C4D4, Obj_17C4D4_Tick)
TQ_WRAP_OBJ(17C508, Obj_17C508_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(17C240), TQ_ROW_OBJ(17C360), TQ_ROW_OBJ(17C4D4), TQ_ROW_OBJ(17C508)};

}  // namespace

const tq_native_group_t tq_rows_obj_17C240 = {"obj_17C240", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

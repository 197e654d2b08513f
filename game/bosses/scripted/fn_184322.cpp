// The splitting enemy: drawn zoomed, it splits into three smaller copies of
// itself fanned out around its heading when it is destroyed while still
// large. Zoom 0 and 64 split, 128 does not; each split adds 64.
#include <array>

#include "game/bosses/scripted/fn_17BEC8.h"
#include "game/bosses/scripted/fn_184322.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

// Runs an enemy that breaks into smaller copies, as two object states sharing the fields of one
// object record. The start state unpacks the spawn parameter into position, zoom and heading,
// derives speed and box from the zoom, starts the animation and script, and hands over to the body
// state. The body state handles destruction, the bomb and leaving the bounds first, then registers
// for collision and draws. A split feeds new objects back into the start state.
int Fn_184322(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1843AE(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t START_RECORD = 0x1844F8, ANIM_LIST = 0x18450E, SCRIPT = 0x184516;
constexpr uint32_t RET_DRAW = 0x18447E;
// From zoom 0, full groups give three copies at 64, then nine at 128, which end the chain.
constexpr uint8_t ZOOM_SPLITS = 64, ZOOM_STEP = 64, FAN = 32;
constexpr uint16_t SPLIT_GROUP = SHOT_GROUP_FIRST;

// Three copies a size smaller, fanned out around the heading; a full group
// spawns fewer.
void split(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint8_t h = rd8(c, obj + OBJ_ANGLE);
    // Laid out as the start state reads it back: two zero offset bytes, zoom, heading. The limit
    // of 64 on splitting keeps the sum at 128 or less, so it cannot carry into the y offset.
    const uint32_t zoom = uint32_t(rd8(c, obj + OBJ_ZOOM) + ZOOM_STEP) << 8;
    // Headings wrap in a byte: 16 gives 240, 16 and 48.
    for (const uint8_t a : {uint8_t(h - FAN), h, uint8_t(h + FAN)}) {
        r->d[1] = zoom | a;
        r->d[0] = Obj_Spawn(c, obj, SPLITTER_STATE_START, SPLIT_GROUP, 1, r->d[1]);
    }
}

}  // namespace

int Fn_184322(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_184888(c, obj, START_RECORD);
    // The offsets are signed bytes, so a part can start on either side of its parent.
    const int16_t ox = s8at(c, obj + OBJ_PARAM), oy = s8at(c, obj + OBJ_PARAM + 1);
    wr16(c, obj + OBJ_REL_X, uint16_t(ox));
    wr16(c, obj + OBJ_REL_Y, uint16_t(oy));
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    r->a[4] = parent;
    const uint16_t x = uint16_t(rd16(c, parent + OBJ_WORLD_X) + ox), y = uint16_t(rd16(c, parent + OBJ_WORLD_Y) + oy);
    wr16(c, obj + OBJ_WORLD_X, x);
    wr16(c, obj + OBJ_WORLD_Y, y);
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, y);

    const uint8_t z = rd8(c, obj + OBJ_PARAM + 2);
    // Both zoom bytes must stay equal: the split test reads one, the draw correction the other.
    wr8(c, obj + OBJ_ZOOM + 1, z);
    wr8(c, obj + OBJ_ZOOM, z);
    wr8(c, obj + OBJ_ANGLE, rd8(c, obj + OBJ_PARAM + 3));
    // Smaller copies fly slower: (255 - z) x 256 / 100.
    wr16(c, obj + OBJ_SPEED, z == 255 ? 0 : uint16_t(uint16_t(uint8_t(~z) << 8) / 100));
    // Takes 4 off the right and bottom edges at zoom 64, and 8 at 128.
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(rd16(c, obj + OBJ_BOX_RIGHT) - (z >> 4)));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(rd16(c, obj + OBJ_BOX_BOTTOM) - (z >> 4)));

    if (ScriptBoss_StartAnim(c, obj, ANIM_LIST) < 0) return -1;
    ScriptBoss_BeginScript(c, obj, SCRIPT);
    Obj_SetState(c, obj, SPLITTER_STATE_BODY);
    r->d[0] = rd16(c, ANIM_LIST);
    // The high word is the sign of the offset, not of the sum: offset -8 landing on y 100 gives
    // 0xFFFF0064.
    r->d[1] = (oy < 0 ? 0xFFFF0000u : 0u) | y;
    r->a[1] = SCRIPT;
    return 0;
}

int Fn_1843AE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (ScriptEnemy_Destroyed(c, obj)) {
        if (rd8(c, obj + OBJ_ZOOM) <= ZOOM_SPLITS) split(c, r, obj);
        return Obj_17C59A_Regs(c, r, obj);
    }
    if (Bomb_VortexOpen(c)) {
        // Nobody shot it: the bomb's player scores it.
        if (ScriptEnemy_Vortex(c, obj) < 0) return -1;
        r->d[0] = rd16(c, obj + SE_POINTS);
        r->a[1] = rd32(c, RAM_SCORING_PLAYER);
        return 0;
    }
    // Sounds are held back until the object is freed or drawn, so a failing step returns before
    // any play.
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set1, BoundsEdge::inside)) {
        stack_below(c, r->a[7], {obj, RET_BLAST_FREE, r->a[1], obj, r->d[0]});
        Obj_Free(c, obj);
        script_play_sounds(c, sounds);
        return 0;
    }
    // Comes after the bounds test, so an object just freed enters neither list.
    ScriptEnemy_AppendUnguarded(c, COLL_HAZARD_END, obj);
    ScriptEnemy_AppendUnguarded(c, COLL_TARGET_END, obj);

    // The zoom correction takes the height and the x zoom for both axes.
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    // Read before the animation ticks, so the correction uses the previous frame's height while
    // the centring below uses the current frame.
    const uint32_t before = rd32(c, obj + OBJ_FRAME);
    // Half of what the zoom removes: height 4 at zoom 64 gives 8, a quarter of the 32 subtracted
    // below. The mask wraps results above 127.
    const uint16_t l = uint16_t(((uint32_t(rd16(c, before)) * rd8(c, obj + OBJ_ZOOM + 1)) >> 5) & 0x7F);
    tq_set_low_word(&r->d[0], l);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + l));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + l));

    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const uint16_t cx = uint16_t(8 * rd16(c, frame + 2)), cy = uint16_t(8 * rd16(c, frame));
    tq_set_low_word(&r->d[1], cy);
    r->a[1] = frame + 4;
    tq_set_low_word(&r->d[0], cx);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) - cx));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) - cy));

    stack_below(c, r->a[7], {RET_DRAW});
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, SPLITTER_STATE_BODY);
    script_play_sounds(c, sounds);
    return 0;
}

TQ_WRAP_FN(184322)
TQ_WRAP_FN(1843AE)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(184322), TQ_ROW_FN(1843AE)};

}  // namespace

const tq_native_group_t tq_rows_fn_184322 = {"fn_184322", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

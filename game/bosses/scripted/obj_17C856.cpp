// The start effects shown where a script-driven enemy enters play: a flash
// left where the enemy started, a flash turned by the direction of travel,
// a sprite that grows from a point, holds and shrinks away, and a flash
// that rides on the enemy. Each is spawned by the enemy in group 11 as its
// child; all but the first attach themselves to the enemy's own parent.
#include <array>

#include "game/bosses/scripted/obj_17C856.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/obj_init.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_17C856_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17C88E_Body(native_ctx_t* ctx, uint32_t obj);
int Obj_17C8CC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17C908_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17C97A_Body(native_ctx_t* ctx, uint32_t obj);
int Obj_17C9D0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17CCBE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17CD28_Body(native_ctx_t* ctx, uint32_t obj);
int Obj_17CDA6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17CE04_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17CE0A_Body(native_ctx_t* ctx, uint32_t obj);
int Obj_17CE88_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17DA00_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17DAA0_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t LIST_FLASH = 0x17C8E0, LIST_GROW = 0x17CC9E;

// Direction table of the turned flash: 16 entries {u32 animation list, u16
// attribute word, s8 dx, s8 dy}, one for each sixteenth of a turn.
constexpr uint32_t TURNED_TABLE = 0x17CAD2, TURNED_ENTRY = 8;

constexpr uint16_t PLAIN_COLOUR_8 = 0x0008;  // the word +28: flip 0, colour 8
constexpr uint16_t ZOOM_POINT = 0xF0F0;
constexpr uint8_t GROW_STEP = 16, SHRINK_STEP = 32, SHRUNK = 224;

bool anim_ended(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + OBJ_ANIM_TIMER) < 0; }

// Anchor and offsets taken from the parent; the effect then hangs on the
// parent's own parent.
void take_parent_place(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_WORLD_X, rd16(c, parent + OBJ_WORLD_X));
    wr16(c, obj + OBJ_WORLD_Y, rd16(c, parent + OBJ_WORLD_Y));
    wr16(c, obj + OBJ_REL_X, rd16(c, parent + OBJ_REL_X));
    wr16(c, obj + OBJ_REL_Y, rd16(c, parent + OBJ_REL_Y));
}

void climb_to_grandparent(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_PARENT, rd32(c, rd32(c, obj + OBJ_PARENT) + OBJ_PARENT));
}

// Attached to the parent, one animation step, centred. With `tick_counts`
// false the animation's decline is not looked at (the full-size frames).
int attached_frame(native_ctx_t* c, uint32_t obj, bool tick_counts) {
    ScriptBoss_FollowParent(c, obj);
    const int r = Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE));
    if (tick_counts && r < 0) return -1;
    sprite_centre(c, obj);
    return 0;
}

// Moves the sprite right and down by `g`.
void nudge(native_ctx_t* c, uint32_t obj, uint16_t g) {
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + g));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + g));
}

void zoom_by(native_ctx_t* c, uint32_t obj, uint8_t by) {
    wr8(c, obj + OBJ_ZOOM, uint8_t(rd8(c, obj + OBJ_ZOOM) + by));
    wr8(c, obj + OBJ_ZOOM + 1, uint8_t(rd8(c, obj + OBJ_ZOOM + 1) + by));
}

int draw_then(native_ctx_t* c, uint32_t obj, uint32_t next) {
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, next);
    return 0;
}

// Full size: drawn whatever the animation says, then `next`.
int full_size_frame(native_ctx_t* c, uint32_t obj, uint32_t next) {
    attached_frame(c, obj, false);
    return draw_then(c, obj, next);
}

}  // namespace

// ---- flash --------------------------------------------------------------------------------

int Obj_17C88E_Body(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    return draw_then(c, obj, SE_START_FX_STATE_FLASH);
}

int Obj_17C856_Tick(native_ctx_t* c, uint32_t obj) {
    // It stays where the enemy was when it started.
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_WORLD_X, rd16(c, parent + OBJ_WORLD_X));
    wr16(c, obj + OBJ_WORLD_Y, rd16(c, parent + OBJ_WORLD_Y));
    if (ScriptBoss_StartAnim(c, obj, LIST_FLASH) < 0) return -1;
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, PLAIN_COLOUR_8);
    return Obj_17C88E_Body(c, obj);
}

int Obj_17C8CC_Tick(native_ctx_t* c, uint32_t obj) {
    if (anim_ended(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    return Obj_17C88E_Body(c, obj);
}

// ---- flash turned by the direction of travel ---------------------------------------------

int Obj_17C97A_Body(native_ctx_t* c, uint32_t obj) {
    if (attached_frame(c, obj, true) < 0) return -1;
    return draw_then(c, obj, SE_START_FX_STATE_TURNED_FLASH);
}

int Obj_17C908_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_PARAM, TURNED_TABLE);
    take_parent_place(c, obj);
    wr16(c, obj + OBJ_ANGLE, rd16(c, rd32(c, obj + OBJ_PARENT) + OBJ_ANGLE));
    climb_to_grandparent(c, obj);
    const uint32_t entry = TURNED_TABLE + TURNED_ENTRY * (uint8_t(rd8(c, obj + OBJ_ANGLE) + 8) / 16);
    if (ScriptBoss_StartAnim(c, obj, rd32(c, entry)) < 0) return -1;
    wr16(c, obj + OBJ_FLIP, rd16(c, entry + 4));
    wr16(c, obj + OBJ_REL_X, uint16_t(rd16(c, obj + OBJ_REL_X) + s8at(c, entry + 6)));
    wr16(c, obj + OBJ_REL_Y, uint16_t(rd16(c, obj + OBJ_REL_Y) + s8at(c, entry + 7)));
    wr16(c, obj + OBJ_ZOOM, 0);
    return Obj_17C97A_Body(c, obj);
}

int Obj_17C9D0_Tick(native_ctx_t* c, uint32_t obj) {
    if (anim_ended(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    return Obj_17C97A_Body(c, obj);
}

// ---- grow, hold, shrink -------------------------------------------------------------------

int Obj_17CD28_Body(native_ctx_t* c, uint32_t obj) {
    if (attached_frame(c, obj, true) < 0) return -1;
    zoom_by(c, obj, uint8_t(-GROW_STEP));
    const uint32_t cells = rd16(c, rd32(c, obj + OBJ_FRAME));
    nudge(c, obj, uint16_t(((cells * rd8(c, obj + OBJ_ZOOM + 1)) >> 5) & 0x7F));
    return draw_then(c, obj, SE_START_FX_STATE_GROWING);
}

int Obj_17CE0A_Body(native_ctx_t* c, uint32_t obj) {
    if (attached_frame(c, obj, true) < 0) return -1;
    zoom_by(c, obj, SHRINK_STEP);
    const uint32_t cells16 = (uint32_t(rd16(c, rd32(c, obj + OBJ_FRAME))) * 16) & 0xFFFF;
    nudge(c, obj, uint16_t((cells16 * rd8(c, obj + OBJ_ZOOM + 1)) >> 9));
    return draw_then(c, obj, SE_START_FX_STATE_SHRINKING);
}

int Obj_17CCBE_Tick(native_ctx_t* c, uint32_t obj) {
    take_parent_place(c, obj);
    climb_to_grandparent(c, obj);
    if (ScriptBoss_StartAnim(c, obj, LIST_GROW) < 0) return -1;
    wr16(c, obj + OBJ_ZOOM, ZOOM_POINT);
    wr8(c, obj + OBJ_FLIP, 0);
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_PARAM + 3));
    wr16(c, obj + OBJ_TIMER, rd16(c, obj + OBJ_PARAM));
    // The sound goes last, once the first grow step can no longer decline.
    if (Obj_17CD28_Body(c, obj) < 0) return -1;
    Sound_PlayHooked(c, SOUND_CHARGE_HUM);
    return 0;
}

int Obj_17CDA6_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + OBJ_ZOOM) != 0) return Obj_17CD28_Body(c, obj);
    return full_size_frame(c, obj, SE_START_FX_STATE_HOLDING);
}

int Obj_17CE04_Tick(native_ctx_t* c, uint32_t obj) {
    if (Timer_Expired(c, obj + OBJ_TIMER)) return Obj_17CE0A_Body(c, obj);
    return full_size_frame(c, obj, SE_START_FX_STATE_HOLDING);
}

int Obj_17CE88_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + OBJ_ZOOM) == SHRUNK) {
        Obj_Free(c, obj);
        return 0;
    }
    return Obj_17CE0A_Body(c, obj);
}

// ---- flash riding on the enemy --------------------------------------------------------------

int Obj_17DA00_Tick(native_ctx_t* c, uint32_t obj) {
    take_parent_place(c, obj);
    climb_to_grandparent(c, obj);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, PLAIN_COLOUR_8);
    if (ScriptBoss_StartAnim(c, obj, SE_START_FX_LIST_ATTACHED_FLASH) < 0) return -1;
    if (attached_frame(c, obj, true) < 0) return -1;
    return draw_then(c, obj, SE_START_FX_STATE_ATTACHED_FLASH);
}

int Obj_17DAA0_Tick(native_ctx_t* c, uint32_t obj) {
    if (anim_ended(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (attached_frame(c, obj, true) < 0) return -1;
    return draw_then(c, obj, SE_START_FX_STATE_ATTACHED_FLASH);
}

TQ_WRAP_OBJ(17C856, Obj_17C856_Tick)
TQ_WRAP_OBJ(17C8CC, Obj_17C8CC_Tick)
TQ_WRAP_OBJ(17C908, Obj_17C908_Tick)
TQ_WRAP_OBJ(17C9D0, Obj_17C9D0_Tick)
TQ_WRAP_OBJ(17CCBE, Obj_17CCBE_Tick)
TQ_WRAP_OBJ(17CDA6, Obj_17CDA6_Tick)
TQ_WRAP_OBJ(17CE04, Obj_17CE04_Tick)
TQ_WRAP_OBJ(17CE88, Obj_17CE88_Tick)
TQ_WRAP_OBJ(17DA00, Obj_17DA00_Tick)
TQ_WRAP_OBJ(17DAA0, Obj_17DAA0_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(17C856), TQ_ROW_OBJ(17C8CC), TQ_ROW_OBJ(17C908), TQ_ROW_OBJ(17C9D0), TQ_ROW_OBJ(17CCBE),
    TQ_ROW_OBJ(17CDA6), TQ_ROW_OBJ(17CE04), TQ_ROW_OBJ(17CE88), TQ_ROW_OBJ(17DA00), TQ_ROW_OBJ(17DAA0),
};

}  // namespace

const tq_native_group_t tq_rows_obj_17C856 = {"obj_17C856", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

// The scripted sprite of the boss with the two arms: an object that flies
// its own list script and plays a frame list in one of three record
// layouts, rebuilt on its anchor every frame, and frees itself once the
// list has ended and its last frame has been drawn.
#include <array>

#include "game/bosses/scripted/boss_1980AE.h"
#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_19AF06.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// The frame lists the sprite steps itself, all of records {u16 duration,
// u32 frame, ...}: type 3 adds the box, type 11 an attribute before it, and
// type 13 two offset bytes after it. A duration of 0 makes the record a
// link {u16 0, u32 list}, the list starting with its type word; a negative
// one ends the list.
constexpr uint16_t TYPE_BOXED = 3, TYPE_ATTR_BOXED = 11, TYPE_STEPPED = 13;
constexpr uint32_t SIZE_BOXED = 14, SIZE_ATTR_BOXED = 16, LINK_LIST = 2;

// The sprite's own copy of the list-script step: four operations of its
// own, the engine for the rest.
bool step_op(native_ctx_t* c, native_regs_t*, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds*) {
    switch (op) {
    case SCRIPT_OP_SET_ANGLE:
    case SCRIPT_OP_TARGET_PLAYER:
    case SCRIPT_OP_WANDER:
    case SCRIPT_OP_HOME_TURNING: return BossOps_Local(c, obj, op, entry);
    default: return false;
    }
}

constexpr ListStepCopy STEP{step_op, ListUnlisted::hand_over, ListReads::bus, 0};

// One frame of a list of type 3 or 11: nothing once it has ended; a record
// whose time is up hands on to the next record or list, which shows at once.
void anim_list_tick(native_ctx_t* c, uint32_t obj, uint32_t size, int (*load)(native_ctx_t*, uint32_t)) {
    const int16_t t = s16at(c, obj + OBJ_ANIM_TIMER);
    if (t < 0) return;
    if (t == 0) {
        const uint32_t next = rd32(c, obj + OBJ_ANIM_LIST) + size;
        const int16_t duration = s16at(c, next);
        if (duration > 0) {
            wr32(c, obj + OBJ_ANIM_LIST, next);
            load(c, obj);
        } else if (duration == 0) {
            // A list the animation service cannot start is left as it stands.
            ScriptBoss_StartFrameList(c, obj, rd32(c, next + LINK_LIST));
        }
    }
    wr16(c, obj + OBJ_ANIM_TIMER, uint16_t(rd16(c, obj + OBJ_ANIM_TIMER) - 1));
}

int animate(native_ctx_t* c, uint32_t obj) {
    const uint16_t type = rd16(c, obj + OBJ_ANIM_TYPE);
    switch (type) {
    case TYPE_BOXED: anim_list_tick(c, obj, SIZE_BOXED, Obj_179572_Tick); return 0;
    case TYPE_ATTR_BOXED: anim_list_tick(c, obj, SIZE_ATTR_BOXED, Obj_179588_Tick); return 0;
    case TYPE_STEPPED: return anim13_tick(c, obj);
    default: return Obj_AnimTick(c, obj, type);
    }
}

}  // namespace

int Fn_19AF06(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The script's sounds wait until nothing can decline.
    ScriptSounds sounds;
    if (list_step(c, nullptr, obj, STEP, &sounds) < 0) return -1;
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (animate(c, obj) < 0) return -1;
    sprite_centre(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (s16at(c, obj + OBJ_ANIM_TIMER) < 0) Obj_Free(c, obj);
    else Obj_SetState(c, obj, ARMS_SPRITE_SELF);
    script_play_sounds(c, sounds);
    return 0;
}

TQ_WRAP_FN(19AF06)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19AF06)};

}  // namespace

const tq_native_group_t tq_rows_fn_19AF06 = {"fn_19AF06", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

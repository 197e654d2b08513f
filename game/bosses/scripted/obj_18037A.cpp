// Main state of a script-driven enemy placed by the game data: it flies its
// list script until it leaves the play area or the vortex takes it. It reads
// neither its hit points nor the boss's defeat, and the vortex pays the whole
// long at +98 rather than its score word.
#include <array>

#include "game/bosses/scripted/obj_18037A.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_18037A_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

}  // namespace

int Obj_18037A_Tick(native_ctx_t* c, uint32_t obj) {
    // The list script can sound; its sounds wait until nothing can decline.
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set1, BoundsEdge::inside)) {
        Obj_Free(c, obj);
        script_play_sounds(c, sounds);
        return 0;
    }
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    ScriptEnemy_FlashColour(c, obj);
    ScriptEnemy_Register(c, obj, true);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (Bomb_VortexOpen(c)) {
        Obj_RelayTimer(c, rd32(c, obj + SE_POINTS));
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + SE_BASE_COLOUR));
        if (Obj_ExplodeTick(c, obj) < 0) return -1;
    } else {
        Obj_SetState(c, obj, SE_PLACED_STATE_SELF);
    }
    script_play_sounds(c, sounds);
    return 0;
}

TQ_WRAP_OBJ(18037A, Obj_18037A_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(18037A)};

}  // namespace

const tq_native_group_t tq_rows_obj_18037A = {"obj_18037A", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

// The end of a scripted boss: the wreck its destroyed part leaves on the
// body until the boss is over, and the end object that closes the fight.
#include <array>

#include "game/bosses/scripted/obj_17AA2E.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/objects/obj_13E9E8.h"
#include "native/tq_game_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_17AA2E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17AA36_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17AADA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17AE0A_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

}  // namespace

int Obj_17AA2E_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, STATE_WRECK);
    return 0;
}

// Rides on the body in the body's colour, smoking now and then.
int Obj_17AA36_Tick(native_ctx_t* c, uint32_t obj) {
    if (s16at(c, SB_PHASE) == SB_PHASE_END) {
        wr8(c, obj + SBO_BODY_FLAGS, rd8(c, obj + SBO_BODY_FLAGS) | SBO_DEAD);
        wr16(c, obj + OBJ_TIMER, 1);
        Obj_SetState(c, obj, STATE_WRECK_GONE);
        return 0;
    }
    ScriptBoss_FollowParent(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    wr8(c, obj + OBJ_COLOUR, rd8(c, SB_BODY_COLOUR));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (Obj_RandRange(c, 20) == 0) Obj_Spawn(c, obj, BOSS_END_PIECE_SMOKE, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    return 0;
}

int Obj_17AADA_Tick(native_ctx_t* c, uint32_t obj) {
    if (ScriptBoss_WaitOver(c, obj)) Obj_Free(c, obj);
    return 0;
}

// Closes the fight: the scene is done, the boss's groups are emptied and the
// effects centre on where the boss was. It lives in group 0, out of reach
// of its own reset.
int Obj_17AE0A_Tick(native_ctx_t* c, uint32_t obj) {
    wr8(c, RAM_SYS_FLAGS, rd8(c, RAM_SYS_FLAGS) | GAME_FLAG_SCENE_END);
    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) | SB_FLAG_END_OBJECT | SB_FLAG_FIGHT_OVER);
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, RAM_FOCUS, uint16_t(rd16(c, parent + OBJ_WORLD_X) + rd16(c, parent + OBJ_REL_X)));
    wr16(c, RAM_FOCUS + 2, uint16_t(rd16(c, parent + OBJ_WORLD_Y) + rd16(c, parent + OBJ_REL_Y)));
    Obj_ResetGroups(c, 3, 2);
    Obj_ResetGroups(c, 5, 2);
    Obj_ResetGroups(c, 9, 2);
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(17AA2E, Obj_17AA2E_Tick)
TQ_WRAP_OBJ(17AA36, Obj_17AA36_Tick)
TQ_WRAP_OBJ(17AADA, Obj_17AADA_Tick)
TQ_WRAP_OBJ(17AE0A, Obj_17AE0A_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(17AA2E), TQ_ROW_OBJ(17AA36), TQ_ROW_OBJ(17AADA), TQ_ROW_OBJ(17AE0A)};

}  // namespace

const tq_native_group_t tq_rows_obj_17AA2E = {"obj_17AA2E", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

// The escort of the boss with the destructible parts: it rides at a fixed
// offset from the core until the core's script releases it, then flies off
// to the left, shaking the core as it tears away, and ends once it is well
// past the screen's edge. It never enters the collision lists.
#include <array>

#include "game/bosses/scripted/fn_197310.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_197310(native_ctx_t* ctx, native_regs_t* regs);
int Fn_197370(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1973BE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19742A(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t RIDING = 0x197370, LEAVING = 0x1973BE, ENDING = 0x19742A;

constexpr uint32_t ANIMATION_END = 0x197C16;
constexpr uint32_t COMPANION = 12;        // u32 the explosions object riding along
constexpr uint32_t COMPANION_PARAM = 0x6020;
constexpr int16_t OFFSET_X = 32, OFFSET_Y = 8;

constexpr uint32_t LEAVING_SPEED = 0x30000;  // 3 pixels a frame
constexpr int16_t GONE_X = -199;

void at_anchor(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    sprite_centre(c, obj);
}

}  // namespace

int Fn_197310(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_17A7FA(c, obj);
    wr16(c, obj + OBJ_REL_X, uint16_t(OFFSET_X));
    wr16(c, obj + OBJ_REL_Y, uint16_t(OFFSET_Y));
    const uint16_t type = rd16(c, ESCORT_BOSS_ESCORT_ANIMATION);
    wr16(c, obj + OBJ_ANIM_TYPE, type);
    wr32(c, obj + OBJ_ANIM_LIST, ESCORT_BOSS_ESCORT_ANIMATION + 2);
    // The game does not look at the start's result, but a type the service
    // cannot start would leave the escort half set up: that frame is the game's.
    if (Obj_AnimInit(c, obj, type) < 0) return -1;
    r->a[1] = ANIMATION_END;
    r->d[0] = Obj_Spawn(c, obj, STATE_BURST_EMITTER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, COMPANION_PARAM);
    wr32(c, obj + COMPANION, r->d[0]);
    wr32(c, obj + OBJ_HP, 1u << 16);
    Obj_SetState(c, obj, RIDING);
    return 0;
}

int Fn_197370(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    ScriptBoss_FollowParent(c, obj);
    sprite_centre(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, (rd8(c, RAM_ESCORT) & ESCORT_RELEASE) ? LEAVING : RIDING);
    return 0;
}

int Fn_1973BE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, obj + OBJ_WORLD_X, rd32(c, obj + OBJ_WORLD_X) - LEAVING_SPEED);
    at_anchor(c, obj);
    // The core shakes with the escort as it tears away.
    const int16_t j = Obj_RandRange(c, 1);
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + j));
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, parent + OBJ_WORLD_Y, uint16_t(rd16(c, parent + OBJ_WORLD_Y) + j));
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (s16at(c, obj + OBJ_WORLD_X) >= GONE_X) {
        Obj_SetState(c, obj, LEAVING);
        return 0;
    }
    Obj_Free(c, rd32(c, obj + COMPANION));
    wr32(c, obj + OBJ_HP, 0);
    wr16(c, obj + OBJ_TIMER, 2);
    Obj_SetState(c, obj, ENDING);
    return 0;
}

int Fn_19742A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    ScriptBoss_EndWait(c, obj, ENDING);
    return 0;
}

TQ_WRAP_FN(197310)
TQ_WRAP_FN(197370)
TQ_WRAP_FN(1973BE)
TQ_WRAP_FN(19742A)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(197310), TQ_ROW_FN(197370), TQ_ROW_FN(1973BE), TQ_ROW_FN(19742A)};

}  // namespace

const tq_native_group_t tq_rows_fn_197310 = {"fn_197310", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

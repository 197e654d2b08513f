// What arm A carries beside its parts: the gun that rides it and fires a
// fan of three shots when the boss asks for one, and the place holders that
// keep a record of a group taken for ten frames.
#include <array>

#include "game/bosses/scripted/boss_1980AE.h"
#include "game/bosses/scripted/fn_19A1A0.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_19A1A0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19A1B0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19A1C4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19A1E6(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t HOLDER_WAIT = 0x19A1B0, GUN = 0x19A1E6, GUN_FIRED = 0x19A290;
constexpr uint16_t HOLDER_FRAMES = 10;
constexpr uint32_t RET_FREE = 0x19A1BE;

constexpr uint32_t GUN_FRAME = 0x45B8C;
constexpr int16_t GUN_DX = 10, GUN_DY = -16;
// Three shot parameters each: the fan for a player to the left, or level with the gun and right of it.
constexpr uint32_t STATE_SHOT = 0x182D24;
constexpr uint32_t GUN_AFTER_SHOT = 100;  // u32 read by the 68k state that follows the shot
constexpr uint32_t AFTER_SHOT_START = 0xA0000;

constexpr int16_t PLAYER_AIM_DX = 24;

uint32_t fan_table(native_ctx_t* c, uint32_t gun) {
    const uint32_t player = rd32(c, RAM_TARGET_PLAYER);
    if (int32_t(player) > 0 && int16_t(rd16(c, player + OBJ_X) + PLAYER_AIM_DX) >= s16at(c, gun + OBJ_WORLD_X))
        return ARMS_GUN_FAN_RIGHT;
    return ARMS_GUN_FAN_LEFT;
}

}  // namespace

int Fn_19A1A0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr16(c, obj + OBJ_TIMER, HOLDER_FRAMES);
    Obj_SetState(c, obj, HOLDER_WAIT);
    return 0;
}

int Fn_19A1B0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, HOLDER_WAIT);
        return 0;
    }
    stack_below(c, r->a[7], {obj, RET_FREE});
    Obj_Free(c, obj);
    return 0;
}

int Fn_19A1C4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_17A7FA(c, obj);
    wr32(c, obj + OBJ_FRAME, GUN_FRAME);
    wr16(c, obj + OBJ_REL_X, uint16_t(GUN_DX));
    wr16(c, obj + OBJ_REL_Y, uint16_t(GUN_DY));
    Obj_SetState(c, obj, GUN);
    return 0;
}

int Fn_19A1E6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (s16at(c, SB_PHASE) == SB_PHASE_END) {
        wr16(c, obj + OBJ_TIMER, 2);
        Obj_SetState(c, obj, STATE_LINGER);
        return 0;
    }
    ScriptBoss_FollowParent(c, obj);
    sprite_centre(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (!(rd8(c, ARMS_BYTE) & ARMS_GUN_FIRE)) {
        Obj_SetState(c, obj, GUN);
        return 0;
    }
    const uint32_t fan = fan_table(c, obj);
    for (uint32_t k = 0; k < 3; k++) {
        r->d[1] = rd32(c, fan + 4 * k);
        r->d[0] = Obj_Spawn(c, obj, STATE_SHOT, EXPLOSION_GROUP_FIRST, GROUP_PAIR, r->d[1]);
    }
    wr32(c, obj + GUN_AFTER_SHOT, AFTER_SHOT_START);
    Obj_SetState(c, obj, GUN_FIRED);
    return 0;
}

TQ_WRAP_FN(19A1A0)
TQ_WRAP_FN(19A1B0)
TQ_WRAP_FN(19A1C4)
TQ_WRAP_FN(19A1E6)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19A1A0), TQ_ROW_FN(19A1B0), TQ_ROW_FN(19A1C4), TQ_ROW_FN(19A1E6)};

}  // namespace

const tq_native_group_t tq_rows_fn_19A1A0 = {"fn_19A1A0", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

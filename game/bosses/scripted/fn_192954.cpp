// A scene of the hanging-chain boss's stage, tied to the stage timeline:
// once the timeline reaches its place, a trigger loads a palette and sets
// three props on the scrolling ground, then waits for the sweepers (spawned
// by the game's own code). The leading sweeper publishes how far it has
// come; a prop topples with a crash once the leader reaches it and falls
// off the screen, and the sweepers leave on the right.
#include <array>

#include "game/bosses/scripted/fn_192954.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_192954(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1929E6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_192A1A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_192A3C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_192A7C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_192ABC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_192B1C(native_ctx_t* ctx, native_regs_t* regs);

namespace {

// The trigger.
constexpr int16_t SCENE_AT = 5713;
constexpr uint32_t SCENE_PALETTE = 0x1E4C0;
constexpr uint16_t SCENE_PAL_OFFSET = 0x5E80, SCENE_COLOURS = 16;
constexpr uint16_t SWEEPERS_AFTER = 300;
// Props at (360, 88), (480, 120) and (600, 104), each with the return
// address of its spawn call.
struct PropSpawn {
    uint32_t at, ret;
};
constexpr PropSpawn PROPS[] = {{0x1680058, 0x192996}, {0x1E00078, 0x1929B4}, {0x2580068, 0x1929D2}};
constexpr uint32_t RET_PALETTE = 0x192978;

// Props.
constexpr uint32_t PROP_FRAME = 0x602EC;
constexpr int16_t FALL_STEP = 2, FALL_GONE_BELOW = 375;

// Sweepers: 10-byte rows {u32 animation list, s16 dx, s16 dy, s16 timer delta}.
constexpr uint32_t ROW_LIST = 0, ROW_DX = 4, ROW_DY = 6, ROW_TIMER = 8;
constexpr uint32_t SWEEPER_INDEX = 34;  // u8; 0 leads
constexpr uint8_t SWEEPER_COLOUR = 122;
constexpr int16_t SWEEPER_Y = 176, SWEEP_STEP = 6, SWEEP_GONE_BEYOND = 320;

// The game's spawn helper with its arguments and register saves on the
// stack: one object of `handler` in group 0 with `param`; D0 = the new object.
void spawn(native_ctx_t* c, native_regs_t* r, uint32_t param, uint32_t ret68k) {
    const uint32_t a7 = r->a[7];
    wr32(c, a7 - 4, param);
    wr16(c, a7 - 6, 1);
    wr16(c, a7 - 8, 0);
    wr32(c, a7 - 12, CB_SCENE_STATE_PROP);
    stack_below(c, a7 - 12, {ret68k, r->a[2], r->a[1], r->a[0], r->d[4], r->d[3], r->d[2], r->d[1]});
    r->d[0] = Obj_Spawn(c, r->a[0], CB_SCENE_STATE_PROP, ITEM_GROUP, 1, param);
}

// The scrolling ground carries the prop's anchor.
void scroll_with_ground(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_WORLD_X, rd32(c, obj + OBJ_WORLD_X) - rd32(c, RAM_SCROLL_VEL));
}

}  // namespace

int Fn_192954(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (s16at(c, RAM_TIMELINE_POS) < SCENE_AT) {
        Obj_SetState(c, obj, CB_SCENE_STATE_TRIGGER);
        return 0;
    }
    wr16(c, CB_SCENE_RAM_LEADER_X, 0);
    FnAuto_QueuePalette(c, r, SCENE_PALETTE, SCENE_PAL_OFFSET, SCENE_COLOURS, RET_PALETTE);
    for (const PropSpawn& p : PROPS) spawn(c, r, p.at, p.ret);
    wr16(c, obj + OBJ_TIMER, SWEEPERS_AFTER);
    Obj_SetState(c, obj, CB_SCENE_STATE_WAIT);
    return 0;
}

int Fn_1929E6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // What follows the wait spawns the sweepers: the game's to run.
    if (Timer_Expired(c, obj + OBJ_TIMER)) return -1;
    Obj_SetState(c, obj, CB_SCENE_STATE_WAIT);
    return 0;
}

int Fn_192A1A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t at = rd32(c, obj + OBJ_PARAM);
    Obj_17A7FA(c, obj);
    wr32(c, obj + OBJ_FRAME, PROP_FRAME);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(at >> 16));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(at));
    Obj_SetState(c, obj, CB_SCENE_STATE_PROP_WAIT);
    return 0;
}

int Fn_192A3C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    scroll_with_ground(c, obj);
    const uint16_t x = rd16(c, obj + OBJ_WORLD_X);
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    tq_set_low_word(&r->d[0], x);
    // It stands until the leader has come as far as it.
    if (s16at(c, CB_SCENE_RAM_LEADER_X) < s16(x)) {
        Obj_SetState(c, obj, CB_SCENE_STATE_PROP_WAIT);
        return 0;
    }
    Sound_PlayHooked(c, SOUND_LANDING);
    Obj_SetState(c, obj, CB_SCENE_STATE_PROP_FALL);
    return 0;
}

int Fn_192A7C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    scroll_with_ground(c, obj);
    const int16_t y = int16_t(s16at(c, obj + OBJ_WORLD_Y) + FALL_STEP);
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(y));
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_WORLD_X) + Obj_RandRange(c, 2)));
    wr16(c, obj + OBJ_Y, uint16_t(y));
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (y > FALL_GONE_BELOW) Obj_Free(c, obj);
    else Obj_SetState(c, obj, CB_SCENE_STATE_PROP_FALL);
    return 0;
}

int Fn_192ABC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_17A7FA(c, obj);
    wr8(c, obj + OBJ_COLOUR, SWEEPER_COLOUR);
    wr16(c, obj + OBJ_WORLD_X, 0);
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(SWEEPER_Y));
    const uint8_t n = rd8(c, obj + OBJ_PARAM + 3);
    wr8(c, obj + SWEEPER_INDEX, n);
    const uint32_t row = CB_SCENE_SWEEPER_ROWS + uint16_t(10 * n);
    if (ScriptBoss_StartAnim_Regs(c, r, obj, rd32(c, row + ROW_LIST)) < 0) return -1;
    wr16(c, obj + OBJ_WORLD_X, uint16_t(rd16(c, obj + OBJ_WORLD_X) + rd16(c, row + ROW_DX)));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, obj + OBJ_WORLD_Y) + rd16(c, row + ROW_DY)));
    const uint16_t delta = rd16(c, row + ROW_TIMER);
    wr16(c, obj + OBJ_ANIM_TIMER, uint16_t(rd16(c, obj + OBJ_ANIM_TIMER) + delta));
    Obj_SetState(c, obj, CB_SCENE_STATE_SWEEP);
    r->d[0] = delta;
    return 0;
}

int Fn_192B1C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t x = uint16_t(rd16(c, obj + OBJ_WORLD_X) + SWEEP_STEP);
    wr16(c, obj + OBJ_WORLD_X, x);
    if (rd8(c, obj + SWEEPER_INDEX) == 0) wr16(c, CB_SCENE_RAM_LEADER_X, x);
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (s16(x) <= SWEEP_GONE_BEYOND) Obj_SetState(c, obj, CB_SCENE_STATE_SWEEP);
    else Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_FN(192954)
TQ_WRAP_FN(1929E6)
TQ_WRAP_FN(192A1A)
TQ_WRAP_FN(192A3C)
TQ_WRAP_FN(192A7C)
TQ_WRAP_FN(192ABC)
TQ_WRAP_FN(192B1C)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(192954), TQ_ROW_FN(1929E6), TQ_ROW_FN(192A1A), TQ_ROW_FN(192A3C),
    TQ_ROW_FN(192A7C), TQ_ROW_FN(192ABC), TQ_ROW_FN(192B1C),
};

}  // namespace

const tq_native_group_t tq_rows_fn_192954 = {"fn_192954", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

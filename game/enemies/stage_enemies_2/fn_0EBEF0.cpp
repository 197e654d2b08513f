// The break-up formation, in register form: each member counts twice in its
// leader, flies its script, and when destroyed or caught plays a break-up
// animation and splits into two pieces through the chain spawner. The
// leader's byte +6 tells the broken members that the group is over.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/fn_0EBEF0.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/objects/fn_0CEFF8.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t PIECE_START = 0x0EC352;
constexpr uint32_t PIECE_FRAMES[2] = {0x0EC58E, 0x0EC5C4};
constexpr int16_t PIECE_OFFSETS[2][2] = {{3, 5}, {14, 11}};  // pixels from the member's corner
constexpr uint8_t COUNTS = 2;  // a member stands for two of its leader's count
constexpr uint32_t EIGHT_PIXELS = 8u << 16;
constexpr int16_t RIGHT_EDGE = 320;  // never flagged off screen beyond it

constexpr uint32_t SUB_STATE = OBJ_TIMER;    // byte +6 of a member, below
constexpr uint32_t LEADER_LIVE = OBJ_TIMER;  // byte +6 of the leader: 0 once it has ended
enum : uint8_t { DORMANT = 0, ACTIVE = 1, BREAKING_UP = 2, BROKEN = 3 };

void show_at_script_position(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
}

int break_up(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    Obj_SetAnim_Regs(c, r, obj, BREAKUP_ANIM_BREAK_UP);
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) - EIGHT_PIXELS);
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - EIGHT_PIXELS);
    wr8(c, obj + SUB_STATE, BREAKING_UP);
    return 0;
}

int flying(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        return break_up(c, r, obj);
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0 || Enemy_ClearAll(c)) return break_up(c, r, obj);

    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (Enemy_StepScript(c, r, obj, BREAKUP_MOVER) < 0) return -1;
    Wave_ArmOnRow(c, obj);
    if (s16at(c, obj + OBJ_POS_X) < RIGHT_EDGE) {
        Obj_FlagOffscreen(c, obj);
        if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
            Enemy_Escape(c, obj, COUNTS);
            r->d[0] = rd32(c, RAM_SCROLL_VEL_Y);
            r->a[1] = rd32(c, obj + OBJ_PARENT);
            return 0;
        }
    }
    show_at_script_position(c, obj);
    if (rd8(c, obj + SUB_STATE) == DORMANT && !(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) {
        Obj_SetAnim_Regs(c, r, obj, BREAKUP_ANIM_ACTIVE);
        wr8(c, obj + SUB_STATE, ACTIVE);
    }
    Obj_StepScript_Regs(c, r, obj);
    Coll_AddEnemy_Regs(c, r, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite_Regs(c, r, obj);
}

int breaking_up(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (Enemy_StepScript(c, r, obj, BREAKUP_MOVER) < 0) return -1;
    show_at_script_position(c, obj);
    Obj_StepScript_Regs(c, r, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0) return Obj_DrawSprite_Regs(c, r, obj);

    r->a[1] = PIECE_START;
    tq_set_low_word(&r->d[1], 2);
    Fn_0CEFF8(c, r);
    if (s16(r->d[0]) < 0) {
        // No room for both pieces: the member's two places in its group go at once.
        Enemy_CountDown(c, obj, COUNTS);
        Obj_StartDying(c, obj);
        r->a[1] = rd32(c, obj + OBJ_PARENT);
        return 0;
    }
    for (uint32_t i = 0; i < 2; i++) {
        const uint32_t piece = rd32(c, RAM_CHILD_LIST + 4 * i);
        wr32(c, piece + OBJ_X, rd32(c, obj + OBJ_X) + (uint32_t(uint16_t(PIECE_OFFSETS[i][0])) << 16));
        wr32(c, piece + OBJ_Y, rd32(c, obj + OBJ_Y) + (uint32_t(uint16_t(PIECE_OFFSETS[i][1])) << 16));
        wr32(c, piece + OBJ_FRAME, PIECE_FRAMES[i]);
        r->a[2] = piece;
    }
    wr8(c, obj + SUB_STATE, BROKEN);
    r->a[1] = RAM_CHILD_LIST + 4;
    return 0;
}

}  // namespace

int Fn_0EBEF0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t leader = r->a[0];
    if (rd8(c, leader + FORM_MEMBER_COUNT) == 0) {
        wr8(c, leader + LEADER_LIVE, 0);
        Obj_StartDying(c, leader);
    }
    r->a[7] += 4;
    return 0;
}

int Fn_0EBF44(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    switch (rd8(c, obj + SUB_STATE)) {
    case BROKEN: {
        const uint32_t leader = rd32(c, obj + OBJ_PARENT);
        if (rd8(c, leader + LEADER_LIVE) == 0) Obj_StartDying(c, obj);
        r->a[1] = leader;
        return 0;
    }
    case DORMANT:
    case ACTIVE:
        return flying(c, r, obj);
    case BREAKING_UP:
        return breaking_up(c, r, obj);
    default:
        // The family only ever writes 0-3 here; for any other value the game's
        // own dispatch is unknown, so the interpreter runs it.
        return -1;
    }
}

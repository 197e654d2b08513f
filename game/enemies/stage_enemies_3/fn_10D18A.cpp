// The core with four extending arms, and its drawing of the arms as chains
// of links from each tip back to the core.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/extending_arms.h"
#include "game/enemies/stage_enemies_3/fn_10D18A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs the core once per tick: the ways it can be killed come first, then its movement script,
// then a step chosen by its state byte, and last its removal or drawing. While the arms are out it
// also walks the XARM_NEXT chain from itself through four arms and draws them, since the arm
// handler draws nothing. Arms report their loss as bits in the core's XARM_LOST, and the core
// steers them through its XARM_STATE, which they read on their own ticks.
constexpr uint32_t CORE_MOVER = 0x10D4F6;
constexpr uint32_t CORE_POINTS = 1000;
constexpr uint32_t FLIGHT_FRAMES = OBJ_ITEM;
// One bit per arm, 1 + 2 + 4 + 8. With arms 0, 1 and 3 lost the byte is 11, and the core keeps
// going until arm 2 adds its 4.
constexpr uint8_t ALL_ARMS_LOST = 15;
constexpr int16_t GONE_X = -32;

// The four arms in chain order: link frame, first link from the tip, step
// along the arm, and which side of the core the links stay on.
struct arm_look_t {
    uint32_t link_frame;
    int16_t first_dx, first_dy, step_dx, step_dy;
    bool left_side;
};
constexpr arm_look_t ARM_LOOKS[4] = {
    {0x10D606, -14, 14, -16, 16, true},
    {0x10D610, 14, 14, 16, 16, false},
    {0x10D61A, 14, -14, 16, -16, false},
    {0x10D624, -14, -14, -16, -16, true},
};

// The core ends whether or not a blast could be spawned. CORE_ENDED is what makes the arms finish
// themselves.
int explode(native_ctx_t* c, native_regs_t* r, uint32_t core) {
    const uint32_t blast = Enemy_Spawn_Regs(c, r, core, EXPL_STATE_EXPLOSION_SCROLLED, EXPLOSION_GROUP_FIRST, 2, 0);
    if (blast != OBJ_NONE) {
        r->a[1] = blast;
        wr32(c, blast + OBJ_X, rd32(c, core + OBJ_X));
        wr32(c, blast + OBJ_Y, rd32(c, core + OBJ_Y));
        add_word(c, blast + OBJ_X, 16);
        add_word(c, blast + OBJ_Y, 16);
        wr16(c, blast + MOVE_HEADING, 0);
        wr16(c, blast + MOVE_SPEED, 0);
    }
    wr8(c, core + XARM_STATE, CORE_ENDED);
    Obj_StartDying(c, core);
    return 0;
}

}  // namespace

// Borrows the arm object as the sprite for its links. Position, frame and flip are saved and put
// back, because new segments and the arm's blasts start from the real tip position. A gone arm is
// returned undrawn, so the caller can still follow its XARM_NEXT to the next one.
uint32_t draw_arm_chain(native_ctx_t* c, native_regs_t* r, uint32_t core, uint32_t previous, uint32_t link_frame,
                        int16_t first_dx, int16_t first_dy, int16_t step_dx, int16_t step_dy, bool left_side,
                        int* declined) {
    const uint32_t arm = rd32(c, previous + XARM_NEXT);
    if (rd8(c, arm + XARM_STATE) == ARM_GONE) return arm;
    const uint32_t frame = rd32(c, arm + OBJ_FRAME);
    const uint8_t flip = rd8(c, arm + OBJ_FLIP);
    const uint32_t x = rd32(c, arm + OBJ_X), y = rd32(c, arm + OBJ_Y);
    wr32(c, arm + OBJ_X, x - rd32(c, RAM_SCROLL_VEL));
    wr32(c, arm + OBJ_Y, y - rd32(c, RAM_SCROLL_VEL_Y));
    if (Obj_DrawSprite_Regs(c, r, arm) < 0) {
        *declined = -1;
        return arm;
    }
    Obj_SetFrame(c, arm, link_frame);
    add_word(c, arm + OBJ_X, first_dx);
    add_word(c, arm + OBJ_Y, first_dy);
    const int16_t core_x = s16at(c, core + OBJ_POS_X);
    for (uint32_t n = 0;; n++) {
        const int16_t link_x = s16at(c, arm + OBJ_X);
        // With core x 100 and a tip at 180, left-stepping links land at 166, 150, 134 and 118; 102
        // is under 116 and ends the chain.
        if (left_side ? link_x < int16_t(core_x + 16) : link_x > core_x) break;
        // The cap turns a chain that does not reach the core into a declined draw instead of an
        // endless loop.
        if (n == XARM_LINK_CAP || Obj_DrawSprite_Regs(c, r, arm) < 0) {
            *declined = -1;
            return arm;
        }
        add_word(c, arm + OBJ_X, step_dx);
        add_word(c, arm + OBJ_Y, step_dy);
    }
    wr32(c, arm + OBJ_Y, y);
    wr32(c, arm + OBJ_X, x);
    wr8(c, arm + OBJ_FLIP, flip);
    wr32(c, arm + OBJ_FRAME, frame);
    return arm;
}

int Fn_10D18A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t core = r->a[0];
    if (Obj_InVortex(c, core)) {
        wr8(c, core + OBJ_COLOUR, rd8(c, core + OBJ_BASE_COLOUR));
        Score_AddCurrent(c, CORE_POINTS);
        wr8(c, core + XARM_STATE, CORE_ENDED);
        r->d[0] = CORE_POINTS;
        r->a[1] = rd32(c, RAM_SCORING_PLAYER);
        return Obj_0CEF0E(c, core) < 0 ? -1 : 0;
    }
    if (int32_t(rd32(c, core + OBJ_HP)) <= 0) {
        Score_OnHit_Regs(c, r, core, CORE_POINTS);
        return explode(c, r, core);
    }
    // Same ending as a kill, but without the points call above.
    if (Enemy_ClearAll(c)) return explode(c, r, core);
    if (Enemy_StepScript(c, r, core, CORE_MOVER) < 0) return -1;
    Enemy_ScrollY_Regs(c, r, core + OBJ_POS_Y);

    switch (rd8(c, core + XARM_STATE)) {
        case CORE_DORMANT:
            Obj_ArmOnScreen(c, core);
            break;
        case CORE_FLYING: {
            Obj_FlagOffscreen(c, core);
            if (Timer8_ReachedZero(c, core + FLIGHT_FRAMES)) {
                Obj_SetAnim_Regs(c, r, core, ARMS_CORE_OPENING_ANIM);
                wr8(c, core + OBJ_FLAGS, rd8(c, core + OBJ_FLAGS) | OBJ_FL_STEP_DONE);
            }
            break;
        }
        case CORE_OPENING:
            sub_long(c, core + OBJ_POS_X, rd32(c, RAM_SCROLL_VEL));
            // Waiting arms start to extend only when they read CORE_ARMS_OUT, so this write
            // releases them.
            if (rd16(c, core + XARM_DATA) != 0) wr8(c, core + XARM_STATE, CORE_ARMS_OUT);
            break;
        case CORE_ARMS_OUT: {
            sub_long(c, core + OBJ_POS_X, rd32(c, RAM_SCROLL_VEL));
            int declined = 0;
            uint32_t previous = core;
            // Table order must match chain order, as each entry is paired with the arm reached
            // from the previous one.
            for (const arm_look_t& look : ARM_LOOKS) {
                previous = draw_arm_chain(c, r, core, previous, look.link_frame, look.first_dx, look.first_dy,
                                          look.step_dx, look.step_dy, look.left_side, &declined);
                if (declined) return -1;
            }
            r->a[0] = core;
            break;
        }
        default:
            return -1;
    }

    if (rd8(c, core + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        wr8(c, core + XARM_STATE, CORE_ENDED);
        Obj_StartDying(c, core);
        return 0;
    }
    if (rd8(c, core + XARM_LOST) != ALL_ARMS_LOST) {
        wr32(c, core + OBJ_X, rd32(c, core + OBJ_POS_X));
        wr32(c, core + OBJ_Y, rd32(c, core + OBJ_POS_Y));
        Obj_StepScript_Regs(c, r, core);
        Obj_0D0DC2(c, core);
        Obj_HitFlash(c, core);
        return Obj_DrawSprite_Regs(c, r, core);
    }
    // Arms 1 and 2 also count as lost once the core passes -32, so a full byte can mean the core
    // has scrolled away; it then goes without a blast.
    if (s16at(c, core + OBJ_POS_X) < GONE_X) {
        wr8(c, core + XARM_STATE, CORE_ENDED);
        Obj_StartDying(c, core);
        return 0;
    }
    return explode(c, r, core);
}

TQ_WRAP_FN(10D18A)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(10D18A)};

}  // namespace

const tq_native_group_t tq_rows_fn_10D18A = {"fn_10D18A", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};

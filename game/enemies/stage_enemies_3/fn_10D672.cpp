// An extending arm of the four-armed core, the explosion chain of a destroyed
// arm, and the hazard segments that stream along an arm to the core.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/extending_arms.h"
#include "game/enemies/stage_enemies_3/fn_10D672.h"
#include "game/objects/obj_0DBDA2.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Drives an arm from waiting through extending to extended, rebuilding its tip each tick from the
// core's position plus a length laid along its angle. Once released, the arm spawns segments at
// its tip; each is set up by one handler, then runs back toward the core under another, acting as
// a hazard and passing the damage it takes to the arm. The core's state byte starts and ends the
// arms, and lost arms are marked in the core's XARM_LOST. Nothing here draws: the core draws the
// tips and links.
constexpr uint32_t ARM_POINTS = 1000;

// Arm: +35 frames to the next segment, +58/+62 its tip, +68 its length,
// +88/+96 the explosion chain's step back toward the core.
constexpr uint32_t SEGMENT_COUNT = OBJ_AUX, LENGTH = 68, BLAST_STEP_X = 88, BLAST_STEP_Y = 96;
constexpr uint8_t SEGMENT_PERIOD = 4;
constexpr uint16_t EXTEND_STEP = 5;
constexpr int16_t ANCHOR = 16, TIP_CENTRE = 8;
constexpr uint16_t TIP_BAND_Y = 248;  // tip y + 8 beyond it stops the arm
constexpr int16_t ARM_GONE_X = -16, CORE_GONE_X = -32;
constexpr int16_t NEAR_CORE = 12, CORE_CENTRE = 8;

// Segment: +12 the core, +80/+84 its velocity back along the arm.
constexpr uint32_t SEG_CORE = 12, VEL_X = 80, VEL_Y = 84;
constexpr uint32_t SEGMENT_SPEED = 50;

// The direction tables hold four-byte entries, so angle 45 becomes byte offset 180.
uint32_t angle_at(native_ctx_t* c, uint32_t arm) { return 4u * rd16(c, arm + XARM_DATA); }
uint16_t distance(int16_t a, int16_t b) {
    const int16_t d = int16_t(a - b);
    return uint16_t(d < 0 ? -d : d);
}

// Index 2 sets the value 4 in the core's byte. ARM_GONE then stops the core drawing this arm and
// makes its segments die.
void lose_arm(native_ctx_t* c, uint32_t arm, uint32_t core) {
    const uint8_t bit = uint8_t(1u << (rd16(c, arm + XARM_INDEX) & 7));
    wr8(c, core + XARM_LOST, rd8(c, core + XARM_LOST) | bit);
    wr8(c, arm + XARM_STATE, ARM_GONE);
}

}  // namespace

// Walks from the tip toward the core in 16-pixel steps, leaving a blast at each stop, with the
// arm's own OBJ_X and OBJ_Y as the cursor. A failed spawn just ends the chain early and still
// returns 0; only the blast cap returns -1.
int spawn_arm_explosions(native_ctx_t* c, native_regs_t* r, uint32_t arm, uint32_t core) {
    const uint32_t a = angle_at(c, arm);
    wr32(c, arm + BLAST_STEP_X, 16 * rd32(c, MOVE_DIR_X1 + a));
    r->d[1] = 16 * rd32(c, MOVE_DIR_Y1 + a);
    wr32(c, arm + BLAST_STEP_Y, r->d[1]);
    for (uint32_t n = 0;; n++) {
        if (n == XARM_BLAST_CAP) return -1;
        const uint32_t blast = Enemy_Spawn_Regs(c, r, arm, IMPACT_BURST_PLACED, EXPLOSION_GROUP_FIRST, 2, 0);
        if (blast == OBJ_NONE) break;
        r->a[1] = blast;
        wr32(c, blast + OBJ_X, rd32(c, arm + OBJ_X));
        wr32(c, blast + OBJ_Y, rd32(c, arm + OBJ_Y));
        wr32(c, arm + OBJ_X, rd32(c, arm + OBJ_X) - rd32(c, arm + BLAST_STEP_X));
        wr32(c, arm + OBJ_Y, rd32(c, arm + OBJ_Y) - rd32(c, arm + BLAST_STEP_Y));
        // Only x is compared. With core x 100 the target is 108; a tip at 150 with an x step of 11
        // moves to 139, 128 and 117, where the distance of 9 stops the chain after three blasts.
        const uint16_t d = distance(int16_t(s16at(c, core + OBJ_X) + CORE_CENTRE), s16at(c, arm + OBJ_X));
        tq_set_low_word(&r->d[0], d);
        if (d <= NEAR_CORE) break;
    }
    Sound_PlayHooked(c, SOUND_BREAK_UP);
    return 0;
}

int Fn_10D672(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0], core = rd32(c, arm + OBJ_PARENT);
    r->a[4] = core;
    // Read before the writes below, because the old state decides whether an ending arm leaves
    // blasts: one still waiting has no length to break up.
    const uint8_t state = rd8(c, arm + XARM_STATE);
    if (rd8(c, core + XARM_STATE) == CORE_ENDED) {
        wr8(c, arm + XARM_STATE, ARM_GONE);
        if (state < ARM_EXTENDING) {
            r->d[0] = (r->d[0] & 0xFFFFFF00) | state;
        } else if (spawn_arm_explosions(c, r, arm, core) < 0) {
            return -1;
        }
        Obj_StartDying(c, arm);
        return 0;
    }
    // A gone arm stays allocated and idle until the core ends, because the core reaches the later
    // arms through its XARM_NEXT.
    if (state == ARM_GONE) return 0;
    if (int32_t(rd32(c, arm + OBJ_HP)) <= 0) {
        r->a[1] = Obj_0CBDDE(c, arm);
        Obj_0D0E04(c, arm, ARM_POINTS);
        lose_arm(c, arm, core);
        return spawn_arm_explosions(c, r, arm, core);
    }
    if (state > ARM_EXTENDED) return -1;

    // The root is taken afresh from the core each tick, so the arm follows the core and offsets do
    // not pile up.
    wr32(c, arm + OBJ_POS_X, rd32(c, core + OBJ_X));
    wr32(c, arm + OBJ_POS_Y, rd32(c, core + OBJ_Y));
    add_word(c, arm + OBJ_POS_X, ANCHOR);
    add_word(c, arm + OBJ_POS_Y, ANCHOR);
    tq_set_low_word(&r->d[0], state);

    if (state == ARM_WAITING) {
        if (rd8(c, core + XARM_STATE) == CORE_ARMS_OUT) {
            Sound_PlayHooked(c, SOUND_LAUNCH);
            wr8(c, arm + XARM_STATE, ARM_EXTENDING);
        }
    } else {
        if (Timer8_ReachedZero(c, arm + SEGMENT_COUNT)) {
            wr8(c, arm + SEGMENT_COUNT, SEGMENT_PERIOD);
            Enemy_Spawn_Regs(c, r, arm, EXTENDING_ARM_STATE_SEGMENT_START, SHOT_GROUP_FIRST, 2, 0);
        }
        Obj_StepScript_Regs(c, r, arm);
        Coll_AddEnemyHazard_Regs(c, r, arm);
        Obj_BlinkColour(c, arm);
        if (state == ARM_EXTENDING) wr16(c, arm + LENGTH, uint16_t(rd16(c, arm + LENGTH) + EXTEND_STEP));
        // The length in pixels is laid out as fifties and ones along the angle.
        const uint16_t length = rd16(c, arm + LENGTH);
        // Length 137 becomes two steps of the fifty-pixel table and 37 of the one-pixel table.
        const uint32_t fifties = length / 50, ones = length % 50;
        const uint32_t a = angle_at(c, arm);
        const uint32_t dx = ones * rd32(c, MOVE_DIR_X1 + a) + fifties * rd32(c, MOVE_DIR_X50 + a);
        const uint32_t dy = ones * rd32(c, MOVE_DIR_Y1 + a) + fifties * rd32(c, MOVE_DIR_Y50 + a);
        wr32(c, arm + OBJ_POS_X, rd32(c, arm + OBJ_POS_X) + dx);
        wr32(c, arm + OBJ_POS_Y, rd32(c, arm + OBJ_POS_Y) + dy);
        const uint16_t tip_x = rd16(c, arm + OBJ_POS_X), tip_y = rd16(c, arm + OBJ_POS_Y);
        if (state == ARM_EXTENDING) {
            bool stop = false;
            if (rd8(c, COLL_TERRAIN_OFF) == 0) {
                stop = Terrain_TestPoint_Regs(c, r, tip_x, tip_y) != 0;
            } else {
                r->d[0] = (dx & 0xFFFF0000) | (tip_x & 0xFF00);
                r->d[1] = (dy & 0xFFFF0000) | tip_y;
            }
            // The unsigned compare catches both ends: tip y 240 gives 248 and passes, 241 stops,
            // and -9 wraps to 65535 and stops too. It applies even when terrain tests are off.
            if (stop || uint16_t(tip_y + 8) > TIP_BAND_Y) {
                Sound_PlayHooked(c, SOUND_AIM);
                wr8(c, arm + XARM_STATE, ARM_EXTENDED);
            }
        } else {
            const uint16_t index = rd16(c, arm + XARM_INDEX);
            const bool outer = index == 0 || index == 3;
            // Arms 0 and 3 are judged by their own x, the other two by the core's. An arm lost
            // this way gives no points and no blasts, unlike one whose HP ran out.
            const bool gone = outer ? s16at(c, arm + OBJ_X) < ARM_GONE_X : s16at(c, core + OBJ_X) < CORE_GONE_X;
            if (gone) lose_arm(c, arm, core);
            r->d[0] = (dx & 0xFFFF0000) | index;
            r->d[1] = dy;
        }
    }
    wr32(c, arm + OBJ_X, rd32(c, arm + OBJ_POS_X));
    wr32(c, arm + OBJ_Y, rd32(c, arm + OBJ_POS_Y));
    // Segments and blasts start from this shifted position, 8 less on both axes than the true tip
    // kept in OBJ_POS_X and OBJ_POS_Y.
    add_word(c, arm + OBJ_X, -TIP_CENTRE);
    add_word(c, arm + OBJ_Y, -TIP_CENTRE);
    return 0;
}

// The velocity is set once from the arm's angle and points outward; Fn_10DAB2 subtracts it, which
// sends the segment from the tip back to the core. The core's address is stored too, so later
// ticks need not go through the arm for it.
int Fn_10DA5E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t seg = r->a[0], arm = rd32(c, seg + OBJ_PARENT);
    Obj_0CEDE4(c, seg, EXTENDING_ARM_SEGMENT_REC);
    wr8(c, seg + OBJ_COLL_FLAGS, rd8(c, seg + OBJ_COLL_FLAGS) & ~0x02);
    r->a[1] = arm;
    wr32(c, seg + SEG_CORE, rd32(c, arm + OBJ_PARENT));
    wr32(c, seg + OBJ_X, rd32(c, arm + OBJ_X));
    wr32(c, seg + OBJ_Y, rd32(c, arm + OBJ_Y));
    const uint32_t a = angle_at(c, arm);
    wr32(c, seg + VEL_X, SEGMENT_SPEED * rd32(c, MOVE_STEP_X + a));
    r->d[1] = SEGMENT_SPEED * rd32(c, MOVE_STEP_Y + a);
    wr32(c, seg + VEL_Y, r->d[1]);
    wr32(c, seg + OBJ_X, rd32(c, seg + OBJ_X) - rd32(c, RAM_SCROLL_VEL));
    r->d[0] = rd32(c, RAM_SCROLL_VEL_Y);
    wr32(c, seg + OBJ_Y, rd32(c, seg + OBJ_Y) - r->d[0]);
    Obj_SetState(c, seg, EXTENDING_ARM_STATE_SEGMENT);
    return 0;
}

int Fn_10DAB2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t seg = r->a[0], arm = rd32(c, seg + OBJ_PARENT);
    r->a[4] = arm;
    if (rd8(c, arm + XARM_STATE) == ARM_GONE) {
        Obj_StartDying(c, seg);
        return 0;
    }
    // Damage to a segment counts on its arm in the same frame.
    const int32_t hp = int32_t(rd32(c, seg + OBJ_HP));
    // Damage shows as HP below zero: a segment at -3 takes its arm from 40 to 37. Clearing the
    // segment's HP afterwards keeps the same hit from counting again next tick.
    if (hp < 0) {
        wr8(c, arm + OBJ_HIT_BY, rd8(c, seg + OBJ_HIT_BY));
        wr32(c, arm + OBJ_HIT_BY + 1, rd32(c, seg + OBJ_HIT_BY + 1));
        wr32(c, arm + OBJ_HP, rd32(c, arm + OBJ_HP) + uint32_t(hp));
        r->d[0] = uint32_t(hp);
        wr8(c, seg + OBJ_HIT_BY, 0);
        wr32(c, seg + OBJ_HP, 0);
    }
    const uint32_t vy = rd32(c, RAM_SCROLL_VEL_Y);
    wr32(c, seg + OBJ_X, rd32(c, seg + OBJ_X) - (rd32(c, seg + VEL_X) + rd32(c, RAM_SCROLL_VEL)));
    wr32(c, seg + OBJ_Y, rd32(c, seg + OBJ_Y) - (rd32(c, seg + VEL_Y) + vy));
    const uint32_t core = rd32(c, seg + SEG_CORE);
    r->a[1] = core;
    const uint16_t d = distance(int16_t(s16at(c, core + OBJ_X) + CORE_CENTRE), s16at(c, seg + OBJ_X));
    r->d[0] = ((rd32(c, seg + VEL_Y) + vy) & 0xFFFF0000) | d;
    // Arrival is judged on x alone. With core x 100, a segment at 121 is 13 away and still a
    // hazard; at 120 it ends without registering one.
    if (d > NEAR_CORE) {
        Coll_AddEnemyHazard_Regs(c, r, seg);
        return 0;
    }
    Obj_StartDying(c, seg);
    return 0;
}

TQ_WRAP_FN(10D672)
TQ_WRAP_FN(10DA5E)
TQ_WRAP_FN(10DAB2)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(10D672), TQ_ROW_FN(10DA5E), TQ_ROW_FN(10DAB2)};

}  // namespace

const tq_native_group_t tq_rows_fn_10D672 = {"fn_10D672", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};

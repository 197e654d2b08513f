// The pose controller of the jointed boss: one object that turns the
// fourteen joint words toward the pose of the mode the script wrote, a
// bounded step per joint and frame, moves the anchor in the modes that
// enter, jump or leave, aims one arm at the player and walks the legs. It
// answers the script through the command bits: a sequence that ends falls
// back to mode 0 and announces it as a new mode.
#include <array>
#include <span>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_133720.h"
#include "game/bosses/hand_coded_2/fn_133720.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint8_t LAST_MODE = 8;

// Controller fields.
enum : uint32_t {
    JUMP_SPEED = 24,      // s32 16.16 rise of the jump in mode 3
    SEQ_STEP = 34,        // u16 mode 1
    PHASE = 34,           // u8 modes 2 and 3
    PASSED_96 = OBJ_AUX,  // u8 mode 3
    SWAPPED = 58,         // u16 modes 4 and 7
    FRAMES = 62,          // u16 modes 4, 7 and 8
    WALK_SLOTS = 68,      // four {u16 phase, u16 counter}
};

constexpr uint8_t TIP_COLOUR_ARMED = 0xDE;
constexpr int16_t TOP_GONE = -259;  // above this the boss is off the top of the screen
constexpr int16_t SCROLL_LOW = -71;
constexpr int16_t LEAVE_STEP = 18;
constexpr uint16_t SWAP_EVERY = 60;
constexpr int16_t BRACE_FRAMES = 240;

constexpr uint32_t L1R = B133720_LIMB1_ROOT, L1M = B133720_LIMB1_MID, L1T = B133720_LIMB1_TIP;
constexpr uint32_t L2R = B133720_LIMB2_ROOT, L2M = B133720_LIMB2_MID, L2T = B133720_LIMB2_TIP;
constexpr uint32_t L3R = B133720_LIMB3_ROOT, L3K = B133720_LIMB3_KNEE, L4R = B133720_LIMB4_ROOT;
constexpr uint32_t L4K = B133720_LIMB4_KNEE, L5R = B133720_LIMB5_ROOT, L5K = B133720_LIMB5_KNEE;
constexpr uint32_t L6R = B133720_LIMB6_ROOT, L6K = B133720_LIMB6_KNEE;

// ---- turning joints -------------------------------------------------------------------------------------

struct aim_t {
    uint32_t joint;
    uint16_t target;
    uint16_t step;
};

// The signed difference, limited to the step; true when it was 0.
bool approach(native_ctx_t* c, uint32_t joint, uint16_t target, uint16_t step) {
    const uint16_t at = rd16(c, joint);
    int32_t d = int16_t(target - at);
    if (d > step) d = step;
    if (d < -int32_t(step)) d = -int32_t(step);
    wr16(c, joint, uint16_t(at + d));
    return d == 0;
}
// One way only: the distance the joint still has to turn that way, so a
// joint past its target goes on round the circle.
void turn_up(native_ctx_t* c, uint32_t joint, uint16_t target, uint16_t step) {
    const uint16_t at = rd16(c, joint);
    const uint16_t d = uint16_t(target - at);
    wr16(c, joint, uint16_t(at + (d < step ? d : step)));
}
void turn_down(native_ctx_t* c, uint32_t joint, uint16_t target, uint16_t step) {
    const uint16_t at = rd16(c, joint);
    const uint16_t d = uint16_t(at - target);
    wr16(c, joint, uint16_t(at - (d < step ? d : step)));
}
// Every joint of the set turns; true when none had to.
bool approach_set(native_ctx_t* c, std::span<const aim_t> set) {
    bool reached = true;
    for (const aim_t& a : set) reached &= approach(c, a.joint, a.target, a.step);
    return reached;
}

// Full poses: every joint, the arms' and the legs' pairs alike.
constexpr uint32_t POSE_JOINTS[7][2] = {{L1R, L2R}, {L1M, L2M}, {L1T, L2T}, {L3R, L4R},
                                        {L3K, L4K}, {L5R, L6R}, {L5K, L6K}};
struct pose_t {
    uint16_t target[7];
    uint16_t step;
};
constexpr pose_t POSE_REST = {{0x8800, 0x7000, 0x1800, 0x8800, 0x5000, 0x9000, 0x5800}, 400};
constexpr pose_t POSE_ENTER = {{0x9000, 0x7800, 0x1800, 0xA000, 0x5800, 0x9800, 0x6000}, 600};
constexpr pose_t POSE_STRETCH = {{0x4000, 0x4000, 0x4000, 0x7000, 0x4800, 0x6000, 0x3800}, 2000};
constexpr pose_t POSE_LUNGE = {{0x9000, 0x6800, 0x1800, 0x9000, 0x5800, 0x9800, 0x4000}, 600};
constexpr pose_t POSE_BRACE = {{0x8800, 0x9000, 0x0800, 0x8800, 0x5000, 0x9000, 0x5800}, 400};

bool approach_pose(native_ctx_t* c, const pose_t& p) {
    bool reached = true;
    for (uint32_t i = 0; i < std::size(POSE_JOINTS); i++)
        for (uint32_t joint : POSE_JOINTS[i]) reached &= approach(c, joint, p.target[i], p.step);
    return reached;
}

constexpr aim_t ARMS_WALKING[] = {{L1R, 0x8800, 400}, {L2R, 0x8800, 400}, {L1M, 0x7000, 400},
                                  {L2M, 0x7000, 400}, {L1T, 0x1800, 400}, {L2T, 0x1800, 400}};
constexpr aim_t ARMS_BRACED[] = {{L1R, 0x9000, 4000}, {L2R, 0x9000, 4000}, {L1M, 0x9000, 4000},
                                 {L2M, 0x9000, 4000}, {L1T, 0x6000, 4000}, {L2T, 0x6000, 4000}};
constexpr aim_t LEGS_LANDING[] = {{L3R, 0x9800, 1000}, {L4R, 0x9800, 1000}, {L5R, 0x9000, 1000}, {L6R, 0x9000, 1000}};
constexpr aim_t LEGS_JUMPING[] = {{L3R, 0xA000, 800}, {L4R, 0xA000, 800}, {L5R, 0x9800, 800}, {L6R, 0x9800, 800}};

// Mode 1, steps 0 to 5: one limb each, arms first.
constexpr aim_t SEQ_ARM1[] = {{L1R, 0xC000, 600}, {L1M, 0xC000, 600}, {L1T, 0, 800}};
constexpr aim_t SEQ_ARM2[] = {{L2R, 0xC000, 600}, {L2M, 0xC000, 600}, {L2T, 0, 800}};
constexpr aim_t SEQ_LEG3[] = {{L3R, 0xA000, 400}, {L3K, 0x8000, 400}};
constexpr aim_t SEQ_LEG4[] = {{L4R, 0xA000, 400}, {L4K, 0x8000, 400}};
constexpr aim_t SEQ_LEG5[] = {{L5R, 0x9800, 400}, {L5K, 0x8000, 400}};
constexpr aim_t SEQ_LEG6[] = {{L6R, 0x9800, 400}, {L6K, 0x8000, 400}};
constexpr std::span<const aim_t> SEQ_LIMBS[] = {SEQ_ARM1, SEQ_ARM2, SEQ_LEG3, SEQ_LEG4, SEQ_LEG5, SEQ_LEG6};
// Step 6: the legs fold, the arms rise, and the boss climbs.
constexpr aim_t SEQ_FOLD_LEGS[] = {{L3R, 0x8800, 200}, {L4R, 0x8800, 200}, {L3K, 0x6800, 200}, {L4K, 0x6800, 200},
                                   {L5R, 0x8000, 200}, {L6R, 0x8000, 200}, {L5K, 0x6000, 200}, {L6K, 0x6000, 200}};
constexpr aim_t SEQ_RAISE_ARMS[] = {{L1R, 0x7800, 600}, {L1M, 0x7800, 600}, {L2R, 0x7800, 600}, {L2M, 0x7800, 600}};
constexpr uint16_t SEQ_CLIMB = 6;
constexpr uint32_t SEQ_CLIMB_STEP = 0x20000;

// ---- the words of the block ----------------------------------------------------------------------------

// A sequence's end: back to rest, announced as a new mode.
void sequence_over(native_ctx_t* c) {
    wr8(c, HB.mode, 0);
    set_bits(c, HB.cmd1, B133720_CMD1_MODE_ENTERED);
}
void anchor_y_word(native_ctx_t* c, int16_t v) { wr16(c, HB.anchor_y, uint16_t(v)); }

// ---- walk -------------------------------------------------------------------------------------------

struct leg_t {
    uint32_t root, knee;
    bool forward_walking_back;  // steps forward while cmd1 bit 4 is set
};
constexpr leg_t LEGS[] = {{L3R, L3K, false}, {L4R, L4K, true}, {L5R, L5K, false}, {L6R, L6K, true}};
constexpr uint16_t WALK_START_PHASE[] = {0, 12, 6, 0};
constexpr int16_t WALK_RECORD = 6, WALK_LAST = 12;

// The 68k subroutine 0x13457C.
void walk_reset(native_ctx_t* c, uint32_t obj) {
    for (uint32_t i = 0; i < std::size(LEGS); i++) {
        wr16(c, obj + WALK_SLOTS + 4 * i, WALK_START_PHASE[i]);
        wr16(c, obj + WALK_SLOTS + 4 * i + 2, 0);
    }
}

// A joint's share of its way to the target in the frames left: a signed
// division that truncates toward zero, as DIVS does. False where DIVS gives
// no quotient: a divisor of 0 traps, and -32768 / -1 overflows.
bool walk_share(int16_t diff, int16_t left, int16_t* share) {
    if (left == 0 || (left == -1 && diff == INT16_MIN)) return false;
    *share = int16_t(diff / left);
    return true;
}

// The 68k subroutine 0x13459A: every leg a step along its record, landing
// on the record's targets in its last frame.
bool walk_step(native_ctx_t* c, uint32_t obj) {
    const bool back = rd8(c, HB.cmd1) & B133720_CMD1_WALK_BACK;
    for (uint32_t i = 0; i < std::size(LEGS); i++) {
        const leg_t& leg = LEGS[i];
        const uint32_t slot = obj + WALK_SLOTS + 4 * i;
        const int16_t phase = s16at(c, slot);
        const uint16_t counter = rd16(c, slot + 2);
        const uint32_t rec = POSE_ROM_WALK + uint32_t(int32_t(phase));
        const uint16_t frames = rd16(c, rec);
        const int16_t left = int16_t(frames - counter);
        int16_t root_share = 0, knee_share = 0;
        if (!walk_share(int16_t(rd16(c, rec + 2) - rd16(c, leg.root)), left, &root_share) ||
            !walk_share(int16_t(rd16(c, rec + 4) - rd16(c, leg.knee)), left, &knee_share))
            return false;
        const uint16_t next = uint16_t(counter + 1);
        if (int16_t(frames - next) <= 0) {
            wr16(c, slot + 2, 0);
            int16_t p = int16_t(phase + (back == leg.forward_walking_back ? WALK_RECORD : -WALK_RECORD));
            if (p > WALK_LAST) p = 0;
            if (p < 0) p = WALK_LAST;
            wr16(c, slot, uint16_t(p));
        } else {
            wr16(c, slot + 2, next);
        }
        wr16(c, leg.root, uint16_t(rd16(c, leg.root) + root_share));
        wr16(c, leg.knee, uint16_t(rd16(c, leg.knee) + knee_share));
    }
    return true;
}

// ---- modes -------------------------------------------------------------------------------------------

void enter_mode(native_ctx_t* c, uint32_t obj, uint8_t m) {
    switch (m) {
    case 1: wr16(c, obj + SEQ_STEP, 0); break;
    case 2: wr8(c, obj + PHASE, 0); break;
    case 3:
        for (uint32_t j : {L1R, L1M, L2R, L2M}) wr16(c, j, 0x7800);
        for (uint32_t j : {L1T, L2T}) wr16(c, j, 0x1800);
        for (uint32_t j : {L3R, L4R, L5K, L6K}) wr16(c, j, 0x6800);
        for (uint32_t j : {L3K, L4K}) wr16(c, j, 0x6000);
        for (uint32_t j : {L5R, L6R}) wr16(c, j, 0x7000);
        wr8(c, obj + PHASE, 0);
        wr8(c, obj + PASSED_96, 0);
        break;
    case 4:
        wr16(c, obj + SWAPPED, 0);
        wr16(c, obj + FRAMES, 0);
        break;
    case 6: walk_reset(c, obj); break;
    case 7:
        walk_reset(c, obj);
        wr16(c, obj + SWAPPED, 0);
        wr16(c, obj + FRAMES, 0);
        break;
    case 8:
        set_bits(c, HB.cmd0, 0x02);
        set_bits(c, HB.cmd0, 0x01);
        wr16(c, obj + FRAMES, 0);
        break;
    default: break;  // modes 0 and 5
    }
}

// Mode 1: each limb in turn, then the legs fold as the boss climbs, then it
// stretches out and leaves by the top while the playfield sinks.
void sequence(native_ctx_t* c, uint32_t obj) {
    const uint16_t step = rd16(c, obj + SEQ_STEP);
    if (int32_t(rd32(c, POSE_ROM_SEQUENCE + 4 * uint32_t(step))) <= 0) {
        sequence_over(c);
        return;
    }
    const auto advance = [&] { wr16(c, obj + SEQ_STEP, uint16_t(step + 1)); };
    if (step < SEQ_CLIMB) {
        if (!approach_set(c, SEQ_LIMBS[step])) return;
        advance();
        set_bits(c, HB.cmd1, B133720_CMD1_STEP_EVENT);
        if (step == 1) wr8(c, B133720_TIP_COLOUR, TIP_COLOUR_ARMED);
        Sound_PlayHooked(c, step <= 1 ? SOUND_BREAK : SOUND_HOLD);
        return;
    }
    if (step == SEQ_CLIMB) {
        approach_set(c, SEQ_FOLD_LEGS);
        const bool raised = approach_set(c, SEQ_RAISE_ARMS);
        HandBoss_MoveAnchor(c, 0, uint32_t(-SEQ_CLIMB_STEP));
        if (raised) advance();
        return;
    }
    approach_pose(c, POSE_STRETCH);
    const int16_t y = HandBoss_AnchorY(c);
    const int16_t scroll = s16at(c, RAM_PF1_POS_Y);
    if (scroll >= SCROLL_LOW) {
        wr16(c, RAM_PF1_POS_Y, uint16_t(scroll - 2));
        if (y >= TOP_GONE) anchor_y_word(c, int16_t(y - LEAVE_STEP));
    } else if (y >= TOP_GONE) {
        anchor_y_word(c, int16_t(y - LEAVE_STEP));
    } else {
        advance();
    }
}

// Mode 2: sinks into place, then stretches and leaves by the top.
void enter_and_leave(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + PHASE) == 0) {
        const bool reached = approach_pose(c, POSE_ENTER);
        if (HandBoss_AnchorY(c) <= 143) {
            HandBoss_MoveAnchor(c, 0, 0x8000);
        } else if (reached) {
            wr8(c, obj + PHASE, 0xFF);
            Sound_PlayHooked(c, SOUND_BOSS_ALERT);
        }
        return;
    }
    approach_pose(c, POSE_STRETCH);
    const int16_t y = HandBoss_AnchorY(c);
    if (y < TOP_GONE) sequence_over(c);
    else anchor_y_word(c, int16_t(y - LEAVE_STEP));
}

// Mode 3: eases down to y 156, then jumps away ever faster.
void land_and_jump(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + PHASE) == 0) {
        approach_set(c, LEGS_LANDING);
        if (rd8(c, obj + PASSED_96) == 0 && HandBoss_AnchorY(c) > 96) {
            wr8(c, obj + PASSED_96, 0xFF);
            Sound_PlayHooked(c, SOUND_LANDING);
            set_bits(c, HB.cmd1, B133720_CMD1_STEP_EVENT);
        }
        const int32_t left = int32_t(0x9C0000 - rd32(c, HB.anchor_y));
        HandBoss_MoveAnchor(c, 0, uint32_t(left >> 3));
        if (int16_t(uint32_t(left) >> 16) <= 0) {
            wr8(c, obj + PHASE, 0xFF);
            wr32(c, obj + JUMP_SPEED, 0);
        }
        return;
    }
    approach_set(c, LEGS_JUMPING);
    const uint32_t speed = rd32(c, obj + JUMP_SPEED);
    HandBoss_MoveAnchor(c, 0, uint32_t(-speed));
    wr32(c, obj + JUMP_SPEED, speed + 0x2000);
    if (s16at(c, obj + JUMP_SPEED) > 2) sequence_over(c);
}

// The swap flag of modes 4 and 7 turns over every 60 frames.
void count_swap(native_ctx_t* c, uint32_t obj) {
    const uint16_t n = uint16_t(rd16(c, obj + FRAMES) + 1);
    if (n < SWAP_EVERY) {
        wr16(c, obj + FRAMES, n);
        return;
    }
    wr16(c, obj + FRAMES, 0);
    wr16(c, obj + SWAPPED, uint16_t(~rd16(c, obj + SWAPPED)));
}

// Mode 4: both arms reach for the player, fast one way and slowly back.
void track(native_ctx_t* c, uint32_t obj) {
    const uint32_t p = rd32(c, RAM_TARGET_PLAYER);
    const int16_t px = s16at(c, p + OBJ_X), py = s16at(c, p + OBJ_Y);
    const int16_t ax = HandBoss_AnchorX(c), ay = HandBoss_AnchorY(c);
    const bool swapped = rd16(c, obj + SWAPPED) != 0;
    const uint16_t a = uint16_t(Obj_Atan2(c, int16_t(px + 47 - ax), int16_t(py + 1 - ay)) << 8);
    if (swapped) {
        turn_up(c, L1R, uint16_t(-a), 400);
        turn_up(c, L1M, uint16_t(-a), 400);
        approach(c, L1T, a, 400);
    } else {
        turn_down(c, L1R, a, 2000);
        turn_down(c, L1M, a, 2000);
        approach(c, L1T, a, 2000);
    }
    const uint16_t b = uint16_t(Obj_Atan2(c, int16_t(px + 1 - ax), int16_t(py + 1 - ay)) << 8);
    const uint16_t t = uint16_t(0x8000 - b);
    if (swapped) {
        turn_down(c, L2R, t, 2000);
        turn_down(c, L2M, t, 2000);
        approach(c, L2T, t, 2000);
    } else {
        turn_up(c, L2R, uint16_t(b - 0x8000), 400);
        turn_up(c, L2M, uint16_t(b - 0x8000), 400);
        approach(c, L2T, t, 400);
    }
    if (rd16(c, obj + FRAMES) == 0) Sound_PlayHooked(c, SOUND_AIM);
    count_swap(c, obj);
}

// Mode 7: the arms swing between the two ROM poses, each its own way.
void swing_arms(native_ctx_t* c, uint32_t obj) {
    const bool swapped = rd16(c, obj + SWAPPED) != 0;
    count_swap(c, obj);
    const auto take = [&](uint32_t root, uint32_t mid, uint32_t tip, uint32_t pose, uint16_t step) {
        approach(c, root, rd16(c, pose), step);
        approach(c, mid, rd16(c, pose + 2), step);
        approach(c, tip, rd16(c, pose + 4), step);
    };
    take(L1R, L1M, L1T, swapped ? POSE_ROM_ARM_B : POSE_ROM_ARM_A, swapped ? 400 : 2000);
    take(L2R, L2M, L2T, swapped ? POSE_ROM_ARM_A : POSE_ROM_ARM_B, swapped ? 2000 : 400);
}

// Mode 8: 240 frames braced, then the arms snap up and the attack bits go,
// bit 1 first and bit 0 a frame later.
void brace(native_ctx_t* c, uint32_t obj) {
    const int16_t n = s16at(c, obj + FRAMES);
    if (n < BRACE_FRAMES) {
        wr16(c, obj + FRAMES, uint16_t(n + 1));
        approach_pose(c, POSE_BRACE);
        return;
    }
    approach_set(c, ARMS_BRACED);
    const uint8_t was = rd8(c, HB.cmd0);
    clear_bits(c, HB.cmd0, 0x02);
    if (!(was & 0x02)) clear_bits(c, HB.cmd0, 0x01);
}

// 0, or -1 where the walk declines.
int run_mode(native_ctx_t* c, uint32_t obj, uint8_t m) {
    switch (m) {
    case 0: approach_pose(c, POSE_REST); break;
    case 1: sequence(c, obj); break;
    case 2: enter_and_leave(c, obj); break;
    case 3: land_and_jump(c, obj); break;
    case 4: track(c, obj); break;
    case 5: approach_pose(c, POSE_LUNGE); break;
    case 6:
        approach_set(c, ARMS_WALKING);
        if (!walk_step(c, obj)) return -1;
        break;
    case 7:
        swing_arms(c, obj);
        if (!walk_step(c, obj)) return -1;
        break;
    case 8: brace(c, obj); break;
    }
    return 0;
}

}  // namespace

int Fn_133720(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint8_t m = rd8(c, HB.mode);
    if (m > LAST_MODE) return -1;
    const uint8_t cmd1 = rd8(c, HB.cmd1);
    wr8(c, HB.cmd1, uint8_t(cmd1 & ~B133720_CMD1_MODE_ENTERED));
    if (cmd1 & B133720_CMD1_MODE_ENTERED) enter_mode(c, obj, m);
    if (run_mode(c, obj, m) < 0) return -1;
    if (rd8(c, rd32(c, obj + OBJ_PARENT) + B133720_PART_KILL)) Obj_Free(c, obj);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(133720)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(133720)};

}  // namespace

const tq_native_group_t tq_rows_fn_133720 = {"fn_133720", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};

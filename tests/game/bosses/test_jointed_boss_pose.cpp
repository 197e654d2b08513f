// The pose controller of the jointed boss through its row: the entry action
// of each mode, the full and partial poses, the wrap of the signed approach
// and the one-way turns, the sequences of modes 1, 2 and 3 with their anchor
// moves and their end, the aim of mode 4, the swinging arms of mode 7, the
// late attack bits of mode 8, and the leg walk.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/fn_133720.h"
#include "game/core/sounds.h"

#include "tests/game/bosses/boss_133720_fixture.h"

namespace {

using namespace tq_test;
using namespace tq_test::jointed;

// Slot 1 of group 3 holds the controller under test. Its fields are read and written straight
// through this address, at the offsets below.
constexpr uint32_t CTRL = obj_addr(3, 1);
// Controller fields.
constexpr uint32_t JUMP_SPEED = 24, STEP = 34, PHASE = 34, PASSED_96 = 35, SWAPPED = 58, FRAMES = 62;
// Four slots of two words, one for each leg from limb 3 to limb 6. The first word is the byte
// offset of a walk record (0, 6 or 12), the second the number of frames already spent on it.
constexpr uint32_t WALK_SLOTS = 68;

// Drives the controller one frame at a time. A test picks the mode with mode(), which also sets or
// clears the announcement of a new mode, puts joint words and controller fields where it wants
// them, calls frame() and compares the joints, the anchor and the command bytes. The controller
// passes its results on through those shared RAM words, so a test can begin in the middle of a
// sequence by writing the state that the earlier frames would have left.
class JointedPose : public JointedTest {
protected:
    // The fields are cleared after the object has been written, since they lie inside it and would
    // otherwise hold whatever put_obj left there.
    JointedPose() {
        put_obj(hm, 3, 1, GameObj{}.handler(0x133720).parent(HEAD));
        clear_fields();
        block().anchor_x(fix(100)).anchor_y(fix(150)).write(hm);
        // Every mode-1 step goes on until step 9, which ends the sequence.
        rom_longs(hm, POSE_ROM_SEQUENCE, 9, [](uint32_t i) { return 0x10 + i; });
    }
    // The controller's own fields as a mode's entry leaves them, for the
    // cases that start a mode without its announcement.
    void clear_fields() const {
        hm.put32(CTRL + JUMP_SPEED, 0);
        // One word covers two uses of the same place: mode 1 counts its steps in it, while modes 2
        // and 3 use its high byte as the phase and mode 3 the low byte as the mark for having
        // passed y 96.
        hm.put16(CTRL + STEP, 0);
        hm.put16(CTRL + SWAPPED, 0);
        hm.put16(CTRL + FRAMES, 0);
        // Sixteen words, although the four walk slots take up eight: the words behind them are
        // cleared too, so a write past the slots can be noticed.
        for (uint32_t i = 0; i < 16; i++) hm.put16(CTRL + WALK_SLOTS + 2 * i, 0);
    }
    // Writes the whole command byte, so a step event or a walking direction left from an earlier
    // frame is wiped as well. Tests that need such a bit set it after this call.
    void mode(uint8_t m, bool entered = false) {
        hm.put8(RAM_HAND_BOSS.mode, m);
        hm.put8(RAM_HAND_BOSS.cmd1, entered ? MODE_ENTERED : 0);
    }
    void joints(std::initializer_list<std::pair<uint32_t, uint16_t>> js) {
        for (auto [j, v] : js) hm.put16(j, v);
    }
    void all_joints(uint16_t v) {
        for (uint32_t j : ALL_JOINTS) hm.put16(j, v);
    }
    // One call of the controller's row; time passes in these tests only by calling it again.
    RowResult frame() { return run(0x133720, CTRL); }
};

// ---- entry actions ---------------------------------------------------------------------------------

TEST_F(JointedPose, ANewModeRunsItsEntryActionAndClearsTheAnnouncement) {
    // The swap flag is a word: the one after it (-1 below) is kept.
    constexpr uint16_t BESIDE_SWAPPED = 0xFFFF;
    // The values are those after one complete frame, so the entry's reset and the mode's first
    // step are seen together: a frame count of 30 is reset to 0 and then counted to 1. For modes 6
    // and 7 the slots start at records 0, 12, 6 and 0, each with its counter moved from 0 to 1.
    struct Case {
        uint8_t mode;
        std::map<uint32_t, uint16_t> words;  // controller fields and joints after the entry and the mode's frame
    } cases[] = {
        {1, {{CTRL + STEP, 0}}},
        // The frame count starts over at the entry: its first frame counts 1.
        {4, {{CTRL + SWAPPED, 0}, {CTRL + SWAPPED + 2, BESIDE_SWAPPED}, {CTRL + FRAMES, 1}}},
        {7, {{CTRL + SWAPPED, 0}, {CTRL + SWAPPED + 2, BESIDE_SWAPPED}, {CTRL + FRAMES, 1}, {CTRL + WALK_SLOTS + 2, 1},
             {CTRL + WALK_SLOTS + 4, 12}, {CTRL + WALK_SLOTS + 16, 0x5555}}},
        {6, {{CTRL + WALK_SLOTS, 0}, {CTRL + WALK_SLOTS + 6, 1}, {CTRL + WALK_SLOTS + 8, 6}, {CTRL + WALK_SLOTS + 12, 0},
             {CTRL + WALK_SLOTS + 14, 1}, {CTRL + WALK_SLOTS + 16, 0x5555}}},  // the word after the four slots is kept
        // Modes 0 and 5 have no entry action: every field stays.
        {0, {{CTRL + STEP, 0x0707}, {CTRL + FRAMES, 30}, {CTRL + WALK_SLOTS, 0x5555}, {CTRL + WALK_SLOTS + 2, 0x5555}}},
        {5, {{CTRL + STEP, 0x0707}, {CTRL + FRAMES, 30}, {CTRL + WALK_SLOTS, 0x5555}, {CTRL + WALK_SLOTS + 2, 0x5555}}},
    };
    // Walk records of many frames, so one step leaves each slot one frame on.
    for (uint32_t r = 0; r < 3; r++) {
        hm.poke_rom16(POSE_ROM_WALK + 6 * r, 100);
        // Both targets equal the 0x8000 that all joints are set to below, so the walk step counts
        // a frame without turning a leg.
        hm.poke_rom16(POSE_ROM_WALK + 6 * r + 2, 0x8000);
        hm.poke_rom16(POSE_ROM_WALK + 6 * r + 4, 0x8000);
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.mode));
        put_obj(hm, 3, 1, GameObj{}.handler(0x133720).parent(HEAD).angle(0x1234).pos_x(-1).pos_y(-1));
        for (uint32_t i = 0; i < 16; i++) hm.put16(CTRL + WALK_SLOTS + 2 * i, 0x5555);
        all_joints(0x8000);
        hm.put16(CTRL + FRAMES, 30);
        hm.put16(CTRL + STEP, 0x0707);  // mode 1's entry clears it
        mode(k.mode, true);
        // Another bit is set along with the announcement, so the entry has to test its own bit
        // instead of comparing the whole byte.
        hm.put8(RAM_HAND_BOSS.cmd1, MODE_ENTERED | 0x40);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1) & MODE_ENTERED, 0);
        for (auto [a, v] : k.words) EXPECT_EQ(word(a), v) << hex(a);
    }
    // Without the announcement nothing is reset.
    put_obj(hm, 3, 1, GameObj{}.handler(0x133720).parent(HEAD));
    mode(1, false);
    // Step 7 must survive, which shows that the reset hangs on the announcement and not on the
    // mode number.
    hm.put16(CTRL + STEP, 7);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(word(CTRL + STEP), 7);
}

TEST_F(JointedPose, Mode3SetsTheJumpPoseAtOnceAndMode8RaisesBothAttackBits) {
    all_joints(0x1111);
    mode(3, true);
    // Odd values go in before the frame, and the entry itself has to clear the mark for y 96.
    put_obj(hm, 3, 1, GameObj{}.handler(0x133720).parent(HEAD).player_index(0xFF).aux(0xFF));
    // y 90 has not reached 96. This frame moves the anchor by 66 / 8 = 8.25 to 98.25, but the
    // check comes before the move, so the mark is still 0 afterwards.
    block().anchor_y(fix(90)).write(hm);
    ASSERT_TRUE(frame().done());
    // The jump pose, then the frame's first landing step on the leg roots.
    const std::map<uint32_t, uint16_t> want = {
        {B133720_LIMB1_ROOT, 0x7800}, {B133720_LIMB1_MID, 0x7800}, {B133720_LIMB2_ROOT, 0x7800}, {B133720_LIMB2_MID, 0x7800}, {B133720_LIMB1_TIP, 0x1800}, {B133720_LIMB2_TIP, 0x1800},
        {B133720_LIMB3_ROOT, 0x6800 + 1000}, {B133720_LIMB4_ROOT, 0x6800 + 1000}, {B133720_LIMB3_KNEE, 0x6000}, {B133720_LIMB4_KNEE, 0x6000},
        {B133720_LIMB5_ROOT, 0x7000 + 1000}, {B133720_LIMB6_ROOT, 0x7000 + 1000}, {B133720_LIMB5_KNEE, 0x6800}, {B133720_LIMB6_KNEE, 0x6800}};
    for (auto [j, v] : want) EXPECT_EQ(word(j), v) << hex(j);
    EXPECT_EQ(hm.ram8(CTRL + PASSED_96), 0);

    mode(8, true);
    // The two attack bits are added to what is there: 0x40 becomes 0x43, not 0x03.
    hm.put8(RAM_HAND_BOSS.cmd0, 0x40);
    // Mode 8 restarts its frame count on entry, so 99 turns into 0 and the first frame makes it 1.
    hm.put16(CTRL + FRAMES, 99);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0), 0x43);
    EXPECT_EQ(word(CTRL + FRAMES), 1);
}

TEST_F(JointedPose, AModeAbove8DeclinesWithTheAnnouncementKept) {
    // 9 is the first number past the last mode and 0xFF the largest a byte can hold.
    for (uint8_t m : {9, 0xFF}) {
        mode(m, true);
        EXPECT_TRUE(declined_clean(frame())) << int(m);
    }
}

// ---- poses ---------------------------------------------------------------------------------------

// Each full pose: joints 3 short of their targets all land in one frame, and
// a joint far off moves by exactly the pose's step.
TEST_F(JointedPose, FullPosesLandEveryJointAndMoveAFarOneByTheStep) {
    using Pose = std::array<uint16_t, 7>;  // pairs: roots, middles, tips of the arms; leg roots and knees
    // In the same order as the seven values of a Pose, so one index picks the target and the two
    // joints that share it.
    const uint32_t pairs[7][2] = {{B133720_LIMB1_ROOT, B133720_LIMB2_ROOT}, {B133720_LIMB1_MID, B133720_LIMB2_MID}, {B133720_LIMB1_TIP, B133720_LIMB2_TIP}, {B133720_LIMB3_ROOT, B133720_LIMB4_ROOT}, {B133720_LIMB3_KNEE, B133720_LIMB4_KNEE}, {B133720_LIMB5_ROOT, B133720_LIMB6_ROOT}, {B133720_LIMB5_KNEE, B133720_LIMB6_KNEE}};
    // phase matters to mode 2, which enters with 0 and leaves with 0xFF; the other rows write 0.
    struct Case {
        const char* what;
        uint8_t mode, phase;
        Pose pose;
        uint16_t step;
    } cases[] = {
        {"rest", 0, 0, {0x8800, 0x7000, 0x1800, 0x8800, 0x5000, 0x9000, 0x5800}, 400},
        {"lunge", 5, 0, {0x9000, 0x6800, 0x1800, 0x9000, 0x5800, 0x9800, 0x4000}, 600},
        {"entering", 2, 0, {0x9000, 0x7800, 0x1800, 0xA000, 0x5800, 0x9800, 0x6000}, 600},
        {"stretched to leave", 2, 0xFF, {0x4000, 0x4000, 0x4000, 0x7000, 0x4800, 0x6000, 0x3800}, 2000},
        {"braced", 8, 0, {0x8800, 0x9000, 0x0800, 0x8800, 0x5000, 0x9000, 0x5800}, 400},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (uint32_t i = 0; i < 7; i++)
            for (uint32_t j : pairs[i]) hm.put16(j, uint16_t(k.pose[i] - 3));
        // The one joint kept far off. For the rest pose it starts at 0x5800 + 0x3000 = 0x8800 and
        // must come down by 400 to 0x8670, while the thirteen others cover their distance of 3
        // without overshooting.
        hm.put16(B133720_LIMB6_KNEE, uint16_t(k.pose[6] + 0x3000));
        mode(k.mode);
        hm.put8(CTRL + PHASE, k.phase);
        // Mode 8 changes to another arm pose at a count of 240, so the count has to start low for
        // the braced pose to show.
        hm.put16(CTRL + FRAMES, 0);
        ASSERT_TRUE(frame().done());
        for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(word(pairs[i][0]), k.pose[i]) << hex(pairs[i][0]);
        // Stops before the last pair, whose second joint is the far one and is checked on its own
        // below.
        for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(word(pairs[i][1]), k.pose[i]) << hex(pairs[i][1]);
        EXPECT_EQ(word(B133720_LIMB6_KNEE), uint16_t(k.pose[6] + 0x3000 - k.step));
    }
}

// The partial sets: each joint lands on its target from near it, and from
// far above it comes down by its own step.
TEST_F(JointedPose, PartialSetsLandEachJointAndMoveAFarOneByItsStep) {
    // The step belongs to the joint and not to the whole set: in mode 1 step 0 the root and the
    // middle turn by 600, the tip by 800.
    struct Aim {
        uint32_t joint;
        uint16_t target, step;
    };
    // Only the joints in aims are set and compared, so a row states which part of the body its
    // mode or step moves. A word34 of 0xFF00 puts 0xFF in the phase byte and 0 in the byte after
    // it.
    struct Case {
        const char* what;
        uint8_t mode;
        uint16_t word34, frames;  // the step, or the phase and passed-96 bytes
        std::vector<Aim> aims;
    } cases[] = {
        {"mode 6", 6, 0, 0,
         {{B133720_LIMB1_ROOT, 0x8800, 400}, {B133720_LIMB2_ROOT, 0x8800, 400}, {B133720_LIMB1_MID, 0x7000, 400}, {B133720_LIMB2_MID, 0x7000, 400}, {B133720_LIMB1_TIP, 0x1800, 400},
          {B133720_LIMB2_TIP, 0x1800, 400}}},
        {"mode 8 after 240 frames", 8, 0, 240,
         {{B133720_LIMB1_ROOT, 0x9000, 4000}, {B133720_LIMB2_ROOT, 0x9000, 4000}, {B133720_LIMB1_MID, 0x9000, 4000}, {B133720_LIMB2_MID, 0x9000, 4000}, {B133720_LIMB1_TIP, 0x6000, 4000},
          {B133720_LIMB2_TIP, 0x6000, 4000}}},
        {"mode 3 landing", 3, 0x0000, 0, {{B133720_LIMB3_ROOT, 0x9800, 1000}, {B133720_LIMB4_ROOT, 0x9800, 1000}, {B133720_LIMB5_ROOT, 0x9000, 1000}, {B133720_LIMB6_ROOT, 0x9000, 1000}}},
        {"mode 3 jumping", 3, 0xFF00, 0, {{B133720_LIMB3_ROOT, 0xA000, 800}, {B133720_LIMB4_ROOT, 0xA000, 800}, {B133720_LIMB5_ROOT, 0x9800, 800}, {B133720_LIMB6_ROOT, 0x9800, 800}}},
        {"mode 1 step 0", 1, 0, 0, {{B133720_LIMB1_ROOT, 0xC000, 600}, {B133720_LIMB1_MID, 0xC000, 600}, {B133720_LIMB1_TIP, 0, 800}}},
        {"mode 1 step 1", 1, 1, 0, {{B133720_LIMB2_ROOT, 0xC000, 600}, {B133720_LIMB2_MID, 0xC000, 600}, {B133720_LIMB2_TIP, 0, 800}}},
        {"mode 1 step 2", 1, 2, 0, {{B133720_LIMB3_ROOT, 0xA000, 400}, {B133720_LIMB3_KNEE, 0x8000, 400}}},
        {"mode 1 step 3", 1, 3, 0, {{B133720_LIMB4_ROOT, 0xA000, 400}, {B133720_LIMB4_KNEE, 0x8000, 400}}},
        {"mode 1 step 4", 1, 4, 0, {{B133720_LIMB5_ROOT, 0x9800, 400}, {B133720_LIMB5_KNEE, 0x8000, 400}}},
        {"mode 1 step 5", 1, 5, 0, {{B133720_LIMB6_ROOT, 0x9800, 400}, {B133720_LIMB6_KNEE, 0x8000, 400}}},
        {"mode 1 step 6", 1, 6, 0,
         {{B133720_LIMB3_ROOT, 0x8800, 200}, {B133720_LIMB4_ROOT, 0x8800, 200}, {B133720_LIMB3_KNEE, 0x6800, 200}, {B133720_LIMB4_KNEE, 0x6800, 200}, {B133720_LIMB5_ROOT, 0x8000, 200},
          {B133720_LIMB6_ROOT, 0x8000, 200}, {B133720_LIMB5_KNEE, 0x6000, 200}, {B133720_LIMB6_KNEE, 0x6000, 200}, {B133720_LIMB1_ROOT, 0x7800, 600}, {B133720_LIMB1_MID, 0x7800, 600},
          {B133720_LIMB2_ROOT, 0x7800, 600}, {B133720_LIMB2_MID, 0x7800, 600}}},
    };
    for (uint32_t r = 0; r < 3; r++) hm.poke_rom16(POSE_ROM_WALK + 6 * r, 100);  // mode 6 walks the legs after its set
    for (const Case& k : cases) {
        for (const bool far : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (far ? ", far" : ", near"));
            // Some of these modes move the anchor, and mode 3 also takes its course from the
            // height, so each run starts from y 150 again.
            block().anchor_y(fix(150)).write(hm);
            mode(k.mode);
            hm.put16(CTRL + 34, k.word34);
            hm.put16(CTRL + FRAMES, k.frames);
            // Near means 3 below the target. For a tip whose target is 0 that is 0xFFFD, which
            // must go up through the wrap and land on 0. Far means 0x3000 above, from where the
            // same tip comes down to 0x3000 - 800.
            for (const Aim& a : k.aims) hm.put16(a.joint, uint16_t(a.target + (far ? 0x3000 : -3)));
            ASSERT_TRUE(frame().done());
            for (const Aim& a : k.aims)
                EXPECT_EQ(word(a.joint), far ? uint16_t(a.target + 0x3000 - a.step) : a.target) << hex(a.joint);
        }
    }
}

// The approach takes the signed difference: across 0 the short way round.
TEST_F(JointedPose, TheApproachTurnsTheShortWayAcrossZero) {
    // Pose A lies at 0x0100 for the root and 0xFF00 for the middle, and the joints start with the
    // two exchanged. The gap is 0x200 = 512 across zero, although the plain unsigned distance is
    // 0xFE00.
    hm.poke_rom16(POSE_ROM_ARM_A, 0x0100);
    hm.poke_rom16(POSE_ROM_ARM_A + 2, 0xFF00);
    hm.poke_rom16(POSE_ROM_ARM_A + 4, 0x2000);
    hm.poke_rom16(POSE_ROM_ARM_B, 0x0100);
    hm.poke_rom16(POSE_ROM_ARM_B + 2, 0xFF00);
    hm.poke_rom16(POSE_ROM_ARM_B + 4, 0x3000);
    for (uint32_t r = 0; r < 3; r++) hm.poke_rom16(POSE_ROM_WALK + 6 * r, 100);
    joints({{B133720_LIMB1_ROOT, 0xFF00}, {B133720_LIMB1_MID, 0x0100}, {B133720_LIMB1_TIP, 0x2000}, {B133720_LIMB2_ROOT, 0xFF00}, {B133720_LIMB2_MID, 0x0100}, {B133720_LIMB2_TIP, 0x3000}});
    mode(7);
    ASSERT_TRUE(frame().done());
    // Swap flag 0: arm 1 takes pose A at 2000, arm 2 pose B at 400.
    EXPECT_EQ(word(B133720_LIMB1_ROOT), 0x0100);
    EXPECT_EQ(word(B133720_LIMB1_MID), 0xFF00);
    // At 400 a frame arm 2 is still on its way: 0xFF00 + 400 = 0x0090, already past zero and 112
    // short of 0x0100.
    EXPECT_EQ(word(B133720_LIMB2_ROOT), uint16_t(0xFF00 + 400));
    EXPECT_EQ(word(B133720_LIMB2_MID), uint16_t(0x0100 - 400));
    // Swapped: arm 1 takes pose B at 400, arm 2 pose A at 2000.
    joints({{B133720_LIMB1_ROOT, 0xFF00}, {B133720_LIMB2_ROOT, 0xFF00}, {B133720_LIMB1_TIP, 0x2000}, {B133720_LIMB2_TIP, 0x3000}});
    hm.put16(CTRL + SWAPPED, 0xFFFF);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(word(B133720_LIMB1_ROOT), uint16_t(0xFF00 + 400));
    EXPECT_EQ(word(B133720_LIMB2_ROOT), 0x0100);
    // Each tip now heads for the other pose's value, 0x1000 = 4096 away, which neither step covers
    // in one frame, so the two speeds can be told apart.
    EXPECT_EQ(word(B133720_LIMB1_TIP), 0x2000 + 400);
    EXPECT_EQ(word(B133720_LIMB2_TIP), 0x3000 - 2000);
}

TEST_F(JointedPose, Mode7SwapsTheArmsEverySixtyFramesWithoutSound) {
    for (uint32_t r = 0; r < 3; r++) hm.poke_rom16(POSE_ROM_WALK + 6 * r, 100);
    mode(7);
    // The 60th frame: the count goes from 59 to 60, is set back to 0 and turns the swap flag over
    // from 0 to 0xFFFF.
    hm.put16(CTRL + FRAMES, 59);
    hm.put16(CTRL + SWAPPED, 0);
    RowResult r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(word(CTRL + FRAMES), 0);
    EXPECT_EQ(word(CTRL + SWAPPED), 0xFFFF);
    EXPECT_TRUE(played(r).empty());
    // A frame that starts from count 0 is the one on which mode 4 sounds; mode 7 must stay silent
    // there as well as on the swap.
    hm.put16(CTRL + FRAMES, 0);
    r = frame();
    EXPECT_EQ(word(CTRL + FRAMES), 1);
    EXPECT_TRUE(played(r).empty());
}

// ---- mode 1 ---------------------------------------------------------------------------------------

TEST_F(JointedPose, Mode1StepsEndWithTheirSoundsAndAStepEvent) {
    // A step ends when its joints are found on their targets at the start of a frame. It then
    // plays its sound, raises the step event and moves the counter on by 1, all in that same
    // frame.
    struct Case {
        uint16_t step;
        std::vector<std::pair<uint32_t, uint16_t>> set;  // joints put on their targets
        uint8_t sound;
    } cases[] = {
        {0, {{B133720_LIMB1_ROOT, 0xC000}, {B133720_LIMB1_MID, 0xC000}, {B133720_LIMB1_TIP, 0}}, 64},
        {1, {{B133720_LIMB2_ROOT, 0xC000}, {B133720_LIMB2_MID, 0xC000}, {B133720_LIMB2_TIP, 0}}, 64},
        {2, {{B133720_LIMB3_ROOT, 0xA000}, {B133720_LIMB3_KNEE, 0x8000}}, 27},
        {3, {{B133720_LIMB4_ROOT, 0xA000}, {B133720_LIMB4_KNEE, 0x8000}}, 27},
        {4, {{B133720_LIMB5_ROOT, 0x9800}, {B133720_LIMB5_KNEE, 0x8000}}, 27},
        {5, {{B133720_LIMB6_ROOT, 0x9800}, {B133720_LIMB6_KNEE, 0x8000}}, 27},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.step);
        // 0x5000 is none of the targets below, so joints outside the set are off their marks and
        // must not hold the step back.
        all_joints(0x5000);
        for (auto [j, v] : k.set) hm.put16(j, v);
        mode(1);
        hm.put8(B133720_TIP_COLOUR, 0x11);
        hm.put16(CTRL + STEP, k.step);
        RowResult r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(word(CTRL + STEP), k.step + 1);
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), STEP_EVENT);
        // Sounds come out 83 higher than listed here: 64 is heard as 147 and 27 as 110.
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.sound + 83)});
        // The end of step 1, when the second arm is in place, is the one step end that recolours
        // the tips.
        EXPECT_EQ(hm.ram8(B133720_TIP_COLOUR), k.step == 1 ? 0xDE : 0x11);
        // One joint of the set off its target: the step stays.
        hm.put16(k.set.back().first, uint16_t(k.set.back().second + 1));
        hm.put16(CTRL + STEP, k.step);
        hm.put8(RAM_HAND_BOSS.cmd1, 0);
        r = frame();
        EXPECT_EQ(word(CTRL + STEP), k.step);
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0);
        EXPECT_TRUE(played(r).empty());
    }
}

TEST_F(JointedPose, Mode1ClimbsWhileTheArmsRiseThenLeavesByTheTopWhileTheScrollSinks) {
    // Step 6: the legs fold at 200, the arms rise at 600, 2 pixels up a frame.
    all_joints(0x5000);
    // Three arm joints are in place and the fourth is exactly one step of 600 away. It lands in
    // the first frame, and the second frame ends the step.
    joints({{B133720_LIMB1_ROOT, 0x7800}, {B133720_LIMB1_MID, 0x7800}, {B133720_LIMB2_ROOT, 0x7800}, {B133720_LIMB2_MID, 0x7800 - 600}});
    mode(1);
    hm.put16(CTRL + STEP, 6);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(word(B133720_LIMB3_ROOT), 0x5000 + 200);
    EXPECT_EQ(word(B133720_LIMB5_KNEE), 0x5000 + 200);
    EXPECT_EQ(word(B133720_LIMB2_MID), 0x7800);
    EXPECT_EQ(word(CTRL + STEP), 6) << "the arms were not all there at the frame's start";
    EXPECT_EQ(block().anchor_y(), fix(148));
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(word(CTRL + STEP), 7);
    EXPECT_EQ(block().anchor_y(), fix(146));

    // Steps 7 on: stretched out; the scroll sinks by 2 and the anchor rises by 18.
    struct Case {
        int16_t scroll, y;
        int16_t scroll_after, y_after;
        uint16_t step_after;
    } cases[] = {
        {-71, 100, -73, 82, 7},
        {-71, -260, -73, -260, 7},
        {-72, -259, -72, -277, 7},
        {-72, -260, -72, -260, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.scroll);
        SCOPED_TRACE(k.y);
        all_joints(0x4000);
        hm.put16(CTRL + STEP, 7);
        hm.put16(RAM_PF1_POS_Y, uint16_t(k.scroll));
        // The fraction 0x1234 must come through unchanged. It also shows that the limit looks at
        // the integer part, since -260 plus a fraction still counts as having arrived.
        block().anchor_y(fix(k.y) + 0x1234).write(hm);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(s16(RAM_PF1_POS_Y), k.scroll_after);
        EXPECT_EQ(block().anchor_y(), fix(k.y_after) + 0x1234);
        EXPECT_EQ(word(CTRL + STEP), k.step_after);
        EXPECT_EQ(word(B133720_LIMB1_ROOT), 0x4000);
        // The legs turn by 2000 a frame here, against 200 in step 6.
        EXPECT_EQ(word(B133720_LIMB3_ROOT), 0x4000 + 2000);
    }
}

TEST_F(JointedPose, Mode1EndsAtAStepWhoseTableEntryIsNotPositive) {
    // 0 and a value with the sign bit set: the entry is tested as a signed longword, and anything
    // not above 0 ends the sequence.
    for (uint32_t entry : {0u, 0x80000000u}) {
        SCOPED_TRACE(entry);
        // Replaces the entry of step 3, four bytes to an entry, so the sequence ends where the
        // constructor's table would have let it go on.
        hm.poke_rom32(POSE_ROM_SEQUENCE + 4 * 3, entry);
        all_joints(0x1234);
        mode(1);
        hm.put16(CTRL + STEP, 3);
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(block().mode(), 0);
        // The return to mode 0 is announced like a mode change from outside, so the code that
        // follows the mode sees a new one begin.
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), MODE_ENTERED);
        // The table is looked at before the pose, so a sequence that ends leaves the joints where
        // they were.
        for (uint32_t j : ALL_JOINTS) EXPECT_EQ(word(j), 0x1234) << hex(j);
        EXPECT_EQ(word(CTRL + STEP), 3);
    }
}

// ---- modes 2 and 3 -------------------------------------------------------------------------------

TEST_F(JointedPose, Mode2SinksToY144ThenRisesAndLeavesByTheTop) {
    // The entering pose written out in the order of ALL_JOINTS: root, middle and tip for each arm,
    // then root and knee for each of the four legs.
    const std::array<uint16_t, 14> entering = {0x9000, 0x7800, 0x1800, 0x9000, 0x7800, 0x1800, 0xA000,
                                               0x5800, 0xA000, 0x5800, 0x9800, 0x6000, 0x9800, 0x6000};
    const auto put_entering = [&] {
        for (uint32_t i = 0; i < 14; i++) hm.put16(ALL_JOINTS[i], entering[i]);
    };
    mode(2);
    put_entering();
    block().anchor_y(fix(143)).write(hm);
    RowResult r = frame();
    // The anchor sinks by half a pixel a frame, 0x8000 being one half in 16.16.
    EXPECT_EQ(block().anchor_y(), fix(143) + 0x8000);
    EXPECT_EQ(hm.ram8(CTRL + PHASE), 0);
    EXPECT_TRUE(played(r).empty());
    // Height and pose are both reached at the start of this frame, so the phase changes and the
    // anchor stays at 144.
    block().anchor_y(fix(144)).write(hm);
    r = frame();
    EXPECT_EQ(block().anchor_y(), fix(144));
    EXPECT_EQ(hm.ram8(CTRL + PHASE), 0xFF);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BOSS_ALERT + SOUND_ALT_SHIFT});
    // Pose not reached: no phase change.
    put_entering();
    // The height is still 144 and a single knee is far away, so the missing pose alone must keep
    // the phase at 0.
    hm.put16(B133720_LIMB6_KNEE, 0x1000);
    hm.put8(CTRL + PHASE, 0);
    r = frame();
    EXPECT_EQ(hm.ram8(CTRL + PHASE), 0);
    // Second phase.
    hm.put8(CTRL + PHASE, 0xFF);
    // One pixel short of -260, so the anchor makes one more move of 18, to -277. The mode does not
    // end until the next frame finds it beyond the limit, and that frame moves it no further.
    block().anchor_y(fix(-259)).write(hm);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().anchor_y(), fix(-277));
    EXPECT_EQ(block().mode(), 2);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().mode(), 0);
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), MODE_ENTERED);
    EXPECT_EQ(block().anchor_y(), fix(-277));
}

TEST_F(JointedPose, Mode3EasesDownToY156SoundingOnceAt96ThenJumpsAway) {
    mode(3);
    // clear_fields has to follow: the jump speed must start from 0 whatever the object was given
    // here.
    put_obj(hm, 3, 1, GameObj{}.handler(0x133720).parent(HEAD).y(0x12345678));
    clear_fields();
    block().anchor_y(fix(90)).write(hm);
    std::vector<uint8_t> sounds;
    int frames = 0, event_frame = 0;
    std::vector<int32_t> gaps;
    // Runs until the phase byte shows that the landing is over. The bound of 200 turns a landing
    // that never finishes into a failed check and not an endless loop.
    for (; frames < 200 && hm.ram8(CTRL + PHASE) == 0; frames++) {
        const int32_t y = block().anchor_y();
        // Wiped before each frame, so a step event found afterwards was raised by that frame.
        hm.put8(RAM_HAND_BOSS.cmd1, 0);
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        for (uint8_t s : played(r)) sounds.push_back(s);
        if (hm.ram8(RAM_HAND_BOSS.cmd1) & STEP_EVENT) event_frame = frames;
        // The move is an eighth of what is left to y 156, which is 0x9C0000 in 16.16. From 90 the
        // first move is 66 / 8 = 8.25 pixels, and the moves get smaller as the gap closes.
        const int32_t left = 0x9C0000 - y;
        ASSERT_EQ(block().anchor_y(), y + (left >> 3)) << frames;
        gaps.push_back(left);
    }
    // The checks below read the last gap and the one before it, so there must be two.
    ASSERT_GE(gaps.size(), 2u);
    EXPECT_LE(int16_t(uint32_t(gaps.back()) >> 16), 0) << "the landing ends on the first gap whose integer is 0";
    EXPECT_GT(int16_t(uint32_t(gaps[gaps.size() - 2]) >> 16), 0);
    EXPECT_EQ(sounds, std::vector<uint8_t>{37 + 83});
    // Frames are counted from 0 here: frame 0 starts at 90 and moves to 98.25, and frame 1 is the
    // first to start past 96.
    EXPECT_EQ(event_frame, 1) << "y passes 96 after the first frame's move";
    EXPECT_EQ(hm.ram8(CTRL + PASSED_96), 0xFF);
    EXPECT_EQ(block().anchor_py(), 155) << "the integer of the gap reaches 0 at 156 less a fraction";
    EXPECT_EQ(hm.ram32(CTRL + JUMP_SPEED), 0u);

    // The jump: up by a speed that grows by 1/8 pixel a frame; mode 0 once it passes 2.
    const int32_t start = block().anchor_y();
    int32_t rise = 0;
    for (frames = 0; frames < 100 && block().mode() == 3; frames++) {
        ASSERT_TRUE(frame().done());
        // The frame's rise is the speed before it grows: 0 on the first frame, then 0x2000 more on
        // each one after it.
        rise += frames * 0x2000;
    }
    // 24 increases of 1/8 make 3 pixels, the first speed whose integer is above 2. The rises of 0
    // to 23 eighths add up to 276 / 8 = 34.5 pixels.
    EXPECT_EQ(frames, 24);
    EXPECT_EQ(block().anchor_y(), start - rise);
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1) & MODE_ENTERED, MODE_ENTERED);
}

// ---- mode 4 ---------------------------------------------------------------------------------------

TEST_F(JointedPose, Mode4AimsBothArmsTurningOneWayAndSoundsEachSixtyFrames) {
    // The player so that both aims fall in the first quadrant of the table.
    block().anchor_x(fix(100)).anchor_y(fix(100)).write(hm);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(119));
    // The angles are a byte wide and are moved up to the high byte of a joint word, so the low
    // byte of each aim is 0.
    const uint16_t a = uint16_t(angle_of(47, 20) << 8), b = uint16_t(angle_of(1, 20) << 8);
    // The aim b mirrored about the vertical half turn: arm 2's tip heads for it in both states,
    // and in the swapped state its root and middle do too.
    const uint16_t t = uint16_t(0x8000 - b);
    // If both aims were the same, an arm that took the wrong one would go unnoticed.
    ASSERT_NE(a, b);
    mode(4);

    // Not swapped: arm 1 turns down toward A by at most 2000; arm 2 up toward B - 0x8000 by 400.
    joints({{B133720_LIMB1_ROOT, uint16_t(a + 3000)}, {B133720_LIMB1_MID, uint16_t(a - 10)}, {B133720_LIMB1_TIP, uint16_t(a + 3000)},
            {B133720_LIMB2_ROOT, uint16_t(b - 0x8000 - 300)}, {B133720_LIMB2_MID, uint16_t(b - 0x8000 + 10)}, {B133720_LIMB2_TIP, uint16_t(t - 1000)}});
    hm.put16(CTRL + FRAMES, 0);
    hm.put16(CTRL + SWAPPED, 0);
    RowResult r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(word(B133720_LIMB1_ROOT), uint16_t(a + 1000));
    // Turning is one way only here: 10 past the target the joint goes on downward by the full 2000
    // instead of stepping back, unlike the shortest-way approach of the other modes.
    EXPECT_EQ(word(B133720_LIMB1_MID), uint16_t(a - 10 - 2000)) << "10 past the target it goes on round";
    EXPECT_EQ(word(B133720_LIMB1_TIP), uint16_t(a + 1000));
    // 300 short of its target and turning by 400, it stops on the target and does not overshoot.
    EXPECT_EQ(word(B133720_LIMB2_ROOT), uint16_t(b - 0x8000));
    EXPECT_EQ(word(B133720_LIMB2_MID), uint16_t(b - 0x8000 + 10 + 400));
    EXPECT_EQ(word(B133720_LIMB2_TIP), uint16_t(t - 600));
    // The sound belongs to the frame that starts from count 0.
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_AIM + SOUND_ALT_SHIFT});
    EXPECT_EQ(word(CTRL + FRAMES), 1);

    // Swapped: arm 1 turns up toward -A by 400; arm 2 down toward T by 2000.
    joints({{B133720_LIMB1_ROOT, uint16_t(-a - 1000)}, {B133720_LIMB1_MID, uint16_t(-a + 10)}, {B133720_LIMB1_TIP, uint16_t(a - 500)},
            {B133720_LIMB2_ROOT, uint16_t(t + 1500)}, {B133720_LIMB2_MID, uint16_t(t - 10)}, {B133720_LIMB2_TIP, uint16_t(t + 2500)}});
    // The last frame of the swapped period: the count wraps to 0 and the flag turns back to 0.
    // There is no sound yet, since this frame did not start from 0.
    hm.put16(CTRL + FRAMES, 59);
    hm.put16(CTRL + SWAPPED, 0xFFFF);
    r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(word(B133720_LIMB1_ROOT), uint16_t(-a - 1000 + 400));
    EXPECT_EQ(word(B133720_LIMB1_MID), uint16_t(-a + 10 + 400));
    EXPECT_EQ(word(B133720_LIMB1_TIP), uint16_t(a - 100));
    EXPECT_EQ(word(B133720_LIMB2_ROOT), t) << "within 2000 of its target it stops there";
    EXPECT_EQ(word(B133720_LIMB2_MID), uint16_t(t - 10 - 2000));
    EXPECT_EQ(word(B133720_LIMB2_TIP), uint16_t(t + 500));
    EXPECT_TRUE(played(r).empty());
    EXPECT_EQ(word(CTRL + FRAMES), 0);
    EXPECT_EQ(word(CTRL + SWAPPED), 0);
}

// ---- mode 8 ---------------------------------------------------------------------------------------

TEST_F(JointedPose, Mode8ClearsBit1OnThe241stFrameAndBit0OnThe242nd) {
    mode(8, true);
    all_joints(0x8000);
    std::vector<uint8_t> cmd0_by_frame;
    // Frame f is stored at index f - 1, which is why frame 241 is read from index 240 below.
    for (int f = 1; f <= 243; f++) {
        ASSERT_TRUE(frame().done());
        cmd0_by_frame.push_back(hm.ram8(RAM_HAND_BOSS.cmd0));
    }
    EXPECT_EQ(cmd0_by_frame[239], 0x03);  // frame 240
    EXPECT_EQ(cmd0_by_frame[240], 0x01);  // frame 241
    EXPECT_EQ(cmd0_by_frame[241], 0x00);  // frame 242
    // The count stops at 240, so the later part of the mode stays in force however long it runs.
    EXPECT_EQ(word(CTRL + FRAMES), 240);
    // After 240 frames the arms snap to their raised set at 4000.
    for (uint32_t j : {B133720_LIMB1_ROOT, B133720_LIMB2_ROOT, B133720_LIMB1_MID, B133720_LIMB2_MID}) EXPECT_EQ(word(j), 0x9000) << hex(j);
    // The tips had 240 frames to come down from 0x8000 to the braced 0x0800, which takes 77 at 400
    // a frame. Frames 241 to 243 then add three steps of 4000, giving 0x36E0 on the way to 0x6000.
    for (uint32_t j : {B133720_LIMB1_TIP, B133720_LIMB2_TIP}) EXPECT_EQ(word(j), 0x0800 + 3 * 4000) << "on its way at 4000 a frame";
    EXPECT_EQ(word(B133720_LIMB3_ROOT), 0x8800) << "the legs keep the braced pose";
}

// ---- walk -------------------------------------------------------------------------------------------

class JointedWalk : public JointedPose {
protected:
    JointedWalk() {
        // Three records, each naming itself in its targets.
        const uint16_t rec[3][3] = {{4, 0x1100, 0x2100}, {3, 0x1200, 0x2200}, {5, 0x1300, 0x2300}};
        for (uint32_t r = 0; r < 3; r++)
            for (uint32_t w = 0; w < 3; w++) hm.poke_rom16(POSE_ROM_WALK + 6 * r + 2 * w, rec[r][w]);
        mode(6);
        joints({{B133720_LIMB1_ROOT, 0x8800}, {B133720_LIMB2_ROOT, 0x8800}, {B133720_LIMB1_MID, 0x7000}, {B133720_LIMB2_MID, 0x7000}, {B133720_LIMB1_TIP, 0x1800}, {B133720_LIMB2_TIP, 0x1800}});
    }
    // phase is the byte offset of the record, 0, 6 or 12, and counter the frames already walked on
    // it; both are written as the previous frame would have left them.
    void slot(uint32_t i, uint16_t phase, uint16_t counter) {
        hm.put16(CTRL + WALK_SLOTS + 4 * i, phase);
        hm.put16(CTRL + WALK_SLOTS + 4 * i + 2, counter);
    }
    uint16_t phase(uint32_t i) const { return word(CTRL + WALK_SLOTS + 4 * i); }
    uint16_t counter(uint32_t i) const { return word(CTRL + WALK_SLOTS + 4 * i + 2); }
};

// Each frame turns the joint by what is left divided by the frames left, so the shares come out
// equal: 100 / 4, 75 / 3, 50 / 2 and 25 / 1 are all 25, and the last one lands exactly on the
// target.
TEST_F(JointedWalk, AJointCoversItsWayInEqualSharesAndThePhaseMovesOn) {
    for (uint32_t i = 0; i < 4; i++) slot(i, 0, 0);
    joints({{B133720_LIMB3_ROOT, 0x1100 - 100}, {B133720_LIMB3_KNEE, 0x2100 + 100}, {B133720_LIMB4_ROOT, 0x1100}, {B133720_LIMB4_KNEE, 0x2100}, {B133720_LIMB5_ROOT, 0x1100}, {B133720_LIMB5_KNEE, 0x2100},
            {B133720_LIMB6_ROOT, 0x1100}, {B133720_LIMB6_KNEE, 0x2100}});
    std::vector<uint16_t> roots;
    for (int f = 0; f < 4; f++) {
        ASSERT_TRUE(frame().done());
        roots.push_back(word(B133720_LIMB3_ROOT));
        EXPECT_EQ(word(B133720_LIMB3_KNEE), 0x2100 + 100 - 25 * (f + 1));
    }
    EXPECT_EQ(roots, (std::vector<uint16_t>{0x1100 - 75, 0x1100 - 50, 0x1100 - 25, 0x1100}));
    // Walking forward, legs 3 and 5 go on to record 1, legs 4 and 6 back to record 2.
    EXPECT_EQ(phase(0), 6);
    // Going back from record 0 wraps to record 2, at offset 12.
    EXPECT_EQ(phase(1), 12);
    EXPECT_EQ(phase(2), 6);
    EXPECT_EQ(phase(3), 12);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(counter(i), 0);
    // Walking back the other way round; the wraps at both ends.
    hm.put8(RAM_HAND_BOSS.cmd1, WALK_BACK);
    // Slots 0 and 1 stand on the last frame of their records, 3 of 4 and 4 of 5, and change record
    // now. Slots 2 and 3 are in the middle of theirs and just count on. With the direction
    // reversed, slot 0 goes back from 0 to 12 and slot 1 forward from 12 to 0.
    slot(0, 0, 3);
    slot(1, 12, 4);
    slot(2, 6, 0);
    slot(3, 0, 1);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(phase(0), 12);
    EXPECT_EQ(phase(1), 0);
    EXPECT_EQ(counter(2), 1);
    EXPECT_EQ(phase(3), 0);
    EXPECT_EQ(counter(3), 2);
}

TEST_F(JointedWalk, TheShareDividesSignedTruncatingTowardZero) {
    // 101 over 2 frames gives 50, and -101 gives -50, where an arithmetic shift would give -51.
    // With counter 1 of 4 there are three frames left, and 101 / 3 is 33.
    struct Case {
        const char* what;
        uint16_t counter;
        uint16_t joint;
        uint16_t after;
    } cases[] = {
        {"frames left 2", 2, 0x1100 - 101, uint16_t(0x1100 - 101 + 50)},
        {"frames left 2, the other sign", 2, 0x1100 + 101, uint16_t(0x1100 + 101 - 50)},
        {"frames left 3", 1, 0x1100 + 101, uint16_t(0x1100 + 101 - 33)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (uint32_t i = 0; i < 4; i++) slot(i, 0, 0);
        for (uint32_t j : {B133720_LIMB4_ROOT, B133720_LIMB5_ROOT, B133720_LIMB6_ROOT}) hm.put16(j, 0x1100);
        for (uint32_t j : {B133720_LIMB3_KNEE, B133720_LIMB4_KNEE, B133720_LIMB5_KNEE, B133720_LIMB6_KNEE}) hm.put16(j, 0x2100);
        // Written after the loop, because the loop resets all four slots; the other legs already
        // stand on their targets, so leg 3 is the one that turns.
        slot(0, 0, k.counter);
        hm.put16(B133720_LIMB3_ROOT, k.joint);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(word(B133720_LIMB3_ROOT), k.after);
    }
}

// A counter already at or past the record's frames leaves a divisor of 0
// or less, which is left open: the frame declines, or the joint takes the
// signed quotient or goes the whole way (a divisor of 1).
TEST_F(JointedWalk, AShareWithNoFramesLeftIsLeftOpen) {
    // With a counter of 6 out of 4 the divisor is -2: a way of 101 gives -50, so the joint moves
    // away from its target. In the last row -32768 / -1 does not fit a signed word, but adding
    // 0x8000 in 16 bits still lands on 0x1100, the same as going the whole way.
    struct Case {
        const char* what;
        uint16_t counter;
        uint16_t joint;
        std::vector<uint16_t> allowed;
    } cases[] = {
        {"frames left 0", 4, 0x1100 - 101, {0x1100}},
        {"frames left -2", 6, 0x1100 - 101, {uint16_t(0x1100 - 101 - 50), 0x1100}},
        {"-32768 over -1", 5, 0x1100 + 0x8000, {0x1100}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (uint32_t i = 0; i < 4; i++) slot(i, 0, 0);
        for (uint32_t j : {B133720_LIMB4_ROOT, B133720_LIMB5_ROOT, B133720_LIMB6_ROOT}) hm.put16(j, 0x1100);
        for (uint32_t j : {B133720_LIMB3_KNEE, B133720_LIMB4_KNEE, B133720_LIMB5_KNEE, B133720_LIMB6_KNEE}) hm.put16(j, 0x2100);
        slot(0, 0, k.counter);
        hm.put16(B133720_LIMB3_ROOT, k.joint);
        const RowResult r = frame();
        // Declining is one of the accepted results; the joint is then not compared, since the
        // frame was not carried out here.
        if (r.declined()) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_NE(std::find(k.allowed.begin(), k.allowed.end(), word(B133720_LIMB3_ROOT)), k.allowed.end()) << hex(word(B133720_LIMB3_ROOT));
    }
}

TEST_F(JointedPose, TheControllerFreesItselfOnceTheHeadsKillFlagIsSet) {
    mode(0);
    hm.put8(HEAD + KILL, 1);
    ASSERT_TRUE(frame().done());
    EXPECT_TRUE(obj_is_free(hm, 3, 1));
    // From 0 the signed way to 0x8800 is negative, so the root turns downward and one step of 400
    // wraps it to 0xFE70.
    EXPECT_EQ(word(B133720_LIMB1_ROOT), uint16_t(-400)) << "the frame's mode ran first";
}

}  // namespace

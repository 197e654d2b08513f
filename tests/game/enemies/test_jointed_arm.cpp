// The body with its jointed arm through their object rows, and the
// retaliating formation member and its waiting leader through their
// register-form rows, on fabricated records, tables and scripts.
#include <algorithm>
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_2/fn_0F618A.h"
#include "game/enemies/stage_enemies_2/obj_0F5AFE.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DA64C.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"

namespace {

using namespace tq_test;

// These addresses serve twice: as the handler value stored in a record and as the row to run. BODY
// and ARM_START go through run_obj, while LEADER_WAIT and MEMBER go through run_fn, which also
// hands back registers.
constexpr uint32_t BODY = 0x0F5AFE, ARM_START = 0x0F5CF6, LEADER_WAIT = 0x0F618A, MEMBER = 0x0F61C8;
// The member reaches these three addresses itself, so the Retaliators constructor has to put its
// data exactly here. The tests then recognise the state by which table or script the record points
// to.
constexpr uint32_t FLYING_TABLE = 0x0F6590, HIT_TABLE = 0x0F65CC, HIT_SCRIPT = 0x0F6554;
// Places for the made-up data. The sixteen frames of 8 bytes end at 0x0E0080, well short of CHAIN,
// so the blocks do not overlap.
constexpr uint32_t FRAMES = 0x0E0000, CHAIN = 0x0E0400, ARM_TABLE = 0x0E0500, WAIT_SCRIPT = 0x0E0600;
constexpr uint32_t NO_OFFSET = 0x0E0700;  // fire point {0, 0}
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
// A different tile per frame lets a list of drawn tiles tell which frames were drawn and in what
// order.
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x100 + i); }

// Byte offsets into an object record. LIFE, WANDER and COOL are single bytes, TARGET is a word in
// whole degrees, and JOINTS starts four longs in 16.16 degrees, so the last joint is at 100.
constexpr uint32_t LIFE = 6, WANDER = 34, COOL = 35, TARGET = 80, JOINTS = 88;
constexpr uint32_t P = obj_addr(5, 0), A = obj_addr(5, 1);

// Builds a 16.16 angle: deg(289, 0x8000) is 0x01218000, or 289.5 degrees. The shift binds tighter
// than the or, so the fraction fills the low word.
uint32_t deg(uint32_t whole, uint32_t fraction = 0) { return whole << 16 | fraction; }

class JointedArm : public GroundTest {
protected:
    JointedArm() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), tile(i));
        // The chain is a list of four frame pointers. An arm's frame field holds the address of
        // this list, not of a single frame.
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom32(CHAIN + 4 * i, frame(1 + i));  // segments 1-3, hand 4
        put_behaviour(hm, ARM_TABLE, {{200, 0x0011, CHAIN, NO_OFFSET}}, 0);
        // The 90 differs from the 200 in ARM_TABLE, so the start test can tell from the timer that
        // this entry was taken.
        put_behaviour(hm, JOINTED_ARM_FIRST_ENTRY, {{90, 0x0012, CHAIN, NO_OFFSET}}, 0);
        put_script(hm, WAIT_SCRIPT, {{OP_WAIT, frames_operand(4000)}});
        put_mover(hm, JOINTED_ARM_BODY_RECORD, {.hp = 20});
        // The bias of -1000 keeps the hand from firing in tests about other things. Tests that
        // want a shot poke 300 over it.
        put_mover(hm, JOINTED_ARM_RECORD, {.hp = 15, .aim_min = 0, .aim_max = 400, .fire_bias = -1000, .fire_delay = 0x0009});
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(0); });
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(-1000); });
        hm.poke_rom32(NO_OFFSET, 0);
        // 0x00024000 is 2.25 pixels a frame, so even one frame of following it would show in a
        // position check.
        hm.put32(RAM_SCROLL_VEL, 0x00024000);  // the x scroll, which neither body nor member follows
    }
    // A living body at (160, 60) whose script is one long wait. It stays where it is put, and the
    // expected positions can be worked out from those two numbers.
    GameObj body() const {
        return GameObj{}
            .handler(BODY)
            .timer_byte(1)
            .param(work_block(5, 0))
            .pos_x(fix(160))
            .pos_y(fix(60))
            .x(fix(160))
            .y(fix(60))
            .hp(fix(20))
            .frame(frame(9))
            .colour(0x21)
            .base_colour(0x21)
            .behaviour(ARM_TABLE)
            .behaviour_timer(100)
            .script(WAIT_SCRIPT)
            .move_op(OP_WAIT)
            .move_count(4000)
            .item(5);
    }
    // An arm whose joints stand at 150 degrees, no new target due for a while.
    GameObj arm(uint16_t target = 150) const {
        // The position (1, 1) is far from the body, so the hand's position check passes only if
        // the run writes x and y. The 255 keeps the target from being redrawn during the 150
        // frames of the settling test.
        GameObj a = GameObj{}
                        .handler(JOINTED_ARM_MAIN)
                        .timer_byte(1)
                        .parent(P)
                        .x(fix(1))
                        .y(fix(1))
                        .hp(fix(15))
                        .frame(CHAIN)
                        .behaviour(ARM_TABLE)
                        .behaviour_timer(100)
                        .fire_point(NO_OFFSET)
                        .player_index(255)
                        .aux(9);
        a.put<uint16_t>(TARGET, target);
        for (uint32_t i = 0; i < 4; i++) a.put<uint32_t>(JOINTS + 4 * i, deg(150));
        return a;
    }
    // The arm finds its body through its parent field, which holds P, so the body must sit in slot
    // 0 of group 5 whenever the arm row runs.
    void pair(uint16_t target = 150) {
        put_obj(hm, 5, 0, body());
        put_obj(hm, 5, 1, arm(target));
    }
    // A fresh pool, the vortex and the clear-all flag as given, no score yet.
    void end_scene(bool vortex, bool clear_all) {
        // Clearing the pool first means a later count of live explosions or items sees nothing but
        // what the row under test spawned. Callers must therefore put their own objects in after
        // this call.
        pool_all_free(hm);
        hm.put8(RAM_BOMB_STATE, vortex ? BOMB_VORTEX : 0);
        hm.put8(RAM_GAME_FLAGS, clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    }
    // Returns the full 16.16 value; shift right by 16 for whole degrees.
    uint32_t joint(uint32_t i) const { return hm.ram32(A + JOINTS + 4 * i); }
    uint8_t byte(uint32_t a, uint32_t off) const { return hm.ram8(a + off); }
};

// ---- the arm ------------------------------------------------------------------

TEST_F(JointedArm, EachJointSettlesWithinThirtyDegreesOfTheOneBeforeIt) {
    // The first joint is held to 120..180, and each later one to 30 degrees either side of the
    // joint before it. With target 200 the first stops at 180, which lets the second range over
    // 150..210 and reach 200 itself.
    struct Case {
        uint16_t target;
        uint32_t settled[4];
    } cases[] = {
        {200, {180, 200, 200, 200}},  // the first joint stops at the nearer limit 150 + 30
        {100, {120, 100, 100, 100}},
        {10, {120, 90, 60, 30}},  // 10 - 150 is 220 round the circle: the lower limit each time
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.target);
        pair(k.target);
        // 150 frames are enough for all four. The first joint turns 30000/65536 of a degree a
        // frame, so its 30 degrees take 66 frames. The others turn two, three and four times as
        // fast, and cover up to 60, 90 and 120 degrees in the same time.
        for (int n = 0; n < 150; n++) {
            // The sprite pointer goes back to the start before each frame. Otherwise the five
            // sprites drawn per frame would run on through 750 entries.
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            ASSERT_TRUE(run_obj(JOINTED_ARM_MAIN, A).done()) << n;
        }
        // Whole degrees are compared because a joint that snaps onto its goal keeps whatever
        // fraction it had.
        for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(joint(i) >> 16, k.settled[i]) << "joint " << i;
    }
}

TEST_F(JointedArm, JointsTurnByTheirRatesWrapThroughZeroAndSnapOntoTheGoal) {
    // One frame is run per case and all 32 bits are compared. The rates are 30000, 60000, 90000
    // and 120000 for joints 0 to 3. In the case through zero, 0x3333 - 60000 wraps as an unsigned
    // value and adding deg(360) brings it back to about 359.28 degrees.
    struct Case {
        const char* what;
        uint16_t target;
        uint32_t before[4];
        uint32_t after[4];
    } cases[] = {
        {"each joint its own rate", 160,
         {deg(150), deg(150), deg(150), deg(150)},
         {deg(150) + 30000, deg(150) + 60000, deg(150) + 90000, deg(150) + 120000}},
        // Joint 3 is half a degree short: its whole degree becomes the goal's, its fraction stays.
        {"a short way snaps", 160,
         {deg(150), deg(150), deg(150), deg(159, 0x8000)},
         {deg(150) + 30000, deg(150) + 60000, deg(150) + 90000, deg(160, 0x8000)}},
        // Joint 1 at 0.2 degrees is 200 round from its goal: it turns down past 0.
        {"down through zero", 200,
         {deg(180), deg(0, 0x3333), deg(180), deg(180)},
         {deg(180), deg(0, 0x3333) - 60000 + deg(360), deg(180) + 90000, deg(180) + 120000}},
        // Bases near 0 give arcs that wrap: joint 1's base 10 allows 340..40, joint 2's
        // base 349 allows 319..19; a target of 200 lies outside both, on their lower side.
        {"arcs through zero, target outside", 200,
         {deg(10), deg(350), deg(319), deg(289, 0x8000)},
         {deg(10) + 30000, deg(350) - 60000, deg(319), deg(289, 0x8000)}},
        // Targets of 30 and 350 lie inside joint 1's arc 340..40 on either side of 0:
        // joint 1, on the target already, only takes its whole degree.
        {"arc through zero, target inside above 0", 30,
         {deg(10), deg(30, 0x4000), deg(319), deg(289, 0x8000)},
         {deg(10) + 30000, deg(30, 0x4000), deg(319) + 90000, deg(289, 0x8000) + 120000}},
        {"arc through zero, target inside below 360", 350,
         {deg(10), deg(350, 0x4000), deg(319), deg(289, 0x8000)},
         {deg(10) + 30000, deg(350, 0x4000), deg(319) + 90000, deg(289, 0x8000) + 120000}},
        // Joint 2's base 349 allows 319..19: a target of 10 lies inside it.
        {"arc through zero above 359", 10,
         {deg(10), deg(349), deg(10, 0x2000), deg(289, 0x8000)},
         {deg(10) + 30000, deg(349) + 60000, deg(10, 0x2000), deg(289, 0x8000) + 120000}},
        // A target exactly 180 round from the base goes to the lower limit.
        {"half way round", 330,
         {deg(150), deg(150), deg(150), deg(150)},
         {deg(150) - 30000, deg(150) - 60000, deg(150) - 90000, deg(150) - 120000}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pair(k.target);
        // Overwrites the 150 degrees from pair(). A joint's range is taken from the joint before
        // it after that one has turned: joint 1 goes from 350 to 349.08, so joint 2 is limited at
        // 349 - 30 = 319 and stays there. Taking the old 350 would give 320 and move it.
        for (uint32_t i = 0; i < 4; i++) hm.put32(A + JOINTS + 4 * i, k.before[i]);
        ASSERT_TRUE(run_obj(JOINTED_ARM_MAIN, A).done());
        for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(joint(i), k.after[i]) << "joint " << i;
    }
}

TEST_F(JointedArm, TheArmDrawsItsChainFromTheBodyThenTheBodyAndRegistersTheHand) {
    pair(160);
    ASSERT_TRUE(run_obj(JOINTED_ARM_MAIN, A).done());
    // Running the arm row alone draws the body as well: tile 9 is the body's frame and comes after
    // the four chain tiles. The order of the list is part of what is checked.
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{tile(1), tile(2), tile(3), tile(4), tile(9)}));
    // Walking the four pointers must not move the frame field, which has to point at the start of
    // the chain again for the next frame.
    EXPECT_EQ(obj(A).frame(), CHAIN);
    EXPECT_EQ(obj(A).colour(), 0x21);
    // The chain starts 3 left of and 1 below the body's (160, 60). The sums are kept in 64 bits
    // and narrowed at the comparison.
    int64_t x = int64_t(fix(157)), y = int64_t(fix(61));
    for (uint32_t i = 0; i < 4; i++) {
        // The joints are read after the run, so this expects the arm to turn them before it places
        // the hand. After one frame from 150 towards 160 the whole degrees are 150, 150, 151 and
        // 151, so the order makes a difference.
        const uint32_t a = joint(i) >> 16;
        // The three segments are 6 units long and the hand 5. Each unit adds one direction table
        // entry, with the y entry DIR_Y_OFFSET further on than the x entry.
        const int64_t units = i < 3 ? 6 : 5;
        x += units * dir_entry(1, a);
        y += units * dir_entry(1, a + DIR_Y_OFFSET);
    }
    // The hand's record position lies 6 left of and 5 above the point where the chain ends.
    x -= fix(6);
    y -= fix(5);
    EXPECT_EQ(obj(A).x(), int32_t(x));
    EXPECT_EQ(obj(A).y(), int32_t(y));
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{A});
}

TEST_F(JointedArm, ANewTargetComesEverySixtyFramesFromThreeDraws) {
    pair(160);
    // A count of 1 runs out in this frame, so the new target is drawn at once.
    hm.put8(A + WANDER, 1);
    hm.put16(RAM_RNG3_SEED, 0x2345);
    uint32_t r[3];
    // Makes the three draws ahead of the run with the same generator. The seed is then put back,
    // so the arm sees the same numbers in the same order.
    for (uint32_t& v : r) v = Rng_Mix1D60(&ctx) & 0xFF;
    hm.put16(RAM_RNG3_SEED, 0x2345);
    ASSERT_TRUE(run_obj(JOINTED_ARM_MAIN, A).done());
    // The sum of the masked draws is at most 255 + 63 + 31 = 349, so a target stays below 360
    // without wrapping.
    EXPECT_EQ(hm.ram16(A + TARGET), r[0] + (r[1] & 0x3F) + (r[2] & 0x1F));
    EXPECT_EQ(byte(A, WANDER), 60);
}

TEST_F(JointedArm, TheHandFiresWhenItsCoolDownRunsOut) {
    // Both 0 and 1 fire, so a count already at zero does not wrap round to 255. After firing the
    // count is 9, the record's fire_delay; a count of 2 just drops to 1.
    struct Case {
        uint8_t cool;
        bool fires;
        uint8_t cool_after;
    } cases[] = {{0, true, 9}, {1, true, 9}, {2, false, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.cool));
        // Empties the pool for each case so that a shot left from the case before is not counted
        // again.
        pool_all_free(hm);
        pair(160);
        hm.put8(A + COOL, k.cool);
        hm.poke_rom16(JOINTED_ARM_RECORD + MOVER_FIRE_BIAS, 300);  // the rank table of 0x0D09B8 makes every draw fire
        ASSERT_TRUE(run_obj(JOINTED_ARM_MAIN, A).done());
        EXPECT_EQ(byte(A, COOL), k.cool_after);
        const std::vector<uint32_t> shots = live(9, CHARGED_STATE_START);
        ASSERT_EQ(shots.size(), k.fires ? 1u : 0u);
        if (!k.fires) continue;
        // The hand's shot carries 1 in this launch word, while the formation's shots further down
        // carry 0.
        EXPECT_EQ(hm.ram16(shots[0] + 16), 1);
        EXPECT_EQ(hm.ram16(shots[0] + 54), 7);
        EXPECT_EQ(obj(shots[0]).parent(), A);
        EXPECT_EQ(obj(shots[0]).param(), 0u);
    }
}

TEST_F(JointedArm, HitsOnTheArmCountOnTheBodyWhileItHasNoneOfItsOwn) {
    // A marker value: the test follows whether it is copied from the arm's hit partner into the
    // body's.
    constexpr uint32_t SHOT_OBJ = 0x412345;
    // A hit passes to the body only if the body has no hit pending and still has hit points;
    // otherwise it stays on the arm. When it passes while the arm is at 0, the body's hit points
    // go to 0 and the arm is refilled to the record's 15.
    struct Case {
        const char* what;
        uint8_t body_hit;
        int32_t body_hp, arm_hp;
        uint8_t body_hit_after, arm_hit_after;
        int32_t body_hp_after, arm_hp_after;
    } cases[] = {
        {"relayed", 0, fix(20), fix(4), 1, 0, fix(20), fix(4)},
        {"the arm worn out ends the body", 0, fix(20), 0, 1, 0, 0, fix(15)},
        {"the body has its own hit", 2, fix(20), 0, 2, 1, fix(20), 0},
        {"the body has no hit points left", 0, 0, fix(4), 0, 1, 0, fix(4)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pair(160);
        put_obj(hm, 5, 0, body().hit_by(k.body_hit).hp(k.body_hp).hit_partner(PLAYER1_REC));
        put_obj(hm, 5, 1, arm(160).hit_by(1).hit_partner(SHOT_OBJ).hp(k.arm_hp));
        ASSERT_TRUE(run_obj(JOINTED_ARM_MAIN, A).done());
        EXPECT_EQ(obj(P).hit_by(), k.body_hit_after);
        // A body hit value of 1 after the run can only have come from the arm, since the body
        // starts with 0 or 2. In the other cases its own partner must be left alone.
        EXPECT_EQ(obj(P).hit_partner(), k.body_hit_after == 1 ? SHOT_OBJ : PLAYER1_REC);
        EXPECT_EQ(obj(A).hit_by(), k.arm_hit_after);
        EXPECT_EQ(obj(P).hp(), k.body_hp_after);
        EXPECT_EQ(obj(A).hp(), k.arm_hp_after);
    }
}

TEST_F(JointedArm, TheArmExplodesWithItsDestroyedBodyAndFollowsOneThatIsGone) {
    pair();
    // The arm learns the body's fate from this byte: 0 means destroyed and 255 means gone without
    // an explosion. The two halves of this test cover one value each.
    hm.put8(P + LIFE, 0);
    // The last joint stands at 211.25 degrees. The explosion takes its heading from the whole
    // part, 211.
    hm.put32(A + JOINTS + 12, deg(211, 0x4000));
    // Reads the record back and changes just the position, so the joint angle set above is kept.
    put_obj(hm, 5, 1, obj(A).x(fix(40)).y(fix(50)));
    ASSERT_TRUE(run_obj(JOINTED_ARM_MAIN, A).done());
    EXPECT_EQ(obj(A).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(A).frame(), JOINTED_ARM_LOOSE_ARM_FRAME);
    EXPECT_EQ(byte(A, 6), 0);
    const std::vector<uint32_t> blasts = live(3, EXPL_STATE_DESTROYED_SPREAD);
    ASSERT_EQ(blasts.size(), 1u);
    // The explosion appears 7 right of and 7 below the arm's own (40, 50), not at the body.
    EXPECT_EQ(obj(blasts[0]).x(), fix(47));
    EXPECT_EQ(obj(blasts[0]).y(), fix(57));
    EXPECT_EQ(hm.ram16(blasts[0] + 88), 211);
    EXPECT_EQ(hm.ram16(blasts[0] + 96), 10);

    pool_all_free(hm);
    pair();
    hm.put8(P + LIFE, 255);
    ASSERT_TRUE(run_obj(JOINTED_ARM_MAIN, A).done());
    EXPECT_EQ(obj(A).handler(), COLL_STATE_DYING_OFF_VORTEX);
    EXPECT_EQ(obj(A).frame(), JOINTED_ARM_LOOSE_ARM_FRAME);
    EXPECT_TRUE(live(3, EXPL_STATE_DESTROYED_SPREAD).empty());
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
}

TEST_F(JointedArm, AnOversizedChainFrameDeclinesBeforeAnythingIsDrawn) {
    // This is the third pointer of the chain, so two good frames come before the oversized one.
    // The arm has to measure the whole chain before drawing, or those two would already be in the
    // sprite list when it declines.
    hm.poke_rom32(CHAIN + 8, 0x0E0800);
    put_grid_frame(hm, 0x0E0800, 0, 0, 0x300);  // 65536 x 65536 cells
    pair(160);
    EXPECT_TRUE(declined_clean(run_obj(JOINTED_ARM_MAIN, A)));
}

TEST_F(JointedArm, TheArmStartTakesItsRecordFirstEntryAndADrawnTarget) {
    // Seed 0 steps to 1, whose high byte is 0: the target is 0 but the wander count is raised to
    // 1. Seed 0x2345 steps to 0xB05A, so both become 0xB0, or 176.
    for (const uint16_t seed : {uint16_t(0x0000), uint16_t(0x2345)}) {
        SCOPED_TRACE(seed);
        put_obj(hm, 5, 0, body().base_colour(0x37));
        // Starting the flags at 0xFF shows that the start replaces the whole byte with 0x04 rather
        // than setting a bit in it.
        put_obj(hm, 5, 1, GameObj{}.handler(ARM_START).parent(P).coll_flags(0xFF));
        hm.put16(RAM_RNG3_SEED, seed);
        // Repeats one step of the generator by hand: seed * 5 + 1 cut to 16 bits, then its high
        // byte.
        const uint8_t r = uint8_t(uint16_t(seed * 5 + 1) >> 8);
        ASSERT_TRUE(run_obj(ARM_START, A).done());
        const GameObj a = obj(A);
        EXPECT_EQ(a.handler(), JOINTED_ARM_MAIN);
        EXPECT_EQ(a.hp(), fix(15));
        EXPECT_EQ(a.param(), work_block(5, 1));
        EXPECT_EQ(a.frame(), CHAIN);
        EXPECT_EQ(a.behaviour_timer(), 90);
        EXPECT_EQ(a.fire_point(), NO_OFFSET);
        EXPECT_EQ(sub(a), 1);
        EXPECT_EQ(a.coll_flags(), 0x04);
        for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(joint(i), deg(150));
        EXPECT_EQ(hm.ram16(A + TARGET), r);
        EXPECT_EQ(byte(A, WANDER), r == 0 ? 1 : r);
        EXPECT_EQ(a.base_colour(), 0x37);
    }
}

// ---- the body -----------------------------------------------------------------

TEST_F(JointedArm, TheBodyEndsByVortexDestructionClearAllOrLeavingItsBand) {
    // The body's worth of 5000 goes to the player who hit it when it is destroyed, and to the
    // other record when the vortex takes it. The other ends pay nothing. 5000 is 0x1388, so with
    // the low byte replaced by item 5 the vortex item's parameter is 0x1305.
    struct Case {
        const char* what;
        bool vortex, clear_all;
        int32_t hp;
        int16_t y;
        uint32_t killer, scoring;
        uint8_t life;
        bool blast;
        uint32_t item_upper;  // the item's parameter above its byte, or none
    } cases[] = {
        {"caught", true, false, fix(20), 60, 0, 5000, 255, false, 0x1300},
        {"caught under clear-all: it ends there", true, true, fix(20), 60, 0, 5000, 255, false, 0},
        {"destroyed", false, false, 0, 60, 5000, 0, 0, true, 1},
        {"cleared", false, true, fix(20), 60, 0, 0, 0, true, 0},
        {"below its band", false, false, fix(20), 281, 0, 0, 255, false, 0},
        {"above its band", false, false, fix(20), -49, 0, 0, 255, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        end_scene(k.vortex, k.clear_all);
        put_obj(hm, 5, 0,
                body().hp(k.hp).pos_y(fix(k.y)).hit_by(2).hit_partner(PLAYER_RECS[0]).colour(0x40).base_colour(0x2B));
        ASSERT_TRUE(run_obj(BODY, P).done());
        if (k.vortex) { EXPECT_EQ(obj(P).colour(), 0x2B) << "its own colour back"; }
        EXPECT_EQ(score(0), k.killer);
        EXPECT_EQ(score(1), k.scoring);
        EXPECT_EQ(byte(P, LIFE), k.life);
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_DESTROYED_SPREAD), items = live(0, OBJ_STATE_ITEM);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        if (k.blast) {
            // The explosion sits 16 right of and 8 below the body's (160, 60).
            EXPECT_EQ(obj(blasts[0]).x(), fix(176));
            EXPECT_EQ(obj(blasts[0]).y(), fix(68));
        }
        ASSERT_EQ(items.size(), k.item_upper ? 1u : 0u);
        // After a destruction the upper bytes come from the explosion's address rather than from
        // the score, so only its low byte gives way to the item number.
        if (k.item_upper == 1) { EXPECT_EQ(obj(items[0]).param(), (blasts[0] & 0xFFFFFF00) | 5); }
        if (k.item_upper > 1) { EXPECT_EQ(obj(items[0]).param(), k.item_upper | 5); }
        if (!k.vortex) { EXPECT_EQ(obj(P).handler(), OBJ_DYING1); }
    }
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
}

TEST_F(JointedArm, TheLivingBodyRegistersButDrawsNothingAtTheEdgeOfItsBand) {
    // The last rows at which the body still lives. One step further, 281 or -49, ends it in the
    // test above.
    for (const int16_t y : {int16_t(280), int16_t(-48)}) {
        put_obj(hm, 5, 0, body().pos_y(fix(y)));
        // Both lists are emptied for each row, so the entry checked afterwards was made by this
        // run.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(run_obj(BODY, P).done()) << y;
        EXPECT_EQ(obj(P).handler(), BODY);
        EXPECT_EQ(obj(P).y(), fix(y));
        EXPECT_EQ(obj(P).x(), fix(160));
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{P});
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{P});
        EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
    }
}

TEST_F(JointedArm, TheBodyFlashesWhileHitAndTheArmWearsItsColour) {
    // The arm must be in place before the flash check. The arm row runs afterwards and takes
    // whatever colour the body was left with.
    put_obj(hm, 5, 1, arm());
    expect_hit_flash(hm, [this](uint32_t r, uint32_t a) { return run_obj(r, a); }, BODY, 5, 0,
                     body().base_colour(0x2C));
    ASSERT_TRUE(run_obj(JOINTED_ARM_MAIN, A).done());
    EXPECT_EQ(obj(A).colour(), obj(P).colour());
}

// With groups 3 and 9 full, the explosions and the hand's shot go to groups 4 and 10.
TEST_F(JointedArm, SpawnsSpillIntoTheNextGroup) {
    // With no free record in group 3 the spawn has to look further. Item 0 below keeps an item
    // from being spawned too.
    fill_group(3);
    put_obj(hm, 5, 0, body().hp(0).item(0));
    ASSERT_TRUE(run_obj(BODY, P).done());
    ASSERT_EQ(live(4, EXPL_STATE_DESTROYED_SPREAD).size(), 1u);
    EXPECT_EQ(obj(live(4, EXPL_STATE_DESTROYED_SPREAD)[0]).x(), fix(176));
    EXPECT_EQ(obj(live(4, EXPL_STATE_DESTROYED_SPREAD)[0]).y(), fix(68));

    // The pool is cleared and group 3 filled again before the pair goes in, so the explosion found
    // in group 4 belongs to the arm and not to the body above.
    pool_all_free(hm);
    fill_group(3);
    pair();
    hm.put8(P + LIFE, 0);
    put_obj(hm, 5, 1, obj(A).x(fix(40)).y(fix(50)));
    ASSERT_TRUE(run_obj(JOINTED_ARM_MAIN, A).done());
    ASSERT_EQ(live(4, EXPL_STATE_DESTROYED_SPREAD).size(), 1u);
    EXPECT_EQ(obj(live(4, EXPL_STATE_DESTROYED_SPREAD)[0]).x(), fix(47));

    pool_all_free(hm);
    fill_group(9);
    pair(160);
    hm.put8(A + COOL, 0);
    hm.poke_rom16(JOINTED_ARM_RECORD + MOVER_FIRE_BIAS, 300);
    ASSERT_TRUE(run_obj(JOINTED_ARM_MAIN, A).done());
    ASSERT_EQ(live(10, CHARGED_STATE_START).size(), 1u);
    EXPECT_EQ(hm.ram16(live(10, CHARGED_STATE_START)[0] + 54), 7);
}

// ---- the retaliating formation ---------------------------------------------------

constexpr uint32_t LEAD = obj_addr(7, 0), M = obj_addr(5, 2);

class Retaliators : public JointedArm {
protected:
    // The base constructor has already run, so the frames, the wait script and the empty fire
    // point exist here. The two tables use frames 11 and 12 so that the record shows which one is
    // in force.
    Retaliators() {
        put_mover(hm, RETALIATOR_RECORD, {.hp = 2, .aim_min = 0, .aim_max = 400, .fire_bias = 300, .fire_delay = 0x0001});
        put_behaviour(hm, FLYING_TABLE, {{50, 0x0031, frame(11), NO_OFFSET}}, 0);
        put_behaviour(hm, HIT_TABLE, {{50, 0x0032, frame(12), NO_OFFSET}}, 0);
        put_script(hm, HIT_SCRIPT, {{OP_WAIT, frames_operand(3000)}});
    }
    // The leader's player_index holds the number of members left, and its flags hold FORM_ESCAPED
    // once one has left the screen.
    void leader(uint8_t members, uint8_t flags = 0) {
        put_obj(hm, 7, 0, GameObj{}.handler(0x0F618A).player_index(members).flags(flags));
    }
    // sub picks the member's state: 0 waits, 1 flies, 2 fires back and 3 cools before returning to
    // 1. The default is an unhit flying member at (150, 90).
    GameObj member(uint8_t sub = 1) const {
        return formation_member(MEMBER, LEAD, 150, 90, frame(11), NO_OFFSET, FLYING_TABLE)
            .slot(2)
            .timer_byte(sub)
            .flags(0)
            .hit_by(0)  // not hit
            .counter(0)
            .player_index(0)
            .aux(0)
            .script(WAIT_SCRIPT)
            .move_op(OP_WAIT)
            .move_count(4000)
            .item(6)
            .heading(int32_t(deg(33)))
            .move_speed(int32_t(deg(4)));
    }
    uint8_t count() const { return obj(LEAD).player_index(); }
};

TEST_F(Retaliators, TheLeaderWaitsUntilNoMemberIsLeftAndReturnsPastItsCaller) {
    // With two members left the leader keeps its handler; with none it changes to OBJ_DYING1.
    // Either way D0, D1 and A1 must come out as they went in.
    for (const uint8_t members : {uint8_t(2), uint8_t(0)}) {
        leader(members);
        native_regs_t in{};
        const RowResult r = run_fn(LEADER_WAIT, LEAD, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(LEAD).handler(), members ? LEADER_WAIT : OBJ_DYING1);
        EXPECT_EQ(r.regs.d[0], in.d[0]);
        EXPECT_EQ(r.regs.d[1], in.d[1]);
        EXPECT_EQ(r.regs.a[1], in.a[1]);
    }
}

TEST_F(Retaliators, AMemberFiresBackOnlyAfterItIsHit) {
    leader(3);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00010000);
    // The shown position starts at (10, 10), away from the scripted one, so the checks below prove
    // that it is copied over in the run.
    put_obj(hm, 5, 2, member(1).x(fix(10)).y(fix(10)));
    for (int n = 0; n < 5; n++) ASSERT_TRUE(run_fn(MEMBER, M).done());
    EXPECT_EQ(sub(obj(M)), 1);
    EXPECT_TRUE(live(9, SHOT_STATE_LAUNCHED).empty());
    EXPECT_EQ(obj(M).pos_y(), fix(85)) << "scrolled a pixel a frame";
    EXPECT_EQ(obj(M).y(), fix(85));
    EXPECT_EQ(obj(M).x(), fix(150)) << "shown where its script put it";
    hm.put32(RAM_SCROLL_VEL_Y, 0);

    // The hit alone moves the member from flying to firing back and switches its script and table.
    // The shots follow in the next frame, after the hit mark is cleared below.
    put_obj(hm, 5, 2, member(1).hit_by(1));
    ASSERT_TRUE(run_fn(MEMBER, M).done());
    EXPECT_EQ(sub(obj(M)), 2);
    EXPECT_EQ(obj(M).script(), HIT_SCRIPT);
    EXPECT_EQ(obj(M).frame(), frame(12));
    put_obj(hm, 5, 2, obj(M).hit_by(0));
    ASSERT_TRUE(run_fn(MEMBER, M).done());
    EXPECT_EQ(sub(obj(M)), 3);
    EXPECT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), 3u);
    // One frame in the cooling state takes it back to flying, ready to be hit again.
    ASSERT_TRUE(run_fn(MEMBER, M).done());
    EXPECT_EQ(sub(obj(M)), 1);
    // With nobody to aim at, firing back sets no request: no shot, on to cooling.
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    put_obj(hm, 5, 2, obj(M).timer_byte(2).aux(0));
    ASSERT_TRUE(run_fn(MEMBER, M).done());
    EXPECT_EQ(sub(obj(M)), 3);
    // The count is still 3 because the pool was not cleared: these are the earlier shots, and no
    // new one was added.
    EXPECT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), 3u);
}

TEST_F(Retaliators, AMemberFlashesWhileHitAndItsShotsAndExplosionSpill) {
    leader(3);
    const auto run = [this](uint32_t r, uint32_t a) { return run_fn(r, a); };
    expect_hit_flash(hm, run, MEMBER, 5, 2, member(3).base_colour(0x2C));
    EXPECT_EQ(obj(M).pos_x(), fix(150)) << "the x scroll does not carry it";

    // This puts the player where the first spread case below does, 17 down from the member's row,
    // so all three shots are expected. Their x of 158 is the member's 150 plus 8.
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(27).pixel_y(92).score(0));
    fill_group(9);
    put_obj(hm, 5, 2, member(2));
    ASSERT_TRUE(run_fn(MEMBER, M).done());
    ASSERT_EQ(live(10, SHOT_STATE_LAUNCHED).size(), 3u);
    EXPECT_EQ(obj(live(10, SHOT_STATE_LAUNCHED)[0]).x(), fix(158));

    pool_all_free(hm);
    fill_group(3);
    leader(3);
    put_obj(hm, 5, 2, member(1).hp(0).item(0));
    ASSERT_TRUE(run_fn(MEMBER, M).done());
    ASSERT_EQ(live(4, EXPL_STATE_DESTROYED_SPREAD).size(), 1u);
    // The explosion is 8 right of and 20 below the member's (150, 90), unlike its shots, which
    // start 8 below.
    EXPECT_EQ(obj(live(4, EXPL_STATE_DESTROYED_SPREAD)[0]).x(), fix(158));
    EXPECT_EQ(obj(live(4, EXPL_STATE_DESTROYED_SPREAD)[0]).y(), fix(110));
}

TEST_F(Retaliators, TheSpreadWrapsThroughZeroAndStopsAtTheFirstMissingRecord) {
    // From the member's point (150, 90) to a player aim point almost straight right.
    const uint16_t aim = uint16_t(Angle360(&ctx, 100, -17));
    // These checks guard the cases themselves. If the angles came out differently, the cases would
    // no longer cross zero and would pass without testing the wrap.
    ASSERT_GT(aim, 340);
    ASSERT_EQ(Angle360(&ctx, 100, -36), 340) << "the first aim whose right shot wraps";
    ASSERT_EQ(Angle360(&ctx, 100, 36), 20) << "the aim whose left shot lands on 0";
    const uint16_t low = uint16_t(Angle360(&ctx, 100, 17));
    ASSERT_LT(low, 20) << "an aim whose left shot wraps below 0";
    // The shots go out as aim, aim - 20, aim + 20, kept within 0..359: an aim of 340 gives 340,
    // 320 and 0. With two free records the third shot is dropped and the first two stay.
    struct Case {
        int16_t dy;
        uint32_t free_slots;
        std::vector<uint16_t> headings;
    } cases[] = {
        {-17, 8, {aim, uint16_t(aim - 20), uint16_t(aim + 20 - 360)}},
        {-17, 2, {aim, uint16_t(aim - 20)}},
        {-36, 8, {340, 320, 0}},
        {36, 8, {20, 0, 40}},
        {17, 8, {low, uint16_t(low + 340), uint16_t(low + 20)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.dy << " " << k.free_slots);
        // The aim point lies 23 and 15 beyond the player's pixel position. For dy -17 the player
        // is at (27, 92), so the aim point is (50, 107) and the differences are 100 and -17.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(150 - 23 - 100).pixel_y(int16_t(90 - 15 - k.dy)).score(0));
        pool_all_free(hm);
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
            hm.put32(obj_addr(9, s), 0);
            // The shot must clear this word itself, since taking a free record does not; the check
            // for 0 below would otherwise find 0x1234.
            hm.put16(obj_addr(9, s) + 16, 0x1234);  // what a record held: the launch word is set
        }
        fill_group(9, k.free_slots);
        // Group 10 is filled too, so that a shot that finds no room in group 9 cannot spill over
        // and is lost.
        fill_group(10);
        leader(3);
        put_obj(hm, 5, 2, member(2));
        ASSERT_TRUE(run_fn(MEMBER, M).done());
        // The member keeps the middle heading in this word; the side shots are worked out from it.
        EXPECT_EQ(hm.ram16(M + 66), k.headings[0]);
        EXPECT_EQ(byte(M, COOL), 0);
        std::vector<uint16_t> headings;
        for (const uint32_t s : live(9, SHOT_STATE_LAUNCHED)) {
            headings.push_back(hm.ram16(s + 88));
            EXPECT_EQ(obj(s).x(), fix(158));
            EXPECT_EQ(obj(s).y(), fix(98));
            EXPECT_EQ(hm.ram16(s + 16), 0);
        }
        EXPECT_EQ(headings, k.headings);
        // The member goes on to cooling even when the spread was cut short.
        EXPECT_EQ(sub(obj(M)), 3);
    }
}

TEST_F(Retaliators, EveryEndCountsTheLeaderDownAndOnlyTheLastUnescapedPaysTheBonus) {
    // A member is worth 300, and the last one adds 3000 with a popup, unless an earlier one
    // escaped or clear-all is on. For the item, 300 is 0x12C; replacing its low byte with item 6
    // gives 0x106. With a popup, the popup's address is used in the same way.
    struct Case {
        const char* what;
        bool vortex, clear_all;
        int32_t hp;
        int16_t x;
        uint8_t members, leader_flags;
        uint32_t killer, scoring;
        bool blast, popup;
        int item_upper;  // 0 none, 1 the popup, 2 the value 300, 3 nothing above the byte
        uint32_t state;
        uint8_t item = 6;
    } cases[] = {
        // Without an item D0 keeps what the item's parameter would have been made from.
        {"caught, no item", true, false, fix(2), 150, 3, 0, 0, 300, false, false, 0, RETALIATOR_STATE_GONE, 0},
        {"destroyed, no item", false, false, 0, 150, 3, 0, 300, 0, true, false, 0, OBJ_DYING1, 0},
        {"caught", true, false, fix(2), 150, 3, 0, 0, 300, false, false, 2, RETALIATOR_STATE_GONE},
        {"caught last", true, false, fix(2), 150, 1, 0, 0, 3300, false, true, 1, RETALIATOR_STATE_GONE},
        {"caught under clear-all", true, true, fix(2), 150, 1, 0, 0, 300, false, false, 0, OBJ_DYING1},
        {"destroyed", false, false, 0, 150, 3, 0, 300, 0, true, false, 3, OBJ_DYING1},
        {"destroyed last", false, false, 0, 150, 1, 0, 3300, 0, true, true, 1, OBJ_DYING1},
        {"destroyed last after an escape", false, false, 0, 150, 1, FORM_ESCAPED, 300, 0, true, false, 3, OBJ_DYING1},
        {"cleared", false, true, fix(2), 150, 1, 0, 0, 0, true, false, 0, OBJ_DYING1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        end_scene(k.vortex, k.clear_all);
        leader(k.members, k.leader_flags);
        put_obj(hm, 5, 2, member().hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).colour(0x40).item(k.item));
        const RowResult r = run_fn(MEMBER, M);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), k.killer);
        EXPECT_EQ(score(1), k.scoring);
        // The count drops by one for every kind of end, paid or not; the waiting leader ends when
        // it reaches 0.
        EXPECT_EQ(count(), k.members - 1);
        EXPECT_EQ(obj(M).handler(), k.state);
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_DESTROYED_SPREAD), popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        ASSERT_EQ(popups.size(), k.popup ? 1u : 0u);
        ASSERT_EQ(items.size(), k.item_upper ? 1u : 0u);
        if (k.blast) {
            EXPECT_EQ(obj(blasts[0]).x(), fix(158));
            EXPECT_EQ(obj(blasts[0]).y(), fix(110));
            EXPECT_EQ(hm.ram16(blasts[0] + 88), 33) << "the heading's whole degrees";
            EXPECT_EQ(hm.ram16(blasts[0] + 96), 4);
        }
        if (k.vortex) {
            EXPECT_EQ(obj(M).colour(), 0x33);
        }
        if (k.item == 0) {
            // The vortex cases have no explosion, so blasts[0] may be read only on the other side
            // of this choice. Here D0 keeps the explosion's full address, low byte included.
            EXPECT_EQ(r.regs.d[0], k.vortex ? 0x100u : blasts[0]);
        }
        if (k.item_upper) {
            // Follows the item_upper code: the popup's address without its low byte, 0x100 left
            // from the value 300, or nothing.
            const uint32_t upper = k.item_upper == 1 ? popups[0] & 0xFFFFFF00 : k.item_upper == 2 ? 0x100 : 0;
            EXPECT_EQ(obj(items[0]).param(), upper | 6);
            EXPECT_EQ(r.regs.d[0], items[0]);
        }
        EXPECT_EQ(r.regs.a[1], LEAD);
    }
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
}

TEST_F(Retaliators, LeavingTheScreenCancelsTheBonusAndAnUnknownSubStateDeclines) {
    // Starting with three members shows that an escape also counts down, to 2, besides marking the
    // leader.
    leader(3);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
    put_obj(hm, 5, 2, member().flags(OBJ_OFFSCREEN_CHECK).pos_x(fix(-65)));
    const RowResult r = run_fn(MEMBER, M);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(M).handler(), OBJ_DYING1);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(obj(LEAD).flags() & FORM_ESCAPED, FORM_ESCAPED);
    // With no item, popup or explosion made, D0 still holds the y scroll set above.
    EXPECT_EQ(r.regs.d[0], 0x00008000u);
    EXPECT_EQ(r.regs.a[1], LEAD);

    // State 4 is one past the last state a member passes through, and it must decline without side
    // effects.
    put_obj(hm, 5, 2, member(4));
    EXPECT_TRUE(declined_clean(run_fn(MEMBER, M)));
    // A script step it cannot decode declines the member and the body alike.
    constexpr uint32_t BAD_SCRIPT = 0x0E0F40;
    hm.poke_rom16(BAD_SCRIPT, 0xFFFF);
    // OBJ_STEP_DONE makes the script fetch its next step in this frame, so the bad word is read at
    // once rather than after a wait.
    put_obj(hm, 5, 2, member(1).script(BAD_SCRIPT).flags(OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(run_fn(MEMBER, M)));
    put_obj(hm, 5, 0, body().script(BAD_SCRIPT).flags(OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(run_obj(BODY, P)));
}

TEST_F(Retaliators, AWaitingMemberStartsFlyingOnceItsRowIsInReach) {
    // 247 is the last row in reach and 248 the first one out of it. Starting on HIT_TABLE makes
    // the change to FLYING_TABLE visible, since a waiting member must keep its table.
    for (const int16_t y : {int16_t(247), int16_t(248)}) {
        leader(3);
        put_obj(hm, 5, 2, member(0).flags(OBJ_WAIT_ONSCREEN).pos_y(fix(y)).behaviour(HIT_TABLE).frame(frame(12)));
        ASSERT_TRUE(run_fn(MEMBER, M).done()) << y;
        EXPECT_EQ(sub(obj(M)), y <= 247 ? 1 : 0);
        EXPECT_EQ(obj(M).behaviour(), y <= 247 ? FLYING_TABLE : HIT_TABLE);
    }
}

TEST(JointedArmRows, ThreeObjectRowsAndTwoRegisterRowsOfStageEnemiesTwo) {
    expect_obj_rows({BODY, ARM_START, JOINTED_ARM_MAIN}, 8);
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    for (const uint32_t addr : {LEADER_WAIT, MEMBER}) {
        const auto it =
            std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        // An assert rather than an expect, because the lines below dereference the iterator.
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        // The subsystem list runs parallel to the rows, so the row's position is also its index
        // there.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 8u);
        EXPECT_EQ(std::string(it->desc), "Fn " + hex(addr) + " auto");
    }
}

}  // namespace

// The main object of the boss 0x121AC0 through its rows: the timer chain with
// its escape to the wander, the wander, the push of the anchor and its
// return, and the developers' editor of the chain roots.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/boss_121AC0.h"
#include "game/core/boss_blocks.h"
#include "game/core/gfx.h"
#include "game/core/input.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_121AC0_fixture.h"

namespace {

using namespace tq_test;

// The tests prepare a machine image, run one row of the boss's state machine for one frame and
// compare the object, the shared boss block and the RAM it leaves. The Chain fixture arms the main
// object and the block, and the Wander fixture adds a target point to it. The Editor fixture sets
// up a separate object that draws its values into the text layer. States hand over through the
// handler field, and the block's cmd, mode and anchor fields carry the result. One machine serves
// a whole loop of cases, so each case must rewrite the fields an earlier case may have changed.
constexpr uint32_t WANDER = 0x121DAC, PUSH = 0x1226E6, RETURN = 0x122702, EDITOR = 0x121E1E;
constexpr uint32_t BOSS_PALETTE = 0x1B2000;

// ---- rows -----------------------------------------------------------------------------------------

TEST(Boss121AC0Rows, ThirtyFourRegisterFormRowsOfSubsystemTenComparingD0D1A0A1) {
    // The row table is searched by address, so the list may stand in any order. Missing rows stop
    // the test before the iterator is used.
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    const uint32_t rows[] = {
        0x121AC0, 0x121AEE, 0x121B12, 0x121B60, 0x121B80, 0x121BB0, 0x121BE0, 0x121C04, 0x121C28,
        0x121C60, 0x121C86, 0x121CC2, 0x121CE0, 0x121CFE, 0x121D1C, 0x121D40, 0x121DAC, 0x121E1E,
        0x1226E6, 0x122702, 0x12296E, 0x122E50, 0x122F88, 0x122FCE, 0x123550, 0x12314C, 0x12325A,
        0x123F2C, 0x1221C4, 0x122208, 0x122334, 0x122384, 0x1225B4, 0x123D98,
    };
    // The count is pinned apart from the loop, so that an address dropped from the list fails here
    // instead of going unnoticed.
    ASSERT_EQ(std::size(rows), 34u);
    for (const uint32_t a : rows) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        // The subsystem numbers lie in an array parallel to the rows, so the row's position in one
        // is its index in the other.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 10u) << hex(a);
        EXPECT_EQ(std::string(it->desc), "Fn " + hex(a) + " auto");
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(a);
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++) {
            // Indexes 0 and 1 are D0 and D1, and 8 and 9 are A0 and A1. A full mask compares the
            // whole register and a zero mask ignores it.
            const bool compared = m == 0 || m == 1 || m == 8 || m == 9;
            EXPECT_EQ(it->mask[m], compared ? 0xFFFFFFFFu : 0u) << hex(a) << " mask " << m;
        }
    }
}

// ---- the timer chain ------------------------------------------------------------------------------

class Boss121AC0Chain : public Boss121AC0Test {
protected:
    // The rank word 128 is the value at which the escape timer comes out as 60. Byte 88 of each
    // root starts non-zero and different, so that a clear of either one shows and a swap of the
    // two cannot pass.
    Boss121AC0Chain() {
        block().anchor_x(fix(160)).anchor_y(fix(100)).palette_a(BOSS_PALETTE).write(hm);
        hm.put16(RAM_RANK_WORD, 128);
        hm.put8(ROOT_A + 88, 0x03);
        hm.put8(ROOT_B + 88, 0x81);
    }
    // The angle 0x1234 and the speed 7 are markers: a state that does not set up a circle must
    // leave both as they are.
    void state(uint32_t s, uint16_t timer) {
        put_obj(hm, 3, 1, GameObj{}.handler(s).parent(HEAD).timer(timer).angle(0x1234).speed(7));
    }
};

// Each timed state ends when its decremented timer is 0 or below, and does
// its own work then; before, it only counts.
TEST_F(Boss121AC0Chain, EachTimedStateCountsDownThenSetsItsBitsModeAndTimerAndGoesOn) {
    struct Case {
        uint32_t state, next;
        // Starting from bytes with several bits set tells a bit operation from a plain store. For
        // example 0x15 to 0x75 sets bits 5 and 6 and keeps the rest, 0x62 to 0x72 sets bit 4, and
        // 0x62 to 0x22 clears bit 6.
        uint8_t cmd0, cmd1;  // from 0x15 and 0x62
        int mode;            // -1: stays 5
        int timer;           // -1: the counted word is kept
        // With roots, byte 88 of both chain roots is cleared. With circle, the heading becomes
        // 0x8000 and the speed 3 for the flying state that follows. Its 768 frames at 128 a frame
        // turn the heading by 0x18000, one and a half circles.
        bool opens, roots, circle;
    } cases[] = {
        {0x121AC0, 0x121AEE, 0x15, 0x72, -1, -1, false, false, false},
        {0x121B60, 0x121B80, 0x75, 0x62, -1, 60, false, false, false},
        {0x121B80, 0x121BB0, 0x15, 0x62, -1, 768, false, false, true},
        {0x121BE0, 0x121C04, 0x17, 0x62, -1, 300, false, false, false},
        {0x121C04, 0x121C28, 0x15, 0x62, -1, 120, false, false, false},
        {0x121C28, 0x121C60, 0x95, 0x22, -1, 30, false, true, false},
        {0x121C60, 0x121C86, 0x1D, 0x62, -1, 768, false, false, true},
        {0x121CC2, 0x121CE0, 0x15, 0x62, -1, 240, false, false, false},
        {0x121CE0, 0x121CFE, 0x15, 0x62, -1, 240, false, false, false},
        {0x121CFE, 0x121D1C, 0x15, 0x62, -1, 180, false, false, false},
        {0x121D1C, 0x121D40, 0x15, 0x62, 0, 60, false, false, false},
        {0x121D40, 0x121B60, 0x95, 0x62, -1, 30, false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state));
        for (const uint16_t before : {uint16_t(2), uint16_t(0x8000)}) {  // 0x8000 - 1 is 32767: it stays
            state(k.state, before);
            block().cmd0(0x15).cmd1(0x62).mode(5).write(hm);
            const RowResult r = run(k.state, MAIN);
            ASSERT_TRUE(r.done());
            // The two addresses are the first and last byte of the timer word. Nothing else may
            // change while the state counts, so work done a frame early fails here.
            EXPECT_TRUE(writes_only(r, {{MAIN + 6, MAIN + 7}}));
            EXPECT_EQ(obj(MAIN).timer(), uint16_t(before - 1));
        }
        // The word is decremented first and then tested with its sign: 1 gives 0, 0 gives -1 and
        // 0x8001 gives -32768, so all three end the state at once.
        for (const uint16_t before : {uint16_t(1), uint16_t(0), uint16_t(0x8001)}) {
            state(k.state, before);
            // no_hit starts at 0xFF and must still be 0xFF after each of these states. The lift's
            // last state is the one that clears it.
            block().cmd0(0x15).cmd1(0x62).mode(5).no_hit(0xFF).write(hm);
            // The root bytes are set again on each pass, because a case with roots has cleared
            // them and the next case expects 3 and 0x81.
            hm.put8(ROOT_A + 88, 0x03);
            hm.put8(ROOT_B + 88, 0x81);
            const RowResult r = run(k.state, MAIN);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(obj(MAIN).handler(), k.next);
            EXPECT_EQ(block().cmd0(), k.cmd0);
            EXPECT_EQ(block().cmd1(), k.cmd1);
            EXPECT_EQ(block().mode(), k.mode < 0 ? 5 : k.mode);
            EXPECT_EQ(block().no_hit(), 0xFF);
            // Where the state loads no timer, the next state inherits the counted word, which is
            // 0, 0xFFFF or 0x8000 for the three starts.
            EXPECT_EQ(obj(MAIN).timer(), k.timer < 0 ? uint16_t(before - 1) : k.timer);
            EXPECT_EQ(hm.ram8(ROOT_A + 88), k.roots ? 0 : 3);
            EXPECT_EQ(hm.ram8(ROOT_B + 88), k.roots ? 0 : 0x81);
            EXPECT_EQ(obj(MAIN).angle(), k.circle ? 0x8000 : 0x1234);
            EXPECT_EQ(obj(MAIN).speed(), k.circle ? 3 : 7);
            EXPECT_TRUE(played(r).empty());
        }
    }
}

TEST_F(Boss121AC0Chain, TheFirstStateQueuesTheBossPaletteAndArmsTheLift) {
    state(0x121AC0, 1);
    // With three entries already queued the new one must be appended as the fourth. Entries are 8
    // bytes, so it starts at 3 x 8 = 24, with a word, then the source address as a long at 26,
    // then a word at 30.
    hm.put16(PAL_QUEUE_COUNT, 3);
    // Bit 0 is set beforehand to show that arming the lift adds bit 4, giving 0x11, and does not
    // overwrite the byte.
    block().cmd1(0x01).write(hm);
    const RowResult r = run(0x121AC0, MAIN);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(MAIN).handler(), 0x121AEEu);
    EXPECT_EQ(block().cmd1(), 0x11);
    EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 4);
    EXPECT_EQ(hm.ram16(PAL_QUEUE + 24), 32);
    EXPECT_EQ(hm.ram32(PAL_QUEUE + 26), BOSS_PALETTE);
    EXPECT_EQ(hm.ram16(PAL_QUEUE + 30), 0x5E80);
}

TEST_F(Boss121AC0Chain, TheLiftRaisesTheAnchorThreeEighthsAFrameToLine120ThenTo64WhereTheBossOpens) {
    struct Case {
        uint32_t state;
        int32_t y;
        bool ends;
        uint8_t alt = 0;
    } cases[] = {
        {0x121AEE, fix(121) + 0x8000, false}, {0x121AEE, fix(121), true}, {0x121AEE, fix(-5), true},
        {0x121B12, fix(65) + 0x6000, false},  {0x121B12, fix(65), true},  {0x121B12, fix(65), true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state) + " " + hex(uint32_t(k.y)) + (k.alt ? " alt" : ""));
        hm.put8(RAM_SND_ALT, k.alt);
        state(k.state, 7);
        block().anchor_y(k.y).cmd0(0x01).mode(5).no_hit(0xFF).write(hm);
        // An ending case clears this byte, so it is armed again before each run.
        hm.put8(ROOT_A + 88, 0x03);
        const RowResult r = run(k.state, MAIN);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(block().anchor_y(), k.y - 0x6000);
        // The test wrote only the height, so the across position is still the constructor's, and
        // the lift must not move it.
        EXPECT_EQ(block().anchor_x(), fix(160));
        if (!k.ends) {
            EXPECT_EQ(obj(MAIN).handler(), k.state);
            // Only the height long may be written while the lift goes on. The object's timer is
            // not counted in these states, which the unchanged 7 below confirms.
            EXPECT_TRUE(writes_only(r, {{RAM_HAND_BOSS.anchor_y, 0x40B0D9}}));
        } else if (k.state == 0x121AEE) {
            EXPECT_EQ(obj(MAIN).handler(), 0x121B12u);
            EXPECT_EQ(block().cmd0(), 0x11);
            EXPECT_EQ(block().mode(), 119);
            EXPECT_EQ(obj(MAIN).timer(), 7);
        } else {
            EXPECT_EQ(obj(MAIN).handler(), 0x121B60u);
            // Bit 7 is added to the 1 already there. In the same frame no_hit and both root bytes
            // are cleared, and the timer is loaded for the first timed state of the loop.
            EXPECT_EQ(block().cmd0(), 0x81);
            EXPECT_EQ(block().mode(), 0);
            EXPECT_EQ(block().no_hit(), 0);
            EXPECT_EQ(hm.ram8(ROOT_A + 88), 0);
            EXPECT_EQ(hm.ram8(ROOT_B + 88), 0);
            EXPECT_EQ(obj(MAIN).timer(), 30);
            // The sound number depends on the alternate set byte: 19 normally, 102 when it is set.
            EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.alt ? 102 : 19)});
        }
    }
}

// The circles fly the anchor along the heading's high byte at speed 3, the
// heading falling in the first and rising in the second.
TEST_F(Boss121AC0Chain, TheCirclesMoveTheAnchorAlongTheHeadingAndTurnIt128AFrame) {
    // The heading loses or gains 0x80 as a whole word. The start 0x2050 shows the borrow: its low
    // byte is below 0x80, so the result 0x1FD0 has a lower high byte as well.
    struct Case {
        uint32_t state, next;
        uint16_t heading, after;
    } cases[] = {{0x121BB0, 0x121BE0, 0x8000, 0x7F80}, {0x121C86, 0x121CC2, 0x8000, 0x8080}, {0x121BB0, 0x121BE0, 0x2050, 0x1FD0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state) + " " + hex(k.heading));
        // With 5 the state only counts, and with 1 it ends. The move and the turn are expected in
        // both runs, so the last frame still flies.
        for (const uint16_t timer : {uint16_t(5), uint16_t(1)}) {
            put_obj(hm, 3, 1, GameObj{}.handler(k.state).parent(HEAD).timer(timer).angle(k.heading).speed(3));
            block().anchor_x(fix(160) + 0x100).anchor_y(fix(100)).cmd0(0x0D).mode(5).write(hm);
            ASSERT_TRUE(run(k.state, MAIN).done());
            const uint8_t h = uint8_t(k.heading >> 8);
            // The move uses the heading from before this frame's turn. The across part is the sine
            // a quarter circle (64 of 256) further on, and the extra 0x100 in the start position
            // checks that the fraction is carried along.
            EXPECT_EQ(block().anchor_x(), fix(160) + 0x100 + 3 * sin_entry(uint8_t(h + 64)));
            EXPECT_EQ(block().anchor_y(), fix(100) + 3 * sin_entry(h));
            // The object itself takes the moved anchor's position. The wander later measures its
            // heading from that position.
            EXPECT_EQ(obj(MAIN).x(), block().anchor_x());
            EXPECT_EQ(obj(MAIN).y(), block().anchor_y());
            EXPECT_EQ(obj(MAIN).angle(), k.after);
            if (timer == 5) {
                EXPECT_EQ(obj(MAIN).timer(), 4);
                EXPECT_EQ(obj(MAIN).handler(), k.state);
            } else {
                EXPECT_EQ(obj(MAIN).handler(), k.next);
                EXPECT_EQ(block().mode(), k.state == 0x121BB0 ? 0 : 34);
                // The first circle leaves cmd0 alone. The second clears bit 3, which the state
                // before it had set, and sets bit 6, so 0x0D becomes 0x45.
                EXPECT_EQ(block().cmd0(), k.state == 0x121BB0 ? 0x0D : 0x45);
                EXPECT_EQ(obj(MAIN).timer(), k.state == 0x121BB0 ? 60 : 180);
            }
        }
    }
}

// ---- escape -------------------------------------------------------------------------------------

TEST_F(Boss121AC0Chain, PastPhaseFiveTheMarkedStatesLeaveForTheWanderAndTheOthersGoOn) {
    const uint32_t marked[] = {0x121B80, 0x121BB0, 0x121BE0, 0x121C04, 0x121C28, 0x121C86,
                               0x121CC2, 0x121CE0, 0x121CFE, 0x121D1C, 0x121D40};
    const uint32_t unmarked[] = {0x121AC0, 0x121AEE, 0x121B12, 0x121B60, 0x121C60};
    // The bit just above each mask set, the low bits unlike: the point is
    // 205, 99 (the draws taken y first would give 208, 96).
    const uint32_t seed = seed_where(2, [](const std::vector<uint32_t>& d) {
        // The point is 205 + (first draw AND 0x1F) across and 64 + (second draw AND 0x7F) down,
        // here 205 + 0 and 64 + 0x23 = 99. Bits 5 and 7 are set on purpose: a mask one bit too
        // wide would give 237 or 227.
        return (d[0] & 0x3F) == 0x20 && (d[1] & 0xFF) == 0xA3;
    });
    for (const uint8_t phase : {uint8_t(5), uint8_t(6), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF)}) {
        const bool escapes = phase >= 6 && phase <= 0x7F;
        for (const uint32_t s : marked) {
            SCOPED_TRACE(hex(s) + " phase " + std::to_string(phase));
            state(s, 9);
            hm.put8(RAM_PHASE_COUNT, phase);
            hm.put32(RAM_RNG_SEED, seed);
            // All four command bytes are non-zero, so the long read after the escape proves that
            // each of them was cleared.
            block().anchor_y(fix(40)).cmd0(0x95).cmd1(0x40).cmd2(1).cmd3(2).mode(5).write(hm);
            const RowResult r = run(s, MAIN);
            ASSERT_TRUE(r.done());
            if (escapes) {
                EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BOSS_ALERT});
                EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0), 0u);
                EXPECT_EQ(obj(MAIN).timer(), 60);
                EXPECT_EQ(hm.ram16(MAIN + 58), 205);
                EXPECT_EQ(hm.ram16(MAIN + 60), 99);
                EXPECT_EQ(obj(MAIN).handler(), WANDER);
                EXPECT_EQ(obj(MAIN).angle(), 0x1234) << "the state's own work is skipped";
                EXPECT_EQ(block().anchor_y(), fix(40));
            } else {
                EXPECT_TRUE(played(r).empty());
                EXPECT_EQ(obj(MAIN).handler(), s);
                // An unchanged seed shows that no random number was drawn when the state stays,
                // which keeps the sequence the same for whatever draws next.
                EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
            }
        }
        for (const uint32_t s : unmarked) {
            SCOPED_TRACE(hex(s) + " phase " + std::to_string(phase));
            // The timer 9 is far from its end, so a counting state that ignores the phase must
            // still be in its own handler after the run.
            state(s, 9);
            hm.put8(RAM_PHASE_COUNT, phase);
            block().anchor_y(fix(40)).write(hm);
            const RowResult r = run(s, MAIN);
            ASSERT_TRUE(r.done());
            // Their own work goes on: the lifts at line 40 are done, the others count on.
            EXPECT_EQ(obj(MAIN).handler(), s == 0x121AEE ? 0x121B12u : s == 0x121B12 ? 0x121B60u : s);
        }
    }
}

// t = 120 - ((s x 60) >> 12) with s the rank scale (rank word x 8 + 3072 as a signed word).
TEST_F(Boss121AC0Chain, TheRankTimerOfTheEscapeIsSixtyFramesAtTheStartingRank) {
    struct Case {
        uint16_t rank;
        int16_t t;
    } cases[] = {{128, 60}, {0, 75}, {384, 30}, {640, 0}, {700, -7}, {0x0FFF, 556}};
    for (const Case& k : cases) {
        state(0x121B80, 9);
        hm.put8(RAM_PHASE_COUNT, 6);
        hm.put16(RAM_RANK_WORD, k.rank);
        ASSERT_TRUE(run(0x121B80, MAIN).done());
        EXPECT_EQ(int16_t(obj(MAIN).timer()), k.t) << k.rank;
    }
}

// ---- wander -------------------------------------------------------------------------------------

class Boss121AC0Wander : public Boss121AC0Chain {
protected:
    // The object stands at 200, 80 while the anchor is at 230, 90. The two differ so that a
    // heading measured from the anchor would come out wrong. The target lies in the words at
    // offsets 58 and 60.
    void place(int16_t tx, int16_t ty, uint16_t heading, uint16_t timer) {
        put_obj(hm, 3, 1, GameObj{}.handler(WANDER).parent(HEAD).timer(timer).angle(heading).speed(2).pixel_x(200).pixel_y(80));
        hm.put16(MAIN + 58, uint16_t(tx));
        hm.put16(MAIN + 60, uint16_t(ty));
        block().anchor_x(fix(230)).anchor_y(fix(90)).write(hm);
    }
};

// The heading turns by 2 toward the target measured from the object's own
// position (where the last move left it), +2 also when it points at it.
TEST_F(Boss121AC0Wander, TheHeadingTurnsTwoTowardTheTargetAndNeverStands) {
    // The target 220, 90 is 20 right of and 10 below the object, not the anchor.
    const uint8_t a = angle_of(20, 10);
    // The turn follows the sign of target minus heading as a signed byte: 0 or above turns +2,
    // below turns -2. One step past the target therefore swings back to one step before it. The
    // exact opposite differs by -128 and turns -2, and one further differs by +127 and turns +2.
    struct Case {
        uint8_t heading, after;
    } cases[] = {{uint8_t(a - 5), uint8_t(a - 3)}, {uint8_t(a + 5), uint8_t(a + 3)}, {a, uint8_t(a + 2)},
                 {uint8_t(a + 1), uint8_t(a - 1)}, {uint8_t(a + 0x80), uint8_t(a + 0x7E)}, {uint8_t(a + 0x81), uint8_t(a + 0x83)}};
    for (const Case& k : cases) {
        // The low byte 0x37 is a marker: only the heading's high byte is turned.
        place(220, 90, uint16_t(k.heading << 8 | 0x37), 50);
        ASSERT_TRUE(run(WANDER, MAIN).done());
        EXPECT_EQ(obj(MAIN).angle(), uint16_t(k.after << 8 | 0x37)) << int(k.heading);
        // Unlike the circles, the wander turns first and flies along the new heading, at speed 2.
        EXPECT_EQ(block().anchor_x(), fix(230) + 2 * sin_entry(uint8_t(k.after + 64)));
        EXPECT_EQ(block().anchor_y(), fix(90) + 2 * sin_entry(k.after));
        EXPECT_EQ(obj(MAIN).handler(), WANDER);
    }
}

// The timer runs on below 0 to time the hold. The boss opens when the word before the count is
// below 2, and a new point is picked once the counted word is -120 or below: -118 counts to -119
// and holds, -119 counts to -120 and picks. While holding, the command long is 0x10000000, and
// with the new point it is 0.
TEST_F(Boss121AC0Wander, AfterItsRoamTheBossHolds120FramesOpenToDamageThenPicksANewPoint) {
    // Every bit under each mask set: the point is 236, 191.
    const uint32_t seed = seed_where(2, [](const std::vector<uint32_t>& d) {
        return (d[0] & 0x1F) == 0x1F && (d[1] & 0x7F) == 0x7F;
    });
    struct Case {
        uint16_t before;
        uint32_t cmd_after;
        bool open, new_point;
    } cases[] = {
        {2, 0x12345678, false, false},
        {1, 0x10000000, true, false},
        {0x8000, 0x10000000, true, false},  // below 2, and -32768 - 1 is 32767: it stays
        {uint16_t(-118), 0x10000000, true, false},
        {uint16_t(-119), 0, true, true},
        {uint16_t(-300), 0, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int16_t(k.before));
        place(220, 90, 0x4000, k.before);
        hm.put32(RAM_RNG_SEED, seed);
        hm.put32(RAM_HAND_BOSS.cmd0, 0x12345678);
        hm.put8(HEAD + 52, 0x16);
        hm.put8(HEAD + 53, 0x5A);
        ASSERT_TRUE(run(WANDER, MAIN).done());
        EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0), k.cmd_after);
        EXPECT_EQ(hm.ram8(HEAD + 52), k.open ? 0 : 0x16);
        EXPECT_EQ(hm.ram8(HEAD + 53), 0x5A) << "the hit byte beside it is kept";
        if (k.new_point) {
            EXPECT_EQ(obj(MAIN).timer(), 60);
            EXPECT_EQ(hm.ram16(MAIN + 58), 236);
            EXPECT_EQ(hm.ram16(MAIN + 60), 191);
            // Exactly two steps of the generator are taken, one for each coordinate.
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(seed)));
        } else {
            EXPECT_EQ(obj(MAIN).timer(), uint16_t(k.before - 1));
            EXPECT_EQ(hm.ram16(MAIN + 58), 220);
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
        }
        EXPECT_EQ(obj(MAIN).handler(), WANDER);
    }
}

// ---- push and return ----------------------------------------------------------------------------

TEST_F(Boss121AC0Chain, ThePushCarriesTheAnchorRightThenTheReturnRestoresWhatWasSaved) {
    put_obj(hm, 3, 1, GameObj{}.handler(PUSH).parent(HEAD));
    hm.put16(MAIN + 34, 2);
    hm.put16(MAIN + 36, 0x5A5A);
    hm.put32(MAIN + 80, 0x121C04);
    hm.put32(MAIN + 84, 0xA1B2C3D4);
    hm.put_bytes(MAIN + 88, {0x22, 0x01, 0x00});
    block().anchor_x(fix(100)).cmd0(0).mode(0).write(hm);
    ASSERT_TRUE(run(PUSH, MAIN).done());
    EXPECT_EQ(block().anchor_x(), fix(104));
    EXPECT_EQ(hm.ram16(MAIN + 34), 1);
    EXPECT_EQ(hm.ram16(MAIN + 36), 0x5A5A) << "the count is a word";
    EXPECT_EQ(obj(MAIN).handler(), PUSH);
    ASSERT_TRUE(run(PUSH, MAIN).done());
    EXPECT_EQ(block().anchor_x(), fix(108));
    EXPECT_EQ(hm.ram16(MAIN + 34), 120);
    EXPECT_EQ(obj(MAIN).handler(), RETURN);
    // One frame before the end nothing has been restored yet; the saved values come back together
    // in the frame that reaches 0.
    for (int f = 0; f < 119; f++) ASSERT_TRUE(run(RETURN, MAIN).done());
    EXPECT_EQ(obj(MAIN).handler(), RETURN);
    EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0), 0u);
    const RowResult r = run(RETURN, MAIN);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(block().anchor_x(), fix(-12));
    EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0), 0xA1B2C3D4u);
    EXPECT_EQ(block().mode(), 0x22);
    EXPECT_EQ(hm.ram8(ROOT_A + 88), 0x01);
    EXPECT_EQ(hm.ram8(ROOT_B + 88), 0x00);
    EXPECT_EQ(obj(MAIN).handler(), 0x121C04u);
}

// Both counts end once the decremented word, signed, is 0 or below.
TEST_F(Boss121AC0Chain, ThePushAndTheReturnEndOnceTheirCountIsZeroOrBelowAsASignedWord) {
    for (const uint32_t s : {PUSH, RETURN}) {
        for (const uint16_t before : {2, 1, 0, 0x8001, 0x8000}) {
            SCOPED_TRACE(hex(s) + " from " + hex(before));
            put_obj(hm, 3, 1, GameObj{}.handler(s).parent(HEAD));
            hm.put16(MAIN + 34, before);
            // The return jumps to whatever state is stored here, so a valid one must be in place
            // before it ends.
            hm.put32(MAIN + 80, 0x121C04);
            const bool ends = int16_t(before - 1) <= 0;
            ASSERT_TRUE(run(s, MAIN).done());
            EXPECT_EQ(obj(MAIN).handler(), !ends ? s : s == PUSH ? RETURN : 0x121C04u);
            // Only the end of the push reloads the count, with the 120 frames of the return. The
            // return leaves its counted word.
            EXPECT_EQ(hm.ram16(MAIN + 34), ends && s == PUSH ? 120 : uint16_t(before - 1));
        }
    }
}

// ---- object editor ------------------------------------------------------------------------------

class Boss121AC0Editor : public Boss121AC0Test {
protected:
    static constexpr uint32_t ED = obj_addr(11, 0);
    Boss121AC0Editor() {
        put_obj(hm, 11, 0, GameObj{}.handler(EDITOR));
        hm.put16(RAM_ZONE_TIMER, 500);
        hm.put16(RAM_ZONE_TIMER + 2, 0x5A5A);
        // The controls are active low, so 0xFF means nothing held and nothing pressed. The two
        // players' bytes lie 4 apart.
        for (uint32_t k = 0; k < 2; k++) {
            hm.put8(RAM_P1_HELD + 4 * k, 0xFF);
            hm.put8(RAM_P1_PRESSED + 4 * k, 0xFF);
        }
    }
    // A text cell is a word with the attribute in the high byte and the character in the low one,
    // hence the + 1 here and the even addresses for the attributes.
    std::string text(uint32_t cell, uint32_t n) const {
        std::string s;
        for (uint32_t i = 0; i < n; i++) s += char(hm.ram8(cell + 2 * i + 1));
        return s;
    }
    std::vector<uint8_t> attrs(uint32_t cell, uint32_t n) const {
        std::vector<uint8_t> out;
        for (uint32_t i = 0; i < n; i++) out.push_back(hm.ram8(cell + 2 * i));
        return out;
    }
};

// Right and left change the angle by 0x100, up and down change the bend by 0x80. Opposite
// directions held together cancel, and one of each kind works at the same time: 0xF6 is right and
// up and gives 0x1300 and 0x03C0.
TEST_F(Boss121AC0Editor, TheStickTurnsAndBendsEachRootByItsOwnPlayersControls) {
    struct Case {
        uint8_t held;  // active low: bit 0 up, 1 down, 2 left, 3 right
        uint16_t angle, bend;
    } cases[] = {
        {0xFF, 0x1200, 0x0340}, {0xF7, 0x1300, 0x0340}, {0xFB, 0x1100, 0x0340}, {0xF3, 0x1200, 0x0340},
        {0xFE, 0x1200, 0x03C0}, {0xFD, 0x1200, 0x02C0}, {0xFC, 0x1200, 0x0340}, {0xF6, 0x1300, 0x03C0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.held));
        // Both roots are reset for each case, since the edit is written back and would otherwise
        // add up over the loop.
        for (uint32_t root : {ROOT_A, ROOT_B}) {
            hm.put16(root + 32, 0x1200);
            hm.put16(root + 62, 0x0340);
        }
        hm.put8(RAM_P1_HELD + 4, k.held);  // the second player's channel edits the second root
        native_regs_t regs{};
        ASSERT_TRUE(run(EDITOR, ED, &regs).done());
        EXPECT_EQ(hm.ram16(ROOT_A + 32), 0x1200);
        EXPECT_EQ(hm.ram16(ROOT_A + 62), 0x0340);
        EXPECT_EQ(hm.ram16(ROOT_B + 32), k.angle);
        EXPECT_EQ(hm.ram16(ROOT_B + 62), k.bend);
        // The screen must show the values after the edit of this frame. hex gives eight characters
        // here, so dropping the first four leaves the four digits drawn.
        EXPECT_EQ(text(0x61C284, 4), hex(k.angle).substr(4));
        EXPECT_EQ(text(0x61C28E, 4), hex(k.bend).substr(4));
        EXPECT_EQ(text(0x61C184, 4), "1200");
        EXPECT_EQ(attrs(0x61C184, 1), std::vector<uint8_t>{14});
        EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER), 0);
        EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER + 2), 0x5A5A) << "the timer is a word";
        EXPECT_EQ(obj(ED).handler(), EDITOR);
    }
}

// The cursor moves first and the toggle then acts on the bit it has reached. From 2 with next and
// toggle together it goes to 3, and 0x41 becomes 0x49. Next and previous together cancel, and both
// ends wrap within 0 to 7.
TEST_F(Boss121AC0Editor, ButtonsMoveTheBitCursorWithWrapAndToggleTheFiringBitUnderIt) {
    struct Case {
        uint8_t cursor, pressed;  // active low edges: bit 4 next, 5 previous, 6 toggle
        uint8_t cursor_after, bits_after;
    } cases[] = {
        {3, 0xFF, 3, 0x41}, {3, 0xEF, 4, 0x41}, {7, 0xEF, 0, 0x41}, {0, 0xDF, 7, 0x41},
        {5, 0xCF, 5, 0x41}, {0, 0xBF, 0, 0x40}, {6, 0xBF, 6, 0x01}, {2, 0xAF, 3, 0x49},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.cursor) + " " + hex(k.pressed));
        hm.put8(ROOT_A + 88, 0x41);
        hm.put8(ROOT_B + 88, 0x0C);
        hm.put8(RAM_EDIT_BIT_A, k.cursor);
        hm.put8(RAM_P1_PRESSED, k.pressed);
        hm.put8(RAM_EDIT_BIT_A + 1, 2);
        native_regs_t regs{};
        ASSERT_TRUE(run(EDITOR, ED, &regs).done());
        EXPECT_EQ(hm.ram8(RAM_EDIT_BIT_A), k.cursor_after);
        EXPECT_EQ(hm.ram8(ROOT_A + 88), k.bits_after);
        EXPECT_EQ(hm.ram8(RAM_EDIT_BIT_A + 1), 2) << "the second root follows the second player's buttons";
        EXPECT_EQ(hm.ram8(ROOT_B + 88), 0x0C) << "the second root follows the second player's buttons";
        std::string letters;
        for (int b = 7; b >= 0; b--) letters += (k.bits_after >> b) & 1 ? 'H' : 'L';
        EXPECT_EQ(text(0x61C204, 8), letters);
        std::vector<uint8_t> want(8, 14);
        // Bit 7 is drawn first, so bit b stands in cell 7 - b. The cell under the cursor has the
        // attribute 16 and the others 14.
        want[7 - k.cursor_after] = 16;
        EXPECT_EQ(attrs(0x61C204, 8), want);
    }
}

// A null root is shown from the low addresses it reads but never written.
TEST_F(Boss121AC0Editor, ANullRootIsShownButNotWritten) {
    hm.put32(RAM_CHAIN_ROOT_B, 0);
    // With the root pointer at 0 the editor reads the fields at plain addresses 32, 62 and 88, so
    // values are placed there to be recognised on screen.
    hm.poke_rom16(32, 0xBEEF);
    hm.poke_rom16(62, 0x0A0B);
    hm.poke_rom8(88, 0x96);
    // All four directions are held and next, previous and toggle are all pressed, so the buttons
    // ask for a change of the firing bits, yet 0x96 must be drawn as it was.
    hm.put8(RAM_P1_HELD + 4, 0xF0);
    hm.put8(RAM_P1_PRESSED + 4, 0x8F);
    hm.put8(RAM_EDIT_BIT_A + 1, 1);
    native_regs_t regs{};
    const RowResult r = run(EDITOR, ED, &regs);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(text(0x61C284, 4), "BEEF");
    EXPECT_EQ(text(0x61C28E, 4), "0A0B");
    EXPECT_EQ(text(0x61C304, 8), "HLLHLHHL");
    EXPECT_EQ(hm.ram8(RAM_EDIT_BIT_A + 1), 1) << "next and previous together";
    // The ranges list what the editor may still write: the zone timer, the cursor bytes, the text
    // layer and the 64 bytes below the stack top.
    EXPECT_TRUE(writes_only(r, {{RAM_ZONE_TIMER, 0x40B319}, {RAM_EDIT_BIT_A, 0x40B26D}, {GFX_TEXT_RAM, 0x61DFFF},
                                {STACK_TOP - 64, STACK_TOP - 1}}));
}

// Each draw is called as the 68k code calls it; the stack keeps the last
// one's image: the second root's cursor cell, returning 0x110 past the
// first root's.
TEST_F(Boss121AC0Editor, TheDrawsLeaveTheirCallImageBelowTheStackAndD0TheLastResult) {
    hm.put8(ROOT_B + 88, 0xA5);
    hm.put8(RAM_EDIT_BIT_A + 1, 2);
    native_regs_t in = entry_regs();
    in.a[0] = ED;
    const RowResult r = call_row(EDITOR, StackCall{}, in);
    ASSERT_TRUE(r.done());
    native_regs_t want = returned_regs(StackCall{}, in);
    // The last draw is the single cursor letter. Bit 2 stands in cell 7 - 2 = 5, at 0x61C304 + 10,
    // and the routine returns the address just past it, 0x61C310.
    want.d[0] = 0x61C304 + 2 * (7 - 2) + 2;
    EXPECT_TRUE(same_regs(r.regs, want));
    const uint32_t sp = STACK_TOP - 4;  // entry A7
    // The arguments lie in the order value, count, cell, colour from low to high addresses, below
    // the entry stack pointer. The value is already shifted right by the cursor, so the single
    // cell drawn shows bit 0 of 0xA5 >> 2, which is 1 and gives an H.
    EXPECT_EQ(hm.ram16(sp - 2), 8);           // colour
    EXPECT_EQ(hm.ram32(sp - 6), 0x61C304u + 10);
    EXPECT_EQ(hm.ram16(sp - 8), 1);           // one cell
    EXPECT_EQ(hm.ram32(sp - 12), 0xA5u >> 2);
    EXPECT_EQ(hm.ram32(sp - 16), 0x121F2Au + 0x110);
    EXPECT_EQ(hm.ram32(sp - 20), in.a[6]);
    EXPECT_EQ(hm.ram32(sp - 24), ED);
    EXPECT_EQ(hm.ram32(sp - 28), in.d[7]);
    EXPECT_EQ(hm.ram32(sp - 32), in.d[2]);    // the letters routine saves no D3
    EXPECT_EQ(hm.ram32(sp - 36), in.d[1]);
    EXPECT_EQ(hm.ram32(sp - 40), in.d[1]) << "the hex draws before it saved D3 too, so their D1 lies one lower";
    EXPECT_EQ(attrs(0x61C30E, 1), std::vector<uint8_t>{16});
    EXPECT_EQ(text(0x61C30E, 1), "H");
}

// The letters routine: n cells from the address, bit n-1 of the value first,
// each with the colour doubled as its attribute; none for n of 0 or below.
TEST_F(Boss121AC0Editor, TheBitLettersDrawNCellsHighBitFirstAndNoneForNAtMostZero) {
    // Only the low n bits of the value count: 0x1F5 with n = 3 shows 101 as HLH. The count is a
    // signed word, so 0x8000 is negative and draws nothing.
    struct Case {
        uint32_t value;
        int16_t n;
        std::string letters;
    } cases[] = {
        {0xA5, 8, "HLHLLHLH"}, {0x1F5, 3, "HLH"}, {0x80000002, 2, "HL"}, {0x80000000, 32, "H" + std::string(31, 'L')},
        {0xFF, 0, ""},         {0xFF, -1, ""},    {0xFF, int16_t(0x8000), ""},
    };
    const uint32_t cell = GFX_TEXT_RAM + 0x400;
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.value) + " n " + std::to_string(k.n));
        // The 34 marked cells leave room for the longest case of 32 with a marked cell behind it.
        for (uint32_t i = 0; i < 34; i++) hm.put16(cell + 2 * i, 0x5A5A);
        const uint32_t cells = uint32_t(k.letters.size());
        EXPECT_EQ(draw_bits(&ctx, k.value, k.n, cell, 3), cell + 2 * cells);
        EXPECT_EQ(text(cell, cells), k.letters);
        EXPECT_EQ(attrs(cell, cells), std::vector<uint8_t>(cells, 6));
        EXPECT_EQ(hm.ram16(cell + 2 * cells), 0x5A5A) << "nothing past the last cell";
    }
}

}  // namespace

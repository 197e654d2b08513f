// The hand-coded boss framework: its table rows, the conventions every boss
// state shares (countdown, spawn-table walk, hit-spark rule), the steering
// rows of a main object and the collision and draw rows of the parts.
#include <map>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/boss_blocks.h"
#include "native/vqmem_shim.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/support/m68k_asm.h"

namespace {

using namespace tq_test;

// JOIN and DRAW are run on a part in group 4, MOVE, TURN and EASE on the main object in group 3.
// The first test looks the same five addresses up in the program table, so a wrong one fails there
// as well as in the tests that run the row.
constexpr uint32_t JOIN = 0x11B06E, DRAW = 0x11B09A, MOVE = 0x11B262, TURN = 0x11B288, EASE = 0x11B2CA;
constexpr uint32_t TILE = 0x1E0000;

// ---- rows -----------------------------------------------------------------------------------------

TEST(HandBossRows, ThirtyFourRowsOfSubsystemTenEachDescribedByItsAddress) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    struct Row {
        uint32_t addr;
        std::string desc;
    };
    std::vector<Row> rows;
    // These five descriptions put 0x0 in place of the first two characters of hex's text, while
    // the Obj rows below use that text as it stands. The descriptions are compared letter for
    // letter, so the two forms must not be merged.
    for (uint32_t a : {JOIN, DRAW, MOVE, TURN, EASE}) rows.push_back({a, "Obj 0x0" + hex(a).substr(2)});
    for (uint32_t a : {0x11B12Cu, 0x11B14Cu, 0x11B17Cu, 0x11B1BEu, 0x11B1FAu, 0x11B23Au, 0x11BF5Cu, 0x11BFACu,
                       0x11C054u, 0x11C1DEu, 0x11C1FCu, 0x11C39Au, 0x11C3A8u, 0x11B3D2u, 0x11B472u, 0x11B5E6u,
                       0x11B656u, 0x11B668u, 0x11AEBEu, 0x11AECEu, 0x11AFA6u, 0x11AFE4u, 0x11B022u, 0x11B35Eu})
        rows.push_back({a, "Obj " + hex(a)});
    for (uint32_t a : {0x11B78Cu, 0x11BA46u, 0x11BA5Cu, 0x11BAD6u, 0x11BB3Cu}) rows.push_back({a, "Fn " + hex(a) + " auto"});
    // 5 rows from the constants, 24 more Obj rows and 5 Fn rows make 34. The count guards this
    // list itself: an address dropped from it would otherwise go untested without a failure.
    ASSERT_EQ(rows.size(), 34u);
    for (const Row& row : rows) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == row.addr; });
        ASSERT_NE(it, t->rows.end()) << hex(row.addr);
        // rows and subsystem are parallel, so the iterator's distance from the start is also the
        // index of the row's subsystem number.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 10u) << hex(row.addr);
        EXPECT_EQ(std::string(it->desc), row.desc);
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(row.addr);
        const bool fn = row.desc.starts_with("Fn");
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++) {
            // An Fn row must have full masks at 0, 1, 8 and 9 and zero elsewhere; an Obj row must
            // have zero in every place.
            const bool compared = fn && (m == 0 || m == 1 || m == 8 || m == 9);
            EXPECT_EQ(it->mask[m], compared ? 0xFFFFFFFFu : 0u) << hex(row.addr) << " mask " << m;
        }
    }
}

// ---- conventions ----------------------------------------------------------------------------------

TEST_F(BossTest, TheWordCountdownExpiresWhenItsValueBeforeWasOneOrLessButNotBelowMinus32767) {
    const uint32_t o = put_obj(hm, 4, 1, GameObj{});
    // The rule equals subtracting 2 in a word and asking for an unsigned result of at least
    // 0x7FFF. 1 gives 0xFFFF and 0x8001 gives 0x7FFF, both expired; 2 gives 0 and 0x8000 gives
    // 0x7FFE, both not. A plain signed test for 1 or less would get 0x8000 wrong.
    struct Case {
        uint16_t before;
        bool expired;
    } cases[] = {{2, false}, {1, true}, {0, true}, {0xFFFF, true}, {0x8001, true}, {0x8000, false}, {0x7FFF, false}};
    for (const Case& k : cases) {
        hm.put16(o + 6, k.before);
        bool expired = false;
        // The function gets the address of the countdown word, not of the object; the test sets
        // and reads that word at +6.
        capture([&] { expired = Timer_Expired(&ctx, o + OBJ_TIMER); });
        EXPECT_EQ(expired, k.expired) << hex(k.before);
        // The word steps down whether or not it expired, and it wraps: 0 becomes 0xFFFF and 0x8000
        // becomes 0x7FFF. Without the cast the expected value for 0 would be the int -1, which
        // never equals an unsigned word.
        EXPECT_EQ(hm.ram16(o + 6), uint16_t(k.before - 1));
    }
}

// Each row's first group and group count are its own: row 6's only group is
// full, so it is left out, and row 9's first group is full, so it takes the
// next. Neighbouring rows differ in their counts.
TEST_F(BossTest, TheSpawnTableWalksItsSeventeenRowsInOrderAndLeavesOutARowWhoseGroupsAreFull) {
    // A row takes 12 bytes: the handler as a long, the first group and the number of groups to try
    // as words, and the parameter as a long.
    constexpr uint32_t TABLE = 0x125A00;
    const auto group_of = [](uint32_t i) -> uint16_t { return i == 6 ? 8 : i == 9 ? 10 : (i % 2 ? 4 : 5); };
    // The counts would betray a walk that reads a neighbour's: row 6 with row 5's count of 2 would
    // land in group 9, and row 9 with row 8's count of 1 would be lost.
    const auto count_of = [](uint32_t i) -> uint16_t { return i == 5 || i == 9 ? 2 : i == 6 || i == 8 ? 1 : (i % 2 ? 1 : 2); };
    for (uint32_t i = 0; i < 17; i++) {
        const uint32_t row = TABLE + 12 * i;
        hm.poke_rom32(row, 0x11C000 + 2 * i);  // handler names the row
        hm.poke_rom16(row + 4, group_of(i));
        hm.poke_rom16(row + 6, count_of(i));
        hm.poke_rom32(row + 8, 0xA0000000 + i);
    }
    fill_groups(8, 1);
    fill_groups(10, 1);
    hm.poke_rom32(TABLE + 12 * 17, 0x11DEAD);  // an eighteenth row is never read
    // No other row uses group 7, and it is among the groups scanned below. Were this row read, its
    // handler would decode to (0x11DEAD - 0x11C000) / 2 = 3926, a key that want does not hold.
    hm.poke_rom16(TABLE + 12 * 17 + 4, 7);
    hm.poke_rom16(TABLE + 12 * 17 + 6, 1);
    capture([&] { HandBoss_SpawnTable(&ctx, HEAD, TABLE); });
    // Where each row lands: the next slot of its group, row 9 in group 11.
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> want;
    // Slots are handed out from 0 upward in each group: row 0 takes slot 0 of group 5, row 1 slot
    // 0 of group 4, row 2 slot 1 of group 5. Row 6 is skipped and must not use up a slot.
    std::map<uint32_t, uint32_t> next_slot;
    for (uint32_t i = 0; i < 17; i++) {
        if (i == 6) continue;
        const uint32_t g = i == 9 ? 11 : group_of(i);
        want[i] = {g, next_slot[g]++};
    }
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> seen;
    // Groups 8 and 10 are left out because they were filled before the walk. Groups 6, 7 and 9
    // should stay empty; they are scanned so that a row which strayed there shows up as a wrong
    // position.
    for (uint32_t g : {4u, 5u, 6u, 7u, 9u, 11u})
        for (uint32_t s = 0; s < OBJ_SLOTS; s++)
            if (!obj_is_free(hm, g, s)) {
                const GameObj o = obj(obj_addr(g, s));
                const uint32_t i = (o.handler() - 0x11C000) / 2;
                seen[i] = {g, s};
                EXPECT_EQ(o.param(), 0xA0000000 + i);
                EXPECT_EQ(o.parent(), HEAD);
            }
    // Comparing whole maps catches a missing row, an extra one and a row in the wrong slot alike.
    EXPECT_EQ(seen, want);
}

// ---- hit sparks -----------------------------------------------------------------------------------

class HitSpark : public BossTest {
protected:
    static constexpr uint32_t RELAY = obj_addr(4, 1), OTHER = obj_addr(4, 2);

    HitSpark() {
        for (uint32_t r : {RELAY, OTHER})
            put_obj(hm, 4, r == RELAY ? 1 : 2, GameObj{}.parent(HEAD).pixel_x(150).pixel_y(80));
        // The last spark was stamped 100 frames before the current frame, so unless a test changes
        // either value, its first hit counts as one after a pause and gets past the throttle.
        hm.put16(RAM_GAME_FRAME, 500);
        block().spark_frame(400).write(hm);
    }
    // The spark point: 9 right of and 5 above the relay's corner.
    static void point(native_ctx_t* c, uint32_t obj, int16_t* x, int16_t* y) {
        *x = int16_t(rd16(c, obj + 20) + 9);
        *y = int16_t(rd16(c, obj + 24) - 5);
    }
    // Puts the hit byte on the relay and runs the hit through the framework. The result is the
    // address of the slot taken, or 0 when no spark was placed; passing no point function tests
    // the path that leaves the offsets out.
    uint32_t hit(uint32_t relay, uint8_t by = 1, bool with_point = true) {
        hm.put8(relay + 53, by);
        uint32_t slot = 0;
        capture([&] { slot = HandBoss_HitSpark(&ctx, relay, with_point ? point : nullptr); });
        return slot;
    }
    void next_frame(uint16_t by = 1) { hm.put16(RAM_GAME_FRAME, uint16_t(hm.ram16(RAM_GAME_FRAME) + by)); }
};

TEST_F(HitSpark, AHitAfterAPauseTakesTheFirstFreeSlotAtItsOffsetFromTheAnchor) {
    // Slots 0 and 2 are busy, so the search has to pass over one slot and stop before the other.
    // Slot 2 is checked again afterwards to show that it was left alone.
    block().spark_slot(0, spark(1, 1)).spark_slot(2, spark(3, 3)).write(hm);
    hm.put8(HEAD + 53, 0x04);
    EXPECT_EQ(hit(RELAY, 2), 0x40B0FAu);
    const HandBossBlock b = block();
    // The point is (150 + 9, 80 - 5) = (159, 75) and the anchor (120, 100), so the slot stores the
    // offset (39, -25) and not a screen position.
    EXPECT_EQ(b.spark_slot(1), spark(150 + 9 - 120, 80 - 5 - 100));
    EXPECT_EQ(b.spark_slot(2), spark(3, 3));
    EXPECT_EQ(b.spark_frame(), 500);
    EXPECT_EQ(b.spark_obj(), 0u) << "a pause makes a spark without looking at the object";
    EXPECT_EQ(b.spark_count(), 0);
    EXPECT_EQ(hm.ram8(HEAD + 53), 0x06) << "the hit is ORed into the head's";
    EXPECT_EQ(hm.ram8(RELAY + 53), 0);
}

TEST_F(HitSpark, OffsetsLeftOfAndAboveTheAnchorPackAsTwosComplementFields) {
    // With the anchor at (400, 300) the point (159, 75) gives -241 and -225, so both packed fields
    // hold negative numbers. The two unpacking helpers must extend the sign to get them back.
    block().anchor_x(fix(400)).anchor_y(fix(300)).write(hm);
    ASSERT_EQ(hit(RELAY), RAM_HAND_BOSS.spark_slot);
    const uint32_t slot = block().spark_slot(0);
    EXPECT_EQ(slot, spark(159 - 400, 75 - 300));
    EXPECT_EQ(spark_dx(slot), 159 - 400);
    EXPECT_EQ(spark_dy(slot), 75 - 300);
}

TEST_F(HitSpark, APlacedSparkKeepsTheSlotsAnimationBits) {
    // Bit 31 clear: free, whatever its other bits hold.
    block().spark_slot(0, 0x7FFFFABC).write(hm);
    ASSERT_EQ(hit(RELAY), RAM_HAND_BOSS.spark_slot);
    // The slot starts with all its offset bits set, so the old fields must be cleared before (39,
    // -25) goes in. The low 12 bits, 0xABC, have to come through unchanged.
    EXPECT_EQ(block().spark_slot(0), spark(39, -25) | 0xABC);
}

TEST_F(HitSpark, ConsecutiveHitsOfOneObjectSparkOnTheFirstAndThenEveryFourth) {
    // Hit 1 follows the pause and does not record the object. Hit 2 finds another object recorded,
    // sparks and records the relay with count 0. Hits 3, 4 and 5 raise the count to 3, so hit 6
    // sparks and resets it, and hit 10 repeats the cycle.
    std::vector<int> sparked;
    for (int n = 1; n <= 10; n++) {
        next_frame();
        if (hit(RELAY)) sparked.push_back(n);
    }
    EXPECT_EQ(sparked, (std::vector<int>{1, 2, 6, 10}))
        << "the first hit after the pause, then the first with the object named, then every fourth";
    EXPECT_EQ(block().spark_obj(), RELAY);
}

TEST_F(HitSpark, TheThrottleComparesFramesAsSignedWordsAndObjectsByAddress) {
    // A difference of two frames or more is a pause. 0x0001 - 0xFFFF is 2 as a word, so the wrap
    // does not hide the pause; 0x0001 - 0x0005 is -4, which is no pause, although an unsigned
    // comparison would see 65532.
    struct Case {
        const char* what;
        uint16_t last_frame, frame;
        uint32_t last_obj;
        uint16_t count;
        bool sparks;
    } cases[] = {
        {"one frame on, same object, third hit", 499, 500, RELAY, 2, false},
        {"one frame on, same object, fourth hit", 499, 500, RELAY, 3, true},
        {"same frame, another object", 500, 500, OTHER, 0, true},
        {"two frames on", 498, 500, RELAY, 0, true},
        {"across the counter's wrap", 0xFFFF, 0x0001, RELAY, 0, true},
        {"a frame stamp ahead of the counter", 0x0005, 0x0001, RELAY, 0, false},
    };
    for (const Case& k : cases) {
        block().spark_frame(k.last_frame).spark_obj(k.last_obj).spark_count(k.count).spark_slot(0, 0).write(hm);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put8(RELAY + 53, 1);
        // The forecast is asked before the hit and must not change the throttle. In the first
        // case, if it raised the count from 2 to 3, the hit after it would wrongly spark.
        bool coming = false;
        capture([&] { coming = HandBoss_SparkComing(&ctx, RELAY); });
        EXPECT_EQ(coming, k.sparks) << k.what << ": the forecast agrees with the hit";
        EXPECT_EQ(hit(RELAY) != 0, k.sparks) << k.what;
        // The frame is stamped on throttled hits too, so a steady run of hits never looks like a
        // pause. A stamp ahead of the counter is pulled back: 0x0005 becomes 0x0001.
        EXPECT_EQ(block().spark_frame(), k.frame) << k.what;
        EXPECT_EQ(block().spark_count(), k.sparks ? 0 : k.count + 1) << k.what;
    }
}

TEST_F(HitSpark, ANinthSparkIsDroppedAndTheBusySlotsStayAsTheyWere) {
    HandBossBlock b = block();
    // Each slot gets its own values, so a spark written over any of them, or moved to another
    // slot, would be noticed.
    for (uint32_t i = 0; i < 8; i++) b.spark_slot(i, spark(int(i), -int(i), i, i));
    b.spark_count(3).write(hm);
    EXPECT_EQ(hit(RELAY), 0u);
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(block().spark_slot(i), spark(int(i), -int(i), i, i));
    // The count goes back from 3 to 0 and the hit is used up although there was no room, so a full
    // table does not make the next hit try again.
    EXPECT_EQ(block().spark_count(), 0);
    EXPECT_EQ(hm.ram8(RELAY + 53), 0);
}

TEST_F(HitSpark, NoHitDoesNothingAndARelayThatTakesNoDamageOnlyPassesItsHitOn) {
    hm.put8(RELAY + 53, 0);
    hm.put8(RELAY + 54, 0xFF);  // the hit is the byte at +53 alone
    bool coming = true;
    capture([&] { coming = HandBoss_SparkComing(&ctx, RELAY); });
    EXPECT_FALSE(coming);
    // The result starts at 1, and coming above at true, so that the expected 0 and false must
    // really come from the calls.
    uint32_t slot = 1;
    const RowResult quiet = capture([&] { slot = HandBoss_HitSpark(&ctx, RELAY, point); });
    EXPECT_EQ(slot, 0u);
    EXPECT_TRUE(quiet.ram.empty());

    // With this bit set at +52 the relay still hands its hit to the head, 0x40 | 0x01 = 0x41, and
    // clears its own byte, but it leaves before the throttle and the slots.
    hm.put8(RELAY + 52, 0x02);
    hm.put8(HEAD + 53, 0x40);
    EXPECT_EQ(hit(RELAY, 1), 0u);
    EXPECT_EQ(hm.ram8(HEAD + 53), 0x41) << "added to the head's hits";
    EXPECT_EQ(hm.ram8(RELAY + 53), 0);
    EXPECT_EQ(block().spark_frame(), 400) << "the throttle is not touched";
    EXPECT_EQ(block().spark_slot(0), 0u);
}

TEST_F(HitSpark, WithoutAPointTheSlotIsOnlyMarkedInUse) {
    EXPECT_EQ(hit(RELAY, 1, false), RAM_HAND_BOSS.spark_slot);
    EXPECT_EQ(block().spark_slot(0), 0x80000000u);
}

// ---- steering -------------------------------------------------------------------------------------

class Steering : public BossTest {
protected:
    static constexpr uint32_t MAIN = obj_addr(3, 1);
    Steering() { put_obj(hm, 3, 1, GameObj{}.parent(HEAD)); }
    // A failed ASSERT here leaves only this helper, not the calling test, so the checks after the
    // call still run; the row's address in the message tells which call went wrong.
    void steer(uint32_t row) { ASSERT_TRUE(call_obj_row(row, MAIN, RegsAfter::kept).done()) << hex(row); }
};

TEST_F(Steering, TheTurnMovesTheHeadingByteAtMostTwoTowardTheTargetPoint) {
    // Target 30 right of and 10 below the anchor; its angle differs from that of (10, 30).
    const uint8_t t = angle_of(30, 10);
    // The test would prove nothing about the order of the arguments if swapping the two distances
    // gave the same angle.
    ASSERT_NE(t, angle_of(10, 30));
    hm.put16(MAIN + 80, 150);
    hm.put16(MAIN + 82, 110);
    // The distance to the target is taken as a signed byte and limited to 2 either way. From t + 7
    // it is -7, so the heading falls to t + 5; from t + 129 it is -129, which wraps to +127, so
    // the heading rises to t + 131.
    struct Case {
        uint8_t heading, after;
    } cases[] = {
        {t, t},
        {uint8_t(t - 1), t},
        {uint8_t(t + 1), t},
        {uint8_t(t - 2), t},
        {uint8_t(t - 3), uint8_t(t - 1)},
        {uint8_t(t + 7), uint8_t(t + 5)},
        {uint8_t(t + 128), uint8_t(t + 126)},  // half a turn: -128 is limited to -2
        {uint8_t(t + 129), uint8_t(t + 131)},  // just past half a turn the other way
    };
    for (const Case& k : cases) {
        hm.put8(MAIN + 32, k.heading);
        hm.put8(MAIN + 33, 0x5A);
        steer(TURN);
        EXPECT_EQ(hm.ram8(MAIN + 32), k.after) << int(k.heading);
        EXPECT_EQ(hm.ram8(MAIN + 33), 0x5A) << "the low byte is never touched";
    }
    // The target is taken from the anchor's integer words only.
    block().anchor_x(fix(120) | 0xFFFF).anchor_y(fix(140)).write(hm);
    // The target (150, 110) is now 30 right of and 30 above the anchor, an angle in the last
    // quarter, which lies on the negative side of heading 0. The step of -2 wraps 0 to 254.
    hm.put8(MAIN + 32, 0);
    steer(TURN);
    EXPECT_EQ(hm.ram8(MAIN + 32), 254) << "a target above the anchor turns the other way";
}

TEST_F(Steering, SpeedEasingClimbsAnEighthAPixelACallToItsTargetAndSettles) {
    // The target at +84 is a whole number in a byte, the speed at +86 has eight fraction bits, and
    // +66 receives the speed's whole part. 5.0 is 0x0500 = 1280, and 1280 / 32 gives the 40 calls.
    hm.put8(MAIN + 84, 5);
    hm.put16(MAIN + 86, 0);
    std::vector<int16_t> speeds;
    for (int n = 0; n < 45; n++) {
        steer(EASE);
        speeds.push_back(int16_t(hm.ram16(MAIN + 66)));
    }
    EXPECT_EQ(hm.ram16(MAIN + 86), 0x0500) << "5.0 after 40 calls, then no more";
    EXPECT_EQ(speeds[7], 1);    // 8 x 32 = 1.0
    EXPECT_EQ(speeds[38], 4);   // 39 x 32 is still below 5.0
    EXPECT_EQ(speeds[39], 5);
    EXPECT_EQ(speeds[44], 5);
}

TEST_F(Steering, SpeedEasingFallsASixteenthAPixelACallAndComparesSigned) {
    // A fall stops as soon as the integer byte matches, so a target of 3 is reached at 0x03F0 and
    // not at 0x0300. The last case would climb if bytes were compared unsigned, since 0x90 is
    // above 0x70.
    struct Case {
        int8_t target;
        uint16_t speed, after;
        int16_t whole;
    } cases[] = {
        {3, 0x0500, 0x04F0, 4},
        {3, 0x0400, 0x03F0, 3},
        {3, 0x0310, 0x0310, 3},                 // integer part reached: the fraction stays
        {-1, 0x0000, 0xFFF0, -1},               // a negative target is below 0
        {0, 0xFF00, 0xFF20, -1},                // from -1.0 up toward 0
        {int8_t(0x90), 0x7000, 0x6FF0, 0x6F},   // -112 lies below 112
    };
    for (const Case& k : cases) {
        hm.put8(MAIN + 84, uint8_t(k.target));
        hm.put16(MAIN + 86, k.speed);
        steer(EASE);
        EXPECT_EQ(hm.ram16(MAIN + 86), k.after) << int(k.target) << " " << hex(k.speed);
        EXPECT_EQ(int16_t(hm.ram16(MAIN + 66)), k.whole);
    }
}

// The speed easing written out in 68k over objects whose bytes beside the
// target and the speed's fraction are set: targets above, below and at the
// speed's integer byte of either sign, a climb past 0x7FFF and a fall past 0.
// The twin keeps D0 on the stack.
TEST_F(Steering, TheSpeedEasingAgreesWithIts68kTwin) {
    // The twin compares the target with the speed's high byte, adds 32 when the target is greater,
    // subtracts 16 when it is less and skips both when they match. The whole part is stored at +66
    // in all three cases.
    const AsmResult ease = assemble(R"(
        move.l  %d0,-(%sp)
        move.b  84(%a0),%d0
        cmp.b   86(%a0),%d0
        beq.s   2f
        bgt.s   1f
        subi.w  #16,86(%a0)
        bra.s   2f
1:      addi.w  #32,86(%a0)
2:      move.w  86(%a0),%d0
        asr.w   #8,%d0
        move.w  %d0,66(%a0)
        move.l  (%sp)+,%d0
        rts
    )");
    ASSERT_TRUE(ease.ok) << ease.log;
    constexpr uint32_t AT = 0x1D8000;
    hm.poke_rom_bytes(AT, ease.bytes);
    const std::vector<uint8_t> jump = jmp_to(AT);
    // The cases near the ends of the range check the signed compare: 0x81 against 0x8008 is -127
    // against -128, so the speed climbs to 0x8028, while 0x7F against 0x7FF0 matches and stays.
    struct Case {
        uint8_t target;
        uint16_t speed;
    } cases[] = {
        {5, 0x0000}, {3, 0x0500}, {3, 0x0310}, {0xFF, 0x0000}, {0x00, 0xFF00}, {0x90, 0x7000},
        {0x7F, 0x7FF0}, {0x80, 0x8008}, {0x81, 0x8008}, {0x00, 0x000F}, {0x7F, 0x7F01},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.target) + " from " + hex(k.speed));
        put_obj(hm, 3, 1, GameObj{}.parent(HEAD).speed(0x1357).angle(0x2468).x(0x01020304).y(0x05060708));
        hm.put8(MAIN + 84, k.target);
        // Known bytes on both sides of the speed would show a write of the wrong width or place.
        hm.put8(MAIN + 85, 0xA5);
        hm.put16(MAIN + 86, k.speed);
        hm.put16(MAIN + 88, 0x5AC3);
        native_regs_t in = entry_regs();
        in.a[0] = MAIN;
        // D0 is the twin's work register; the marked value shows whether it comes back as it went
        // in.
        in.d[0] = 0x13579BDF;
        const TwinResult t = twin(EASE, jump, StackCall{}, in);
        ASSERT_TRUE(t.interp_returned) << "the twin stopped at " << hex(t.interp.regs.pc);
        EXPECT_TRUE(t.native.done());
        EXPECT_TRUE(twins_agree(t, 4));
    }
}

TEST_F(Steering, TheMoveCarriesTheAnchorAlongTheHeadingByteAtTheSpeed) {
    // Fractions in the anchor show that the step is added to the full 16.16 value and not to the
    // integer words.
    block().anchor_x(fix(120) + 0x1234).anchor_y(fix(100) + 0x8000).write(hm);
    hm.put16(MAIN + 32, 0x2CFF);  // heading byte 44, whatever the low byte holds
    hm.put16(MAIN + 66, 3);
    steer(MOVE);
    // The table entry 64 steps further on, a quarter turn, gives the horizontal part, so x uses
    // entry 108 and y entry 44, each times the speed of 3.
    const int32_t x = fix(120) + 0x1234 + 3 * sin_entry(44 + 64), y = fix(100) + 0x8000 + 3 * sin_entry(44);
    EXPECT_EQ(block().anchor_x(), x);
    EXPECT_EQ(block().anchor_y(), y);
    EXPECT_EQ(obj(MAIN).x(), x);
    EXPECT_EQ(obj(MAIN).y(), y);
}

// ---- parts' collision join and draw ---------------------------------------------------------------

TEST_F(BossTest, ThePartJoinRowJoinsBothListsOnlyWhileTheBossCanBeHitAndItHasABox) {
    const uint32_t part = put_obj(hm, 4, 3, GameObj{}.handler(0x11B17C).colour(1).base_colour(0x21).hit_by(0));
    // Either edge being nonzero is enough for a box; left and right both 0 mean none. The last
    // case has a box and is kept out by no_hit alone.
    struct Case {
        uint8_t no_hit;
        int16_t left, right;
        bool joins;
    } cases[] = {{0, -4, 12, true}, {0, 0, 12, true}, {0, -4, 0, true}, {0, 0, 0, false}, {0xFF, -4, 12, false}};
    for (const Case& k : cases) {
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        block().no_hit(k.no_hit).write(hm);
        hm.put16(part + 44, uint16_t(k.left));
        hm.put16(part + 46, uint16_t(k.right));
        // The colour is spoiled before each call because the row must restore the base colour even
        // when the part does not join.
        hm.put8(part + 29, 1);
        ASSERT_TRUE(call_obj_row(JOIN, part, RegsAfter::kept).done());
        const std::vector<uint32_t> want = k.joins ? std::vector<uint32_t>{part} : std::vector<uint32_t>{};
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), want) << int(k.no_hit) << " " << k.left;
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), want);
        EXPECT_EQ(hm.ram8(part + 29), 0x21) << "not hit: the base colour";
        EXPECT_EQ(hm.ram32(part), 0x11B17Cu);
    }
    // no_hit is still 0xFF from the last case, so the flash is shown to run even while the part
    // stays out of the lists. It goes through colours 6 and 8, and the hit byte is clear after the
    // second call.
    hm.put8(part + 53, 1);
    ASSERT_TRUE(call_obj_row(JOIN, part).done());
    EXPECT_EQ(hm.ram8(part + 29), 6);
    ASSERT_TRUE(call_obj_row(JOIN, part).done());
    EXPECT_EQ(hm.ram8(part + 29), 8);
    EXPECT_EQ(hm.ram8(part + 53), 0);
}

TEST_F(BossTest, ThePartDrawRowDrawsAtAnchorPlusOffsetWhileAnyOfItIsOnScreen) {
    put_grid_frame(hm, TILE, 2, 3, 0x0400);  // 32 high, 48 wide
    const uint32_t part = put_obj(hm, 4, 3, GameObj{}.handler(0x11B17C).frame(TILE));
    // The part is 48 wide and 32 high: at x = -47 or y = -31 one pixel of it is still on screen,
    // one step further none. On the other sides 319 and 231 are the last positions that draw.
    struct Case {
        int16_t x, y;  // where the part lands
        bool drawn;
    } cases[] = {
        {100, 231, true}, {100, 232, false}, {319, 50, true}, {320, 50, false},
        {-47, 50, true},  {-48, 50, false},  {100, -31, true}, {100, -32, false},
    };
    for (const Case& k : cases) {
        // Offset +80/+82 and the draw-only offset +84/+86 from the anchor (120, 100).
        hm.put16(part + 80, uint16_t(k.x - 120 - 3));
        // For y = 231 the offset is 133, so the stored position is 233 and the draw-only -2 brings
        // it to 231. The stored value alone would be off screen, so the row must test the position
        // it draws at.
        hm.put16(part + 82, uint16_t(k.y - 100 + 2));
        hm.put16(part + 84, 3);
        hm.put16(part + 86, uint16_t(-2));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(call_obj_row(DRAW, part, RegsAfter::kept).done());
        const std::vector<SpriteDrawn> d = drawn_sprites(hm);
        EXPECT_EQ(d.size(), k.drawn ? 6u : 0u) << k.x << "," << k.y;
        if (k.drawn && !d.empty()) {
            // The sprite's position is a 12-bit field; shifting it to the top of a signed word and
            // back extends its sign. -47 is held as 0xFD1, becomes 0xFD10 and returns as -47.
            EXPECT_EQ(int16_t(d[0].x << 4) >> 4, k.x);
            EXPECT_EQ(int16_t(d[0].y << 4) >> 4, k.y);
        }
        EXPECT_EQ(obj(part).pixel_x(), k.x - 3) << "stored without the draw-only offset";
        EXPECT_EQ(obj(part).pixel_y(), k.y + 2);
        EXPECT_EQ(hm.ram32(part), 0x11B17Cu);
    }
}

}  // namespace

// The later patterns of the boss 0x123FCA's main object and the developers'
// tuning display, through their register-form rows.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_1245E0.h"
#include "game/bosses/hand_coded_1/fn_19FFF0.h"
#include "game/core/boss_blocks.h"
#include "game/core/input.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_fixture.h"

namespace {

using namespace tq_test;

// Runs the boss's chase, entry, waypoint and tuning-display rows one frame at a time against
// object and boss-block memory that the tests fill by hand. A test puts the main object, then the
// block and the globals it needs, calls Patterns::run and reads the same memory back. run also
// compares the registers, so each call checks more than the test body shows. Display builds on the
// same fixture and adds the second pad. Memory carries over from one call of run to the next,
// which the tests of several frames rely on, so loops over separate cases set their fields again
// first.
constexpr uint32_t CHASE = 0x1245E0, ENTRY_WAIT = 0x12477E, ENTRY_LEG = 0x12478C, START_WAIT = 0x1247BA;
constexpr uint32_t WAYPOINTS = 0x124800, DISPLAY = 0x124C10, BREAK_OFF = 0x124B68;
constexpr uint32_t TUNE_BIT = 0x40B271;
// Cells are two bytes each, so ROW4 lies 0x80 bytes, or 64 cells, after BIT_CELLS.
constexpr uint32_t BIT_CELLS = 0x61C184, ROW4 = 0x61C204;

class Patterns : public BossTest {
protected:
    static constexpr uint32_t MAIN = obj_addr(3, 1);
    Patterns() {
        // Both the plain and the shifted ids go in, because RAM_SND_ALT decides which of the two a
        // row sends.
        put_sound_commands(hm, {SOUND_BOSS_ALERT, SOUND_BOSS_ALERT + SOUND_ALT_SHIFT, SOUND_ZONE_CLEAR, SOUND_ZONE_CLEAR + SOUND_ALT_SHIFT});
        put_obj(hm, 3, 1, GameObj{}.handler(CHASE).parent(HEAD));
    }
    // A register-form row entered with A0 = the main object; D0, D1 and A1
    // are checked to come back as they went in unless `d01` is given.
    RowResult run(uint32_t row, int32_t d01 = -1) {
        native_regs_t in = entry_regs();
        in.a[0] = MAIN;
        stale_state(MAIN);
        const RowResult r = call_obj_row(row, MAIN);
        // Registers are compared only for a row that finished, so callers still have to assert
        // done() themselves.
        if (r.done()) {
            native_regs_t want = returned_regs(StackCall{}, in);
            // A row that returns a number changes just the low words: with 8 expected, a D0 of
            // 0x12345678 must come back as 0x12340008. The default -1 stands for no result, as the
            // display's cursor numbers run from 0 to 15.
            if (d01 >= 0) {
                want.d[0] = (in.d[0] & 0xFFFF0000) | uint32_t(d01);
                want.d[1] = (in.d[1] & 0xFFFF0000) | uint32_t(d01);
            }
            EXPECT_TRUE(same_regs(r.regs, want)) << hex(row);
        }
        return r;
    }
    std::string text(uint32_t cell, uint32_t n) const {
        std::string s;
        // The character is the odd byte of a cell; the even byte holds the attribute, which the
        // display tests read separately.
        for (uint32_t i = 0; i < n; i++) s += char(hm.ram8(cell + 2 * i + 1));
        return s;
    }
};

// ---- chase ----------------------------------------------------------------------------------------

TEST_F(Patterns, TheChaseTurnsThreeUnitsAFrameTowardAPointThatSwapsEvery32Frames) {
    // Byte angle from the object to a point 20 right and 10 below it. The cases place their
    // headings around it, so they hold whatever value the table gives.
    const uint8_t t = angle_of(20, 10);
    struct Case {
        uint8_t frame_low;
        // With x at 250 the point is (270, 68) for y 58 and (270, 188) for y 178. Frames 0x00 to
        // 0x1F use the first and 0x20 to 0x3F the second, so bit 5 of the frame counter picks it.
        int16_t y;  // the main object's; the point is 10 below and 20 right of it
        // The whole heading word is compared, not just its high byte: half a unit past the target,
        // at +0x80, still turns back by 0x300 to -0x280. The step is not shortened near the target
        // either, so one unit short ends two units past it. Only an exact match stays put.
        uint16_t heading, after;
    } cases[] = {
        {0x00, 58, uint16_t((t - 5) << 8), uint16_t(((t - 5) << 8) + 0x300)},
        {0x1F, 58, uint16_t((t + 5) << 8), uint16_t(((t + 5) << 8) - 0x300)},
        {0x20, 178, uint16_t((t - 5) << 8), uint16_t(((t - 5) << 8) + 0x300)},
        {0x3F, 178, uint16_t(t << 8), uint16_t(t << 8)},
        {0x00, 58, uint16_t((t << 8) - 0x100), uint16_t((t << 8) + 0x200)},  // overshoots
        {0x00, 58, uint16_t((t << 8) + 0x80), uint16_t((t << 8) - 0x280)},   // and back
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.heading));
        put_obj(hm, 3, 1, GameObj{}.handler(CHASE).parent(HEAD).pixel_x(250).pixel_y(k.y).speed(2));
        hm.put16(MAIN + 32, k.heading);
        hm.put8(RAM_GAME_FRAME + 1, k.frame_low);
        // The anchor starts 100 pixels left of the object to show that the aim comes from the
        // object's old place while the movement is added to the anchor. The fraction 0x1000 must
        // survive the move, and 121 hit points are just enough to keep the chase from breaking
        // off.
        block().anchor_x(fix(150) + 0x1000).anchor_y(fix(60)).hp(fix(121)).write(hm);
        ASSERT_TRUE(run(CHASE).done());
        EXPECT_EQ(obj(MAIN).angle(), k.after);
        // The movement uses the heading after the turn. Adding 64, a quarter of the 256-step
        // circle, turns the sine table into a cosine for x.
        const uint8_t h = uint8_t(k.after >> 8);
        EXPECT_EQ(block().anchor_x(), fix(150) + 0x1000 + 2 * sin_entry(uint8_t(h + 64)));
        EXPECT_EQ(block().anchor_y(), fix(60) + 2 * sin_entry(h));
        EXPECT_EQ(obj(MAIN).x(), block().anchor_x());
        EXPECT_EQ(obj(MAIN).handler(), CHASE);
    }
}

// The limits are tested on the whole part of the hit points: 120 and 0xFFFF/0x10000 counts as 120
// and ends the chase, 121 does not, and the waypoint walk ends at 200. Both share the BREAK_OFF
// state, so the pattern's own continuation address has to travel in the object's param.
TEST_F(Patterns, BothPatternsBreakOffWithTheirOwnContinuation) {
    struct Case {
        uint32_t row;
        int32_t hp;
        uint32_t then;  // 0: the pattern goes on
    } cases[] = {
        {CHASE, fix(121), 0},          {CHASE, fix(120) + 0xFFFF, 0x12464E},
        {CHASE, fix(-1), 0x12464E},    {CHASE, fix(-32768), 0x12464E},  // the compare is signed
        {WAYPOINTS, fix(201), 0},      {WAYPOINTS, fix(200), 0x124876},
        {WAYPOINTS, fix(-1), 0x124876}, {WAYPOINTS, fix(-32768), 0x124876},
    };
    hm.poke_rom16(B123FCA_ROM_WAYPOINTS, 100);
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        put_obj(hm, 3, 1, GameObj{}.handler(k.row).parent(HEAD).timer(7).param(0xAAAA));
        // All the fields that breaking off rewrites start with other values. The command long must
        // end as 0x00010000, meaning that the old commands are gone and bit 0 of cmd1 alone is
        // set.
        block().hp(k.hp).cmd0(0x81).cmd1(0x40).cmd2(3).mode(2).no_hit(0).write(hm);
        const RowResult r = run(k.row);
        ASSERT_TRUE(r.done());
        if (k.then) {
            EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_ZONE_CLEAR});
            EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0), 0x00010000u);
            EXPECT_EQ(block().mode(), 0);
            EXPECT_EQ(block().no_hit(), 0xFF);
            EXPECT_EQ(obj(MAIN).timer(), 80);
            EXPECT_EQ(obj(MAIN).param(), k.then);
            EXPECT_EQ(obj(MAIN).handler(), BREAK_OFF);
        } else {
            EXPECT_TRUE(played(r).empty());
            EXPECT_EQ(obj(MAIN).handler(), k.row);
        }
    }
}

// ---- entry ----------------------------------------------------------------------------------------

TEST_F(Patterns, TheEntryWaitsItsFramesAndWrapsFromZero) {
    // The two waits end differently. ENTRY_WAIT leaves when the decrement lands on exactly zero,
    // so a timer of 0 wraps to 0xFFFF and goes on waiting. START_WAIT leaves on any signed result
    // of zero or less, so 0 and 0x8001 end it at once.
    struct Case {
        uint32_t row;
        uint16_t before;
        uint32_t after;
    } cases[] = {
        {ENTRY_WAIT, 2, ENTRY_WAIT}, {ENTRY_WAIT, 1, ENTRY_LEG}, {ENTRY_WAIT, 0, ENTRY_WAIT},
        {START_WAIT, 2, START_WAIT}, {START_WAIT, 1, WAYPOINTS}, {START_WAIT, 0, WAYPOINTS},
        {START_WAIT, 0x8001, WAYPOINTS},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row) + " " + std::to_string(k.before));
        put_obj(hm, 3, 1, GameObj{}.handler(k.row).parent(HEAD).timer(k.before));
        ASSERT_TRUE(run(k.row).done());
        EXPECT_EQ(obj(MAIN).handler(), k.after);
        if (k.after != WAYPOINTS) {
            EXPECT_EQ(obj(MAIN).timer(), uint16_t(k.before - 1));
        }
    }
}

TEST_F(Patterns, TheEntryLegSlidesLeftToX224AndArmsEveryAttackBitButBit0) {
    put_obj(hm, 3, 1, GameObj{}.handler(ENTRY_LEG).parent(HEAD));
    // A step is 0xC000, three quarters of a pixel: 225.75 becomes 225.0, which is not far enough,
    // and the next call gives 224.25, whose whole part has arrived. cmd0 starts with bit 0 set to
    // show that the leg ORs its bits in and keeps that one.
    block().anchor_x(fix(225) + 0xC000).anchor_y(fix(30) + 5).cmd0(0x01).write(hm);
    ASSERT_TRUE(run(ENTRY_LEG).done());
    EXPECT_EQ(block().anchor_x(), fix(225));
    EXPECT_EQ(block().anchor_y(), fix(30) + 5);
    EXPECT_EQ(obj(MAIN).handler(), ENTRY_LEG);
    ASSERT_TRUE(run(ENTRY_LEG).done());
    EXPECT_EQ(block().anchor_x(), fix(224) + 0x4000);
    EXPECT_EQ(block().cmd0(), 0xFF);
    EXPECT_EQ(obj(MAIN).timer(), 80);
    EXPECT_EQ(obj(MAIN).handler(), WAYPOINTS);

    // Left of the screen's edge the x still counts as past 224.
    put_obj(hm, 3, 1, GameObj{}.handler(ENTRY_LEG).parent(HEAD));
    // The compare is signed, so -3 has arrived. With cmd0 starting at 0 the result 0xFE shows that
    // the leg does not set bit 0 itself.
    block().anchor_x(fix(-3)).cmd0(0).write(hm);
    ASSERT_TRUE(run(ENTRY_LEG).done());
    EXPECT_EQ(block().cmd0(), 0xFE);
    EXPECT_EQ(obj(MAIN).handler(), WAYPOINTS);
}

TEST_F(Patterns, TheStartWaitOpensTheBossToHitsAndSetsTheWaypointWalkUp) {
    put_obj(hm, 3, 1, GameObj{}.handler(START_WAIT).parent(HEAD).timer(1).speed(1));
    // Filling +58 to +63 with ones shows which words the start clears: the entry offset at +58 and
    // the frame count at +62 become 0, while the word at +60 between them has to stay.
    hm.put32(MAIN + 58, 0xFFFFFFFF);
    hm.put16(MAIN + 62, 0xFFFF);
    hm.put8(RAM_SND_ALT, 1);
    block().no_hit(0xFF).mode(0x40).write(hm);
    const RowResult r = run(START_WAIT);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BOSS_ALERT + SOUND_ALT_SHIFT});
    EXPECT_EQ(block().no_hit(), 0);
    EXPECT_EQ(block().mode(), 0x41);
    EXPECT_EQ(hm.ram16(MAIN + 34), 0xA000);
    // Heading and target heading (+34) start equal, so the walk begins without a turn.
    EXPECT_EQ(obj(MAIN).angle(), 0xA000);
    EXPECT_EQ(obj(MAIN).speed(), 6);
    EXPECT_EQ(hm.ram16(MAIN + 58), 0);
    EXPECT_EQ(hm.ram16(MAIN + 60), 0xFFFF);
    EXPECT_EQ(hm.ram16(MAIN + 62), 0);
}

// ---- waypoints ------------------------------------------------------------------------------------

TEST_F(Patterns, EachWaypointHoldsItsFramesPlusTheOneItIsChosenOnAndTheTableStartsAgain) {
    // {frames, heading}: 2 frames of 0x1000, 1 of 0x3000, then the end.
    hm.poke_rom16(B123FCA_ROM_WAYPOINTS, 2);
    hm.poke_rom16(B123FCA_ROM_WAYPOINTS + 2, 0x1000);
    hm.poke_rom16(B123FCA_ROM_WAYPOINTS + 4, 1);
    hm.poke_rom16(B123FCA_ROM_WAYPOINTS + 6, 0x3000);
    hm.poke_rom16(B123FCA_ROM_WAYPOINTS + 8, 0xFFFF);
    put_obj(hm, 3, 1, GameObj{}.handler(WAYPOINTS).parent(HEAD).speed(0));
    hm.put16(MAIN + 58, 0);  // the entry offset and its frame count, as the start leaves them
    hm.put16(MAIN + 62, 0);
    // One hit point above the break-off limit, so that the walk goes on.
    block().hp(fix(201)).write(hm);
    std::vector<uint16_t> targets;
    // The count at +62 is tested before it is raised. It goes 0 to 1 to 2 on the first two frames;
    // on the third it has reached 2, so the next entry is taken and the count is 0 again without
    // that frame being counted.
    for (int f = 0; f < 8; f++) {
        ASSERT_TRUE(run(WAYPOINTS).done());
        targets.push_back(hm.ram16(MAIN + 34));
    }
    // The first entry lasts its 2 frames; the second 1 + 1; the first, chosen again, 2 + 1.
    EXPECT_EQ(targets, (std::vector<uint16_t>{0x1000, 0x1000, 0x3000, 0x3000, 0x1000, 0x1000, 0x1000, 0x3000}));
}

// The frame count and the entry's frames word are compared as signed words:
// a count that reads negative waits, and a first entry whose frames word is
// negative (only later entries are checked for the end) is left at once.
TEST_F(Patterns, TheWaypointFrameCountIsComparedSigned) {
    struct Case {
        uint16_t frames, count;
        bool advances;
    } cases[] = {
        {5, 4, false}, {5, 5, true}, {5, 0xFFFF, false}, {5, 0x8000, false},
        {0x7FFF, 0x7FFF, true}, {0xFFFF, 0, true}, {0x8000, 0x7FFF, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.frames) + " " + hex(k.count));
        hm.poke_rom16(B123FCA_ROM_WAYPOINTS, k.frames);
        hm.poke_rom16(B123FCA_ROM_WAYPOINTS + 2, 0x1000);
        hm.poke_rom16(B123FCA_ROM_WAYPOINTS + 4, 3);
        hm.poke_rom16(B123FCA_ROM_WAYPOINTS + 6, 0x3000);
        hm.poke_rom16(B123FCA_ROM_WAYPOINTS + 8, 0xFFFF);
        put_obj(hm, 3, 1, GameObj{}.handler(WAYPOINTS).parent(HEAD).speed(0));
        hm.put16(MAIN + 58, 0);
        hm.put16(MAIN + 62, k.count);
        block().hp(fix(201)).write(hm);
        ASSERT_TRUE(run(WAYPOINTS).done());
        // An entry is two words, so moving on adds 4 to the offset. A waiting frame adds one to
        // the count instead, and 0xFFFF becomes 0.
        EXPECT_EQ(hm.ram16(MAIN + 58), k.advances ? 4 : 0);
        EXPECT_EQ(hm.ram16(MAIN + 62), k.advances ? 0 : uint16_t(k.count + 1));
        EXPECT_EQ(hm.ram16(MAIN + 34), k.advances ? 0x3000 : 0x1000);
    }
}

TEST_F(Patterns, TheWaypointHeadingEasesASixteenthOfTheWayAndMissilesFollowTheChargeBit) {
    // Fifty frames keep this entry in force, so the target stays 0x2000 for all the cases.
    hm.poke_rom16(B123FCA_ROM_WAYPOINTS, 50);
    hm.poke_rom16(B123FCA_ROM_WAYPOINTS + 2, 0x2000);
    struct Case {
        uint16_t heading, after;
        // Bit 2 of cmd0 is set while bit 7 is clear and cleared while bit 7 is set, whatever it
        // was before: 0x00 gives 0x04 and 0x84 gives 0x80.
        uint8_t cmd0, cmd0_after;
    } cases[] = {
        {0x1000, 0x1100, 0x00, 0x04},
        {0x3000, 0x2F00, 0x84, 0x80},
        {0x201F, 0x201D, 0x80, 0x80},  // (-31) >> 4 rounds down
        {0xA000, 0x9800, 0x04, 0x04},  // 0x8000 apart reads as -32768: it turns down
        {0x1000, 0x1100, 0x01, 0x05},  // bit 0 is no charge bit
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.heading));
        put_obj(hm, 3, 1, GameObj{}.handler(WAYPOINTS).parent(HEAD).speed(3));
        hm.put16(MAIN + 58, 0);
        hm.put16(MAIN + 62, 0);
        hm.put16(MAIN + 32, k.heading);
        block().hp(fix(201)).anchor_x(fix(100)).anchor_y(fix(100)).cmd0(k.cmd0).write(hm);
        ASSERT_TRUE(run(WAYPOINTS).done());
        EXPECT_EQ(obj(MAIN).angle(), k.after);
        EXPECT_EQ(block().cmd0(), k.cmd0_after);
        const uint8_t h = uint8_t(k.after >> 8);
        EXPECT_EQ(block().anchor_x(), fix(100) + 3 * sin_entry(uint8_t(h + 64)));
        EXPECT_EQ(block().anchor_y(), fix(100) + 3 * sin_entry(h));
    }
}

// ---- tuning display -------------------------------------------------------------------------------

class Display : public Patterns {
protected:
    Display() {
        put_obj(hm, 3, 1, GameObj{}.handler(DISPLAY));
        hm.put16(RAM_ZONE_TIMER, 999);
        hm.put16(RAM_ZONE_TIMER + 2, 0x5A5A);
        // The negative values show how each number is printed: y and the hit points have to appear
        // as unsigned words.
        block().anchor_x(fix(0x12A)).anchor_y(fix(-2)).hp(fix(-3)).write(hm);
    }
    // The pad bytes are active low: a 0 bit is a direction or button in use, so 0xFF is an idle
    // pad.
    void pad(uint8_t held, uint8_t pressed = 0xFF) {
        hm.put8(RAM_P2_HELD, held);
        hm.put8(RAM_P2_PRESSED, pressed);
    }
};

TEST_F(Display, ThePadMovesTheCursorAndUpOrDownTogglesTheBitUnderItsNewPlace) {
    hm.put8(TUNE_BIT, 7);
    hm.put16(RAM_HOLD_REPEAT, 0);
    hm.put16(RAM_HAND_BOSS.cmd0, 0x8001);
    hm.put16(BIT_CELLS + 32, 0x5A5A);
    // The cursor moves from 7 to 8 before the toggle. Cursor 0 is the top bit of the cmd0/cmd1
    // word, so place 8 is bit 7 of cmd1. Up and down together must toggle once, since two toggles
    // would cancel out.
    pad(0xFF & ~0x08, 0xFF & ~0x01 & ~0x02);  // right held; up and down pressed
    const RowResult r = run(DISPLAY, 8);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(TUNE_BIT), 8);
    EXPECT_EQ(hm.ram16(RAM_HAND_BOSS.cmd0), 0x8081) << "cmd1 bit 7 toggled once";
    EXPECT_EQ(text(BIT_CELLS, 16), "HLLLLLLLHLLLLLLH");
    EXPECT_EQ(hm.ram16(BIT_CELLS + 32), 0x5A5A) << "sixteen letters, no more";
    // The cell under the cursor has attribute 16, the others 14.
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(hm.ram8(BIT_CELLS + 2 * i), i == 8 ? 16 : 14) << i;
    EXPECT_EQ(hm.ram16(RAM_HOLD_REPEAT), 1);
    EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER), 0);
    EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER + 2), 0x5A5A) << "the timer is a word";
    EXPECT_EQ(obj(MAIN).handler(), DISPLAY);
}

TEST_F(Display, TheCursorStopsAt15AndWithoutAPressNothingToggles) {
    hm.put8(TUNE_BIT, 15);
    hm.put16(RAM_HOLD_REPEAT, 0);
    hm.put16(RAM_HAND_BOSS.cmd0, 0x0000);
    pad(0xFF & ~0x08, 0xFF);
    ASSERT_TRUE(run(DISPLAY, 15).done());
    EXPECT_EQ(hm.ram8(TUNE_BIT), 15);
    EXPECT_EQ(hm.ram16(RAM_HAND_BOSS.cmd0), 0);
    EXPECT_EQ(hm.ram8(BIT_CELLS + 30), 16);
    EXPECT_EQ(text(BIT_CELLS, 16), "LLLLLLLLLLLLLLLL");

    // The cursor is still at 15, the lowest bit of the word. With no direction held the repeat
    // counter also goes back to 0.
    pad(0xFF, 0xFF & ~0x02);  // nothing held, down pressed: cmd1 bit 0
    ASSERT_TRUE(run(DISPLAY, 15).done());
    EXPECT_EQ(hm.ram16(RAM_HAND_BOSS.cmd0), 0x0001);
    EXPECT_EQ(hm.ram16(RAM_HOLD_REPEAT), 0);
}

TEST_F(Display, WithTheButtonHeldTheStickMovesTheAnchorAndTheLettersStay) {
    hm.put8(TUNE_BIT, 3);
    hm.put16(BIT_CELLS, 0x5A5A);
    struct Case {
        // Bit 0x40 is the button; right, left, up and down are 0x08, 0x04, 0x01 and 0x02. Button
        // and right held is therefore 0xB7, and with all four directions held the moves cancel.
        uint8_t held;
        int dx, dy;
    } cases[] = {{uint8_t(~0x40 & ~0x08), 1, 0}, {uint8_t(~0x40 & ~0x04), -1, 0}, {uint8_t(~0x40 & ~0x01), 0, -1},
                 {uint8_t(~0x40 & ~0x02), 0, 1},  {uint8_t(~0x40 & ~0x0F), 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.held));
        block().anchor_x(fix(0x12A) + 0x4444).anchor_y(fix(-2)).write(hm);
        // Even with all the pressed bits active, the cursor stays at 3 and the letter cells are
        // not redrawn.
        pad(k.held, 0x00);
        ASSERT_TRUE(run(DISPLAY).done());
        EXPECT_EQ(block().anchor_x(), fix(0x12A + k.dx) + 0x4444);
        EXPECT_EQ(block().anchor_y(), fix(-2 + k.dy));
        EXPECT_EQ(hm.ram16(BIT_CELLS), 0x5A5A);
        EXPECT_EQ(hm.ram8(TUNE_BIT), 3);
    }
}

TEST_F(Display, RowFourShowsTheAnchorInHexAndTheHitPointsAsAnUnsignedWord) {
    pad(0xFF & ~0x40);
    ASSERT_TRUE(run(DISPLAY).done());
    EXPECT_EQ(text(ROW4, 4), "012A");
    EXPECT_EQ(text(ROW4 + 10, 4), "FFFE");
    // -3 as an unsigned word is 65533, and the field has room for four digits.
    EXPECT_EQ(text(ROW4 + 20, 4), "5533") << "65533, its last four digits";
    EXPECT_EQ(hm.ram8(ROW4), 14);
    EXPECT_EQ(hm.ram8(ROW4 + 20), 14);
}

}  // namespace

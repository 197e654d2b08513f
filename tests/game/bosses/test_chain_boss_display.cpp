// The chain boss's tuning display through its row: the mode buttons, the
// cursor and the bit toggle, the text it draws, and the anchor moved with
// button 3 held.
#include <cstdio>
#include <string>

#include "game/core/boss_blocks.h"
#include "tests/game/bosses/chain_boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t DISPLAY = 0x12A290;
constexpr uint32_t BIT_CELLS = 0x61C184, MODE_CELL = 0x61C1A4, ROW4 = 0x61C204;
constexpr uint32_t POSE_CELLS[] = {0x61C384, 0x61C390, 0x61C39C, 0x61C404, 0x61C410, 0x61C41C};
constexpr uint8_t UP = 0x01, DOWN = 0x02, LEFT = 0x04, RIGHT = 0x08, B1 = 0x10, B2 = 0x20, B3 = 0x40;

class ChainDisplay : public ChainBossTest {
protected:
    ChainDisplay() {
        put_obj(hm, 3, 1, GameObj{}.handler(DISPLAY));
        hm.put16(RAM_ZONE_TIMER, 999);
        hm.put16(RAM_ZONE_TIMER + 2, 0x5A5A);
        block().anchor_x(fix(0x12A) + 0x4444).anchor_y(fix(-2) + 0x8888).hp(fix(-1)).mode(3).write(hm);
        hm.put16(RAM_HOLD_REPEAT, 0);
    }
    // Inputs as the game sees them: active low, so the bits given are held or pressed.
    void pad(uint8_t held, uint8_t pressed = 0) const {
        hm.put8(RAM_P2_HELD, uint8_t(~held));
        hm.put8(RAM_P2_PRESSED, uint8_t(~pressed));
    }
    // An editing frame, after which the cursor stands at `cursor_after`.
    RowResult edit(uint8_t cursor_after) {
        const RowResult r = run(DISPLAY, SCRIPT);
        EXPECT_EQ(hm.ram8(CHAIN_TUNE_CURSOR), cursor_after);
        EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER), 0);
        EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER + 2), 0x5A5A) << "the timer is a word";
        EXPECT_EQ(obj(SCRIPT).handler(), DISPLAY);
        return r;
    }
};

// Button 2 raises the mode and button 1 lowers it, then it wraps round 0-8;
// a mode of 9-14 set elsewhere folds back once.
TEST_F(ChainDisplay, TheModeButtonsStepTheModeRoundNinePoses) {
    struct Case {
        uint8_t mode, pressed, after;
    } cases[] = {{3, B2, 4}, {3, B1, 2}, {3, B1 | B2, 3}, {8, B2, 0}, {0, B1, 8},
                 {12, 0, 3}, {14, B2, 6}, {9, B1, 8}, {0x80, 0, 0x89}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.mode) + " " + hex(k.pressed));
        block().mode(k.mode).cmd0(0).cmd1(0).write(hm);
        hm.put8(CHAIN_TUNE_CURSOR, 2);
        pad(0, k.pressed);
        ASSERT_TRUE(edit(2).done());
        EXPECT_EQ(block().mode(), k.after);
        EXPECT_EQ(text(MODE_CELL, 2), k.after == 0x89 ? "89" : "0" + std::to_string(k.after));
    }
}

// Left and right move the cursor with the held-button adjust (0-14); up or
// down toggles the bit under its new place once, cursor 8-14 naming cmd1's
// bits 7..1. cmd1 bit 0x04 is held clear while the display edits.
TEST_F(ChainDisplay, TheCursorMovesAndUpOrDownTogglesTheBitItNamesOnce) {
    struct Case {
        uint8_t cursor, held, pressed;
        uint8_t after;
        uint16_t cmd_before, cmd_after;
        uint16_t hold_after;
    } cases[] = {
        {7, RIGHT, UP | DOWN, 8, 0x8001, 0x8081, 1},  {7, RIGHT, 0, 8, 0x8001, 0x8001, 1},
        {14, RIGHT, DOWN, 14, 0x0000, 0x0002, 1},     {0, LEFT, UP, 0, 0x0000, 0x8000, 1},
        {5, 0, UP, 5, 0x0000, 0x0400, 0},             {9, 0, DOWN, 9, 0x00FF, 0x00BB, 0},
        {3, LEFT | RIGHT, 0, 4, 0x0000, 0x0000, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.cursor) + " " + hex(k.held) + " " + hex(k.pressed));
        hm.put8(CHAIN_TUNE_CURSOR, k.cursor);
        hm.put16(RAM_HAND_BOSS.cmd0, k.cmd_before);
        hm.put16(RAM_HOLD_REPEAT, 0);
        pad(k.held, k.pressed);
        ASSERT_TRUE(edit(k.after).done());
        EXPECT_EQ(hm.ram8(CHAIN_TUNE_CURSOR), k.after);
        EXPECT_EQ(hm.ram16(RAM_HAND_BOSS.cmd0), k.cmd_after);
        EXPECT_EQ(hm.ram16(RAM_HOLD_REPEAT), k.hold_after);
    }
}

// The top row shows cmd0 bits 7..0 and cmd1 bits 7..1 as H and L in colour 7,
// the letter under the cursor in colour 8, then the mode in hex; row 4 the
// anchor in hex and the hit points as an unsigned word; rows 7 and 8 the pose.
TEST_F(ChainDisplay, TheTextShowsBitsModeAnchorHitPointsAndPose) {
    hm.put16(RAM_HAND_BOSS.cmd0, 0xA5C3);
    hm.put8(CHAIN_TUNE_CURSOR, 9);
    for (uint32_t i = 0; i < 6; i++) hm.put16(ARM_POSE_A + 2 * i, uint16_t(0x1A2B + 0x1111 * i));
    hm.put16(BIT_CELLS + 30, 0x5A5A);
    pad(0);
    ASSERT_TRUE(edit(9).done());
    EXPECT_EQ(text(BIT_CELLS, 15), "HLHLLHLHHHLLLLH");
    for (uint32_t i = 0; i < 15; i++) EXPECT_EQ(hm.ram8(BIT_CELLS + 2 * i), i == 9 ? 16 : 14) << i;
    EXPECT_EQ(hm.ram16(BIT_CELLS + 30), 0x5A5A) << "cmd1 bit 0 has no letter";
    EXPECT_EQ(text(MODE_CELL, 2), "03");
    EXPECT_EQ(text(ROW4, 4), "012A");
    EXPECT_EQ(text(ROW4 + 10, 4), "FFFE");
    EXPECT_EQ(text(ROW4 + 20, 4), "5535") << "65535, its last four digits";
    EXPECT_EQ(hm.ram8(ROW4 + 20), 14);
    for (uint32_t i = 0; i < 6; i++) {
        char want[5];
        std::snprintf(want, sizeof want, "%04X", 0x1A2B + 0x1111 * i);
        EXPECT_EQ(text(POSE_CELLS[i], 4), want) << i;
    }
    EXPECT_EQ(block().cmd1(), 0xC3);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x04);
    ASSERT_TRUE(edit(9).done());
    EXPECT_EQ(block().cmd1(), 0x00);

    // The cursor's letter is redrawn with its own bit, a clear one too.
    hm.put16(RAM_HAND_BOSS.cmd0, 0xA5C3);
    hm.put8(CHAIN_TUNE_CURSOR, 10);
    ASSERT_TRUE(edit(10).done());
    EXPECT_EQ(text(BIT_CELLS, 15), "HLHLLHLHHHLLLLH");
    EXPECT_EQ(hm.ram8(BIT_CELLS + 2 * 10), 16);
}

// With button 3 held the stick moves the anchor's pixel words one a frame
// (opposite directions cancel), fractions kept; nothing is edited or drawn.
TEST_F(ChainDisplay, WithButton3HeldTheStickMovesTheAnchorAndNothingElseChanges) {
    struct Case {
        uint8_t held;
        int dx, dy;
    } cases[] = {{RIGHT, 1, 0}, {LEFT, -1, 0}, {UP, 0, -1}, {DOWN, 0, 1},
                 {UP | RIGHT, 1, -1}, {LEFT | RIGHT | UP | DOWN, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.held));
        block().anchor_x(fix(0x12A) + 0x4444).anchor_y(fix(-2) + 0x8888).mode(3).cmd0(0x11).cmd1(0x04).write(hm);
        hm.put8(CHAIN_TUNE_CURSOR, 3);
        hm.put16(RAM_HOLD_REPEAT, 7);
        pad(B3 | k.held, B1 | B2 | UP | DOWN);
        const RowResult r = run(DISPLAY, SCRIPT);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(block().anchor_x(), fix(0x12A + k.dx) + 0x4444);
        EXPECT_EQ(block().anchor_y(), fix(-2 + k.dy) + 0x8888);
        EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER), 0);
        EXPECT_TRUE(writes_only(r, {{RAM_HAND_BOSS.anchor_x, 0x40B0D9}, {RAM_ZONE_TIMER, RAM_ZONE_TIMER + 1}}));
    }
}

}  // namespace

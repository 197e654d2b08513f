// The body strips of the boss 0x1373FC, its register-form tilemap draw and
// its developers' tuning display, through their rows.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_19FFF0.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_138470.h"
#include "game/core/hw.h"
#include "game/core/input.h"
#include "game/core/ram.h"
#include "tests/game/bosses/boss_1373FC_fixture.h"

namespace {

using namespace tq_test;

// Routine addresses the rows are entered at; STRIP_START hands over to STRIP by changing the
// object's handler, so a strip test can begin at either one.
constexpr uint32_t STRIP_START = 0x138470, STRIP = 0x1384B0, DRAW_AT = 0x1385B2, DISPLAY = 0x137DE4;
// REC holds four header words (layer, x offset, y offset, column count), then an A and a B map
// long per column. It and the maps are poked into ROM, clear of each other.
constexpr uint32_t REC = 0x1A4000, MAPS = 0x1A5000;
constexpr uint16_t LAYER = 1, COLUMNS = 6;
constexpr int16_t DX = 16, DY = -8;
// Layer 1's scroll longs and column window; the other layers name others.
constexpr uint32_t FLIP_XOR = 0x02000000;

// The cell a column's tilemap A or B draws: it names the column and the half.
constexpr uint32_t cell_of(uint32_t column, bool b) { return 0x00120000 + column * 0x10 + (b ? 1 : 0); }
// The high word differs from cell_of's 0x0012, so a blanked column can't be mistaken for a drawn
// one.
constexpr uint32_t BLANK_A_CELL = 0x00BB0000, BLANK_B_CELL = 0x00BB0001;
// Maps are 8 bytes each: column c has A at 2c and B at 2c + 1, and 24 and 25 are the blank pair.
constexpr uint32_t map_at(uint32_t n) { return MAPS + 8 * n; }

// The constructor builds the ROM tables, maps and record. Then strip() places an object as its
// start would have left it, so a test can run one frame of STRIP without running STRIP_START
// first.
class Boss1373FCStrips : public B1373FCTest {
protected:
    static constexpr uint32_t STRIP_OBJ = obj_addr(4, 0);

    Boss1373FCStrips() {
        set_slots({.video_ram = true});
        // Scroll rows: layer 1 as above, layers 0 and 2 elsewhere.
        const uint32_t rows[3][4] = {{RAM_PF1_SCROLL_X, RAM_PF1_POS_X, RAM_PF1_SCROLL_Y, RAM_PF1_POS_Y}, {RAM_PF3_SCROLL_X, RAM_PF2_POS_X, RAM_PF3_SCROLL_Y, RAM_PF2_POS_Y},
                                     {RAM_TEXT_SCROLL_X, RAM_PF3_POS_X, RAM_TEXT_SCROLL_Y, RAM_PF3_POS_Y}};
        for (uint32_t l = 0; l < 3; l++)
            for (uint32_t j = 0; j < 4; j++) hm.poke_rom32(STRIP_ROM_LAYER_SCROLLS + 16 * l + 4 * j, rows[l][j]);
        // Windows lie 0x1000 apart, so a wrong layer index would draw outside the window that the
        // tests read.
        for (uint32_t l = 0; l < 4; l++) hm.poke_rom32(B1373FC_LAYER_WINDOWS + 4 * l, HW_PF_RAM + 0x1000 * l);
        // One-cell maps: columns 0-11, A and B, then the blank pair.
        for (uint32_t n = 0; n < 26; n++) {
            // Each map's cell is unique: n = 7 is column 3, half B, cell 0x00120031. A wrong
            // column or a swapped half therefore shows in the value itself.
            const uint32_t cell = n < 24 ? cell_of(n / 2, n % 2) : (n == 24 ? BLANK_A_CELL : BLANK_B_CELL);
            hm.poke_rom_bytes(map_at(n), {1, 1, 0, 0});
            hm.poke_rom32(map_at(n) + 4, cell);
        }
        hm.poke_rom32(STRIP_ROM_BLANK_COLUMN, map_at(24));
        hm.poke_rom32(STRIP_ROM_BLANK_COLUMN + 4, map_at(25));
        record(COLUMNS);
    }
    // Only the header's count varies. Twelve pairs are filled whatever it says, so that count 0,
    // which leaves columns unwrapped, can still reach a valid map at column 9.
    void record(uint16_t count) {
        hm.poke_rom16(REC, LAYER);
        hm.poke_rom16(REC + 2, uint16_t(DX));
        hm.poke_rom16(REC + 4, uint16_t(DY));
        hm.poke_rom16(REC + 6, count);
        for (uint32_t c = 0; c < 12; c++) {
            hm.poke_rom32(REC + 8 + 8 * c, map_at(2 * c));
            hm.poke_rom32(REC + 12 + 8 * c, map_at(2 * c + 1));
        }
    }
    // A strip after its start, whose x scroll word was `before` last frame
    // and becomes `now` this frame.
    void strip(uint16_t before, uint16_t now, int16_t count = COLUMNS) {
        // Inverts the strip's formula, scroll = -(x + DX), to get the wanted scroll. For now =
        // 0x0120 (288) x is -304, and -(-304 + 16) is 288 again. The timer holds last frame's
        // scroll, and param points past the header at the map pairs.
        put_obj(hm, 4, 0, GameObj{}.handler(STRIP).parent(END_CHECK).param(REC + 8).timer(before)
                              .pixel_x(int16_t(-int16_t(now) - DX)).speed(count));
        hm.put16(STRIP_OBJ + 34, LAYER);
        hm.put16(STRIP_OBJ + 80, uint16_t(DX));
        hm.put16(STRIP_OBJ + 82, uint16_t(DY));
    }
    // A slot is 8 cells of 4 bytes, so four slots fill a 128-byte row; half B starts 0x400 bytes,
    // or 8 rows, below half A.
    uint32_t slot_cell(uint32_t slot, bool b) const { return hm.ram32(HW_PF2 + 32 * slot + (b ? 0x400 : 0)); }
};

// The fractions 0x1111 and 0x2222 show that the anchor is copied as whole longs. The timer takes
// the current scroll of the record's layer, which gives the strip's first frame a previous value
// to compare with.
TEST_F(Boss1373FCStrips, TheStartReadsTheRecordAndTakesTheLayersScrollAndTheAnchor) {
    block().anchor_x(fix(300) + 0x1111).anchor_y(fix(40) + 0x2222).write(hm);
    hm.put16(RAM_PF3_SCROLL_X, 0x0ABC);
    put_obj(hm, 4, 0, GameObj{}.handler(STRIP_START).parent(END_CHECK).param(REC));
    const RowResult r = run(STRIP_START, STRIP_OBJ);
    ASSERT_TRUE(r.done());
    const GameObj s = obj(STRIP_OBJ);
    EXPECT_EQ(s.handler(), STRIP);
    EXPECT_EQ(hm.ram16(STRIP_OBJ + 34), LAYER);
    EXPECT_EQ(s16(STRIP_OBJ + 80), DX);
    EXPECT_EQ(s16(STRIP_OBJ + 82), DY);
    EXPECT_EQ(s.speed(), int16_t(COLUMNS));
    EXPECT_EQ(s.param(), REC + 8);
    EXPECT_EQ(s.timer(), 0x0ABC);
    EXPECT_EQ(s.x(), fix(300) + 0x1111);
    EXPECT_EQ(s.y(), fix(40) + 0x2222);
    // The start touches nothing but its own object; scroll and tilemap wait for STRIP.
    EXPECT_TRUE(writes_only(r, {{STRIP_OBJ, STRIP_OBJ + OBJ_SIZE - 1}}));
}

// x from the anchor copy of the previous frame, y from the anchor itself.
TEST_F(Boss1373FCStrips, TheLayerScrollIsLockedToTheAnchor) {
    // Anchor x (999) and the object's copy (123) differ on purpose, to show which one is used.
    // Scroll x is -(16 + 123) = -139, while y comes straight from the anchor: -(-8 + 70) = -62,
    // with the fraction 0x8000 dropped.
    block().anchor_x(fix(999)).anchor_y(fix(70) + 0x8000).write(hm);
    strip(0x0050, uint16_t(-(DX + 123)));
    hm.put16(STRIP_OBJ + 20, 123);
    const RowResult r = run(STRIP, STRIP_OBJ);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_X), uint32_t(uint16_t(-(DX + 123))) << 16);
    EXPECT_EQ(hm.ram32(RAM_PF2_POS_X), uint32_t(uint16_t(-(DX + 123))) << 16);
    EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_Y), uint32_t(uint16_t(-(DY + 70))) << 16);
    EXPECT_EQ(hm.ram32(RAM_PF2_POS_Y), uint32_t(uint16_t(-(DY + 70))) << 16);
    EXPECT_EQ(hm.ram32(RAM_PF1_SCROLL_X), 0u) << "layer 0's scroll untouched";
    EXPECT_EQ(obj(STRIP_OBJ).timer(), uint16_t(-(DX + 123)));
    EXPECT_EQ(obj(STRIP_OBJ).x(), fix(999)) << "the anchor kept for the next frame";
    EXPECT_EQ(obj(STRIP_OBJ).y(), fix(70) + 0x8000);
}

// A column pair comes in when the scroll crosses the 32-pixel mark inside
// one 128-pixel block: leftward the column behind, rightward three ahead.
TEST_F(Boss1373FCStrips, ACrossingOfThe32PixelMarkStreamsOneColumnPairIntoItsSlot) {
    // With block = scroll / 128 rounded down, the column is block - 1 leftward and block + 3
    // rightward. At 0x0120 the block is 2, giving 1 or 5. The slot is the unwrapped column's low
    // two bits, the map is chosen after wrapping by the count: 9 takes slot 1 but map 3. A wrapped
    // column below the damage draws the blank pair; the compare is signed, so -100 blanks nothing.
    struct Case {
        const char* what;
        uint16_t before, now;
        int16_t count, damage;
        int column;  // drawn, -1 blank, -2 none
        uint32_t slot;
    } cases[] = {
        {"to 32 from above", 0x0121, 0x0120, COLUMNS, 0, 1, 1},
        {"above 32 from 32", 0x0120, 0x0121, COLUMNS, 0, 5, 1},
        {"into the next block draws nothing", 0x017F, 0x0180, COLUMNS, 0, -2, 0},
        {"no crossing", 0x0121, 0x0140, COLUMNS, 0, -2, 0},
        {"no move", 0x0120, 0x0120, COLUMNS, 0, -2, 0},
        {"column -1 wraps to the last, in slot 3", 0x0021, 0x0020, COLUMNS, 0, 5, 3},
        {"wraps by the count", 0x0320, 0x0321, COLUMNS, 0, 3, 1},  // 9 -> 3
        {"a negative column wraps to the end", 0xFF21, 0xFF20, COLUMNS, 0, 3, 1},  // -3 -> 3
        {"rightward in a negative block", 0xFF20, 0xFF21, COLUMNS, 0, 1, 1},        // -2 + 3
        {"count 0 leaves it unwrapped", 0x0320, 0x0321, 0, -100, 9, 1},
        {"below the damage: blank", 0x0121, 0x0120, COLUMNS, 2, -1, 1},
        {"at the damage: drawn", 0x0120, 0x0121, COLUMNS, 5, 5, 1},
        {"the damage tests the wrapped column", 0x0320, 0x0321, COLUMNS, 4, -1, 1},
        {"the column reaches the damage", 0x0320, 0x0321, COLUMNS, 3, 3, 1},
        {"far right", 0x7F20, 0x7F21, COLUMNS, 0, 5, 1},  // 257 -> 5
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Fills both halves of all four slots with a value no map holds, so an untouched slot
        // differs from one written with zero.
        for (uint32_t a = HW_PF2; a < HW_PF2 + 0x800; a += 4) hm.put32(a, 0xEEEEEEEE);
        hm.put16(B1373FC_STRIP_DAMAGE, uint16_t(k.damage));
        // The strip is rebuilt for each case because a run overwrites its timer and x.
        strip(k.before, k.now, k.count);
        const RowResult r = run(STRIP, STRIP_OBJ);
        ASSERT_TRUE(r.done());
        // The scroll is remembered even on frames that draw nothing; otherwise a later frame would
        // compare against a stale position.
        EXPECT_EQ(obj(STRIP_OBJ).timer(), k.now);
        for (uint32_t s = 0; s < 4; s++) {
            SCOPED_TRACE(s);
            // Checks every slot, so a draw into the wrong one fails twice: once where it landed
            // and once where it is missing.
            const bool here = k.column != -2 && s == k.slot;
            const uint32_t a = !here ? 0xEEEEEEEE : k.column == -1 ? BLANK_A_CELL : cell_of(uint32_t(k.column), false);
            const uint32_t b = !here ? 0xEEEEEEEE : k.column == -1 ? BLANK_B_CELL : cell_of(uint32_t(k.column), true);
            EXPECT_EQ(slot_cell(s, false), a);
            EXPECT_EQ(slot_cell(s, true), b);
        }
    }
}

// Bit 31 of a map long draws it flipped: every cell, the zero runs too, is
// XORed with 0x02000000.
TEST_F(Boss1373FCStrips, AFlippedMapXorsEveryCellItWrites) {
    // One row of three cells: a literal cell, then two bytes that yield two zero cells. It
    // replaces the A map of column 5, which the move from 0x0120 to 0x0121 brings into slot 1.
    hm.poke_rom_bytes(0x1A6000, {1, 3, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x01, 0x01});
    hm.poke_rom32(REC + 8 + 8 * 5, 0x801A6000);
    for (uint32_t a = HW_PF2; a < HW_PF2 + 0x800; a += 4) hm.put32(a, 0xEEEEEEEE);
    strip(0x0120, 0x0121);
    ASSERT_TRUE(run(STRIP, STRIP_OBJ).done());
    // 0x12345678 becomes 0x10345678, and the zero cells become 0x02000000. The fourth cell keeps
    // its fill, since the map is three wide.
    EXPECT_EQ(hm.ram32(HW_PF2 + 32), 0x12345678u ^ FLIP_XOR);
    EXPECT_EQ(hm.ram32(HW_PF2 + 36), FLIP_XOR);
    EXPECT_EQ(hm.ram32(HW_PF2 + 40), FLIP_XOR);
    EXPECT_EQ(hm.ram32(HW_PF2 + 44), 0xEEEEEEEEu);
    EXPECT_EQ(slot_cell(1, true), cell_of(5, true)) << "B unflipped";
}

// The scroll values would draw a column on a normal frame, and the flag sits on the parent object.
// An unwritten scroll shows that the flag is tested before any of the frame's work.
TEST_F(Boss1373FCStrips, TheStripGoesWithTheBosssDeathFlag) {
    strip(0x0121, 0x0120);
    hm.put8(END_CHECK + B1373FC_DEATH_FLAG, 1);
    const RowResult r = run(STRIP, STRIP_OBJ);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 4, 0));
    EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_X), 0u) << "no scroll written";
}

// Column D0, row D1 of a layer of 128-byte rows from A1, the offset a signed word.
TEST_F(Boss1373FCStrips, TheRegisterFormDrawsAMapAtAColumnAndRow) {
    // Address = A1 + row * 128 + column * 4, so column 3, row 2 is 0x100 + 0x0C past A1. The row
    // offset is cut to a signed word: row 0x0100 gives 0x8000, which is -32768 and lands below A1.
    struct Case {
        uint32_t d0, d1, a1, at;
    } cases[] = {
        {3, 2, HW_PF2, 0x61110C},
        {7, 2, HW_PF2, 0x61111C},
        {0xFFFF0003, 0x12340002, HW_PF2, 0x61110C},  // words only
        {3, 0xFFFF, 0x611400, 0x61138C},              // row -1
        {0, 0x0100, 0x618000, HW_PF1},              // 256 rows wrap to -32768
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.at));
        // Cleared first, so a match left by an earlier case with the same address can't pass.
        hm.put32(k.at, 0);
        native_regs_t in = entry_regs();
        in.d[0] = k.d0;
        in.d[1] = k.d1;
        // Map 7 is column 3's half B, with bit 31 set to ask for the flip.
        in.d[2] = 0x80000000 | map_at(7);
        in.a[1] = k.a1;
        const StackCall stack;
        const RowResult r = call_row(DRAW_AT, stack, in);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in)));
        EXPECT_EQ(hm.ram32(k.at), cell_of(3, true) ^ FLIP_XOR);
        EXPECT_TRUE(writes_only(r, {{k.at, k.at + 3}}));
    }
}

// ---- tuning display ---------------------------------------------------------------------------------

class Boss1373FCDisplay : public B1373FCTest {
protected:
    // Text cells are two bytes and rows 0x80 apart, so these are three successive rows starting at
    // the same column.
    static constexpr uint32_t BIT_CELLS = 0x61C184, ROW4 = 0x61C204, PHASE_CELL = 0x61C284;
    // The negative y and hp exercise the unsigned printing, and the zone timer starts nonzero so
    // that clearing it can be seen.
    Boss1373FCDisplay() {
        put_obj(hm, 3, 1, GameObj{}.handler(DISPLAY));
        hm.put16(RAM_ZONE_TIMER, 999);
        block().anchor_x(fix(0x12A)).anchor_y(fix(-2)).hp(fix(-3)).main_obj(MAIN).write(hm);
        hm.put16(B1373FC_PHASE, 0x0A3);
    }
    // Pad bits are active low: 0xFF means nothing is held or pressed, and a cleared bit is an
    // active input.
    void pad(uint8_t held, uint8_t pressed = 0xFF) {
        hm.put8(RAM_P2_HELD, held);
        hm.put8(RAM_P2_PRESSED, pressed);
    }
    // The row with D0 and D1 as the display leaves them: the selector's new
    // value in their low words.
    RowResult show(int32_t selector = -1) {
        // The selector replaces only the low words of D0 and D1; their high words must survive
        // from entry. A negative selector means the run is expected without these register
        // changes, as when the button is held.
        const native_regs_t in = entry_regs();
        if (selector < 0) return run(DISPLAY, MAIN);
        return run(DISPLAY, MAIN, {.d0 = (in.d[0] & 0xFFFF0000) | uint32_t(selector),
                                   .d1 = (in.d[1] & 0xFFFF0000) | uint32_t(selector)});
    }
};

// The selector moves from 7 to 8 before the toggle, so bit 8 flips and bit 7 stays. Bits count
// from the top of cmd0: bit 8 is byte 1, mask 0x80. The row prints H for a set bit and L for a
// clear one, and attribute 16 instead of 14 marks the selected cell.
TEST_F(Boss1373FCDisplay, ThePadMovesTheSelectorAndUpOrDownTogglesTheBitUnderItsNewPlace) {
    hm.put8(B1373FC_TUNE_BIT, 7);
    hm.put16(RAM_HOLD_REPEAT, 0);
    hm.put32(RAM_HAND_BOSS.cmd0, 0x80004130);  // cmd2 beside the toggled byte not 0
    hm.put16(RAM_ZONE_TIMER + 2, 0x5A5A);
    pad(0xFF & ~0x08, 0xFF & ~0x01);  // right held, up pressed
    const RowResult r = show(8);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(B1373FC_TUNE_BIT), 8);
    EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0), 0x80804130u) << "bit 8: cmd1 0x80";
    EXPECT_EQ(text(BIT_CELLS, 28), "HLLLLLLLHLLLLLLLLHLLLLLHLLHH");
    for (uint32_t i = 0; i < 28; i++) EXPECT_EQ(hm.ram8(BIT_CELLS + 2 * i), i == 8 ? 16 : 14) << i;
    EXPECT_EQ(hm.ram16(BIT_CELLS + 56), 0) << "28 cells only";
    EXPECT_EQ(hm.ram16(RAM_HOLD_REPEAT), 1);
    EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER), 0);
    EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER + 2), 0x5A5A) << "the timer is a word";
    EXPECT_EQ(obj(MAIN).handler(), DISPLAY);
}

// Bit 27 is byte 27 / 8 = 3, mask 0x80 >> 3 = 0x10. The low four bits of cmd3 can be neither
// selected nor shown.
TEST_F(Boss1373FCDisplay, TheSelectorStopsAt27AndDownAloneTogglesToo) {
    hm.put8(B1373FC_TUNE_BIT, 27);
    hm.put16(RAM_HOLD_REPEAT, 0);
    hm.put32(RAM_HAND_BOSS.cmd0, 0);
    pad(0xFF & ~0x08, 0xFF);
    ASSERT_TRUE(show(27).done());
    EXPECT_EQ(hm.ram8(B1373FC_TUNE_BIT), 27);
    EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0), 0u);
    EXPECT_EQ(hm.ram8(BIT_CELLS + 54), 16);

    pad(0xFF, 0xFF & ~0x02);  // nothing held, down pressed: bit 27 is cmd3 0x10
    ASSERT_TRUE(show(27).done());
    EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0), 0x00000010u);
    EXPECT_EQ(text(BIT_CELLS + 54, 1), "H");

    pad(0xFF, 0xFF & ~0x03);  // up and down pressed together: one toggle
    ASSERT_TRUE(show(27).done());
    EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0), 0u);
    EXPECT_EQ(text(BIT_CELLS + 54, 1), "L");

    hm.put8(B1373FC_TUNE_BIT, 0);
    pad(0xFF & ~0x04, 0xFF);  // left at 0
    ASSERT_TRUE(show(0).done());
    EXPECT_EQ(hm.ram8(B1373FC_TUNE_BIT), 0);
}

// Clearing 0x40 switches the stick from the selector to the anchor, and clearing 0x20 as well
// makes the step 8. Opposite directions cancel, and diagonals move both axes.
TEST_F(Boss1373FCDisplay, WithTheButtonHeldTheStickMovesTheAnchorByOneOrEight) {
    hm.put8(B1373FC_TUNE_BIT, 3);
    hm.put16(BIT_CELLS, 0x5A5A);
    struct Case {
        uint8_t held;
        int dx, dy;
    } cases[] = {
        {uint8_t(~0x40 & ~0x08), 1, 0},  {uint8_t(~0x40 & ~0x04), -1, 0}, {uint8_t(~0x40 & ~0x01), 0, -1},
        {uint8_t(~0x40 & ~0x02), 0, 1},  {uint8_t(~0x40 & ~0x0F), 0, 0},  {uint8_t(~0x60 & ~0x08), 8, 0},
        {uint8_t(~0x60 & ~0x05), -8, -8}, {uint8_t(~0x60), 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.held));
        // The anchor is reset for each case so moves don't add up; the fraction 0x4444 must come
        // through unchanged.
        block().anchor_x(fix(0x12A) + 0x4444).anchor_y(fix(-2)).write(hm);
        pad(k.held, 0xFF);
        ASSERT_TRUE(show().done());
        EXPECT_EQ(block().anchor_x(), fix(0x12A + k.dx) + 0x4444);
        EXPECT_EQ(block().anchor_y(), fix(-2 + k.dy));
        // The bit row isn't redrawn in this mode, so the marker stays.
        EXPECT_EQ(hm.ram16(BIT_CELLS), 0x5A5A);
        EXPECT_EQ(hm.ram8(B1373FC_TUNE_BIT), 3);
    }
}

// The phase goes up before it is printed, so the same frame shows 00A4. Anchors and phase print as
// hex, hp as decimal: -3 is read as 65533.
TEST_F(Boss1373FCDisplay, TheFourthEdgeBitRaisesThePhaseAndTheValuesArePrinted) {
    pad(0xFF & ~0x40, 0xFF & ~0x10);
    ASSERT_TRUE(show().done());
    EXPECT_EQ(hm.ram16(B1373FC_PHASE), 0x0A4);
    EXPECT_EQ(text(ROW4, 4), "012A");
    EXPECT_EQ(text(ROW4 + 10, 4), "FFFE");
    EXPECT_EQ(text(ROW4 + 20, 4), "5533") << "65533, its last four digits";
    EXPECT_EQ(text(PHASE_CELL, 4), "00A4");
    EXPECT_EQ(hm.ram8(ROW4), 14);
    EXPECT_EQ(hm.ram8(ROW4 + 20), 14);
    EXPECT_EQ(hm.ram8(PHASE_CELL), 14);

    // Without the edge bit the phase stays, although the button is still held.
    pad(0xFF & ~0x40, 0xFF);
    ASSERT_TRUE(show().done());
    EXPECT_EQ(hm.ram16(B1373FC_PHASE), 0x0A4);
}

// The end check never times out and the script never reaches a late zone
// timer while the display runs in place of the script.
TEST_F(Boss1373FCDisplay, WhileItRunsTheZoneTimerStaysAt0) {
    put_obj(hm, 3, 0, alive(GameObj{}.handler(0x1373FC)));
    // Replaces the constructor's hp of -3, so the end check isn't looking at a boss without
    // health.
    block().hp(fix(5)).write(hm);
    pad(0xFF);
    for (int f = 0; f < 3; f++) {
        // Each frame raises the timer again, and the display must run before the end check to
        // bring it back to 0 in time.
        hm.put16(RAM_ZONE_TIMER, 14401);
        ASSERT_TRUE(show(0).done());
        ASSERT_TRUE(step(END_CHECK).done());
        EXPECT_EQ(obj(END_CHECK).handler(), 0x1373FCu);
    }
}

}  // namespace

// The sprite list rows: drawing objects into the list, the banks' headers,
// the frame end that swaps the banks, and the sprite scroll.
#include <vector>

#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"

namespace {

using tq_test::entry_regs;
using tq_test::GameObj;
using tq_test::GameTest;
using tq_test::hex;
using tq_test::returned_regs;
using tq_test::RowResult;
using tq_test::StackCall;

constexpr uint32_t OBJ = tq_test::obj_addr(0, 0);
constexpr uint32_t FRAME = 0x0F0000;  // frame records in ROM
constexpr uint32_t LIST = SPRITE_BANK0 + SPRITE_LIST_START;
// Write ranges here include both ends, so this is the last byte of the 32-bit pointer at
// RAM_SPRITE_PTR.
constexpr uint32_t PTR_RANGE_HI = RAM_SPRITE_PTR + 3;

// One cell of a frame record, four bytes in ROM: the tile word, then the attribute word. Tile 0
// marks a gap.
struct Cell {
    uint16_t tile, attr;
};

// Fixture for the draw rows. A test shapes a frame record in ROM and the object's fields, draws,
// then reads back the 16-byte entries from LIST on. Drawing appends at RAM_SPRITE_PTR, so a test
// that draws repeatedly must set the pointer back to LIST to find its result at entry 0.
class Sprites : public GameTest {
protected:
    Sprites() {
        // The x position has a bit above the low twelve on purpose: 0x1050 must reach the list as
        // 0x050. The zooms share one word, y in the high byte, so these two give 0x2010.
        obj.frame(FRAME).pixel_x(0x1050).pixel_y(100).zoom_y(0x20).zoom_x(0x10).flip(0).colour(0);
        hm.put32(RAM_SPRITE_PTR, LIST);
        // Words an append leaves alone carry a mark, so a stray write shows.
        for (uint32_t a = LIST; a < LIST + 0x800; a += 2) hm.put16(a, 0x5A5A);
    }

    // Changes to this builder reach work RAM through place(). Calling a setter alone does not
    // alter the object the routine reads.
    GameObj obj;  // placed by every draw
    void place() { tq_test::put_obj(hm, 0, 0, obj); }

    void single(uint16_t tile, uint16_t attr) {
        // One long covers both size words: height 1 in the high word, width 1 in the low word.
        hm.poke_rom32(FRAME, 0x00010001);
        hm.poke_rom16(FRAME + 4, tile);
        hm.poke_rom16(FRAME + 6, attr);
    }
    // Cells column after column, each column from the top.
    void grid(uint16_t height, uint16_t width, const std::vector<Cell>& cells) {
        // Height comes before width, and the cells follow from offset 4. With height h, the cell
        // in column c and row r lies at 4 + 4 * (c * h + r).
        hm.poke_rom16(FRAME, height);
        hm.poke_rom16(FRAME + 2, width);
        for (size_t i = 0; i < cells.size(); i++) {
            hm.poke_rom16(FRAME + 4 + 4 * uint32_t(i), cells[i].tile);
            hm.poke_rom16(FRAME + 6 + 4 * uint32_t(i), cells[i].attr);
        }
    }
    // Reads 16-bit word w of a list entry: 0 tile, 1 zooms, 2 x, 3 y, 4 attribute. Entries are
    // counted from LIST, not from the start of the bank.
    uint16_t word(uint32_t entry, uint32_t w) const { return hm.ram16(LIST + 16 * entry + 2 * w); }
    std::vector<uint16_t> tiles(uint32_t n) const {
        std::vector<uint16_t> out;
        for (uint32_t e = 0; e < n; e++) out.push_back(word(e, 0));
        return out;
    }

    // Places the object, passes its address in A0 and checks the return to the caller. The list
    // pointer is left as it stands, so consecutive draws append.
    RowResult draw(uint32_t addr = 0x001282, native_regs_t regs = entry_regs()) {
        place();
        regs.a[0] = OBJ;
        const StackCall stack;
        RowResult r = call_row(addr, stack, regs);
        EXPECT_TRUE(tq_test::returned_to_caller(hm, r, stack));
        return r;
    }
    RowResult draw_sub(uint16_t columns, uint16_t rows, uint16_t flags) {
        native_regs_t regs = entry_regs();
        // The upper halves are filled with ones so that a routine reading a full long would take a
        // wildly wrong count and fail the test.
        regs.d[0] = 0xFFFF0000 | columns;  // only the low words are arguments
        regs.d[1] = 0xFFFF0000 | rows;
        regs.d[2] = 0xFFFF0000 | flags;
        return draw(0x001410, regs);
    }
};

// The flip byte is XORed into the attribute's high byte, and a nonzero colour replaces the low
// byte. From 0x0217, flip 3 gives 0x02 ^ 0x03 = 0x01, so 0x0117; flip 1 with colour 0x25 gives
// 0x0325. Colour 0 keeps the frame's own 0x17.
TEST_F(Sprites, SingleTileTakesOneEntryWithFlipAndColourInItsAttribute) {
    struct Case {
        uint8_t flip, colour;
        uint16_t want_attr;
    } cases[] = {{0x00, 0x00, 0x0217}, {0x03, 0x00, 0x0117}, {0x01, 0x25, 0x0325}};
    for (const Case& k : cases) {
        single(0x1ABC, 0x0217);
        obj.flip(k.flip);
        obj.colour(k.colour);
        // The bits above the low twelve must be dropped: 0xF005 is expected as 0x005 in the y
        // word.
        obj.pixel_y(int16_t(0xF005));
        hm.put32(RAM_SPRITE_PTR, LIST);
        const RowResult r = draw();
        EXPECT_EQ(word(0, 0), 0x1ABC);
        EXPECT_EQ(word(0, 1), 0x2010);
        EXPECT_EQ(word(0, 2), 0x050);
        EXPECT_EQ(word(0, 3), 0x005);
        EXPECT_EQ(word(0, 4), k.want_attr) << int(k.flip) << " " << int(k.colour);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), LIST + 16);
        // An append writes the first five words, bytes 0 to 9. The rest of the entry stays as it
        // was, including word 6, which holds the link when an entry serves as a terminator. The
        // frame end therefore has to clear stale links itself.
        EXPECT_TRUE(tq_test::writes_only(r, {{LIST, LIST + 9}, {RAM_SPRITE_PTR, PTR_RANGE_HI}}));
    }
}

TEST_F(Sprites, GridEntriesChainByBlockModes) {
    // 2 x 2: own x and y; below; right of the column, own y; below.
    grid(2, 2, {{0x101, 0x0010}, {0x102, 0x0020}, {0x103, 0x0030}, {0x104, 0x0040}});
    const RowResult r = draw();
    ASSERT_TRUE(r.done());
    // The attribute's top four bits are two block modes, x in bits 15-14 and y in bits 13-12. 0x7
    // is x-mode 1 with y-mode 3, continuing down the column; 0xC is x-mode 3 with y-mode 0,
    // starting the next column at its own y. Coordinates that a mode makes unnecessary are not
    // written and keep the 0x5A5A mark.
    const uint16_t want[4][5] = {{0x101, 0x2010, 0x050, 100, 0x0010},
                                 {0x102, 0x2010, 0x5A5A, 0x5A5A, 0x7020},
                                 {0x103, 0x2010, 0x5A5A, 100, 0xC030},
                                 {0x104, 0x2010, 0x5A5A, 0x5A5A, 0x7040}};
    for (uint32_t e = 0; e < 4; e++)
        for (uint32_t w = 0; w < 5; w++) EXPECT_EQ(word(e, w), want[e][w]) << "entry " << e << " w" << w;
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), LIST + 64);
    EXPECT_TRUE(tq_test::writes_only(r, {{LIST, LIST + 63}, {RAM_SPRITE_PTR, PTR_RANGE_HI}}));
}

TEST_F(Sprites, GridGapsTakeTheirOwnYAndEmptyColumnsLeaveAPlaceholder) {
    // Column 0: tile, gap, tile; column 1 empty; column 2: tile, tile, gap. No
    // vertical zoom, so the rows lie 16 pixels apart; a colour override.
    grid(3, 3, {{0x11, 0x0301}, {0, 0x7777}, {0x13, 0x0303}, {0, 1}, {0, 2}, {0, 3}, {0x17, 0x0307}, {0x18, 0x0308}, {0, 9}});
    // Zoom 0 in the y byte keeps the full 16-pixel row height, so row 2 lies at 10 + 2 * 16 = 42.
    obj.zoom_y(0x00).zoom_x(0x44);
    obj.pixel_y(10);
    obj.colour(0x33);
    const RowResult r = draw();
    ASSERT_TRUE(r.done());
    const uint16_t M = 0x5A5A;
    // A tile after a gap cannot chain downward from the entry before it, so it gets y-mode 0 and
    // its own y, while x-mode 1 keeps it in the column: 0x4000 with 0x0333 is 0x4333. The empty
    // column still needs an entry, because the next column's x is found by stepping right from the
    // previous block.
    const uint16_t want[5][5] = {{0x11, 0x0044, 0x050, 10, 0x0333},
                                 {0x13, 0x0044, M, 42, 0x4333},  // after the gap: own y (row 2)
                                 {0x00, 0x0044, M, M, 0xC000},   // the empty column's placeholder
                                 {0x17, 0x0044, M, 10, 0xC333},
                                 {0x18, 0x0044, M, M, 0x7333}};
    for (uint32_t e = 0; e < 5; e++)
        for (uint32_t w = 0; w < 5; w++) EXPECT_EQ(word(e, w), want[e][w]) << "entry " << e << " w" << w;
    // Nine cells make five entries: four tiles and one placeholder. Gaps inside a column that has
    // tiles take no entry.
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), LIST + 5 * 16);
    EXPECT_EQ(word(5, 0), 0);  // the trailing empty cell's tile word lands past the list
}

// Flip 1 reverses the columns, flip 2 the cells within a column, and flip 3 both. The flip byte
// also enters the attribute of whichever cell comes first: with flip 1 that is cell 3, so 0x0030
// becomes 0x0130.
TEST_F(Sprites, FlipByteOrdersColumnsAndCells) {
    grid(2, 2, {{1, 0x0010}, {2, 0x0020}, {3, 0x0030}, {4, 0x0040}});
    struct Case {
        uint8_t flip;
        std::vector<uint16_t> order;
        uint16_t first_attr;
    } cases[] = {
        {0, {1, 2, 3, 4}, 0x0010}, {1, {3, 4, 1, 2}, 0x0130}, {2, {2, 1, 4, 3}, 0x0220}, {3, {4, 3, 2, 1}, 0x0340},
        {0x81, {4, 3, 2, 1}, 0x8140},  // any other value reverses both; its bit 7 is x-mode 2 on the first entry
    };
    for (const Case& k : cases) {
        obj.flip(k.flip);
        hm.put32(RAM_SPRITE_PTR, LIST);
        draw();
        EXPECT_EQ(tiles(4), k.order) << "flip " << int(k.flip);
        EXPECT_EQ(word(0, 4), k.first_attr) << "flip " << int(k.flip);
    }
}

// A grid of 64 x 64 = 4096 cells is accepted and one of 64 x 65 = 4160 is declined. A zero height
// or width is declined as well. The refusal must come before the first write, so that the
// interpreter can run the routine from an unchanged state.
TEST_F(Sprites, OversizedGridDeclinesBeforeWriting) {
    struct Case {
        uint16_t height, width;
        bool draws;
    } cases[] = {{64, 64, true}, {64, 65, false}, {0, 1, false}, {1, 0, false}, {0, 0, false}};
    for (const Case& k : cases) {
        hm.poke_rom16(FRAME, k.height);
        hm.poke_rom16(FRAME + 2, k.width);
        // Cell 0 is the one tile set here. The accepted grid therefore takes one tile entry and 63
        // placeholders, which is the 64 entries expected below.
        hm.poke_rom16(FRAME + 4, 0x0001);
        hm.put32(RAM_SPRITE_PTR, LIST);
        // Placed by hand because draw() insists on a normal return, which a declined call does not
        // make.
        place();
        // The check callers make before their first write agrees with the draw.
        EXPECT_EQ(Sprite_FrameFits(&ctx, FRAME), k.draws) << k.height << " x " << k.width;
        const StackCall stack;
        native_regs_t regs = entry_regs();
        regs.a[0] = OBJ;
        const RowResult r = call_row(0x001282, stack, regs);
        if (k.draws) {
            EXPECT_TRUE(r.done());
            EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), LIST + 64 * 16);  // one placeholder per column but the first
        } else {
            EXPECT_TRUE(tq_test::declined_clean(r)) << k.height << " x " << k.width;
        }
    }
}

// Bit 0 of the flags selects the last rows instead of the first, and bit 1 the last columns. For 2
// x 2 out of 3 x 3, flags 1 skips one cell per column and gives 2, 3, 5, 6; flags 2 skips one
// column of three cells and gives 4, 5, 7, 8. The flip then reorders the cells selected: flags 3
// picks 5, 6, 8, 9, and flip 3 turns them round.
TEST_F(Sprites, SubRectangleTakesFirstOrLastCellsAndColumns) {
    // 3 x 3 cells numbered 1-9 column after column.
    std::vector<Cell> cells;
    for (uint16_t i = 1; i <= 9; i++) cells.push_back({i, uint16_t(i << 4)});
    grid(3, 3, cells);
    struct Case {
        uint16_t flags;
        uint8_t flip;
        std::vector<uint16_t> order;
    } cases[] = {
        {0, 0, {1, 2, 4, 5}}, {1, 0, {2, 3, 5, 6}}, {2, 0, {4, 5, 7, 8}}, {3, 0, {5, 6, 8, 9}},
        {0, 1, {4, 5, 1, 2}},  // the column step is the frame's height, not the rows drawn
        {3, 3, {9, 8, 6, 5}},
    };
    for (const Case& k : cases) {
        obj.flip(k.flip);
        hm.put32(RAM_SPRITE_PTR, LIST);
        const RowResult r = draw_sub(2, 2, k.flags);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(tiles(4), k.order) << "flags " << k.flags << " flip " << int(k.flip);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), LIST + 64);
    }
}

TEST_F(Sprites, ColumnOffsetsWrapAsWords) {
    // 9000 cells a column: one column is 36000 bytes, beyond a signed word.
    // Reversed columns start 36000 - 65536 bytes before the first cell and
    // step forward by 29536 to reach it.
    hm.poke_rom16(FRAME, 9000);
    hm.poke_rom16(FRAME + 2, 2);
    hm.poke_rom16(FRAME + 4, 0x00A1);
    // A decoy at the address an unwrapped offset would reach. If the column offset were computed
    // in 32 bits, 0x00B2 would appear in the list instead of 0x00C3.
    hm.poke_rom16(FRAME + 4 + 36000, 0x00B2);
    hm.poke_rom16(FRAME + 4 - 29536, 0x00C3);
    obj.flip(1);
    ASSERT_TRUE(draw_sub(2, 1, 0).done());
    EXPECT_EQ(tiles(2), (std::vector<uint16_t>{0x00C3, 0x00A1}));
    // The skip to the last columns is a word too: 11999 columns of 65535 cells
    // are 17540 bytes modulo 65536.
    hm.poke_rom16(FRAME, 65535);
    hm.poke_rom16(FRAME + 2, 12000);
    // Since 65535 is -1 modulo 65536, the skip is -11999 * 4 = -47996, which wraps to 17540. That
    // is below 32768, so it stays a forward offset.
    hm.poke_rom16(FRAME + 4 + 17540, 0x00D4);
    obj.flip(0);
    hm.put32(RAM_SPRITE_PTR, LIST);
    ASSERT_TRUE(draw_sub(1, 1, 2).done());
    EXPECT_EQ(tiles(1), (std::vector<uint16_t>{0x00D4}));
    // A skip of 2 x 65535 cells is 0xFFF8 as a word: 8 bytes back from the first cell.
    hm.poke_rom16(FRAME, 65535);
    hm.poke_rom16(FRAME + 2, 3);
    hm.poke_rom16(FRAME + 4 - 8, 0x00E5);
    hm.put32(RAM_SPRITE_PTR, LIST);
    ASSERT_TRUE(draw_sub(1, 1, 2).done());
    EXPECT_EQ(tiles(1), (std::vector<uint16_t>{0x00E5}));
}

// Callers can go on using the registers after a draw, so the native form has to leave the values
// the 68k routine leaves. D0, D1 and A1 change; D2 and A0 are checked to be preserved.
TEST_F(Sprites, RegisterResultsOfADraw) {
    single(0x1ABC, 0x0217);
    obj.flip(0x01);
    obj.colour(0x25);
    place();
    native_regs_t r = entry_regs();
    const native_regs_t entry = r;
    ASSERT_EQ(Obj_DrawSprite_Regs(&ctx, &r, OBJ), 0);
    // After a single tile, D0 holds the x word 0x0050 above the finished attribute 0x0325, and the
    // low word of D1 holds the flip byte shifted up by eight.
    EXPECT_EQ(r.d[0], 0x00500325u);
    EXPECT_EQ(r.d[1], (entry.d[1] & 0xFFFF0000) | 0x0100);
    EXPECT_EQ(r.a[1], LIST + 16);
    EXPECT_EQ(r.d[2], entry.d[2]);
    EXPECT_EQ(r.a[0], entry.a[0]);

    grid(3, 2, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}});
    ASSERT_EQ(Obj_DrawSprite_Regs(&ctx, &r, OBJ), 0);
    // After a grid the low words are loop counters run down to -1, hence 0xFFFF. The high word of
    // D1 is the height less one: 3 - 1 = 2.
    EXPECT_EQ(r.d[0], 0x0000FFFFu);
    EXPECT_EQ(r.d[1], 0x0002FFFFu);  // the height, not the width
    // The second draw continues behind the first, whose single entry accounts for the extra 16
    // bytes.
    EXPECT_EQ(r.a[1], LIST + 16 + 6 * 16);

    hm.poke_rom16(FRAME, 0);  // results only: a zero height gives all ones
    // Works out the register results without the size check. Height 0 less one is 0xFFFF, which
    // fills the high word of D1, whereas the full draw refuses the same frame with -1.
    Obj_DrawSpriteResults(&ctx, &r, OBJ);
    EXPECT_EQ(r.d[1], 0xFFFFFFFFu);
    EXPECT_EQ(Obj_DrawSprite_Regs(&ctx, &r, OBJ), -1);
}

// ---- banks, headers and the frame end --------------------------------------------

class Banks : public GameTest {
protected:
    // Fills both 1024-entry banks with a mark made from the entry number's low byte: the words of
    // entry 2 hold 0xA502, those of entry 1023 hold 0xA5FF. The mark is the same in both banks, so
    // it reveals an overwritten word but not a copy between banks.
    Banks() {
        for (uint32_t bank : {SPRITE_BANK0, SPRITE_BANK1})
            for (uint32_t a = bank; a < bank + 0x4000; a += 2) hm.put16(a, uint16_t(0xA500 | (a >> 4 & 0xFF)));
    }
    RowResult rts(uint32_t addr, native_regs_t regs = entry_regs()) {
        const StackCall stack;
        RowResult r = call_row(addr, stack, regs);
        EXPECT_TRUE(tq_test::returned_to_caller(hm, r, stack)) << hex(addr);
        return r;
    }
    uint16_t w(uint32_t bank, uint32_t entry, uint32_t word) const { return hm.ram16(bank + 16 * entry + 2 * word); }
    // Recomputes the constructor's fill for one word. The two formulas must stay identical, or
    // checks for untouched words fail.
    uint16_t marked(uint32_t bank, uint32_t entry, uint32_t word) const {
        const uint32_t a = bank + 16 * entry + 2 * word;
        return uint16_t(0xA500 | (a >> 4 & 0xFF));
    }
};

// Entries 0 to 2 are headers and entry 1023 is the end entry, so the clear leaves them alone in
// both banks. In the control word it drops bits 1 and 4, 0x21FF becoming 0x21ED, and it does not
// touch the bank toggle.
TEST_F(Banks, ClearAllBlanksEntries3To1022AndResetsThePointers) {
    hm.put16(RAM_SPRITE_CTRL, 0x21FF);
    hm.put16(RAM_SPRITE_TOGGLE, 0xFFFF);
    hm.put32(RAM_SPRITE_SCROLL, 0x12345678);
    hm.put32(RAM_SPRITE_SCROLL + 4, 0x9ABCDEF0);
    // Three longs lie side by side: the append pointer, then the stored list end of bank 0 and of
    // bank 1. Each gets a distinct wrong value first, so a pointer left out of the reset shows.
    for (uint32_t i = 0; i < 3; i++) hm.put32(RAM_SPRITE_PTR + 4 * i, 0x60ABC0 + i);
    const RowResult r = rts(0x00117E);
    for (uint32_t bank : {SPRITE_BANK0, SPRITE_BANK1}) {
        for (uint32_t e : {3u, 49u, 1022u}) {
            const uint16_t blank[8] = {0, 0xFFFF, 0x0FF0, 0x0FF0, 0, 0, 0, 0};
            for (uint32_t k = 0; k < 8; k++) EXPECT_EQ(w(bank, e, k), blank[k]) << hex(bank) << " entry " << e;
        }
    }
    // 0x310 / 16 = 49, so drawing starts at entry 49. The append pointer begins in bank 0.
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), 0x600310u);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR + 4), 0x600310u);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR + 8), 0x608310u);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_SCROLL), 0u);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_SCROLL + 4), 0u);
    EXPECT_EQ(hm.ram16(RAM_SPRITE_CTRL), 0x21EDu);
    EXPECT_EQ(hm.ram16(RAM_SPRITE_TOGGLE), 0xFFFFu);
    EXPECT_TRUE(tq_test::writes_only(r, {{0x600030, 0x603FEF}, {0x608030, 0x60BFEF}, {RAM_SPRITE_SCROLL, 0x40735D},
                                         {RAM_SPRITE_PTR, 0x40736B}}));
}

TEST_F(Banks, HeadersFollowTheFlipScreen) {
    struct Case {
        uint16_t flip_word;
        uint16_t window_x, window_y, control;
    } cases[] = {{0x0000, 0xA02E, 24, 0x0100}, {0xFFFF, 0xA092, 0, 0x2100}};
    for (const Case& k : cases) {
        hm.put16(RAM_FLIP_SCREEN, k.flip_word);
        native_regs_t regs = entry_regs();
        const RowResult r = rts(0x001070, regs);
        for (uint32_t b = 0; b < 2; b++) {
            const uint32_t bank = b ? SPRITE_BANK1 : SPRITE_BANK0;
            EXPECT_EQ(w(bank, 0, 0), marked(bank, 0, 0));  // untouched words of the header entries
            EXPECT_EQ(w(bank, 0, 1), 0xFFFF);
            EXPECT_EQ(w(bank, 0, 3), 0x8000);
            EXPECT_EQ(w(bank, 0, 5), k.control);
            EXPECT_EQ(w(bank, 1, 2), k.window_x);
            EXPECT_EQ(w(bank, 1, 3), k.window_y);
            EXPECT_EQ(w(bank, 2, 2), 0x5000);
            EXPECT_EQ(w(bank, 2, 3), marked(bank, 2, 3));
            // Word 6 is a link: 0x8000 plus an entry index counted from bank 0. Bank 1 begins
            // 0x8000 bytes later, which is 0x800 entries, so its last entry is 0x800 + 0x3FF =
            // 0xBFF and the link 0x8BFF.
            const uint16_t end[8] = {0, 0xFFFF, 0, 0, 0, 0, uint16_t(b ? 0x8BFF : 0x83FF), 0};
            for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(w(bank, 1023, i), end[i]) << "bank " << b << " w" << i;
        }
        EXPECT_EQ(hm.ram16(RAM_SPRITE_CTRL), k.control);
        native_regs_t want = returned_regs(StackCall{}, regs);
        want.d[0] = k.control;
        want.a[0] = 0x60BFF0;
        want.a[1] = 0x600020;
        want.a[2] = SPRITE_BANK0;
        EXPECT_TRUE(tq_test::same_regs(r.regs, want));
    }
}

// The caller passes the control word in the low half of D0. Bit 8 is ORed in, 0x2003 becoming
// 0x2103, and the result goes to the RAM copy and to both banks, while the upper half of D0
// survives.
TEST_F(Banks, InitHeadersSetsBit8OfTheCallersControlWord) {
    native_regs_t regs = entry_regs();
    regs.d[0] = 0x12342003;
    const RowResult r = rts(0x001100, regs);
    EXPECT_EQ(r.regs.d[0], 0x12342103u);
    EXPECT_EQ(r.regs.a[0], 0x60BFF0u);
    EXPECT_EQ(r.regs.a[1], regs.a[1]);
    EXPECT_EQ(hm.ram16(RAM_SPRITE_CTRL), 0x2103);
    EXPECT_EQ(w(SPRITE_BANK0, 0, 5), 0x2103);
    EXPECT_EQ(w(SPRITE_BANK1, 0, 5), 0x2103);
    // This routine leaves word 3 of entry 0 alone, unlike 0x001070, which sets it to 0x8000.
    EXPECT_EQ(w(SPRITE_BANK0, 0, 3), marked(SPRITE_BANK0, 0, 3));
    EXPECT_EQ(w(SPRITE_BANK1, 1023, 6), 0x8BFF);
}

TEST_F(Banks, ControlCopyKeepsA0OnTheStack) {
    hm.put16(RAM_SPRITE_CTRL, 0x2101);
    const native_regs_t regs = entry_regs();
    const StackCall stack;
    const RowResult r = call_row(0x001262, stack, regs);
    ASSERT_TRUE(tq_test::returned_to_caller(hm, r, stack));
    EXPECT_EQ(w(SPRITE_BANK0, 0, 5), 0x2101);
    EXPECT_EQ(w(SPRITE_BANK1, 0, 5), 0x2101);
    // The saved A0 stays in memory below the stack pointer after the return. It is compared
    // because the native form must leave the same RAM contents as the 68k code.
    EXPECT_EQ(hm.ram32(stack.entry_a7() - 4), regs.a[0]);
    EXPECT_TRUE(tq_test::writes_only(r, {{stack.entry_a7() - 4, stack.entry_a7() - 1}, {0x60000A, 0x60000B},
                                         {0x60800A, 0x60800B}}));
}

// A frame end clears the link at the bank's stored list end, writes a terminator at the append
// pointer, stores that position, shows the finished bank and moves the append pointer to the other
// one. The old link has to go before the new one is written: if a list ends at the same entry
// twice, the opposite order would erase the new terminator.
TEST_F(Banks, FrameEndsTerminateShowAndSwapTheBanks) {
    rts(0x00117E);
    hm.put16(RAM_SPRITE_CTRL, 0x0112);
    hm.put16(RAM_SPRITE_TOGGLE, 0);
    // Two entries appended in bank 0, the first carrying the stale link of an older terminator.
    hm.put16(0x600310 + 12, 0x83FF);
    // Two entries of 16 bytes from 0x600310 on put the end at 0x600330, which is entry 51.
    hm.put32(RAM_SPRITE_PTR, 0x600330);

    const native_regs_t regs = entry_regs();
    const StackCall stack;
    RowResult r = call_row(0x00144A, stack, regs);
    ASSERT_TRUE(tq_test::returned_to_caller(hm, r, stack));
    EXPECT_EQ(w(SPRITE_BANK0, 49, 6), 0);  // the old terminator's link is cleared
    const uint16_t term[5] = {0, 0xFFFF, 0x0FF0, 0x0FF0, 0};
    for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(w(SPRITE_BANK0, 51, i), term[i]);
    EXPECT_EQ(w(SPRITE_BANK0, 51, 6), 0x83FF);
    EXPECT_EQ(w(SPRITE_BANK0, 1023, 0), 0);
    // The frame end writes selected words of the last entry. Word 1 still has the fixture's mark,
    // since the clear stops at entry 1022.
    EXPECT_EQ(w(SPRITE_BANK0, 1023, 1), marked(SPRITE_BANK0, 1023, 1));
    EXPECT_EQ(w(SPRITE_BANK0, 1023, 2), 0x0FF0);
    EXPECT_EQ(w(SPRITE_BANK0, 1023, 6), 0x83FF);
    EXPECT_EQ(w(SPRITE_BANK1, 1023, 6), marked(SPRITE_BANK1, 1023, 6));
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR + 4), 0x600330u);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), 0x608310u);
    EXPECT_EQ(hm.ram16(RAM_SPRITE_TOGGLE), 0xFFFF);
    // Bit 0 of the control word selects the bank on display: 0x0112 shows bank 0 and 0x0113 bank
    // 1. Its other bits pass through unchanged.
    EXPECT_EQ(hm.ram16(RAM_SPRITE_CTRL), 0x0112);  // bank 0 shown
    EXPECT_EQ(w(SPRITE_BANK0, 0, 5), 0x0112);
    EXPECT_EQ(w(SPRITE_BANK1, 0, 5), 0x0112);
    const native_regs_t want = returned_regs(StackCall{}, regs);
    EXPECT_TRUE(tq_test::same_regs(r.regs, want));
    // Below A7: A0 saved by 0x001262, its return address 0x0014D4, then D0, D1, A0, A1.
    const uint32_t saves[6] = {regs.a[0], 0x0014D4, regs.d[0], regs.d[1], regs.a[0], regs.a[1]};
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(hm.ram32(stack.entry_a7() - 24 + 4 * i), saves[i]) << i;

    // The next frame is written in bank 1 and shown; then bank 0 again.
    hm.put32(RAM_SPRITE_PTR, 0x608320);
    r = rts(0x00144A);
    EXPECT_EQ(w(SPRITE_BANK1, 50, 6), 0x8BFF);
    EXPECT_EQ(w(SPRITE_BANK1, 49, 6), 0);  // the terminator position of a clear
    EXPECT_EQ(w(SPRITE_BANK1, 1023, 6), 0x8BFF);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR + 8), 0x608320u);
    EXPECT_EQ(hm.ram16(RAM_SPRITE_CTRL), 0x0113);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), 0x600310u);
    // Nothing was appended this time, so the empty list gets its terminator at its very first
    // entry, 49.
    r = rts(0x00144A);
    EXPECT_EQ(hm.ram16(RAM_SPRITE_CTRL), 0x0112);
    EXPECT_EQ(w(SPRITE_BANK0, 51, 6), 0);  // the last bank-0 terminator gives way to the new one
    EXPECT_EQ(w(SPRITE_BANK0, 49, 6), 0x83FF);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR + 4), 0x600310u);
}

TEST_F(Banks, SlotFifteenFrameEndsTheSpriteFrame) {
    rts(0x00117E);
    task_slot15_calls_t calls = task_slot15_calls;
    // The two other calls of the slot are replaced by stubs that return 0, so what is checked
    // below comes from the sprite frame end.
    calls.pal_ramps = calls.hitbox_overlay = [](native_ctx_t*, native_regs_t*) { return 0; };
    native_regs_t regs = entry_regs();
    ASSERT_EQ(task_slot15_frame(&ctx, &regs, &calls), SLOT15_YIELD);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), 0x608310u);
    EXPECT_EQ(w(SPRITE_BANK0, 49, 6), 0x83FF);
    // Its stack as the 68k call leaves it: the frame end's saves below its return address.
    EXPECT_EQ(hm.ram32(regs.a[7] - 24), 0x0014D4u);
    EXPECT_EQ(hm.ram32(regs.a[7] - 20), entry_regs().d[0]);
}

// The scroll values are 16.16 fixed point. The whole part's low twelve bits are merged under the
// header word's top four: 0x1ABC8000 gives 0xABC, and with 0x5FFF the result is 0x5ABC.
TEST_F(Banks, SpriteScrollGoesIntoEntry2KeepingTheHighBits) {
    hm.put32(RAM_SPRITE_SCROLL, 0x1ABC8000);
    hm.put32(RAM_SPRITE_SCROLL + 4, 0xF0120000);
    hm.put16(SPRITE_BANK0 + 0x24, 0x5FFF);
    hm.put16(SPRITE_BANK1 + 0x26, 0xA001);  // only the top four bits stay
    const RowResult r = rts(0x001232);
    EXPECT_EQ(w(SPRITE_BANK0, 2, 2), 0x5ABC);
    EXPECT_EQ(w(SPRITE_BANK1, 2, 3), 0xA012);
    EXPECT_EQ(w(SPRITE_BANK0, 2, 3), uint16_t((marked(SPRITE_BANK0, 2, 3) & 0xF000) | 0x012));
    EXPECT_TRUE(tq_test::writes_only(r, {{0x600024, 0x600027}, {0x608024, 0x608027}}));
}

TEST_F(Banks, ScrollRoutineNeedsSpriteRam) {
    hm.put32(0x40229C, 0x12345678);
    hm.put32(RAM_SPRITE_SCROLL, 0x00070000);
    hm.put32(RAM_SPRITE_SCROLL + 4, 0x0ABC0000);
    // With the sprite RAM slot not yet enabled, the row must decline without having written
    // anything.
    EXPECT_TRUE(tq_test::declined_clean(call_row(0x001C90, StackCall{})));

    set_slots({.sprite_ram = true});
    enable();
    struct Case {
        uint16_t flip_word;
        uint32_t d0;
    } cases[] = {{0, 0x00090ABC}, {0xFFFF, 0xFFF60ABC}};  // -v shifted arithmetically
    for (const Case& k : cases) {
        hm.put16(RAM_FLIP_SCREEN, k.flip_word);
        const native_regs_t regs = entry_regs();
        const RowResult r = rts(0x001C90, regs);
        native_regs_t want = returned_regs(StackCall{}, regs);
        want.d[0] = k.d0;
        want.d[1] = 10;
        want.d[2] = 9;
        want.a[0] = 0x600020;
        EXPECT_TRUE(tq_test::same_regs(r.regs, want));
        // The top four bits are masked off because they still come from the fixture's fill; the
        // scroll supplies the lower twelve.
        EXPECT_EQ(w(SPRITE_BANK1, 2, 2) & 0x0FFF, 0x007);
        EXPECT_EQ(w(SPRITE_BANK0, 2, 3) & 0x0FFF, 0xABC);
        EXPECT_TRUE(r.mmio.empty());
    }
}

}  // namespace

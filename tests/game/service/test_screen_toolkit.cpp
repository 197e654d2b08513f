// The test-screen toolkit through its rows: the box and its title rule, the
// cleared rectangle and rows, the menu list's cursor, following record and
// result, the swatches and the screen flip with its line-RAM rotation.
#include <algorithm>

#include "game/core/boot.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/input.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "game/service/fn_0B71E0.h"
#include "service_fixture.h"

namespace {

using namespace service_test;

constexpr uint32_t BOX = 0x0B7332, CLEAR_RECT = 0x0B73E2, CLEAR_ROWS = 0x0B71E0, MENU = 0x0B7420,
                   SWATCH_ROWS = 0x0B7A54, SWATCH_COLOURS = 0x0B7B28, FLIP = 0x0B7FF8;
constexpr uint32_t RECORD = 0x407378;
constexpr uint8_t NONE = 0xFF, UP = 0xFE, DOWN = 0xFD, UP_DOWN = 0xFC, BUTTON1 = 0xEF;

class Toolkit : public ServiceTest {
protected:
    void record(uint32_t at, uint16_t x, uint16_t y) {
        hm.put16(at, x);
        hm.put16(at + 2, y);
    }
    static StackCall box_args(uint16_t w, uint16_t h, uint16_t colour, uint32_t rec) {
        StackCall s;
        s.word(w).word(h).word(colour).dword(rec);
        return s;
    }
    // The words of `w` cells of a row.
    std::vector<uint16_t> row_words(uint32_t row, uint32_t x, uint32_t w) const {
        std::vector<uint16_t> out;
        for (uint32_t i = 0; i < w; i++) out.push_back(hm.ram16(cell(row, x + i)));
        return out;
    }
};

TEST_F(Toolkit, BoxFramesItsCellsAndKeepsATitleOnTheTopEdge) {
    record(RECORD, 2, 3);
    // A title on the top edge before the box: 'T', 'I' and '!' survive, a
    // control character and a byte above 127 do not; the top-right corner
    // keeps its 'Z'.
    hm.put16(cell(3, 3), 0x0A00 | 'T');
    hm.put16(cell(3, 4), 0x0A00 | 'I');
    hm.put16(cell(3, 5), 0x0A1F);
    hm.put16(cell(3, 6), 0x0A80);
    hm.put16(cell(3, 7), 0x0A00 | '!');
    hm.put16(cell(3, 9), 0x0A00 | 'Z');
    for (uint32_t row = 4; row <= 6; row++)
        for (uint32_t x = 2; x <= 9; x++) hm.put16(cell(row, x), 0x1111);  // what the box covers
    hm.put16(cell(4, 10), 0x7777);                                           // and beside it
    const StackCall s = box_args(8, 4, 3, RECORD);
    native_regs_t in = entry_regs();
    const RowResult r = call_row(BOX, s, in);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(s, in)));
    const uint16_t o = 3 * 512;
    EXPECT_EQ(row_words(3, 2, 8), (std::vector<uint16_t>{uint16_t(o + 4), 0x0A00 | 'T', 0x0A00 | 'I', uint16_t(o + 2),
                                                         uint16_t(o + 2), 0x0A00 | '!', uint16_t(o + 2), 0x0A00 | 'Z'}));
    for (uint32_t row = 4; row <= 5; row++)
        EXPECT_EQ(row_words(row, 2, 8), (std::vector<uint16_t>{uint16_t(o + 3), 0, 0, 0, 0, 0, 0, uint16_t(o + 3)}));
    EXPECT_EQ(row_words(6, 2, 8), (std::vector<uint16_t>{uint16_t(o | 0x8004), uint16_t(o + 2), uint16_t(o + 2),
                                                         uint16_t(o + 2), uint16_t(o + 2), uint16_t(o + 2),
                                                         uint16_t(o + 2), uint16_t(o | 0x8104)}));
    EXPECT_EQ(hm.ram16(cell(4, 10)), 0x7777);
    EXPECT_TRUE(writes_only(r, {{cell(3, 2), cell(6, 10) - 1}}));
}

TEST_F(Toolkit, BoxCornersMirrorWithoutTheColoursTopBitAndAFreeTopRightCornerIsDrawn) {
    // Colour 64 sets bit 15 of the colour word: the right-hand corners drop it
    // before they set their own flip bits.
    record(RECORD, 0, 0);
    hm.put16(cell(0, 2), 0x0A05);  // a control character is no title
    const StackCall s = box_args(3, 2, 64 + 5, RECORD);
    ASSERT_TRUE(call_row(BOX, s).done());
    const uint16_t o = uint16_t((64 + 5) * 512);
    EXPECT_EQ(row_words(0, 0, 3),
              (std::vector<uint16_t>{uint16_t(o + 4), uint16_t(o + 2), uint16_t((o & 0x7FFF) | 0x0104)}));
    // With a height of 2 the side row is the bottom row: its edges and the
    // cleared middle come before the corners.
    EXPECT_EQ(row_words(1, 0, 3), (std::vector<uint16_t>{uint16_t(o | 0x8004), 0, uint16_t((o & 0x7FFF) | 0x8104)}));
}

// What a zero width, height or line count does is not fixed; whichever way the
// row goes, it stays within the text layer (and the menu's own words) or
// leaves the call to the 68k code untouched.
TEST_F(Toolkit, AZeroWidthHeightOrLineCountStaysWithinTheTextLayer) {
    record(RECORD, 4, 4);
    hm.put32(0x407000, 0x407010);
    struct Case {
        const char* what;
        uint32_t row;
        StackCall stack;
    } cases[] = {
        {"box of width 0", BOX, box_args(0, 3, 1, RECORD)},
        {"box of height 0", BOX, box_args(3, 0, 1, RECORD)},
        {"rectangle of width 0", CLEAR_RECT, StackCall().word(0).word(2).dword(RECORD)},
        {"rectangle of height 0", CLEAR_RECT, StackCall().word(2).word(0).dword(RECORD)},
        {"menu of no lines", MENU, StackCall().word(0).word(7).word(8).dword(RECORD).dword(0x407000)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const RowResult r = call_row(k.row, k.stack);
        if (r.declined()) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            ASSERT_TRUE(r.done());
            EXPECT_TRUE(writes_only(r, {{GFX_TEXT_RAM, 0x61DFFF}, {0x407010, 0x407011}, {RECORD + 4, RECORD + 7}}));
        }
    }
}

TEST_F(Toolkit, ClearRectangleZeroesWidthCellsOfHeightRowsFromTheRecord) {
    record(RECORD, 5, 6);
    for (uint32_t row = 5; row <= 9; row++)
        for (uint32_t x = 4; x <= 9; x++) hm.put16(cell(row, x), uint16_t(0x100 * row + x));
    const StackCall s = StackCall().word(3).word(2).dword(RECORD);
    native_regs_t in = entry_regs();
    const RowResult r = call_row(CLEAR_RECT, s, in);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(s, in)));
    for (uint32_t row = 5; row <= 9; row++)
        for (uint32_t x = 4; x <= 9; x++) {
            const bool inside = row >= 6 && row <= 7 && x >= 5 && x <= 7;
            EXPECT_EQ(hm.ram16(cell(row, x)), inside ? 0 : uint16_t(0x100 * row + x)) << row << "," << x;
        }
}

TEST_F(Toolkit, ClearRowsZeroesColumnsOneTo39OfRows29To56AndSavesFourRegisters) {
    for (uint32_t row = 28; row <= 57; row++)
        for (uint32_t x = 0; x <= 40; x++) hm.put16(cell(row, x), 0xABCD);
    const StackCall s;
    native_regs_t in = entry_regs();
    const RowResult r = call_row(CLEAR_ROWS, s, in);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(s, in)));
    for (uint32_t row = 28; row <= 57; row++)
        for (uint32_t x = 0; x <= 40; x++) {
            const bool cleared = row >= 29 && row <= 56 && x >= 1 && x <= 39;
            ASSERT_EQ(hm.ram16(cell(row, x)), cleared ? 0 : 0xABCD) << row << "," << x;
        }
    std::vector<uint8_t> saved;
    for (uint32_t v : {in.d[0], in.d[1], in.d[2], in.a[0]})
        for (int b = 3; b >= 0; b--) saved.push_back(uint8_t(v >> (8 * b)));
    EXPECT_EQ(below_entry_a7(hm, s, 16), saved);
}

class MenuList : public Toolkit {
protected:
    static constexpr uint32_t LIST = 0x408100;
    static constexpr uint32_t LINES = 4;
    void SetUp() override {
        rom_string(TST_MARK, ">");
        const char* labels[LINES] = {" ALPHA", " BETA", " GAMMA", " DELTA"};
        hm.put32(LIST, RAM_A5_BASE);
        for (uint32_t i = 0; i < LINES; i++) {
            rom_string(0x0A0000 + 0x10 * i, labels[i]);
            hm.put32(LIST + 4 + 8 * i, 0x0A0000 + 0x10 * i);
            hm.put32(LIST + 8 + 8 * i, 0x11110000u * (i + 1) + 0x1234);
        }
        record(RECORD, 6, 9);
        hm.put32(RECORD + 4, 0xDEADBEEF);
    }
    StackCall args(uint32_t list = LIST) const {
        return StackCall().word(LINES).word(7).word(10).dword(RECORD).dword(list);
    }
    uint32_t value(uint32_t line) const { return 0x11110000u * (line + 1) + 0x1234; }
};

TEST_F(MenuList, UpAndDownMoveTheCursorWithWrapAndButtonOneReturnsTheLinesValue) {
    struct Case {
        const char* what;
        int16_t cursor;
        uint8_t edges;
        int16_t after;
        uint32_t d0;
    } cases[] = {
        {"up on the first line wraps to the last", 0, UP, 3, 0},
        {"down on the last line wraps to the first", 3, DOWN, 0, 0},
        {"up and down together stay", 2, UP_DOWN, 2, 0},
        {"up from the middle", 2, UP, 1, 0},
        {"up onto the first line", 1, UP, 0, 0},
        {"down from the middle", 1, DOWN, 2, 0},
        {"nothing pressed", 1, NONE, 1, 0},
        {"button 1 returns the value of the cursor's line", 2, BUTTON1, 2, 0x33331234},
        {"button 1 after a move takes the new line", 0, uint8_t(BUTTON1 & UP), 3, 0x44441234},
        {"a cursor far below 0 stays negative after the wrap", -9, UP, -6, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put16(RAM_A5_BASE, uint16_t(k.cursor));
        hm.put8(RAM_P1_PRESSED, k.edges);
        const StackCall s = args();
        native_regs_t in = entry_regs();
        const RowResult r = call_row(MENU, s, in);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        native_regs_t want = returned_regs(s, in);
        want.d[0] = k.d0;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(int16_t(hm.ram16(RAM_A5_BASE)), k.after);
        EXPECT_EQ(hm.ram16(RECORD + 4), 7);
        EXPECT_EQ(hm.ram16(RECORD + 6), uint16_t(k.after + 9 + 1));
    }
}

TEST_F(MenuList, ButtonOneTakesTheValueByTheCursorsLow13Bits) {
    // 0x2002 and 0x1FFF: line 2 and, beyond the list, the long the index reaches.
    hm.put32(LIST + 8 + 8 * 0x1FFF, 0x0BADF00D);
    for (auto [cursor, want] : {std::pair<uint16_t, uint32_t>{0x2002, 0x33331234}, {0x1FFF, 0x0BADF00D}}) {
        hm.put16(RAM_A5_BASE, cursor);
        hm.put8(RAM_P1_PRESSED, BUTTON1);
        const RowResult r = call_row(MENU, args());
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[0], want) << hex(cursor);
    }
}

TEST_F(MenuList, LinesAreDrawnInsideTheBoxWithTheMarkOnTheCursorsLine) {
    hm.put16(RAM_A5_BASE, 1);
    hm.put8(RAM_P1_PRESSED, DOWN);
    const RowResult r = call_row(MENU, args());
    ASSERT_TRUE(r.done());
    EXPECT_EQ(text_at(cell(10, 7)), " ALPHA");
    EXPECT_EQ(text_at(cell(11, 7)), " BETA");
    EXPECT_EQ(text_at(cell(12, 7)), ">GAMMA");
    EXPECT_EQ(text_at(cell(13, 7)), " DELTA");
    EXPECT_EQ(attr_at(cell(12, 7)), 20) << "the mark in the cursor colour";
    EXPECT_EQ(attr_at(cell(12, 8)), 14) << "the label in the line colour";
    EXPECT_EQ(attr_at(cell(11, 7)), 14);
    EXPECT_TRUE(writes_only(r, {{cell(10, 7), cell(13, 13) - 1}, {RAM_A5_BASE, RAM_A5_BASE + 1}, {RECORD + 4, RECORD + 7}}));
}

TEST_F(MenuList, AnEmptyLabelDrawsNothingAndAnUnendedOneDeclines) {
    rom_string(0x0A0000, "");
    rom_string(TST_MARK, "");
    hm.put16(RAM_A5_BASE, 2);
    hm.put8(RAM_P1_PRESSED, NONE);
    ASSERT_TRUE(call_row(MENU, args()).done());
    EXPECT_EQ(hm.ram16(cell(10, 7)), 0);
    EXPECT_EQ(text_at(cell(11, 7)), " BETA");
    EXPECT_EQ(text_at(cell(12, 7)), " GAMMA");
    // A label without its end, on the first line and then on the last.
    hm.poke_rom_bytes(0x0A8000, std::vector<uint8_t>(5000, 'A'));
    for (uint32_t line : {0u, 3u}) {
        const uint32_t kept = hm.ram32(LIST + 4 + 8 * line);
        hm.put32(LIST + 4 + 8 * line, 0x0A8000);
        EXPECT_TRUE(declined_clean(call_row(MENU, args()))) << line;
        hm.put32(LIST + 4 + 8 * line, kept);
    }
    // So does a cursor mark without its end.
    hm.poke_rom_bytes(TST_MARK, std::vector<uint8_t>(5000, '>'));
    EXPECT_TRUE(declined_clean(call_row(MENU, args())));
}

TEST_F(MenuList, ACursorInRomIsReadButNeverWrittenAndARecordOutsideWorkRamGetsNoFollower) {
    // A list in ROM whose cursor word is in ROM too.
    constexpr uint32_t ROM_LIST = 0x0A1000, ROM_CURSOR = 0x0A0F00;
    hm.poke_rom32(ROM_LIST, ROM_CURSOR);
    for (uint32_t i = 0; i < LINES; i++) {
        hm.poke_rom32(ROM_LIST + 4 + 8 * i, 0x0A0000 + 0x10 * i);
        hm.poke_rom32(ROM_LIST + 8 + 8 * i, value(i));
    }
    hm.poke_rom16(ROM_CURSOR, 3);
    hm.put8(RAM_P1_PRESSED, uint8_t(DOWN & BUTTON1));
    const RowResult r = call_row(MENU, args(ROM_LIST));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], value(0)) << "the moved cursor chooses, though it is not kept";
    EXPECT_EQ(text_at(cell(10, 7)), ">ALPHA");
    EXPECT_EQ(hm.ram16(RECORD + 6), 9 + 1);

    // The same with the record in the text layer: its following record is left alone.
    constexpr uint32_t TEXT_RECORD = 0x61D000;
    hm.put16(TEXT_RECORD, 6);
    hm.put16(TEXT_RECORD + 2, 9);
    hm.put32(TEXT_RECORD + 4, 0x12345678);
    const RowResult t = call_row(MENU, StackCall().word(LINES).word(7).word(10).dword(TEXT_RECORD).dword(LIST));
    ASSERT_TRUE(t.done());
    EXPECT_EQ(hm.ram32(TEXT_RECORD + 4), 0x12345678u);

    // The first word of work RAM keeps it.
    hm.put32(LIST, 0x400000);
    hm.put16(0x400000, 1);
    hm.put8(RAM_P1_PRESSED, DOWN);
    ASSERT_TRUE(call_row(MENU, args()).done());
    EXPECT_EQ(hm.ram16(0x400000), 2);
    // Palette RAM lies just past work RAM and its mirror: a cursor there is not kept either.
    hm.put32(LIST, PAL_RAM);
    hm.put16(PAL_RAM, 1);
    hm.put8(RAM_P1_PRESSED, DOWN);
    ASSERT_TRUE(call_row(MENU, args()).done());
    EXPECT_EQ(hm.ram16(PAL_RAM), 1);
    EXPECT_EQ(text_at(cell(12, 7)), ">GAMMA");
}

TEST_F(Toolkit, SwatchRowsShowTheFourColourLinesUnderTwoLabels) {
    rom_string(TST_SWATCH_LABEL, "PAL");
    native_regs_t in = entry_regs();
    in.d[1] = 0xFFFF0003;  // only the low words count
    in.d[2] = 0xFFFF0014;
    const StackCall s;
    const RowResult r = call_row(SWATCH_ROWS, s, in);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(s, in)));
    EXPECT_EQ(text_at(cell(20, 3)), "PAL");
    EXPECT_EQ(text_at(cell(23, 3)), "PAL");
    EXPECT_EQ(attr_at(cell(23, 3)), 14);
    std::vector<uint16_t> first, second;
    for (uint16_t line : {0x2800, 0x2A00})
        for (uint16_t pen = 7; pen <= 14; pen++) first.push_back(uint16_t(line + pen));
    for (uint16_t line : {0x2C00, 0x2E00})
        for (uint16_t pen = 7; pen <= 14; pen++) second.push_back(uint16_t(line + pen));
    EXPECT_EQ(row_words(21, 3, 16), first);
    EXPECT_EQ(row_words(24, 3, 16), second);
    EXPECT_TRUE(writes_only(r, {{cell(20, 3), cell(20, 6) - 1},
                                {cell(21, 3), cell(21, 19) - 1},
                                {cell(23, 3), cell(23, 6) - 1},
                                {cell(24, 3), cell(24, 19) - 1}}));

    // An empty label still gets its rows; one without an end is left to the game.
    rom_string(TST_SWATCH_LABEL, "");
    hm.put16(cell(21, 3), 0);
    ASSERT_TRUE(call_row(SWATCH_ROWS, s, in).done());
    EXPECT_EQ(hm.ram16(cell(21, 3)), 0x2807);
    hm.poke_rom_bytes(TST_SWATCH_LABEL, std::vector<uint8_t>(5000, 'P'));
    EXPECT_TRUE(declined_clean(call_row(SWATCH_ROWS, s, in)));
}

TEST_F(Toolkit, SwatchColoursFillPensOneToEightOfColours20To23InOrder) {
    constexpr uint32_t FROM = 0x408200;
    for (uint32_t k = 0; k < 32; k++) hm.put32(FROM + 4 * k, 0x00010203 + 0x01000000 * k);
    native_regs_t in = entry_regs();
    in.a[1] = FROM;
    const StackCall s;
    const RowResult r = call_row(SWATCH_COLOURS, s, in);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(s, in)));
    for (uint32_t colour = 20; colour <= 23; colour++)
        for (uint32_t pen = 1; pen <= 8; pen++) {
            const uint32_t k = 8 * (colour - 20) + pen - 1;
            EXPECT_EQ(hm.ram32(PAL_RAM + 64 * colour + 4 * pen), 0x00010203 + 0x01000000 * k) << colour << "/" << pen;
        }
    EXPECT_TRUE(writes_only(r, {{0x440504, 0x440523}, {0x440544, 0x440563}, {0x440584, 0x4405A3}, {0x4405C4, 0x4405E3}}));
}

class ScreenFlip : public Toolkit {
protected:
    static constexpr uint32_t LINE = HW_LINE_SEC4, LINE_END = 0x62C000;
    // A word for every line-RAM word that names its address.
    static uint16_t pattern(uint32_t a) { return uint16_t((a >> 1) * 0x9E37 + 0x55); }
    void SetUp() override {
        for (uint32_t a = LINE; a < LINE_END; a += 2) hm.put16(a, pattern(a));
    }
    void flip_state(uint16_t flip, uint16_t offset) {
        hm.put16(RAM_FLIP_SCREEN, flip);
        hm.put16(RAM_LINE_OFFSET, offset);
    }
    static bool marker_word(uint32_t a) { return a == 0x6261FE || a == 0x6261D0 || a == HW_LINE_MODES || a == 0x62602E; }
};

TEST_F(ScreenFlip, EachBlockTurnsFromTheOldLineOffsetToTheNew) {
    flip_state(0, 48);
    const StackCall s;
    native_regs_t in = entry_regs();
    const RowResult r = call_row(FLIP, s, in);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(s, in)));
    EXPECT_EQ(hm.ram16(RAM_FLIP_SCREEN), 0xFFFF);
    EXPECT_EQ(hm.ram16(RAM_LINE_OFFSET), 0);
    // Flipped: word k of a block moves from offset 48 + 2k to 2k.
    for (uint32_t block : {0x624200u, HW_LINE_ROWSEL_PF4, HW_LINE_SEC5, HW_LINE_PRIO_PF4, HW_LINE_BLEND})
        for (uint32_t k = 0; k < 256; k++)
            ASSERT_EQ(hm.ram16(block + 2 * k), pattern(block + (48 + 2 * k) % 512)) << hex(block) << " " << k;
    EXPECT_EQ(hm.ram16(0x6261FE), 0x0800);
    EXPECT_EQ(hm.ram16(0x6261D0), 0);
    EXPECT_EQ(hm.ram16(HW_LINE_MODES), pattern(0x626030)) << "the unflipped markers are not written";
    // The copy area, the first block, keeps the last block's words as they were read.
    for (uint32_t k = 0; k < 256; k++) ASSERT_EQ(hm.ram16(LINE + 2 * k), pattern(HW_LINE_PRIO_PF4 + (48 + 2 * k) % 512)) << k;
    // Only the four blocks of each section move; the rest of a section stays.
    EXPECT_EQ(hm.ram16(0x624800), pattern(0x624800));
    EXPECT_EQ(hm.ram16(0x62BFFE), pattern(0x62BFFE));
    // The sprite banks' headers and the scroll bases follow the flip state.
    bool sprites = false, scroll = false;
    for (const RamChange& c : r.ram) {
        sprites |= c.addr >= SPRITE_BANK0 && c.addr < HW_PF1;
        scroll |= c.addr >= RAM_VREG_BASE && c.addr < RAM_VREG_END;
    }
    EXPECT_TRUE(sprites);
    EXPECT_TRUE(scroll);
}

TEST_F(ScreenFlip, UnflippingMovesWordsFromOffset0To48AndWritesTheOtherMarkers) {
    flip_state(0xFFFF, 0);
    ASSERT_TRUE(call_row(FLIP, StackCall()).done());
    EXPECT_EQ(hm.ram16(RAM_FLIP_SCREEN), 0);
    EXPECT_EQ(hm.ram16(RAM_LINE_OFFSET), 48);
    for (uint32_t k = 0; k < 256; k++)
        ASSERT_EQ(hm.ram16(0x625400 + (48 + 2 * k) % 512), pattern(0x625400 + 2 * k)) << k;
    EXPECT_EQ(hm.ram16(HW_LINE_MODES), 0x0800);
    EXPECT_EQ(hm.ram16(0x62602E), 0);
    EXPECT_EQ(hm.ram16(0x6261FE), pattern(0x6261FE - 48));
}

TEST_F(ScreenFlip, TwoTogglesRestoreAllButTheCopyArea) {
    flip_state(0, 48);
    ASSERT_TRUE(call_row(FLIP, StackCall()).done());
    ASSERT_TRUE(call_row(FLIP, StackCall()).done());
    EXPECT_EQ(hm.ram16(RAM_FLIP_SCREEN), 0);
    EXPECT_EQ(hm.ram16(RAM_LINE_OFFSET), 48);
    for (uint32_t a = LINE + 0x200; a < LINE_END; a += 2)
        if (!marker_word(a)) {
            ASSERT_EQ(hm.ram16(a), pattern(a)) << hex(a);
        }
    EXPECT_EQ(hm.ram16(HW_LINE_MODES), 0x0800);
    EXPECT_EQ(hm.ram16(0x62602E), 0);
    EXPECT_EQ(hm.ram16(0x6261FE), pattern(0x6261FE)) << "the flipped markers moved back with their block";
    // The copy area is every block's scratch: it ends with the last block's
    // words as the second toggle read them (from offset 0 of the block the
    // first toggle had turned to offset 0).
    for (uint32_t k = 0; k < 256; k++) ASSERT_EQ(hm.ram16(LINE + 2 * k), pattern(HW_LINE_PRIO_PF4 + (48 + 2 * k) % 512)) << k;
}

}  // namespace

namespace {

// The rows of the service routines, the test-screen toolkit and the developer
// tools: under the service mode's subsystem, the set-ups continuing at a fixed
// address and the others returning like RTS; in verify mode each compares D0,
// D1, A0 and A1, except the level bar, which compares none, and the two
// segment entries, which compare D0-D7 and A0-A7.
TEST(DevToolRows, SitInTheProgramTableWithTheirKindAndMasks) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    enum Masks { ARGS, NONE, REGS };
    const uint32_t set_ups[] = {0x0910CC, 0x0AC8E4, 0x0B7506, 0x0B760C, 0x0B7B52, 0x0B7D74,
                                0x0B80A4, 0x1439BC, 0x144894, 0x1781F6, 0x1783A8};
    const uint32_t routines[] = {0x19F4A6, 0x19F684, 0x19F6C6, 0x19FFF0, 0x1A006C, 0x1A1BA6, 0x0B7332, 0x0B73E2,
                                 0x0B71E0, 0x0B7420, 0x0B7A54, 0x0B7B28, 0x0B7FF8, 0x091944, 0x091984, 0x091466,
                                 0x091E2C, 0x091E42, 0x091EA4, 0x091EC2, 0x091F0C, 0x0ACB32, 0x0ACB52, 0x0B7D52,
                                 0x143AAE, 0x143AC4, 0x144378, 0x144720, 0x14477C, 0x1447AC, 0x178502, 0x17855A,
                                 0x1784D8, 0x1784F4, 0x1784CA, 0x1784E6, 0x1785B2, 0x178654, 0x178700};
    auto check = [&](uint32_t addr, uint32_t kind, Masks masks) {
        SCOPED_TRACE(tq_test::hex(addr));
        const auto it = std::find_if(t->rows.begin(), t->rows.end(),
                                     [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end());
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 13u);
        EXPECT_EQ(it->kind, kind);
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++) {
            const bool compared = (masks == REGS && m < NATIVE_MASK_PC) ||
                                  (masks == ARGS && (m == 0 || m == 1 || m == 8 || m == 9));
            EXPECT_EQ(it->mask[m], compared ? 0xFFFFFFFFu : 0u) << m;
        }
    };
    for (uint32_t addr : set_ups) check(addr, NATIVE_KIND_PC, ARGS);
    for (uint32_t addr : routines) check(addr, NATIVE_KIND_RTS, ARGS);
    check(0x1A0086, NATIVE_KIND_RTS, NONE);
    check(0x1A043C, NATIVE_KIND_PC, REGS);
    check(0x1A095E, NATIVE_KIND_PC, REGS);
}

}  // namespace

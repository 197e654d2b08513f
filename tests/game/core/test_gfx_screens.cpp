// The three screens: zone banner, name entry and high-score table.
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "tests/game/core/gfx_fixture.h"

namespace {

using namespace gfx_test;

// Runs the routines that draw the zone banner, the name entry and the high-score table, and checks
// the text cells, the game state and the registers they leave. The fixtures poke the ROM tables
// the routines read, with contents that make a wrong index show in the output. The tests then set
// the RAM state, call the row and read the result back. A text cell is a word with the attribute
// in its upper byte and the character in its lower byte.
class Banner : public GfxTest {
protected:
    StackCall stack;
    static constexpr uint32_t LIST_ZONE1 = 0x0B1000, LIST_ZONE2 = 0x0B0000;
    void SetUp() override {
        rom_font(hm);
        hm.poke_rom32(0x5616, 0x5626);
        // The table is indexed by zone, four bytes an entry. Zone 1 gets a list with a glyph of
        // its own, so reading the wrong entry would show as glyph 1.
        hm.poke_rom32(0x13D558 + 4, LIST_ZONE1);
        hm.poke_rom32(0x13D558 + 8, LIST_ZONE2);
        hm.poke_rom_bytes(LIST_ZONE1, {0, 0, 0, 1});
        // The banner block: 1 row of 3 words; its first word's low byte is the first slot.
        hm.poke_rom_bytes(0x10C00, {0, 1, 0, 3, 0x41, 0x20, 0x42, 0x43, 0x44, 0x45});
        hm.put16(RAM_ZONE, 2);
    }
    static uint32_t glyph_long(uint32_t code, uint32_t i) { return font_long_swapped(8 * code + i); }
};

TEST_F(Banner, ZoneGlyphsThenTheBannerBlock) {
    // The first word is the glyph count less one: 2 stands for the three codes 7, 3 and 12.
    hm.poke_rom_bytes(LIST_ZONE2, {0, 2, 0, 7, 0, 3, 0, 12});
    const RowResult r = call_row(0x13D11E, stack);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    const uint32_t codes[] = {7, 3, 12};
    for (uint32_t k = 0; k < 3; k++)
        for (uint32_t i = 0; i < 8; i++)
            EXPECT_EQ(hm.ram32(GFX_CHAR_RAM + 32 * (0x21 + k) + 4 * i), glyph_long(codes[k], i)) << k << "," << i;
    EXPECT_EQ(hm.ram16(0x61C024), 0x4120);
    EXPECT_EQ(hm.ram16(0x61C026), 0x4243);
    EXPECT_EQ(hm.ram16(0x61C028), 0x4445);
    EXPECT_TRUE(writes_only(r, {{GFX_CHAR_RAM + 32 * 0x21, GFX_CHAR_RAM + 32 * 0x24 - 1}, {0x61C024, 0x61C029}}));
}

// The registers the 68k upload loop leaves, for short lists and for a list
// word above 0x8000.
TEST_F(Banner, RegisterResultsOfTheUploadLoop) {
    struct Case {
        uint16_t count;
        uint16_t last_code;
        // A0 passes the count word and the codes read: for count 2 that is 2 + 3 * 2 = 8 bytes. A1
        // stays at the start of the last glyph written, two glyphs on, rather than after it.
        uint32_t a0_step, a1_glyphs;
        uint16_t d0;
    } cases[] = {
        {2, 12, 8, 2, 0xFFFF},
        {0, 5, 4, 0, 0xFFFF},
        {0x8000, 9, 2 * 0x8000 + 4, 0x8000, 0xFFFF},
        {0x8001, 6, 4, 0, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.count));
        hm.poke_rom16(LIST_ZONE2, c.count);
        for (uint32_t k = 0; k <= c.count; k++) hm.poke_rom16(LIST_ZONE2 + 2 + 2 * k, k == c.count ? c.last_code : 1);
        const native_regs_t in = entry_regs();
        const RowResult r = call_row(0x13D11E, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        native_regs_t want = returned_regs(stack, in);
        want.a[0] = LIST_ZONE2 + c.a0_step;
        want.a[1] = 0x61E020 + 32 * 0x20 + 32 * c.a1_glyphs;
        want.a[2] = GFX_FONT;
        want.a[3] = 0x1122A + 32 * c.last_code;
        want.d[2] = glyph_long(c.last_code, 7);
        want.d[1] = in.d[1] | 0xFFFF;
        want.d[0] = (in.d[0] & 0xFFFF0000) | c.d0;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(Banner, OversizedBannerBlockDeclinesBeforeTheUpload) {
    // The list is valid, one glyph of code 5, so the decline must come from the block, whose row
    // count is 0 here.
    hm.poke_rom_bytes(LIST_ZONE2, {0, 0, 0, 5});
    hm.poke_rom_bytes(0x10C00, {0, 0, 0, 3});
    EXPECT_TRUE(declined_clean(call_row(0x13D11E, stack)));
}

constexpr uint32_t OBJ = OBJ_POOL, NAME = 0x40A700, INPUT = 0x40A600;
constexpr uint32_t LABEL_1 = 0x0B2000;

// The object at OBJ carries the state between calls: repeat count at 6, letter index at 58, cursor
// at 62, a pointer to the two input bytes at 68 and the row value at 72. The initials are stored
// from NAME + 6.
class NameEntry : public GfxTest {
protected:
    StackCall stack;
    void SetUp() override {
        hm.poke_rom32(0x13D916, 0x0B2100);
        hm.poke_rom32(0x13D916 + 4, LABEL_1);
        hm.poke_rom_bytes(0x0B2100, bytes_of("\x02XXXXXX"));
        hm.poke_rom_bytes(LABEL_1, bytes_of("\x03NAME"));
        for (uint32_t i = 0; i < 37; i++) hm.poke_rom8(0x13D926 + i, uint8_t(0x80 + i));
        hm.poke_rom16(0x106B6, 0xFE41);
        hm.put16(OBJ + 34, 1);
        hm.put32(OBJ + 68, INPUT);
        hm.put32(OBJ + 72, 2);
    }
    // The prompt's cell for row value 2, and the cursor cell after it.
    static constexpr uint32_t PROMPT = GFX_TEXT_RAM + 2 * 256 + 0x690;
    static uint32_t cursor_cell(uint16_t cursor) { return PROMPT + 8 + 2 * cursor + 42; }
    RowResult call(uint16_t phase) {
        native_regs_t in = entry_regs();
        in.a[0] = OBJ;
        in.a[1] = NAME;
        // The phase is the low word; the 0x7777 above it must have no effect and come back
        // unchanged.
        in.d[7] = 0x77770000 | phase;
        const RowResult r = call_row(0x13D7A0, stack, in);
        EXPECT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in)));
        return r;
    }
};

TEST_F(NameEntry, PromptAndCursorByPhase) {
    hm.put16(OBJ + 62, 2);  // the cursor on another value than the prompt's index, 1
    hm.put_bytes(INPUT, {0xFF, 0xFF});
    hm.put16(cursor_cell(2), 0x7E33);
    call(1);
    EXPECT_EQ(cell_chars(PROMPT, 4), "NAME");
    EXPECT_EQ(cell_attrs(PROMPT, 4), std::vector<uint8_t>(4, 6));
    // On an odd phase the character is the low byte of the ROM word at 0x106B6, 0x41, and replaces
    // the old 0x33.
    EXPECT_EQ(hm.ram16(cursor_cell(2)), 0x9041);
    // On even phases the cell's own word keeps its character, not the glyph's.
    hm.put16(cursor_cell(2), 0x7E33);
    call(2);
    EXPECT_EQ(hm.ram16(cursor_cell(2)), 0x0A33);
    // The prompt's offset is formed in 16 bits: row 0x102 is row 2 again.
    hm.put_bytes(PROMPT, std::vector<uint8_t>(8, 0));
    // 0x102 * 256 is 0x10200, and its low 16 bits, 0x0200, equal 2 * 256.
    hm.put32(OBJ + 72, 0x102);
    call(2);
    EXPECT_EQ(cell_chars(PROMPT, 4), "NAME");

    // A prompt without its end within the cap is left to the interpreter.
    hm.poke_rom_bytes(LABEL_1 + 1, std::vector<uint8_t>(GFX_STRING_CAP + 1, 'X'));
    native_regs_t in = entry_regs();
    in.a[0] = OBJ;
    in.a[1] = NAME;
    EXPECT_TRUE(declined_clean(call_row(0x13D7A0, stack, in)));
}

// Letter keys on the first input byte, cursor keys on the second (active low).
TEST_F(NameEntry, LettersRepeatAfterTwentyFramesAndCursorMoves) {
    // A clear bit means pressed: 0xF7 is next, 0xFB previous, 0xDF left and 0xEF right. A first
    // press steps the letter and sets the count to 1; counts 1 to 19 go up without a step; at 20
    // and 21 the count stands still and the letter steps on each call. The letter wraps within 0
    // to 36. Cursor keys work only while the phase, read as signed, is above 0.
    struct Case {
        const char* what;
        uint16_t phase;
        uint8_t keys, moves;
        uint16_t timer, letter, cursor;
        uint16_t timer_after, letter_after, cursor_after;
        bool letter_written, finished;
    } cases[] = {
        {"no key", 1, 0xFF, 0xFF, 9, 5, 1, 0, 5, 1, true, false},
        {"next, first frame", 2, 0xF7, 0xFF, 0, 5, 1, 1, 6, 1, true, false},
        {"prev, held", 2, 0xFB, 0xFF, 5, 5, 1, 6, 5, 1, false, false},
        {"prev, second frame", 2, 0xFB, 0xFF, 1, 5, 1, 2, 5, 1, false, false},
        {"prev, last held frame", 2, 0xFB, 0xFF, 19, 5, 1, 20, 5, 1, false, false},
        {"prev, repeating", 2, 0xFB, 0xFF, 20, 5, 1, 20, 4, 1, true, false},
        {"next, past the repeat mark", 2, 0xF7, 0xFF, 21, 5, 1, 21, 6, 1, true, false},
        {"next to the last letter", 2, 0xF7, 0xFF, 0, 35, 1, 1, 36, 1, true, false},
        {"prev to the first letter", 2, 0xFB, 0xFF, 0, 1, 1, 1, 0, 1, true, false},
        {"no key, letter past the end", 2, 0xFF, 0xFF, 7, 37, 1, 0, 0, 1, true, false},
        {"both: next wins", 2, 0xF3, 0xFF, 0, 5, 1, 1, 6, 1, true, false},
        {"next wraps", 2, 0xF7, 0xFF, 0, 36, 0, 1, 0, 0, true, false},
        {"prev wraps", 2, 0xFB, 0xFF, 0, 0, 0, 1, 36, 0, true, false},
        {"left at 0", 2, 0xFF, 0xDF, 0, 5, 0, 0, 5, 0, true, false},
        {"left", 2, 0xFF, 0xDF, 0, 5, 2, 0, 5, 1, true, false},
        {"left to 0", 2, 0xFF, 0xDF, 0, 5, 1, 0, 5, 0, true, false},
        {"right", 1, 0xFF, 0xEF, 0, 5, 1, 0, 5, 2, true, false},
        {"left then right", 2, 0xFF, 0xCF, 0, 5, 1, 0, 5, 1, true, false},
        {"right to the end", 2, 0xFF, 0xEF, 0, 5, 2, 0, 5, 3, true, true},
        {"right from the end", 2, 0xFF, 0xEF, 0, 5, 3, 0, 5, 4, true, false},
        {"phase 0 ignores the cursor keys", 0, 0xFF, 0xEF, 0, 5, 2, 0, 5, 2, true, false},
        {"a negative phase ignores them too", 0x8000, 0xFF, 0xEF, 0, 5, 2, 0, 5, 2, true, false},
        {"phase 0x7FFF takes them", 0x7FFF, 0xFF, 0xDF, 0, 5, 2, 0, 5, 1, true, false},
    };
    hm.put32(OBJ + 8, 0x00ABCDEF);  // the word after the repeat count
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hm.put16(OBJ + 6, c.timer);
        hm.put16(OBJ + 58, c.letter);
        hm.put16(OBJ + 62, c.cursor);
        // Finishing an entry replaces this value, so it is set again for each case.
        hm.put32(OBJ + 72, 2);
        hm.put_bytes(INPUT, {c.keys, c.moves});
        hm.put_bytes(NAME + 6, {'Q', 'Q', 'Q', 0});
        call(c.phase);
        EXPECT_EQ(hm.ram16(OBJ + 6), c.timer_after);
        EXPECT_EQ(hm.ram32(OBJ + 8), 0x00ABCDEFu);
        EXPECT_EQ(hm.ram16(OBJ + 58), c.letter_after);
        EXPECT_EQ(hm.ram16(OBJ + 62), c.cursor_after);
        // The letter goes in at the cursor from before the move: going right from 1 to 2 writes
        // NAME + 7. On held frames without a step the old 'Q' stays.
        EXPECT_EQ(hm.ram8(NAME + 6 + c.cursor), c.letter_written ? 0x80 + c.letter_after : 'Q');
        // Only the move onto position 3 finishes: 2 to 3 stores 0xFFFFFFFF, while 3 to 4 leaves
        // the row value at 2.
        EXPECT_EQ(hm.ram32(OBJ + 72), c.finished ? 0xFFFFFFFFu : 2u);
    }
}

// Checked after this call's letter is in place, so the entry shows AAA at once.
TEST_F(NameEntry, ReservedInitialsBecomeAAA) {
    hm.put_bytes(INPUT, {0xFF, 0xFF});
    hm.put16(OBJ + 58, 0x0A);
    hm.put16(OBJ + 62, 0);
    for (uint32_t name : {0x4B4B4B00u, 0x53455800u, 0x53455900u, 0x4B4B4B01u}) {
        SCOPED_TRACE(hex(name));
        // Index 0x0A now gives the name's first byte. The name in RAM starts with 0x5A instead, so
        // it is complete only once the call has stored that letter at cursor 0.
        hm.poke_rom8(0x13D926 + 0x0A, uint8_t(name >> 24));
        hm.put32(NAME + 6, 0x5A000000 | (name & 0xFFFFFF));
        call(0);
        // All four bytes count: 0x4B4B4B01 differs from a reserved name only in its last byte and
        // is kept.
        const bool reserved = name == 0x4B4B4B00u || name == 0x53455800u;
        EXPECT_EQ(hm.ram32(NAME + 6), reserved ? 0x41414100u : name);
    }
}

class HighScores : public GfxTest {
protected:
    StackCall stack;
    void SetUp() override {
        hm.put16(RAM_LINE_OFFSET, 0x30);
        rom_string(0x13DAAA, "TOP");
        rom_string(0x13DAB6, "SCORE");
        rom_string(0x13DAD1, "+");
        for (uint32_t g = 0; g < 40; g++) hm.poke_rom_bytes(0x13D5C8 + 2 * g, {uint8_t(0x40 + g), uint8_t('0' + g % 10)});
    }
    void entry(uint32_t i, uint32_t score, uint8_t zones, uint8_t route, const char* initials) {
        const uint32_t e = RAM_HISCORES + 12 * i;
        hm.put32(e, score);
        hm.put8(e + 4, zones);
        hm.put8(e + 5, route);
        hm.put_bytes(e + 6, bytes_of(initials));
    }
};

TEST_F(HighScores, FiveRowsOfScoresRouteLabelsAndInitials) {
    entry(0, 12345678, 3, 0, "ABC");
    entry(1, 7, 8, 0x04, "DEF");
    entry(2, 99999999, 0xFF, 0, "GHI");
    // The initials' first letters have bit 2 the other way from their route
    // byte's in rows 3 and 4.
    entry(3, 500, 7, 0xFB, "MNO");
    entry(4, 1, 2, 0x04, "JKL");
    // Each word gets a different value, so an untouched one can be recognised. The line offset
    // 0x30 is 24 words, so the 232 lines take words 24 to 255, and words 23 and 256 must survive.
    fill_ram16(HW_LINE_BLEND, 257, 0x1111, 1);
    const RowResult r = call_row(0x13D94C, stack);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(stack)));

    EXPECT_EQ(hm.ram16(0x62622E), 0x1111 + 23);
    for (uint32_t line = 0; line < 232; line++) ASSERT_EQ(hm.ram16(0x626230 + 2 * line), 0x0CFC) << line;
    EXPECT_EQ(hm.ram16(0x626230 + 2 * 232), 0x1111 + 24 + 232) << "the visible lines only";
    EXPECT_EQ(cell_chars(0x61C41C, 3), "TOP");
    EXPECT_EQ(cell_attrs(0x61C41C, 1)[0], 0x0A);
    EXPECT_EQ(cell_chars(0x61C590, 5), "SCORE");
    EXPECT_EQ(cell_attrs(0x61C590, 1)[0], 0x10);

    struct Row {
        const char* score;
        // The walk starts at label 0. With route bit 2 clear it adds 1, 2, 3 and so on, giving 0,
        // 1, 3, 6; with the bit set it adds 2, 3, 4, giving 0, 2, 5, 9. The zone byte, read as
        // signed, is the number of labels, held within 1 to 7: 0xFF gives one and 8 gives seven.
        std::vector<uint32_t> labels;  // zone label indices in order
        uint32_t passed;               // how many of them in the passed colour
        bool split;
        const char* initials;
    } rows[] = {
        {"12345678", {0, 1, 3}, 2, false, "ABC"},
        {"00000007", {0, 2, 5, 9, 14, 20, 27}, 7, true, "DEF"},
        {"99999999", {0}, 0, false, "GHI"},
        {"00000500", {0, 1, 3, 6, 10, 15, 21}, 6, true, "MNO"},
        {"00000001", {0, 2}, 1, false, "JKL"},
    };
    for (uint32_t i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        const Row& row = rows[i];
        // Rows are 256 bytes apart. The rank digit sits two cells before R, the eight score digits
        // take 16 bytes, and after one cell's gap the labels start at R + 18, four bytes each.
        const uint32_t R = 0x61C69A + 256 * i;
        EXPECT_EQ(hm.ram16(R - 4), 0x1400 + '1' + i);
        for (uint32_t d = 0; d < 8; d++) EXPECT_EQ(hm.ram16(R + 2 * d), 0x0E00 + row.score[d]) << d;
        for (uint32_t j = 0; j < row.labels.size(); j++) {
            const uint32_t at = R + 18 + 4 * j, g = row.labels[j];
            const std::string label{char(0x40 + g), char('0' + g % 10)};
            EXPECT_EQ(cell_chars(at, 2), label) << j;
            EXPECT_EQ(cell_attrs(at, 2), std::vector<uint8_t>(2, j < row.passed ? 0x0C : 0x08)) << j;
        }
        const uint32_t after = R + 18 + 4 * uint32_t(row.labels.size());
        if (row.split) {
            EXPECT_EQ(cell_chars(after, 1), "+");
        }
        // The initials line up one column after the seventh label's place.
        EXPECT_EQ(cell_chars(R + 54, 3), row.initials);
        EXPECT_EQ(cell_attrs(R + 54, 3), std::vector<uint8_t>(3, 0x0E));
    }
    EXPECT_EQ(hm.ram16(0x61C69A + 256 * 5 - 4), 0) << "five rows only";
}

// The registers the route-label walk leaves come from the fifth entry alone.
TEST_F(HighScores, WalkRegistersFollowTheFifthEntry) {
    struct Case {
        uint8_t zones, route;
        // D4 is twice the number of labels less 18: one label gives -16, seven give -4. D5 is
        // route bit 2 as 0 or 1, and A2 points to the last label walked.
        int32_t d4;
        uint32_t d5, g;
    } cases[] = {
        {0xFF, 0xFB, -16, 0, 0}, {0x80, 0x04, -16, 1, 0}, {1, 0x04, -16, 1, 0},  {2, 0xFB, -14, 0, 1},
        {2, 0x04, -14, 1, 2},    {6, 0xFB, -6, 0, 15},    {7, 0x04, -4, 1, 27},  {8, 0xFB, -4, 0, 21},
        {0x7F, 0x04, -4, 1, 27},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.zones) + " " + std::to_string(k.route));
        for (uint32_t i = 0; i < 4; i++) entry(i, 0, 5, 0x04, "");  // the other rows would give g 14
        entry(4, 0, k.zones, k.route, "");
        const native_regs_t in = entry_regs();
        native_regs_t r = in;
        // This calls the function itself, not the row, so no return is involved and the expected
        // registers start from the plain input.
        Stage_HighScoresWalkRegs(&ctx, &r);
        native_regs_t want = in;
        want.d[4] = uint32_t(k.d4);
        want.d[5] = k.d5;
        want.a[1] = 0x13D5C8;
        want.a[2] = 0x13D5C8 + 2 * k.g;
        EXPECT_TRUE(same_regs(r, want));
    }
}

TEST_F(HighScores, UnterminatedInitialsDeclineBeforeAnyWrite) {
    for (uint32_t i = 0; i < 5; i++) entry(i, 0, 1, 0, "AB");
    // The 0x4000 bytes start in the first entry and cover the later records too, so this case
    // alone can't show that the last entry's text is checked.
    hm.put_bytes(RAM_HISCORES + 6, std::vector<uint8_t>(0x4000, 'Z'));
    EXPECT_TRUE(declined_clean(call_row(0x13D94C, stack)));
    // The last entry's initials alone, its zone and route bytes 0: the
    // initials are the text that runs on.
    for (uint32_t i = 0; i < 5; i++) entry(i, 0, 1, 0, "AB");
    entry(4, 0, 0, 0, "");
    hm.put_bytes(RAM_HISCORES + 12 * 4 + 6, std::vector<uint8_t>(0x4000, 'Z'));
    EXPECT_TRUE(declined_clean(call_row(0x13D94C, stack)));
    // Empty initials and an empty title end at once: no runaway.
    for (uint32_t i = 0; i < 5; i++) entry(i, 0, 1, 0, "");
    rom_string(0x13DAAA, "");
    EXPECT_TRUE(call_row(0x13D94C, stack).done());
}

}  // namespace

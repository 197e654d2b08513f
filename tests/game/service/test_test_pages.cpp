// The cross-hatch and colour page and the input test, entered from the menu
// and run frame by frame: their uploads and screens, the toggle, the button
// sequence to the extended screen, the outputs it drives and every way out.
#include <algorithm>

#include "game/core/devboard.h"
#include "game/core/input.h"
#include "game/core/palette.h"
#include "game/service/fn_1A006C.h"
#include "game/service/seg_19F504.h"
#include "game/service/seg_19F708.h"
#include "game/service/service_page.h"
#include "page_fixture.h"

namespace {

using namespace page_test;

// The hub's stack with a page on it: its 32 bytes of saves, the entry and the return.
constexpr uint32_t PAGE_A7 = TASK_STACK - 40;

// Each component is a 16-bit word, in the order red, green, blue. Only its high byte reaches the
// palette; the low byte is a fraction, so a step smaller than one shade still adds up over the
// ramp's 32 colours.
struct Ramp {
    uint16_t start[3], end[3];
};
// Differences of every sign, one of -31 that truncates to a step of 0; the
// fifth ramp's green runs through odd values.
constexpr Ramp RAMPS[7] = {
    {{0x0000, 0x1000, 0xFF00}, {0xFF00, 0x1000, 0x0000}}, {{0x8000, 0x4000, 0x2000}, {0x0000, 0xC000, 0x2000 - 31}},
    {{0x1234, 0x5678, 0x9ABC}, {0x9ABC, 0x5678, 0x1234}}, {{0xFF00, 0xFF00, 0xFF00}, {0x0000, 0x0000, 0x0000}},
    {{0x0100, 0x0201, 0x0200}, {0x2100, 0x4200, 0x6300}}, {{0x7F00, 0x0000, 0x7F00}, {0x0000, 0x7F00, 0x7F00}},
    {{0x0040, 0xFFC0, 0x8080}, {0x4040, 0x3FC0, 0x8000}},
};

// Fills the ROM tables both pages read with values that carry their own index, so a wrong source
// address, stride or order shows in the value that arrives.
class TestPages : public PageTest {
protected:
    void SetUp() override {
        // The order matters: select_item(0) opens the cross-hatch page and select_item(1) the
        // input test throughout these tests.
        menu({HATCH_ENTRY, INPUT_TEST_ENTRY});
        rom_longs(hm, 0x1A1D98, 48, [](uint32_t i) { return 0xA0000000 | i; });
        // One long per character, with the index in bits 8 to 11. The page is expected to repeat
        // each long over the eight lines of its character.
        rom_longs(hm, 0x1A1E58, 15, [](uint32_t i) { return 0xB0000000 | i << 8; });
        // Grid words: plain, corner and middle, by parity.
        const uint16_t grid[4] = {0x0110, 0x0111, 0x0112, 0x0113};
        // The four words of a set are indexed by twice the row's parity plus the column's parity,
        // so row 1, column 38 takes word 2, 0x0222.
        const uint16_t corner[4] = {0x0220, 0x0221, 0x0222, 0x0223};
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(0x1A1E94 + 2 * i, grid[i]);
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(0x1A1E9C + 2 * i, corner[i]);
        // The middle row has only two words, chosen by the column's parity.
        hm.poke_rom16(0x1A1EA4, 0x0330);
        hm.poke_rom16(0x1A1EA6, 0x0331);
        // Each ramp takes 8 bytes, of which the three component words are written here. The seven
        // end records follow the seven start records directly: 0x1A1EA8 + 56 = 0x1A1EE0.
        for (uint32_t j = 0; j < 7; j++)
            for (uint32_t k = 0; k < 3; k++) {
                hm.poke_rom16(0x1A1EA8 + 8 * j + 2 * k, RAMPS[j].start[k]);
                hm.poke_rom16(0x1A1EE0 + 8 * j + 2 * k, RAMPS[j].end[k]);
            }
        // Marks the palette range and a little beyond it, so that entries the page must skip can
        // be told from entries it wrote.
        for (uint32_t e = 512; e < 800; e++) hm.put32(PAL_RAM + 4 * e, 0xDEAD0000 | e);
        // The font source for the menu's restore. Long 128 is 0x00808080 here and is expected in
        // character RAM with its halves exchanged, as 0x80800080.
        rom_longs(hm, 0x1120A, 2048, [](uint32_t i) { return i << 16 | (0x8000 + i); });
        rom_input_test_texts();
    }
    // The tables adjoin with no gap: four 9-byte labels from 0x1A1F52 end at 0x1A1F76, where the
    // first player heading starts, and eight 11-byte labels from 0x1A1FD0 end at 0x1A2028. A text
    // longer than its slot would run into the next one.
    void rom_input_test_texts() {
        rom_string(0x1A1F28, "INPUT");
        rom_string(0x1A1F34, "HOLD");
        rom_string(0x1A1F18, "ON");   // a held bit
        rom_string(0x1A1F1C, "off");  // a released bit
        for (uint32_t k = 0; k < 4; k++) rom_string(0x1A1F52 + 9 * k, "S" + std::to_string(k));
        for (uint32_t k = 0; k < 8; k++) rom_string(0x1A1F7F + 9 * k, "P" + std::to_string(k));
        for (uint32_t k = 0; k < 8; k++) rom_string(0x1A1FD0 + 11 * k, "X" + std::to_string(k));
        for (uint32_t k = 0; k < 8; k++) rom_string(0x1A2028 + 11 * k, "B" + std::to_string(k));
        rom_string(0x1A1F76, "1PLAYER");
        rom_string(0x1A1FC7, "2PLAYER");
        rom_string(0x1A2080, "3P");
        rom_string(0x1A2089, "4P");
        // One word per step of the button sequence, read by the current state. Each selects the
        // case that judges the presses: 58 is the channel 1 case, the others listed here expect
        // player 1's bit 7.
        const uint16_t sequence[5] = {10, 26, 42, 58, 74};
        for (uint32_t s = 0; s < 5; s++) hm.poke_rom16(0x19F7B4 + 2 * s, sequence[s]);
    }
    uint32_t palette(uint32_t e) const { return hm.ram32(PAL_RAM + 4 * e); }
    uint16_t text_word(uint32_t row, uint32_t col) const { return hm.ram16(cell(row, col)); }
};

// The 224 ramp colours, fifteen to each group of sixteen from entry 513.
TEST_F(TestPages, CrossHatchEntryUploadsItsCharactersRampsAndGrid) {
    const RowResult r = select_item(0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, HATCH_WAIT_FIRST);
    // ASSERT rather than EXPECT in these loops, so one wrong base address gives one failure
    // instead of dozens.
    for (uint32_t i = 0; i < 48; i++) ASSERT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM + 4 * i), 0xA0000000 | i) << i;
    // Fifteen solid characters of 32 bytes. Their base is 22 characters past 0x61E000, which is
    // why the ramp picture's text words start at character 22.
    for (uint32_t ch = 0; ch < 15; ch++)
        for (uint32_t l = 0; l < 8; l++) ASSERT_EQ(hm.ram32(0x61E2C0 + 32 * ch + 4 * l), 0xB0000000 | ch << 8) << ch;

    for (uint32_t n = 0; n < 224; n++) {
        const Ramp& ramp = RAMPS[n / 32];
        uint32_t comp[3];
        for (uint32_t k = 0; k < 3; k++) {
            // Signed division that truncates toward zero, as the page must do it. The second
            // ramp's blue falls by 31, and -31 / 32 is 0, so it stays at 0x2000 for all 32
            // colours; rounding down would give -1.
            const int32_t step = (int32_t(ramp.end[k]) - int32_t(ramp.start[k])) / 32;
            comp[k] = uint32_t(int32_t(ramp.start[k]) + int32_t(n % 32) * step);
        }
        // Takes the high byte of each component and packs them as 0x00RRGGBB.
        const uint32_t want = ((comp[0] << 8) & 0xFF0000) | (comp[1] & 0xFF00) | ((comp[2] >> 8) & 0xFF);
        // The n / 15 term steps over entry 0 of each bank of sixteen: colour 14 lands in entry 527
        // and colour 15 in 529, leaving 528 alone.
        ASSERT_EQ(palette(513 + n + n / 15), want) << "colour " << n;
    }
    // A fixed value, independent of the formula above. Red is 0x0040 + 31 * 0x200 = 0x3E40, green
    // 0xFFC0 - 31 * 0x600 = 0x45C0 and blue 0x8080 - 31 * 4 = 0x8004, whose high bytes give 3E, 45
    // and 80.
    EXPECT_EQ(palette(750), 0x3E4580u) << "the 224th colour";
    for (uint32_t e = 512; e <= 752; e += 16) EXPECT_EQ(palette(e), 0xDEAD0000 | e) << "entry 0 of a bank";
    // 224 colours fill fourteen banks and 14 entries of the fifteenth, so the last one written is
    // 750 and this one keeps its mark.
    EXPECT_EQ(palette(751), 0xDEAD0000u | 751);

    // The grid, with its corners and the middle row; the lower half mirrors the parity.
    const struct {
        uint32_t row, col;
        uint16_t word;
    } cells[] = {
        {0, 0, 0x0220}, {0, 1, 0x0221}, {1, 38, 0x0222}, {1, 39, 0x0223}, {0, 2, 0x0110},  {1, 3, 0x0113},
        {2, 0, 0x0110}, {13, 1, 0x0113}, {14, 0, 0x0330}, {14, 7, 0x0331}, {15, 0, 0x0110}, {16, 1, 0x0113},
        {27, 0, 0x0220}, {28, 39, 0x0223}, {26, 39, 0x0113}, {28, 2, 0x0112}, {27, 37, 0x0111},
    };
    // Below row 14 the row parity is inverted: row 15 uses the even words and row 28 the odd ones.
    // The bottom corners therefore start with 0x0220 at row 27, just as the top ones do at row 0.
    for (const auto& k : cells) EXPECT_EQ(text_word(k.row, k.col), k.word) << k.row << "," << k.col;
    EXPECT_EQ(text_word(29, 0), 0) << "nothing below the screen";
    for (uint32_t row : {0u, 13u, 14u, 15u, 28u}) EXPECT_EQ(text_word(row, 40), 0) << row << ": forty columns only";

    // The frame pointer sits one pushed long below the page's entry A7. The page's variables are
    // addressed downward from it, and later tests read the screen mode at A6 - 20 the same way.
    const uint32_t a6 = PAGE_A7 - 4;
    EXPECT_EQ(r.regs.a[6], a6);
    EXPECT_EQ(r.regs.a[7], a6 - 52);
    EXPECT_EQ(hm.ram32(a6 - 20), 0u) << "grid mode";
    // 223 is 14 * 15 + 13, so the last colour is the fourteenth of its bank and the counter stops
    // one short of the next skip.
    EXPECT_EQ(hm.ram32(a6 - 16), 14u) << "the skip counter after the last colour";
    EXPECT_EQ(hm.ram32(a6 - 12), uint32_t(0x4000 / 32)) << "the last ramp's red step";
    EXPECT_EQ(hm.ram32(a6 - 8), uint32_t(-0xC000 / 32)) << "the last ramp's green step, signed";
    EXPECT_EQ(hm.ram32(a6 - 4), uint32_t((0x8000 - 0x8080) / 32)) << "the last ramp's blue step, toward zero";
    // The registers are left as the loops finished, and their exact values count because the
    // page's segment rows compare registers.
    EXPECT_EQ(r.regs.d[0], 29u);
    EXPECT_EQ(r.regs.d[1], 1u);
    EXPECT_EQ(r.regs.a[0], 2u);
    // The offset of the last cell drawn, row 28 and column 39, with 128 bytes to a row and 2 to a
    // cell.
    EXPECT_EQ(r.regs.a[1], 128u * 28 + 78);
    EXPECT_EQ(r.regs.d[2], 7u);
    EXPECT_EQ(r.regs.d[3], 32u);
    EXPECT_EQ(r.regs.d[7], 751u);
    EXPECT_EQ(r.regs.a[2], 0x1A1EA8u);
    EXPECT_EQ(r.regs.a[3], 0x1A1EE0u);
    EXPECT_EQ(hm.ram32(r.regs.a[7] - 12), 7u) << "the grid's saves below A7, no return address";
    EXPECT_EQ(hm.ram32(r.regs.a[7] - 4), 0x1A1EA8u);

    // Entered as the menu's second item, with D3 = 1: the copy still starts at the first long.
    menu({INPUT_TEST_ENTRY, HATCH_ENTRY});
    // Overwrites what the first entry copied; without this the check below would pass even if the
    // second entry copied nothing.
    for (uint32_t i = 0; i < 48; i++) hm.put32(BAR_GLYPHS_CHAR_RAM + 4 * i, 0x5A5A5A5A);
    ASSERT_TRUE(select_item(1).done());
    for (uint32_t i = 0; i < 48; i++) ASSERT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM + 4 * i), 0xA0000000 | i) << i;
}

TEST_F(TestPages, CrossHatchTogglesFromTheSecondFrameAndLeavesOnAnyExit) {
    native_regs_t r = select_item(0).regs;
    const native_regs_t entered = r;
    // The first frame tests only the exits.
    r = step(r, HATCH_FIRST_FRAME, HATCH_WAIT, 0xDF);
    EXPECT_EQ(hm.ram32(r.a[6] - 20), 0u);
    EXPECT_EQ(text_word(0, 0), 0x0220);
    EXPECT_EQ(r.d[0] & 0xFF, 0x08u) << "the last exit bit tested";
    r = step(r, HATCH_FRAME, HATCH_WAIT, 0xDF);
    EXPECT_EQ(hm.ram32(r.a[6] - 20), 1u);
    // The text word holds the palette bank times 512 plus the character. Bank 32 begins at palette
    // entry 32 * 16 = 512, where the ramps were loaded.
    EXPECT_EQ(text_word(1, 4), 32 * 512 + 22) << "the ramps' picture";
    // Colour 223, the last: bank 32 + 223 / 15 = 46 and character 22 + 13 = 35, in the bottom
    // right cell of a picture 32 columns by 28 rows.
    EXPECT_EQ(text_word(28, 35), 46 * 512 + 22 + 223 % 15);
    EXPECT_EQ(text_word(0, 0), 0);
    EXPECT_EQ(r.a[7], entered.a[7]);
    EXPECT_EQ(r.d[2], entered.d[2]) << "saved around the picture";
    EXPECT_EQ(r.d[6], entered.d[6]);
    EXPECT_EQ(hm.ram32(r.a[7] - 20), entered.d[2]);
    r = step(r, HATCH_FRAME, HATCH_WAIT);
    EXPECT_EQ(hm.ram32(r.a[6] - 20), 1u) << "no press, no change";
    EXPECT_EQ(r.d[0] & 0xFF, 0x08u);
    hm.put16(cell(29, 0), 0x4141);  // below the grid: only its clear reaches it
    r = step(r, HATCH_FRAME, HATCH_WAIT, 0xDF);
    EXPECT_EQ(text_word(0, 0), 0x0220) << "back to the grid";
    EXPECT_EQ(text_word(29, 0), 0) << "the grid clears all layers first";

    // Toggle and exit together: the other screen is drawn, then the page leaves.
    struct Exit {
        uint32_t byte;
        uint8_t value;
    } exits[] = {{RAM_P1_PRESSED, 0xCF}, {RAM_SYS_PRESSED, 0xEF}, {RAM_SYS_PRESSED, 0xF7}};
    const native_regs_t menu = menu_at(0);
    for (const Exit& e : exits) {
        SCOPED_TRACE(hex(e.byte) + " " + hex(e.value));
        // The previous round's exit value would otherwise still be in the byte while the page is
        // entered again.
        hm.put8(RAM_SYS_PRESSED, NONE);
        // Starts each round from the same saved hub registers, so the comparisons after leaving
        // have a fixed reference.
        native_regs_t page = resume(menu, HUB_FRAME, SELECT).regs;
        hm.put8(e.byte == RAM_SYS_PRESSED ? RAM_SYS_PRESSED : RAM_P1_PRESSED, e.value);
        // Player 1's edge value is handed over as an argument, while the system byte has to be in
        // RAM beforehand. 0xCF presses bits 5 and 4 together, toggle and exit.
        const RowResult left = e.byte == RAM_P1_PRESSED ? resume(page, HATCH_FRAME, e.value) : resume(page, HATCH_FRAME);
        ASSERT_TRUE(left.done());
        EXPECT_EQ(left.regs.pc, HUB_WAIT);
        EXPECT_EQ(left.regs.a[7], menu.a[7]);
        // D2 is the exception: it comes back as 2, not as the menu's earlier value.
        for (uint32_t k : {2u, 3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(left.regs.d[k], k == 2 ? 2u : menu.d[k]) << k;
        for (uint32_t k : {2u, 3u, 4u, 6u}) EXPECT_EQ(left.regs.a[k], menu.a[k]) << k;
        EXPECT_EQ(text_word(1, 4), 0) << "cleared on leaving";
        EXPECT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM), (0x8000u + 128) << 16 | 128) << "the menu put the font back";
        // The first colour of ramp 0, the high bytes of its start words 0x0000, 0x1000 and 0xFF00.
        EXPECT_EQ(palette(513), 0x0010FFu) << "the palette stays";
        EXPECT_EQ(left.regs.d[0] & 0xFF, 0u);
    }
}

// ---- input test ----------------------------------------------------------------

class InputTest : public TestPages {
protected:
    // The sequence presses: the byte, its edge value, and player 1's edge value.
    native_regs_t press(native_regs_t r, uint32_t byte, uint8_t v) {
        hm.put8(byte, v);
        r = byte == RAM_P1_PRESSED ? step(r, INPUT_TEST_FRAME, INPUT_TEST_WAIT, v) : step(r, INPUT_TEST_FRAME, INPUT_TEST_WAIT);
        // Releases the byte again, so the press lasts one frame and the next step of the sequence
        // sees only its own.
        hm.put8(byte, NONE);
        return r;
    }
    // Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    native_regs_t entered() {
        const RowResult r = select_item(1);
        EXPECT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, INPUT_TEST_WAIT);
        return r.regs;
    }
    std::string state_at(uint32_t label_row, uint32_t label_col, size_t label_len) {
        return text_at(cell(label_row, label_col) + 2 * uint32_t(label_len));
    }
};

TEST_F(InputTest, EntryKeepsTheMenusRegistersAndWaitsWithAClearScreen) {
    const native_regs_t menu = menu_at(1);
    hm.put16(cell(5, 5), 0x4141);
    const RowResult r = resume(menu, HUB_FRAME, SELECT);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, INPUT_TEST_WAIT);
    EXPECT_EQ(r.regs.a[7], PAGE_A7 - 36);
    // D2 to D7 and A2 to A4 in ascending order, nine longs for the 36 bytes below the entry A7.
    // Slot 1 is D3, which is 1 for the menu's second item. The loop starts there, so slot 0 is not
    // compared.
    const uint32_t saved[9] = {menu.d[4], 1, menu.d[4], menu.d[5], menu.d[6], menu.d[7], menu.a[2], menu.a[3], menu.a[4]};
    for (uint32_t i = 1; i < 9; i++) EXPECT_EQ(hm.ram32(r.regs.a[7] + 4 * i), saved[i]) << i;
    // The page loads these addresses once on entry and keeps them in registers across its frames,
    // so a frame resumed with other values would read the wrong bytes. D5 is the sequence state,
    // starting at 0.
    EXPECT_EQ(r.regs.d[2], 0x19F684u);
    EXPECT_EQ(r.regs.d[3], RAM_P1_HELD);
    EXPECT_EQ(r.regs.d[4], RAM_P2_HELD);
    EXPECT_EQ(r.regs.d[5], 0u);
    EXPECT_EQ(r.regs.d[6], RAM_COIN_HELD);
    EXPECT_EQ(r.regs.d[7], 0x40222Cu);
    EXPECT_EQ(r.regs.a[3], 0x005666u);
    EXPECT_EQ(r.regs.a[4], GFX_TEXT_RAM);
    EXPECT_EQ(r.regs.a[0], RAM_P1_HELD);
    EXPECT_EQ(r.regs.d[0] & 0xFF, 0x08u);
    EXPECT_EQ(hm.ram16(cell(5, 5)), 0);
    EXPECT_EQ(hm.ram8(cell(1, 12) + 1), 0) << "the first screen comes with the next frame";
}

TEST_F(InputTest, NormalScreenShowsEachBitsStateAndPopsOnceAtTheEnd) {
    native_regs_t r = entered();
    // Held bytes are active low too: 0xFD clears bit 1 only, which is the bit of the first system
    // label.
    hm.put8(RAM_COIN_HELD, 0xFD);  // system bit 1 held
    hm.put8(RAM_P2_HELD, 0x7B);  // player 2's bits 7 and 2 held
    const RowResult f = resume(r, INPUT_TEST_FRAME, NONE, 0xEF);  // player 1's bit 4 held
    ASSERT_TRUE(f.done());
    EXPECT_EQ(f.regs.pc, INPUT_TEST_WAIT) << "bit 4 alone does not leave";
    EXPECT_EQ(f.regs.a[7], r.a[7]);
    EXPECT_EQ(text_at(cell(1, 12)), "INPUT");
    // The attribute byte is twice the colour, as the colour is multiplied by 512 in the text word;
    // 20 is colour 10.
    EXPECT_EQ(attr_at(cell(1, 12)), 20);
    EXPECT_EQ(text_at(cell(28, 4)), "HOLD");
    EXPECT_EQ(text_at(cell(3, 3)), "S0ON");
    EXPECT_EQ(attr_at(cell(3, 3)), 14) << "labels in colour 7";
    EXPECT_EQ(attr_at(cell(3, 5)), 10) << "a held bit in colour 5";
    EXPECT_EQ(text_at(cell(3, 20)), "S1off");
    EXPECT_EQ(attr_at(cell(3, 22)), 8) << "a released bit in colour 4";
    EXPECT_EQ(text_at(cell(5, 3)), "S2off");
    EXPECT_EQ(text_at(cell(5, 20)), "S3off");
    // Heading first, then the first row from one cell to its left, over it.
    EXPECT_EQ(text_at(cell(9, 3)), "P0offYER");
    EXPECT_EQ(attr_at(cell(9, 8)), 16) << "the left heading in colour 8";
    EXPECT_EQ(text_at(cell(11, 3)), "P1ON") << "mask 0x10 on the second row";
    EXPECT_EQ(text_at(cell(23, 3)), "P7off");
    EXPECT_EQ(text_at(cell(9, 20)), "P0ONAYER");
    EXPECT_EQ(attr_at(cell(9, 22)), 10);
    EXPECT_EQ(attr_at(cell(9, 24)), 12) << "the right heading in colour 6";
    EXPECT_EQ(text_at(cell(19, 20)), "P5off");
    EXPECT_EQ(text_at(cell(21, 20)), "P6ON") << "mask 0x04 on the seventh row";
    EXPECT_EQ(text_at(cell(23, 20)), "P7off");
    EXPECT_EQ(f.regs.a[2], cell(23, 22)) << "A2 = the last label's end";
    // Nothing was popped before the end: the last state call's arguments and
    // return lie 420 bytes below A7.
    const uint32_t last = f.regs.a[7] - 420;
    EXPECT_EQ(hm.ram32(last - 4), 0x19FA70u);
    EXPECT_EQ(hm.ram32(last), RAM_P2_HELD);
    EXPECT_EQ(hm.ram32(last + 4), cell(23, 22));
    EXPECT_EQ(hm.ram16(last + 8), 0x08);
    EXPECT_EQ(hm.ram32(last + 10), 0x1A1F7F + 9 * 7u) << "the last label's text";
    EXPECT_EQ(f.regs.d[5], 0u) << "no new press";
}

TEST_F(InputTest, ButtonSequenceOpensTheExtendedScreenOrFailsForGood) {
    const uint8_t BIT7 = 0x7F;
    struct Press {
        uint32_t byte;
        uint8_t v;
    };
    // Each value is an active-low edge byte: 0x7F is bit 7, 0x6F bits 7 and 4, 0xFD bit 1 and 0xFE
    // bit 0.
    const Press p1_7 = {RAM_P1_PRESSED, BIT7}, p1_7_and_4 = {RAM_P1_PRESSED, 0x6F}, sys_1 = {0x402221, 0xFD}, p3 = {RAM_P2_PRESSED, 0xFE},
                sys_1_wrong = {0x402221, 0xFE};
    // The expected state is D5's low byte: the number of steps completed, 5 once the extended
    // screen is open, or 0xFF after a wrong press.
    struct Case {
        const char* name;
        std::vector<Press> presses;
        uint8_t state;
    } cases[] = {
        {"the sequence", {p1_7, p1_7, p1_7, sys_1, p1_7}, 5},
        {"with other buttons", {p1_7_and_4, p1_7, p1_7, sys_1, p1_7_and_4}, 5},
        {"channel 3 alone", {p1_7, p3}, 0xFF},
        {"channel 4 alone", {p1_7, {0x40222D, 0xFE}}, 0xFF},
        {"channel 5 alone", {p1_7, {0x402231, 0xFE}}, 0xFF},
        {"wrong bit of channel 1", {p1_7, p1_7, p1_7, sys_1_wrong}, 0xFF},
        {"failed stays failed", {p3, p1_7, p1_7, p1_7, sys_1, p1_7}, 0xFF},
        {"four of five", {p1_7, p1_7, p1_7, sys_1}, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        native_regs_t r = entered();
        for (const Press& p : k.presses) r = press(r, p.byte, p.v);
        EXPECT_EQ(r.d[5] & 0xFF, k.state);
        // The failure value is a byte only: D5 must read 0x000000FF, not a sign-extended -1.
        EXPECT_EQ(r.d[5] >> 8, 0u);
        if (k.state == 5) {
            EXPECT_EQ(text_at(cell(3, 3)), "X0off");
            EXPECT_EQ(hm.ram8(cell(1, 12) + 1), 0) << "the titles went with the clear";
        } else {
            // Compares the label alone, because the state text follows it directly in the next
            // cells.
            EXPECT_EQ(text_at(cell(3, 3)).substr(0, 2), "S0");
        }
        // Frames without a press keep the state and its screen; once open or
        // failed, so do frames with one.
        r = step(r, INPUT_TEST_FRAME, INPUT_TEST_WAIT);
        EXPECT_EQ(r.d[5] & 0xFF, k.state);
        if (k.state == 5 || k.state == 0xFF) {
            for (const Press& p : {p1_7, sys_1, p3}) r = press(r, p.byte, p.v);
            EXPECT_EQ(r.d[5] & 0xFF, k.state);
            EXPECT_EQ(text_at(cell(3, 3)).substr(0, 2), k.state == 5 ? "X0" : "S0");
        }
    }
    // The ROM's table decides: with the channel-1 case first, one press of it moves on.
    hm.poke_rom16(0x19F7B4, 58);
    native_regs_t r = press(entered(), sys_1.byte, sys_1.v);
    EXPECT_EQ(r.d[5] & 0xFF, 4u);
    // A word of no case changes nothing.
    hm.poke_rom16(0x19F7B4, 12);
    r = press(entered(), RAM_P1_PRESSED, BIT7);
    EXPECT_EQ(r.d[5] & 0xFF, 0u);
}

TEST_F(InputTest, ExtendedScreenDrivesTheOutputsWhileBitSevenIsHeld) {
    native_regs_t r = entered();
    // The first four steps are done by separate presses; the fifth is made below with bit 7 also
    // held, so the opening frame already has outputs to drive.
    for (int i = 0; i < 3; i++) r = press(r, RAM_P1_PRESSED, 0x7F);
    r = press(r, 0x402221, 0xFD);
    hm.put8(0x402230, 0x7F);  // channel 5's bit 7 held through the opening frame
    const RowResult opened = resume(r, INPUT_TEST_FRAME, 0x7F, 0x7F);
    ASSERT_TRUE(opened.done());
    EXPECT_EQ(opened.regs.a[7], r.a[7]);
    // Four inputs drive two bits in each of two bytes: bit 7 of player 1 and player 2 sets bits 0
    // and 1 here, and bit 7 of channels 4 and 5 sets bits 0 and 1 of 0x402235.
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT), 0x01);
    EXPECT_EQ(hm.ram8(0x402235), 0x02);
    EXPECT_EQ(text_at(cell(3, 3)), "X0off");
    EXPECT_EQ(text_at(cell(6, 20)), "X7off");
    EXPECT_EQ(text_at(cell(8, 4)), "1PLAYER");
    EXPECT_EQ(text_at(cell(9, 3)), "B0ON");
    EXPECT_EQ(text_at(cell(16, 3)), "B7off") << "labels 11 bytes apart";
    EXPECT_EQ(text_at(cell(3, 20)), "X4off");
    EXPECT_EQ(text_at(cell(8, 21)), "2PLAYER");
    EXPECT_EQ(attr_at(cell(8, 21)), 12);
    EXPECT_EQ(text_at(cell(9, 20)), "B0off") << "the second group, a row apart";
    EXPECT_EQ(text_at(cell(16, 20)), "B7off");
    EXPECT_EQ(text_at(cell(18, 4)), "3P");
    EXPECT_EQ(attr_at(cell(18, 4)), 10) << "the third heading in colour 5";
    EXPECT_EQ(text_at(cell(19, 3)), "B0off");
    EXPECT_EQ(text_at(cell(26, 3)), "B7off");
    EXPECT_EQ(text_at(cell(18, 21)), "4P");
    EXPECT_EQ(attr_at(cell(18, 21)), 20);
    EXPECT_EQ(text_at(cell(19, 20)), "B0ON");
    EXPECT_EQ(text_at(cell(26, 20)), "B7off");
    EXPECT_EQ(opened.regs.a[2], cell(26, 22));
    // 510 bytes were popped after the third heading, 330 at the end: the
    // third heading's call lies below what the last groups pushed.
    EXPECT_EQ(hm.ram32(opened.regs.a[7] - 514), 0x19FD48u);
    EXPECT_EQ(hm.ram32(opened.regs.a[7] - 510), 0x1A2080u);
    EXPECT_EQ(hm.ram32(opened.regs.a[7] - 506), cell(18, 4));
    // The colour argument of the heading call: 5 here becomes the attribute 10 checked above.
    EXPECT_EQ(hm.ram16(opened.regs.a[7] - 502), 5);
    EXPECT_EQ(hm.ram32(opened.regs.a[7] - 334), 0x19FF3Eu) << "the last state call's return";
    EXPECT_EQ(hm.ram32(opened.regs.a[7] - 330), 0x402230u);
    EXPECT_EQ(opened.regs.a[0], RAM_P1_HELD) << "the exit test's";
    r = opened.regs;

    // Held for two frames, released in the third; the other outputs follow their channels.
    hm.put8(0x402230, NONE);
    hm.put8(RAM_P2_HELD, 0x7F);
    // Player 1 stays held while player 2 joins in, so both bits are set, and channel 5's release
    // clears the other byte in the same frame.
    r = step(r, INPUT_TEST_FRAME, INPUT_TEST_WAIT, NONE, 0x7F);
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT), 0x03);
    EXPECT_EQ(hm.ram8(0x402235), 0x00);
    hm.put8(RAM_P2_HELD, NONE);
    hm.put8(0x40222C, 0x7F);
    r = step(r, INPUT_TEST_FRAME, INPUT_TEST_WAIT);
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT), 0x00);
    EXPECT_EQ(hm.ram8(0x402235), 0x01);
    EXPECT_EQ(r.d[0] & 0xFFFF, 0x08u) << "the exit test's last bit";

    // Leaving clears both output bytes.
    hm.put8(RAM_COIN_OUT, 0xF3);
    const RowResult left = resume(r, INPUT_TEST_FRAME, NONE, 0x6F);
    ASSERT_TRUE(left.done());
    EXPECT_EQ(left.regs.pc, HUB_WAIT);
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT), 0);
    EXPECT_EQ(hm.ram8(0x402235), 0);
}

// A label that runs past the longest string declines the frame.
TEST_F(InputTest, ALabelWithoutItsEndDeclinesTheFrame) {
    const native_regs_t r = entered();
    // 4352 bytes without a zero, starting at the first system label, so the search for the end of
    // that text cannot succeed.
    hm.poke_rom_bytes(0x1A1F52, std::vector<uint8_t>(0x1100, 'Z'));
    EXPECT_TRUE(declined_clean(resume(r, INPUT_TEST_FRAME)));
}

TEST_F(InputTest, LeavesOnBothPlayerButtonsOrEitherServiceSwitch) {
    struct Case {
        uint8_t p1_held, system_held;
        bool leaves;
        // Compared only where the page stays; after leaving, D0 belongs to the hub.
        uint8_t d0;
    } cases[] = {
        {0x6F, NONE, true, 0x00}, {0xEF, NONE, false, 0x08}, {0x7F, NONE, false, 0x08},
        {NONE, 0xEF, true, 0x00}, {NONE, 0xF7, true, 0x00}, {0xEF, 0xFB, false, 0x08},
    };
    const native_regs_t menu = menu_at(1);
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.p1_held) + " " + hex(k.system_held));
        // A switch still held from the previous round would make the page leave on entry, as the
        // end of this test shows, and the frame under test would never run.
        hm.put8(RAM_SYS_HELD, NONE);
        const native_regs_t page = resume(menu, HUB_FRAME, SELECT).regs;
        hm.put8(RAM_SYS_HELD, k.system_held);
        const RowResult r = resume(page, INPUT_TEST_FRAME, NONE, k.p1_held);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, k.leaves ? HUB_WAIT : INPUT_TEST_WAIT);
        if (k.leaves) {
            EXPECT_EQ(hm.ram8(cell(1, 12) + 1), 0) << "the page's screen cleared on leaving";
            EXPECT_EQ(r.regs.a[7], menu.a[7]);
            for (uint32_t i : {3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(r.regs.d[i], menu.d[i]) << i;
            for (uint32_t i : {2u, 3u, 4u, 5u}) EXPECT_EQ(r.regs.a[i], menu.a[i]) << i;
        } else {
            EXPECT_EQ(r.regs.d[0] & 0xFF, k.d0);
        }
    }
    // A service switch held as the page starts leaves at once.
    hm.put8(RAM_SYS_HELD, 0xF7);
    const RowResult at_entry = resume(menu, HUB_FRAME, SELECT);
    ASSERT_TRUE(at_entry.done());
    EXPECT_EQ(at_entry.regs.pc, HUB_WAIT);
    EXPECT_EQ(at_entry.regs.a[7], menu.a[7]);
}

}  // namespace

namespace {

// The 23 rows of the test, settings and sound pages: segment rows that compare
// the registers end in "group", the others compare none; 0x1A043C is the
// extended sound page's entry with its fixed continuation.
TEST(ServicePageRows, SitInTheProgramTableUnderTheServiceSubsystem) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    const struct {
        uint32_t addr;
        const char* desc;
    } rows[] = {
        {0x19F504, "Seg 0x19F504 19F504 group"}, {0x19F628, "Seg 0x19F628 19F504 group"},
        {0x19F630, "Seg 0x19F630 19F504 group"}, {0x19F708, "Seg 0x19F708 19F708 group"},
        {0x19F748, "Seg 0x19F748 19F708 group"}, {0x1A00E6, "Seg 0x1A00E6 1A00E6 group"},
        {0x1A0168, "Seg 0x1A0168 1A00E6 group"}, {0x1A034E, "Seg 0x1A034E seg_1A00E6"},
        {0x1A0390, "Seg 0x1A0390 seg_1A00E6"},   {0x1A043C, "Fn 0x1A043C yield"},
        {0x1A04DA, "Seg 0x1A04DA seg_1A043C"},   {0x1A0922, "Seg 0x1A0922 seg_1A043C"},
        {0x1A0942, "Seg 0x1A0942 seg_1A0942"},   {0x1A0956, "Seg 0x1A0956 seg_1A0942"},
        {0x1A095C, "Seg 0x1A095C seg_1A0942"},   {0x1A0A52, "Seg 0x1A0A52 1A0A52 group"},
        {0x1A0AC6, "Seg 0x1A0AC6 1A0A52 group"}, {0x1A1190, "Seg 0x1A1190 seg_1A0A52"},
        {0x1A11D4, "Seg 0x1A11D4 seg_1A0A52"},   {0x1A1282, "Seg 0x1A1282 1A1282 group"},
        {0x1A12E2, "Seg 0x1A12E2 1A1282 group"}, {0x1A1770, "Seg 0x1A1770 seg_1A1282"},
        {0x1A17AE, "Seg 0x1A17AE seg_1A1282"},
    };
    for (const auto& k : rows) {
        SCOPED_TRACE(tq_test::hex(k.addr));
        // Finds the row by address, so the test does not depend on where the row sits in the
        // table.
        const auto it = std::find_if(t->rows.begin(), t->rows.end(),
                                     [&](const native_entry_t& e) { return e.addr == k.addr; });
        // Must be fatal, since the lines below dereference the iterator.
        ASSERT_NE(it, t->rows.end());
        // The subsystem list runs parallel to the rows, so the row's position is its index there
        // too.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 13u);
        EXPECT_EQ(it->kind, NATIVE_KIND_PC);
        EXPECT_STREQ(it->desc, k.desc);
        const bool regs = std::string(k.desc).ends_with("group") || k.addr == 0x1A043C;
        // The group rows compare the PC too; the entry row, which continues at a fixed address, does not.
        const uint32_t last = k.addr == 0x1A043C ? NATIVE_MASK_PC - 1 : NATIVE_MASK_PC;
        // Checks each mask word: all ones up to the last compared register, zero beyond it, and
        // zero throughout for rows that compare none.
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++)
            EXPECT_EQ(it->mask[m], regs && m <= last ? 0xFFFFFFFFu : 0u) << m;
    }
}

}  // namespace

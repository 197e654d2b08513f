// The character test grid, the setting labels, the level-bar glyphs and the
// level bar through their rows: what they draw, what they leave in their
// registers and below their caller's stack.
#include "game/core/gfx.h"
#include "game/service/fn_19F4A6.h"
#include "game/service/fn_19F684.h"
#include "game/service/fn_1A006C.h"
#include "service_fixture.h"
#include "tests/support/m68k_asm.h"

namespace {

using namespace service_test;

// Calls service-screen rows by their ROM address and compares the text cells, registers and stack
// bytes they leave with values worked out in the tests. A test prepares ROM or RAM through hm,
// pushes the arguments into a StackCall, runs call_row, then corrects returned_regs for the
// registers the row is expected to change. GoogleTest builds a new fixture for each test, but the
// cases looped over inside one test share its memory, so the label and bar loops reset their cells
// before each call. Inputs a row refuses are checked with declined_clean, and the last test
// compares the bar row with 68k code assembled on the spot.
class ServiceRoutines : public ServiceTest {};

// The two words planted outside the grid, and columns 3 and 36 beside it, must read zero
// afterwards, which shows that the clear reaches past the cells the grid fills.
TEST_F(ServiceRoutines, GridCyclesFifteenCharactersThroughItsColoursOverRowsOneTo28) {
    hm.put16(cell(0, 0), 0x1234);  // cleared first
    hm.put16(cell(29, 40), 0x4321);
    const StackCall s;
    const RowResult r = call_row(0x19F4A6, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    for (uint32_t row = 1; row <= 28; row++) {
        for (uint32_t x = 4; x < 36; x++) {
            // The integer division gives four rows in succession the same n, so each band of 32
            // characters is drawn four times. Row 28, cell 35 gives 32 * 6 + 31 = 223, and 223 /
            // 15 = 14 remainder 13, hence colour 32 + 14 = 46 and character 22 + 13 = 35.
            const uint32_t n = 32 * ((row - 1) / 4) + (x - 4);  // cells counted band by band
            const uint16_t want = uint16_t((32 + n / 15) * 512 + 22 + n % 15);
            ASSERT_EQ(hm.ram16(cell(row, x)), want) << "row " << row << " cell " << x;
        }
        EXPECT_EQ(hm.ram16(cell(row, 3)), 0) << row;
        EXPECT_EQ(hm.ram16(cell(row, 36)), 0) << row;
    }
    EXPECT_EQ(hm.ram16(cell(28, 35)), 46 * 512 + 22 + 13) << "the last colour is 46";
    EXPECT_EQ(hm.ram16(cell(0, 0)), 0);
    EXPECT_EQ(hm.ram16(cell(29, 40)), 0);
    native_regs_t want = returned_regs(s);
    want.d[0] = 0;
    want.d[1] = want.a[0] = 0x0D80;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// Both rows AND the byte at the setting's address with the mask and differ in their labels and
// colours: 0x24 with 0x04 leaves a bit and draws ON, 0x24 with 0x08 leaves none and draws OFF.
TEST_F(ServiceRoutines, LabelsShowWhetherTheMaskedBitsAreSet) {
    rom_string(0x1A1F18, "OFF");
    rom_string(0x1A1F1C, "ON");
    rom_string(0x1A1F20, "YES");
    rom_string(0x1A1F24, "NO");
    constexpr uint32_t SETTING = 0x406C60, AT = 0x61C40A;
    struct Case {
        uint32_t row;
        uint8_t byte;
        uint16_t mask;
        const char* text;
        uint32_t label;
        uint8_t colour;
        uint32_t draw_return;
    } cases[] = {
        {0x19F684, 0x24, 0x04, "ON", 0x1A1F1C, 4, 0x19F6BE},
        {0x19F684, 0x24, 0x08, "OFF", 0x1A1F18, 5, 0x19F6BE},
        {0x19F684, 0x80, 0xFF80, "ON", 0x1A1F1C, 4, 0x19F6BE},
        {0x19F6C6, 0x01, 0x01, "YES", 0x1A1F20, 8, 0x19F700},
        {0x19F6C6, 0xFE, 0x01, "NO", 0x1A1F24, 10, 0x19F700},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.text) + " " + hex(k.row));
        // Without this reset the last letter of an earlier OFF would still stand behind a later
        // ON.
        hm.put_bytes(AT, std::vector<uint8_t>(10, 0));
        hm.put8(SETTING, k.byte);
        StackCall s;
        s.dword(SETTING).dword(AT).word(k.mask);
        native_regs_t in = entry_regs();
        const RowResult r = call_row(k.row, s, in);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        EXPECT_EQ(text_at(AT), k.text);
        // The colour starts at bit 9 of the cell word, so the high byte holds twice its number.
        EXPECT_EQ(attr_at(AT), 2 * k.colour);
        native_regs_t want = returned_regs(s, in);
        want.d[0] = AT + 2 * uint32_t(std::string(k.text).size());
        // The word mask comes back sign-extended: 0xFF80 leaves 0xFFFFFF80 in D1.
        want.d[1] = uint32_t(int32_t(int16_t(k.mask)));
        want.a[0] = SETTING;
        EXPECT_TRUE(same_regs(r.regs, want));
        // LINK A6, the text call's arguments and return, then its saves.
        const uint32_t e = s.entry_a7();
        EXPECT_EQ(hm.ram32(e - 4), in.a[6]);
        EXPECT_EQ(hm.ram16(e - 6), k.colour);
        EXPECT_EQ(hm.ram32(e - 10), AT);
        EXPECT_EQ(hm.ram32(e - 14), k.label);
        EXPECT_EQ(hm.ram32(e - 18), k.draw_return);
        // LINK left A6 at e - 4, and the text call saves that value before A1, A0 and D7. A0
        // already holds the setting's address by then.
        EXPECT_EQ(hm.ram32(e - 22), e - 4);
        EXPECT_EQ(hm.ram32(e - 26), in.a[1]);
        EXPECT_EQ(hm.ram32(e - 30), SETTING);
        EXPECT_EQ(hm.ram32(e - 34), in.d[7]);
        EXPECT_TRUE(writes_only(r, {{AT, AT + 9}, {e - 34, e - 1}}));
    }
    // A label with no end within the text layer is left to the game.
    rom_bytes(hm, 0x1A1F1C, GFX_STRING_CAP + 1, [](uint32_t) { return uint8_t('X'); });
    // Bit 2 set selects the label at 0x1A1F1C, the one just overwritten with an endless run.
    hm.put8(SETTING, 0x04);
    StackCall s;
    s.dword(SETTING).dword(AT).word(0x04);
    EXPECT_TRUE(declined_clean(call_row(0x19F684, s)));
}

TEST_F(ServiceRoutines, GlyphUploadCopiesTheBarCharacters) {
    // The source goes on eight bytes past the 288 that are copied, 72 longs of four bytes. The
    // inclusive range given to writes_only fails if the copy runs on.
    rom_bytes(hm, 0x1A1C78, 296, [](uint32_t i) { return uint8_t(0x11 + i * 7); });
    const StackCall s;
    const RowResult r = call_row(0x1A006C, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    for (uint32_t i = 0; i < 288; i++) ASSERT_EQ(hm.ram8(BAR_GLYPHS_CHAR_RAM + i), uint8_t(0x11 + i * 7)) << i;
    EXPECT_TRUE(writes_only(r, {{BAR_GLYPHS_CHAR_RAM, 0x61E31F}}));
    native_regs_t want = returned_regs(s);
    want.d[0] = want.d[1] = 72;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// A full cell is colour * 512 + 24 and the closing cell colour * 512 + 16 + the value's low three
// bits. Value 20 in colour 5 gives two cells of 0x0A18, then 0x0A14. The closing cell is written
// even when the value already fills the run.
TEST_F(ServiceRoutines, LevelBarClearsThenFillsWholeCellsThenThePartialOne) {
    constexpr uint32_t FIRST = 0x61C500;
    struct Case {
        const char* what;
        int32_t value, cells;
        uint16_t colour;
        std::vector<uint16_t> words;  // from the first cell on
        // D0 ends with the last cell word in its low half, A0 on the closing cell and A1 just
        // behind the cleared run.
        uint32_t d0, a0, a1;
    } cases[] = {
        {"value 0 clears and shows the empty glyph", 0, 3, 5, {0x0A10, 0, 0, 0xEEEE}, 0x0A10, FIRST, FIRST + 6},
        {"two full cells and character 20", 20, 3, 5, {0x0A18, 0x0A18, 0x0A14, 0xEEEE}, 0x0A14, FIRST + 4,
         FIRST + 6},
        {"a full value writes the partial cell past the run", 16, 2, 7, {0x0E18, 0x0E18, 0x0E10, 0xEEEE}, 0x0E10,
         FIRST + 4, FIRST + 4},
        {"no cells to clear", 9, 0, 1, {0x0218, 0x0211, 0xEEEE, 0xEEEE}, 0x0211, FIRST + 2, FIRST},
        {"a negative count clears nothing", 3, -4, 1, {0x0213, 0xEEEE, 0xEEEE, 0xEEEE}, 0x0213, FIRST, FIRST},
        // -3 / 8 truncates to 0; its low three bits are 5.
        {"a negative value: no full cell", -3, 2, 2, {0x0415, 0, 0xEEEE, 0xEEEE}, 0x0415, FIRST, FIRST + 4},
        // -20 / 8 = -2 stays in D0's high word through the shift.
        {"a negative whole part shifts into D0", -20, 1, 5, {0x0A14, 0xEEEE, 0xEEEE, 0xEEEE}, 0xFE000A14, FIRST,
         FIRST + 2},
        // The colour's top bits go up into D0's high word and pile up there.
        {"a wide colour carries into the high word", 9, 0, 0x9000, {0x0018, 0x0011, 0xEEEE, 0xEEEE}, 0x41200011,
         FIRST + 2, FIRST},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The filler tells a cell that was cleared to 0 from one that was never written.
        for (uint32_t i = 0; i < 4; i++) hm.put16(FIRST + 2 * i, 0xEEEE);
        StackCall s;
        s.dword(FIRST).dword(uint32_t(k.value)).dword(uint32_t(k.cells)).word(k.colour);
        native_regs_t in = entry_regs();
        const RowResult r = call_row(0x1A0086, s, in);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(hm.ram16(FIRST + 2 * i), k.words[i]) << "cell " << i;
        native_regs_t want = returned_regs(s, in);
        // For colour 0x9000 and value 9 the first shift leaves 0x01200000. The next colour word
        // replaces only the low half, so the second shift gives 0x41200000, and adding 16 + 1
        // makes 0x41200011.
        want.d[0] = k.d0;
        want.d[1] = 9;
        want.a[0] = k.a0;
        want.a[1] = k.a1;
        EXPECT_TRUE(same_regs(r.regs, want));
        std::vector<uint8_t> saved;
        // D2 has the lowest address of the three saved registers, and each is stored high byte
        // first.
        for (uint32_t v : {in.d[2], in.d[3], in.d[4]})
            for (int b = 3; b >= 0; b--) saved.push_back(uint8_t(v >> (8 * b)));
        EXPECT_EQ(below_entry_a7(hm, s, 12), saved);
    }
}

TEST_F(ServiceRoutines, LevelBarBeyondTheTextLayerIsLeftToThe68kCode) {
    for (int32_t cells : {4097, 0x7FFFFFFF}) {
        StackCall s;
        s.dword(0x61C500).dword(8).dword(uint32_t(cells)).word(3);
        EXPECT_TRUE(declined_clean(call_row(0x1A0086, s))) << cells;
    }
    StackCall s;
    // The value has its own limit: 8 * 4097 asks for 4097 full cells although there is nothing to
    // clear.
    s.dword(0x61C500).dword(8 * 4097).dword(0).word(3);
    EXPECT_TRUE(declined_clean(call_row(0x1A0086, s)));
}

// The bar's steps written out in 68k code, run by the interpreter beside the
// row: the same cells, registers and stack, the shifts into D0's high word
// included.
TEST_F(ServiceRoutines, LevelBarMatchesItsStepsRunByTheInterpreter) {
    // The arguments start at 16(%sp) because the three saved registers take 12 bytes and the
    // return address 4. Both ble tests use the flags of the move before them, so zero and negative
    // counts skip their loops. The colour must be loaded with move.w, since a long move would wipe
    // the high word carried from one shift to the next.
    const AsmResult code = assemble(R"(
        movem.l %d2-%d4,-(%sp)
        movea.l 16(%sp),%a0
        move.l  20(%sp),%d0
        move.l  24(%sp),%d3
        move.w  28(%sp),%d4
        move.l  %d0,%d2
        andi.l  #7,%d2
        divs.l  #8,%d0
        movea.l %a0,%a1
        move.l  %d3,%d1
        ble.s   2f
1:      clr.w   (%a1)+
        subq.l  #1,%d1
        bne.s   1b
2:      move.l  %d0,%d3
        ble.s   4f
3:      moveq   #9,%d1
        move.w  %d4,%d0
        lsl.l   %d1,%d0
        addi.w  #24,%d0
        move.w  %d0,(%a0)+
        subq.l  #1,%d3
        bne.s   3b
4:      moveq   #9,%d1
        move.w  %d4,%d0
        lsl.l   %d1,%d0
        addi.w  #16,%d0
        add.w   %d2,%d0
        move.w  %d0,(%a0)
        movem.l (%sp)+,%d2-%d4
        rts
    )", "-mcpu=68ec020");
    ASSERT_TRUE(code.ok) << code.log;
    struct Case {
        int32_t value, cells;
        uint16_t colour;
    } cases[] = {{20, 3, 5}, {0, 0, 1}, {-20, 2, 5}, {9, 0, 0x9000}, {63, 9, 0x7FFF}, {-3, -4, 2}};
    // The case 63, 9, 0x7FFF draws seven full cells and character 23. Only the colour's low seven
    // bits fit in the cell word, giving 0xFE18 and then 0xFE17.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.value) + " " + std::to_string(k.cells) + " " + hex(k.colour));
        StackCall s;
        s.dword(0x61C500).dword(uint32_t(k.value)).dword(uint32_t(k.cells)).word(k.colour);
        EXPECT_TRUE(twins_agree(twin(0x1A0086, code.bytes, s)));
    }
}

}  // namespace

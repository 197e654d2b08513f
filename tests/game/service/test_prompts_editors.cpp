// The set-ups of the prompts, the colour editor, its red-green-blue editor
// and the value editor through their rows: the registers saved for the
// interpreted loops, the box call's arguments and return address left below
// them, the boxes and titles drawn, the registers and A7 the loops start
// with; and the swatch mark under the chosen colour.
#include "game/core/palette.h"
#include "game/service/fn_0B7506.h"
#include "game/service/fn_0B71E0.h"
#include "service_fixture.h"

namespace {

using namespace service_test;

// Each test seeds RAM and registers, runs one routine by its 68k address, then compares memory and
// registers with what the 68k code would leave. The expected registers start as a copy of the
// entry ones and only those the routine changes are altered, so the rest must come back unchanged.
// Stack offsets count down from the entry A7: saved registers first, then the call arguments,
// which stay readable in RAM after A7 has moved back up. The prompts take their record from A0,
// while the editors find it through EDT_RECORD_PTR.
constexpr uint32_t RECORD = 0x4073F0;

class Editors : public ServiceTest {
protected:
    void SetUp() override {
        // The record holds column, then row, so a box at it starts at cell(10, 4).
        hm.put16(RECORD, 4);
        hm.put16(RECORD + 2, 10);
        hm.put32(EDT_RECORD_PTR, RECORD);
        rom_string(TST_SWATCH_LABEL, "PAL");
        rom_string(0x0B7502, "RGB");
        rom_string(0x0B81DA, "RATE");
    }
    // The longs from `top` down, as a movem.l to -(A7) stores the registers.
    std::vector<uint32_t> longs_below(uint32_t top, uint32_t n) const {
        std::vector<uint32_t> out;
        // The first long returned is the one just under `top`, so expected lists run from the
        // highest address register down to the lowest data register.
        for (uint32_t i = 1; i <= n; i++) out.push_back(hm.ram32(top - 4 * i));
        return out;
    }
    // The box call the 68k pushes below `top`: record, colour, height, width, return.
    void expect_box_call(uint32_t top, uint16_t w, uint16_t h, uint16_t colour, uint32_t ret) const {
        // A long, three words and a return address take 14 bytes. `top` is the A7 just before the
        // first push, so callers subtract the registers saved by then.
        EXPECT_EQ(hm.ram32(top - 4), RECORD);
        EXPECT_EQ(hm.ram16(top - 6), colour);
        EXPECT_EQ(hm.ram16(top - 8), h);
        EXPECT_EQ(hm.ram16(top - 10), w);
        EXPECT_EQ(hm.ram32(top - 14), ret);
    }
    // The four corners of a w x h box in colour k at the record.
    void expect_box(uint16_t w, uint16_t h, uint16_t colour) const {
        // Colour 9 gives 0x1200, so its bottom-right corner is 0x9304. The sums below are not cut
        // to 16 bits, so the colour must stay below 64.
        const uint16_t o = uint16_t(colour * 512);
        EXPECT_EQ(hm.ram16(cell(10, 4)), o + 4);
        EXPECT_EQ(hm.ram16(cell(10, 4 + w - 1u)), o + 0x0104);
        EXPECT_EQ(hm.ram16(cell(10 + h - 1u, 4)), o + 0x8004);
        EXPECT_EQ(hm.ram16(cell(10 + h - 1u, 4 + w - 1u)), o + 0x8104);
        EXPECT_EQ(hm.ram16(cell(10 + h, 4)), 0) << "no further";
        EXPECT_EQ(hm.ram16(cell(10, 4 + w)), 0);
    }
};

TEST_F(Editors, PromptSavesFourRegistersLeavesItsBoxCallBelowThemAndStartsWithAnswerOne) {
    const StackCall s;
    const uint32_t top = s.entry_a7();
    native_regs_t in = entry_regs();
    in.a[0] = RECORD;
    // The low word is the box colour, 9 here. The marked high word shows that the set-up replaces
    // only the low word when it puts 1 there.
    in.d[1] = 0xABCD0009;
    const RowResult r = call_row(0x0B7506, s, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(longs_below(top, 4), (std::vector<uint32_t>{in.a[0], in.d[3], in.d[2], in.d[1]}));
    expect_box_call(top - 16, 12, 3, 9, 0x0B751A);
    expect_box(12, 3, 9);
    native_regs_t want = in;
    want.d[1] = 0xABCD0001;
    // Only the four saved longs are still on the stack; the 14 bytes of the box call have been
    // dropped.
    want.a[7] = top - 16;
    want.pc = 0x0B7522;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(Editors, PromptWithAnAnswerTakesItBackOffTheStackIntoD0AndD1) {
    const StackCall s;
    const uint32_t top = s.entry_a7();
    native_regs_t in = entry_regs();
    in.a[0] = RECORD;
    in.d[0] = 0x5A5AFFFF;
    in.d[1] = 0xABCD0003;
    const RowResult r = call_row(0x0B760C, s, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(longs_below(top, 5), (std::vector<uint32_t>{in.a[0], in.d[3], in.d[2], in.d[1], in.d[0]}));
    // D0 is pushed as a fifth long before the box is drawn, so the call lies 4 bytes lower than in
    // the other prompt.
    expect_box_call(top - 20, 12, 3, 3, 0x0B7624);
    expect_box(12, 3, 3);
    native_regs_t want = in;
    want.d[1] = 0xABCDFFFF;
    // Five longs were pushed and D0's was popped again: 20 - 4 = 16. Its low word, 0xFFFF, also
    // replaces D1's.
    want.a[7] = top - 16;
    want.pc = 0x0B762E;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(Editors, ColourEditorSavesSixRegistersDrawsItsBoxAndTheSwatchRowsInside) {
    const StackCall s;
    const uint32_t top = s.entry_a7();
    native_regs_t in = entry_regs();
    const RowResult r = call_row(0x0B7B52, s, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(longs_below(top, 6), (std::vector<uint32_t>{in.a[2], in.a[1], in.a[0], in.d[2], in.d[1], in.d[0]}));
    expect_box(18, 9, 6);
    EXPECT_EQ(text_at(cell(12, 5)), "PAL");
    // The label sits at column 5, row 12, with swatches on rows 13 and 16. The sixteenth swatch
    // ends at column 5 + 15 = 20, just inside the right edge at column 21.
    EXPECT_EQ(hm.ram16(cell(13, 5)), 0x2807);
    EXPECT_EQ(hm.ram16(cell(16, 20)), 0x2E0E);
    native_regs_t want = in;
    // D1 and D2 keep the column and row handed to the swatch rows, in their low words only.
    want.d[1] = (in.d[1] & 0xFFFF0000) | 5;
    want.d[2] = (in.d[2] & 0xFFFF0000) | 12;
    want.a[0] = RECORD;
    want.a[7] = top - 24;
    want.pc = 0x0B7B7E;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(Editors, RedGreenBlueEditorSavesSevenRegistersAndTitlesItsBox) {
    const StackCall s;
    const uint32_t top = s.entry_a7();
    native_regs_t in = entry_regs();
    const RowResult r = call_row(0x0B7D74, s, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(longs_below(top, 7),
              (std::vector<uint32_t>{in.a[2], in.a[1], in.a[0], in.d[3], in.d[2], in.d[1], in.d[0]}));
    expect_box(8, 6, 6);
    EXPECT_EQ(text_at(cell(10, 6), 3), "RGB");
    // The attribute is twice the colour number, since colour * 512 puts it one bit up in the high
    // byte: 20 is colour 10.
    EXPECT_EQ(attr_at(cell(10, 6)), 20);
    EXPECT_EQ(hm.ram16(cell(10, 5)), 6 * 512 + 2) << "the edge before the title";
    native_regs_t want = in;
    want.d[0] = (in.d[0] & 0xFFFF0000) | 6;
    want.d[1] = (in.d[1] & 0xFFFF0000) | 10;
    want.a[0] = RECORD;
    want.a[1] = PAL_RAM;
    want.a[7] = top - 28;
    want.pc = 0x0B7DD0;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(Editors, ValueEditorSavesFourRegistersAndStartsFromTheAutofireRate) {
    hm.put16(RAM_AUTOFIRE_RATE, 29);
    const StackCall s;
    const uint32_t top = s.entry_a7();
    native_regs_t in = entry_regs();
    const RowResult r = call_row(0x0B80A4, s, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(longs_below(top, 4), (std::vector<uint32_t>{in.a[1], in.a[0], in.d[1], in.d[0]}));
    expect_box(12, 4, 6);
    EXPECT_EQ(text_at(cell(11, 5)), "RATE");
    EXPECT_EQ(attr_at(cell(11, 5)), 14);
    // The title's call over the box's: colour, cell and text, then its return.
    EXPECT_EQ(hm.ram16(top - 18), 7);
    EXPECT_EQ(hm.ram32(top - 22), cell(11, 5));
    EXPECT_EQ(hm.ram32(top - 26), 0x0B81DAu);
    EXPECT_EQ(hm.ram32(top - 30), 0x0B80F0u);
    native_regs_t want = in;
    want.d[0] = (in.d[0] & 0xFFFF0000) | 5;
    // The loop starts with the rate read from RAM in D1's low word.
    want.d[1] = (in.d[1] & 0xFFFF0000) | 29;
    want.a[0] = RECORD;
    want.a[7] = top - 16;
    want.pc = 0x0B80FC;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(Editors, ATitleWithoutItsEndDeclinesTheSetUpUntouchedAndAnEmptyOneDrawsNothing) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x0B7B52, TST_SWATCH_LABEL}, {0x0B7D74, 0x0B7502}, {0x0B80A4, 0x0B81DA}};
    for (const auto& [row, text] : cases) {
        SCOPED_TRACE(hex(row));
        // The fill may run over the text of a later case, so each pass writes its own text before
        // calling the row.
        hm.poke_rom_bytes(text, std::vector<uint8_t>(5000, 'A'));
        EXPECT_TRUE(declined_clean(call_row(row, StackCall())));
        // Ending the text at its first byte is enough for the same row to run to completion.
        rom_string(text, "");
        EXPECT_TRUE(call_row(row, StackCall()).done());
    }
}

TEST_F(Editors, SwatchMarkGoesUnderTheChosenColoursSwatch) {
    constexpr uint32_t FIRST = 0x61D000;
    struct Case {
        int16_t colour;
        uint32_t at;
        uint16_t d0;
    } cases[] = {
        {3, FIRST + 134, 3}, {0, FIRST + 128, 0}, {15, FIRST + 158, 15},
        {16, FIRST + 512, 0}, {20, FIRST + 520, 4}, {31, FIRST + 542, 15},
        {-1, FIRST + 126, 0xFFFF},  // the cursor word is signed: below 16
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.colour);
        hm.put16(EDT_COLOUR, uint16_t(k.colour));
        // Cleared first, so a mark left there earlier cannot pass for this one.
        hm.put16(k.at, 0);
        native_regs_t in = entry_regs();
        in.a[1] = FIRST;
        in.d[0] = 0x77770000;
        // Only D1's low word is written as the mark.
        in.d[1] = 0x12340A06;
        const StackCall s;
        const RowResult r = call_row(0x0B7D52, s, in);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        EXPECT_EQ(hm.ram16(k.at), 0x0A06);
        EXPECT_TRUE(writes_only(r, {{k.at, k.at + 1}}));
        native_regs_t want = returned_regs(s, in);
        want.d[0] = 0x77770000u | k.d0;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

}  // namespace

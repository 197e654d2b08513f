// Strings and numbers: on the text layer, and decimal text into a buffer.
#include "game/core/gfx.h"
#include "game/core/ram.h"
#include "tests/game/core/gfx_fixture.h"

namespace {

using namespace gfx_test;

// Runs the text drawing and number formatting routines and checks the memory and registers they
// leave behind. Most tests push the arguments on a StackCall, run a routine by its address through
// call_row, then compare the registers with returned_regs and the output with expected cells or
// bytes. The routines that draw cells return the address after their last cell; the two that fill
// a buffer end it with a zero byte instead. Marker values planted beforehand, together with the
// recorded writes, show output that strays from its field.
class Text : public GfxTest {};

// {colour x 2, byte} per character; D0 = the cell after the last; the frame
// (A6, then D7, A0, A1) below the return address.
TEST_F(Text, DrawStringWritesCellsAndItsFrame) {
    // The attribute is the colour doubled and cut to a byte: 0x15 gives 0x2A, while 0x85 gives
    // 0x10A, which leaves 0x0A.
    struct Case {
        std::string s;
        uint16_t colour;
        uint8_t attribute;
    } cases[] = {{"HI!", 0x0015, 0x2A}, {"", 7, 0x0E}, {"wrap", 0x0085, 0x0A}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        rom_string(0x13DAAA, c.s);
        const uint32_t at = cell(3, 5);
        // Marks the cell after the string. It must survive, because the terminator ends the loop
        // without being drawn.
        hm.put16(at + 2 * uint32_t(c.s.size()), 0x5555);
        StackCall stack;
        stack.dword(0x13DAAA).dword(at).word(c.colour);
        const native_regs_t in = entry_regs();
        const RowResult r = call_row(0x005666, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        native_regs_t want = returned_regs(stack, in);
        want.d[0] = at + 2 * uint32_t(c.s.size());
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(cell_chars(at, uint32_t(c.s.size())), c.s);
        EXPECT_EQ(cell_attrs(at, uint32_t(c.s.size())), std::vector<uint8_t>(c.s.size(), c.attribute));
        EXPECT_EQ(hm.ram16(want.d[0]), 0x5555);
        const uint32_t a7 = stack.entry_a7();
        // Upwards from A7 - 16 the frame holds D7, A0, A1 and A6, the order in which a 68k MOVEM
        // to the stack lays registers out.
        EXPECT_EQ(hm.ram32(a7 - 4), in.a[6]);
        EXPECT_EQ(hm.ram32(a7 - 8), in.a[1]);
        EXPECT_EQ(hm.ram32(a7 - 12), in.a[0]);
        EXPECT_EQ(hm.ram32(a7 - 16), in.d[7]);
        // Both ends of a range are inclusive, so for the empty string the first range ends one
        // byte before it starts and covers no cell.
        EXPECT_TRUE(writes_only(r, {{at, at + 2 * uint32_t(c.s.size()) - 1}, {a7 - 16, a7 - 1}}));
    }
}

// A string longer than the text layer has lost its terminator.
TEST_F(Text, DrawStringDeclinesPastTheTextLayerSize) {
    // 4096 cells of two bytes fill the layer exactly, so that length is still drawn and one more
    // character is refused.
    for (uint32_t length : {4096u, 4097u}) {
        SCOPED_TRACE(length);
        ram_string(RAM_A5_BASE, std::string(length, 'x'));
        StackCall stack;
        stack.dword(RAM_A5_BASE).dword(GFX_TEXT_RAM).word(1);
        const RowResult r = call_row(0x005666, stack);
        if (length == 4096) {
            ASSERT_TRUE(returned_to_caller(hm, r, stack));
            // The returned address is already outside the layer, but nothing is drawn there; the
            // last cell is 0x61DFFE, with colour 1 doubled above 'x' (0x78).
            EXPECT_EQ(r.regs.d[0], GFX_CHAR_RAM);
            EXPECT_EQ(hm.ram16(0x61DFFE), 0x0278);
        } else {
            EXPECT_TRUE(declined_clean(r));
        }
    }
}

TEST_F(Text, ServiceFormOfDrawStringIsTheSameRoutine) {
    rom_string(0x1A1F18, "OFF");
    native_regs_t frame = entry_regs();
    // The saved registers go directly below this A7, so it must point at work RAM that the test
    // can read back.
    frame.a[7] = 0x41EF00;
    uint32_t next = 0;
    EXPECT_EQ(Kernel_005666(&ctx, &frame, 0x1A1F18, cell(2, 0), 5, &next), 0);
    EXPECT_EQ(next, cell(2, 3));
    EXPECT_EQ(cell_chars(cell(2, 0), 3), "OFF");
    EXPECT_EQ(cell_attrs(cell(2, 0), 3), std::vector<uint8_t>(3, 10));
    EXPECT_EQ(hm.ram32(0x41EF00 - 4), frame.a[6]);
    EXPECT_EQ(hm.ram32(0x41EF00 - 16), frame.d[7]);
}

TEST_F(Text, DrawDecimalKeepsTheLastDigitsWithLeadingZeros) {
    struct Case {
        uint32_t value;
        uint16_t digits, colour;
        // Whole cells: the doubled colour without its bit 7, above the ASCII digit. Colour 0x63
        // doubles to 0xC6 and leaves 0x46, so the digit 4 becomes 0x4634.
        std::vector<uint16_t> words;
    } cases[] = {
        {7, 4, 3, {0x0630, 0x0630, 0x0630, 0x0637}},
        {123456789, 4, 0x43, {0x0636, 0x0637, 0x0638, 0x0639}},
        {42, 2, 0x63, {0x4634, 0x4632}},
        {0xFFFFFFFF, 10, 0, {'4', '2', '9', '4', '9', '6', '7', '2', '9', '5'}},
        {5, 0, 1, {}},
        {10, 1, 0, {'0'}},  // the digit counts' edges: the last digits only
        {100, 3, 0, {'1', '0', '0'}},
        {1000, 3, 0, {'0', '0', '0'}},
        {999, 4, 0, {'0', '9', '9', '9'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const uint32_t at = cell(10, 2);
        StackCall stack;
        stack.dword(c.value).word(c.digits).dword(at).word(c.colour);
        const RowResult r = call_row(0x00571A, stack);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        native_regs_t want = returned_regs(stack);
        // With zero digits this is the start address itself, and not even a stack frame is
        // written.
        want.d[0] = at + 2 * c.digits;
        EXPECT_TRUE(same_regs(r.regs, want));
        for (uint32_t i = 0; i < c.words.size(); i++) EXPECT_EQ(hm.ram16(at + 2 * i), c.words[i]) << i;
        if (c.words.empty()) {
            EXPECT_TRUE(r.ram.empty());
        }
    }
}

TEST_F(Text, DrawHexRightAlignedWithAFiveBitColour) {
    enable();
    // The cell just left of the field, to show that a two-digit number does not spill leftwards.
    hm.put16(cell(1, 0), 0x1234);
    EXPECT_EQ(Gfx_DrawHex(&ctx, 0x2F, 2, cell(1, 1), 0x25), cell(1, 3));
    EXPECT_EQ(cell_chars(cell(1, 1), 2), "2F");
    EXPECT_EQ(hm.ram16(cell(1, 0)), 0x1234) << "nothing left of the first digit";
    // Only the low five colour bits count: 0x25 becomes 5, doubled to 0x0A.
    EXPECT_EQ(cell_attrs(cell(1, 1), 2), (std::vector<uint8_t>{0x0A, 0x0A}));
    // Ten digits are more than a 32-bit value has, so the two extra places on the left become
    // zeros.
    EXPECT_EQ(Gfx_DrawHex(&ctx, 0xDEADBEEF, 10, cell(2, 0), 0x31), cell(2, 10));
    EXPECT_EQ(cell_chars(cell(2, 0), 10), "00DEADBEEF");
    EXPECT_EQ(cell_attrs(cell(2, 0), 10), std::vector<uint8_t>(10, 0x22));
}

constexpr uint32_t BUFFER = 0x40A010;

// Value, buffer, fill and width on the stack; the buffer's first byte never gets a digit.
TEST_F(Text, WordDecimalRightAlignedInItsField) {
    struct Case {
        uint16_t value;
        int16_t width;
        // Z marks a byte left untouched. 12345 in width 5 loses its leading 1 and gets no fill in
        // its place, while 7 in width 2 runs out of digits early and the fill reaches the first
        // byte. The explicit lengths keep the embedded zero in the string.
        std::string text;  // from the buffer start, terminator included
    } cases[] = {
        {42, 5, std::string("***42\0", 6)},
        {0, 3, std::string("**0\0", 4)},
        {12345, 5, std::string("Z2345\0", 6)},
        {65535, 8, std::string("***65535\0", 9)},
        {7, 1, std::string("Z\0", 2)},
        {7, 2, std::string("*7\0", 3)},
        {77, 2, std::string("Z7\0", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        hm.put_bytes(BUFFER - 4, std::vector<uint8_t>(16, 'Z'));
        StackCall stack;
        stack.word(c.value).dword(BUFFER).word('*').word(uint16_t(c.width));
        const RowResult r = call_row(0x005794, stack);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack)));
        EXPECT_EQ(ram_text(BUFFER, uint32_t(c.text.size())), c.text);
        EXPECT_TRUE(writes_only(r, {{BUFFER, BUFFER + uint32_t(c.width)}}));
    }
}

TEST_F(Text, WordDecimalWithANegativeWidthOnlyTerminates) {
    // Filled with a non-zero byte first, so that the zero found below must come from the routine.
    hm.put_bytes(BUFFER - 4, std::vector<uint8_t>(16, 'Z'));
    StackCall stack;
    stack.word(42).dword(BUFFER).word('*').word(0xFFFE);
    const RowResult r = call_row(0x005794, stack);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    // The terminator goes to buffer plus width, here with 0xFFFE read as -2, which puts it before
    // the buffer.
    EXPECT_EQ(hm.ram8(BUFFER - 2), 0);
    EXPECT_TRUE(writes_only(r, {{BUFFER - 2, BUFFER - 2}}));
}

// Up to eight digits, split at 10,000 by a 16-bit division: what does not fit
// four digits per half is lost, and from 655,360,000 on the halves of the
// value itself stand in for quotient and remainder.
TEST_F(Text, LongDecimalSplitsAtTenThousand) {
    struct Case {
        uint32_t value;
        int16_t width;
        std::string text;
    } cases[] = {
        {0, 0, "0"},
        {42, 5, "***42"},
        {12345678, 3, "12345678"},
        {99999999, 8, "99999999"},
        {123456789, 0, "23456789"},
        {100000000, 2, "*0"},
        {655359999, 0, "55359999"},
        {655350000, 0, "55350000"},  // a quotient of 65535 still fits
        {655360000, 3, "**0"},
        {42, 2, "42"},
        {42, 3, "*42"},
        {42, -1, "42"},
        {700000000, 0, "99840681"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        hm.put_bytes(BUFFER, std::vector<uint8_t>(16, 'Z'));
        StackCall stack;
        stack.dword(c.value).dword(BUFFER).word('*').word(uint16_t(c.width));
        const RowResult r = call_row(0x0057DA, stack);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack)));
        // The terminator follows the text itself, even where the text is longer than the width.
        EXPECT_EQ(ram_text(BUFFER, uint32_t(c.text.size()) + 1), c.text + std::string(1, '\0'));
        EXPECT_TRUE(writes_only(r, {{BUFFER, BUFFER + uint32_t(c.text.size())}}));
    }
}

}  // namespace

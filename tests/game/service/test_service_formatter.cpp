// The service mode's formatted print through its row: the frame it builds on
// the stack for the formatter and for the text routine, the text it draws,
// the registers the last field leaves, and its ends: output running past its
// buffer, a count stored over its own return, a format that never ends.
//
// The service text has no formatting of its own: the 68k routine formats with
// the game's one formatter (0x005C62), and so does the row, so every case here
// follows that formatter's rules. Rules written for the service text alone
// (see TheTextIsTheGamesFormatterAtWork) would need a second formatter, which
// the game does not have.
#include <string>

#include "game/service/fn_1A1BA6.h"
#include "service_fixture.h"

namespace {

using namespace service_test;

constexpr uint32_t FORMAT = 0x412000, STRINGS = 0x414000, AT = 0x61C20A;
constexpr uint16_t COLOUR = 6;

class Print : public ServiceTest {
protected:
    void SetUp() override { rom_formatter_tables(); }
    StackCall stack;
    RowResult print(const std::string& format, const std::vector<uint32_t>& args, native_regs_t regs = entry_regs()) {
        ram_string(FORMAT, format);
        hm.put_bytes(AT, std::vector<uint8_t>(160, 0));
        stack = StackCall{};
        stack.dword(AT).word(COLOUR).dword(FORMAT);
        for (uint32_t a : args) stack.dword(a);
        return call_row(0x1A1BA6, stack, regs);
    }
};

TEST_F(Print, FieldsAreLaidOutAsTheFormatSays) {
    ram_string(STRINGS, "hello");
    ram_string(STRINGS + 8, "abcdef");
    struct Case {
        std::string format;
        std::vector<uint32_t> args;
        std::string text;
    } cases[] = {
        {"%d", {uint32_t(-42)}, "-42"},
        {"%5d|%05d|%-5d|%+05d", {42, 42, 42, 42}, "   42|00042|42   |+0042"},
        {"%5.3d", {7}, "  007"},
        {"%d %d %d %d %d %d", {9, 10, 99, 100, 999, 1000}, "9 10 99 100 999 1000"},
        {"%u %u %u %u", {9, 10, 1000, 0xFFFFFFFF}, "9 10 1000 4294967295"},
        {"%3d|%3d|%3d|%3d", {uint32_t(-9), 99, 100, 1000}, " -9| 99|100|1000"},
        {"[%3.d]", {0}, "[   ]"},
        {"%d", {0x80000000}, "-2147483648"},
        {"ab%", {}, "ab"},
        {"x%12", {}, "x"},
        {"%\x01%d", {7}, "\x01" "7"},
        {"%\xC8%d", {7}, "\xC8" "7"},
        {"%.3s|%.9.2s", {STRINGS, STRINGS + 8}, "hel|ef"},
        {"%p %x %#x %#X", {0, 0, 0, 0xAB}, "00000000 0 0 0XAB"},
        {"%f", {0x18000}, "3.000000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        const RowResult r = print(k.format, k.args);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_EQ(text_at(AT), k.text);
        EXPECT_EQ(attr_at(AT), 2 * COLOUR);
        EXPECT_EQ(r.regs.d[0], AT + 2 * uint32_t(k.text.size()));
    }
}

// The formatter's frame and the text routine's, as the 68k code leaves them.
// Where a formatter written for the service text alone could go its own way,
// the text is the game formatter's.
TEST_F(Print, TheTextIsTheGamesFormatterAtWork) {
    hm.poke_rom8(0x610F, '!');                // a second blank-sign character would show
    hm.poke_rom16(0x5C74 + 2 * 'q', 1000);    // an action word with no handler
    set_layouts({50});                        // a layout word of no known form
    struct Case {
        std::string format;
        std::vector<uint32_t> args;
        std::string text;
    } cases[] = {
        {"% d", {7}, " 7"},                             // the blank sign is one character
        {"%hx %ho", {0x12345, 0x12345}, "12345 21505"},  // the short flag cuts base 8, not base 16
        {"ab%qcd", {}, "ab"},                           // a handler-less word ends the text
        {"[%5d]", {42}, "[42]"},                        // an unknown layout pads nothing
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        const RowResult r = print(k.format, k.args);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_EQ(text_at(AT), k.text);
    }
}

TEST_F(Print, FramesOfBothCallsLieBelowTheEntryStack) {
    native_regs_t in = entry_regs();
    const RowResult r = print("v%d", {12}, in);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    const uint32_t s = stack.entry_a7();
    EXPECT_EQ(hm.ram32(s - 4), in.a[6]);
    EXPECT_EQ(hm.ram32(s - 72), s + 14) << "the argument pointer";
    EXPECT_EQ(hm.ram32(s - 76), FORMAT);
    EXPECT_EQ(hm.ram32(s - 80), s - 68) << "the buffer";
    // The return into this routine at S-84 lies under the text call's pushes now.
    const uint32_t saves[7] = {in.d[2], in.d[3], in.d[4], in.d[5], in.a[2], in.a[3], in.a[4]};
    for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(hm.ram32(s - 150 + 4 * i), saves[i]) << i;
    EXPECT_EQ(hm.ram16(s - 82), COLOUR);
    EXPECT_EQ(hm.ram32(s - 86), AT);
    EXPECT_EQ(hm.ram32(s - 90), s - 68);
    EXPECT_EQ(hm.ram32(s - 94), 0x1A1BCEu);
    EXPECT_EQ(hm.ram32(s - 98), s - 4);
    EXPECT_EQ(hm.ram32(s - 102), in.a[1]) << "A1: no sign prefix";
    EXPECT_EQ(hm.ram32(s - 106), s - 90) << "A0 after the field";
    EXPECT_EQ(hm.ram32(s - 110), in.d[7]);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(hm.ram8(s - 68 + i), bytes_of("v12")[i]) << i;
    EXPECT_TRUE(writes_only(r, {{AT, AT + 5}, {s - 154, s - 1}}));

    native_regs_t want = returned_regs(stack, in);
    want.d[0] = AT + 6;
    want.d[1] = 0x0000FFFF;
    want.a[0] = s - 90;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(Print, RegistersKeepWhatTheLastFieldLeft) {
    ram_string(STRINGS, "hello");
    native_regs_t in = entry_regs();
    struct Case {
        std::string format;
        std::vector<uint32_t> args;
        uint32_t d1, a0, a1;  // 0 for the caller's own value
    } cases[] = {
        {"plain", {}, 0, 0, 0},
        {"%s", {STRINGS}, 0xFFFF, STRINGS + 5, 6},
        {"%d", {5}, 0xFFFF, 0, 0},
        {"%d %u", {uint32_t(-5), 12345}, 0xFFFF, 0, 0},
        {"%c", {'q'}, 0xFFFF, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        const RowResult r = print(k.format, k.args, in);
        ASSERT_TRUE(r.done());
        const uint32_t s = stack.entry_a7();
        EXPECT_EQ(r.regs.d[1], k.d1 ? k.d1 : in.d[1]);
        if (k.format == "%d") {
            EXPECT_EQ(r.regs.a[0], s - 90);
        } else if (k.format == "%d %u") {
            EXPECT_EQ(r.regs.a[0], s - 90);
            EXPECT_EQ(r.regs.a[1], 0u) << "the unsigned division's last step";
        } else if (k.format == "%c") {
            EXPECT_EQ(r.regs.a[0], s + 14 + 4) << "past the argument's low byte";
            EXPECT_EQ(r.regs.a[1], in.a[1]);
        } else {
            EXPECT_EQ(r.regs.a[0], k.a0 ? k.a0 : in.a[0]);
            EXPECT_EQ(r.regs.a[1], k.a1 ? k.a1 : in.a[1]);
        }
    }
}

// Text longer than the buffer writes on over the saved frame pointer, and
// the routine takes it back from there as the 68k code does.
TEST_F(Print, OutputPastTheBufferOverwritesTheSavedFramePointer) {
    const std::string text(66, 'x');
    native_regs_t in = entry_regs();
    const RowResult r = print(text, {}, in);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    EXPECT_EQ(text_at(AT, 80), text);
    EXPECT_EQ(r.regs.a[6], 0x78780000u | (in.a[6] & 0xFF));
    EXPECT_EQ(r.regs.d[0], AT + 132);
}

TEST_F(Print, DeclinesWhereThe68kCodeWouldGoElsewhere) {
    // A count stored over the formatter's return into this routine.
    const uint32_t s = StackCall{}.entry_a7() - 4 - 2 - 4 - 4;
    EXPECT_TRUE(declined_clean(print("ab%n", {s - 84})));
    // A count stored elsewhere is fine.
    EXPECT_TRUE(print("ab%n", {0x40B000}).done());
    EXPECT_EQ(hm.ram32(0x40B000), 2u);
    // A format without its end.
    hm.put_bytes(FORMAT, std::vector<uint8_t>(5000, 'a'));
    stack = StackCall{};
    stack.dword(AT).word(COLOUR).dword(FORMAT);
    EXPECT_TRUE(declined_clean(call_row(0x1A1BA6, stack)));
}

}  // namespace

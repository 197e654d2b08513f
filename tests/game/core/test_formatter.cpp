// The formatted print through its row and through its tail entry after an
// eight-digit hexadecimal field. The ROM tables are those of a printf-like
// format: the handler values are what the routine keys on.
#include "tests/game/core/gfx_fixture.h"

namespace {

using namespace gfx_test;

constexpr uint32_t FORMAT = 0x412000, ARGS = 0x40B400, BUFFER = 0x40B800, STRINGS = 0x414000;

struct Output {
    RowResult r;
    std::string text;  // the buffer up to D0
    uint32_t frame;    // F: entry A7 - 4
};

class Formatter : public GfxTest {
protected:
    StackCall stack;
    void SetUp() override {
        const std::pair<char, uint16_t> handlers[] = {
            {' ', 192}, {'#', 200}, {'*', 208}, {'+', 266}, {'-', 274}, {'.', 282}, {'0', 310}, {'h', 318},
            {'l', 326}, {'L', 330}, {'b', 404}, {'o', 490}, {'c', 576}, {'s', 590}, {'x', 648}, {'X', 748},
            {'p', 848}, {'P', 896}, {'n', 944}, {'d', 968}, {'u', 1116}, {'k', 1222}, {'f', 1354}, {'%', 1582},
        };
        for (const auto& [ch, v] : handlers) hm.poke_rom16(0x5C74 + 2 * uint8_t(ch), v);
        for (char d = '1'; d <= '9'; d++) hm.poke_rom16(0x5C74 + 2 * d, 334);
        // Layouts by (flags AND 0x0E): zero fill 0x02, left 0x04, precision 0x08.
        const uint16_t layouts[] = {74, 114, 212, 212, 16, 114, 154, 154};
        for (uint32_t i = 0; i < 8; i++) hm.poke_rom16(0x6306 + 2 * i, layouts[i]);
        hm.poke_rom_bytes(0x5F8E, bytes_of("0123456789abcdef0x", false));
        hm.poke_rom_bytes(0x5FF2, bytes_of("0123456789ABCDEF0X", false));
        hm.poke_rom_bytes(0x6102, bytes_of("2147483648-+ ", true));
    }
    Output run(const std::string& format, std::vector<uint32_t> args, native_regs_t regs = entry_regs()) {
        ram_string(FORMAT, format);
        for (uint32_t i = 0; i < args.size(); i++) hm.put32(ARGS + 4 * i, args[i]);
        hm.put_bytes(BUFFER, std::vector<uint8_t>(64, 0xEE));
        stack = StackCall{};
        stack.dword(BUFFER).dword(FORMAT).dword(ARGS);
        Output out{call_row(0x005C62, stack, regs), "", stack.entry_a7() - 4};
        if (out.r.done()) out.text = ram_text(BUFFER, out.r.regs.d[0]);
        return out;
    }
};

TEST_F(Formatter, ConversionsFlagsWidthsAndPrecisions) {
    hm.put_bytes(STRINGS, bytes_of("hello"));
    hm.put_bytes(STRINGS + 0x10, {0x00, 0x12, 0x03, 0x40, 0x91, 0x23, 0, 0, 0, 0});
    struct Case {
        std::string format;
        std::vector<uint32_t> args;
        std::string text;
    } cases[] = {
        {"%d", {uint32_t(-42)}, "-42"},
        {"%5d", {7}, "    7"},
        {"%-5d|", {7}, "7    |"},
        {"%.3d", {7}, "007"},
        {"%-6.3d|", {7}, "007   |"},
        {"[%.0d]", {0}, "[]"},
        {"[%.0d] [%d]", {5, 0}, "[5] [0]"},
        {"[%.0x][%.0o][%.0b][%.0u][%.0u]", {0, 1, 1, 0, 1}, "[][1][1][][1]"},
        {"[%5.d]", {0}, "[     ]"},
        {"%05d", {uint32_t(-42)}, "-0042"},
        {"%+d", {5}, "+5"},
        {"% d|% d", {5, uint32_t(-5)}, " 5|-5"},
        {"%d", {0x80000000}, "-2147483648"},
        {"%*d", {5, 7}, "    7"},
        {"%*d|", {uint32_t(-5), 7}, "7    |"},
        {"%x %#x %#x %#X", {0, 0, 255, 255}, "0 0 0xff 0XFF"},
        {"%p %#p %#P", {0, 0x1A, 0xBEEF}, "00000000 0x0000001a 0X0000BEEF"},
        {"%b %#o %hb %ho", {5, 8, 0x10005, 0x10009}, "101 010 101 11"},
        {"%hx %hX %#hp", {0x12345, 0xABCDE, 0x1FFFF}, "12345 ABCDE 0x0001ffff"},
        {"%c%c", {0x4141, 'z'}, "Az"},
        {"%s|%.3s|%s|%s|", {STRINGS, STRINGS, 0, STRINGS + 5}, "hello|hel|||"},
        {"%u %hu", {4000000000u, 0x12345}, "4000000000 9029"},
        {"%k %k %..3k [%k]", {STRINGS + 0x10, STRINGS + 0x16, STRINGS + 0x14, 0}, "120340 0 123 []"},
        {"%.2.16f %.2.16f %.2.16f %f", {0x18000, uint32_t(-0x18000), 0x1C000, 0}, "1.50 -1.50 1.75 0.000000"},
        {"%.2.28f %.2.29f %.2.32768f", {0x38000000, 0x38000000, 0x38000000}, "3.50 3.00 3.00"},
        {"[%.f]", {0x18000}, "[3.]"},
        {"%.2.16.f", {0x18000}, "1.50"},  // a third "." leaves both numbers as they are
        {"%.1.15f", {0x80000000}, "-65536.0"},  // the most negative long shifted: its own digits
        {"%.2d|%.3d|%2d|%1d", {42, 42, 42, 42}, "42|042|42|42"},
        {"%..2d|%..6d|%..7d", {123456, 123456, 123456}, "56|123456|123456"},
        {"%.5.2d|%.*.*d", {123456, 3, uint32_t(-1), 123}, "00056|000"},
        {"[%.*d][%.*d][%.*d]", {uint32_t(-1), 0, 0x8000, 0, 0x00010002, 7}, "[][][07]"},
        {"%*d|", {0x0001FFFD, 7}, "7  |"},
        {"%.5s|%.6s|%.s|", {STRINGS, STRINGS, STRINGS}, "hello|hello||"},
        {"[%.p]", {0}, "[00000000]"},
        {"[%..k][%.k][%.k] %k %..4k %..2k", {STRINGS + 0x10, STRINGS + 0x16, STRINGS + 0x10, STRINGS + 0x12,
                                            STRINGS + 0x14, STRINGS + 0x14}, "[][][120340] 3409123 9123 91"},
        {"100%%", {}, "100%"},
        {"abc%", {}, "abc"},
        {"a%\x01" "b", {}, "a\x01" "b"},
        {"a%\x1F" "b%\x80" "c%\x7F" "d", {}, "a\x1F" "b\x80" "c"},
        {"x%ly", {}, "x"},
        {"%ld|%Ld", {5, 6}, "5|6"},  // both no-op handlers read on to the conversion
        {"[%4..k][%3k]", {STRINGS + 0x10, 0}, "[    ][   ]"},  // no digits or no pointer: the fill alone
        {"%..2k|%..k|", {STRINGS + 0x14, STRINGS + 0x14}, "91||"},  // a second "." starts the second number at 0
        {"%..*k|%..*k|", {2, STRINGS + 0x14, uint32_t(-1), STRINGS + 0x14}, "91||"},  // a negative one is 0
    };
    // A null string pointer prints nothing, whatever the bytes at address 0.
    hm.poke_rom_bytes(0, bytes_of("RESET"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const Output o = run(c.format, c.args);
        ASSERT_TRUE(returned_to_caller(hm, o.r, stack));
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(hm.ram8(BUFFER + o.r.regs.d[0]), 0);
    }
}

// The layout word alone decides where fill, prefix and zeros go: the
// caller's D5 is the starting precision, and only layouts 16 and 154 pad the
// body with zeros up to it; a word none of the five writes prefix and body.
TEST_F(Formatter, LayoutWordPlacesFillPrefixAndPrecisionZeros) {
    struct Case {
        uint16_t layout;
        std::string text;
    } cases[] = {
        {74, "    +7|"}, {16, "  +007|"}, {114, "+00007|"}, {154, "+007  |"}, {212, "+7    |"}, {0, "+7|"}, {75, "+7|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        hm.poke_rom16(0x6306, c.layout);
        native_regs_t in = entry_regs();
        in.d[5] = 0xFFFF0003;
        EXPECT_EQ(run("%+6d|", {7}, in).text, c.text);
    }
    // A string field drops the precision flag before its layout is looked up:
    // index 0 (74) rather than index 8, here a layout that writes no fill.
    hm.poke_rom16(0x6306, 74);
    hm.poke_rom16(0x6306 + 8, 0);
    hm.put_bytes(STRINGS, bytes_of("hello"));
    EXPECT_EQ(run("[%5.2s]", {STRINGS}).text, "[   he]");
}

// D2-D5, A2-A4 and A6 come back from the frame; D0 counts the characters;
// D1, A0 and A1 keep what the last field left.
TEST_F(Formatter, RegistersAndFrame) {
    hm.put_bytes(STRINGS, bytes_of("hello"));
    const native_regs_t in = entry_regs();
    struct Case {
        std::string format;
        std::vector<uint32_t> args;
        uint32_t d1, a0, a1;  // 0xFFFFFFFF: as on entry; 1 and 2: F-2 and F-2 + 2
    } cases[] = {
        {"plain", {}, in.d[1], in.a[0], in.a[1]},
        {"%x", {255}, 0x0000FFFF, 1, 255},
        {"%#x", {255}, 0x0000FFFF, 1, 0x5F9E + 2},
        {"%#P", {1}, 0x0000FFFF, 1, 0x6002 + 2},
        {"%P", {1}, 0x0000FFFF, 1, 0x5FF2},
        {"%s", {STRINGS}, 0x0000FFFF, STRINGS + 5, 6},
        {"%u", {1234}, 0x0000FFFF, 1, 0},
        {"%u", {7}, 0x0000FFFF, 1, in.a[1]},
        {"%d", {uint32_t(-7)}, 0x0000FFFF, 1, 0x610D},
        {"% d", {7}, 0x0000FFFF, 1, 0x610F},
        {"%c", {'q'}, 0x0000FFFF, ARGS + 4, in.a[1]},
        {"%.1.0f", {0x80000000}, 0x0000FFFE, 0, 0x6102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const Output o = run(c.format, c.args, in);
        ASSERT_TRUE(returned_to_caller(hm, o.r, stack));
        const uint32_t f = o.frame;
        native_regs_t want = returned_regs(stack, in);
        want.d[0] = uint32_t(o.text.size());
        want.d[1] = c.d1;
        want.a[0] = c.a0 == 1 ? f - 2 : c.a0 == 0 ? o.r.regs.a[0] : c.a0;
        want.a[1] = c.a1;
        EXPECT_TRUE(same_regs(o.r.regs, want));
        EXPECT_EQ(hm.ram32(f), in.a[6]);
        const uint32_t saved[] = {in.d[2], in.d[3], in.d[4], in.d[5], in.a[2], in.a[3], in.a[4]};
        for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(hm.ram32(f - 62 + 4 * i), saved[i]) << i;
    }
}

TEST_F(Formatter, MostNegativeFixedPointShowsNoSign) {
    const Output o = run("%.1.0f", {0x80000000});
    EXPECT_EQ(o.text, "2147483648.0");
    EXPECT_EQ(o.r.regs.a[0], o.frame - 18 + 2);
}

// Without a second precision the integer shift is 15, but the fraction is
// taken with whatever the second-precision word holds.
TEST_F(Formatter, FixedPointFractionUsesTheStaleSecondPrecision) {
    const uint32_t second = StackCall{}.dword(0).dword(0).dword(0).entry_a7() - 6;
    for (uint16_t stale : {0, 16}) {
        SCOPED_TRACE(stale);
        hm.put16(second, stale);
        EXPECT_EQ(run("%f", {0x18000}).text, stale ? "3.500000" : "3.000000");
    }
}

// A format whose output runs over it never meets its terminator.
TEST_F(Formatter, FormatOverwrittenByItsOutputDeclines) {
    ram_string(BUFFER, "abcdefgh");
    stack = StackCall{};
    stack.dword(BUFFER + 2).dword(BUFFER).dword(ARGS);
    EXPECT_TRUE(declined_clean(call_row(0x005C62, stack)));
}

// A zero-filled field written over the format's end leaves a run of '0'
// behind the next '%': read as flags, or as width digits after a '5', it ends
// at the unwritten RAM behind it unless it runs past the cap.
TEST_F(Formatter, FlagsAndDigitsOverwrittenByOutputRunOnlyToTheCap) {
    struct Case {
        const char* format;
        uint16_t width;
        bool done;
    } cases[] = {
        {"%03000d%", 3000, true},
        {"%05000d%", 5000, false},
        {"%03000d%5", 3000, true},
        {"%05000d%5", 5000, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        for (uint32_t a = BUFFER; a < BUFFER + 0x1400; a += 4) hm.put32(a, 0);
        const uint32_t len = uint32_t(std::string(k.format).size());
        ram_string(BUFFER, k.format);
        hm.put32(ARGS, 0);
        stack = StackCall{};
        stack.dword(BUFFER + len).dword(BUFFER).dword(ARGS);
        const RowResult r = call_row(0x005C62, stack);
        if (!k.done) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[0], k.width);
        EXPECT_EQ(ram_text(BUFFER + len, k.width), std::string(k.width, '0'));
    }
}

// The pre-check of callers that must not decline: true only where the text
// and its terminator surely fit, a numeric field counted at its widest.
TEST_F(Formatter, NumericFitsAnswersAtTheRoomsEdge) {
    struct Case {
        std::string format;
        uint32_t room;
        bool fits;
    } cases[] = {
        {"abc", 4, true},    {"abc", 3, false},
        {"%d", 13, true},    {"%d", 12, false},    // ten digits and a two-character prefix
        {"%20d", 21, true},  {"%20d", 20, false},  // the width when it is wider
        {"%.d", 13, true},   {"%.3d", 16, true},   {"%.3d", 15, false},  // zeros up to the precision
        {"%\x80", 2, true}, {"%\x80", 1, false},  // a high character in a directive prints itself
        {"%s", 100, false},  {"%*d", 100, false},  // a string or a width from the arguments: unknown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format + " in " + std::to_string(c.room));
        ram_string(FORMAT, c.format);
        EXPECT_EQ(Formatter_NumericFits(&ctx, FORMAT, c.room), c.fits);
    }
}

TEST_F(Formatter, DecimalFieldsPushTheirDigitEnd) {
    const Output o = run("%d", {12});
    EXPECT_EQ(hm.ram32(o.frame - 66), o.frame - 2);
    EXPECT_EQ(ram_text(o.frame - 4, 2), "12");
}

TEST_F(Formatter, StoreCountThenItsBytesAsTheField) {
    native_regs_t in = entry_regs();
    in.d[1] = 0;
    const Output o = run("ab%n|%hn", {0x40B900, 0x40B904}, in);
    EXPECT_EQ(hm.ram32(0x40B900), 2u);
    EXPECT_EQ(hm.ram16(0x40B904), 5);
    EXPECT_EQ(o.text, std::string("ab\0\0|\0\x05\0\0\0", 10));
}

// Beyond what the routine can hold it declines: the format or a string
// longer than the text layer, packed digits or fraction digits past its
// locals. Everything it wrote is undone.
TEST_F(Formatter, OversizedInputsDecline) {
    hm.put_bytes(STRINGS, std::vector<uint8_t>(4097, 's'));
    hm.put8(STRINGS + 4097, 0);
    hm.put_bytes(0x40A000, {0x12, 0x34});
    struct Case {
        std::string format;
        std::vector<uint32_t> args;
        bool declines;
    } cases[] = {
        {std::string(4096, 'f'), {}, false},
        {std::string(4097, 'f'), {}, true},
        {"x%s", {STRINGS}, true},
        {"%..32k", {0x40A000}, false},
        {"%..33k", {0x40A000}, true},
        {"%.15f", {0x8000}, false},
        {"%.16f", {0x8000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.substr(0, 8));
        const Output o = run(c.format, c.args);
        if (c.declines) {
            EXPECT_TRUE(declined_clean(o.r));
        } else {
            EXPECT_TRUE(o.r.done());
        }
    }
}

// The tail entry after an eight-digit conversion: state in the registers,
// the frame of the running call on the stack, the return above F.
TEST_F(Formatter, TailEntryRendersTheFieldAndFinishesTheFormat) {
    for (uint16_t flags : {0x00, 0x40}) {
        SCOPED_TRACE(flags);
        constexpr uint32_t F = 0x41EF00;
        const native_regs_t caller = entry_regs();
        hm.put32(F, caller.a[6]);
        hm.put32(F + 4, 0x001234);
        hm.put32(F + 8, BUFFER);
        const uint32_t saved[] = {caller.d[2], caller.d[3], caller.d[4], caller.d[5], caller.a[2], caller.a[3], caller.a[4]};
        for (uint32_t i = 0; i < 7; i++) hm.put32(F - 62 + 4 * i, saved[i]);
        hm.put_bytes(F - 10, bytes_of("0000abcd", false));
        hm.put_bytes(BUFFER, bytes_of("id="));
        ram_string(FORMAT, "!%d");
        hm.put32(ARGS, 9);
        native_regs_t in = caller;
        in.a[6] = F;
        in.a[7] = F - 62;
        in.a[2] = FORMAT;
        in.a[3] = BUFFER + 3;
        in.a[4] = ARGS;
        in.a[0] = F - 10;
        in.a[1] = 0x5F8E;
        in.d[1] = 0;
        in.d[3] = flags;
        in.d[4] = 12;
        const RowResult r = call_row(0x006020, in);
        ASSERT_TRUE(r.done());
        const std::string want_text = flags ? std::string("id=  0x0000abcd!9") : std::string("id=    0000abcd!9");
        EXPECT_EQ(ram_text(BUFFER, uint32_t(want_text.size()) + 1), want_text + std::string(1, '\0'));
        native_regs_t want = caller;
        want.pc = 0x001234;
        want.a[7] = F + 8;
        want.d[0] = uint32_t(want_text.size());
        want.d[1] = 0x0000FFFF;
        want.a[0] = F - 2;
        want.a[1] = flags ? 0x5F9E + 2 : 0x5F8E;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// The same field through the whole routine.
TEST_F(Formatter, EightDigitFieldMatchesTheTailEntry) {
    hm.put_bytes(BUFFER, bytes_of("id="));
    const Output o = run("%#12p!%d", {0xABCD, 9});
    EXPECT_EQ(o.text, "  0x0000abcd!9");
}

}  // namespace

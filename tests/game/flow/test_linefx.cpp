// Line-table routines and the band perspective, through their rows.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/flow/flow_ram.h"
#include "game/flow/linefx_176390.h"
#include "tests/game/flow/persp_model.h"
#include "tests/support/game_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;
using namespace persp_model;


// Checks the line-table rows against models written out in the tests: perspective, tilt, shift,
// fill and ramp routines. The first test compares the perspective function directly with the
// model; the others go through the fixtures, which lay a pattern in a table, set registers or
// stack arguments, call a row and compare table words and registers. The pattern must be written
// before the call, since the expected values for untouched lines and kept bits are recomputed from
// it. BandPerspective and Profile extend the common fixture with a checker that several tests
// share. Ranges a row cannot walk are expected to be declined.
TEST(PerspRow, EveryPhaseWordAgreesWithTheDefinition) {
    // k includes both ends of the signed 16-bit range, and y runs through all 65536 values, so y +
    // 160 wraps too: 32767 gives 32927, stored as -32609.
    for (int32_t k : {1, 0, 36, 37, -300, 0x7FFF, -0x8000}) {
        for (int32_t y = -32768; y <= 32767; y++) {
            const LineFx_Row got = LineFx_PerspRow(int16_t(y), int16_t(k));
            const Row want = model_row(y, k);
            ASSERT_EQ(got.z, want.z) << "y " << y << " k " << k;
            ASSERT_EQ(got.word, want.word) << "y " << y << " k " << k;
            ASSERT_EQ(got.d, int16_t(y + 160));
        }
    }
    // The fallbacks: divisor 0, and quotients of +-40960.
    EXPECT_EQ(LineFx_PerspRow(-160, 1).z, 0x6100);
    // Divisors 1 and -1 give quotients whose size, 40960, does not fit in a signed word, so they
    // end in the same 0x6100 as divisor 0.
    EXPECT_EQ(LineFx_PerspRow(-159, 1).z, 0x6100);
    EXPECT_EQ(LineFx_PerspRow(-161, 1).z, 0x6100);
    // Here the divisor is -2 and the quotient 20480 fits, so this is the first y below the
    // fallback range to use a real quotient.
    EXPECT_EQ(LineFx_PerspRow(-162, 1).z, uint16_t(20480 + 256));
    // Phase 0: q = -256, so z and with it the row value are 0 for any k.
    EXPECT_EQ(LineFx_PerspRow(0, 1).z, uint16_t(256 - 256));
    // A row value of 0 is stored as 0x3F, because the low six bits are kept inverted;
    // Profile::check undoes the same inversion before it adds.
    EXPECT_EQ(LineFx_PerspRow(0, 1).word, 0x3F);
}

// Common fixture. pattern() and was() must use the same formula, since was() is how a test recalls
// what a line held before the call.
class LineFx : public GameTest {
protected:
    StackCall stack;
    // For rows that take their input in registers: uses the fixture's own stack, with nothing
    // pushed on it here.
    RowResult call(uint32_t row, native_regs_t in) {
        const RowResult r = call_row(row, stack, in);
        EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(row);
        return r;
    }
    // For rows with stack arguments, which the test has pushed on its own StackCall. The return
    // check has to use that same object.
    RowResult call(uint32_t row, const StackCall& s, native_regs_t in = entry_regs()) {
        const RowResult r = call_row(row, s, in);
        EXPECT_TRUE(returned_to_caller(hm, r, s)) << hex(row);
        return r;
    }
    void pattern(uint32_t table, uint32_t words, uint16_t tag) {
        for (uint32_t i = 0; i < words; i++) hm.put16(table + 2 * i, uint16_t(tag ^ (i * 0x0B3)));
    }
    uint16_t was(uint32_t i, uint16_t tag) const { return uint16_t(tag ^ (i * 0x0B3)); }
};

TEST_F(LineFx, ClearAndFirstLineFillAtBothOffsets) {
    for (uint16_t offset : {uint16_t(0), uint16_t(0x30)}) {
        SCOPED_TRACE(offset);
        hm.put16(RAM_LINE_OFFSET, offset);
        pattern(HW_LINE_BLEND, 256, 0x5A5A);
        StackCall clear;
        clear.dword(HW_LINE_BLEND);
        RowResult r = call(0x176130, clear);
        for (uint32_t i = 0; i < 256; i++) {
            // Word indexes of the visible window: 0 to 231 at offset 0, 24 to 255 at offset 0x30.
            const bool in = i >= offset / 2u && i < offset / 2u + 232;
            ASSERT_EQ(hm.ram16(HW_LINE_BLEND + 2 * i), in ? 0 : was(i, 0x5A5A)) << i;
        }
        native_regs_t want = returned_regs(clear);
        want.a[0] = HW_LINE_BLEND + offset;
        EXPECT_TRUE(same_regs(r.regs, want));

        pattern(HW_LINE_BLEND, 256, 0x1234);
        StackCall fill;
        fill.dword(HW_LINE_BLEND).word(0xEEEE).word(40).word(17);  // base, unused, last, first
        r = call(0x176208, fill);
        for (uint32_t i = 0; i < 256; i++) {
            const uint32_t line = i - offset / 2u;
            const bool in = i >= offset / 2u && line >= 17 && line <= 40;
            ASSERT_EQ(hm.ram16(HW_LINE_BLEND + 2 * i), in ? 17 : was(i, 0x1234)) << i;
        }
        want = returned_regs(fill);
        want.a[0] = HW_LINE_BLEND + offset;
        want.d[0] = (want.d[0] & 0xFFFF0000) | 17;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    StackCall backwards;
    backwards.dword(HW_LINE_BLEND).word(0).word(10).word(11);
    EXPECT_TRUE(declined_clean(call_row(0x176208, backwards)));
}

TEST_F(LineFx, ShiftKeepsOverlappingRangesWhicheverEndComesFirst) {
    hm.put16(RAM_LINE_OFFSET, 0x30);  // not added by the shift
    // a and b are the two ends of the range in either order, and s is the signed distance in
    // lines.
    struct Case {
        uint16_t a, b;
        int16_t s;
    } cases[] = {{10, 20, 3}, {20, 10, 3}, {10, 20, -4}, {20, 10, -4}, {10, 20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b) + " by " + std::to_string(c.s));
        pattern(HW_LINE_BLEND, 64, 0x0700);
        StackCall s;
        s.dword(HW_LINE_BLEND).word(c.a).word(c.b).word(uint16_t(c.s));
        const RowResult r = call(0x176236, s);
        for (uint32_t i = 0; i < 64; i++) {
            uint16_t want = was(i, 0x0700);
            const int32_t from = int32_t(i) - c.s;
            if (c.s != 0 && from >= 10 && from <= 20) want = was(uint32_t(from), 0x0700);
            ASSERT_EQ(hm.ram16(HW_LINE_BLEND + 2 * i), want) << i;
        }
        native_regs_t want = returned_regs(s);
        want.a[0] = HW_LINE_BLEND;
        want.d[0] = (want.d[0] & 0xFFFF0000) | uint16_t(c.s);
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// Perspective rows between two lines in either direction.
TEST_F(LineFx, PerspectiveRowsBetweenTwoLines) {
    // phase and step are 16.16 fixed point, and the high word of phase is y. The third case starts
    // at 0xFF5F8000, which is y -161, so its single line also takes the fallback. Its k is -16 as
    // a signed word.
    struct Case {
        int16_t first, last;
        uint32_t phase, step;
        uint16_t k;
    } cases[] = {
        {0, 231, 0xFF600000, 0x00010000, 1},  // y from -160: the first line falls back
        {200, 20, 0x00050000, 0x00015555, 7},
        {9, 9, 0xFF5F8000, 0x1234, 0xFFF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        pattern(HW_LINE_ROWSCROLL_PF2, 256, 0x4000);
        pattern(HW_LINE_ZOOM_PF2, 256, 0x2000);
        native_regs_t in = entry_regs();
        in.d[0] = c.phase;
        in.d[1] = c.step;
        // The upper halves of D3, D6 and D7 hold junk: the row must work from the low words alone,
        // and D6 and D7 must return their upper halves unchanged.
        in.d[3] = 0xABCD0000 | c.k;
        in.d[6] = 0x66660000 | uint16_t(c.last);
        in.d[7] = 0x77770000 | uint16_t(c.first);
        in.a[0] = HW_LINE_ROWSCROLL_PF2;
        in.a[1] = HW_LINE_ZOOM_PF2;
        const RowResult r = call(0x1767C8, in);
        const int32_t dir = c.last >= c.first ? 1 : -1;
        uint32_t phase = c.phase;
        int32_t last_d = 0;
        for (int32_t line = c.first;; line += dir) {
            const int32_t y = int16_t(phase >> 16);
            const Row want = model_row(y, int16_t(c.k));
            ASSERT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + 2 * line), want.word) << line;
            // z goes into the byte at the even address, the high half of the zoom word; the odd
            // byte must keep its pattern.
            ASSERT_EQ(hm.ram8(HW_LINE_ZOOM_PF2 + 2 * line), uint8_t(want.z)) << line;
            ASSERT_EQ(hm.ram8(HW_LINE_ZOOM_PF2 + 2 * line + 1), uint8_t(was(line, 0x2000))) << line;
            last_d = wrap16(y + 160);
            phase += c.step;
            if (line == c.last) break;
        }
        // The phase is stepped after the last line too. In the first case 232 steps of 1 take y
        // from -160 to 72, so 0x00480000 is left in RAM.
        EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), phase);
        EXPECT_EQ(hm.ram16(RAM_LINEFX_MODE), c.k);
        const int32_t lo = std::min(c.first, c.last), hi = std::max(c.first, c.last);
        // The zoom range stops at the even byte of the highest line, with no + 1, because the odd
        // bytes are not to be written at all.
        EXPECT_TRUE(writes_only(r, {{HW_LINE_ROWSCROLL_PF2 + 2 * lo, HW_LINE_ROWSCROLL_PF2 + 2 * hi + 1}, {HW_LINE_ZOOM_PF2 + 2 * lo, HW_LINE_ZOOM_PF2 + 2 * hi}, {RAM_LINEFX_PHASE, RAM_LINEFX_PHASE + 3}, {RAM_LINEFX_MODE, RAM_LINEFX_MODE + 1}}));
        native_regs_t want = returned_regs(stack, in);
        want.d[1] = (in.d[1] & 0xFFFF0000) | uint16_t(last_d);
        want.d[4] = (in.d[4] & 0xFFFF0000) | uint16_t(2 * dir);
        want.d[5] = c.step;
        const uint16_t stop = uint16_t(2 * c.last + 2 * dir);
        want.d[6] = (in.d[6] & 0xFFFF0000) | stop;
        want.d[7] = (in.d[7] & 0xFFFF0000) | stop;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// One checker for the whole band routine. It derives length and steps from D0 by its own
// arithmetic, then compares the saved state and all four tables line by line.
class BandPerspective : public LineFx {
protected:
    // Runs the band with D0 = len << 9 | extra and checks every table.
    void run(uint32_t d0, int16_t start, int16_t k, bool flip) {
        hm.put16(RAM_FLIP_SCREEN, flip ? 1 : 0);
        pattern(HW_LINE_ROWSCROLL_PF2, 256, 0x4000);
        pattern(HW_LINE_ZOOM_PF2, 256, 0x2000);
        pattern(HW_LINE_ROWSEL_PF3, 256, 0xA000);
        pattern(HW_LINE_SPRITE_CTRL, 256, 0x3000);
        native_regs_t in = entry_regs();
        in.d[0] = d0;
        in.d[1] = 0x11110000 | uint16_t(k);
        in.d[7] = 0x77770000 | uint16_t(start);
        in.a[0] = HW_LINE_ROWSCROLL_PF2;
        in.a[1] = HW_LINE_ZOOM_PF2;
        in.a[2] = HW_LINE_ROWSEL_PF3;
        in.a[3] = HW_LINE_SPRITE_CTRL;
        const RowResult r = call(0x176390, in);
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in)));

        // The length is bits 24..9 of D0. For 40 << 9 | 0x155 the low nine bits drop out and 40
        // remains, though they still count in half below.
        const uint32_t len = (d0 << 7) >> 16;
        const uint32_t half = d0 >> 1;
        // For that same D0, half is 10410 and the quotient 206290; less 0x10000 this is 140754,
        // about 2.15 per line in 16.16. A half of zero cannot be divided by and gives 1.
        uint32_t shear_step = half ? 0x80000000u / half - 0x10000 : 1;
        // The division comes first and truncates: 0x10000 / 40 is 1638, and times 640 it is
        // 1048320, so 40 lines climb to just under 640. Lengths 0 and 1 get no step, which also
        // keeps zero out of the divisor.
        const uint32_t depth_step = (len == 0 || len == 1) ? 0 : (0x10000 / len) * 640;
        if (flip) shear_step = 0 - shear_step;
        EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), d0);
        EXPECT_EQ(hm.ram16(0x40C29C), uint16_t(start));
        EXPECT_EQ(hm.ram32(RAM_LINEFX_MODE), d0 << 7);
        EXPECT_EQ(hm.ram32(0x40C2A4), shear_step);
        EXPECT_EQ(hm.ram32(0x40C2A8), depth_step);

        const int32_t end = std::min<int32_t>(start + int32_t(len), 231);
        uint32_t depth = 0, shear = 0;
        for (int32_t line = 0; line < 256; line++) {
            SCOPED_TRACE(line);
            const bool flagged = line <= 231 && line > start && line < start + int32_t(len);
            const uint16_t f0 = was(line, 0x3000);
            // Bit 0x2000 must be cleared on the other visible lines, not merely left alone. The
            // pattern has it set on some lines and clear on others, so both directions are tested.
            ASSERT_EQ(hm.ram16(HW_LINE_SPRITE_CTRL + 2 * line), line > 231 ? f0 : flagged ? (f0 | 0x2000) : (f0 & ~0x2000));
            const bool band = line >= start && (line <= end || line == start);
            if (!band) {
                ASSERT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + 2 * line), was(line, 0x4000));
                ASSERT_EQ(hm.ram16(HW_LINE_ZOOM_PF2 + 2 * line), was(line, 0x2000));
                ASSERT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * line), was(line, 0xA000));
                continue;
            }
            const Row want = model_row(int16_t(depth >> 16), k);
            ASSERT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + 2 * line), want.word);
            ASSERT_EQ(hm.ram16(HW_LINE_ZOOM_PF2 + 2 * line), uint16_t((want.z & 0xFF) << 8 | (was(line, 0x2000) & 0xFF)));
            // The field is nine bits wide and takes the integer part of the shear modulo 512; the
            // upper seven bits of the word must survive.
            ASSERT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * line), uint16_t((was(line, 0xA000) & 0xFE00) | ((shear >> 16) & 0x1FF)));
            // Reached on band lines alone, because the continue above skips the rest. The first
            // band line thus uses depth 0 and shear 0 wherever the band starts.
            depth += depth_step;
            shear += shear_step;
        }
        // The accumulators in RAM have been stepped once per line written, the last one included:
        // 41 times for the band of 40.
        EXPECT_EQ(hm.ram32(0x40C2AC), depth);
        EXPECT_EQ(hm.ram32(0x40C2B0), shear);
    }
};

TEST_F(BandPerspective, BandOfFortyLines) { run(40u << 9 | 0x155, 100, 1, false); }
TEST_F(BandPerspective, FlippedShearRunsTheOtherWay) { run(40u << 9 | 0x155, 100, 3, true); }
// 200 + 90 is 290, so the walk is cut at 231 and the accumulators show 32 steps.
TEST_F(BandPerspective, BandPastTheLastLineStopsThere) { run(90u << 9, 200, -2, false); }
// 0x1FF lies entirely below the length bits, so the length is 0 while half is 255 and the shear
// step is an ordinary one.
TEST_F(BandPerspective, LengthZeroWritesOnlyTheStartLineAndClearsEveryFlag) { run(0x1FF, 50, 1, false); }
TEST_F(BandPerspective, LengthOneHasNoDepthStep) { run(1u << 9, 0, 1, false); }
TEST_F(BandPerspective, HalfOfZeroGivesAShearStepOfOne) { run(1, 10, 1, false); }

// Tilted plane: t counts the lines walked, its direction and the cosine
// term's sign set by the row and the flip word.
TEST_F(LineFx, TiltedPlaneOffsets) {
    rom_sine(hm);
    struct Case {
        uint32_t row;
        bool flip;
        int16_t first, last;
        uint16_t angle;
        uint32_t d3;
        std::vector<int16_t> words = {};  // sine and cosine put at the angle, in place of the table's
    } cases[] = {
        {0x176490, false, 120, 20, 0x0021, 0x00030000},
        {0x176490, true, 120, 20, 0x0021, 0x00030000},
        {0x1764F2, false, 30, 200, 0x0090, 0xFFFE0000},
        {0x1764F2, true, 30, 200, 0x0090, 0x00000000},
        {0x1764F2, false, 7, 7, 0x0101, 0x00100000},
        // Scale 0: the divisor is the cosine term alone. At 7 the quotient
        // fits for lines 1 to 13 and no longer from line 14 on; at 0 there is
        // no division.
        {0x1764F2, false, 0, 40, 0x0046, 0x00000000, {0x00C3, 7}},
        // At -7 the quotients are negative and stop fitting below -32768, from line 15 on.
        {0x1764F2, false, 0, 40, 0x0046, 0x00000000, {0x00C3, -7}},
        {0x176490, true, 60, 0, 0x0046, 0x00000000, {0x00C3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.row) + (c.flip ? " flipped" : "") + " angle " + hex(c.angle));
        // Repeated for each case, because the words poked below would otherwise stay in the table
        // and spoil later cases.
        rom_sine(hm);
        if (!c.words.empty()) {
            // Bit 0 of the angle is dropped to get an even byte offset: 0x0021 reads entry 16. The
            // cosine comes from the same table 0x80 bytes, or 64 entries, further on.
            hm.poke_rom16(0x027E40 + (c.angle & 0xFFFE), uint16_t(c.words[0]));
            hm.poke_rom16(0x027EC0 + (c.angle & 0xFFFE), uint16_t(c.words[1]));
        }
        hm.put16(RAM_FLIP_SCREEN, c.flip ? 0xFFFF : 0);
        pattern(HW_LINE_ROWSEL_PF3, 256, 0x7700);
        // A stale value, so that the row is seen to restart the counter rather than carry on from
        // it.
        hm.put32(RAM_LINEFX_PHASE, 0xDEADBEEF);
        native_regs_t in = entry_regs();
        in.d[2] = 0x22220000 | c.angle;
        in.d[3] = c.d3 | 0x5555;
        in.d[5] = 0x55550000 | uint16_t(c.last);
        in.d[7] = 0x77770000 | uint16_t(c.first);
        in.a[0] = HW_LINE_ROWSEL_PF3;
        const RowResult r = call(c.row, in);

        const uint32_t o2 = c.angle & 0xFFFE;
        const int16_t sine = c.words.empty() ? sin_entry(o2 / 2) : c.words[0];
        const int16_t cosine = c.words.empty() ? sin_entry(o2 / 2 + 64) : c.words[1];
        // The sine replaces the low word of D3, which holds junk on entry, and the pair is shifted
        // down by 8 with its sign. A scale word of 3 gives 0x300 plus the sine's high byte; scale
        // 0 with sine 0x00C3 gives 0.
        const uint32_t d3 = uint32_t(int32_t((c.d3 & 0xFFFF0000) | uint16_t(sine)) >> 8);
        const int32_t m = int16_t(d3);
        const bool down = c.row == 0x176490;
        const int32_t dt = down ? (c.flip ? 1 : -1) : (c.flip ? -1 : 1);
        // The cosine is added with the same sign that t moves in, so before wrapping the divisor
        // is plus or minus (m * lines walked + cosine). Changing one sign rule without the other
        // breaks this.
        const int32_t o = c.flip == down ? cosine : -cosine;
        int32_t t = 0, n = 0;
        for (int32_t line = 0; line < 256; line++) {
            const bool walked = down ? (line <= c.first && line >= c.last) : (line >= c.first && line <= c.last);
            if (!walked) {
                ASSERT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * line), was(line, 0x7700)) << line;
            }
        }
        for (int32_t line = c.first;; line += down ? -1 : 1) {
            uint32_t field = 0;
            // On the first line t is 0 and the field is simply 0, with no division.
            if (t != 0) {
                const int32_t b = wrap16(int64_t(m) * t + o);
                // n lines walked give n * 16384. With divisor 7, 13 lines give 30427, which fits,
                // and 14 give 32768, which does not.
                int32_t w = int32_t(uint32_t(n) << 16) >> 2;
                // When the quotient does not fit, the dividend stays. It is a multiple of 512, so
                // it adds nothing to the nine-bit field, which becomes -t: 498 at t = 14.
                if (b != 0 && w / b >= -32768 && w / b <= 32767) w = w / b;
                field = uint32_t(w - t) & 0x1FF;
            }
            ASSERT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * line), uint16_t((was(line, 0x7700) & 0xFE00) | field)) << line;
            t += dt;
            n++;
            if (line == c.last) break;
        }
        // The high word counts the lines walked, whichever way they went; the single-line case
        // leaves 0x00010000.
        EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), uint32_t(n) << 16);
        native_regs_t want = returned_regs(stack, in);
        want.d[3] = d3;
        want.a[3] = 0x027E40;
        want.a[4] = 0x027EC0;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(LineFx, WholeFirstWordThenNibbles) {
    pattern(HW_LINE_PRIO_PF3, 256, 0x9990);
    native_regs_t in = entry_regs();
    in.d[0] = 0x1234ABC7;
    in.d[6] = 0x66660000 | 60;
    in.d[7] = 0x77770000 | 50;
    in.a[0] = HW_LINE_PRIO_PF3;
    const RowResult r = call(0x176710, in);
    for (uint32_t i = 0; i < 256; i++) {
        uint16_t want = was(i, 0x9990);
        if (i == 50) want = 0xABC7;
        if (i > 50 && i <= 60) want = uint16_t((want & 0xFFF0) | 7);
        ASSERT_EQ(hm.ram16(HW_LINE_PRIO_PF3 + 2 * i), want) << i;
    }
    native_regs_t out = returned_regs(stack, in);
    out.d[7] = 0x77770000 | 61;
    EXPECT_TRUE(same_regs(r.regs, out));
}

TEST_F(LineFx, SplitTiltAboveAndBelowTheSplitLine) {
    for (bool flip : {false, true}) {
        // A step with a low word of 0xFFFF carries into the high word only from an accumulator that starts at 0.
        for (auto [split, step] : {std::pair{int16_t(100), 0x00018000u}, std::pair{int16_t(255), 0x00018000u},
                                   std::pair{int16_t(0), 0x00018000u}, std::pair{int16_t(100), 0x0000FFFFu}}) {
            SCOPED_TRACE(std::to_string(split) + " " + hex(step) + (flip ? " flipped" : ""));
            hm.put16(RAM_FLIP_SCREEN, flip ? 1 : 0);
            // One word more than the 256 lines, because a split at 255 makes the lower loop write
            // word 256.
            pattern(HW_LINE_ROWSEL_PF3, 257, 0x3C00);
            native_regs_t in = entry_regs();
            in.d[3] = step;
            in.d[7] = 0x77770000 | uint16_t(split);
            in.a[0] = HW_LINE_ROWSEL_PF3;
            const RowResult r = call(0x17671E, in);
            // The sign is changed after the fraction is cut off, and the order matters. 0x00018000
            // gives 1, flipped -1; negating the accumulator first would give -2.
            auto field = [&](uint32_t v) { return uint16_t((flip ? -int16_t(v >> 16) : int16_t(v >> 16)) & 0x1FF); };
            uint32_t v = 0;
            for (int32_t line = split; line >= 0; line--, v += in.d[3])
                ASSERT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * line), uint16_t((was(line, 0x3C00) & 0xFE00) | field(v))) << line;
            // The lower part starts again from 0, so the split line and the one below it both get
            // field 0. With step 0x00018000 unflipped, the next lines get 1 above and -2 below.
            v = 0;
            int32_t line = split + 1;
            uint16_t last_field = 0, last_word = 0;
            // Runs at least once, even when split + 1 is already 256.
            do {
                last_field = field(v);
                last_word = uint16_t((was(line, 0x3C00) & 0xFE00) | last_field);
                ASSERT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * line), last_word) << line;
                v -= in.d[3];
                line++;
            } while (line <= 255);
            native_regs_t out = returned_regs(stack, in);
            out.d[0] &= 0xFFFF0000;
            // The accumulator has been stepped past the last line; its high word shares D1 with
            // the field last written.
            out.d[1] = (v & 0xFFFF0000) | last_field;
            out.d[4] = (in.d[4] & 0xFFFF0000) | last_word;
            out.d[6] |= 0xFFFF;
            // D7 ends one past the last line written: 256 as a rule, 257 when the split is 255.
            out.d[7] = 0x77770000 | uint16_t(std::max(split + 2, 256));
            EXPECT_TRUE(same_regs(r.regs, out));
        }
    }
}

// Ranges the line tables cannot hold, or walks that run the wrong way, decline.
TEST_F(LineFx, RunawayRangesDecline) {
    // D7 is the first or split line; the last line is in D6 for 0x176710 and in D5 for the two
    // tilt rows. 0x1764F2 counts upward and 0x176490 downward, so 11 to 10 is wrong for one and 10
    // to 11 for the other.
    struct Case {
        uint32_t row;
        uint16_t d5, d6, d7;
    } cases[] = {
        {0x176710, 0, 49, 50}, {0x176710, 0, 300, 0}, {0x17671E, 0, 0, 0xFFFF}, {0x17671E, 0, 0, 256},
        {0x1764F2, 10, 0, 11}, {0x176490, 11, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.row) + " D7 " + std::to_string(c.d7));
        native_regs_t in = entry_regs();
        in.d[5] = c.d5;
        in.d[6] = c.d6;
        in.d[7] = c.d7;
        in.a[0] = HW_LINE_ROWSEL_PF3;
        EXPECT_TRUE(declined_clean(call_row(c.row, stack, in)));
    }
}

// Segment records {u16 count, s32 start, s32 step}; 10 bytes apart in ROM.
class Profile : public LineFx {
protected:
    static constexpr uint32_t SEGS = 0x17A000;
    void segments(std::initializer_list<std::tuple<uint16_t, int32_t, int32_t>> list) {
        uint32_t at = SEGS;
        for (const auto& [count, start, step] : list) {
            hm.poke_rom16(at, count);
            hm.poke_rom32(at + 2, uint32_t(start));
            hm.poke_rom32(at + 6, uint32_t(step));
            at += 10;
        }
        // A zero count ends the list; with no records it is the very first word.
        hm.poke_rom16(at, 0);
    }
    // The rows the records give lines first.. up to line 231, and the registers.
    void check(int16_t first, bool flip, std::vector<std::tuple<uint16_t, int32_t, int32_t>> list) {
        hm.put16(RAM_FLIP_SCREEN, flip ? 1 : 0);
        pattern(HW_LINE_ROWSCROLL_PF2, 256, 0x0F00);
        native_regs_t in = entry_regs();
        in.d[7] = 0x77770000 | uint16_t(first);
        in.a[0] = HW_LINE_ROWSCROLL_PF2;
        in.a[1] = SEGS;
        const RowResult r = call(0x176B68, in);
        std::vector<uint16_t> want(256);
        for (uint32_t i = 0; i < 256; i++) want[i] = was(i, 0x0F00);
        int32_t line = first;
        uint32_t seg = SEGS, d0 = in.d[0], d1 = in.d[1];
        bool ended = false;
        for (const auto& [count, start0, step0] : list) {
            seg += 10;
            // Start and step are negated before the shift, which rounds down: 0x00012345 >> 10 is
            // 72, but its negative gives -73.
            d0 = uint32_t(flip ? -start0 : start0);
            d1 = uint32_t(flip ? -step0 : step0);
            for (uint32_t i = 0; i < count && !ended; i++, line++) {
                if (line >= 0) {
                    want[line] = uint16_t(((want[line] ^ 0x3F) + (int32_t(d0) >> 10)) ^ 0x3F);
                    d0 += d1;
                }
                ended = line == 231;
            }
            if (ended) break;
        }
        if (!ended) seg += 2;
        for (uint32_t i = 0; i < 256; i++) ASSERT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + 2 * i), want[i]) << i;
        native_regs_t out = returned_regs(stack, in);
        out.a[0] = HW_LINE_ROWSCROLL_PF2 + uint32_t(2 * line);
        out.a[1] = seg;
        out.d[0] = d0;
        out.d[1] = d1;
        out.d[7] = 0x77770000 | uint16_t(line);
        EXPECT_TRUE(same_regs(r.regs, out));
    }
};

TEST_F(Profile, SegmentsAddTheirRampToTheRowValues) {
    segments({{30, 0x00012345, 0x00000400}, {50, -0x00080000, 0x00001000}, {5, 0x7FFF0000, -0x10000000}});
    check(10, false, {{30, 0x00012345, 0x00000400}, {50, -0x00080000, 0x00001000}, {5, 0x7FFF0000, -0x10000000}});
    check(10, true, {{30, 0x00012345, 0x00000400}, {50, -0x00080000, 0x00001000}, {5, 0x7FFF0000, -0x10000000}});
}

TEST_F(Profile, LinesAboveTheScreenAreSkippedAndLine231EndsTheWalk) {
    // From -30000 the first count, 28672, ends at -1328. The second skips 1328 lines, then writes
    // 0 to 231, and the third record must not be read.
    segments({{0x7000, 0x00100000, 0x100}, {0x4000, -0x00100000, 0x200}, {100, 0x00300000, 0}});
    check(-30000, false, {{0x7000, 0x00100000, 0x100}, {0x4000, -0x00100000, 0x200}, {100, 0x00300000, 0}});
}

TEST_F(Profile, FirstCountZeroWritesNothing) {
    // D0 and D1 must keep their entry values here, as no record is loaded, and A1 moves on by 2.
    segments({});
    check(0, false, {});
}

TEST_F(Profile, FirstLineBelowTheScreenDeclines) {
    segments({{20, 0x10000, 0}});
    native_regs_t in = entry_regs();
    // The walk ends on reaching exactly 231, which a start at 232 has already passed.
    in.d[7] = 232;
    in.a[0] = HW_LINE_ROWSCROLL_PF2;
    in.a[1] = SEGS;
    EXPECT_TRUE(declined_clean(call_row(0x176B68, stack, in)));
}

}  // namespace

// The line-RAM zoom objects through their rows: the rows and line offsets a
// zoom tick writes at its edge counters, a flipped screen and a moved line
// table, the set-up states and the playfield 4 sequence with its fades.
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/flow/flow_ram.h"
#include "game/flow/obj_0BD3A4.h"

#include <algorithm>

#include "game/core/palette.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/game_views.h"
#include "tests/support/obj_lifecycle.h"

namespace {

using namespace tq_test;

// The one object the tests drive. put_obj and obj_is_free name it by the literal pair 8, 2, so a
// change here has to be made there too.
constexpr uint32_t OBJ = obj_addr(8, 2);
constexpr uint16_t KEPT = 0xAE00;  // bits 9-15 the ramps must keep

// Shared ground for the zoom states: place() puts one object in a chosen state, call_obj_row runs
// a single tick, run_life follows the state changes over many frames, and word() and zoom() read
// the line tables back.
class CinematicZoom : public GameTest {
protected:
    CinematicZoom() {
        pool_all_free(hm);
        set_slots({.video_ram = true});
        // The low nine bits start as 0x155 so that a line the ramp misses stands out, and the KEPT
        // bits show whether the write masks its value in. The 0x260 bytes run past the 232 lines,
        // which leaves room for a shifted table.
        for (uint32_t t : {HW_LINE_ROWSEL_PF3, HW_LINE_ROWSEL_PF4})
            for (uint32_t i = 0; i < 0x260; i += 2) hm.put16(t + i, KEPT | 0x155);
    }
    // The counter lives in the object as a 16-bit word at offset 96, so a negative t is stored as
    // its two's complement. Tests that start from t = 5 use a set-up state, which must overwrite
    // the leftover value.
    void place(uint32_t state, int16_t t, uint16_t timer = 0) {
        GameObj o = GameObj().handler(state).timer(timer);
        o.put<uint16_t>(96, uint16_t(t));
        put_obj(hm, 8, 2, o);
    }
    Lifecycle run_life(uint32_t frames) {
        return run_obj_lifecycle(
            hm, [&](uint32_t addr, const native_regs_t& regs) { return call_row(addr, StackCall{}, regs); }, OBJ,
            frames);
    }
    // A line takes two bytes in these tables; off is a byte offset, the same unit as
    // RAM_LINE_OFFSET, and is not scaled by the line.
    uint16_t word(uint32_t table, uint32_t line, uint32_t off = 0) const { return hm.ram16(table + off + 2 * line); }
    // The zoom value is the high byte of the line's word, which is the byte at the even address.
    uint8_t zoom(uint32_t table, uint32_t line, uint32_t off = 0) const { return hm.ram8(table + off + 2 * line); }
    // A simple valid map {rows, cols, codes}: one run of `cells` copies of `cell`.
    void put_map(uint32_t at, uint8_t rows, uint8_t cols, uint32_t cell) {
        // The run length is stored as one less than the cell count: a 1 x 2 map stores 1. The
        // product has to stay within 256 cells to fit the byte.
        const uint8_t n = uint8_t(rows * cols - 1);
        hm.poke_rom_bytes(at, {rows, cols, 0x02, n, uint8_t(cell >> 24), uint8_t(cell >> 16), uint8_t(cell >> 8),
                               uint8_t(cell)});
    }
    // Same layout as put_map, but with two one-cell entries whose codes are 0x00 and 0x07 instead
    // of 0x02. The size still matches the two cells, so a refusal comes from the codes and not
    // from a wrong count.
    void put_bad_map(uint32_t at) { hm.poke_rom_bytes(at, {1, 2, 0x00, 0x00, 0, 0, 0, 1, 0x07, 0x00, 0, 0, 0, 2}); }
};

// Ramps spread from the centre with the step s: line centre - n gets the
// integer word of n x s, line centre + n that of -n x s.
uint16_t ramp_at(int32_t n, uint32_t s) { return uint16_t((uint32_t(n) * s) >> 16 & 0x1FF); }

// Runs one tick at the first, last and neighbouring counter values of the states and checks the
// flat rows, the two-sided ramp, the mode word and the counter's next value or the release of the
// object.
TEST_F(CinematicZoom, ZoomTicksWriteTheirRowAndRampAtTheEdgeCounters) {
    struct Case {
        const char* name;
        uint32_t state;
        int16_t t;
        uint32_t rows, zooms, offsets;
        // The expected words fit z = 256 - 40960 / (y + 160) and row = (k x z x 64 / 50) ^ 0x3F,
        // with k = 34 on playfield 3 and 33 on playfield 4. For z = 126, 34 x 126 x 64 / 50 = 5483
        // = 0x156B, which gives 0x1554.
        uint16_t row_word;
        uint8_t zoom_byte;
        int16_t centre;
        // The step is the complement of a 16-bit quotient. At 0x0BD3A4 the divisor is t + 64: t =
        // 62 gives 0x3FFFFF / 126 = 33288, whose complement is 0x7DF7; t = 0 gives 65535 and so a
        // step of 0.
        uint32_t step;
        int16_t t_after;  // -999: freed
    };
    // 0x0BE16C counts down and frees itself at 0, while the other states here count up to a last
    // value. The pairs next to a limit, such as 127 and 128 for 0x0BD550, pin the comparison: 127
    // still stores 128, and 128 frees the object.
    const Case cases[] = {
        {"pf3 near t=0", 0x0BD3A4, 0, HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, HW_LINE_ROWSEL_PF3, 0x003F, 0x00, 116, 0, 1},
        {"pf3 near t=62", 0x0BD3A4, 62, HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, HW_LINE_ROWSEL_PF3, 0x1554, 126, 116, 0x7DF7, 63},
        {"pf3 near t=63", 0x0BD3A4, 63, HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, HW_LINE_ROWSEL_PF3, 0x15A8, 127, 116, 0x7EFD, -999},
        // The phase takes t unsigned: y = 0x7FFD, y + 160 wraps to -32611 in 16 bits, so z = 257.
        // The step's quotient passes 16 bits, so no ramp.
        {"pf3 near t=-1", 0x0BD3A4, -1, HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, HW_LINE_ROWSEL_PF3, 0x2B8F, 0x01, 116, 0, 0},
        {"pf3 far t=127", 0x0BD550, 127, HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, HW_LINE_ROWSEL_PF3, 0x209C, 192, 116, 0xBFBF, 128},
        {"pf4 near t=87", 0x0BD7E4, 87, HW_LINE_ROWSCROLL_PF4, HW_LINE_ZOOM_PF4, HW_LINE_ROWSEL_PF4, 0x1117, 104, 116, 0x66E0, 88},
        {"pf3 far t=0", 0x0BD550, 0, HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, HW_LINE_ROWSEL_PF3, 0x15FD, 128, 116, 0x7FFF, 1},
        {"pf3 far t=128", 0x0BD550, 128, HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, HW_LINE_ROWSEL_PF3, 0x209C, 192, 116, 0xBFFF, -999},
        {"pf4 near t=64", 0x0BD7E4, 64, HW_LINE_ROWSCROLL_PF4, HW_LINE_ZOOM_PF4, HW_LINE_ROWSEL_PF4, 0x0E0F, 86, 116, 0x5555, 65},
        {"pf4 near t=88", 0x0BD7E4, 88, HW_LINE_ROWSCROLL_PF4, HW_LINE_ZOOM_PF4, HW_LINE_ROWSEL_PF4, 0x116C, 105, 116, 0x684B, -999},
        {"pf4 back t=0", 0x0BE16C, 0, HW_LINE_ROWSCROLL_PF4, HW_LINE_ZOOM_PF4, HW_LINE_ROWSEL_PF4, 0x1F91, 192, 160, 0xBFFF, -999},
        {"pf4 back t=63", 0x0BE16C, 63, HW_LINE_ROWSCROLL_PF4, HW_LINE_ZOOM_PF4, HW_LINE_ROWSEL_PF4, 0x154C, 130, 160, 0x81F8, 62},
        {"pf4 back t=1", 0x0BE16C, 1, HW_LINE_ROWSCROLL_PF4, HW_LINE_ZOOM_PF4, HW_LINE_ROWSEL_PF4, 0x1F91, 192, 160, 0xBF7E, 0},
        {"two-ramp t=116", 0x0BD9BE, 116, HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, HW_LINE_ROWSEL_PF3, 0x0FC5, 94, 116, 0x5F5F, 117},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.state, c.t);
        const RowResult r = call_obj_row(c.state, OBJ);
        ASSERT_TRUE(r.done());
        // The rows are flat, so the first, a middle and the last of the 232 lines must hold the
        // same word and zoom byte.
        for (uint32_t line : {0u, 115u, 231u}) {
            EXPECT_EQ(word(c.rows, line), c.row_word) << line;
            EXPECT_EQ(zoom(c.zooms, line), c.zoom_byte) << line;
        }
        EXPECT_FALSE(r.changed(c.rows + 2 * 232));
        for (int32_t n : {0, 1, 3, 100}) {
            // For step 0x7DF7 and n = 3 the product is 0x179E5, so the upper line holds 1. The
            // lower line takes the negated product 0xFFFE861B, whose integer word masked to nine
            // bits is 0x1FE.
            EXPECT_EQ(word(c.offsets, uint32_t(c.centre - n)), KEPT | ramp_at(n, c.step)) << n;
            if (c.centre + n <= 231) { EXPECT_EQ(word(c.offsets, uint32_t(c.centre + n)), KEPT | ramp_at(n, 0u - c.step)) << n; }
        }
        EXPECT_EQ(hm.ram16(RAM_LINEFX_MODE), c.rows == HW_LINE_ROWSCROLL_PF3 ? 2 : 3);
        if (c.t_after == -999) {
            EXPECT_TRUE(obj_is_free(hm, 8, 2));
        } else {
            EXPECT_FALSE(obj_is_free(hm, 8, 2));
            EXPECT_EQ(int16_t(hm.ram16(OBJ + 96)), c.t_after);
        }
    }
}

// The two ramps have separate divisors: (t + 192) / 3 for playfield 3 and t + 64 for playfield 4.
// At t = 117 these are 309 / 3 = 103 and 181, and this is also the last tick before the object
// frees itself.
TEST_F(CinematicZoom, TwoRampTickUsesAThirdOfItsCounterForOneAndTheOverflowStepForTheOther) {
    place(0x0BD9BE, 117);
    ASSERT_TRUE(call_obj_row(0x0BD9BE, OBJ).done());
    // e1 = 0x3FFFFF / 103; e2 = 0x100000 / 181.
    for (int32_t n : {1, 50}) {
        EXPECT_EQ(word(HW_LINE_ROWSEL_PF3, uint32_t(116 - n)), KEPT | ramp_at(n, uint16_t(~(0x3FFFFFu / 103))));
        EXPECT_EQ(word(HW_LINE_ROWSEL_PF4, uint32_t(116 - n)), KEPT | ramp_at(n, uint16_t(~(0x100000u / 181))));
    }
    EXPECT_TRUE(obj_is_free(hm, 8, 2));

    // t = -63: the second divisor is 1, its quotient passes 16 bits.
    place(0x0BD9BE, -63);
    ASSERT_TRUE(call_obj_row(0x0BD9BE, OBJ).done());
    for (int32_t n : {1, 50}) {
        // With divisor 1 the quotient of 0x100000 does not fit, and the expected step 0xFFFF is
        // the complement of the dividend's low word, 0. The same rule gives 0 for an overflowing
        // 0x3FFFFF, whose low word is 0xFFFF.
        EXPECT_EQ(word(HW_LINE_ROWSEL_PF4, uint32_t(116 - n)), KEPT | ramp_at(n, 0xFFFF)) << n;
        EXPECT_EQ(word(HW_LINE_ROWSEL_PF4, uint32_t(116 + n)), KEPT | ramp_at(n, 0u - 0xFFFF)) << n;
    }
}

// A zero divisor must be found before the first write, because declined_clean is checked on the
// whole tick and a half-drawn table would fail it.
TEST_F(CinematicZoom, ACounterThatMakesADivisorZeroDeclinesBeforeAnyWrite) {
    struct Case {
        uint32_t state;
        int16_t t;
    };
    // 0x0BD7E4 appears twice because it halves t + 128: both -128 and -127 give 0 after integer
    // division. 0x0BD9BE has two divisors, so -192 zeroes the first and -64 the second. For
    // 0x0BE16C the divisor 256 - 2t reaches 0 at 128.
    for (const Case c : {Case{0x0BD3A4, -64}, Case{0x0BD550, -128}, Case{0x0BD7E4, -128}, Case{0x0BD7E4, -127},
                         Case{0x0BD9BE, -64}, Case{0x0BD9BE, -192}, Case{0x0BDE92, 64}, Case{0x0BE16C, 128}}) {
        SCOPED_TRACE(hex(c.state) + " t=" + std::to_string(c.t));
        place(c.state, c.t);
        EXPECT_TRUE(declined_clean(call_obj_row(c.state, OBJ)));
    }
}

TEST_F(CinematicZoom, FlippedScreenNegatesTheRampsAndALineOffsetMovesEverything) {
    struct Case {
        uint16_t flip, off;
    };
    // The case with neither flip nor offset is left to the table test, which runs the same state
    // at t = 63 and expects the same step 0x7EFD.
    for (const Case c : {Case{1, 0}, Case{0, 0x30}, Case{1, 0x30}}) {
        SCOPED_TRACE(std::to_string(c.flip) + " " + std::to_string(c.off));
        hm.put16(RAM_FLIP_SCREEN, c.flip);
        hm.put16(RAM_LINE_OFFSET, c.off);
        place(0x0BD3A4, 63);
        ASSERT_TRUE(call_obj_row(0x0BD3A4, OBJ).done());
        const uint32_t s = c.flip ? 0u - 0x7EFD : 0x7EFD;
        for (int32_t n : {1, 3, 100}) {
            EXPECT_EQ(word(HW_LINE_ROWSEL_PF3, uint32_t(116 - n), c.off), KEPT | ramp_at(n, s)) << n;
            EXPECT_EQ(word(HW_LINE_ROWSEL_PF3, uint32_t(116 + n), c.off), KEPT | ramp_at(n, 0u - s)) << n;
        }
        // The phase ends where the lower half's walk of 116 lines left it.
        EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), c.flip ? 116u * 0x7EFD : 0u - 116u * 0x7EFD);
        EXPECT_EQ(word(HW_LINE_ROWSCROLL_PF3, 231, c.off), 0x15A8);
        EXPECT_EQ(zoom(HW_LINE_ZOOM_PF3, 0, c.off), 127);
        // With an offset the table's first word lies before the shifted rows and must stay 0. This
        // relies on the clearing at the end of the loop, since the case before it wrote there.
        if (c.off) { EXPECT_EQ(word(HW_LINE_ROWSCROLL_PF3, 0), 0u); }
        // Restores the fill the constructor made, so that the next case cannot pass on ramp values
        // left by this one.
        for (uint32_t t : {HW_LINE_ROWSEL_PF3})
            for (uint32_t i = 0; i < 0x260; i += 2) hm.put16(t + i, KEPT | 0x155);
        for (uint32_t i = 0; i < 0x260; i += 2) hm.put16(HW_LINE_ROWSCROLL_PF3 + i, 0);
    }
}

// Calls the row writer directly with a small range, to reach the divisions that the states' own
// counters do not: y + 160 equal to 0 and quotients too large for 16 bits.
TEST_F(CinematicZoom, PerspectiveRowsRunEitherWayAndTakeZoom255WithoutAQuotient) {
    hm.put16(RAM_LINE_OFFSET, 0x10);
    const RowResult r = capture([&] {
        // Descending from line 3 to 1: y = -160, then -158 (s = 2 after g), then -155.
        Fn_176832(&ctx, HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, 3, 1, uint32_t(-160 << 16), 1 << 16, 1 << 16, 2);
    });
    EXPECT_EQ(zoom(HW_LINE_ZOOM_PF3, 3, 0x10), 0xFF);
    // At y = -160 the divisor y + 160 is 0 and z is taken as 255: 34 x 255 x 64 / 50 = 11097 =
    // 0x2B59, and the exclusive or with 0x3F gives 0x2B66.
    EXPECT_EQ(word(HW_LINE_ROWSCROLL_PF3, 3, 0x10), 0x2B66);
    // y = -158: q = -20480 passes as z = -20224, the row 34 x z x 64 / 50 overflows.
    EXPECT_EQ(zoom(HW_LINE_ZOOM_PF3, 2, 0x10), 0x00);
    // When the signed division by 50 overflows, the expected word is built from the low 16 bits of
    // the undivided product, not from a clipped quotient. The zoom byte is 0 because -20224 is a
    // multiple of 256.
    EXPECT_EQ(word(HW_LINE_ROWSCROLL_PF3, 2, 0x10), uint16_t(uint32_t(34 * -20224 * 64) ^ 0x3F));
    // y = -155: q = -8192, z = -7936.
    EXPECT_EQ(zoom(HW_LINE_ZOOM_PF3, 1, 0x10), 0x00);
    EXPECT_EQ(word(HW_LINE_ROWSCROLL_PF3, 1, 0x10), uint16_t(uint32_t(34 * -7936 * 64) ^ 0x3F));
    EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), uint32_t(-151 * 65536));
    EXPECT_EQ(hm.ram16(RAM_LINEFX_MODE), 2);
    EXPECT_TRUE(writes_only(r, {{HW_LINE_ROWSCROLL_PF3 + 0x10 + 2, HW_LINE_ROWSCROLL_PF3 + 0x10 + 7}, {HW_LINE_ZOOM_PF3 + 0x10 + 2, HW_LINE_ZOOM_PF3 + 0x10 + 7},
                                {RAM_LINEFX_PHASE, RAM_LINEFX_PHASE + 3}, {RAM_LINEFX_MODE, RAM_LINEFX_MODE + 1}}));
}

// Follows three set-up chains, each of which goes from a set-up state to a map-drawing state to
// its first zoom tick. The work RAM is filled with odd values beforehand so that a register the
// set-up forgets keeps its fill.
TEST_F(CinematicZoom, StartStatesSetUpTheirPlayfieldAndDrawTheirMaps) {
    put_map(0x066F5C, 1, 2, 0x00001111);
    put_map(0x066F88, 1, 1, 0x00002222);
    put_map(0x0909C8, 2, 1, 0x00003333);
    hm.put32(RAM_PF3_VEL_X, 0x11111111);
    hm.put32(RAM_PF4_VEL_X, 0x22222222);

    place(0x0BD47E, 5);
    const Lifecycle near = run_life(3);
    EXPECT_EQ(near.states(), (std::vector<uint32_t>{0x0BD47E, 0x0BD544, 0x0BD550}));
    // The first frame's own writes, read before the tick of 0x0BD550 overwrote them.
    auto after = [&](const Lifecycle& l, size_t f, uint32_t a) -> int {
        for (const RamChange& ch : l.frames[f].result.ram)
            if (ch.addr == a) return ch.after;
        return -1;
    };
    // 0x15FD is the row word for zoom 128, the same picture the 0x0BD550 tick draws at t = 0, so
    // the set-up and the first tick join without a jump.
    EXPECT_EQ(after(near, 0, HW_LINE_ROWSCROLL_PF3 + 2 * 200), 0x15);
    EXPECT_EQ(after(near, 0, HW_LINE_ROWSCROLL_PF3 + 2 * 200 + 1), 0xFD);
    EXPECT_EQ(after(near, 0, HW_LINE_ZOOM_PF3 + 2 * 17), 0x80);
    EXPECT_EQ(after(near, 0, HW_LINE_ROWSEL_PF3 + 2 * (116 - 6) + 1), 0x03);  // 6 x 0x8000
    EXPECT_EQ(after(near, 0, RAM_LINEFX_MODE + 1), 2) << "mode 2 as a word";
    EXPECT_EQ(after(near, 0, HW_LINE_PRIO_PF3), 0xB0);
    EXPECT_EQ(after(near, 0, 0x62B5CF), 0x08);
    // Two bytes further on is the same half of the next word; it must stay unchanged, which marks
    // where the fill ends.
    EXPECT_FALSE(near.frames[0].result.changed(0x62B5D1));
    EXPECT_EQ(hm.ram32(RAM_PF3_VEL_X), 0u);

    hm.put32(RAM_PF4_POS_X, 0x55555555);
    hm.put32(RAM_PF4_SCROLL_X, 0x55555555);
    hm.put32(RAM_PF4_VEL_Y, 0x66666666);
    place(0x0BD630, 5);
    const Lifecycle far = run_life(3);
    EXPECT_EQ(far.states(), (std::vector<uint32_t>{0x0BD630, 0x0BD700, 0x0BD7E4}));
    EXPECT_EQ(hm.ram32(RAM_PF4_POS_X), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF4_SCROLL_X), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF4_VEL_Y), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF4_POS_Y), 0x80000u);
    EXPECT_EQ(hm.ram32(RAM_PF4_SCROLL_Y), 0x80000u);
    EXPECT_EQ(hm.ram32(RAM_PF4_VEL_X), 0u);
    // The pair of maps is drawn at four places 0x20 bytes apart. The 1 x 2 map's second cell is at
    // d + 4, the 1 x 1 map starts at d + 0x400, and d + 0x404 stays 0 because that map has no
    // second column.
    for (uint32_t d : {HW_PF4, 0x613020u, 0x613040u, 0x613060u}) {
        EXPECT_EQ(hm.ram32(d + 4), 0x1111u) << hex(d);
        EXPECT_EQ(hm.ram32(d + 0x400), 0x2222u) << hex(d);
        EXPECT_EQ(hm.ram32(d + 0x404), 0u) << hex(d);
    }
    // The object was placed with t = 5 and has had one zoom tick, so 1 shows that the set-up
    // restarted the counter from 0.
    EXPECT_EQ(int16_t(hm.ram16(OBJ + 96)), 1);

    // Playfield 3's position, scroll and own velocity all start from 0.
    for (uint32_t a : {RAM_PF3_POS_X, RAM_PF3_POS_Y, RAM_PF3_SCROLL_X, RAM_PF3_VEL_Y}) hm.put32(a, 0x33333333);
    hm.put32(RAM_PF3_VEL_X, 0x11111111);
    hm.put32(RAM_PF3_SCROLL_Y, 0x44444444);
    // Flat rows at y = 0 (z = 0: row word 0x003F, zoom byte 0) over all 232 lines.
    for (uint32_t line = 0; line < 232; line++) {
        // 0xA5 differs from all the bytes expected below (0x00 and 0x3F), so the flat rows have to
        // appear as changes in the first frame.
        hm.put16(HW_LINE_ROWSCROLL_PF3 + 2 * line, 0xA5A5);
        hm.put16(HW_LINE_ZOOM_PF3 + 2 * line, 0xA5A5);
    }
    place(0x0BD8C0, 5);
    const Lifecycle mid = run_life(3);
    for (uint32_t line : {0u, 231u}) {
        EXPECT_EQ(after(mid, 0, HW_LINE_ROWSCROLL_PF3 + 2 * line), 0x00) << line;
        EXPECT_EQ(after(mid, 0, HW_LINE_ROWSCROLL_PF3 + 2 * line + 1), 0x3F) << line;
        EXPECT_EQ(after(mid, 0, HW_LINE_ZOOM_PF3 + 2 * line), 0x00) << line;
    }
    for (uint32_t a : {RAM_PF3_POS_X, RAM_PF3_POS_Y, RAM_PF3_SCROLL_X, RAM_PF3_SCROLL_Y, RAM_PF3_VEL_X, RAM_PF3_VEL_Y}) EXPECT_EQ(hm.ram32(a), 0u) << hex(a);
    EXPECT_EQ(mid.states(), (std::vector<uint32_t>{0x0BD8C0, 0x0BD990, 0x0BD9BE}));
    EXPECT_EQ(hm.ram32(HW_PF3), 0x3333u);
    // The 2 x 1 map has a second row, and this is where its cell lands.
    EXPECT_EQ(hm.ram32(0x612080), 0x3333u);

    // A map with a code of another kind stops each drawing state before it
    // writes; 0x0BD700 checks both of its maps.
    for (uint32_t bad : {0x066F5Cu, 0x066F88u}) {
        // Both maps are rewritten on each pass, so just one of them is bad at a time and the map
        // spoiled in the first pass is good again in the second.
        put_map(0x066F5C, 1, 2, 0x00001111);
        put_map(0x066F88, 1, 1, 0x00002222);
        put_bad_map(bad);
        place(0x0BD700, 5);
        EXPECT_TRUE(declined_clean(call_obj_row(0x0BD700, OBJ))) << hex(bad);
    }
    put_bad_map(0x0909C8);
    place(0x0BD990, 5);
    EXPECT_TRUE(declined_clean(call_obj_row(0x0BD990, OBJ)));
}

// Adds the ROM maps, the colours and the playfield 2 scroll that the sequence from 0x0BDB1A on
// reads. The scroll and velocity values are nonzero so that the copy and the stop can be seen.
class Playfield4Sequence : public CinematicZoom {
protected:
    Playfield4Sequence() {
        put_map(0x090A2A, 1, 1, 0x00004444);
        put_map(0x090A4A, 1, 1, 0x00005555);
        hm.poke_rom32(0x00198E, 0x00000000);  // grey target, colour 0
        // Colour i is stored as the bytes 0x00, 0x21, 0x00, i: red is 0x21 throughout, green is 0,
        // and blue equals the colour's index, so a fade that reads the wrong entry gives a wrong
        // blue.
        for (uint32_t i = 0; i < 32; i++) hm.poke_rom32(0x022040 + 4 * i, 0x00210000 | i);
        hm.put32(RAM_PF2_SCROLL_X, 0x12340000);
        hm.put32(RAM_PF2_SCROLL_Y, 0x00560000);
        hm.put32(RAM_PF4_VEL_X, 0x7000);
        hm.put32(RAM_PF4_VEL_Y, 0x9000);
    }
};

TEST_F(Playfield4Sequence, RunsItsStepsFadesAndFreesItself) {
    hm.put16(RAM_LINE_OFFSET, 0x40);
    place(0x0BDB1A, 0);
    // The whole sequence takes 1 + 1 + 1 + 1 + 5 + 32 + 64 = 105 frames; the limit of 200 is there
    // to stop a sequence that never frees itself.
    const Lifecycle life = run_life(200);
    ASSERT_EQ(life.end, LifecycleEnd::freed);
    std::vector<std::pair<uint32_t, size_t>> runs;
    // Folds consecutive frames in the same state into one pair of state and frame count, so the
    // comparison covers both the order and the duration of the steps.
    for (uint32_t s : life.states()) {
        if (runs.empty() || runs.back().first != s) runs.push_back({s, 0});
        runs.back().second++;
    }
    EXPECT_EQ(runs, (std::vector<std::pair<uint32_t, size_t>>{{0x0BDB1A, 1}, {0x0BDC5C, 1}, {0x0BDDB8, 1},
                                                              {0x0BDDE2, 1}, {0x0BDE42, 5}, {0x0BDE92, 32},
                                                              {0x0BE16C, 64}}));
    // The set-up ramps: playfield 4's fade-out, then the eight from the grey block.
    for (uint32_t s = 0; s < 16; s++) EXPECT_EQ(life.frames[0].result.changed(PAL_RAMPS + 6 * s + 1), s < 9) << s;

    // Step 3: the clear keeps to the table, the flat zoom longs move with the
    // line offset, 116 of them, past its end.
    const RowResult& clear = life.frames[2].result;
    // 116 longs are 0x1D0 bytes, so 0x1CF is the last byte written after the line offset and 0x1D3
    // the last byte of the long that would follow.
    EXPECT_TRUE(clear.changed(HW_LINE_ZOOM_PF4 + 0x40 + 0x1CF));
    const auto last = std::find_if(clear.ram.begin(), clear.ram.end(),
                                   [](const RamChange& ch) { return ch.addr == HW_LINE_ZOOM_PF4 + 0x40 + 0x1CF; });
    ASSERT_NE(last, clear.ram.end());
    EXPECT_EQ(last->after, 0x80);
    EXPECT_FALSE(clear.changed(HW_LINE_ZOOM_PF4 + 0x40 + 0x1D3));
    // Step 4: playfield 4 takes playfield 2's scroll and stops its own motion.
    EXPECT_EQ(hm.ram32(RAM_PF4_POS_X), 0x12340000u);
    EXPECT_EQ(hm.ram32(RAM_PF4_POS_Y), 0x00560000u);
    EXPECT_EQ(hm.ram32(RAM_PF4_SCROLL_X), 0x12340000u);
    EXPECT_EQ(hm.ram32(RAM_PF4_SCROLL_Y), 0x00560000u);
    EXPECT_EQ(hm.ram32(RAM_PF4_VEL_X), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF4_VEL_Y), 0u);
    EXPECT_EQ(word(HW_LINE_PRIO_PF4, 231, 0x40), 0x300C);
    // Step 5 drew its map twice, step 6's end drew the last one over the first.
    EXPECT_EQ(hm.ram32(0x61338C), 0x4444u);
    EXPECT_EQ(hm.ram32(0x6133CC), 0x5555u);
    // The end step's fades: the first row's colours, steps by shift and mask.
    const size_t end = 1 + 1 + 1 + 1 + 5 + 31;
    ASSERT_EQ(life.states()[end], 0x0BDE92u);
    EXPECT_EQ(life.frames[end].after.handler(), 0x0BE16Cu);
    EXPECT_EQ(life.frames[end].after.get<uint16_t>(96), 63);
}

TEST_F(Playfield4Sequence, EndStepFadesFillOnlyTheFreeSlotsAndCheckTheMapFirst) {
    // A slot whose first word is 0 is free. With just 5, 14 and 15 free, the first three fades of
    // the list take them in order and the rest find no room.
    for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, s == 5 || s >= 14 ? 0 : 1);
    place(0x0BDE92, 0);
    const RowResult r = call_obj_row(0x0BDE92, OBJ);
    ASSERT_TRUE(r.done());
    const std::vector<RampSlot> slots = ramp_slots(hm);
    ASSERT_EQ(slots.size(), 16u);
    EXPECT_EQ(slots[5], (RampSlot{5, 32, 32, 0x1500}));
    EXPECT_EQ(slots[14], (RampSlot{14, 32, 32, 0x1C00}));
    EXPECT_EQ(slots[15], (RampSlot{15, 32, 32, 0x1800}));
    // Colour 3 of the first row: red 0x21 to 0, blue 3 to 0.
    EXPECT_EQ(ramp_colour(hm, 5, 3), (RampColour{0x2100, 0x0000, 0x0300, int16_t(0xFEF8), 0, int16_t(0xFFE8)}));
    // t = 0: y = 160, zoom 128 for mode 3; divisor 64.
    EXPECT_EQ(zoom(HW_LINE_ZOOM_PF4, 100), 128);
    EXPECT_EQ(word(HW_LINE_ROWSEL_PF4, 160 - 3), KEPT | ramp_at(3, 0x7FFF));
    EXPECT_EQ(word(HW_LINE_ROWSEL_PF4, 160 + 3), KEPT | ramp_at(3, 0u - 0x7FFF));
    EXPECT_EQ(GameObj::at(hm, OBJ).handler(), 0x0BE16Cu);

    put_bad_map(0x090A4A);
    place(0x0BDE92, 0);
    // At counter 0 this state draws the map as well as the fades, so a map it cannot read has to
    // stop the tick before a ramp slot or a line is written.
    EXPECT_TRUE(declined_clean(call_obj_row(0x0BDE92, OBJ)));
    // One frame earlier the map is not needed.
    place(0x0BDE92, 1);
    EXPECT_TRUE(call_obj_row(0x0BDE92, OBJ).done());
}

// Each ramp and fade row takes its own colours and offset; the ramps start
// from the grey block, the fades end on it.
TEST_F(Playfield4Sequence, SetUpRampsAndEndFadesTakeTheirRowsColours) {
    // Patterned ROM replaces the plain colours of the fixture, so that a row read from the wrong
    // address gives different start values and steps.
    fill_rom_pattern(hm, 0x001900, 0x001AFF);
    fill_rom_pattern(hm, 0x021900, 0x026FFF);
    // Ramp colours carry the ROM byte in their high half with eight fraction bits below, hence the
    // shift by 8.
    const auto rom = [&](uint32_t a) { return int32_t(hm.rom.at(a)) << 8; };
    struct Row {
        uint32_t colours;
        uint16_t offset;
    };
    // The order matters, because row j must land in slot 1 + j. The palette offset follows the
    // colour address: it is the address less 0x20B40, as in 0x22240 - 0x20B40 = 0x1700.
    const Row ramps[] = {{0x22240, 0x1700}, {0x22040, 0x1500}, {0x22740, 0x1C00}, {0x22340, 0x1800},
                         {0x226C0, 0x1B80}, {0x22640, 0x1B00}, {0x224C0, 0x1980}, {0x220C0, 0x1580}};
    place(0x0BDB1A, 0);
    ASSERT_TRUE(call_obj_row(0x0BDB1A, OBJ).done());
    EXPECT_EQ(ramp_slots(hm)[0], (RampSlot{0, 32, 8, 0x1380}));
    // Slot 0 runs over 8 frames from the block at 0x00190E to 0x026CC0. Entry 31 is the last of
    // the 32 colours, so it also proves the length of the row, and + 1 picks its red byte.
    EXPECT_EQ(ramp_colour(hm, 0, 31).step_r, (rom(0x026CC0 + 4 * 31 + 1) - rom(0x00190E + 4 * 31 + 1)) / 8);
    for (uint32_t j = 0; j < 8; j++) {
        SCOPED_TRACE(j);
        EXPECT_EQ(ramp_slots(hm)[1 + j], (RampSlot{1 + j, 32, 8, ramps[j].offset}));
        const RampColour c = ramp_colour(hm, 1 + j, 31);
        EXPECT_EQ(c.r, rom(0x00198E + 4 * 31 + 1));
        EXPECT_EQ(c.step_r, (rom(ramps[j].colours + 4 * 31 + 1) - rom(0x00198E + 4 * 31 + 1)) / 8);
    }

    // The first twelve rows keep the distance of 0x20B40 between address and offset; the last two,
    // from 0x26DC0 and 0x26CC0, use 0x25940 instead.
    const Row fades[] = {{0x22040, 0x1500}, {0x22740, 0x1C00}, {0x22340, 0x1800}, {0x226C0, 0x1B80},
                         {0x22640, 0x1B00}, {0x224C0, 0x1980}, {0x220C0, 0x1580}, {0x219C0, 0x0E80},
                         {0x223C0, 0x1880}, {0x21940, 0x0E00}, {0x225C0, 0x1A80}, {0x22240, 0x1700},
                         {0x26DC0, 0x1480}, {0x26CC0, 0x1380}};
    // The set-up ramps still hold nine slots. Freeing them all lets the fourteen fades start at
    // slot 0, with two slots left over.
    for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
    place(0x0BDE92, 0);
    ASSERT_TRUE(call_obj_row(0x0BDE92, OBJ).done());
    ASSERT_EQ(ramp_slots(hm).size(), 14u);
    for (uint32_t j = 0; j < 14; j++) {
        SCOPED_TRACE(j);
        EXPECT_EQ(ramp_slots(hm)[j], (RampSlot{j, 32, 32, fades[j].offset}));
        const RampColour c = ramp_colour(hm, j, 31);
        const int32_t from = rom(fades[j].colours + 4 * 31 + 3), to = rom(0x00198E + 4 * 31 + 3);
        EXPECT_EQ(c.b, from);
        // The fades divide by their 32 frames with an arithmetic shift and then clear the low
        // three bits. The difference is a multiple of 0x100 here, so the result is exact: -0x0300
        // gives -24.
        EXPECT_EQ(c.step_b, int16_t(((to - from) >> 5) & 0xFFF8));
    }
}

// The flat zoom longs follow the clear over the whole table, from the line offset on.
TEST_F(Playfield4Sequence, FlatZoomLongsFromTheLineOffset) {
    hm.put16(RAM_LINE_OFFSET, 0x40);
    // Each word is filled with the low half of its own address, so an untouched word can be told
    // from 0x0080 and the failing address shows in the value.
    for (uint32_t a = HW_LINE_ZOOM_PF4; a < 0x628900; a += 2) hm.put16(a, uint16_t(a));
    place(0x0BDDB8, 0);
    ASSERT_TRUE(call_obj_row(0x0BDDB8, OBJ).done());
    // The clear ends at 0x628800, but 116 longs from 0x628640 reach 0x628810, 16 bytes further.
    // The first 0x40 bytes lie before the longs and get their 0x0080 from the clear alone.
    for (uint32_t a = HW_LINE_ZOOM_PF4; a < 0x628900; a += 2)
        ASSERT_EQ(hm.ram16(a), a < 0x628640 + 4 * 116 || a < 0x628800 ? 0x0080 : uint16_t(a)) << hex(a);
}

// The bad map serves as a probe: the state looks at it on the frame the delay runs out, so a
// refusal shows that the delay fired and a normal tick that it did not.
TEST_F(Playfield4Sequence, DelayedMapDrawDeclinesOnlyWhenItFires) {
    put_bad_map(0x090A2A);
    // The delay fires from 1 down through the negatives, -32768 excepted.
    for (const auto& [timer, fires] : {std::pair<uint16_t, bool>{2, false}, {1, true}, {0, true}, {0xFFFF, true},
                                       {0x8001, true}, {0x8000, false}}) {
        SCOPED_TRACE(timer);
        place(0x0BDE42, 0, timer);
        const RowResult r = call_obj_row(0x0BDE42, OBJ);
        // The timer is lowered first and then tested as a signed word for zero or less. 0x8001
        // becomes 0x8000, which is negative and fires; 0x8000 wraps to 0x7FFF, which is positive,
        // and so keeps waiting.
        if (fires) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(GameObj::at(hm, OBJ).timer(), uint16_t(timer - 1));
            EXPECT_EQ(GameObj::at(hm, OBJ).handler(), 0x0BDE42u);
        }
    }
}

}  // namespace

// The small register leaves, each called through its row.
#include <algorithm>

#include "game/core/collision.h"
#include "game/core/hw.h"
#include "game/core/leaf.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "native/tq_game_ram.h"
#include "tests/game/core/gfx_fixture.h"

namespace {

using namespace gfx_test;

// Calls small 68k routines by row address and checks the RAM, the registers and the address spans
// they leave. A test seeds memory through hm, takes its input from entry_regs and runs the row.
// The expected registers start from returned_regs, and a test changes just those the routine
// should alter, so an unexpected register change fails too. Inputs on which a routine should
// decline go through call_row directly, because the call helper expects a normal return.
constexpr uint32_t SCRATCH = 0x40A000;

class Leaves : public GfxTest {
protected:
    StackCall stack;
    // Calls the leaf with the given registers (A7 from the stack) and checks
    // that it returned like RTS.
    RowResult call(uint32_t row, native_regs_t regs) {
        const RowResult r = call_row(row, stack, regs);
        EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(row);
        return r;
    }
};

TEST_F(Leaves, StoresThroughA0) {
    native_regs_t in = entry_regs();
    in.a[0] = SCRATCH;
    in.d[0] = 0x1122335A;
    in.d[1] = 0x99887766;
    RowResult r = call(0x16AB58, in);
    EXPECT_EQ(hm.ram8(SCRATCH), 0x5A);
    EXPECT_TRUE(writes_only(r, {{SCRATCH, SCRATCH}}));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in)));

    // Unlike the byte store above, this row moves A0: two longs take 8 bytes, so it must end at
    // SCRATCH + 8.
    r = call(0x16AB5C, in);
    EXPECT_EQ(hm.ram32(SCRATCH), 0x1122335Au);
    EXPECT_EQ(hm.ram32(SCRATCH + 4), 0x99887766u);
    native_regs_t want = returned_regs(stack, in);
    want.a[0] = SCRATCH + 8;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(Leaves, ScrollScriptStopWord) {
    // The seed is neither 0xFFFF nor 0, so the first row's write shows. The second row then starts
    // from the 0xFFFF just stored, which makes its 0 visible in turn.
    hm.put16(RAM_SCROLL_SCRIPT_STOP, 0x1234);
    RowResult r = call(0x16AB62, entry_regs());
    EXPECT_EQ(hm.ram16(RAM_SCROLL_SCRIPT_STOP), 0xFFFF);
    EXPECT_TRUE(same_regs(r.regs, returned_regs(stack)));
    r = call(0x16AB6A, entry_regs());
    EXPECT_EQ(hm.ram16(RAM_SCROLL_SCRIPT_STOP), 0);
    EXPECT_TRUE(writes_only(r, {{RAM_SCROLL_SCRIPT_STOP, RAM_SCROLL_SCRIPT_STOP + 1}}));
}

TEST_F(Leaves, TrailBuffersFreedAndSmallSeedFromTheMainSeed) {
    hm.put16(RAM_SLOT_BITS, 0x0F0F);
    hm.put32(RAM_RNG_SEED, 0xBEEF1234);
    const RowResult r = call(0x0CEC40, entry_regs());
    EXPECT_EQ(hm.ram16(RAM_SLOT_BITS), 0);
    // The small seed is the high word of the main seed: 0xBEEF1234 gives 0xBEEF.
    EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), 0xBEEF);
    EXPECT_TRUE(writes_only(r, {{RAM_SLOT_BITS, 0x409D61}}));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(stack)));
}

TEST_F(Leaves, BombPowerOfTheShipsPlayerIndex) {
    // One record serves both passes, so the choice of total can come only from the index word at
    // offset 34, not from the record's address. Index 0 gives 0x00010000 + 0xC000 = 0x0001C000 and
    // leaves the other total alone.
    constexpr uint32_t SHIP = PLAYER2_REC;
    for (uint16_t index : {0, 1}) {
        SCOPED_TRACE(index);
        hm.put32(COLL_BOMB_POWER, 0x00010000);
        hm.put32(0x41A984, 0x00020000);
        hm.put16(SHIP + 34, index);
        native_regs_t in = entry_regs();
        in.d[0] = 0x0000C000;
        in.d[1] = SHIP;
        const RowResult r = call(0x0C660A, in);
        EXPECT_EQ(hm.ram32(COLL_BOMB_POWER), index == 0 ? 0x0001C000u : 0x00010000u);
        EXPECT_EQ(hm.ram32(0x41A984), index == 1 ? 0x0002C000u : 0x00020000u);
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in)));
    }
}

TEST_F(Leaves, StageOfTheZone) {
    hm.poke_rom_bytes(0x13D600, {0x10, 0x11, 0x12, 0x13, 0x14});
    hm.put16(RAM_ZONE, 3);
    // The table holds bytes but the stage is a word: zone 3 picks 0x13, and the preset 0xFFFF
    // shows that the upper byte is cleared too.
    hm.put16(RAM_STAGE, 0xFFFF);
    const RowResult r = call(0x13CAAE, entry_regs());
    EXPECT_EQ(hm.ram16(RAM_STAGE), 0x0013);
    EXPECT_TRUE(writes_only(r, {{RAM_STAGE, 0x40B2DF}}));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(stack)));
}

// View table {x offset, y offset, x reference, y reference}; zoom 0x40 and
// centre 0x100 unless given. The x product takes 256 - zoom unsigned, the y
// product zoom + 1 signed.
TEST_F(Leaves, ZoomViewScrollOnBothSidesOfTheCentre) {
    // D1 becomes reference minus centre. For x at 0x140, 0x40 * (0x100 - 0x40) = 0x3000, shifted
    // left by 8, gives 0x00300000 in D2; the offset 0xFFF0, added in the high word, makes D0
    // 0x00200000. For y at 0x130, 0x30 * 0x41 = 0xC30, shifted left by 9, gives 0x00186000, and
    // the offset 0x20 makes D0 0x00386000.
    constexpr uint32_t VIEW = 0x40A100;
    struct Case {
        uint16_t ref;
        uint32_t row, d0, d1, d2;
        uint16_t zoom = 0x40;
        uint16_t centre = 0x100;
    } cases[] = {
        {0x140, 0x13E994, 0x00200000, 0x0040, 0x00300000},
        {0x080, 0x13E994, 0xFF900000, 0xFF80, 0xFFA00000},
        {0x140, 0x13E994, 0x3FB00000, 0x0040, 0x3FC00000, 0x0200},
        {0x0E8, 0x13E9B0, 0x0013D000, 0xFFE8, 0},
        {0x130, 0x13E9B0, 0x00386000, 0x0030, 0},
        {0x130, 0x13E9B0, 0x001A6000, 0x0030, 0, 0xFFF0},
        {0x140, 0x13E994, 0x001F4000, 0x003F, 0x002F4000, 0x40, 0x0101},  // an odd centre counts whole
        {0x0E8, 0x13E9B0, 0x009DF000, 0x00F8, 0, 0x40, 0xFFF0},            // a centre of -16
        {0x140, 0x13E994, 0x00EC0000, 0x0150, 0x00FC0000, 0x40, 0xFFF0},
        // Zooms with bit 15 set: x takes 256 - zoom as an unsigned word, y takes zoom + 1 signed.
        {0x140, 0x13E994, 0x20300000, 0x0040, 0x20400000, 0x8000},
        {0x140, 0x13E994, 0x00700000, 0x0040, 0x00800000, 0xFF00},
        {0x130, 0x13E9B0, 0xD0206000, 0x0030, 0, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.row) + " ref " + hex(c.ref));
        hm.put16(VIEW, 0xFFF0);
        hm.put16(VIEW + 2, 0x0020);
        // The other axis gets 0x7777 as its reference, so a row that reads the wrong word of the
        // table can't give the expected result.
        hm.put16(VIEW + 4, c.row == 0x13E994 ? c.ref : 0x7777);
        hm.put16(VIEW + 6, c.row == 0x13E9B0 ? c.ref : 0x7777);
        native_regs_t in = entry_regs();
        in.d[0] = 0xABCD0000 | c.zoom;
        in.d[1] = 0x55550000 | c.centre;
        in.a[0] = VIEW;
        const RowResult r = call(c.row, in);
        native_regs_t want = returned_regs(stack, in);
        want.d[0] = c.d0;
        want.d[1] = 0x55550000 | c.d1;
        if (c.row == 0x13E994) want.d[2] = c.d2;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(r.ram.empty());
    }
}

TEST_F(Leaves, RunListFillWritesEachRunAndStopsAtTheEndMark) {
    constexpr uint32_t LIST = 0x40A200, DEST = HW_LINE_ROWSCROLL_PF1;
    // A run is a value in the high word and a count less one in the low word: 0x12340002 writes
    // 0x1234 three times, 0xABCD0000 writes once.
    hm.put32(LIST, 0x12340002);
    hm.put32(LIST + 4, 0xABCD0000);
    hm.put32(LIST + 8, 0xFFFFFFFF);
    hm.put16(DEST + 8, 0x5555);
    native_regs_t in = entry_regs();
    in.a[0] = DEST;
    in.a[1] = LIST;
    const RowResult r = call(0x16A2F6, in);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(hm.ram16(DEST + 2 * i), 0x1234) << i;
    EXPECT_EQ(hm.ram16(DEST + 6), 0xABCD);
    EXPECT_EQ(hm.ram16(DEST + 8), 0x5555);
    native_regs_t want = returned_regs(stack, in);
    want.a[0] = DEST + 8;
    // A1 ends past the mark, 12 bytes on. D0 still holds the mark, and the low word of D7 has
    // counted down past zero.
    want.a[1] = LIST + 12;
    want.d[0] = 0xFFFFFFFF;
    want.d[7] = (in.d[7] & 0xFFFF0000) | 0xFFFF;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(writes_only(r, {{DEST, DEST + 7}}));
}

TEST_F(Leaves, RunListFillOfAnEmptyListOnlyReadsTheMark) {
    hm.put32(0x40A200, 0xFFFFFFFF);
    native_regs_t in = entry_regs();
    in.a[0] = HW_LINE_ROWSCROLL_PF1;
    in.a[1] = 0x40A200;
    const RowResult r = call(0x16A2F6, in);
    // With no run to count, D7 and A0 keep their values.
    native_regs_t want = returned_regs(stack, in);
    want.a[1] = 0x40A204;
    want.d[0] = 0xFFFFFFFF;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(r.ram.empty());
}

// A list that would write more words than any of its targets holds has lost
// its end mark: the leaf declines before writing.
TEST_F(Leaves, RunListFillDeclinesPastItsTargetSize) {
    // The limit is 2560 words over the whole list: a count field of 2559 fills it exactly, a
    // further run of one word goes over, and two runs of 1280 fit. 0x0001FFFF alone would write
    // 65536 words.
    struct Case {
        std::vector<uint32_t> runs;
        bool declines;
    } cases[] = {
        {{0x00010000 | 2559}, false},
        {{0x00010000 | 2559, 0x00020000}, true},
        {{0x0001FFFF}, true},
        {{0x00010000 | 1279, 0x00020000 | 1279}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runs.size());
        uint32_t at = 0x40A200;
        for (uint32_t run : c.runs) hm.put32(at, run), at += 4;
        hm.put32(at, 0xFFFFFFFF);
        native_regs_t in = entry_regs();
        in.a[0] = HW_PF1;
        in.a[1] = 0x40A200;
        const RowResult r = call_row(0x16A2F6, stack, in);
        if (c.declines) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            EXPECT_TRUE(r.done());
            EXPECT_EQ(r.regs.a[0], HW_PF_RAM + 2 * 2560);
        }
    }
}

TEST_F(Leaves, TopBitsOfAllVisibleLines) {
    constexpr uint32_t TABLE = HW_LINE_SPRITE_PRIO;
    for (uint32_t row : {0x1766B6u, 0x1766BEu}) {
        SCOPED_TRACE(hex(row));
        fill_ram16(TABLE, 233, 0x8001, 0x2F03);
        native_regs_t in = entry_regs();
        in.a[0] = TABLE;
        const RowResult r = call(row, in);
        // Both rows keep the low 14 bits and replace the top two: 0x8001 becomes 0x4001 with the
        // first row and 0x0001 with the second.
        const uint16_t top = row == 0x1766B6 ? 0x4000 : 0;
        for (uint32_t i = 0; i < 232; i++)
            ASSERT_EQ(hm.ram16(TABLE + 2 * i), uint16_t(((0x8001 + 0x2F03 * i) & 0x3FFF) | top)) << i;
        EXPECT_EQ(hm.ram16(TABLE + 2 * 232), uint16_t(0x8001 + 0x2F03 * 232));
        native_regs_t want = returned_regs(stack, in);
        want.d[0] = (in.d[0] & 0xFFFF0000) | ((0x8001 & 0x3FFF) | top);
        want.d[1] = (in.d[1] & 0xFFFF0000) | top;
        want.d[7] = in.d[7] | 0xFFFF;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// Index D7 down to D6 (signed, at least once); D7 ends at the index after the last.
TEST_F(Leaves, Bit13OverARangeOfLines) {
    constexpr uint32_t TABLE = 0x625010;
    struct Case {
        int16_t from, to;
        std::vector<int> touched;
    } cases[] = {
        {5, 2, {5, 4, 3, 2}},
        {1, 4, {1}},
        {3, 3, {3}},
        {0, -2, {0, -1, -2}},
    };
    for (uint32_t row : {0x1766DAu, 0x1766EEu}) {
        const bool set = row == 0x1766EE;
        for (const Case& c : cases) {
            SCOPED_TRACE(hex(row) + " from " + std::to_string(c.from));
            // The seeds hold bit 13 in the opposite state, clear in 0x0100 + i for the setting row
            // and set in 0x2F00 + i for the clearing row, so each touched word differs by 0x2000
            // and its neighbours must not.
            for (int i = -4; i < 8; i++) hm.put16(TABLE + uint32_t(2 * i), uint16_t(set ? 0x0100 + i : 0x2F00 + i));
            native_regs_t in = entry_regs();
            in.a[0] = TABLE;
            in.d[7] = 0x77770000 | uint16_t(c.from);
            in.d[6] = 0x66660000 | uint16_t(c.to);
            const RowResult r = call(row, in);
            for (int i = -4; i < 8; i++) {
                const bool hit = std::find(c.touched.begin(), c.touched.end(), i) != c.touched.end();
                const uint16_t was = uint16_t(set ? 0x0100 + i : 0x2F00 + i);
                EXPECT_EQ(hm.ram16(TABLE + uint32_t(2 * i)), hit ? uint16_t(was ^ 0x2000) : was) << i;
            }
            native_regs_t want = returned_regs(stack, in);
            const int last = c.touched.back();
            want.d[1] = (in.d[1] & 0xFFFF0000) | uint16_t((set ? 0x0100 + last : 0x2F00 + last) ^ 0x2000);
            // For 5 down to 2 the last index is 2, so D1 holds that line's new word and D7 ends at
            // 1. For 0 down to -2 it ends at 0xFFFD.
            want.d[7] = 0x77770000 | uint16_t(last - 1);
            EXPECT_TRUE(same_regs(r.regs, want));
        }
    }
}

// With D6 at -32768 no index is below it: the 68k loop never ends. A range
// longer than a line table is no line range either.
TEST_F(Leaves, Bit13RangeWithoutEndOrBeyondATableDeclines) {
    // A falling range has from - to + 1 indices, and 256 is the most accepted: 255 to 0 passes,
    // 256 to 0 has 257 and declines. The words are signed, so 0xFFFF to 0xFF00 means -1 to -256,
    // again 256.
    struct Case {
        uint16_t from, to;
        bool declines;
    } cases[] = {
        {4, 0x8000, true}, {0x8000, 0x8000, true}, {255, 0, false}, {256, 0, true}, {0xFFFF, 0xFF00, false},
        {300, 45, false},  {301, 45, true},  // the length counts, not where the range lies
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.from) + " to " + hex(k.to));
        native_regs_t in = entry_regs();
        in.a[0] = 0x625010;
        in.d[7] = k.from;
        in.d[6] = k.to;
        const RowResult r = call_row(0x1766EE, stack, in);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            EXPECT_TRUE(r.done());
        }
    }
}

}  // namespace

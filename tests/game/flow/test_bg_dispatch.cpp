// The background dispatcher and the zone start routines, through their rows.
#include <algorithm>

#include "game/core/hw.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/flow/flow_ram.h"
#include "game/flow/fn_1454FC.h"
#include "tests/game/flow/persp_model.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;
using namespace persp_model;

// Word the ceiling program compares with playfield 2's scroll Y. When the two are equal it draws
// nothing, so a test that wants output must make them differ.
constexpr uint32_t PF2_PREV_Y = 0x40C1F0;
constexpr uint32_t LIST = 0x145800;  // a zone's background list in ROM
constexpr uint32_t CODE = 0x150000;  // fabricated program code
// Program installed before each dispatch, distinct from CODE so that a taken pair can be told from
// one left waiting.
constexpr uint32_t CURRENT = 0x151000;

// Sets up one dispatcher call at 0x1454FC. The dispatcher compares playfield 1's scroll X with the
// position under the cursor; when it is reached, the pair's routine becomes the program and the
// cursor moves on 8 bytes. It then acts on the program, either by the words found there or by its
// address. Tests write the words with code(), then the pair with list(), then the scroll, and
// check RAM together with the registers handed back to the caller.
class BgDispatch : public GameTest {
protected:
    StackCall stack;
    // Writes the words one after another from `at`, which is a copy, so the caller's address is
    // unchanged.
    void code(uint32_t at, std::initializer_list<uint16_t> words) {
        for (uint16_t w : words) {
            hm.poke_rom16(at, w);
            at += 2;
        }
    }
    // A list whose second pair is due at `position`, the cursor on it.
    void list(int32_t position, uint32_t routine) {
        hm.poke_rom32(LIST, 0);
        hm.poke_rom32(LIST + 4, 0x1111);
        hm.poke_rom32(LIST + 8, uint32_t(position));
        hm.poke_rom32(LIST + 12, routine);
        // The cursor starts on the second pair, so a taken pair leaves it at LIST + 16 and a
        // waiting one at LIST + 8. The first pair's routine, 0x1111, is odd and would show if the
        // dispatcher read from the list's start.
        hm.put32(RAM_BG_CURSOR, LIST + 8);
        hm.put32(RAM_BG_PROGRAM, CURRENT);
        // The standing program is a bare return, so a call that takes no pair still has something
        // to run and changes nothing.
        code(CURRENT, {0x4E75});
    }
};

TEST_F(BgDispatch, PairIsTakenOnceTheScrollReachesItsPosition) {
    code(CODE, {0x4E75});
    // Equality already counts as reached. An unsigned compare would get the last two cases
    // backwards: -1 would read as 0xFFFFFFFF and pass 1, while 0x7FFFFFFF would fall short of
    // 0x80000000.
    struct Case {
        int32_t scroll, position;
        bool taken;
    } cases[] = {{0x00FFFFFF, 0x01000000, false}, {0x01000000, 0x01000000, true}, {0x01000001, 0x01000000, true},
                 {-5, -4, false}, {-4, -4, true},
                 // Compared signed across the sign change.
                 {-1, 1, false}, {0x7FFFFFFF, INT32_MIN, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(uint32_t(c.scroll)));
        list(c.position, CODE);
        hm.put32(RAM_PF1_SCROLL_X, uint32_t(c.scroll));
        native_regs_t in = entry_regs();
        const RowResult r = call_row(0x1454FC, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_EQ(hm.ram32(RAM_BG_PROGRAM), c.taken ? CODE : CURRENT);
        EXPECT_EQ(hm.ram32(RAM_BG_CURSOR), c.taken ? LIST + 16 : LIST + 8);
        native_regs_t out = returned_regs(stack, in);
        // D0 holds the examined position whether or not the pair was taken, and A0 the program
        // that was run, new or standing.
        out.d[0] = uint32_t(c.position);
        out.a[0] = c.taken ? CODE : CURRENT;
        EXPECT_TRUE(same_regs(r.regs, out));
        if (!c.taken) {
            EXPECT_TRUE(r.ram.empty());
        }
    }
}

// What the dispatcher makes of a program's first words.
TEST_F(BgDispatch, CodePatterns) {
    // `nothing` leaves the pair's routine as the program, `stores` replaces it with the long
    // inside the program's own words, and `declines` means the row gives the call up without
    // having changed anything.
    enum Outcome { nothing, stores, declines };
    // 0x2B7C is the 68k's move of a long constant to an offset from A5, and offset 0x3386 is where
    // the program pointer lies, so 0x0015, 0x2468 stores 0x00152468. Short branches count from the
    // word after them: 0x6004 at CODE reaches CODE + 6, and 0x60D4 at CODE + 0x20 goes back 0x2C
    // bytes from CODE + 0x22 to CODE - 0x0A. One such branch is followed, a second is not.
    struct Case {
        const char* what;
        uint32_t routine;
        std::vector<uint16_t> words;  // at the examined address
        Outcome outcome;
        bool prefixed = false;
    } cases[] = {
        {"return", CODE, {0x4E75}, nothing},
        {"store", CODE, {0x2B7C, 0x0015, 0x2468, 0x3386, 0x4E75}, stores},
        {"store of 0", CODE, {0x2B7C, 0x0000, 0x0000, 0x3386, 0x4E75}, declines},
        {"store elsewhere", CODE, {0x2B7C, 0x0015, 0x2468, 0x3388, 0x4E75}, declines},
        {"store without return", CODE, {0x2B7C, 0x0015, 0x2468, 0x3386, 0x4E71}, declines},
        {"store ending on the program's last word", 0x1FFFF6, {0x2B7C, 0x0015, 0x2468, 0x3386, 0x4E75}, stores},
        {"branch to return", CODE, {0x6004, 0x0000, 0x0000, 0x4E75}, nothing},
        {"branch back to a store", CODE + 0x20, {0x60D4}, stores},
        {"branch to a branch", CODE, {0x6002, 0x0000, 0x6002, 0x4E75, 0x4E75}, declines},
        {"long branch", CODE, {0x6000, 0x0002, 0x4E75}, declines},
        // The odd target's word would read as a return.
        {"branch to an odd address", CODE, {0x6001, 0x004E, 0x7500}, declines},
        {"other code", CODE, {0x4E71, 0x4E75}, declines},
        {"odd address", CODE + 1, {}, declines},
        {"past the program", 0x200000, {}, declines},
        {"prefixed return", 0x148684, {0x4E75}, nothing, true},
        {"prefixed store", 0x15B180, {0x2B7C, 0x0015, 0x2468, 0x3386, 0x4E75}, stores, true},
        {"prefixed other", 0x160A60, {0x4E71}, declines, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases share CODE, so words of the previous one must go first. The range also covers
        // CURRENT and the backward branch's target, which is why both are written after the fill.
        std::fill(hm.rom.begin() + 0x148000, hm.rom.begin() + 0x162000, 0);
        code(CODE - 0x0A, {0x2B7C, 0x0015, 0x2468, 0x3386, 0x4E75});  // the target of the backward branch
        list(0, c.routine);
        // A prefixed program is examined from 6 bytes in, after its velocity copy. For the odd
        // routine the address is rounded down, though that case has no words to write.
        uint32_t at = (c.routine & ~1u) + (c.prefixed ? 6 : 0);
        // A return where the velocity copy stands: read from its first word, a
        // prefixed program would be one that does nothing.
        if (c.prefixed) hm.poke_rom16(c.routine, 0x4E75);
        if (c.routine < 0x200000)
            for (uint16_t w : c.words) hm.poke_rom16(at, w), at += 2;
        hm.put32(RAM_PF1_SCROLL_X, 0x10);
        // The velocity and its copy start out different, so the copy changes only if the prefix
        // was carried out.
        hm.put32(RAM_SCROLL_VEL_Y, 0xFFFE8000);
        hm.put32(BG_VEL_Y_COPY, 0x12345678);
        native_regs_t in = entry_regs();
        const RowResult r = call_row(0x1454FC, stack, in);
        if (c.outcome == declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        // A stored program takes over the pointer but is not entered in this call: A0 still holds
        // the routine that did the storing.
        EXPECT_EQ(hm.ram32(RAM_BG_PROGRAM), c.outcome == stores ? 0x00152468u : c.routine);
        EXPECT_EQ(hm.ram32(RAM_BG_CURSOR), LIST + 16);
        EXPECT_EQ(hm.ram32(BG_VEL_Y_COPY), c.prefixed ? 0xFFFE8000u : 0x12345678u);
        native_regs_t out = returned_regs(stack, in);
        out.d[0] = 0;
        out.a[0] = c.routine;
        EXPECT_TRUE(same_regs(r.regs, out));
    }
}

TEST_F(BgDispatch, Playfield4OffAndPaletteSpecials) {
    // D0 takes the pair's position, then loses its low byte.
    list(0x000123AB, 0x14C4A6);
    hm.put32(RAM_PF1_SCROLL_X, 0x00020000);
    // Starts nonzero so that the clearing shows.
    hm.put8(RAM_PF4_FLAGS, 0x7F);
    native_regs_t in = entry_regs();
    RowResult r = call_row(0x1454FC, stack, in);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    EXPECT_EQ(hm.ram8(RAM_PF4_FLAGS), 0);
    native_regs_t out = returned_regs(stack, in);
    out.d[0] = 0x00012300;
    // Here A0 ends on the flag byte's address, not on the routine as in the other cases.
    out.a[0] = RAM_PF4_FLAGS;
    EXPECT_TRUE(same_regs(r.regs, out));

    // The blend program queues its eighteen blocks and keeps the dispatcher's D0 and A0.
    for (uint32_t routine : {0x14C04Eu, 0x14C464u}) {
        SCOPED_TRACE(hex(routine));
        list(0, routine);
        // The queue must be emptied for each routine, or the second would append to the first
        // one's blocks and both the count and the first entry would be wrong.
        hm.put16(PAL_QUEUE_COUNT, 0);
        r = call_row(0x1454FC, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), routine == 0x14C04E ? 18 : 1);
        EXPECT_EQ(hm.ram32(PAL_QUEUE + 2), routine == 0x14C04E ? PAL_BLEND_B : PAL_BLEND_A);
        out = returned_regs(stack, in);
        out.d[0] = 0;
        out.a[0] = routine;
        EXPECT_TRUE(same_regs(r.regs, out));
    }
}

// Ceiling perspective of playfield 2.
class Ceiling : public BgDispatch {
protected:
    static constexpr uint32_t COLUMNS = 0x629200;
    // Filler that differs by table and by entry, so a write to the wrong place shows, as does a
    // byte that should have been kept. For COLUMNS, entry 3 is 0x2920 ^ 0x0303 = 0x2A23.
    uint16_t was(uint32_t table, uint32_t i) const { return uint16_t((table >> 4) ^ (i * 0x101)); }
    RowResult run(int16_t y, int16_t prev, uint16_t offset, native_regs_t in = entry_regs()) {
        // The largest signed position keeps the pair waiting, so the standing program runs. It
        // must be set after list(), which installs CURRENT.
        list(0x7FFFFFFF, 0);
        hm.put32(RAM_BG_PROGRAM, 0x14BF88);
        hm.put16(RAM_PF2_SCROLL_Y, uint16_t(y));
        hm.put16(PF2_PREV_Y, uint16_t(prev));
        hm.put16(RAM_LINE_OFFSET, offset);
        for (uint32_t t : {HW_LINE_ROWSCROLL_PF2, HW_LINE_ZOOM_PF2, COLUMNS})
            for (uint32_t i = 0; i < 280; i++) hm.put16(t + 2 * i, was(t, i));
        return call_row(0x1454FC, stack, in);
    }
    void check(int16_t y, uint16_t offset) {
        SCOPED_TRACE("y " + std::to_string(y) + " offset " + hex(offset));
        native_regs_t in = entry_regs();
        // A previous scroll one pixel away is enough to count as moved and make the program draw.
        const RowResult r = run(y, int16_t(y + 1), offset, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        // The line offset is in bytes and the tables hold words, so 0x30 shifts everything by 24
        // entries.
        const uint32_t o = offset / 2;
        // The ceiling's first range may run past line 255 into the next table.
        std::vector<uint16_t> rows(280), zooms(280);
        for (uint32_t i = 0; i < 280; i++) rows[i] = was(HW_LINE_ROWSCROLL_PF2, i), zooms[i] = was(HW_LINE_ZOOM_PF2, i);
        // Fills lines s to e, both included, in whichever direction e lies. The phase is 16.16
        // fixed point and its high word is the row's y: with step 0x15555, three steps give
        // 0x3FFFF, so the fourth line still has y 3. The end test follows the write, so s equal to
        // e draws one line.
        auto gradient = [&](int32_t s, int32_t e, uint32_t step) {
            uint32_t phase = 0;
            for (int32_t line = s;; line += e >= s ? 1 : -1) {
                const Row row = model_row(int16_t(phase >> 16), 1);
                rows[o + line] = row.word;
                // Only the zoom word's high byte is replaced; the low byte keeps what was there.
                zooms[o + line] = uint16_t((row.z & 0xFF) << 8 | (zooms[o + line] & 0xFF));
                phase += step;
                if (line == e) break;
            }
        };
        const int32_t t = -y;
        const int32_t second = t > 15 ? t - 16 : 0;
        if (t > 15) gradient(t - 16, 0, 0x15555);
        gradient(second, 231, 0);
        for (uint32_t i = 0; i < 280; i++) {
            ASSERT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + 2 * i), rows[i]) << i;
            ASSERT_EQ(hm.ram16(HW_LINE_ZOOM_PF2 + 2 * i), zooms[i]) << i;
        }
        const int32_t m = t;
        uint16_t last = 0;
        for (int32_t line = 0; line < 256; line++) {
            const int32_t at = line - int32_t(o);
            uint16_t want = was(COLUMNS, uint32_t(line));
            // 128 columns from the offset are written: those below m get a value rising by one
            // every eight, the rest 0. With m = 17, column 0 gives (111 >> 3) + 28 = 41 and column
            // 16 gives 43. With m = 200, column 0 gives (-72 >> 3) + 28 = 19, which needs a shift
            // that keeps the sign.
            if (at >= 0 && at < 128) want = at < std::clamp(m, 0, 128) ? uint16_t(((at - m + 128) >> 3) + 28) : 0;
            if (at == 0) last = want;
            ASSERT_EQ(hm.ram16(COLUMNS + 2 * uint32_t(line)), want) << line;
        }
        EXPECT_EQ(hm.ram32(RAM_BG_PROGRAM), 0x14BF88u);
        EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), 0u);
        EXPECT_EQ(hm.ram16(RAM_LINEFX_MODE), 1);
        native_regs_t out = returned_regs(stack, in);
        // D0 keeps the high word of the waiting position, 0x7FFF, over the value of the first
        // column. D7's low word is a loop counter run out to -1.
        out.d[0] = 0x7FFF0000 | last;
        out.d[1] = (in.d[1] & 0xFFFF0000) | uint16_t(m);
        out.d[7] = in.d[7] | 0xFFFF;
        out.a[0] = HW_LINE_ROWSCROLL_PF2 + offset;
        out.a[1] = COLUMNS + offset;
        EXPECT_TRUE(same_regs(r.regs, out));
    }
};

TEST_F(Ceiling, UnmovedScrollDrawsNothingButKeepsTheProgram) {
    native_regs_t in = entry_regs();
    const RowResult r = run(-40, -40, 0, in);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    // The program pointer is the one place written even though nothing is drawn.
    EXPECT_TRUE(writes_only(r, {{RAM_BG_PROGRAM, RAM_BG_PROGRAM + 3}}));
    native_regs_t out = returned_regs(stack, in);
    out.d[0] = 0x7FFF0000 | uint16_t(-40);
    out.a[0] = 0x14BF88;
    EXPECT_TRUE(same_regs(r.regs, out));
}

TEST_F(Ceiling, RangesAndColumnsByScroll) {
    // The scrolls sit on the edges: 15, 16 and 17 around the start of the sloped range, 127 and
    // 128 around a full set of columns, and 40 for a negative m, which leaves all columns 0. With
    // offset 0x30, -271 reaches entry 24 + 255 = 279, the last of the 280 compared.
    for (uint16_t offset : {uint16_t(0), uint16_t(0x30)})
        for (int16_t y : {int16_t(0), int16_t(-200), int16_t(-15), int16_t(-16), int16_t(-17), int16_t(-127),
                          int16_t(-128), int16_t(40), int16_t(-271)})
            check(y, offset);
}

// Here the first range would start at 272 - 16 = 256, one past the last line.
TEST_F(Ceiling, CeilingPastTheLineTablesDeclines) { EXPECT_TRUE(declined_clean(run(-272, 0, 0))); }

TEST_F(BgDispatch, ZoneClearByTheZonesRoutine) {
    // Two addresses select special behaviour, nothing for zone 3 and both playfields for zone 5.
    // The other zones get addresses of their own, and the cases show that any such address clears
    // playfield 1 alone.
    for (uint32_t z = 0; z < 28; z++) hm.poke_rom32(BG_ROM_ZONE_CLEARS + 4 * z, z == 3 ? 0x145666 : z == 5 ? 0x145670 : 0x145700 + 2 * z);
    struct Case {
        uint16_t zone;
        bool pf1, pf2;
    } cases[] = {{3, false, false}, {5, true, true}, {0, true, false}, {27, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        hm.put16(RAM_ZONE, c.zone);
        // Both markers are renewed for each case, since an earlier case may have cleared them.
        hm.put32(0x610040, 0x11111111);
        hm.put32(0x611040, 0x22222222);
        native_regs_t in = entry_regs();
        const RowResult r = call_row(0x145654, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_EQ(hm.ram32(0x610040), c.pf1 ? 0u : 0x11111111u);
        EXPECT_EQ(hm.ram32(0x611040), c.pf2 ? 0u : 0x22222222u);
        if (!c.pf1) {
            EXPECT_TRUE(r.ram.empty());
        }
        native_regs_t out = returned_regs(stack, in);
        out.d[0] = (in.d[0] & 0xFFFF0000) | c.zone;
        // Rebuilds the zone's table entry from its low three bytes, the top one being 0 in each
        // address written above.
        out.a[0] = hm.rom[BG_ROM_ZONE_CLEARS + 4 * c.zone + 1] << 16 | hm.rom[BG_ROM_ZONE_CLEARS + 4 * c.zone + 2] << 8 | hm.rom[BG_ROM_ZONE_CLEARS + 4 * c.zone + 3];
        EXPECT_TRUE(same_regs(r.regs, out));
    }
    // The table has 28 entries, so zone 28 is the first index past it.
    hm.put16(RAM_ZONE, 28);
    EXPECT_TRUE(declined_clean(call_row(0x145654, stack, entry_regs())));
}

TEST_F(BgDispatch, ScrollResetLoadsTheZonesScript) {
    constexpr uint32_t SCRIPT = 0x16B100;
    for (uint32_t z = 0; z < 28; z++) hm.poke_rom32(BG_ROM_ZONE_SCROLL + 4 * z, SCRIPT + 0x10 * z);
    hm.put16(RAM_ZONE, 6);
    // Scripts are 0x10 bytes apart, so zone 6 starts at 0x60.
    const uint32_t s = SCRIPT + 0x60;
    hm.poke_rom32(s, 0x00018000);
    // -13 as a signed word. The vertical velocity comes out as this times 16: -208, or 0xFFFFFF30.
    hm.poke_rom16(s + 4, 0xFFF3);
    hm.poke_rom16(s + 6, 99);
    // The fill reaches beyond both ends of the block to be cleared, so clearing too much shows as
    // well as too little.
    for (uint32_t a = 0x40C200; a < RAM_PF3_LIMIT; a += 4) hm.put32(a, 0xA5A5A5A5);
    for (uint32_t a = 0x402254; a < RAM_TEXT_SCROLL_Y; a += 4) hm.put32(a, 0x5A5A5A5A);
    hm.put32(RAM_SCROLL_SCRIPT_STOP, 0xFFFF);
    native_regs_t in = entry_regs();
    const RowResult r = call_row(0x16A310, stack, in);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    for (uint32_t a = 0x40C200; a < RAM_PF3_LIMIT; a += 4) {
        const uint32_t want = a < RAM_LAYER_POS || a >= RAM_LAYER_LIMIT ? 0xA5A5A5A5 : a == RAM_SCROLL_VEL ? 0x00018000 : a == RAM_SCROLL_VEL_Y ? 0xFFFFFF30 : 0;
        EXPECT_EQ(hm.ram32(a), want) << hex(a);
    }
    for (uint32_t a = 0x402254; a < RAM_TEXT_SCROLL_Y; a += 4)
        EXPECT_EQ(hm.ram32(a), a < RAM_PF_SCROLL || a >= RAM_TEXT_SCROLL_X ? 0x5A5A5A5Au : 0u) << hex(a);
    EXPECT_EQ(hm.ram32(RAM_SCROLL_SCRIPT), s);
    // The countdown is loaded with the script's count plus one, 99 giving 100, while the script
    // pointer stays on the script's start.
    EXPECT_EQ(hm.ram16(RAM_SCROLL_SCRIPT_COUNTDOWN), 100);
    EXPECT_EQ(hm.ram16(RAM_SCROLL_SCRIPT_STOP), 0);
    native_regs_t out = returned_regs(stack, in);
    out.a[0] = s;
    out.d[0] = 0xFFFFFF30;
    out.d[7] |= 0xFFFF;
    EXPECT_TRUE(same_regs(r.regs, out));
}

// The registers of the last enabled layer's walk.
TEST_F(BgDispatch, BackgroundTilemapsLeaveTheLastLayersWalk) {
    for (uint32_t n = 0; n < 4; n++) {
        hm.put32(RAM_LAYER_STREAM + 8 * n, 0x40D000 + 0x40 * n);  // cell maps in RAM
        hm.put32(RAM_LAYER_STREAM + 8 * n + 4, 0x16C000 + 0x100 * n);
        // The map's first word is an index into the layer's table of block addresses. Layer 1
        // holds 3, so the long at 0x16C100 + 12 gives block 0x170010. Starting at 2 keeps a plain
        // read of the table's first entry from passing.
        hm.put16(0x40D000 + 0x40 * n, uint16_t(n + 2));
        hm.poke_rom32(0x16C000 + 0x100 * n + 4 * (n + 2), 0x170000 + 0x10 * n);
        // The first block's map: one cell naming its layer.
        hm.poke_rom_bytes(0x170000 + 0x10 * n, {1, 1, 0, 0, 0xC0, 0xDE, 0, uint8_t(n)});
    }
    // Only bit 0 enables a layer, so 3 draws and 2 does not. `last` is the highest layer drawn, or
    // -1 when none is and the registers must come back as they were.
    struct Case {
        uint8_t flags[4];
        int last;
    } cases[] = {{{1, 0, 1, 0}, 2}, {{0, 0, 0, 3}, 3}, {{1, 2, 0, 0}, 0}, {{0, 0, 0, 0}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        for (uint32_t n = 0; n < 4; n++) hm.put8(RAM_LAYER_FLAGS + n, c.flags[n]);
        // Resets the first cell of each playfield, so a layer drawn in an earlier case cannot pass
        // for one drawn now.
        for (uint32_t n = 0; n < 4; n++) hm.put32(HW_PF_RAM + 0x1000 * n, 0x5A5A5A5A);
        native_regs_t in = entry_regs();
        const RowResult r = call_row(0x16A9BC, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        // Every layer with bit 0 of its flags gets its blocks drawn.
        for (uint32_t n = 0; n < 4; n++)
            EXPECT_EQ(hm.ram32(HW_PF_RAM + 0x1000 * n), c.flags[n] & 1 ? 0xC0DE0000 | n : 0x5A5A5A5Au) << n;
        native_regs_t out = returned_regs(stack, in);
        if (c.last >= 0) {
            const uint32_t n = uint32_t(c.last);
            // Layers are walked in ascending order, so the registers are those of the last one
            // drawn: its cell map, block table and block, with D6 and D7 as counters run out to
            // -1.
            out.a[1] = 0x40D000 + 0x40 * n;
            out.a[2] = 0x16C000 + 0x100 * n;
            out.a[0] = 0x170000 + 0x10 * n;
            out.d[0] &= 0xFFFF0000;
            out.d[1] &= 0xFFFF0000;
            out.d[6] |= 0xFFFF;
            out.d[7] |= 0xFFFF;
        }
        EXPECT_TRUE(same_regs(r.regs, out));
    }
}

}  // namespace

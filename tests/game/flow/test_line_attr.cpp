// The line attribute programs, each through its row, at both line offsets.
#include <map>

#include "game/core/hw.h"
#include "game/core/ram.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;

// Calls rows that rewrite per-line attribute words, then compares six line sections and the
// returned registers with an expected image. For the table-driven test, a run fills the sections
// with a known pattern, applies the case's fills to a map of expected words, calls the row and
// compares. The pattern has to be laid down before the call, because both the row and the expected
// image start from it. The second test uses its own formulas, since its row clears bits instead of
// storing fixed values.
constexpr uint32_t SECTIONS[] = {HW_LINE_PRIO_PF1, HW_LINE_PRIO_PF2, HW_LINE_PRIO_PF3, HW_LINE_PRIO_PF4, HW_LINE_SPRITE_PRIO, HW_LINE_MODES};

// Every word of every section tells its section and line, bits 15..4 included.
uint16_t before(uint32_t base, uint32_t i) { return uint16_t(0x8000 | ((base >> 5) & 0x7000) | (i * 0x35 + 0x9)); }

// Lines first to last, both included, counted from the visible top; the offset is added when the
// address is formed. With nibble set, only bits 3..0 change: 0x9ABC with value 8 becomes 0x9AB8.
struct Fill {
    uint32_t base;
    uint32_t first, last;
    bool nibble;  // else a whole word
    uint16_t value;
};
// d0 and d1 are the low words expected on return. The order of fills matters, because the last
// word of the last fill is the default for D1.
struct Case {
    uint32_t row;
    std::vector<Fill> fills;
    uint16_t d0;
    int d1;  // -1: the last word written
};

Fill nib(uint32_t base, uint16_t n, uint32_t first = 0, uint32_t last = 231) { return {base, first, last, true, n}; }
Fill word(uint32_t base, uint16_t w) { return {base, 0, 231, false, w}; }

const std::vector<Fill> ZONE_A = {word(HW_LINE_SPRITE_PRIO, 0xECCC), word(HW_LINE_MODES, 0x02FF), nib(HW_LINE_PRIO_PF3, 8, 0, 114), nib(HW_LINE_PRIO_PF3, 0xA, 115, 231),
                                  nib(HW_LINE_PRIO_PF1, 0xD), nib(HW_LINE_PRIO_PF4, 6)};
const std::vector<Fill> PF2_A = {nib(HW_LINE_PRIO_PF2, 0xA)};

// The ranges for 0x15894E alternate between 0xA and 8 and join end to start from 0 to 231, so
// every visible line has exactly one expected nibble.
const Case CASES[] = {
    {0x148B4C, ZONE_A, 0xECCC, -1},
    {0x160814, ZONE_A, 6, -1},
    {0x148C26, {word(HW_LINE_SPRITE_PRIO, 0x9CCC), word(HW_LINE_MODES, 0x02FF), nib(HW_LINE_PRIO_PF1, 0xE), nib(HW_LINE_PRIO_PF2, 0xA), nib(HW_LINE_PRIO_PF3, 8)}, 8, -1},
    {0x14A562, {nib(HW_LINE_PRIO_PF1, 8), nib(HW_LINE_PRIO_PF3, 6), nib(HW_LINE_PRIO_PF4, 0xA), word(HW_LINE_SPRITE_PRIO, 0xEEEE), word(HW_LINE_MODES, 0x02FF)}, 0xEEEE, 0x02FF},
    {0x14D6E2, PF2_A, 10, -1},
    {0x151D68, PF2_A, 10, -1},
    {0x158758, {nib(HW_LINE_PRIO_PF4, 3), nib(HW_LINE_PRIO_PF3, 4)}, 4, -1},
    {0x15894E,
     {nib(HW_LINE_PRIO_PF1, 0xA, 0, 23), nib(HW_LINE_PRIO_PF1, 8, 24, 52), nib(HW_LINE_PRIO_PF1, 0xA, 53, 71), nib(HW_LINE_PRIO_PF1, 8, 72, 87), nib(HW_LINE_PRIO_PF1, 0xA, 88, 95),
      nib(HW_LINE_PRIO_PF1, 8, 96, 135), nib(HW_LINE_PRIO_PF1, 0xA, 136, 143), nib(HW_LINE_PRIO_PF1, 8, 144, 159), nib(HW_LINE_PRIO_PF1, 0xA, 160, 175),
      nib(HW_LINE_PRIO_PF1, 8, 176, 207), nib(HW_LINE_PRIO_PF1, 0xA, 208, 231)},
     10, -1},
};

class LineAttr : public GameTest {
protected:
    StackCall stack;
    // Writes all 256 words of a section, 24 more than the 232 visible lines, so that a write
    // outside the window shows up.
    void fill_sections(uint16_t offset) {
        hm.put16(RAM_LINE_OFFSET, offset);
        for (uint32_t base : SECTIONS)
            for (uint32_t i = 0; i < 256; i++) hm.put16(base + 2 * i, before(base, i));
    }
};

TEST_F(LineAttr, FillsEveryVisibleLineAndNothingElse) {
    // 0x30 is a byte offset, 24 words: the window becomes words 24 to 255 and ends exactly on the
    // section's last word.
    for (uint16_t offset : {uint16_t(0), uint16_t(0x30)}) {
        for (const Case& c : CASES) {
            SCOPED_TRACE(hex(c.row) + " offset " + hex(offset));
            fill_sections(offset);
            // The expected image: words by address.
            std::map<uint32_t, uint16_t> want;
            uint16_t last = 0;
            for (const Fill& f : c.fills)
                for (uint32_t line = f.first; line <= f.last; line++) {
                    const uint32_t a = f.base + offset + 2 * line;
                    // An address already in the map supplies the earlier fill's result, so
                    // overlapping fills would build on each other in order.
                    const uint16_t was = want.count(a) ? want[a] : before(f.base, (a - f.base) / 2);
                    want[a] = last = f.nibble ? uint16_t((was & 0xFFF0) | f.value) : f.value;
                }
            native_regs_t in = entry_regs();
            const RowResult r = call_row(c.row, stack, in);
            ASSERT_TRUE(returned_to_caller(hm, r, stack));
            // Covers the sections a case does not name as well; they have no entry in the map and
            // must still hold the pattern.
            for (uint32_t base : SECTIONS)
                for (uint32_t i = 0; i < 256; i++) {
                    const uint32_t a = base + 2 * i;
                    ASSERT_EQ(hm.ram16(a), want.count(a) ? want[a] : before(base, i)) << hex(a);
                }
            EXPECT_TRUE(r.mmio.empty());
            native_regs_t out = returned_regs(stack, in);
            out.d[0] = (in.d[0] & 0xFFFF0000) | c.d0;
            // After a nibble fill the last word still carries old bits 15..4, which differ with
            // the offset, so the table cannot hold it as a constant.
            out.d[1] = (in.d[1] & 0xFFFF0000) | (c.d1 < 0 ? last : uint16_t(c.d1));
            EXPECT_TRUE(same_regs(r.regs, out));
        }
    }
}

// Priority nibble 2 on playfield 2, then the top two bits of every playfield 4
// word cleared from the bottom line up.
TEST_F(LineAttr, TopBitsOfPlayfield4ClearedBottomUp) {
    for (uint16_t offset : {uint16_t(0), uint16_t(0x30)}) {
        SCOPED_TRACE(hex(offset));
        fill_sections(offset);
        native_regs_t in = entry_regs();
        const RowResult r = call_row(0x14F3B4, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        for (uint32_t i = 0; i < 256; i++) {
            const bool visible = i >= offset / 2u && i < offset / 2u + 232u;
            const uint16_t p2 = before(HW_LINE_PRIO_PF2, i), p4 = before(HW_LINE_PRIO_PF4, i);
            ASSERT_EQ(hm.ram16(HW_LINE_PRIO_PF2 + 2 * i), visible ? uint16_t((p2 & 0xFFF0) | 2) : p2) << i;
            // The pattern sets bit 15 in every word, so a visible line the row skipped cannot pass
            // by chance.
            ASSERT_EQ(hm.ram16(HW_LINE_PRIO_PF4 + 2 * i), visible ? uint16_t(p4 & 0x3FFF) : p4) << i;
        }
        EXPECT_TRUE(writes_only(r, {{HW_LINE_PRIO_PF2, HW_LINE_PRIO_PF2 + 0x1FF}, {HW_LINE_PRIO_PF4, HW_LINE_PRIO_PF4 + 0x1FF}}));
        native_regs_t out = returned_regs(stack, in);
        // Bottom up, the last word handled is the topmost visible one, word 24 at offset 0x30. D0
        // keeps its new value and A0 its address.
        out.d[0] = (in.d[0] & 0xFFFF0000) | (before(HW_LINE_PRIO_PF4, offset / 2) & 0x3FFF);
        out.d[1] = in.d[1] & 0xFFFF0000;
        // The low word is what a 16-bit counter holds after stepping below zero.
        out.d[7] = in.d[7] | 0xFFFF;
        out.a[0] = HW_LINE_PRIO_PF4 + offset;
        EXPECT_TRUE(same_regs(r.regs, out));
    }
}

}  // namespace

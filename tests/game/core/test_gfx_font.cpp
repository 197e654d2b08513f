// The font in character RAM, glyph uploads, bit planes, and line RAM at start-up.
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "tests/game/core/gfx_fixture.h"

namespace {

using namespace gfx_test;

class Font : public GfxTest {
protected:
    StackCall stack;
    void SetUp() override { rom_font(hm); }
};

TEST_F(Font, WholeFontWithHalvesExchanged) {
    hm.poke_rom32(GFX_FONT + 4 * 2048, 0x12345678);  // the ROM long after the font is not copied
    const RowResult r = call_row(0x005A3A, stack);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(stack)));
    for (uint32_t i = 0; i < 2048; i++) ASSERT_EQ(hm.ram32(GFX_CHAR_RAM + 4 * i), font_long_swapped(i)) << i;
    EXPECT_TRUE(writes_only(r, {{GFX_CHAR_RAM, 0x61FFFF}}));
}

// Glyph c (8 longs at the font + 32c) into slots first + 1 on; glyph and slot
// offsets wrap in 16 bits.
TEST_F(Font, GlyphListIntoSlotsAfterTheFirst) {
    struct Case {
        uint16_t first;
        std::vector<uint16_t> codes;
        std::vector<uint32_t> slots;  // character RAM address of each glyph
    } cases[] = {
        {3, {5, 0, 255}, {GFX_CHAR_RAM + 32 * 4, GFX_CHAR_RAM + 32 * 5, GFX_CHAR_RAM + 32 * 6}},
        {0x7FE, {9, 10}, {GFX_CHAR_RAM + 0xFFE0, GFX_CHAR_RAM}},
        {0, {0x801, 0x8FF}, {GFX_CHAR_RAM + 32, GFX_CHAR_RAM + 64}},
    };
    constexpr uint32_t LIST = 0x40A400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        hm.put16(LIST, uint16_t(c.codes.size() - 1));
        for (uint32_t k = 0; k < c.codes.size(); k++) hm.put16(LIST + 2 + 2 * k, c.codes[k]);
        native_regs_t in = entry_regs();
        in.a[0] = LIST;
        in.d[0] = 0x12340000 | c.first;
        const RowResult r = call_row(0x005A86, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in)));
        std::vector<AddrRange> ranges;
        for (uint32_t k = 0; k < c.codes.size(); k++) {
            for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(hm.ram32(c.slots[k] + 4 * i), font_long_swapped(8 * (c.codes[k] & 0x7FF) + i)) << k;
        }
        uint32_t written = 0;
        for (const RamChange& ch : r.ram) {
            bool inside = false;
            for (uint32_t s : c.slots) inside |= ch.addr >= s && ch.addr < s + 32;
            written += inside;
            EXPECT_TRUE(inside) << hex(ch.addr);
        }
        EXPECT_GT(written, 0u);
    }
}

// Two words of eight 4-bit pixels per row; the first byte gathers bit 1 of
// the nibbles (nibble 0 of the first word first), the second byte bit 0.
TEST_F(Font, PixelRowsIntoTwoBitPlanes) {
    struct Row {
        uint16_t e, f;
        uint8_t first, second;
    } rows[] = {
        {0x0002, 0x0000, 0x80, 0x00}, {0x1000, 0x0000, 0x00, 0x10}, {0x0000, 0x0030, 0x04, 0x04},
        {0xFFFF, 0xFFFF, 0xFF, 0xFF}, {0x2222, 0x1111, 0xF0, 0x0F}, {0x0000, 0x2000, 0x01, 0x00},
        {0x0020, 0x0001, 0x40, 0x08}, {0x0300, 0x0000, 0x20, 0x20}, {0x0000, 0x0101, 0x00, 0x0A},
    };
    constexpr uint32_t SRC = 0x40A500;
    for (uint32_t i = 0; i < 9; i++) {
        hm.put16(SRC + 4 * i, rows[i].e);
        hm.put16(SRC + 4 * i + 2, rows[i].f);
    }
    // Destination unit 3: 48 bytes in; the unit's offset is formed in 16 bits.
    for (uint32_t d1 : {0x66660003u, 0x00001003u}) {
        SCOPED_TRACE(hex(d1));
        hm.put_bytes(GFX_CHAR_RAM + 48, std::vector<uint8_t>(18, 0xEE));
        native_regs_t in = entry_regs();
        in.d[0] = 0x55550001;  // n = 1: 8n + 1 rows
        in.d[1] = d1;
        in.a[0] = SRC;
        const RowResult r = call_row(0x005AB6, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        for (uint32_t i = 0; i < 9; i++) {
            EXPECT_EQ(hm.ram8(GFX_CHAR_RAM + 48 + 2 * i), rows[i].first) << i;
            EXPECT_EQ(hm.ram8(GFX_CHAR_RAM + 48 + 2 * i + 1), rows[i].second) << i;
        }
        native_regs_t want = returned_regs(stack, in);
        want.d[0] = 0x5555FFFF;
        want.d[2] = 0x0A;
        want.d[3] = 0x00;
        want.a[0] = SRC + 36;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(writes_only(r, {{GFX_CHAR_RAM + 48, GFX_CHAR_RAM + 48 + 17}}));
    }
}

class LineRam : public GfxTest {
protected:
    StackCall stack;
    void SetUp() override {
        // Even words with bits 7 and 15 clear, so that the marks' set bits show.
        for (uint32_t i = 0; i < 32; i++) hm.poke_rom16(0x5BF8 + 2 * i, uint16_t(0x1000 + 2 * i));
        fill_ram16(HW_LINE_RAM, 0x8000, 0x0101, 0x0202);
    }
    uint16_t before(uint32_t a) const { return uint16_t(0x0101 + 0x0202 * ((a - HW_LINE_RAM) / 2)); }
};

TEST_F(LineRam, StartUpTablesForBothScreenOrientations) {
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip);
        SetUp();
        hm.put16(RAM_FLIP_SCREEN, flip ? 1 : 0);
        hm.put16(RAM_LINE_OFFSET, 0x5A5A);  // the flip word is read alone, not with the offset after it
        native_regs_t in = entry_regs();
        const RowResult r = call_row(0x005B0C, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        const uint16_t offset = flip ? 0 : 0x30;
        EXPECT_EQ(hm.ram16(RAM_LINE_OFFSET), offset);
        // Marked words: row 255 upright, row 0 flipped (0x6000 the other way round).
        const uint32_t m6000 = flip ? 0x6261FE : HW_LINE_MODES, m7400 = flip ? HW_LINE_SPRITE_CTRL : 0x6275FE;
        const uint32_t m5600 = flip ? HW_LINE_CLIP3 : 0x6257FE, m4600 = flip ? HW_LINE_ROWSEL_PF4 : 0x6247FE;
        for (uint32_t k = 0; k < 8; k++) {
            for (uint32_t n = 0; n < 4; n++) {
                const uint32_t table = HW_LINE_SEC4 + 0x1000 * k + 0x200 * n;
                for (uint32_t line = 0; line < 256; line++) {
                    const uint32_t a = table + 2 * line;
                    const bool filled = flip ? line < 232 : line >= 24;
                    uint16_t want = filled ? uint16_t(0x1000 + 2 * (4 * k + n)) : before(a);
                    if (a == m6000) want = 0x0800;
                    if (a == m7400) want |= 0x80;
                    if (a == m5600) want = 0x6E00;
                    if (a == m4600) want |= 0x8000;
                    ASSERT_EQ(hm.ram16(a), want) << hex(a);
                }
            }
            for (uint32_t i = 0; i < 0x200; i += 2) ASSERT_EQ(hm.ram16(HW_LINE_RAM + 0x200 * k + i), 0x100F + 0x400 * k);
        }
        EXPECT_EQ(hm.ram16(0x621000), before(0x621000));
        native_regs_t want = returned_regs(stack, in);
        want.d[0] = 0x00180000 | hm.ram16(m4600);
        want.d[1] = in.d[1] | 0xFFFF;
        want.d[3] = in.d[3] | 0xFFFF;
        want.a[0] = 0x5C38;
        want.a[1] = 0x621000;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(writes_only(r, {{HW_LINE_RAM, 0x620FFF}, {HW_LINE_SEC4, 0x62BFFF}, {RAM_LINE_OFFSET, 0x4022AB}}));
    }
}

}  // namespace

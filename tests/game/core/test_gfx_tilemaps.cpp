// Run-coded tilemaps and tile blocks, and the block copies in their four
// mirror orders.
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "tests/game/core/gfx_fixture.h"

namespace {

using namespace gfx_test;

constexpr uint32_t MAP_SRC = 0x0A0000;

// A run-coded stream: header, then codes of a word and an optional long.
struct Stream {
    std::vector<uint8_t> bytes;
    Stream& b(uint8_t v) { return bytes.push_back(v), *this; }
    Stream& w(uint16_t v) { return b(uint8_t(v >> 8)).b(uint8_t(v)); }
    Stream& l(uint32_t v) { return w(uint16_t(v >> 16)).w(uint16_t(v)); }
};

class Tilemaps : public GfxTest {
protected:
    RowResult draw_map(const Stream& s, uint32_t dest, uint32_t flags) {
        hm.poke_rom_bytes(MAP_SRC, s.bytes);
        StackCall stack;
        stack.dword(MAP_SRC).dword(dest).dword(flags);
        const RowResult r = call_row(0x0053B2, stack);
        EXPECT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack)));
        return r;
    }
};

// Two rows of five: a counting run that goes on into the next row, a
// two-byte zero run, a literal and a one-cell repeat.
Stream sample_map() {
    Stream s;
    s.b(2).b(5);
    s.w(0x0305).l(0x00070010);
    s.w(0x0101);
    s.w(0x0000).l(0x12345678);
    s.w(0x0200).l(0xCAFE0001);
    return s;
}
const uint32_t SAMPLE_CELLS[2][5] = {
    {0x00070010, 0x00070011, 0x00070012, 0x00070013, 0x00070014},
    {0x00070015, 0, 0, 0x12345678, 0xCAFE0001},
};

TEST_F(Tilemaps, DecodesRunsAcrossRowEndsInEveryMirrorOrder) {
    const uint32_t dest = HW_PF2 + 128 * 2 + 4 * 3;
    for (uint32_t flags : {0x00000000u, 0x40000000u, 0x80000000u, 0xC6000000u, 0x3E000000u, 0x01FFFFFFu}) {
        SCOPED_TRACE(hex(flags));
        const RowResult r = draw_map(sample_map(), dest, flags);
        const bool mx = flags & 0x40000000, my = flags & 0x80000000;
        for (uint32_t y = 0; y < 2; y++) {
            for (uint32_t x = 0; x < 5; x++) {
                const uint32_t at = dest + 128 * (my ? 1 - y : y) + 4 * (mx ? 4 - x : x);
                EXPECT_EQ(hm.ram32(at), SAMPLE_CELLS[y][x] ^ (flags & 0xFE000000)) << y << "," << x;
            }
        }
        EXPECT_TRUE(writes_only(r, {{dest, dest + 19}, {dest + 128, dest + 147}}));
    }
}

// The check that callers run before a decode walks the codes of the map's
// cells only: each code's length decides where the next one starts.
TEST_F(Tilemaps, CodeCheckWalksTheMapsCodes) {
    struct Case {
        const char* what;
        Stream s;
        bool known;
    };
    const Case cases[] = {
        {"every operation it decodes", sample_map(), true},
        {"the last operation, counting down", Stream().b(1).b(2).w(0x0401).l(0x00070010), true},
        {"an unknown operation right after a zero run", Stream().b(1).b(4).w(0x0101).w(0x0501).l(0x00070010), false},
        {"an unknown operation right after a literal", Stream().b(1).b(2).w(0).l(0x00070010).w(0x0500).l(0), false},
        {"a counted code of operation 0", Stream().b(1).b(2).w(0x0001).l(0x00070010), false},
        {"an unknown code after the last cell", Stream().b(1).b(2).w(0x0101).w(0x0500), true},
        {"an unknown operation after a run of two", Stream().b(1).b(3).w(0x0101).w(0x0500).l(0), false},
        {"a zero run of 130 that ends the map", Stream().b(1).b(130).w(0x0181).w(0x0500), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.poke_rom_bytes(MAP_SRC, k.s.bytes);
        EXPECT_EQ(Gfx_TilemapCodesKnown(&ctx, MAP_SRC), k.known);
        hm.poke_rom_bytes(MAP_SRC, std::vector<uint8_t>(k.s.bytes.size(), 0));
    }
}

TEST_F(Tilemaps, CellsWrapInsideTheirMap) {
    Stream s;
    s.b(2).b(4).w(0x0307).l(0x00000100);
    const uint32_t map = HW_PF3, dest = map + 128 * 31 + 4 * 30;
    draw_map(s, dest, 0);
    const uint32_t want[][2] = {{31, 30}, {31, 31}, {31, 0}, {31, 1}, {0, 30}, {0, 31}, {0, 0}, {0, 1}};
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(hm.ram32(map + 128 * want[i][0] + 4 * want[i][1]), 0x100 + i) << i;
    EXPECT_EQ(hm.ram32(HW_PF4), 0u);
}

// Operations other than 1, 3 and 4 repeat their long, a non-zero word of
// operation 0 included.
TEST_F(Tilemaps, CountingRunsStepOnlyTheLowWord) {
    Stream s;
    s.b(1).b(10).w(0x0402).l(0xABCD0001).w(0x0302).l(0x1234FFFE).w(0x0001).l(0xBEEF0007).w(0x0501).l(0x0D0E0F10);
    draw_map(s, HW_PF1, 0);
    const uint32_t want[] = {0xABCD0001, 0xABCD0000, 0xABCDFFFF, 0x1234FFFE, 0x1234FFFF,
                             0x12340000, 0xBEEF0007, 0xBEEF0007, 0x0D0E0F10, 0x0D0E0F10};
    for (uint32_t i = 0; i < 10; i++) EXPECT_EQ(hm.ram32(HW_PF_RAM + 4 * i), want[i]) << i;
}


TEST_F(Tilemaps, TileBlockDecodesIntoWorkRam) {
    struct Case {
        Stream s;
        std::vector<uint32_t> cells;
    } cases[] = {
        // literal, two zero cells, a counting run that fills the block
        {Stream{}.b(3).b(2).b(0).b(9).l(0x11112222).b(1).b(0).b(3).b(1).l(0x00AA0010),
         {0x11112222, 0, 0, 0x00AA0010, 0x00AA0011, 0x00AA0012}},
        // an operation above 4 ends the block early
        {Stream{}.b(2).b(2).b(2).b(0).l(0x5A5A5A5A).b(5).b(0), {0x5A5A5A5A, 0x5A5A5A5A}},
        // a run longer than the block is cut; counting down
        {Stream{}.b(2).b(2).b(4).b(10).l(0x00010001), {0x00010001, 0x00010000, 0x0001FFFF, 0x0001FFFE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells.size());
        for (uint32_t i = 0; i < 8; i++) hm.put32(RAM_TILEDEC + 4 + 4 * i, 0xEEEEEEEE);
        hm.poke_rom_bytes(MAP_SRC, c.s.bytes);
        StackCall stack;
        native_regs_t in = entry_regs();
        in.a[0] = MAP_SRC;
        const RowResult r = call_row(0x0054E8, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        native_regs_t want = returned_regs(stack, in);
        want.a[0] = RAM_TILEDEC;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram16(RAM_TILEDEC), c.s.bytes[0]);
        EXPECT_EQ(hm.ram16(RAM_TILEDEC + 2), c.s.bytes[1]);
        for (uint32_t i = 0; i < c.cells.size(); i++) EXPECT_EQ(hm.ram32(RAM_TILEDEC + 4 + 4 * i), c.cells[i]) << i;
        EXPECT_EQ(hm.ram32(RAM_TILEDEC + 4 + 4 * uint32_t(c.cells.size())), 0xEEEEEEEEu);
    }
}

constexpr uint32_t ORDERS = 0x5616, BLOCK = 0x0A1000;

class BlockCopy : public GfxTest {
protected:
    // Copy orders by index: plain, mirrored x, mirrored y, both, and one unknown.
    void SetUp() override {
        const uint32_t orders[] = {0x5626, 0x5630, 0x563E, 0x5650, 0x1234};
        for (uint32_t i = 0; i < 5; i++) hm.poke_rom32(ORDERS + 4 * i, orders[i]);
    }
    static uint32_t order_of(uint16_t attribute) {
        const uint32_t orders[] = {0x5626, 0x5630, 0x563E, 0x5650};
        return orders[(attribute & 1) + (attribute & 0x80 ? 2 : 0)];
    }
    static uint16_t word_at(uint32_t y, uint32_t x) { return uint16_t(0xB611 + 0x30 * y + x); }
    void block(uint16_t rows, uint16_t cols) {
        hm.poke_rom16(BLOCK, rows);
        hm.poke_rom16(BLOCK + 2, cols);
        for (uint32_t y = 0; y < rows; y++)
            for (uint32_t x = 0; x < cols; x++) hm.poke_rom16(BLOCK + 4 + 2 * (cols * y + x), word_at(y, x));
    }
    // The cells of a 2 x 3 block copied in the given order.
    void expect_block(uint32_t dest, uint32_t order, uint16_t keep, uint16_t flip) {
        const bool mx = order == 0x5630 || order == 0x5650, my = order == 0x563E || order == 0x5650;
        for (uint32_t y = 0; y < 2; y++)
            for (uint32_t x = 0; x < 3; x++)
                EXPECT_EQ(hm.ram16(dest + 128 * y + 2 * x), uint16_t((word_at(my ? 1 - y : y, mx ? 2 - x : x) & keep) ^ flip))
                    << y << "," << x;
    }
};

// The attribute picks the order: 8 x bit 7 + 4 x bit 0, formed in 16 bits.
TEST_F(BlockCopy, AttributeChoosesTheMirrorOrder) {
    struct Case {
        uint16_t attribute;
        uint32_t order;
    } cases[] = {{0x00, 0x5626}, {0x01, 0x5630}, {0x80, 0x563E}, {0x81, 0x5650}, {0x1E, 0x5626}, {0x100, 0x5626}};
    block(2, 3);
    const uint32_t dest = cell(4, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.attribute));
        StackCall stack;
        stack.dword(BLOCK).dword(dest).word(c.attribute);
        const RowResult r = call_row(0x0055C8, stack);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack)));
        expect_block(dest, c.order, 0xFFFF, uint16_t(c.attribute << 8));
        EXPECT_TRUE(writes_only(r, {{dest, dest + 5}, {dest + 128, dest + 133}}));
    }
}

// The register-convention copy keeps tile and vertical flip, saves D0-D6,
// A0-A2 and A6, and leaves its inner call's return address below them.
TEST_F(BlockCopy, MaskedCopySavesRegistersAndDeclinesOnAnUnknownOrder) {
    block(2, 3);
    const uint32_t dest = cell(7, 1);
    for (uint16_t attribute : {0x00, 0x01, 0x80, 0x81}) {
        SCOPED_TRACE(attribute);
        StackCall stack;
        stack.dword(BLOCK).dword(dest).word(attribute);
        const native_regs_t in = entry_regs();
        const RowResult r = call_row(0x005576, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in)));
        expect_block(dest, order_of(attribute), 0x81FF, uint16_t(attribute << 8));
        const uint32_t a7 = stack.entry_a7();
        for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(hm.ram32(a7 - 44 + 4 * i), in.d[i]) << "D" << i;
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(hm.ram32(a7 - 16 + 4 * i), in.a[i]) << "A" << i;
        EXPECT_EQ(hm.ram32(a7 - 4), in.a[6]);
        EXPECT_EQ(hm.ram32(a7 - 48), 0x55A4u);
        EXPECT_TRUE(writes_only(r, {{dest, dest + 5}, {dest + 128, dest + 133}, {a7 - 48, a7 - 1}}));
    }
    StackCall stack;
    stack.dword(BLOCK).dword(dest).word(0x100);
    EXPECT_TRUE(declined_clean(call_row(0x005576, stack)));
}

// Rows and cells are counted after each pass, so 0 stands for 65,536; a block
// larger than the text layer declines in both copies.
TEST_F(BlockCopy, BlocksLargerThanTheTextLayerDecline) {
    struct Case {
        uint16_t rows, cols;
        bool fits;
    } cases[] = {{64, 64, true}, {1, 4096, true}, {65, 64, false}, {0, 1, false}, {1, 0, false}, {2, 2049, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
        hm.poke_rom16(BLOCK, c.rows);
        hm.poke_rom16(BLOCK + 2, c.cols);
        for (uint32_t row : {0x0055C8u, 0x005576u}) {
            StackCall stack;
            stack.dword(BLOCK).dword(GFX_TEXT_RAM).word(0);
            const RowResult r = call_row(row, stack);
            if (c.fits) {
                EXPECT_TRUE(r.done()) << hex(row);
            } else {
                EXPECT_TRUE(declined_clean(r)) << hex(row);
            }
        }
    }
}

TEST_F(BlockCopy, UnknownOrderCopiesPlainInTheTilemapBlockRoutine) {
    block(2, 3);
    enable();
    int32_t step = 0;
    EXPECT_EQ(Gfx_DrawTilemapBlock(&ctx, BLOCK, cell(1, 1), 0x0100, &step), 0);
    expect_block(cell(1, 1), 0x5626, 0xFFFF, 0);
    EXPECT_EQ(step, 128);
    EXPECT_EQ(Gfx_DrawTilemapBlock(&ctx, BLOCK, cell(5, 1), 0x80, &step), 0);
    EXPECT_EQ(step, -128);
}

// One playfield flagged at a time: its 16 blocks of 8 x 8 cells from the
// tilemaps its block list names, taken from its tilemap table by signed
// index; only its own position and scroll words are cleared. Block 0's
// tilemap runs one row into block 1's corner: the blocks go from 15 down to
// 0, so block 0's row is the one left there.
TEST_F(Tilemaps, StageBackgroundsFillFlaggedPlayfields) {
    constexpr uint32_t LIST = 0x40A300, TABLE = 0x0A2040, MAPS = 0x0A3000;
    for (int32_t i = -1; i < 15; i++) {
        // Tilemap i: one literal cell at the block's corner.
        const uint32_t map = MAPS + 16 * uint32_t(i + 1);
        hm.poke_rom32(TABLE + uint32_t(4 * i), map);
        hm.poke_rom_bytes(map, Stream{}.b(1).b(1).w(0).l(0x00300000u + uint32_t(i + 1)).bytes);
    }
    // Tilemap 14 (block 0's): nine rows of one cell, counting up.
    hm.poke_rom_bytes(MAPS + 16 * 15, Stream{}.b(9).b(1).w(0x0308).l(0x0030000F).bytes);
    // Tilemap -1 (block 15's, the first decoded): a run of six counting down
    // for its one cell; the rest of the run ends with the block.
    hm.poke_rom_bytes(MAPS, Stream{}.b(1).b(1).w(0x0405).l(0x00300000).bytes);
    for (uint32_t d = 0; d < 16; d++) hm.put16(LIST + 2 * d, uint16_t(14 - d));
    enable();
    // The byte after the four flags has bit 0 set: there is no fifth playfield.
    hm.put8(RAM_SCROLL_SCRIPT, 0x01);
    hm.put16(RAM_SCROLL_VEL, 0x9ABC);
    hm.put16(RAM_TEXT_SCROLL_X, 0xDEF0);
    for (uint32_t pf = 0; pf < 4; pf++) {
        SCOPED_TRACE(pf + 1);
        for (uint32_t k = 0; k < 4; k++) {
            hm.put8(RAM_LAYER_FLAGS + k, k == pf ? 0x01 : 0xFE);
            hm.put16(RAM_LAYER_POS + 8 * k, uint16_t(0x1230 + k));
            hm.put16(0x40C206 + 8 * k, uint16_t(0x4320 + k));  // the word after the position
            hm.put16(RAM_PF_SCROLL + 8 * k, uint16_t(0x5670 + k));
            hm.put32(RAM_LAYER_STREAM + 8 * k, k == pf ? LIST : 0x40A400);
            hm.put32(0x40C268 + 8 * k, k == pf ? TABLE : 0x0A2080);
            hm.put32(HW_PF_RAM + 0x1000 * k, 0xEEEEEEEE);
        }
        Stage_UploadBgTilemaps(&ctx);
        const uint32_t dest = HW_PF_RAM + 0x1000 * pf;
        for (uint32_t d = 0; d < 16; d++) {
            const uint32_t at = dest + 128 * 8 * (d % 4) + 4 * 8 * (d / 4);
            EXPECT_EQ(hm.ram32(at), d == 1 ? 0x00300017u : 0x00300000u + (15 - d)) << d;
        }
        EXPECT_EQ(hm.ram32(dest + 128 * 7), 0x00300016u) << "block 0's own last row";
        for (uint32_t k = 0; k < 4; k++) {
            EXPECT_EQ(hm.ram16(RAM_LAYER_POS + 8 * k), k == pf ? 0 : 0x1230 + k) << k;
            EXPECT_EQ(hm.ram16(0x40C206 + 8 * k), 0x4320 + k) << k;
            EXPECT_EQ(hm.ram16(RAM_PF_SCROLL + 8 * k), k == pf ? 0 : 0x5670 + k) << k;
            if (k != pf) {
                EXPECT_EQ(hm.ram32(HW_PF_RAM + 0x1000 * k), 0xEEEEEEEEu) << k;
            }
        }
        EXPECT_EQ(hm.ram16(RAM_SCROLL_VEL), 0x9ABC);
        EXPECT_EQ(hm.ram16(RAM_TEXT_SCROLL_X), 0xDEF0);
    }
}

}  // namespace

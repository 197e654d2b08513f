// The zoom views of playfields 1 and 3 and the line-RAM enable bit: which
// view table the flip picks, the 16.16 scroll with its carry-free word adds,
// the single line zoom word, and the enable block written from its first word.
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/flow/flow_ram.h"
#include "game/flow/fn_13E7EE.h"

#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;


class ZoomViews : public GameTest {
protected:
    StackCall stack;
};

// ---- enable block ---------------------------------------------------------------------------

TEST_F(ZoomViews, EnableBlockTakesItsFirstWordIntoEveryWord) {
    struct Case {
        uint32_t row;
        uint8_t flip;
        int16_t offset;
        uint16_t first, want;
        uint32_t block;
        uint16_t base;
    } cases[] = {
        {0x13E7EE, 0, 0, 0x0004, 0x0005, HW_LINE_ZOOM_ENABLE_UPRIGHT, 48},
        {0x13E7EE, 1, 0, 0x8001, 0x8001, HW_LINE_ZOOM_ENABLE, 462},
        {0x13E8A2, 0, 0x400, 0x0005, 0x0001, 0x620C02, 48},
        {0x13E8A2, 0xFF, -0x200, 0xFFFF, 0xFFFB, 0x620600, 462},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.row) + " flip " + std::to_string(c.flip) + " offset " + std::to_string(c.offset));
        hm.put8(RAM_FLIP_SCREEN, c.flip);
        hm.put16(RAM_LINE_OFFSET, uint16_t(c.offset));
        hm.put16(RAM_LINE_BASE, 0x1234);
        // The rest of the block holds other values, and the words around it must stay.
        for (uint32_t i = 0; i < 233; i++) hm.put16(c.block - 2 + 2 * i, uint16_t(0x7100 + i));
        hm.put16(c.block, c.first);
        native_regs_t in = entry_regs();
        const RowResult r = call_row(c.row, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in)));
        EXPECT_EQ(hm.ram16(RAM_LINE_BASE), c.base);
        for (uint32_t i = 0; i < 231; i++) ASSERT_EQ(hm.ram16(c.block + 2 * i), c.want) << i;
        EXPECT_EQ(hm.ram16(c.block - 2), 0x7100);
        EXPECT_EQ(hm.ram16(c.block + 2 * 231), 0x7100 + 232);
        EXPECT_TRUE(writes_only(r, {{c.block, c.block + 2 * 231 - 1}, {RAM_LINE_BASE, RAM_LINE_BASE + 1}}));
        EXPECT_TRUE(r.mmio.empty());
    }
}

// ---- zoom views -----------------------------------------------------------------------------

struct Playfield {
    const char* name;
    uint32_t view, table, table_flipped, scroll, line_zoom, layer_pos;
};
constexpr Playfield PF1{"pf1", RAM_ZOOM_PF1, 0x13E9C8, 0x13E9D0, RAM_PF1_SCROLL_X, HW_LINE_ZOOM_PF1, RAM_PF1_POS_X};
constexpr Playfield PF3{"pf3", RAM_ZOOM_PF3, 0x13E9D8, 0x13E9E0, RAM_PF3_SCROLL_X, HW_LINE_ZOOM_PF3, RAM_PF3_POS_X};

TEST_F(ZoomViews, ZoomScrollsByTheViewTableOfTheFlip) {
    // Four view tables that differ in every word, so a wrong table or a
    // swapped word shows: {x offset, y offset, x reference, y reference}.
    const uint32_t tables[] = {0x13E9C8, 0x13E9D0, 0x13E9D8, 0x13E9E0};
    for (uint32_t k = 0; k < 4; k++) {
        hm.poke_rom16(tables[k] + 0, uint16_t(0x0010 + k));
        hm.poke_rom16(tables[k] + 2, uint16_t(0x0020 + 2 * k));
        hm.poke_rom16(tables[k] + 4, uint16_t(0x00A0 + 0x10 * k));
        hm.poke_rom16(tables[k] + 6, uint16_t(0x0070 + 0x08 * k));
    }
    struct Case {
        const char* what;
        uint8_t flip;
        int16_t dx, dy;  // reference minus centre
        uint16_t add_x, add_y, zoom_x, zoom_y;
        // The scrolls before the table's offsets and the adds reach their high
        // words. Playfield 3's x goes through the shared leaf: its scale is
        // unsigned and its offset a long add across the exchanged halves, so
        // a wrapping high word carries 1 into the low word.
        uint32_t x_pf1, x_pf3, y_product;
        uint16_t line_word;
        int16_t line_base;  // the zoom word's byte offset, taken signed
    } cases[] = {
        // 112 x (256 - 64) << 8; 33 x 48 << 9.
        {"upright", 0, 112, 48, 5, 7, 0x40, 0x20, 0x00540000, 0x00540000, 0x000C6000, 0x4020, 48},
        // -16 x 192 << 8; 256 x -1 << 9: the high words wrap.
        {"negative", 1, -16, -1, 0xFFFF, 0x8000, 0x40, 0xFF, 0xFFF40000, 0xFFF40001, 0xFFFE0000, 0x40FF, 462},
        // A zoom of 256 leaves only the offset; the line word keeps 16 bits.
        {"zoom 256", 0, 30, 2, 3, 4, 0x100, 0x180, 0x00000000, 0x00000000, 0x00060400, 0x0080, 48},
        // Past 256: 2 x -128 on playfield 1, 2 x 0xFF80 through the leaf.
        {"zoom past 256", 1, 2, 3, 0, 0, 0x180, 0x10, 0xFFFF0000, 0x01FF0000, 0x00006600, 0x8010, 462},
        // A line offset below 0 puts the zoom word before the table.
        {"line above the table", 0, 112, 48, 5, 7, 0x40, 0x20, 0x00540000, 0x00540000, 0x000C6000, 0x4020, -6},
    };
    for (const Playfield& pf : {PF1, PF3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pf.name) + " " + c.what);
            const uint32_t table = c.flip ? pf.table_flipped : pf.table;
            const uint16_t off_x = hm.rom[table + 1], off_y = hm.rom[table + 3];
            const uint16_t ref_x = hm.rom[table + 5], ref_y = hm.rom[table + 7];
            hm.put8(RAM_FLIP_SCREEN, c.flip);
            hm.put16(RAM_LINE_BASE, uint16_t(c.line_base));
            hm.put16(pf.view + ZOOM_CENTRE_X, uint16_t(ref_x - c.dx));
            hm.put16(pf.view + ZOOM_CENTRE_Y, uint16_t(ref_y - c.dy));
            hm.put16(pf.view + ZOOM_ADD_X, c.add_x);
            hm.put16(pf.view + ZOOM_ADD_Y, c.add_y);
            hm.put16(pf.view + ZOOM_X, c.zoom_x);
            hm.put16(pf.view + ZOOM_Y, c.zoom_y);
            native_regs_t in = entry_regs();
            const RowResult r = pf.view == RAM_ZOOM_PF1 ? call_row(0x13E82C, stack, in) : capture([&] { fx_13E91E(&ctx); });
            ASSERT_TRUE(r.done());
            if (pf.view == RAM_ZOOM_PF1) {
                ASSERT_TRUE(returned_to_caller(hm, r, stack));
                EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in)));
            }
            const uint32_t x_product = pf.view == RAM_ZOOM_PF1 ? c.x_pf1 : c.x_pf3;
            const uint32_t want_x = uint32_t(uint16_t((x_product >> 16) + off_x + c.add_x)) << 16 | (x_product & 0xFFFF);
            const uint32_t want_y = uint32_t(uint16_t((c.y_product >> 16) + off_y + c.add_y)) << 16 | (c.y_product & 0xFFFF);
            EXPECT_EQ(hm.ram32(pf.scroll), want_x);
            EXPECT_EQ(hm.ram32(pf.scroll + 4), want_y);
            EXPECT_EQ(hm.ram32(pf.layer_pos), want_x);
            EXPECT_EQ(hm.ram32(pf.layer_pos + 4), want_y);
            const uint32_t line = pf.line_zoom + uint32_t(int32_t(c.line_base));
            EXPECT_EQ(hm.ram16(line), c.line_word);
            EXPECT_TRUE(writes_only(r, {{pf.scroll, pf.scroll + 7}, {pf.layer_pos, pf.layer_pos + 7}, {line, line + 1}}));
        }
    }
}

}  // namespace

// Layer clears through their rows: what each clears, what it leaves, and the
// scroll shadows of each layer.
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "tests/game/core/gfx_fixture.h"

namespace {

using namespace gfx_test;

// Address of the last byte, not one past it: dirty() adds one to get a length, while the
// writes_only ranges take it as it stands.
constexpr uint32_t SHADOWS_END = 0x4022A7;

// Each test fills memory with dirty(), runs a clear, then checks both sides: the expect_ helpers
// prove what was cleared, while dirty16() recomputes the fill for any word that must have
// survived.
class Clears : public GfxTest {
protected:
    StackCall stack;
    // Video RAM from the playfields to the end of line RAM and the shadows, all non-zero.
    void dirty() {
        fill_ram16(HW_PF_RAM, (HW_PIVOT_RAM - HW_PF_RAM) / 2, 0x8F31, 0x0103);
        fill_ram16(RAM_PF_SCROLL, (SHADOWS_END + 1 - RAM_PF_SCROLL) / 2, 0x7E01, 0x0101);
    }
    // Must mirror the two fills in dirty(), start values and steps alike. For example, HW_PF_RAM +
    // 4 is word 2, so it holds 0x8F31 + 2 * 0x0103 = 0x9137.
    uint16_t dirty16(uint32_t a) const {
        const uint32_t base = a >= HW_PF_RAM ? HW_PF_RAM : RAM_PF_SCROLL;
        const uint16_t first = a >= HW_PF_RAM ? 0x8F31 : 0x7E01, step = a >= HW_PF_RAM ? 0x0103 : 0x0101;
        return uint16_t(first + step * ((a - base) / 2));
    }
    // For rows that take no arguments: besides running the row, it checks that the registers come
    // back as expected and that no hardware register access was recorded.
    RowResult call(uint32_t row) {
        const RowResult r = call_row(row, stack);
        EXPECT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack)));
        EXPECT_TRUE(r.mmio.empty());
        return r;
    }
    // Here hi is the address of the last word, itself included. A failed ASSERT leaves only this
    // helper, so a bad range reports its first wrong word and the test goes on.
    void expect_zero(uint32_t lo, uint32_t hi) {
        for (uint32_t a = lo; a <= hi; a += 2) ASSERT_EQ(hm.ram16(a), 0) << hex(a);
    }
    // A layer's shadows: long x and word y, and their committed copies.
    void expect_shadows_clear(uint32_t layer) {
        // Five layers of 8 bytes make 0x28, the distance from a shadow to its committed copy.
        for (uint32_t base : {RAM_PF_SCROLL, RAM_PF_SCROLL + 0x28u}) {
            EXPECT_EQ(hm.ram32(base + 8 * layer), 0u) << layer;
            EXPECT_EQ(hm.ram16(base + 8 * layer + 4), 0) << layer;
            // The fourth word of each 8-byte entry is not part of the shadow and must keep its
            // fill; for layer 0 that is 0x7E01 + 3 * 0x0101 = 0x8104.
            EXPECT_EQ(hm.ram16(base + 8 * layer + 6), dirty16(base + 8 * layer + 6)) << layer;
        }
    }
    // Playfield k: its map, fine-x table and shadows; the upper two also zoom and row offsets.
    void expect_playfield_clear(uint32_t k) {
        expect_zero(HW_PF_RAM + 0x1000 * k, HW_PF_RAM + 0x1000 * k + 0xFFE);
        expect_zero(HW_LINE_ROWSCROLL_PF1 + 0x200 * k, 0x62A1FE + 0x200 * k);
        if (k >= 2) {
            for (uint32_t i = 0; i < 0x200; i += 2) {
                ASSERT_EQ(hm.ram16(HW_LINE_ZOOM_PF1 + 0x200 * k + i), 0x0080) << i;
                const uint32_t rows = HW_LINE_SEC4 + 0x200 * k + i;
                // Only the low nine bits are cleared; the upper seven keep what they held, so the
                // expected value depends on the fill.
                ASSERT_EQ(hm.ram16(rows), dirty16(rows) & 0xFE00) << i;
            }
        }
        expect_shadows_clear(k);
    }
    // Six bytes, the long and the word, with an inclusive end; committed is 0 or 1 and picks the
    // set.
    static AddrRange shadow(uint32_t layer, uint32_t committed) {
        const uint32_t a = RAM_PF_SCROLL + 0x28 * committed + 8 * layer;
        return {a, a + 5};
    }
};

TEST_F(Clears, TextLayerAndItsShadows) {
    dirty();
    const RowResult r = call(0x005880);
    expect_zero(GFX_TEXT_RAM, 0x61DFFE);
    expect_shadows_clear(4);
    EXPECT_TRUE(writes_only(r, {{GFX_TEXT_RAM, 0x61DFFF}, shadow(4, 0), shadow(4, 1)}));
}

TEST_F(Clears, FirstFortyCellsOfThirtyTextRows) {
    dirty();
    const RowResult r = call(0x0058AE);
    for (uint32_t y = 0; y < 30; y++) expect_zero(cell(y, 0), cell(y, 39));
    EXPECT_EQ(hm.ram16(cell(0, 40)), dirty16(cell(0, 40)));
    EXPECT_EQ(hm.ram16(cell(30, 0)), dirty16(cell(30, 0)));
    // Here x counts bytes: a row is 128 bytes and forty cells take the first 80. The address is
    // tested first because the unsigned subtraction would wrap below the text layer.
    for (const RamChange& c : r.ram) {
        const uint32_t y = (c.addr - GFX_TEXT_RAM) / 128, x = (c.addr - GFX_TEXT_RAM) % 128;
        ASSERT_TRUE(c.addr >= GFX_TEXT_RAM && y < 30 && x < 80) << hex(c.addr);
    }
}

TEST_F(Clears, ThirdPlayfieldWithItsLineRam) {
    dirty();
    const RowResult r = call(0x005956);
    expect_playfield_clear(2);
    EXPECT_TRUE(writes_only(r, {{HW_PF3, 0x612FFF}, {HW_LINE_ROWSCROLL_PF3, 0x62A5FF}, {HW_LINE_ZOOM_PF3, 0x6285FF},
                                {HW_LINE_ROWSEL_PF3, 0x6245FF}, shadow(2, 0), shadow(2, 1)}));
}

// The clears without a row of their own, called as the stage code calls them:
// each reaches its own playfield and nothing of the others.
TEST_F(Clears, EachPlayfieldClearKeepsToItsPlayfield) {
    // k is the playfield each function really clears, counted from 0; the digits in the function
    // names do not match it throughout.
    struct Case {
        void (*clear)(native_ctx_t*);
        uint32_t k;
    } cases[] = {{Gfx_ClearPf0, 0}, {Gfx_ClearPf0b, 1}, {Gfx_ClearPf2AndLineRam, 3}};
    enable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        dirty();
        // With no row to call, capture() supplies the list of RAM changes that writes_only needs.
        const RowResult r = capture([&] { c.clear(&ctx); });
        expect_playfield_clear(c.k);
        const uint32_t map = HW_PF_RAM + 0x1000 * c.k, fine_x = HW_LINE_ROWSCROLL_PF1 + 0x200 * c.k;
        if (c.k >= 2) {
            EXPECT_TRUE(writes_only(r, {{map, map + 0xFFF}, {fine_x, fine_x + 0x1FF}, {HW_LINE_ZOOM_PF1 + 0x200 * c.k, 0x6281FF + 0x200 * c.k},
                                        {HW_LINE_SEC4 + 0x200 * c.k, 0x6241FF + 0x200 * c.k}, shadow(c.k, 0), shadow(c.k, 1)}));
        } else {
            EXPECT_TRUE(writes_only(r, {{map, map + 0xFFF}, {fine_x, fine_x + 0x1FF}, shadow(c.k, 0), shadow(c.k, 1)}));
        }
    }
}

TEST_F(Clears, AllLayers) {
    dirty();
    const RowResult r = call(0x005A12);
    expect_zero(GFX_TEXT_RAM, 0x61DFFE);
    for (uint32_t k = 0; k < 4; k++) expect_playfield_clear(k);
    expect_shadows_clear(4);
    // The lower playfields keep their zoom and row offsets.
    EXPECT_EQ(hm.ram16(HW_LINE_ZOOM_PF1), dirty16(HW_LINE_ZOOM_PF1));
    // Last word of playfield 1's row offsets, right below the table of playfield 2, which is
    // cleared.
    EXPECT_EQ(hm.ram16(0x6243FE), dirty16(0x6243FE));
    // The shadow range also spans the fourth words of the entries; expect_shadows_clear is what
    // holds those to their fill.
    EXPECT_TRUE(writes_only(r, {{HW_PF_RAM, 0x61DFFF}, {HW_LINE_ROWSCROLL_PF1, 0x62A7FF}, {HW_LINE_ZOOM_PF3, 0x6287FF}, {HW_LINE_ROWSEL_PF3, 0x6247FF},
                                {RAM_PF_SCROLL, SHADOWS_END}}));
}

TEST_F(Clears, ClearFromAnAddressDeclinesBelowTheTextLayer) {
    dirty();
    enable();
    // The start is the last 128-byte text row, yet the layer's shadows are cleared as well.
    EXPECT_EQ(Gfx_ClearTextLayerFrom(&ctx, 0x61DF80), 0);
    expect_zero(0x61DF80, 0x61DFFE);
    EXPECT_EQ(hm.ram16(0x61DF7E), dirty16(0x61DF7E));
    EXPECT_EQ(hm.ram16(GFX_CHAR_RAM), dirty16(GFX_CHAR_RAM)) << "the clear ends with the text layer";
    expect_shadows_clear(4);
    // A start below the text layer returns -1 and leaves the word there untouched.
    EXPECT_EQ(Gfx_ClearTextLayerFrom(&ctx, 0x61BFFC), -1);
    EXPECT_EQ(hm.ram16(0x61BFFC), dirty16(0x61BFFC));
}

TEST_F(Clears, ColumnMarksKeepTheRegistersSavedBelowTheStack) {
    dirty();
    native_regs_t in = entry_regs();
    const RowResult r = call_row(0x005A5E, stack, in);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in)));
    for (uint32_t y = 0; y < 29; y++) EXPECT_EQ(hm.ram16(cell(y, 0)), 1) << y;
    EXPECT_EQ(hm.ram16(cell(29, 0)), dirty16(cell(29, 0)));
    EXPECT_EQ(hm.ram16(cell(0, 1)), dirty16(cell(0, 1)));
    // The entry values of D0, D1 and A0 must remain in the twelve bytes below the entry stack
    // pointer, in ascending order, even though the stack has been released by then.
    const uint32_t a7 = stack.entry_a7();
    EXPECT_EQ(hm.ram32(a7 - 12), in.d[0]);
    EXPECT_EQ(hm.ram32(a7 - 8), in.d[1]);
    EXPECT_EQ(hm.ram32(a7 - 4), in.a[0]);
}

}  // namespace

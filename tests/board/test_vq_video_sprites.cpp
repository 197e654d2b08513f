// Sprite walk and sprite rasteriser.
#include <gtest/gtest.h>

#include "tests/board/test_vq_video_scene.h"

using vqv_test::Scene;

namespace {

constexpr uint16_t kEnd = 0x8000;  // w6 link-valid bit

struct Walk {
    std::vector<sprite_draw_t> list;
    bool flip = false;
};

Walk walk(const Scene& s, int scale = 1) {
    Walk w;
    w.list.resize(VQV_MAX_SPRITES);
    const vqv_view_t v = s.view();
    w.list.resize(size_t(vqv_walk_sprites(v, scale, w.list.data(), &w.flip)));
    return w;
}

// An ordinary sprite entry at pixel position (x, y) with colour and w4 flags.
std::vector<uint16_t> entry(uint16_t tile, int x, int y, uint16_t w4 = 0, uint16_t w2_flags = 0,
                            uint16_t zoom = 0) {
    return {tile, zoom, uint16_t((x & 0xFFF) | w2_flags), uint16_t(y & 0xFFF), w4, 0, 0};
}

TEST(VideoSpriteWalk, SelfLinkAtEntryZeroDrawsNothing) {
    Scene s;
    s.sprite(0, {1, 0, 100, 100, 0, 0, uint16_t(kEnd | 0)});
    s.sprite(1, entry(1, 100, 100));
    EXPECT_TRUE(walk(s).list.empty());
}

TEST(VideoSpriteWalk, SelfLinkEndsTheListAfterEarlierEntries) {
    Scene s;
    s.sprite(0, entry(1, 100, 100));
    s.sprite(1, {2, 0, 100, 100, 0, 0, uint16_t(kEnd | 1)});
    s.sprite(2, entry(3, 100, 100));
    const Walk w = walk(s);
    ASSERT_EQ(w.list.size(), 1u);
    EXPECT_EQ(w.list[0].tile, 1);
}

TEST(VideoSpriteWalk, UnlinkedListVisitsEveryEntryOfTheBankOnce) {
    Scene s;
    for (uint32_t i = 0; i < 1024; ++i) s.sprite(i, entry(uint16_t(i + 1), 100, 100, uint16_t(i & 0x3F)));
    const Walk w = walk(s);
    ASSERT_EQ(w.list.size(), 1024u);
    EXPECT_EQ(w.list.front().tile, 1);
    EXPECT_EQ(w.list.back().tile, 1024);
}

TEST(VideoSpriteWalk, LoopingLinksStopAfter1024Visits) {
    Scene s;
    s.sprite(0, entry(1, 100, 100));
    s.sprite(1, entry(2, 100, 100));
    s.sprite(2, {3, 0, 100, 100, 0, 0, uint16_t(kEnd | 0)});
    const Walk w = walk(s);
    ASSERT_EQ(w.list.size(), 1024u);
    EXPECT_EQ(w.list[1023].tile, 1);  // visit 1023 is entry 0 again
}

TEST(VideoSpriteWalk, LinksJumpAndControlEntrySwitchesBank) {
    Scene s;
    // Entry 0 is a control entry choosing bank 1 and linking to entry 5.
    s.sprite(0, {0, 0, 0, 0x8000, 0, 0x0001, uint16_t(kEnd | 5)});
    s.sprite(5, entry(7, 100, 100), 0);
    s.sprite(5, {9, 0, 100, 100, 0, 0, uint16_t(kEnd | 6)}, 1);
    s.sprite(6, {10, 0, 100, 100, 0, 0, uint16_t(kEnd | 6)}, 1);
    const Walk w = walk(s);
    ASSERT_EQ(w.list.size(), 1u);
    EXPECT_EQ(w.list[0].tile, 9);
}

TEST(VideoSpriteWalk, TileWordOrForceBitDecidesDrawing) {
    struct Case {
        uint16_t w0, w5;
        bool drawn;
        uint16_t tile;
    } cases[] = {
        {0, 0, false, 0},
        {0, 1, true, 0},
        {0x8005, 0, true, 5},  // bit 15 is not part of the tile number
        {0x4005, 0, true, 0x4005},
    };
    for (const Case& c : cases) {
        Scene s;
        s.sprite(0, {c.w0, 0, 100, 100, 0, c.w5, 0});
        s.sprite(1, {0, 0, 0, 0, 0, 0, uint16_t(kEnd | 1)});
        const Walk w = walk(s);
        ASSERT_EQ(w.list.size(), c.drawn ? 1u : 0u) << c.w0 << " " << c.w5;
        if (c.drawn) {
            EXPECT_EQ(w.list[0].tile, c.tile);
        }
    }
}

TEST(VideoSpriteWalk, GlobalAndSubGlobalOffsets) {
    struct Case {
        int pos;
        uint16_t flags;
        int expect;
    } cases[] = {
        {60, 0x1000, 120},  // latches global 60 and adds it to itself
        {50, 0, 110},
        {50, 0x4000, 50},   // no global offset
        {50, 0x8000, 50},   // absolute
        {40, 0x2000, 140},  // latches sub-global 40: 40 + 40 + 60
        {50, 0, 150},
        {50, 0x4000, 90},   // sub-global only
        {50, 0xC000, 50},
        {-10, 0x1000, 20},  // a negative global offset, sign-extended from 12 bits
        {80, 0, 110},
    };
    Scene s;
    uint32_t i = 0;
    for (const Case& c : cases) {
        s.sprite(i++, {1, 0, uint16_t((c.pos & 0xFFF) | c.flags), uint16_t(c.pos & 0xFFF), 0, 0, 0});
    }
    s.sprite(i, {0, 0, 0, 0, 0, 0, uint16_t(kEnd | i)});
    // Entries that land off screen are dropped, so check through positions that stay visible.
    const Walk w = walk(s);
    std::vector<int> xs, ys;
    for (const auto& d : w.list) {
        xs.push_back(d.x / 256);
        ys.push_back(d.y / 256);
    }
    std::vector<int> want;
    for (const Case& c : cases)
        if (c.expect > 30 && c.expect <= 255) want.push_back(c.expect);
    EXPECT_EQ(xs, want);
    EXPECT_EQ(ys, want);
}

TEST(VideoSpriteWalk, BlockModesPlaceEntriesRelativeToTheBlock) {
    Scene s;
    const uint16_t kCont = 0x0800;
    // Block start at (100, 60) with half-size tiles (step 128), continuing.
    s.sprite(0, entry(1, 100, 60, kCont, 0, 0x8080));
    // New position, but the previous entry continues the block: block start, old steps.
    s.sprite(1, entry(1, 10, 10, 0, 0, 0x0000));
    s.sprite(2, entry(1, 0, 0, 3 << 14 | 3 << 12));   // previous + one tile (8 px)
    s.sprite(3, entry(1, 0, 0, 1 << 14 | 1 << 12));   // same as previous
    s.sprite(4, entry(1, 0, 0, 3 << 14 | 2 << 12));   // x + one tile, y block start
    s.sprite(5, entry(1, 0, 0, 2 << 14 | 3 << 12));   // x block start, y + one tile
    s.sprite(6, entry(1, 150, 120, 0, 0, 0x0000));   // a new block with full-size tiles
    s.sprite(7, entry(1, 0, 0, 3 << 14 | 1 << 12));
    s.sprite(8, {0, 0, 0, 0, 0, 0, uint16_t(kEnd | 8)});
    const Walk w = walk(s);
    struct Want {
        int x, y, step;
    } want[] = {{25600, 15360, 128}, {25600, 15360, 128}, {27648, 17408, 128}, {27648, 17408, 128},
                {29696, 15360, 128}, {25600, 17408, 128}, {38400, 30720, 256}, {42496, 30720, 256}};
    ASSERT_EQ(w.list.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(w.list[i].x, want[i].x) << i;
        EXPECT_EQ(w.list[i].y, want[i].y) << i;
        EXPECT_EQ(w.list[i].step_x, want[i].step) << i;
        EXPECT_EQ(w.list[i].step_y, want[i].step) << i;
    }
}

TEST(VideoSpriteWalk, KeepColourReusesThePreviousColour) {
    Scene s;
    s.sprite(0, entry(1, 100, 100, 0x05));
    s.sprite(1, entry(1, 100, 100, 0x0400 | 0x09));
    s.sprite(2, {1, 0, 100, 100, 0x09, 0, 0});
    s.sprite(3, {1, 0, 100, 100, 0x0400, 0, uint16_t(kEnd | 3)});
    const Walk w = walk(s);
    ASSERT_EQ(w.list.size(), 3u);
    EXPECT_EQ(w.list[0].colour, 5);
    EXPECT_EQ(w.list[1].colour, 5);
    EXPECT_EQ(w.list[2].colour, 9);
}

TEST(VideoSpriteWalk, FlipScreenMirrorsPositionsAndFlipBits) {
    Scene s;
    s.sprite(0, {0, 0, 0, 0x8000, 0, 0x2000 | 0x0300, 0});  // flip screen, pixel bits 4 and 5
    s.sprite(1, entry(1, 200, 50, 0x0100));                  // flipped horizontally
    s.sprite(2, {1, 0, 200, 50, 0x0200, 0, 0});
    s.sprite(3, {0, 0, 0, 0, 0, 0, uint16_t(kEnd | 3)});
    const Walk w = walk(s);
    EXPECT_TRUE(w.flip);
    ASSERT_EQ(w.list.size(), 2u);
    EXPECT_EQ(w.list[0].x, (512 - 16 - 200) * 256);
    EXPECT_EQ(w.list[0].y, (256 - 16 - 50) * 256);
    EXPECT_EQ(w.list[0].flip_x, 0);
    EXPECT_EQ(w.list[0].flip_y, 15);
    EXPECT_EQ(w.list[0].pixel_mask, 0x3F);
    EXPECT_EQ(w.list[1].flip_x, 15);
    EXPECT_EQ(w.list[1].flip_y, 0);
}

TEST(VideoSpriteWalk, VisibilityBoundsDependOnScale) {
    struct Case {
        uint16_t w2, w3, zoom;
        bool flip;
        bool at1, at2;
    } cases[] = {
        {30, 100, 0, false, false, false},   // right edge exactly at column 46
        {31, 100, 0, false, true, true},
        {365, 100, 0, false, true, true},
        {366, 100, 0, false, false, false},
        {100, 8, 0, false, false, false},    // bottom edge exactly at line 24
        {100, 9, 0, false, true, true},
        {100, 255, 0, false, true, true},
        {100, 256, 0, false, false, false},
        // Mirrored with a step of 255 the position lands at 365 + 1/16: only zoomed output shows it.
        {131, 100, 0x0001, true, false, true},
        {200, 0xFF1, 0x0100, true, false, true},  // y at 255 + 1/16
    };
    for (const Case& c : cases) {
        Scene s;
        uint32_t i = 0;
        if (c.flip) s.sprite(i++, {0, 0, 0, 0x8000, 0, 0x2000, 0});
        s.sprite(i, {1, c.zoom, c.w2, c.w3, 0, 0, 0});
        s.sprite(i + 1, {0, 0, 0, 0, 0, 0, uint16_t(kEnd | (i + 1))});
        EXPECT_EQ(walk(s, 1).list.size(), c.at1 ? 1u : 0u) << c.w2 << "," << c.w3;
        EXPECT_EQ(walk(s, 2).list.size(), c.at2 ? 1u : 0u) << c.w2 << "," << c.w3;
    }
}

// ---- Rasteriser

struct Buffer {
    int scale;
    std::vector<uint16_t> cells;
    explicit Buffer(int s) : scale(s), cells(size_t(VQV_WIDTH * s) * size_t(VQV_HEIGHT * s)) {}
    uint16_t at(int col, int row) const { return cells[size_t(row) * VQV_WIDTH * scale + size_t(col)]; }
    size_t filled() const {
        size_t n = 0;
        for (uint16_t c : cells) n += c != 0;
        return n;
    }
};

Buffer draw(const Scene& s, std::vector<sprite_draw_t> list, int scale, bool flip = false) {
    Buffer b(scale);
    const vqv_view_t v = s.view();
    vqv_draw_sprites(v, list.data(), int(list.size()), b.cells.data(), scale, flip);
    return b;
}

sprite_draw_t plain(int x, int y, uint8_t colour = 1, int step_x = 256, int step_y = 256) {
    return {x * 256, y * 256, step_x, step_y, 1, colour, 0x0F, 0, 0};
}

TEST(VideoSpriteDraw, SpritesCrossingEveryEdgeAreClipped) {
    Scene s;
    s.sprite_fill(1, 3);
    struct Case {
        int x, y;
        int cols, rows;  // visible source columns and rows
    } cases[] = {
        {100, 100, 16, 16}, {40, 18, 10, 10},  {360, 250, 6, 6},  {40, 250, 10, 6},
        {360, 18, 6, 10},   {31, 100, 1, 16},  {365, 100, 1, 16}, {100, 9, 16, 1},
        {100, 255, 16, 1},  {100, 0, 0, 0},    {100, 500, 0, 0},  {-2000, -2000, 0, 0},
        {2000, 2000, 0, 0},
    };
    for (int scale : {1, 2, 3}) {
        for (const Case& c : cases) {
            const Buffer b = draw(s, {plain(c.x, c.y)}, scale);
            EXPECT_EQ(b.filled(), size_t(c.cols * c.rows * scale * scale))
                << c.x << "," << c.y << " at scale " << scale;
        }
    }
}

TEST(VideoSpriteDraw, CellValueCarriesColourAndPixel) {
    Scene s;
    s.sprite_pixel(1, 0, 0, 0x25);
    s.sprite_pixel(1, 0, 1, 0x0A);
    sprite_draw_t d = plain(100, 100, 0xC0);
    d.pixel_mask = 0x3F;
    Buffer b = draw(s, {d}, 1);
    EXPECT_EQ(b.at(54, 76), 0x1C25);
    EXPECT_EQ(b.at(55, 76), 0x1C0A);
    d.pixel_mask = 0x1F;  // plane 5 disabled by the list
    b = draw(s, {d}, 1);
    EXPECT_EQ(b.at(54, 76), 0x1C05);
    // Pixel bits 4 and 5 overlap colour bits 0 and 1 rather than carrying into them.
    d = plain(100, 100, 0xC3);
    d.pixel_mask = 0x3F;
    EXPECT_EQ(draw(s, {d}, 1).at(54, 76), 0x1C35);
}

TEST(VideoSpriteDraw, ShrunkSpriteAtScaleOneKeepsRowsButLosesColumns) {
    Scene s;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) s.sprite_pixel(1, r, c, uint8_t(1 + (r & 7)));
    const Buffer b = draw(s, {plain(100, 100, 0, 128, 128)}, 1);
    // Every source row lands on a row of its own, overlapping, in 9 rows; an earlier row wins.
    int rows = 0, cols = 0;
    for (int r = 0; r < 232; ++r) rows += b.at(54, r) != 0;
    for (int c = 0; c < 320; ++c) cols += b.at(c, 76) != 0;
    EXPECT_EQ(rows, 9);
    EXPECT_EQ(cols, 8);
    EXPECT_EQ(b.at(54, 77), 0x1000 + 2);  // source rows 1 and 2 share output row 77
}

TEST(VideoSpriteDraw, DoubleScaleCoversTwiceTheCells) {
    Scene s;
    s.sprite_fill(1, 1);
    const Buffer b = draw(s, {plain(100, 100)}, 2);
    EXPECT_EQ(b.filled(), 32u * 32u);
    EXPECT_NE(b.at(108, 152), 0);
    EXPECT_NE(b.at(139, 183), 0);
    EXPECT_EQ(b.at(140, 152), 0);
    EXPECT_EQ(b.at(108, 184), 0);
}

TEST(VideoSpriteDraw, LaterSpriteInTheWalkCoversEarlierOne) {
    Scene s;
    s.sprite_fill(1, 1);
    const Buffer b = draw(s, {plain(100, 100, 1), plain(104, 100, 2)}, 1);
    EXPECT_EQ(b.at(54, 76), 0x1011);   // only the first covers this column
    EXPECT_EQ(b.at(58, 76), 0x1021);   // both: the later one is on top
    EXPECT_EQ(b.at(73, 76), 0x1021);
}

TEST(VideoSpriteDraw, FlipMasksMirrorTheTile) {
    Scene s;
    s.sprite_pixel(1, 0, 0, 5);
    sprite_draw_t d = plain(100, 100);
    d.flip_x = 15;
    d.flip_y = 15;
    const Buffer b = draw(s, {d}, 1);
    EXPECT_EQ(b.filled(), 1u);
    EXPECT_EQ(b.at(54 + 15, 76 + 15), 0x1015);
}

TEST(VideoSpriteDraw, FlipScreenTakesRowStartsDownwards) {
    Scene s;
    s.sprite_fill(1, 1);
    sprite_draw_t d = plain(100, 30);
    d.y += 128;  // half a line below line 30
    EXPECT_NE(draw(s, {d}, 1, false).at(54, 7), 0);
    EXPECT_EQ(draw(s, {d}, 1, false).at(54, 6), 0);
    EXPECT_NE(draw(s, {d}, 1, true).at(54, 6), 0);
}

}  // namespace

// Line-RAM composition: mixing and priorities, clip spans, mosaic, line replay, playfield, text
// and pivot addressing, flip screen.
#include <gtest/gtest.h>

#include "tests/board/test_vq_video_scene.h"

using vqv_test::at;
using vqv_test::layer_on;
using vqv_test::rgba;
using vqv_test::Scene;

namespace {

// A sub-table n starts at base + n * 0x200, so sub-table 2 of 0x5000 is 0x5400 and sub-table 3 of
// 0x4000 is 0x4600. Scene::line takes the base, n, the first and last line (both included) and the
// word.
constexpr uint32_t kMix = 0x6000;     // sub-tables: 0 modes, 1 weights, 2 mosaic, 3 background
constexpr uint32_t kSprCtl = 0x7000;  // 1 pixel layer, 2 sprite clip and on, 3 sprite priorities
// The sub-table number is the playfield number less one: playfield 4 is controlled by sub-table 3.
constexpr uint32_t kPfCtl = 0xB000;

// Every palette entry distinct, so a pixel names the index it came from.
void distinct_palette(Scene& s) {
    // The low byte of the index goes to red and the high byte to green. 8192 entries need 13 bits,
    // so no two collide: index 0x1051 becomes red 0x51, green 0x10. Blue carries no information.
    for (uint32_t i = 0; i < 8192; ++i) s.colour(i, uint8_t(i), uint8_t(i >> 8), 0x5A);
}

// The expected side of distinct_palette. Both must split the index in the same way, or each
// comparison made through pal fails whatever the renderer does.
uint32_t pal(uint32_t i) {
    return rgba(uint8_t(i), uint8_t(i >> 8), 0x5A);
}

// The scene has a filled tile, a filled playfield and a sprite, but no line RAM word and no
// plain_setup. The picture must therefore be bare background at both scales; one stray layer pixel
// fails the test.
TEST(VideoCompose, AllZeroLineRamShowsPaletteEntryZero) {
    Scene s;
    s.colour(0, 10, 20, 30);
    s.tile_fill(1, 1);
    s.pf_fill(0, 0x0002, 1);
    s.sprite_fill(1, 1);
    s.sprite(0, {1, 0, 100, 100, 0, 0, 0});
    s.sprite(1, {0, 0, 0, 0, 0, 0, 0x8001});
    for (int scale : {1, 2}) {
        const auto pic = s.render(scale);
        for (uint32_t p : pic) ASSERT_EQ(p, rgba(10, 20, 30));
    }
}

// Each case sets the weights and two full-screen playfields and reads the mixed colour. Entries 0
// (10, 20, 30) and kBg (7, 7, 7) differ, so the result tells an undrawn layer from one that fell
// back to entry 0.
TEST(VideoCompose, MixingAndPriorities) {
    // Playfield 1 shows colour A everywhere, playfield 2 colour B.
    const uint32_t kA = 1 + 16 * 1, kB = 1 + 16 * 2, kBg = 5;
    struct Case {
        const char* what;
        // 8 is full strength, because the products are summed and shifted right by 3. 0xFDFB gives
        // W0 = 15 - 11 = 4 and W2 = 15 - 13 = 2, so the mode 1 case has red (100 * 2 + 40 * 4) >>
        // 3 = 45.
        uint16_t weights;  // nibble i gives W(i) = min(15 - nibble, 8)
        // layer_on takes the priority, then the mode. The low bits of attr pick the 16-colour
        // block (1 for A, 2 for B), and 0x200 in it selects the second weight pair. A ctl of 0
        // leaves that playfield off.
        uint16_t ctl1, attr1, ctl2, attr2;
        uint32_t expect;
    } cases[] = {
        {"opaque with W0 = W2 = 0 is not drawn", 0xFFFF, layer_on(5, 0), 1, 0, 0, rgba(7, 7, 7)},
        {"opaque, sel 0", 0xFFF0, layer_on(5, 0), 1, 0, 0, rgba(100, 200, 50)},
        {"opaque brighter than 8 eighths clamps", 0xF0F0, layer_on(5, 0), 1, 0, 0, rgba(200, 255, 100)},
        {"opaque takes sel from the tile", 0xFF0F, layer_on(5, 0), 0x201, 0, 0, rgba(100, 200, 50)},
        {"higher opaque hides lower", 0xFFF0, layer_on(5, 0), 1, layer_on(7, 0), 2, rgba(40, 80, 160)},
        {"higher opaque hides lower, other order", 0xFFF0, layer_on(9, 0), 1, layer_on(7, 0), 2,
         rgba(100, 200, 50)},
        {"equal priorities keep the tie order", 0xFFF0, layer_on(5, 0), 1, layer_on(5, 0), 2,
         rgba(100, 200, 50)},
        {"priorities apart in their lowest bit", 0xFFF0, layer_on(4, 0), 1, layer_on(5, 0), 2,
         rgba(40, 80, 160)},
        // (A x W2 + B x W0) >> 3 with W0 = 4, W2 = 2.
        {"mode 1 blends over opaque", 0xFDFB, layer_on(7, 1), 1, layer_on(5, 0), 2, rgba(45, 90, 92)},
        // (A x W0 + B x W2) >> 3.
        {"mode 2 blends over opaque", 0xFDFB, layer_on(7, 2), 1, layer_on(5, 0), 2, rgba(60, 120, 65)},
        {"blend with zero weight is not drawn", 0xFFF0, layer_on(7, 1), 1, layer_on(5, 0), 2,
         rgba(40, 80, 160)},
        // The blend meets the opaque layer's second colour at the same priority: entry 0 at W2 = 0.
        {"equal-priority blend under an opaque top clears the second colour", 0xFFF0,
         layer_on(7, 0), 1, layer_on(7, 1), 2, rgba(0, 0, 0)},
        {"priority 0 turns the second colour into entry 0", 0x0000, layer_on(0, 0), 1, 0, 0,
         rgba(10, 20, 30)},
        {"mode 3 playfield is off", 0x0000, layer_on(9, 3), 1, 0, 0, rgba(7, 7, 7)},
        {"bit 13 clear is off", 0x0000, uint16_t(layer_on(9, 0) & ~0x2000), 1, 0, 0, rgba(7, 7, 7)},
    };
    for (const Case& c : cases) {
        Scene s;
        s.plain_setup();
        s.colour(0, 10, 20, 30);
        s.colour(kBg, 7, 7, 7);
        s.colour(kA, 100, 200, 50);
        s.colour(kB, 40, 80, 160);
        // Both playfields use this one tile of pixel value 1; their colours differ only through
        // the attribute, as 1 + 16 * attribute.
        s.tile_fill(1, 1);
        s.pf_fill(0, c.attr1, 1);
        s.pf_fill(1, c.attr2, 1);
        s.line(kMix, 1, 0, 255, c.weights);
        s.line(kMix, 3, 0, 255, kBg);
        s.line(kPfCtl, 0, 0, 255, c.ctl1);
        s.line(kPfCtl, 1, 0, 255, c.ctl2);
        const auto pic = s.render(1);
        EXPECT_EQ(at(pic, 100, 100), c.expect) << c.what;
        // Both playfields cover the whole picture, so a second, distant point must give the same
        // colour as the first.
        EXPECT_EQ(at(pic, 300, 200), c.expect) << c.what;
    }
}

// The top two bits of a sprite's colour byte choose its group: 0x05 is group 0 and 0xC5 group 3.
// The playfield's priority 6 lies between the priorities 4 and 7 of the two groups, so one sprite
// must vanish behind it and the other must show.
TEST(VideoCompose, SpriteGroupsTakeTheirOwnModesAndPriorities) {
    Scene s;
    distinct_palette(s);
    s.plain_setup();
    s.tile_fill(1, 1);
    s.pf_fill(0, 0x0001, 1);  // playfield 1: index 17 everywhere
    s.sprite_fill(1, 1);
    s.sprite(0, {1, 0, 100, 100, 0x05, 0, 0});  // group 0
    s.sprite(1, {1, 0, 200, 100, 0xC5, 0, 0});  // group 3
    s.sprite(2, {0, 0, 0, 0, 0, 0, 0x8002});
    s.line(kPfCtl, 0, 0, 255, layer_on(6, 0));
    // Two mode bits per group, group 0 lowest: 0xC3 has 3 in bits 0-1 and 3 in bits 6-7, and
    // leaves groups 1 and 2 at mode 0.
    s.line(kMix, 0, 0, 255, 0x00C3);           // groups 0 and 3 opaque (mode 3)
    s.line(kSprCtl, 2, 0, 255, 0x0200);         // all groups on, taken on every line
    s.line(kSprCtl, 3, 0, 0, 0x7004);           // group 0 priority 4, group 3 priority 7: kept
    s.line(kMix, 0, 150, 255, 0x0003);          // from line 150 group 3 is off (mode 0)
    auto pic = s.render(1);
    EXPECT_EQ(at(pic, 105, 105), pal(17));            // below the playfield
    // Sprite colours start at palette entry 0x1000: colour 0xC5 with pixel 1 is 0x1000 + 0xC5 * 16
    // + 1 = 0x1C51.
    EXPECT_EQ(at(pic, 205, 105), pal(0x1000 + 0xC51));  // above it
    s.sprite(1, {1, 0, 200, 160, 0xC5, 0, 0});
    pic = s.render(1);
    EXPECT_EQ(at(pic, 205, 165), pal(17));
}

// Calls the span calculation directly, without rendering. Spans are half open, [a, b), and a
// window register pair (l, r) covers screen x from l - 1 up to but not including r - 2: 101 and
// 202 give [100, 200). The full picture is [46, 366).
TEST(VideoCompose, ClipSpans) {
    struct Window {
        uint16_t left, right;
    };
    struct Case {
        const char* what;
        // Bits 8-11 switch windows 0-3 on and bits 4-7 make the matching window keep its inside
        // instead of its outside. Bit 12 inverts that choice for the windows in use, so 0x1110 is
        // back to keeping the outside.
        uint16_t ctl;
        std::vector<Window> windows;
        std::vector<vqv_span_t> expect;
    } cases[] = {
        {"no window", 0x2000, {{101, 202}}, {{46, 366}}},
        {"keep outside", 0x0100, {{101, 202}}, {{46, 100}, {200, 366}}},
        {"keep inside", 0x0110, {{101, 202}}, {{100, 200}}},
        {"invert all keeps inside", 0x1100, {{101, 202}}, {{100, 200}}},
        {"invert twice keeps outside", 0x1110, {{101, 202}}, {{46, 100}, {200, 366}}},
        {"two outside windows", 0x0300, {{101, 202}, {151, 302}}, {{46, 100}, {300, 366}}},
        {"overlapping outside windows", 0x0300, {{101, 202}, {51, 152}}, {{46, 50}, {200, 366}}},
        {"four outside windows", 0x0F00, {{61, 82}, {121, 142}, {201, 222}, {301, 322}},
         {{46, 60}, {80, 120}, {140, 200}, {220, 300}, {320, 366}}},
        {"unused window is ignored", 0x0200, {{101, 202}, {0, 0}}, {{46, 366}}},
        {"outside of a reversed window keeps all", 0x0100, {{202, 101}}, {{46, 366}}},
        {"inside of a reversed window keeps nothing", 0x0110, {{202, 101}}, {}},
        {"inside then outside", 0x0310, {{101, 302}, {151, 202}}, {{100, 150}, {200, 300}}},
        {"window wider than the picture", 0x0110, {{0, 0x1FF}}, {{46, 366}}},
        {"window right of the picture, outside", 0x0100, {{0x180, 0x1FF}}, {{46, 366}}},
    };
    for (const Case& c : cases) {
        // Windows a case doesn't list stay at zero, which matters only if its control word uses
        // them.
        vqv_line_state_t st{};
        for (size_t p = 0; p < c.windows.size(); ++p) {
            st.clip_left[p] = c.windows[p].left;
            st.clip_right[p] = c.windows[p].right;
        }
        // Four separate windows cut out of the picture leave five spans, the longest result in the
        // table.
        vqv_span_t spans[VQV_MAX_SPANS];
        const int n = vqv_clip_spans(c.ctl, st, spans);
        // Compared as whole lists of pairs, so a missing, extra or unmerged span fails as well as
        // a wrong edge. The reversed inside window expects an empty list.
        std::vector<std::pair<int, int>> got, want;
        for (int i = 0; i < n; ++i) got.emplace_back(spans[i].a, spans[i].b);
        for (const auto& s : c.expect) want.emplace_back(s.a, s.b);
        EXPECT_EQ(got, want) << c.what;
    }
}

// The composition keeps column sets as 64-bit words; a clipped sprite group over a playfield
// puts span, sprite and drop edges on and beside word boundaries at several scales.
TEST(VideoCompose, EveryOutputColumnOfAClippedSpriteRow) {
    Scene s;
    distinct_palette(s);
    s.plain_setup();
    s.tile_fill(1, 1);
    s.pf_fill(0, 0x0001, 1);  // playfield 1: index 17 everywhere
    s.sprite_fill(1, 1);
    // The sprites lie edge to edge over x 100-195, so both window edges, 109 and 175, fall inside
    // the row and the window alone decides where the sprites stop.
    constexpr int kSprites = 6, kFirstX = 100, kLast = kFirstX + 16 * kSprites;
    for (int i = 0; i < kSprites; ++i)
        s.sprite(uint32_t(i), {1, 0, uint16_t(kFirstX + 16 * i), 100, 0x05, 0, 0});
    // The sprite list is closed by an entry whose last word is 0x8000 plus the entry's own number,
    // here 6. The other scenes with sprites do the same.
    s.sprite(kSprites, {0, 0, 0, 0, 0, 0, uint16_t(0x8000 | kSprites)});
    // Window 0 keeps screen x [109, 175): output columns 63-128 at scale 1.
    constexpr int kInLeft = 109, kInRight = 175;
    // The left edge goes in the low byte and the right edge in the high byte, with the register
    // offsets added back: 109 + 1 = 110 and 175 + 2 = 177. Both fit in eight bits, so the ninth
    // bits are not needed here.
    s.line(0x5000, 0, 0, 255, uint16_t((kInRight + 2) << 8 | (kInLeft + 1)));
    s.line(kPfCtl, 0, 0, 255, layer_on(5, 0));
    s.line(kMix, 0, 0, 255, 0x0003);      // group 0 opaque
    // The low byte 0x11 limits the sprites to window 0. A playfield control word asks for the same
    // with 0x0110, so the two layouts are not interchangeable.
    s.line(kSprCtl, 2, 0, 255, 0x0211);   // groups on, inside window 0
    s.line(kSprCtl, 3, 0, 255, 0x0009);   // group 0 above the playfield
    // At scale 1 the window opens on bit 63 of the first 64-bit word and closes after bit 0 of the
    // third. Scales 2 and 3 move the edges to columns 126 and 258, and 189 and 387, which lie
    // elsewhere in their words.
    for (int scale : {1, 2, 3}) {
        const auto pic = s.render(scale);
        const int width = VQV_WIDTH * scale;
        for (int sub = 0; sub < scale; ++sub) {
            const uint32_t* row = pic.data() + size_t((105 - VQV_FIRST_LINE) * scale + sub) * size_t(width);
            for (int j = 0; j < width; ++j) {
                const int x = VQV_FIRST_COLUMN + j / scale;
                const bool sprite = x >= kInLeft && x < kInRight && x >= kFirstX && x < kLast;
                ASSERT_EQ(row[j], pal(sprite ? 0x1051 : 17)) << "scale " << scale << " column " << j;
            }
        }
    }
}

TEST(VideoCompose, ClipWindowEdgesComeFromLineRam) {
    Scene s;
    distinct_palette(s);
    s.plain_setup();
    s.tile_fill(1, 1);
    s.pf_fill(0, 0x0001, 1);
    // Window 2 from 288 to 304: bits 0-7 from 0x5400, bit 8 from 0x4600.
    s.line(0x5000, 2, 0, 255, 0x3020);
    // Bits 12 and 13 are the ninth bits of window 2's left and right edges. With the low bytes
    // 0x20 and 0x30 they give 0x120 = 288 and 0x130 = 304.
    s.line(0x4000, 3, 0, 255, 0x3000);
    s.line(kPfCtl, 0, 0, 255, layer_on(5, 0, 0x0400 | 0x0040));  // use window 2, inside
    const auto pic = s.render(1);
    // By the register offsets the window covers 287 to 301, so the probes sit on its first and
    // last column and just outside them. Without the ninth bits the window would lie near x 32 and
    // all these columns would be empty.
    EXPECT_EQ(at(pic, 286, 100), pal(0));
    EXPECT_EQ(at(pic, 287, 100), pal(17));
    EXPECT_EQ(at(pic, 301, 100), pal(17));
    EXPECT_EQ(at(pic, 302, 100), pal(0));
    EXPECT_EQ(at(pic, 100, 100), pal(0));
}

TEST(VideoCompose, ValueEnabledOnOneLineHoldsBelowItInEveryBand) {
    Scene s;
    s.colour(0, 1, 2, 3);
    s.colour(5, 200, 100, 50);
    s.line(kMix, 3, 30, 30, 5);  // background colour, only on line 30
    for (int threads : {1, 3, 16}) {
        const auto pic = s.render(1, threads);
        for (int y = 24; y < 256; ++y)
            ASSERT_EQ(at(pic, 200, y), y >= 30 ? rgba(200, 100, 50) : rgba(1, 2, 3))
                << "line " << y << " with " << threads << " threads";
    }
}

TEST(VideoCompose, SecondBankOfASubTable) {
    Scene s;
    s.colour(5, 200, 100, 50);
    s.colour(6, 20, 10, 5);
    s.line(kMix, 3, 0, 255, 5);
    s.line(kMix, 3, 100, 100, 6, true);
    const auto pic = s.render(1);
    EXPECT_EQ(at(pic, 200, 99), rgba(200, 100, 50));
    EXPECT_EQ(at(pic, 200, 100), rgba(20, 10, 5));
    EXPECT_EQ(at(pic, 200, 101), rgba(200, 100, 50));
}

// Renders the same scene without and with mosaic and compares them, so the expected colours need
// not be worked out from the map.
TEST(VideoCompose, MosaicRepeatsRunsAlignedToTheBlockGrid) {
    Scene s;
    distinct_palette(s);
    s.plain_setup();
    // The value c % 15 + 1 runs from 1 to 15 and then back to 1. It is never 0, which would be
    // transparent, and neighbouring columns differ, so the column a run was sampled from can be
    // recognised.
    for (int c = 0; c < 16; ++c)
        for (int r = 0; r < 16; ++r) s.tile_pixel(1, r, c, uint8_t(c % 15 + 1));
    // Each map column gets its own colour block, so the same column of two neighbouring tiles
    // can't be confused.
    for (int c = 0; c < 32; ++c)
        for (int r = 0; r < 32; ++r) s.pf_cell(0, r, c, uint16_t(c), 1);
    s.line(kPfCtl, 0, 0, 255, layer_on(5, 0));
    const auto plain = s.render(2);
    s.line(kMix, 2, 0, 255, 0x0001);  // mosaic on playfield 1, block size 16
    const auto mosaic = s.render(2);

    const size_t width = 640, row = size_t(2 * (100 - 24)) * width;
    // The picture starts in the middle of a block: q + 114 first reaches a multiple of 16 at q =
    // 14, which is output column 28. The cut run before it only has to be uniform.
    for (size_t j = 0; j < 28; ++j) ASSERT_EQ(mosaic[row + j], mosaic[row]) << j;
    // Runs of 32 output columns start at 2q where q + 114 is a multiple of 16.
    for (size_t j = 28; j < width; ++j) {
        // Rounds j down to the start of its run: j = 65 gives 28 + 37 / 32 * 32 = 60.
        const size_t start = 28 + (j - 28) / 32 * 32;
        ASSERT_EQ(mosaic[row + j], mosaic[row + start]) << j;
        ASSERT_EQ(mosaic[row + start], plain[row + start]) << j;
    }
    // Two neighbouring runs must differ. Otherwise a blank picture in both renders would pass the
    // loops above.
    EXPECT_NE(mosaic[row + 28], mosaic[row + 60]);
}

TEST(VideoCompose, MosaicOnSpritesAndPixelLayerSamplesTheRunStart) {
    Scene s;
    distinct_palette(s);
    s.plain_setup();
    s.sprite_fill(1, 1);
    s.sprite(0, {1, 0, 100, 150, 0x05, 0, 0});  // screen x 100-115, lines 150-165
    s.sprite(1, {0, 0, 0, 0, 0, 0, 0x8001});
    s.line(kMix, 0, 0, 255, 0x0003);    // group 0 opaque
    s.line(kSprCtl, 2, 0, 255, 0x0200);
    s.line(kSprCtl, 3, 0, 255, 0x0005);
    s.text_cell(10, 12, 3 << 9 | 0x41);  // screen x 101-108, lines 80-87
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) Scene::pattern_pixel(s.char_ram, 32 * 0x41, y, x, 7);
    s.line(kSprCtl, 1, 0, 255, layer_on(5, 0));
    // Runs of 16 start at screen x 92, 108, 124: a run shows its first column throughout.
    s.line(kMix, 2, 0, 255, 0x0300);
    const auto pic = s.render(1);
    const uint32_t sprite = pal(0x1000 + 0x51), text = pal(7 + 48);
    struct Probe {
        int x, y;
        uint32_t want;
    } probes[] = {
        {100, 150, pal(0)}, {107, 150, pal(0)}, {108, 150, sprite}, {123, 150, sprite},
        {124, 150, pal(0)}, {101, 80, pal(0)},  {108, 80, text},    {123, 80, text},
        {124, 80, pal(0)},
    };
    // The run from 92 to 107 samples x 92, left of both shapes, and so hides their first columns.
    // The run from 108 to 123 samples a covered column and carries the colour past the right edge
    // of the sprite (115) and of the text (108).
    for (const Probe& p : probes) EXPECT_EQ(at(pic, p.x, p.y), p.want) << p.x << "," << p.y;
}

// ---- Playfield addressing

struct PfPlace {
    int pf;  // 1-4
    uint16_t xscroll, yscroll;
    int left, top;  // screen position of map pixel (80, 48)
};

// With no scroll, map x 80 shows at 86 for playfield 1 and 4 further right for each playfield
// after it. One pixel is 64 units of x scroll but 128 of y scroll: 0x400 and 0x800 both move the
// tile by 16, and 0xFFC0 is -64, one pixel to the right.
TEST(VideoPlayfield, ScrollRegistersPlaceTheMap) {
    const PfPlace cases[] = {
        {1, 0, 0, 86, 48},     {1, 0x400, 0, 70, 48}, {1, 0, 0x800, 86, 32},
        {2, 0, 0, 90, 48},     {3, 0, 0, 94, 48},     {4, 0, 0, 98, 48},
        {2, 0x400, 0x800, 74, 32}, {4, 0xFFC0, 0, 99, 48},  // x scroll -1 pixel
    };
    for (const PfPlace& c : cases) {
        Scene s;
        distinct_palette(s);
        s.plain_setup();
        s.tile_fill(1, 1);
        s.pf_cell(c.pf - 1, 3, 5, 0x0002, 1);  // map pixels x 80-95, y 48-63
        s.line(kPfCtl, c.pf - 1, 0, 255, layer_on(5, 0));
        // x scrolls sit in the high and low halves of longs 0 and 1, y scrolls in longs 2 and 3.
        const int n = c.pf - 1;
        s.ctrl[n / 2] |= uint32_t(c.xscroll) << (n % 2 ? 0 : 16);
        s.ctrl[2 + n / 2] |= uint32_t(c.yscroll) << (n % 2 ? 0 : 16);
        const auto pic = s.render(1);
        const uint32_t tile = pal(33);
        // The first and last corner pixels must be drawn and the pixels just beyond each side must
        // not, which pins both position and size.
        EXPECT_EQ(at(pic, c.left, c.top), tile) << c.pf << " " << c.xscroll;
        EXPECT_EQ(at(pic, c.left + 15, c.top + 15), tile) << c.pf << " " << c.xscroll;
        EXPECT_EQ(at(pic, c.left - 1, c.top), pal(0)) << c.pf << " " << c.xscroll;
        EXPECT_EQ(at(pic, c.left + 16, c.top), pal(0)) << c.pf << " " << c.xscroll;
        EXPECT_EQ(at(pic, c.left, c.top - 1), pal(0)) << c.pf << " " << c.xscroll;
        EXPECT_EQ(at(pic, c.left, c.top + 16), pal(0)) << c.pf << " " << c.xscroll;
    }
}

// One pixel of value 0x35 is set: 5 in the lower four planes, plus planes 4 and 5. Attribute bits
// 10 and 11 let the upper two through, and they are ORed into the colour: with colour 1, plane 4
// adds nothing, so 0x0401 gives 0x15, not 0x25.
TEST(VideoPlayfield, TileFlipsAndPixelPlanes) {
    struct Case {
        uint16_t attr;
        int dx, dy;
        uint32_t index;
    } cases[] = {
        {0x0000, 0, 0, 0x05},           // planes 4 and 5 off
        {0x0400, 0, 0, 0x15},
        {0x0C00, 0, 0, 0x35},
        {0x0401, 0, 0, 0x05 + 16},      // plane 4 only where colour bit 0 is clear
        {0x0802, 0, 0, 0x05 + 32},      // plane 5 only where colour bit 1 is clear
        {0x0801, 0, 0, 0x25 + 16},
        {0x4000, 15, 0, 0x05},
        {0x8000, 0, 15, 0x05},
        {0xC1FF, 15, 15, 0x05 + 16 * 0x1FF},
    };
    for (const Case& c : cases) {
        Scene s;
        distinct_palette(s);
        s.plain_setup();
        s.tile_pixel(1, 0, 0, 0x35);
        s.pf_cell(0, 3, 5, c.attr, 1);
        s.line(kPfCtl, 0, 0, 255, layer_on(5, 0));
        const auto pic = s.render(1);
        EXPECT_EQ(at(pic, 86 + c.dx, 48 + c.dy), pal(c.index)) << std::hex << c.attr;
        // Counts pixels over the whole picture, so a copy left at the unflipped place, or a plane
        // shown elsewhere, fails too.
        int drawn = 0;
        for (uint32_t p : pic) drawn += p != pal(0);
        EXPECT_EQ(drawn, 1) << std::hex << c.attr;
    }
}

// Every column of a scrolled 1:1 line, wrapping round the 512-pixel map: transparent pixels
// (also plane pixels of a tile whose planes are off) show what lies below, flipped tiles mirror.
TEST(VideoPlayfield, EveryColumnOfAScrolledLineShowsItsMapPixel) {
    // Columns 30, 31, 0 and 1 are neighbours across the wrap of the map, so a scrolled line runs
    // through them in turn. Column 30 has its upper planes off, so its pixels 0x10 and 0x20 must
    // turn transparent.
    struct Cell {
        int col;
        uint16_t attr;
    } cells[] = {{0, 0x0C00}, {1, 0x4C00}, {20, 0x0C00}, {30, 0x0000}, {31, 0x4C00}};
    const uint8_t row_pixels[16] = {0x10, 0, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20};
    Scene s;
    distinct_palette(s);
    s.plain_setup();
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) s.tile_pixel(1, r, c, row_pixels[c]);
    for (const Cell& c : cells) s.pf_cell(0, 3, c.col, c.attr, 1);
    s.line(kPfCtl, 0, 0, 255, layer_on(5, 0));
    // A plain model of the row. Map x 16 is in column 1, which is flipped: pixel 0 ^ 15 = 15 has
    // the value 0x20, and since plane 5 is on, entry 0x20 shows.
    auto expected = [&](int map_x) -> uint32_t {
        for (const Cell& c : cells) {
            if (c.col != map_x >> 4) continue;
            const int col = (map_x & 15) ^ (c.attr & 0x4000 ? 15 : 0);
            const int planes = (c.attr & 0x0400 ? 0x10 : 0) | (c.attr & 0x0800 ? 0x20 : 0);
            return pal(uint32_t(row_pixels[col] & (15 | planes)));
        }
        return pal(0);
    };
    for (int scroll : {0, 1, 37, 63, 64, 200, 301, 511}) {
        // A fresh copy for each scroll, so one setting can't carry over into the next.
        Scene one = s;
        one.ctrl[0] = uint32_t(uint16_t(64 * scroll)) << 16;
        const auto pic = one.render(1);
        for (int x = VQV_FIRST_COLUMN; x < VQV_FIRST_COLUMN + VQV_WIDTH; ++x)
            ASSERT_EQ(at(pic, x, 50), expected((x - 6 + scroll) & 511)) << scroll << " " << x;
    }
}

// Each variation writes one word for playfield 3 and should change one thing against the plain
// case. Its map x 80 shows at 94; row offset 0x10 lifts the tile 16 lines, colour add 2 moves the
// index by 2 * 16, and fine x 0x40 shifts it left by 64/64 of a pixel.
TEST(VideoPlayfield, RowOffsetAlternateMapColourAddAndFineScroll) {
    struct Case {
        const char* what;
        uint32_t section;
        int n;
        uint16_t word;
        int left, top;
        uint32_t index;
    } cases[] = {
        {"plain", 0, 0, 0, 94, 48, 1 + 16 * 4},
        {"alternate map", 0x4000, 2, 0x0200, 94, 48, 1 + 16 * 3},
        {"row offset", 0x4000, 2, 0x0010, 94, 32, 1 + 16 * 4},
        {"colour add", 0x9000, 2, 0x0002, 94, 48, 1 + 16 * 4 + 32},
        {"fine x one pixel", 0xA000, 2, 0x0040, 93, 48, 1 + 16 * 4},
    };
    for (const Case& c : cases) {
        Scene s;
        distinct_palette(s);
        s.plain_setup();
        s.tile_fill(1, 1);
        s.pf_cell(2, 3, 5, 0x0004, 1);  // playfield 3's own map
        s.pf_cell(4, 3, 5, 0x0003, 1);  // its alternate map
        s.line(kPfCtl, 2, 0, 255, layer_on(5, 0));
        // A section of 0 marks the plain case, which writes no extra word.
        if (c.section) s.line(c.section, c.n, 0, 255, c.word);
        const auto pic = s.render(1);
        EXPECT_EQ(at(pic, c.left, c.top), pal(c.index)) << c.what;
        EXPECT_EQ(at(pic, c.left + 15, c.top + 15), pal(c.index)) << c.what;
        EXPECT_EQ(at(pic, c.left - 1, c.top), pal(0)) << c.what;
        EXPECT_EQ(at(pic, c.left, c.top - 1), pal(0)) << c.what;
    }
}

// The high byte of a zoom word is an x zoom, with 0 for 1:1; the low byte is a y step, with 0x80
// for 1:1. The low byte of sub-table 1 belongs to playfield 4, so 0x40 makes that playfield's tile
// 32 lines high while playfield 2 keeps its 16.
TEST(VideoPlayfield, ZoomStretchesAndVerticalZoomsSitCrosswise) {
    Scene s;
    distinct_palette(s);
    s.plain_setup();
    s.tile_fill(1, 1);
    s.pf_cell(0, 3, 5, 0x0002, 1);
    s.pf_cell(1, 3, 5, 0x0002, 1);
    s.pf_cell(3, 3, 5, 0x0002, 1);
    s.line(0x8000, 0, 0, 255, 0x8080);  // playfield 1: half the x step, 32 columns per tile
    s.line(0x8000, 1, 0, 255, 0x0040);  // playfield 2 x 1:1, playfield 4 half the y step
    const uint32_t tile = pal(33);
    struct Case {
        int pf;
        int left, right, top, bottom;  // inclusive screen extent of the tile
    } cases[] = {{1, 135, 166, 48, 63}, {2, 90, 105, 48, 63}, {4, 98, 113, 95, 126}};
    for (const Case& c : cases) {
        Scene one = s;
        one.line(kPfCtl, c.pf - 1, 0, 255, layer_on(5, 0));
        const auto pic = one.render(1);
        EXPECT_EQ(at(pic, c.left, c.top), tile) << c.pf;
        EXPECT_EQ(at(pic, c.right, c.bottom), tile) << c.pf;
        EXPECT_EQ(at(pic, c.left - 1, c.top), pal(0)) << c.pf;
        EXPECT_EQ(at(pic, c.right + 1, c.top), pal(0)) << c.pf;
        EXPECT_EQ(at(pic, c.left, c.top - 1), pal(0)) << c.pf;
        EXPECT_EQ(at(pic, c.left, c.bottom + 1), pal(0)) << c.pf;
    }
}

TEST(VideoPlayfield, SubLinesFollowFractionalPositions) {
    Scene s;
    distinct_palette(s);
    s.plain_setup();
    s.tile_fill(1, 1);
    s.pf_cell(0, 3, 5, 0x0002, 1);
    s.ctrl[2] = 0x0020u << 16;  // y scroll of a quarter pixel: the tile starts at line 47, sub-line 3
    s.line(kPfCtl, 0, 0, 255, layer_on(5, 0));
    const auto pic = s.render(4);
    EXPECT_EQ(at(pic, 90, 47, 4, 2), pal(0));
    EXPECT_EQ(at(pic, 90, 47, 4, 3), pal(33));

    // A sprite placed 8.5 pixels below its block start begins half-way through line 88.
    Scene t;
    distinct_palette(t);
    t.plain_setup();
    t.sprite_fill(1, 1);
    t.sprite(0, {1, 120 << 8, 100, 80, 0x0800 | 0x01, 0, 0});  // step 136, continues its block
    t.sprite(1, {1, 0, 0, 0, 3 << 12 | 0x02, 0, 0});          // previous y plus one tile
    t.sprite(2, {0, 0, 0, 0, 0, 0, 0x8002});
    t.line(kMix, 0, 0, 255, 0x0003);
    t.line(kSprCtl, 2, 0, 255, 0x0200);
    t.line(kSprCtl, 3, 0, 255, 0x0005);
    const auto spr = t.render(2);
    EXPECT_EQ(at(spr, 104, 88, 2, 0), pal(0x1011));
    EXPECT_EQ(at(spr, 104, 88, 2, 1), pal(0x1021));
}

// The decision is made for a whole map row, not for the visible part. The single tiles in columns
// 30 and 0 show at x 486-501 and 6-21, both outside the picture, and still their rows must be
// drawn.
TEST(VideoPlayfield, RowsWithoutAnyTileAreSkippedEvenWhereTileZeroHasPixels) {
    Scene s;
    distinct_palette(s);
    s.plain_setup();
    s.tile_fill(0, 1);
    s.tile_fill(1, 2);
    s.pf_fill(0, 0x0001, 0);          // every cell tile 0
    s.pf_cell(0, 3, 30, 0x0001, 1);   // but map row 3 has one other tile
    s.pf_cell(0, 5, 0, 0x0001, 1);    // and map row 5 one in its first column
    s.line(kPfCtl, 0, 0, 255, layer_on(5, 0));
    const auto pic = s.render(1);
    EXPECT_EQ(at(pic, 100, 50), pal(17));  // map row 3 draws its tile-0 cells
    EXPECT_EQ(at(pic, 100, 70), pal(0));   // map row 4 holds only tile 0: skipped
    EXPECT_EQ(at(pic, 100, 88), pal(17));  // map row 5 is drawn
}

// ---- Pixel layer

TEST(VideoPixelLayer, TextCellsCharactersOffsetsAndFlips) {
    // Unlike the playfield scrolls, these words move the layer by whole pixels in the positive
    // direction: 10 goes right, 8 goes down. A flip moves pattern pixel (0, 0) to the far side of
    // its 8-pixel cell, 101 + 7 = 108 or 80 + 7 = 87.
    struct Case {
        uint16_t h, l;   // control words 0x660018 and 0x66001A
        uint16_t flips;  // cell bits 8 and 15
        int x, y;        // where pattern pixel (0, 0) lands
    } cases[] = {
        {0, 0, 0, 101, 80},
        {10, 0, 0, 111, 80},
        {0, 8, 0, 101, 88},
        {0, 0, 0x0100, 108, 80},
        {0, 0, 0x8000, 101, 87},
    };
    for (const Case& c : cases) {
        Scene s;
        distinct_palette(s);
        s.plain_setup();
        s.text_cell(10, 12, uint16_t(c.flips | 3 << 9 | 0x41));
        // An 8 by 8 pattern at four bits a pixel takes 32 bytes, hence the offset 32 * 0x41.
        Scene::pattern_pixel(s.char_ram, 32 * 0x41, 0, 0, 7);
        s.ctrl[6] = uint32_t(c.h) << 16 | c.l;
        s.line(kSprCtl, 1, 0, 255, layer_on(5, 0));
        const auto pic = s.render(1);
        EXPECT_EQ(at(pic, c.x, c.y), pal(7 + 48)) << c.h << " " << c.l << " " << c.flips;
        int drawn = 0;
        for (uint32_t p : pic) drawn += p != pal(0);
        EXPECT_EQ(drawn, 1);
    }
}

TEST(VideoPixelLayer, TextRowsWithoutCharactersAreSkipped) {
    Scene s;
    distinct_palette(s);
    s.plain_setup();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) Scene::pattern_pixel(s.char_ram, 0, y, x, 4);  // character 0
    // The one character stands in column 40, away from the probes at column 12. Its row must still
    // draw its character-0 cells, while row 11, made of nothing else, stays empty.
    s.text_cell(10, 40, 0x41);  // text row 10 holds a character, row 11 none
    s.line(kSprCtl, 1, 0, 255, layer_on(5, 0));
    const auto pic = s.render(1);
    EXPECT_EQ(at(pic, 101, 80), pal(4));
    EXPECT_EQ(at(pic, 101, 88), pal(0));
}

// The bitmap's pixels hold only the low four bits of the index; the colour comes from the text
// cell at the same place. Scrolling by 0x100 is 256 lines, the full height of 32 tiles, so the
// same pixel returns, but the cell is now row 10 + 32 = 42 with colour 4.
TEST(VideoPixelLayer, PivotBitmapTakesColoursFromTheChosenTextHalf) {
    struct Case {
        uint16_t l;
        uint32_t index;
    } cases[] = {{0, 6 + 16 * 3}, {0x100, 6 + 16 * 4}};
    for (const Case& c : cases) {
        Scene s;
        distinct_palette(s);
        s.plain_setup();
        s.text_cell(10, 12, 3 << 9);
        s.text_cell(42, 12, 4 << 9);
        // The bitmap's tiles run down the columns, 32 to a column, so the tile at column 12, row
        // 10 is number 32 * 12 + 10.
        Scene::pattern_pixel(s.pivot_ram, 32 * (32 * 12 + 10), 0, 0, 6);  // tile at (96, 80)
        s.ctrl[6] = c.l;
        s.line(kMix, 0, 0, 255, 0x2000);
        s.line(kSprCtl, 1, 0, 255, layer_on(5, 0));
        const auto pic = s.render(1);
        EXPECT_EQ(at(pic, 101, 80), pal(c.index)) << c.l;
    }
}

// Text pixels are 2 and bitmap pixels 3, all with colour 1, so 18 means text and 19 bitmap. Four
// threads make the held flag cross from band to band.
TEST(VideoPixelLayer, PivotFlagHoldsUntilALineClearsIt) {
    Scene s;
    distinct_palette(s);
    s.plain_setup();
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) s.text_cell(r, c, 1 << 9 | 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            Scene::pattern_pixel(s.char_ram, 32, y, x, 2);
            // 2048 tiles are 64 columns of 32, the whole bitmap, so the probe column finds pixel 3
            // on each line.
            for (uint32_t t = 0; t < 2048; ++t) Scene::pattern_pixel(s.pivot_ram, 32 * t, y, x, 3);
        }
    s.line(kSprCtl, 1, 0, 255, layer_on(5, 0));
    s.line(kMix, 0, 40, 40, 0x8000);
    s.line(kMix, 0, 120, 120, 0x0000);
    const auto pic = s.render(1, 4);
    for (int y = 24; y < 256; ++y)
        ASSERT_EQ(at(pic, 200, y), pal(y >= 40 && y < 120 ? 19 : 18)) << y;
}

// ---- Flip screen

TEST(VideoFlipScreen, MirrorsLineRamRowsPlayfieldsAndPixelLayer) {
    Scene s;
    distinct_palette(s);
    s.plain_setup();
    s.sprite(0, {0, 0, 0, 0x8000, 0, 0x2000, 0});  // flip screen
    s.sprite(1, {0, 0, 0, 0, 0, 0, 0x8001});
    s.line(kMix, 3, 30, 30, 5);  // background from row 30 on
    s.tile_pixel(1, 0, 0, 9);
    s.pf_cell(0, 20, 25, 0x0001, 1);  // map pixel (400, 320)
    s.line(kPfCtl, 0, 0, 255, layer_on(6, 0));
    s.text_cell(37, 50, 2 << 9 | 0x41);  // text pixel (400, 296)
    Scene::pattern_pixel(s.char_ram, 32 * 0x41, 0, 0, 4);
    s.line(kSprCtl, 1, 0, 255, layer_on(5, 0));
    const auto pic = s.render(1);
    EXPECT_EQ(at(pic, 117, 191), pal(9 + 16));
    EXPECT_EQ(at(pic, 123, 215), pal(4 + 32));
    EXPECT_EQ(at(pic, 200, 224), pal(0));
    EXPECT_EQ(at(pic, 200, 225), pal(5));  // line 225 reads row 30
    EXPECT_EQ(at(pic, 200, 255), pal(5));
}

}  // namespace

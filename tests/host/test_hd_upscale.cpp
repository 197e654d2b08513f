#include "host/hd_upscale.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Pixels = std::vector<uint32_t>;

constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kCanary = 0xDEADBEEF;

constexpr uint32_t grey(uint32_t v, uint32_t alpha = 0xFF) { return v << 24 | v << 16 | v << 8 | alpha; }

struct Image {
    int w, h;
    Pixels px;
    uint32_t& at(int x, int y) { return px[size_t(y) * w + x]; }
    uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
};

Image filled(int w, int h, uint32_t colour) { return {w, h, Pixels(size_t(w) * h, colour)}; }

Pixels upscale(const Image& img, int scale, int clamped_scale = 0)
{
    const int s = clamped_scale ? clamped_scale : scale;
    Pixels out(size_t(img.w) * img.h * s * s, kCanary);
    tq_hd_upscale(img.px.data(), img.w, img.h, out.data(), scale);
    return out;
}

Pixels replicate(const Image& img, int s)
{
    Pixels out(size_t(img.w) * img.h * s * s);
    for (int y = 0; y < img.h * s; ++y)
        for (int x = 0; x < img.w * s; ++x) out[size_t(y) * img.w * s + x] = img.at(x / s, y / s);
    return out;
}

// Block of source pixel (x, y), row-major.
Pixels block_of(const Pixels& out, int w, int s, int x, int y)
{
    Pixels b;
    for (int r = 0; r < s; ++r)
        for (int c = 0; c < s; ++c) b.push_back(out[size_t(y * s + r) * w * s + x * s + c]);
    return b;
}

// Square images and blocks turned a quarter clockwise, or mirrored on the main diagonal.
Pixels turn(const Pixels& p, int n)
{
    Pixels t(p.size());
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) t[size_t(c) * n + (n - 1 - r)] = p[size_t(r) * n + c];
    return t;
}
Pixels mirror(const Pixels& p, int n)
{
    Pixels t(p.size());
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) t[size_t(c) * n + r] = p[size_t(r) * n + c];
    return t;
}

// Pixel art: runs of a few colours, with odd alpha values that the blocks must keep.
Image pixel_art(int w, int h, uint32_t seed)
{
    const uint32_t palette[] = {kBlack, kWhite, kRed, 0x3060C0FF, 0x808080FF, 0x30C06080};
    std::mt19937 rng(seed);
    Image img = filled(w, h, kBlack);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t roll = rng() % 10;
            if (roll < 5 && x > 0) img.at(x, y) = img.at(x - 1, y);
            else if (roll < 8 && y > 0) img.at(x, y) = img.at(x, y - 1);
            else img.at(x, y) = palette[rng() % 6];
        }
    return img;
}

TEST(HdUpscaleMath, ColorDistance)
{
    struct Case { uint32_t a, b, d; };
    const Case cases[] = {
        {kWhite, kWhite, 0},
        {kBlack, kWhite, 12240},
        {0x00000000, kBlack, 0},        // alpha is not a colour
        {kRed, kBlack, 4711},
        {0x00FF00FF, kBlack, 8376},
        {0x0000FFFF, kBlack, 2401},
        {0x0A0000FF, 0x000A00FF, 157},  // mixed signs
        {0x000000FF, 0x040000FF, 60},   // divisions truncate toward zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(color_dist(c.a, c.b), c.d) << std::hex << c.a << " " << c.b;
        EXPECT_EQ(color_dist(c.b, c.a), c.d) << std::hex << c.b << " " << c.a;
    }
}

TEST(HdUpscaleMath, WeightedBlend)
{
    struct Case { uint32_t a, b; int w; uint32_t out; };
    const Case cases[] = {
        {kBlack, kWhite, 64, grey(63)},
        {kBlack, kWhite, 192, grey(191)},
        {kWhite, kBlack, 64, grey(191)},
        {kWhite, kBlack, 128, grey(127)},
        {0x10203000, 0x50607000, 64, 0x203040FF},  // channels apart, alpha forced
    };
    for (const Case& c : cases) EXPECT_EQ(blend_w(c.a, c.b, c.w), c.out) << std::hex << c.a << " w " << std::dec << c.w;
}

TEST(HdUpscale, WorkedExamplesAtScaleTwo)
{
    struct Edit { int x, y; uint32_t v; };  // destination cell that differs from replication
    struct Case { const char* what; Image img; std::vector<Edit> edits; };
    Image centre = filled(3, 3, kBlack);
    centre.at(1, 1) = kWhite;
    Image corner = filled(2, 2, kWhite);
    corner.at(0, 0) = kBlack;
    Image diagonal = filled(4, 4, kBlack);
    for (int i = 0; i < 4; ++i) diagonal.at(i, i) = kWhite;
    Image grey_centre = centre;
    grey_centre.at(1, 1) = grey(200);  // 100 - 200 shifted right by 4 rounds down to -7
    const Case cases[] = {
        {"grey centre", grey_centre, {{2, 2, grey(93)}, {3, 2, grey(93)}, {2, 3, grey(93)}, {3, 3, grey(93)}}},
        {"white centre", centre, {{2, 2, grey(119)}, {3, 2, grey(119)}, {2, 3, grey(119)}, {3, 3, grey(119)}}},
        {"black corner", corner, {{1, 1, grey(134)}}},
        {"white diagonal", diagonal,
         {{2, 1, grey(134)}, {4, 3, grey(134)}, {6, 5, grey(134)},     // above the diagonal
          {1, 2, grey(134)}, {3, 4, grey(134)}, {5, 6, grey(134)},     // below it
          {3, 2, grey(119)}, {2, 3, grey(119)}, {5, 4, grey(119)}, {4, 5, grey(119)}}},
    };
    for (const Case& c : cases) {
        Pixels expected = replicate(c.img, 2);
        for (const Edit& e : c.edits) expected[size_t(e.y) * c.img.w * 2 + e.x] = e.v;
        EXPECT_EQ(upscale(c.img, 2), expected) << c.what;
    }
}

// The white centre again at scales 3 and 4: four corners of type 1, each writing its
// pattern through its own cell map, then the contrast step against white.
TEST(HdUpscale, TypeOnePatternsAtScalesThreeAndFour)
{
    Image centre = filled(3, 3, kBlack);
    centre.at(1, 1) = kWhite;
    const Pixels want3 = {grey(17), grey(136), grey(17), grey(136), kWhite, grey(136), grey(17), grey(136), grey(17)};
    const Pixels want4 = {kBlack,    grey(51),  grey(51),  kBlack,    grey(51), grey(187), grey(187), grey(51),
                          grey(51),  grey(187), grey(187), grey(51),  kBlack,   grey(51),  grey(51),  kBlack};
    for (int s : {3, 4}) {
        const Pixels out = upscale(centre, s);
        EXPECT_EQ(block_of(out, 3, s, 1, 1), s == 3 ? want3 : want4) << "scale " << s;
        Pixels rest = out, plain = replicate(centre, s);
        for (int r = 0; r < s; ++r)
            for (int c = 0; c < s; ++c) rest[size_t(s + r) * 3 * s + s + c] = plain[size_t(s + r) * 3 * s + s + c];
        EXPECT_EQ(rest, plain) << "scale " << s << ": the black blocks stay black";
    }
    // One corner alone: the black top-left pixel of a white 2 x 2 picture, toward white.
    Image corner = filled(2, 2, kWhite);
    corner.at(0, 0) = kBlack;
    const uint32_t k = kBlack;
    EXPECT_EQ(block_of(upscale(corner, 3), 2, 3, 0, 0), (Pixels{k, k, k, k, k, grey(66), k, grey(66), grey(236)}));
    EXPECT_EQ(block_of(upscale(corner, 4), 2, 4, 0, 0),
              (Pixels{k, k, k, k, k, k, k, k, k, k, grey(66), grey(202), k, k, grey(202), kWhite}));
}

TEST(HdUpscale, FlatAndThinPicturesAreReplicated)
{
    const Image pictures[] = {
        filled(5, 4, 0x336699FF),
        filled(3, 3, 0x12345600),
        pixel_art(1, 40, 1),  // one pixel wide
        pixel_art(40, 1, 2),  // one pixel high
        pixel_art(1, 1, 3),
    };
    for (const Image& img : pictures)
        for (int s = 2; s <= 4; ++s)
            EXPECT_EQ(upscale(img, s), replicate(img, s)) << img.w << "x" << img.h << " at " << s;
}

// Around E at (2, 2) the bottom-right corner sees a shallow edge (type 2): a red C
// makes H and C differ while F and G match. Other corners meet a white neighbour
// and stay put. Unnamed pixels are black.
Image shallow_edge()
{
    Image img = filled(5, 5, kBlack);
    img.at(2, 2) = kWhite;  // E
    img.at(2, 1) = kWhite;  // B
    img.at(1, 2) = kWhite;  // D
    img.at(3, 1) = kRed;    // C
    return img;
}

Pixels shallow_block(int s)
{
    switch (s) {
    case 2: return {grey(255), grey(255), grey(187), grey(51)};
    case 3:
        return {grey(255), grey(255), grey(255), grey(255), grey(255), grey(187),
                grey(187), grey(51), grey(0)};
    default:
        return {grey(255), grey(255), grey(255), grey(255), grey(255), grey(255), grey(255), grey(255),
                grey(255), grey(255), grey(187), grey(51), grey(187), grey(51), grey(0), grey(0)};
    }
}

TEST(HdUpscale, EdgePatternsInEveryCornerFrame)
{
    // Turning the picture turns E's block; mirroring it makes the edge steep (type 3).
    for (int s = 2; s <= 4; ++s)
        for (bool steep : {false, true})
            for (int quarter = 0; quarter < 4; ++quarter) {
                Image img = shallow_edge();
                Pixels want = shallow_block(s);
                if (steep) {
                    img.px = mirror(img.px, 5);
                    want = mirror(want, s);
                }
                for (int q = 0; q < quarter; ++q) {
                    img.px = turn(img.px, 5);
                    want = turn(want, s);
                }
                EXPECT_EQ(block_of(upscale(img, s), 5, s, 2, 2), want)
                    << "scale " << s << (steep ? " steep" : " shallow") << " turned " << quarter;
            }
}

TEST(HdUpscale, EdgeSumsDecideTheCorner)
{
    // Two colours around a white E with black F and H. The base picture has the
    // edge sum e = 2 and the inner sum i = 2 (in black-white distances): equal sums
    // leave the corner. Whitening C lowers e; whitening I5 or I4, two steps away,
    // raises i; either way the corner fires (type 1, the half blend, 119 after the
    // contrast step). Turned, the other three corner frames must agree.
    struct Case { const char* what; std::vector<std::pair<int, int>> whiten; bool fires; };
    const Case cases[] = {
        {"equal sums", {}, false},
        {"C white", {{3, 1}}, true},
        {"I5 white", {{3, 4}}, true},
        {"I4 white", {{4, 3}}, true},
    };
    for (const Case& c : cases) {
        Image img = filled(5, 5, kBlack);
        for (auto [x, y] : {std::pair{2, 2}, {2, 1}, {1, 2}, {4, 2}, {3, 3}, {2, 4}}) img.at(x, y) = kWhite;
        for (auto [x, y] : c.whiten) img.at(x, y) = kWhite;
        Pixels want = {kWhite, kWhite, kWhite, c.fires ? grey(119) : kWhite};
        for (int quarter = 0; quarter < 4; ++quarter) {
            EXPECT_EQ(block_of(upscale(img, 2), 5, 2, 2, 2), want) << c.what << ", turned " << quarter;
            img.px = turn(img.px, 5);
            want = turn(want, 2);
        }
    }
}

TEST(HdUpscale, EquidistantCandidatesTakeTheCanonicalF)
{
    // F and H lie at the same distance from the grey E; the bottom-right corner's
    // outermost cell takes F's 138 (kept by the contrast step), H would give 117.
    // Turned, the same tie takes H, B and D of the picture in turn.
    Image img = filled(5, 5, kBlack);
    img.at(2, 2) = grey(128);
    img.at(3, 2) = grey(138);
    img.at(2, 3) = grey(118);
    Pixels want = Pixels(16, 0);
    want[15] = grey(138);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const Pixels block = block_of(upscale(img, 4), 5, 4, 2, 2);
        for (int k = 0; k < 16; ++k) {
            if (want[k]) {
                EXPECT_EQ(block[k], want[k]) << "turned " << quarter;
            }
        }
        img.px = turn(img.px, 5);
        want = turn(want, 4);
    }
}

TEST(HdUpscale, AlphaKeptUnlessACornerFired)
{
    Image img = filled(3, 3, 0x00000080);
    img.at(1, 1) = 0xFFFFFF80;
    const Pixels out = upscale(img, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const Pixels want = x == 1 && y == 1 ? Pixels(4, grey(119)) : Pixels(4, 0x00000080);
            EXPECT_EQ(block_of(out, 3, 2, x, y), want) << x << "," << y;
        }
}

TEST(HdUpscale, ScaleIsClampedAndNothingBeyondIsWritten)
{
    const Image img = pixel_art(9, 7, 4);
    struct Case { int asked, used; };
    for (const Case c : {Case{-3, 2}, {0, 2}, {1, 2}, {5, 4}, {100, 4}}) {
        Pixels out(size_t(9) * 7 * 25, kCanary);  // room for scale 5
        tq_hd_upscale(img.px.data(), 9, 7, out.data(), c.asked);
        const size_t used = size_t(9) * 7 * c.used * c.used;
        EXPECT_EQ(Pixels(out.begin(), out.begin() + used), upscale(img, c.used)) << c.asked;
        for (size_t k = used; k < out.size(); ++k) ASSERT_EQ(out[k], kCanary) << c.asked << " cell " << k;
    }
}

TEST(HdUpscale, EmptyCallsLeaveTheDestination)
{
    const Image img = pixel_art(4, 4, 5);
    Pixels out(16 * 4, kCanary);
    tq_hd_upscale(nullptr, 4, 4, out.data(), 2);
    tq_hd_upscale(img.px.data(), 0, 4, out.data(), 2);
    tq_hd_upscale(img.px.data(), 4, 0, out.data(), 2);
    tq_hd_upscale(img.px.data(), -4, 4, out.data(), 2);
    tq_hd_upscale(img.px.data(), 4, 4, nullptr, 2);
    EXPECT_EQ(out, Pixels(16 * 4, kCanary));
}

Pixels rows_upscaled(const Image& img, int s, const std::vector<int>& cuts)
{
    Pixels out(size_t(img.w) * img.h * s * s, kCanary);
    hd_job_t job{img.px.data(), out.data(), img.w, img.h, s, 0};
    for (size_t k = 0; k + 1 < cuts.size(); ++k) upscale_rows(&job, cuts[k], cuts[k + 1]);
    return out;
}

TEST(HdUpscale, AnyRowSplitGivesTheWholePicture)
{
    const Image img = pixel_art(37, 29, 6);
    const std::vector<std::vector<int>> splits = {
        {0, 1, 17, 29}, {0, 2, 3, 4, 28, 29}, {0, 16, 29}, {0, 28, 29}};
    for (int s = 2; s <= 4; ++s) {
        const Pixels whole = rows_upscaled(img, s, {0, 29});
        ASSERT_EQ(whole, upscale(img, s));
        for (const std::vector<int>& cuts : splits) EXPECT_EQ(rows_upscaled(img, s, cuts), whole) << s;

        // One range writes its own destination rows and nothing else.
        const Pixels part = rows_upscaled(img, s, {5, 9});
        const size_t row = size_t(img.w) * s, first = 5 * s * row, end = 9 * s * row;
        for (size_t k = 0; k < part.size(); ++k)
            ASSERT_EQ(part[k], k >= first && k < end ? whole[k] : kCanary) << "scale " << s << " cell " << k;
    }
}

TEST(HdUpscale, WorkerThreadsGiveTheSamePicture)
{
    // 31 rows stay on the calling thread; from 32 on, workers share 16-row chunks.
    for (int h : {31, 32, 33, 47, 232})
        for (int s = 2; s <= 4; ++s) {
            const Image img = pixel_art(h == 232 ? 320 : 61, h, uint32_t(h));
            EXPECT_EQ(upscale(img, s), rows_upscaled(img, s, {0, h})) << "h " << h << " scale " << s;
        }
}

}  // namespace

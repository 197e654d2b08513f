// Thread count, band split equivalence, and the calls that draw nothing.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "tests/board/test_vq_video_scene.h"

using vqv_test::Scene;

namespace {

// An override counts only if the whole string is a number, so "4x" gives 0, the same as no
// override at all. Values too large for an int are clamped, and the lower limit is -INT_MAX rather
// than INT_MIN, so the result can be negated without overflow.
TEST(VideoThreads, OverrideParsing) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {nullptr, 0}, {"", 0},        {"abc", 0},          {"4x", 0},   {"-", 0},
        {"3", 3},     {"40", 40},     {"+7", 7},           {"-2", -2},  {"0", 0},
        {"99999999999999999999", INT_MAX},  {"-99999999999999999999", -INT_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(vqv_parse_threads(c.text), c.value) << (c.text ? c.text : "null");
}

// A positive override wins over the processor count but is capped at 16, so 40 gives 16 even on
// one processor. Zero or a negative value means automatic: the larger scales listed use every
// processor, while scale 1 leaves one free up to four processors (4 gives 3) and uses a single
// thread with 5 or 8.
TEST(VideoThreads, ThreadCount) {
    struct Case {
        int override_value, processors, scale, threads;
    } cases[] = {
        {40, 8, 1, 16},  {40, 1, 3, 16}, {3, 8, 1, 3},  {1, 8, 4, 1},
        {0, 8, 1, 1},    {0, 5, 1, 1},   {0, 4, 1, 3},  {0, 2, 1, 1}, {0, 3, 1, 2}, {0, 1, 1, 1},
        {0, 8, 2, 8},    {0, 1, 4, 1},   {-5, 6, 3, 6}, {-5, 4, 1, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vqv_thread_count(c.override_value, c.processors, c.scale), c.threads)
            << c.override_value << " " << c.processors << " " << c.scale;
}

// A frame with every layer busy and line RAM changing from line to line.
Scene busy_scene() {
    Scene s;
    // The seed is fixed so a failing picture can be reproduced. Adding or moving a draw changes
    // all content generated after it.
    std::mt19937 rng(1234);
    auto fill = [&](std::vector<uint8_t>& mem, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) mem[i] = uint8_t(rng());
    };
    // Only the first tiles are used, so only their graphics need content.
    fill(s.tile_lo, 128 * 512);
    fill(s.tile_hi, 64 * 512);
    fill(s.sprite_lo, 128 * 512);
    fill(s.sprite_hi, 64 * 512);
    fill(s.palette, s.palette.size());
    fill(s.text_ram, s.text_ram.size());
    fill(s.char_ram, s.char_ram.size());
    fill(s.pivot_ram, s.pivot_ram.size());
    for (int m = 0; m < 6; ++m)
        for (int r = 0; r < 32; ++r)
            for (int c = 0; c < 32; ++c)
                s.pf_cell(m, r, c, uint16_t(rng()), uint16_t((r + c) % 7 == 0 ? 0 : rng() % 512));
    // Tile numbers start at 1 because the walk skips an entry whose tile word and force bit are
    // both zero. Keeping y under 280 leaves bit 15 of w3 clear, so no entry turns into a control
    // entry, and w6 = 0 makes the walk go on to the next one.
    for (uint32_t i = 0; i < 300; ++i)
        s.sprite(i, {uint16_t(1 + rng() % 511), uint16_t(rng()), uint16_t(rng() % 420),
                     uint16_t(rng() % 280), uint16_t(rng()), 0, 0});
    // An entry linking to itself ends the walk.
    s.sprite(300, {0, 0, 0, 0, 0, 0, 0x8000 | 300});
    // This has to run before the loop, which replaces some of the same line RAM words; afterwards
    // it would wipe out the random ones.
    s.plain_setup();
    for (int line = 0; line < 256; ++line) {
        // Every other line changes something; the control words change in the middle of a band.
        if (line % 3 == 0) s.line(0x6000, 1, line, line, uint16_t(rng()));
        if (line % 5 == 0)
            for (int n = 0; n < 4; ++n) s.line(0x5000, n, line, line, uint16_t(rng()));
        if (line % 7 == 0) s.line(0x8000, line % 4, line, line, uint16_t(0x6000 | (rng() & 0xFF)));
        if (line % 11 == 0) s.line(0x6000, 2, line, line, uint16_t(rng() & 0x3FF));
        // Bit 13 is the on bit that layer_on sets. It is forced here so the layers stay enabled
        // while the other bits vary.
        if (line % 13 == 0)
            for (int n = 0; n < 4; ++n) s.line(0xB000, n, line, line, uint16_t(0x2000 | (rng() & 0xDFFF)));
        if (line % 17 == 0) {
            s.line(0x7000, 1, line, line, uint16_t(0x2000 | (rng() & 0xDFFF)));
            s.line(0x7000, 2, line, line, uint16_t(0x0200 | (rng() & 0xFDFF)));
            s.line(0x7000, 3, line, line, uint16_t(rng()));
            s.line(0x6000, 0, line, line, uint16_t(rng()));
        }
        if (line % 19 == 0) s.line(0x4000, 2 + line % 2, line, line, uint16_t(rng()));
        if (line % 23 == 0) s.line(0xA000, line % 4, line, line, uint16_t(rng()));
    }
    for (uint32_t& c : s.ctrl) c = uint32_t(rng());
    return s;
}

TEST(VideoThreads, PictureIsTheSameForAnyThreadCount) {
    const Scene s = busy_scene();
    for (int scale = 1; scale <= 4; ++scale) {
        const auto one = s.render(scale, 1);
        // The frame must really be busy, or the comparison proves little.
        std::vector<uint32_t> distinct(one.begin(), one.end());
        // std::unique drops only adjacent duplicates, so the pixels must be sorted for the count
        // of distinct colours to be right.
        std::sort(distinct.begin(), distinct.end());
        ASSERT_GT(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 1000) << scale;
        // 16 is the highest count vqv_thread_count gives in the table above.
        for (int threads : {2, 3, 16}) {
            const auto many = s.render(scale, threads);
            ASSERT_TRUE(one == many) << threads << " threads at scale " << scale;
        }
    }
}

TEST(VideoThreads, SingleWorkerTakesEveryBand) {
    // What a render is left with when no extra thread could be started: one worker, many bands.
    const Scene s = busy_scene();
    const auto whole = s.render(2, 1);
    const vqv_view_t v = s.view();
    std::vector<uint16_t> sprites(whole.size());
    vqv_frame_t frame;
    vqv_pf_state_t pf[4];
    vqv_frame_setup(v, 2, sprites.data(), &frame, pf);
    // The filler makes a pixel that no band wrote show up as a mismatch with the whole picture.
    std::vector<uint32_t> out(whole.size(), 0xDEADBEEF);
    vqv_band_job_t job;
    // The job only points at the frame, playfield state, view and output, so these locals must
    // outlive the band_main call.
    job.frame = &frame;
    job.pf_setup = pf;
    job.view = &v;
    job.out = out.data();
    job.next_band.store(0);
    // No other worker is running, so this one call has to keep taking bands until all 64 are done.
    job.bands = 64;
    job.width = frame.width;
    job.flip = frame.flip;
    EXPECT_EQ(band_main(&job), 0);
    EXPECT_TRUE(out == whole);
}

TEST(VideoThreads, InvalidCallsLeaveTheOutputUntouched) {
    Scene s;
    s.colour(0, 1, 2, 3);
    const vqv_view_t v = s.view();
    std::vector<uint32_t> out(VQV_WIDTH * VQV_HEIGHT, 0x12345678);
    vqv_render(&v, out.data(), 0);
    vqv_render(&v, out.data(), -3);
    vqv_render(&v, out.data(), VQV_MAX_SCALE + 1);
    vqv_render(nullptr, out.data(), 1);
    vqv_render(&v, nullptr, 1);
    for (uint32_t p : out) ASSERT_EQ(p, 0x12345678u);
    // A valid call on the same buffer shows that the scene can draw, so the untouched pixels above
    // come from the rejected arguments. An empty scene shows palette entry 0.
    vqv_render(&v, out.data(), 1);
    EXPECT_EQ(out[0], vqv_test::rgba(1, 2, 3));
}

}  // namespace

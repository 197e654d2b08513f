/*
 * Checks the helpers that lay out the windowed game's picture and overlays, and the worker thread
 * that renders its pictures. The presentation tests are mostly tables of inputs and expected
 * results and need no machine. The worker tests share a booted self-test machine: a test offers a
 * snapshot through the worker's handoff, polls for the picture and, where the machine stands
 * still, compares it with one rendered directly. That comparison holds only while no frame runs in
 * between, so the last test, with the emulation thread running, checks sizes and counts instead.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bezel/bezel.h"
#include "board/vq.h"
#include "board/vq_video.h"
#include "host/emulation.h"
#include "host/hd_upscale.h"
#include "host/render_view.h"
#include "host/render_worker.h"

namespace {

// Aspect 0 fits a 4:3 picture, 1 takes the largest whole multiple of 320x232, and 2 fills the
// window. At 1920x1080 aspect 1 fits 6 times across but 4 times down, so it is drawn at 4 as
// 1280x928, leaving (1920 - 1280) / 2 = 320 and (1080 - 928) / 2 = 76 as its corner.
TEST(Presentation, GameRectangleForEachAspect)
{
    struct Case { int32_t aspect, w, h; float x, y, rw, rh; };
    const Case cases[] = {
        {0, 1920, 1080, 240, 0, 1440, 1080},
        {1, 1920, 1080, 320, 76, 1280, 928},
        {2, 1920, 1080, 0, 0, 1920, 1080},
        {1, 300, 200, 12.069f, 0, 275.862f, 200},  // no whole multiple fits
        {0, 800, 900, 0, 150, 800, 600},           // taller than 4:3: bars above and below
        {1, 1280, 720, 160, 12, 960, 696},
        {1, 400, 300, 40, 34, 320, 232},           // exactly one whole multiple fits
    };
    for (const Case& c : cases) {
        const SDL_FRect r = tq_game_rect(c.aspect, c.w, c.h);
        EXPECT_NEAR(r.x, c.x, 0.01) << c.aspect << " " << c.w << "x" << c.h;
        EXPECT_NEAR(r.y, c.y, 0.01) << c.aspect << " " << c.w << "x" << c.h;
        EXPECT_NEAR(r.w, c.rw, 0.01) << c.aspect << " " << c.w << "x" << c.h;
        EXPECT_NEAR(r.h, c.rh, 0.01) << c.aspect << " " << c.w << "x" << c.h;
    }
}

TEST(Presentation, TextureFollowsTheEffectiveScaleAndTheHdFlag)
{
    // texture_scale is the size the present texture was made at, 0 when there is none;
    // render_scale is the setting before HD raises it to at least 2. A texture made at 2 therefore
    // survives a setting of 1 while HD is on, but not once HD goes off.
    struct Case { int32_t texture_scale; bool texture_hd; int32_t render_scale; bool hd; TextureChange change; };
    const Case cases[] = {
        {0, false, 1, false, TextureChange::remake},   // the first pass makes one
        {1, false, 1, false, TextureChange::none},
        {1, false, 3, false, TextureChange::remake},
        {1, false, 1, true, TextureChange::remake},    // HD renders at 2 at least
        {2, false, 2, true, TextureChange::hd_flag},   // same size, only the flag
        {2, true, 1, true, TextureChange::none},       // still 2 in effect
        {2, true, 2, false, TextureChange::hd_flag},
        {2, true, 1, false, TextureChange::remake},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tq_texture_change(c.texture_scale, c.texture_hd, c.render_scale, c.hd), c.change)
            << c.texture_scale << c.texture_hd << " " << c.render_scale << c.hd;
}

TEST(Presentation, OverlayScaleAndNoticeLine)
{
    // One step per 360 lines of window height, rounded down and never below 1: 1080 / 360 = 3, 719
    // / 360 gives 1, and 359 or 0 is raised to 1.
    EXPECT_EQ(tq_overlay_scale(1080), 3);
    EXPECT_EQ(tq_overlay_scale(720), 2);
    EXPECT_EQ(tq_overlay_scale(359), 1);
    EXPECT_EQ(tq_overlay_scale(360), 1);
    EXPECT_EQ(tq_overlay_scale(719), 1);
    EXPECT_EQ(tq_overlay_scale(0), 1);
}

// The notice lies inside the game picture, clear of the bezel's panels and stripes and
// of the bars beside a 4:3 picture, on any window: as large as it fits in two lines, and
// on a small window in more lines at the smallest size, always all of its words.
TEST(Presentation, TheNoticeStaysInsideTheGamePicture)
{
    const BezelRenderer bezel;
    const BezelConfig with_bezel{true, true, true, 0};
    const struct {
        int w, h;
        bool bezel;
        int32_t aspect;
        int32_t scale;  // what it is drawn at
    } cases[] = {
        {1280, 720, true, 0, 2},  {1920, 1080, true, 0, 3}, {426, 240, true, 0, 1},
        {3840, 2160, true, 0, 6}, {1280, 720, false, 0, 2}, {1280, 720, false, 1, 2},
        {640, 480, false, 2, 1},  {800, 1200, false, 0, 3}, {160, 120, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.bezel ? " bezel" : ""));
        const SDL_FRect game = c.bezel ? bezel.compute_game_rect(c.w, c.h, with_bezel) : tq_game_rect(c.aspect, c.w, c.h);
        if (c.bezel) {
            ASSERT_TRUE(bezel.is_active(c.w, c.h, with_bezel));
        }
        const NoticeLayout n = tq_notice_layout(game, c.h);
        // The scale follows the window's height, not the picture's: an 800x1200 window holds a
        // picture 600 high, yet the notice is drawn at 1200 / 360 = 3.
        EXPECT_EQ(n.scale, c.scale);
        ASSERT_FALSE(n.lines.empty());
        if (n.scale > 1) {
            EXPECT_LE(n.lines.size(), 2u);
        }
        std::string words;
        for (const NoticeLine& line : n.lines) {
            words += (words.empty() ? "" : " ") + line.text;
            const float right = line.x + float(8 * n.scale * int(line.text.size()));
            const float bottom = line.y + float(8 * n.scale);
            // Only a word longer than the picture is wide may stick out.
            if (line.text.find(' ') != std::string::npos || right <= game.x + game.w) {
                EXPECT_GE(line.x, game.x) << line.text;
                EXPECT_LE(right, game.x + game.w) << line.text;
            }
            EXPECT_GE(line.y, game.y) << line.text;
            EXPECT_LE(bottom, game.y + game.h) << line.text;
        }
        EXPECT_EQ(words, tq_notice_text);
        // Along the picture's bottom edge.
        EXPECT_NEAR(n.lines.back().y + float(8 * n.scale), game.y + game.h, float(8 * n.scale));
    }
}

TEST(Presentation, TelemetryControlsFromTheActiveLowInputs)
{
    // A cleared bit means pressed. Idle is all ones in the word and 0xFE in the coin byte, whose
    // bit 0 is clear even at rest and so must not count as a coin.
    GameTelemetry t;
    tq_telemetry_inputs(t, 0xFFFFFFFFu, 0xFE);
    EXPECT_FALSE(t.up || t.down || t.left || t.right || t.button1 || t.button2 || t.button3 ||
                 t.button4 || t.start || t.coin);

    // Each row clears one bit of the idle values: 0xFFFEFFFF has bit 16 clear for up, and the coin
    // byte 0xEE differs from 0xFE in bit 4.
    struct Case { uint32_t word; uint8_t coin; bool GameTelemetry::*field; };
    const Case cases[] = {
        {0xFFFEFFFF, 0xFE, &GameTelemetry::up},      {0xFFFDFFFF, 0xFE, &GameTelemetry::down},
        {0xFFFBFFFF, 0xFE, &GameTelemetry::left},    {0xFFF7FFFF, 0xFE, &GameTelemetry::right},
        {0xFFFFFFFE, 0xFE, &GameTelemetry::button1}, {0xFFFFFFFD, 0xFE, &GameTelemetry::button2},
        {0xFFFFFFFB, 0xFE, &GameTelemetry::button3}, {0xFFFFFFF7, 0xFE, &GameTelemetry::button4},
        {0xFFFFEFFF, 0xFE, &GameTelemetry::start},   {0xFFFFFFFF, 0xEE, &GameTelemetry::coin},
    };
    bool GameTelemetry::*all[] = {&GameTelemetry::up,      &GameTelemetry::down,    &GameTelemetry::left,
                                  &GameTelemetry::right,   &GameTelemetry::button1, &GameTelemetry::button2,
                                  &GameTelemetry::button3, &GameTelemetry::button4, &GameTelemetry::start,
                                  &GameTelemetry::coin};
    for (const Case& c : cases) {
        // The same t goes from row to row, so the call has to clear the control set by the row
        // before as well as set its own.
        tq_telemetry_inputs(t, c.word, c.coin);
        for (auto f : all) EXPECT_EQ(t.*f, f == c.field) << std::hex << c.word << " " << int(c.coin);
    }
    // Player 2's directions and buttons are not player 1's.
    tq_telemetry_inputs(t, 0xFF0FFF0F, 0xDE);
    EXPECT_FALSE(t.up || t.button1 || t.coin);
}

TEST(Presentation, FpsText)
{
    // The rate is rounded to one decimal, the third argument adds HD and the fourth RMST. A null
    // renderer name counts as empty, which leaves the space after "fps".
    EXPECT_EQ(tq_fps_text(58.94, "opengl", true, true), "58.9 fps opengl HD RMST");
    EXPECT_EQ(tq_fps_text(0, nullptr, false, false), "0.0 fps ");
    EXPECT_EQ(tq_fps_text(60, "software", false, true), "60.0 fps software RMST");
}

// --- the worker on the self-test machine ---------------------------------------------

class RenderWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        char err[256] = {};
        ASSERT_EQ(vq_init(m.get(), TQ_SELFTEST_ZIP, err, sizeof err), 0) << err;
        // The self-test program fills palette and video memory at boot.
        for (int i = 0; i < 30; ++i) vq_run_frame(m.get());
        for (int i = 0; i < 0x10000; ++i) sprites[i] = uint8_t(i * 7);
    }
    void TearDown() override { vq_free(m.get()); }

    // Renders the machine as it is now, on the calling thread, as the reference for the worker's
    // picture. The two can be compared only if neither the machine nor the sprites changed since
    // the offer.
    std::vector<uint32_t> direct(int32_t scale)
    {
        std::vector<uint32_t> out(size_t(TQ_PICTURE_W * scale) * size_t(TQ_PICTURE_H * scale));
        const vqv_view_t view = tq_view_from_machine(m.get(), sprites);
        vqv_render(&view, out.data(), scale);
        return out;
    }

    // Waits for the worker's picture; the scale it reports goes into `scale`.
    static std::vector<uint32_t> wait_picture(AsyncRender& w, int32_t& scale)
    {
        std::vector<uint32_t> pixels;
        double ms = -1;
        // Polling ends after 20 seconds with an empty vector, so a worker that never delivers
        // makes the caller's checks fail instead of hanging the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!w.take_picture(pixels, &scale, &ms)) {
            if (std::chrono::steady_clock::now() > deadline) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GE(ms, 0.0);
        return pixels;
    }

    std::unique_ptr<vq_machine_t> m = std::make_unique<vq_machine_t>();
    uint8_t sprites[0x10000];
};

TEST_F(RenderWorker, RendersTheSnapshotAtTheRequestedScale)
{
    AsyncRender worker(m.get());
    for (int32_t scale : {1, 3}) {
        ASSERT_TRUE(tq_render_offer(worker.handoff, m.get(), sprites, scale, false));
        int32_t produced = 0;
        const std::vector<uint32_t> picture = wait_picture(worker, produced);
        EXPECT_EQ(produced, scale);
        EXPECT_EQ(picture, direct(scale)) << "scale " << scale;
    }
}

TEST_F(RenderWorker, HdRendersOnceAndUpscales)
{
    AsyncRender worker(m.get());
    ASSERT_TRUE(tq_render_offer(worker.handoff, m.get(), sprites, 1, true));
    int32_t produced = 0;
    const std::vector<uint32_t> picture = wait_picture(worker, produced);
    ASSERT_EQ(produced, 2);
    ASSERT_EQ(picture.size(), size_t(640 * 464));
    // HD at scale 1 gives 640x464, twice 320x232. The expected pixels come from one rendering at
    // scale 1 enlarged by 2, not from a rendering at scale 2.
    const std::vector<uint32_t> base = direct(1);
    std::vector<uint32_t> expect(640 * 464);
    tq_hd_upscale(base.data(), TQ_PICTURE_W, TQ_PICTURE_H, expect.data(), 2);
    EXPECT_EQ(picture, expect);
}

TEST_F(RenderWorker, BusyWorkerRefusesAndTheNewestPictureWins)
{
    AsyncRender worker(m.get());
    {
        // As if the worker had taken a snapshot and were still rendering it.
        std::lock_guard lock(worker.handoff.mutex);
        // Both threads use busy, so it is touched under the handoff's mutex. An offer that finds
        // it set returns false instead of waiting.
        worker.handoff.busy = true;
    }
    EXPECT_FALSE(tq_render_offer(worker.handoff, m.get(), sprites, 1, false));
    {
        std::lock_guard lock(worker.handoff.mutex);
        worker.handoff.busy = false;
    }
    int32_t scale = 0;
    // Two pictures finished before the main thread looks: it gets the second one only.
    auto rendered = [&] {
        // The lock is released on every pass so that the worker can take it. The wait relies on
        // busy being set by the time an accepted offer returns; otherwise it could end before the
        // rendering began.
        for (;;) {
            std::lock_guard lock(worker.handoff.mutex);
            if (!worker.handoff.busy) return;
        }
    };
    ASSERT_TRUE(tq_render_offer(worker.handoff, m.get(), sprites, 1, false));
    rendered();
    ASSERT_TRUE(tq_render_offer(worker.handoff, m.get(), sprites, 2, false));
    rendered();
    const std::vector<uint32_t> picture = wait_picture(worker, scale);
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(picture, direct(2));
    std::vector<uint32_t> none;
    double ms = 0;
    EXPECT_FALSE(worker.take_picture(none, &scale, &ms));
}

TEST_F(RenderWorker, StopAbandonsAPendingSnapshot)
{
    auto worker = std::make_unique<AsyncRender>(m.get());
    // Scale 4 with HD is the largest job offered here, which gives stop a good chance of finding
    // it unfinished. The test passes if both stops and the destructor return.
    ASSERT_TRUE(tq_render_offer(worker->handoff, m.get(), sprites, 4, true));
    worker->stop();
    worker->stop();  // twice is harmless
    worker.reset();
}

// The emulation thread and the worker side by side, as the windowed game runs them: the
// thread offers pictures while the main thread takes them.
TEST_F(RenderWorker, HandOverBetweenTheThreads)
{
    AsyncRender worker(m.get());
    EmulationShared shared;
    shared.render = &worker.handoff;
    int64_t fake_now = 0;
    std::mutex clock_mutex;
    // Each reading moves the clock on by 4,000,000, and the sleep takes 100 microseconds whatever
    // length is asked for, so the emulation is not held to real time.
    EmuClock clock{[&] {
                       std::lock_guard lock(clock_mutex);
                       return fake_now += 4'000'000;
                   },
                   [](int64_t) { std::this_thread::sleep_for(std::chrono::microseconds(100)); }};
    std::thread emulation([&] { tq_emulation_thread(shared, m.get(), clock); });
    int pictures = 0;
    std::vector<uint32_t> pixels;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pictures < 5 && std::chrono::steady_clock::now() < deadline) {
        int32_t scale = 0;
        double ms = 0;
        if (worker.take_picture(pixels, &scale, &ms)) {
            ++pictures;
            // The size is checked against the scale delivered with the picture, not the one last
            // asked for, because a picture begun before the change may still arrive.
            EXPECT_EQ(pixels.size(), size_t(TQ_PICTURE_W * scale) * size_t(TQ_PICTURE_H * scale));
            shared.render_scale = 1 + pictures % 2;  // scale changes on the way
            shared.force_render = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The emulation thread uses worker.handoff, shared and the locals the clock captures, so it
    // must be joined before the worker stops and before any of them goes out of scope.
    shared.quit = true;
    emulation.join();
    worker.stop();
    EXPECT_EQ(pictures, 5);
    EXPECT_GT(shared.frame_counter.load(), 0);
}

}  // namespace

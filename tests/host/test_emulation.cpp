/*
 * Drives the parts of the emulation loop by hand, without a machine, a thread or a real clock.
 * State sits in structs that each test owns, so the order of calls matters: a sprite history is
 * pushed to before it is read, and a pacer pass is begin, take until false, end. Rate control
 * steps pile up the figures that the status line later prints and clears. Times are passed in as
 * nanoseconds and queue depths as bytes, which makes each result reproducible. The sprite lag is
 * the exception, since it reads the process environment.
 */
#include "host/emulation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Inputs are active low: a press clears a bit, so a word with nothing held is all ones.
constexpr BoardInputs kReleased{0xFFFF, 0xFFFF, 0xFE};

TEST(Press, ParsesThreeValuesOrNothing)
{
    struct Case {
        const char* text;
        bool ok;
        Press p;
    };
    // The second number may carry its own sign, so "5:-3--1" reads as -3, the separating hyphen,
    // then -1. Blanks are accepted before a number but not before the hyphen, and text after the
    // second number is ignored.
    const Case cases[] = {
        {"1:100-110", true, {'1', 100, 110}},
        {"z:0-0", true, {'z', 0, 0}},
        {"5:-3--1", true, {'5', -3, -1}},
        {"1:100", false, {}},
        {"1-100-110", false, {}},
        {"abc", false, {}},
        {"", false, {}},
        {"x:a-3", false, {}},
        {"z: 4-+5 and more", true, {'z', 4, 5}},
        {"::1-2", true, {':', 1, 2}},
        {"z:4-", false, {}},
        {"z:4 -5", false, {}},
        // Frame numbers past 32 bits saturate; sscanf wraps this one to frames 0 to 1.
        {"z:4294967296-4294967297", true, {'z', INT32_MAX, INT32_MAX}},
        {"z:-99999999999-99999999999", true, {'z', INT32_MIN, INT32_MAX}},
    };
    for (const Case& c : cases) {
        // The odd starting value shows that a failed parse leaves the output untouched, not half
        // filled.
        Press p{'?', 7, 7};
        EXPECT_EQ(tq_press_parse(c.text, &p), c.ok) << c.text;
        const Press want = c.ok ? c.p : Press{'?', 7, 7};
        EXPECT_EQ(p.key, want.key) << c.text;
        EXPECT_EQ(p.from, want.from) << c.text;
        EXPECT_EQ(p.to, want.to) << c.text;
    }
}

TEST(Press, ListSkipsItemsThatDoNotRead)
{
    // Six items, of which "bad", the empty one and "x:5" are dropped without ending the list.
    const std::vector<Press> got = tq_press_parse_list("1:1-2,bad,,z:3-4,x:5,u:9-9");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].key, '1');
    EXPECT_EQ(got[1].key, 'z');
    EXPECT_EQ(got[1].from, 3);
    EXPECT_EQ(got[2].key, 'u');
    EXPECT_TRUE(tq_press_parse_list("").empty());
}

TEST(Press, EachKeyClearsItsBit)
{
    struct Case {
        char key;
        BoardInputs want;
    };
    const Case cases[] = {
        {'1', {0xEFFF, 0xFFFF, 0xFE}}, {'2', {0xDFFF, 0xFFFF, 0xFE}},
        {'z', {0xFFFE, 0xFFFF, 0xFE}}, {'x', {0xFFFD, 0xFFFF, 0xFE}},
        {'u', {0xFFFF, 0xFFFE, 0xFE}}, {'d', {0xFFFF, 0xFFFD, 0xFE}},
        {'l', {0xFFFF, 0xFFFB, 0xFE}}, {'r', {0xFFFF, 0xFFF7, 0xFE}},
        {'5', {0xFFFF, 0xFFFF, 0xEE}},
        // Keys outside the table press nothing.
        {'Z', kReleased}, {'q', kReleased}, {'3', kReleased}, {' ', kReleased},
    };
    for (const Case& c : cases) {
        BoardInputs in = kReleased;
        // The range 10 to 10 holds for exactly the frame that is asked about.
        tq_press_apply({{c.key, 10, 10}}, 10, in);
        EXPECT_EQ(in.in0, c.want.in0) << c.key;
        EXPECT_EQ(in.in1, c.want.in1) << c.key;
        EXPECT_EQ(in.system_in, c.want.system_in) << c.key;
    }
}

TEST(Press, RangeIsInclusiveAndPressesCombine)
{
    // The '1' range covers 110 - 100 + 1 = 11 frames, the 'z' range lies inside it so that both
    // clear bits in in0 at frame 105, and the 'x' range ends before it starts.
    const std::vector<Press> presses = {{'1', 100, 110}, {'z', 105, 105}, {'x', 300, 200}};
    int start_frames = 0;
    for (int32_t f = 0; f < 400; ++f) {
        BoardInputs in = kReleased;
        tq_press_apply(presses, f, in);
        if (!(in.in0 & 0x1000)) ++start_frames;
        EXPECT_EQ((in.in0 & 1) == 0, f == 105) << f;
        EXPECT_TRUE(in.in0 & 2) << "an empty range never holds, frame " << f;
    }
    EXPECT_EQ(start_frames, 11);
}

std::unique_ptr<SpriteHistory> history()
{
    return std::make_unique<SpriteHistory>();  // zeroed, like the static one
}

std::vector<uint8_t> frame_ram(uint8_t fill)
{
    return std::vector<uint8_t>(TQ_SPRITE_RAM_SIZE, fill);
}

TEST(SpriteHistory, FirstFrameFillsEverySlot)
{
    auto h = history();
    // The first push copies its frame into all four slots, so a lagged read right after the start
    // gives a real frame and not zeros. The second push replaces one slot only, which is why lags
    // 1 and 3 still give 7.
    tq_sprite_history_push(*h, frame_ram(7).data());
    EXPECT_TRUE(h->primed);
    for (int32_t lag = 0; lag < 4; ++lag) EXPECT_EQ(tq_sprite_history_lagged(*h, lag)[123], 7) << lag;
    tq_sprite_history_push(*h, frame_ram(8).data());
    EXPECT_EQ(tq_sprite_history_lagged(*h, 0)[0], 8);
    EXPECT_EQ(tq_sprite_history_lagged(*h, 1)[0], 7);
    EXPECT_EQ(tq_sprite_history_lagged(*h, 3)[0], 7);
}

TEST(SpriteHistory, LagCountsBackModuloFour)
{
    auto h = history();
    // Six pushes into four slots leave frames 3 to 6.
    for (uint8_t f = 1; f <= 6; ++f) tq_sprite_history_push(*h, frame_ram(f).data());
    struct Case {
        int32_t lag;
        uint8_t frame;
    };
    // The slot depends on the lag modulo 4, taken as non-negative: 5 acts as 1 and gives frame 5,
    // -1 acts as 3 and gives frame 3, and INT32_MIN is a multiple of 4 and gives the newest frame,
    // 6.
    const Case cases[] = {
        {0, 6}, {1, 5}, {2, 4}, {3, 3}, {4, 6}, {5, 5}, {-1, 3}, {-4, 6},
        {INT32_MAX, 3}, {INT32_MIN, 6}, {INT32_MIN + 1, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(tq_sprite_history_lagged(*h, c.lag)[0], c.frame) << c.lag;
}

TEST(SpriteHistory, LagComesFromTheEnvironment)
{
    // Unset means a lag of 2, while text that is not a number reads as 0, so the two cases differ.
    unsetenv("TQ_SPRLAG");
    EXPECT_EQ(tq_sprite_lag_from_env(), 2);
    setenv("TQ_SPRLAG", "0", 1);
    EXPECT_EQ(tq_sprite_lag_from_env(), 0);
    setenv("TQ_SPRLAG", "junk", 1);
    EXPECT_EQ(tq_sprite_lag_from_env(), 0);
    setenv("TQ_SPRLAG", "4294967297", 1);  // not 1
    EXPECT_EQ(tq_sprite_lag_from_env(), INT32_MAX);
    // The environment belongs to the whole process, so a value left here would reach later tests.
    unsetenv("TQ_SPRLAG");
}

// Runs one pass of the pacing loop at `start` and returns the frames it would run.
int pass(EmuPacer& p, int64_t start, bool paused = false)
{
    tq_pacer_begin(p, start, paused);
    int frames = 0;
    while (tq_pacer_take_frame(p)) ++frames;
    // Ending at the start time makes the frames themselves take no time.
    tq_pacer_end(p, start);
    return frames;
}

TEST(Pacer, StallCatchesUpFiveFramesOnly)
{
    EmuPacer p = tq_pacer_start(0);
    EXPECT_EQ(pass(p, 0), 0);
    // A second owes about 58 frames, but a pass runs at most five and the rest are given up.
    // Otherwise the next pass, 17 ms later, would run five again instead of one.
    EXPECT_EQ(pass(p, 1'000'000'000), 5);
    // Back at the normal rhythm after the burst.
    EXPECT_EQ(pass(p, 1'017'000'000), 1);
}

TEST(Pacer, HoldsTheFrameRateOverASecond)
{
    EmuPacer p = tq_pacer_start(0);
    int frames = 0;
    for (int64_t t = 0; t <= 1'000'000'000; t += 1'000'000) frames += pass(p, t);
    EXPECT_EQ(frames, 58);  // 58.94 frames are due after one second; the 59th at 1.001 s
}

TEST(Pacer, PauseLeavesNoBurst)
{
    EmuPacer p = tq_pacer_start(0);
    int64_t t = 0;
    // The loop leaves t at 100 ms, and the paused passes below bring it to 10.1 s. Counted as
    // running time, those ten seconds would owe about 589 frames.
    for (; t < 100'000'000; t += 4'000'000) pass(p, t);
    for (; t < 10'100'000'000; t += 8'000'000) EXPECT_EQ(pass(p, t, true), 0);
    EXPECT_EQ(pass(p, t), 0);  // the pause's own time does not count
    EXPECT_EQ(pass(p, t + 17'000'000), 1);
}

TEST(Pacer, SleepEndsAboutAMillisecondEarly)
{
    // A round 16 ms period replaces the default one to keep the sums below simple.
    EmuPacer p = tq_pacer_start(0, 16'000'000);
    p.accumulator = 4'000'000;
    // 16 - 4 - 2 = 10 ms remain: sleep 9.
    EXPECT_EQ(tq_pacer_sleep_ns(p, 0, 2'000'000), 9'000'000);
    // 16 - 4 - 10.5 = 1.5 ms remain: nap 0.2 ms.
    EXPECT_EQ(tq_pacer_sleep_ns(p, 0, 10'500'000), 200'000);
    // From just above 2 ms on, the sleep ends a millisecond early.
    EXPECT_EQ(tq_pacer_sleep_ns(p, 0, 9'500'000), 1'500'000);
    // 16 - 4 - 10 = 2 ms exactly is still a nap, so the longer sleep needs more than 2 ms.
    EXPECT_EQ(tq_pacer_sleep_ns(p, 0, 10'000'000), 200'000);
    // Running late: still only a nap.
    EXPECT_EQ(tq_pacer_sleep_ns(p, 0, 30'000'000), 200'000);
}

TEST(AudioAccounting, SixHundredFramesAskForTheirExactShare)
{
    double carry = 0;
    int64_t total = 0;
    for (int i = 0; i < 600; ++i) {
        // A frame's share is about 814.387 sample frames. The fraction is carried over, so 232 of
        // the 600 calls return 815 and 368 return 814, which adds up to 488632.
        const int32_t n = tq_audio_frames_for_frame(carry);
        ASSERT_TRUE(n == 814 || n == 815) << i;
        total += n;
    }
    EXPECT_EQ(total, 488632);
    EXPECT_GE(carry, 0.0);
    EXPECT_LT(carry, 1.0);
}

int64_t bytes_for_ms(double ms)
{
    // 48 sample frames per millisecond at 4 bytes each. The cast comes before the multiplication,
    // so the result is a whole number of sample frames: 100 ms gives 19200 bytes.
    return int64_t(ms * 48.0) * 4;
}

TEST(RateControl, StepMovesTheRatioAndClamps)
{
    struct Case {
        double queued_ms;
        double ratio;
    };
    // One step from 1.0 goes a twentieth of the way to r: for 100 ms, 0.005 / 20 = 0.00025. With r
    // held within 0.99 to 1.01, a first step cannot move the ratio by more than 0.0005.
    const Case cases[] = {
        {100, 1.00025},   // r = 1.005
        {80, 1.0},        // on target
        {60, 0.99975},    // r = 0.995
        {0, 0.9995},      // r = 0.98, clamped to 0.99
        {250, 1.0005},    // r = 1.0425, clamped to 1.01
    };
    for (const Case& c : cases) {
        // A new controller for each case, because the ratio persists from step to step.
        AudioRateControl rc;
        EXPECT_TRUE(tq_rate_control_step(rc, bytes_for_ms(c.queued_ms))) << c.queued_ms;
        EXPECT_NEAR(rc.ratio, c.ratio, 1e-12) << c.queued_ms;
    }
    AudioRateControl off;
    off.enabled = false;
    tq_rate_control_step(off, bytes_for_ms(250));
    EXPECT_EQ(off.ratio, 1.0);
}

TEST(RateControl, CountsDropsUnderrunsAndTheInterval)
{
    AudioRateControl rc;
    EXPECT_TRUE(tq_rate_control_step(rc, 0));  // empty before the start: no underrun
    EXPECT_EQ(rc.underruns, 0u);
    EXPECT_TRUE(rc.started);
    EXPECT_TRUE(tq_rate_control_step(rc, 0));
    EXPECT_EQ(rc.underruns, 1u);
    EXPECT_TRUE(tq_rate_control_step(rc, bytes_for_ms(300)));  // at the cap: still queued
    EXPECT_FALSE(tq_rate_control_step(rc, bytes_for_ms(301)));
    EXPECT_EQ(rc.drops, 1u);
    // The dropped step is measured too: 0 + 0 + 300 + 301 gives the sum of 601.
    EXPECT_EQ(rc.samples, 4u);
    EXPECT_EQ(rc.min_ms, 0.0);
    EXPECT_EQ(rc.max_ms, 301.0);
    EXPECT_EQ(rc.sum_ms, 601.0);
}

TEST(RateControl, EnvironmentChoosesModeTargetAndCap)
{
    struct Case {
        const char* ctrl;
        const char* target;
        bool enabled;
        double target_ms;
        double cap_ms;
    };
    // Switching control off also lowers the cap from 300 to 200 ms. "junk" reads as 0 and so
    // switches it off.
    const Case cases[] = {
        {nullptr, nullptr, true, 80, 300},
        {"0", nullptr, false, 80, 200},
        {"junk", nullptr, false, 80, 200},
        {"4294967296", nullptr, true, 80, 300},  // not 0 wrapped round
        {"2", "40", true, 40, 300},
        {nullptr, "120.5", true, 120.5, 300},
        // A target that is not a positive number would make every step NaN.
        {nullptr, "0", true, 80, 300},
        {nullptr, "-5", true, 80, 300},
        {nullptr, "abc", true, 80, 300},
        {nullptr, "nan", true, 80, 300},
        {nullptr, "inf", true, 80, 300},
    };
    for (const Case& c : cases) {
        AudioRateControl rc = tq_rate_control_from_env(c.ctrl, c.target);
        EXPECT_EQ(rc.enabled, c.enabled) << (c.ctrl ? c.ctrl : "-");
        EXPECT_EQ(rc.target_ms, c.target_ms) << (c.target ? c.target : "-");
        EXPECT_EQ(rc.cap_ms, c.cap_ms);
        tq_rate_control_step(rc, 0);
        EXPECT_TRUE(std::isfinite(rc.ratio)) << (c.target ? c.target : "-");
    }
}

TEST(AudioGain, VolumeAndBoost)
{
    EXPECT_FLOAT_EQ(tq_audio_gain(100, 0), 1.0f);
    EXPECT_FLOAT_EQ(tq_audio_gain(50, 0), 0.5f);
    // The boost is in decibels of amplitude: 20 dB is a factor of 10, so 0.5 becomes 5.
    EXPECT_FLOAT_EQ(tq_audio_gain(50, 20), 5.0f);
    EXPECT_NEAR(tq_audio_gain(100, 6), 1.9952623f, 1e-6);
    // Volume 0 stays exactly silent whatever the boost.
    EXPECT_EQ(tq_audio_gain(0, 24), 0.0f);
}

TEST(StatusLine, FormatsTheIntervalAndStartsANewOne)
{
    AudioRateControl rc;
    rc.ratio = 1.00025;
    rc.total_drops = 3;
    rc.total_underruns = 1;
    tq_rate_control_step(rc, bytes_for_ms(70));
    tq_rate_control_step(rc, bytes_for_ms(90));
    // Above the cap, yet part of the average: (70 + 90 + 400) / 3 prints as 187. The drop also
    // raises the total from 3 to 4.
    tq_rate_control_step(rc, bytes_for_ms(400));  // dropped
    EmuTiming timing{30.0, 12.5, 10};
    StatusInterval main;
    main.pictures = 4;
    main.render_sum_ms = 10;
    main.render_max_ms = 4;
    main.upload_sum_ms = 2;
    main.upload_max_ms = 0.75;
    // 589 pictures over the 10 s interval print as 58.9 per second, and 58.9 ms over 589 as 0.1 ms
    // each.
    main.presented = 589;
    main.present_sum_ms = 58.9;
    main.present_max_ms = 1.25;
    const StatusFigures f{20.4, 58.94, 10'000'000'000, 2, 1234, 5000, 7};
    // Copied before the call, so the check below can tell whether the call changed it.
    const double ratio = rc.ratio;

    const std::string line = tq_status_line(f, rc, timing, main);
    char want[512];
    std::snprintf(want, sizeof want,
                  "[    20s] fps 58.9 | audio queue ms min/avg/max 70/187/400 ratio %.4f drops 1 "
                  "underruns 0 (total 4/1) | sound ring 1234 | x2 shown 58.9/s ms avg/max emu "
                  "3.0/12.5 render 2.5/4.0 upload 0.5/0.8 present 0.1/1.2 | native calls 5000 "
                  "bail 7\n",
                  ratio);
    EXPECT_EQ(line, want);

    // Interval figures start again while the totals and the ratio live on. min_ms returns to a
    // huge value so that the next sample replaces it.
    EXPECT_EQ(rc.samples, 0u);
    EXPECT_EQ(rc.drops, 0u);
    EXPECT_EQ(rc.sum_ms, 0.0);
    EXPECT_EQ(rc.min_ms, 1e9);
    EXPECT_EQ(rc.max_ms, 0.0);
    EXPECT_EQ(rc.total_drops, 4u);
    EXPECT_EQ(rc.ratio, ratio);  // the ratio carries on
    EXPECT_EQ(timing.count, 0u);
    EXPECT_EQ(main.presented, 0u);

    // An empty interval prints zeros, not the 1e9 sentinel or a division by zero.
    const std::string empty = tq_status_line(f, rc, timing, main);
    EXPECT_NE(empty.find("min/avg/max 0/0/0 "), std::string::npos) << empty;
    EXPECT_NE(empty.find("emu 0.0/0.0 render 0.0/0.0 upload 0.0/0.0 present 0.0/0.0"),
              std::string::npos)
        << empty;
}

}  // namespace

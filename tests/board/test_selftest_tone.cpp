// The self-test ROM set's tone: the whole machine runs, the main program
// releases the sound CPU, and the sound program plays a 930 Hz sawtooth on a
// wavetable voice whose only way out is through the effects DSP, with the DUART
// timer interrupting 500 times a second.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "board/vexmor_qj.h"
#include "board/vq.h"
#include "tests/support/tone_probe.h"

namespace {

using tq_test::rms;

constexpr double kOutRate = 48000;
// 32 voices sample at floor(15,238,090 / 512) Hz; the voice's loop is 32 samples long.
constexpr double kToneHz = 29761.0 / 32;
constexpr uint32_t kTimerCount = 0xC00002;  // dual-port RAM byte 2, as the main CPU sees it

class SelftestTone : public testing::Test {
protected:
    std::unique_ptr<vq_machine_t> m = std::make_unique<vq_machine_t>();
    char err[256] = "";

    void SetUp() override {
        ASSERT_EQ(vq_init(m.get(), TQ_SELFTEST_ZIP, err, sizeof err), 0) << err;
    }
    void TearDown() override { vq_free(m.get()); }

    void run_frames(int n) {
        for (int i = 0; i < n; i++) vq_run_frame(m.get());
    }
    // Runs n frames, taking each frame's sound as the host does, onto the ends of ch.
    void record_frames(int n, std::vector<double> ch[2]) {
        std::vector<int16_t> pcm;
        for (int f = 0; f < n; f++) {
            vq_run_frame(m.get());
            pcm.resize(2 * size_t(vq_audio_pending(m.get())));
            const int32_t k = vq_audio_render(m.get(), pcm.data(), int32_t(pcm.size() / 2));
            for (int32_t i = 0; i < k; i++)
                for (int c = 0; c < 2; c++) ch[c].push_back(pcm[2 * size_t(i) + c]);
        }
    }
};

TEST_F(SelftestTone, PlaysASteadyToneThroughTheDsp) {
    run_frames(60);  // boot, release, set-up and the voice settling; that sound is dropped
    vq_audio_render(m.get(), std::vector<int16_t>(2 * 65536).data(), 65536);
    std::vector<double> ch[2];
    record_frames(200, ch);
    ASSERT_GT(ch[0].size(), 200u * 800);

    EXPECT_EQ(m->sound->es5510.halt, 0);  // the DUART's output port runs the DSP
    for (int c = 0; c < 2; c++) {
        SCOPED_TRACE(c);
        // Two stretches of half a second, the first and the last, carry the same tone.
        for (size_t at : {size_t(0), ch[c].size() - 24000}) {
            const auto from = ch[c].begin() + long(at);
            const std::vector<double> part(from, from + 24000);
            EXPECT_NEAR(tq_test::dominant_hz(part, kOutRate), kToneHz, 2.0);
            // The sawtooth peaks at about 7,200 after the voice's volume, the input
            // scaling, the DSP's pass-through and the output gain: RMS peak / sqrt(3).
            EXPECT_NEAR(rms(part), 7200 / std::sqrt(3.0), 400);
        }
    }
}

TEST_F(SelftestTone, TimerInterruptsArriveFiveHundredTimesASecond) {
    run_frames(30);
    const uint8_t before = vq_bus_rd8(m.get(), kTimerCount);
    run_frames(20);  // 20 frames of 275,245 main-CPU cycles: 0.3393 s
    const uint8_t ticks = uint8_t(vq_bus_rd8(m.get(), kTimerCount) - before);
    EXPECT_NEAR(int(ticks), 170, 2);
}

}  // namespace

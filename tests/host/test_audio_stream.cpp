/*
 * Tests a stereo resampler on its own and then the audio stream built around it. The first group
 * puts frames in, pulls frames out and compares samples and queued bytes, at 4 bytes per frame.
 * The second group plays through SDL's disk driver, so that what the device received can be read
 * back from a file and compared with the input. There the order matters: the environment is set
 * before SDL's audio starts, and the file is read after the stream has been destroyed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "host/audio_stream.h"

namespace {

// Stereo frames whose left sample is `first + i` and right sample its negative.
std::vector<int16_t> ramp(int first, int frames)
{
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i) {
        s.push_back(int16_t(first + i));
        s.push_back(int16_t(-(first + i)));
    }
    return s;
}

std::vector<int16_t> pull(TqResampler& r, uint32_t frames, uint32_t* made = nullptr)
{
    // The buffer is filled with 12345 first, so a frame the resampler left unwritten shows up,
    // even where silence is expected.
    std::vector<int16_t> out(frames * 2, 12345);
    const uint32_t n = tq_resampler_pull(r, out.data(), frames);
    if (made) *made = n;
    return out;
}

TEST(Resampler, RatioOnePassesSamplesThroughUnchanged)
{
    TqResampler r = tq_resampler_make(2, 4);
    const std::vector<int16_t> in = ramp(100, 10);  // grows the ring past its 4 frames
    tq_resampler_put(r, in.data(), 10);
    EXPECT_EQ(tq_resampler_queued_bytes(r), 40);
    EXPECT_EQ(pull(r, 10), in);
    EXPECT_EQ(tq_resampler_queued_bytes(r), 0);
}

TEST(Resampler, RatioDecidesHowFastInputIsConsumed)
{
    // Input left samples are 0, 2, 4, ...: output frame k sits at input position k x ratio.
    struct Case { double ratio; int frames; std::vector<int16_t> left; int64_t queued_after; };
    // Whole frames used up are the output frames times the ratio, rounded down: five frames at 0.5
    // reach position 2.5 and release 2 of the 16, leaving 14 frames or 56 bytes. In the last case
    // the positions are 0, 0.5, 1 and 1.5; the last lies past the final frame, so its value 2 is
    // repeated.
    const Case cases[] = {
        {2.0, 16, {0, 4, 8, 12}, (16 - 8) * 4},
        {0.5, 16, {0, 1, 2, 3, 4}, (16 - 2) * 4},
        {1.5, 16, {0, 3, 6, 9}, (16 - 6) * 4},
        // Between the last two frames queued, then the last one held until it is used up.
        {0.5, 2, {0, 1, 2, 2}, 0},
    };
    for (const Case& c : cases) {
        TqResampler r = tq_resampler_make(2, 64);
        std::vector<int16_t> in;
        for (int i = 0; i < c.frames; ++i) {
            in.push_back(int16_t(2 * i));
            in.push_back(int16_t(-2 * i));
        }
        r.ratio = c.ratio;
        tq_resampler_put(r, in.data(), uint32_t(c.frames));
        const std::vector<int16_t> out = pull(r, uint32_t(c.left.size()));
        for (size_t i = 0; i < c.left.size(); ++i) {
            EXPECT_EQ(out[2 * i], c.left[i]) << "ratio " << c.ratio << " frame " << i;
            EXPECT_EQ(out[2 * i + 1], -c.left[i]) << "ratio " << c.ratio << " frame " << i;
        }
        EXPECT_EQ(tq_resampler_queued_bytes(r), c.queued_after) << "ratio " << c.ratio;
    }
}

TEST(Resampler, RunningDryGivesSilenceAndSaysHowMuchWasReal)
{
    TqResampler r = tq_resampler_make(2, 8);
    const std::vector<int16_t> in = ramp(1, 3);
    tq_resampler_put(r, in.data(), 3);
    uint32_t made = 0;
    const std::vector<int16_t> out = pull(r, 6, &made);
    EXPECT_EQ(made, 3u);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 6), in);
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 6, out.end()), std::vector<int16_t>(6, 0));
    // Input arriving later carries on where it left off.
    const std::vector<int16_t> more = ramp(50, 2);
    tq_resampler_put(r, more.data(), 2);
    EXPECT_EQ(pull(r, 2), more);
}

TEST(Resampler, WrapsAroundTheRingInOrder)
{
    TqResampler r = tq_resampler_make(2, 8);
    std::vector<int16_t> expect;
    // Each round puts 5 frames in and takes 3 out, so the queue grows by 2. In the third round it
    // holds 9 frames, more than the 8 it was made for, so the ring has to grow with its read
    // position away from the start and still keep the order.
    for (int round = 0; round < 5; ++round) {
        const std::vector<int16_t> in = ramp(round * 5, 5);
        tq_resampler_put(r, in.data(), 5);
        expect.insert(expect.end(), in.begin(), in.end());
        const std::vector<int16_t> out = pull(r, 3);
        ASSERT_EQ(std::vector<int16_t>(expect.begin(), expect.begin() + 6), out) << round;
        expect.erase(expect.begin(), expect.begin() + 6);
    }
    EXPECT_EQ(tq_resampler_queued_bytes(r), int64_t(expect.size()) * 2);
}

// --- on a real SDL audio device: the disk driver writes what the device plays ----

class AudioStreamDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ctest runs tests side by side: one file per test and process.
        path = ::testing::TempDir() + "audio_stream_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               "_" + std::to_string(getpid()) + ".raw";
        std::remove(path.c_str());
        // SDL chooses its driver from the environment when the audio subsystem starts, so both
        // variables must be set before the init call.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::remove(path.c_str());
    }

    static bool wait_drained(TqAudioStream* s)
    {
        // Gives up after 5000 polls of at least a millisecond, so a stuck device fails the test
        // instead of hanging it. An empty queue means the device has taken the data, not that the
        // file holds it yet, hence the extra sleeps in the callers.
        for (int i = 0; i < 5000; ++i) {
            if (tqsdl_audio_stream_queued(s) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::vector<int16_t> written() const
    {
        std::vector<int16_t> samples;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            // Reads whole stereo frames, so an incomplete one at the end of the file is dropped.
            int16_t s[2];
            while (std::fread(s, sizeof s, 1, f) == 1) samples.insert(samples.end(), s, s + 2);
            std::fclose(f);
        }
        return samples;
    }

    std::string path;
};

TEST_F(AudioStreamDisk, PausedDeviceKeepsTheQueueAndResumingPlaysItExactly)
{
    TqAudioStream* s = tqsdl_open_audio_stream(48000, 2);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    EXPECT_STREQ(tqsdl_current_audio_driver(), "disk");
    const std::vector<int16_t> in = ramp(1, 2400);
    ASSERT_TRUE(tqsdl_put_audio_stream_data(s, in.data(), int(in.size() * 2)));
    EXPECT_EQ(tqsdl_audio_stream_queued(s), 9600);
    // The queued 2400 frames last 50 ms at 48000 Hz, so a device that was running would have used
    // them up within these 60 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(tqsdl_audio_stream_queued(s), 9600) << "a new stream's device starts paused";

    tqsdl_resume_audio_stream_device(s);
    ASSERT_TRUE(wait_drained(s));
    // Paused again, the device holds what comes next until it resumes.
    tqsdl_pause_audio_stream_device(s);
    const std::vector<int16_t> later = ramp(5000, 480);
    ASSERT_TRUE(tqsdl_put_audio_stream_data(s, later.data(), int(later.size() * 2)));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(tqsdl_audio_stream_queued(s), 1920) << "a paused device plays nothing";
    tqsdl_resume_audio_stream_device(s);
    ASSERT_TRUE(wait_drained(s));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // the last buffer reaches the file
    tqsdl_destroy_audio_stream(s);

    // Silence, the first input whole, silence while paused, the later input, silence.
    const std::vector<int16_t> out = written();
    // Position in the recording, moved past silence and then past each part in turn. Skipping
    // zeros works because neither ramp contains a zero sample, so the first nonzero one is the
    // start of a part.
    size_t at = 0;
    for (const std::vector<int16_t>* part : {&in, &later}) {
        while (at < out.size() && out[at] == 0) ++at;
        ASSERT_LE(at + part->size(), out.size());
        EXPECT_EQ(std::vector<int16_t>(out.begin() + long(at), out.begin() + long(at + part->size())), *part);
        at += part->size();
    }
    for (size_t i = at; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "silence after";
}

TEST_F(AudioStreamDisk, FasterRatioDrainsTheQueueSooner)
{
    TqAudioStream* s = tqsdl_open_audio_stream(48000, 2);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    ASSERT_TRUE(tqsdl_set_audio_stream_ratio(s, 2.0f));
    const std::vector<int16_t> in = ramp(1, 4800);
    ASSERT_TRUE(tqsdl_put_audio_stream_data(s, in.data(), int(in.size() * 2)));
    tqsdl_resume_audio_stream_device(s);
    ASSERT_TRUE(wait_drained(s));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    tqsdl_destroy_audio_stream(s);
    const std::vector<int16_t> out = written();
    size_t first = 0;
    while (first < out.size() && out[first] == 0) ++first;
    // Every second input frame, and nothing after the 2400th output frame.
    ASSERT_LE(first + 4800, out.size());
    // At ratio 2 output frame i comes from input frame 2i, whose left sample is 1 + 2i. The 4800
    // input frames thus make 2400 output frames, and the sample after them has to be silent.
    for (size_t i = 0; i < 2400; ++i) ASSERT_EQ(out[first + 2 * i], int16_t(1 + 2 * i)) << i;
    EXPECT_EQ(out[first + 4800], 0);
}

TEST_F(AudioStreamDisk, RejectsBadRatiosAndPartialFrames)
{
    TqAudioStream* s = tqsdl_open_audio_stream(48000, 2);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    // NaN needs its own case because comparisons with it are false, so a plain test for values at
    // or below zero would let it through.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(tqsdl_set_audio_stream_ratio(s, bad)) << bad;
    EXPECT_TRUE(tqsdl_set_audio_stream_ratio(s, 1.01f));
    const int16_t samples[4] = {1, 2, 3, 4};
    // Six bytes are one and a half stereo frames. A refused put must leave nothing behind, as half
    // a frame in the queue would swap left and right for what follows.
    EXPECT_FALSE(tqsdl_put_audio_stream_data(s, samples, 6));
    EXPECT_FALSE(tqsdl_put_audio_stream_data(s, samples, -4));
    EXPECT_EQ(tqsdl_audio_stream_queued(s), 0);
    EXPECT_TRUE(tqsdl_put_audio_stream_data(s, samples, 8));
    EXPECT_EQ(tqsdl_audio_stream_queued(s), 8);
    tqsdl_destroy_audio_stream(s);
}

TEST(AudioStream, NoDeviceMeansNoStream)
{
    // A driver name SDL does not know makes the init fail, which stands for a machine without
    // sound output. The variable is removed again because it holds for the whole process.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_NE(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
    EXPECT_EQ(tqsdl_open_audio_stream(48000, 2), nullptr);
    EXPECT_STRNE(SDL_GetError(), "");
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

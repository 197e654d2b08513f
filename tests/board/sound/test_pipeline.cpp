/*
 * Checks the stages that turn voice sums into output audio, each on its own. qj_pack_sample scales
 * sums into a command, a command ring passes commands in order to a callback, qj_out_mix converts
 * sample frames to the output rate, and an output ring holds the frames until they are taken.
 * Commands are applied by the caller at once or by a worker thread, whose results may be read only
 * after a drain or stop.
 */
#include "board/qj_pipeline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The rate is cut to whole hertz first: for 31, 15238090 / (16 x 32) = 29761.9 becomes 29761, and
// 15238090 x 48000 / 29761 gives 24576738. The uncut rate would give 24576000.
TEST(SamplePeriod, FollowsTheActiveVoiceCount) {
    const struct { unsigned v; uint64_t units; } cases[] = {
        {31, 24576738},  // 29,761 Hz
        {24, 19200113},  // 38,095 Hz
        {0, 768000},     // 952,380 Hz
    };
    for (const auto& c : cases) EXPECT_EQ(qj_sample_period(c.v), c.units) << c.v;
}

// The clamp has to come before the conversion, since converting a double that int16_t cannot hold
// is undefined in C++.
TEST(Saturate16, ClampsAndTruncatesTowardZero) {
    const struct { double in; int16_t out; } cases[] = {
        {32767.9, 32767}, {40000.0, 32767}, {-32768.5, -32768}, {-1e9, -32768},
        {1.9, 1},         {-1.9, -1},       {0.0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(qj_saturate16(c.in), c.out) << c.in;
}

TEST(PackSample, ClampsToTwentyBitsThenScalesByTheGains) {
    // Even entries are left, odd ones right. The first pair becomes dry and entries 2 to 7 become
    // dsp_in 0 to 5, so entry 5 takes the right gain.
    const int32_t sums[8] = {1000, -1000, 1 << 24, -(1 << 24), 1000000, 100, -7, 0};
    const double gain[2] = {3.125, 1.75};
    dsp_cmd_t c{};
    qj_pack_sample(&c, sums, gain, 11, 22);
    EXPECT_EQ(c.kind, DSP_CMD_SAMPLE);
    EXPECT_DOUBLE_EQ(c.dry[0], 1000 * 0.01125 * 3.125);
    EXPECT_DOUBLE_EQ(c.dry[1], -1000 * 0.01125 * 1.75);
    // 2^24 clamps to 524287 first: 524287 x 0.01125 x 3.125 = 18431.96 -> 18431.
    EXPECT_EQ(c.dsp_in[0], 18431);
    EXPECT_EQ(c.dsp_in[1], int16_t(-524288 * 0.01125 * 1.75));
    EXPECT_EQ(c.dsp_in[2], 18431);
    EXPECT_EQ(c.dsp_in[3], 1);  // 1.96875 truncates
    EXPECT_EQ(c.dsp_in[4], 0);  // -0.24609 truncates toward zero
    EXPECT_EQ(c.dsp_in[5], 0);
    EXPECT_EQ(c.gain[1], 1.75);
    EXPECT_EQ(c.prev_time, 11u);
    EXPECT_EQ(c.cur_time, 22u);
    // The lowest 20-bit sum is kept as it is; pair 3 right is the last DSP input.
    const int32_t edge[8] = {0, 0, -524288, 0, 0, 0, 0, -1000};
    qj_pack_sample(&c, edge, gain, 0, 0);
    // This is exactly -524288 x 0.01125 x 3.125; a clamp at -524287 would give -18431.
    EXPECT_EQ(c.dsp_in[0], -18432);
    EXPECT_EQ(c.dsp_in[5], -19);  // -19.6875
}

std::unique_ptr<qj_out_t> new_out() { return std::make_unique<qj_out_t>(); }

dsp_cmd_t sample(double dry_l, double dry_r, double gain, uint64_t prev, uint64_t cur) {
    dsp_cmd_t c{};
    c.dry[0] = dry_l;
    c.dry[1] = dry_r;
    c.gain[0] = c.gain[1] = gain;
    c.prev_time = prev;
    c.cur_time = cur;
    return c;
}

// The buffer has one frame to spare, so it is not empty even when n is zero or negative.
std::vector<int16_t> take(qj_out_t* out, int32_t n) {
    std::vector<int16_t> v(size_t(std::max(n, 0)) * 2 + 2, int16_t(0x5555));
    const int32_t k = qj_out_take(out, v.data(), n);
    v.resize(size_t(k) * 2);
    return v;
}

TEST(OutputMix, FirstSampleFrameYieldsTwoFramesStartingAtSilence) {
    auto out = new_out();
    const uint64_t period = qj_sample_period(31);
    // Output times 0 and 15238090 fall within this period; 30476180 lies past it. Frames are
    // interpolated from last_out, here silence, to the new value, so the left channel gives 0 and
    // then 0.62 x 1300 = 806.
    qj_out_mix(out.get(), sample(1000.0, -2000.0, 2.0, 0, period), 300, 0);
    ASSERT_EQ(out->count, 2u);
    EXPECT_EQ(out->next_out_time, 2 * QJ_UNITS_PER_OUT_FRAME);
    // o = (dsp + dry) x 0.5 x gain = (1300, -2000); frame 1 sits at 15238090 / 24576738.
    const double f = 15238090.0 / 24576738.0;
    const auto v = take(out.get(), 10);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], int16_t(f * 1300.0));
    EXPECT_EQ(v[3], int16_t(f * -2000.0));
    EXPECT_EQ(out->last_out[0], 1300.0);
    EXPECT_EQ(out->last_out[1], -2000.0);
}

TEST(OutputMix, SampleFrameBetweenOutputFramesOnlyMovesTheHistory) {
    auto out = new_out();
    out->next_out_time = 5000;
    qj_out_mix(out.get(), sample(100.0, 100.0, 1.0, 1000, 4000), 0, 0);
    EXPECT_EQ(out->count, 0u);
    EXPECT_EQ(out->last_out[0], 50.0);
    qj_out_mix(out.get(), sample(300.0, 300.0, 1.0, 4000, 6000), 0, 0);
    ASSERT_EQ(out->count, 1u);
    const auto v = take(out.get(), 1);
    EXPECT_EQ(v[0], 100);  // halfway between 50 and 150
}

TEST(OutputMix, SaturatesLoudFrames) {
    auto out = new_out();
    // Output time 0 is the very start of the span, so the frame is last_out itself, at full size.
    out->last_out[0] = 1e6;
    out->last_out[1] = -1e6;
    qj_out_mix(out.get(), sample(0, 0, 1.0, 0, 100), 0, 0);
    const auto v = take(out.get(), 1);
    EXPECT_EQ(v[0], 32767);
    EXPECT_EQ(v[1], -32768);
}

TEST(OutputRing, OverflowDropsTheOldestFrames) {
    auto out = new_out();
    for (uint32_t i = 0; i < QJ_OUT_FRAMES + 3; ++i) qj_out_push(out.get(), int16_t(i), int16_t(~i));
    EXPECT_EQ(out->count, QJ_OUT_FRAMES);
    EXPECT_EQ(out->read, 3u);
    const auto v = take(out.get(), 2);
    EXPECT_EQ(v, (std::vector<int16_t>{3, int16_t(~3u), 4, int16_t(~4u)}));
}

TEST(OutputRing, TakeCopiesWhatThereIsAndWrapsAtTheEnd) {
    auto out = new_out();
    // Five pushes from here fill the last two slots and slots 0 to 2, so the take must go round
    // the end and leave read at 3.
    out->read = QJ_OUT_FRAMES - 2;
    for (int16_t i = 1; i <= 5; ++i) qj_out_push(out.get(), i, int16_t(-i));
    EXPECT_EQ(take(out.get(), 0).size(), 0u);
    EXPECT_EQ(take(out.get(), -5).size(), 0u);
    EXPECT_EQ(out->count, 5u);
    const auto v = take(out.get(), 100);
    EXPECT_EQ(v, (std::vector<int16_t>{1, -1, 2, -2, 3, -3, 4, -4, 5, -5}));
    EXPECT_EQ(out->count, 0u);
    EXPECT_EQ(out->read, 3u);
    EXPECT_EQ(take(out.get(), 4).size(), 0u);
}

// ---- command ring ----------------------------------------------------------

struct Recorder {
    // Has no lock: with a worker running, the tests read it only after a drain or stop.
    std::vector<uint64_t> seen;
    std::atomic<bool> gate{true};  // closed: the worker stalls on its next command
};

// The wait comes before the push, so a closed gate leaves the command unfinished and its slot in
// use.
void record(void* ctx, const dsp_cmd_t& c) {
    auto* r = static_cast<Recorder*>(ctx);
    while (!r->gate.load()) std::this_thread::yield();
    r->seen.push_back(c.prev_time);
}

void produce(qj_dspq_t* q, uint64_t from, uint64_t to) {
    for (uint64_t i = from; i < to; ++i) {
        dsp_cmd_t* c = qj_dspq_slot(q);
        c->kind = DSP_CMD_HOST_WRITE;
        c->prev_time = i;
        qj_dspq_commit(q);
    }
}

std::vector<uint64_t> iota(uint64_t n) {
    std::vector<uint64_t> v(n);
    for (uint64_t i = 0; i < n; ++i) v[i] = i;
    return v;
}

TEST(CommandRing, InlineAppliesAtOnce) {
    auto q = std::make_unique<qj_dspq_t>();
    Recorder r;
    qj_dspq_start(q.get(), record, &r, false);
    EXPECT_EQ(q->threaded, 0);
    produce(q.get(), 0, 3);
    EXPECT_EQ(r.seen, iota(3));
    qj_dspq_stop(q.get());
}

TEST(CommandRing, WorkerAppliesInOrderAndDrainWaitsForAll) {
    auto q = std::make_unique<qj_dspq_t>();
    Recorder r;
    qj_dspq_start(q.get(), record, &r, true);
    ASSERT_EQ(q->threaded, 1);
    // Fewer than a wake-up batch: only the drain gets them applied.
    produce(q.get(), 0, 10);
    qj_dspq_drain(q.get());
    EXPECT_EQ(r.seen, iota(10));
    produce(q.get(), 10, 50000);
    qj_dspq_drain(q.get());
    EXPECT_EQ(r.seen, iota(50000));
    qj_dspq_stop(q.get());
}

TEST(CommandRing, FullRingMakesTheProducerWaitWithoutLosingCommands) {
    auto q = std::make_unique<qj_dspq_t>();
    Recorder r;
    r.gate = false;
    qj_dspq_start(q.get(), record, &r, true);
    const uint64_t total = QJ_CMD_SLOTS + 500;
    std::atomic<bool> done{false};
    // The producer needs its own thread: it blocks on the full ring until this one opens the gate.
    std::thread producer([&] {
        produce(q.get(), 0, total);
        done = true;
    });
    // The worker holds the first command, so the producer fills the ring and waits.
    while (q->cmd_head.load() - q->cmd_tail.load() < QJ_CMD_SLOTS) std::this_thread::yield();
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    EXPECT_FALSE(done.load());
    // Head and tail are running counts, not slot numbers, so a full ring differs from an empty one
    // and every slot can be used.
    EXPECT_EQ(q->cmd_head.load() - q->cmd_tail.load(), QJ_CMD_SLOTS);
    r.gate = true;
    producer.join();
    qj_dspq_drain(q.get());
    EXPECT_EQ(r.seen, iota(total));
    qj_dspq_stop(q.get());
}

TEST(CommandRing, StoppingAppliesEverythingQueued) {
    auto q = std::make_unique<qj_dspq_t>();
    Recorder r;
    qj_dspq_start(q.get(), record, &r, true);
    produce(q.get(), 0, 30);  // below the wake-up batch: the worker may still sleep
    // Nothing has drained the ring, so stopping must let the worker finish the queue before it
    // ends.
    qj_dspq_stop(q.get());
    EXPECT_EQ(q->threaded, 0);
    EXPECT_EQ(r.seen, iota(30));
}

TEST(CommandRing, EnvironmentChoosesInlineMode) {
    // A leading number of 0, or text without a number, turns the thread off; unset leaves it on.
    // 4294967296 is 2^32, which 32 bits would cut to 0.
    const struct { const char* value; bool threaded; } cases[] = {
        {nullptr, true}, {"1", true}, {"2x", true}, {"0", false}, {"", false}, {"off", false},
        {"4294967296", true},  // not 0 wrapped round
    };
    for (const auto& c : cases) {
        if (c.value)
            setenv("TQ_AUDIO_THREAD", c.value, 1);
        else
            unsetenv("TQ_AUDIO_THREAD");
        EXPECT_EQ(qj_audio_thread_wanted(), c.threaded) << (c.value ? c.value : "(unset)");
    }
    unsetenv("TQ_AUDIO_THREAD");
}

}  // namespace

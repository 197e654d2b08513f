// The thread body on a real machine with a simulated clock: the clock only moves when
// the thread sleeps (or a test moves it), so every pass is reproducible.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "board/vq.h"
#include "host/emulation.h"
#include "host/render_view.h"
#include "tests/host/host_machine.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;

// Stands in for the sound device and records what the thread does to it. Puts do not add to
// `queued`, so the depth stays where the test set it and each rate control step sees the same
// value.
struct FakeStream {
    int64_t queued = 0;
    int pauses = 0, resumes = 0;
    std::vector<float> ratios;
    std::vector<int32_t> puts;  // bytes
    // The callbacks hold `this`, so the FakeStream must stay in place for as long as the returned
    // stream is used.
    EmuAudioStream stream()
    {
        return EmuAudioStream{[this] { ++pauses; }, [this] { ++resumes; },
                              [this] { return queued; }, [this](float r) { ratios.push_back(r); },
                              [this](const int16_t*, int32_t bytes) { puts.push_back(bytes); }};
    }
};

// run() calls the thread body directly on the test's own thread, so hooks and checks can touch the
// fixture's members without locks. Only the test with real threads works differently.
class EmulationThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Gives the default lag of 2, which the snapshot check relies on.
        unsetenv("TQ_SPRLAG");
        // SH outlives a test, and a history already primed would not fill all its slots on the
        // first push.
        SH = SpriteHistory{};
        m = tq_host_test::start_machine();
        ASSERT_TRUE(m);
    }

    // Runs the thread until `on_pass` (called at the end of every pass, with the pass's
    // number and frame count) sets quit.
    void run(std::function<void(int pass, int frames)> on_pass)
    {
        int pass = 0;
        int32_t seen = 0;
        // The sleep at the end of a pass is the only point where the test gets control between
        // passes, so on_pass runs from there. Time has already moved on when it is called.
        EmuClock clock{[this] { return now; },
                       [&](int64_t ns) {
                           // A sleep of zero would leave the clock standing, and a test waiting
                           // for a later time would never end.
                           EXPECT_GT(ns, 0);
                           now += ns;
                           const int32_t count = shared.frame_counter.load();
                           // Stored before on_pass runs, so frames[n] belongs to pass n.
                           frames.push_back(count - seen);
                           on_pass(pass++, count - seen);
                           seen = count;
                       }};
        tq_emulation_thread(shared, m.get(), clock);
    }

    tq_host_test::MachinePtr m;
    EmulationShared shared;
    // Not zero, so a pacer that took 0 as its start would show up as a burst in the first pass.
    int64_t now = 5 * kSecond;
    std::vector<int> frames;  // per pass
};

TEST_F(EmulationThread, HoldsTheFrameRate)
{
    // Every frame takes 2 ms of the clock, which the emulation timing counts.
    shared.telemetry_step = [&](const uint8_t*) { now += 2'000'000; };
    run([&](int, int) {
        if (now >= 15 * kSecond) shared.quit = true;
    });
    // The 2 ms per frame must come out of the sleep and not lengthen the period. If they were
    // added to it, about 527 frames would run instead of 589.
    EXPECT_NEAR(shared.frame_counter.load(), 589, 1);  // ten seconds at 58.94
    EXPECT_EQ(m->frame_count, uint64_t(shared.frame_counter.load()));
    for (int f : frames) EXPECT_LE(f, 1) << "no pass needs a second frame at full speed";
    EXPECT_EQ(shared.timing.count, uint64_t(shared.frame_counter.load()));
    EXPECT_DOUBLE_EQ(shared.timing.max_ms, 2.0);
    EXPECT_NEAR(shared.timing.sum_ms, 2.0 * double(shared.timing.count), 1e-6);
}

TEST_F(EmulationThread, StallRunsFiveFramesNotFiftyNine)
{
    int stalled_at = -1;
    run([&](int pass, int) {
        if (pass == 30) {
            // The hook runs at the end of pass 30, so pass 31 is the first to see the lost second.
            now += kSecond;
            stalled_at = pass;
        }
        if (pass == 40) shared.quit = true;
    });
    EXPECT_EQ(frames[stalled_at + 1], 5);
    EXPECT_LE(frames[stalled_at + 2], 1);
}

TEST_F(EmulationThread, PauseStopsFramesAndAudioAndResumesWithoutBurst)
{
    FakeStream fake;
    EmuAudioStream stream = fake.stream();
    shared.audio_stream = &stream;
    int64_t resumed_at = 0;
    int frames_after = 0;
    run([&](int pass, int n) {
        if (pass == 10) shared.paused = true;
        // The clock starts at 5 s, so the pause lasts until it passes 15 s.
        if (shared.paused && now > 5 * kSecond + 10 * kSecond) {
            shared.paused = false;
            resumed_at = now;
        }
        // The pass that lifts the pause is counted as well, but it ran while paused and adds 0.
        if (resumed_at && pass > 10) frames_after += n;
        if (resumed_at && now > resumed_at + kSecond) shared.quit = true;
        // The flag is set at the end of pass 10. The check starts at pass 12 and leaves pass 11
        // out.
        if (shared.paused && pass > 11) {
            EXPECT_EQ(n, 0) << pass;
        }
    });
    // The device is told once, when the state changes, and not on each paused pass.
    EXPECT_EQ(fake.pauses, 1);
    EXPECT_EQ(fake.resumes, 1);
    EXPECT_NEAR(frames_after, 59, 1) << "one second after the pause runs at the normal rate";
    for (int f : frames) EXPECT_LE(f, 1);
}

TEST_F(EmulationThread, LatchesInputsAndScriptedPresses)
{
    // The low half becomes in0 (0xFFFE) and the high half in1 (0xFFF7).
    shared.input_word = 0xFFF7FFFEu;  // right held, button 1 held
    shared.coin_byte = 0xEE;
    shared.presses = {{'1', 3, 5}};
    std::vector<uint16_t> in0;
    // Called once per frame with that frame's inputs already in the machine, so in0[f] is what
    // frame f saw.
    shared.telemetry_step = [&](const uint8_t* wram) {
        EXPECT_EQ(wram, m->wram);
        in0.push_back(m->in0);
    };
    run([&](int, int) {
        if (in0.size() >= 10) shared.quit = true;
    });
    EXPECT_EQ(m->in1, 0xFFF7);
    EXPECT_EQ(m->system_in, 0xEE);
    // A scripted press is laid over the held button: 0xFFFE with bit 0x1000 cleared is 0xEFFE.
    // Frame 6 reads 0xFFFE again because the inputs are latched afresh and presses do not stick.
    for (size_t f = 0; f < in0.size(); ++f)
        EXPECT_EQ(in0[f], f >= 3 && f <= 5 ? 0xEFFE : 0xFFFE) << "frame " << f;
}

TEST_F(EmulationThread, FeedsTheStreamUnderRateControl)
{
    FakeStream fake;
    fake.queued = 100 * 48 * 4;  // 100 ms
    EmuAudioStream stream = fake.stream();
    shared.audio_stream = &stream;
    run([&](int, int) {
        if (shared.frame_counter.load() >= 120) shared.quit = true;
    });
    ASSERT_FALSE(fake.puts.empty()) << "the self-test set's sound ring delivered nothing";
    // 100 ms queued against a target of 80 gives 1.00025 on the first step. Later steps start from
    // a moved ratio, so only the first is compared.
    EXPECT_FLOAT_EQ(fake.ratios.front(), 1.00025f);
    for (int32_t bytes : fake.puts) {
        EXPECT_EQ(bytes % 4, 0);
        // A frame asks for 814 or 815 sample frames, so one put holds at most 3260 bytes.
        EXPECT_LE(bytes, 815 * 4);
    }
    std::lock_guard lock(shared.audio_mutex);
    EXPECT_EQ(shared.rate_control.samples, fake.puts.size());
    EXPECT_EQ(shared.rate_control.drops, 0u);
    EXPECT_GT(shared.timing.count, 0u);
}

TEST_F(EmulationThread, DropsSoundAboveTheCap)
{
    FakeStream fake;
    fake.queued = 301 * 48 * 4;
    EmuAudioStream stream = fake.stream();
    shared.audio_stream = &stream;
    run([&](int, int) {
        if (shared.frame_counter.load() >= 60) shared.quit = true;
    });
    EXPECT_TRUE(fake.puts.empty());
    std::lock_guard lock(shared.audio_mutex);
    EXPECT_GT(shared.rate_control.drops, 0u);
    // Dropped blocks are still sampled, and with the depth fixed above the 300 ms cap each sample
    // is a drop.
    EXPECT_EQ(shared.rate_control.drops, shared.rate_control.samples);
}

TEST_F(EmulationThread, OffersPicturesOnlyToAnIdleWorker)
{
    RenderHandoff handoff;
    shared.render = &handoff;
    shared.render_scale = 3;
    shared.hd = true;
    int taken = 0, checked = 0;
    bool was_busy = false;
    std::vector<bool> busy_after;
    run([&](int pass, int n) {
        // Recorded before the simulated worker below clears the flag.
        busy_after.push_back(handoff.busy);
        // Offered in this pass with no later frame: the snapshot is the machine as it is.
        if (handoff.busy && !was_busy && n <= 1) {
            EXPECT_TRUE(handoff.pending);
            EXPECT_EQ(handoff.requested_scale, 3);
            EXPECT_TRUE(handoff.hd);
            EXPECT_EQ(std::memcmp(handoff.snapshot.palette, m->video.palette, 0x8000), 0);
            EXPECT_EQ(std::memcmp(handoff.snapshot.sprite, tq_sprite_history_lagged(SH, 2), 0x10000), 0);
            EXPECT_EQ(std::memcmp(handoff.snapshot.line, m->video.line, 0x10000), 0);
            EXPECT_EQ(std::memcmp(handoff.snapshot.ctrl, m->ctrl, 32), 0);
            ++checked;
        }
        // The worker takes a picture only on every sixteenth pass (a few frames): it is slow.
        if (pass % 16 == 15 && handoff.busy) {
            // The thread sets both flags when it offers a picture. With busy cleared, the next
            // pass that has a picture may offer again.
            handoff.pending = handoff.busy = false;
            ++taken;
        }
        // Taken after the worker's step, so an offer in the very next pass still counts as new.
        was_busy = handoff.busy;
        if (shared.frame_counter.load() >= 40) shared.quit = true;
    });
    EXPECT_TRUE(busy_after[0]) << "the first pass offers a picture";
    EXPECT_GT(checked, 5);
    EXPECT_GT(taken, 5);
    EXPECT_LT(taken, 40) << "a slow worker skips pictures";
    EXPECT_EQ(m->frame_count, 40u) << "every frame is still emulated";
}

TEST_F(EmulationThread, ForceRenderOffersAgainWhilePaused)
{
    RenderHandoff handoff;
    shared.render = &handoff;
    shared.paused = true;
    int offers = 0;
    run([&](int pass, int) {
        if (handoff.busy) {
            ++offers;
            // The worker finishes at once here, so busy never holds an offer back and the count
            // shows only what the thread chose to offer.
            handoff.pending = handoff.busy = false;
        }
        if (pass == 5) shared.force_render = true;
        if (pass == 10) shared.quit = true;
    });
    // The first pass always offers; the second takes the force-render request it starts
    // with, once the first offer was accepted; the last follows the test's request.
    EXPECT_EQ(offers, 3);
    EXPECT_FALSE(shared.force_render.load());
    EXPECT_EQ(shared.frame_counter.load(), 0);
}

}  // namespace

namespace {

// The thread on the real clock, with a worker and a main thread around it as in the
// windowed game; run under ThreadSanitizer this checks the hand-overs.
TEST_F(EmulationThread, HandsOverBetweenRealThreads)
{
    RenderHandoff handoff;
    shared.render = &handoff;
    FakeStream fake;
    std::mutex stream_mutex;  // the fake's records are read by this thread at the end
    // An always empty queue stays below the cap, so no block is dropped for depth.
    EmuAudioStream stream{[] {}, [] {}, [] { return int64_t(0); }, [](float) {},
                          [&](const int16_t*, int32_t bytes) {
                              std::lock_guard lock(stream_mutex);
                              fake.puts.push_back(bytes);
                          }};
    shared.audio_stream = &stream;
    // Written on the emulation thread, so a plain counter would not do.
    std::atomic<int> telemetry_frames{0};
    shared.telemetry_step = [&](const uint8_t*) { telemetry_frames.fetch_add(1); };

    const EmuClock clock{
        [] {
            return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
        },
        [](int64_t ns) { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }};

    // Not atomic: handoff.mutex guards it, along with pending and busy.
    bool stop = false;
    int rendered = 0;
    std::thread worker([&] {
        std::unique_lock lock(handoff.mutex);
        for (;;) {
            handoff.wake.wait(lock, [&] { return stop || handoff.pending; });
            if (stop) return;
            // Only pending is cleared. busy stays set while the lock is released, which keeps the
            // emulation thread from writing a new snapshot over the one being read.
            handoff.pending = false;
            lock.unlock();
            // Reads the snapshot while busy, as the real worker does.
            uint32_t sum = 0;
            for (uint8_t b : handoff.snapshot.palette) sum += b;
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + sum % 2));
            // Taken again before busy changes, so the emulation thread sees the snapshot released
            // only after the reading is done.
            lock.lock();
            handoff.busy = false;
            ++rendered;
        }
    });
    std::thread emu([&] { tq_emulation_thread(shared, m.get(), clock); });

    // Plays the main thread for about 300 ms, changing inputs and asking for pictures while frames
    // run.
    for (int i = 0; i < 20; ++i) {
        shared.input_word = i % 2 ? 0xFFFFFFFEu : 0xFFFFFFFFu;
        shared.force_render = i % 5 == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    shared.quit = true;
    // The emulation thread ends first, so nothing offers pictures once the worker is told to stop.
    emu.join();
    {
        // Setting stop under the mutex means the worker cannot test its condition, miss the change
        // and then sleep through the wake-up.
        std::lock_guard lock(handoff.mutex);
        stop = true;
        handoff.wake.notify_all();
    }
    // After this join `rendered` can be read without a lock.
    worker.join();

    EXPECT_GT(shared.frame_counter.load(), 0);
    EXPECT_EQ(telemetry_frames.load(), shared.frame_counter.load());
    EXPECT_EQ(m->frame_count, uint64_t(shared.frame_counter.load()));
    EXPECT_GT(rendered, 0);
    std::lock_guard lock(stream_mutex);
    // At most one block is queued per frame.
    EXPECT_LE(fake.puts.size(), size_t(shared.frame_counter.load()));
}

}  // namespace

// Prints what the remaster chain costs per second of 48 kHz stereo, fed in the
// emulation thread's block sizes (814 or 815 frames per video frame).
#include "host/audio_remaster.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 10;
constexpr int kRounds = 5;

// The generator's fixed seed gives each run the same samples. The tones peak at 14000, which
// leaves the noise, with a deviation of 600, ample room before the int16_t conversion would
// overflow.
std::vector<int16_t> music()
{
    std::vector<int16_t> s(size_t(2) * kRate * kSeconds);
    std::mt19937 rng(1);
    std::normal_distribution<float> hiss(0.0f, 600.0f);
    for (size_t f = 0; f < s.size() / 2; ++f) {
        const float t = float(f) / kRate;
        const float tone = 9000.0f * std::sin(2.0f * 3.14159265f * 110.0f * t) +
                           5000.0f * std::sin(2.0f * 3.14159265f * 660.0f * t) *
                               (0.5f + 0.5f * std::sin(2.0f * 3.14159265f * 2.0f * t));
        s[2 * f] = int16_t(tone + hiss(rng));
        s[2 * f + 1] = int16_t(0.8f * tone + hiss(rng));
    }
    return s;
}

// Seconds of processor time per second of sound, best of a few rounds.
double cost(const std::vector<int16_t>& warmup, const std::vector<int16_t>& input, bool enabled,
            bool flush)
{
    double best = 1e9;
    // A floating-point mode belongs to its thread, so a new thread per call keeps one case's
    // flushing out of the next. The join comes before best is read.
    std::thread([&] {
        if (flush) tq_flush_denormals();
        for (int round = 0; round < kRounds; ++round) {
            auto chain = std::make_unique<AudioRemaster>(kRate);
            // The chain gets writable buffers, so every round starts from new copies, made before
            // the clock starts.
            std::vector<int16_t> w = warmup, s = input;
            // Untimed: this leaves the chain in the state the warm-up sound produces.
            chain->process(w.data(), w.size() / 2, enabled, 1.0f);
            const auto start = std::chrono::steady_clock::now();
            for (size_t f = 0, block = 0; f < s.size() / 2; ++block) {
                // Blocks of 814, 814 and 815 average 814.33 frames. The minimum trims the end:
                // 480000 frames make 589 full blocks and a last one of 358.
                const size_t n = std::min<size_t>(block % 3 == 2 ? 815 : 814, s.size() / 2 - f);
                chain->process(s.data() + 2 * f, n, enabled, 1.0f);
                f += n;
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            // For example, 0.05 s for 10 s of sound gives 0.005, reported as 5 ms and 0.5%.
            best = std::min(best, took.count() / kSeconds);
        }
    }).join();
    return best;
}

void report(const char* what, double seconds_per_second)
{
    std::printf("%-44s %8.3f ms per second of sound  %6.3f%% of one core\n", what,
                seconds_per_second * 1e3, seconds_per_second * 100.0);
}

}  // namespace

int main()
{
    const std::vector<int16_t> sound = music();
    const std::vector<int16_t> silence(sound.size(), 0);
    std::printf("remaster chain, 48000 Hz stereo, %d s per round, best of %d\n", kSeconds, kRounds);
    report("off (gain and limiter only)", cost(silence, sound, false, true));
    report("on, music", cost(silence, sound, true, true));
    report("on, silence after music", cost(sound, silence, true, true));
    // Differs from the case above only in flushing, so the gap between the two is the cost of
    // denormals.
    report("on, silence after music, denormals not flushed", cost(sound, silence, true, false));
    return 0;
}

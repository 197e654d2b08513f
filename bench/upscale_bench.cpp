// Prints how long the HD upscaler takes for one 320x232 picture at each scale,
// with the default workers and on one thread.
#include "host/hd_upscale.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kW = 320, kH = 232;
constexpr int kRuns = 200;

using Pixels = std::vector<uint32_t>;

// Puts red in the top byte and opaque alpha in the lowest, so rgb(0, 0, 64) is 0x000040FF.
// Channels are not masked and must stay within 0 to 255.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 24 | g << 16 | b << 8 | 0xFF; }

// Banded sky with blocky sprites and diagonal streaks, like a game screen.
Pixels scene()
{
    Pixels p(size_t(kW) * kH);
    // Blue rises by 6 every 8 rows, from 40 in the top band to 208 in the last.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) p[size_t(y) * kW + x] = rgb(0, 0, 40 + (y / 8) * 6);
    // The fixed seed keeps the picture the same from run to run, so timings stay comparable.
    std::mt19937 rng(3);
    const uint32_t palette[] = {rgb(255, 255, 255), rgb(255, 80, 0), rgb(40, 200, 60), rgb(90, 90, 90)};
    for (int k = 0; k < 60; ++k) {
        // Sizes run from 6 to 23 and x0 is at most 295, so the furthest column is 295 + 22 = 317
        // and the discs need no clipping.
        const int x0 = int(rng() % (kW - 24)), y0 = int(rng() % (kH - 24)), size = 6 + int(rng() % 18);
        const uint32_t c = palette[rng() % 4];
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if ((x - size / 2) * (x - size / 2) + (y - size / 2) * (y - size / 2) < size * size / 4)
                    p[size_t(y0 + y) * kW + x0 + x] = c;
    }
    for (int k = 0; k < 40; ++k)
        for (int i = 0; i < 120; ++i) {
            // Each streak drops one row per two columns; the remainders wrap it round the edges
            // and keep the index in range.
            const int x = (k * 37 + i) % kW, y = (k * 11 + i / 2) % kH;
            p[size_t(y) * kW + x] = palette[k % 4];
        }
    return p;
}

// Runs of six colours, a busier picture than a game usually shows.
Pixels busy()
{
    const uint32_t palette[] = {rgb(0, 0, 0), rgb(255, 255, 255), rgb(255, 0, 0),
                                rgb(48, 96, 192), rgb(128, 128, 128), rgb(48, 192, 96)};
    std::mt19937 rng(6);
    Pixels p(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Half the rolls copy the left neighbour and three in ten the one above, so pixels
            // must be filled row by row. In column 0 a roll below 5 falls through to the copy from
            // above; the first pixel has no neighbour and takes a palette colour.
            const uint32_t roll = rng() % 10;
            uint32_t& out = p[size_t(y) * kW + x];
            if (roll < 5 && x > 0) out = p[size_t(y) * kW + x - 1];
            else if (roll < 8 && y > 0) out = p[size_t(y - 1) * kW + x];
            else out = palette[rng() % 6];
        }
    return p;
}

struct Timing { double mean_ms, best_ms; };

template <typename Fn> Timing measure(Fn&& fn)
{
    fn();  // first call pays for page faults and the processor count
    double total = 0, best = 1e9;
    for (int k = 0; k < kRuns; ++k) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        total += took.count();
        best = std::min(best, took.count());
    }
    return {total / kRuns, best};
}

}  // namespace

int main()
{
    // The standard lets this return 0 when the count is unknown; the clamp below then prints 1
    // worker.
    const unsigned cores = std::thread::hardware_concurrency();
    std::printf("HD upscaler, 320x232 source, %d runs each; %u processors (workers: %u)\n", kRuns, cores,
                std::clamp(cores, 1u, 8u));
    const struct { const char* name; Pixels px; } pictures[] = {
        {"one colour", Pixels(size_t(kW) * kH, rgb(0, 0, 64))}, {"game-like scene", scene()}, {"busy pixel art", busy()}};
    for (const auto& pic : pictures)
        for (int s = 2; s <= 4; ++s) {
            Pixels dst(size_t(kW) * kH * s * s);
            const Timing threaded = measure([&] { tq_hd_upscale(pic.px.data(), kW, kH, dst.data(), s); });
            // Calling upscale_rows directly for all 232 rows keeps the work on this thread.
            const Timing single = measure([&] {
                hd_job_t job{pic.px.data(), dst.data(), kW, kH, s, 0};
                upscale_rows(&job, 0, kH);
            });
            std::printf("%-16s x%d  workers: mean %6.3f ms  best %6.3f ms   one thread: mean %6.3f ms  best %6.3f ms\n",
                        pic.name, s, threaded.mean_ms, threaded.best_ms, single.mean_ms, single.best_ms);
        }
    return 0;
}

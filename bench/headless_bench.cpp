// Prints how fast the headless mode runs the self-test ROM set: 3000 frames from machine
// start to the written picture, without and with sound capture, as frames per second and
// as a multiple of the board's own 58.94 frames per second.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "board/vq.h"
#include "host/emulation.h"
#include "host/headless.h"

namespace {

constexpr int kFrames = 3000;

// One whole run; the seconds it took, or a negative value when it failed.
double run_once(const std::vector<std::string>& words)
{
    std::vector<std::string> args = words;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());

    const auto t0 = std::chrono::steady_clock::now();
    static vq_machine_t m;
    char err[256] = {};
    if (vq_init(&m, TQ_SELFTEST_ZIP, err, sizeof err) != 0) {
        std::fprintf(stderr, "headless_bench: %s\n", err);
        return -1;
    }
    SH = SpriteHistory{};
    if (tq_headless_main(&m, int(argv.size()), argv.data()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void report(const char* what, const std::vector<std::string>& words)
{
    const double s = run_once(words);
    if (s < 0) {
        std::printf("%-22s failed\n", what);
        return;
    }
    const double fps = kFrames / s;
    std::printf("%-22s %d frames in %.2f s: %.0f frames/s, %.1fx real time\n", what, kFrames, s,
                fps, fps / TQ_FRAME_RATE);
}

}  // namespace

int main()
{
    const auto dir = std::filesystem::temp_directory_path();
    const std::string ppm = (dir / "tq_headless_bench.ppm").string();
    const std::string wav = (dir / "tq_headless_bench.wav").string();
    const std::string n = std::to_string(kFrames);
    report("headless", {"tessarine", "--headless", n, ppm});
    report("headless --wav", {"tessarine", "--headless", n, ppm, "--wav", wav});
    report("headless x4 --wav", {"tessarine", "--headless", n, ppm, "4", "--wav", wav});
    std::filesystem::remove(ppm);
    std::filesystem::remove(wav);
    return 0;
}

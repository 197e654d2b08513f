// Frames per host second of vq_run_frame on the self-test ROM set, every
// instruction interpreted, the sound module and its DSP worker running and the
// frame's audio pulled after each frame as the emulation thread does.
// Usage: board_bench [frames, default 3000] [ROM set zip, default the self-test set]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "board/vq.h"

namespace {

constexpr double REAL_TIME_FPS = double(VQ_MAIN_HZ) / (VQ_FRAME_ACTIVE_CYCLES + VQ_FRAME_VBLANK_CYCLES);

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 3000;
    const char* zip = argc > 2 ? argv[2] : TQ_SELFTEST_ZIP;
    if (frames <= 0) {
        std::fprintf(stderr, "usage: %s [frames] [rom set zip]\n", argv[0]);
        return 2;
    }
    auto m = std::make_unique<vq_machine_t>();
    char err[512] = "";
    if (vq_init(m.get(), zip, err, sizeof err) != 0) {
        std::fprintf(stderr, "board_bench: %s\n", err);
        return 1;
    }
    std::vector<int16_t> audio(2 * 4096);
    int64_t samples = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (long f = 0; f < frames; f++) {
        vq_run_frame(m.get());
        samples += vq_audio_render(m.get(), audio.data(), int32_t(audio.size() / 2));
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double fps = double(frames) / secs;
    std::printf("board reference mode: %ld frames in %.3f s = %.1f frames/s = %.2fx real time "
                "(%.1f main MHz emulated, %lld audio frames)\n",
                frames, secs, fps, fps / REAL_TIME_FPS, double(m->total_cycles) / secs / 1e6,
                static_cast<long long>(samples));
    vq_free(m.get());
    return 0;
}

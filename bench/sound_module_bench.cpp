// Emulated seconds per host second of the sound module running the tone
// program (32 voices, effects DSP, timer interrupt), stepped as the board steps
// it: after every main-CPU slice of 1000 cycles, with the frame's audio pulled
// once per video frame. Prints one line for the threaded and one for the inline
// pipeline, then where each one's time goes: from the profiling counters, and
// for the threaded pipeline also the time the stepping thread spends in
// qj_render waiting for the DSP worker to catch up.
// Usage: sound_module_bench [emulated seconds, default 10]
#include "board/tq_prof.h"
#include "board/vexmor_qj.h"
#include "cpu/m68k.h"
#include "tests/fixtures/sound/qj_rig.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

unsigned m68k_read_memory_8(unsigned a) {
    qj_board_t* s = qj_musashi_active();
    return s ? qj_musashi_bus.read8(s, a) : 0;
}
unsigned m68k_read_memory_16(unsigned a) {
    qj_board_t* s = qj_musashi_active();
    return s ? qj_musashi_bus.read16(s, a) : 0;
}
unsigned m68k_read_memory_32(unsigned a) {
    qj_board_t* s = qj_musashi_active();
    return s ? qj_musashi_bus.read32(s, a) : 0;
}
void m68k_write_memory_8(unsigned a, unsigned v) {
    if (qj_board_t* s = qj_musashi_active()) qj_musashi_bus.write8(s, a, v);
}
void m68k_write_memory_16(unsigned a, unsigned v) {
    if (qj_board_t* s = qj_musashi_active()) qj_musashi_bus.write16(s, a, v);
}
void m68k_write_memory_32(unsigned a, unsigned v) {
    if (qj_board_t* s = qj_musashi_active()) qj_musashi_bus.write32(s, a, v);
}

namespace {

constexpr int64_t kMainClock = 16222940;
constexpr int64_t kSoundClock = 15238090;
constexpr int64_t kMainSlice = 1000;
constexpr int64_t kFrameCycles = 275245;

struct Run {
    double speed;         // emulated seconds per host second
    uint64_t frames;      // 48 kHz frames rendered
    double render_ns;     // host time inside qj_render
};

Run run(qj_rig::Roms& roms, bool threaded, double seconds) {
    if (threaded)
        unsetenv("TQ_AUDIO_THREAD");
    else
        setenv("TQ_AUDIO_THREAD", "0", 1);
    qj_board_t* b = roms.create();
    if (!b) {
        std::fprintf(stderr, "sound_module_bench: cannot create the sound module\n");
        std::exit(1);
    }
    qj_set_reset(b, 0);
    std::vector<int16_t> audio(2 * 4096);
    const int64_t frames = int64_t(seconds * kMainClock / kFrameCycles);
    int64_t rem = 0;
    uint64_t out = 0;
    std::chrono::steady_clock::duration in_render{};
    const auto t0 = std::chrono::steady_clock::now();
    for (int64_t f = 0; f < frames; ++f) {
        for (int64_t c = 0; c < kFrameCycles; c += kMainSlice) {
            const int64_t acc = kMainSlice * kSoundClock + rem;
            rem = acc % kMainClock;
            qj_run(b, int32_t(acc / kMainClock));
        }
        const auto r0 = std::chrono::steady_clock::now();
        out += uint64_t(qj_render(b, audio.data(), 4096));
        in_render += std::chrono::steady_clock::now() - r0;
    }
    const double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    qj_destroy(b);
    return {double(frames) * kFrameCycles / kMainClock / host, out,
            double(std::chrono::duration_cast<std::chrono::nanoseconds>(in_render).count())};
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    qj_rig::Roms roms(qj_rig::read_file(TQ_SOUND_TONE_BIN));
    m68k_init();
    for (bool threaded : {true, false}) {
        const Run r = run(roms, threaded, seconds);
        std::printf("sound module, %s DSP: %.1f emulated s per host s (%.0f s emulated, %llu frames at 48 kHz)\n",
                    threaded ? "threaded" : "inline", r.speed, seconds, (unsigned long long)r.frames);
    }
    const auto ms_per_second = [&](double ns) { return ns / 1e6 / seconds; };
    tq_prof_on = 1;
    for (bool threaded : {true, false}) {
        for (int64_t& ns : tq_prof_ns) ns = 0;
        const Run r = run(roms, threaded, seconds);
        std::printf("%s, host ms per emulated s: sound CPU %.1f (bus work included), end-of-run sync %.1f;"
                    " ES5505 %.1f, ES5510 %.1f",
                    threaded ? "threaded" : "inline", ms_per_second(tq_prof_ns[TQ_PROF_SOUND_CPU]),
                    ms_per_second(tq_prof_ns[TQ_PROF_SOUND_SYNC]),
                    ms_per_second(tq_prof_ns[TQ_PROF_WAVETABLE]), ms_per_second(tq_prof_ns[TQ_PROF_DSP]));
        if (threaded) std::printf(" (on the worker); waiting in qj_render %.1f", ms_per_second(r.render_ns));
        std::printf("\n");
    }
    return 0;
}

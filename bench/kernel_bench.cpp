// Prints frames per second of the task kernel's scenarios with every row of
// the program's table native (every context slot set, so the vertical blank
// runs natively end to end) against the interpreter alone, and the share of
// the emulated cycles the native rows stood in for. Two scenarios: the plain
// kernel with its tiny tasks, and the busy frame, where a few hundred objects
// are spawned, stepped, drawn and freed each frame through the pool, effect,
// palette and text routines. The busy frame is also run natively with the
// program's own context, where the fixture's 68k frame tick runs in place of
// the native one: that run must leave the memory of the interpreted run.
// Usage: kernel_bench [frames, default 3000] [rounds, default 3] [scenario mode]
// With a scenario (kernel or busy) and a mode (interpreter, native or program)
// only that run is made, once per round, for a profiler to look at alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <map>
#include <sstream>
#include <string>

#include "native/tq_native_profile.h"
#include "native/tq_native_table.h"
#include "native/vq_native_profile.h"
#include "native/vq_native.h"
#include "native/vq_native_state.h"
#include "tests/support/hand_machine.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::vector<uint8_t> binary(const char* path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "kernel_bench: cannot read %s\n", path);
        std::exit(1);
    }
    return {std::istreambuf_iterator<char>(f), {}};
}

// The busy task wakes at the vertical blank and works into the next frame;
// this many more cycles, without an interrupt, let the last frame's work end.
constexpr int32_t WORK_CYCLES = 250000;
constexpr uint32_t BUSY_SCRATCH_LO = 0x407F00, BUSY_SCRATCH_HI = 0x407FFF;  // the 68k bodies' temporaries
constexpr uint32_t BUSY_SPAWNED = 0x408004, BUSY_LIVE = 0x408010;

// Every row of the program's table switched on, charged the cycles the
// built-in profile gives it (its dirty rows too), or nothing where it has no
// figure: the native share printed is therefore a lower bound.
std::string all_rows_profile() {
    std::map<uint32_t, unsigned long> charge;
    std::istringstream in(tq_native_profile_text);
    for (std::string line; std::getline(in, line);) {
        unsigned addr = 0;
        unsigned long cycles = 0;
        char status[16] = "";
        if (std::sscanf(line.c_str(), "%x %15s %lu", &addr, status, &cycles) == 3) charge[addr] = cycles;
    }
    std::string out;
    char row[64];
    for (const native_entry_t& e : tq_native_program_table()->rows) {
        const auto it = charge.find(e.addr);
        std::snprintf(row, sizeof row, "%06X\tclean\t%lu\n", unsigned(e.addr), it == charge.end() ? 0ul : it->second);
        out += row;
    }
    return out;
}

enum class Mode { interpreter, program_context, every_slot };

struct Figures {
    double fps;
    native_stats_t stats;
    uint64_t cycles;
    std::vector<uint8_t> wram, video;  // after the last frame's work
};

Figures run(const std::vector<uint8_t>& image, long frames, Mode mode) {
    const bool native = mode != Mode::interpreter;
    tq_test::HandMachine hm(image);
    hm.start_cpu();
    uint8_t slot_bytes[4] = {};
    native_ctx_t ctx{};
    if (native) {
        vq_native_set_table(nullptr);
        vq_native_set_filter(nullptr, 0, nullptr, 0);
        vq_native_enable(hm.m.get(), 0);
        if (vq_native_profile_load_string(all_rows_profile().c_str()) <= 0) {
            std::fprintf(stderr, "kernel_bench: the profile of every row did not load\n");
            std::exit(1);
        }
        if (mode == Mode::every_slot) {
            ctx.dpram = &slot_bytes[0];
            ctx.sprite_ram = &slot_bytes[1];
            ctx.video_ram = &slot_bytes[2];
            ctx.eeprom = &slot_bytes[3];
            tq_ns.g_fm = &ctx;
        }
    }
    native_stats_t s0{};
    vq_native_stats(&s0);
    const uint64_t c0 = uint64_t(hm.m->total_cycles);
    const auto t0 = clock_type::now();
    for (long f = 0; f < frames; f++) vq_run_frame(hm.m.get());
    const double secs = std::chrono::duration<double>(clock_type::now() - t0).count();
    Figures out{double(frames) / secs, {}, uint64_t(hm.m->total_cycles) - c0, {}, {}};
    vq_native_stats(&out.stats);
    out.stats.calls -= s0.calls;
    out.stats.bailouts -= s0.bailouts;
    out.stats.charged_cycles -= s0.charged_cycles;
    run_cycles(hm.m.get(), WORK_CYCLES);
    out.wram.assign(hm.m->wram, hm.m->wram + sizeof hm.m->wram);
    const auto* video = reinterpret_cast<const uint8_t*>(&hm.m->video);
    out.video.assign(video, video + sizeof hm.m->video);
    m68k_set_instr_hook_callback(nullptr);
    tq_ns.g_fm = tq_native_fm();
    return out;
}

uint32_t long_at(const std::vector<uint8_t>& wram, uint32_t a) {
    const uint8_t* p = &wram[a - 0x400000];
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Bytes of work RAM (less the bodies' temporaries) and video memory in which two runs differ.
size_t differing_bytes(const Figures& a, const Figures& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.wram.size(); i++) {
        const uint32_t addr = 0x400000 + uint32_t(i);
        if (addr >= BUSY_SCRATCH_LO && addr <= BUSY_SCRATCH_HI) continue;
        n += a.wram[i] != b.wram[i];
    }
    for (size_t i = 0; i < a.video.size(); i++) n += a.video[i] != b.video[i];
    return n;
}

// The machine is shared with other work: each mode runs `rounds` times, the
// modes taking turns, and the best round counts; the spread is printed too.
struct Series {
    Figures best;
    double slowest = 0;
};

std::vector<Series> run_rounds(const std::vector<uint8_t>& image, long frames, int rounds,
                               const std::vector<Mode>& modes) {
    std::vector<Series> out(modes.size());
    for (int r = 0; r < rounds; r++) {
        for (size_t m = 0; m < modes.size(); m++) {
            Figures f = run(image, frames, modes[m]);
            if (r == 0 || f.fps < out[m].slowest) out[m].slowest = f.fps;
            if (r == 0 || f.fps > out[m].best.fps) out[m].best = std::move(f);
        }
    }
    return out;
}

void print_interp(const char* label, const Series& interp) {
    std::printf("  %s %10.1f frames/s (slowest round %.1f)\n", label, interp.best.fps, interp.slowest);
}

void print_native(const char* label, const Series& native, const Series& interp) {
    const Figures& n = native.best;
    std::printf("  %s %10.1f frames/s (slowest round %.1f), %.2fx the interpreter, %llu native calls, %llu declined, "
                "native share of cycles %.2f%%\n",
                label, n.fps, native.slowest, n.fps / interp.best.fps, (unsigned long long)n.stats.calls,
                (unsigned long long)n.stats.bailouts,
                n.cycles ? 100.0 * double(n.stats.charged_cycles) / double(n.cycles) : 0.0);
}

struct NamedMode {
    const char* name;
    Mode mode;
};
constexpr NamedMode MODES[] = {
    {"interpreter", Mode::interpreter}, {"native", Mode::every_slot}, {"program", Mode::program_context}};

int run_one(const char* scenario, const char* mode_name, long frames, int rounds) {
    const std::string sc = scenario, mn = mode_name;
    const auto named = std::find_if(std::begin(MODES), std::end(MODES), [&](const NamedMode& m) { return mn == m.name; });
    if ((sc != "kernel" && sc != "busy") || named == std::end(MODES)) {
        std::fprintf(stderr, "kernel_bench: the scenario is kernel or busy, the mode interpreter, native or program\n");
        return 2;
    }
    const std::vector<uint8_t> image = binary(sc == "kernel" ? TQ_KERNEL_SCENARIO_BIN : TQ_KERNEL_BUSY_BIN);
    const Series s = run_rounds(image, frames, rounds, {named->mode}).front();
    std::printf("%s %s, %ld frames, best of %d rounds: %.1f frames/s (slowest round %.1f), %llu native calls\n",
                scenario, mode_name, frames, rounds, s.best.fps, s.slowest, (unsigned long long)s.best.stats.calls);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 3000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (argc > 4) return run_one(argv[3], argv[4], frames, rounds);

    const std::vector<uint8_t> plain = binary(TQ_KERNEL_SCENARIO_BIN);
    const std::vector<Series> k = run_rounds(plain, frames, rounds, {Mode::interpreter, Mode::every_slot});
    std::printf("kernel scenario, %ld frames, best of %d rounds\n", frames, rounds);
    print_interp("interpreter:", k[0]);
    print_native("native:     ", k[1], k[0]);

    const std::vector<uint8_t> busy = binary(TQ_KERNEL_BUSY_BIN);
    const std::vector<Series> b =
        run_rounds(busy, frames, rounds, {Mode::interpreter, Mode::every_slot, Mode::program_context});
    const Figures& interp = b[0].best;
    std::printf("busy frame, %ld frames, best of %d rounds; %u objects run in the last frame, %u spawned in all\n",
                frames, rounds, long_at(interp.wram, BUSY_LIVE), long_at(interp.wram, BUSY_SPAWNED));
    print_interp("interpreter:    ", b[0]);
    print_native("native:         ", b[1], b[0]);
    print_native("program context:", b[2], b[0]);
    const size_t differ = differing_bytes(b[2].best, interp);
    std::printf("  memory after the program-context run and the interpreted run: %s (%zu bytes differ)\n",
                differ ? "DIFFERENT" : "identical", differ);
    std::printf("  memory after the every-slot run: %zu bytes differ (the native frame tick's own work)\n",
                differing_bytes(b[1].best, interp));
    return differ ? 1 : 0;
}

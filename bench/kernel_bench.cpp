// Prints frames per second of the task kernel's scenario with every row of
// the program's table native (every context slot set, so the vertical blank
// runs natively end to end) against the interpreter alone, and the share of
// the emulated cycles the native rows stood in for.
// Usage: kernel_bench [frames, default 3000]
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

std::vector<uint8_t> scenario() {
    std::ifstream f(TQ_KERNEL_SCENARIO_BIN, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "kernel_bench: cannot read %s\n", TQ_KERNEL_SCENARIO_BIN);
        std::exit(1);
    }
    return {std::istreambuf_iterator<char>(f), {}};
}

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

struct Figures {
    double fps;
    native_stats_t stats;
    uint64_t cycles;
};

Figures run(const std::vector<uint8_t>& image, long frames, bool native) {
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
        ctx.dpram = &slot_bytes[0];
        ctx.sprite_ram = &slot_bytes[1];
        ctx.video_ram = &slot_bytes[2];
        ctx.eeprom = &slot_bytes[3];
        tq_ns.g_fm = &ctx;
    }
    native_stats_t s0{};
    vq_native_stats(&s0);
    const uint64_t c0 = uint64_t(hm.m->total_cycles);
    const auto t0 = clock_type::now();
    for (long f = 0; f < frames; f++) vq_run_frame(hm.m.get());
    const double secs = std::chrono::duration<double>(clock_type::now() - t0).count();
    Figures out{double(frames) / secs, {}, uint64_t(hm.m->total_cycles) - c0};
    vq_native_stats(&out.stats);
    out.stats.calls -= s0.calls;
    out.stats.bailouts -= s0.bailouts;
    out.stats.charged_cycles -= s0.charged_cycles;
    m68k_set_instr_hook_callback(nullptr);
    tq_ns.g_fm = tq_native_fm();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 3000;
    const std::vector<uint8_t> image = scenario();
    const Figures interp = run(image, frames, false);
    const Figures native = run(image, frames, true);
    std::printf("kernel scenario, %ld frames\n", frames);
    std::printf("  interpreter: %10.1f frames/s\n", interp.fps);
    std::printf("  native:      %10.1f frames/s (%.2fx), %llu native calls, %llu declined\n", native.fps,
                native.fps / interp.fps, (unsigned long long)native.stats.calls,
                (unsigned long long)native.stats.bailouts);
    std::printf("  native share of cycles: %.2f%%\n",
                native.cycles ? 100.0 * double(native.stats.charged_cycles) / double(native.cycles) : 0.0);
    return 0;
}

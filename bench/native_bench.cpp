// Prints what the native runtime costs:
//  1. frames per second of the self-test ROM set, interpreter alone against the
//     runtime enabled on an empty table (every instruction passes the hook's miss path);
//  2. the hook's miss path on its own, in nanoseconds per call;
//  3. one native call of a small routine (hook, register pack, wrapper,
//     write-back), against the same routine interpreted.
// Usage: native_bench [frames, default 2000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "board/vq.h"
#include "cpu/m68k.h"
#include "native/tq_native_table.h"
#include "native/tq_wrappers.h"
#include "native/vq_native.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

const tq_native_table_t EMPTY_TABLE{};

// Frames per host second over `frames` frames of a fresh machine.
double frames_per_second(long frames, bool native) {
    auto m = std::make_unique<vq_machine_t>();
    char err[512] = "";
    if (vq_init(m.get(), TQ_SELFTEST_ZIP, err, sizeof err) != 0) {
        std::fprintf(stderr, "native_bench: %s\n", err);
        std::exit(1);
    }
    if (native) {
        vq_native_set_table(&EMPTY_TABLE);
        vq_native_enable(m.get(), 0);
    }
    const auto t0 = clock_type::now();
    for (long f = 0; f < frames; f++) vq_run_frame(m.get());
    const double fps = double(frames) / seconds_since(t0);
    vq_free(m.get());
    return fps;
}

// The test program's add_one (D1 = D0 + 1) and the loop that calls it, D7 counting.
constexpr uint32_t ADD_ONE = 0x1000;
constexpr uint32_t CALL_LOOP = 0x1200;

int add_one(native_ctx_t*, native_regs_t* r) {
    r->d[1] = r->d[0] + 1;
    return 0;
}
int rts_add_one(native_ctx_t* c, native_regs_t* r) { return tq_wrap_rts(add_one, c, r); }

struct HandMachine {
    std::unique_ptr<vq_machine_t> m = std::make_unique<vq_machine_t>();
    std::vector<uint8_t> rom = std::vector<uint8_t>(0x200000);

    HandMachine() {
        std::ifstream f(TQ_NATIVE_PROGRAM_BIN, std::ios::binary);
        const std::vector<uint8_t> image{std::istreambuf_iterator<char>(f), {}};
        if (image.empty()) {
            std::fprintf(stderr, "native_bench: cannot read %s\n", TQ_NATIVE_PROGRAM_BIN);
            std::exit(1);
        }
        std::copy(image.begin(), image.end(), rom.begin());
        m->regions[0] = {rom.data(), rom.size()};
        vq_eeprom_init(&m->eeprom);
        m68k_init();
        m68k_set_cpu_type(M68K_CPU_TYPE_68EC020);
        m68k_set_int_ack_callback(int_ack);
        vq_reset(m.get());
    }
};

// Nanoseconds per call of the add_one loop, over `calls` calls.
double ns_per_loop_call(bool native, uint32_t calls) {
    HandMachine hm;
    tq_native_table_t table;
    table.rows = {tq_row(ADD_ONE, NATIVE_KIND_RTS, rts_add_one, "Fn 0x001000 auto", TQ_MASKS_ARGS)};
    table.subsystem = {4};
    vq_native_set_table(native ? &table : &EMPTY_TABLE);
    vq_native_enable(hm.m.get(), 0);
    m68k_set_reg(M68K_REG_SR, 0x2700);
    m68k_set_reg(M68K_REG_A7, 0x41F000);
    m68k_set_reg(M68K_REG_PC, CALL_LOOP);
    m68k_set_reg(M68K_REG_D7, 0);
    const auto t0 = clock_type::now();
    while (m68k_get_reg(nullptr, M68K_REG_D7) < calls) m68k_execute(1000);
    const double ns = seconds_since(t0) * 1e9 / m68k_get_reg(nullptr, M68K_REG_D7);
    m68k_set_instr_hook_callback(nullptr);
    vq_native_set_table(nullptr);
    return ns;
}

// Nanoseconds per tq_hook call for program addresses that are no row.
double ns_per_hook_miss(uint32_t calls) {
    HandMachine hm;
    vq_native_set_table(&EMPTY_TABLE);
    vq_native_enable(hm.m.get(), 0);
    const auto t0 = clock_type::now();
    for (uint32_t i = 0; i < calls; i++) tq_hook((0x1000 + 2 * i) & 0xFFFFE);
    const double ns = seconds_since(t0) * 1e9 / calls;
    m68k_set_instr_hook_callback(nullptr);
    vq_native_set_table(nullptr);
    return ns;
}

template <class F> double best_of(int rounds, F&& f) {
    double best = 0;
    for (int i = 0; i < rounds; i++) {
        const double v = f();
        best = i == 0 ? v : std::min(best, v);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
    if (frames <= 0) {
        std::fprintf(stderr, "usage: %s [frames]\n", argv[0]);
        return 2;
    }
    // Best of three runs each, alternating, so a busy machine skews both alike.
    double off = 0, on = 0;
    for (int i = 0; i < 3; i++) {
        off = std::max(off, frames_per_second(frames, false));
        on = std::max(on, frames_per_second(frames, true));
    }
    std::printf("self-test ROM set, %ld frames: interpreter %.1f frames/s, runtime on an empty table "
                "%.1f frames/s (%.1f%% slower)\n",
                frames, off, on, (off - on) * 100.0 / off);

    const double miss = best_of(5, [] { return ns_per_hook_miss(20000000); });
    std::printf("hook miss path: %.2f ns per call\n", miss);

    const double interp = best_of(5, [] { return ns_per_loop_call(false, 2000000); });
    const double native = best_of(5, [] { return ns_per_loop_call(true, 2000000); });
    std::printf("call loop of a 3-instruction routine: interpreted %.1f ns per call, native %.1f ns per call\n",
                interp, native);
    return 0;
}

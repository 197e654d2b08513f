// Speed of the interpreter core on a compiled-C workload over flat memory:
// instructions per second and emulated MHz, without and with an instruction
// hook, and with the board's bus shape (wide accesses made of byte accesses).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cpu/m68k.h"

namespace {

uint8_t g_mem[(1 << 24) + 4];  // spare bytes for wide accesses at the top address
bool g_byte_bus = false;  // wide accesses go through byte_read/byte_write
uint64_t g_hook_calls = 0;
uint8_t g_hook_bits[0x20000];  // one bit per 68k word, as a native-routine index would have

// The board's byte bus, reached through a pointer as a real memory map would be.
unsigned byte_read_impl(unsigned a) { return g_mem[a]; }
void byte_write_impl(unsigned a, unsigned v) { g_mem[a] = uint8_t(v); }
unsigned (*volatile byte_read)(unsigned) = byte_read_impl;
void (*volatile byte_write)(unsigned, unsigned) = byte_write_impl;

void count_hook(unsigned) { g_hook_calls++; }

// The common path of a native-routine hook: a range check and one bit test.
void bit_hook(unsigned pc) {
    if (pc <= 0x1FFFFF && (g_hook_bits[pc >> 4] >> ((pc >> 1) & 7) & 1)) g_hook_calls++;
}

struct Run {
    uint64_t instructions;
    uint64_t cycles;
    double seconds;
};

bool load_workload(const std::string& path, unsigned reps) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<char> image((std::istreambuf_iterator<char>(in)), {});
    std::memset(g_mem, 0, sizeof g_mem);
    std::memcpy(g_mem + 0x1000, image.data(), image.size());
    auto put32 = [](uint32_t a, uint32_t v) {
        for (int i = 0; i < 4; i++) g_mem[a + i] = uint8_t(v >> (24 - 8 * i));
    };
    put32(0, 0x00F00000);  // stack
    put32(4, 0x1000);      // entry
    put32(0x100, reps);
    return true;
}

Run run(const std::string& path, unsigned reps, unsigned type, void (*hook)(unsigned), bool byte_bus,
        bool filtered = false) {
    load_workload(path, reps);
    g_byte_bus = byte_bus;
    g_hook_calls = 0;
    m68k_init();
    m68k_set_cpu_type(type);
    m68k_set_instr_hook_callback(hook);
    if (filtered) m68k_set_instr_hook_filter(g_hook_bits, 0x1FFFFF);
    m68k_pulse_reset();
    uint64_t cycles = 0;
    auto t0 = std::chrono::steady_clock::now();
    // A workload that never halts (a core fault) is cut off well past its length.
    const uint64_t limit = uint64_t(reps) * 5000000;
    while (!m68k_get_reg(nullptr, M68K_REG_STOPPED) && cycles < limit) cycles += uint64_t(m68k_execute(1000));
    if (cycles >= limit) std::printf("  the workload did not halt\n");
    auto t1 = std::chrono::steady_clock::now();
    return {g_hook_calls, cycles, std::chrono::duration<double>(t1 - t0).count()};
}

void report(const char* label, const Run& r, uint64_t instructions) {
    std::printf("  %-34s %7.3f s  %8.1f M instructions/s  %8.1f emulated MHz\n", label, r.seconds,
                double(instructions) / r.seconds / 1e6, double(r.cycles) / r.seconds / 1e6);
}

void bench_model(const char* name, unsigned type, unsigned reps) {
    const std::string path = std::string(TQ_CPU_WORKLOAD_DIR) + "/cpu_workload_" + name + ".bin";
    if (!load_workload(path, reps)) {
        std::printf("%s: workload %s missing\n", name, path.c_str());
        return;
    }
    const uint64_t n = run(path, reps, type, count_hook, false).instructions;  // the count, untimed
    std::printf("%s workload: %llu instructions, result %08X\n", name, static_cast<unsigned long long>(n),
                unsigned(g_mem[0x104]) << 24 | g_mem[0x105] << 16 | g_mem[0x106] << 8 | g_mem[0x107]);
    report("no hook, flat memory", run(path, reps, type, nullptr, false), n);
    report("instruction hook, flat memory", run(path, reps, type, bit_hook, false), n);
    report("instruction hook, byte bus", run(path, reps, type, bit_hook, true), n);
    // The native runtime's way: the core tests the bits and calls only on a hit.
    report("hook filtered by the core", run(path, reps, type, bit_hook, false, true), n);
}

}  // namespace

unsigned m68k_read_memory_8(unsigned a) { return g_byte_bus ? byte_read(a) : g_mem[a]; }
unsigned m68k_read_memory_16(unsigned a) {
    if (g_byte_bus) return byte_read(a) << 8 | byte_read(a + 1);
    return unsigned(g_mem[a]) << 8 | g_mem[a + 1];
}
unsigned m68k_read_memory_32(unsigned a) {
    if (g_byte_bus) return byte_read(a) << 24 | byte_read(a + 1) << 16 | byte_read(a + 2) << 8 | byte_read(a + 3);
    return unsigned(g_mem[a]) << 24 | g_mem[a + 1] << 16 | g_mem[a + 2] << 8 | g_mem[a + 3];
}
void m68k_write_memory_8(unsigned a, unsigned v) {
    if (g_byte_bus) return byte_write(a, v);
    g_mem[a] = uint8_t(v);
}
void m68k_write_memory_16(unsigned a, unsigned v) {
    if (g_byte_bus) {
        byte_write(a, v >> 8);
        return byte_write(a + 1, v);
    }
    g_mem[a] = uint8_t(v >> 8);
    g_mem[a + 1] = uint8_t(v);
}
void m68k_write_memory_32(unsigned a, unsigned v) {
    if (g_byte_bus) {
        for (int i = 0; i < 4; i++) byte_write(a + i, v >> (24 - 8 * i));
        return;
    }
    for (int i = 0; i < 4; i++) g_mem[a + i] = uint8_t(v >> (24 - 8 * i));
}

int main(int argc, char** argv) {
    unsigned reps = argc > 1 ? unsigned(std::atoi(argv[1])) : 400;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("cpu_bench: %u repetitions per run\n", reps);
    bench_model("68000", M68K_CPU_TYPE_68000, reps);
    bench_model("68020", M68K_CPU_TYPE_68EC020, reps);
    return 0;
}

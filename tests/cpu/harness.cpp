/*
 * Assembles small 68k programs with an external toolchain and runs them on the m68k core against a
 * flat 16 MB memory. boot comes first: it loads the image, writes the reset vectors and resets the
 * core, after which the step and run functions drive it. The core reaches the same memory through
 * the m68k_read and m68k_write callbacks at the end, which report each access to on_access. A test
 * must install that hook after boot, because boot clears it.
 */
#include "tests/cpu/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace cpu_test {

uint8_t memory[1 << 24];
std::function<void(uint32_t, int, bool)> on_access;
static uint32_t g_image_end;

// Big-endian, as the CPU sees it, and wrapping at 24 bits: two bytes at 0xFFFFFF come from the
// last byte and then byte 0. Does not trigger on_access.
uint32_t peek(uint32_t a, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; i++) v = v << 8 | memory[(a + i) & 0xFFFFFF];
    return v;
}

// Stores from the last byte backwards, so excess high bits are dropped: size 2 with 0x12345 stores
// 0x23, 0x45.
void poke(uint32_t a, int size, uint32_t v) {
    for (int i = size - 1; i >= 0; i--, v >>= 8) memory[(a + i) & 0xFFFFFF] = uint8_t(v);
}

// Returns an empty image on failure. The log is filled only when a tool in the chain fails.
std::vector<uint8_t> assemble_at(const std::string& source, const std::string& cpu_flag, uint32_t origin,
                                 std::string* log) {
    char tmpl[] = "/tmp/tq_cpu_XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) return {};
    const std::string d = dir;
    // The temporary stream closes at the end of this statement, so the source is on disk before
    // the assembler starts.
    std::ofstream(d + "/p.s") << source << "\n";
    char org[16];
    std::snprintf(org, sizeof org, "0x%X", origin);
    const std::string cmd = std::string(TQ_M68K_AS) + " " + cpu_flag + " -o " + d + "/p.o " + d + "/p.s >" + d +
                            "/log 2>&1 && " + TQ_M68K_LD + " -Ttext=" + org + " -e " + org + " -o " + d +
                            "/p.elf " + d + "/p.o >>" + d + "/log 2>&1 && " + TQ_M68K_OBJCOPY +
                            " -O binary " + d + "/p.elf " + d + "/p.bin >>" + d + "/log 2>&1";
    std::vector<uint8_t> image;
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream in(d + "/p.bin", std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), {});
    } else if (log) {
        std::ifstream in(d + "/log");
        log->assign(std::istreambuf_iterator<char>(in), {});
    }
    std::system(("rm -rf " + d).c_str());
    return image;
}

bool boot(const std::string& source, unsigned cpu_type) {
    std::string log;
    const char* flag = cpu_type == M68K_CPU_TYPE_68000 ? "-m68000" : "-mcpu=68020";
    std::vector<uint8_t> image = assemble_at(source, flag, ORIGIN, &log);
    EXPECT_FALSE(image.empty()) << log;
    if (image.empty()) return false;
    std::memset(memory, 0, sizeof memory);
    std::memcpy(memory + ORIGIN, image.data(), image.size());
    g_image_end = ORIGIN + uint32_t(image.size());
    // The CPU loads its stack pointer from address 0 and its PC from 4 at reset, so both must be
    // in place before the reset pulse.
    poke(0, 4, STACK_TOP);
    poke(4, 4, ORIGIN);
    // Dropped before the reset, so a hook left by an earlier test is not called with captures that
    // may be gone.
    on_access = nullptr;
    static std::vector<uint8_t> zero(m68k_context_size());
    // Wipes the state left by the previous program. It must precede the init and CPU type calls,
    // whose settings it would otherwise erase.
    m68k_set_context(zero.data());
    m68k_init();
    m68k_set_cpu_type(cpu_type);
    m68k_pulse_reset();
    return true;
}

// One cycle is less than any instruction takes, so the core runs a single instruction.
int step() { return m68k_execute(1); }

// The state is checked before each step, so a program that stops with its fourth instruction
// returns 4 and needs max_steps of at least 5.
int run_to_stop(int max_steps) {
    for (int i = 0; i < max_steps; i++) {
        if (m68k_get_reg(nullptr, M68K_REG_STOPPED)) return i;
        step();
    }
    return -1;
}

uint32_t image_end() { return g_image_end; }

int run_to_end(int max_steps) {
    for (int i = 0; i < max_steps; i++) {
        // Only an exact match ends the run; code that jumps beyond the image end runs on to the
        // limit.
        if (reg(M68K_REG_PC) == g_image_end) return i;
        step();
    }
    return -1;
}

uint32_t reg(int r) { return m68k_get_reg(nullptr, r); }

}  // namespace cpu_test

using cpu_test::memory;
using cpu_test::on_access;

unsigned m68k_read_memory_8(unsigned a) {
    unsigned v = memory[a];
    // The value is already taken, so a hook that changes memory affects later reads, not this one.
    if (on_access) on_access(a, 1, false);
    return v;
}
unsigned m68k_read_memory_16(unsigned a) {
    unsigned v = cpu_test::peek(a, 2);
    if (on_access) on_access(a, 2, false);
    return v;
}
unsigned m68k_read_memory_32(unsigned a) {
    unsigned v = cpu_test::peek(a, 4);
    if (on_access) on_access(a, 4, false);
    return v;
}
void m68k_write_memory_8(unsigned a, unsigned v) {
    memory[a] = uint8_t(v);
    // The hook runs after the store and can peek at the new value.
    if (on_access) on_access(a, 1, true);
}
void m68k_write_memory_16(unsigned a, unsigned v) {
    cpu_test::poke(a, 2, v);
    if (on_access) on_access(a, 2, true);
}
void m68k_write_memory_32(unsigned a, unsigned v) {
    cpu_test::poke(a, 4, v);
    if (on_access) on_access(a, 4, true);
}

// Replays instruction results recorded under qemu-m68k (tests/cpu/gen/qemu_cases.py)
// on the core, one instruction per case, and compares registers, condition
// codes and the scratch memory the instruction may touch.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/cpu/harness.h"
#include "tests/support/m68k_asm.h"

using namespace cpu_test;

namespace {

// The first line of a case file gives a seed, and each later line is parsed into a Case, loaded
// into memory and registers, stepped once and compared. Scratch contents are not in the file: they
// are rebuilt from the seed and the case's index, so the index has to advance exactly once per
// line. Differences come back as text, which replay_file turns into test failures. Recorded and
// freshly generated files take the same path.
constexpr uint32_t SCRATCH = 256;
constexpr uint32_t USER_STACK = 0x00F00000;

// Same sequence as scratch_fill in the generator.
std::vector<uint8_t> scratch_fill(uint32_t seed, uint32_t index) {
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on.
    uint32_t x = seed * 0x9E3779B9u + index * 0x85EBCA6Bu + 1;
    std::vector<uint8_t> out(SCRATCH);
    for (uint8_t& b : out) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23, since the low bits of such a generator repeat quickly. With seed 0
        // and index 0, x goes from 1 to 0x41C67EA6 and the first byte is 0xC6.
        b = uint8_t(x >> 16);
    }
    return out;
}

struct Case {
    std::vector<uint8_t> code;
    uint32_t pc = 0, scratch = 0, ccr_in = 0, mask = 0;
    // D0 to D7, then A0 to A6; A7 is not part of a case and starts at USER_STACK.
    uint32_t regs[15] = {};
    uint32_t ccr_out = 0;
    // Holds just the registers listed in the line; replay expects the others to keep their input
    // values.
    std::vector<std::pair<int, uint32_t>> reg_out;
    std::vector<std::pair<uint32_t, uint8_t>> mem_out;
    std::string source;
};

bool parse_case(const std::string& line, Case& c) {
    std::istringstream in(line);
    std::string hex, bar;
    in >> hex >> std::hex >> c.pc >> c.scratch >> c.ccr_in >> c.mask;
    for (uint32_t& r : c.regs) in >> r;
    in >> bar >> c.ccr_out;
    if (!in || bar != "|" || hex.size() % 2) return false;
    for (size_t i = 0; i < hex.size(); i += 2) c.code.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    std::string tok;
    int section = 0;  // 0 registers, 1 memory, 2 source
    while (in >> tok) {
        if (tok == "|") {
            if (++section == 2) {
                std::getline(in, c.source);
                break;
            }
            continue;
        }
        size_t eq = tok.find('=');
        if (eq == std::string::npos) return false;
        // Register numbers are decimal but memory offsets are hex, so the key "10" means A2 in
        // section 0 and byte 16 in section 1.
        uint32_t key = std::stoul(tok.substr(0, eq), nullptr, section ? 16 : 10);
        uint32_t val = std::stoul(tok.substr(eq + 1), nullptr, 16);
        if (section == 0) c.reg_out.emplace_back(int(key), val);
        else c.mem_out.emplace_back(key, uint8_t(val));
    }
    return true;
}

// Runs one case; returns an empty string when the core agrees.
std::string replay(const Case& c, uint32_t seed, uint32_t index, unsigned cpu_type) {
    const uint32_t scratch = c.scratch & 0xFFFFFF;
    std::vector<uint8_t> init = scratch_fill(seed, index);
    std::copy(init.begin(), init.end(), memory + scratch);
    std::copy(c.code.begin(), c.code.end(), memory + (c.pc & 0xFFFFFF));
    m68k_set_cpu_type(cpu_type);
    // SR is set before A7 because the supervisor bit decides which stack pointer A7 names.
    m68k_set_reg(M68K_REG_SR, c.ccr_in);  // user mode
    for (int r = 0; r < 15; r++) m68k_set_reg(r, c.regs[r]);
    m68k_set_reg(M68K_REG_A7, USER_STACK);
    m68k_set_reg(M68K_REG_PC, c.pc);
    step();

    std::ostringstream err;
    err << std::hex;
    uint32_t expect[15];
    std::copy(std::begin(c.regs), std::end(c.regs), expect);
    for (auto [r, v] : c.reg_out) expect[r] = v;
    for (int r = 0; r < 15; r++)
        if (reg(r) != expect[r]) err << " reg " << std::dec << r << std::hex << "=" << reg(r) << " want " << expect[r];
    // Bits set in the mask are left out on both sides; a mask of 0x02, for example, ignores V.
    uint32_t got_ccr = ccr() & ~c.mask, want_ccr = c.ccr_out & ~c.mask;
    if (got_ccr != want_ccr) err << " ccr=" << got_ccr << " want " << want_ccr;
    if (reg(M68K_REG_PC) != c.pc + c.code.size()) err << " pc=" << reg(M68K_REG_PC);
    // The whole scratch area is compared, so a stray write inside it shows up even where the case
    // lists no change.
    std::vector<uint8_t> want_mem = init;
    for (auto [off, v] : c.mem_out) want_mem[off] = v;
    for (uint32_t i = 0; i < SCRATCH; i++)
        if (memory[scratch + i] != want_mem[i])
            err << " mem+" << i << "=" << int(memory[scratch + i]) << " want " << int(want_mem[i]);
    return err.str();
}

// Replays a whole expectation file; returns the number of cases run.
int replay_file(const std::string& path, unsigned cpu_type) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot open " << path;
    std::string line;
    std::getline(in, line);
    uint32_t seed = 0;
    // The %*s word is skipped and not counted, so "# x seed 7" yields one conversion and seed 7.
    EXPECT_EQ(std::sscanf(line.c_str(), "# %*s seed %u", &seed), 1) << line;
    m68k_init();
    int index = 0, failures = 0;
    while (std::getline(in, line)) {
        Case c;
        if (!parse_case(line, c)) {
            ADD_FAILURE() << "bad line " << index << ": " << line;
            return index;
        }
        std::string err = replay(c, seed, uint32_t(index), cpu_type);
        // Reports stop after 30, but the increment still counts every failing case for the check
        // at the end.
        if (!err.empty() && ++failures <= 30) ADD_FAILURE() << "case " << index << " [" << c.source << "]" << err;
        index++;
    }
    EXPECT_EQ(failures, 0);
    return index;
}

TEST(CpuQemuDiff, Recorded68000Cases) {
    EXPECT_GT(replay_file(tq_test::fixture_dir() + "/cpu/qemu_68000.txt", M68K_CPU_TYPE_68000), 0);
}

TEST(CpuQemuDiff, Recorded68EC020Cases) {
    EXPECT_GT(replay_file(tq_test::fixture_dir() + "/cpu/qemu_68020.txt", M68K_CPU_TYPE_68EC020), 0);
}

// Fresh cases straight from qemu, when it and the generator's tools are installed.
void live_cases(const char* model, unsigned cpu_type) {
    if (std::system("command -v qemu-m68k >/dev/null && command -v python3 >/dev/null") != 0)
        GTEST_SKIP() << "qemu-m68k or python3 missing";
    // The process id keeps concurrent runs from overwriting each other's file.
    const std::string out = "/tmp/tq_qemu_live_" + std::string(model) + "_" + std::to_string(getpid()) + ".txt";
    const std::string gen = std::string(TQ_SOURCE_DIR) + "/tests/cpu/gen/qemu_cases.py";
    const unsigned seed = unsigned(std::time(nullptr)) & 0xFFFF;
    const std::string cmd = "python3 " + gen + " " + model + " 1000 " + std::to_string(seed) + " " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // A failure then shows the seed needed to generate the same cases again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_EQ(replay_file(out, cpu_type), 1000);
    std::remove(out.c_str());
}

TEST(CpuQemuDiff, Live68000Cases) { live_cases("68000", M68K_CPU_TYPE_68000); }
TEST(CpuQemuDiff, Live68EC020Cases) { live_cases("68020", M68K_CPU_TYPE_68EC020); }

}  // namespace

#pragma once
// A machine put together by hand around the native runtime's test program,
// with synthetic table rows injected into the runtime.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/vq.h"
#include "cpu/m68k.h"
#include "native/tq_native_table.h"
#include "native/vq_native.h"
#include "native/vq_native_profile.h"
#include "native/vq_native_state.h"
#include "native/vqmem_shim.h"
#include "tests/support/hand_machine.h"
#include "tests/support/temp_path.h"

namespace native_test {

using tq_test::temp_path;

// Addresses of the test program (tests/fixtures/native/program.s).
constexpr uint32_t ADD_ONE = 0x1000;
constexpr uint32_t CALL_ONCE = 0x1100;
constexpr uint32_t CALL_ONCE_RETURN = 0x1104;  // after its jsr (pc-relative, 4 bytes)
constexpr uint32_t CALL_LOOP = 0x1200;
constexpr uint32_t CALL_IDLE_LOOP = 0x1300;
constexpr uint32_t KERNEL_RTE = 0x1500;
constexpr uint32_t LANDING = 0x1600;
constexpr uint32_t RNG_STEP = 0x1A72;
constexpr uint32_t R_RESULT = 0x400100;
constexpr uint32_t R_AFTER = 0x400104;
constexpr uint32_t STACK_TOP = 0x41F000;

inline std::vector<uint8_t> read_file(const char* path) {
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f.good()) << path;
    return {std::istreambuf_iterator<char>(f), {}};
}

// The machine record as vq_init leaves it, less the sound module, with the
// test program as program ROM and a recording stand-in for the dual-port RAM.
struct Machine : tq_test::HandMachine {
    Machine() : HandMachine(read_file(TQ_NATIVE_PROGRAM_BIN)) { start_cpu(); }

    uint8_t* ram(uint32_t a) { return vq_ram_ptr(m.get(), a); }

    // Runs from `pc` in supervisor mode with interrupts masked and the stack at STACK_TOP.
    int run_from(uint32_t pc, int cycles) {
        m68k_set_reg(M68K_REG_SR, 0x2700);
        m68k_set_reg(M68K_REG_A7, STACK_TOP);
        m68k_set_reg(M68K_REG_PC, pc);
        return m68k_execute(cycles);
    }
};

// A synthetic table from rows written inline; the runtime uses it until the test ends.
struct Table {
    tq_native_table_t t;

    explicit Table(std::vector<native_entry_t> rows, std::vector<tq_seg_group_t> segs = {}) {
        t.rows = std::move(rows);
        t.subsystem.assign(t.rows.size(), 4);
        t.segs = std::move(segs);
    }
};

// Enables the runtime on the machine over the table, no filter lists.
inline void enable(Machine& hm, const Table& table) {
    vq_native_set_table(&table.t);
    vq_native_set_filter(nullptr, 0, nullptr, 0);
    vq_native_enable(hm.m.get(), 0);
}

class NativeTest : public testing::Test {
protected:
    void TearDown() override {
        m68k_set_instr_hook_callback(nullptr);
        vq_native_set_table(nullptr);
        vq_native_set_filter(nullptr, 0, nullptr, 0);
        tq_ns.jactive = 0;
        tq_ns.suppress_mmio = 0;
    }
};

// What vq_native_report prints.
inline std::string report() {
    std::FILE* f = std::tmpfile();
    vq_native_report(f);
    std::rewind(f);
    std::string out;
    for (int c; (c = std::fgetc(f)) != EOF;) out += char(c);
    std::fclose(f);
    return out;
}

inline native_stats_t stats() {
    native_stats_t s;
    vq_native_stats(&s);
    return s;
}

}  // namespace native_test

#pragma once
// Kernel state builders shared by the kernel's tests: slot stack tops in ROM,
// the running slot, slot records, saved contexts and TRAP exception frames;
// the programs of tests/fixtures/kernel, assembled and booted.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/core/kernel.h"
#include "game/core/ram.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/m68k_asm.h"

namespace kernel_test {

using namespace tq_test;

// Kernel variables and the event cells, as the fixtures compare them.
inline constexpr AddrRange KERNEL_VARS = {KERN_IDLE_CTX, 0x406BAF};
inline constexpr AddrRange FRAME_VARS = {KERN_FRAME_COUNT, KERN_LEVEL3_FLAG};

inline constexpr uint32_t TASK_STACK = 0x41D800;  // a running task's A7 before it calls the kernel

constexpr uint32_t status_of(uint32_t n) { return KERN_STATUS + 4 * n; }
constexpr uint32_t mailbox_of(uint32_t n) { return KERN_MAILBOX + 4 * n; }
constexpr uint32_t events_of(uint32_t n) { return KERN_EVENTS + 2 * n; }
constexpr uint32_t ctx_ptr_of(uint32_t n) { return KERN_TASK_CTX + 4 * n; }
constexpr uint32_t cell_of(uint32_t receiver, uint32_t sender) { return KERN_EVENT_CELLS + 16 * receiver + 4 * sender; }

// Registers whose every value is distinct and tells which register it is.
inline native_regs_t regs_tagged(uint32_t tag) {
    native_regs_t r = entry_regs();
    for (uint32_t i = 0; i < 8; i++) {
        r.d[i] = tag << 24 | 0xD00 | i;
        r.a[i] = tag << 24 | 0xA00 | i;
    }
    r.a[5] = RAM_A5_BASE;
    return r;
}

// Registers as a row leaves them when it only moves A7 and the PC.
inline native_regs_t moved(native_regs_t r, uint32_t a7, uint32_t pc) {
    r.a[7] = a7;
    r.pc = pc;
    return r;
}

class KernelTest : public GameTest {
protected:
    KernelTest() {
        for (uint32_t n = 0; n < 16; n++) hm.poke_rom32(KERN_STACK_TOPS + 4 * n, task_stack_top(n));
    }

    // The task in `slot` runs: the scan stands on it and its context pointer is current.
    void running(uint32_t slot) {
        hm.put16(KERN_CUR_SLOT, uint16_t(slot));
        hm.put32(KERN_CTX_CELL, ctx_ptr_of(slot));
        hm.put32(KERN_STATUS_CELL, status_of(slot));
    }
    void active(uint32_t mask) { hm.put32(KERN_ACTIVE, mask); }

    // A saved context at h: the 15 registers of r and an exception frame (the
    // idle code's; the slots' come from put_task).
    void put_context(uint32_t h, const native_regs_t& r, uint16_t sr = 0x2000, uint32_t pc = 0x1B0000) {
        for (int i = 0; i < 8; i++) hm.put32(h + 4 * i, r.d[i]);
        for (int i = 0; i < 7; i++) hm.put32(h + 32 + 4 * i, r.a[i]);
        hm.put16(h + 60, sr);
        hm.put32(h + 62, pc);
        hm.put16(h + 66, 0);
    }
    // Slot n holds a task parked in its context below its stack top.
    uint32_t park(uint32_t n, uint32_t status, const native_regs_t& r) {
        return put_task(hm, n, TaskSpec{.status = status, .regs = r});
    }

    // The 15 longs of a context, as registers (A7 = h + 60).
    native_regs_t context_at(uint32_t h) const {
        native_regs_t r{};
        for (int i = 0; i < 8; i++) r.d[i] = hm.ram32(h + 4 * i);
        for (int i = 0; i < 7; i++) r.a[i] = hm.ram32(h + 32 + 4 * i);
        r.a[7] = h + 60;
        return r;
    }

    // A TRAP's exception frame at the returned A7, its arguments above it:
    // args[0] is the last one pushed (at A7 + 8).
    uint32_t trap_frame(uint32_t top, std::vector<uint32_t> args, uint16_t sr = 0x2004, uint32_t pc = 0x1B1234,
                        uint16_t vector = 0x0084) {
        const uint32_t a7 = top - 8 - 4 * uint32_t(args.size());
        hm.put16(a7, sr);
        hm.put32(a7 + 2, pc);
        hm.put16(a7 + 6, vector);
        for (size_t i = 0; i < args.size(); i++) hm.put32(a7 + 8 + 4 * uint32_t(i), args[i]);
        return a7;
    }

    // A program of tests/fixtures/kernel, assembled with the kernel pieces it includes.
    static std::vector<uint8_t> kernel_program(const std::string& name) {
        std::ifstream in(fixture_dir() + "/kernel/" + name);
        const std::string src{std::istreambuf_iterator<char>(in), {}};
        EXPECT_FALSE(src.empty()) << name;
        const AsmResult a = assemble(src, "-mcpu=68ec020 -I " + fixture_dir() + "/kernel");
        EXPECT_TRUE(a.ok) << a.log;
        return a.bytes;
    }

    // Puts the program alone in ROM and restarts the CPU from its vectors,
    // with the native rows on or off.
    void boot(const std::vector<uint8_t>& image, bool native) {
        std::fill(hm.rom.begin(), hm.rom.end(), 0);
        std::copy(image.begin(), image.end(), hm.rom.begin());
        hm.start_cpu();
        if (native) enable();
        else m68k_set_instr_hook_callback(nullptr);
    }

    // A row called with A7 at `a7`.
    RowResult call_at(uint32_t addr, uint32_t a7, native_regs_t regs, uint16_t sr = 0x2700) {
        regs.a[7] = a7;
        regs.sr = sr;
        return call_row(addr, regs);
    }
};

}  // namespace kernel_test

// 68000 cycle counts from the user's manual tables (instruction plus
// effective address), one instruction per case.
#include <gtest/gtest.h>

#include "tests/cpu/harness.h"

using namespace cpu_test;

namespace {

struct TimingCase {
    const char* code;  // the last instruction is the one timed
    int cycles;
};

TEST(CpuTiming, ManualTables68000) {
    const std::vector<TimingCase> cases = {
        {"moveq #1,%d0", 4},
        {"move.l %d0,%d1", 4},
        {"lea 0x3000,%a0\n move.w (%a0),%d0", 8},
        {"lea 0x3000,%a0\n move.l (%a0)+,%d0", 12},
        {"lea 0x3000,%a0\n move.l #1,(%a0)", 20},
        {"move.w 0x3000.l,0x3002.l", 28},
        {"move.w 0x3000.w,0x3002.w", 20},
        {"add.l %d0,%d1", 8},
        {"lea 0x3000,%a0\n add.w (%a0),%d0", 8},
        {"lea 0x3000,%a0\n add.l %d0,4(%a0)", 24},
        {"addq.l #1,%d0", 8},
        {"addq.w #1,%a0", 8},
        {"addi.l #1,%d0", 16},
        {"cmpi.l #1,%d0", 14},
        {"lsl.w #3,%d0", 12},
        {"moveq #8,%d1\n lsl.l %d1,%d0", 24},
        {"moveq #0,%d1\n mulu.w %d1,%d0", 38},
        {"move.w #0xFFFF,%d1\n mulu.w %d1,%d0", 70},
        {"moveq #1,%d1\n muls.w %d1,%d0", 42},
        {"moveq #0,%d0\n bne.s .", 8},
        {"moveq #0,%d0\n bne.w .", 12},
        {"bra.s 1f\n nop\n 1:", 10},
        {"moveq #1,%d1\n dbra %d1,1f\n 1:", 10},
        {"moveq #0,%d1\n dbra %d1,1f\n 1:", 14},
        {"lea 4(%a0),%a1", 8},
        {"clr.l %d0", 6},
        {"movem.l %d0-%d3,-(%sp)", 40},
        {"movem.w 0x3000,%d0-%d1", 24},
        {"exg %d0,%d1", 6},
        {"swap %d0", 4},
        {"btst #3,%d0", 10},
        {"bset %d1,%d0", 8},
        {"abcd %d0,%d1", 6},
        {"scs %d0", 4},
        {"st %d0", 6},
        {"nop", 4},
        {"lea 0x1100,%a0\n jsr (%a0)", 16},
        {"trap #0", 34},
    };
    for (const TimingCase& k : cases) {
        SCOPED_TRACE(k.code);
        ASSERT_TRUE(boot(k.code));
        // Step until control leaves the program (its end, a call or a trap);
        // the last step is the timed instruction.
        int cycles = 0;
        for (int i = 0; i < 10; i++) {
            cycles = step();
            const uint32_t pc = reg(M68K_REG_PC);
            if (pc < ORIGIN || pc >= image_end()) break;
        }
        EXPECT_EQ(cycles, k.cycles);
    }
}

}  // namespace

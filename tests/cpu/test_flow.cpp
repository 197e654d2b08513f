// Program flow: branches, loops, subroutine calls and returns, frames, and
// the bus cycles of read-modify-write instructions.
#include <gtest/gtest.h>

#include "tests/cpu/harness.h"

using namespace cpu_test;

namespace {

// Each case is a short assembly fragment that runs on the core until a STOP and is judged by the
// value left in D0 and by the stack pointer being back where it started. One table runs on both
// CPU types, and a second holds the long branch forms for the 68EC020 alone. The last test steps a
// single instruction and counts its bus reads through the on_access hook instead.
struct FlowCase {
    const char* name;
    const char* code;  // leaves its result in D0
    uint32_t d0;
};

void run_cases(const std::vector<FlowCase>& cases, unsigned type) {
    for (const FlowCase& k : cases) {
        SCOPED_TRACE(k.name);
        // The appended STOP also gives a fragment's closing label, such as "2:", an instruction to
        // land on.
        ASSERT_TRUE(boot(std::string(k.code) + "\n stop #0x2700", type));
        ASSERT_GE(run_to_stop(), 1);
        EXPECT_EQ(reg(M68K_REG_D0), k.d0) << std::hex << reg(M68K_REG_D0);
        EXPECT_EQ(reg(M68K_REG_A7), STACK_TOP);
    }
}

// In the first case 0 is below 1, so BLT skips the 5; D0 becomes 1, BEQ falls through and 2 more
// makes 3. In the jump table D1 = 2 steps over one two-byte BRA.S.
const std::vector<FlowCase> kFlow = {
    {"bcc taken and not", "moveq #0,%d0\n cmp.w #1,%d0\n blt.s 1f\n moveq #5,%d0\n 1: addq.w #1,%d0\n"
                          " tst.w %d0\n beq.w 2f\n addq.w #2,%d0\n 2:", 3},
    {"dbra counts down to -1", "moveq #0,%d0\n moveq #4,%d1\n 1: addq.l #1,%d0\n dbra %d1,1b", 5},
    {"dbcc stops on its condition", "moveq #0,%d0\n moveq #9,%d1\n 1: addq.l #1,%d0\n cmp.l #3,%d0\n dbeq %d1,1b",
     3},
    {"dbra keeps the high word", "move.l #0x12340000,%d1\n dbra %d1,1f\n 1: move.l %d1,%d0", 0x1234FFFF},
    {"bsr and rts", "moveq #0,%d0\n bsr.s 1f\n addq.l #1,%d0\n bra.s 2f\n 1: moveq #10,%d0\n rts\n 2:", 11},
    {"jsr through a register", "lea 1f(%pc),%a0\n jsr (%a0)\n bra.s 2f\n 1: moveq #7,%d0\n rts\n 2:", 7},
    {"jmp table", "moveq #2,%d1\n jmp 1f(%pc,%d1.w)\n 1: bra.s 3f\n bra.s 4f\n 3: moveq #1,%d0\n bra.s 5f\n"
                  " 4: moveq #2,%d0\n 5:", 2},
    {"rtr restores the condition codes", "pea 1f(%pc)\n move.w #0x1F,-(%sp)\n moveq #0,%d0\n rtr\n"
                                         " 1: move.w %sr,%d0\n and.w #0x1F,%d0", 0x1F},
    {"link and unlk", "move.l #0x55,%a6\n link %a6,#-8\n move.l %a6,%d1\n sub.l %sp,%d1\n unlk %a6\n"
                      " move.l %a6,%d0\n add.l %d1,%d0", 0x55 + 8},
    {"pea pushes the address", "pea 0x1234.w\n move.l (%sp)+,%d0", 0x1234},
    {"move usp round trip", "move.l #0x4440,%a0\n move.l %a0,%usp\n move.l %usp,%a1\n move.l %a1,%d0", 0x4440},
};

TEST(CpuFlow, BranchesCallsAndFrames) {
    run_cases(kFlow, M68K_CPU_TYPE_68000);
    run_cases(kFlow, M68K_CPU_TYPE_68EC020);
}

TEST(CpuFlow, LongBranchesOn68EC020) {
    run_cases({{"bra.l", "moveq #1,%d0\n bra.l 1f\n moveq #2,%d0\n 1:", 1},
               {"bsr.l", "moveq #0,%d0\n bsr.l 1f\n bra.s 2f\n 1: moveq #4,%d0\n rts\n 2:", 4}},
              M68K_CPU_TYPE_68EC020);
}

// CLR and Scc read their memory operand first on the 68000, not on the 68EC020.
TEST(CpuFlow, ReadBeforeWriteOn68000) {
    for (unsigned type : {M68K_CPU_TYPE_68000, M68K_CPU_TYPE_68EC020}) {
        for (const char* code : {"clr.w 0x3000", "st 0x3000"}) {
            SCOPED_TRACE(code);
            ASSERT_TRUE(boot(code, type));
            int reads = 0;
            // Matching the operand's address keeps instruction fetches out of the count.
            on_access = [&](uint32_t a, int, bool write) { reads += !write && a == 0x3000; };
            step();
            // The hook holds a reference to reads, so it must go before that variable leaves
            // scope.
            on_access = nullptr;
            EXPECT_EQ(reads, type == M68K_CPU_TYPE_68000 ? 1 : 0);
        }
    }
}

}  // namespace

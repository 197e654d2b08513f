// 68EC020 instructions the differential cases cannot reach, and the opcodes
// each model refuses.
#include <gtest/gtest.h>

#include "tests/cpu/harness.h"

using namespace cpu_test;

namespace {

// Exercises 68EC020 additions by result and by the exceptions they raise. Register cases run off
// the end of the image so that their flags survive, while the trap tests point a vector at
// HANDLER, run to the STOP there and look at the stack frame or at the last instruction's address.
// The order in those tests matters: boot() clears memory, so a vector has to be poked after it and
// before the run.
constexpr unsigned M000 = M68K_CPU_TYPE_68000, M020 = M68K_CPU_TYPE_68EC020;
// Must agree with the .org 0x100 in the programs below, which counts from the start of the image
// at ORIGIN.
constexpr uint32_t HANDLER = ORIGIN + 0x100;

// The mask picks the flags worth comparing; a mask of 0 skips them, and ccr must then be 0 as well
// because it is compared with the masked value.
struct RegCase {
    const char* name;
    const char* code;
    int reg;
    uint32_t value;
    uint32_t ccr_mask;  // condition codes to compare
    uint32_t ccr;
};

void run_cases(const std::vector<RegCase>& cases) {
    for (const RegCase& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(boot(k.code, M020));
        ASSERT_GE(run_to_end(), 1);
        EXPECT_EQ(reg(k.reg), k.value) << std::hex << reg(k.reg);
        EXPECT_EQ(ccr() & k.ccr_mask, k.ccr) << std::hex << ccr();
    }
}

TEST(CpuEc020, CompareToBoundsAndPacking) {
    // Stored big-endian, the first long puts the byte pair 0x10, 0x40 at 0x3001, and the second
    // puts the word pair 0xFFF0, 0x0010 at 0x3004. CMP2 reads the lower bound first and the upper
    // one right after it.
    const char* bounds = "move.l #0x00104000,0x3000\n move.l #0xFFF00010,0x3004\n";
    auto with_bounds = [&](const char* rest) { return std::string(bounds) + rest; };
    // The table rows keep bare pointers from c_str(), so these strings are named locals that
    // outlive the run_cases call.
    const std::string in_range = with_bounds("moveq #0x20,%d3\n cmp2.b 0x3001,%d3");      // 0x10..0x40
    const std::string at_bound = with_bounds("moveq #0x40,%d3\n cmp2.b 0x3001,%d3");
    const std::string above = with_bounds("moveq #0x41,%d3\n cmp2.b 0x3001,%d3");
    const std::string signed_range = with_bounds("moveq #-5,%d3\n cmp2.w 0x3004,%d3");  // -16..16
    const std::string addr_reg = with_bounds("move.l #0x40,%a2\n cmp2.b 0x3001,%a2");
    // The CMP2 rows use mask 0x05, Z for a value equal to a bound and C for one outside, as N and
    // V are undefined there. PACK adds its adjustment in 16 bits and then joins the low nibbles of
    // both bytes: 0x3334 + 0xCDD0 wraps to 0x0104, giving 0x14. UNPK splits first and adds
    // afterwards: 0x59 becomes 0x0509, plus 0x3030 is 0x3539. In the RTD row the return pops 4
    // bytes and then drops 8 more, so A7 ends 8 above its start.
    run_cases({
        {"cmp2 inside", in_range.c_str(), M68K_REG_D3, 0x20, 0x05, 0x00},
        {"cmp2 on a bound", at_bound.c_str(), M68K_REG_D3, 0x40, 0x05, 0x04},
        {"cmp2 above", above.c_str(), M68K_REG_D3, 0x41, 0x05, 0x01},
        {"cmp2 signed bounds", signed_range.c_str(), M68K_REG_D3, 0xFFFFFFFB, 0x05, 0x00},
        {"cmp2 address register", addr_reg.c_str(), M68K_REG_A2, 0x40, 0x05, 0x04},
        {"pack register", "move.w #0x0304,%d1\n move.l #-1,%d2\n pack %d1,%d2,#0", M68K_REG_D2, 0xFFFFFF34, 0, 0},
        {"pack with adjustment", "move.w #0x3334,%d1\n pack %d1,%d2,#0xCDD0", M68K_REG_D2, 0x14, 0, 0},
        {"unpk register", "moveq #0x59,%d1\n unpk %d1,%d2,#0x3030", M68K_REG_D2, 0x3539, 0, 0},
        {"pack memory", "move.w #0x0708,0x3002\n lea 0x3004,%a0\n lea 0x3011,%a1\n pack -(%a0),-(%a1),#0\n"
                        " move.b 0x3010,%d5", M68K_REG_D5, 0x78, 0, 0},
        {"unpk memory", "move.b #0x12,0x3002\n lea 0x3003,%a0\n lea 0x3012,%a1\n unpk -(%a0),-(%a1),#0\n"
                        " move.w 0x3010,%d5", M68K_REG_D5, 0x0102, 0, 0},
        {"divsl overflow keeps Dq", "move.l #0x80000000,%d1\n moveq #-1,%d0\n divsl.l %d0,%d2:%d1", M68K_REG_D1,
         0x80000000, 0x03, 0x02},
        {"divs.l 64-bit", "moveq #-1,%d2\n moveq #-7,%d1\n moveq #2,%d0\n divs.l %d0,%d2:%d1", M68K_REG_D1,
         0xFFFFFFFD, 0x0F, 0x08},
        {"link.l and rtd", "link.l %a6,#-0x20000\n unlk %a6\n bsr.l sub\n bra.s done\n sub: rtd #8\n done:",
         M68K_REG_A7, STACK_TOP + 8, 0, 0},
        {"extb.l", "move.l #0x1234FF80,%d3\n extb.l %d3", M68K_REG_D3, 0xFFFFFF80, 0x08, 0x08},
        {"movec vbr", "move.l #0x4000,%d0\n movec %d0,%vbr\n movec %vbr,%d1", M68K_REG_D1, 0x4000, 0, 0},
        {"movec cacr keeps its bits", "moveq #-1,%d0\n movec %d0,%cacr\n movec %cacr,%d1", M68K_REG_D1, 3, 0, 0},
        {"movec usp", "move.l #0x5550,%a0\n movec %a0,%usp\n move.l %usp,%a1", M68K_REG_A1, 0x5550, 0, 0},
        {"moves", "move.l #0xCAFE,%d0\n moves.w %d0,0x3000\n moves.w 0x3000,%a3", M68K_REG_A3, 0xFFFFCAFE, 0, 0},
        {"trapcc not taken", "moveq #0,%d0\n trapne.w #5\n moveq #9,%d0", M68K_REG_D0, 9, 0, 0},
    });
}

// CHK2 out of bounds, TRAPcc taken and CHK.L take format-2 frames.
TEST(CpuEc020, BoundChecksAndConditionalTraps) {
    struct Case { const char* name; const char* code; uint32_t vector; uint32_t next; };
    for (const Case& k : std::vector<Case>{
             {"chk2", "move.l #0x00104000,0x3000\n moveq #0x50,%d3\n t: chk2.b 0x3001,%d3\n n:", 6, 0},
             {"trapeq", "moveq #0,%d0\n t: trapeq.l #7\n n:", 7, 0},
             {"chk.l", "moveq #5,%d0\n moveq #9,%d1\n t: chk.l %d0,%d1\n n:", 6, 0}}) {
        SCOPED_TRACE(k.name);
        // The appended branch to n loops on itself, so an instruction that does not trap makes
        // run_to_stop give up with -1 instead of sliding into the handler at 0x100.
        ASSERT_TRUE(boot(std::string(k.code) + "\n bra.s n\n .org 0x100\n stop #0x2700", M020));
        poke(k.vector * 4, 4, HANDLER);
        ASSERT_GE(run_to_stop(), 1);
        const uint32_t sp = reg(M68K_REG_A7);
        // The word at sp + 6 holds the format in its top four bits and the vector offset below:
        // CHK2 uses vector 6, so 0x2000 | 0x18 = 0x2018. A format-2 frame adds the address of the
        // trapping instruction at sp + 8.
        EXPECT_EQ(peek(sp + 6, 2), 0x2000 | k.vector * 4);
        EXPECT_GT(peek(sp + 2, 4), peek(sp + 8, 4));  // stacked PC past the instruction address
    }
}

// Opcodes each model refuses: F-line without a coprocessor, BKPT, CALLM, and
// the 68EC020 additions on a 68000.
TEST(CpuEc020, UnimplementedOpcodes) {
    // The opcodes are given as raw words because the assembler rejects instructions that the
    // selected model lacks. Vector 11 is the F-line entry and vector 4 the illegal instruction
    // entry.
    struct Case { const char* name; const char* word; unsigned type; uint32_t vector; };
    for (const Case& k : std::vector<Case>{{"fpu opcode", "0xF200,0x0000", M020, 11},
                                           {"bkpt", "0x4848", M020, 4},
                                           {"callm", "0x06D0,0x0000", M020, 4},
                                           {"extb on 68000", "0x49C3", M000, 4},
                                           {"mulu.l on 68000", "0x4C00,0x1000", M000, 4},
                                           {"bfextu on 68000", "0xE9C3,0x0000", M000, 4},
                                           {"movec on 68000", "0x4E7A,0x0801", M000, 4}}) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(boot(std::string("t: .word ") + k.word + "\n .org 0x100\n stop #0x2700", k.type));
        poke(k.vector * 4, 4, HANDLER);
        ASSERT_GE(run_to_stop(), 1);
        // PPC holds the address of the instruction that ran last, here the STOP at the handler.
        EXPECT_EQ(reg(M68K_REG_PPC), HANDLER);
    }
}

TEST(CpuEc020, PrivilegedAdditions) {
    // Clearing SR first drops to user mode. MOVE from SR belongs in this list because it is
    // privileged from the 68010 on, unlike on the 68000.
    for (const char* code : {"movec %vbr,%d0", "moves.w 0x3000,%d0", "move.w %sr,%d0"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(boot(std::string("move.w #0,%sr\n ") + code + "\n .org 0x100\n stop #0x2700", M020));
        // Vector 8 is the privilege violation; VBR is zero after reset, so its entry lies at
        // address 0x20.
        poke(8 * 4, 4, HANDLER);
        ASSERT_GE(run_to_stop(), 1);
        EXPECT_EQ(reg(M68K_REG_PPC), HANDLER);
    }
    // The 68000 lets user code read SR.
    ASSERT_TRUE(boot("move.w #0x0015,%sr\n move.w %sr,%d0", M000));
    ASSERT_GE(run_to_end(), 1);
    // The word move fills just the low half of D0, so comparing the full register relies on the
    // cleared upper half of a fresh context.
    EXPECT_EQ(reg(M68K_REG_D0), 0x0015u);
}

}  // namespace

// Arithmetic, logic, shifts and BCD: results and condition codes.
#include <gtest/gtest.h>

#include "tests/cpu/harness.h"

using namespace cpu_test;

namespace {

// Checks results and all five condition codes of integer, shift and BCD instructions. Most tests
// hand rows of this struct to run_flag_cases, which boots the one-instruction program, plants D0,
// D1 and SR from outside, runs off the end of the image and compares D1 and the CCR. Divide
// overflow has its own loop because it compares just V and C. Bits of ccr_in that the instruction
// must change are set the other way beforehand in many rows, so a flag left untouched shows up.
struct FlagCase {
    const char* code;   // operates on %d0 (source) and %d1 (destination)
    uint32_t d0, d1;
    uint32_t ccr_in;    // X N Z V C before the instruction
    uint32_t d1_out;
    uint32_t ccr_out;
};

// Bit positions in the low byte of SR, so a row can write its flags as a sum of names and compare
// them directly with ccr().
constexpr uint32_t X = 0x10, N = 0x08, Z = 0x04, V = 0x02, C = 0x01;

// The programs have no STOP, since its operand would replace the flags under test; run_to_end
// halts at the image end instead.
void run_flag_cases(const std::vector<FlagCase>& cases, unsigned cpu_type = M68K_CPU_TYPE_68000) {
    for (const FlagCase& k : cases) {
        SCOPED_TRACE(k.code);
        ASSERT_TRUE(boot(k.code, cpu_type));
        m68k_set_reg(M68K_REG_D0, k.d0);
        m68k_set_reg(M68K_REG_D1, k.d1);
        // SR is written after boot, whose reset would discard it. The 0x2700 part keeps supervisor
        // mode and interrupt mask 7, leaving the low five bits to the row.
        m68k_set_reg(M68K_REG_SR, 0x2700 | k.ccr_in);
        ASSERT_GE(run_to_end(), 1);
        EXPECT_EQ(reg(M68K_REG_D1), k.d1_out) << std::hex << reg(M68K_REG_D1);
        EXPECT_EQ(ccr(), k.ccr_out) << std::hex << ccr();
    }
}

// ADDX, SUBX and NEGX may clear Z but do not set it, so a multi-word sum keeps a combined zero
// test: 0xFFFFFFFF + 0 + X gives 0 and Z stays set because it was set before. Compares leave X as
// it was, which is why those rows differ from SUB. Byte and word forms keep the upper part of D1:
// 0xAA00 - 1 as a byte is 0xAAFF.
TEST(CpuArith, AddSubCompareFlags) {
    run_flag_cases({
        {"add.b %d0,%d1", 0x01, 0x7F, 0, 0x80, N | V},
        {"add.w %d0,%d1", 0x01, 0x1234FFFF, 0, 0x12340000, X | Z | C},
        {"add.l %d0,%d1", 0x80000000, 0x80000000, 0, 0, X | Z | V | C},
        {"sub.b %d0,%d1", 0x01, 0xAA00, 0, 0xAAFF, X | N | C},
        {"sub.w %d0,%d1", 0x01, 0x8000, X, 0x7FFF, V},
        {"cmp.l %d0,%d1", 0x01, 0x00, X, 0x00, X | N | C},
        {"cmp.b %d0,%d1", 0x80, 0x00, 0, 0x00, N | V | C},
        {"addx.b %d0,%d1", 0x00, 0x00, X | Z, 0x01, 0},
        {"addx.l %d0,%d1", 0xFFFFFFFF, 0x00, X | Z, 0x00, X | Z | C},
        {"subx.w %d0,%d1", 0x00, 0x00, X | Z, 0xFFFF, X | N | C},
        {"neg.l %d1", 0, 0x80000000, 0, 0x80000000, X | N | V | C},
        {"neg.b %d1", 0, 0x00, X, 0x00, Z},
        {"negx.b %d1", 0, 0x00, X | Z, 0xFF, X | N | C},
        {"addq.w #8,%d1", 0, 0xFFF8, 0, 0x0000, X | Z | C},
        {"subq.l #1,%d1", 0, 0, 0, 0xFFFFFFFF, X | N | C},
        {"addi.w #0x7000,%d1", 0, 0x1000, 0, 0x8000, N | V},
        {"cmpi.w #0x8000,%d1", 0, 0x0000, 0, 0x0000, N | V | C},
    });
}

// These operations clear V and C and keep X. TAS takes its flags from the old byte, so 0x00 gives
// Z although 0x80 is written back.
TEST(CpuArith, LogicAndUnary) {
    run_flag_cases({
        {"and.w %d0,%d1", 0xFF00, 0x0FF0, V | C, 0x0F00, 0},
        {"or.b %d0,%d1", 0x80, 0x01, X | Z, 0x81, X | N},
        {"eor.l %d0,%d1", 0xFFFFFFFF, 0xFFFFFFFF, N, 0, Z},
        {"not.w %d1", 0, 0xFFFF0000, 0, 0xFFFFFFFF, N},
        {"clr.b %d1", 0, 0x12345678, N | V | C, 0x12345600, Z},
        {"tst.l %d1", 0, 0x80000000, X | V | C, 0x80000000, X | N},
        {"ext.w %d1", 0, 0x12345680, 0, 0x1234FF80, N},
        {"ext.l %d1", 0, 0x00007FFF, 0, 0x00007FFF, 0},
        {"swap %d1", 0, 0x0000FFFF, 0, 0xFFFF0000, N},
        {"moveq #-1,%d1", 0, 0, Z, 0xFFFFFFFF, N},
        {"move.b %d0,%d1", 0x100, 0xFFFFFFFF, N | V | C, 0xFFFFFF00, Z},
        {"tas %d1", 0, 0x00, 0, 0x80, Z},
        {"andi.b #0x0F,%ccr", 0, 0, X | N | Z | V | C, 0, N | Z | V | C},
        {"ori.b #0x11,%ccr", 0, 0, 0, 0, X | C},
        {"eori.b #0x1F,%ccr", 0, 0, X | Z, 0, N | V | C},
    });
}

// Word division leaves the remainder in the upper half and the quotient in the lower: 0x10003 / 2
// is 0x8001 remainder 1, hence 0x00018001, with N from bit 15 of the quotient. Signed division
// truncates toward zero, so -7 / 2 is -3 remainder -1.
TEST(CpuArith, MultiplyAndDivide) {
    run_flag_cases({
        {"mulu.w %d0,%d1", 0xFFFF, 0xFFFF, 0, 0xFFFE0001, N},
        {"muls.w %d0,%d1", 0xFFFF, 0x0002, 0, 0xFFFFFFFE, N},
        {"muls.w %d0,%d1", 0x0000, 0x1234, N | V | C, 0, Z},
        {"divu.w %d0,%d1", 2, 0x00010003, 0, 0x00018001, N},
        {"divs.w %d0,%d1", 2, uint32_t(-7), 0, 0xFFFFFFFD, N},
        {"divs.w %d0,%d1", 0xFFFF, 0x00000007, 0, 0x0000FFF9, N},
        {"divu.w %d0,%d1", 0x8000, 0x00000000, N | C, 0, Z},
    });
}

// DIVU/DIVS overflow: V set, C clear, the register left alone.
TEST(CpuArith, DivideOverflowKeepsOperand) {
    // The quotients just miss their range: 0x20000 does not fit 16 unsigned bits, 0x80000000 / -1
    // is 2^31, and 0x8000 is one above the signed word limit of 0x7FFF.
    struct Case { const char* code; uint32_t d0, d1; };
    for (const Case& k : std::vector<Case>{{"divu.w %d0,%d1", 1, 0x00020000},
                                           {"divs.w %d0,%d1", 0xFFFF, 0x80000000},
                                           {"divs.w %d0,%d1", 1, 0x00008000}}) {
        SCOPED_TRACE(k.code);
        ASSERT_TRUE(boot(k.code));
        m68k_set_reg(M68K_REG_D0, k.d0);
        m68k_set_reg(M68K_REG_D1, k.d1);
        // C starts set, so the check below fails if the divide leaves it alone.
        m68k_set_reg(M68K_REG_SR, 0x2701);
        ASSERT_GE(run_to_end(), 1);
        EXPECT_EQ(reg(M68K_REG_D1), k.d1);
        // N and Z are left out because the architecture does not define them after a divide
        // overflow.
        EXPECT_EQ(ccr() & (V | C), V);
    }
}

// ASL sets V if the sign changes at any point, not just at the end: 0xC000 shifted by 2 passes
// through 0x8000 and then 0. Plain rotates leave X alone and copy the last bit moved into C, so a
// full turn of 32 keeps the value yet still sets C from bit 0. ROXL and ROXR turn through X as an
// extra bit, making a full turn 9 for a byte and 33 for a long.
TEST(CpuArith, ShiftsAndRotates) {
    run_flag_cases({
        {"asl.b #1,%d1", 0, 0x40, 0, 0x80, N | V},
        {"asl.w #2,%d1", 0, 0xC000, 0, 0x0000, X | Z | V | C},
        {"asl.l %d0,%d1", 0, 0x12345678, X | C, 0x12345678, X},          // count 0: C clear, X kept
        {"asl.l %d0,%d1", 40, 0x00000001, 0, 0, Z | V},                  // everything shifted out
        {"asr.w %d0,%d1", 40, 0x8000, 0, 0xFFFF, X | N | C},
        {"asr.b #3,%d1", 0, 0x84, 0, 0xF0, X | N | C},
        {"lsr.l %d0,%d1", 32, 0x80000000, 0, 0, X | Z | C},             // C is the last bit out
        {"lsl.l %d0,%d1", 33, 0xFFFFFFFF, 0, 0, Z},
        {"lsr.w %d0,%d1", 64, 0x8001, X, 0x8001, X | N},                // count is modulo 64
        {"ror.b #1,%d1", 0, 0x01, 0, 0x80, N | C},
        {"rol.l %d0,%d1", 32, 0x80000001, 0, 0x80000001, N | C},
        {"rol.w %d0,%d1", 0, 0x0001, X | C, 0x0001, X},
        {"roxl.b #1,%d1", 0, 0x80, X, 0x01, X | C},
        {"roxr.w %d0,%d1", 0, 0x0000, X, 0x0000, X | Z | C},              // count 0: C takes X
        {"roxr.b %d0,%d1", 9, 0x55, 0, 0x55, 0},                          // 9 = a full turn through X
        {"roxl.l %d0,%d1", 33, 0x00000001, X, 0x00000001, X | C},
    });
}

// X is the decimal carry or borrow in and out: 0x99 + 0x01 wraps to 0x00 with X and C set, and
// 0x00 - 0x00 with X set gives 0x99. Z behaves as in ADDX, so rows expecting it start with it set.
TEST(CpuArith, DecimalArithmetic) {
    run_flag_cases({
        {"abcd %d0,%d1", 0x19, 0x28, 0, 0x47, 0},
        {"abcd %d0,%d1", 0x99, 0x01, Z, 0x00, X | Z | C},
        {"abcd %d0,%d1", 0x00, 0x00, X, 0x01, 0},
        {"sbcd %d0,%d1", 0x01, 0x00, Z, 0x99, X | N | C},
        {"sbcd %d0,%d1", 0x01, 0x10, 0, 0x09, 0},
        {"sbcd %d0,%d1", 0x00, 0x00, X | Z, 0x99, X | N | C},
        {"nbcd %d1", 0, 0x01, 0, 0x99, X | N | C},
        {"nbcd %d1", 0, 0x00, Z, 0x00, Z},
    });
}

}  // namespace

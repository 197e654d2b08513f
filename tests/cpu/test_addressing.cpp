// Addressing modes and multi-register moves, including what the differential
// cases cannot show: PC-relative operands, A7 byte steps, MOVEM order and the
// memory shifts.
#include <gtest/gtest.h>

#include "tests/cpu/harness.h"

using namespace cpu_test;

namespace {

// Runs small assembled programs and checks where their operands land. Two tests feed rows of this
// struct to run_cases, which boots a fresh machine per row, runs to STOP and compares a register,
// a memory operand or both. The memory shifts have a table of their own because they also compare
// condition codes, which a closing STOP would overwrite by loading SR. Sizes are in bytes, and a
// row carries its CPU type since some results differ between models.
struct MemCase {
    const char* name;
    const char* code;
    unsigned cpu_type;
    int reg;           // register to check (-1: none)
    uint32_t reg_value;
    uint32_t address;  // memory to check (0: none)
    int size;
    uint32_t value;
};

// A failed ASSERT returns from this function, so rows after a program that does not assemble or
// halt are skipped, while a wrong value is reported and the loop goes on. Because boot() clears
// memory, a row cannot see what an earlier one stored.
void run_cases(const std::vector<MemCase>& cases) {
    for (const MemCase& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(boot(k.code, k.cpu_type));
        ASSERT_GE(run_to_stop(), 1);
        if (k.reg >= 0) {
            EXPECT_EQ(reg(k.reg), k.reg_value) << std::hex << reg(k.reg);
        }
        if (k.address) {
            EXPECT_EQ(peek(k.address, k.size), k.value) << std::hex << peek(k.address, k.size);
        }
    }
}

constexpr unsigned M000 = M68K_CPU_TYPE_68000, M020 = M68K_CPU_TYPE_68EC020;

// The scaled-index pair has the same registers but different targets: with D1 = 4 the 68000
// ignores the scale bits and writes 0x3004, the 68EC020 adds 4 * 4 and writes 0x3010.
// Post-indexing adds the index after the pointer is fetched, 0x3100 + 2 * 2 + 4 = 0x3108;
// pre-indexing adds it before, so the pointer comes from 0x3000 + 8 + 8.
TEST(CpuAddressing, ModesReadAndWriteTheRightPlace) {
    run_cases({
        {"d16(pc)", "move.w data(%pc),%d0\n stop #0x2700\n data: .word 0x1234", M000, M68K_REG_D0, 0x1234, 0, 0, 0},
        {"d8(pc,xn)", "moveq #2,%d1\n move.w data(%pc,%d1.w),%d0\n stop #0x2700\n data: .word 1,0x5678", M000,
         M68K_REG_D0, 0x5678, 0, 0, 0},
        {"abs.w sign-extends", "move.w #0xFFF0,%a0\n move.w #0x4321,0x7FF0.w\n stop #0x2700", M000, M68K_REG_A0,
         0xFFFFFFF0, 0x7FF0, 2, 0x4321},
        {"byte to -(a7) keeps a7 even", "move.b #0x5A,-(%sp)\n stop #0x2700", M000, M68K_REG_A7, STACK_TOP - 2,
         STACK_TOP - 2, 1, 0x5A},
        {"byte from (a7)+ keeps a7 even", "move.b (%sp)+,%d0\n stop #0x2700", M000, M68K_REG_A7, STACK_TOP + 2, 0,
         0, 0},
        {"byte (a0)+ steps by one", "lea 0x3000,%a0\n move.b (%a0)+,%d0\n stop #0x2700", M000, M68K_REG_A0, 0x3001,
         0, 0, 0},
        {"index long and negative", "lea 0x3010,%a0\n move.l #-8,%d1\n move.w #7,-2(%a0,%d1.l)\n stop #0x2700",
         M000, -1, 0, 0x3006, 2, 7},
        {"68000 ignores index scale", "lea 0x3000,%a0\n moveq #4,%d1\n .word 0x31BC,0x0009,0x1400\n stop #0x2700",
         M000, -1, 0, 0x3004, 2, 9},
        {"68EC020 scales the index", "lea 0x3000,%a0\n moveq #4,%d1\n move.w #9,(0,%a0,%d1.w*4)\n stop #0x2700",
         M020, -1, 0, 0x3010, 2, 9},
        {"memory indirect post-indexed",
         "move.l #0x3100,0x3008\n lea 0x3000,%a0\n moveq #2,%d1\n move.w #5,([8,%a0],%d1.w*2,4)\n stop #0x2700",
         M020, -1, 0, 0x3108, 2, 5},
        {"memory indirect pre-indexed",
         "move.l #0x3200,0x3010\n lea 0x3000,%a0\n moveq #8,%d1\n move.w #6,([8,%a0,%d1.w],2)\n stop #0x2700",
         M020, -1, 0, 0x3202, 2, 6},
        {"base suppressed, long displacement", "moveq #3,%d1\n move.b #4,(0x3000,%za0,%d1.l*2)\n stop #0x2700",
         M020, -1, 0, 0x3006, 1, 4},
    });
}

TEST(CpuAddressing, MovemOrderAndWriteback) {
    const char* push = R"(
        moveq #1,%d0
        moveq #2,%d1
        lea 0x3000,%a0
        lea 0x3100,%a1
        movem.l %d0-%d1/%a0-%a1,-(%a1)
        stop #0x2700
    )";
    // The push stores four longs below 0x3100: D0 at 0x30F0, D1 at 0x30F4, A0 at 0x30F8 and A1 at
    // 0x30FC. A1 is both base and operand, so its stored value tells the models apart. MOVEP
    // writes alternate bytes from 0x3001, so the word at 0x3005 is 0x33 followed by an untouched
    // zero.
    run_cases({
        {"predecrement stores D0 lowest", push, M000, M68K_REG_A1, 0x3100 - 16, 0x3100 - 16, 4, 1},
        {"predecrement keeps the order", push, M000, -1, 0, 0x3100 - 8, 4, 0x3000},
        {"68000 stores the initial An", push, M000, -1, 0, 0x3100 - 4, 4, 0x3100},
        {"68EC020 stores An less one step", push, M020, -1, 0, 0x3100 - 4, 4, 0x3100 - 4},
        {"postincrement loads and advances",
         "move.l #0x11112222,0x3000\n move.l #0x33334444,0x3004\n lea 0x3000,%a2\n movem.l (%a2)+,%d4-%d5\n"
         " stop #0x2700",
         M000, M68K_REG_A2, 0x3008, 0, 0, 0},
        {"word loads sign-extend", "move.w #0x8001,0x3000\n movem.w 0x3000,%d6\n stop #0x2700", M000,
         M68K_REG_D6, 0xFFFF8001, 0, 0, 0},
        {"movep spreads bytes", "move.l #0x11223344,%d0\n lea 0x3000,%a0\n movep.l %d0,1(%a0)\n stop #0x2700",
         M000, -1, 0, 0x3005, 2, 0x3300},
    });
}

// Memory shifts move one bit of a word.
TEST(CpuAddressing, MemoryShifts) {
    struct Case { const char* op; uint32_t in, out, ccr; };
    for (const Case& k : std::vector<Case>{{"asl.w", 0x4000, 0x8000, 0x0A},
                                           {"asr.w", 0x8001, 0xC000, 0x19},
                                           {"lsr.w", 0x8001, 0x4000, 0x11},
                                           {"lsl.w", 0x8000, 0x0000, 0x15},
                                           {"roxr.w", 0x0001, 0x0000, 0x15},
                                           {"rol.w", 0x8000, 0x0001, 0x01}}) {
        SCOPED_TRACE(k.op);
        char src[128];
        // MOVE leaves X alone, so the roxr row depends on X being clear after boot; with X set,
        // 0x0001 would become 0x8000.
        std::snprintf(src, sizeof src, "move.w #0x%X,0x3000\n %s 0x3000\n", k.in, k.op);
        ASSERT_TRUE(boot(src));
        ASSERT_GE(run_to_end(), 1);
        EXPECT_EQ(peek(0x3000, 2), k.out);
        EXPECT_EQ(ccr(), k.ccr);
    }
}

}  // namespace

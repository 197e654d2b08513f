// Exception processing: vectors, stacked frames on both models, RTE, trace,
// privilege and the supervisor/user stacks.
#include <gtest/gtest.h>

#include "tests/cpu/harness.h"

using namespace cpu_test;

namespace {

// Checks how the core enters and leaves exceptions. The table tests build a program with
// program(), which puts the faulting instruction at TRIGGER and a STOP at HANDLER, and
// expect_taken runs a row on one model and reads the frame left on the supervisor stack. The
// remaining tests use programs of their own, or just register writes, for VBR, RTE, trace and the
// banked stacks. Vectors live in the emulated memory that boot() clears, so they are set after it.
constexpr uint32_t TRIGGER = ORIGIN + 0x40;  // where each program puts the faulting instruction
constexpr uint32_t HANDLER = ORIGIN + 0x100;
// Must match the 0x8000 literal that program() and the RTE test load into USP.
constexpr uint32_t USER_STACK = 0x8000;

// Prelude (optionally dropping to user mode), the trigger at TRIGGER and a
// handler at HANDLER that halts.
std::string program(const std::string& setup, const std::string& trigger, bool user) {
    std::string s = setup + "\n";
    // USP is loaded while still in supervisor mode, as the move is privileged; the SR write comes
    // last. This prelude overwrites A0 and the condition codes, so a user-mode row cannot set them
    // up in its setup.
    if (user) s += " move.l #0x8000,%a0\n move.l %a0,%usp\n move.w #0x0000,%sr\n";
    // The branch and .org pin the trigger to a fixed address whatever the length of the setup,
    // which has to fit below 0x40. The loop after it keeps a trigger that raises nothing from
    // running into the handler, so run_to_stop returns -1.
    s += " bra.w trigger\n .org 0x40\ntrigger:\n " + trigger + "\nafter:\n bra.s after\n";
    s += " .org 0x100\nhandler:\n stop #0x2700\n";
    return s;
}

struct ExceptionCase {
    const char* name;
    const char* setup;
    const char* trigger;
    bool user;
    uint32_t vector;
    // Zero means the faulting instruction itself is stacked, as for illegal opcodes and privilege
    // violations; 2 means the one after it, the triggers concerned being one word long.
    uint32_t stacked_pc;  // offset from TRIGGER
    uint32_t format;      // 68EC020 frame format
};

// TRAP #n uses vector 32 + n, so #5 is 37. CHK traps both above the bound (9 against 5) and below
// zero (-1).
const std::vector<ExceptionCase> kCases = {
    {"illegal", "", ".word 0x4AFC", false, 4, 0, 0},
    {"line A", "", ".word 0xA123", false, 10, 0, 0},
    {"line F", "", ".word 0xF200", false, 11, 0, 0},
    {"privilege", "", "move.w #0x2700,%sr", true, 8, 0, 0},
    {"trap", "", "trap #5", true, 37, 2, 0},
    {"trapv", "move.w #2,%ccr", "trapv", false, 7, 2, 2},
    {"chk", "moveq #9,%d0\n moveq #5,%d1", "chk.w %d1,%d0", false, 6, 2, 2},
    {"chk negative", "moveq #-1,%d0\n moveq #5,%d1", "chk.w %d1,%d0", false, 6, 2, 2},
    {"divide by zero", "moveq #0,%d1", "divu.w %d1,%d0", false, 5, 2, 2},
};

// Writes the table entry at address 0, so it applies as long as VBR is zero.
void set_vector(uint32_t vector, uint32_t address) { poke(vector * 4, 4, address); }

void expect_taken(const ExceptionCase& k, unsigned cpu_type) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(boot(program(k.setup, k.trigger, k.user), cpu_type));
    set_vector(k.vector, HANDLER);
    ASSERT_GE(run_to_stop(), 1);
    EXPECT_EQ(reg(M68K_REG_PPC), HANDLER);
    const bool ec020 = cpu_type == M68K_CPU_TYPE_68EC020;
    // The 68000 pushes SR and PC, 6 bytes. The 68EC020 adds a format word for 8, and format 2 also
    // the instruction address for 12.
    const uint32_t frame = ec020 ? (k.format == 2 ? 12 : 8) : 6;
    const uint32_t sp = reg(M68K_REG_ISP);
    EXPECT_EQ(sp, STACK_TOP - frame);
    // S in the stacked SR shows the mode before the exception, so it must be clear for a user-mode
    // trigger although the handler runs as supervisor.
    EXPECT_EQ(peek(sp, 2) & 0x2000, k.user ? 0u : 0x2000u);  // the stacked SR
    EXPECT_EQ(peek(sp + 2, 4), TRIGGER + k.stacked_pc);
    if (ec020) {
        // For TRAPV, format 2 and vector 7 give 0x2000 | 0x1C = 0x201C.
        EXPECT_EQ(peek(sp + 6, 2), k.format << 12 | k.vector * 4);
        if (k.format == 2) {
            EXPECT_EQ(peek(sp + 8, 4), TRIGGER);  // the instruction that trapped
        }
    }
    if (k.user) {
        // The frame goes on the supervisor stack, so the user stack pointer must come through
        // unchanged.
        EXPECT_EQ(reg(M68K_REG_USP), USER_STACK);
    }
}

TEST(CpuExceptions, VectorsAndFrames68000) {
    for (const ExceptionCase& k : kCases) expect_taken(k, M68K_CPU_TYPE_68000);
}

TEST(CpuExceptions, VectorsAndFrames68EC020) {
    for (const ExceptionCase& k : kCases) expect_taken(k, M68K_CPU_TYPE_68EC020);
}

TEST(CpuExceptions, VectorBaseRegisterMovesTheTable) {
    ASSERT_TRUE(boot(program("", "trap #0", false), M68K_CPU_TYPE_68EC020));
    m68k_set_reg(M68K_REG_VBR, 0x20000);
    // TRAP #0 is vector 32, so its entry moves from 0x80 to 0x20080; the one at 0x80 stays clear.
    poke(0x20000 + 32 * 4, 4, HANDLER);
    ASSERT_GE(run_to_stop(), 1);
    EXPECT_EQ(reg(M68K_REG_PPC), HANDLER);
}

// The handler returns; the program goes on after the trap with its SR back.
TEST(CpuExceptions, RteReturnsByFrameFormat) {
    for (unsigned type : {M68K_CPU_TYPE_68000, M68K_CPU_TYPE_68EC020}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(boot(R"(
            move.l #0x8000,%a0
            move.l %a0,%usp
            move.w #0x0015,%sr
            trap #1
            moveq #0,%d1
            divu.w %d1,%d0
            stop_here: bra.s stop_here
            .org 0x100
            addq.l #1,%d7
            rte
        )", type));
        set_vector(33, HANDLER);
        // On the 68EC020 the trap pushes an 8-byte frame and the divide a 12-byte one, so a shared
        // handler makes RTE work out the size from the format word.
        set_vector(5, HANDLER);
        // ORIGIN + 0x12 is stop_here. Getting there takes ten instructions, two handler passes
        // included, and the limit of 20 ends the loop if a return goes astray.
        for (int i = 0; i < 20 && reg(M68K_REG_PC) != ORIGIN + 0x12; i++) step();
        EXPECT_EQ(reg(M68K_REG_PC), ORIGIN + 0x12);
        EXPECT_EQ(reg(M68K_REG_D7), 2u);
        EXPECT_EQ(reg(M68K_REG_SR) & 0x2000, 0u);  // back in user mode
        EXPECT_EQ(reg(M68K_REG_A7), USER_STACK);
        // A frame popped with the wrong size would leave this pointer off its starting value.
        EXPECT_EQ(reg(M68K_REG_ISP), STACK_TOP);
    }
}

TEST(CpuExceptions, RteWithUnknownFormatTakesFormatError) {
    // The frame is built by hand in reverse, format word first and SR last, because RTE reads SR
    // at the top of the stack. Format 7 is not one that the 68EC020 knows.
    ASSERT_TRUE(boot(R"(
        move.w #0x7078,-(%sp)
        pea 0x1234
        move.w #0x2700,-(%sp)
        rte
        .org 0x100
        stop #0x2700
    )", M68K_CPU_TYPE_68EC020));
    set_vector(14, HANDLER);
    ASSERT_GE(run_to_stop(), 1);
    EXPECT_EQ(reg(M68K_REG_PPC), HANDLER);
    const uint32_t sp = reg(M68K_REG_A7);
    // The error pushes a frame of its own, with format 0 and vector 14, so the word is 0x0038.
    EXPECT_EQ(peek(sp + 6, 2), 14u * 4);
}

TEST(CpuExceptions, TraceAfterEachInstruction) {
    for (unsigned type : {M68K_CPU_TYPE_68000, M68K_CPU_TYPE_68EC020}) {
        SCOPED_TRACE(type);
        // The move that sets T is not traced itself, since T was clear when it began. The first
        // MOVEQ at offset 4 is, which makes the stacked PC offset 6, the second MOVEQ.
        ASSERT_TRUE(boot(R"(
            move.w #0xA700,%sr
            moveq #1,%d0
            moveq #2,%d0
            .org 0x100
            stop #0x2700
        )", type));
        set_vector(9, HANDLER);
        ASSERT_GE(run_to_stop(), 1);
        EXPECT_EQ(reg(M68K_REG_D0), 1u);  // traced after the first instruction run with T set
        const uint32_t sp = reg(M68K_REG_A7);
        EXPECT_EQ(peek(sp, 2) & 0x8000, 0x8000u);
        EXPECT_EQ(peek(sp + 2, 4), ORIGIN + 6);
    }
}

TEST(CpuExceptions, UserAndSupervisorStacksAreBanked) {
    ASSERT_TRUE(boot("nop"));
    m68k_set_reg(M68K_REG_USP, 0x5000);
    EXPECT_EQ(reg(M68K_REG_A7), STACK_TOP);
    m68k_set_reg(M68K_REG_SR, 0x0000);  // to user mode: A7 becomes the user stack
    EXPECT_EQ(reg(M68K_REG_A7), 0x5000u);
    // In user mode a write to A7 must land in USP, which the last check reads back from supervisor
    // mode.
    m68k_set_reg(M68K_REG_A7, 0x5100);
    m68k_set_reg(M68K_REG_SR, 0x2700);
    EXPECT_EQ(reg(M68K_REG_A7), STACK_TOP);
    EXPECT_EQ(reg(M68K_REG_USP), 0x5100u);
}

TEST(CpuExceptions, MasterStackOn68EC020) {
    ASSERT_TRUE(boot("nop", M68K_CPU_TYPE_68EC020));
    m68k_set_reg(M68K_REG_MSP, 0x7000);
    m68k_set_reg(M68K_REG_SR, 0x3700);  // M set: A7 is the master stack
    EXPECT_EQ(reg(M68K_REG_A7), 0x7000u);
    EXPECT_EQ(reg(M68K_REG_ISP), STACK_TOP);
    // With M set, A7 stands for MSP, so clearing M must save 0x7100 there and bring back the
    // untouched interrupt stack.
    m68k_set_reg(M68K_REG_A7, 0x7100);
    m68k_set_reg(M68K_REG_SR, 0x2700);
    EXPECT_EQ(reg(M68K_REG_A7), STACK_TOP);
    EXPECT_EQ(reg(M68K_REG_MSP), 0x7100u);
}

// An interrupt taken on the master stack leaves a throwaway frame on the
// interrupt stack; RTE walks both back.
TEST(CpuExceptions, InterruptFromMasterStackUsesThrowawayFrame) {
    ASSERT_TRUE(boot(R"(
        move.w #0x3000,%sr
        loop: addq.l #1,%d0
        bra.s loop
        .org 0x100
        addq.l #1,%d7
        rte
    )", M68K_CPU_TYPE_68EC020));
    m68k_set_reg(M68K_REG_MSP, 0x7000);
    // Level 2 autovectors to 24 + 2 = 26.
    set_vector(26, HANDLER);
    step();  // move to SR: master stack, mask 0
    m68k_set_irq(2);
    step();  // taken, first handler instruction
    EXPECT_EQ(reg(M68K_REG_D7), 1u);
    EXPECT_EQ(reg(M68K_REG_SR) & 0x1000, 0u);
    EXPECT_EQ(reg(M68K_REG_A7), STACK_TOP - 8);
    // The throwaway frame is 8 bytes with its format word in the last two, 0x1000 | 0x68 = 0x1068.
    // The real frame on the master stack has format 0 and the same vector offset.
    EXPECT_EQ(peek(STACK_TOP - 2, 2), 0x1000u | 26 * 4);  // format 1
    EXPECT_EQ(reg(M68K_REG_MSP), 0x7000u - 8);
    EXPECT_EQ(peek(0x7000 - 2, 2), 26u * 4);
    // The request must drop before RTE: the restored mask is 0, so a level still held at 2 would
    // be taken again.
    m68k_set_irq(0);
    step();  // rte
    // Bits 0x3700 cover S, M and the interrupt mask, so this checks that a single RTE went through
    // both frames and restored the original state.
    EXPECT_EQ(reg(M68K_REG_SR) & 0x3700, 0x3000u);
    EXPECT_EQ(reg(M68K_REG_A7), 0x7000u);
    EXPECT_EQ(reg(M68K_REG_ISP), STACK_TOP);
}

}  // namespace

// Interrupts: recognition at instruction boundaries, masking, replacement of
// the pending level, level triggering, the level-7 edge, STOP wake-up and the
// acknowledge callback.
#include <gtest/gtest.h>

#include "tests/cpu/harness.h"

using namespace cpu_test;

namespace {

constexpr uint32_t HANDLER = ORIGIN + 0x100;

// Main loop counts in D0; the handler counts in D7, keeps the level it was
// entered for in D6 (from the stacked mask) and returns.
const char* kLoop = R"(
    move.w #0x2000,%sr
    loop: addq.l #1,%d0
    bra.s loop
    .org 0x100
    addq.l #1,%d7
    move.w %sr,%d6
    rte
)";

std::vector<int> g_acks;
int g_ack_answer = M68K_INT_ACK_AUTOVECTOR;
int record_ack(int level) {
    g_acks.push_back(level);
    return g_ack_answer;
}

void boot_loop(unsigned type = M68K_CPU_TYPE_68000) {
    ASSERT_TRUE(boot(kLoop, type));
    for (uint32_t v = 24; v < 32; v++) poke(v * 4, 4, HANDLER);
    g_acks.clear();
    g_ack_answer = M68K_INT_ACK_AUTOVECTOR;
    m68k_set_int_ack_callback(record_ack);
    step();  // mask 0
}

TEST(CpuInterrupts, TakenAtTheNextBoundaryNotInsideSetIrq) {
    for (unsigned type : {M68K_CPU_TYPE_68000, M68K_CPU_TYPE_68EC020}) {
        SCOPED_TRACE(type);
        boot_loop(type);
        const uint32_t pc = reg(M68K_REG_PC);
        static std::vector<unsigned> hook_pcs;
        hook_pcs.clear();
        m68k_set_instr_hook_callback([](unsigned at) { hook_pcs.push_back(at); });
        m68k_set_irq(3);
        EXPECT_EQ(reg(M68K_REG_PC), pc);
        EXPECT_TRUE(g_acks.empty());
        step();
        EXPECT_EQ(g_acks, std::vector<int>{3});
        EXPECT_EQ(hook_pcs, std::vector<unsigned>{HANDLER});  // the hook sees the handler's entry
        EXPECT_EQ(reg(M68K_REG_D7), 1u);            // the handler's first instruction ran
        EXPECT_EQ(reg(M68K_REG_SR) & 0x0700, 0x0300u);  // mask raised to the level
        const uint32_t sp = reg(M68K_REG_A7);
        EXPECT_EQ(sp, STACK_TOP - (type == M68K_CPU_TYPE_68000 ? 6 : 8));
        EXPECT_EQ(peek(sp + 2, 4), pc);
        EXPECT_EQ(peek(sp, 2) & 0x0700, 0u);       // the mask from before
    }
}

// A level that stays raised is taken again after each RTE.
TEST(CpuInterrupts, LevelTriggeredUntilLowered) {
    boot_loop();
    m68k_set_irq(2);
    for (int i = 0; i < 12; i++) step();  // three instructions per handler pass
    EXPECT_EQ(reg(M68K_REG_D7), 4u);
    EXPECT_EQ(reg(M68K_REG_D0), 0u);
    m68k_set_irq(0);
    for (int i = 0; i < 6; i++) step();
    EXPECT_EQ(reg(M68K_REG_D7), 4u);
    EXPECT_GT(reg(M68K_REG_D0), 0u);
}

TEST(CpuInterrupts, MaskAndReplacement) {
    boot_loop();
    m68k_set_reg(M68K_REG_SR, 0x2400);
    m68k_set_irq(4);  // not above the mask
    for (int i = 0; i < 4; i++) step();
    EXPECT_TRUE(g_acks.empty());
    m68k_set_irq(2);
    m68k_set_irq(6);  // replaces the pending level
    step();
    EXPECT_EQ(g_acks, std::vector<int>{6});
    EXPECT_EQ(reg(M68K_REG_IRQ), 6u);
}

TEST(CpuInterrupts, Level7IsTakenOnItsEdgeOnly) {
    boot_loop();
    m68k_set_reg(M68K_REG_SR, 0x2700);
    m68k_set_irq(7);
    step();
    EXPECT_EQ(g_acks, std::vector<int>{7});
    for (int i = 0; i < 10; i++) step();  // held at 7 under mask 7: not again
    EXPECT_EQ(g_acks.size(), 1u);
    m68k_set_irq(0);
    m68k_set_irq(7);
    step();
    EXPECT_EQ(g_acks.size(), 2u);
}

TEST(CpuInterrupts, AcknowledgeAnswersPickTheVector) {
    struct Case { int answer; uint32_t vector; };
    for (const Case& k : std::vector<Case>{{M68K_INT_ACK_AUTOVECTOR, 24 + 5}, {M68K_INT_ACK_SPURIOUS, 24}, {0x40, 0x40}}) {
        SCOPED_TRACE(k.vector);
        boot_loop(M68K_CPU_TYPE_68EC020);
        poke(0x40 * 4, 4, HANDLER);
        g_ack_answer = k.answer;
        m68k_set_irq(5);
        step();
        EXPECT_EQ(reg(M68K_REG_D7), 1u);
        EXPECT_EQ(peek(reg(M68K_REG_A7) + 6, 2), k.vector * 4);
    }
}

// The acknowledge callback may lower the line itself: one entry, then quiet.
TEST(CpuInterrupts, SetIrqFromInsideTheAcknowledge) {
    boot_loop();
    m68k_set_int_ack_callback([](int) {
        m68k_set_irq(0);
        return M68K_INT_ACK_AUTOVECTOR;
    });
    m68k_set_irq(2);
    for (int i = 0; i < 10; i++) step();
    EXPECT_EQ(reg(M68K_REG_D7), 1u);
}

// Raised by a memory write in the middle of an instruction: that instruction
// completes first.
TEST(CpuInterrupts, SetIrqFromInsideAMemoryCallback) {
    ASSERT_TRUE(boot(R"(
        move.w #0x2000,%sr
        move.l #0x12345678,0x30000
        moveq #1,%d1
        moveq #2,%d1
        .org 0x100
        stop #0x2700
    )"));
    poke(26 * 4, 4, HANDLER);
    on_access = [](uint32_t a, int, bool write) {
        if (write && a == 0x30000) m68k_set_irq(2);
    };
    step();
    step();  // the long write raises the line
    EXPECT_EQ(peek(0x30000, 4), 0x12345678u);
    EXPECT_EQ(reg(M68K_REG_PC), ORIGIN + 14);
    on_access = nullptr;
    step();
    EXPECT_EQ(reg(M68K_REG_PPC), HANDLER);
    EXPECT_EQ(reg(M68K_REG_D1), 0u);
}

TEST(CpuInterrupts, StopWaitsForAnInterrupt) {
    ASSERT_TRUE(boot(R"(
        stop #0x2000
        moveq #1,%d1
        bra.s .
        .org 0x100
        addq.l #1,%d7
        rte
    )"));
    poke(27 * 4, 4, HANDLER);
    step();
    EXPECT_EQ(reg(M68K_REG_STOPPED), 1u);
    EXPECT_EQ(m68k_execute(500), 500);  // a stopped CPU uses the whole slice
    EXPECT_EQ(reg(M68K_REG_PC), ORIGIN + 4);
    m68k_set_irq(3);
    step();  // wakes, enters the handler
    EXPECT_EQ(reg(M68K_REG_STOPPED), 0u);
    m68k_set_irq(0);
    m68k_execute(100);
    EXPECT_EQ(reg(M68K_REG_D7), 1u);
    EXPECT_EQ(reg(M68K_REG_D1), 1u);  // went on after STOP when the handler returned
}

}  // namespace

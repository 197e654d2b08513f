// The execution interface: slices and cycle counts, timeslice changes, the
// instruction hook, register access and context swapping.
#include <gtest/gtest.h>

#include <vector>

#include "tests/cpu/harness.h"

using namespace cpu_test;

namespace {

const char* kNops = R"(
    .rept 64
    nop
    .endr
)";

std::vector<unsigned> g_hook_pcs;
std::vector<int> g_hook_run;
void record_hook(unsigned pc) {
    g_hook_pcs.push_back(pc);
    g_hook_run.push_back(m68k_cycles_run());
}

TEST(CpuExecute, SliceEndsAfterTheInstructionThatUsesItUp) {
    struct Case { int budget; int used; };  // NOP is 4 cycles on the 68000
    for (const Case& k : std::vector<Case>{{1, 4}, {4, 4}, {5, 8}, {10, 12}, {0, 4}}) {
        SCOPED_TRACE(k.budget);
        ASSERT_TRUE(boot(kNops));
        EXPECT_EQ(m68k_execute(k.budget), k.used);
        EXPECT_EQ(reg(M68K_REG_PC), ORIGIN + 2u * uint32_t(k.used / 4));
    }
}

TEST(CpuExecute, CyclesRunInsideHookAndMemoryCallbacks) {
    ASSERT_TRUE(boot("nop\n nop\n move.l %d0,0x20000\n nop"));
    g_hook_pcs.clear();
    g_hook_run.clear();
    m68k_set_instr_hook_callback(record_hook);
    std::vector<int> at_write;
    on_access = [&](uint32_t a, int, bool write) {
        if (write && a == 0x20000) at_write.push_back(m68k_cycles_run());
    };
    const int used = m68k_execute(29);
    EXPECT_EQ(g_hook_run, (std::vector<int>{0, 4, 8, 28}));  // MOVE.L Dn,abs.L: 20 cycles
    EXPECT_EQ(at_write, std::vector<int>{8});
    EXPECT_EQ(used, 32);
    EXPECT_EQ(m68k_cycles_run(), 0);  // outside a slice
}

// A negative change ends the slice sooner; what is reported as run is unchanged.
TEST(CpuExecute, ModifyTimesliceKeepsCyclesRun) {
    ASSERT_TRUE(boot(kNops));
    static int calls;
    static int run_after;
    calls = 0;
    m68k_set_instr_hook_callback([](unsigned) {
        if (++calls == 2) {
            m68k_modify_timeslice(-20);
            run_after = m68k_cycles_run();
        }
    });
    EXPECT_EQ(m68k_execute(40), 20);  // 40 - 20 charged away: five NOPs
    EXPECT_EQ(run_after, 4);
    EXPECT_EQ(calls, 5);
}

TEST(CpuExecute, EndTimesliceStopsAfterTheCurrentInstruction) {
    ASSERT_TRUE(boot("nop\n move.l %d0,0x20000\n nop\n nop"));
    on_access = [](uint32_t a, int, bool write) {
        if (write && a == 0x20000) m68k_end_timeslice();
    };
    EXPECT_EQ(m68k_execute(1000), 24);
    EXPECT_EQ(reg(M68K_REG_PC), ORIGIN + 8);
}

TEST(CpuExecute, HookSeesEveryInstructionAndHandlerEntry) {
    ASSERT_TRUE(boot(R"(
        moveq #1,%d0
        trap #0
        .org 0x100
        moveq #2,%d0
        stop #0x2700
    )"));
    poke(32 * 4, 4, ORIGIN + 0x100);
    g_hook_pcs.clear();
    m68k_set_instr_hook_callback(record_hook);
    ASSERT_GE(run_to_stop(), 1);
    EXPECT_EQ(g_hook_pcs, (std::vector<unsigned>{ORIGIN, ORIGIN + 2, ORIGIN + 0x100, ORIGIN + 0x102}));
}

// Writing PC inside the hook: the instruction there runs at once, without a
// second hook call for it.
TEST(CpuExecute, HookMayRedirectThePc) {
    ASSERT_TRUE(boot(R"(
        moveq #1,%d0
        moveq #2,%d1
        .org 0x20
        moveq #3,%d2
        moveq #4,%d3
    )"));
    g_hook_pcs.clear();
    m68k_set_instr_hook_callback([](unsigned pc) {
        g_hook_pcs.push_back(pc);
        if (pc == ORIGIN) m68k_set_reg(M68K_REG_PC, ORIGIN + 0x20);
    });
    step();
    step();
    EXPECT_EQ(g_hook_pcs, (std::vector<unsigned>{ORIGIN, ORIGIN + 0x22}));
    EXPECT_EQ(reg(M68K_REG_D0), 0u);
    EXPECT_EQ(reg(M68K_REG_D2), 3u);
    EXPECT_EQ(reg(M68K_REG_D3), 4u);
}

// A filtered hook is called only at the PCs whose bit is set and that lie
// within the limit; setting a hook again, or null bits, drops the filter.
TEST(CpuExecute, HookFilterPassesOnlyMarkedPcs) {
    std::vector<unsigned char> bits((ORIGIN + 0x100) >> 4);
    const auto mark = [&](uint32_t pc) { bits[pc >> 4] |= uint8_t(1u << ((pc >> 1) & 7)); };
    mark(ORIGIN + 2);   // the second NOP
    mark(ORIGIN + 16);  // another byte of the bits
    mark(ORIGIN + 20);  // marked, but above the limit
    struct Case { const char* name; bool filter; std::vector<unsigned> pcs; };
    for (const Case& k : std::vector<Case>{
             {"filtered", true, {ORIGIN + 2, ORIGIN + 16}},
             {"filter dropped by null bits", false, {}},
         }) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(boot(kNops));
        g_hook_pcs.clear();
        m68k_set_instr_hook_callback(record_hook);
        m68k_set_instr_hook_filter(bits.data(), ORIGIN + 18);
        if (!k.filter) m68k_set_instr_hook_filter(nullptr, 0);
        for (int i = 0; i < 12; i++) step();
        std::vector<unsigned> want = k.pcs;
        if (!k.filter)
            for (uint32_t i = 0; i < 12; i++) want.push_back(ORIGIN + 2 * i);
        EXPECT_EQ(g_hook_pcs, want);
    }
    // A new hook sees every instruction again.
    ASSERT_TRUE(boot(kNops));
    m68k_set_instr_hook_callback(record_hook);
    m68k_set_instr_hook_filter(bits.data(), ORIGIN + 18);
    m68k_set_instr_hook_callback(record_hook);
    g_hook_pcs.clear();
    step();
    step();
    EXPECT_EQ(g_hook_pcs, (std::vector<unsigned>{ORIGIN, ORIGIN + 2}));
}

TEST(CpuExecute, InitRestoresDefaultCallbacks) {
    ASSERT_TRUE(boot(kNops));
    m68k_set_instr_hook_callback(record_hook);
    m68k_set_int_ack_callback([](int) { return 0x50; });
    m68k_init();
    g_hook_pcs.clear();
    step();
    EXPECT_TRUE(g_hook_pcs.empty());
    poke(24 * 4 + 4 * 4, 4, ORIGIN + 0x40);  // autovector 4
    m68k_set_reg(M68K_REG_SR, 0x2000);
    m68k_set_irq(4);
    step();
    EXPECT_EQ(reg(M68K_REG_PPC), ORIGIN + 0x40);
}

// Two CPUs share the core by swapping contexts: registers, type, callbacks,
// hook and pending interrupt level stay with their context.
TEST(CpuExecute, ContextSwapIsolation) {
    ASSERT_TRUE(boot(kNops, M68K_CPU_TYPE_68EC020));
    const unsigned size = m68k_context_size();
    ASSERT_EQ(m68k_get_context(nullptr), size);
    std::vector<uint8_t> main_ctx(size), sound_ctx(size);
    m68k_set_instr_hook_callback(record_hook);
    m68k_set_reg(M68K_REG_D3, 0x33);
    m68k_set_irq(2);  // masked by 7, stays pending
    m68k_get_context(main_ctx.data());

    m68k_set_context(sound_ctx.data());  // zero-filled, as a fresh buffer
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68000);
    m68k_pulse_reset();
    EXPECT_EQ(reg(M68K_REG_IRQ), 0u);
    EXPECT_EQ(reg(M68K_REG_CPU_TYPE), M68K_CPU_TYPE_68000);
    g_hook_pcs.clear();
    m68k_set_reg(M68K_REG_D3, 0x77);
    EXPECT_EQ(m68k_execute(8), 8);
    EXPECT_TRUE(g_hook_pcs.empty());  // the hook belongs to the other context
    m68k_get_context(sound_ctx.data());

    m68k_set_context(main_ctx.data());
    EXPECT_EQ(reg(M68K_REG_D3), 0x33u);
    EXPECT_EQ(reg(M68K_REG_IRQ), 2u);
    EXPECT_EQ(reg(M68K_REG_CPU_TYPE), M68K_CPU_TYPE_68EC020);
    EXPECT_EQ(reg(M68K_REG_PC), ORIGIN);
    step();
    EXPECT_EQ(g_hook_pcs, std::vector<unsigned>{ORIGIN});
    EXPECT_EQ(m68k_get_reg(sound_ctx.data(), M68K_REG_D3), 0x77u);
    EXPECT_EQ(m68k_get_reg(sound_ctx.data(), M68K_REG_PC), ORIGIN + 4);
}

TEST(CpuExecute, ResetLoadsStackAndPcThroughTheCallbacks) {
    ASSERT_TRUE(boot(kNops));
    poke(0, 4, 0x00123450);
    poke(4, 4, ORIGIN + 0x10);
    m68k_set_reg(M68K_REG_SR, 0x0000);
    m68k_pulse_reset();
    EXPECT_EQ(reg(M68K_REG_A7), 0x00123450u);
    EXPECT_EQ(reg(M68K_REG_PC), ORIGIN + 0x10);
    EXPECT_EQ(reg(M68K_REG_SR), 0x2700u);
}

}  // namespace

// The hook on the interpreter core: dispatch by PC, write-back by kind,
// declining with undo, cycle charges, filter lists and the sound CPU.
#include <cstring>

#include "board/vexmor_qj.h"
#include "native/tq_wrappers.h"
#include "tests/support/m68k_asm.h"
#include "tests/native/native_test_support.h"

using namespace native_test;

namespace {

// Twin of add_one that adds 100 instead of 1, so its result shows the native path ran.
int twin_add_hundred(native_ctx_t*, native_regs_t* r) {
    r->d[1] = r->d[0] + 100;
    return 0;
}
int rts_add_hundred(native_ctx_t* c, native_regs_t* r) { return tq_wrap_rts(twin_add_hundred, c, r); }

native_entry_t add_one_row(native_wrapper_fn w = rts_add_hundred, uint32_t kind = NATIVE_KIND_RTS) {
    return tq_row(ADD_ONE, kind, w, "Fn 0x001000 auto", TQ_MASKS_NONE);
}

// Runs call_once with D0 = 5 and returns what it reported as D1.
uint32_t call_once(Machine& hm) {
    m68k_set_reg(M68K_REG_D0, 5);
    m68k_set_reg(M68K_REG_D1, 0);
    hm.run_from(CALL_ONCE, 200);
    return hm.ram_long(R_RESULT);
}

using NativeHook = NativeTest;

TEST_F(NativeHook, RowRunsNativelyAndContinuesAtTheReturnAddress) {
    Machine hm;
    Table table({add_one_row()});
    enable(hm, table);
    EXPECT_EQ(call_once(hm), 105u);
    EXPECT_EQ(hm.ram_long(R_AFTER), STACK_TOP) << "the return address was popped";
    const native_stats_t s = stats();
    EXPECT_EQ(s.hooks, 1u);
    EXPECT_EQ(s.calls, 1u);
    EXPECT_EQ(s.bailouts, 0u);
    EXPECT_EQ(vq_native_entry_stats(0)->calls, 1u);
}

TEST_F(NativeHook, SwitchedOffSkippedAndUnlistedRowsRunOnTheInterpreter) {
    const uint32_t row = ADD_ONE, other = 0x1A72;
    struct Case {
        const char* what;
        std::vector<uint32_t> only, skip;
        bool dirty;
        uint32_t hooks;
        uint32_t result;
    };
    const Case cases[] = {
        {"no lists", {}, {}, false, 1, 105},
        {"switched off", {}, {}, true, 1, 6},
        {"skip list", {}, {row}, false, 0, 6},
        {"only list without it", {other}, {}, false, 0, 6},
        {"only list with it", {row}, {}, false, 1, 105},
        {"in both lists", {row}, {row}, false, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine hm;
        Table table({add_one_row()});
        vq_native_set_table(&table.t);
        vq_native_set_filter(c.only.data(), uint32_t(c.only.size()), c.skip.data(), uint32_t(c.skip.size()));
        vq_native_enable(hm.m.get(), 0);
        vq_native_entry_stats(0)->dirty = c.dirty;
        EXPECT_EQ(stats().hooks, c.hooks);
        EXPECT_EQ(call_once(hm), c.result);
        EXPECT_EQ(stats().calls, c.result == 105 ? 1u : 0u);
    }
}

// Writes RAM through every accessor width, some bytes twice, one word across
// the end of work RAM into the palette, and one byte into the dual-port RAM;
// wrecks the registers; then declines.
int twin_scribble_and_decline(native_ctx_t* c, native_regs_t* r) {
    wr8(c, 0x400200, 0x11);
    wr8(c, 0x400200, 0x22);
    wr16(c, 0x400202, 0x3344);
    wr32(c, 0x400204, 0x55667788);
    wr32(c, 0x400202, 0x99AABBCC);
    wr16(c, 0x43FFFF, 0xDDEE);  // last byte of work RAM, first of the palette
    wr8(c, 0x610000, 0x5A);
    wr8(c, 0xC00010, 0x77);
    for (uint32_t& d : r->d) d = 0xDEADBEEF;
    r->a[7] -= 40;
    r->pc = 0;
    return -1;
}

TEST_F(NativeHook, DecliningRowLeavesRamAndRegistersAsTheyWere) {
    Machine hm;
    Table table({tq_row(ADD_ONE, NATIVE_KIND_PC_SR, twin_scribble_and_decline, "Fn 0x001000 auto", TQ_MASKS_NONE)});
    enable(hm, table);
    for (uint32_t a = 0x400200; a < 0x400210; a++) *hm.ram(a) = uint8_t(a);
    *hm.ram(0x43FFFF) = 0xA1;
    *hm.ram(0x440000) = 0xA2;
    std::vector<uint8_t> wram(hm.m->wram, hm.m->wram + sizeof hm.m->wram);
    std::vector<uint8_t> video(sizeof hm.m->video);
    std::memcpy(video.data(), &hm.m->video, video.size());

    EXPECT_EQ(call_once(hm), 6u) << "the interpreter ran add_one after the decline";
    EXPECT_EQ(hm.ram_long(R_AFTER), STACK_TOP);
    // The interpreted run itself wrote only its two report longs and its stack.
    std::memcpy(hm.m->wram + (R_RESULT & 0x1FFFF), wram.data() + (R_RESULT & 0x1FFFF), 8);
    std::memcpy(hm.m->wram + ((STACK_TOP - 4) & 0x1FFFF), wram.data() + ((STACK_TOP - 4) & 0x1FFFF), 4);
    EXPECT_EQ(std::memcmp(hm.m->wram, wram.data(), wram.size()), 0);
    EXPECT_EQ(std::memcmp(&hm.m->video, video.data(), video.size()), 0);
    EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_D0), 5u);
    // The I/O write could not be taken back; the runtime counts it.
    EXPECT_EQ(hm.sound.dpram[0x10], 0x77);
    const native_stats_t s = stats();
    EXPECT_EQ(s.calls, 1u);
    EXPECT_EQ(s.bailouts, 1u);
    EXPECT_EQ(s.bailouts_mmio, 1u);
    EXPECT_EQ(tq_ns.jbuf.n, 0u);
}

int g_decline_result;
int twin_ram_only_decline(native_ctx_t* c, native_regs_t*) {
    wr8(c, 0x400300, 1);
    return g_decline_result;
}

// Any result but 0 declines at the hook, a positive one passed through by an
// RTS-rule wrapper included; without I/O writes it is no I/O bailout.
TEST_F(NativeHook, AnyNonZeroResultDeclines) {
    for (int result : {-1, 1, 0x7FFFFFFF}) {
        SCOPED_TRACE(result);
        Machine hm;
        Table table({add_one_row(twin_ram_only_decline)});
        enable(hm, table);
        g_decline_result = result;
        EXPECT_EQ(call_once(hm), 6u);
        EXPECT_EQ(*hm.ram(0x400300), 0);
        EXPECT_EQ(stats().bailouts, 1u);
        EXPECT_EQ(stats().bailouts_mmio, 0u);
        EXPECT_EQ(vq_native_entry_stats(0)->bailouts, 1u);
    }
}

// Moves A7 itself: pushes two longs below the return address and overwrites
// the return slot's neighbour; the hook still continues at the entry slot's long.
int twin_moving_stack(native_ctx_t* c, native_regs_t* r) {
    r->a[7] -= 8;
    wr32(c, r->a[7], 0x12345678);
    r->d[1] = 42;
    return 0;
}

TEST_F(NativeHook, KindZeroTakesItsPcFromTheEntryStackSlot) {
    Machine hm;
    Table table({add_one_row([](native_ctx_t* c, native_regs_t* r) { return tq_wrap_rts(twin_moving_stack, c, r); })});
    enable(hm, table);
    EXPECT_EQ(call_once(hm), 42u);
    EXPECT_EQ(hm.ram_long(R_AFTER), STACK_TOP - 4 - 8) << "a routine that moved A7 keeps its A7";
}

// Returns from an exception as the 68020 does with a format-0 frame.
int twin_rte(native_ctx_t* c, native_regs_t* r) {
    r->sr = rd16(c, r->a[7]);
    r->pc = rd32(c, r->a[7] + 2);
    r->a[7] += 8;
    return 0;
}

// Enters kernel_rte in supervisor mode with a frame that returns to `landing` in user mode.
void enter_rte_to_user(Machine& hm) {
    m68k_set_reg(M68K_REG_SR, 0x2700);
    m68k_set_reg(M68K_REG_USP, 0x41E000);
    m68k_set_reg(M68K_REG_A7, STACK_TOP - 8);
    wr16(nullptr, STACK_TOP - 8, 0x0000);
    wr32(nullptr, STACK_TOP - 6, LANDING);
    wr16(nullptr, STACK_TOP - 2, 0x0000);
    m68k_set_reg(M68K_REG_PC, KERNEL_RTE);
    m68k_execute(60);
}

TEST_F(NativeHook, KindTwoWritesSrAfterA7AndBanksTheStackPointers) {
    Machine hm;
    Table table({tq_row(KERNEL_RTE, NATIVE_KIND_PC_SR, twin_rte, "Kernel 0x001500 RTE", TQ_MASKS_ALL)});
    enable(hm, table);
    enter_rte_to_user(hm);
    EXPECT_EQ(stats().calls, 1u);
    EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_SR) & 0x2000, 0u) << "user mode";
    EXPECT_EQ(hm.ram_long(R_AFTER), 0x41E000u) << "landing runs on the user stack";
    EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_ISP), STACK_TOP) << "the written A7 went to the supervisor bank";
}

// Asks for user mode and continues after call_once's jsr.
int twin_user_sr(native_ctx_t*, native_regs_t* r) {
    r->sr = 0x0000;
    r->pc = CALL_ONCE_RETURN;
    r->d[1] = 42;
    return 0;
}

TEST_F(NativeHook, KindsZeroAndOneNeverWriteSr) {
    for (uint32_t kind : {NATIVE_KIND_RTS, NATIVE_KIND_PC}) {
        SCOPED_TRACE(kind);
        Machine hm;
        Table table({add_one_row(twin_user_sr, kind)});
        enable(hm, table);
        EXPECT_EQ(call_once(hm), 42u);
        EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_SR) & 0x2700, 0x2700u) << "still supervisor, mask 7";
    }
}

// Continues at its own entry, which is a row too: the core runs that first
// instruction without asking the hook, so add_one runs on the interpreter.
int twin_continue_at_itself(native_ctx_t*, native_regs_t* r) {
    r->pc = ADD_ONE;
    r->d[0] = 40;
    return 0;
}

TEST_F(NativeHook, OneNativeRoutinePerHookCall) {
    Machine hm;
    Table table({add_one_row(twin_continue_at_itself, NATIVE_KIND_PC)});
    enable(hm, table);
    EXPECT_EQ(call_once(hm), 41u);
    EXPECT_EQ(stats().calls, 1u);
}

struct Slice {
    int ran;           // what the core reports as run
    uint32_t calls;    // add_one calls made in the slice
    uint64_t charged;  // machine's native_cycles
};

Slice charged_slice(uint32_t routine, uint32_t loop, int32_t charge) {
    Machine hm;
    Table table({tq_row(routine, NATIVE_KIND_RTS, rts_add_hundred, "Fn 0x001000 auto", TQ_MASKS_NONE)});
    enable(hm, table);
    vq_native_entry_stats(0)->charge = charge;
    m68k_set_reg(M68K_REG_D7, 0);
    const int ran = hm.run_from(loop, 1000);
    return {ran, m68k_get_reg(nullptr, M68K_REG_D7), hm.m->native_cycles};
}

TEST_F(NativeHook, ChargeShortensTheSliceWithoutChangingTheCyclesRun) {
    const Slice free = charged_slice(ADD_ONE, CALL_LOOP, 0);
    const Slice charged = charged_slice(ADD_ONE, CALL_LOOP, 89);
    ASSERT_GT(free.calls, 10u);
    EXPECT_LT(charged.calls, free.calls / 2);
    // The core reports only what it ran; the charges fill the rest of the slice.
    EXPECT_LT(charged.ran, 1000);
    EXPECT_GE(charged.ran + int64_t(charged.charged), 1000);
    EXPECT_LT(charged.ran + int64_t(charged.charged), 1000 + 89 + 40);
    EXPECT_GE(free.ran, 1000);
    EXPECT_EQ(free.charged, 0u);
    const native_stats_t s = stats();
    EXPECT_EQ(charged.charged, 89u * s.calls);
    EXPECT_EQ(s.charged_cycles, charged.charged);
    EXPECT_EQ(s.idle_cycles, 0u);
    EXPECT_EQ(vq_native_entry_stats(0)->charged_cycles, charged.charged);
}

TEST_F(NativeHook, RandomStepChargesCountAsIdle) {
    const Slice s = charged_slice(RNG_STEP, CALL_IDLE_LOOP, 89);
    ASSERT_GT(s.calls, 0u);
    EXPECT_EQ(stats().idle_cycles, 89u * stats().calls);
    EXPECT_EQ(stats().charged_cycles, stats().idle_cycles);
}

// A profile value of 2^31 or more arrives as a negative charge.
TEST_F(NativeHook, ChargesOfZeroOrLessCostNothingAndOthersAreTakenWhole) {
    const Slice free = charged_slice(ADD_ONE, CALL_LOOP, 0);
    const Slice negative = charged_slice(ADD_ONE, CALL_LOOP, -500);
    EXPECT_EQ(negative.charged, 0u);
    EXPECT_EQ(negative.calls, free.calls) << "a negative charge must not lengthen the slice";
    const Slice huge = charged_slice(ADD_ONE, CALL_LOOP, INT32_MAX);
    EXPECT_EQ(huge.calls, 1u);
    EXPECT_EQ(huge.charged, uint64_t(INT32_MAX));
}

// The built-in profile charges some routines more than a frame (0x010336 at
// 472,407 cycles). The frame of the call takes the whole charge and the
// frames after it run only what is left of their time.
TEST_F(NativeHook, AChargeLongerThanAFrameCarriesIntoTheFollowingFrames) {
    constexpr int64_t kCharge = 472407;
    constexpr int64_t kFrame = VQ_FRAME_ACTIVE_CYCLES + VQ_FRAME_VBLANK_CYCLES;
    constexpr int64_t kLongestInstruction = 200;
    Machine hm;
    Table table({add_one_row()});
    enable(hm, table);
    vq_native_entry_stats(0)->charge = int32_t(kCharge);
    vq_machine_t* m = hm.m.get();
    m68k_set_reg(M68K_REG_SR, 0x2700);
    m68k_set_reg(M68K_REG_A7, STACK_TOP);
    m68k_set_reg(M68K_REG_PC, CALL_ONCE);
    m68k_set_reg(M68K_REG_D0, 5);

    vq_run_frame(m);
    ASSERT_EQ(hm.ram_long(R_RESULT), 105u);
    EXPECT_EQ(stats().charged_cycles, uint64_t(kCharge));
    EXPECT_EQ(m->total_cycles - m->cycle_carry, kFrame) << "the frame's share of the time";
    EXPECT_GE(m->cycle_carry, kCharge - kFrame);
    EXPECT_LT(m->cycle_carry, kCharge - kFrame + kLongestInstruction);

    vq_run_frame(m);
    EXPECT_EQ(m->total_cycles - m->cycle_carry, 2 * kFrame);
    EXPECT_LT(m->cycle_carry, kLongestInstruction) << "the charge is used up in the second frame";

    for (int64_t f = 3; f <= 5; f++) {
        vq_run_frame(m);
        EXPECT_EQ(m->total_cycles - m->cycle_carry, f * kFrame) << "frame " << f;
        EXPECT_LT(m->cycle_carry, kLongestInstruction) << "frame " << f;
    }
    EXPECT_EQ(stats().calls, 1u);
    EXPECT_EQ(stats().charged_cycles, uint64_t(kCharge)) << "charged once";
}

TEST_F(NativeHook, TheLastWordOfTheProgramRomIsHookedAndNothingBeyond) {
    Machine hm;
    constexpr uint32_t LAST = TQ_NATIVE_HOOK_LIMIT & ~1u;
    Table table({add_one_row(), tq_row(LAST, NATIVE_KIND_RTS, rts_add_hundred, "Fn 0x1FFFFE auto", TQ_MASKS_NONE),
                 tq_row(0x200000, NATIVE_KIND_RTS, rts_add_hundred, "Fn 0x200000 auto", TQ_MASKS_NONE)});
    enable(hm, table);
    EXPECT_EQ(stats().hooks, 2u);
    tq_hook(0x200000);
    tq_hook(ADD_ONE + 1);  // shares the index byte with the row, is no row
    EXPECT_EQ(stats().calls, 0u);
    tq_hook(LAST);
    EXPECT_EQ(stats().calls, 1u);
}

int g_twin_calls = 0;
int counting_twin(native_ctx_t* c, native_regs_t* r) {
    g_twin_calls++;
    return twin_add_hundred(c, r);
}

// A sound program that runs from its own RAM at the address of add_one,
// counting its passes in the sound-RAM long at 0x100.
const char* const SOUND_AT_ADD_ONE = R"(
        .equ SOUND_ROM, 0xC00000
base:   .long 0x010000
        .long SOUND_ROM + (start - base)
start:  move.w #0x2700, %sr
        move.l #0x52B80100, 0x1000      | addq.l #1, (0x0100).w
        move.w #0x60FA, 0x1004          | bra.s 0x1000
        jmp 0x1000
)";

// The sound CPU shares the core; with the runtime on, its PC reaching an
// address that is a table row runs nothing natively, and the main CPU's rows
// keep working after the sound CPU ran.
TEST_F(NativeHook, SoundCpuRunsNothingNatively) {
    Machine hm;
    const tq_test::AsmResult prog = tq_test::assemble(SOUND_AT_ADD_ONE, "-m68000");
    ASSERT_TRUE(prog.ok) << prog.log;
    std::vector<uint8_t> region(QJ_PROGRAM_OFFSET + QJ_PROGRAM_BYTES);
    std::copy(prog.bytes.begin(), prog.bytes.end(), region.begin() + QJ_PROGRAM_OFFSET);
    std::vector<uint8_t> samples(0x400000);
    qj_board_t* q = qj_create(region.data(), samples.data());
    ASSERT_NE(q, nullptr);
    Table table({add_one_row(counting_twin)});
    enable(hm, table);
    g_twin_calls = 0;
    qj_set_reset(q, 0);
    qj_run(q, 5000);
    EXPECT_GT(q->ram[0x103], 10) << "the sound CPU ran at the row's address";
    EXPECT_EQ(g_twin_calls, 0);
    EXPECT_EQ(call_once(hm), 105u);
    EXPECT_EQ(g_twin_calls, 1);
    qj_destroy(q);
}

}  // namespace

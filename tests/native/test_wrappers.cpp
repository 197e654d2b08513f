// Wrapper families as functions over the register context and the memory
// accessors: result rules, the RTS rule, continuations and argument fetching.
#include "native/tq_game_ram.h"
#include "native/tq_wrappers.h"
#include "tests/native/native_test_support.h"

using namespace native_test;

namespace {

constexpr uint32_t SP = 0x41E000;

class NativeWrap : public NativeTest {
protected:
    Machine hm;
    Table table{{}};
    native_regs_t r{};
    void SetUp() override {
        enable(hm, table);
        r.a[7] = SP;
        r.pc = 0x123456;
    }
};

// A register-form routine whose result and stack movement the case chooses.
int g_result;
uint32_t g_move_a7;
int shaped_routine(native_ctx_t*, native_regs_t* r) {
    r->a[7] -= g_move_a7;
    r->d[0] = 77;
    return g_result;
}

TEST_F(NativeWrap, RegisterFormFollowsTheRtsRuleOnlyWhenDone) {
    struct Case {
        int result;
        uint32_t moved;
        uint32_t a7;
    } cases[] = {
        {0, 0, SP + 4},      // done: the return address is popped
        {-1, 0, SP},         // declined: A7 untouched
        {3, 0, SP + 4},      // positive passes through (and declines at the hook), RTS rule applied
        {0, 12, SP - 12},    // the routine moved A7 itself: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        r.a[7] = SP;
        g_result = c.result;
        g_move_a7 = c.moved;
        EXPECT_EQ(tq_wrap_rts(shaped_routine, nullptr, &r), c.result);
        EXPECT_EQ(r.a[7], c.a7);
    }
}

uint32_t g_obj_seen;
int obj_handler(native_ctx_t*, uint32_t obj) {
    g_obj_seen = obj;
    return g_result;
}

TEST_F(NativeWrap, ObjectHandlerGetsA0AndMapsResults) {
    const struct {
        int result, wrapped;
        uint32_t a7;
    } cases[] = {{0, 0, SP + 4}, {2, 0, SP + 4}, {-1, -1, SP}, {-7, -1, SP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        r.a[7] = SP;
        r.a[0] = 0x410060;
        g_result = c.result;
        EXPECT_EQ(tq_wrap_obj(obj_handler, nullptr, &r), c.wrapped);
        EXPECT_EQ(g_obj_seen, 0x410060u);
        EXPECT_EQ(r.a[7], c.a7);
    }
}

TEST_F(NativeWrap, FixedContinuationLeavesTheStackToTheRoutine) {
    g_result = 0;
    g_move_a7 = 8;
    EXPECT_EQ(tq_wrap_fixed(shaped_routine, 0x000450, nullptr, &r), 0);
    EXPECT_EQ(r.pc, 0x000450u);
    EXPECT_EQ(r.a[7], SP - 8);

    g_result = -1;
    r.pc = 0x123456;
    EXPECT_EQ(tq_wrap_fixed(shaped_routine, 0x000450, nullptr, &r), -1);
    EXPECT_EQ(r.pc, 0x123456u);
}

// Overwrites the return address above its frame pointer, as a routine that
// reuses its frame may; the wrapper must have read it first.
int frame_clobber(native_ctx_t* c, native_regs_t* r) {
    wr32(c, r->a[6] + 4, 0xBADBAD);
    return g_result;
}

TEST_F(NativeWrap, FrameReturnIsReadBeforeTheCall) {
    r.a[6] = 0x41D000;
    wr32(nullptr, 0x41D004, 0x0B8500);
    g_result = 0;
    EXPECT_EQ(tq_wrap_frame_return(frame_clobber, nullptr, &r), 0);
    EXPECT_EQ(r.pc, 0x0B8500u);
    g_result = -1;
    r.pc = 0x123456;
    EXPECT_EQ(tq_wrap_frame_return(frame_clobber, nullptr, &r), -1);
    EXPECT_EQ(r.pc, 0x123456u);
}

uint32_t kernel_continue(native_ctx_t*, native_regs_t* r) {
    r->d[0] = 1;
    return 0x001F18;
}

uint32_t kernel_zero(native_ctx_t*, native_regs_t*) { return 0; }

TEST_F(NativeWrap, TrapAdapterTakesTheKernelsPcAndNeverDeclines) {
    EXPECT_EQ(tq_wrap_trap(kernel_continue, nullptr, &r), 0);
    EXPECT_EQ(r.pc, 0x001F18u);
    EXPECT_EQ(r.d[0], 1u);
    EXPECT_EQ(r.a[7], SP);
    // Unlike the interrupt and task adapters, a result of 0 is no decline:
    // the kernel's answer is the PC, whatever it is.
    r.pc = 0x123456;
    EXPECT_EQ(tq_wrap_trap(kernel_zero, nullptr, &r), 0);
    EXPECT_EQ(r.pc, 0u);
}

uint8_t g_io_seen[32];
uint32_t g_irq_result;
uint32_t irq_kernel(native_ctx_t*, native_regs_t*, const uint8_t* io, uint32_t* stack_value) {
    std::copy(io, io + 32, g_io_seen);
    *stack_value = 0xFFFF;
    return g_irq_result;
}

TEST_F(NativeWrap, InterruptAdapterReadsTheIoImageThenDeclinesOnZero) {
    hm.m->in0 = 0x1234;
    hm.m->io_latch5 = 0xBEEF;
    for (uint32_t result : {0x0022DCu, 0u}) {
        SCOPED_TRACE(result);
        std::fill(std::begin(g_io_seen), std::end(g_io_seen), 0xEE);
        g_irq_result = result;
        EXPECT_EQ(tq_wrap_irq(irq_kernel, nullptr, &r), result ? 0 : -1);
        EXPECT_EQ(r.pc, result);
        EXPECT_EQ(g_io_seen[2], 0x12);
        EXPECT_EQ(g_io_seen[3], 0x34);
        EXPECT_EQ(g_io_seen[0x14], 0xBE);
        EXPECT_EQ(g_io_seen[0x15], 0xEF);
        EXPECT_EQ(g_io_seen[0x0A], 0x00);
        EXPECT_EQ(g_io_seen[0x1F], 0xFF);
    }
}

TEST_F(NativeWrap, TaskFrameDeclinesOnZero) {
    EXPECT_EQ(tq_wrap_task_frame(kernel_continue, nullptr, &r), 0);
    EXPECT_EQ(r.pc, 0x001F18u);
    EXPECT_EQ(tq_wrap_task_frame(kernel_zero, nullptr, &r), -1);

    int ran = 0;
    EXPECT_EQ(tq_wrap_task_fixed(&r, 0x0C63F0, [&] { ran++; }), 0);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(r.pc, 0x0C63F0u);
    EXPECT_EQ(r.a[7], SP);
}

uint32_t g_seg_pc;
uint32_t segment(native_ctx_t*, native_regs_t*, uint32_t pc) {
    g_seg_pc = pc;
    if (pc == 0x0B8700) return 0;
    return pc == 0x0B8500 ? 0x0B8520 : 0xFFFFFFFF;
}
uint32_t other_segment(native_ctx_t*, native_regs_t*, uint32_t) { return 0x13D700; }

TEST_F(NativeWrap, SegmentRowsFindTheirGroupByRange) {
    Table segs({}, {{0x0B8404, segment}, {0x13D69A, other_segment}});
    enable(hm, segs);
    const struct {
        uint32_t pc;
        int result;
        uint32_t next;
    } cases[] = {
        {0x0B8500, 0, 0x0B8520},           // a resume point of the first group
        {0xFF0B8500, 0, 0x0B8520},         // only 24 address bits count
        {0x0B8600, -1, 0x0B8600},          // in the range, but no resume point of it
        {0x0B8700, -1, 0x0B8700},          // a continuation of 0 would jump to address 0
        {0x13D69A, 0, 0x13D700},           // first address of the second group
        {0x13D799, 0, 0x13D700},           // and its last
        {0x0B8402, -1, 0x0B8402},          // before every group
        {0x0B935A, -1, 0x0B935A},          // between the groups
        {0x13D79A, -1, 0x13D79A},          // after the last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pc);
        r.pc = c.pc;
        EXPECT_EQ(ad_seg(nullptr, &r), c.result);
        EXPECT_EQ(r.pc, c.next);
    }
    EXPECT_EQ(g_seg_pc, 0x0B8700u);
}

int g_step_result;
int g_step_calls;
int timeline_step(native_ctx_t*, uint32_t* spawn_count) {
    EXPECT_EQ(spawn_count, nullptr);
    g_step_calls++;
    return g_step_result;
}

TEST_F(NativeWrap, TimelineTaskStepsUnlessFrozen) {
    wr32(nullptr, RAM_TIMELINE_EVENT, 0x0040C2BC);  // the cursor on the end event
    const struct {
        uint8_t flags;
        int step;
        int calls;
        uint32_t pc, a0;
    } cases[] = {
        {0x02, 1, 0, 0x13F2CA, 0},           // frozen: no step
        {0x00, 0, 1, 0x13F2CA, 0},           // stepped, more events to come
        {0xFD, 1, 1, 0x13F342, 0x0040C2BE},  // stepped onto the end event: its spawn record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.flags));
        wr8(nullptr, RAM_GAME_FLAGS, c.flags);
        r.a[0] = 0;
        g_step_result = c.step;
        g_step_calls = 0;
        EXPECT_EQ(tq_wrap_timeline_loop(timeline_step, nullptr, &r), 0);
        EXPECT_EQ(g_step_calls, c.calls);
        EXPECT_EQ(r.pc, c.pc);
        EXPECT_EQ(r.a[0], c.a0);
    }
    // A step that declines makes the row decline.
    wr8(nullptr, RAM_GAME_FLAGS, 0);
    g_step_result = -1;
    EXPECT_EQ(tq_wrap_timeline_loop(timeline_step, nullptr, &r), -1);
    EXPECT_EQ(tq_wrap_timeline_step(timeline_step, nullptr, &r), -1);
}

// Shaped like the object release routine: one long argument above the return address.
uint32_t g_freed;
int free_adapter(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { g_freed = tq_arg_long(c, r, 4); });
}

TEST_F(NativeWrap, PlainArgumentAdapterPopsOnlyTheReturnAddress) {
    wr32(nullptr, SP, 0x001234);       // return address
    wr32(nullptr, SP + 4, 0x4100CC);   // the argument
    wr16(nullptr, SP + 8, 0xFFFE);
    EXPECT_EQ(free_adapter(nullptr, &r), 0);
    EXPECT_EQ(g_freed, 0x4100CCu);
    EXPECT_EQ(r.a[7], SP + 4) << "the caller's argument stays on the stack";
    EXPECT_EQ(tq_arg_word(nullptr, &r, 4), 0xFFFEu);
}

TEST_F(NativeWrap, ResultPlacementKeepsTheOtherBits) {
    uint32_t d0 = 0x12345678, d1 = 0x12345678;
    tq_set_low_byte(&d0, 0x1AB);
    tq_set_low_word(&d1, 0x1ABCD);
    EXPECT_EQ(d0, 0x123456ABu);
    EXPECT_EQ(d1, 0x1234ABCDu);
}

TEST_F(NativeWrap, InlineRandomStep) {
    const struct {
        uint32_t seed, next, d0;
    } cases[] = {
        {0x00000000, 0x00000005, 0x00050000},
        {0x12345678, 0x7F6E5D4D, 0x5D4D7F6E},  // 0x12345678 * 7 + 5 = 0x7F6E5D4D
        {0xFFFFFFFF, 0xFFFFFFFE, 0xFFFEFFFF},  // wraps modulo 2^32
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        wr32(nullptr, RAM_RNG_SEED, c.seed);
        r.a[7] = SP;
        r.d[0] = 0;
        EXPECT_EQ(rts_native_001D8A(nullptr, &r), 0);
        EXPECT_EQ(rd32(nullptr, RAM_RNG_SEED), c.next);
        EXPECT_EQ(r.d[0], c.d0);
        EXPECT_EQ(r.a[7], SP + 4);
    }
}

}  // namespace

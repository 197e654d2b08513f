// A small 68k kernel at the kernel's addresses with a few tasks, run for
// several frames with the native rows on and with the interpreter alone: the
// tasks' logs, the kernel variables and the stacks come out the same, and the
// logs follow the scan order.
#include "kernel_fixture.h"
#include "native/vq_native_state.h"

namespace {

using namespace kernel_test;

constexpr uint32_t LOG_PTR = 0x407000;
constexpr uint32_t LOG = 0x407010;
constexpr AddrRange SCRATCH = {0x407F00, 0x407F1F};  // the 68k services' temporaries
constexpr int FRAMES = 12;

struct Entry {
    uint16_t slot, frame, tag, d0;
    bool operator==(const Entry&) const = default;
};

class KernelScenario : public KernelTest {
protected:
    std::vector<uint8_t> program() { return kernel_program("scenario.s"); }

    // Boots the program and runs the frames; returns work RAM.
    std::vector<uint8_t> run(const std::vector<uint8_t>& image, bool native) {
        boot(image, native);
        for (int f = 0; f < FRAMES; f++) vq_run_frame(hm.m.get());
        return std::vector<uint8_t>(hm.m->wram, hm.m->wram + 0x20000);
    }

    static std::vector<Entry> log_of(const std::vector<uint8_t>& ram) {
        auto w = [&](uint32_t a) { return uint16_t(ram[a - 0x400000] << 8 | ram[a - 0x400000 + 1]); };
        const uint32_t end = uint32_t(w(LOG_PTR)) << 16 | w(LOG_PTR + 2);
        std::vector<Entry> out;
        for (uint32_t a = LOG; a < end && a < SCRATCH.lo; a += 8) out.push_back({w(a), w(a + 2), w(a + 4), w(a + 6)});
        return out;
    }
};

TEST_F(KernelScenario, NativeAndInterpretedRunsAgreeAndFollowTheScanOrder) {
    const std::vector<uint8_t> image = program();
    ASSERT_FALSE(image.empty());
    // Every subsystem-4 row of the program's table is on.

    const native_stats_t s0 = [] { native_stats_t s; vq_native_stats(&s); return s; }();
    const std::vector<uint8_t> native_ram = run(image, true);
    native_stats_t s1;
    vq_native_stats(&s1);
    const std::vector<uint8_t> interp_ram = run(image, false);

    // The kernel's rows ran; only the vblank entry and the preemption declined
    // (the frame tick needs sprite RAM, which the test context leaves out),
    // once each a frame.
    EXPECT_GT(s1.calls - s0.calls, 100u);
    EXPECT_EQ(s1.bailouts - s0.bailouts, 2u * FRAMES);

    // One pass a frame from slot 0, since every frame starts in the idle code.
    // Main (0) creates A in 15, B in 3, C in 1, fails for the taken slot 3 and
    // sleeps a frame at a time; A sends B two values a frame, the first wakes
    // B, the second waits in B's cell; main blocks A in its 3rd frame,
    // releases it and restarts B with 0x5555 in its 5th and kills B in its
    // 7th; C sleeps three frames three times and ends.
    const std::vector<Entry> want = {
        {0, 1, 0x10, 0},      {0, 1, 0x11, 15},     {0, 1, 0x11, 3},      {0, 1, 0x11, 1},
        {0, 1, 0x11, 0},      {1, 1, 0x40, 0xCCCC}, {3, 1, 0x30, 0xBBBB}, {15, 1, 0x20, 0xAAAA},
        {15, 1, 0x21, 1},     {0, 2, 0x12, 0},      {3, 2, 0x31, 0x0001}, {3, 2, 0x31, 0x0101},
        {15, 2, 0x21, 2},     {0, 3, 0x12, 0},      {3, 3, 0x31, 0x0002}, {3, 3, 0x31, 0x0102},
        {15, 3, 0x21, 3},     {0, 4, 0x12, 0},      {0, 4, 0x13, 0},      {1, 4, 0x41, 0},
        {3, 4, 0x31, 0x0003}, {3, 4, 0x31, 0x0103}, {0, 5, 0x12, 0},      {0, 6, 0x12, 0},
        {0, 6, 0x14, 0},      {3, 6, 0x31, 0x5555}, {15, 6, 0x21, 4},     {0, 7, 0x12, 0},
        {1, 7, 0x41, 0},      {3, 7, 0x31, 0x0004}, {3, 7, 0x31, 0x0104}, {15, 7, 0x21, 5},
        {0, 8, 0x12, 0},      {0, 8, 0x15, 0},      {15, 8, 0x21, 6},     {0, 9, 0x12, 0},
        {15, 9, 0x21, 7},     {0, 10, 0x12, 0},     {1, 10, 0x41, 0},     {15, 10, 0x21, 8},
        {0, 11, 0x12, 0},     {15, 11, 0x21, 9},    {0, 12, 0x12, 0},     {15, 12, 0x21, 10},
    };
    EXPECT_EQ(log_of(interp_ram), want);
    EXPECT_EQ(log_of(native_ram), want);

    uint32_t differ = 0;
    for (uint32_t i = 0; i < 0x20000; i++) {
        const uint32_t a = 0x400000 + i;
        if (a >= SCRATCH.lo && a <= SCRATCH.hi) continue;
        if (native_ram[i] != interp_ram[i] && differ++ < 16)
            ADD_FAILURE() << hex(a) << " native " << int(native_ram[i]) << " interpreted " << int(interp_ram[i]);
    }
    EXPECT_EQ(differ, 0u);
}

// With every context slot set the frame tick has sprite RAM too, and the
// vertical blank runs natively end to end: no row declines. The scenario's
// own 68k tick only counts frames, so the native tick's inputs, coins and
// serial queue are its own; the tasks, the kernel's variables and the frame
// count come out as the interpreter's.
TEST_F(KernelScenario, EverySlotSetRunsTheVblankNatively) {
    const std::vector<uint8_t> image = program();
    ASSERT_FALSE(image.empty());
    set_slots({.dpram = true, .sprite_ram = true, .video_ram = true, .eeprom = true});
    native_stats_t s0;
    vq_native_stats(&s0);
    const std::vector<uint8_t> native_ram = run(image, true);
    native_stats_t s1;
    vq_native_stats(&s1);
    const std::vector<uint8_t> interp_ram = run(image, false);
    EXPECT_GT(s1.calls - s0.calls, 100u);
    EXPECT_EQ(s1.bailouts - s0.bailouts, 0u);
    EXPECT_EQ(log_of(native_ram), log_of(interp_ram));
    EXPECT_EQ(log_of(native_ram).size(), 44u);
    auto same = [&](uint32_t lo, uint32_t hi) {
        for (uint32_t a = lo; a <= hi; a++)
            if (native_ram[a - 0x400000] != interp_ram[a - 0x400000]) return testing::AssertionFailure() << hex(a);
        return testing::AssertionSuccess();
    };
    EXPECT_TRUE(same(KERN_IDLE_CTX, KERN_EVENTS + 31)) << "the kernel's variables";
    EXPECT_TRUE(same(KERN_FRAME_COUNT, KERN_FRAME_COUNT + 1));
}

}  // namespace

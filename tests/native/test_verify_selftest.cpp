// Verify mode on the whole machine: the self-test ROM set runs frame by frame
// with native twins of its two frame interrupt handlers; the verify run's
// report and saved profile, and a native run under that profile.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "game/core/hw.h"
#include "native/vq_native_profile.h"
#include "native/vq_native_verify.h"
#include "tests/native/native_test_support.h"
#include "tests/support/selftest_program.h"

using namespace native_test;

namespace {

using namespace tq_selftest;

constexpr uint32_t DPRAM = 0xC00000;
// Enough frames for the first test, which asserts more than ten calls of each handler.
constexpr int FRAMES = 40;

// Return from exception with a four-word frame, as the 68020 does.
int rte(native_ctx_t* c, native_regs_t* r) {
    // SR is the word at A7 and PC the long at A7 + 2. The fourth word is dropped unread, so A7
    // rises by 2 + 4 + 2 = 8, and only after both reads, which address the frame through it.
    r->sr = rd16(c, r->a[7]);
    r->pc = rd32(c, r->a[7] + 2);
    r->a[7] += 8;
    return 0;
}

int irq2_twin(native_ctx_t* c, native_regs_t* r) {
    wr32(c, R_IRQ2, rd32(c, R_IRQ2) + 1);
    wr8(c, HW_WATCHDOG, 0);
    wr8(c, R_SOUND_READY, rd8(c, DPRAM));
    wr8(c, R_SOUND_READY + 1, rd8(c, DPRAM + 1));
    return rte(c, r);
}

int irq3_twin(native_ctx_t* c, native_regs_t* r) {
    wr32(c, R_IRQ3, rd32(c, R_IRQ3) + 1);
    return rte(c, r);
}

// Continues where the interpreter never goes.
int irq3_lost(native_ctx_t* c, native_regs_t* r) {
    // The ordinary twin runs first, so the count and the popped frame are right and the PC set
    // below is the only thing wrong.
    irq3_twin(c, r);
    r->pc = 0x1FFFFE;
    return 0;
}

struct SelftestMachine {
    std::unique_ptr<vq_machine_t> m = std::make_unique<vq_machine_t>();
    uint32_t irq2 = 0, irq3 = 0;  // handler entries
    Table table{{}};

    SelftestMachine() {
        char err[256] = "";
        EXPECT_EQ(vq_init(m.get(), TQ_SELFTEST_ZIP, err, sizeof err), 0) << err;
        // The handler addresses come from the loaded program's own vectors, which is why the table
        // can only be filled after vq_init.
        irq2 = bus_long(m.get(), VECTOR_IRQ2);
        irq3 = bus_long(m.get(), VECTOR_IRQ3);
        table.t.rows = {tq_row(irq2, NATIVE_KIND_PC_SR, irq2_twin, "Kernel IRQ2", TQ_MASKS_ALL),
                        tq_row(irq3, NATIVE_KIND_PC_SR, irq3_twin, "Kernel IRQ3", TQ_MASKS_ALL)};
        // Keeps the rows in ascending address order whichever handler comes first in the ROM. The
        // subsystem values need no swap, being the same for both rows.
        if (irq3 < irq2) std::swap(table.t.rows[0], table.t.rows[1]);
        table.t.subsystem.assign(2, 4);
    }
    ~SelftestMachine() { vq_free(m.get()); }

    void enable(int verify) {
        vq_native_set_table(&table.t);
        vq_native_set_filter(nullptr, 0, nullptr, 0);
        vq_native_enable(m.get(), verify);
    }

    void run() {
        for (int i = 0; i < FRAMES; i++) vq_run_frame(m.get());
    }

    uint32_t ram_long(uint32_t a) { return bus_long(m.get(), a); }
    // Any address other than row 0's is taken as row 1, so pass only irq2 or irq3. The result
    // refers to live counters: a caller may hold it across frames and see them advance.
    const native_entry_stats_t& stats_of(uint32_t addr) const {
        return *vq_native_entry_stats(table.t.rows[0].addr == addr ? 0 : 1);
    }
};

std::string hex6(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", unsigned(v));
    return text;
}

// The line a faultless row must print. The verified column is filled from calls, so a row with any
// call unverified would not match. calls must not be zero, as it divides the cycle sum.
std::string row_line(uint32_t addr, const char* desc, const native_entry_stats_t& s) {
    char line[256];
    std::snprintf(line, sizeof line, "  %06X %-40s calls=%llu bail=0 verified=%llu mism=0 timeouts=0 avg_cycles=%llu\n",
                  unsigned(addr), desc, (unsigned long long)s.calls, (unsigned long long)s.calls,
                  (unsigned long long)(s.ref_cycles / s.calls));
    return line;
}

using VerifySelftest = NativeTest;

TEST_F(VerifySelftest, FrameInterruptsVerifyCleanAndTheirProfileRunsNatively) {
    const std::string path = temp_path("verify_selftest.tsv");
    uint32_t irq2 = 0, irq3 = 0;
    uint64_t average2 = 0, average3 = 0;
    {
        SelftestMachine hm;
        irq2 = hm.irq2;
        irq3 = hm.irq3;
        hm.enable(1);
        testing::internal::CaptureStderr();
        hm.run();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const native_entry_stats_t &s2 = hm.stats_of(irq2), &s3 = hm.stats_of(irq3);
        // Fatal on failure, because the averages below and row_line divide by these counts.
        ASSERT_GT(s2.calls, 10u);
        ASSERT_GT(s3.calls, 10u);
        // Each interrupt counted once: the interpreter's increment stands, the
        // native one was rolled back.
        EXPECT_EQ(hm.ram_long(R_IRQ2), s2.samples);
        EXPECT_EQ(hm.ram_long(R_IRQ3), s3.samples);
        EXPECT_EQ(hm.ram_long(R_EXCEPTION), 0u);
        EXPECT_EQ(s2.verified, s2.calls);
        EXPECT_EQ(s3.verified, s3.calls);
        EXPECT_EQ(stats().mismatches, 0u);
        // No reference run may still be open after the last frame, or a call would be counted
        // without its verdict.
        EXPECT_EQ(vq_native_verify_pending(), 0u);
        // Whole-number division, dropping the remainder: 1005 cycles over 10 runs give 100. The
        // charge loaded from the profile below must equal this truncated value.
        average2 = s2.ref_cycles / s2.verified;
        average3 = s3.ref_cycles / s3.verified;
        EXPECT_GT(average3, 0u);
        EXPECT_GT(average2, average3) << "the vblank handler does more";

        const uint64_t calls = s2.calls + s3.calls;
        std::string expected = "native: 2 hooks, " + std::to_string(calls) + " calls, 0 bailouts (0 after MMIO writes), " +
                               std::to_string(calls) +
                               " verified, 0 mismatches, 0 timeouts, native 0.0% of all cycles, 0.0% of non-idle cycles\n";
        for (const native_entry_t& row : hm.table.t.rows) expected += row_line(row.addr, row.desc, hm.stats_of(row.addr));
        EXPECT_EQ(report(), expected);
        // Saved while the first machine and its table still exist; the second half of the test has
        // nothing to load without this file.
        ASSERT_EQ(vq_native_profile_save(path.c_str()), 0);
    }

    // A fresh machine, so its RAM counters and statistics reflect the native run alone.
    SelftestMachine hm;
    hm.enable(0);
    ASSERT_EQ(vq_native_profile_load(path.c_str()), 0);
    EXPECT_EQ(uint64_t(hm.stats_of(irq2).charge), average2);
    EXPECT_EQ(uint64_t(hm.stats_of(irq3).charge), average3);
    hm.run();
    const native_entry_stats_t &s2 = hm.stats_of(irq2), &s3 = hm.stats_of(irq3);
    // The interpreter's handler would raise the RAM counter without a native call, so equality
    // shows that none of the interrupts fell back to it.
    EXPECT_EQ(hm.ram_long(R_IRQ2), s2.calls) << "every vblank ran natively";
    EXPECT_EQ(hm.ram_long(R_IRQ3), s3.calls);
    EXPECT_EQ(hm.ram_long(R_EXCEPTION), 0u);
    // Each native call costs its row's flat charge: 30 calls at 50 cycles and 20 at 40 would total
    // 2300.
    EXPECT_EQ(stats().charged_cycles, s2.calls * average2 + s3.calls * average3);
    EXPECT_EQ(stats().bailouts, 0u);
    std::remove(path.c_str());
}

// The board lengthens a frame whose vblank finds a reference run pending, and
// a run that never ends is given up and counted as a time-out of its row.
TEST_F(VerifySelftest, PendingReferenceRunLengthensFramesUntilItTimesOut) {
    SelftestMachine hm;
    const uint32_t irq3 = hm.irq3;
    // Found by address, since the constructor may have swapped the rows.
    for (native_entry_t& row : hm.table.t.rows)
        if (row.addr == irq3) row.wrapper = irq3_lost;
    hm.enable(1);
    const native_entry_stats_t& s3 = hm.stats_of(irq3);
    testing::internal::CaptureStderr();
    int64_t longest = 0;
    // Ends with the frame that records the time-out; the limit of 100 keeps the test finite if
    // none comes.
    for (int i = 0; i < 100 && s3.timeouts == 0; i++) {
        const int64_t before = hm.m->total_cycles;
        vq_run_frame(hm.m.get());
        longest = std::max(longest, hm.m->total_cycles - before);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VERIFY TIMEOUT " + hex6(irq3) + "\n");
    // At least one frame must have taken its active cycles plus every grace step in full. The cast
    // makes the product 64-bit.
    EXPECT_GE(longest, VQ_FRAME_ACTIVE_CYCLES + int64_t(VQ_VERIFY_GRACE_STEPS) * VQ_VERIFY_GRACE_CYCLES);
    EXPECT_EQ(s3.calls, 1u);
    // The run never reached the twin's PC, so there was nothing to compare: it counts as neither
    // verified nor mismatched.
    EXPECT_EQ(s3.verified, 0u);
    EXPECT_EQ(s3.timeouts, 1u);
    EXPECT_EQ(s3.mismatches, 0u);
    // The bad PC stayed in the native result; the interpreter went on from its own handler and
    // took no exception.
    EXPECT_EQ(hm.ram_long(R_EXCEPTION), 0u);
    // Vblanks while the run was pending went to the interpreter unsampled.
    EXPECT_GT(hm.ram_long(R_IRQ2), hm.stats_of(hm.irq2).samples + 5);
}

}  // namespace

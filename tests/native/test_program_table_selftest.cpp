// The self-test ROM set in native mode over the program's whole table, every
// row on: none of its code lies at a table address, so the run matches the
// interpreter's byte for byte.
#include <memory>
#include <vector>

#include "tests/native/native_test_support.h"
#include "tests/support/selftest_program.h"

namespace {

using namespace native_test;

constexpr int FRAMES = 30;

struct SelftestRun {
    std::vector<uint8_t> wram;
    std::vector<uint8_t> dpram;
    uint64_t native_calls = 0;
};

// Each call builds and frees its own machine, so the second run inherits no RAM contents from the
// first.
SelftestRun run_selftest(bool native) {
    auto m = std::make_unique<vq_machine_t>();
    char err[256] = "";
    EXPECT_EQ(vq_init(m.get(), TQ_SELFTEST_ZIP, err, sizeof err), 0) << err;
    if (native) {
        const tq_native_table_t* t = tq_native_program_table();
        EXPECT_NE(t, nullptr);
        vq_native_set_table(t);
        vq_native_set_filter(nullptr, 0, nullptr, 0);
        vq_native_enable(m.get(), 0);
    }
    // The counters are read without naming a machine and may hold earlier calls, so this run's
    // figure is the difference of two readings.
    native_stats_t before;
    vq_native_stats(&before);
    for (int i = 0; i < FRAMES; i++) vq_run_frame(m.get());
    native_stats_t after;
    vq_native_stats(&after);
    SelftestRun r;
    // Both memories are copied out here because the machine is freed before the result is
    // returned.
    r.wram.assign(m->wram, m->wram + 0x20000);
    for (uint32_t a = 0xC00000; a < 0xC00800; a++) r.dpram.push_back(vq_bus_rd8(m.get(), a));
    r.native_calls = after.calls - before.calls;
    // The hook callback belongs to the CPU core, not to one machine, so it is cleared before this
    // machine goes away.
    m68k_set_instr_hook_callback(nullptr);
    vq_free(m.get());
    return r;
}

using ProgramTableSelftest = NativeTest;

TEST_F(ProgramTableSelftest, NativeRunWithEveryRowMatchesTheInterpreter) {
    const SelftestRun interp = run_selftest(false);
    const SelftestRun native = run_selftest(true);
    EXPECT_EQ(native.native_calls, 0u) << "no table address is reached";
    uint32_t differ = 0;
    // The counter moves only when two bytes differ: every difference is counted, but just the
    // first eight are printed.
    for (size_t i = 0; i < interp.wram.size(); i++)
        if (interp.wram[i] != native.wram[i] && differ++ < 8)
            ADD_FAILURE() << std::hex << 0x400000 + i << " " << int(interp.wram[i]) << " " << int(native.wram[i]);
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(interp.dpram, native.dpram);
    // Two runs that did nothing would also agree, so work RAM must hold at least one nonzero byte.
    EXPECT_NE(interp.wram, std::vector<uint8_t>(0x20000, 0)) << "the program ran";
}

}  // namespace

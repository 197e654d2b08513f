// The headless runner's native report and profile output, on the self-test ROM set with
// a native twin of its IRQ3 handler verified against the interpreter.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/vq.h"
#include "cpu/m68k.h"
#include "host/emulation.h"
#include "host/headless.h"
#include "native/tq_native_table.h"
#include "native/vq_native.h"
#include "native/vqmem_shim.h"
#include "tests/host/host_machine.h"
#include "tests/host/test_tessarine_scratch.h"
#include "tests/support/argv.h"
#include "tests/support/device_node.h"
#include "tests/support/selftest_program.h"

namespace fs = std::filesystem;

namespace {

using tq_selftest::bus_long;
using tq_selftest::R_IRQ3;
using tq_selftest::VECTOR_IRQ3;

// Tabs separate the six columns, and the order is the one in which the profile test joins its
// expected row, so a new column has to be added in both places.
constexpr const char* kProfileHeader = "# addr\tstatus\tavg_cycles\tverified\tmismatches\tname\n";

// Counts the interrupt and returns from it with the 68020's four-word frame, as the
// handler does.
int irq3_twin(native_ctx_t* c, native_regs_t* r)
{
    wr32(c, R_IRQ3, rd32(c, R_IRQ3) + 1);
    // The frame holds SR at offset 0, PC at offset 2 and the format word at 6, so both reads use
    // the old A7 before it moves up by 2 + 4 + 2 = 8.
    r->sr = rd16(c, r->a[7]);
    r->pc = rd32(c, r->a[7] + 2);
    r->a[7] += 8;
    return 0;
}

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison and not as an exception.
std::string read_text(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(HeadlessNativeArgs, ReportAndProfileOutputFollowTheNativeOptions)
{
    struct Case {
        std::vector<std::string> words;
        bool report;
        const char* profile_out;
    };
    // The second case gives the profile option twice to pin down that the last value wins. The
    // first expects a null pointer, not an empty path, when the option is absent.
    const Case cases[] = {
        {{}, false, nullptr},
        {{"--native-report", "--native-profile-out", "a.tsv", "--native-profile-out", "b.tsv"},
         true, "b.tsv"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"--headless", "5", "o.ppm"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        tq_test::Argv argv = tq_test::command_line(std::move(words));
        HeadlessArgs a;
        ASSERT_TRUE(tq_headless_parse(argv.argc(), argv.argv(), &a));
        EXPECT_EQ(a.native_report, c.report) << ::testing::PrintToString(c.words);
        EXPECT_STREQ(a.native_profile_out, c.profile_out) << ::testing::PrintToString(c.words);
    }
}

// Each test calls run() and then checks what it left in out, err, freed and the native entry
// statistics. The machine is gone once run() returns, so anything needed from it has to be copied
// out there.
class HeadlessNative : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sprite history is a global, so it is cleared to keep one test's frames out of the
        // next.
        SH = SpriteHistory{};
    }
    void TearDown() override
    {
        m68k_set_instr_hook_callback(nullptr);
        // The installed pointer refers to this fixture's own table, and would dangle after the
        // fixture is destroyed if it stayed set.
        vq_native_set_table(nullptr);
    }

    // Runs the mode in verify mode over the twin; the exit code.
    int run(std::vector<std::string> words)
    {
        tq_host_test::MachinePtr m = tq_host_test::start_machine();
        // -1 differs from the 0 and 1 the tests expect, so a failed start cannot pass for either
        // outcome.
        if (!m) return -1;
        // The handler's address comes from the started machine's vector, which ties the twin to
        // wherever the ROM placed the handler. The profile test prints the same value as the row's
        // address.
        irq3 = bus_long(m.get(), VECTOR_IRQ3);
        table.rows = {tq_row(irq3, NATIVE_KIND_PC_SR, irq3_twin, "Kernel IRQ3", TQ_MASKS_ALL)};
        table.subsystem = {4};
        vq_native_set_table(&table);
        vq_native_set_filter(nullptr, 0, nullptr, 0);
        vq_native_enable(m.get(), 1);

        tq_test::Argv argv = tq_test::command_line(std::move(words));
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int rc = tq_headless_main(m.get(), argv.argc(), argv.argv());
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        // This has to be read after the runner returns and before m goes out of scope: the runner
        // releases the contents, while m still owns the record. Only the sound pointer and region
        // 0 are sampled.
        freed = m->sound == nullptr && m->regions[0].data == nullptr;
        return rc;
    }

    std::string path(const char* name) const { return (dir / name).string(); }

    tq_entry_test::ScratchDir scratch;
    // This is a reference into scratch, so scratch must stay declared before it.
    const fs::path& dir = scratch.path();
    tq_native_table_t table;
    uint32_t irq3 = 0;
    std::string out, err;
    bool freed = false;
};

TEST_F(HeadlessNative, ReportAndProfileComeAtTheEndAfterThePicture)
{
    ASSERT_EQ(run({"--headless", "40", path("p.ppm"), "--native-report", "--native-profile-out",
                   path("p.tsv")}),
              0)
        << err;
    EXPECT_TRUE(freed);

    const native_entry_stats_t& s = *vq_native_entry_stats(0);
    // This is an ASSERT because the average below divides by the verified count.
    ASSERT_GT(s.verified, 30u) << "an IRQ3 a frame, every one sampled";
    EXPECT_EQ(s.mismatches, 0u);
    const std::string calls = std::to_string(s.calls);
    const std::string verified = std::to_string(s.verified);
    // Integer division drops the fraction, so the report and the profile must both truncate and
    // not round.
    const std::string average = std::to_string(s.ref_cycles / s.verified);
    char addr[8];
    std::snprintf(addr, sizeof addr, "%06X", unsigned(irq3));

    const std::string summary = "native: 1 hooks, " + calls + " calls, 0 bailouts (0 after "
                                "MMIO writes), " + verified + " verified, 0 mismatches, 0 timeouts, ";
    // Finding the text at position 0 makes this a prefix test; whatever follows "timeouts, " on
    // that line is left unchecked.
    EXPECT_EQ(out.rfind(summary, 0), 0u) << out;
    char row[160];
    std::snprintf(row, sizeof row,
                  "\n  %s %-40s calls=%s bail=0 verified=%s mism=0 timeouts=0 avg_cycles=%s\n", addr,
                  "Kernel IRQ3", calls.c_str(), verified.c_str(), average.c_str());
    EXPECT_NE(out.find(row), std::string::npos) << out;
    // The whole file is compared, so an extra row or a missing final newline fails too.
    EXPECT_EQ(read_text(path("p.tsv")), std::string(kProfileHeader) + addr + "\tclean\t" + average +
                                             "\t" + verified + "\t0\tKernel IRQ3\n");
}

// A picture that cannot be written fails the run before its measurements are given out.
TEST_F(HeadlessNative, NoReportOrProfileWhenThePictureCannotBeWritten)
{
    // The two pictures fail at different moments: the first cannot be opened, while /dev/full
    // opens and then refuses the data.
    for (const std::string& picture : {path("no/such/dir/p.ppm"), std::string("/dev/full")}) {
        SCOPED_TRACE(picture);
        EXPECT_EQ(run({"--headless", "5", picture, "--native-report", "--native-profile-out",
                       path("p.tsv")}),
                  1);
        EXPECT_TRUE(freed);
        EXPECT_EQ(out, "");
        EXPECT_FALSE(fs::exists(path("p.tsv")));
    }
}

// A profile that cannot be written fails the run: before the first frame when it cannot
// be made, at the end when its bytes do not go out; the picture is not written either.
TEST_F(HeadlessNative, AProfileThatCannotBeWrittenFailsTheRunAndSaysWhy)
{
    fs::create_directories(dir / "dev");
    const fs::path full = tq_test::full_device(dir / "dev");
    const struct {
        std::string profile;
        const char* why;
    } cases[] = {
        {path("no/such/dir/p.tsv"), "No such file or directory"},
        // Written into, never replaced by a file of its own.
        {full.string(), "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        EXPECT_EQ(run({"--headless", "5", path("p.ppm"), "--native-profile-out", c.profile}), 1);
        EXPECT_TRUE(freed);
        EXPECT_NE(err.find("cannot write profile '" + c.profile + "': " + c.why + "\n"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(path("p.ppm"))) << "a failed run replaces none of its outputs";
    }
    // Had the writer renamed a finished temporary file over the path, a regular file would now
    // stand here instead of the device.
    EXPECT_TRUE(fs::is_character_file(full));
}

// The twin still runs in verify mode here, so the silence shows that output depends on the options
// and not on native code being active.
TEST_F(HeadlessNative, NothingNativeIsWrittenUnlessAskedFor)
{
    ASSERT_EQ(run({"--headless", "5", path("p.ppm")}), 0) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(fs::exists(path("p.tsv")), false);
}

}  // namespace

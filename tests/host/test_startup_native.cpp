// Start-up driving the real native runtime over a small table: which rows a profile file
// or the built-in profile leaves switched on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "board/vq.h"
#include "cpu/m68k.h"
#include "host/startup.h"
#include "native/tq_native_profile.h"
#include "native/tq_native_table.h"
#include "native/vq_native.h"
#include "native/vq_native_profile.h"
#include "test_tessarine_scratch.h"

namespace {

using tq_test::Argv;
using tq_test::command_line;
using tq_entry_test::ScratchDir;
namespace fs = std::filesystem;

// One body serves all three rows, because the tests look at switches and hook counts, not at what
// a routine does.
int declines(native_ctx_t*, native_regs_t*) { return -1; }

// The first built-in row with the given status.
vq_profile_row_t builtin_row(const char* status) {
  // Reads the profile text line by line and skips whatever the parser refuses, so comments and
  // headers need no handling here. The first match wins.
  std::istringstream text(tq_native_profile_text);
  vq_profile_row_t row{};
  for (std::string line; std::getline(text, line);)
    if (vq_native_profile_parse_line(line.c_str(), &row) && std::string(row.status) == status)
      return row;
  // A fatal assertion cannot be used in a function that returns a value, so the failure is
  // recorded and the test goes on with whatever the row last held.
  ADD_FAILURE() << "the built-in profile has no " << status << " row";
  return row;
}

// Not listed by the built-in profile.
constexpr uint32_t kUnlisted = 0x1FFFF0;

// What the runtime holds for one row after a start. A row that is on has dirty 0 and its cycles as
// charge, such as {0, 77}; one that is off is {1, 0}.
struct Switch {
  uint32_t dirty;
  int32_t charge;
  bool operator==(const Switch&) const = default;
};

// Lets a failed comparison print {0, 77} as clean/77. Any nonzero dirty prints as "dirty", though
// equality still compares the exact number.
std::ostream& operator<<(std::ostream& os, const Switch& s) {
  return os << (s.dirty ? "dirty" : "clean") << '/' << s.charge;
}

class StartupNativeRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    clean = builtin_row("clean");
    dirty = builtin_row("dirty");
    table.rows = {tq_row(uint32_t(clean.addr), NATIVE_KIND_RTS, declines, "Fn clean", TQ_MASKS_NONE),
                  tq_row(uint32_t(dirty.addr), NATIVE_KIND_RTS, declines, "Fn dirty", TQ_MASKS_NONE),
                  tq_row(kUnlisted, NATIVE_KIND_RTS, declines, "Fn unlisted", TQ_MASKS_NONE)};
    // Which of the two profile addresses is lower depends on the built-in text, so the order is
    // made here. Afterwards a row's position no longer tells which row it is.
    std::sort(table.rows.begin(), table.rows.end(),
              [](const native_entry_t& a, const native_entry_t& b) { return a.addr < b.addr; });
    // Sized from the rows, one entry each. The value is the same for all, so the sort does not
    // matter to it.
    table.subsystem.assign(table.rows.size(), 4);
    vq_native_set_table(&table);
  }
  void TearDown() override {
    // The runtime outlives the fixture, whose table is about to be destroyed. The hook, the table
    // and the filter lists are cleared so that the next test inherits none of them.
    m68k_set_instr_hook_callback(nullptr);
    vq_native_set_table(nullptr);
    vq_native_set_filter(nullptr, 0, nullptr, 0);
  }

  // Starts the runtime as the command line asks; what it said on stderr.
  std::string start(const std::vector<std::string>& args) {
    // Kept in a named variable so that the argument strings live until the start has returned.
    Argv a = command_line(args);
    ::testing::internal::CaptureStderr();
    tq_startup_native(&machine, tq_startup_native_options(a.argc(), a.argv()),
                      tq_startup_native_runtime());
    return ::testing::internal::GetCapturedStderr();
  }

  // Finds the row by address, since sorting moved it, and uses its index to ask for the
  // statistics. An unknown address fails the test and yields {0, 0}.
  Switch switch_of(uint32_t addr) const {
    for (uint32_t i = 0; i < table.rows.size(); ++i)
      if (table.rows[i].addr == addr) {
        const native_entry_stats_t* s = vq_native_entry_stats(i);
        return {s->dirty, s->charge};
      }
    ADD_FAILURE() << "no row " << addr;
    return {};
  }

  // What the built-in profile makes of the three rows.
  std::vector<Switch> builtin_switches() const {
    // Same order as switches(): clean, dirty, unlisted. A row the profile does not list ends up
    // like a dirty one.
    return {{0, int32_t(clean.cycles)}, {1, 0}, {1, 0}};
  }
  std::vector<Switch> switches() const {
    return {switch_of(uint32_t(clean.addr)), switch_of(uint32_t(dirty.addr)),
            switch_of(kUnlisted)};
  }

  vq_profile_row_t clean{}, dirty{};
  tq_native_table_t table;
  vq_machine_t machine{};
};

TEST_F(StartupNativeRuntime, WithoutAProfileFileTheBuiltInOneDecides) {
  EXPECT_EQ(start({}), "recompiled game code enabled\n");
  EXPECT_EQ(switches(), builtin_switches());
}

TEST_F(StartupNativeRuntime, AProfileFileThatCannotBeUsedKeepsTheBuiltInOne) {
  ScratchDir dir;
  // A well-formed line for an address outside the table. It is the file's second line, hence the
  // ":2:" expected below.
  dir.write("none.tsv", "# addr\tstatus\tavg_cycles\n123456\tclean\t5\n");
  dir.write("comments.tsv", "# nothing but a comment\n");
  fs::create_directories(dir.path() / "folder.tsv");
  const struct {
    const char* name;
    const char* before_path;
    const char* after_path;
    const char* skipped = nullptr;  // the line of it named as skipped
  } cases[] = {
      {"missing.tsv", "cannot read profile ", ": No such file or directory; keeping the built-in profile\n"},
      // Never read, so it is not said to name no row.
      {"folder.tsv", "cannot read profile ", ": Is a directory; keeping the built-in profile\n"},
      {"none.tsv", "profile ", " names no row of the table; keeping the built-in profile\n",
       ":2: 123456 names no row of the table; line skipped\n"},
      {"comments.tsv", "profile ", " names no row of the table; keeping the built-in profile\n"},
  };
  for (const auto& c : cases) {
    const std::string path = (dir.path() / c.name).string();
    // The message about the single line comes before the verdict on the whole file.
    const std::string skipped = c.skipped ? "profile " + path + c.skipped : "";
    EXPECT_EQ(start({"--native-profile", path}),
              skipped + c.before_path + path + c.after_path + "recompiled game code enabled\n")
        << c.name;
    EXPECT_EQ(switches(), builtin_switches()) << c.name << ": the dirty row stays off";
  }
}

TEST_F(StartupNativeRuntime, AUsableProfileFileReplacesTheBuiltInOne) {
  ScratchDir dir;
  char line[64];
  std::snprintf(line, sizeof line, "%06X\tclean\t77\n", unsigned(kUnlisted));
  dir.write("one.tsv", line);
  EXPECT_EQ(start({"--native-profile", (dir.path() / "one.tsv").string()}),
            "recompiled game code enabled\n");
  // The file replaces the built-in profile rather than adding to it: the row that was clean there
  // is now off, because the file does not list it.
  EXPECT_EQ(switches(), (std::vector<Switch>{{1, 0}, {1, 0}, {0, 77}}));
}

TEST_F(StartupNativeRuntime, FilterListsDecideWhichRowsAreHooked) {
  char clean_hex[16], dirty_hex[16];
  // One address is written bare and the other with 0x, so the cases cover both spellings.
  std::snprintf(clean_hex, sizeof clean_hex, "%X", unsigned(clean.addr));
  std::snprintf(dirty_hex, sizeof dirty_hex, "0x%X", unsigned(dirty.addr));
  struct Case {
    std::vector<std::string> args;
    uint32_t hooks;
  };
  // Hooks are counted whether a row is clean or dirty, so no lists give 3. Repeated --native-only
  // options add up, giving 2, and a skip wins over an only for the same address, giving 0.
  const Case cases[] = {
      {{}, 3},
      {{"--native-skip", clean_hex}, 2},
      {{"--native-skip", std::string(clean_hex) + "," + dirty_hex}, 1},
      {{"--native-only", clean_hex}, 1},
      {{"--native-only", clean_hex, "--native-only", dirty_hex}, 2},
      {{"--native-only", clean_hex, "--native-skip", clean_hex}, 0},
  };
  for (const Case& c : cases) {
    // Each case starts the same runtime again, so the counts also show that lists from an earlier
    // case do not linger.
    start(c.args);
    native_stats_t s;
    vq_native_stats(&s);
    EXPECT_EQ(s.hooks, c.hooks) << ::testing::PrintToString(c.args);
  }
}

}  // namespace

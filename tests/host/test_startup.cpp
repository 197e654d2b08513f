// Start-up decisions: native options, the ROM search, the renderer
// choice, and how the native runtime is driven.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "host/rom_search.h"
#include "host/startup.h"
#include "test_tessarine_scratch.h"

namespace {

using tq_test::Argv;
using tq_test::command_line;
using tq_entry_test::InDir;
using tq_entry_test::ScratchDir;
using Addrs = std::vector<uint32_t>;
namespace fs = std::filesystem;

TEST(StartupNativeOptions, LastModeSwitchWinsAndVerifyStays) {
  struct Case {
    std::vector<std::string> args;
    bool native, verify;
  };
  const Case cases[] = {
      {{}, true, false},
      {{"--interpreter"}, false, false},
      {{"--interpreter", "--native-verify"}, true, true},
      {{"--native-verify", "--interpreter"}, false, true},
      {{"--interpreter", "--native"}, true, false},
      {{"--native-verify", "--native"}, true, true},
      // An option's argument is consumed, so this "--interpreter" is a profile path.
      {{"--native-profile", "--interpreter"}, true, false},
  };
  for (const Case& c : cases) {
    Argv a = command_line(c.args);
    const NativeOptions o = tq_startup_native_options(a.argc(), a.argv());
    EXPECT_EQ(o.native, c.native) << ::testing::PrintToString(c.args);
    EXPECT_EQ(o.verify, c.verify) << ::testing::PrintToString(c.args);
  }
}

TEST(StartupNativeOptions, ValuesRepeatedListsAndATrailingOption) {
  Argv a = command_line({"--native-only", "1A2B,0x3C", "--native-profile", "a.tsv", "--native-skip",
                         "400", "--native-profile", "b.tsv", "--native-only", "500",
                         "--native-report", "--native-profile-out", "out.tsv", "--native-skip"});
  const NativeOptions o = tq_startup_native_options(a.argc(), a.argv());
  EXPECT_EQ(o.only, (Addrs{0x1A2B, 0x3C, 0x500}));
  EXPECT_EQ(o.skip, (Addrs{0x400}));  // the last "--native-skip" has no argument
  EXPECT_STREQ(o.profile, "b.tsv");
  EXPECT_STREQ(o.profile_out, "out.tsv");
  EXPECT_TRUE(o.report);
  EXPECT_TRUE(o.native);
}

TEST(StartupNativeOptions, NothingGivenMeansNativeWithTheBuiltInProfile) {
  Argv a = command_line({"game.zip"});
  const NativeOptions o = tq_startup_native_options(a.argc(), a.argv());
  EXPECT_TRUE(o.native);
  EXPECT_FALSE(o.verify);
  EXPECT_FALSE(o.report);
  EXPECT_EQ(o.profile, nullptr);
  EXPECT_EQ(o.profile_out, nullptr);
  EXPECT_TRUE(o.only.empty());
  EXPECT_TRUE(o.skip.empty());
}

TEST(StartupFindRom, ArgumentThenSettingThenTheWorkingFolderThenTheProgramsFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string setting;
    std::vector<std::string> files;  // "bin/" is the program's folder
    std::string expected;            // "bin/" stands for the program's folder
  };
  const Case cases[] = {
      {"first zip argument", {"--wav", "x.zip.wav", "b.zip"}, "", {}, "x.zip.wav"},
      {"dash arguments skipped", {"-a.zip", "--headless", "5", "b.zip"}, "", {}, "b.zip"},
      {"argument not checked", {"absent.zip"}, "", {"quelmor.zip"}, "absent.zip"},
      {"setting over files", {}, "my/set.zip", {"quelmor.zip"}, "my/set.zip"},
      {"working folder first", {}, "", {"quelmor.zip", "roms/quelmor.zip", "bin/quelmor.zip"},
       "quelmor.zip"},
      {"then roms/", {}, "", {"roms/quelmor.zip", "bin/quelmor.zip"}, "roms/quelmor.zip"},
      {"then beside the program", {}, "", {"bin/quelmor.zip", "bin/roms/quelmor.zip"},
       "bin/quelmor.zip"},
      {"then in the program's roms/", {}, "", {"bin/roms/quelmor.zip"}, "bin/roms/quelmor.zip"},
      // A folder of that name is no set.
      {"not a file", {}, "", {"quelmor.zip/x", "bin/roms/quelmor.zip"}, "bin/roms/quelmor.zip"},
      {"case matters", {"GAME.ZIP"}, "", {"Quelmor.zip"}, ""},
      {"nothing", {"--interpreter"}, "", {"other.zip", "bin/other.zip"}, ""},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    for (const std::string& f : c.files) dir.write(f, "PK");
    fs::create_directories(dir.path() / "bin");
    const std::string bin = (dir.path() / "bin").string();
    InDir in(dir.path());
    Settings settings;
    settings.rom = c.setting;
    Argv a = command_line(c.args);
    std::string expected = c.expected;
    if (expected.rfind("bin/", 0) == 0) expected.replace(0, 3, bin);
    EXPECT_EQ(tq_startup_find_rom(a.argc(), a.argv(), settings, bin), expected) << c.name;
  }
  // A FIFO of that name would hold the search until someone wrote to it.
  ScratchDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "quelmor.zip").c_str(), 0600), 0);
  InDir in(dir.path());
  Argv a = command_line({});
  EXPECT_EQ(tq_startup_find_rom(a.argc(), a.argv(), Settings(), ""), "");
}

TEST(StartupFindRom, TheProgramsFolderIsWhereItRuns) {
  EXPECT_EQ(tq_startup_exe_folder(), fs::canonical("/proc/self/exe").parent_path().string());
}

TEST(StartupCheckArgs, AValueThatIsMissingAnOptionOrNoNumberInRangeIsAnError) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: fit to run
  };
  const Case cases[] = {
      {{}, ""},
      {{"--headless", "600", "out.ppm"}, ""},
      {{"--headless", "0", "o.ppm", "4", "--wav", "s.wav", "--press", "1:10-20"}, ""},
      {{"--headless", " 12 ", "o.ppm"}, ""},
      // A word after OUT that begins with '-' and is no number is not SCALE, nor is the
      // ROM set's path.
      {{"--headless", "10", "o.ppm", "-x"}, ""},
      {{"--headless", "10", "o.ppm", "sets/self.zip"}, ""},
      {{"--native-only", "1A2B,0x3C", "--native-skip", "FFFFFF", "--native-profile", "p.tsv",
        "--native-profile-out", "-", "--renderer", "opengl,software"},
       ""},
      {{"--headless", "abc", "o.ppm"}, "--headless: N 'abc' is not a whole number of frames from 0 to 2147483647"},
      {{"--headless", "1e9", "o.ppm"}, "--headless: N '1e9' is not a whole number of frames from 0 to 2147483647"},
      {{"--headless", "0x10", "o.ppm"}, "--headless: N '0x10' is not a whole number of frames from 0 to 2147483647"},
      {{"--headless", "", "o.ppm"}, "--headless: N '' is not a whole number of frames from 0 to 2147483647"},
      {{"--headless", "99999999999", "o.ppm"},
       "--headless: N '99999999999' is not a whole number of frames from 0 to 2147483647"},
      // A number of frames is never negative: that run would do nothing and succeed.
      {{"--headless", "-5", "o.ppm"}, "--headless: N '-5' is not a whole number of frames from 0 to 2147483647"},
      // Control characters shown, never written out: the message stays one line.
      {{"--headless", "1\n2", "o.ppm"},
       "--headless: N '1\\x0A2' is not a whole number of frames from 0 to 2147483647"},
      {{"--headless", std::string(100000, '7') + "x", "o.ppm"},
       "--headless: N '" + std::string(60, '7') + "...' is not a whole number of frames from 0 to 2147483647"},
      // SCALE out of range, below as above, is refused alike.
      {{"--headless", "10", "o.ppm", "5"}, "--headless: SCALE '5' is not a whole number from 1 to 4"},
      {{"--headless", "10", "o.ppm", "0"}, "--headless: SCALE '0' is not a whole number from 1 to 4"},
      {{"--headless", "10", "o.ppm", "-1"}, "--headless: SCALE '-1' is not a whole number from 1 to 4"},
      {{"--headless", "10", "o.ppm", "-2", "--wav", "s.wav"},
       "--headless: SCALE '-2' is not a whole number from 1 to 4"},
      {{"--headless", "10", "o.ppm", "2x"}, "--headless: SCALE '2x' is not a whole number from 1 to 4"},
      // Values that are options: the picture would go to a file named "--wav".
      {{"--headless", "3", "--wav", "s.wav"},
       "--headless: OUT is missing, '--wav' is an option (--headless N OUT [SCALE])"},
      {{"--wav", "--headless", "3", "p.ppm"},
       "--wav: PATH is missing, '--headless' is an option (--wav PATH)"},
      {{"--headless", "3", "p.ppm", "--wav"}, "--wav: PATH is missing (--wav PATH)"},
      {{"--headless", "3", "p.ppm", "2", "--wav"}, "--wav: PATH is missing (--wav PATH)"},
      {{"--headless", "3"}, "--headless: OUT is missing (--headless N OUT [SCALE])"},
      {{"--headless"}, "--headless: N is missing (--headless N OUT [SCALE])"},
      {{"--native-profile", "--interpreter"},
       "--native-profile: PATH is missing, '--interpreter' is an option (--native-profile PATH)"},
      {{"--wav", "--\r"}, "--wav: PATH is missing, '--\\x0D' is an option (--wav PATH)"},
      {{"--native-profile-out"}, "--native-profile-out: PATH is missing (--native-profile-out PATH)"},
      {{"--renderer"}, "--renderer: LIST is missing (--renderer LIST)"},
      {{"--press"}, "--press: KEY:FROM-TO is missing (--press KEY:FROM-TO)"},
      {{"--press", "bad"}, "--press: 'bad' is not a press KEY:FROM-TO with whole frame numbers"},
      {{"--press", "1:5\n-3"}, "--press: '1:5\\x0A-3' is not a press KEY:FROM-TO with whole frame numbers"},
      {{"--press", "1:10-20x"}, "--press: '1:10-20x' is not a press KEY:FROM-TO with whole frame numbers"},
      {{"--press", "1:4294967297-5"},
       "--press: '1:4294967297-5' is not a press KEY:FROM-TO with whole frame numbers"},
      // A key the runner does not know would press nothing; case counts.
      {{"--press", "X:0-5"}, "--press: KEY 'X' in 'X:0-5' is not one of the keys 1 2 z x u d l r 5 (case counts)"},
      {{"--headless", "1", "o.ppm", "--press", "1:0-5", "--press", "Z:0-5"},
       "--press: KEY 'Z' in 'Z:0-5' is not one of the keys 1 2 z x u d l r 5 (case counts)"},
      {{"--press", "\t:0-5"},
       "--press: KEY '\\x09' in '\\x09:0-5' is not one of the keys 1 2 z x u d l r 5 (case counts)"},
      // Addresses past the 24-bit bus or negative would wrap onto row 0x000402.
      {{"--native-only", "100000402"}, "--native-only: '100000402' holds an address outside 0 to FFFFFF"},
      {{"--native-skip", "944,-FFFFFFFFFFFFFBFE"},
       "--native-skip: '944,-FFFFFFFFFFFFFBFE' holds an address outside 0 to FFFFFF"},
      {{"--native-only"}, "--native-only: LIST is missing (--native-only LIST)"},
      // Standing last, "--bezel-preview" is no preview: it lacks its OUT as any option does.
      {{"--bezel-preview"}, "--bezel-preview: OUT is missing (--bezel-preview OUT [ZONE])"},
      {{"--headless", "1", "o.ppm", "--bezel-preview"}, "--bezel-preview: OUT is missing (--bezel-preview OUT [ZONE])"},
      // A value left out shifts the words after it into the outputs' places: that is said,
      // not the clash of the shifted words.
      {{"set.zip", "--headless", "--wav", "w.wav"},
       "--headless: N is missing, '--wav' is an option (--headless N OUT [SCALE])"},
      {{"--headless", "5", "--wav", "--wav"},
       "--headless: OUT is missing, '--wav' is an option (--headless N OUT [SCALE])"},
      {{"--headless", "5", "o.ppm", "--wav", "--wav", "--wav", "o.ppm"},
       "--wav: PATH is missing, '--wav' is an option (--wav PATH)"},
      // The argument taken as the ROM set is never written: each of these would have
      // put a picture, a sound or a profile in the set's place.
      {{"--headless", "5", "rom1.zip"},
       "the picture output 'rom1.zip' is the same file as the ROM set 'rom1.zip'; nothing is written"},
      {{"--headless", "5", "x.ppm", "--wav", "rom2.zip"},
       "the WAV output 'rom2.zip' is the same file as the ROM set 'rom2.zip'; nothing is written"},
      {{"--headless", "1", "o.ppm", "--native-verify", "--native-profile-out", "rom3.zip"},
       "the profile output 'rom3.zip' is the same file as the ROM set 'rom3.zip'; nothing is written"},
      // Said as what it is, not as a bad SCALE 'rom.zip'.
      {{"--headless", "1", "shot.zip.ppm", "rom.zip"},
       "the picture output 'shot.zip.ppm' is the same file as the ROM set 'shot.zip.ppm'; nothing is written"},
      {{"--headless", "1", "a.ppm", "--wav", "./a.ppm"},
       "the WAV output './a.ppm' is the same file as the picture output 'a.ppm'; nothing is written"},
      {{"--headless", "1", "a\nb.ppm", "--wav", "./a\nb.ppm"},
       "the WAV output './a\\x0Ab.ppm' is the same file as the picture output 'a\\x0Ab.ppm'; nothing is written"},
      // The windowed game writes no profile.
      {{"--native-verify", "--native-profile-out", "rom3.zip"}, ""},
  };
  for (const Case& c : cases) {
    Argv a = command_line(c.args);
    EXPECT_EQ(tq_startup_check_args(a.argc(), a.argv()), c.error) << ::testing::PrintToString(c.args);
  }
}

// The preview's values get the checks every option's values get: a picture named after
// an option, or a ZONE that is no number in range, stops the program before it draws.
TEST(StartupCheckPreview, OutIsNoOptionAndZoneAWholeNumberInRange) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: fit to run
  };
  const Case cases[] = {
      {{"--bezel-preview", "shot.bmp"}, ""},
      {{"--bezel-preview", "shot.bmp", "30"}, ""},
      {{"--bezel-preview", "shot.bmp", " 0 ", "--with-menu"}, ""},
      {{"--bezel-preview", "shot.bmp", "2147483647"}, ""},
      // A word that begins with '-' and is no number is no ZONE: it is named as ignored.
      {{"--bezel-preview", "shot.bmp", "-x"}, ""},
      {{"--bezel-preview", "shot.bmp", "--with-menu", "abc"}, ""},
      // Standing last, it is no preview at all: the program starts as without it.
      {{"--headless", "1", "o.ppm", "--bezel-preview"}, ""},
      {{"--bezel-preview", "--wav"},
       "--bezel-preview: OUT is missing, '--wav' is an option (--bezel-preview OUT [ZONE])"},
      {{"--bezel-preview", "shot.bmp", "abc"}, "--bezel-preview: ZONE 'abc' is not a whole number from 0 to 2147483647"},
      {{"--bezel-preview", "shot.bmp", "99999999999"},
       "--bezel-preview: ZONE '99999999999' is not a whole number from 0 to 2147483647"},
      {{"--bezel-preview", "shot.bmp", "0x10"}, "--bezel-preview: ZONE '0x10' is not a whole number from 0 to 2147483647"},
      {{"--bezel-preview", "shot.bmp", "-3"}, "--bezel-preview: ZONE '-3' is not a whole number from 0 to 2147483647"},
      {{"--bezel-preview", "shot.bmp", "3\x1b"}, "--bezel-preview: ZONE '3\\x1B' is not a whole number from 0 to 2147483647"},
      // Only the first one is the preview; the others are named as ignored.
      {{"--bezel-preview", "a.bmp", "--bezel-preview", "b.bmp", "x"}, ""},
  };
  for (const Case& c : cases) {
    Argv a = command_line(c.args);
    EXPECT_EQ(tq_startup_check_preview(a.argc(), a.argv()), c.error) << ::testing::PrintToString(c.args);
  }
}

TEST(StartupWindowChoice, SettingEnvironmentCommandLineAndHandheld) {
  struct Case {
    const char* name;
    std::string setting;
    const char* env;
    std::vector<std::string> args;
    std::string renderers;
    bool handheld;
  };
  const Case cases[] = {
      {"setting", "opengl,software", nullptr, {}, "opengl,software", false},
      {"environment over setting", "auto", "direct3d12", {}, "direct3d12", false},
      {"command line over environment", "auto", "direct3d12", {"--renderer", "opengl"},
       "opengl", false},
      {"last --renderer wins", "auto", nullptr, {"--renderer", "a", "--renderer", "b"}, "b",
       false},
      {"--renderer standing last", "software", nullptr, {"--renderer"}, "software", false},
      {"handheld replaces auto", "auto", nullptr, {"--handheld"}, "opengles2,vulkan,software",
       true},
      {"handheld keeps a chosen list", "auto", nullptr, {"--handheld", "--renderer", "opengl"},
       "opengl", true},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.renderer = c.setting;
    Argv a = command_line(c.args);
    const WindowChoice w = tq_startup_window_choice(a.argc(), a.argv(), settings, c.env);
    EXPECT_EQ(w.renderers, c.renderers) << c.name;
    EXPECT_EQ(w.handheld, c.handheld) << c.name;
    EXPECT_EQ(settings.fullscreen, c.handheld) << c.name;
  }
}

// A runtime that records what the entry asks of it.
std::vector<std::string> g_calls;
int g_profile_result = 0;
int g_profile_matched = 0;
std::vector<vq_profile_note_t> g_profile_notes;
const char* g_table_fault = nullptr;

const NativeRuntimeOps kRecorder = {
    [](const uint32_t* only, uint32_t n_only, const uint32_t* skip, uint32_t n_skip) {
      std::string call = "filter";
      for (uint32_t i = 0; i < n_only; ++i) call += " o" + std::to_string(only[i]);
      for (uint32_t i = 0; i < n_skip; ++i) call += " s" + std::to_string(skip[i]);
      if (n_only == 0 && only) call += " only-not-null";
      if (n_skip == 0 && skip) call += " skip-not-null";
      g_calls.push_back(call);
    },
    [](vq_machine_t*, int verify) { g_calls.push_back("enable " + std::to_string(verify)); },
    [](const char* path, int* matched, std::vector<vq_profile_note_t>* notes) {
      g_calls.push_back(std::string("profile ") + path);
      *matched = g_profile_matched;
      *notes = g_profile_notes;
      if (g_profile_result != 0) errno = EISDIR;
      return g_profile_result;
    },
    [] { g_calls.push_back("builtin"); },
    [] { return g_table_fault; },
};

TEST(StartupNative, CallsTheRuntimeInOrderAndSaysWhichModeRuns) {
  struct Case {
    std::vector<std::string> args;
    int profile_result;
    int profile_matched;
    const char* table_fault;
    std::vector<std::string> calls;
    std::string message;
    std::vector<vq_profile_note_t> notes = {};
  };
  constexpr const char* kFault = "row 0B7D81 (Fn 0x0B7D81 auto): odd address";
  const Case cases[] = {
      {{"--interpreter", "--native-profile", "p.tsv"}, 0, 1, nullptr, {},
       "interpreter mode (reference)\n"},
      {{}, 0, 1, nullptr, {"filter", "enable 0", "builtin"}, "recompiled game code enabled\n"},
      {{"--native-only", "10,20", "--native-skip", "30"}, 0, 1, nullptr,
       {"filter o16 o32 s48", "enable 0", "builtin"}, "recompiled game code enabled\n"},
      {{"--native-verify", "--native-profile", "p.tsv"}, 0, 1, nullptr, {"filter", "enable 1"},
       "recompiled game code enabled (verify)\n"},
      {{"--native-profile", "p.tsv"}, 0, 1, nullptr, {"filter", "enable 0", "profile p.tsv"},
       "recompiled game code enabled\n"},
      // An unusable profile keeps the built-in one, so dirty rows never switch on.
      {{"--native-profile", "100%s.tsv"}, -1, 0, nullptr,
       {"filter", "enable 0", "profile 100%s.tsv", "builtin"},
       "cannot read profile 100%s.tsv: Is a directory; keeping the built-in profile\n"
       "recompiled game code enabled\n"},
      {{"--native-profile", "p.tsv"}, 0, 0, nullptr,
       {"filter", "enable 0", "profile p.tsv", "builtin"},
       "profile p.tsv names no row of the table; keeping the built-in profile\n"
       "recompiled game code enabled\n"},
      // A profile lists the rows that run: each line it skipped is named, even when
      // the rest of it is used.
      {{"--native-profile", "p.tsv"}, 0, 2, nullptr, {"filter", "enable 0", "profile p.tsv"},
       "profile p.tsv:3: it holds a NUL byte; line skipped\n"
       "profile p.tsv:7: 000946 names no row of the table; line skipped\n"
       "recompiled game code enabled\n",
       {{3, "it holds a NUL byte"}, {7, "000946 names no row of the table"}}},
      // A line that applies on top of an earlier one is named, and not as skipped.
      {{"--native-profile", "p.tsv"}, 0, 1, nullptr, {"filter", "enable 0", "profile p.tsv"},
       "profile p.tsv:5: 000944 was listed on line 2 already; line 5 applies too\n"
       "recompiled game code enabled\n",
       {{5, "000944 was listed on line 2 already; line 5 applies too", false}}},
      // The path as the user gave it, shown on one line.
      {{"--native-profile", "p\n.tsv"}, -1, 0, nullptr, {"filter", "enable 0", "profile p\n.tsv", "builtin"},
       "cannot read profile p\\x0A.tsv: Is a directory; keeping the built-in profile\n"
       "recompiled game code enabled\n"},
      {{"--native-profile", "p.tsv"}, 0, 0, nullptr, {"filter", "enable 0", "profile p.tsv", "builtin"},
       "profile p.tsv:1: the cycles are no whole number from 0 to 2147483647; line skipped\n"
       "profile p.tsv names no row of the table; keeping the built-in profile\n"
       "recompiled game code enabled\n",
       {{1, "the cycles are no whole number from 0 to 2147483647"}}},
      // A table that fails its check runs nothing natively, and says so in either mode.
      {{}, 0, 1, kFault, {}, std::string("recompiled game code off: native table: ") + kFault + "\n"},
      {{"--native-verify"}, 0, 1, kFault, {},
       std::string("recompiled game code off: native table: ") + kFault + "\n"},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    g_profile_result = c.profile_result;
    g_profile_matched = c.profile_matched;
    g_profile_notes = c.notes;
    g_table_fault = c.table_fault;
    Argv a = command_line(c.args);
    ::testing::internal::CaptureStderr();
    tq_startup_native(nullptr, tq_startup_native_options(a.argc(), a.argv()), kRecorder);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message)
        << ::testing::PrintToString(c.args);
    EXPECT_EQ(g_calls, c.calls) << ::testing::PrintToString(c.args);
  }
  g_table_fault = nullptr;
}

// Every argument is taken by some scan or named on stderr with why it is ignored; the
// run goes on as the scans read the command line.
TEST(StartupArgNotes, EachArgumentNoScanTakesIsNamedWithItsValues) {
  struct Case {
    RunMode mode;
    std::vector<std::string> args;
    std::vector<std::string> notes;
  };
  const RunMode H = RunMode::headless, W = RunMode::windowed, P = RunMode::preview, L = RunMode::list;
  const Case cases[] = {
      {W, {}, {}},
      {H, {"set.zip", "--interpreter", "--headless", "5", "o.ppm", "2", "--wav", "s.wav", "--press", "1:1-2",
           "--native-report", "--native-profile-out", "p.tsv"},
       {}},
      {W, {"set.zip", "--handheld", "--renderer", "software", "--native-profile", "p.tsv", "--native-only", "944"},
       {}},
      // Each option takes its own words and no more.
      {H, {"--headless", "1", "o.ppm", "--native-report", "x1", "--press", "1:1-2", "x2", "--wav", "s.wav"},
       {"ignoring 'x1': no option takes it", "ignoring 'x2': no option takes it"}},
      {W, {"--handheld", "x1", "--renderer", "software", "x2", "--native-only", "944", "x3"},
       {"ignoring 'x1': no option takes it", "ignoring 'x2': no option takes it",
        "ignoring 'x3': no option takes it"}},
      {P, {"--with-menu", "x1", "--bezel-preview", "shot.bmp"},
       {"ignoring 'x1': the bezel preview takes only OUT [ZONE] and --with-menu"}},
      {H, {"--frobnicate", "--headless", "1", "o.ppm"}, {"ignoring '--frobnicate': not an option"}},
      // A typo of "--interpreter": the run is native, and the user hears why.
      {H, {"--interpretor", "--headless", "1", "o.ppm"}, {"ignoring '--interpretor': not an option"}},
      {H, {"--headless", "1", "o.ppm", "-wav", "w.wav"},
       {"ignoring '-wav': not an option", "ignoring 'w.wav': no option takes it"}},
      {H, {"--headless", "1", "o.ppm", "-x"}, {"ignoring '-x': not an option"}},
      // A press that ends before it starts presses nothing.
      {H, {"--headless", "1", "o.ppm", "--press", "1:5-3", "--press", "2:3-3"},
       {"ignoring '--press 1:5-3': FROM 5 is above TO 3, so it presses nothing"}},
      // What the notes echo is shown on one line, and cut when long.
      {H, {"stray\nword", "--headless", "1", "o.ppm", "--wav", "s.wav", std::string(70, 'w')},
       {"ignoring 'stray\\x0Aword': no option takes it",
        "ignoring '" + std::string(60, 'w') + "...': no option takes it"}},
      {W, {"--native-only", "1\x1b[31m"},
       {"--native-only '1\\x1B[31m': the list ends before '\\x1B[31m', which is not read"}},
      {H, {"--headless", "1", "o.ppm", "--headless", "2", "p.ppm", "3"},
       {"ignoring '--headless 2 p.ppm 3': only the first --headless runs"}},
      {H, {"a.zip", "b.zip", "--headless", "1", "o.ppm"},
       {"ignoring 'b.zip': only the first argument holding .zip names the ROM set"}},
      {W, {"--wav", "s.wav", "--press", "1:1-2", "--native-report", "--native-profile-out", "p.tsv"},
       {"ignoring '--wav s.wav': it applies to headless runs only",
        "ignoring '--press 1:1-2': it applies to headless runs only",
        "ignoring '--native-report': it applies to headless runs only",
        "ignoring '--native-profile-out p.tsv': it applies to headless runs only"}},
      {H, {"--renderer", "opengl", "--headless", "1", "o.ppm", "--handheld"},
       {"ignoring '--renderer opengl': it applies to the windowed game only",
        "ignoring '--handheld': it applies to the windowed game only"}},
      // A "--bezel-preview" without its OUT stops the program before any note (the check).
      {W, {"--with-menu"}, {"ignoring '--with-menu': it applies to --bezel-preview only"}},
      {W, {"--interpreter", "--native-only", "944", "--native-skip", "", "--native-profile", "p.tsv"},
       {"ignoring '--native-only 944': interpreter mode runs no recompiled code",
        "ignoring '--native-skip ': interpreter mode runs no recompiled code",
        "ignoring '--native-profile p.tsv': interpreter mode runs no recompiled code"}},
      {W, {"--native-verify", "--native-profile", "p.tsv"},
       {"ignoring '--native-profile p.tsv': verify mode loads no profile"}},
      // Of a repeated option the last one wins; the ones it replaces are named.
      {H, {"--wav", "a.wav", "--headless", "1", "o.ppm", "--wav", "b.wav", "--native-profile", "p.tsv",
           "--native-profile", "q.tsv", "--native-profile-out", "r.tsv", "--native-profile-out", "s.tsv"},
       {"ignoring '--wav a.wav': a later --wav takes its place",
        "ignoring '--native-profile p.tsv': a later --native-profile takes its place",
        "ignoring '--native-profile-out r.tsv': a later --native-profile-out takes its place"}},
      {W, {"--renderer", "opengl", "--renderer", "software", "--handheld", "--handheld"},
       {"ignoring '--renderer opengl': a later --renderer takes its place"}},
      {P, {"--bezel-preview", "shot.bmp", "3", "--with-menu"}, {}},
      {P, {"--bezel-preview", "shot.bmp", "-x"},
       {"ignoring '-x': the bezel preview takes only OUT [ZONE] and --with-menu"}},
      // The renderer list runs nothing else, and says so of each argument.
      {L, {"--list-renderers"}, {}},
      {L, {"--list-renderers", "--bogus", "stray", "x.zip", "--headless", "1", "o.ppm", "--list-renderers"},
       {"ignoring '--bogus': --list-renderers takes no other argument",
        "ignoring 'stray': --list-renderers takes no other argument",
        "ignoring 'x.zip': --list-renderers takes no other argument",
        "ignoring '--headless 1 o.ppm': --list-renderers takes no other argument"}},
      {P, {"set.zip", "--bezel-preview", "shot.bmp", "--headless", "1", "o.ppm", "--bezel-preview", "b.bmp"},
       {"ignoring 'set.zip': the bezel preview takes only OUT [ZONE] and --with-menu",
        "ignoring '--headless 1 o.ppm': the bezel preview takes only OUT [ZONE] and --with-menu",
        "ignoring '--bezel-preview b.bmp': the bezel preview takes only OUT [ZONE] and --with-menu"}},
      // The address lists keep their rule; what it turned into 0 or left unread is said.
      {W, {"--native-only", "zz"},
       {"--native-only 'zz': entry 1 holds no address and counts as 0",
        "--native-only 'zz': the list ends before 'zz', which is not read"}},
      {W, {"--native-skip", "402junk", "--native-only", "402 944"},
       {"--native-skip '402junk': the list ends before 'junk', which is not read",
        "--native-only '402 944': the list ends before ' 944', which is not read"}},
      {W, {"--native-only", "", "--native-skip", ",", "--native-skip", "1A2B,,3C"},
       {"--native-only '' holds no address, so it changes nothing",
        "--native-skip ',': entry 1 holds no address and counts as 0",
        "--native-skip '1A2B,,3C': entry 2 holds no address and counts as 0"}},
  };
  for (const Case& c : cases) {
    Argv a = command_line(c.args);
    // The renderer list checks nothing: it runs nothing else.
    if (c.mode != L) {
      const std::string bad = c.mode == P ? tq_startup_check_preview(a.argc(), a.argv())
                                          : tq_startup_check_args(a.argc(), a.argv());
      ASSERT_EQ(bad, "") << ::testing::PrintToString(c.args);
    }
    EXPECT_EQ(tq_startup_arg_notes(a.argc(), a.argv(), c.mode), c.notes) << ::testing::PrintToString(c.args);
  }
}

}  // namespace

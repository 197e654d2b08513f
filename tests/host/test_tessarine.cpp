// The built `tessarine` program run as a user runs it: in a folder of its own, judged by
// its exit code, its messages and the files it leaves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board/romset.h"
#include "native/tq_native_table.h"
#include "test_tessarine_scratch.h"
#include "tests/support/file_modes.h"
#include "tests/support/m68k_asm.h"
#include "tests/support/process.h"
#include "tests/support/tone_probe.h"

namespace {

using tq_entry_test::ScratchDir;
using tq_test::EnvVars;
using tq_test::ProcessResult;
using tq_test::read_file;
namespace fs = std::filesystem;

constexpr const char* kNotice =
    "Tessarine recompiles the game code of Korlith. It does NOT include the game: you must own "
    "an original\ncopy (the quelmor.zip ROM set from your own arcade board or a legally obtained "
    "dump) and supply it yourself.\nThe recompiled routines are derived from that game's "
    "program; do not redistribute them or the ROM.\n";

constexpr const char* kRomNotFound =
    "Tessarine: ROM not found. Put your quelmor.zip next to the executable, in roms/, or pass it "
    "as an argument (or rom= in settings.ini).\nYou need your own original copy of the game; it "
    "is not provided.\n";

// The program's name stands as argv[0], as a shell would put it; a run that does not end
// within a minute is killed.
ProcessResult run_tessarine(const fs::path& dir, const std::vector<std::string>& args,
                            const EnvVars& env = {}, const tq_test::StdoutTo* stdout_to = nullptr) {
  std::vector<std::string> words = args;
  words.insert(words.begin(), TQ_TESSARINE_EXE);
  return tq_test::run_process(dir, std::move(words), env, std::chrono::seconds(60), stdout_to);
}

std::string selftest_zip() { return read_file(TQ_SELFTEST_ZIP_FILE); }

bool is_selftest_picture(const std::string& ppm) {
  const std::string header = "P6\n320 232\n255\n";
  return ppm.size() == header.size() + 320 * 232 * 3 && ppm.compare(0, header.size(), header) == 0;
}

TEST(Tessarine, WithoutARomSetItSaysWhereToPutOne) {
  const struct {
    std::vector<std::string> args;
    std::string first;
  } cases[] = {
      {{}, ""},
      {{"--interpreter", "--headless", "1", "o.ppm"}, ""},
  };
  for (const auto& [args, first] : cases) {
    ScratchDir dir;
    const ProcessResult r = run_tessarine(dir.path(), args);
    EXPECT_EQ(r.exit_code, 1) << ::testing::PrintToString(args);
    EXPECT_EQ(r.err, first + kNotice + kRomNotFound) << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(dir.listing().empty()) << "nothing is written on a failed start";
  }
}

// The loader's message for a set that has none of its members.
std::string all_missing() {
  std::string said = "Tessarine: missing ROMs ";
  for (int i = 0; i < TQ_ROM_COUNT; ++i) {
    char one[64];
    std::snprintf(one, sizeof one, "%s%s (CRC %08x)", i ? ", " : "", ROMS[i].name, unsigned(ROMS[i].crc));
    said += one;
  }
  return said;
}

TEST(Tessarine, AMissingOrBrokenSetGivesTheLoadersMessage) {
  const std::string zip = selftest_zip();
  ASSERT_GT(zip.size(), 64u);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string settings_ini;  // written when not empty
    std::vector<std::pair<std::string, std::string>> files;
    std::string message;
  };
  const Case cases[] = {
      {"missing", {"absent.zip"}, "", {}, "Tessarine: cannot open zip 'absent.zip'"},
      // A path is data, never a format.
      {"percent in the path", {"100%s%n.zip"}, "", {},
       "Tessarine: cannot open zip '100%s%n.zip'"},
      {"named by the setting", {}, "rom=gone/set.zip\n", {{"quelmor.zip", zip}},
       "Tessarine: cannot open zip 'gone/set.zip'"},
      {"not a zip", {}, "", {{"quelmor.zip", "this is not an archive\n"}},
       "Tessarine: cannot open zip 'quelmor.zip'"},
      {"cut short", {"half.zip"}, "", {{"half.zip", zip.substr(0, zip.size() / 2)}},
       "Tessarine: cannot open zip 'half.zip'"},
      // Every member missing is named at once.
      {"no members", {"empty.zip"}, "", {{"empty.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0')}},
       all_missing()},
      // The path as the user gave it, on the message's one line.
      {"line feed in the path", {"a\nb.zip"}, "", {}, "Tessarine: cannot open zip 'a\\x0Ab.zip'"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    if (!c.settings_ini.empty()) dir.write("settings.ini", c.settings_ini);
    for (const auto& [name, content] : c.files) dir.write(name, content);
    const auto before = dir.listing();
    const ProcessResult r = run_tessarine(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    const std::string expected_start = std::string(kNotice) + c.message;
    EXPECT_EQ(r.err.substr(0, expected_start.size()), expected_start) << c.name << "\n" << r.err;
    EXPECT_EQ(r.err.find('\n', expected_start.size()), r.err.size() - 1)
        << c.name << ": one line of its own\n" << r.err;
    EXPECT_EQ(dir.listing(), before) << c.name << ": nothing is written on a failed start";
  }
}

// Bad values stop the program before it does anything, whatever else is in place.
TEST(Tessarine, ACommandLineWithABadValueRunsNothing) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--headless", "1e9", "o.ppm"},
       "Tessarine: --headless: N '1e9' is not a whole number of frames from 0 to 2147483647\n"},
      {{"--headless", "3", "--wav", "s.wav"},
       "Tessarine: --headless: OUT is missing, '--wav' is an option (--headless N OUT [SCALE])\n"},
      // A negative N would run nothing and succeed; a negative SCALE is refused as 0 is.
      {{"--headless", "-5", "o.ppm"},
       "Tessarine: --headless: N '-5' is not a whole number of frames from 0 to 2147483647\n"},
      {{"--headless", "5", "o.ppm", "-1"}, "Tessarine: --headless: SCALE '-1' is not a whole number from 1 to 4\n"},
      // "--bezel-preview" standing last has no OUT: it stops as any option without its
      // value does, rather than starting the game.
      {{"--bezel-preview"}, "Tessarine: --bezel-preview: OUT is missing (--bezel-preview OUT [ZONE])\n"},
      // A value left out is said as such, not as the clash of the words it shifted into
      // the outputs' places.
      {{"quelmor.zip", "--headless", "--wav", "w.wav"},
       "Tessarine: --headless: N is missing, '--wav' is an option (--headless N OUT [SCALE])\n"},
      {{"--headless", "5", "--wav", "--wav"},
       "Tessarine: --headless: OUT is missing, '--wav' is an option (--headless N OUT [SCALE])\n"},
      // A key the runner does not know would press nothing.
      {{"--headless", "5", "o.ppm", "--press", "X:0-5"},
       "Tessarine: --press: KEY 'X' in 'X:0-5' is not one of the keys 1 2 z x u d l r 5 (case counts)\n"},
      // What the user typed is shown on the message's one line.
      {{"--headless", "1\nx", "o.ppm"},
       "Tessarine: --headless: N '1\\x0Ax' is not a whole number of frames from 0 to 2147483647\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("quelmor.zip", selftest_zip());
    const ProcessResult r = run_tessarine(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"quelmor.zip"});
  }
}

// No output of a run is ever written onto the ROM set or another file the run reads,
// however it is named: the command stops before anything is written.
TEST(Tessarine, NoOutputIsWrittenOntoTheRomSetOrAnotherInput) {
  const std::string zip = selftest_zip();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::pair<std::string, std::string>> links;  // name, target
    std::string err;
  };
  const std::string after_notice = kNotice;
  const Case cases[] = {
      // The first argument holding .zip is the set, an option's value included.
      {"picture", {"--headless", "5", "rom1.zip"}, {{"rom1.zip", zip}}, {},
       "Tessarine: the picture output 'rom1.zip' is the same file as the ROM set 'rom1.zip'; nothing is written\n"},
      {"sound", {"--headless", "5", "x.ppm", "--wav", "rom2.zip"}, {{"rom2.zip", zip}}, {},
       "Tessarine: the WAV output 'rom2.zip' is the same file as the ROM set 'rom2.zip'; nothing is written\n"},
      {"profile", {"--headless", "1", "x.ppm", "--native-verify", "--native-profile-out", "rom3.zip"},
       {{"rom3.zip", zip}}, {},
       "Tessarine: the profile output 'rom3.zip' is the same file as the ROM set 'rom3.zip'; nothing is written\n"},
      {"picture named like a set", {"--headless", "1", "shot.zip.ppm", "rom.zip"}, {{"rom.zip", zip}}, {},
       "Tessarine: the picture output 'shot.zip.ppm' is the same file as the ROM set 'shot.zip.ppm'; nothing is "
       "written\n"},
      // Files, not spellings: a link to the set found by the search or named by rom=.
      {"link to the found set", {"--headless", "1", "alias.ppm"}, {{"quelmor.zip", zip}},
       {{"alias.ppm", "quelmor.zip"}},
       after_notice + "Tessarine: the picture output 'alias.ppm' is the same file as the ROM set 'quelmor.zip'; "
                      "nothing is written\n"},
      {"link to the set of the setting", {"--headless", "1", "o.ppm", "--wav", "./sound.wav"},
       {{"sets/my.zip", zip}, {"settings.ini", "rom=sets/my.zip\n"}}, {{"sound.wav", "sets/my.zip"}},
       after_notice + "Tessarine: the WAV output './sound.wav' is the same file as the ROM set 'sets/my.zip'; "
                      "nothing is written\n"},
      // The preview reads no set, but a picture never takes the place of one.
      {"preview", {"--bezel-preview", "rom5.zip"}, {{"rom5.zip", zip}}, {},
       "Tessarine: the preview output 'rom5.zip' is the same file as the ROM set 'rom5.zip'; nothing is written\n"},
      {"eeprom.nv", {"--headless", "1", "eeprom.nv"}, {{"quelmor.zip", zip}, {"eeprom.nv", std::string(128, 'e')}},
       {},
       after_notice + "Tessarine: the picture output 'eeprom.nv' is the same file as the EEPROM file 'eeprom.nv'; "
                      "nothing is written\n"},
      // Outputs not there yet are one file when they land in one folder under one name,
      // however the folder is reached.
      {"outputs through a link to the folder", {"--headless", "60", "o.ppm", "--wav", "d/o.ppm"},
       {{"quelmor.zip", zip}}, {{"d", "."}},
       "Tessarine: the WAV output 'd/o.ppm' is the same file as the picture output 'o.ppm'; nothing is written\n"},
      {"profile and sound through a link to the folder",
       {"--headless", "1", "o.ppm", "--wav", "p.txt", "--native-verify", "--native-profile-out", "d/p.txt"},
       {{"quelmor.zip", zip}}, {{"d", "."}},
       "Tessarine: the profile output 'd/p.txt' is the same file as the WAV output 'p.txt'; nothing is written\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    for (const auto& [name, content] : c.files) dir.write(name, content);
    for (const auto& [name, target] : c.links) fs::create_symlink(target, dir.path() / name);
    const auto before = dir.listing();
    const ProcessResult r = run_tessarine(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(dir.listing(), before) << c.name;
    for (const auto& [name, content] : c.files) EXPECT_EQ(read_file(dir.path() / name), content) << c.name;
  }
}

// What the run does not take is said before it starts, one line each, and the run goes
// on as the Parts of the command line, settings.ini and eeprom.nv read them.
TEST(Tessarine, EverythingTheRunDoesNotTakeIsNamed) {
  ScratchDir dir;
  dir.write("quelmor.zip", selftest_zip());
  dir.write("settings.ini", "volume = 10\nvolume=20\nvolume=30\n");
  dir.write("eeprom.nv", std::string(100, 'e'));
  const ProcessResult r = run_tessarine(dir.path(), {"--interpretor", "-wav", "w.wav", "--headless", "1", "o.ppm",
                                                     "-x", "--press", "1:5-3", "--native-skip", "402 944"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The headless run never saves eeprom.nv, so it promises no copy of it either.
  EXPECT_EQ(r.err,
            "Tessarine: ignoring '--interpretor': not an option\n"
            "Tessarine: ignoring '-wav': not an option\n"
            "Tessarine: ignoring 'w.wav': no option takes it\n"
            "Tessarine: ignoring '-x': not an option\n"
            "Tessarine: ignoring '--press 1:5-3': FROM 5 is above TO 3, so it presses nothing\n"
            "Tessarine: --native-skip '402 944': the list ends before ' 944', which is not read\n"
            "settings.ini:1: 'volume = 10' ignored: no setting is named 'volume '\n"
            "settings.ini:2: 'volume=20' ignored: line 3 sets volume again\n" +
                std::string(kNotice) +
                "eeprom.nv holds 100 bytes, not 128: the EEPROM starts erased\n"
                "recompiled game code enabled\n");
  EXPECT_TRUE(is_selftest_picture(read_file(dir.path() / "o.ppm")));
  // A headless run saves nothing: eeprom.nv stays as it was, and nothing is put aside.
  EXPECT_EQ(read_file(dir.path() / "eeprom.nv"), std::string(100, 'e'));
  EXPECT_EQ(dir.listing(), (std::vector<std::string>{"eeprom.nv", "o.ppm", "quelmor.zip", "settings.ini"}));
}

// eeprom.nv and settings.ini that are FIFOs would hold the start until someone wrote to
// them; they are passed over with a word, and the game starts as without them.
TEST(Tessarine, FilesThatAreNoFilesAreSaidAndPassedOver) {
  ScratchDir dir;
  dir.write("quelmor.zip", selftest_zip());
  ASSERT_EQ(::mkfifo((dir.path() / "eeprom.nv").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir.path() / "settings.ini").c_str(), 0600), 0);
  const ProcessResult r = run_tessarine(dir.path(), {"--headless", "1", "out.ppm"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "cannot read settings.ini: not a regular file; using the defaults\n" + std::string(kNotice) +
                       "cannot read eeprom.nv: not a regular file; the EEPROM starts erased\n"
                       "recompiled game code enabled\n");
  EXPECT_TRUE(is_selftest_picture(read_file(dir.path() / "out.ppm")));
}

// A report that does not reach stdout was asked for and lost: the run failed, and none
// of its files is written. A closed stdout stays closed to the report: no file the run
// opens takes its place.
TEST(Tessarine, AReportThatCannotBeWrittenFailsTheRun) {
  const struct {
    tq_test::StdoutTo stdout_to;
    const char* why;
  } cases[] = {{{"/dev/full"}, "No space left on device"}, {{"", true}, "Bad file descriptor"}};
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("quelmor.zip", selftest_zip());
    const ProcessResult r =
        run_tessarine(dir.path(), {"--headless", "2", "out.ppm", "--native-report"}, {}, &c.stdout_to);
    EXPECT_EQ(r.exit_code, 1) << c.why << "\n" << r.err;
    const std::string said = std::string("cannot write native report: ") + c.why + "\n";
    ASSERT_GE(r.err.size(), said.size());
    EXPECT_EQ(r.err.substr(r.err.size() - said.size()), said) << r.err;
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"quelmor.zip"});
  }
}

// A FIFO whose reader goes away part way: the picture cannot all go out, which the run
// says and fails on, rather than ending without a word.
TEST(Tessarine, AnOutputWhoseReaderGoesAwayIsSaid) {
  ScratchDir dir;
  dir.write("quelmor.zip", selftest_zip());
  const fs::path fifo = dir.path() / "shot.ppm";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Open before the run, so the program finds a reader; it takes a few bytes of the
  // picture, more than the FIFO holds, and leaves.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::thread reader([fd] {
    char head[16];
    for (int tries = 0; tries < 6000; ++tries) {
      if (::read(fd, head, sizeof head) > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
  });
  const ProcessResult r = run_tessarine(dir.path(), {"--headless", "1", "shot.ppm"});
  reader.join();
  EXPECT_EQ(r.exit_code, 1) << r.err;
  const std::string said = "cannot write picture 'shot.ppm': Broken pipe\n";
  ASSERT_GE(r.err.size(), said.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - said.size()), said) << r.err;
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A limit on the size of files (ulimit -f) is met as a full disk is: the output that
// would pass it is named with the reason, the run fails, every old output stays as it
// was and no temporary file is left, rather than the run ending by a signal unsaid.
TEST(Tessarine, AFileSizeLimitFailsTheRunAsAFullDiskDoes) {
  const std::string old_picture = "P6\n1 1\n255\nabc", old_sound = "RIFF an older sound";
  const struct {
    const char* name;
    std::vector<std::string> args;
    rlim_t limit;
    std::string said;
  } cases[] = {
      // A few frames of sound fit; the picture of 222,735 bytes does not.
      {"picture", {"--headless", "5", "o.ppm", "--wav", "o.wav"}, 100 * 1024,
       "cannot write picture 'o.ppm': File too large\n"},
      // The sound reaches the limit part way through the frames.
      {"sound", {"--headless", "600", "o.ppm", "--wav", "o.wav"}, 1024 * 1024,
       "cannot write wav 'o.wav': File too large\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.write("quelmor.zip", selftest_zip());
    dir.write("o.ppm", old_picture);
    dir.write("o.wav", old_sound);
    std::vector<std::string> words = c.args;
    words.insert(words.begin(), TQ_TESSARINE_EXE);
    const ProcessResult r = tq_test::run_process(dir.path(), words, {}, std::chrono::seconds(60), nullptr, c.limit);
    EXPECT_EQ(r.exit_code, 1) << "-1: ended by a signal\n" << r.err;
    ASSERT_GE(r.err.size(), c.said.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - c.said.size()), c.said) << r.err;
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"o.ppm", "o.wav", "quelmor.zip"}));
    EXPECT_EQ(read_file(dir.path() / "o.ppm"), old_picture);
    EXPECT_EQ(read_file(dir.path() / "o.wav"), old_sound);
  }
}

// Outputs may have any name the folder takes, up to the longest: the temporary each is
// written to first fits beside it however long its name.
TEST(Tessarine, OutputsMayHaveTheLongestNamesTheFolderTakes) {
  ScratchDir dir;
  dir.write("quelmor.zip", selftest_zip());
  const long name_max = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(name_max, 20);
  const std::string picture = std::string(size_t(name_max) - 4, 'p') + ".ppm";
  const std::string sound = std::string(size_t(name_max) - 10, 's') + ".wav";
  const ProcessResult r = run_tessarine(dir.path(), {"--headless", "2", picture, "--wav", sound});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(is_selftest_picture(read_file(dir.path() / picture)));
  EXPECT_EQ(read_file(dir.path() / sound).substr(0, 4), "RIFF");
  std::vector<std::string> listing = {picture, "quelmor.zip", sound};
  std::sort(listing.begin(), listing.end());
  EXPECT_EQ(dir.listing(), listing);
}

// A run killed part way leaves the temporaries it was writing beside its outputs; the
// next run that saves those outputs removes them.
TEST(Tessarine, TheNextRunRemovesTheTemporariesAKilledRunLeft) {
  ScratchDir dir;
  dir.write("quelmor.zip", selftest_zip());
  const std::vector<std::string> outputs = {"--headless", "1000000", "o.ppm", "--wav", "o.wav"};
  tq_test::Argv argv([&] {
    std::vector<std::string> words = outputs;
    words.insert(words.begin(), TQ_TESSARINE_EXE);
    return words;
  }());
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
    ::execv(argv.argv()[0], argv.argv());
    ::_exit(127);
  }
  // Both outputs are open before the first frame; the run is killed during its frames.
  const auto temporaries = [&] {
    size_t n = 0;
    for (const std::string& name : dir.listing()) n += name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
    return n;
  };
  for (int tries = 0; tries < 3000 && temporaries() < 2; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
  ASSERT_EQ(temporaries(), 2u) << ::testing::PrintToString(dir.listing());

  const ProcessResult r = run_tessarine(dir.path(), {"--headless", "1", "o.ppm", "--wav", "o.wav"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.listing(), (std::vector<std::string>{"o.ppm", "o.wav", "quelmor.zip"}));
}

TEST(Tessarine, RendererListAndBezelPreviewNeedNoRomSet) {
  const EnvVars headless_video{{"SDL_VIDEODRIVER", "dummy"}};
  {
    ScratchDir dir;
    const ProcessResult r =
        run_tessarine(dir.path(), {"x.zip", "--list-renderers", "--bogus", "stray"}, headless_video);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("video driver: dummy\nrender drivers:", 0), 0u) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    // Nothing else runs, and the user hears that the rest was not taken.
    EXPECT_EQ(r.err,
              "Tessarine: ignoring 'x.zip': --list-renderers takes no other argument\n"
              "Tessarine: ignoring '--bogus': --list-renderers takes no other argument\n"
              "Tessarine: ignoring 'stray': --list-renderers takes no other argument\n");
    EXPECT_TRUE(dir.listing().empty());
  }
  {
    ScratchDir dir;
    const ProcessResult r =
        run_tessarine(dir.path(), {"--bezel-preview", "shot.bmp", "3"}, headless_video);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.path() / "shot.bmp").substr(0, 2), "BM");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"shot.bmp"});
    EXPECT_EQ(r.err.find("Tessarine"), std::string::npos) << r.err;
  }
  {
    // A FIFO nobody reads is refused at once, and the message names it.
    ScratchDir dir;
    const fs::path fifo = dir.path() / "shot.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ProcessResult r = run_tessarine(dir.path(), {"--bezel-preview", "shot.bmp", "--with-menu"}, headless_video);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "preview not saved to shot.bmp: it is a FIFO that nothing reads\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
  }
  // The preview's values are checked as every option's are (the cases are with the
  // check): no picture named after an option, no ZONE read from what is no number.
  const struct {
    std::vector<std::string> args;
    std::string said;
  } bad[] = {
      {{"--bezel-preview", "--wav"},
       "Tessarine: --bezel-preview: OUT is missing, '--wav' is an option (--bezel-preview OUT [ZONE])\n"},
      {{"--bezel-preview", "shot.bmp", "99999999999", "--with-menu"},
       "Tessarine: --bezel-preview: ZONE '99999999999' is not a whole number from 0 to 2147483647\n"},
  };
  for (const auto& c : bad) {
    ScratchDir dir;
    const ProcessResult r = run_tessarine(dir.path(), c.args, headless_video);
    EXPECT_EQ(r.exit_code, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.said);
    EXPECT_TRUE(dir.listing().empty()) << ::testing::PrintToString(c.args);
  }
}

TEST(Tessarine, TheSelfTestSetStartsHeadlessWhereverItIsFound) {
  const std::string zip = selftest_zip();
  struct Case {
    const char* name;
    std::string zip_at;
    std::vector<std::string> args;
    std::string mode_line;
  };
  const Case cases[] = {
      {"working folder", "quelmor.zip", {"--headless", "30", "out.ppm"},
       "recompiled game code enabled\n"},
      {"roms/", "roms/quelmor.zip", {"--interpreter", "--headless", "30", "out.ppm"},
       "interpreter mode (reference)\n"},
      {"argument", "sets/self.zip",
       {"--headless", "30", "out.ppm", "sets/self.zip", "--native-verify"},
       "recompiled game code enabled (verify)\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write(c.zip_at, zip);
    const ProcessResult r = run_tessarine(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(r.err, std::string(kNotice) + c.mode_line) << c.name;
    EXPECT_TRUE(is_selftest_picture(read_file(dir.path() / "out.ppm"))) << c.name;
    // The headless run saves neither eeprom.nv nor settings.ini.
    std::vector<std::string> expected{c.zip_at, "out.ppm"};
    if (fs::path(c.zip_at).has_parent_path()) expected.push_back(fs::path(c.zip_at).parent_path());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.listing(), expected) << c.name;
  }
}

// "Put your quelmor.zip next to the executable" holds: after the working folder, the
// program looks beside itself and in the roms/ there.
TEST(Tessarine, ASetBesideTheProgramIsFound) {
  ScratchDir dir;
  const fs::path bin = dir.path() / "bin";
  fs::create_directories(bin);
  std::error_code linked;
  fs::create_hard_link(TQ_TESSARINE_EXE, bin / "tessarine", linked);
  if (linked) fs::copy_file(TQ_TESSARINE_EXE, bin / "tessarine");
  dir.write("bin/roms/quelmor.zip", selftest_zip());
  fs::create_directories(dir.path() / "work");
  const ProcessResult r = tq_test::run_process(
      dir.path() / "work", {(bin / "tessarine").string(), "--headless", "1", "out.ppm"}, {},
      std::chrono::seconds(60));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(is_selftest_picture(read_file(dir.path() / "work/out.ppm")));
}

TEST(Tessarine, TheHeadlessRunWritesTheSoundAndLeavesEepromNvAlone) {
  ScratchDir dir;
  dir.write("quelmor.zip", selftest_zip());
  dir.write("eeprom.nv", std::string(128, '\x5A'));
  const ProcessResult r =
      run_tessarine(dir.path(), {"--headless", "60", "out.ppm", "--wav", "out.wav"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string wav = read_file(dir.path() / "out.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
  // 60 frames at 814.3875... stereo frames each: 48863 frames of 4 bytes.
  EXPECT_EQ(wav.size(), 44u + 48863u * 4u);
  EXPECT_EQ(read_file(dir.path() / "eeprom.nv"), std::string(128, '\x5A')) << "left as it was";
}

// The self-test set's 600th frame and its sound, as a newcomer running the main command
// gets them: the picture equals the reference checked by eye when it was made, and the
// sound carries the sound program's 930 Hz sawtooth (29,761 Hz voice rate, 32-sample loop).
TEST(Tessarine, TheSelfTestRunMatchesItsPictureAndToneReferences) {
  ScratchDir dir;
  dir.write("quelmor.zip", selftest_zip());
  const ProcessResult r =
      run_tessarine(dir.path(), {"--headless", "600", "out.ppm", "--wav", "out.wav"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(read_file(dir.path() / "out.ppm") ==
              read_file(fs::path(tq_test::fixture_dir()) / "video" / "selftest_600.ppm"))
      << "picture differs from tests/fixtures/video/selftest_600.ppm";

  const std::string wav = read_file(dir.path() / "out.wav");
  ASSERT_EQ(wav.size(), 44u + 1954528u);
  // The last second of the left channel.
  std::vector<double> left;
  for (size_t at = wav.size() - 48000 * 4; at < wav.size(); at += 4)
    left.push_back(int16_t(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8));
  EXPECT_NEAR(tq_test::dominant_hz(left, 48000), 29761.0 / 32, 2.0);
  EXPECT_GT(tq_test::rms(left), 2000);
}

constexpr const char* kProfileHeader = "# addr\tstatus\tavg_cycles\tverified\tmismatches\tname\n";

// Rows of the program's own native table, all of them hooked without filter lists.
size_t program_rows() {
  const tq_native_table_t* t = tq_native_program_table();
  return t ? t->rows.size() : 0;
}

std::string hooks_line_start(size_t hooks) {
  return "native: " + std::to_string(hooks) + " hooks, 0 calls, 0 bailouts (0 after MMIO writes)";
}

// The self-test program reaches none of the game's routines, so a verify run over the
// program's table samples nothing: the report counts the hooks only, and the saved
// profile is the header alone.
TEST(Tessarine, VerifyRunOnTheSelfTestSetReportsAndSavesItsProfile) {
  ASSERT_GT(program_rows(), 0u);
  ScratchDir dir;
  dir.write("quelmor.zip", selftest_zip());
  const ProcessResult r =
      run_tessarine(dir.path(), {"--headless", "120", "out.ppm", "--native-verify",
                                 "--native-report", "--native-profile-out", "p.tsv"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, std::string(kNotice) + "recompiled game code enabled (verify)\n");
  EXPECT_EQ(r.out, hooks_line_start(program_rows()) +
                       ", 0 verified, 0 mismatches, 0 timeouts, native 0.0% of all cycles, 0.0% of "
                       "non-idle cycles\n");
  EXPECT_EQ(read_file(dir.path() / "p.tsv"), kProfileHeader);
  EXPECT_TRUE(is_selftest_picture(read_file(dir.path() / "out.ppm")));
  EXPECT_EQ(dir.listing(), (std::vector<std::string>{"out.ppm", "p.tsv", "quelmor.zip"}));
}

TEST(Tessarine, NativeOptionsReachTheRuntime) {
  const size_t rows = program_rows();
  ASSERT_GT(rows, 0u);
  char first[16];
  std::snprintf(first, sizeof first, "%X", unsigned(tq_native_program_table()->rows[0].addr));
  const std::string cycles = ", native 0.0% of all cycles, 0.0% of non-idle cycles\n";
  struct Case {
    std::vector<std::string> args;
    std::string mode_lines;
    std::string report;
  };
  const Case cases[] = {
      // The runtime is never switched on, so it knows no machine and no cycles.
      {{"--interpreter"}, "interpreter mode (reference)\n", hooks_line_start(0) + "\n"},
      {{}, "recompiled game code enabled\n", hooks_line_start(rows) + cycles},
      {{"--native-profile", "missing.tsv"},
       "cannot read profile missing.tsv: No such file or directory; keeping the built-in profile\n"
       "recompiled game code enabled\n",
       hooks_line_start(rows) + cycles},
      {{"--native-skip", first}, "recompiled game code enabled\n",
       hooks_line_start(rows - 1) + cycles},
      {{"--native-only", first}, "recompiled game code enabled\n", hooks_line_start(1) + cycles},
      {{"--native-only", "1", "--native-only", first, "--native-skip", "1"},
       "recompiled game code enabled\n", hooks_line_start(1) + cycles},
      {{"--native-only", first, "--native-skip", first}, "recompiled game code enabled\n",
       hooks_line_start(0) + cycles},
  };
  for (const Case& c : cases) {
    const std::string name = ::testing::PrintToString(c.args);
    ScratchDir dir;
    dir.write("quelmor.zip", selftest_zip());
    std::vector<std::string> args = c.args;
    for (const char* a : {"--headless", "30", "out.ppm", "--native-report"}) args.push_back(a);
    const ProcessResult r = run_tessarine(dir.path(), args);
    EXPECT_EQ(r.exit_code, 0) << name << "\n" << r.err;
    EXPECT_EQ(r.err, std::string(kNotice) + c.mode_lines) << name;
    EXPECT_EQ(r.out, c.report) << name;
  }
}

// The program and the self-test set where the ordinary user a test runs as reaches them.
struct ReadableCopies {
  fs::path exe, zip;
  explicit ReadableCopies(const fs::path& dir)
      : exe(tq_test::readable_copy(TQ_TESSARINE_EXE, dir)), zip(tq_test::readable_copy(TQ_SELFTEST_ZIP_FILE, dir)) {}
};

ino_t inode_of(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

// An output the user made read-only is kept, said with its path, and the run fails,
// whoever runs it: root may write any file, but the file's mode says it is not to be.
TEST(Tessarine, ARunKeepsAReadOnlyOutputForRootAsForAnyUser) {
  ScratchDir dir;
  const ReadableCopies copies(dir.path());
  const std::string kept = "the user's";
  const struct {
    const char* file;
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {"pic.ppm", {"--headless", "5", "pic.ppm"}, "cannot write picture 'pic.ppm': it is read-only, so it is kept as it was\n"},
      {"w.wav", {"--headless", "5", "o.ppm", "--wav", "w.wav"},
       "cannot write wav 'w.wav': it is read-only, so it is kept as it was\n"},
      {"p.tsv", {"--headless", "5", "o.ppm", "--native-verify", "--native-profile-out", "p.tsv"},
       "cannot write profile 'p.tsv': it is read-only, so it is kept as it was\n"},
  };
  const bool ran = tq_test::run_as_root_and_user(dir.path(), [&](const fs::path& own) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("user ") + std::to_string(::geteuid()) + ", " + c.file);
      const fs::path file = own / c.file;
      std::ofstream(file) << kept;
      ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
      const ino_t before = inode_of(file);
      std::vector<std::string> words = c.args;
      words.insert(words.begin(), {copies.exe.string(), copies.zip.string()});
      const ProcessResult r = tq_test::run_process(own, words, {}, std::chrono::seconds(60));
      EXPECT_EQ(r.exit_code, 1) << r.err;
      ASSERT_GE(r.err.size(), c.said.size()) << r.err;
      EXPECT_EQ(r.err.substr(r.err.size() - c.said.size()), c.said) << r.err;
      EXPECT_EQ(read_file(file), kept);
      EXPECT_EQ(inode_of(file), before) << "the very file, not a copy";
      EXPECT_EQ(fs::status(file).permissions(), fs::perms(0444));
      EXPECT_FALSE(fs::exists(own / "o.ppm")) << "a failed run writes none of its outputs";
      ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
      fs::remove(file);
    }
  });
  EXPECT_TRUE(ran) << "the run as an ordinary user could not be made";
}

// A folder made read-only gets no output, new or in an old one's place, whoever runs
// the program, root included, as a file made read-only is kept; the message says the
// folder is why.
TEST(Tessarine, ARunWritesNothingInAReadOnlyFolderForRootAsForAnyUser) {
  ScratchDir dir;
  const ReadableCopies copies(dir.path());
  const bool ran = tq_test::run_as_root_and_user(dir.path(), [&](const fs::path& own) {
    for (const bool old : {false, true}) {
      SCOPED_TRACE(std::string("user ") + std::to_string(::geteuid()) + (old ? ", an old picture" : ", no picture"));
      const fs::path folder = own / "shots";
      fs::create_directory(folder);
      if (old) std::ofstream(folder / "o.ppm") << "the user's";
      ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
      const ProcessResult r = tq_test::run_process(
          own, {copies.exe.string(), copies.zip.string(), "--headless", "2", "shots/o.ppm", "--wav", "o.wav"}, {},
          std::chrono::seconds(60));
      EXPECT_EQ(r.exit_code, 1) << r.err;
      const std::string said = "cannot write picture 'shots/o.ppm': its folder is read-only, so nothing is written there\n";
      ASSERT_GE(r.err.size(), said.size()) << r.err;
      EXPECT_EQ(r.err.substr(r.err.size() - said.size()), said) << r.err;
      ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
      EXPECT_EQ(left, old ? std::vector<std::string>{"o.ppm"} : std::vector<std::string>{});
      if (old) {
        EXPECT_EQ(read_file(folder / "o.ppm"), "the user's");
      }
      EXPECT_FALSE(fs::exists(own / "o.wav")) << "a failed run writes none of its outputs";
      fs::remove_all(folder);
    }
  });
  EXPECT_TRUE(ran) << "the run as an ordinary user could not be made";
}

// A run as root replaces a user's picture, sound and profile as asked, and each stays
// the user's, who can go on replacing it with a run of their own.
TEST(Tessarine, ARunAsRootLeavesTheUsersOutputsTheirs) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make files that belong to another user";
  constexpr uid_t kUser = 65534;
  ScratchDir dir;
  const ReadableCopies copies(dir.path());
  const char* files[] = {"pic.ppm", "w.wav", "p.tsv"};
  for (const char* name : files) {
    dir.write(name, "the user's");
    ASSERT_EQ(::chown((dir.path() / name).c_str(), kUser, kUser), 0);
    ASSERT_EQ(::chmod((dir.path() / name).c_str(), 0640), 0);
  }
  const std::vector<std::string> args = {copies.exe.string(), copies.zip.string(), "--headless", "5", "pic.ppm",
                                         "--wav", "w.wav", "--native-verify", "--native-profile-out", "p.tsv"};
  const ProcessResult r = tq_test::run_process(dir.path(), args, {}, std::chrono::seconds(60));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : files) {
    SCOPED_TRACE(name);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser);
    EXPECT_EQ(st.st_gid, kUser);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(read_file(dir.path() / name), "the user's") << "replaced";
  }
  EXPECT_TRUE(is_selftest_picture(read_file(dir.path() / "pic.ppm")));
  // The user's next run replaces them again.
  const bool ran = tq_test::run_where_file_modes_bind(dir.path(), [&] {
    const ProcessResult again = tq_test::run_process(dir.path(), args, {}, std::chrono::seconds(60));
    EXPECT_EQ(again.exit_code, 0) << again.err;
  });
  EXPECT_TRUE(ran);
}

}  // namespace

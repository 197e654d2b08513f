// The user's files around a run: outputs never land on the ROM set or another input,
// and eeprom.nv is written over only when what it held was read or kept.
#include "host/run_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "board/vq.h"
#include "test_tessarine_scratch.h"
#include "tests/support/argv.h"
#include "tests/support/device_node.h"
#include "tests/support/file_modes.h"

namespace {

namespace fs = std::filesystem;
using tq_entry_test::InDir;
using tq_entry_test::ScratchDir;
using tq_test::Argv;
using tq_test::command_line;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SameFile, FilesAreComparedNotTheirSpellings) {
  ScratchDir dir;
  dir.write("set.zip", "PK set");
  dir.write("other.zip", "PK set");  // the same bytes, another file
  fs::create_symlink("set.zip", dir.path() / "link.zip");
  fs::create_hard_link(dir.path() / "set.zip", dir.path() / "hard.zip");
  fs::create_directories(dir.path() / "sub");
  fs::create_directory_symlink(".", dir.path() / "here");
  fs::create_directory_symlink("sub", dir.path() / "into");
  fs::create_directories(dir.path() / "sub/inner");
  fs::create_directory_symlink("sub/inner", dir.path() / "deep");
  fs::create_symlink("new.ppm", dir.path() / "dangling.ppm");
  const std::string null = tq_test::null_device(dir.path()).string();
  InDir in(dir.path());
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"set.zip", "set.zip", true},
      {"set.zip", "./set.zip", true},
      {"set.zip", (dir.path() / "set.zip").string(), true},
      {"link.zip", "set.zip", true},
      {"hard.zip", "set.zip", true},
      {"sub/../set.zip", "set.zip", true},
      {"other.zip", "set.zip", false},
      // Neither there yet: the same name, however it is written.
      {"new.ppm", "./new.ppm", true},
      {"new.ppm", "sub/../new.ppm", true},
      // ... and however its folder is reached: where the bytes would land.
      {"here/new.ppm", "new.ppm", true},
      {"into/new.ppm", "sub/new.ppm", true},
      {"deep/../new.ppm", "sub/new.ppm", true},
      {"dangling.ppm", "new.ppm", true},
      {"missing/new.ppm", "missing/./new.ppm", true},
      {"here/new.ppm", "sub/new.ppm", false},
      {"missing/new.ppm", "new.ppm", false},
      {"new.ppm", "new.wav", false},
      {"set.zip.ppm", "set.zip", false},
      // Devices and folders are no file of the user's: two outputs may share /dev/null.
      {null, null, false},
      {"sub", "sub", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tq_same_file(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(tq_same_file(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST(OutputClash, NoOutputLandsOnAnInputOrOnAnotherOutput) {
  ScratchDir dir;
  for (const char* name : {"set.zip", "settings.ini", "eeprom.nv", "p.tsv"}) dir.write(name, name);
  fs::create_symlink("set.zip", dir.path() / "alias.ppm");
  InDir in(dir.path());
  struct Case {
    std::vector<std::string> args;
    const char* menu_shot;
    std::string message;
  };
  const Case cases[] = {
      // A headless run takes no menu shot.
      {{"--headless", "1", "o.ppm", "--wav", "o.wav", "--native-profile-out", "out.tsv"}, "set.zip", ""},
      {{"--headless", "1", "alias.ppm"}, nullptr,
       "the picture output 'alias.ppm' is the same file as the ROM set 'set.zip'; nothing is written"},
      {{"--headless", "1", "./eeprom.nv"}, nullptr,
       "the picture output './eeprom.nv' is the same file as the EEPROM file 'eeprom.nv'; nothing is written"},
      {{"--headless", "1", "o.ppm", "--wav", "settings.ini"}, nullptr,
       "the WAV output 'settings.ini' is the same file as the settings file 'settings.ini'; nothing is written"},
      // The measured profile would take the place of the one the user gave.
      {{"--headless", "1", "o.ppm", "--native-profile", "p.tsv", "--native-profile-out", "./p.tsv"}, nullptr,
       "the profile output './p.tsv' is the same file as the profile 'p.tsv'; nothing is written"},
      {{"--headless", "1", "o.ppm", "--native-profile-out", "o.ppm"}, nullptr,
       "the profile output 'o.ppm' is the same file as the picture output 'o.ppm'; nothing is written"},
      {{"--headless", "1", "/dev/null", "--wav", "/dev/null"}, nullptr, ""},
      {{}, "./set.zip",
       "the menu shot './set.zip' is the same file as the ROM set 'set.zip'; nothing is written"},
      // The windowed game writes neither a picture nor a profile of the command line.
      {{"--native-profile-out", "set.zip", "--wav", "eeprom.nv"}, "shot.bmp", ""},
  };
  for (const Case& c : cases) {
    Argv a = command_line(c.args);
    EXPECT_EQ(tq_output_clash(tq_run_inputs(a.argc(), a.argv(), "set.zip"),
                              tq_run_outputs(a.argc(), a.argv(), c.menu_shot)),
              c.message)
        << ::testing::PrintToString(c.args);
  }
}

// The preview reads no file, but its picture never takes the place of the user's own:
// the set the command line names, settings.ini, eeprom.nv.
TEST(OutputClash, ThePreviewPictureNeverTakesThePlaceOfTheUsersFiles) {
  ScratchDir dir;
  for (const char* name : {"set.zip", "settings.ini"}) dir.write(name, name);
  fs::create_symlink("set.zip", dir.path() / "alias.bmp");
  InDir in(dir.path());
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--bezel-preview", "set.zip"},
       "the preview output 'set.zip' is the same file as the ROM set 'set.zip'; nothing is written"},
      {{"set.zip", "--bezel-preview", "alias.bmp"},
       "the preview output 'alias.bmp' is the same file as the ROM set 'set.zip'; nothing is written"},
      {{"--bezel-preview", "./settings.ini"},
       "the preview output './settings.ini' is the same file as the settings file 'settings.ini'; nothing is "
       "written"},
      // Not there yet: the program's own file keeps its name all the same.
      {{"--bezel-preview", "eeprom.nv"},
       "the preview output 'eeprom.nv' is the same file as the EEPROM file 'eeprom.nv'; nothing is written"},
      // A zip argument that is not there is no set of the user's to keep.
      {{"--bezel-preview", "shot.zip.bmp"}, ""},
      {{"other.zip", "--bezel-preview", "shot.bmp"}, ""},
  };
  for (const auto& c : cases) {
    Argv a = command_line(c.args);
    const auto at = std::find(c.args.begin(), c.args.end(), "--bezel-preview") - c.args.begin();
    EXPECT_EQ(tq_preview_clash(a.argc(), a.argv(), a.argv()[at + 2]), c.message) << ::testing::PrintToString(c.args);
  }
}

// A machine record for the EEPROM alone: loading and saving eeprom.nv touch nothing else.
struct EepromMachine {
  std::unique_ptr<vq_machine_t> m = std::make_unique<vq_machine_t>();
  EepromMachine() {
    for (uint16_t i = 0; i < 64; ++i) m->eeprom.words[i] = uint16_t(0xA500 + i);
  }
};

std::string bytes_of(size_t n, char first) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(first + i);
  return s;
}

// The image a save writes of EepromMachine's words when nothing was loaded.
std::string pattern_image() {
  std::string s;
  for (int i = 0; i < 64; ++i) s += char(i), s += char(0xA5);
  return s;
}

TEST(EepromFile, AFileOfTheWrongSizeIsSaidAndKeptBeforeANewImageTakesItsPlace) {
  struct Case {
    const char* name;
    long long size;  // -1: no file
    bool old_taken;  // eeprom.nv.old is there already
    std::string start_said;
    bool loaded;  // the first 128 bytes reached the EEPROM
    std::string aside;
    std::string end_said;
  };
  const Case cases[] = {
      {"missing", -1, false, "", false, "", ""},
      {"right size", 128, false, "", true, "", ""},
      {"short", 100, false,
       "eeprom.nv holds 100 bytes, not 128: the EEPROM starts erased; a save first keeps this file as eeprom.nv.old\n",
       false, "eeprom.nv.old", "eeprom.nv: the old file of 100 bytes is kept as eeprom.nv.old\n"},
      {"long", 300, false,
       "eeprom.nv holds 300 bytes, not 128: the EEPROM takes its first 128; a save first keeps this file as "
       "eeprom.nv.old\n",
       true, "eeprom.nv.old", "eeprom.nv: the old file of 300 bytes is kept as eeprom.nv.old\n"},
      {"name taken", 127, true,
       "eeprom.nv holds 127 bytes, not 128: the EEPROM starts erased; a save first keeps this file as "
       "eeprom.nv.old-2\n",
       false, "eeprom.nv.old-2", "eeprom.nv: the old file of 127 bytes is kept as eeprom.nv.old-2\n"},
      // Nothing to keep.
      {"empty", 0, false, "eeprom.nv is empty: the EEPROM starts erased\n", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    InDir in(dir.path());
    const std::string old = c.size < 0 ? "" : bytes_of(size_t(c.size), 'a');
    if (c.size >= 0) dir.write("eeprom.nv", old);
    if (c.old_taken) dir.write("eeprom.nv.old", "an earlier one");
    EepromMachine hm;

    ::testing::internal::CaptureStderr();
    EepromFile f = tq_eeprom_start(hm.m.get(), "eeprom.nv");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.start_said);
    const std::string loaded_image = c.loaded ? old.substr(0, 128) : pattern_image();
    EXPECT_EQ(hm.m->eeprom.words[0], uint16_t(uint8_t(loaded_image[0]) | uint8_t(loaded_image[1]) << 8));
    EXPECT_EQ(hm.m->eeprom.words[63], uint16_t(uint8_t(loaded_image[126]) | uint8_t(loaded_image[127]) << 8));
    EXPECT_FALSE(f.unread);

    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(tq_eeprom_end(hm.m.get(), f));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.end_said);
    EXPECT_EQ(read_text("eeprom.nv"), loaded_image) << "the machine's image replaced it";
    if (!c.aside.empty()) {
      EXPECT_EQ(read_text(c.aside), old) << "every byte the user had";
    }
    if (c.old_taken) {
      EXPECT_EQ(read_text("eeprom.nv.old"), "an earlier one");
    }
    std::vector<std::string> listing{"eeprom.nv"};
    if (!c.aside.empty()) listing.push_back(c.aside);
    if (c.old_taken) listing.push_back("eeprom.nv.old");
    std::sort(listing.begin(), listing.end());
    EXPECT_EQ(dir.listing(), listing);

    // A second save of the same run has nothing more to keep.
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(tq_eeprom_end(hm.m.get(), f));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dir.listing(), listing);
  }
}

// A run that never saves (the headless runner) says what the EEPROM starts with and
// promises no copy it will never make.
TEST(EepromFile, ARunThatNeverSavesPromisesNoCopy) {
  const struct {
    long long size;
    std::string said;
  } cases[] = {
      {100, "eeprom.nv holds 100 bytes, not 128: the EEPROM starts erased\n"},
      {300, "eeprom.nv holds 300 bytes, not 128: the EEPROM takes its first 128\n"},
      {0, "eeprom.nv is empty: the EEPROM starts erased\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ScratchDir dir;
    InDir in(dir.path());
    dir.write("eeprom.nv", bytes_of(size_t(c.size), 'a'));
    EepromMachine hm;
    ::testing::internal::CaptureStderr();
    const EepromFile f = tq_eeprom_start(hm.m.get(), "eeprom.nv", false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(f.aside, "");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"eeprom.nv"});
  }
}

// The copy is made before the new image goes in; when it cannot be, the user's file
// stays and the save fails with a word.
TEST(EepromFile, WhenTheOldFileCannotBeKeptNothingIsSavedAndWhenItIsGoneTheImageIs) {
  ScratchDir dir;
  InDir in(dir.path());
  dir.write("eeprom.nv", std::string(100, 'u'));
  EepromMachine hm;
  ::testing::internal::CaptureStderr();
  EepromFile f = tq_eeprom_start(hm.m.get(), "eeprom.nv");
  ::testing::internal::GetCapturedStderr();
  // The name given at start is now a folder nobody can copy into, and no other name
  // is free.
  f.aside = "gone/eeprom.nv.old";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(tq_eeprom_end(hm.m.get(), f));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "cannot save eeprom.nv: cannot keep the old file as gone/eeprom.nv.old: No such file or directory\n");
  EXPECT_EQ(read_text("eeprom.nv"), std::string(100, 'u'));
  EXPECT_EQ(dir.listing(), std::vector<std::string>{"eeprom.nv"});

  // Gone by the end: there is nothing left to keep, and the image is saved.
  f.aside = "eeprom.nv.old";
  fs::remove("eeprom.nv");
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(tq_eeprom_end(hm.m.get(), f));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(read_text("eeprom.nv"), pattern_image());
  EXPECT_EQ(dir.listing(), std::vector<std::string>{"eeprom.nv"});
}

// A file of the wrong size that the save may not replace, being read-only or in a folder
// made read-only, is refused before its copy is made, for root as for any user: the
// copy would stand beside a file that was never replaced.
TEST(EepromFile, AFileTheSaveMayNotReplaceIsRefusedBeforeItIsCopied) {
  ScratchDir dir;
  const struct {
    const char* name;
    mode_t file, folder;
    std::string said;
  } cases[] = {
      {"read-only file", 0444, 0755, "cannot save eeprom.nv: it is read-only, so it is kept as it was\n"},
      {"read-only folder", 0644, 0555, "cannot save eeprom.nv: its folder is read-only, so nothing is written there\n"},
  };
  const bool ran = tq_test::run_as_root_and_user(dir.path(), [&](const fs::path& own) {
    // Each case goes back to a folder this user may enter.
    InDir home(own);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", user " + std::to_string(::geteuid()));
      const fs::path folder = own / "game";
      fs::create_directory(folder);
      InDir in(folder);
      const std::string old = bytes_of(200, 'a');
      std::ofstream("eeprom.nv") << old;
      ASSERT_EQ(::chmod("eeprom.nv", c.file), 0);
      ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
      EepromMachine hm;
      ::testing::internal::CaptureStderr();
      EepromFile f = tq_eeprom_start(hm.m.get(), "eeprom.nv");
      ::testing::internal::GetCapturedStderr();
      ::testing::internal::CaptureStderr();
      EXPECT_FALSE(tq_eeprom_end(hm.m.get(), f));
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
      ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
      ASSERT_EQ(::chmod("eeprom.nv", 0644), 0);
      EXPECT_EQ(read_text("eeprom.nv"), old);
      std::vector<std::string> listing;
      for (const auto& e : fs::directory_iterator(folder)) listing.push_back(e.path().filename().string());
      EXPECT_EQ(listing, std::vector<std::string>{"eeprom.nv"}) << "no copy, no temporary";
      fs::remove_all(folder);
    }
  });
  EXPECT_TRUE(ran) << "the run as an ordinary user could not be made";
}

TEST(EepromFile, AFileThatCouldNotBeReadIsNeverWrittenOver) {
  ScratchDir dir;
  InDir in(dir.path());
  // A FIFO in its place is no file of the user's: said, and the save goes where it can.
  ASSERT_EQ(::mkfifo("eeprom.nv", 0600), 0);
  {
    EepromMachine hm;
    ::testing::internal::CaptureStderr();
    EepromFile f = tq_eeprom_start(hm.m.get(), "eeprom.nv");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cannot read eeprom.nv: not a regular file; the EEPROM starts erased\n");
    EXPECT_FALSE(f.unread);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(tq_eeprom_end(hm.m.get(), f));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cannot save eeprom.nv: it is a FIFO that nothing reads\n");
    EXPECT_TRUE(fs::is_fifo("eeprom.nv"));
    fs::remove("eeprom.nv");
  }
  const struct {
    mode_t mode;
    std::string start_said, end_said;
  } cases[] = {
      // Not readable: the high scores in it were never seen, so the defaults must not
      // take their place, even where the file may be written.
      {0200, "cannot read eeprom.nv: Permission denied; the EEPROM starts erased, and the file is kept as it was\n",
       "cannot save eeprom.nv: it could not be read at start, so it is kept as it was\n"},
      {0000, "cannot read eeprom.nv: Permission denied; the EEPROM starts erased, and the file is kept as it was\n",
       "cannot save eeprom.nv: it could not be read at start, so it is kept as it was\n"},
      // Read, but made read-only by the user: not replaced behind their back.
      {0444, "", "cannot save eeprom.nv: it is read-only, so it is kept as it was\n"},
  };
  const bool ran = tq_test::run_where_file_modes_bind(dir.path(), [&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.mode);
      const std::string image = pattern_image();
      dir.write("eeprom.nv", std::string(128, 'k'));
      ASSERT_EQ(::chmod("eeprom.nv", c.mode), 0);
      EepromMachine hm;
      ::testing::internal::CaptureStderr();
      EepromFile f = tq_eeprom_start(hm.m.get(), "eeprom.nv");
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.start_said);
      ::testing::internal::CaptureStderr();
      EXPECT_FALSE(tq_eeprom_end(hm.m.get(), f));
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.end_said);
      struct stat st {};
      ASSERT_EQ(::stat("eeprom.nv", &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.mode);
      ASSERT_EQ(::chmod("eeprom.nv", 0600), 0);
      EXPECT_EQ(read_text("eeprom.nv"), std::string(128, 'k'));
      EXPECT_EQ(dir.listing(), std::vector<std::string>{"eeprom.nv"});
      fs::remove("eeprom.nv");
    }
  });
  if (!ran)
    GTEST_SKIP() << "this process reads and writes files whatever their mode and cannot become another user: a "
                    "file it may not read or write cannot be made";
}

}  // namespace

#include "board/tq_file.h"
#include "tests/host/test_tessarine_scratch.h"
#include "tests/support/device_node.h"
#include "tests/support/file_modes.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tq_entry_test::ScratchDir;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything under `dir`, links as themselves, sorted.
std::vector<std::string> names(const ScratchDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        out.push_back(e.path().lexically_relative(dir.path()).string());
    std::sort(out.begin(), out.end());
    return out;
}

mode_t mode_of(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

// Saves `text` to `path`; 0 on success, else the errno of the failure (-1 when it
// left none).
int save(const fs::path& path, const std::string& text) {
    errno = 0;
    if (tq_replace_file(path.c_str(), text.data(), text.size()) == 0) return 0;
    return errno ? errno : -1;
}

TEST(ReplaceFile, WritesExactlyTheBytesAndLeavesNothingElse) {
    ScratchDir dir;
    const fs::path path = dir.path() / "file.bin";
    dir.write("file.bin", "a much longer previous content");
    const std::string text("ab\0cd", 5);
    ASSERT_EQ(save(path, text), 0);
    EXPECT_EQ(read_text(path), text);
    ASSERT_EQ(save(path, ""), 0);
    EXPECT_EQ(read_text(path), "");
    ASSERT_EQ(save(dir.path() / "new.bin", "fresh"), 0);
    EXPECT_EQ(read_text(dir.path() / "new.bin"), "fresh");
    EXPECT_EQ(names(dir), (std::vector<std::string>{"file.bin", "new.bin"})) << "no temporary left";
}

TEST(ReplaceFile, KeepsTheOldFilesPermissions) {
    ScratchDir dir;
    const fs::path path = dir.path() / "private.ini";
    for (const mode_t mode : {0600, 0640, 0604, 0666}) {
        dir.write("private.ini", "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_EQ(save(path, "new"), 0);
        EXPECT_EQ(read_text(path), "new");
        EXPECT_EQ(mode_of(path) & 07777, mode) << std::oct << mode;
        fs::remove(path);
    }
    // A new file is made as any other: read and write for all, less the umask.
    const mode_t umask_now = ::umask(0);
    ::umask(umask_now);
    ASSERT_EQ(save(path, "new"), 0);
    EXPECT_EQ(mode_of(path) & 07777, 0666 & ~umask_now);
}

TEST(ReplaceFile, ALinkStaysALinkAndItsTargetIsReplacedWhereItLies) {
    ScratchDir dir;
    fs::create_directories(dir.path() / "keep");
    dir.write("keep/eeprom.nv", "old");
    // A relative link to a relative link, from another folder.
    fs::create_symlink("keep/eeprom.nv", dir.path() / "inner");
    fs::create_directories(dir.path() / "run");
    fs::create_symlink("../inner", dir.path() / "run/eeprom.nv");
    ASSERT_EQ(save(dir.path() / "run/eeprom.nv", "new"), 0);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "run/eeprom.nv"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "inner"));
    EXPECT_EQ(read_text(dir.path() / "keep/eeprom.nv"), "new");

    // A dangling link names the file to make.
    fs::create_symlink("keep/settings.ini", dir.path() / "settings.ini");
    ASSERT_EQ(save(dir.path() / "settings.ini", "made"), 0);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "settings.ini"));
    EXPECT_EQ(read_text(dir.path() / "keep/settings.ini"), "made");
    EXPECT_EQ(names(dir), (std::vector<std::string>{"inner", "keep", "keep/eeprom.nv", "keep/settings.ini",
                                                       "run", "run/eeprom.nv", "settings.ini"}));

    fs::create_symlink("loop-b", dir.path() / "loop-a");
    fs::create_symlink("loop-a", dir.path() / "loop-b");
    EXPECT_EQ(save(dir.path() / "loop-a", "x"), ELOOP);
}

TEST(ReplaceFile, WhatIsNoRegularFileIsWrittenIntoNeverReplaced) {
    ScratchDir dir;
    const fs::path full = tq_test::full_device(dir.path()), null = tq_test::null_device(dir.path());
    EXPECT_EQ(save(full, "profile"), ENOSPC);
    EXPECT_TRUE(S_ISCHR(mode_of(full)));
    EXPECT_EQ(save(null, "profile"), 0);
    EXPECT_TRUE(S_ISCHR(mode_of(null)));
    fs::create_symlink(full, dir.path() / "eeprom.nv");
    EXPECT_EQ(save(dir.path() / "eeprom.nv", "x"), ENOSPC);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "eeprom.nv"));
    EXPECT_TRUE(S_ISCHR(mode_of(full)));

    fs::create_directories(dir.path() / "folder/inside");
    EXPECT_EQ(save(dir.path() / "folder", "x"), EISDIR);
    EXPECT_TRUE(fs::exists(dir.path() / "folder/inside"));

    // A FIFO that nobody reads fails at once rather than waiting for a reader.
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(save(fifo, "x"), TQ_ENOTREG);
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
    // One with a reader gets the bytes.
    std::future<std::string> read = std::async(std::launch::async, [&] { return read_text(fifo); });
    EXPECT_EQ(std::async(std::launch::async, [&] {
                  for (int i = 0; i < 500; ++i) {
                      if (save(fifo, "through") != TQ_ENOTREG) return true;
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  }
                  return false;
              }).get(),
              true);
    EXPECT_EQ(read.get(), "through");
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
}

TEST(ReplaceFile, AFailedSaveKeepsTheOldFileWholeAndLeavesNothingBehind) {
    ScratchDir dir;
    const fs::path path = dir.path() / "eeprom.nv";
    dir.write("eeprom.nv", "old contents");
    {
        // The disk fills up halfway through the new contents.
        tq_test::FileSizeLimit full(4);
        EXPECT_EQ(save(path, std::string(128, 'n')), EFBIG);
    }
    EXPECT_EQ(read_text(path), "old contents");
    EXPECT_EQ(names(dir), std::vector<std::string>{"eeprom.nv"});
    EXPECT_EQ(save(dir.path() / "missing/eeprom.nv", "x"), ENOENT);
}

// The rename that replaces a file asks only for the folder's permission; a file the user
// made read-only is theirs to keep all the same, whether reached directly or by a link.
TEST(ReplaceFile, AFileThisUserMayNotWriteIsNotReplaced) {
    ScratchDir dir;
    const bool ran = tq_test::run_where_file_modes_bind(dir.path(), [&] {
        fs::create_symlink("kept.nv", dir.path() / "link.nv");
        for (const mode_t mode : {0444, 0400, 0000}) {
            for (const char* name : {"kept.nv", "link.nv"}) {
                SCOPED_TRACE(std::to_string(mode) + " " + name);
                dir.write("kept.nv", "the user's");
                ASSERT_EQ(::chmod((dir.path() / "kept.nv").c_str(), mode), 0);
                EXPECT_EQ(save(dir.path() / name, "new"), EACCES);
                EXPECT_EQ(mode_of(dir.path() / "kept.nv") & 07777, mode);
                ASSERT_EQ(::chmod((dir.path() / "kept.nv").c_str(), 0600), 0);
                EXPECT_EQ(read_text(dir.path() / "kept.nv"), "the user's");
                EXPECT_EQ(names(dir), (std::vector<std::string>{"kept.nv", "link.nv"})) << "no temporary left";
            }
        }
    });
    if (!ran)
        GTEST_SKIP() << "this process writes files whatever their mode and cannot become another user: a file "
                        "it may not write cannot be made";
}

// A file written piece by piece: nothing of it shows at its name until the commit, and
// an abort leaves the old file as it was.
TEST(Output, TheNewFileAppearsWholeAtTheCommitAndNotAtAll) {
    ScratchDir dir;
    const fs::path path = dir.path() / "out.wav";
    dir.write("out.wav", "older");
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit);
        TqOutput out;
        ASSERT_EQ(tq_output_open(out, path.c_str()), 0);
        ASSERT_EQ(tq_output_write(out, "new ", 4), 0);
        ASSERT_EQ(tq_output_write(out, "sound", 5), 0);
        EXPECT_EQ(read_text(path), "older");
        EXPECT_EQ(names(dir).size(), 2u) << "the temporary beside it";
        if (commit)
            EXPECT_EQ(tq_output_commit(out), 0);
        else
            tq_output_abort(out);
        EXPECT_EQ(out.fd, -1);
        EXPECT_EQ(read_text(path), commit ? "new sound" : "older");
        EXPECT_EQ(names(dir), std::vector<std::string>{"out.wav"});
    }
    // What took the file's place meanwhile cannot be replaced: the commit says so and
    // leaves no temporary.
    TqOutput out;
    ASSERT_EQ(tq_output_open(out, path.c_str()), 0);
    ASSERT_EQ(tq_output_write(out, "late", 4), 0);
    fs::remove(path);
    fs::create_directories(path / "inside");
    errno = 0;
    EXPECT_EQ(tq_output_commit(out), -1);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(names(dir), (std::vector<std::string>{"out.wav", "out.wav/inside"}));
}

TEST(CopyToNewFile, CopiesEveryByteAndNeverWritesOverAFile) {
    ScratchDir dir;
    const std::string content = std::string("eeprom\0image", 12) + std::string(70000, 'x');
    dir.write("eeprom.nv", content);
    ASSERT_EQ(::chmod((dir.path() / "eeprom.nv").c_str(), 0640), 0);
    fs::create_symlink("eeprom.nv", dir.path() / "link.nv");
    dir.write("taken", "someone's");
    const struct {
        const char* from;
        const char* to;
        int err;  // 0: copied
    } cases[] = {
        {"eeprom.nv", "eeprom.nv.old", 0},
        {"link.nv", "from-link.old", 0},
        {"eeprom.nv", "taken", EEXIST},
        {"absent", "absent.old", ENOENT},
        {"eeprom.nv", "no/folder.old", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        errno = 0;
        const int rc = tq_copy_to_new_file((dir.path() / c.from).c_str(), (dir.path() / c.to).c_str());
        EXPECT_EQ(rc == 0 ? 0 : errno, c.err);
        if (c.err == 0) {
            EXPECT_EQ(read_text(dir.path() / c.to), content);
            EXPECT_EQ(mode_of(dir.path() / c.to) & 07777, 0640u);
        }
    }
    EXPECT_EQ(read_text(dir.path() / "taken"), "someone's");
    {
        // The disk fills up part way: nothing is left under the new name.
        tq_test::FileSizeLimit full(1000);
        errno = 0;
        EXPECT_EQ(tq_copy_to_new_file((dir.path() / "eeprom.nv").c_str(), (dir.path() / "cut.old").c_str()), -1);
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_EQ(names(dir), (std::vector<std::string>{"eeprom.nv", "eeprom.nv.old", "from-link.old", "link.nv",
                                                    "taken"}));
}

TEST(OpenRegular, ReadsFilesAndLinksToThemAndRefusesTheRestAtOnce) {
    ScratchDir dir;
    dir.write("file", "text");
    fs::create_symlink("file", dir.path() / "link");
    fs::create_directories(dir.path() / "folder");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        int err;  // 0: opens
    } cases[] = {{"file", 0}, {"link", 0}, {"folder", EISDIR}, {"fifo", TQ_ENOTREG}, {"absent", ENOENT}};
    for (const auto& c : cases) {
        errno = 0;
        std::FILE* f = tq_open_regular((dir.path() / c.name).c_str(), "rb");
        EXPECT_EQ(f ? 0 : errno, c.err) << c.name;
        if (!f) continue;
        char buf[8] = {};
        EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 4u) << c.name;
        EXPECT_STREQ(buf, "text");
        std::fclose(f);
    }
    errno = 0;
    EXPECT_EQ(tq_open_regular(tq_test::null_device(dir.path()).c_str(), "rb"), nullptr);
    EXPECT_EQ(errno, TQ_ENOTREG);
    EXPECT_STREQ(tq_file_strerror(TQ_ENOTREG), "not a regular file");
    EXPECT_STREQ(tq_file_strerror(TQ_EUNREAD), "it could not be read at start, so it is kept as it was");
    EXPECT_STREQ(tq_file_strerror(ENOENT), std::strerror(ENOENT));
}

}  // namespace

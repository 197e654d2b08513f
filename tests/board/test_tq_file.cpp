#include "board/tq_file.h"
#include "tests/host/test_tessarine_scratch.h"
#include "tests/support/device_node.h"
#include "tests/support/file_modes.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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
std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out.push_back(e.path().lexically_relative(dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> names(const ScratchDir& dir) { return names(dir.path()); }

ino_t inode_of(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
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

    // A FIFO that nobody reads fails at once rather than waiting for a reader, and says
    // so; a socket takes no file's bytes at all.
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(save(fifo, "x"), TQ_ENOREADER);
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
    EXPECT_STREQ(tq_file_strerror(TQ_ENOREADER), "it is a FIFO that nothing reads");
    const fs::path socket_path = dir.path() / "socket";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.string().size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, socket_path.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(save(socket_path, "x"), TQ_ENOTREG);
    EXPECT_TRUE(S_ISSOCK(mode_of(socket_path)));
    ::close(sock);
    // One with a reader gets the bytes.
    std::future<std::string> read = std::async(std::launch::async, [&] { return read_text(fifo); });
    EXPECT_EQ(std::async(std::launch::async, [&] {
                  for (int i = 0; i < 500; ++i) {
                      if (save(fifo, "through") != TQ_ENOREADER) return true;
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
// Its mode says so for every user: root, who may write any file, keeps it too.
TEST(ReplaceFile, AFileItsOwnerMayNotWriteIsNotReplacedByAnyUser) {
    ScratchDir dir;
    const bool ran = tq_test::run_as_root_and_user(dir.path(), [](const fs::path& own) {
        fs::create_symlink("kept.nv", own / "link.nv");
        for (const mode_t mode : {0444, 0400, 0555, 0000}) {
            for (const char* name : {"kept.nv", "link.nv"}) {
                SCOPED_TRACE("user " + std::to_string(::geteuid()) + ", mode " + std::to_string(mode) + ", " + name);
                std::ofstream(own / "kept.nv") << "the user's";
                ASSERT_EQ(::chmod((own / "kept.nv").c_str(), mode), 0);
                const ino_t before = inode_of(own / "kept.nv");
                EXPECT_EQ(save(own / name, "new"), TQ_EREADONLY);
                EXPECT_EQ(mode_of(own / "kept.nv") & 07777, mode);
                EXPECT_EQ(inode_of(own / "kept.nv"), before) << "the very file, not a copy";
                ASSERT_EQ(::chmod((own / "kept.nv").c_str(), 0600), 0);
                EXPECT_EQ(read_text(own / "kept.nv"), "the user's");
                EXPECT_EQ(names(own), (std::vector<std::string>{"kept.nv", "link.nv"})) << "no temporary left";
            }
        }
        // The owner may write it again: saved as ever.
        EXPECT_EQ(save(own / "link.nv", "new"), 0);
        EXPECT_EQ(read_text(own / "kept.nv"), "new");
    });
    EXPECT_TRUE(ran) << "the run as an ordinary user could not be made";
    EXPECT_STREQ(tq_file_strerror(TQ_EREADONLY), "it is read-only, so it is kept as it was");
}

// A folder made read-only gets no file, new or replacing an old one, from any user, root
// included, as a file made read-only is kept; a folder this user may not write in is
// said as the cause, not as a bare "Permission denied".
TEST(ReplaceFile, NothingIsWrittenInAFolderItsOwnerOrThisUserMayNotWrite) {
    ScratchDir dir;
    // Made by root, before the ordinary user's run: their files may not be made there.
    const fs::path roots = dir.path() / "roots";
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        fs::create_directory(roots);
        ASSERT_EQ(::chmod(roots.c_str(), 0755), 0);
    }
    const bool ran = tq_test::run_as_root_and_user(dir.path(), [&](const fs::path& own) {
        SCOPED_TRACE("user " + std::to_string(::geteuid()));
        const fs::path folder = own / "kept";
        fs::create_directory(folder);
        std::ofstream(folder / "old.nv") << "the user's";
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        EXPECT_EQ(save(folder / "old.nv", "new"), TQ_EFOLDERREADONLY);
        EXPECT_EQ(save(folder / "new.nv", "new"), TQ_EFOLDERREADONLY);
        errno = 0;
        EXPECT_EQ(tq_copy_to_new_file((folder / "old.nv").c_str(), (folder / "old.nv.old").c_str()), -1);
        EXPECT_EQ(errno, TQ_EFOLDERREADONLY);
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        EXPECT_EQ(read_text(folder / "old.nv"), "the user's");
        EXPECT_EQ(names(folder), std::vector<std::string>{"old.nv"});
        if (as_root && ::geteuid() != 0) {
            EXPECT_EQ(save(roots / "new.nv", "new"), TQ_EFOLDERDENIED);
        }
    });
    EXPECT_TRUE(ran) << "the run as an ordinary user could not be made";
    if (as_root) {
        EXPECT_TRUE(names(roots).empty());
    }
    EXPECT_STREQ(tq_file_strerror(TQ_EFOLDERREADONLY), "its folder is read-only, so nothing is written there");
    EXPECT_STREQ(tq_file_strerror(TQ_EFOLDERDENIED), "this user may not make files in its folder");
}

// Any name the folder takes can be saved: the temporary beside it keeps within the
// longest name there is, however long the file's own name, and cuts it where a
// character begins.
TEST(ReplaceFile, NamesUpToTheLongestAFolderTakesAreSaved) {
    ScratchDir dir;
    const long name_max = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(name_max, 20);
    std::string accented;  // two bytes a character
    while (accented.size() + 2 <= size_t(name_max)) accented += "\xC3\xA9";
    const std::vector<std::string> cases = {
        "o.ppm",
        std::string(size_t(name_max) - 20, 'a'),
        std::string(size_t(name_max) - 11, 'b'),
        std::string(size_t(name_max) - 1, 'c'),
        std::string(size_t(name_max), 'd'),
        // Two names alike but for their last character: each keeps its own temporary.
        std::string(size_t(name_max) - 1, 'e') + "1",
        std::string(size_t(name_max) - 1, 'e') + "2",
        accented,
    };
    std::vector<std::string> saved;
    for (const std::string& name : cases) {
        SCOPED_TRACE(name.size());
        TqOutput out;
        ASSERT_EQ(tq_output_open(out, (dir.path() / name).c_str()), 0) << std::strerror(errno);
        const std::string temporary = fs::path(out.temporary).filename().string();
        EXPECT_LE(temporary.size(), size_t(name_max));
        // What it keeps of the name ends where a character ends.
        const size_t kept = std::min(temporary.find('~'), temporary.rfind('.', temporary.rfind('-')));
        EXPECT_EQ(temporary.compare(0, kept, name, 0, kept), 0) << temporary;
        if (name == accented) {
            EXPECT_EQ(kept % 2, 0u) << temporary;
        }
        ASSERT_EQ(tq_output_write(out, name.data(), name.size()), 0);
        ASSERT_EQ(tq_output_commit(out), 0) << std::strerror(errno);
        saved.push_back(name);
    }
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(names(dir), saved);
    for (const std::string& name : cases) EXPECT_EQ(read_text(dir.path() / name), name);
}

// A PID no process has: a child's, once it has ended and been waited for.
pid_t pid_of_an_ended_process() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// What a save killed part way leaves beside its file (the temporary it was writing) is
// removed by the next save of that file, once its process is gone. Nothing else is: not
// the temporary of a process that still runs, not another file's, nor anything named
// otherwise than exactly as the program names its temporaries.
TEST(ReplaceFile, TheNextSaveRemovesTheTemporaryAKilledSaveLeft) {
    ScratchDir dir;
    const long name_max = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    for (const std::string& name : {std::string("f.nv"), std::string(size_t(name_max), 'f')}) {
        SCOPED_TRACE(name.size());
        const fs::path path = dir.path() / name;
        // A save that never ends: its process is killed with its temporary open.
        const pid_t saver = ::fork();
        if (saver == 0) {
            TqOutput out;
            if (tq_output_open(out, path.c_str()) != 0 || tq_output_write(out, "half", 4) != 0) ::_exit(1);
            ::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(names(dir).size(), 1u) << "the temporary it left";
        EXPECT_EQ(save(path, "whole"), 0);
        EXPECT_EQ(names(dir), std::vector<std::string>{name});
        EXPECT_EQ(read_text(path), "whole");
        fs::remove(path);
    }

    const std::string gone = std::to_string(pid_of_an_ended_process());
    const std::string alive = std::to_string(::getppid());
    const std::vector<std::string> kept = {
        "f.nv." + alive + "-0.tmp",  // its process may still put it in place
        "g.nv." + gone + "-0.tmp",   // another file's
        "f.nv." + gone + "-0.tmp.bak",
        "f.nv." + gone + "-x.tmp",
        "xf.nv." + gone + "-0.tmp",
        "f.nv.0" + gone + "-0.tmp",
        "f.nv." + gone + "-100.tmp",
        "f.nv." + gone + ".tmp",
        "f.nv." + gone + "-1.tmp",  // a folder
        "f.nv." + gone + "-2.tmp",  // a link
    };
    for (size_t i = 0; i + 2 < kept.size(); ++i) dir.write(kept[i], "someone's");
    fs::create_directory(dir.path() / kept[kept.size() - 2]);
    fs::create_symlink("g.nv." + gone + "-0.tmp", dir.path() / kept.back());
    dir.write("f.nv." + gone + "-0.tmp", "stale");
    dir.write("f.nv." + gone + "-99.tmp", "stale");
    EXPECT_EQ(save(dir.path() / "f.nv", "whole"), 0);
    std::vector<std::string> left = kept;
    left.push_back("f.nv");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names(dir), left);
    EXPECT_EQ(read_text(dir.path() / ("g.nv." + gone + "-0.tmp")), "someone's");
}

// A replaced file stays whose it was: a run as root must not take a user's file from
// them, and a user may not hand a file of theirs over to another. Only root may give a
// file to another user, so the cases are made as root.
TEST(ReplaceFile, TheNewFileKeepsTheOldOnesOwnerAndGroupOrIsNotMade) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make files that belong to another user";
    constexpr uid_t kUser = 65534;
    ScratchDir dir;
    const fs::path path = dir.path() / "settings.ini";
    dir.write("settings.ini", "the user's");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(::chown(path.c_str(), kUser, kUser), 0);
    const ino_t before = inode_of(path);
    ASSERT_EQ(save(path, "root's save"), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before) << "replaced";
    EXPECT_EQ(read_text(path), "root's save");
    EXPECT_EQ(st.st_uid, kUser);
    EXPECT_EQ(st.st_gid, kUser);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The copy a save keeps of the old file is the user's too.
    ASSERT_EQ(tq_copy_to_new_file(path.c_str(), (dir.path() / "settings.ini.old").c_str()), 0);
    ASSERT_EQ(::stat((dir.path() / "settings.ini.old").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser);
    EXPECT_EQ(st.st_gid, kUser);

    // A file of root's that the ordinary user may write: theirs would take its place.
    dir.write("shared.ini", "root's");
    ASSERT_EQ(::chmod((dir.path() / "shared.ini").c_str(), 0666), 0);
    const bool ran = tq_test::run_where_file_modes_bind(dir.path(), [&] {
        EXPECT_EQ(save(dir.path() / "shared.ini", "the user's"), TQ_EOWNER);
    });
    EXPECT_TRUE(ran);
    ASSERT_EQ(::stat((dir.path() / "shared.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(read_text(dir.path() / "shared.ini"), "root's");
    EXPECT_EQ(names(dir), (std::vector<std::string>{"settings.ini", "settings.ini.old", "shared.ini"}))
        << "no temporary left";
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

#include "board/tq_file.h"
#include "tests/support/temp_path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tq_test::TempPath;

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

TEST(ReplaceFile, WritesExactlyTheBytesOverALongerFile) {
    const TempPath path("replace.bin");
    std::ofstream(path.s, std::ios::binary) << "a much longer previous content";
    const std::string text("ab\0cd", 5);
    ASSERT_EQ(tq_replace_file(path.c_str(), text.data(), text.size()), 0);
    EXPECT_EQ(read_text(path.s), text);
    EXPECT_FALSE(exists(path.s + ".tmp"));

    ASSERT_EQ(tq_replace_file(path.c_str(), "", 0), 0);
    EXPECT_TRUE(exists(path.s));
    EXPECT_EQ(read_text(path.s), "");
}

TEST(ReplaceFile, FailureKeepsThePreviousFileAndLeavesNoTemporary) {
    const TempPath path("keep.bin");
    std::ofstream(path.s, std::ios::binary) << "old";
    const std::string blocked = path.s + ".tmp";
    ::mkdir(blocked.c_str(), 0755);  // the temporary file cannot be created
    EXPECT_EQ(tq_replace_file(path.c_str(), "new", 3), -1);
    ::rmdir(blocked.c_str());
    EXPECT_EQ(read_text(path.s), "old");

    // Renaming onto a directory fails after the temporary was written: it goes again.
    const TempPath dir("replace_dir");
    ::mkdir(dir.c_str(), 0755);
    EXPECT_EQ(tq_replace_file(dir.c_str(), "new", 3), -1);
    EXPECT_FALSE(exists(dir.s + ".tmp"));
    EXPECT_EQ(tq_replace_file((dir.s + "/missing/file").c_str(), "new", 3), -1);
}

}  // namespace

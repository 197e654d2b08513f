// scripts/romset.sh, the step of scripts/run.sh that sets the release build up for a
// user's ROM set, run on a small build tree of its own with sets made from the self-test
// set's members under other contents, as a user's own dump differs from the placeholders.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "board/romset.h"
#include "tests/fixtures/selftest/selftest_gen.h"
#include "tests/host/test_tessarine_scratch.h"
#include "tests/support/process.h"

namespace {

using tq_entry_test::ScratchDir;
using tq_selftest::Bytes;
using tq_test::ProcessResult;
using tq_test::read_file;
namespace fs = std::filesystem;

constexpr int kRowM5408 = 9, kRowM5413 = 10;
constexpr std::chrono::seconds kBuildLimit(600);

Bytes read_bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The self-test set's members, each with its last bytes changed so its CRC-32 is not
// the one the build was given.
std::unique_ptr<tq_selftest::RomSet> foreign_members() {
    auto set = std::make_unique<tq_selftest::RomSet>();
    std::string err;
    EXPECT_TRUE(tq_selftest::build(read_bytes(TQ_SELFTEST_MAIN_BIN),
                                   read_bytes(TQ_SELFTEST_SOUND_BIN), set.get(), &err))
        << err;
    for (int i = 0; i < TQ_ROM_COUNT; ++i) tq_selftest::force_crc32(set->member[i], ~ROMS[i].crc);
    return set;
}

std::string foreign_crc_setting() {
    std::string s;
    for (int i = 0; i < TQ_ROM_COUNT; ++i) {
        char crc[16];
        std::snprintf(crc, sizeof crc, "%s0x%08x", i ? ";" : "", unsigned(~ROMS[i].crc));
        s += crc;
    }
    return s;
}

void write_zip(const fs::path& path, const std::vector<tq_selftest::ZipFile>& files) {
    std::string err;
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(tq_selftest::write_zip(path.string(), files, &err)) << err;
}

ProcessResult run(const fs::path& dir, std::vector<std::string> words) {
    return tq_test::run_process(dir, std::move(words), {}, kBuildLimit);
}

// The set-up step as scripts/run.sh takes it, with the arguments the program is about to
// run with, in the folder it runs in.
ProcessResult romset_sh(const fs::path& dir, const fs::path& build, std::vector<std::string> args) {
    args.insert(args.begin(), {"bash", TQ_SOURCE_DIR "/scripts/romset.sh", build.string()});
    return run(dir, std::move(args));
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = text.find(sep, from)) != std::string::npos; from = at + 1)
        out.push_back(text.substr(from, at - from));
    out.push_back(text.substr(from));
    return out;
}

fs::file_time_type built_at(const fs::path& file) { return fs::last_write_time(file); }

bool is_picture(const std::string& ppm) {
    const std::string header = "P6\n320 232\n255\n";
    return ppm.size() == header.size() + 320 * 232 * 3 && ppm.compare(0, header.size(), header) == 0;
}

TEST(RomsetScript, ConfiguresABuildForASetItDoesNotKnowAndLeavesItAloneOtherwise) {
    ScratchDir work;
    // Beside the test's own tree, at the same depth below the sources: ccache, told a base
    // folder, keys a compile by the sources' paths relative to the tree, so only a tree
    // there finds the test tree's compiles in the cache.
    ScratchDir tree(TQ_TREE_PARENT);
    const fs::path build = tree.path();
    // The program alone, without tests or benchmarks, compiled as the build tells.
    std::vector<std::string> configure = {"cmake", "-S", TQ_SOURCE_DIR, "-B", build.string(), "-G", "Ninja",
                                          "-DTQ_BUILD_TESTS=OFF", "-DTQ_BUILD_BENCH=OFF"};
    for (const std::string& setting : split(TQ_TREE_CONFIG, '|')) configure.push_back(setting);
    const ProcessResult configured = run(work.path(), configure);
    ASSERT_EQ(configured.exit_code, 0) << configured.out << configured.err;
    const ProcessResult built = run(work.path(), {"cmake", "--build", build.string()});
    ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
    const fs::path cache = build / "CMakeCache.txt";
    const std::string default_cache = read_file(cache);
    // Built once here; the set-up step rebuilds the program and its own reader alone. The
    // self-test set is made with the build's CRCs, so it would be remade by a build of all.
    const fs::path other_target = build / "tests/fixtures/selftest/selftest.zip";
    const fs::file_time_type other_built = built_at(other_target);

    const auto set = foreign_members();
    std::vector<tq_selftest::ZipFile> named, renamed;
    for (int i = 0; i < TQ_ROM_COUNT; ++i) {
        named.push_back({ROMS[i].name, &set->member[i]});
        renamed.push_back({"dump/part" + std::to_string(i) + ".bin", &set->member[i]});
    }
    // Names that a shell would act on, were the path ever read as a command.
    const std::string zip = "my sets/quelmor;$(touch pwned).zip";
    write_zip(work.path() / zip, named);

    // A build that recognises the set, here its own self-test set, is not touched.
    const ProcessResult own =
        romset_sh(work.path(), build, {(build / "tests/fixtures/selftest/selftest.zip").string()});
    EXPECT_EQ(own.exit_code, 0) << own.err;
    EXPECT_EQ(own.out + own.err, "");
    EXPECT_EQ(read_file(cache), default_cache);
    // Nor is it without a set to find: the program says where to put one.
    ScratchDir empty;
    const ProcessResult none = romset_sh(empty.path(), build, {"--interpreter"});
    EXPECT_EQ(none.exit_code, 0) << none.err;
    EXPECT_EQ(none.out + none.err, "");

    {
        std::vector<tq_selftest::ZipFile> files = named;
        files.erase(files.begin() + kRowM5408);
        write_zip(work.path() / "lacking.zip", files);
        const Bytes half(set->member[kRowM5413].begin(),
                         set->member[kRowM5413].begin() + ROMS[kRowM5413].length / 2);
        files = named;
        files[kRowM5413].data = &half;
        write_zip(work.path() / "short.zip", files);
    }
    // The set is found wherever the program finds it: named by an argument, by rom= in
    // settings.ini, or as quelmor.zip in the folder it runs in, whatever else is given.
    ScratchDir by_setting, in_folder;
    by_setting.write("settings.ini", "rom=" + (work.path() / "short.zip").string() + "\n");
    fs::copy_file(work.path() / "lacking.zip", in_folder.path() / "quelmor.zip");
    const struct {
        const fs::path& dir;
        std::vector<std::string> args;
        std::string zip;
        std::string says;
    } bad[] = {
        {work.path(), {"lacking.zip"}, "lacking.zip", "romset: m54-08 (2097152 bytes) missing\n"},
        {by_setting.path(), {"--interpreter"}, (work.path() / "short.zip").string(),
         "romset: m54-13 (262144 bytes) has 131072 bytes\n"},
        {in_folder.path(), {"--interpreter", "--headless", "1", "o.ppm"}, "quelmor.zip",
         "romset: m54-08 (2097152 bytes) missing\n"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(::testing::PrintToString(b.args));
        const ProcessResult r = romset_sh(b.dir, build, b.args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, "romset: " + b.zip +
                             " is not a ROM set this build knows, and members are missing or "
                             "have the wrong size:\n" + b.says);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(cache), default_cache) << "nothing changed";
    }

    const ProcessResult first = romset_sh(work.path(), build, {"--headless", "30", "out.ppm", zip});
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    const std::string said = "configured for your ROM set: 14 members found\n";
    ASSERT_GE(first.out.size(), said.size());
    EXPECT_EQ(first.out.substr(first.out.size() - said.size()), said) << first.out;
    EXPECT_NE(read_file(cache).find("TQ_ROM_CRCS:STRING=" + foreign_crc_setting() + "\n"),
              std::string::npos)
        << "kept in the build's cache";
    EXPECT_EQ(built_at(other_target), other_built) << "only what the game needs is rebuilt";
    EXPECT_FALSE(fs::exists(work.path() / "pwned"));

    const ProcessResult again = romset_sh(work.path(), build, {zip});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(again.out + again.err, "") << "a configured set starts at once";

    // The loader still knows members by CRC alone, so a renamed copy loads too.
    write_zip(work.path() / "renamed.zip", renamed);
    for (const std::string& z : {zip, std::string("renamed.zip")}) {
        const ProcessResult game =
            run(work.path(), {(build / "host/tessarine").string(), z, "--headless", "30", "out.ppm"});
        EXPECT_EQ(game.exit_code, 0) << z << "\n" << game.err;
        EXPECT_TRUE(is_picture(read_file(work.path() / "out.ppm"))) << z;
        fs::remove(work.path() / "out.ppm");
    }
    EXPECT_FALSE(fs::exists(work.path() / "pwned"));
}

// CRCs typed by hand stay in the build's cache, so a wrong count would fail every later
// run of scripts/run.sh: the message says how to put the placeholder values back, and
// that way works.
TEST(RomsetScript, AWrongCrcSettingSaysHowToPutThePlaceholdersBack) {
    ScratchDir work, tree;
    const std::string build = tree.path().string();
    const std::vector<std::string> configure = {"cmake", "-S", TQ_SOURCE_DIR, "-B", build, "-G", "Ninja",
                                                "-DTQ_BUILD_TESTS=OFF", "-DTQ_BUILD_BENCH=OFF"};
    std::string one_bad;
    for (int i = 0; i < TQ_ROM_COUNT - 1; ++i) one_bad += "0x1;";
    const struct {
        std::string setting;
        std::string said;
    } cases[] = {
        {"0x1;0x2", "TQ_ROM_CRCS needs 14 values, got 2."},
        {one_bad + "0xZZ", "TQ_ROM_CRCS: '0xZZ' is not a 32-bit hex value."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        std::vector<std::string> words = configure;
        words.push_back("-DTQ_ROM_CRCS=" + c.setting);
        const ProcessResult bad = run(work.path(), words);
        EXPECT_NE(bad.exit_code, 0);
        // CMake wraps its messages; the words are read as one text.
        std::string said;
        for (const char ch : bad.err) said += ch == '\n' ? ' ' : ch;
        for (size_t at; (at = said.find("  ")) != std::string::npos;) said.erase(at, 1);
        EXPECT_NE(said.find(c.said), std::string::npos) << bad.err;
        EXPECT_NE(said.find("put back the placeholder values with -U TQ_ROM_CRCS"), std::string::npos) << bad.err;
        // It stays in the cache: configured again, the tree fails again.
        EXPECT_NE(run(work.path(), configure).exit_code, 0);
        std::vector<std::string> reset = configure;
        reset.push_back("-U");
        reset.push_back("TQ_ROM_CRCS");
        const ProcessResult fixed = run(work.path(), reset);
        EXPECT_EQ(fixed.exit_code, 0) << fixed.err;
    }
}

}  // namespace

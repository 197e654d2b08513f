#include "board/tq_file.h"
#include "host/settings.h"
#include "tests/host/test_tessarine_scratch.h"
#include "tests/support/file_modes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

using tq_test::TempPath;
using namespace std::string_literals;

auto fields(const Settings& s) {
    return std::tie(s.rom, s.window_scale, s.render_scale, s.aspect, s.linear, s.show_fps,
                    s.fullscreen, s.volume, s.boost_db, s.audio_remaster, s.hd_textures, s.bezel,
                    s.bezel_controls, s.bezel_hud, s.scanlines, s.renderer);
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Loaded {
    Settings s;
    std::vector<std::string> problems;
};

Loaded load_text(const std::string& text, Settings s = Settings()) {
    const TempPath path("case.ini");
    write_text(path.s, text);
    std::vector<std::string> problems = s.load(path.c_str());
    // The messages name the file; the cases name it "settings.ini".
    for (std::string& p : problems)
        if (p.rfind(path.s, 0) == 0) p.replace(0, path.s.size(), "settings.ini");
    return {s, problems};
}

TEST(Settings, LinesAreReadAsTheProgramWritesThem) {
    const std::string long_rom = std::string(505, 'r') + "volume=7";
    const struct {
        std::string text;
        std::function<void(Settings&)> expect;  // applied to a default record
        std::vector<std::string> problems = {};
    } cases[] = {
        {"# volume=50\n\n  \r\n", [](Settings&) {}},  // comments and blank lines say nothing
        {"volume=50\r\n", [](Settings& s) { s.volume = 50; }},
        {"volume=50", [](Settings& s) { s.volume = 50; }},  // no final line break
        {"window_scale=8\nrender_scale=2\naspect=2\nscanlines=1\nboost_db=0\n",
         [](Settings& s) { s.window_scale = 8, s.render_scale = 2, s.aspect = 2, s.scanlines = 1, s.boost_db = 0; }},
        {"boost_db= 12 \n", [](Settings& s) { s.boost_db = 12; }},
        {"rom=\n", [](Settings& s) { s.rom = ""; }},
        {"rom= my roms/set.zip \r\n", [](Settings& s) { s.rom = " my roms/set.zip "; }},
        {"rom=a=b\n", [](Settings& s) { s.rom = "a=b"; }},
        {"renderer=opengl,software\n", [](Settings& s) { s.renderer = "opengl,software"; }},
        {"linear=2\nshow_fps=-1\nbezel=0\naudio_remaster=0\n",
         [](Settings& s) { s.linear = s.show_fps = true, s.bezel = s.audio_remaster = false; }},
        {"fullscreen=1\nhd_textures=1\nbezel_controls=0\n",
         [](Settings& s) { s.fullscreen = s.hd_textures = true, s.bezel_controls = false; }},
        // Lines the format does not take are named with their number: the next save
        // writes the file without them.
        {"volume = 50\n Volume=11\nVOLUME=12\n", [](Settings&) {},
         {"settings.ini:1: 'volume = 50' ignored: no setting is named 'volume '",
          "settings.ini:2: ' Volume=11' ignored: no setting is named ' Volume'",
          "settings.ini:3: 'VOLUME=12' ignored: no setting is named 'VOLUME'"}},
        {"# a comment\nno equals sign\r\nvolume=40\n\x01\x02garbage\n", [](Settings& s) { s.volume = 40; },
         {"settings.ini:2: 'no equals sign' ignored: not a key=value line",
          "settings.ini:4: '\\x01\\x02garbage' ignored: not a key=value line"}},
        // Shown as it is, control characters as codes, a long line cut at 60 characters.
        {"\x1F~ \x7F" + std::string(70, 'g') + "\n" + std::string(60, 'h') + "\n", [](Settings&) {},
         {"settings.ini:1: '\\x1F~ \\x7F" + std::string(56, 'g') + "...' ignored: not a key=value line",
          "settings.ini:2: '" + std::string(60, 'h') + "' ignored: not a key=value line"}},
        // Said in the order of the file.
        {"volume=abc\nfoo\nvolume=7x\n", [](Settings&) {},
         {"settings.ini:1: 'volume=abc' ignored: line 3 sets volume again",
          "settings.ini:2: 'foo' ignored: not a key=value line",
          "settings.ini:3: volume=7x is not a whole number from 0 to 100; using 100"}},
        // Cut at the NUL, the set would be 'quel'.
        {"rom=quel\0mor.zip\nvolume=9\n"s, [](Settings& s) { s.volume = 9; },
         {"settings.ini:1: 'rom=quel\\x00mor.zip' ignored: it holds a NUL byte"}},
        // The line that loses to a later one of the same key is named, not the winner.
        {"volume=10\nvolume=20\n", [](Settings& s) { s.volume = 20; },
         {"settings.ini:1: 'volume=10' ignored: line 2 sets volume again"}},
        {"volume=abc\nrom=a.zip\nvolume=30\nrom=b.zip\n", [](Settings& s) { s.volume = 30, s.rom = "b.zip"; },
         {"settings.ini:1: 'volume=abc' ignored: line 3 sets volume again",
          "settings.ini:2: 'rom=a.zip' ignored: line 4 sets rom again"}},
        // Out of range, or no whole number at all: the default, and the user hears of it.
        // Read as atoi reads them, volume=abc would mute the game, 4x would pass for 4
        // and 1e9 for 1.
        {"render_scale=9\nwindow_scale=0\n", [](Settings&) {},
         {"settings.ini:1: render_scale=9 is not a whole number from 1 to 4; using 1",
          "settings.ini:2: window_scale=0 is not a whole number from 1 to 8; using 3"}},
        {"volume=-5\naspect=3\n", [](Settings&) {},
         {"settings.ini:1: volume=-5 is not a whole number from 0 to 100; using 100",
          "settings.ini:2: aspect=3 is not a whole number from 0 to 2; using 0"}},
        {"volume=abc\nboost_db=1e9\nrender_scale=4x\nscanlines=\n", [](Settings&) {},
         {"settings.ini:1: volume=abc is not a whole number from 0 to 100; using 100",
          "settings.ini:2: boost_db=1e9 is not a whole number from 0 to 24; using 18",
          "settings.ini:3: render_scale=4x is not a whole number from 1 to 4; using 1",
          "settings.ini:4: scanlines= is not a whole number from 0 to 2; using 0"}},
        // Too large for an int: out of range, never wrapped into range.
        {"volume=4294967346\nwindow_scale=-99999999999999999999\n", [](Settings&) {},
         {"settings.ini:1: volume=4294967346 is not a whole number from 0 to 100; using 100",
          "settings.ini:2: window_scale=-99999999999999999999 is not a whole number from 1 to 8; using 3"}},
        {"volume=10\nvolume=0x20\n", [](Settings&) {},
         {"settings.ini:1: 'volume=10' ignored: line 2 sets volume again",
          "settings.ini:2: volume=0x20 is not a whole number from 0 to 100; using 100"}},
        {"bezel_hud=x\nlinear=yes\n", [](Settings&) {},
         {"settings.ini:1: bezel_hud=x is not a whole number; using 1",
          "settings.ini:2: linear=yes is not a whole number; using 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        Settings want;
        c.expect(want);
        Settings start;
        start.rom = "before.zip";  // shows whether a rom= line was taken
        if (c.text.find("rom=") == std::string::npos || c.text.find('\0') != std::string::npos)
            want.rom = "before.zip";
        const Loaded got = load_text(c.text, start);
        EXPECT_EQ(fields(got.s), fields(want));
        EXPECT_EQ(got.problems, c.problems);
    }
    // A value longer than any read buffer stays one value.
    const Settings s = load_text("rom=" + long_rom + "\n").s;
    EXPECT_EQ(s.rom, long_rom);
    EXPECT_EQ(s.volume, 100);
}

TEST(Settings, UnreadableFileLeavesTheRecordAsItWasAndSaysWhyUnlessItIsMissing) {
    const TempPath absent("absent.ini"), folder("folder.ini"), fifo("fifo.ini");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const TempPath& path;
        std::string why;  // empty: nothing to say
    } cases[] = {
        {absent, ""},
        {folder, "Is a directory"},
        // Refused at once: reading a FIFO would hold the start until someone wrote to it.
        {fifo, "not a regular file"},
    };
    for (const auto& c : cases) {
        Settings s;
        s.volume = 42;
        s.render_scale = 9;  // out of range, but nothing was read to repair
        const std::vector<std::string> problems = s.load(c.path.c_str());
        EXPECT_EQ(s.volume, 42);
        EXPECT_EQ(s.render_scale, 9);
        if (c.why.empty())
            EXPECT_TRUE(problems.empty()) << c.path.s;
        else
            EXPECT_EQ(problems, std::vector<std::string>{"cannot read " + c.path.s + ": " + c.why +
                                                         "; using the defaults"});
    }
}

TEST(Settings, WrittenFileReadsBackToTheSameRecord) {
    Settings s;
    s.rom = "roms/my set.zip";
    s.window_scale = 5;
    s.render_scale = 3;
    s.aspect = 1;
    s.linear = s.show_fps = s.fullscreen = s.hd_textures = true;
    s.volume = 0;
    s.boost_db = 24;
    s.audio_remaster = s.bezel = s.bezel_controls = s.bezel_hud = false;
    s.scanlines = 2;
    s.renderer = "opengl,software";
    const TempPath path("round.ini");
    ASSERT_EQ(s.save(path.c_str()), 0);
    Settings back;
    EXPECT_TRUE(back.load(path.c_str()).empty());
    EXPECT_EQ(fields(back), fields(s));

    ASSERT_EQ(Settings().save(path.c_str()), 0);
    EXPECT_EQ(read_text(path.s),
              "# Tessarine settings\nrom=\nwindow_scale=3\nrender_scale=1\naspect=0\nlinear=0\n"
              "show_fps=0\nfullscreen=0\nvolume=100\nboost_db=18\naudio_remaster=1\n"
              "hd_textures=0\nbezel=1\nbezel_controls=1\nbezel_hud=1\nscanlines=0\nrenderer=auto\n");
}

// The file is the user's: what they wrote besides the settings (comments, blank lines,
// lines the program does not take, a key's earlier lines) stays where it stands through
// a save, the line each setting took its value from gets the new value, and the
// settings the file lacked follow at its end. Saved again, nothing moves.
TEST(Settings, ASaveKeepsTheUsersOwnLinesWhereTheyStand) {
    const std::string text =
        "# my own note\n"
        "\n"
        "volume=40\n"
        "colour=blue\n"
        "  an indented line\n"
        "scanlines=1\n"
        "scanlines=2\r\n"
        "rom=a\0b\n"s
        "# the end\n"
        "hd_textures=yes";  // no line feed, and no number: the default stands
    Loaded l = load_text(text);
    EXPECT_EQ(l.s.volume, 40);
    EXPECT_EQ(l.s.scanlines, 2);
    l.s.volume = 55;
    l.s.renderer = "software";
    const TempPath path("kept.ini");
    ASSERT_EQ(l.s.save(path.c_str()), 0);
    const std::string saved = read_text(path.s);
    EXPECT_EQ(saved,
              "# my own note\n"
              "\n"
              "volume=55\n"
              "colour=blue\n"
              "  an indented line\n"
              "scanlines=1\n"
              "scanlines=2\r\n"
              "rom=a\0b\n"s
              "# the end\n"
              "hd_textures=0\n"
              "rom=\nwindow_scale=3\nrender_scale=1\naspect=0\nlinear=0\nshow_fps=0\nfullscreen=0\n"
              "boost_db=18\naudio_remaster=1\nbezel=1\nbezel_controls=1\nbezel_hud=1\nrenderer=software\n");
    // It reads back to the record that was saved, and a record read from it saves it as it is.
    Settings back;
    back.load(path.c_str());
    EXPECT_EQ(fields(back), fields(l.s));
    ASSERT_EQ(back.save(path.c_str()), 0);
    EXPECT_EQ(read_text(path.s), saved);
    // The menu's reset gives the settings their defaults, not the file its lines.
    back.reset_defaults();
    ASSERT_EQ(back.save(path.c_str()), 0);
    const std::string reset = read_text(path.s);
    EXPECT_EQ(reset.rfind("# my own note\n\nvolume=100\ncolour=blue\n", 0), 0u) << reset;
    EXPECT_NE(reset.find("\nrenderer=auto\n"), std::string::npos) << reset;
}

TEST(Settings, FailedSaveKeepsThePreviousFile) {
    const TempPath path("keep.ini");
    write_text(path.s, "volume=33\n");
    {
        tq_test::FileSizeLimit full(16);  // the disk fills up part way
        errno = 0;
        EXPECT_EQ(Settings().save(path.c_str()), -1);
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_EQ(read_text(path.s), "volume=33\n");
}

// The user's own settings.ini is never written over against their will: not when they
// made it read-only, and not when it could not be read, since the defaults would then
// take the place of settings nobody saw.
TEST(Settings, AFileTheUserMayNotWriteOrThatWasNotReadIsKept) {
    tq_entry_test::ScratchDir dir;
    const std::string path = (dir.path() / "settings.ini").string();
    const std::string other = (dir.path() / "other.ini").string();
    const struct {
        mode_t mode;
        std::vector<std::string> load_said;
        int save_errno;
    } cases[] = {
        {0444, {}, TQ_EREADONLY},
        {0200, {"cannot read " + path + ": Permission denied; using the defaults, and the file is kept as it was"},
         TQ_EUNREAD},
        {0000, {"cannot read " + path + ": Permission denied; using the defaults, and the file is kept as it was"},
         TQ_EUNREAD},
    };
    const bool ran = tq_test::run_where_file_modes_bind(dir.path(), [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.mode);
            write_text(path, "volume=33\n");
            ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
            Settings s;
            EXPECT_EQ(s.load(path.c_str()), c.load_said);
            s.volume = 80;
            s.reset_defaults();  // the menu's reset keeps what the load found
            errno = 0;
            EXPECT_EQ(s.save(path.c_str()), -1);
            EXPECT_EQ(errno, c.save_errno);
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
            EXPECT_EQ(read_text(path), "volume=33\n");
            // Another file is written as ever.
            EXPECT_EQ(s.save(other.c_str()), 0);
        }
    });
    if (!ran)
        GTEST_SKIP() << "this process reads and writes files whatever their mode and cannot become another user: "
                        "a file it may not read or write cannot be made";
    EXPECT_STREQ(tq_file_strerror(TQ_EUNREAD), "it could not be read at start, so it is kept as it was");
}

// Root may write any file, but a settings.ini its owner made read-only is kept by a run
// as root too: the file's mode says so for everyone.
TEST(Settings, AReadOnlyFileIsKeptForRootAsForAnyUser) {
    tq_entry_test::ScratchDir dir;
    const bool ran = tq_test::run_as_root_and_user(dir.path(), [](const std::filesystem::path& own) {
        const std::string path = (own / "settings.ini").string();
        for (const mode_t mode : {0444, 0555}) {
            SCOPED_TRACE("user " + std::to_string(::geteuid()) + ", mode " + std::to_string(mode));
            write_text(path, "volume=33\n");
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            Settings s;
            EXPECT_TRUE(s.load(path.c_str()).empty());
            EXPECT_EQ(s.volume, 33);
            errno = 0;
            EXPECT_EQ(s.save(path.c_str()), -1);
            EXPECT_EQ(errno, TQ_EREADONLY);
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode);
            EXPECT_EQ(read_text(path), "volume=33\n");
            ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        }
    });
    EXPECT_TRUE(ran) << "the run as an ordinary user could not be made";
}

TEST(Settings, ResetDefaultsKeepsOnlyTheRomPath) {
    Settings s;
    s.rom = "roms/x.zip";
    s.renderer = "software";
    s.volume = 7;
    s.bezel = false;
    s.reset_defaults();
    Settings want;
    want.rom = "roms/x.zip";
    EXPECT_EQ(fields(s), fields(want));
}

}  // namespace

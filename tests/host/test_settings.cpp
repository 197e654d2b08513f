#include "host/settings.h"
#include "tests/support/temp_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

using tq_test::TempPath;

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

Settings load_text(const std::string& text, Settings s = Settings()) {
    const TempPath path("case.ini");
    write_text(path.s, text);
    s.load(path.c_str());
    return s;
}

TEST(Settings, LinesAreReadAsTheProgramWritesThem) {
    const std::string long_rom = std::string(505, 'r') + "volume=7";
    const struct {
        const char* text;
        std::function<void(Settings&)> expect;  // applied to a default record
    } cases[] = {
        {"volume = 50\n", [](Settings&) {}},  // the key is "volume " and unknown
        {"Volume=50\n", [](Settings&) {}},
        {"# volume=50\nno equals sign\n\n", [](Settings&) {}},
        {"volume=50\r\n", [](Settings& s) { s.volume = 50; }},
        {"volume=50", [](Settings& s) { s.volume = 50; }},  // no final line break
        {"render_scale=4x\n", [](Settings& s) { s.render_scale = 4; }},
        {"render_scale=9\n", [](Settings&) {}},
        {"window_scale=0\n", [](Settings&) {}},
        {"window_scale=8\nrender_scale=2\naspect=2\nscanlines=1\nboost_db=0\n",
         [](Settings& s) { s.window_scale = 8, s.render_scale = 2, s.aspect = 2, s.scanlines = 1, s.boost_db = 0; }},
        {"volume=-5\naspect=3\nscanlines=-1\nboost_db=25\n", [](Settings&) {}},
        {"volume=abc\nboost_db= 12\n", [](Settings& s) { s.volume = 0, s.boost_db = 12; }},
        // Too large for an int: saturated, so out of range, never wrapped into range.
        {"volume=4294967346\nwindow_scale=-4294967294\n", [](Settings&) {}},
        {"volume=99999999999999999999\nwindow_scale=-99999999999999999999\n", [](Settings&) {}},
        {"rom=\n", [](Settings& s) { s.rom = ""; }},
        {"rom= my roms/set.zip \r\n", [](Settings& s) { s.rom = " my roms/set.zip "; }},
        {"rom=a=b\n", [](Settings& s) { s.rom = "a=b"; }},
        {"renderer=opengl,software\n", [](Settings& s) { s.renderer = "opengl,software"; }},
        {"linear=2\nshow_fps=-1\nbezel=0\nbezel_hud=x\naudio_remaster=0\n",
         [](Settings& s) { s.linear = s.show_fps = true, s.bezel = s.bezel_hud = s.audio_remaster = false; }},
        {"fullscreen=1\nhd_textures=1\nbezel_controls=0\n",
         [](Settings& s) { s.fullscreen = s.hd_textures = true, s.bezel_controls = false; }},
        {"volume=10\nvolume=20\n", [](Settings& s) { s.volume = 20; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Settings want;
        c.expect(want);
        Settings start;
        start.rom = "before.zip";  // shows whether a rom= line was taken
        if (std::string(c.text).rfind("rom=", 0) != 0) want.rom = "before.zip";
        EXPECT_EQ(fields(load_text(c.text, start)), fields(want));
    }
    // A value longer than any read buffer stays one value.
    const Settings s = load_text("rom=" + long_rom + "\n");
    EXPECT_EQ(s.rom, long_rom);
    EXPECT_EQ(s.volume, 100);
}

TEST(Settings, UnreadableFileLeavesTheRecordAsItWas) {
    Settings s;
    s.volume = 42;
    s.render_scale = 9;  // out of range, but nothing was read to repair
    s.load(TempPath("absent.ini").c_str());
    EXPECT_EQ(s.volume, 42);
    EXPECT_EQ(s.render_scale, 9);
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
    back.load(path.c_str());
    EXPECT_EQ(fields(back), fields(s));

    ASSERT_EQ(Settings().save(path.c_str()), 0);
    EXPECT_EQ(read_text(path.s),
              "# Tessarine settings\nrom=\nwindow_scale=3\nrender_scale=1\naspect=0\nlinear=0\n"
              "show_fps=0\nfullscreen=0\nvolume=100\nboost_db=18\naudio_remaster=1\n"
              "hd_textures=0\nbezel=1\nbezel_controls=1\nbezel_hud=1\nscanlines=0\nrenderer=auto\n");
}

TEST(Settings, FailedSaveKeepsThePreviousFile) {
    const TempPath path("keep.ini");
    write_text(path.s, "volume=33\n");
    const std::string blocked = path.s + ".tmp";
    ::mkdir(blocked.c_str(), 0755);
    EXPECT_EQ(Settings().save(path.c_str()), -1);
    ::rmdir(blocked.c_str());
    EXPECT_EQ(read_text(path.s), "volume=33\n");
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

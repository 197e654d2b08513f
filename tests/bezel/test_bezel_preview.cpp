/*
 * Checks the bezel preview in three stages: scanning the command line, building the fixed
 * telemetry record for a zone, and a full run that writes a BMP. The first two are compared field
 * by field against tables. The run is judged by its return code and by pixels read back from the
 * saved file, and its fixture selects SDL's dummy video driver before bezel_preview_run starts.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bezel/bezel_preview.h"
#include "tests/support/argv.h"

namespace {

using tq_test::Argv;

// The first preview option wins when it is given twice, and a number too large for int stops at
// 2147483647. A minus sign right after OUT's space marks an option, while " -5" with its leading
// blank still parses as a zone.
TEST(BezelPreviewArgs, Scan) {
  struct Case { std::vector<std::string> args; bool found; const char* out; int zone; };
  const Case cases[] = {
      {{"tessarine", "--bezel-preview"}, false, nullptr, 0},          // no OUT: not recognised
      {{"tessarine", "--bezel-preview", "out.bmp"}, true, "out.bmp", 0},
      {{"tessarine", "--bezel-preview", "out.bmp", "-x"}, true, "out.bmp", 0},
      {{"tessarine", "--bezel-preview", "out.bmp", "-5"}, true, "out.bmp", 0},  // an option, not a zone
      {{"tessarine", "--bezel-preview", "out.bmp", "30"}, true, "out.bmp", 30},
      {{"tessarine", "x.zip", "--bezel-preview", "a.bmp", "12", "--bezel-preview", "b.bmp"}, true, "a.bmp", 12},
      {{"tessarine", "--bezel-preview", "out.bmp", " -5"}, true, "out.bmp", -5},
      {{"tessarine", "--bezel-preview", "out.bmp", "99999999999999"}, true, "out.bmp", 2147483647},
      {{"tessarine", "--BEZEL-PREVIEW", "out.bmp"}, false, nullptr, 0},
      {{"--bezel-preview", "out.bmp"}, false, nullptr, 0},  // position 0 is the program
  };
  for (const Case& c : cases) {
    Argv a(c.args);
    BezelPreviewArgs p;
    EXPECT_EQ(bezel_preview_find_args(a.argc(), a.argv(), p), c.found);
    // When nothing is found only the return value counts, so out and zone are not looked at.
    if (!c.found) continue;
    EXPECT_STREQ(p.out, c.out);
    EXPECT_EQ(p.zone, c.zone);
  }
}

// The mask holds bits 0, 1, 4 and 8 (0x113) plus the bit of the zone modulo 32. Zone 20 adds
// 0x100000, -1 adds bit 31, and 33 lands on bit 1, which is already set.
TEST(BezelPreviewTelemetry, SampleRecord) {
  struct Case { int zone, level; uint32_t visited; };
  for (Case c : {Case{0, 1, 0x113}, Case{3, 3, 0x11B}, Case{20, 6, 0x100113}, Case{30, 7, 0x40000113},
                 Case{-1, 1, 0x80000113}, Case{-32, 1, 0x113}, Case{33, 7, 0x113}}) {
    GameTelemetry t = bezel_preview_telemetry(c.zone);
    EXPECT_EQ(t.zone, c.zone);
    EXPECT_EQ(t.stage_level, c.level) << c.zone;
    EXPECT_EQ(t.visited, c.visited) << c.zone;
  }
  GameTelemetry t = bezel_preview_telemetry(5);
  EXPECT_TRUE(t.up && t.right && t.button1 && t.in_game && t.boss_active);
  EXPECT_FALSE(t.down || t.left || t.button2 || t.start || t.coin);
  const int player[] = {t.lives, t.shield, t.blink, t.shot, t.bomb_level, t.arm, t.bomb_stock};
  const int expected[] = {3, 8, 0, 9, 6, 11, 2};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(player[i], expected[i]) << i;
  EXPECT_FLOAT_EQ(t.progress, 0.72f);
  EXPECT_FLOAT_EQ(t.boss_fraction, 0.7f);
  EXPECT_EQ(t.boss_hp, 140);
  EXPECT_EQ(t.boss_hp_max, 200);
  EXPECT_EQ(t.last_zone, -1);
  EXPECT_EQ(t.path[0], 0);
  EXPECT_EQ(t.path[6], -1);
}

class BezelPreviewRun : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
};

TEST_F(BezelPreviewRun, WritesA1280x720Picture) {
  std::string path = ::testing::TempDir() + "bezel_preview_test.bmp";
  // A picture left by an earlier run must go first, or the load below could succeed without this
  // run having written anything.
  std::remove(path.c_str());
  BezelPreviewArgs args{path.c_str(), 27};
  ASSERT_EQ(bezel_preview_run(args), 0);
  SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
  ASSERT_NE(loaded, nullptr) << SDL_GetError();
  // Converting to RGB24 fixes the byte order to red, green, blue, whatever layout the BMP loader
  // chose; px relies on that.
  SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  ASSERT_EQ(img->w, 1280);
  ASSERT_EQ(img->h, 720);
  auto px = [&](int x, int y, int c) {
    return static_cast<int>(static_cast<uint8_t*>(img->pixels)[y * img->pitch + x * 3 + c]);
  };
  // Chassis rim on both sides.
  EXPECT_EQ(px(0, 360, 0), 20);
  EXPECT_EQ(px(0, 360, 1), 155);
  EXPECT_EQ(px(1279, 360, 0), 205);
  // Game rectangle: (8, 16, 36), some rows darkened by the subtle scanlines (black at
  // alpha 45).
  int plain = 0, dark = 0;
  // A row cannot count as both kinds: red is 8 when plain and 8 * 210 / 255 = 6 when dark, with a
  // tolerance of 1. A sum of 20 therefore means that each row matched one of them.
  for (int y = 300; y < 320; ++y) {
    const int fill[3] = {8, 16, 36};
    bool is_plain = true, is_dark = true;
    for (int c = 0; c < 3; ++c) {
      is_plain &= px(640, y, c) == fill[c];
      is_dark &= std::abs(px(640, y, c) - fill[c] * 210 / 255) <= 1;
    }
    plain += is_plain;
    dark += is_dark;
  }
  EXPECT_EQ(plain + dark, 20);
  EXPECT_GE(dark, 6);
  EXPECT_GE(plain, 6);
  // The clear colour, where the chassis window reaches past the game rectangle's whole pixels.
  EXPECT_EQ(px(1091, 360, 0), 4);
  EXPECT_EQ(px(1091, 360, 1), 8);
  EXPECT_EQ(px(1091, 360, 2), 18);
  SDL_FreeSurface(img);
  std::remove(path.c_str());
}

// A failed save must come back as 1 with the path named on stderr, so capturing has to begin
// before the run.
TEST_F(BezelPreviewRun, UnwritablePathFails) {
  BezelPreviewArgs args{"/nonexistent-dir/preview.bmp", 0};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(bezel_preview_run(args), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("/nonexistent-dir/preview.bmp"), std::string::npos) << err;
}

}  // namespace

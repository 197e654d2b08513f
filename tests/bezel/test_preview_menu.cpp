// "--with-menu": the bezel preview with the menu drawn over it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "bezel/bezel_preview.h"
#include "tests/support/argv.h"

namespace {

// The flag is looked for over the whole command line except position 0, with case respected. Where
// it directly follows OUT it must not be taken for a zone, which then stays 0.
TEST(PreviewMenuArgs, WithMenuCountsAnywhere) {
  struct Case { std::vector<std::string> args; bool found, with_menu; int zone; };
  const Case cases[] = {
      {{"tessarine", "--bezel-preview", "out.bmp"}, true, false, 0},
      {{"tessarine", "--bezel-preview", "out.bmp", "--with-menu"}, true, true, 0},  // not a ZONE
      {{"tessarine", "--with-menu", "--bezel-preview", "out.bmp", "7"}, true, true, 7},
      {{"tessarine", "--bezel-preview", "out.bmp", "7", "x.zip", "--with-menu"}, true, true, 7},
      {{"tessarine", "--bezel-preview", "out.bmp", "--With-Menu"}, true, false, 0},
      {{"--with-menu", "--bezel-preview", "out.bmp"}, true, false, 0},  // the program's own name
      {{"tessarine", "--with-menu"}, false, true, 0},  // no preview: the flag alone does nothing
  };
  for (const Case& c : cases) {
    tq_test::Argv argv(c.args);
    BezelPreviewArgs p;
    EXPECT_EQ(bezel_preview_find_args(argv.argc(), argv.argv(), p), c.found);
    // Checked even when no preview was asked for, because the flag is recorded on its own.
    EXPECT_EQ(p.with_menu, c.with_menu);
    if (c.found) {
      EXPECT_EQ(p.zone, c.zone);
    }
  }
}

// The preview's BMP as 0xRRGGBB pixels.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  // There is no bounds check, so callers confirm the picture's size before they read from it.
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
  int count(int x0, int y0, int x1, int y1, uint32_t colour) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y) == colour;
    return n;
  }
};

// Runs the preview for zone 3 and returns the saved picture. The driver is chosen before the run
// because SDL reads the variable when video starts.
Picture run_preview(bool with_menu) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The process id keeps test processes running side by side from overwriting each other's file.
  const std::string path = ::testing::TempDir() + "tq_preview_menu_" + std::to_string(::getpid()) + ".bmp";
  Picture pic;
  BezelPreviewArgs args{path.c_str(), 3, with_menu};
  // ASSERT macros need a function that returns void, so failures here are recorded and the
  // function carries on.
  EXPECT_EQ(bezel_preview_run(args), 0);
  SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
  std::remove(path.c_str());
  // The file is already removed by now, so a failed load leaves nothing behind. The empty picture
  // has width 0 and stops the caller at its size check.
  if (!loaded) {
    ADD_FAILURE() << SDL_GetError();
    return pic;
  }
  SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  pic.w = img->w;
  pic.h = img->h;
  for (int y = 0; y < img->h; ++y)
    for (int x = 0; x < img->w; ++x) {
      const uint8_t* p = static_cast<const uint8_t*>(img->pixels) + y * img->pitch + x * 3;
      pic.px.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  SDL_FreeSurface(img);
  return pic;
}

TEST(PreviewMenuRun, DrawsTheAudioTabOverTheCockpit) {
  // 1280 x 720: render scale 3, logical 426 x 240, panel (29.82, 19.2) 366.36 x 201.6,
  // tabs 85.59 wide from x 41.82, first item at y 73.2.
  const Picture with = run_preview(true);
  // The same preview without the menu acts as a control: a spot counts only if its colour is
  // missing there.
  const Picture without = run_preview(false);
  ASSERT_EQ(with.w, 1280);
  ASSERT_EQ(with.h, 720);
  ASSERT_EQ(without.w, 1280);

  struct Spot { int x, y; uint32_t colour; const char* what; };
  // The audio tab is the second one: it starts at (41.82 + 85.59) * 3 = 382 pixels, so x = 400
  // lies just inside its left edge.
  const Spot spots[] = {
      {95, 60, 0x00DCFF, "cyan bar over the panel's left half"},
      {1180, 60, 0xFF3444, "red bar over the right half"},
      {400, 140, 0x143E58, "AUDIO tab box, the items having the focus"},
      {400, 174, 0x00E6FF, "AUDIO tab's cyan underline"},
      {135, 230, 0x00EBFF, "marker of the first item"},
  };
  for (const Spot& s : spots) {
    EXPECT_EQ(with.at(s.x, s.y), s.colour) << s.what;
    EXPECT_NE(without.at(s.x, s.y), s.colour) << s.what;
  }
  // The first item's text in the selected colour, the second's in the plain one.
  const uint32_t selected = 0xFFEB6E, plain = 0xAFBECD;
  // Glyph edges may be blended, so the test asks for more than 100 exact matches rather than a
  // fixed count. The second item's band starts 54 pixels lower, which is 18 logical units.
  EXPECT_GT(with.count(150, 219, 1100, 243, selected), 100);
  EXPECT_EQ(with.count(150, 273, 1100, 297, selected), 0);
  EXPECT_GT(with.count(150, 273, 1100, 297, plain), 100);
  EXPECT_EQ(without.count(150, 219, 1100, 243, selected), 0);
}

}  // namespace

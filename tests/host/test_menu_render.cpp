// The menu drawn on a software renderer, checked at the panel's corners, the tab boxes,
// the selected row and glyph by glyph for its texts.
#include "host/menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/sdl_layer.h"
#include "tests/support/soft_target.h"

namespace {

struct Rgba {
  int r, g, b, a;
};
using Rgb = uint32_t;  // 0xRRGGBB


// Alpha blending of src over dst, to the nearest value.
Rgb over(Rgba src, Rgb dst) {
  auto mix = [&](int s, int shift) {
    const int d = int(dst >> shift & 0xFF);
    return uint32_t(std::lround((s * src.a + d * (255 - src.a)) / 255.0)) << shift;
  };
  return mix(src.r, 16) | mix(src.g, 8) | mix(src.b, 0);
}

// Blending rounds a little differently from the exact formula; a channel may be one or
// two off, never more.
::testing::AssertionResult near(Rgb got, Rgb want) {
  for (int shift : {16, 8, 0})
    if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 2)
      return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
  return ::testing::AssertionSuccess();
}

constexpr Rgb kBackground = 0x787878;  // what the game left on the target
constexpr Rgba kShade{5, 8, 16, 232};
constexpr Rgba kPanel{10, 16, 28, 248};
constexpr Rgba kBarBottom{40, 110, 145, 220};
constexpr Rgba kTabOther{14, 22, 36, 220};
constexpr Rgba kItemBox{18, 66, 92, 245};
constexpr Rgb kBarCyan = 0x00DCFF, kBarRed = 0xFF3444;
constexpr Rgb kTabFocused = 0x0091C3, kTabCurrent = 0x143E58;
constexpr Rgb kUnderlineRed = 0xFF4655, kUnderlineCyan = 0x00E6FF;
constexpr Rgb kMarker = 0x00EBFF;
constexpr Rgb kTitle = 0xE1F5FF, kTabTitle = 0xFFFFFF, kTabTitleOther = 0x879BAF;
constexpr Rgb kSelected = 0xFFEB6E, kItem = 0xAFBECD, kHelp = 0x6EC8E1, kFooter = 0x8291A5;
constexpr Rgb kWarning = 0xFF786E;

const Rgb kShaded = over(kShade, kBackground);
const Rgb kPanelled = over(kPanel, kShaded);

// Glyph cells of `text` drawn at logical (x, y) with render scale u: every cell pixel
// has the colour exactly where the font inks it. Returns the pixels that disagree.
int text_errors(const SoftTarget& t, int u, float x, float y, const std::string& text, Rgb colour) {
  int errors = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    const uint8_t* glyph = tqsdl_glyph(static_cast<unsigned char>(text[k]));
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        const int px = int((x + 8 * k + col) * u) + u / 2, py = int((y + row) * u) + u / 2;
        const bool inked = glyph[row] & (0x80 >> col);
        errors += (t.rgb(px, py) == colour) != inked;
      }
  }
  return errors;
}

bool whole(float v) { return v == std::floor(v); }

// A grey target, as if the game picture were under the menu, so the shade shows.
std::unique_ptr<SoftTarget> target(int w, int h) {
  return std::make_unique<SoftTarget>(w, h, 0x78, 0x78, 0x78);
}

// Outputs whose panel falls on whole pixels: the corners are exact.
struct Layout {
  int w, h;
  int u;                   // render scale
  float px, py, pw, ph;    // panel, logical units
  int tab, row;
};

const Layout kLayouts[] = {
    {1920, 1080, 4, 50, 29, 380, 212, 1, 0},   // logical 480 x 270
    {640, 360, 1, 130, 74, 380, 212, 0, -1},
    {800, 600, 1, 210, 194, 380, 212, 2, 3},   // wide enough for 420, not 480, units
    {1024, 768, 2, 66, 86, 380, 212, 3, 2},
    {400, 300, 1, 28, 44, 344, 212, 2, -1},    // panel narrowed to 0.86 of the width
    {500, 250, 1, 60, 20, 380, 210, 1, 2},     // and lowered to 0.84 of the height
};

TEST(MenuRender, PanelCornersTabsAndSelectedRow) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(std::to_string(l.w) + "x" + std::to_string(l.h));
    std::unique_ptr<SoftTarget> t(target(l.w, l.h));
    MenuUI menu;
    menu.tab = l.tab;
    menu.row = l.row;
    menu.render(t->renderer, l.w, l.h, Settings(), "0.1.0");
    const int u = l.u;
    const int x0 = int(l.px) * u, y0 = int(l.py) * u;
    const int x1 = int(l.px + l.pw) * u, y1 = int(l.py + l.ph) * u;
    const int mid = int(l.px + l.pw / 2) * u;

    EXPECT_TRUE(near(t->rgb(0, 0), kShaded));
    EXPECT_TRUE(near(t->rgb(l.w - 1, l.h - 1), kShaded));
    // Top corners under the two bars, and the bars' meeting point.
    EXPECT_EQ(t->rgb(x0, y0), kBarCyan);
    EXPECT_EQ(t->rgb(mid - 1, y0 + 2 * u - 1), kBarCyan);
    EXPECT_EQ(t->rgb(mid, y0), kBarRed);
    EXPECT_EQ(t->rgb(x1 - 1, y0), kBarRed);
    EXPECT_TRUE(near(t->rgb(x0, y0 - 1), kShaded));
    EXPECT_TRUE(near(t->rgb(x1, y0), kShaded));
    // Panel edges just below the bars.
    EXPECT_TRUE(near(t->rgb(x0, y0 + 2 * u), kPanelled));
    EXPECT_TRUE(near(t->rgb(x1 - 1, y0 + 2 * u), kPanelled));
    EXPECT_TRUE(near(t->rgb(x0 - 1, y0 + 2 * u), kShaded));
    // Bottom corners on the bottom bar.
    const Rgb bottom = over(kBarBottom, kPanelled);
    EXPECT_TRUE(near(t->rgb(x0, y1 - 1), bottom));
    EXPECT_TRUE(near(t->rgb(x1 - 1, y1 - 1), bottom));
    EXPECT_TRUE(near(t->rgb(x0, y1 - 2 * u - 1), kPanelled));
    EXPECT_TRUE(near(t->rgb(x0, y1), kShaded));
    EXPECT_TRUE(near(t->rgb(x1, y1 - 1), kShaded));

    // Tab boxes: the current one solid, brighter while the tab bar has the focus, with an
    // underline red on the bezel tab; the others translucent; gaps between them.
    const float tw = (l.pw - 24) / 4, ty = l.py + 24;
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE("tab " + std::to_string(i));
      const float tx = l.px + 12 + i * tw;
      const Rgb box = t->rgb(int((tx + 3) * u), int((ty + 1) * u));
      const Rgb underline = t->rgb(int((tx + 3) * u), int((ty + 15) * u));
      if (i == l.tab) {
        EXPECT_EQ(box, l.row == -1 ? kTabFocused : kTabCurrent);
        EXPECT_EQ(underline, i == 2 ? kUnderlineRed : kUnderlineCyan);
      } else {
        EXPECT_TRUE(near(box, over(kTabOther, kPanelled)));
        EXPECT_TRUE(near(underline, over(kTabOther, kPanelled)));
      }
      EXPECT_TRUE(near(t->rgb(int((tx + 1) * u), int((ty + 1) * u)), kPanelled));
    }

    // Item rows: the selected one boxed with its marker, the others on the bare panel.
    for (int j = 0; j < MenuUI::item_count(l.tab); ++j) {
      SCOPED_TRACE("row " + std::to_string(j));
      const float y = l.py + 54 + 18 * j - 3;
      const Rgb marker = t->rgb(int((l.px + 15) * u), int(y * u));
      const Rgb inside = t->rgb(int((l.px + 17) * u), int(y * u));  // just past the marker
      const Rgb right_end = t->rgb(int((l.px + l.pw - 14) * u) - 1, int(y * u));
      if (j == l.row) {
        EXPECT_EQ(marker, kMarker);
        EXPECT_TRUE(near(inside, over(kItemBox, kPanelled)));
        EXPECT_TRUE(near(right_end, over(kItemBox, kPanelled)));
      } else {
        EXPECT_TRUE(near(marker, kPanelled));
        EXPECT_TRUE(near(inside, kPanelled));
      }
      EXPECT_TRUE(near(t->rgb(int((l.px + l.pw - 14) * u), int(y * u)), kPanelled));
    }
  }
}

TEST(MenuRender, TextsGlyphByGlyph) {
  Settings s;
  s.hd_textures = true;  // the scale item then reads 2x
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(std::to_string(l.w) + "x" + std::to_string(l.h));
    std::unique_ptr<SoftTarget> t(target(l.w, l.h));
    MenuUI menu;
    menu.tab = l.tab;
    menu.row = l.row;
    menu.render(t->renderer, l.w, l.h, s, "0.1.0");
    const int u = l.u;
    const float lw = float(l.w / u);
    auto centred = [&](const std::string& text) { return (lw - 8 * text.size()) / 2; };

    EXPECT_EQ(text_errors(*t, u, centred("TESSARINE 0.1.0"), l.py + 9, "TESSARINE 0.1.0", kTitle), 0);
    const char* names[] = {"VIDEO", "AUDIO", "BEZEL", "SYSTEM"};
    const float tw = (l.pw - 24) / 4;
    for (int i = 0; i < 4; ++i) {
      const float x = l.px + 12 + i * tw + (tw - 8 * std::strlen(names[i])) / 2;
      if (!whole(x * u)) continue;  // half a pixel off the grid: rounding is the renderer's
      EXPECT_EQ(text_errors(*t, u, x, l.py + 28, names[i], i == l.tab ? kTabTitle : kTabTitleOther), 0)
          << names[i];
    }
    for (int j = 0; j < MenuUI::item_count(l.tab); ++j) {
      const std::string item = MenuUI::item_text(l.tab, j, s);
      EXPECT_EQ(text_errors(*t, u, l.px + 24, l.py + 54 + 18 * j, item, j == l.row ? kSelected : kItem), 0)
          << item;
    }
    const std::string help = menu.help_text();
    EXPECT_EQ(text_errors(*t, u, centred(help), l.py + l.ph - 28, help, kHelp), 0) << help;
    const std::string footer = "Q/E or L1/R1: Tabs  Arrows: Move  Esc: Close";
    EXPECT_EQ(text_errors(*t, u, (lw - 352) / 2, l.py + l.ph - 14, footer, kFooter), 0);
  }
}

TEST(MenuRender, ScaleItemAndTitleWithoutVersion) {
  // 1920 x 1080: u 4, panel at (50, 29) in 480 x 270 units.
  std::unique_ptr<SoftTarget> t(target(1920, 1080));
  Settings s;
  s.hd_textures = true;
  MenuUI menu;
  menu.row = 1;
  menu.render(t->renderer, 1920, 1080, s, nullptr);
  EXPECT_EQ(text_errors(*t, 4, 200, 38, "TESSARINE ", kTitle), 0);
  EXPECT_EQ(text_errors(*t, 4, 74, 101, "Resolution Scale  < 2x (640x464) >", kSelected), 0);
  EXPECT_EQ(text_errors(*t, 4, 74, 83, "HD Textures       < ON (HD xBR) >", kItem), 0);
}

TEST(MenuRender, LeavesScaleOneAndBlending) {
  std::unique_ptr<SoftTarget> t(target(1920, 1080));
  MenuUI().render(t->renderer, 1920, 1080, Settings(), "0.1.0");
  float sx = 0, sy = 0;
  SDL_RenderGetScale(t->renderer, &sx, &sy);
  EXPECT_EQ(sx, 1.0f);
  EXPECT_EQ(sy, 1.0f);
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawBlendMode(t->renderer, &mode);
  EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
}

TEST(MenuRender, FractionalPanelStaysInsideItsEdges) {
  // 1280 x 720: u 3, logical 426 x 240, panel 366.36 x 201.6 at (29.82, 19.2), that is
  // x 89.46 to 1188.54 and y 57.6 to 662.4 on the output.
  std::unique_ptr<SoftTarget> t(target(1280, 720));
  MenuUI().render(t->renderer, 1280, 720, Settings(), "0.1.0");
  EXPECT_EQ(t->rgb(91, 59), kBarCyan);
  EXPECT_EQ(t->rgb(1186, 59), kBarRed);
  EXPECT_TRUE(near(t->rgb(91, 66), kPanelled));
  EXPECT_TRUE(near(t->rgb(1186, 66), kPanelled));
  EXPECT_TRUE(near(t->rgb(87, 66), kShaded));
  EXPECT_TRUE(near(t->rgb(1191, 66), kShaded));
  EXPECT_TRUE(near(t->rgb(91, 55), kShaded));
  EXPECT_TRUE(near(t->rgb(91, 660), over(kBarBottom, kPanelled)));
  EXPECT_TRUE(near(t->rgb(91, 653), kPanelled));
  EXPECT_TRUE(near(t->rgb(91, 665), kShaded));
}

TEST(MenuRender, FailedSaveWarningReplacesTheHelpLine) {
  std::unique_ptr<SoftTarget> t(target(640, 360));
  Settings s;
  MenuUI menu;
  menu.tab = 3;
  menu.settings_path = "/nonexistent-dir/settings.ini";
  ::testing::internal::CaptureStderr();
  menu.handle_key(SDLK_RETURN, s);
  ::testing::internal::GetCapturedStderr();
  menu.render(t->renderer, 640, 360, s, "0.1.0");
  // Panel at (130, 74) with height 212: the help line sits at y 258.
  const std::string warning = "Cannot write settings.ini";
  EXPECT_EQ(text_errors(*t, 1, (640 - 8 * warning.size()) / 2.0f, 258, warning, kWarning), 0);
}

TEST(MenuRender, OddStateDrawsNoCurrentTab) {
  std::unique_ptr<SoftTarget> t(target(640, 360));
  Settings s;
  s.aspect = 99;
  s.scanlines = -4;
  MenuUI menu;
  menu.tab = 9;
  menu.row = 42;
  menu.render(t->renderer, 640, 360, s, "0.1.0");
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(near(t->rgb(130 + 12 + 89 * i + 3, 74 + 25), over(kTabOther, kPanelled))) << i;
  const std::string help = "Left/Right or Q/E (L1/R1) to switch tabs";
  EXPECT_EQ(text_errors(*t, 1, (640 - 8 * help.size()) / 2.0f, 258, help, kHelp), 0);
}

}  // namespace

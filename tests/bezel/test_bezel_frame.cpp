#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bezel/bezel.h"
#include "host/sdl_layer.h"
#include "tests/support/soft_target.h"

namespace {

const BezelConfig kAllOn{true, true, true, 0};

TEST(BezelGeometry, IsActive) {
  struct Case { int w, h; bool bezel, active; };
  const Case cases[] = {
      {1920, 1080, true, true}, {1480, 1000, true, true},  {1479, 1000, true, false},
      {1280, 1024, true, false}, {1920, 1080, false, false}, {0, 0, true, false},
      {1920, 0, true, false},    {0, 1080, true, false},     {-1920, -1080, true, false},
      {3, 2, true, true},
  };
  BezelRenderer bezel;
  for (const Case& c : cases) {
    BezelConfig cfg = kAllOn;
    cfg.bezel = c.bezel;
    EXPECT_EQ(bezel.is_active(c.w, c.h, cfg), c.active) << c.w << "x" << c.h;
  }
}

TEST(BezelGeometry, GameRect) {
  struct Case { int w, h; SDL_FRect r; };
  const Case cases[] = {
      {1920, 1080, {283.2f, 32.4f, 1353.6f, 1015.2f}},
      {1620, 1080, {194.4f, 78.3f, 1231.2f, 923.4f}},  // width cap
      {1280, 720, {188.8f, 21.6f, 902.4f, 676.8f}},
      {1280, 1024, {0, 0, 1280, 1024}},                // too narrow: whole output
      {0, 0, {0, 0, 0, 0}},                            // minimised
      {800, 0, {0, 0, 800, 0}},
  };
  BezelRenderer bezel;
  for (const Case& c : cases) {
    SDL_FRect r = bezel.compute_game_rect(c.w, c.h, kAllOn);
    EXPECT_NEAR(r.x, c.r.x, 0.01f) << c.w << "x" << c.h;
    EXPECT_NEAR(r.y, c.r.y, 0.01f) << c.w << "x" << c.h;
    EXPECT_NEAR(r.w, c.r.w, 0.01f) << c.w << "x" << c.h;
    EXPECT_NEAR(r.h, c.r.h, 0.01f) << c.w << "x" << c.h;
  }
}

TEST(BezelChassis, Pixels) {
  BezelRenderer bezel;
  std::vector<uint32_t> img = {1, 2, 3};
  bezel.bake_chassis(img, 1280, 720);
  ASSERT_EQ(img.size(), 1280u * 720u);
  auto at = [&](int x, int y) { return img[static_cast<size_t>(y) * 1280 + x]; };
  struct Case { int x, y; uint32_t rgba; };
  const Case cases[] = {
      {0, 0, 0x149BC3FF},     {1279, 0, 0xCD2634FF},  {639, 719, 0x149BC3FF}, {640, 719, 0xCD2634FF},
      {640, 360, 0},          {188, 21, 0},           {1091, 698, 0},         {187, 360, 0x14E1FFFF},
      {186, 360, 0x14E1FFFF}, {1092, 360, 0xFF3040FF}, {1095, 360, 0xFF3040FF},
      {640, 20, 0x566071FF},  // glow one pixel above the window
      {640, 10, 0x84879FFF},  // vent stripe above the window, halfway from cyan to red
      {649, 10, 0x0C0F16FF},  // between two vent stripes
      {50, 360, 0x122133FF},  // base colour, left quarter tint, dark row
      // Worked out from the chassis rules at points where one rule meets the next.
      {100, 361, 0x132031FF},   // base colour, light row, left quarter
      {1200, 361, 0x231B22FF},  // right quarter: red and a little green
      {300, 5, 0x0E121BFF},     // above the vents: base colour near the top
      {184, 360, 0x14E1FFFF},   // the cyan strip is four columns wide
      {183, 360, 0x414958FF},   // beside it the glow, 5 from the window
      {1096, 360, 0x414958FF},  // likewise beside the red strip
      {186, 181, 0x14E1FFFF},   {186, 180, 0x515A6BFF},  // the strips stop at a quarter height
      {186, 539, 0x14E1FFFF},   {186, 540, 0x515A6BFF},  // and at three quarters
      {180, 100, 0x303744FF},   {185, 100, 0x4B5464FF}, {1092, 100, 0x566071FF},  // glow 8, 3 and 1 away
      {178, 361, 0x262C38FF},   {177, 361, 0x131D2BFF}, {1101, 361, 0x262C38FF}, {1102, 361, 0x1C1922FF},
      {300, 10, 0x18D6F4FF},    {305, 10, 0x0C0F16FF},  // vent stripe and gap near the left
      {300, 710, 0x18D6F4FF},   {305, 710, 0x0C0F16FF},  // below the window the stripes lean the other way
      {640, 705, 0x84879FFF},   {640, 704, 0x3B4351FF}, {640, 713, 0x0C0F16FF}, {640, 714, 0x0E121AFF},
      {300, 15, 0x0C0F16FF},    {300, 16, 0x414958FF},  // the upper vents end 5 rows above the window
      {168, 10, 0x0C0F16FF},    {167, 10, 0x0E1724FF},  // the vents reach 20 columns past the window
      {1112, 10, 0xFF2E40FF},   {1113, 10, 0x18131AFF},
      {3, 360, 0x149BC3FF},     {4, 360, 0x122236FF},   // the rim: 4 columns, 3 rows
      {1276, 360, 0xCD2634FF},  {1275, 360, 0x271A21FF},
      {640, 2, 0xCD2634FF},     {640, 3, 0x0E121AFF},   {640, 717, 0xCD2634FF}, {640, 716, 0x0C1018FF},
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.rgba) << c.x << "," << c.y;
  EXPECT_NE(at(188, 20), 0u);
  EXPECT_NE(at(1092, 698), 0u);
}

int count_dark_rows(const SoftTarget& t, int x, int height, uint32_t bg) {
  int n = 0;
  for (int y = 0; y < height; ++y) n += t.rgb(x, y) != bg;
  return n;
}

TEST(BezelRender, ScanlinesWithoutBezel) {
  struct Case { int mode; int expect; };
  for (Case c : {Case{1, 210}, Case{2, 160}}) {
    SoftTarget t(200, 500, 255, 255, 255);
    BezelRenderer bezel;
    BezelConfig cfg{false, true, true, c.mode};
    bezel.render(t.renderer, 200, 500, {10, 10, 100, 464}, GameTelemetry{}, cfg, 0);
    EXPECT_EQ(bezel.chassis_tex, nullptr);
    EXPECT_EQ(count_dark_rows(t, 50, 500, 0xFFFFFF), 232);
    EXPECT_NEAR(t.channel(50, 10, 0), c.expect, 1);
    EXPECT_NEAR(t.channel(50, 472, 2), c.expect, 1);
    EXPECT_EQ(t.rgb(50, 11), 0xFFFFFFu);
    EXPECT_EQ(t.rgb(50, 474), 0xFFFFFFu);
    EXPECT_EQ(t.rgb(5, 10), 0xFFFFFFu);   // left of the rectangle
    EXPECT_EQ(t.rgb(0, 0), 0xFFFFFFu);
  }
  SoftTarget off(50, 50, 255, 255, 255);
  BezelRenderer bezel;
  bezel.render(off.renderer, 50, 50, {0, 0, 50, 50}, GameTelemetry{}, {false, true, true, 0}, 0);
  EXPECT_EQ(count_dark_rows(off, 25, 50, 0xFFFFFF), 0);
}

TEST(BezelRender, NullRendererAndEmptyOutputs) {
  BezelRenderer bezel;
  bezel.render(nullptr, 1920, 1080, {0, 0, 10, 10}, GameTelemetry{}, kAllOn, 0);
  EXPECT_EQ(bezel.chassis_tex, nullptr);
  SoftTarget t(16, 16);
  for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 16}, std::pair{16, 0}}) {
    SDL_FRect game = bezel.compute_game_rect(w, h, {true, true, true, 2});
    bezel.render(t.renderer, w, h, game, GameTelemetry{}, {true, true, true, 2}, 0);
  }
  EXPECT_EQ(bezel.chassis_tex, nullptr);
  EXPECT_EQ(count_dark_rows(t, 8, 16, 0), 0);
}

TEST(BezelRender, ActiveDrawsChassisAndBothPanels) {
  SoftTarget t(1920, 1080);
  BezelRenderer bezel;
  SDL_FRect game = bezel.compute_game_rect(1920, 1080, kAllOn);
  bezel.render(t.renderer, 1920, 1080, game, GameTelemetry{}, kAllOn, 0.5f);
  ASSERT_NE(bezel.chassis_tex, nullptr);
  ASSERT_NE(bezel.portrait_tex, nullptr);
  EXPECT_EQ(bezel.portrait_pixels.size(), 224u * 148u);
  // Outer rim of the chassis, cyan on the left and red on the right.
  EXPECT_NEAR(t.channel(1, 540, 1), 155, 3);
  EXPECT_NEAR(t.channel(1918, 540, 0), 205, 3);
  // Top border of the first box of each panel: 8 px in, at 3.2 % of the height.
  EXPECT_GT(t.channel(100, 35, 2), 200);
  EXPECT_LT(t.channel(100, 35, 0), 40);
  EXPECT_GT(t.channel(1750, 35, 0), 200);
  EXPECT_LT(t.channel(1750, 35, 1), 80);
  // The window stays clear.
  EXPECT_EQ(t.rgb(960, 540), 0u);

  bezel.release();
  EXPECT_EQ(bezel.chassis_tex, nullptr);
  EXPECT_EQ(bezel.portrait_tex, nullptr);
  bezel.render(t.renderer, 1920, 1080, game, GameTelemetry{}, kAllOn, 0.6f);
  EXPECT_NE(bezel.chassis_tex, nullptr);
}

TEST(BezelRender, NarrowPanelsAreLeftOut) {
  // 160 x 100 is wide enough for the bezel, but each side leaves less than 48 pixels:
  // the output is the chassis alone.
  SoftTarget t(160, 100);
  BezelRenderer bezel;
  bezel.render(t.renderer, 160, 100, bezel.compute_game_rect(160, 100, kAllOn), GameTelemetry{},
               kAllOn, 0);
  ASSERT_NE(bezel.chassis_tex, nullptr);
  const auto* px = static_cast<const uint8_t*>(t.surface->pixels);
  std::vector<uint8_t> drawn(px, px + 160 * 100 * 4);
  SDL_SetRenderDrawColor(t.renderer, 0, 0, 0, 255);
  SDL_RenderClear(t.renderer);
  const SDL_FRect whole{0, 0, 160, 100};
  tqsdl_render_texture(t.renderer, bezel.chassis_tex, &whole);
  EXPECT_EQ(std::memcmp(drawn.data(), t.surface->pixels, drawn.size()), 0);
  EXPECT_NE(t.rgb(0, 0), 0u);
}

TEST(BezelRender, PortraitRefreshCadence) {
  struct Case { bool hud; int hit_flash; std::vector<float> times; };
  const Case cases[] = {
      {true, 0, {0, 0, 0, 0, 0.04f, 0.04f, 0.04f, 0.04f, 0.08f}},
      {true, 3, {0, 0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f}},
      {false, 3, {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SoftTarget t(1280, 720);
    BezelRenderer bezel;
    BezelConfig cfg = kAllOn;
    cfg.hud = c.hud;
    GameTelemetry tel;
    tel.hit_flash = c.hit_flash;
    SDL_FRect game = bezel.compute_game_rect(1280, 720, cfg);
    for (size_t i = 0; i < c.times.size(); ++i) {
      bezel.render(t.renderer, 1280, 720, game, tel, cfg, static_cast<float>(i) * 0.01f);
      EXPECT_FLOAT_EQ(bezel.last_portrait_time, c.times[i]) << "frame " << i;
    }
  }
}

TEST(BezelRender, SevenSegmentPatterns) {
  enum { a = 1, b = 2, c = 4, d = 8, e = 16, f = 32, g = 64 };
  struct Case { char ch; int lit; };
  const Case cases[] = {
      {'0', a | b | c | d | e | f}, {'1', b | c},         {'I', b | c},     {'2', a | b | d | e | g},
      {'Z', a | b | d | e | g},     {'7', a | b | c},     {'-', g},         {'R', e | g},
      {'V', b | c | d | e | f},     {'S', a | c | d | f | g}, {'N', c | e | g},
      {'A', a | b | c | e | f | g}, {'K', a | b | c | e | f | g}, {'x', a | b | c | e | f | g},
  };
  // Segment centres for a 40 x 80 character at (10, 10): th = 6.8, half height 40.
  const int centre[7][2] = {{30, 13}, {46, 30}, {46, 60}, {30, 86}, {13, 60}, {13, 30}, {30, 50}};
  BezelRenderer bezel;
  for (const Case& k : cases) {
    SoftTarget t(60, 100);
    SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_BLEND);
    bezel.draw_7seg_char(t.renderer, 10, 10, 40, 80, k.ch, 200, 100, 50);
    for (int s = 0; s < 7; ++s) {
      bool lit = t.channel(centre[s][0], centre[s][1], 0) == 200;
      EXPECT_EQ(lit, (k.lit >> s & 1) != 0) << k.ch << " segment " << "abcdefg"[s];
      EXPECT_NE(t.rgb(centre[s][0], centre[s][1]), 0u);  // unlit segments still show dimly
    }
  }
}

}  // namespace

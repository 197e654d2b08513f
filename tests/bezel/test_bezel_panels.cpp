// The side panels' instruments, drawn on a 300 x 1000 panel at one pixel per unit.
// Positions below are worked out from the panel layout: boxes from x 8, 284 wide, text
// scale 1; opaque colours are checked exactly, translucent ones within a few steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <tuple>

#include "bezel/bezel.h"
#include "bezel/bezel_draw.h"
#include "host/sdl_layer.h"
#include "tests/support/soft_target.h"

namespace {

constexpr int kPanelW = 300, kPanelH = 1000;

uint32_t rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

struct Panel {
  SoftTarget t{kPanelW, kPanelH};
  BezelRenderer bezel;

  Panel() { SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_BLEND); }
  void left(const GameTelemetry& tel, bool controls = true, float time = 0) {
    bezel.draw_left_panel(t.renderer, 1, 1, 0, kPanelW, 0, kPanelH, tel, {true, controls, true, 0}, time);
  }
  void right(const GameTelemetry& tel, bool hud = true) {
    bezel.draw_right_panel(t.renderer, 1, 1, 0, kPanelW, 0, kPanelH, tel, {true, true, hud, 0}, 0);
  }
  uint32_t at(float x, float y) const { return t.rgb(int(x), int(y)); }
  // Whether some pixel of the box [x0, x1] x [y0, y1] is within `tol` of `want` in every channel.
  bool somewhere(int x0, int y0, int x1, int y1, uint32_t want, int tol) const {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        bool close = true;
        for (int i = 0; i < 3; ++i)
          close &= std::abs(t.channel(x, y, i) - int(want >> (16 - 8 * i) & 0xFF)) <= tol;
        if (close) return true;
      }
    return false;
  }
};

// ---- layout and boxes ----------------------------------------------------------------

TEST(PanelLayout, PadGapAndTextScale) {
  struct Case {
    float ux, uy, w;
    PanelLayout want;  // pad, bx (from x 100), bw, gap, height (from y 50 to 1050), text scale
  };
  const Case cases[] = {
      {1, 1, 300, {8, 108, 284, 10, 1000, 1}},
      {2, 2, 600, {16, 116, 568, 20, 1000, 2}},     // 2.9 and 3.34: 2
      {2, 3, 600, {16, 116, 568, 30, 1000, 3}},     // 4.35 and 3.34: 3
      {0.25f, 0.25f, 100, {4, 104, 92, 5, 1000, 1}},  // the least pad and gap, and scale 1
      {1, 1, 510, {8, 108, 494, 10, 1000, 1}},      // 1.45 and 2.9: 1
      {2, 2, 372, {16, 116, 340, 20, 1000, 2}},     // 2.9 and exactly 2
      {2, 2, 371, {16, 116, 339, 20, 1000, 1}},     // 2.9 and just under 2: 1
  };
  for (const Case& c : cases) {
    const PanelLayout p = panel_layout(c.ux, c.uy, 100, c.w, 50, 1050);
    SCOPED_TRACE(testing::Message() << c.ux << " " << c.uy << " " << c.w);
    EXPECT_FLOAT_EQ(p.pad, c.want.pad);
    EXPECT_FLOAT_EQ(p.bx, c.want.bx);
    EXPECT_FLOAT_EQ(p.bw, c.want.bw);
    EXPECT_FLOAT_EQ(p.gap, c.want.gap);
    EXPECT_FLOAT_EQ(p.height, c.want.height);
    EXPECT_FLOAT_EQ(p.text_scale, c.want.text_scale);
  }
}

TEST(PanelLayout, BoxFillBorderAndCornerMarks) {
  SoftTarget t(60, 50);
  SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_BLEND);
  draw_box(t.renderer, 10, 10, 40, 30, 200, 100, 50, 20, 30, 40, 255);
  const uint32_t fill = rgb(20, 30, 40), mark = rgb(200, 100, 50);
  const uint32_t edge = rgb(186, 95, 49);  // the border at 235 over the fill
  auto close_to = [&](int x, int y, uint32_t want) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(t.channel(x, y, i) - int(want >> (16 - 8 * i) & 0xFF)) > 2) return false;
    return true;
  };
  EXPECT_EQ(t.rgb(30, 25), fill);
  EXPECT_EQ(t.rgb(12, 25), fill);
  EXPECT_EQ(t.rgb(47, 25), fill);
  for (auto [x, y] : {std::pair{30, 10}, {30, 11}, {30, 38}, {30, 39}, {10, 25}, {11, 25}, {48, 25}, {49, 25}})
    EXPECT_TRUE(close_to(x, y, edge)) << x << "," << y << " " << std::hex << t.rgb(x, y);
  // Marks of 14 x 3 at the top left and bottom right, opaque.
  for (auto [x, y] : {std::pair{10, 12}, {23, 12}, {36, 37}, {49, 39}}) EXPECT_EQ(t.rgb(x, y), mark) << x << "," << y;
  for (auto [x, y] : {std::pair{24, 11}, {10, 13}, {35, 38}, {49, 36}}) EXPECT_NE(t.rgb(x, y), mark) << x << "," << y;
  EXPECT_EQ(t.rgb(9, 25), 0u);
  EXPECT_EQ(t.rgb(50, 25), 0u);

  // A white border over a fill of alpha 0 on black shows the edge's alpha as it stands.
  SoftTarget bare(60, 50);
  SDL_SetRenderDrawBlendMode(bare.renderer, SDL_BLENDMODE_BLEND);
  draw_box(bare.renderer, 10, 10, 40, 30, 255, 255, 255, 90, 90, 90, 0);
  EXPECT_EQ(bare.rgb(30, 25), 0u);
  EXPECT_EQ(bare.rgb(30, 39), rgb(235, 235, 235));
  EXPECT_EQ(bare.rgb(10, 12), rgb(255, 255, 255));
}

// Discs are strips of half-width sqrt(r^2 - l^2); circles join n points from angle 0;
// text is the debug font enlarged by whole pixels, opaque whatever alpha it is given,
// and leaves the render scale at 1.
TEST(PanelLayout, DiscCircleAndText) {
  const uint32_t c = rgb(200, 100, 50);
  SoftTarget t(120, 80);
  SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_BLEND);
  bezel_disc(t.renderer, 30, 30, 10, {200, 100, 50, 255});
  for (auto [x, y, lit] : {std::tuple{39, 30, true}, {41, 30, false}, {30, 39, true}, {30, 41, false},
                           {35, 38, true}, {37, 38, false}, {24, 22, true}, {23, 22, false}})
    EXPECT_EQ(t.rgb(x, y) == c, lit) << "disc " << x << "," << y;

  // Four segments: a diamond through (110, 30), (90, 50), (70, 30), (90, 10), and no more.
  // Each side is looked for within a pixel of its middle, where rounding may put it.
  bezel_circle(t.renderer, 90, 30, 20, 4, {200, 100, 50, 255});
  const auto near = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (t.rgb(x + dx, y + dy) == c) return true;
    return false;
  };
  for (auto [x, y, lit] : {std::tuple{100, 40, true}, {80, 40, true}, {80, 20, true}, {100, 20, true},
                           {90, 30, false}, {80, 30, false}, {100, 30, false}})
    EXPECT_EQ(near(x, y), lit) << "circle " << x << "," << y;

  SoftTarget text(80, 30), font(40, 10);
  SDL_SetRenderDrawBlendMode(text.renderer, SDL_BLENDMODE_BLEND);
  bezel_text(text.renderer, 10, 6, 2, {200, 100, 50, 100}, "Hi");
  bezel_fill(text.renderer, 0, 0, 1, 1, {255, 255, 255, 255});
  SDL_SetRenderDrawColor(font.renderer, 200, 100, 50, 255);
  tqsdl_debug_text(font.renderer, 0, 0, "Hi");
  int inked = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      ASSERT_EQ(text.rgb(10 + x, 6 + y), font.rgb(x / 2, y / 2)) << x << "," << y;
      inked += font.rgb(x / 2, y / 2) == c;
    }
  EXPECT_GT(inked, 0);
  EXPECT_EQ(text.rgb(1, 1), 0u) << "the scale is back to 1";
  EXPECT_EQ(text.rgb(0, 0), rgb(255, 255, 255));
}

// ---- left panel ----------------------------------------------------------------------

// The stick: centre (76.16, 151.2), R 46.86, knob radius 15.93; sampled half a knob
// radius below and right of where the knob should be.
TEST(LeftPanel, StickKnobFollowsTheDirections) {
  const uint32_t released = rgb(35, 180, 255), pushed = rgb(110, 250, 255);
  struct Case {
    const char* what;
    bool up, down, left, right;
    float kx, ky;
    uint32_t knob;
  };
  const Case cases[] = {
      {"centred", false, false, false, false, 76.16f, 151.2f, released},
      {"all four cancel out", true, true, true, true, 76.16f, 151.2f, released},
      {"up", true, false, false, false, 76.16f, 122.15f, pushed},
      {"left and right cancel, up stays", true, false, true, true, 76.16f, 122.15f, pushed},
      {"down and right: a diagonal of the same length", false, true, false, true, 96.7f, 171.75f, pushed},
      {"left", false, false, true, false, 47.11f, 151.2f, pushed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Panel p;
    GameTelemetry tel;
    tel.up = c.up, tel.down = c.down, tel.left = c.left, tel.right = c.right;
    p.left(tel);
    EXPECT_EQ(p.at(c.kx + 8, c.ky + 8), c.knob);
    if (c.knob == pushed) {
      EXPECT_NE(p.at(76.16f + 8, 151.2f + 8), released) << "the centre is left";
    }
  }
  Panel off;
  off.left(GameTelemetry{}, false);
  EXPECT_NE(off.at(76.16f + 8, 151.2f + 8), released) << "controls off: no stick";
}

TEST(LeftPanel, ButtonsLightOneByOne) {
  // Unit 22.72 from (209.64, 118.8); start and coin are 0.72 as large. Sampled clear of the label.
  struct Button {
    bool GameTelemetry::*lit;
    float ex, ey, r;
  };
  const Button buttons[] = {
      {&GameTelemetry::button1, 178.97f, 92.67f, 22.72f}, {&GameTelemetry::button2, 240.31f, 92.67f, 22.72f},
      {&GameTelemetry::button3, 178.97f, 147.2f, 22.72f}, {&GameTelemetry::button4, 240.31f, 147.2f, 22.72f},
      {&GameTelemetry::start, 178.97f, 194.91f, 16.36f},  {&GameTelemetry::coin, 240.31f, 194.91f, 16.36f},
  };
  for (const Button& pressed : buttons) {
    Panel p;
    GameTelemetry tel;
    tel.*pressed.lit = true;
    p.left(tel);
    for (const Button& b : buttons) {
      const uint32_t seen = p.at(b.ex + 0.6f * b.r, b.ey + 0.4f * b.r);
      if (&b == &pressed)
        EXPECT_EQ(seen, rgb(130, 255, 255)) << b.ex << "," << b.ey;
      else
        EXPECT_LT(seen >> 16, 60u) << b.ex << "," << b.ey;
    }
  }
  Panel off;
  GameTelemetry all;
  all.button1 = all.start = true;
  off.left(all, false);
  EXPECT_LT(off.at(178.97f + 13.6f, 92.67f + 9.1f) >> 16, 60u) << "controls off: no buttons";
}

// Segment centres of a digit at x0 (stage 91.04, zone 192.88): 36.56 x 65.28 from y 303.36.
constexpr float kSegment[7][2] = {{18.28f, 3.1f},  {33.45f, 17.87f}, {33.45f, 47.41f}, {18.28f, 62.17f},
                                  {3.1f, 47.41f},  {3.1f, 17.87f},   {18.28f, 32.64f}};

int lit_segments(const Panel& p, float x0, uint32_t colour) {
  int lit = 0;
  for (int s = 0; s < 7; ++s) lit |= (p.at(x0 + kSegment[s][0], 303.36f + kSegment[s][1]) == colour) << s;
  return lit;
}

TEST(LeftPanel, StageDigitAndZoneLetter) {
  enum { a = 1, b = 2, c = 4, d = 8, e = 16, f = 32, g = 64 };
  const uint32_t stage_colour = rgb(40, 245, 255), zone_colour = rgb(0, 255, 210);
  struct Case {
    int stage, zone;
    int stage_lit, zone_lit;
    bool prime;
  };
  const Case cases[] = {
      {0, 0, b | c, a | b | c | e | f | g, false},          // stage 0 shows 1; zone A
      {9, 26, a | b | c, a | b | d | e | g, true},          // stage 9 shows 7; Z'
      {4, 27, b | c | f | g, b | c | d | e | f, true},      // V'
      {2, 10, a | b | d | e | g, a | b | c | e | f | g, false},  // K has no pattern of its own
      {1, 40, b | c, a | b | c | e | f | g, false},          // no such zone: A without the mark
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.zone);
    Panel p;
    GameTelemetry tel;
    tel.stage_level = k.stage;
    tel.zone = k.zone;
    p.left(tel);
    EXPECT_EQ(lit_segments(p, 91.04f, stage_colour), k.stage_lit);
    EXPECT_EQ(lit_segments(p, 192.88f, zone_colour), k.zone_lit);
    EXPECT_EQ(p.at(233.5f, 310) == zone_colour, k.prime);
  }
}

// Life pips from (16, 436.9), 44.67 apart; gauge rows from y 477.42, 47.67 apart, their ten
// segments from x 139.28, 14.67 apart.
float pip_x(int i) { return 36 + 44.667f * float(i); }
float segment_x(int k) { return 145.6f + 14.672f * float(k); }
float row_y(int row) { return 487.42f + 47.667f * float(row); }

TEST(LeftPanel, LifePipsAndGauges) {
  const uint32_t pip = rgb(0, 235, 255);
  struct Case {
    const char* what;
    std::function<void(GameTelemetry&)> set;
    int pips;
    int lit[4];           // segments lit in SHIELD, SHOT, BOMB, ARM
    uint32_t shield;      // the SHIELD gauge's colour
  };
  const uint32_t weak = rgb(50, 240, 135), mid = rgb(170, 235, 255), strong = rgb(255, 215, 55);
  const Case cases[] = {
      {"nothing", [](GameTelemetry&) {}, 3, {0, 0, 0, 0}, weak},
      {"shield 6 with arm 3", [](GameTelemetry& t) { t.shield = 6, t.arm = 3; }, 3, {5, 0, 0, 2}, weak},
      {"arm 5", [](GameTelemetry& t) { t.shield = 12, t.arm = 5, t.lives = 2; }, 2, {10, 0, 0, 4}, mid},
      {"arm 10", [](GameTelemetry& t) { t.shield = 1, t.arm = 10, t.lives = 9; }, 6, {1, 0, 0, 7}, strong},
      {"shot 24, bomb 13", [](GameTelemetry& t) { t.shot = 24, t.bomb_level = 13, t.lives = 0; }, 0, {0, 10, 10, 0},
       weak},
      {"shot 1, bomb 6", [](GameTelemetry& t) { t.shot = 1, t.bomb_level = 6, t.arm = -4; }, 3, {0, 1, 5, 0}, weak},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Panel p;
    GameTelemetry tel;
    c.set(tel);
    p.left(tel);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.at(pip_x(i), 447) == pip, i < c.pips) << "pip " << i;
    const uint32_t colour[4] = {c.shield, rgb(255, 90, 90), rgb(80, 235, 110), rgb(70, 190, 255)};
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 10; ++k)
        EXPECT_EQ(p.at(segment_x(k), row_y(row)) == colour[row], k < c.lit[row]) << "row " << row << " segment " << k;
  }
}

// The ship at (172.72, 860.5), scale 1.919, time 0: its centre line runs along y 860.5; the
// inner shield ring crosses x 253-260 between y 866 and 872, clear of the hull.
TEST(LeftPanel, ShipBlinksAndShowsItsShield) {
  const uint32_t cyan = rgb(37, 213, 237), red = rgb(235, 102, 103);  // at alpha 235 on the box
  struct Case {
    int blink, shield, arm;
    uint32_t body;
    uint32_t ring;  // 0: no ring
  };
  const Case cases[] = {
      {0, 0, 12, cyan, 0},
      {3, 0, 0, cyan, 0},
      {4, 0, 0, red, 0},
      {7, 0, 0, red, 0},
      {8, 0, 0, cyan, 0},
      {13, 0, 0, red, 0},
      {0, 4, 3, cyan, rgb(53, 213, 129)},
      {0, 4, 7, cyan, rgb(151, 196, 213)},
      {0, 4, 10, cyan, rgb(214, 181, 53)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blink " << c.blink << " shield " << c.shield << " arm " << c.arm);
    Panel p;
    GameTelemetry tel;
    tel.blink = c.blink;
    tel.shield = c.shield;
    tel.arm = c.arm;
    p.left(tel);
    EXPECT_TRUE(p.somewhere(189, 859, 191, 862, c.body, 4));
    EXPECT_FALSE(p.somewhere(189, 859, 191, 862, c.body == cyan ? red : cyan, 4));
    for (uint32_t ring : {rgb(53, 213, 129), rgb(151, 196, 213), rgb(214, 181, 53)})
      EXPECT_EQ(p.somewhere(253, 866, 260, 872, ring, 4), ring == c.ring) << std::hex << ring;
  }
}

// ---- right panel ---------------------------------------------------------------------

// The minimap: nodes at (26 + 41.33 L, 151.92 + (k - L / 2) 30.83) for node k of level L.
TEST(RightPanel, MinimapShowsTheRouteAndTheCurrentZone) {
  Panel p;
  GameTelemetry tel;
  tel.visited = 1u << 0 | 1u << 2 | 1u << 5 | 1u << 21;
  tel.zone = 5;
  p.right(tel);
  const uint32_t gold = rgb(255, 195, 55), current = rgb(255, 245, 190);
  EXPECT_EQ(p.at(26, 152), gold) << "zone 0";
  // Zone 21, the first node of the last level at (274, 59.42), radius 6.94: near its lower edge.
  EXPECT_EQ(p.at(274, 59.42f + 5.5f), gold) << "zone 21";
  EXPECT_NE(p.at(274, 59.42f + 8), gold) << "below zone 21";
  EXPECT_EQ(p.at(67.33f, 167.33f), gold) << "zone 2";
  EXPECT_EQ(p.at(108.67f, 182.75f), current) << "zone 5";
  for (const auto& n : {std::pair{67.33f, 136.5f}, std::pair{108.67f, 151.92f}, std::pair{150.0f, 167.33f}}) {
    EXPECT_NE(p.at(n.first, n.second), gold) << n.first << "," << n.second;
    EXPECT_LT(p.at(n.first, n.second) >> 16, 130u) << n.first << "," << n.second;
  }
  // Branches: 0 to 2 gold (both visited); out of zone 5 in the current-zone red; 0 to 1 dark.
  EXPECT_TRUE(p.somewhere(45, 158, 48, 161, rgb(255, 200, 65), 2));
  EXPECT_TRUE(p.somewhere(128, 188, 131, 192, rgb(235, 65, 79), 6));
  EXPECT_FALSE(p.somewhere(45, 142, 48, 146, rgb(255, 200, 65), 40));
}

// Radar area from (8, 292), 284 x 346: the stage bar at y 554.96, 268 wide from x 16; the
// boss bar's 14 segments from x 20, 18.71 apart, around y 601.
TEST(RightPanel, StageBarAndBossSegments) {
  struct Case {
    const char* what;
    float progress;
    bool boss;
    float fraction;
    int hit_flash;
    int lit;
  };
  const Case cases[] = {
      {"no boss", 0.25f, false, 0.7f, 0, 0},
      {"0.7 of the boss", 1, true, 0.7f, 0, 10},
      {"a scratch left", 1, true, 0.0001f, 0, 1},
      {"untouched", 1, true, 1, 0, 14},
      {"hit", 1, true, 0.5f, 3, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Panel p;
    GameTelemetry tel;
    tel.progress = c.progress;
    tel.boss_active = c.boss;
    tel.boss_fraction = c.fraction;
    tel.hit_flash = c.hit_flash;
    p.right(tel);
    const uint32_t bar = rgb(40, 220, 255);
    EXPECT_EQ(p.at(20, 557), bar);
    EXPECT_EQ(p.at(16 + 268 * c.progress - 3, 557), bar);
    if (c.progress < 1) {
      EXPECT_NE(p.at(16 + 268 * c.progress + 3, 557), bar);
    }
    for (int k = 0; k < 14; ++k) {
      const uint32_t colour = c.hit_flash ? rgb(255, 255, 255) : rgb(255, 45 + 175 * k / 13, 30 + 30 * k / 13);
      EXPECT_EQ(p.at(28.36f + 18.714f * float(k), 601.7f) == colour, k < c.lit) << "segment " << k;
    }
  }
}

TEST(RightPanel, HudOffLeavesOnlyTheBoxesAndTheirTexts) {
  Panel p;
  p.bezel.ensure_textures(p.t.renderer);
  GameTelemetry tel;
  tel.visited = 1;
  tel.progress = 1;
  tel.boss_active = true;
  tel.boss_fraction = 1;
  p.right(tel, false);
  EXPECT_NE(p.at(26, 152), rgb(255, 245, 190)) << "no minimap";
  EXPECT_NE(p.at(20, 557), rgb(40, 220, 255)) << "no stage bar";
  EXPECT_NE(p.at(28.36f, 601.7f), rgb(255, 45, 30)) << "no boss bar";
  EXPECT_EQ(p.bezel.last_portrait_time, -1.0f) << "no portrait";
  p.right(tel, true);
  EXPECT_EQ(p.at(26, 152), rgb(255, 245, 190));
  EXPECT_EQ(p.bezel.last_portrait_time, 0.0f);
}

}  // namespace

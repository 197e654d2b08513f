/*
 * Tests the boss table, the mapping from zones to its rows, and the portrait renderer. Small
 * helpers recompute the backdrop, grid and scan line with the same truncating arithmetic the
 * renderer is expected to use, so single pixels can be compared exactly. Other tests render two
 * portraits that differ in one input and compare them, which shows what that input may change. The
 * last test compares the designs with stored BMP files within a tolerance.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bezel/boss_assets.h"
#include "tests/support/fixtures.h"

namespace {

constexpr int kW = 224, kH = 148;

// Pixels are packed as RGBA with red in the top byte; the low byte is an opaque alpha.
uint32_t rgb(uint32_t rrggbb) { return rrggbb << 8 | 0xFFu; }
// Channel i counts from the top byte: 0 is red, 1 green, 2 blue. The shift binds tighter than the
// mask, so the byte is moved down first.
int ch(uint32_t c, int i) { return static_cast<int>(c >> (24 - 8 * i) & 0xFF); }

// The starting colour has alpha 04, so a pixel the renderer never wrote cannot equal an expected
// colour, whose alpha is FF.
struct Portrait {
  std::vector<uint32_t> px = std::vector<uint32_t>(kW * kH, 0x01020304u);
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * kW + x]; }
};

// The id is a plain int so that tests can pass values outside the table; render casts it to
// BossId.
struct Inputs {
  int id = 10;
  float t = 0;
  bool active = false;
  float hp = 1;
  bool flash = false, dying = false;
};

Portrait render(const Inputs& in) {
  Portrait p;
  tq_boss_render_portrait(p.px.data(), kW, kH, static_cast<BossId>(in.id), in.t, in.active, in.hp,
                          in.flash, in.dying);
  return p;
}

// The backdrop of row y as the portrait frame defines it.
uint32_t backdrop(int y) {
  // Row 0 starts at (10, 14, 28). Being a multiple of 4 it is then darkened to 8.8, 12.32 and
  // 24.64, which truncate to 080C18.
  float p = static_cast<float>(y) / kH;
  int c[3] = {static_cast<int>(10 + 8 * p), static_cast<int>(14 - 4 * p), static_cast<int>(28 - 6 * p)};
  if (y % 4 == 0)
    for (int& v : c) v = static_cast<int>(static_cast<float>(v) * 0.88f);
  return static_cast<uint32_t>(c[0]) << 24 | c[1] << 16 | c[2] << 8 | 0xFF;
}

// Moves each channel from dst toward src by a and truncates the sum: 40 over 10 at 0.25 is 17.5,
// stored as 17. Rounding instead would put the exact comparisons off by one.
uint32_t mix(uint32_t src, uint32_t dst, float a) {
  uint32_t out = 0xFF;
  for (int i = 0; i < 3; ++i) {
    int v = static_cast<int>(static_cast<float>(ch(src, i) - ch(dst, i)) * a + static_cast<float>(ch(dst, i)));
    out |= static_cast<uint32_t>(v) << (24 - 8 * i);
  }
  return out;
}

// The scaled source is truncated before it is added, and the sum stops at 255 so that a channel
// cannot spill into its neighbour.
uint32_t add(uint32_t src, uint32_t dst, float a) {
  uint32_t out = 0xFF;
  for (int i = 0; i < 3; ++i) {
    int v = std::min(255, ch(dst, i) + static_cast<int>(static_cast<float>(ch(src, i)) * a));
    out |= static_cast<uint32_t>(v) << (24 - 8 * i);
  }
  return out;
}

// Column 2 holds only backdrop, grid rows and the scan line for the designs used here.
uint32_t column2(int y, int scan_row, uint32_t accent) {
  uint32_t v = backdrop(y);
  // Grid rows are 18, 42, 66 and so on. The grid is mixed in before the scan line is added, and
  // the order shows at t = 1, where row 42 is both.
  if (y >= 18 && (y - 18) % 24 == 0) v = mix(rgb(0x28344E), v, 0.25f);
  if (y == scan_row) v = add(accent, v, 0.22f);
  return v;
}

TEST(BossTable, RowsAndAccents) {
  const uint32_t accents[kBossCount] = {0x58B8FFFF, 0xFF9922FF, 0x38D4FFFF, 0xFF3E2EFF, 0xE8A838FF,
                                        0xD8E4F8FF, 0xFFDD33FF, 0xF066FFFF, 0xD48838FF, 0x36E088FF,
                                        0x78C8FFFF, 0x6699DDFF, 0xFF55BBFF, 0xFF3322FF, 0x44BBFFFF,
                                        0xFF7788FF, 0xFF2848FF};
  for (int i = 0; i < kBossCount; ++i) {
    EXPECT_EQ(static_cast<int>(kBossTable[i].id), i);
    EXPECT_EQ(kBossTable[i].accent, accents[i]) << i;
    ASSERT_NE(kBossTable[i].name, nullptr);
    ASSERT_NE(kBossTable[i].species, nullptr);
    EXPECT_GT(std::string(kBossTable[i].name).size(), 0u);
    EXPECT_GT(std::string(kBossTable[i].species).size(), 0u);
    // The boss box at 1280 x 720 holds 20 glyphs a line.
    EXPECT_LE(std::string(kBossTable[i].species).size(), 20u) << kBossTable[i].species;
  }
}

// Results are compared by address, so the function has to return a pointer into kBossTable itself.
// Zones outside 0 to 27 fall back to row 0, unlike portrait ids, where a number outside the table
// draws the last design.
TEST(BossTable, ZoneMap) {
  // Level by level of the route: 1, 2, 3, 4, 5, 6 and 7 zones.
  const int rows[28] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 7, 8, 9, 8, 9, 9,
                        10, 11, 12, 10, 11, 12, 13, 14, 14, 15, 15, 16, 16};
  for (int zone = 0; zone < 28; ++zone) EXPECT_EQ(tq_boss_for_zone(zone), &kBossTable[rows[zone]]) << "zone " << zone;
  for (int zone : {28, -1, 1 << 30, INT32_MIN}) EXPECT_EQ(tq_boss_for_zone(zone), &kBossTable[0]) << "zone " << zone;
}

TEST(Portrait, TinyOrMissingBufferIsLeftAlone) {
  for (auto [w, h] : {std::pair{4, 148}, std::pair{224, 4}, std::pair{0, 0}}) {
    // The buffer keeps its full size even when a tiny width or height is passed, so a stray write
    // would land in checked memory.
    std::vector<uint32_t> px(kW * kH, 0xDEADBEEFu);
    tq_boss_render_portrait(px.data(), w, h, BossId::armoured_fish, 1, true, 0.1f, true, false);
    for (uint32_t p : px) ASSERT_EQ(p, 0xDEADBEEFu);
  }
  tq_boss_render_portrait(nullptr, kW, kH, BossId::armoured_fish, 1, true, 0.1f, false, false);
}

TEST(Portrait, BackdropGridAndScanLine) {
  struct Case { float t; int scan_row; };
  // The scan row is 42 * t modulo the height of 148, truncated: t = 4 gives 168 - 148 = 20.
  for (Case c : {Case{0, 0}, Case{1, 42}, Case{4, 20}, Case{2.5f, 105}}) {
    Portrait p = render({.id = 10, .t = c.t});
    for (int y = 0; y < kH; ++y)
      ASSERT_EQ(p.at(2, y), column2(y, c.scan_row, rgb(0x78C8FF))) << "t " << c.t << " row " << y;
  }
  EXPECT_EQ(backdrop(0), rgb(0x080C18));
  EXPECT_EQ(backdrop(1), rgb(0x0A0D1B));
}

TEST(Portrait, CornerBracketsFollowBossActive) {
  const uint32_t row4 = backdrop(4);
  EXPECT_EQ(render({.id = 10}).at(8, 4), mix(rgb(0x783E4A), row4, 0.85f));
  EXPECT_EQ(render({.id = 10, .active = true}).at(8, 4), mix(rgb(0xFF4650), row4, 0.85f));
  Portrait p = render({.id = 10});
  // This pixel is on the upright arm of the bottom right bracket, whose corner is at (219, 143).
  // Row 136 is 7 pixels above it, within the arm's reach.
  EXPECT_EQ(p.at(kW - 5, kH - 12), mix(rgb(0x783E4A), backdrop(kH - 12), 0.85f));
  // Each arm reaches 9 pixels from its corner.
  EXPECT_EQ(p.at(13, 4), mix(rgb(0x783E4A), row4, 0.85f));
  EXPECT_EQ(p.at(14, 4), row4);
  EXPECT_EQ(p.at(4, 13), mix(rgb(0x783E4A), backdrop(13), 0.85f));
  EXPECT_EQ(p.at(4, 14), backdrop(14));
}

TEST(Portrait, LowHealthWarningTintsEvenRows) {
  const float t = 0.1f;  // sin(1.4) > 0: the flicker is strong
  // Column 2 is free of the creature, so a difference between the two pictures there comes from
  // the warning alone. The limit lies somewhere above 0.2 and no higher than 0.3.
  Portrait healthy = render({.id = 3, .t = t, .active = true, .hp = 0.3f});
  Portrait low = render({.id = 3, .t = t, .active = true, .hp = 0.2f});
  for (int y = 0; y < kH; ++y) {
    if (y % 2 == 0)
      EXPECT_NE(low.at(2, y), healthy.at(2, y)) << y;
    else
      EXPECT_EQ(low.at(2, y), healthy.at(2, y)) << y;
  }
  // Whole pictures are compared here: no warning appears at zero health or while the boss is
  // inactive.
  EXPECT_EQ(render({.id = 3, .t = t, .active = true, .hp = 0}).px, healthy.px);
  EXPECT_EQ(render({.id = 3, .t = t, .active = false, .hp = 0.2f}).px,
            render({.id = 3, .t = t, .active = false, .hp = 0.3f}).px);
}

// Health of 0.1 would bring up the warning on a living boss. Equal pictures at 0.1 and 0.6 show
// that dying suppresses it, and the redder centre shows the glow that takes its place.
TEST(Portrait, DyingShowsOnlyTheDeathGlow) {
  const float t = 0.1f;
  Portrait dying_low = render({.id = 3, .t = t, .active = true, .hp = 0.1f, .dying = true});
  Portrait dying = render({.id = 3, .t = t, .active = true, .hp = 0.6f, .dying = true});
  EXPECT_EQ(dying_low.px, dying.px);
  Portrait alive = render({.id = 3, .t = t, .active = true, .hp = 0.6f});
  EXPECT_NE(dying.px, alive.px);
  EXPECT_GT(ch(dying.at(kW / 2, kH / 2), 0), ch(alive.at(kW / 2, kH / 2), 0));
}

// At t = 0.5 the scan line is on row 21, so it touches none of the rows sampled here.
TEST(Portrait, HitFlashLightensShapesNotBackdrop) {
  Portrait plain = render({.id = 4, .t = 0.5f, .active = true, .hp = 0.8f});
  Portrait flash = render({.id = 4, .t = 0.5f, .active = true, .hp = 0.8f, .flash = true});
  EXPECT_EQ(flash.at(2, 1), plain.at(2, 1));      // backdrop only
  EXPECT_NE(flash.at(2, 18), plain.at(2, 18));    // grid row, lightened
  for (int i = 0; i < 3; ++i)                      // middle of the body
    EXPECT_GT(ch(flash.at(kW / 2, kH / 2), i), ch(plain.at(kW / 2, kH / 2), i));
}

TEST(Portrait, IdsOutsideTheTableDrawTheLastDesign) {
  const Inputs base{.t = 1.3f, .active = true, .hp = 0.5f};
  Inputs last = base, big = base, negative = base;
  last.id = 16;
  big.id = 99;
  negative.id = -3;
  EXPECT_EQ(render(big).px, render(last).px);
  Portrait neg = render(negative);
  EXPECT_NE(neg.px, render(last).px);  // same creature, row 0's accent for halo and scan line
  // 42 * 1.3 = 54.6 puts the scan line on row 54, which is not a grid row, so column 2 shows the
  // accent over bare backdrop.
  const int scan = static_cast<int>(fmodf(42 * 1.3f, kH));
  EXPECT_EQ(neg.at(2, scan), column2(scan, scan, rgb(0x58B8FF)));
  EXPECT_EQ(render(last).at(2, scan), column2(scan, scan, rgb(0xFF2848)));
}

// Each design at the preview's moment against its reference image in tests/fixtures/bezel.
// TQ_UPDATE_REFERENCES=1 rewrites the references (look at them before committing).
TEST(Portrait, DesignsMatchReferenceImages) {
  const std::string fixtures = tq_test::fixture_dir();
  // Only the variable's presence is tested; setting it to 0 also rewrites the images.
  const bool update = std::getenv("TQ_UPDATE_REFERENCES") != nullptr;
  for (int id = 0; id < kBossCount; ++id) {
    Portrait p = render({.id = id, .t = 1.4f, .active = true, .hp = 0.7f});
    char path[512];
    std::snprintf(path, sizeof path, "%s/bezel/portrait_%02d.bmp", fixtures.c_str(), id);
    // The surface borrows p's pixels without copying them, so p must stay alive until the
    // conversion below. Freeing the surface leaves the vector's memory alone.
    SDL_Surface* mine = SDL_CreateRGBSurfaceWithFormatFrom(p.px.data(), kW, kH, 32, kW * 4,
                                                           SDL_PIXELFORMAT_RGBA8888);
    ASSERT_NE(mine, nullptr);
    SDL_Surface* rgb24 = SDL_ConvertSurfaceFormat(mine, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(mine);
    ASSERT_NE(rgb24, nullptr);
    if (update) {
      ASSERT_EQ(SDL_SaveBMP(rgb24, path), 0) << path;
    }
    // In update mode this reads back the file just written, so the comparison then proves only
    // that saving and loading work.
    SDL_Surface* loaded = SDL_LoadBMP(path);
    ASSERT_NE(loaded, nullptr) << path << ": " << SDL_GetError();
    SDL_Surface* ref = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(ref->w, kW);
    ASSERT_EQ(ref->h, kH);
    // Allow a few pixels of single-precision drift between maths libraries.
    int off = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW * 3; ++x) {
        int a = static_cast<uint8_t*>(rgb24->pixels)[y * rgb24->pitch + x];
        int b = static_cast<uint8_t*>(ref->pixels)[y * ref->pitch + x];
        // This counts channel bytes, not pixels: one pixel wrong in all three channels adds 3. The
        // limit of 16 thus allows five such pixels in a design.
        off += std::abs(a - b) > 2;
      }
    EXPECT_LE(off, 16) << "design " << id;
    SDL_FreeSurface(ref);
    SDL_FreeSurface(rgb24);
  }
}

}  // namespace

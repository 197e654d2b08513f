/*
 * Links zones to bosses and paints the animated boss portrait into a caller's pixel buffer. The
 * picture is built in layers, each over the last: backdrop, grid, glow, the creature from
 * draw_portrait_design, a moving scan line, corner brackets and finally a dying or low-health
 * effect. Motion comes from the time argument, and the functions here keep no state between calls.
 */
#include "bezel/boss_assets.h"

#include <algorithm>
#include <cmath>

#include "bezel/portrait_canvas.h"
#include "bezel/portrait_designs.h"

// Rows must stay in the numeric order of BossId, because tq_boss_render_portrait uses the id as an
// index. The last field is the accent colour as RRGGBBAA.
const BossInfo kBossTable[kBossCount] = {
    {BossId::armoured_fish, "GRAVEL MAW", "PLATED REEF HUNTER", 0x58B8FFFF},
    {BossId::tentacle_fan_warm, "EMBER CROWN", "FIRE-FAN POLYP", 0xFF9922FF},
    {BossId::tentacle_fan_cold, "FROST CROWN", "ICE-FAN POLYP", 0x38D4FFFF},
    {BossId::clawed_crustacean, "RED TALON", "SIEGE CRUSTACEAN", 0xFF3E2EFF},
    {BossId::toothed_oval_fish, "BRASS JAW", "TOOTHED OVAL FISH", 0xE8A838FF},
    {BossId::cone_cephalopod, "IVORY LANCE", "CONE CEPHALOPOD", 0xD8E4F8FF},
    {BossId::lure_fish, "LANTERN", "DEEP LURE FISH", 0xFFDD33FF},
    {BossId::spiral_shell, "VORTEX SHELL", "SPIRAL MOLLUSC", 0xF066FFFF},
    {BossId::segmented_crawler, "RUST CRAWLER", "ARMOURED ISOPOD", 0xD48838FF},
    {BossId::punching_crustacean, "HAMMERHAND", "STRIKER SHRIMP", 0x36E088FF},
    {BossId::disc_fish, "HALO DISC", "SAIL-FIN ORB", 0x78C8FFFF},
    {BossId::t_headed_fish, "ANVIL HEAD", "T-SKULL SHARK", 0x6699DDFF},
    {BossId::stalked_slug, "BLOOM SLUG", "STALKED NUDIBRANCH", 0xFF55BBFF},
    {BossId::block_whale, "IRON WHALE", "BLOCK-HEAD WHALE", 0xFF3322FF},
    {BossId::winged_flat_fish, "SKY MANTLE", "WINGED RAY", 0x44BBFFFF},
    {BossId::long_jawed_fish, "SPEAR JAW", "LONG-SNOUT PIKE", 0xFF7788FF},
    {BossId::bead_chain, "CORAL CHAIN", "BEADED SEA SERPENT", 0xFF2848FF},
};

// Row of kBossTable for each zone. Some bosses serve several zones: 6 and 8 both lead to row 6,
// LANTERN.
const int32_t kZoneMap[28] = {0,  1,  2,  3,  4,  5,  6,  7,  6,  7,  8,  9,  8,  9,
                              9,  10, 11, 12, 10, 11, 12, 13, 14, 14, 15, 15, 16, 16};

// The unsigned cast turns negative zones into huge numbers, so one comparison rejects both sides:
// -1 and 28 both give row 0. The result is never null and points into the static table, so callers
// must not free it.
const BossInfo* tq_boss_for_zone(int zone) {
  return &kBossTable[static_cast<unsigned>(zone) <= 27u ? kZoneMap[zone] : 0];
}

namespace {

// Appends an opaque alpha byte: 0x28344E becomes 0x28344EFF.
constexpr uint32_t rgb(uint32_t rrggbb) { return rrggbb << 8 | 0xFFu; }

void draw_backdrop(uint32_t* pixels, int w, int h) {
  for (int y = 0; y < h; ++y) {
    float p = std::min(1.0f, static_cast<float>(y) / static_cast<float>(h));
    int ch[3] = {static_cast<int>(10 + 8 * p), static_cast<int>(14 - 4 * p),
                 static_cast<int>(28 - 6 * p)};
    // Darkening one row in four gives the backdrop faint stripes; the top row goes from 10, 14, 28
    // to 8, 12, 24.
    if (y % 4 == 0)
      for (int& v : ch) v = static_cast<int>(static_cast<float>(v) * 0.88f);
    uint32_t v = static_cast<uint32_t>(ch[0]) << 24 | static_cast<uint32_t>(ch[1]) << 16 |
                 static_cast<uint32_t>(ch[2]) << 8 | 0xFFu;
    // Overwrites whole rows, so the buffer needs no clearing beforehand.
    std::fill(pixels + static_cast<size_t>(y) * w, pixels + static_cast<size_t>(y + 1) * w, v);
  }
}

void draw_grid(Canvas& c, int w, int h) {
  constexpr uint32_t kGrid = rgb(0x28344E);
  if (w > 18)
    for (int x = 18; x < w; x += 24) c.line(x, 0, x, h, kGrid, 0.25f, false);
  if (h > 18)
    for (int y = 18; y < h; y += 24) c.line(0, y, w, y, kGrid, 0.25f, false);
}

void draw_brackets(Canvas& c, int w, int h, bool boss_active) {
  uint32_t col = rgb(boss_active ? 0xFF4650 : 0x783E4A);
  const float r = static_cast<float>(w - 5), b = static_cast<float>(h - 5);
  struct Corner { float x, y, dx, dy; };
  // The signs of dx and dy point each bracket's arms inwards from its corner, which lies 4 pixels
  // in from the edges.
  const Corner corners[] = {{4, 4, 9, 9}, {r, 4, -9, 9}, {4, b, 9, -9}, {r, b, -9, -9}};
  for (const Corner& k : corners) {
    c.line(k.x, k.y, k.x + k.dx, k.y, col, 0.85f, false);
    c.line(k.x, k.y, k.x, k.y + k.dy, col, 0.85f, false);
  }
}

}  // namespace

void tq_boss_render_portrait(uint32_t* pixels, int w, int h, BossId id, float t, bool boss_active,
                             float hp_fraction, bool hit_flash, bool dying) {
  // Below 5 pixels, w - 5 or h - 5 would put bracket corners at negative positions.
  if (!pixels || w < 5 || h < 5) return;
  Canvas canvas{pixels, w, h, hit_flash};
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const int raw = static_cast<int>(id);
  // The clamp keeps the table read in bounds for an id outside the enum.
  const uint32_t accent = kBossTable[std::clamp(raw, 0, kBossCount - 1)].accent;

  draw_backdrop(pixels, w, h);
  draw_grid(canvas, w, h);
  canvas.fill_circle(0.5f * fw, 0.52f * fh, 0.44f * std::min(fw, fh), accent, 0.14f, true);

  // The centre bobs by 3.2% of the height, about 4.7 pixels at 148. The last two values swing
  // between 0.44 and 1 and between 0 and 1, both faster while the boss is active.
  PortraitPose pose{canvas,
                    0.5f * fw,
                    0.53f * fh + 0.032f * fh * sinf(2.5f * t),
                    0.43f * fw,
                    0.41f * fh,
                    t,
                    sinf(4.4f * t),
                    boss_active ? 0.72f + 0.28f * sinf(8.0f * t) : 0.72f + 0.28f * sinf(3.2f * t),
                    boss_active ? 0.5f + 0.5f * sinf(5.2f * t) : 0.5f + 0.5f * sinf(2.3f * t)};
  // An id outside the table falls to the last design, so the index passed on is always a valid
  // row.
  draw_portrait_design(pose, raw >= 0 && raw < kBossCount - 1 ? raw : kBossCount - 1);

  // The scan line moves 42 rows a second and wraps at the bottom: at t = 4 and height 148, 168
  // becomes row 20. The integer cast snaps it to a whole row.
  float ys = static_cast<float>(static_cast<int>(fmodf(42.0f * t, fh)));
  canvas.line(0, ys, fw, ys, accent, 0.22f, true);
  draw_brackets(canvas, w, h, boss_active);

  // The dying glow replaces the low-health alarm, hence the return.
  if (dying) {
    canvas.fill_circle(pose.cx, pose.cy, 0.35f * std::min(fw, fh), rgb(0xFF8C28), 0.35f * pose.pulse,
                       true);
    return;
  }
  // The red alarm covers health above 0 and below a quarter; exactly 0.25 does not trigger it. Its
  // strength swings between 0 and 0.16, and the near-zero part of the swing is skipped as
  // invisible.
  if (boss_active && hp_fraction > 0 && hp_fraction < 0.25f) {
    float k = 0.08f + 0.08f * sinf(14.0f * t);
    if (k > 0.002f)
      for (int y = 0; y < h; y += 2) canvas.line(0, y, fw, y, rgb(0xFF1E28), k, true);
  }
}

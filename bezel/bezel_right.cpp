// Right panel: zone target with the route minimap, radar with stage and boss bars, boss box.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bezel/bezel.h"
#include "bezel/bezel_draw.h"
#include "bezel/boss_assets.h"
#include "host/sdl_layer.h"

namespace {

// Level n has n + 1 zones, so seven levels make 28, numbered 0 to 27. That count has to agree with
// the zone table in boss_assets.cpp and with the 32 bits of `visited`.
constexpr int kRouteLevels = 7;
constexpr float kPortraitInterval = 0.033333335f;  // 1/30 s

struct Node {
  float x, y;
};

// Levels run left to right between 14-pixel margins. Subtracting half the level centres each
// column on 54% of the height: level 2 places its three nodes at -1, 0 and +1 steps, and level 6
// reaches from -3 to +3.
Node route_node(float x, float y, float w, float h, int level, int k) {
  const float hs = (w - 28) / 6, vs = (h - 26) / 7.2f;
  const float fl = static_cast<float>(level);
  return {x + 14 + fl * hs, y + 0.54f * h + (static_cast<float>(k) - fl / 2) * vs};
}

// Zones are numbered level by level, so the first term counts those on earlier levels: level 3, k
// 1 gives 6 + 1 = 7.
int route_zone(int level, int k) { return level * (level + 1) / 2 + k; }

// The shift happens before the mask. `zone` must lie in 0 to 31; the map loops pass 0 to 27.
bool visited(const GameTelemetry& t, int zone) { return t.visited >> zone & 1u; }

}  // namespace

void BezelRenderer::draw_branch_minimap(SDL_Renderer* r, float x, float y, float w, float h,
                                        const GameTelemetry& t, float time) const {
  // Each zone leads to k and k + 1 on the next level, so the loop stops one level early. The
  // branches are drawn before the nodes so that the discs cover the line ends.
  for (int level = 0; level < kRouteLevels - 1; ++level)
    for (int k = 0; k <= level; ++k) {
      const int zone = route_zone(level, k);
      const Node from = route_node(x, y, w, h, level, k);
      for (int next = k; next <= k + 1; ++next) {
        const Node to = route_node(x, y, w, h, level + 1, next);
        // Gold needs both ends visited and wins over the bright red of the current zone's exits;
        // other branches stay dark.
        Rgba c = visited(t, zone) && visited(t, route_zone(level + 1, next)) ? Rgba{255, 200, 65, 255}
                 : zone == t.zone                                           ? Rgba{255, 70, 85, 235}
                                                                            : Rgba{105, 28, 36, 145};
        bezel_line(r, from.x, from.y, to.x, to.y, c);
      }
    }
  const float rad = std::max(2.6f, 0.028f * std::min(w, h));
  const float pulse = 0.7f + 0.3f * sinf(8 * time);
  for (int level = 0; level < kRouteLevels; ++level)
    for (int k = 0; k <= level; ++k) {
      const int zone = route_zone(level, k);
      const Node n = route_node(x, y, w, h, level, k);
      // Tested before `visited`, since the current zone may have its bit set already and must
      // still stand out.
      if (zone == t.zone) {
        // The pulse runs from 0.4 to 1, so the alpha stays between 64 and 160 and fits the byte.
        bezel_disc(r, n.x, n.y, 1.9f * rad, {255, 65, 75, static_cast<uint8_t>(160 * pulse)});
        bezel_disc(r, n.x, n.y, 1.15f * rad, {255, 245, 190, 255});
      } else if (visited(t, zone)) {
        bezel_disc(r, n.x, n.y, rad, {255, 195, 55, 255});
      } else {
        bezel_disc(r, n.x, n.y, 0.78f * rad, {125, 34, 44, 210});
      }
    }
}

void BezelRenderer::draw_radar_and_boss_hp(SDL_Renderer* r, float x, float y, float w, float h,
                                           const GameTelemetry& t, float time) const {
  // The radius is at most 28% of the height around a centre at 36%, so the circle ends by 64%,
  // above the stage text at 67%.
  const float cx = x + 0.5f * w, cy = y + 0.36f * h, R = std::min(0.28f * h, 0.34f * w);
  bezel_circle(r, cx, cy, R, 28, {220, 48, 60, 210});
  bezel_circle(r, cx, cy, 0.66f * R, 24, {150, 32, 42, 160});
  bezel_circle(r, cx, cy, 0.33f * R, 20, {120, 26, 36, 140});
  bezel_line(r, cx - R, cy, cx + R, cy, {140, 32, 42, 150});
  bezel_line(r, cx, cy - R, cx, cy + R, {140, 32, 42, 150});
  // Six spokes form the sweep: each lags the one before by 0.08 radians and is fainter, from alpha
  // 210 down to 50. More spokes would push the alpha below zero after the seventh.
  for (int i = 0; i < 6; ++i) {
    const float a = 2.2f * time - 0.08f * static_cast<float>(i);
    bezel_line(r, cx, cy, cx + R * cosf(a), cy + R * sinf(a),
               {255, 60, 72, static_cast<uint8_t>(210 - 32 * i)});
  }

  char buf[48];
  const float n = std::max(1.0f, std::floor(w / 170));
  if (t.boss_active) {
    bezel_text(r, x + 8, y + 0.67f * h, n, {255, 90, 90}, "STAGE 100% [BOSS]");
  } else {
    std::snprintf(buf, sizeof buf, "STAGE PROG  %3ld%%", lrintf(100 * t.progress));
    bezel_text(r, x + 8, y + 0.67f * h, n, {255, 185, 120}, buf);
  }
  const float bar_y = y + 0.76f * h;
  bezel_fill(r, x + 8, bar_y, w - 16, 5, {38, 18, 24, 220});
  // The clamp keeps the bar within its track even when progress leaves 0 to 1.
  bezel_fill(r, x + 8, bar_y, (w - 16) * std::clamp(t.progress, 0.0f, 1.0f), 5, {40, 220, 255, 255});

  const float by = y + 0.84f * h, bh = std::max(10.0f, 0.11f * h);
  draw_box(r, x + 8, by, w - 16, bh, 235, 65, 50, 22, 10, 14, 245);
  // Fourteen cells with thirteen 2-pixel gaps take w - 24 pixels, which leaves 4 pixels inside the
  // box at either end.
  const float sw = (w - 50) / 14;
  // Rounding up keeps a cell lit as long as the boss has health left: 0.7 gives 9.8 and so 10
  // cells, 0.01 gives 1. Without an active boss the bar is dark.
  const int lit = t.boss_active ? std::clamp(static_cast<int>(std::ceil(14 * t.boss_fraction)), 0, 14) : 0;
  for (int k = 0; k < 14; ++k) {
    Rgba c{52, 20, 24, 175};
    // A hit turns the lit cells white. Otherwise green climbs from 45 to 220 and blue from 30 to
    // 60, a run from red at the left to yellow at the right.
    if (k < lit)
      c = t.hit_flash > 0 ? Rgba{255, 255, 255, 255}
                          : Rgba{255, static_cast<uint8_t>(45 + 175 * k / 13),
                                 static_cast<uint8_t>(30 + 30 * k / 13), 255};
    bezel_fill(r, x + 12 + static_cast<float>(k) * (sw + 2), by + 3, sw, bh - 6, c);
  }
}

void BezelRenderer::refresh_portrait(const GameTelemetry& t, float time) {
  // Repainting is limited to about 30 times a second, because it redraws the pixels on the CPU and
  // uploads the whole texture. A negative last time forces the first paint, and a hit flash skips
  // the limit so that a short one is not missed. The interval test counts on `time` not running
  // backwards.
  if (!(last_portrait_time < 0 || time - last_portrait_time >= kPortraitInterval || t.hit_flash > 0))
    return;
  last_portrait_time = time;
  // portrait_pixels must already hold kPortraitW x kPortraitH entries; nothing here resizes it.
  // The upload pitch is in bytes, 224 * 4 = 896 per row.
  tq_boss_render_portrait(portrait_pixels.data(), kPortraitW, kPortraitH, tq_boss_for_zone(t.zone)->id,
                          time, t.boss_active, t.boss_fraction, t.hit_flash > 0, t.boss_gone > 0);
  SDL_UpdateTexture(portrait_tex, nullptr, portrait_pixels.data(), kPortraitW * 4);
}

void BezelRenderer::draw_right_panel(SDL_Renderer* r, float ux, float uy, float x, float w, float y,
                                     float y2, const GameTelemetry& t, const BezelConfig& cfg,
                                     float time) {
  const PanelLayout p = panel_layout(ux, uy, x, w, y, y2);
  const float A = p.text_scale, tx = p.bx + 8 * ux;
  char buf[48];

  const float h1 = 0.27f * p.height;
  draw_box(r, p.bx, y, p.bw, h1, 255, 52, 68, 20, 10, 16, 232);
  std::snprintf(buf, sizeof buf, "ZONE TARGET: %s", GameTelemetry::zone_name(t.zone));
  bezel_text(r, tx, y + 6 * uy, A, {255, 110, 110}, buf);
  if (cfg.hud) draw_branch_minimap(r, p.bx + 4 * ux, y + 18 * uy, p.bw - 8 * ux, h1 - 22 * uy, t, time);

  // The boxes take 27% and 36% of the height, and the boss box takes what remains after two gaps:
  // 189, 252 and 239 for a height of 700 with gaps of 10.
  const float yr = y + h1 + p.gap, h2 = 0.36f * p.height;
  draw_box(r, p.bx, yr, p.bw, h2, 245, 58, 62, 18, 10, 15, 232);
  bezel_text(r, tx, yr + 6 * uy, A, {255, 130, 95}, t.boss_active ? "WARNING: BOSS" : "TACTICAL RADAR");
  if (cfg.hud) draw_radar_and_boss_hp(r, p.bx, yr + 12 * uy, p.bw, h2 - 14 * uy, t, time);

  const float yb = yr + h2 + p.gap, hb = y2 - yb;
  draw_box(r, p.bx, yb, p.bw, hb, 255, 44, 62, 16, 9, 14, 235);
  // Needs no null check: a zone outside the route yields the first table entry.
  const BossInfo* boss = tq_boss_for_zone(t.zone);
  bezel_text(r, tx, yb + 6 * uy, A, {255, 95, 105}, boss->name);
  bezel_text(r, tx, yb + 6 * uy + 11 * A, A, {195, 115, 125}, boss->species);
  // The portrait comes last, so without the HUD or the texture the box still shows its frame and
  // both names.
  if (!cfg.hud || !portrait_tex) return;
  refresh_portrait(t, time);
  const float py = yb + 22 * uy + 8 * A;
  // The portrait is stretched to the space under the two text lines, whatever its own proportions.
  // The minimum of 16 keeps the height positive when the box is very short.
  SDL_FRect dst{p.bx + 6 * ux, py, p.bw - 12 * ux, std::max(16.0f, yb + hb - 6 * uy - py)};
  tqsdl_render_texture(r, portrait_tex, &dst);
}

// Left panel: controls, status display with seven-segment digits and gauges, ship diagram.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bezel/bezel.h"
#include "bezel/bezel_draw.h"
#include "host/sdl_layer.h"

namespace {

// Segment bits a..g of the seven-segment display.
enum : uint8_t { A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64 };

// Letters that look like a digit share its pattern (O with 0, S with 5, Z with 2), and some appear
// in lower-case form, such as B, D, N and T. There is no blank pattern: a space or a lower-case
// letter falls to the default and shows as 'A'.
uint8_t seven_segments(char c) {
  switch (c) {
    case '0': case 'O': return A | B | C | D | E | F;
    case '1': case 'I': return B | C;
    case '2': case 'Z': return A | B | D | E | G;
    case '3': return A | B | C | D | G;
    case '4': return B | C | F | G;
    case '5': case 'S': return A | C | D | F | G;
    case '6': return A | C | D | E | F | G;
    case '7': return A | B | C;
    case '8': return A | B | C | D | E | F | G;
    case '9': return A | B | C | D | F | G;
    case '-': return G;
    case 'B': return C | D | E | F | G;
    case 'C': return A | D | E | F;
    case 'D': return B | C | D | E | G;
    case 'E': return A | D | E | F | G;
    case 'F': return A | E | F | G;
    case 'G': return A | C | D | E | F;
    case 'H': return B | C | E | F | G;
    case 'J': return B | C | D | E;
    case 'L': return D | E | F;
    case 'N': return C | E | G;
    case 'P': return A | B | E | F | G;
    case 'Q': return A | B | C | F | G;
    case 'R': return E | G;
    case 'T': return D | E | F | G;
    case 'U': case 'V': return B | C | D | E | F;
    case 'Y': return B | C | D | F | G;
    default: return A | B | C | E | F | G;  // 'A' and everything without a pattern
  }
}

// Offsets and radius are multiples of the base size that draw_controls derives from the box, so
// the cluster scales as a whole. `lit` points to a member, which lets one constant table read
// whichever telemetry record is being drawn.
struct Button {
  float ox, oy, radius;
  bool GameTelemetry::*lit;
  const char* label;
};
constexpr Button kButtons[] = {
    {-1.35f, -1.15f, 1.0f, &GameTelemetry::button1, "S"},
    {1.35f, -1.15f, 1.0f, &GameTelemetry::button2, "B"},
    {-1.35f, 1.25f, 1.0f, &GameTelemetry::button3, "C"},
    {1.35f, 1.25f, 1.0f, &GameTelemetry::button4, "V"},
    {-1.35f, 3.35f, 0.72f, &GameTelemetry::start, "1P"},
    {1.35f, 3.35f, 0.72f, &GameTelemetry::coin, "CN"},
};

// The thresholds are on `arm`, not on the shield value: 11 gives strong, 7 gives mid, 4 gives
// weak. The gauge and the ring around the ship both choose through here, so they change step
// together.
Rgba shield_colour(int arm, Rgba strong, Rgba mid, Rgba weak) {
  return arm >= 10 ? strong : arm >= 5 ? mid : weak;
}

// Opposite directions held together cancel to 0, the same as neither held.
int axis(bool minus, bool plus) { return minus == plus ? 0 : (plus ? 1 : -1); }

void draw_controls(SDL_Renderer* r, const PanelLayout& p, float y, float h1,
                   const GameTelemetry& t) {
  const float mx = p.bx + 0.24f * p.bw, my = y + 0.56f * h1;
  // Taking the smaller of a height and a width limit keeps the stick inside its part of a narrow
  // or flat box. J is about R divided by the square root of 2, so the diagonal guides end close to
  // the circle.
  const float R = std::min(0.29f * h1, 0.165f * p.bw), J = 0.7f * R;
  bezel_circle(r, mx, my, R, 20, {25, 110, 140, 180});
  const Rgba guide{25, 100, 130, 140};
  bezel_line(r, mx - R, my, mx + R, my, guide);
  bezel_line(r, mx, my - R, mx, my + R, guide);
  bezel_line(r, mx - J, my - J, mx + J, my + J, guide);
  bezel_line(r, mx - J, my + J, mx + J, my - J, guide);

  float dx = static_cast<float>(axis(t.left, t.right)), dy = static_cast<float>(axis(t.up, t.down));
  float len = hypotf(dx, dy);
  float kx = mx, ky = my;
  uint8_t halo = 55;
  Rgba knob{35, 180, 255};
  // The length is 0, 1 or about 1.414. Dividing by it puts diagonals at the same distance as
  // straight directions: up and right give an offset of about 0.707 R on each axis. The test also
  // keeps a centred stick from dividing by zero.
  if (len > 0.01f) {
    float ox = R * dx / len, oy = R * dy / len;
    bezel_disc(r, mx + ox, my + oy, std::max(3.0f, 0.16f * R), {0, 245, 255, 245});
    // The bead sits on the ring itself, while the knob travels only 62% of the way towards it.
    kx = mx + 0.62f * ox;
    ky = my + 0.62f * oy;
    halo = 140;
    knob = {110, 250, 255};
  }
  const Rgba stem{110, 225, 255, 255};
  bezel_line(r, mx, my, kx, ky, stem);
  // A copy shifted one unit to the right thickens upright and diagonal stems.
  bezel_line(r, mx + 1, my, kx + 1, ky, stem);
  float kr = std::max(5.0f, 0.34f * R);
  // Painted back to front: halo, knob, then a small highlight up and to the left. Another order
  // would hide the smaller discs under the larger ones.
  bezel_disc(r, kx, ky, kr + 2.5f, {0, 220, 255, halo});
  bezel_disc(r, kx, ky, kr, knob);
  bezel_disc(r, kx - 0.25f * kr, ky - 0.25f * kr, 0.35f * kr, {225, 255, 255, 230});

  const float b = std::min(0.12f * h1, 0.08f * p.bw);
  const float px = p.bx + 0.71f * p.bw, py = y + 0.44f * h1;
  const float A = p.text_scale;
  for (const Button& btn : kButtons) {
    float ex = px + btn.ox * b, ey = py + btn.oy * b, rad = btn.radius * b;
    Rgba label;
    if (t.*btn.lit) {
      bezel_disc(r, ex, ey, 1.45f * rad, {0, 230, 255, 110});
      bezel_disc(r, ex, ey, rad, {130, 255, 255, 255});
      label = {10, 20, 30};
    } else {
      bezel_disc(r, ex, ey, rad, {18, 42, 58, 240});
      bezel_circle(r, ex, ey, rad, 16, {40, 175, 210, 220});
      label = {120, 215, 240};
    }
    // Centres the label by counting 8 units per character in both directions. "1P" at scale 2
    // moves 16 left and 8 up from the button centre.
    float n = static_cast<float>(std::strlen(btn.label));
    bezel_text(r, ex - n * 4 * A, ey - 4 * A, A, label, btn.label);
  }
}

// `full` is the value at which all ten segments light; higher values still show in the number
// beside the bar.
struct Gauge {
  const char* label;
  int GameTelemetry::*value;
  int full;
};
// Row order matters: gauge_colour picks colours by row index, and row 0 has to stay the shield.
// The panel loop draws exactly four rows.
constexpr Gauge kGauges[] = {{"SHIELD", &GameTelemetry::shield, 12},
                             {"SHOT", &GameTelemetry::shot, 15},
                             {"BOMB", &GameTelemetry::bomb_level, 12},
                             {"ARM", &GameTelemetry::arm, 15}};

// Row 0 follows `arm` through shield_colour, so the first entry of kLit is only a filler that
// keeps the other indices aligned.
Rgba gauge_colour(const GameTelemetry& t, int row) {
  static constexpr Rgba kLit[] = {{0, 0, 0}, {255, 90, 90}, {80, 235, 110}, {70, 190, 255}};
  if (row == 0) return shield_colour(t.arm, {255, 215, 55}, {170, 235, 255}, {50, 240, 135});
  return kLit[row];
}

// Rounds up, so a value of 1 still lights a segment: 8 of 12 gives (80 + 11) / 12 = 7. Zero and
// negative values light none, and values above `full` stop at 10.
int lit_segments(int value, int full) {
  return value <= 0 ? 0 : std::min(10, (10 * value + full - 1) / full);
}

}  // namespace

void BezelRenderer::draw_7seg_char(SDL_Renderer* r, float x, float y, float w, float h, char c,
                                   uint8_t red, uint8_t green, uint8_t blue) const {
  const float th = std::max(2.0f, 0.17f * w), hh = h / 2;
  // The order must follow the segment bits a to g, since entry i is tested against bit i. '1' is B
  // | C, which lights entries 1 and 2, the two on the right. The bars meet edge to edge without
  // overlapping, so their colours do not mix at the corners.
  const SDL_FRect segs[7] = {
      {x + th, y, w - 2 * th, th},
      {x + w - th, y + th, th, hh - 1.5f * th},
      {x + w - th, y + hh + 0.5f * th, th, hh - 1.5f * th},
      {x + th, y + h - th, w - 2 * th, th},
      {x, y + hh + 0.5f * th, th, hh - 1.5f * th},
      {x, y + th, th, hh - 1.5f * th},
      {x + th, y + hh - 0.5f * th, w - 2 * th, th},
  };
  const uint8_t lit = seven_segments(c);
  for (int i = 0; i < 7; ++i) {
    // Unlit segments are still drawn, dimly, so the whole figure eight stays visible behind the
    // character.
    Rgba col = lit & (1 << i) ? Rgba{red, green, blue, 255} : Rgba{20, 42, 52, 110};
    bezel_fill(r, segs[i].x, segs[i].y, segs[i].w, segs[i].h, col);
  }
}

void BezelRenderer::draw_skylance(SDL_Renderer* r, float X, float Y, float s, const GameTelemetry& t,
                                  float time) const {
  // Bit 2 of the counter switches the colour in runs of four: counts 4 to 7 are red, 8 to 11 cyan,
  // 12 to 15 red again.
  const Rgba body = t.blink > 0 && (t.blink & 4) ? Rgba{255, 110, 110, 235} : Rgba{40, 230, 255, 235};
  const Rgba flame{60, 220, 255, 190};
  // Swings between 0.55 and 1.05, plus 0.35 while moving right. Even at 0.55 the shorter flames
  // end at 28.6 units, just behind their root at 28, so they do not flip forward into the hull.
  float m = 0.8f + 0.25f * sinf(24 * time) + (t.right ? 0.35f : 0.0f);
  bezel_line(r, X - 28 * s, Y - 8 * s, X - 52 * m * s, Y - 12 * s, flame);
  bezel_line(r, X - 28 * s, Y - 4 * s, X - 60 * m * s, Y - 6 * s, flame);
  bezel_line(r, X - 28 * s, Y + 4 * s, X - 60 * m * s, Y + 6 * s, flame);
  bezel_line(r, X - 28 * s, Y + 8 * s, X - 52 * m * s, Y + 12 * s, flame);

  // Only the hull and the shield ring bob, by up to 3 units; the flames stay on the fixed Y.
  const float Yh = Y + 3 * s * sinf(2.8f * time);
  // Each row is one line, x0, y0, x1, y1, in units of s around the ship centre. The nose is at +48
  // and y grows downwards.
  static constexpr float kHull[15][4] = {
      {48, 0, 10, -10},    {48, 0, 10, 10},     {10, -10, -28, -12}, {10, 10, -28, 12},
      {-28, -12, -28, 12}, {14, -10, -18, -34}, {-18, -34, -32, -28}, {-32, -28, -20, -11},
      {14, 10, -18, 34},   {-18, 34, -32, 28},  {-32, 28, -20, 11},  {46, 0, -28, 0},
      {16, -8, 16, 8},     {-4, -11, -4, 11},   {-18, -32, -18, 32}};
  for (const auto& l : kHull) bezel_line(r, X + l[0] * s, Yh + l[1] * s, X + l[2] * s, Yh + l[3] * s, body);

  if (t.shield <= 0) return;
  Rgba ring = shield_colour(t.arm, {255, 215, 60}, {180, 235, 255}, {60, 255, 150});
  // The pulse runs from 0.92 to 1, so the ring only shrinks from its nominal radius and does not
  // outgrow the room left for it.
  float pulse = 0.96f + 0.04f * sinf(8 * time);
  ring.a = 210;
  bezel_circle(r, X + 4 * s, Yh, 42 * s * pulse, 28, ring);
  ring.a = 90;
  bezel_circle(r, X + 4 * s, Yh, 45 * s * pulse, 28, ring);
}

void BezelRenderer::draw_left_panel(SDL_Renderer* r, float ux, float uy, float x, float w, float y,
                                    float y2, const GameTelemetry& t, const BezelConfig& cfg,
                                    float time) const {
  const PanelLayout p = panel_layout(ux, uy, x, w, y, y2);
  const float A = p.text_scale;
  char buf[64];

  // The boxes take 27% and 40% of the height, and the last takes the remainder after two gaps. A
  // height of 700 with gaps of 10 gives 189, 280 and 211.
  const float h1 = 0.27f * p.height;
  draw_box(r, p.bx, y, p.bw, h1, 0, 210, 255, 8, 16, 26, 232);
  bezel_text(r, p.bx + 8 * ux, y + 6 * uy, A, {90, 235, 255}, "CTRL LINK");
  if (cfg.controls) draw_controls(r, p, y, h1, t);

  const float ys = y + h1 + p.gap, h2 = 0.4f * p.height;
  draw_box(r, p.bx, ys, p.bw, h2, 0, 195, 245, 8, 15, 24, 232);
  const float ix = p.bx + 8 * ux, iy = ys + 8 * uy, iw = p.bw - 16 * ux, ih = 0.24f * h2;
  draw_box(r, ix, iy, iw, ih, 40, 120, 150, 4, 9, 14, 255);
  bezel_text(r, ix + 6 * ux, iy + 4 * uy, A, {90, 195, 220}, "STG");
  bezel_text(r, ix + 0.46f * iw, iy + 4 * uy, A, {90, 195, 220}, "ZN");
  const float dh = 0.68f * ih, dw = 0.56f * dh, dy = iy + (ih - dh) / 2;
  // The clamp keeps the sum a single digit character; 10 would otherwise become ':'.
  draw_7seg_char(r, ix + 0.28f * iw, dy, dw, dh, static_cast<char>('0' + std::clamp(t.stage_level, 1, 7)),
                 40, 245, 255);
  const float zx = ix + 0.66f * iw;
  const char* zone = GameTelemetry::zone_name(t.zone);
  draw_7seg_char(r, zx, dy, dw, dh, zone[0], 0, 255, 210);
  // An apostrophe after the zone letter becomes a small tick beside the digit cell. Reading
  // zone[1] relies on the name holding at least one character.
  if (zone[1] == '\'') bezel_fill(r, zx + dw + 3 * ux, dy, 3 * ux, 0.3f * dh, {0, 255, 210, 255});

  // Splits the space below the stage display into six steps. The lives cells start at 0.9 steps
  // and the last gauge at 4.75, which leaves room for its bar above the border.
  const float rs = (h2 - (18 * uy + ih)) / 6;
  const float ly = iy + ih + 10 * uy;
  std::snprintf(buf, sizeof buf, "LIVES %d  BOMB %d", t.lives, t.bomb_stock);
  bezel_text(r, ix, ly, A, {150, 240, 255}, buf);
  const float py = ly + 0.9f * rs;
  // Six cells at most: with 8 lives all six are lit and only the text gives the true count.
  for (int i = 0; i < 6; ++i)
    bezel_fill(r, ix + static_cast<float>(i) * iw / 6, py, iw / 6 - 4 * ux, 0.45f * rs,
               i < t.lives ? Rgba{0, 235, 255, 255} : Rgba{18, 34, 46, 200});

  // Ten segments with nine 2-pixel gaps fill the right 54% of the row: an inner width of 200 gives
  // (108 - 18) / 10 = 9 pixels each.
  const float sw = (0.54f * iw - 18) / 10, sh = std::max(5.0f, 0.46f * rs);
  for (int row = 0; row < 4; ++row) {
    const Gauge& g = kGauges[row];
    const float gy = py + 0.85f * rs + static_cast<float>(row) * rs;
    std::snprintf(buf, sizeof buf, "%s %d", g.label, t.*g.value);
    bezel_text(r, ix, gy, A, {140, 220, 240}, buf);
    const int n = lit_segments(t.*g.value, g.full);
    const Rgba lit = gauge_colour(t, row);
    for (int k = 0; k < 10; ++k)
      bezel_fill(r, ix + 0.46f * iw + static_cast<float>(k) * (sw + 2), gy, sw, sh,
                 k < n ? lit : Rgba{18, 32, 44, 190});
  }

  const float yh = ys + h2 + p.gap, hh = y2 - yh;
  draw_box(r, p.bx, yh, p.bw, hh, 0, 200, 255, 6, 14, 24, 232);
  bezel_text(r, p.bx + 8 * ux, yh + 6 * uy, A, {80, 225, 255}, "SKYLANCE");
  // At scale 1 the drawing reaches from 84 left (longest flame) to 49 right (shield ring), and 48
  // up and down. A box of 148 x 116 units holds that, and the centre sits right of the middle
  // because the flames need more room. Longer flames or a larger ring need new divisors here.
  draw_skylance(r, p.bx + 0.58f * p.bw, yh + 0.55f * hh, std::min(hh / 116, p.bw / 148), t, time);
}

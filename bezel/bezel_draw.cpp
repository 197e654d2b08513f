/*
 * Turns the bezel's boxes, discs, circles and text into tqsdl calls. Each drawing helper sets the
 * renderer's draw colour itself and leaves it changed, so no caller can rely on an earlier colour.
 * panel_layout draws nothing; it works out the measurements both side panels start from.
 */
#include "bezel/bezel_draw.h"

#include <algorithm>
#include <cmath>

#include "host/sdl_layer.h"

namespace {
void set_colour(SDL_Renderer* r, Rgba c) { SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a); }
}  // namespace

void bezel_fill(SDL_Renderer* r, float x, float y, float w, float h, Rgba c) {
  set_colour(r, c);
  tqsdl_fill_rect(r, {x, y, w, h});
}

void bezel_line(SDL_Renderer* r, float x0, float y0, float x1, float y1, Rgba c) {
  set_colour(r, c);
  tqsdl_line(r, x0, y0, x1, y1);
}

void draw_box(SDL_Renderer* r, float x, float y, float w, float h, uint8_t br, uint8_t bg,
              uint8_t bb, uint8_t fr, uint8_t fg, uint8_t fb, uint8_t fa) {
  bezel_fill(r, x, y, w, h, {fr, fg, fb, fa});
  const Rgba edge{br, bg, bb, 235};
  bezel_fill(r, x, y, w, 2, edge);
  bezel_fill(r, x, y + h - 2, w, 2, edge);
  bezel_fill(r, x, y, 2, h, edge);
  bezel_fill(r, x + w - 2, y, 2, h, edge);
  const Rgba mark{br, bg, bb, 255};
  bezel_fill(r, x, y, 14, 3, mark);
  bezel_fill(r, x + w - 14, y + h - 3, 14, 3, mark);
}

void bezel_disc(SDL_Renderer* r, float cx, float cy, float radius, Rgba c) {
  set_colour(r, c);
  int reach = static_cast<int>(std::ceil(radius));
  for (int l = -reach; l <= reach; ++l) {
    float fl = static_cast<float>(l);
    // With a fractional radius the outermost rows lie past the edge: radius 2.5 gives reach 3, and
    // 6.25 - 9 is negative. The clamp makes those strips zero wide.
    float s = std::sqrt(std::max(radius * radius - fl * fl, 0.0f));
    tqsdl_fill_rect(r, {cx - s, cy + fl, 2 * s, 1});
  }
}

void bezel_circle(SDL_Renderer* r, float cx, float cy, float radius, int segments, Rgba c) {
  set_colour(r, c);
  constexpr float kTurn = 6.2831855f;
  float px = cx + radius, py = cy;
  for (int i = 1; i <= segments; ++i) {
    float a = kTurn * static_cast<float>(i) / static_cast<float>(segments);
    float nx = cx + radius * cosf(a), ny = cy + radius * sinf(a);
    tqsdl_line(r, px, py, nx, ny);
    px = nx;
    py = ny;
  }
}

void bezel_text(SDL_Renderer* r, float x, float y, float scale, Rgba c, const char* text) {
  if (!text || !*text) return;
  // The scale multiplies positions as well as glyphs, so x and y are divided by it first.
  // Resetting to 1 keeps later shapes at normal size.
  tqsdl_set_render_scale(r, scale, scale);
  set_colour(r, {c.r, c.g, c.b, 255});
  tqsdl_debug_text(r, x / scale, y / scale, text);
  tqsdl_set_render_scale(r, 1, 1);
}

PanelLayout panel_layout(float ux, float uy, float x, float w, float y, float y2) {
  PanelLayout p;
  p.pad = std::max(4.0f, 8 * ux);
  p.bx = x + p.pad;
  p.bw = w - 2 * p.pad;
  p.gap = std::max(5.0f, 10 * uy);
  p.height = y2 - y;
  // Rounded down to a whole factor of at least 1: uy 1.5 and bw 400 give min(2.175, 2.35), so 2.
  p.text_scale = std::max(1.0f, std::floor(std::min(1.45f * uy, p.bw / 170)));
  return p;
}

// Drawing helpers shared by the bezel frame and its two panels. Internal to the bezel.
#pragma once

#include <SDL.h>

#include <cstdint>

struct Rgba {
  uint8_t r, g, b, a = 255;
};

void bezel_fill(SDL_Renderer* r, float x, float y, float w, float h, Rgba c);
void bezel_line(SDL_Renderer* r, float x0, float y0, float x1, float y1, Rgba c);
// Panel box: translucent fill, 2-pixel border and two corner marks.
void draw_box(SDL_Renderer* r, float x, float y, float w, float h, uint8_t br, uint8_t bg,
              uint8_t bb, uint8_t fr, uint8_t fg, uint8_t fb, uint8_t fa);
// Filled disc as horizontal one-pixel strips.
void bezel_disc(SDL_Renderer* r, float cx, float cy, float radius, Rgba c);
// Circle outline of `segments` straight lines, starting on the right.
void bezel_circle(SDL_Renderer* r, float cx, float cy, float radius, int segments, Rgba c);
// Debug text at output position (x, y), enlarged by the whole-number factor `scale`.
// Empty texts draw nothing.
void bezel_text(SDL_Renderer* r, float x, float y, float scale, Rgba c, const char* text);

// Layout shared by both panels: boxes span bx .. bx + bw, stacked `gap` apart.
struct PanelLayout {
  float pad, bx, bw, gap, height, text_scale;
};
PanelLayout panel_layout(float ux, float uy, float x, float w, float y, float y2);

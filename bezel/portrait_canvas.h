// Software rasteriser of the boss portraits. Internal to the portrait module: only
// boss_assets and its tests include it.
#pragma once

#include <cstdint>

// Draws into a caller's buffer of RGBA8888 pixels (0xRRGGBBAA). Every written pixel gets
// alpha 0xFF; only the colour channels of pixels and colours are read.
struct Canvas {
  struct Pt {
    float x, y;
  };

  uint32_t* pixels = nullptr;
  int32_t width = 0, height = 0;
  bool flash = false;  // lightens every colour an operation receives (the boss hit flash)

  static constexpr int kMaxPolyPoints = 16;

  void line(float x0, float y0, float x1, float y1, uint32_t colour, float alpha, bool additive);
  void fill_circle(float cx, float cy, float r, uint32_t colour, float alpha, bool additive);
  void capsule(float x0, float y0, float x1, float y1, float r, uint32_t top, uint32_t bottom,
               uint32_t edge);
  void shaded_ellipse(float cx, float cy, float rx, float ry, uint32_t top, uint32_t middle,
                      uint32_t bottom, uint32_t rim);
  // 3..kMaxPolyPoints points; other counts draw nothing.
  void shaded_poly(const Pt* pts, int n, uint32_t top, uint32_t middle, uint32_t bottom,
                   uint32_t outline, bool shine);
  void glow_eye(float cx, float cy, float r, uint32_t colour, float intensity);
};

// Channel arithmetic shared by the canvas operations (exposed for tests).
uint32_t canvas_lighten(uint32_t colour);
uint32_t canvas_blend(uint32_t p, uint32_t q, float k);  // colour p toward q at factor k

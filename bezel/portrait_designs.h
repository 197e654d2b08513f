// The creature designs of the boss portraits, drawn in the pose frame of one render.
// Internal to the portrait module.
#pragma once

#include <initializer_list>

#include "bezel/portrait_canvas.h"

// Colour sets given as RRGGBB; alpha is always opaque.
struct Shade4 {
  uint32_t top, middle, bottom, edge;
};
struct Shade3 {
  uint32_t top, bottom, edge;
};

// Motion signals and units of one render; a point (a, b) is (cx + a U, cy + b V).
struct PortraitPose {
  Canvas& canvas;
  float cx, cy, U, V, t, sway, pulse, beat;

  Canvas::Pt at(float a, float b) const { return {cx + a * U, cy + b * V}; }

  void poly(std::initializer_list<Canvas::Pt> pts, const Shade4& s, bool shine = true) const;
  void ellipse(Canvas::Pt c, float rx, float ry, const Shade4& s) const;
  void capsule(Canvas::Pt a, Canvas::Pt b, float r, const Shade3& s) const;
  void line(Canvas::Pt a, Canvas::Pt b, uint32_t rrggbb, float alpha) const;
  void glow(Canvas::Pt c, float r, uint32_t rrggbb, float alpha) const;
  void disc(Canvas::Pt c, float r, uint32_t rrggbb, float alpha) const;
  void eye(Canvas::Pt c, float r, uint32_t rrggbb) const;
  void upper_tooth(Canvas::Pt base, float half, float len) const;
  void lower_tooth(Canvas::Pt base, float half, float len) const;
  void stripe_pair(float a, float b0, float b1, uint32_t dark, uint32_t light) const;
};

inline Canvas::Pt operator+(Canvas::Pt p, Canvas::Pt q) { return {p.x + q.x, p.y + q.y}; }

// Draws design 0..16 (callers map other ids to 16).
void draw_portrait_design(const PortraitPose& pose, int design);

/*
 * Rasterises lines, discs, capsules, ellipses and polygons directly into the caller's pixel
 * buffer. A shape operation passes its colours through the flash lightening, walks a range clipped
 * to the canvas or tests single pixels against it, and blends or overwrites what is there. Polygon
 * outlines go through the line drawing, and eyes are stacks of discs. No depth or layer state
 * exists, so a later shape covers or mixes with what the buffer already holds. The buffer must
 * hold width x height pixels, because only coordinates are checked.
 */
#include "bezel/portrait_canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Blend factors at or below this are skipped, as they move a channel by about half a step at most
// (255 * 0.002 = 0.51).
constexpr float kMinFactor = 0.002f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

int channel(uint32_t c, int i) { return static_cast<int>(c >> (24 - 8 * i) & 0xFF); }
int clamp255(int v) { return std::clamp(v, 0, 255); }

// Expects channels already in 0..255; a larger value would spill into the neighbouring channel's
// bits.
uint32_t pack(const int ch[3]) {
  return static_cast<uint32_t>(ch[0]) << 24 | static_cast<uint32_t>(ch[1]) << 16 |
         static_cast<uint32_t>(ch[2]) << 8 | 0xFFu;
}

// Applies `op`(source channel, pixel channel) to red, green and blue.
template <typename Op>
uint32_t per_channel(uint32_t src, uint32_t dst, Op op) {
  int out[3];
  for (int i = 0; i < 3; ++i) out[i] = clamp255(op(channel(src, i), channel(dst, i)));
  return pack(out);
}

uint32_t mix(uint32_t src, uint32_t dst, float a) {
  return per_channel(src, dst, [a](int s, int d) {
    return static_cast<int>(static_cast<float>(s - d) * a + static_cast<float>(d));
  });
}

// Relies on the clamp in per_channel to saturate: 200 plus half of 255 gives 327, stored as 255.
uint32_t add(uint32_t src, uint32_t dst, float a) {
  return per_channel(src, dst,
                     [a](int s, int d) { return d + static_cast<int>(static_cast<float>(s) * a); });
}

// Inclusive scan range of [lo, hi] clipped to 0..limit-1.
struct Span {
  int first, last;
};
// An interval wholly off the canvas comes back with first > last, so loops over it do not run:
// -5..-2 gives 0..-2.
Span clip_span(float lo, float hi, int limit) {
  return {std::max(0, static_cast<int>(std::floor(lo))),
          std::min(limit - 1, static_cast<int>(std::ceil(hi)))};
}

}  // namespace

uint32_t canvas_lighten(uint32_t colour) {
  return per_channel(colour, 0, [](int v, int) {
    return std::min(255, static_cast<int>(static_cast<float>(255 - v) * 0.72f + static_cast<float>(v)));
  });
}

// q goes in as the source, so the lambda receives it first. Factors outside 0..1 overshoot and are
// then clamped per channel.
uint32_t canvas_blend(uint32_t p, uint32_t q, float k) {
  return per_channel(q, p, [k](int qv, int pv) {
    return static_cast<int>(static_cast<float>(qv - pv) * k + static_cast<float>(pv));
  });
}

namespace {

struct Painter {
  Canvas& c;
  uint32_t colour(uint32_t v) const { return c.flash ? canvas_lighten(v) : v; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < c.width && y < c.height; }
  // No bounds check here: callers pass coordinates from a clipped scan or test inside() first.
  uint32_t& at(int x, int y) const {
    return c.pixels[static_cast<size_t>(y) * static_cast<size_t>(c.width) + static_cast<size_t>(x)];
  }
  void put(int x, int y, uint32_t v) const {
    if (inside(x, y)) at(x, y) = v | 0xFFu;
  }
  void blend_in(int x, int y, uint32_t src, float a, bool additive) const {
    if (!inside(x, y)) return;
    uint32_t& d = at(x, y);
    // Only plain mixing caps the factor at 1; an additive factor above 1 just brightens more.
    d = additive ? add(src, d, a) : mix(src, d, std::min(1.0f, a));
  }
  // Calls fn(x, y) for every pixel of the clipped box.
  template <typename Fn>
  void scan(float x0, float y0, float x1, float y1, Fn fn) const {
    Span rows = clip_span(y0, y1, c.height), cols = clip_span(x0, x1, c.width);
    for (int y = rows.first; y <= rows.last; ++y)
      for (int x = cols.first; x <= cols.last; ++x) fn(x, y);
  }
};

}  // namespace

void Canvas::line(float x0, float y0, float x1, float y1, uint32_t colour, float alpha,
                  bool additive) {
  Painter p{*this};
  uint32_t col = p.colour(colour);
  // One step per pixel of the longer axis leaves no gaps: (0,0) to (10,4) takes 10 steps. The
  // minimum of 1 keeps t from dividing by zero when the ends coincide.
  int n = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))));
  if (alpha <= kMinFactor) return;
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n);
    int x = static_cast<int>(lrintf(x0 + (x1 - x0) * t));
    int y = static_cast<int>(lrintf(y0 + (y1 - y0) * t));
    p.blend_in(x, y, col, alpha, additive);
  }
}

void Canvas::fill_circle(float cx, float cy, float r, uint32_t colour, float alpha, bool additive) {
  Painter p{*this};
  uint32_t col = p.colour(colour);
  p.scan(cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1, [&](int x, int y) {
    float d = hypotf(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
    if (d > r) return;
    // Softens the last half pixel: coverage is full up to d = r - 0.5 and one half at d = r.
    float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f) * alpha;
    if (cover <= kMinFactor) return;
    p.blend_in(x, y, col, cover, additive);
  });
}

void Canvas::capsule(float x0, float y0, float x1, float y1, float r, uint32_t top,
                     uint32_t bottom, uint32_t edge) {
  Painter p{*this};
  top = p.colour(top);
  bottom = p.colour(bottom);
  edge = p.colour(edge);
  float dx = x1 - x0, dy = y1 - y0;
  // The floor avoids dividing by zero when both ends coincide; t is then 0 and the shape becomes a
  // disc.
  float len2 = std::max(0.0001f, dx * dx + dy * dy);
  p.scan(std::min(x0, x1) - r - 2, std::min(y0, y1) - r - 2, std::max(x0, x1) + r + 2,
         std::max(y0, y1) + r + 2, [&](int x, int y) {
           float fx = static_cast<float>(x), fy = static_cast<float>(y);
           float t = std::clamp(((fx - x0) * dx + (fy - y0) * dy) / len2, 0.0f, 1.0f);
           float ex = fx - (x0 + t * dx), ey = fy - (y0 + t * dy);
           float d = hypotf(ex, ey);
           if (d > r + 1) return;
           // The edge is solid up to d = r and fades out at r + 1: with r = 3, a pixel at d = 3.5
           // takes half the edge colour.
           if (d > r - 1) {
             float a = std::min(1.0f, r + 1 - d);
             if (a > kMinFactor) p.at(x, y) = mix(edge, p.at(x, y), a);
             return;
           }
           // Shading follows the vertical offset from the axis, so the sides of an upright capsule
           // get the midway colour.
           float s = 0.5f + 0.5f * ey / std::max(1.0f, r);
           uint32_t body = canvas_blend(top, bottom, std::clamp(s, 0.0f, 1.0f));
           if (s < 0.25f) body = canvas_blend(body, kWhite, std::min(1.0f, (0.25f - s) * 1.4f));
           p.put(x, y, body);
         });
}

void Canvas::shaded_ellipse(float cx, float cy, float rx, float ry, uint32_t top, uint32_t middle,
                            uint32_t bottom, uint32_t rim) {
  Painter p{*this};
  top = p.colour(top);
  middle = p.colour(middle);
  bottom = p.colour(bottom);
  rim = p.colour(rim);
  if (rx < 1 || ry < 1) return;
  p.scan(cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1, [&](int x, int y) {
    float nx = (static_cast<float>(x) - cx) / rx, ny = (static_cast<float>(y) - cy) / ry;
    float q = nx * nx + ny * ny;
    if (q > 1) return;
    // q is the squared normalised radius, so the rim starts about 0.93 of the way out.
    if (q > 0.86f) {
      p.at(x, y) = mix(rim, p.at(x, y), 0.95f);
      return;
    }
    float s = 0.5f + 0.5f * ny;
    uint32_t body = s < 0.45f ? canvas_blend(top, middle, std::max(0.0f, s / 0.45f))
                              : canvas_blend(middle, bottom, std::min(1.0f, (s - 0.45f) / 0.55f));
    // Highlight centred up and to the left, fading out at 1 / 1.9, about 0.53 of the radius.
    float k = 1 - 1.9f * hypotf(nx + 0.25f, ny + 0.48f);
    if (k > 0) body = canvas_blend(body, kWhite, 0.48f * k);
    p.put(x, y, body);
  });
}

void Canvas::shaded_poly(const Pt* pts, int n, uint32_t top, uint32_t middle, uint32_t bottom,
                         uint32_t outline, bool shine) {
  // The upper limit also protects xs below, since an edge adds at most one crossing per row.
  if (!pts || n < 3 || n > kMaxPolyPoints) return;
  Painter p{*this};
  top = p.colour(top);
  middle = p.colour(middle);
  bottom = p.colour(bottom);
  outline = p.colour(outline);
  float ymin = pts[0].y, ymax = pts[0].y;
  for (int i = 1; i < n; ++i) {
    ymin = std::min(ymin, pts[i].y);
    ymax = std::max(ymax, pts[i].y);
  }
  Span rows = clip_span(ymin, ymax, height);
  for (int y = rows.first; y <= rows.last; ++y) {
    float yc = static_cast<float>(y) + 0.5f;
    float s = std::clamp((yc - ymin) / std::max(1.0f, ymax - ymin), 0.0f, 1.0f);
    uint32_t row;
    if (s < 0.42f) {
      row = canvas_blend(top, middle, s / 0.42f);
      if (shine && s > 0.14f && s < 0.24f) row = canvas_blend(row, kWhite, 0.25f);
    } else {
      row = canvas_blend(middle, bottom, std::min(1.0f, (s - 0.42f) / 0.58f));
    }
    float xs[kMaxPolyPoints];
    int count = 0;
    for (int i = 0; i < n; ++i) {
      const Pt& a = pts[i];
      const Pt& b = pts[(i + 1) % n];
      // The half-open test counts a vertex shared by two edges once when the outline passes
      // through it, and skips horizontal edges, which would divide by zero.
      if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))
        xs[count++] = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
    }
    std::sort(xs, xs + count);
    // Sorted crossings pair up as entry and exit, so notches in concave shapes stay empty.
    for (int k = 0; k + 1 < count; k += 2) {
      Span cols{std::max(0, static_cast<int>(std::ceil(xs[k]))),
                std::min(width - 1, static_cast<int>(std::floor(xs[k + 1])))};
      for (int x = cols.first; x <= cols.last; ++x) p.put(x, y, row);
    }
  }
  for (int i = 1; i <= n; ++i)
    line(pts[i - 1].x, pts[i - 1].y, pts[i % n].x, pts[i % n].y, outline, 0.95f, false);
}

void Canvas::glow_eye(float cx, float cy, float r, uint32_t colour, float intensity) {
  // Painted from the outside in, as the discs overlap. For r = 5 the radii are 12, 6.25, 5 and
  // 2.1; intensity affects only the halo.
  fill_circle(cx, cy, 2.4f * r, colour, 0.3f * intensity, true);
  fill_circle(cx, cy, 1.25f * r, 0x10121CFFu, 0.95f, false);
  fill_circle(cx, cy, r, colour, 1.0f, false);
  fill_circle(cx - 0.28f * r, cy - 0.28f * r, std::max(1.2f, 0.42f * r), kWhite, 0.95f, false);
}

/*
 * Tests the software canvas by drawing one shape at a time into a small buffer and comparing
 * single pixels with hand-computed colours. The first tests pin the colour arithmetic, discs and
 * lines; the later ones cover polygons, ellipses, capsules and eyes, whose expected values build
 * on that arithmetic. Results are truncated rather than rounded, so a change in the order of
 * blending steps can shift a value by one and fail a test.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "bezel/portrait_canvas.h"

namespace {

// Channels are cast before shifting because a red of 128 or more, shifted left by 24 as an int,
// would run into the sign bit.
constexpr uint32_t rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) << 24 | static_cast<uint32_t>(g) << 16 |
         static_cast<uint32_t>(b) << 8 | 0xFFu;
}

// The canvas points into px, so px must be declared before it, as members are initialised in that
// order. Do not copy a Buffer: the copy's canvas would still draw into the original's pixels.
struct Buffer {
  int w, h;
  std::vector<uint32_t> px;
  Canvas canvas;
  Buffer(int w_, int h_, uint32_t fill = rgb(0, 0, 0))
      : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, fill), canvas{px.data(), w_, h_, false} {}
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

TEST(Canvas, LightenAndBlendRules) {
  // The expected values are each channel moved 0.72 of the way to 255 and truncated: 28 + 227 *
  // 0.72 = 191.44 gives 191.
  EXPECT_EQ(canvas_lighten(rgb(16, 18, 28)), rgb(188, 188, 191));
  EXPECT_EQ(canvas_lighten(rgb(0, 0, 0) & 0xFFFFFF00u), rgb(183, 183, 183));  // alpha forced to FF
  EXPECT_EQ(canvas_lighten(canvas_lighten(rgb(0, 0, 0))), rgb(234, 234, 234));
  EXPECT_EQ(canvas_lighten(rgb(255, 255, 255)), rgb(255, 255, 255));
  // The first argument is the background, as the factor of 0 below shows by returning it
  // unchanged. Red here is 127.5, stored as 127.
  EXPECT_EQ(canvas_blend(rgb(0, 100, 200), rgb(255, 0, 200), 0.5f), rgb(127, 50, 200));
  EXPECT_EQ(canvas_blend(rgb(10, 20, 30), rgb(250, 240, 230), 0.0f), rgb(10, 20, 30));
}

// The edge factor is radius + 0.5 - distance, so at distance 3 it is 3.5 - 3 = 0.5 and the colour
// is halved over black. The diagonal pixel (11, 11) is 4.24 away and stays untouched.
TEST(Canvas, DiscOfRadiusThreeOnWholePixel) {
  Buffer b(16, 16, rgb(0, 0, 0));
  b.canvas.fill_circle(8, 8, 3, rgb(200, 100, 40), 1.0f, false);
  EXPECT_EQ(b.at(8, 8), rgb(200, 100, 40));
  EXPECT_EQ(b.at(11, 8), rgb(100, 50, 20));  // distance 3: factor 0.5
  EXPECT_EQ(b.at(8, 5), rgb(100, 50, 20));
  EXPECT_EQ(b.at(12, 8), rgb(0, 0, 0));
  EXPECT_EQ(b.at(11, 11), rgb(0, 0, 0));
}

TEST(Canvas, AdditiveDiscAddsAndClamps) {
  Buffer b(8, 8, rgb(250, 0, 10));
  b.canvas.fill_circle(4, 4, 2, rgb(200, 100, 50), 0.14f, true);
  // 200 * 0.14 = 28 added to 250 clamps; 100 * 0.14 = 14; 50 * 0.14 = 7.
  EXPECT_EQ(b.at(4, 4), rgb(255, 14, 17));
}

TEST(Canvas, LineFactorsAndEndpoints) {
  Buffer faint(4, 1, rgb(10, 10, 10));
  // 245 * 0.002 = 0.49 is less than one colour step, so the background of 10 must survive.
  faint.canvas.line(0, 0, 3, 0, rgb(255, 255, 255), 0.002f, false);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(faint.at(x, 0), rgb(10, 10, 10));

  Buffer solid(4, 1, rgb(10, 10, 10));
  // A factor above 1 has to act as 1. Used as it stands, red would overshoot to 10 + 80 * 1.5 =
  // 130 instead of stopping at 90.
  solid.canvas.line(0, 0, 3, 0, rgb(90, 80, 70), 1.5f, false);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(solid.at(x, 0), rgb(90, 80, 70));

  // (0,0)-(2.5,0): four steps land on 0, 1, 2, 2 (2.5 rounds to even), so pixel 2 blends twice.
  Buffer half(5, 1, rgb(0, 0, 0));
  half.canvas.line(0, 0, 2.5f, 0, rgb(200, 200, 200), 0.5f, false);
  EXPECT_EQ(half.at(0, 0), rgb(100, 100, 100));
  EXPECT_EQ(half.at(1, 0), rgb(100, 100, 100));
  EXPECT_EQ(half.at(2, 0), rgb(150, 150, 150));
  EXPECT_EQ(half.at(3, 0), rgb(0, 0, 0));
}

TEST(Canvas, OperationsClipToTheBuffer) {
  // The canvas covers the middle of a larger block; the guard pixels on both sides must
  // survive shapes that reach far outside the canvas.
  constexpr int kGuard = 10;
  // The block holds 10 guard pixels, the 36 canvas pixels and 10 more guards, so writes before the
  // first row or after the last one change a checked value.
  std::vector<uint32_t> block(kGuard + 6 * 6 + kGuard, rgb(1, 2, 3));
  Canvas view{block.data() + kGuard, 6, 6, false};
  view.line(-20, -5, 30, 12, rgb(255, 0, 0), 1, false);
  view.fill_circle(-2, 3, 6, rgb(0, 255, 0), 1, true);
  view.capsule(-10, -10, 20, 20, 4, rgb(9, 9, 9), rgb(8, 8, 8), rgb(7, 7, 7));
  view.shaded_ellipse(3, 3, 30, 30, rgb(1, 1, 1), rgb(2, 2, 2), rgb(3, 3, 3), rgb(4, 4, 4));
  const Canvas::Pt tri[] = {{-50, -50}, {60, 0}, {0, 60}};
  view.shaded_poly(tri, 3, rgb(5, 5, 5), rgb(6, 6, 6), rgb(7, 7, 7), rgb(8, 8, 8), true);
  view.glow_eye(5, 5, 9, rgb(200, 0, 200), 1);
  for (int i = 0; i < kGuard; ++i) {
    EXPECT_EQ(block[i], rgb(1, 2, 3));
    EXPECT_EQ(block[block.size() - 1 - i], rgb(1, 2, 3));
  }
  // The first canvas pixel must have changed, or the guards would also pass if nothing were drawn
  // at all.
  EXPECT_NE(block[kGuard], rgb(1, 2, 3));
}

TEST(Canvas, FlashLightensOperationColours) {
  Buffer b(40, 40, rgb(0, 0, 0));
  b.canvas.flash = true;
  // An intensity of 0 leaves out the halo, so the socket mixes over pure black: 188 * 0.95 =
  // 178.6, stored as 178.
  b.canvas.glow_eye(20, 20, 8, rgb(0, 0, 0), 0);
  // Iris radius 8 in lightened black; the socket ring between 8 and 10 shows (188,188,191)
  // mixed at 0.95 over black.
  EXPECT_EQ(b.at(20 + 9, 20), rgb(178, 178, 181));
  EXPECT_EQ(b.at(20, 20 + 5), rgb(183, 183, 183));
}

// Black makes the passes countable: it becomes 183 after one lightening and 234 after two. The
// fill is lightened once, the outline a second time when its lines are drawn.
TEST(Canvas, PolyOutlineIsLightenedTwiceDuringFlash) {
  Buffer b(20, 20, rgb(0, 0, 0));
  b.canvas.flash = true;
  const Canvas::Pt square[] = {{2, 2}, {17, 2}, {17, 17}, {2, 17}};
  uint32_t black = rgb(0, 0, 0);
  b.canvas.shaded_poly(square, 4, black, black, black, black, false);
  EXPECT_EQ(b.at(9, 9), rgb(183, 183, 183));
  // Outline (234) mixed at 0.95 over the fill on the top row: 183 + 51 * 0.95 = 231.45.
  EXPECT_EQ(b.at(9, 2), rgb(231, 231, 231));
  // The bottom row's sample line lies below the last edge: outline over the background only.
  EXPECT_EQ(b.at(9, 17), rgb(222, 222, 222));
}

TEST(Canvas, PolyCrossingsAtVertices) {
  // A notched polygon: rows through the notch have four crossings and fill two spans.
  const uint32_t fill = rgb(0, 200, 0), outline = rgb(200, 0, 0);
  Buffer notch(12, 12, rgb(0, 0, 0));
  const Canvas::Pt m[] = {{0, 10}, {0, 2}, {5, 6}, {10, 2}, {10, 10}};
  notch.canvas.shaded_poly(m, 5, fill, fill, fill, outline, false);
  EXPECT_EQ(notch.at(5, 3), rgb(0, 0, 0));  // inside the notch
  EXPECT_EQ(notch.at(5, 8), fill);          // below it: one span across
  // Bits 16 to 23 are green. The fill's 200 is mixed with the outline's 0 at 0.95, which leaves
  // 200 * 0.05 = 10 and proves that the span was filled before the outline was drawn.
  EXPECT_EQ(notch.at(0, 3) >> 16 & 0xFF, 10u);  // left span, under the outline

  // A bottommost vertex on the sample line of row 10 gives no crossing: no blue in that row.
  Buffer down(12, 12, rgb(0, 0, 0));
  const Canvas::Pt vtri[] = {{0, 2}, {10, 2}, {5, 10.5f}};
  down.canvas.shaded_poly(vtri, 3, rgb(0, 0, 200), rgb(0, 0, 200), rgb(0, 0, 200), outline, false);
  // Only the fill has blue, so this channel separates it from the red outline. Row 10 samples at
  // 10.5, exactly the height of the lowest vertex.
  for (int x = 0; x < 12; ++x) EXPECT_EQ(down.at(x, 10) >> 8 & 0xFF, 0u) << x;
  EXPECT_EQ(down.at(5, 9) >> 8 & 0xFF, 200u);
}

// Expected pixels below are worked out by hand from the shading rules in single precision.
struct PixelCase {
  int x, y;
  uint32_t want;
  const char* why;
};

// A failure prints the case's reason and position, so the table can be read without counting
// entries.
void expect_pixels(const Buffer& b, std::initializer_list<PixelCase> cases) {
  for (const PixelCase& c : cases) EXPECT_EQ(b.at(c.x, c.y), c.want) << c.why << " at " << c.x << "," << c.y;
}

// s runs from 0 at the top of the ellipse to 1 at its bottom, here (y - 4) / 32, and the middle
// colour is reached at s = 0.45. Row 17 gives 0.406 / 0.45 = 0.903, so green is 200 * 0.903 = 180.
// q is the squared distance scaled by the radii: at (29, 21) it is 0.81 + 0.004 = 0.814.
TEST(Canvas, EllipseGradientSpecularSpotAndRim) {
  Buffer b(40, 40, rgb(0, 0, 0));
  b.canvas.shaded_ellipse(20, 20, 10, 16, rgb(200, 0, 0), rgb(0, 200, 0), rgb(0, 0, 200),
                          rgb(255, 255, 255));
  expect_pixels(b, {
      {26, 17, rgb(19, 180, 0), "s 0.406: top to middle at 0.903, out of the spot"},
      {26, 19, rgb(0, 193, 6), "s 0.469: middle to bottom at 0.034"},
      {20, 24, rgb(0, 136, 63), "s 0.625: middle to bottom at 0.318"},
      {20, 34, rgb(0, 22, 177), "s 0.9375"},
      {18, 12, rgb(159, 173, 109), "s 0.25, then toward white by 0.48 x 0.898 near the spot's centre"},
      {20, 16, rgb(70, 181, 43), "the spot's edge: k 0.355"},
      {29, 21, rgb(0, 170, 29), "q 0.814: still the body"},
      {29, 24, rgb(242, 242, 242), "q 0.873: the rim, white at 0.95"},
      {30, 20, rgb(242, 242, 242), "q 1: the rim"},
      {31, 20, rgb(0, 0, 0), "q beyond 1: untouched"},
  });
}

// Here the middle colour is reached at s = 0.42, not at the ellipse's 0.45: row 3 gives 0.117 /
// 0.42 = 0.278. The shine is applied after the gradient and moves each channel a quarter of the
// way to 255, as in row 4, where red goes from 128 to 159. Column 10 is clear of the outline at
// the sides.
TEST(Canvas, PolyRowGradientAndShineBand) {
  const Canvas::Pt box[] = {{0, 0}, {20, 0}, {20, 30}, {0, 30}};
  const uint32_t top = rgb(200, 0, 0), middle = rgb(0, 200, 0), bottom = rgb(0, 0, 200);
  Buffer plain(21, 31), shine(21, 31);
  plain.canvas.shaded_poly(box, 4, top, middle, bottom, rgb(255, 255, 255), false);
  shine.canvas.shaded_poly(box, 4, top, middle, bottom, rgb(255, 255, 255), true);
  // Rows sample at y + 0.5: s = (y + 0.5) / 30. The band is 0.14 < s < 0.24, rows 4 to 6.
  expect_pixels(plain, {
      {10, 3, rgb(144, 55, 0), "s 0.117: top to middle at 0.278"},
      {10, 5, rgb(112, 87, 0), "s 0.183, no shine"},
      {10, 12, rgb(1, 198, 0), "s 0.417: top to middle at 0.992"},
      {10, 13, rgb(0, 189, 10), "s 0.45: middle to bottom at 0.052"},
      {10, 20, rgb(0, 109, 90), "s 0.683"},
      {10, 29, rgb(0, 5, 194), "s 0.983"},
  });
  expect_pixels(shine, {
      {10, 3, rgb(144, 55, 0), "s 0.117: before the band"},
      {10, 4, rgb(159, 117, 63), "s 0.15: a quarter toward white"},
      {10, 5, rgb(147, 129, 63), "s 0.183"},
      {10, 6, rgb(135, 141, 63), "s 0.217"},
      {10, 7, rgb(80, 119, 0), "s 0.25: after the band"},
      {10, 20, rgb(0, 109, 90), "below the band: as without shine"},
  });
}

// s is 0.5 + dy / 12 for radius 6, where dy is the vertical offset from the nearest axis point.
// Two rows above a level axis that is 0.333. Whitening begins above s = 0.25, and the expected
// amounts agree with 1.4 * (0.25 - s): 0.117 at s 0.167 and 0.233 at s 0.083.
TEST(Canvas, CapsuleShadesByTheVerticalOffsetFromItsAxis) {
  const uint32_t top = rgb(200, 0, 0), bottom = rgb(0, 0, 200), edge = rgb(0, 250, 0);
  Buffer flat(32, 32), steep(32, 32);
  flat.canvas.capsule(5, 10, 25, 10, 6, top, bottom, edge);
  steep.canvas.capsule(10, 5, 10, 25, 6, top, bottom, edge);
  expect_pixels(flat, {
      {15, 10, rgb(100, 0, 100), "on the axis: s 0.5"},
      {15, 8, rgb(133, 0, 66), "s 0.333"},
      {15, 13, rgb(50, 0, 150), "s 0.75"},
      {15, 6, rgb(176, 29, 58), "s 0.167: then toward white by 0.117"},
      {3, 10, rgb(100, 0, 100), "in the left cap, level with the axis"},
  });
  expect_pixels(steep, {
      {10, 15, rgb(100, 0, 100), "on the axis"},
      {13, 15, rgb(100, 0, 100), "beside the axis: still s 0.5"},
      {10, 2, rgb(150, 0, 50), "the top cap, 3 above the end: s 0.25, not whitened"},
      {10, 0, rgb(199, 59, 71), "5 above the end: s 0.083, whitened by 0.233"},
  });
}

TEST(Canvas, GlowEyeHaloSocketIrisAndCatchLight) {
  const uint32_t colour = rgb(200, 100, 0);
  Buffer full(40, 40, rgb(10, 10, 10)), dim(40, 40, rgb(10, 10, 10));
  full.canvas.glow_eye(20, 20, 4, colour, 1);
  dim.canvas.glow_eye(20, 20, 4, colour, 0.5f);
  expect_pixels(full, {
      {27, 20, rgb(70, 40, 10), "halo only, radius 9.6: the colour added at 0.3"},
      {29, 23, rgb(46, 28, 10), "halo's soft edge, d 9.487: added at 0.184"},
      {30, 20, rgb(10, 10, 10), "d 10: beyond the halo"},
      {24, 22, rgb(18, 19, 27), "socket, radius 5, mixed at 0.95 over the halo"},
      {21, 21, rgb(200, 100, 0), "iris, down and right of the catch-light"},
      {19, 19, rgb(252, 247, 242), "catch-light up and left: white at 0.95 over the iris"},
  });
  expect_pixels(dim, {
      {27, 20, rgb(40, 25, 10), "half the intensity: added at 0.15"},
      {24, 22, rgb(17, 18, 27), "socket over the dimmer halo"},
  });
}

// One radius below 1 is enough to skip the shape, although the other is 4 here.
TEST(Canvas, EllipseBelowOnePixelRadiusDrawsNothing) {
  Buffer b(10, 10, rgb(3, 4, 5));
  b.canvas.shaded_ellipse(5, 5, 0.9f, 4, rgb(255, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0));
  for (uint32_t p : b.px) EXPECT_EQ(p, rgb(3, 4, 5));
}

// With both ends on the same point the axis has no direction, yet the result must be a proper disc
// and not invalid numbers.
TEST(Canvas, ZeroLengthCapsuleIsADisc) {
  Buffer b(24, 24, rgb(0, 0, 0));
  const uint32_t top = rgb(200, 0, 0), bottom = rgb(0, 0, 200), edge = rgb(0, 250, 0);
  b.canvas.capsule(10, 10, 10, 10, 3, top, bottom, edge);
  // Body (d <= 2): at the centre s = 0.5, halfway between top and bottom.
  EXPECT_EQ(b.at(10, 10), rgb(100, 0, 100));
  // Rim 2 < d <= 3: solid edge colour.
  EXPECT_EQ(b.at(13, 10), rgb(0, 250, 0));
  // 3 < d < 4: fading edge, factor r + 1 - d.
  uint32_t fade = b.at(12, 13);  // d = hypot(2, 3) = 3.606
  int g = static_cast<int>(fade >> 16 & 0xFF);
  // The background is black, so the green channel is the edge colour times the factor: 250 * 0.394
  // = 98.6, truncated to 98.
  EXPECT_EQ(g, static_cast<int>(250 * (4 - 3.6055512f)));
  EXPECT_EQ(b.at(14, 10), rgb(0, 0, 0));  // d = 4: untouched
}

}  // namespace

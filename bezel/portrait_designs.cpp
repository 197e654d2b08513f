/*
 * Draws seventeen sea creatures as stacks of filled shapes, each design being one function that
 * reads a pose and paints through its canvas. Positions are fractions of the pose's half-extents,
 * with b growing downwards, while many radii, tooth sizes and small offsets are plain pixels and
 * do not scale. Motion comes only from the pose's time and signals, so the same pose and buffer
 * give the same picture. Filled bodies are opaque, which makes statement order the layering: fins,
 * limbs and tails usually come first so that the body hides their roots, with markings, jaws and
 * eyes after it. A table indexed by design number selects the function.
 */
#include "bezel/portrait_designs.h"

#include <algorithm>
#include <cmath>

namespace {

// Appends opaque alpha, turning 0x3670C3 into 0x3670C3FF; the canvas reads its channels from the
// upper three bytes.
constexpr uint32_t rgb(uint32_t rrggbb) { return rrggbb << 8 | 0xFFu; }

constexpr Shade4 kTooth{0xFFFFFF, 0xDCE4F0, 0x8A98B0, 0x384254};

using Pt = Canvas::Pt;

// A plain pixel offset to add to a point from at(), which keeps its size whatever the portrait's
// dimensions.
Pt px(float x, float y) { return {x, y}; }

}  // namespace

// The list needs 3 to Canvas::kMaxPolyPoints points, as the canvas draws nothing for other counts.
// Points may run in either direction round the shape.
void PortraitPose::poly(std::initializer_list<Pt> pts, const Shade4& s, bool shine) const {
  canvas.shaded_poly(pts.begin(), static_cast<int>(pts.size()), rgb(s.top), rgb(s.middle),
                     rgb(s.bottom), rgb(s.edge), shine);
}

void PortraitPose::ellipse(Pt c, float rx, float ry, const Shade4& s) const {
  canvas.shaded_ellipse(c.x, c.y, rx, ry, rgb(s.top), rgb(s.middle), rgb(s.bottom), rgb(s.edge));
}

void PortraitPose::capsule(Pt a, Pt b, float r, const Shade3& s) const {
  canvas.capsule(a.x, a.y, b.x, b.y, r, rgb(s.top), rgb(s.bottom), rgb(s.edge));
}

void PortraitPose::line(Pt a, Pt b, uint32_t rrggbb, float alpha) const {
  canvas.line(a.x, a.y, b.x, b.y, rgb(rrggbb), alpha, false);
}

// Additive, so it can only brighten what is already painted; disc() below replaces or mixes
// instead.
void PortraitPose::glow(Pt c, float r, uint32_t rrggbb, float alpha) const {
  canvas.fill_circle(c.x, c.y, r, rgb(rrggbb), alpha, true);
}

void PortraitPose::disc(Pt c, float r, uint32_t rrggbb, float alpha) const {
  canvas.fill_circle(c.x, c.y, r, rgb(rrggbb), alpha, false);
}

// The pose's pulse drives only the halo; the iris and highlight keep a constant strength.
void PortraitPose::eye(Pt c, float r, uint32_t rrggbb) const {
  canvas.glow_eye(c.x, c.y, r, rgb(rrggbb), pulse);
}

// The tip lies at b.y + len because y grows downwards; lower_tooth subtracts len to point up. Both
// sizes are in pixels.
void PortraitPose::upper_tooth(Pt b, float half, float len) const {
  poly({{b.x - half, b.y}, {b.x + half, b.y}, {b.x, b.y + len}}, kTooth, false);
}

void PortraitPose::lower_tooth(Pt b, float half, float len) const {
  poly({{b.x - half, b.y}, {b.x + half, b.y}, {b.x, b.y - len}}, kTooth, false);
}

// Draws a slanted groove: the foot sits 3 pixels right of the top, and the lighter line runs 1
// pixel to the right of the dark one. Drawing the light line second keeps it on top where they
// touch.
void PortraitPose::stripe_pair(float a, float b0, float b1, uint32_t dark, uint32_t light) const {
  Pt top = at(a, b0), bottom = at(a, b1);
  line(top, bottom + px(3, 0), dark, 0.78f);
  line(top + px(1, 0), bottom + px(4, 0), light, 0.42f);
}

namespace {

// ---- Design 0: armoured fish (faces left) ----
void armoured_fish(const PortraitPose& p) {
  // The sway terms shift only the outer fin points, so the fins bend while their roots stay put
  // under the body painted later.
  const Shade4 fin{0xFF5F73, 0xC6223E, 0x690E22, 0x121C34};
  const float s = p.sway, b = p.beat;
  p.poly({p.at(-0.18f, -0.36f), p.at(0.10f, -0.86f + 0.08f * s), p.at(0.36f, -0.74f + 0.06f * s),
          p.at(0.28f, -0.28f)},
         fin);
  // Five fin rays spread from root to tip as f goes from 0 to 1. The middle one, f = 0.5, runs
  // from a = 0.05 to a = 0.225, and its tip follows the fin's sway.
  for (int i = 0; i <= 4; ++i) {
    float f = 0.25f * static_cast<float>(i);
    p.line(p.at(-0.12f + 0.34f * f, -0.32f), p.at(0.10f + 0.25f * f, -0.82f + 0.12f * f + 0.07f * s),
           0xE6F0FF, 0.9f);
  }
  p.poly({p.at(0.34f, -0.32f), p.at(0.56f, -0.64f + 0.07f * s), p.at(0.68f, -0.50f),
          p.at(0.54f, -0.20f)},
         fin);
  p.poly({p.at(0.32f, 0.30f), p.at(0.54f, 0.62f - 0.07f * s), p.at(0.66f, 0.46f), p.at(0.54f, 0.20f)},
         fin);
  p.poly({p.at(0.52f, -0.22f), p.at(0.96f, -0.50f + 0.10f * s), p.at(0.88f, -0.14f),
          p.at(0.99f, 0.06f * s), p.at(0.88f, 0.14f), p.at(0.96f, 0.50f + 0.10f * s),
          p.at(0.52f, 0.22f)},
         {0xFF5F73, 0xC6223E, 0x182E62, 0x121C34});
  p.line(p.at(0.56f, 0), p.at(0.96f, 0.05f * s), 0xE6F0FF, 0.9f);
  // Painted before the body, which then covers the part of the glow that lies behind it.
  p.glow(p.at(-0.54f, 0.12f + 0.064f * b), 0.16f * p.V, 0xFF3741, 0.75f * p.pulse);
  p.poly({p.at(-0.88f, 0.02f), p.at(-0.68f, -0.28f), p.at(-0.22f, -0.46f), p.at(0.36f, -0.38f),
          p.at(0.66f, -0.16f), p.at(0.70f, 0.06f), p.at(0.56f, 0.30f), p.at(0.06f, 0.40f),
          p.at(-0.42f, 0.28f), p.at(-0.82f, 0.12f)},
         {0x91CDFF, 0x3670C3, 0x182E62, 0x121C34});
  p.poly({p.at(-0.40f, 0.08f), p.at(0.56f, 0.04f), p.at(0.52f, 0.28f), p.at(0.05f, 0.38f),
          p.at(-0.38f, 0.26f)},
         {0xE6F0FF, 0x94A5C0, 0x4A5873, 0x121C34});
  // Divides the 0.76 span by 6 for five stripes, which leaves both ends free: they stand at a =
  // -0.09 to 0.41. The head plate follows and overlaps the front of the body.
  for (int k = 1; k <= 5; ++k)
    p.stripe_pair(-0.22f + 0.76f * static_cast<float>(k) / 6, -0.36f, 0.32f, 0x121C34, 0x91CDFF);
  p.poly({p.at(-0.88f, 0.02f), p.at(-0.68f, -0.28f), p.at(-0.28f, -0.40f), p.at(-0.20f, 0.10f),
          p.at(-0.46f, 0.16f), p.at(-0.84f, 0.10f)},
         {0xE6F0FF, 0x3670C3, 0x182E62, 0x121C34});
  for (float x : {-0.28f, -0.22f, -0.16f})
    p.line(p.at(x, -0.22f), p.at(x, 0.18f) + px(4, 0), 0xFFE66E, 0.9f);
  // The front corners move by 0.16 of the beat and the rear ones by 0.048 and 0.064, so the jaw
  // seems to turn on a hinge at the back. At beat 1 the upper front corner drops from 0.14 to
  // 0.30.
  p.poly({p.at(-0.86f, 0.14f + 0.16f * b), p.at(-0.40f, 0.18f + 0.048f * b),
          p.at(-0.44f, 0.36f + 0.064f * b), p.at(-0.80f, 0.30f + 0.16f * b)},
         {0xE6F0FF, 0x94A5C0, 0x182E62, 0x121C34});
  // The upper teeth stay with the head while the lower ones ride on the jaw. The 2-pixel shift
  // sets the lower row slightly out of line with the upper one.
  for (int k = 0; k <= 3; ++k) {
    float x = -0.78f + 0.09f * static_cast<float>(k);
    p.upper_tooth(p.at(x, 0.10f), 2.25f, 6.5f);
    p.lower_tooth(p.at(x, 0.18f + 0.128f * b) + px(2, 0), 2.0f, 5.5f);
  }
  p.poly({p.at(-0.14f, 0.14f), p.at(0.18f, 0.66f - 0.09f * s), p.at(0.38f, 0.56f - 0.06f * s),
          p.at(0.14f, 0.14f)},
         {0xFFE66E, 0xD79B24, 0x7D4C10, 0x121C34});
  p.line(p.at(-0.04f, 0.20f), p.at(0.24f, 0.58f - 0.08f * s), 0xFF5F73, 0.85f);
  // The floor keeps the eye readable on small portraits; it takes over when V is below about 35
  // pixels.
  p.eye(p.at(-0.54f, -0.12f), std::max(4.5f, 0.13f * p.V), 0xFFC323);
}

// ---- Designs 1 and 2: tentacle fan ----
struct FanColours {
  // Filled by position in the two wrappers below, so reordering these fields would swap colours
  // without a compile error.
  uint32_t tip, light, middle, dark, eye;
};

// Paints eleven two-part arms, then the body ellipses over their roots. Both fan designs share
// this geometry and motion and differ only in the colours passed in.
void tentacle_fan(const PortraitPose& p, const FanColours& c) {
  constexpr uint32_t kEdge = 0x141220;
  for (int i = 0; i <= 10; ++i) {
    float fi = static_cast<float>(i);
    // Angles in radians, 14.4 degrees apart, from -162 for i = 0 to -18 for i = 10. The sine is
    // negative over that range, so the arms fan out upwards.
    float g = 0.25132743f * fi - 2.8274333f;
    // The 0.65 phase step per arm makes the swing travel along the fan as a wave of up to 0.15
    // radians.
    float s = 0.15f * sinf(0.65f * fi + 4.8f * p.t);
    Pt root = p.at(0.34f * cosf(g), 0.14f + 0.18f * sinf(g));
    // The joint takes half the swing and the tip the full one, which bends the arm instead of
    // turning it rigidly. The root does not move.
    Pt joint = p.at(0.62f * cosf(g + s / 2), -0.02f + 0.52f * sinf(g + s / 2));
    Pt tip = p.at(0.88f * cosf(g + s), -0.06f + 0.80f * sinf(g + s));
    p.capsule(root, joint, 4.2f, {c.light, c.dark, kEdge});
    p.capsule(joint, tip, 3.0f, {c.tip, c.middle, kEdge});
    p.glow(tip, 4.5f, c.tip, 0.75f * p.pulse);
  }
  p.ellipse(p.at(0, 0.30f), 0.50f * p.U, 0.34f * p.V, {c.light, c.middle, c.dark, kEdge});
  p.ellipse(p.at(0, 0.18f), 0.36f * p.U, 0.22f * p.V, {0xE6F0FF, c.middle, c.dark, kEdge});
  p.eye(p.at(0, 0.18f), std::max(5.5f, 0.17f * p.V), c.eye);
}

void tentacle_fan_warm(const PortraitPose& p) {
  tentacle_fan(p, {0xFFF055, 0xFFB45F, 0xE15824, 0x731C12, 0x3CFFBE});
}
void tentacle_fan_cold(const PortraitPose& p) {
  tentacle_fan(p, {0x78F5FF, 0x87E1FF, 0x2A7DD7, 0x12306C, 0xFF46DC});
}

// ---- Design 3: clawed crustacean (claws to the left) ----
void clawed_crustacean(const PortraitPose& p) {
  const Shade4 shell{0xFF785F, 0xD72A22, 0x691012, 0x1E0A0E};
  const Shade4 claw{0xFFA06E, 0xD72A22, 0x691012, 0x1E0A0E};
  const float s = p.sway, b = p.beat;
  p.poly({p.at(0.72f, 0), p.at(0.98f, -0.34f + 0.08f * s), p.at(0.96f, 0),
          p.at(0.98f, 0.34f + 0.08f * s)},
         {0xFFCD46, 0xD72A22, 0x691012, 0x1E0A0E});
  // Runs from the tail forwards, so a nearer segment overlaps the one behind it. Segments shrink
  // towards the tail: the half-width is 0.26 U for i = 0 and 0.17 U for i = 3.
  for (int i = 3; i >= 0; --i) {
    float fi = static_cast<float>(i);
    p.ellipse(p.at(0.16f + 0.18f * fi, 0.02f * fi), (0.26f - 0.03f * fi) * p.U,
              (0.30f - 0.04f * fi) * p.V, shell);
  }
  p.ellipse(p.at(0.02f, 0), 0.34f * p.U, 0.32f * p.V, shell);
  // Multiplying b by m flips the claw and reverses its point order, which the even-odd fill does
  // not mind. The two prong tips move apart with the beat: their gap is 0.30 V at beat 0 and 0.66
  // V at beat 1.
  for (float m : {1.0f, -1.0f})  // upper claw, then its mirror about cy
    p.poly({p.at(-0.14f, m * -0.18f), p.at(-0.56f, m * -0.58f), p.at(-0.94f, m * (-0.38f - 0.18f * b)),
            p.at(-0.56f, m * -0.20f), p.at(-0.88f, m * (-0.08f + 0.18f * b)),
            p.at(-0.46f, m * -0.02f)},
           claw);
  p.disc(p.at(-0.42f, -0.32f), 3.5f, 0xFFCD46, 0.95f);
  p.disc(p.at(-0.42f, 0.32f), 3.5f, 0xFFCD46, 0.95f);
  p.eye(p.at(-0.22f, -0.15f), 4, 0x32FF82);
  p.eye(p.at(-0.22f, 0.15f), 4, 0x32FF82);
}

// ---- Design 4: toothed oval fish (faces left) ----
void toothed_oval_fish(const PortraitPose& p) {
  const Shade4 fin{0xFF5F4B, 0xCD2222, 0x690E12, 0x1C120C};
  const float s = p.sway, b = p.beat;
  p.poly({p.at(-0.12f, -0.46f), p.at(0.24f, -0.86f + 0.08f * s), p.at(0.46f, -0.38f)}, fin);
  p.poly({p.at(0.56f, 0), p.at(0.96f, -0.42f + 0.10f * s), p.at(0.84f, 0),
          p.at(0.96f, 0.42f + 0.10f * s)},
         fin);
  // Comes after the back and tail fins to hide their roots, and before the stripes, jaw and teeth
  // that lie on it.
  p.ellipse(p.at(0.04f, 0), 0.62f * p.U, 0.56f * p.V, {0xFFE187, 0xC4842A, 0x543416, 0x1C120C});
  for (int k = 1; k <= 4; ++k)
    p.stripe_pair(-0.26f + 0.74f * static_cast<float>(k) / 5, -0.44f, 0.44f, 0x1C120C, 0xFFE187);
  // The corner at (-0.32, 0.04) is fixed and acts as the hinge, while the front corners drop by
  // 0.2 of the beat.
  p.poly({p.at(-0.84f, 0.06f + 0.2f * b), p.at(-0.32f, 0.04f), p.at(-0.34f, 0.46f + 0.06f * b),
          p.at(-0.78f, 0.38f + 0.2f * b)},
         {0xC3D7E1, 0x607D8A, 0x283844, 0x1C120C});
  // Only the lower row follows the beat; its 0.16 factor lies between the jaw's front and rear
  // movement, so one value serves the five teeth.
  for (int k = 0; k <= 4; ++k) {
    float x = -0.76f + 0.09f * static_cast<float>(k);
    p.upper_tooth(p.at(x, 0.02f), 2.5f, 7.5f);
    p.lower_tooth(p.at(x, 0.14f + 0.16f * b) + px(2, 0), 2.25f, 6.5f);
  }
  p.eye(p.at(-0.34f, -0.22f), 5, 0xFF461E);
}

// A vertical line at `a` over -hh..hh V, then its 1.5-pixel shadow to the right.
void double_band(const PortraitPose& p, float a, float hh, uint32_t colour) {
  p.line(p.at(a, -hh), p.at(a, hh), colour, 0.95f);
  p.line(p.at(a, -hh) + px(1.5f, 0), p.at(a, hh) + px(1.5f, 0), colour, 0.75f);
}

// ---- Design 5: cone-shelled cephalopod (arms to the left) ----
void cone_cephalopod(const PortraitPose& p) {
  // Roots are 0.10 V apart and resting tips 0.21 V apart, so the five arms spread out. Each tip
  // waves by up to 0.14 V, with a phase offset from its neighbour.
  for (int k = -2; k <= 2; ++k) {
    float fk = static_cast<float>(k);
    p.capsule(p.at(-0.26f, 0.10f * fk), p.at(-0.90f, 0.21f * fk + 0.14f * sinf(0.9f * fk + 5 * p.t)),
              3.4f, {0xFF91D2, 0x87245F, 0x12182E});
  }
  const Shade4 fin{0xFF6E7D, 0xEB3048, 0x6E1220, 0x12182E};
  p.poly({p.at(0.24f, -0.22f), p.at(0.68f, -0.54f + 0.06f * p.sway), p.at(0.76f, -0.08f)}, fin);
  p.poly({p.at(0.24f, 0.22f), p.at(0.68f, 0.54f - 0.06f * p.sway), p.at(0.76f, 0.08f)}, fin);
  p.poly({p.at(-0.30f, -0.24f), p.at(-0.04f, -0.34f), p.at(0.96f, 0), p.at(-0.04f, 0.34f),
          p.at(-0.30f, 0.24f)},
         {0xF2F8FF, 0x91A8CD, 0x30426C, 0x12182E});
  double_band(p, -0.04f, 0.31f, 0xFFCD4B);
  // The bands shorten with the cone: at k = 1 the shell is about 0.265 V high on either side and
  // the band 0.245 V, at k = 3 about 0.116 and 0.115. Changing the cone's points means refitting
  // these numbers.
  for (int k = 1; k <= 3; ++k) {
    float fk = static_cast<float>(k);
    double_band(p, -0.04f + 0.22f * fk, 0.31f - 0.065f * fk, 0xEB3048);
  }
  p.eye(p.at(-0.18f, -0.05f), 4.5f, 0x3CEBFF);
}

// ---- Design 6: lure fish (faces left) ----
void lure_fish(const PortraitPose& p) {
  const float b = p.beat;
  // Five separate back spines, painted first so that the body ellipse covers their bases.
  for (int k = 0; k <= 4; ++k) {
    float q = -0.15f + 0.16f * static_cast<float>(k);
    p.poly({p.at(q - 0.06f, -0.38f), p.at(q + 0.04f, -0.72f + 0.05f * p.sway), p.at(q + 0.10f, -0.34f)},
           {0xFF786E, 0xCD2E3E, 0x201648, 0x100C22}, false);
  }
  p.ellipse(p.at(0.08f, 0.08f), 0.58f * p.U, 0.48f * p.V, {0x967DE1, 0x4E3894, 0x201648, 0x100C22});
  p.ellipse(p.at(0.12f, 0.22f), 0.44f * p.U, 0.26f * p.V, {0x3CCDC3, 0x207378, 0x201648, 0x100C22});
  const Shade3 stalk{0x967DE1, 0x201648, 0x100C22};
  // The lure circles its anchor by 5 pixels sideways and 4 vertically, once per 1.65 units of t.
  // The second stalk piece ends at this same point, so the lure stays attached, and the eye is
  // drawn afterwards to cover the joint.
  Pt lure = p.at(-0.74f, -0.42f) + px(5 * sinf(3.8f * p.t), 4 * cosf(3.8f * p.t));
  p.capsule(p.at(-0.08f, -0.36f), p.at(-0.42f, -0.72f), 2.5f, stalk);
  p.capsule(p.at(-0.42f, -0.72f), lure, 2.0f, stalk);
  p.eye(lure, 6, 0xFFF04B);
  p.poly({p.at(-0.70f, 0.18f + 0.18f * b), p.at(-0.20f, 0.26f), p.at(-0.26f, 0.50f),
          p.at(-0.64f, 0.40f + 0.18f * b)},
         {0x3CCDC3, 0x4E3894, 0x201648, 0x100C22});
  // The teeth drop by 0.144 of the beat, a little less than the jaw's front corners at 0.18, so
  // they stay close to its edge as it opens.
  for (int k = 0; k <= 3; ++k)
    p.lower_tooth(p.at(-0.62f + 0.10f * static_cast<float>(k), 0.20f + 0.144f * b), 2.25f, 7.0f);
  p.eye(p.at(-0.30f, -0.10f), 4.5f, 0xFF5541);
}

// ---- Design 7: spiral shell (tentacles to the left) ----
void spiral_shell(const PortraitPose& p) {
  // The resting tips are spaced wider than the roots, 0.11 V against 0.08 V, and the phase step
  // keeps neighbouring tentacles out of time with each other.
  for (int k = 0; k <= 5; ++k) {
    float fk = static_cast<float>(k);
    p.capsule(p.at(-0.26f, 0.04f + 0.08f * fk), p.at(-0.88f, 0.11f * fk + 0.12f * sinf(0.8f * fk + 4.6f * p.t)),
              3.0f, {0x6EF5FF, 0xB932E1, 0x1A0C30});
  }
  Pt centre = p.at(0.10f, -0.04f);
  // Both radii use V, so the shell stays nearly round even when U and V differ; the spiral below
  // does the same to fit it.
  p.ellipse(centre, 0.62f * p.V, 0.60f * p.V, {0xFFEBFF, 0xC36EEB, 0x4E2080, 0x1A0C30});
  // Point j lies 0.42 radians further round and 0.02 V further out than the one before. The radius
  // goes from 0.08 V at j = 0 to 0.60 V at j = 26, just about the shell's own, and the time term
  // turns the whole spiral.
  auto spiral_point = [&](int j) {
    float fj = static_cast<float>(j);
    float a = 0.42f * fj + 0.7f * p.t, r = (0.08f + 0.02f * fj) * p.V;
    return centre + px(cosf(a) * r, sinf(a) * r);
  };
  for (int k = 0; k <= 25; ++k) {
    Pt a = spiral_point(k), b = spiral_point(k + 1);
    // Calls the canvas directly because the pose's line() cannot draw additively, so the colours
    // need rgb() here. Alternate segments switch colour.
    p.canvas.line(a.x, a.y, b.x, b.y, rgb(k % 2 == 0 ? 0xFF55DC : 0x50F5FF), 0.95f, true);
  }
  p.eye(p.at(-0.20f, 0.06f), 4.8f, 0x55FFE6);
}

// ---- Design 8: segmented crawler (head to the left) ----
void segmented_crawler(const PortraitPose& p) {
  // The legs start at b = 0.26, inside the body painted next, and only the feet swing, up to 0.10
  // U. The phase step of 1.1 per leg makes them move one after another.
  for (int m = 0; m <= 5; ++m) {
    float fm = static_cast<float>(m), q = -0.52f + 0.22f * fm;
    p.capsule(p.at(q, 0.26f), p.at(q - 0.08f + 0.10f * sinf(1.1f * fm + 6 * p.t), 0.64f), 3.2f,
              {0xC3CDDC, 0x4E5666, 0x1C100A});
  }
  p.poly({p.at(-0.88f, 0.20f), p.at(-0.56f, -0.46f), p.at(0.32f, -0.52f), p.at(0.88f, -0.10f),
          p.at(0.82f, 0.30f), p.at(-0.80f, 0.34f)},
         {0xFFD278, 0xBC722C, 0x562C12, 0x1C100A});
  for (int k = 1; k <= 6; ++k)
    p.stripe_pair(-0.50f + 1.22f * static_cast<float>(k) / 7, -0.44f, 0.28f, 0x1C100A, 0xFFD278);
  // The head plate overlaps the front edge of the body and therefore follows it and its stripes.
  p.poly({p.at(-0.92f, 0.16f), p.at(-0.62f, -0.12f), p.at(-0.56f, 0.34f), p.at(-0.86f, 0.36f)},
         {0xDCE6F2, 0x7E8A9E, 0x384050, 0x1C100A});
  p.eye(p.at(-0.46f, -0.06f), 4.5f, 0xFF372D);
}

// ---- Design 9: punching crustacean (faces left) ----
void punching_crustacean(const PortraitPose& p) {
  p.poly({p.at(-0.48f, -0.22f), p.at(0.28f, -0.36f), p.at(0.88f, -0.06f), p.at(0.76f, 0.30f),
          p.at(-0.40f, 0.22f)},
         {0x82FFC3, 0x22B276, 0x0E4E3E, 0x0C1E1A});
  for (int k = 1; k <= 5; ++k)
    p.stripe_pair(-0.28f + static_cast<float>(k) / 6, -0.30f, 0.24f, 0x0C1E1A, 0xFFDC5F);
  // Only the positive half of the sine counts, so the arm rests for half of each cycle and then
  // thrusts by up to 0.24 U. The point at a = -0.34 has no f term, which stretches the arm instead
  // of sliding it.
  float f = 0.24f * std::max(0.0f, sinf(5.2f * p.t));
  p.poly({p.at(-0.34f, 0.08f), p.at(-0.66f - f, 0.32f), p.at(-0.90f - f, 0.04f),
          p.at(-0.66f - f, -0.16f)},
         {0xFFD75F, 0xE14E24, 0x6E1810, 0x0C1E1A});
  p.eye(p.at(-0.46f, -0.26f), 4.5f, 0xFFEB46);
}

// ---- Design 10: disc-bodied tall-finned fish ----
void disc_fish(const PortraitPose& p) {
  const Shade4 fin{0xFF9B50, 0xE13E2A, 0x731618, 0x101A34};
  // The sway has opposite signs in the two fins, so they rise and fold together as mirror images.
  // The disc drawn next hides their bases.
  p.poly({p.at(-0.08f, -0.38f), p.at(0.28f, -0.92f + 0.08f * p.sway), p.at(0.48f, -0.34f)}, fin);
  p.poly({p.at(-0.08f, 0.38f), p.at(0.28f, 0.92f - 0.08f * p.sway), p.at(0.48f, 0.34f)}, fin);
  p.ellipse(p.at(0, 0), 0.56f * p.U, 0.54f * p.V, {0xCDEBFF, 0x5698DA, 0x1E3E76, 0x101A34});
  p.eye(p.at(0.08f, 0), 6, 0x46F5FF);
  p.eye(p.at(-0.28f, -0.14f), 4.5f, 0xFFC837);
}

// ---- Design 11: T-headed fish (faces left) ----
void t_headed_fish(const PortraitPose& p) {
  const Shade4 body{0xB9D7F5, 0x4A74AF, 0x1C2E56, 0x0E162C};
  const float s = p.sway;
  p.poly({p.at(-0.08f, -0.24f), p.at(0.22f, -0.80f + 0.06f * s), p.at(0.38f, -0.20f)},
         {0xFF6E6E, 0xC62634, 0x1C2E56, 0x0E162C});
  // Both tail tips take the sway with the same sign, which swings the tail up or down as a whole.
  p.poly({p.at(0.54f, 0), p.at(0.96f, -0.52f + 0.10f * s), p.at(0.84f, 0),
          p.at(0.94f, 0.36f + 0.10f * s)},
         body);
  p.poly({p.at(-0.76f, -0.04f), p.at(-0.20f, -0.28f), p.at(0.60f, -0.14f), p.at(0.60f, 0.16f),
          p.at(-0.20f, 0.28f), p.at(-0.76f, 0.10f)},
         body);
  // The crossbar is painted over the front of the body, and its half-height of 0.30 to 0.36 leaves
  // room for an eye at 0.25 on either side.
  p.poly({p.at(-0.88f, -0.36f), p.at(-0.62f, -0.30f), p.at(-0.62f, 0.30f), p.at(-0.88f, 0.36f)},
         {0xFFDC6E, 0xCD9126, 0x694412, 0x0E162C});
  p.eye(p.at(-0.78f, -0.25f), 3.8f, 0xFF2D37);
  p.eye(p.at(-0.78f, 0.25f), 3.8f, 0xFF2D37);
}

// ---- Design 12: stalked slug ----
void stalked_slug(const PortraitPose& p) {
  // Seven stalks rooted at b = -0.02, which lies inside the body ellipse for each x used, so the
  // body hides their feet. Only the tips move, and the glow shares the tip point to stay on it.
  for (int l = 0; l <= 6; ++l) {
    float fl = static_cast<float>(l), x = -0.46f + 0.16f * fl;
    Pt tip = p.at(x + 0.12f * sinf(0.8f * fl + 4.2f * p.t), -0.64f);
    p.capsule(p.at(x, -0.02f), tip, 4, {0xFFEB50, 0xC43EA5, 0x200A26});
    p.glow(tip, 4.2f, 0xFFF56E, 0.8f * p.pulse);
  }
  p.ellipse(p.at(0, 0.18f), 0.72f * p.U, 0.32f * p.V, {0xFFB9F0, 0xC43EA5, 0x56165C, 0x200A26});
  p.eye(p.at(-0.52f, 0.10f), 4.2f, 0x4BFFE6);
}

// ---- Design 13: block-headed whale (faces left) ----
void block_whale(const PortraitPose& p) {
  const Shade4 body{0xC3D4EB, 0x5C7092, 0x222C44, 0x0E121E};
  const float s = p.sway, b = p.beat;
  p.poly({p.at(0.62f, 0), p.at(0.98f, -0.50f + 0.08f * s), p.at(0.88f, 0),
          p.at(0.98f, 0.50f + 0.08f * s)},
         body);
  p.poly({p.at(-0.92f, -0.36f), p.at(-0.84f, -0.54f), p.at(0.20f, -0.50f), p.at(0.70f, -0.18f),
          p.at(0.70f, 0.22f), p.at(0.10f, 0.34f), p.at(-0.46f, 0.22f), p.at(-0.92f, 0.14f)},
         body);
  for (int k = 1; k <= 6; ++k)
    p.stripe_pair(-0.72f + 1.28f * static_cast<float>(k) / 7, -0.46f, 0.24f, 0x0E121E, 0xC3D4EB);
  // This panel covers part of the stripes just drawn, and shine is off so that no light band
  // crosses it.
  p.poly({p.at(-0.78f, -0.30f), p.at(-0.10f, -0.30f), p.at(-0.14f, -0.18f), p.at(-0.76f, -0.18f)},
         {0xFF6E4B, 0xDC2020, 0x6E0C12, 0x0E121E}, false);
  // The rear upper corner is fixed and the front corners drop most, giving the jaw its hinge at
  // the back.
  p.poly({p.at(-0.88f, 0.20f + 0.16f * b), p.at(-0.34f, 0.24f), p.at(-0.36f, 0.44f + 0.064f * b),
          p.at(-0.84f, 0.36f + 0.16f * b)},
         {0xFFDC69, 0xCD9128, 0x845216, 0x0E121E});
  p.eye(p.at(-0.56f, 0.02f), 5.2f, 0xFF2626);
}

// ---- Design 14: winged flat fish (head to the left) ----
void winged_flat_fish(const PortraitPose& p) {
  // Raises one wing tip and lowers the other by the same amount, which keeps the outline symmetric
  // about the centre line. The glows below use g too and stay 0.04 V inside the tips.
  const float g = 0.18f * p.sway;
  p.poly({p.at(-0.76f, 0), p.at(-0.18f, -0.84f + g), p.at(0.36f, -0.26f), p.at(0.95f, 0),
          p.at(0.36f, 0.26f), p.at(-0.18f, 0.84f - g)},
         {0x7DDCFF, 0x226CD4, 0x102860, 0x0A142E});
  p.line(p.at(-0.72f, 0), p.at(0.92f, 0), 0xE6F5FF, 0.9f);
  p.glow(p.at(-0.18f, -(0.80f - g)), 4, 0xFFDC4B, 0.9f * p.pulse);
  p.glow(p.at(-0.18f, 0.80f - g), 4, 0xFFDC4B, 0.9f * p.pulse);
  p.eye(p.at(-0.54f, -0.12f), 3.8f, 0xFFC32D);
  p.eye(p.at(-0.54f, 0.12f), 3.8f, 0xFFC32D);
}

// ---- Design 15: long-jawed fish (faces left) ----
void long_jawed_fish(const PortraitPose& p) {
  // This jaw slides instead of opening: g moves its front points to the left, from a = -0.76 at
  // beat 0 to -0.96 at beat 1, level with the snout. The teeth use the same g and travel along.
  const float g = 0.2f * p.beat;
  p.poly({p.at(-0.96f, -0.18f), p.at(-0.42f, -0.38f), p.at(0.45f, -0.28f), p.at(0.94f, 0),
          p.at(0.45f, 0.30f), p.at(-0.42f, 0.26f)},
         {0xFFA5AF, 0xC64256, 0x5C1826, 0x200A10});
  p.poly({p.at(-0.76f - g, 0.06f), p.at(-0.36f, 0.08f), p.at(-0.38f, 0.40f), p.at(-0.72f - g, 0.30f)},
         {0xEBF0FA, 0x8791A5, 0x5C1826, 0x200A10});
  for (int k = 0; k <= 3; ++k)
    p.upper_tooth(p.at(-0.68f - g + 0.09f * static_cast<float>(k), 0.08f), 2.1f, 6.5f);
  p.eye(p.at(-0.46f, -0.12f), 4.5f, 0xFFDC37);
}

// ---- Design 16: bead chain with leaf fins ----
void bead_chain(const PortraitPose& p) {
  for (int g = 1; g <= 10; ++g) {
    // u goes from 0.1 to 1 along the chain, covering one full sine period, so the beads form a
    // single wave that travels with t. The bead's half-width shrinks from about 0.20 V to 0.12 V
    // towards the tail.
    float u = static_cast<float>(g) / 10;
    Pt bead = p.at(-0.74f + 1.56f * u, 0.30f * sinf(6.2831855f * u + 3 * p.t));
    // Even beads carry a pair of leaves with pixel-sized offsets. They are drawn before the bead
    // so that it covers the point where they meet.
    if (g % 2 == 0) {
      const Shade3 leaf{0xFFD750, 0xD72030, 0x1E080E};
      p.capsule(bead, bead + px(10, -24 + 5 * p.sway), 3, leaf);
      p.capsule(bead, bead + px(10, 24 - 5 * p.sway), 3, leaf);
    }
    p.ellipse(bead, (0.21f - 0.09f * u) * p.V, (0.18f - 0.08f * u) * p.V,
              {0xFF7369, 0xD72030, 0x620C18, 0x1E080E});
  }
  p.eye(p.at(-0.68f, -0.34f), 4.8f, 0x46FF96);
}

using DesignFn = void (*)(const PortraitPose&);
// The position in this table is the design number and has to match the BossId values, so entries
// may not be reordered on their own.
constexpr DesignFn kDesigns[] = {
    armoured_fish,       tentacle_fan_warm, tentacle_fan_cold, clawed_crustacean, toothed_oval_fish,
    cone_cephalopod,     lure_fish,         spiral_shell,      segmented_crawler, punching_crustacean,
    disc_fish,           t_headed_fish,     stalked_slug,      block_whale,       winged_flat_fish,
    long_jawed_fish,     bead_chain,
};

}  // namespace

// The clamp keeps the index inside the table, but sends negative numbers to design 0, not 16: -3
// gives 0 and 40 gives 16. A design added to the table also needs the upper bound raised, or it
// can never be selected.
void draw_portrait_design(const PortraitPose& pose, int design) {
  kDesigns[std::clamp(design, 0, 16)](pose);
}

/*
 * Frames the 4:3 game picture in a wide window with a chassis image and two side panels, and can
 * lay scanlines over the picture. The chassis is computed pixel by pixel once, kept as a texture
 * and stretched over the window on each render; its transparent middle lets the game show through.
 * The game must therefore be drawn before render is called, with the rectangle passed in. Textures
 * are made on the first render that needs them and live until release.
 */
#include "bezel/bezel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bezel/bezel_draw.h"
#include "host/sdl_layer.h"

namespace {

constexpr float kMinAspect = 1.48f;
// The game picture keeps its 4:3 shape with this fraction of the height free above and below.
constexpr float kGameAspect = 1.3333334f;
constexpr float kGameMargin = 0.03f;
constexpr float kGamePictureLines = 232.0f;
constexpr float kMinPanelWidth = 48.0f;
constexpr uint32_t kPortraitBackground = 0x101018FFu;

// Only the upper end is capped, so channels must not be negative: a negative value would spill
// into the other bytes.
uint32_t pack(int r, int g, int b, int a = 255) {
  auto c = [](int v) { return static_cast<uint32_t>(std::min(v, 255)); };
  return c(r) << 24 | c(g) << 16 | c(b) << 8 | c(a);
}

// The chassis window: the game rectangle of the chassis size in whole pixels.
struct ChassisWindow {
  int lx, rx, ty, by;
};
// The right and bottom edges are exclusive. For 1920x1080 the margin is 32 and the width 1354,
// giving columns 283 to 1636 and rows 32 to 1047.
ChassisWindow chassis_window(int wc, int hc) {
  int m = static_cast<int>(kGameMargin * static_cast<float>(hc));
  int gw = static_cast<int>(static_cast<float>(hc - 2 * m) * kGameAspect);
  int lx = (wc - gw) / 2;
  return {lx, lx + gw, m, hc - m};
}

// Brightest at mid-height, with every fourth row darker. The tints fade inwards to nothing a
// quarter of the way in: at fx 0.125 the left one adds 6 green and 11 blue.
uint32_t chassis_base(int y, float fx, float fy) {
  float bulge = 1 - std::fabs(fy - 0.5f) * 2;
  bool dark_row = y % 4 == 0;
  int r = static_cast<int>(6 * bulge) + (dark_row ? 12 : 14);
  int g = static_cast<int>(7 * bulge) + (dark_row ? 16 : 18);
  int b = static_cast<int>(9 * bulge) + (dark_row ? 24 : 26);
  if (fx < 0.25f) {
    g += static_cast<int>(12 * (1 - 4 * fx));
    b += static_cast<int>(22 * (1 - 4 * fx));
  } else if (fx > 0.75f) {
    float d = 4 * (fx - 0.75f);
    g += static_cast<int>(4 * d);
    r += static_cast<int>(22 * d);
  }
  return pack(r, g, b);
}

// Cyan strip left of the window, red strip right of it, a fading glow around it.
uint32_t chassis_surround(const ChassisWindow& w, int x, int y, float fy) {
  bool strip_rows = fy > 0.25f && fy < 0.75f;
  if (strip_rows && x >= w.lx - 4 && x <= w.lx - 1) return pack(20, 225, 255);
  if (strip_rows && x >= w.rx && x <= w.rx + 3) return pack(255, 48, 64);
  // Distance in pixels outside the window, 1 for the pixels touching it. The glow factor falls
  // from 0.9 there to 0 at 10, which is as far out as chassis_pixel calls this.
  int d = std::max({w.lx - x, x - w.rx + 1, w.ty - y, y - w.by + 1, 0});
  float k = 1 - static_cast<float>(std::min(d, 10)) / 10;
  return pack(static_cast<int>(54 * k) + 38, static_cast<int>(58 * k) + 44,
              static_cast<int>(64 * k) + 56);
}

uint32_t chassis_vent(bool stripe, float fx) {
  if (!stripe) return pack(12, 15, 22);
  float q = std::clamp((fx - 0.2f) / 0.6f, 0.0f, 1.0f);
  return pack(static_cast<int>(255 * q + 10 * (1 - q)), static_cast<int>(46 * q + 225 * (1 - q)),
              static_cast<int>(64 * q + 255 * (1 - q)));
}

// Later layers replace earlier ones, so the vents cover the outer rows of the glow. The 0 returned
// inside the window is fully transparent.
uint32_t chassis_pixel(const ChassisWindow& w, int wc, int hc, int x, int y) {
  if (x >= w.lx && x < w.rx && y >= w.ty && y < w.by) return 0;
  float fx = static_cast<float>(x) / static_cast<float>(wc);
  float fy = static_cast<float>(y) / static_cast<float>(hc);
  if (x < 4 || x >= wc - 4 || y < 3 || y >= hc - 3)
    return fx < 0.5f ? 0x149BC3FFu : 0xCD2634FFu;
  uint32_t c = chassis_base(y, fx, fy);
  if (x >= w.lx - 10 && x <= w.rx + 9 && y >= w.ty - 10 && y <= w.by + 9)
    c = chassis_surround(w, x, y, fy);
  if (x >= w.lx - 20 && x <= w.rx + 20) {
    if (y >= 6 && y < w.ty - 5) c = chassis_vent((x + y) % 18 <= 8, fx);
    // x - y can be negative and % keeps the sign: -760 % 18 is -4, which would pass as a stripe.
    // Adding 18 turns it into 14, a gap.
    if (y > w.by + 5 && y < hc - 6) c = chassis_vent(((x - y) % 18 + 18) % 18 <= 8, fx);
  }
  return c;
}

void draw_scanlines(SDL_Renderer* r, const SDL_FRect& game, int mode) {
  if (game.h <= 0) return;
  // One bar per source line, but never closer than 2 pixels: a height of 928 gives a step of 4 and
  // bars 1.68 thick.
  float step = std::max(2.0f, game.h / kGamePictureLines);
  float thick = std::max(1.0f, 0.42f * step);
  SDL_SetRenderDrawColor(r, 0, 0, 0, mode == 1 ? 45 : 95);
  for (int i = 0;; ++i) {
    float y = game.y + static_cast<float>(i) * step;
    if (y >= game.y + game.h) break;
    tqsdl_fill_rect(r, {game.x, y, game.w, thick});
  }
}

}  // namespace

BezelRenderer::~BezelRenderer() { release(); }

// The size checks come first so that a zero height is never divided by.
bool BezelRenderer::is_active(int w, int h, const BezelConfig& cfg) const {
  return cfg.bezel && w > 0 && h > 0 && static_cast<float>(w) / static_cast<float>(h) >= kMinAspect;
}

SDL_FRect BezelRenderer::compute_game_rect(int w, int h, const BezelConfig& cfg) const {
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  if (!is_active(w, h, cfg)) return {0, 0, fw, fh};
  float gh = fh - kGameMargin * fh - kGameMargin * fh;
  float gw = kGameAspect * gh;
  // Below an aspect of about 1.65 the width is the limit, leaving room for the panels: 1500x1000
  // gives 1140x855 instead of 1253x940.
  if (gw > 0.76f * fw) {
    gw = 0.76f * fw;
    gh = 0.75f * gw;
  }
  return {(fw - gw) * 0.5f, (fh - gh) * 0.5f, gw, gh};
}

void BezelRenderer::bake_chassis(std::vector<uint32_t>& out, int width, int height) const {
  out.assign(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), 0);
  const ChassisWindow win = chassis_window(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out[static_cast<size_t>(y) * width + x] = chassis_pixel(win, width, height, x, y);
}

// A texture that could not be created stays null and is tried again on the next call.
void BezelRenderer::ensure_textures(SDL_Renderer* renderer) {
  if (!chassis_tex) {
    chassis_tex = tqsdl_create_texture(renderer, SDL_TEXTUREACCESS_STATIC, kChassisW, kChassisH);
    if (chassis_tex) {
      std::vector<uint32_t> image;
      bake_chassis(image, kChassisW, kChassisH);
      SDL_UpdateTexture(chassis_tex, nullptr, image.data(), kChassisW * 4);
      // Without blending, the transparent window would overwrite the game picture.
      SDL_SetTextureBlendMode(chassis_tex, SDL_BLENDMODE_BLEND);
      tqsdl_set_texture_scale_mode(chassis_tex, TqScaleMode::linear);
    }
  }
  if (!portrait_tex) {
    portrait_tex = tqsdl_create_texture(renderer, SDL_TEXTUREACCESS_STREAMING, kPortraitW, kPortraitH);
    if (portrait_tex) {
      portrait_pixels.assign(static_cast<size_t>(kPortraitW) * kPortraitH, kPortraitBackground);
      tqsdl_set_texture_scale_mode(portrait_tex, TqScaleMode::linear);
    }
  }
}

// Must run while the renderer still exists, since SDL frees a renderer's textures along with it.
// Clearing the pointers makes a second call harmless and lets ensure_textures build them again.
void BezelRenderer::release() {
  if (chassis_tex) SDL_DestroyTexture(chassis_tex);
  if (portrait_tex) SDL_DestroyTexture(portrait_tex);
  chassis_tex = portrait_tex = nullptr;
}

void BezelRenderer::render(SDL_Renderer* renderer, int w, int h, const SDL_FRect& game,
                           const GameTelemetry& t, const BezelConfig& cfg, float time) {
  if (!renderer) return;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  // Done before the is_active test, so scanlines also work without the bezel.
  if (cfg.scanlines > 0) draw_scanlines(renderer, game, cfg.scanlines);
  if (!is_active(w, h, cfg)) return;

  ensure_textures(renderer);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  if (chassis_tex) {
    SDL_FRect whole{0, 0, fw, fh};
    tqsdl_render_texture(renderer, chassis_tex, &whole);
  }
  const float ux = fw / 1920, uy = fh / 1080;
  const float top = 0.032f * fh, bottom = 0.968f * fh;
  // Panels stop 10 units of a 1920-wide layout short of the game. At 400x260 the game starts at x
  // = 48, leaving about 46 pixels, so neither panel is drawn.
  float left_w = game.x - 10 * ux;
  if (left_w > kMinPanelWidth) draw_left_panel(renderer, ux, uy, 0, left_w, top, bottom, t, cfg, time);
  float right_x = game.x + game.w + 10 * ux;
  float right_w = fw - right_x;
  if (right_w > kMinPanelWidth)
    draw_right_panel(renderer, ux, uy, right_x, right_w, top, bottom, t, cfg, time);
}

// The 16:9 cockpit bezel around the game picture: scanlines, the baked chassis and two
// side panels of live instruments drawn from the game telemetry.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "bezel/telemetry.h"

struct BezelConfig {
  bool bezel = true;     // frame and panels at all
  bool controls = true;  // animated stick and buttons of the left panel
  bool hud = true;       // minimap, radar with stage and boss bars, boss portrait
  int scanlines = 0;     // 0 off, 1 subtle, 2 strong
};

class BezelRenderer {
 public:
  static constexpr int kChassisW = 1280, kChassisH = 720;
  static constexpr int kPortraitW = 224, kPortraitH = 148;

  BezelRenderer() = default;
  BezelRenderer(const BezelRenderer&) = delete;
  BezelRenderer& operator=(const BezelRenderer&) = delete;
  ~BezelRenderer();

  bool is_active(int w, int h, const BezelConfig& cfg) const;
  // Where the game picture goes on a W x H output: a centred 4:3 window while active,
  // the whole output otherwise.
  SDL_FRect compute_game_rect(int w, int h, const BezelConfig& cfg) const;
  // Draws the scanlines over `game` and, while active, the chassis and the panels.
  void render(SDL_Renderer* renderer, int w, int h, const SDL_FRect& game, const GameTelemetry& t,
              const BezelConfig& cfg, float time);
  void ensure_textures(SDL_Renderer* renderer);
  // Resizes `out` to width x height and paints the chassis image into it (RGBA8888).
  void bake_chassis(std::vector<uint32_t>& out, int width, int height) const;
  // Destroys both textures while the SDL renderer still exists; the object stays usable.
  void release();

  SDL_Texture* chassis_tex = nullptr;
  SDL_Texture* portrait_tex = nullptr;
  std::vector<uint32_t> portrait_pixels;
  float last_portrait_time = -1.0f;

  // Panels and instruments, drawn by render() while active.
  void draw_left_panel(SDL_Renderer* r, float ux, float uy, float x, float w, float y, float y2,
                       const GameTelemetry& t, const BezelConfig& cfg, float time) const;
  void draw_right_panel(SDL_Renderer* r, float ux, float uy, float x, float w, float y, float y2,
                        const GameTelemetry& t, const BezelConfig& cfg, float time);
  void draw_7seg_char(SDL_Renderer* r, float x, float y, float w, float h, char c, uint8_t red,
                      uint8_t green, uint8_t blue) const;
  void draw_skylance(SDL_Renderer* r, float cx, float cy, float s, const GameTelemetry& t,
                     float time) const;
  void draw_branch_minimap(SDL_Renderer* r, float x, float y, float w, float h,
                           const GameTelemetry& t, float time) const;
  void draw_radar_and_boss_hp(SDL_Renderer* r, float x, float y, float w, float h,
                              const GameTelemetry& t, float time) const;
  void refresh_portrait(const GameTelemetry& t, float time);
};

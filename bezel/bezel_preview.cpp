/*
 * Draws a single cockpit picture from made-up telemetry and saves it as a BMP, with no game
 * running. bezel_preview_find_args fills the argument record, and bezel_preview_run passes its
 * zone to bezel_preview_telemetry, renders the result and turns success or failure into an exit
 * code. SDL is started and shut down within that one run.
 */
#include "bezel/bezel_preview.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bezel/bezel.h"
#include "board/tq_number.h"
#include "host/menu.h"
#include "host/sdl_layer.h"
#include "host/tq_format.h"

namespace {

constexpr int kPreviewW = 1280, kPreviewH = 720;
// A fixed time freezes the sweeps and pulses at the same phase on each run, so pictures can be
// compared.
constexpr float kPreviewTime = 1.4f;

}  // namespace

bool bezel_preview_find_args(int argc, char** argv, BezelPreviewArgs& args) {
  // A separate pass, because the loop below returns at its first match and would miss a
  // "--with-menu" standing later.
  for (int i = 1; i < argc; ++i) args.with_menu |= std::strcmp(argv[i], "--with-menu") == 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--bezel-preview") != 0) continue;
    args.out = argv[i + 1];
    args.zone = i + 2 < argc && argv[i + 2][0] != '-' ? tq_atoi(argv[i + 2]) : 0;
    return true;
  }
  return false;
}

GameTelemetry bezel_preview_telemetry(int zone) {
  GameTelemetry t;
  t.up = t.right = t.button1 = true;
  t.in_game = true;
  t.zone = zone;
  t.stage_level = telemetry_zone_level(zone);
  t.progress = 0.72f;
  // Taken as unsigned so a negative zone still names one of the 32 bits.
  t.visited = 1u << (static_cast<uint32_t>(zone) % 32u) | 0x113u;
  t.lives = 3;
  t.shield = 8;
  t.shot = 9;
  t.bomb_level = 6;
  t.arm = 11;
  t.bomb_stock = 2;
  t.boss_active = true;
  t.boss_hp = 140;
  t.boss_hp_max = 200;
  // Set by hand to match 140 of 200; change the three boss values together.
  t.boss_fraction = 0.7f;
  return t;
}

int bezel_preview_run(const BezelPreviewArgs& args) {
  if (!tqsdl_init_video()) {
    std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("BezelPreview", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, kPreviewW, kPreviewH, 0);
  SDL_Renderer* renderer = window ? tqsdl_create_renderer(window, "software") : nullptr;
  if (!renderer) {
    // The error text is read before the clean-up calls, which could replace it.
    std::fprintf(stderr, "preview renderer failed: %s\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }

  SDL_SetRenderDrawColor(renderer, 4, 8, 18, 255);
  SDL_RenderClear(renderer);
  int rc = 0;
  {
    // The inner block ends the bezel's life before the renderer is destroyed below.
    BezelRenderer bezel;
    BezelConfig cfg{true, true, true, 1};
    SDL_FRect game = bezel.compute_game_rect(kPreviewW, kPreviewH, cfg);
    SDL_SetRenderDrawColor(renderer, 8, 16, 36, 255);
    // A plain rectangle takes the place of the game picture. It has to come before render(), which
    // lays the scanlines over it.
    SDL_RenderFillRectF(renderer, &game);
    bezel.render(renderer, kPreviewW, kPreviewH, game, bezel_preview_telemetry(args.zone), cfg,
                 kPreviewTime);
    if (args.with_menu) {
      MenuUI menu;
      menu.tab = 1;  // AUDIO
      menu.render(renderer, kPreviewW, kPreviewH, Settings(), tq_version);
    }
    SDL_RenderPresent(renderer);
    // A picture that cannot be written is a failed run, not a silent success.
    if (tqsdl_save_target_bmp(renderer, args.out) != 0) {
      std::fprintf(stderr, "preview not saved to %s: %s\n", tq_shown_path(args.out).c_str(), SDL_GetError());
      rc = 1;
    }
    // Reached after a failed save too, so both outcomes go through the same clean-up.
    bezel.release();
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return rc;
}

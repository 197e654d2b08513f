// Prints how long the bezel's CPU work takes: the one-off chassis bake, a boss portrait
// render (redone up to 30 times a second, every frame during a hit flash) and a whole
// bezel frame drawn by SDL's software renderer into a 1920 x 1080 surface.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bezel/bezel.h"
#include "bezel/boss_assets.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Fn>
double micros_per_call(int calls, Fn fn) {
  auto start = Clock::now();
  for (int i = 0; i < calls; ++i) fn(i);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
}

}  // namespace

int main() {
  BezelRenderer bezel;
  std::vector<uint32_t> chassis;
  std::printf("chassis bake 1280x720: %.0f us\n",
              micros_per_call(5, [&](int) { bezel.bake_chassis(chassis, 1280, 720); }));

  std::vector<uint32_t> portrait(224 * 148);
  double worst = 0, total = 0;
  for (int id = 0; id < kBossCount; ++id) {
    double us = micros_per_call(200, [&](int i) {
      tq_boss_render_portrait(portrait.data(), 224, 148, static_cast<BossId>(id), 0.033f * i, true,
                              0.2f, i % 2 == 0, false);
    });
    std::printf("portrait design %2d: %.1f us\n", id, us);
    worst = std::max(worst, us);
    total += us;
  }
  std::printf("portrait mean %.1f us, worst %.1f us\n", total / kBossCount, worst);

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    std::printf("software renderer unavailable: %s\n", SDL_GetError());
    return 1;
  }
  const BezelConfig cfg{true, true, true, 1};
  const SDL_FRect game = bezel.compute_game_rect(1920, 1080, cfg);
  GameTelemetry t;
  t.in_game = t.boss_active = true;
  t.boss_fraction = 0.6f;
  t.shield = 7;
  double frame = micros_per_call(120, [&](int i) {
    bezel.render(renderer, 1920, 1080, game, t, cfg, static_cast<float>(i) / 60.0f);
  });
  std::printf("bezel frame 1920x1080 (software renderer, portrait every other frame): %.0f us\n", frame);
  bezel.release();
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return 0;
}

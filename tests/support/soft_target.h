// A software renderer drawing into a plain RGBA8888 surface: no window or display needed.
#pragma once

#include <SDL.h>

#include <cstdint>

struct SoftTarget {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;

  SoftTarget(int w, int h, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    SDL_RenderClear(renderer);
  }
  ~SoftTarget() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  SoftTarget(const SoftTarget&) = delete;
  SoftTarget& operator=(const SoftTarget&) = delete;

  // Colour channels of a pixel as 0xRRGGBB.
  uint32_t rgb(int x, int y) const {
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x] >> 8;
  }
  int channel(int x, int y, int i) const { return static_cast<int>(rgb(x, y) >> (16 - 8 * i) & 0xFF); }
};

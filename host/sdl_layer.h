// Thin drawing layer over SDL2: the float-coordinate renderer calls, 8x8 debug text,
// texture scale modes, renderer choice by driver name and saving the render target as
// BMP. Everything the front end draws goes through these or plain SDL2 calls.
#pragma once

#include <SDL.h>

#include <cstdint>

enum class TqScaleMode { nearest, linear };

// Video subsystem start; true on success (SDL_GetError explains a failure).
bool tqsdl_init_video();
const char* tqsdl_current_video_driver();  // "?" when none is running

int tqsdl_num_render_drivers();
const char* tqsdl_render_driver_name(int index);  // null for an index out of range

// Renderer on `window` from the render driver called `name`; null name lets SDL choose.
// An unknown name fails with an SDL error naming it.
SDL_Renderer* tqsdl_create_renderer(SDL_Window* window, const char* name);
const char* tqsdl_renderer_name(SDL_Renderer* renderer);  // null when SDL gives none

// Current output size of the renderer in pixels; 0 x 0 when it cannot be read.
void tqsdl_output_size(SDL_Renderer* renderer, int* w, int* h);

void tqsdl_set_render_scale(SDL_Renderer* renderer, float sx, float sy);
void tqsdl_fill_rect(SDL_Renderer* renderer, const SDL_FRect& rect);
void tqsdl_line(SDL_Renderer* renderer, float x0, float y0, float x1, float y1);

// Debug text in the current draw colour with 8x8 glyphs from our own font, one glyph per
// 8 units to the right of (x, y); the render scale enlarges it.
void tqsdl_debug_text(SDL_Renderer* renderer, float x, float y, const char* text);
// Inked pixel rows of a glyph (bit 7 = leftmost column), 8 rows; unprintable bytes draw
// as '?'. Exposed for tests and any caller that rasterises text itself.
const uint8_t* tqsdl_glyph(unsigned char c);

// Texture of `w` x `h` RGBA8888 pixels (red in bits 24-31) with the given access.
SDL_Texture* tqsdl_create_texture(SDL_Renderer* renderer, SDL_TextureAccess access, int w, int h);
bool tqsdl_set_texture_scale_mode(SDL_Texture* texture, TqScaleMode mode);
// Draws the whole texture stretched into `dst`, or over the whole output when dst is null.
void tqsdl_render_texture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* dst);

// Reads the whole render target back and writes it to `path` as a 24-bit BMP, replacing
// an older file only once the new one is complete (tq_replace_file). 0 on success; -1,
// with the reason in SDL_GetError, when the read or the write fails (nothing is written
// on a failed read).
int tqsdl_save_target_bmp(SDL_Renderer* renderer, const char* path);

// Monotonic clock in nanoseconds; only differences between two readings mean anything.
uint64_t tqsdl_ticks_ns();
// Sleeps at least `ns` nanoseconds (SDL2's own delay only counts milliseconds).
void tqsdl_delay_ns(uint64_t ns);

// The whole render target read back into a new RGBA8888 surface (red in bits 24-31);
// null when it cannot be read. The caller frees it with SDL_FreeSurface.
SDL_Surface* tqsdl_read_target(SDL_Renderer* renderer);

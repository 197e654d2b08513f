/*
 * Wraps the SDL calls for drivers, renderers, drawing, textures and reading back the picture, and
 * adds a small built-in font. Text goes from tqsdl_debug_text through tqsdl_glyph to a table of
 * bit rows, the only state kept here, and reaches SDL as filled rectangles. Creation and lookup
 * failures come back as null, and a failed size query as 0 x 0, which both read-back functions
 * reject before making a surface. Renderers, textures and the surface from tqsdl_read_target are
 * the caller's to destroy.
 */
#include "host/sdl_layer.h"

#include "board/tq_file.h"
#include "host/tq_format.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// One character drawn as seven strings, where '#' is an inked pixel; at least five characters of
// each are read.
struct GlyphArt {
    char c;
    const char* rows[7];
};

constexpr GlyphArt kGlyphArt[] = {
#include "host/sdl_font8x8.inc"
};

using Glyph = std::array<uint8_t, 8>;

// Packs the art once into bit rows; the art's five columns sit in cell columns 1..5.
const std::array<Glyph, 128>& glyph_table() {
    // A function-local static is built once, on the first call, even if several threads arrive
    // together.
    static const std::array<Glyph, 128> table = [] {
        std::array<Glyph, 128> t{};
        for (const GlyphArt& g : kGlyphArt) {
            // Characters without art keep their zeroed rows and draw as blanks.
            Glyph& out = t[static_cast<unsigned char>(g.c)];
            // Art column 0 sets 0x40 and column 4 sets 0x04, so the cell's left column, its two
            // right ones and its eighth row stay empty and keep neighbours apart.
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g.rows[row][col] == '#') out[row] |= static_cast<uint8_t>(0x40 >> col);
        }
        return t;
    }();
    return table;
}

}  // namespace

bool tqsdl_init_video() { return SDL_Init(SDL_INIT_VIDEO) == 0; }

const char* tqsdl_current_video_driver() {
    const char* name = SDL_GetCurrentVideoDriver();
    // SDL gives null while no video driver is initialised; callers can print the result either
    // way.
    return name ? name : "?";
}

int tqsdl_num_render_drivers() { return SDL_GetNumRenderDrivers(); }

const char* tqsdl_render_driver_name(int index) {
    SDL_RendererInfo info;
    if (index < 0 || SDL_GetRenderDriverInfo(index, &info) != 0) return nullptr;
    // The name is a pointer held in `info`, not text stored inside it, so it can be returned from
    // the local struct.
    return info.name;
}

SDL_Renderer* tqsdl_create_renderer(SDL_Window* window, const char* name) {
    // Index -1 lets SDL choose the driver itself.
    if (!name) return SDL_CreateRenderer(window, -1, 0);
    for (int i = 0; i < tqsdl_num_render_drivers(); ++i) {
        const char* driver = tqsdl_render_driver_name(i);
        // SDL_CreateRenderer takes the same index that the driver list uses.
        if (driver && std::strcmp(driver, name) == 0) return SDL_CreateRenderer(window, i, 0);
    }
    SDL_SetError("no render driver called '%s'", tq_shown(name).c_str());
    return nullptr;
}

const char* tqsdl_renderer_name(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return nullptr;
    return info.name;
}

void tqsdl_output_size(SDL_Renderer* renderer, int* w, int* h) {
    // Zeroes both so that a failed query cannot leave the caller with stale or unset sizes.
    if (SDL_GetRendererOutputSize(renderer, w, h) != 0) *w = *h = 0;
}

void tqsdl_set_render_scale(SDL_Renderer* renderer, float sx, float sy) {
    SDL_RenderSetScale(renderer, sx, sy);
}

void tqsdl_fill_rect(SDL_Renderer* renderer, const SDL_FRect& rect) { SDL_RenderFillRectF(renderer, &rect); }

void tqsdl_line(SDL_Renderer* renderer, float x0, float y0, float x1, float y1) {
    SDL_RenderDrawLineF(renderer, x0, y0, x1, y1);
}

const uint8_t* tqsdl_glyph(unsigned char c) {
    // Keeps the index inside the 128 entries. Text is taken byte by byte, so a two-byte UTF-8
    // character shows as two question marks.
    if (c < 32 || c > 126) c = '?';
    return glyph_table()[c].data();
}

void tqsdl_debug_text(SDL_Renderer* renderer, float x, float y, const char* text) {
    if (!renderer || !text) return;
    // One rectangle per run of inked pixels in a glyph row keeps the call count low.
    std::vector<SDL_FRect> runs;
    float gx = x;
    // Every byte advances one 8-unit cell; a line feed is no exception and draws as '?'.
    for (const char* p = text; *p; ++p, gx += 8.0f) {
        const uint8_t* glyph = tqsdl_glyph(static_cast<unsigned char>(*p));
        for (int row = 0; row < 8; ++row) {
            int col = 0;
            while (col < 8) {
                // The highest bit is the leftmost pixel.
                if (!(glyph[row] & (0x80 >> col))) {
                    ++col;
                    continue;
                }
                int end = col;
                while (end < 8 && (glyph[row] & (0x80 >> end))) ++end;
                // A row of 0x70 has ink in columns 1 to 3 and becomes one rectangle, 3 wide, at gx
                // + 1.
                runs.push_back({gx + col, y + row, static_cast<float>(end - col), 1.0f});
                col = end;
            }
        }
    }
    if (!runs.empty()) SDL_RenderFillRectsF(renderer, runs.data(), static_cast<int>(runs.size()));
}

SDL_Texture* tqsdl_create_texture(SDL_Renderer* renderer, SDL_TextureAccess access, int w, int h) {
    // This format is a packed 32-bit word with red in its top byte, so pixels are written as whole
    // uint32_t values on either byte order.
    return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, access, w, h);
}

bool tqsdl_set_texture_scale_mode(SDL_Texture* texture, TqScaleMode mode) {
    return SDL_SetTextureScaleMode(
               texture, mode == TqScaleMode::linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest) == 0;
}

void tqsdl_render_texture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* dst) {
    // The null source takes the whole texture; a null `dst` fills the whole target.
    SDL_RenderCopyF(renderer, texture, nullptr, dst);
}

int tqsdl_save_target_bmp(SDL_Renderer* renderer, const char* path) {
    int w = 0, h = 0;
    tqsdl_output_size(renderer, &w, &h);
    if (w <= 0 || h <= 0) return -1;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!surface) return -1;
    // The pitch comes from the surface because SDL may pad its rows beyond three bytes per pixel.
    int rc =
        SDL_RenderReadPixels(renderer, nullptr, surface->format->format, surface->pixels, surface->pitch);
    // Made in memory and written as the saves are: an older picture stays until the new
    // one is complete, and a FIFO nobody reads is refused rather than waited on. Room for
    // the largest header SDL writes and rows padded to four bytes.
    std::vector<uint8_t> bmp(1024 + size_t(h) * ((size_t(w) * 3 + 3) & ~size_t(3)));
    if (rc == 0) {
        // A memory stream cannot grow, so the buffer has to hold the whole file: a row of 321
        // pixels is 963 bytes, padded to 964.
        SDL_RWops* mem = SDL_RWFromMem(bmp.data(), int(bmp.size()));
        // The last argument, 0, leaves the stream open so that its position can still be read as
        // the file's length.
        rc = mem && SDL_SaveBMP_RW(surface, mem, 0) == 0 ? 0 : -1;
        const Sint64 size = mem ? SDL_RWtell(mem) : -1;
        if (mem) SDL_RWclose(mem);
        // Writes only the bytes SDL produced, not the spare room at the end of the buffer.
        if (rc == 0 && size > 0 && tq_replace_file(path, bmp.data(), size_t(size)) != 0) {
            // Moves the file error into SDL's, so the caller finds the reason there as for a
            // failed SDL call.
            SDL_SetError("%s", tq_file_strerror(errno));
            rc = -1;
        }
    }
    SDL_FreeSurface(surface);
    return rc == 0 ? 0 : -1;
}

uint64_t tqsdl_ticks_ns() {
    // The steady clock never goes back, but its starting point is arbitrary, so only differences
    // between two readings mean anything.
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Sleeps for at least `ns`; the scheduler may make it longer.
void tqsdl_delay_ns(uint64_t ns) { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }

SDL_Surface* tqsdl_read_target(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    tqsdl_output_size(renderer, &w, &h);
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
    if (!surface) return nullptr;
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, surface->pixels, surface->pitch) !=
        0) {
        // Nobody else holds the surface yet, so a failed read must free it here.
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

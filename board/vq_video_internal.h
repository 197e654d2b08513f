#pragma once
// Records and steps of the video renderer shared by its two source files and its tests.
#include <atomic>
#include <bit>
#include <cstring>
#include <cstdint>

#include "board/vq_video.h"

constexpr int VQV_MAX_SPRITES = 1024;
constexpr int VQV_MAX_THREADS = 16;
constexpr int VQV_MAX_SPANS = 16;
constexpr int VQV_FIRST_LINE = 24;    // screen line of the first output row
constexpr int VQV_FIRST_COLUMN = 46;  // screen column of the first output column

inline uint16_t vqv_rd16(const uint8_t* p, uint32_t off) {
    return uint16_t(p[off] << 8 | p[off + 1]);
}

inline uint32_t vqv_rd32(const uint8_t* p, uint32_t off) {
    return uint32_t(vqv_rd16(p, off)) << 16 | vqv_rd16(p, off + 2);
}

// Graphics rows packed low pixel first: a little-endian load puts pixel c of a row at bits
// c x (bits per pixel) upwards. T is uint32_t or uint64_t.
template <class T>
T vqv_rd_le(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(T) == 8)
            v = __builtin_bswap64(v);
        else
            v = __builtin_bswap32(v);
    }
    return v;
}

// One visible sprite of the walk. Positions and steps are 8.8 screen space; a step is the size of
// one source pixel, so a tile is 16 x step / 256 pixels.
struct sprite_draw_t {
    int32_t x, y;
    int32_t step_x, step_y;
    uint16_t tile;
    uint8_t colour;
    uint8_t pixel_mask;  // the list's pixel mask when this entry was visited
    uint8_t flip_x, flip_y;  // 0 or 15, XORed into the column and row within the tile
};

// Everything the bands share once the sprites are drawn; read-only while bands run.
struct vqv_frame_t {
    const vqv_view_t* view;
    const uint16_t* sprites;  // (232 x scale) rows of (320 x scale) cells
    int32_t width;
    int32_t scale;
    bool flip;
    int32_t x_off, y_off, half_sel;  // pixel-layer origin
    bool map_rows[6][32];            // tile-map rows holding any tile
    bool text_rows[64];              // text rows holding any character
    uint32_t rgba[8192];             // the palette in output pixel format
};

// Per-line state of one playfield.
struct vqv_pf_state_t {
    int32_t x_origin, y_origin;  // 8.8
    int32_t x_step, y_step;
    int32_t fine_x;
    int32_t row_offset;
    int32_t colour_add;
    bool alt_map;
};

struct vqv_layer_ctl_t {
    uint16_t ctl;  // priority, clip use, on bit and mode
    uint8_t sel;   // blend-weight select of the whole layer (sprite groups, pixel layer)
    bool mosaic;
};

// What line RAM has latched so far while a band walks down the screen.
struct vqv_line_state_t {
    vqv_pf_state_t pf[4];
    vqv_layer_ctl_t layer[9];  // 0-3 playfields, 4-7 sprite groups, 8 pixel layer
    uint16_t clip_left[4], clip_right[4];  // 9-bit edges
    uint8_t weight[4];                     // blend weights in eighths
    uint16_t background;
    int32_t mosaic_size;
    bool pivot;  // the pixel layer shows the pivot bitmap instead of text
};

struct vqv_pixel_t {
    uint16_t c0, c1;  // top and second palette index
    uint8_t a0, a1;   // their weights in eighths
    uint8_t p0, p1;   // their priorities
    uint8_t top_mode;
};

struct vqv_span_t {
    int32_t a, b;  // screen x, half-open
};

struct vqv_band_job_t {
    const vqv_frame_t* frame;
    const vqv_pf_state_t* pf_setup;  // the four playfields at line 0
    const vqv_view_t* view;
    uint32_t* out;
    std::atomic<int> next_band;
    int bands;
    int32_t width;
    bool flip;
};

// Walks the sprite list; fills `list` (room for VQV_MAX_SPRITES), returns the count and the
// flip-screen flag the list leaves set.
int vqv_walk_sprites(const vqv_view_t& view, int scale, sprite_draw_t* list, bool* flip);

// Draws the list from last to first into a zeroed sprite buffer at output resolution.
void vqv_draw_sprites(const vqv_view_t& view, const sprite_draw_t* list, int count,
                      uint16_t* buffer, int scale, bool flip);

// Playfield origins from the control registers (every other line value 0).
void vqv_pf_setup(const uint32_t* ctrl, vqv_pf_state_t pf[4]);

// Everything the bands need before they start: draws the sprites into `sprites` (zeroed,
// (232 x scale) x (320 x scale) cells) and fills the frame context and the playfield set-up.
void vqv_frame_setup(const vqv_view_t& view, int scale, uint16_t* sprites, vqv_frame_t* frame,
                     vqv_pf_state_t pf[4]);

// Spans of screen x a layer with control word `ctl` keeps after its clip windows; returns the count.
int vqv_clip_spans(uint16_t ctl, const vqv_line_state_t& state, vqv_span_t spans[VQV_MAX_SPANS]);

// Band worker: composes bands taken from the job's counter until none is left.
int band_main(vqv_band_job_t* job);

// TQ_VIDEO_THREADS as a number: 0 when absent or not a decimal number, saturated to int.
int vqv_parse_threads(const char* text);
// Worker count for a stored override, a processor count already clamped to 1..8, and a scale.
int vqv_thread_count(int override_value, int processors, int scale);

// vqv_render with a given worker count (1..16) instead of the automatic one.
void vqv_render_threads(const vqv_view_t* view, uint32_t* out, int scale, int threads);

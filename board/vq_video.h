#pragma once
// Video renderer: turns one snapshot of the board's video memory into an RGBA picture.
// It is a pure function of its inputs and never touches the machine record.
#include <cstdint>

// The read-only inputs of one render call. Every RAM copy holds its bytes in 68k order.
struct vqv_view_t {
    const uint8_t* tile_gfx_lo;    // playfield tile pixels, low four bit planes (4 MB)
    const uint8_t* tile_gfx_hi;    // playfield tile pixels, bit planes 4 and 5 (2 MB)
    const uint8_t* sprite_gfx_lo;  // sprite pixels, low four bits (4 MB)
    const uint8_t* sprite_gfx_hi;  // sprite pixels, bits 4 and 5 (2 MB)
    const uint8_t* palette;        // 0x440000, 32 KB
    const uint8_t* sprite_ram;     // 0x600000, 64 KB
    const uint8_t* pf_ram;         // 0x610000, 48 KB
    const uint8_t* text_ram;       // 0x61C000, 8 KB
    const uint8_t* char_ram;       // 0x61E000, 8 KB
    const uint8_t* line_ram;       // 0x620000, 64 KB
    const uint8_t* pivot_ram;      // 0x630000, 64 KB
    const uint32_t* ctrl;          // the eight control longs of 0x660000-0x66001F, as host values
};

// Picture geometry at scale 1: screen lines 24-255 and columns 46-365 are visible.
constexpr int VQV_WIDTH = 320;
constexpr int VQV_HEIGHT = 232;
// Largest scale for which 320 x scale still fits a signed 32-bit value.
constexpr int VQV_MAX_SCALE = 6391320;

// Renders into `out`, which holds (320 x scale) x (232 x scale) pixels, red in bits 24-31,
// green 16-23, blue 8-15 and 0xFF in bits 0-7. A scale outside 1..VQV_MAX_SCALE draws nothing.
void vqv_render(const vqv_view_t* view, uint32_t* out, int scale);

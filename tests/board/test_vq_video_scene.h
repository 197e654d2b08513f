#pragma once
// A synthetic video memory image for renderer tests: graphics regions and RAM copies built in
// the test, with helpers that write the formats the renderer reads.
#include <cstdint>
#include <vector>

#include "board/vq_video_internal.h"

namespace vqv_test {

struct Scene {
    std::vector<uint8_t> tile_lo = std::vector<uint8_t>(4 << 20);
    std::vector<uint8_t> tile_hi = std::vector<uint8_t>(2 << 20);
    std::vector<uint8_t> sprite_lo = std::vector<uint8_t>(4 << 20);
    std::vector<uint8_t> sprite_hi = std::vector<uint8_t>(2 << 20);
    std::vector<uint8_t> palette = std::vector<uint8_t>(0x8000);
    std::vector<uint8_t> sprite_ram = std::vector<uint8_t>(0x10000);
    std::vector<uint8_t> pf_ram = std::vector<uint8_t>(0xC000);
    std::vector<uint8_t> text_ram = std::vector<uint8_t>(0x2000);
    std::vector<uint8_t> char_ram = std::vector<uint8_t>(0x2000);
    std::vector<uint8_t> line_ram = std::vector<uint8_t>(0x10000);
    std::vector<uint8_t> pivot_ram = std::vector<uint8_t>(0x10000);
    uint32_t ctrl[8] = {};

    vqv_view_t view() const {
        return {tile_lo.data(),  tile_hi.data(),  sprite_lo.data(), sprite_hi.data(),
                palette.data(),  sprite_ram.data(), pf_ram.data(),  text_ram.data(),
                char_ram.data(), line_ram.data(), pivot_ram.data(), ctrl};
    }

    static void put16(std::vector<uint8_t>& mem, uint32_t off, uint16_t v) {
        mem[off] = uint8_t(v >> 8);
        mem[off + 1] = uint8_t(v);
    }
    static void put32(std::vector<uint8_t>& mem, uint32_t off, uint32_t v) {
        put16(mem, off, uint16_t(v >> 16));
        put16(mem, off + 2, uint16_t(v));
    }

    void colour(uint32_t index, uint8_t r, uint8_t g, uint8_t b) {
        palette[4 * index + 1] = r;
        palette[4 * index + 2] = g;
        palette[4 * index + 3] = b;
    }

    // Sprite entry words w0-w6 (w7 is never read).
    void sprite(uint32_t index, std::vector<uint16_t> words, uint32_t bank = 0) {
        for (size_t i = 0; i < words.size(); ++i)
            put16(sprite_ram, bank * 0x8000 + 16 * index + 2 * uint32_t(i), words[i]);
    }

    void sprite_pixel(uint32_t tile, int row, int col, uint8_t v) {
        uint8_t& lo = sprite_lo[128 * tile + 8 * row + col / 2];
        lo = (col & 1) ? uint8_t((lo & 0x0F) | (v & 15) << 4) : uint8_t((lo & 0xF0) | (v & 15));
        uint8_t& hi = sprite_hi[64 * tile + 4 * row + col / 4];
        const int sh = 2 * (col & 3);
        hi = uint8_t((hi & ~(3 << sh)) | ((v >> 4) & 3) << sh);
    }

    void sprite_fill(uint32_t tile, uint8_t v) {
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) sprite_pixel(tile, r, c, v);
    }

    void tile_pixel(uint32_t tile, int row, int col, uint8_t v) {
        uint8_t& lo = tile_lo[128 * tile + 8 * row + col / 2];
        lo = (col & 1) ? uint8_t((lo & 0x0F) | (v & 15) << 4) : uint8_t((lo & 0xF0) | (v & 15));
        for (int plane = 0; plane < 2; ++plane) {
            uint8_t& hi = tile_hi[64 * tile + 4 * row + 2 * (col / 8) + plane];
            const int bit = col & 7;
            hi = uint8_t((hi & ~(1 << bit)) | ((v >> (4 + plane)) & 1) << bit);
        }
    }

    void tile_fill(uint32_t tile, uint8_t v) {
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) tile_pixel(tile, r, c, v);
    }

    void pf_cell(int map, int row, int col, uint16_t attr, uint16_t tile) {
        const uint32_t off = 0x1000 * map + 128 * row + 4 * col;
        put16(pf_ram, off, attr);
        put16(pf_ram, off + 2, tile);
    }

    void pf_fill(int map, uint16_t attr, uint16_t tile) {
        for (int r = 0; r < 32; ++r)
            for (int c = 0; c < 32; ++c) pf_cell(map, r, c, attr, tile);
    }

    void text_cell(int row, int col, uint16_t v) { put16(text_ram, 128 * row + 2 * col, v); }

    // Pixel x of row y of an 8 x 8 nibble pattern (character or pivot tile) at `base`.
    static void pattern_pixel(std::vector<uint8_t>& mem, uint32_t base, int y, int x, uint8_t v) {
        const uint32_t off = base + 4 * y;
        uint32_t row = uint32_t(mem[off]) << 24 | mem[off + 1] << 16 | mem[off + 2] << 8 | mem[off + 3];
        row = (row & ~(0xFu << (4 * x))) | uint32_t(v & 15) << (4 * x);
        put32(mem, off, row);
    }

    // Line-RAM word of sub-table n of the data section (0x4000, 0x5000 ... 0xB000) for screen
    // line rows [first, last], with the matching enable bits.
    void line(uint32_t section, int n, int first, int last, uint16_t word, bool bank2 = false) {
        const uint32_t table = 0x200 * ((section - 0x4000) / 0x1000);
        for (int row = first; row <= last; ++row) {
            const uint32_t en = table + 2 * row;
            put16(line_ram, en, uint16_t(((line_ram[en] << 8) | line_ram[en + 1]) | (bank2 ? 0x10 : 1) << n));
            put16(line_ram, section + 0x200 * n + (bank2 ? 0x800 : 0) + 2 * row, word);
        }
    }

    // Weights that show an opaque layer of either select at its own colour (W0 = W1 = 8,
    // W2 = W3 = 0) and 1:1 zoom for every playfield, on every line.
    void plain_setup() {
        line(0x6000, 1, 0, 255, 0xFF00);
        for (int n = 0; n < 4; ++n) line(0x8000, n, 0, 255, 0x0080);
    }

    std::vector<uint32_t> render(int scale, int threads = 1) const {
        std::vector<uint32_t> out(size_t(VQV_WIDTH * scale) * size_t(VQV_HEIGHT * scale));
        const vqv_view_t v = view();
        vqv_render_threads(&v, out.data(), scale, threads);
        return out;
    }
};

inline uint32_t rgba(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | 0xFF;
}

// Pixel of a rendered picture at screen column x and screen line y (scale 1 unless given).
inline uint32_t at(const std::vector<uint32_t>& pic, int x, int y, int scale = 1, int sub = 0) {
    const size_t width = size_t(VQV_WIDTH) * scale;
    return pic[(size_t(y - VQV_FIRST_LINE) * scale + sub) * width + size_t(x - VQV_FIRST_COLUMN) * scale];
}

// Control word of a playfield or the pixel layer: on, with priority and mode.
inline uint16_t layer_on(int prio, int mode, uint16_t extra = 0) {
    return uint16_t(0x2000 | mode << 14 | prio | extra);
}

}  // namespace vqv_test

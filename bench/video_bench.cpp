// Renders a busy synthetic frame (four scrolled and zoomed playfields, 256 sprites, text,
// per-line scroll, zoom, clip and blend changes) at scales 1 and 4, with the automatic thread
// count and with one thread, and prints frames per second.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "board/vq_video_internal.h"

namespace {

struct Memory {
    std::vector<uint8_t> tile_lo = std::vector<uint8_t>(4 << 20), tile_hi = std::vector<uint8_t>(2 << 20);
    std::vector<uint8_t> sprite_lo = std::vector<uint8_t>(4 << 20), sprite_hi = std::vector<uint8_t>(2 << 20);
    std::vector<uint8_t> palette = std::vector<uint8_t>(0x8000), sprite_ram = std::vector<uint8_t>(0x10000);
    std::vector<uint8_t> pf_ram = std::vector<uint8_t>(0xC000), text_ram = std::vector<uint8_t>(0x2000);
    std::vector<uint8_t> char_ram = std::vector<uint8_t>(0x2000), line_ram = std::vector<uint8_t>(0x10000);
    std::vector<uint8_t> pivot_ram = std::vector<uint8_t>(0x10000);
    uint32_t ctrl[8] = {};

    vqv_view_t view() const {
        return {tile_lo.data(),  tile_hi.data(),    sprite_lo.data(), sprite_hi.data(),
                palette.data(),  sprite_ram.data(), pf_ram.data(),    text_ram.data(),
                char_ram.data(), line_ram.data(),   pivot_ram.data(), ctrl};
    }
};

void put16(std::vector<uint8_t>& m, uint32_t off, uint16_t v) {
    m[off] = uint8_t(v >> 8);
    m[off + 1] = uint8_t(v);
}

// Sets sub-table n of a line-RAM data section for one line, with its enable bit.
void line_word(Memory& m, uint32_t section, int n, int line, uint16_t word) {
    const uint32_t en = 0x200 * ((section - 0x4000) / 0x1000) + 2 * line;
    put16(m.line_ram, en, uint16_t((m.line_ram[en] << 8 | m.line_ram[en + 1]) | 1 << n));
    put16(m.line_ram, section + 0x200 * n + 2 * line, word);
}

// Tile t: a disc whose radius grows with t, shaded in diagonal bands; radius 12 and up fills the
// tile, like the solid tiles of a background.
void draw_tile(std::vector<uint8_t>& lo, std::vector<uint8_t>& hi, uint32_t t, bool planar_hi) {
    const int radius = 3 + int(t % 11);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const int dr = 2 * r - 15, dc = 2 * c - 15;
            const bool inside = dr * dr + dc * dc <= 4 * radius * radius;
            const uint8_t v = inside ? uint8_t(1 + ((r + c + int(t)) / 3) % 63) : 0;
            uint8_t& l = lo[128 * t + 8 * r + c / 2];
            l = (c & 1) ? uint8_t((l & 0x0F) | (v & 15) << 4) : uint8_t((l & 0xF0) | (v & 15));
            if (planar_hi) {
                for (int p = 0; p < 2; ++p) {
                    uint8_t& h = hi[64 * t + 4 * r + 2 * (c / 8) + p];
                    h = uint8_t(h | ((v >> (4 + p)) & 1) << (c & 7));
                }
            } else {
                hi[64 * t + 4 * r + c / 4] |= uint8_t(((v >> 4) & 3) << (2 * (c & 3)));
            }
        }
}

void build_busy_frame(Memory& m) {
    std::mt19937 rng(42);
    for (uint32_t t = 0; t < 2048; ++t) {
        draw_tile(m.tile_lo, m.tile_hi, t, true);
        draw_tile(m.sprite_lo, m.sprite_hi, t, false);
    }
    for (auto& b : m.palette) b = uint8_t(rng());
    for (size_t i = 32; i < m.char_ram.size(); ++i) m.char_ram[i] = uint8_t(rng());  // character 0 blank
    for (auto& b : m.pivot_ram) b = uint8_t(rng());
    // Every map cell holds a tile; the text layer is a status display in its top three rows.
    for (uint32_t off = 0; off < 0x6000; off += 4) {
        put16(m.pf_ram, off, uint16_t(rng() & 0xCFFF));
        put16(m.pf_ram, off + 2, uint16_t(1 + rng() % 2047));
    }
    for (uint32_t off = 0; off < 0x2000; off += 2)
        put16(m.text_ram, off, off / 128 < 3 && rng() % 3 == 0 ? uint16_t(rng() | 1) : 0);
    // 256 sprites in four priority groups, one in four of them shrunk.
    for (uint32_t i = 0; i < 256; ++i) {
        const uint16_t zoom = i % 4 == 0 ? uint16_t(rng() & 0x7F7F) : 0;
        const uint16_t w[7] = {uint16_t(1 + rng() % 2047), zoom, uint16_t(rng() % 400),
                               uint16_t(rng() % 280), uint16_t(rng() & 0x03FF), 0, 0};
        for (int k = 0; k < 7; ++k) put16(m.sprite_ram, 16 * i + 2 * k, w[k]);
    }
    put16(m.sprite_ram, 16 * 256 + 12, 0x8000 | 256);
    // Line RAM: every layer on, priorities and modes mixed, per-line scroll, zoom and clipping.
    for (int line = 0; line < 256; ++line) {
        for (int n = 0; n < 4; ++n) {
            line_word(m, 0xB000, n, line, uint16_t(0x2000 | (n == 2 ? 1 << 14 : 0) | (2 + 3 * n)));
            line_word(m, 0xA000, n, line, uint16_t((line * (n + 1) * 8) & 0x3FF));
            // Playfield 2 zooms and wobbles vertically; the others stay 1:1.
            line_word(m, 0x8000, n, line, n == 3 ? uint16_t(0x0070 + line % 32) : n == 1 ? 0x2080 : 0x0080);
            line_word(m, 0x5000, n, line, uint16_t((60 + 40 * n + line / 4) << 8 | (30 + 40 * n)));
        }
        line_word(m, 0x6000, 0, line, 0x00E7);  // sprite groups opaque and blended
        line_word(m, 0x6000, 1, line, 0xFB0B);  // opaque layers at full weight, blends half and half
        line_word(m, 0x6000, 3, line, uint16_t(line));
        line_word(m, 0x7000, 1, line, uint16_t(0x2000 | 0x0100 | 12));  // text, clipped to window 0
        line_word(m, 0x7000, 2, line, 0x0200);
        line_word(m, 0x7000, 3, line, 0xB975);
        if (line >= 180) line_word(m, 0x6000, 2, line, 0x0041);  // mosaic near the bottom
    }
    for (int n = 0; n < 8; ++n) m.ctrl[n] = rng();
}

double frames_per_second(const Memory& m, int scale, int threads) {
    const vqv_view_t v = m.view();
    std::vector<uint32_t> out(size_t(VQV_WIDTH * scale) * size_t(VQV_HEIGHT * scale));
    auto render = [&] {
        if (threads > 0)
            vqv_render_threads(&v, out.data(), scale, threads);
        else
            vqv_render(&v, out.data(), scale);
    };
    render();  // warm up caches and the process-wide thread settings
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    int frames = 0;
    double elapsed = 0;
    while (elapsed < 1.0) {
        render();
        ++frames;
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    }
    return frames / elapsed;
}

}  // namespace

int main() {
    Memory m;
    build_busy_frame(m);
    std::printf("video renderer, busy frame (256 sprites, 4 playfields, text, line-RAM effects)\n");
    for (int scale : {1, 4}) {
        for (int threads : {0, 1}) {
            const double fps = frames_per_second(m, scale, threads);
            std::printf("scale %d, %-15s %9.1f frames/s  %7.3f ms/frame\n", scale,
                        threads ? "1 thread:" : "default threads:", fps, 1000.0 / fps);
        }
    }
    return 0;
}

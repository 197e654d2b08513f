// Video renderer: sprite walk and rasteriser, occupancy, scroll set-up and the band threads.
// The per-line composition lives in vq_video_line.cpp.
#include "board/vq_video_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>

namespace {

constexpr uint32_t kBankBytes = 0x8000;
constexpr int32_t kLeft88 = VQV_FIRST_COLUMN << 8;  // 46.0
constexpr int32_t kTop88 = VQV_FIRST_LINE << 8;     // 24.0

int32_t sext12(uint16_t v) {
    return int32_t(int16_t(uint16_t(v << 4))) >> 4;
}

// Position state of one axis of the sprite walk.
struct walk_axis_t {
    int32_t global = 0, sub = 0;  // offsets in pixels
    int32_t block_start = 0;      // 8.8
    int32_t step = 256;
    int32_t prev = 0;  // 8.8, recorded for every visited entry before any flip-screen mirroring
};

// Position of one entry on one axis (8.8). `mode` is the entry's block mode for this axis,
// `zoom` its zoom byte, `cont` whether the previous entry asked to continue its block.
int32_t walk_position(walk_axis_t& ax, uint16_t pos_word, uint16_t w2, unsigned mode, bool cont,
                      unsigned zoom) {
    int32_t v = sext12(pos_word);
    if (w2 & 0x1000) ax.global = v;
    if (w2 & 0x2000) ax.sub = v;
    if (!(w2 & 0x8000)) {
        v += ax.sub;
        if (!(w2 & 0x4000)) v += ax.global;
    }
    int32_t p;
    switch (mode) {
    case 1: p = ax.prev; break;
    case 2: p = ax.block_start; break;
    case 3: p = ax.prev + 16 * ax.step; break;
    default:
        if (cont) {
            p = ax.block_start;
        } else {
            p = v * 256;
            ax.block_start = p;
            ax.step = 256 - int32_t(zoom);
        }
    }
    ax.prev = p;
    return p;
}

bool sprite_visible(int32_t x, int32_t y, int32_t step_x, int32_t step_y, int scale) {
    const int32_t right = scale == 1 ? 93440 : 93695;   // 365.0, or the whole of 365 when zoomed
    const int32_t bottom = scale == 1 ? 65280 : 65535;  // 255.0 likewise
    return x + 16 * step_x > kLeft88 && x <= right && y + 16 * step_y > kTop88 && y <= bottom;
}

// Row `row` of a sprite tile: the low four bits of pixel c at bits 4c to 4c + 3 of `lo`, bits 4
// and 5 at bits 2c and 2c + 1 of `hi`.
struct sprite_row_t {
    uint64_t lo;
    uint32_t hi;

    uint8_t pixel(int col) const {
        return uint8_t(((lo >> (4 * col)) & 15) | ((hi >> (2 * col)) & 3) << 4);
    }
};

sprite_row_t sprite_row(const vqv_view_t& v, uint32_t tile, int row) {
    return {vqv_rd_le<uint64_t>(v.sprite_gfx_lo + 128 * tile + 8 * row),
            vqv_rd_le<uint32_t>(v.sprite_gfx_hi + 64 * tile + 4 * row)};
}

// Output cells [first, last) one source row or column covers.
struct cover_t {
    int64_t first, last;
};

void draw_sprite(const vqv_view_t& v, const sprite_draw_t& s, uint16_t* buffer, int scale,
                 bool flip) {
    const int64_t width = int64_t(VQV_WIDTH) * scale;
    const int64_t height = int64_t(VQV_HEIGHT) * scale;

    cover_t rows[16], cols[16];
    const int64_t row_step = int64_t(scale) * s.step_y;
    int64_t t = int64_t(scale) * (s.y - kTop88) + (flip ? 0 : 255);
    for (auto& r : rows) {
        // At scale 1 every source row keeps exactly one output row, so shrunk sprites overlap
        // themselves instead of losing rows; rows outside the picture are dropped.
        const int64_t start = t >> 8;
        const int64_t end = scale == 1 ? start + 1 : (t + row_step) >> 8;
        r = {std::max<int64_t>(0, start), std::min(end, height)};
        t += row_step;
    }
    const int64_t col_step = int64_t(scale) * s.step_x;
    int64_t u = int64_t(scale) * (s.x - kLeft88) + 128;
    for (auto& c : cols) {
        c = {std::max<int64_t>(0, u >> 8), std::min((u + col_step) >> 8, width)};
        u += col_step;
    }

    const uint16_t base = uint16_t(0x1000 + s.colour * 16);
    for (int k = 0; k < 16; ++k) {
        if (rows[k].first >= rows[k].last) continue;
        const sprite_row_t pixels = sprite_row(v, s.tile, k ^ s.flip_y);
        if (!pixels.lo && !pixels.hi) continue;
        for (int l = 0; l < 16; ++l) {
            if (cols[l].first >= cols[l].last) continue;
            const uint8_t p = pixels.pixel(l ^ s.flip_x) & s.pixel_mask;
            if (!p) continue;
            const uint16_t value = base | p;
            for (int64_t r = rows[k].first; r < rows[k].last; ++r) {
                uint16_t* cell = buffer + r * width;
                for (int64_t c = cols[l].first; c < cols[l].last; ++c)
                    if (!cell[c]) cell[c] = value;
            }
        }
    }
}

void mark_occupancy(const vqv_view_t& v, vqv_frame_t& f) {
    for (int m = 0; m < 6; ++m)
        for (int row = 0; row < 32; ++row) {
            bool any = false;
            for (int col = 0; col < 32 && !any; ++col)
                any = vqv_rd16(v.pf_ram, 0x1000 * m + 128 * row + 4 * col + 2) != 0;
            f.map_rows[m][row] = any;
        }
    for (int row = 0; row < 64; ++row) {
        bool any = false;
        for (int col = 0; col < 64 && !any; ++col) any = v.text_ram[128 * row + 2 * col + 1] != 0;
        f.text_rows[row] = any;
    }
}

// The 68k word at 0x660000 + off: the high half of long off / 4 for even words, else the low half.
uint16_t ctrl_word(const uint32_t* ctrl, uint32_t off) {
    const uint32_t value = ctrl[off / 4];
    return uint16_t(off & 2 ? value : value >> 16);
}

void pixel_layer_setup(const uint32_t* ctrl, vqv_frame_t& f) {
    const int32_t h = ctrl_word(ctrl, 0x18);
    const int32_t l = ctrl_word(ctrl, 0x1A);
    f.x_off = f.flip ? h - 12 : -5 - h;
    f.y_off = f.flip ? l : -l;
    f.half_sel = f.flip ? l + 256 : l;
}

// Process-wide thread settings, read on the first call.
int g_thread_override = -1;
int g_processors = 1;

int automatic_threads(int scale) {
    if (g_thread_override < 0) {
        g_thread_override = vqv_parse_threads(std::getenv("TQ_VIDEO_THREADS"));
        g_processors = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    }
    return vqv_thread_count(g_thread_override, g_processors, scale);
}

struct free_deleter {
    void operator()(void* p) const { std::free(p); }
};

// Runs band_main on `threads` workers, the caller being one of them. A thread that cannot be
// started leaves its bands to the others, so the picture is complete either way.
void run_bands(vqv_band_job_t& job, int threads) {
    std::thread workers[VQV_MAX_THREADS];
    for (int i = 0; i < threads - 1; ++i) {
        try {
            workers[i] = std::thread(band_main, &job);
        } catch (const std::system_error&) {
        }
    }
    band_main(&job);
    for (auto& w : workers)
        if (w.joinable()) w.join();
}

}  // namespace

int vqv_walk_sprites(const vqv_view_t& v, int scale, sprite_draw_t* list, bool* flip_out) {
    uint32_t index = 0, bank = 0;
    bool flip = false, cont = false;
    uint8_t mask = 0x0F, colour = 0;
    walk_axis_t ax, ay;
    int count = 0;
    for (int visits = 0; visits < VQV_MAX_SPRITES; ++visits) {
        const uint8_t* e = v.sprite_ram + bank * kBankBytes + 16 * index;
        uint16_t w[7];
        for (int i = 0; i < 7; ++i) w[i] = vqv_rd16(e, 2 * i);

        if (w[3] & 0x8000) {
            flip = w[5] & 0x2000;
            mask = uint8_t(0x0F | ((w[5] >> 4) & 0x30));
            bank = w[5] & 1;
        }
        uint32_t next = index + 1;
        if (w[6] & 0x8000) {
            next = w[6] & 0x3FF;
            if (next == index) break;
        }
        if (!(w[4] & 0x400)) colour = uint8_t(w[4]);
        int32_t x = walk_position(ax, w[2], w[2], w[4] >> 14, cont, w[1] & 0xFF);
        int32_t y = walk_position(ay, w[3], w[2], (w[4] >> 12) & 3, cont, w[1] >> 8);
        cont = w[4] & 0x800;

        if (w[0] || (w[5] & 1)) {
            if (flip) {
                x = 131072 - 16 * ax.step - x;
                y = 65536 - 16 * ay.step - y;
            }
            if (sprite_visible(x, y, ax.step, ay.step, scale)) {
                const bool fx = w[4] & 0x100, fy = w[4] & 0x200;
                list[count++] = {x, y, ax.step, ay.step, uint16_t(w[0] & 0x7FFF), colour, mask,
                                 uint8_t(fx != flip ? 15 : 0), uint8_t(fy != flip ? 15 : 0)};
            }
        }
        if (next == VQV_MAX_SPRITES) break;
        index = next;
    }
    *flip_out = flip;
    return count;
}

void vqv_draw_sprites(const vqv_view_t& v, const sprite_draw_t* list, int count, uint16_t* buffer,
                      int scale, bool flip) {
    for (int i = count - 1; i >= 0; --i) draw_sprite(v, list[i], buffer, scale, flip);
}

void vqv_pf_setup(const uint32_t* ctrl, vqv_pf_state_t pf[4]) {
    static constexpr uint16_t kShift[4] = {0x0A00, 0x0900, 0x0800, 0x0700};
    for (int n = 0; n < 4; ++n) {
        const int32_t sx = int16_t(uint16_t(ctrl_word(ctrl, 2 * n) + kShift[n]));
        const int32_t sy = int16_t(uint16_t(ctrl_word(ctrl, 8 + 2 * n) + 0x80));
        pf[n] = vqv_pf_state_t{};
        // The x scroll is 10.6 with a fraction that counts down, hence the flipped low bits.
        pf[n].x_origin = ((sx * 4) ^ 0xFC) - kLeft88;
        pf[n].y_origin = sy * 2;
        pf[n].x_step = 128;
    }
}

int vqv_parse_threads(const char* text) {
    if (!text) return 0;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (!*text) return 0;
    int64_t value = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return 0;
        value = std::min<int64_t>(value * 10 + (*text - '0'), INT_MAX);
    }
    return int(negative ? -value : value);
}

int vqv_thread_count(int override_value, int processors, int scale) {
    if (override_value > 0) return std::min(override_value, VQV_MAX_THREADS);
    if (scale != 1) return processors;
    // Scale 1 is cheap enough that thread start-up dominates on larger machines.
    return processors >= 2 && processors <= 4 ? processors - 1 : 1;
}

void vqv_frame_setup(const vqv_view_t& view, int scale, uint16_t* sprites, vqv_frame_t* frame,
                     vqv_pf_state_t pf[4]) {
    *frame = vqv_frame_t{};
    frame->view = &view;
    frame->sprites = sprites;
    frame->width = VQV_WIDTH * scale;
    frame->scale = scale;
    {
        sprite_draw_t list[VQV_MAX_SPRITES];
        const int count = vqv_walk_sprites(view, scale, list, &frame->flip);
        vqv_draw_sprites(view, list, count, sprites, scale, frame->flip);
    }
    mark_occupancy(view, *frame);
    for (uint32_t i = 0; i < 8192; ++i) {
        const uint8_t* e = view.palette + 4 * i;
        frame->rgba[i] = uint32_t(e[1]) << 24 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 8 | 0xFF;
    }
    pixel_layer_setup(view.ctrl, *frame);
    vqv_pf_setup(view.ctrl, pf);
}

void vqv_render_threads(const vqv_view_t* view, uint32_t* out, int scale, int threads) {
    if (!view || !out || scale < 1 || scale > VQV_MAX_SCALE) return;
    threads = std::clamp(threads, 1, VQV_MAX_THREADS);
    const int32_t width = VQV_WIDTH * scale;
    size_t cells = 0;
    if (__builtin_mul_overflow(size_t(width), size_t(VQV_HEIGHT) * size_t(scale), &cells)) return;
    std::unique_ptr<uint16_t, free_deleter> sprites(
        static_cast<uint16_t*>(std::calloc(cells, sizeof(uint16_t))));
    if (!sprites) return;

    vqv_frame_t frame;
    vqv_pf_state_t pf[4];
    vqv_frame_setup(*view, scale, sprites.get(), &frame, pf);

    vqv_band_job_t job;
    job.frame = &frame;
    job.pf_setup = pf;
    job.view = view;
    job.out = out;
    job.next_band.store(0);
    job.bands = threads > 1 ? 4 * threads : 1;
    job.width = width;
    job.flip = frame.flip;
    run_bands(job, threads);
}

void vqv_render(const vqv_view_t* view, uint32_t* out, int scale) {
    if (!view || !out || scale < 1 || scale > VQV_MAX_SCALE) return;
    vqv_render_threads(view, out, scale, automatic_threads(scale));
}

// Line-RAM composition: each band replays line RAM from line 0, orders the nine layers of every
// line by priority, cuts them to their clip spans and mixes up to two colours per pixel.
#include "board/vq_video_internal.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

constexpr int kTieOrder[9] = {8, 4, 0, 7, 3, 6, 2, 5, 1};
constexpr int kPixelLayer = 8;
constexpr int kVisibleEnd = VQV_FIRST_COLUMN + VQV_WIDTH;  // screen x 366
constexpr uint16_t kLayerOn = 0x2000;

bool is_sprite_group(int layer) {
    return layer >= 4 && layer < kPixelLayer;
}

void set_bits(uint16_t& word, uint16_t mask, uint16_t bits) {
    word = uint16_t((word & ~mask) | (bits & mask));
}

// ---- Taking over one line of line RAM: one handler per enable table, sub-table n, word w.

void take_pf_rows(vqv_line_state_t& st, int n, uint16_t w) {
    if (n < 2) return;  // only playfields 3 and 4 have row offsets
    st.pf[n].row_offset = w & 0x1FF;
    st.pf[n].alt_map = w & 0x200;
    const int window = 2 * (n - 2);
    for (int i = 0; i < 2; ++i) {
        const uint16_t left_bit = uint16_t(((w >> (12 + 2 * i)) & 1) << 8);
        const uint16_t right_bit = uint16_t(((w >> (13 + 2 * i)) & 1) << 8);
        set_bits(st.clip_left[window + i], 0x100, left_bit);
        set_bits(st.clip_right[window + i], 0x100, right_bit);
    }
}

void take_clip(vqv_line_state_t& st, int n, uint16_t w) {
    set_bits(st.clip_left[n], 0xFF, w & 0xFF);
    set_bits(st.clip_right[n], 0xFF, w >> 8);
}

void take_mix(vqv_line_state_t& st, int n, uint16_t w) {
    switch (n) {
    case 0:
        for (int g = 0; g < 4; ++g)
            set_bits(st.layer[4 + g].ctl, 0xC000, uint16_t(((w >> (2 * g)) & 3) << 14));
        st.layer[kPixelLayer].sel = (w >> 9) & 1;
        st.pivot = w & 0xA000;
        break;
    case 1:
        for (int i = 0; i < 4; ++i)
            st.weight[i] = uint8_t(std::min(15 - ((w >> (4 * i)) & 15), 8));
        break;
    case 2:
        for (int k = 0; k < 4; ++k) st.layer[k].mosaic = (w >> k) & 1;
        st.mosaic_size = 16 - ((w >> 4) & 15);
        for (int g = 0; g < 4; ++g) st.layer[4 + g].mosaic = w & 0x100;
        st.layer[kPixelLayer].mosaic = w & 0x200;
        break;
    default: st.background = w; break;
    }
}

void take_sprite_ctl(vqv_line_state_t& st, int n, uint16_t w) {
    switch (n) {
    case 1: st.layer[kPixelLayer].ctl = w; break;
    case 2:
        for (int g = 0; g < 4; ++g) {
            set_bits(st.layer[4 + g].ctl, 0x3FF0, uint16_t((w & 0x3FF) << 4));
            st.layer[4 + g].sel = (w >> (12 + g)) & 1;
        }
        break;
    case 3:
        for (int g = 0; g < 4; ++g) set_bits(st.layer[4 + g].ctl, 0x000F, (w >> (4 * g)) & 15);
        break;
    default: break;
    }
}

void take_zoom(vqv_line_state_t& st, int n, uint16_t w) {
    // The vertical zooms of playfields 2 and 4 sit crosswise.
    static constexpr int kVertical[4] = {0, 3, 2, 1};
    st.pf[n].x_step = 256 - (w >> 8);
    st.pf[kVertical[n]].y_step = 2 * (w & 0xFF);
}

void take_colour_add(vqv_line_state_t& st, int n, uint16_t w) {
    st.pf[n].colour_add = int32_t(w) * 16;
}

void take_fine_x(vqv_line_state_t& st, int n, uint16_t w) {
    // 10.6 with a fraction that counts down, like the scroll registers.
    st.pf[n].fine_x = ((int32_t(w) * 4) ^ 0xFF) - 255;
}

void take_pf_ctl(vqv_line_state_t& st, int n, uint16_t w) {
    st.layer[n].ctl = w;
}

using take_fn = void (*)(vqv_line_state_t&, int, uint16_t);
constexpr take_fn kTakeOver[8] = {take_pf_rows,    take_clip,   take_mix,    take_sprite_ctl,
                                  take_zoom, take_colour_add, take_fine_x, take_pf_ctl};

void take_over_line(vqv_line_state_t& st, const uint8_t* line_ram, int row) {
    for (int t = 0; t < 8; ++t) {
        const uint16_t enable = vqv_rd16(line_ram, 0x200 * t + 2 * row);
        for (int n = 0; n < 4; ++n) {
            if (!(enable & (0x11 << n))) continue;
            const uint32_t bank = (enable >> (n + 4)) & 1 ? 0x800 : 0;
            const uint32_t off = 0x4000 + 0x1000 * t + 0x200 * n + bank + 2 * row;
            kTakeOver[t](st, n, vqv_rd16(line_ram, off));
        }
    }
}

vqv_line_state_t initial_state(const vqv_pf_state_t* pf_setup) {
    vqv_line_state_t st{};
    std::copy(pf_setup, pf_setup + 4, st.pf);
    st.mosaic_size = 16;
    return st;
}

// ---- Layer order

struct line_layer_t {
    int id;
    int prio;
    int mode;
    bool opaque;
    int span_count;
    vqv_span_t spans[VQV_MAX_SPANS];
};

int order_layers(const vqv_line_state_t& st, line_layer_t* list) {
    int count = 0;
    for (int id : kTieOrder) {
        const uint16_t ctl = st.layer[id].ctl;
        const int mode = ctl >> 14;
        // Sprite groups count their modes the other way round: 0 is off and 3 opaque.
        const int off_mode = is_sprite_group(id) ? 0 : 3;
        if (!(ctl & kLayerOn) || mode == off_mode) continue;
        line_layer_t layer{id, ctl & 15, mode, mode == 3 - off_mode, 0, {}};
        layer.span_count = vqv_clip_spans(ctl, st, layer.spans);
        int pos = count++;
        for (; pos > 0 && list[pos - 1].prio < layer.prio; --pos) list[pos] = list[pos - 1];
        list[pos] = layer;
    }
    return count;
}

// ---- Colour sources. Each answers the palette index and blend-weight select at output column j.

uint8_t tile_pixel(const vqv_view_t& v, uint32_t tile, int row, int col) {
    const uint8_t lo = v.tile_gfx_lo[128 * tile + 8 * row + col / 2];
    const uint8_t* hi = v.tile_gfx_hi + 64 * tile + 4 * row + 2 * (col / 8);
    const int bit = col & 7;
    const int nib = (col & 1) ? lo >> 4 : lo & 15;
    return uint8_t(nib | ((hi[0] >> bit) & 1) << 4 | ((hi[1] >> bit) & 1) << 5);
}

struct pf_source_t {
    const vqv_view_t* view;
    const uint8_t* map_row;
    int32_t tile_row;
    int64_t x_base;  // 8.8, screen column 0 of the line
    int32_t x_step;
    int32_t scale;
    bool flip;
    int32_t colour_add;

    bool operator()(int32_t j, uint16_t& colour, int& sel) const {
        int32_t x = int32_t(((x_base + int64_t(x_step) * j / scale) >> 8) + VQV_FIRST_COLUMN);
        x = flip ? ~x & 511 : x & 511;
        const uint8_t* cell = map_row + 4 * (x >> 4);
        const uint16_t attr = vqv_rd16(cell, 0);
        const uint32_t tile = vqv_rd16(cell, 2) & 0x7FFF;
        const int col = (x & 15) ^ (attr & 0x4000 ? 15 : 0);
        const int row = tile_row ^ (attr & 0x8000 ? 15 : 0);
        // Planes 4 and 5 are enabled per tile, and only where the colour does not use that bit.
        const int mask = 0x0F | ((attr & 0x400) && !(attr & 1) ? 0x10 : 0) |
                         ((attr & 0x800) && !(attr & 2) ? 0x20 : 0);
        const int pixel = tile_pixel(*view, tile, row, col) & mask;
        if (!pixel) return false;
        colour = uint16_t((pixel + 16 * (attr & 0x1FF) + colour_add) & 0x1FFF);
        sel = (attr >> 9) & 1;
        return true;
    }
};

// False when the playfield's map row is empty on this sub-line.
bool make_pf_source(const vqv_band_job_t& job, const vqv_pf_state_t& pf, int k, int n,
                    pf_source_t& src) {
    const vqv_frame_t& f = *job.frame;
    int32_t y = int32_t(((pf.y_origin + int64_t(pf.y_step) * n / f.scale) >> 8) + pf.row_offset);
    y = job.flip ? ~y & 511 : y & 511;
    const int map = k + (pf.alt_map ? 2 : 0);
    if (!f.map_rows[map][y >> 4]) return false;
    src = {job.view,
           job.view->pf_ram + 0x1000 * map + 128 * (y >> 4),
           y & 15,
           int64_t(pf.x_origin) + pf.fine_x + 10 * pf.x_step - 2560,
           pf.x_step,
           f.scale,
           job.flip,
           pf.colour_add};
    return true;
}

struct sprite_source_t {
    const uint16_t* row;
    int group;
    int sel;

    bool operator()(int32_t j, uint16_t& colour, int& out_sel) const {
        if (j < 0) return false;
        const uint16_t v = row[j];
        if (!v || ((v >> 10) & 3) != group) return false;
        colour = v;
        out_sel = sel;
        return true;
    }
};

struct pixel_source_t {
    const vqv_view_t* view;
    const uint8_t* cells;  // the text RAM row that supplies colour and flips
    int32_t y;
    int32_t x_off;
    int32_t scale;
    bool flip;
    bool pivot;
    int sel;

    bool operator()(int32_t j, uint16_t& colour, int& out_sel) const {
        const int32_t q = j >= 0 ? j / scale : -((scale - 1 - j) / scale);
        int32_t x = q + x_off + VQV_FIRST_COLUMN;
        x = flip ? ~x & 511 : x & 511;
        const uint16_t cell = vqv_rd16(cells, 2 * (x >> 3));
        const uint8_t* pattern = pivot ? view->pivot_ram + 32 * (32 * (x >> 3) + (y >> 3))
                                       : view->char_ram + 32 * (cell & 0xFF);
        const int row = (y & 7) ^ (cell & 0x8000 ? 7 : 0);
        const int col = (x & 7) ^ (cell & 0x100 ? 7 : 0);
        const int nib = (vqv_rd32(pattern, 4 * row) >> (4 * col)) & 15;
        if (!nib) return false;
        colour = uint16_t(nib + 16 * ((cell >> 9) & 63));
        out_sel = sel;
        return true;
    }
};

// False when the text row of this line is empty.
bool make_pixel_source(const vqv_band_job_t& job, const vqv_line_state_t& st, int line,
                       pixel_source_t& src) {
    const vqv_frame_t& f = *job.frame;
    const int32_t mask = st.pivot ? 255 : 511;
    int32_t y = (line + f.y_off) & mask;
    if (job.flip) y ^= mask;
    int32_t text_row = y >> 3;
    if (st.pivot) {
        // The pivot bitmap takes its colours from one half of text RAM, chosen by the y offset.
        text_row += ((f.half_sel + 8 * text_row) >> 3) & 32;
    } else if (!f.text_rows[text_row]) {
        return false;
    }
    src = {job.view, job.view->text_ram + 128 * text_row, y, f.x_off, f.scale, job.flip,
           st.pivot, st.layer[kPixelLayer].sel};
    return true;
}

// ---- Mixing

int32_t mosaic_column(int32_t j, int32_t scale, int32_t size) {
    const int32_t q = j / scale;
    return j - j % scale - scale * (((q + 114) % 432) % size);
}

void mix(vqv_pixel_t& r, uint16_t colour, int sel, const line_layer_t& ly, const uint8_t* w) {
    if (r.p0 < ly.prio) {
        if (!ly.opaque) {
            const uint8_t a = w[ly.mode == 1 ? sel + 2 : sel];
            if (!a) return;
            r.a0 = a;
            r.c0 = colour;
            r.p0 = uint8_t(ly.prio);
        } else {
            if (!w[sel] && !w[sel + 2]) return;
            r.c0 = r.c1 = colour;
            r.a0 = w[sel + 2];
            r.a1 = w[sel];
            r.p0 = r.p1 = uint8_t(ly.prio);
        }
        r.top_mode = uint8_t(ly.mode);
        return;
    }
    if (ly.prio < r.p1) return;
    r.c1 = r.p1 == ly.prio ? 0 : colour;
    r.p1 = uint8_t(ly.prio);
    r.a1 = r.top_mode == 1 ? w[sel] : w[sel + 2];
}

template <class Source>
void mix_layer(vqv_pixel_t* px, const line_layer_t& ly, const Source& source,
               const vqv_line_state_t& st, int32_t scale) {
    const bool mosaic = st.layer[ly.id].mosaic;
    for (int s = 0; s < ly.span_count; ++s) {
        const int32_t j0 = (std::max(ly.spans[s].a, VQV_FIRST_COLUMN) - VQV_FIRST_COLUMN) * scale;
        const int32_t j1 = (std::min(ly.spans[s].b, kVisibleEnd) - VQV_FIRST_COLUMN) * scale;
        for (int32_t j = j0; j < j1; ++j) {
            vqv_pixel_t& r = px[j];
            if (r.top_mode == ly.mode) continue;
            const int32_t src = mosaic ? mosaic_column(j, scale, st.mosaic_size) : j;
            uint16_t colour;
            int sel;
            if (source(src, colour, sel)) mix(r, colour, sel, ly, st.weight);
        }
    }
}

void draw_layer(const vqv_band_job_t& job, const vqv_line_state_t& st, const line_layer_t& ly,
                int line, int n, vqv_pixel_t* px) {
    const vqv_frame_t& f = *job.frame;
    if (ly.id < 4) {
        pf_source_t src;
        if (make_pf_source(job, st.pf[ly.id], ly.id, n, src)) mix_layer(px, ly, src, st, f.scale);
    } else if (ly.id < kPixelLayer) {
        const int64_t row = int64_t(line - VQV_FIRST_LINE) * f.scale + n;
        const int g = ly.id - 4;
        const sprite_source_t src{f.sprites + row * f.width, g, st.layer[ly.id].sel};
        mix_layer(px, ly, src, st, f.scale);
    } else {
        pixel_source_t src;
        if (make_pixel_source(job, st, line, src)) mix_layer(px, ly, src, st, f.scale);
    }
}

void write_row(const uint8_t* palette, const vqv_pixel_t* px, uint32_t* out, int32_t width) {
    for (int32_t j = 0; j < width; ++j) {
        const vqv_pixel_t& r = px[j];
        const uint8_t* e0 = palette + 4 * (r.c0 & 0x1FFF);
        const uint8_t* e1 = palette + 4 * (r.c1 & 0x1FFF);
        uint32_t rgba = 0xFF;
        for (int ch = 1; ch <= 3; ++ch) {
            const uint32_t v = std::min((e0[ch] * r.a0 + e1[ch] * r.a1) >> 3, 255);
            rgba |= v << (32 - 8 * ch);
        }
        out[j] = rgba;
    }
}

void compose_line(const vqv_band_job_t& job, const vqv_line_state_t& st, int line,
                  vqv_pixel_t* px) {
    const vqv_frame_t& f = *job.frame;
    line_layer_t list[9];
    const int count = order_layers(st, list);
    const vqv_pixel_t blank{0, uint16_t(st.background & 0x1FFF), 0, 8, 0, 0, 255};
    for (int n = 0; n < f.scale; ++n) {
        std::fill(px, px + job.width, blank);
        for (int i = 0; i < count; ++i) draw_layer(job, st, list[i], line, n, px);
        const int64_t row = int64_t(line - VQV_FIRST_LINE) * f.scale + n;
        write_row(job.view->palette, px, job.out + row * job.width, job.width);
    }
}

void compose_band(const vqv_band_job_t& job, int start, int end, vqv_pixel_t* px) {
    vqv_line_state_t st = initial_state(job.pf_setup);
    for (int line = 0; line < end; ++line) {
        take_over_line(st, job.view->line_ram, job.flip ? 255 - line : line);
        if (line >= start) compose_line(job, st, line, px);
        if (line >= 1)
            for (auto& pf : st.pf) pf.y_origin += pf.y_step;
    }
}

}  // namespace

int vqv_clip_spans(uint16_t ctl, const vqv_line_state_t& st, vqv_span_t spans[VQV_MAX_SPANS]) {
    int count = 1;
    spans[0] = {VQV_FIRST_COLUMN, kVisibleEnd};
    for (int p = 0; p < 4 && count > 0; ++p) {
        if (!(ctl & (0x100 << p))) continue;
        const int32_t lw = st.clip_left[p] - 1;
        const int32_t rw = st.clip_right[p] - 2;
        const bool inside = ((ctl >> (4 + p)) & 1) != ((ctl >> 12) & 1);
        vqv_span_t kept[VQV_MAX_SPANS];
        int n = 0;
        if (inside) {
            for (int i = 0; i < count; ++i) {
                const vqv_span_t s{std::max(spans[i].a, lw), std::min(spans[i].b, rw)};
                if (s.b >= s.a) kept[n++] = s;
            }
        } else if (rw >= lw) {
            // Outside: the parts left of the window first, then those right of it.
            for (int i = 0; i < count; ++i) {
                const vqv_span_t s{std::max(spans[i].a, VQV_FIRST_COLUMN), std::min(spans[i].b, lw)};
                if (s.b > s.a) kept[n++] = s;
            }
            for (int i = 0; i < count; ++i) {
                const vqv_span_t s{std::max(spans[i].a, rw), std::min(spans[i].b, kVisibleEnd)};
                if (s.b > s.a) kept[n++] = s;
            }
        } else {
            continue;
        }
        std::copy(kept, kept + n, spans);
        count = n;
    }
    return count;
}

int band_main(vqv_band_job_t* job) {
    std::unique_ptr<vqv_pixel_t[]> px(new (std::nothrow) vqv_pixel_t[size_t(job->width)]);
    if (!px) return 0;
    for (;;) {
        const int b = job->next_band.fetch_add(1);
        if (b >= job->bands) break;
        const int start = VQV_FIRST_LINE + int(int64_t(VQV_HEIGHT) * b / job->bands);
        const int end = VQV_FIRST_LINE + int(int64_t(VQV_HEIGHT) * (b + 1) / job->bands);
        compose_band(*job, start, end, px.get());
    }
    return 0;
}

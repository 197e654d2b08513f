// Line-RAM composition: each band replays line RAM from line 0, orders the nine layers of every
// line by priority, cuts them to their clip spans and mixes up to two colours per pixel.
#include "board/vq_video_internal.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

// The quotient (x_step x j) / scale, truncated toward zero. Consecutive columns, the usual case,
// advance it without dividing.
struct column_stepper_t {
    int64_t x_step, scale;
    int64_t step_div, step_mod;
    int32_t last_j = -2;
    int64_t quot = 0, rem = 0;

    int64_t at(int32_t j) {
        if (step_mod == 0) return step_div * j;  // scale 1, and 1:1 zoom at scales 2 and 4
        if (last_j >= 0 && j > last_j && j - last_j <= 32) {
            for (; last_j < j; ++last_j) {
                quot += step_div;
                rem += step_mod;
                if (rem >= scale) {
                    rem -= scale;
                    ++quot;
                }
            }
        } else {
            const int64_t num = x_step * j;
            quot = num / scale;
            rem = num % scale;
        }
        last_j = j;
        return quot;
    }
};

// The 16 bits of v moved to the even bits of the result.
uint32_t spread_bits(uint32_t v) {
    v = (v | v << 8) & 0x00FF00FF;
    v = (v | v << 4) & 0x0F0F0F0F;
    v = (v | v << 2) & 0x33333333;
    return (v | v << 1) & 0x55555555;
}

// The even bits of v packed into the low 16 bits of the result.
uint32_t gather_even_bits(uint32_t v) {
    v &= 0x55555555;
    v = (v | v >> 1) & 0x33333333;
    v = (v | v >> 2) & 0x0F0F0F0F;
    v = (v | v >> 4) & 0x00FF00FF;
    return (v | v >> 8) & 0xFFFF;
}

// Bit c set where nibble c of v is not zero.
uint32_t nonzero_nibbles(uint64_t v) {
    v = (v | v >> 1 | v >> 2 | v >> 3) & 0x1111111111111111;
    v = (v | v >> 3) & 0x0303030303030303;
    v = (v | v >> 6) & 0x000F000F000F000F;
    v = (v | v >> 12) & 0x000000FF000000FF;
    return uint32_t((v | v >> 24) & 0xFFFF);
}

uint32_t reverse16(uint32_t v) {
    v = (v & 0x5555) << 1 | (v >> 1 & 0x5555);
    v = (v & 0x3333) << 2 | (v >> 2 & 0x3333);
    v = (v & 0x0F0F) << 4 | (v >> 4 & 0x0F0F);
    return (v & 0x00FF) << 8 | v >> 8;
}

// One tile-map cell of a playfield line: its tile row, decoded.
struct pf_cell_t {
    uint64_t nibbles;  // low four bits of pixel c in bits 4c to 4c + 3
    uint32_t planes;   // pixel bits 4 and 5 of pixel c in bits 2c and 2c + 1, masked
    int32_t base;      // colour of pixel value 0
    uint8_t hflip;     // 0 or 15
    uint8_t sel;
};

// `Exact`: the zoom step divides by the scale (always so at scale 1), so a column's source x
// needs one multiplication and no stepper.
template <bool Exact>
struct pf_source_t {
    static constexpr bool kFetchFirst = false;
    int64_t x_base;  // 8.8, screen column 0 of the line
    int32_t flip;    // all ones with the flip screen on, else 0: XORed into the map x
    column_stepper_t column;
    // All 32 cells of the map row, read up front: their graphics loads overlap instead of
    // each waiting for the map read before it, and no column has to test for a new cell.
    pf_cell_t cells[32];

    bool operator()(int32_t j, uint16_t& colour, int& out_sel) {
        const int64_t dx = Exact ? column.step_div * j : column.at(j);
        const int32_t x = (int32_t(((x_base + dx) >> 8) + VQV_FIRST_COLUMN) ^ flip) & 511;
        return at_map_x(x, colour, out_sel);
    }

    bool at_map_x(int32_t x, uint16_t& colour, int& out_sel) const {
        const pf_cell_t& c = cells[x >> 4];
        const int col = (x & 15) ^ c.hflip;
        const int pixel = int((c.nibbles >> (4 * col)) & 15) | int((c.planes >> (2 * col)) & 3) << 4;
        if (!pixel) return false;
        colour = uint16_t((pixel + c.base) & 0x1FFF);
        out_sel = c.sel;
        return true;
    }

    // For a line at 1:1 zoom without the flip screen, where column j shows map x (x0 + j) & 511:
    // the opaque output columns, one bit each, in the `words` words of `opaque`. Built from the
    // cells' pixel rows a word at a time, so mixing skips transparent runs by scanning bits.
    int32_t first_map_x() const {
        return int32_t((x_base >> 8) + VQV_FIRST_COLUMN) & 511;
    }

    void opaque_columns(int32_t words, uint64_t* opaque) const {
        const int32_t x0 = first_map_x();
        // Opaque map x, one bit each, for the cells the line shows.
        uint64_t row[8] = {};
        const int32_t shown = std::min((x0 % 16 + 64 * words + 15) / 16, 32);
        for (int32_t i = 0; i < shown; ++i) {
            const int32_t cx = (x0 / 16 + i) % 32;
            const pf_cell_t& c = cells[cx];
            uint32_t bits = nonzero_nibbles(c.nibbles) | gather_even_bits(c.planes | c.planes >> 1);
            if (c.hflip) bits = reverse16(bits);
            row[cx / 4] |= uint64_t(bits) << (16 * (cx % 4));
        }
        for (int32_t k = 0; k < words; ++k) {
            const int32_t x = (x0 + 64 * k) & 511;
            const int32_t shift = x % 64;
            const uint64_t next = row[(x / 64 + 1) % 8];
            opaque[k] = row[x / 64] >> shift | (shift ? next << (64 - shift) : 0);
        }
    }

    void read_cells(const vqv_view_t& view, const uint8_t* map_row, int tile_row, int32_t colour_add) {
        for (int cx = 0; cx < 32; ++cx) {
            const uint8_t* cell = map_row + 4 * cx;
            const uint16_t attr = vqv_rd16(cell, 0);
            const uint32_t tile = vqv_rd16(cell, 2) & 0x7FFF;
            const int row = tile_row ^ (attr & 0x8000 ? 15 : 0);
            const uint8_t* hi = view.tile_gfx_hi + 64 * tile + 4 * row;
            // Planes 4 and 5 are enabled per tile, and only where the colour does not use that bit.
            const uint32_t plane4 = (attr & 0x400) && !(attr & 1) ? hi[0] | hi[2] << 8 : 0;
            const uint32_t plane5 = (attr & 0x800) && !(attr & 2) ? hi[1] | hi[3] << 8 : 0;
            cells[cx] = {vqv_rd_le<uint64_t>(view.tile_gfx_lo + 128 * tile + 8 * row),
                         spread_bits(plane4) | spread_bits(plane5) << 1,
                         16 * (attr & 0x1FF) + colour_add, uint8_t(attr & 0x4000 ? 15 : 0),
                         uint8_t((attr >> 9) & 1)};
        }
    }
};

// Tile-map y of a playfield on sub-line n.
int32_t pf_map_y(const vqv_band_job_t& job, const vqv_pf_state_t& pf, int n) {
    const int64_t y = ((pf.y_origin + int64_t(pf.y_step) * n / job.frame->scale) >> 8) + pf.row_offset;
    return int32_t(job.flip ? ~y & 511 : y & 511);
}

// False when the playfield's map row is empty on this sub-line.
template <bool Exact>
bool make_pf_source(const vqv_band_job_t& job, const vqv_pf_state_t& pf, int k, int n,
                    pf_source_t<Exact>& src) {
    const vqv_frame_t& f = *job.frame;
    const int32_t y = pf_map_y(job, pf, n);
    const int map = k + (pf.alt_map ? 2 : 0);
    if (!f.map_rows[map][y >> 4]) return false;
    src.x_base = int64_t(pf.x_origin) + pf.fine_x + 10 * pf.x_step - 2560;
    src.flip = job.flip ? -1 : 0;
    src.column = {pf.x_step, f.scale, pf.x_step / f.scale, pf.x_step % f.scale};
    src.read_cells(*job.view, job.view->pf_ram + 0x1000 * map + 128 * (y >> 4), y & 15, pf.colour_add);
    return true;
}

// A playfield at 1:1 zoom on a line whose opaque columns are known from its tile rows.
struct unzoomed_pf_source_t {
    static constexpr bool kFetchFirst = false;
    const pf_source_t<true>& pf;
    const uint64_t* columns;  // the opaque columns
    int32_t x0;               // map x of column 0

    bool operator()(int32_t j, uint16_t& colour, int& out_sel) const {
        return pf.at_map_x((x0 + j) & 511, colour, out_sel);
    }
};

struct sprite_source_t {
    static constexpr bool kFetchFirst = true;  // one load, and most cells are another group's
    const uint16_t* row;
    int group;
    int sel;
    const uint64_t* columns;  // columns of this row the group covers, one bit each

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
    static constexpr bool kFetchFirst = false;
    const vqv_view_t* view;
    const uint8_t* cells;  // the text RAM row that supplies colour and flips
    int32_t y;
    int32_t x_off;
    int32_t scale;
    bool flip;
    bool pivot;
    int sel;
    column_stepper_t column;  // j / scale
    // The pattern row under the cursor, decoded.
    int32_t cell_key = -1;
    int32_t base = 0;  // colour of nibble 0
    uint8_t pixels[8] = {};

    bool operator()(int32_t j, uint16_t& colour, int& out_sel) {
        const int32_t q = int32_t(j >= 0 ? column.at(j) : -((scale - 1 - j) / scale));
        int32_t x = q + x_off + VQV_FIRST_COLUMN;
        x = flip ? ~x & 511 : x & 511;
        if (x >> 3 != cell_key) load_cell(x >> 3);
        const int nib = pixels[x & 7];
        if (!nib) return false;
        colour = uint16_t(nib + base);
        out_sel = sel;
        return true;
    }

    void load_cell(int32_t cx) {
        const uint16_t cell = vqv_rd16(cells, 2 * cx);
        const uint8_t* pattern = pivot ? view->pivot_ram + 32 * (32 * cx + (y >> 3))
                                       : view->char_ram + 32 * (cell & 0xFF);
        const uint32_t row = vqv_rd32(pattern, 4 * ((y & 7) ^ (cell & 0x8000 ? 7 : 0)));
        const int hflip = cell & 0x100 ? 7 : 0;
        for (int col = 0; col < 8; ++col) pixels[col] = (row >> (4 * (col ^ hflip))) & 15;
        cell_key = cx;
        base = 16 * ((cell >> 9) & 63);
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
           st.pivot, st.layer[kPixelLayer].sel, {1, f.scale, 1 / f.scale, 1 % f.scale}};
    return true;
}

// ---- Mixing

int32_t mosaic_column(int32_t j, int32_t scale, int32_t size) {
    const int32_t q = j / scale;
    return j - j % scale - scale * (((q + 114) % 432) % size);
}

// Mixes a layer's colour into a record; true when that set the second priority to the layer's.
bool mix(vqv_pixel_t& r, uint16_t colour, int sel, const line_layer_t& ly, const uint8_t* w) {
    if (r.p0 < ly.prio) {
        if (!ly.opaque) {
            const uint8_t a = w[ly.mode == 1 ? sel + 2 : sel];
            if (!a) return false;
            r.a0 = a;
            r.c0 = colour;
            r.p0 = uint8_t(ly.prio);
            r.top_mode = uint8_t(ly.mode);
            return false;
        }
        if (!w[sel] && !w[sel + 2]) return false;
        r.c0 = r.c1 = colour;
        r.a0 = w[sel + 2];
        r.a1 = w[sel];
        r.p0 = r.p1 = uint8_t(ly.prio);
        r.top_mode = uint8_t(ly.mode);
        return true;
    }
    if (ly.prio < r.p1) return false;
    r.c1 = r.p1 == ly.prio ? 0 : colour;
    r.p1 = uint8_t(ly.prio);
    r.a1 = r.top_mode == 1 ? w[sel] : w[sel + 2];
    return true;
}

// Column sets are bitmaps, one bit per output column, so that a layer visits only the columns
// that matter by scanning for set bits instead of testing every column.
int32_t bitmap_words(int32_t width) {
    return (width + 63) / 64;
}

// Bits [j0, j1) of word `word`.
uint64_t range_bits(int32_t word, int32_t j0, int32_t j1) {
    const int32_t lo = std::max(j0 - 64 * word, 0);
    const int32_t hi = std::min(j1 - 64 * word, 64);
    const uint64_t below_hi = hi == 64 ? ~uint64_t(0) : (uint64_t(1) << hi) - 1;
    return below_hi & ~((uint64_t(1) << lo) - 1);
}

// Calls visit(j), ascending, for every column j in [j0, j1) set in `bits` and, unless it is
// null, in `also`, and sets the bits in `marked` of the columns where visit answered true.
template <class Visit>
void for_each_column(const uint64_t* bits, const uint64_t* also, int32_t j0, int32_t j1,
                     uint64_t* marked, Visit&& visit) {
    if (j0 >= j1) return;
    for (int32_t word = j0 / 64; word <= (j1 - 1) / 64; ++word) {
        uint64_t m = bits[word] & range_bits(word, j0, j1);
        if (also) m &= also[word];
        uint64_t hits = 0;
        for (; m; m &= m - 1) {
            const int32_t bit = std::countr_zero(m);
            hits |= uint64_t(visit(64 * word + bit)) << bit;
        }
        marked[word] |= hits;
    }
}

// A worker's records for the sub-line it composes.
struct worker_t {
    vqv_pixel_t* px;
    int32_t words;  // of each bitmap
    // Output columns that the layers still to come may change. A record whose second priority is
    // above a layer's ignores it (its top priority is never below the second), and priorities
    // only fall down the list, so the columns whose second priority a layer raised (`raised`)
    // leave the live set as soon as a layer of lower priority follows.
    uint64_t* live;
    uint64_t* raised;
    // Per sprite group, the columns of the current sub-line's sprite row it covers; built on
    // the first sprite layer of a sub-line.
    uint64_t* sprite_columns[5];  // the fifth collects the empty cells
    bool sprite_columns_ready;
    uint64_t* pf_opaque;  // a playfield line's opaque columns
};

void build_sprite_columns(worker_t& w, const uint16_t* row, int32_t width) {
    // A fifth set takes the empty cells, so the loop needs no branch.
    uint64_t* sets[5] = {w.sprite_columns[0], w.sprite_columns[1], w.sprite_columns[2],
                         w.sprite_columns[3], w.sprite_columns[4]};
    for (int g = 0; g < 5; ++g) std::memset(sets[g], 0, sizeof(uint64_t) * size_t(w.words));
    for (int32_t j = 0; j < width; ++j) {
        const uint16_t v = row[j];
        sets[v ? (v >> 10) & 3 : 4][j / 64] |= uint64_t(1) << (j % 64);
    }
    w.sprite_columns_ready = true;
}

// The columns where a source may be opaque, when it knows them without a fetch (null: any).
template <class Source>
const uint64_t* source_columns(const Source&) {
    return nullptr;
}

const uint64_t* source_columns(const sprite_source_t& source) {
    return source.columns;
}

const uint64_t* source_columns(const unzoomed_pf_source_t& source) {
    return source.columns;
}

template <bool Mosaic, class Source>
void mix_spans(worker_t& w, const line_layer_t& ly, Source& source, const vqv_line_state_t& st,
               int32_t scale) {
    for (int s = 0; s < ly.span_count; ++s) {
        const int32_t j0 = (std::max(ly.spans[s].a, VQV_FIRST_COLUMN) - VQV_FIRST_COLUMN) * scale;
        const int32_t j1 = (std::min(ly.spans[s].b, kVisibleEnd) - VQV_FIRST_COLUMN) * scale;
        const uint64_t* also = Mosaic ? nullptr : source_columns(source);
        for_each_column(w.live, also, j0, j1, w.raised, [&](int32_t j) {
            vqv_pixel_t& r = w.px[j];
            const int32_t src = Mosaic ? mosaic_column(j, scale, st.mosaic_size) : j;
            uint16_t colour;
            int sel;
            // A record covered above this priority, or whose top has this mode, ignores the
            // layer. Tested before the fetch, unless the fetch is the cheaper test.
            if constexpr (Source::kFetchFirst) {
                if (!source(src, colour, sel) || ly.prio < r.p1 || r.top_mode == ly.mode) return false;
            } else {
                if (ly.prio < r.p1 || r.top_mode == ly.mode || !source(src, colour, sel)) return false;
            }
            return mix(r, colour, sel, ly, st.weight);
        });
    }
}

// Mosaic is rare: the usual path is compiled without its column arithmetic.
template <class Source>
void mix_layer(worker_t& w, const line_layer_t& ly, Source& source, const vqv_line_state_t& st,
               int32_t scale) {
    if (st.layer[ly.id].mosaic)
        mix_spans<true>(w, ly, source, st, scale);
    else
        mix_spans<false>(w, ly, source, st, scale);
}

// Drops the columns whose second priority the layers so far raised: every later layer has a
// lower priority.
void drop_finished_columns(worker_t& w) {
    for (int32_t word = 0; word < w.words; ++word) {
        w.live[word] &= ~w.raised[word];
        w.raised[word] = 0;
    }
}

int64_t output_row(const vqv_frame_t& f, int line, int n) {
    return int64_t(line - VQV_FIRST_LINE) * f.scale + n;
}

// Mixes a playfield line. At 1:1 zoom on an unflipped screen, output column j shows map x
// x0 + j, so the line's opaque columns come from its tile rows a word at a time and mixing
// visits only those; other lines test each column's pixel.
template <bool Exact>
void draw_pf(const vqv_band_job_t& job, worker_t& w, const line_layer_t& ly,
             pf_source_t<Exact>& src, const vqv_line_state_t& st, int32_t scale) {
    if constexpr (Exact) {
        if (src.column.step_div == 256 && !job.flip) {
            src.opaque_columns(w.words, w.pf_opaque);
            unzoomed_pf_source_t unzoomed{src, w.pf_opaque, src.first_map_x()};
            mix_layer(w, ly, unzoomed, st, scale);
            return;
        }
    }
    mix_layer(w, ly, src, st, scale);
}

void draw_layer(const vqv_band_job_t& job, const vqv_line_state_t& st, const line_layer_t& ly,
                int line, int n, worker_t& w) {
    const vqv_frame_t& f = *job.frame;
    if (ly.id < 4) {
        const vqv_pf_state_t& pf = st.pf[ly.id];
        if (pf.x_step % f.scale == 0) {
            pf_source_t<true> src;
            if (make_pf_source(job, pf, ly.id, n, src)) draw_pf(job, w, ly, src, st, f.scale);
        } else {
            pf_source_t<false> src;
            if (make_pf_source(job, pf, ly.id, n, src)) draw_pf(job, w, ly, src, st, f.scale);
        }
    } else if (ly.id < kPixelLayer) {
        const int g = ly.id - 4;
        const uint16_t* row = f.sprites + output_row(f, line, n) * f.width;
        if (!w.sprite_columns_ready) build_sprite_columns(w, row, f.width);
        sprite_source_t src{row, g, st.layer[ly.id].sel, w.sprite_columns[g]};
        mix_layer(w, ly, src, st, f.scale);
    } else {
        pixel_source_t src;
        if (make_pixel_source(job, st, line, src)) mix_layer(w, ly, src, st, f.scale);
    }
}

void write_row(const uint32_t* rgba, const vqv_pixel_t* px, uint32_t* out, int32_t width) {
    for (int32_t j = 0; j < width; ++j) {
        const vqv_pixel_t& r = px[j];
        const uint32_t second = rgba[r.c1 & 0x1FFF];
        if (r.a0 + r.a1 == 8 && (r.c0 == r.c1 || r.a0 == 0)) {
            out[j] = second;  // one colour at full weight, the common case
            continue;
        }
        const uint32_t top = rgba[r.c0 & 0x1FFF];
        uint32_t mixed = 0xFF;
        for (int shift = 24; shift >= 8; shift -= 8) {
            const uint32_t v = ((top >> shift & 0xFF) * r.a0 + (second >> shift & 0xFF) * r.a1) >> 3;
            mixed |= std::min(v, 255u) << shift;
        }
        out[j] = mixed;
    }
}

// Sets every record to `blank`, copying ever larger blocks: a plain loop stores the odd-sized
// records one by one.
void fill_records(vqv_pixel_t* px, int32_t width, const vqv_pixel_t& blank) {
    px[0] = blank;
    for (int32_t done = 1; done < width; done *= 2)
        std::memcpy(px + done, px, sizeof(vqv_pixel_t) * size_t(std::min(done, width - done)));
}

// Whether sub-line n > 0 shows what sub-line n - 1 showed: the same playfield rows and the same
// sprite cells (the pixel layer and everything line RAM sets do not change within a line).
bool repeats_previous_sub_line(const vqv_band_job_t& job, const vqv_line_state_t& st,
                               const line_layer_t* list, int count, int line, int n) {
    bool sprites = false;
    for (int i = 0; i < count; ++i) {
        const int id = list[i].id;
        if (id < 4 && pf_map_y(job, st.pf[id], n) != pf_map_y(job, st.pf[id], n - 1)) return false;
        sprites |= is_sprite_group(id);
    }
    if (!sprites) return true;
    const vqv_frame_t& f = *job.frame;
    const uint16_t* row = f.sprites + output_row(f, line, n) * f.width;
    return std::memcmp(row, row - f.width, sizeof(uint16_t) * size_t(f.width)) == 0;
}

void compose_line(const vqv_band_job_t& job, const vqv_line_state_t& st, int line, worker_t& w) {
    const vqv_frame_t& f = *job.frame;
    line_layer_t list[9];
    const int count = order_layers(st, list);
    const vqv_pixel_t blank{0, uint16_t(st.background & 0x1FFF), 0, 8, 0, 0, 255};
    for (int n = 0; n < f.scale; ++n) {
        uint32_t* out = job.out + output_row(f, line, n) * job.width;
        if (n > 0 && repeats_previous_sub_line(job, st, list, count, line, n)) {
            std::memcpy(out, out - job.width, sizeof(uint32_t) * size_t(job.width));
            continue;
        }
        fill_records(w.px, job.width, blank);
        std::fill(w.live, w.live + w.words, ~uint64_t(0));
        w.live[w.words - 1] = range_bits(w.words - 1, 0, job.width);
        std::fill(w.raised, w.raised + w.words, 0);
        w.sprite_columns_ready = false;
        for (int i = 0; i < count; ++i) {
            draw_layer(job, st, list[i], line, n, w);
            if (i + 1 < count && list[i + 1].prio < list[i].prio) drop_finished_columns(w);
        }
        write_row(f.rgba, w.px, out, job.width);
    }
}

void compose_band(const vqv_band_job_t& job, int start, int end, worker_t& w) {
    vqv_line_state_t st = initial_state(job.pf_setup);
    for (int line = 0; line < end; ++line) {
        take_over_line(st, job.view->line_ram, job.flip ? 255 - line : line);
        if (line >= start) compose_line(job, st, line, w);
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
    const size_t width = size_t(job->width);
    const int32_t words = bitmap_words(job->width);
    std::unique_ptr<vqv_pixel_t[]> px(new (std::nothrow) vqv_pixel_t[width]);
    // The live and raised columns, the sprite groups' columns and the empty cells, then a
    // playfield line's opaque columns.
    std::unique_ptr<uint64_t[]> bitmaps(new (std::nothrow) uint64_t[8 * size_t(words)]);
    if (!px || !bitmaps) return 0;
    worker_t w{px.get(), words, bitmaps.get(), bitmaps.get() + words, {}, false,
               bitmaps.get() + 7 * size_t(words)};
    for (int g = 0; g < 5; ++g) w.sprite_columns[g] = bitmaps.get() + size_t(words) * size_t(2 + g);
    for (;;) {
        const int b = job->next_band.fetch_add(1);
        if (b >= job->bands) break;
        const int start = VQV_FIRST_LINE + int(int64_t(VQV_HEIGHT) * b / job->bands);
        const int end = VQV_FIRST_LINE + int(int64_t(VQV_HEIGHT) * (b + 1) / job->bands);
        compose_band(*job, start, end, w);
    }
    return 0;
}

/*
 * Enlarges an image two, three or four times while smoothing diagonal edges. For each source
 * pixel, the surrounding 5 x 5 window decides at each corner whether an edge cuts it, and the
 * output block is blended to match, sharpened and written. The rule and the blend patterns exist
 * only for the bottom-right corner; tables built at compile time turn them to the other three.
 * Taller images are shared among threads that claim chunks of rows from one counter, which works
 * in any order because a block depends on source pixels alone. Source and destination must
 * therefore not overlap.
 */
#include "host/hd_upscale.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace {

constexpr int kMinScale = 2;
constexpr int kMaxScale = 4;
constexpr int kChunkRows = 16;
constexpr int kMaxWorkers = 8;
constexpr int kThreadedMinRows = 32;  // below this, starting threads costs more than it saves

// The 5 x 5 window around E, read with clamped coordinates; index = (dy + 2) * 5 + dx + 2.
constexpr int kSpan = 5;
constexpr int at(int dy, int dx) { return (dy + 2) * kSpan + dx + 2; }

// The corner rule's names, written for the bottom-right corner.
enum Name { E, F, H, I, B, D, C, G, F4, I4, H5, I5, kNames };
struct Offset {
    int dy, dx;
};
// Offsets are (dy, dx) and must stay in the order of the Name values, which index this table.
constexpr Offset kCanonical[kNames] = {{0, 0},  {0, 1},  {1, 0}, {1, 1}, {-1, 0}, {0, -1},
                                       {-1, 1}, {1, -1}, {0, 2}, {1, 2}, {2, 0},  {2, 1}};

// Corners in the order they are evaluated and applied. Each turns the canonical frame:
// bottom-left a quarter turn clockwise, top-right anticlockwise, top-left a half turn.
enum CornerId { kBottomRight, kBottomLeft, kTopRight, kTopLeft, kCorners };

// Turning the offsets lets one rule serve all corners. For the bottom-left corner F (0, 1) becomes
// (1, 0), the pixel below E, and H (1, 0) becomes (0, -1), the pixel to its left.
constexpr Offset turn(CornerId corner, Offset o) {
    switch (corner) {
        case kBottomLeft: return {o.dx, -o.dy};
        case kTopRight: return {-o.dx, o.dy};
        case kTopLeft: return {-o.dy, -o.dx};
        default: return o;
    }
}

using NameMap = std::array<std::array<uint8_t, kNames>, kCorners>;
constexpr NameMap make_name_map() {
    NameMap m{};
    for (int k = 0; k < kCorners; ++k)
        for (int n = 0; n < kNames; ++n) {
            const Offset o = turn(CornerId(k), kCanonical[n]);
            m[k][n] = uint8_t(at(o.dy, o.dx));
        }
    return m;
}
constexpr NameMap kNameMap = make_name_map();

// Block cell (row-major) that canonical cell (r, c) lands on, per scale and corner.
using CellMap = std::array<std::array<std::array<uint8_t, 16>, kCorners>, kMaxScale + 1>;
// Applies the same turns as turn(), but to cells of an s x s block. At scale 3 the canonical cell
// (2, 2) lands on index 6 for the bottom-left corner, which is that corner's outermost cell.
constexpr CellMap make_cell_map() {
    CellMap m{};
    for (int s = kMinScale; s <= kMaxScale; ++s)
        for (int r = 0; r < s; ++r)
            for (int c = 0; c < s; ++c) {
                const int q = s - 1;
                m[s][kBottomRight][r * s + c] = uint8_t(r * s + c);
                m[s][kBottomLeft][r * s + c] = uint8_t(c * s + (q - r));
                m[s][kTopRight][r * s + c] = uint8_t((q - c) * s + r);
                m[s][kTopLeft][r * s + c] = uint8_t((q - r) * s + (q - c));
            }
    return m;
}
constexpr CellMap kCellMap = make_cell_map();

// Patterns in canonical cells. kWhole writes px as it is, alpha included; a weight
// blends the cell's current content towards px (128 is the half blend).
constexpr int kWhole = 256;
// The weight needs more than a byte because kWhole is 256.
struct PatternCell {
    uint8_t r, c;
    int16_t weight;
};
struct Pattern {
    uint8_t count;
    PatternCell cells[6];
};

// [scale][type - 1]: type 1, type 2 (shallow), type 3 (steep).
constexpr Pattern kPatterns[kMaxScale + 1][3] = {
    {},
    {},
    {{1, {{1, 1, 128}}}, {2, {{1, 1, 192}, {1, 0, 64}}}, {2, {{1, 1, 192}, {0, 1, 64}}}},
    {{3, {{2, 2, 224}, {2, 1, 64}, {1, 2, 64}}},
     {4, {{2, 2, kWhole}, {2, 1, 192}, {2, 0, 64}, {1, 2, 64}}},
     {4, {{2, 2, kWhole}, {1, 2, 192}, {0, 2, 64}, {2, 1, 64}}}},
    {{4, {{3, 3, kWhole}, {3, 2, 192}, {2, 3, 192}, {2, 2, 64}}},
     {6, {{3, 3, kWhole}, {3, 2, kWhole}, {3, 1, 192}, {3, 0, 64}, {2, 3, 192}, {2, 2, 64}}},
     {6, {{3, 3, kWhole}, {2, 3, kWhole}, {1, 3, 192}, {0, 3, 64}, {3, 2, 192}, {2, 2, 64}}}},
};

// `px` is the colour to blend in and means nothing when type is 0.
struct Corner {
    int type;  // 0 = no change, 1, 2 (shallow) or 3 (steep)
    uint32_t px;
};

int channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

Corner corner_rule(const uint32_t* win, const std::array<uint8_t, kNames>& name) {
    const auto n = [&](Name k) { return win[name[k]]; };
    const uint32_t e = n(E), f = n(F), h = n(H);
    // E continues into a neighbour beside this corner, so no edge separates them.
    if (e == h || e == f) return {0, 0};
    const uint32_t i = n(I), b = n(B), d = n(D), c = n(C), g = n(G);
    // Sums differences along the diagonal from H to F, while `inner` sums them along the one from
    // E to I. The smaller sum shows which way the picture runs, with the central pair weighted
    // four times.
    const uint32_t edge = color_dist(e, c) + color_dist(e, g) + color_dist(i, n(H5)) + color_dist(i, n(F4)) +
                          4 * color_dist(h, f);
    const uint32_t inner = color_dist(h, d) + color_dist(h, n(I5)) + color_dist(f, n(I4)) + color_dist(f, b) +
                           4 * color_dist(e, i);
    // A tie leaves the corner alone, so areas without a clear direction are not smoothed.
    if (!(edge < inner)) return {0, 0};
    // The neighbour closer to E is blended in; F wins a tie.
    const uint32_t px = color_dist(e, f) <= color_dist(e, h) ? f : h;
    if (e == c || e == g) return {1, px};
    // A small F to G distance suggests a shallow edge, a small H to C distance a steep one. With
    // ke 10 and ki 30 the edge is shallow, provided D and G differ.
    const uint32_t ke = color_dist(f, g), ki = color_dist(h, c);
    const bool shallow = ki >= 2 * ke && d != g;
    const bool steep = ke >= 2 * ki && b != c;
    // Equal flags mean that neither slope fits or both do, as when both distances are 0; the plain
    // diagonal is used then.
    if (shallow == steep) return {1, px};
    return {shallow ? 2 : 3, px};
}

void apply_pattern(uint32_t* block, const uint8_t* cells, int scale, int type, uint32_t px) {
    const Pattern& p = kPatterns[scale][type == 1 || type == 2 ? type - 1 : 2];
    for (int k = 0; k < p.count; ++k) {
        const PatternCell& pc = p.cells[k];
        // Patterns blend over what earlier corners left in the cell, so the order of the corners
        // affects cells they share.
        uint32_t& cell = block[cells[pc.r * scale + pc.c]];
        cell = pc.weight == kWhole ? px : blend_w(cell, px, pc.weight);
    }
}

// Pushes every colour channel away from E's by a sixteenth, so blended edges stay crisp.
void contrast(uint32_t* block, int cells, uint32_t e) {
    for (int k = 0; k < cells; ++k) {
        uint32_t out = 0xFF;
        for (int shift = 8; shift <= 24; shift += 8) {
            // A channel of 200 against 100 in E becomes 206. The shift rounds down, so 100 against
            // 200 becomes 93, and the clamp keeps results within a byte.
            const int c = channel(block[k], shift);
            out |= uint32_t(std::clamp(c + ((c - channel(e, shift)) >> 4), 0, 255)) << shift;
        }
        block[k] = out;
    }
}

void put_block(const hd_job_t* job, int x, int y, const uint32_t* block) {
    const int s = job->scale;
    const int stride = job->w * s;
    // A source pixel covers s output rows of w * s pixels: at width 320 and scale 3, pixel (2, 1)
    // starts at 1 * 3 * 960 + 2 * 3 = 2886.
    uint32_t* out = job->dst + size_t(y) * s * stride + size_t(x) * s;
    for (int r = 0; r < s; ++r) std::copy_n(block + r * s, s, out + size_t(r) * stride);
}

void fill_block(const hd_job_t* job, int x, int y, uint32_t e) {
    const int s = job->scale;
    const int stride = job->w * s;
    uint32_t* out = job->dst + size_t(y) * s * stride + size_t(x) * s;
    for (int r = 0; r < s; ++r) std::fill_n(out + size_t(r) * stride, s, e);
}

void upscale_pixel(const hd_job_t* job, const uint32_t* const rows[kSpan], const int cols[kSpan], int x,
                   int y) {
    const uint32_t e = rows[2][cols[2]];
    // When all four direct neighbours equal E, each corner would return type 0, so this shortcut
    // gives the same block without building the window.
    if (rows[1][cols[2]] == e && rows[3][cols[2]] == e && rows[2][cols[1]] == e && rows[2][cols[3]] == e) {
        fill_block(job, x, y, e);
        return;
    }
    uint32_t win[kSpan * kSpan];
    for (int r = 0; r < kSpan; ++r)
        for (int c = 0; c < kSpan; ++c) win[r * kSpan + c] = rows[r][cols[c]];

    // All corners are judged from source pixels before any blending, so one corner's change cannot
    // sway another's decision.
    Corner corners[kCorners];
    bool any = false;
    for (int k = 0; k < kCorners; ++k) {
        corners[k] = corner_rule(win, kNameMap[k]);
        any |= corners[k].type != 0;
    }

    const int s = job->scale;
    uint32_t block[kMaxScale * kMaxScale];
    std::fill_n(block, s * s, e);
    for (int k = 0; k < kCorners; ++k)
        if (corners[k].type != 0)
            apply_pattern(block, kCellMap[s][k].data(), s, corners[k].type, corners[k].px);
    // Skipped for an unchanged block, which keeps E exactly, alpha included; contrast would make
    // it opaque.
    if (any) contrast(block, s * s, e);
    put_block(job, x, y, block);
}

int processor_count() {
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // worker.
    static const int n = std::clamp(int(std::thread::hardware_concurrency()), 1, kMaxWorkers);
    return n;
}

}  // namespace

// Weighs a brightness difference far above two colour differences and ignores alpha. Black against
// white gives 48 * 255 = 12240. The divisions truncate, so different colours can still be 0 apart,
// for example when blue differs by 1.
uint32_t color_dist(uint32_t a, uint32_t b) {
    if (a == b) return 0;
    const int dr = channel(a, 24) - channel(b, 24);
    const int dg = channel(a, 16) - channel(b, 16);
    const int db = channel(a, 8) - channel(b, 8);
    const int y = 299 * dr + 587 * dg + 114 * db;
    const int u = -169 * dr - 331 * dg + 500 * db;
    const int v = 500 * dr - 419 * dg - 81 * db;
    return uint32_t(48 * std::abs(y / 1000) + 7 * std::abs(u / 1000) + 6 * std::abs(v / 1000));
}

// Weights run from 0 (all a) to 256 (all b), and the result is opaque. Blending 0 towards 255 with
// weight 64 gives 16320 >> 8 = 63.
uint32_t blend_w(uint32_t a, uint32_t b, int w) {
    uint32_t out = 0xFF;
    for (int shift = 8; shift <= 24; shift += 8)
        out |= uint32_t(((256 - w) * channel(a, shift) + w * channel(b, shift)) >> 8) << shift;
    return out;
}

void upscale_rows(const hd_job_t* job, int first, int end) {
    const int w = job->w, h = job->h;
    int cols[kSpan];
    for (int y = first; y < end; ++y) {
        const uint32_t* rows[kSpan];
        // Clamping repeats the border pixels: for y = 0 the five rows are 0, 0, 0, 1 and 2.
        for (int r = 0; r < kSpan; ++r) rows[r] = job->src + size_t(std::clamp(y + r - 2, 0, h - 1)) * w;
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < kSpan; ++c) cols[c] = std::clamp(x + c - 2, 0, w - 1);
            upscale_pixel(job, rows, cols, x, y);
        }
    }
}

int hd_worker(hd_job_t* job) {
    for (;;) {
        // Each call claims the next 16 rows, so no two workers write the same output. A height of
        // 40 gives chunks starting at 0, 16 and 32, the last cut to 8 rows.
        const int first = job->next_row.fetch_add(kChunkRows);
        if (first >= job->h) return 0;
        upscale_rows(job, first, std::min(first + kChunkRows, job->h));
    }
}

void tq_hd_upscale(const uint32_t* src, int w, int h, uint32_t* dst, int scale) {
    if (!src || !dst || w <= 0 || h <= 0) return;
    // The scale is clamped before use, so `dst` must have room for the clamped size: asking for 1
    // still writes a picture at twice the width and height.
    hd_job_t job{src, dst, w, h, std::clamp(scale, kMinScale, kMaxScale), 0};
    const int n = processor_count();
    if (n < 2 || h < kThreadedMinRows) {
        upscale_rows(&job, 0, h);
        return;
    }
    // One fewer than the maximum, because the calling thread works as well and finishes the job
    // even if no helper starts.
    std::thread helpers[kMaxWorkers - 1];
    for (int k = 0; k < n - 1; ++k) {
        // A helper that cannot start is simply missing; the others take its chunks.
        try {
            helpers[k] = std::thread(hd_worker, &job);
        } catch (const std::system_error&) {}
    }
    hd_worker(&job);
    // The helpers use `job` on this stack frame, so they must finish before the function returns.
    // Slots that never started are not joinable and are passed over.
    for (std::thread& t : helpers)
        if (t.joinable()) t.join();
}

#pragma once
// Edge-directed enlargement of a finished picture by 2, 3 or 4:
// staircase edges of pixel art are rounded off instead of replicated. Pixels are
// 0xRRGGBBAA; distances and blends look at the colour channels only.
#include <atomic>
#include <cstdint>

// One call's job, shared by its workers; only next_row changes while they run.
struct hd_job_t {
    const uint32_t* src;
    uint32_t* dst;
    int w;
    int h;
    int scale;                  // 2..4
    std::atomic<int> next_row;  // first source row not yet handed out
};

// Enlarges src (w x h) into dst ((w * s) x (h * s), s = scale clamped to 2..4).
// Null pointers or an empty size leave dst untouched. src and dst must not overlap.
void tq_hd_upscale(const uint32_t* src, int w, int h, uint32_t* dst, int scale);

// Processes source rows first..end - 1 and writes exactly their destination rows;
// any split of the rows gives the same picture as one call over all of them.
void upscale_rows(const hd_job_t* job, int first, int end);

// Takes 16-row chunks from the job until none are left; returns 0.
int hd_worker(hd_job_t* job);

// Perceptual distance of two pixels, 0 for equal ones, at most 12240 (black to white).
uint32_t color_dist(uint32_t a, uint32_t b);

// ((256 - w) * a + w * b) >> 8 per colour channel, alpha 0xFF.
uint32_t blend_w(uint32_t a, uint32_t b, int w);

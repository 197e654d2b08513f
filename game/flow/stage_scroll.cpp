// The palette-animation stream starts, the stage scroll with its block
// streamer, and the background step of the one zone program run natively.
#include <array>

#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/flow/stage_scroll.h"
#include "game/flow/stage_timeline.h"

#include "game/core/gfx.h"
#include "game/core/palette.h"
#include "game/core/tasks.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint8_t LF_PARALLAX = 0x02, LF_STREAM = 0x04;
constexpr uint16_t STEP_LAST = 0x8000;
constexpr uint32_t PF_PAGE = 0x1000;

// The stage background task's words of ram_bg_state (overlays: the title
// intro uses the same cells for its own lists).
constexpr uint32_t BG_PHASE_LIMIT = 0x40BBB6;
constexpr uint32_t BG_MARK = 0x40BBAE;
constexpr uint32_t BG_NATIVE_ROUTINE = 0x1458D0;
constexpr uint16_t BG_FIRST_NATIVE_PHASE = 64;
// A mark record is six bytes long and starts with its x as a 16.16 long.
constexpr uint32_t MARK_SIZE = 6;
// Each B address lies 0x74 bytes past its A partner, the same distance as between the 0x1B00 and
// 0x1B74 passed with them.
constexpr uint32_t RAMP_A_FROM = 0x146244, RAMP_A_TO = 0x1462C4, RAMP_B_FROM = 0x1462B8, RAMP_B_TO = 0x146338;

void fx_start(native_ctx_t* c, native_regs_t* r, uint32_t list, uint16_t mode, uint32_t index, uint32_t quotient) {
    wr16(c, PAL_ANIM_SELECT, mode);
    const uint32_t count = rd32(c, list + 8 * index + 4);
    r->a[0] = list;
    r->d[0] = quotient << 16 | index;
    r->d[1] = count;
    // A list entry is a pointer followed by a count. With a count of zero or less, the select word
    // and registers are set but the running pointer and frame count keep their old values.
    if (int32_t(count) > 0) {
        tq_set_low_word(&r->d[1], count + 1);
        wr16(c, PAL_ANIM_LEFT, uint16_t(count + 1));
        wr32(c, PAL_ANIM_PTR, rd32(c, list + 8 * index));
    }
}

// Runs the scroll script, whose 8-byte steps hold an x velocity long, a y velocity word and a
// frame word. Once the stop word is 0xFFFF the last velocity stays in force.
void script_step(native_ctx_t* c) {
    if (rd16(c, RAM_SCROLL_SCRIPT_STOP) == 0xFFFF) return;
    const uint16_t countdown = uint16_t(rd16(c, RAM_SCROLL_SCRIPT_COUNTDOWN) - 1);
    wr16(c, RAM_SCROLL_SCRIPT_COUNTDOWN, countdown);
    // The countdown has to pass below zero, so a frame word of n keeps its step for n + 1 calls.
    if (countdown != 0xFFFF) return;
    // The pointer names the step in force, so it moves on before the new one is read.
    const uint32_t step = rd32(c, RAM_SCROLL_SCRIPT) + 8;
    wr32(c, RAM_SCROLL_SCRIPT, step);
    wr32(c, RAM_SCROLL_VEL, rd32(c, step));
    // The y word counts 1/4096 pixels: 0x1000 becomes 0x10000, one pixel a frame, and the sign is
    // kept.
    wr32(c, RAM_SCROLL_VEL + 4, uint32_t(int32_t(s16at(c, step + 4)) << 4));
    const uint16_t frames = rd16(c, step + 6);
    wr16(c, RAM_SCROLL_SCRIPT_COUNTDOWN, frames);
    if (frames & STEP_LAST) wr16(c, RAM_SCROLL_SCRIPT_STOP, 0xFFFF);
}

// The column of four blocks, bottom row first as the game draws it.
void draw_block_column(native_ctx_t* c, uint32_t n, int16_t j) {
    const uint32_t index = rd32(c, RAM_LAYER_STREAM + 8 * n), blocks = rd32(c, RAM_LAYER_STREAM + 8 * n + 4);
    for (int32_t row = 3; row >= 0; row--) {
        const uint16_t e = rd16(c, index + ext_l(8 * j + 2 * row));
        const uint32_t src = rd32(c, blocks + ext_l(4 * e));
        // The playfield holds four block columns and wraps, so column 5 goes to slot 1. For layer
        // 1 and row 2 that is offset 0x1000 + 32 + 0x800 = 0x1820.
        Gfx_DrawCompressedTilemap(c, src, HW_PF_RAM + PF_PAGE * n + uint32_t(j & 3) * 32 + 0x400 * uint32_t(row), 0);
    }
}

// Whole-pixel words of the layer's position and shadow x.
void clamp_x(native_ctx_t* c, uint32_t n, uint16_t x) {
    // Only the high word of each 16.16 long is written; the fraction stays as it was.
    wr16(c, RAM_LAYER_POS + 8 * n, x);
    wr16(c, RAM_PF_SCROLL + 8 * n, x);
}

// A new column of blocks comes in as the layer crosses x = 32 + 128k.
void stream_blocks(native_ctx_t* c, uint32_t n) {
    const int16_t now = s16at(c, RAM_PF_SCROLL + 8 * n), prev = s16at(c, RAM_SCROLL_PREV + 8 * n);
    if (now == prev) return;
    // Moving from 159 to 160 takes the block number from 0 to 1. At most one column is drawn a
    // call, so a layer must not move more than 128 pixels a frame.
    const int16_t nb = int16_t(int16_t(now - 32) >> 7), pb = int16_t(int16_t(prev - 32) >> 7);
    if (now > prev) {
        const int16_t limit = s16at(c, RAM_LAYER_LIMIT + 2 * n);
        if (now >= limit) {
            clamp_x(c, n, uint16_t(limit));
            return;
        }
        // Nothing new is drawn within 64 pixels of the limit. Otherwise the column three ahead
        // comes in: at x = 160 that is column 4.
        if (limit < int16_t(now + 64) || nb == pb) return;
        draw_block_column(c, n, int16_t(nb + 3));
    } else {
        if (now < 0) {
            clamp_x(c, n, 0);
            return;
        }
        // Going left, the column entered is itself the new one: from 160 to 159 draws column 0.
        // Below 128 it is not drawn again.
        if (now <= 127 || nb == pb) return;
        draw_block_column(c, n, nb);
    }
}

// Must run before the layer moves, since the block streamer and the mark test both compare this
// copy with the new position.
void keep_prev(native_ctx_t* c, uint32_t n) {
    wr32(c, RAM_SCROLL_PREV + 8 * n, rd32(c, RAM_PF_SCROLL + 8 * n));
    wr32(c, RAM_SCROLL_PREV + 8 * n + 4, rd32(c, RAM_PF_SCROLL + 8 * n + 4));
}

// The shadow scroll is rewritten from the layer position each time, so an offset added only to the
// shadow does not build up.
void move_layer(native_ctx_t* c, uint32_t n, uint32_t dx, uint32_t dy) {
    const uint32_t x = rd32(c, RAM_LAYER_POS + 8 * n) + dx;
    wr32(c, RAM_LAYER_POS + 8 * n, x);
    wr32(c, RAM_PF_SCROLL + 8 * n, x);
    const uint32_t y = rd32(c, RAM_LAYER_POS + 8 * n + 4) + dy;
    wr32(c, RAM_LAYER_POS + 8 * n + 4, y);
    wr32(c, RAM_PF_SCROLL + 8 * n + 4, y);
}

// 8.8 factor times the stage velocity's whole and fraction bits above the lowest 8.
uint32_t parallax(uint32_t factor, uint32_t stage) {
    // Two 8.8 values multiply to 16.16: factor 0x8000 (0.5) and velocity 0x18000 (1.5) give 0x80 *
    // 0x180 = 0xC000, or 0.75. Both are cut to signed 16 bits, so whole parts must stay within
    // -128 to 127.
    return uint32_t(int32_t(int16_t(int32_t(factor) >> 8)) * int32_t(int16_t(int32_t(stage) >> 8)));
}

}  // namespace

void Fx_StartA_Regs(native_ctx_t* c, native_regs_t* r, uint32_t n) {
    const uint32_t b = n & 0xFF;
    // Only the low byte of n counts: 8 starts stream 2 and leaves quotient 1 in the high half of
    // D0.
    fx_start(c, r, PAL_BANK_TABLE_A, 0, b % 6, b / 6);
}

void Fx_StartB_Regs(native_ctx_t* c, native_regs_t* r, uint32_t n) {
    fx_start(c, r, PAL_BANK_TABLE_B, 1, n & 7, (n & 0xF8) >> 3);
}

void Fx_StartA(native_ctx_t* c, uint32_t n) {
    native_regs_t scratch{};
    Fx_StartA_Regs(c, &scratch, n);
}

void Fx_StartB(native_ctx_t* c, uint32_t n) {
    native_regs_t scratch{};
    Fx_StartB_Regs(c, &scratch, n);
}

void StageScroll_Step(native_ctx_t* c) {
    // The script goes first, so a new step's velocity already moves the layers in this frame.
    script_step(c);
    keep_prev(c, 0);
    move_layer(c, 0, rd32(c, RAM_SCROLL_VEL), rd32(c, RAM_SCROLL_VEL + 4));
    if (rd8(c, RAM_LAYER_FLAGS) & LF_STREAM) stream_blocks(c, 0);
    for (uint32_t n = 1; n < 4; n++) {
        keep_prev(c, n);
        // The velocity table has no entry for layer 0, so layer 1 uses its first pair. With the
        // parallax flag set, the pair is read as factors of the stage velocity instead.
        const uint32_t own_x = rd32(c, RAM_LAYER_VEL + 8 * (n - 1)), own_y = rd32(c, RAM_LAYER_VEL + 8 * (n - 1) + 4);
        const uint8_t flags = rd8(c, RAM_LAYER_FLAGS + n);
        if (flags & LF_PARALLAX)
            move_layer(c, n, parallax(own_x, rd32(c, RAM_SCROLL_VEL)), parallax(own_y, rd32(c, RAM_SCROLL_VEL + 4)));
        else
            move_layer(c, n, own_x, own_y);
        if (flags & LF_STREAM) stream_blocks(c, n);
    }
}

int StageBg_Step(native_ctx_t* c) {
    // A frozen frame counts as done: neither the scroll nor the phase moves.
    if (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_FROZEN) return 0;
    const uint16_t phase = rd16(c, RAM_BG_PHASE);
    if (phase < BG_FIRST_NATIVE_PHASE || rd32(c, BG_ROUTINE) != BG_NATIVE_ROUTINE) return -1;
    // The scroll step cannot move the phase limit, so the test is made before it.
    if (!(int16_t(phase) < s16at(c, rd32(c, BG_PHASE_LIMIT)))) return -1;
    StageScroll_Step(c);

    const uint32_t p = rd32(c, BG_MARK);
    const int32_t prev = int32_t(rd32(c, RAM_SCROLL_PREV)), cur = int32_t(rd32(c, RAM_PF_SCROLL));
    const int32_t m = int32_t(rd32(c, p));
    // A mark counts as passed once x reaches it, and as left again once x drops below it. Both
    // tests use the full 16.16 value, so a mark at 80.0 is passed going from 79.5 to 80.0 and
    // given back on the return. The pointer moves by one record a frame at most.
    if (prev < m && m <= cur) {
        wr32(c, BG_MARK, p + MARK_SIZE);
    } else {
        const int32_t back = int32_t(rd32(c, p - MARK_SIZE));
        if (cur < back && back <= prev) wr32(c, BG_MARK, p - MARK_SIZE);
    }
    if (!(int32_t(rd32(c, RAM_PF_SCROLL)) < int32_t(rd32(c, rd32(c, BG_STOP_X))))) return -1;

    // The cycle repeats every 128 phases. Native phases start at 64, so the swapped ramps at 65
    // come first, then the forward ones at 129.
    switch (phase & 0x7F) {
    case 0x01:
        Pal_QueueRamp(c, RAMP_A_FROM, RAMP_A_TO, 0x1B00, 48, 16);
        Pal_QueueRamp(c, RAMP_B_FROM, RAMP_B_TO, 0x1B74, 48, 3);
        break;
    case 0x41:
        Pal_QueueRamp(c, RAMP_A_TO, RAMP_A_FROM, 0x1B00, 64, 16);
        Pal_QueueRamp(c, RAMP_B_TO, RAMP_B_FROM, 0x1B74, 64, 3);
        break;
    default:
        break;
    }
    Stage_Fade146006(c);
    wr16(c, RAM_BG_PHASE, uint16_t(phase + 1));
    return 0;
}

namespace {

int rts_native_16A3E0(native_ctx_t* c, native_regs_t* r) {
    // The scroll step has no result that could decline, so the wrapper for routines that never do
    // fits it.
    return tq_wrap_never(r, [&] { StageScroll_Step(c); });
}

int stage_bg_step(native_ctx_t* c, native_regs_t*) { return StageBg_Step(c); }
TQ_WRAP_FIXED(144BB6, stage_bg_step)

constexpr native_entry_t ROWS[] = {
    tq_row(0x144BB6, NATIVE_KIND_PC, native_144BB6, "Task 0x144BB6 StageBg_Step", TQ_MASKS_NONE),
    tq_row(0x16A3E0, NATIVE_KIND_RTS, rts_native_16A3E0, "Fn 0x16A3E0 StageScroll_Step", TQ_MASKS_NONE),
};

}  // namespace

const tq_native_group_t tq_rows_stage_scroll = {"stage_scroll", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

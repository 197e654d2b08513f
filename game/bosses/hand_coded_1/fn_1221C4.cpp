// The scene object of the boss 0x121AC0 on playfield 3: two copies of a
// run-coded tile block, the upper one mirrored, animated through line RAM
// with a fading blend band, a sine row-scroll wave and, while the blocks pan
// back in, a per-line zoom ramp with a visible band. The block decoder is the
// scene's own: unlike the game's tilemap draw it leaves zero runs unmasked
// and stops at a code it does not know.
#include <algorithm>
#include <array>

#include "game/bosses/hand_coded_1/boss_121AC0.h"
#include "game/bosses/hand_coded_1/fn_1221C4.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/flow/flow_ram.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

// ---- run-coded tile block -----------------------------------------------------------------------

namespace {

constexpr uint32_t PLAYFIELD_BYTES = 0x1000, ROW_BYTES = 128, CELL_BYTES = 4;
constexpr uint32_t ROW_BITS = 0xF80, CELL_BITS = 0x7C;
constexpr uint32_t REVERSE_COLUMNS = 0x40000000, REVERSE_ROWS = 0x80000000, MASK_BITS = 0xFE000000;
constexpr uint32_t BAD_CODE = 0xFFFFFFFF;

enum : uint8_t { CODE_LITERAL = 0, CODE_ZEROS = 1, CODE_REPEAT = 2, CODE_COUNT_UP = 3, CODE_COUNT_DOWN = 4 };

// The code under way: `left` more cells of `value`, whose low word steps by `step`.
struct block_run_t {
    uint32_t src;
    uint32_t value = 0;
    uint32_t left = 0;
    int16_t step = 0;
};

// The next cell, already masked; false at a bad code.
bool next_cell(native_ctx_t* c, block_run_t* run, uint32_t mask, uint32_t* cell) {
    if (run->left == 0) {
        const uint16_t w = rd16(c, run->src);
        const uint8_t op = uint8_t(w >> 8), n = uint8_t(w);
        if (op > CODE_COUNT_DOWN || (op == CODE_LITERAL && n != 0)) return false;
        run->src += 2;
        run->left = n + 1u;
        run->step = op == CODE_COUNT_UP ? 1 : op == CODE_COUNT_DOWN ? -1 : 0;
        if (op == CODE_ZEROS) {
            run->value = 0;
        } else {
            run->value = rd32(c, run->src) ^ mask;
            run->src += 4;
        }
    } else {
        run->value = (run->value & 0xFFFF0000) | uint16_t(run->value + uint32_t(int32_t(run->step)));
    }
    run->left--;
    *cell = run->value;
    return true;
}

}  // namespace

uint32_t unpack_block(native_ctx_t* c, uint32_t src, uint32_t dest, uint32_t mode) {
    const uint32_t rows = rd8(c, src), columns = rd8(c, src + 1);
    block_run_t run{src + 2};
    const uint32_t base = dest & ~(PLAYFIELD_BYTES - 1);
    const uint32_t mask = mode & MASK_BITS;
    const bool back_rows = mode & REVERSE_ROWS, back_columns = mode & REVERSE_COLUMNS;
    const uint32_t row_step = back_rows ? uint32_t(-int32_t(ROW_BYTES)) : ROW_BYTES;
    const uint32_t column_step = back_columns ? uint32_t(-int32_t(CELL_BYTES)) : CELL_BYTES;
    uint32_t row = (dest & ROW_BITS) + (back_rows ? ROW_BYTES * (rows - 1) : 0);
    const uint32_t first_column = (dest & CELL_BITS) + (back_columns ? CELL_BYTES * (columns - 1) : 0);
    for (uint32_t y = 0; y < rows; y++, row += row_step) {
        uint32_t column = first_column;
        for (uint32_t x = 0; x < columns; x++, column += column_step) {
            uint32_t cell = 0;
            if (!next_cell(c, &run, mask, &cell)) return BAD_CODE;
            wr32(c, base + (row & ROW_BITS) + (column & CELL_BITS), cell);
        }
    }
    return 0;
}

// ---- line RAM -------------------------------------------------------------------------------------

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// Scene object: +62 the blend level (16.16; its low four bits, at most 8,
// the level; negative while idle), +58 a frame counter or the zoom (16.16),
// +34 the redraw done (0 or 0xFF), +20/+24 the blocks' position.
constexpr uint32_t BLEND = 62, COUNTER = 58, ZOOM = 58, REDRAWN = 34;

constexpr int32_t VISIBLE_LINES = 232, ZOOM_LINES = 256;
constexpr uint32_t WAVE_PHASE_LINES = HW_LINE_ROWSCROLL_PF3 + 2 * 29;  // where the wave starts from the last one
constexpr uint32_t WAVE_STEP = 0x40000;  // four phase steps a line
constexpr int32_t WAVE_HEIGHT = 6;
constexpr uint16_t WAVE_BASE = 0x3F;
constexpr uint16_t ZOOM_BITS = 0x1FF, PRIORITY_BIT = 0x2000;

uint32_t line(native_ctx_t* c, uint32_t table, int32_t n) {
    return table + uint32_t(2 * n + s16at(c, RAM_LINE_OFFSET));
}

void sine_wave(native_ctx_t* c, bool from_last) {
    wr32(c, RAM_LINEFX_PHASE, from_last ? rd32(c, line(c, WAVE_PHASE_LINES, 0)) : 0);
    for (int32_t n = 0; n < VISIBLE_LINES; n++) {
        const int16_t s = s16at(c, ROM_SINE + 2 * rd8(c, RAM_LINEFX_ANGLE));
        wr16(c, line(c, HW_LINE_ROWSCROLL_PF3, n), uint16_t(((WAVE_HEIGHT * s) >> 8) ^ WAVE_BASE));
        wr32(c, RAM_LINEFX_PHASE, rd32(c, RAM_LINEFX_PHASE) + WAVE_STEP);
    }
}

void zoom_line(native_ctx_t* c, int32_t n, uint32_t value) {
    const uint32_t at = line(c, HW_LINE_ROWSEL_PF3, n);
    wr16(c, at, uint16_t((rd16(c, at) & ~ZOOM_BITS) | (uint32_t(int32_t(value) >> 16) & ZOOM_BITS)));
}

void set_priority(native_ctx_t* c, int32_t n, bool on) {
    const uint32_t at = line(c, HW_LINE_PRIO_PF3, n);
    const uint16_t w = rd16(c, at);
    wr16(c, at, on ? uint16_t(w | PRIORITY_BIT) : uint16_t(w & ~PRIORITY_BIT));
}

// The per-line zoom ramp around the blocks' line y, the band of lines that
// shows them, and the playfield's scroll to minus the blocks' position.
void zoom_scene(native_ctx_t* c, uint32_t obj) {
    const int32_t z = int32_t(rd32(c, obj + ZOOM));
    const int32_t y = s16at(c, obj + OBJ_Y);
    const int32_t quarter = z >> 2;
    const uint32_t t = quarter == 0 ? 0xFFFFFFFF : uint32_t(0x10000 - 0x40000000 / quarter);
    const bool flip = rd16(c, RAM_FLIP_SCREEN) != 0;
    const uint32_t up = flip ? uint32_t(-int32_t(t)) : t, down = flip ? t : uint32_t(-int32_t(t));
    for (int32_t n = y, k = 0; n >= 0; n--, k++) zoom_line(c, n, uint32_t(k) * up);
    for (int32_t n = y + 1, k = 0; n < ZOOM_LINES; n++, k++) zoom_line(c, n, uint32_t(k) * down);

    if (z <= 0xFFFF) {
        const int32_t a = int32_t(((uint32_t(z) & 0xFFFF) * 3) >> 10);
        if (y + a <= VISIBLE_LINES - 2)
            for (int32_t n = y + a; n < VISIBLE_LINES; n++) set_priority(c, n, false);
        if (y - a > 0)
            for (int32_t n = y - a; n >= 0; n--) set_priority(c, n, false);
        for (int32_t n = std::max(y - a + 1, 0); n <= std::min(y + a - 1, VISIBLE_LINES - 1); n++)
            set_priority(c, n, true);
    } else {
        for (int32_t n = 0; n < VISIBLE_LINES; n++) set_priority(c, n, true);
    }

    const uint32_t x = uint32_t(-int32_t(rd32(c, obj + OBJ_X))), yy = uint32_t(-int32_t(rd32(c, obj + OBJ_Y)));
    wr32(c, RAM_PF3_POS_X, x);
    wr32(c, RAM_PF3_SCROLL_X, x);
    wr32(c, RAM_PF3_POS_X + 4, yy);
    wr32(c, RAM_PF3_SCROLL_X + 4, yy);
}

}  // namespace

// ---- states ---------------------------------------------------------------------------------------

namespace {

constexpr uint32_t IDLE = 0x122208, WAIT = 0x122334, PAN_IN = 0x122384, SETTLE = 0x1225B4, ZOOM_OUT = 0x123D98;
constexpr uint32_t PUSH = 0x1226A8;  // the main object's, interpreted; goes on with 0x1226E6
constexpr uint32_t MAIN_SAVED_STATE = 80;
constexpr uint32_t BLOCK = 0x816EC, BLANK = 0x81778;  // run-coded; BLANK's size clears and it draws the pan-in
constexpr uint32_t UPPER = HW_PF3 + 0x20, LOWER = HW_PF3 + 0xA20, LOWER_PAN = HW_PF3 + 0xA00;  // the pan-in from HW_PF3
constexpr uint32_t MIRRORED = 0x80000000;  // rows bottom-up, top bit of every masked cell inverted
constexpr uint32_t RETURNS[2] = {0x1221DA, 0x1221F4};
constexpr uint32_t PALETTE_OFFSET = 0x5E80;
constexpr uint16_t PALETTE_COLOURS = 26;
constexpr int16_t RAMP_IN_FRAMES = 256, RAMP_BACK_FRAMES = 1024;
constexpr uint8_t CMD0_PUSH = 0x20;
constexpr uint16_t WAIT_FRAMES = 10, SETTLE_FRAMES = 180;
constexpr uint32_t PAN_START = 0x1B00000;  // 432 pixels left of the anchor
constexpr int16_t PAN_UNTIL_X = -10, REDRAW_FROM_X = -159;
constexpr uint32_t PAN_STEP = 0x10000, ZOOM_STEP = 512, ZOOM_OUT_STEP = 0x444;
constexpr int16_t ZOOM_TOP = 4;
constexpr uint32_t BLEND_FADE = 409, BLEND_RISE = 0x1000;
constexpr int16_t BLEND_TOP = 6;
constexpr uint16_t BLEND_LEVELS = 0xF, BLEND_MAX = 8;

uint32_t blend_level(native_ctx_t* c, uint32_t obj) { return std::min<uint32_t>(rd16(c, obj + BLEND) & BLEND_LEVELS, BLEND_MAX); }

void blend(native_ctx_t* c, uint16_t word) {
    for (int32_t n = VISIBLE_LINES - 1; n >= 0; n--) wr16(c, line(c, HW_LINE_BLEND, n), word);
}

// The 68k call of the decoder: its arguments and return address stay below A7.
uint32_t call_unpack(native_ctx_t* c, native_regs_t* r, uint32_t ret, uint32_t dest, uint16_t mode) {
    const uint32_t sp = r->a[7];
    wr16(c, sp - 2, mode);
    wr32(c, sp - 6, dest);
    wr32(c, sp - 10, BLOCK);
    wr32(c, sp - 14, ret);
    return r->d[0] = unpack_block(c, rd32(c, sp - 10), rd32(c, sp - 6), rd32(c, sp - 2));
}

}  // namespace

int Fn_1221C4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (call_unpack(c, r, RETURNS[0], UPPER, uint16_t(MIRRORED >> 16)) == BAD_CODE) return -1;
    if (call_unpack(c, r, RETURNS[1], LOWER, 0) == BAD_CODE) return -1;
    wr32(c, obj + BLEND, 0);
    wr8(c, obj + REDRAWN, 0);
    Obj_SetState(c, obj, IDLE);
    return 0;
}

// The blend fades out while the level is not negative; a push asked for
// meanwhile is cleared and lost.
int Fn_122208(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (s16at(c, obj + BLEND) >= 0) {
        blend(c, uint16_t(0x7FF7 - 255 * blend_level(c, obj)));
        wr32(c, obj + COUNTER, rd32(c, obj + COUNTER) + 0x10000);
        sine_wave(c, true);
        wr32(c, obj + BLEND, rd32(c, obj + BLEND) - BLEND_FADE);
        wr8(c, HB.cmd0, rd8(c, HB.cmd0) & uint8_t(~CMD0_PUSH));
    }
    if (!(rd8(c, HB.cmd0) & CMD0_PUSH)) {
        Obj_SetState(c, obj, IDLE);
        return 0;
    }
    Sound_PlayHooked(c, SOUND_SMOKE);
    Video_ClearRect(c, BLANK, HW_PF3);
    Video_ClearRect(c, BLANK, LOWER_PAN);
    const uint32_t main = rd32(c, HB.main_obj);
    wr32(c, main + MAIN_SAVED_STATE, rd32(c, main + OBJ_HANDLER));
    Obj_SetState(c, main, PUSH);
    wr16(c, obj + OBJ_TIMER, WAIT_FRAMES);
    Obj_SetState(c, obj, WAIT);
    return 0;
}

int Fn_122334(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    wr8(c, obj + REDRAWN, 0);
    wr32(c, obj + OBJ_X, rd32(c, HB.anchor_x) - PAN_START);
    wr32(c, obj + OBJ_Y, rd32(c, HB.anchor_y));
    wr32(c, obj + ZOOM, 0);
    Pal_QueueRamp(c, rd32(c, HB.palette_a), SCENE_121AC0_PALETTE, PALETTE_OFFSET, RAMP_IN_FRAMES,
                  PALETTE_COLOURS);
    Obj_SetState(c, obj, PAN_IN);
    return 0;
}

// The blocks pan in from the left and are drawn once they come near; the
// zoom grows to 4.0 over 512 frames.
int Fn_122384(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    blend(c, uint16_t(~((255 * blend_level(c, obj) + 8) | 0x80)));
    zoom_scene(c, obj);
    sine_wave(c, false);
    const int16_t x = s16at(c, obj + OBJ_X);
    if (x < PAN_UNTIL_X) wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + PAN_STEP);
    if (s16at(c, obj + OBJ_X) >= REDRAW_FROM_X && rd8(c, obj + REDRAWN) == 0) {
        wr8(c, obj + REDRAWN, 0xFF);
        Gfx_DrawCompressedTilemap(c, BLANK, HW_PF3, MIRRORED);
        Gfx_DrawCompressedTilemap(c, BLANK, LOWER_PAN, 0);
    }
    if (s16at(c, obj + BLEND) < BLEND_TOP) wr32(c, obj + BLEND, rd32(c, obj + BLEND) + BLEND_RISE);
    if (s16at(c, obj + ZOOM) < ZOOM_TOP) {
        wr32(c, obj + ZOOM, rd32(c, obj + ZOOM) + ZOOM_STEP);
        return 0;
    }
    wr16(c, obj + OBJ_TIMER, SETTLE_FRAMES);
    wr32(c, obj + ZOOM, 0);
    Obj_SetState(c, obj, SETTLE);
    return 0;
}

// Its test is for exactly 0: entered with 0 it waits 65535 frames.
int Fn_1225B4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    wr32(c, obj + COUNTER, rd32(c, obj + COUNTER) + 0x10000);
    sine_wave(c, true);
    if (!Timer_ReachedZero(c, obj + OBJ_TIMER)) return 0;
    Pal_QueueRamp(c, SCENE_121AC0_PALETTE, rd32(c, HB.palette_a), PALETTE_OFFSET, RAMP_BACK_FRAMES,
                  PALETTE_COLOURS);
    wr8(c, obj + REDRAWN, 0);
    Obj_SetState(c, obj, IDLE);
    return 0;
}

int Fn_123D98(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    zoom_scene(c, obj);
    wr32(c, obj + ZOOM, rd32(c, obj + ZOOM) - ZOOM_OUT_STEP);
    if (s16at(c, obj + ZOOM) >= 0) {
        Obj_SetState(c, obj, ZOOM_OUT);
        return 0;
    }
    Gfx_ClearPf1AndLineRam(c);
    Sound_PlayCmdForced(c, Sound_PreCmdHook(c, SOUND_GROW));
    Gfx_DrawCompressedTilemap(c, BLOCK, UPPER, MIRRORED);
    Gfx_DrawCompressedTilemap(c, BLOCK, LOWER, 0);
    wr32(c, obj + BLEND, 0);
    wr8(c, obj + REDRAWN, 0);
    Obj_SetState(c, obj, IDLE);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(1221C4)
TQ_WRAP_FN(122208)
TQ_WRAP_FN(122334)
TQ_WRAP_FN(122384)
TQ_WRAP_FN(1225B4)
TQ_WRAP_FN(123D98)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(1221C4), TQ_ROW_FN(122208), TQ_ROW_FN(122334), TQ_ROW_FN(122384), TQ_ROW_FN(1225B4), TQ_ROW_FN(123D98),
};

}  // namespace

const tq_native_group_t tq_rows_fn_1221C4 = {"fn_1221C4", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};

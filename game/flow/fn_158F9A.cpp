// Floor, wave and surface-crossing programs: the checkered floor, the
// streamed and tilemapped playfield 2 set-ups, the sine bend, the ceiling
// band and the rippling surface with its crossing test.
#include <array>

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/flow/bg_floor.h"
#include "game/flow/flow_ram.h"
#include "game/flow/flow_rom.h"
#include "game/flow/fn_158F9A.h"
#include "game/flow/line_attr.h"
#include "game/flow/linefx_176390.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"

namespace {



// The wave program's work words: overlays of ram_bg_state from 0x40BBBA.
constexpr uint32_t WAVE_PHASE = 0x40BBBA, WAVE_ANGLE = 0x40BBBB, WAVE_AMP = 0x40BBBE;
// One word per ship, holding the last surface difference; the index matches SHIP.
constexpr uint32_t SHIP_DIFF[2] = {0x40BBC2, 0x40BBC6};
constexpr uint32_t SHIP[2] = {0x41B190, 0x41B21A};
constexpr uint32_t SHIP_Y = 24;

constexpr uint32_t PF_PAGE = 0x1000;

constexpr uint32_t OBJ_COUNTER = 68;
constexpr uint16_t SPLASH_GROUP = TASK_GROUP;

constexpr int32_t LAST_LINE = 231;
// Line tables hold 256 words; a surface further down has run away.
constexpr int32_t LINE_TABLE = 256;
// A row value of 0 with its low six bits inverted, as row words are stored.
constexpr uint16_t FLAT_ROW = 0x003F;

uint32_t table(native_ctx_t* c, uint32_t base) { return base + rd16(c, RAM_LINE_OFFSET); }
bool flipped(native_ctx_t* c) { return rd16(c, RAM_FLIP_SCREEN) != 0; }

// Reads the line offset again for each line, so it can be called for single lines in any order.
void flat_row(native_ctx_t* c, uint32_t rows, uint32_t zooms, int32_t line) {
    LineFx_StoreRow(c, table(c, rows), table(c, zooms), line, LineFx_Row{0, 0, FLAT_ROW});
}

// The floor's quadratic rows: the phase speeds up by 2048 a line. A row the
// perspective cannot give (divisor 0, 16-bit overflow) is pushed far off.
void quadratic_rows(native_ctx_t* c, int32_t from, int32_t to) {
    wr32(c, RAM_LINEFX_PHASE, 0);
    wr16(c, RAM_LINEFX_MODE, 2);
    // Runs up or down the screen, both ends included, so equal ends still write one line.
    const int32_t step = from <= to ? 1 : -1;
    uint32_t p = 0, d = 0;
    for (int32_t line = from;; line += step) {
        LineFx_Row row = LineFx_PerspRow(int16_t(p >> 16), 2);
        if (row.z == 0x6100) row = LineFx_Row{row.d, 0, 0x803F};
        LineFx_StoreRow(c, table(c, HW_LINE_ROWSCROLL_PF3), table(c, HW_LINE_ZOOM_PF3), line, row);
        d += 2048;
        p += d;
        wr32(c, RAM_LINEFX_PHASE, p);
        if (line == to) break;
    }
}

// The line-wave rows: lines first..last of `rows`, each row word the sine at
// the phase's angle times g, >> 8; the phase steps on every line.
void Fn_176992(native_ctx_t* c, uint32_t rows, uint32_t phase, uint32_t step, uint16_t g, int32_t first, int32_t last) {
    // The phase lives in RAM because the sine angle is read back from it. With g = 0 the rows come
    // out flat at 0x003F, and an empty range still sets the phase.
    wr32(c, RAM_LINEFX_PHASE, phase);
    for (int32_t line = first; line <= last; line++) {
        const int32_t e = int32_t(g) * int32_t(s16at(c, ROM_SINE + 2 * uint32_t(rd8(c, RAM_LINEFX_ANGLE))));
        wr16(c, rows + uint32_t(2 * line), uint16_t(uint16_t(e >> 8) ^ 0x3F));
        wr32(c, RAM_LINEFX_PHASE, rd32(c, RAM_LINEFX_PHASE) + step);
    }
}

// The surface line into D0's low word; D1 the swapped offset it was bent by.
void surface_line(native_ctx_t* c, native_regs_t* r) {
    // b is a byte and wraps at 256. The line is pushed away from the 115/116 boundary by about 2.8
    // lines per step: b = 125 gives 125 + 28 - 12 = 141 and b = 106 gives 106 - 28 - 12 = 66.
    const uint8_t b = uint8_t(127 - rd8(c, RAM_PF3_POS_Y + 1));
    if (b > 115) {
        // The division truncates before the 1.75 (0x1C000) is applied, so the order matters.
        // Swapping the halves puts the whole part in the low word, the part used below.
        const uint32_t k = (uint32_t(b - 115) * 64 / 40) * 0x1C000;
        r->d[1] = (k << 16) | (k >> 16);
        tq_set_low_word(&r->d[0], uint16_t(b + r->d[1] - 12));
    } else {
        const uint32_t k = (uint32_t(116 - b) * 64 / 40) * 0x1C000;
        r->d[1] = (k << 16) | (k >> 16);
        tq_set_low_word(&r->d[0], uint16_t(b - r->d[1] - 12));
    }
}

// A0 = the ship, D0 = the surface line, D1 = the ship's last difference.
void crossing_test(native_ctx_t* c, native_regs_t* r) {
    if (s16at(c, RAM_PF1_SCROLL_X) >= 3840 || s16at(c, RAM_PF1_SCROLL_Y) >= 256) return;
    // Positive while the ship's Y is smaller than the surface line. The difference goes into D0
    // before the later exits, so the caller can store it even when no splash is made.
    const int16_t n = int16_t(s16(r->d[0]) - s16at(c, r->a[0] + SHIP_Y));
    tq_set_low_word(&r->d[0], uint16_t(n));
    const int16_t last = s16(r->d[1]);
    // Leaves when the ship is still on the same side: last = 5 with n = 2 returns, n = -3 goes on.
    // Reaching n = 0 from a positive value does not count, but a last value of 0 does, whatever n
    // is.
    if ((n < 0 && last < 0) || (n >= 0 && last > 0)) return;
    if (s16at(c, r->a[0] + PLAYER_LIVES) < 0 || s16at(c, RAM_PF1_SCROLL_Y) < 0) return;
    // The sound plays even when the pool is full.
    Obj_Spawn(c, r->a[0], SURFACE_SPLASH, SPLASH_GROUP, 1, r->a[0]);
    Sound_PlayHooked(c, SOUND_IMPACT);
}

// The second row, 0x400 bytes down, swaps the maps: A B A B over B A B A.
void checkerboard(native_ctx_t* c) {
    constexpr uint32_t A = ROM_CHECKER_MAP_A, B = ROM_CHECKER_MAP_B;
    constexpr struct {
        uint32_t map, dest;
    } cells[] = {{A, HW_PF4}, {B, HW_PF4 + 0x400}, {B, HW_PF4 + 0x020}, {A, HW_PF4 + 0x420},
                 {A, HW_PF4 + 0x040}, {B, HW_PF4 + 0x440}, {B, HW_PF4 + 0x060}, {A, HW_PF4 + 0x460}};
    for (const auto& cell : cells) Gfx_DrawCompressedTilemap(c, cell.map, cell.dest, 0);
}

}  // namespace

int Fn_158F9A(native_ctx_t* c, native_regs_t* r) {
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF3, 0, LAST_LINE, 4);
    quadratic_rows(c, 95, 0);
    wr32(c, RAM_LINEFX_PHASE, 0);
    wr16(c, RAM_LINEFX_MODE, 2);
    for (int32_t line = 96; line <= 135; line++) flat_row(c, HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, line);
    // Line 135 is written again here, and the floor's row stays.
    quadratic_rows(c, 135, LAST_LINE);
    // The floor rows left their phase and mode behind, so both are set again before playfield 4's
    // rows.
    wr32(c, RAM_LINEFX_PHASE, 0);
    wr16(c, RAM_LINEFX_MODE, 3);
    for (int32_t line = 0; line <= LAST_LINE; line++) flat_row(c, HW_LINE_ROWSCROLL_PF4, HW_LINE_ZOOM_PF4, line);
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF4, 0, LAST_LINE, 3);
    wr8(c, RAM_PF4_FLAGS, 0);
    wr32(c, RAM_PF4_VEL_X, 0x6000);
    wr32(c, RAM_PF4_VEL_Y, 0);
    checkerboard(c);
    r->d[0] = 0x6000;
    r->d[1] = 0;
    r->a[0] = RAM_PF4_VEL_Y;
    return 0;
}

// Prepares playfield 2 for streamed tiles, with two stream addresses and a velocity of 1.0 both
// ways. Position and scroll first copy playfield 1's scroll; the scroll is cleared again at the
// end, while the position keeps the copy.
int Fn_15EF96(native_ctx_t* c, native_regs_t* r) {
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF2, 0, LAST_LINE, 9);
    wr8(c, RAM_PF2_FLAGS, 6);
    wr32(c, RAM_PF2_STREAM, 0x15FD1C);
    wr32(c, RAM_PF2_STREAM + 4, 0x15FEEC);
    wr32(c, RAM_PF2_VEL_X, 0x10000);
    wr32(c, RAM_PF2_VEL_Y, 0x10000);
    r->d[0] = rd32(c, RAM_PF1_SCROLL_X);
    r->d[1] = rd32(c, RAM_PF1_SCROLL_Y);
    wr32(c, RAM_PF2_POS_X, r->d[0]);
    wr32(c, RAM_PF2_POS_Y, r->d[1]);
    wr32(c, RAM_PF2_SCROLL_X, r->d[0]);
    wr32(c, RAM_PF2_SCROLL_Y, r->d[1]);
    wr32(c, RAM_LINEFX_PHASE, 0);
    wr16(c, RAM_LINEFX_MODE, 1);
    // The row words written here are zeroed further down; the zoom values are what remains.
    for (int32_t line = 0; line <= LAST_LINE; line++) flat_row(c, HW_LINE_ROWSCROLL_PF2, HW_LINE_ZOOM_PF2, line);
    wr16(c, RAM_PF2_LIMIT, 4799);
    for (uint32_t a = HW_PF2; a < HW_PF2 + PF_PAGE; a += 4) wr32(c, a, 0);
    // The whole table, past the line offset.
    for (uint32_t line = 0; line < uint32_t(LINE_TABLE); line++) wr16(c, HW_LINE_ROWSCROLL_PF2 + 2 * line, 0);
    wr32(c, RAM_PF2_SCROLL_X, 0);
    wr16(c, RAM_PF2_SCROLL_Y, 0);
    wr32(c, RAM_PF_SCROLL_COMMIT + PF2_X, 0);
    wr16(c, RAM_PF_SCROLL_COMMIT + PF2_Y, 0);
    r->a[0] = table(c, HW_LINE_ROWSCROLL_PF2);
    r->a[1] = RAM_PF2_SCROLL_Y;
    return 0;
}

// Ties playfield 2 to playfield 4: it takes over that playfield's vertical scroll and both
// velocities, with X starting at 0, so the two move together from here.
int Fn_15F456(native_ctx_t* c, native_regs_t* r) {
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF2, 0, LAST_LINE, 5);
    wr8(c, RAM_PF2_FLAGS, 2);
    const uint32_t y = rd32(c, RAM_PF4_SCROLL_Y);
    wr32(c, RAM_PF2_POS_X, 0);
    wr32(c, RAM_PF2_POS_Y, y);
    wr32(c, RAM_PF2_SCROLL_X, 0);
    wr32(c, RAM_PF2_SCROLL_Y, y);
    r->d[0] = rd32(c, RAM_PF4_VEL_X);
    r->d[1] = rd32(c, RAM_PF4_VEL_Y);
    wr32(c, RAM_PF2_VEL_X, r->d[0]);
    wr32(c, RAM_PF2_VEL_Y, r->d[1]);
    constexpr struct {
        uint32_t map, dest;
    } maps[] = {{0x08ABA6, HW_PF2}, {0x08AC2C, HW_PF2 + 0x400}, {0x08AC7C, HW_PF2 + 0x020},
                {0x08AD3E, HW_PF2 + 0x420}, {0x08ADA0, HW_PF2 + 0x040}, {0x08AE12, HW_PF2 + 0x440}};
    for (const auto& m : maps) Gfx_DrawCompressedTilemap(c, m.map, m.dest, 0);
    r->a[0] = RAM_PF2_VEL_Y;
    r->a[1] = RAM_PF2_SCROLL_Y;
    return 0;
}

// Hands over to the looping state without drawing, so the bend starts with the next state.
int Fn_15F766(native_ctx_t* c, native_regs_t* r) {
    Obj_SetState(c, r->a[0], 0x15F76E);
    return 0;
}

int Fn_15F952(native_ctx_t* c, native_regs_t* r) {
    Obj_SetState(c, r->a[0], 0x15F95A);
    return 0;
}

int Fn_15F76E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, WAVE_PHASE, uint32_t(rd16(c, obj + OBJ_COUNTER)) << 16);
    wr32(c, WAVE_AMP, 0x8000);
    const bool f = flipped(c);
    const uint32_t words = table(c, HW_LINE_ROWSEL_PF4);
    // The angle moves by 4.0 on the first line and by 0x1C00 more on each one after, so the waves
    // get shorter down the screen.
    r->d[1] = 0x40000;
    for (uint32_t i = 0; i <= uint32_t(LAST_LINE); i++) {
        const int32_t product = int32_t(s16at(c, ROM_SINE + 2 * uint32_t(rd8(c, WAVE_ANGLE)))) *
                                int32_t(s16at(c, WAVE_AMP));
        // Shifted up by 2 and swapped: the low word is the product >> 14.
        const uint32_t shifted = uint32_t(product) << 2;
        uint16_t v = uint16_t(shifted >> 16);
        // Negated before the mask, so the 9-bit field holds the mirrored offset.
        if (f) v = uint16_t(0 - v);
        v &= 0x1FF;
        r->d[0] = (shifted << 16) | v;
        const uint32_t at = words + 2 * i;
        wr16(c, at, uint16_t((rd16(c, at) & 0xFE00) | v));
        wr32(c, WAVE_PHASE, rd32(c, WAVE_PHASE) + r->d[1]);
        r->d[1] += 0x1C00;
        wr32(c, WAVE_AMP, rd32(c, WAVE_AMP) + 768);
    }
    // Moves the start angle by 3 a call. The angle is one byte, so the motion repeats after 256
    // calls.
    wr16(c, obj + OBJ_COUNTER, uint16_t(rd16(c, obj + OBJ_COUNTER) + 3));
    Obj_SetState(c, obj, 0x15F76E);
    r->a[1] = table(c, HW_LINE_ROWSCROLL_PF4);
    return 0;
}

int Fn_15F95A(native_ctx_t* c, native_regs_t* r) {
    const int16_t d = flipped(c) ? -14 : 14;
    const uint32_t rows = table(c, HW_LINE_ROWSCROLL_PF3);
    const uint16_t e = uint16_t(uint16_t((rd16(c, rows) ^ 0x3F) + d) ^ 0x3F);
    for (int32_t line = 95; line >= 0; line--) wr16(c, rows + uint32_t(2 * line), e);
    Obj_SetState(c, r->a[0], 0x15F95A);
    tq_set_low_word(&r->d[0], e);
    tq_set_low_word(&r->d[1], uint16_t(d));
    tq_set_low_word(&r->d[7], 0xFFFF);
    r->a[1] = rows;
    return 0;
}

int Fn_1608EE(native_ctx_t* c, native_regs_t* r) {
    const int32_t s = int16_t(s16at(c, WAVE_PHASE) + 64);
    if (s >= LINE_TABLE) return -1;
    const uint32_t rows = table(c, HW_LINE_ROWSCROLL_PF4);
    if (s >= 0) Fn_176992(c, rows, 0, 0, 0, 0, s);
    if (s + 1 <= 230) Fn_176992(c, rows, rd32(c, RAM_BG_PHASE), 0x80000, 5, s + 1 < 0 ? 0 : s + 1, LAST_LINE);
    for (int n = 0; n < 2; n++) {
        r->a[0] = SHIP[n];
        // Worked out again for each ship, because crossing_test replaces D0 with the ship's
        // difference.
        surface_line(c, r);
        r->d[1] = (r->d[1] & 0xFFFF0000) | rd16(c, SHIP_DIFF[n]);
        crossing_test(c, r);
        // Kept for the next call, where it tells which side the ship was on.
        wr16(c, SHIP_DIFF[n], uint16_t(r->d[0]));
    }
    r->a[1] = ROM_SINE;
    return 0;
}

// Register entry to the same helper Fn_1608EE uses, with the result in D0 and D1.
int Fn_16099A(native_ctx_t* c, native_regs_t* r) {
    surface_line(c, r);
    return 0;
}

// Expects A0, D0 and D1 already set up as crossing_test needs them.
int Fn_1609EC(native_ctx_t* c, native_regs_t* r) {
    crossing_test(c, r);
    return 0;
}

TQ_WRAP_FN(158F9A)
TQ_WRAP_FN(15EF96)
TQ_WRAP_FN(15F456)
TQ_WRAP_FN(15F766)
TQ_WRAP_FN(15F76E)
TQ_WRAP_FN(15F952)
TQ_WRAP_FN(15F95A)
TQ_WRAP_FN(1608EE)
TQ_WRAP_FN(16099A)
TQ_WRAP_FN(1609EC)

namespace {
// The register entries to the two helpers are listed too, so they can be reached by address as
// well as from Fn_1608EE.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(158F9A), TQ_ROW_FN(15EF96), TQ_ROW_FN(15F456), TQ_ROW_FN(15F766), TQ_ROW_FN(15F76E),
    TQ_ROW_FN(15F952), TQ_ROW_FN(15F95A), TQ_ROW_FN(1608EE), TQ_ROW_FN(16099A), TQ_ROW_FN(1609EC),
};
}  // namespace

const tq_native_group_t tq_rows_floor_wave = {"floor_wave", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

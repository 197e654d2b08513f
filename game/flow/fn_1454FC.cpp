// Background dispatcher and the zone start routines of the backgrounds.
#include <array>

#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/flow/bg_dispatch.h"

#include "game/core/gfx.h"
#include "game/flow/bg_palette.h"
#include "game/flow/flow_ram.h"
#include "game/flow/fn_1454FC.h"
#include "game/flow/linefx_176390.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t ZONE_LAST = 27;

// ram_bg_state

// Background list pairs {s32 position, u32 routine}.
constexpr uint32_t PAIR_SIZE = 8;

// Programs that begin by copying the stage y velocity (a 6-byte move).
constexpr uint32_t PREFIXED[] = {0x148684, 0x15B180, 0x160A60};
constexpr uint32_t PREFIX_BYTES = 6;

constexpr uint32_t PROG_CEILING = 0x14BF88;
constexpr uint32_t PROG_BLEND = 0x14C04E;
constexpr uint32_t PROG_COPY = 0x14C464;
constexpr uint32_t PROG_PF4_OFF = 0x14C4A6;

constexpr uint32_t ROM_LAST_WORD = 0x1FFFFE;
constexpr uint16_t OP_RTS = 0x4E75;
constexpr uint16_t OP_MOVE_L_IMM_A5 = 0x2B7C;  // move.l #imm,d16(a5)
constexpr uint16_t DISP_PROGRAM = 0x3386;      // the program pointer from A5
constexpr uint8_t OP_BRA_HIGH = 0x60;

// Playfield 2 line tables.
constexpr uint32_t PF2_COLUMNS = 0x629200;
constexpr int32_t COLUMN_LINES = 128;
constexpr int32_t LAST_LINE = 231;
constexpr int32_t LINE_TABLE = 256;
constexpr uint32_t CEILING_STEP = 0x15555;  // 4/3 of a line

// The zone clear routines that need no or both playfield clears.
constexpr uint32_t CLEAR_NONE = 0x145666;
constexpr uint32_t CLEAR_BOTH = 0x145670;

// What a background routine was recognised as. Fn_1454FC settles this by reading alone and acts on
// it afterwards.
enum class Program { nothing, store, ceiling, blend, copy, pf4_off };

// Perspective rows of playfield 2 from line s to line e, either direction,
// the phase starting at 0 with k = 1.
void draw_gradient(native_ctx_t* c, native_regs_t* r, int32_t s, int32_t e, uint32_t step) {
    const uint32_t off = rd16(c, RAM_LINE_OFFSET);
    wr32(c, RAM_LINEFX_PHASE, 0);
    wr16(c, RAM_LINEFX_MODE, 1);
    const int32_t dir = e >= s ? 1 : -1;
    // Both end lines are drawn, so s equal to e gives one row. Going from 4 to 0 with the ceiling
    // step, the whole part of the phase runs 0, 1, 2, 3, 5.
    for (int32_t line = s;; line += dir) {
        const LineFx_Row row = LineFx_PerspRow(s16(rd32(c, RAM_LINEFX_PHASE) >> 16), s16at(c, RAM_LINEFX_MODE));
        LineFx_StoreRow(c, HW_LINE_ROWSCROLL_PF2 + off, HW_LINE_ZOOM_PF2 + off, line, row);
        wr32(c, RAM_LINEFX_PHASE, rd32(c, RAM_LINEFX_PHASE) + step);
        if (line == e) break;
    }
    r->a[0] = HW_LINE_ROWSCROLL_PF2 + off;
}

// Whether the ceiling would draw past the line tables; decided before any write.
bool ceiling_declines(native_ctx_t* c) {
    const uint16_t y = rd16(c, RAM_PF2_SCROLL_Y);
    if (y == rd16(c, RAM_SCROLL_PREV + PF2_Y)) return false;
    return s16(0u - y) - 16 >= LINE_TABLE;
}

// The ceiling perspective of playfield 2, redrawn when its y scroll moved.
void ceiling(native_ctx_t* c, native_regs_t* r) {
    const uint16_t y = rd16(c, RAM_PF2_SCROLL_Y);
    tq_set_low_word(&r->d[0], y);
    if (y != rd16(c, RAM_SCROLL_PREV + PF2_Y)) {
        const int32_t t = s16(0u - y);
        int32_t second = 0;
        if (t > 15) {
            tq_set_low_word(&r->d[0], uint16_t(t - 16));
            // With a scroll of -40, t is 40: rows 24 up to 0 get the growing perspective, then the
            // second pass runs from 24 to 231. Row 24 is written twice, both times with phase 0.
            draw_gradient(c, r, t - 16, 0, CEILING_STEP);
            second = t - 16;
        } else {
            tq_set_low_word(&r->d[0], 0);
        }
        draw_gradient(c, r, second, LAST_LINE, 0);

        r->a[1] = PF2_COLUMNS + rd16(c, RAM_LINE_OFFSET);
        const int32_t m = t;
        tq_set_low_word(&r->d[1], uint16_t(m));
        const int32_t split = m > COLUMN_LINES - 1 ? COLUMN_LINES : (m < 0 ? 0 : m);
        for (int32_t line = COLUMN_LINES - 1; line >= 0; line--) {
            uint16_t v = 0;
            if (line < split) v = uint16_t((s16(uint32_t(line - m + 128)) >> 3) + 28);
            wr16(c, r->a[1] + 2 * uint32_t(line), v);
            tq_set_low_word(&r->d[0], v);
        }
        tq_set_low_word(&r->d[7], 0xFFFF);
    }
    // This is set even when nothing was redrawn, so the ceiling stays the current program until a
    // later pair replaces it.
    wr32(c, RAM_BG_PROGRAM, PROG_CEILING);
}

}  // namespace

int Fn_1454FC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t q = rd32(c, RAM_BG_CURSOR);
    const uint32_t due = rd32(c, q);
    // The comparison is signed. At most one pair is taken per call; until its position is reached,
    // the current program runs again.
    const bool take = int32_t(rd32(c, RAM_PF1_SCROLL_X)) >= int32_t(due);
    const uint32_t routine = take ? rd32(c, q + 4) : rd32(c, RAM_BG_PROGRAM);

    bool prefixed = false;
    for (uint32_t p : PREFIXED) prefixed |= routine == p;
    // An odd or out-of-range address declines before anything is read from it.
    if (!prefixed && ((routine & 1) || routine > ROM_LAST_WORD)) return -1;

    uint32_t p = prefixed ? routine + PREFIX_BYTES : routine;
    const uint16_t first = rd16(c, p);
    const uint8_t disp = uint8_t(first);
    // One short branch is followed, relative to the word after it: 0x6006 leads to p + 8.
    // Displacement bytes 0 and 255 are left out because they announce a longer displacement.
    if ((first >> 8) == OP_BRA_HIGH && disp >= 1 && disp <= 254) p = p + 2 + extb_l(disp);

    Program prog;
    uint32_t stored = 0;
    const bool readable = !(p & 1) && p <= ROM_LAST_WORD;
    if (readable && rd16(c, p) == OP_RTS) {
        // The pattern is ten bytes, an 8-byte move and its RTS, so it must start at least 8 bytes
        // before the last ROM word. A stored pointer of zero is not accepted.
        prog = Program::nothing;
    } else if (readable && p <= ROM_LAST_WORD - 8 && rd16(c, p) == OP_MOVE_L_IMM_A5 && rd16(c, p + 6) == DISP_PROGRAM &&
               rd16(c, p + 8) == OP_RTS && (stored = rd32(c, p + 2)) != 0) {
        prog = Program::store;
    } else if (routine == PROG_CEILING) {
        prog = Program::ceiling;
        if (ceiling_declines(c)) return -1;
    } else if (routine == PROG_BLEND) {
        prog = Program::blend;
    } else if (routine == PROG_COPY) {
        prog = Program::copy;
    } else if (routine == PROG_PF4_OFF) {
        prog = Program::pf4_off;
    } else {
        return -1;
    }

    // Nothing has been written up to here, so an unrecognised routine returns -1 with the cursor
    // and the program pointer untouched.
    r->d[0] = due;
    if (take) {
        wr32(c, RAM_BG_PROGRAM, routine);
        wr32(c, RAM_BG_CURSOR, q + PAIR_SIZE);
    }
    r->a[0] = routine;
    if (prefixed) wr32(c, BG_VEL_Y_COPY, rd32(c, RAM_SCROLL_VEL_Y));

    switch (prog) {
        case Program::nothing: break;
        // This replaces the pointer written above when a pair was taken, so the next call without
        // a due pair runs the stored program.
        case Program::store: wr32(c, RAM_BG_PROGRAM, stored); break;
        case Program::ceiling: ceiling(c, r); break;
        case Program::blend: return Fn_14C04E(c, r);
        case Program::copy: return Fn_14C464(c, r);
        case Program::pf4_off:
            wr8(c, RAM_PF4_FLAGS, 0);
            tq_set_low_byte(&r->d[0], 0);
            r->a[0] = RAM_PF4_FLAGS;
            break;
    }
    return 0;
}

int Fn_145654(native_ctx_t* c, native_regs_t* r) {
    const uint16_t zone = rd16(c, RAM_ZONE);
    // The check keeps the table read inside its 28 entries.
    if (zone > ZONE_LAST) return -1;
    const uint32_t clear = rd32(c, BG_ROM_ZONE_CLEARS + 4 * uint32_t(zone));
    tq_set_low_word(&r->d[0], zone);
    r->a[0] = clear;
    if (clear == CLEAR_NONE) return 0;
    Gfx_ClearPf0(c);
    if (clear == CLEAR_BOTH) Gfx_ClearPf0b(c);
    return 0;
}

int Fn_16A310(native_ctx_t* c, native_regs_t* r) {
    for (uint32_t a = RAM_LAYER_POS; a < RAM_LAYER_LIMIT; a += 4) wr32(c, a, 0);
    for (uint32_t a = RAM_PF_SCROLL; a < RAM_TEXT_SCROLL_X; a += 4) wr32(c, a, 0);
    const uint32_t script = rd32(c, BG_ROM_ZONE_SCROLL + 4 * uint32_t(rd16(c, RAM_ZONE)));
    wr32(c, RAM_SCROLL_SCRIPT, script);
    wr32(c, RAM_SCROLL_VEL, rd32(c, script));
    // The word is sign-extended before the shift: 0x0100 becomes 0x1000 and 0xFF00 becomes
    // 0xFFFFF000.
    r->d[0] = ext_l(rd16(c, script + 4)) << 4;
    wr32(c, RAM_SCROLL_VEL_Y, r->d[0]);
    // The count is stored one higher, so 3 becomes 4 and 0xFFFF wraps to 0.
    wr16(c, RAM_SCROLL_SCRIPT_COUNTDOWN, uint16_t(rd16(c, script + 6) + 1));
    wr16(c, RAM_SCROLL_SCRIPT_STOP, 0);
    r->a[0] = script;
    tq_set_low_word(&r->d[7], 0xFFFF);
    return 0;
}

int Fn_16A9BC(native_ctx_t* c, native_regs_t* r) {
    Stage_UploadBgTilemaps(c);
    // The upload is already done; this loop only sets registers. It takes the highest-numbered
    // layer with bit 0 set and stops, and with no such layer the registers stay as they were.
    for (int32_t pf = 3; pf >= 0; pf--) {
        if (!(rd8(c, RAM_LAYER_FLAGS + uint32_t(pf)) & 1)) continue;
        const uint32_t list = rd32(c, RAM_LAYER_STREAM + 8 * uint32_t(pf));
        const uint32_t maps = rd32(c, RAM_LAYER_STREAM + 8 * uint32_t(pf) + 4);
        // The 4 x 4 walk ends on its first cell.
        r->a[1] = list;
        r->a[2] = maps;
        // The first list word is a signed index of longs into the maps: 3 reads the pointer at
        // maps + 12.
        r->a[0] = rd32(c, maps + uint32_t(4 * int32_t(s16at(c, list))));
        tq_set_low_word(&r->d[0], 0);
        tq_set_low_word(&r->d[1], 0);
        tq_set_low_word(&r->d[6], 0xFFFF);
        tq_set_low_word(&r->d[7], 0xFFFF);
        break;
    }
    return 0;
}

TQ_WRAP_FN(1454FC)
TQ_WRAP_FN(145654)
TQ_WRAP_FN(16A310)
TQ_WRAP_FN(16A9BC)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(1454FC),
    TQ_ROW_FN(145654),
    TQ_ROW_FN(16A310),
    TQ_ROW_FN(16A9BC),
};
}  // namespace

const tq_native_group_t tq_rows_bg_dispatch = {"bg_dispatch", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

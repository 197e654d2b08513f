// The difficulty and level page. Its frame: LINK A6 with the row count at
// A6-6 and the leave flag byte at A6-2; then D2-D7 and A2-A4. D2 the row
// colour, D3 the cursor, D4 the row being drawn, D5 the cell after the last
// text, D6 player 1's held byte, D7 the value adjust, A2 the settings block,
// A3 the text layer, A4 the text routine.
#include "game/service/seg_1A1282.h"

#include <array>

#include "game/core/gfx.h"
#include "game/core/settings.h"
#include "game/service/service_page.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t LOCALS = 10;
constexpr uint32_t ROW_COUNT = 6, LEAVE = 2;  // below A6
constexpr uint32_t ROWS_SHOWN = 9;
constexpr int32_t MAX_ROWS = 64;

constexpr uint32_t TITLE = 0x1A22C2, TITLE_CELL = svc_cell(1, 14);
constexpr uint16_t TITLE_COLOUR = 10, TEXT_COLOUR = 7, CURSOR_COLOUR = 8;

constexpr uint32_t OPTIONS = RAM_SETTINGS + SET_WORD_A;  // 0x406C5E: difficulty in bits 0-1
constexpr uint32_t LEVELS_A = RAM_SETTINGS + SET_NIBBLES, LEVELS_B = LEVELS_A + 2;

// The row table's words are the 68k switch's offsets from 0x1A1330.
constexpr uint32_t ROW_TABLE = 0x1A1330;
enum : uint16_t { ROW_DIFFICULTY = 18, ROW_EXIT = 1012 };

constexpr uint32_t DIFFICULTY_LABEL = 0x1A21A8, DIFFICULTY_CELL = svc_cell(9, 9);
constexpr uint32_t DIFFICULTY_WORDS = 0x1A139A;
struct difficulty_text_t {
    uint16_t word;
    uint32_t text, ret;
};
constexpr difficulty_text_t DIFFICULTY_TEXTS[] = {{8, 0x1A21B7, 0x1A13AE}, {30, 0x1A21C2, 0x1A13C4},
                                                  {52, 0x1A21CD, 0x1A13DA}};
constexpr difficulty_text_t DIFFICULTY_OTHER = {0, 0x1A21D8, 0x1A13F0};

// round_row's seven instances: the handler's address (its calls return at
// fixed offsets from it), the field and where the row is drawn.
struct level_row_t {
    uint16_t word;
    uint32_t handler, field, shift, label, cell;
};
constexpr level_row_t LEVEL_ROWS[] = {
    {202, 0x1A13FA, LEVELS_A, 12, 0x1A22CD, svc_cell(11, 9)}, {318, 0x1A146E, LEVELS_A, 8, 0x1A22E4, svc_cell(12, 9)},
    {434, 0x1A14E2, LEVELS_A, 4, 0x1A22F3, svc_cell(13, 9)},  {550, 0x1A1556, LEVELS_A, 0, 0x1A2302, svc_cell(14, 9)},
    {666, 0x1A15CA, LEVELS_B, 12, 0x1A2311, svc_cell(15, 9)}, {782, 0x1A163E, LEVELS_B, 8, 0x1A2320, svc_cell(16, 9)},
    {898, 0x1A16B2, LEVELS_B, 4, 0x1A232F, svc_cell(17, 9)},
};
constexpr uint32_t LEVEL_FORMAT = 0x1A22DC;
constexpr uint16_t LEVEL_MAX = 15;
constexpr uint32_t LEVEL_BAR_CLEAR = 15;

uint32_t nibble(native_ctx_t* c, uint32_t word, uint32_t shift) { return (rd16(c, word) >> shift) & 15; }

int difficulty_row(native_ctx_t* c, native_regs_t* r, bool cursor) {
    const uint16_t colour = uint16_t(r->d[2]);
    if (cursor) {
        const uint16_t v = svc_adjust(c, r, RAM_P1_HELD, rd16(c, OPTIONS) & 3, 0, 3, 0x1A1364);
        wr16(c, OPTIONS, uint16_t((rd16(c, OPTIONS) & ~3u) | (v & 3)));
    }
    if (svc_draw_text(c, r, DIFFICULTY_LABEL, DIFFICULTY_CELL, colour, 0x1A137E) < 0) return -1;
    r->a[7] += 10;
    r->d[5] = r->d[0];
    const uint32_t v = rd16(c, OPTIONS) & 3;
    r->d[0] = v - 3;
    const uint16_t w = rd16(c, DIFFICULTY_WORDS + 2 * v);
    tq_set_low_word(&r->d[0], w);
    difficulty_text_t t = DIFFICULTY_OTHER;
    for (const difficulty_text_t& k : DIFFICULTY_TEXTS)
        if (k.word == w) t = k;
    if (svc_draw_text(c, r, t.text, r->d[5], colour, t.ret) < 0) return -1;
    r->a[7] += 10;
    r->d[5] = r->d[0];
    return 0;
}

// round_row: the value, a bar of up to two cells and the number.
int level_row(native_ctx_t* c, native_regs_t* r, bool cursor, const level_row_t& k) {
    const uint16_t colour = uint16_t(r->d[2]);
    // The bar and the number show the value read before this frame's edit.
    const uint32_t v = nibble(c, k.field, k.shift);
    if (cursor) {
        const uint16_t nv = svc_adjust(c, r, RAM_P1_HELD, uint16_t(v), 0, LEVEL_MAX, k.handler + 34);
        const uint16_t w = rd16(c, k.field);
        wr16(c, k.field, uint16_t((w & ~(15u << k.shift)) | ((nv & 15u) << k.shift)));
    }
    if (svc_draw_text(c, r, k.label, k.cell, colour, k.handler + 60) < 0) return -1;
    if (svc_bar(c, r, k.cell + 28, v, LEVEL_BAR_CLEAR, colour, k.handler + 82) < 0) return -1;
    if (svc_print(c, r, k.cell + 32, colour, LEVEL_FORMAT, &v, 1, k.handler + 108) < 0) return -1;
    r->a[7] += 38;
    return 0;
}

int exit_row(native_ctx_t* c, native_regs_t* r, bool cursor) {
    if (svc_draw_text(c, r, SVC_TEXT_EXIT, svc_cell(20, 9), uint16_t(r->d[2]), 0x1A1732) < 0) return -1;
    r->a[7] += 10;
    if (cursor && (rd8(c, RAM_P1_PRESSED) & SVC_EDGE_SELECT) == 0) wr8(c, r->a[6] - LEAVE, 1);
    return 0;
}

int draw_row(native_ctx_t* c, native_regs_t* r) {
    const bool cursor = r->d[4] == r->d[3];
    r->d[0] = r->d[4] - 8;
    const uint16_t w = rd16(c, ROW_TABLE + 2 * r->d[4]);
    tq_set_low_word(&r->d[0], w);
    if (w == ROW_DIFFICULTY) return difficulty_row(c, r, cursor);
    if (w == ROW_EXIT) return exit_row(c, r, cursor);
    for (const level_row_t& k : LEVEL_ROWS)
        if (k.word == w) return level_row(c, r, cursor, k);
    return 0;
}

uint32_t entry(native_ctx_t* c, native_regs_t* r) {
    // The reload drives the EEPROM's ports: the title drawn after it is checked first.
    if (!eeprom_reachable(c) || !svc_texts_fit(c, &TITLE, 1)) return SVC_DECLINE;
    svc_enter_page(c, r, LOCALS);
    r->d[6] = RAM_P1_HELD;
    r->d[7] = 0x19FFF0;
    r->a[2] = RAM_SETTINGS;
    r->a[3] = GFX_TEXT_RAM;
    r->a[4] = 0x005666;
    r->d[0] = ROWS_SHOWN;
    wr32(c, r->a[6] - ROW_COUNT, ROWS_SHOWN);
    r->d[3] = 0;
    wr8(c, r->a[6] - LEAVE, 0);
    Gfx_ClearAllLayers(c);
    if (svc_reload_settings(c, r, 0x1A12C0) < 0) return SVC_DECLINE;
    svc_glyphs(c, r, 0x1A12C4);
    if (svc_draw_text(c, r, TITLE, TITLE_CELL, TITLE_COLOUR, 0x1A12D4) < 0) return SVC_DECLINE;
    r->a[7] += 10;
    return LEVELS_WAIT;
}

uint32_t frame(native_ctx_t* c, native_regs_t* r) {
    const int32_t rows = int32_t(rd32(c, r->a[6] - ROW_COUNT));
    if (rows > MAX_ROWS) return SVC_DECLINE;
    const uint8_t edges = rd8(c, RAM_P1_PRESSED);
    if (!(edges & SVC_EDGE_NEXT)) r->d[3] = int32_t(r->d[3] + 1) >= rows ? 0 : r->d[3] + 1;
    if (!(edges & SVC_EDGE_PREV)) r->d[3] = int32_t(r->d[3] - 1) < 0 ? uint32_t(rows - 1) : r->d[3] - 1;
    for (r->d[4] = 0; int32_t(r->d[4]) < rows; r->d[4]++) {
        r->d[2] = r->d[4] == r->d[3] ? CURSOR_COLOUR : TEXT_COLOUR;
        if (draw_row(c, r) < 0) return SVC_DECLINE;
    }
    if (rd8(c, r->a[6] - LEAVE) == 0) return LEVELS_WAIT;
    r->d[3] = 0;
    wr8(c, r->a[6] - LEAVE, 0);
    Gfx_ClearAllLayers(c);
    return LEVELS_PROMPT_WAIT;
}

uint32_t prompt(native_ctx_t* c, native_regs_t* r) {
    if (svc_prompt_screen(c, r, TITLE, {0x1A1780, 0x1A1790, 0x1A17A0}) < 0) return SVC_DECLINE;
    return LEVELS_CHOICE_WAIT;
}

uint32_t choice(native_ctx_t* c, native_regs_t* r) {
    const svc_prompt_t p = {0x1A17C6, 0x1A17DA, 0x1A17F2, 0x1A1814};
    uint32_t confirm = rd8(c, r->a[6] - LEAVE);
    if (svc_prompt_frame(c, r, &r->d[3], &confirm, p) < 0) return SVC_DECLINE;
    wr8(c, r->a[6] - LEAVE, uint8_t(confirm));
    if (uint8_t(confirm) == 0) return LEVELS_CHOICE_WAIT;
    if (r->d[3] > 1) return SVC_DECLINE;
    // Either answer drives the EEPROM's ports; the page must then return natively.
    if (!svc_returns_to_menu(c, r, SVC_PAGE_RETURN)) return SVC_DECLINE;
    if (r->d[3] == 0) {
        if (svc_save_settings(c, r, 0x1A183C) < 0) return SVC_DECLINE;
    } else {
        r->d[3] = 0;
        if (svc_reload_settings(c, r, 0x1A1848) < 0) return SVC_DECLINE;
    }
    return svc_leave_page(c, r);
}

}  // namespace

uint32_t Seg_1A1282(native_ctx_t* c, native_regs_t* regs, uint32_t pc) {
    native_regs_t r = *regs;
    uint32_t next = SVC_DECLINE;
    if (pc == LEVELS_ENTRY) next = entry(c, &r);
    else if (pc == LEVELS_FRAME) next = frame(c, &r);
    else if (pc == LEVELS_PROMPT) next = prompt(c, &r);
    else if (pc == LEVELS_CHOICE) next = choice(c, &r);
    if (next == SVC_DECLINE) return SVC_DECLINE;
    *regs = r;
    return next;
}

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_SEG(1A1282, "1A1282 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(1A12E2, "1A1282 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(1A1770, "seg_1A1282", TQ_MASKS_NONE),
    TQ_ROW_SEG(1A17AE, "seg_1A1282", TQ_MASKS_NONE),
};
constexpr tq_seg_group_t SEGS[] = {{LEVELS_ENTRY, Seg_1A1282}};

}  // namespace

const tq_native_group_t tq_rows_seg_1A1282 = {"seg_1A1282", TQ_SUB_SERVICE, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};

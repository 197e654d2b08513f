// Test-screen toolkit.
#include "game/service/fn_0B71E0.h"

#include <array>

#include "game/core/boot.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Glyphs of the test screens: the edges and the corner, mirrored into the
// four corners by the attribute's flip bits (bit 0 of the high byte mirrors
// horizontally, bit 7 vertically).
constexpr uint16_t EDGE_ACROSS = 2, EDGE_DOWN = 3, CORNER = 4;
constexpr uint16_t MIRROR_X = 0x0100, MIRROR_Y = 0x8000;

// A character below 32 (as a signed byte) is no title: the frame may overwrite it.
bool free_for_title(native_ctx_t* c, uint32_t cell) { return s8at(c, cell + 1) < 32; }

// A loop the 68k runs with its count tested at the bottom: at least once.
int32_t at_least_once(int32_t n) { return n < 1 ? 1 : n; }

// Work RAM and its mirror: only there does the menu list keep its cursor.
bool in_work_ram(uint32_t a) { return a >= HW_WORK_RAM && a <= HW_WORK_RAM_LAST; }

constexpr uint32_t CLEAR_ROWS_FIRST = 29, CLEAR_ROWS_LAST = 56, CLEAR_COLUMNS_FIRST = 1, CLEAR_COLUMNS_LAST = 39;

// Menu list: the long address of the cursor word, then {u32 label, u32 value} a line.
constexpr uint32_t MENU_FIRST_LINE = 4, MENU_LINE_SIZE = 8, MENU_VALUE = 4;
constexpr uint16_t MENU_INDEX_BITS = 0x1FFF;

constexpr uint16_t SWATCH_LABEL_COLOUR = 7;
// Colours 20-23, pens 1-8: characters 7-14 are solid pens.
constexpr uint16_t SWATCH_CELL_20 = 0x2807, SWATCH_COLOUR_STEP = 0x0200;
constexpr uint32_t SWATCH_PENS = 8;
constexpr uint32_t SWATCH_PALETTE = PAL_RAM + 0x504, SWATCH_PALETTE_LINE = 0x40;  // colour 20, pen 1

// Screen flip: eight line-RAM sections of four 512-byte blocks, moved through
// the first block of the first section.
constexpr uint32_t LINE_SECTION_STEP = 0x1000, LINE_SECTIONS = 8;
constexpr uint32_t LINE_BLOCKS = 4, LINE_BLOCK = 0x200, LINE_BLOCK_WORDS = 256;
constexpr uint32_t LINE_COPY_AREA = HW_LINE_SEC4;
constexpr uint16_t LINE_OFFSET_UNFLIPPED = 48;
// The mode table's markers: row 0 or row 255 gets 0x0800, and the row just
// outside the visible lines at the other end is cleared.
constexpr uint32_t LINE_ROW_23 = 0x2E, LINE_ROW_232 = 0x1D0, LINE_ROW_255 = 0x1FE;

}  // namespace

int Tst_DrawBox(native_ctx_t* c, uint16_t w, uint16_t h, uint16_t colour, uint16_t x, uint16_t y) {
    if (w == 0 || h == 0) return -1;
    const uint16_t o = uint16_t(colour * 512);
    const uint32_t right = x + w - 1u, bottom = y + h - 1u;
    const int32_t inner_columns = at_least_once(int32_t(w) - 2), inner_rows = at_least_once(int32_t(h) - 2);
    for (int32_t i = 0; i < inner_columns; i++) {
        const uint32_t column = x + 1u + uint32_t(i);
        if (free_for_title(c, svc_cell(y, column))) wr16(c, svc_cell(y, column), uint16_t(o + EDGE_ACROSS));
        wr16(c, svc_cell(bottom, column), uint16_t(o + EDGE_ACROSS));
    }
    for (int32_t j = 0; j < inner_rows; j++) {
        const uint32_t row = y + 1u + uint32_t(j);
        wr16(c, svc_cell(row, x), uint16_t(o + EDGE_DOWN));
        wr16(c, svc_cell(row, right), uint16_t(o + EDGE_DOWN));
        for (int32_t i = 0; i < inner_columns; i++) wr16(c, svc_cell(row, x + 1u + uint32_t(i)), 0);
    }
    const uint16_t unmirrored = o & 0x7FFF;
    wr16(c, svc_cell(y, x), uint16_t(o + CORNER));
    wr16(c, svc_cell(bottom, x), o | MIRROR_Y | CORNER);
    if (free_for_title(c, svc_cell(y, right))) wr16(c, svc_cell(y, right), unmirrored | MIRROR_X | CORNER);
    wr16(c, svc_cell(bottom, right), unmirrored | MIRROR_Y | MIRROR_X | CORNER);
    return 0;
}

void Tst_ClearRect(native_ctx_t* c, uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
    for (uint32_t j = 0; j < h; j++)
        for (uint32_t i = 0; i < w; i++) wr16(c, svc_cell(y + j, x + i), 0);
}

void Tst_SwatchColours(native_ctx_t* c, uint32_t from) {
    for (uint32_t k = 0; k < 4 * SWATCH_PENS; k++) {
        const uint32_t to = SWATCH_PALETTE + SWATCH_PALETTE_LINE * (k / SWATCH_PENS) + 4 * (k % SWATCH_PENS);
        wr32(c, to, rd32(c, from + 4 * k));
    }
}

int Fn_0B71E0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t s = r->a[7];
    // movem.l d0-d2/a0,-(a7)
    wr32(c, s - 4, r->a[0]);
    wr32(c, s - 8, r->d[2]);
    wr32(c, s - 12, r->d[1]);
    wr32(c, s - 16, r->d[0]);
    for (uint32_t row = CLEAR_ROWS_FIRST; row <= CLEAR_ROWS_LAST; row++)
        for (uint32_t x = CLEAR_COLUMNS_FIRST; x <= CLEAR_COLUMNS_LAST; x++) wr16(c, svc_cell(row, x), 0);
    return 0;
}

int Fn_0B7332(native_ctx_t* c, native_regs_t* r) {
    const uint32_t record = tq_arg_long(c, r, 10);
    return Tst_DrawBox(c, tq_arg_word(c, r, 4), tq_arg_word(c, r, 6), tq_arg_word(c, r, 8), rd16(c, record),
                       rd16(c, record + 2));
}

int Fn_0B73E2(native_ctx_t* c, native_regs_t* r) {
    const uint16_t w = tq_arg_word(c, r, 4), h = tq_arg_word(c, r, 6);
    if (w == 0 || h == 0) return -1;
    const uint32_t record = tq_arg_long(c, r, 8);
    Tst_ClearRect(c, w, h, rd16(c, record), rd16(c, record + 2));
    return 0;
}

int Fn_0B7420(native_ctx_t* c, native_regs_t* r) {
    const uint16_t n = tq_arg_word(c, r, 4), colour = tq_arg_word(c, r, 6), cursor_colour = tq_arg_word(c, r, 8);
    const uint32_t record = tq_arg_long(c, r, 10), list = tq_arg_long(c, r, 14);
    if (n == 0) return -1;
    if (gfx_string_length(c, TST_MARK) < 0) return -1;
    for (uint32_t i = 0; i < n; i++)
        if (gfx_string_length(c, rd32(c, list + MENU_FIRST_LINE + MENU_LINE_SIZE * i)) < 0) return -1;

    const uint32_t cursor_at = rd32(c, list);
    const uint8_t edges = rd8(c, RAM_P1_PRESSED);
    int16_t cursor = s16at(c, cursor_at);
    if (!(edges & TST_UP)) {
        cursor = int16_t(cursor - 1);
        if (cursor < 0) cursor = int16_t(n + cursor);
    }
    if (!(edges & TST_DOWN)) {
        cursor = int16_t(cursor + 1);
        if (cursor >= int32_t(n)) cursor = int16_t(cursor - n);
    }
    // A menu whose cursor lives in ROM shows its lines but cannot be moved.
    if (in_work_ram(cursor_at)) wr16(c, cursor_at, uint16_t(cursor));

    const uint16_t x = rd16(c, record), y = rd16(c, record + 2);
    // The following record is where a sub-box of the chosen line opens.
    if (in_work_ram(record + 4)) {
        wr16(c, record + 4, uint16_t(x + 1));
        wr16(c, record + 6, uint16_t(cursor + y + 1));
    }
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t at = svc_cell(y + 1u + i, x + 1u);
        uint32_t next = 0;
        Text_DrawString(c, nullptr, rd32(c, list + MENU_FIRST_LINE + MENU_LINE_SIZE * i), at, colour, &next);
        if (int32_t(i) == cursor) Text_DrawString(c, nullptr, TST_MARK, at, cursor_colour, &next);
    }
    r->d[0] = 0;
    if (!(edges & TST_BUTTON1))
        r->d[0] = rd32(c, list + MENU_FIRST_LINE + MENU_LINE_SIZE * (uint16_t(cursor) & MENU_INDEX_BITS) + MENU_VALUE);
    return 0;
}

int Fn_0B7A54(native_ctx_t* c, native_regs_t* r) {
    if (gfx_string_length(c, TST_SWATCH_LABEL) < 0) return -1;
    const uint16_t x = uint16_t(r->d[1]), y = uint16_t(r->d[2]);
    uint32_t next = 0;
    for (uint32_t half = 0; half < 2; half++) {
        Text_DrawString(c, nullptr, TST_SWATCH_LABEL, svc_cell(y + 3 * half, x), SWATCH_LABEL_COLOUR, &next);
        const uint32_t row = y + 3 * half + 1;
        for (uint32_t k = 0; k < 2 * SWATCH_PENS; k++) {
            const uint32_t line = 2 * half + k / SWATCH_PENS;
            const uint16_t word = uint16_t(SWATCH_CELL_20 + SWATCH_COLOUR_STEP * line + k % SWATCH_PENS);
            wr16(c, svc_cell(row, x + k), word);
        }
    }
    return 0;
}

int Fn_0B7B28(native_ctx_t* c, native_regs_t* r) {
    Tst_SwatchColours(c, r->a[1]);
    return 0;
}

int Fn_0B7FF8(native_ctx_t* c, native_regs_t* r) {
    const uint16_t a = rd16(c, RAM_LINE_OFFSET);
    const uint16_t flip = uint16_t(~rd16(c, RAM_FLIP_SCREEN));
    wr16(c, RAM_FLIP_SCREEN, flip);
    const uint16_t b = flip != 0 ? 0 : LINE_OFFSET_UNFLIPPED;
    wr16(c, RAM_LINE_OFFSET, b);
    // Each block is rotated from the old offset to the new one through the
    // copy area, which is itself the first block: that one is moved onto
    // itself word by word, as the game does it.
    for (uint32_t section = 0; section < LINE_SECTIONS; section++) {
        for (uint32_t k = 0; k < LINE_BLOCKS; k++) {
            const uint32_t block = HW_LINE_SEC4 + LINE_SECTION_STEP * section + LINE_BLOCK * k;
            for (uint32_t w = 0; w < LINE_BLOCK_WORDS; w++)
                wr16(c, LINE_COPY_AREA + 2 * w, rd16(c, block + (a + 2 * w) % LINE_BLOCK));
            for (uint32_t w = 0; w < LINE_BLOCK_WORDS; w++)
                wr16(c, block + (b + 2 * w) % LINE_BLOCK, rd16(c, LINE_COPY_AREA + 2 * w));
        }
    }
    if (flip != 0) {
        wr16(c, HW_LINE_MODES + LINE_ROW_255, 0x0800);
        wr16(c, HW_LINE_MODES + LINE_ROW_232, 0);
    } else {
        wr16(c, HW_LINE_MODES, 0x0800);
        wr16(c, HW_LINE_MODES + LINE_ROW_23, 0);
    }
    Sprite_InitBuffers(c);
    native_regs_t scratch = *r;
    Fn_001C2C(c, &scratch);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(0B71E0)
TQ_WRAP_FN(0B7332)
TQ_WRAP_FN(0B73E2)
TQ_WRAP_FN(0B7420)
TQ_WRAP_FN(0B7A54)
TQ_WRAP_FN(0B7B28)
TQ_WRAP_FN(0B7FF8)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(0B71E0), TQ_ROW_FN(0B7332), TQ_ROW_FN(0B73E2),
    TQ_ROW_FN(0B7420), TQ_ROW_FN(0B7A54), TQ_ROW_FN_AS(0B7B28, "palette", TQ_MASKS_ARGS),
    TQ_ROW_FN(0B7FF8),
};

}  // namespace

const tq_native_group_t tq_rows_fn_0B71E0 = {"fn_0B71E0", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};

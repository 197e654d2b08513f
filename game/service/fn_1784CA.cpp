// Spawn-table editor: field steps, field display and table display.
#include "game/service/fn_1784CA.h"

#include <array>

#include "game/core/gfx.h"
#include "game/flow/stage_timeline.h"
#include "game/service/service_page.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Above this column a field would be stepped as a byte; the editor's five
// columns are all words.
constexpr int16_t LAST_WORD_COLUMN = 5;
// Below this doubled column a field is shown as a word.
constexpr int16_t WORD_SHOWN_BELOW = 5;

constexpr uint32_t RET_STEP_UP_16 = 0x1784E0, RET_STEP_DOWN_16 = 0x1784FC;
constexpr uint32_t RET_UP_256 = 0x1784D2, RET_DOWN_256 = 0x1784EE;
constexpr uint16_t DBF_DONE = 0xFFFF;
constexpr uint32_t REPEATS = 16;

constexpr uint16_t FIELD_ROW0 = 2, FIELD_COLOUR = 7, FIELD_HIGHLIGHT = 8;

// Table display.
constexpr uint32_t BLANK_LINE = 0x1788E6, HEADER_TOP = 0x178916, HEADER_BELOW = 0x1788FF;
constexpr uint16_t TEXT_COLUMN = 1, LAST_SCREEN_ROW = 27, PAGE_ROWS = 26;
constexpr uint16_t HEADER_COLOUR = 9;
constexpr uint32_t EVENT_X = 2, EVENT_Y = 4, EVENT_ITEM = 6, EVENT_KIND = 7;
constexpr uint16_t COL_WHEN = 1, COL_X = 6, COL_Y = 11, COL_ITEM = 16, COL_KIND = 19;

// Event f of the table: f and 8 f as the 68k forms them, the address from
// the low word of 8 f taken as signed.
uint32_t event_at(int16_t f) { return TL_RAM_EVENTS + ext_l(uint16_t(uint32_t(f) * 8)); }

int16_t page_plus(native_ctx_t* c, int16_t n) { return int16_t(uint16_t(rd16(c, EDIT_PAGE) + uint16_t(n))); }

// Table entry k of a word table, the index 2k a 16-bit word.
uint16_t column_word(native_ctx_t* c, uint32_t table, int16_t k) {
    return rd16(c, table + ext_l(uint16_t(2 * k)));
}

uint32_t plus_signed(uint32_t base, uint16_t offset) { return base + ext_l(offset); }

// One step of the field under the cursor towards the limit table `limits`;
// a field equal to its limit stays.
void step(native_ctx_t* c, native_regs_t* r, bool up) {
    const int16_t row = s16at(c, EDIT_ROW), column = s16at(c, EDIT_COLUMN);
    const uint16_t o = column_word(c, EDIT_FIELD_OFFSETS, column);
    const int16_t f = page_plus(c, row);
    r->d[6] = uint32_t(int32_t(f)) * 8;
    r->a[0] = event_at(f);
    tq_set_low_word(&r->d[3], o);
    tq_set_low_word(&r->d[4], uint16_t(column));
    tq_set_low_word(&r->d[5], uint16_t(row));
    r->a[1] = EDIT_FIELD_OFFSETS;
    r->a[2] = up ? EDIT_LIMITS_MAX : EDIT_LIMITS_MIN;
    const uint32_t field = plus_signed(r->a[0], o), limit = plus_signed(r->a[2], o);
    if (column <= LAST_WORD_COLUMN) {
        const uint16_t v = rd16(c, field);
        tq_set_low_word(&r->d[1], v);
        if (v != rd16(c, limit)) wr16(c, field, uint16_t(up ? v + 1 : v - 1));
    } else {
        const uint8_t v = rd8(c, field);
        tq_set_low_byte(&r->d[1], v);
        if (v != rd8(c, limit)) wr8(c, field, uint8_t(up ? v + 1 : v - 1));
    }
}

// Sixteen steps by BSR from a DBF loop on D0 whose return slot is at s - 4.
void step_16(native_ctx_t* c, native_regs_t* r, uint32_t s, bool up) {
    for (uint32_t i = 0; i < REPEATS; i++) {
        wr32(c, s - 4, up ? RET_STEP_UP_16 : RET_STEP_DOWN_16);
        step(c, r, up);
    }
    tq_set_low_word(&r->d[0], DBF_DONE);
}

// Sixteen of those by BSR from a DBF loop on D7.
void step_256(native_ctx_t* c, native_regs_t* r, bool up) {
    const uint32_t s = r->a[7];
    for (uint32_t i = 0; i < REPEATS; i++) {
        wr32(c, s - 4, up ? RET_UP_256 : RET_DOWN_256);
        step_16(c, r, s - 4, up);
    }
    tq_set_low_word(&r->d[7], DBF_DONE);
}

// The field under the cursor in `colour`; a byte field of the plain display
// is read from the table's first event.
void show_field(native_ctx_t* c, native_regs_t* r, uint16_t colour, bool from_cursor) {
    const int16_t row = s16at(c, EDIT_ROW), column = s16at(c, EDIT_COLUMN);
    const uint16_t o = column_word(c, EDIT_FIELD_OFFSETS, column);
    const uint16_t q = column_word(c, EDIT_FIELD_COLUMNS, column);
    const uint32_t e = event_at(page_plus(c, row));
    const uint32_t cell = svc_cell(uint32_t(int32_t(row)) + FIELD_ROW0, q);
    r->a[1] = EDIT_FIELD_OFFSETS;
    r->a[2] = EDIT_FIELD_COLUMNS;
    if (int16_t(uint16_t(2 * column)) < WORD_SHOWN_BELOW) {
        const uint16_t v = rd16(c, plus_signed(e, o));
        r->a[0] = e;
        tq_set_low_word(&r->d[1], v);
        r->d[0] = Gfx_DrawHex(c, v, 4, cell, colour);
    } else {
        r->a[0] = from_cursor ? e : TL_RAM_EVENTS;
        const uint8_t v = rd8(c, plus_signed(r->a[0], o));
        tq_set_low_byte(&r->d[1], v);
        r->d[0] = Gfx_DrawHex(c, v, 2, cell, colour);
    }
}

}  // namespace

int Fn_178502(native_ctx_t* c, native_regs_t* r) {
    step(c, r, true);
    return 0;
}

int Fn_17855A(native_ctx_t* c, native_regs_t* r) {
    step(c, r, false);
    return 0;
}

int Fn_1784D8(native_ctx_t* c, native_regs_t* r) {
    step_16(c, r, r->a[7], true);
    return 0;
}

int Fn_1784F4(native_ctx_t* c, native_regs_t* r) {
    step_16(c, r, r->a[7], false);
    return 0;
}

int Fn_1784CA(native_ctx_t* c, native_regs_t* r) {
    step_256(c, r, true);
    return 0;
}

int Fn_1784E6(native_ctx_t* c, native_regs_t* r) {
    step_256(c, r, false);
    return 0;
}

int Fn_1785B2(native_ctx_t* c, native_regs_t* r) {
    show_field(c, r, FIELD_HIGHLIGHT, true);
    return 0;
}

int Fn_178654(native_ctx_t* c, native_regs_t* r) {
    show_field(c, r, FIELD_COLOUR, false);
    return 0;
}

int Fn_178700(native_ctx_t* c, native_regs_t* r) {
    // Each blank line is drawn in the colour the previous draw's result
    // makes: the 68k passes D0 on from one call to the next.
    uint16_t colour = uint16_t(r->d[0]);
    uint32_t next = 0;
    for (int32_t row = LAST_SCREEN_ROW; row >= 0; row--) {
        if (Text_DrawString(c, nullptr, BLANK_LINE, svc_cell(uint32_t(row), TEXT_COLUMN), colour, &next) < 0)
            return -1;
        colour = uint16_t(next);
    }
    uint8_t kind = 0;
    for (int32_t n = PAGE_ROWS - 1; n >= 0; n--) {
        const uint32_t e = event_at(page_plus(c, int16_t(n)));
        const uint32_t row = uint32_t(n) + FIELD_ROW0;
        kind = rd8(c, e + EVENT_KIND);
        Gfx_DrawHex(c, rd16(c, e), 4, svc_cell(row, COL_WHEN), FIELD_COLOUR);
        Gfx_DrawHex(c, rd16(c, e + EVENT_X), 4, svc_cell(row, COL_X), FIELD_COLOUR);
        Gfx_DrawHex(c, rd16(c, e + EVENT_Y), 4, svc_cell(row, COL_Y), FIELD_COLOUR);
        Gfx_DrawHex(c, rd8(c, e + EVENT_ITEM), 2, svc_cell(row, COL_ITEM), FIELD_COLOUR);
        Gfx_DrawHex(c, kind, 2, svc_cell(row, COL_KIND), FIELD_COLOUR);
    }
    tq_set_low_byte(&r->d[3], kind);
    if (Text_DrawString(c, nullptr, HEADER_TOP, svc_cell(0, TEXT_COLUMN), HEADER_COLOUR, &next) < 0 ||
        Text_DrawString(c, nullptr, HEADER_BELOW, svc_cell(1, TEXT_COLUMN), HEADER_COLOUR, &next) < 0)
        return -1;
    r->d[0] = next;
    r->a[0] = TL_RAM_EVENTS;
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(1784CA)
TQ_WRAP_FN(1784D8)
TQ_WRAP_FN(1784E6)
TQ_WRAP_FN(1784F4)
TQ_WRAP_FN(178502)
TQ_WRAP_FN(17855A)
TQ_WRAP_FN(1785B2)
TQ_WRAP_FN(178654)
TQ_WRAP_FN(178700)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(1784CA), TQ_ROW_FN(1784D8), TQ_ROW_FN(1784E6), TQ_ROW_FN(1784F4), TQ_ROW_FN(178502),
    TQ_ROW_FN(17855A), TQ_ROW_FN(1785B2), TQ_ROW_FN(178654), TQ_ROW_FN(178700),
};

}  // namespace

const tq_native_group_t tq_rows_fn_1784CA = {"fn_1784CA", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};

// The game options page. Its frame: LINK A6 with the row count at A6-14, the
// cursor before its last move at A6-10, a copy of the volume word at A6-6 and
// the leave flag byte at A6-2; then D2-D7 and A2-A4. D2 the colour of the
// row being drawn, D3 the cursor, D4 the text layer, D5 the row being drawn,
// D6 player 1's held byte, D7 the value adjust, A2 the settings block, A3
// the cell after the last label, A4 the text routine.
#include "game/service/seg_1A0A52.h"

#include <array>

#include "game/core/gfx.h"
#include "game/core/settings.h"
#include "game/core/soundque.h"
#include "game/service/service_page.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t LOCALS = 18;
constexpr uint32_t ROW_COUNT = 14, LAST_CURSOR = 10, VOLUME_COPY = 6, LEAVE = 2;  // below A6
constexpr uint32_t ROWS_SHOWN = 12;
constexpr int32_t MAX_ROWS = 64;

constexpr uint32_t TITLE = 0x1A2145, TITLE_CELL = svc_cell(1, 14);
constexpr uint16_t TITLE_COLOUR = 10, TEXT_COLOUR = 7, CURSOR_COLOUR = 8;
constexpr uint32_t VALUE_RETURN = 0x1A1166;
constexpr int16_t REGION_SHARED_SLOTS = 2;

constexpr uint32_t OPTIONS = RAM_SETTINGS + SET_WORD_A;  // 0x406C5E
constexpr uint32_t COINS = RAM_SETTINGS + SET_COIN_A;    // 0x406C60
constexpr uint32_t LIVES = RAM_SETTINGS + SET_WORD_B;    // 0x406C6C

// The program's own table of the difficulty texts.
constexpr uint32_t DIFFICULTY_TEXTS[4] = {0x1A21B7, 0x1A21C2, 0x1A21CD, 0x1A21D8};
// State words for a bit: clear, set.
constexpr uint32_t OFF_ON[2] = {0x1A1F1C, 0x1A1F18};

struct field_t {
    uint32_t word;
    uint32_t shift;
    uint32_t mask;
};
// Named after the variables the settings reload unpacks them into where
// the page alone does not say what they are.
constexpr field_t CFG_223A = {OPTIONS, 2, 7}, FLIP = {OPTIONS, 15, 1}, CFG_223B = {OPTIONS, 14, 1},
                  DIFFICULTY = {OPTIONS, 0, 3}, START_LIVES = {LIVES, 11, 7}, CFG_223E = {OPTIONS, 13, 1},
                  FREE_PLAY = {LIVES, 15, 1}, SLOT_A_HI = {COINS, 12, 15}, SLOT_A_LO = {COINS, 8, 15},
                  SLOT_B_HI = {COINS, 4, 15}, SLOT_B_LO = {COINS, 0, 15};

uint32_t get(native_ctx_t* c, const field_t& f) { return (rd16(c, f.word) >> f.shift) & f.mask; }
void put(native_ctx_t* c, const field_t& f, uint32_t v) {
    const uint16_t w = rd16(c, f.word);
    wr16(c, f.word, uint16_t((w & ~(f.mask << f.shift)) | ((v & f.mask) << f.shift)));
}

// The cursor row's value moves with the raise and lower buttons.
void edit(native_ctx_t* c, native_regs_t* r, const field_t& f, uint16_t lo, uint16_t hi, uint32_t ret) {
    if (r->d[5] != r->d[3]) return;
    put(c, f, svc_adjust(c, r, RAM_P1_HELD, uint16_t(get(c, f)), lo, hi, ret));
}

int label(native_ctx_t* c, native_regs_t* r, uint32_t text, uint32_t cell, uint32_t ret) {
    r->a[0] = r->d[4];
    if (svc_draw_text(c, r, text, cell, uint16_t(r->d[2]), ret) < 0) return -1;
    r->a[3] = r->d[0];
    r->a[7] += 10;
    return 0;
}

int value_text(native_ctx_t* c, native_regs_t* r, uint32_t text) {
    if (svc_draw_text(c, r, text, r->a[3], uint16_t(r->d[2]), VALUE_RETURN) < 0) return -1;
    r->a[3] = r->d[0];
    r->a[7] += 10;
    return 0;
}

int formatted(native_ctx_t* c, native_regs_t* r, uint32_t cell, uint32_t format, uint32_t value, uint32_t ret) {
    if (svc_print(c, r, cell, uint16_t(r->d[2]), format, &value, 1, ret) < 0) return -1;
    r->a[7] += 14;
    return 0;
}

// A bit row: its label, then the word for the bit's state.
int bit_row(native_ctx_t* c, native_regs_t* r, const field_t& f, uint32_t cell, uint32_t text, uint32_t ret,
            const uint32_t (&states)[2], uint32_t edit_ret) {
    edit(c, r, f, 0, 1, edit_ret);
    if (label(c, r, text, cell, ret) < 0) return -1;
    return value_text(c, r, states[get(c, f)]);
}

bool shared_slots(native_ctx_t* c) { return s16at(c, ROM_REGION_WORD) == REGION_SHARED_SLOTS; }

// In region 2 slot B's high half may not exceed slot A's, the row shows one
// of two formats, and the low half's row is not drawn.
int shared_slot_row(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t cell = svc_cell(20, 7);
    if (get(c, SLOT_B_HI) > get(c, SLOT_A_HI)) {
        r->d[0] = get(c, SLOT_A_HI);
        put(c, SLOT_B_HI, r->d[0]);
    }
    r->d[0] = get(c, SLOT_A_LO) - 1;
    if (get(c, SLOT_A_LO) & 0xE) put(c, SLOT_B_HI, get(c, SLOT_A_HI));
    r->d[0] = get(c, SLOT_A_HI);
    // The 68k reads the pair of words from 0x406C60 as one long here.
    r->d[1] = (rd32(c, COINS) >> 10) & 15;
    if (r->d[0] == r->d[1]) {
        if (svc_print(c, r, cell, uint16_t(r->d[2]), 0x1A224C, nullptr, 0, 0x1A0FE6) < 0) return -1;
        r->a[7] += 10;
        return 0;
    }
    return formatted(c, r, cell, 0x1A226D, get(c, SLOT_B_HI), 0x1A100A);
}

// In region 2 the undrawn row 10 steps the cursor on, in every frame and
// whatever row it is on, while the last move started above row 10; the
// cursor can so run past the exit row, until the next press of next-row
// wraps it to row 0.
void shared_slot_cursor(native_ctx_t* c, native_regs_t* r) {
    const int32_t last = int32_t(rd32(c, r->a[6] - LAST_CURSOR));
    if (last < 10) r->d[3]++;
    if (r->d[3] == 10 && int32_t(r->d[3]) < last) r->d[3]--;
}

int draw_row(native_ctx_t* c, native_regs_t* r) {
    const uint32_t row = r->d[5];
    switch (row) {
    case 0: {
        edit(c, r, CFG_223A, 0, 1, 0x1A0B5C);
        if (label(c, r, 0x1A2153, svc_cell(4, 7), 0x1A0B78) < 0) return -1;
        const uint32_t v = get(c, CFG_223A);
        // Values the page never produces show no value.
        if (v > 1) {
            r->d[0] = v - 1;
            return 0;
        }
        return value_text(c, r, v == 0 ? 0x1A2162 : 0x1A216E);
    }
    case 1: return bit_row(c, r, FLIP, svc_cell(6, 7), 0x1A217A, 0x1A0BF8, {0x1A2189, 0x1A2191}, 0x1A0BDC);
    case 2: return bit_row(c, r, CFG_223B, svc_cell(8, 7), 0x1A2199, 0x1A0C66, OFF_ON, 0x1A0C4A);
    case 3:
        edit(c, r, DIFFICULTY, 0, 3, 0x1A0CA6);
        if (label(c, r, 0x1A21A8, svc_cell(10, 7), 0x1A0CC2) < 0) return -1;
        return value_text(c, r, DIFFICULTY_TEXTS[get(c, DIFFICULTY)]);
    case 4:
        edit(c, r, START_LIVES, 0, 4, 0x1A0D40);
        return formatted(c, r, svc_cell(12, 7), 0x1A21E3, get(c, START_LIVES), 0x1A0D68);
    case 5: return bit_row(c, r, CFG_223E, svc_cell(14, 7), 0x1A21F5, 0x1A0DB4, OFF_ON, 0x1A0D98);
    case 6: return bit_row(c, r, FREE_PLAY, svc_cell(16, 7), 0x1A2204, 0x1A0E14, OFF_ON, 0x1A0DF8);
    case 7:
        edit(c, r, SLOT_A_HI, 1, 4, 0x1A0E62);
        if (shared_slots(c)) return formatted(c, r, svc_cell(18, 7), 0x1A2213, get(c, SLOT_A_HI), 0x1A0EA6);
        return formatted(c, r, svc_cell(18, 7), 0x1A222A, get(c, SLOT_A_HI), 0x1A0ECA);
    case 8:
        edit(c, r, SLOT_A_LO, 1, 6, 0x1A0EF6);
        return formatted(c, r, svc_cell(18, 30), 0x1A2241, get(c, SLOT_A_LO), 0x1A0F3A);
    case 9:
        edit(c, r, SLOT_B_HI, 1, 4, 0x1A0F66);
        if (shared_slots(c)) return shared_slot_row(c, r);
        return formatted(c, r, svc_cell(20, 7), 0x1A228E, get(c, SLOT_B_HI), 0x1A102E);
    case 10:
        edit(c, r, SLOT_B_LO, 1, 6, 0x1A105A);
        if (shared_slots(c)) {
            shared_slot_cursor(c, r);
            return 0;
        }
        return formatted(c, r, svc_cell(20, 30), 0x1A2241, get(c, SLOT_B_LO), 0x1A10C6);
    case 11: {
        if (label(c, r, SVC_TEXT_EXIT, svc_cell(22, 7), 0x1A10DE) < 0) return -1;
        if (r->d[3] != 11) return 0;
        const uint8_t select = rd8(c, RAM_P1_PRESSED) & SVC_EDGE_SELECT;
        tq_set_low_byte(&r->d[0], select);
        if (select == 0) wr8(c, r->a[6] - LEAVE, 1);
        return 0;
    }
    default: return 0;
    }
}

uint32_t entry(native_ctx_t* c, native_regs_t* r) {
    // The reload drives the EEPROM's ports: the title drawn after it is checked first.
    if (!eeprom_reachable(c) || !svc_texts_fit(c, &TITLE, 1)) return SVC_DECLINE;
    svc_enter_page(c, r, LOCALS);
    r->d[4] = GFX_TEXT_RAM;
    r->d[6] = RAM_P1_HELD;
    r->d[7] = 0x19FFF0;
    r->a[2] = RAM_SETTINGS;
    r->a[4] = 0x005666;
    r->d[0] = ROWS_SHOWN;
    wr32(c, r->a[6] - ROW_COUNT, ROWS_SHOWN);
    r->d[3] = 0;
    wr32(c, r->a[6] - LAST_CURSOR, 0);
    wr32(c, r->a[6] - VOLUME_COPY, 0);
    wr8(c, r->a[6] - LEAVE, 0);
    Gfx_ClearAllLayers(c);
    if (svc_reload_settings(c, r, 0x1A0A98) < 0) return SVC_DECLINE;
    r->a[0] = ext_l(rd16(c, RAM_VOLUME));
    wr32(c, r->a[6] - VOLUME_COPY, r->a[0]);
    svc_glyphs(c, r, 0x1A0AA6);
    r->a[0] = r->d[4];
    if (svc_draw_text(c, r, TITLE, TITLE_CELL, TITLE_COLOUR, 0x1A0AB8) < 0) return SVC_DECLINE;
    r->a[7] += 10;
    return OPTIONS_WAIT;
}

uint32_t frame(native_ctx_t* c, native_regs_t* r) {
    const int32_t rows = int32_t(rd32(c, r->a[6] - ROW_COUNT));
    if (rows > MAX_ROWS) return SVC_DECLINE;
    const uint8_t edges = rd8(c, RAM_P1_PRESSED);
    if (!(edges & SVC_EDGE_NEXT)) {
        wr32(c, r->a[6] - LAST_CURSOR, r->d[3]);
        r->d[3] = int32_t(r->d[3] + 1) >= rows ? 0 : r->d[3] + 1;
    }
    if (!(edges & SVC_EDGE_PREV)) {
        wr32(c, r->a[6] - LAST_CURSOR, r->d[3]);
        r->d[3] = int32_t(r->d[3] - 1) < 0 ? uint32_t(rows - 1) : r->d[3] - 1;
    }
    for (r->d[5] = 0; int32_t(r->d[5]) < rows; r->d[5]++) {
        r->d[2] = r->d[5] == r->d[3] ? CURSOR_COLOUR : TEXT_COLOUR;
        r->d[0] = r->d[5];
        if (draw_row(c, r) < 0) return SVC_DECLINE;
    }
    if (rd8(c, r->a[6] - LEAVE) == 0) return OPTIONS_WAIT;
    r->d[3] = 0;
    wr8(c, r->a[6] - LEAVE, 0);
    Gfx_ClearAllLayers(c);
    return OPTIONS_PROMPT_WAIT;
}

uint32_t prompt(native_ctx_t* c, native_regs_t* r) {
    r->a[0] = r->d[4];
    if (svc_prompt_screen(c, r, TITLE, {0x1A11A2, 0x1A11B4, 0x1A11C6}) < 0) return SVC_DECLINE;
    return OPTIONS_CHOICE_WAIT;
}

uint32_t choice(native_ctx_t* c, native_regs_t* r) {
    const svc_prompt_t p = {0x1A11EC, 0x1A1202, 0, 0x1A1240};
    uint32_t confirm = rd8(c, r->a[6] - LEAVE);
    if (svc_prompt_frame(c, r, &r->d[3], &confirm, p) < 0) return SVC_DECLINE;
    wr8(c, r->a[6] - LEAVE, uint8_t(confirm));
    if (uint8_t(confirm) == 0) return OPTIONS_CHOICE_WAIT;
    r->d[0] = r->d[3];
    if (r->d[3] == 0) {
        // Saved: the 68k code, run from the prompt again, repeats the save
        // (the EEPROM rewrites only words that differ) and goes on from there.
        svc_save_settings(c, r, 0x1A1268);
        return SVC_DECLINE;
    }
    if (r->d[3] != 1) return SVC_DECLINE;
    // Dropping the edits reads the EEPROM again; the page must then return natively.
    if (!svc_returns_to_menu(c, r, SVC_PAGE_RETURN)) return SVC_DECLINE;
    r->d[3] = 0;
    if (svc_reload_settings(c, r, 0x1A1274) < 0) return SVC_DECLINE;
    return svc_leave_page(c, r);
}

}  // namespace

uint32_t Seg_1A0A52(native_ctx_t* c, native_regs_t* regs, uint32_t pc) {
    native_regs_t r = *regs;
    uint32_t next = SVC_DECLINE;
    if (pc == OPTIONS_ENTRY) next = entry(c, &r);
    else if (pc == OPTIONS_FRAME) next = frame(c, &r);
    else if (pc == OPTIONS_PROMPT) next = prompt(c, &r);
    else if (pc == OPTIONS_CHOICE) next = choice(c, &r);
    if (next == SVC_DECLINE) return SVC_DECLINE;
    *regs = r;
    return next;
}

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_SEG(1A0A52, "1A0A52 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(1A0AC6, "1A0A52 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(1A1190, "seg_1A0A52", TQ_MASKS_NONE),
    TQ_ROW_SEG(1A11D4, "seg_1A0A52", TQ_MASKS_NONE),
};
constexpr tq_seg_group_t SEGS[] = {{OPTIONS_ENTRY, Seg_1A0A52}};

}  // namespace

const tq_native_group_t tq_rows_seg_1A0A52 = {"seg_1A0A52", TQ_SUB_SERVICE, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};

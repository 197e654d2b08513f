// Object checker: set-up, display object, name printer and option helpers.
#include "game/service/fn_0910CC.h"

#include <initializer_list>
#include <array>

#include "game/core/gfx.h"
#include "game/core/kernel.h"
#include "game/core/obj_common.h"
#include "game/core/palette.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/service/fn_0B71E0.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Set-up.
constexpr uint32_t ROM_GLYPHS = 0x0B7292, GLYPH_BYTES = 160;
constexpr uint32_t CHAR_BYTES = 32;
constexpr uint32_t CHAR_GLYPHS = GFX_CHAR_RAM + 2 * CHAR_BYTES;     // characters 2-6
constexpr uint32_t CHAR_PENS = GFX_CHAR_RAM + 7 * CHAR_BYTES;       // characters 7-14
constexpr uint32_t CHAR_PENS_END = GFX_CHAR_RAM + 15 * CHAR_BYTES;
constexpr uint32_t PEN_LONG = 0x11111111;
constexpr uint32_t ROM_RECT_CELL = 0x05AA28;
constexpr uint32_t EMPTY_DEFINITION = 0x091F96;
constexpr uint16_t TITLE_ROW = 0, TITLE_COLUMN = 9, TITLE_COLOUR = 8;
constexpr uint32_t TASK_SLOT = 4;
// The 68k TRAP's exception frame below the request: format word, return address.
constexpr uint16_t TRAP_FORMAT = 0x0084;
constexpr uint32_t TRAP_RETURN = 0x09114E;

// Display object: the bytes of its zoom word.
constexpr uint32_t ZOOM_Y = OBJ_ZOOM, ZOOM_X = OBJ_ZOOM + 1;
constexpr uint32_t LIST_END = CHK_LIST + CHK_ENTRIES * CHK_ENTRY_SIZE;  // 0x41A308
constexpr uint32_t NO_ENTRY = 0xFFFFFFFF;
constexpr uint32_t SCAN_ALL_ZERO = 0x0000FFFF;
constexpr uint32_t STEP_2_PIXELS = 0x20000;
// Zoom placement: the frame is drawn from 72 pixels in and pulled back by
// its zoomed half size.
constexpr uint16_t ZOOM_INSET = 72;
constexpr uint16_t WIDTH_BITS = 0x1FFF;

// Information box and palette.
constexpr uint32_t STR_BY = 0x091C32, STR_BANK_FIXED = 0x091C34, STR_BANK = 0x091C3D, STR_BANK_END = 0x091C44,
                   STR_BANK_LAST = 0x091C46;
constexpr uint16_t INFO_COLUMN = 7, NUMBER_COLOUR = 7, BY_COLOUR = 10, BANK_FIXED_COLOUR = 5, BANK_COLOUR = 8,
                   BANK_LAST_COLOUR = 4;
constexpr uint32_t FRAME_PALETTES = PAL_RAM + 0x4000, FRAME_PALETTE_SIZE = 64;  // colour 256 on
constexpr uint32_t PAL_BLINK = PAL_RAM + 0x4C84;                               // colour 306, pen 1
constexpr uint32_t BLINK_FLIP = 0x6F6F6F;

// Name printer.
constexpr uint32_t ROM_SEPARATOR = 0x0913B8;
constexpr uint32_t NAME_CELLS = 12;
constexpr uint16_t NAME_COLOUR = 7;

// Option labels.
constexpr uint32_t STR_ON = 0x091F02, STR_OFF = 0x091F06, STR_ZOOM_ON = 0x091F51, STR_ZOOM_OFF = 0x091F4C;
constexpr uint16_t ON_COLOUR = 8, OFF_COLOUR = 3, ZOOM_COLOUR = 6;
constexpr uint16_t LABEL_COLUMN = 27, ZOOM_LABEL_COLUMN = 26;
// What the toggle's label calls leave behind.
constexpr uint32_t TOGGLE_D2 = 310, TOGGLE_D3 = 256;

bool texts_fit(native_ctx_t* c, std::initializer_list<uint32_t> texts) {
    for (uint32_t t : texts)
        if (gfx_string_length(c, t) < 0) return false;
    return true;
}

uint32_t draw_text(native_ctx_t* c, uint32_t text, uint32_t cell, uint16_t colour) {
    uint32_t next = cell;
    Text_DrawString(c, nullptr, text, cell, colour, &next);
    return next;
}

// The list scan of START and of a rescan: the first entry with a positive
// duration is cycled; a negative one ends the scan. D0 counts down per entry
// and A1 is where the scan stopped.
void scan_list(native_ctx_t* c, native_regs_t* r) {
    wr32(c, CHK_CYCLED, NO_ENTRY);
    wr16(c, CHK_CYCLE_FRAMES, 0);
    for (uint32_t k = 0; k < CHK_ENTRIES; k++) {
        const uint32_t e = CHK_LIST + CHK_ENTRY_SIZE * k;
        const int16_t duration = s16at(c, e + CHK_ENTRY_DURATION);
        if (duration == 0) continue;
        if (duration > 0) wr32(c, CHK_CYCLED, e);
        r->d[0] = CHK_ENTRIES - 1 - k;
        r->a[1] = e;
        return;
    }
    r->d[0] = SCAN_ALL_ZERO;
    r->a[1] = LIST_END;
}

uint32_t frame_of(native_ctx_t* c, uint32_t entry) {
    return rd32(c, rd32(c, entry + CHK_ENTRY_DEFINITION) + CHK_DEF_FRAME);
}

uint8_t bank_choice(native_ctx_t* c) { return rd8(c, CHK_BANK); }

// Whether the draw step of `entry` runs through without declining.
bool draw_fits(native_ctx_t* c, uint32_t entry) {
    if (!Sprite_FrameFits(c, frame_of(c, entry))) return false;
    const uint8_t bank = bank_choice(c);
    if (!texts_fit(c, {STR_BY})) return false;
    if (bank == 0) return texts_fit(c, {STR_BANK_FIXED});
    if (bank <= 3) return texts_fit(c, {STR_BANK, STR_BANK_END});
    if (bank == 4) return texts_fit(c, {STR_BANK_LAST});
    return true;
}

void show_information(native_ctx_t* c, uint32_t f) {
    const uint16_t x = rd16(c, CHK_INFO_BOX), y = rd16(c, CHK_INFO_BOX + 2);
    Gfx_DrawHex(c, f, 6, svc_cell(y + 1u, x + INFO_COLUMN), NUMBER_COLOUR);
    uint32_t at = Gfx_DrawDecimal(c, rd16(c, f + 2), 2, svc_cell(y + 2u, x + INFO_COLUMN), NUMBER_COLOUR);
    at = draw_text(c, STR_BY, at, BY_COLOUR);
    Gfx_DrawDecimal(c, rd16(c, f), 2, at, NUMBER_COLOUR);
    at = Gfx_DrawHex(c, rd16(c, f + 6), 2, svc_cell(y + 3u, x + INFO_COLUMN), NUMBER_COLOUR);
    const uint8_t bank = bank_choice(c);
    if (bank == 0) {
        draw_text(c, STR_BANK_FIXED, at, BANK_FIXED_COLOUR);
    } else if (bank <= 3) {
        at = draw_text(c, STR_BANK, at, BANK_COLOUR);
        at = Gfx_DrawHex(c, bank, 1, at, BANK_COLOUR);
        draw_text(c, STR_BANK_END, at, BANK_COLOUR);
    } else if (bank == 4) {
        draw_text(c, STR_BANK_LAST, at, BANK_LAST_COLOUR);
    }
}

// Draws the entry's frame (and the rectangle behind it) on the object and
// shows what the frame is made of. Registers: those of the last sprite draw,
// A1 = the entry.
void draw_step(native_ctx_t* c, native_regs_t* r, uint32_t entry) {
    const uint32_t obj = r->a[0];
    const uint32_t f = frame_of(c, entry);
    const uint8_t options = rd8(c, CHK_OPTIONS);
    wr8(c, obj + OBJ_FLIP, rd8(c, entry + CHK_ENTRY_FLIP));
    uint16_t x = uint16_t(rd16(c, CHK_X) + rd16(c, entry + CHK_ENTRY_DX));
    uint16_t y = uint16_t(rd16(c, CHK_Y) + rd16(c, entry + CHK_ENTRY_DY));
    if (options & CHK_OPT_ZOOM) {
        x = uint16_t(x + ZOOM_INSET);
        y = uint16_t(y + ZOOM_INSET);
        const uint16_t w = rd16(c, f + 2) & WIDTH_BITS;
        const int32_t width = int32_t(int16_t(uint16_t(w << 3))) >> 3;
        x = uint16_t(x - uint16_t((width * int32_t(255 - rd8(c, obj + ZOOM_X))) >> 5));
        const uint32_t height = uint16_t(rd16(c, f) * 8);
        y = uint16_t(y - uint16_t((height * uint32_t(255 - rd8(c, obj + ZOOM_Y))) >> 8));
    }
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, y);
    if (options & CHK_OPT_RECT) {
        wr32(c, CHK_RECT_FRAME, rd32(c, f));
        wr8(c, obj + OBJ_COLOUR, 0);
        wr32(c, obj + OBJ_FRAME, CHK_RECT_FRAME);
        Obj_DrawSprite_Regs(c, r, obj);
    }
    wr8(c, obj + OBJ_COLOUR, rd8(c, entry + CHK_ENTRY_COLOUR));
    wr32(c, obj + OBJ_FRAME, f);
    Obj_DrawSprite_Regs(c, r, obj);
    r->a[1] = entry;

    show_information(c, f);
    Tst_SwatchColours(c, FRAME_PALETTES + FRAME_PALETTE_SIZE * (rd16(c, f + 6) & 0xFF));
    const uint32_t blink = rd32(c, CHK_BLINK);
    wr32(c, PAL_BLINK, blink);
    wr32(c, CHK_BLINK, blink ^ BLINK_FLIP);
}

// Palette bank list (choice + 1) mod 6, through the game's loader with its
// registers kept.
int load_bank(native_ctx_t* c, const native_regs_t* r) {
    native_regs_t scratch = *r;
    scratch.d[0] = uint32_t(bank_choice(c)) + 1;
    return Fn_0014E8(c, &scratch);
}

bool bank_fits(native_ctx_t* c) { return Pal_BankListFits(c, PAL_BANK_TABLE_A, uint8_t(bank_choice(c) + 1) % 6); }

}  // namespace

int Fn_0910CC(native_ctx_t* c, native_regs_t* r) {
    if (!bank_fits(c) || !texts_fit(c, {CHK_ROM_TITLE})) return -1;
    const uint32_t s = r->a[7];

    for (uint32_t i = 0; i < GLYPH_BYTES; i++) wr8(c, CHAR_GLYPHS + i, rd8(c, ROM_GLYPHS + i));
    // Characters 7-14 are solid pens 1-8.
    for (uint32_t a = CHAR_PENS; a < CHAR_PENS_END; a += 4) wr32(c, a, PEN_LONG * (1 + (a - CHAR_PENS) / CHAR_BYTES));
    r->a[1] = CHAR_PENS_END;

    // The list survives leaving the checker: only the first visit empties it.
    const uint8_t flags = rd8(c, CHK_INIT_FLAGS);
    wr8(c, CHK_INIT_FLAGS, flags | 1);
    if (!(flags & 1)) {
        for (uint32_t k = 0; k < CHK_ENTRIES; k++) {
            const uint32_t e = CHK_LIST + CHK_ENTRY_SIZE * k;
            wr16(c, e + CHK_ENTRY_DURATION, 0xFFFF);
            wr32(c, e + CHK_ENTRY_DEFINITION, EMPTY_DEFINITION);
            wr16(c, e + CHK_ENTRY_DX, 0);
            wr16(c, e + CHK_ENTRY_DY, 0);
            wr16(c, e + CHK_ENTRY_FLIP, 0);
        }
    }
    const uint32_t cell = rd32(c, ROM_RECT_CELL);
    for (uint32_t i = 0; i < CHK_RECT_CELL_COUNT; i++) wr32(c, CHK_RECT_CELLS + 4 * i, cell);
    r->d[1] = cell;
    r->a[0] = CHK_RECT_CELLS + 4 * CHK_RECT_CELL_COUNT;

    load_bank(c, r);
    draw_text(c, CHK_ROM_TITLE, svc_cell(TITLE_ROW, TITLE_COLUMN), TITLE_COLOUR);

    // TRAP 1 with the request above the 68k exception frame; the status
    // word's slot is left as it was.
    wr32(c, s - 4, TASK_SLOT);
    wr32(c, s - 8, SLOT4_TASK);
    wr16(c, s - 10, TRAP_FORMAT);
    wr32(c, s - 14, TRAP_RETURN);
    native_regs_t k = *r;
    k.a[7] = s - 16;
    Kern_001E76(c, &k);
    r->d[0] = k.d[0];
    return 0;
}

int Fn_091466(native_ctx_t* c, native_regs_t* r) {
    if (!texts_fit(c, {r->a[1] + CHK_DEF_NAME, ROM_SEPARATOR})) return -1;
    const uint32_t cell = svc_cell(uint16_t(r->d[1]), uint16_t(r->d[2]));
    const uint32_t after_name = draw_text(c, r->a[1] + CHK_DEF_NAME, cell, NAME_COLOUR);
    r->d[0] = draw_text(c, ROM_SEPARATOR, cell + 2 * NAME_CELLS, NAME_COLOUR);
    // The clearing stops only at the separator's character: a name longer
    // than its 12 cells has run over it, and the game then clears on past the
    // row. Here the walk ends with the text layer and the interpreter takes over.
    const uint8_t separator = rd8(c, ROM_SEPARATOR);
    uint32_t at = after_name;
    while (rd8(c, at + 1) != separator) {
        if (at >= GFX_TEXT_END) return -1;
        wr16(c, at, 0);
        at += 2;
    }
    r->a[1] = at;
    return 0;
}

int Fn_091944(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr16(c, obj + OBJ_ZOOM, 0);
    scan_list(c, r);
    Obj_SetState(c, obj, CHK_STATE_MAIN);
    return 0;
}

int Fn_091984(native_ctx_t* c, native_regs_t* r) {
    // Decide where this frame goes before anything is written.
    const uint8_t options = rd8(c, CHK_OPTIONS);
    uint32_t shown = 0;
    bool rescan = true;
    if (!(options & CHK_OPT_CYCLE)) {
        const int16_t d = int16_t(s16at(c, CHK_CURSOR) - 1);
        if (d >= 0 && d < int16_t(CHK_ENTRIES)) shown = CHK_LIST + CHK_ENTRY_SIZE * uint32_t(d);
    } else if (int32_t(rd32(c, CHK_CYCLED)) > 0) {
        shown = rd32(c, CHK_CYCLED);
        rescan = false;
    }
    uint32_t next_entry = 0;
    if (shown && !rescan && int16_t(s16at(c, CHK_CYCLE_FRAMES) + 1) >= s16at(c, shown + CHK_ENTRY_DURATION)) {
        // The next entry with a non-zero duration; a negative one or the end
        // of the list starts the cycle again. The cap stops a walk from an
        // address that is not in the list.
        uint32_t e = shown + CHK_ENTRY_SIZE;
        for (uint32_t n = 0; e < LIST_END; n++, e += CHK_ENTRY_SIZE) {
            if (n == CHK_ENTRIES) return -1;
            const int16_t duration = s16at(c, e + CHK_ENTRY_DURATION);
            if (duration == 0) continue;
            if (duration > 0) next_entry = e;
            break;
        }
        rescan = next_entry == 0;
    }
    if (shown && !draw_fits(c, shown)) return -1;

    const uint8_t held = rd8(c, RAM_P2_HELD);
    auto move = [&](uint32_t at, int32_t by) { wr32(c, at, uint32_t(int32_t(rd32(c, at)) + by)); };
    if (!(held & TST_UP)) move(CHK_Y, -int32_t(STEP_2_PIXELS));
    if (!(held & TST_DOWN)) move(CHK_Y, STEP_2_PIXELS);
    if (!(held & TST_LEFT)) move(CHK_X, -int32_t(STEP_2_PIXELS));
    if (!(held & TST_RIGHT)) move(CHK_X, STEP_2_PIXELS);

    if (shown) draw_step(c, r, shown);
    if (options & CHK_OPT_CYCLE && shown) {
        const int16_t frames = int16_t(s16at(c, CHK_CYCLE_FRAMES) + 1);
        wr16(c, CHK_CYCLE_FRAMES, uint16_t(frames));
        if (frames < s16at(c, shown + CHK_ENTRY_DURATION)) return 0;
        wr16(c, CHK_CYCLE_FRAMES, 0);
        if (next_entry) {
            wr32(c, CHK_CYCLED, next_entry);
            r->a[1] = next_entry;
            return 0;
        }
    }
    if (rescan || !(options & CHK_OPT_CYCLE)) scan_list(c, r);
    return 0;
}

int Fn_091E2C(native_ctx_t* c, native_regs_t* r) { return load_bank(c, r); }

int Fn_091E42(native_ctx_t* c, native_regs_t* r) {
    if (!texts_fit(c, {STR_ON, STR_OFF, STR_ZOOM_ON, STR_ZOOM_OFF})) return -1;
    const uint8_t bit = uint8_t(1u << (rd16(c, CHK_OPTIONS_CURSOR) & 7));
    const uint8_t edges = rd8(c, RAM_P1_PRESSED);
    uint8_t options = rd8(c, CHK_OPTIONS);
    if (!(edges & TST_LEFT))
        options &= uint8_t(~bit);
    else if (!(edges & TST_RIGHT))
        options |= bit;
    wr8(c, CHK_OPTIONS, options);
    auto on_off = [&](uint32_t cell, bool on) {
        draw_text(c, on ? STR_ON : STR_OFF, cell, on ? ON_COLOUR : OFF_COLOUR);
    };
    on_off(svc_cell(2, LABEL_COLUMN), options & CHK_OPT_CYCLE);
    on_off(svc_cell(3, LABEL_COLUMN), options & CHK_OPT_RECT);
    draw_text(c, options & CHK_OPT_ZOOM ? STR_ZOOM_ON : STR_ZOOM_OFF, svc_cell(4, ZOOM_LABEL_COLUMN), ZOOM_COLOUR);
    r->d[1] = (options & CHK_OPT_ZOOM) ? 1 : 0;
    r->d[2] = TOGGLE_D2;
    r->d[3] = TOGGLE_D3;
    r->a[1] = svc_cell(2, LABEL_COLUMN);
    return 0;
}

int Fn_091EA4(native_ctx_t* c, native_regs_t* r) {
    const uint8_t edges = rd8(c, RAM_P1_PRESSED);
    if (!(edges & TST_RIGHT)) tq_set_low_word(&r->d[1], 1);
    if (!(edges & TST_LEFT)) tq_set_low_word(&r->d[1], 0);
    return 0;
}

int Fn_091EC2(native_ctx_t* c, native_regs_t* r) {
    const bool on = r->d[1] != 0;
    if (!texts_fit(c, {on ? STR_ON : STR_OFF})) return -1;
    draw_text(c, on ? STR_ON : STR_OFF, r->d[0], on ? ON_COLOUR : OFF_COLOUR);
    return 0;
}

int Fn_091F0C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t text = r->d[1] != 0 ? STR_ZOOM_ON : STR_ZOOM_OFF;
    if (!texts_fit(c, {text})) return -1;
    draw_text(c, text, r->d[0], ZOOM_COLOUR);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FIXED(0910CC, Fn_0910CC)
TQ_WRAP_FN(091466)
TQ_WRAP_FN(091944)
TQ_WRAP_FN(091984)
TQ_WRAP_FN(091E2C)
TQ_WRAP_FN(091E42)
TQ_WRAP_FN(091EA4)
TQ_WRAP_FN(091EC2)
TQ_WRAP_FN(091F0C)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FIXED(0910CC, "auto", TQ_MASKS_ARGS),
    TQ_ROW_FN(091466),
    TQ_ROW_FN(091944),
    TQ_ROW_FN(091984),
    TQ_ROW_FN(091E2C),
    TQ_ROW_FN(091E42),
    TQ_ROW_FN(091EA4),
    TQ_ROW_FN(091EC2),
    TQ_ROW_FN(091F0C),
};

}  // namespace

const tq_native_group_t tq_rows_fn_0910CC = {"fn_0910CC", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};

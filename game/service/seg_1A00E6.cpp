// The sound test. Its frame: LINK A6 with the row count at A6-12 and the
// volume at A6-8, then D2-D7 and A2-A4. D2 the cursor and later the prompt's
// choice, D3 the sound command last started (-1 none), D4 the row being
// drawn, D5 its colour, D6 the sound number, D7 the leave flag; A2 the text
// layer, A3 the volume word, A4 the text routine.
#include "game/service/seg_1A00E6.h"

#include <array>

#include "game/core/gfx.h"
#include "game/core/input.h"
#include "game/core/settings.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/service/fn_1A006C.h"
#include "game/service/seg_1A043C.h"
#include "game/service/service_page.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t LOCALS = 12;
constexpr uint32_t ROW_COUNT = 12, VOLUME = 8;  // below A6
constexpr uint32_t ROWS_SHOWN = 3;
// A row count beyond this is not the page's own.
constexpr int32_t MAX_ROWS = 64;

constexpr uint32_t TITLE_CELL = svc_cell(1, 14);
constexpr uint16_t TITLE_COLOUR = 10, TEXT_COLOUR = 7, CURSOR_COLOUR = 8;
constexpr uint32_t ROW_TABLE = 0x1A0206;
enum : uint16_t { ROW_SOUND = 6, ROW_VOLUME = 116, ROW_EXIT = 220 };
constexpr uint32_t NONE = 0xFFFFFFFF;
constexpr uint16_t VOLUME_MAX = 63;
constexpr uint32_t VOLUME_BAR_CELLS = 8;

constexpr uint32_t TITLE_FORMATS[] = {SVC_TEXT_SOUND_TITLE};
constexpr uint32_t FRAME_FORMATS[] = {SVC_TEXT_SOUND_FORMAT, SVC_TEXT_VOLUME_CAPTION, SVC_TEXT_VOLUME_LABEL,
                                      SVC_TEXT_EXIT};

uint32_t volume_word(native_ctx_t* c) { return ext_l(rd16(c, RAM_VOLUME)); }

uint32_t entry(native_ctx_t* c, native_regs_t* r) {
    // The entry's sound and the EEPROM reload cannot be taken back.
    if (!eeprom_reachable(c) || !svc_formats_fit(c, TITLE_FORMATS, 1)) return SVC_DECLINE;
    svc_enter_page(c, r, LOCALS);
    r->a[2] = GFX_TEXT_RAM;
    r->a[3] = RAM_VOLUME;
    r->a[4] = 0x005666;
    r->d[0] = ROWS_SHOWN;
    wr32(c, r->a[6] - ROW_COUNT, ROWS_SHOWN);
    r->d[6] = 0;
    r->d[2] = 0;
    r->d[3] = NONE;
    wr32(c, r->a[6] - VOLUME, 0);
    r->d[7] = 0;
    Gfx_ClearAllLayers(c);
    // The bar glyphs, copied in place.
    for (r->d[4] = 0; r->d[4] < 72; r->d[4]++)
        wr32(c, BAR_GLYPHS_CHAR_RAM + 4 * r->d[4], rd32(c, BAR_GLYPHS_ROM + 4 * r->d[4]));
    r->d[4] = 71;
    r->d[0] = 72;
    svc_sound(c, r, SOUND_SILENCE, false, 0x1A0138);
    // The command word stays pushed: the reload's return takes the slot the
    // sound call's return used.
    if (svc_reload_settings(c, r, 0x1A013E) < 0) return SVC_DECLINE;
    r->a[0] = volume_word(c);
    wr32(c, r->a[6] - VOLUME, r->a[0]);
    r->d[6] = 1;
    if (svc_print(c, r, TITLE_CELL, TITLE_COLOUR, SVC_TEXT_SOUND_TITLE, nullptr, 0, 0x1A015A) < 0) return SVC_DECLINE;
    r->a[7] += 12;
    return SOUND_TEST_WAIT;
}

// Leaving a row stops what the page started; the volume row starts the tone.
void moved(native_ctx_t* c, native_regs_t* r, uint32_t stop_ret, uint32_t tone_ret) {
    if (r->d[3] != NONE) {
        svc_sound(c, r, uint16_t(r->d[3]), true, stop_ret);
        r->a[7] += 2;
    }
    if (r->d[2] == 1) {
        svc_sound(c, r, SOUND_TEST_TONE, false, tone_ret);
        r->a[7] += 2;
        r->d[3] = SOUND_TEST_TONE;
    } else {
        r->d[3] = NONE;
    }
}

// A value the 68k keeps in a long local after the adjust.

int draw_rows(native_ctx_t* c, native_regs_t* r, uint32_t rows) {
    for (r->d[4] = 0; r->d[4] < rows; r->d[4]++) {
        const bool cursor = r->d[4] == r->d[2];
        r->d[5] = cursor ? CURSOR_COLOUR : TEXT_COLOUR;
        const uint16_t colour = uint16_t(r->d[5]);
        r->d[0] = r->d[4] - 2;
        const uint16_t w = rd16(c, ROW_TABLE + 2 * r->d[4]);
        tq_set_low_word(&r->d[0], w);
        if (w == ROW_SOUND) {
            if (cursor) {
                const uint16_t last = rd16(c, ROM_SND_LAST);
                tq_set_low_word(&r->d[6], svc_adjust(c, r, RAM_P1_HELD, uint16_t(r->d[6]), 1, last, 0x1A022E));
                if ((rd8(c, RAM_P1_PRESSED) & SVC_EDGE_SELECT) == 0) {
                    if (r->d[3] != NONE) {
                        svc_sound(c, r, uint16_t(r->d[3]), true, 0x1A0250);
                        r->a[7] += 2;
                    }
                    svc_sound(c, r, uint16_t(r->d[6]), false, 0x1A025A);
                    r->a[7] += 2;
                    r->d[3] = r->d[6];
                }
            }
            const uint32_t number[] = {r->d[6]};
            if (svc_print(c, r, svc_cell(8, 7), colour, SVC_TEXT_SOUND_FORMAT, number, 1, 0x1A0272) < 0) return -1;
            r->a[7] += 14;
        } else if (w == ROW_VOLUME) {
            const uint32_t at = r->a[6] - VOLUME;
            if (cursor)
                wr32(c, at, ext_l(svc_adjust(c, r, RAM_P1_HELD, uint16_t(rd32(c, at)), 0, VOLUME_MAX, 0x1A029C)));
            if (svc_print(c, r, svc_cell(10, 20), colour, SVC_TEXT_VOLUME_CAPTION, nullptr, 0, 0x1A02B8) < 0) return -1;
            if (svc_print(c, r, svc_cell(11, 7), colour, SVC_TEXT_VOLUME_LABEL, nullptr, 0, 0x1A02CA) < 0) return -1;
            if (svc_bar(c, r, svc_cell(11, 20), rd32(c, at), VOLUME_BAR_CELLS, colour, 0x1A02DC) < 0) return -1;
            r->a[7] += 34;
        } else if (w == ROW_EXIT) {
            if (cursor && (rd8(c, RAM_P1_PRESSED) & SVC_EDGE_SELECT) == 0) r->d[7] = 1;
            if (svc_print(c, r, svc_cell(19, 7), colour, SVC_TEXT_EXIT, nullptr, 0, 0x1A0306) < 0) return -1;
            r->a[7] += 10;
        }
    }
    return 0;
}

uint32_t frame(native_ctx_t* c, native_regs_t* r) {
    // Every decline is settled here, before the frame's first sound.
    const int32_t rows = int32_t(rd32(c, r->a[6] - ROW_COUNT));
    if (rows > MAX_ROWS || !svc_formats_fit(c, FRAME_FORMATS, std::size(FRAME_FORMATS))) return SVC_DECLINE;
    const uint8_t edges = rd8(c, RAM_P1_PRESSED);
    if (!(edges & SVC_EDGE_NEXT)) {
        r->d[2] = int32_t(r->d[2] + 1) >= rows ? 0 : r->d[2] + 1;
        moved(c, r, 0x1A018C, 0x1A019E);
    }
    if (!(edges & SVC_EDGE_PREV)) {
        r->d[2] = int32_t(r->d[2] - 1) < 0 ? uint32_t(rows - 1) : r->d[2] - 1;
        moved(c, r, 0x1A01CA, 0x1A01DC);
    }
    if (draw_rows(c, r, rows < 0 ? 0 : uint32_t(rows)) < 0) return SVC_DECLINE;
    const uint16_t volume = uint16_t(rd32(c, r->a[6] - VOLUME));
    wr16(c, RAM_VOLUME, volume);
    r->d[0] = ext_l(volume);
    svc_volume(c, r, volume, 0x1A032A);
    r->a[7] += 8;
    if (uint16_t(r->d[7]) == 0) return SOUND_TEST_WAIT;
    if (r->d[3] != NONE) {
        svc_sound(c, r, uint16_t(r->d[3]), true, 0x1A0340);
        r->a[7] += 2;
    }
    Gfx_ClearAllLayers(c);
    return SOUND_TEST_PROMPT_WAIT;
}

uint32_t prompt(native_ctx_t* c, native_regs_t* r) {
    if (svc_prompt_screen(c, r, SVC_TEXT_SOUND_TITLE, {0x1A035E, 0x1A036E, 0x1A037E}) < 0) return SVC_DECLINE;
    r->d[2] = 0;
    r->d[7] = 0;
    return SOUND_TEST_CHOICE_WAIT;
}

uint32_t choice(native_ctx_t* c, native_regs_t* r) {
    const svc_prompt_t p = {0x1A03AA, 0x1A03BE, 0x1A03D6, 0x1A03F8};
    if (svc_prompt_frame(c, r, &r->d[2], &r->d[7], p) < 0) return SVC_DECLINE;
    if (uint16_t(r->d[7]) == 0) return SOUND_TEST_CHOICE_WAIT;
    if (r->d[2] == 1) {
        // Dropping the volume reads the EEPROM again; the page must then return natively.
        if (!svc_returns_to_menu(c, r, SOUND_SELECTOR_BACK)) return SVC_DECLINE;
        r->d[2] = 0;
        if (svc_reload_settings(c, r, 0x1A042E) < 0) return SVC_DECLINE;
        return svc_leave_page(c, r);
    }
    // Keeping it: the save is written here, and the 68k code, run from the
    // prompt again, repeats it (the EEPROM rewrites only words that differ)
    // and returns.
    tq_set_low_word(&r->d[0], rd16(c, RAM_VOLUME));
    wr8(c, RAM_SETTINGS + SET_BYTE_14, uint8_t(r->d[0]));
    svc_save_settings(c, r, 0x1A0422);
    return SVC_DECLINE;
}

uint32_t selector(native_ctx_t* c, native_regs_t* r) {
    svc_glyphs(c, r, 0x1A0946);
    constexpr uint8_t EXTENDED_BUTTON = 0x02;
    const uint8_t held = rd8(c, RAM_COIN_HELD) & EXTENDED_BUTTON;
    tq_set_low_byte(&r->d[0], held);
    if (held) return svc_call(c, r, SOUND_TEST_ENTRY, SOUND_SELECTOR_BACK);
    return svc_call(c, r, EXT_SOUND_ENTRY, SOUND_SELECTOR_BACK_EXT);
}

}  // namespace

uint32_t Seg_1A00E6(native_ctx_t* c, native_regs_t* regs, uint32_t pc) {
    native_regs_t r = *regs;
    uint32_t next = SVC_DECLINE;
    if (pc == SOUND_TEST_ENTRY) next = entry(c, &r);
    else if (pc == SOUND_TEST_FRAME) next = frame(c, &r);
    else if (pc == SOUND_TEST_PROMPT) next = prompt(c, &r);
    else if (pc == SOUND_TEST_CHOICE) next = choice(c, &r);
    if (next == SVC_DECLINE) return SVC_DECLINE;
    *regs = r;
    return next;
}

uint32_t Seg_1A0942(native_ctx_t* c, native_regs_t* regs, uint32_t pc) {
    native_regs_t r = *regs;
    uint32_t next = SVC_DECLINE;
    if (pc == SOUND_SELECTOR) next = selector(c, &r);
    else if (pc == SOUND_SELECTOR_BACK || pc == SOUND_SELECTOR_BACK_EXT) next = svc_return(c, &r);
    if (next == SVC_DECLINE) return SVC_DECLINE;
    *regs = r;
    return next;
}

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_SEG(1A00E6, "1A00E6 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(1A0168, "1A00E6 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(1A034E, "seg_1A00E6", TQ_MASKS_NONE),
    TQ_ROW_SEG(1A0390, "seg_1A00E6", TQ_MASKS_NONE),
    TQ_ROW_SEG(1A0942, "seg_1A0942", TQ_MASKS_NONE),
    TQ_ROW_SEG(1A0956, "seg_1A0942", TQ_MASKS_NONE),
    TQ_ROW_SEG(1A095C, "seg_1A0942", TQ_MASKS_NONE),
};
constexpr tq_seg_group_t SEGS[] = {{SOUND_TEST_ENTRY, Seg_1A00E6}, {SOUND_SELECTOR, Seg_1A0942}};

}  // namespace

const tq_native_group_t tq_rows_seg_1A00E6 = {"seg_1A00E6", TQ_SUB_SERVICE, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};

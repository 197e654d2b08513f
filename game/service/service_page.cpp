// The service pages' calls into the game's subroutines, prompt and save.
#include "game/service/service_page.h"

#include "game/bosses/hand_coded_1/fn_19FFF0.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/settings.h"
#include "game/core/sound_cmd.h"
#include "game/service/fn_19F684.h"
#include "game/service/fn_1A006C.h"
#include "game/service/fn_1A1BA6.h"
#include "native/tq_wrappers.h"

namespace {

// Lets native pages call game routines while keeping the 68k stack as the original calls would.
// The call helpers push arguments last to first, store the return address below them and run the
// native routine; svc_adjust and svc_save_settings clean up after themselves, while the others
// that push arguments leave them for the page to pop, often several calls at once. A page is
// bracketed by svc_enter_page and svc_leave_page, draws its prompt once with svc_prompt_screen,
// then runs svc_prompt_frame each frame until it is confirmed. A result of -1 means the page must
// decline.
constexpr uint32_t PROMPT_CAPTION = 0x1A20CC;
constexpr uint32_t PROMPT_LINE = 0x1A20ED, FIRST_CHOICE = 0x1A20FA, SECOND_CHOICE = 0x1A20FE;
// The first choice shares the prompt line's cell, so its highlight is drawn over the line itself.
constexpr uint32_t PROMPT_CELL = svc_cell(15, 14), SECOND_CHOICE_CELL = svc_cell(15, 24);
constexpr uint16_t PROMPT_COLOUR = 7, HIGHLIGHT_COLOUR = 8;
// Jump-table words of the prompt's switch: offsets of its two cases.
constexpr uint16_t CASE_FIRST = 4, CASE_SECOND = 20;

// The save sequence's own calls, made from the kernel subroutine that holds it.
constexpr uint32_t SAVE_SUM_SETTINGS_RETURN = 0x004E00, SAVE_SUM_HISCORES_RETURN = 0x004E0C;
constexpr uint32_t SAVE_WRITE_RETURN = 0x004E14;

// The formatter's buffer on the stack.
constexpr uint32_t PRINT_BUFFER_BYTES = 64;

// JSR to a register-form routine that reads its arguments above the return
// address and leaves A7 to the caller.
int jsr(native_ctx_t* c, native_regs_t* r, int (*fn)(native_ctx_t*, native_regs_t*), uint32_t ret) {
    // A7 is put back from this copy whatever fn does to it, which drops the return address but
    // keeps the arguments above it.
    const uint32_t a7 = r->a[7];
    wr32(c, a7 - 4, ret);
    r->a[7] = a7 - 4;
    const int result = fn(c, r);
    r->a[7] = a7;
    return result;
}

}  // namespace

void svc_push_long(native_ctx_t* c, native_regs_t* r, uint32_t v) {
    r->a[7] -= 4;
    wr32(c, r->a[7], v);
}

void svc_push_word(native_ctx_t* c, native_regs_t* r, uint16_t v) {
    r->a[7] -= 2;
    wr16(c, r->a[7], v);
}

// Leaves 10 bytes of arguments for the caller to pop. The routine runs on a register copy, so only
// D0 changes: it receives the cell where a following text can continue.
int svc_draw_text(native_ctx_t* c, native_regs_t* r, uint32_t text, uint32_t cell, uint16_t colour, uint32_t ret) {
    svc_push_word(c, r, colour);
    svc_push_long(c, r, cell);
    svc_push_long(c, r, text);
    wr32(c, r->a[7] - 4, ret);
    native_regs_t call = *r;
    call.a[7] = r->a[7] - 4;
    uint32_t next = 0;
    if (Text_DrawString(c, &call, text, cell, colour, &next) < 0) return -1;
    r->d[0] = next;
    return 0;
}

uint16_t svc_adjust(native_ctx_t* c, native_regs_t* r, uint32_t input, uint16_t value, uint16_t lo, uint16_t hi,
                    uint32_t ret) {
    // The input byte is sign-extended before its low word is pushed, so 0xFE goes out as 0xFFFE.
    r->d[0] = extb_l(rd8(c, input));
    svc_push_word(c, r, 1);
    svc_push_word(c, r, hi);
    svc_push_word(c, r, lo);
    svc_push_word(c, r, value);
    svc_push_word(c, r, uint16_t(r->d[0]));
    jsr(c, r, Fn_19FFF0, ret);
    r->a[7] += 10;
    // Only the low word is the result; a caller holding a long must merge it in, as
    // svc_prompt_frame does.
    return uint16_t(r->d[0]);
}

int svc_print(native_ctx_t* c, native_regs_t* r, uint32_t cell, uint16_t colour, uint32_t format,
              const uint32_t* args, uint32_t n_args, uint32_t ret) {
    for (uint32_t i = 0; i < n_args; i++) svc_push_long(c, r, args[i]);
    svc_push_long(c, r, format);
    svc_push_word(c, r, colour);
    svc_push_long(c, r, cell);
    const uint32_t x = r->a[7];
    wr32(c, x - 4, ret);
    // A7 is not restored here as in jsr(): the callers' pops rely on Fn_1A1BA6 taking the return
    // address off itself. What remains is 10 bytes plus 4 for each argument, so 14 for one.
    r->a[7] = x - 4;
    if (Fn_1A1BA6(c, r) < 0) return -1;
    // A text long enough to overwrite the return address sends the 68k elsewhere.
    return rd32(c, x - 4) == ret ? 0 : -1;
}

int svc_label(native_ctx_t* c, native_regs_t* r, uint32_t setting, uint32_t cell, uint16_t mask, uint32_t ret) {
    svc_push_word(c, r, mask);
    svc_push_long(c, r, cell);
    svc_push_long(c, r, setting);
    return jsr(c, r, Fn_19F684, ret);
}

int svc_bar(native_ctx_t* c, native_regs_t* r, uint32_t first, uint32_t value, uint32_t cells, uint16_t colour,
            uint32_t ret) {
    svc_push_word(c, r, colour);
    svc_push_long(c, r, cells);
    svc_push_long(c, r, value);
    svc_push_long(c, r, first);
    return jsr(c, r, Fn_1A0086, ret);
}

void svc_glyphs(native_ctx_t* c, native_regs_t* r, uint32_t ret) { jsr(c, r, Fn_1A006C, ret); }

void svc_sound(native_ctx_t* c, native_regs_t* r, uint16_t command, bool forced, uint32_t ret) {
    svc_push_word(c, r, command);
    wr32(c, r->a[7] - 4, ret);
    if (forced) Sound_PlayCmdForced(c, int16_t(command));
    else Sound_PlayCmd(c, int16_t(command));
}

void svc_volume(native_ctx_t* c, native_regs_t* r, uint16_t volume, uint32_t ret) {
    for (int i = 0; i < 4; i++) svc_push_word(c, r, volume);
    wr32(c, r->a[7] - 4, ret);
    const uint8_t v = uint8_t(volume);
    Sound_SetVolume(c, v, v, v, v);
}

void svc_voice_level(native_ctx_t* c, native_regs_t* r, uint16_t level, uint16_t voice, uint16_t sound,
                     uint32_t ret) {
    svc_push_word(c, r, level);
    svc_push_word(c, r, voice);
    svc_push_word(c, r, sound);
    jsr(c, r, Fn_003FD8, ret);
}

// Lets a page find out that a text cannot be drawn before it drives the EEPROM, while declining
// still has no side effects. An empty list passes.
bool svc_texts_fit(native_ctx_t* c, const uint32_t* texts, uint32_t n) {
    for (uint32_t i = 0; i < n; i++)
        if (gfx_string_length(c, texts[i]) < 0) return false;
    return true;
}

bool svc_formats_fit(native_ctx_t* c, const uint32_t* formats, uint32_t n) {
    for (uint32_t i = 0; i < n; i++)
        if (!Formatter_NumericFits(c, formats[i], PRINT_BUFFER_BYTES)) return false;
    return true;
}

int svc_reload_settings(native_ctx_t* c, native_regs_t* r, uint32_t ret) {
    // Checked before the stack or the ports are touched, so this failure changes nothing.
    if (!eeprom_reachable(c)) return -1;
    // The routine keeps A2 below its return address.
    const uint32_t a7 = r->a[7];
    wr32(c, a7 - 4, ret);
    wr32(c, a7 - 8, r->a[2]);
    r->a[7] = a7 - 8;
    const int result = Fn_004D06(c, r);
    r->a[7] = a7;
    return result;
}

int svc_hiscore_defaults(native_ctx_t* c, native_regs_t* r, uint32_t ret) {
    if (!eeprom_reachable(c)) return -1;
    return jsr(c, r, Fn_00509A, ret);
}

int svc_save_settings(native_ctx_t* c, native_regs_t* r, uint32_t ret) {
    if (!eeprom_reachable(c)) return -1;
    svc_push_long(c, r, ret);
    svc_push_long(c, r, r->a[2]);
    r->a[2] = RAM_SETTINGS;
    svc_push_long(c, r, SETTINGS_BYTES);
    svc_push_long(c, r, RAM_SETTINGS);
    // Fn_004BD2 goes over both blocks, settings first, before Fn_0046C0 is called to write; keep
    // that order.
    jsr(c, r, Fn_004BD2, SAVE_SUM_SETTINGS_RETURN);
    svc_push_long(c, r, HISCORE_BLOCK_BYTES);
    svc_push_long(c, r, RAM_HISCORE_IMAGE);
    jsr(c, r, Fn_004BD2, SAVE_SUM_HISCORES_RETURN);
    svc_push_long(c, r, RAM_SETTINGS);
    if (jsr(c, r, Fn_0046C0, SAVE_WRITE_RETURN) < 0) return -1;
    // Drops the two address and length pairs and the write's address, 8 + 8 + 4 bytes. The saved
    // A2 is then on top, with the return address above it.
    r->a[7] += 20;
    // A failed write: the failure screen goes with the decline, but the two
    // output latches it clears on the way stay cleared; the interpreter then
    // repeats the save and shows the failure itself.
    if (r->d[0] != 0) {
        wr8(c, HW_IO_LATCH1, 0);
        wr8(c, HW_IO_LATCH5, 0);
        return -1;
    }
    r->a[2] = rd32(c, r->a[7]);
    r->a[7] += 8;
    return 0;
}

constexpr uint32_t PAGE_SAVES = 9;  // D2-D7, A2-A4

// Mirrors LINK A6 followed by MOVEM. With 10 bytes of locals A7 ends at A6 - 46, where D2 is
// stored; the page's return address is at A6 + 4.
void svc_enter_page(native_ctx_t* c, native_regs_t* r, uint32_t locals) {
    svc_push_long(c, r, r->a[6]);
    r->a[6] = r->a[7];
    r->a[7] -= locals + 4 * PAGE_SAVES;
    const uint32_t saves[PAGE_SAVES] = {r->d[2], r->d[3], r->d[4], r->d[5], r->d[6],
                                        r->d[7], r->a[2], r->a[3], r->a[4]};
    for (uint32_t i = 0; i < PAGE_SAVES; i++) wr32(c, r->a[7] + 4 * i, saves[i]);
}

uint32_t svc_leave_page(native_ctx_t* c, native_regs_t* r) {
    Gfx_ClearAllLayers(c);
    // The registers are read relative to A7, so the page must have popped every argument by now.
    // A7 itself is then recovered from A6.
    for (uint32_t i = 0; i < 6; i++) r->d[2 + i] = rd32(c, r->a[7] + 4 * i);
    for (uint32_t i = 0; i < 3; i++) r->a[2 + i] = rd32(c, r->a[7] + 24 + 4 * i);
    r->a[7] = r->a[6];
    r->a[6] = rd32(c, r->a[7]);
    r->a[7] += 4;
    return svc_return(c, r);
}

// Needs A6 to still be the page's frame. With SVC_PAGE_RETURN the menu must be the direct caller;
// with another address, the page must return there and the long above must lead back to the menu.
// Pages ask this before touching the EEPROM, since they should not decline afterwards.
bool svc_returns_to_menu(native_ctx_t* c, const native_regs_t* r, uint32_t ret) {
    const uint32_t above = r->a[6] + 4;
    if (ret == SVC_PAGE_RETURN) return rd32(c, above) == SVC_PAGE_RETURN;
    return rd32(c, above) == ret && rd32(c, above + 4) == SVC_PAGE_RETURN;
}

uint32_t svc_call(native_ctx_t* c, native_regs_t* r, uint32_t target, uint32_t ret) {
    svc_push_long(c, r, ret);
    return Seg_Run(c, r, target);
}

uint32_t svc_return(native_ctx_t* c, native_regs_t* r) {
    const uint32_t ret = rd32(c, r->a[7]);
    r->a[7] += 4;
    return Seg_Run(c, r, ret);
}

int svc_prompt_screen(native_ctx_t* c, native_regs_t* r, uint32_t title, const uint32_t (&rets)[3]) {
    const uint32_t texts[] = {title, PROMPT_CAPTION, SVC_PROMPT_QUESTION};
    const uint32_t cells[] = {svc_cell(1, 14), svc_cell(6, 11), svc_cell(8, 14)};
    const uint16_t colours[] = {10, PROMPT_COLOUR, PROMPT_COLOUR};
    for (uint32_t i = 0; i < 3; i++)
        if (svc_draw_text(c, r, texts[i], cells[i], colours[i], rets[i]) < 0) return -1;
    // Three draws of 10 bytes each are popped together.
    r->a[7] += 30;
    return 0;
}

int svc_prompt_frame(native_ctx_t* c, native_regs_t* r, uint32_t* k, uint32_t* confirm, const svc_prompt_t& p) {
    tq_set_low_word(k, svc_adjust(c, r, RAM_P1_HELD, uint16_t(*k), 0, 1, p.adjust_ret));
    r->d[0] = *k;
    // Redrawing the whole line in the plain colour each frame removes the previous highlight
    // before the new one is drawn.
    if (svc_draw_text(c, r, PROMPT_LINE, PROMPT_CELL, PROMPT_COLOUR, p.line_ret) < 0) return -1;
    r->a[7] += 10;
    r->d[0] = *k - 1;
    if (*k <= 1) {
        bool first = *k == 0, second = *k == 1;
        if (p.highlight_table) {
            // The index is one less than the choice: choice 0 reads the word 2 bytes before the
            // table address and choice 1 the word at it. The test above keeps other choices from
            // reading further.
            const uint16_t w = rd16(c, p.highlight_table + 2 * (*k - 1));
            tq_set_low_word(&r->d[0], w);
            first = w == CASE_FIRST;
            second = w == CASE_SECOND;
        }
        // A table word that is neither case draws nothing; nothing was pushed either.
        if (first || second) {
            const int drawn = first ? svc_draw_text(c, r, FIRST_CHOICE, PROMPT_CELL, HIGHLIGHT_COLOUR, p.highlight_ret)
                                    : svc_draw_text(c, r, SECOND_CHOICE, SECOND_CHOICE_CELL, HIGHLIGHT_COLOUR,
                                                    p.highlight_ret);
            if (drawn < 0) return -1;
            r->a[7] += 10;
        }
    }
    const uint8_t select = rd8(c, RAM_P1_PRESSED) & SVC_EDGE_SELECT;
    // A clear bit is a press. The flag is only set here, never cleared, so the page must start it
    // at 0.
    if (select == 0) *confirm = 1;
    tq_set_low_byte(&r->d[0], select);
    return 0;
}

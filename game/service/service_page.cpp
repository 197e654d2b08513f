// The service pages' calls into the game's subroutines, prompt and save.
#include "game/service/service_page.h"

#include "game/core/gfx.h"
#include "game/core/settings.h"
#include "game/service/fn_19FFF0.h"
#include "game/service/fn_1A1BA6.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t PROMPT_LINE = 0x1A20ED, FIRST_CHOICE = 0x1A20FA, SECOND_CHOICE = 0x1A20FE;
constexpr uint32_t PROMPT_CELL = svc_cell(15, 14), SECOND_CHOICE_CELL = svc_cell(15, 24);
constexpr uint16_t PROMPT_COLOUR = 7, HIGHLIGHT_COLOUR = 8;
// Jump-table words of the prompt's switch: offsets of its two cases.
constexpr uint16_t CASE_FIRST = 4, CASE_SECOND = 20;

// The save sequence's own calls, made from the kernel subroutine that holds it.
constexpr uint32_t SAVE_SUM_SETTINGS_RETURN = 0x004E00, SAVE_SUM_HISCORES_RETURN = 0x004E0C;
constexpr uint32_t SAVE_WRITE_RETURN = 0x004E14;

// JSR to a register-form routine that reads its arguments above the return
// address and leaves A7 to the caller.
int jsr(native_ctx_t* c, native_regs_t* r, int (*fn)(native_ctx_t*, native_regs_t*), uint32_t ret) {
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
    r->d[0] = uint32_t(int32_t(int8_t(rd8(c, input))));
    svc_push_word(c, r, 1);
    svc_push_word(c, r, hi);
    svc_push_word(c, r, lo);
    svc_push_word(c, r, value);
    svc_push_word(c, r, uint16_t(r->d[0]));
    jsr(c, r, Fn_19FFF0, ret);
    r->a[7] += 10;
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
    r->a[7] = x - 4;
    if (Fn_1A1BA6(c, r) < 0) return -1;
    // A text long enough to overwrite the return address sends the 68k elsewhere.
    return rd32(c, x - 4) == ret ? 0 : -1;
}

int svc_reload_settings(native_ctx_t* c, native_regs_t* r, uint32_t ret) {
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
    jsr(c, r, Fn_004BD2, SAVE_SUM_SETTINGS_RETURN);
    svc_push_long(c, r, HISCORE_BLOCK_BYTES);
    svc_push_long(c, r, RAM_HISCORE_IMAGE);
    jsr(c, r, Fn_004BD2, SAVE_SUM_HISCORES_RETURN);
    svc_push_long(c, r, RAM_SETTINGS);
    if (jsr(c, r, Fn_0046C0, SAVE_WRITE_RETURN) < 0) return -1;
    r->a[7] += 20;
    // A failed write: the failure screen and the latches are left to the
    // interpreter, which repeats the save.
    if (r->d[0] != 0) return -1;
    r->a[2] = rd32(c, r->a[7]);
    r->a[7] += 8;
    return 0;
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

int svc_prompt_frame(native_ctx_t* c, native_regs_t* r, uint32_t* k, uint32_t* confirm, const svc_prompt_t& p) {
    tq_set_low_word(k, svc_adjust(c, r, SVC_P1_HELD, uint16_t(*k), 0, 1, p.adjust_ret));
    r->d[0] = *k;
    if (svc_draw_text(c, r, PROMPT_LINE, PROMPT_CELL, PROMPT_COLOUR, p.line_ret) < 0) return -1;
    r->a[7] += 10;
    r->d[0] = *k - 1;
    if (*k <= 1) {
        bool first = *k == 0, second = *k == 1;
        if (p.highlight_table) {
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
    const uint8_t select = rd8(c, SVC_P1_EDGES) & SVC_EDGE_SELECT;
    if (select == 0) *confirm = 1;
    tq_set_low_byte(&r->d[0], select);
    return 0;
}

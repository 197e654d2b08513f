// The confirmation pages, one routine over the table of the three. Their
// frame: D2, D3, A2 and A3 saved on top of the return address; D2 the
// choice, D3 the confirm flag, A2 the text routine, A3 the text layer.
#include "game/service/seg_1A095E.h"

#include <array>

#include "game/core/gfx.h"
#include "game/service/service_page.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t CAPTION_CELL = svc_cell(8, 14);
constexpr uint16_t TITLE_COLOUR = 10, CAPTION_COLOUR = 7;
constexpr uint32_t FRAME_BYTES = 16;

enum class action_t { decline, leave, reload_then_leave, hiscore_defaults_then_leave };

struct page_t {
    uint32_t entry, wait, frame;
    uint32_t title, title_cell, title_ret;
    uint32_t caption_ret;
    uint32_t entry_reload_ret;  // 0: the page does not reload the settings at entry
    svc_prompt_t prompt;
    action_t first;
    uint32_t first_ret;
    action_t second;
    uint32_t second_ret;
};

constexpr page_t HISCORE_RESET = {
    HISCORE_RESET_ENTRY, HISCORE_RESET_WAIT, HISCORE_RESET_FRAME, 0x1A2136, svc_cell(1, 13), 0x1A098E, 0x1A099E,
    0x1A097E, {0x1A09C6, 0x1A09DA, 0x1A09F2, 0x1A0A14}, action_t::hiscore_defaults_then_leave, 0x1A0A36,
    action_t::reload_then_leave, 0x1A0A42,
};
constexpr page_t SETTINGS_CONFIRM = {
    SETTINGS_CONFIRM_ENTRY, SETTINGS_CONFIRM_WAIT, SETTINGS_CONFIRM_FRAME, 0x1A233E, svc_cell(1, 13), 0x1A1880,
    0x1A1890, 0, {0x1A18B6, 0x1A18CC, 0x1A18E4, 0x1A1906}, action_t::decline, 0,
    action_t::reload_then_leave, 0x1A1934,
};
constexpr page_t EXIT_CONFIRM = {
    EXIT_CONFIRM_ENTRY, EXIT_CONFIRM_WAIT, EXIT_CONFIRM_FRAME, 0x1A20C7, svc_cell(1, 18), 0x1A196E, 0x1A197E, 0,
    {0x1A19A6, 0x1A19BA, 0x1A19D2, 0x1A19F4}, action_t::decline, 0, action_t::leave, 0,
};

uint32_t page_entry(native_ctx_t* c, native_regs_t* r, const page_t& p) {
    // movem.l d2-d3/a2-a3,-(a7)
    const uint32_t saves[] = {r->d[2], r->d[3], r->a[2], r->a[3]};
    r->a[7] -= FRAME_BYTES;
    for (uint32_t i = 0; i < std::size(saves); i++) wr32(c, r->a[7] + 4 * i, saves[i]);
    r->d[2] = 0;
    r->d[3] = 0;
    r->a[2] = 0x005666;
    r->a[3] = GFX_TEXT_RAM;
    // The reload drives the EEPROM's ports, which a decline cannot take back:
    // the texts drawn after it are checked first.
    if (p.entry_reload_ret && (gfx_string_length(c, p.title) < 0 || gfx_string_length(c, SVC_PROMPT_QUESTION) < 0))
        return SVC_DECLINE;
    Gfx_ClearAllLayers(c);
    if (p.entry_reload_ret && svc_reload_settings(c, r, p.entry_reload_ret) < 0) return SVC_DECLINE;
    if (svc_draw_text(c, r, p.title, p.title_cell, TITLE_COLOUR, p.title_ret) < 0) return SVC_DECLINE;
    if (svc_draw_text(c, r, SVC_PROMPT_QUESTION, CAPTION_CELL, CAPTION_COLOUR, p.caption_ret) < 0) return SVC_DECLINE;
    r->a[7] += 20;
    return p.wait;
}

uint32_t leave(native_ctx_t* c, native_regs_t* r) {
    Gfx_ClearAllLayers(c);
    r->d[2] = rd32(c, r->a[7]);
    r->d[3] = rd32(c, r->a[7] + 4);
    r->a[2] = rd32(c, r->a[7] + 8);
    r->a[3] = rd32(c, r->a[7] + 12);
    r->a[7] += FRAME_BYTES;
    return svc_return(c, r);
}

uint32_t page_frame(native_ctx_t* c, native_regs_t* r, const page_t& p) {
    if (svc_prompt_frame(c, r, &r->d[2], &r->d[3], p.prompt) < 0) return SVC_DECLINE;
    if ((r->d[3] & 0xFF) == 0) return p.wait;
    const bool first = r->d[2] == 0;
    const action_t action = first ? p.first : p.second;
    const uint32_t ret = first ? p.first_ret : p.second_ret;
    if (action == action_t::decline) return SVC_DECLINE;
    if (action != action_t::leave) {
        // The EEPROM's port writes cannot be taken back, so everything after
        // them must run: the page returns only to the menu's known resume.
        if (rd32(c, r->a[7] + FRAME_BYTES) != SVC_PAGE_RETURN) return SVC_DECLINE;
        // The high-score page's 68k code clears D2 before its reload; nothing
        // can see that 0. The reload takes no register argument and keeps
        // only A2 on the stack, and leaving takes D2 back from the frame
        // before the menu runs again.
        const int done = action == action_t::reload_then_leave ? svc_reload_settings(c, r, ret)
                                                                 : svc_hiscore_defaults(c, r, ret);
        if (done < 0) return SVC_DECLINE;
    }
    return leave(c, r);
}

uint32_t run(native_ctx_t* c, native_regs_t* regs, uint32_t pc, const page_t& p) {
    native_regs_t r = *regs;
    uint32_t next = SVC_DECLINE;
    if (pc == p.entry) next = page_entry(c, &r, p);
    else if (pc == p.frame) next = page_frame(c, &r, p);
    if (next == SVC_DECLINE) return SVC_DECLINE;
    *regs = r;
    return next;
}

}  // namespace

uint32_t Seg_1A095E(native_ctx_t* c, native_regs_t* regs, uint32_t pc) { return run(c, regs, pc, HISCORE_RESET); }
uint32_t Seg_1A1856(native_ctx_t* c, native_regs_t* regs, uint32_t pc) { return run(c, regs, pc, SETTINGS_CONFIRM); }
uint32_t Seg_1A1944(native_ctx_t* c, native_regs_t* regs, uint32_t pc) { return run(c, regs, pc, EXIT_CONFIRM); }

int Fn_1A095E(native_ctx_t* c, native_regs_t* regs) {
    native_regs_t r = *regs;
    if (Seg_1A095E(c, &r, HISCORE_RESET_ENTRY) != HISCORE_RESET_WAIT) return -1;
    *regs = r;
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FIXED(1A095E, Fn_1A095E)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FIXED(1A095E, "yield", TQ_MASKS_REGS),
    TQ_ROW_SEG(1A09AC, "seg_1A095E", TQ_MASKS_NONE),
    TQ_ROW_SEG(1A1856, "1A1856 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(1A189E, "1A1856 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(1A1944, "1A1944 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(1A198C, "1A1944 group", TQ_MASKS_REGS_PC),
};
constexpr tq_seg_group_t SEGS[] = {
    {HISCORE_RESET_ENTRY, Seg_1A095E},
    {SETTINGS_CONFIRM_ENTRY, Seg_1A1856},
    {EXIT_CONFIRM_ENTRY, Seg_1A1944},
};

}  // namespace

const tq_native_group_t tq_rows_seg_1A095E = {"seg_1A095E", TQ_SUB_SERVICE, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};

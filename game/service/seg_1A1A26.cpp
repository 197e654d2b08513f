// The service menu. Its registers hold the menu's state from frame to frame:
// D2 row counter, D3 cursor, D4 item count, D5 the menu table, D6 the input
// edge byte, A2 the text layer, A3 the version words, A4 the text routine.
#include "game/service/seg_1A1A26.h"

#include <array>

#include "game/core/gfx.h"
#include "game/core/settings.h"
#include "game/core/soundque.h"
#include "game/service/service_page.h"
#include "native/tq_wrappers.h"

namespace {

// Runs the menu as three resumable steps that Seg_1A1A26 picks by address. The first saves the
// caller's registers, counts the menu table and waits; each later frame moves the cursor, redraws
// the header and items, and waits again unless select was pressed. A select calls the page, and
// the step at the page's return address puts the font back and rejoins the wait. The cursor and
// item count live only in the emulated registers between steps, so a page must hand D2-D6 and
// A2-A4 back unchanged.
constexpr uint32_t TITLE = 0x1A247E, CURSOR_MARK = 0x1A24C0;
constexpr uint32_t TITLE_CELL = svc_cell(3, 11);
constexpr uint16_t TITLE_COLOUR = 10, TEXT_COLOUR = 7, CHOSEN_COLOUR = 8;

// The information lines: the program's version and region, then five words.
constexpr uint32_t INFO1_FORMAT = 0x1A2491, INFO1_NAME = 0x1A2470, INFO1_CELL = svc_cell(26, 8);
constexpr uint32_t REGION_NAMES = 0x1A1C68;
constexpr uint32_t INFO2_FORMAT = 0x1A24A2, INFO2_WORDS = 0x1A24C2, INFO2_CELL = svc_cell(28, 12);
constexpr uint32_t INFO2_COUNT = 5;
constexpr uint32_t HEADER_POP = 66;  // the title's and both lines' arguments

constexpr uint32_t ITEM_CELL = svc_cell(6, 11), ITEM_ROW_BYTES = 256;

// Return addresses of the hub's calls.
constexpr uint32_t TITLE_RETURN = 0x1A1AA2, INFO1_RETURN = 0x1A1ADE, INFO2_RETURN = 0x1A1B0E;
constexpr uint32_t CHOSEN_RETURN = 0x1A1B1C, ITEM_RETURN = 0x1A1B58, FONT_RETURN = 0x1A1BA0;

uint32_t hub_entry(native_ctx_t* c, native_regs_t* r) {
    // movem.l d2-d6/a2-a4,-(a7)
    const uint32_t saves[] = {r->d[2], r->d[3], r->d[4], r->d[5], r->d[6], r->a[2], r->a[3], r->a[4]};
    r->a[7] -= 4 * std::size(saves);
    for (uint32_t i = 0; i < std::size(saves); i++) wr32(c, r->a[7] + 4 * i, saves[i]);
    r->d[5] = HUB_MENU;
    r->d[6] = RAM_P1_PRESSED;
    r->a[2] = GFX_TEXT_RAM;
    r->a[3] = INFO2_WORDS;
    r->a[4] = 0x005666;
    r->d[3] = 0;
    Gfx_ClearAllLayers(c);
    r->d[4] = 0;
    r->d[2] = 0;
    // A zero routine address ends the table, and D4 is then the item count. Exactly 256 items
    // still pass; a 257th declines.
    while (rd32(c, HUB_MENU + HUB_ENTRY_BYTES * r->d[4]) != 0)
        if (++r->d[4] > HUB_MAX_ITEMS) return SVC_DECLINE;
    r->a[0] = HUB_MENU;
    r->d[0] = HUB_ENTRY_BYTES * r->d[4];
    return HUB_WAIT;
}

// The edge bits are active low: a clear bit is a press. With five items, next from 4 wraps to 0
// and previous from 0 wraps to 4; both in one frame cancel out.
void move_cursor(native_ctx_t* c, native_regs_t* r) {
    const uint8_t edges = rd8(c, r->d[6]);
    tq_set_low_byte(&r->d[0], edges & SVC_EDGE_NEXT);
    if (!(edges & SVC_EDGE_NEXT)) r->d[3] = r->d[3] + 1 == r->d[4] ? 0 : r->d[3] + 1;
    tq_set_low_byte(&r->d[0], edges & SVC_EDGE_PREV);
    if (!(edges & SVC_EDGE_PREV)) r->d[3] = int32_t(r->d[3] - 1) < 0 ? r->d[4] - 1 : r->d[3] - 1;
    r->a[0] = r->d[6];
}

int draw_header(native_ctx_t* c, native_regs_t* r) {
    if (svc_draw_text(c, r, TITLE, TITLE_CELL, TITLE_COLOUR, TITLE_RETURN) < 0) return -1;
    // The bytes go out as the signed longs the 68k code widens them to.
    const uint32_t region = REGION_NAMES + 4 * ext_l(rd16(c, ROM_REGION_WORD));
    const uint32_t minor = extb_l(rd8(c, ROM_VERSION + 1));  // 0x1A1C35
    r->d[0] = extb_l(rd8(c, ROM_VERSION));
    const uint32_t info1[] = {region, minor, r->d[0], INFO1_NAME};
    if (svc_print(c, r, INFO1_CELL, TEXT_COLOUR, INFO1_FORMAT, info1, std::size(info1), INFO1_RETURN) < 0) return -1;
    uint32_t info2[INFO2_COUNT];
    // svc_print pushes the array front to back, so its last element lies next to the format as the
    // first argument. Filling from word 4 down to word 0 gives the format the words in table
    // order.
    for (uint32_t i = 0; i < INFO2_COUNT; i++) {
        r->a[0] = ext_l(rd16(c, r->a[3] + 2 * (INFO2_COUNT - 1 - i)));
        info2[i] = r->a[0];
    }
    if (svc_print(c, r, INFO2_CELL, TEXT_COLOUR, INFO2_FORMAT, info2, INFO2_COUNT, INFO2_RETURN) < 0) return -1;
    r->a[7] += HEADER_POP;
    return 0;
}

int draw_items(native_ctx_t* c, native_regs_t* r) {
    for (r->d[2] = 0; r->d[2] < r->d[4]; r->d[2]++) {
        const uint32_t text = r->d[5] + HUB_ENTRY_BYTES * r->d[2] + HUB_ITEM_TEXT;
        const uint32_t cell = ITEM_CELL + ITEM_ROW_BYTES * r->d[2];
        if (r->d[2] == r->d[3]) {
            // The mark goes to the same cell after the text, so it lands on top. Each draw leaves
            // 10 bytes: the first is popped here, the second by the pop shared with the plain
            // rows.
            if (svc_draw_text(c, r, text, cell, CHOSEN_COLOUR, CHOSEN_RETURN) < 0) return -1;
            r->a[7] += 10;
            if (svc_draw_text(c, r, CURSOR_MARK, cell, TEXT_COLOUR, CHOSEN_RETURN) < 0) return -1;
        } else {
            if (svc_draw_text(c, r, text, cell, TEXT_COLOUR, ITEM_RETURN) < 0) return -1;
        }
        r->a[7] += 10;
    }
    return 0;
}

uint32_t hub_frame(native_ctx_t* c, native_regs_t* r) {
    move_cursor(c, r);
    if (draw_header(c, r) < 0 || draw_items(c, r) < 0) return SVC_DECLINE;
    const uint8_t select = rd8(c, r->d[6]) & SVC_EDGE_SELECT;
    if (select != 0) {
        tq_set_low_byte(&r->d[0], select);
        return HUB_WAIT;
    }
    // The page gets its menu entry as its argument, popped after it returns.
    r->d[0] = r->d[5] + HUB_ENTRY_BYTES * r->d[3];
    svc_push_long(c, r, r->d[0]);
    return svc_call(c, r, rd32(c, r->d[0]), SVC_PAGE_RETURN);
}

uint32_t page_returned(native_ctx_t* c, native_regs_t* r) {
    wr32(c, r->a[7] - 4, FONT_RETURN);
    Fn_005A3A(c, r);
    // Pops the menu entry address that hub_frame pushed. The font return address was only stored
    // below A7 and needs no pop.
    r->a[7] += 4;
    return HUB_WAIT;
}

}  // namespace

uint32_t Seg_1A1A26(native_ctx_t* c, native_regs_t* regs, uint32_t pc) {
    // The steps work on a copy, so a decline leaves the caller's registers as they were; memory
    // already written is not undone here.
    native_regs_t r = *regs;
    uint32_t next = SVC_DECLINE;
    if (pc == SERVICE_TASK) next = hub_entry(c, &r);
    else if (pc == HUB_FRAME) next = hub_frame(c, &r);
    else if (pc == SVC_PAGE_RETURN) next = page_returned(c, &r);
    if (next == SVC_DECLINE) return SVC_DECLINE;
    *regs = r;
    return next;
}

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_SEG(1A1A26, "1A1A26 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(1A1A6E, "1A1A26 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(1A1B9A, "seg_1A1A26", TQ_MASKS_NONE),
};
constexpr tq_seg_group_t SEGS[] = {{SERVICE_TASK, Seg_1A1A26}};

}  // namespace

const tq_native_group_t tq_rows_seg_1A1A26 = {"seg_1A1A26", TQ_SUB_SERVICE, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};

// Developer pause: the inspector object, its start and its frame.
#include "game/service/fn_143AAE.h"

#include <array>
#include <initializer_list>

#include "game/core/gfx.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/sprite.h"
#include "game/flow/stage_timeline.h"
#include "game/service/fn_144720.h"
#include "game/service/service_page.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Shows the timeline event under the developer cursor as text, as a mark at its spawn point and as
// a picture of its enemy kind. Fn_143AAE prepares the object once and moves it to its main state;
// Fn_143AC4 does the drawing and only reads the event. A single object serves for three sprites in
// turn, so its position, attribute, zoom and frame are working values during a frame. The mark's
// frame set at the start has to survive the preview, because the next marks are drawn with it.
constexpr uint32_t OBJ_COLL_WORD = OBJ_COLL_FLAGS;  // word +52: the collision flags and the hitter
// The object's fields are cleared by a subroutine that returns here.
constexpr uint32_t CLEAR_RETURN = 0x143AB4;
constexpr uint32_t MARK_FRAME = 0x05A4E8;

// The item and the kind are the high and low bytes of one word, the word whose top bit ends the
// table.
constexpr uint32_t EVENT_WHEN = 0, EVENT_X = 2, EVENT_Y = 4, EVENT_ITEM = 6, EVENT_KIND = 7;

// The event's position.
constexpr uint32_t STR_X = 0x143BCE, STR_Y = 0x143BD4;
constexpr uint16_t POS_ROW = 8, LABEL_COLUMN = 1, LABEL_COLOUR = 5, VALUE_COLOUR = 7;

// Inspector rows {u32 label, u32 routine}: the routine says which value the row shows.
constexpr uint32_t ROWS_TABLE = 0x143BDA, ROW_COUNT = 5, ROW_SIZE = 8;
// Five rows from row 3 fill rows 3 to 7, directly above the position lines on rows 8 and 9 and the
// name on row 10.
constexpr uint16_t FIRST_ROW = 3, VALUE_COLUMN = 6, ROW_COLOUR = 3, ROW_HIGHLIGHT = 8;
// These routine addresses are only compared with the table's second long to choose a value; they
// are not called from here.
constexpr uint32_t SHOW_INDEX = 0x143C02, SHOW_WHEN = 0x143C46, SHOW_ITEM = 0x143CA4, SHOW_KIND = 0x143CE2;
// DIVU by the event size: quotient low, remainder high, the dividend kept on overflow.
constexpr uint32_t DIVU_LIMIT = DEV_EVENT_SIZE << 16;

// The spawn point's mark: drawn twice, the second one pixel on and in colour 3.
constexpr uint32_t MARK_RETURN_1 = 0x143BAA, MARK_RETURN_2 = 0x143BBE;
constexpr uint16_t MARK_CENTRE = 8, MARK_SECOND_ATTR = 3;

// Enemy kinds, 12 bytes each {u32 frame, u16 for +28, u16 for +30, name}.
constexpr uint32_t KINDS = 0x00703E, KIND_SIZE = 12, KIND_ATTR = 4, KIND_ZOOM = 6, KIND_NAME = 8;
constexpr uint16_t NAME_ROW = 10, NAME_COLUMN = 2, NAME_COLOUR = 10;
constexpr uint16_t PREVIEW_X = 8, PREVIEW_Y = 80;
constexpr uint32_t PREVIEW_RETURN = 0x144884;

// The flag is cleared on failure and never set again, so one test after the last text covers all
// of them. The result is the cell where a value can follow its label.
uint32_t draw_text(native_ctx_t* c, uint32_t text, uint32_t cell, uint16_t colour, bool* ok) {
    uint32_t next = cell;
    if (Text_DrawString(c, nullptr, text, cell, colour, &next) < 0) *ok = false;
    return next;
}

}  // namespace

int Fn_143AAE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, r->a[7] - 4, CLEAR_RETURN);
    for (uint32_t field :
         std::initializer_list<uint32_t>{OBJ_FLIP, OBJ_ZOOM, OBJ_COLL_WORD, OBJ_ANIM_LIST, OBJ_ANIM_TIMER})
        wr16(c, obj + field, 0);
    wr32(c, obj + OBJ_HP, 0);
    wr32(c, obj + OBJ_ATTACK, 0);
    // This is the frame both spawn marks use; Fn_143AC4 does not load it itself.
    wr32(c, obj + OBJ_FRAME, MARK_FRAME);
    Obj_SetState(c, obj, DEV_INSPECTOR_STATE_MAIN);
    return 0;
}

int Fn_143AC4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t s = r->a[7];
    const uint32_t e = rd32(c, DEV_TIMELINE_CURSOR);
    bool ok = true;

    uint32_t at = draw_text(c, STR_X, svc_cell(POS_ROW, LABEL_COLUMN), LABEL_COLOUR, &ok);
    Gfx_DrawHex(c, rd16(c, e + EVENT_X), 4, at, VALUE_COLOUR);
    at = draw_text(c, STR_Y, svc_cell(POS_ROW + 1, LABEL_COLUMN), LABEL_COLOUR, &ok);
    Gfx_DrawHex(c, rd16(c, e + EVENT_Y), 4, at, VALUE_COLOUR);

    const int16_t highlighted = s16at(c, DEV_INSPECTOR_ROW);
    for (uint32_t i = 0; i < ROW_COUNT; i++) {
        const uint32_t row = ROWS_TABLE + ROW_SIZE * i;
        // The comparison is signed, so a stored row outside 0 to 4 highlights nothing.
        const uint16_t colour = int16_t(i) == highlighted ? ROW_HIGHLIGHT : ROW_COLOUR;
        draw_text(c, rd32(c, row), svc_cell(FIRST_ROW + i, LABEL_COLUMN), colour, &ok);
        const uint32_t cell = svc_cell(FIRST_ROW + i, VALUE_COLUMN);
        switch (rd32(c, row + 4)) {
            case SHOW_INDEX: {
                const uint32_t d = e - TL_RAM_EVENTS;
                // On the third event d is twice the event size, giving quotient 2 and remainder 0,
                // so 2 is shown. From DIVU_LIMIT up the quotient would no longer fit in 16 bits,
                // and d is shown undivided.
                const uint32_t shown = d < DIVU_LIMIT ? (d % DEV_EVENT_SIZE) << 16 | d / DEV_EVENT_SIZE : d;
                Gfx_DrawHex(c, shown, 3, cell, VALUE_COLOUR);
                break;
            }
            case SHOW_WHEN: {
                const uint32_t after = Gfx_DrawHex(c, rd16(c, e + EVENT_WHEN), 4, cell, VALUE_COLOUR);
                // The current timeline position goes beside the event's own time, with one
                // two-byte cell skipped between them.
                Gfx_DrawHex(c, rd16(c, RAM_TIMELINE_POS), 4, after + 2, VALUE_COLOUR);
                break;
            }
            case SHOW_ITEM: Gfx_DrawHex(c, rd8(c, e + EVENT_ITEM), 2, cell, VALUE_COLOUR); break;
            case SHOW_KIND: Gfx_DrawHex(c, rd8(c, e + EVENT_KIND), 2, cell, VALUE_COLOUR); break;
            default: break;
        }
    }

    const uint16_t x = rd16(c, e + EVENT_X), y = rd16(c, e + EVENT_Y);
    // The sprite is placed 8 pixels left of and above the event to centre it: x = 0x0100 gives
    // 0x00F8. The arithmetic wraps at 16 bits, so x = 0 gives 0xFFF8, which is -8 as a signed
    // word.
    wr16(c, obj + OBJ_X, uint16_t(x - MARK_CENTRE));
    wr16(c, obj + OBJ_Y, uint16_t(y - MARK_CENTRE));
    wr16(c, obj + OBJ_FLIP, 0);
    wr32(c, s - 4, MARK_RETURN_1);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    wr16(c, obj + OBJ_FLIP, MARK_SECOND_ATTR);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + 1));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + 1));
    wr32(c, s - 4, MARK_RETURN_2);
    if (Obj_DrawSprite(c, obj) < 0) return -1;

    // The preview borrows the object's frame, attribute and zoom and puts
    // them back from the stack; its own return slot above them is not known.
    const uint32_t kind = KINDS + KIND_SIZE * rd8(c, e + EVENT_KIND);
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    // The attribute saved here is the second mark's 3. That does no harm when it is put back,
    // since each frame sets it to 0 before the first mark.
    const uint16_t attr = rd16(c, obj + OBJ_FLIP), zoom = rd16(c, obj + OBJ_ZOOM);
    // The saves run down without gaps, the frame at s - 8, the attribute at s - 10 and the zoom at
    // s - 12, with the preview's return address below them at s - 16.
    wr32(c, s - 8, frame);
    wr16(c, s - 10, attr);
    wr16(c, s - 12, zoom);
    wr32(c, obj + OBJ_FRAME, rd32(c, kind));
    wr16(c, obj + OBJ_FLIP, rd16(c, kind + KIND_ATTR));
    wr16(c, obj + OBJ_ZOOM, rd16(c, kind + KIND_ZOOM));
    draw_text(c, kind + KIND_NAME, svc_cell(NAME_ROW, NAME_COLUMN), NAME_COLOUR, &ok);
    if (!ok) return -1;
    wr16(c, obj + OBJ_X, PREVIEW_X);
    wr16(c, obj + OBJ_Y, PREVIEW_Y);
    wr32(c, s - 16, PREVIEW_RETURN);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    // Without this the next frame's marks would appear with the enemy's frame and zoom. The
    // position is not restored, as it is worked out again from the event each time.
    wr16(c, obj + OBJ_ZOOM, zoom);
    wr16(c, obj + OBJ_FLIP, attr);
    wr32(c, obj + OBJ_FRAME, frame);
    r->a[1] = e;
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(143AAE)
TQ_WRAP_FN(143AC4)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(143AAE), TQ_ROW_FN(143AC4)};

}  // namespace

const tq_native_group_t tq_rows_fn_143AAE = {"fn_143AAE", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};

// Prompts, colour editor and value editor: the set-ups and the swatch mark.
#include "game/service/fn_0B7506.h"

#include <initializer_list>
#include <array>

#include "game/core/gfx.h"
#include "game/core/palette.h"
#include "game/service/fn_0B71E0.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Brings the stack, the registers and the screen to the state in which the prompt and editor loops
// take over. Each set-up notes the entry A7, writes the caller's registers below it, draws its
// frame through Tst_DrawBox and leaves A7 on the lowest save the loop has to restore. The prompts
// take their position record from A0, while the editors follow EDT_RECORD_PTR and hand its address
// on in A0. The swatch mark stands apart: it writes one cell for the colour cursor and leaves the
// stack alone.
constexpr uint32_t BOX_RETURN_PROMPT = 0x0B751A, BOX_RETURN_PROMPT_ANSWER = 0x0B7624, BOX_RETURN_VALUE = 0x0B80BE;
constexpr uint32_t TEXT_RETURN_VALUE = 0x0B80F0;
constexpr uint16_t PROMPT_W = 12, PROMPT_H = 3;
// The colour box is 18 wide to hold 16 swatches between its two edge columns.
constexpr uint16_t COLOUR_W = 18, COLOUR_H = 9, RGB_W = 8, RGB_H = 6, VALUE_W = 12, VALUE_H = 4;
constexpr uint16_t EDITOR_COLOUR = 6;
constexpr uint32_t RGB_TITLE = 0x0B7502, VALUE_TITLE = 0x0B81DA;
constexpr uint16_t RGB_TITLE_COLOUR = 10, VALUE_TITLE_COLOUR = 7;

// Swatch mark: the first row of swatches is one row below A1, the second four.
constexpr uint32_t MARK_FIRST_ROW = 128, MARK_SECOND_ROW = 512;
// Must stay a power of two, since Fn_0B7D52 uses this value less one as a bit mask.
constexpr int16_t SWATCHES_PER_ROW = 16;

// movem.l to -(A7) from s: the registers given from the highest address down.
void save_below(native_ctx_t* c, uint32_t s, std::initializer_list<uint32_t> values) {
    // The address drops before each write, so the first value lands at s - 4. For Fn_0B7506 that
    // puts A0 at s - 4, D3 at s - 8, D2 at s - 12 and D1 at s - 16.
    for (uint32_t v : values) wr32(c, s -= 4, v);
}

// The box call as the 68k makes it: record, colour, height and width pushed,
// then the return address, from `top` down.
void push_box_call(native_ctx_t* c, uint32_t top, uint16_t w, uint16_t h, uint16_t colour, uint32_t record,
                   uint32_t ret) {
    // The call takes 14 bytes. Counted up from the return address, the width is at +4, the height
    // at +6, the colour at +8 and the record at +10, which are the offsets Fn_0B7332 reads its
    // arguments from.
    wr32(c, top - 4, record);
    wr16(c, top - 6, colour);
    wr16(c, top - 8, h);
    wr16(c, top - 10, w);
    wr32(c, top - 14, ret);
}

struct record_t {
    uint32_t at;
    uint16_t x, y;
};

// The record's address is returned with its coordinates so that the box drawn and the A0 given to
// the loop come from one read of the pointer.
record_t current_record(native_ctx_t* c) {
    const uint32_t at = rd32(c, EDT_RECORD_PTR);
    return {at, rd16(c, at), rd16(c, at + 2)};
}

}  // namespace

int Fn_0B7506(native_ctx_t* c, native_regs_t* r) {
    const uint32_t s = r->a[7];
    const uint32_t record = r->a[0];
    const uint16_t colour = uint16_t(r->d[1]);
    save_below(c, s, {r->a[0], r->d[3], r->d[2], r->d[1]});
    push_box_call(c, s - 16, PROMPT_W, PROMPT_H, colour, record, BOX_RETURN_PROMPT);
    Tst_DrawBox(c, PROMPT_W, PROMPT_H, colour, rd16(c, record), rd16(c, record + 2));
    // The colour has been taken from D1 by now, so its low word is free for the starting answer,
    // the same place where Fn_0B760C puts the caller's.
    tq_set_low_word(&r->d[1], 1);
    r->a[7] = s - 16;
    return 0;
}

int Fn_0B760C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t s = r->a[7];
    const uint32_t record = r->a[0];
    const uint16_t colour = uint16_t(r->d[1]);
    save_below(c, s, {r->a[0], r->d[3], r->d[2], r->d[1], r->d[0]});
    // The call starts below the fifth save. Pushed from s - 16, its record pointer would overwrite
    // the D0 saved at s - 20, which is read back further down.
    push_box_call(c, s - 20, PROMPT_W, PROMPT_H, colour, record, BOX_RETURN_PROMPT_ANSWER);
    Tst_DrawBox(c, PROMPT_W, PROMPT_H, colour, rd16(c, record), rd16(c, record + 2));
    // The initial answer comes back off the stack, which leaves the four
    // other saves for the loop to restore.
    r->d[0] = rd32(c, s - 20);
    tq_set_low_word(&r->d[1], r->d[0]);
    r->a[7] = s - 16;
    return 0;
}

int Fn_0B7B52(native_ctx_t* c, native_regs_t* r) {
    if (gfx_string_length(c, TST_SWATCH_LABEL) < 0) return -1;
    const uint32_t s = r->a[7];
    save_below(c, s, {r->a[2], r->a[1], r->a[0], r->d[2], r->d[1], r->d[0]});
    const record_t rec = current_record(c);
    Tst_DrawBox(c, COLOUR_W, COLOUR_H, EDITOR_COLOUR, rec.x, rec.y);
    tq_set_low_word(&r->d[1], rec.x + 1u);
    tq_set_low_word(&r->d[2], rec.y + 2u);
    r->a[0] = rec.at;
    native_regs_t scratch = *r;
    // Fn_0B7A54 takes its column from D1 and its row from D2, and runs on a copy so the loop's
    // registers stay as set here. Its one reason to decline is the label already checked at the
    // top, so the result needs no test.
    Fn_0B7A54(c, &scratch);
    r->a[7] = s - 24;
    return 0;
}

// Writes the word in D1 to the cell that belongs to the colour cursor and leaves the column in D0.
// Cursor 5 gives A1 + 128 + 10, and cursor 20 becomes column 4 of the second row, A1 + 512 + 8.
int Fn_0B7D52(native_ctx_t* c, native_regs_t* r) {
    const int16_t n = s16at(c, EDT_COLOUR);
    uint16_t d0 = uint16_t(n);
    uint32_t at = r->a[1] + MARK_FIRST_ROW + 2 * uint32_t(int32_t(n));
    if (n >= SWATCHES_PER_ROW) {
        d0 = n & (SWATCHES_PER_ROW - 1);
        at = r->a[1] + MARK_SECOND_ROW + 2u * d0;
    }
    wr16(c, at, uint16_t(r->d[1]));
    tq_set_low_word(&r->d[0], d0);
    return 0;
}

int Fn_0B7D74(native_ctx_t* c, native_regs_t* r) {
    if (gfx_string_length(c, RGB_TITLE) < 0) return -1;
    const uint32_t s = r->a[7];
    save_below(c, s, {r->a[2], r->a[1], r->a[0], r->d[3], r->d[2], r->d[1], r->d[0]});
    const record_t rec = current_record(c);
    Tst_DrawBox(c, RGB_W, RGB_H, EDITOR_COLOUR, rec.x, rec.y);
    uint32_t next = 0;
    // Drawn after the box, because the title sits on the top edge and replaces the edge glyphs
    // there.
    Text_DrawString(c, nullptr, RGB_TITLE, svc_cell(rec.y, rec.x + 2u), RGB_TITLE_COLOUR, &next);
    tq_set_low_word(&r->d[0], rec.x + 2u);
    tq_set_low_word(&r->d[1], rec.y);
    r->a[0] = rec.at;
    r->a[1] = PAL_RAM;
    r->a[7] = s - 28;
    return 0;
}

int Fn_0B80A4(native_ctx_t* c, native_regs_t* r) {
    if (gfx_string_length(c, VALUE_TITLE) < 0) return -1;
    const uint32_t s = r->a[7];
    save_below(c, s, {r->a[1], r->a[0], r->d[1], r->d[0]});
    const record_t rec = current_record(c);
    push_box_call(c, s - 16, VALUE_W, VALUE_H, EDITOR_COLOUR, rec.at, BOX_RETURN_VALUE);
    Tst_DrawBox(c, VALUE_W, VALUE_H, EDITOR_COLOUR, rec.x, rec.y);
    // The title's call: colour, cell and text pushed over the box's arguments.
    const uint32_t at = svc_cell(rec.y + 1u, rec.x + 1u);
    // These words fill the same 14 bytes as the box's call, s - 30 to s - 17, so they must be
    // written after it for the stack to end up holding the title's call.
    wr16(c, s - 18, VALUE_TITLE_COLOUR);
    wr32(c, s - 22, at);
    wr32(c, s - 26, VALUE_TITLE);
    wr32(c, s - 30, TEXT_RETURN_VALUE);
    uint32_t next = 0;
    Text_DrawString(c, nullptr, VALUE_TITLE, at, VALUE_TITLE_COLOUR, &next);
    tq_set_low_word(&r->d[0], rec.x + 1u);
    tq_set_low_word(&r->d[1], rd16(c, RAM_AUTOFIRE_RATE));
    r->a[0] = rec.at;
    r->a[7] = s - 16;
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FIXED(0B7506, Fn_0B7506)
TQ_WRAP_FIXED(0B760C, Fn_0B760C)
TQ_WRAP_FIXED(0B7B52, Fn_0B7B52)
TQ_WRAP_FN(0B7D52)
TQ_WRAP_FIXED(0B7D74, Fn_0B7D74)
TQ_WRAP_FIXED(0B80A4, Fn_0B80A4)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FIXED(0B7506, "auto", TQ_MASKS_ARGS), TQ_ROW_FIXED(0B760C, "auto", TQ_MASKS_ARGS),
    TQ_ROW_FIXED(0B7B52, "auto", TQ_MASKS_ARGS), TQ_ROW_FN(0B7D52),
    TQ_ROW_FIXED(0B7D74, "auto", TQ_MASKS_ARGS), TQ_ROW_FIXED(0B80A4, "auto", TQ_MASKS_ARGS),
};

}  // namespace

const tq_native_group_t tq_rows_fn_0B7506 = {"fn_0B7506", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};

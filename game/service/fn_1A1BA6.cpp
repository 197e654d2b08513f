// Formatted print onto the text layer.
#include "game/service/fn_1A1BA6.h"

#include <array>

#include "game/core/gfx.h"
#include "native/tq_wrappers.h"

namespace {

// Below the entry A7 (S): the LINK of A6 at S-4 and the 64-byte buffer under
// it, then the formatter's call and frame.
constexpr uint32_t SAVED_A6 = 4;
constexpr uint32_t BUFFER = 68;
constexpr uint32_t FORMAT_RETURN = 0x1A1BBC, DRAW_RETURN = 0x1A1BCE;

}  // namespace

int Fn_1A1BA6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t s = r->a[7];
    const uint32_t buffer = s - BUFFER;
    native_regs_t f = *r;
    wr32(c, s - SAVED_A6, r->a[6]);
    f.a[6] = s - SAVED_A6;
    // Fn_005C62(buffer, format, arguments): the text is formatted by the
    // game's one formatter, as the 68k routine has it formatted, quirks and
    // all. This routine has no formatting of its own; rules that would give
    // the service text a different blank-sign prefix, unknown action words,
    // layout words, short base-16 values or second precisions cannot hold
    // beside that call, and the formatter's stand.
    wr32(c, s - 72, s + 14);
    wr32(c, s - 76, rd32(c, s + 10));
    wr32(c, s - 80, buffer);
    wr32(c, s - 84, FORMAT_RETURN);
    f.a[7] = s - 84;
    if (Fn_005C62(c, &f) < 0) return -1;
    // Its UNLK and RTS read the frame link back: output that reached it would
    // send the 68k code elsewhere.
    if (f.a[6] != s - SAVED_A6 || rd32(c, s - 84) != FORMAT_RETURN) return -1;
    // Text_DrawString(buffer, cell, colour), its arguments pushed on top of
    // the formatter's; the cell and colour are read from the frame, where a
    // long text may have overwritten them.
    const uint16_t colour = rd16(c, s + 8);
    const uint32_t cell = rd32(c, s + 4);
    wr16(c, s - 82, colour);
    wr32(c, s - 86, cell);
    wr32(c, s - 90, buffer);
    wr32(c, s - 94, DRAW_RETURN);
    f.a[7] = s - 94;
    uint32_t next = 0;
    if (Text_DrawString(c, &f, buffer, cell, colour, &next) < 0) return -1;
    r->d[0] = next;
    r->d[1] = f.d[1];
    r->a[0] = f.a[0];
    r->a[1] = f.a[1];
    for (uint32_t i = 2; i <= 5; i++) r->d[i] = f.d[i];
    for (uint32_t i = 2; i <= 4; i++) r->a[i] = f.a[i];
    r->a[6] = rd32(c, s - SAVED_A6);
    r->a[7] = s + 4;
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(1A1BA6)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(1A1BA6)};

}  // namespace

const tq_native_group_t tq_rows_fn_1A1BA6 = {"fn_1A1BA6", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};

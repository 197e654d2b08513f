// Level-bar glyphs and the level bar.
#include "game/service/fn_1A006C.h"

#include <algorithm>
#include <array>

#include "game/core/gfx.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t GLYPH_LONGS = 72;
constexpr uint32_t ATTRIBUTE_SHIFT = 9;

// The 68k builds each cell word in D0: the colour into its low word, the
// whole register shifted up by 9, the character added to the low word alone.
// What the shift carries into the high word stays there.
uint32_t cell_word(uint32_t d0, uint16_t colour, uint16_t ch) {
    d0 = ((d0 & 0xFFFF0000) | colour) << ATTRIBUTE_SHIFT;
    return (d0 & 0xFFFF0000) | uint16_t(d0 + ch);
}

}  // namespace

int Fn_1A006C(native_ctx_t* c, native_regs_t* r) {
    for (uint32_t i = 0; i < GLYPH_LONGS; i++) wr32(c, BAR_GLYPHS_CHAR_RAM + 4 * i, rd32(c, BAR_GLYPHS_ROM + 4 * i));
    r->d[0] = GLYPH_LONGS;
    r->d[1] = GLYPH_LONGS;
    return 0;
}

int Fn_1A0086(native_ctx_t* c, native_regs_t* r) {
    const uint32_t s = r->a[7];
    const uint32_t first = tq_arg_long(c, r, 4);
    const int32_t value = int32_t(tq_arg_long(c, r, 8));
    const int32_t cells = int32_t(tq_arg_long(c, r, 12));
    const uint16_t colour = tq_arg_word(c, r, 16);
    const int32_t full = value / 8;
    // The callers keep bars within the text layer; counts beyond it come from
    // a broken caller and are left to the 68k code.
    if (cells > int32_t(GFX_TEXT_CELLS) || full > int32_t(GFX_TEXT_CELLS)) return -1;
    // movem.l d2-d4,-(a7): D2 lowest.
    wr32(c, s - 4, r->d[4]);
    wr32(c, s - 8, r->d[3]);
    wr32(c, s - 12, r->d[2]);
    uint32_t d0 = uint32_t(full);
    for (int32_t i = 0; i < cells; i++) wr16(c, first + 2 * uint32_t(i), 0);
    uint32_t cell = first;
    for (int32_t i = 0; i < full; i++, cell += 2) {
        d0 = cell_word(d0, colour, BAR_CHAR_FULL);
        wr16(c, cell, uint16_t(d0));
    }
    d0 = cell_word(d0, colour, uint16_t(BAR_CHAR_EMPTY + (value & 7)));
    wr16(c, cell, uint16_t(d0));
    r->d[0] = d0;
    r->d[1] = ATTRIBUTE_SHIFT;
    r->a[0] = cell;
    r->a[1] = first + 2 * uint32_t(std::max(cells, 0));
    r->d[2] = rd32(c, s - 12);
    r->d[3] = rd32(c, s - 8);
    r->d[4] = rd32(c, s - 4);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(1A006C)

int rts_native_1A0086(native_ctx_t* c, native_regs_t* r) { return tq_wrap_rts(Fn_1A0086, c, r); }

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(1A006C),
    tq_row(0x1A0086, NATIVE_KIND_RTS, rts_native_1A0086, "Fn 0x1A0086 Fn_1A0086", TQ_MASKS_NONE),
};

}  // namespace

const tq_native_group_t tq_rows_fn_1A006C = {"fn_1A006C", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};

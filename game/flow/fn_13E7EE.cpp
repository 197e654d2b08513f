// Zoom views: the line-RAM enable bit (0x13E7EE set, 0x13E8A2 clear), the
// playfield 1 zoom (0x13E82C) and the playfield 3 zoom (0x13E91E).
#include "game/flow/fn_13E7EE.h"

#include <array>

#include "game/core/hw.h"
#include "game/core/leaf.h"
#include "game/core/ram.h"
#include "game/flow/flow_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint16_t LINE_BASE_FLIPPED = 462, LINE_BASE_UPRIGHT = 48;

// The enable block starts one word later when the screen is upright.
constexpr uint32_t ENABLE_WORDS = 231;
constexpr uint16_t ENABLE_ZOOM_BIT = 0x0001, DISABLE_MASK = 0xFFFB;

// View tables {x offset, y offset, x reference, y reference}.
constexpr uint32_t VIEW_PF1 = 0x13E9C8, VIEW_PF1_FLIPPED = 0x13E9D0;
constexpr uint32_t VIEW_PF3 = 0x13E9D8, VIEW_PF3_FLIPPED = 0x13E9E0;
constexpr uint32_t VIEW_X_OFFSET = 0, VIEW_Y_OFFSET = 2, VIEW_X_REF = 4, VIEW_Y_REF = 6;

bool flipped(native_ctx_t* c) { return rd8(c, RAM_FLIP_SCREEN) != 0; }

int32_t line_offset(native_ctx_t* c) { return s16at(c, RAM_LINE_OFFSET); }

// Picks the line of the single zoom word and the enable block, then writes
// the first word's changed value into the whole block.
void set_enable_block(native_ctx_t* c, bool set) {
    uint32_t block;
    if (flipped(c)) {
        wr16(c, RAM_LINE_BASE, LINE_BASE_FLIPPED);
        block = HW_LINE_ZOOM_ENABLE;
    } else {
        wr16(c, RAM_LINE_BASE, LINE_BASE_UPRIGHT);
        block = HW_LINE_ZOOM_ENABLE_UPRIGHT;
    }
    block += uint32_t(line_offset(c));
    const uint16_t first = rd16(c, block);
    const uint16_t v = set ? uint16_t(first | ENABLE_ZOOM_BIT) : uint16_t(first & DISABLE_MASK);
    for (uint32_t i = 0; i < ENABLE_WORDS; i++) wr16(c, block + 2 * i, v);
}

// The high word of a 16.16 scroll moves by a word add that carries nowhere.
uint32_t add_high(uint32_t scroll, uint16_t add) {
    return uint32_t(uint16_t((scroll >> 16) + add)) << 16 | (scroll & 0xFFFF);
}

void line_zoom(native_ctx_t* c, uint32_t table, uint32_t view) {
    const uint16_t x = rd16(c, view + ZOOM_X), y = rd16(c, view + ZOOM_Y);
    const int32_t base = s16at(c, RAM_LINE_BASE);
    wr16(c, table + uint32_t(base), uint16_t(x << 8 | (y & 0xFF)));
}

void finish_view(native_ctx_t* c, uint32_t view, uint32_t scroll_x, uint32_t scroll_y, uint32_t line_table,
                 uint32_t layer_pos) {
    line_zoom(c, line_table, view);
    wr32(c, layer_pos, rd32(c, scroll_x));
    wr32(c, layer_pos + 4, rd32(c, scroll_y));
}

}  // namespace

// Playfield 3 goes through the 68k's two leaves, whose x offset is a long add
// across the exchanged halves (a wrapping high word carries into the low
// word). The routine saves the registers the leaves use, so they run on a
// scratch set.
void fx_13E91E(native_ctx_t* c) {
    const uint32_t table = flipped(c) ? VIEW_PF3_FLIPPED : VIEW_PF3;
    native_regs_t t{};
    t.a[0] = table;
    t.d[0] = rd16(c, RAM_ZOOM_PF3 + ZOOM_X);
    t.d[1] = rd16(c, RAM_ZOOM_PF3 + ZOOM_CENTRE_X);
    Leaf_13E994(c, &t);
    wr32(c, RAM_PF3_SCROLL_X, add_high(t.d[0], rd16(c, RAM_ZOOM_PF3 + ZOOM_ADD_X)));

    t.d[0] = rd16(c, RAM_ZOOM_PF3 + ZOOM_Y);
    t.d[1] = rd16(c, RAM_ZOOM_PF3 + ZOOM_CENTRE_Y);
    Leaf_13E9B0(c, &t);
    wr32(c, RAM_PF3_SCROLL_Y, add_high(t.d[0], rd16(c, RAM_ZOOM_PF3 + ZOOM_ADD_Y)));

    finish_view(c, RAM_ZOOM_PF3, RAM_PF3_SCROLL_X, RAM_PF3_SCROLL_Y, HW_LINE_ZOOM_PF3, RAM_PF3_POS_X);
}

// Playfield 1 computes in place, with word adds on the high words only.
int Fn_13E82C(native_ctx_t* c, native_regs_t*) {
    const uint32_t t = flipped(c) ? VIEW_PF1_FLIPPED : VIEW_PF1;
    const uint32_t v = RAM_ZOOM_PF1;
    const int16_t dx = int16_t(rd16(c, t + VIEW_X_REF) - rd16(c, v + ZOOM_CENTRE_X));
    const int16_t scale_x = int16_t(256 - rd16(c, v + ZOOM_X));
    uint32_t x = uint32_t(int32_t(dx) * scale_x) << 8;
    x = add_high(add_high(x, rd16(c, t + VIEW_X_OFFSET)), rd16(c, v + ZOOM_ADD_X));
    wr32(c, RAM_PF1_SCROLL_X, x);

    const int16_t scale_y = int16_t(rd16(c, v + ZOOM_Y) + 1);
    const int16_t dy = int16_t(rd16(c, t + VIEW_Y_REF) - rd16(c, v + ZOOM_CENTRE_Y));
    uint32_t y = uint32_t(int32_t(scale_y) * dy) << 9;
    y = add_high(add_high(y, rd16(c, t + VIEW_Y_OFFSET)), rd16(c, v + ZOOM_ADD_Y));
    wr32(c, RAM_PF1_SCROLL_Y, y);

    finish_view(c, v, RAM_PF1_SCROLL_X, RAM_PF1_SCROLL_Y, HW_LINE_ZOOM_PF1, RAM_PF1_POS_X);
    return 0;
}

int Fn_13E7EE(native_ctx_t* c, native_regs_t*) {
    set_enable_block(c, true);
    return 0;
}

int Fn_13E8A2(native_ctx_t* c, native_regs_t*) {
    set_enable_block(c, false);
    return 0;
}

namespace {
TQ_WRAP_FN(13E7EE)
TQ_WRAP_FN(13E82C)
TQ_WRAP_FN(13E8A2)
constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13E7EE), TQ_ROW_FN(13E82C), TQ_ROW_FN(13E8A2)};
}  // namespace

const tq_native_group_t tq_rows_fn_13E7EE = {"fn_13E7EE", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

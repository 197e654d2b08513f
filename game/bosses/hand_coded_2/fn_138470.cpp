// The body strips of the boss 0x1373FC: the body is drawn in playfield
// layers, one strip object a layer. A strip locks its layer's scroll to the
// anchor and, as the layer scrolls, streams the next column pair of the
// body's tilemaps into the four-column window of playfield RAM the layer
// shows, so the body can be longer than the playfield. Columns the phase
// effects have marked as damaged are drawn blank.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_138470.h"
#include "game/core/gfx.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t STRIP = 0x1384B0;

// Strip fields: +6 the layer's x scroll word of the previous frame, +12 the
// column table, +20/+24 the anchor as it was at the end of the previous
// frame, +34 the layer, +66 the number of columns, +80/+82 the layer's
// offset from the anchor.
constexpr uint32_t LAST_SCROLL = OBJ_TIMER, COLUMNS = OBJ_PARAM, LAYER = 34, COLUMN_COUNT = OBJ_SPEED;
constexpr uint32_t OFFSET_X = 80, OFFSET_Y = 82;
// The ROM strip record: {u16 layer, s16 dx, s16 dy, u16 column count}, then
// the column table of {u32 tilemap A, u32 tilemap B}.
constexpr uint32_t REC_LAYER = 0, REC_DX = 2, REC_DY = 4, REC_COUNT = 6, REC_COLUMNS = 8;
constexpr uint32_t COLUMN_SIZE = 8;

// Per layer: four scroll longs {x 1, x 2, y 1, y 2} and the column window.
constexpr uint32_t SCROLLS_SIZE = 16;

// A column is 32 pixels wide; the window shows four of a 128-pixel block.
constexpr uint16_t BLOCK_BITS = 0xFF80, IN_BLOCK = 0x7F, COLUMN_MARK = 32;
constexpr uint32_t COLUMN_BYTES = 32, LOWER_HALF = 0x400;

// A map long: bits 0-30 the tilemap, bit 31 drawn flipped.
constexpr uint32_t MAP_ADDRESS = 0x7FFFFFFF, MAP_FLIPPED = 0x80000000, DRAW_FLIPPED = 0x2000000;
constexpr uint32_t ROW_BYTES = 128, CELL_BYTES = 4;

void draw_map(native_ctx_t* c, uint32_t map, uint32_t at) {
    Gfx_DrawCompressedTilemap(c, map & MAP_ADDRESS, at, (map & MAP_FLIPPED) ? DRAW_FLIPPED : 0);
}

uint32_t scrolls(native_ctx_t* c, uint32_t strip) { return STRIP_ROM_LAYER_SCROLLS + SCROLLS_SIZE * rd16(c, strip + LAYER); }

void keep_anchor(native_ctx_t* c, uint32_t strip) {
    wr32(c, strip + OBJ_X, rd32(c, HB.anchor_x));
    wr32(c, strip + OBJ_Y, rd32(c, HB.anchor_y));
}

// The column that comes into view when the scroll word crosses a 32-pixel
// mark inside its 128-pixel block, or false.
bool column_in_view(uint16_t now, uint16_t before, int32_t* column) {
    if ((now & BLOCK_BITS) != (before & BLOCK_BITS)) return false;
    const uint16_t u = now & IN_BLOCK, v = before & IN_BLOCK;
    if (u <= COLUMN_MARK && v > COLUMN_MARK) {
        *column = (int16_t(now) >> 7) - 1;
        return true;
    }
    if (u > COLUMN_MARK && v <= COLUMN_MARK) {
        *column = (int16_t(now) >> 7) + 3;
        return true;
    }
    return false;
}

}  // namespace

void B1373FC_DrawMapAt(native_ctx_t* c, uint32_t base, uint16_t column, uint16_t row, uint32_t map) {
    const int16_t offset = int16_t(row * ROW_BYTES + column * CELL_BYTES);
    draw_map(c, map, base + uint32_t(int32_t(offset)));
}

int Fn_138470(native_ctx_t* c, native_regs_t* r) {
    const uint32_t strip = r->a[0];
    const uint32_t rec = rd32(c, strip + OBJ_PARAM);
    wr16(c, strip + LAYER, rd16(c, rec + REC_LAYER));
    wr16(c, strip + OFFSET_X, rd16(c, rec + REC_DX));
    wr16(c, strip + OFFSET_Y, rd16(c, rec + REC_DY));
    wr16(c, strip + COLUMN_COUNT, rd16(c, rec + REC_COUNT));
    wr32(c, strip + COLUMNS, rec + REC_COLUMNS);
    wr16(c, strip + LAST_SCROLL, rd16(c, rd32(c, scrolls(c, strip))));
    keep_anchor(c, strip);
    Obj_SetState(c, strip, STRIP);
    return 0;
}

// The x scroll follows last frame's anchor, the y scroll this frame's.
int Fn_1384B0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t strip = r->a[0];
    if (HandBoss_PartsEnd(c, strip)) {
        Obj_Free(c, strip);
        return 0;
    }
    const uint32_t row = scrolls(c, strip);
    const uint32_t x = uint32_t(uint16_t(-(s16at(c, strip + OFFSET_X) + s16at(c, strip + OBJ_X)))) << 16;
    const uint32_t y = uint32_t(uint16_t(-(s16at(c, strip + OFFSET_Y) + HandBoss_AnchorY(c)))) << 16;
    wr32(c, rd32(c, row), x);
    wr32(c, rd32(c, row + 4), x);
    wr32(c, rd32(c, row + 8), y);
    wr32(c, rd32(c, row + 12), y);

    const uint16_t now = rd16(c, rd32(c, row));
    int32_t column = 0;
    if (column_in_view(now, rd16(c, strip + LAST_SCROLL), &column)) {
        const uint32_t slot = uint32_t(column) & 3;
        const int16_t count = s16at(c, strip + COLUMN_COUNT);
        if (count != 0) {
            column %= count;
            if (column < 0) column += count;
        }
        const uint32_t entry = column < s16at(c, B1373FC_STRIP_DAMAGE)
                                   ? STRIP_ROM_BLANK_COLUMN
                                   : rd32(c, strip + COLUMNS) + COLUMN_SIZE * uint32_t(column);
        const uint32_t at = rd32(c, B1373FC_LAYER_WINDOWS + 4 * rd16(c, strip + LAYER)) + COLUMN_BYTES * slot;
        draw_map(c, rd32(c, entry), at);
        draw_map(c, rd32(c, entry + 4), at + LOWER_HALF);
    }
    wr16(c, strip + LAST_SCROLL, now);
    keep_anchor(c, strip);
    Obj_SetState(c, strip, STRIP);
    return 0;
}

int Fn_1385B2(native_ctx_t* c, native_regs_t* r) {
    B1373FC_DrawMapAt(c, r->a[1], uint16_t(r->d[0]), uint16_t(r->d[1]), r->d[2]);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(138470)
TQ_WRAP_FN(1384B0)
TQ_WRAP_FN(1385B2)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(138470), TQ_ROW_FN(1384B0), TQ_ROW_FN(1385B2)};

}  // namespace

const tq_native_group_t tq_rows_fn_138470 = {"fn_138470", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};

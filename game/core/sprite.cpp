// Drawing objects into the sprite list: one entry for a single-tile frame, or
// a run of entries for a grid frame that the sprite chip places from the first
// one by the block bits of each entry's attribute word.
#include "game/core/sprite.h"

#include "game/core/obj_common.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SINGLE_TILE = 0x00010001;  // first long of a one-tile frame record

// Words of a list entry.
constexpr uint32_t W0_TILE = 0, W1_ZOOM = 2, W2_X = 4, W3_Y = 6, W4_ATTR = 8;

// Block-mode bits of the grid state word.
constexpr uint16_t Y_MODE = 0x3000;         // bits 12-13
constexpr uint16_t FOLLOW_IN_COLUMN = 0x7000;  // y mode 3, x mode 1: below the previous tile
constexpr uint16_t X_MODE = 0xC000;         // bits 14-15
constexpr uint16_t X_MODE_NEXT_COLUMN = 0xC000;  // x mode 3: one tile right of the previous column

uint16_t coloured(uint16_t attr, uint8_t colour) {
    return colour ? uint16_t((attr & 0xFF00) | colour) : attr;
}

uint16_t flip_bits(native_ctx_t* c, uint32_t obj) { return rd16(c, obj + OBJ_FLIP) & 0xFF00; }

uint16_t single_attribute(native_ctx_t* c, uint32_t obj, uint32_t frame) {
    return coloured(rd16(c, frame + 6) ^ flip_bits(c, obj), rd8(c, obj + OBJ_COLOUR));
}

}  // namespace

int draw_multi_grid(native_ctx_t* c, uint32_t obj, uint32_t pos, uint32_t first_cell, uint16_t rows_m1,
                    uint16_t columns_m1, uint16_t stride) {
    const uint32_t rows = uint32_t(rows_m1) + 1, columns = uint32_t(columns_m1) + 1;
    // 65536 x 65536 cells (a frame of zero height and width) is 2^32: count in 64 bits.
    if (uint64_t(rows) * columns > SPRITE_MAX_GRID_CELLS) return -1;

    const uint8_t flip = rd8(c, obj + OBJ_FLIP);
    const uint8_t colour = rd8(c, obj + OBJ_COLOUR);
    const uint16_t zoom = rd16(c, obj + OBJ_ZOOM);
    const uint16_t row_advance = uint16_t(256 - rd8(c, obj + OBJ_ZOOM));
    const uint16_t y16 = uint16_t(rd16(c, obj + OBJ_Y) << 4);

    // The start cell and the column step are word offsets, sign-extended when added.
    const bool columns_reversed = flip != 0 && flip != 2;
    const bool cells_reversed = flip != 0 && flip != 1;
    uint16_t start = 0;
    uint16_t column_step = uint16_t(stride * 4);
    int32_t cell_step = 4;
    if (columns_reversed) {
        start = uint16_t(start + uint32_t(columns_m1) * stride * 4);
        column_step = uint16_t(-column_step);
    }
    if (cells_reversed) {
        start = uint16_t(start + rows_m1 * 4);
        cell_step = -4;
    }
    uint32_t column = first_cell + ext_l(start);

    uint32_t e = pos;
    wr16(c, e + W2_X, rd16(c, obj + OBJ_X) & 0x0FFF);
    uint16_t state = flip_bits(c, obj);
    for (uint32_t col = 0; col < columns; col++) {
        state &= uint16_t(~Y_MODE);
        uint16_t t = y16;
        bool any_tile = false;
        uint32_t cell = column;
        for (uint32_t row = 0; row < rows; row++) {
            const uint16_t tile = rd16(c, cell);
            wr16(c, e + W0_TILE, tile);
            if (tile == 0) {
                state &= uint16_t(~Y_MODE);  // the next tile takes its own y
            } else {
                wr16(c, e + W4_ATTR, coloured(rd16(c, cell + 2) ^ state, colour));
                wr16(c, e + W1_ZOOM, zoom);
                if (!(state & 0x1000)) {
                    wr16(c, e + W3_Y, (t >> 4) & 0x0FFF);
                    state = uint16_t((state & ~X_MODE) | FOLLOW_IN_COLUMN);
                    any_tile = true;
                }
                e += SPRITE_ENTRY_SIZE;
            }
            t = uint16_t(t + row_advance);
            cell += uint32_t(cell_step);
        }
        // An empty column still takes an entry, so the next column keeps its x advance.
        if (!any_tile) {
            wr16(c, e + W4_ATTR, state);
            wr16(c, e + W1_ZOOM, zoom);
            e += SPRITE_ENTRY_SIZE;
        }
        state |= X_MODE_NEXT_COLUMN;
        column += ext_l(column_step);
    }
    wr32(c, RAM_SPRITE_PTR, e);
    return 0;
}

bool Sprite_FrameFits(native_ctx_t* c, uint32_t frame) {
    if (rd32(c, frame) == SINGLE_TILE) return true;
    const uint64_t rows = uint64_t(uint16_t(rd16(c, frame) - 1)) + 1;
    const uint64_t columns = uint64_t(uint16_t(rd16(c, frame + 2) - 1)) + 1;
    return rows * columns <= SPRITE_MAX_GRID_CELLS;
}

int Obj_DrawSprite(native_ctx_t* c, uint32_t obj) {
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const uint32_t pos = rd32(c, RAM_SPRITE_PTR);
    if (rd32(c, frame) != SINGLE_TILE) {
        const uint16_t height = rd16(c, frame), width = rd16(c, frame + 2);
        return draw_multi_grid(c, obj, pos, frame + 4, uint16_t(height - 1), uint16_t(width - 1), height);
    }
    wr16(c, pos + W1_ZOOM, rd16(c, obj + OBJ_ZOOM));
    wr16(c, pos + W2_X, rd16(c, obj + OBJ_X) & 0x0FFF);
    wr16(c, pos + W3_Y, rd16(c, obj + OBJ_Y) & 0x0FFF);
    wr16(c, pos + W0_TILE, rd16(c, frame + 4));
    wr16(c, pos + W4_ATTR, single_attribute(c, obj, frame));
    wr32(c, RAM_SPRITE_PTR, pos + SPRITE_ENTRY_SIZE);
    return 0;
}

int Obj_DrawSpriteSub(native_ctx_t* c, uint32_t obj, uint16_t columns, uint16_t rows, uint16_t flags) {
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const uint16_t height = rd16(c, frame), width = rd16(c, frame + 2);
    uint16_t skip = 0;
    if (flags & 2) skip = uint16_t(skip + uint32_t(width - columns) * height * 4);
    if (flags & 1) skip = uint16_t(skip + uint32_t(height - rows) * 4);
    const uint32_t first = frame + 4 + ext_l(skip);
    return draw_multi_grid(c, obj, rd32(c, RAM_SPRITE_PTR), first, uint16_t(rows - 1), uint16_t(columns - 1), height);
}

void Obj_DrawSpriteResults(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    if (rd32(c, frame) == SINGLE_TILE) {
        r->d[0] = uint32_t(rd16(c, obj + OBJ_X) & 0x0FFF) << 16 | single_attribute(c, obj, frame);
        r->d[1] = (r->d[1] & 0xFFFF0000) | flip_bits(c, obj);
    } else {
        r->d[0] = 0x0000FFFF;
        r->d[1] = (uint32_t(rd16(c, frame)) << 16) - 1;
    }
    r->a[1] = rd32(c, RAM_SPRITE_PTR);
}

int Obj_DrawSprite_Regs(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_DrawSpriteResults(c, r, obj);
    return 0;
}

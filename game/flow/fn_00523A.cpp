// The attribute tilemap writer: run-coded cells, each masked to its tile and
// flags and given the caller's colour and flip.
#include "game/flow/bg_floor.h"

#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t PAGE_MASK = 0xFFF;
constexpr uint32_t ROW_BYTES = 128;
constexpr uint32_t CELL_BYTES = 4;
constexpr uint32_t CELL_KEEP = 0xFE00FFFF;  // flags and tile word; the colour comes from the mask

enum : uint16_t { FLIP_X = 0x4000, FLIP_Y = 0x8000 };
enum : uint8_t { RUN_ZERO = 1, RUN_UP = 3, RUN_DOWN = 4 };

}  // namespace

void Gfx_DrawTilemapAttr_00523A(native_ctx_t* c, uint32_t stream, uint32_t dest, uint16_t colour, uint16_t flip) {
    const uint32_t rows = rd8(c, stream);
    const uint32_t cols = rd8(c, stream + 1);
    uint32_t src = stream + 2;
    const uint32_t mask = (uint32_t(int32_t(int16_t(flip)) >> 9) << 25) | (uint32_t(colour & 0x1FF) << 16);
    const uint32_t page = dest & ~PAGE_MASK;
    const int32_t row_step = (flip & FLIP_Y) ? -int32_t(ROW_BYTES) : int32_t(ROW_BYTES);
    const int32_t cell_step = (flip & FLIP_X) ? -int32_t(CELL_BYTES) : int32_t(CELL_BYTES);
    uint32_t row = dest & 0xFFFF;
    if (flip & FLIP_Y) row += (rows - 1) * ROW_BYTES;
    uint8_t first_cell = uint8_t(dest);
    if (flip & FLIP_X) first_cell = uint8_t(first_cell + (cols - 1) * CELL_BYTES);

    // The run in progress: cells still to repeat and how each one follows
    // from the last.
    uint32_t pending = 0;
    uint8_t mode = 0;
    uint32_t value = 0;
    for (uint32_t y = 0; y < rows; y++, row += uint32_t(row_step)) {
        uint8_t cell = first_cell;
        for (uint32_t x = 0; x < cols; x++, cell = uint8_t(cell + cell_step)) {
            if (pending > 0) {
                pending--;
                if (mode == RUN_UP) value = (value & 0xFFFF0000) | uint16_t(value + 1);
                if (mode == RUN_DOWN) value = (value & 0xFFFF0000) | uint16_t(value - 1);
            } else {
                const uint16_t code = rd16(c, src);
                src += 2;
                mode = uint8_t(code >> 8);
                pending = code == 0 ? 0 : (code & 0xFF);
                if (code != 0 && mode == RUN_ZERO) {
                    value = 0;
                } else {
                    value = (rd32(c, src) & CELL_KEEP) ^ mask;
                    src += 4;
                }
            }
            wr32(c, page + ((row & 0xF80) + (cell & 0x7C)), value);
        }
    }
}

void Gfx_DrawTilemapAttr_00523A_const(native_ctx_t* c, uint32_t stream, uint32_t dest) {
    Gfx_DrawTilemapAttr_00523A(c, stream, dest, 0xFE, 0);
}

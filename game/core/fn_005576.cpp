// Tile-word blocks copied into the text layer in one of four mirror orders,
// chosen by the code address the copy-order table gives for the attribute.
#include "game/core/gfx.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t COPY_ORDERS = 0x5616;
constexpr uint32_t ORDER_PLAIN = 0x5626, ORDER_MIRROR_X = 0x5630, ORDER_MIRROR_Y = 0x563E, ORDER_MIRROR_XY = 0x5650;
constexpr int32_t TEXT_ROW = 128;
constexpr uint16_t CELL_KEEP = 0x81FF;  // tile number and vertical flip; the colour is replaced
constexpr uint32_t INNER_RETURN = 0x55A4;

struct block_copy_t {
    uint32_t src, dest;
    uint32_t rows, cols;  // a count of 0 stands for 65,536: the counts are tested after each pass
    int32_t row_step, cell_step;
    uint16_t keep, flip;
};

// The copy-order table value for an attribute, its index formed in 16 bits.
uint32_t copy_order(native_ctx_t* c, uint16_t attribute) {
    const uint16_t index = uint16_t((((attribute * 2) & 0xFF00) | ((attribute & 1) << 7)) >> 5);
    return rd32(c, COPY_ORDERS + index);
}

// Sets up the copy for a known order; false for any other table value.
bool plan_copy(native_ctx_t* c, uint32_t order, uint32_t src, uint32_t dest, uint16_t attribute, uint16_t keep,
               block_copy_t* b) {
    const uint16_t rows = rd16(c, src), cols = rd16(c, src + 2);
    *b = {src + 4, dest, rows ? rows : 0x10000u, cols ? cols : 0x10000u, TEXT_ROW, 2, keep, uint16_t(attribute << 8)};
    const bool mirror_x = order == ORDER_MIRROR_X || order == ORDER_MIRROR_XY;
    const bool mirror_y = order == ORDER_MIRROR_Y || order == ORDER_MIRROR_XY;
    if (!mirror_x && !mirror_y && order != ORDER_PLAIN) return false;
    if (mirror_y) {
        b->dest += uint32_t(TEXT_ROW) * (b->rows - 1);
        b->row_step = -TEXT_ROW;
    }
    if (mirror_x) {
        b->dest += 2 * b->cols - 2;
        b->cell_step = -2;
    }
    return true;
}

bool fits_text_layer(const block_copy_t& b) { return uint64_t(b.rows) * b.cols <= GFX_TEXT_CELLS; }

void run_copy(native_ctx_t* c, const block_copy_t& b) {
    uint32_t src = b.src, row = b.dest;
    for (uint32_t y = 0; y < b.rows; y++, row += uint32_t(b.row_step), src += 2 * b.cols) {
        uint32_t at = row;
        for (uint32_t x = 0; x < b.cols; x++, at += uint32_t(b.cell_step))
            wr16(c, at, uint16_t((rd16(c, src + 2 * x) & b.keep) ^ b.flip));
    }
}

}  // namespace

bool gfx_block_fits_text_layer(native_ctx_t* c, uint32_t src) {
    block_copy_t b;
    plan_copy(c, ORDER_PLAIN, src, 0, 0, 0xFFFF, &b);
    return fits_text_layer(b);
}

int Gfx_DrawTilemapBlock(native_ctx_t* c, uint32_t src, uint32_t dest, uint16_t attribute, int32_t* row_step) {
    block_copy_t b;
    if (!plan_copy(c, copy_order(c, attribute), src, dest, attribute, 0xFFFF, &b))
        plan_copy(c, ORDER_PLAIN, src, dest, attribute, 0xFFFF, &b);
    if (!fits_text_layer(b)) return -1;
    run_copy(c, b);
    if (row_step) *row_step = b.row_step;
    return 0;
}

// SP+4 source, SP+8 destination, SP+12 attribute word. D0-D6, A0-A2 and A6 are
// saved around the copy, whose inner call leaves its return address below them.
int Fn_005576(native_ctx_t* c, native_regs_t* r) {
    const uint32_t sp = r->a[7];
    const uint16_t attribute = rd16(c, sp + 12);
    block_copy_t b;
    if (!plan_copy(c, copy_order(c, attribute), rd32(c, sp + 4), rd32(c, sp + 8), attribute, CELL_KEEP, &b))
        return -1;
    if (!fits_text_layer(b)) return -1;
    uint32_t save = sp - 44;
    for (uint32_t i = 0; i <= 6; i++, save += 4) wr32(c, save, r->d[i]);
    for (uint32_t i = 0; i <= 2; i++, save += 4) wr32(c, save, r->a[i]);
    wr32(c, save, r->a[6]);
    wr32(c, sp - 48, INNER_RETURN);
    run_copy(c, b);
    return 0;
}

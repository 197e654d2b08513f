// Run-coded tilemaps: playfield maps, the stage backgrounds built from them,
// and tile blocks decoded into work RAM.
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "native/vqmem_shim.h"

namespace {

// Expands run-coded tile data into playfield maps or into a block in work RAM. A tilemap source
// starts with its row and column counts; draw_map asks next_map_cell for one cell at a time, and
// the run state carries over from row to row. Stage_UploadBgTilemaps builds each enabled playfield
// from sixteen such maps, while Fn_0054E8 decodes a similar format with its own run lengths.
constexpr uint32_t MAP_BYTES = 0x1000;
constexpr uint32_t MAP_ROW = 128, MAP_CELL = 4;
constexpr uint16_t MAP_ROW_BITS = 0xF80, MAP_CELL_BITS = 0x7C;
// Both flip flags lie inside XOR_BITS, so mirroring the layout also toggles those bits in each
// cell.
constexpr uint32_t FLIP_X = 0x40000000, FLIP_Y = 0x80000000, XOR_BITS = 0xFE000000;

// Map codes: a word, then a long unless the operation is a zero run.
constexpr uint8_t OP_ZERO = 1, OP_COUNT_UP = 3, OP_COUNT_DOWN = 4;

// The run a tilemap code starts: `left` more cells of `cell`, whose low word
// steps by `step` from cell to cell.
struct map_run_t {
    uint32_t src;
    uint32_t cell = 0;
    uint32_t left = 0;
    int16_t step = 0;
};

uint32_t next_map_cell(native_ctx_t* c, map_run_t* run) {
    if (run->left == 0) {
        const uint16_t code = rd16(c, run->src);
        run->src += 2;
        const uint8_t op = uint8_t(code >> 8);
        // Code 0 is one literal cell; otherwise the low byte is the run length less one. Code
        // 0x0303 with the long 0x00010010 gives four cells, low words 0x10 to 0x13.
        run->left = code == 0 ? 1 : (code & 0xFF) + 1u;
        run->step = op == OP_COUNT_UP ? 1 : op == OP_COUNT_DOWN ? -1 : 0;
        if (code != 0 && op == OP_ZERO) {
            run->cell = 0;
        } else {
            run->cell = rd32(c, run->src);
            run->src += 4;
        }
    } else {
        // Steps the low word alone, so 0x0001FFFF counts up to 0x00010000 and the high word is
        // never disturbed.
        run->cell = (run->cell & 0xFFFF0000) | uint16_t(run->cell + uint32_t(int32_t(run->step)));
    }
    run->left--;
    return run->cell;
}

// Rows and cells walk 16-bit pointers that wrap inside the map holding `dest`.
void draw_map(native_ctx_t* c, map_run_t* run, uint32_t dest, uint32_t flags) {
    const uint32_t rows = rd8(c, run->src), cols = rd8(c, run->src + 1);
    run->src += 2;
    const uint32_t base = dest & ~(MAP_BYTES - 1);
    const uint32_t mask = flags & XOR_BITS;
    const uint16_t row_step = uint16_t(flags & FLIP_Y ? -MAP_ROW : MAP_ROW);
    const uint16_t cell_step = uint16_t(flags & FLIP_X ? -MAP_CELL : MAP_CELL);
    // A vertical flip starts at the last row and walks up; the test of rows keeps an empty map
    // from computing rows - 1.
    uint16_t row_ptr = uint16_t(dest + (flags & FLIP_Y && rows ? MAP_ROW * (rows - 1) : 0));
    const uint16_t first_cell = uint16_t(dest + (flags & FLIP_X && cols ? MAP_CELL * (cols - 1) : 0));
    // Row and column are masked separately, so a cell beyond the right edge returns to column 0 of
    // the same row: 0x7C + 4 masks to 0.
    for (uint32_t y = 0; y < rows; y++, row_ptr = uint16_t(row_ptr + row_step)) {
        uint16_t cell_ptr = first_cell;
        for (uint32_t x = 0; x < cols; x++, cell_ptr = uint16_t(cell_ptr + cell_step))
            wr32(c, base + (row_ptr & MAP_ROW_BITS) + (cell_ptr & MAP_CELL_BITS), next_map_cell(c, run) ^ mask);
    }
}

constexpr uint8_t BLOCK_LITERAL = 0, BLOCK_ZERO = 1, BLOCK_LAST_OP = 4;

// Stage backgrounds: per playfield its flag byte, position and scroll words,
// and the pointers to its block list and its tilemap table.
constexpr uint32_t BG_BLOCKS = 16, BG_BLOCK_CELLS = 8, BG_BLOCK_ROWS = 4;

}  // namespace

void Gfx_DrawCompressedTilemap(native_ctx_t* c, uint32_t src, uint32_t dest, uint32_t flags) {
    map_run_t run{src};
    draw_map(c, &run, dest, flags);
}

// Walks the codes as next_map_cell would, without drawing, and accepts code 0 and operations 1 to
// 4. A zero run takes 2 bytes, the others 6.
bool Gfx_TilemapCodesKnown(native_ctx_t* c, uint32_t src) {
    const uint32_t cells = uint32_t(rd8(c, src)) * rd8(c, src + 1);
    src += 2;
    for (uint32_t done = 0; done < cells;) {
        const uint16_t code = rd16(c, src);
        const uint8_t op = uint8_t(code >> 8);
        if (code != 0 && (op < OP_ZERO || op > OP_COUNT_DOWN)) return false;
        src += code != 0 && op == OP_ZERO ? 2 : 6;
        done += code == 0 ? 1 : (code & 0xFF) + 1u;
    }
    return true;
}

int Fn_0054E8(native_ctx_t* c, native_regs_t* r) {
    uint32_t src = r->a[0];
    const uint16_t width = rd8(c, src), height = rd8(c, src + 1);
    src += 2;
    wr16(c, RAM_TILEDEC, width);
    wr16(c, RAM_TILEDEC + 2, height);
    const uint32_t total = uint32_t(width) * height;
    uint32_t out = RAM_TILEDEC + 4;
    for (uint32_t done = 0; done < total;) {
        const uint8_t op = rd8(c, src), k = rd8(c, src + 1);
        // An unknown operation ends the decode early; cells not yet reached keep their old
        // contents and the call still returns 0.
        if (op > BLOCK_LAST_OP) break;
        src += 2;
        // Runs here are one longer than in tilemaps: k = 3 means five cells. A literal ignores k.
        uint32_t count = k + 2u, cell = 0;
        int16_t step = 0;
        if (op == BLOCK_LITERAL) count = 1;
        if (op != BLOCK_ZERO) {
            cell = rd32(c, src);
            src += 4;
            step = op == OP_COUNT_UP ? 1 : op == OP_COUNT_DOWN ? -1 : 0;
        }
        // Stops at the block's total as well, so a long last run cannot write past it.
        for (; count > 0 && done < total; count--, done++, out += 4) {
            wr32(c, out, cell);
            cell = (cell & 0xFFFF0000) | uint16_t(cell + uint32_t(int32_t(step)));
        }
    }
    r->a[0] = RAM_TILEDEC;
    return 0;
}

void Stage_UploadBgTilemaps(native_ctx_t* c) {
    for (uint32_t pf = 0; pf < 4; pf++) {
        if (!(rd8(c, RAM_LAYER_FLAGS + pf) & 1)) continue;
        wr16(c, RAM_LAYER_POS + 8 * pf, 0);
        wr16(c, RAM_PF_SCROLL + 8 * pf, 0);
        const uint32_t list = rd32(c, RAM_LAYER_STREAM + 8 * pf);
        const uint32_t maps = rd32(c, RAM_LAYER_STREAM + 8 * pf + 4);
        const uint32_t dest = HW_PF_RAM + MAP_BYTES * pf;
        for (uint32_t d = BG_BLOCKS; d-- > 0;) {
            const int16_t index = s16at(c, list + 2 * d);
            map_run_t run{rd32(c, maps + uint32_t(4 * int32_t(index)))};
            // Blocks fill downwards, four to a column: d = 6 lands at column 8, row 16. Sixteen
            // blocks of 8 by 8 cells cover the 32 by 32 map.
            const uint32_t col = BG_BLOCK_CELLS * (d / BG_BLOCK_ROWS), row = BG_BLOCK_CELLS * (d % BG_BLOCK_ROWS);
            draw_map(c, &run, dest + MAP_ROW * row + MAP_CELL * col, 0);
        }
    }
}

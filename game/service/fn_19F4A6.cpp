// Character test grid.
#include "game/service/fn_19F4A6.h"

#include <array>

#include "game/core/gfx.h"
#include "native/tq_wrappers.h"

namespace {

// Clears the layers, then writes each column of a band with one cell word repeated down its four
// rows.
constexpr uint32_t GRID = GFX_TEXT_RAM + 0x88;  // row 1, cell 4
constexpr uint32_t BANDS = 7, BAND_BYTES = 0x200, CELLS = 32, ROWS_PER_BAND = 4, ROW_BYTES = 0x80;
constexpr uint16_t FIRST_CHAR = 22, CHARS = 15, FIRST_COLOUR = 32;

}  // namespace

int Fn_19F4A6(native_ctx_t* c, native_regs_t* r) {
    Gfx_ClearAllLayers(c);
    // Character and colour run on across bands: a new colour every 15 cells.
    uint16_t ch = 0, colour = FIRST_COLOUR;
    uint32_t row = 0;
    for (uint32_t band = 0; band < BANDS; band++) {
        for (uint32_t cell = 0; cell < CELLS; cell++) {
            // The colour sits above the low nine bits: the first word is 32 * 512 + 22 = 0x4016,
            // and the last, with colour 46 and ch 13, is 0x5C23.
            const uint16_t word = uint16_t(colour * 512 + FIRST_CHAR + ch);
            for (uint32_t k = 0; k < ROWS_PER_BAND; k++) {
                row = BAND_BYTES * band + ROW_BYTES * k;
                wr16(c, GRID + row + 2 * cell, word);
            }
            if (++ch == CHARS) {
                ch = 0;
                colour++;
            }
        }
    }
    r->d[0] = 0;
    // Declared outside the loops, row still holds the last one's offset from GRID: 0x200 * 6 +
    // 0x80 * 3 = 0xD80.
    r->d[1] = row;
    r->a[0] = row;
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(19F4A6)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19F4A6)};

}  // namespace

const tq_native_group_t tq_rows_fn_19F4A6 = {"fn_19F4A6", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};

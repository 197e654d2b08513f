// The cross-hatch and colour page. Its frame: LINK A6 with the screen mode at
// A6-20, the palette skip counter at A6-16 and the current ramp's three steps
// at A6-12 to A6-4, then D2-D7, A2 and A3 saved. A2 and A3 point at the ramp
// start and end colours while the palette is built.
#include "game/service/seg_19F504.h"

#include <array>

#include "game/core/gfx.h"
#include "game/core/input.h"
#include "game/core/palette.h"
#include "game/service/fn_19F4A6.h"
#include "game/service/service_page.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t LOCALS = 20;
constexpr uint32_t MODE = 20, SKIP = 16, STEP_RED = 12, STEP_GREEN = 8, STEP_BLUE = 4;  // below A6
constexpr uint32_t SAVES = 32;  // D2-D7, A2, A3

// Characters 16-21 come whole from ROM; 22-36 are each one long repeated.
constexpr uint32_t LINE_PATTERNS = 0x1A1D98, LINE_PATTERN_LONGS = 48;
constexpr uint32_t CHAR_BYTES = 32, CHAR_LONGS = 8;
constexpr uint32_t LINE_PATTERN_CHAR_RAM = GFX_CHAR_RAM + 16 * CHAR_BYTES;
constexpr uint32_t FILLS = 0x1A1E58, FILL_CHARS = 15, FILL_CHAR_RAM = GFX_CHAR_RAM + 22 * CHAR_BYTES;

// Ramp start and end colours, 8 bytes a ramp: red, green, blue in 8.8.
constexpr uint32_t RAMP_STARTS = 0x1A1EA8, RAMP_ENDS = 0x1A1EE0;
constexpr uint32_t RAMPS = 7, RAMP_STEPS = 32, RAMP_BYTES = 8;
constexpr uint32_t FIRST_ENTRY = 513;
// Entry 0 of every sixteen is left alone: 15 colours, then one skipped.
constexpr int32_t SKIP_AFTER = 14;

// Grid cell words, by row parity x 4 + column parity x 2.
constexpr uint32_t GRID_WORDS = 0x1A1E94, CORNER_WORDS = 0x1A1E9C, MIDDLE_WORDS = 0x1A1EA4;
constexpr uint32_t GRID_COLUMNS = 40, MIDDLE_ROW = 14, LAST_ROW = 28;

// Exit and toggle buttons: player 1's, and the system byte's service switches.
constexpr uint8_t TOGGLE = 0x20, SERVICE_A = 0x10, SERVICE_B = 0x08;

enum : uint32_t { MODE_GRID = 0, MODE_RAMPS = 1 };

bool corner(uint32_t row, uint32_t col, uint32_t first_row) {
    return (row == first_row || row == first_row + 1) && (col <= 1 || col >= GRID_COLUMNS - 2);
}

// draw_grid_19F38A, entered without a JSR: its three saves sit just below A7.
void draw_grid(native_ctx_t* c, native_regs_t* r) {
    const uint32_t a7 = r->a[7];
    wr32(c, a7 - 12, r->d[2]);
    wr32(c, a7 - 8, r->d[3]);
    wr32(c, a7 - 4, r->a[2]);
    r->a[7] = a7 - 12;
    r->a[2] = GFX_TEXT_RAM;
    Gfx_ClearAllLayers(c);
    for (uint32_t row = 0; row < MIDDLE_ROW; row++) {
        for (uint32_t col = 0; col < GRID_COLUMNS; col++) {
            const uint32_t offset = 128 * row + 2 * col;
            const uint32_t table = corner(row, col, 0) ? CORNER_WORDS : GRID_WORDS;
            r->d[0] = offset;
            r->d[1] = row & 1;
            r->a[0] = 2 * (col & 1);
            wr16(c, GFX_TEXT_RAM + offset, rd16(c, table + 4 * r->d[1] + r->a[0]));
        }
    }
    for (uint32_t col = 0; col < GRID_COLUMNS; col++) {
        const uint32_t offset = 128 * MIDDLE_ROW + 2 * col;
        r->d[0] = offset;
        r->d[1] = col & 1;
        wr16(c, GFX_TEXT_RAM + offset, rd16(c, MIDDLE_WORDS + 2 * r->d[1]));
    }
    // The lower half mirrors the upper one's row parity.
    for (uint32_t row = MIDDLE_ROW + 1; row <= LAST_ROW; row++) {
        for (uint32_t col = 0; col < GRID_COLUMNS; col++) {
            const uint32_t offset = 128 * row + 2 * col;
            const uint32_t table = corner(row, col, LAST_ROW - 1) ? CORNER_WORDS : GRID_WORDS;
            r->a[1] = offset;
            r->d[1] = (row + 1) & 1;
            r->a[0] = 2 * (col & 1);
            r->d[0] = r->a[0];
            wr16(c, GFX_TEXT_RAM + offset, rd16(c, table + 4 * r->d[1] + r->a[0]));
        }
        r->d[0] = LAST_ROW + 1;
    }
    r->d[2] = rd32(c, a7 - 12);
    r->d[3] = rd32(c, a7 - 8);
    r->a[2] = rd32(c, a7 - 4);
    r->a[7] = a7;
}

// The colour ramps' picture is the character test grid, entered without a JSR
// under five saves.
void draw_ramps(native_ctx_t* c, native_regs_t* r) {
    const uint32_t a7 = r->a[7];
    for (uint32_t i = 0; i < 5; i++) wr32(c, a7 - 20 + 4 * i, r->d[2 + i]);
    r->a[7] = a7 - 20;
    Fn_19F4A6(c, r);
    for (uint32_t i = 0; i < 5; i++) r->d[2 + i] = rd32(c, a7 - 20 + 4 * i);
    r->a[7] = a7;
}

void build_palette(native_ctx_t* c, native_regs_t* r) {
    const uint32_t a6 = r->a[6];
    wr32(c, a6 - SKIP, 0);
    r->d[7] = FIRST_ENTRY;
    for (r->d[2] = 0; r->d[2] < RAMPS; r->d[2]++) {
        const uint32_t g = RAMP_BYTES * r->d[2];
        r->d[6] = rd16(c, r->a[2] + g);
        r->d[5] = rd16(c, r->a[2] + g + 2);
        r->d[4] = rd16(c, r->a[2] + g + 4);
        // Signed steps, truncated toward zero as DIVS does.
        const int32_t red = (int32_t(rd16(c, r->a[3] + g)) - int32_t(r->d[6])) / int32_t(RAMP_STEPS);
        const int32_t green = (int32_t(rd16(c, r->a[3] + g + 2)) - int32_t(r->d[5])) / int32_t(RAMP_STEPS);
        const int32_t blue = (int32_t(rd16(c, r->a[3] + g + 4)) - int32_t(r->d[4])) / int32_t(RAMP_STEPS);
        wr32(c, a6 - STEP_RED, uint32_t(red));
        wr32(c, a6 - STEP_GREEN, uint32_t(green));
        wr32(c, a6 - STEP_BLUE, uint32_t(blue));
        r->d[0] = uint32_t(blue);
        for (r->d[3] = 0; r->d[3] < RAMP_STEPS; r->d[3]++) {
            r->d[1] = (r->d[4] >> 8) & 0xFF;
            r->d[0] = ((r->d[6] << 8) & 0xFF0000) | (r->d[5] & 0xFF00) | r->d[1];
            wr32(c, PAL_RAM + 4 * r->d[7], r->d[0]);
            r->d[6] += uint32_t(red);
            r->d[5] += uint32_t(green);
            r->d[4] += uint32_t(blue);
            // The skip counter runs on from one ramp to the next.
            const int32_t skip = int32_t(rd32(c, a6 - SKIP)) + 1;
            wr32(c, a6 - SKIP, uint32_t(skip));
            r->d[7]++;
            r->d[0] = SKIP_AFTER;
            if (skip > SKIP_AFTER) {
                wr32(c, a6 - SKIP, 0);
                r->d[7]++;
            }
        }
    }
}

uint32_t entry(native_ctx_t* c, native_regs_t* r) {
    // LINK A6,#-20; movem.l d2-d7/a2-a3,-(a7)
    svc_push_long(c, r, r->a[6]);
    r->a[6] = r->a[7];
    r->a[7] -= LOCALS + SAVES;
    const uint32_t saves[] = {r->d[2], r->d[3], r->d[4], r->d[5], r->d[6], r->d[7], r->a[2], r->a[3]};
    for (uint32_t i = 0; i < std::size(saves); i++) wr32(c, r->a[7] + 4 * i, saves[i]);
    r->a[2] = RAMP_STARTS;
    r->a[3] = RAMP_ENDS;
    Gfx_ClearAllLayers(c);
    for (r->d[3] = 0; r->d[3] < LINE_PATTERN_LONGS; r->d[3]++)
        wr32(c, LINE_PATTERN_CHAR_RAM + 4 * r->d[3], rd32(c, LINE_PATTERNS + 4 * r->d[3]));
    for (r->d[2] = 0; r->d[2] < FILL_CHARS; r->d[2]++) {
        const uint32_t fill = rd32(c, FILLS + 4 * r->d[2]);
        for (r->d[3] = 0; r->d[3] < CHAR_LONGS; r->d[3]++)
            wr32(c, FILL_CHAR_RAM + CHAR_BYTES * r->d[2] + 4 * r->d[3], fill);
    }
    build_palette(c, r);
    wr32(c, r->a[6] - MODE, MODE_GRID);
    draw_grid(c, r);
    return HATCH_WAIT_FIRST;
}

// exit_check: any of the three presses returns to the menu.
uint32_t exit_check(native_ctx_t* c, native_regs_t* r) {
    const struct {
        uint32_t byte;
        uint8_t bit;
    } exits[] = {{RAM_P1_PRESSED, SERVICE_A}, {RAM_SYS_PRESSED, SERVICE_A}, {RAM_SYS_PRESSED, SERVICE_B}};
    bool leave = false;
    for (const auto& e : exits) {
        const uint8_t v = rd8(c, e.byte) & e.bit;
        tq_set_low_byte(&r->d[0], v);
        if (v == 0) {
            leave = true;
            break;
        }
    }
    if (!leave) return HATCH_WAIT;
    Gfx_ClearAllLayers(c);
    for (uint32_t i = 0; i < 6; i++) r->d[2 + i] = rd32(c, r->a[7] + 4 * i);
    r->a[2] = rd32(c, r->a[7] + 24);
    r->a[3] = rd32(c, r->a[7] + 28);
    // UNLK A6 and RTS: the characters and palette entries stay for the menu to deal with.
    r->a[7] = r->a[6];
    r->a[6] = rd32(c, r->a[7]);
    r->a[7] += 4;
    return svc_return(c, r);
}

uint32_t frame(native_ctx_t* c, native_regs_t* r) {
    const uint8_t toggle = rd8(c, RAM_P1_PRESSED) & TOGGLE;
    if (toggle == 0) {
        const uint32_t mode = (rd32(c, r->a[6] - MODE) + 1) & 1;
        wr32(c, r->a[6] - MODE, mode);
        r->d[0] = 1;
        if (mode == MODE_RAMPS) draw_ramps(c, r);
        else draw_grid(c, r);
    } else {
        tq_set_low_byte(&r->d[0], toggle);
    }
    return exit_check(c, r);
}

}  // namespace

uint32_t Seg_19F504(native_ctx_t* c, native_regs_t* regs, uint32_t pc) {
    native_regs_t r = *regs;
    uint32_t next = SVC_DECLINE;
    if (pc == HATCH_ENTRY) next = entry(c, &r);
    else if (pc == HATCH_FIRST_FRAME) next = exit_check(c, &r);
    else if (pc == HATCH_FRAME) next = frame(c, &r);
    if (next == SVC_DECLINE) return SVC_DECLINE;
    *regs = r;
    return next;
}

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_SEG(19F504, "19F504 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(19F628, "19F504 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(19F630, "19F504 group", TQ_MASKS_REGS_PC),
};
constexpr tq_seg_group_t SEGS[] = {{HATCH_ENTRY, Seg_19F504}};

}  // namespace

const tq_native_group_t tq_rows_seg_19F504 = {"seg_19F504", TQ_SUB_SERVICE, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};

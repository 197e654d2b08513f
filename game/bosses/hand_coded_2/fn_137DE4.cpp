// The developers' tuning display of the boss 0x1373FC, run on the main
// object in place of the movement script: it holds the zone timer at 0,
// shows 28 attack bits, the anchor, the hit points and the phase word on
// the text layer, and takes the second player's controls: with the button
// up, left and right pick a bit and up or down toggles it; with the button
// held the stick moves the anchor; the fourth edge bit raises the phase.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/core/gfx.h"
#include "game/core/input.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t DISPLAY = 0x137DE4;
constexpr uint8_t PAD_UP = 0x01, PAD_DOWN = 0x02, PAD_LEFT = 0x04, PAD_RIGHT = 0x08, PAD_PHASE = 0x10;
constexpr uint8_t PAD_FAST = 0x20, PAD_BUTTON = 0x40;
constexpr int16_t SLOW_STEP = 1, FAST_STEP = 8;

constexpr uint32_t SHOWN_BITS = 28;
constexpr uint32_t BIT_CELLS = GFX_TEXT_RAM + 0x184;  // text row 3 from column 2
constexpr uint8_t BIT_ATTR = 14, SELECTED_ATTR = 16;
constexpr uint8_t LETTER_SET = 'H', LETTER_CLEAR = 'L';
constexpr uint32_t ANCHOR_X_CELL = GFX_TEXT_RAM + 0x204, ANCHOR_Y_CELL = GFX_TEXT_RAM + 0x20E;  // text row 4
constexpr uint32_t HP_CELL = GFX_TEXT_RAM + 0x218, PHASE_CELL = GFX_TEXT_RAM + 0x284;
constexpr uint16_t SHOWN_DIGITS = 4, SHOWN_COLOUR = 7;

constexpr uint32_t ADJUST_RETURN = 0x137E26;  // behind the call of the value adjust
constexpr int16_t SELECT_STEP = 1, SELECT_MIN = 0, SELECT_MAX = SHOWN_BITS - 1;

// The selector moved by the held-button adjust, called as the game calls it
// with its words and return address on the stack; A0 is kept round it.
uint8_t adjust_selector(native_ctx_t* c, native_regs_t* r, uint8_t held) {
    return HandBoss_AdjustByHeld(c, r, held, rd8(c, B1373FC_TUNE_BIT), SELECT_MIN, SELECT_MAX, SELECT_STEP,
                                 ADJUST_RETURN);
}

uint16_t bit_cell(native_ctx_t* c, uint32_t n, uint8_t attr) {
    return uint16_t(attr << 8 | (B1373FC_CmdBit(c, n) ? LETTER_SET : LETTER_CLEAR));
}

}  // namespace

int Fn_137DE4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr16(c, RAM_ZONE_TIMER, 0);
    const uint8_t held = rd8(c, RAM_P2_HELD);
    if (held & PAD_BUTTON) {
        const uint8_t bit = adjust_selector(c, r, held);
        wr8(c, B1373FC_TUNE_BIT, bit);
        const uint8_t pressed = rd8(c, RAM_P2_PRESSED);
        if (!(pressed & PAD_UP) || !(pressed & PAD_DOWN)) B1373FC_ToggleCmdBit(c, bit);
        for (uint32_t i = 0; i < SHOWN_BITS; i++) wr16(c, BIT_CELLS + 2 * i, bit_cell(c, i, BIT_ATTR));
        const uint32_t selected = rd8(c, B1373FC_TUNE_BIT);
        wr16(c, BIT_CELLS + 2 * selected, bit_cell(c, selected, SELECTED_ATTR));
    } else {
        const int16_t step = (held & PAD_FAST) ? SLOW_STEP : FAST_STEP;
        if (!(held & PAD_RIGHT)) add_word(c, HB.anchor_x, step);
        if (!(held & PAD_LEFT)) add_word(c, HB.anchor_x, int16_t(-step));
        if (!(held & PAD_DOWN)) add_word(c, HB.anchor_y, step);
        if (!(held & PAD_UP)) add_word(c, HB.anchor_y, int16_t(-step));
    }
    if (!(rd8(c, RAM_P2_PRESSED) & PAD_PHASE)) add_word(c, B1373FC_PHASE, 1);
    Gfx_DrawHex(c, rd16(c, HB.anchor_x), SHOWN_DIGITS, ANCHOR_X_CELL, SHOWN_COLOUR);
    Gfx_DrawHex(c, rd16(c, HB.anchor_y), SHOWN_DIGITS, ANCHOR_Y_CELL, SHOWN_COLOUR);
    Gfx_DrawDecimal(c, rd16(c, HB.hp), SHOWN_DIGITS, HP_CELL, SHOWN_COLOUR);
    Gfx_DrawHex(c, rd16(c, B1373FC_PHASE), SHOWN_DIGITS, PHASE_CELL, SHOWN_COLOUR);
    Obj_SetState(c, obj, DISPLAY);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(137DE4)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(137DE4)};

}  // namespace

const tq_native_group_t tq_rows_fn_137DE4 = {"fn_137DE4", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};

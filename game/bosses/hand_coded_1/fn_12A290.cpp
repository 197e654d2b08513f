// The chain boss's tuning display.
#include "game/bosses/hand_coded_1/fn_12A290.h"

#include <array>

#include "game/bosses/hand_coded_1/boss_121AC0.h"
#include "game/bosses/hand_coded_1/fn_12A606.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/gfx.h"
#include "game/core/input.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Turns the second player's pad into live edits of the boss block that the movement script and the
// body's controller also use. A frame either nudges the anchor or steps the mode, moves the
// cursor, toggles a bit and draws, in that order, so the picture shows the values just edited. The
// cursor is kept in RAM between frames.
constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t DISPLAY = 0x12A290;
// Pad bits are active low: a control is down when its bit is 0, hence the negated tests below.
constexpr uint8_t PAD_UP = 0x01, PAD_DOWN = 0x02, PAD_LEFT = 0x04, PAD_RIGHT = 0x08;
constexpr uint8_t PAD_MODE_DOWN = 0x10, PAD_MODE_UP = 0x20, PAD_MOVE = 0x40;
constexpr uint8_t CMD1_SCALES = 0x04;  // held clear while the display edits
constexpr int8_t MODES = 9;  // the poses 0-8 the mode cycles through

constexpr uint32_t ADJUST_RETURN = 0x12A34C;  // behind the call of the value adjust
constexpr int16_t CURSOR_STEP = 1, CURSOR_MIN = 0, CURSOR_MAX = 14;
constexpr int16_t SHOWN_BITS = 15;  // cmd0 bits 7..0, cmd1 bits 7..1

constexpr uint32_t BIT_CELLS = GFX_TEXT_RAM + 0x184;  // text row 3 from column 2
constexpr uint32_t MODE_CELL = GFX_TEXT_RAM + 0x1A4;
constexpr uint32_t ANCHOR_X_CELL = GFX_TEXT_RAM + 0x204, ANCHOR_Y_CELL = GFX_TEXT_RAM + 0x20E;  // text row 4
constexpr uint32_t HP_CELL = GFX_TEXT_RAM + 0x218;
// Two text rows of three words. The loop in draw runs from ARM_POSE_A through all six, so section
// B must follow section A in memory without a gap.
constexpr uint32_t POSE_CELLS[2 * ARM_POSE_WORDS] = {GFX_TEXT_RAM + 0x384, GFX_TEXT_RAM + 0x390, GFX_TEXT_RAM + 0x39C,
                                                     GFX_TEXT_RAM + 0x404, GFX_TEXT_RAM + 0x410, GFX_TEXT_RAM + 0x41C};
constexpr uint16_t SHOWN_COLOUR = 7, CURSOR_COLOUR = 8;
constexpr uint16_t MODE_DIGITS = 2, SHOWN_DIGITS = 4;

// Cursor k names bit 7 - (k mod 8) of the attack byte k / 8.
uint32_t cursor_byte(uint8_t k) { return HB.cmd0 + (k >> 3); }
uint8_t cursor_mask(uint8_t k) { return uint8_t(0x80 >> (k & 7)); }

void move_anchor(native_ctx_t* c, uint8_t held) {
    if (!(held & PAD_UP)) add_word(c, HB.anchor_y, -1);
    if (!(held & PAD_DOWN)) add_word(c, HB.anchor_y, 1);
    if (!(held & PAD_LEFT)) add_word(c, HB.anchor_x, -1);
    if (!(held & PAD_RIGHT)) add_word(c, HB.anchor_x, 1);
}

// Buttons 2 and 1 step the mode up and down; it wraps round the nine poses,
// folding a mode of 9-14 set elsewhere into 0-5.
void step_mode(native_ctx_t* c, uint8_t pressed) {
    int8_t m = s8at(c, HB.mode);
    // Up from 8 gives 9 and folds to 0; down from 0 gives -1 and folds to 8. Both together cancel.
    // The folding runs on each editing frame, pressed or not.
    if (!(pressed & PAD_MODE_UP)) m = int8_t(m + 1);
    if (!(pressed & PAD_MODE_DOWN)) m = int8_t(m - 1);
    if (m < 0) m = int8_t(m + MODES);
    if (m > MODES - 1) m = int8_t(m - MODES);
    wr8(c, HB.mode, uint8_t(m));
}

void draw(native_ctx_t* c, uint8_t k) {
    // The shift drops bit 0 of cmd1 and leaves 15 bits with bit 7 of cmd0 on top.
    draw_bits(c, uint32_t(rd16(c, HB.cmd0) >> 1), SHOWN_BITS, BIT_CELLS, SHOWN_COLOUR);
    Gfx_DrawHex(c, rd8(c, HB.mode), MODE_DIGITS, MODE_CELL, SHOWN_COLOUR);
    const bool bit = rd8(c, cursor_byte(k)) & cursor_mask(k);
    // Drawn after the whole row, or the plain colour would cover the cursor's cell.
    draw_bits(c, bit ? 1 : 0, 1, BIT_CELLS + 2 * k, CURSOR_COLOUR);
    Gfx_DrawHex(c, rd16(c, HB.anchor_x), SHOWN_DIGITS, ANCHOR_X_CELL, SHOWN_COLOUR);
    Gfx_DrawHex(c, rd16(c, HB.anchor_y), SHOWN_DIGITS, ANCHOR_Y_CELL, SHOWN_COLOUR);
    Gfx_DrawDecimal(c, rd16(c, HB.hp), SHOWN_DIGITS, HP_CELL, SHOWN_COLOUR);
    for (uint32_t i = 0; i < std::size(POSE_CELLS); i++)
        Gfx_DrawHex(c, rd16(c, ARM_POSE_A + 2 * i), SHOWN_DIGITS, POSE_CELLS[i], SHOWN_COLOUR);
}

}  // namespace

int Fn_12A290(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr16(c, RAM_ZONE_TIMER, 0);
    const uint8_t held = rd8(c, RAM_P2_HELD);
    if (!(held & PAD_MOVE)) {
        move_anchor(c, held);
    } else {
        step_mode(c, rd8(c, RAM_P2_PRESSED));
        // Done before the toggle below. With the cursor at 13, which is this bit, a press
        // therefore raises it, and it stays up until the next editing frame.
        wr8(c, HB.cmd1, rd8(c, HB.cmd1) & uint8_t(~CMD1_SCALES));
        const uint8_t k = HandBoss_AdjustByHeld(c, r, held, rd8(c, CHAIN_TUNE_CURSOR), CURSOR_MIN, CURSOR_MAX,
                                                CURSOR_STEP, ADJUST_RETURN);
        wr8(c, CHAIN_TUNE_CURSOR, k);
        const uint8_t pressed = rd8(c, RAM_P2_PRESSED);
        // Up and down pressed in the same frame make one toggle, not two that cancel.
        if (!(pressed & PAD_UP) || !(pressed & PAD_DOWN))
            wr8(c, cursor_byte(k), rd8(c, cursor_byte(k)) ^ cursor_mask(k));
        draw(c, k);
    }
    Obj_SetState(c, obj, DISPLAY);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(12A290)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(12A290)};

}  // namespace

const tq_native_group_t tq_rows_fn_12A290 = {"fn_12A290", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};

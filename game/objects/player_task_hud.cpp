// The ships' HUD: two level gauges per panel that fill one unit at a time
// (a flash, then the fill, with a step script at the end of a segment), the
// colour-cycled bar, the two animated HUD rows, the lives digit and the
// panel clear.
#include <utility>

#include "game/core/gfx.h"
#include "game/core/palette.h"
#include "game/objects/player_task.h"
#include "game/objects/player_task_detail.h"

using namespace player_task;

namespace {

// Column and row are interleaved words, one four-byte pair per ship; the bar and gauge palette
// offsets below are paired the same way.
constexpr uint32_t ROM_PANEL_COLUMN = 0x0C914A;  // + 4n
constexpr uint32_t ROM_PANEL_ROW = 0x0C914C;     // + 4n
constexpr uint32_t ROM_GAUGE_PALETTE = 0x0C9160; // + 4n
constexpr uint32_t ROM_BAR_PALETTE = 0x0C915E;   // + 4n
constexpr uint32_t ROM_UNIT_OFFSETS = 0x0C903C;  // s16 cell offsets of unit blocks 2 and up
constexpr uint32_t ROM_STEP_SCRIPT = 0x0C8FB2;   // {s16 frames, u32 block}
// The base sits just past nine colour longs: t = -9 reads 36 bytes before it, t = -1 four bytes
// before it.
constexpr uint32_t ROM_FLASH_COLOURS = 0x0C8CCE; // read at + 4t, t = -9..-1
constexpr uint32_t ROM_BAR_TABLES = 0x0C91A6;
constexpr uint32_t ROM_BLINK_PALETTES = 0x0C9196;
constexpr uint32_t ROM_ROW1_TABLES = 0x0C854A;
constexpr uint32_t ROM_ROW1_SCRIPT = 0x0C8746;
constexpr uint32_t ROM_ROW2_SCRIPT = 0x0C8882;
constexpr uint32_t ROM_LIVES_DIGITS = 0x0C8B5E;
constexpr uint32_t ROM_LIVES_LABEL = 0x00010B5C;
constexpr uint32_t RAM_HUD_COLOURS[2] = {0x41B32E, 0x41B392};
constexpr uint32_t SHIELD_RED = 0x00FF2020;

// Descriptor fields.
enum : uint32_t { D_UNITS = 0, D_PAL_SLOT = 2, D_COLUMN = 4, D_TILE_UPLOADS = 6, D_BLOCKS = 10, D_LIT = 14,
                  // The longs start at offset 6, so a plain C struct would pad them out of place;
                  // read the descriptor through these offsets.
                  D_START_BLOCK = 18, D_UNIT_BLOCKS = 22 };

// A text row is 128 bytes and a cell two. Row 3, panel column 2 and gauge column 1 give 3 * 128 +
// 2 * 3 = 390 bytes into the text layer.
uint32_t panel_cell(native_ctx_t* c, uint16_t n, uint32_t desc) {
    return GFX_TEXT_RAM + 128u * rd16(c, ROM_PANEL_ROW + 4u * n) +
           2u * (rd16(c, ROM_PANEL_COLUMN + 4u * n) + rd16(c, desc + D_COLUMN));
}

// The descriptor's slot counts colours of four bytes each, so slot 3 lies 12 bytes past the ship's
// base offset.
uint16_t gauge_palette(native_ctx_t* c, uint16_t n, uint32_t desc) {
    return uint16_t(rd16(c, ROM_GAUGE_PALETTE + 4u * n) + 4 * rd16(c, desc + D_PAL_SLOT));
}

// A block onto the text layer: drawn, or only checked in a dry run.
int put_block(native_ctx_t* c, bool apply, uint32_t block, uint32_t cell) {
    // The dry run turns a block that does not fit into -1 while nothing has been written yet.
    if (!apply) return gfx_block_fits_text_layer(c, block) ? 0 : -1;
    return Gfx_DrawTilemapBlock(c, block, cell, 0, nullptr);
}

// A block of the per-frame HUD: only with the drawing slot; without it the
// fields and palettes still move and the text layer stays as it was.
int gated_block(native_ctx_t* c, bool apply, uint32_t block, uint32_t cell) {
    // Without the slot this reports success and does not even test whether the block fits.
    return can_draw(c) ? put_block(c, apply, block, cell) : 0;
}

// The gauge routine; gated as the per-frame bar step, ungated as the
// respawn and the gauges row call it.
int gauge_routine(native_ctx_t* c, bool apply, uint32_t rec, uint32_t desc, uint16_t q, uint16_t r, bool gated) {
    // q counts full segments and r the lit units of the open one. The block table holds two longs
    // per q, one for each ship. With 5 units and r = 2, two lit colours go to the gauge's offset
    // and three plain ones 8 bytes further on. r must not exceed the unit count, or the unsigned
    // remainder wraps.
    const uint16_t n = index_of(c, rec);
    const uint32_t block = rd32(c, rd32(c, desc + D_BLOCKS) + 8u * q + 4u * n);
    const uint32_t cell = panel_cell(c, n, desc);
    if ((gated ? gated_block(c, apply, block, cell) : put_block(c, apply, block, cell)) < 0) return -1;
    if (!apply) return 0;
    const uint16_t p = gauge_palette(c, n, desc);
    if (r != 0) Pal_QueueUpload(c, rd32(c, desc + D_LIT), p, r);
    Pal_QueueUpload(c, ROM_HUD_PALETTE, uint16_t(p + 4 * r), uint16_t(rd16(c, desc + D_UNITS) - r));
    return 0;
}

// Takes the remainder before the quotient, the reverse of gauge_routine; swapping them at a call
// site compiles without complaint.
int bar_step(native_ctx_t* c, bool apply, uint32_t rec, uint32_t desc, uint16_t r, uint16_t q) {
    return gauge_routine(c, apply, rec, desc, q, r, true);
}

void put16(native_ctx_t* c, bool apply, uint32_t at, uint16_t v) {
    if (apply) wr16(c, at, v);
}

// hud_bar_update, or with apply false the same walk without a write, to
// learn before the frame's sounds whether it declines.
int bar_update(native_ctx_t* c, bool apply, uint32_t rec, uint32_t desc, uint32_t gauge, uint16_t target) {
    const uint32_t G = rec + gauge;
    const uint16_t g = rd16(c, desc + D_UNITS);
    const uint16_t n = index_of(c, rec);
    // A negative step means the gauge is idle. Otherwise step is a byte offset into the step
    // script, and flash is either the negative flash countdown or the frame count within the step.
    int16_t step = s16at(c, G + GAUGE_STEP);
    int16_t flash = s16at(c, G + GAUGE_FLASH);
    const uint16_t h = rd16(c, G + GAUGE_SHOWN);
    if (step < 0) {
        // The gauge counts up and never down: a target below the shown level leaves it alone,
        // which is why respawn_fields sets the shown level itself.
        if (s16(h) >= s16(target)) return 0;
        if (g == 0) return -1;
        // The locals are set along with the record because the dry run stores nothing and must
        // still follow the same path as the real run.
        step = 0;
        flash = -9;
        put16(c, apply, G + GAUGE_STEP, 0);
        put16(c, apply, G + GAUGE_FLASH, uint16_t(flash));
        if (apply) wr8(c, G + GAUGE_BYTE, 0);
    }
    // Repeated for a gauge already in motion, which skipped the test above; the divisions below
    // need a nonzero unit count.
    if (g == 0) return -1;
    // For example, 7 shown with 5 units per segment gives unit l = 2 of segment o = 1.
    const uint16_t l = h % g, o = h / g;
    const uint16_t next = uint16_t(h + 1);
    // Nine calls, flash -9 to -1, recolour the unit about to fill. The tenth finds flash at 0 and
    // goes on to the fill.
    if (flash < 0) {
        put16(c, apply, G + GAUGE_FLASH, uint16_t(flash + 1));
        if (apply)
            Pal_QueueUpload(c, ROM_FLASH_COLOURS + uint32_t(4 * flash),
                            uint16_t(rd16(c, ROM_GAUGE_PALETTE + 4u * n) + 4 * (rd16(c, desc + D_PAL_SLOT) + l)), 1);
        return 0;
    }
    // Entered just for the last unit of a segment, so l is g - 1 throughout and next is a multiple
    // of g. With 5 units, 4 shown plays the script while 3 shown goes straight to the fill.
    for (uint32_t guard = 0; l + 1 >= g; guard++) {
        if (guard == LOOP_CAP) return -1;
        const uint16_t s = uint16_t(step);
        const int16_t u = s16at(c, ROM_STEP_SCRIPT + s);
        // A frame count below 1 ends the script and falls through to the fill.
        if (u < 1) break;
        // The next step starts in the same call that finds this one used up, so a step of u frames
        // lasts exactly u calls.
        if (flash >= u) {
            flash = 0;
            step = int16_t(s + 6);
            put16(c, apply, G + GAUGE_FLASH, 0);
            put16(c, apply, G + GAUGE_STEP, uint16_t(step));
            continue;
        }
        const int16_t old = flash;
        put16(c, apply, G + GAUGE_FLASH, uint16_t(old + 1));
        // A step draws on its first frame and merely counts on the rest.
        if (old > 0) return 0;
        // The cell may stay 0 without the drawing slot, because no path then draws with it.
        const uint32_t w = can_draw(c) ? panel_cell(c, n, desc) : 0;
        const uint32_t b = rd32(c, ROM_STEP_SCRIPT + 2 + s);
        // A block long whose low word is zero names no block; the drawing is then chosen by the
        // unit number.
        if (b & 0xFFFF) return gated_block(c, apply, b, w);
        if (l <= 1) {
            if (!can_draw(c)) return 0;
            const uint32_t start = rd32(c, rd32(c, desc + D_START_BLOCK) + 4u * n);
            if (put_block(c, apply, start, w) < 0) return -1;
            // l is 0 or 1 here, hence two longs per segment in the upload table.
            if (apply) Gfx_UploadTextTiles(c, rd32(c, rd32(c, desc + D_TILE_UPLOADS) + 8u * o + 4u * l), rd8(c, start + 5));
            return 0;
        }
        if (l == 3 && apply) Pal_QueueUpload(c, ROM_HUD_PALETTE, gauge_palette(c, n, desc), g);
        // The remainder is 0 at this point, so this draws the block of the next segment count with
        // every unit unlit.
        if (l > 3 && bar_step(c, apply, rec, desc, next % g, next / g) < 0) return -1;
        const uint32_t unit = rd32(c, rd32(c, desc + D_UNIT_BLOCKS) + 4u * (l - 2));
        return gated_block(c, apply, unit, w + ext_l(rd16(c, ROM_UNIT_OFFSETS + 2u * (l - 2))));
    }
    // The shown level rises by one, then the gauge goes idle. If the target is still higher, the
    // next call starts another flash.
    put16(c, apply, G + GAUGE_SHOWN, next);
    if (bar_step(c, apply, rec, desc, next % g, next / g) < 0) return -1;
    put16(c, apply, G + GAUGE_STEP, 0xFFFF);
    return 0;
}

// Both gauges and the bar of every ship in play, checked or run.
int hud_ships(native_ctx_t* c, bool apply) {
    for (uint32_t rec : PLAYER_RECORD) {
        if (s16at(c, rec + PL_LIVES) < 0) continue;
        if (bar_update(c, apply, rec, GAUGE_A_DESC, PL_GAUGE_A, rd16(c, rec + PL_MISSILE_LEVEL)) < 0) return -1;
        if (bar_update(c, apply, rec, GAUGE_B_DESC, PL_GAUGE_B, rd16(c, rec + PL_ARM_LEVEL)) < 0) return -1;
        const uint16_t units = rd16(c, GAUGE_B_DESC + D_UNITS);
        // An idle gauge returns before its own unit test, so the division below needs this one.
        if (units == 0) return -1;
        if (!apply) continue;
        const uint32_t table = rd32(c, ROM_BAR_TABLES + 4u * (rd16(c, rec + PL_GAUGE_B + GAUGE_SHOWN) / units));
        // The phase gains 3 a frame and wraps at 96, a cycle of 32 frames. Its high nibble gives p
        // from 0 to 5: 45 becomes 48 and p = 3, while 93 becomes 96, then 0.
        uint8_t phase = uint8_t(rd8(c, rec + PL_HUD_PHASE) + 3);
        uint32_t p = 0;
        if (phase >= 96) phase &= 0x0F;
        else p = (phase >> 4) & 0x0F;
        wr8(c, rec + PL_HUD_PHASE, phase);
        // The routine counts the window's start in bytes over a table of longs.
        Pal_QueueUpload(c, table + 20 - p, uint16_t(rd16(c, ROM_BAR_PALETTE + 4u * index_of(c, rec)) + 16), 6);
    }
    return 0;
}

int gauges_of(native_ctx_t* c, uint32_t rec, bool apply) {
    const uint16_t ga = rd16(c, GAUGE_A_DESC + D_UNITS), gb = rd16(c, GAUGE_B_DESC + D_UNITS);
    if (ga == 0 || gb == 0) return -1;
    // Draws the real levels, not the shown ones, and ignores any animation in progress. Level 7
    // with 5 units is one full segment and two lit units.
    const uint16_t a = rd16(c, rec + PL_MISSILE_LEVEL), b = rd16(c, rec + PL_ARM_LEVEL);
    if (gauge_routine(c, apply, rec, GAUGE_A_DESC, a / ga, a % ga, false) < 0) return -1;
    return gauge_routine(c, apply, rec, GAUGE_B_DESC, b / gb, b % gb, false);
}

// One step of a 6-byte animation script: counter +1, the next step when it
// reaches the step's frames, back to the start at a negative step.
void step_row_script(native_ctx_t* c, uint32_t script, uint32_t cursor_at, uint32_t counter_at) {
    const uint16_t count = uint16_t(rd16(c, counter_at) + 1);
    wr16(c, counter_at, count);
    uint16_t a = rd16(c, cursor_at);
    if (s16(count) >= s16at(c, script + a)) {
        wr16(c, counter_at, 0);
        // The end mark is tested one step ahead, so the cursor never rests on it and sprite code
        // can read a frame at the cursor at any time.
        a = s16at(c, script + a + 6) < 0 ? 0 : uint16_t(a + 6);
    }
    wr16(c, cursor_at, a);
}

}  // namespace

int player_task::hud_check(native_ctx_t* c) { return hud_ships(c, false); }

int player_task::draw_both_gauges(native_ctx_t* c, uint32_t rec) {
    // Both gauges are checked before either is drawn, so a refusal by the second cannot leave the
    // first changed.
    if (gauges_of(c, rec, false) < 0) return -1;
    return gauges_of(c, rec, true);
}

void player_task::clear_panel_rows(native_ctx_t* c, uint32_t rec) {
    uint32_t off = GFX_TEXT_RAM + ext_l(rd16(c, ROM_PANEL_ROWS + 2u * index_of(c, rec)));
    // Each long covers two cells; five of them blank ten cells on two adjacent rows.
    for (uint32_t i = 0; i < 5; i++, off += 4) {
        wr32(c, off + 128, 0);
        wr32(c, off, 0);
    }
}

int hud_draw_bar_step(native_ctx_t* c, uint32_t rec, uint32_t desc, uint16_t r, uint16_t q) {
    if (bar_step(c, false, rec, desc, r, q) < 0) return -1;
    return bar_step(c, true, rec, desc, r, q);
}

int hud_bar_update(native_ctx_t* c, uint32_t rec, uint32_t desc, uint32_t gauge, uint16_t target) {
    if (bar_update(c, false, rec, desc, gauge, target) < 0) return -1;
    return bar_update(c, true, rec, desc, gauge, target);
}

int Player_Hud(native_ctx_t* c) {
    // Both ships are checked before the first write; the second pass repeats the same decisions,
    // so its result is not tested.
    if (hud_ships(c, false) < 0) return -1;
    hud_ships(c, true);
    const uint16_t frame = rd16(c, RAM_GAME_FRAME);
    if ((frame & 7) == 0) {
        // Every 8 frames the four-colour window moves back one colour, and returns to the base
        // after 32. Frame 24 reads 12 bytes before the base.
        const uint32_t src = ROM_BLINK_PALETTES - 4u * ((frame >> 3) & 3);
        for (uint16_t offset : {0x418, 0x4D8, 0x518}) Pal_QueueUpload(c, src, offset, 4);
    }
    return 0;
}

// The ring holds 25 colours in 100 bytes, and the second ship's ring starts right where the first
// one ends, so nothing may be written past offset 96.
void hud_row1_player(native_ctx_t* c, uint32_t rec, uint32_t ring, uint16_t k) {
    Pal_QueueUpload(c, ring, uint16_t(rd8(c, ROM_PLAYER_BANKS + index_of(c, rec)) * 64 + 0x4004), 25);
    // Copying upwards reads each colour before it is overwritten; the last slot is then free for
    // the new one.
    for (uint32_t i = 1; i <= 24; i++) wr32(c, ring + 4 * (i - 1), rd32(c, ring + 4 * i));
    const uint32_t colour = rd16(c, rec + PL_SHIELD_TIMER) != 0
                                ? SHIELD_RED
                                : rd32(c, rd32(c, ROM_ROW1_TABLES + 4u * (rd16(c, rec + PL_ARM_LEVEL) / 5)) + 4u * k);
    wr32(c, ring + 96, colour);
}

int Player_HudRow1(native_ctx_t* c) {
    // The cursor moved here also picks the shield frame in the companion's drawing.
    step_row_script(c, ROM_ROW1_SCRIPT, RAM_HUD_ROW1_CURSOR, RAM_HUD_ROW1_COUNT);
    const uint16_t k = rd16(c, RAM_GAME_FRAME) % 25;
    for (uint32_t i = 0; i < 2; i++) hud_row1_player(c, PLAYER_RECORD[i], RAM_HUD_COLOURS[i], k);
    return 0;
}

// Player_AliveShipTick reads this cursor for the sprite attached to the ship.
void Player_HudRow2(native_ctx_t* c) { step_row_script(c, ROM_ROW2_SCRIPT, RAM_HUD_ROW2_CURSOR, RAM_HUD_ROW2_COUNT); }

int Fn_0C8E1A(native_ctx_t* c, native_regs_t* r) { return draw_both_gauges(c, r->a[0]); }

int Fn_0C8BCE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t sp = r->a[7];
    // The three saved registers are left in memory below the stack pointer, while a7 itself does
    // not move.
    wr32(c, sp - 4, r->a[2]);
    wr32(c, sp - 8, r->a[1]);
    wr32(c, sp - 12, r->d[0]);
    clear_panel_rows(c, r->a[0]);
    return 0;
}

int Fn_0C8C64(native_ctx_t* c, native_regs_t* r) {
    const uint32_t sp = r->a[7];
    wr32(c, sp - 4, r->d[2]);
    wr32(c, sp - 8, r->d[1]);
    const uint32_t gauge = r->a[3];
    const int16_t a = s16at(c, gauge + GAUGE_FLASH);
    wr16(c, gauge + GAUGE_FLASH, uint16_t(a + 1));
    // One frame of the flash in bar_update, with the record in a1, the descriptor in a2, the gauge
    // in a3 and the unit in d1.
    const uint16_t offset = uint16_t(rd16(c, ROM_GAUGE_PALETTE + uint32_t(4 * s16at(c, r->a[1] + PL_INDEX))) +
                                     4 * r->d[1] + 4 * rd16(c, r->a[2] + D_PAL_SLOT));
    // Just the low word of d0 changes, and it must be set before d0 is stored below as the palette
    // argument.
    r->d[0] = (r->d[0] & 0xFFFF0000) | offset;
    r->a[0] = ROM_FLASH_COLOURS + uint32_t(4 * a);
    wr32(c, sp - 12, 1);
    wr32(c, sp - 16, r->d[0]);
    wr32(c, sp - 20, r->a[0]);
    Pal_QueueUpload(c, r->a[0], offset, 1);
    return 0;
}

int Fn_0C8B48(native_ctx_t* c, native_regs_t* r) {
    const uint16_t lives = rd16(c, r->a[1] + PL_LIVES);
    // The count is unsigned, so negative lives read as a large number and select entry 10, as do
    // ten or more.
    r->d[0] = rd32(c, r->a[0] + 4u * (lives < 10 ? lives : 10));
    return 0;
}

int Fn_0C8AB4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t sp = r->a[7];
    const uint16_t n = rd16(c, r->a[1] + PL_INDEX);
    native_regs_t in = *r;
    // The work is done on a copy of the registers, so the caller's d0 and a0 survive the digit
    // lookup.
    in.a[0] = ROM_LIVES_DIGITS;
    if (n < 2) {
        const uint16_t mode = n == 1 ? 34 : 36;
        const uint32_t cell = n == 1 ? GFX_TEXT_RAM + 0x0AC : GFX_TEXT_RAM + 0x09E;
        Fn_0C8B48(c, &in);
        const uint32_t digit = in.d[0];
        // Label and digit are both tested first, so a digit that does not fit cannot leave a lone
        // label on screen.
        if (!gfx_block_fits_text_layer(c, ROM_LIVES_LABEL) || !gfx_block_fits_text_layer(c, digit)) return -1;
        // The tilemap-block routine reads its arguments as the 68k pushed them.
        const uint32_t frame = sp - 12;
        // The lookup replaced d0 in the copy; the label's call needs the caller's value back, and
        // the digit's call gets the digit block.
        in.d[0] = r->d[0];
        for (const auto& [block, at] : {std::pair{ROM_LIVES_LABEL, cell}, std::pair{digit, cell + 4}}) {
            wr16(c, frame - 2, mode);
            wr32(c, frame - 6, at);
            wr32(c, frame - 10, block);
            in.a[7] = frame - 14;
            if (Fn_005576(c, &in) < 0) return -1;
            in.d[0] = digit;
        }
    }
    // Runs for an index of 2 or more as well, where nothing is drawn but the saved registers are
    // still stored.
    wr32(c, sp - 4, r->a[1]);
    wr32(c, sp - 8, r->a[0]);
    wr32(c, sp - 12, r->d[0]);
    return 0;
}

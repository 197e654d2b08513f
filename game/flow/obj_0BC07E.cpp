// Palette pulses, fade-ins and colour cycling, playfield speed ramps, the
// layer-speed sequence that brings in a tilemap, and the typewriter.
#include <array>

#include "game/flow/obj_0BC07E.h"

#include "game/core/gfx.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/flow/bg_middle.h"
#include "native/tq_wrappers.h"

namespace {

// Object fields of these states.
constexpr uint32_t F_TEXT_COL = 20, F_TEXT_ROW = 24, F_STEP = 68, F_CURSOR = 68, F_COLOUR = 72, F_LIFE = 96;

// The playfield own velocities, 16.16: pf2 x, pf2 y, pf3 x, pf3 y, pf4 x, pf4 y.
constexpr uint32_t PF_VEL_STRIDE = 8, PF_COUNT = 3;

// The life counter at +96 runs down; the object goes when it turns negative.
void count_down(native_ctx_t* c, uint32_t obj) {
    // The subtraction is stored before the sign test, so a life of 127 gives 128 ticks, the last
    // one at count 0.
    const int16_t left = int16_t(rd16(c, obj + F_LIFE) - 1);
    wr16(c, obj + F_LIFE, uint16_t(left));
    if (left < 0) Obj_Free(c, obj);
}

// ---- palette pulses ----------------------------------------------------------------

constexpr uint32_t PULSE_A = 0x02678C, PULSE_B = 0x02684C;
constexpr uint16_t PULSE_A_AT = 0xE4C, PULSE_B_AT = 0xF0C;
// 128 ticks make four pulses of 32. The first count, 127, has low bits 31, so a pulse starts on
// the very first tick.
constexpr uint16_t PULSE_LIFE = 127, PULSE_PERIOD_MASK = 0x1F;

// ---- fade-ins ------------------------------------------------------------------------

struct fade_t {
    // Describes one fade: the state to enter, the range of colour indices and the palette data
    // they come from. `first` and `last` are both included.
    uint32_t next;
    uint16_t first, life;
    uint32_t colours;
    // Palette offset of index 0, not of `first`; source and destination both advance four bytes
    // per index.
    uint16_t offset;
    int16_t frames;
    int16_t last;  // the last colour index it ramps
};
constexpr uint16_t FADE_EVERY = 4;
// Ramps indices 4 to 20, which is 17 colours. Index 4 reads from 0x026850 and goes to offset
// 0xF10.
constexpr fade_t FADE_WIDE = {0x0BC16C, 4, 127, 0x026840, 0xF00, 12, 20};
constexpr fade_t FADE_HIGH = {0x0BC1E8, 15, 111, 0x026C40, 0x1300, 10, 31};

// Only sets up the counters; the first ramp is queued later by fade_tick().
int fade_start(native_ctx_t* c, uint32_t obj, const fade_t& f) {
    wr16(c, obj + F_STEP, FADE_EVERY);
    wr16(c, obj + F_COLOUR, f.first);
    wr16(c, obj + F_LIFE, f.life);
    Obj_SetState(c, obj, f.next);
    return 0;
}

// Queues one colour each time the step counter runs out, so neighbouring colours overlap in their
// ramps. The object ends either after the last colour or when its life runs out, whichever comes
// first.
int fade_tick(native_ctx_t* c, uint32_t obj, const fade_t& f) {
    if (Timer_WentNegative(c, obj + F_STEP)) {
        wr16(c, obj + F_STEP, FADE_EVERY);
        const uint16_t d = rd16(c, obj + F_COLOUR);
        // With every ramp slot busy this colour is skipped, not retried.
        Pal_QueueRamp(c, PAL_FIXED, f.colours + 4u * d, uint16_t(f.offset + 4 * d), f.frames, 1);
        wr16(c, obj + F_COLOUR, uint16_t(d + 1));
        if (int16_t(d + 1) > f.last) {
            // Returns at once, because count_down() below would write to an object already freed
            // and could free it a second time.
            Obj_Free(c, obj);
            return 0;
        }
    }
    count_down(c, obj);
    return 0;
}

// ---- colour cycling ------------------------------------------------------------------

struct band_t {
    // The longs are copied from `rom` to `ram` once and then turned in place there. `period_mask`
    // must be a power of two less one: 3 turns the band on every 4th tick, 7 on every 8th.
    uint32_t rom, ram;
    uint16_t longs, offset, period_mask;
};
constexpr band_t BANDS[] = {{0x026798, 0x40B3AE, 10, 0xE58, 3}, {0x01C660, 0x40B42E, 4, 0xF70, 7}};
// Over 128 ticks the first band turns 32 times, from count 124 to 0, and the second 16 times. Four
// longs turned 16 times end in their starting order; ten longs turned 32 times end two places on.
constexpr uint16_t CYCLE_LIFE = 127;

// Moves every long one place toward the start; the first goes last.
void rotate(native_ctx_t* c, const band_t& b) {
    // Saved before the loop overwrites it: a b c d becomes b c d a. The band must hold at least
    // one long.
    const uint32_t first = rd32(c, b.ram);
    for (uint32_t i = 0; i + 1 < b.longs; i++) wr32(c, b.ram + 4 * i, rd32(c, b.ram + 4 * (i + 1)));
    wr32(c, b.ram + 4u * (b.longs - 1), first);
}

// ---- speed ramps -----------------------------------------------------------------------

struct vel_step_t {
    uint32_t addr;
    int32_t delta;
};
// Changes in 16.16 speed, applied once per tick and left in place when the object goes.
constexpr vel_step_t RAMP_BC638[] = {{RAM_PF3_VEL_X, -0x5C0}};
constexpr vel_step_t RAMP_BD256[] = {{RAM_PF3_VEL_Y, -192}, {RAM_PF4_VEL_Y, -96}, {RAM_PF4_VEL_X, -48}};
constexpr vel_step_t RAMP_BD298[] = {{RAM_PF2_VEL_X, -0x600}};

// The life is not set here, so it must already be in the record when one of these states is
// entered.
template <size_t N> int speed_ramp(native_ctx_t* c, uint32_t obj, const vel_step_t (&steps)[N]) {
    for (const vel_step_t& s : steps) add_long(c, s.addr, s.delta);
    count_down(c, obj);
    return 0;
}

// The y velocities of playfields 2-4, then their x velocities, as A5 offsets.
constexpr uint16_t OFF[] = {0x4230, 0x4238, 0x4240, 0x422C, 0x4234, 0x423C};
constexpr int32_t SEQ_DY = 672, SEQ_DX = 2000;
// The final state adds the speeds back for 64 ticks, counts 63 to 0. They return to where they
// began only if Obj_BD2C2_Tick subtracted them 64 times as well, so change both lengths together.
constexpr uint16_t SEQ_WAIT = 48, SEQ_HOLD = 80, SEQ_BACK_LIFE = 63;
constexpr uint32_t SEQ_MAP = 0x090A64, SEQ_MAP_AT = 0x611400;

// ---- typewriter -------------------------------------------------------------------------

constexpr uint8_t TEXT_END = 255, TEXT_NEWLINE = 0, TEXT_COLOUR = 14;  // colour 7
// A row is 64 cells of two bytes.
constexpr uint16_t TEXT_ROW_BYTES = 128, TEXT_CELL_BYTES = 2;

}  // namespace

// Checks the map's codes before drawing, so a return of -1 means nothing was drawn.
int Gfx_DrawTilemapGuarded(native_ctx_t* c, uint32_t src, uint32_t dest) {
    if (!Gfx_TilemapCodesKnown(c, src)) return -1;
    Gfx_DrawCompressedTilemap(c, src, dest, 0);
    return 0;
}

int Obj_BC07E_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + F_LIFE, PULSE_LIFE);
    Obj_SetState(c, obj, CINEMATIC_STATE_PULSE);
    return 0;
}

int Obj_BC08C_Tick(native_ctx_t* c, uint32_t obj) {
    switch (rd16(c, obj + F_LIFE) & PULSE_PERIOD_MASK) {
    case 31:
        // Each ramp is one frame shorter than the wait for its reversal: A takes 7 frames and
        // turns back 8 ticks later at 23, then takes 23 of the 24 ticks left. B takes 15 frames
        // each way, turning at 15.
        Pal_QueueRamp(c, PAL_FIXED, PULSE_A, PULSE_A_AT, 7, 1);
        Pal_QueueRamp(c, PAL_FIXED, PULSE_B, PULSE_B_AT, 15, 1);
        break;
    case 23: Pal_QueueRamp(c, PULSE_A, PAL_FIXED, PULSE_A_AT, 23, 1); break;
    case 15: Pal_QueueRamp(c, PULSE_B, PAL_FIXED, PULSE_B_AT, 15, 1); break;
    default: break;
    }
    count_down(c, obj);
    return 0;
}

int Obj_BC152_Tick(native_ctx_t* c, uint32_t obj) { return fade_start(c, obj, FADE_WIDE); }
int Obj_BC16C_Tick(native_ctx_t* c, uint32_t obj) { return fade_tick(c, obj, FADE_WIDE); }
int Obj_BC1CE_Tick(native_ctx_t* c, uint32_t obj) { return fade_start(c, obj, FADE_HIGH); }
int Obj_BC1E8_Tick(native_ctx_t* c, uint32_t obj) { return fade_tick(c, obj, FADE_HIGH); }

int Obj_BC24A_Tick(native_ctx_t* c, uint32_t obj) {
    // The cycling state turns its bands in RAM, so the ROM colours are copied first. Nothing is
    // uploaded until the first turn.
    for (const band_t& b : BANDS)
        for (uint32_t i = 0; i < b.longs; i++) wr32(c, b.ram + 4 * i, rd32(c, b.rom + 4 * i));
    wr16(c, obj + F_LIFE, CYCLE_LIFE);
    Obj_SetState(c, obj, CINEMATIC_STATE_CYCLE);
    return 0;
}

int Obj_BC2A0_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t t = rd16(c, obj + F_LIFE);
    for (const band_t& b : BANDS) {
        if (t & b.period_mask) continue;
        rotate(c, b);
        // Uploads the whole band after each turn, since every long has moved.
        Pal_QueueUpload(c, b.ram, b.offset, b.longs);
    }
    count_down(c, obj);
    return 0;
}

int Obj_BC638_Tick(native_ctx_t* c, uint32_t obj) { return speed_ramp(c, obj, RAMP_BC638); }
int Obj_BD256_Tick(native_ctx_t* c, uint32_t obj) { return speed_ramp(c, obj, RAMP_BD256); }
int Obj_BD298_Tick(native_ctx_t* c, uint32_t obj) { return speed_ramp(c, obj, RAMP_BD298); }

int Obj_BD2C2_Tick(native_ctx_t* c, uint32_t obj) {
    // OFF lists the three y speeds first, so the first PF_COUNT entries take the y step and the
    // rest the x step. This runs before the timer test, so the tick that changes state still
    // subtracts.
    for (size_t i = 0; i < std::size(OFF); i++) add_long(c, RAM_A5_BASE + OFF[i], i < PF_COUNT ? -SEQ_DY : -SEQ_DX);
    if (Timer_WentNegative(c, obj + F_LIFE)) {
        wr16(c, obj + OBJ_TIMER, SEQ_WAIT);
        Obj_SetState(c, obj, CINEMATIC_STATE_SEQ_WAIT);
    }
    return 0;
}

int Obj_BD308_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t before = rd16(c, obj + OBJ_TIMER);
    // The delay fires on this frame; the map is checked before anything is written.
    const bool fires = uint16_t(before - 2) >= 0x7FFF;
    // Leaves with the timer still holding its old count, so the step has not been half taken.
    if (fires && !Gfx_TilemapCodesKnown(c, SEQ_MAP)) return -1;
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    // The result can be ignored because the same map passed the check above in this tick.
    Gfx_DrawTilemapGuarded(c, SEQ_MAP, SEQ_MAP_AT);
    wr16(c, obj + OBJ_TIMER, SEQ_HOLD);
    Obj_SetState(c, obj, CINEMATIC_STATE_SEQ_HOLD);
    return 0;
}

// Holds the reduced speeds for the wait, then loads the life that Obj_BD354_Tick counts down.
int Obj_BD340_Tick(native_ctx_t* c, uint32_t obj) {
    if (Timer_Expired(c, obj + OBJ_TIMER)) {
        wr16(c, obj + F_LIFE, SEQ_BACK_LIFE);
        Obj_SetState(c, obj, CINEMATIC_STATE_SEQ_BACK);
    }
    return 0;
}

// Reverses Obj_BD2C2_Tick, adding the same steps to the same three playfields.
int Obj_BD354_Tick(native_ctx_t* c, uint32_t obj) {
    for (uint32_t i = 0; i < PF_COUNT; i++) {
        add_long(c, RAM_PF2_VEL_Y + PF_VEL_STRIDE * i, SEQ_DY);
        add_long(c, RAM_PF2_VEL_X + PF_VEL_STRIDE * i, SEQ_DX);
    }
    count_down(c, obj);
    return 0;
}

int Obj_BE248_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + F_TEXT_COL, 1);
    wr16(c, obj + F_TEXT_ROW, 1);
    // OBJ_PARAM must hold the address of the text, which has to end with a 255 byte.
    wr32(c, obj + F_CURSOR, rd32(c, obj + OBJ_PARAM));
    Obj_SetState(c, obj, CINEMATIC_STATE_TYPE);
    return 0;
}

// Takes one byte per tick, so a newline costs a tick of its own. Lines are not wrapped: the text
// must carry its own newlines, or column 64 lands in the next row.
int Obj_BE262_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t cursor = rd32(c, obj + F_CURSOR);
    const uint8_t b = rd8(c, cursor);
    wr32(c, obj + F_CURSOR, cursor + 1);
    if (b == TEXT_END) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint16_t row = rd16(c, obj + F_TEXT_ROW), col = rd16(c, obj + F_TEXT_COL);
    if (b == TEXT_NEWLINE) {
        wr16(c, obj + F_TEXT_ROW, uint16_t(row + 1));
        wr16(c, obj + F_TEXT_COL, 1);
        return 0;
    }
    // Row 3, column 5 gives 3 * 128 + 5 * 2 = 394. The offset is a signed word, so from row 256 on
    // it would turn negative and point below GFX_TEXT_RAM.
    const int16_t f = int16_t(row * TEXT_ROW_BYTES + col * TEXT_CELL_BYTES);
    const uint32_t cell = GFX_TEXT_RAM + uint32_t(int32_t(f));
    // A cell is two bytes, the colour first and the character code after it.
    wr8(c, cell, TEXT_COLOUR);
    wr8(c, cell + 1, b);
    wr16(c, obj + F_TEXT_COL, uint16_t(col + 1));
    return 0;
}

namespace {

// The same addresses appear again in ROWS, so a state added here needs its row there too.
TQ_WRAP_OBJ(0BC07E, Obj_BC07E_Tick)
TQ_WRAP_OBJ(0BC08C, Obj_BC08C_Tick)
TQ_WRAP_OBJ(0BC152, Obj_BC152_Tick)
TQ_WRAP_OBJ(0BC16C, Obj_BC16C_Tick)
TQ_WRAP_OBJ(0BC1CE, Obj_BC1CE_Tick)
TQ_WRAP_OBJ(0BC1E8, Obj_BC1E8_Tick)
TQ_WRAP_OBJ(0BC24A, Obj_BC24A_Tick)
TQ_WRAP_OBJ(0BC2A0, Obj_BC2A0_Tick)
TQ_WRAP_OBJ(0BC638, Obj_BC638_Tick)
TQ_WRAP_OBJ(0BD256, Obj_BD256_Tick)
TQ_WRAP_OBJ(0BD298, Obj_BD298_Tick)
TQ_WRAP_OBJ(0BD2C2, Obj_BD2C2_Tick)
TQ_WRAP_OBJ(0BD308, Obj_BD308_Tick)
TQ_WRAP_OBJ(0BD340, Obj_BD340_Tick)
TQ_WRAP_OBJ(0BD354, Obj_BD354_Tick)
TQ_WRAP_OBJ(0BE248, Obj_BE248_Tick)
TQ_WRAP_OBJ(0BE262, Obj_BE262_Tick)

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0BC07E), TQ_ROW_OBJ(0BC08C), TQ_ROW_OBJ(0BC152), TQ_ROW_OBJ(0BC16C), TQ_ROW_OBJ(0BC1CE), TQ_ROW_OBJ(0BC1E8),
    TQ_ROW_OBJ(0BC24A), TQ_ROW_OBJ(0BC2A0), TQ_ROW_OBJ(0BC638), TQ_ROW_OBJ(0BD256), TQ_ROW_OBJ(0BD298), TQ_ROW_OBJ(0BD2C2),
    TQ_ROW_OBJ(0BD308), TQ_ROW_OBJ(0BD340), TQ_ROW_OBJ(0BD354), TQ_ROW_OBJ(0BE248), TQ_ROW_OBJ(0BE262),
};

}  // namespace

// The row count comes from the array itself, so adding a row needs no change here.
const tq_native_group_t tq_rows_obj_0BC07E = {"obj_0BC07E", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

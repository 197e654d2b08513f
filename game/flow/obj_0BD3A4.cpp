// Playfields 3 and 4 zoomed with line RAM: the set-up states, the per-frame
// zoom ticks over one table, and the palette-fading playfield 4 sequence.
#include <array>

#include "game/flow/obj_0BD3A4.h"

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/flow/bg_middle.h"
#include "game/flow/flow_ram.h"
#include "game/flow/flow_rom.h"
#include "game/flow/linefx_176390.h"
#include "game/flow/obj_0BC07E.h"
#include "native/tq_wrappers.h"

namespace {

// Runs the object states that zoom playfields 3 and 4 by rewriting their line tables. Set-up
// states stop the playfield, write flat rows, line offsets or tilemaps, load the counter at F_T
// and pass the object on with Obj_SetState. The zoom ticks share zoom_tick, each with its own
// constants, until the counter runs out and the object is freed; in the longest chain one zoom
// hands over to a second and queues palette fades in between. The line walks share
// RAM_LINEFX_PHASE, which keeps the phase left by the latest walk. A state that cannot go on
// returns -1 before it writes anything.
constexpr uint32_t F_T = 96;  // frame counter

constexpr int16_t LAST_LINE = 231, CENTRE = 116;
constexpr uint32_t LINES = 232;

// Line RAM of playfields 3 and 4.
constexpr uint16_t PF3_MODE = 2, PF4_MODE = 3;

// RAM_LINE_OFFSET is a signed byte offset added as it stands, while the line number is doubled
// because each line holds one word.
uint32_t line_at(native_ctx_t* c, uint32_t table, int32_t line) {
    return table + ext_l(rd16(c, RAM_LINE_OFFSET)) + uint32_t(2 * line);
}

// Lines a to b inclusive, either way, each with the phase before its step;
// the step grows by g before it moves the phase. The phase after the last line.
template <class F> uint32_t walk_lines(int16_t a, int16_t b, uint32_t p, uint32_t s, uint32_t g, F line) {
    // The end test stands after the call, so a equal to b still gives one line. With a = 0, b = 2,
    // p = 0, s = 1, g = 1 the lines get 0, 2 and 5, and 9 is returned.
    const int32_t dir = b < a ? -1 : 1;
    for (int32_t l = a;; l += dir) {
        line(l, p);
        s += g;
        p += s;
        if (l == b) return p;
    }
}

// The perspective row of phase p for every line; the phase does not move.
void uniform_rows(native_ctx_t* c, uint32_t rows, uint32_t zooms, uint32_t p, uint16_t k) {
    wr32(c, RAM_LINEFX_PHASE, p);
    wr16(c, RAM_LINEFX_MODE, k);
    // One row serves all lines, so it is computed once from the integer word of p. Unlike
    // Fn_176832 this leaves the third argument of LineFx_PerspRow at its default instead of
    // passing 255.
    const LineFx_Row row = LineFx_PerspRow(int16_t(p >> 16), int16_t(k));
    for (uint32_t l = 0; l < LINES; l++) LineFx_StoreRow(c, line_at(c, rows, 0), line_at(c, zooms, 0), int32_t(l), row);
}

// Offsets growing both ways from the centre line, which both halves write.
void centre_ramp(native_ctx_t* c, uint32_t table, int16_t centre, uint32_t s) {
    // Both walks start at phase 0 on the centre line, so writing it twice gives the same offset.
    // The second walk runs down to LAST_LINE with the step negated, which makes the offsets there
    // negative.
    Fn_1768CA(c, table, centre, 0, 0, s, 0);
    Fn_1768CA(c, table, centre, LAST_LINE, 0, 0u - s, 0);
}

// ---- zoom ticks ---------------------------------------------------------------------

struct ramp_t {
    // Table whose low 9 bits per line receive the offsets.
    uint32_t table;
    int16_t centre;
    uint32_t numerator;
    // Turns the counter into the divisor of numerator; a result of 0 makes zoom_tick give up with
    // -1.
    uint16_t (*divisor)(int16_t t);
    uint16_t overflow;  // the step when the quotient passes 16 bits
};
// Constants of one zoom: rows and zooms are the tables for the perspective row, k its mode, and
// only the first ramp_count entries of ramps are used. The sign of dt selects the ending: limit
// counts only when dt is positive, fade_at_end only when it is negative.
struct zoom_tick_t {
    uint32_t rows, zooms;
    uint16_t k;
    uint32_t phase0, phase_per_t;  // P = phase0 + t x phase_per_t, t unsigned
    ramp_t ramps[2];
    uint32_t ramp_count;
    int16_t dt;
    int16_t limit;  // counting up: free once t reaches it
    bool fade_at_end;
};

uint16_t plus64(int16_t t) { return uint16_t(t + 64); }
uint16_t plus128(int16_t t) { return uint16_t(t + 128); }
// The shift rounds down for negative t, while the division in third_plus64 rounds toward zero.
uint16_t half_plus64(int16_t t) { return uint16_t((t >> 1) + 64); }
uint16_t third_plus64(int16_t t) { return uint16_t(t / 3 + 64); }
uint16_t from64(int16_t t) { return uint16_t(64 - t); }
uint16_t from128(int16_t t) { return uint16_t(128 - t); }

constexpr zoom_tick_t TICK_BD3A4 = {HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, PF3_MODE, 0, 0x28000,
                                    {{HW_LINE_ROWSEL_PF3, CENTRE, 0x3FFFFF, plus64, 0}}, 1, 1, 64, false};
// Phase 160 + 2.5t for t = 0 to 128, so it runs from 160 to 480. It starts at the phase that
// Obj_BD47E_Tick has already put on the lines.
constexpr zoom_tick_t TICK_BD550 = {HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, PF3_MODE, 0xA00000, 0x28000,
                                    {{HW_LINE_ROWSEL_PF3, CENTRE, 0x400000, plus128, 0xFFFF}}, 1, 1, 129, false};
constexpr zoom_tick_t TICK_BD7E4 = {HW_LINE_ROWSCROLL_PF4, HW_LINE_ZOOM_PF4, PF4_MODE, 0, 0x14000,
                                    {{HW_LINE_ROWSEL_PF4, CENTRE, 0x3FFFFF, half_plus64, 0}}, 1, 1, 89, false};
// The perspective rows go to playfield 3 only, but both playfields get a line ramp, each with its
// own divisor.
constexpr zoom_tick_t TICK_BD9BE = {HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, PF3_MODE, 0, 0xCCCC,
                                    {{HW_LINE_ROWSEL_PF3, CENTRE, 0x3FFFFF, third_plus64, 0},
                                     {HW_LINE_ROWSEL_PF4, CENTRE, 0x100000, plus64, 0xFFFF}},
                                    2, 1, 118, false};
// The phase rises as t falls: 160 - 5 x 31 = 5 at the start value 31, and 160 at t = 0. TICK_BE16C
// then starts at 480 - 5 x 63 = 165, one step of 5 further on, so the zoom runs through the change
// of state without a jump.
constexpr zoom_tick_t TICK_BDE92 = {HW_LINE_ROWSCROLL_PF4, HW_LINE_ZOOM_PF4, PF4_MODE, 0xA00000, 0u - 0x50000,
                                    {{HW_LINE_ROWSEL_PF4, 160, 0x200000, from64, 0xFFFF}}, 1, -1, 0, true};
constexpr zoom_tick_t TICK_BE16C = {HW_LINE_ROWSCROLL_PF4, HW_LINE_ZOOM_PF4, PF4_MODE, 0x1E00000, 0u - 0x50000,
                                    {{HW_LINE_ROWSEL_PF4, 160, 0x200000, from128, 0xFFFF}}, 1, -1, 0, false};

// ---- playfield 4 sequence ---------------------------------------------------------------

struct colours_at_t {
    // ROM address of a block of 32 four-byte colours, paired with the palette offset it belongs
    // to.
    uint32_t colours;
    uint16_t offset;
};
constexpr colours_at_t RAMP_ARGS[] = {{0x22240, 0x1700}, {0x22040, 0x1500}, {0x22740, 0x1C00}, {0x22340, 0x1800},
                                     {0x226C0, 0x1B80}, {0x22640, 0x1B00}, {0x224C0, 0x1980}, {0x220C0, 0x1580}};
// Holds every pair of RAMP_ARGS, the PAL_PF4_DARK pair and five more, so a pair changed there has
// to be changed here too.
constexpr colours_at_t FADES[] = {{0x22040, 0x1500}, {0x22740, 0x1C00}, {0x22340, 0x1800}, {0x226C0, 0x1B80},
                                  {0x22640, 0x1B00}, {0x224C0, 0x1980}, {0x220C0, 0x1580}, {0x219C0, 0x0E80},
                                  {0x223C0, 0x1880}, {0x21940, 0x0E00}, {0x225C0, 0x1A80}, {0x22240, 0x1700},
                                  {0x26DC0, 0x1480}, {0x26CC0, 0x1380}};
constexpr uint32_t PAL_PF4_DARK = 0x026CC0;
constexpr uint16_t PF4_DARK_AT = 0x1380, SEQ_RAMP_FRAMES = 8, SEQ_RAMP_COLOURS = 32;
// Ramp slots {u16 count, frames, offset}; per slot 32 colour states of
// {u16 r, g, b; s16 step r, g, b}.
constexpr uint32_t RAMP_SLOT_SIZE = 6, RAMP_FRAMES = 2, RAMP_OFFSET = 4;
// 32 colours of 12 bytes each; the three steps start 6 bytes in, after the three current values.
constexpr uint32_t RAMP_STATES_PER_SLOT = 384, RAMP_STATE_SIZE = 12, RAMP_STATE_STEPS = 6;
constexpr uint16_t FADE_FRAMES = 32, FADE_COLOURS = 32, FADE_STEP_MASK = 0xFFF8;

// The fades' own ramp set-up: steps by shift and mask, not division.
void queue_fades(native_ctx_t* c) {
    for (const colours_at_t& f : FADES) {
        // A count of zero marks a free slot, and the first one is taken. When all are busy the
        // fade is dropped without an error and its palette gets no ramp.
        uint32_t s = 0;
        while (s < PAL_RAMP_SLOTS && rd16(c, PAL_RAMPS + RAMP_SLOT_SIZE * s) != 0) s++;
        if (s == PAL_RAMP_SLOTS) continue;
        const uint32_t slot = PAL_RAMPS + RAMP_SLOT_SIZE * s;
        wr16(c, slot + RAMP_FRAMES, FADE_FRAMES);
        wr16(c, slot, FADE_COLOURS);
        wr16(c, slot + RAMP_OFFSET, f.offset);
        uint32_t state = PAL_RAMP_COLOURS + RAMP_STATES_PER_SLOT * s;
        for (uint32_t i = 0; i < FADE_COLOURS; i++, state += RAMP_STATE_SIZE) {
            for (uint32_t ch = 0; ch < 3; ch++) {
                // The first byte of each four-byte colour is skipped. Channels are held as 8.8
                // values, so the byte moves to the high half.
                const int32_t from = rd8(c, f.colours + 4 * i + 1 + ch) << 8;
                const int32_t to = rd8(c, ROM_FLASH_COLOURS + 4 * i + 1 + ch) << 8;
                wr16(c, state + 2 * ch, uint16_t(from));
                // The difference is a multiple of 256, so a 32nd of it is a whole multiple of 8
                // and 32 steps land exactly on the target. From 0x40 to 0xC0: 0x8000 >> 5 = 0x400,
                // and 32 x 0x400 = 0x8000. A falling channel gets a negative step in two's
                // complement.
                wr16(c, state + RAMP_STATE_STEPS + 2 * ch, uint16_t(((to - from) >> 5) & FADE_STEP_MASK));
            }
        }
    }
}

constexpr uint32_t MAP_PF4_END = 0x090A4A, MAP_PF4 = 0x090A2A, MAP_PF4_AT1 = 0x6133CC, MAP_PF4_AT2 = 0x61338C;
constexpr uint32_t STATE_BE16C = 0x0BE16C;
constexpr uint16_t BE16C_START = 63;

// Draws one frame for the counter value t, then stores the next value. Everything that can fail is
// checked before the first write, so -1 leaves the object and the line tables as they were.
int zoom_tick(native_ctx_t* c, uint32_t obj, const zoom_tick_t& z) {
    const int16_t t = s16at(c, obj + F_T);
    const int16_t next = int16_t(t + z.dt);
    // Counting down, the frame with t = 0 is still drawn; it is the last because next is then -1.
    const bool ending = z.dt < 0 && next < 0;
    uint32_t steps[2] = {};
    for (uint32_t i = 0; i < z.ramp_count; i++) {
        const ramp_t& r = z.ramps[i];
        const uint16_t d = r.divisor(t);
        if (d == 0) return -1;
        const uint32_t e = r.numerator / d;
        // The step is the 16-bit complement of the quotient, a fraction of one per line in 16.16.
        // TICK_BD3A4 at t = 0 has 0x3FFFFF / 64 = 0xFFFF and so step 0, a flat ramp; at t = 63 it
        // has 0x3FFFFF / 127 = 0x8102 and step 0x7EFD, nearly half per line.
        steps[i] = e > 0xFFFF ? r.overflow : uint16_t(~e);
    }
    if (ending && z.fade_at_end && !Gfx_TilemapCodesKnown(c, MAP_PF4_END)) return -1;

    // The product wraps modulo 2^32, which is how the negative phase_per_t, stored as 0u -
    // 0x50000, subtracts from phase0.
    uniform_rows(c, z.rows, z.zooms, z.phase0 + uint32_t(uint16_t(t)) * z.phase_per_t, z.k);
    for (uint32_t i = 0; i < z.ramp_count; i++) centre_ramp(c, z.ramps[i].table, z.ramps[i].centre, steps[i]);
    wr16(c, obj + F_T, uint16_t(next));
    if (z.dt > 0) {
        // The frame that reaches the limit has already been drawn, so a limit of 64 shows t = 0 to
        // 63.
        if (next >= z.limit) Obj_Free(c, obj);
    } else if (ending) {
        if (!z.fade_at_end) {
            Obj_Free(c, obj);
            return 0;
        }
        // The result can be ignored because the same map passed the check above, before anything
        // was written.
        Gfx_DrawTilemapGuarded(c, MAP_PF4_END, MAP_PF4_AT1);
        queue_fades(c);
        // Replaces the -1 just stored in the counter; the next state needs its start value in
        // place before it runs.
        wr16(c, obj + F_T, BE16C_START);
        Obj_SetState(c, obj, STATE_BE16C);
    }
    return 0;
}

// ---- start states ------------------------------------------------------------------------

constexpr uint32_t STATE_BD544 = 0x0BD544, STATE_BD550 = 0x0BD550, STATE_BD700 = 0x0BD700, STATE_BD7E4 = 0x0BD7E4;
constexpr uint32_t STATE_BD990 = 0x0BD990, STATE_BD9BE = 0x0BD9BE, STATE_BDC5C = 0x0BDC5C, STATE_BDDB8 = 0x0BDDB8;
constexpr uint32_t STATE_BDDE2 = 0x0BDDE2, STATE_BDE42 = 0x0BDE42, STATE_BDE92 = 0x0BDE92;
constexpr uint32_t BD47E_PHASE = 0xA00000, BD47E_RAMP = 0x8000;
constexpr uint16_t BD47E_PRIO = 0xB008, PF4_PRIO_WORD = 0x300C;
constexpr uint32_t MAP_BD700_TOP = 0x066F5C, MAP_BD700_BOTTOM = 0x066F88, BD700_BOTTOM = 0x400;
// Four columns 0x20 bytes apart; the bottom map of each goes BD700_BOTTOM bytes further on.
constexpr uint32_t BD700_AT[] = {0x613000, 0x613020, 0x613040, 0x613060};
constexpr uint32_t MAP_BD990 = 0x0909C8;
constexpr uint32_t PF4_ZOOM_LONGS = 116, PF4_ZOOM_FLAT = 0x00800080;
constexpr uint16_t BDE42_DELAY = 5, BDE92_START = 31;

}  // namespace

void Fn_176832(native_ctx_t* c, uint32_t rows, uint32_t zooms, int16_t a, int16_t b, uint32_t p, uint32_t s,
               uint32_t g, uint16_t k) {
    wr32(c, RAM_LINEFX_PHASE, p);
    wr16(c, RAM_LINEFX_MODE, k);
    // The table addresses are resolved once, so RAM_LINE_OFFSET is read before the walk and not
    // per line.
    const uint32_t rows0 = line_at(c, rows, 0), zooms0 = line_at(c, zooms, 0);
    wr32(c, RAM_LINEFX_PHASE, walk_lines(a, b, p, s, g, [&](int32_t l, uint32_t phase) {
             LineFx_StoreRow(c, rows0, zooms0, l, LineFx_PerspRow(int16_t(phase >> 16), int16_t(k), 255));
         }));
}

void Fn_1768CA(native_ctx_t* c, uint32_t t, int16_t a, int16_t b, uint32_t p, uint32_t s, uint32_t g) {
    // Negating phase, step and growth together mirrors the whole ramp, so callers such as
    // centre_ramp need not know about the flip.
    if (rd16(c, RAM_FLIP_SCREEN) != 0) {
        p = 0u - p;
        s = 0u - s;
        g = 0u - g;
    }
    wr32(c, RAM_LINEFX_PHASE, walk_lines(a, b, p, s, g, [&](int32_t l, uint32_t phase) {
             const uint32_t at = line_at(c, t, l);
             wr16(c, at, uint16_t((rd16(c, at) & 0xFE00) | ((phase >> 16) & 0x1FF)));
         }));
}

int Obj_BD3A4_Tick(native_ctx_t* c, uint32_t obj) { return zoom_tick(c, obj, TICK_BD3A4); }
int Obj_BD550_Tick(native_ctx_t* c, uint32_t obj) { return zoom_tick(c, obj, TICK_BD550); }
int Obj_BD7E4_Tick(native_ctx_t* c, uint32_t obj) { return zoom_tick(c, obj, TICK_BD7E4); }
int Obj_BD9BE_Tick(native_ctx_t* c, uint32_t obj) { return zoom_tick(c, obj, TICK_BD9BE); }
int Obj_BDE92_Tick(native_ctx_t* c, uint32_t obj) { return zoom_tick(c, obj, TICK_BDE92); }
int Obj_BE16C_Tick(native_ctx_t* c, uint32_t obj) { return zoom_tick(c, obj, TICK_BE16C); }

int Obj_BD47E_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_16AB26(c, RAM_PF3_VEL_X, 0, 0);
    wr32(c, RAM_LINEFX_PHASE, BD47E_PHASE);
    wr16(c, RAM_LINEFX_MODE, PF3_MODE);
    // Same row for every line as in uniform_rows, but with 255 passed as the zoom for a row
    // without a quotient.
    const LineFx_Row row = LineFx_PerspRow(int16_t(BD47E_PHASE >> 16), PF3_MODE, 255);
    for (uint32_t l = 0; l < LINES; l++)
        LineFx_StoreRow(c, line_at(c, HW_LINE_ROWSCROLL_PF3, 0), line_at(c, HW_LINE_ZOOM_PF3, 0), int32_t(l), row);
    // Half per line, next to the 0x7FFF that TICK_BD550 computes for t = 0, so the first zoom
    // frame hardly moves the ramp.
    centre_ramp(c, HW_LINE_ROWSEL_PF3, CENTRE, BD47E_RAMP);
    for (int32_t l = LAST_LINE; l >= 0; l--) wr16(c, line_at(c, HW_LINE_PRIO_PF3, l), BD47E_PRIO);
    Obj_SetState(c, obj, STATE_BD544);
    return 0;
}

int Obj_BD544_Tick(native_ctx_t* c, uint32_t obj) {
    // TICK_BD550 counts up from here; without the reset it would start from whatever the field
    // held.
    wr16(c, obj + F_T, 0);
    Obj_SetState(c, obj, STATE_BD550);
    return 0;
}

int Obj_BD630_Tick(native_ctx_t* c, uint32_t obj) {
    // Position and scroll get the same pair, x = 0 and y = 8 in 16.16, and the zero velocity keeps
    // them there.
    Mem_WritePair64(c, RAM_PF4_POS_X, RAM_PF4_SCROLL_X, 0, 0x80000);
    Obj_16AB26(c, RAM_PF4_VEL_X, 0, 0);
    // Step and growth of 0 give all 232 lines the row of phase 0. The ramp of step 0 after it
    // clears the low 9 bits of each line word.
    Fn_176832(c, HW_LINE_ROWSCROLL_PF4, HW_LINE_ZOOM_PF4, 0, LAST_LINE, 0, 0, 0, PF4_MODE);
    centre_ramp(c, HW_LINE_ROWSEL_PF4, CENTRE, 0);
    Obj_SetState(c, obj, STATE_BD700);
    return 0;
}

int Obj_BD700_Tick(native_ctx_t* c, uint32_t obj) {
    // Both maps are checked first because the draws below are made without a check of their own,
    // and a failure halfway would leave some columns drawn.
    if (!Gfx_TilemapCodesKnown(c, MAP_BD700_TOP) || !Gfx_TilemapCodesKnown(c, MAP_BD700_BOTTOM)) return -1;
    for (uint32_t d : BD700_AT) {
        Gfx_DrawCompressedTilemap(c, MAP_BD700_TOP, d, 0);
        Gfx_DrawCompressedTilemap(c, MAP_BD700_BOTTOM, d + BD700_BOTTOM, 0);
    }
    wr16(c, obj + F_T, 0);
    Obj_SetState(c, obj, STATE_BD7E4);
    return 0;
}

int Obj_BD8C0_Tick(native_ctx_t* c, uint32_t obj) {
    Mem_WritePair64(c, RAM_PF3_POS_X, RAM_PF3_SCROLL_X, 0, 0);
    Obj_16AB26(c, RAM_PF3_VEL_X, 0, 0);
    Fn_176832(c, HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, 0, LAST_LINE, 0, 0, 0, PF3_MODE);
    centre_ramp(c, HW_LINE_ROWSEL_PF3, CENTRE, 0);
    Obj_SetState(c, obj, STATE_BD990);
    return 0;
}

int Obj_BD990_Tick(native_ctx_t* c, uint32_t obj) {
    // On -1 the map is not drawn and neither counter nor state changes, so the object stays in
    // this state.
    if (Gfx_DrawTilemapGuarded(c, MAP_BD990, HW_PF3) != 0) return -1;
    wr16(c, obj + F_T, 0);
    Obj_SetState(c, obj, STATE_BD9BE);
    return 0;
}

int Obj_BDB1A_Tick(native_ctx_t* c, uint32_t obj) {
    Pal_FadeOut001866(c, PAL_PF4_DARK, PF4_DARK_AT, SEQ_RAMP_FRAMES, SEQ_RAMP_COLOURS);
    for (const colours_at_t& r : RAMP_ARGS)
        Pal_QueueRamp(c, ROM_FLASH_COLOURS, r.colours, r.offset, SEQ_RAMP_FRAMES, SEQ_RAMP_COLOURS);
    Obj_SetState(c, obj, STATE_BDC5C);
    return 0;
}

int Obj_BDC5C_Tick(native_ctx_t* c, uint32_t obj) {
    // Only passes the object on, which puts one more call between queuing the ramps and clearing
    // the playfield.
    Obj_SetState(c, obj, STATE_BDDB8);
    return 0;
}

int Obj_BDDB8_Tick(native_ctx_t* c, uint32_t obj) {
    Gfx_ClearPf2AndLineRam(c);
    const uint32_t zooms = line_at(c, HW_LINE_ZOOM_PF4, 0);
    // 116 longs are 232 words, one zoom of 0x80 per line. The fill has to follow the clear, which
    // would otherwise wipe it.
    for (uint32_t i = 0; i < PF4_ZOOM_LONGS; i++) wr32(c, zooms + 4 * i, PF4_ZOOM_FLAT);
    Obj_SetState(c, obj, STATE_BDDE2);
    return 0;
}

int Obj_BDDE2_Tick(native_ctx_t* c, uint32_t obj) {
    for (int32_t l = 0; l <= LAST_LINE; l++) wr16(c, line_at(c, HW_LINE_PRIO_PF4, l), PF4_PRIO_WORD);
    // Playfield 4 takes over the scroll pair of playfield 2, x then y, so it starts where that one
    // stood.
    const uint32_t x = rd32(c, RAM_PF2_SCROLL_X), y = rd32(c, RAM_PF2_SCROLL_X + 4);
    Mem_WritePair64(c, RAM_PF4_POS_X, RAM_PF4_SCROLL_X, x, y);
    Obj_16AB26(c, RAM_PF4_VEL_X, 0, 0);
    wr16(c, obj + OBJ_TIMER, BDE42_DELAY);
    Obj_SetState(c, obj, STATE_BDE42);
    return 0;
}

int Obj_BDE42_Tick(native_ctx_t* c, uint32_t obj) {
    // Looks at the timer without changing it, so a bad map returns -1 before Timer_Expired runs.
    // True for a timer word of 1 or 0, false for 2 and up to 0x8000.
    const bool fires = uint16_t(rd16(c, obj + OBJ_TIMER) - 2) >= 0x7FFF;
    if (fires && !Gfx_TilemapCodesKnown(c, MAP_PF4)) return -1;
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    Gfx_DrawTilemapGuarded(c, MAP_PF4, MAP_PF4_AT1);
    Gfx_DrawTilemapGuarded(c, MAP_PF4, MAP_PF4_AT2);
    // Start value 31 gives TICK_BDE92 the 32 frames t = 31 to 0. Its divisor 64 - t would be zero
    // at 64.
    wr16(c, obj + F_T, BDE92_START);
    Obj_SetState(c, obj, STATE_BDE92);
    return 0;
}

namespace {

// Each tick needs a wrapper here and a row with the same address in ROWS.
TQ_WRAP_OBJ(0BD3A4, Obj_BD3A4_Tick)
TQ_WRAP_OBJ(0BD47E, Obj_BD47E_Tick)
TQ_WRAP_OBJ(0BD544, Obj_BD544_Tick)
TQ_WRAP_OBJ(0BD550, Obj_BD550_Tick)
TQ_WRAP_OBJ(0BD630, Obj_BD630_Tick)
TQ_WRAP_OBJ(0BD700, Obj_BD700_Tick)
TQ_WRAP_OBJ(0BD7E4, Obj_BD7E4_Tick)
TQ_WRAP_OBJ(0BD8C0, Obj_BD8C0_Tick)
TQ_WRAP_OBJ(0BD990, Obj_BD990_Tick)
TQ_WRAP_OBJ(0BD9BE, Obj_BD9BE_Tick)
TQ_WRAP_OBJ(0BDB1A, Obj_BDB1A_Tick)
TQ_WRAP_OBJ(0BDC5C, Obj_BDC5C_Tick)
TQ_WRAP_OBJ(0BDDB8, Obj_BDDB8_Tick)
TQ_WRAP_OBJ(0BDDE2, Obj_BDDE2_Tick)
TQ_WRAP_OBJ(0BDE42, Obj_BDE42_Tick)
TQ_WRAP_OBJ(0BDE92, Obj_BDE92_Tick)
TQ_WRAP_OBJ(0BE16C, Obj_BE16C_Tick)

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0BD3A4), TQ_ROW_OBJ(0BD47E), TQ_ROW_OBJ(0BD544), TQ_ROW_OBJ(0BD550), TQ_ROW_OBJ(0BD630),
    TQ_ROW_OBJ(0BD700), TQ_ROW_OBJ(0BD7E4), TQ_ROW_OBJ(0BD8C0), TQ_ROW_OBJ(0BD990), TQ_ROW_OBJ(0BD9BE),
    TQ_ROW_OBJ(0BDB1A), TQ_ROW_OBJ(0BDC5C), TQ_ROW_OBJ(0BDDB8), TQ_ROW_OBJ(0BDDE2), TQ_ROW_OBJ(0BDE42),
    TQ_ROW_OBJ(0BDE92), TQ_ROW_OBJ(0BE16C),
};

}  // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would stay local to this unit.
const tq_native_group_t tq_rows_obj_0BD3A4 = {"obj_0BD3A4", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

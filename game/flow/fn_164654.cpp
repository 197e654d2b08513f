// Background sequences of the late zones: playfield 3 swap (0x164654), random
// floor and hand-over (0x165636 ... 0x1659B0, ripple 0x1659F0), velocity
// swings (0x16714A, 0x1671A0), scenery change (0x1672A8 ... 0x1673EA) and the
// second blend fades (0x16742C, 0x1674BE).
#include "game/flow/fn_164654.h"

#include <array>
#include <utility>

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/rng.h"
#include "game/flow/bg_floor.h"
#include "game/flow/bg_middle.h"
#include "game/flow/flow_ram.h"
#include "game/flow/linefx_176390.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t OBJ_COUNTER = 68;
constexpr uint32_t LINES = 232;

constexpr uint8_t FLAG_STREAM = 4;

// Keeps the upper seven bits of a line word and clears the nine-bit offset below them.
constexpr uint16_t OFFSET_KEEP = 0xFE00;

uint32_t table(native_ctx_t* c, uint32_t base) { return base + rd16(c, RAM_LINE_OFFSET); }
void word_fill(native_ctx_t* c, uint32_t base, uint16_t w) {
    const uint32_t at = table(c, base);
    for (uint32_t line = 0; line < LINES; line++) wr16(c, at + 2 * line, w);
}
// A level taken modulo 16, with the levels past 8 showing as 8.
uint16_t blend_level(uint32_t n) {
    // For example, 5 stays 5, 12 becomes 8, and 16 wraps to 0.
    const uint16_t m = uint16_t(n & 15);
    return m > 8 ? 8 : m;
}
// The counter at +68 counts down after the state's work; freed once negative.
void count_down(native_ctx_t* c, uint32_t obj, uint32_t self) {
    // A count of 0 is not yet negative, so the state's work runs once more at 0 before the record
    // is freed.
    if (!Timer_WentNegative(c, obj + OBJ_COUNTER))
        Obj_SetState(c, obj, self);
    else
        Obj_Free(c, obj);
}
// Draws the pairs in the order given, each as source and destination. A source may appear more
// than once to repeat the scenery.
void draw_maps(native_ctx_t* c, std::initializer_list<std::pair<uint32_t, uint32_t>> maps) {
    for (const auto& [src, dest] : maps) Gfx_DrawCompressedTilemap(c, src, dest, 0);
}

}  // namespace

void FnAuto_FreeObject(native_ctx_t* c, uint32_t record) { Obj_Free(c, record); }

// Does the same free, but first leaves five longs below the stack pointer: the record at sp-4,
// then `ret`, a1, a0, and d0 at sp-20. The stack pointer itself is not moved.
void FnAuto_FreeObject(native_ctx_t* c, const native_regs_t* r, uint32_t record, uint32_t ret) {
    const uint32_t sp = r->a[7];
    const uint32_t stacked[] = {record, ret, r->a[1], r->a[0], r->d[0]};
    for (uint32_t i = 0; i < 5; i++) wr32(c, sp - 4 * (i + 1), stacked[i]);
    Obj_Free(c, record);
}

// ---- playfield 3 swap ----------------------------------------------------------------------------

int Fn_164654(native_ctx_t* c, native_regs_t* r) {
    word_fill(c, HW_LINE_PRIO_PF1, 0xB00A);
    word_fill(c, HW_LINE_PRIO_PF3, 0xB008);
    // 64 counts cover both halves of the fade in 0x164692, up and back down.
    wr16(c, r->a[0] + OBJ_COUNTER, 64);
    Obj_SetState(c, r->a[0], 0x164692);
    return 0;
}

// Raises the blend to 8 and lowers it again, swapping playfield 3 at the peak so that the change
// falls on the strongest blend.
int Fn_164692(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t u = rd16(c, obj + OBJ_COUNTER);
    // Forms a triangle: a count of 64 gives 16 - 16 = 0, 48 gives 4, 32 gives the peak of 8, 16
    // gives 4 and 0 gives 0.
    const uint16_t n = (u >> 2) < 8 ? uint16_t(u >> 2) : uint16_t(16 - (u >> 2));
    Bg_BlendFill(c, blend_level(n));
    tq_set_low_word(&r->d[0], n);
    tq_set_low_word(&r->d[1], 4);
    // An exact match makes the swap happen once, as the counter passes 32 on its way down. A start
    // below 32 would skip it.
    if (u == 32) {
        // Half way through the fade, with the blend at its full: the new playfield 3.
        wr8(c, RAM_PF3_FLAGS, 0);
        wr32(c, RAM_PF3_VEL_X, 0x14000);
        wr32(c, RAM_PF3_VEL_X + 4, 0);
        // Playfield 3 takes over the scroll of playfield 4, in both position and scroll, so the
        // two are aligned when the new maps appear.
        const uint32_t x = rd32(c, RAM_PF4_SCROLL_X), y = rd32(c, RAM_PF4_SCROLL_X + 4);
        wr32(c, RAM_PF3_POS_X, x);
        wr32(c, RAM_PF3_POS_X + 4, y);
        wr32(c, RAM_PF3_SCROLL_X, x);
        wr32(c, RAM_PF3_SCROLL_X + 4, y);
        const std::pair<uint32_t, uint32_t> maps[] = {{0x06E0D4, HW_PF3}, {0x06E0DC, HW_PF3 + 0x400},
                                                      {0x06E0FE, HW_PF3 + 0x020}, {0x06E11E, HW_PF3 + 0x420},
                                                      {0x06E164, HW_PF3 + 0x040}, {0x06E190, HW_PF3 + 0x440},
                                                      {0x06E1A6, HW_PF3 + 0x060}, {0x06E1D2, HW_PF3 + 0x460}};
        for (const auto& [src, dest] : maps) Gfx_DrawTilemapAttr_00523A(c, src, dest, 222, 0);
        draw_maps(c, {{0x066D20, HW_PF1 + 0x020}, {0x066D20, HW_PF1 + 0x420}});
        // On the swap run these replace the level and the 4 set above.
        r->d[0] = x;
        r->d[1] = y;
        r->a[1] = RAM_PF3_SCROLL_X + 4;
    }
    count_down(c, obj, 0x164692);
    return 0;
}

// ---- random floor and hand-over ----------------------------------------------------------------------

namespace {
// The end lies as far past the hand-over as the start lies before it: 704 units each way.
constexpr int16_t HANDOVER_X = 704, FLOOR_END_X = 1408;
// 704 / 8, so the blend changes by one level per 88 units and spans exactly 0 to 8 on either side
// of the hand-over.
constexpr uint16_t HANDOVER_STEP = 88;
constexpr uint32_t STATE_RIPPLE = 0x1659F0, STATE_RIPPLE_TICK = 0x165A1A;
constexpr uint32_t RIPPLE_SEGMENTS = 0x16649E;
}  // namespace

// Builds a random floor profile for playfield 2 once, then starts its stream from x 0. 0x1656E2
// follows the scroll from there.
int Fn_165636(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const int16_t k = s16at(c, RAM_LINEFX_MODE);
    const uint32_t rows = table(c, HW_LINE_ROWSCROLL_PF2), zooms = table(c, HW_LINE_ZOOM_PF2);
    int16_t m = 12;
    // Each line's height follows from the last one's through a random factor.
    for (uint32_t line = 0; line < LINES; line++) {
        // The seed is shared RAM state, so it is stored back after each draw; this function uses
        // 232 draws in a row.
        const uint32_t seed = rng_step(rd32(c, RAM_RNG_SEED));
        wr32(c, RAM_RNG_SEED, seed);
        // The random factor is signed and amounts to -1/2 up to just under 1/2 once the product is
        // cut to its upper word.
        const int32_t g = int32_t(m) * int32_t(s16(seed >> 16));
        // 0xC0000 is 12 in the upper word, so the height is 12 plus up to half the last height
        // either way. Starting from 12 it stays within 0 to 23: from 23, the lowest factor gives
        // 12 - 11.5, cut to 0.
        const int16_t y = s16(uint32_t(g + 0xC0000) >> 16);
        LineFx_StoreRow(c, rows, zooms, int32_t(line), LineFx_PerspRow(y, k));
        m = y;
    }
    wr32(c, RAM_PF2_POS_X, 0);
    wr32(c, RAM_PF2_POS_X + 4, 0x100000);
    wr32(c, RAM_PF2_SCROLL_X, 0);
    wr32(c, RAM_PF2_SCROLL_X + 4, 0x100000);
    wr32(c, RAM_PF2_VEL_X, 0x50000);
    wr32(c, RAM_PF2_VEL_X + 4, 0);
    wr8(c, RAM_PF2_FLAGS, FLAG_STREAM);
    wr16(c, RAM_PF2_LIMIT, 1471);
    wr32(c, RAM_PF2_STREAM, 0x1665A2);
    wr32(c, RAM_PF2_STREAM + 4, 0x166612);
    Obj_SetState(c, obj, 0x1656E2);
    r->d[0] = 0x1665A2;
    r->d[1] = 0x166612;
    r->a[1] = RAM_PF2_SCROLL_X + 4;
    // The registers are left as a finished line loop would leave them, with 231 in d6.
    tq_set_low_word(&r->d[6], LINES - 1);
    tq_set_low_word(&r->d[7], 0);
    return 0;
}

// Ties the blend to the scroll of playfield 2: level 8 at x 0, down to 0 at 704, and back to 8 at
// 1408. The scenery behind is exchanged at the zero point.
int Fn_1656E2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const int16_t x = s16at(c, RAM_PF2_SCROLL_X);
    // The distance from the hand-over, whichever side x is on.
    const uint16_t e = x <= HANDOVER_X ? uint16_t(HANDOVER_X - x) : uint16_t(x - HANDOVER_X);
    Bg_BlendFill(c, blend_level(e / HANDOVER_STEP));
    tq_set_low_word(&r->d[0], 4);
    // Holds the remainder above the quotient: a distance of 400 gives 48 and 4, or 0x00300004.
    r->d[1] = uint32_t(e % HANDOVER_STEP) << 16 | uint32_t(e / HANDOVER_STEP);

    // Compares with the previous scroll to catch the crossing once. Testing for equality would not
    // do: in steps of 5, x goes from 700 to 705 and never equals 704.
    if (x >= HANDOVER_X && s16at(c, RAM_SCROLL_PREV + PF2_X) < HANDOVER_X) {
        Gfx_ClearPf1AndLineRam(c);
        word_fill(c, HW_LINE_ROWSCROLL_PF3, 0);
        wr32(c, RAM_LINEFX_PHASE, 0);
        const uint32_t s4 = table(c, HW_LINE_ROWSEL_PF3);
        // Takes out the nine-bit offsets of playfield 3 but leaves the other bits of the words as
        // they are.
        for (uint32_t line = 0; line < LINES; line++) wr16(c, s4 + 2 * line, rd16(c, s4 + 2 * line) & OFFSET_KEEP);
        draw_maps(c, {{0x09018E, HW_PF4}, {0x090208, HW_PF4 + 0x400}, {0x09023A, HW_PF4 + 0x020},
                      {0x0902AE, HW_PF4 + 0x420}, {0x09018E, HW_PF4 + 0x040}, {0x090208, HW_PF4 + 0x440},
                      {0x09023A, HW_PF4 + 0x060}, {0x0902AE, HW_PF4 + 0x460}});
        wr32(c, RAM_PF3_VEL_X, 0x10000);
        wr32(c, RAM_PF3_VEL_X + 4, 0);
        wr32(c, RAM_PF4_VEL_X, 0x1000);
        wr32(c, RAM_PF4_VEL_X + 4, 0);
        const uint32_t ripple = Obj_Spawn(c, RAM_PF4_VEL_X + 4, STATE_RIPPLE, ITEM_GROUP, 1, 0);
        // Kept in RAM because 0x1659B0, a later state of this record, has to free the ripple.
        wr32(c, RAM_BG_RIPPLE_OBJ, ripple);
        r->d[0] = ripple;
        r->d[1] = 0;
    }
    // Past the end the level is back at 8, so the closing fade can start at 7 without a jump.
    if (x > FLOOR_END_X) {
        Gfx_ClearPf0b(c);
        word_fill(c, HW_LINE_ZOOM_PF2, 0x0080);
        word_fill(c, HW_LINE_PRIO_PF3, 0x7008);
        wr16(c, obj + OBJ_COUNTER, 7);
        wr16(c, obj + OBJ_TIMER, 8);
        Obj_SetState(c, obj, 0x1657EE);
    } else {
        Obj_SetState(c, obj, 0x1656E2);
    }
    return 0;
}

// Steps the level from 7 to 0, one step per timer run of 8, then sets up playfields 2 and 3 for
// the next floor and moves on to 0x1659B0.
int Fn_1657EE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, 0x1657EE);
        return 0;
    }
    // Read before the countdown below changes the counter.
    const uint16_t level = blend_level(rd16(c, obj + OBJ_COUNTER));
    Bg_BlendFill(c, level);
    // The counter turns negative only after level 0 has been filled, so the clearing below happens
    // with the blend at 0.
    if (!Timer_WentNegative(c, obj + OBJ_COUNTER)) {
        wr16(c, obj + OBJ_TIMER, 8);
        Obj_SetState(c, obj, 0x1657EE);
        tq_set_low_word(&r->d[0], 4);
        tq_set_low_word(&r->d[1], level);
        return 0;
    }
    Gfx_ClearPf1AndLineRam(c);
    for (uint32_t a : {RAM_PF2_POS_X, RAM_PF2_SCROLL_X, RAM_PF3_POS_X, RAM_PF3_SCROLL_X}) {
        wr32(c, a, 0);
        wr32(c, a + 4, 0);
    }
    // Both playfields get the same speed, 0xE000 or 7/8 of a unit, and so keep together from the
    // zeroed positions.
    for (uint32_t a : {RAM_PF2_VEL_X, RAM_PF3_VEL_X}) {
        wr32(c, a, 0xE000);
        wr32(c, a + 4, 0);
    }
    wr8(c, RAM_PF2_FLAGS, FLAG_STREAM);
    wr8(c, RAM_PF3_FLAGS, FLAG_STREAM);
    wr32(c, RAM_PF2_STREAM, 0x166626);
    wr32(c, RAM_PF2_STREAM + 4, 0x1666C6);
    wr32(c, RAM_PF3_STREAM, 0x166676);
    wr32(c, RAM_PF3_STREAM + 4, 0x1666E2);
    word_fill(c, HW_LINE_PRIO_PF2, 0xB00D);
    word_fill(c, HW_LINE_PRIO_PF3, 0x3008);
    wr16(c, RAM_PF2_LIMIT, 959);
    wr16(c, RAM_PF3_LIMIT, 959);
    Pal_QueueUpload(c, 0x1663C4, 0x5900, 32);
    r->d[0] = Obj_Spawn(c, obj, BG_STATE_FLOOR_TARGET, ITEM_GROUP, 1, 0);
    Obj_SetState(c, obj, 0x1659B0);
    // Leaves the last stream address in d1 and the address of playfield 3's y scroll in a1.
    r->d[1] = 0x1666E2;
    r->a[1] = RAM_PF3_SCROLL_X + 4;
    return 0;
}

// Waits until playfield 3 has scrolled past 448, then ends the ripple and replaces the maps of
// playfield 4. At exactly 448 it still waits.
int Fn_1659B0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (s16at(c, RAM_PF3_SCROLL_X) <= 448) {
        Obj_SetState(c, obj, 0x1659B0);
        return 0;
    }
    // The ripple goes first, because it rewrites the row scroll of playfield 4 on each run and
    // would undo the zeros written below. The handle must have been stored by 0x1656E2.
    FnAuto_FreeObject(c, rd32(c, RAM_BG_RIPPLE_OBJ));
    const uint32_t rows = table(c, HW_LINE_ROWSCROLL_PF4);
    for (uint32_t line = 0; line < LINES; line++) wr16(c, rows + 2 * line, 0);
    // From here a0 no longer points at the record, which is why the final free uses `obj`.
    r->a[0] = rows;
    draw_maps(c, {{0x0902EC, HW_PF4}, {0x0903BA, HW_PF4 + 0x400}, {0x090484, HW_PF4 + 0x020},
                  {0x090558, HW_PF4 + 0x420}, {0x0902EC, HW_PF4 + 0x040}, {0x0903BA, HW_PF4 + 0x440},
                  {0x090484, HW_PF4 + 0x060}, {0x090558, HW_PF4 + 0x460}});
    FnAuto_FreeObject(c, obj);
    return 0;
}

// Has Fn_176B68 write the ripple into playfield 4's row scroll. It works on a copy of the
// registers, so a failure leaves the caller's registers and the record's state unchanged.
int Fn_1659F0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    native_regs_t profile = *r;
    profile.a[0] = table(c, HW_LINE_ROWSCROLL_PF4);
    profile.a[1] = RIPPLE_SEGMENTS;
    profile.d[7] = 0;
    if (Fn_176B68(c, &profile) < 0) return -1;
    // The data registers and a1 are handed back, while a0 is held on the record rather than the
    // table.
    for (uint32_t i = 0; i < 8; i++) r->d[i] = profile.d[i];
    r->a[1] = profile.a[1];
    r->a[0] = obj;
    Obj_SetState(c, obj, STATE_RIPPLE_TICK);
    return 0;
}

// The repeating state does the same work as the first one, which sets this state again, so the
// ripple runs until its record is freed.
int Fn_165A1A(native_ctx_t* c, native_regs_t* r) { return Fn_1659F0(c, r); }

// ---- velocity swings -------------------------------------------------------------------------------

int Fn_16714A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The vertical speeds drop a little on each run, so the playfields curve instead of jumping to
    // a new speed.
    wr32(c, RAM_PF4_VEL_X + 4, rd32(c, RAM_PF4_VEL_X + 4) - 576);
    wr32(c, RAM_PF2_VEL_X + 4, rd32(c, RAM_PF2_VEL_X + 4) - 416);
    if (Timer_WentNegative(c, obj + OBJ_COUNTER)) {
        // Arms the opposite swing. 127 down to 0 makes 128 runs, which give back 576 * 128 =
        // 0x12000 and 416 * 128 = 0xD000.
        wr16(c, obj + OBJ_COUNTER, 127);
        Obj_SetState(c, obj, 0x16716E);
    } else {
        Obj_SetState(c, obj, 0x16714A);
    }
    return 0;
}

// Mirror of 0x16714A with the same step sizes. The speeds return to their starting values only if
// both halves run equally often.
int Fn_16716E(native_ctx_t* c, native_regs_t* r) {
    wr32(c, RAM_PF4_VEL_X + 4, rd32(c, RAM_PF4_VEL_X + 4) + 576);
    wr32(c, RAM_PF2_VEL_X + 4, rd32(c, RAM_PF2_VEL_X + 4) + 416);
    count_down(c, r->a[0], 0x16716E);
    return 0;
}

// Speeds up playfield 2 four times as fast as playfield 3. The counter at +68 must be set
// beforehand, as it decides how long this lasts.
int Fn_1671A0(native_ctx_t* c, native_regs_t* r) {
    wr32(c, RAM_PF2_VEL_X, rd32(c, RAM_PF2_VEL_X) + 1024);
    wr32(c, RAM_PF3_VEL_X, rd32(c, RAM_PF3_VEL_X) + 256);
    count_down(c, r->a[0], 0x1671A0);
    return 0;
}

// ---- scenery change and its ripple ---------------------------------------------------------------------

int Fn_1672A8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    draw_maps(c, {{0x080E1C, HW_PF1}, {0x080E6C, HW_PF1 + 0x400}, {0x080EAE, HW_PF1 + 0x020},
                  {0x080EDE, HW_PF1 + 0x420}, {0x080EE6, HW_PF1 + 0x040}, {0x080F30, HW_PF1 + 0x440},
                  {0x066D20, HW_PF1 + 0x060}, {0x066D20, HW_PF1 + 0x460}});
    const uint32_t ripple = Obj_Spawn(c, obj, 0x1673DE, ITEM_GROUP, 1, 0);
    // The ripple does not end by itself, so its record is kept here for whoever has to free it.
    wr32(c, RAM_BG_SCENERY_OBJ, ripple);
    r->d[0] = ripple;
    Obj_SetState(c, obj, 0x1673AA);
    return 0;
}

// Starts the fade as an object of its own, so this record can end one state later without cutting
// the fade short.
int Fn_1673AA(native_ctx_t* c, native_regs_t* r) {
    r->d[0] = Obj_Spawn(c, r->a[0], 0x16742C, ITEM_GROUP, 1, 0);
    Obj_SetState(c, r->a[0], 0x1673D0);
    return 0;
}

int Fn_1673D0(native_ctx_t* c, native_regs_t* r) {
    Obj_Free(c, r->a[0]);
    return 0;
}

// Clears all four bytes, since the ripple uses them as a 32-bit phase and would otherwise start
// from whatever the record held.
int Fn_1673DE(native_ctx_t* c, native_regs_t* r) {
    wr32(c, r->a[0] + OBJ_COUNTER, 0);
    Obj_SetState(c, r->a[0], 0x1673EA);
    return 0;
}

// Writes a sine ripple into the row scroll of playfield 1 and sets itself again on each run.
int Fn_1673EA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // Moves the upper word of the phase by 128 and 15/16 per line, about half the range of a byte.
    constexpr uint32_t LINE_STEP = 0x80F000;
    // The loop below moves the RAM phase on for each line, so the record holds the starting phase
    // of the next run.
    wr32(c, RAM_LINEFX_PHASE, rd32(c, obj + OBJ_COUNTER));
    const uint32_t rows = table(c, HW_LINE_ROWSCROLL_PF1);
    for (uint32_t line = 0; line < LINES; line++) {
        const int32_t s = s16at(c, ROM_SINE + 2u * rd8(c, RAM_LINEFX_ANGLE));
        // Takes 3/8 of the sine and flips its low six bits: a sine of 0 gives 63, and 64 gives 24,
        // then 39.
        wr16(c, rows + 2 * line, uint16_t(((s * 3) >> 3) ^ 0x3F));
        wr32(c, RAM_LINEFX_PHASE, rd32(c, RAM_LINEFX_PHASE) + LINE_STEP);
    }
    wr32(c, obj + OBJ_COUNTER, rd32(c, obj + OBJ_COUNTER) + 0x21000);
    Obj_SetState(c, obj, 0x1673EA);
    r->d[1] = LINE_STEP;
    r->a[1] = ROM_SINE;
    return 0;
}

// ---- second blend fades ----------------------------------------------------------------------------------

int Fn_16742C(native_ctx_t* c, native_regs_t* r) {
    wr16(c, r->a[0] + OBJ_COUNTER, 128);
    Obj_SetState(c, r->a[0], 0x16743A);
    return 0;
}

// Fades only half way: counts of 128, 96 and 31 give 8, 7 and 4, so the level ends at 4 and not at
// 0.
int Fn_16743A(native_ctx_t* c, native_regs_t* r) {
    const uint16_t u = rd16(c, r->a[0] + OBJ_COUNTER);
    const uint16_t n = uint16_t((u >> 5) + 4);
    Bg_BlendFill(c, blend_level(n));
    count_down(c, r->a[0], 0x16743A);
    tq_set_low_word(&r->d[0], n);
    tq_set_low_word(&r->d[1], 4);
    return 0;
}

// Arms the opposite fade: 0x1674CC starts from level 4, where 0x16743A leaves off.
int Fn_1674BE(native_ctx_t* c, native_regs_t* r) {
    wr16(c, r->a[0] + OBJ_COUNTER, 128);
    Obj_SetState(c, r->a[0], 0x1674CC);
    return 0;
}

int Fn_1674CC(native_ctx_t* c, native_regs_t* r) {
    const int16_t u = s16at(c, r->a[0] + OBJ_COUNTER);
    // 128 gives 4, 64 gives 6 and 0 gives 8. A negative count goes on from 9, which blend_level
    // shows as 8.
    const uint16_t n = u >= 0 ? uint16_t(8 - u / 32) : uint16_t((uint16_t(~u) >> 5) + 9);
    // Without the video slot the fade still counts down; only the blend is left out.
    if (c->video_ram != nullptr) Bg_BlendFill(c, blend_level(n));
    // Comes after the counter is read, since it changes the counter and may free the record.
    count_down(c, r->a[0], 0x1674CC);
    tq_set_low_word(&r->d[0], n);
    tq_set_low_word(&r->d[1], 4);
    return 0;
}

// A new state has to be added here and in ROWS below.
TQ_WRAP_FN(164654)
TQ_WRAP_FN(164692)
TQ_WRAP_FN(165636)
TQ_WRAP_FN(1656E2)
TQ_WRAP_FN(1657EE)
TQ_WRAP_FN(1659B0)
TQ_WRAP_FN(1659F0)
TQ_WRAP_FN(165A1A)
TQ_WRAP_FN(16714A)
TQ_WRAP_FN(16716E)
TQ_WRAP_FN(1671A0)
TQ_WRAP_FN(1672A8)
TQ_WRAP_FN(1673AA)
TQ_WRAP_FN(1673D0)
TQ_WRAP_FN(1673DE)
TQ_WRAP_FN(1673EA)
TQ_WRAP_FN(16742C)
TQ_WRAP_FN(16743A)
TQ_WRAP_FN(1674BE)
TQ_WRAP_FN(1674CC)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(164654), TQ_ROW_FN(164692), TQ_ROW_FN(165636), TQ_ROW_FN(1656E2), TQ_ROW_FN(1657EE),
    TQ_ROW_FN(1659B0), TQ_ROW_FN(1659F0), TQ_ROW_FN(165A1A), TQ_ROW_FN(16714A), TQ_ROW_FN(16716E),
    TQ_ROW_FN(1671A0), TQ_ROW_FN(1672A8), TQ_ROW_FN(1673AA), TQ_ROW_FN(1673D0), TQ_ROW_FN(1673DE),
    TQ_ROW_FN(1673EA), TQ_ROW_FN(16742C), TQ_ROW_FN(16743A), TQ_ROW_FN(1674BE), TQ_ROW_FN(1674CC),
};
}  // namespace

// Publishes the table under this file's group name, with the length taken from the array.
const tq_native_group_t tq_rows_fn_164654 = {"fn_164654", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

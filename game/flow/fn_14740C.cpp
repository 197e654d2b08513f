// Tile-strip program (0x14740C) and background objects of the early and
// middle zones: checkerboard layer (0x14B1BE), playfield 3 reset (0x15929C),
// cloud floor chain (0x159C8C ... 0x15A154), zoom with shear (0x15A1CA) and
// effect burst (0x15BAD8).
#include "game/flow/fn_14740C.h"

#include <algorithm>
#include <array>

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/flow/bg_middle.h"
#include "game/flow/flow_ram.h"
#include "game/flow/flow_rom.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"

namespace {

// Streams tile strips while playfield 1 moves forward and runs short background effects as chains
// of object states. A state does its share of the work, then hands Obj_SetState the address of the
// routine that follows, or frees the record. Waits and step counts live in the object record,
// while the scroll words, line tables and line-effect phase and mode are shared RAM that outlives
// it. The cloud states depend on their order, since palette ramps start where an earlier state's
// ramp ends.
constexpr uint32_t OBJ_COUNTER = 68, OBJ_COUNTER2 = 72;

constexpr uint32_t PF3_PF4_END = 0x614000;
constexpr uint32_t LFX_WORD = 0x40C29E;

constexpr uint32_t LINES = 232;
constexpr uint32_t TABLE_LINES = 256;
constexpr uint16_t OFFSET_KEEP = 0xFE00;  // bits a 9-bit offset field leaves alone
constexpr uint16_t ZOOM_NEUTRAL = 0x0080;

// RAM_LINE_OFFSET is added at the time of the call, so a result holds only while that offset stays
// put.
uint32_t table(native_ctx_t* c, uint32_t base) { return base + rd16(c, RAM_LINE_OFFSET); }
uint32_t ramp_or_none(uint32_t slot) { return slot == 0 ? 0xFFFFFFFF : slot; }

// Perspective depth of a line at height y: the row word for a row scale and
// the zoom quotient (with its divisor 0 case the game's own value).
struct Depth {
    // q truncates toward zero and z is q + 256, so their low bytes are equal. At y = 12, d is 172,
    // q is -238 and z is 18.
    int16_t q;
    int16_t z;
};
Depth depth_at(int16_t y) {
    const int16_t d = int16_t(y + 160);
    if (d == 0) return {0, 0x6100};
    // The quotient is cut to 16 bits: d = 1 gives -40960, which wraps to 24576, and z becomes
    // 0x6100, the same z as for divisor 0.
    const int16_t q = int16_t(-40960 / d);
    return {q, int16_t(q + 256)};
}
// The low six bits are stored inverted, so z = 0 gives 0x003F. With z = 18 and scale 36 the
// quotient is 829 (0x33D) and the word 0x302.
uint16_t row_word(int16_t z, int32_t scale) { return uint16_t(((int32_t(z) * scale * 64) / 50) ^ 0x3F); }

// ---- tile strips ------------------------------------------------------------------------------

constexpr uint32_t STRIP_PF1 = 0x06AC64, STRIP_PF2 = 0x06ACFE, STRIP_PF3 = 0x06AD9E;
constexpr uint16_t STRIP_ROW = 8;

}  // namespace

// A step backward, no movement, or a move within one 128-pixel column draws nothing. The 32 shifts
// the boundary: going from 159 to 160 changes the column from 0 to 1 and draws strip 4.
int Fn_14740C(native_ctx_t* c, native_regs_t* r) {
    const uint16_t x = rd16(c, RAM_PF1_SCROLL_X), p = rd16(c, RAM_SCROLL_PREV);
    tq_set_low_word(&r->d[0], x);
    tq_set_low_word(&r->d[1], p);
    if (p >= x) return 0;
    const int16_t a = int16_t(s16(x - 32u) >> 7), b = int16_t(s16(p - 32u) >> 7);
    tq_set_low_word(&r->d[0], uint16_t(a));
    tq_set_low_word(&r->d[1], uint16_t(b));
    if (a == b) return 0;
    // A new 128-pixel column came into view: the strip three columns ahead.
    tq_set_low_word(&r->d[6], uint16_t(a + 3));
    // Strip number modulo 4, times 8 tiles: strip 3 gives 24 and strip 4 gives 0. At 4 bytes a
    // tile the four positions fill a 128-byte row, then wrap.
    const uint16_t q = uint16_t((uint16_t(a + 3) << 3) & 0x18);
    tq_set_low_word(&r->d[0], q);
    tq_set_low_word(&r->d[1], STRIP_ROW);
    for (const auto& [stream, base] : {std::pair{STRIP_PF1, HW_PF1}, {STRIP_PF2, HW_PF2}, {STRIP_PF3, HW_PF3}}) {
        Gfx_DrawCompressedTilemap(c, stream, base + 4u * q + 128u * STRIP_ROW, 0);
        r->a[0] = stream;
    }
    return 0;
}

// ---- checkerboard layer -------------------------------------------------------------------------

// Its wait compares the timer before the decrement as a signed word, so
// 0x8000 ends it too.
int Fn_14B1BE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t before = rd16(c, obj + OBJ_TIMER);
    // Stored before the test, so a timer of 1 is left at 0 and the set-up below runs in the same
    // call.
    wr16(c, obj + OBJ_TIMER, uint16_t(before - 1));
    if (s16(before) > 1) return 0;
    wr32(c, RAM_PF2_POS_X, 0);
    wr32(c, RAM_PF2_POS_X + 4, 0);
    wr32(c, RAM_PF2_SCROLL_X, 0);
    wr32(c, RAM_PF2_SCROLL_X + 4, 0);
    wr32(c, RAM_PF2_VEL_X, 0xFFF80000);
    wr32(c, RAM_PF2_VEL_X + 4, 0);
    constexpr uint32_t A = ROM_CHECKER_MAP_A, B = ROM_CHECKER_MAP_B;
    // A and B alternate every 0x20 bytes (8 tiles), and a column keeps its map in the second row,
    // 0x400 bytes down.
    const std::pair<uint32_t, uint32_t> draws[] = {{A, HW_PF2}, {A, HW_PF2 + 0x400}, {B, HW_PF2 + 0x020},
                                                   {B, HW_PF2 + 0x420}, {A, HW_PF2 + 0x040}, {A, HW_PF2 + 0x440},
                                                   {B, HW_PF2 + 0x060}, {B, HW_PF2 + 0x460}};
    for (const auto& [src, dest] : draws) Gfx_DrawCompressedTilemap(c, src, dest, 0);
    r->d[0] = ramp_or_none(Pal_QueueRamp(c, 0x0230C0, 0x00190E, 0x1400, 384, 32));
    Obj_SetState(c, obj, 0x14B2FE);
    return 0;
}

int Fn_14B2FE(native_ctx_t* c, native_regs_t* r) {
    Obj_Free(c, r->a[0]);
    return 0;
}

// ---- playfield 3 reset ----------------------------------------------------------------------------

int Obj_15929C_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    for (uint32_t a = HW_PF3; a < PF3_PF4_END; a += 4) wr32(c, a, 0);
    // The whole tables, the lines off screen included.
    for (uint32_t line = 0; line < TABLE_LINES; line++) wr16(c, HW_LINE_ROWSCROLL_PF3 + 2 * line, 0);
    for (uint32_t line = 0; line < TABLE_LINES; line++) {
        wr16(c, HW_LINE_ZOOM_PF3 + 2 * line, ZOOM_NEUTRAL);
        const uint32_t s4 = HW_LINE_ROWSEL_PF3 + 2 * line;
        wr16(c, s4, rd16(c, s4) & OFFSET_KEEP);
    }
    // The scroll words and their commit copies are cleared together, so neither still holds the
    // old position.
    wr32(c, RAM_PF3_SCROLL_X, 0);
    wr16(c, RAM_PF3_SCROLL_Y, 0);
    wr32(c, RAM_PF_SCROLL_COMMIT + PF3_X, 0);
    wr16(c, RAM_PF_SCROLL_COMMIT + PF3_Y, 0);
    wr32(c, RAM_LINEFX_PHASE, 0);
    wr16(c, RAM_LINEFX_MODE, 0);
    wr16(c, LFX_WORD, 1);
    wr16(c, RAM_LINEFX_MODE, 1);
    wr16(c, obj + OBJ_TIMER, LINES - 1);
    Obj_SetState(c, obj, 0x1592EC);
    return 0;
}

int Obj_1592EC_Tick(native_ctx_t* c, uint32_t obj) {
    Gfx_ClearPf0b(c);
    wr32(c, RAM_PF2_VEL_X, 0);
    wr32(c, RAM_PF2_VEL_X + 4, 0);
    Obj_Free(c, obj);
    return 0;
}

// ---- cloud floor ------------------------------------------------------------------------------------

namespace {
// The single colour at palette offset 0 is handed from ramp to ramp: 0x15A512 to 0x15A412, then to
// CLOUD_TARGET, then to CLOUD_CLEAR. CLOUD_TARGET also starts the zone palette ramp, so changing
// it affects several states.
constexpr uint32_t CLOUD_TARGET = 0x15A492, CLOUD_CLEAR = 0x15A516;
constexpr uint16_t CLOUD_FADE_COUNT = 255;
}  // namespace

int Obj_159C8C_Tick(native_ctx_t* c, uint32_t obj) {
    Pal_QueueRamp(c, 0x020340, CLOUD_TARGET, 0x880, 47, 32);
    Pal_QueueRamp(c, 0x020440, CLOUD_TARGET, 0x980, 47, 32);
    Pal_QueueRamp(c, 0x15A512, 0x15A412, 0, 23, 1);
    // One more than the 23 of the one-colour ramp, whose end colour is the start of the next
    // state's ramp.
    wr16(c, obj + OBJ_TIMER, 24);
    Obj_SetState(c, obj, 0x159D22);
    return 0;
}

int Obj_159D22_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    Pal_QueueRamp(c, 0x15A412, CLOUD_TARGET, 0, 23, 1);
    wr16(c, obj + OBJ_TIMER, 24);
    Obj_SetState(c, obj, 0x159D68);
    return 0;
}

int Obj_159D68_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    const uint32_t prio = table(c, HW_LINE_PRIO_PF2);
    for (uint32_t line = 0; line < LINES; line++) wr16(c, prio + 2 * line, 0xB00E);

    for (uint32_t j = 0; j < 4; j++) {
        Gfx_DrawCompressedTilemap(c, 0x066F5C, HW_PF2 + 32 * j, 0);
        Gfx_DrawCompressedTilemap(c, 0x066F88, HW_PF2 + 0x400 + 32 * j, 0);
    }
    for (uint32_t j = 0; j < 4; j++) Gfx_DrawCompressedTilemap(c, 0x066D20, HW_PF2 + 0x800 + 32 * j, 0);
    for (uint32_t j = 0; j < 4; j++) Gfx_DrawCompressedTilemap(c, 0x066D20, HW_PF2 + 0xC00 + 32 * j, 0);

    wr32(c, RAM_PF2_POS_X, 0);
    // This is -211.5 in 16.16 fixed point, the same in position and scroll. The velocities below
    // are about 12.8 and 0.875.
    wr32(c, RAM_PF2_POS_X + 4, 0xFF2C8000);
    wr32(c, RAM_PF2_SCROLL_X, 0);
    wr32(c, RAM_PF2_SCROLL_X + 4, 0xFF2C8000);
    wr32(c, RAM_PF2_VEL_X, 0xCCCCC);
    wr32(c, RAM_PF2_VEL_X + 4, 0xE000);

    // Cloud rows: each line's height a random walk, each row scaled for the
    // line effect's mode.
    const int32_t scale = 36 - int32_t(rd16(c, RAM_LINEFX_MODE));
    const uint32_t rows = table(c, HW_LINE_ROWSCROLL_PF2), zooms = table(c, HW_LINE_ZOOM_PF2);
    int16_t g = 12;
    for (uint32_t line = 0; line < LINES; line++) {
        // The generator's seed moves on one step per line and is stored back, so a change in the
        // line count changes later random numbers too.
        const uint32_t seed = rng_step(rd32(c, RAM_RNG_SEED));
        wr32(c, RAM_RNG_SEED, seed);
        // A 16-bit random fraction of g, plus 16: from g = 12 and a fraction of 0x8000 the next
        // height is 6 + 16 = 22. Heights stay at 16 or above and tend toward 32.
        g = s16(((seed >> 16) * uint32_t(uint16_t(g)) + 0x100000) >> 16);
        const Depth dp = depth_at(g);
        wr16(c, rows + 2 * line, row_word(dp.z, scale));
        wr8(c, zooms + 2 * line, uint8_t(dp.z));
    }

    // Zone 15 reads entry 0 and zone 16 entry 1, so this state needs a zone of 15 or more.
    const uint32_t zone_palette = rd32(c, ROM_CLOUD_ZONE_PALETTES + uint32_t(4 * (int32_t(s16at(c, RAM_ZONE)) - 15)));
    Pal_QueueRamp(c, CLOUD_TARGET, zone_palette, 0x800, 180, 32);
    for (uint32_t i = 0; i < 4; i++) wr32(c, RAM_PF3_VEL_X + 4 * i, 0);
    wr16(c, obj + OBJ_COUNTER, CLOUD_FADE_COUNT);
    Obj_SetState(c, obj, 0x15A088);
    return 0;
}

// The old count b is tested, so blends fall at b = 225, 193 and on down to 1, with levels 7, 6 and
// on down to 0. The call that finds 0 starts the last ramp and moves on.
int Obj_15A088_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t b = rd16(c, obj + OBJ_COUNTER);
    wr16(c, obj + OBJ_COUNTER, uint16_t(b - 1));
    if (s16(b - 1u) < 0) {
        Pal_QueueRamp(c, CLOUD_TARGET, CLOUD_CLEAR, 0, 180, 1);
        Obj_SetState(c, obj, 0x15A0C8);
        return 0;
    }
    if ((b & 0x1F) == 1) Bg_BlendFill(c, std::min<uint16_t>(uint16_t((b - 1) / 32), 8));
    Obj_SetState(c, obj, 0x15A088);
    return 0;
}

int Obj_15A0C8_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_COUNTER, CLOUD_FADE_COUNT);
    Obj_SetState(c, obj, 0x15A154);
    return 0;
}

// Runs the levels the other way and tests the count after the decrement: n = 224 gives level 1,
// 192 gives 2 and 0 gives 8. The next call reaches -1 and frees the record.
int Obj_15A154_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t n = uint16_t(rd16(c, obj + OBJ_COUNTER) - 1);
    wr16(c, obj + OBJ_COUNTER, n);
    if (s16(n) < 0) {
        Obj_Free(c, obj);
        return 0;
    }
    if ((n & 0x1F) == 0) Bg_BlendFill(c, uint16_t(8 - n / 32));
    Obj_SetState(c, obj, 0x15A154);
    return 0;
}

// ---- zoom with shear ----------------------------------------------------------------------------------

namespace {
void shear_and_zoom(native_ctx_t* c, uint16_t f) {
    const bool flipped = rd16(c, RAM_FLIP_SCREEN) != 0;
    uint32_t phase = uint32_t(f) * 0x8000;
    int32_t step = -128 * int32_t(f);
    // Start and step change sign together, so a flipped screen gets the same shear mirrored.
    if (flipped) {
        phase = 0u - phase;
        step = -step;
    }
    const uint32_t s4 = table(c, HW_LINE_ROWSEL_PF3);
    for (uint32_t line = 0; line < LINES; line++) {
        wr32(c, RAM_LINEFX_PHASE, phase);
        const uint32_t a = s4 + 2 * line;
        wr16(c, a, uint16_t((rd16(c, a) & OFFSET_KEEP) | ((phase >> 16) & 0x1FF)));
        phase += uint32_t(step);
    }
    wr32(c, RAM_LINEFX_PHASE, phase);

    // Replaces the phase left by the shear loop. At f = 8 it is 0x50000, so the height is 5, z is
    // 8 and the row word 0x163.
    wr32(c, RAM_LINEFX_PHASE, uint32_t(f) * 0xA000);
    wr16(c, RAM_LINEFX_MODE, 2);
    const Depth dp = depth_at(s16(rd32(c, RAM_LINEFX_PHASE) >> 16));
    const uint16_t row = row_word(dp.z, 34);
    const uint32_t rows = table(c, HW_LINE_ROWSCROLL_PF3), zooms = table(c, HW_LINE_ZOOM_PF3);
    for (int32_t line = LINES - 1; line >= 0; line--) {
        wr16(c, rows + 2 * uint32_t(line), row);
        wr8(c, zooms + 2 * uint32_t(line), uint8_t(dp.q));
    }
}
}  // namespace

// OBJ_COUNTER keeps the total n and OBJ_COUNTER2 the steps left. The first step is f = 1 whatever
// n is.
int Obj_15A1CA_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t n = rd16(c, obj + OBJ_PARAM + 2);
    wr16(c, obj + OBJ_COUNTER, n);
    wr16(c, obj + OBJ_COUNTER2, uint16_t(n - 1));
    shear_and_zoom(c, uint16_t(n - uint16_t(n - 1)));
    Obj_SetState(c, obj, 0x15A264);
    return 0;
}

// Recovers the step as total minus left: n = 5 gives f = 2, 3, 4, 5 after the first state's 1,
// then left goes negative and the record is freed. The last shear and zoom stay in the tables.
int Obj_15A264_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t left = uint16_t(rd16(c, obj + OBJ_COUNTER2) - 1);
    wr16(c, obj + OBJ_COUNTER2, left);
    if (s16(left) < 0) {
        Obj_Free(c, obj);
        return 0;
    }
    shear_and_zoom(c, uint16_t(rd16(c, obj + OBJ_COUNTER) - left));
    Obj_SetState(c, obj, 0x15A264);
    return 0;
}

// ---- effect burst -------------------------------------------------------------------------------------

namespace {
constexpr uint32_t BURST_PARAMS[] = {0x10C00005, 0x10400005, 0x10000005};
}  // namespace

int Fn_15BAD8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Sound_PlayHooked(c, SOUND_EXPLOSION);
    wr16(c, obj + OBJ_X, 300);
    wr16(c, obj + OBJ_Y, 128);
    uint32_t last = 0;
    // Results are not tested, so the three spawns are tried regardless and D0 gets the third
    // one's.
    for (uint32_t p : BURST_PARAMS) last = Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, p);
    Obj_SetState(c, obj, 0x15BB78);
    r->d[0] = last;
    r->d[1] = BURST_PARAMS[2];
    return 0;
}

int Fn_15BB78(native_ctx_t* c, native_regs_t* r) {
    Obj_Free(c, r->a[0]);
    return 0;
}

TQ_WRAP_FN(14740C)
TQ_WRAP_FN(14B1BE)
TQ_WRAP_FN(14B2FE)
TQ_WRAP_OBJ(15929C, Obj_15929C_Tick)
TQ_WRAP_OBJ(1592EC, Obj_1592EC_Tick)
TQ_WRAP_OBJ(159C8C, Obj_159C8C_Tick)
TQ_WRAP_OBJ(159D22, Obj_159D22_Tick)
TQ_WRAP_OBJ(159D68, Obj_159D68_Tick)
TQ_WRAP_OBJ(15A088, Obj_15A088_Tick)
TQ_WRAP_OBJ(15A0C8, Obj_15A0C8_Tick)
TQ_WRAP_OBJ(15A154, Obj_15A154_Tick)
TQ_WRAP_OBJ(15A1CA, Obj_15A1CA_Tick)
TQ_WRAP_OBJ(15A264, Obj_15A264_Tick)
TQ_WRAP_FN(15BAD8)
TQ_WRAP_FN(15BB78)

namespace {
// One row per wrapper above, of the matching FN or OBJ kind.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(14740C),  TQ_ROW_FN(14B1BE),  TQ_ROW_FN(14B2FE),  TQ_ROW_OBJ(15929C), TQ_ROW_OBJ(1592EC),
    TQ_ROW_OBJ(159C8C), TQ_ROW_OBJ(159D22), TQ_ROW_OBJ(159D68), TQ_ROW_OBJ(15A088), TQ_ROW_OBJ(15A0C8),
    TQ_ROW_OBJ(15A154), TQ_ROW_OBJ(15A1CA), TQ_ROW_OBJ(15A264), TQ_ROW_FN(15BAD8),  TQ_ROW_FN(15BB78),
};
}  // namespace

const tq_native_group_t tq_rows_fn_14740C = {"fn_14740C", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

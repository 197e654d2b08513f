// Zone-clear presentation: the shrinking burst sprite (0x13DE92, 0x13DEAE),
// the 3-D particles (0x13DEF0, 0x13DF4C, 0x13DF5A) and the playfield-3 warp
// (0x13E12C, 0x13E150, 0x13E34C).
#include "game/flow/obj_13DE92.h"

#include <array>

#include "game/core/hw.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/rng.h"
#include "game/core/sprite.h"
#include "game/flow/bg_floor.h"
#include "game/flow/flow_ram.h"
#include "game/flow/flow_rom.h"
#include "game/objects/obj_0CAEBA.h"
#include "game/objects/objects_rom.h"
#include "native/tq_game_ram.h"
#include "native/tq_wrappers.h"

namespace {

// Burst sprite.
constexpr uint16_t BURST_ZOOM_START = 0xE0E0, BURST_ZOOM_STEP = 0x2020;

// Particle fields.
enum : uint32_t {
    PART_VARIANT = 34,                 // u8: 0 or 0xFF
    // The flight loop reaches y and z as this offset plus 4 and plus 8, and the speeds as
    // PART_VEL_X plus 2 and plus 4, so both groups must stay contiguous and in x, y, z order.
    PART_POS_X = OBJ_BEHAVIOUR_TIMER,  // s32 16.16, space
    PART_POS_Y = 80,
    PART_POS_Z = 84,
    PART_VEL_X = 88,                   // s16, 1/1024 pixel a frame
    PART_VEL_Y = 90,
    PART_VEL_Z = 92,
};
// Parameter record.
enum : uint32_t {
    PREC_X = 0, PREC_Y = 2, PREC_Z = 4,
    PREC_RADIUS_MASK = 6, PREC_ANGLE1_MASK = 8, PREC_ANGLE2_MASK = 10,
    PREC_RADIUS_BASE = 12, PREC_ANGLE1_BASE = 14, PREC_ANGLE2_BASE = 15,
};
constexpr int16_t SCREEN_CX = 160, SCREEN_CY = 116;
// Added to half the depth to form the divisor of the projection. A live particle has a depth above
// 0, so the divisor is at least 100 and cannot be zero.
constexpr int16_t DEPTH_EYE = 100;
// Divided by the smallest divisor, 100, this gives 255, the largest quotient that still fits the
// zoom byte.
constexpr uint16_t ZOOM_SCALE = 25500;
constexpr uint8_t ZOOM_NEAREST = 0xE7;

// Warp.
constexpr uint16_t WARP_PALETTE_AT = 0xA00, WARP_PALETTE_COLOURS = 32;
constexpr uint32_t WARP_TILES = 0x6E164;
constexpr uint32_t WARP_BLOCKS[] = {0x2000, 0x2400, 0x2800, 0x2C00};
constexpr uint32_t WARP_COLUMNS[] = {0, 0x20, 0x40, 0x60};
constexpr uint16_t WARP_COLOUR = 40, WARP_FLIP = 0x200;
constexpr uint16_t LINE_BASE_FLIPPED = 462, LINE_BASE_UNFLIPPED = 48;
constexpr uint32_t LINE_COUNT = 231;
constexpr uint16_t LINE_ENABLE_BIT = 4;
constexpr uint32_t HALF_LINES = 116;
constexpr uint32_t ZOOM_TABLE_END = 0x6285CE;
constexpr uint32_t ROW_TABLE_END = 0x62A5CE;
constexpr uint32_t OFFSET_TABLE_DOWN = 0x6244E8, OFFSET_TABLE_UP = 0x6244E6;
constexpr uint32_t ROW_MIRROR = 232;  // bytes from a top-half row word to its bottom-half partner
constexpr uint32_t WARP_SWEEP_X = 20, WARP_SWEEP_Y = 24;  // s32 16.16

int16_t line_offset(native_ctx_t* c) { return s16at(c, RAM_LINE_OFFSET); }
bool screen_flipped(native_ctx_t* c) { return rd8(c, RAM_FLIP_SCREEN) != 0; }

// DIVS.W: the quotient when it fits in 16 bits, else the dividend's low word
// is left as it was.
int16_t divs16(int32_t dividend, int16_t divisor) {
    // The divisor must not be zero. As an example of the fallback, 0x640000 / 100 is 0x10000,
    // which does not fit, so the result is the dividend's low word, 0.
    const int32_t q = dividend / divisor;
    return (q < -32768 || q > 32767) ? s16(uint32_t(dividend)) : int16_t(q);
}

// MULS.W then x 4 and the high word: a 2.14 factor applied to a 16-bit value.
int32_t scale14(int16_t a, int16_t b) { return int32_t(uint32_t(int32_t(a) * int32_t(b)) << 2) >> 16; }

// The angle index: the high byte of the masked random word kept, the low
// byte offset by the base.
int16_t angle_index(uint32_t r, uint16_t mask, uint8_t base) {
    // Adding the base within the low byte keeps its carry out of the high byte: a masked value of
    // 0x01CD with base 0xF0 gives 0x01BD, not 0x02BD.
    const uint16_t u = uint16_t(r) & mask;
    return s16((u & 0xFF00) | ((u + base) & 0xFF));
}

}  // namespace

int Obj_13DE92_Tick(native_ctx_t* c, uint32_t obj) {
    for (uint32_t f : {28u, 30u, 52u, 58u, 62u}) wr16(c, obj + f, 0);
    wr32(c, obj + OBJ_HP, 0);
    wr32(c, obj + OBJ_ATTACK, 0);
    wr32(c, obj + OBJ_FRAME, ROM_BOMB_FLASH_FRAME);
    // Both bytes hold the same zoom. Seven steps of 0x2020 bring 0xE0E0 to exactly 0, so the burst
    // is drawn eight times.
    wr16(c, obj + OBJ_ZOOM, BURST_ZOOM_START);
    Obj_SetState(c, obj, OBJ_STATE_CLEAR_BURST_TICK);
    return 0;
}

int Obj_13DEAE_Tick(native_ctx_t* c, uint32_t obj) {
    // The position is taken afresh from the focus each tick, because the centring below adds its
    // offset to OBJ_X and OBJ_Y and would otherwise pile up.
    wr16(c, obj + OBJ_X, rd16(c, RAM_FOCUS));
    wr16(c, obj + OBJ_Y, rd16(c, RAM_FOCUS_Y));
    // The frame shrinks about its centre: half its size scaled by the zoom.
    const int16_t zoom = s16(0xFF00u | rd8(c, obj + OBJ_ZOOM));
    // The zoom byte under 0xFF00 is a negative factor, from -32 at 0xE0 to -256 at 0. A size word
    // of 6 therefore moves the sprite by -6 at first and by -48 at the end. The one offset serves
    // both axes.
    const int16_t e = int16_t(s16(uint32_t(int32_t(s16at(c, rd32(c, obj + OBJ_FRAME))) * zoom)) >> 5);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + e));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + e));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const uint16_t z = rd16(c, obj + OBJ_ZOOM);
    wr16(c, obj + OBJ_ZOOM, uint16_t(z - BURST_ZOOM_STEP));
    // True once the zoom just drawn was below one step, which here means 0. The subtraction above
    // has wrapped by then, but the object is freed before the value is used. A declined draw
    // returns earlier and leaves the zoom unstepped.
    if (z <= BURST_ZOOM_STEP - 1) Obj_Free(c, obj);
    return 0;
}

// Sets up one particle from the record at OBJ_PARAM: a fixed start point and a random velocity
// whose length and two angles are each masked random bits plus a base. It then waits for the clear
// phase to release it.
int Obj_13DEF0_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t p = rd32(c, obj + OBJ_PARAM);
    wr8(c, obj + PART_VARIANT, (rd8(c, RAM_RNG_SEED) & 1) ? 0xFF : 0);
    Obj_ResetFields(c, obj);
    wr32(c, obj + PART_POS_X, uint32_t(rd16(c, p + PREC_X)) << 16);
    wr32(c, obj + PART_POS_Y, uint32_t(rd16(c, p + PREC_Y)) << 16);
    wr32(c, obj + PART_POS_Z, uint32_t(rd16(c, p + PREC_Z)) << 16);

    // The order of the draws matters: the first feeds the second angle, the second the first angle
    // and the third the radius. The variant above comes from the seed as it stood before them.
    const uint32_t r1 = Rng_Next(c), r2 = Rng_Next(c), r3 = Rng_Next(c);
    const int16_t radius = s16((uint16_t(r3) & rd16(c, p + PREC_RADIUS_MASK)) + rd16(c, p + PREC_RADIUS_BASE));
    const int16_t a1 = angle_index(r2, rd16(c, p + PREC_ANGLE1_MASK), rd8(c, p + PREC_ANGLE1_BASE));
    const int16_t a2 = angle_index(r1, rd16(c, p + PREC_ANGLE2_MASK), rd8(c, p + PREC_ANGLE2_BASE));
    // The index is signed and counts words, so a negative angle reads below the table's base.
    const auto entry = [&](uint32_t table, int16_t a) { return s16at(c, table + uint32_t(2 * int32_t(a))); };
    const int16_t cos1 = entry(ROM_COSINE, a1), sin1 = entry(ROM_SINE, a1);
    const int16_t cos2 = entry(ROM_COSINE, a2), sin2 = entry(ROM_SINE, a2);

    // A point on a sphere of the radius: z from the first angle, the rest of
    // the radius split between x and y by the second.
    wr16(c, obj + PART_VEL_Z, uint16_t(scale14(cos1, radius)));
    // The part of the radius left for x and y. With 0x4000 standing for 1.0, a sine of 0x4000
    // passes a radius of 100 on whole, and a sine of 0 leaves the particle moving along z alone.
    const int16_t t = int16_t(scale14(sin1, radius));
    wr16(c, obj + PART_VEL_X, uint16_t(scale14(cos2, t)));
    wr16(c, obj + PART_VEL_Y, uint16_t(scale14(t, sin2)));
    Obj_SetState(c, obj, OBJ_STATE_CLEAR_PARTICLE_WAIT);
    return 0;
}

// Waiting particles poll the same phase byte, and any nonzero value releases them. The tick that
// sees it changes the state without moving the particle.
int Obj_13DF4C_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, rd8(c, RAM_CLEAR_PHASE) ? OBJ_STATE_CLEAR_PARTICLE_FLY : OBJ_STATE_CLEAR_PARTICLE_WAIT);
    return 0;
}

// Moves the particle in space, projects it to the screen, drops it when it is behind, too distant
// or outside the play area, then animates, centres and draws it. In attract mode it is freed at
// once.
int Obj_13DF5A_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_ATTRACT) {
        Obj_Free(c, obj);
        return 0;
    }
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t pos = obj + PART_POS_X + 4 * i;
        // The sign-extended speed shifted left by 6 is a 16.16 step: a speed of 1024 adds 0x10000,
        // one whole pixel.
        wr32(c, pos, rd32(c, pos) + (ext_l(rd16(c, obj + PART_VEL_X + 2 * i)) << 6));
    }
    // Reads the whole part of the 16.16 depth. Dropping zero and negative depths here is what
    // keeps the divisor below positive.
    const int16_t depth = s16at(c, obj + PART_POS_Z);
    if (depth <= 0) {
        Obj_Free(c, obj);
        return 0;
    }

    const int16_t d = int16_t((uint16_t(depth) >> 1) + DEPTH_EYE);
    // The position with 8 fraction bits over d scales it by 256/d. At depth 200, d is 200, and an
    // x of 50 gives 12800 / 200 = 64, so screen x is 224.
    const int16_t x = int16_t(divs16(int32_t(rd32(c, obj + PART_POS_X)) >> 8, d) + SCREEN_CX);
    const int16_t y = int16_t(divs16(int32_t(rd32(c, obj + PART_POS_Y)) >> 8, d) + SCREEN_CY);
    wr16(c, obj + OBJ_X, uint16_t(x));
    wr16(c, obj + OBJ_Y, uint16_t(y));

    // A larger byte means a more distant particle: d = 100 gives 0x00 and d = 200 gives 0x80.
    const uint8_t zoom = uint8_t(~(ZOOM_SCALE / uint16_t(d)));
    wr8(c, obj + OBJ_ZOOM + 1, zoom);
    wr8(c, obj + OBJ_ZOOM, zoom);
    // Drops distant particles: a byte above 0xE7 means a quotient under 24, reached once d is
    // 1063, at depth 1926.
    if (zoom > ZOOM_NEAREST) {
        Obj_Free(c, obj);
        return 0;
    }
    // The limits are stored as left, right, top, bottom and are inclusive. They are tested against
    // the projected point, before the centring offset is added.
    const auto bound = [&](uint32_t i) { return s16at(c, ROM_PLAY_AREA + 2 * i); };
    if (x < bound(0) || x > bound(1) || y < bound(2) || y > bound(3)) {
        Obj_Free(c, obj);
        return 0;
    }

    // A particle with variant 0xFF keeps this list at any distance and its zoom is not doubled.
    uint32_t list = ROM_CLEAR_ANIM_NEAR;
    if (rd8(c, obj + PART_VARIANT) == 0) {
        if (zoom < 0x80) {
            list = ROM_CLEAR_ANIM_FAR;
        } else {
            // The near list's frames are drawn at double the shrink.
            const uint8_t z2 = uint8_t((zoom * 2) & 0xFE);
            // Zooms of 0x80 to 0xE7 get here, so doubling drops the top bit: 0x80 becomes 0x00 and
            // 0xE7 becomes 0xCE. The distance from 256 is what doubles, from 128 to 256 and from
            // 25 to 50.
            wr8(c, obj + OBJ_ZOOM + 1, z2);
            wr8(c, obj + OBJ_ZOOM, z2);
        }
    }
    if (Obj_Animate(c, obj, list) < 0) return -1;

    // Frame and zoom are read back after the animation walk and the doubling, so the offset fits
    // the sprite that is drawn.
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const int32_t z = s16(0xFF00u | rd8(c, obj + OBJ_ZOOM));
    const auto centred = [&](uint32_t field, uint32_t size) {
        // The size word times 8 is half the frame. A size of 2 at zoom 0x80 gives 16 * -128 >> 8,
        // a shift of -8.
        const int32_t half = s16(uint32_t(rd16(c, frame + size)) * 8);
        wr16(c, obj + field, uint16_t(rd16(c, obj + field) + uint16_t((half * z) >> 8)));
    };
    centred(OBJ_X, 0);
    centred(OBJ_Y, 2);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    return 0;
}

int Obj_13E12C_Tick(native_ctx_t* c, uint32_t obj) {
    Pal_QueueUpload(c, ROM_WARP_COLOURS, WARP_PALETTE_AT, WARP_PALETTE_COLOURS);
    Obj_SetState(c, obj, OBJ_STATE_CLEAR_WARP_SETUP);
    return 0;
}

int Obj_13E150_Tick(native_ctx_t* c, uint32_t obj) {
    for (uint32_t o : WARP_BLOCKS)
        for (uint32_t m : WARP_COLUMNS) Gfx_DrawTilemapAttr_00523A(c, WARP_TILES, HW_PF_RAM + o + m, WARP_COLOUR, WARP_FLIP);

    const uint32_t l = uint32_t(int32_t(line_offset(c)));
    const bool flipped = screen_flipped(c);
    wr16(c, RAM_LINE_BASE, flipped ? LINE_BASE_FLIPPED : LINE_BASE_UNFLIPPED);
    const uint32_t enable = (flipped ? HW_LINE_ZOOM_ENABLE : HW_LINE_ZOOM_ENABLE_UPRIGHT) + l;
    // The first line's word is read once and written to the whole run, so the other lines take
    // over its remaining bits too.
    const uint16_t on = rd16(c, enable) | LINE_ENABLE_BIT;
    for (uint32_t i = 0; i < LINE_COUNT; i++) wr16(c, enable + 2 * i, on);

    // Zoom and row words of a floor seen in perspective, mirrored about the
    // middle line.
    for (uint32_t i = 0; i < HALF_LINES; i++) {
        // At i = 0 the quotient is 16, giving zoom word 0xF080 and row word 0x17F. At i = 115 it
        // is 256 and the zoom byte reaches 0. One more line would give 295 and wrap the zoom byte,
        // so the constants hold for 116 lines at most.
        const uint32_t n = 0x10000000u - i * 0x216400u;
        const uint32_t q = 0x10000u / (n >> 16);
        const uint32_t z = (256 - q) & 0xFF;
        const uint16_t h = uint16_t((z << 8) | 0x80);
        const int32_t k = int32_t(0x1000000 / (256 - z));
        const uint16_t r = uint16_t(((-0x2C000000 / k) + 0x400) ^ 0x3F);
        wr16(c, HW_LINE_ZOOM_PF3 + l + 2 * i, h);
        wr16(c, ZOOM_TABLE_END + l - 2 * i, h);
        wr16(c, HW_LINE_ROWSCROLL_PF3 + l + 2 * i, r);
        wr16(c, ROW_TABLE_END + l - 2 * i, r);
    }

    // The offsets are filled outward from two neighbouring words. The step v starts at 2.0 and
    // loses 1/64 of itself per line, so the drift s slows with distance. Unflipped, the first pair
    // is 115 and -115 (0x18D), the second 112 and -116 (0x18C).
    int32_t v = 0x20000, s = 0;
    for (uint32_t j = 0; j < HALF_LINES; j++) {
        const uint16_t k = uint16_t(HALF_LINES - 1 - j);
        const uint16_t hi = uint16_t(uint32_t(s) >> 16);
        const uint32_t down = OFFSET_TABLE_DOWN + l + 2 * j, up = OFFSET_TABLE_UP + l - 2 * j;
        if (!flipped) {
            wr16(c, down, uint16_t(hi + k) & 0x1FF);
            wr16(c, up, uint16_t(hi - k) & 0x1FF);
            s -= v;
        } else {
            wr16(c, up, uint16_t(hi + k));
            wr16(c, down, uint16_t(hi - k) & 0x1FF);
            s += v;
        }
        v -= v >> 6;
    }

    // The sweep starts at -2.0 sideways and the scroll at +4.0 a tick. The steps in the sweep
    // state slow both and, if it runs long enough, reverse them.
    wr32(c, obj + WARP_SWEEP_X, 0xFFFE0000);
    wr32(c, obj + WARP_SWEEP_Y, 0x00040000);
    Obj_SetState(c, obj, OBJ_STATE_CLEAR_WARP_SWEEP);
    return 0;
}

int Obj_13E34C_Tick(native_ctx_t* c, uint32_t obj) {
    if (s8at(c, RAM_CLEAR_PHASE) > 1) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint32_t scroll = rd32(c, RAM_PF3_SCROLL_Y) + rd32(c, obj + WARP_SWEEP_Y);
    wr32(c, RAM_PF3_SCROLL_Y, scroll);
    wr32(c, RAM_PF3_POS_Y, scroll);

    int32_t sweep = int32_t(rd32(c, obj + WARP_SWEEP_X));
    if (screen_flipped(c)) sweep = int32_t(0u - uint32_t(sweep));
    // Turns the 16.16 sweep into the row words' 1/64 units: the first unflipped tick gives
    // -0x20000 >> 10 = -128.
    const uint16_t g = uint16_t(sweep >> 10);
    // The sweep works on the row words as the first line-RAM bank holds them.
    for (uint32_t i = 0; i < HALF_LINES; i++) {
        const uint32_t top = HW_LINE_ROWSCROLL_PF3 + 2 * i, bottom = top + ROW_MIRROR;
        // The low six bits are stored inverted, so they are turned back before the sum and
        // inverted again after it: 0x17F becomes 0x140, less 128 is 0xC0, stored as 0xFF. The
        // bottom half moves the opposite way.
        wr16(c, top, uint16_t(((rd16(c, top) ^ 0x3F) + g) ^ 0x3F));
        wr16(c, bottom, uint16_t(((rd16(c, bottom) ^ 0x3F) - g) ^ 0x3F));
    }
    wr32(c, obj + WARP_SWEEP_X, rd32(c, obj + WARP_SWEEP_X) + 0x600);
    wr32(c, obj + WARP_SWEEP_Y, rd32(c, obj + WARP_SWEEP_Y) - 0x700);
    return 0;
}

TQ_WRAP_OBJ(13DE92, Obj_13DE92_Tick)
TQ_WRAP_OBJ(13DEAE, Obj_13DEAE_Tick)
TQ_WRAP_OBJ(13DEF0, Obj_13DEF0_Tick)
TQ_WRAP_OBJ(13DF4C, Obj_13DF4C_Tick)
TQ_WRAP_OBJ(13DF5A, Obj_13DF5A_Tick)
TQ_WRAP_OBJ(13E12C, Obj_13E12C_Tick)
TQ_WRAP_OBJ(13E150, Obj_13E150_Tick)
TQ_WRAP_OBJ(13E34C, Obj_13E34C_Tick)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(13DE92), TQ_ROW_OBJ(13DEAE), TQ_ROW_OBJ(13DEF0), TQ_ROW_OBJ(13DF4C),
    TQ_ROW_OBJ(13DF5A), TQ_ROW_OBJ(13E12C), TQ_ROW_OBJ(13E150), TQ_ROW_OBJ(13E34C),
};
}  // namespace

const tq_native_group_t tq_rows_obj_13DE92 = {"obj_13DE92", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

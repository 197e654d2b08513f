/*
 * Turns position differences into angles and lengths, makes random draws, and moves or places
 * objects whose records lie in the 68k's memory. Public routines are thin forms over shared
 * helpers, so a plain, register or unchecked variant computes the same numbers as its sibling.
 * State lives in the records, the curved-motion work blocks and two separate random seeds. A draw
 * steps its seed, so adding, dropping or reordering draws changes later results.
 */
#include "game/core/obj_common.h"

#include <algorithm>

#include "game/core/obj_shared.h"
#include "native/vqmem_shim.h"

namespace {

// Aim parameter block.
constexpr uint32_t AIM_MIN = 8, AIM_MAX = 10, AIM_ARC_START = 12, AIM_ARC_END = 14, AIM_BIAS = 16,
                   AIM_FIRE_VALUE = 18;

// Curved-motion work block.
constexpr uint32_t CURVE_HEADING = 8, CURVE_TURN = 12, CURVE_SPEED = 16, CURVE_ACCEL = 20, CURVE_G = 24,
                   CURVE_G_TURN = 28, CURVE_K = 32, CURVE_K_TURN = 36;
// Used three ways in curve_step: as the cap on the integer speed, as the largest lateral speed and
// as the largest count of fifty-unit steps.
constexpr int16_t CURVE_MAX_SPEED = 50;

// |v| as the 68k's NEG.W leaves it: -32768 gives 32768.
uint32_t magnitude(int16_t v) { return v < 0 ? uint32_t(-int32_t(v)) : uint32_t(v); }

// The angle indexes the table as a whole unsigned word: one past 255 reads on
// beyond the table's 256 + 64 entries, as the game's lookup does.
int32_t sine(native_ctx_t* c, uint32_t a) { return s16at(c, ROM_SINE + 2 * (a & 0xFFFF)); }
int32_t cosine(native_ctx_t* c, uint32_t a) { return s16at(c, ROM_COSINE + 2 * (a & 0xFFFF)); }

// Both magnitudes shift right together until the larger fits in six bits,
// the table's row and column width.
void fit_table(uint32_t* ax, uint32_t* ay) {
    const uint32_t larger = std::max(*ax, *ay);
    // One shift serves both axes so their ratio, and with it the angle, survives: 300 and 100
    // shift by 3 to 37 and 12.
    uint32_t shift = 0;
    while ((larger >> shift) >= 64) shift++;
    *ax >>= shift;
    *ay >>= shift;
}

// Quadrant 0..3: dx >= 0 and dy >= 0, dx < 0, dy < 0, both negative.
uint32_t quadrant(int16_t dx, int16_t dy) { return (dx < 0 ? 1u : 0u) | (dy < 0 ? 2u : 0u); }

// The length's root long (the length in its high word) and its scale shift.
uint32_t root_long(native_ctx_t* c, int16_t dx, int16_t dy, uint32_t* scale) {
    // Twice the squared length, so the value is even and the first tier can use it directly as an
    // index.
    const uint32_t e = (uint32_t(int32_t(dx) * dx) + uint32_t(int32_t(dy) * dy)) * 2;
    uint32_t t, r;
    // Each tier drops eight more bits of the square, which divides the root by 16, so the result
    // shift grows by four. For (3, 4) e is 50, giving index 50 and shift 4; for (30, 40) e is
    // 5000, giving index 19 and shift 8.
    if (e <= 510) {
        t = e, r = 4;
    } else if (e < 0x20000) {
        t = e >> 8, r = 8;
    } else if (e < 0x2000000) {
        t = e >> 16, r = 12;
    } else {
        t = e >> 24, r = 16;
    }
    if (scale) *scale = r;
    const uint32_t u = rd16(c, ROM_SQRT_TABLE + 2 * t);
    return u << r;
}

// Masked draw from the high word of the seed, then the seed's step (which
// happens for m = 0 too). Returns the magnitude; *negative takes bit 24.
uint16_t rand_draw(native_ctx_t* c, uint16_t m, bool* negative) {
    const uint32_t seed = rd32(c, SB_RNG2_SEED);
    uint16_t v = 0;
    if (m != 0) {
        // Finds the highest set bit of m, which picks the mask: m = 20 has bit 4 as its top bit
        // and reads mask word 11. The loop needs m to be nonzero.
        int k = 15;
        while (!((m >> k) & 1)) k--;
        const uint16_t mask = rd16(c, ROM_RAND_MASKS + 2 * uint32_t(15 - k));
        v = uint16_t(mask & (seed >> 16));
        // A masked value above m is folded back by one subtraction instead of being drawn again,
        // so a call uses exactly one seed step. The comparison is signed.
        if (s16(v) > s16(m)) v = uint16_t(v - m);
    }
    *negative = (seed >> 24) & 1;
    // Sign and magnitude come from the seed as it was before this step. The swap of halves moves
    // the low word of the product up to where the next draw takes its magnitude.
    const uint32_t next = seed * 5 - 1;
    wr32(c, SB_RNG2_SEED, next << 16 | next >> 16);
    return v;
}

// The steps of a move along a byte angle by the object's speed.
void angle_steps(native_ctx_t* c, uint32_t obj, uint32_t angle, uint32_t* x_step, uint32_t* y_step) {
    const int32_t speed = s16at(c, obj + OBJ_SPEED);
    *x_step = uint32_t(speed * cosine(c, angle));
    *y_step = uint32_t(speed * sine(c, angle));
}

// Part offset from +12/+13 into rel_x/rel_y and the anchor words, plus the
// polar offset when given.
void place_part(native_ctx_t* c, uint32_t obj, int16_t extra_x, int16_t extra_y) {
    // Reads the parent's anchor as it stands now, so the parent has to be placed first or the part
    // trails it by one update.
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    const uint16_t rel_x = uint16_t(s8at(c, obj + OBJ_PARAM) + extra_x);
    const uint16_t rel_y = uint16_t(s8at(c, obj + OBJ_PARAM + 1) + extra_y);
    wr16(c, obj + OBJ_REL_X, rel_x);
    wr16(c, obj + OBJ_REL_Y, rel_y);
    const uint16_t wx = uint16_t(rd16(c, parent + OBJ_WORLD_X) + rel_x);
    const uint16_t wy = uint16_t(rd16(c, parent + OBJ_WORLD_Y) + rel_y);
    wr16(c, obj + OBJ_WORLD_X, wx);
    wr16(c, obj + OBJ_WORLD_Y, wy);
    // Only the integer words of the position are written; in part classes the fraction words hold
    // the relative offset stored above.
    wr16(c, obj + OBJ_X, wx);
    wr16(c, obj + OBJ_Y, wy);
}

// An angle long plus its turn, wrapped by one turn on its integer word.
void turn_degrees(native_ctx_t* c, uint32_t angle_at, uint32_t turn_at) {
    // One correction is enough only while the stored angle is within 0..359 and the turn is no
    // more than a full circle: 350 + 15 becomes 5, and 5 - 10 becomes 355.
    uint32_t v = rd32(c, angle_at) + rd32(c, turn_at);
    if (int32_t(v) < 0) v += 360u << 16;
    else if (s16(v >> 16) > 359) v -= 360u << 16;
    wr32(c, angle_at, v);
}

// The degree is not range-checked, so callers wrap it to 0..359 before the lookup.
int32_t dir_long(native_ctx_t* c, uint32_t table, int32_t degree) {
    return int32_t(rd32(c, table + uint32_t(4 * degree)));
}

}  // namespace

// Crossing into the second or fourth quadrant swaps the roles of the axes, since the angle there
// is counted from the y axis. For (-300, 100) the reduced pair is 37 and 12, the quadrant is 1 and
// the index is 37 * 64 + 12 = 2380. The final mask wraps a sum of 256 to 0.
uint32_t Obj_Atan2(native_ctx_t* c, int16_t dx, int16_t dy) {
    uint32_t ax = magnitude(dx), ay = magnitude(dy);
    fit_table(&ax, &ay);
    const uint32_t q = quadrant(dx, dy);
    // Same-sign quadrants index rows by |dy|, the others by |dx|.
    const uint32_t index = (q == 0 || q == 3) ? ay * 64 + ax : ax * 64 + ay;
    return (rd16(c, ROM_ATAN_BASE + 2 * q) + rd8(c, ROM_ATAN_TABLE + index)) & 0xFF;
}

uint32_t Angle360(native_ctx_t* c, int16_t dx, int16_t dy) {
    uint32_t ax = magnitude(dx), ay = magnitude(dy);
    fit_table(&ax, &ay);
    const uint32_t q = quadrant(dx, dy);
    // The degree table is laid out the other way round from the byte-angle one.
    const uint32_t index = (q == 0 || q == 3) ? ax * 64 + ay : ay * 64 + ax;
    const uint16_t a = uint16_t(rd16(c, ROM_ATAN_DEG_BASE + 2 * q) + rd8(c, ROM_ATAN_DEG_TABLE + index));
    // A base plus a table entry can land on a full turn, which is folded to 0 to keep the result
    // below 360.
    return a == 360 ? 0 : a;
}

uint32_t Obj_DistScaled(native_ctx_t* c, int16_t dx, int16_t dy, uint32_t* scale) {
    return root_long(c, dx, dy, scale) >> 16;
}
uint32_t Obj_DistRoot(native_ctx_t* c, int16_t dx, int16_t dy) { return root_long(c, dx, dy, nullptr); }

int16_t Obj_RandRange(native_ctx_t* c, uint16_t m) {
    bool negative;
    const uint16_t v = rand_draw(c, m, &negative);
    return negative ? int16_t(-v) : s16(v);
}

uint16_t Obj_RandRangeU(native_ctx_t* c, uint16_t m) {
    bool negative;
    return rand_draw(c, m, &negative);
}

// With a seed of 0xFFFF the product is 0x4FFFC: the new seed is 0xFFFC and the result 0x000400FF.
// Callers that take the low word get 0..255.
uint32_t Rng_Mix1D60(native_ctx_t* c) {
    const uint32_t p = uint32_t(rd16(c, RAM_RNG3_SEED)) * 5 + 1;
    wr16(c, RAM_RNG3_SEED, uint16_t(p));
    return (p & 0xFFFF0000) | ((p & 0xFFFF) >> 8);
}

namespace {
// Eight neighbouring ranks share a word: rank 100 reads word 12.
uint16_t rank_word(native_ctx_t* c, uint32_t table) { return rd16(c, table + 2 * (rd8(c, RAM_RANK_BYTE) >> 3)); }
}  // namespace

uint16_t Diff_FireChance(native_ctx_t* c) { return rank_word(c, ROM_FIRE_CHANCE); }

void Obj_AimAtPlayers(native_ctx_t* c, uint32_t obj, uint32_t params, uint32_t chance_table, uint32_t* chosen) {
    const uint32_t fire_point = rd32(c, obj + OBJ_FIRE_POINT);
    const uint16_t fx = uint16_t(rd16(c, obj + OBJ_X) + rd16(c, fire_point));
    const uint16_t fy = uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, fire_point + 2));
    // The unsigned subtraction tests both ends at once: x must be 40..295 and y 16..223, and 39
    // wraps to 65535 and fails. Leaving here, or with no player found, does not step the seed.
    if (uint16_t(fx - 40) > 255 || uint16_t(fy - 16) > 207) return;

    const uint16_t min = rd16(c, params + AIM_MIN), max = rd16(c, params + AIM_MAX);
    const uint16_t arc_start = rd16(c, params + AIM_ARC_START), arc_end = rd16(c, params + AIM_ARC_END);
    bool found = false;
    uint16_t best_angle = 0, best_reach = 0;
    uint32_t best_player = 0;
    for (const uint32_t player : {PLAYER1_REC, PLAYER2_REC}) {
        if (s16at(c, player + PLAYER_LIVES) < 0) continue;
        // The vector runs from the player to the fire point; reversing it would change both the
        // arc test and the stored angle.
        const int16_t dy = s16(fy - (rd16(c, player + OBJ_Y) + 15));
        const uint32_t ady = magnitude(dy);
        if (ady > max) continue;
        const int16_t dx = s16(fx - (rd16(c, player + OBJ_X) + 23));
        const uint32_t adx = magnitude(dx);
        const uint32_t reach = std::max(adx, ady);
        if (adx > max) continue;
        // The minimum is 30 looser on the side where dx is not negative. With min 60 and a small
        // dy, dx = 35 passes but dx = -35 is too close.
        if (dx >= 0 ? !(dx >= s16(min - 30) || ady >= min) : reach < min) continue;
        const uint32_t a = Angle360(c, dx, dy);
        // A start above the end means the arc runs through 0: 300 to 60 accepts 330 and 20 but not
        // 180.
        const bool in_arc = arc_start <= arc_end ? (a >= arc_start && a <= arc_end) : (a >= arc_start || a <= arc_end);
        if (!in_arc) continue;
        // Distance is the larger axis, and the strict comparison leaves a tie with the first
        // player.
        if (!found || reach < best_reach) {
            found = true;
            best_angle = uint16_t(a);
            best_reach = uint16_t(reach);
            best_player = player;
        }
    }
    if (!found) return;
    if (chosen) *chosen = best_player;
    // The angle is stored whether or not the draw below succeeds.
    wr16(c, obj + OBJ_SPEED, best_angle);
    const int16_t draw = s16(Rng_Mix1D60(c));
    const int16_t chance = s16(rd16(c, params + AIM_BIAS) + rank_word(c, chance_table));
    // The draw is 0..255, so a chance of 0 or less never fires and one above 255 does so every
    // time. A failed draw leaves the old byte in place.
    if (draw < chance) wr8(c, obj + OBJ_AUX, rd8(c, params + AIM_FIRE_VALUE + 1));
}

uint32_t Obj_AimAtPlayer17AF9A(native_ctx_t* c, uint32_t rec, int16_t x, int16_t y) {
    if (int32_t(rec) <= 0) return rec;
    // Measured from the point to the player, the opposite sense to Obj_AimAtPlayers.
    const int16_t dx = s16(rd16(c, rec + OBJ_X) + 24 - x);
    const int16_t dy = s16(rd16(c, rec + OBJ_Y) + 16 - y);
    return Obj_AtanByte(c, dx, dy);
}

uint32_t Obj_0CC3C6(native_ctx_t* c, uint32_t a, uint32_t b) {
    // The box sums are subtracted before the halving, as one arithmetic shift.
    auto centre_delta = [&](uint32_t pos, uint32_t lo, uint32_t hi) {
        // Halving each sum separately would round differently: sums of 16 and 31 give -15 >> 1 =
        // -8, while 8 - 15 is -7.
        const int16_t sums = s16(rd16(c, b + lo) + rd16(c, b + hi) - rd16(c, a + lo) - rd16(c, a + hi));
        return s16(rd16(c, b + pos) - rd16(c, a + pos) + (sums >> 1));
    };
    return Obj_Atan2(c, centre_delta(OBJ_X, OBJ_BOX_LEFT, OBJ_BOX_RIGHT),
                     centre_delta(OBJ_Y, OBJ_BOX_TOP, OBJ_BOX_BOTTOM));
}

void Obj_MoveByAngle(native_ctx_t* c, uint32_t obj, uint32_t angle) {
    uint32_t x_step, y_step;
    angle_steps(c, obj, angle, &x_step, &y_step);
    add_long(c, obj + OBJ_X, x_step);
    add_long(c, obj + OBJ_Y, y_step);
}

int FnAuto_MoveByAngle(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The steps go straight into D1 and D2, so those registers end up holding the displacement and
    // not the new position.
    angle_steps(c, obj, r->d[0], &r->d[1], &r->d[2]);
    add_long(c, obj + OBJ_X, r->d[1]);
    add_long(c, obj + OBJ_Y, r->d[2]);
    r->a[3] = ROM_SINE;
    return 0;
}

void Obj_SubScrollVel(native_ctx_t* c, uint32_t obj) {
    add_long(c, obj + OBJ_X, 0u - rd32(c, RAM_SCROLL_VEL));
    add_long(c, obj + OBJ_Y, 0u - rd32(c, RAM_SCROLL_VEL + 4));
}

void Obj_117154(native_ctx_t* c, uint32_t obj, uint32_t angle) {
    const int32_t speed = s16at(c, obj + OBJ_SPEED);
    // This byte overlaps OBJ_WORLD_Y, which place_part writes, so placing the object that way
    // replaces its tilt.
    const uint32_t tilt = rd8(c, obj + OBJ_RING_ROTATION);
    // The x part is cut to a whole number before the tilt is applied, while y keeps its fraction:
    // speed 10 with a cosine entry of 11585 gives 7.
    const int32_t x_part = s16(uint32_t((speed * cosine(c, angle)) >> 14));
    add_long(c, obj + OBJ_X, uint32_t(x_part * cosine(c, tilt)));
    add_long(c, obj + OBJ_Y, uint32_t(speed * sine(c, angle)));
}

int Obj_PolarPlace(native_ctx_t* c, uint32_t obj) {
    // Four times the radius with a shift of 16 equals a shift of 14 on the plain product: an entry
    // of 16384 and radius 10 give 10.
    const int32_t radius4 = 4 * int32_t(rd8(c, obj + OBJ_PARAM + 2));
    const uint32_t a = rd8(c, obj + OBJ_PARAM + 3);
    wr16(c, obj + OBJ_ANGLE, uint16_t(a << 8));
    place_part(c, obj, int16_t((cosine(c, a) * radius4) >> 16), int16_t((sine(c, a) * radius4) >> 16));
    return 0;
}

int Obj_InheritOffsetPos(native_ctx_t* c, uint32_t obj) {
    place_part(c, obj, 0, 0);
    return 0;
}

namespace {

// The curved-motion step itself; false when its lateral speed or its count of
// fifty-unit steps leaves the tables' range, which the checked form declines
// on and the game's inline copies carry on through.
bool curve_step(native_ctx_t* c, uint32_t obj, int32_t* out_x, int32_t* out_y) {
    const uint32_t w = rd32(c, obj + OBJ_PARAM);
    turn_degrees(c, w + CURVE_HEADING, w + CURVE_TURN);
    turn_degrees(c, w + CURVE_G, w + CURVE_G_TURN);
    turn_degrees(c, w + CURVE_K, w + CURVE_K_TURN);
    uint32_t speed = rd32(c, w + CURVE_SPEED) + rd32(c, w + CURVE_ACCEL);
    // The cap replaces only the integer part, so 52.25 becomes 50.25.
    if (int32_t(speed) < 0) speed = 0;
    else if (s16(speed >> 16) > CURVE_MAX_SPEED) speed = uint32_t(CURVE_MAX_SPEED) << 16 | (speed & 0xFFFF);
    wr32(c, w + CURVE_SPEED, speed);

    const uint32_t s = speed >> 16;
    const int32_t h = s16at(c, w + CURVE_HEADING);
    const int32_t g = s16at(c, w + CURVE_G);
    const int32_t k = s16at(c, w + CURVE_K);
    int32_t d = s16(uint32_t(h - g));
    if (d < 0) d += 360;
    const uint16_t hi = uint16_t((uint32_t(dir_long(c, MOVE_DIR_Y1, d)) * s) >> 16);
    // Kept as an unsigned word, so a negative value turns into a large one and fails the range
    // test at the end.
    const uint16_t lateral = d <= 179 ? uint16_t(-hi) : hi;

    // The sideways push is at right angles to the second angle, on the side the heading lies:
    // heading 100 against 30 gives 300, heading 10 against 30 gives 120.
    int32_t q = g + (d <= 179 ? 270 : 90);
    if (q >= 360) q -= 360;
    const uint16_t p = uint16_t(lateral + ((lateral * uint32_t(dir_long(c, MOVE_DIR_Y1, k))) >> 16));
    // Splits the push between the fifty-unit and one-unit tables: 120 is two fifties and 20 ones.
    const uint32_t fifties = p / 50, rest = p % 50;

    *out_x = int32_t(uint32_t(dir_long(c, MOVE_DIR_X1, h)) * s + fifties * uint32_t(dir_long(c, MOVE_DIR_X50, q)) +
                     uint32_t(dir_long(c, MOVE_DIR_X1, q)) * rest);
    *out_y = int32_t(uint32_t(dir_long(c, MOVE_DIR_Y1, h)) * s + fifties * uint32_t(dir_long(c, MOVE_DIR_Y50, q)) +
                     uint32_t(dir_long(c, MOVE_DIR_Y1, q)) * rest);
    return lateral <= CURVE_MAX_SPEED && fifties <= uint32_t(CURVE_MAX_SPEED);
}

}  // namespace

int Obj_0CF898(native_ctx_t* c, uint32_t obj, int32_t* out_x, int32_t* out_y) {
    int32_t x, y;
    // On -1 the outputs are untouched, but the work block's angles and speed have already
    // advanced.
    if (!curve_step(c, obj, &x, &y)) return -1;
    *out_x = x;
    *out_y = y;
    return 0;
}

void Obj_0CF898_Unchecked(native_ctx_t* c, uint32_t obj, int32_t* out_x, int32_t* out_y) {
    curve_step(c, obj, out_x, out_y);
}

#pragma once
// Geometry and chance shared by the object routines of every game subsystem:
// directions as byte angles (256 a turn) or degrees, vector lengths, ranged
// random numbers, aiming at the players and moving along a direction. All of
// it is table-driven from the game's ROM and works in the 68k's 16-bit and
// 16.16 arithmetic, so the results match the interpreted routines bit for bit.
//
// Several routines exist in the game program as private copies under other
// names; those names are kept as aliases of one implementation here.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "native/vq_native.h"

// Further fields of the object record that these routines and the sprite list
// use; OBJ_PARAM holds a part's s8 x offset, s8 y offset, radius and byte angle.
enum : uint32_t {
    OBJ_REL_X = 22,            // part classes: the fraction word of x
    OBJ_REL_Y = 26,
    OBJ_FLIP = 28,             // as a word, its high byte is XORed into attribute words
    OBJ_COLOUR = 29,
    OBJ_ZOOM = 30,             // word: vertical zoom byte, then horizontal
    OBJ_ZOOM_Y = 30,           // u8
    OBJ_ZOOM_X = 31,           // u8
    OBJ_ANGLE = 32,
    OBJ_PLAYER_INDEX = 34,     // u8 of player records; a class byte elsewhere (movement op 27 writes it)
    OBJ_AUX = 35,
    OBJ_HP = 36,               // s32 16.16 hit points; above 0 is alive
    OBJ_ATTACK = 40,           // s32 16.16 the damage a contact deals
    OBJ_BOX_LEFT = 44,
    OBJ_BOX_RIGHT = 46,
    OBJ_BOX_TOP = 48,
    OBJ_BOX_BOTTOM = 50,
    OBJ_COLL_FLAGS = 52,       // u8, bit 1: takes no damage; read as a word with OBJ_HIT_BY
    OBJ_HIT_BY = 53,           // u8: 1 a player shot, 2 a ship
    OBJ_HIT_PARTNER = 54,      // u32
    OBJ_SPEED = 66,
    OBJ_BEHAVIOUR_TIMER = 76,  // u16; list-script objects keep their target here
    OBJ_ITEM = 78,             // u8 the item dropped on death, 0 none
    OBJ_BASE_COLOUR = 79,      // u8 the colour OBJ_COLOUR returns to after a hit flash
    OBJ_WORLD_X = 80,
    OBJ_WORLD_Y = 84,
    OBJ_RING_ROTATION = 84,    // ring parts: its high byte is the tilt angle
    OBJ_FIRE_POINT = 104,      // address of {s16 dx, s16 dy}
};

inline constexpr uint32_t PLAYER1_REC = 0x41B190;
inline constexpr uint32_t PLAYER2_REC = 0x41B21A;
inline constexpr uint32_t PLAYER_LIVES = 76;  // s16; negative = not in play

inline constexpr uint32_t ROM_SINE = 0x027E40;    // s16 by byte angle; cosine a = sine a + 64
inline constexpr uint32_t ROM_COSINE = 0x027EC0;
// The arctangent tables: entry 64 x a + b is the angle of a step of (a, b)
// (six bits each) within its quadrant; the base words add the quadrant's start.
// u16 square roots, read with a shift by the size of the argument.
inline constexpr uint32_t ROM_SQRT_TABLE = 0x028340;
inline constexpr uint32_t ROM_ATAN_BASE = 0x006492;       // s16 byte angles by quadrant
inline constexpr uint32_t ROM_ATAN_TABLE = 0x026E40;      // u8 byte angles
inline constexpr uint32_t ROM_ATAN_DEG_BASE = 0x0D0EB4;   // s16 degrees by quadrant
inline constexpr uint32_t ROM_ATAN_DEG_TABLE = 0x0D0EBC;  // u8 degrees

// Byte angle 0..255 of (dx, dy): 0 along +x, 64 along +y.
uint32_t Obj_Atan2(native_ctx_t* ctx, int16_t dx, int16_t dy);
inline uint32_t Polar_Angle256(native_ctx_t* ctx, int16_t dx, int16_t dy) { return Obj_Atan2(ctx, dx, dy); }
inline uint32_t Obj_AtanByte(native_ctx_t* ctx, int16_t dx, int16_t dy) { return Obj_Atan2(ctx, dx, dy); }

// Degrees 0..359 of (dx, dy); the 68k subroutine 0x0D0E52.
uint32_t Angle360(native_ctx_t* ctx, int16_t dx, int16_t dy);
// The same angle with the arguments in the other order.
inline uint32_t Obj_Atan256(native_ctx_t* ctx, int16_t dy, int16_t dx) { return Angle360(ctx, dx, dy); }

// Length of (dx, dy) from the square-root table; Obj_DistScaled also reports
// the table's scale shift (4, 8, 12 or 16) when `scale` is given.
uint32_t Obj_DistScaled(native_ctx_t* ctx, int16_t dx, int16_t dy, uint32_t* scale);
inline uint32_t Obj_Distance(native_ctx_t* ctx, int16_t dx, int16_t dy) { return Obj_DistScaled(ctx, dx, dy, nullptr); }
inline uint32_t Polar_Distance(native_ctx_t* ctx, int16_t dx, int16_t dy) { return Obj_DistScaled(ctx, dx, dy, nullptr); }
// The root long the length is taken from: the table entry shifted left by
// the scale, the length being its high word. The bomb vortex's catch leaves
// the whole long in a register.
uint32_t Obj_DistRoot(native_ctx_t* ctx, int16_t dx, int16_t dy);

// Random number of about -m..m (Obj_RandRange) or 0..m (Obj_RandRangeU) from
// ram_rng2_seed, which steps on every call.
int16_t Obj_RandRange(native_ctx_t* ctx, uint16_t m);
uint16_t Obj_RandRangeU(native_ctx_t* ctx, uint16_t m);

// One step of ram_rng3_seed: low word = the new seed >> 8 (the random byte),
// high word = the high word of the 32-bit old seed * 5 + 1.
uint32_t Rng_Mix1D60(native_ctx_t* ctx);
inline uint32_t Obj_Next4Way(native_ctx_t* ctx) { return Rng_Mix1D60(ctx); }

// The fire-chance word of the current rank.
uint16_t Diff_FireChance(native_ctx_t* ctx);

// The masks of the ranged random draws, 16 words.
inline constexpr uint32_t ROM_RAND_MASKS = 0x179530;

// Rank tables of the fire chance: the one Diff_FireChance and 0x0D09B8 read,
// and the one of the stage enemies' own aim routine 0x0D07B4.
inline constexpr uint32_t ROM_FIRE_CHANCE = 0x0D0D42;
inline constexpr uint32_t ROM_AIM_FIRE_CHANCE = 0x0D0D02;

// Aims the object at the nearer player inside the range and arc of the aim
// parameters `params` (+8 min, +10 max distance, +12/+14 arc in degrees,
// +16 fire bias, +18 fire value): writes the angle to +66 and, on a random
// draw under the fire bias plus the rank word of `chance_table`, the fire
// value to +35. The 68k subroutine 0x0D09B8 with ROM_FIRE_CHANCE. The aim
// routine at 0x0D07B4 reads ROM_AIM_FIRE_CHANCE instead, and the files that
// carry copies of it do not all agree: some measure the angle with dx and dy
// exchanged, some take the nearer of two players by the smaller axis. Those
// aim through Enemy_AimTest or Enemy_AimByWindow with their own order and
// rule; Enemy_Aim is the copy that measures (dx, dy) as this routine does.
// `chosen`, when given, receives the record of the player aimed at (left as
// it was when none qualifies), which a caller may go on using as the 68k
// code goes on using the register that held it.
void Obj_AimAtPlayers(native_ctx_t* ctx, uint32_t obj, uint32_t params, uint32_t chance_table = ROM_FIRE_CHANCE,
                      uint32_t* chosen = nullptr);

// Byte angle from (x, y) to the centre of the record at `rec`; `rec` itself
// when it is not a positive long.
uint32_t Obj_AimAtPlayer17AF9A(native_ctx_t* ctx, uint32_t rec, int16_t x, int16_t y);

// Byte angle from a's hit-box centre to b's.
uint32_t Obj_0CC3C6(native_ctx_t* ctx, uint32_t a, uint32_t b);

// Moves the object by its speed (+66) along an angle. The angle's low word
// indexes the sine table as a whole: a byte angle 0..255 in the usual case,
// and a word with a high byte reads past the table as the game's lookup does.
void Obj_MoveByAngle(native_ctx_t* ctx, uint32_t obj, uint32_t angle);
// Register form: object in A0, angle in D0's low word; leaves D0 as it was,
// D1 = the x step, D2 = the y step and A3 = the sine table.
int FnAuto_MoveByAngle(native_ctx_t* ctx, native_regs_t* regs);

// Subtracts the stage scroll velocity from the position.
void Obj_SubScrollVel(native_ctx_t* ctx, uint32_t obj);
// Moves along a byte angle with the x part foreshortened by the ring tilt.
void Obj_117154(native_ctx_t* ctx, uint32_t obj, uint32_t angle);
// Places a part at its polar offset (Obj_PolarPlace) or its fixed offset
// (Obj_InheritOffsetPos) from its parent's anchor. Both return 0.
int Obj_PolarPlace(native_ctx_t* ctx, uint32_t obj);
int Obj_InheritOffsetPos(native_ctx_t* ctx, uint32_t obj);

// One frame of curved motion on the work block at +12; the displacement goes
// to *out_x and *out_y. 0, or -1 to decline when the step leaves its tables.
int Obj_0CF898(native_ctx_t* ctx, uint32_t obj, int32_t* out_x, int32_t* out_y);
// The same step as some families compute it inline: without the range checks,
// so it never declines and a step outside the tables' range comes out as the
// 16-bit arithmetic leaves it.
void Obj_0CF898_Unchecked(native_ctx_t* ctx, uint32_t obj, int32_t* out_x, int32_t* out_y);

#pragma once
// Straight enemy shots: a start state, run once, places the shot, gives it its
// hit points, box, sprite and a rank-scaled velocity along a heading in
// degrees; a flight state then moves it every frame until it leaves the
// screen, hits terrain, is shot down or is swept into the bomb vortex.
#include <cstdint>

#include "game/core/obj_shared.h"
#include "game/objects/obj_0DBDA2.h"
#include "native/tq_native_rows.h"

// Object fields of the shots beyond the shared ones. A shot flies along its
// MOVE_HEADING at the speed index in MOVE_SPEED.
enum : uint32_t {
    SHOT_COLOUR_SRC = 107, // u8: the falling shot's colour each frame, the fire point's last byte
};

inline constexpr uint32_t ROM_RANK_SPEED = 0x0D0D82;  // u16 per (rank byte >> 3)

// The starts: each places the shot (at its parent, or by the spawner's offset
// and distance), loads its record and speed and hands over to a flight.
inline constexpr uint32_t SHOT_STATE_AT_PARENT = 0x0D901A;
inline constexpr uint32_t SHOT_STATE_AT_PARENT_SCROLLED = 0x0D9056;  // the x scroll is taken off at launch too
inline constexpr uint32_t SHOT_STATE_LAUNCHED = 0x0D9092;
inline constexpr uint32_t SHOT_STATE_LAUNCHED_SCROLLED = 0x0D9224;
inline constexpr uint32_t SHOT_STATE_FRAGMENT = 0x0D9C88;  // a single frame at the spawner's speed
inline constexpr uint32_t SHOT_STATE_FAN = 0x0D9D9E;       // the spawner's speed, a preferred homing target
inline constexpr uint32_t SHOT_STATE_HEAVY = 0x0DB074;     // its own record, the faster rank speed
inline constexpr uint32_t SHOT_STATE_RANDOM = 0x0DBC1A;    // a random speed

// The rank speed word of the current rank.
uint16_t Shot_RankSpeed(native_ctx_t* ctx);
// The shot set-up from a {hp, attack, box x, box y} record: hit points,
// attack, box, cleared fields, world position = drawn position, takes damage.
// `offscreen_check` arms the off-screen flag of +7.
void Shot_Setup(native_ctx_t* ctx, uint32_t obj, uint32_t rec, bool offscreen_check = true);

// +80/+84 = the speed along a heading in degrees, from the velocity tables.
void Shot_SetVelocity(native_ctx_t* ctx, uint32_t obj, uint16_t speed, uint32_t degrees);
// The player record is in play (its lives word is not negative).
bool Shot_PlayerInPlay(native_ctx_t* ctx, uint32_t player);

// Starts: 0, or -1 when the launch is left to the interpreter.
int Obj_D901A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D9056_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D9092_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D9224_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D9C88_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D9D9E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DB074_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DBC1A_Tick(native_ctx_t* ctx, uint32_t obj);
// Flights: 0, or negative only when a shared routine they call declines.
int Obj_D9116_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D92B4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D9CE8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D9E06_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D9FC8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DBCAE_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0D901A;

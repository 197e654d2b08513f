#pragma once
// Player shots: the ordinary bullets of the two ships. The ship's fire step
// spawns one object per entry of the shot level's pattern, each in one of
// seven start states that differ only in kind, hit points, attack and
// sprite; all of them then fly on the common shot tick. A shot that dies on
// a target or runs into terrain turns into a spark, which the missiles end
// in as well. Every live shot holds one unit of its ship's shot allowance
// and gives it back exactly once: when it bursts or when it is freed.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t OBJ_STATE_PLAYER_SHOT = 0x0C9C6A;
inline constexpr uint32_t OBJ_STATE_SHOT_SPARK = 0x0CAB36;

// The burst's spark animations.
inline constexpr uint32_t ROM_SPARK_BACKWARD = 0x0CAACE;
inline constexpr uint32_t ROM_SPARK_FORWARD = 0x0CAAA8;

// Modes of PlayerShot_Burst besides 0 (forwards, silent): 0xFF bounces off
// terrain silently; any other value bounces off a hard target with a sound.
inline constexpr uint8_t SHOT_BURST_TERRAIN = 0xFF;

// Appends the object to the player-shot list. Like the game, it does not
// look at the list's size.
void Shot_AppendPlayerShot(native_ctx_t* ctx, uint32_t shot);

// Turns the shot into a spark at its nose.
void PlayerShot_Burst(native_ctx_t* ctx, uint32_t shot, uint8_t mode);

// Start states: 0 (a refused start frees the shot).
int Obj_C9978_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C99B8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C99F8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C9A38_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C9A78_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C9AB8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C9B3E_Tick(native_ctx_t* ctx, uint32_t obj);

// 0, or -1 for a shot a boss (groups 3 and 4) has just touched, which the
// game's own routine handles, and when the animation or the draw declines.
int Obj_PlayerShot_Tick(native_ctx_t* ctx, uint32_t obj);
// 0, or -1 when the animation list has no end or the draw declines.
int Obj_CAB36_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_player_shot;

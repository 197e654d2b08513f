#pragma once
// Player missiles: launched by the ship's fire step, they curve away from
// their launch direction, can be steered at launch, and the ground missile
// homes once terrain or the screen edge lies ahead. A missile ends as a spark
// or, when its launch record asks for it, as a short stationary blast; one
// that hits a hand-coded boss leaves a hit mark on it.
#include <cstdint>

#include "game/objects/objects_ram.h"
#include "game/objects/player_shot.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t OBJ_STATE_MISSILE = 0x0C9D7E;
inline constexpr uint32_t OBJ_STATE_GROUND_MISSILE = 0x0C9DEC;
inline constexpr uint32_t OBJ_STATE_MISSILE_TICK = 0x0C9F2E;
inline constexpr uint32_t OBJ_STATE_MISSILE_BLAST = 0x0CA28C;

// Object states: 0, or -1 when an animation, a draw or the target walk declines.
int Obj_C9D7E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C9DEC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C9F2E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CA28C_Tick(native_ctx_t* ctx, uint32_t obj);

// Marks the boss cell under the point (x, y) once and starts a follower and
// a fragment there, with a sound.
void Boss_AddHitMark(native_ctx_t* ctx, uint32_t obj, uint16_t x, uint16_t y);

extern const tq_native_group_t tq_rows_obj_0C9D7E;

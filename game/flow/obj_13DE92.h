#pragma once
// The zone-clear presentation objects: the burst sprite that shrinks where
// the boss fell, the 3-D particles of the three particle bursts, and the
// playfield-3 warp that lays a perspective floor in line RAM and sweeps it
// until the zone clear ends.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t OBJ_STATE_CLEAR_BURST = 0x13DE92;
inline constexpr uint32_t OBJ_STATE_CLEAR_BURST_TICK = 0x13DEAE;
inline constexpr uint32_t OBJ_STATE_CLEAR_PARTICLE = 0x13DEF0;
inline constexpr uint32_t OBJ_STATE_CLEAR_PARTICLE_WAIT = 0x13DF4C;
inline constexpr uint32_t OBJ_STATE_CLEAR_PARTICLE_FLY = 0x13DF5A;
inline constexpr uint32_t OBJ_STATE_CLEAR_WARP = 0x13E12C;
inline constexpr uint32_t OBJ_STATE_CLEAR_WARP_SETUP = 0x13E150;
inline constexpr uint32_t OBJ_STATE_CLEAR_WARP_SWEEP = 0x13E34C;

inline constexpr uint32_t RAM_CLEAR_PHASE = 0x40B2FE;  // s8: 0 first burst, 1 after it, 2 the end

// Particle parameter records of the three bursts (16 bytes each).
inline constexpr uint32_t ROM_CLEAR_PARTICLES_1 = 0x13E04C;
inline constexpr uint32_t ROM_CLEAR_PARTICLES_2 = 0x13E05C;
inline constexpr uint32_t ROM_CLEAR_PARTICLES_3 = 0x13E06C;

// Frame lists of a particle, far and near.
inline constexpr uint32_t ROM_CLEAR_ANIM_FAR = 0x13E018;
inline constexpr uint32_t ROM_CLEAR_ANIM_NEAR = 0x13E032;

// Each state takes the object's address; 0, or -1 when a sprite draw or an
// animation it relies on declines.
int Obj_13DE92_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13DEAE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13DEF0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13DF4C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13DF5A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13E12C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13E150_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13E34C_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_13DE92;

#pragma once
// Level-seeking beams: the beam that flies diagonally until it comes level
// with a live player and then turns into a faster horizontal beam toward that
// player's side (a start and two flight variants, all in register form), and
// the swerving beam that slows when a player is below or above it, plays two
// animation steps and flies off up or down.
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/tq_native_rows.h"

enum : uint32_t {
    SEEK_PHASE = OBJ_TIMER,  // byte +6
    SEEK_HOLD = OBJ_AUX,     // u8 frames before the beam may turn
    SEEK_VEL_X = 80,         // s32 16.16 per frame
    SEEK_VEL_Y = 84,
    SEEK_SPEED = 96,         // u16
};

inline constexpr uint32_t SEEK_SPAWN_RECORD = 0x0D98BE;  // read by the shared initialiser
inline constexpr uint32_t SEEK_LIST_START = 0x0D98DE;
inline constexpr uint32_t SEEK_LIST_BACK = 0x0D9902;     // turned to 180 degrees
inline constexpr uint32_t SEEK_LIST_ZERO = 0x0D994A;     // turned to 0 degrees
inline constexpr uint32_t SEEK_TERRAIN_A = 0x0D98B2;     // {s16 dx, s16 dy} per phase
inline constexpr uint32_t SEEK_TERRAIN_B = 0x0D9C38;
inline constexpr uint32_t SEEK_STATE_START = 0x0D9622;  // register form
inline constexpr uint32_t SEEK_STATE_FLIGHT = 0x0D96B2;

inline constexpr uint32_t SWERVE_RECORD = 0x0DA568;
inline constexpr uint32_t SWERVE_LIST_START = 0x0DA574;
inline constexpr uint32_t SWERVE_LIST_DOWN = 0x0DA5A4;
inline constexpr uint32_t SWERVE_LIST_UP = 0x0DA5F8;
inline constexpr uint32_t SWERVE_TERRAIN = 0x0DA538;
inline constexpr uint32_t SWERVE_STATE_START = 0x0DA20E;
inline constexpr uint32_t SWERVE_STATE_FLIGHT = 0x0DA28C;

// Register forms, beam in A0; they leave D0, D1 and A1 as the 68k routines do.
int Fn_0D9622(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D96B2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D9A24(native_ctx_t* ctx, native_regs_t* regs);
int Obj_DA20E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DA28C_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_fn_0D9622;

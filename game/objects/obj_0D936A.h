#pragma once
// Script-steered shots: enemy projectiles the player cannot destroy whose
// path is a movement script. The script's zoom operations size the sprite, and
// the hit box and sprite offset follow the zoom. Two twins: one compensates
// both scroll axes, the other only the vertical one.
#include <cstdint>

#include "game/core/obj_shared.h"
#include "native/tq_native_rows.h"

// The spawner sets the shot's heading (MOVE_HEADING); it picks the script.
inline constexpr uint32_t STEER_STATE_START = 0x0D936A;    // compensates both scroll axes
inline constexpr uint32_t STEER_STATE_START_Y = 0x0DA0D6;  // only the vertical one
inline constexpr uint32_t STEER_RECORD = 0x0D94C6;  // {hp, attack, box x, box y}
inline constexpr uint32_t STEER_SCRIPT_RIGHT = 0x0D951A, STEER_LIST_RIGHT = 0x0D95C2;  // headings 270..89
inline constexpr uint32_t STEER_SCRIPT_LEFT = 0x0D94D2, STEER_LIST_LEFT = 0x0D9562;    // headings 90..269
inline constexpr uint32_t STEER_HOMING_XY = 0x0D94B2;
inline constexpr uint32_t STEER_HOMING_Y = 0x0DA4B2;

int Obj_D936A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D93D4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DA0D6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DA138_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0D936A;

#pragma once
// The ground vehicle of type 161: a body on a movement script that turns at
// walls and the right edge, and the gun on top that aims, fires through its
// heading's firing list and, when destroyed, sends the body into its escape.
#include <cstdint>

#include "native/tq_native_rows.h"

// The gun's swing and wreck lists, and the script the body escapes on.
inline constexpr uint32_t GROUND_VEHICLE_GUN_SWING_LIST = 0x0DF4A6;
inline constexpr uint32_t GROUND_VEHICLE_GUN_WRECK_LIST = 0x0DF536;
inline constexpr uint32_t GROUND_VEHICLE_BODY_ESCAPE_SCRIPT = 0x0E06F0;

int Obj_E04CC_Tick(native_ctx_t* ctx, uint32_t obj);  // body MAIN
int Obj_DEC9E_Tick(native_ctx_t* ctx, uint32_t obj);  // gun START
int Obj_DECF8_Tick(native_ctx_t* ctx, uint32_t obj);  // gun MAIN

extern const tq_native_group_t tq_rows_obj_0E04CC;

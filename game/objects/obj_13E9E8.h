#pragma once
// Radial burst of rays, started when a boss is destroyed: an emitter sends
// out ten rays in distinct directions of sixteen around the effect centre,
// one every 16 frames. Each ray grows through an animation, flashes its
// palette line, then holds and blinks while its colours ramp back.
#include <cstdint>

#include "game/core/ram.h"
#include "game/objects/objects_rom.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t OBJ_STATE_RAY_EMITTER = 0x13E9E8;
inline constexpr uint32_t OBJ_STATE_RAY_EMITTER_TICK = 0x13EA38;
inline constexpr uint32_t OBJ_STATE_RAY = 0x13EA54;
inline constexpr uint32_t OBJ_STATE_RAY_TICK = 0x13EB4C;

inline constexpr uint32_t ROM_RAY_COLOURS = 0x13ED00;      // 3 groups of 4 bytes by quadrant
inline constexpr uint32_t ROM_RAY_PAL_OFFSETS = 0x13ED0C;  // u16 by octant
inline constexpr uint32_t ROM_RAY_ANIM = 0x13ED1C;
inline constexpr uint32_t ROM_RAY_FINAL = 0x13EDB0;        // octant table
inline constexpr uint32_t ROM_RAY_RAMP_FROM = 0x13EDF0;
inline constexpr uint32_t ROM_RAY_PALETTE = 0x018F84;

// Draws the direction search may make before it gives up; the game's loop
// has no end when the directions left never come up.
inline constexpr uint32_t RAY_SEARCH_CAP = 65536;

// 0, or -1 when they decline: the emitter when its search runs past the cap,
// the ray tick when its animation or draw declines. An emitter with every
// direction taken frees itself.
int Obj_13E9E8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13EA38_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13EA54_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13EB4C_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_13E9E8;

#pragma once
// Type 48, the terrain walker squadron, and the ends all three aimed-shot
// squadrons share.
#include <cstdint>

inline constexpr uint32_t TERRAIN_WALKER_ANIM_GUN_225 = 0x0F2F16;  // also the first
inline constexpr uint32_t TERRAIN_WALKER_ANIM_GUN_315 = 0x0F2F8E;
inline constexpr uint32_t TERRAIN_WALKER_CEILING_AIM_RECORD = 0x0F2E24;
inline constexpr uint32_t TERRAIN_WALKER_MEMBER_MAIN = 0x0F299C;
inline constexpr uint32_t TERRAIN_WALKER_MEMBER_START = 0x0F2964;
inline constexpr uint32_t TERRAIN_WALKER_MUZZLE = 0x0F3006;  // the fire point the aim is taken from
inline constexpr uint32_t TERRAIN_WALKER_RECORD = 0x0F2DEC;
inline constexpr uint32_t TERRAIN_WALKER_SCRIPT = 0x0F2E5C;

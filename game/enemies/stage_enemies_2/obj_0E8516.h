#pragma once
// The gun pod: a 16-frame cycle whose frames with a fire point aim and run a
// firing list; destroyed, it fires a spread from the frame's offset point and
// leaves a flash.
#include <cstdint>

inline constexpr uint32_t GUN_POD_AIM_REC = 0x0E88C4;
inline constexpr uint32_t GUN_POD_CAUGHT_FRAME = 0x05E104;
inline constexpr uint32_t GUN_POD_FIRING_LISTS = 0x0E89E6;  // u32 list by frame index
inline constexpr uint32_t GUN_POD_FLASH = 0x0E8CAE;
inline constexpr uint32_t GUN_POD_FRAMES = 0x0E8974;         // u32 frame record by frame index
inline constexpr uint32_t GUN_POD_FRAME_OFFSETS = 0x0E8934;  // {s16 dx, s16 dy} by frame index
inline constexpr uint32_t GUN_POD_MUZZLE_EFFECT = 0x0E8BEA;
inline constexpr uint32_t GUN_POD_SMALL_EFFECT = 0x0E8B26;
inline constexpr uint32_t GUN_POD_SPREAD_AIM_REC = 0x0E88FC;

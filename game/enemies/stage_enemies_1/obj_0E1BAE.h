#pragma once
// The type-102 gun with its cover and base, and the barrel part. The three
// type-102 objects are tied only by their parent links and the gun's
// sub-state, which the cover and the base read every frame and the base
// may set to 5 (destroyed with it).
#include <cstdint>

// The gun's record; the cover's and the base's states, the base's record and
// look; the barrel's state.
inline constexpr uint32_t GUN102_GUN_RECORD = 0x0E1DF6;
inline constexpr uint32_t GUN102_COVER_MAIN = 0x0E2288;
inline constexpr uint32_t GUN102_BASE_RECORD = 0x0E2572;
inline constexpr uint32_t GUN102_BASE_FRAME = 0x0E25AA;
inline constexpr uint32_t GUN102_BASE_MAIN = 0x0E2376;
inline constexpr uint32_t GUN102_BARREL_MAIN = 0x0E2170;

#pragma once
// The shootable scenery target: it moves with playfield 2 while it lies
// right of x 160 and has hit points; destroyed or passed, it leaves two
// objects of its stage behind, one given its x, and frees itself.
#include <cstdint>

inline constexpr uint32_t SCENERY_TARGET_STATE_TICK = 0x11221E;
inline constexpr uint32_t SCENERY_TARGET_STATE_END = 0x11225C;
inline constexpr uint32_t SCENERY_TARGET_RECORD = 0x1121B8;

#pragma once
// The brood carrier, worth 3000: while active it flies its script and can be
// hit; caught, destroyed, cleared or past the left edge it retreats, stops
// drawing and releases a brood index every 3 frames, and ends once its whole
// brood is gone.
#include <cstdint>

inline constexpr uint32_t BROOD_RECORD = 0x0F3E5C;
inline constexpr uint32_t BROOD_GHOST_FRAME = 0x0F407A;

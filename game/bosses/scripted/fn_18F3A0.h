#pragma once
// The hanging-chain boss's own vortex carrier.
#include <cstdint>

inline constexpr uint32_t CB_CARRIER_STATE_FALL = 0x18F432;
inline constexpr uint32_t CB_CARRIER_STATE_WALK = 0x18F3C4;

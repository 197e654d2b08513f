#pragma once
// The hanging-chain boss's controller, on the boss's main object.
#include <cstdint>

inline constexpr uint32_t CB_CTL_STATE_END = 0x18F216;
inline constexpr uint32_t CB_CTL_STATE_SET_UP = 0x18F012;
inline constexpr uint32_t CB_CTL_STATE_VORTEX_CARRIER = 0x18F3A0;
inline constexpr uint32_t CB_CTL_PHASE_SCRIPT = 0x18F53A;

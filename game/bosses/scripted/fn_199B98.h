#pragma once
// The palette animation of the boss with the two arms: small ranges that
// blink on even frames and rotate every frame, and two slow colour cycles
// that run while the game raises their bits: the first ramps between two
// sets in turn and holds after each ramp back, the second swings between
// its two ends once a second.
#include <cstdint>

inline constexpr uint32_t ARMS_PALETTE_SELF = 0x199BE6;

#pragma once
// The debris emitter of the boss with the two arms, spawned by its entry:
// sixteen pieces thrown from a fixed point at random intervals, then
// seventy small bursts at random places around the core, several in one
// frame when the random wait comes out 0, and then it is gone.
#include <cstdint>

inline constexpr uint32_t ARMS_DEBRIS_STATE_BURST = 0x183308;
inline constexpr uint32_t ARMS_DEBRIS_STATE_PIECE = 0x183268;

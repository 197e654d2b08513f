#pragma once
// The steps the steering bodies share, and the model body: it steers toward
// a target point that moves every 100 frames, raises a fire request on its
// rank-scaled period once its first fire cycle is over, and when its
// steering time runs out turns up and to the right until it has left.
#include <cstdint>

inline constexpr uint32_t MODEL_STATE_TICK = 0x1138BC;
inline constexpr uint32_t MODEL_STATE_DYING = 0x113A2C;
inline constexpr uint32_t MODEL_STATE_FREE = 0x113A4E;
inline constexpr uint32_t MODEL_STATE_CAPTURED = 0x11399C;

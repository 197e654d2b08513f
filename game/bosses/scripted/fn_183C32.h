#pragma once
// Invisible shot emitters that bosses and large enemies attach to
// themselves.
#include <cstdint>

inline constexpr uint32_t SHOT_EMITTER_STATE_SWEEP = 0x1840A6;
inline constexpr uint32_t SHOT_EMITTER_STATE_TRAILING = 0x184122;
inline constexpr uint32_t SHOT_EMITTER_STATE_LAST_FRAME = 0x183EC6;
inline constexpr uint32_t SHOT_EMITTER_STATE_SPREAD = 0x183DF8;

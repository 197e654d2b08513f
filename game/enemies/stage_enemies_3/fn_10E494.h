#pragma once
// The arcing rock, the smoke-puff emitter with its puffs and the spark
// emitter with its sparks. All three families start from the parameter
// record 0x10C8E2.
#include <cstdint>

inline constexpr uint32_t ROCK_STATE_COMPANION = 0x10E806;
inline constexpr uint32_t ROCK_STATE_PUFF_EMITTER = 0x10E5E0;
inline constexpr uint32_t ROCK_STATE_LEFT_PUFF_START = 0x10E662;
inline constexpr uint32_t ROCK_STATE_LEFT_PUFF = 0x10E698;
inline constexpr uint32_t ROCK_STATE_RIGHT_PUFF_START = 0x10E734;
inline constexpr uint32_t ROCK_STATE_RIGHT_PUFF = 0x10E76A;
inline constexpr uint32_t ROCK_LEFT_PUFF_ANIM = 0x10E6C8;
inline constexpr uint32_t ROCK_RIGHT_PUFF_ANIM = 0x10E79A;

#pragma once
// Water effects of the hanging-chain boss: the splashes the links throw up
// where they dip into the water, and the emitter that a list-script step of
// the boss starts, which lays a diagonal line of sixteen puffs out and
// sixteen back.
#include <cstdint>

inline constexpr uint32_t CB_WATER_STATE_SPLASH = 0x1914E6;
inline constexpr uint32_t CB_WATER_STATE_BACK = 0x19163C;
inline constexpr uint32_t CB_WATER_STATE_EMITTER_END = 0x191688;
inline constexpr uint32_t CB_WATER_STATE_OUT = 0x1915E0;
inline constexpr uint32_t CB_WATER_STATE_PUFF = 0x1916BE;
inline constexpr uint32_t CB_WATER_STATE_SQUASH = 0x191700;
inline constexpr uint32_t CB_WATER_STATE_STRETCH = 0x191742;
inline constexpr uint32_t CB_WATER_SPLASH_LIST = 0x191548;
inline constexpr uint32_t CB_WATER_SPLASH_LIST_DEEP = 0x191588;  // the type word 2 bytes before each

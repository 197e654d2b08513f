#pragma once
// The initialisers of the scripted bosses.
#include <cstdint>

inline constexpr uint32_t BOSS_INIT_STATE_COLOUR_CYCLE = 0x17B056;

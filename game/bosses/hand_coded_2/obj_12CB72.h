#pragma once
// The start object of the boss 0x12CB72: the set-up of the fight and of the
// passing appearance, the wait for the end, and the end itself.
#include <cstdint>

inline constexpr uint32_t B12CB72_START_BOSS_OBJECT = 0x12EA24;
inline constexpr uint32_t B12CB72_START_DYING = 0x12D0C4;
inline constexpr uint32_t B12CB72_START_ENDING = 0x12D0AE;
inline constexpr uint32_t B12CB72_START_PALETTE_CYCLER_A_ARG = 0x130256;

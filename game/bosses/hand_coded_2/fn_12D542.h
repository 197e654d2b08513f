#pragma once
// The entry script of the later controller of the boss 0x12CB72: the lead
// rises from low on the left over its water reflection before the game's own
// script takes over.
#include <cstdint>

inline constexpr uint32_t B12CB72_ENTRY_REFLECTION = 0x13272E;

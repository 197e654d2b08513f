#pragma once
// The rank's integer word: the routines that scale a speed, a count or a period by the
// rank read it.
#include <cstdint>

inline constexpr uint32_t RAM_RANK_WORD = 0x40887E;

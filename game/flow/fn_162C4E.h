#pragma once
// Background sequences of the middle zones: blend fades, the flip-book loop
// of playfield 2, the start-up chain of playfields 1 and 3, and the wave bend.
#include <cstdint>

inline constexpr uint32_t MIDDLE_BG_SPAWNED_PART = 0x1127C0;
inline constexpr uint32_t MIDDLE_BG_WAVE_SEGMENTS = 0x16376E;

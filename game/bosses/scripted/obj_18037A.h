#pragma once
// Main state of a script-driven enemy placed by the game data: it flies its
// list script until it leaves the play area or the vortex takes it.
#include <cstdint>

inline constexpr uint32_t SE_PLACED_STATE_SELF = 0x18037A;

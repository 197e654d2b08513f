#pragma once
// Two short-lived states of the script-driven enemies: a sprite that flies
// its list script while it shrinks away, and the companion the lurking enemy
// keeps in reserve, which waits until the bomb vortex comes and then goes.
#include <cstdint>

inline constexpr uint32_t SHORT_STATES_STATE_RESERVE = 0x18301C;
inline constexpr uint32_t SHORT_STATES_STATE_SHRINKING = 0x182026;

#pragma once
// The pulsing pod of type 66, the heavy pieces it bursts into, their landing
// burst and the two sizes of fragment thrown up by it.
#include <cstdint>

inline constexpr uint32_t PULSE_POD_STATE_SERPENT_SETUP = 0x10F90A;

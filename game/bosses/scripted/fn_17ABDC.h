#pragma once
// The vortex carrier: a small object a scripted boss spawns when the bomb
// vortex catches it.
#include <cstdint>

inline constexpr uint32_t VC_STATE_WALK = 0x17AC00;

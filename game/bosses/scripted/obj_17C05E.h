#pragma once
// Main states of the script-driven enemies that fly a list script and can be
// shot: the steered enemy of 0x17C05E with its death routines (shrink away,
// explode, split into three trail enemies), the split's wait at 0x17E108,
// the explosion that plays out along the script at 0x17C660, and 0x17C14C,
// whose per-frame routine and death routine are 68k addresses it knows.
#include <cstdint>

inline constexpr uint32_t SE_STEERED_TICK_FOLLOW_PARENT = 0x0CEBEE;

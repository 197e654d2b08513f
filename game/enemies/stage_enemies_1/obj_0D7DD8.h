#pragma once
// The depth attacker: a multi-part enemy drawn around the screen centre at
// a depth that scales it. It slides in from the side far away, unfolds,
// comes forward to the front, and then alternates between a beam across the
// screen and short moves, drifting all the while. Its beam is a second
// object that follows it and ends as soon as the attacker's attack is gone.
#include <cstdint>

// The frame of an attacker caught by the vortex, and the muzzle flash frames.
inline constexpr uint32_t DEPTH_ATTACKER_FRAME_CAUGHT = 0x02BADC;
inline constexpr uint32_t DEPTH_ATTACKER_ROM_MUZZLE_FRAMES = 0x0D86E8;  // u32 by flash index 0-3

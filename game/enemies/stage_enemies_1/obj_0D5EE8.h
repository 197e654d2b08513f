#pragma once
// The dropping charge: hangs until a player passes under it, drops along its
// angle, and bursts where a player is close below or once it has fallen long
// enough. The burst is a short-lived hazard that drains a quarter of a
// touching ship's shield every frame; the game never clears the hit, so the
// drain repeats for as long as the burst lasts.
#include <cstdint>

// The charge's hanging and bursting states.
inline constexpr uint32_t DROP_CHARGE_MAIN = 0x0D5EE8;
inline constexpr uint32_t DROP_CHARGE_BURST = 0x0D5FFE;

#pragma once
// What the boss 0x125DC2 releases to be shot down: pods that slide out of
// the hull and fly off to the left, drones that bud from the claw and then
// circle a point near the middle of the screen firing at the players, and
// homing missiles with a turn rate that grows while they slow down.
#include <cstdint>

// The bud's launch and the missile's homing states.
inline constexpr uint32_t B125DC2_BUD_LAUNCH = 0x128A84;
inline constexpr uint32_t B125DC2_MISSILE_HOMING = 0x128E8C;

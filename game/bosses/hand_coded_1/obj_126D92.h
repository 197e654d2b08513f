#pragma once
// The hull parts of the boss 0x125DC2: four damage relays that pass the
// damage they take on to the boss's common hit points (the hull launches
// pods, the claw drones, the gun fires three rank-timed volleys), a jointed
// part that moves along a joint table, and a part that plays an attack
// animation when the pattern chain triggers it. Each sits at its offset from
// the anchor and shows the head's colour, so the whole boss flashes at once.
#include <cstdint>

// The jointed and the triggered part's states; the pod the hull launches and
// the drone the claw buds.
inline constexpr uint32_t HULL_JOINTED = 0x12739E;
inline constexpr uint32_t HULL_TRIGGERED = 0x127584;
inline constexpr uint32_t HULL_POD = 0x1281C4;
inline constexpr uint32_t HULL_DRONE = 0x1289EA;

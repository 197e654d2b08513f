#pragma once
// Aiming turrets: the five-way turrets, the missile turret and the bomb
// turrets, all fixed in the world, that arm once on screen and aim at the
// nearer player inside their window.
#include <cstdint>

inline constexpr uint32_t TURRET_FAN_SHOT_BEHAVIOUR = 0x0FE696;
inline constexpr uint32_t TURRET_FAN_SHOT_RECORD = 0x0FE676;
inline constexpr uint32_t TURRET_MISSILE_FIRE_BEHAVIOUR = 0x0FF13A;
inline constexpr uint32_t TURRET_MISSILE_WINDOW = 0x0FF0F8;

#pragma once
// The trails of the depth vehicles and the companion that draws a vehicle
// with its gun. An emitter keeps its elements in a list, newest at the head,
// and draws them; each element drifts left, follows its behaviour list and
// unlinks itself at the list's end.
#include <cstdint>

// The trail emitters' and elements' states, and the elements' behaviour list.
inline constexpr uint32_t VEHICLE_TRAIL_EMITTER_MAIN = 0x0DF640;
inline constexpr uint32_t VEHICLE_TRAIL_EMITTER_B_MAIN = 0x0E002E;
inline constexpr uint32_t VEHICLE_TRAIL_ELEMENT_START = 0x0DF72C;
inline constexpr uint32_t VEHICLE_TRAIL_ELEMENT_MAIN = 0x0DF766;
inline constexpr uint32_t VEHICLE_TRAIL_ELEMENT_LIST = 0x0DF796;

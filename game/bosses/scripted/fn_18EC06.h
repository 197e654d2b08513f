#pragma once
// The floor the re-forming boss tilts: playfield 3 seen in perspective
// through its line RAM, rocking on a cosine while the tilt byte picks how
// steep the floor is and whether it hangs above or below the horizon.
#include <cstdint>

inline constexpr uint32_t REFORM_FLOOR_SELF = 0x18EC06;
inline constexpr uint32_t REFORM_FLOOR_STATE_CLEAR = 0x18ED80;
inline constexpr uint32_t REFORM_FLOOR_ROM_PERSPECTIVE_RATES = 0x175C9C;  // long per tilt step, 8 bytes apart

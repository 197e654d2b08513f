#pragma once
// The beam gun of the multi-part enemies: it sits on its body, charges for
// 50 frames, then for 80 frames lets out a beam piece every fourth frame.
// The pieces fly left from the body, or right as player weapons once the
// enemy has changed sides, and burst into debris when hit or when the bomb
// goes off.
#include <cstdint>

inline constexpr uint32_t BEAM_GUN_STATE_CHARGING = 0x116078;
inline constexpr uint32_t BEAM_GUN_STATE_FIRING = 0x1160C4;
inline constexpr uint32_t BEAM_GUN_ANIM = 0x11624A;

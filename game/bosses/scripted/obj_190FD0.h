#pragma once
// What the hanging-chain boss's links carry: decorations that open one after
// another while the chain hangs still (those of links 7, 8 and 9 in turn,
// the tip's on its own), and the mouth on the tip, which bounces shots back
// while the tip's jaw is open and spits aimed shots.
#include <cstdint>

inline constexpr uint32_t CB_DECO_STATE_DECORATION = 0x191014;
inline constexpr uint32_t CB_DECO_STATE_MOUTH = 0x191374;
inline constexpr uint32_t CB_DECO_FRAME_TIP_SPITS = 0x3D8E4;

#pragma once
// The pop-up turrets of the boss 0x1373FC, out in phase 2: they grow out
// of the body, open and fire bursts at the target player.
#include <cstdint>

inline constexpr uint32_t POPUP_TURRET_AIM_FRAMES = 0x13B090;
inline constexpr uint32_t POPUP_TURRET_BASE_FRAME = 0x03B7F0;
inline constexpr uint32_t POPUP_TURRET_GLOW_FRAME = 0x03B7F8;
inline constexpr uint32_t POPUP_TURRET_RESPAWN_DELAY = 0x13B058;  // 68k: counts the delay in +6 down

#pragma once
// The type-103 pair: a body that waits to come on screen and the gun mounted
// on it, which aims at the nearer player, fires through a shooter part and
// draws the body after itself; the shooter's numbered shots. Each side ends
// the other through its sub-state byte.
#include <cstdint>

// The pair's, the shooter's and the shots' states and records.
inline constexpr uint32_t PAIR103_BODY_MAIN = 0x0E262A;
inline constexpr uint32_t PAIR103_GUN_MAIN = 0x0E2804;
inline constexpr uint32_t PAIR103_SHOT_MAIN = 0x0E2D1E;
inline constexpr uint32_t PAIR103_SHOOTER = 0x0E2C24;  // no native form
inline constexpr uint32_t PAIR103_GUN_RECORD = 0x0E29F2;
inline constexpr uint32_t PAIR103_SHOT_RECORD = 0x0E2DCE;

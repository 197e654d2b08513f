#pragma once
// The objects every hand-coded boss runs beside its parts: the smoke that
// rises from a destroyed part and then keeps throwing debris, the drawer of
// the hit sparks the damage relays record in the boss block, and the fader
// that blends the boss's colours from full to spent as its hit points fall.
#include <cstdint>

// The spark drawer's state, and the palettes the fader blends between.
inline constexpr uint32_t BOSS_FX_SPARK_DRAWER = 0x11C1FC;
inline constexpr uint32_t BOSS_FX_PALETTE_FULL = 0x11C462;
inline constexpr uint32_t BOSS_FX_PALETTE_SPENT = 0x11C4E2;  // 32 colours each

#pragma once
// The armed body of the boss 0x121AC0 — its sprite, the hatch that opens on
// command, the row of fourteen sprites below it and five weapons on rank-
// scaled periods — and the turrets and the plain sprite that hang on the
// anchor beside it. Draws leave the sprite routine's registers, as the
// game's draws do.
#include <cstdint>

// The states of the armed body, a turret and the plain sprite.
inline constexpr uint32_t B121AC0_BODY = 0x12296E;
inline constexpr uint32_t B121AC0_TURRET = 0x122E50;
inline constexpr uint32_t B121AC0_SPRITE = 0x122FCE;

#pragma once
// The type-131 and type-133 turret walkers, the walker MAIN started elsewhere
// in the game, and the type-131 walker's parts: the overlay that draws the
// walker with a second sprite on top, and the emitter that trails puffs. The
// parts follow the walker's zoom through the depth scale table.
#include <cstdint>

// The walkers' MAIN states and the type-131 walker's parts'.
inline constexpr uint32_t WALKER_131_MAIN = 0x0E40DE;
inline constexpr uint32_t WALKER_133_MAIN = 0x0E48FA;
inline constexpr uint32_t WALKER_OVERLAY_MAIN = 0x0E432C;
inline constexpr uint32_t WALKER_EMITTER_MAIN = 0x0E43A4;
inline constexpr uint32_t WALKER_PUFF_MAIN = 0x0E44A6;

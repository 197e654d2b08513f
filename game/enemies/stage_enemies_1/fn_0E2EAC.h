#pragma once
// A turret walker started elsewhere in the game, drawn by its overlay, and the
// unscaled overlay, exhaust emitter and puffs: the parts of the type-131
// walker at a fixed scale of 1.0.
#include <cstdint>

// The unscaled overlay's, emitter's and puffs' states.
inline constexpr uint32_t FLAT_WALKER_OVERLAY_MAIN = 0x0E33C0;
inline constexpr uint32_t FLAT_WALKER_EMITTER_MAIN = 0x0E3462;
inline constexpr uint32_t FLAT_WALKER_PUFF_START = 0x0E34FE;
inline constexpr uint32_t FLAT_WALKER_PUFF_MAIN = 0x0E353A;

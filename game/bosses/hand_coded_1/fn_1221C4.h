#pragma once
// The scene object of the boss 0x121AC0 on playfield 3: two copies of a
// run-coded tile block, the upper one mirrored, animated through line RAM
// with a fading blend band, a sine row-scroll wave and, while the blocks pan
// back in, a per-line zoom ramp with a visible band. The block decoder is the
// scene's own: unlike the game's tilemap draw it leaves zero runs unmasked
// and stops at a code it does not know.
#include <cstdint>

// The colours the scene ramps the boss palette to and back from.
inline constexpr uint32_t SCENE_121AC0_PALETTE = 0x12263C;

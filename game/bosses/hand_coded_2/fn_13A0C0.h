#pragma once
// The beam emitter of the boss 0x1373FC: it charges with a growing glow,
// then fires a beam from its mouth to the left edge of the screen.
#include <cstdint>

inline constexpr uint32_t BEAM_GLOW_FRAME = 0x04F138;
inline constexpr uint32_t BEAM_ROM_FRAMES = 0x13A24C;
inline constexpr uint32_t BEAM_ROM_MOUTH_FRAMES = 0x13A240;

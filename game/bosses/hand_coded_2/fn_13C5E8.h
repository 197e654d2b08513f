#pragma once
// The launcher pods of the boss 0x1373FC: carried on the body until the
// movement script launches them on an arc.
#include <cstdint>

inline constexpr uint32_t POD_BURST = 0x13C9F8;
inline constexpr uint32_t POD_ROM_ROTOR_FRAMES = 0x13CA74;

#pragma once
// Warp capsules of types 34 and 36, which drift in, shrink away and grow back
// to release a gunner; the type-34 gunner, a hovering body whose beam child
// charges, aims and sweeps a beam of up to 20 segments out and back; and the
// single five-way shooter the type-36 capsule releases.
#include <cstdint>

inline constexpr uint32_t WARP_BEAM_MAIN = 0x0F4858;
inline constexpr uint32_t WARP_BEAM_RECORD = 0x0F49DE;
inline constexpr uint32_t WARP_GUNNER_FIRING_TABLE = 0x0F4812;
inline constexpr uint32_t WARP_GUNNER_FIRST_TABLE = 0x0F47CA;
inline constexpr uint32_t WARP_GUNNER_MAIN = 0x0F4586;
inline constexpr uint32_t WARP_GUNNER_RECORD = 0x0F471A;
inline constexpr uint32_t WARP_GUNNER_WALK_TABLE = 0x0F47A6;
inline constexpr uint32_t WARP_SHOOTER_FIRST_TABLE = 0x0F53F6;
inline constexpr uint32_t WARP_SINGLE_MAIN = 0x0F5750;

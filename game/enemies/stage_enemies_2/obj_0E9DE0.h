#pragma once
// Droppers: scripted enemies that fire straight down on marked frames and
// attack once a player comes within a rank-dependent distance.
#include <cstdint>

inline constexpr uint32_t DROPPER_DRAWER_MAIN = 0x0EA29E;
inline constexpr uint32_t DROPPER_LISTS = 0x0EA134;  // u32 list by request
inline constexpr uint32_t DROPPER_MOVER = 0x0EA03C;
inline constexpr uint32_t DROPPER_SCALED_DRAWER = 0x0EA836;
inline constexpr uint32_t DROPPER_SCALED_DRAWER_MAIN = 0x0EA848;
inline constexpr uint32_t DROPPER_SCALED_MAIN = 0x0EA45E;

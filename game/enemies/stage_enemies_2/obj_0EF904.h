#pragma once
// A shooter whose movement script waits for a player: while its script sets
// kind 1, a player within 56 pixels horizontally releases the next step.
#include <cstdint>

inline constexpr uint32_t LURKER_FRAMES_BY_DIR = 0x0EFD1E;
inline constexpr uint32_t LURKER_MAIN = 0x0EF938;
inline constexpr uint32_t LURKER_RECORD = 0x0EFC02;
inline constexpr uint32_t LURKER_SCRIPT = 0x0EFC3A;
inline constexpr uint32_t LURKER_SCRIPT_ALT = 0x0EFCAC;

#pragma once
// The core boss: a main object that carries the boss's hit points and list
// script while its body is a tile picture on playfield 2, moved by a part
// object.
#include <cstdint>

inline constexpr uint32_t CORE_BOSS_STATE_CORE = 0x1899B0;
inline constexpr uint32_t CORE_BOSS_STATE_END = 0x1899EC;
inline constexpr uint32_t CORE_BOSS_STATE_SET_UP = 0x1897BA;
inline constexpr uint32_t CORE_BOSS_STATE_INTRO = 0x189BE2;
inline constexpr uint32_t CORE_BOSS_ROM_PHASE_TABLE_PTR =
    0x189756;  // u32 the phase table, then u16 the first phase
inline constexpr uint32_t CORE_BOSS_ROM_FIRST_PHASE = 0x18975A;
inline constexpr uint32_t CORE_BOSS_ROM_PALETTES = 0x18975C;  // nine u32 sources

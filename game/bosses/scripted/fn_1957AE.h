#pragma once
// The boss with the destructible parts and the escort: its start, which
// builds the fight from fixed tables rather than a ROM parameter block, and
// its phase controller: an entry script with the parts out of reach, two
// attack sets that each last until the hit points pass a mark, a last set
// that runs to the end, and the defeat.
#include <cstdint>

inline constexpr uint32_t ESCORT_BOSS_SELF = 0x195BAA;
inline constexpr uint32_t ESCORT_BOSS_STATE_END = 0x195BF8;
inline constexpr uint32_t ESCORT_BOSS_PHASE_TABLE = 0x195D5C;
inline constexpr uint32_t ESCORT_BOSS_SCRIPT_ENTRY = 0x195DC2;
inline constexpr uint32_t ESCORT_BOSS_STATE_ESCORT = 0x197310;
// Operations of this boss's copy beyond the shared ones.
inline constexpr uint32_t ESCORT_BOSS_OP_CLIMB_TO_PLAYER = 0x19682C;
inline constexpr uint32_t ESCORT_BOSS_OP_RELEASE_ESCORT = 0x195E3A;
inline constexpr uint32_t ESCORT_BOSS_OP_TRACK_PLAYER_Y = 0x1967EE;
// Words the game's own routines read; nothing here reads them back.
inline constexpr uint32_t ESCORT_BOSS_RAM_BITS_COPY = 0x40CBA0;  // u16 attack_bits of this frame
inline constexpr uint32_t ESCORT_BOSS_RAM_CBA2 = 0x40CBA2;       // u16 always 10
inline constexpr uint32_t ESCORT_BOSS_RAM_LEVEL = 0x40CBA4;  // s16 0..96, one step a frame toward its goal
inline constexpr uint32_t ESCORT_BOSS_RAM_LEVEL_RATE = 0x40CBA6;  // u16

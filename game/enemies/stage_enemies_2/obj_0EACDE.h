#pragma once
// Formation attackers: members fly their movement script until a player is
// level with them, then switch to an attack script and fire aimed shots
// between reloads.
#include <cstdint>

inline constexpr uint32_t ATTACKER_FIRST_ENTRY = 0x0EB0BA;
inline constexpr uint32_t ATTACKER_MOVER = 0x0EAFF2;

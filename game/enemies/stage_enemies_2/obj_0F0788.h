#pragma once
// Type 24: a squadron whose members aim while their script flies them, then
// hold the script still while an attack animation plays; every frame of an
// entry that carries a fire signal fires one shot at the nearer player.
#include <cstdint>

inline constexpr uint32_t SQUAD24_AIM_FIRE_POINT = 0x0F0D20;
inline constexpr uint32_t SQUAD24_ANIM = 0x0F0BA0;
inline constexpr uint32_t SQUAD24_ANIM_ATTACK = 0x0F0C24;
inline constexpr uint32_t SQUAD24_MEMBER_MAIN = 0x0F0846;
inline constexpr uint32_t SQUAD24_MEMBER_START = 0x0F0814;
inline constexpr uint32_t SQUAD24_RECORD = 0x0F0B32;

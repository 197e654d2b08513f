#pragma once
// The sprite chains of the boss with the two arms.
#include <cstdint>

inline constexpr uint32_t ARMS_CHAIN1 = 0x198CEC;
inline constexpr uint32_t ARMS_CHAIN2 = 0x19B65A;
inline constexpr uint32_t ARMS_CHAIN1_FRAMES = 0x198DDE;
inline constexpr uint32_t ARMS_CHAIN1_SCRIPT = 0x198DA2;
inline constexpr uint32_t ARMS_CHAIN2_FRAMES = 0x19B76A;
inline constexpr uint32_t ARMS_CHAIN2_SCRIPT = 0x19B74C;
inline constexpr uint32_t ARMS_CHAIN_RET_DRAW1 = 0x198D94;
inline constexpr uint32_t ARMS_CHAIN_RET_DRAW2 = 0x19B71E;

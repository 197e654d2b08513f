/*
 * Addresses in the game's 68k code that name the arms' later set-up states, spawned parts and
 * script operations, matched or stored as plain numbers.
 */
#pragma once
// The two arms of the boss with the arms.
#include <cstdint>

inline constexpr uint32_t ARMS_ARM_A_FIRST_SET = 0x198584;
inline constexpr uint32_t ARMS_ARM_A_SECOND_SET = 0x1985F6;
inline constexpr uint32_t ARMS_ARM_B_SECOND_SET = 0x198864;
// Script pointers must lie a multiple of 10 bytes past this: 0x198A14 passes, 0x198A0C makes the
// running state decline.
inline constexpr uint32_t ARMS_ARM_SCRIPTS_FIRST = 0x198A0A;
inline constexpr uint32_t ARMS_ARM_RET_RETURN_HOME = 0x198CC0;
inline constexpr uint32_t ARMS_ARM_GUN = 0x19A1C4;
inline constexpr uint32_t ARMS_ARM_PLACE_HOLDER = 0x19A1A0;
inline constexpr uint32_t ARMS_ARM_OP_PICK_SCRIPT = 0x198C62;
inline constexpr uint32_t ARMS_ARM_OP_RETURN_HOME = 0x198CAA;
inline constexpr uint32_t ARMS_ARM_OP_TARGET_FROM_CORE = 0x198C84;

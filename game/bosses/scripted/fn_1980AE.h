#pragma once
// The boss with the two arms: its start, its phase controller, its end and
// the burst of debris it throws whenever both arms are back home.
#include <cstdint>

inline constexpr uint32_t ARMS_CORE_SELF = 0x1982DE;
inline constexpr uint32_t ARMS_CORE_STATE_END = 0x19832C;
inline constexpr uint32_t ARMS_CORE_SCRIPT_BREAKDOWN = 0x199B82;
inline constexpr uint32_t ARMS_CORE_SCRIPT_ENTRY = 0x1990DC;
inline constexpr uint32_t ARMS_CORE_STATE_ENTRY_PART = 0x198F6E;
inline constexpr uint32_t ARMS_CORE_STATE_BURST = 0x1984C0;
inline constexpr uint32_t ARMS_CORE_OP_AIM_DOWN_THE_MIDDLE = 0x19961E;
inline constexpr uint32_t ARMS_CORE_OP_CHASE = 0x199A20;
inline constexpr uint32_t ARMS_CORE_OP_CHASE_IN_BAND = 0x1995DE;
inline constexpr uint32_t ARMS_CORE_OP_PICK_ARM_SCRIPT = 0x1996CE;
inline constexpr uint32_t ARMS_CORE_OP_SPAWN_16711E = 0x199190;
inline constexpr uint32_t ARMS_CORE_OP_SPAWN_167192 = 0x1991B0;
inline constexpr uint32_t ARMS_CORE_OP_TARGET_LEFT = 0x199944;
inline constexpr uint32_t ARMS_CORE_OP_TARGET_RIGHT = 0x199968;
inline constexpr uint32_t ARMS_CORE_OP_TARGET_X = 0x199A0E;
inline constexpr uint32_t ARMS_CORE_OP_WAIT_FOR_ARMS = 0x1996DC;

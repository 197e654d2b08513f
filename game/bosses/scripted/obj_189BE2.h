#pragma once
// The core boss's event chains: short runs of timed states on the core
// object itself.
#include <cstdint>

inline constexpr uint32_t CORE_CHAINS_STATE_BACKGROUND = 0x14D75A;
inline constexpr uint32_t CORE_CHAINS_STATE_ESCORT = 0x18B230;
inline constexpr uint32_t CORE_CHAINS_STATE_FADE_OUT = 0x18A572;
inline constexpr uint32_t CORE_CHAINS_STATE_FLASH_A = 0x189D2A;
inline constexpr uint32_t CORE_CHAINS_STATE_FLASH_B = 0x18A0CC;

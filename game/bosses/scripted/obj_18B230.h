#pragma once
// The escort craft of the core boss's intro.
#include <cstdint>

inline constexpr uint32_t CORE_ESCORT_STATE_ESCORT = 0x18B2CA;
inline constexpr uint32_t CORE_ESCORT_STATE_ESCORT_GONE = 0x18B3AE;
inline constexpr uint32_t CORE_ESCORT_STATE_RELAY = 0x18B41C;
inline constexpr uint32_t CORE_ESCORT_STATE_DECORATION = 0x18B4E8;
inline constexpr uint32_t CORE_ESCORT_STATE_DECORATION_START = 0x18B4B8;
inline constexpr uint32_t CORE_ESCORT_DECORATION_OFFSETS = 0x18B56C;  // rows {u32 frame, s16 dx, s16 dy}

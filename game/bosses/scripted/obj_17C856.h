#pragma once
// The start effects shown where a script-driven enemy enters play: a flash
// left where the enemy started, a flash turned by the direction of travel,
// a sprite that grows from a point, holds and shrinks away, and a flash
// that rides on the enemy.
#include <cstdint>

inline constexpr uint32_t SE_START_FX_STATE_FLASH = 0x17C8CC;
inline constexpr uint32_t SE_START_FX_STATE_GROWING = 0x17CDA6;
inline constexpr uint32_t SE_START_FX_STATE_TURNED_FLASH = 0x17C9D0;
inline constexpr uint32_t SE_START_FX_STATE_ATTACHED_FLASH = 0x17DAA0;
inline constexpr uint32_t SE_START_FX_STATE_HOLDING = 0x17CE04;
inline constexpr uint32_t SE_START_FX_STATE_SHRINKING = 0x17CE88;
inline constexpr uint32_t SE_START_FX_LIST_ATTACHED_FLASH = 0x17DB54;

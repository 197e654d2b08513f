#pragma once
// The hanging-chain boss's chain: a head and eleven links in a list through
// +98 (toward the head) and +102 (toward the tail).
#include <cstdint>

inline constexpr uint32_t CB_CHAIN_STATE_HEAD = 0x1909B2;
inline constexpr uint32_t CB_CHAIN_STATE_LINK = 0x190B1A;
inline constexpr uint32_t CB_CHAIN_STATE_LINK_START = 0x190AA6;
inline constexpr uint32_t CB_CHAIN_STATE_DECORATION = 0x190FD0;
inline constexpr uint32_t CB_CHAIN_STATE_MOUTH = 0x191356;
inline constexpr uint32_t CB_CHAIN_STATE_SPLASH = 0x191486;
inline constexpr uint32_t CB_CHAIN_SHOT_TIP = 0x183EDA;
inline constexpr uint32_t CB_CHAIN_ROM_WOBBLE = 0x17BD48;  // eight rows {s16 dx, s16 dy}
inline constexpr uint32_t CB_CHAIN_ANIM_TIP_DEAD = 0x191928;
inline constexpr uint32_t CB_CHAIN_ANIM_TIP_OPEN = 0x191B2A;

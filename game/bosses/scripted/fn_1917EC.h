#pragma once
// The smoke puffs of the hanging-chain boss's scene: an emitter that leaves
// a puff behind every few frames until its count runs out, and the puffs,
// which drift left, squash flat and then swell until they burst.
#include <cstdint>

inline constexpr uint32_t CB_PUFFS_STATE_EMITTER = 0x1917EC;
inline constexpr uint32_t CB_PUFFS_STATE_EMITTER_END = 0x19182C;
inline constexpr uint32_t CB_PUFFS_STATE_PUFF = 0x191840;
inline constexpr uint32_t CB_PUFFS_STATE_SQUASH = 0x191882;
inline constexpr uint32_t CB_PUFFS_STATE_SWELL = 0x1918BA;

#pragma once
// The diving mine of the boss 0x12CB72: it dives toward straight down, lights
// its fuse near a player and bursts into a large blast.
#include <cstdint>

inline constexpr uint32_t DIVING_MINE_ROM_BLAST_LIST = 0x130ED4;
inline constexpr uint32_t DIVING_MINE_ROM_DIVE_FRAMES = 0x130EB4;

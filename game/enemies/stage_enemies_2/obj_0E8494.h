#pragma once
// The aimed swarm of enemy type 122: a spawner launches five flyers twenty
// frames apart; each aims at the nearer player once, spreads its heading at
// random and flies straight for at most 420 frames.
#include <cstdint>

inline constexpr uint32_t SWARM_MOVER = 0x0E8362;

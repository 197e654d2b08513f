#pragma once
// The block column: an invisible controller spawns a block at its own place
// whenever the newest block has fallen far enough below it, and draws the
// whole column; each block falls until it rests on the block below it or
// reaches the bottom line.
#include <cstdint>

inline constexpr uint32_t BLOCK_BEHAVIOUR = 0x0FF620;

#pragma once
// The head of the boss 0x125DC2, its defeat, and the entry of its main
// object: below the screen, a wait, and the rise into the pattern chain.
#include <cstdint>

// Where the head finds the boss palette, and the debris the rise throws up.
inline constexpr uint32_t B125DC2_ROM_PALETTE_PTR = 0x0CE1EC;
inline constexpr uint32_t B125DC2_RISING_DEBRIS = 0x128924;

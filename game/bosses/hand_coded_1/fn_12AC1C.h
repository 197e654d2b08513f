#pragma once
// The chain boss's jaw: an element of the arm chain that swings within a band
// of headings, shows one of three sets of frames by band and fires bursts of
// charging shots from the band's muzzle. The tip's walk draws it.
#include <cstdint>

// The jaw's frame state and the frame it starts with.
inline constexpr uint32_t JAW_STATE_FRAME = 0x12AC6C;
inline constexpr uint32_t JAW_ROM_START_FRAME = 0x042750;

#pragma once
// The flat and the depth gunner, the depth gunner's START without a trail,
// and the companions that draw the gunners.
#include <cstdint>

// The depth gunner's and the companions' states; the gunners' record and
// their script and list choices.
inline constexpr uint32_t GUNNER_DEPTH_MAIN = 0x0E1328;
inline constexpr uint32_t GUNNER_COMPANION_MAIN = 0x0E1036;
inline constexpr uint32_t GUNNER_DEPTH_COMPANION_MAIN = 0x0E1886;
inline constexpr uint32_t GUNNER_RECORD = 0x0E08FC;  // init record and the script executor's block
inline constexpr uint32_t GUNNER_SCRIPTS = 0x0E14D0;  // two longs: for an even, an odd random byte
inline constexpr uint32_t GUNNER_LISTS = 0x0E1616;  // likewise

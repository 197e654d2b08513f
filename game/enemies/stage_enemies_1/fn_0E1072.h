#pragma once
// The type-101 depth gunner's START, and the gunners' trail emitters with
// their elements: the emitter releases an element every 7 frames while its
// gunner lives and draws the list; each element drifts left and unlinks
// itself at the end of its behaviour list. The depth elements also follow
// the gunner's height until it is gone.
#include <cstdint>

// The flat and the depth trail's emitter and element states.
inline constexpr uint32_t GUNNER_TRAIL_EMITTER_MAIN = 0x0E1098;
inline constexpr uint32_t GUNNER_TRAIL_DEPTH_EMITTER_MAIN = 0x0E18F0;
inline constexpr uint32_t GUNNER_TRAIL_ELEMENT_MAIN = 0x0E1170;
inline constexpr uint32_t GUNNER_TRAIL_DEPTH_ELEMENT_MAIN = 0x0E19F2;

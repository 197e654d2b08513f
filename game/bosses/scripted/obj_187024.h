#pragma once
// While the two-form boss's body ploughs along the ground, an emitter under
// it throws off debris that flies off to the left or bounces, and a painter
// stamps damage tiles into playfields 1 to 3 under the emitter, so that the
// ground keeps the boss's track.
#include <cstdint>

inline constexpr uint32_t TWO_FORM_DEBRIS_STATE_EMITTER = 0x18724E;
inline constexpr uint32_t TWO_FORM_DEBRIS_STATE_PAINTER = 0x18702C;
inline constexpr uint32_t TWO_FORM_DEBRIS_STATE_FLYING = 0x1873D6;
inline constexpr uint32_t TWO_FORM_DEBRIS_STATE_FLYING_START = 0x187370;
inline constexpr uint32_t TWO_FORM_DEBRIS_STATE_BOUNCING = 0x187508;
inline constexpr uint32_t TWO_FORM_DEBRIS_STATE_BOUNCING_START = 0x18747C;
inline constexpr uint32_t TWO_FORM_DEBRIS_SB_TRACK_X = 0x40CB6E;
inline constexpr uint32_t TWO_FORM_DEBRIS_ROM_ROWS = 0x18720A;
inline constexpr uint32_t TWO_FORM_DEBRIS_ROM_STRIPS = 0x187088;
inline constexpr uint32_t TWO_FORM_DEBRIS_ROM_BOUNCING_ANIM_A = 0x1875AA;
inline constexpr uint32_t TWO_FORM_DEBRIS_ROM_BOUNCING_ANIM_B = 0x1875AE;
inline constexpr uint32_t TWO_FORM_DEBRIS_ROM_LANDED_FRAMES = 0x18760A;  // four u32 frame records

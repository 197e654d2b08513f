#pragma once
// The lightning chain of the boss 0x12CB72: an emitter riding on its parent
// throws a zigzag of up to ten linked segments toward a goal.
#include <cstdint>

inline constexpr uint32_t LIGHTNING_ROM_EMITTER_LIST = 0x1312EE;
inline constexpr uint32_t LIGHTNING_ROM_FRAMES_A = 0x131308;
inline constexpr uint32_t LIGHTNING_ROM_FRAMES_B = 0x131388;
inline constexpr uint32_t LIGHTNING_SEGMENT_GONE = 0x1312D2;
inline constexpr uint32_t LIGHTNING_SEGMENT_START = 0x131144;

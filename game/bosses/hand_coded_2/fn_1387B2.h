#pragma once
// The body parts of the boss 0x1373FC: mostly invisible hit boxes over the
// body's tilemaps, one object each, all running one frame routine entered at
// the place their type names.
#include <cstdint>

// The one frame routine every part runs.
inline constexpr uint32_t BODY_PART_STATE = 0x1387F0;

// Part types: the place in the frame routine a part's behaviour starts.
inline constexpr uint32_t BODY_PART_OUTER_SHIELD = 0x13899E;
inline constexpr uint32_t BODY_PART_INNER_SHIELD = 0x138B10;
inline constexpr uint32_t BODY_PART_GUN_HOUSING = 0x139E5C;

// The inner shield's wreck tilemap; frame tables and frames.
inline constexpr uint32_t BODY_PART_INNER_WRECK_MAP = 0x0883BC;
inline constexpr uint32_t BODY_PART_ARM_GROWING = 0x13970C;
inline constexpr uint32_t BODY_PART_PINCER_JAW = 0x03BC1C;
inline constexpr uint32_t BODY_PART_ROTOR_FRAMES = 0x13941C;
inline constexpr uint32_t BODY_PART_WING_FRAMES = 0x1392DE;
inline constexpr uint32_t BODY_PART_WING_LEFT = 0x138CCE;
inline constexpr uint32_t BODY_PART_WING_RIGHT = 0x138FC2;

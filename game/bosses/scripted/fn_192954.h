#pragma once
// A scene of the hanging-chain boss's stage, tied to the stage timeline:
// once the timeline reaches its place, a trigger loads a palette and sets
// three props on the scrolling ground, then waits for the sweepers (spawned
// by the game's own code).
#include <cstdint>

inline constexpr uint32_t CB_SCENE_STATE_TRIGGER = 0x192954;
inline constexpr uint32_t CB_SCENE_STATE_WAIT = 0x1929E6;
inline constexpr uint32_t CB_SCENE_STATE_PROP = 0x192A1A;
inline constexpr uint32_t CB_SCENE_STATE_PROP_FALL = 0x192A7C;
inline constexpr uint32_t CB_SCENE_STATE_PROP_WAIT = 0x192A3C;
inline constexpr uint32_t CB_SCENE_STATE_SWEEP = 0x192B1C;
// The leading sweeper's x, which the props watch.
inline constexpr uint32_t CB_SCENE_RAM_LEADER_X = 0x40CB94;  // s16
inline constexpr uint32_t CB_SCENE_SWEEPER_ROWS = 0x192B66;

#pragma once
// The accelerating body: it keeps its heading and gathers speed, a quarter
// pixel more every frame until it is faster than 9, then flies on until it
// leaves the screen on any side. It raises no fire requests; with its core
// lost it stands still and the vortex leaves it alone.
#include <cstdint>

inline constexpr uint32_t THRUSTER_STATE_TICK = 0x114E0E;
inline constexpr uint32_t THRUSTER_STATE_DYING = 0x114F24;
inline constexpr uint32_t THRUSTER_STATE_CAPTURED = 0x114EAA;
inline constexpr uint32_t THRUSTER_STATE_FREE = 0x114F38;

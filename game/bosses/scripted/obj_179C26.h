#pragma once
// Death pieces of the scripted bosses: short-lived explosion, smoke, spark
// and flash sprites around a boss.
#include <cstdint>

inline constexpr uint32_t DEATH_PIECE_STATE_STUCK = 0x17A070;

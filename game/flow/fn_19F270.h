#pragma once
// The zone route record: which zone was played at each stage.
#include <cstdint>

inline constexpr uint32_t RAM_ROUTE_RECORD = 0x40CBC4;

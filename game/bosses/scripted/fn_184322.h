#pragma once
// The splitting enemy: drawn zoomed, it splits into three smaller copies of
// itself fanned out around its heading when it is destroyed while still
// large.
#include <cstdint>

inline constexpr uint32_t SPLITTER_STATE_BODY = 0x1843AE;
inline constexpr uint32_t SPLITTER_STATE_START = 0x184322;

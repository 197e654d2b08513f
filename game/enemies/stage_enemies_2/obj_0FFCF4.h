#pragma once
// The fragmenting target: a large object moved by its movement script and, for
// 10 frames after each hit, pushed by the curved motion.
#include <cstdint>

inline constexpr uint32_t FRAG_TARGET_DEBRIS = 0x1008A6;
inline constexpr uint32_t FRAG_TARGET_FRAGMENT = 0x1003E2;
inline constexpr uint32_t FRAG_TARGET_RECORD = 0x0FFFE2;

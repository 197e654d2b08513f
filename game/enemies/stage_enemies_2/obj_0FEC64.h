#pragma once
// The tentacle: the head follows its movement script and writes its heading
// into a 512-byte ring each frame; every segment reads the ring at its own
// offset behind the head and hangs that far along the heading it reads from
// the object before it.
#include <cstdint>

inline constexpr uint32_t TENTACLE_SEGMENT_FRAME_ENTRY = 0x0FEF4A;
inline constexpr uint32_t TENTACLE_SEGMENT_MAIN = 0x0FEEA0;
inline constexpr uint32_t TENTACLE_SEGMENT_RECORD = 0x0FEF12;

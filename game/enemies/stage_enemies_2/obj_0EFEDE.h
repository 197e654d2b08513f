#pragma once
// The kind-driven flyer: its kind picks the mover record its script moves by;
// it aims until a shot is due (which the interpreter fires), then leaves along
// one of two exit scripts chosen at random.
#include <cstdint>

inline constexpr uint32_t KIND_FLYER_DIRECTION_ANIMS = 0x0F047A;
inline constexpr uint32_t KIND_FLYER_MAIN = 0x0EFF34;
inline constexpr uint32_t KIND_FLYER_RECORDS = 0x0F029E;  // one per kind, 56 bytes apart
inline constexpr uint32_t KIND_FLYER_SCRIPT = 0x0F0426;

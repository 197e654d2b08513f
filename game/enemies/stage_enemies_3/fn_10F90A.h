#pragma once
// The serpent: its set-up, which spawns and links nine segments and takes a
// trail buffer, and its core, which steers by a movement script and writes
// its heading into the trail for the segments to replay.
#include <cstdint>

inline constexpr uint32_t SERPENT_STATE_SEGMENT_START = 0x110078;

#pragma once
// What the bosses of this share add to the hand-coded boss framework: fire
// rates that follow the difficulty rank, and the look-ahead a relay needs
// before it draws a spark point at random.
#include <cstdint>

#include "native/tq_native_table.h"

// Frames between shots at the current rank: ((384 - rank) mod 65536) x k >> s.
// Ranks above 384 wrap to very long intervals.
uint32_t HandBoss2_RankInterval(native_ctx_t* ctx, uint32_t k, uint32_t s);
// Whether this frame is a firing frame of that interval: every frame at
// interval 0, else when the game frame is a multiple of it.
bool HandBoss2_RankFires(native_ctx_t* ctx, uint32_t k, uint32_t s);

// Whether HandBoss_HitSpark would take a slot for this object's hit now: a
// hit that takes damage, past the throttle, with a slot free. Reads only.
bool HandBoss2_SparkComing(native_ctx_t* ctx, uint32_t obj);

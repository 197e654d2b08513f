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

// The damage relay of a boss part: damage the collision pass wrote into the
// part's +36 goes into the boss's hit points while they are above 0, a
// quarter of it for a hitter of kind 1, an eighth for kinds above 1 (kind
// bit 2, the bomb's, ignored), and +36 is cleared; the hit that takes them
// to 0 or below pays 100000 points to its scorer (Obj_0CBDDE).
void HandBoss2_RelayDamage(native_ctx_t* ctx, uint32_t part);

// Whether HandBoss_HitSpark would take a slot for this object's hit now: a
// hit that takes damage, past the throttle, with a slot free. Reads only.
bool HandBoss2_SparkComing(native_ctx_t* ctx, uint32_t obj);

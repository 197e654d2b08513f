#pragma once
// What the bosses of this share add to the hand-coded boss framework: the
// damage relay of their parts.
#include <cstdint>

#include "native/tq_native_table.h"

// The damage relay of a boss part: damage the collision pass wrote into the
// part's +36 goes into the boss's hit points while they are above 0, a
// quarter of it for a hitter of kind 1, an eighth for kinds above 1 (kind
// bit 2, the bomb's, ignored), and +36 is cleared; the hit that takes them
// to 0 or below pays 100000 points to its scorer (Obj_0CBDDE).
void HandBoss2_RelayDamage(native_ctx_t* ctx, uint32_t part);

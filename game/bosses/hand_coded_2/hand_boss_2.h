#pragma once
// What the bosses of this share add to the hand-coded boss framework: the
// damage relay of their parts, where their hit sparks go, and the boss-part
// collision join of the register-form states.
#include <cstdint>

#include "native/tq_native_rows.h"

// ROM: u16 the nearest, then the farthest depth at which the boss can be hit
// and hovers.
inline constexpr uint32_t ROM_HIT_DEPTHS = 0x12EDA4;

// The damage relay of a boss part: damage the collision pass wrote into the
// part's +36 goes into the boss's hit points while they are above 0, a
// quarter of it for a hitter of kind 1, an eighth for kinds above 1 (kind
// bit 2, the bomb's, ignored), and +36 is cleared; the hit that takes them
// to 0 or below pays 100000 points to its scorer (Obj_0CBDDE).
void HandBoss2_RelayDamage(native_ctx_t* ctx, uint32_t part);
// The same relay with other reductions: the damage shifted right by
// `kind1_shift` for kind 1 and by `other_shift` for the kinds above it.
void HandBoss2_RelayDamageShifted(native_ctx_t* ctx, uint32_t part, uint32_t kind1_shift, uint32_t other_shift);

// Whether a part's hit spark goes to a random point of its box (a ship or a
// bomb made the hit) rather than to the middle of the overlap of the boxes.
bool HandBoss2_SparkAtRandom(native_ctx_t* ctx, uint32_t part);
// Where a part's hit spark goes, as HandBoss_HitSpark asks: a random point
// of its box, drawn y first (a side of 0 takes the draw whole), or the
// middle of where the part's box and the hitter's overlap.
void HandBoss2_SparkPoint(native_ctx_t* ctx, uint32_t part, int16_t* x, int16_t* y);

// Obj_11B06E for register-form callers: joining the target and hazard
// lists leaves A1 = the new hazard end.
void Obj_11B06E_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);

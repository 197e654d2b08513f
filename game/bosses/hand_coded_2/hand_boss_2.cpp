// The damage relay and the hit-spark point of the parts of the bosses of
// this share.
#include "game/bosses/hand_coded_2/hand_boss_2.h"

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;
constexpr uint32_t KILL_POINTS = 100000;
constexpr uint8_t SHOT_KIND_BOMB_BIT = 0x04;
constexpr uint8_t HITTER_BODY = 6;  // a ship as the hitter's kind byte
constexpr uint8_t HIT_BY_SHIP = 2;

// A random draw into a side of the box; a side of 0 takes the draw whole.
int16_t into(uint16_t r, int16_t side) { return side == 0 ? int16_t(r) : int16_t(r % uint16_t(side)); }

}  // namespace

void HandBoss2_RelayDamage(native_ctx_t* c, uint32_t part) { HandBoss2_RelayDamageShifted(c, part, 2, 3); }

// The part's hit points serve as a tally of damage: hits drive them below zero, and this adds the
// scaled tally to the boss's shared hit points. Nothing happens when the tally is 0 or the boss is
// already at 0 or less, so a later call cannot award the kill points again.
void HandBoss2_RelayDamageShifted(native_ctx_t* c, uint32_t part, uint32_t kind1_shift, uint32_t other_shift) {
    const int32_t taken = int32_t(rd32(c, part + OBJ_HP));
    if (int32_t(rd32(c, HB.hp)) <= 0 || taken == 0) return;
    // Clearing the bit makes kind 4 count as 0 and kind 5 as 1.
    const uint8_t kind = rd8(c, rd32(c, part + OBJ_HIT_PARTNER) + coll_rec::KIND) & uint8_t(~SHOT_KIND_BOMB_BIT);
    // The tally is negative, so the shift rounds away from zero: -10 >> 2 gives -3 and -1 >> 3
    // still gives -1, so a weak hit is never lost.
    const int32_t d = kind == 0 ? taken : kind == 1 ? taken >> kind1_shift : taken >> other_shift;
    // Emptied once read, or the next call would apply the same damage again.
    wr32(c, part + OBJ_HP, 0);
    const int32_t hp = int32_t(rd32(c, HB.hp) + uint32_t(d));
    wr32(c, HB.hp, uint32_t(hp));
    if (hp > 0) return;
    const uint32_t scorer = Obj_0CBDDE(c, part);
    wr32(c, scorer + coll_rec::SCORE, rd32(c, scorer + coll_rec::SCORE) + KILL_POINTS);
}

bool HandBoss2_SparkAtRandom(native_ctx_t* c, uint32_t part) {
    return rd8(c, rd32(c, part + OBJ_HIT_PARTNER) + coll_rec::KIND) == HITTER_BODY ||
           rd8(c, part + OBJ_HIT_BY) == HIT_BY_SHIP;
}

void HandBoss2_SparkPoint(native_ctx_t* c, uint32_t part, int16_t* x, int16_t* y) {
    const uint32_t hitter = rd32(c, part + OBJ_HIT_PARTNER);
    const int16_t px = s16at(c, part + OBJ_X), py = s16at(c, part + OBJ_Y);
    const int16_t left = s16at(c, part + OBJ_BOX_LEFT), right = s16at(c, part + OBJ_BOX_RIGHT);
    const int16_t top = s16at(c, part + OBJ_BOX_TOP), bottom = s16at(c, part + OBJ_BOX_BOTTOM);
    if (HandBoss2_SparkAtRandom(c, part)) {
        // The first draw goes to y and the second to x; swapping them would change the points a
        // given random sequence yields.
        const uint16_t r1 = HandBoss_Rand(c), r2 = HandBoss_Rand(c);
        *y = int16_t(top + py + into(r1, int16_t(bottom - top)));
        *x = int16_t(left + px + into(r2, int16_t(right - left)));
        return;
    }
    const int16_t hx = s16at(c, hitter + OBJ_X), hy = s16at(c, hitter + OBJ_Y);
    // Middle of the overlap on one axis, from the larger low edge and the smaller high edge: a
    // part at 100 to 140 and a hitter at 130 to 150 give (130 + 140) >> 1 = 135. Without overlap
    // it gives the middle of the gap.
    const auto mid = [](int16_t a_lo, int16_t b_lo, int16_t a_hi, int16_t b_hi) {
        return int16_t(int16_t((a_lo > b_lo ? a_lo : b_lo) + (a_hi < b_hi ? a_hi : b_hi)) >> 1);
    };
    *x = mid(int16_t(px + left), int16_t(hx + s16at(c, hitter + OBJ_BOX_LEFT)), int16_t(px + right),
             int16_t(hx + s16at(c, hitter + OBJ_BOX_RIGHT)));
    *y = mid(int16_t(py + top), int16_t(hy + s16at(c, hitter + OBJ_BOX_TOP)), int16_t(py + bottom),
             int16_t(hy + s16at(c, hitter + OBJ_BOX_BOTTOM)));
}

void Obj_11B06E_Regs(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    // The long read takes in the word after the left edge too, so a left edge of 0 alone does not
    // keep the part out of collision.
    if (HandBoss_CanBeHit(c) && rd32(c, obj + OBJ_BOX_LEFT) != 0) Coll_AddEnemyHazard_Regs(c, r, obj);
    Obj_11C32C(c, obj);
}

// The damage relay of the parts of the bosses of this share.
#include "game/bosses/hand_coded_2/hand_boss_2.h"

#include "game/bosses/hand_bosses_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_pool.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;
constexpr uint32_t KILL_POINTS = 100000;
constexpr uint8_t SHOT_KIND_BOMB_BIT = 0x04;

}  // namespace

void HandBoss2_RelayDamage(native_ctx_t* c, uint32_t part) {
    const int32_t taken = int32_t(rd32(c, part + coll_rec::HP));
    if (int32_t(rd32(c, HB.hp)) <= 0 || taken == 0) return;
    const uint8_t kind = rd8(c, rd32(c, part + coll_rec::HIT_PARTNER) + coll_rec::KIND) & uint8_t(~SHOT_KIND_BOMB_BIT);
    const int32_t d = kind == 0 ? taken : kind == 1 ? taken >> 2 : taken >> 3;
    wr32(c, part + coll_rec::HP, 0);
    const int32_t hp = int32_t(rd32(c, HB.hp) + uint32_t(d));
    wr32(c, HB.hp, uint32_t(hp));
    if (hp > 0) return;
    const uint32_t scorer = Obj_0CBDDE(c, part);
    wr32(c, scorer + coll_rec::SCORE, rd32(c, scorer + coll_rec::SCORE) + KILL_POINTS);
}

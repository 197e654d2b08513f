// Rank-timed fire and the spark look-ahead of the bosses of this share.
#include "game/bosses/hand_coded_2/hand_boss_2.h"

#include "game/bosses/hand_bosses_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_pool.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;
constexpr uint16_t RANK_TOP = 384;  // the rank at which every interval is 0
constexpr uint32_t KILL_POINTS = 100000;
constexpr uint8_t SHOT_KIND_BOMB_BIT = 0x04;

}  // namespace

uint32_t HandBoss2_RankInterval(native_ctx_t* c, uint32_t k, uint32_t s) {
    const uint32_t left = uint16_t(RANK_TOP - rd16(c, RAM_RANK_WORD));
    return (left * k) >> s;
}

bool HandBoss2_RankFires(native_ctx_t* c, uint32_t k, uint32_t s) {
    const uint32_t n = HandBoss2_RankInterval(c, k, s);
    return n == 0 || rd16(c, RAM_GAME_FRAME) % n == 0;
}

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

// The throttle of HandBoss_HitSpark: after a pause of two frames, on a new
// object, or on the fourth further hit of the same one.
bool HandBoss2_SparkComing(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + coll_rec::HIT_BY) == 0 || (rd8(c, obj + coll_rec::COLL_FLAGS) & 0x02)) return false;
    const bool due = int16_t(rd16(c, RAM_GAME_FRAME) - rd16(c, HB.spark_frame)) > 1 || rd32(c, HB.spark_obj) != obj ||
                     int16_t(rd16(c, HB.spark_count) + 1) > 3;
    if (!due) return false;
    for (uint32_t i = 0; i < HAND_BOSS_SPARK_SLOTS; i++)
        if (!(rd8(c, HB.spark_slot + 4 * i) & 0x80)) return true;
    return false;
}

// The hit-box relay piece through its rows: its start from the record, the
// kill it hands to its parent with the hitter's marks, the flash colour it
// passes on, and its end with the parent.
#include <string>
#include <vector>

#include "tests/game/enemies/ground_fixture.h"
#include "game/core/obj_pool.h"

namespace {

using namespace tq_test;

constexpr uint32_t START = 0x10524A, TICK = 0x105268, RECORD = 0x1052BA;
constexpr uint32_t PARENT = obj_addr(5, 7), PIECE = obj_addr(9, 2);
constexpr uint32_t SHOOTER = obj_addr(1, 4);

class HitBoxRelay : public GroundTest {
protected:
    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    // The parent alive at (130.25, 88.75), with hit points of its own and the
    // other fields the piece must not touch.
    void parent(uint8_t alive = 1) {
        put_obj(hm, 5, 7, GameObj{}.timer_byte(alive).flags(0x5A).x(fix(130) | 0x4000).y(fix(88) | 0xC000).hp(fix(20)).hit_by(0)
                              .hit_partner(0x11223344).player_index(0x77).colour(0x05));
    }
    // The piece where the parent was last frame, with `hp` hit points.
    uint32_t piece(int32_t hp, uint8_t colour = 0, uint8_t base = 0) {
        return put_obj(hm, 9, 2, GameObj{}.handler(TICK).parent(PARENT).x(fix(120) | 0x1234).y(fix(80) | 0x5678).hp(hp)
                                     .colour(colour).base_colour(base));
    }
};

TEST_F(HitBoxRelay, TheStartTakesItsRecordAndCanBeHitAsAPreferredTarget) {
    put_mover(hm, RECORD, {.hp = 15, .attack = 6, .box_x = 0xFFF00010, .box_y = 0xFFE80018, .pair_values = {7, 0, 0, 0}});
    // The record before it in the pool is in use, none of its bytes 0.
    for (uint32_t i = 0; i < OBJ_SIZE; i++) hm.put8(obj_addr(9, 1) + i, uint8_t(0xA5 ^ i));
    const uint32_t o = put_obj(hm, 9, 2, GameObj{}.handler(START).parent(PARENT).x(fix(60)).y(fix(70)).coll_flags(0xFA)
                                             .hp(3).timer(0x1234));
    ASSERT_TRUE(run_obj(START, o).done());
    const GameObj g = at(o);
    EXPECT_EQ(g.handler(), TICK);
    EXPECT_EQ(g.hp(), fix(15));
    EXPECT_EQ(g.attack(), fix(6));
    EXPECT_EQ(g.box_left(), -16);
    EXPECT_EQ(g.box_right(), 16);
    EXPECT_EQ(g.box_top(), -24);
    EXPECT_EQ(g.box_bottom(), 24);
    EXPECT_EQ(g.coll_flags(), COLL_HOMING_PREFERRED) << "the record's set-up leaves only the no-damage bit, then cleared";
    EXPECT_EQ(g.parent(), PARENT);
    EXPECT_EQ(g.param(), work_block(9, 2));
    EXPECT_EQ(hm.ram32(work_block(9, 2) + 8), 7u << 16);
}

TEST_F(HitBoxRelay, APieceSitsOnItsParentJoinsBothListsAndPassesItsColourOn) {
    struct Case {
        const char* what;
        int32_t hp;
        uint8_t hit_by, colour;  // the piece's before the frame; its base colour is 9
        uint8_t colour_after, hit_by_after;
        bool kills;
    };
    const Case cases[] = {
        {"untouched: its base colour", fix(15), 0, 0x42, 0x09, 0, false},
        {"a fraction left", 1, 0, 0x09, 0x09, 0, false},
        {"hit: the flash's first frame", fix(3), 1, 0x09, 0x40, 1, false},
        {"the flash's second frame", fix(3), 1, 0x40, 0x42, 0, false},
        {"exactly none left", 0, 1, 0x09, 0x40, 1, true},
        // The marks go to the parent before the flash clears the piece's.
        {"below none, in the flash's second frame", -fix(2), 2, 0x40, 0x42, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_coll_list(hm, COLL_TARGETS, {obj_addr(6, 0)});
        put_coll_list(hm, COLL_HAZARDS, {});
        parent();
        const uint32_t o = piece(k.hp, k.colour, 0x09);
        GameObj p = at(o);
        p.hit_by(k.hit_by).hit_partner(SHOOTER).write(hm, o);
        ASSERT_TRUE(run_obj(TICK, o).done());
        const GameObj g = at(o), par = at(PARENT);
        EXPECT_EQ(g.handler(), TICK);
        EXPECT_EQ(g.x(), fix(130) | 0x1234) << "the parent's integer word, its own fraction";
        EXPECT_EQ(g.y(), fix(88) | 0x5678);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), (std::vector<uint32_t>{obj_addr(6, 0), o}));
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{o});
        EXPECT_EQ(g.colour(), k.colour_after);
        EXPECT_EQ(g.hit_by(), k.hit_by_after);
        EXPECT_EQ(par.player_index(), k.colour_after) << "the parent shows the piece's colour";
        EXPECT_EQ(par.colour(), 0x05);
        EXPECT_EQ(g.hp(), k.kills ? fix(15) : k.hp);
        EXPECT_EQ(par.hp(), k.kills ? 0 : fix(20));
        EXPECT_EQ(par.hit_by(), k.kills ? k.hit_by : 0);
        EXPECT_EQ(par.hit_partner(), k.kills ? SHOOTER : 0x11223344u);
        EXPECT_EQ(par.timer_byte(), 1) << "the parent's own death is its own business";
    }
}

TEST_F(HitBoxRelay, TheKillReachesTheParentsHitterThroughTheCopiedMarks) {
    // A ship ramming the piece: hit_by 2 and the player record itself.
    parent();
    const uint32_t o = piece(-1);
    GameObj p = at(o);
    p.hit_by(2).hit_partner(PLAYER_RECS[0]).write(hm, o);
    ASSERT_TRUE(run_obj(TICK, o).done());
    EXPECT_EQ(at(PARENT).hp(), 0);
    // What the parent's own death handling would credit: the player in the copied marks.
    Score_OnHit(&ctx, PARENT, 500);
    EXPECT_EQ(score(0), 500u);
    EXPECT_EQ(score(1), 0u);

    // Refilled, the piece goes on following until the parent ends.
    GameObj par = at(PARENT);
    par.x(fix(140)).write(hm, PARENT);
    ASSERT_TRUE(run_obj(TICK, o).done());
    EXPECT_EQ(at(o).pixel_x(), 140);
    EXPECT_EQ(at(o).hp(), fix(15));
    EXPECT_EQ(at(o).handler(), TICK);
}

TEST_F(HitBoxRelay, ThePieceEndsWhenItsParentsAliveByteIsZeroEvenWithNoHitPointsLeft) {
    for (const int32_t hp : {fix(15), 0}) {
        SCOPED_TRACE(hp);
        pool_all_free(hm);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        parent(0);
        const uint32_t o = piece(hp, 0x40);
        ASSERT_TRUE(run_obj(TICK, o).done());
        EXPECT_EQ(at(o).handler(), OBJ_DYING1);
        EXPECT_EQ(at(o).pixel_x(), 120) << "not moved";
        EXPECT_EQ(at(o).hp(), hp);
        EXPECT_EQ(at(PARENT).hp(), fix(20)) << "no kill handed on";
        EXPECT_EQ(at(PARENT).player_index(), 0x77);
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    }
}

TEST_F(HitBoxRelay, TheRowsAreObjectRowsOfItsSubsystem) { expect_obj_rows({START, TICK}, 9); }

}  // namespace

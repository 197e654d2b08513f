// The generic destructible part of the hand-coded bosses through its rows:
// start from its ROM record, life by part kind, destruction with one recoil
// and one smoke, the wreck; the recoil's push and return of the anchor; the
// wreck smoke's rise and its debris.
#include <vector>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/obj_11B06E.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/support/m68k_asm.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// The tests call each state's row directly by these addresses, and the recoil's and smoke's are
// also compared with the handler an object has moved on to.
constexpr uint32_t PART_START = 0x11B14C;
constexpr uint32_t RECOIL_PUSH = 0x11B1FA, RECOIL_RETURN = 0x11B23A;
constexpr uint32_t SMOKE_RISE = 0x11BFAC, SMOKE_EMITTER = 0x11C054;
constexpr uint32_t SMOKE_ANIM = 0x11C064;
// The part's ROM record is rebuilt here for each part, so two parts with different records cannot
// be alive together in these tests.
constexpr uint32_t REC = 0x125900;
constexpr uint32_t FRAMES = 0x1E0000, WRECK_FRAME = 0x1E0800;
// Frames stand 8 bytes apart. The twelve that the fixture fills end well below WRECK_FRAME, so a
// wreck can be told from any animation frame.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

// Ties the value in a part's record to the list it must play and to the debris point, an offset
// from the part's position. The recoil and the smoke both receive that offset.
struct Kind {
    uint32_t kind, anim;
    int16_t debris_x, debris_y;
};
// The tests use an entry's index, &k - KINDS, to work out its frame, tile, score and damage, so
// the order matters: it must match the order in which the constructor fills the lists.
constexpr Kind KINDS[] = {
    {0x12573E, 0x12580C, 24, 16},
    {0x125756, 0x125846, 24, 24},
    {0x12576E, 0x125874, 8, 52},
    {0x125786, 0x1258AE, 16, 28},
};

class Parts : public BossTest {
protected:
    static constexpr uint32_t P = obj_addr(4, 5);

    Parts() {
        hm.put8(HEAD + 89, 0);  // the head has not ended its parts
        // Each frame shows a tile number of its own, 0x700 plus its index, so the tile drawn tells
        // which frame was chosen.
        for (uint32_t i = 0; i < 12; i++) put_tile_frame(hm, frame(i), uint16_t(0x700 + i));
        put_tile_frame(hm, WRECK_FRAME, 0x7FF);
        // Each kind's animation shows a frame of its own first.
        for (uint32_t k = 0; k < 4; k++) put_anim_list(hm, KINDS[k].anim, {{3, frame(k)}, {3, frame(k + 4)}, {-1, 0}});
        // Both sounds are set up in their plain and their alternate form, because the tests run
        // with RAM_SND_ALT at 0 and at 1.
        put_sound_commands(hm, {SOUND_SMOKE, SOUND_SMOKE + SOUND_ALT_SHIFT, SOUND_SMALL_BURST, SOUND_SMALL_BURST + SOUND_ALT_SHIFT});
    }
    // A part of `kind` on its record, started, at offset (20, -10) from the anchor.
    void part(uint32_t kind, uint16_t hp = 5, uint16_t score = 700) {
        // Record first, then the object, then the start row, which reads the record through the
        // object's parameter. The hit points of -1 and the base colour 0x44 are leftovers that the
        // start has to replace.
        put_boss_part_rec(hm, REC, {.x = 20, .y = -10, .hp = hp, .score = score, .kind = kind, .wreck = WRECK_FRAME});
        put_obj(hm, 4, 5, GameObj{}.handler(PART_START).parent(HEAD).param(REC).hp(-1).colour(3).base_colour(0x44));
        // A failure here ends only this helper; the calling test goes on with a part that was not
        // started.
        ASSERT_TRUE(call_obj_row(PART_START, P, RegsAfter::kept).done());
    }
    // The last hit came from player 2's shot (hit byte 1: the shot's owner scores).
    void shot_by_player2(int32_t damage) {
        // The row finds who scores by going from the part's +54 to the shot and from the shot to
        // its parent, the player's record. The damage is taken off at +36 here, so the row sees
        // just the hit points that remain.
        const uint32_t shot = put_obj(hm, 8, 0, GameObj{}.parent(PLAYER_RECS[1]));
        hm.put32(P + 36, hm.ram32(P + 36) - uint32_t(damage));
        hm.put8(P + 53, 1);
        hm.put32(P + 54, shot);
    }
    RowResult tick(uint32_t row, uint32_t o) { return call_obj_row(row, o, RegsAfter::kept); }
};

TEST_F(Parts, TheStartTakesOffsetsBoxHitPointsAndScoreFromItsRecord) {
    hm.put32(P + 40, 0x12345678);
    part(0x12573E, 9, 1500);
    const GameObj o = obj(P);
    EXPECT_EQ(o.handler(), BOSS_PART_MAIN);
    EXPECT_EQ(o.get<int16_t>(80), 20);
    EXPECT_EQ(o.get<int16_t>(82), -10);
    EXPECT_EQ(o.get<uint32_t>(84), 0u);
    // The helper part() names no box, so -4, -6, 12 and 14 are the defaults that put_boss_part_rec
    // writes into the record.
    EXPECT_EQ(o.box_left(), -4);
    EXPECT_EQ(o.box_top(), -6);
    EXPECT_EQ(o.box_right(), 12);
    EXPECT_EQ(o.box_bottom(), 14);
    // The record holds whole hit points in a word; the object keeps them as 16.16, which is what
    // lets a later test leave a tiny fraction over.
    EXPECT_EQ(o.hp(), fix(9));
    EXPECT_EQ(o.attack(), 0x10000);
    EXPECT_EQ(o.behaviour_timer(), 1500) << "+76: the score";
    EXPECT_EQ(o.param(), REC + 12);
    EXPECT_EQ(o.coll_flags(), 0x14);
    EXPECT_EQ(o.hit_by(), 0);
    EXPECT_EQ(o.base_colour(), 0);
}

TEST_F(Parts, EachPartKindAnimatesItsOwnListAndAnyOtherKindDeclines) {
    for (const Kind& k : KINDS) {
        part(k.kind);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(tick(BOSS_PART_MAIN, P).done()) << hex(k.kind);
        EXPECT_EQ(obj(P).frame(), frame(uint32_t(&k - KINDS))) << hex(k.kind);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{uint16_t(0x700 + (&k - KINDS))});
        // Anchor (120, 100) plus the record's offset (20, -10) gives (140, 90).
        EXPECT_EQ(obj(P).pixel_x(), 140);
        EXPECT_EQ(obj(P).pixel_y(), 90);
    }
    // Besides 0, the values are the first kind's two neighbours, 2 below and 2 above, and an
    // animation list's address. A match by range or by the wrong column of the table would accept
    // one of them.
    for (const uint32_t other : {0u, 0x12573Cu, 0x125740u, 0x12580Cu}) {
        part(other);
        EXPECT_TRUE(declined_clean(tick(BOSS_PART_MAIN, P))) << hex(other);
    }
}

TEST_F(Parts, APartWhoseAnimationNeverShowsAFrameDeclines) {
    part(0x125756);
    // The one frame in this list has duration 0 and the -1 entry follows, so stepping through it
    // never comes to a frame that lasts. The row has to give up without leaving changes behind and
    // not go round for ever.
    put_anim_list(hm, 0x125846, {{0, frame(1)}, {-1, 0}});
    EXPECT_TRUE(declined_clean(tick(BOSS_PART_MAIN, P)));
}

TEST_F(Parts, ALivePartJoinsTheListsOnlyWhileTheBossCanBeHitButAlwaysFlashesAndDraws) {
    for (const uint8_t no_hit : {uint8_t(0), uint8_t(0xFF)}) {
        part(0x12576E);
        // no_hit is set after part() because it belongs to the boss's block and not to the part;
        // the hit flash and the sprite are expected with either value.
        block().no_hit(no_hit).write(hm);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put8(P + 53, 2);
        ASSERT_TRUE(tick(BOSS_PART_MAIN, P).done());
        const std::vector<uint32_t> want = no_hit ? std::vector<uint32_t>{} : std::vector<uint32_t>{P};
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), want);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), want);
        EXPECT_EQ(obj(P).colour(), 6);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
        EXPECT_EQ(obj(P).handler(), BOSS_PART_MAIN);
    }
}

TEST_F(Parts, ADestroyedPartSpawnsOneRecoilAndOneSmokePaysOnceAndNeverJoinsTheListsAgain) {
    for (const Kind& k : KINDS) {
        SCOPED_TRACE(hex(k.kind));
        // The last case's wreck, recoil and smoke would be counted again by live(), so the pool is
        // emptied. That also removes the object in group 3, slot 0, which is therefore put back.
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        hm.put8(HEAD + 89, 0);
        // Scores up to 39700: the word is unsigned.
        const uint16_t points = uint16_t(700 + (&k - KINDS) * 13000);
        part(k.kind, 2, points);
        // The start left the base colour at 0, so without this a wreck that simply cleared its
        // colour would pass.
        hm.put8(P + 79, 0x5C);  // a base colour set after the start
        hm.put32(RAM_RANK_AUX, 1000);
        const uint32_t score_before = score(1);
        // Down to 0 for the first kind, below it by half a point more for each next.
        shot_by_player2(fix(2) + int32_t(&k - KINDS) * 0x8000);
        ASSERT_TRUE(tick(BOSS_PART_MAIN, P).done());
        const GameObj o = obj(P);
        EXPECT_EQ(o.handler(), BOSS_PART_STATE_WRECK);
        EXPECT_EQ(o.frame(), WRECK_FRAME);
        EXPECT_EQ(o.colour(), 0x5C) << "the base colour";
        EXPECT_EQ(o.hit_by(), 0);
        // The fourth kind pays 39700. Read as a signed word that would be -25836 and would lower
        // the score.
        EXPECT_EQ(score(1), score_before + points);
        EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 1000u + 76895);
        // The argument packs x in the high word and y in the low one: (24, 16) is 0x00180010. The
        // casts keep a negative offset's sign bits out of the other half.
        const uint32_t debris = uint32_t(uint16_t(k.debris_x)) << 16 | uint16_t(k.debris_y);
        // live() takes a first group and a number of groups: the recoil is looked for in group 0
        // alone, the smoke in groups 5 and 6.
        const std::vector<uint32_t> recoils = live(0, 1, BOSS_RECOIL_STATE_START), smokes = live(5, 2, BOSS_SMOKE_STATE_START);
        ASSERT_EQ(recoils.size(), 1u);
        ASSERT_EQ(smokes.size(), 1u);
        EXPECT_EQ(obj(recoils[0]).param(), debris);
        EXPECT_EQ(obj(recoils[0]).parent(), P);
        EXPECT_EQ(obj(smokes[0]).param(), debris);
        EXPECT_EQ(obj(smokes[0]).parent(), P);
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());

        // The wreck draws where the part was and pays nothing more.
        for (int f = 0; f < 3; f++) {
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            // The wreck is hit again before each draw; no score and no second recoil may come of
            // it.
            hm.put8(P + 53, 1);
            ASSERT_TRUE(tick(BOSS_PART_STATE_WRECK, P).done());
            EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x7FF});
        }
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_EQ(score(1), score_before + points);
        EXPECT_EQ(live(0, 1, BOSS_RECOIL_STATE_START).size(), 1u);
    }
}

TEST_F(Parts, HitPointsOfExactlyZeroDestroyThePartAndFullGroupsOnlyLoseTheRecoilAndSmoke) {
    part(0x125786, 1, 50);
    const uint32_t score_before = score(1);
    // 1.0 less 1.0 - 1/65536 leaves a raw value of 1. The test must look at the whole long, since
    // the integer word alone is already 0.
    shot_by_player2(fix(1) - 1);
    ASSERT_TRUE(tick(BOSS_PART_MAIN, P).done());
    EXPECT_EQ(obj(P).handler(), BOSS_PART_MAIN) << "a sixty-five-thousandth of a hit point keeps it";
    hm.put32(P + 36, fix(1));
    // With groups 0, 5 and 6 full neither object can be made. The part must still become a wreck
    // and pay its 50 points, so neither step may depend on a spawn working.
    fill_groups(0, 1);
    fill_groups(5, 2);
    shot_by_player2(fix(1));
    ASSERT_EQ(obj(P).hp(), 0);
    ASSERT_TRUE(tick(BOSS_PART_MAIN, P).done());
    EXPECT_EQ(obj(P).handler(), BOSS_PART_STATE_WRECK);
    EXPECT_EQ(score(1), score_before + 50);
}

TEST_F(Parts, TheRecoilAndTheSmokeOfADestroyedPartAndTheSmokesDebrisTakeTheirOwnGroups) {
    const uint32_t q = obj_addr(8, 3), s = obj_addr(9, 4);
    // Each lambda builds all it needs from the beginning, so it can be run more than once. The
    // part stands in group 8 and the emitter in group 9, outside groups 0, 5 and 6, where the new
    // objects are expected.
    const auto destroy = [&] {
        put_boss_part_rec(hm, REC, {.hp = 1, .kind = 0x12573E, .wreck = WRECK_FRAME});
        put_obj(hm, 8, 3, GameObj{}.handler(PART_START).parent(HEAD).param(REC));
        ASSERT_TRUE(tick(PART_START, q).done());
        // Writing 0 straight into the hit points destroys the part without a hit or a shooter; the
        // record gave no score either.
        hm.put32(q + 36, 0);
        ASSERT_TRUE(tick(BOSS_PART_MAIN, q).done());
    };
    EXPECT_EQ(landings(0, 1, BOSS_RECOIL_STATE_START, destroy), landing_groups(0, 1));
    EXPECT_EQ(landings(5, 2, BOSS_SMOKE_STATE_START, destroy), landing_groups(5, 2));
    const auto emit = [&] {
        put_obj(hm, 9, 4, GameObj{}.handler(SMOKE_EMITTER).parent(q).param(0x18100002));
        // The emitter throws only when the five low bits of its draw are 0, so the seed is picked
        // to make the first draw do so.
        hm.put32(RAM_RNG_SEED, seed_where(1, [](const std::vector<uint32_t>& d) { return (d[0] & 0x1F) == 0; }));
        ASSERT_TRUE(tick(SMOKE_EMITTER, s).done());
    };
    EXPECT_EQ(landings(5, 2, OBJ_STATE_FRAGMENT, emit), landing_groups(5, 2));
}

TEST_F(Parts, PartsAndWrecksFreeThemselvesOnceTheHeadEndsItsParts) {
    for (const uint32_t state : {BOSS_PART_MAIN, BOSS_PART_STATE_WRECK}) {
        part(0x12573E);
        // Putting the state in by hand reaches the wreck without a destruction, so no recoil or
        // smoke is made on the way.
        hm.put32(P, state);
        end_parts();
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(tick(state, P).done());
        EXPECT_TRUE(obj_is_free(hm, 4, 5)) << hex(state);
        EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
        // The flag belongs to the head and outlives the part; it is put back so that the next
        // state starts under a head whose parts still run.
        hm.put8(HEAD + 89, 0);
    }
}

// ---- recoil ---------------------------------------------------------------------------------------

TEST_F(Parts, TheRecoilPushesTheAnchor136TableUnitsAwayAndTakesItBackIn64StepsOfAFraction) {
    // A part at (90, 70) with its debris point 24 right and 16 down: (114, 86);
    // the anchor lies 6 right and 14 below it.
    const uint32_t p = put_obj(hm, 4, 5, GameObj{}.pixel_x(90).pixel_y(70));
    // x and y hold the recoil's running totals. They start with leftovers here, and the totals of
    // exactly 136 units checked below show that the start cleared them.
    const uint32_t r = put_obj(hm, 0, 0, GameObj{}.handler(BOSS_RECOIL_STATE_START).parent(p).param(0x00180010).x(-5).y(0x7777));
    const int32_t ax = fix(120) + 0x1111, ay = fix(100) + 0x2222;
    block().anchor_x(ax).anchor_y(ay).write(hm);
    ASSERT_TRUE(tick(BOSS_RECOIL_STATE_START, r).done());
    // The direction runs from the debris point to the anchor, (120 - 114, 100 - 86) = (6, 14), so
    // the boss is pushed away from the explosion.
    const uint8_t a = angle_of(6, 14);
    EXPECT_EQ(obj(r).angle(), a);
    EXPECT_EQ(obj(r).timer(), 16);
    EXPECT_EQ(obj(r).handler(), RECOIL_PUSH);

    const int32_t cx = sin_entry(a + 64), cy = sin_entry(a);
    std::vector<int32_t> steps;
    int frames = 0;
    // The bound of 20 keeps a recoil that never changes state from hanging the test; the count of
    // 16 is checked afterwards.
    for (; frames < 20 && obj(r).handler() == RECOIL_PUSH; frames++) {
        const int32_t before = block().anchor_x();
        ASSERT_TRUE(tick(RECOIL_PUSH, r).done());
        // Dividing the anchor's movement by the table entry gives back the countdown used as
        // multiplier. It runs from 16 to 1, and 16 + 15 + ... + 1 = 136 units in all.
        steps.push_back((block().anchor_x() - before) / cx);
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(steps.front(), 16);
    EXPECT_EQ(steps.back(), 1);
    EXPECT_EQ(block().anchor_x(), ax + 136 * cx);
    EXPECT_EQ(block().anchor_y(), ay + 136 * cy);
    EXPECT_EQ(obj(r).x(), 136 * cx);
    EXPECT_EQ(obj(r).y(), 136 * cy);
    // The last push reloads the countdown with 64, because the return takes one sixty-fourth of
    // the total a frame.
    EXPECT_EQ(obj(r).timer(), 64);

    for (frames = 0; frames < 70 && !obj_is_free(hm, 0, 0); frames++) ASSERT_TRUE(tick(RECOIL_RETURN, r).done());
    EXPECT_EQ(frames, 64);
    // Each step takes back the total >> 6: what the shift truncates stays.
    EXPECT_EQ(block().anchor_x(), ax + 136 * cx - 64 * ((136 * cx) >> 6));
    EXPECT_EQ(block().anchor_y(), ay + 136 * cy - 64 * ((136 * cy) >> 6));
    // A total less 64 times its value shifted right by 6 leaves its six low bits, so the anchor
    // ends up to 63/65536 of a pixel away from where it began.
    EXPECT_EQ(block().anchor_x() - ax, (136 * cx) & 63);

    // A push to the left shifts back arithmetically: -1000 >> 6 is -16, not -15.
    const uint32_t back = put_obj(hm, 0, 0, GameObj{}.handler(RECOIL_RETURN).parent(p).x(-1000).y(0x123456).timer(5));
    block().anchor_x(ax).anchor_y(ay).write(hm);
    ASSERT_TRUE(tick(RECOIL_RETURN, back).done());
    EXPECT_EQ(block().anchor_x(), ax + 16);
    // 0x123456 >> 6 is 18641, less than a third of a pixel. The step comes from the total and not
    // from the countdown, which is 5 here.
    EXPECT_EQ(block().anchor_y(), ay - (0x123456 >> 6));
    EXPECT_EQ(obj(back).timer(), 4);
    EXPECT_EQ(obj(back).x(), -1000) << "the total stays for the next step";
}

TEST_F(Parts, TheRecoilPushesAwayFromTheDebrisPointInEveryQuadrant) {
    // In the first case the debris point is (100 + 8, 90 + 4) = (108, 94), so the anchor lies (12,
    // 6) from it. In the last it is (130 - 8, 110 - 4) = (122, 106), giving (-2, -6), which is (2,
    // 6) turned by half a circle.
    struct Case {
        int16_t part_x, part_y;
        uint32_t debris;
        uint8_t angle;
    } cases[] = {
        {100, 90, 0x00080004, angle_of(12, 6)},                   // anchor right and below
        {130, 90, 0x00080004, uint8_t(64 + angle_of(6, 18))},    // left and below
        {100, 110, 0x00080004, uint8_t(192 + angle_of(14, 12))},  // right and above
        {130, 110, 0xFFF8FFFC, uint8_t(128 + angle_of(2, 6))},    // negative debris offsets
    };
    for (const Case& k : cases) {
        block().anchor_x(fix(120)).anchor_y(fix(100)).write(hm);  // the last case's push put back
        const uint32_t p = put_obj(hm, 4, 5, GameObj{}.pixel_x(k.part_x).pixel_y(k.part_y));
        const uint32_t r = put_obj(hm, 0, 0, GameObj{}.handler(BOSS_RECOIL_STATE_START).parent(p).param(k.debris));
        ASSERT_TRUE(tick(BOSS_RECOIL_STATE_START, r).done());
        EXPECT_EQ(obj(r).angle(), k.angle) << k.part_x << "," << k.part_y;
        // The first push, 16 table units along it, with the table's signs.
        const int32_t ax = block().anchor_x(), ay = block().anchor_y();
        ASSERT_TRUE(tick(RECOIL_PUSH, r).done());
        EXPECT_EQ(block().anchor_x(), ax + 16 * sin_entry(uint8_t(k.angle + 64)));
        EXPECT_EQ(block().anchor_y(), ay + 16 * sin_entry(k.angle));
    }
}

// The recoil's push and return written out in 68k over objects of unlike
// bytes: headings in every quarter, totals of either sign with fractions,
// countdowns at 16, 2, 1, 0 and 0x8000. The twins keep their registers on
// the stack, and the return frees itself through the game's free.
TEST_F(Parts, TheRecoilsPushAndReturnAgreeWithTheir68kTwins) {
    // The doubled angle indexes a table of words, and 0x027EC0 lies 0x80 bytes, or 64 entries,
    // after 0x027E40, a quarter turn. The countdown is used as multiplier before it is lowered, so
    // a countdown of 16 pushes 16 units.
    const AsmResult push = assemble(R"(
        movem.l %d0-%d2/%a1,-(%sp)
        move.w  6(%a0),%d0
        move.w  32(%a0),%d1
        add.w   %d1,%d1
        lea     0x027EC0,%a1
        move.w  (%a1,%d1.w),%d2
        muls.w  %d0,%d2
        add.l   %d2,20(%a0)
        add.l   %d2,0x40B0D2
        lea     0x027E40,%a1
        move.w  (%a1,%d1.w),%d2
        muls.w  %d0,%d2
        add.l   %d2,24(%a0)
        add.l   %d2,0x40B0D6
        move.w  6(%a0),%d0
        subq.w  #1,6(%a0)
        subq.w  #2,%d0
        cmpi.w  #0x7FFF,%d0
        bcs.s   1f
        move.w  #64,6(%a0)
        move.l  #0x11B23A,(%a0)
1:      movem.l (%sp)+,%d0-%d2/%a1
        rts
    )");
    ASSERT_TRUE(push.ok) << push.log;
    // Both totals are shifted arithmetically and taken off the anchor, and they are not changed
    // themselves. When the countdown expires the object's address goes on the stack as the
    // argument of the free routine.
    const AsmResult back = assemble(R"(
        move.l  %d0,-(%sp)
        move.l  20(%a0),%d0
        asr.l   #6,%d0
        sub.l   %d0,0x40B0D2
        move.l  24(%a0),%d0
        asr.l   #6,%d0
        sub.l   %d0,0x40B0D6
        move.w  6(%a0),%d0
        subq.w  #1,6(%a0)
        subq.w  #2,%d0
        cmpi.w  #0x7FFF,%d0
        bcs.s   1f
        move.l  %a0,-(%sp)
        jsr     0x0105EC
        addq.l  #4,%sp
1:      move.l  (%sp)+,%d0
        rts
    )");
    ASSERT_TRUE(back.ok) << back.log;
    // The two routines lie 0x400 bytes apart so that the second does not overwrite the first.
    constexpr uint32_t AT_PUSH = 0x1D8000, AT_BACK = 0x1D8400;
    hm.poke_rom_bytes(AT_PUSH, push.bytes);
    hm.poke_rom_bytes(AT_BACK, back.bytes);
        // A countdown of 0 pushes by nothing and still expires; 0x8000 multiplies as -32768 and
        // does not expire, while 0x8001 does. In the returns -65 >> 6 is -2, -64 >> 6 is -1 and 63
        // >> 6 is 0.
        struct Case {
        uint32_t row;
        uint16_t angle, timer;
        int32_t total_x, total_y;
    } cases[] = {
        {RECOIL_PUSH, 0x0017, 16, 0, 0},           {RECOIL_PUSH, 0x0053, 2, 0x00012345, -0x00054321},
        {RECOIL_PUSH, 0x00A9, 1, -0x7777, 0x1111}, {RECOIL_PUSH, 0x00E2, 0, 0x7FFF0000, 0},
        {RECOIL_PUSH, 0x0040, 0x8000, 5, -5},      {RECOIL_PUSH, 0x00C0, 0x8001, 0, 0x00400000},
        {RECOIL_RETURN, 0, 64, 0x00123456, -0x00123456}, {RECOIL_RETURN, 0, 2, -1000, 63},
        {RECOIL_RETURN, 0, 1, -64, -65},           {RECOIL_RETURN, 0, 0, 0x7FFFFFFF, int32_t(0x80000000)},
        {RECOIL_RETURN, 0, 0x8000, 0x40, 0x3F},    {RECOIL_RETURN, 0, 0x8001, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row) + " angle " + hex(k.angle) + " timer " + hex(k.timer));
        // A return whose countdown expires frees its object, so each case starts from an empty
        // pool and sets the object up anew.
        pool_all_free(hm);
        const uint32_t r = put_obj(hm, 0, 0, GameObj{}.handler(k.row).parent(P).angle(k.angle).timer(k.timer).x(k.total_x)
                                                 .y(k.total_y).param(0x00180010).speed(0x3F));
        block().anchor_x(fix(120) + 0x1111).anchor_y(fix(100) + 0x2222).write(hm);
        native_regs_t in = entry_regs();
        in.a[0] = r;
        in.d[0] = 0x13579BDF;
        const TwinResult t = twin(k.row, jmp_to(k.row == RECOIL_PUSH ? AT_PUSH : AT_BACK), StackCall{}, in);
        ASSERT_TRUE(t.interp_returned) << "the twin stopped at " << hex(t.interp.regs.pc);
        EXPECT_TRUE(t.native.done());
        EXPECT_TRUE(twins_agree(t, 16));
    }
}

// ---- wreck smoke ----------------------------------------------------------------------------------

class Smoke : public Parts {
protected:
    // Slot 3 of group 5 lies in the groups where the emitter's debris is expected, so the emitter
    // test leaves this one slot alone when it clears them.
    static constexpr uint32_t S = obj_addr(5, 3);
    Smoke() {
        // The list lasts 2 + 1 = 3 frames and then meets its end entry, so the smoke rises for
        // three calls and changes state on the fourth.
        put_anim_list(hm, SMOKE_ANIM, {{2, frame(8)}, {1, frame(9)}, {0, 0}});
        put_obj(hm, 4, 5, GameObj{}.x(fix(90) + 0x4000).y(fix(70) + 0x8000));
    }
    void start(uint32_t debris = 0x00180010) {
        put_obj(hm, 5, 3, GameObj{}.handler(BOSS_SMOKE_STATE_START).parent(P).param(debris).hp(-1).attack(-1).flip(1).zoom_y(3));
        // +58 is the position in the animation list. It starts with a leftover so that a start
        // which did not clear it would read beyond the list.
        hm.put16(S + 58, 0x77);
        ASSERT_TRUE(tick(BOSS_SMOKE_STATE_START, S).done());
    }
};

TEST_F(Smoke, TheSmokeStartsAtTheDebrisPointWithItsSoundAndClearedFields) {
    for (const uint8_t alt : {uint8_t(0), uint8_t(1)}) {
        hm.put8(RAM_SND_ALT, alt);
        put_obj(hm, 5, 3, GameObj{}.handler(BOSS_SMOKE_STATE_START).parent(P).param(0x00180010).hp(-1).flip(1));
        const RowResult r = tick(BOSS_SMOKE_STATE_START, S);
        ASSERT_TRUE(r.done());
        // The alternate sound number is the plain one plus 83: 18 becomes 101 here, and the
        // crackle's 51 becomes 134 further down.
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 101 : 18)});
        const GameObj o = obj(S);
        // The smoke starts 8 left of and 16 above the debris point: 90 + 24 - 8 = 106 and 70 + 16
        // - 16 = 70. The part's fractions, 0x4000 and 0x8000, are carried over.
        EXPECT_EQ(o.x(), fix(90 + 24 - 8) + 0x4000);
        EXPECT_EQ(o.y(), fix(70 + 16 - 16) + 0x8000);
        EXPECT_EQ(o.speed(), 6);
        EXPECT_EQ(o.hp(), 0);
        EXPECT_EQ(o.flip(), 0);
        EXPECT_EQ(o.handler(), SMOKE_RISE);
    }
}

TEST_F(Smoke, TheSmokeRisesWhileItsListRunsThenSitsOnThePartThrowingDebrisNowAndThen) {
    start(0xFFF80034);  // 8 left, 52 down
    const int32_t x0 = obj(S).x();
    for (int f = 0; f < 3; f++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(tick(SMOKE_RISE, S).done());
        // Each frame adds the speed, 6, times the table's full value to x; y is not checked here.
        EXPECT_EQ(obj(S).x(), x0 + (f + 1) * 6 * SIN_ONE);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
        EXPECT_EQ(obj(S).handler(), SMOKE_RISE);
    }
    // The list's end: the debris argument, no draw, on the part, the emitter next.
    hm.put32(RAM_RNG_SEED, seed_where(1, [](const std::vector<uint32_t>& d) { return (d[0] & 0x1F) != 0; }));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(tick(SMOKE_RISE, S).done());
    // The list's end packs the debris offset again as two signed bytes followed by the word 2: -8
    // becomes 0xF8 and 52 becomes 0x34. The emitter hands this value on to each fragment.
    EXPECT_EQ(obj(S).param(), 0xF8340002u);
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
    EXPECT_EQ(obj(S).x(), obj(P).x());
    EXPECT_EQ(obj(S).y(), obj(P).y());
    EXPECT_EQ(obj(S).handler(), SMOKE_EMITTER);
    // The emitter already takes its turn in the call that ends the list, so the seed above was
    // picked to keep it from throwing.
    EXPECT_TRUE(live(5, 2, OBJ_STATE_FRAGMENT).empty());
}

// The draws at each chance's edge: the five low bits 0 throw (0x20 too, the
// next bit up not looked at), 0x10 and 1 do not; then the four low bits 0
// crackle and 1 does not. (After a throw the generator leaves the second
// draw's five low bits below 7, so no other crackle draw can come.)
TEST_F(Smoke, TheEmitterThrowsDebrisOneFrameInThirtyTwoAndCracklesOneThrowInSixteen) {
    start();
    // The state and its argument are put in by hand, so the cases need not wait for the rise to
    // finish.
    hm.put32(S, SMOKE_EMITTER);
    hm.put32(S + 12, 0x18100002);
    hm.put32(P, 0);          // its part's state is not looked at,
    hm.put8(P + 89, 0xFF);   // nor the byte that ends a head's parts
    struct Case {
        uint32_t debris_draw, crackle_draw;
        bool debris, crackle;
    } cases[] = {{0x01, 0, false, false}, {0x10, 0, false, false}, {0x00, 0x01, true, false},
                 {0x20, 0x01, true, false}, {0x00, 0x00, true, true},  {0x20, 0x00, true, true}};
    for (const Case& k : cases) {
        for (const uint8_t alt : {uint8_t(0), uint8_t(1)}) {
            SCOPED_TRACE(hex(k.debris_draw) + " " + hex(k.crackle_draw) + (alt ? " alt" : ""));
            hm.put8(RAM_SND_ALT, alt);
            // The first draw's low six bits and, after a throw, the second's five, packed.
            const uint32_t seed = k.debris ? seed_main_for([](uint32_t s) { return (s >> 16 & 0x3F) << 8 | (step_main(s) >> 16 & 0x1F); },
                                                           k.debris_draw << 8 | k.crackle_draw)
                                           : seed_main_for([](uint32_t s) { return s >> 16 & 0x3F; }, k.debris_draw);
            // For the case 0x20 and 0x01 the value looked for is 0x2001: the first draw's six bits
            // lie above the second's. Without a throw there is no second draw, so the first is
            // matched alone.
            hm.put32(RAM_RNG_SEED, seed);
            // The last case's fragment is cleared away so that the count is this call's. The smoke
            // itself sits in one of these groups and must stay.
            for (const uint32_t g : {5u, 6u})
                for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                    if (obj_addr(g, s) != S) obj_set_free(hm, g, s, true);
            // The part is at x = 90.25, so a smoke that still finds x = 30 afterwards shows that
            // the emitter does not move it back to the part.
            hm.put32(P + 20, fix(30));
            const RowResult r = tick(SMOKE_EMITTER, S);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(obj(S).x(), fix(30));
            const std::vector<uint32_t> thrown = live(5, 2, OBJ_STATE_FRAGMENT);
            ASSERT_EQ(thrown.size(), k.debris ? 1u : 0u);
            if (k.debris) {
                EXPECT_EQ(obj(thrown[0]).param(), 0x18100002u);
                EXPECT_EQ(obj(thrown[0]).parent(), S);
            }
            const std::vector<uint8_t> crackle = k.crackle ? std::vector<uint8_t>{uint8_t(alt ? 134 : 51)} : std::vector<uint8_t>{};
            EXPECT_EQ(played(r), crackle);
            // The second draw is made only after a throw, so the generator moves on by two steps
            // or by one. A draw too many or too few would change each random choice that follows.
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), k.debris ? step_main(step_main(seed)) : step_main(seed));
            EXPECT_EQ(obj(S).handler(), SMOKE_EMITTER);
        }
    }
}

TEST_F(Smoke, BossShutdownEndsTheSmokeOnceItHasRisen) {
    start();
    // The flag is looked at only when the list ends, so a smoke that is still rising finishes its
    // animation first.
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(tick(SMOKE_RISE, S).done());
    EXPECT_FALSE(obj_is_free(hm, 5, 3)) << "still rising";
    // The two frame entries take 6 bytes each, so offset 12 is the end entry.
    hm.put16(S + 58, 12);  // on the list's end
    ASSERT_TRUE(tick(SMOKE_RISE, S).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 3));
    // The argument was packed before the smoke was freed: the end of the list is handled first and
    // the shutdown after it, in one call.
    EXPECT_EQ(obj(S).param(), 0x18100002u);

    start();
    hm.put32(S, SMOKE_EMITTER);
    // The emitter looks at the shutdown flag before it draws, so the seed must stay as it is and
    // no sound may be sent.
    const uint32_t seed = hm.ram32(RAM_RNG_SEED);
    const RowResult r = tick(SMOKE_EMITTER, S);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 5, 3));
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
    EXPECT_TRUE(r.sound_msgs.empty());
}

}  // namespace

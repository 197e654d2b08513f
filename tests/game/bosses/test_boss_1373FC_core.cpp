// The core of the boss 0x1373FC through its rows: the start, the dormant
// phases, the damage relay into the boss's hit points with its kill bonus,
// the hit sparks and the orbit of four sprites.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/fn_1387B2.h"
#include "game/bosses/hand_coded_2/fn_139FB6.h"
#include "game/core/boss_blocks.h"
#include "tests/game/bosses/boss_1373FC_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t START = 0x139FB6;
constexpr uint32_t REC = 0x1A4100;
constexpr uint16_t ORB_TILE = 0x0B1C;
constexpr uint32_t CORE = obj_addr(4, 0), SHOT_OBJ = obj_addr(7, 0);
// The core at (140, 70), its box 130..154 x 62..76.
constexpr int16_t DX = 20, DY = -30, LEFT = -10, TOP = -8, RIGHT = 14, BOTTOM = 6;
constexpr int CX = 120 + DX, CY = 100 + DY;

class Boss1373FCCore : public B1373FCTest {
protected:
    Boss1373FCCore() {
        put_tile_frame(hm, BODY_PART_PINCER_JAW, ORB_TILE);
        record(LEFT, TOP, RIGHT, BOTTOM);
        put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(REC));
        EXPECT_TRUE(step(CORE).done());
        hm.put16(B1373FC_PHASE, 11);
        hm.put16(RAM_GAME_FRAME, 100);
    }
    void record(int8_t l, int8_t t, int8_t r, int8_t b) {
        hm.poke_rom16(REC, uint16_t(DX));
        hm.poke_rom16(REC + 2, uint16_t(DY));
        hm.poke_rom_bytes(REC + 4, {uint8_t(l), uint8_t(t), uint8_t(r), uint8_t(b)});
    }
    // A hit of `damage` by a shot of `kind` of player 1 at (150, 60), its
    // box 148..156 x 57..65; or by the ship of player 0 (hit_by 2).
    void hit(int32_t damage, uint8_t kind = 0, uint8_t hit_by = 1) const {
        put_obj(hm, 7, 0, GameObj{}.handler(0x0C0000).parent(PLAYER_RECS[1]).player_index(kind).pixel_x(150)
                              .pixel_y(60).box_left(-2).box_right(6).box_top(-3).box_bottom(5));
        hm.put32(CORE + 36, uint32_t(-damage));
        hm.put8(CORE + 53, hit_by);
        hm.put32(CORE + 54, hit_by == 2 ? PLAYER_RECS[0] : SHOT_OBJ);
    }
    void boss_hp(int32_t hp) const { hm.put32(RAM_HAND_BOSS.hp, uint32_t(hp)); }
    int32_t boss_hp() const { return block().hp(); }
};

TEST_F(Boss1373FCCore, TheStartTakesItsOffsetAndBoxFromTheRecord) {
    put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(REC).coll_flags(0x41).hp(77).angle(0x1234));
    put_obj(hm, 3, 31, GameObj{});  // the record before, its bytes not 0
    hm.put32(CORE + 84, 0x55556666);
    const RowResult r = run(START, CORE);
    ASSERT_TRUE(r.done());
    const GameObj o = obj(CORE);
    EXPECT_EQ(o.handler(), BOSS_CORE_STATE);
    EXPECT_EQ(s16(CORE + 80), DX);
    EXPECT_EQ(s16(CORE + 82), DY);
    EXPECT_EQ(hm.ram32(CORE + 84), 0u);
    EXPECT_EQ(o.box_left(), LEFT);
    EXPECT_EQ(o.box_top(), TOP);
    EXPECT_EQ(o.box_right(), RIGHT);
    EXPECT_EQ(o.box_bottom(), BOTTOM);
    EXPECT_EQ(o.param(), REC + 8);
    EXPECT_EQ(o.coll_flags(), 0x10);
    EXPECT_EQ(o.angle(), 0) << "both orbit phases";
    EXPECT_EQ(o.hp(), 0);
    EXPECT_EQ(o.attack(), fix(1));
    EXPECT_TRUE(writes_only(r, {{CORE, CORE + OBJ_SIZE - 1}}));
}

TEST_F(Boss1373FCCore, ItLiesDormantUpToPhase10AndGoesWithItsParent) {
    for (const int16_t phase : {10, -1}) {  // the phase a signed word
        SCOPED_TRACE(phase);
        hm.put16(B1373FC_PHASE, uint16_t(phase));
        hit(0x10000, 0);
        const RowResult r = run(BOSS_CORE_STATE, CORE);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(r.ram.empty());
    }
    hm.put8(END_CHECK + B1373FC_DEATH_FLAG, 0x20);
    ASSERT_TRUE(run(BOSS_CORE_STATE, CORE).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 0));
}

// Placed at the anchor plus its offset; four orbs at x + 3 T[a] / 2048 - 24
// and y + T[b] / 4096 - 20, a stepping by 51 and b by 32; the phases move on
// by 1 and 2; the parent's colour; in both collision lists.
TEST_F(Boss1373FCCore, AwakeItOrbitsFourSpritesAroundItself) {
    hm.put8(CORE + 32, 250);
    hm.put8(CORE + 33, 200);
    put_obj(hm, 3, 0, obj(END_CHECK).colour(0x2A));
    native_regs_t in = entry_regs();
    in.a[0] = CORE;
    const RowResult r = call_row(BOSS_CORE_STATE, StackCall{}, in);
    ASSERT_TRUE(r.done());
    const std::vector<SpriteDrawn> s = drawn_sprites(hm);
    ASSERT_EQ(s.size(), 4u);
    for (uint32_t i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const uint8_t a = uint8_t(250 + 51 * i), b = uint8_t(200 + 32 * i);
        EXPECT_EQ(s[i].tile, ORB_TILE);
        EXPECT_EQ(s[i].x, CX + ((3 * sin_entry(a)) >> 11) - 24);
        EXPECT_EQ(s[i].y, CY + (sin_entry(b) >> 12) - 20);
    }
    const GameObj o = obj(CORE);
    EXPECT_EQ(o.pixel_x(), CX);
    EXPECT_EQ(o.pixel_y(), CY);
    EXPECT_EQ(hm.ram8(CORE + 32), 251);
    EXPECT_EQ(hm.ram8(CORE + 33), 202);
    EXPECT_EQ(o.colour(), 0x2A);
    EXPECT_EQ(o.frame(), BODY_PART_PINCER_JAW);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), (std::vector<uint32_t>{CORE}));
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), (std::vector<uint32_t>{CORE}));
    EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR)) << "the last orb's draw";
    EXPECT_EQ(r.regs.d[0] >> 16, uint32_t(s[3].x));

    // An orb frame the sprite list cannot take (a 0 x 0 grid) declines the
    // frame, a hit relayed before it undone.
    hm.poke_rom32(BODY_PART_PINCER_JAW, 0);
    boss_hp(fix(50));
    hit(0x10000, 0);
    EXPECT_TRUE(declined_clean(step(CORE)));
}

// Kind 1 reaches the boss as an eighth, kinds above 1 as a sixteenth, the
// bomb bit ignored; the hit that takes the raw hit points to 0 or below
// pays 100000 once, later hits stay in the core.
TEST_F(Boss1373FCCore, HitsAreRelayedIntoTheBossHitPointsByShotKind) {
    struct Case {
        const char* what;
        int32_t hp;
        uint8_t kind;
        int32_t damage, hp_after, left_in_core;
        uint32_t paid;
    } cases[] = {
        {"kind 0 in full", fix(50), 0, 0x40000, fix(50) - 0x40000, 0, 0},
        {"kind 1 an eighth", fix(50), 1, 0x40000, fix(50) - 0x8000, 0, 0},
        {"kind 2 a sixteenth", fix(50), 2, 0x40000, fix(50) - 0x4000, 0, 0},
        {"kind 4 in full", fix(50), 4, 0x40000, fix(50) - 0x40000, 0, 0},
        {"kind 5 an eighth", fix(50), 5, 0x40000, fix(50) - 0x8000, 0, 0},
        {"kind 6 a sixteenth", fix(50), 6, 0x40000, fix(50) - 0x4000, 0, 0},
        {"to 0 pays", fix(1), 0, 0x10000, 0, 0, 100000},
        {"below 0 pays", fix(1), 0, 0x30000, -0x20000, 0, 100000},
        {"a fraction above 0 does not", fix(1) + 1, 0, 0x10000, 1, 0, 0},
        {"from a fraction to 0 pays", 1, 0, 1, 0, 0, 100000},
        {"none left: kept in the core", 0, 0, 0x10000, 0, -0x10000, 0},
        {"below 0: kept in the core", -5, 0, 0x10000, -5, -0x10000, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        boss_hp(k.hp);
        hit(k.damage, k.kind);
        ASSERT_TRUE(step(CORE).done());
        EXPECT_EQ(boss_hp(), k.hp_after);
        EXPECT_EQ(obj(CORE).hp(), k.left_in_core);
        EXPECT_EQ(score(1), k.paid);
        EXPECT_EQ(obj(CORE).hit_by(), 0);
        EXPECT_EQ(obj(CORE).handler(), BOSS_CORE_STATE);
    }
}

// A shot's spark at the middle of the overlap of the two boxes: x
// (148 + 154) / 2, y (62 + 65) / 2; the parent flashes with the core.
TEST_F(Boss1373FCCore, AShotsSparkGoesToTheMiddleOfTheBoxesOverlap) {
    block().spark_slot(0, spark(5, 5)).spark_slot(2, 0x00000123).write(hm);
    hit(0x10000, 1);
    ASSERT_TRUE(step(CORE).done());
    const HandBossBlock b = block();
    EXPECT_EQ(b.spark_slot(0), spark(5, 5));
    EXPECT_EQ(b.spark_slot(1), spark(151 - 120, 63 - 100));
    EXPECT_EQ(b.spark_slot(2), 0x00000123u) << "the scan stopped at slot 1";
    EXPECT_EQ(b.spark_obj(), 0u) << "a pause since the last spark: the object is not recorded";
    EXPECT_EQ(b.spark_frame(), 100);
    EXPECT_EQ(hm.ram8(END_CHECK + 53), 1);
    EXPECT_EQ(obj(CORE).hit_by(), 0);

    // A shot whose box starts below the core's: the overlap's top is the shot's.
    block().spark_slot(1, 0).write(hm);
    hm.put16(RAM_GAME_FRAME, 102);
    hit(0x10000, 1);
    hm.put16(SHOT_OBJ + 24, 66);  // its box 63..71
    ASSERT_TRUE(step(CORE).done());
    EXPECT_EQ(block().spark_slot(1), spark(151 - 120, (63 + 71) / 2 - 100));

    // With bit 1 of its collision flags set the parent still flashes, but no
    // spark is made and the throttle's words stay as they were.
    block().spark_slot(2, 0).spark_frame(90).write(hm);
    hm.put16(RAM_GAME_FRAME, 104);
    hm.put8(END_CHECK + 53, 0);
    hit(0x10000, 1);
    hm.put8(CORE + 52, 0x12);
    ASSERT_TRUE(step(CORE).done());
    EXPECT_EQ(block().spark_slot(2), 0u);
    EXPECT_EQ(block().spark_frame(), 90);
    EXPECT_EQ(hm.ram8(END_CHECK + 53), 1);
    EXPECT_EQ(obj(CORE).hit_by(), 0);
}

// A ship, a bomb or a hitter of kind 6: y drawn first, each the draw's
// unsigned remainder by the box side.
TEST_F(Boss1373FCCore, AShipsSparkGoesToARandomPointOfTheBox) {
    struct Case {
        uint8_t kind, hit_by;
    } cases[] = {{0, 2}, {6, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.kind));
        block().spark_slot(0, 0).write(hm);
        const uint32_t seed = 0x13572468;
        hm.put32(RAM_RNG_SEED, seed);
        hit(0x10000, k.kind, k.hit_by);
        if (k.hit_by == 2) hm.put8(PLAYER_RECS[0] + 34, k.kind);
        ASSERT_TRUE(step(CORE).done());
        const std::vector<uint32_t> d = draws(seed, 2);
        const int y = CY + TOP + uint16_t(d[0]) % (BOTTOM - TOP);
        const int x = CX + LEFT + uint16_t(d[1]) % (RIGHT - LEFT);
        EXPECT_EQ(block().spark_slot(0), spark(x - 120, y - 100));
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(seed)));
    }
}

// What a random spark point in a box of no width or height gives is left
// open; such a box runs its frame when no random point is made (an overlap
// spark, a throttled hit) or when the box is not empty.
TEST_F(Boss1373FCCore, ABoxOfNoWidthMattersOnlyToARandomSparkPoint) {
    struct Case {
        int8_t l, t, r, b;
        uint8_t hit_by;
        bool throttled;
    } cases[] = {
        {4, -8, 4, 6, 1, false},
        {4, -8, 4, 6, 2, true},
        {-10, -8, 14, 6, 2, false},
        {2, 3, 14, 20, 2, false},  // every side past the position: the box is not empty
        {6, -8, 14, 6, 2, false},  // left and bottom alike: the box is not empty
        {0, -8, 14, 6, 2, false},  // left 0: the box is not empty
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.l) + " " + std::to_string(k.t) + (k.throttled ? " throttled" : ""));
        record(k.l, k.t, k.r, k.b);
        put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(REC));
        ASSERT_TRUE(step(CORE).done());
        block().spark_slot(0, 0).spark_obj(k.throttled ? CORE : 0).spark_frame(99).spark_count(0).write(hm);
        hit(0x10000, 0, k.hit_by);
        ASSERT_TRUE(step(CORE).done());
        EXPECT_EQ(block().spark_slot(0) != 0, !k.throttled);
    }
}

TEST_F(Boss1373FCCore, WithEverySlotInUseNoSparkIsMade) {
    HandBossBlock b = block();
    for (uint32_t i = 0; i < 8; i++) b.spark_slot(i, spark(int(i), 0, i));
    b.write(hm);
    hit(0x10000, 1);
    ASSERT_TRUE(step(CORE).done());
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(block().spark_slot(i), spark(int(i), 0, i)) << i;
    EXPECT_EQ(block().spark_count(), 0);
}

}  // namespace

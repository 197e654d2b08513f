// The arcing rock, the smoke-puff emitter and the spark emitter through their
// rows: the rock's delay, path and end, the radius clamp and angle wrap, the
// puffs alternating sides, and the sparks' chance, spread and fall.
#include <string>
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/fn_10E494.h"
#include "game/enemies/stage_enemies_3/rock_emitters.h"
#include "game/core/sounds.h"
#include "native/tq_game_ram.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

constexpr uint32_t ROCK = 0x10E494, PUFFER_START = 0x10E5C8;
constexpr uint32_t SPARKER = 0x10E818, SPARK_START = 0x10E872, SPARK = 0x10E8B4;
constexpr uint32_t SPARK_ANIMS = 0x10E8E6;
constexpr uint32_t FRAMES = 0x0E0000, ANIMS = 0x0E5000;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

constexpr uint32_t OBJ = obj_addr(9, 0), PARENT = obj_addr(7, 0);
constexpr uint32_t W = work_block(9, 0);

class RockEmitters : public GroundTest {
protected:
    RockEmitters() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), uint16_t(0x300 + i));
        put_mover(hm, ROM_PIECE_RECORD, {.hp = 7, .attack = 1});
        put_behaviour(hm, ROCK_LEFT_PUFF_ANIM, {{2, 0x0001, frame(1), 0}}, -1);
        put_behaviour(hm, ROCK_RIGHT_PUFF_ANIM, {{2, 0x0002, frame(2), 0}}, -1);
        for (uint32_t i = 0; i < 8; i++) {
            hm.poke_rom32(SPARK_ANIMS + 4 * i, ANIMS + 0x20 * i);
            put_behaviour(hm, ANIMS + 0x20 * i, {{3, uint16_t(0x10 + i), frame(8 + i), 0x00030000}}, 0);
        }
        hm.put32(RAM_SCROLL_VEL, 0x00010000);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
    }
    // A rock flying with the integer parts of its angles and radius, no rates.
    void rock(uint8_t state, uint16_t a1, uint16_t radius, uint16_t a2, uint16_t a3, int16_t y = 200) {
        put_obj(hm, 9, 0, GameObj{}.handler(ROCK).param(W).timer_byte(state).pos_x(fix(120)).pos_y(fix(y))
                              .frame(frame(3)).aux(2));
        const uint16_t whole[4] = {a1, radius, a2, a3};
        for (uint32_t i = 0; i < 4; i++) {
            hm.put32(W + 8 + 8 * i, uint32_t(whole[i]) << 16);
            hm.put32(W + 12 + 8 * i, 0);
        }
        hm.put32(RAM_SCROLL_VEL, 0);
        hm.put32(RAM_SCROLL_VEL_Y, 0);
    }
    void parent(uint8_t state) {
        put_obj(hm, 7, 0, GameObj{}.timer_byte(state).pos_x(fix(100)).pos_y(fix(150)).x(fix(90)).y(fix(80)));
    }
};

TEST_F(RockEmitters, RowsAreRegisterRowsOfTheSubsystem) {
    expect_fn_rows({ROCK, PUFFER_START, ROCK_STATE_PUFF_EMITTER, ROCK_STATE_LEFT_PUFF_START, ROCK_STATE_LEFT_PUFF, ROCK_STATE_RIGHT_PUFF_START, ROCK_STATE_RIGHT_PUFF, SPARKER, SPARK_START, SPARK}, 9);
}

TEST(Wrap360, AnglesStayWithinOneTurn) {
    struct Case {
        uint32_t angle, increment, want;
    };
    const Case cases[] = {
        {350u << 16, 20u << 16, 10u << 16},
        {10u << 16, uint32_t(-(20 << 16)), 350u << 16},
        {0, 0xFFFF8000, (359u << 16) | 0x8000},
        {359u << 16, 0xFFFF, (359u << 16) | 0xFFFF},
        {359u << 16, 0x10000, 0},
        {100u << 16, 0x18000, (101u << 16) | 0x8000},
    };
    for (const Case& k : cases) EXPECT_EQ(wrap360(k.angle, k.increment), k.want) << hex(k.angle) << " " << hex(k.increment);
}

TEST_F(RockEmitters, TheRockWaitsItsDelayThenStartsItsCompanionWithASound) {
    put_sound_commands(hm, {SOUND_FIRE, SOUND_FIRE + SOUND_ALT_SHIFT});
    rock(1, 0, 0, 0, 0);
    hm.put32(RAM_SCROLL_VEL, 0x00010000);
    ASSERT_TRUE(run_fn(ROCK, OBJ).done());
    EXPECT_EQ(obj(OBJ).aux(), 1);
    EXPECT_EQ(obj(OBJ).pos_x(), fix(119));
    EXPECT_EQ(obj(OBJ).x(), fix(119));
    const RowResult r = run_fn(ROCK, OBJ);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_FIRE});
    EXPECT_EQ(obj(OBJ).timer_byte(), 2);
    const std::vector<uint32_t> c = live_in(9, ROCK_STATE_COMPANION);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(r.regs.d[0], c[0]);

    // With group 9 full the companion goes to group 10; the sound is the
    // other set's while that is on.
    pool_all_free(hm);
    rock(1, 0, 0, 0, 0);
    hm.put8(OBJ + 35, 1);
    fill_group(9);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult alt = run_fn(ROCK, OBJ);
    hm.put8(RAM_SND_ALT, 0);
    EXPECT_EQ(played(alt), std::vector<uint8_t>{SOUND_FIRE + SOUND_ALT_SHIFT});
    EXPECT_EQ(live(10, ROCK_STATE_COMPANION).size(), 1u);

    // A delay at 0 has 256 frames to go: the byte is counted to 0, not to 1 or less.
    pool_all_free(hm);
    rock(1, 0, 0, 0, 0);
    hm.put8(OBJ + 35, 0);
    const RowResult zero = run_fn(ROCK, OBJ);
    ASSERT_TRUE(zero.done());
    EXPECT_TRUE(played(zero).empty());
    EXPECT_EQ(obj(OBJ).aux(), 0xFF);
    EXPECT_EQ(obj(OBJ).timer_byte(), 1);
    EXPECT_TRUE(live_in(9, ROCK_STATE_COMPANION).empty());

    rock(3, 0, 0, 0, 0);
    EXPECT_TRUE(declined_clean(run_fn(ROCK, OBJ)));
    rock(2, 0, 0, 0, 0);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    const uint8_t flags = hm.ram8(OBJ + OBJ_FLAGS);
    ASSERT_TRUE(run_fn(ROCK, OBJ).done());
    EXPECT_EQ(obj(OBJ).timer_byte(), 0);
    EXPECT_EQ(hm.ram8(OBJ + OBJ_FLAGS), flags) << "the state is a byte";
    EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1);
}

// At 179 degrees between angles 1 and 2 the first term lifts the rock 1.75
// pixels (its whole word -2); the second term turns that word to +2 and
// takes the rock 2 pixels down along 270, to 0.25 below the anchor line.
TEST_F(RockEmitters, ARockWhosePathIsNotAboveItsAnchorEndsWithoutBeingDrawn) {
    const struct {
        uint16_t a1;
        uint32_t x;  // the path's x, as D0 leaves it
    } cases[] = {
        {0, uint32_t(fix(100))},
        {179, 2u * uint32_t(dir_entry(50, 179)) + 2u * uint32_t(dir_entry(1, 270))},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.a1);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        rock(2, k.a1, 100, 0, 0);
        const RowResult r = run_fn(ROCK, OBJ);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1);
        EXPECT_EQ(obj(OBJ).timer_byte(), 0);
        EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
        EXPECT_EQ(r.regs.d[0], k.x);
    }
}

// Paths that come back exactly to the anchor line (V = 0), one for each way
// the fourth angle is made: a2 + 270 below 360, a2 + 270 at 360 and above
// (wrapped), and a2 + 90 when a1 - a2 is 180 or more. Each path's first term
// lifts the rock by its radius or not at all and its second term takes back
// exactly that, so a fourth angle one degree off, or left at 360, leaves the
// rock above the line. The entries past the tables are other data.
TEST_F(RockEmitters, TheSecondTermsAngleWrapsWithinOneTurn) {
    hm.poke_rom32(MOVE_DIR_X1 + 4 * DIR_ENTRIES, 0xFF00FF00);
    hm.poke_rom32(MOVE_DIR_X50 + 4 * DIR_ENTRIES, 0xFF00FF00);
    const struct {
        uint16_t a1, a2;
    } cases[] = {{90, 0}, {180, 90}, {270, 180}, {0, 90}};
    for (const auto& k : cases) {
        rock(2, k.a1, 100, k.a2, 0);
        const RowResult r = run_fn(ROCK, OBJ);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1) << k.a1 << " " << k.a2;
        EXPECT_EQ(r.regs.d[0], 0u) << k.a1 << " " << k.a2;
    }
}

TEST_F(RockEmitters, TheRockRisesOnItsPathWithTheSixteenBitTurnsOfTheGame) {
    // Angle 1 at 60 lifts the rock 86.6 pixels; angle 3 at 90 cancels the
    // second term exactly (its offset of 87 less 87), so the path is the first.
    rock(2, 60, 100, 0, 90);
    RowResult r = run_fn(ROCK, OBJ);
    ASSERT_TRUE(r.done());
    const uint32_t v = 2u * uint32_t(dir_entry(50, 60 + DIR_Y_OFFSET));
    ASSERT_LT(int32_t(v), 0);
    EXPECT_EQ(obj(OBJ).pixel_y(), 200 + int16_t(v >> 16));
    EXPECT_EQ(obj(OBJ).timer_byte(), 2);
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x303});
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{OBJ});
    EXPECT_EQ(r.regs.d[1] >> 16, v & 0xFFFF) << "the path's low word above the draw's";
    EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
    // A grid frame's draw sets the whole of D1, the path's word with it.
    put_grid_frame(hm, frame(3), 3, 2, 0x340);
    rock(2, 60, 100, 0, 90);
    r = run_fn(ROCK, OBJ);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0xFFFFu);
    EXPECT_EQ(r.regs.d[1], 0x0002FFFFu);
    EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
    EXPECT_EQ(obj(OBJ).pixel_y(), 200 + int16_t(v >> 16));

    // At angle 1 = 166 the rock plays its sound, the other set's while that is on.
    put_sound_commands(hm, {SOUND_IMPACT, SOUND_IMPACT + SOUND_ALT_SHIFT});
    for (const bool alt : {false, true}) {
        rock(2, 166, 100, 180, 0);
        hm.put8(RAM_SND_ALT, alt ? 1 : 0);
        r = run_fn(ROCK, OBJ);
        hm.put8(RAM_SND_ALT, 0);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 36 + 83 : 36)});
        EXPECT_EQ(obj(OBJ).pixel_y(), 199);
    }
    // The angle is taken after this frame's turn: from 165 it plays, from 166 not.
    for (const auto& [a1, sounds] : {std::pair<uint16_t, bool>{165, true}, {166, false}}) {
        SCOPED_TRACE(a1);
        rock(2, a1, 100, 180, 0);
        hm.put32(W + 12, 0x00010000);
        r = run_fn(ROCK, OBJ);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(W + 8), a1 + 1);
        EXPECT_EQ(played(r).size(), sounds ? 1u : 0u);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).empty(), false) << "drawn";
    }
}

// A frame too large for the sprite list is the one thing that declines the
// rows that draw: the rock at its crest before its sound, a puff or a spark
// on the frame its animation shows; the same frame as one tile draws.
TEST_F(RockEmitters, AFrameTooLargeForTheSpriteListDeclinesEachDrawBeforeAnySound) {
    put_sound_commands(hm, {SOUND_IMPACT});
    const struct {
        const char* what;
        uint32_t start, row, obj;
    } cases[] = {
        {"rock", 0, ROCK, OBJ},
        {"left puff", ROCK_STATE_LEFT_PUFF_START, ROCK_STATE_LEFT_PUFF, OBJ},
        {"right puff", ROCK_STATE_RIGHT_PUFF_START, ROCK_STATE_RIGHT_PUFF, OBJ},
        {"spark", SPARK_START, SPARK, obj_addr(5, 0)},
    };
    for (const auto& k : cases) {
        for (const bool oversized : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (oversized ? " oversized" : ""));
            pool_all_free(hm);
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            if (k.row == ROCK) {
                rock(2, 166, 100, 180, 0);
            } else {
                put_obj(hm, 7, 0, GameObj{}.x(fix(130)).y(fix(100)));
                put_obj(hm, k.obj == OBJ ? 9 : 5, 0, GameObj{}.handler(k.start).parent(PARENT).x(fix(100)).y(fix(50)));
                ASSERT_TRUE(run_fn(k.start, k.obj).done());
            }
            const uint32_t f = obj(k.obj).frame();
            if (oversized) put_grid_frame(hm, f, 0, 0, 0x300);  // 65536 x 65536 cells
            else put_tile_frame(hm, f, 0x3FF);
            const RowResult r = run_fn(k.row, k.obj);
            if (oversized) {
                EXPECT_TRUE(declined_clean(r));
                EXPECT_TRUE(r.sound_msgs.empty());
            } else {
                ASSERT_TRUE(r.done());
                EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x3FF});
                EXPECT_EQ(played(r).size(), k.row == ROCK ? 1u : 0u);
            }
        }
    }
}

// Each frame the anchor moves against the scroll and the three angles turn by
// their rates, wrapping within one turn.
TEST_F(RockEmitters, TheAnchorFollowsTheScrollAndTheAnglesTurnByTheirRates) {
    rock(2, 60, 100, 0, 90);
    hm.put32(RAM_SCROLL_VEL, 0x00018000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
    const struct {
        uint32_t at;  // the angle's long in the work block; its rate follows it
        uint32_t angle, rate, want;
    } angles[] = {
        {W + 8, 60u << 16, 0x00028000, (62u << 16) | 0x8000},
        {W + 24, 359u << 16, 3u << 16, 2u << 16},
        {W + 32, 90u << 16, uint32_t(-(91 << 16)), 359u << 16},
    };
    for (const auto& k : angles) {
        hm.put32(k.at, k.angle);
        hm.put32(k.at + 4, k.rate);
    }
    ASSERT_TRUE(run_fn(ROCK, OBJ).done());
    for (const auto& k : angles) EXPECT_EQ(hm.ram32(k.at), k.want) << hex(k.at);
    EXPECT_EQ(obj(OBJ).pos_x(), fix(120) - 0x18000);
    EXPECT_EQ(obj(OBJ).pos_y(), fix(200) - 0x8000);
}

TEST_F(RockEmitters, TheRadiusStaysWithin0And4095HoweverLongItsRateActs) {
    struct Case {
        uint32_t radius, rate, want;
    };
    const Case cases[] = {
        {3u << 16, uint32_t(-(5 << 16)), 0},
        {4090u << 16, 10u << 16, (4095u << 16)},
        {4095u << 16, 0x8000, (4095u << 16) | 0x8000},
        {(4090u << 16) | 0x4001, 10u << 16, (4095u << 16) | 0x4001},
        {5u << 16, 0x8000, (5u << 16) | 0x8000},
    };
    for (const Case& k : cases) {
        rock(2, 0, 0, 0, 0);
        hm.put32(W + 16, k.radius);
        hm.put32(W + 20, k.rate);
        ASSERT_TRUE(run_fn(ROCK, OBJ).done());
        EXPECT_EQ(hm.ram32(W + 16), k.want) << hex(k.radius) << " " << hex(k.rate);
    }
}

TEST_F(RockEmitters, ThePuffEmitterReleasesALeftPuffAtOnceThenAlternates) {
    parent(1);
    put_obj(hm, 9, 0, GameObj{}.handler(PUFFER_START).parent(PARENT));
    RowResult r = run_fn(PUFFER_START, OBJ);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(OBJ).aux(), 1);
    EXPECT_EQ(obj(OBJ).hp(), fix(7));
    EXPECT_EQ(r.regs.a[1], ROM_PIECE_RECORD + 28);
    EXPECT_EQ(obj(OBJ).handler(), ROCK_STATE_PUFF_EMITTER);

    // A draw of 0x66: the bit above the mask set.
    uint16_t seed = seed_drawing(0x66);
    hm.put16(RAM_RNG3_SEED, seed);
    const uint8_t gap = uint8_t((byte_draw(seed) & 3) + 3);
    r = run_fn(ROCK_STATE_PUFF_EMITTER, OBJ);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.a[1], PARENT);
    EXPECT_EQ(obj(OBJ).pixel_x(), 132);
    EXPECT_EQ(obj(OBJ).pixel_y(), 105);
    EXPECT_EQ(obj(OBJ).player_index(), 0xFF);
    EXPECT_EQ(obj(OBJ).aux(), gap);
    ASSERT_EQ(live_in(9, ROCK_STATE_LEFT_PUFF_START).size(), 1u);
    EXPECT_EQ(r.regs.d[0], live_in(9, ROCK_STATE_LEFT_PUFF_START)[0]);
    for (uint8_t f = 1; f < gap; f++) ASSERT_TRUE(run_fn(ROCK_STATE_PUFF_EMITTER, OBJ).done());
    EXPECT_TRUE(live_in(9, ROCK_STATE_RIGHT_PUFF_START).empty());
    ASSERT_TRUE(run_fn(ROCK_STATE_PUFF_EMITTER, OBJ).done());
    EXPECT_EQ(live_in(9, ROCK_STATE_RIGHT_PUFF_START).size(), 1u);

    // With group 9 full the puff goes to group 10.
    fill_group(9);
    hm.put8(OBJ + 35, 1);
    ASSERT_TRUE(run_fn(ROCK_STATE_PUFF_EMITTER, OBJ).done());
    EXPECT_EQ(live(10, ROCK_STATE_LEFT_PUFF_START).size(), 1u);
    // A countdown found at 0 has 255 frames to go: no puff, the side kept.
    hm.put8(OBJ + 35, 0);
    ASSERT_TRUE(run_fn(ROCK_STATE_PUFF_EMITTER, OBJ).done());
    EXPECT_EQ(obj(OBJ).aux(), 255);
    EXPECT_EQ(obj(OBJ).player_index(), 0xFF);
    EXPECT_EQ(live(10, ROCK_STATE_LEFT_PUFF_START).size() + live(10, ROCK_STATE_RIGHT_PUFF_START).size(), 1u);

    parent(0);
    ASSERT_TRUE(run_fn(ROCK_STATE_PUFF_EMITTER, OBJ).done());
    EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1);
}

TEST_F(RockEmitters, PuffsStartBesideTheEmitterDriftApartAndEndWhenTheirAnimationHolds) {
    struct Side {
        uint32_t start, main, anim;
        int dx;
        int32_t drift;
        uint16_t attr;
    };
    const Side sides[] = {{ROCK_STATE_LEFT_PUFF_START, ROCK_STATE_LEFT_PUFF, ROCK_LEFT_PUFF_ANIM, 4, -75000, 1}, {ROCK_STATE_RIGHT_PUFF_START, ROCK_STATE_RIGHT_PUFF, ROCK_RIGHT_PUFF_ANIM, -4, 75000, 2}};
    for (const Side& k : sides) {
        SCOPED_TRACE(hex(k.start));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 7, 0, GameObj{}.x(fix(130)).y(fix(100)));
        put_obj(hm, 9, 0, GameObj{}.handler(k.start).parent(PARENT));
        RowResult r = run_fn(k.start, OBJ);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(OBJ).behaviour(), k.anim);
        EXPECT_EQ(obj(OBJ).hp(), fix(7)) << "set up from the shared record";
        EXPECT_EQ(obj(OBJ).colour(), 92);
        EXPECT_EQ(obj(OBJ).pixel_x(), 130 + k.dx);
        EXPECT_EQ(obj(OBJ).y(), fix(100));
        EXPECT_EQ(r.regs.d[0] & 0xFFFF, k.attr);
        EXPECT_EQ(obj(OBJ).flip(), k.attr) << "the animation's, set after the set-up clears the byte";
        EXPECT_EQ(r.regs.a[1], PARENT);
        EXPECT_EQ(obj(OBJ).handler(), k.main);
        r = run_fn(k.main, OBJ);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR)) << "the draw's";
        EXPECT_EQ(obj(OBJ).x(), fix(130 + k.dx) - 0x10000 + k.drift);
        EXPECT_EQ(obj(OBJ).y(), fix(100) - 0x8000);
        EXPECT_EQ(obj(OBJ).handler(), k.main) << "shown while its animation runs";
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{uint16_t(0x300 + k.attr)});
        ASSERT_TRUE(run_fn(k.main, OBJ).done());
        EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1) << "two frames shown, then the hold";
    }
}

// A frame without a spark leaves the draw's whole result in D0: the byte in
// the low word, the product's bits above 16 in the high word.
TEST_F(RockEmitters, TheSparkEmitterDropsASparkOnADrawOf90OrLess) {
    for (const uint8_t draw : {uint8_t(90), uint8_t(91)}) {
        SCOPED_TRACE(int(draw));
        pool_all_free(hm);
        parent(1);
        put_obj(hm, 9, 0, GameObj{}.handler(SPARKER).parent(PARENT));
        // A seed whose product reaches past 16 bits.
        uint16_t seed = 0xC000;
        while (uint8_t(uint16_t(seed * 5 + 1) >> 8) != draw) seed++;
        hm.put16(RAM_RNG3_SEED, seed);
        const RowResult r = run_fn(SPARKER, OBJ);
        ASSERT_TRUE(r.done());
        const std::vector<uint32_t> sparks = live_in(5, SPARK_START);
        ASSERT_EQ(sparks.size(), draw <= 90 ? 1u : 0u);
        if (draw <= 90) {
            EXPECT_EQ(obj(sparks[0]).pixel_x(), 90 + 48);
            EXPECT_EQ(obj(sparks[0]).pixel_y(), 80 + 16);
            EXPECT_EQ(r.regs.a[1], sparks[0]);
            EXPECT_EQ(r.regs.d[0], sparks[0]) << "the spawn's result";
        } else {
            EXPECT_EQ(r.regs.d[0], ((uint32_t(seed) * 5 + 1) & 0xFFFF0000) | draw);
        }
    }
    // With group 5 full the spark goes to group 6.
    pool_all_free(hm);
    fill_group(5);
    parent(1);
    put_obj(hm, 9, 0, GameObj{}.handler(SPARKER).parent(PARENT));
    hm.put16(RAM_RNG3_SEED, seed_drawing(0));
    ASSERT_TRUE(run_fn(SPARKER, OBJ).done());
    EXPECT_EQ(live(6, SPARK_START).size(), 1u);
    // With group 6 full as well there is none, and D0 says so.
    fill_group(6);
    hm.put16(RAM_RNG3_SEED, seed_drawing(0));
    native_regs_t entry;
    const RowResult none = run_fn(SPARKER, OBJ, &entry);
    ASSERT_TRUE(none.done());
    EXPECT_EQ(none.regs.d[0], 0xFFFFFFFFu);
    EXPECT_EQ(none.regs.a[1], entry.a[1]) << "A1 names a spark only when there is one";
    EXPECT_EQ(live(6, SPARK_START).size(), 1u);

    parent(0);
    ASSERT_TRUE(run_fn(SPARKER, OBJ).done());
    EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1);
}

// The first draw picks one of eight animations by its low three bits, the
// second the spread by its low six: the last animation with the rightmost
// spread, and the one before it with the leftmost.
TEST_F(RockEmitters, ASparkTakesARandomAnimationAndSpreadAndFallsByItsFramesSpeed) {
    // The bits above the masks: set in the first draw of the first case and
    // in the second draw of the second.
    const struct {
        uint32_t anim, spread, above;
    } cases[] = {{7, 0x3F, 0x0800}, {6, 0x00, 0x0040}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.anim);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 5, 0, GameObj{}.handler(SPARK_START).x(fix(100)).y(fix(50)));
        const uint32_t spark = obj_addr(5, 0);
        uint16_t seed = seed_byte_for([](uint16_t s) { return (s >> 8 & 15) << 8 | (step_byte(s) >> 8 & 0x7F); },
                                      (k.anim << 8 | k.spread) + k.above);
        hm.put16(RAM_RNG3_SEED, seed);
        const uint32_t d1 = byte_draw(seed), d2 = byte_draw(seed);
        RowResult r = run_fn(SPARK_START, spark);
        ASSERT_TRUE(r.done());
        const int16_t dx = int16_t(k.spread - 32);
        EXPECT_EQ(obj(spark).behaviour(), ANIMS + 0x20 * k.anim);
        EXPECT_EQ(obj(spark).pixel_x(), 100 + dx);
        EXPECT_EQ(r.regs.d[0], (d2 & 0xFFFF0000) | uint16_t(dx)) << "the second draw's high word under the offset";
        EXPECT_EQ(r.regs.a[1], SPARK_ANIMS + 4 * k.anim + 8);
        EXPECT_EQ(r.regs.a[2], work_block(5, 0));
        EXPECT_EQ(obj(spark).colour(), 92);
        EXPECT_EQ(obj(spark).handler(), SPARK);
        EXPECT_EQ(d1 & 7, k.anim);

        hm.put32(spark + 24, fix(228));
        const uint16_t timer = obj(spark).behaviour_timer();
        r = run_fn(SPARK, spark);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR)) << "the draw's";
        EXPECT_EQ(obj(spark).behaviour_timer(), timer - 1) << "its animation steps";
        EXPECT_EQ(obj(spark).y(), fix(231) - 0x8000);
        EXPECT_EQ(obj(spark).x(), fix(99 + dx));
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{uint16_t(0x308 + k.anim)});
        ASSERT_TRUE(run_fn(SPARK, spark).done());
        EXPECT_EQ(obj(spark).handler(), OBJ_DYING1) << "past y 231";
    }
    // It falls 3 less the scroll's half pixel: landing on y 231 it stays, on 232 it ends.
    for (const auto& [y, ends] : {std::pair<int32_t, bool>{fix(228) + 0x8000, false}, {fix(229) + 0x8000, true}}) {
        put_obj(hm, 5, 0, GameObj{}.handler(SPARK).x(fix(100)).y(y).behaviour(ANIMS).behaviour_timer(3).frame(frame(8)));
        hm.put32(obj_addr(5, 0) + 104, 0x00030000);
        ASSERT_TRUE(run_fn(SPARK, obj_addr(5, 0)).done());
        EXPECT_EQ(obj(obj_addr(5, 0)).pixel_y(), ends ? 232 : 231);
        EXPECT_EQ(obj(obj_addr(5, 0)).handler(), ends ? OBJ_DYING1 : SPARK);
    }
}

}  // namespace

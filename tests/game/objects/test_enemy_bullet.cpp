// The enemy bullet, the fire routine with its permission and aim, and the
// small routines beside them, through their rows: the vortex's decline, the
// ends of a bullet, the fire window's edges and the rank's sign, the tilt
// clamp, the wave spawner's period and the shrinking exit.
#include "game/enemies/stage_enemies_3/obj_10252E.h"
#include "game/objects/enemy_bullet.h"

#include <algorithm>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_game_ram.h"
#include "tests/game/core/alt_sound_fixture.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/game/objects/object_rows.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t FIRE_ROW = 0x0D5E56, TILT_ROW = 0x0D5B70, WAVE_ROW = 0x11BC6E;
constexpr uint32_t PART_ANIM_ROW = 0x18BF46;

// Rank fire word n: negative for odd n.
constexpr uint16_t fire_word(uint32_t n) { return uint16_t(n % 2 ? 0x8000 | n : 0x0100 + n); }

class EnemyBullet : public ObjectRowTest {
protected:
    const uint32_t bullet = obj_addr(9, 2);

    EnemyBullet() {
        put_coll_list(hm, COLL_HAZARDS, {});
        put_obj(hm, 9, 2, GameObj().handler(CARRIER_STATE_ENEMY_BULLET).flags(OBJ_OFFSCREEN_CHECK).hp(0x10000).frame(frame_rec(3))
                              .x(0x00648000).y(0x00500000).pos_x(0x00648000).pos_y(0x00500000)
                              .world_x(0x00014000).world_y(int32_t(0xFFFF8000)).counter(3));
        hm.put16(bullet + BULLET_TEST_DX, 4);
        hm.put16(bullet + BULLET_TEST_DY, 6);
    }
    GameObj rec() const { return GameObj::at(hm, bullet); }
    void set_terrain(uint16_t px, uint16_t py) {
        const uint32_t index = (py >> 3) * 640 + (px >> 3);
        hm.put8(COLL_TERRAIN_BITS + index / 8, uint8_t(0x80 >> (index % 8)));
    }
};

TEST_F(EnemyBullet, FliesAgainstTheVerticalScrollAndBlinksOneFrameInFour) {
    struct Frame {
        uint8_t blink, colour;
    };
    const Frame frames[] = {{2, 0}, {1, 0}, {4, 0x42}, {3, 0}};
    int32_t x = 0x00648000, y = 0x00500000;
    for (const Frame& f : frames) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_coll_list(hm, COLL_HAZARDS, {});
        const RowResult r = call_obj(CARRIER_STATE_ENEMY_BULLET, bullet);
        ASSERT_TRUE(r.done());
        x += 0x00014000;
        y += int32_t(0xFFFF8000) - int32_t(SCROLL_Y);  // only the vertical scroll is taken out
        EXPECT_EQ(rec().pos_x(), x);
        EXPECT_EQ(rec().pos_y(), y);
        EXPECT_EQ(rec().x(), x);
        EXPECT_EQ(rec().y(), y);
        EXPECT_EQ(rec().counter(), f.blink);
        EXPECT_EQ(rec().colour(), f.colour);
        EXPECT_EQ(rec().handler(), CARRIER_STATE_ENEMY_BULLET);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{bullet});
        EXPECT_EQ(hm.ram16(SPRITE_START), 0x0103);
        EXPECT_EQ(hm.ram16(SPRITE_START + 4), uint16_t(x >> 16));
        EXPECT_TRUE(writes_only(r, {{bullet, bullet + tq_test::OBJ_SIZE - 1},
                                    {COLL_HAZARDS.start, COLL_HAZARDS.start + 3},
                                    {COLL_HAZARDS.end_ptr, COLL_HAZARDS.end_ptr + 3},
                                    {SPRITE_START, SPRITE_START + 15},
                                    {RAM_SPRITE_PTR, RAM_SPRITE_PTR + 3}}));
    }
}

TEST_F(EnemyBullet, TheVortexHandsTheOnScreenFramesToTheInterpreter) {
    struct Case {
        int16_t x;
        uint8_t bomb_state;
        bool declined;
    };
    const Case cases[] = {{-11, 2, false}, {-10, 2, true}, {284, 2, true}, {285, 2, false}, {100, 1, false}};
    for (const Case& k : cases) {
        hm.put8(RAM_BOMB_STATE, k.bomb_state);
        hm.put16(bullet + OBJ_X, uint16_t(k.x));
        hm.put16(bullet + OBJ_POS_X, 100);  // flies on screen whatever its drawn place
        const RowResult r = call_obj(CARRIER_STATE_ENEMY_BULLET, bullet);
        if (k.declined) EXPECT_TRUE(declined_clean(r)) << k.x;
        else EXPECT_TRUE(r.done()) << k.x;
    }
}

TEST_F(EnemyBullet, EndsShotDownFirstThenOffScreenThenOnTerrain) {
    // Shot down far off screen: the impact comes first, before any move.
    hm.put32(bullet + 36, 0);
    hm.put32(bullet + OBJ_POS_X, 0x02000000);
    RowResult r = call_obj(CARRIER_STATE_ENEMY_BULLET, bullet);
    ASSERT_TRUE(r.done());
    const uint32_t impact = obj_addr(9, 0);
    EXPECT_EQ(GameObj::at(hm, impact).handler(), IMPACT_SMALL);
    EXPECT_EQ(GameObj::at(hm, impact).parent(), bullet);
    EXPECT_EQ(GameObj::at(hm, impact).param(), 0u);
    EXPECT_EQ(rec().handler(), OBJ_DYING1);
    EXPECT_EQ(rec().pos_x(), 0x02000000);
    // With group 9 full the impact goes on into group 10.
    put_obj(hm, 9, 2, GameObj::at(hm, bullet).handler(CARRIER_STATE_ENEMY_BULLET));
    fill_group(hm, 9);
    ASSERT_TRUE(call_obj(CARRIER_STATE_ENEMY_BULLET, bullet).done());
    EXPECT_EQ(GameObj::at(hm, obj_addr(10, 0)).handler(), IMPACT_SMALL);
    EXPECT_EQ(GameObj::at(hm, obj_addr(10, 0)).parent(), bullet);
    EXPECT_TRUE(obj_is_free(hm, 11, 0));
    pool_all_free(hm);
    obj_set_free(hm, 9, 2, false);

    // The stage's end takes the same way.
    put_obj(hm, 9, 2, GameObj::at(hm, bullet).handler(CARRIER_STATE_ENEMY_BULLET).hp(1).pos_x(0x00648000));
    obj_set_free(hm, 9, 0, true);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    ASSERT_TRUE(call_obj(CARRIER_STATE_ENEMY_BULLET, bullet).done());
    EXPECT_FALSE(obj_is_free(hm, 9, 0));
    hm.put8(RAM_GAME_FLAGS, 0);

    // Off screen: dies where it was drawn, no impact.
    put_obj(hm, 9, 2, GameObj::at(hm, bullet).handler(CARRIER_STATE_ENEMY_BULLET).pos_x(0x01BF0000));
    obj_set_free(hm, 9, 0, true);
    r = call_obj(CARRIER_STATE_ENEMY_BULLET, bullet);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().handler(), OBJ_DYING1);
    EXPECT_EQ(rec().x(), 0x00648000);
    EXPECT_TRUE(obj_is_free(hm, 9, 0));

    // Terrain under the test point (pixel + (4, 6)) after the move.
    put_obj(hm, 9, 2, GameObj::at(hm, bullet).handler(CARRIER_STATE_ENEMY_BULLET).flags(OBJ_OFFSCREEN_CHECK).pos_x(0x00648000).pos_y(0x00500000));
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    set_terrain(101 + 4, 79 + 6);
    r = call_obj(CARRIER_STATE_ENEMY_BULLET, bullet);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().handler(), OBJ_DYING1);
    EXPECT_EQ(rec().pixel_x(), 101);
    EXPECT_EQ(rec().pixel_y(), 79);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START);
}

// ---- the fire routine --------------------------------------------------------------

class FireRoutine : public ObjectRowTest {
protected:
    const uint32_t enemy = obj_addr(3, 0);
    uint32_t player = PLAYER_RECS[0];

    FireRoutine() {
        rom_geometry(hm);
        rom_words(hm, ROM_FIRE_CHANCE, 32, fire_word);
        const int16_t window[] = {16, 300, 8, 220};
        rom_words(hm, ROM_FIRE_WINDOW, 4, [&](uint32_t i) { return uint16_t(window[i]); });
        // Box sums differ (4 and 8), so a swapped box shows in the centres.
        put_obj(hm, 3, 0, GameObj().pixel_x(200).pixel_y(100).box_left(-8).box_right(12).box_top(-6).box_bottom(10));
        set_rank(0);
        in_play({});
    }
    void set_rank(uint32_t n) { hm.put8(RAM_RANK_BYTE, uint8_t(8 * n + 3)); }
    void in_play(const std::vector<std::pair<int16_t, int16_t>>& at) {
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, uint16_t(at.size()));
        for (uint32_t i = 0; i < at.size(); i++) {
            PlayerRec p;
            p.pixel_x(at[i].first).pixel_y(at[i].second).box_left(2).box_right(6).box_top(0).box_bottom(4);
            hm.put32(RAM_PLAYERS_IN_PLAY + 4 * i, put_player(hm, i, p));
        }
    }
    // Whether the call loosed a shot, and its parameter.
    bool fired(uint32_t* param = nullptr) {
        const RowResult r = call_obj(FIRE_ROW, enemy);
        EXPECT_TRUE(r.done());
        const bool shot = !obj_is_free(hm, 9, 0);
        if (shot && param) *param = GameObj::at(hm, obj_addr(9, 0)).param();
        obj_set_free(hm, 9, 0, true);
        return shot;
    }
};

TEST_F(FireRoutine, APlayerWithinEightyPixelsOnBothAxesHoldsTheFire) {
    // Centre offsets: x_enemy - x_player - 2 and y_enemy - y_player - 0.
    struct Case {
        int16_t px, py;
        bool shot;
    };
    const Case cases[] = {
        {200 - 2 - 80, 100, false}, {200 - 2 + 80, 100, false}, {200 - 2 - 81, 100, true},
        {200 - 2 + 81, 100, true},  {200, 100 - 80, false},      {200, 100 + 81, true},
        {200, 100 + 80, false},     {200, 100 - 81, true},
    };
    for (const Case& k : cases) {
        in_play({{k.px, k.py}});
        EXPECT_EQ(fired(), k.shot) << k.px << "," << k.py;
    }
    // Any near player of the list holds it.
    in_play({{0, 0}, {200, 100}});
    EXPECT_FALSE(fired());
}

TEST_F(FireRoutine, FiresOnlyFromInsideTheWindowAtARankWithANonNegativeWord) {
    // The enemy's box centre is its pixel position + (2, 2).
    struct Case {
        int16_t cx, cy;
        uint32_t rank;
        bool shot;
    };
    const Case cases[] = {
        {16, 100, 0, true},  {15, 100, 0, false}, {300, 100, 0, true}, {301, 100, 0, false},
        {100, 8, 0, true},   {100, 7, 0, false},  {100, 220, 0, true}, {100, 221, 0, false},
        {100, 100, 2, true}, {100, 100, 1, false}, {100, 100, 31, false},
    };
    for (const Case& k : cases) {
        hm.put16(enemy + OBJ_X, uint16_t(k.cx - 2));
        hm.put16(enemy + OBJ_Y, uint16_t(k.cy - 2));
        set_rank(k.rank);
        EXPECT_EQ(fired(), k.shot) << k.cx << "," << k.cy << " rank " << k.rank;
    }
    // The rank word's sign alone decides, at either side of 0 and of 0x8000.
    hm.put16(enemy + OBJ_X, 98);
    hm.put16(enemy + OBJ_Y, 98);
    set_rank(9);
    for (const auto& [word, shot] : {std::pair<uint16_t, bool>{0x0000, true}, {0xFFFF, false}, {0x7FFF, true}, {0x8000, false}}) {
        hm.poke_rom16(ROM_FIRE_CHANCE + 2 * 9, word);
        EXPECT_EQ(fired(), shot) << hex(word);
    }
}

TEST_F(FireRoutine, TheShotIsAimedFromSixteenPixelsInAtTheTargetsBoxCentre) {
    // Target box centre (px + 4, py + 2); the aim starts at (216, 116).
    struct Case {
        int16_t px, py;
        uint32_t aim;
    };
    const Case cases[] = {{212, 200, 64}, {50, 114, 128}, {212, 10, 192}, {400, 114, 0}};
    for (const Case& k : cases) {
        PlayerRec p;
        p.pixel_x(k.px).pixel_y(k.py).box_left(2).box_right(6).box_top(0).box_bottom(4);
        hm.put32(RAM_TARGET_PLAYER, put_player(hm, 1, p));
        uint32_t param = 0;
        ASSERT_TRUE(fired(&param));
        EXPECT_EQ(param, 0x01010000u | k.aim << 8) << k.px << "," << k.py;
    }
    hm.put32(RAM_TARGET_PLAYER, 0);
    uint32_t param = 0;
    ASSERT_TRUE(fired(&param));
    EXPECT_EQ(param, 0x01018000u);
    EXPECT_EQ(GameObj::at(hm, obj_addr(9, 0)).handler(), SHOT_STATE_AT_PARENT);
}

// The shot takes group 9, then group 10, and no group past them.
TEST_F(FireRoutine, TheShotTakesGroupNineThenTen) {
    hm.put32(OBJ_FREE_BITS + 4 * 9, 0);
    ASSERT_TRUE(call_obj(FIRE_ROW, enemy).done());
    EXPECT_FALSE(obj_is_free(hm, 10, 0));
    EXPECT_EQ(GameObj::at(hm, obj_addr(10, 0)).handler(), SHOT_STATE_AT_PARENT);

    hm.put32(OBJ_FREE_BITS + 4 * 10, 0);
    const uint32_t group11 = hm.ram32(OBJ_FREE_BITS + 4 * 11);
    ASSERT_TRUE(call_obj(FIRE_ROW, enemy).done());
    EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 4 * 11), group11);
}

TEST_F(FireRoutine, TheUncalledRankTestComparesWithTheMeanOfItsArguments) {
    // Rank word 0x0104 at rank 4; 0x8005 at rank 5.
    struct Case {
        uint32_t rank;
        int16_t a, b;
        uint32_t want;
    };
    const Case cases[] = {{4, 0x0104, 0x0104, 1}, {4, 0x0104, 0x0106, 0}, {4, 0x0100, 0x0107, 1},
                          {4, 0x7000, 0x7000, 1},  // the sum wraps to -8192 in 16 bits
                          {5, -0x4000, -0x4000, 0}};
    for (const Case& k : cases) {
        set_rank(k.rank);
        uint32_t got = 2;
        capture([&] { got = Enemy_0CC306(&ctx, k.a, k.b); });
        EXPECT_EQ(got, k.want) << k.rank << " " << k.a << " " << k.b;
    }
}

// ---- tilt step, wave spawner, part animation switch -------------------------------------

TEST_F(FireRoutine, TiltStepPullsTowardOneAndAHalfAndClampsItsFrame) {
    rom_longs(hm, ROM_TILT_FRAMES, 4, [](uint32_t i) { return frame_rec(10 + i); });
    struct Case {
        uint32_t tilt;
        int32_t drive;
        uint32_t after;
        uint32_t frame;
    };
    const Case cases[] = {
        {0x3F000, -0x40000, 0x3B900, 3},   // 0x4F000 pulled to 0x4B900, clamped keeping the fraction
        {0x18000, 0, 0x18000, 1},          // at rest
        {0x20000, 0x40000, 0x10800, 1},    // 0x10000 pulled up a sixteenth of 0x8000
        {0x00000, 0x40000, 0x02800, 0},    // 0xFFFF0000 pulled to 0xFFFF2800: negative, fraction kept
    };
    for (const Case& k : cases) {
        hm.put32(enemy + OBJ_POS_X, k.tilt);
        hm.put32(enemy + TILT_DRIVE, uint32_t(k.drive));
        const RowResult r = call_obj(TILT_ROW, enemy);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(enemy + OBJ_POS_X), k.after) << hex(k.tilt);
        EXPECT_EQ(GameObj::at(hm, enemy).frame(), frame_rec(10 + k.frame)) << hex(k.tilt);
        EXPECT_TRUE(writes_only(r, {{enemy + OBJ_FRAME, enemy + OBJ_FRAME + 3}, {enemy + OBJ_POS_X, enemy + OBJ_POS_X + 3}}));
    }
}

TEST_F(FireRoutine, WaveSpawnerSendsOneMemberPerPlayerOnItsRankedPeriod) {
    struct Case {
        uint16_t rank, frame;
        bool spawn;
        uint32_t d0;  // when nothing spawns
    };
    const Case cases[] = {
        {0, 374, false, 374},  {0, 375, true, 0},  {0, 751, false, 2u << 16 | 1},  // period 375
        {128, 250, true, 0},   {255, 125, true, 0}, {255, 126, false, 1u << 16 | 1},
        {384, 77, true, 0},    // a period of 0 is taken as 1
        {385, 0x8000, false, 0x8000},  // 384 - 385 wraps: period 63999, and a remainder of 0x8000 is not 0
    };
    in_play({{0, 0}, {10, 10}});
    for (const Case& k : cases) {
        pool_all_free(hm);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        native_regs_t regs = entry_regs();
        regs.a[0] = enemy;
        const StackCall stack;
        const RowResult r = call_row(WAVE_ROW, stack, regs);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_EQ(!obj_is_free(hm, 0, 0), k.spawn) << k.rank << " " << k.frame;
        if (k.spawn) {
            for (uint32_t i = 0; i < 2; i++) {
                const GameObj m = GameObj::at(hm, obj_addr(0, i));
                EXPECT_EQ(m.handler(), OBJ_STATE_WAVE_MEMBER);
                EXPECT_EQ(m.parent(), enemy);
                EXPECT_EQ(m.param(), PLAYER_RECS[i]);
            }
            EXPECT_TRUE(obj_is_free(hm, 1, 0)) << "group 0 only";
        } else {
            native_regs_t want = returned_regs(stack, regs);
            want.d[0] = k.d0;
            EXPECT_TRUE(same_regs(r.regs, want));
            EXPECT_TRUE(r.ram.empty());
        }
    }
}

class PartAnimSwitch : public ObjectRowTest {
protected:
    static constexpr uint32_t PART = 0x40A100, REC = 0x1C2000, LIST_A = 0x1C2100, LIST_B = 0x1C2200;
    const uint32_t obj = obj_addr(3, 4);

    PartAnimSwitch() {
        hm.put32(PART + 4, REC);
        hm.poke_rom32(REC + 30, frame_rec(1));
        hm.poke_rom32(REC + 34, 0x1C2300);
        hm.poke_rom32(REC + 38, 0x1C2304);
        hm.poke_rom32(0x1C2300, LIST_A);
        hm.poke_rom32(0x1C2304, LIST_B);
        // Timed lists of type 0: {type, then {frames, frame}}.
        hm.poke_rom16(LIST_A, 0);
        hm.poke_rom16(LIST_A + 2, 5);
        hm.poke_rom32(LIST_A + 4, frame_rec(7));
        hm.poke_rom16(LIST_B, 0);
        hm.poke_rom16(LIST_B + 2, 9);
        hm.poke_rom32(LIST_B + 4, frame_rec(8));
        put_obj(hm, 3, 4, GameObj().param(PART).frame(frame_rec(1)).anim_type(4).anim_timer(0xFFFE).anim_list(0x1D0000));
    }
    RowResult run(uint16_t pick) {
        hm.put16(SB_MOVE_BITS, pick);
        native_regs_t regs = entry_regs();
        regs.a[0] = obj;
        const StackCall stack;
        RowResult r = call_row(PART_ANIM_ROW, stack, regs);
        if (r.done()) {
            native_regs_t want = returned_regs(stack, regs);
            want.d[0] = 0;
            EXPECT_TRUE(same_regs(r.regs, want));
        }
        return r;
    }
    GameObj rec() const { return GameObj::at(hm, obj); }
};

TEST_F(PartAnimSwitch, TheBossWordPicksAListStartedAtTheTriggerFrame) {
    struct Case {
        uint16_t pick;
        uint32_t list;
        uint16_t timer;
        uint32_t frame;
    };
    const Case cases[] = {{0x1000, LIST_A, 5, frame_rec(7)}, {0x3000, LIST_A, 5, frame_rec(7)}, {0x2000, LIST_B, 9, frame_rec(8)}};
    for (const Case& k : cases) {
        put_obj(hm, 3, 4, rec().frame(frame_rec(1)).anim_type(4).anim_timer(0xFFFE).speed(0x3C3C));
        const RowResult r = run(k.pick);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().anim_type(), 0);
        EXPECT_EQ(rec().speed(), 0x3C3C) << "the type is a word";
        EXPECT_EQ(rec().anim_list(), k.list + 2);
        EXPECT_EQ(rec().anim_timer(), k.timer);
        EXPECT_EQ(rec().frame(), k.frame);
    }
}

TEST_F(PartAnimSwitch, OtherwiseOnlyAStoppedTimerIsReset) {
    // Neither bit: a negative timer becomes 0, nothing else moves.
    RowResult r = run(0x0800);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().anim_timer(), 0);
    EXPECT_TRUE(writes_only(r, {{obj + OBJ_ANIM_TIMER, obj + OBJ_ANIM_TIMER + 1}}));
    // The test is the word's sign: 0x8000 is reset, 0x7FFF and 1 run on.
    for (const uint16_t timer : {uint16_t(0x8000), uint16_t(0x7FFF), uint16_t(1)}) {
        SCOPED_TRACE(hex(timer));
        hm.put16(obj + OBJ_ANIM_TIMER, timer);
        r = run(0x0800);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().anim_timer(), timer & 0x8000 ? 0 : timer);
    }
    // A part away from its trigger frame keeps its list.
    hm.put32(obj + OBJ_FRAME, frame_rec(2));
    r = run(0x1000);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(r.ram.empty());
    // A list of a type the native controller does not start declines.
    hm.put32(obj + OBJ_FRAME, frame_rec(1));
    hm.poke_rom16(LIST_A, 13);
    EXPECT_TRUE(declined_clean(run(0x1000)));
}

// ---- shrinking exit and free state ---------------------------------------------------------

class ShrinkExit : public EffectTest {
protected:
    static constexpr uint32_t SCRIPT = 0x1C4000, GRID = 0x1C4800, LIST = 0x1C4900;
    const uint32_t obj = obj_addr(4, 1);

    ShrinkExit() {
        put_alt_sound_commands(hm);
        put_grid_frame(hm, GRID, 2, 3, 0x0600);  // 2 down, 3 across
        script_entry(0x17921A, 0xFFFF, 0);       // wait for ever
        // A timed list of type 0 whose step keeps showing the grid.
        hm.poke_rom16(LIST, 9);
        hm.poke_rom32(LIST + 2, GRID);
        put_obj(hm, 4, 1, GameObj().handler(OBJ_STATE_SHRINK_EXIT).frame(GRID).world_pixel_x(150).world_pixel_y(90)
                              .script(SCRIPT).script_timer(0xFFFF).anim_list(LIST).anim_timer(4).anim_type(0));
    }
    void script_entry(uint32_t op, uint16_t frames, uint16_t o1) {
        hm.poke_rom32(SCRIPT, op);
        hm.poke_rom16(SCRIPT + 4, frames);
        hm.poke_rom16(SCRIPT + 6, o1);
        hm.poke_rom16(SCRIPT + 8, 0xFFFF);
    }
    int run(RowResult* out = nullptr) {
        int result = 0;
        const RowResult r = capture([&] { result = Obj_17C700_Tick(&ctx, obj); });
        if (out) *out = r;
        return result;
    }
    GameObj rec() const { return GameObj::at(hm, obj); }
};

TEST_F(ShrinkExit, ShrinksSixteenAStepKeptCentredAndIsFreedAtTwoForty) {
    struct Frame {
        uint8_t zoom;
        int16_t x, y;
    };
    // x = 150 + ((3 x 16 x zoom) as a word >> 9) - 24; y = 90 + ((2 x 16 x zoom) >> 9) - 16.
    const Frame frames[] = {{16, 150 + 1 - 24, 90 + 1 - 16}, {32, 150 + 3 - 24, 90 + 2 - 16}, {240, 150 + 22 - 24, 90 + 15 - 16}};
    hm.put32(obj, 0x17C662);  // entered through the other row: the state is its own again after
    for (const Frame& f : frames) {
        hm.put8(obj + OBJ_ZOOM, uint8_t(f.zoom - 16));
        hm.put8(obj + OBJ_ZOOM + 1, uint8_t(f.zoom - 16));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        EXPECT_EQ(run(), 1);
        EXPECT_EQ(rec().zoom_x(), f.zoom);
        EXPECT_EQ(rec().zoom_y(), f.zoom);
        EXPECT_EQ(rec().pixel_x(), f.x) << int(f.zoom);
        EXPECT_EQ(rec().pixel_y(), f.y) << int(f.zoom);
        EXPECT_EQ(rec().handler(), OBJ_STATE_SHRINK_EXIT);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 6u);
    }
    EXPECT_EQ(rec().anim_timer(), 1);  // the type-0 tick counted down

    // A frame 4 down and 9 across: 9 x 16 x 240 passes 0x7FFF and still counts
    // as a positive word; 4 x 16 x 240 >> 9 is 30.
    constexpr uint32_t WIDE = 0x1C4A00;
    put_grid_frame(hm, WIDE, 4, 9, 0x0700);
    put_obj(hm, 4, 1, rec().frame(WIDE).zoom_y(224).zoom_x(224).anim_timer(4));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(rec().pixel_x(), 150 + 67 - 72);
    EXPECT_EQ(rec().pixel_y(), 90 + 30 - 32);
    for (const auto& [zy, zx] : {std::pair{240, 0}, std::pair{0, 240}}) {
        put_obj(hm, 4, 1, rec().zoom_y(uint8_t(zy)).zoom_x(uint8_t(zx)));
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(obj_is_free(hm, 4, 1));
    }
    put_obj(hm, 4, 2, GameObj());
    capture([&] { Obj_D609A_Tick(&ctx, obj_addr(4, 2)); });
    EXPECT_TRUE(obj_is_free(hm, 4, 2));
}

TEST_F(ShrinkExit, DeclinesBeforeTheScriptsSoundWhenTheAnimationOrScriptCannotRun) {
    script_entry(0x179276, 0xFFFF, 5);  // a sound step
    RowResult r;
    ASSERT_EQ(run(&r), 1);
    EXPECT_EQ(r.sound_msgs.size(), 2u) << "the sound plays on a frame that completes";

    put_obj(hm, 4, 1, rec().anim_type(3));  // a type whose tick the controller leaves to the game
    EXPECT_EQ(run(&r), -1);
    EXPECT_TRUE(r.sound_msgs.empty());
    EXPECT_TRUE(r.mmio.empty());

    put_obj(hm, 4, 1, rec().anim_type(0));
    script_entry(0x170000, 0xFFFF, 5);  // a step the walker does not know
    EXPECT_EQ(run(&r), -1);
    EXPECT_TRUE(r.mmio.empty());

    constexpr uint32_t HUGE_FRAME = 0x1C4A00;
    hm.poke_rom32(HUGE_FRAME, 0x00400041);  // 64 rows of 65 cells: a draw that declines
    put_obj(hm, 4, 1, rec().frame(HUGE_FRAME));
    script_entry(0x179276, 0xFFFF, 5);
    EXPECT_EQ(run(&r), -1);
    EXPECT_TRUE(r.mmio.empty());
}

TEST(EnemyBulletRows, FiveRowsOfSubsystemFive) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    for (uint32_t addr : {CARRIER_STATE_ENEMY_BULLET, FIRE_ROW, TILT_ROW, WAVE_ROW, PART_ANIM_ROW}) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 5u) << hex(addr);
    }
}

}  // namespace

// The hanging press, its rods and the burst emitter through their rows: the
// trigger, the lowering onto terrain and the raising with its engine sound,
// the drawing of columns and head cells, the rods' points and the fall, the
// vortex wreck, the caps, and the emitter's bursts.
#include <set>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_3/hanging_press.h"
#include "game/core/obj_init.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_3/obj_10DBD8.h"
#include "game/objects/obj_0D936A.h"
#include "game/objects/obj_0DBDA2.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t PRESS_FIRST = 0x10DBD8, ROD_START = 0x10E178,
                   EMITTER = 0x10E316;
constexpr uint32_t TOP = 0x10E11E, LOWER = 0x10E13C, WRECK = 0x10E15A, ROD_REC = 0x10E28C,
                   ROD_FRAME = 0x10E2C4;
constexpr uint32_t FRAMES = 0x0E0000;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x100 + i); }

constexpr uint32_t P = obj_addr(7, 0), LEFT = obj_addr(8, 0), RIGHT = obj_addr(8, 1), EMIT = obj_addr(7, 1);
constexpr uint32_t LEFT_COL = obj_addr(11, 30), RIGHT_COL = obj_addr(11, 31);

class Press : public GroundTest {
protected:
    Press() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), tile(i));
        // Head cells: top row frames 0-2, lower row 3-5, wreck 6-8; columns 9 and 10.
        for (uint32_t k = 0; k < 9; k++) {
            const uint32_t rec = TOP + 10 * k;  // the nine records lie one after the other
            hm.poke_rom16(rec, uint16_t(0x50 + k));
            hm.poke_rom32(rec + 2, frame(k));
            hm.poke_rom32(rec + 6, 0xD0000000 + k);
        }
        for (uint32_t n = 0; n < 4; n++) hm.poke_rom32(PRESS_SCORE_BY_RODS + 4 * n, 100 * (n + 1) + n);
        put_mover(hm, ROD_REC, {.hp = 2});
        hm.poke_rom16(ROD_FRAME, 0x0061);
        hm.poke_rom32(ROD_FRAME + 2, frame(11));
        hm.poke_rom32(ROD_FRAME + 6, 0xABCD0001);
        // Each with the one played in its place while the alternative set is on.
        put_sound_commands(hm, {SOUND_ENGINE, SOUND_LANDING, SOUND_BREAK_UP, SOUND_FIRE, SOUND_ENGINE + 83, SOUND_LANDING + 83, SOUND_BREAK_UP + SOUND_ALT_SHIFT, SOUND_FIRE + SOUND_ALT_SHIFT});
        clear_terrain(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(0).pixel_y(200));
    }
    // A press at pixel (x, y) with one middle cell, its reference point 24 to
    // the right, its right column 40 to the right.
    void press(uint8_t state, uint16_t lowered = 0, int16_t x = 100, int16_t y = 40) {
        // No rod gone (+7), the landing sound not yet played (+32).
        put_obj(hm, 7, 0, GameObj{}.handler(PRESS_STATE_MAIN).timer_byte(state).flags(0).move_op(0).pos_x(fix(x)).pos_y(fix(y))
                              .item(1));
        hm.put16(P + 66, lowered);
        hm.put16(P + 68, 56);
        hm.put16(P + 72, 24);
        hm.put16(P + 76, uint16_t(-40));
        hm.put32(P + 96, LEFT_COL);
        hm.put32(P + 100, RIGHT_COL);
        put_obj(hm, 11, 30, GameObj{}.frame(frame(9)));
        put_obj(hm, 11, 31, GameObj{}.frame(frame(10)));
    }
    GameObj obj_at(uint32_t a) const { return obj(a); }
    uint8_t state() const { return hm.ram8(P + 6); }
    uint16_t lowered() const { return hm.ram16(P + 66); }
};

TEST_F(Press, RowsAreOfTheSubsystem) { expect_obj_rows({PRESS_FIRST, PRESS_STATE_MAIN, ROD_START, PRESS_STATE_ROD_MAIN, EMITTER}, 9); }

TEST_F(Press, AnIdlePressLowersOntoAPlayerBeneathWaitsAndRisesAgain) {
    // Its first frame only hands it to the state that runs it from then on.
    press(1);
    hm.put32(P, PRESS_FIRST);
    const RowResult first = run_obj(PRESS_FIRST, P);
    ASSERT_TRUE(first.done());
    EXPECT_EQ(obj(P).handler(), PRESS_STATE_MAIN);
    EXPECT_TRUE(writes_only(first, {{P, P + 3}}));

    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "the alternative sounds" : "the sounds");
        hm.put8(RAM_SND_ALT, alt ? 1 : 0);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(0).pixel_y(200));
        press(1);
        put_terrain(hm, 110, 40 + 30 + 12);  // the head meets it once lowered by 12
        std::vector<std::pair<uint8_t, uint16_t>> seen;
        std::vector<std::pair<int, uint8_t>> sounds;
        // The player stands within reach of the reference point (x 124): 124 - (0 + 23) = 101 is beyond 24 + 30.
        ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
        EXPECT_EQ(state(), 1) << "out of reach";
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(124 - 23 - 54).pixel_y(200));
        for (int n = 1; n <= 40; n++) {
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            const RowResult r = run_obj(PRESS_STATE_MAIN, P);
            ASSERT_TRUE(r.done()) << n;
            seen.push_back({state(), lowered()});
            for (const uint8_t s : played(r)) sounds.push_back({n, s});
            if (n == 1) put_player(hm, 0, PlayerRec{}.lives(-1));
        }
        // Frame 1 triggers; 2-4 lower 4 a frame; 5 meets the terrain; 20 frames of
        // wait; then up 2 a frame to the rest, and idle with nobody beneath.
        EXPECT_EQ(seen[0], (std::pair<uint8_t, uint16_t>{2, 0}));
        EXPECT_EQ(seen[3], (std::pair<uint8_t, uint16_t>{2, 12}));
        EXPECT_EQ(seen[4], (std::pair<uint8_t, uint16_t>{3, 12}));
        EXPECT_EQ(seen[24], (std::pair<uint8_t, uint16_t>{3, 12})) << "the last frame of the wait";
        EXPECT_EQ(seen[25], (std::pair<uint8_t, uint16_t>{3, 10}));
        EXPECT_EQ(seen[30], (std::pair<uint8_t, uint16_t>{3, 0}));
        EXPECT_EQ(seen[31], (std::pair<uint8_t, uint16_t>{1, 0}));
        EXPECT_EQ(seen[39], (std::pair<uint8_t, uint16_t>{1, 0}));
        const uint8_t engine = uint8_t(SOUND_ENGINE + (alt ? 83 : 0)), impact = uint8_t(SOUND_LANDING + (alt ? 83 : 0));
        EXPECT_EQ(sounds, (std::vector<std::pair<int, uint8_t>>{{2, engine}, {5, impact}, {26, engine}}));
    }
    hm.put8(RAM_SND_ALT, 0);

    // Over a longer stroke the engine sounds every 5 frames lowering and
    // every 10 raising: down to 44 by frame 13, the wait to frame 33, up to
    // 0 by frame 55, idle at 56.
    clear_terrain(hm);
    put_terrain(hm, 110, 40 + 30 + 48);
    press(1);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(124 - 23).pixel_y(200));
    std::vector<std::pair<int, uint8_t>> sounds;
    for (int n = 1; n <= 60; n++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run_obj(PRESS_STATE_MAIN, P);
        ASSERT_TRUE(r.done()) << n;
        for (const uint8_t s : played(r)) sounds.push_back({n, s});
        if (n == 1) put_player(hm, 0, PlayerRec{}.lives(-1));
        if (n == 13) {
            EXPECT_EQ(lowered(), 44);
        }
        if (n == 55) {
            EXPECT_EQ(state(), 3);
        }
    }
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(sounds, (std::vector<std::pair<int, uint8_t>>{{2, SOUND_ENGINE}, {7, SOUND_ENGINE}, {12, SOUND_ENGINE},
                                                            {13, SOUND_LANDING}, {34, SOUND_ENGINE}, {44, SOUND_ENGINE},
                                                            {54, SOUND_ENGINE}}));
}

TEST_F(Press, ThePressReachesAsFarAsItsReferencePointPlusThirty) {
    struct Case {
        int16_t p1_lives, p1_x, p2_lives, p2_x;
        uint8_t state;
    };
    // The reference point is x 124; a player's centre is its x + 23.
    const Case cases[] = {
        {2, 124 - 23 + 54, -1, 0, 2}, {2, 124 - 23 - 54, -1, 0, 2}, {2, 124 - 23 + 55, -1, 0, 1},
        {2, 124 - 23 - 55, -1, 0, 1}, {-1, 124 - 23, 2, 124 - 23 + 54, 2}, {-1, 124 - 23, -1, 124 - 23, 1},
        {2, 124 - 23 + 55, 2, 124 - 23 - 54, 2},  // player 1 out of reach, player 2 in it
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.p1_x * 100 + k.p2_lives);
        press(1);
        put_player(hm, 0, PlayerRec{}.lives(k.p1_lives).pixel_x(k.p1_x));
        put_player(hm, 1, PlayerRec{}.lives(k.p2_lives).pixel_x(k.p2_x));
        ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
        EXPECT_EQ(state(), k.state);
    }
}

TEST_F(Press, TheHeadLowersWhileItsBottomLineIsAtMost232) {
    struct Case {
        const char* what;
        int16_t y;
        uint16_t lowered;
        uint8_t state;
        uint16_t lowered_after;
    };
    // The bottom line is y + lowered + 30, compared signed.
    const Case cases[] = {
        {"at 232", 40, 162, 2, 166},
        {"at 233", 40, 163, 3, 163},
        {"far above the screen", -300, 20, 2, 24},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        press(2, k.lowered, 100, k.y);
        hm.put8(P + 34, 3);
        const RowResult r = run_obj(PRESS_STATE_MAIN, P);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(state(), k.state);
        EXPECT_EQ(lowered(), k.lowered_after);
        EXPECT_EQ(hm.ram8(P + 35), k.state == 3 ? 20 : unset_byte(35)) << "the wait is set only on stopping";
        EXPECT_EQ(hm.ram8(P + 34), k.state == 3 ? 1 : 2) << "the engine counts down, or is due at once when raising";
        EXPECT_TRUE(played(r).empty()) << "no impact without terrain";
    }
}

TEST_F(Press, ColumnsThenTheHeadCellsAreDrawnAndThePressEndsAtItsHead) {
    press(3, 20);
    hm.put16(P + 60, 0x5678);  // fractions, carried into the drawn position
    hm.put16(P + 64, 0x1234);
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    hm.put8(P + 35, 5);
    put_coll_list(hm, COLL_TARGETS, {});
    put_coll_list(hm, COLL_HAZARDS, {});
    const RowResult r = run_obj(PRESS_STATE_MAIN, P);
    ASSERT_TRUE(r.done());
    // Nothing outside its own record, its column records, the sprites and the collision lists.
    EXPECT_TRUE(writes_only(r, {{P, P + tq_test::OBJ_SIZE - 1},
                                {LEFT_COL, RIGHT_COL + tq_test::OBJ_SIZE - 1},
                                {SPRITE_FIRST, SPRITE_FIRST + 16 * 10 - 1},
                                {RAM_SPRITE_PTR, RAM_SPRITE_PTR + 3},
                                {COLL_TARGETS.start, COLL_TARGETS.start + 3},
                                {COLL_TARGETS.end_ptr, COLL_TARGETS.end_ptr + 3},
                                {COLL_HAZARDS.start, COLL_HAZARDS.start + 3},
                                {COLL_HAZARDS.end_ptr, COLL_HAZARDS.end_ptr + 3}}));
    // 20 lowered: two cells a column, from y 52 up to 36 (the top is 40 - 8).
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{tile(9), tile(9), tile(10), tile(10), tile(0), tile(1),
                                                                tile(2), tile(3), tile(4), tile(5)}));
    const std::vector<SpriteDrawn> d = drawn_sprites(hm);
    ASSERT_EQ(d.size(), 10u);
    EXPECT_EQ(obj(LEFT_COL).pixel_y(), 52 - 32);
    EXPECT_EQ(obj(RIGHT_COL).pixel_x(), 100 + 40);
    const GameObj p = obj(P);
    EXPECT_EQ(p.x(), fix(100) | 0x5678);
    EXPECT_EQ(p.y(), fix(40 + 20 + 2) | 0x1234);
    EXPECT_EQ(p.frame(), frame(5));
    EXPECT_EQ(p.flip(), 0x55);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{P});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{P});

    // Two middle cells: the middle frame twice in each row, the last one last.
    press(3, 20);
    hm.put8(P + 78, 2);
    hm.put8(P + 35, 5);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{tile(9), tile(9), tile(10), tile(10), tile(0), tile(1),
                                                                tile(1), tile(2), tile(3), tile(4), tile(4), tile(5)}));
    EXPECT_EQ(drawn_sprites(hm).back().x, 100 + 48);

    // A column's cells reach up to the top of the press at y 32 and no further:
    // lowered 15 the second cell would stand at 31, lowered 16 at 32.
    for (const auto& [lowered, per_column] : {std::pair<uint16_t, size_t>{15, 1}, {16, 2}}) {
        press(3, lowered);
        hm.put8(P + 35, 5);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 2 * per_column + 6) << lowered;
    }
    // Rising from 1, it stops at 0 and idles.
    press(3, 1);
    hm.put8(P + 35, 0);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
    EXPECT_EQ(lowered(), 0);
    EXPECT_EQ(state(), 1);
}

TEST_F(Press, TheFirstRodShotPaysTheSecondFallsFreeAndThePressDrops) {
    press(2, 32);
    for (const uint32_t i : {0u, 1u}) {
        put_obj(hm, 8, i, GameObj{}.handler(ROD_START).parent(P).frame(i << 24));  // the index in the top byte
        ASSERT_TRUE(run_obj(ROD_START, i ? RIGHT : LEFT).done());
    }
    EXPECT_EQ(obj(LEFT).handler(), PRESS_STATE_ROD_MAIN);
    EXPECT_EQ(hm.ram8(LEFT + 7), 0);
    EXPECT_EQ(hm.ram8(RIGHT + 7), 1);
    EXPECT_EQ(hm.ram16(RIGHT + 58), 40);
    EXPECT_EQ(obj(RIGHT).frame(), frame(11));
    EXPECT_EQ(obj(RIGHT).hp(), fix(2));
    EXPECT_EQ(obj(RIGHT).flip(), 0x61);
    EXPECT_EQ(obj(RIGHT).fire_point(), 0xABCD0001u);
    EXPECT_EQ(obj(RIGHT).coll_flags(), 0) << "the set-up's no-damage bit cleared: a rod can be shot";

    // While the press works, the rods are targets and hazards; hit while lit
    // 0x40, a rod flashes to 0x42 and its hit is spent.
    put_coll_list(hm, COLL_TARGETS, {});
    put_coll_list(hm, COLL_HAZARDS, {});
    hm.put8(LEFT + 53, 2);
    hm.put8(LEFT + 29, 0x40);
    ASSERT_TRUE(run_obj(PRESS_STATE_ROD_MAIN, LEFT).done());
    EXPECT_EQ(obj(LEFT).colour(), 0x42);
    EXPECT_EQ(hm.ram8(LEFT + 53), 0);
    EXPECT_EQ(obj(LEFT).pixel_x(), 100);
    EXPECT_EQ(obj(LEFT).pixel_y(), 46);
    EXPECT_EQ(obj(LEFT).box_bottom(), 32);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{LEFT});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{LEFT});

    // A shot of player 2 destroys the left rod.
    put_player(hm, 1, PlayerRec{}.lives(2).score(0));
    put_obj(hm, 9, 3, GameObj{}.parent(PLAYER_RECS[1]));
    GameObj l = obj(LEFT);
    l.hp(0).hit_by(1).hit_partner(obj_addr(9, 3));
    l.write(hm, LEFT);
    RowResult r = run_obj(PRESS_STATE_ROD_MAIN, LEFT);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(score(1), 1000u);
    EXPECT_EQ(hm.ram8(P + 7), 1);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BREAK_UP});
    EXPECT_EQ(obj(LEFT).handler(), OBJ_DYING1);
    std::vector<int16_t> ys;
    for (const uint32_t b : live(3, IMPACT_BURST_PLACED)) {
        ys.push_back(obj(b).pixel_y());
        EXPECT_EQ(obj(b).param(), 0u);
        EXPECT_EQ(obj(b).x(), obj(LEFT).x()) << "up the rod's column";
    }
    EXPECT_EQ(ys, (std::vector<int16_t>{70, 54, 38})) << "from the head up to the top";

    // The right one goes next frame without points, its explosions into group 4 past a full group 3;
    // its sound is the alternative one while that set is on.
    fill_group(3);
    hm.put8(RAM_SND_ALT, 1);
    r = run_obj(PRESS_STATE_ROD_MAIN, RIGHT);
    hm.put8(RAM_SND_ALT, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BREAK_UP + SOUND_ALT_SHIFT});
    EXPECT_EQ(score(1), 1000u);
    EXPECT_EQ(hm.ram8(P + 7), 3);
    EXPECT_EQ(obj(RIGHT).handler(), OBJ_DYING1);
    ys.clear();
    for (const uint32_t b : live(4, IMPACT_BURST_PLACED)) {
        ys.push_back(obj(b).pixel_y());
        EXPECT_EQ(obj(b).pixel_x(), 140) << "up the right column, 40 from the press";
    }
    EXPECT_EQ(ys, (std::vector<int16_t>{70, 54, 38}));
    EXPECT_EQ(obj(RIGHT).pixel_x(), 140);

    // Both gone: the press falls with growing speed until the head lands.
    std::vector<uint16_t> lows;
    put_terrain(hm, 108, 40 + 30 + 60);
    hm.put32(P + 84, 0x00080000);
    for (int n = 0; n < 8; n++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        r = run_obj(PRESS_STATE_MAIN, P);
        ASSERT_TRUE(r.done());
        lows.push_back(lowered());
        if (n == 0) {
            EXPECT_EQ(state(), 4);
            EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 6u) << "no columns once falling";
        }
    }
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(lows, (std::vector<uint16_t>{32, 40, 48, 56, 64, 64, 64, 64}));
    EXPECT_EQ(hm.ram8(P + 32), 1) << "the impact is played once";
}

// With both rods gone the press falls from whichever state it works in;
// while it idles its rods are no targets; a rod destroyed by a hit of no
// player's, or with the press wrecked, pays nobody but still breaks up.
TEST_F(Press, ARodlessPressFallsFromAnyStateAndRodsPayOnlyAPlayersHit) {
    for (const uint8_t s : {1, 2, 3}) {
        press(s, 16);
        hm.put8(P + 7, 3);
        hm.put8(P + 35, 5);  // a wait under way
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
        EXPECT_EQ(state(), 4) << int(s);
        EXPECT_EQ(lowered(), 16) << int(s);
    }

    const struct {
        const char* what;
        uint8_t press_state;
        int32_t hp;
        uint8_t hit_by;
        bool listed, breaks;
        uint8_t gone = 0;  // the press's +7 as the other rod left it
        uint32_t paid = 0;
    } cases[] = {
        {"the press idle", 1, fix(2), 0, false, false},
        {"the press lowering", 2, fix(2), 0, true, false},
        {"shot by no player's hit", 2, 0, 3, false, true},
        {"the press wrecked", 5, fix(2), 0, false, true},
        {"a fraction of a hit point left", 2, 0x8000, 2, true, false},
        {"a fraction below 0, player 1's hit", 2, -0x8000, 2, false, true, 0, 1000},
        {"shot in the frame the other rod broke", 2, 0, 2, false, true, 2, 1000},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        press(k.press_state, 16);
        put_obj(hm, 8, 0, GameObj{}.handler(ROD_START).parent(P).frame(0));
        ASSERT_TRUE(run_obj(ROD_START, LEFT).done());
        GameObj l = obj(LEFT);
        l.hp(k.hp).hit_by(k.hit_by).hit_partner(PLAYER_RECS[0]);
        l.write(hm, LEFT);
        hm.put8(P + 7, k.gone);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(run_obj(PRESS_STATE_ROD_MAIN, LEFT).done());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.listed ? 1u : 0u);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), k.listed ? 1u : 0u);
        EXPECT_EQ(obj(LEFT).handler(), k.breaks ? OBJ_DYING1 : PRESS_STATE_ROD_MAIN);
        EXPECT_EQ(hm.ram8(P + 7), k.gone | (k.breaks ? 1 : 0));
        EXPECT_EQ(live(3, IMPACT_BURST_PLACED).empty(), !k.breaks);
        EXPECT_EQ(score(0), k.paid);
        EXPECT_EQ(score(1), 0u);
    }
}

TEST_F(Press, AFallingPressLandsOnceOrFallsOut) {
    struct Case {
        uint16_t lowered;
        int32_t speed;
        bool terrain;
        uint8_t state;
        uint16_t lowered_after;
        int32_t speed_after;
        std::vector<uint8_t> sounds;
    };
    const Case cases[] = {
        {10, 0x00028000, false, 4, 12, 0x00028000 + 14000, {}},
        {10, 0x00028000, true, 4, 10, 0x00028000, {SOUND_LANDING}},
        {201, 0x00050000, false, 6, 201, 0x00050000, {}},
        {200, 0x00050000, false, 4, 205, 0x00050000 + 14000, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lowered * 10 + k.terrain);
        clear_terrain(hm);
        if (k.terrain) put_terrain(hm, 100 + 8 + 16 * 2, 40 + k.lowered + 30);
        press(4, k.lowered);
        hm.put8(P + 7, 3);
        hm.put32(P + 84, uint32_t(k.speed));
        const RowResult r = run_obj(PRESS_STATE_MAIN, P);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(state(), k.state);
        EXPECT_EQ(lowered(), k.lowered_after);
        EXPECT_EQ(int32_t(hm.ram32(P + 84)), k.speed_after);
        EXPECT_EQ(played(r), k.sounds);
    }
    // Fallen out or wrecked, it still draws its top row and leaves its place
    // at the head, fraction and all, but is no target or hazard.
    for (const uint8_t s : {6, 5}) {
        SCOPED_TRACE(int(s));
        press(s, 20, 100, 40);
        hm.put32(P + 62, uint32_t(fix(40) + 0x8000));
        hm.put32(P + 24, 0);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
        EXPECT_EQ(obj(P).x(), fix(100));
        EXPECT_EQ(obj(P).y(), fix(40 + 20 + 2) + 0x8000);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{tile(0), tile(1), tile(2)}));
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    }
}

TEST_F(Press, TheVortexWrecksThePressIntoPiecesForPointsByTheRodsGone) {
    for (const uint8_t gone : {0, 1, 3, 2}) {
        SCOPED_TRACE(int(gone));
        pool_all_free(hm);
        // With one rod gone group 9 is full and the pieces go to group 10;
        // with two gone there is room for two pieces only, from the left.
        const uint32_t group = gone == 1 ? 10 : 9;
        if (gone == 1) fill_group(9);
        if (gone == 2) {
            for (const uint32_t g : {9u, 10u})
                for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) hm.put32(obj_addr(g, slot), 0);
            fill_group(9, 2);
            fill_group(10);
        }
        press(2, 16);
        hm.put8(P + 7, gone);
        hm.put8(RAM_BOMB_STATE, 2);
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
        EXPECT_EQ(state(), 5);
        EXPECT_EQ(score(1), 100u * (gone + 1) + gone);
        const std::vector<uint32_t> pieces = live(group, PRESS_STATE_WRECK_PIECE);
        ASSERT_EQ(pieces.size(), gone == 2 ? 2u : 3u);
        for (uint32_t k = 0; k < pieces.size(); k++) {
            EXPECT_EQ(obj(pieces[k]).x(), fix(100 + 16 * int(k)));
            EXPECT_EQ(obj(pieces[k]).y(), fix(40 + 16 + 2));
            EXPECT_EQ(obj(pieces[k]).frame(), WRECK + 10 * k);
        }
        EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{tile(0), tile(1), tile(2)})) << "the top row alone";
        hm.put8(RAM_BOMB_STATE, 0);
    }

    // Two middle cells make four pieces, the middle frame twice.
    pool_all_free(hm);
    press(2, 16);
    hm.put8(P + 78, 2);
    hm.put8(RAM_BOMB_STATE, 2);
    ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
    hm.put8(RAM_BOMB_STATE, 0);
    std::vector<uint32_t> frames;
    for (const uint32_t piece : live(9, PRESS_STATE_WRECK_PIECE)) frames.push_back(obj(piece).frame());
    EXPECT_EQ(frames, (std::vector<uint32_t>{WRECK, WRECK + 10, WRECK + 10, WRECK + 20}));

    // The vortex reaches the press by its reference point, 24 right of its
    // x: at x 260 that is 284, the last the vortex takes.
    for (const auto& [x, wrecked] : {std::pair<int16_t, bool>{260, true}, {261, false}}) {
        SCOPED_TRACE(x);
        pool_all_free(hm);
        press(2, 16, x);
        hm.put8(RAM_BOMB_STATE, 2);
        int got = -1;
        capture([&] { got = state_preamble(&ctx, P); });
        hm.put8(RAM_BOMB_STATE, 0);
        EXPECT_EQ(got, wrecked ? 1 : 0);
        EXPECT_EQ(state(), wrecked ? 5 : 2);
        EXPECT_EQ(obj(P).x(), fix(x + 24));
        EXPECT_EQ(live(9, PRESS_STATE_WRECK_PIECE).size(), wrecked ? 3u : 0u);
    }
}

TEST_F(Press, AWreckPieceTakesItsFrameAndGoesOnToItsEnd) {
    expect_fn_rows({PRESS_STATE_WRECK_PIECE}, 9);
    put_mover(hm, 0x10C8E2, {.hp = 4, .attack = 3, .box_x = 0x00020009});
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    struct Case {
        const char* what;
        uint8_t game_flags, bomb;
        int16_t x;
        uint32_t handler;
        bool drawn;
    };
    const Case cases[] = {
        {"no vortex", 0, 0, 100, COLL_STATE_DYING_OFF_VORTEX, false},
        {"the vortex out of reach", 0, 2, 294 - 10 + 8 + 1, COLL_STATE_DYING_OFF_VORTEX, false},
        {"the vortex", 0, 2, 294 - 10 + 8, COLL_STATE_VORTEX, true},
        {"cleared", 0x20, 2, 100, OBJ_DYING1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put8(RAM_GAME_FLAGS, k.game_flags);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const uint32_t piece = put_obj(hm, 9, 0, GameObj{}.handler(PRESS_STATE_WRECK_PIECE).frame(WRECK + 10).x(fix(k.x)).y(fix(60))
                                                      .colour(0x33).base_colour(0x44));
        native_regs_t in;
        const RowResult r = run_fn(PRESS_STATE_WRECK_PIECE, piece, &in);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(piece);
        EXPECT_EQ(o.handler(), k.handler);
        EXPECT_EQ(o.frame(), frame(7));
        EXPECT_EQ(o.flip(), 0x57);
        EXPECT_EQ(o.fire_point(), 0xD0000007u);
        EXPECT_EQ(o.hp(), fix(4));
        EXPECT_EQ(o.pos_x(), fix(k.x)) << "the set-up copies the position before the shift";
        // The set-up's call and the frame load's call inside it.
        EXPECT_EQ(hm.ram32(STACK_TOP - 8), 0x10E2D8u);
        EXPECT_EQ(hm.ram32(STACK_TOP - 12), 0x10E2E2u);
        if (k.drawn) {
            EXPECT_EQ(o.colour(), 0) << "the base colour the set-up cleared";
            EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
            EXPECT_EQ(r.regs.d[0] >> 16, uint32_t(uint16_t(o.pixel_x()) & 0x0FFF));
        } else {
            EXPECT_EQ(o.pixel_x(), k.x - 8);
            EXPECT_EQ(o.box_right(), 9);
            native_regs_t want = returned_regs(StackCall{}, in);
            want.a[1] = 0x10C8E2;  // the set-up's record, which nothing after it replaces
            EXPECT_TRUE(same_regs(r.regs, want));
        }
    }
}

TEST_F(Press, BadStatesAndColumnsPastTheCapAreLeftToTheInterpreter) {
    for (const uint8_t s : {0, 7, 0x80}) {
        press(s);
        EXPECT_TRUE(declined_clean(run_obj(PRESS_STATE_MAIN, P))) << int(s);
    }
    press(2, uint16_t(16 * PRESS_MAX_COLUMN_CELLS));
    hm.put8(P + 34, 1);  // the engine sound is due this frame
    EXPECT_TRUE(declined_clean(run_obj(PRESS_STATE_MAIN, P))) << "decided before the engine sound";
    press(2, uint16_t(16 * PRESS_MAX_COLUMN_CELLS - 20));
    EXPECT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());

    // A rod whose explosions would climb past the cap.
    press(2, uint16_t(16 * PRESS_MAX_COLUMN_CELLS + 16));
    put_obj(hm, 8, 0, GameObj{}.handler(PRESS_STATE_ROD_MAIN).parent(P).hp(0));
    EXPECT_TRUE(declined_clean(run_obj(PRESS_STATE_ROD_MAIN, LEFT)));
}

// A head cell or a rod column whose frame is too large for the sprite list
// declines the frame before its engine sound; a falling press draws no
// columns, so their frames do not matter to it. A wreck piece declines only
// when the vortex draws it.
TEST_F(Press, AFrameTooLargeForTheSpriteListDeclinesBeforeAnySound) {
    const struct {
        uint32_t frame;
        uint8_t state;
        bool declines;
    } cases[] = {{0, 2, true}, {1, 2, true}, {2, 2, true}, {3, 2, true}, {4, 2, true}, {5, 2, true},
                 {9, 2, true}, {10, 2, true}, {9, 4, false}, {10, 4, false}, {6, 2, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << k.frame << " state " << int(k.state));
        pool_all_free(hm);
        press(k.state, 16);
        hm.put8(P + 34, 1);  // the engine sound is due this frame
        hm.put8(P + 7, k.state == 4 ? 3 : 0);  // a rodless press falls on
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.poke_rom32(frame(k.frame), 0x00000003);  // a grid of 0 rows reads as 65536 of them
        const RowResult r = run_obj(PRESS_STATE_MAIN, P);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), k.state == 4 ? 6u : 10u);
        }
        put_tile_frame(hm, frame(k.frame), tile(k.frame));
    }

    put_mover(hm, 0x10C8E2, {.hp = 4, .attack = 3, .box_x = 0x00020009});
    hm.poke_rom32(frame(7), 0x00000003);
    for (const uint8_t bomb : {0, 2}) {
        SCOPED_TRACE(int(bomb));
        hm.put8(RAM_BOMB_STATE, bomb);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const uint32_t piece = put_obj(hm, 9, 0, GameObj{}.handler(PRESS_STATE_WRECK_PIECE).frame(WRECK + 10).x(fix(100)).y(fix(60)));
        const RowResult r = run_fn(PRESS_STATE_WRECK_PIECE, piece);
        if (bomb) EXPECT_TRUE(declined_clean(r));
        else EXPECT_TRUE(r.done());
    }
    hm.put8(RAM_BOMB_STATE, 0);
}

// A rod's explosions climb from the head while they stay below the press's top less 8 (y 32).
TEST_F(Press, ARodsExplosionsStopJustBelowThePressTop) {
    const struct {
        uint16_t lowered;
        std::vector<int16_t> ys;
        uint32_t room = OBJ_SLOTS;  // free records in groups 3 and 4 together
    } cases[] = {{26, {64, 48}}, {27, {65, 49, 33}}, {27, {65}, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.lowered);
        pool_all_free(hm);
        if (k.room < OBJ_SLOTS) {
            for (const uint32_t g : {3u, 4u})
                for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) hm.put32(obj_addr(g, slot), 0);
            fill_group(3, k.room);
            fill_group(4);
        }
        press(2, k.lowered);
        put_obj(hm, 8, 0, GameObj{}.handler(PRESS_STATE_ROD_MAIN).parent(P).hp(0).hit_by(0).flags(0));
        hm.put16(LEFT + 58, 0);
        ASSERT_TRUE(run_obj(PRESS_STATE_ROD_MAIN, LEFT).done());
        std::vector<int16_t> ys;
        for (const uint32_t b : live(3, IMPACT_BURST_PLACED)) ys.push_back(obj(b).pixel_y());
        EXPECT_EQ(ys, k.ys);
    }
}

TEST_F(Press, ThePressEndsPastItsLeftLimitOrOnTheClearFlag) {
    // It keeps its place in the scenery: the scroll takes it to its limit,
    // then past it.
    hm.put32(RAM_SCROLL_VEL, fix(2));
    hm.put32(RAM_SCROLL_VEL_Y, 0x00018000);
    press(1, 0, -38);
    ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
    EXPECT_EQ(obj(P).handler(), PRESS_STATE_MAIN);
    EXPECT_EQ(obj(P).pos_x(), fix(-40));
    EXPECT_EQ(obj(P).pos_y(), fix(40) - 0x18000);
    ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
    EXPECT_EQ(obj(P).handler(), OBJ_DYING1);
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);

    press(1, 0, -41);
    ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
    EXPECT_EQ(obj(P).handler(), OBJ_DYING1);
    press(1, 0, -40);
    ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
    EXPECT_EQ(obj(P).handler(), PRESS_STATE_MAIN);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    ASSERT_TRUE(run_obj(PRESS_STATE_MAIN, P).done());
    EXPECT_EQ(obj(P).handler(), OBJ_DYING1);
    // Its rods end with it.
    put_obj(hm, 8, 0, GameObj{}.handler(PRESS_STATE_ROD_MAIN).parent(P).hp(fix(1)));
    ASSERT_TRUE(run_obj(PRESS_STATE_ROD_MAIN, LEFT).done());
    EXPECT_EQ(obj(LEFT).handler(), OBJ_DYING1);
}

TEST_F(Press, TheEmitterFiresBurstsOfShotsSevenFramesApartWithRestsBetween) {
    put_obj(hm, 7, 1, GameObj{}.handler(EMITTER).x(fix(200)).y(fix(50)).heading(int32_t(0x00870000)));
    hm.put8(EMIT + 35, 3);
    std::vector<int> shot_frames, sound_frames;
    for (int n = 1; n <= 190; n++) {
        const size_t before = live_in(9, STEER_STATE_START).size();
        const RowResult r = run_obj(EMITTER, EMIT);
        ASSERT_TRUE(r.done());
        if (live_in(9, STEER_STATE_START).size() > before) shot_frames.push_back(n);
        if (!played(r).empty()) sound_frames.push_back(n);
    }
    EXPECT_EQ(sound_frames, (std::vector<int>{3, 123}));
    std::vector<int> want;
    for (int n = 4; n < 63; n += 7) want.push_back(n);
    for (int n = 124; n < 183; n += 7) want.push_back(n);
    EXPECT_EQ(shot_frames, want);
    const GameObj s = obj(live_in(9, STEER_STATE_START)[0]);
    EXPECT_EQ(s.x(), fix(200));
    EXPECT_EQ(s.y(), fix(50));
    EXPECT_EQ(uint16_t(s.heading() >> 16), 0x87);

    // It follows the scroll and ends past x 0.
    hm.put32(RAM_SCROLL_VEL, fix(200));
    ASSERT_TRUE(run_obj(EMITTER, EMIT).done());
    EXPECT_EQ(obj(EMIT).handler(), EMITTER) << "at x 0";
    hm.put32(RAM_SCROLL_VEL, 1);
    ASSERT_TRUE(run_obj(EMITTER, EMIT).done());
    EXPECT_EQ(obj(EMIT).handler(), OBJ_DYING1);
}

TEST_F(Press, TheEmitterShootsIntoGroupsNineAndTenAndEndsOnTheClearFlag) {
    put_obj(hm, 7, 1, GameObj{}.handler(EMITTER).timer_byte(1).counter(1).aux(30).x(fix(200)).y(fix(50)));
    fill_group(9);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00018000);
    ASSERT_TRUE(run_obj(EMITTER, EMIT).done());
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    ASSERT_EQ(live(10, STEER_STATE_START).size(), 1u) << "past a full group 9";
    EXPECT_EQ(obj(live(10, STEER_STATE_START)[0]).x(), fix(200));
    EXPECT_EQ(obj(live(10, STEER_STATE_START)[0]).y(), fix(50) - 0x18000) << "from where the scroll took it";
    EXPECT_EQ(obj(EMIT).y(), fix(50) - 0x18000);
    fill_group(10);
    hm.put8(EMIT + 33, 1);
    ASSERT_TRUE(run_obj(EMITTER, EMIT).done());
    EXPECT_TRUE(live(11, STEER_STATE_START).empty()) << "a full pair of groups costs the shot";
    EXPECT_EQ(obj(EMIT).counter(), 7);
    // A burst starting while the alternative sound set is on.
    put_obj(hm, 7, 1, GameObj{}.handler(EMITTER).timer_byte(0).aux(1).x(fix(200)).y(fix(50)));
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = run_obj(EMITTER, EMIT);
    hm.put8(RAM_SND_ALT, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_FIRE + SOUND_ALT_SHIFT});
    EXPECT_EQ(obj(EMIT).timer_byte(), 1);
    // Countdowns found at 0 have 255 frames to go: a rest goes on, and a
    // burst fires no shot.
    for (const uint8_t phase : {0, 1}) {
        SCOPED_TRACE(int(phase));
        pool_all_free(hm);
        put_obj(hm, 7, 1, GameObj{}.handler(EMITTER).timer_byte(phase).counter(0).aux(phase ? 30 : 0).x(fix(200)).y(fix(50)));
        const RowResult z = run_obj(EMITTER, EMIT);
        ASSERT_TRUE(z.done());
        EXPECT_TRUE(played(z).empty());
        EXPECT_EQ(obj(EMIT).timer_byte(), phase);
        EXPECT_EQ(phase ? obj(EMIT).counter() : obj(EMIT).aux(), 255);
        EXPECT_TRUE(live_in(9, STEER_STATE_START).empty());
    }
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    hm.put32(RAM_SCROLL_VEL, fix(1));
    ASSERT_TRUE(run_obj(EMITTER, EMIT).done());
    EXPECT_EQ(obj(EMIT).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(EMIT).x(), fix(200)) << "it ends before it moves";
}

}  // namespace

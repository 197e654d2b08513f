// The aiming turrets through their rows: the aim test of each family (angle
// order, tie rule, window, fire chance), the five-way turret's fan, wreck
// and double explosion, the fan shot's speed limit and flight, the missile
// turret and its scripted missile, and the bomb turrets' bit 0 signal.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_2/aiming_turrets.h"
#include "game/enemies/stage_enemies_2/obj_0FE0AA.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DBDA2.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"

namespace {

using namespace tq_test;

// Each test puts records into emulated memory, runs one row for one frame and reads back the
// record, the object pool, the collision lists and the sprite list. The row addresses serve twice
// for this: as the handler stored in an object and as the row handed to the runner. A shot and a
// missile have two rows each. The first sets the object up and leaves the MAIN address in its
// handler, and MAIN then runs every later frame.
constexpr uint32_t FAN145 = 0x0FE0AA, FAN146 = 0x0FE724, FAN_SHOT = 0x0FE53C, FAN_SHOT_MAIN = 0x0FE5BA;
constexpr uint32_t MISSILE_TURRET = 0x0FEF76, MISSILE = 0x0FF1DA, MISSILE_MAIN = 0x0FF232;
constexpr uint32_t BOMBER151 = 0x0FF66C, BOMBER152 = 0x0FF990;
// These are the records with the aim limits and fire settings; the fixture fills them all alike
// and single tests overwrite them. The five-way turrets have one each, while a bomb turret has
// two: the AIM one is read in sub-state 2 and the FIRE one in sub-state 3.
constexpr uint32_t WINDOW145 = 0x0FE350, WINDOW146 = 0x0FE9CA;
constexpr uint32_t AIM151 = 0x0FF828, FIRE151 = 0x0FF860, AIM152 = 0x0FFB4A, FIRE152 = 0x0FFB82;
constexpr uint32_t FIRE_BEH145 = 0x0FE3C4, FIRE_BEH146 = 0x0FEA3E;
// FIRE_BEH is the behaviour a turret takes when its aim succeeds. AFTER_BOMB replaces it only once
// a bomb has really been spawned.
constexpr uint32_t FIRE_BEH151 = 0x0FF8B0, AFTER_BOMB151 = 0x0FF910, FIRE_BEH152 = 0x0FFBD2, AFTER_BOMB152 = 0x0FFC32;
// The FIRED wreck belongs to a turret destroyed in sub-state 2, the plain one to a turret
// destroyed earlier. Several tests also use WRECK145 as a starting value that the turret under
// test would not pick itself, so that an unchanged behaviour can be recognised.
constexpr uint32_t WRECK_FIRED145 = 0x0FE514, WRECK145 = 0x0FE4A8, WRECK_FIRED146 = 0x0FEB8E, WRECK146 = 0x0FEB22;
constexpr uint32_t MISSILE_RECORD = 0x0FF326, MISSILE_SCRIPT = 0x0FF346, MISSILE_BEHAVIOUR = 0x0FF376;
constexpr uint32_t BOMB151 = 0x0DA82E, BOMB152 = 0x0DAC54;

// Fabricated frames, a fire point and a flagged / silent data long.
constexpr uint32_t FRAMES = 0x0E0000, FIRE_POINT = 0x0E0400;
// Frames are 8 bytes apart, so frame(1) is 0x0E0008 and the sixteen frames end at 0x0E0080, well
// below FIRE_POINT.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
// What counts is the upper word: 0x00010000 makes a turret fire, while a long with only low-word
// bits set, such as 0x00000400, does not.
constexpr uint32_t FLAGGED = 0x00010000, SILENT = 0x00000400;

// Group 5, slot 0 is where the tests put their turret, so me() and the default argument of call()
// refer to the same record.
constexpr uint32_t TURRET = obj_addr(5, 0);
// In 16.16 fixed point these are half a pixel and one and a half pixels per frame. They are
// subtracted from a position each frame, and because they differ, mixing up the axes shows in the
// expected values.
constexpr uint32_t SCROLL_X = 0x00008000, SCROLL_Y = 0x00018000;
// The fire point lies 10 right of and 6 below the turret's pixel position.
constexpr int16_t POINT_DX = 10, POINT_DY = 6;

// Builds the data the rows read and offers the helpers for placing turrets and players. The
// individual tests change only what their case is about, so a new default here affects all of
// them.
class Turrets : public GroundTest {
protected:
    // Prepares the frames, the fire point, one open window per aiming state and a short behaviour
    // for every address a row may switch to. Nothing here places a player or an object; each test
    // does that itself.
    Turrets() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), uint16_t(0x300 + i));
        hm.poke_rom16(FIRE_POINT, uint16_t(POINT_DX));
        hm.poke_rom16(FIRE_POINT + 2, uint16_t(POINT_DY));
        // The low byte of fire_delay is what ends up in the object's aux, so 0x0905 gives 5. Being
        // odd, it also carries the bit 0 signal of the bomb turrets, which leaves them with 4.
        // With a bias of 1000 the tests expect every successful aim to fire.
        for (const uint32_t w : {WINDOW145, WINDOW146, TURRET_MISSILE_WINDOW, AIM151, FIRE151, AIM152, FIRE152})
            put_mover(hm, w, {.aim_min = 10, .aim_max = 300, .fire_bias = 1000, .fire_delay = 0x0905});
        // The counter gives each of the thirteen behaviours its own frame, 1 to 13, which stays
        // inside the sixteen frames made above. Their single step lasts 7, so an object that has
        // just taken one and been stepped once shows a timer of 6.
        uint32_t n = 1;
        for (const uint32_t b : {FIRE_BEH145, FIRE_BEH146, TURRET_MISSILE_FIRE_BEHAVIOUR, FIRE_BEH151, AFTER_BOMB151, FIRE_BEH152,
                                 AFTER_BOMB152, WRECK_FIRED145, WRECK145, WRECK_FIRED146, WRECK146,
                                 TURRET_FAN_SHOT_BEHAVIOUR, MISSILE_BEHAVIOUR})
            put_behaviour(hm, b, {{7, uint16_t(0x10 + n), frame(n), FIRE_POINT}}, 0), n++;
        // Only the fields from +20 on are read of these two: their scripts and
        // behaviours follow at +32.
        hm.poke_rom16(TURRET_FAN_SHOT_RECORD + MOVER_HP, 1);
        // The word becomes the upper half of the object's hit points, so 2 here reads back as
        // fix(2) after the missile's start row.
        hm.poke_rom16(MISSILE_RECORD + MOVER_HP, 2);
        // A long wait keeps the missile where the scroll puts it, so position checks need not
        // account for movement of its own.
        put_script(hm, MISSILE_SCRIPT, {{OP_WAIT, frames_operand(100)}});
        // With a scroll of zero a row that forgot to scroll, or scrolled twice, would still pass.
        hm.put32(RAM_SCROLL_VEL, SCROLL_X);
        hm.put32(RAM_SCROLL_VEL_Y, SCROLL_Y);
        hm.put16(RAM_VORTEX_RADIUS, 0x7000);
        clear_terrain(hm);
    }
    // A turret after this frame's scroll at pixel (x, y), armed, aiming from FIRE_POINT.
    GameObj turret(uint32_t state, uint8_t sub, int16_t x = 150, int16_t y = 100) const {
        // The scrolled position starts one scroll step ahead, so after the row has run pos_x and
        // pos_y are exactly fix(x) and fix(y). The timer byte holds the sub-state. Two values are
        // markers: a speed of 77 survives when no aim was taken, and a behaviour timer of 5 turns
        // into 4 only if the behaviour was stepped.
        return GameObj{}
            .handler(state)
            .timer_byte(sub)
            .flags(OBJ_OFFSCREEN_CHECK)
            .pos_x(fix(x) + int32_t(SCROLL_X))
            .pos_y(fix(y) + int32_t(SCROLL_Y))
            .x(fix(x))
            .y(fix(y))
            .hp(fix(4))
            .frame(frame(0))
            .fire_point(FIRE_POINT)
            .behaviour(FIRE_BEH145)
            .behaviour_timer(5)
            .speed(77)
            .aux(0)  // no fire delay pending
            .colour(0x21)
            .base_colour(0x21);
    }
    // Player n in play with the vector (vx, vy) from its aim point to FIRE_POINT at (150, 100).
    void player_at(uint32_t n, int16_t vx, int16_t vy) {
        // The aim point lies 23 right of and 15 below the player's pixel position, hence the two
        // subtractions. For (-40, -30) the player goes to (177, 121), its aim point is (200, 136),
        // and from there to the gun at (160, 106) is -40 and -30. The score is reset as well.
        put_player(hm, n, PlayerRec{}.lives(2).pixel_x(int16_t(150 + POINT_DX - vx - 23))
                              .pixel_y(int16_t(100 + POINT_DY - vy - 15)).score(0));
    }
    // Returns the turret's record as it stands now, so call it again after each run.
    GameObj me() const { return obj(TURRET); }
    // Frees a group and forgets what its records held.
    void wipe(uint32_t group) {
        // Used between cases that share a group; otherwise shots of an earlier case would take up
        // slots and be counted again.
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
            hm.put32(obj_addr(group, s), 0);
            obj_set_free(hm, group, s, true);
        }
    }
    // Runs one row for one frame on the object at the given address. The row is passed separately
    // from the stored handler, so a test can run the next state explicitly.
    RowResult call(uint32_t row, uint32_t at = TURRET) { return run_obj(row, at); }
    // Expected angles come from the program's own routine. The tests therefore check which player
    // was chosen and in which order the axes are passed, not the angle arithmetic itself.
    uint16_t angle(int16_t x, int16_t y) { return uint16_t(Angle360(&ctx, x, y)); }
};

TEST_F(Turrets, RowsAreInTheTable) {
    expect_obj_rows({FAN145, FAN_SHOT, FAN_SHOT_MAIN, FAN146, MISSILE_TURRET, MISSILE, MISSILE_MAIN, BOMBER151,
                     BOMBER152},
                    8);
}

// Player 1 lies diagonally off the gun point, player 2 almost straight above
// it but further: the larger-axis rule picks player 1, the smaller-axis rule
// player 2. Swapping the angle routine's arguments changes every angle here.
TEST_F(Turrets, EachFamilyAimsByItsOwnAngleOrderAndTieRule) {
    // In numbers, player 1 is 40 and 30 away on the two axes, player 2 is 3 and 60. The larger
    // axes compare as 40 against 60 and favour player 1; the smaller ones compare as 30 against 3
    // and favour player 2.
    const int16_t v1x = -40, v1y = -30, v2x = -3, v2y = -60;
    // If swapping the arguments gave the same angle for these vectors, the table below could not
    // tell the two orders apart, so the test stops here.
    ASSERT_NE(angle(v1y, v1x), angle(v1x, v1y));
    ASSERT_NE(angle(v2y, v2x), angle(v2x, v2y));
    // The bomb turrets aim in sub-state 2 and go on to 3, the others aim in 1 and go on to 2. In
    // the tie rows the wanted angle is player 1's, so an equal distance must not replace the
    // player found first.
    struct Case {
        const char* what;
        uint32_t row;
        uint8_t sub;
        bool tie;
        uint16_t want;
        uint8_t sub_after;
        uint32_t behaviour;
        uint8_t delay_after;
    } cases[] = {
        {"145 by the smaller axis", FAN145, 1, false, angle(v2y, v2x), 2, FIRE_BEH145, 5},
        {"146 by the smaller axis", FAN146, 1, false, angle(v2y, v2x), 2, FIRE_BEH146, 5},
        {"150 by the larger axis", MISSILE_TURRET, 1, false, angle(v1y, v1x), 2, TURRET_MISSILE_FIRE_BEHAVIOUR, 5},
        {"151 by the larger axis, the other order", BOMBER151, 2, false, angle(v1x, v1y), 3, FIRE_BEH151, 4},
        {"152 by the larger axis, the other order", BOMBER152, 2, false, angle(v1x, v1y), 3, FIRE_BEH152, 4},
        {"145 tie", FAN145, 1, true, angle(v1y, v1x), 2, FIRE_BEH145, 5},
        {"150 tie", MISSILE_TURRET, 1, true, angle(v1y, v1x), 2, TURRET_MISSILE_FIRE_BEHAVIOUR, 5},
        {"151 tie", BOMBER151, 2, true, angle(v1x, v1y), 3, FIRE_BEH151, 4},
    };
    for (const Case& k : cases) {
        player_at(0, v1x, v1y);
        // A tie: the same two axis distances, swapped.
        if (k.tie)
            player_at(1, v1y, v1x);
        else
            player_at(1, v2x, v2y);
        // The starting behaviour is one that no row of the table expects. With the default
        // FIRE_BEH145 the first case would pass even if the turret never switched.
        put_obj(hm, 5, 0, turret(k.row, k.sub).behaviour(WRECK145));
        ASSERT_TRUE(call(k.row).done()) << k.what;
        const GameObj o = me();
        // A turret keeps its aim angle in the speed field.
        EXPECT_EQ(uint16_t(o.speed()), k.want) << k.what;
        EXPECT_EQ(sub(o), k.sub_after) << k.what;
        EXPECT_EQ(o.behaviour(), k.behaviour) << k.what;
        EXPECT_EQ(o.aux(), k.delay_after) << k.what << ": bit 0 taken by the bomb turrets only";
    }
}

// Checks separately whether a target is taken and whether the turret then fires. Aiming writes the
// angle and draws a random number; firing also stores the delay and moves the sub-state on from 1
// to 2.
TEST_F(Turrets, TheAimTestsWindowsAndFireChance) {
    // Player 2 is out of play, so every result below depends on player 1 alone.
    put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    // The table is indexed by the rank byte divided by 8: 0x18 selects entry 3, 0x10 selects entry
    // 2. With a bias of -200 the first gives 456 - 200 = 256 and fires, the second gives -200 and
    // never does.
    rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t i) { return uint16_t(i == 3 ? 456 : 0); });
    // A low bound above the high one means the arc runs through 0. The third case has the full arc
    // 0 to 359, so it is the gun's pixel position of 39 that stops the aim, not the angle.
    struct Case {
        const char* what;
        int16_t vx, vy;
        int16_t point_dx;
        uint16_t low, high;
        int16_t bias;
        uint8_t rank;
        bool aims, fires;
    } cases[] = {
        {"straight below, window 300..60 wraps through 0", 0, 40, POINT_DX, 300, 60, 1000, 0, true, true},
        {"straight right, outside 300..60", 40, 0, POINT_DX, 300, 60, 1000, 0, false, false},
        {"fire point at x 39", 0, 40, int16_t(39 - 150), 0, 359, 1000, 0, false, false},
        {"chance from the rank table", 0, 40, POINT_DX, 0, 359, -200, 0x18, true, true},
        {"no chance at another rank", 0, 40, POINT_DX, 0, 359, -200, 0x10, true, false},
    };
    for (const Case& k : cases) {
        player_at(0, int16_t(k.vx + k.point_dx - POINT_DX), k.vy);
        hm.poke_rom16(FIRE_POINT, uint16_t(k.point_dx));
        put_mover(hm, WINDOW145, {.aim_min = 10, .aim_max = 300, .arc_low = k.low, .arc_high = k.high,
                                  .fire_bias = k.bias, .fire_delay = 0x0905});
        hm.put8(RAM_RANK_BYTE, k.rank);
        // The seed is a marker too: it differs from 0x4000 afterwards only if the row drew a
        // number. That must also happen in the last case, which aims but does not fire.
        hm.put16(RAM_RNG3_SEED, 0x4000);
        put_obj(hm, 5, 0, turret(FAN145, 1));
        ASSERT_TRUE(call(FAN145).done()) << k.what;
        const GameObj o = me();
        EXPECT_EQ(uint16_t(o.speed()), k.aims ? angle(k.vy, k.vx) : 77) << k.what;
        EXPECT_EQ(o.aux(), k.fires ? 5 : 0) << k.what;
        EXPECT_EQ(sub(o), k.fires ? 2 : 1) << k.what;
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED) != 0x4000, k.aims) << k.what << ": drawn only after a player was taken";
    }
    // Backs up the label of the first case: its angle really is 0, which lies in 300 to 60 only if
    // the arc wraps.
    EXPECT_EQ(angle(40, 0), 0) << "the wrapping case aims at 0";
}

TEST_F(Turrets, FiveWayTurretsArmOnScreenAndFireFansInFlaggedFrames) {
    // Waiting: armed on screen, not yet at x -70.
    for (const int16_t x : {int16_t(120), int16_t(-70)}) {
        // The turret waits in sub-state 0 with the wait flag in place of the usual off-screen
        // check. Arming swaps the two flags, clears the collision flags and moves on to sub-state
        // 1; at x -70 all three must stay as they are.
        put_obj(hm, 5, 0, turret(FAN145, 0, x).flags(OBJ_WAIT_ONSCREEN).coll_flags(0x02));
        ASSERT_TRUE(call(FAN145).done()) << x;
        EXPECT_EQ(sub(me()), x > 0 ? 1 : 0) << x;
        EXPECT_EQ(me().flags(), x > 0 ? OBJ_OFFSCREEN_CHECK | OBJ_STEP_DONE : OBJ_WAIT_ONSCREEN) << x;
        EXPECT_EQ(me().coll_flags(), x > 0 ? 0 : 0x02) << x;
    }
    // Armed and scrolled off the screen, it ends there: no blast, no aim, not registered or drawn.
    put_coll_list(hm, COLL_TARGETS, {});
    // The armed turret of the loop above may have drawn, so the list is rewound before checking
    // that nothing is drawn now.
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    // Sub-state 2 with a flagged long would fire a fan on the screen, so the empty shot list shows
    // that the off-screen end comes first.
    put_obj(hm, 5, 0, turret(FAN145, 2, -200).fire_point(FLAGGED));
    ASSERT_TRUE(call(FAN145).done());
    EXPECT_EQ(me().handler(), OBJ_DYING1);
    EXPECT_TRUE(live(3, EXPL_STATE_SMALL_BURST_SCROLLED).empty());
    EXPECT_TRUE(live(9, FAN_SHOT).empty());
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
    // The directions are listed in the order the shots are spawned, and that order matters when
    // slots run out: with two free slots type 146 gets out 210 and 240 and the other three are
    // dropped. The first case adds low-word bits to the flagged long to show that they make no
    // difference.
    struct Case {
        uint32_t row;
        uint32_t data;
        uint32_t free_shots;
        int16_t dy;
        std::vector<uint16_t> dirs;
    } cases[] = {
        {FAN145, FLAGGED | 0x0400, 32, 12, {150, 120, 90, 60, 30}},
        {FAN146, FLAGGED, 32, 19, {210, 240, 270, 300, 330}},
        {FAN145, SILENT, 32, 12, {}},
        {FAN146, FLAGGED, 2, 19, {210, 240}},
    };
    for (const Case& k : cases) {
        wipe(9);
        fill_group(9, k.free_shots);
        // Without this the three shots that find no room in group 9 would go to group 10 instead
        // of being dropped.
        if (k.free_shots < 32) fill_group(10);
        put_coll_list(hm, COLL_TARGETS, {});
        put_obj(hm, 5, 0, turret(k.row, 2).fire_point(k.data));
        ASSERT_TRUE(call(k.row).done()) << hex(k.row);
        std::vector<uint16_t> dirs;
        for (const uint32_t s : live(9, FAN_SHOT)) {
            EXPECT_EQ(obj(s).x(), fix(150 + 16)) << hex(k.row);
            EXPECT_EQ(obj(s).y(), fix(100 + k.dy)) << hex(k.row);
            // The upper word of the heading is the direction in whole degrees.
            dirs.push_back(uint16_t(obj(s).heading() >> 16));
        }
        EXPECT_EQ(dirs, k.dirs) << hex(k.row);
        // Firing a fan does not end the firing state, whether all five shots, two or none came
        // out.
        EXPECT_EQ(sub(me()), 2);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{TURRET});
        EXPECT_EQ(me().pos_x(), fix(150)) << "scrolled";
    }
}

TEST_F(Turrets, EveryTurretFlashesWhileHit) {
    // Player 1 is taken out of play so that its position cannot set off an aim while the colours
    // are compared.
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    const auto run = [this](uint32_t r, uint32_t a) { return call(r, a); };
    for (const auto& [row, sub] : {std::pair{FAN145, uint8_t(1)}, std::pair{FAN146, uint8_t(1)},
                                   std::pair{MISSILE_TURRET, uint8_t(1)}, std::pair{BOMBER151, uint8_t(2)},
                                   std::pair{BOMBER152, uint8_t(2)}}) {
        SCOPED_TRACE(hex(row));
        // The base colour 0x2C differs from the current 0x21, so a flash that restores the wrong
        // one of the two fields is noticed.
        expect_hit_flash(hm, run, row, 5, 0, turret(row, sub).base_colour(0x2C));
    }
}

// With the first group of each pair full, every spawn goes to the second.
TEST_F(Turrets, SpawnsSpillIntoTheNextGroup) {
    // Fans and missiles into group 10.
    for (const uint32_t row : {FAN145, MISSILE_TURRET}) {
        SCOPED_TRACE(hex(row));
        wipe(9);
        wipe(10);
        fill_group(9);
        // Both rows fire in sub-state 2, so one flagged frame is enough to show where the five
        // shots or the single missile go.
        put_obj(hm, 5, 0, turret(row, 2).fire_point(FLAGGED));
        ASSERT_TRUE(call(row).done());
        EXPECT_EQ(live(10, row == FAN145 ? FAN_SHOT : MISSILE).size(), row == FAN145 ? 5u : 1u);
    }
    // A bomb into group 10.
    wipe(9);
    wipe(10);
    fill_group(9);
    player_at(0, -40, -30);
    // The delay 0x0005 is odd, and its bit 0 is what makes the bomb turret drop its bomb in this
    // very frame.
    put_mover(hm, FIRE151, {.aim_min = 10, .aim_max = 300, .fire_bias = 1000, .fire_delay = 0x0005});
    put_obj(hm, 5, 0, turret(BOMBER151, 3).fire_point(FIRE_POINT).aux(0));
    ASSERT_TRUE(call(BOMBER151).done());
    ASSERT_EQ(live(10, BOMB151).size(), 1u);
    EXPECT_EQ(obj(live(10, BOMB151)[0]).frame() >> 16, 16u);
    // Explosions into group 4.
    for (const auto& [row, sub, dx, dy] : {std::tuple{FAN145, uint8_t(1), 16, 16}, std::tuple{MISSILE_TURRET, uint8_t(1), 36, 22},
                                           std::tuple{BOMBER151, uint8_t(2), 15, 25}, std::tuple{BOMBER152, uint8_t(2), 15, 6}}) {
        SCOPED_TRACE(hex(row));
        // Everything is freed first, because the explosions of the previous turret would still be
        // in group 4 and spoil the count of one.
        pool_all_free(hm);
        fill_group(3);
        put_obj(hm, 5, 0, turret(row, sub).hp(0));
        ASSERT_TRUE(call(row).done());
        ASSERT_EQ(live(4, EXPL_STATE_SMALL_BURST_SCROLLED).size(), 1u);
        // The explosion offset belongs to the turret type: a bomb turret 152 at (150, 100)
        // explodes at (165, 106), a 151 at (165, 125).
        EXPECT_EQ(obj(live(4, EXPL_STATE_SMALL_BURST_SCROLLED)[0]).x(), fix(150 + dx));
        EXPECT_EQ(obj(live(4, EXPL_STATE_SMALL_BURST_SCROLLED)[0]).y(), fix(100 + dy));
    }
    // The missile's burst into group 10.
    pool_all_free(hm);
    fill_group(9);
    // The missile itself sits in group 10 here, since group 9 is full. The burst is looked up by
    // its own handler, so the missile is not counted with it.
    const uint32_t missile = put_obj(hm, 10, 5, GameObj{}.handler(MISSILE_MAIN).flags(OBJ_OFFSCREEN_CHECK)
                                                    .pos_x(fix(150)).pos_y(fix(100)).x(fix(150)).y(fix(100)).hp(0)
                                                    .frame(frame(1)).heading(0).move_speed(0));
    ASSERT_TRUE(call(MISSILE_MAIN, missile).done());
    EXPECT_EQ(live(10, IMPACT_TARGET).size(), 1u);
}

// Destruction does not free a five-way turret: it keeps its slot and handler and goes to sub-state
// 3 as a wreck, which only the clear-all flag or leaving the screen should be expected to end. The
// state at the moment of the hit decides both the points, 100 while firing and 400 before, and
// which wreck is shown.
TEST_F(Turrets, AFiveWayTurretBecomesAWreckAndTheClearAllFlagExplodesItTwice) {
    struct Case {
        const char* what;
        uint32_t row;
        uint8_t sub;
        uint32_t points, wreck;
    } cases[] = {
        {"145 destroyed while firing", FAN145, 2, 100, WRECK_FIRED145},
        {"145 destroyed while aiming", FAN145, 1, 400, WRECK145},
        {"146 destroyed while firing", FAN146, 2, 100, WRECK_FIRED146},
        {"146 destroyed before arming", FAN146, 0, 400, WRECK146},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        // Zero hit points destroy the turret, and the hit partner names the record of player 1,
        // who gets the points.
        put_obj(hm, 5, 0, turret(k.row, k.sub).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
        ASSERT_TRUE(call(k.row).done()) << k.what;
        EXPECT_EQ(score(0), k.points) << k.what;
        EXPECT_EQ(sub(me()), 3) << k.what;
        EXPECT_EQ(me().behaviour(), k.wreck) << k.what;
        EXPECT_EQ(me().handler(), k.row) << k.what;
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_SMALL_BURST_SCROLLED);
        ASSERT_EQ(blasts.size(), 1u) << k.what;
        EXPECT_EQ(obj(blasts[0]).x(), fix(166)) << k.what;
        EXPECT_EQ(obj(blasts[0]).y(), fix(116)) << k.what;
        // Clears the score so that the next case can compare with the plain value instead of a
        // running sum.
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    }

    // The wreck: neither hit again nor caught by the vortex; drawn, not registered.
    pool_all_free(hm);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    // The record has no hit points left, carries a hit and stands in an active vortex all at once.
    // Each of these would end or change a live turret, so an unchanged wreck shows that sub-state
    // 3 skips them all.
    put_obj(hm, 5, 0, turret(FAN145, 3).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).behaviour(WRECK145));
    put_coll_list(hm, COLL_TARGETS, {});
    ASSERT_TRUE(call(FAN145).done());
    EXPECT_EQ(me().handler(), FAN145);
    EXPECT_EQ(sub(me()), 3);
    EXPECT_EQ(score(0), 0u);
    EXPECT_EQ(score(1), 0u);
    EXPECT_TRUE(live(3, EXPL_STATE_SMALL_BURST_SCROLLED).empty());
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
    // The vortex has to be off again, or it could catch the live turret of the next part before
    // the clear-all flag acts on it.
    hm.put8(RAM_BOMB_STATE, 0);

    // Under the clear-all flag: a wreck with an explosion, next frame a second one and the end.
    pool_all_free(hm);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    // Hit points are left at 4, so the flag alone must bring the turret down. It pays no points,
    // as the last check shows.
    put_obj(hm, 5, 0, turret(FAN146, 2));
    ASSERT_TRUE(call(FAN146).done());
    EXPECT_EQ(sub(me()), 3);
    EXPECT_EQ(me().behaviour(), WRECK_FIRED146);
    EXPECT_EQ(live(3, EXPL_STATE_SMALL_BURST_SCROLLED).size(), 1u);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST) << "nothing drawn";
    // Runs on the record just as the first frame left it; putting the turret back in between would
    // lose the wreck state that leads to the second explosion.
    ASSERT_TRUE(call(FAN146).done());
    EXPECT_EQ(me().handler(), OBJ_DYING1);
    EXPECT_EQ(live(3, EXPL_STATE_SMALL_BURST_SCROLLED).size(), 2u);
    EXPECT_EQ(score(0), 0u);
}

// The last x that is caught is 284; at 285 the turret carries on under its own handler. The catch
// pays 100 into the second score although that player is out of play, and in sub-state 1 this
// differs from the 400 for shooting it.
TEST_F(Turrets, TheVortexCatchesALiveFiveWayTurretForItsValue) {
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    for (const int16_t x : {int16_t(284), int16_t(285)}) {
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        put_obj(hm, 5, 0, turret(FAN145, 1, x).colour(0x40));
        ASSERT_TRUE(call(FAN145).done()) << x;
        EXPECT_EQ(score(1), x == 284 ? 100u : 0u) << x;
        EXPECT_EQ(me().handler(), x == 284 ? COLL_STATE_VORTEX_END : FAN145) << x;
        if (x == 284) {
            // The catch puts back the base colour, 0x21, in place of the 0x40 set above.
            EXPECT_EQ(me().colour(), 0x21);
        }
    }
}

// The speed is the rank table's word plus the low three bits of a random draw plus 5. A word of 40
// gives 40 + 5 + 5 = 50, the highest speed accepted; 41 gives 51 and the row declines.
TEST_F(Turrets, TheFanShotStartsAtItsRankSpeedAndDeclinesAbove50) {
    // Rank index 2; the draw from seed 0x029A is 0x0D (its low 3 bits 5, bit 3 set besides).
    hm.put8(RAM_RANK_BYTE, 0x10);
    // Checks the seed by hand: 666 * 5 + 1 = 3331, or 0x0D03, whose upper byte is the draw.
    ASSERT_EQ(uint8_t((0x029A * 5 + 1) >> 8), 0x0D);
    for (const uint16_t word : {uint16_t(40), uint16_t(41)}) {
        hm.put16(RAM_RNG3_SEED, 0x029A);
        // Every other entry is 900 or more, so reading the table at a wrong index ends in a
        // decline instead of a plausible speed.
        rom_words(hm, ROM_RANK_SPEED, 32, [&](uint32_t i) { return uint16_t(i == 2 ? word : 900 + i); });
        pool_all_free(hm);
        const uint32_t shot = obj_addr(9, 0);
        put_obj(hm, 9, 0, GameObj{}.handler(FAN_SHOT).x(fix(166)).y(fix(112)).heading(30 << 16).coll_flags(0x06));
        hm.put8(shot - OBJ_COLL_FLAGS, 0xFF);  // a byte of the record before it, not its own
        const RowResult r = call(FAN_SHOT, shot);
        const uint16_t speed = uint16_t(word + 5 + 5);
        if (speed > 50) {
            EXPECT_TRUE(declined_clean(r)) << speed;
            continue;
        }
        ASSERT_TRUE(r.done()) << speed;
        const GameObj s = obj(shot);
        EXPECT_EQ(s.handler(), FAN_SHOT_MAIN);
        EXPECT_EQ(uint16_t(s.move_speed() >> 16), speed);
        // The step per frame is the speed times the table entry for the heading; the vertical part
        // uses the entry 90 degrees further on.
        EXPECT_EQ(s.move_rem_x(), int32_t(speed) * motion_step_entry(30));
        EXPECT_EQ(s.move_rem_y(), int32_t(speed) * motion_step_entry(30 + 90));
        // The shot is moved 8 pixels left and up, from (166, 112) to (158, 104), and scrolled
        // once. Its own step is computed in this frame but not yet added.
        EXPECT_EQ(s.x(), fix(158) - int32_t(SCROLL_X));
        EXPECT_EQ(s.y(), fix(104) - int32_t(SCROLL_Y));
        EXPECT_EQ(s.pos_x(), s.x());
        EXPECT_EQ(s.pos_y(), s.y());
        EXPECT_EQ(s.flags() & OBJ_OFFSCREEN_CHECK, OBJ_OFFSCREEN_CHECK);
        EXPECT_EQ(s.coll_flags(), 0) << "takes damage";
        EXPECT_EQ(s.behaviour(), TURRET_FAN_SHOT_BEHAVIOUR);
        EXPECT_EQ(s.hp(), fix(1));
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
    }
}

// Follows the shot's later frames: first an undisturbed one, then one case for each way it can
// end. Only destruction and the clear-all flag leave a burst; the ground and the screen edge
// remove it silently.
TEST_F(Turrets, TheFanShotFliesUntilTerrainOrDamageEndsIt) {
    const uint32_t shot = obj_addr(9, 0);
    // Gives a fresh shot moving 3 pixels right and 2 up per frame, so each case starts from the
    // same state and changes just its own fields.
    auto flying = [&] {
        return GameObj{}
            .handler(FAN_SHOT_MAIN)
            .flags(OBJ_OFFSCREEN_CHECK)
            .pos_x(fix(100))
            .pos_y(fix(80))
            .move_rem_x(0x00030000)
            .move_rem_y(-0x00020000)
            .hp(fix(1))
            .frame(frame(1))
            .behaviour(TURRET_FAN_SHOT_BEHAVIOUR)
            .behaviour_timer(4);
    };
    put_coll_list(hm, COLL_HAZARDS, {});
    put_obj(hm, 9, 0, flying());
    ASSERT_TRUE(call(FAN_SHOT_MAIN, shot).done());
    const GameObj s = obj(shot);
    // Movement and scroll both apply in one frame: 100 + 3 - 0.5 = 102.5 across and 80 - 2 - 1.5 =
    // 76.5 down.
    EXPECT_EQ(s.pos_x(), fix(103) - int32_t(SCROLL_X));
    EXPECT_EQ(s.pos_y(), fix(78) - int32_t(SCROLL_Y));
    EXPECT_EQ(s.x(), s.pos_x());
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{shot});
    EXPECT_EQ(s.behaviour_timer(), 3);

    struct Case {
        const char* what;
        bool terrain;
        int32_t hp;
        uint8_t flags;
        bool burst;
        int32_t x = fix(100);
    } cases[] = {
        {"hits the ground", true, fix(1), 0, false},
        {"destroyed", false, 0, 0, true},
        {"cleared", false, fix(1), GAME_FLAG_CLEAR_ALL, true},
        {"leaves the screen", false, fix(1), 0, false, fix(500)},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        // The ground of an earlier case must go, or the later shots would hit it and end without
        // the burst they are expected to leave.
        clear_terrain(hm);
        // The probe point is (x + 8, y + 8) after this frame's move: (110, 84).
        if (k.terrain) put_terrain(hm, 110, 84);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        put_obj(hm, 9, 0, flying().hp(k.hp).pos_x(k.x));
        ASSERT_TRUE(call(FAN_SHOT_MAIN, shot).done()) << k.what;
        EXPECT_EQ(obj(shot).handler(), OBJ_DYING1) << k.what;
        EXPECT_EQ(live(2, IMPACT_SCROLLED).size(), k.burst ? 1u : 0u) << k.what << ": its burst in group 2 first";
    }
}

// The shots start with zero hit points, so the test also fixes the order: the vortex is tried
// first and only a shot it misses is destroyed. An x of -10 is still caught, -11 is not.
TEST_F(Turrets, TheVortexTakesTheShotsWithoutPoints) {
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    for (const uint32_t row : {FAN_SHOT_MAIN, MISSILE_MAIN})
        for (const int16_t x : {int16_t(-10), int16_t(-11)}) {
            pool_all_free(hm);
            put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
            const uint32_t shot = obj_addr(9, 0);
            put_obj(hm, 9, 0,
                    GameObj{}.handler(row).flags(OBJ_OFFSCREEN_CHECK).x(fix(x)).y(fix(80)).pos_x(fix(x)).pos_y(fix(80))
                        .hp(0).frame(frame(1)).colour(0x40).base_colour(0x2C));
            ASSERT_TRUE(call(row, shot).done()) << hex(row) << " " << x;
            const GameObj s = obj(shot);
            EXPECT_EQ(score(1), 0u) << hex(row);
            if (x == -10) {
                EXPECT_EQ(s.handler(), COLL_STATE_VORTEX_END) << hex(row);
                // The catch restores the base colour for shots as well, here 0x2C instead of 0x40.
                EXPECT_EQ(s.colour(), 0x2C) << hex(row);
            } else {
                EXPECT_EQ(s.handler(), OBJ_DYING1) << hex(row) << ": destroyed instead";
            }
        }
}

// The missile turret steps its behaviour only while firing, which the timer shows: it stays at 5
// while aiming and drops to 4 in sub-state 2, with or without a flagged frame.
TEST_F(Turrets, TheMissileTurretFiresInFlaggedFramesOfItsFireBehaviour) {
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    // Aiming: no target, the behaviour is not stepped.
    put_obj(hm, 5, 0, turret(MISSILE_TURRET, 1));
    ASSERT_TRUE(call(MISSILE_TURRET).done());
    EXPECT_EQ(me().behaviour_timer(), 5);
    EXPECT_EQ(sub(me()), 1);
    // Firing: stepped, and a missile in every flagged frame.
    for (const uint32_t data : {FLAGGED, SILENT}) {
        pool_all_free(hm);
        put_obj(hm, 5, 0, turret(MISSILE_TURRET, 2).fire_point(data));
        ASSERT_TRUE(call(MISSILE_TURRET).done());
        EXPECT_EQ(me().behaviour_timer(), 4);
        ASSERT_EQ(live(9, MISSILE).size(), data == FLAGGED ? 1u : 0u);
        if (data == FLAGGED) {
            EXPECT_EQ(obj(live(9, MISSILE)[0]).param(), 0u);
        }
    }
    // Waiting: armed on screen.
    put_obj(hm, 5, 0, turret(MISSILE_TURRET, 0).flags(OBJ_WAIT_ONSCREEN).coll_flags(0x02));
    ASSERT_TRUE(call(MISSILE_TURRET).done());
    EXPECT_EQ(sub(me()), 1);
    EXPECT_EQ(me().coll_flags(), 0);
}

// The points are 800 either way, but they go to different scores: a shot turret pays the player
// named by the hit, a caught one the second score. The caught case has zero hit points too, so the
// vortex must be handled before destruction.
TEST_F(Turrets, TheMissileTurretsEnds) {
    struct Case {
        const char* what;
        int32_t hp;
        uint8_t flags, bomb;
        uint32_t kill_score, catch_score;
    } cases[] = {
        {"destroyed", 0, 0, 0, 800, 0},
        {"cleared", fix(4), GAME_FLAG_CLEAR_ALL, 0, 0, 0},
        {"caught", 0, 0, BOMB_VORTEX, 0, 800},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        // Both scores start each case at zero, since the previous case may have paid into either
        // of them.
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        put_obj(hm, 5, 0, turret(MISSILE_TURRET, 2).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]));
        ASSERT_TRUE(call(MISSILE_TURRET).done()) << k.what;
        EXPECT_EQ(score(0), k.kill_score) << k.what;
        EXPECT_EQ(score(1), k.catch_score) << k.what;
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_SMALL_BURST_SCROLLED);
        if (k.bomb) {
            // The catch frame has no size, so the pull leaves the shifted position.
            EXPECT_TRUE(blasts.empty());
            EXPECT_EQ(me().frame(), 0x0658B8u);
            // The catch moves the turret by 15 right and 7 up, from (150, 100) to (165, 93), while
            // the explosion of the other cases is offset by 36 and 22.
            EXPECT_EQ(me().x(), fix(165));
            EXPECT_EQ(me().y(), fix(93));
            EXPECT_EQ(me().handler(), COLL_STATE_VORTEX_END);
            continue;
        }
        EXPECT_EQ(me().handler(), OBJ_DYING1) << k.what;
        ASSERT_EQ(blasts.size(), 1u) << k.what;
        EXPECT_EQ(obj(blasts[0]).x(), fix(186)) << k.what;
        EXPECT_EQ(obj(blasts[0]).y(), fix(122)) << k.what;
    }
}

// Off the screen the missile turret ends without an explosion; in a sub-state
// above firing it only registers and draws.
TEST_F(Turrets, TheMissileTurretLeavesTheScreenAndIdlesAboveFiring) {
    put_obj(hm, 5, 0, turret(MISSILE_TURRET, 2, -200));
    ASSERT_TRUE(call(MISSILE_TURRET).done());
    EXPECT_EQ(me().handler(), OBJ_DYING1);
    EXPECT_TRUE(live(3, EXPL_STATE_SMALL_BURST_SCROLLED).empty());
    EXPECT_EQ(sub(me()), 2);
    put_coll_list(hm, COLL_TARGETS, {});
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    // The flagged long would launch a missile in sub-state 2, so an empty missile list shows that
    // sub-state 3 does not look at it.
    put_obj(hm, 5, 0, turret(MISSILE_TURRET, 3).fire_point(FLAGGED));
    ASSERT_TRUE(call(MISSILE_TURRET).done());
    EXPECT_EQ(sub(me()), 3);
    EXPECT_EQ(me().behaviour_timer(), 5) << "not stepped";
    EXPECT_TRUE(live(9, MISSILE).empty());
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{TURRET});
    EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
    // A missile under the clear-all flag bursts like a destroyed one.
    const uint32_t missile = obj_addr(9, 0);
    put_obj(hm, 9, 0, GameObj{}.handler(MISSILE).parent(TURRET));
    // The start row runs before the flag is set, so the MAIN row gets a fully set up missile and
    // the flag is the only reason for it to end.
    ASSERT_TRUE(call(MISSILE, missile).done());
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    ASSERT_TRUE(call(MISSILE_MAIN, missile).done());
    hm.put8(RAM_GAME_FLAGS, 0);
    EXPECT_EQ(obj(missile).handler(), OBJ_DYING1);
    EXPECT_EQ(live(9, IMPACT_TARGET).size() + live(10, IMPACT_TARGET).size(), 1u);
}

TEST_F(Turrets, TheMissileStartsAtItsTurretAndFollowsItsScript) {
    // The fractions 0x1234 and 0x8000 check that the missile takes over its parent's full
    // fixed-point position and not just the pixel. It starts 13 right of and 1 above the turret.
    put_obj(hm, 5, 0, turret(MISSILE_TURRET, 2).x(fix(150) + 0x1234).y(fix(100) + 0x8000));
    const uint32_t missile = obj_addr(9, 0);
    put_obj(hm, 9, 0, GameObj{}.handler(MISSILE).parent(TURRET).coll_flags(0x0A));
    ASSERT_TRUE(call(MISSILE, missile).done());
    GameObj m = obj(missile);
    EXPECT_EQ(m.handler(), MISSILE_MAIN);
    EXPECT_EQ(m.x(), fix(163) + 0x1234);
    EXPECT_EQ(m.y(), fix(99) + 0x8000);
    EXPECT_EQ(m.pos_x(), m.x());
    EXPECT_EQ(m.script(), MISSILE_SCRIPT);
    EXPECT_EQ(m.behaviour(), MISSILE_BEHAVIOUR);
    // The step-done flag makes the first MAIN frame fetch an instruction from the script; decoding
    // the wait then clears it.
    EXPECT_EQ(m.flags(), OBJ_OFFSCREEN_CHECK | OBJ_STEP_DONE);
    EXPECT_EQ(m.coll_flags(), 0x04) << "takes damage, a preferred homing target";
    EXPECT_EQ(m.hp(), fix(2));

    // First MAIN frame: the script's wait is decoded; it stays.
    ASSERT_TRUE(call(MISSILE_MAIN, missile).done());
    m = obj(missile);
    EXPECT_EQ(m.move_op(), OP_WAIT);
    EXPECT_EQ(m.flags() & OBJ_STEP_DONE, 0);
    // While the script waits only the scroll moves the missile.
    EXPECT_EQ(m.pos_x(), fix(163) + 0x1234 - int32_t(SCROLL_X));
    EXPECT_EQ(m.x(), m.pos_x());

    // A script opcode the decoder does not know: the row declines.
    put_script(hm, 0x0E0800, {{29, 0}});
    // The step-done flag is set again so that the new script is read in this frame instead of the
    // old wait being continued.
    put_obj(hm, 9, 0, obj(missile).script(0x0E0800).flags(OBJ_OFFSCREEN_CHECK | OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(call(MISSILE_MAIN, missile)));

    // Destroyed: a burst along its heading, from 2 pixels up and left.
    pool_all_free(hm);
    // The step-done flag is left out, so no new script step is due in the frame that destroys the
    // missile.
    put_obj(hm, 9, 0, obj(missile).flags(OBJ_OFFSCREEN_CHECK).hp(0).heading(45 << 16).move_speed(6 << 16));
    // The row overwrites the position, so the expected values need this copy from before the run.
    // The last part also builds its missile from it.
    GameObj before = obj(missile);
    ASSERT_TRUE(call(MISSILE_MAIN, missile).done());
    m = obj(missile);
    EXPECT_EQ(m.handler(), OBJ_DYING1);
    EXPECT_EQ(m.x(), before.x() - fix(2));
    EXPECT_EQ(m.y(), before.y() - fix(2));
    // Heading 45 at speed 6 gives six times the table entry at 45 across and at 135 down, the same
    // rule the fan shot uses.
    EXPECT_EQ(m.move_rem_x(), 6 * motion_step_entry(45));
    EXPECT_EQ(m.move_rem_y(), 6 * motion_step_entry(135));
    EXPECT_EQ(live(9, IMPACT_TARGET).size(), 1u);

    // Into the ground at (x + 6, y + 6).
    pool_all_free(hm);
    // Hit points go back to 2, so only the terrain can end the missile here. Unlike a destroyed
    // missile it leaves no burst.
    put_obj(hm, 9, 0, before.hp(fix(2)).pos_x(fix(60)).pos_y(fix(40)).move_op(0));
    put_terrain(hm, 59 + 6, 38 + 6);  // after the scroll: (59.5, 38.5)
    ASSERT_TRUE(call(MISSILE_MAIN, missile).done());
    EXPECT_EQ(obj(missile).handler(), OBJ_DYING1);
    EXPECT_TRUE(live(9, IMPACT_TARGET).empty());
}

// The missile has no hit flash: a hit leaves its colour and its hit byte as
// they were, while it still steps, registers and draws.
TEST_F(Turrets, TheMissileShowsNoHitFlash) {
    const uint32_t missile = obj_addr(9, 0);
    // The last case has no hit at all and serves as the comparison. The base colour set below
    // equals none of the three colours, so a row that restored it would be noticed.
    struct Case {
        uint8_t colour, hit_by;
    } cases[] = {{0x40, 1}, {0x00, 2}, {0x17, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.colour));
        pool_all_free(hm);
        // The missile's start row reads the position of its parent, so the turret has to be put
        // back after the pool was freed.
        put_obj(hm, 5, 0, turret(MISSILE_TURRET, 2));
        put_obj(hm, 9, 0, GameObj{}.handler(MISSILE).parent(TURRET));
        ASSERT_TRUE(call(MISSILE, missile).done());
        put_obj(hm, 9, 0, obj(missile).colour(k.colour).base_colour(0x2C).hit_by(k.hit_by));
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(call(MISSILE_MAIN, missile).done());
        const GameObj m = obj(missile);
        EXPECT_EQ(m.handler(), MISSILE_MAIN);
        EXPECT_EQ(m.colour(), k.colour);
        EXPECT_EQ(m.hit_by(), k.hit_by);
        EXPECT_EQ(m.behaviour_timer(), 6) << "the behaviour stepped";
        // A missile is entered both as a target and as a hazard, whereas the fan shot was looked
        // for among the hazards.
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{missile});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{missile});
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
    }
}

// A successful aim stores the low byte of the delay in aux, and the turret then takes bit 0 out:
// 0x0003 leaves 2, 0x0005 leaves 4. When the bit was set, aiming moves on to firing and firing
// drops a bomb; an even delay changes nothing but aux.
TEST_F(Turrets, BombTurretsTakeBit0OfTheFireDelayAsTheirSignal) {
    for (const uint8_t bad : {uint8_t(0), uint8_t(4)}) {
        // Only sub-states 1 to 3 are accepted, for waiting, aiming and firing. Both neighbours of
        // that range must make the row decline.
        put_obj(hm, 5, 0, turret(BOMBER151, bad));
        EXPECT_TRUE(declined_clean(call(BOMBER151))) << int(bad);
    }
    // The window not in use gives an even delay, so reading it fires nothing.
    struct Case {
        const char* what;
        uint32_t row;
        uint8_t sub;
        uint32_t data;
        uint16_t fire_delay;
        uint8_t delay_before;
        bool full;
        uint8_t sub_after, delay_after;
        uint32_t behaviour;
        uint16_t bomb_kind;  // 0: no bomb
        uint32_t bomb;
    } cases[] = {
        {"aiming, odd delay", BOMBER151, 2, FIRE_POINT, 0x0003, 0, false, 3, 2, FIRE_BEH151, 0, BOMB151},
        {"aiming, even delay", BOMBER152, 2, FIRE_POINT, 0x0002, 0, false, 2, 2, WRECK145, 0, BOMB152},
        {"firing, 151", BOMBER151, 3, FIRE_POINT, 0x0005, 0, false, 3, 4, AFTER_BOMB151, 17, BOMB151},
        {"firing, 152", BOMBER152, 3, FIRE_POINT, 0x0005, 0, false, 3, 4, AFTER_BOMB152, 14, BOMB152},
        {"firing, groups full", BOMBER151, 3, FIRE_POINT, 0x0005, 0, true, 3, 4, WRECK145, 0, BOMB151},
        {"firing without data: no aim", BOMBER151, 3, 0, 0x0005, 0x81, false, 3, 0x81, WRECK145, 0, BOMB151},
        {"firing, even delay", BOMBER152, 3, FIRE_POINT, 0x0002, 0, false, 3, 2, WRECK145, 0, BOMB152},
        {"waiting on screen: armed", BOMBER151, 1, FIRE_POINT, 0x0003, 0, false, 2, 0, WRECK145, 0, BOMB151},
    };
    for (const Case& k : cases) {
        wipe(9);
        // Both groups are filled, because a bomb that finds no room in group 9 would otherwise go
        // to group 10.
        if (k.full) fill_group(9), fill_group(10);
        player_at(0, -40, -30);
        // The delay under test goes into the window that belongs to the sub-state, and the other
        // window gets 0x0002. A row that reads the wrong one then leaves 2 in aux and does nothing
        // more.
        const bool firing = k.sub == 3;
        for (const uint32_t w : {AIM151, AIM152})
            put_mover(hm, w, {.aim_min = 10, .aim_max = 300, .fire_bias = 1000,
                              .fire_delay = firing ? uint16_t(0x0002) : k.fire_delay});
        for (const uint32_t w : {FIRE151, FIRE152})
            put_mover(hm, w, {.aim_min = 10, .aim_max = 300, .fire_bias = 1000,
                              .fire_delay = firing ? k.fire_delay : uint16_t(0x0002)});
        put_obj(hm, 5, 0, turret(k.row, k.sub).fire_point(k.data).behaviour(WRECK145).aux(k.delay_before));
        ASSERT_TRUE(call(k.row).done()) << k.what;
        const GameObj o = me();
        EXPECT_EQ(sub(o), k.sub_after) << k.what;
        EXPECT_EQ(o.aux(), k.delay_after) << k.what;
        EXPECT_EQ(o.behaviour(), k.behaviour) << k.what;
        const std::vector<uint32_t> bombs = live(9, k.bomb);
        ASSERT_EQ(bombs.size(), k.bomb_kind ? 1u : 0u) << k.what;
        if (k.bomb_kind) {
            EXPECT_EQ(obj(bombs[0]).frame() >> 16, 16u) << k.what;
            // The bomb's kind sits in the upper word of the hit partner field: 17 for turret 151
            // and 14 for 152.
            EXPECT_EQ(uint16_t(obj(bombs[0]).hit_partner() >> 16), k.bomb_kind) << k.what;
        }
    }
}

// However a bomb turret ends, its sub-state goes back to 0, even when it merely leaves the screen.
// A zero ex means no explosion is expected, and a zero cx on top of that means no catch either.
TEST_F(Turrets, BombTurretsEnds) {
    struct Case {
        const char* what;
        uint32_t row;
        int32_t hp;
        uint8_t bomb;
        int16_t pos_x;
        int16_t ex, ey;  // explosion; none when caught or gone
        int16_t cx, cy;  // position after the catch
        uint8_t game_flags = 0;
    } cases[] = {
        {"151 destroyed", BOMBER151, 0, 0, 150, 165, 125, 0, 0},
        {"152 destroyed", BOMBER152, 0, 0, 150, 165, 106, 0, 0},
        {"151 caught", BOMBER151, fix(4), BOMB_VORTEX, 150, 0, 0, 148, 104},
        {"152 caught", BOMBER152, fix(4), BOMB_VORTEX, 150, 0, 0, 148, 96},
        {"off screen", BOMBER151, fix(4), 0, -200, 0, 0, 0, 0},
        {"151 cleared", BOMBER151, fix(4), 0, 150, 165, 125, 0, 0, GAME_FLAG_CLEAR_ALL},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put8(RAM_GAME_FLAGS, k.game_flags);
        // x and y are set explicitly because the off-screen case moves only pos_x; the drawn
        // position there still says 150 when the row starts.
        put_obj(hm, 5, 0, turret(k.row, 3, k.pos_x).hp(k.hp).x(fix(150)).y(fix(100)));
        ASSERT_TRUE(call(k.row).done()) << k.what;
        const GameObj o = me();
        EXPECT_EQ(sub(o), 0) << k.what;
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_SMALL_BURST_SCROLLED);
        ASSERT_EQ(blasts.size(), k.ex ? 1u : 0u) << k.what;
        if (k.ex) {
            EXPECT_EQ(o.handler(), OBJ_DYING1) << k.what;
            EXPECT_EQ(obj(blasts[0]).x(), fix(k.ex)) << k.what;
            EXPECT_EQ(obj(blasts[0]).y(), fix(k.ey)) << k.what;
        } else if (k.cx) {
            // The catch frame has no size, so the pull leaves the shifted position.
            EXPECT_EQ(o.frame(), 0x0659C4u) << k.what;
            // The catch shift depends on the type: 151 goes from (150, 100) to (148, 104), 152 to
            // (148, 96).
            EXPECT_EQ(o.x(), fix(k.cx)) << k.what;
            EXPECT_EQ(o.y(), fix(k.cy)) << k.what;
            EXPECT_EQ(o.handler(), COLL_STATE_VORTEX_END) << k.what;
            EXPECT_EQ(score(1), 800u) << k.what;
            // Two cases are caught in a row, and without this reset the second would read 1600
            // instead of 800.
            put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        } else {
            EXPECT_EQ(o.handler(), OBJ_DYING1) << k.what;
        }
    }
    hm.put8(RAM_GAME_FLAGS, 0);
}

}  // namespace

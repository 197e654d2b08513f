// The wall crawler through its object row on a fabricated terrain bitmap:
// dormancy, the search for a wall, flying to it, crawling with its corners
// and reversals, the shot away from the wall and its ends.
#include <vector>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_3/obj_10C966.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t CRAWLER = 0x10C966;
constexpr uint32_t WINDOW = 0x10D076;  // min, max, arc low, arc high, fire bias, pause
// Three stretches of ROM that the fixture fills with its own data. The frames are 8 bytes apart,
// and the animation and the fire point follow at fixed addresses that the eight frames do not
// reach.
constexpr uint32_t FRAMES = 0x0E0000, CRAWL_ANIM = 0x0E0800, FIRE_POINT = 0x0E0900;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x100 + i); }

// The dormant count is a word in the same bytes that later hold the x velocity as a long. A
// sleeping crawler therefore has no velocity, and the velocity written on finding a wall
// overwrites whatever is left of the count.
constexpr uint32_t STATE = 6, DORMANT_COUNT = 8, VEL_X = 8, VEL_Y = 12, HAND = 34, PAUSE = 35;
constexpr uint32_t WALL = 66, DIR = 68, GOAL = 70, ROUND = 78, PIVOT_X = 80, PIVOT_Y = 84;
// Offsets from the crawler's middle as 16.16 longs. The probe reaches 8 pixels toward the wall and
// the contact point 10, so both have to be rewritten whenever the wall angle changes.
constexpr uint32_t PROBE_X = 88, PROBE_Y = 92, CONTACT_X = 96, CONTACT_Y = 100;
constexpr uint32_t C = obj_addr(5, 0);

// Both helpers read one table of motion steps; the y part sits DIR_Y_OFFSET entries further on.
// The expected velocities are multiples of these: 15 steps while flying to a wall and 10 while
// crawling.
int32_t step_x(uint32_t deg) { return motion_step_entry(deg); }
int32_t step_y(uint32_t deg) { return motion_step_entry(deg + DIR_Y_OFFSET); }
// One pixel along the degree in 16.16. Shifting it right by 13 rather than 16 gives 8 whole
// pixels, the radius used for swings round a corner.
int32_t unit_x(uint32_t deg) { return dir_entry(1, deg); }
int32_t unit_y(uint32_t deg) { return dir_entry(1, deg + DIR_Y_OFFSET); }

// Holds the made-up ROM data, the builders for crawlers and terrain, and the readers of raw
// fields. The tests set up one object, run its row for a frame at a time through run(), then read
// the record back.
class WallCrawler : public GroundTest {
protected:
    WallCrawler() {
        clear_terrain(hm);
        for (uint32_t i = 0; i < 8; i++) put_tile_frame(hm, frame(i), tile(i));
        // Each animation is a single step of 300 frames, longer than the longest test here, and
        // each shows a different frame. A change of animation can so come only from the crawler
        // itself.
        put_behaviour(hm, CRAWL_ANIM, {{300, 0x10, frame(0), FIRE_POINT}}, 0);
        put_behaviour(hm, CRAWLER_TURN_ANIM_CW, {{300, 0x11, frame(1), FIRE_POINT}}, 0);
        put_behaviour(hm, CRAWLER_TURN_ANIM_CCW, {{300, 0x12, frame(2), FIRE_POINT}}, 0);
        hm.poke_rom32(FIRE_POINT, 0);
        // The default window takes in the full circle, but its bias of -1000 outweighs the rank
        // words of 0 to 31 set below, so no shot comes into the movement tests. Tests of shots set
        // a window of their own.
        window(10, 300, 0, 359, -1000, 7);
        // The stage enemies' own rank table, and another that must not be read.
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t i) { return uint16_t(i); });
        // 600 is more than a byte draw can reach. A row reading this table would fire where the
        // aim test expects a miss, for instance at a chance of 0x80 against a draw of 0x80.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(600); });
        // With lives at -1 both players are out of play, which leaves nobody to aim at until a
        // test puts one in.
        put_player(hm, 0, PlayerRec{}.lives(-1));
        put_player(hm, 1, PlayerRec{}.lives(-1));
    }
    // Writes the six words in the order the row reads them. The bias is signed and is stored as
    // its 16-bit two's complement pattern.
    void window(uint16_t min, uint16_t max, uint16_t low, uint16_t high, int16_t bias, uint16_t pause) {
        const uint16_t w[6] = {min, max, low, high, uint16_t(bias), pause};
        for (uint32_t i = 0; i < 6; i++) hm.poke_rom16(WINDOW + 2 * i, w[i]);
    }
    // Motion per unit of speed 1/n pixel along each degree, for crawlers
    // that travel over several frames.
    void real_motion(int32_t n) {
        // Fills the whole table, x and y parts together. Crawling takes 10 steps a frame, so n = 4
        // gives 2.5 pixels a frame and n = 10 just under 1, since the division truncates.
        rom_longs(hm, MOVE_STEP_X, DIR_ENTRIES, [n](uint32_t i) { return uint32_t(dir_entry(1, i) / n); });
    }

    // A crawler at pixel (x, y) in `state`, awake, with its animation running.
    GameObj crawler(uint8_t state, int16_t x, int16_t y) const {
        // The colour (0x33) differs from the base colour (0x21) so that a test can see the row put
        // the base colour back. The position is written to both pairs of coordinates, which the
        // row is expected to keep equal.
        return GameObj{}
            .handler(CRAWLER)
            .timer_byte(state)
            .flags(OBJ_OFFSCREEN_CHECK)
            .pos_x(fix(x))
            .pos_y(fix(y))
            .x(fix(x))
            .y(fix(y))
            .hp(fix(2))
            .frame(frame(0))
            .behaviour(CRAWL_ANIM)
            .behaviour_timer(200)
            .fire_point(FIRE_POINT)
            .colour(0x33)
            .base_colour(0x21)
            .hit_by(0);
    }
    // Crawling with the wall toward `wall` degrees and travel along `dir`.
    GameObj crawling(int16_t x, int16_t y, uint16_t wall, uint16_t dir, uint8_t hand, bool round) const {
        // The pause starts at 0, ready to fire, and the velocity at 0, so the crawler stays put
        // unless a test pokes a velocity. The caller must keep the angles consistent: with hand 1
        // travel is the wall plus 90, with hand 0 the wall minus 90.
        GameObj o = crawler(3, x, y).aux(0).item(round ? 1 : 0);
        o.put<uint8_t>(HAND, hand);
        o.put<uint16_t>(WALL, wall);
        o.put<uint16_t>(DIR, dir);
        o.put<int32_t>(VEL_X, 0);
        o.put<int32_t>(VEL_Y, 0);
        // The same lengths the row writes when it picks a wall, so a crawler built here matches
        // one that got to its wall by itself.
        o.put<int32_t>(PROBE_X, 8 * unit_x(wall));
        o.put<int32_t>(PROBE_Y, 8 * unit_y(wall));
        o.put<int32_t>(CONTACT_X, 10 * unit_x(wall));
        o.put<int32_t>(CONTACT_Y, 10 * unit_y(wall));
        return o;
    }
    // A horizontal run of terrain cells from x0 to x1 on the row of y.
    void floor(int16_t x0, int16_t x1, int16_t y) {
        // Terrain cells are 8 pixels wide, so a step of 8 touches each cell once. Any y within a
        // row will do: y 130 fills the row 128 to 135.
        for (int16_t x = x0; x <= x1; x = int16_t(x + 8)) put_terrain(hm, x, y);
    }
    void column(int16_t x, int16_t y0, int16_t y1) {
        for (int16_t y = y0; y <= y1; y = int16_t(y + 8)) put_terrain(hm, x, y);
    }
    uint8_t byte(uint32_t off) const { return hm.ram8(C + off); }
    uint16_t word(uint32_t off) const { return hm.ram16(C + off); }
    uint32_t lng(uint32_t off) const { return hm.ram32(C + off); }
    // Runs the crawler's row once on the object in group 5, slot 0, which is one frame of the game
    // for it.
    RowResult run() { return run_obj(CRAWLER, C); }
};

// ---- dormant ------------------------------------------------------------------

TEST_F(WallCrawler, ItSleepsOffScreenForAsLongAsItsSpawnSaysAndWakesOnScreen) {
    // The screen counts as x -64 to 335 and y -64 to 247 here. Waking and running out of time are
    // independent, so a crawler with a count of 1 that is on screen does both in the same frame.
    struct Case {
        const char* what;
        int16_t x, y;
        uint16_t count;
        bool wakes, ends;
        bool waiting = true;  // +7 bit 7 set by its spawn
    } cases[] = {
        {"right of the screen", 336, 100, 40, false, false},
        {"at its right edge", 335, 100, 40, true, false},
        {"at its left edge", -64, 100, 40, true, false},
        {"left of the screen", -65, 100, 40, false, false},
        {"at its top edge", 100, -64, 40, true, false},
        {"above the screen", 100, -65, 40, false, false},
        {"at its bottom edge", 100, 247, 40, true, false},
        {"below the screen", 100, 248, 40, false, false},
        {"its time runs out", 400, 100, 1, false, true},
        {"a count of 0 runs on from 0xFFFF", 400, 100, 0, false, false},
        {"on screen as its time runs out", 100, 100, 1, true, true},
        {"spawned without the wait: awake, unstepped", 100, 100, 40, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        // The sprite pointer goes back to the start for each case, so the tiles counted afterwards
        // are those of this frame alone.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // The extra bit 0x01 checks that waking clears only the no-damage bit and leaves the rest
        // of the collision flags as they were.
        GameObj o = crawler(0, k.x, k.y).flags(k.waiting ? OBJ_WAIT_ONSCREEN : 0).coll_flags(COLL_NO_DAMAGE_TAKEN | 0x01);
        o.put<uint16_t>(DORMANT_COUNT, k.count);
        // This word is the lower half of what will be the x velocity. It must come through
        // unchanged, which shows that the countdown works on a word and not on a long.
        o.put<uint16_t>(DORMANT_COUNT + 2, 0x1234);
        put_obj(hm, 5, 0, o);
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        // The count goes down on the waking frame too. From 0 it wraps to 0xFFFF, and because the
        // end comes on reaching 0, such a crawler sleeps on for another 65535 frames.
        EXPECT_EQ(word(DORMANT_COUNT), uint16_t(k.count - 1));
        EXPECT_EQ(word(DORMANT_COUNT + 2), 0x1234);
        EXPECT_EQ(byte(STATE), k.wakes ? 1 : 0);
        // The step-done flag appears only if the crawler was waiting. One spawned without the wait
        // still moves to state 1 and gets the off-screen check, but is not marked as stepped.
        EXPECT_EQ(byte(OBJ_FLAGS) & (OBJ_WAIT_ONSCREEN | OBJ_STEP_DONE | OBJ_OFFSCREEN_CHECK),
                  k.wakes ? (k.waiting ? OBJ_STEP_DONE : 0) | OBJ_OFFSCREEN_CHECK : OBJ_WAIT_ONSCREEN);
        EXPECT_EQ(obj(C).coll_flags(), k.wakes ? 0x01 : 0x03);
        EXPECT_EQ(obj(C).handler(), k.ends ? OBJ_DYING1 : CRAWLER);
        // A sleeping crawler still puts its tile in the sprite list although it is off screen; one
        // that ends in this frame adds nothing.
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), k.ends ? 0u : 1u);
    }
}

// Its frame too large for the sprite list declines the frame with nothing
// written.
TEST_F(WallCrawler, AFrameTooLargeForTheSpriteListDeclinesTheFrame) {
    // The intact frame goes first because the poked grid stays in ROM for the rest of the test.
    // That pass also proves that the same object normally draws one tile, so the refusal is due to
    // the grid size.
    for (const bool oversized : {false, true}) {
        SCOPED_TRACE(oversized);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 5, 0, crawler(0, 400, 100).flags(OBJ_WAIT_ONSCREEN));
        GameObj o = obj(C);
        o.put<uint16_t>(DORMANT_COUNT, 40);
        o.write(hm, C);
        const uint32_t shown = obj(C).frame();
        if (oversized) hm.poke_rom32(shown, 0x00000003);  // a grid of 0 rows reads as 65536 of them
        const RowResult r = run();
        if (oversized) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
        }
    }
}

// ---- looking for a wall --------------------------------------------------------

TEST_F(WallCrawler, ItTakesTheNearestWallWithTiesGoingRightThenUpThenLeftThenDown) {
    // The crawler's middle is (116, 116); each wall is a cell at a distance.
    struct Wall {
        // Offsets from the crawler's middle with y growing downward, so a negative dy is a wall
        // above it.
        int dx, dy;
    };
    // Ties are settled in the order right, up, left, down, but distance comes first. In the
    // nearer-one case walls lie at 48, 40, 32 and 16 pixels, and the one 16 below wins although
    // down is last in the order.
    struct Case {
        const char* what;
        std::vector<Wall> walls;
        uint16_t angle;
    } cases[] = {
        {"right alone", {{40, 0}}, 0},
        {"right over up", {{40, 0}, {0, -40}}, 0},
        {"up over left", {{0, -32}, {-32, 0}, {0, 32}}, 90},
        {"left over down", {{-24, 0}, {0, 24}}, 180},
        {"down alone", {{0, 48}}, 270},
        {"the nearer one", {{48, 0}, {0, -40}, {-32, 0}, {0, 16}}, 270},
        {"up at the last probe", {{0, -160}}, 90},
        {"the first probe", {{8, 0}, {-8, 0}}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clear_terrain(hm);
        for (const Wall& w : k.walls) put_terrain(hm, int16_t(116 + w.dx), int16_t(116 + w.dy));
        put_obj(hm, 5, 0, crawler(1, 100, 100));
        ASSERT_TRUE(run().done());
        EXPECT_EQ(byte(STATE), 2);
        EXPECT_EQ(word(WALL), k.angle);
        // Finding a wall fills in the velocity, probe and contact offsets in one frame. The flight
        // that follows depends on all of them, so each is checked against the chosen angle.
        EXPECT_EQ(int32_t(lng(VEL_X)), 15 * step_x(k.angle));
        EXPECT_EQ(int32_t(lng(VEL_Y)), 15 * step_y(k.angle));
        EXPECT_EQ(int32_t(lng(PROBE_X)), 8 * unit_x(k.angle));
        EXPECT_EQ(int32_t(lng(PROBE_Y)), 8 * unit_y(k.angle));
        EXPECT_EQ(int32_t(lng(CONTACT_X)), 10 * unit_x(k.angle));
        EXPECT_EQ(int32_t(lng(CONTACT_Y)), 10 * unit_y(k.angle));
        EXPECT_EQ(obj(C).handler(), CRAWLER);
    }
}

// Waking and searching take a frame each, hence the two runs. A reach of 160 to the right ends at
// x 276, in the cell 272 to 279, while the wall at 284 lies in the next cell, 280 to 287.
TEST_F(WallCrawler, WithNoWallWithin160PixelsItEndsTheFrameAfterItWakes) {
    // Walls 168 pixels away in every direction are beyond its reach.
    for (const auto& [dx, dy] : {std::pair{168, 0}, {0, -168}, {-168, 0}, {0, 168}})
        put_terrain(hm, int16_t(116 + dx), int16_t(116 + dy));
    GameObj o = crawler(0, 100, 100).flags(OBJ_WAIT_ONSCREEN);
    o.put<uint16_t>(DORMANT_COUNT, 50);
    put_obj(hm, 5, 0, o);
    ASSERT_TRUE(run().done());
    EXPECT_EQ(byte(STATE), 1);
    EXPECT_EQ(obj(C).handler(), CRAWLER);
    // Drops the tile drawn by the waking frame, so the empty list below speaks for the frame that
    // ends the crawler.
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run().done());
    EXPECT_EQ(obj(C).handler(), OBJ_DYING1);
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
}

TEST_F(WallCrawler, FlyingItLatchesOnWhereItsProbeMeetsTheWallAndTurnsByItsHand) {
    // On latching, hand 0 takes the wall angle minus 90 and hand 1 plus 90: wall 270 with hand 1
    // gives 360, which is 0. The starting direction of 7 is no real travel angle and shows up
    // unchanged when the crawler has not latched.
    struct Case {
        const char* what;
        uint16_t wall;
        uint8_t hand;
        int16_t wall_x, wall_y;
        uint8_t state;
        uint16_t dir;
    } cases[] = {
        {"right, turning down", 0, 0, 126, 116, 3, 270},
        {"right, turning up", 0, 1, 126, 116, 3, 90},
        {"down, turning right", 270, 1, 116, 126, 3, 0},
        {"up, turning right", 90, 0, 116, 106, 3, 0},
        {"the probe falls short", 0, 0, 134, 116, 2, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clear_terrain(hm);
        // After the step the middle is near x 116.6 and the probe near 124.6, inside the cell 120
        // to 127 that holds 126. A wall at 134 fills 128 to 135, so the probe does not reach it
        // and the flight goes on.
        put_terrain(hm, k.wall_x, k.wall_y);
        GameObj o = crawling(100, 100, k.wall, 7, k.hand, false).timer_byte(2);
        o.put<int32_t>(VEL_X, 0x00008000);  // half a pixel a frame: the probe sits 8 pixels on
        put_obj(hm, 5, 0, o);
        // The scroll is subtracted from the position, so these negative speeds push the crawler
        // right by 0x1000 and down by 0x4000 on top of its own movement.
        hm.put32(RAM_SCROLL_VEL, uint32_t(-0x1000));
        hm.put32(RAM_SCROLL_VEL_Y, uint32_t(-0x4000));
        ASSERT_TRUE(run().done());
        EXPECT_EQ(obj(C).pos_x(), fix(100) + 0x8000 + 0x1000);
        EXPECT_EQ(obj(C).pos_y(), fix(100) + 0x4000);
        EXPECT_EQ(byte(STATE), k.state);
        EXPECT_EQ(word(DIR), k.dir);
        // The new crawl velocity is stored on the latching frame but first moves the crawler on
        // the next one; the positions checked above contain only the flight step.
        if (k.state == 3) {
            EXPECT_EQ(int32_t(lng(VEL_X)), 10 * step_x(k.dir));
            EXPECT_EQ(int32_t(lng(VEL_Y)), 10 * step_y(k.dir));
        }
    }
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
}

// ---- crawling ------------------------------------------------------------------

// Crawling out past 64 pixels left of the screen (or 384 right) ends it.
TEST_F(WallCrawler, ACrawlerThatLeavesTheScreenEnds) {
    // The left limit is the same as for waking, while the right one lies 48 pixels further out: a
    // crawler wakes up to x 335 but may crawl on up to 383.
    for (const auto& [x, ends] : {std::pair<int16_t, bool>{-64, false}, {-65, true}, {383, false}, {384, true}}) {
        SCOPED_TRACE(x);
        pool_all_free(hm);
        clear_terrain(hm);
        put_obj(hm, 5, 0, crawling(x, 104, 270, 0, 1, false));
        ASSERT_TRUE(run().done());
        EXPECT_EQ(obj(C).handler(), ends ? OBJ_DYING1 : CRAWLER);
    }
}

TEST_F(WallCrawler, AtCornersItTurnsSwingsRoundOrReversesByItsSpawnBit) {
    // On top of a floor at y 128..135 (the wall below), crawling right with
    // hand 1. The contact point is 10 pixels below the middle (116 + x, 126).
    enum Corner { none, inner, outer };
    constexpr uint16_t OLD_GOAL = 45;  // only a swing round an outer corner sets a new one
    // With the corner bit, an inner corner turns wall and travel by 90 together, plus for hand 1
    // and minus for hand 0: 270 and 0 become 0 and 90, or 180 and 270. An outer corner leaves both
    // alone and only sets the goal, 90 back for hand 1 and 90 on for hand 0. Without the bit,
    // travel turns about, the hand flips and the wall stays.
    struct Case {
        const char* what;
        Corner corner;
        uint8_t hand;
        bool round;
        uint8_t state, hand_after;
        uint16_t wall, dir, goal;
        uint32_t anim;
    } cases[] = {
        {"inner corner, turning up", inner, 1, true, 3, 1, 0, 90, OLD_GOAL, CRAWL_ANIM},
        {"inner corner, hand 0", inner, 0, true, 3, 0, 180, 270, OLD_GOAL, CRAWL_ANIM},
        {"outer corner, swinging down", outer, 1, true, 4, 1, 270, 0, 270, CRAWL_ANIM},
        {"outer corner, hand 0", outer, 0, true, 4, 0, 270, 0, 90, CRAWL_ANIM},
        {"inner corner reverses", inner, 1, false, 3, 0, 270, 180, OLD_GOAL, CRAWLER_TURN_ANIM_CW},
        {"outer corner reverses", outer, 0, false, 3, 1, 270, 180, OLD_GOAL, CRAWLER_TURN_ANIM_CCW},
        {"free ahead", none, 1, true, 3, 1, 270, 0, OLD_GOAL, CRAWL_ANIM},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clear_terrain(hm);
        // The contact point is at x 120. A floor whose last cell ends at 111 leaves it over
        // nothing, which makes the outer corner; a floor up to 127 still carries it.
        if (k.corner == outer) floor(24, 111, 130);
        else floor(64, 127, 130);
        // The column begins at x 128. The point 8 pixels ahead of the middle is at 128.5 after the
        // half-pixel step, just inside it.
        if (k.corner == inner) column(128, 104, 127);
        put_obj(hm, 5, 0, crawling(104, 104, 270, 0, k.hand, k.round));
        // A velocity unlike the row's own 10 steps, so that the checks below can tell a velocity
        // that was rewritten from one left alone.
        hm.put32(C + VEL_X, 0x00008000);
        hm.put16(C + GOAL, OLD_GOAL);
        ASSERT_TRUE(run().done());
        EXPECT_EQ(byte(STATE), k.state);
        EXPECT_EQ(byte(HAND), k.hand_after);
        EXPECT_EQ(word(WALL), k.wall);
        EXPECT_EQ(word(DIR), k.dir);
        EXPECT_EQ(word(GOAL), k.goal);
        EXPECT_EQ(obj(C).behaviour(), k.anim);
        EXPECT_EQ(obj(C).colour(), 0x21) << "unhit: its base colour";
        // The pivot words hold the contact point of this frame's step.
        EXPECT_EQ(word(PIVOT_X), 120);
        EXPECT_EQ(word(PIVOT_Y), 130);
        EXPECT_EQ(int32_t(lng(PROBE_X)), 8 * unit_x(k.wall));
        EXPECT_EQ(int32_t(lng(PROBE_Y)), 8 * unit_y(k.wall));
        // Only a reversal or an inner turn writes a new velocity. On starting a swing the old one
        // stays in the record, because from then on the position comes from the circle round the
        // pivot.
        const bool reversed = k.anim != CRAWL_ANIM, turned = k.corner == inner && k.round;
        if (reversed || turned) {
            EXPECT_EQ(int32_t(lng(VEL_X)), 10 * step_x(k.dir));
            EXPECT_EQ(int32_t(lng(VEL_Y)), 10 * step_y(k.dir));
        } else {
            EXPECT_EQ(lng(VEL_X), 0x00008000u);
        }
        // A reversal steps once more at once.
        EXPECT_EQ(obj(C).pos_x(), fix(104) + 0x8000 + (reversed ? 10 * step_x(180) : 0));
        EXPECT_EQ(obj(C).x(), obj(C).pos_x());
    }
    // On a wall to its right the pivot lies 10 pixels right of its middle.
    clear_terrain(hm);
    column(126, 96, 135);
    put_obj(hm, 5, 0, crawling(100, 100, 0, 90, 1, true));
    ASSERT_TRUE(run().done());
    EXPECT_EQ(word(PIVOT_X), 126);
    EXPECT_EQ(word(PIVOT_Y), 116);
}

// At 2.5 pixels a frame the middle goes from x 86 to 128.5 in 17 steps, past the last floor pixel
// at 127. It turns there, and the extra step brings it back to 126. A crossing takes about 25
// frames, so 120 frames leave room for at least four turns.
TEST_F(WallCrawler, WithoutItsCornerBitItShuttlesBetweenTheEndsOfItsWall) {
    real_motion(4);
    floor(64, 127, 130);
    put_obj(hm, 5, 0, crawling(70, 104, 270, 0, 1, false));
    // The speed the row would set itself, so the first crossing goes at the same pace as those
    // after a reversal.
    hm.put32(C + VEL_X, 10 * uint32_t(dir_entry(1, 0) / 4));
    std::vector<int> turns;  // pixel x at each reversal
    std::vector<uint32_t> anims;
    int16_t lo = 1000, hi = -1000;
    for (int n = 0; n < 120; n++) {
        // The hand is read before the frame because a flip of it is the sign of a reversal. The
        // sprite pointer is also rewound each time, or 120 frames of tiles would pile up in the
        // list.
        const uint8_t hand = byte(HAND);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run().done()) << n;
        ASSERT_EQ(byte(STATE), 3) << n;
        const int16_t x = obj(C).pixel_x();
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        if (byte(HAND) != hand) {
            turns.push_back(x);
            anims.push_back(obj(C).behaviour());
        }
    }
    // Its middle stays over the floor give or take a step.
    EXPECT_GE(lo + 16, 64 - 3);
    EXPECT_LE(hi + 16, 127 + 3);
    ASSERT_GE(turns.size(), 4u);
    for (size_t i = 0; i < turns.size(); i++) {
        // x 96 is the middle of the floor, so adding 16 to the corner's x and comparing tells
        // which end the turn was at. The animation must alternate along with it, as the hand flips
        // each time.
        EXPECT_EQ(turns[i] + 16 > 96, i % 2 == 0) << i;  // right end first, then left, ...
        EXPECT_EQ(anims[i], i % 2 == 0 ? CRAWLER_TURN_ANIM_CW : CRAWLER_TURN_ANIM_CCW) << i;
    }
    EXPECT_EQ(word(WALL), 270);
}

TEST_F(WallCrawler, ItSwingsRoundAnOuterCornerFifteenDegreesAFrameOntoTheSideWall) {
    real_motion(10);
    // A block x 64..127, y 128..191; crawling right along its top with hand 1.
    for (int16_t y = 128; y <= 191; y = int16_t(y + 8)) floor(64, 127, y);
    put_obj(hm, 5, 0, crawling(104, 104, 270, 0, 1, true));
    hm.put32(C + VEL_X, 10 * uint32_t(dir_entry(1, 0) / 10));
    std::vector<uint16_t> dirs;
    int frames = 0;
    while (byte(STATE) == 3 && frames++ < 20) ASSERT_TRUE(run().done());
    // The middle starts at x 120 and moves just under a pixel a frame, so it takes about nine
    // frames to run off the block's edge at 127. The limit of 20 stops the loop if it does not.
    ASSERT_EQ(byte(STATE), 4);
    const int16_t px = int16_t(word(PIVOT_X)), py = int16_t(word(PIVOT_Y));
    EXPECT_GE(px, 128);
    EXPECT_EQ(py, 130);
    EXPECT_EQ(word(GOAL), 270);
    while (byte(STATE) == 4 && frames++ < 40) {
        ASSERT_TRUE(run().done());
        dirs.push_back(word(DIR));
        if (byte(STATE) == 4) {
            // On a circle of 8 pixels about the pivot, a quarter turn on from the travel.
            const uint16_t out = uint16_t((word(DIR) + 90) % 360);
            EXPECT_EQ(obj(C).pixel_x() + 16, px + (unit_x(out) >> 13));
            EXPECT_EQ(obj(C).pixel_y() + 16, py + (unit_y(out) >> 13));
        }
    }
    // From 0 to 270 the short way is 90 degrees, six steps of 15. The last one lands on the goal
    // and returns the crawler to state 3 in the same frame.
    EXPECT_EQ(dirs, (std::vector<uint16_t>{345, 330, 315, 300, 285, 270}));
    // Now crawling down the block's right face, the wall to its left.
    EXPECT_EQ(byte(STATE), 3);
    // The wall turns from 270 to 180 with the corner. With the pivot at x 128 the middle lands at
    // 136, and the contact point 10 pixels left of it, at 126, is inside the block.
    EXPECT_EQ(word(WALL), 180);
    // Entry 360 is the y part for a travel of 270, straight down. It is divided before it is
    // multiplied, like the values in the table, so the rounding agrees.
    EXPECT_EQ(int32_t(lng(VEL_Y)), 10 * (dir_entry(1, 360) / 10));
    EXPECT_EQ(int32_t(lng(PROBE_X)), 8 * unit_x(180));
    // Travel straight down has no x part. If x changed over these frames, the crawler would be
    // drifting off the wall or into it.
    const int32_t x = obj(C).pos_x();
    for (int n = 0; n < 8; n++) ASSERT_TRUE(run().done());
    EXPECT_EQ(byte(STATE), 3);
    EXPECT_EQ(obj(C).pos_x(), x);
    EXPECT_GT(obj(C).pixel_y(), py - 16);
}

TEST_F(WallCrawler, RoundingACornerStepsSnapsAndMovesItsPivotWithTheScroll) {
    // Hand 1 counts down toward the goal and hand 0 counts up, wrapping at 360: 350 plus 15 gives
    // 5. With 15 degrees or less left it takes the goal exactly, so 285 lands on 270 while 286
    // stops at 271 and needs another frame.
    struct Case {
        const char* what;
        uint16_t dir, goal;
        uint8_t hand;
        uint16_t dir_after;
        uint8_t state;
    } cases[] = {
        {"turns down by 15", 0, 270, 1, 345, 4},
        {"turns up by 15", 350, 80, 0, 5, 4},
        {"15 short snaps", 285, 270, 1, 270, 3},
        {"16 short steps", 286, 270, 1, 271, 4},
        {"15 short the other way", 65, 80, 0, 80, 3},
        {"16 short the other way", 64, 80, 0, 79, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clear_terrain(hm);
        // Terrain about the landing points, none beside the middle: a finished
        // swing finds its new wall and crawls on.
        for (int16_t y = 136; y <= 160; y = int16_t(y + 8)) floor(96, 152, y);
        GameObj o = crawling(100, 100, 270, k.dir, k.hand, true).timer_byte(4);
        o.put<uint16_t>(GOAL, k.goal);
        // The fraction 0x1234 has to survive the scroll. 120 and that fraction less 1.5 is still
        // in pixel 118, the centre used for the position below, and y 140 less -1 is 141.
        o.put<int32_t>(PIVOT_X, fix(120) + 0x1234);
        o.put<int32_t>(PIVOT_Y, fix(140));
        put_obj(hm, 5, 0, o);
        hm.put32(RAM_SCROLL_VEL, 0x00018000);
        hm.put32(RAM_SCROLL_VEL_Y, 0xFFFF0000);
        ASSERT_TRUE(run().done());
        EXPECT_EQ(lng(PIVOT_X), uint32_t(fix(120) + 0x1234 - 0x18000));
        EXPECT_EQ(lng(PIVOT_Y), uint32_t(fix(141)));
        EXPECT_EQ(word(DIR), k.dir_after);
        // The crawler hangs on the side of the pivot that depends on its hand: 90 on from travel
        // for hand 1, 270 on for hand 0. Taking off 16 then leads from its middle to the stored
        // corner position.
        const uint16_t out = uint16_t((k.dir_after + (k.hand ? 90 : 270)) % 360);
        EXPECT_EQ(obj(C).pixel_x(), 118 + (unit_x(out) >> 13) - 16);
        EXPECT_EQ(obj(C).pixel_y(), 141 + (unit_y(out) >> 13) - 16);
        EXPECT_EQ(byte(STATE), k.state);
        if (k.state == 3) {
            // The new wall comes from turning the old one, 270, by a quarter: back to 180 for hand
            // 1, on to 0 for hand 0. The goal of 80 shows this, since it gives wall 0 and not 350
            // or 170.
            EXPECT_EQ(word(WALL), k.hand ? 180 : 0);
            EXPECT_EQ(int32_t(lng(VEL_X)), 10 * step_x(k.goal));
            EXPECT_EQ(int32_t(lng(PROBE_X)), 8 * unit_x(word(WALL)));
        }
    }
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
}

TEST_F(WallCrawler, AWallInTheWayOfTheSwingMakesItClingToThatWallOrLookAgain) {
    // The middle at (118, 116): the turn is tested 8 pixels right, in the
    // cell x 120..127; the new contact point lies 10 pixels right, in the next.
    struct Case {
        const char* what;
        bool contact;
        uint8_t state;
    } cases[] = {{"clings to it", true, 3}, {"looks again", false, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clear_terrain(hm);
        put_terrain(hm, 126, 116);
        // Both cases block the turn with the cell at 120 to 127. Only this second cell, which
        // holds the contact point at x 128, gives the crawler something to cling to; without it
        // the row goes back to state 1 and searches.
        if (k.contact) put_terrain(hm, 128, 116);
        GameObj o = crawling(102, 100, 270, 300, 1, true).timer_byte(4);
        o.put<uint16_t>(GOAL, 270);
        // The pivot is far from the crawler on purpose. Had the row gone on with the swing, x
        // would have jumped to about 141, and the check for an unchanged 102 would fail.
        o.put<int32_t>(PIVOT_X, fix(150));
        o.put<int32_t>(PIVOT_Y, fix(150));
        put_obj(hm, 5, 0, o);
        ASSERT_TRUE(run().done());
        // The wall and the goal turn about, travel takes the new goal and the
        // wall goes a quarter turn back from it.
        EXPECT_EQ(word(GOAL), 90);
        EXPECT_EQ(word(DIR), 90);
        EXPECT_EQ(word(WALL), 0);
        EXPECT_EQ(int32_t(lng(VEL_X)), 10 * step_x(90));
        EXPECT_EQ(int32_t(lng(VEL_Y)), 10 * step_y(90));
        EXPECT_EQ(int32_t(lng(CONTACT_X)), 10 * unit_x(0));
        EXPECT_EQ(int32_t(lng(PROBE_Y)), 8 * unit_y(0));
        EXPECT_EQ(obj(C).pos_x(), fix(102));  // not placed on the circle
        EXPECT_EQ(byte(STATE), k.state);
    }
}

// ---- shots ---------------------------------------------------------------------

TEST_F(WallCrawler, ItFiresAwayFromTheWallAtAPlayerInItsWindowWhenThePauseHasRunOut) {
    // Wall below, floor free ahead; player 1 above and right of the fire point.
    struct Case {
        const char* what;
        int16_t x, y;
        uint8_t pause;
        int16_t bias;
        // Whether the row takes a random number at all is separate from whether it fires. A
        // running pause or a position outside the allowed area stops it before the draw, so the
        // seed stays put; a missed draw uses up a number yet leaves the pause at 0, ready for the
        // next frame.
        bool draws, fires;
        uint8_t pause_after;
        // A shot goes to group 9 first and to group 10 when that is full. With both full there is
        // no shot, but the pause is still reloaded to 7.
        bool group9_full = false;  // the shot goes to group 10
        bool group10_full = false;
    } cases[] = {
        {"no room for the shot", 100, 100, 0, 1000, true, false, 7, true, true},
        // The wall's cell begins 10 pixels below the centre, past the 8 of the probe.
        {"touching a wall 10 pixels away", 100, 102, 0, 1000, true, true, 7},
        {"fires", 100, 100, 0, 1000, true, true, 7},
        {"fires into group 10", 100, 100, 0, 1000, true, true, 7, true},
        {"the pause runs out this frame", 100, 100, 1, 1000, true, true, 7},
        {"still pausing", 100, 100, 2, 1000, false, false, 1},
        {"the draw misses", 100, 100, 0, -1000, true, false, 0},
        {"x 32 is in", 32, 100, 0, 1000, true, true, 7},
        {"x 31 is out", 31, 100, 0, 1000, false, false, 0},
        {"x 288 is in", 288, 100, 0, 1000, true, true, 7},
        {"x 289 is out", 289, 100, 0, 1000, false, false, 0},
        {"y -16 is in", 100, -16, 0, 1000, true, true, 7},
        {"y -17 is out", 100, -17, 0, 1000, false, false, 0},
        {"y 216 is in", 100, 216, 0, 1000, true, true, 7},
        {"y 217 is out", 100, 217, 0, 1000, false, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The shot's record keeps what a freed object left there.
        put_obj(hm, 9, 0, GameObj{}.frame(0xA5A5A5A5).x(int32_t(0x5A5A5A5A)));
        // Freeing comes after the leftovers are written, since the shot has to be given that same
        // record. The zero checks at the end then show that the row clears those fields itself.
        pool_all_free(hm);
        if (k.group9_full) fill_group(9);
        if (k.group10_full) fill_group(10);
        clear_terrain(hm);
        put_terrain(hm, int16_t(k.x + 16), int16_t(k.y + 26));
        // Reach and arc let everything through, and the rank words go no higher than 31, so the
        // bias of 1000 or -1000 decides the draw alone.
        window(0, 1000, 0, 359, k.bias, 7);
        put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(int16_t(k.x - 50)).pixel_y(int16_t(k.y - 40)));
        put_obj(hm, 5, 0, crawling(k.x, k.y, 270, 0, 1, true).aux(k.pause));
        hm.put16(RAM_RNG3_SEED, 0x4321);
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(byte(PAUSE), k.pause_after);
        EXPECT_EQ(obj(C).behaviour_timer(), 199) << "its animation steps";
        EXPECT_EQ(word(WALL), 270);  // the aim angle does not stay
        EXPECT_EQ(word(DIR), 0);     // nor spill into the crawl direction
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED) != 0x4321, k.draws);
        const std::vector<uint32_t> shots = k.group9_full ? live(10, SHOT_STATE_LAUNCHED) : live_in(9, SHOT_STATE_LAUNCHED);
        ASSERT_EQ(shots.size(), k.fires ? 1u : 0u);
        // Group 11 must stay empty: the search for a free record stops after group 10 and does not
        // run on into the next group.
        EXPECT_TRUE(live(11, SHOT_STATE_LAUNCHED).empty());
        if (!k.fires) continue;
        const GameObj s = obj(shots[0]);
        EXPECT_EQ(s.parent(), C);
        EXPECT_EQ(s.pixel_x(), k.x + 16);
        EXPECT_EQ(s.pixel_y(), k.y + 16);
        EXPECT_EQ(s.rel_x(), 0);
        EXPECT_EQ(hm.ram16(shots[0] + 16), 0);
        EXPECT_EQ(s.param(), 0u);
    }
}

// The shot's angle is the wall plus 116 plus a random 0 to 127, a spread of 116 to 243 degrees
// from the wall and so inside the half turn facing away from it. For a wall below (270) that gives
// 26 to 153, all of it upward.
TEST_F(WallCrawler, TheShotLeavesWithinTheHalfTurnAwayFromTheWall) {
    window(0, 1000, 0, 359, 1000, 7);
    put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(50).pixel_y(60));
    for (const uint16_t wall : {uint16_t(270), uint16_t(0), uint16_t(90)}) {
        for (const uint16_t seed : {uint16_t(0x0000), uint16_t(0x0C00), uint16_t(0x7777)}) {
            SCOPED_TRACE(wall);
            SCOPED_TRACE(seed);
            pool_all_free(hm);
            clear_terrain(hm);
            // The contact point for this wall, 10 whole pixels from the middle at (116, 116).
            // Terrain there keeps the crawler on its wall; for 270 it is (116, 126).
            const int32_t cx = 116 + (10 * unit_x(wall) >> 16), cy = 116 + (10 * unit_y(wall) >> 16);
            put_terrain(hm, int16_t(cx), int16_t(cy));
            const uint16_t dir = uint16_t((wall + 90) % 360);
            put_obj(hm, 5, 0, crawling(100, 100, wall, dir, 1, true));
            // Nothing ahead: the travel direction is free of terrain.
            hm.put16(RAM_RNG3_SEED, seed);
            // The expected value is found by playing the same two draws ahead of the row: the
            // first decides whether to fire, the second gives the spread. The seed must then be
            // set again, or the row would start two draws further on.
            Rng_Mix1D60(&ctx);  // the aim's draw comes first
            const uint32_t r = Rng_Mix1D60(&ctx) & 0x7F;
            hm.put16(RAM_RNG3_SEED, seed);
            ASSERT_TRUE(run().done());
            const std::vector<uint32_t> shots = live_in(9, SHOT_STATE_LAUNCHED);
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_EQ(hm.ram16(shots[0] + 88), (wall + r + 360 - 244) % 360);
            EXPECT_EQ(word(WALL), wall);
        }
    }
}

TEST_F(WallCrawler, ItsAimTakesTheStageRankWordAndTheDegreeAngleOfThePlayer) {
    // Fire point (116, 116); the player in play 40 pixels left of it and 60 above.
    constexpr uint32_t POINT16 = 0x0E0910;
    // Two words of 16 move the fire point from the crawler's corner at (100, 100) to (116, 116).
    hm.poke_rom32(POINT16, 0x00100010);
    const uint16_t a = uint16_t(Angle360(&ctx, 40, 60)), swapped = uint16_t(Angle360(&ctx, 60, 40));
    // If both angles were equal, the case with swapped arguments would prove nothing. An angle
    // above 0 is needed because the arcs below use a - 1 as a bound.
    ASSERT_NE(a, swapped);
    ASSERT_GT(a, 0);
    rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t i) { return uint16_t(i * 0x10); });
    // Rank 0x28 or 0x2F selects word 5, so the chance is 0x50 + 0x30 = 0x80: a draw of 0x7F fires
    // and 0x80 does not. Rank 0x30 selects word 6 and raises it to 0x90. A shortest reach of 70
    // passes as 40 across equals 70 less 30; at 71 the 40 is under 41 and the 60 under 71.
    struct Case {
        const char* what;
        uint8_t rank;  // rank word = its eighth x 0x10
        uint8_t draw;
        uint16_t low, high;
        bool player2;
        bool fires;
        uint16_t min = 0, max = 1000;  // reaches of the window; the player is 40 across and 60 up
    } cases[] = {
        {"under rank word 5 and the bias", 0x28, 0x7F, a, a, false, true},
        {"60 up at the longest reach", 0x30, 0x00, a, a, false, true, 0, 60},
        {"60 up past the longest reach", 0x30, 0x00, a, a, false, false, 0, 59},
        {"40 across at the shortest reach less 30", 0x30, 0x00, a, a, false, true, 70},
        {"both under the shortest reach", 0x30, 0x00, a, a, false, false, 71},
        {"at the chance", 0x2F, 0x80, a, a, false, false},
        {"rank word 6", 0x30, 0x80, a, a, false, true},
        {"an arc at the angle of (dy, dx)", 0x30, 0x00, swapped, swapped, false, false},
        {"an arc wrapping through 0", 0x30, 0x00, a, uint16_t(a - 1), false, true},
        {"a wrapping arc leaving the angle out", 0x30, 0x00, uint16_t(a + 1), uint16_t(a - 1), false, false},
        {"player 2 alone in play", 0x30, 0x00, a, a, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        clear_terrain(hm);
        put_terrain(hm, 116, 126);
        window(k.min, k.max, k.low, k.high, 0x30, 7);
        hm.put8(RAM_RANK_BYTE, k.rank);
        // The row aims at a point 23 pixels right of and 15 below the player's stored position.
        // Taking these off puts that point exactly 40 left of and 60 above the fire point.
        const PlayerRec in_play = PlayerRec{}.lives(1).pixel_x(116 - 23 - 40).pixel_y(116 - 15 - 60);
        put_player(hm, 0, k.player2 ? PlayerRec{}.lives(-1) : in_play);
        put_player(hm, 1, k.player2 ? in_play : PlayerRec{}.lives(-1));
        put_obj(hm, 5, 0, crawling(100, 100, 270, 0, 1, true).fire_point(POINT16));
        hm.put16(RAM_RNG3_SEED, seed_drawing(k.draw));
        ASSERT_TRUE(run().done());
        EXPECT_EQ(live_in(9, SHOT_STATE_LAUNCHED).size(), k.fires ? 1u : 0u);
        EXPECT_EQ(byte(PAUSE), k.fires ? 7 : 0);
    }
}

// ---- ends ----------------------------------------------------------------------

TEST_F(WallCrawler, ItEndsCaughtDestroyedOrClearedAndDeclinesAnUnknownState) {
    // Destruction pays 500 to player 0, whose record is the hit partner; being caught pays 500 to
    // player 1 with hit_by at 2. A clear pays nobody. Hit points are 16.16, so a value of 1 is a
    // tiny fraction of a point and still keeps the crawler alive, while 0 and below destroy it.
    struct Case {
        const char* what;
        bool vortex, clear_all;
        int32_t hp;
        bool explosion_free;
        uint32_t to_hitter, to_scorer;
        bool blast;
        uint32_t state_after;
        bool group3_full = false;  // the explosion goes to group 4
    } cases[] = {
        {"destroyed, group 3 full", false, false, 0, true, 500, 0, true, OBJ_DYING1, true},
        {"caught by the vortex", true, false, fix(2), true, 0, 500, false, COLL_STATE_VORTEX},
        {"caught as the stage clears", true, true, fix(2), true, 0, 500, false, OBJ_DYING1},
        {"a sliver of hit points left", false, false, 1, true, 0, 0, false, CRAWLER},
        {"destroyed", false, false, 0, true, 500, 0, true, OBJ_DYING1},
        {"hit points below 0", false, false, -fix(1), true, 500, 0, true, OBJ_DYING1},
        {"destroyed with no explosion record free", false, false, 0, false, 500, 0, false, OBJ_DYING1},
        {"cleared", false, true, fix(2), true, 0, 0, true, OBJ_DYING1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        // Filling group 3 pushes the explosion into group 4; filling both leaves no record for it.
        // The crawler must still pay its score and end in that case.
        for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) {
            if (!k.explosion_free || k.group3_full) put_obj(hm, 3, slot, GameObj{});
            if (!k.explosion_free) put_obj(hm, 4, slot, GameObj{});
        }
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        put_player(hm, 0, PlayerRec{}.lives(1).score(0));
        put_player(hm, 1, PlayerRec{}.lives(1).score(0));
        put_obj(hm, 5, 0, crawling(100, 80, 270, 0, 1, true).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).colour(0x40));
        ASSERT_TRUE(run().done());
        EXPECT_EQ(score(0), k.to_hitter);
        EXPECT_EQ(score(1), k.to_scorer);
        EXPECT_EQ(obj(C).handler(), k.state_after);
        // The object starts with colour 0x40, so reading 0x21 shows that being caught puts the
        // base colour back.
        if (k.vortex) { EXPECT_EQ(obj(C).colour(), 0x21); }
        if (k.state_after == CRAWLER) { EXPECT_EQ(obj(C).pos_y(), fix(80)); }
        const std::vector<uint32_t> blasts = k.group3_full ? live(4, EXPL_STATE_SMALL_BURST_SCROLLED) : live_in(3, EXPL_STATE_SMALL_BURST_SCROLLED);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        if (!k.blast) continue;
        // The burst starts at the crawler's middle, 16 pixels in from its corner at (100, 80).
        EXPECT_EQ(obj(blasts[0]).x(), fix(116));
        EXPECT_EQ(obj(blasts[0]).y(), fix(96));
        EXPECT_EQ(hm.ram16(blasts[0] + 88), 0);
        EXPECT_EQ(hm.ram16(blasts[0] + 96), 0);
    }
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
    pool_all_free(hm);
    put_obj(hm, 5, 0, crawling(100, 80, 270, 0, 1, true).timer_byte(5));
    // States 0 to 4 are the ones in use, and 5 has to be refused before anything is written. With
    // the scroll moving, a row that shifted the position before looking at the state would leave a
    // trace.
    hm.put32(RAM_SCROLL_VEL, 0x00010000);
    EXPECT_TRUE(declined_clean(run()));
    hm.put32(RAM_SCROLL_VEL, 0);
}

TEST_F(WallCrawler, ItsRowIsAnObjectRowOfSubsystemNine) { expect_obj_rows({CRAWLER}, 9); }

}  // namespace

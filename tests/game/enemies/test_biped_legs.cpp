// The two-legged walker's leg pieces through their object rows: starts,
// colour and hit relay, the flight of the pieces once the body is gone, the
// foot on the terrain, its jumps and the vortex, the segments' turning and
// geometry, the hip piece, the two legs' differences, and the whole walker
// from its starts until it has settled on the floor.
#include <set>
#include <vector>

#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "tests/game/enemies/biped_fixture.h"

namespace {

using namespace tq_test;

// Added to a piece's vertical velocity after its move, so a frame moves by the old speed. A foot
// rising at -14000 still rises by 14000 in that frame and ends it at speed 0, which turns the rise
// into a fall.
constexpr uint32_t GRAVITY = 14000;
// Indexed by piece number 1 to 8, with entry 0 as filler. Each leg runs hip, foot, lower, upper,
// and START_OF and kind_of depend on the same order.
constexpr uint32_t MAIN_OF[9] = {0, BIPED_LEGS_STATE_HIP_MAIN1, BIPED_LEGS_STATE_FOOT_MAIN1, BIPED_LEGS_STATE_LOWER_MAIN1, BIPED_LEGS_STATE_UPPER_MAIN1, BIPED_LEGS_STATE_HIP_MAIN2, BIPED_LEGS_STATE_FOOT_MAIN2, BIPED_LEGS_STATE_LOWER_MAIN2, BIPED_LEGS_STATE_UPPER_MAIN2};
constexpr uint32_t START_OF[9] = {0,           HIP1_START, FOOT1_START, LOWER1_START, UPPER1_START,
                                  HIP2_START,  FOOT2_START, LOWER2_START, UPPER2_START};
enum Kind { hip, foot, lower, upper };
// Pieces 1 and 5 give hip, 2 and 6 foot, 3 and 7 lower, 4 and 8 upper. n must be at least 1: 0
// would wrap around in the unsigned subtraction and come out as upper.
constexpr Kind kind_of(uint32_t n) { return Kind((n - 1) % 4); }
constexpr bool leg1(uint32_t n) { return n <= 4; }

// The vertical part is read from the same table as the horizontal one, DIR_Y_OFFSET entries
// further on. The expectations for flight, leaps and the vortex use this table, those for segment
// geometry the unit table below.
int32_t step_x(uint32_t deg) { return motion_step_entry(deg); }
int32_t step_y(uint32_t deg) { return motion_step_entry(deg + DIR_Y_OFFSET); }
int32_t unit_x(uint32_t deg) { return dir_entry(1, deg); }
int32_t unit_y(uint32_t deg) { return dir_entry(1, deg + DIR_Y_OFFSET); }

class BipedLegs : public BipedTest {
protected:
    // Runs one frame of piece n through whatever handler its object holds at the moment. The
    // sprite pointer and both collision lists are reset first, so what a test finds there
    // afterwards came from this run alone.
    RowResult run_piece(uint32_t n) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        return run_obj(hm.ram32(piece(n)), piece(n));
    }
    // Foot n (2 or 6) at pixel (x, y), standing and showing its standing list.
    void foot_at(uint32_t n, int16_t x, int16_t y) {
        // Whole pixels only; a test that wants a fraction writes it over this.
        hm.put32(piece(n) + OBJ_X, uint32_t(fix(x)));
        hm.put32(piece(n) + OBJ_Y, uint32_t(fix(y)));
        hm.put32(piece(n) + OBJ_BEHAVIOUR, FOOT_STANDING);
        // A frame that keeps the list counts this down to 29, while a newly started list reads 59
        // after its first frame. The tests tell the two apart by that.
        hm.put16(piece(n) + OBJ_BEHAVIOUR_TIMER, 30);
        hm.put32(piece(n) + OBJ_FIRE_POINT, 7);
    }
    // A foot keeps its velocity at another offset than the other kinds, so tests that loop over
    // mixed pieces must ask here. The vertical part follows 4 bytes later.
    uint32_t vel_of(uint32_t n) const { return kind_of(n) == foot ? P_VEL : SEG_VEL; }
};

// ---- starts ----------------------------------------------------------------------

TEST_F(BipedLegs, EachStartPlacesItsPieceTakesItsRecordAndGoesOn) {
    for (uint32_t n = 1; n <= 8; n++) {
        SCOPED_TRACE(n);
        // Each piece starts from a freshly linked walker, because the upper and hip starts take
        // their place from other pieces, which an earlier round could have changed.
        pool_all_free(hm);
        link_walker();
        GameObj start = obj(piece(n));
        // Leftovers the start has to deal with: an angle of 7 where 45 or 135 belongs, full
        // collision flags, an old hit, 99 hit points and a parameter. A start that skips one of
        // these fields fails below.
        start.put<uint32_t>(SEG_ANGLE, deg(7));
        put_obj(hm, 5, n, start.handler(START_OF[n]).timer(0x0955).coll_flags(0xFF).hit_by(3).hp(fix(99)).param(0x55));
        ASSERT_TRUE(run_obj(START_OF[n], piece(n)).done());
        const GameObj p = obj(piece(n));
        EXPECT_EQ(p.handler(), MAIN_OF[n]);
        EXPECT_EQ(sub(p), 1);
        EXPECT_EQ(p.flags(), 0);
        EXPECT_EQ(p.hit_by(), 0);
        // The second position starts at the first, as the record's initialiser leaves it.
        EXPECT_EQ(p.pos_x(), p.x());
        EXPECT_EQ(p.pos_y(), p.y());
        int32_t x = 0, y = 0;
        switch (kind_of(n)) {
        case foot:
            x = 101, y = 80;
            EXPECT_EQ(p.hp(), fix(5));
            EXPECT_EQ(p.behaviour(), FOOT_STANDING);
            EXPECT_EQ(p.frame(), bframe(0x70));
            EXPECT_EQ(p.coll_flags(), 0);
            // A foot's start leaves the parameter alone, so the leftover 0x55 survives; the lower
            // segment's start clears it.
            EXPECT_EQ(p.param(), 0x55u);
            break;
        case lower:
            // The lower segment stands 9 pixels right of and 14 above the foot's own place, (101,
            // 80), which gives (110, 66).
            x = 101 + 9, y = 80 - 14;
            EXPECT_EQ(p.hp(), fix(6));
            EXPECT_EQ(lng(piece(n), SEG_ANGLE), deg(45));
            EXPECT_EQ(p.frame(), bframe(0x20 + set_index(45)));
            EXPECT_EQ(p.flip(), 0x20 + set_index(45));
            // In this table the odd sets carry no exhaust record, so the expected pointer depends
            // on the parity of the set chosen for 45 degrees.
            EXPECT_EQ(p.fire_point(), set_index(45) % 2 ? 0u : EXHAUST_REC);
            EXPECT_EQ(p.param(), 0u);
            EXPECT_EQ(p.coll_flags(), 0);
            break;
        case upper: {
            // The upper segment is placed from the lower one of its own leg, piece n - 1, so that
            // piece has to be in position before this start runs.
            const GameObj mount = obj(piece(n - 1));
            x = mount.pixel_x() + 5, y = mount.pixel_y() - 35;
            EXPECT_EQ(p.hp(), fix(7));
            EXPECT_EQ(lng(piece(n), SEG_ANGLE), deg(135));
            EXPECT_EQ(p.frame(), bframe(0x30 + set_index(135)));
            EXPECT_EQ(p.coll_flags(), 0);
            break;
        }
        case hip: {
            // The hip piece comes first in its leg's numbering but hangs on the last one: piece 1
            // reads piece 4, and piece 5 reads piece 8.
            const GameObj upper3 = obj(piece(n + 3));
            x = upper3.pixel_x() - 26, y = upper3.pixel_y() + 9;
            EXPECT_EQ(p.hp(), fix(8));
            EXPECT_EQ(lng(piece(n), SEG_ANGLE), deg(135));
            EXPECT_EQ(p.frame(), bframe(0x40 + set_index(135)));
            EXPECT_EQ(p.coll_flags(), 0x02);  // the hip piece takes no damage
            break;
        }
        }
        // Compares the full fixed-point value, so a stray fraction fails as well as a wrong pixel.
        EXPECT_EQ(p.x(), fix(x));
        EXPECT_EQ(p.y(), fix(y));
    }
}

// ---- head ------------------------------------------------------------------------

TEST_F(BipedLegs, PiecesShowTheBodysColourLeg1OnlyWhenTheBodyHasOne) {
    // Crosses both body colours with an attached piece (sub-state 1) and one already flying
    // (sub-state 0).
    for (uint32_t n = 1; n <= 8; n++)
        for (const uint8_t colour : {uint8_t(0), uint8_t(0x40)})
            for (const uint8_t s : {uint8_t(1), uint8_t(0)}) {
                SCOPED_TRACE(n);
                SCOPED_TRACE(int(colour));
                SCOPED_TRACE(int(s));
                link_walker(body(BIPED_SETTLING, 0).colour(colour));
                hm.put8(piece(n) + P_SUB, s);
                // A colour that is none of the expected results, so a piece that writes no colour
                // at all is noticed.
                hm.put8(piece(n) + OBJ_COLOUR, 0x33);
                ASSERT_TRUE(run_piece(n).done());
                const uint8_t own = leg1(n) ? 94 : 0;
                // A flying piece takes its leg's own colour, 94 or 0, whatever the body shows. An
                // attached leg 2 piece copies the body's colour even when it is 0, while leg 1
                // falls back to 94 then: body 0 gives piece 2 colour 94 and piece 6 colour 0, body
                // 0x40 gives both 0x40.
                const uint8_t want = s == 0 ? own : leg1(n) && colour == 0 ? own : colour;
                EXPECT_EQ(obj(piece(n)).colour(), want);
            }
}

// A hit moves to the body only if the body has no hit pending and more than 0 hit points. A piece
// at 0 or below then takes the body's hit points to 0 and is itself set to 30. If the body
// refuses, both objects keep their hit and hit points, even with the piece at 0.
TEST_F(BipedLegs, HitsOnFeetAndSegmentsCountOnTheBodyWhileItHasNoneOfItsOwn) {
    constexpr uint32_t SHOT_OBJ = 0x412345;
    struct Case {
        const char* what;
        uint8_t body_hit;
        int32_t body_hp, piece_hp;
        uint8_t body_hit_after, piece_hit_after;
        int32_t body_hp_after, piece_hp_after;
    } cases[] = {
        {"relayed", 0, fix(20), fix(4), 1, 0, fix(20), fix(4)},
        {"a worn-out piece ends the body", 0, fix(20), 0, 1, 0, 0, fix(30)},
        {"below 0 too", 0, fix(20), -1, 1, 0, 0, fix(30)},
        {"a sliver left", 0, fix(20), 1, 1, 0, fix(20), 1},
        {"the body has its own hit", 2, fix(20), 0, 2, 1, fix(20), 0},
        {"the body has no hit points left", 0, 0, 0, 0, 1, 0, 0},
        {"the body on a sliver takes the hit", 0, 1, fix(4), 1, 0, 1, fix(4)},
        {"the body below 0 takes none", 0, -fix(1), 0, 0, 1, -fix(1), 0},
    };
    // The six pieces that relay come first; the hip pieces 1 and 5 run the same cases and must
    // leave everything as it was.
    for (const uint32_t n : {2u, 3u, 4u, 6u, 7u, 8u, 1u, 5u}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(n);
            SCOPED_TRACE(k.what);
            // The body starts with a player record as its partner, so the shot's address can only
            // appear there through the relay.
            link_walker(body().hit_by(k.body_hit).hp(k.body_hp).hit_partner(PLAYER_RECS[0]));
            hm.put8(piece(n) + OBJ_HIT_BY, 1);
            hm.put32(piece(n) + OBJ_HIT_PARTNER, SHOT_OBJ);
            // Offset 36 holds the hit points that hp() reads back below.
            hm.put32(piece(n) + 36, uint32_t(k.piece_hp));
            ASSERT_TRUE(run_piece(n).done());
            // The hip pieces pass nothing on.
            const bool relays = kind_of(n) != hip;
            EXPECT_EQ(obj(WB).hit_by(), relays ? k.body_hit_after : k.body_hit);
            // In the table the body's hit is 1 after each accepted relay and 0 or 2 after each
            // refused one, so the value 1 also says whether the partner was handed over.
            EXPECT_EQ(obj(WB).hit_partner(), relays && k.body_hit_after == 1 ? SHOT_OBJ : PLAYER_RECS[0]);
            EXPECT_EQ(obj(piece(n)).hit_by(), relays ? k.piece_hit_after : 1);
            EXPECT_EQ(obj(WB).hp(), relays ? k.body_hp_after : k.body_hp);
            EXPECT_EQ(obj(piece(n)).hp(), relays ? k.piece_hp_after : k.piece_hp);
        }
    }
}

// The launch happens in the same frame that finds the body gone: the piece draws its speed and
// direction, moves, gains gravity and is drawn, all in one run of its unchanged handler.
TEST_F(BipedLegs, OnceTheBodyIsGoneEveryPieceFliesOffAtOnce) {
    for (uint32_t n = 1; n <= 8; n++) {
        SCOPED_TRACE(n);
        pool_all_free(hm);
        link_walker(body(BIPED_GONE, 0));
        // The scroll is taken off the position, so here a piece is carried one pixel left and half
        // a pixel up on top of its own movement.
        hm.put32(RAM_SCROLL_VEL, 0x00010000);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
        // A different seed for each piece, so that the eight pieces do not all test the same
        // throw.
        const uint16_t seed = uint16_t(0x1111 * n + 0x123);
        hm.put16(RAM_RNG3_SEED, seed);
        // Draws the two numbers ahead of the piece and then puts the seed back, so that the piece
        // draws the same ones. The order matters: the first gives the speed, the second the
        // direction.
        const uint32_t r1 = Rng_Mix1D60(&ctx), r2 = Rng_Mix1D60(&ctx);
        hm.put16(RAM_RNG3_SEED, seed);
        // Speed runs from 28 to 35 and direction from 58 to 121 degrees. A first draw ending in
        // binary 101 gives 28 + 5 = 33.
        const uint32_t speed = 28 + (r1 & 7), dir = 58 + (r2 & 0x3F);
        const GameObj was = obj(piece(n));
        const RowResult r = run_piece(n);
        ASSERT_TRUE(r.done());
        const GameObj p = obj(piece(n));
        EXPECT_EQ(sub(p), 0);
        const uint32_t vel = vel_of(n);
        // The product is taken unsigned so that a negative table step wraps in 32 bits instead of
        // overflowing a signed type.
        EXPECT_EQ(lng(piece(n), vel), speed * uint32_t(step_x(dir)));
        // The stored velocity already holds one frame of gravity, but the positions below moved
        // without it: the move comes first.
        EXPECT_EQ(lng(piece(n), vel + 4), speed * uint32_t(step_y(dir)) + GRAVITY);
        EXPECT_EQ(p.x(), int32_t(was.x() + speed * uint32_t(step_x(dir)) - 0x00010000));
        EXPECT_EQ(p.y(), int32_t(was.y() + speed * uint32_t(step_y(dir)) - 0x00008000));
        EXPECT_EQ(p.colour(), leg1(n) ? 94 : 0);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{btile(0x10 + n)});
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_EQ(p.handler(), MAIN_OF[n]);
    }
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
}

TEST_F(BipedLegs, DebrisEndsPastTheLeftEdgeOrTheBottomALowerSegmentFurtherLeft) {
    // The left limit is -32 for foot, upper segment and hip piece and -48 for the lower segment.
    // The bottom limit is 232 for the kinds tried. Standing exactly on a limit still counts as
    // inside, and there is no end above the screen, as the foot at y -40 shows.
    struct Case {
        const char* what;
        uint32_t n;
        int16_t x, y;
        bool ends;
    } cases[] = {
        {"foot at x -32", 2, -32, 100, false},     {"foot at x -33", 6, -33, 100, true},
        {"lower at x -48", 3, -48, 100, false},    {"lower at x -49", 7, -49, 100, true},
        {"upper at x -32", 4, -32, 100, false},    {"upper at x -33", 8, -33, 100, true},
        {"hip at x -32", 5, -32, 100, false},      {"hip at x -33", 1, -33, 100, true},
        {"foot at y 232", 2, 50, 232, false},      {"foot at y 233", 2, 50, 233, true},
        {"lower at y 232", 7, 50, 232, false},     {"lower at y 233", 3, 50, 233, true},
        {"hip at y 233", 5, 50, 233, true},       {"foot above the screen", 6, 50, -40, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        link_walker(body(BIPED_GONE, 0));
        // Sub-state 0 marks a piece already in flight, so the run throws no new dice and the zero
        // velocity below holds the piece at the position under test.
        hm.put8(piece(k.n) + P_SUB, 0);
        hm.put32(piece(k.n) + OBJ_X, uint32_t(fix(k.x)));
        hm.put32(piece(k.n) + OBJ_Y, uint32_t(fix(k.y)));
        hm.put32(piece(k.n) + vel_of(k.n), 0);
        hm.put32(piece(k.n) + vel_of(k.n) + 4, 0);
        ASSERT_TRUE(run_piece(k.n).done());
        EXPECT_EQ(bool(byte(piece(k.n), OBJ_FLAGS) & OBJ_OFFSCREEN), k.ends);
        // An ending piece passes to the dying handler before gravity and drawing, so its velocity
        // stays 0 and no tile appears.
        EXPECT_EQ(obj(piece(k.n)).handler(), k.ends ? OBJ_DYING1 : MAIN_OF[k.n]);
        EXPECT_EQ(lng(piece(k.n), vel_of(k.n) + 4), k.ends ? 0u : GRAVITY);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), k.ends ? 0u : 1u);
    }
}

TEST_F(BipedLegs, DebrisWhoseFrameCannotBeDrawnDeclinesTheFrame) {
    constexpr uint32_t BROKEN = 0x0E5F00;
    put_grid_frame(hm, BROKEN, 0, 0, 0x300);  // 65536 x 65536 cells
    // One piece of each kind: hip, foot, lower and upper.
    for (const uint32_t n : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(n);
        link_walker(body(BIPED_GONE, 0));
        // Already in flight, so the frame runs straight on to the drawing of what OBJ_FRAME points
        // at instead of launching the piece first.
        hm.put8(piece(n) + P_SUB, 0);
        hm.put32(piece(n) + OBJ_FRAME, BROKEN);
        hm.put32(piece(n) + vel_of(n), 0);
        hm.put32(piece(n) + vel_of(n) + 4, 0);
        EXPECT_TRUE(declined_clean(run_piece(n)));
    }
}

// ---- foot ------------------------------------------------------------------------

TEST_F(BipedLegs, AFootFollowsTheTerrainItStandsOn) {
    // Probes from (x, y): the ground at (x + 20, y + 10), either side at
    // x + 19 and x + 21, and buried at (x + 20, y + 7). y 102 puts the
    // ground probe on the row 112..119 and the buried one on 104..111.
    enum Ground { flat, left_only, right_only, buried, gap };
    // Worked through for the edge on the right: at x 107 the ground probe is at 127 and the side
    // probes at 126 and 128. The only cell covers 120 to 127, so the right side is open and the
    // foot shifts left to 106. At x 100 the probes are 119, 120 and 121, the left side is open,
    // and it shifts right to 101.
    struct Case {
        const char* what;
        uint32_t n;
        Ground ground;
        int16_t x, y;
        uint32_t showing;  // the list shown before
        uint8_t mode;
        int16_t x_after, y_after;
        bool down;
        uint32_t list_after;
        uint16_t timer_after;
    } cases[] = {
        {"on flat ground", 2, flat, 100, 102, FOOT_STANDING, 3, 100, 102, true, FOOT_STANDING, 29},
        {"low in its cell", 2, flat, 100, 104, FOOT_STANDING, 3, 100, 104, true, FOOT_STANDING, 29},
        {"leg 2 on flat ground", 6, flat, 100, 102, FOOT_STANDING, 3, 100, 102, true, FOOT_STANDING, 29},
        {"over an edge on its right", 2, left_only, 107, 102, FOOT_STANDING, 3, 106, 102, true, FOOT_STANDING, 29},
        {"over an edge, deep in its cell", 2, left_only, 107, 109, FOOT_STANDING, 3, 106, 107, true, FOOT_STANDING, 29},
        {"over an edge on its left", 6, right_only, 100, 102, FOOT_STANDING, 4, 101, 102, true, FOOT_STANDING, 29},
        {"over an edge on its left, deep in its cell", 6, right_only, 100, 109, FOOT_STANDING, 4, 101, 107, true,
         FOOT_STANDING, 29},
        {"buried", 2, buried, 100, 102, FOOT_STANDING, 3, 100, 100, true, FOOT_STANDING, 29},
        {"landing while airborne", 2, flat, 100, 102, FOOT_AIRBORNE, 3, 100, 102, true, FOOT_STANDING, 59},
        {"over a gap", 2, gap, 100, 102, FOOT_STANDING, 3, 100, 104, false, FOOT_AIRBORNE, 59},
        {"leg 2 over a gap", 6, gap, 100, 102, FOOT_STANDING, 6, 100, 104, false, FOOT_AIRBORNE, 59},
        {"still over the gap", 2, gap, 100, 102, FOOT_AIRBORNE, 3, 100, 104, false, FOOT_AIRBORNE, 29},
        {"held by the vortex", 2, flat, 100, 102, FOOT_STANDING, 1, 0, 0, false, FOOT_STANDING, 29},
    };
    for (const Case& k : cases) {
        // At y 109 the buried probe, at 116, falls into the ground's own row 112 to 119, so the
        // foot is lifted 2 pixels to 107. At y 104 that probe is at 111, just above the row, and
        // the foot stays.
        SCOPED_TRACE(k.what);
        clear_terrain(hm);
        if (k.ground == flat || k.ground == buried)
            for (const int16_t x : {112, 120, 128}) put_terrain(hm, x, 112);
        // A single cell, x 120 to 127, serves as either edge; the foot's x decides which side
        // hangs over.
        if (k.ground == left_only || k.ground == right_only) put_terrain(hm, 120, 112);
        // Fills the row above the ground as well, so a foot at y 102 finds terrain at its probe of
        // 109 and rises to 100.
        if (k.ground == buried) put_terrain(hm, 120, 104);
        const uint8_t own = k.n == 2 ? BIPED_FOOT1_DOWN : BIPED_FOOT2_DOWN;
        const uint8_t other = k.n == 2 ? BIPED_FOOT2_DOWN : BIPED_FOOT1_DOWN;
        // Both feet and the segments are marked beforehand, so the check can show that the foot
        // clears its own bit and leaves the rest alone.
        link_walker(body(k.mode, 0).item(uint8_t(own | other | BIPED_SEGMENTS_SET)));
        foot_at(k.n, k.x, k.y);
        // Starts the case with the airborne list showing, which is what makes landing a change of
        // list and a longer gap none.
        if (k.showing == FOOT_AIRBORNE) {
            hm.put32(piece(k.n) + OBJ_BEHAVIOUR, FOOT_AIRBORNE);
            hm.put32(piece(k.n) + OBJ_FIRE_POINT, 0xFFFF0000);
        }
        ASSERT_TRUE(run_piece(k.n).done());
        const GameObj p = obj(piece(k.n));
        // The vortex moves the foot by its own rule, which the next test covers; the zeros in that
        // row are fillers.
        if (k.mode != BIPED_CAUGHT) {
            EXPECT_EQ(p.pixel_x(), k.x_after);
            EXPECT_EQ(p.pixel_y(), k.y_after);
        }
        // Over a gap the foot sinks 2 pixels and loses its bit. In the vortex it loses the bit
        // too, although there is flat ground beneath it.
        EXPECT_EQ(walker_flags(), (k.down ? own : 0) | other | BIPED_SEGMENTS_SET);
        EXPECT_EQ(p.behaviour(), k.list_after);
        EXPECT_EQ(p.behaviour_timer(), k.timer_after);
        EXPECT_EQ(sub(p), 1);
        // In each of these cases the foot can be hit and can hurt, so it enters both lists exactly
        // once.
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{piece(k.n)});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{piece(k.n)});
    }
}

// The foot moves by 7 table steps a frame, along the angle computed from its offset to the point
// (145, 160).
TEST_F(BipedLegs, TheVortexDragsAFootAwayFromItsCentre) {
    for (const uint32_t n : {2u, 6u}) {
        SCOPED_TRACE(n);
        link_walker(body(BIPED_CAUGHT, 0));
        foot_at(n, 200, 120);
        // The quarter pixel must survive: the angle is taken from whole pixels, but the step is
        // added to the full position.
        hm.put32(piece(n) + OBJ_X, uint32_t(fix(200) + 0x4000));
        const uint32_t h = Angle360(&ctx, 200 - 145, 120 - 160);
        // Makes sure the chosen point can reveal swapped arguments: the offset is (55, -40), and
        // if both orders gave the same angle, the test would prove nothing about them.
        ASSERT_NE(h, Angle360(&ctx, 120 - 160, 200 - 145));
        ASSERT_TRUE(run_piece(n).done());
        EXPECT_EQ(obj(piece(n)).x(), fix(200) + 0x4000 + 7 * step_x(h));
        EXPECT_EQ(obj(piece(n)).y(), fix(120) + 7 * step_y(h));
    }
}

// A leap needs mode 5 or 6 at step 2. Mode 5 throws the foot at 110 degrees and mode 6 at 50. Leg
// 1 also needs ground under it and plays the launch sound; leg 2 leaps without either.
TEST_F(BipedLegs, AFootLeapsAtStepTwoOfAJumpLeg1OnlyFromTheGroundAndWithASound) {
    struct Case {
        const char* what;
        uint32_t n;
        bool ground;
        uint8_t mode, step;
        bool leaps;
        uint32_t dir;
        std::vector<uint8_t> sounds;
        bool alt = false;  // the alternative sound set on
    } cases[] = {
        {"leg 1 up and left", 2, true, 5, 2, true, 110, {17}},
        {"leg 1 up and left, the other sounds", 2, true, 5, 2, true, 110, {17 + 83}, true},
        {"leg 1 up and right", 2, true, 6, 2, true, 50, {17}},
        {"leg 2 up and left", 6, true, 5, 2, true, 110, {}},
        {"leg 2 up and right", 6, true, 6, 2, true, 50, {}},
        {"leg 1 over a gap", 2, false, 5, 2, false, 0, {}},
        {"leg 2 over a gap", 6, false, 6, 2, true, 50, {}},
        {"step 1", 2, true, 5, 1, false, 0, {}},
        {"step 3", 6, true, 6, 3, false, 0, {}},
        {"walking", 2, true, 4, 2, false, 0, {}},
    };
    put_sound_commands(hm, {SOUND_LAUNCH + SOUND_ALT_SHIFT});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Written for each case, so the alternative set does not carry over. It shifts the sound
        // number by 83, from 17 to 100.
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        clear_terrain(hm);
        if (k.ground)
            for (const int16_t x : {112, 120, 128}) put_terrain(hm, x, 112);
        link_walker(body(k.mode, k.step));
        foot_at(k.n, 100, 102);
        const RowResult r = run_piece(k.n);
        ASSERT_TRUE(r.done());
        const GameObj p = obj(piece(k.n));
        EXPECT_EQ(played(r), k.sounds);
        EXPECT_EQ(sub(p), k.leaps ? 2 : 1);
        const uint8_t bit = k.n == 2 ? BIPED_FOOT1_DOWN : BIPED_FOOT2_DOWN;
        // A leaping foot gives up its ground bit in the same frame, even though it was standing on
        // terrain.
        EXPECT_EQ(bool(walker_flags() & bit), k.ground && !k.leaps);
        if (!k.leaps) continue;
        // Thirty table steps and no gravity yet: the leap only sets the velocity, and the rise
        // that follows starts to slow it.
        EXPECT_EQ(lng(piece(k.n), P_VEL), 30 * uint32_t(step_x(k.dir)));
        EXPECT_EQ(lng(piece(k.n), P_VEL + 4), 30 * uint32_t(step_y(k.dir)));
        EXPECT_EQ(p.behaviour(), FOOT_AIRBORNE);
        // Leg 2 over the gap first sinks 2 pixels, 102 to 104, and then leaps, so the terrain is
        // handled before the jump in the frame.
        EXPECT_EQ(p.pixel_y(), k.ground ? 102 : 104);
    }
}

// Sub-state 2 is the rise and 3 the fall, and both move the foot only while the body's mode is 5
// or 6. In a walking mode the rise ends only for leg 2, which goes back to 1, while leg 1 stays in
// 2. A falling foot goes back to 1 on either leg.
TEST_F(BipedLegs, AFootRisesFallsAndLandsWhileTheBodyJumps) {
    struct Case {
        const char* what;
        uint32_t n;
        uint8_t sub, mode;
        int32_t vy;
        bool ground_below;
        bool moves;
        uint8_t sub_after;
    } cases[] = {
        {"rising", 2, 2, 5, -30000, false, true, 2},
        {"rising stops", 6, 2, 6, -14000, false, true, 3},
        {"leg 1 holds in the air when the body walks", 2, 2, 4, -30000, false, false, 2},
        {"leg 2 drops to standing when the body walks", 6, 2, 3, -30000, false, false, 1},
        {"falling", 2, 3, 5, 20000, false, true, 3},
        {"landing", 6, 3, 6, 20000, true, true, 1},
        {"falling while the body walks", 2, 3, 4, 20000, true, false, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clear_terrain(hm);
        // The foot starts at x 100 and moves one pixel, so terrain at x 121 lies 20 to the right
        // of where it has arrived.
        if (k.ground_below) put_terrain(hm, 121, 74);
        link_walker(body(k.mode, 3));
        foot_at(k.n, 100, 60);
        hm.put8(piece(k.n) + P_SUB, k.sub);
        hm.put32(piece(k.n) + P_VEL, 0x00010000);
        hm.put32(piece(k.n) + P_VEL + 4, uint32_t(k.vy));
        ASSERT_TRUE(run_piece(k.n).done());
        const GameObj p = obj(piece(k.n));
        EXPECT_EQ(sub(p), k.sub_after);
        // With vy -30000 the foot rises by 30000 and keeps a speed of -16000, so it is still in
        // sub-state 2. With -14000 the speed becomes 0 and the fall begins.
        EXPECT_EQ(p.x(), fix(100) + (k.moves ? 0x10000 : 0));
        // Landing does not snap the foot to the terrain: in that frame it keeps the position its
        // fall reached, and its velocity still gains gravity.
        EXPECT_EQ(p.y(), fix(60) + (k.moves ? k.vy : 0));
        EXPECT_EQ(int32_t(lng(piece(k.n), P_VEL + 4)), k.vy + (k.moves ? int32_t(GRAVITY) : 0));
        // Dropping to standing because the body walks is no landing: the ground bit stays clear in
        // that frame, even with terrain below.
        const bool landed = k.ground_below && k.moves;
        const uint8_t bit = k.n == 2 ? BIPED_FOOT1_DOWN : BIPED_FOOT2_DOWN;
        EXPECT_EQ(bool(walker_flags() & bit), landed);
        // foot_at already shows the standing list, so only the timer of 59 proves that landing
        // started it anew.
        EXPECT_EQ(p.behaviour() == FOOT_STANDING && p.behaviour_timer() == 59, landed);
    }
}

// ---- segments --------------------------------------------------------------------

TEST_F(BipedLegs, SegmentsTurnTowardTheAngleOfTheModeAndStepAndReportReachingIt) {
    // A segment turns 2 degrees a frame toward its target and takes the target's whole degrees
    // once it is within that distance: from 72.5 with target 73 it goes to 73.5, keeping its
    // fraction. Angles wrap at 360, so 1 goes down to 359 and 359 goes up to 1.
    struct Case {
        const char* what;
        uint32_t n;
        bool leg2_stands;
        uint8_t mode, step;
        uint32_t angle;
        uint16_t target;  // 0: the table's
        uint32_t angle_after;
    } cases[] = {
        {"leg 1 lower, standing", 3, false, 3, 1, deg(60), 0, deg(62)},
        {"within a step it snaps, fraction kept", 3, false, 3, 1, deg(72, 0x8000), 0, deg(73, 0x8000)},
        {"two short snaps", 3, false, 3, 1, deg(71), 0, deg(73)},
        {"three short turns", 3, false, 3, 1, deg(70), 0, deg(72)},
        {"leg 2 lower, swinging, the other way", 7, false, 3, 1, deg(200), 0, deg(198)},
        {"leg 1 upper, swinging", 4, true, 3, 1, deg(100), 0, deg(102)},
        {"leg 2 upper, standing", 8, true, 5, 4, deg(300), 0, deg(298)},
        {"down through 0", 3, false, 6, 5, deg(1), 358, deg(359)},
        {"up through 0", 8, true, 6, 5, deg(359), 2, deg(1)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const bool upper_seg = kind_of(k.n) == upper;
        // Leg 1 swings while leg 2 stands, and the other way round.
        const bool swinging = leg1(k.n) == k.leg2_stands;
        // The angle tables of a swinging leg follow 7 slots after those of a standing one: leg 2
        // swinging in mode 3 reads slot 10.
        const uint32_t slot = k.mode + (swinging ? 7 : 0);
        const uint16_t target = k.target ? k.target : table_target(upper_seg, slot, k.step);
        // An entry has 8 bytes for each step, with the target angle in its second word. Only the
        // two cases that cross 0 replace it.
        if (k.target) hm.poke_rom16(angle_entries(upper_seg, slot) + 8 * k.step + 2, k.target);
        const uint8_t bit = k.n == 3 ? BIPED_LOWER1_SET : k.n == 4 ? BIPED_UPPER1_SET : k.n == 7 ? BIPED_LOWER2_SET
                                                                                                 : BIPED_UPPER2_SET;
        // Every bit set before: the segment's own is cleared unless it arrives.
        link_walker(body(k.mode, k.step).item(uint8_t((k.leg2_stands ? BIPED_LEG2_STANDS : 0) | BIPED_SEGMENTS_SET)));
        hm.put32(piece(k.n) + SEG_ANGLE, k.angle);
        // A marker that shows who writes this field: the lower segment overwrites it with its
        // entry's flag, while the upper one must leave it.
        hm.put16(piece(k.n) + SEG_FLAG, 0x7777);
        ASSERT_TRUE(run_piece(k.n).done());
        EXPECT_EQ(lng(piece(k.n), SEG_ANGLE), k.angle_after);
        // Arrival is judged on whole degrees, so 73.5 counts as having reached 73.
        const bool arrived = (k.angle_after >> 16) == target;
        EXPECT_EQ(walker_flags() & BIPED_SEGMENTS_SET, arrived ? BIPED_SEGMENTS_SET : BIPED_SEGMENTS_SET & ~bit);
        EXPECT_EQ(word(piece(k.n), SEG_FLAG), upper_seg ? 0x7777 : k.step % 2);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{piece(k.n)});
    }
}

// The chain starts at the foot plus (20, 4). The segment's centre is 13 units along its angle from
// there and its end, where the upper segment hangs, another 13.
TEST_F(BipedLegs, TheLowerSegmentHangsFromItsFootWithItsExhaust) {
    // Mode 3, step 1 or 0 of the standing leg: targets 73 and 70; the angle already there.
    struct Case {
        const char* what;
        uint8_t step;
        uint16_t angle;
        bool record, exhaust;
        uint16_t phase;  // before the frame's count
    } cases[] = {
        {"exhaust on", 1, 73, true, true, 1},          // set 8: an exhaust record
        {"its flag off", 0, 70, true, false, 3},       // set 5: none either
        {"no exhaust record", 1, 73, false, false, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Clears the exhaust pointer at offset 6 of this set's 10-byte frame record. The change
        // stays in place for the rest of the loop, so this case has to come after the one that
        // needs the record.
        if (!k.record) hm.poke_rom32(LOWER_FRAMES + 10 * set_index(73) + 6, 0);
        link_walker(body(BIPED_WALK_LEFT, k.step));
        // An uneven fraction shows that the chain is computed in fixed point all the way, not from
        // the foot's pixel.
        hm.put32(F1 + OBJ_X, uint32_t(fix(80) + 0x3000));
        hm.put32(F1 + OBJ_Y, uint32_t(fix(150)));
        // The angle already equals the target, so the segment does not turn, and its fraction must
        // not affect the table lookup.
        hm.put32(L1 + SEG_ANGLE, deg(k.angle, 0x1000));
        hm.put16(L1 + SEG_PHASE, k.phase);
        hm.put32(L1 + SEG_EXHAUST, bframe(0x63));
        // Markers for the second position, which only a lit exhaust may overwrite.
        hm.put32(L1 + OBJ_POS_X, uint32_t(fix(11)));
        hm.put32(L1 + OBJ_POS_Y, uint32_t(fix(12)));
        ASSERT_TRUE(run_piece(3).done());
        const GameObj p = obj(L1);
        const int32_t px = fix(80) + 0x3000 + fix(20) + 13 * unit_x(k.angle);
        const int32_t py = fix(150) + fix(4) + 13 * unit_y(k.angle);
        EXPECT_EQ(lng(L1, SEG_END), uint32_t(px + 13 * unit_x(k.angle)));
        EXPECT_EQ(lng(L1, SEG_END + 4), uint32_t(py + 13 * unit_y(k.angle)));
        const uint32_t i = set_index(k.angle);
        // The object's position is not the segment's centre: the offset of the chosen frame set is
        // taken off before it is stored.
        EXPECT_EQ(p.x(), px - fix(centre_dx(i)));
        EXPECT_EQ(p.y(), py - fix(centre_dy(i)));
        EXPECT_EQ(p.frame(), bframe(0x20 + i));
        // The phase counts 0 to 3 and wraps, and it goes on counting while no exhaust is shown:
        // the case with its flag off goes from 3 to 0.
        const uint16_t phase = (k.phase + 1) & 3;
        EXPECT_EQ(word(L1, SEG_PHASE), phase);
        if (k.exhaust) {
            // The exhaust is placed from the segment's whole pixel after its move, so only the
            // integer part is compared.
            EXPECT_EQ(p.pos_x() >> 16, p.pixel_x() + EXHAUST_DX);
            EXPECT_EQ(p.pos_y() >> 16, p.pixel_y() + EXHAUST_DY);
            EXPECT_EQ(p.param(), bframe(0x60 + phase));
        } else {
            EXPECT_EQ(p.pos_x(), fix(11));
            EXPECT_EQ(p.pos_y(), fix(12));
            EXPECT_EQ(p.param(), 0u);
        }
    }
}

// Works like the lower segment but with 12 units to the centre and 12 more to the end. The end is
// stored twice: in the segment, where the hip piece reads it, and in the body's hip point for this
// leg.
TEST_F(BipedLegs, TheUpperSegmentHangsFromTheLowerOnesEndAndCarriesTheHip) {
    for (const uint32_t n : {4u, 8u}) {
        SCOPED_TRACE(n);
        const bool leg2 = n == 8;
        // Standing, mode 3 step 2: the target is where the segment is.
        const uint16_t a = table_target(1, 3, 2);
        // Marking leg 2 as standing for piece 8 makes both rounds read slot 3, so the one target
        // above holds for either leg.
        link_walker(body(BIPED_WALK_LEFT, 2).item(leg2 ? BIPED_LEG2_STANDS : 0));
        hm.put32(piece(n - 1) + SEG_END, uint32_t(fix(90) + 0x0800));
        hm.put32(piece(n - 1) + SEG_END + 4, uint32_t(fix(140)));
        hm.put32(piece(n) + SEG_ANGLE, deg(a));
        ASSERT_TRUE(run_piece(n).done());
        const int32_t px = fix(90) + 0x0800 + 12 * unit_x(a), py = fix(140) + 12 * unit_y(a);
        const uint32_t i = set_index(a);
        EXPECT_EQ(obj(piece(n)).x(), px - fix(upper_dx(i)));
        EXPECT_EQ(obj(piece(n)).y(), py - fix(upper_dy(i)));
        const uint32_t ex = uint32_t(px + 12 * unit_x(a)), ey = uint32_t(py + 12 * unit_y(a));
        EXPECT_EQ(lng(piece(n), SEG_END), ex);
        EXPECT_EQ(lng(piece(n), SEG_END + 4), ey);
        // This local name hides the enumerator hip, so inside this block it means an offset in the
        // body.
        const uint32_t hip = leg2 ? BIPED_HIP2 : BIPED_HIP1, other = leg2 ? BIPED_HIP1 : BIPED_HIP2;
        EXPECT_EQ(lng(WB, hip), ex);
        EXPECT_EQ(lng(WB, hip + 4), ey);
        // The other leg's hip point must still hold what the body was built with.
        EXPECT_EQ(lng(WB, other), uint32_t(body().get<int32_t>(other)));
        EXPECT_EQ(obj(piece(n)).frame(), bframe(0x30 + i));
    }
}

// The direction is the gun's whole angle less 48, wrapped at 360: 100.5 gives 52, 30 gives 342 and
// 48 gives 0. The piece lies 10 units that way from the upper segment's end, less its drawing
// offset of (26, 5).
TEST_F(BipedLegs, TheHipPieceSitsAtTheHipTurnedTowardTheGun) {
    struct Case {
        uint32_t n;
        uint32_t gun;
        uint32_t b;
    } cases[] = {{1, deg(100, 0x8000), 52}, {5, deg(30), 342}, {1, deg(48), 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.gun);
        GameObj b = body();
        b.put<uint32_t>(BIPED_GUN_ANGLE, k.gun);
        link_walker(b);
        const uint32_t u = piece(k.n + 3);
        hm.put32(u + SEG_END, uint32_t(fix(120) + 0x2000));
        hm.put32(u + SEG_END + 4, uint32_t(fix(95)));
        // Only the whole degrees come over from the upper segment: 77 replaces 135, while the hip
        // piece keeps its own fraction, 0x1234.
        hm.put32(u + SEG_ANGLE, deg(77, 0x4000));
        hm.put32(piece(k.n) + SEG_ANGLE, deg(135, 0x1234));
        ASSERT_TRUE(run_piece(k.n).done());
        const GameObj p = obj(piece(k.n));
        EXPECT_EQ(p.x(), fix(120) + 0x2000 + 10 * unit_x(k.b) - fix(26));
        EXPECT_EQ(p.y(), fix(95) + 10 * unit_y(k.b) - fix(5));
        EXPECT_EQ(lng(piece(k.n), SEG_ANGLE), deg(77, 0x1234));
        EXPECT_EQ(p.frame(), bframe(0x40 + set_index(77)));
        // The hip piece joins neither list, so it can neither be hit nor hurt through them.
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    }
}

// ---- where the two legs differ ----------------------------------------------------

TEST_F(BipedLegs, TheLegsDifferInWhichPiecesDeclineAnUnknownSubState) {
    // Leg 1's foot, lower segment and hip piece decline, and leg 2's upper
    // segment; the others let the frame pass.
    for (uint32_t n = 1; n <= 8; n++) {
        // Sub-state 4 lies beyond the values 0 to 3 that the other tests use. Pieces 1, 2, 3 and 8
        // decline it and pieces 4 to 7 let it pass.
        SCOPED_TRACE(n);
        link_walker();
        hm.put8(piece(n) + P_SUB, 4);
        const bool declines = leg1(n) ? kind_of(n) != upper : kind_of(n) == upper;
        const RowResult r = run_piece(n);
        if (declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        // Letting the frame pass means doing nothing visible: no list entry, no tile, and the
        // handler stays for the next frame.
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
        EXPECT_EQ(obj(piece(n)).handler(), MAIN_OF[n]);
    }
}

TEST_F(BipedLegs, LegOnesLowerAndLegTwosUpperSegmentPassAFrameWithoutAnAngleTable) {
    for (const uint32_t n : {3u, 4u, 7u, 8u}) {
        SCOPED_TRACE(n);
        const bool upper_seg = kind_of(n) == upper;
        // Mode 3, leg 1 standing: leg 1 reads slot 3 and leg 2 slot 10.
        hm.poke_rom32((upper_seg ? UPPER_TABLES : LOWER_TABLES) + 4 * (leg1(n) ? 3 : 10), 0);
        link_walker(body(BIPED_WALK_LEFT, 1));
        hm.put32(piece(n) + SEG_ANGLE, deg(100, 0x0100));
        const GameObj was = obj(piece(n));
        ASSERT_TRUE(run_piece(n).done());
        // True for pieces 3 and 8, which check the address and return early; false for 4 and 7,
        // which go on and take their new place.
        const bool passes = leg1(n) != upper_seg;
        // Without the check the entry is read from address 0 of the ROM: a
        // turn rate of 0 that leaves the angle, and the segment hangs on.
        EXPECT_EQ(lng(piece(n), SEG_ANGLE), deg(100, 0x0100));
        if (passes) {
            EXPECT_EQ(obj(piece(n)).x(), was.x());
            EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        } else {
            EXPECT_NE(obj(piece(n)).x(), was.x());
            // The full frame was run, so the segment also entered the target list.
            EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{piece(n)});
        }
        // Puts the address back, so the missing table does not outlast its own round.
        hm.poke_rom32((upper_seg ? UPPER_TABLES : LOWER_TABLES) + 4 * (leg1(n) ? 3 : 10),
                      angle_entries(upper_seg, leg1(n) ? 3 : 10));
    }
}

// ---- the whole walker -------------------------------------------------------------

TEST_F(BipedLegs, FromItsStartTheWalkerDropsOntoTheFloorSettlesAndDecides) {
    // While settling each segment's target is its starting angle, with no exhaust.
    for (uint32_t j : {2u, 9u}) {
        for (uint32_t s = 0; s < 6; s++) {
            hm.poke_rom16(angle_entries(0, j) + 8 * s, 0);
            hm.poke_rom16(angle_entries(0, j) + 8 * s + 2, 45);
            hm.poke_rom16(angle_entries(1, j) + 8 * s + 2, 135);
        }
    }
    rom_motion_steps(hm);
    // An unbroken floor of 40 cells across the screen, so neither foot can meet an edge or a gap.
    for (int16_t x = 0; x < 320; x = int16_t(x + 8)) put_terrain(hm, x, 160);
    // Body and pieces begin at their start handlers, so the test also covers the change to the
    // main ones in a shared frame.
    link_walker(body().handler(BIPED_START));
    for (uint32_t n = 1; n <= 8; n++) hm.put32(piece(n), START_OF[n]);
    // A fixed seed makes the run repeatable; the check at the end still accepts both moves to the
    // right.
    hm.put16(RAM_RNG3_SEED, 0x0040);
    const std::set<uint32_t> states = {BIPED_START, BIPED_STATE_BODY_MAIN,   FOOT1_START, BIPED_LEGS_STATE_FOOT_MAIN1,        FOOT2_START, BIPED_LEGS_STATE_FOOT_MAIN2,
                                       LOWER1_START, BIPED_LEGS_STATE_LOWER_MAIN1,      LOWER2_START, BIPED_LEGS_STATE_LOWER_MAIN2,      UPPER1_START, BIPED_LEGS_STATE_UPPER_MAIN1,
                                       UPPER2_START, BIPED_LEGS_STATE_UPPER_MAIN2,      HIP1_START,   BIPED_LEGS_STATE_HIP_MAIN1,        HIP2_START,   BIPED_LEGS_STATE_HIP_MAIN2};
    // The value -1 means not seen yet. It keeps only the first frame of each event, and it fails
    // the order checks below if the event never comes.
    int landed_at = -1, settled_at = -1, decided_at = -1;
    uint8_t settled_flags = 0;
    int16_t settled_x = 0, settled_y = 0, hip_x = 0, hip_y = 0;
    // Ends as soon as the body leaves the settling mode; 80 frames are the limit for a walker that
    // never does.
    for (int frame = 0; frame < 80 && decided_at < 0; frame++) {
        SCOPED_TRACE(frame);
        const Frame f = run_frame(states);
        ASSERT_TRUE(f.declined.empty());
        // From its second frame the body draws everything: eight pieces and itself.
        ASSERT_EQ(f.tiles.size(), frame == 0 ? 0u : 9u);
        // While settling, step 1 follows the landing and step 2 follows once the legs are at rest.
        if (landed_at < 0 && step() == 1) landed_at = frame;
        if (settled_at < 0 && step() == 2) {
            // Legs at rest: the body hangs where the hip was and still is.
            settled_at = frame;
            settled_flags = walker_flags();
            // The values are kept at this moment because the body may move again before the loop
            // ends. The vertical one comes from the body's second position, not from its pixel.
            settled_x = obj(WB).pixel_x(), settled_y = int16_t(obj(WB).pos_y() >> 16);
            hip_x = int16_t(lng(WB, BIPED_HIP1) >> 16), hip_y = int16_t(lng(WB, BIPED_HIP1 + 4) >> 16);
        }
        if (mode() != BIPED_SETTLING) decided_at = frame;
    }
    // The feet start well above the floor, so a landing within the first frames would mean that
    // the fall was skipped.
    ASSERT_GT(landed_at, 2);
    ASSERT_GT(settled_at, landed_at);
    ASSERT_GT(decided_at, settled_at);
    // Both feet stand on the floor's row, the body hangs from leg 1's hip and
    // decided by its position, x 60..119.
    EXPECT_EQ((obj(F1).pixel_y() + 10) / 8, 160 / 8);
    EXPECT_EQ((obj(F2).pixel_y() + 10) / 8, 160 / 8);
    // The low six flag bits must be set together in the frame that reaches step 2; the two above
    // them are not looked at.
    EXPECT_EQ(settled_flags & 0x3F, 0x3F);
    // The body hangs 39 pixels left of and 45 above leg 1's hip point.
    EXPECT_EQ(settled_x, hip_x - 39);
    EXPECT_EQ(settled_y, hip_y - 45);
    // The newly chosen mode begins at step 0.
    EXPECT_EQ(step(), 0);
    ASSERT_GE(obj(WB).pixel_x(), 60);
    ASSERT_LT(obj(WB).pixel_x(), 120);
    EXPECT_TRUE(mode() == BIPED_WALK_RIGHT || mode() == BIPED_JUMP_RIGHT);
    EXPECT_EQ(obj(WB).handler(), BIPED_STATE_BODY_MAIN);
}

TEST_F(BipedLegs, TheRowsAreSubsystemNinesObjectRows) {
    // Sixteen handlers, a start and a main one for each of the eight pieces. The body's own two
    // are not in this list, so a new piece state has to be added here, but a body state does not.
    expect_obj_rows({FOOT1_START, BIPED_LEGS_STATE_FOOT_MAIN1, FOOT2_START, BIPED_LEGS_STATE_FOOT_MAIN2, LOWER1_START, BIPED_LEGS_STATE_LOWER_MAIN1, LOWER2_START, BIPED_LEGS_STATE_LOWER_MAIN2, UPPER1_START,
                     BIPED_LEGS_STATE_UPPER_MAIN1, UPPER2_START, BIPED_LEGS_STATE_UPPER_MAIN2, HIP1_START, BIPED_LEGS_STATE_HIP_MAIN1, HIP2_START, BIPED_LEGS_STATE_HIP_MAIN2},
                    9);
}

}  // namespace

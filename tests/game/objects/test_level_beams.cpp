// Level-seeking beams and the swerving beam through their rows: the start,
// the register results of the two flight variants on every path, the turn
// toward a level player, and the swerving beam's phases and speed declines.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/obj_anim.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/objects/fn_0D9622.h"
#include "tests/game/objects/launch_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t GRID_FRAME = 0x182000;  // two cells down, one across
// Row of the second flight variant. It differs from SEEK_STATE_FLIGHT in the registers it leaves,
// in the ranges and shifts of its turn, and in running phase 3 where the first variant declines.
constexpr uint32_t FLIGHT_B = 0x0D9A24;

// Fixture for the beam tests: one beam, one parent, and ROM tables poked with small distinct
// numbers, so a wrong result shows which field it came from. Memory lasts through a test body, so
// a test that runs several cases has to undo bomb state, flags, terrain and taken records itself
// before the next case.
class LevelBeam : public LaunchTest {
protected:
    // Slot 3 leaves slots 0 to 2 of the same group free. The tests rely on this: a beam that is
    // shot down is expected to put its impact in slot 0 of group 9, or in group 10 once group 9 is
    // full.
    const uint32_t beam = obj_addr(9, 3);
    const uint32_t parent = obj_addr(4, 2);

    LevelBeam() {
        hm.poke_rom_bytes(GRID_FRAME, {0, 2, 0, 1, 0x01, 0x11, 0, 3, 0x01, 0x12, 0, 3});
        // The start turns these two words into 16.16 hit points and attack, 2 << 16 and 6 << 16,
        // and copies the two longwords after them to offsets 44 and 48 of the beam.
        hm.poke_rom16(SEEK_SPAWN_RECORD + 20, 2);
        hm.poke_rom16(SEEK_SPAWN_RECORD + 22, 6);
        hm.poke_rom32(SEEK_SPAWN_RECORD + 24, 0xFFFE0010);
        hm.poke_rom32(SEEK_SPAWN_RECORD + 28, 0xFFFD0011);
        entry(SEEK_LIST_START, 4, 0x0041, frame_rec(1), 0);
        entry(SEEK_LIST_BACK, 4, 0x0042, frame_rec(2), 0);
        entry(SEEK_LIST_ZERO, 4, 0x0043, frame_rec(3), 0);
        // Probe offsets by phase: A (1, 2), (3, 4), (5, 6); B their negatives, phase 3 (7, 8).
        for (uint32_t p = 0; p < 4; p++) {
            // A phase takes four bytes, the x word and then the y word. Phase 1 therefore reads
            // (3, 4) from table A and (-3, -4) from B, so a probe through the wrong table looks at
            // another place.
            hm.poke_rom16(SEEK_TERRAIN_A + 4 * p, uint16_t(2 * p + 1));
            hm.poke_rom16(SEEK_TERRAIN_A + 4 * p + 2, uint16_t(2 * p + 2));
            hm.poke_rom16(SEEK_TERRAIN_B + 4 * p, uint16_t(p == 3 ? 7 : -int(2 * p + 1)));
            hm.poke_rom16(SEEK_TERRAIN_B + 4 * p + 2, uint16_t(p == 3 ? 8 : -int(2 * p + 2)));
        }
        // The start is expected to hand the parent's base colour, 0x2B, on to the beam.
        put_obj(hm, 4, 2, GameObj().base_colour(0x2B).timer(1));
        hm.put16(RAM_VORTEX_RADIUS, 0x7FFF);
    }
    // A beam in flight at whole pixels, moving (1, 1) pixels a frame.
    void flying(uint8_t phase, int16_t x, int16_t y, uint8_t hold = 0, uint32_t frame = frame_rec(5)) {
        // The handler is SEEK_STATE_FLIGHT for both variants; the address given to call_regs picks
        // the one that runs. From (100, 60) a frame in phase 1 ends at pixel (101, 60): x takes
        // the full step of 1, while y loses the scroll's fraction and stays within pixel 60.
        put_obj(hm, 9, 3, GameObj().handler(SEEK_STATE_FLIGHT).parent(parent).x(x << 16).y(y << 16).hp(0x10000)
                              .frame(frame).behaviour(SEEK_LIST_START).behaviour_timer(50).aux(hold).flip(0).colour(0)
                              .coll_flags(0).hit_by(0));
        hm.put8(beam + SEEK_PHASE, phase);
        hm.put32(beam + SEEK_VEL_X, 0x00010000);
        hm.put32(beam + SEEK_VEL_Y, 0x00010000);
        hm.put16(beam + SEEK_SPEED, 20);
    }
    GameObj rec() const { return GameObj::at(hm, beam); }
    // The y change of one frame, velocity 1 less the scroll. Several flight paths leave it in D0,
    // so the register checks use it too.
    static constexpr uint32_t Y_STEP = 0x00010000 - SCROLL_Y;
};

// Runs the start twice, once with a one-tile first frame and once with the two-cell one, because
// the draw at its end decides D0, D1 and A1. The position is the parent's launch point: x 100 - 7
// = 93 and y 80 - 9 = 71, each then less the scroll.
TEST_F(LevelBeam, TheStartAimsDiagonallyAtTheRankSpeedAndLeavesTheDrawResults) {
    struct Case {
        uint32_t frame;  // the list's first frame
        // d0 is compared for the two-cell frame alone; for the one-tile frame D0 depends on the
        // beam's x and is worked out in the check.
        uint32_t d0, d1;
    };
    // The one-tile frame keeps D1's high word from the y velocity.
    const uint32_t vy = 35 * vel_y(135);
    for (const Case& k : {Case{frame_rec(1), 0, (vy & 0xFFFF0000) | 0x4100}, Case{GRID_FRAME, 0x0000FFFF, 0x0001FFFF}}) {
        SCOPED_TRACE(hex(k.frame));
        const bool alt = k.frame == GRID_FRAME;  // the second start sounds from the alternative set
        hm.put8(RAM_SND_ALT, alt);
        // Both cases draw from the same sprite position, so the pointer goes back before each
        // start.
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        entry(SEEK_LIST_START, 4, 0x4141, k.frame, 0x00000007);
        // The collision flags and the hit marker begin with stale values, so the check for 0 below
        // shows that the start really rewrites the flags.
        put_obj(hm, 9, 3, GameObj().parent(parent).x(0x00640000).y(0x00500000).coll_flags(0x7F).hit_by(9));
        const RowResult r = call_regs(0x0D9622, beam);
        ASSERT_TRUE(r.done());
        const GameObj o = rec();
        EXPECT_EQ(o.x(), 0x00640000 - (7 << 16) - int32_t(SCROLL_X));
        EXPECT_EQ(o.y(), 0x00500000 - (9 << 16) - int32_t(SCROLL_Y));
        EXPECT_EQ(o.pos_x(), 0x00640000 - (7 << 16)) << "the initialiser's copy, before the scroll";
        EXPECT_EQ(o.hp(), 2 << 16);
        EXPECT_EQ(o.attack(), 6 << 16);
        EXPECT_EQ(o.get<uint32_t>(44), 0xFFFE0010u);
        EXPECT_EQ(o.get<uint32_t>(48), 0xFFFD0011u);
        EXPECT_EQ(o.coll_flags(), 0) << "bit 1 of the initialiser's 0x02 cleared";
        EXPECT_EQ(o.behaviour(), SEEK_LIST_START);
        EXPECT_EQ(o.colour(), 0x2B);
        EXPECT_EQ(hm.ram16(beam + SEEK_SPEED), 35);
        EXPECT_EQ(hm.ram32(beam + SEEK_VEL_X), 35 * vel_x(135));
        EXPECT_EQ(hm.ram32(beam + SEEK_VEL_Y), vy);
        EXPECT_EQ(hm.ram8(beam + SEEK_HOLD), 5);
        // The alternative set lies 83 numbers higher, so sound 17 becomes 100.
        EXPECT_EQ(sounds(r), std::vector<uint8_t>{uint8_t(alt ? 17 + 83 : 17)});
        EXPECT_EQ(o.handler(), SEEK_STATE_FLIGHT);
        const uint32_t after = hm.ram32(RAM_SPRITE_PTR);
        // The draw leaves the advanced sprite pointer in A1 as well as in RAM.
        EXPECT_EQ(r.regs.a[1], after);
        if (k.frame == GRID_FRAME) {
            // The high word is the x pixel cut to 12 bits. The low word mixes the frame's 0x0A31
            // with the list's 0x4100 to 0x4B31, keeps the high byte and takes colour 0x2B, which
            // gives 0x4B2B.
            EXPECT_EQ(r.regs.d[0], k.d0);
        } else {
            // The beam's colour replaces the attribute's low byte.
            EXPECT_EQ(r.regs.d[0], uint32_t(uint16_t(o.pixel_x()) & 0xFFF) << 16 | ((0x0A31 ^ 0x4100) & 0xFF00) | 0x2B);
        }
        EXPECT_EQ(r.regs.d[1], k.d1);
    }
}

struct PathCase {
    uint32_t row;
    const char* path;
};

// Walks both variants through the exits of the flight: vortex, shot down, cleared by the level,
// off the range, terrain, and drawn. A register that a path does not touch must still hold its
// entry value, so the expected results are partly those of entry_regs().
TEST_F(LevelBeam, EachFlightPathLeavesTheRegistersOfItsTable) {
    const native_regs_t in = entry_regs();
    for (const uint32_t row : {SEEK_STATE_FLIGHT, FLIGHT_B}) {
        const bool b = row == FLIGHT_B;
        SCOPED_TRACE(hex(row));
        {
            SCOPED_TRACE("vortex");
            hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
            flying(1, 100, 60);
            const RowResult r = call_regs(row, beam);
            ASSERT_TRUE(r.done());
            // The vortex exit comes before the beam's own work, so D0, D1 and A1 are still the
            // caller's.
            EXPECT_EQ(r.regs.d[0], in.d[0]);
            EXPECT_EQ(r.regs.d[1], in.d[1]);
            EXPECT_EQ(r.regs.a[1], in.a[1]);
            EXPECT_EQ(rec().handler(), COLL_STATE_VORTEX_END);
            // Off the screen's right the vortex leaves it be.
            flying(1, 285, 60);
            ASSERT_TRUE(call_regs(row, beam).done());
            // Both vortex handlers are ruled out, since being caught in either state would be
            // wrong here.
            EXPECT_NE(rec().handler(), COLL_STATE_VORTEX_END);
            EXPECT_NE(rec().handler(), COLL_STATE_VORTEX);
            // With the bomb state left on, the vortex would take the beam in the blocks below
            // before they reach their own exits.
            hm.put8(RAM_BOMB_STATE, 0);
        }
        for (const uint8_t phase : {0, 1, 2}) {
            SCOPED_TRACE("shot down in phase " + std::to_string(phase));
            flying(phase, 100, 60);
            // Offset 36 holds the 16.16 hit points; flying() sets them to 1.0, and 0 counts as
            // shot down.
            hm.put32(beam + 36, 0);
            const RowResult r = call_regs(row, beam);
            ASSERT_TRUE(r.done());
            // D0 carries the address of the new impact, which takes the lowest free record of
            // group 9.
            EXPECT_EQ(r.regs.d[0], obj_addr(9, 0));
            EXPECT_EQ(r.regs.d[1], in.d[1]);
            EXPECT_EQ(r.regs.a[1], in.a[1]);
            EXPECT_EQ(hm.ram32(obj_addr(9, 0)), IMPACT_SMALL);
            EXPECT_EQ(rec().handler(), OBJ_DYING1);
            // The beam's x is shifted by phase before it dies. From x 100, phase 2 gives 179 in
            // both variants, phase 0 gives 116 in the second variant and 100 in the first, and
            // phase 1 stays at 100. No flight step is added.
            EXPECT_EQ(rec().pixel_x(), 100 + (phase == 2 ? 79 : phase == 0 && b ? 16 : 0)) << "the impact's place";
            // The impact's record is given back, otherwise the next round would find slot 0 taken
            // and its impact would land elsewhere.
            obj_set_free(hm, 9, 0, true);
        }
        {
            SCOPED_TRACE("the level's clear flag, hit points left");
            flying(1, 100, 60);
            hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
            ASSERT_TRUE(call_regs(row, beam).done());
            EXPECT_EQ(hm.ram32(obj_addr(9, 0)), IMPACT_SMALL);
            EXPECT_EQ(rec().handler(), OBJ_DYING1);
            obj_set_free(hm, 9, 0, true);
            hm.put8(RAM_GAME_FLAGS, 0);
        }
        {
            SCOPED_TRACE("shot down with group 9 full: the impact goes on into group 10");
            // The group's free bits are saved before it is filled and put back afterwards, because
            // the later blocks and the second variant expect slot 0 to be free again.
            const uint32_t nine = hm.ram32(OBJ_FREE_BITS + 4 * 9);
            flying(1, 100, 60);
            fill_group(hm, 9);
            hm.put32(beam + 36, 0);
            const RowResult r = call_regs(row, beam);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(r.regs.d[0], obj_addr(10, 0));
            EXPECT_EQ(hm.ram32(obj_addr(10, 0)), IMPACT_SMALL);
            obj_set_free(hm, 10, 0, true);
            hm.put32(OBJ_FREE_BITS + 4 * 9, nine);
        }
        {
            SCOPED_TRACE("off the x range");
            // The step of 1 takes x to 432, one past the last x allowed.
            flying(1, 431, 60);
            const RowResult r = call_regs(row, beam);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(rec().handler(), OBJ_DYING1);
            // This exit follows the move but comes before the terrain probe, so D0 holds the y
            // step while D1 and A1 are untouched in both variants.
            EXPECT_EQ(r.regs.d[0], Y_STEP);
            EXPECT_EQ(r.regs.d[1], in.d[1]);
            EXPECT_EQ(r.regs.a[1], in.a[1]);
        }
        {
            SCOPED_TRACE("terrain");
            flying(1, 100, 60);
            // The offsets of phase 1. After the move to (101, 60) the first variant probes (104,
            // 64) and the second (98, 56).
            const int16_t dx = b ? -3 : 3, dy = b ? -4 : 4;
            terrain_at(int16_t(101 + dx), int16_t(60 + dy));
            const RowResult r = call_regs(row, beam);
            // The terrain is cleared at once, or it would end the beam of the next block at the
            // same place.
            terrain_at(int16_t(101 + dx), int16_t(60 + dy), false);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(rec().handler(), OBJ_DYING1);
            // The second variant leaves a 1 in the low byte of D0 over the y step; the first keeps
            // the whole step.
            EXPECT_EQ(r.regs.d[0], b ? (Y_STEP & 0xFFFFFF00) | 1 : Y_STEP);
            EXPECT_EQ(r.regs.d[1], in.d[1]);
            // The second variant's A1 ends on the y word of phase 1: four bytes for phase 0, then
            // two for the x word.
            EXPECT_EQ(r.regs.a[1], b ? SEEK_TERRAIN_B + 4 + 2 : in.a[1]);
        }
        {
            SCOPED_TRACE("drawn");
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            // The hazard list starts empty, so the check below shows that the beam, and nothing
            // else, has joined it.
            put_coll_list(hm, COLL_HAZARDS, {});
            // The variants get different frames, so each draw routine is covered: one sprite entry
            // of 16 bytes for the second variant, two for the first.
            flying(1, 100, 60, 3, b ? frame_rec(5) : GRID_FRAME);
            const RowResult r = call_regs(row, beam);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(hm.ram8(beam + SEEK_HOLD), 2) << "the hold counts down in every phase";
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{beam});
            put_coll_list(hm, COLL_HAZARDS, {});
            EXPECT_EQ(r.regs.a[1], SPRITE_START + (b ? 16 : 32)) << "a one-tile or a two-cell frame";
            if (b) {
                EXPECT_EQ(r.regs.d[0], uint32_t(101) << 16 | 0x0A35);
                EXPECT_EQ(r.regs.d[1], in.d[1] & 0xFFFF0000);
            } else {
                EXPECT_EQ(r.regs.d[0], 0x0000FFFFu);
                EXPECT_EQ(r.regs.d[1], 0x0001FFFFu);
            }
            EXPECT_EQ(rec().pixel_x(), 101);
            EXPECT_EQ(rec().behaviour_timer(), 49);
        }
    }
}

// One arrangement of beam and players for the turn in phase 0. A lives value of -1 takes a player
// out of play.
struct TurnCase {
    uint32_t row;
    int16_t lives1, x1, y1, lives2, x2, y2;
    int16_t x;       // the beam's x (phase 0 keeps it: velocity 1 less the scroll's fraction)
    // The hold wanted after the frame's countdown. The test stores one more when it is not 0, so 1
    // here is written as 2 and still blocks the turn after the step.
    uint8_t hold;
    // The test checks this just for being 0 or not; which player was chosen shows through the
    // direction, as the two stand on different sides of the beam in the cases where that matters.
    uint32_t target; // 0: no turn
    // At x 150 the first variant turns to 0 degrees for a player at x 135 but to 180 for 134. The
    // second needs 152 and turns to 180 for 151.
    bool zero;       // turned to 0 degrees
};

// The cases sit on both sides of each limit. The first variant looks for a player from x 0 on and
// not at -1; the second looks up to x 288 and not at 289, and also at -1. In y, a player at 51
// gives 60 - 51 - 6 = 3 and is level, while 50 gives 4 and is not.
TEST_F(LevelBeam, TurnsTowardTheFirstLevelPlayerInPlay) {
    // The beam's y stays 60; "level" is y - py - 6 within -3..3.
    const TurnCase cases[] = {
        {SEEK_STATE_FLIGHT, 3, 200, 54, 3, 100, 54, 150, 0, PLAYER1_REC, true},
        {SEEK_STATE_FLIGHT, -1, 200, 54, 3, 100, 54, 150, 0, PLAYER2_REC, false},
        {SEEK_STATE_FLIGHT, 3, 200, 51, 3, 100, 57, 150, 0, PLAYER1_REC, true},
        {SEEK_STATE_FLIGHT, 3, 200, 50, 3, 100, 58, 150, 0, 0, false},
        {SEEK_STATE_FLIGHT, 3, 134, 54, -1, 0, 0, 150, 0, PLAYER1_REC, false},
        {SEEK_STATE_FLIGHT, 3, 135, 54, -1, 0, 0, 150, 0, PLAYER1_REC, true},
        {SEEK_STATE_FLIGHT, 3, 200, 54, 3, 100, 54, 150, 1, 0, false},
        {SEEK_STATE_FLIGHT, 3, 200, 54, 3, 100, 54, -1, 0, 0, false},
        {SEEK_STATE_FLIGHT, 3, 200, 54, -1, 0, 0, 0, 0, PLAYER1_REC, true},
        {FLIGHT_B, 3, 200, 54, 3, 100, 54, 288, 0, PLAYER1_REC, false},
        {FLIGHT_B, 3, 152, 57, -1, 0, 0, 150, 0, PLAYER1_REC, true},
        {FLIGHT_B, 3, 151, 57, -1, 0, 0, 150, 0, PLAYER1_REC, false},
        {FLIGHT_B, 3, 152, 57, -1, 0, 0, 289, 0, 0, false},
        {FLIGHT_B, 3, 150, 63, 3, 0, 54, 150, 0, PLAYER2_REC, false},
        {FLIGHT_B, 3, 150, 54, -1, 0, 0, -1, 0, PLAYER1_REC, true},
    };
    for (const TurnCase& k : cases) {
        SCOPED_TRACE(hex(k.row) + " x " + std::to_string(k.x) + " p1 " + std::to_string(k.x1) + "," + std::to_string(k.y1));
        players(k.lives1, k.lives2, k.x1, k.y1, k.x2, k.y2);
        flying(0, k.x, 60, uint8_t(k.hold + (k.hold ? 1 : 0)));
        // The move of 1 less the scroll brings it to (x, 60).
        hm.put32(beam + 20, uint32_t(k.x - 1) << 16 | SCROLL_X);
        // The fraction put here is the one the scroll takes away: 59 plus SCROLL_Y, plus 1, less
        // SCROLL_Y is exactly 60. The x above works alike, so the limits are tested on whole
        // pixels.
        hm.put32(beam + 24, uint32_t(59) << 16 | SCROLL_Y);
        ASSERT_TRUE(call_regs(k.row, beam).done());
        const GameObj o = rec();
        if (!k.target) {
            EXPECT_EQ(hm.ram8(beam + SEEK_PHASE), 0);
            EXPECT_EQ(o.pixel_x(), k.x);
            EXPECT_EQ(hm.ram16(beam + SEEK_SPEED), 20);
            continue;
        }
        const bool b = k.row == FLIGHT_B;
        EXPECT_EQ(hm.ram8(beam + SEEK_PHASE), k.zero ? 2 : 1);
        // A turn adds 3 to the speed of 20, and the velocity is worked out again from the new
        // speed and angle.
        EXPECT_EQ(hm.ram16(beam + SEEK_SPEED), 23);
        EXPECT_EQ(hm.ram32(beam + SEEK_VEL_X), 23 * vel_x(k.zero ? 0 : 180));
        EXPECT_EQ(hm.ram32(beam + SEEK_VEL_Y), 23 * vel_y(k.zero ? 0 : 180));
        // The turn also moves the beam, by 17 pixels further right in the second variant for
        // either direction. From x 150 a turn to 0 degrees gives 74 in the first variant and 91 in
        // the second.
        const int16_t shift = k.zero ? (b ? -59 : -76) : (b ? 12 : -5);
        EXPECT_EQ(o.pixel_x(), int16_t(k.x + shift));
        EXPECT_EQ(o.pixel_y(), 60 + 2);
        EXPECT_EQ(o.behaviour(), k.zero ? SEEK_LIST_ZERO : SEEK_LIST_BACK);
        // The box lies far to the right after a turn to 0 degrees, which offsets the move to the
        // left: -76 + 80 puts its edge 4 pixels right of the old x, near the 3 of a turn to 180
        // degrees (-5 + 8).
        EXPECT_EQ(o.box_left(), k.zero ? 80 : 8);
        EXPECT_EQ(o.box_right(), k.zero ? 87 : 15);
        EXPECT_EQ(o.box_top(), 4);
        EXPECT_EQ(o.box_bottom(), 9);
    }
}

// Each beam here ends off the x range, which freezes the registers right after the search for a
// level player or after the turn, before the probe or the draw can replace them.
TEST_F(LevelBeam, TheSecondVariantCarriesWhatItTestedIntoTheRegisters) {
    const native_regs_t in = entry_regs();
    // Player 1 in play 20 below level, player 2 not in play: no turn, off the range.
    players(3, -1, 0, 60 + 20 - 6, 0, 0);
    flying(0, -120, 60);
    RowResult r = call_regs(FLIGHT_B, beam);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().handler(), OBJ_DYING1);
    const uint32_t y_step = 0x00010000 - SCROLL_Y;
    // The search leaves the distance as a positive word: 60 - 74 - 6 is -20, stored as 20. The
    // high word is still that of the y step.
    EXPECT_EQ(r.regs.d[0], (y_step & 0xFFFF0000) | 20);
    EXPECT_EQ(r.regs.d[1], in.d[1]);
    // A1 reaches player 2's record even though that player is out of play.
    EXPECT_EQ(r.regs.a[1], PLAYER2_REC);

    // Player 2 in play too, 30 above level: its distance replaces player 1's.
    players(3, 3, 0, 60 + 20 - 6, 0, 60 - 30 - 6);
    flying(0, -120, 60);
    r = call_regs(FLIGHT_B, beam);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], (y_step & 0xFFFF0000) | 30);

    // A turn to 0 degrees that takes it off the range: the new velocity and list.
    players(3, -1, 40, 60 - 6);
    // The turn comes before the range check: the shift of -59 takes x from -60 to -119, below the
    // limit of -112, so the beam turns and ends in the same frame.
    flying(0, -60, 60);
    r = call_regs(FLIGHT_B, beam);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().handler(), OBJ_DYING1);
    EXPECT_EQ(r.regs.d[0], 23 * vel_x(0));
    EXPECT_EQ(r.regs.d[1], 23 * vel_y(0));
    EXPECT_EQ(r.regs.a[1], SEEK_LIST_ZERO);
}

// Phase 1 is used because it takes a full step in x and does not look for players, so the x that
// is checked is exactly the start plus 1.
TEST_F(LevelBeam, BothVariantsEndOutsideXMinus112To431) {
    for (const uint32_t row : {SEEK_STATE_FLIGHT, FLIGHT_B})
        for (const auto& [x, ends] : {std::pair<int16_t, bool>{431, false}, {432, true}, {-112, false}, {-113, true}}) {
            SCOPED_TRACE(hex(row) + " x " + std::to_string(x));
            flying(1, int16_t(x - 1), 60);  // a step of 1 brings it to x
            ASSERT_TRUE(call_regs(row, beam).done());
            // The new x is stored even when the beam ends.
            EXPECT_EQ(rec().pixel_x(), x);
            EXPECT_EQ(rec().handler() == OBJ_DYING1, ends);
        }
}

// In the first variant the phase matters after the vortex and hit point checks, so a phase of 3
// declines in flight but still runs when the beam is shot down.
TEST_F(LevelBeam, APhaseAboveTwoDeclinesInTheFirstVariantOnly) {
    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    flying(2, 100, 60);
    ASSERT_TRUE(call_regs(SEEK_STATE_FLIGHT, beam).done()) << "phase 2 itself runs";
    flying(3, 100, 60);
    EXPECT_TRUE(declined_clean(call_regs(SEEK_STATE_FLIGHT, beam)));
    // The pointer is set again so that the advance of 16 below belongs to the second variant's
    // draw alone.
    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    flying(3, 100, 60);
    ASSERT_TRUE(call_regs(FLIGHT_B, beam).done());
    EXPECT_EQ(rec().pixel_x(), 101);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);
    // Under the vortex or shot down, phase 3 does not matter.
    flying(3, 100, 60);
    hm.put32(beam + 36, 0);
    EXPECT_TRUE(call_regs(SEEK_STATE_FLIGHT, beam).done());
}

// ---- swerving beam ---------------------------------------------------------------------

class Swerve : public LevelBeam {
protected:
    // This record begins with the hit points at offset 0, not at 20 as in the level-seeking beam's
    // record. The longword at offset 4 ends up at offset 44 of the beam.
    Swerve() {
        hm.poke_rom16(SWERVE_RECORD, 4);
        hm.poke_rom16(SWERVE_RECORD + 2, 8);
        hm.poke_rom32(SWERVE_RECORD + 4, 0xFFFC0014);
        hm.poke_rom32(SWERVE_RECORD + 8, 0xFFFB0015);
        entry(SWERVE_LIST_START, 9, 0x0051, frame_rec(6), 0);
        entry(SWERVE_LIST_DOWN, 9, 0x0052, frame_rec(7), 0x00010000);
        entry(SWERVE_LIST_UP, 9, 0x0053, frame_rec(8), 0x00010000);
    }
    // Puts the beam at rest: velocity 0, and in y just the fraction that the scroll takes off, so
    // a frame moves it by nothing but a phase change. The fire point starts non-zero, which holds
    // phases 2 and 5 until a test clears it.
    void swerving(uint8_t phase, int16_t x, int16_t y, uint16_t speed, uint8_t hold = 0) {
        put_obj(hm, 9, 3, GameObj().handler(SWERVE_STATE_FLIGHT).parent(parent).x(x << 16).y(y << 16 | SCROLL_Y)
                              .hp(0x10000).frame(frame_rec(6)).behaviour(SWERVE_LIST_START).behaviour_timer(50)
                              .aux(hold).fire_point(0x00010000));
        hm.put8(beam + SEEK_PHASE, phase);
        hm.put32(beam + SEEK_VEL_X, 0);
        hm.put32(beam + SEEK_VEL_Y, 0);
        hm.put16(beam + SEEK_SPEED, speed);
    }
};

TEST_F(Swerve, TheStartDeclinesAboveTheSpeedLimitAndOtherwiseFliesAt180Degrees) {
    // The start adds 20 to the rank speed, and the limit is 50: rank speed 31 gives 51 and
    // declines, 30 gives 50 and runs.
    set_rank_speed(31);
    put_obj(hm, 9, 3, GameObj().parent(parent).x(0x00640000).y(0x00500000));
    EXPECT_TRUE(declined_clean(call_obj(0x0DA20E, beam)));

    set_rank_speed(30);
    hm.put8(RAM_SND_ALT, 1);
    put_obj(hm, 9, 3, GameObj().parent(parent).x(0x00640000).y(0x00500000).coll_flags(3).flags(0));
    const RowResult r = call_obj(0x0DA20E, beam);
    ASSERT_TRUE(r.done());
    const GameObj o = rec();
    // The x is 100 - 24 = 76 with no scroll taken off, unlike y, which is 80 - 8 = 72 less the
    // scroll.
    EXPECT_EQ(o.x(), 0x00640000 - (24 << 16));
    EXPECT_EQ(o.y(), 0x00500000 - (8 << 16) - int32_t(SCROLL_Y));
    EXPECT_EQ(o.pos_y(), 0x00500000 - (8 << 16)) << "the world position keeps the launch point";
    EXPECT_EQ(o.hp(), 4 << 16);
    EXPECT_EQ(o.get<uint32_t>(44), 0xFFFC0014u);
    EXPECT_EQ(o.coll_flags(), 0);
    EXPECT_EQ(o.flags(), 0) << "no off-screen check";
    EXPECT_EQ(o.behaviour(), SWERVE_LIST_START);
    EXPECT_EQ(hm.ram16(beam + SEEK_SPEED), 50);
    EXPECT_EQ(hm.ram32(beam + SEEK_VEL_X), 50 * vel_x(180));
    EXPECT_EQ(hm.ram32(beam + SEEK_VEL_Y), 50 * vel_y(180));
    EXPECT_EQ(hm.ram8(beam + SEEK_HOLD), 5);
    EXPECT_EQ(sounds(r), std::vector<uint8_t>{17 + 83});
    EXPECT_EQ(o.handler(), SWERVE_STATE_FLIGHT);
}

// In phase 0 a player whose x is close enough slows the beam by 10 and picks its way: a player at
// y 52 or less starts phase 1, one at 53 or more starts phase 4. The first player in play who is
// close enough decides, so player 1 at x 150 is passed over for player 2 at 91.
TEST_F(Swerve, SlowsWhenAPlayersXIsWithinItsSpeedAndPicksItsWayByTheYs) {
    struct Case {
        // The speed is both the reach of the look and what gets reduced. At 20, a player at x 70
        // is 21 away and out of reach; at 9 the slowing would give -1, and the row declines.
        uint16_t speed;
        int16_t lives1, x1, y1, lives2, x2, y2;
        bool declines;
        uint8_t phase;  // 0: no change
        uint8_t hold = 0;  // the countdown after this frame's step
    };
    // The beam is at (100, 60): |x - 9 - px| is 20 for px 71 or 111.
    const Case cases[] = {
        {20, 3, 71, 52, -1, 0, 0, false, 1}, {20, 3, 70, 52, -1, 0, 0, false, 0},
        {20, 3, 111, 53, -1, 0, 0, false, 4}, {20, -1, 71, 52, 3, 111, 40, false, 1},
        {20, 3, 150, 52, 3, 91, 70, false, 4}, {9, 3, 91, 52, -1, 0, 0, true, 0},
        {60, 3, 71, 52, -1, 0, 0, false, 1},   {61, 3, 71, 52, -1, 0, 0, true, 0},  // slowed to 50 and to 51
        {20, 3, 71, 52, -1, 0, 0, false, 0, 1},  // the countdown still running: no look
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("speed " + std::to_string(k.speed) + " p1 x " + std::to_string(k.x1));
        players(k.lives1, k.lives2, k.x1, k.y1, k.x2, k.y2);
        swerving(0, 100, 60, k.speed, uint8_t(k.hold + (k.hold ? 1 : 0)));
        const RowResult r = call_obj(SWERVE_STATE_FLIGHT, beam);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram8(beam + SEEK_PHASE), k.phase);
        if (k.phase) {
            EXPECT_EQ(hm.ram16(beam + SEEK_SPEED), k.speed - 10);
            EXPECT_EQ(hm.ram32(beam + SEEK_VEL_X), (k.speed - 10) * vel_x(180));
            EXPECT_EQ(hm.ram32(beam + SEEK_VEL_Y), (k.speed - 10) * vel_y(180));
            // The countdown starts again at 6, which delays the first step of the turn.
            EXPECT_EQ(hm.ram8(beam + SEEK_HOLD), 6);
        }
    }
}

TEST_F(Swerve, TurnsDownOrUpThroughItsAnimationAndSpeedsOff) {
    // One frame of the turn. Phases 1 and 4 wait for the countdown, 2 and 5 for the fire point to
    // become 0, and a phase that does not change must leave the position alone.
    struct Step {
        uint8_t phase;
        uint8_t hold;
        uint32_t fire;
        uint8_t next;
        int16_t dx, dy;
        int16_t box[4];
    };
    const Step steps[] = {
        {1, 1, 0, 1, 0, 0, {0, 0, 0, 0}},       {1, 0, 0, 2, 0, 0, {13, 20, 4, 11}},
        {2, 0, 0x00010000, 2, 0, 0, {0, 0, 0, 0}}, {2, 0, 0, 3, 10, -7, {4, 11, 11, 18}},
        {4, 0, 0, 5, 0, -32, {13, 20, 36, 43}}, {5, 0, 0, 6, 10, -9, {4, 11, 45, 52}},
        {4, 1, 0, 4, 0, 0, {0, 0, 0, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.phase) + " hold " + std::to_string(s.hold));
        swerving(s.phase, 100, 60, 20, uint8_t(s.hold + (s.hold ? 1 : 0)));
        // This has to follow swerving(), which sets its own fire point.
        hm.put32(beam + OBJ_FIRE_POINT, s.fire);
        ASSERT_TRUE(call_obj(SWERVE_STATE_FLIGHT, beam).done());
        const GameObj o = rec();
        EXPECT_EQ(hm.ram8(beam + SEEK_PHASE), s.next);
        if (s.hold) { EXPECT_EQ(hm.ram8(beam + SEEK_HOLD), s.hold) << "the countdown steps by one"; }
        EXPECT_EQ(o.pixel_x(), 100 + s.dx);
        EXPECT_EQ(o.pixel_y(), 60 + s.dy);
        if (s.next == s.phase) continue;
        EXPECT_EQ(o.box_left(), s.box[0]);
        EXPECT_EQ(o.box_right(), s.box[1]);
        // The box makes up for the beam's jump in y, so it stays at the same height: phase 5 has
        // -32 + 36 = 4, phase 3 has -7 + 11 = 4, and phase 6 has -9 + 45 = 36, the top it had in
        // phase 5.
        EXPECT_EQ(o.box_top(), s.box[2]);
        EXPECT_EQ(o.box_bottom(), s.box[3]);
        if (s.next == 3 || s.next == 6) {
            const uint32_t deg = s.next == 3 ? 90 : 270;
            // Speeding off adds 13 to the speed of 20. The same limit of 50 holds, so below 37
            // runs and 38, which would give 51, declines.
            EXPECT_EQ(hm.ram16(beam + SEEK_SPEED), 33);
            EXPECT_EQ(hm.ram32(beam + SEEK_VEL_X), 33 * vel_x(deg));
            EXPECT_EQ(hm.ram32(beam + SEEK_VEL_Y), 33 * vel_y(deg));
        }
    }
    // Speeding off beyond the limit is left to the interpreter; up to it runs.
    for (const uint8_t phase : {2, 5}) {
        swerving(phase, 100, 60, 38);
        hm.put32(beam + OBJ_FIRE_POINT, 0);
        EXPECT_TRUE(declined_clean(call_obj(SWERVE_STATE_FLIGHT, beam))) << int(phase);
        swerving(phase, 100, 60, 37);
        hm.put32(beam + OBJ_FIRE_POINT, 0);
        ASSERT_TRUE(call_obj(SWERVE_STATE_FLIGHT, beam).done()) << int(phase);
        EXPECT_EQ(hm.ram16(beam + SEEK_SPEED), 50);
    }
}

TEST_F(Swerve, ShotDownLateItsImpactLiesLowerAndAPhaseAboveSixDeclines) {
    for (const uint8_t phase : {0, 4, 5, 6}) {
        SCOPED_TRACE(int(phase));
        swerving(phase, 100, 60, 20);
        hm.put32(beam + 36, 0);
        ASSERT_TRUE(call_obj(SWERVE_STATE_FLIGHT, beam).done());
        EXPECT_EQ(hm.ram32(obj_addr(9, 0)), IMPACT_SMALL);
        // From phase 5 on the impact is put 48 pixels lower, in line with the box that lies far
        // down in those phases.
        EXPECT_EQ(rec().pixel_y(), phase > 4 ? 108 : 60);
        EXPECT_EQ(rec().handler(), OBJ_DYING1);
        obj_set_free(hm, 9, 0, true);
    }
    // With group 9 full the impact takes group 10.
    swerving(0, 100, 60, 20);
    hm.put32(beam + 36, 0);
    // No bits set means no free record in group 9. The whole pool is freed again below, which also
    // gives back the impact's record in group 10.
    hm.put32(OBJ_FREE_BITS + 4 * 9, 0);
    ASSERT_TRUE(call_obj(SWERVE_STATE_FLIGHT, beam).done());
    EXPECT_EQ(hm.ram32(obj_addr(10, 0)), IMPACT_SMALL);
    pool_all_free(hm);
    // Hit points of 1 (1/65536) are not down yet.
    swerving(0, 100, 60, 20);
    hm.put32(beam + 36, 1);
    ASSERT_TRUE(call_obj(SWERVE_STATE_FLIGHT, beam).done());
    EXPECT_EQ(rec().handler(), SWERVE_STATE_FLIGHT);
    // The level's clear flag (bit 5) ends it with hit points left; bit 4 does not.
    for (const uint8_t flags : {uint8_t(GAME_FLAG_CLEAR_ALL), uint8_t(0x10)}) {
        SCOPED_TRACE(int(flags));
        swerving(0, 100, 60, 20);
        hm.put8(RAM_GAME_FLAGS, flags);
        ASSERT_TRUE(call_obj(SWERVE_STATE_FLIGHT, beam).done());
        EXPECT_EQ(rec().handler(), flags == GAME_FLAG_CLEAR_ALL ? OBJ_DYING1 : SWERVE_STATE_FLIGHT);
        // Bit 4 must leave slot 0 free, as no impact belongs to a beam that flies on.
        EXPECT_EQ(obj_is_free(hm, 9, 0), flags != GAME_FLAG_CLEAR_ALL) << "the impact";
        obj_set_free(hm, 9, 0, true);
    }
    hm.put8(RAM_GAME_FLAGS, 0);

    swerving(7, 100, 60, 20);
    EXPECT_TRUE(declined_clean(call_obj(SWERVE_STATE_FLIGHT, beam)));
    for (const auto& [x, y] : {std::pair<int16_t, int16_t>{-65, 60}, {100, -65}, {100, 297}}) {
        // At rest in phase 3 the beam is tested exactly where it is put. It ends at x or y -65 and
        // at y 297, and the loop after this one shows that -64 and 296 are still inside.
        swerving(3, x, y, 20);
        ASSERT_TRUE(call_obj(SWERVE_STATE_FLIGHT, beam).done());
        EXPECT_EQ(rec().handler(), OBJ_DYING1) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair<int16_t, int16_t>{-64, 296}, {100, -64}}) {
        swerving(3, x, y, 20);
        ASSERT_TRUE(call_obj(SWERVE_STATE_FLIGHT, beam).done());
        EXPECT_EQ(rec().handler(), SWERVE_STATE_FLIGHT) << x << "," << y;
    }
}

// A whole 16.16 x velocity moves it; under the vortex it is pulled in.
// Terrain at the probe point of its phase ends it; the same terrain away
// from that point does not.
TEST_F(Swerve, TerrainAtItsPhasesProbeEndsIt) {
    // Fourteen words make seven phases of x and y. Phase 0 probes (10, 21) and phase 3 probes (16,
    // 27) from the beam, which is (116, 87) for a beam at (100, 60).
    rom_words(hm, 0x0DA538, 14, [](uint32_t i) { return uint16_t(i % 2 ? 20 + i : 10 + i); });  // (10 + 2p, 21 + 2p)
    for (const uint8_t phase : {uint8_t(0), uint8_t(3)}) {
        for (const bool at_probe : {true, false}) {
            SCOPED_TRACE(std::to_string(phase) + (at_probe ? " at the probe" : " beside it"));
            const int16_t px = int16_t(100 + 10 + 2 * phase), py = int16_t(60 + 21 + 2 * phase);
            // Sixteen pixels to the side is far enough that the probe no longer meets the terrain,
            // which shows that the offset itself decides.
            terrain_at(at_probe ? px : int16_t(px + 16), py);
            swerving(phase, 100, 60, 20);
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            ASSERT_TRUE(call_obj(SWERVE_STATE_FLIGHT, beam).done());
            EXPECT_EQ(rec().handler(), at_probe ? OBJ_DYING1 : SWERVE_STATE_FLIGHT);
            terrain_at(at_probe ? px : int16_t(px + 16), py, false);
        }
    }
}

TEST_F(Swerve, MovesByItsWholeVelocityAndTheVortexTakesIt) {
    swerving(3, 100, 60, 20);
    // This is -1.5 in 16.16, so x goes from 100 to 98.5. The half pixel shows that the fraction is
    // kept and that no scroll is taken off x.
    hm.put32(beam + SEEK_VEL_X, 0xFFFE8000);
    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    put_coll_list(hm, COLL_HAZARDS, {});
    ASSERT_TRUE(call_obj(SWERVE_STATE_FLIGHT, beam).done());
    EXPECT_EQ(rec().x(), (100 << 16) - 0x18000);
    // It steps its list, joins the hazards and is drawn.
    EXPECT_EQ(rec().behaviour_timer(), 49);
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{beam});
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);

    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    swerving(3, 100, 60, 20);
    ASSERT_TRUE(call_obj(SWERVE_STATE_FLIGHT, beam).done());
    EXPECT_EQ(rec().handler(), COLL_STATE_VORTEX_END);
    // Off the screen's right the vortex leaves it be.
    swerving(3, 285, 60, 20);
    ASSERT_TRUE(call_obj(SWERVE_STATE_FLIGHT, beam).done());
    EXPECT_EQ(rec().handler(), SWERVE_STATE_FLIGHT);
    hm.put8(RAM_BOMB_STATE, 0);
}

}  // namespace

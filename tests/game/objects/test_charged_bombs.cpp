// Charged shots and turning bombs through their rows: the starts and their
// speed declines, the charge and release, the bomb's growth, aim and 15-frame
// turn in its three forms, and the register results of the register form.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/objects/obj_0DA64C.h"
#include "tests/game/objects/launch_fixture.h"

namespace {

using namespace tq_test;

// BOMB_90 and BOMB_270 run as object rows. BOMB_REGS goes through call_regs, so its tests can also
// compare the registers it leaves behind.
constexpr uint32_t BOMB_90 = 0x0DA8B4, BOMB_270 = 0x0DACDC, BOMB_REGS = 0x0DB896;
constexpr uint16_t TILE_SHRINKING = 0x0E01, TILE_GROWING = 0x0E02;

// Fixture for every test here: two launch records and two one-cell turn frames poked into ROM, and
// a live parent at pixel (0x80, 0x60) in group 4. The projectile itself is not placed, so each
// test must call flying() or put its own object before run().
class Launcher : public LaunchTest {
protected:
    const uint32_t shot = obj_addr(10, 2);
    const uint32_t parent = obj_addr(4, 5);

    Launcher() {
        for (const uint32_t rec : {CHARGED_RECORD, BOMB_RECORD}) {
            // k is 0 for the charged shot and 1 for the bomb. The records then differ in each
            // field, so a start that reads the wrong record fails: hit points are 3 against 4, the
            // frame is record 8 against 9.
            const uint32_t k = rec == BOMB_RECORD;
            hm.poke_rom16(rec, uint16_t(3 + k));
            hm.poke_rom16(rec + 2, uint16_t(5 + k));
            hm.poke_rom32(rec + 4, 0xFFF7000A + k);
            hm.poke_rom32(rec + 8, 0xFFF6000B + k);
            // Only the low byte shows up in the object's flip: 0x60 for the shot, 0x61 for the
            // bomb.
            hm.poke_rom16(rec + 12, uint16_t(0x7760 + k));
            hm.poke_rom32(rec + 14, frame_rec(8 + k));
            hm.poke_rom32(rec + 18, 0xF0000010 + k);
        }
        put_tile_frame(TURN_FRAME_SHRINKING, TILE_SHRINKING);
        put_tile_frame(TURN_FRAME_GROWING, TILE_GROWING);
        put_obj(hm, 4, 5, GameObj().x(0x00800000).y(0x00600000).timer_byte(1));
    }
    void put_tile_frame(uint32_t at, uint16_t tile) {
        // One row of one cell, so each frame draws a single sprite and its tile number tells which
        // of the two frames was used.
        hm.poke_rom32(at, 0x00010001);
        hm.poke_rom16(at + 4, tile);
    }
    GameObj rec() const { return GameObj::at(hm, shot); }
    // A projectile past its start: phase, world position, velocity, zooms.
    void flying(uint32_t state, uint8_t phase, int16_t x, int16_t y, uint8_t zoom_y = 0, uint8_t zoom_x = 0) {
        // Positions are 16.16 fixed point, hence the shifts. The hit points also sit in the high
        // word, so 0x10000 is one point. The x and y that the object is drawn at are not set here;
        // a flight fills them from the position.
        put_obj(hm, 10, 2, GameObj().handler(state).parent(parent).pos_x(x << 16).pos_y(y << 16).hp(0x10000)
                              .frame(frame_rec(9)).zoom_y(zoom_y).zoom_x(zoom_x).flags(OBJ_OFFSCREEN_CHECK).flip(0)
                              .colour(0)
                              .hit_by(0).coll_flags(0));
        // The phases the tests use: 0 held at the muzzle, 1 released, 2 a bomb turning to 180
        // degrees, 3 turning to 0, 4 flying on after the turn.
        hm.put8(shot + LAUNCH_PHASE, phase);
        hm.put16(shot + LAUNCH_MUZZLE_X, 12);
        hm.put16(shot + LAUNCH_MUZZLE_Y, 20);
        // Two pixels right and three down per frame. With a y scroll of 1 the net y step is 2, so
        // a flight from y 58 ends at 60.
        hm.put32(shot + LAUNCH_VEL_X, 0x00020000);
        hm.put32(shot + LAUNCH_VEL_Y, 0x00030000);
    }
    // Whole-pixel scroll, so positions stay on pixels.
    void pixel_scroll(int16_t sx, int16_t sy) {
        hm.put32(RAM_SCROLL_VEL, uint32_t(sx) << 16);
        hm.put32(RAM_SCROLL_VEL + 4, uint32_t(sy) << 16);
    }
    RowResult run(uint32_t row) { return row == BOMB_REGS ? call_regs(row, shot) : call_obj(row, shot); }
};

// ---- starts -----------------------------------------------------------------------------

struct StartCase {
    uint32_t row;
    // Added to the rank speed to give the launch speed, which may be 50 at most.
    uint16_t speed_add;
    bool bomb;
    uint32_t degrees;
    // The handler the start must install for the frames that follow.
    uint32_t next;
};

TEST_F(Launcher, StartsSitAtTheirMuzzleUndrawnAndDeclineAboveTheSpeedLimit) {
    const StartCase cases[] = {
        {0x0DA64C, 20, false, 180, 0x0DA6C0}, {0x0DB26C, 30, false, 180, 0x0DB2E0},
        {0x0DA82E, 20, true, 90, BOMB_90},    {0x0DAC54, 20, true, 270, BOMB_270},
    };
    for (const StartCase& k : cases) {
        SCOPED_TRACE(hex(k.row));
        // The fields are filled with leftovers such as flags 0x80 and zooms 1 and 2, so a start
        // that forgets to write one of them is caught by the checks below.
        const auto spawn = [&] {
            put_obj(hm, 10, 2, GameObj().handler(k.row).parent(parent).frame(0x00100000).hit_partner(0x00070000)
                                  .coll_flags(9).flags(0x80).zoom_y(1).zoom_x(2));
        };
        hm.put8(RAM_SND_ALT, k.degrees == 270);  // that bomb sounds from the alternative set
        // One above the limit: with an add of 20 the rank speed is 31 and the sum 51, so the row
        // must decline and write nothing.
        set_rank_speed(uint16_t(51 - k.speed_add));
        spawn();
        EXPECT_TRUE(declined_clean(run(k.row)));

        // Exactly at the limit: 30 + 20 = 50, which still runs and gives the factor 50 in the
        // velocities below.
        set_rank_speed(uint16_t(50 - k.speed_add));
        // Nonzero low words show whether the start copies the parent's whole longs or just the
        // pixel words.
        put_obj(hm, 4, 5, GameObj().x(0x00804321).y(0x00608765).timer_byte(1));
        spawn();
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        const RowResult r = run(k.row);
        ASSERT_TRUE(r.done());
        const GameObj o = rec();
        // The bomb's muzzle is shifted 8 pixels left of the shot's, and the shot's is 7 above the
        // bomb's.
        EXPECT_EQ(hm.ram16(shot + LAUNCH_MUZZLE_X), k.bomb ? 16 - 8 : 16);
        EXPECT_EQ(hm.ram16(shot + LAUNCH_MUZZLE_Y), k.bomb ? 7 : 7 - 7);
        EXPECT_EQ(o.zoom_y(), k.bomb ? 240 : 0);
        // These zooms are where the charge begins: 248 falls by 8 a frame and 240 by 16, as the
        // charged shot test below follows them.
        EXPECT_EQ(o.zoom_x(), k.bomb ? 0 : k.speed_add == 20 ? 248 : 240);
        EXPECT_EQ(o.flags(), OBJ_OFFSCREEN_CHECK);
        EXPECT_EQ(o.hp(), (k.bomb ? 4 : 3) << 16);
        EXPECT_EQ(o.get<uint32_t>(44), k.bomb ? 0xFFF7000Bu : 0xFFF7000Au);
        EXPECT_EQ(o.flip(), k.bomb ? 0x61 : 0x60);
        EXPECT_EQ(o.frame(), frame_rec(k.bomb ? 9 : 8));
        EXPECT_EQ(o.fire_point(), k.bomb ? 0xF0000011u : 0xF0000010u);
        EXPECT_EQ(hm.ram32(shot + LAUNCH_VEL_X), 50 * vel_x(k.degrees));
        EXPECT_EQ(hm.ram32(shot + LAUNCH_VEL_Y), 50 * vel_y(k.degrees));
        EXPECT_EQ(o.x(), 0x00804321);  // the parent's longs, fraction words too
        EXPECT_EQ(o.y(), 0x00608765);
        EXPECT_EQ(o.coll_flags(), 0);
        // The bomb sounds as it starts, as 42 + 83 = 125 from the alternative set. The charged
        // shot is silent until its release.
        EXPECT_EQ(sounds(r), k.bomb ? std::vector<uint8_t>{uint8_t(k.degrees == 270 ? 42 + 83 : 42)} : std::vector<uint8_t>{});
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START) << "not drawn";
        EXPECT_EQ(o.handler(), k.next);
    }
}

// ---- charged shot ------------------------------------------------------------------------

TEST_F(Launcher, TheChargedShotWidensAtItsMuzzleThenIsReleasedWhereItWasLastDrawn) {
    struct Twin {
        uint32_t row;
        uint8_t zoom, step;
        // The frames until the zoom reaches 0: 248 / 8 = 31 and 240 / 16 = 15.
        int frames;
    };
    for (const Twin& t : {Twin{0x0DA6C0, 248, 8, 31}, Twin{0x0DB2E0, 240, 16, 15}}) {
        SCOPED_TRACE(hex(t.row));
        const bool alt = t.row == 0x0DB2E0;  // the second twin sounds from the alternative set
        hm.put8(RAM_SND_ALT, alt);
        flying(t.row, 0, 0, 0, 0, t.zoom);
        for (int f = 1; f <= t.frames; f++) {
            SCOPED_TRACE(f);
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            // Emptied before each frame, so the list must end up holding the shot exactly once.
            put_coll_list(hm, COLL_HAZARDS, {});
            const RowResult r = run(t.row);
            ASSERT_TRUE(r.done());
            const GameObj o = rec();
            const uint8_t e = uint8_t(t.zoom - t.step * f);
            EXPECT_EQ(o.zoom_x(), e);
            // The sprite moves left as it widens. In the first twin's frame 1 the zoom is 240, so
            // x is 140 + 30 - 32 = 138. On the last frame the zoom is already 0 but x still comes
            // from the zoom before it: 140 + 1 - 32 = 109, the same place as in frame 30.
            EXPECT_EQ(sprite_x_at(0), f < t.frames ? 0x80 + 12 + (e >> 3) - 32 : 0x80 + 12 + ((t.zoom - t.step * (f - 1)) >> 3) - 32);
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{shot});
            if (f < t.frames) {
                // The hit box widens with the sprite: 32 - 30 = 2 in the first twin's first frame,
                // and 31 in its thirtieth.
                EXPECT_EQ(o.box_right(), 32 - (e >> 3));
                EXPECT_EQ(o.pixel_y(), 0x60 + 20);
                EXPECT_TRUE(sounds(r).empty());
            } else {
                // The release sets its own box edge of 28 in place of the 32 that the growth
                // formula would give at zoom 0.
                EXPECT_EQ(o.box_right(), 28);
                EXPECT_EQ(hm.ram8(shot + LAUNCH_PHASE), 1);
                EXPECT_EQ(sounds(r), std::vector<uint8_t>{uint8_t(alt ? 42 + 83 : 42)});
            }
        }
    }
}

TEST_F(Launcher, TheChargedShotEndsWithItsParentOffScreenOnTerrainOrShotDown) {
    flying(0x0DA6C0, 0, 0, 0, 0, 200);
    // With this byte of the parent at 0 a shot still charging dies. It stays 0 for the rest of the
    // test, so the flights below also show that a released shot no longer depends on its parent.
    hm.put8(parent + 6, 0);
    ASSERT_TRUE(run(0x0DA6C0).done());
    EXPECT_EQ(rec().handler(), OBJ_DYING1);
    EXPECT_EQ(hm.ram32(obj_addr(9, 0)), 0u) << "no impact sprite";

    pixel_scroll(1, 1);
    // x goes 100 + 2 = 102 although the scroll is 1, while y goes 50 + 3 - 1 = 52.
    flying(0x0DA6C0, 1, 100, 50);
    ASSERT_TRUE(run(0x0DA6C0).done());
    EXPECT_EQ(rec().pos_x(), 102 << 16) << "no x scroll";
    EXPECT_EQ(rec().pos_y(), 52 << 16);
    EXPECT_EQ(rec().x(), 102 << 16);
    EXPECT_EQ(rec().handler(), 0x0DA6C0u);

    // The terrain probe lies 16 right of and 7 below the position after the move, here (118, 59).
    terrain_at(102 + 16, 52 + 7);
    flying(0x0DA6C0, 1, 100, 50);
    ASSERT_TRUE(run(0x0DA6C0).done());
    EXPECT_EQ(rec().handler(), OBJ_DYING1);
    terrain_at(102 + 16, 52 + 7, false);

    // The move to 382 + 2 = 384 is the first pixel past the edge.
    flying(0x0DA6C0, 1, 382, 50);
    ASSERT_TRUE(run(0x0DA6C0).done());
    EXPECT_EQ(rec().handler(), OBJ_DYING1) << "past x 383";

    // Shot down: no hit points left, or fewer than none.
    for (const uint32_t hp : {0u, 0xFFFF0000u}) {
        SCOPED_TRACE(hex(hp));
        // The slot is freed and cleared each time round, or the first impact would still be there
        // to satisfy the second check.
        obj_set_free(hm, 9, 0, true);
        hm.put32(obj_addr(9, 0), 0);
        flying(0x0DB2E0, 1, 100, 50);
        // Must follow flying(), which gives the shot one hit point.
        hm.put32(shot + 36, hp);
        const RowResult r = run(0x0DB2E0);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(obj_addr(9, 0)), IMPACT_SMALL);
        EXPECT_EQ(rec().handler(), OBJ_DYING1);
    }
    // With group 9 full the impact goes on into group 10.
    fill_group(hm, 9);
    flying(0x0DB2E0, 1, 100, 50);
    hm.put32(shot + 36, 0);
    ASSERT_TRUE(run(0x0DB2E0).done());
    EXPECT_EQ(GameObj::at(hm, obj_addr(10, 0)).handler(), IMPACT_SMALL);
    EXPECT_EQ(GameObj::at(hm, obj_addr(10, 0)).parent(), shot);
    // With groups 9 and 10 full there is none: the spawn looks at two groups only.
    fill_group(hm, 10);
    flying(0x0DB2E0, 1, 100, 50);
    hm.put32(shot + 36, 0);
    ASSERT_TRUE(run(0x0DB2E0).done());
    EXPECT_EQ(rec().handler(), OBJ_DYING1);
    EXPECT_TRUE(obj_is_free(hm, 11, 0));
}

// The vortex takes every flight while on screen, the register form leaving
// its registers; the level's clear flag ends it, hit points left, with an
// impact, whose address the register form leaves in D0.
TEST_F(Launcher, TheVortexOnScreenAndTheClearFlagEndEveryFlight) {
    struct Case {
        uint8_t bomb_state, game_flags;
        int16_t x;
        bool vortex, impact;
    };
    const Case cases[] = {
        {BOMB_VORTEX, 0, 100, true, false}, {BOMB_VORTEX, 0, -10, true, false}, {BOMB_VORTEX, 0, 285, false, false},
        {0, GAME_FLAG_CLEAR_ALL, 100, false, true}, {0, 0x10, 100, false, false},
    };
    for (const uint32_t row : {0x0DA6C0u, 0x0DB2E0u, BOMB_90, BOMB_270, BOMB_REGS})
        for (const Case& k : cases) {
            SCOPED_TRACE(hex(row) + " x " + std::to_string(k.x) + " flags " + std::to_string(k.game_flags));
            // An impact from an earlier case would keep this slot taken and spoil the check that
            // it is free.
            obj_set_free(hm, 9, 0, true);
            flying(row, 1, 100, 50);
            // The case's x is written over what flying() set up. At -10 the vortex still takes the
            // projectile; at 285 it does not.
            hm.put32(shot + 20, uint32_t(uint16_t(k.x)) << 16);
            hm.put8(RAM_BOMB_STATE, k.bomb_state);
            hm.put8(RAM_GAME_FLAGS, k.game_flags);
            const RowResult r = run(row);
            ASSERT_TRUE(r.done());
            const uint32_t state = rec().handler();
            // Either vortex state counts as being taken.
            const bool pulled = state == COLL_STATE_VORTEX || state == COLL_STATE_VORTEX_END;
            EXPECT_EQ(pulled, k.vortex) << hex(state);
            EXPECT_EQ(state == OBJ_DYING1, k.impact) << hex(state);
            EXPECT_EQ(obj_is_free(hm, 9, 0), !k.impact);
            if (row != BOMB_REGS) continue;
            native_regs_t in = entry_regs();
            in.a[0] = shot;
            // The expected registers are those of entry with A0 naming the shot, after a plain
            // return.
            if (k.vortex) {
                EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall(), in)));
            }
            if (k.impact) {
                EXPECT_EQ(r.regs.d[0], obj_addr(9, 0));
            }
        }
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
}

// ---- turning bomb -------------------------------------------------------------------------

TEST_F(Launcher, TheBombGrowsFifteenFramesAtItsMuzzle) {
    for (const uint32_t row : {BOMB_90, BOMB_270, BOMB_REGS}) {
        SCOPED_TRACE(hex(row));
        flying(row, 0, 0, 0, 240);
        for (int f = 1; f <= 15; f++) {
            SCOPED_TRACE(f);
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            ASSERT_TRUE(run(row).done());
            const GameObj o = rec();
            const uint8_t l = uint8_t(240 - 16 * f);
            EXPECT_EQ(o.zoom_y(), l);
            EXPECT_EQ(o.pixel_x(), 0x80 + 12);
            // The 90-degree bomb rises as it grows, by 2 pixels in frame 1 (14 - 16) and by 16 in
            // frame 15. The other two forms keep their y.
            EXPECT_EQ(o.pixel_y(), 0x60 + 20 + (row == BOMB_90 ? (l >> 4) - 16 : 0));
            // The box bottom follows the growth from 2 to 15, then the release sets it to 13.
            EXPECT_EQ(o.box_bottom(), f < 15 ? 16 - (l >> 4) : 13);
            EXPECT_EQ(hm.ram8(shot + LAUNCH_PHASE), f < 15 ? 0 : 1);
            EXPECT_EQ(sprites_drawn(), 1u);
        }
        hm.put8(parent + 6, 0);
        flying(row, 0, 0, 0, 240);
        ASSERT_TRUE(run(row).done());
        EXPECT_EQ(rec().handler(), OBJ_DYING1) << "its launcher is gone";
        // Put back for the next row, whose growth needs a live launcher.
        hm.put8(parent + 6, 1);
    }
}

struct AimCase {
    // Lives below 0 mean the player is out of play.
    int16_t lives1, x1, y1, lives2, x2, y2;
    int16_t x;  // the bomb's x after the move
    uint8_t phase;  // 1: no turn
};

TEST_F(Launcher, TheReleasedBombTurnsTowardTheFirstLevelPlayersSide) {
    // The bomb moves to (x, 60); level is |60 - py - 7| at most 9.
    const AimCase cases[] = {
        {3, 200, 53, 3, 20, 53, 100, 3},  {3, 200, 44, 3, 20, 53, 100, 3}, {3, 200, 43, 3, 20, 53, 100, 2},
        {3, 200, 42, 3, 20, 63, 100, 1},  {-1, 200, 53, 3, 84, 53, 100, 2}, {-1, 200, 53, 3, 85, 53, 100, 3},
        {3, 200, 53, 3, 20, 53, -1, 1},
        // Level 9 below as above; a player with 0 lives is in play; x 0 is not negative.
        {3, 200, 62, 3, 20, 53, 100, 3},  {0, 200, 53, 3, 20, 53, 100, 3}, {3, 200, 53, 3, 20, 53, 0, 3},
    };
    for (const uint32_t row : {BOMB_90, BOMB_270, BOMB_REGS}) {
        for (const AimCase& k : cases) {
            SCOPED_TRACE(hex(row) + " x " + std::to_string(k.x) + " p1 y " + std::to_string(k.y1));
            // The register form gets a different x scroll, 5, which must have no effect on it.
            pixel_scroll(row == BOMB_REGS ? 5 : 3, 1);
            // Both lives come first here, unlike the order of the fields in AimCase.
            players(k.lives1, k.lives2, k.x1, k.y1, k.x2, k.y2);
            // The x step is 2, less the x scroll 3 except in the register form.
            flying(row, 1, int16_t(k.x + (row == BOMB_REGS ? -2 : 1)), 58);
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            ASSERT_TRUE(run(row).done());
            const GameObj o = rec();
            EXPECT_EQ(o.pos_x(), k.x << 16);
            EXPECT_EQ(o.pos_y(), 60 << 16);
            EXPECT_EQ(hm.ram8(shot + LAUNCH_PHASE), k.phase);
            // Drawn once: by the aim when it turns, by the tail when it does not.
            EXPECT_EQ(sprites_drawn(), 1u);
        }
    }
}

// The aim draws the bomb where it turns; a frame too large to draw declines
// that frame before anything is written.
TEST_F(Launcher, AnAimItCannotDrawDeclines) {
    constexpr uint32_t HUGE_FRAME = 0x18F000;
    hm.poke_rom32(HUGE_FRAME, 0x00400041);  // 64 rows of 65 cells: past the grid cap
    for (const uint32_t row : {BOMB_90, BOMB_270, BOMB_REGS}) {
        SCOPED_TRACE(hex(row));
        pixel_scroll(0, 1);
        // Player 1 is level with the bomb at y 60, so the aim chooses a turn and has to draw.
        players(3, -1, 200, 53, 0, 0);
        flying(row, 1, 98, 58);
        // Set after flying(), which would otherwise put the ordinary frame back.
        hm.put32(shot + 16, HUGE_FRAME);
        EXPECT_TRUE(declined_clean(run(row)));
    }
}

struct TurnCase {
    uint32_t row;
    bool to_zero;
};

TEST_F(Launcher, TheTurnTakesFifteenFramesOfTwoCrossingSpritesAndEndsOnTheNewHeading) {
    const TurnCase cases[] = {{BOMB_90, true}, {BOMB_90, false}, {BOMB_270, true}, {BOMB_270, false},
                              {BOMB_REGS, true}, {BOMB_REGS, false}};
    for (const TurnCase& k : cases) {
        SCOPED_TRACE(hex(k.row) + (k.to_zero ? " to 0" : " to 180"));
        // True for the two forms that shift the turn's sprites down rather than up.
        const bool split = k.row != BOMB_90;
        const int16_t sx = k.row == BOMB_REGS ? 0 : 1;
        pixel_scroll(1, 2);
        // The velocity set here is not applied during the turn; the bomb just drifts with the
        // scroll. After 15 frames y is 80 - 30 = 50, and x is 85, or still 100 in the register
        // form.
        flying(k.row, k.to_zero ? 3 : 2, 100, 80);
        hm.put8(shot + 28, 0x01);  // a mirror bit the turn's flips keep
        int16_t x = 100, y = 80;
        for (int f = 1; f <= 15; f++) {
            SCOPED_TRACE(f);
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            put_coll_list(hm, COLL_HAZARDS, {});
            ASSERT_TRUE(run(k.row).done());
            x = int16_t(x - sx);
            y = int16_t(y - 2);
            // The two zooms run against each other: frame 1 has 16 and 239, frame 15 has 240 and
            // 15.
            const uint8_t zy = uint8_t(16 * f), zx = uint8_t(~zy);
            // The last frame also draws the bomb on its new heading, after the two crossing
            // sprites.
            ASSERT_EQ(sprites_drawn(), f < 15 ? 2u : 3u);
            EXPECT_EQ(sprite_tile(0), TILE_SHRINKING);
            EXPECT_EQ(sprite_x_at(0), x);
            EXPECT_EQ(sprite_y_at(0), y + (split ? zy >> 4 : 0));
            EXPECT_EQ(sprite_tile(1), TILE_GROWING);
            // Turning to 0 the lying sprite stays 7 right. Turning to 180 its left edge moves out
            // as it widens: in the split forms from 14 - 7 = 7 in frame 1 to 0 - 7 = -7 in frame
            // 15.
            EXPECT_EQ(sprite_x_at(1), x + (k.to_zero ? 7 : (zx >> 4) - (split ? 7 : 6)));
            EXPECT_EQ(sprite_y_at(1), y + (split ? 8 : -8));
            // The y zoom is in the high byte of this word and the x zoom in the low byte.
            EXPECT_EQ(hm.ram16(SPRITE_START + 2), uint16_t(zy << 8)) << "the upright sprite flattens";
            EXPECT_EQ(hm.ram16(SPRITE_START + 16 + 2), zx) << "the lying one only widens";
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{shot});
            const GameObj o = rec();
            if (f < 15) {
                EXPECT_EQ(o.zoom_y(), zy);
                EXPECT_EQ(o.zoom_x(), 0);
                EXPECT_EQ(o.flip(), 0x01) << "the flip for the crossing sprite is put back";
                continue;
            }
            // Turning to 180 the bomb settles one pixel further left than the lying sprite's last
            // place, -8 after -7 or -7 after -6.
            const int16_t m = k.to_zero ? 7 : split ? -8 : -7;
            EXPECT_EQ(o.pos_x(), (x + m) << 16);
            EXPECT_EQ(o.pos_y(), (y + (split ? 8 : -8)) << 16);
            EXPECT_EQ(sprite_tile(2), TILE_GROWING);
            EXPECT_EQ(sprite_x_at(2), x + m);
            EXPECT_EQ(o.zoom_y(), 0);
            EXPECT_EQ(o.zoom_x(), 0);
            EXPECT_EQ(hm.ram8(shot + LAUNCH_PHASE), 4);
            EXPECT_EQ(hm.ram32(shot + LAUNCH_VEL_X), 30 * vel_x(k.to_zero ? 0 : 180));
            EXPECT_EQ(hm.ram32(shot + LAUNCH_VEL_Y), 30 * vel_y(k.to_zero ? 0 : 180));
            // Bit 0x02 is set for the 90-degree bomb turning to 180 and for the other two turning
            // to 0. The 0x01 put there before the turn survives in both cases.
            EXPECT_EQ(o.flip(), (k.to_zero == split) ? 0x03 : 0x01);
            // The box now lies flat: 11 pixels from left to right but 3 from top to bottom.
            EXPECT_EQ(o.box_left(), 2);
            EXPECT_EQ(o.box_right(), 13);
            EXPECT_EQ(o.box_top(), 6);
            EXPECT_EQ(o.box_bottom(), 9);
        }
    }
}

TEST_F(Launcher, OnlyTheNinetyDegreeBombDeclinesForItsPhaseAndTurnSpeed) {
    for (const uint32_t row : {BOMB_90, BOMB_270, BOMB_REGS}) {
        SCOPED_TRACE(hex(row));
        const bool limited = row == BOMB_90;
        // Phase 5 is one past the last phase used by the other tests.
        flying(row, 5, 100, 80);
        const RowResult r = run(row);
        EXPECT_EQ(r.declined(), limited);
        if (limited) { EXPECT_TRUE(declined_clean(r)); }
        // The turn adds 20 to the rank speed, so 31 gives 51, one over the limit of 50.
        set_rank_speed(31);
        flying(row, 2, 100, 80);
        const RowResult t = run(row);
        EXPECT_EQ(t.declined(), limited);
        if (limited) { EXPECT_TRUE(declined_clean(t)); }
        // A signed compare would take 0x7FF0 + 20 = 0x8004 as negative and let the turn run.
        set_rank_speed(0x7FF0);  // 0x8004 is above the limit as an unsigned word
        flying(row, 2, 100, 80);
        EXPECT_EQ(run(row).declined(), limited);
        set_rank_speed(30);  // a turn at exactly the limit runs
        flying(row, 2, 100, 80);
        EXPECT_TRUE(run(row).done());
        flying(row, 4, 100, 80);
        EXPECT_TRUE(run(row).done());
        // Back to the rank speed whose turn gives 10 + 20 = 30, the factor in the velocities the
        // turn tests expect.
        set_rank_speed(10);
    }
}

// After the turn each bomb flies on by its whole velocity, the y step less
// the y scroll and the x step without the x scroll, and is drawn there.
TEST_F(Launcher, AfterTheTurnTheBombTakesOnlyTheYScroll) {
    for (const uint32_t row : {BOMB_90, BOMB_270, BOMB_REGS}) {
        SCOPED_TRACE(hex(row));
        pixel_scroll(3, 1);
        for (int f = 1; f <= 2; f++) {
            // Placed once, so the second frame starts from the state the first one left.
            if (f == 1) flying(row, 4, 100, 80);
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            ASSERT_TRUE(run(row).done());
            const GameObj o = rec();
            EXPECT_EQ(o.pos_x(), (100 + 2 * f) << 16) << f;
            EXPECT_EQ(o.pos_y(), (80 + 2 * f) << 16) << f;
            EXPECT_EQ(o.x(), o.pos_x());
            EXPECT_EQ(o.y(), o.pos_y());
            EXPECT_EQ(sprite_x_at(0), 100 + 2 * f);
            EXPECT_EQ(sprite_y_at(0), 80 + 2 * f);
        }
    }
}

// ---- the register form's results -----------------------------------------------------------

TEST_F(Launcher, TheRegisterFormLeavesItsWorkingValues) {
    const native_regs_t in = entry_regs();
    {
        SCOPED_TRACE("growing, off screen");
        // The parent is off screen, so the bomb held at its muzzle is too, and it dies in the same
        // frame that it grows.
        put_obj(hm, 4, 5, GameObj().x(500 << 16).y(0x00600000).timer_byte(1));
        flying(BOMB_REGS, 0, 0, 0, 240 - 16 * 3);
        const RowResult r = run(BOMB_REGS);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().handler(), OBJ_DYING1);
        // The zoom goes from 192 to 176, so D1 is 11 and D0 is 16 - 11 = 5.
        EXPECT_EQ(r.regs.d[1], uint32_t((240 - 16 * 4) >> 4));
        EXPECT_EQ(r.regs.d[0], 16 - r.regs.d[1]);
        EXPECT_EQ(r.regs.a[1], parent);
        put_obj(hm, 4, 5, GameObj().x(0x00800000).y(0x00600000).timer_byte(1));
    }
    {
        SCOPED_TRACE("released, off screen, player 1 not level and player 2 out");
        pixel_scroll(0, 1);
        // Player 1 is at y 28, which gives the distance 60 - 28 - 7 = 25 that stays in D0's low
        // word. A1 is left at player 2, the last one looked at.
        players(3, -1, 0, 60 - 7 - 25);
        flying(BOMB_REGS, 1, 390, 58);
        const RowResult r = run(BOMB_REGS);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[0], 0x00020000u | 25);
        EXPECT_EQ(r.regs.d[1], in.d[1]);
        EXPECT_EQ(r.regs.a[1], PLAYER2_REC);
    }
    {
        SCOPED_TRACE("flying on, off screen");
        pixel_scroll(0, 1);
        flying(BOMB_REGS, 4, 390, 57);
        const RowResult r = run(BOMB_REGS);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[0], 0x00020000u);
        EXPECT_EQ(r.regs.d[1], in.d[1]);
        // Unlike a bomb in phase 1, one that has turned does not aim again, so A1 keeps its entry
        // value.
        EXPECT_EQ(r.regs.a[1], in.a[1]);
    }
    {
        SCOPED_TRACE("terrain");
        pixel_scroll(0, 1);
        hm.put16(COLL_TERRAIN_SCROLL, 3);
        hm.put16(COLL_TERRAIN_SCROLL + 2, 5);
        flying(BOMB_REGS, 4, 100, 50);  // moves to (102, 52): probe (109, 60) + scroll (3, 5)
        terrain_at(112, 65);
        const RowResult r = run(BOMB_REGS);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().handler(), OBJ_DYING1);
        // Each row of 8 pixels takes 640 bytes: 65 >> 3 is 8, so the row is 5120 and the index
        // 5120 + 14 = 5134, or 0x140E. D0 keeps all but the low byte, which becomes 0xFF: 0x14FF.
        const uint32_t row = ((65 >> 3) & 63) * 640, index = row + (112 >> 3);
        EXPECT_EQ(r.regs.d[1], row);
        EXPECT_EQ(r.regs.d[0], (index & 0xFFFFFF00) | 0xFF);
        EXPECT_EQ(r.regs.a[1], in.a[1]);
        terrain_at(112, 65, false);
    }
    {
        SCOPED_TRACE("turning, terrain tests off");
        // The terrain probe leaves its own values in D0 and D1, so it is switched off to show what
        // the sprite drawing leaves.
        hm.put8(COLL_TERRAIN_OFF, 1);
        pixel_scroll(0, 0);
        for (const bool to_zero : {false, true}) {
            flying(BOMB_REGS, to_zero ? 3 : 2, 100, 80);
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            const RowResult r = run(BOMB_REGS);
            ASSERT_TRUE(r.done());
            // The second sprite's results: its D1 input's high word is kept,
            // and the turn to 0 degrees draws it flipped.
            EXPECT_EQ(r.regs.d[1], to_zero ? (in.d[1] & 0xFFFF0000) | 0x0200 : 0u);
            // D0's high word holds the second sprite's x, cut to 12 bits.
            EXPECT_EQ(r.regs.d[0] & 0xFFFF0000, uint32_t(uint16_t(sprite_x_at(1)) & 0xFFF) << 16);
            EXPECT_EQ(r.regs.d[0] & 0xFF, 0u);
            // Two sprite entries of 16 bytes each were written.
            EXPECT_EQ(r.regs.a[1], SPRITE_START + 32);
        }
        hm.put8(COLL_TERRAIN_OFF, 0);
    }
    {
        SCOPED_TRACE("turning, off screen");
        pixel_scroll(0, 0);
        // A zoom of 32 is the state after two frames of the turn, so this run makes it 48.
        flying(BOMB_REGS, 2, 390, 80, 32);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        const RowResult r = run(BOMB_REGS);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().handler(), OBJ_DYING1);
        EXPECT_EQ(r.regs.d[0] & 0xFF, 48u) << "the turn goes on: the new zoom y";
        EXPECT_EQ(r.regs.a[1], SPRITE_START + 32);
        // The last frame of the turn leaves the new velocity.
        for (const bool to_zero : {false, true}) {
            // A zoom of 224 is one step short of the end, so this run finishes the turn. At x 450
            // the bomb is still well off screen after the shift of 8 to the left.
            flying(BOMB_REGS, to_zero ? 3 : 2, 450, 80, 224);
            const RowResult e = run(BOMB_REGS);
            ASSERT_TRUE(e.done());
            ASSERT_EQ(hm.ram8(shot + LAUNCH_PHASE), 4);
            EXPECT_EQ(rec().handler(), OBJ_DYING1);
            EXPECT_EQ(e.regs.d[0], 30 * vel_x(to_zero ? 0 : 180));
            EXPECT_EQ(e.regs.d[1], 30 * vel_y(to_zero ? 0 : 180));
        }
    }
}

}  // namespace

// The homing missile and the drifting mine beside the boss 0x1373FC, through
// their rows: the missile's launch frames, its turn toward the target with a
// growing rate, its slowing and speeding flight, frames by direction, bounds,
// debris and vortex; the mine's emerging, throw, drift with its random bob,
// knock-back by shots, alternating collision boxes and its ends.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/fn_13BD74.h"
#include "game/core/collision.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// ---- homing missile -----------------------------------------------------------------------------

constexpr uint32_t LAUNCH = 0x13BD74, FLIGHT = 0x13BDBC;
constexpr uint32_t DEBRIS_PTR = 0x0CD44C;
constexpr uint32_t MISSILE_FRAMES = 0x1A9000, LAUNCH_LIST = 0x1A9100, LAUNCH_FRAMES = 0x1A9200;
constexpr uint32_t DEBRIS_REC = 0x1A9300;
constexpr uint8_t FLIP_OF[4] = {0x10, 0x21, 0x40, 0x83};
constexpr uint16_t missile_tile(uint32_t i) { return uint16_t(0x800 + i); }
constexpr uint16_t launch_tile(uint32_t i) { return uint16_t(0x900 + i); }

int32_t step_x(int speed, uint8_t a) { return speed * sin_entry(uint8_t(a + 64)); }
int32_t step_y(int speed, uint8_t a) { return speed * sin_entry(a); }

class HomingMissile : public BossTest {
protected:
    static constexpr uint32_t M = obj_addr(9, 0);
    static constexpr uint32_t SHOOTER = obj_addr(7, 0);

    HomingMissile() {
        put_sound_commands(hm, {SOUND_RUSH + SOUND_ALT_SHIFT});
        // Sounds are heard from the alternative set: each code + 83.
        hm.put8(RAM_SND_ALT, 1);
        hm.poke_rom_bytes(ROM_QUADRANT_FLIP, {FLIP_OF[0], FLIP_OF[1], FLIP_OF[2], FLIP_OF[3]});
        for (uint32_t i = 0; i < 16; i++) {
            put_tile_frame(hm, MISSILE_FRAMES + 8 * i, missile_tile(i));
            hm.poke_rom32(MISSILE_ROM_FRAMES + 4 * i, MISSILE_FRAMES + 8 * i);
        }
        for (uint32_t i = 0; i < 4; i++) {
            put_tile_frame(hm, LAUNCH_FRAMES + 8 * i, launch_tile(i));
            hm.poke_rom32(LAUNCH_LIST + 4 * i, LAUNCH_FRAMES + 8 * i);
        }
        hm.poke_rom32(DEBRIS_PTR, DEBRIS_REC);
        hm.poke_rom16(DEBRIS_REC, 45);
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
        // The target: player 1's record, its box a point at its position.
        put_player(hm, 0, PlayerRec{}.lives(2).score(0).pixel_x(60).pixel_y(150));
        // Scores from 0, so a test reads the points paid; positions on whole
        // pixels and boxes a point on them, so an aim goes to that point.
        for (uint32_t p : PLAYER_RECS) {
            hm.put32(p + 72, 0);
            for (uint32_t w : {22u, 26u, 44u, 46u, 48u, 50u}) hm.put16(p + w, 0);
        }
    }
    // In flight at (x, y), with a box that is a point.
    void flying(int16_t x, int16_t y, int16_t clock, int16_t turn, uint16_t nose, uint16_t dir) const {
        // Fractions, flip, zoom and frame counter start at 0, as the sums below assume.
        put_obj(hm, 9, 0, GameObj::zeroed().handler(FLIGHT).pixel_x(x).pixel_y(y).timer(uint16_t(clock))
                              .param(PLAYER_RECS[0]).hp(fix(2)).behaviour_timer(800).colour(5).base_colour(3)
                              .angle(nose).hit_partner(SHOOTER));
        hm.put16(M + 34, uint16_t(turn));
        hm.put16(M + 60, dir);
    }
    void target_at(int16_t x, int16_t y) const {
        put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).pixel_x(x).pixel_y(y));
    }
    void new_frame() const {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
};

// One launch frame a frame from the cursor; at the end of the count the
// flight is set up at the launch direction, 8 pixels up and left.
TEST_F(HomingMissile, TheLaunchSequenceShowsItsFramesThenSetsUpTheFlight) {
    put_obj(hm, 9, 0, GameObj{}.handler(LAUNCH).param(LAUNCH_LIST).timer(3).pixel_x(100).pixel_y(90)
                          .angle(0x5A12));
    hm.put16(M + 34, 0x777);
    hm.put16(M + 58, 9);
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    for (uint32_t f = 0; f < 3; f++) {
        SCOPED_TRACE(f);
        new_frame();
        const RowResult r = step(M);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{launch_tile(f)});
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        if (f < 2) {
            EXPECT_EQ(obj(M).handler(), LAUNCH);
            EXPECT_EQ(obj(M).param(), LAUNCH_LIST + 4 * (f + 1));
        }
    }
    const GameObj o = obj(M);
    EXPECT_EQ(o.handler(), FLIGHT);
    EXPECT_EQ(o.param(), PLAYER_RECS[1]) << "the player in ram_target_player";
    EXPECT_EQ(o.timer(), 40);
    EXPECT_EQ(hm.ram16(M + 34), 0);
    EXPECT_EQ(hm.ram16(M + 58), 0);
    EXPECT_EQ(hm.ram16(M + 60), 0x5A12);
    EXPECT_EQ(o.pixel_x(), 92);
    EXPECT_EQ(o.pixel_y(), 82);
    // The count is a signed word tested before its step: 0 and 0x8000 end the launch at once.
    for (const uint16_t count : {uint16_t(0), uint16_t(0x8000)}) {
        SCOPED_TRACE(hex(count));
        new_frame();
        put_obj(hm, 9, 0, GameObj{}.handler(LAUNCH).param(LAUNCH_LIST).timer(count).pixel_x(100).pixel_y(90));
        ASSERT_TRUE(step(M).done());
        EXPECT_EQ(obj(M).handler(), FLIGHT);
        EXPECT_EQ(obj(M).timer(), 40);
    }
    // A launch frame the sprite list cannot take (a 0 x 0 grid) declines the frame.
    hm.poke_rom32(LAUNCH_LIST, 0x1AF800);
    new_frame();
    put_obj(hm, 9, 0, GameObj{}.handler(LAUNCH).param(LAUNCH_LIST).timer(3).pixel_x(100).pixel_y(90));
    EXPECT_TRUE(declined_clean(step(M)));
}

// The nose turns toward the target by at most the turn rate, which grows
// by 51 a frame (128 from the first negative clock on); the flight
// direction follows the nose only once the clock is 0 or less; the speed
// is clock / 4, then -clock / 2.
TEST_F(HomingMissile, TheNoseTurnsByTheGrowingRateAndTheSpeedFollowsTheClock) {
    struct Case {
        int16_t clock, turn;
        uint16_t nose;
        uint16_t nose_after;
        int16_t turn_after, speed;
        bool follows;
    } cases[] = {
        {40, 0, 0x1000, 0x1000, 51, 10, false},     {20, 0x100, 0x1000, 0x0F00, 0x133, 5, false},
        {3, 0x100, 0x0010, 0x0000, 0x133, 0, false}, {1, 0x100, 0xF000, 0xF100, 0x133, 0, false},
        {0, 0x100, 0x8000, 0x7F00, 0x133, 0, true},  {-1, 0x7F8, 0x4000, 0x3808, 128, 0, true},
        {-2, 40, 0x0020, 0x0000, 128, 1, true},      {-7, 128, 0xFF00, 0xFF80, 128, 3, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.clock) + " " + hex(k.nose));
        new_frame();
        flying(100, 100, k.clock, k.turn, k.nose, 0x4000);
        target_at(160, 100);  // straight to the right of the box centre: aim 0
        const RowResult r = step(M);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(M);
        EXPECT_EQ(o.angle(), k.nose_after);
        EXPECT_EQ(int16_t(hm.ram16(M + 34)), k.turn_after);
        EXPECT_EQ(o.speed(), k.speed);
        const uint16_t dir = k.follows ? k.nose_after : 0x4000;
        EXPECT_EQ(hm.ram16(M + 60), dir);
        EXPECT_EQ(o.x(), fix(100) + step_x(k.speed, uint8_t(dir >> 8)));
        EXPECT_EQ(o.y(), fix(100) + step_y(k.speed, uint8_t(dir >> 8)));
        EXPECT_EQ(int16_t(o.timer()), int16_t(k.clock - 1));
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{M});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{M});
    }
    // The target straight below: the aim's byte angle 64 is the word 0x4000.
    new_frame();
    flying(100, 100, 20, 0x2000, 0x3000, 0);
    target_at(100, 160);
    ASSERT_TRUE(step(M).done());
    EXPECT_EQ(obj(M).angle(), 0x4000);
    // The hit flash: a hit shows colour 6, no hit the base colour 3.
    for (const uint8_t by : {0, 1}) {
        SCOPED_TRACE(int(by));
        new_frame();
        flying(100, 100, 20, 0, 0x1000, 0x4000);
        hm.put8(M + 53, by);
        ASSERT_TRUE(step(M).done());
        EXPECT_EQ(obj(M).colour(), by ? 6 : 3);
    }
}

// Eight directions of two frames each, by the nose rounded to an eighth,
// the frame counter's bit 1 choosing between the two; the flip by quadrant.
TEST_F(HomingMissile, TheFrameAndFlipFollowTheNose) {
    struct Case {
        uint16_t nose, count;
        uint32_t frame;
        uint8_t flip;
    } cases[] = {{0x0000, 0, 0, FLIP_OF[0] ^ 3},  {0x0000, 2, 1, FLIP_OF[0] ^ 3}, {0x07FF, 3, 1, FLIP_OF[0] ^ 3},
                 {0x0800, 1, 2, FLIP_OF[0] ^ 3},  {0x3800, 0, 8, FLIP_OF[1] ^ 3}, {0x7800, 2, 1, FLIP_OF[2] ^ 3},
                 {0xF800, 6, 1, FLIP_OF[0] ^ 3},  {0xB7FF, 0, 6, FLIP_OF[2] ^ 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.nose));
        new_frame();
        flying(100, 100, 40, 0, k.nose, 0);
        target_at(0, 0);
        hm.put16(M + 34, 0);
        hm.put16(M + 58, k.count);
        ASSERT_TRUE(step(M).done());
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{missile_tile(k.frame)});
        EXPECT_EQ(obj(M).flip(), k.flip);
        EXPECT_EQ(hm.ram16(M + 58), k.count + 1);
    }
    // A frame the sprite list cannot take (0 x 0 grids) declines the flight
    // frame, and the frame in which the vortex draws it.
    for (uint32_t i = 0; i < 16; i++) hm.poke_rom32(MISSILE_ROM_FRAMES + 4 * i, 0x1AF800);
    hm.put16(RAM_VORTEX_RADIUS, 0);
    for (const uint8_t bomb : {uint8_t(0), VORTEX_OPEN}) {
        SCOPED_TRACE(int(bomb));
        hm.put8(RAM_BOMB_STATE, bomb);
        new_frame();
        flying(100, 100, 40, 0, 0x0000, 0);
        target_at(0, 0);
        EXPECT_TRUE(declined_clean(step(M)));
    }
}

// Inside the play area (bounds included) the clock runs on; outside, the
// missile is freed without debris.
TEST_F(HomingMissile, ItIsFreedOutsideThePlayArea) {
    struct Case {
        int16_t x, y;
        bool kept;
    } cases[] = {{PLAY_X_MIN, PLAY_Y_MIN, true}, {PLAY_X_MAX, PLAY_Y_MAX, true}, {PLAY_X_MIN - 1, 50, false},
                 {PLAY_X_MAX + 1, 50, false},   {50, PLAY_Y_MIN - 1, false},   {50, PLAY_Y_MAX + 1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        pool_all_free(hm);
        flying(k.x, k.y, 0, 0, 0, 0);
        const RowResult r = step(M);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 9, 0), !k.kept);
        if (k.kept) {
            EXPECT_EQ(int16_t(obj(M).timer()), -1);
        }
        EXPECT_TRUE(r.sound_msgs.empty());
    }
}

// Shot down it credits the shooter's player, ended with the boss parts
// nobody; both become the shared debris along the nose's byte angle, with
// the record's sound when it has one. The vortex pays the scoring player.
TEST_F(HomingMissile, ItEndsAsDebrisOrIsTakenByTheVortex) {
    struct Case {
        const char* what;
        uint8_t flags, bomb;
        int32_t hp;
        uint16_t sound;
        uint32_t after, p1, p2;
    } cases[] = {
        {"shot down", 0xEF, VORTEX_OPEN, 0, 45, PROJ_STATE_DEATH, 800, 0},
        {"shot below 0 hit points, a signed long", 0, 0, -fix(1), 45, PROJ_STATE_DEATH, 800, 0},
        {"ended", FLAG_BOSS_SHUTDOWN, 0, fix(1), 45, PROJ_STATE_DEATH, 0, 0},
        {"ended before its hit points are looked at", FLAG_BOSS_SHUTDOWN, 0, 0, 45, PROJ_STATE_DEATH, 0, 0},
        {"silent debris", FLAG_BOSS_SHUTDOWN, 0, fix(1), 0, PROJ_STATE_DEATH, 0, 0},
        {"vortex", 0, VORTEX_OPEN, fix(1), 45, COLL_STATE_VORTEX_END, 0, 800},
        // The smallest positive hit points, below one whole point, still fly.
        {"alive", 0, 0, 1, 45, FLIGHT, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Scores away from 0: the points are added to them.
        put_player(hm, 0, PlayerRec{}.lives(2).score(20000).pixel_x(60).pixel_y(150));
        put_player(hm, 1, PlayerRec{}.lives(2).score(30000));
        hm.poke_rom16(DEBRIS_REC, k.sound);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put16(RAM_VORTEX_RADIUS, 1000);
        new_frame();
        flying(100, 100, 10, 0, 0xA7C3, 0x1234);
        put_obj(hm, 9, 0, obj(M).hp(k.hp).hit_by(1).flip(3).zoom_y(7).zoom_x(8));
        hm.put32(M + 58, 0x12345678);
        hm.put32(M + 62, 0x9ABCDEF0);
        const RowResult r = step(M);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(M);
        EXPECT_EQ(o.handler(), k.after);
        EXPECT_EQ(score(0), 20000 + k.p1);
        EXPECT_EQ(score(1), 30000 + k.p2);
        if (k.after == FLIGHT) {
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{M});
            EXPECT_TRUE(r.sound_msgs.empty());
            continue;
        }
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
        if (k.after == PROJ_STATE_DEATH) {
            EXPECT_EQ(o.angle(), 0x00A7) << "the nose's byte angle in the low byte";
            EXPECT_EQ(o.param(), DEBRIS_REC + 2);
            EXPECT_EQ(hm.ram16(M + 58), 0u);
            EXPECT_EQ(hm.ram16(M + 62), 0u);
            EXPECT_EQ(hm.ram16(M + 64), 0xDEF0u) << "the word after the animation counter is left";
            EXPECT_EQ(hm.ram16(M + 60), 0x5678u) << "the flight direction is left";
            EXPECT_EQ(hm.ram16(M + 28), 0u) << "flip and colour";
            EXPECT_EQ(hm.ram16(M + 30), 0u);
            EXPECT_EQ(played(r), k.sound ? std::vector<uint8_t>{SOUND_RUSH + SOUND_ALT_SHIFT} : std::vector<uint8_t>{});
            EXPECT_EQ(o.x(), fix(100)) << "no move";
        } else {
            EXPECT_EQ(o.colour(), 3);
            EXPECT_TRUE(r.sound_msgs.empty());
        }
    }
}

// ---- drifting mine ------------------------------------------------------------------------------

constexpr uint32_t EMERGING = 0x13C2D4, THROWN = 0x13C3AA, DRIFTING = 0x13C43E;
constexpr uint32_t EMERGE_LIST = 0x13C5C0, DRIFT_LIST = 0x13C5D4, MINE_FRAME = 0x03BB5C;
constexpr uint32_t MINE_FRAMES = 0x1AA000;

class DriftingMine : public BossTest {
protected:
    static constexpr uint32_t MINE = obj_addr(9, 1);
    static constexpr uint32_t PARENT = obj_addr(4, 2);
    static constexpr uint32_t SHOT_OBJ = obj_addr(7, 0);

    DriftingMine() {
        put_sound_commands(hm, {SOUND_DESTROYED + SOUND_ALT_SHIFT});
        // Sounds are heard from the alternative set: each code + 83.
        hm.put8(RAM_SND_ALT, 1);
        // Emerging frames: grids 2 down, 1 across; the mine itself 2 down, 3 across.
        put_grid_frame(hm, MINE_FRAMES, 2, 1, 0xD00);
        put_grid_frame(hm, MINE_FRAMES + 0x20, 2, 1, 0xD10);
        put_grid_frame(hm, MINE_FRAME, 2, 3, 0xD20);
        put_tile_frame(hm, MINE_FRAMES + 0x60, 0xD30);
        put_tile_frame(hm, MINE_FRAMES + 0x68, 0xD31);
        put_anim_list(hm, EMERGE_LIST, {{2, MINE_FRAMES}, {1, MINE_FRAMES + 0x20}, {-1, 0}});
        put_anim_list(hm, DRIFT_LIST, {{2, MINE_FRAMES + 0x60}, {2, MINE_FRAMES + 0x68}, {-1, 0}});
        put_obj(hm, 4, 2, GameObj{}.pixel_x(150).pixel_y(60));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
        // Scores from 0, so a test reads the points paid; positions on whole
        // pixels and boxes a point on them, so an aim goes to that point.
        for (uint32_t p : PLAYER_RECS) {
            hm.put32(p + 72, 0);
            for (uint32_t w : {22u, 26u, 44u, 46u, 48u, 50u}) hm.put16(p + w, 0);
        }
    }
    void emerging(uint8_t direction) const {
        // Animation words and fractions start at 0, as the sums below assume.
        put_obj(hm, 9, 1, GameObj::zeroed().handler(EMERGING).parent(PARENT).angle(direction).flip(1).colour(7)
                              .base_colour(6).behaviour_timer(5).coll_flags(0x81));
        hm.put16(MINE + 80, 10);
        hm.put16(MINE + 82, 4);
    }
    void drifting(int16_t x, int16_t y, int16_t bob, uint8_t up, uint8_t step_size) const {
        put_obj(hm, 9, 1, GameObj::zeroed().handler(DRIFTING).parent(PARENT).pixel_x(x).pixel_y(y).frame(MINE_FRAME)
                              .timer(uint16_t(bob)).hp(fix(20)).behaviour_timer(1000).coll_flags(2)
                              .hit_partner(SHOT_OBJ).box_left(11).box_right(20).box_top(11).box_bottom(20));
        hm.put8(MINE + 34, up);
        hm.put8(MINE + 35, step_size);
    }
    void new_frame() const {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
};

// Opening out of the parent at its offset: flipped in y unless the
// direction points up, which instead lifts it by its frame's height; at the
// list's end mark it becomes the mine.
TEST_F(DriftingMine, ItEmergesFromItsParentThenBecomesTheMine) {
    for (uint8_t direction : {0x40, 0xC0}) {
        SCOPED_TRACE(int(direction));
        const bool up = direction & 0x80;
        emerging(direction);
        const uint16_t tiles[] = {0xD00, 0xD00, 0xD10};
        for (uint32_t f = 0; f < 3; f++) {
            SCOPED_TRACE(f);
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            ASSERT_TRUE(step(MINE).done());
            EXPECT_EQ(obj(MINE).handler(), EMERGING);
            EXPECT_EQ(obj(MINE).pixel_x(), 150 + 10 - 8);
            EXPECT_EQ(obj(MINE).pixel_y(), 60 + 4 - (up ? 32 : 0));
            EXPECT_EQ(obj(MINE).flip(), up ? 0 : 2);
            // Flipped in y, the grid lists its lower cell first.
            EXPECT_EQ(hm.ram16(SPRITE_FIRST), tiles[f] + (up ? 0 : 1));
        }
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run_own(EMERGING, MINE);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(MINE);
        EXPECT_EQ(o.handler(), THROWN);
        EXPECT_TRUE(drawn_sprites(hm).empty());
        EXPECT_EQ(o.pixel_x(), 150 + 10 - 16);
        EXPECT_EQ(o.pixel_y(), 60 + 4 - 16);
        EXPECT_EQ(o.flip(), 0);
        EXPECT_EQ(o.behaviour_timer(), 1000);
        EXPECT_EQ(o.base_colour(), 0);
        EXPECT_EQ(o.colour(), 7);
        EXPECT_EQ(o.box_left(), 11);
        EXPECT_EQ(o.box_right(), 20);
        EXPECT_EQ(o.box_top(), 11);
        EXPECT_EQ(o.box_bottom(), 20);
        EXPECT_EQ(o.attack(), fix(1));
        EXPECT_EQ(o.hp(), fix(20));
        EXPECT_EQ(o.coll_flags(), 0x83);
        EXPECT_EQ(o.frame(), MINE_FRAME);
        EXPECT_EQ(o.timer(), 30);
    }
    // A hold marker is no end: the mine stays out at its last frame.
    put_anim_list(hm, EMERGE_LIST, {{1, MINE_FRAMES + 0x20}, {0, 0}, {-1, 0}});
    emerging(0x40);
    for (uint32_t f = 0; f < 3; f++) {
        SCOPED_TRACE(f);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(step(MINE).done());
        EXPECT_EQ(obj(MINE).handler(), EMERGING);
        EXPECT_EQ(hm.ram16(SPRITE_FIRST), 0xD11);
    }
}

// Thrown at speed +6 / 4 along the direction for 30 frames, drawn and in
// both lists; then the bob takes its direction from bit 15 and its step
// from bits 16-19 of the next seed.
TEST_F(DriftingMine, AThrownMineSlowsToAStopThenTakesARandomBob) {
    // The last two: bit 15 and bits 16-19 all set with bit 20 clear, then
    // all clear with every bit above them set.
    for (uint32_t seed : {0x00000000u, 0x12345678u, 0xCAFEF00Du, seed_main_before(0x000F8000), seed_main_before(0xFFF07FFF)}) {
        SCOPED_TRACE(hex(seed));
        put_obj(hm, 9, 1, GameObj::zeroed().handler(THROWN).pixel_x(100).pixel_y(100).frame(MINE_FRAME).timer(30)
                              .angle(0x0420).anim_list(0x0C340000).hit_by(2).flip(3).colour(0x5A).speed(99));
        hm.put16(MINE + 62, 7);
        hm.put32(RAM_RNG_SEED, seed);
        int32_t x = fix(100), y = fix(100);
        for (int f = 30; f >= 1; f--) {
            SCOPED_TRACE(f);
            new_frame();
            const RowResult r = run_own(THROWN, MINE);
            ASSERT_TRUE(r.done());
            x += step_x(f >> 2, 0x20);
            y += step_y(f >> 2, 0x20);
            EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{MINE});
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{MINE});
            EXPECT_EQ(drawn_sprites(hm).size(), 6u);
            if (f > 1) {
                EXPECT_EQ(obj(MINE).x(), x);
                EXPECT_EQ(obj(MINE).speed(), f >> 2);
                EXPECT_EQ(obj(MINE).handler(), THROWN);
            }
        }
        const uint32_t next = step_main(seed);
        const GameObj o = obj(MINE);
        EXPECT_EQ(o.handler(), DRIFTING);
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), next);
        EXPECT_EQ(hm.ram8(MINE + 34), (next & 0x8000) ? 0xFF : 0);
        EXPECT_EQ(hm.ram8(MINE + 35), 16 + ((next >> 16) & 15));
        EXPECT_EQ(o.timer(), 0);
        EXPECT_EQ(o.pixel_x(), int16_t(uint32_t(x) >> 16) - 8);
        EXPECT_EQ(o.pixel_y(), int16_t(uint32_t(y) >> 16) - 8);
        EXPECT_EQ(hm.ram32(MINE + 58), 0u);
        EXPECT_EQ(hm.ram16(MINE + 62), 0u);
        EXPECT_EQ(o.flip(), 0);
        EXPECT_EQ(o.colour(), 0x5A) << "the byte beside the flip is kept";
        EXPECT_EQ(o.hit_by(), 0);
        EXPECT_EQ(o.speed(), 0);
    }
    // A count already at 0, negative or 0x8000 (signed) ends the throw too;
    // the bob still starts from 0.
    for (const uint16_t count : {0x0000, 0xFFFF, 0x8000}) {
        SCOPED_TRACE(hex(count));
        put_obj(hm, 9, 1, GameObj::zeroed().handler(THROWN).pixel_x(100).pixel_y(100).frame(MINE_FRAME).timer(count));
        new_frame();
        ASSERT_TRUE(run_own(THROWN, MINE).done());
        EXPECT_EQ(obj(MINE).handler(), DRIFTING);
        EXPECT_EQ(obj(MINE).timer(), 0);
    }
}

// The bob velocity swings between -384 and 384 by its step; the mine drifts
// half a pixel left a frame and moves by the velocity in 1/256 pixel.
TEST_F(DriftingMine, TheBobSwingsBetweenItsLimits) {
    struct Case {
        uint8_t up;
        int16_t bob;
        uint8_t step;
        int16_t after;
        uint8_t up_after;
    } cases[] = {{0, 367, 16, 383, 0},        {0, 368, 16, 384, 0xFF},    {0, 380, 31, 384, 0xFF},
                 {0xFF, -367, 16, -383, 0xFF}, {0xFF, -368, 16, -384, 0}, {0xFF, 0, 20, -20, 0xFF},
                 {0x01, 100, 16, 84, 0x01}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.bob) + (k.up ? " up" : " down"));
        new_frame();
        drifting(100, 100, k.bob, k.up, k.step);
        ASSERT_TRUE(step(MINE).done());
        EXPECT_EQ(int16_t(obj(MINE).timer()), k.after);
        EXPECT_EQ(hm.ram8(MINE + 34), k.up_after);
        EXPECT_EQ(obj(MINE).x(), fix(100) - 0x8000);
        EXPECT_EQ(obj(MINE).y(), fix(100) + k.after * 256);
    }
}

// It hurts on odd frames with the wide box and can be hit on even frames
// with the narrow one; it is freed past x -47.
TEST_F(DriftingMine, ItAlternatesItsListsAndBoxesAndLeavesOnTheLeft) {
    struct Case {
        uint16_t frame;
        int16_t x;
        bool hazard, freed;
    } cases[] = {{7, 100, true, false}, {8, 100, false, false}, {0x0101, 100, true, false},
                 {9, -46, true, false}, {9, -47, true, true},   {10, -47, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.frame) + " " + std::to_string(k.x));
        new_frame();
        pool_all_free(hm);
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
        hm.put16(RAM_GAME_FRAME, k.frame);
        drifting(k.x, 100, 0, 0, 16);
        const RowResult r = step(MINE);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(MINE);
        const int16_t box_lo = k.hazard ? 12 : 19, box_hi = k.hazard ? 35 : 28;
        EXPECT_EQ(o.box_left(), box_lo);
        EXPECT_EQ(o.box_top(), box_lo);
        EXPECT_EQ(o.box_right(), box_hi);
        EXPECT_EQ(o.box_bottom(), box_hi);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), k.hazard ? std::vector<uint32_t>{MINE} : std::vector<uint32_t>{});
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), k.hazard ? std::vector<uint32_t>{} : std::vector<uint32_t>{MINE});
        EXPECT_EQ(obj_is_free(hm, 9, 1), k.freed);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u) << "drawn by its drift list";
    }
}

// A player shot pushes it straight away from the shooting player at speed
// 10, which dies out by one a frame; the direction word keeps the drift
// cursor's high byte. Hits by a ship do not push it. Player 1 stands to the
// right of the mine's box centre, player 2 below it.
TEST_F(DriftingMine, AShotKnocksItAwayFromTheShooter) {
    struct Case {
        uint8_t hit_by;
        int16_t speed_before;
        uint16_t cursor;
        int16_t speed_after;
        uint16_t direction;
        uint32_t shooter = 0;
    } cases[] = {{1, 0, 0x0000, 9, 0x0080}, {1, 3, 0x0006, 9, 0x0080}, {1, 0, 0x0100, 9, 0x0180},
                 {2, 4, 0x0000, 3, 0x0040}, {0, 0, 0x0000, 0, 0x0040}, {1, 0, 0x0000, 9, 0x00C0, 1}};
    put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).pixel_x(100 + 40).pixel_y(100).box_left(0).box_right(0)
                          .box_top(0).box_bottom(0));
    put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).lives(2).pixel_x(100).pixel_y(100 + 40).box_left(0)
                          .box_right(0).box_top(0).box_bottom(0));
    put_anim_list(hm, DRIFT_LIST + 0x100, {{5, MINE_FRAMES + 0x60}});
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.hit_by) + " " + hex(k.cursor) + " player " + std::to_string(k.shooter + 1));
        new_frame();
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[k.shooter]));
        drifting(100, 100, 0, 0, 16);
        put_obj(hm, 9, 1, obj(MINE).box_left(0).box_right(0).box_top(0).box_bottom(0).hit_by(k.hit_by)
                              .speed(k.speed_before).angle(0x0040).anim_list(uint32_t(k.cursor) << 16));
        ASSERT_TRUE(step(MINE).done());
        const GameObj o = obj(MINE);
        EXPECT_EQ(o.speed(), k.speed_after);
        EXPECT_EQ(o.angle(), k.direction);
        EXPECT_EQ(o.hit_by(), k.hit_by == 1 ? 0 : k.hit_by);
        if (k.direction < 0x100) {
            const uint8_t a = uint8_t(k.direction);
            EXPECT_EQ(o.x(), fix(100) + step_x(k.speed_after, a) - 0x8000);
            EXPECT_EQ(o.y(), fix(100) + step_y(k.speed_after, a) + 16 * 256) << "and the bob's first step";
        }
    }
}

// Boss parts ended: debris sized by the mine's frame, sound 53, freed. The
// vortex pays the scoring player and takes it, its colour left as it was.
// A frame the sprite list cannot take (a 0 x 0 grid) declines the frame of
// each state: emerging, thrown and drifting, and the frame in which the
// vortex draws the mine.
TEST_F(DriftingMine, AFrameTheSpriteListCannotTakeDeclinesTheFrame) {
    constexpr uint32_t BROKEN = 0x1AA800;  // unwritten ROM
    put_anim_list(hm, EMERGE_LIST, {{2, BROKEN}, {-1, 0}});
    put_anim_list(hm, DRIFT_LIST, {{2, BROKEN}, {-1, 0}});
    hm.poke_rom32(MINE_FRAME, 0);
    hm.put16(RAM_VORTEX_RADIUS, 0);
    struct Case {
        uint32_t state;
        uint8_t bomb;
    } cases[] = {{EMERGING, 0}, {THROWN, 0}, {DRIFTING, 0}, {THROWN, VORTEX_OPEN}, {DRIFTING, VORTEX_OPEN}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state) + (k.bomb ? " in the vortex" : ""));
        hm.put8(RAM_BOMB_STATE, k.bomb);
        new_frame();
        if (k.state == EMERGING) emerging(0x40);
        else drifting(100, 100, 0, 0, 16);
        put_obj(hm, 9, 1, obj(MINE).handler(k.state).timer(10));
        EXPECT_TRUE(declined_clean(step(MINE)));
    }
}

TEST_F(DriftingMine, ItBurstsWithTheBossPartsAndIsTakenByTheVortex) {
    for (uint32_t state : {THROWN, DRIFTING}) {
        SCOPED_TRACE(hex(state));
        pool_all_free(hm);
        new_frame();
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
        hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
        drifting(100, 100, 0, 0, 16);
        put_obj(hm, 9, 1, obj(MINE).handler(state).timer(10));
        RowResult r = step(MINE);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 9, 1));
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_DESTROYED + SOUND_ALT_SHIFT});
        const std::vector<uint32_t> d = live(5, 1, OBJ_STATE_FRAGMENT);
        ASSERT_EQ(d.size(), 1u) << "in group 5, the first of its two";
        EXPECT_EQ(obj(d[0]).param(), (2u << 19) | (3u << 27) | 2u);
        EXPECT_EQ(obj(d[0]).parent(), MINE);

        // Group 5 full: group 6.
        drifting(100, 100, 0, 0, 16);
        put_obj(hm, 9, 1, obj(MINE).handler(state).timer(10));
        fill_groups(5, 1);
        ASSERT_TRUE(step(MINE).done());
        EXPECT_EQ(live(6, 1, OBJ_STATE_FRAGMENT).size(), 1u);

        hm.put8(RAM_GAME_FLAGS, 0);
        hm.put16(RAM_VORTEX_RADIUS, 1000);
        drifting(100, 100, 0, 0, 16);
        put_obj(hm, 9, 1, obj(MINE).handler(state).timer(10).colour(9).base_colour(4));
        r = step(MINE);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(MINE).handler(), COLL_STATE_VORTEX_END);
        EXPECT_EQ(score(1), 1000u);
        EXPECT_EQ(obj(MINE).colour(), 9);
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
        EXPECT_TRUE(r.sound_msgs.empty());
    }
}

}  // namespace

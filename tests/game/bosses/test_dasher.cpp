// The dasher, through its register-form rows: the carrier's drift and
// hand-over, the dasher's start copied from it with a random rightward
// direction, the dash with its slowing and fans and the box it stops at,
// the slow approach and the turn back, the fourth stop and the launch phase
// (transformation, spin-up, the one aim), and the ends every state shares:
// the burst (paid or not) and the bomb's vortex.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/fn_13B822.h"
#include "game/core/collision.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

constexpr uint32_t CARRIER = 0x13B822, CARRIER_DONE = 0x13B8A6, DASHING = 0x13BA06;
constexpr uint32_t APPROACHING = 0x13BABE, LAUNCH_FIRST = 0x13BADE, LAUNCHING = 0x13BBE0;
constexpr uint32_t FRAMES_AT = 0x1A3000;
constexpr uint32_t fly_frame(uint32_t i) { return FRAMES_AT + 8 * i; }
constexpr uint32_t change_frame(uint32_t i) { return FRAMES_AT + 0x20 + 8 * i; }
constexpr uint32_t spin_frame(uint32_t i) { return FRAMES_AT + 0x40 + 8 * i; }
constexpr uint16_t FLY_TILE = 0x7E0, CHANGE_TILE = 0x7E4, SPIN_TILE = 0x7F0;

int16_t cosine(uint8_t a) { return sin_entry(a + 64u); }
int16_t sine(uint8_t a) { return sin_entry(a); }

class Dasher : public BossTest {
protected:
    static constexpr uint32_t D = obj_addr(5, 4);
    static constexpr uint32_t SHOT = obj_addr(7, 0);

    Dasher() {
        put_sound_commands(hm, {SOUND_DESTROYED + SOUND_ALT_SHIFT});
        // Sounds are heard from the alternative set: each code + 83.
        hm.put8(RAM_SND_ALT, 1);
        for (uint32_t i = 0; i < 2; i++) {
            put_tile_frame(hm, fly_frame(i), uint16_t(FLY_TILE + i));
            put_tile_frame(hm, change_frame(i), uint16_t(CHANGE_TILE + i));
        }
        for (uint32_t i = 0; i < 16; i++) {
            put_tile_frame(hm, spin_frame(i), uint16_t(SPIN_TILE + i));
            hm.poke_rom32(DASHER_ROM_SPIN_FRAMES + 4 * i, spin_frame(i));
        }
        put_anim_list(hm, DASHER_ROM_FLIGHT_LIST, {{2, fly_frame(0)}, {2, fly_frame(1)}, {-1, 0}});
        put_anim_list(hm, DASHER_ROM_CHANGE_LIST, {{2, change_frame(0)}, {1, change_frame(1)}, {-1, 0}});
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        // Scores from 0, so a test reads the points paid; positions on whole
        // pixels and boxes from 0 to 16 on them, so an aim goes to their middle.
        for (uint32_t p : PLAYER_RECS) {
            hm.put32(p + 72, 0);
            for (uint32_t w : {22u, 26u, 44u, 48u}) hm.put16(p + w, 0);
        }
    }
    // A dasher (or carrier) in `state` at (x, y) with a box of 8 each way.
    void dasher(uint32_t state, int16_t x, int16_t y, uint16_t direction = 0, uint16_t dash = 5120,
                uint16_t stops = 4) const {
        // Fractions, flip, zoom, hit and animation words start at 0, as the sums below assume.
        put_obj(hm, 5, 4, GameObj::zeroed().handler(state).pixel_x(x).pixel_y(y).angle(direction).timer(stops).hp(fix(5))
                              .attack(fix(1)).box_left(-8).box_right(8).box_top(-8).box_bottom(8)
                              .behaviour_timer(900).base_colour(0x2A).colour(0).hit_partner(SHOT));
        hm.put16(D + 34, dash);
        hm.put16(D + 60, 0x0300);
    }
    void new_frame() const {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
    // Drawn once at x with the attribute word `attr` (the base colour
    // unflipped), then entered in both collision lists.
    void expect_shown(int x, uint16_t attr = 0x002A) const {
        const std::vector<SpriteDrawn> s = drawn_sprites(hm);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].x, x & 0xFFF);
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 8), attr);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{D});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{D});
    }
    uint16_t dash() const { return hm.ram16(D + 34); }
    // The parameters of the fan shots spawned so far into their first group,
    // in pool order.
    std::vector<uint32_t> fans() const {
        std::vector<uint32_t> out;
        for (uint32_t a : live(9, 1, PROJ_STATE_FAST)) out.push_back(obj(a).param());
        return out;
    }
};

constexpr uint32_t FAN_ARGS[] = {0x1020A000, 0x10208000, 0x10206000};

// The carrier drifts two pixels left a frame, shown in both lists; when its
// count runs out it spawns the dasher and frees itself on the next frame.
TEST_F(Dasher, TheCarrierDriftsLeftAndHandsItsBodyOver) {
    dasher(CARRIER, 200, 100, 0, 0, 3);
    for (int f = 0; f < 3; f++) {
        SCOPED_TRACE(f);
        new_frame();
        ASSERT_TRUE(run_own(CARRIER, D).done());
        expect_shown(198 - 2 * f);
        EXPECT_EQ(obj(D).pixel_x(), 198 - 2 * f);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{D});
        EXPECT_EQ(obj(D).handler(), f == 2 ? CARRIER_DONE : CARRIER);
    }
    EXPECT_EQ(obj(obj_addr(5, 0)).handler(), DASHER_START);
    EXPECT_EQ(obj(obj_addr(5, 0)).parent(), D);
    EXPECT_EQ(obj(obj_addr(5, 0)).param(), 0u);
    ASSERT_TRUE(run_own(CARRIER_DONE, D).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 4));

    // Group 5 full: the dasher goes on to group 6.
    new_frame();
    pool_all_free(hm);
    dasher(CARRIER, 200, 100, 0, 0, 1);
    fill_groups(5, 1);
    ASSERT_TRUE(run_own(CARRIER, D).done());
    EXPECT_EQ(obj(obj_addr(6, 0)).handler(), DASHER_START);

    // The count is a signed word whose value before the step is tested: 2
    // drifts on, 0, a negative count and 0x8000 hand over at once.
    for (const uint16_t count : {uint16_t(2), uint16_t(0), uint16_t(0xFFFB), uint16_t(0x8000)}) {
        SCOPED_TRACE(hex(count));
        new_frame();
        pool_all_free(hm);
        dasher(CARRIER, 200, 100, 0, 0, count);
        ASSERT_TRUE(run_own(CARRIER, D).done());
        EXPECT_EQ(obj(D).handler(), count == 2 ? CARRIER : CARRIER_DONE);
        EXPECT_EQ(obj(D).timer(), uint16_t(count - 1));
    }
}

// The dasher copies its body from the carrier, picks a random direction of
// -32..31 byte angles, and runs its first dash frame: speed 20, the first fan.
TEST_F(Dasher, TheDasherStartsFromTheCarrierAndDashesAtOnce) {
    const uint32_t carrier = obj_addr(5, 9);
    put_obj(hm, 5, 9, GameObj{}.x(fix(150) + 0x1234).y(fix(90) + 0x5678).box_left(-7).box_right(9).box_top(-6)
                          .box_bottom(10).attack(0x00018000).hp(0x00034000).anim_list(0x000C0001).anim_timer(0x0203)
                          .flip(1).colour(6).coll_flags(0x10).hit_by(0).behaviour_timer(1234).base_colour(0x2A).zoom_y(0x40));
    // Then the draw's six low bits all set with every bit above them, and all
    // clear with bit 6 set.
    for (uint32_t seed : {0x11111111u, 0x89ABCDEFu, seed_main_before(0xFFFF1234), seed_main_before(0x00401234)}) {
        SCOPED_TRACE(hex(seed));
        new_frame();
        pool_all_free(hm);
        put_obj(hm, 5, 9, GameObj::at(hm, carrier));
        put_obj(hm, 5, 4, GameObj{}.handler(DASHER_START).parent(carrier).angle(0x7777).timer(9).zoom_y(3));
        hm.put32(RAM_RNG_SEED, seed);
        const uint8_t dir = uint8_t(((step_main(seed) >> 16) & 63) - 32);
        const int32_t x = fix(150) + 0x1234 + 20 * cosine(dir);
        const RowResult r = run_own(DASHER_START, D);
        ASSERT_TRUE(r.done());
        expect_shown(x >> 16, 0x012A);  // drawn with the carrier's flip
        const GameObj o = obj(D);
        EXPECT_EQ(o.angle(), dir);
        EXPECT_EQ(o.x(), x);
        EXPECT_EQ(o.y(), fix(90) + 0x5678 + 20 * sine(dir));
        EXPECT_EQ(o.box_left(), -7);
        EXPECT_EQ(o.box_right(), 9);
        EXPECT_EQ(o.box_top(), -6);
        EXPECT_EQ(o.box_bottom(), 10);
        EXPECT_EQ(o.attack(), 0x00018000);
        EXPECT_EQ(o.hp(), 0x00034000);
        EXPECT_EQ(o.behaviour_timer(), 1234);
        EXPECT_EQ(o.flip(), 1);
        EXPECT_EQ(o.colour(), 0x2A) << "copied, then the hit flash's base colour";
        EXPECT_EQ(o.coll_flags(), 0x10);
        EXPECT_EQ(o.base_colour(), 0x2A);
        EXPECT_EQ(hm.ram16(D + 30), 0);
        EXPECT_EQ(o.timer(), 4);
        EXPECT_EQ(dash(), 5120);
        EXPECT_EQ(o.speed(), 20);
        EXPECT_EQ(hm.ram16(D + 60), 128);
        EXPECT_EQ(fans(), (std::vector<uint32_t>{FAN_ARGS[0], FAN_ARGS[1], FAN_ARGS[2]}));
        EXPECT_EQ(o.handler(), DASHING);
        EXPECT_TRUE(dir >= 224 || dir < 32);
    }
}

// Held in place, a dash from 5120 lasts 53 frames, slowing by 96 a frame
// with the speed its high byte; fans on its first, third and fifth frames;
// the 54th frame stops it.
TEST_F(Dasher, ADashLastsFiftyThreeFramesWithThreeFans) {
    dasher(DASHING, 100, 100, 0x0040, 5120);
    hm.put16(D + 60, 0);
    int frames = 0;
    std::vector<int> fan_frames;
    while (obj(D).handler() == DASHING && frames < 60) {
        new_frame();
        const size_t before = fans().size();
        hm.put32(D + 20, uint32_t(fix(100)));
        hm.put32(D + 24, uint32_t(fix(100)));
        const uint16_t d = dash();
        ASSERT_TRUE(step(D).done());
        if (obj(D).handler() != DASHING) break;
        EXPECT_EQ(dash(), uint16_t(d - 96));
        EXPECT_EQ(obj(D).speed(), int16_t(int8_t((d - 96) >> 8)));
        if (fans().size() == before + 3) fan_frames.push_back(frames);
        frames++;
    }
    EXPECT_EQ(frames, 53);
    EXPECT_EQ(fan_frames, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(obj(D).handler(), APPROACHING);
}

// The dash stops at once outside x -15..271, y 9..191 (without slowing);
// a stop with stops left aims at the target player (the other player
// elsewhere), speed 4, 120 frames of approach.
TEST_F(Dasher, TheDashStopsAtTheBoxEdgeAndTurnsTowardThePlayer) {
    struct Case {
        int16_t x, y;
        bool stops;
        uint16_t dash = 2000;
        uint32_t target = 0;
    } cases[] = {{-16, 100, true}, {-15, 100, false}, {271, 100, false}, {272, 100, true},
                 {100, 8, true},   {100, 9, false},   {100, 191, false}, {100, 192, true},
                 // Inside, slowed to exactly 0, or to one step above it.
                 {100, 100, true, 96}, {100, 100, false, 97}, {100, 100, true, 96, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y) + " dash " + std::to_string(k.dash) +
                     " target " + std::to_string(k.target + 1));
        new_frame();
        dasher(DASHING, k.x, k.y, 0x0000, k.dash, 3);
        hm.put16(D + 66, 7);
        // The target's box centre 30 right of and 20 below the dasher's, the
        // other player's up and to the left.
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[k.target]);
        put_player(hm, k.target, PlayerRec::at(hm, PLAYER_RECS[k.target]).lives(2).pixel_x(int16_t(k.x + 22))
                                      .pixel_y(int16_t(k.y + 12)));
        put_player(hm, 1 - k.target, PlayerRec::at(hm, PLAYER_RECS[1 - k.target]).lives(2).pixel_x(int16_t(k.x - 60))
                                          .pixel_y(int16_t(k.y - 40)));
        const int32_t speed = k.stops ? 4 : (k.dash - 96) >> 8;
        const uint8_t along = k.stops ? angle_of(30, 20) : 0;
        const int32_t x = fix(k.x) + speed * cosine(along);
        ASSERT_TRUE(run_own(DASHING, D).done());
        expect_shown(x >> 16);
        const GameObj o = obj(D);
        EXPECT_EQ(o.handler(), k.stops ? APPROACHING : DASHING);
        EXPECT_EQ(o.speed(), speed);
        EXPECT_EQ(o.angle(), along);
        EXPECT_EQ(o.x(), x);
        EXPECT_EQ(dash(), k.stops ? 120 : k.dash - 96);
        EXPECT_EQ(o.timer(), k.stops ? 2 : 3);
        EXPECT_EQ(fans().empty(), true) << "the fan counter was spent";
    }
}

// The approach moves at speed 4 for its count; when it runs out the dasher
// turns back and dashes at speed 20 with its fans from the start.
TEST_F(Dasher, TheApproachEndsInATurnBackAndANewDash) {
    dasher(APPROACHING, 100, 100, 0x0010, 3, 3);
    hm.put16(D + 66, 9);
    for (int f = 0; f < 2; f++) {
        new_frame();
        ASSERT_TRUE(step(D).done());
        EXPECT_EQ(obj(D).handler(), APPROACHING);
        EXPECT_EQ(obj(D).speed(), 4);
        EXPECT_EQ(dash(), 2 - f);
    }
    new_frame();
    // The fan's first group full: its shots take the second.
    fill_groups(9, 1);
    const int32_t x = obj(D).x() + 20 * cosine(0x90);
    ASSERT_TRUE(run_own(APPROACHING, D).done());
    expect_shown(x >> 16);
    const GameObj o = obj(D);
    EXPECT_EQ(o.handler(), DASHING);
    EXPECT_EQ(o.angle(), 0x0090);
    EXPECT_EQ(o.x(), x);
    EXPECT_EQ(dash(), 5120);
    EXPECT_EQ(hm.ram16(D + 60), 128);
    EXPECT_EQ(live(10, 1, PROJ_STATE_FAST).size(), 3u);
    EXPECT_EQ(o.timer(), 3) << "only stops count";

    // The approach's count is signed too: 0, a negative count and 0x8000 turn back at once.
    for (const uint16_t count : {uint16_t(2), uint16_t(0), uint16_t(0xFFFB), uint16_t(0x8000)}) {
        SCOPED_TRACE(hex(count));
        new_frame();
        pool_all_free(hm);
        dasher(APPROACHING, 100, 100, 0x0010, count, 3);
        ASSERT_TRUE(step(D).done());
        EXPECT_EQ(obj(D).handler(), count == 2 ? APPROACHING : DASHING);
        EXPECT_EQ(dash(), count == 2 ? 1 : 5120);
    }
}

// The stop with one stop left starts the launch: speed 0, launch step 0,
// the transformation list from its start, run in the same frame.
TEST_F(Dasher, TheFourthStopStartsTheLaunchPhase) {
    dasher(DASHING, 300, 100, 0x0020, 0x1234, 1);
    hm.put16(D + 58, 0x0102);
    hm.put16(D + 62, 0x0304);
    hm.put16(D + 66, 9);
    ASSERT_TRUE(run_own(DASHING, D).done());
    expect_shown(300);
    const GameObj o = obj(D);
    EXPECT_EQ(o.handler(), LAUNCHING);
    EXPECT_EQ(dash(), 0x0034) << "only the launch step byte is cleared";
    EXPECT_EQ(o.speed(), 0);
    EXPECT_EQ(o.frame(), change_frame(0));
    EXPECT_EQ(hm.ram16(D + 58), 0);
    EXPECT_EQ(o.anim_timer(), 1);
    EXPECT_EQ(o.timer(), 0);
    EXPECT_EQ(o.coll_flags() & 2, 0);
}

// The transformation runs its list, then the dasher takes no damage, spins
// up by 4 a frame with the frame from the spin angle, and once the rate
// passes 256 it is held there, the speed grows by one a frame and the
// dasher aims at the target player once. hit_by is cleared every frame.
TEST_F(Dasher, TheLaunchTransformsSpinsUpAndAimsOnce) {
    dasher(LAUNCHING, 20, 100, 0x0000, 0x0000);
    hm.put16(D + 58, 0);
    hm.put16(D + 62, 0);
    put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).pixel_x(60).pixel_y(150));
    std::vector<uint16_t> tiles;
    int aimed_at = -1;
    uint16_t angle = 0, rate = 0;
    for (int f = 0; f < 80; f++) {
        SCOPED_TRACE(f);
        new_frame();
        hm.put32(D + 20, uint32_t(fix(20)));
        hm.put32(D + 24, uint32_t(fix(100)));
        hm.put8(D + 53, 1);
        ASSERT_TRUE(step(D).done());
        ASSERT_EQ(obj(D).handler(), LAUNCHING);
        tiles.push_back(drawn_sprites(hm).at(0).tile);
        EXPECT_EQ(obj(D).hit_by(), 0);
        if (f < 3) continue;
        EXPECT_EQ(obj(D).coll_flags() & 2, 2);
        EXPECT_EQ(tiles.back(), SPIN_TILE + ((angle >> 8) & 15));
        angle = uint16_t(angle + rate);
        rate = uint16_t(rate + 4);
        if (rate > 256) {
            rate = 256;
            if (aimed_at < 0) aimed_at = f;
        }
        EXPECT_EQ(hm.ram16(D + 58), angle);
        EXPECT_EQ(hm.ram16(D + 62), rate);
        EXPECT_EQ(obj(D).speed(), aimed_at < 0 ? 0 : f - aimed_at + 1);
    }
    EXPECT_EQ(std::vector<uint16_t>(tiles.begin(), tiles.begin() + 3),
              (std::vector<uint16_t>{CHANGE_TILE, CHANGE_TILE, CHANGE_TILE + 1}));
    EXPECT_EQ(aimed_at, 3 + 64);
    EXPECT_EQ(hm.ram8(D + 34), 2);
    EXPECT_EQ(obj(D).angle(), angle_of(48, 58));
}

// A hold marker ends the transformation as the list's end does, also when
// the cursor already stands on it with the counter left running: both are
// cleared before the first spin step.
TEST_F(Dasher, AHoldMarkerAlsoEndsTheTransformation) {
    put_anim_list(hm, DASHER_ROM_CHANGE_LIST, {{1, change_frame(0)}, {0, 0}});
    struct Case {
        uint16_t cursor, counter;
    } cases[] = {{0, 1}, {6, 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cursor);
        dasher(LAUNCHING, 100, 100, 0, 0x0000);
        hm.put16(D + 58, k.cursor);
        hm.put16(D + 62, k.counter);
        ASSERT_TRUE(step(D).done());
        EXPECT_EQ(obj(D).coll_flags() & 2, 2);
        EXPECT_EQ(hm.ram8(D + 34), 1);
        EXPECT_EQ(hm.ram16(D + 58), 0);
        EXPECT_EQ(hm.ram16(D + 62), 4);
    }
}

// A flight frame the sprite routine cannot draw declines the frame, in the
// states that move and show the dasher; so do a transformation frame and a
// spin frame in the launch phase, and any of them when the vortex draws it.
TEST_F(Dasher, ABrokenFlightFrameDeclinesTheFrame) {
    constexpr uint32_t BROKEN = 0x1A3800;  // unwritten ROM: a grid of 65536 x 65536
    put_anim_list(hm, DASHER_ROM_FLIGHT_LIST, {{2, BROKEN}, {-1, 0}});
    put_anim_list(hm, DASHER_ROM_CHANGE_LIST, {{2, BROKEN}, {-1, 0}});
    for (uint32_t i = 0; i < 16; i++) hm.poke_rom32(DASHER_ROM_SPIN_FRAMES + 4 * i, BROKEN);
    hm.put16(RAM_VORTEX_RADIUS, 0);
    struct Case {
        uint32_t state;
        int16_t x;
        uint16_t dash;  // in the launch phase, its high byte the launch step
        uint8_t bomb = 0;  // open: the vortex draws it
    } cases[] = {{CARRIER, 100, 0x0200}, {DASHING, 100, 0x0200}, {DASHING, 300, 0x0200}, {APPROACHING, 100, 0x0200},
                 {APPROACHING, 100, 1},  {LAUNCHING, 100, 0x0000}, {LAUNCHING, 100, 0x0100}, {LAUNCHING, 100, 0x0200},
                 {CARRIER, 100, 0x0200, VORTEX_OPEN}, {LAUNCHING, 100, 0x0200, VORTEX_OPEN}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state) + " " + std::to_string(k.x) + " " + hex(k.dash) + (k.bomb ? " in the vortex" : ""));
        hm.put8(RAM_BOMB_STATE, k.bomb);
        dasher(k.state, k.x, 100, 0, k.dash, 3);
        EXPECT_TRUE(declined_clean(run_own(k.state, D)));
    }
}

// The launched dasher leaves the area -63..383 x -63..295 by being freed.
TEST_F(Dasher, TheLaunchedDasherIsFreedOutsideItsArea) {
    struct Case {
        int16_t x, y;
        bool freed;
    } cases[] = {{-64, 100, true}, {-63, 100, false}, {383, 100, false}, {384, 100, true},
                 {100, -64, true}, {100, -63, false}, {100, 295, false}, {100, 296, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        new_frame();
        dasher(LAUNCHING, k.x, k.y, 0, 0x0200);
        hm.put16(D + 62, 256);
        ASSERT_TRUE(run_own(LAUNCHING, D).done());
        expect_shown(k.x);
        EXPECT_EQ(obj_is_free(hm, 5, 4), k.freed);
    }
}

// Every state ends in a burst: destroyed it pays the player Obj_0CBDDE
// names first, ended by the shutdown bit it pays no one. Debris, sound 53
// and the record freed, nothing drawn.
TEST_F(Dasher, EveryStateBurstsWhenDestroyedOrShutDown) {
    struct End {
        const char* what;
        bool shutdown;
        int32_t hp;
    } ends[] = {{" destroyed", false, 0}, {" shutdown", true, 0}, {" below 0 hit points, a signed long", false, -0x8000}};
    for (uint32_t state : {CARRIER, DASHING, APPROACHING, LAUNCHING}) {
        for (const End& e : ends) {
            const bool shutdown = e.shutdown;
            SCOPED_TRACE(hex(state) + e.what);
            new_frame();
            pool_all_free(hm);
            put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
            put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(40000));
            hm.put8(RAM_GAME_FLAGS, shutdown ? FLAG_BOSS_SHUTDOWN : 0);
            dasher(state, 100, 100, 0, 0x0200, 3);
            hm.put32(D + 36, uint32_t(e.hp));
            hm.put8(D + 53, 1);
            const RowResult r = run_own(state, D);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(score(1), shutdown ? 40000u : 40900u);
            EXPECT_EQ(obj(obj_addr(5, 0)).handler(), OBJ_STATE_FRAGMENT);
            EXPECT_EQ(obj(obj_addr(5, 0)).param(), 0x20180002u);
            EXPECT_EQ(obj(obj_addr(5, 0)).parent(), D);
            EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_DESTROYED + SOUND_ALT_SHIFT});
            EXPECT_TRUE(obj_is_free(hm, 5, 4));
            EXPECT_TRUE(drawn_sprites(hm).empty());
        }
    }
    // Group 5 full: the debris goes on to group 6.
    new_frame();
    pool_all_free(hm);
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    dasher(DASHING, 100, 100, 0, 0x0200, 3);
    fill_groups(5, 1);
    ASSERT_TRUE(run_own(DASHING, D).done());
    EXPECT_EQ(obj(obj_addr(6, 0)).handler(), OBJ_STATE_FRAGMENT);
}

// The bomb's vortex takes the dasher on screen in every state after its
// animation step: base colour, the bombing player paid. A dash that stops
// sets up its approach (or its launch) before the end tests, so the vortex
// takes it with the approach's aim, speed and count, or the launch's speed.
TEST_F(Dasher, TheVortexTakesTheDasherAndPaysTheBomber) {
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    struct Case {
        const char* what;
        uint32_t state;
        uint16_t dash, stops;
        uint16_t angle, dash_after, speed, stops_after;
    } cases[] = {
        {"carrier", CARRIER, 0x0200, 3, 0, 0x0200, 7, 3},
        {"dashing", DASHING, 0x0200, 3, 0, 0x0200 - 96, 7, 3},
        {"approaching", APPROACHING, 0x0200, 3, 0, 0x01FF, 7, 3},
        {"launching", LAUNCHING, 0x0200, 3, 0, 0x0200, 7, 3},
        {"a stop", DASHING, 96, 3, angle_of(30, 20), 120, 4, 2},
        {"the fourth stop", DASHING, 96, 1, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        new_frame();
        put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(7));
        put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).lives(2).pixel_x(122).pixel_y(112));
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
        dasher(k.state, 100, 100, 0, k.dash, k.stops);
        hm.put16(D + 66, 7);
        hm.put8(D + 29, 6);
        const RowResult r = run_own(k.state, D);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(1), 907u);
        const GameObj o = obj(D);
        EXPECT_EQ(o.colour(), 0x2A);
        EXPECT_EQ(o.handler(), COLL_STATE_VORTEX);
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
        EXPECT_EQ(o.angle(), k.angle);
        EXPECT_EQ(dash(), k.dash_after);
        EXPECT_EQ(o.speed(), k.speed);
        EXPECT_EQ(o.timer(), k.stops_after);
    }
    new_frame();
    dasher(DASHING, 290, 100, 0, 0x0200, 3);
    ASSERT_TRUE(step(D).done());
    EXPECT_EQ(obj(D).handler(), APPROACHING) << "x 290 lies outside the vortex's reach";
}

}  // namespace

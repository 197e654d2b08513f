// The vertical chaser and the scripted heavy craft through their rows: the
// chaser's heading rule, speed and tilt, its shots and group from the leader
// 0x109FAA on; the heavy craft's start, its script held near a player, its
// cues and parent; and every way either ends.
#include <set>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/ram.h"
#include "game/enemies/stage_enemies_3/obj_10A024.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DA64C.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

// These are handler values. Each is stored in an object's handler and passed to run_obj to name
// the row to run, so a test must use the same value in both places.
constexpr uint32_t CHASER_LEADER = 0x109FAA, CHASER_START = 0x10A024;
constexpr uint32_t PARENT_STATE = 0x10A42C, HEAVY_START = 0x10A438;
constexpr uint32_t CHASER_FRAMES = 0x10A33A;
constexpr uint32_t HEAVY_SCRIPTS = 0x10A712, HEAVY_LIST = 0x10AA22;
// Being caught by the vortex may leave an object in either of these two states, and pulled_in
// accepts both.
constexpr uint32_t VORTEX_STATES[] = {COLL_STATE_VORTEX, COLL_STATE_VORTEX_END};

// Scratch ROM for the fixture's own data. Eight frames of 8 bytes end below 0x0E0040, well short
// of the fire point, and the five scripts sit 0x40 apart from 0x0E0800 to 0x0E0900.
constexpr uint32_t FRAMES = 0x0E0000, FIRE_POINT = 0x0E0400, SCRIPTS = 0x0E0800;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
// Integer division gives 0 to 3 for 0 to 359 degrees and 4 for exactly 360, which is why five
// chaser frame records are laid down, not four.
constexpr uint32_t quarter(uint32_t angle) { return angle / 90; }

constexpr uint32_t LEADER = obj_addr(7, 0);
// In 16.16 these are 3 pixels up and 2.5 pixels down. Their sizes differ, so a step taken from the
// wrong heading's entry changes y by more than its sign, and the half pixel shows where a fraction
// is dropped.
constexpr int32_t UP_STEP = -0x30000, DOWN_STEP = 0x28000;  // y per unit of speed
// Both are 16.16 speeds per frame: 60000 is a little under 1.0 and 67000 a little over it. One
// frame of braking therefore always lowers the whole part of the speed, while one frame of
// speeding up need not raise it.
constexpr uint32_t ACCEL = 60000, BRAKE = 67000;

class Chasers : public GroundTest {
protected:
    Chasers() {
        // Frame q draws tile 0x600 + q, so the tile found in the sprite list tells a test which
        // frame was shown.
        for (uint32_t q = 0; q < 8; q++) put_tile_frame(hm, frame(q), uint16_t(0x600 + q));
        for (uint32_t q = 0; q < 5; q++) {
            // A record is 10 bytes: a flip word, a frame pointer and a fire point pointer. The
            // flip word carries the record number too, so frame and flip can be checked against
            // each other.
            hm.poke_rom16(CHASER_FRAMES + 10 * q, uint16_t(0x20 + q));
            hm.poke_rom32(CHASER_FRAMES + 10 * q + 2, frame(q));
            hm.poke_rom32(CHASER_FRAMES + 10 * q + 6, FIRE_POINT);
        }
        // The table turns an angle into a byte offset into the chaser's records. 180 degrees gives
        // quarter 2, offset 20 and so the third record. It has 361 entries because 360 itself is
        // covered.
        rom_words(hm, ROM_FRAME_SET_OFFS, 361, [](uint32_t i) { return uint16_t(10 * quarter(i)); });
        // The chaser's y step is looked up by heading, 4 bytes a degree. Only 90 (up) and 270
        // (down) are filled in, the two headings it takes in these tests.
        hm.poke_rom32(MOVE_STEP_Y + 4 * 90, uint32_t(UP_STEP));
        hm.poke_rom32(MOVE_STEP_Y + 4 * 270, uint32_t(DOWN_STEP));
        hm.poke_rom16(FIRE_POINT, 4);
        hm.poke_rom16(FIRE_POINT + 2, 2);
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t i) { return uint16_t(i == 0 ? 300 : -1000); });
        // The delay word is 0x0B08, but the countdown is a byte, so the firing test expects it to
        // restart at 8.
        put_mover(hm, GROUP_CRAFT_CHASER_RECORD, {.hp = 2, .aim_min = 0, .aim_max = 300, .fire_bias = 0, .fire_delay = 0x0B08,
                                   .pair_values = {1, 2, 3, 4}});
        // Its homing words are not what the craft homes with.
        put_mover(hm, GROUP_CRAFT_HEAVY_RECORD, {.hp = 7, .turn = 5u << 16, .pair_values = {5, 6, 7, 8}});
        hm.poke_rom16(GROUP_CRAFT_HEAVY_RECORD, 0x40);
        hm.poke_rom16(GROUP_CRAFT_HEAVY_RECORD + 2, 0x30);
        // Each script waits a different number of frames, so the remaining count also tells which
        // script was loaded: script 0 reads 3999 after its first frame. The waits far outlast the
        // single frames these tests run.
        for (uint32_t i = 0; i < 5; i++) {
            hm.poke_rom32(HEAVY_SCRIPTS + 4 * i, SCRIPTS + 0x40 * i);
            put_script(hm, SCRIPTS + 0x40 * i, {{OP_WAIT, frames_operand(uint16_t(4000 + i))}});
        }
        // The normal list shows frame 5 and the cue list frame 6, so tile 0x605 or 0x606 tells
        // which animation is playing.
        put_behaviour(hm, HEAVY_LIST, {{9, 0x0041, frame(5), FIRE_POINT}}, 0);
        put_behaviour(hm, GROUP_CRAFT_HEAVY_CUE_LIST, {{9, 0x0042, frame(6), FIRE_POINT}}, 0);
        no_players();
    }
    // A lives count of -1 takes a player out of play. The count of 0 that player() writes still
    // leaves one in play, so the two helpers are opposites.
    void no_players() {
        put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    }
    void player(uint32_t n, int16_t x, int16_t y) {
        put_player(hm, n, PlayerRec{}.lives(0).score(0).pixel_x(x).pixel_y(y));
    }
    // For a leader, the player_index byte holds the number of craft still outstanding, and bit
    // 0x01 of its flags records that one got away. Its item is 6, unlike the 4 carried by the
    // craft in the tests of endings, so a drop of 4 must come from the craft.
    void leader(uint32_t state, uint8_t outstanding, uint8_t flags = 0) {
        put_obj(hm, 7, 0, GameObj{}.handler(state).player_index(outstanding).flags(flags).item(6));
    }
    // A chaser at (150, 100) heading `heading` at `speed` (16.16), its shot countdown running.
    GameObj chaser(uint16_t heading = 270, int32_t speed = fix(3)) const {
        // The low bits 0x0800 in x and 0x4321 in the heading are markers: the tests expect them
        // unchanged after a move or a turn, which shows that only the whole parts are altered. The
        // heading is put together unsigned and then cast, so the shift does not work on a signed
        // value.
        return GameObj{}
            .handler(GROUP_CRAFT_STATE_CHASER)
            .parent(LEADER)
            .x(fix(150) | 0x0800)
            .y(fix(100))
            .hp(1)  // a fraction of a hit point left
            .aux(5)
            .frame(frame(0))
            .fire_point(FIRE_POINT)
            .heading(int32_t(uint32_t(heading) << 16 | 0x4321))
            .move_speed(speed)
            .colour(0x33)
            .base_colour(0x33);
    }
    // A heavy craft at world (150, 100) in `state`, its script waiting `wait` frames.
    GameObj heavy(uint8_t state, uint16_t wait = 100) const {
        // The position is held twice, in pos_x and pos_y, which the script moves, and in x and y,
        // which follow them. The state goes in through timer_byte and is read back with sub(). The
        // work block is that of group 5, slot 0, whichever slot the object is later put in.
        return GameObj{}
            .handler(GROUP_CRAFT_STATE_HEAVY)
            .parent(LEADER)
            .timer_byte(state)
            .param(work_block(5, 0))
            .pos_x(fix(150))
            .pos_y(fix(100))
            .x(fix(150))
            .y(fix(100))
            .hp(1)
            .frame(frame(5))
            .fire_point(FIRE_POINT)
            .behaviour(HEAVY_LIST)
            .behaviour_timer(9)
            .move_op(OP_WAIT)
            .move_count(wait)
            .heading(int32_t(200u << 16))
            .move_speed(4 << 16)
            .flags(OBJ_OFFSCREEN_CHECK)
            .colour(0x33)
            .base_colour(0x33);
    }
    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    void flags(uint8_t v) { hm.put8(RAM_GAME_FLAGS, v); }
    void vortex(bool on) { hm.put8(RAM_BOMB_STATE, on ? 0x02 : 0); }
    // The handler is the first long of an object, so reading RAM at the object's address gives its
    // state.
    bool pulled_in(uint32_t o) const { return hm.ram32(o) == VORTEX_STATES[0] || hm.ram32(o) == VORTEX_STATES[1]; }
};

// ---- the chaser ---------------------------------------------------------------------------

TEST_F(Chasers, ChasersComeFromTheirLeaderAndTheLastOfAnUnbrokenGroupPaysTheBonus) {
    // Three chasers are to come and three are outstanding. The timer of 1 runs out in the first
    // frame, so the first chaser appears at once and the others follow 20 frames apart.
    put_obj(hm, 7, 0, GameObj{}.handler(CHASER_LEADER).counter(3).player_index(3).aux(1).item(5)
                          .pos_x(fix(300)).pos_y(fix(80)));
    const std::set<uint32_t> states{CHASER_LEADER, CHASER_START, GROUP_CRAFT_STATE_CHASER};
    std::vector<int> spawn_frames;
    // 42 is the fewest frames that will do: the third chaser is created in frame 41, after its
    // group has run, and needs frame 42 to pass from its start state to the running one.
    for (int n = 1; n <= 42; n++) {
        // Both chaser states are counted, because a chaser changes from one to the other a frame
        // after it appears. No chaser ends during the loop, so a higher total can only mean a new
        // one.
        const size_t before = live(5, CHASER_START).size() + live(5, GROUP_CRAFT_STATE_CHASER).size();
        ASSERT_TRUE(run_frame(states).declined.empty()) << n;
        if (live(5, CHASER_START).size() + live(5, GROUP_CRAFT_STATE_CHASER).size() > before) spawn_frames.push_back(n);
    }
    EXPECT_EQ(spawn_frames, (std::vector<int>{1, 21, 41}));
    const std::vector<uint32_t> chasers = live(5, GROUP_CRAFT_STATE_CHASER);
    ASSERT_EQ(chasers.size(), 3u);
    // The first chaser is created in frame 1, runs its start in frame 2 and moves in frames 3 to
    // 42, which makes 40 moves of one pixel.
    EXPECT_EQ(at(chasers[0]).pixel_x(), 300 - 40) << "a pixel left a frame since its start";
    EXPECT_EQ(at(chasers[2]).item(), 5);

    put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(-300).pixel_y(-300).score(0));
    // All three are marked as shot down by player 1 before the next frame runs, so they end one
    // after another within it, and only the last finds the leader's count about to reach zero.
    for (const uint32_t c : chasers) {
        GameObj g = at(c);
        g.hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).write(hm, c);
    }
    ASSERT_TRUE(run_frame(states).declined.empty());
    EXPECT_EQ(score(0), 3 * 400u + 4000u);
    EXPECT_EQ(live(3, EXPL_STATE_FLASH_SPREAD).size(), 3u);
    const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(at(popups[0]).param(), 4000u);
    ASSERT_EQ(items.size(), 1u);
    // Only the low byte of the parameter is the item; the upper bytes are left from the bonus.
    // 4000 is 0x0FA0, so with item 5 it becomes 0x0F05, which ties the drop to the chaser that
    // paid the bonus.
    EXPECT_EQ(at(items[0]).param(), (4000u & 0xFFFFFF00) | 5);
    EXPECT_EQ(at(LEADER).handler(), OBJ_DYING1) << "the leader, run after its chasers, ends in the same frame";
}

TEST_F(Chasers, AChaserStartsHeadingDownAtRest) {
    // The speed, heading and collision flags start with leftover values, so the test fails if the
    // start relies on a cleared slot instead of setting them. Slot 4 shows that the work block is
    // chosen by slot.
    const uint32_t o = put_obj(hm, 5, 4, GameObj{}.handler(CHASER_START).item(1).x(fix(300)).y(fix(80))
                                             .coll_flags(0x0A).move_speed(fix(9)).heading(fix(5)));
    ASSERT_TRUE(run_obj(CHASER_START, o).done());
    const GameObj g = at(o);
    EXPECT_EQ(g.handler(), GROUP_CRAFT_STATE_CHASER);
    EXPECT_EQ(g.hp(), fix(2));
    EXPECT_EQ(g.param(), work_block(5, 4));
    EXPECT_EQ(g.colour(), item_colour(1));
    EXPECT_EQ(g.base_colour(), item_colour(1));
    EXPECT_EQ(g.heading(), fix(270));
    EXPECT_EQ(g.move_speed(), 0);
    EXPECT_EQ(g.coll_flags(), 0x04);
}

TEST_F(Chasers, AChaserHeadsForTheNearerLivePlayerVertically) {
    struct Case {
        const char* what;
        int16_t dy1, dy2;  // chaser y - player y + 2; 0x7FFF: out of play
        uint16_t wanted;
    };
    constexpr int16_t OUT = 0x7FFF;
    // Only players in play count. A player at or above the chaser pulls it up if the distance is
    // at most 500 for player 1 but at most 499 for player 2. With one above and one below, the
    // nearer decides and a tie goes to player 1's side. With no one to chase, or with both below,
    // it heads down.
    const Case cases[] = {
        {"nobody", OUT, OUT, 270},
        {"player 1 below", -1, OUT, 270},
        {"player 1 level", 0, OUT, 90},
        {"player 1 above, 500 away", 500, OUT, 90},
        {"player 1 above, 501 away", 501, OUT, 270},
        {"player 2 below", OUT, -1, 270},
        {"player 2 level", OUT, 0, 90},
        {"player 2 above, 499 away", OUT, 499, 90},
        {"player 2 above, 500 away", OUT, 500, 270},
        {"both below", -10, -5, 270},
        {"1 below, 2 as far above", -10, 10, 270},
        {"1 below, 2 nearer above", -10, 9, 90},
        {"1 above, 2 nearer below", 10, -9, 270},
        {"1 above, 2 as far below", 10, -10, 90},
        {"both above", 10, 5, 90},
        {"1 level, 2 just below", 0, -1, 90},
        // The distance that is negated stays a word: -(-32768) is -32768 again.
        {"1 at -32768, 2 above", -32768, 5, 270},
        {"1 above, 2 at -32768", 10, -32768, 270},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        no_players();
        // The player's y is worked back from the wanted distance: for 500 it is -398, and 100 +
        // 398 + 2 gives 500 again. For -32768 the result wraps as a 16-bit word, which is what
        // that case needs.
        if (k.dy1 != OUT) player(0, -300, int16_t(100 + 2 - k.dy1));
        if (k.dy2 != OUT) player(1, -300, int16_t(100 + 2 - k.dy2));
        leader(CHASER_LEADER, 3);
        const uint32_t o = put_obj(hm, 5, 0, chaser(270, fix(5)));
        ASSERT_TRUE(run_obj(GROUP_CRAFT_STATE_CHASER, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(uint16_t(g.heading() >> 16), 270) << "it brakes before it turns";
        // At speed 5 a single frame of braking cannot reach zero, so the heading stays 270
        // whatever the choice. The choice shows only in the speed: up by 60000 if it wants to go
        // down, down by 67000 if it wants to go up.
        EXPECT_EQ(g.move_speed(), k.wanted == 270 ? fix(5) + int32_t(ACCEL) : fix(5) - int32_t(BRAKE));
    }
}

TEST_F(Chasers, AChaserSpeedsUpToTwentyFiveAndBrakesBelowZeroBeforeTurningAbout) {
    struct Case {
        const char* what;
        uint16_t heading;
        int32_t speed;
        bool toward;  // the player lies in its heading
        uint16_t heading_after;
        int32_t speed_after;
    };
    // The limit holds the whole part at 25 and leaves the fraction, so the speed can reach just
    // under 26: 25 + 0xF000 + 60000 becomes 0x19DA60. Below zero the whole part is cleared and the
    // fraction kept: 0x8000 - 67000 leaves 0x7A48, and the heading turns about. Exactly zero does
    // not turn it.
    const Case cases[] = {
        {"speeds up", 270, fix(3) | 0x1000, true, 270, (fix(3) | 0x1000) + int32_t(ACCEL)},
        {"up to 25", 270, fix(24) | 0x8000, true, 270, fix(25) | int32_t((0x8000 + ACCEL) & 0xFFFF)},
        {"25 and its fraction", 270, fix(25), true, 270, fix(25) | int32_t(ACCEL)},
        {"past 25: held at 25, a high fraction kept", 270, fix(25) | 0xF000, true, 270,
         fix(25) | int32_t((0xF000 + ACCEL) & 0xFFFF)},
        {"brakes", 270, fix(3), false, 270, fix(3) - int32_t(BRAKE)},
        {"brakes to exactly 0", 270, int32_t(BRAKE), false, 270, 0},
        {"below 0: turns about", 270, 0x8000, false, 90, int32_t((0x8000u - BRAKE) & 0xFFFF)},
        {"below 0 heading up: turns down", 90, 0x8000, false, 270, int32_t((0x8000u - BRAKE) & 0xFFFF)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        no_players();
        // Below it or above it.
        player(0, -300, int16_t(k.toward == (k.heading == 270) ? 150 : 50));
        leader(CHASER_LEADER, 3);
        const uint32_t o = put_obj(hm, 5, 0, chaser(k.heading, k.speed));
        ASSERT_TRUE(run_obj(GROUP_CRAFT_STATE_CHASER, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(g.heading(), int32_t(uint32_t(k.heading_after) << 16 | 0x4321)) << "its fraction kept";
        EXPECT_EQ(g.move_speed(), k.speed_after);
    }
}

TEST_F(Chasers, AChaserDriftsLeftMovesByItsSpeedAndTiltsItsFrame) {
    struct Case {
        uint16_t heading;
        int32_t speed;
        int32_t step;
    };
    // In the third case the speed starts at 0.5 and is about 1.4 after speeding up. It moves by
    // one whole step, which shows that the speed changes before the move.
    for (const Case& k : {Case{90, fix(3), UP_STEP}, Case{270, fix(2), DOWN_STEP}, Case{270, 0x8000, DOWN_STEP}}) {
        SCOPED_TRACE(k.heading);
        pool_all_free(hm);
        no_players();
        // Heading its way, it speeds up by 60000 first.
        player(0, -300, int16_t(k.heading == 90 ? 50 : 150));
        leader(CHASER_LEADER, 3);
        // The y scroll is a quarter of a pixel, taken off the chaser's y each frame as well as its
        // own step.
        hm.put32(RAM_SCROLL_VEL_Y, 0x4000);
        hm.put32(RAM_SCROLL_VEL_Y - 4, 0x00020000);  // the x scroll, which the chaser leaves alone
        const uint32_t o = put_obj(hm, 5, 0, chaser(k.heading, k.speed).colour(0x40).base_colour(0x21).hit_by(0));
        ASSERT_TRUE(run_obj(GROUP_CRAFT_STATE_CHASER, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(g.colour(), 0x21) << "unhit: its base colour";
        // Only the whole part of the new speed counts. From speed 3 heading up it becomes about
        // 3.9, which moves 3 steps of -3 pixels, so y ends at 100 - 0.25 - 9 = 90.75.
        const int32_t whole = (k.speed + int32_t(ACCEL)) >> 16;
        const int32_t v = k.step * whole;
        EXPECT_EQ(g.x(), (fix(149) | 0x0800));
        EXPECT_EQ(g.y(), fix(100) - 0x4000 + v);
        // The tilt is the angle of the frame's movement, with 1 across and the whole pixels of the
        // y step, sign reversed. For a step of 2.5 down, the shift gives 2 and the call gets -2.
        const uint32_t tilt = Angle360(&ctx, 1, int16_t(-(v >> 16)));
        EXPECT_EQ(g.frame(), frame(quarter(tilt)));
        EXPECT_EQ(g.flip(), 0x20 + quarter(tilt));
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{uint16_t(0x600 + quarter(tilt))});
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{o});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{o});
        // Running the object appends to the sprite list and both collision lists. They are emptied
        // here so that the next case finds only its own entries.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
}

TEST_F(Chasers, AChaserPastTheLeftEdgeIsLostToItsGroup) {
    // A chaser starting the frame at -32 is lost and one at -31 stays. Losing it lowers the
    // leader's count and sets bit 0x01 in its flags, which later stops the last kill from paying
    // the bonus. It shows no sprite and makes no explosion.
    for (const int16_t x : {-32, -31}) {
        SCOPED_TRACE(x);
        pool_all_free(hm);
        leader(CHASER_LEADER, 3);
        const uint32_t o = put_obj(hm, 5, 0, chaser().x(fix(x)));
        ASSERT_TRUE(run_obj(GROUP_CRAFT_STATE_CHASER, o).done());
        const bool lost = x == -32;
        EXPECT_EQ(at(o).handler(), lost ? OBJ_DYING1 : GROUP_CRAFT_STATE_CHASER);
        EXPECT_EQ(at(LEADER).player_index(), lost ? 2 : 3);
        EXPECT_EQ(at(LEADER).flags(), lost ? 0x01 : 0x00);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), lost ? 0u : 1u);
        EXPECT_TRUE(live(3, EXPL_STATE_FLASH_SPREAD).empty());
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    }
}

TEST_F(Chasers, AChaserFiresOnceItsCountdownHasRunOut) {
    struct Case {
        const char* what;
        uint8_t countdown;
        bool player;
        int full;  // groups full from group 9 on
        size_t shots;
        uint8_t countdown_after;
        int aims;
    };
    // A countdown of 1 reaches zero and fires in the same frame, and one already at 0 stays there
    // until a player is in the window. Without a target no random number is drawn. With a target
    // but no free slot, the number is drawn and the countdown restarts at 8 although no shot
    // appears.
    const Case cases[] = {
        {"ready", 0, true, 0, 1, 8, 1},
        {"runs out this frame", 1, true, 0, 1, 8, 1},
        {"counting down", 2, true, 0, 0, 1, 0},
        {"nobody in the window", 0, false, 0, 0, 0, 0},
        {"group 9 full: the shot goes to group 10", 0, true, 1, 1, 8, 1},
        {"no room", 0, true, 2, 0, 8, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        if (k.full >= 1) fill_group(9);
        if (k.full == 2) fill_group(10);
        no_players();
        // Below it: from the fire point (153, 104 + 3) to its aim point (60 + 23, 150 + 15).
        if (k.player) player(0, 60, 150);
        leader(CHASER_LEADER, 3);
        const uint32_t o = put_obj(hm, 5, 0, chaser(270, fix(1)).aux(k.countdown));
        hm.put16(RAM_RNG3_SEED, 0x0555);
        ASSERT_TRUE(run_obj(GROUP_CRAFT_STATE_CHASER, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(g.aux(), k.countdown_after);
        // One draw turns the seed into seed * 5 + 1, here 0x0555 into 0x1AAA, so this proves that
        // exactly one number was drawn when it aimed and none otherwise.
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), k.aims ? 0x0555 * 5 + 1 : 0x0555);
        const std::vector<uint32_t> shots = k.full == 2 ? std::vector<uint32_t>{} : live(k.full ? 10 : 9, SHOT_STATE_LAUNCHED);
        ASSERT_EQ(shots.size(), k.shots);
        if (shots.empty()) continue;
        const GameObj s = at(shots[0]);
        // The shot is placed from the chaser's position after this frame's move, so the offset is
        // measured from the object read back and not from (150, 100).
        EXPECT_EQ(s.x(), g.x() + fix(15));
        EXPECT_EQ(s.y(), g.y() + fix(17));
        EXPECT_EQ(hm.ram16(shots[0] + 88), uint16_t(g.speed()));
        EXPECT_EQ(hm.ram16(shots[0] + 16), 0);
    }
}

TEST_F(Chasers, EveryWayAChaserEndsCountsItOffAndOnlyTheLastOfAnUnbrokenGroupPaysTheBonus) {
    struct Case {
        const char* what;
        bool destroyed, cleared, vortex;
        uint8_t outstanding, leader_flags;
        // The first score is player 1's, who made the hit; the second belongs to the player named
        // by RAM_SCORING_PLAYER, who is paid when the vortex takes the craft.
        uint32_t hitter_score, scoring_score;
        bool popup, item, blast, pulled;
        bool group3_full = false;  // the explosion goes to group 4
    };
    // A kill is worth 400 and the group bonus 4000, so the last one pays 4400. The bonus needs a
    // count of 1, clear leader flags and a stage that is not clearing. While the stage clears a
    // shot chaser still pays 400 but drops nothing, and clearing wins over the vortex: the chaser
    // explodes and pays nothing.
    const Case cases[] = {
        {"shot, others left", true, false, false, 3, 0, 400, 0, false, true, true, false},
        {"shot, group 3 full", true, false, false, 3, 0, 400, 0, false, true, true, false, true},
        {"shot last", true, false, false, 1, 0, 4400, 0, true, true, true, false},
        {"shot last after a loss", true, false, false, 1, 1, 400, 0, false, true, true, false},
        {"shot as the stage clears", true, true, false, 1, 0, 400, 0, false, false, true, false},
        {"cleared", false, true, false, 1, 0, 0, 0, false, false, true, false},
        {"pulled in, others left", false, false, true, 3, 0, 0, 400, false, true, false, true},
        {"pulled in last", false, false, true, 1, 0, 0, 4400, true, true, false, true},
        {"pulled in as the stage clears", false, true, true, 1, 0, 0, 0, false, false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(-300).pixel_y(-300).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        // Player 2 is out of play yet is the scoring player, so vortex points landing there show
        // that the stored record decides who is paid, not who is in play.
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        if (k.group3_full) fill_group(3);
        flags(k.cleared ? 0x20 : 0);
        vortex(k.vortex);
        leader(CHASER_LEADER, k.outstanding, k.leader_flags);
        const uint32_t o = put_obj(hm, 5, 0, chaser(270, fix(3)).item(4).colour(0x40).base_colour(0x21));
        if (k.destroyed) {
            GameObj g = at(o);
            g.hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).write(hm, o);
        }
        ASSERT_TRUE(run_obj(GROUP_CRAFT_STATE_CHASER, o).done());
        EXPECT_EQ(score(0), k.hitter_score);
        EXPECT_EQ(score(1), k.scoring_score);
        EXPECT_EQ(at(LEADER).player_index(), uint8_t(k.outstanding - 1));
        const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM),
                                    blasts = live(k.group3_full ? 4 : 3, EXPL_STATE_FLASH_SPREAD);
        ASSERT_EQ(popups.size(), k.popup ? 1u : 0u);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        if (k.blast) {
            // The blast lies 15 across and 17 down from the chaser's starting position, fraction
            // included. With the speed below still 3, this shows that a destroyed chaser ends
            // before it moves or brakes in that frame.
            EXPECT_EQ(at(blasts[0]).x(), fix(165) | 0x0800);
            EXPECT_EQ(at(blasts[0]).y(), fix(117));
            EXPECT_EQ(hm.ram16(blasts[0] + 88), 270);
            EXPECT_EQ(hm.ram16(blasts[0] + 96), 3);
        }
        ASSERT_EQ(items.size(), k.item ? 1u : 0u);
        if (k.item) {
            // With the bonus the parameter is 0x0F04, without it plain 4: the upper bytes stay
            // zero when no bonus was paid.
            EXPECT_EQ(at(items[0]).param(), ((k.popup ? 4000u : 0u) & 0xFFFFFF00) | 4);
        }
        if (k.pulled) {
            EXPECT_TRUE(pulled_in(o));
            EXPECT_EQ(at(o).colour(), 0x21);
            // Braking (player 1 is above) to speed 1: a step of 2.5 pixels down.
            const std::vector<uint16_t> tiles = tiles_from(SPRITE_FIRST);
            ASSERT_FALSE(tiles.empty());
            EXPECT_EQ(tiles.front(), 0x600 + quarter(Angle360(&ctx, 1, -2))) << "drawn before it was caught";
        } else {
            EXPECT_EQ(at(o).handler(), OBJ_DYING1);
        }
    }
}

// ---- the heavy craft ----------------------------------------------------------------------

TEST_F(Chasers, TheHeavyCraftsParentEndsOnceItsCountIsZero) {
    // The parent never lowers the count itself. It keeps its state while a craft is outstanding,
    // and the craft take themselves off the count as they end.
    for (const uint8_t n : {0, 1}) {
        leader(PARENT_STATE, n);
        ASSERT_TRUE(run_obj(PARENT_STATE, LEADER).done());
        EXPECT_EQ(at(LEADER).handler(), n ? PARENT_STATE : OBJ_DYING1);
    }
}

TEST_F(Chasers, AHeavyCraftStartsTheScriptItsIndexNames) {
    for (const uint16_t index : {0, 3}) {
        SCOPED_TRACE(index);
        pool_all_free(hm);
        // The script index arrives in the upper word of the frame field, so the start must read it
        // before the animation list puts a real frame pointer there. Index 3 selects the fourth
        // pointer, 0x0E08C0.
        const uint32_t o = put_obj(hm, 5, 2, GameObj{}.handler(HEAVY_START).item(3).frame(uint32_t(index) << 16).x(fix(320))
                                                 .y(fix(60)).flags(0x01).coll_flags(0x0A));
        ASSERT_TRUE(run_obj(HEAVY_START, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(g.handler(), GROUP_CRAFT_STATE_HEAVY);
        EXPECT_EQ(g.script(), SCRIPTS + 0x40 * index);
        EXPECT_EQ(g.hp(), fix(7));
        EXPECT_EQ(g.pos_x(), fix(320));
        EXPECT_EQ(g.pos_y(), fix(60));
        EXPECT_EQ(g.param(), work_block(5, 2));
        EXPECT_EQ(hm.ram32(work_block(5, 2) + 8), 5u << 16);
        EXPECT_EQ(g.colour(), item_colour(3));
        EXPECT_EQ(g.base_colour(), item_colour(3));
        EXPECT_EQ(sub(g), 1);
        // The start leaves the step marked as done, which makes the first running frame fetch the
        // script's first operation.
        EXPECT_EQ(g.flags(), OBJ_STEP_DONE | OBJ_OFFSCREEN_CHECK);
        EXPECT_EQ(g.behaviour(), HEAVY_LIST);
        EXPECT_EQ(g.frame(), frame(5));
        EXPECT_EQ(g.coll_flags(), 0x04);
    }
}

TEST_F(Chasers, AHeavyCraftHoldsItsScriptWhileAPlayerIsNearHorizontally) {
    struct Case {
        const char* what;
        // Zero stands for a player out of play, so no case can place one at x = 0.
        int16_t p1x, p2x;  // 0: out of play
        bool held;
    };
    // Near: |150 - x - 1| at most 150, so x in -1..299.
    const Case cases[] = {
        {"nobody", 0, 0, false},        {"player 1 at the far left", -1, 0, true},
        {"player 1 too far left", -2, 0, false}, {"player 1 at the far right", 299, 0, true},
        {"player 1 too far right", 300, 0, false}, {"player 2 near", 0, 100, true},
        {"player 1 far, player 2 near", 400, 100, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        no_players();
        // The players are 500 above or below, which shows that height plays no part in holding the
        // script.
        if (k.p1x) player(0, k.p1x, 500);
        if (k.p2x) player(1, k.p2x, -500);
        leader(PARENT_STATE, 2);
        // Its wait ends this frame.
        const uint32_t o = put_obj(hm, 5, 0, heavy(1, 1));
        ASSERT_TRUE(run_obj(GROUP_CRAFT_STATE_HEAVY, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(g.move_count(), 0);
        // Holding works by clearing the step bit again after the wait has run out. With the bit
        // clear the next operation is not fetched, so the script stands still at a count of 0.
        EXPECT_EQ(g.flags(), OBJ_OFFSCREEN_CHECK | (k.held ? 0 : OBJ_STEP_DONE)) << "only the step bit taken back";
        EXPECT_EQ(sub(g), 1);
    }
    // In the other states nobody holds it.
    player(0, 100, 500);
    // The player at 100 is well within reach, but in state 5 the finished step keeps its bit.
    const uint32_t o = put_obj(hm, 5, 0, heavy(5, 1));
    ASSERT_TRUE(run_obj(GROUP_CRAFT_STATE_HEAVY, o).done());
    EXPECT_TRUE(at(o).flags() & OBJ_STEP_DONE);
    // A finished step is followed by the next one, which is not finished in the same frame.
    const uint32_t next = put_obj(hm, 5, 1, heavy(5).flags(OBJ_STEP_DONE | OBJ_OFFSCREEN_CHECK).script(SCRIPTS));
    ASSERT_TRUE(run_obj(GROUP_CRAFT_STATE_HEAVY, next).done());
    EXPECT_FALSE(at(next).flags() & OBJ_STEP_DONE);
    EXPECT_EQ(at(next).move_count(), 3999);
}

TEST_F(Chasers, AHeavyCraftFiresLeftOnItsShotCueAndChangesAnimationOnItsOtherCue) {
    struct Case {
        const char* what;
        // For a heavy craft the player_index byte is a shot request, not a count of craft as it is
        // in the leader.
        uint8_t state, request;
        int full;  // groups full from group 9 on
        bool shot;
        uint8_t state_after;
        uint32_t list_after;
    };
    // State 2 fires only on a request, and takes the request even if both shot groups are full.
    // State 3 switches to the cue list once and moves on to state 5, where the list is left alone.
    // Requests are ignored outside state 2.
    const Case cases[] = {
        {"shot cue with a request", 2, 1, 0, true, 2, HEAVY_LIST},
        {"shot cue, nothing asked", 2, 0, 0, false, 2, HEAVY_LIST},
        {"shot cue, group 9 full", 2, 1, 1, true, 2, HEAVY_LIST},
        {"shot cue, no room", 2, 1, 2, false, 2, HEAVY_LIST},
        {"animation cue", 3, 1, 0, false, 5, GROUP_CRAFT_HEAVY_CUE_LIST},
        {"after the cue", 5, 1, 0, false, 5, HEAVY_LIST},
        {"ended", 0, 1, 0, false, 0, HEAVY_LIST},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        if (k.full >= 1) fill_group(9);
        if (k.full == 2) fill_group(10);
        leader(PARENT_STATE, 2);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const uint32_t o = put_obj(hm, 5, 0, heavy(k.state).player_index(k.request));
        ASSERT_TRUE(run_obj(GROUP_CRAFT_STATE_HEAVY, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(sub(g), k.state_after);
        EXPECT_EQ(g.player_index(), k.state == 2 ? 0 : k.request) << "the request taken";
        EXPECT_EQ(g.behaviour(), k.list_after);
        // Tile 0x606 in the cue's own frame shows that the list is changed before the craft is
        // drawn.
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{uint16_t(k.list_after == GROUP_CRAFT_HEAVY_CUE_LIST ? 0x606 : 0x605)});
        const std::vector<uint32_t> shots = k.full == 2 ? std::vector<uint32_t>{} : live(k.full ? 10 : 9, CHARGED_STATE_START_FAST);
        ASSERT_EQ(shots.size(), k.shot ? 1u : 0u);
        if (k.shot) {
            EXPECT_EQ(at(shots[0]).parent(), o);
            EXPECT_EQ(hm.ram16(shots[0] + 16), 16);
            EXPECT_EQ(hm.ram16(shots[0] + 54), 20);
        }
    }
}

TEST_F(Chasers, AHeavyCraftMovesByItsScriptWithoutTurningToHome) {
    constexpr uint16_t OP_HOME = 15;
    // A player in play gives the homing operation a target, so an unchanged heading is not just
    // the result of having no one to home on.
    player(0, 10, 10);
    leader(PARENT_STATE, 2);
    hm.put32(RAM_SCROLL_VEL_Y, 0x2000);
    hm.put32(RAM_SCROLL_VEL_Y - 4, 0x00020000);  // the x scroll, which the craft leaves alone
    const uint32_t o = put_obj(hm, 5, 0, heavy(5).move_op(uint8_t(OP_HOME)).move_count(5).colour(0x40).base_colour(0x21).hit_by(0));
    ASSERT_TRUE(run_obj(GROUP_CRAFT_STATE_HEAVY, o).done());
    const GameObj g = at(o);
    EXPECT_EQ(g.colour(), 0x21) << "unhit: its base colour";
    EXPECT_EQ(g.heading(), int32_t(200u << 16)) << "a homing block of zeros cannot turn it";
    EXPECT_EQ(g.pos_x(), fix(150) + 4 * motion_step_entry(200));
    // Speed 4 multiplies the table's entry for each axis. Heading 200 gives x, and y comes from
    // the same table 90 entries further on, at 290. The y scroll of an eighth of a pixel is then
    // taken off.
    EXPECT_EQ(g.pos_y(), fix(100) - 0x2000 + 4 * motion_step_entry(290));
    EXPECT_EQ(g.x(), g.pos_x());
    EXPECT_EQ(g.y(), g.pos_y());
    EXPECT_EQ(g.move_count(), 4);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{o});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{o});
}

TEST_F(Chasers, AHeavyCraftLeavingTheScreenCancelsTheBonus) {
    // The last x still allowed is -64. Only pos_x is set here and x stays at 150, so leaving the
    // screen is decided by the script's position.
    for (const int16_t x : {-65, -64}) {
        SCOPED_TRACE(x);
        pool_all_free(hm);
        leader(PARENT_STATE, 3);
        const uint32_t o = put_obj(hm, 5, 0, heavy(1).pos_x(fix(x)));
        ASSERT_TRUE(run_obj(GROUP_CRAFT_STATE_HEAVY, o).done());
        const bool gone = x < -64;
        EXPECT_EQ(at(o).handler(), gone ? OBJ_DYING1 : GROUP_CRAFT_STATE_HEAVY);
        EXPECT_EQ(sub(at(o)), gone ? 0 : 1);
        EXPECT_EQ(at(LEADER).player_index(), gone ? 2 : 3);
        EXPECT_EQ(at(LEADER).flags(), gone ? 0x01 : 0x00);
    }
}

TEST_F(Chasers, EveryWayAHeavyCraftEndsCountsItOffAndOnlyTheLastOfAnUnbrokenGroupPaysTheBonus) {
    struct Case {
        const char* what;
        bool destroyed, cleared, vortex;
        uint8_t outstanding, leader_flags;
        uint32_t hitter_score, scoring_score;
        bool popup, item, blast, pulled;
        bool group3_full = false;  // the explosion goes to group 4
    };
    // A kill is worth 4000 and the group bonus 40000, so the last one pays 44000. When the vortex
    // and the clearing stage coincide, this craft differs from the chaser: the scoring player
    // still gets 4000, but there is no explosion and no item, and the craft simply ends.
    const Case cases[] = {
        {"shot, others left", true, false, false, 2, 0, 4000, 0, false, true, true, false},
        {"shot, group 3 full", true, false, false, 2, 0, 4000, 0, false, true, true, false, true},
        {"shot last", true, false, false, 1, 0, 44000, 0, true, true, true, false},
        {"shot last after an escape", true, false, false, 1, 1, 4000, 0, false, true, true, false},
        {"cleared", false, true, false, 1, 0, 0, 0, false, false, true, false},
        {"pulled in, others left", false, false, true, 2, 0, 0, 4000, false, true, false, true},
        {"pulled in last", false, false, true, 1, 0, 0, 44000, true, true, false, true},
        {"pulled in as the stage clears", false, true, true, 1, 0, 0, 4000, false, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(-300).pixel_y(-300).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        if (k.group3_full) fill_group(3);
        flags(k.cleared ? 0x20 : 0);
        vortex(k.vortex);
        leader(PARENT_STATE, k.outstanding, k.leader_flags);
        const uint32_t o = put_obj(hm, 5, 0, heavy(3).item(4).colour(0x40).base_colour(0x21));
        if (k.destroyed) {
            GameObj g = at(o);
            g.hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).write(hm, o);
        }
        ASSERT_TRUE(run_obj(GROUP_CRAFT_STATE_HEAVY, o).done());
        EXPECT_EQ(score(0), k.hitter_score);
        EXPECT_EQ(score(1), k.scoring_score);
        EXPECT_EQ(at(LEADER).player_index(), uint8_t(k.outstanding - 1));
        EXPECT_EQ(sub(at(o)), 0) << "ended";
        const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM),
                                    blasts = live(k.group3_full ? 4 : 3, EXPL_STATE_FLASH_SPREAD);
        ASSERT_EQ(popups.size(), k.popup ? 1u : 0u);
        if (k.popup) {
            EXPECT_EQ(at(popups[0]).param(), 40000u);
        }
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        if (k.blast) {
            EXPECT_EQ(at(blasts[0]).x(), fix(172));
            EXPECT_EQ(at(blasts[0]).y(), fix(116));
            // These are the craft's own heading of 200 and whole speed of 4, handed on to the
            // explosion as the chaser does.
            EXPECT_EQ(hm.ram16(blasts[0] + 88), 200);
            EXPECT_EQ(hm.ram16(blasts[0] + 96), 4);
        }
        ASSERT_EQ(items.size(), k.item ? 1u : 0u);
        if (k.item) {
            // 40000 is 0x9C40, so with the bonus the parameter is 0x9C04; without it, it is plain
            // 4.
            EXPECT_EQ(at(items[0]).param(), ((k.popup ? 40000u : 0u) & 0xFFFFFF00) | 4);
        }
        if (k.pulled) {
            EXPECT_TRUE(pulled_in(o));
        } else {
            EXPECT_EQ(at(o).handler(), OBJ_DYING1);
        }
    }
}

TEST_F(Chasers, AHeavyCraftDeclinesOnAnUnknownScriptOperation) {
    leader(PARENT_STATE, 2);
    // This address is also that of the fixture's fifth script, which is overwritten here. The
    // craft below is pointed at it directly, so the script table plays no part.
    constexpr uint32_t BAD_SCRIPT = 0x0E0900;
    put_script(hm, BAD_SCRIPT, {{29, 0}});
    EXPECT_TRUE(declined_clean(
        run_obj(GROUP_CRAFT_STATE_HEAVY, put_obj(hm, 5, 0, heavy(1).flags(OBJ_STEP_DONE | OBJ_OFFSCREEN_CHECK).script(BAD_SCRIPT)))));
    // Here the unknown operation is already the current one, whereas above it is fetched from the
    // script because the last step was done. Both ways must decline.
    EXPECT_TRUE(declined_clean(run_obj(GROUP_CRAFT_STATE_HEAVY, put_obj(hm, 5, 0, heavy(1).move_op(29)))));
}

// The frame a chaser or a heavy craft shows, too large for the sprite list,
// declines its frame with nothing written; nothing else does besides the
// heavy craft's script.
TEST_F(Chasers, AFrameTooLargeForTheSpriteListDeclinesTheFrame) {
    for (const uint32_t state : {GROUP_CRAFT_STATE_CHASER, GROUP_CRAFT_STATE_HEAVY}) {
        SCOPED_TRACE(hex(state));
        // The scene is rebuilt from nothing for each run, so the second run differs from the first
        // only in the frame record changed in between.
        const auto run = [&] {
            pool_all_free(hm);
            no_players();
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            put_coll_list(hm, COLL_TARGETS, {});
            put_coll_list(hm, COLL_HAZARDS, {});
            if (state == GROUP_CRAFT_STATE_CHASER) {
                leader(CHASER_LEADER, 3);
                return run_obj(state, put_obj(hm, 5, 0, chaser()));
            }
            leader(PARENT_STATE, 2);
            return run_obj(state, put_obj(hm, 5, 0, heavy(1)));
        };
        ASSERT_TRUE(run().done());
        ASSERT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
        // The frame is read back after the good run because the chaser picks it by tilt, so it
        // need not be the frame(0) it was built with.
        const uint32_t shown = at(obj_addr(5, 0)).frame();
        std::vector<uint8_t> record;
        for (uint32_t i = 0; i < 8; i++) record.push_back(hm.rom.at(shown + i));
        hm.poke_rom32(shown, 0x00000003);  // a grid of 0 rows reads as 65536 of them
        EXPECT_TRUE(declined_clean(run()));
        // The record is put back so that the next state finds the fixture's frames intact.
        for (uint32_t i = 0; i < 8; i++) hm.poke_rom8(shown + i, record[i]);
    }
}

TEST_F(Chasers, TheFamilysRowsAreObjectRowsOfItsSubsystem) {
    expect_obj_rows({CHASER_START, GROUP_CRAFT_STATE_CHASER, PARENT_STATE, HEAVY_START, GROUP_CRAFT_STATE_HEAVY}, 9);
}

}  // namespace

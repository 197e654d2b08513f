// The rammer formation of enemy type 54 and the leader 0x109FAA through
// their rows: the formation from the dispatcher to its bonus, both leaders'
// counts and placing, the craft's ramming slides, its fire off the world
// position, the loss past the left edge and every way a craft ends.
#include <set>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/enemies/stage_enemies_3/obj_109AEC.h"
#include "game/enemies/stage_enemies_3/obj_10B83E.h"
#include "game/objects/obj_0CC11C.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

// Tests a leader that spawns crafts on a countdown, a second leader that spawns chasers, and the
// ramming craft itself, by running their handlers on records placed in the object pool. The leader
// holds the state its crafts share: how many are still to spawn, how many are outstanding, and a
// flag set when one is lost. A craft reads the players' positions to choose between sliding at one
// and following its script with aimed fire. When it ends it counts itself off at the leader, and
// the last of an unbroken formation pays the bonus.
constexpr uint32_t LEADER_STATE = 0x109AEC;
constexpr uint32_t CHASER_LEADER = 0x109FAA, CHASER_START = 0x10A024;
constexpr uint32_t VORTEX_STATES[] = {COLL_STATE_VORTEX, COLL_STATE_VORTEX_END};
constexpr uint32_t EVENT = 0x40C2C4, EVENT_REC = EVENT + 2;

constexpr uint32_t FRAMES = 0x0E0000, FIRE_POINT = 0x0E0400;
// Frame records lie 8 bytes apart, so frame(1) is 0x0E0008.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

constexpr uint32_t LEADER = obj_addr(7, 0);

class Rammers : public GroundTest {
protected:
    Rammers() {
        for (uint32_t i = 0; i < 4; i++) put_tile_frame(hm, frame(i), uint16_t(0x500 + i));
        // The fire point is 4 right and 2 down of the craft; the unequal offsets would show up if
        // x and y were swapped.
        hm.poke_rom16(FIRE_POINT, 4);
        hm.poke_rom16(FIRE_POINT + 2, 2);
        // Only word 1 holds a usable chance. At 300 it lies above every random byte, so a ready
        // craft fires on any draw; -1000 would never let it fire.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t i) { return uint16_t(i == 1 ? 300 : -1000); });
        rom_words(hm, ROM_RANK_COUNTS, 32, [](uint32_t i) { return uint16_t(i == 1 ? 2 : 9); });
        // A rank byte of 15 has to select word 1 of both tables, 15 / 8 rounded down. Any other
        // word would give 9 and a formation of 17 instead of 10.
        hm.put8(RAM_RANK_BYTE, 8 + 7);
        put_mover(hm, STEALING_LEADER_RECORD, {.hp = 1});
        // The four pair values differ so that a read of the wrong one shows. Of the fire delay
        // 0x0A07 the tests expect the low byte, 7, as the reloaded countdown.
        put_mover(hm, RAMMER_RECORD, {.hp = 2, .aim_min = 0, .aim_max = 300, .fire_bias = 0, .fire_delay = 0x0A07,
                                  .pair_values = {1, 2, 3, 4}});
        // A wait of 4000 frames outlasts the tests, and its count tells whether the script
        // advanced: 3999 after a step, 4000 when frozen.
        put_script(hm, RAMMER_SCRIPT, {{OP_WAIT, frames_operand(4000)}});
        put_behaviour(hm, RAMMER_LIST, {{9, 0x0031, frame(1), FIRE_POINT}}, 0);
        no_players();
    }
    // Lives of -1 put a player out of play, while 0 lives still count as in play. With nobody in
    // play a craft neither rams nor aims.
    void no_players() {
        put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    }
    void player(uint32_t n, int16_t x, int16_t y) {
        put_player(hm, n, PlayerRec{}.lives(0).score(0).pixel_x(x).pixel_y(y));
    }
    // The counter holds the crafts still to spawn, player_index those outstanding and aux the
    // frames to the next spawn. The position has a fraction in both axes so that a copy of the
    // whole pixels alone would show.
    void leader(uint32_t state, uint8_t to_spawn, uint8_t outstanding, uint8_t countdown = 1, uint8_t flags = 0) {
        put_obj(hm, 7, 0, GameObj{}.handler(state).counter(to_spawn).player_index(outstanding).aux(countdown)
                              .flags(flags).item(6).pos_x(fix(210) | 0x1111).pos_y(fix(70) | 0x2222));
    }
    // A craft flying at world (150, 100), last drawn at (140, 90).
    GameObj craft() const {
        // World and drawn positions differ by 10 in each axis, so a test can tell which one the
        // code used. The fire countdown of 5 keeps the craft from shooting unless a test lowers
        // it, and heading and speed carry fractions that the blast has to drop.
        return formation_member(RAMMER_STATE_MAIN, LEADER, 150, 100, frame(1), FIRE_POINT, RAMMER_LIST)
            .x(fix(140))
            .y(fix(90))
            .hp(1)
            .aux(5)
            .move_op(OP_WAIT)
            .move_count(4000)
            .heading(int32_t(200u << 16 | 0x1234))
            .move_speed(3 << 16 | 0x5678);
    }
    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    void flags(uint8_t v) { hm.put8(RAM_GAME_FLAGS, v); }
    void vortex(bool on) { hm.put8(RAM_BOMB_STATE, on ? 0x02 : 0); }
};

// ---- the formation from the dispatcher on -----------------------------------------------

TEST_F(Rammers, AFormationComesInThirtyFramesApartAtRandomHeightsAndItsLastCraftPaysTheBonus) {
    hm.put16(EVENT_REC, 250);
    hm.put16(EVENT_REC + 2, 60);
    hm.put8(EVENT_REC + 4, 5);
    // Byte 4 of the event record is the item that the last craft will carry, and byte 5 is the
    // enemy type.
    hm.put8(EVENT_REC + 5, 54);
    hm.put16(RAM_RNG3_SEED, 0x1357);
    put_obj(hm, 7, 0, GameObj{}.handler(DISP_STATE).parent(EVENT_REC).param(EVENT_REC));
    // The dispatcher's row turns its own record into the leader, so the same slot is watched from
    // here on.
    ASSERT_TRUE(run_obj(DISP_STATE, LEADER).done());
    ASSERT_EQ(at(LEADER).handler(), LEADER_STATE);
    ASSERT_EQ(at(LEADER).counter(), 10) << "8 + the rank word";

    const std::set<uint32_t> states{LEADER_STATE, RAMMER_STATE_START, RAMMER_STATE_MAIN};
    std::vector<int> spawn_frames;
    std::vector<int16_t> heights;
    // A copy of the generator that steps once per spawn. It matches only while nothing else draws,
    // which holds because with no player in play the crafts do not aim.
    uint16_t seed = 0x1357;
    for (int n = 1; n <= 271; n++) {
        const std::vector<uint32_t> before = live_in(5, RAMMER_STATE_START);
        ASSERT_TRUE(run_frame(states).declined.empty()) << n;
        for (const uint32_t s : live_in(5, RAMMER_STATE_START)) {
            if (std::find(before.begin(), before.end(), s) != before.end()) continue;
            spawn_frames.push_back(n);
            seed = uint16_t(seed * 5 + 1);
            const uint8_t r = uint8_t(seed >> 8);
            // The first seed, 0x1357 x 5 + 1, is 0x60B4 with byte 0x60, which gives 5 + 96 + 32 =
            // 133. The largest sum is 5 + 127 + 63 = 195.
            EXPECT_EQ(at(s).y(), fix(5 + (r & 0x7F) + (r & 0x3F))) << n;
            EXPECT_EQ(at(s).x(), fix(320));
            heights.push_back(at(s).pixel_y());
        }
    }
    // Ten crafts at 30-frame gaps end at 1 + 9 x 30 = 271, which is why the loop stops there.
    EXPECT_EQ(spawn_frames, (std::vector<int>{1, 31, 61, 91, 121, 151, 181, 211, 241, 271}));
    for (const int16_t h : heights) EXPECT_TRUE(h >= 5 && h <= 195) << h;

    std::vector<uint32_t> crafts = live_in(5, RAMMER_STATE_MAIN);
    const std::vector<uint32_t> last = live_in(5, RAMMER_STATE_START);
    ASSERT_EQ(crafts.size(), 9u);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(at(last[0]).item(), 5) << "the dispatcher's item, for the last";
    // The tenth craft has only just been spawned, and needs one more frame to run its start row
    // and reach the main state with the others.
    ASSERT_TRUE(run_frame(states).declined.empty());
    crafts = live_in(5, RAMMER_STATE_MAIN);
    ASSERT_EQ(crafts.size(), 10u);

    put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(-300).pixel_y(-300).score(0));
    for (const uint32_t c : crafts) {
        GameObj g = at(c);
        // All ten are destroyed in one frame, so the outstanding count falls from 10 to 0 within
        // it and only the craft that reaches 0 may pay.
        g.hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).write(hm, c);
    }
    ASSERT_TRUE(run_frame(states).declined.empty());
    // Ten crafts at 300 each plus one bonus of 3000 make 6000.
    EXPECT_EQ(score(0), 10 * 300u + 3000u);
    EXPECT_EQ(live(3, EXPL_STATE_DESTROYED_SPREAD).size(), 10u);
    const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(at(popups[0]).param(), 3000u);
    ASSERT_EQ(items.size(), 1u);
    // The item number replaces the low byte of the bonus value: 3000 is 0xBB8, so the param is
    // 0xB05.
    EXPECT_EQ(at(items[0]).param(), (3000u & 0xFFFFFF00) | 5) << "the bonus value, not the popup";
    EXPECT_EQ(at(LEADER).handler(), OBJ_DYING1);
}

// ---- the leaders ---------------------------------------------------------------------------

TEST_F(Rammers, BothLeadersSpawnOnTheirCountdownAndEndWhenNoneIsLeft) {
    struct Case {
        const char* what;
        uint32_t state;
        uint8_t to_spawn, outstanding, countdown;
        // Stage cleared. The leader then ends before it touches its counts, so the three values
        // after are those it began with.
        bool clear;
        int full;  // groups full from group 5 on
        bool ends;
        // -1 means that nothing was spawned, 0 a craft without an item, and 6 the leader's own
        // item, which goes to the craft spawned when one is left.
        int spawned_item;
        // A refused spawn takes one off both counts, 3 to 2 and 5 to 4: a craft that never existed
        // can't count itself off later, and the formation would wait for it.
        uint8_t to_spawn_after, outstanding_after, countdown_after;
    };
    const Case cases[] = {
        {"54 waits", LEADER_STATE, 3, 5, 2, false, 0, false, -1, 3, 5, 1},
        {"54 spawns, 30 frames on", LEADER_STATE, 3, 5, 1, false, 0, false, 0, 2, 5, 30},
        {"54 the last carries the item", LEADER_STATE, 1, 5, 1, false, 0, false, 6, 0, 5, 30},
        {"54 cleared", LEADER_STATE, 3, 5, 1, true, 0, true, -1, 3, 5, 1},
        {"54 group 5 full: in group 6", LEADER_STATE, 3, 5, 1, false, 1, false, 0, 2, 5, 30},
        {"54 refused", LEADER_STATE, 3, 5, 1, false, 2, false, -1, 2, 4, 30},
        {"chasers: spawns, 20 frames on", CHASER_LEADER, 3, 5, 1, false, 0, false, 0, 2, 5, 20},
        {"chasers: the last carries the item", CHASER_LEADER, 1, 5, 1, false, 0, false, 6, 0, 5, 20},
        {"chasers: all out, waits", CHASER_LEADER, 0, 2, 1, false, 0, false, -1, 0, 2, 1},
        {"chasers: none left", CHASER_LEADER, 0, 0, 1, false, 0, true, -1, 0, 0, 1},
        {"chasers: cleared", CHASER_LEADER, 3, 5, 1, true, 0, true, -1, 3, 5, 1},
        {"chasers: group 5 full, in group 6", CHASER_LEADER, 3, 5, 1, false, 1, false, 0, 2, 5, 20},
        {"chasers: refused", CHASER_LEADER, 3, 5, 1, false, 2, false, -1, 2, 4, 20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        if (k.full >= 1) fill_group(5);
        if (k.full == 2) fill_group(6);
        flags(k.clear ? 0x20 : 0);
        leader(k.state, k.to_spawn, k.outstanding, k.countdown);
        // Records left with a y fraction: a rammer enters on a whole pixel.
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
            // Offset 24 is the y position. A spawn that wrote only the whole pixels would leave
            // 0x5A5A in the low half and fail the comparison with fix(15).
            hm.put32(obj_addr(5, s) + 24, 0x00005A5A);
            hm.put32(obj_addr(6, s) + 24, 0x00005A5A);
        }
        hm.put16(RAM_RNG3_SEED, 0x0100);
        ASSERT_TRUE(run_obj(k.state, LEADER).done());
        const GameObj l = at(LEADER);
        EXPECT_EQ(l.handler(), k.ends ? OBJ_DYING1 : k.state);
        EXPECT_EQ(l.counter(), k.to_spawn_after);
        EXPECT_EQ(l.player_index(), k.outstanding_after);
        EXPECT_EQ(l.aux(), k.countdown_after);
        const bool chasers = k.state == CHASER_LEADER;
        const std::vector<uint32_t> spawned =
            k.full == 2 ? std::vector<uint32_t>{} : live(k.full ? 6 : 5, chasers ? CHASER_START : RAMMER_STATE_START);
        ASSERT_EQ(spawned.size(), k.spawned_item < 0 ? 0u : 1u);
        if (spawned.empty()) continue;
        const GameObj c = at(spawned[0]);
        EXPECT_EQ(c.param(), 0u) << "spawned with argument 0";
        EXPECT_EQ(c.item(), k.spawned_item);
        EXPECT_EQ(c.parent(), LEADER);
        if (chasers) {
            EXPECT_EQ(c.x(), fix(210) | 0x1111) << "at the leader's position";
            EXPECT_EQ(c.y(), fix(70) | 0x2222);
            // The chasers take the leader's position as it is, so the seed must not have moved.
            EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), 0x0100);
        } else {
            // The draw 0x0100 x 5 + 1 = 0x0501: byte 5, 5 + 5 + 5.
            EXPECT_EQ(c.x(), fix(320));
            EXPECT_EQ(c.y(), fix(15));
        }
    }
}

// ---- the craft -----------------------------------------------------------------------------

TEST_F(Rammers, ACraftStartsFromItsRecordWithoutTheOffScreenTest) {
    // The old flag bits are there to be overwritten: 0x0A and the expected 0x04 share no bit. At x
    // 320 the craft stands where the leader places it, and it must not be dropped there.
    const uint32_t o = put_obj(hm, 5, 3, GameObj{}.handler(RAMMER_STATE_START).item(2).x(fix(320)).y(fix(77)).flags(0x01).coll_flags(0x0A));
    ASSERT_TRUE(run_obj(RAMMER_STATE_START, o).done());
    const GameObj g = at(o);
    EXPECT_EQ(g.handler(), RAMMER_STATE_MAIN);
    EXPECT_EQ(g.hp(), fix(2));
    EXPECT_EQ(g.pos_x(), fix(320));
    EXPECT_EQ(g.pos_y(), fix(77));
    EXPECT_EQ(g.param(), work_block(5, 3));
    // The third pair value, 3, ends up in the high half of the long at offset 24 of the work
    // block.
    EXPECT_EQ(hm.ram32(work_block(5, 3) + 24), 3u << 16);
    EXPECT_EQ(g.colour(), item_colour(2));
    EXPECT_EQ(g.base_colour(), item_colour(2));
    EXPECT_EQ(g.script(), RAMMER_SCRIPT);
    // With this flag set, the first main step reads an operation from the start of the script.
    EXPECT_EQ(g.flags(), OBJ_STEP_DONE);
    EXPECT_EQ(g.behaviour(), RAMMER_LIST);
    // The first entry of the animation list is loaded in the start step, so the craft has a frame
    // to show before its main row runs.
    EXPECT_EQ(g.frame(), frame(1));
    EXPECT_EQ(g.coll_flags(), 0x04);
}

TEST_F(Rammers, ACraftLinedUpWithAPlayerSlidesTowardItAndFreezesItsScript) {
    struct Case {
        const char* what;
        int16_t p1x, p1y, p2x, p2y;  // x 0: out of play
        int16_t x_after, y_after;
        int16_t scroll_y = 0;  // the scroll's y velocity, whole pixels
        bool p1_out = false;   // player 1 where it stands but out of lives
    };
    // The craft is at world (150, 100): level is within 10 of y + 1, close within 25 of x - 7.
    const Case cases[] = {
        {"level, player to the left", 100, 101, 0, 0, 148, 100},
        {"level, player to the right", 200, 101, 0, 0, 152, 100},
        {"level, exactly on its line", 143, 91, 0, 0, 148, 100},
        {"level at the lower edge", -300, 111, 0, 0, 148, 100},
        {"close, player below", 130, 150, 0, 0, 150, 102},
        {"close, player above", 118, 50, 0, 0, 150, 98},
        {"close at the right edge, just below level", 168, 112, 0, 0, 150, 102},
        {"player 2 level", 0, 0, 200, 95, 152, 100},
        {"player 1 close before player 2 level", 130, 150, 200, 95, 150, 102},
        {"player 1 out of play is skipped", 0, 0, 130, 50, 150, 98},
        {"player 1 level but out of lives is skipped", 100, 101, 130, 50, 150, 98, 0, true},
        {"player 1 out of line, player 2 level", 300, 300, 200, 95, 152, 100},
        // The scroll moves it to y 103 before the test: level only from there.
        {"level once the scroll has moved it", 100, 114, 0, 0, 148, 103, -3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        no_players();
        if (k.p1x) player(0, k.p1x, k.p1y);
        // Overwrites player 1 with the same position but no lives, so only the lives can make the
        // craft skip him.
        if (k.p1_out) put_player(hm, 0, PlayerRec{}.lives(-1).score(0).pixel_x(k.p1x).pixel_y(k.p1y));
        if (k.p2x) player(1, k.p2x, k.p2y);
        leader(LEADER_STATE, 0, 3);
        // The countdown is 0 and the script is due for its next operation, so a craft that went on
        // past the slide would draw a random number or decline.
        const uint32_t o = put_obj(hm, 5, 0, craft().aux(0).flags(OBJ_STEP_DONE).script(0x0E0900));
        put_script(hm, 0x0E0900, {{29, 0}});  // a script it would decline on
        hm.put16(RAM_RNG3_SEED, 0x0777);
        // The craft moves by minus the scroll: -3 takes it from y 100 to 103, where level spans 94
        // to 114 and a player at 114 just counts.
        hm.put32(RAM_SCROLL_VEL_Y, uint32_t(fix(k.scroll_y)));
        ASSERT_TRUE(run_obj(RAMMER_STATE_MAIN, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(g.pos_x(), fix(k.x_after));
        EXPECT_EQ(g.pos_y(), fix(k.y_after));
        EXPECT_EQ(g.x(), fix(k.x_after));
        EXPECT_EQ(g.y(), fix(k.y_after));
        EXPECT_EQ(g.move_count(), 4000) << "its script frozen";
        EXPECT_EQ(g.flags(), OBJ_STEP_DONE);
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), 0x0777) << "no aim";
        EXPECT_TRUE(live(9, SHOT_STATE_LAUNCHED).empty());
    }
    // Just out of line both ways: it follows its script. Only its y follows
    // the scroll, by the whole long.
    pool_all_free(hm);
    no_players();
    // One pixel outside both ranges: 117 is 26 from 143, and 112 is 11 from 101.
    player(0, 117, 112);
    leader(LEADER_STATE, 0, 3);
    hm.put32(RAM_SCROLL_VEL, 0x00030000);
    // This is -0x8001, just over half a pixel. Taking only the high word, -1, would move the craft
    // a whole pixel to 101.
    hm.put32(RAM_SCROLL_VEL_Y, 0xFFFF7FFF);
    const uint32_t o = put_obj(hm, 5, 0, craft().colour(0x40).base_colour(0x21).hit_by(0));
    ASSERT_TRUE(run_obj(RAMMER_STATE_MAIN, o).done());
    EXPECT_EQ(at(o).colour(), 0x21) << "unhit: its base colour";
    EXPECT_EQ(at(o).pos_x(), fix(150));
    EXPECT_EQ(at(o).pos_y(), fix(100) + 0x8001);
    EXPECT_EQ(at(o).y(), fix(100) + 0x8001);
    EXPECT_EQ(at(o).move_count(), 3999);
}

// Each frame it also steps its animation and joins the target and hazard lists.
TEST_F(Rammers, ACraftOnItsLineOscillatesByTwoPixels) {
    // At x 150 the craft's line is 143, which the player does not exceed, so it goes left to 148.
    // There the line is 141, the player is right of it, and it goes back to 150.
    player(0, 143, 101);
    leader(LEADER_STATE, 0, 3);
    const uint32_t o = put_obj(hm, 5, 0, craft());
    std::vector<int16_t> xs;
    for (int n = 0; n < 4; n++) {
        // Emptied each frame so that the lists hold just what this step added.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(run_obj(RAMMER_STATE_MAIN, o).done());
        xs.push_back(at(o).pixel_x());
        EXPECT_EQ(at(o).behaviour_timer(), 8 - n);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{o});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{o});
    }
    EXPECT_EQ(xs, (std::vector<int16_t>{148, 150, 148, 150}));
}

TEST_F(Rammers, ACraftOffItsLinesFiresFromItsWorldPosition) {
    struct Case {
        const char* what;
        // Frames until the craft may fire. It counts before it tests, so 1 fires in the same frame
        // while 3 only drops to 2.
        uint8_t countdown;
        bool player;
        int full;  // groups full from group 9 on
        size_t shots;
        // It reloads to 7 once the draw succeeds, even with no room for the shot. A failed draw or
        // an empty field leaves it at 0, so the craft tries again on the next frame.
        uint8_t countdown_after;
        int draw = -1;  // the aim's random byte against a chance of 100, -1 for any draw at 300
    };
    const Case cases[] = {
        {"ready", 0, true, 0, 1, 7},
        {"a draw below the chance", 0, true, 0, 1, 7, 99},
        {"a draw at the chance", 0, true, 0, 0, 0, 100},
        {"a draw above it", 0, true, 0, 0, 0, 101},
        {"ready this frame", 1, true, 0, 1, 7},
        {"counting down", 3, true, 0, 0, 2},
        {"nobody", 0, false, 0, 0, 0},
        {"group 9 full: the shot goes to group 10", 0, true, 1, 1, 7},
        {"no room", 0, true, 2, 0, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        if (k.full >= 1) fill_group(9);
        if (k.full == 2) fill_group(10);
        no_players();
        // Far from both lines, (143, 101), so the craft follows its script and gets as far as
        // aiming.
        if (k.player) player(0, 300, 200);
        leader(LEADER_STATE, 0, 3);
        // The bias is added to the rank's chance: 300 - 200 = 100. A draw has to be below it, so
        // 99 fires and 100 does not.
        put_mover(hm, RAMMER_RECORD, {.hp = 2, .aim_min = 0, .aim_max = 300, .fire_bias = int16_t(k.draw < 0 ? 0 : -200),
                                  .fire_delay = 0x0A07, .pair_values = {1, 2, 3, 4}});
        // The hit points' top byte sits beside the countdown byte.
        const uint32_t o = put_obj(hm, 5, 0, craft().aux(k.countdown).hp(0x01000001));
        if (k.draw >= 0) hm.put16(RAM_RNG3_SEED, seed_drawing(uint8_t(k.draw)));
        ASSERT_TRUE(run_obj(RAMMER_STATE_MAIN, o).done());
        EXPECT_EQ(at(o).aux(), k.countdown_after);
        const std::vector<uint32_t> shots = k.full == 2 ? std::vector<uint32_t>{} : live(k.full ? 10 : 9, SHOT_STATE_LAUNCHED);
        ASSERT_EQ(shots.size(), k.shots);
        if (shots.empty()) continue;
        const GameObj s = at(shots[0]);
        EXPECT_EQ(s.param(), 0u) << "spawned with argument 0";
        EXPECT_EQ(s.x(), fix(166)) << "16 right of its world x";
        EXPECT_EQ(s.y(), fix(116));
        // Aimed from where it was last drawn, (140, 90) + (4, 2).
        EXPECT_EQ(hm.ram16(shots[0] + 88), Angle360(&ctx, 144 - 323, 92 - 215));
        // The craft keeps the angle it fired at in its own speed field.
        EXPECT_EQ(at(o).speed(), int16_t(Angle360(&ctx, 144 - 323, 92 - 215)));
        EXPECT_EQ(hm.ram16(shots[0] + 16), 0);
    }
}

TEST_F(Rammers, ACraftPastTheLeftEdgeIsLostToItsFormation) {
    // The limit itself still counts as in play: -32 flies on, and -33 is the first position that
    // is lost.
    for (const int16_t x : {-33, -32}) {
        SCOPED_TRACE(x);
        pool_all_free(hm);
        leader(LEADER_STATE, 0, 3);
        const uint32_t o = put_obj(hm, 5, 0, craft().pos_x(fix(x)));
        ASSERT_TRUE(run_obj(RAMMER_STATE_MAIN, o).done());
        const bool lost = x < -32;
        EXPECT_EQ(at(o).handler(), lost ? OBJ_DYING1 : RAMMER_STATE_MAIN);
        EXPECT_EQ(at(LEADER).player_index(), lost ? 2 : 3);
        // This mark at the leader is what denies the bonus to the last craft even if all the
        // others are shot.
        EXPECT_EQ(at(LEADER).flags(), lost ? 0x01 : 0x00);
        EXPECT_TRUE(live(3, EXPL_STATE_DESTROYED_SPREAD).empty());
    }
}

TEST_F(Rammers, EveryWayACraftEndsCountsItOffAndOnlyTheLastOfAnUnbrokenFormationPaysTheBonus) {
    struct Case {
        const char* what;
        bool destroyed, cleared, vortex;
        uint8_t outstanding, leader_flags;
        // The two scores belong to different players, so a payment to the wrong one shows. A shot
        // craft pays the player who hit it, a pulled one the player named in RAM_SCORING_PLAYER.
        // The last of an unbroken formation pays 300 + 3000.
        uint32_t hitter_score, scoring_score;
        bool popup, item, blast, pulled;
        // Both 0 and a negative value count as destroyed.
        int32_t hp = 0;  // when destroyed
        bool group3_full = false;  // the blast goes to group 4
    };
    const Case cases[] = {
        {"shot, others left", true, false, false, 3, 0, 300, 0, false, true, true, false, -fix(1)},
        {"shot, group 3 full", true, false, false, 3, 0, 300, 0, false, true, true, false, 0, true},
        {"shot last", true, false, false, 1, 0, 3300, 0, true, true, true, false},
        {"shot last after a loss", true, false, false, 1, 1, 300, 0, false, true, true, false},
        {"shot as the stage clears", true, true, false, 1, 0, 300, 0, false, false, true, false},
        {"cleared, others left", false, true, false, 3, 0, 0, 0, false, false, true, false},
        {"pulled in, others left", false, false, true, 3, 0, 0, 300, false, true, false, true},
        {"pulled in last", false, false, true, 1, 0, 0, 3300, true, true, false, true},
        {"pulled in after a loss", false, false, true, 1, 1, 0, 300, false, true, false, true},
        {"pulled in as the stage clears", false, true, true, 1, 0, 0, 300, false, false, false, false},
        {"pulled in as the stage clears, others left", false, true, true, 3, 0, 0, 300, false, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(-300).pixel_y(-300).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        // Points to the second player although he is out of lives; the payment goes by this
        // pointer alone.
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        if (k.group3_full) fill_group(3);
        flags(k.cleared ? 0x20 : 0);
        vortex(k.vortex);
        leader(LEADER_STATE, 0, k.outstanding, 20, k.leader_flags);
        // Here drawn and world positions agree, so the blast at (166, 116) is 16 right and 16 down
        // of either. The differing colours show whether the vortex restores the base one.
        const uint32_t o = put_obj(hm, 5, 0, craft().x(fix(150)).y(fix(100)).item(4).colour(0x40).base_colour(0x21));
        if (k.destroyed) {
            GameObj g = at(o);
            g.hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).write(hm, o);
        }
        ASSERT_TRUE(run_obj(RAMMER_STATE_MAIN, o).done());
        EXPECT_EQ(score(0), k.hitter_score);
        EXPECT_EQ(score(1), k.scoring_score);
        EXPECT_EQ(at(LEADER).player_index(), uint8_t(k.outstanding - 1));
        const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM),
                                    blasts = live(k.group3_full ? 4 : 3, EXPL_STATE_DESTROYED_SPREAD);
        ASSERT_EQ(popups.size(), k.popup ? 1u : 0u);
        if (k.popup) {
            EXPECT_EQ(at(popups[0]).param(), 3000u);
        }
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        if (k.blast) {
            EXPECT_EQ(at(blasts[0]).x(), fix(166));
            EXPECT_EQ(at(blasts[0]).y(), fix(116));
            // Heading and speed reach the blast as whole words, 200 and 3, without their fractions
            // 0x1234 and 0x5678.
            EXPECT_EQ(hm.ram16(blasts[0] + 88), 200);
            EXPECT_EQ(hm.ram16(blasts[0] + 96), 3);
        }
        ASSERT_EQ(items.size(), k.item ? 1u : 0u);
        if (k.item) {
            // With the bonus the param is 0xB04. Without it the upper bytes are 0 and only the
            // item number 4 remains.
            EXPECT_EQ(at(items[0]).param(), ((k.popup ? 3000u : 0u) & 0xFFFFFF00) | 4);
        }
        if (k.vortex) {
            EXPECT_EQ(at(o).colour(), 0x21);
        }
        if (k.pulled) {
            // Either vortex state will do: the test asks only that the craft was handed over to
            // the vortex and did not end here.
            EXPECT_TRUE(hm.ram32(o) == VORTEX_STATES[0] || hm.ram32(o) == VORTEX_STATES[1]);
        } else {
            EXPECT_EQ(at(o).handler(), OBJ_DYING1);
        }
    }
}

TEST_F(Rammers, ACraftFollowingItsScriptDeclinesOnAnUnknownOperation) {
    leader(LEADER_STATE, 0, 3);
    constexpr uint32_t BAD_SCRIPT = 0x0E0900;
    put_script(hm, BAD_SCRIPT, {{29, 0}});
    // The flag makes the craft read the next operation at once; without it the craft would go on
    // with the wait it already holds.
    EXPECT_TRUE(declined_clean(run_obj(RAMMER_STATE_MAIN, put_obj(hm, 5, 0, craft().flags(OBJ_STEP_DONE).script(BAD_SCRIPT)))));
    // And the frame it shows, too large for the sprite list, declines at the draw.
    {
        pool_all_free(hm);
        leader(LEADER_STATE, 0, 3);
        const uint32_t o = put_obj(hm, 5, 0, craft());
        // A first run finds out which frame the craft shows after its animation step, so that the
        // right record is changed below.
        ASSERT_TRUE(run_obj(RAMMER_STATE_MAIN, o).done());
        const uint32_t shown = at(o).frame();
        std::vector<uint8_t> record;
        for (uint32_t i = 0; i < 8; i++) record.push_back(hm.rom.at(shown + i));
        // Leader and craft are set up afresh, so the second run starts from the same state and
        // differs only in the frame record.
        leader(LEADER_STATE, 0, 3);
        const uint32_t o2 = put_obj(hm, 5, 0, craft());
        hm.poke_rom32(shown, 0x00000003);  // a grid of 0 rows reads as 65536 of them
        EXPECT_TRUE(declined_clean(run_obj(RAMMER_STATE_MAIN, o2)));
        // Puts back the eight bytes saved above, so the changed grid does not outlast this block.
        for (uint32_t i = 0; i < 8; i++) hm.poke_rom8(shown + i, record[i]);
    }
}

TEST_F(Rammers, TheFamilysRowsAreObjectRowsOfItsSubsystem) {
    expect_obj_rows({LEADER_STATE, RAMMER_STATE_START, RAMMER_STATE_MAIN, CHASER_LEADER}, 9);
}

}  // namespace

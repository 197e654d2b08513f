// The fighter formation of enemy type 49 through its rows: a formation from
// the dispatcher to its group bonus, the leader's frames, the fighter's
// start, its fire and break-off windows, and every way a fighter ends.
#include <set>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/enemies/stage_enemies_3/obj_1095B0.h"
#include "game/enemies/stage_enemies_3/obj_10B83E.h"
#include "game/objects/obj_0CC11C.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// The leader runs from this one handler address. The leader test expects it to leave this state
// for OBJ_DYING1 when no fighter is outstanding or the clear flag is set.
constexpr uint32_t LEADER_STATE = 0x1095B0;
// A fighter caught by the vortex may stand in either state after the frame; pulled_in() accepts
// both, so the tests do not depend on which one it was given.
constexpr uint32_t VORTEX_STATES[] = {COLL_STATE_VORTEX, COLL_STATE_VORTEX_END};

constexpr uint32_t FRAMES = 0x0E0000, FIRE_POINT = 0x0E0400;
// Frame records are laid out 8 bytes apart, so frame(1) is 0x0E0008 and frame(3) is 0x0E0018. The
// eight that the constructor writes end at 0x0E0040, well short of FIRE_POINT.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

// The groups matter: the leader in group 7 runs after the fighters in group 5, so a count that the
// last fighter takes to zero is seen by the leader in the same frame.
constexpr uint32_t LEADER = obj_addr(7, 0), FIGHTER = obj_addr(5, 0);
constexpr uint32_t EVENT = 0x40C2C4, EVENT_REC = EVENT + 2;
// This slot stands in for a player's shot. A fighter hit by it finds the player to credit through
// the slot's parent, whereas a direct hit names the player record itself as its partner.
constexpr uint32_t SHOT_OWNER = obj_addr(1, 5);

// Fixture that writes small known ROM tables for the formation, then hands out leaders, fighters
// and players in known states. Tests place an object, run one row or a whole frame, and read the
// results back from RAM. The values are picked so that different sources give different answers:
// the lists differ in frame and flip byte, and the two aiming windows differ in range and delay.
class Fighters : public GroundTest {
protected:
    Fighters() {
        // Frame i draws tile 0x100 + i, so the tile found in the sprite list tells which frame was
        // shown: 0x101 means frame(1).
        for (uint32_t i = 0; i < 8; i++) put_tile_frame(hm, frame(i), uint16_t(0x100 + i));
        // The fire point lies (4, 2) from the fighter's position, so a fighter at (150, 100) aims
        // from (154, 102). player_near() counts on these two offsets and must change with them.
        hm.poke_rom16(FIRE_POINT, 4);
        hm.poke_rom16(FIRE_POINT + 2, 2);
        // The players' table fires on every draw, the stage enemies' own never.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(300); });
        // With -1000 here a fighter that looked its chance up in this table would not fire, so a
        // shot in these tests also shows that the other table was read.
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(-1000); });
        // The entries run -2, -1, 0, 1 and so on, all different, so a formation sized from the
        // wrong rank comes out with the wrong number of fighters.
        rom_words(hm, ROM_RANK_COUNTS, 32, [](uint32_t i) { return uint16_t(i - 2); });
        put_mover(hm, STEALING_LEADER_RECORD, {.hp = 1});
        fire_window(100, 0);
        // The far edge of 30 lies well inside the fire window's 100, which leaves a band where a
        // fighter fires but does not break off. The delay's low byte is 9 against the fire
        // window's 5, so the countdown tells which of the two was loaded.
        put_mover(hm, FIGHTER_BREAK_OFF_WINDOW, {.aim_min = 10, .aim_max = 30, .fire_bias = 0, .fire_delay = 0x0409});
        // A wait of 4000 frames outlasts every run here, the longest being 110 frames, so fighters
        // stay where they were put and positions can be compared exactly.
        put_script(hm, FIGHTER_SCRIPT, {{OP_WAIT, frames_operand(4000)}});
        // Each list has a single entry of 9 frames that loops to itself. The second field's low
        // byte ends up as the flip byte, 0x11, 0x12 or 0x13, and so marks which list was started.
        put_behaviour(hm, FIGHTER_CRUISE_LIST, {{9, 0x0011, frame(1), FIRE_POINT}}, 0);
        put_behaviour(hm, FIGHTER_BREAK_OFF_UP_LIST, {{9, 0x0012, frame(2), FIRE_POINT}}, 0);
        put_behaviour(hm, FIGHTER_BREAK_OFF_DOWN_LIST, {{9, 0x0013, frame(3), FIRE_POINT}}, 0);
        // Negative lives take both players out of play, so there is nobody to aim at and no random
        // draw is spent until a test puts a player in.
        put_player(hm, 0, PlayerRec{}.lives(-1));
        put_player(hm, 1, PlayerRec{}.lives(-1));
        // Points for a fighter lost to the vortex go to the player named here. Choosing player 2
        // keeps them apart from points for shots, which the tests give to player 1.
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    }
    // The fighter's record: its homing point, fire window and hit points.
    void fire_window(uint16_t far, int16_t bias) {
        // Rewriting the whole record lets a test change the far edge and the bias alone. The bias
        // is added to the rank's 300: 0 leaves a chance above any byte drawn, -200 makes it 100,
        // and -1000 makes it negative so that no draw passes. The low byte of the delay, 5, is
        // what the countdown is re-armed with.
        put_mover(hm, FIGHTER_RECORD, {.hp = 2, .aim_min = 10, .aim_max = far, .fire_bias = bias, .fire_delay = 0x0305,
                                      .pair_values = {1, 2, 3, 4}});
    }
    // The leader keeps its state in general fields: counter() is the fighters still to spawn,
    // player_index() those not yet ended, aux() the frames to the next spawn. The fraction 0x1234
    // in y must reach the spawned fighter unchanged, since the spread moves whole pixels only.
    void leader(uint8_t to_spawn, uint8_t outstanding, uint8_t countdown = 20, uint8_t flags = 0, uint8_t item = 6) {
        put_obj(hm, 7, 0, GameObj{}.handler(LEADER_STATE).counter(to_spawn).player_index(outstanding).aux(countdown)
                              .flags(flags).item(item).y(fix(100) | 0x1234));
    }
    // A fighter cruising at (150, 100), its script waiting, a fraction of a
    // hit point left.
    GameObj fighter(uint8_t sub = 0) const {
        // The sub-state in timer_byte() is 0 while cruising and 1 once broken off; 2 is used to
        // provoke a decline. The whole parts of heading and speed, 200 and 3, are looked for again
        // in the blast, and the off-screen check is on so that leaving the screen ends the
        // fighter.
        return formation_member(FIGHTER_STATE_MAIN, LEADER, 150, 100, frame(1), FIRE_POINT, FIGHTER_CRUISE_LIST)
            .hp(1)
            .timer_byte(sub)
            .flags(OBJ_OFFSCREEN_CHECK)
            .flip(0)
            .move_op(OP_WAIT)
            .move_count(4000)
            .heading(int32_t(200u << 16 | 0x1234))
            .move_speed(3 << 16 | 0x5678);
    }
    // Player n with its aim point (dx, dy) away from the fighter's fire point (154, 102).
    void player_near(uint32_t n, int16_t dx, int16_t dy) {
        // A player's aim point is its position plus (23, 15). For dx 60 and dy 20 the player is
        // put at (71, 67), its aim point is (94, 82), and the vector from there to (154, 102) is
        // (60, 20).
        put_player(hm, n, PlayerRec{}.lives(1).pixel_x(int16_t(154 - dx - 23)).pixel_y(int16_t(102 - dy - 15)));
    }
    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    // Sets or clears the whole flag byte, so a loop over cases can call it each time without the
    // last case's flag carrying over.
    void clear_all(bool on) { hm.put8(RAM_GAME_FLAGS, on ? 0x20 : 0); }
    void vortex(bool on) { hm.put8(RAM_BOMB_STATE, on ? 0x02 : 0); }
    bool pulled_in(uint32_t o) const { return hm.ram32(o) == VORTEX_STATES[0] || hm.ram32(o) == VORTEX_STATES[1]; }
};

// ---- a formation from the dispatcher on -----------------------------------------------

TEST_F(Fighters, AFormationComesInTwentyFramesApartAndItsLastFighterPaysTheBonusWithTheItem) {
    // The dispatcher reads the record behind this word. Its y of 100 becomes the centre of the
    // spread and its byte 5 the item of the last fighter; the x of 200 is not used for the
    // fighters, which are expected at 320.
    hm.put16(EVENT, 300);
    hm.put16(EVENT_REC, 200);
    hm.put16(EVENT_REC + 2, 100);
    hm.put8(EVENT_REC + 4, 5);
    hm.put8(EVENT_REC + 5, 49);
    hm.put8(RAM_RANK_BYTE, 24);  // rank word 1: six fighters
    hm.put16(RAM_RNG3_SEED, 0x2468);
    put_obj(hm, 7, 0, GameObj{}.handler(DISP_STATE).parent(EVENT_REC).param(EVENT_REC));
    // The dispatcher turns its own slot into the leader, so the same address is run first as the
    // one and then checked as the other.
    ASSERT_TRUE(run_obj(DISP_STATE, LEADER).done());
    ASSERT_EQ(at(LEADER).handler(), LEADER_STATE);
    ASSERT_EQ(at(LEADER).counter(), 6);
    ASSERT_EQ(at(LEADER).player_index(), 6);

    const std::set<uint32_t> states{LEADER_STATE, FIGHTER_STATE_START, FIGHTER_STATE_MAIN};
    std::vector<int> spawn_frames;
    for (int n = 1; n <= 110; n++) {
        // Both fighter states are added up because a fighter moves from start to main on a later
        // run; counting one state alone would miss spawns or take that change for one.
        const size_t before = live(5, FIGHTER_STATE_START).size() + live(5, FIGHTER_STATE_MAIN).size();
        ASSERT_TRUE(run_frame(states).declined.empty()) << n;
        if (live(5, FIGHTER_STATE_START).size() + live(5, FIGHTER_STATE_MAIN).size() > before) spawn_frames.push_back(n);
    }
    EXPECT_EQ(spawn_frames, (std::vector<int>{1, 21, 41, 61, 81, 101}));
    // The last fighter appears in frame 101, so by frame 110 all six have left the start state and
    // this list is complete and in spawn order.
    const std::vector<uint32_t> fighters = live(5, FIGHTER_STATE_MAIN);
    ASSERT_EQ(fighters.size(), 6u);
    uint16_t seed = 0x2468;
    for (size_t i = 0; i < fighters.size(); i++) {
        SCOPED_TRACE(i);
        // Each spawn takes one draw, so stepping the seed once per fighter follows the game's. The
        // first step gives 0x2468 x 5 + 1 = 0xB609, byte 0xB6, low six bits 54, hence y = 100 + 54
        // - 32 = 122.
        seed = step_byte(seed);
        const GameObj o = at(fighters[i]);
        EXPECT_EQ(o.parent(), LEADER);
        EXPECT_EQ(o.pos_x(), fix(320));
        EXPECT_EQ(o.pixel_y(), 100 + ((seed >> 8) & 0x3F) - 32) << "a spread of -32..31 by its draw";
        EXPECT_EQ(o.item(), i == 5 ? 5 : 0) << "the last carries the leader's item";
        EXPECT_EQ(o.coll_flags(), 0x04);
    }
    EXPECT_EQ(at(LEADER).counter(), 0);
    EXPECT_EQ(at(LEADER).player_index(), 6);

    // Five fall to player 1, the last to player 2's shot.
    put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(10).pixel_y(10).score(0));
    // Both players stand near the left edge, about 300 pixels from fighters at x 320, so neither
    // aiming window reaches them and the frame below is about the hits alone.
    put_player(hm, 1, PlayerRec{}.lives(1).pixel_x(10).pixel_y(200).score(0));
    put_obj(hm, 1, 5, GameObj{}.parent(PLAYER_RECS[1]));
    for (size_t i = 0; i < 6; i++) {
        GameObj o = at(fighters[i]);
        // Hit points of exactly 0 and of -1 both count as destroyed. hit_by 2 names the player
        // record directly, while hit_by 1 names a shot and the points go to its parent.
        if (i < 5) o.hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]);
        else o.hp(-1).hit_by(1).hit_partner(SHOT_OWNER);
        o.write(hm, fighters[i]);
    }
    ASSERT_TRUE(run_frame(states).declined.empty());
    // Each fighter is worth 400 to whoever hit it. The 4000 bonus goes whole to the player who
    // took the last one, with no share for the player who took the other five.
    EXPECT_EQ(score(0), 5 * 400u);
    EXPECT_EQ(score(1), 400u + 4000u);
    EXPECT_EQ(live(3, EXPL_STATE_BREAK_UP_SPREAD).size(), 6u);
    const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(at(popups[0]).param(), 4000u);
    EXPECT_EQ(at(popups[0]).parent(), fighters[5]);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(at(items[0]).param(), (popups[0] & 0xFFFFFF00) | 5) << "the popup's upper bytes";
    EXPECT_EQ(at(LEADER).player_index(), 0);
    EXPECT_EQ(at(LEADER).handler(), OBJ_DYING1) << "the leader, run after its fighters, ends in the same frame";
}

TEST_F(Fighters, TheLeaderSpawnsOnItsCountdownGivesTheLastTheItemAndEndsWhenNoneIsLeft) {
    // Each case gives the leader's three counts before and after one run. When a spawn finds no
    // free slot the outstanding count drops as well, from 5 to 4; without that the count could not
    // reach zero and the leader would wait for good.
    struct Case {
        const char* what;
        uint8_t to_spawn, outstanding, countdown;
        bool clear;
        int full;  // groups full from group 5 on
        bool ends;
        int spawned_item;  // -1 no fighter
        uint8_t to_spawn_after, outstanding_after, countdown_after;
        // The draw 0x0100 x 5 + 1 = 0x0501: byte 5, a spread of 5 - 32; 0x2DCD
        // x 5 + 1 = 0xE502: byte 0xE5, whose low six bits give 37 - 32.
        uint16_t seed = 0x0100;
        int spread = 5 - 32;
    };
    const Case cases[] = {
        {"waits its countdown", 3, 5, 2, false, 0, false, -1, 3, 5, 1},
        {"spawns one", 3, 5, 1, false, 0, false, 0, 2, 5, 20},
        {"spreads by the draw's low six bits", 3, 5, 1, false, 0, false, 0, 2, 5, 20, 0x2DCD, 37 - 32},
        {"the last carries the item", 1, 5, 1, false, 0, false, 6, 0, 5, 20},
        {"all out: waits", 0, 2, 1, false, 0, false, -1, 0, 2, 1},
        {"none left", 0, 0, 1, false, 0, true, -1, 0, 0, 1},
        {"cleared", 3, 5, 1, true, 0, true, -1, 3, 5, 1},
        {"group 5 full: the fighter goes to group 6", 3, 5, 1, false, 1, false, 0, 2, 5, 20},
        {"no room: that fighter is lost", 3, 5, 1, false, 2, false, -1, 2, 4, 20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The pool is emptied before the groups are filled, so a case does not inherit the full
        // groups of the one before it.
        pool_all_free(hm);
        if (k.full >= 1) fill_group(5);
        if (k.full == 2) fill_group(6);
        clear_all(k.clear);
        leader(k.to_spawn, k.outstanding, k.countdown);
        hm.put16(RAM_RNG3_SEED, k.seed);
        ASSERT_TRUE(run_obj(LEADER_STATE, LEADER).done());
        const GameObj l = at(LEADER);
        // An ended leader keeps its counts as they were: the cleared case still reads 3 to spawn
        // and 5 outstanding.
        EXPECT_EQ(l.handler(), k.ends ? OBJ_DYING1 : LEADER_STATE);
        EXPECT_EQ(l.counter(), k.to_spawn_after);
        EXPECT_EQ(l.player_index(), k.outstanding_after);
        EXPECT_EQ(l.aux(), k.countdown_after);
        // A full group keeps the records of earlier cases.
        const std::vector<uint32_t> spawned = k.full == 2 ? std::vector<uint32_t>{} : live(k.full ? 6 : 5, FIGHTER_STATE_START);
        if (k.spawned_item < 0) {
            EXPECT_TRUE(spawned.empty());
            continue;
        }
        ASSERT_EQ(spawned.size(), 1u);
        const GameObj f = at(spawned[0]);
        EXPECT_EQ(f.parent(), LEADER);
        EXPECT_EQ(f.param(), 0u);
        EXPECT_EQ(f.x(), fix(320));
        // The draw's byte 5 gives 100 + 5 - 32 = 73, and the leader's fraction comes along
        // untouched.
        EXPECT_EQ(f.y(), (fix(100 + k.spread) | 0x1234));
        EXPECT_EQ(f.item(), k.spawned_item);
    }
}

// ---- the fighter ------------------------------------------------------------------------

TEST_F(Fighters, AFighterStartsFromItsRecordWithItsItemsColourScriptAndList) {
    // The flag and collision values given here are leftovers that must not survive the start; the
    // checks below expect the record's and the start's own values in their place.
    const uint32_t o = put_obj(hm, 5, 2, GameObj{}.handler(FIGHTER_STATE_START).item(3).x(fix(320)).y(fix(90)).flags(0x01).coll_flags(0x0A));
    ASSERT_TRUE(run_obj(FIGHTER_STATE_START, o).done());
    const GameObj g = at(o);
    EXPECT_EQ(g.handler(), FIGHTER_STATE_MAIN);
    EXPECT_EQ(g.hp(), fix(2));
    EXPECT_EQ(g.pos_x(), fix(320));
    EXPECT_EQ(g.pos_y(), fix(90));
    EXPECT_EQ(g.param(), work_block(5, 2));
    EXPECT_EQ(hm.ram32(work_block(5, 2) + 16), 2u << 16);
    EXPECT_EQ(g.colour(), item_colour(3));
    EXPECT_EQ(g.base_colour(), item_colour(3));
    // The step-done flag checked next makes the first main run fetch an operation from this script
    // instead of continuing one.
    EXPECT_EQ(g.script(), FIGHTER_SCRIPT);
    EXPECT_EQ(g.flags(), OBJ_STEP_DONE | OBJ_OFFSCREEN_CHECK) << "+6 and +7 cleared by the record first";
    EXPECT_EQ(g.behaviour(), FIGHTER_CRUISE_LIST);
    EXPECT_EQ(g.behaviour_timer(), 9);
    EXPECT_EQ(g.frame(), frame(1));
    EXPECT_EQ(g.fire_point(), FIRE_POINT);
    EXPECT_EQ(g.coll_flags(), 0x04) << "can be hit, a preferred homing target";
}

TEST_F(Fighters, AFighterCruisingFiresWhenItsCountdownStandsAtZeroAndTheAimReArmsIt) {
    struct Case {
        const char* what;
        uint8_t sub, countdown;
        bool player;
        int16_t bias;
        int full;  // groups full from group 9 on
        bool fires;
        // The number of random draws the run may take. A draw is spent only when the countdown
        // stands at zero and a player is in the window, so 0 shows that the aim stopped before it.
        int aims;
        uint8_t countdown_after;
        int draw = -1;  // the aim's random byte, or -1 for whatever seed 0x0777 gives
    };
    // A bias of -200 over the rank word 300 puts the chance at 100.
    const Case cases[] = {
        {"ready", 0, 0, true, 0, 0, true, 1, 5},
        {"a draw below the chance", 0, 0, true, -200, 0, true, 1, 5, 99},
        {"a draw at the chance", 0, 0, true, -200, 0, false, 1, 0, 100},
        {"a draw above it", 0, 0, true, -200, 0, false, 1, 0, 101},
        {"ready this frame", 0, 1, true, 0, 0, true, 1, 5},
        {"counting down", 0, 2, true, 0, 0, false, 0, 1},
        {"counting down from 0xFF", 0, 0xFF, true, 0, 0, false, 0, 0xFE},
        {"the draw fails", 0, 0, true, -1000, 0, false, 1, 0},
        {"nobody in the window", 0, 0, false, 0, 0, false, 0, 0},
        {"group 9 full: the shot goes to group 10", 0, 0, true, 0, 1, true, 1, 5},
        {"no room for the shot", 0, 0, true, 0, 2, false, 1, 5},
        {"broken off: never", 1, 0, true, 0, 0, false, 0, 0},
    };
    // A failed draw leaves the countdown at 0, so the fighter tries again next frame. A passed
    // draw re-arms it to 5 even if no slot is free for the shot: that shot is lost, not put off.
    // 0xFF counts down to 0xFE, so the byte is not taken as negative.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        if (k.full >= 1) fill_group(9);
        if (k.full == 2) fill_group(10);
        fire_window(100, k.bias);
        put_player(hm, 0, PlayerRec{}.lives(-1));
        if (k.player) player_near(0, 60, 20);  // inside the fire window, outside the break-off one
        leader(0, 3);
        const uint32_t o = put_obj(hm, 5, 0, fighter(k.sub).aux(k.countdown));
        const uint16_t first = k.draw < 0 ? 0x0777 : seed_drawing(uint8_t(k.draw));
        hm.put16(RAM_RNG3_SEED, first);
        ASSERT_TRUE(run_obj(FIGHTER_STATE_MAIN, o).done());
        uint16_t seed = first;
        for (int n = 0; n < k.aims; n++) seed = step_byte(seed);
        // Comparing the whole seed catches an extra draw as well as a missing one. The break-off
        // window adds none here because the player is beyond its far edge.
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), seed);
        EXPECT_EQ(at(o).aux(), k.countdown_after);
        EXPECT_EQ(at(o).timer_byte(), k.sub);
        const std::vector<uint32_t> shots = k.full == 2 ? std::vector<uint32_t>{} : live(k.full ? 10 : 9, SHOT_STATE_LAUNCHED);
        ASSERT_EQ(shots.size(), k.fires ? 1u : 0u);
        if (!k.fires) continue;
        const GameObj s = at(shots[0]);
        EXPECT_EQ(s.param(), 0u) << "spawned with argument 0";
        EXPECT_EQ(s.parent(), o);
        // The shot starts 16 pixels right of and below the fighter's position (150, 100), not at
        // the fire point (154, 102), although the aim is taken from the latter.
        EXPECT_EQ(s.x(), fix(166));
        EXPECT_EQ(s.y(), fix(116));
        EXPECT_EQ(hm.ram16(shots[0] + 88), Angle360(&ctx, 60, 20));
    }
}

TEST_F(Fighters, APlayerInsideTheCloserWindowSendsTheFighterOffByItsSideAndItNeverFiresAgain) {
    struct Case {
        int16_t dx, dy;
        bool breaks;
        uint16_t heading;
        uint32_t list;
    };
    // The vector from the player to the fighter: above it (angle below 180) or below.
    for (const Case& k : {Case{20, 10, true, 135, FIGHTER_BREAK_OFF_DOWN_LIST}, Case{20, -10, true, 225, FIGHTER_BREAK_OFF_UP_LIST},
                          Case{-20, 0, true, 225, FIGHTER_BREAK_OFF_UP_LIST} /* exactly 180 */, Case{40, 0, false, 200, FIGHTER_CRUISE_LIST}}) {
        SCOPED_TRACE(std::to_string(k.dx) + "," + std::to_string(k.dy));
        pool_all_free(hm);
        player_near(0, k.dx, k.dy);
        leader(0, 3);
        // The hit points' top byte sits beside the countdown byte.
        const uint32_t o = put_obj(hm, 5, 0, fighter(0).aux(0).hp(0x01000001));
        ASSERT_TRUE(run_obj(FIGHTER_STATE_MAIN, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), 1u) << "it fired before the test";
        EXPECT_EQ(g.aux(), 5) << "the fire window's delay, kept over the test";
        EXPECT_EQ(g.timer_byte(), k.breaks ? 1 : 0);
        EXPECT_EQ(bool(g.flags() & OBJ_STEP_DONE), k.breaks);
        EXPECT_EQ(hm.ram16(o + 88), k.heading);
        // The angle is stored apart from the heading and is there whether or not the fighter
        // breaks off: the player at 40 is outside the closer window, yet its angle is kept while
        // the heading stays 200.
        EXPECT_EQ(hm.ram16(o + 66), Angle360(&ctx, k.dx, k.dy));
        EXPECT_EQ(g.behaviour(), k.list);
        EXPECT_EQ(g.frame(), k.list == FIGHTER_CRUISE_LIST ? frame(1) : k.list == FIGHTER_BREAK_OFF_UP_LIST ? frame(2) : frame(3));
        // The cruising case keeps flip 0x00 from fighter(), not 0x11 from its list, which shows
        // that the list was not started again.
        EXPECT_EQ(g.flip(), k.list == FIGHTER_CRUISE_LIST ? 0x00 : k.list == FIGHTER_BREAK_OFF_UP_LIST ? 0x12 : 0x13);
    }
    // The closer window's own chance, its draw the second of the frame: a
    // bias of -200 over the rank word 300 puts it at 100.
    put_mover(hm, FIGHTER_BREAK_OFF_WINDOW, {.aim_min = 10, .aim_max = 30, .fire_bias = -200, .fire_delay = 0x0409});
    for (const auto& [draw, breaks] : {std::pair{99u, true}, {100u, false}, {101u, false}}) {
        SCOPED_TRACE(draw);
        pool_all_free(hm);
        player_near(0, 20, 10);
        leader(0, 3);
        const uint32_t o = put_obj(hm, 5, 0, fighter(0).aux(0));
        // The fire window draws first and passes on any byte, so the seed is wound back one step
        // further to make the second draw the chosen one.
        hm.put16(RAM_RNG3_SEED, seed_byte_before(seed_drawing(uint8_t(draw))));
        ASSERT_TRUE(run_obj(FIGHTER_STATE_MAIN, o).done());
        EXPECT_EQ(at(o).timer_byte(), breaks ? 1 : 0);
    }
    // Broken off, it keeps to its script and list, shown and hittable, without aiming.
    pool_all_free(hm);
    // Both collision lists are emptied so that the fighter's entry made in this run is the sole
    // one found in them.
    put_coll_list(hm, COLL_TARGETS, {});
    put_coll_list(hm, COLL_HAZARDS, {});
    player_near(0, 20, 10);
    leader(0, 3);
    // Waiting to come on screen (+7 bit 7) keeps no fighter off the target list.
    const uint32_t o = put_obj(hm, 5, 0, fighter(1).aux(0).behaviour_timer(1).x(fix(1)).y(fix(2)).colour(0x40).base_colour(0x21).hit_by(0)
                                            .flags(OBJ_OFFSCREEN_CHECK | 0x80));
    // The player stands inside both windows and the countdown is 0, so a fighter that still aimed
    // would draw and change this seed.
    hm.put16(RAM_RNG3_SEED, 0x0777);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    // Half a pixel of vertical scroll must be taken off y. The word before it holds 2 pixels of
    // horizontal scroll, there to show that x ignores it.
    hm.put32(RAM_SCROLL_VEL_Y, 0x8000);
    hm.put32(RAM_SCROLL_VEL_Y - 4, 0x00020000);
    ASSERT_TRUE(run_obj(FIGHTER_STATE_MAIN, o).done());
    EXPECT_EQ(at(o).pos_x(), fix(150)) << "x is not scrolled";
    EXPECT_EQ(at(o).pos_y(), fix(100) - 0x8000);
    // x and y began as 1 and 2, so finding the scrolled position here shows that they are copied
    // from pos_x and pos_y during the run.
    EXPECT_EQ(at(o).x(), fix(150));
    EXPECT_EQ(at(o).y(), fix(100) - 0x8000);
    EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), 0x0777);
    EXPECT_TRUE(live(9, SHOT_STATE_LAUNCHED).empty());
    EXPECT_EQ(at(o).move_count(), 3999);
    EXPECT_EQ(at(o).behaviour(), FIGHTER_CRUISE_LIST) << "its list looped";
    EXPECT_EQ(at(o).behaviour_timer(), 9) << "the looped entry's frames";
    EXPECT_EQ(at(o).colour(), 0x21) << "unhit: its base colour";
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x101});
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{o});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{o});
}

TEST_F(Fighters, AFighterLeavingTheScreenCancelsTheBonusAndEndsQuietly) {
    // The edge itself is still inside: -64 stays and -65 ends. The one that leaves takes the
    // leader's count from 3 to 2 and sets its flag bit 0, which the next test uses to withhold the
    // bonus from the last fighter.
    for (const int16_t x : {-65, -64}) {
        SCOPED_TRACE(x);
        pool_all_free(hm);
        leader(0, 3);
        const uint32_t o = put_obj(hm, 5, 0, fighter().pos_x(fix(x)));
        ASSERT_TRUE(run_obj(FIGHTER_STATE_MAIN, o).done());
        const bool gone = x < -64;
        EXPECT_EQ(at(o).handler(), gone ? OBJ_DYING1 : FIGHTER_STATE_MAIN);
        EXPECT_EQ(at(LEADER).player_index(), gone ? 2 : 3);
        EXPECT_EQ(at(LEADER).flags(), gone ? 0x01 : 0x00);
        EXPECT_TRUE(live(3, EXPL_STATE_BREAK_UP_SPREAD).empty());
    }
}

TEST_F(Fighters, EveryWayAFighterEndsCountsItOffAndOnlyTheLastOfAnUnbrokenFormationPaysTheBonus) {
    // The two scores tell who was paid: the hitter for a shot, the scoring player for the vortex,
    // 400 or 4400 with the bonus. A clearing stage still pays the 400 for a fighter shot or pulled
    // in that frame, but gives neither bonus nor item. The item does not depend on being last,
    // since the fighter drops whatever it carries.
    struct Case {
        const char* what;
        bool destroyed, cleared, vortex;
        uint8_t outstanding, leader_flags;
        bool blast_room;
        uint32_t hitter_score, scoring_score;
        bool popup, item, blast, pulled;
        bool group3_full = false;  // the blast goes to group 4
    };
    const Case cases[] = {
        {"shot, group 3 full", true, false, false, 3, 0, true, 400, 0, false, true, true, false, true},
        {"shot, others left", true, false, false, 3, 0, true, 400, 0, false, true, true, false},
        {"shot last", true, false, false, 1, 0, true, 4400, 0, true, true, true, false},
        {"shot last after an escape", true, false, false, 1, 1, true, 400, 0, false, true, true, false},
        {"shot with no room for its blast", true, false, false, 3, 0, false, 400, 0, false, true, false, false},
        {"cleared", false, true, false, 1, 0, true, 0, 0, false, false, true, false},
        {"shot as the stage clears", true, true, false, 1, 0, true, 400, 0, false, false, true, false},
        {"pulled in, others left", false, false, true, 3, 0, true, 0, 400, false, true, false, true},
        {"pulled in last", false, false, true, 1, 0, true, 0, 4400, true, true, false, true},
        {"pulled in as the stage clears", false, true, true, 1, 0, true, 0, 400, false, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        if (!k.blast_room || k.group3_full) fill_group(3);
        if (!k.blast_room) fill_group(4);
        // The aim point is (33, 25), 121 pixels across from the fighter's fire point and beyond
        // the window's 100, so no shot or break-off mixes with the ending.
        put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(10).pixel_y(10).score(0));
        // Player 2 is out of play yet is still paid for vortex kills, because the points follow
        // the scoring pointer and not the lives.
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        clear_all(k.cleared);
        vortex(k.vortex);
        leader(0, k.outstanding, 20, k.leader_flags);
        const uint32_t o = put_obj(hm, 5, 0, fighter().item(4).colour(0x40).base_colour(0x21));
        if (k.destroyed) {
            GameObj g = at(o);
            g.hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).write(hm, o);
        }
        const RowResult r = run_obj(FIGHTER_STATE_MAIN, o);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), k.hitter_score);
        EXPECT_EQ(score(1), k.scoring_score);
        // However the fighter ends, the leader's count drops by exactly one. A path that skipped
        // it would leave the leader waiting, and one that did it twice would pay the bonus too
        // early.
        EXPECT_EQ(at(LEADER).player_index(), uint8_t(k.outstanding - 1));
        const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM);
        const std::vector<uint32_t> blasts = k.blast_room ? live(k.group3_full ? 4 : 3, EXPL_STATE_BREAK_UP_SPREAD) : std::vector<uint32_t>{};
        ASSERT_EQ(popups.size(), k.popup ? 1u : 0u);
        if (k.popup) {
            EXPECT_EQ(at(popups[0]).param(), 4000u);
        }
        ASSERT_EQ(blasts.size(), k.blast && k.blast_room ? 1u : 0u);
        if (!blasts.empty()) {
            const GameObj b = at(blasts[0]);
            EXPECT_EQ(b.param(), 0u) << "spawned with argument 0";
            EXPECT_EQ(b.x(), fix(166));
            EXPECT_EQ(b.y(), fix(116));
            EXPECT_EQ(hm.ram16(blasts[0] + 88), 200);
            EXPECT_EQ(hm.ram16(blasts[0] + 96), 3);
        }
        ASSERT_EQ(items.size(), k.item ? 1u : 0u);
        if (k.item) {
            // The item's upper bytes: the popup's, else the blast's spawn result, or 400 in the vortex.
            const uint32_t base = k.popup ? popups[0] : k.vortex ? 400 : k.blast_room ? blasts[0] : 0xFFFFFFFF;
            // Only the low byte is replaced by the item. In the vortex with others left, 400 is
            // 0x190, so the item's parameter becomes 0x104.
            EXPECT_EQ(at(items[0]).param(), (base & 0xFFFFFF00) | 4);
        }
        if (k.vortex) {
            EXPECT_EQ(at(o).colour(), 0x21) << "its hit flash put back";
        }
        if (k.pulled) {
            EXPECT_TRUE(pulled_in(o));
        } else {
            EXPECT_EQ(at(o).handler(), OBJ_DYING1);
        }
    }
}

TEST_F(Fighters, AFighterDeclinesOnAnUnknownSubStateOrScriptOperation) {
    leader(0, 3);
    EXPECT_TRUE(declined_clean(run_obj(FIGHTER_STATE_MAIN, put_obj(hm, 5, 0, fighter(2)))));
    constexpr uint32_t BAD_SCRIPT = 0x0E0900;
    put_script(hm, BAD_SCRIPT, {{29, 0}});
    // Step-done is set so that the run fetches the script's operation 29; with the wait still in
    // progress the script would not be read.
    EXPECT_TRUE(declined_clean(run_obj(FIGHTER_STATE_MAIN, put_obj(hm, 5, 0, fighter().flags(OBJ_STEP_DONE | OBJ_OFFSCREEN_CHECK).script(BAD_SCRIPT)))));
    // And the frame it shows, too large for the sprite list, declines at the draw.
    {
        pool_all_free(hm);
        leader(0, 3);
        const uint32_t o = put_obj(hm, 5, 0, fighter());
        // A first ordinary run finds out which frame record gets drawn, so the test can spoil that
        // very record for the second fighter.
        ASSERT_TRUE(run_obj(FIGHTER_STATE_MAIN, o).done());
        const uint32_t shown = at(o).frame();
        std::vector<uint8_t> record;
        for (uint32_t i = 0; i < 8; i++) record.push_back(hm.rom.at(shown + i));
        leader(0, 3);
        const uint32_t o2 = put_obj(hm, 5, 0, fighter());
        hm.poke_rom32(shown, 0x00000003);  // a grid of 0 rows reads as 65536 of them
        EXPECT_TRUE(declined_clean(run_obj(FIGHTER_STATE_MAIN, o2)));
        // The eight saved bytes are put back so that the frame record is whole again after the
        // decline.
        for (uint32_t i = 0; i < 8; i++) hm.poke_rom8(shown + i, record[i]);
    }
}

TEST_F(Fighters, TheFamilysRowsAreObjectRowsOfItsSubsystem) {
    // The formation's states and the family's other addresses must all be registered under
    // subsystem 9, the first two sets as object rows and the third as function rows.
    expect_obj_rows({LEADER_STATE, FIGHTER_STATE_START, FIGHTER_STATE_MAIN}, 9);
    expect_obj_rows({0x10252E, 0x102798, 0x1027B4, 0x102844, 0x102860, 0x10290C, 0x102928, 0x102A70, 0x102A9A, 0x102F52}, 9);
    expect_fn_rows({0x1031A2, 0x103428, 0x1034DA, 0x1035A2, 0x103714, 0x103BAA}, 9);
}

}  // namespace

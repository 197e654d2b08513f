// The formation that enters ahead of the player, through its rows: the
// leader's entry aim, its counts, the craft's start, its engagement by
// height, its fire and every way a craft ends.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/enemies/stage_enemies_3/obj_1087E8.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

constexpr uint32_t LEADER_STATE = 0x1087E8;
// put_mover adds the mover field offsets to this base, so starting eight bytes early places each
// field eight bytes lower relative to 0x1088C0 than in a full record at that address.
constexpr uint32_t LEADER_WINDOW = 0x1088C0 - 8;
// A craft that is pulled in may be left in either state, and the test of its endings accepts both.
constexpr uint32_t VORTEX_STATES[] = {COLL_STATE_VORTEX, COLL_STATE_VORTEX_END};

// The eight frames take eight bytes each and end at 0x0E0040, well short of the fire point and the
// script, so the blocks can be rewritten independently.
constexpr uint32_t FRAMES = 0x0E0000, FIRE_POINT = 0x0E0400, SCRIPT = 0x0E0800;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

// Group 7 lies outside the groups the tests fill to block spawns (3, 5, 6, 9 and 10), so the
// leader's record survives those set-ups.
constexpr uint32_t LEADER = obj_addr(7, 0);

// Fabricates the ROM that the leader and its craft read, then starts with both players out of
// play, so a case puts in exactly the players it needs. The tests call the row of one record at a
// time through run_obj instead of running a whole frame, so a changed counter, seed or list can be
// traced to that one call.
class Ahead : public GroundTest {
protected:
    Ahead() {
        // Tile 0x200 + i names its frame, so a drawn 0x201 proves that frame 1 was shown.
        for (uint32_t i = 0; i < 8; i++) put_tile_frame(hm, frame(i), uint16_t(0x200 + i));
        // These offsets move the aim origin away from the drawn position: the leader at (200, 100)
        // aims from (204, 102), a craft at (150, 100) from (154, 102).
        hm.poke_rom16(FIRE_POINT, 4);
        hm.poke_rom16(FIRE_POINT + 2, 2);
        // 0x0D0D42 by rank, differing so that a wrong rank row fails.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t i) { return uint16_t(i == 3 ? 300 : -1000); });
        // The rank byte is 29. Dividing by eight gives row 3, the one word holding 300, and the
        // remainder 5 has to be dropped on the way.
        hm.put8(RAM_RANK_BYTE, 3 * 8 + 5);
        // The delay's low byte is 1, unlike the 20 the leader reloads, so an aim that overwrote
        // the leader's countdown would be noticed.
        put_mover(hm, LEADER_WINDOW, {.aim_min = 10, .aim_max = 200, .fire_bias = 0, .fire_delay = 0x0701});
        // A craft's start turns hp 2 into fix(2), and a successful aim loads the delay's low byte,
        // 6, into its countdown.
        put_mover(hm, AHEAD_CRAFT_RECORD, {.hp = 2, .aim_min = 10, .aim_max = 300, .fire_bias = 0, .fire_delay = 0x0906,
                                  .pair_values = {1, 2, 3, 4}});
        // A wait this long outlasts a test, so the script itself moves no craft and positions can
        // be predicted exactly.
        put_script(hm, SCRIPT, {{OP_WAIT, frames_operand(4000)}});
        // Each of the four lists has one entry and loops to itself: the end marker sits at +12 and
        // its offset word at +14, so the stored back offset is 14. Frames 1 to 4 and attributes
        // 0x21 to 0x24 tell which list a craft is on.
        put_behaviour(hm, AHEAD_APPROACH_LIST, {{9, 0x0021, frame(1), FIRE_POINT}}, 0);
        put_behaviour(hm, AHEAD_APPROACH_VARIANT_LIST, {{9, 0x0022, frame(2), FIRE_POINT}}, 0);
        put_behaviour(hm, AHEAD_ATTACK_LIST, {{9, 0x0023, frame(3), FIRE_POINT}}, 0);
        put_behaviour(hm, AHEAD_ATTACK_VARIANT_LIST, {{9, 0x0024, frame(4), FIRE_POINT}}, 0);
        // GroundTest has put player 1 in play at (100, 150), which would give the leader a target
        // in cases meant to have none.
        no_players();
    }
    // Out of play means lives of -1. A player with 0 lives still counts as present, as the
    // engagement cases rely on.
    void no_players() {
        put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    }
    // A leader drawn at (200, 100) whose craft enter at height 120.
    void leader(uint8_t to_spawn, uint8_t outstanding, uint8_t countdown = 1, uint8_t flags = 0, uint8_t item = 6) {
        // The counter holds craft still to be sent, player_index those not yet accounted for. The
        // odd pos_x must be replaced outright, the fraction 0x4321 of pos_y must reach the craft,
        // and speed 77 stays put unless an aim stores an angle there. The default countdown of 1
        // runs out on the first call.
        put_obj(hm, 7, 0, GameObj{}.handler(LEADER_STATE).counter(to_spawn).player_index(outstanding)
                              .aux(countdown).flags(flags).item(item).param(SCRIPT).move_op(1)
                              .x(fix(200)).y(fix(100)).pos_x(0x12345678).pos_y(fix(120) | 0x4321)
                              .speed(77).fire_point(FIRE_POINT));
    }
    // Sub-state 0 approaches and 1 attacks. The hit points are the raw value 1, the smallest
    // positive amount, so a craft is alive with any fraction left. Heading and speed carry
    // fractions as well as the whole parts 200 and 3, which the blast must receive without them.
    GameObj craft(uint8_t sub = 0, uint8_t variant = 0) const {
        return formation_member(AHEAD_STATE_CRAFT, LEADER, 150, 100, frame(1), FIRE_POINT, AHEAD_APPROACH_LIST)
            .hp(1)
            .timer_byte(sub)
            .flags(0)
            .player_index(variant)
            .move_op(OP_WAIT)
            .move_count(4000)
            .heading(int32_t(200u << 16 | 0x1234))
            .move_speed(3 << 16 | 0x5678);
    }
    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    void clear_all(bool on) { hm.put8(RAM_GAME_FLAGS, on ? 0x20 : 0); }
    void vortex(bool on) { hm.put8(RAM_BOMB_STATE, on ? 0x02 : 0); }
};

// ---- the leader --------------------------------------------------------------------------

TEST_F(Ahead, TheLeaderSendsACraftAheadOfThePlayerItsAimPicked) {
    // Each case runs the leader once with its countdown about to expire. An aim that finds a
    // player and passes its draw places the craft relative to that player; otherwise the craft
    // still enters, at the default x of 300.
    struct Case {
        const char* what;
        int16_t p1x, p1y, p2x, p2y;  // lives -1 when x is 0
        int16_t bias;
        int winner;  // -1 none in the window
        bool passes;
        int draw = -1;  // the chance's random byte, or -1 for whatever seed 0x0777 gives
    };
    // The leader's fire point is (204, 102); a player's aim point is its (x + 23, y + 15).
    const Case cases[] = {
        {"nobody in play", 0, 0, 0, 0, 0, -1, false},
        {"player 1 above", 100, 50, 0, 0, 0, 0, true},
        {"player 1 below", 100, 160, 0, 0, 0, 0, true},
        {"player 1 out of reach", 100, 300, 0, 0, 0, -1, false},
        {"player 1 found, the draw fails", 100, 50, 0, 0, -1000, 0, false},
        // A bias of -200 over the rank word 300 puts the chance at 100.
        {"a draw below the chance", 100, 50, 0, 0, -200, 0, true, 99},
        {"a draw at the chance", 100, 50, 0, 0, -200, 0, false, 100},
        {"a draw above it", 100, 50, 0, 0, -200, 0, false, 101},
        {"player 2 nearer", 60, 60, 120, 70, 0, 1, true},
        {"equally near: player 1", 100, 60, 100, 70, 0, 0, true},
    };
    // In the tie both aim points lie 81 across from the fire point, at 27 and 17 above it. Player
    // 1 wins although player 2 is closer in height, so that smaller gap does not decide the
    // choice.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Craft spawned by the previous case would otherwise still be counted as live.
        pool_all_free(hm);
        no_players();
        if (k.p1x) put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(k.p1x).pixel_y(k.p1y));
        if (k.p2x) put_player(hm, 1, PlayerRec{}.lives(1).pixel_x(k.p2x).pixel_y(k.p2y));
        // The bias differs by case, so the window is rewritten each time; -200 + 300 leaves a
        // chance of 100, which a draw of 99 passes and a draw of 100 fails.
        put_mover(hm, LEADER_WINDOW, {.aim_min = 10, .aim_max = 200, .fire_bias = k.bias, .fire_delay = 0x0701});
        leader(3, 3);
        // Choosing the seed by the byte it will produce lets a case sit exactly on the limit of
        // the chance.
        const uint16_t first = k.draw < 0 ? 0x0777 : seed_drawing(uint8_t(k.draw));
        hm.put16(RAM_RNG3_SEED, first);
        ASSERT_TRUE(run_obj(LEADER_STATE, LEADER).done());
        const GameObj l = at(LEADER);
        EXPECT_EQ(l.aux(), 20) << "the countdown re-armed and kept over the aim";
        // With nobody found the generator must not advance, since an extra draw would shift every
        // later random result.
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), k.winner < 0 ? first : step_byte(first)) << "one draw only with a player found";
        int16_t x = 300;
        if (k.winner >= 0) {
            const int16_t px = k.winner ? k.p2x : k.p1x, py = k.winner ? k.p2y : k.p1y;
            // The angle is stored even when the draw fails. For player 1 at (100, 50) the
            // differences are 204 - 123 = 81 and 102 - 65 = 37.
            EXPECT_EQ(l.speed(), int16_t(Angle360(&ctx, int16_t(204 - px - 23), int16_t(102 - py - 15))));
            // The entry point lies further ahead the greater the height gap. For a player at (100,
            // 50) the gap is |120 - 50 - 8| = 62, so x is 100 + 62 + 93 = 255.
            if (k.passes) x = int16_t(px + std::abs(120 - py - 8) + 93);
        } else {
            EXPECT_EQ(l.speed(), 77);
        }
        EXPECT_EQ(l.pos_x(), fix(x)) << "a whole pixel";
        const std::vector<uint32_t> spawned = live(5, AHEAD_STATE_CRAFT_START);
        ASSERT_EQ(spawned.size(), 1u);
        const GameObj c = at(spawned[0]);
        EXPECT_EQ(c.param(), 0u) << "spawned with argument 0";
        EXPECT_EQ(c.x(), fix(x));
        // The height is copied with its fraction, whereas x has been rebuilt as a whole pixel.
        EXPECT_EQ(c.y(), fix(120) | 0x4321);
        // The frame field carries the script address until the craft's first call, which moves it
        // to the script field.
        EXPECT_EQ(c.frame(), SCRIPT) << "the script on its way";
        EXPECT_EQ(hm.ram8(spawned[0] + 54), 0x01) << "the variant byte";
        // Two craft are still to come after this one, so it does not carry the leader's item 6.
        EXPECT_EQ(c.item(), 0);
    }
}

// The leader must outlive its last spawn, because craft report their ends to it. It ends when the
// outstanding count is 0 or the stage is cleared, and in both cases leaves its countdown
// untouched.
TEST_F(Ahead, TheLeaderCountsItsCraftOutAndEndsWhenNoneIsLeft) {
    struct Case {
        const char* what;
        uint8_t to_spawn, outstanding, countdown;
        bool clear;
        int full;  // groups full from group 5 on
        bool ends;
        int spawned_item;  // -1 no craft
        uint8_t to_spawn_after, outstanding_after, countdown_after;
    };
    // A spawn that finds groups 5 and 6 full lowers both counts, 3 to 2 and 5 to 4. Without the
    // second step the leader would wait for a craft that does not exist and could never reach
    // zero.
    const Case cases[] = {
        {"waits its countdown", 3, 5, 2, false, 0, false, -1, 3, 5, 1},
        {"spawns one", 3, 5, 1, false, 0, false, 0, 2, 5, 20},
        {"the last carries the item", 1, 5, 1, false, 0, false, 6, 0, 5, 20},
        {"all out: waits", 0, 2, 1, false, 0, false, -1, 0, 2, 1},
        {"none left", 0, 0, 1, false, 0, true, -1, 0, 0, 1},
        {"cleared", 3, 5, 1, true, 0, true, -1, 3, 5, 1},
        {"group 5 full: the craft goes to group 6", 3, 5, 1, false, 1, false, 0, 2, 5, 20},
        {"no room: that craft is lost", 3, 5, 1, false, 2, false, -1, 2, 4, 20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        if (k.full >= 1) fill_group(5);
        if (k.full == 2) fill_group(6);
        clear_all(k.clear);
        leader(k.to_spawn, k.outstanding, k.countdown);
        ASSERT_TRUE(run_obj(LEADER_STATE, LEADER).done());
        const GameObj l = at(LEADER);
        EXPECT_EQ(l.handler(), k.ends ? OBJ_DYING1 : LEADER_STATE);
        EXPECT_EQ(l.counter(), k.to_spawn_after);
        EXPECT_EQ(l.player_index(), k.outstanding_after);
        EXPECT_EQ(l.aux(), k.countdown_after);
        // Filling a group marks slots as used without clearing them, so with both groups full a
        // record from an earlier case could look like a new craft. The scan is skipped there, and
        // the outstanding count shows the loss.
        const std::vector<uint32_t> spawned = k.full == 2 ? std::vector<uint32_t>{} : live(k.full ? 6 : 5, AHEAD_STATE_CRAFT_START);
        ASSERT_EQ(spawned.size(), k.spawned_item < 0 ? 0u : 1u);
        if (!spawned.empty()) {
            EXPECT_EQ(at(spawned[0]).item(), k.spawned_item);
        }
    }
}

// ---- the craft ---------------------------------------------------------------------------

TEST_F(Ahead, ACraftStartsWithTheLeadersScriptAndItsVariantsApproachList) {
    for (const uint8_t variant : {0, 1}) {
        SCOPED_TRACE(int(variant));
        pool_all_free(hm);
        // Slot 2 checks that the work block follows the record's own slot. The flags, collision
        // flags and player_index hold leftovers that the start has to replace.
        const uint32_t o = put_obj(hm, 5, 2, GameObj{}.handler(AHEAD_STATE_CRAFT_START).item(3).frame(SCRIPT).x(fix(300)).y(fix(90))
                                                 .flags(0x01).coll_flags(0x0A).player_index(9));
        // The variant arrives in byte +54, where the leader's spawn put it, and the start copies
        // it to player_index for the later choice of attack list.
        hm.put8(o + 54, variant);
        ASSERT_TRUE(run_obj(AHEAD_STATE_CRAFT_START, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(g.handler(), AHEAD_STATE_CRAFT);
        EXPECT_EQ(g.hp(), fix(2));
        EXPECT_EQ(g.pos_x(), fix(300));
        EXPECT_EQ(g.pos_y(), fix(90));
        EXPECT_EQ(g.param(), work_block(5, 2));
        EXPECT_EQ(g.colour(), item_colour(3));
        EXPECT_EQ(g.base_colour(), item_colour(3));
        EXPECT_EQ(g.script(), SCRIPT);
        EXPECT_EQ(g.flags(), OBJ_STEP_DONE);
        EXPECT_EQ(g.player_index(), variant);
        EXPECT_EQ(g.behaviour(), variant ? AHEAD_APPROACH_VARIANT_LIST : AHEAD_APPROACH_LIST);
        // The first list entry overwrites the frame field, so the script address must have been
        // taken from it before the list is loaded.
        EXPECT_EQ(g.frame(), variant ? frame(2) : frame(1));
        EXPECT_EQ(g.coll_flags(), 0x04);
    }
}

// Engaging changes the sub-state, loads a countdown of 20 and switches to the attack list of the
// craft's variant. The limits are inclusive: a player at y 67 gives 100 - 75 = 25 and engages,
// while y 66 gives 26 and does not.
TEST_F(Ahead, ACraftLevelWithAPlayerByHeightTurnsToAttack) {
    struct Case {
        const char* what;
        int16_t p1y, p2y;  // 0: out of play
        uint8_t variant;
        bool engages;
        bool p1_out = false;  // player 1 out of lives where it stands
    };
    // The craft flies at height 100: level means within 25 of the player's y + 8.
    const Case cases[] = {
        {"just above", 67, 0, 0, true},   {"just below", 117, 0, 1, true},
        {"too high", 66, 0, 0, false},    {"too low", 118, 0, 0, false},
        {"player 2 level", 200, 90, 1, true}, {"nobody in play", 0, 0, 0, false},
        {"level but out of lives", 92, 0, 0, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        no_players();
        // Far away across: the test looks at height alone.
        if (k.p1y) put_player(hm, 0, PlayerRec{}.lives(k.p1_out ? -1 : 0).pixel_x(-300).pixel_y(k.p1y));
        if (k.p2y) put_player(hm, 1, PlayerRec{}.lives(0).pixel_x(-300).pixel_y(k.p2y));
        leader(0, 3);
        // The countdown of 3 must still be 3 if the craft does not engage, which shows that it
        // does not run during the approach.
        const uint32_t o = put_obj(hm, 5, 0, craft(0, k.variant).aux(3).flags(OBJ_OFFSCREEN_CHECK));
        hm.put16(RAM_RNG3_SEED, 0x0777);
        ASSERT_TRUE(run_obj(AHEAD_STATE_CRAFT, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(sub(g), k.engages ? 1 : 0);
        EXPECT_EQ(g.aux(), k.engages ? 20 : 3);
        EXPECT_EQ(g.flags(), OBJ_OFFSCREEN_CHECK | (k.engages ? OBJ_STEP_DONE : 0)) << "the step bit added";
        // Each case that stays on the approach uses variant 0, so its expected list is the plain
        // one the craft was built with.
        const uint32_t list = k.engages ? (k.variant ? AHEAD_ATTACK_VARIANT_LIST : AHEAD_ATTACK_LIST) : AHEAD_APPROACH_LIST;
        EXPECT_EQ(g.behaviour(), list);
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), 0x0777) << "no aim while approaching";
        EXPECT_TRUE(live(9, SHOT_STATE_LAUNCHED).empty());
    }
}

// A countdown of 1 reaches zero and fires in the same call. A failed draw or an absent player
// leaves it at 0, so the craft tries again on its next call. Once the aim succeeds, the delay of 6
// is loaded even when groups 9 and 10 have no room and the shot is lost.
TEST_F(Ahead, AnAttackingCraftFiresFromItsMuzzleWhenItsCountdownRunsOut) {
    struct Case {
        const char* what;
        uint8_t countdown;
        bool player;
        int full;  // groups full from group 9 on
        bool fires;
        int aims;
        uint8_t countdown_after;
        int draw = -1;  // the aim's random byte, or -1 for whatever seed 0x0777 gives
    };
    const Case cases[] = {
        {"ready", 0, true, 0, true, 1, 6},
        // The craft's bias -200 over the rank word 300 puts the chance at 100.
        {"a draw below the chance", 0, true, 0, true, 1, 6, 99},
        {"a draw at the chance", 0, true, 0, false, 1, 0, 100},
        {"a draw above it", 0, true, 0, false, 1, 0, 101},
        {"ready this frame", 1, true, 0, true, 1, 6},
        {"counting down", 2, true, 0, false, 0, 1},
        {"nobody: it retries next frame", 0, false, 0, false, 0, 0},
        {"group 9 full: the shot goes to group 10", 0, true, 1, true, 1, 6},
        {"no room for the shot", 0, true, 2, false, 1, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        if (k.full >= 1) fill_group(9);
        if (k.full == 2) fill_group(10);
        no_players();
        // Aim point (154 - 60 ... ): 60 left of and 20 above the fire point (154, 102).
        if (k.player) put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(154 - 60 - 23).pixel_y(102 - 20 - 15));
        leader(0, 3);
        put_mover(hm, AHEAD_CRAFT_RECORD, {.hp = 2, .aim_min = 10, .aim_max = 300, .fire_bias = int16_t(k.draw < 0 ? 0 : -200),
                                  .fire_delay = 0x0906, .pair_values = {1, 2, 3, 4}});
        const uint32_t o = put_obj(hm, 5, 0, craft(1).aux(k.countdown).behaviour(AHEAD_ATTACK_LIST));
        const uint16_t first = k.draw < 0 ? 0x0777 : seed_drawing(uint8_t(k.draw));
        hm.put16(RAM_RNG3_SEED, first);
        ASSERT_TRUE(run_obj(AHEAD_STATE_CRAFT, o).done());
        // A craft still counting down, or without a player, must leave the seed as it was; an aim
        // takes exactly one draw, whether or not it passes.
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), k.aims ? step_byte(first) : first);
        EXPECT_EQ(at(o).aux(), k.countdown_after);
        // With both groups full, an old shot left in a filled slot could pass for a new one, so
        // the list is taken as empty.
        const std::vector<uint32_t> shots = k.full == 2 ? std::vector<uint32_t>{} : live(k.full ? 10 : 9, SHOT_STATE_LAUNCHED);
        ASSERT_EQ(shots.size(), k.fires ? 1u : 0u);
        if (!k.fires) continue;
        const GameObj s = at(shots[0]);
        EXPECT_EQ(s.param(), 0u) << "spawned with argument 0";
        // The shot starts 16 right of and 7 below the craft at (150, 100), not at the fire point
        // (154, 102) used for aiming.
        EXPECT_EQ(s.x(), fix(166));
        EXPECT_EQ(s.y(), fix(107));
        // The angle is measured from the fire point, with differences 60 and 20, so it does not
        // include the muzzle's offset.
        EXPECT_EQ(hm.ram16(shots[0] + 88), Angle360(&ctx, 60, 20));
        EXPECT_EQ(hm.ram16(shots[0] + 16), 0);
    }
}

TEST_F(Ahead, ACraftFollowsItsScriptDrawsItselfAndJoinsBothLists) {
    leader(0, 3);
    // Waiting to come on screen (+7 bit 7) keeps no craft off the target list.
    const uint32_t o = put_obj(hm, 5, 0, craft(0).behaviour_timer(1).x(fix(1)).y(fix(2)).colour(0x40).base_colour(0x21).hit_by(0)
                                            .flags(0x80));
    // Half a pixel of vertical scroll takes y from 100 to 99.5. The long before it holds two whole
    // pixels, so a craft that also scrolled sideways would miss x 150.
    hm.put32(RAM_SCROLL_VEL_Y, 0x8000);
    hm.put32(RAM_SCROLL_VEL_Y - 4, 0x00020000);
    ASSERT_TRUE(run_obj(AHEAD_STATE_CRAFT, o).done());
    const GameObj g = at(o);
    EXPECT_EQ(g.pos_x(), fix(150)) << "x is not scrolled";
    EXPECT_EQ(g.pos_y(), fix(100) - 0x8000);
    EXPECT_EQ(g.x(), fix(150));
    EXPECT_EQ(g.y(), fix(100) - 0x8000);
    EXPECT_EQ(g.move_count(), 3999);
    EXPECT_EQ(g.behaviour(), AHEAD_APPROACH_LIST) << "its list looped";
    EXPECT_EQ(g.behaviour_timer(), 9);
    EXPECT_EQ(g.colour(), 0x21) << "unhit: its base colour";
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x201});
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{o});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{o});
}

TEST_F(Ahead, ACraftLeavingTheScreenCancelsTheBonusAndEndsQuietly) {
    // These two values straddle the limit: -65 is gone, while -64 still counts as on screen.
    for (const int16_t x : {-65, -64}) {
        SCOPED_TRACE(x);
        pool_all_free(hm);
        leader(0, 3);
        const uint32_t o = put_obj(hm, 5, 0, craft().pos_x(fix(x)).flags(OBJ_OFFSCREEN_CHECK));
        ASSERT_TRUE(run_obj(AHEAD_STATE_CRAFT, o).done());
        const bool gone = x < -64;
        EXPECT_EQ(at(o).handler(), gone ? OBJ_DYING1 : AHEAD_STATE_CRAFT);
        EXPECT_EQ(at(LEADER).player_index(), gone ? 2 : 3);
        // Bit 0 on the leader records the escape. A later last kill finds it set and pays 200
        // without the 2000 bonus.
        EXPECT_EQ(at(LEADER).flags(), gone ? 0x01 : 0x00);
        EXPECT_TRUE(live(3, EXPL_STATE_DESTROYED_SPREAD).empty());
    }
}

// A shot pays the player in hit_partner, while a craft that is pulled in pays the one in
// RAM_SCORING_PLAYER. Each is worth 200, and the last of an unbroken formation adds 2000 for 2200.
// A cleared stage gives neither bonus nor item, though a craft pulled in at that moment still pays
// its 200.
TEST_F(Ahead, EveryWayACraftEndsCountsItOffAndOnlyTheLastOfAnUnbrokenFormationPaysTheBonus) {
    struct Case {
        const char* what;
        bool destroyed, cleared, vortex;
        uint8_t outstanding, leader_flags;
        uint32_t hitter_score, scoring_score;
        bool popup, item, blast, pulled;
        int32_t hp = 0;  // when destroyed
        bool group3_full = false;  // the blast goes to group 4
    };
    const Case cases[] = {
        {"shot, others left", true, false, false, 3, 0, 200, 0, false, true, true, false, -fix(1)},
        {"shot, group 3 full", true, false, false, 3, 0, 200, 0, false, true, true, false, 0, true},
        {"shot last", true, false, false, 1, 0, 2200, 0, true, true, true, false},
        {"shot last after an escape", true, false, false, 1, 1, 200, 0, false, true, true, false},
        {"cleared", false, true, false, 1, 0, 0, 0, false, false, true, false},
        {"pulled in, others left", false, false, true, 3, 0, 0, 200, false, true, false, true},
        {"pulled in last", false, false, true, 1, 0, 0, 2200, true, true, false, true},
        {"pulled in as the stage clears", false, true, true, 1, 0, 0, 200, false, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        // Player 1 must be in play to be credited, but stands far above the craft's height so that
        // the craft does not engage.
        put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(-300).pixel_y(-300).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        if (k.group3_full) fill_group(3);
        clear_all(k.cleared);
        vortex(k.vortex);
        leader(0, k.outstanding, 20, k.leader_flags);
        const uint32_t o = put_obj(hm, 5, 0, craft().item(4).colour(0x40).base_colour(0x21));
        if (k.destroyed) {
            GameObj g = at(o);
            // Zero and negative hit points both count as destroyed, and hit_partner names the
            // player record that receives the score.
            g.hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).write(hm, o);
        }
        ASSERT_TRUE(run_obj(AHEAD_STATE_CRAFT, o).done());
        EXPECT_EQ(score(0), k.hitter_score);
        EXPECT_EQ(score(1), k.scoring_score);
        EXPECT_EQ(at(LEADER).player_index(), uint8_t(k.outstanding - 1));
        // When group 3 is full the blast is looked for in group 4, away from the slots that were
        // merely marked as used.
        const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM),
                                    blasts = live(k.group3_full ? 4 : 3, EXPL_STATE_DESTROYED_SPREAD);
        ASSERT_EQ(popups.size(), k.popup ? 1u : 0u);
        if (k.popup) {
            EXPECT_EQ(at(popups[0]).param(), 2000u);
        }
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        if (k.blast) {
            const GameObj b = at(blasts[0]);
            EXPECT_EQ(b.param(), 0u) << "spawned with argument 0";
            EXPECT_EQ(b.x(), fix(166));
            EXPECT_EQ(b.y(), fix(107)) << "16 right of and 7 below the craft";
            // The blast inherits the craft's motion as whole words: heading 200 without its
            // fraction 0x1234, and speed 3 without 0x5678.
            EXPECT_EQ(hm.ram16(blasts[0] + 88), 200);
            EXPECT_EQ(hm.ram16(blasts[0] + 96), 3);
        }
        ASSERT_EQ(items.size(), k.item ? 1u : 0u);
        if (k.item) {
            // The item number replaces just the low byte of an earlier long, so the upper bytes
            // depend on the path taken: the popup's address after a bonus, otherwise the blast's
            // address for a shot. A pulled-in craft without a bonus has 200 there, whose upper
            // bytes are zero, so the argument is plain 4.
            const uint32_t base = k.popup ? popups[0] : k.vortex ? 200 : blasts[0];
            EXPECT_EQ(at(items[0]).param(), (base & 0xFFFFFF00) | 4);
        }
        if (k.vortex) {
            EXPECT_EQ(at(o).colour(), 0x21);
        }
        if (k.pulled) {
            EXPECT_TRUE(hm.ram32(o) == VORTEX_STATES[0] || hm.ram32(o) == VORTEX_STATES[1]);
        } else {
            EXPECT_EQ(at(o).handler(), OBJ_DYING1);
        }
    }
}

// Input the row does not handle must make it decline: a sub-state above 1, an unknown script
// opcode, or a frame too large to draw.
TEST_F(Ahead, ACraftDeclinesOnAnUnknownSubStateOrScriptOperation) {
    leader(0, 3);
    EXPECT_TRUE(declined_clean(run_obj(AHEAD_STATE_CRAFT, put_obj(hm, 5, 0, craft(2)))));
    constexpr uint32_t BAD_SCRIPT = 0x0E0900;
    put_script(hm, BAD_SCRIPT, {{29, 0}});
    // The step flag makes the craft fetch its next instruction in this call; without it the long
    // wait would hide the bad opcode.
    EXPECT_TRUE(declined_clean(run_obj(AHEAD_STATE_CRAFT, put_obj(hm, 5, 0, craft().flags(OBJ_STEP_DONE).script(BAD_SCRIPT)))));
    // And the frame it shows, too large for the sprite list, declines at the draw.
    {
        pool_all_free(hm);
        leader(0, 3);
        // A normal run comes first, to learn which frame the craft really draws, so the right
        // record gets damaged.
        ASSERT_TRUE(run_obj(AHEAD_STATE_CRAFT, put_obj(hm, 5, 0, craft())).done());
        const uint32_t shown = at(obj_addr(5, 0)).frame();
        std::vector<uint8_t> record;
        // All eight bytes of the frame record are saved so that it can be restored after the
        // check.
        for (uint32_t i = 0; i < 8; i++) record.push_back(hm.rom.at(shown + i));
        leader(0, 3);
        // The normal run has advanced the craft, so it is rebuilt to make the frame the sole
        // difference between the two calls.
        const uint32_t o = put_obj(hm, 5, 0, craft());
        hm.poke_rom32(shown, 0x00000003);  // a grid of 0 rows reads as 65536 of them
        EXPECT_TRUE(declined_clean(run_obj(AHEAD_STATE_CRAFT, o)));
        for (uint32_t i = 0; i < 8; i++) hm.poke_rom8(shown + i, record[i]);
    }
}

// expect_obj_rows looks up each address in the program's table and compares its subsystem and
// description, so a missing or misfiled row fails here even if its behaviour is right.
TEST_F(Ahead, TheFamilysRowsAreObjectRowsOfItsSubsystem) { expect_obj_rows({LEADER_STATE, AHEAD_STATE_CRAFT_START, AHEAD_STATE_CRAFT}, 9); }

}  // namespace

// The twin-gun formations of enemy types 52 and 53 through their rows: both
// leaders from the dispatcher on, the craft's entry edge by the nearer
// player, its facing frames, its shot pairs and engage window, the vortex
// after drawing and every way a craft ends.
#include <set>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/enemies/stage_enemies_3/obj_108D8E.h"
#include "game/enemies/stage_enemies_3/obj_10B83E.h"
#include "game/objects/obj_0CC11C.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t LEADER_52 = 0x108D8E, LEADER_53 = 0x1094A6, START_52 = 0x108DFC, START_53 = 0x109514;
constexpr uint32_t FIRE_WINDOW = 0x109306, SCRIPT_A = 0x10933E, SCRIPT_B = 0x10938C;
constexpr uint32_t AIM_POINT = 0x10947A, FRAME_SET = 0x1093DA;
// A caught craft may sit in either state, so pulled_in() accepts both.
constexpr uint32_t VORTEX_STATES[] = {COLL_STATE_VORTEX, COLL_STATE_VORTEX_END};
constexpr uint32_t EVENT = 0x40C2C4, EVENT_REC = EVENT + 2;

// Both blocks are work areas for the fixture's own tables. A frame descriptor takes 8 bytes and a
// fire record 10 bytes (five words), so fire_rec(2) is 0x0E0614.
constexpr uint32_t FRAMES = 0x0E0000, FIRE_RECS = 0x0E0600;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint32_t fire_rec(uint32_t q) { return FIRE_RECS + 10 * q; }
// The frame record of an angle: one per quarter turn (and one for 360).
constexpr uint32_t quarter(uint32_t angle) { return angle / 90; }

// The leader sits in group 7, slot 0 throughout, while its crafts live in group 5 or 6. Tests read
// the formation's counts back from this one address.
constexpr uint32_t LEADER = obj_addr(7, 0);
// Offset from an object's position to the point it aims from: an object at (320, 116) measures its
// angles from (326, 119).
constexpr int16_t AIM_DX = 6, AIM_DY = 3;

// Fixture that replaces the ROM tables read by the formation with small ones whose values tell
// which record was used. GoogleTest builds a new fixture for every test but not for every case in
// a loop, so the loops below must clear the pool and put players, flags and windows back
// themselves.
class TwinGuns : public GroundTest {
protected:
    TwinGuns() {
        // Five records, since quarter() gives 0 to 3 for angles up to 359 and 4 for 360. A frame
        // set record is 10 bytes: an attribute word, the frame's address at +2 and the fire
        // record's address at +6. Tile, attribute, heading and muzzles all vary with q, so a test
        // can see which record was picked.
        for (uint32_t q = 0; q < 5; q++) {
            put_tile_frame(hm, frame(q), uint16_t(0x300 + q));
            const uint32_t rec = FRAME_SET + 10 * q;
            hm.poke_rom16(rec, uint16_t(0x4410 + q));
            hm.poke_rom32(rec + 2, frame(q));
            hm.poke_rom32(rec + 6, fire_rec(q));
            // {heading, dx1, dy1, dx2, dy2}
            const uint16_t f[5] = {uint16_t(100 + q), uint16_t(3 + q), uint16_t(-5 - int(q)), uint16_t(20 + q),
                                   uint16_t(30 + q)};
            // The words lie in the order heading, first muzzle, second muzzle. For q = 2 they are
            // 102, 5, -7, 22 and 32, the numbers the shot test expects.
            for (uint32_t i = 0; i < 5; i++) hm.poke_rom16(fire_rec(q) + 2 * i, f[i]);
        }
        // Maps an angle to a byte offset into the frame set, with 361 entries so that 360 has its
        // own. Angle 200 gives 10 * 2 = 20, the start of record 2.
        rom_words(hm, ROM_FRAME_SET_OFFS, 361, [](uint32_t i) { return uint16_t(10 * quarter(i)); });
        hm.poke_rom16(AIM_POINT, uint16_t(AIM_DX));
        hm.poke_rom16(AIM_POINT + 2, uint16_t(AIM_DY));
        // A shot is allowed when a random byte is below the chance, so 300 passes for every byte
        // from 0 to 255 and -1000 passes for none. Only entry 2 is favourable, so reading the
        // table at another index makes the firing cases fail.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t i) { return uint16_t(i == 2 ? 300 : -1000); });
        rom_words(hm, ROM_RANK_COUNTS, 32, [](uint32_t i) { return uint16_t(i == 2 ? 1 : 7); });
        // 2 * 8 + 3 is 19, which divided by 8 gives entry 2. Using the low three bits instead
        // would pick entry 3, where the chance is -1000 and the extra count is 7.
        hm.put8(RAM_RANK_BYTE, 2 * 8 + 3);
        put_mover(hm, STEALING_LEADER_RECORD, {.hp = 1});
        engage_window(20);
        fire_window(300);
        // Both scripts begin with a wait far longer than the roughly hundred frames of the longest
        // test, so a craft stays at its entry x unless a test moves its script on.
        put_script(hm, SCRIPT_A, {{OP_WAIT, frames_operand(4000)}});
        put_script(hm, SCRIPT_B, {{OP_WAIT, frames_operand(3000)}});
        no_players();
    }
    // Rewrites the whole record, including the hit points the start test expects. A far limit of 0
    // keeps the players of these tests out of the window, which is how a test rules out engaging.
    // The bias is added to the rank word: -200 turns 300 into a chance of 100.
    void engage_window(uint16_t far, int16_t bias = 0) {
        put_mover(hm, TWIN_GUN_CRAFT_RECORD, {.hp = 2, .aim_min = 0, .aim_max = far, .fire_bias = bias, .fire_delay = 0x0903,
                                  .pair_values = {1, 2, 3, 4}});
    }
    // The delay differs from the engage window's on purpose of the checks: a shot leaves the
    // countdown at 6, the low byte here, where the other record would give 3.
    void fire_window(uint16_t far, int16_t bias = 0) {
        put_mover(hm, FIRE_WINDOW, {.aim_min = 0, .aim_max = far, .fire_bias = bias, .fire_delay = 0x0806});
    }
    // A player with -1 lives is out of play, while 0 lives still counts as in play. Zeroing the
    // scores lets each case compare absolute totals.
    void no_players() {
        put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    }
    // Player n with its aim point (dx, dy) away from the aim point of an object at (x, y).
    void player_at(uint32_t n, int16_t x, int16_t y, int16_t dx, int16_t dy, int16_t lives = 1) {
        // The offsets are object minus player, so positive ones put the player at smaller x and y.
        // For an object at (150, 100) and offsets (60, 20) the player goes to (150 + 6 - 60 - 23,
        // 100 + 3 - 20 - 15) = (73, 68); its own aim point, 23 and 15 further on, is then (96, 83)
        // against the object's (156, 103).
        put_player(hm, n, PlayerRec{}.lives(lives).score(0).pixel_x(int16_t(x + AIM_DX - dx - 23))
                              .pixel_y(int16_t(y + AIM_DY - dy - 15)));
    }
    // The generic fields have their own meaning in a leader: counter holds the crafts still to
    // spawn, player_index the crafts not yet counted off, and aux the frames to the next spawn.
    // Bit 0 of flags records that a craft escaped.
    void leader(uint32_t state, uint8_t to_spawn, uint8_t outstanding, uint8_t countdown = 1, uint8_t flags = 0) {
        put_obj(hm, 7, 0, GameObj{}.handler(state).counter(to_spawn).player_index(outstanding).aux(countdown)
                              .flags(flags).item(6));
    }
    // A craft at (150, 100) whose last frame fired from the record of quarter 2.
    GameObj craft(uint8_t sub = 0, uint8_t variant = 0) const {
        // In a craft, timer_byte is the sub-state (0 approaching, 1 engaged), player_index is 0
        // for type 52 and 1 for type 53, and aux is the fire countdown. The long wait keeps the
        // script from moving the craft during the single frame a test runs.
        return formation_member(TWIN_GUN_STATE_CRAFT, LEADER, 150, 100, frame(2), fire_rec(2), 0)
            .hp(1)
            .timer_byte(sub)
            .flags(0)
            .player_index(variant)
            .move_op(OP_WAIT)
            .move_count(4000)
            .heading(int32_t(180u << 16 | 0x1234))
            .move_speed(3 << 16 | 0x5678);
    }
    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    // Overwrites the whole byte, so flags(0) also clears what the previous case set. Bit 2 (0x04)
    // holds back the type-52 leader and bit 5 (0x20) clears the stage.
    void flags(uint8_t v) { hm.put8(RAM_GAME_FLAGS, v); }
    void vortex(bool on) { hm.put8(RAM_BOMB_STATE, on ? 0x02 : 0); }
    bool pulled_in(uint32_t o) const { return hm.ram32(o) == VORTEX_STATES[0] || hm.ram32(o) == VORTEX_STATES[1]; }
    // Takes expected angles from the game's own routine. Tests built on it prove which player and
    // which position were used, not that the angle arithmetic is right.
    uint16_t angle(int16_t dx, int16_t dy) { return uint16_t(Angle360(&ctx, dx, dy)); }
};

// ---- formations from the dispatcher on ----------------------------------------------------

TEST_F(TwinGuns, BothFormationsComeTwentyFramesApartAndPayTheBonusForAnUnbrokenFormation) {
    struct Case {
        uint8_t type;
        uint32_t leader, start;
        int32_t entry_x;
    };
    for (const Case& k : {Case{52, LEADER_52, START_52, 320}, Case{53, LEADER_53, START_53, -64}}) {
        SCOPED_TRACE(int(k.type));
        // Both passes use the same leader slot and count crafts across group 5, so nothing of the
        // type-52 pass may remain when type 53 starts.
        pool_all_free(hm);
        no_players();
        // The event record holds two words, then the craft count at +4 and the enemy type at +5.
        // The count of 5 gains the rank entry's 1, giving the six crafts checked below.
        hm.put16(EVENT_REC, 250);
        hm.put16(EVENT_REC + 2, 60);
        hm.put8(EVENT_REC + 4, 5);
        hm.put8(EVENT_REC + 5, k.type);
        put_obj(hm, 7, 0, GameObj{}.handler(DISP_STATE).parent(EVENT_REC).param(EVENT_REC));
        ASSERT_TRUE(run_obj(DISP_STATE, LEADER).done());
        ASSERT_EQ(at(LEADER).handler(), k.leader);
        ASSERT_EQ(at(LEADER).counter(), 6) << "5 + the rank word";

        const std::set<uint32_t> states{k.leader, k.start, TWIN_GUN_STATE_CRAFT};
        std::vector<int> spawn_frames;
        // The sixth craft appears on frame 101. Frame 102 gives it time to pass from its start
        // state to the craft state, which the size check after the loop relies on.
        for (int n = 1; n <= 102; n++) {
            // Counts crafts in both states, so one moving from its start to the craft state is not
            // taken for a new spawn.
            const size_t before = live(5, TWIN_GUN_STATE_CRAFT).size() + live(5, k.start).size();
            ASSERT_TRUE(run_frame(states).declined.empty()) << n;
            if (live(5, TWIN_GUN_STATE_CRAFT).size() + live(5, k.start).size() > before) spawn_frames.push_back(n);
        }
        EXPECT_EQ(spawn_frames, (std::vector<int>{1, 21, 41, 61, 81, 101}));
        const std::vector<uint32_t> crafts = live(5, TWIN_GUN_STATE_CRAFT);
        ASSERT_EQ(crafts.size(), 6u);
        for (size_t i = 0; i < crafts.size(); i++) {
            const GameObj c = at(crafts[i]);
            EXPECT_EQ(c.pos_x(), fix(k.entry_x)) << i << ": its script waits";
            // Only the last craft spawned carries the formation's item, which is why a single item
            // is expected once all six are destroyed.
            EXPECT_EQ(c.item(), i == 5 ? 5 : 0) << i;
            EXPECT_EQ(c.player_index(), k.type == 53 ? 1 : 0);
        }
        // Put far outside the engage window of 20, this player serves to collect the points.
        put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(-300).pixel_y(-300).score(0));
        for (const uint32_t c : crafts) {
            GameObj g = at(c);
            // Writes what a fatal hit would leave: no hit points and the record of the player to
            // credit. All six end in the same frame, so the leader's count must fall from 6 to 0
            // within it.
            g.hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).write(hm, c);
        }
        ASSERT_TRUE(run_frame(states).declined.empty());
        // Six crafts at 200 points plus 2000 for the unbroken formation, 3200 in all.
        EXPECT_EQ(score(0), 6 * 200u + 2000u);
        EXPECT_EQ(live(3, EXPL_STATE_DESTROYED_SPREAD).size(), 6u);
        ASSERT_EQ(live(0, OBJ_STATE_SCORE_POPUP).size(), 1u);
        EXPECT_EQ(live(0, OBJ_STATE_ITEM).size(), 1u);
        EXPECT_EQ(at(LEADER).player_index(), 0);
        // The type-52 leader stays in its slot; the type-53 one ends.
        EXPECT_EQ(at(LEADER).handler(), k.type == 52 ? LEADER_52 : OBJ_DYING1);
    }
}

// ---- the leaders --------------------------------------------------------------------------

TEST_F(TwinGuns, TheLeadersSpawnOnTheirCountdownAndOnlyTheType53LeaderEndsOrCountsARefusedSpawn) {
    struct Case {
        const char* what;
        uint32_t state;
        uint8_t to_spawn, outstanding, countdown, game_flags;
        int full;  // groups full from group 5 on
        bool ends;
        int spawned_item;  // -1 none
        uint8_t to_spawn_after, outstanding_after, countdown_after;
    };
    // Each row gives the leader's fields before and after one frame. A refused spawn still uses up
    // a craft and restarts the countdown at 20 for both types, but only type 53 also lowers the
    // outstanding count, from 5 to 4. A leader held by bit 2 keeps its countdown at 1, so it is
    // ready as soon as the bit clears.
    const Case cases[] = {
        {"52 waits its countdown", LEADER_52, 3, 5, 2, 0, 0, false, -1, 3, 5, 1},
        {"52 spawns one", LEADER_52, 3, 5, 1, 0, 0, false, 0, 2, 5, 20},
        {"52 the last carries the item", LEADER_52, 1, 5, 1, 0, 0, false, 6, 0, 5, 20},
        {"52 held by flag bit 2", LEADER_52, 3, 5, 1, 0x04, 0, false, -1, 3, 5, 1},
        {"52 none left: stays", LEADER_52, 3, 0, 1, 0, 0, false, -1, 3, 0, 1},
        {"52 ignores the clear flag", LEADER_52, 3, 5, 1, 0x20, 0, false, 0, 2, 5, 20},
        {"52 group 5 full: in group 6", LEADER_52, 3, 5, 1, 0, 1, false, 0, 2, 5, 20},
        {"52 refused: not counted off", LEADER_52, 3, 5, 1, 0, 2, false, -1, 2, 5, 20},
        {"52 all out: waits", LEADER_52, 0, 2, 1, 0, 0, false, -1, 0, 2, 1},
        {"53 spawns one", LEADER_53, 3, 5, 1, 0, 0, false, 0, 2, 5, 20},
        {"53 the last carries the item", LEADER_53, 1, 5, 1, 0, 0, false, 6, 0, 5, 20},
        {"53 cleared", LEADER_53, 3, 5, 1, 0x20, 0, true, -1, 3, 5, 1},
        {"53 none left", LEADER_53, 0, 0, 1, 0, 0, true, -1, 0, 0, 1},
        {"53 not held by bit 2", LEADER_53, 3, 5, 1, 0x04, 0, false, 0, 2, 5, 20},
        {"53 group 5 full: in group 6", LEADER_53, 3, 5, 1, 0, 1, false, 0, 2, 5, 20},
        {"53 refused: that craft is lost", LEADER_53, 3, 5, 1, 0, 2, false, -1, 2, 4, 20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        // Spawning tries group 5 first and then group 6, so filling one group diverts the craft
        // and filling both refuses it.
        if (k.full >= 1) fill_group(5);
        if (k.full == 2) fill_group(6);
        flags(k.game_flags);
        leader(k.state, k.to_spawn, k.outstanding, k.countdown);
        ASSERT_TRUE(run_obj(k.state, LEADER).done());
        const GameObj l = at(LEADER);
        EXPECT_EQ(l.handler(), k.ends ? OBJ_DYING1 : k.state);
        EXPECT_EQ(l.counter(), k.to_spawn_after);
        EXPECT_EQ(l.player_index(), k.outstanding_after);
        EXPECT_EQ(l.aux(), k.countdown_after);
        // With both groups full the list is empty by definition, and the refusal is checked
        // through the leader's counts. Otherwise the search covers just the group the craft should
        // have landed in.
        const std::vector<uint32_t> spawned =
            k.full == 2 ? std::vector<uint32_t>{} : live(k.full ? 6 : 5, k.state == LEADER_52 ? START_52 : START_53);
        ASSERT_EQ(spawned.size(), k.spawned_item < 0 ? 0u : 1u);
        if (!spawned.empty()) {
            EXPECT_EQ(at(spawned[0]).item(), k.spawned_item);
            // The parent link is how a craft later finds its leader to count itself off.
            EXPECT_EQ(at(spawned[0]).parent(), LEADER);
        }
    }
}

// ---- the starts ---------------------------------------------------------------------------

TEST_F(TwinGuns, ACraftEntersAtTheEdgeByTheSideOfTheNearerPlayerWithItsTypesScript) {
    // Seen from the point (326, 119): above it a player's angle is below 180.
    struct Case {
        const char* what;
        int16_t p1dx, p1dy, p2dx, p2dy;  // 0, 0: out of play
        bool bottom;
        int facing_of;  // 0 player 1, 1 player 2, -1 nobody
        int16_t p1lives = 1;
    };
    // The two rows around 180 pin the boundary: offsets (-100, 0) give 180 and the top edge,
    // (-100, 2) give 179 and the bottom edge. With nobody in play the facing defaults to 180, so
    // the craft enters at the top.
    const Case cases[] = {
        {"nobody: 180, the top", 0, 0, 0, 0, false, -1},
        {"player 1 above", 100, 40, 0, 0, true, 0},
        {"player 1 below", 100, -40, 0, 0, false, 0},
        {"player 2 alone, above", 0, 0, 60, 50, true, 1},
        {"player 2 nearer, below", 200, 40, 100, -60, false, 1},
        {"player 1 as near, above", 100, 40, 100, -60, true, 0},
        {"player 1 at 180: the top", -100, 0, 0, 0, false, 0},
        {"player 1 at 179: the bottom", -100, 2, 0, 0, true, 0},
        {"player 1 on its last life is in play", 100, 40, 0, 0, true, 0, 0},
    };
    for (const uint32_t start : {START_52, START_53}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (start == START_52 ? " (52)" : " (53)"));
            pool_all_free(hm);
            no_players();
            // A dx of 0 marks a player as absent, so a row cannot place one straight above or
            // below. Both types are tested from (320, 116): the type-53 craft enters at x -64 but
            // judges the player's side from that same point.
            if (k.p1dx) player_at(0, 320, 116, k.p1dx, k.p1dy, k.p1lives);
            if (k.p2dx) player_at(1, 320, 116, k.p2dx, k.p2dy);
            // The position (77, 88) and player_index 9 are leftovers the start must replace. Slot
            // 1 rather than slot 0 makes the work block check depend on the slot number.
            const uint32_t o = put_obj(hm, 5, 1, GameObj{}.handler(start).item(2).x(fix(77)).y(fix(88)).flags(0x01)
                                                     .player_index(9));
            // Chooses a seed whose next draw yields the byte 0x4B, so the random part of the entry
            // height is known in advance.
            const uint16_t seed = seed_drawing(0x4B);
            hm.put16(RAM_RNG3_SEED, seed);
            ASSERT_TRUE(run_obj(start, o).done());
            const GameObj g = at(o);
            const uint16_t facing = k.facing_of < 0    ? 180
                                    : k.facing_of == 0 ? angle(k.p1dx, k.p1dy)
                                                       : angle(k.p2dx, k.p2dy);
            // Checks the table itself: a row whose offsets did not fall on the side it names would
            // otherwise blame the start for a wrong edge.
            ASSERT_EQ(facing < 180, k.bottom) << "the fixture's angles";
            EXPECT_EQ(uint16_t(g.speed()), facing);
            // One step of the generator is seed * 5 + 1, so this proves the start draws exactly
            // once.
            EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), uint16_t(seed * 5 + 1));
            const bool t52 = start == START_52;
            EXPECT_EQ(g.pos_x(), fix(t52 ? 320 : -64));
            // The low six bits of the draw spread the entry over 64 rows. 0x4B & 0x3F is 11, which
            // gives 232 + 11 - 32 = 211 at the bottom and -32 + 11 - 32 = -53 at the top.
            EXPECT_EQ(g.pos_y(), fix((k.bottom ? 232 : -32) + (0x4B & 0x3F) - 32));
            // The types mirror each other: script B serves type 52 from the bottom and type 53
            // from the top, script A the other two entries.
            EXPECT_EQ(g.script(), k.bottom == t52 ? SCRIPT_B : SCRIPT_A);
            EXPECT_EQ(g.heading(), t52 ? fix(180) : 0);
            EXPECT_EQ(g.player_index(), t52 ? 0 : 1);
            EXPECT_EQ(g.x(), fix(320));
            EXPECT_EQ(g.y(), fix(116));
            // The start leaves the aim point in this field. The craft's first frame replaces it
            // with the fire record of the frame it chooses.
            EXPECT_EQ(g.fire_point(), AIM_POINT);
            EXPECT_EQ(g.hp(), fix(2));
            EXPECT_EQ(g.param(), work_block(5, 1));
            EXPECT_EQ(g.colour(), item_colour(2));
            EXPECT_EQ(g.base_colour(), item_colour(2));
            EXPECT_EQ(g.flags(), OBJ_STEP_DONE);
            EXPECT_EQ(g.coll_flags(), 0x04);
            EXPECT_EQ(g.handler(), TWIN_GUN_STATE_CRAFT);
        }
    }
}

// ---- the craft ----------------------------------------------------------------------------

TEST_F(TwinGuns, ACraftFacesTheNearerPlayerEveryFrameThroughTheFrameSet) {
    struct Case {
        int16_t p1dx, p1dy, p2dx, p2dy;
        int facing_of;
        int16_t p2_lives = 1;
    };
    // The last: player 2 the nearer but out of lives.
    for (const Case& k : {Case{0, 0, 0, 0, -1}, Case{100, 40, 0, 0, 0}, Case{-100, 40, 0, 0, 0},
                          Case{100, 50, -20, -30, 1}, Case{-30, 30, 30, -30, 0}, Case{100, 50, -20, -30, 0, -1}}) {
        SCOPED_TRACE(std::to_string(k.p1dx) + "," + std::to_string(k.p1dy));
        pool_all_free(hm);
        no_players();
        // Keeps the craft approaching, so for type 53 neither engaging nor firing can touch the
        // fields checked below.
        engage_window(0);
        if (k.p1dx) player_at(0, 150, 100, k.p1dx, k.p1dy);
        if (k.p2dx) player_at(1, 150, 100, k.p2dx, k.p2dy, k.p2_lives);
        // Sprite output and both collision lists start empty, so the comparisons below can demand
        // exactly one tile and one entry in each list.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        leader(LEADER_52, 0, 3);
        // A type-53 craft approaching does not count down. Scrolled a quarter
        // pixel up, it stays on the same pixel row.
        hm.put32(RAM_SCROLL_VEL_Y, 0x4000);
        // The neighbouring horizontal scroll speed is set to two pixels so that a craft wrongly
        // following it would leave x 150.
        hm.put32(RAM_SCROLL_VEL_Y - 4, 0x00020000);
        // Waiting to come on screen (+7 bit 7) keeps no craft off the target list.
        const uint32_t o = put_obj(hm, 5, 0, craft(0, 1).aux(5).x(fix(1)).y(fix(2)).pos_y(fix(100) | 0x8000)
                                                 .colour(0x40).base_colour(0x21).hit_by(0).flags(0x80));
        ASSERT_TRUE(run_obj(TWIN_GUN_STATE_CRAFT, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(g.pos_x(), fix(150)) << "x is not scrolled";
        // Half a pixel (0x8000) less a quarter (0x4000) leaves 0x4000, still on row 100. The stale
        // x and y of 1 and 2 given above must be refreshed from this position before the facing is
        // taken.
        EXPECT_EQ(g.pos_y(), fix(100) | 0x4000);
        EXPECT_EQ(g.colour(), 0x21) << "unhit: its base colour";
        const uint16_t facing = k.facing_of < 0    ? 180
                                : k.facing_of == 0 ? angle(k.p1dx, k.p1dy)
                                                   : angle(k.p2dx, k.p2dy);
        EXPECT_EQ(uint16_t(g.speed()), facing) << "from the position of this frame";
        EXPECT_EQ(g.frame(), frame(quarter(facing)));
        EXPECT_EQ(g.fire_point(), fire_rec(quarter(facing)));
        EXPECT_EQ(g.flip(), 0x10 + quarter(facing)) << "the attribute's low byte";
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{uint16_t(0x300 + quarter(facing))});
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{o});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{o});
        EXPECT_EQ(g.aux(), 5);
    }
}

// Firing comes before the craft picks its new frame, so the shots use the fire record stored by
// the previous one. The craft starts with record 2 while the player stands above it, at an angle
// below 180 and thus in quarter 0 or 1; taking the new frame's record would give other muzzles and
// another heading.
TEST_F(TwinGuns, AShotPairLeavesFromTheMuzzlesOfTheFrameShownLastAlongItsHeading) {
    struct Case {
        const char* what;
        uint8_t sub, variant, countdown;
        int16_t bias;
        uint32_t free_shot_slots;  // of group 9, group 10 full; 64: group 9 full, group 10 free
        size_t shots;
        uint8_t countdown_after;
        int draw = -1;  // the aim's random byte, -1 for any
    };
    // A bias of -200 over the rank word 300 puts the chance at 100.
    const Case cases[] = {
        {"engaged 52", 1, 0, 0, 0, 32, 2, 6},
        {"a draw below the chance", 1, 0, 0, -200, 32, 2, 6, 99},
        {"a draw at the chance", 1, 0, 0, -200, 32, 0, 0, 100},
        {"a draw above it", 1, 0, 0, -200, 32, 0, 0, 101},
        {"engaged 53", 1, 1, 0, 0, 32, 2, 6},
        {"engaged, ready this frame", 1, 1, 1, 0, 32, 2, 6},
        {"engaged, counting down", 1, 1, 3, 0, 32, 0, 2},
        {"approaching 52 fires", 0, 0, 0, 0, 32, 2, 6},
        {"approaching 53 holds fire", 0, 1, 0, 0, 32, 0, 0},
        {"the draw fails", 1, 0, 0, -1000, 32, 0, 0},
        {"room for one", 1, 0, 0, 0, 1, 1, 6},
        {"group 9 full: both in group 10", 1, 0, 0, 0, 64, 2, 6},
        {"no room", 1, 0, 0, 0, 0, 0, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        const uint32_t group = k.free_shot_slots == 64 ? 10 : 9;
        // Leaves the first free_shot_slots slots of group 9 open. Group 10 is then filled as well,
        // as shots refused by group 9 would otherwise go there and spoil the count.
        fill_group(9, k.free_shot_slots == 64 ? 0 : k.free_shot_slots);
        if (group == 9) fill_group(10);
        // What earlier records left in the slots the shots take.
        for (uint32_t s = 0; s < 2; s++) hm.put16(obj_addr(group, s) + 16, 0xBEEF);
        no_players();
        // Stops the craft from engaging during the frame, so the sub-state in the row alone
        // decides whether it may fire.
        engage_window(0);
        fire_window(300, k.bias);
        player_at(0, 150, 100, 60, 20);
        leader(LEADER_52, 0, 3);
        const uint32_t o = put_obj(hm, 5, 0, craft(k.sub, k.variant).aux(k.countdown));
        if (k.draw >= 0) hm.put16(RAM_RNG3_SEED, seed_drawing(uint8_t(k.draw)));
        ASSERT_TRUE(run_obj(TWIN_GUN_STATE_CRAFT, o).done());
        // A countdown of 1 reaches 0 and fires in the same frame, while 3 drops to 2 and holds. A
        // failed draw leaves 0, so the craft can try again next frame, but a shot lost for want of
        // a slot still restarts the delay at 6.
        EXPECT_EQ(at(o).aux(), k.countdown_after);
        std::vector<uint32_t> shots;
        // The value 64 is a marker for group 10 rather than a slot count, so the loop is capped at
        // the size of a group.
        for (uint32_t s = 0; s < std::min(k.free_shot_slots, OBJ_SLOTS); s++)
            if (!obj_is_free(hm, group, s) && hm.ram32(obj_addr(group, s)) == SHOT_STATE_LAUNCHED) shots.push_back(obj_addr(group, s));
        ASSERT_EQ(shots.size(), k.shots);
        // The record of quarter 2: heading 102, muzzles (5, -7) and (22, 32).
        const int16_t muzzles[2][2] = {{5, -7}, {22, 32}};
        for (size_t i = 0; i < shots.size(); i++) {
            const GameObj s = at(shots[i]);
            EXPECT_EQ(s.param(), 0u) << "spawned with argument 0";
            // The muzzle offsets are added to the craft's position: (155, 93) for the first shot
            // and (172, 132) for the second. With room for one, it is the first muzzle that fires.
            EXPECT_EQ(s.x(), fix(150 + muzzles[i][0])) << i;
            EXPECT_EQ(s.y(), fix(100 + muzzles[i][1])) << i;
            EXPECT_EQ(hm.ram16(shots[i] + 88), 102) << "not the aim angle";
            EXPECT_EQ(hm.ram16(shots[i] + 16), 0);
        }
    }
}

// The engage test moves the sub-state from 0 to 1 and sets OBJ_STEP_DONE, which ends the script's
// current wait. Type 52 may fire while approaching and so shoots in this very frame; type 53 is
// still held by the sub-state it began the frame with.
TEST_F(TwinGuns, APlayerInsideTheEngageWindowMovesTheScriptOnAndLetsAType53CraftFire) {
    struct Case {
        const char* what;
        uint16_t far;
        uint8_t variant;
        bool engages;
        size_t shots;
        int draw = -1;  // the engage window's random byte against a chance of 100, -1 for any draw at 300
    };
    // The rows with a set draw use type 53 because it holds fire while approaching, which leaves
    // the seeded byte to the engage test.
    const Case cases[] = {
        {"53 engages, fires next frame", 100, 1, true, 0},
        {"52 engages and fires", 100, 0, true, 2},
        {"out of reach", 50, 1, false, 0},
        {"a draw below the chance", 100, 1, true, 0, 99},
        {"a draw at the chance", 100, 1, false, 0, 100},
        {"a draw above it", 100, 1, false, 0, 101},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        no_players();
        engage_window(k.far, int16_t(k.draw < 0 ? 0 : -200));
        player_at(0, 150, 100, 60, 20);
        leader(LEADER_52, 0, 3);
        const uint32_t o = put_obj(hm, 5, 0, craft(0, k.variant).aux(0));
        if (k.draw >= 0) hm.put16(RAM_RNG3_SEED, seed_drawing(uint8_t(k.draw)));
        ASSERT_TRUE(run_obj(TWIN_GUN_STATE_CRAFT, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(sub(g), k.engages ? 1 : 0);
        EXPECT_EQ(bool(g.flags() & OBJ_STEP_DONE), k.engages);
        // Type 53 must end with its countdown back at 0. The engage record's own delay would show
        // up as 3 if the borrowed field were not restored.
        EXPECT_EQ(g.aux(), k.shots ? 6 : 0) << "the engage test borrows the countdown";
        EXPECT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), k.shots);
    }
}

TEST_F(TwinGuns, ACraftLeavingTheScreenCancelsTheBonusAndEndsQuietly) {
    // 295 is the last row on which a craft survives. Passing 296 ends it, takes the leader's count
    // from 3 to 2 and sets the leader's bit 0, which denies the bonus to whoever shoots the last
    // craft.
    for (const int16_t y : {296, 295}) {
        SCOPED_TRACE(y);
        pool_all_free(hm);
        leader(LEADER_52, 0, 3);
        const uint32_t o = put_obj(hm, 5, 0, craft().aux(5).pos_y(fix(y)).flags(OBJ_OFFSCREEN_CHECK));
        ASSERT_TRUE(run_obj(TWIN_GUN_STATE_CRAFT, o).done());
        const bool gone = y > 295;
        EXPECT_EQ(at(o).handler(), gone ? OBJ_DYING1 : TWIN_GUN_STATE_CRAFT);
        EXPECT_EQ(at(LEADER).player_index(), gone ? 2 : 3);
        EXPECT_EQ(at(LEADER).flags(), gone ? 0x01 : 0x00);
    }
}

// The rows also fix which end wins when several apply. A destroyed craft still pays its 200 points
// while the stage clears, but gives no bonus and no item. A clearing stage also beats the vortex:
// the craft blows up undrawn and nobody scores.
TEST_F(TwinGuns, EveryWayACraftEndsCountsItOffAndTheVortexCatchesItAfterItIsDrawn) {
    struct Case {
        const char* what;
        bool destroyed, cleared, vortex;
        uint8_t outstanding, leader_flags;
        uint32_t hitter_score, scoring_score;
        bool popup, item, blast, pulled, drawn;
        int32_t hp = 0;  // when destroyed
        bool group3_full = false;  // the blast goes to group 4
    };
    // The last craft of an unbroken formation pays 200 + 2000 = 2200 and raises the popup. With
    // the leader's bit 0 set, the same kill pays only 200.
    const Case cases[] = {
        {"shot, group 3 full", true, false, false, 3, 0, 200, 0, false, true, true, false, false, 0, true},
        {"shot, others left", true, false, false, 3, 0, 200, 0, false, true, true, false, false, -fix(1)},
        {"shot last", true, false, false, 1, 0, 2200, 0, true, true, true, false, false},
        {"shot last after an escape", true, false, false, 1, 1, 200, 0, false, true, true, false, false},
        {"shot as the stage clears", true, true, false, 1, 0, 200, 0, false, false, true, false, false},
        {"cleared", false, true, false, 3, 0, 0, 0, false, false, true, false, false},
        {"pulled in, others left", false, false, true, 3, 0, 0, 200, false, true, false, true, true},
        {"pulled in last", false, false, true, 1, 0, 0, 2200, true, true, false, true, true},
        {"pulled in as the stage clears", false, true, true, 1, 0, 0, 0, false, false, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        no_players();
        put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
        // The scoring player is player 2 while the hits below name player 1, so the two scores
        // show whether a craft was credited to its hitter or to the scoring player, as the vortex
        // does.
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        if (k.group3_full) fill_group(3);
        flags(k.cleared ? 0x20 : 0);
        vortex(k.vortex);
        leader(LEADER_52, 0, k.outstanding, 20, k.leader_flags);
        const uint32_t o = put_obj(hm, 5, 0, craft().aux(5).item(4).colour(0x40).base_colour(0x21));
        if (k.destroyed) {
            GameObj g = at(o);
            // The rows use hit points of both 0 and -1, as a hit may take a craft past zero and
            // must still destroy it.
            g.hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).write(hm, o);
        }
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(TWIN_GUN_STATE_CRAFT, o).done());
        EXPECT_EQ(score(0), k.hitter_score);
        EXPECT_EQ(score(1), k.scoring_score);
        // Whatever the end, the craft is counted off exactly once. A second count would upset when
        // the formation is seen as complete.
        EXPECT_EQ(at(LEADER).player_index(), uint8_t(k.outstanding - 1));
        // Drawn by its own frame (facing 180) before the pull-in draws it again.
        const std::vector<uint16_t> tiles = tiles_from(SPRITE_FIRST);
        ASSERT_EQ(tiles.size(), k.drawn ? 2u : 0u);
        if (k.drawn) {
            EXPECT_EQ(tiles[0], 0x302);
        }
        const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM),
                                    blasts = live(k.group3_full ? 4 : 3, EXPL_STATE_DESTROYED_SPREAD);
        ASSERT_EQ(popups.size(), k.popup ? 1u : 0u);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        if (k.blast) {
            // The blast is centred 16 pixels right of and below the craft's position: 150 + 16 and
            // 100 + 16. The 3 checked at +96 is the whole part of the craft's speed.
            EXPECT_EQ(at(blasts[0]).x(), fix(166));
            EXPECT_EQ(at(blasts[0]).y(), fix(116));
            EXPECT_EQ(hm.ram16(blasts[0] + 88), 180);
            EXPECT_EQ(hm.ram16(blasts[0] + 96), 3);
        }
        ASSERT_EQ(items.size(), k.item ? 1u : 0u);
        if (k.item) {
            // The item's argument has the item code in its low byte and takes its upper 24 bits
            // from the popup's address, the 200 points or the blast's address. For the 200 points
            // those bits are zero, so the argument is plainly 4.
            const uint32_t base = k.popup ? popups[0] : k.vortex ? 200 : blasts[0];
            EXPECT_EQ(at(items[0]).param(), (base & 0xFFFFFF00) | 4);
        }
        if (k.pulled) {
            EXPECT_TRUE(pulled_in(o));
            // The colour 0x40 set before the frame must be back to the base colour when the vortex
            // takes over.
            EXPECT_EQ(at(o).colour(), 0x21);
        } else {
            EXPECT_EQ(at(o).handler(), OBJ_DYING1);
        }
    }
}

// The three refusals come from different stages of the craft's frame: the sub-state, the script
// and the draw. In each one declined_clean() must accept the result.
TEST_F(TwinGuns, ACraftDeclinesOnAnUnknownSubStateOrScriptOperation) {
    leader(LEADER_52, 0, 3);
    EXPECT_TRUE(declined_clean(run_obj(TWIN_GUN_STATE_CRAFT, put_obj(hm, 5, 0, craft(2)))));
    constexpr uint32_t BAD_SCRIPT = 0x0E0900;
    put_script(hm, BAD_SCRIPT, {{29, 0}});
    // OBJ_STEP_DONE makes the craft read its next script operation. Without it the craft would go
    // on with its 4000-frame wait and never reach the unknown operation.
    EXPECT_TRUE(declined_clean(run_obj(TWIN_GUN_STATE_CRAFT, put_obj(hm, 5, 0, craft().flags(OBJ_STEP_DONE).script(BAD_SCRIPT)))));
    // A frame too large to be real, whichever way it faces, declines at the draw.
    constexpr uint32_t BAD_FRAME = 0x0E6000;
    put_grid_frame(hm, BAD_FRAME, 0, 1, 0x700);
    // Replaces the frame address at +2 of all five records. This spoils the fixture's table, so it
    // comes after the other two checks.
    for (uint32_t q = 0; q < 5; q++) hm.poke_rom32(FRAME_SET + 10 * q + 2, BAD_FRAME);
    EXPECT_TRUE(declined_clean(run_obj(TWIN_GUN_STATE_CRAFT, put_obj(hm, 5, 0, craft()))));
}

TEST_F(TwinGuns, TheFamilysRowsAreObjectRowsOfItsSubsystem) {
    expect_obj_rows({LEADER_52, START_52, TWIN_GUN_STATE_CRAFT, LEADER_53, START_53}, 9);
}

}  // namespace

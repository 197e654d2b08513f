// The two-phase gunship through its row: its two defeats, the clear-all and
// leaving, the dormant wait, the calm and volley phases with their shots,
// its colour, its lists and the vortex.
#include <string>
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0D936A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t SHIP = 0x1049C4, HOMING = 0x104DC0, SECOND_SCRIPT = 0x104E40;
constexpr uint32_t LIST = 0x0E1000, FRAMES = 0x0E0000, BAD_SCRIPT = 0x0E2000;
// The ship sits alone in group 5, slot 0. SHOT_OWNER is the object named as the hit partner; the
// pay test gives it PLAYER_RECS[1] as parent, which is how the score reaches player 1.
constexpr uint32_t O = obj_addr(5, 0), SHOT_OWNER = obj_addr(1, 5);
// Byte offsets from the ship's own address, for use with set and get. PHASE counts down the frames
// left in the calm or volley phase, VOLLEY the frames to the next projectile.
constexpr uint32_t SHIP_COLOUR = 34, VOLLEY = 35, PHASE = 78;

// Holds the data the tests share. A test places the ship with put_ship, changes what its case
// needs, runs a single frame with tick and reads the ship back through at(O). The order matters,
// because put_ship frees the whole pool and rewrites the ship.
class Gunship : public GroundTest {
protected:
    Gunship() {
        rom_directions(hm);
        put_tile_frame(hm, FRAMES, 0x0C0);
        put_sound_commands(hm, {SOUND_FIRE, SOUND_FIRE + SOUND_ALT_SHIFT});
        put_behaviour(hm, LIST, {{50, 0x0021, FRAMES, 0}}, 0);
        put_script(hm, BAD_SCRIPT, {{29, 0}});
        // Half a pixel a frame in 16.16 fixed point. A ship put at y 100 has 0x00642000 and ends a
        // normal frame at 0x0063A000, hence the 0x8000 taken off the expected y values.
        hm.put32(RAM_SCROLL_VEL_Y, 0x8000);
        hm.put32(RAM_SCROLL_VEL_Y - 4, 0x00020000);  // the x scroll, which the gunship leaves alone
    }
    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    // In state `state` at world (x, y), drawn at (x - 1, y), its script waiting
    // 50 frames, its list holding, 2 hit points.
    void put_ship(uint8_t state, int16_t x = 150, int16_t y = 100, uint32_t fire = 0) {
        // Without this, blasts and shots from the previous case would still be counted by live,
        // and new ones would not land in slot 0 of their group.
        pool_all_free(hm);
        // The drawn x is one pixel left of the world x, and just the world position has the
        // fraction bits 0x1000 and 0x2000. An expected 149 therefore means a spawn placed from the
        // old drawn position, and 150 with the fraction one placed from the world position.
        put_obj(hm, 5, 0, GameObj{}.handler(SHIP).timer_byte(state).param(work_block(5, 0)).hp(fix(2))
                              .pos_x(fix(x) | 0x1000).pos_y(fix(y) | 0x2000).x(fix(x - 1)).y(fix(y))
                              .move_op(OP_WAIT).move_count(50).heading(200 << 16).move_speed(3 << 16)
                              .behaviour(LIST).behaviour_timer(40).frame(FRAMES).fire_point(fire)
                              .colour(0x33).base_colour(0x21).player_index(0x66)
                              .hit_by(0).flags(0).zoom_x(0).zoom_y(0).flip(0));
        // 9 and 20 are far enough from their ends that one frame neither sends a projectile nor
        // changes the phase, unless a test sets them again.
        hm.put8(O + VOLLEY, 9);
        hm.put8(O + PHASE, 20);
    }
    // Both collision lists are emptied first, so what they hold afterwards was added by this one
    // frame.
    RowResult tick() {
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        return run_obj(SHIP, O);
    }
    void set(uint32_t off, uint8_t v) { hm.put8(O + off, v); }
    uint8_t get(uint32_t off) const { return hm.ram8(O + off); }
    void vortex(bool on) { hm.put8(RAM_BOMB_STATE, on ? 0x02 : 0); }
};

// States 0 to 2 are the first life: at zero or fewer hit points the ship goes to state 3 with new
// hit points instead of dying. State 0 is accepted here although a healthy ship in state 0 is
// declined further down.
TEST_F(Gunship, ItsFirstDefeatBurstsIntoASecondLifeOnTheSecondScript) {
    struct Case {
        uint8_t state;
        int32_t hp;
        bool group3_full = false;  // the blast goes to group 4
    };
    for (const auto& [state, hp, group3_full] : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{2, -fix(4)}, Case{1, 0, true}}) {
        SCOPED_TRACE(std::to_string(state) + " at " + hex(uint32_t(hp)) + (group3_full ? " group 3 full" : ""));
        put_ship(state);
        if (group3_full) fill_group(3);
        GameObj g = at(O);
        g.hp(hp).hit_by(1).hit_partner(SHOT_OWNER).flags(0x90).write(hm, O);
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        g = at(O);
        EXPECT_EQ(g.handler(), SHIP);
        EXPECT_EQ(g.script(), SECOND_SCRIPT);
        // 0x90 becomes 0x92: the defeat adds bit 0x02 and keeps the wait bit 0x80 and the range
        // check bit 0x10.
        EXPECT_EQ(g.flags(), 0x92);
        // The second life is set, not added: starting from -4 still gives 15, not 11.
        EXPECT_EQ(g.hp(), fix(15));
        // The first calm phase lasts 40 frames; those that follow a volley phase start at 30.
        EXPECT_EQ(get(PHASE), 40);
        EXPECT_EQ(sub(g), 3);
        const uint32_t blast = obj_addr(group3_full ? 4 : 3, 0);
        const GameObj e = at(blast);
        EXPECT_EQ(e.param(), 0u) << "spawned with argument 0";
        EXPECT_EQ(e.handler(), EXPL_STATE_EXPLOSION_SPREAD);
        // 149 is the drawn x before the frame moves anything, so the blast is placed at 189 with
        // no fraction and no scroll.
        EXPECT_EQ(e.x(), fix(149 + 40));
        EXPECT_EQ(e.y(), fix(100 + 38));
        EXPECT_EQ(hm.ram16(blast + 88), 200);
        EXPECT_EQ(hm.ram16(blast + 96), 3);
        EXPECT_TRUE(live(0, OBJ_STATE_SCORE_POPUP).empty());
        EXPECT_EQ(score(1), 0u);
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty()) << "nothing more that frame";
        // A normal frame would bring the wait down to 49, so 50 shows that the script did not run.
        EXPECT_EQ(g.move_count(), 50);
    }
}

TEST_F(Gunship, ItsSecondDefeatPaysAndEndsInThreeBlastsAsTheClearAllDoesWithoutPay) {
    struct Case {
        const char* what;
        uint8_t state;
        bool destroyed;
        // 64 leaves both groups empty. Below 32, group 4 is full and group 3 has that many free
        // slots, which the blasts fill from slot 0.
        uint32_t room;  // in groups 3-4; 32: group 4 alone
        int32_t hp = 0;  // when destroyed
    } cases[] = {
        {"calm", 3, true, 64}, {"volleys", 4, true, 64}, {"volleys, overkilled", 4, true, 64, -fix(2)},
        {"cleared", 2, false, 64},
        {"room for one", 4, true, 1}, {"no room", 3, false, 0}, {"group 3 full", 4, true, 32},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_ship(k.state);
        put_player(hm, 1, PlayerRec{}.lives(1).score(0));
        // Has to follow put_ship, which frees the pool and would take this object with it.
        put_obj(hm, 1, 5, GameObj{}.parent(PLAYER_RECS[1]));
        if (k.room == 32) fill_group(3);
        if (k.room < 32) {
            fill_group(3, k.room);
            fill_group(4);
        }
        // Bit 0x20 is the clear-all. In that case the ship keeps one hit point, so its end cannot
        // come from damage and no score is due.
        hm.put8(RAM_GAME_FLAGS, k.destroyed ? 0 : 0x20);
        GameObj g = at(O);
        g.hp(k.destroyed ? k.hp : fix(1)).hit_by(1).hit_partner(SHOT_OWNER).write(hm, O);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(score(1), k.destroyed ? 6000u : 0u);
        const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP);
        ASSERT_EQ(popups.size(), k.destroyed ? 1u : 0u);
        if (k.destroyed) {
            EXPECT_EQ(at(popups[0]).param(), 6000u);
        }
        const uint32_t handlers[] = {EXPL_STATE_EXPLOSION_SPREAD, EXPL_STATE_SILENT_SPREAD, EXPL_STATE_SILENT_SPREAD};
        const int16_t dx[] = {24, 40, 60}, dy[] = {48, 32, 16};
        // Stops at the free slots: room for one checks the first blast alone, and no room checks
        // none. The ship must still pay and reach OBJ_DYING1 when blasts are missing.
        for (uint32_t i = 0; i < 3 && i < k.room; i++) {
            SCOPED_TRACE(i);
            const uint32_t blast = obj_addr(k.room == 32 ? 4 : 3, i);
            const GameObj e = at(blast);
            EXPECT_EQ(e.param(), 0u) << "spawned with argument 0";
            EXPECT_EQ(e.handler(), handlers[i]);
            EXPECT_EQ(e.x(), fix(149 + dx[i]));
            EXPECT_EQ(e.y(), fix(100 + dy[i]));
            EXPECT_EQ(hm.ram16(blast + 96), 3);
        }
        EXPECT_EQ(at(O).handler(), OBJ_DYING1);
        EXPECT_EQ(sub(at(O)), 0);
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    // The pop-up has group 0 alone: with it full there is none.
    put_ship(4);
    fill_group(0);
    GameObj g = at(O);
    g.hp(0).hit_by(1).hit_partner(SHOT_OWNER).write(hm, O);
    ASSERT_TRUE(tick().done());
    EXPECT_TRUE(live(1, OBJ_STATE_SCORE_POPUP).empty());
    EXPECT_EQ(at(O).handler(), OBJ_DYING1);
}

// The ship stays from -80 to 340 inclusive and leaves one pixel beyond, provided bit 0x10 is set.
// Leaving ends in OBJ_DYING1 like a defeat, but without a blast.
TEST_F(Gunship, ItLeavesPastItsWorldXRangeOnlyWithItsCheckOn) {
    struct Case {
        int16_t x;
        bool check, leaves;
    } cases[] = {{-80, true, false}, {-81, true, true}, {340, true, false}, {341, true, true}, {341, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + (k.check ? " checked" : ""));
        put_ship(2, k.x);
        set(7, k.check ? 0x10 : 0);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(at(O).handler(), k.leaves ? OBJ_DYING1 : SHIP);
        EXPECT_EQ(sub(at(O)), k.leaves ? 0 : 2);
        EXPECT_TRUE(obj_is_free(hm, 3, 0));
    }
}

// With the wait bit 0x80 set, the ship wakes from -64 to 335 inclusive; waking swaps 0x80 for 0x02
// and goes to state 2. With the bit clear it goes to state 2 at once, even at x 500, and 0x02 is
// not set.
TEST_F(Gunship, DormantItWakesWhenItsWorldXComesIntoView) {
    struct Case {
        int16_t x;
        uint8_t flags, flags_after, state_after;
    } cases[] = {
        {-65, 0x80, 0x80, 1}, {-64, 0x80, 0x02, 2}, {335, 0x90, 0x12, 2}, {336, 0x80, 0x80, 1}, {500, 0x00, 0x00, 2},
        {100, 0x10, 0x10, 2},  // in view without the wait bit: nothing to arm
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        put_ship(1, k.x);
        set(7, k.flags);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(get(7) & 0x92, k.flags_after);
        EXPECT_EQ(sub(at(O)), k.state_after);
    }
}

// The volley phase starts with PHASE 90 and VOLLEY 1, so its first frame fires and reloads 5.
// Shots then fall on frames 1, 6, 11 and so on to 86, which makes 18. On frame 90 PHASE runs out
// before VOLLEY is looked at, so the last case sends nothing though its countdown stands at 1.
TEST_F(Gunship, ItsPhasesAlternateAndTheVolleysSendAProjectileEveryFifthFrame) {
    struct Case {
        const char* what;
        uint8_t state, phase, volley;
        bool alt;
        uint8_t state_after, phase_after, volley_after;
        bool projectile;
        std::vector<uint8_t> sounds;
        bool group9_full = false;  // the projectile goes to group 10
    } cases[] = {
        {"first volley frame, group 9 full", 4, 90, 1, false, 4, 89, 5, true, {}, true},
        {"calm", 3, 2, 9, false, 3, 1, 9, false, {}},
        {"calm ends", 3, 1, 9, false, 4, 90, 1, false, {39}},
        {"calm ends, the other sound set", 3, 1, 9, true, 4, 90, 1, false, {122}},
        {"first volley frame", 4, 90, 1, false, 4, 89, 5, true, {}},
        {"between projectiles", 4, 50, 3, false, 4, 49, 2, false, {}},
        {"a countdown at 0 wraps", 4, 50, 0, false, 4, 49, 255, false, {}},
        {"volleys end", 4, 1, 1, false, 3, 30, 1, false, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_ship(k.state);
        set(PHASE, k.phase);
        set(VOLLEY, k.volley);
        hm.put8(RAM_SND_ALT, k.alt ? 0xFF : 0);
        if (k.group9_full) fill_group(9);
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(sub(at(O)), k.state_after);
        EXPECT_EQ(get(PHASE), k.phase_after);
        EXPECT_EQ(get(VOLLEY), k.volley_after);
        EXPECT_EQ(played(r), k.sounds);
        const std::vector<uint32_t> p = live(k.group9_full ? 10 : 9, STEER_STATE_START_Y);
        ASSERT_EQ(p.size(), k.projectile ? 1u : 0u);
        if (k.projectile) {
            EXPECT_EQ(at(p[0]).param(), 0u) << "spawned with argument 0";
            EXPECT_EQ(at(p[0]).x(), fix(150 + 27) | 0x1000);
            // The y is taken after the scroll: 159.125 less 0.5 gives 158.625.
            EXPECT_EQ(at(p[0]).y(), (fix(100 + 59) | 0x2000) - 0x8000);
            EXPECT_EQ(hm.ram16(p[0] + 88), 204);
        }
        EXPECT_TRUE(live(9, SHOT_STATE_LAUNCHED).empty() && live(10, SHOT_STATE_LAUNCHED).empty()) << "no marked frame";
    }
    hm.put8(RAM_SND_ALT, 0);
}

TEST_F(Gunship, ItsColourFallsBackToItsOwnWhileTheVolleysClearTheBaseAndAFlashShows) {
    struct Case {
        const char* what;
        uint8_t state, volley;
        uint8_t colour;
    } cases[] = {
        {"calm: the base colour", 3, 9, 0x21},
        {"volleys: its own", 4, 9, 0x66},
        {"a projectile's flash", 4, 1, 112},
        {"no room, no flash", 4, 1, 0x66},
    };
    // put_ship gives the colour 0x33, the base 0x21 and the ship's own 0x66, all different, so the
    // result shows which one was used.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_ship(k.state);
        set(VOLLEY, k.volley);
        if (std::string(k.what) == "no room, no flash") {
            // Both groups must be full, since a projectile that finds no room in group 9 goes to
            // group 10 and would still flash.
            fill_group(9);
            fill_group(10);
        }
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(at(O).colour(), k.colour);
    }
}

// A frame is marked when the upper half of its fire point is not zero: 0x0000FFFF sends nothing.
// State 2 ignores the mark.
TEST_F(Gunship, MarkedFramesSendARandomShotInBothPhases) {
    struct Case {
        uint8_t state;
        uint32_t fire;
        bool shot;
        bool group9_full = false;  // the shot goes to group 10
    } cases[] = {{3, 0x00010000, true}, {4, 0xFFFF0000, true}, {3, 0x0000FFFF, false}, {2, 0x00010000, false},
                 {3, 0x00010000, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.state) + (k.group9_full ? " group 9 full" : ""));
        put_ship(k.state, 150, 100, k.fire);
        if (k.group9_full) fill_group(9);
        hm.put16(RAM_RNG3_SEED, 0x1234);
        // Draws the number in advance; the seed is then put back so that the ship draws the same
        // one. The low six bits give a value from 130 to 193.
        const uint32_t draw = Rng_Mix1D60(&ctx);
        hm.put16(RAM_RNG3_SEED, 0x1234);
        // Written after put_ship, into the slot the next group 9 shot takes, so the zero expected
        // below proves that the spawn clears this field.
        hm.put16(obj_addr(9, 0) + 16, 0xABCD);  // what a former shot left
        ASSERT_TRUE(tick().done());
        const std::vector<uint32_t> s = live(k.group9_full ? 10 : 9, SHOT_STATE_LAUNCHED);
        ASSERT_EQ(s.size(), k.shot ? 1u : 0u);
        if (!k.shot) continue;
        EXPECT_EQ(at(s[0]).param(), 0u) << "spawned with argument 0";
        EXPECT_EQ(at(s[0]).x(), fix(150 + 16) | 0x1000);
        EXPECT_EQ(at(s[0]).y(), (fix(100 + 48) | 0x2000) - 0x8000);
        EXPECT_EQ(hm.ram16(s[0] + 88), 130 + (draw & 63));
        EXPECT_EQ(hm.ram16(s[0] + 16), 0);
    }
}

TEST_F(Gunship, ItFliesItsScriptJoinsBothListsAndDeclinesAnUnknownStateOrScript) {
    put_ship(2);
    ASSERT_TRUE(tick().done());
    const GameObj g = at(O);
    EXPECT_EQ(g.move_count(), 49);
    EXPECT_EQ(g.x(), fix(150) | 0x1000);
    EXPECT_EQ(g.y(), (fix(100) | 0x2000) - 0x8000);
    EXPECT_EQ(g.behaviour_timer(), 39);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{O});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{O});
    // Dormant and waiting to show, it is a target all the same.
    put_ship(1, 400);
    set(7, 0x80);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{O});

    // The ship has two hit points here, so no defeat comes in before the state is looked at.
    for (const uint8_t state : {0, 5, 0xFF}) {
        put_ship(state);
        EXPECT_TRUE(declined_clean(tick())) << int(state);
    }
    put_ship(5);
    hm.put32(O + 36, 0);
    EXPECT_TRUE(declined_clean(tick())) << "a defeat in an unknown state";
    put_ship(2);
    GameObj b = at(O);
    // The step is marked done so that the ship reads BAD_SCRIPT in this frame instead of waiting
    // on.
    b.flags(OBJ_STEP_DONE).script(BAD_SCRIPT).write(hm, O);
    EXPECT_TRUE(declined_clean(tick()));
}

// The hold covers drawn x from -10 to 284 inclusive. A held ship keeps its script count at 50,
// while outside the range it flies on as usual.
TEST_F(Gunship, TheVortexHoldsItsScriptSwaysItAndPullsItToward120And84) {
    struct Case {
        int16_t x, y;
        bool held;
    } cases[] = {{200, 150, true}, {-10, 60, true}, {284, 20, true}, {-11, 150, false}, {285, 150, false},
                 {121, 85, true}};  // level with the pull point after the scroll: a pixel off shows
    vortex(true);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        put_ship(2, k.x, k.y);
        GameObj g = at(O);
        g.x(fix(k.x)).write(hm, O);  // the hold looks at the drawn x
        const uint32_t w = work_block(5, 0);
        const uint32_t longs[] = {30u << 16, 5u << 16, 4u << 16, 0, 100u << 16, 0, 20u << 16, 0};
        for (uint32_t i = 0; i < 8; i++) hm.put32(w + 8 + 4 * i, longs[i]);
        // The trial call below may change the sway's work block, so its 40 bytes are saved and put
        // back. The ship's own call then starts from the same values and must give the same dx and
        // dy.
        std::vector<uint8_t> saved;
        for (uint32_t i = 0; i < 40; i++) saved.push_back(hm.ram8(w + i));
        int32_t dx = 0, dy = 0;
        Obj_0CF898_Unchecked(&ctx, O, &dx, &dy);
        hm.put_bytes(w, saved);
        ASSERT_TRUE(tick().done());
        g = at(O);
        const int32_t x0 = fix(k.x) | 0x1000, y0 = (fix(k.y) | 0x2000) - 0x8000;
        EXPECT_EQ(g.move_count(), k.held ? 50 : 49);
        if (!k.held) {
            EXPECT_EQ(g.pos_x(), x0);
            // The first sway value is unchanged, so the sway did not run for a ship outside the
            // range.
            EXPECT_EQ(hm.ram32(w + 8), 30u << 16);
            continue;
        }
        // The drawn position is the scrolled world position plus the sway, without this frame's
        // pull, which shows in the world position alone.
        EXPECT_EQ(g.x(), x0 + dx);
        EXPECT_EQ(g.y(), y0 + dy);
        // The scroll takes y from 85.125 to 84.625, whose whole part is 84, hence the extra 1. For
        // the case at 121, 85 the offsets are 1 and 0; without the scroll they would be 1 and 1,
        // another angle.
        const uint32_t h = Angle360(&ctx, int16_t(k.x - 120), int16_t(k.y - 1 - 84));
        // The pull is seven table steps along the angle for x and along the angle plus 90 for y.
        // The sum is done unsigned so that negative steps wrap without signed overflow.
        EXPECT_EQ(g.pos_x(), int32_t(uint32_t(x0) + 7 * uint32_t(motion_step_entry(h))));
        EXPECT_EQ(g.pos_y(), int32_t(uint32_t(y0) + 7 * uint32_t(motion_step_entry(h + 90))));
    }
    vortex(false);
}

TEST_F(Gunship, ItsRowIsAnObjectRowOfSubsystemNine) { expect_obj_rows({SHIP}, 9); }

}  // namespace

// The two-legged walker's body through its rows: the gait decision in
// register form, the body's position on its standing leg, its ends, the gait
// as the legs report, the touch-down sounds, the dip, the vortex, the gun,
// and the joining and drawing of the whole walker.
#include <vector>

#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/biped_fixture.h"

namespace {

using namespace tq_test;

// Runs the walker's body one frame at a time on a prepared memory image and checks what the frame
// leaves behind: mode, step, flags, gun state, spawned objects, sprites and sounds. A typical test
// builds a body record, links it to its leg pieces with link_walker, sets the players, windows or
// random seed its cases depend on, calls run_body and reads the records back. The memory image
// outlives each pass of a case loop, so loops free the pool, rewrite flags or reseed where an
// earlier case could leak into a later one. The constants are byte offsets into the work block
// that drives the dip.
constexpr uint32_t WORK_ANGLE = 8, WORK_SPEED = 16, WORK_ANGLE2 = 24, WORK_ANGLE3 = 32;

// Shared helpers for these tests. They rely on the fixture's default body standing at (101, 80),
// which the expected shot, flash and explosion positions are also written against, so moving that
// default means changing the literals throughout.
class BipedBody : public BipedTest {
protected:
    // The sprite pointer is rewound and both collision lists are emptied before each run, so what
    // a test reads afterwards comes from this one frame and not from an earlier case of the same
    // loop.
    RowResult run_body() {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        return run_obj(BIPED_STATE_BODY_MAIN, WB);
    }
    // Records of the group taken by empty objects, all but the first `leave_free`.
    void occupy(uint32_t group, uint32_t leave_free) {
        // Filling starts at slot leave_free, so the free records are the lowest ones: 0 fills the
        // whole group, and a value equal to OBJ_SLOTS fills nothing.
        for (uint32_t slot = leave_free; slot < OBJ_SLOTS; slot++) put_obj(hm, group, slot, GameObj{});
    }
    // A player in play whose aim point lies (dx, dy) from the gun's fire point,
    // the body being at (101, 80) with the fire point 8 pixels in each way.
    void player_at(uint32_t n, int16_t dx, int16_t dy) {
        // The differences run from the player to the gun, so a positive dx puts the player to the
        // left and a positive dy above. For (30, -50) the record gets pixel (56, 123); adding the
        // aim offset of (23, 15) gives (79, 138), which is 30 left of and 50 below the fire point
        // at (109, 88).
        put_player(hm, n, PlayerRec{}.lives(1).pixel_x(int16_t(109 - 23 - dx)).pixel_y(int16_t(88 - 15 - dy)));
    }
    // The gun measures a player (dx, dy) away with the components exchanged:
    // the degrees of the vector (dy, dx).
    uint16_t aim_of(int16_t dx, int16_t dy) { return uint16_t(Angle360(&ctx, dy, dx)); }
};

// ---- gait decision ------------------------------------------------------------

TEST_F(BipedBody, TheGaitDecisionTakesStepZeroAndAModeByPositionAndDraw) {
    // What D0 holds on return: its old value, the old high word with x in the low word, or the
    // whole value drawn. Callers in register form can see the difference, so each path has its own
    // expectation.
    enum D0 { kept, x_word, draw };
    // The rows sit on both sides of each limit. Below 60 the walker jumps right; from 60 to 119 a
    // draw up to 50 jumps and a higher one walks right; from 120 to 220 the mode is kept, except
    // that settling becomes a walk right; from 221 on a draw below 50 walks left, below 100 jumps
    // left, and otherwise walks right. A timer of 0 comes before all of this, as the first row
    // shows at x 30.
    struct Case {
        const char* what;
        uint16_t timer;
        int16_t x;
        uint8_t mode_before;
        int draw;  // the byte drawn, or -1 for no draw
        uint8_t mode;
        D0 d0;
    } cases[] = {
        {"no time left: walk left anywhere", 0, 30, 5, -1, 3, kept},
        {"far left: jump right", 5, 59, 2, -1, 6, x_word},
        {"left of the screen", 5, -5, 4, -1, 6, x_word},
        {"left: a low draw jumps", 5, 60, 2, 50, 6, draw},
        {"left: a higher draw walks", 5, 119, 2, 51, 4, draw},
        {"middle: settling walks right", 5, 120, 2, -1, 4, x_word},
        {"middle: a jump goes on", 5, 220, 5, -1, 5, x_word},
        {"middle: a walk goes on", 5, 150, 3, -1, 3, x_word},
        {"right: a low draw walks left", 5, 221, 2, 49, 3, draw},
        {"right: 50 jumps left", 5, 221, 2, 50, 5, draw},
        {"right: 99 jumps left", 5, 300, 2, 99, 5, draw},
        {"right: 100 walks right", 5, 300, 2, 100, 4, draw},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        link_walker(body(k.mode_before, 4, k.x));
        hm.put16(WB + BIPED_TIMER, k.timer);
        // A nonzero neighbour makes a clear of the step byte that is too wide visible, since it
        // would turn this byte to 0 as well.
        hm.put8(WB + BIPED_GUN_COUNT, 0x5A);  // beside the step byte
        // The generator is run once from the chosen seed to learn the full value the decision will
        // draw, and the seed is then put back because that call advances it. Without the second
        // put the row would draw the next number and the case would test another branch.
        const uint16_t seed = k.draw < 0 ? 0x1357 : seed_drawing(uint8_t(k.draw));
        hm.put16(RAM_RNG3_SEED, seed);
        const uint32_t drawn = Rng_Mix1D60(&ctx);
        hm.put16(RAM_RNG3_SEED, seed);
        native_regs_t in;
        const RowResult r = run_fn(BIPED_DECIDE, WB, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(mode(), k.mode);
        EXPECT_EQ(step(), 0);
        // The seed must move exactly when a draw is expected. A draw too many would keep the mode
        // right here, yet shift every later random choice.
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED) != seed, k.draw >= 0);
        // The expectation starts as a copy of the result and then has D0, D1 and A1 replaced, so
        // the comparison pins down those three registers and leaves the others free. For x -5 the
        // x_word case expects 0xFFFB in the low half of D0 and the caller's high half untouched.
        native_regs_t want = r.regs;
        want.d[0] = k.d0 == kept ? in.d[0] : k.d0 == draw ? drawn : (in.d[0] & 0xFFFF0000) | uint16_t(k.x);
        want.d[1] = in.d[1];
        want.a[1] = in.a[1];
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(writes_only(r, {{WB + BIPED_MODE, WB + BIPED_MODE}, {WB + BIPED_STEP, WB + BIPED_STEP},
                                    {RAM_RNG3_SEED, RAM_RNG3_SEED + 1}}));
    }
}

// The start row only swaps the handler, so the four bytes of that long at the head of the record
// are the whole of its allowed writes. The record is group 5, slot 0, read back as WB.
TEST_F(BipedBody, StartGoesOnToTheBodysTick) {
    put_obj(hm, 5, 0, GameObj{}.handler(BIPED_START));
    const RowResult r = run_obj(BIPED_START, WB);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(WB).handler(), BIPED_STATE_BODY_MAIN);
    EXPECT_TRUE(writes_only(r, {{WB, WB + 3}}));
}

// ---- position and ends ----------------------------------------------------------

TEST_F(BipedBody, TheBodyHangsFromTheStandingHipAndEndsPastItsLimits) {
    // The body's place is the standing hip less (39, 45), which puts the limits into hip terms:
    // hip x -61 gives -100 and stays, -62 gives -101 and ends; hip y 285 gives 240 and stays, 286
    // gives 241 and ends.
    struct Case {
        const char* what;
        bool leg2;
        int16_t hx, hy;  // the standing hip
        bool ends;
    } cases[] = {
        {"on leg 1", false, 150, 130, false},
        {"on leg 2", true, 150, 130, false},
        {"x -100 stays", false, -61, 130, false},
        {"x -101 ends", false, -62, 130, true},
        {"y 240 stays", true, 150, 285, false},
        {"y 241 ends", true, 150, 286, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        // The body's x and the hip get different fractions on purpose. Only the whole pixels come
        // from the hip, so the body must keep its own 0x1234 and not take over the hip's 0x8000.
        GameObj b = body(BIPED_SETTLING, 0).item(k.leg2 ? BIPED_LEG2_STANDS : 0).pos_x(fix(7) + 0x1234);
        const uint32_t hip = k.leg2 ? BIPED_HIP2 : BIPED_HIP1, other = k.leg2 ? BIPED_HIP1 : BIPED_HIP2;
        b.put<int32_t>(hip, fix(k.hx) + 0x8000);
        b.put<int32_t>(hip + 4, fix(k.hy));
        // The other hip is put far off, at (30, 40). Reading the wrong leg would give -9 and -5,
        // which no case expects.
        b.put<int32_t>(other, fix(30));
        b.put<int32_t>(other + 4, fix(40));
        link_walker(b);
        ASSERT_TRUE(run_body().done());
        EXPECT_EQ(obj(WB).pos_x(), fix(k.hx - 39) + 0x1234);
        EXPECT_EQ(obj(WB).pos_y() >> 16, k.hy - 45);
        // The gait timer has already counted down by the time the limits are tested, so the frame
        // that ends the walker shows 99 too.
        EXPECT_EQ(word(WB, BIPED_TIMER), 99);
        if (k.ends) {
            EXPECT_EQ(obj(WB).handler(), OBJ_DYING1);
            EXPECT_EQ(mode(), BIPED_GONE);
            // When the walker leaves the field, its position fields are updated but the drawing
            // position stays at the old 101. It goes without explosion or sprites, unlike a walker
            // that is destroyed.
            EXPECT_EQ(obj(WB).x(), fix(101));
            EXPECT_TRUE(live_in(3, EXPL_STATE_EXPLOSION_SCROLLED).empty());
            EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
        } else {
            EXPECT_EQ(obj(WB).handler(), BIPED_STATE_BODY_MAIN);
            EXPECT_EQ(obj(WB).x(), obj(WB).pos_x());
            EXPECT_EQ(obj(WB).y(), obj(WB).pos_y());
        }
    }
}

TEST_F(BipedBody, DestroyedItPays6000ToItsHitterAndExplodesClearedItJustExplodes) {
    constexpr uint32_t SHOT_OBJ = obj_addr(9, 4);
    struct Case {
        const char* what;
        int32_t hp;
        bool clear_all, explosion_free;
        uint32_t points;
        bool ends;
        bool group3_full = false;  // the explosion goes to group 4
    } cases[] = {
        {"destroyed, group 3 full", 0, false, true, 6000, true, true},
        {"destroyed", 0, false, true, 6000, true},
        {"destroyed below 0", -0x8000, false, true, 6000, true},
        {"a sliver of hit points left", 1, false, true, 0, false},
        {"cleared", fix(1), true, true, 0, true},
        {"destroyed and cleared", 0, true, true, 6000, true},
        {"destroyed with no explosion record free", 0, false, false, 6000, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        // The explosion is looked for in group 3 first and then in group 4. Filling group 3 alone
        // tests the fallback; filling both tests that the walker still ends and pays with no
        // explosion at all.
        if (!k.explosion_free || k.group3_full) occupy(3, 0);
        if (!k.explosion_free) occupy(4, 0);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        put_player(hm, 0, PlayerRec{}.lives(1).score(0));
        put_player(hm, 1, PlayerRec{}.lives(1).score(0));
        // The shot that hit carries player 2's record as its parent. Both players are in play with
        // a score of 0, so points given to the wrong one show up in the check of score(0).
        put_obj(hm, 9, 4, GameObj{}.handler(0x0C0000).parent(PLAYER_RECS[1]));
        link_walker(body().hp(k.hp).hit_by(1).hit_partner(SHOT_OBJ));
        ASSERT_TRUE(run_body().done());
        EXPECT_EQ(score(1), k.points);
        EXPECT_EQ(score(0), 0u);
        EXPECT_EQ(obj(WB).handler(), k.ends ? OBJ_DYING1 : BIPED_STATE_BODY_MAIN);
        EXPECT_EQ(mode(), k.ends ? BIPED_GONE : BIPED_SETTLING);
        const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP);
        ASSERT_EQ(popups.size(), k.points ? 1u : 0u);
        if (k.points) {
            EXPECT_EQ(obj(popups[0]).param(), 6000u);
            EXPECT_EQ(obj(popups[0]).parent(), WB);
        }
        const std::vector<uint32_t> blasts = live(k.group3_full ? 4 : 3, EXPL_STATE_EXPLOSION_SCROLLED);
        // One explosion at most, also when the walker is destroyed and cleared in the same frame.
        // A walker that lives on must leave none.
        ASSERT_EQ(blasts.size(), k.explosion_free && k.ends ? 1u : 0u);
        if (!k.ends) continue;
        if (k.explosion_free) {
            // The explosion is centred on the body, 32 right and 40 down from its position, and
            // the words at 88 and 96 of the new record must be 0.
            EXPECT_EQ(obj(blasts[0]).x(), fix(101 + 32));
            EXPECT_EQ(obj(blasts[0]).y(), fix(80 + 40));
            EXPECT_EQ(hm.ram16(blasts[0] + 88), 0);
            EXPECT_EQ(hm.ram16(blasts[0] + 96), 0);
        }
        EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
    }
    hm.put8(RAM_GAME_FLAGS, 0);
}

// ---- gait ------------------------------------------------------------------------

TEST_F(BipedBody, TheGaitMovesOnAsTheLegsReport) {
    // Set means all four segment bits at once. The partial values 0x0E, 0x07, 0x0B and 0x0D in the
    // rows each lack a different one of them, so a test that ignores any single bit fails. A
    // walking touch-down also flips which leg stands, whereas landing from a jump leaves that as
    // it was.
    constexpr uint8_t SET = BIPED_SEGMENTS_SET, FEET = BIPED_FOOT1_DOWN | BIPED_FOOT2_DOWN;
    constexpr uint8_t STAND2 = BIPED_LEG2_STANDS, BOB = BIPED_BOB;
    struct Case {
        const char* what;
        uint8_t mode, step, flags;
        int16_t x;
        uint8_t mode_after, step_after, flags_after;
        std::vector<uint8_t> sounds;
        bool alt = false;  // the alternative sound set on
    } cases[] = {
        {"settling: both feet land", 2, 0, FEET, 150, 2, 1, FEET | BOB, {18}},
        {"settling: both feet land, the other sounds", 2, 0, FEET, 150, 2, 1, FEET | BOB, {18 + 83}, true},
        {"settling: one foot down", 2, 0, BIPED_FOOT1_DOWN | SET, 150, 2, 0, BIPED_FOOT1_DOWN | SET, {}},
        {"settling: legs set at x 250", 2, 1, SET, 250, 2, 2, SET, {}},
        {"settling: legs set at x 251", 2, 1, SET, 251, 2, 1, SET, {}},
        {"settling: legs set left of the screen", 2, 1, SET, -5, 2, 2, SET, {}},
        {"settling: a leg still turning", 2, 1, 0x0E, 150, 2, 1, 0x0E, {}},
        {"settling: decides", 2, 2, SET, 150, 4, 0, SET, {}},
        {"settling: decides only when set", 2, 2, 0x07, 150, 2, 2, 0x07, {}},
        {"walking: legs set", 3, 0, SET, 150, 3, 1, SET, {}},
        {"walking: legs turning", 4, 0, 0x0B, 150, 4, 0, 0x0B, {}},
        {"walking: leg 2 touches down", 3, 1, BIPED_FOOT2_DOWN, 150, 3, 0, BIPED_FOOT2_DOWN | STAND2 | BOB, {27}},
        {"walking: leg 1 touches down", 4, 1, STAND2 | BIPED_FOOT1_DOWN, 150, 4, 0, BIPED_FOOT1_DOWN | BOB, {27}},
        {"walking: a touch-down, the other sounds", 4, 1, STAND2 | BIPED_FOOT1_DOWN, 150, 4, 0, BIPED_FOOT1_DOWN | BOB,
         {27 + 83}, true},
        {"walking: the standing foot is no touch-down", 3, 1, BIPED_FOOT1_DOWN, 150, 3, 1, BIPED_FOOT1_DOWN, {}},
        {"walking left: no ground, a jump", 3, 1, SET | BIPED_FOOT1_DOWN, 150, 5, 0, SET | BIPED_FOOT1_DOWN, {}},
        {"walking right: no ground, a jump", 4, 1, SET, 150, 6, 0, SET, {}},
        {"jumping: legs set", 5, 0, SET, 150, 5, 1, SET, {}},
        {"jumping: legs set at step 2", 6, 2, SET, 150, 6, 3, SET, {}},
        {"jumping: legs turning", 6, 1, 0x0D, 150, 6, 1, 0x0D, {}},
        {"jumping: the standing foot lands", 5, 3, BIPED_FOOT1_DOWN, 150, 5, 4, BIPED_FOOT1_DOWN | BOB, {18}},
        {"jumping: leg 2's foot lands", 6, 3, STAND2 | BIPED_FOOT2_DOWN, 150, 6, 4, STAND2 | BIPED_FOOT2_DOWN | BOB, {18}},
        {"jumping: a landing, the other sounds", 5, 3, BIPED_FOOT1_DOWN, 150, 5, 4, BIPED_FOOT1_DOWN | BOB, {18 + 83},
         true},
        {"jumping: the other foot is no landing", 5, 3, BIPED_FOOT2_DOWN, 150, 5, 3, BIPED_FOOT2_DOWN, {}},
        {"jumping: decides", 6, 4, SET, 150, 6, 0, SET, {}},
        {"jumping: decides only when set", 5, 4, 0x0B, 150, 5, 4, 0x0B, {}},
        {"caught: the vortex gone", 1, 3, 0, 150, 2, 0, 0, {}},
    };
    // The rows with the other sound set expect the usual number plus 83, so 18 becomes 101 and 27
    // becomes 110. Those two commands are put in place before the loop runs.
    put_sound_commands(hm, {SOUND_SMOKE + SOUND_ALT_SHIFT, SOUND_HOLD + SOUND_ALT_SHIFT});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        link_walker(body(k.mode, k.step, k.x).item(k.flags));
        const RowResult r = run_body();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(mode(), k.mode_after);
        EXPECT_EQ(step(), k.step_after);
        EXPECT_EQ(walker_flags(), k.flags_after);
        EXPECT_EQ(played(r), k.sounds);
    }
    hm.put8(RAM_SND_ALT, 0);
    // The gait timer counts down each frame, an unsigned word that stops at 0.
    for (const auto& [timer, after] : {std::pair<uint16_t, uint16_t>{0, 0}, {1, 0}, {0x8000, 0x7FFF}}) {
        // With one segment bit missing, walking step 0 has nothing to do, so the timer is what
        // this frame moves. The start value 0x8000 would count as negative in a signed test and
        // not go down.
        link_walker(body(3, 0, 150).item(0x0B));
        hm.put16(WB + BIPED_TIMER, timer);
        ASSERT_TRUE(run_body().done());
        EXPECT_EQ(hm.ram16(WB + BIPED_TIMER), after) << timer;
    }
}

// The handled steps are 0 to 2 for settling, 0 and 1 for walking and 0 to 4 for jumping; the rows
// take the first step past each, and modes 0 and 7 on either side of the known range. The legs are
// marked as set, so a missing range check would not be hidden by a step that is merely waiting.
TEST_F(BipedBody, ModesAndStepsWithoutHandlingDeclineBeforeAnythingIsSent) {
    constexpr uint8_t SET = BIPED_SEGMENTS_SET;
    struct Case {
        const char* what;
        uint8_t mode, step;
    } cases[] = {
        {"mode 0", 0, 0}, {"mode 7", 7, 0}, {"settling step 3", 2, 3},
        {"walking step 2", 3, 2}, {"walking step 2 right", 4, 2}, {"jumping step 5", 5, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        link_walker(body(k.mode, k.step).item(SET));
        EXPECT_TRUE(declined_clean(run_body()));
    }
}

// Each case starts from the same landing, which owes one sound, and differs in what goes wrong
// elsewhere in the frame. The sound must be held until the frame is known to complete: a row that
// declines after sending it would leave a sound behind for a frame that did not happen.
TEST_F(BipedBody, ATouchDownSoundGoesOutOnlyWithAFrameThatCompletes) {
    constexpr uint8_t FEET = BIPED_FOOT1_DOWN | BIPED_FOOT2_DOWN;
    constexpr uint32_t BROKEN = 0x0E5F00;
    put_grid_frame(hm, BROKEN, 0, 0, 0x300);  // 65536 x 65536 cells
    struct Case {
        const char* what;
        uint8_t gun_state;
        bool broken_piece;
        bool done;
    } cases[] = {
        {"a gun state above 4", 5, false, false},
        {"a piece whose frame cannot be drawn", 0, true, false},
        {"an exhaust that cannot be drawn", 0, false, false},
        {"a frame that completes", 0, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        link_walker(body(BIPED_SETTLING, 0).item(FEET).counter(k.gun_state));
        if (k.broken_piece) hm.put32(F2 + OBJ_FRAME, BROKEN);
        // Picks out the third case, the one that has neither a bad gun state nor a broken piece
        // and is still not expected to complete.
        if (!k.broken_piece && k.gun_state == 0 && !k.done) hm.put32(L2 + SEG_EXHAUST, BROKEN);
        const RowResult r = run_body();
        if (!k.done) {
            EXPECT_TRUE(declined_clean(r));
            EXPECT_TRUE(r.sound_msgs.empty());
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_SMOKE});
    }
}

TEST_F(BipedBody, ATouchDownDipsTheBodyAlongItsCurveOnce) {
    // The work block belongs to the body's record, group 5, slot 0. Angles and speed are 16.16
    // degrees, so a word written at an angle's offset sets its whole degrees and leaves the
    // fraction.
    const uint32_t w = work_block(5, 0);
    link_walker(body(BIPED_SETTLING, 1).item(BIPED_BOB));
    hm.put32(w + WORK_ANGLE, 0);
    hm.put32(w + WORK_SPEED, deg(10));
    hm.put32(w + WORK_ANGLE2, deg(45));
    hm.put32(w + WORK_ANGLE3, deg(30));
    // What the curve gives from the angle the touch-down sets.
    std::vector<uint8_t> block(40);
    for (uint32_t i = 0; i < 40; i++) block[i] = hm.ram8(w + i);
    hm.put16(w + WORK_ANGLE, 360);
    int32_t dx = 0, dy = 0;
    ASSERT_EQ(Obj_0CF898(&ctx, WB, &dx, &dy), 0);
    // A dip of 0 would let the later check pass without the body having moved at all.
    ASSERT_NE(dy, 0);
    const uint32_t after = hm.ram32(w + WORK_ANGLE);
    hm.put_bytes(w, block);

    ASSERT_TRUE(run_body().done());
    // The flag is used up by the frame that starts the dip; if it stayed set, the angle would be
    // put back to 360 on every frame and the curve would not progress. The dip goes into the
    // drawing position alone, while the position taken from the hip stays at 80, so dips do not
    // add up.
    EXPECT_EQ(walker_flags() & BIPED_BOB, 0);
    EXPECT_EQ(obj(WB).y(), fix(80) + dy);
    EXPECT_EQ(obj(WB).pos_y(), fix(80));
    EXPECT_EQ(hm.ram32(w + WORK_ANGLE), after);

    // Without a touch-down and with the curve's angle at 0, no dip.
    link_walker(body(BIPED_SETTLING, 1));
    hm.put32(w + WORK_ANGLE, 0);
    ASSERT_TRUE(run_body().done());
    EXPECT_EQ(obj(WB).y(), fix(80));
}

TEST_F(BipedBody, ACurveStepThatLeavesItsTablesDeclinesTheFrame) {
    const uint32_t w = work_block(5, 0);
    // Both feet land in this frame, so a sound is owed. The failing curve step must therefore
    // decline the frame and hold the sound back as well.
    link_walker(body(BIPED_SETTLING, 0).item(BIPED_FOOT1_DOWN | BIPED_FOOT2_DOWN));
    for (uint32_t i = 0; i < 8; i++) hm.put32(w + 8 + 4 * i, 0);
    hm.put32(w + WORK_ANGLE, deg(90));
    hm.put32(w + WORK_SPEED, deg(10));
    hm.poke_rom32(0x0D2044 + 4 * 90, 0x00010000);
    const RowResult r = run_body();
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
}

// The reach includes both ends, x -10 and x 284. Mode 1 lasts only while the vortex is active and
// the walker is within reach; losing either one sends it to settling, whose first step waits for
// the feet to land again.
TEST_F(BipedBody, TheVortexTakesItOverWithinItsReachAndLetsItSettleAfterwards) {
    struct Case {
        const char* what;
        bool vortex;
        uint8_t mode;
        int16_t x;
        uint8_t mode_after;
    } cases[] = {
        {"caught walking", true, 3, 100, 1},
        {"caught at x -10", true, 6, -10, 1},
        {"out of reach at x -11", true, 3, -11, 3},
        {"caught at x 284", true, 4, 284, 1},
        {"out of reach at x 285", true, 3, 285, 3},
        {"held while it lasts", true, 1, 100, 1},
        {"let go", false, 1, 100, 2},
        {"let go out of reach", true, 1, 285, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        link_walker(body(k.mode, k.mode == 1 ? 3 : 1, k.x));
        ASSERT_TRUE(run_body().done());
        EXPECT_EQ(mode(), k.mode_after);
        // A change of mode starts at step 0. Without a change the step must stay as set up, 3 when
        // held and 1 otherwise, so being held does not restart the mode on each frame.
        EXPECT_EQ(step(), k.mode_after != k.mode ? 0 : k.mode == 1 ? 3 : 1);
    }
    hm.put8(RAM_BOMB_STATE, 0);
}

// ---- gun -------------------------------------------------------------------------

TEST_F(BipedBody, TheReadyGunAimsTurnsAndStartsTheBurstListOfItsNewAngle) {
    player_at(0, 30, -50);
    const uint16_t a = aim_of(30, -50);
    ASSERT_NE(a, uint16_t(Angle360(&ctx, 30, -50))) << "the angle tables must tell dx from dy";
    // The gun starts at 100 and turns 4 degrees a frame the shorter way, with an exact half turn
    // going up. An aim of 280 is 180 ahead and gives 104; 281 is 181 ahead and gives 96. This
    // holds because the aim is further than one step away.
    const uint16_t turned = uint16_t((a + 360 - 100) % 360 <= 180 ? 104 : 96);
    struct Case {
        const char* what;
        uint8_t mode;
        int16_t bias;
        uint8_t state_after;
    } cases[] = {
        {"fires while walking", 3, 1000, 1},
        {"fires while jumping", 6, 1000, 1},
        {"no fire", 4, -1000, 0},
        {"held while settling", 2, 1000, 0},
        {"held in the vortex", 1, 1000, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The bias settles the random choice: 1000 makes the window fire whatever is drawn and
        // -1000 stops it. The range of 0 to 1000 and the angles 0 to 359 let the player through
        // from anywhere near, and 9 is the count the gun takes over when it fires.
        put_window(GUN_WINDOW, 0x00040000, 0, 1000, 0, 359, k.bias, 9);
        // The vortex has to be on for the mode 1 case, as the body would otherwise be let go to
        // settling before the gun is looked at.
        hm.put8(RAM_BOMB_STATE, k.mode == 1 ? BOMB_VORTEX : 0);
        link_walker(body(k.mode, 0));
        hm.put16(RAM_RNG3_SEED, 0x2468);
        ASSERT_TRUE(run_body().done());
        EXPECT_EQ(byte(WB, BIPED_GUN_STATE), k.state_after);
        // While settling or caught, the gun is left wholly alone: no draw, no aim, no turn and no
        // new frame. Any of these would change what the walker does after it starts moving again.
        const bool held = k.mode < 3;
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED) == 0x2468, held);
        if (held) {
            EXPECT_EQ(word(WB, BIPED_AIM), 0);
            EXPECT_EQ(lng(WB, BIPED_GUN_ANGLE), deg(100));
            EXPECT_EQ(obj(WB).frame(), bframe(0));
            continue;
        }
        EXPECT_EQ(word(WB, BIPED_AIM), a);
        EXPECT_EQ(lng(WB, BIPED_GUN_ANGLE), deg(turned));
        if (k.state_after == 1) {
            EXPECT_EQ(byte(WB, BIPED_GUN_COUNT), 9);
            // The list is chosen by the angle after the turn, not by the 100 it started from, so
            // the turn has to come before the choice. Lists lie 0x40 bytes apart, and the first
            // frame of the chosen one is already on the body in the same frame.
            EXPECT_EQ(obj(WB).behaviour(), BURST_LISTS + 0x40 * list_index(turned));
            EXPECT_EQ(obj(WB).frame(), bframe(0x80 + list_index(turned)));
        } else {
            EXPECT_EQ(byte(WB, BIPED_GUN_COUNT), 0);
            EXPECT_EQ(obj(WB).frame(), bframe(0x50 + gun_index(turned)));
            EXPECT_EQ(obj(WB).flip(), 0x50 + gun_index(turned));
            EXPECT_EQ(obj(WB).fire_point(), GUN_POINT);
        }
    }
    hm.put8(RAM_BOMB_STATE, 0);
}

TEST_F(BipedBody, TheFanWindowDecidesAloneAndSwingsTheGunToward180) {
    // Each window lets one player through: the gun's player 1, the fan's player 2.
    player_at(0, 30, -50);
    player_at(1, -40, 20);
    const uint16_t a1 = aim_of(30, -50), a2 = aim_of(-40, 20);
    ASSERT_NE(a1, a2);
    struct Case {
        const char* what;
        int16_t fan_bias;
        uint8_t state_after, count;
        uint16_t aim;
    } cases[] = {{"the fan fires", 1000, 2, 5, 180}, {"neither fires", -1000, 0, 0, a1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A window whose lower and upper angle are equal lets a single direction through, so each
        // player can be seen by one window only. The gun's window is set never to fire, which
        // leaves the outcome to the fan's bias; its aim of a1 remains only when the fan does not
        // fire and replace it with 180.
        put_window(GUN_WINDOW, 0x00040000, 0, 1000, a1, a1, -1000, 9);
        put_window(FAN_WINDOW, 0, 0, 1000, a2, a2, k.fan_bias, 5);
        link_walker(body(BIPED_WALK_LEFT, 0));
        ASSERT_TRUE(run_body().done());
        EXPECT_EQ(byte(WB, BIPED_GUN_STATE), k.state_after);
        EXPECT_EQ(byte(WB, BIPED_GUN_COUNT), k.count);
        EXPECT_EQ(word(WB, BIPED_AIM), k.aim);
    }
}

// With both players in reach the gun takes the one nearer along his larger
// axis, player 1 on a tie; in the first two cases the smaller axis would pick
// the other one.
TEST_F(BipedBody, WithBothPlayersInReachTheGunAimsAtTheNearerByTheLargerAxis) {
    // Player 1 stands at (60, 10), a larger component of 60. Against (40, 40) player 2 wins with
    // 40; against (70, 5) player 1 wins, 60 to 70; against (-10, 60) both have 60 and player 1
    // keeps the aim. The sign plays no part in the distance.
    struct Case {
        const char* what;
        int16_t dx2, dy2;
        int chosen;
    } cases[] = {
        {"player 2 nearer along the larger axis, farther along the smaller", 40, 40, 2},
        {"player 2 farther along the larger axis, nearer along the smaller", 70, 5, 1},
        {"a tie of the larger axes", -10, 60, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        player_at(0, 60, 10);
        player_at(1, k.dx2, k.dy2);
        ASSERT_NE(aim_of(60, 10), aim_of(k.dx2, k.dy2));
        link_walker(body(BIPED_WALK_LEFT, 0));
        ASSERT_TRUE(run_body().done());
        EXPECT_EQ(word(WB, BIPED_AIM), k.chosen == 1 ? aim_of(60, 10) : aim_of(k.dx2, k.dy2));
    }
}

TEST_F(BipedBody, TheGunTurnsTheShorterWayThroughZeroAndSnapsWithinAStep) {
    // The distance is taken in whole degrees and the fraction is carried along. From 9 and a
    // quarter to 10 is 1 degree, so the whole part snaps and the quarter stays; from 5.FFFF to 10
    // counts as 5, so the gun turns by 4 to 9.FFFF. Crossing zero wraps, as 357 plus 4 gives 1 and
    // 2 less 4 gives 358.
    struct Case {
        uint32_t angle;
        uint16_t aim;
        uint32_t after;
    } cases[] = {
        {deg(350), 10, deg(354)},  {deg(2), 350, deg(358)},      {deg(357), 2, deg(1)},
        {deg(9, 0x4000), 10, deg(10, 0x4000)}, {deg(6), 10, deg(10)}, {deg(5, 0xFFFF), 10, deg(9, 0xFFFF)},
        {deg(100), 280, deg(104)}, {deg(100), 281, deg(96)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        // State 4 with a count of 5 is the cool-down, in which the gun still turns but cannot
        // start a burst that would replace the aiming frame.
        GameObj b = body(BIPED_WALK_LEFT, 0).counter(4).aux(5);
        b.put<uint32_t>(BIPED_GUN_ANGLE, k.angle);
        b.put<uint16_t>(BIPED_AIM, k.aim);
        link_walker(b);
        ASSERT_TRUE(run_body().done());
        EXPECT_EQ(lng(WB, BIPED_GUN_ANGLE), k.after);
        EXPECT_EQ(obj(WB).frame(), bframe(0x50 + gun_index(k.after >> 16)));
    }
}

TEST_F(BipedBody, TheBurstFiresByTheWordOfEachEntryWithItsMuzzleFlash) {
    constexpr uint32_t LIST = 0x0E5000;
    // The last long of an entry holds two words. The high one is the shot: positive is its
    // heading, 0 asks for a homing shot and negative for none. The low one is the number of the
    // muzzle flash, with 0xFFFF for no flash. So 35 over 1 is a shot at 35 degrees with flash 1.
    put_behaviour(hm, LIST, {{1, 0x90, bframe(0x81), 0},
                             {1, 0x91, bframe(0x82), 35u << 16 | 1},
                             {1, 0x92, bframe(0x83), 0x00000002},
                             {1, 0x93, bframe(0x84), 0xFFFE0003},
                             {1, 0x94, bframe(0x85), 0x0007FFFF}});
    struct Case {
        const char* what;
        uint32_t entry;  // the one the step loads
        uint32_t shot;
        uint16_t heading, launch;
        int flash;
        bool group9_full = false;  // the shot goes to group 10
    } cases[] = {
        {"a heading: the burst shot", 1, SHOT_STATE_LAUNCHED_SCROLLED, 35, 40, 1},
        {"group 9 full: the shot in group 10", 1, SHOT_STATE_LAUNCHED_SCROLLED, 35, 40, 1, true},
        {"zero: the homing shot along the gun", 2, HOMING_SHOT, 123, 20, 2},
        {"negative: no shot", 3, 0, 0, 0, 3},
        {"no flash", 4, SHOT_STATE_LAUNCHED_SCROLLED, 7, 40, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        if (k.group9_full) occupy(9, 0);
        // The list pointer is set one entry early with a timer of 1, so this frame's step runs out
        // the old entry and loads the one under test. Entries are 12 bytes long. The gun angle of
        // 123 and a half shows that the homing shot takes whole degrees.
        GameObj b = body(BIPED_WALK_LEFT, 0).counter(1).behaviour(LIST + 12 * (k.entry - 1)).behaviour_timer(1);
        b.put<uint32_t>(BIPED_GUN_ANGLE, deg(123, 0x8000));
        link_walker(b);
        ASSERT_TRUE(run_body().done());
        EXPECT_EQ(byte(WB, BIPED_GUN_STATE), 1);
        EXPECT_EQ(obj(WB).behaviour(), LIST + 12 * k.entry);
        const std::vector<uint32_t> shots = live(k.group9_full ? 10 : 9, k.shot ? k.shot : SHOT_STATE_LAUNCHED_SCROLLED);
        ASSERT_EQ(shots.size(), k.shot ? 1u : 0u);
        if (!k.group9_full) {
            // Counts both kinds of shot together, so an entry cannot fire the wrong kind, or a
            // second one, unnoticed.
            EXPECT_EQ(live_in(9, SHOT_STATE_LAUNCHED_SCROLLED).size() + live_in(9, HOMING_SHOT).size(), k.shot ? 1u : 0u);
        }
        if (k.shot) {
            EXPECT_EQ(obj(shots[0]).x(), fix(101 + 40));
            EXPECT_EQ(obj(shots[0]).y(), fix(80 + 40));
            EXPECT_EQ(hm.ram16(shots[0] + 88), k.heading);
            EXPECT_EQ(hm.ram16(shots[0] + 16), k.launch);
            EXPECT_EQ(obj(shots[0]).parent(), WB);
            EXPECT_EQ(obj(shots[0]).param(), 0u);
        }
        // The flash comes first, ahead of the walker's nine sprites.
        const std::vector<SpriteDrawn> drawn = drawn_sprites(hm);
        ASSERT_EQ(drawn.size(), k.flash >= 0 ? 10u : 9u);
        if (k.flash >= 0) {
            EXPECT_EQ(drawn[0].tile, btile(0xA0 + k.flash));
            EXPECT_EQ(drawn[0].x, 101 + flash_dx(k.flash));
            EXPECT_EQ(drawn[0].y, 80 + flash_dy(k.flash));
        }
        // The body itself is unchanged by the flash.
        EXPECT_EQ(obj(WB).frame(), bframe(0x81 + k.entry));
        EXPECT_EQ(obj(WB).x(), fix(101));
        EXPECT_EQ(obj(WB).y(), fix(80));
    }
}

TEST_F(BipedBody, AtTheEndOfTheBurstOrFanTheGunCoolsDown) {
    // The burst is state 1 and the fan state 3. Both walk an entry list, and both must go to state
    // 4 when it runs out, show the aiming frame for the current angle again and send neither shot
    // nor flash from the end of the list.
    for (const uint8_t state : {uint8_t(1), uint8_t(3)}) {
        SCOPED_TRACE(int(state));
        pool_all_free(hm);
        GameObj b = body(BIPED_WALK_LEFT, 0).counter(state).behaviour(BURST_LISTS).behaviour_timer(1);
        b.put<uint32_t>(BIPED_GUN_ANGLE, deg(123));
        link_walker(b);
        ASSERT_TRUE(run_body().done());
        EXPECT_EQ(byte(WB, BIPED_GUN_STATE), 4);
        EXPECT_EQ(obj(WB).frame(), bframe(0x50 + gun_index(123)));
        EXPECT_TRUE(live_in(9, SHOT_STATE_LAUNCHED_SCROLLED).empty());
        EXPECT_TRUE(live_in(9, SHOT_STATE_RANDOM).empty());
        EXPECT_EQ(drawn_sprites(hm).size(), 9u);  // the walker, no flash
    }
}

TEST_F(BipedBody, TheFanSendsThreeProjectilesWhileItsWordIsNotNegative) {
    constexpr uint32_t LIST = 0x0E5100;
    // The long is split as in the burst, but here the high word is only tested for its sign. Both
    // 0 and 0x21 send the same three projectiles at 120, 95 and 60 degrees, so neither is a
    // heading, and 0xFFFF sends none.
    put_behaviour(hm, LIST, {{1, 0x90, bframe(0x91), 0}, {1, 0x91, bframe(0x92), 0x00000002},
                             {1, 0x92, bframe(0x93), 0xFFFF0003}, {1, 0x93, bframe(0x94), 0x0021FFFF}});
    struct Case {
        const char* what;
        uint32_t entry;
        uint32_t free_records;
        std::vector<uint16_t> headings;
        int flash;
    } cases[] = {
        {"three", 1, 64, {120, 95, 60}, 2},
        {"a positive word", 3, 64, {120, 95, 60}, -1},
        {"two records free", 1, 2, {120, 95}, 2},
        {"one in group 9, the others in group 10", 1, 33, {120, 95, 60}, 2},
        {"none free", 1, 0, {}, 2},
        {"a negative word", 2, 64, {}, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        // Up to 32 free records: group 9's, group 10 full; 33: one of group 9's and group 10.
        occupy(9, k.free_records == 33 ? 1 : std::min(k.free_records, 32u));
        occupy(10, k.free_records > 32 ? 32 : 0);
        link_walker(body(BIPED_JUMP_LEFT, 0).counter(3).behaviour(LIST + 12 * (k.entry - 1)).behaviour_timer(1));
        ASSERT_TRUE(run_body().done());
        EXPECT_EQ(byte(WB, BIPED_GUN_STATE), 3);
        const std::vector<uint32_t> shots = live_in(9, SHOT_STATE_RANDOM);
        std::vector<uint16_t> headings;
        for (const uint32_t s : shots) {
            headings.push_back(hm.ram16(s + 88));
            EXPECT_EQ(obj(s).x(), fix(101 + 52));
            EXPECT_EQ(obj(s).y(), fix(80 + 31));
            EXPECT_EQ(hm.ram16(s + 16), 10);
            EXPECT_EQ(obj(s).param(), 0u);
        }
        // The order counts as well as the number: with two records free, 120 and 95 are sent and
        // 60 is lost. Running out of records affects neither the flash nor the gun's state.
        EXPECT_EQ(headings, k.headings);
        const std::vector<SpriteDrawn> drawn = drawn_sprites(hm);
        ASSERT_EQ(drawn.size(), k.flash >= 0 ? 10u : 9u);
        if (k.flash >= 0) {
            EXPECT_EQ(drawn[0].tile, btile(0xA0 + k.flash));
            EXPECT_EQ(drawn[0].x, 101 + flash_dx(k.flash));
        }
    }
}

// Reaching 180 is judged on whole degrees after the turn. From 179 and a half the whole part snaps
// and the half stays, giving 180 and a half, and the fan starts; from 176 a full step of 4 just
// arrives; from 100 the gun is at 104 and swings on in state 2. The fan's list is taken up in the
// frame of arrival.
TEST_F(BipedBody, TheSwingStartsTheFanWhenTheGunReaches180) {
    struct Case {
        uint32_t angle;
        uint8_t state_after;
        uint32_t angle_after;
    } cases[] = {{deg(179, 0x8000), 3, deg(180, 0x8000)}, {deg(176), 3, deg(180)}, {deg(100), 2, deg(104)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        GameObj b = body(BIPED_WALK_RIGHT, 0).counter(2).aux(5);
        b.put<uint32_t>(BIPED_GUN_ANGLE, k.angle);
        b.put<uint16_t>(BIPED_AIM, 180);
        link_walker(b);
        ASSERT_TRUE(run_body().done());
        EXPECT_EQ(byte(WB, BIPED_GUN_STATE), k.state_after);
        EXPECT_EQ(lng(WB, BIPED_GUN_ANGLE), k.angle_after);
        if (k.state_after == 3) {
            EXPECT_EQ(obj(WB).behaviour(), FAN_LIST);
        } else {
            EXPECT_EQ(obj(WB).frame(), bframe(0x50 + gun_index(104)));
        }
    }
}

TEST_F(BipedBody, CoolingDownTheGunFollowsTheAimButANewRequestDoesNotCutItShort) {
    player_at(0, 30, -50);
    const uint16_t a = aim_of(30, -50);
    // This window would fire on every draw and load a count of 9. The expected counts of 2 and 1,
    // with state 4 kept, show that a request during the cool-down is dropped.
    put_window(GUN_WINDOW, 0x00040000, 0, 1000, 0, 359, 1000, 9);
    struct Case {
        uint8_t count, count_after, state_after;
        bool aims;
    } cases[] = {{3, 2, 4, true}, {2, 1, 4, true}, {1, 0, 0, false}};
    // The frame that counts from 1 to 0 only returns the gun to state 0. It neither draws, aims
    // nor turns, so the ready gun takes its first aim one frame later.
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.count));
        link_walker(body(BIPED_WALK_LEFT, 0).counter(4).aux(k.count));
        hm.put16(RAM_RNG3_SEED, 0x2468);
        ASSERT_TRUE(run_body().done());
        EXPECT_EQ(byte(WB, BIPED_GUN_COUNT), k.count_after);
        EXPECT_EQ(byte(WB, BIPED_GUN_STATE), k.state_after);
        EXPECT_EQ(word(WB, BIPED_AIM), k.aims ? a : 0);
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED) != 0x2468, k.aims);
        EXPECT_EQ(lng(WB, BIPED_GUN_ANGLE) != deg(100), k.aims);
    }
}

// ---- the whole walker ------------------------------------------------------------

TEST_F(BipedBody, TheSwingingLegJoinsTheStandingHipAndTheWalkerIsDrawnInDepthOrder) {
    for (const bool leg2 : {false, true}) {
        SCOPED_TRACE(leg2);
        GameObj b = body(BIPED_SETTLING, 0).item(leg2 ? BIPED_LEG2_STANDS : 0).hit_by(1);
        b.put<int32_t>(BIPED_HIP1, fix(140) + 0x8000);
        b.put<int32_t>(BIPED_HIP1 + 4, fix(125) + 0x4000);
        b.put<int32_t>(BIPED_HIP2, fix(150));
        b.put<int32_t>(BIPED_HIP2 + 4, fix(120));
        link_walker(b);
        // Exhausts on both lower segments; the same field of the other pieces is not one.
        hm.put32(L1 + SEG_EXHAUST, bframe(0x62));
        hm.put32(L2 + SEG_EXHAUST, bframe(0x61));
        hm.put32(F1 + OBJ_PARAM, bframe(0x6F));
        hm.put32(U2 + OBJ_PARAM, bframe(0x6F));
        hm.put32(L1 + OBJ_POS_X, fix(33));
        hm.put32(L1 + OBJ_POS_Y, fix(44));
        hm.put32(L2 + OBJ_POS_X, fix(55));
        hm.put32(L2 + OBJ_POS_Y, fix(66));
        std::vector<GameObj> before;
        for (uint32_t n = 1; n <= 8; n++) before.push_back(obj(piece(n)));
        const RowResult r = run_body();
        ASSERT_TRUE(r.done());
        // With leg 2 standing, pieces 1 to 4 move by 150 less 140.5, which is 9.5, and by 120 less
        // 125.25, which is -5.25. With leg 1 standing, pieces 5 to 8 move by the opposite amounts.
        const int32_t dx = leg2 ? fix(150) - (fix(140) + 0x8000) : (fix(140) + 0x8000) - fix(150);
        const int32_t dy = leg2 ? fix(120) - (fix(125) + 0x4000) : (fix(125) + 0x4000) - fix(120);
        for (uint32_t n = 1; n <= 8; n++) {
            SCOPED_TRACE(n);
            const bool moves = leg2 ? n <= 4 : n >= 5;
            const GameObj& was = before[n - 1];
            EXPECT_EQ(obj(piece(n)).x(), was.x() + (moves ? dx : 0));
            EXPECT_EQ(obj(piece(n)).y(), was.y() + (moves ? dy : 0));
            // Pieces 3 and 7 are the lower segments. Their second position is where the exhaust is
            // drawn, so it has to move with the leg; on the other pieces that field must stay
            // untouched.
            const bool lower = n == 3 || n == 7;
            EXPECT_EQ(obj(piece(n)).pos_x(), was.pos_x() + (moves && lower ? dx : 0));
            EXPECT_EQ(obj(piece(n)).pos_y(), was.pos_y() + (moves && lower ? dy : 0));
            EXPECT_EQ(obj(piece(n)).frame(), was.frame());
        }
        const std::vector<SpriteDrawn> drawn = drawn_sprites(hm);
        const std::vector<uint16_t> tiles = tiles_from(SPRITE_FIRST);
        // Nine pieces and two exhausts, each exhaust directly after its lower segment. The body's
        // tile 0 comes sixth, between the legs.
        EXPECT_EQ(tiles, (std::vector<uint16_t>{btile(0x11), btile(0x12), btile(0x13), btile(0x62), btile(0x14), btile(0),
                                                btile(0x15), btile(0x16), btile(0x17), btile(0x61), btile(0x18)}));
        ASSERT_EQ(drawn.size(), 11u);
        // Each exhaust at its own position, moved with its leg.
        EXPECT_EQ(drawn[3].x, obj(L1).pos_x() >> 16);
        EXPECT_EQ(drawn[3].y, obj(L1).pos_y() >> 16);
        EXPECT_EQ(drawn[2].x, obj(L1).pixel_x());
        EXPECT_EQ(drawn[9].x, obj(L2).pos_x() >> 16);
        EXPECT_EQ(drawn[9].y, obj(L2).pos_y() >> 16);
        EXPECT_EQ(drawn[8].y, obj(L2).pixel_y());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{WB});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{WB});
        EXPECT_EQ(obj(WB).colour(), 0x40);
    }
}

// The start and the body's tick must be registered as object rows and the gait decision as a
// function row, all under subsystem 9, which matches how the tests above run them.
TEST_F(BipedBody, TheRowsAreSubsystemNinesObjectAndRegisterRows) {
    expect_obj_rows({BIPED_START, BIPED_STATE_BODY_MAIN}, 9);
    expect_fn_rows({BIPED_DECIDE}, 9);
}

}  // namespace

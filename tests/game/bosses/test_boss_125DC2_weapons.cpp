// The pods, drones and homing missiles of the boss 0x125DC2 through their
// rows: starts, the pod's slide and flight, the bud's launch and hand-over,
// the drone's homing and fire, the missile's growing turn limit and speed,
// shot weakening, the vortex, and their deaths with score, debris and sound.
#include <array>
#include <string>
#include <vector>

#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_125DC2_fixture.h"

namespace {

using namespace tq_test;
using namespace tq_test::boss_125DC2;

// The weapon sits in the first slot of group 5, so a test that fills group 5 has to place the
// weapon afterwards. The group stays full that way, and the weapon takes the slot over from the
// filler.
constexpr uint32_t W = obj_addr(5, 0);     // the weapon under test
// A weapon's long at +54 points here when it has been hit. The payment then goes from the shot to
// the shot's parent, which is player 2's record, so the tests look for points at index 1.
constexpr uint32_t SHOT = obj_addr(8, 0);  // player 2's shot
constexpr uint32_t HULL_OBJ = obj_addr(4, 0);
constexpr uint32_t SIZED_FRAME = 0x1E5000;  // words 0x2345 and 0x00FF
// 8 x 0x2345 is 0x11A28, and its low word 0x1A28 goes in above the low byte. 8 x 0xFF is 0x7F8,
// which the mask cuts to 0xF8. Both products run past their masks, so debris sized without either
// mask would not match.
constexpr uint32_t SIZED_DEBRIS = 0x1A28F8;  // (8 x 0x2345 & 0xFFFF) << 8 | (8 x 0xFF & 0xF8)
// The value 1 in 16.16 fixed point, used here for hit points and attack strength.
constexpr uint32_t ONE = 0x10000;

// The ground shared by the three weapon fixtures below: a living boss, a hull as the pod's parent,
// a frame of known size for the debris, and frame tables whose entries can be told apart. The
// tests put a weapon into a chosen state, run one tick or a short life, and read the result from
// the object's fields.
class Weapons : public Boss125DC2Parts {
protected:
    Weapons() {
        hm.put8(HEAD + 89, 0);  // the boss lives: its parts stay
        hm.poke_rom16(SIZED_FRAME, 0x2345);
        hm.poke_rom16(SIZED_FRAME + 2, 0x00FF);
        // Eight groups of three launch frames, 12 bytes a group. They are numbered lf(0) to
        // lf(23), so the frame shown tells both the group and the step within it.
        rom_longs(hm, MISSILE_LAUNCH_FRAMES, 24, [](uint32_t i) { return lf(i); });
        // Eight directions with two blinking pictures for each. The numbers go on from the launch
        // table at lf(24), so a frame taken from the wrong table shows up in the comparison.
        rom_longs(hm, MISSILE_FLIGHT_FRAMES, 16, [](uint32_t i) { return lf(24 + i); });
        put_obj(hm, 4, 0, GameObj{}.handler(HULL).parent(HEAD).x(fix(90) + 0x1234).y(fix(70) + 0x5678));
    }
    // The last hit: player 2's shot (how 1), a ship (2), or nothing.
    void hit_by_shot(uint32_t o, uint8_t how = 1) const {
        // This rewrites the whole shot with an attack of ONE. A test that wants another attack has
        // to store it at SHOT + 40 after this call.
        put_obj(hm, 8, 0, GameObj{}.parent(PLAYER_RECS[1]).attack(ONE));
        // The byte at +53 says how the weapon was hit and also starts the hit flash; the long at
        // +54 says by whom. Both need setting, because the payment follows +54 while the weakening
        // of the shot looks at +53.
        hm.put8(o + 53, how);
        hm.put32(o + 54, SHOT);
    }
    // The score is a long at +72 of the player record. The index counts from 0, so score(1)
    // belongs to player 2.
    uint32_t score(uint32_t n) const { return hm.ram32(PLAYER_RECS[n] + 72); }
    // What the pod's and the drone's starts clear: flip and zoom words, the
    // collision word, the animation words and the last hitter.
    static GameObj started() {
        // The setup helpers for pods, buds and drones build on this state, so a row can be ticked
        // directly without running the start row first.
        return GameObj{}.flip(0).colour(0).zoom_y(0).zoom_x(0).coll_flags(0).hit_by(0).anim_list(0).anim_timer(0).hit_partner(0);
    }
    void vortex(bool open) const { hm.put8(RAM_BOMB_STATE, open ? VORTEX_OPEN : 0); }
};

// ---- pod ------------------------------------------------------------------------------------------

class HullPod : public Weapons {
protected:
    // A pod sliding at 1/16-pixel offset x16 with `timer` frames of its slide left.
    void sliding(int16_t x16, uint16_t timer) const {
        // The behaviour timer at +76 holds the points the pod is worth, not a time. The base
        // colour 0x21 differs from the colour 0 it begins with, so a test can see when the row has
        // written the base colour.
        put_obj(hm, 5, 0,
                started().handler(POD_SLIDE).parent(HULL_OBJ).frame(lf(4)).hp(fix(20)).attack(ONE).box_left(12).box_right(33)
                    .box_top(4).box_bottom(11).timer(timer).base_colour(0x21).behaviour_timer(30000).move_rem_y(0));
        // The slide keeps its x offset from the boss's anchor in sixteenths of a pixel at +34, so
        // -2048 is 128 pixels to the left. The y offset at +82 is in whole pixels.
        hm.put16(W + 34, uint16_t(x16));
        hm.put16(W + 82, 28);
    }
    void flying(int16_t x) const {
        // Angle 128 is half a turn, which points left. With speed 12 the pod's pixel x falls by 3
        // in a frame, and the tests below build their edge positions on that step.
        put_obj(hm, 5, 0,
                started().handler(POD_FLIGHT).parent(HULL_OBJ).frame(lf(4)).hp(fix(20)).attack(ONE).box_left(12).box_right(33)
                    .box_top(4).box_bottom(11).x(fix(x)).y(fix(128)).angle(128).speed(12).behaviour_timer(30000)
                    .base_colour(0).move_rem_y(0));
    }
};

TEST_F(HullPod, TheStartPlacesThePodByItsArgument) {
    struct Case {
        // The argument's upper word is the x offset in pixels and the lower word the y offset,
        // both signed. 0xFF79FFF2 splits into -135 and -14, and -135 x 16 gives the -2160
        // sixteenths stored at +34.
        uint32_t arg;
        int16_t x16, y;
    } cases[] = {{0xFF80001C, -2048, 28}, {0xFF79FFF2, -2160, -14}};
    for (const Case& k : cases) {
        // The fields begin with wrong values, such as -5 hit points and an attack of 9, so the
        // checks below pass only if the start row writes them itself.
        put_obj(hm, 5, 0,
                GameObj{}.handler(HULL_POD).parent(HULL_OBJ).param(k.arg).hp(-5).attack(9).colour(4).base_colour(3)
                    .hit_partner(SHOT));
        hm.put32(W + 84, 0x12345678);
        ASSERT_TRUE(tick(HULL_POD, W).done());
        const GameObj o = at(W);
        EXPECT_EQ(o.get<int16_t>(34), k.x16) << hex(k.arg);
        EXPECT_EQ(o.get<int16_t>(82), k.y);
        EXPECT_EQ(o.get<uint32_t>(84), 0u);
        EXPECT_EQ(o.hp(), fix(20));
        EXPECT_EQ(o.attack(), int32_t(ONE));
        EXPECT_EQ(o.box_left(), 12);
        EXPECT_EQ(o.box_top(), 4);
        EXPECT_EQ(o.box_right(), 33);
        EXPECT_EQ(o.box_bottom(), 11);
        EXPECT_EQ(o.behaviour_timer(), 30000) << "+76: the score";
        // 122 frames are the 92 of the slide and the 30 of the wait that follows it; the next test
        // runs them through.
        EXPECT_EQ(o.timer(), 122);
        EXPECT_EQ(o.hit_partner(), 0u);
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(o.base_colour(), 0);
        EXPECT_EQ(o.handler(), POD_SLIDE);
    }
}

TEST_F(HullPod, ThePodSlides92FramesBy6SixteenthsThenWaits30AndFliesOffAtTheRanksSpeed) {
    // This begins where the start row leaves a pod with the argument 0xFF80001C, so the run covers
    // the whole slide and the change to flight on its last frame.
    sliding(-2048, 122);
    const Lifecycle life = run(W, 122);
    ASSERT_EQ(life.frames.size(), 122u);
    for (uint32_t i = 0; i < 122; i++) {
        const GameObj& o = life.frames[i].after;
        // The offset falls by 6 a frame and stops after 92 frames: 6 x 92 is 552, and -2048 - 552
        // is -2600. The min holds that value through the 30 frames of waiting.
        const int16_t x16 = int16_t(-2048 - 6 * int(std::min<uint32_t>(i + 1, 92)));
        ASSERT_EQ(o.get<int16_t>(34), x16) << "frame " << i;
        // The pixel offset at +80 is an arithmetic shift, which rounds down. -2600 / 16 is -162.5
        // and becomes -163, which is why the pod ends at ANCHOR_X - 163 and not at -162.
        ASSERT_EQ(o.get<int16_t>(80), x16 >> 4) << "frame " << i;
        // The recorded state is the row that ran in that frame. It is still the slide in the last
        // frame, although that frame has already written the flight as the next handler.
        ASSERT_EQ(life.frames[i].state, POD_SLIDE);
    }
    EXPECT_EQ(life.frames[121].after.get<int16_t>(34), -2600) << "34.5 pixels in all";
    const GameObj o = at(W);
    EXPECT_EQ(o.handler(), POD_FLIGHT);
    EXPECT_EQ(o.angle(), 128);
    EXPECT_EQ(o.speed(), 12);
    EXPECT_EQ(o.pixel_x(), ANCHOR_X - 163);
    EXPECT_EQ(o.pixel_y(), ANCHOR_Y + 28);

    // The flight speed follows the rank scale.
    sliding(-2600, 1);
    hm.put16(RAM_RANK_WORD, 0);
    ASSERT_TRUE(tick(POD_SLIDE, W).done());
    EXPECT_EQ(at(W).speed(), 9);
    // The scale is a signed word: at rank 0x0FFF it is -29704, a speed of -88.
    sliding(-2600, 1);
    hm.put16(RAM_RANK_WORD, 0x0FFF);
    ASSERT_TRUE(tick(POD_SLIDE, W).done());
    EXPECT_EQ(int16_t(at(W).speed()), -88);
}

TEST_F(HullPod, ASlidingPodAnimatesJoinsWhileTheBossCanBeHitAndIsDrawnAtTheAnchor) {
    sliding(-2048, 100);
    new_frame();
    ASSERT_TRUE(tick(POD_SLIDE, W).done());
    // The first step takes the offset from -2048 to -2054 sixteenths. That is -128.375 pixels,
    // rounded down to -129, so the pod is drawn after it has moved.
    EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{0x0904, ANCHOR_X - 129, ANCHOR_Y + 28, 0}}));
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{W});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{W});
    EXPECT_EQ(at(W).timer(), 99);

    // Two separate reasons keep the pod off the target list: the boss's no-hit byte in the first
    // pass, and a zero long at +44 in the second, where the boss can be hit. The pod is still
    // drawn in both.
    for (const bool no_hit : {true, false}) {
        block().no_hit(no_hit ? 0xFF : 0).write(hm);
        sliding(-2048, 100);
        if (!no_hit) hm.put32(W + 44, 0);
        new_frame();
        ASSERT_TRUE(tick(POD_SLIDE, W).done());
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty()) << no_hit;
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
}

TEST_F(HullPod, AHittingShotKeepsAQuarterOfItsPowerAShipAllOfIt) {
    // The shot's attack is shifted right by two unless the hit byte is 2, so a hit byte of 0 with
    // a hitter at +54 weakens it as well. 0x10000 becomes 0x4000, 0x80000007 becomes 0xE0000001,
    // and -2 becomes -1.
    struct Case {
        uint32_t state;
        uint8_t how;
        int32_t attack_after;
        int32_t attack = 0x10000;
    } cases[] = {
        {POD_SLIDE, 1, 0x4000}, {POD_SLIDE, 2, 0x10000}, {POD_SLIDE, 0, 0x4000}, {POD_FLIGHT, 1, 0x4000},
        {B125DC2_BUD_LAUNCH, 1, 0x4000},       {B125DC2_BUD_LAUNCH, 2, 0x10000},       {DRONE, 1, 0x4000},     {DRONE, 2, 0x10000},
        // The shift is arithmetic: a negative attack stays negative.
        {POD_SLIDE, 1, int32_t(0xE0000001), int32_t(0x80000007)}, {DRONE, 1, -1, -2},
    };
    for (const Case& k : cases) {
        if (k.state == POD_SLIDE)
            sliding(-2048, 100);
        else if (k.state == POD_FLIGHT)
            flying(100);
        else
            put_obj(hm, 5, 0,
                    started().handler(k.state).parent(HULL_OBJ).hp(fix(8)).pixel_x(150).pixel_y(100).frame(DRONE_FRAME)
                        .box_right(9).timer(50));
        hit_by_shot(W, k.how);
        // This has to follow hit_by_shot, which has just stored ONE in the same field.
        hm.put32(SHOT + 40, uint32_t(k.attack));
        new_frame();
        ASSERT_TRUE(tick(k.state, W).done()) << hex(k.state);
        EXPECT_EQ(int32_t(hm.ram32(SHOT + 40)), k.attack_after) << hex(k.state) << " " << int(k.how);
        // The hitter is cleared after a ship's hit too, where the attack is left alone. The same
        // contact is therefore not weighed a second time on the next frame.
        EXPECT_EQ(hm.ram32(W + 54), 0u) << hex(k.state);
    }
}

TEST_F(HullPod, DestroyedOrShutDownThePodPaysItsLastHitterAndBreaksUp) {
    // The pod pays its last hitter whether its hit points ran out or the boss shut down. Buds,
    // drones and missiles differ here: a shutdown pays nothing for them, as their own tests below
    // show.
    struct Case {
        uint32_t state;
        bool shutdown, snd_alt;
        uint8_t how;
        uint32_t paid;  // to player 2
        uint8_t sound;
    } cases[] = {
        {POD_SLIDE, false, false, 1, 30000, 52},
        {POD_SLIDE, false, true, 1, 30000, 135},
        {POD_FLIGHT, false, true, 1, 30000, 52},  // the flight plays the code as it is
        {POD_SLIDE, true, false, 0, 0, 52},        // no hitter: the points land in ROM
        {POD_SLIDE, true, false, 1, 30000, 52},    // shut down, its last hitter is paid all the same
        {POD_FLIGHT, true, false, 1, 30000, 52},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_obj(hm, 4, 0, GameObj{}.handler(HULL).parent(HEAD));
        if (k.state == POD_SLIDE)
            sliding(-2048, 100);
        else
            flying(100);
        // The debris takes its size from the frame at +16, so the frame of known words goes in
        // after the setup helper has stored lf(4).
        hm.put32(W + 16, SIZED_FRAME);
        hm.put32(PLAYER_RECS[1] + 72, 1000);
        hm.put32(RAM_RANK_AUX, 5);
        hm.put8(RAM_SND_ALT, k.snd_alt ? 1 : 0);
        hm.put8(RAM_GAME_FLAGS, k.shutdown ? FLAG_BOSS_SHUTDOWN : 0);
        if (k.how) {
            hit_by_shot(W, k.how);
        }
        // A pod that is shut down keeps its 20 hit points, so in those rows the flag by itself
        // must end it.
        if (!k.shutdown) hm.put32(W + 36, 0);
        const RowResult r = tick(k.state, W);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(1), 1000 + k.paid) << hex(k.state);
        // The rank value grows by the same amount in each row, also in the one where no player is
        // there to be paid.
        EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 5u + 76895);
        EXPECT_EQ(played(r), std::vector<uint8_t>{k.sound}) << hex(k.state);
        const std::vector<uint32_t> debris = spawned(0, 1, OBJ_STATE_FRAGMENT);
        EXPECT_EQ(params(debris), std::vector<uint32_t>{SIZED_DEBRIS});
        EXPECT_EQ(at(W).handler(), POD_END);

        // With group 0 full there is no debris: it goes nowhere else.
        pool_all_free(hm);
        put_obj(hm, 4, 0, GameObj{}.handler(HULL).parent(HEAD));
        // The pod's debris looks for a slot in group 0 alone. With that group full, groups 1 to 11
        // must stay without a fragment, while the pod itself still goes on to its end state.
        fill_groups(0, 1);
        if (k.state == POD_SLIDE)
            sliding(-2048, 100);
        else
            flying(100);
        hm.put32(W + 36, 0);
        // The sound and shutdown flags still hold this row's values from the first half, so the
        // same sound is expected again. The score is not compared here, because the setup has
        // cleared the hitter.
        const RowResult full = tick(k.state, W);
        ASSERT_TRUE(full.done());
        EXPECT_TRUE(spawned(1, 11, OBJ_STATE_FRAGMENT).empty());
        EXPECT_EQ(at(W).handler(), POD_END);
        EXPECT_EQ(played(full), std::vector<uint8_t>{k.sound}) << "the pod still breaks up with its sound";
    }

    // It lives while its hit points, a signed long, are above 0.
    for (const uint32_t state : {POD_SLIDE, POD_FLIGHT})
        for (const auto& [hp, dies] : {std::pair{int32_t(1), false}, std::pair{int32_t(-1), true},
                                       std::pair{int32_t(0x80000000), true}}) {
            // 0x80000000 is the lowest signed long but a large unsigned one. A test for zero
            // alone, or an unsigned comparison, would keep that pod alive.
            SCOPED_TRACE(hex(state) + " " + hex(uint32_t(hp)));
            pool_all_free(hm);
            put_obj(hm, 4, 0, GameObj{}.handler(HULL).parent(HEAD));
            if (state == POD_SLIDE)
                sliding(-2048, 100);
            else
                flying(100);
            hm.put32(W + 16, SIZED_FRAME);
            // The last row of the table above leaves the shutdown flag set. Without this line the
            // pod with one hit point would end as well.
            hm.put8(RAM_GAME_FLAGS, 0);
            hm.put32(W + 36, uint32_t(hp));
            ASSERT_TRUE(tick(state, W).done());
            EXPECT_EQ(at(W).handler() == POD_END, dies);
        }
}

TEST_F(HullPod, ThePodOnScreenInTheVortexPaysTheScoringPlayerEveryFrameAndNeitherMovesNorDraws) {
    vortex(true);
    hm.put32(PLAYER_RECS[1] + 72, 0);
    sliding(-2048, 100);
    // The vortex pays for a sliding pod while its x at +20 is on the screen, and 284 still counts
    // as on it. The slide works from its offsets at +34 and +80, so the helper leaves +20 to the
    // test.
    hm.put16(W + 20, 284);
    for (int frame = 0; frame < 2; frame++) {
        new_frame();
        ASSERT_TRUE(tick(POD_SLIDE, W).done());
    }
    // No hitter is set, yet player 2 receives 30000 points in each of the two frames. The pod
    // stays alive meanwhile, so the payment repeats for as long as it is held there.
    EXPECT_EQ(score(1), 60000u);
    EXPECT_EQ(at(W).colour(), 0x21);
    EXPECT_EQ(at(W).get<int16_t>(34), -2048);
    EXPECT_EQ(at(W).timer(), 100);
    EXPECT_EQ(at(W).anim_timer(), 2) << "it animates before the vortex test";
    EXPECT_TRUE(drawn_sprites(hm).empty());
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());

    flying(100);
    new_frame();
    ASSERT_TRUE(tick(POD_FLIGHT, W).done());
    // The new flying pod adds its 30000 to the 60000 already in the player's record, since the
    // score is not reset between the two parts.
    EXPECT_EQ(score(1), 90000u);
    EXPECT_EQ(at(W).pixel_x(), 100);
    EXPECT_EQ(at(W).anim_timer(), 1) << "it animates before the vortex test";

    // Off screen it goes on.
    flying(-11);
    new_frame();
    ASSERT_TRUE(tick(POD_FLIGHT, W).done());
    EXPECT_EQ(score(1), 90000u);
    EXPECT_EQ(at(W).pixel_x(), -11 - 3);
}

// A frame the sprite list cannot take (a grid of no rows) leaves the pod's
// frame to the game; so does an animation list without a step to show.
TEST_F(HullPod, APodFrameTheSpriteListCannotTakeOrAListWithoutAStepDeclinesTheFrame) {
    for (const uint32_t state : {POD_SLIDE, POD_FLIGHT}) {
        SCOPED_TRACE(hex(state));
        // A ticked pod no longer has its starting values, so it is built again before each
        // attempt, and the sprite list and collision lists begin a new frame with it.
        const auto start = [&] {
            if (state == POD_SLIDE)
                sliding(-2048, 100);
            else
                flying(100);
            new_frame();
        };
        put_grid_frame(hm, lf(4), 0, 0, 1);
        start();
        EXPECT_TRUE(declined_clean(tick(state, W)));
        // The good frame goes back before the animation list is broken. Each refusal then has one
        // cause, and neither can hide the other.
        put_tile_frame(hm, lf(4), 0x0904);
        put_anim_list(hm, POD_ANIM, {{-1, 0}});
        start();
        EXPECT_TRUE(declined_clean(tick(state, W)));
        // The working list is put back for two reasons: to show that the same pod then runs
        // normally, and to leave good data for the next state in the loop.
        put_anim_list(hm, POD_ANIM, {{2, lf(4)}, {2, lf(5)}, {-1, 0}});
        start();
        EXPECT_TRUE(tick(state, W).done());
    }
}

TEST_F(HullPod, AFlyingPodMovesLeftDrawsItselfAndGoesPastXMinus48) {
    // The limit is tested after the move. From -45 the pod reaches -48 and stays; from -46 it
    // reaches -49 and is freed.
    struct Case {
        int16_t x;
        bool kept;
    } cases[] = {{100, true}, {-45, true}, {-46, false}};
    for (const Case& k : cases) {
        flying(k.x);
        new_frame();
        ASSERT_TRUE(tick(POD_FLIGHT, W).done());
        // The pod is drawn and joins the target list also in the frame that frees it, so both
        // happen before the slot is given up.
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{W});
        EXPECT_EQ(obj_is_free(hm, 5, 0), !k.kept) << k.x;
        if (k.kept) {
            EXPECT_EQ(at(W).pixel_x(), k.x - 3);
            EXPECT_EQ(at(W).handler(), POD_FLIGHT);
        }
    }
}

// ---- drone ----------------------------------------------------------------------------------------

class ClawDrone : public Weapons {
protected:
    static constexpr uint32_t CLAW_OBJ = obj_addr(4, 2);
    // The claw's position has different fractions in x and y. A bud that took over just the whole
    // pixels, or mixed up the two axes, would fail the position checks.
    ClawDrone() { put_obj(hm, 4, 2, GameObj{}.handler(CLAW).parent(HEAD).x(fix(150) + 0x1111).y(fix(90) + 0x2222)); }
    // A bud or drone in `state` at (150, 100).
    void in_state(uint32_t state, uint32_t companion = 0) const {
        // The 200 at +76 is the score, as for the pod. Angle and speed are plain numbers here,
        // with 256 angle steps to a full turn.
        put_obj(hm, 5, 0,
                started().handler(state).parent(CLAW_OBJ).hp(fix(8)).attack(ONE).x(fix(150)).y(fix(100)).box_left(6)
                    .box_right(27).box_top(3).box_bottom(14).behaviour_timer(200).base_colour(0x13).angle(104)
                    .timer(50));
        // The long at +72 links a bud to its companion. A drone has no companion, so the default
        // of 0 serves for it.
        hm.put32(W + 72, companion);
    }
};

TEST_F(ClawDrone, TheBudSpawnsItsCompanionFirstAndStartsAtTheClaw) {
    // The argument's top two bytes are signed offsets from the claw: 0x14 is 20 and 0xF8 is -8.
    // The bud therefore starts at (150 + 20, 90 - 8) = (170, 82) and keeps the claw's fractions.
    put_obj(hm, 5, 0,
            GameObj{}.handler(HULL_DRONE).parent(CLAW_OBJ).param(0x14F80000).hp(-3).attack(7).base_colour(9).speed(5)
                .hit_partner(SHOT).behaviour_timer(77));
    ASSERT_TRUE(tick(HULL_DRONE, W).done());
    const uint32_t k = obj_addr(5, 1);
    EXPECT_EQ(at(k).handler(), DRONE_START);
    EXPECT_EQ(at(k).parent(), W);
    EXPECT_EQ(at(k).behaviour_timer(), 0) << "the companion waits for the bud's score";
    EXPECT_EQ(at(k).param(), 0u);
    const GameObj o = at(W);
    // The bud remembers its companion at +72. It needs this link twice: to hand over its state
    // when the launch ends, and to free the companion if it is destroyed before that.
    EXPECT_EQ(hm.ram32(W + 72), k);
    EXPECT_EQ(o.behaviour_timer(), 200);
    EXPECT_EQ(o.x(), fix(170) + 0x1111);
    EXPECT_EQ(o.y(), fix(82) + 0x2222);
    EXPECT_EQ(o.hp(), fix(8));
    EXPECT_EQ(o.attack(), int32_t(ONE));
    EXPECT_EQ(o.box_left(), 6);
    EXPECT_EQ(o.box_top(), 3);
    EXPECT_EQ(o.box_right(), 27);
    EXPECT_EQ(o.box_bottom(), 14);
    EXPECT_EQ(o.base_colour(), 0);
    EXPECT_EQ(o.angle(), 104);
    EXPECT_EQ(o.speed(), 0);
    EXPECT_EQ(o.hit_partner(), 0u);
    EXPECT_EQ(o.handler(), B125DC2_BUD_LAUNCH);
}

TEST_F(ClawDrone, ABudWhoseCompanionCannotBeSpawnedFreesItself) {
    // With group 5 full the companion takes group 6.
    fill_groups(5, 1);
    put_obj(hm, 5, 0, GameObj{}.handler(HULL_DRONE).parent(CLAW_OBJ).param(0x14F80000));
    ASSERT_TRUE(tick(HULL_DRONE, W).done());
    ASSERT_EQ(live(6, 1, DRONE_START).size(), 1u);
    EXPECT_EQ(hm.ram32(W + 72), live(6, 1, DRONE_START)[0]);
    EXPECT_EQ(at(W).handler(), B125DC2_BUD_LAUNCH);

    pool_all_free(hm);
    // The search covers groups 5 and 6. With both full the bud frees its own slot, and group 7
    // must not receive the companion in their place.
    fill_groups(5, 2);
    put_obj(hm, 5, 0, GameObj{}.handler(HULL_DRONE).parent(CLAW_OBJ).param(0x14F80000));
    ASSERT_TRUE(tick(HULL_DRONE, W).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
    EXPECT_TRUE(live(7, 1, DRONE_START).empty());
}

TEST_F(ClawDrone, TheBudSpeedsUpFor25FramesAndThenHandsItsStateToTheCompanion) {
    // The companion is already waiting, with its parent set to the bud. The run ends when the bud
    // frees itself, well within the 30 frames allowed.
    const uint32_t k = put_obj(hm, 5, 1, GameObj{}.handler(DRONE_WAIT).parent(W));
    in_state(B125DC2_BUD_LAUNCH, k);
    hm.put16(W + 66, 0);
    hm.put16(W + 58, 0x0123);  // the animation words go across too
    hm.put16(W + 62, 0x0456);
    const Lifecycle life = run(W, 30);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    ASSERT_EQ(life.frames.size(), 25u);
    const GameObj& last = life.frames[23].after;
    // Index 23 is the 24th frame, the last one in which the bud still exists afterwards. In the
    // 25th frame it makes its last move, passes its state on and frees its slot.
    EXPECT_EQ(last.speed(), 24);
    int32_t x = fix(150), y = fix(100);
    // Each frame moves first and raises the speed afterwards. The 25 moves therefore use the
    // speeds 0 to 24, and the first one leaves the bud where it is.
    for (int s = 0; s <= 24; s++) {
        x += s * sin_entry(104 + 64);
        y += s * sin_entry(104);
    }
    const GameObj d = at(k);
    EXPECT_EQ(d.x(), x);
    EXPECT_EQ(d.y(), y);
    EXPECT_EQ(d.speed(), 24);
    EXPECT_EQ(d.angle(), 104);
    EXPECT_EQ(d.behaviour_timer(), 200);
    EXPECT_EQ(d.base_colour(), 0x13);
    EXPECT_EQ(d.hp(), fix(8));
    EXPECT_EQ(d.attack(), int32_t(ONE));
    EXPECT_EQ(d.box_left(), 6);
    EXPECT_EQ(d.box_right(), 27);
    EXPECT_EQ(d.box_top(), 3);
    EXPECT_EQ(d.box_bottom(), 14);
    EXPECT_EQ(d.get<uint16_t>(58), 0x0123);
    EXPECT_EQ(d.get<uint16_t>(62), 0x0456);
    EXPECT_EQ(d.handler(), DRONE_WAIT) << "its own wait sees the score next frame";
    for (const auto& f : life.frames) EXPECT_EQ(f.after.frame(), DRONE_FRAME);

    // Each launch frame it joins both lists, whether or not the boss can be
    // hit, and flashes 6 then 8 when hit.
    block().no_hit(0xFF).write(hm);
    // The bud is built once and then ticked three times, since the flash depends on the colour of
    // the frame before. The set hit byte gives 6, a colour of 6 gives 8 and clears the byte, and
    // after that the base colour 0x13 returns.
    in_state(B125DC2_BUD_LAUNCH, k);
    hm.put16(W + 66, 0);
    hm.put8(W + 53, 2);
    for (const uint8_t colour : {6, 8, 0x13}) {
        new_frame();
        ASSERT_TRUE(tick(B125DC2_BUD_LAUNCH, W).done());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{W});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{W});
        EXPECT_EQ(at(W).colour(), colour);
    }
}

TEST_F(ClawDrone, TheBudInTheVortexPaysEveryFrameWhereverItIs) {
    in_state(B125DC2_BUD_LAUNCH, obj_addr(5, 1));
    // At x 400 a pod would be off the screen and would not be paid for. The bud's row makes no
    // such test, so the 200 points come in there too.
    hm.put16(W + 20, 400);
    vortex(true);
    hm.put32(PLAYER_RECS[1] + 72, 0);
    new_frame();
    ASSERT_TRUE(tick(B125DC2_BUD_LAUNCH, W).done());
    EXPECT_EQ(score(1), 200u);
    EXPECT_EQ(at(W).colour(), 0x13);
    EXPECT_EQ(at(W).frame(), DRONE_FRAME) << "its frame is set before the vortex test";
    EXPECT_EQ(at(W).pixel_x(), 400);
    EXPECT_TRUE(drawn_sprites(hm).empty());
    EXPECT_EQ(at(W).handler(), B125DC2_BUD_LAUNCH);
}

TEST_F(ClawDrone, AKilledBudTakesItsCompanionAlongAndADroneHasNone) {
    // Here a shutdown pays nothing even with a hitter set, while running out of hit points pays
    // 200. The rows with both conditions show which one is tested first. The bud's debris argument
    // is larger than the drone's by 0x88000.
    struct Case {
        uint32_t state;
        bool shutdown;
        uint32_t paid, debris;
        uint8_t alt = 0;
        bool group_5_full = false;
        bool spent = false;  // no hit points left as well as shut down
    } cases[] = {
        {B125DC2_BUD_LAUNCH, false, 200, SIZED_DEBRIS + 0x88000},
        {B125DC2_BUD_LAUNCH, true, 0, SIZED_DEBRIS + 0x88000, 1},
        {DRONE, false, 200, SIZED_DEBRIS},
        {DRONE, true, 0, SIZED_DEBRIS, 1},
        {DRONE, false, 200, SIZED_DEBRIS, 0, true},  // the debris goes on into group 6
        // The shutdown is tested first: a spent bud or drone then pays nobody.
        {B125DC2_BUD_LAUNCH, true, 0, SIZED_DEBRIS + 0x88000, 0, false, true},
        {DRONE, true, 0, SIZED_DEBRIS, 0, false, true},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        if (k.group_5_full) fill_groups(5, 1);
        put_obj(hm, 4, 2, GameObj{}.handler(CLAW).parent(HEAD));
        const bool bud = k.state == B125DC2_BUD_LAUNCH;
        // The companion is put in group 6, away from the slot where a spawn would usually leave
        // it. The bud has to find it through the link at +72 to free it.
        const uint32_t companion = bud ? put_obj(hm, 6, 3, GameObj{}.handler(DRONE_WAIT).parent(W)) : 0;
        in_state(k.state, companion);
        hm.put32(W + 16, SIZED_FRAME);
        hit_by_shot(W, 1);
        if (!k.shutdown || k.spent) hm.put32(W + 36, 0);
        hm.put8(RAM_GAME_FLAGS, k.shutdown ? FLAG_BOSS_SHUTDOWN : 0);
        hm.put8(RAM_SND_ALT, k.alt);
        hm.put32(PLAYER_RECS[1] + 72, 0);
        const RowResult r = tick(k.state, W);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(1), k.paid);
        if (bud) {
            EXPECT_TRUE(obj_is_free(hm, 6, 3));
        }
        // Debris of a bud or drone goes into group 5 and then into group 6, unlike the pod's,
        // which has group 0 alone. In the row with group 5 full, group 6 by itself must hold the
        // fragment.
        const std::vector<uint32_t> debris = spawned(k.group_5_full ? 6 : 5, k.group_5_full ? 1 : 2, OBJ_STATE_FRAGMENT);
        EXPECT_EQ(params(debris), std::vector<uint32_t>{k.debris}) << hex(k.state);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.alt ? 135 : 52)});
        EXPECT_EQ(at(W).handler(), DRONE_END);
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
    // The destroyed weapon keeps its slot for one more tick in the end state. This uses the drone
    // left over from the last row of the table.
    ASSERT_TRUE(tick(DRONE_END, W).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
}

TEST_F(ClawDrone, TheCompanionPicksAHomePointAroundTheMiddleAndWaitsForTheBud) {
    put_obj(hm, 5, 1,
            GameObj{}.handler(DRONE_START).parent(W).flip(3).colour(7).zoom_x(8).zoom_y(4).coll_flags(5).hit_by(6)
                .hit_partner(SHOT).behaviour_timer(0));  // the bud clears its score as it spawns it
    const uint32_t k = obj_addr(5, 1);
    // The field is filled beforehand so that the check below can tell a cleared link from one that
    // was empty anyway.
    hm.put32(k + 72, 0x1234);
    // Both draws have bit 8 set, above their bytes.
    const uint32_t seed = seed_where(2, [](const std::vector<uint32_t>& d) { return (d[0] & 0x100) && (d[1] & 0x100); });
    hm.put32(RAM_RNG_SEED, seed);
    ASSERT_TRUE(tick(DRONE_START, k).done());
    const std::vector<uint32_t> d = draws(seed, 2);
    // The speed lies between 160 and 415, and the angle can be any byte. Together they give a
    // distance and a direction from the point (200, 120), not a movement: the companion is placed
    // there in a single step.
    const int32_t speed = 160 + int32_t(d[0] & 0xFF);
    const uint8_t a = uint8_t(d[1]);
    const GameObj o = at(k);
    EXPECT_EQ(o.speed(), speed);
    EXPECT_EQ(o.x(), fix(200) + speed * sin_entry(a + 64));
    EXPECT_EQ(o.y(), fix(120) + speed * sin_entry(a));
    // The whole pixels of the chosen point are kept at +80 and +82. They have to be stored apart
    // from the position, because the hand-over later overwrites x and y with the bud's own, and
    // the drone then steers back to this point.
    EXPECT_EQ(o.get<int16_t>(80), o.pixel_x());
    EXPECT_EQ(o.get<int16_t>(82), o.pixel_y());
    EXPECT_EQ(hm.ram16(k + 28), 0) << "flip and colour";
    EXPECT_EQ(hm.ram16(k + 30), 0) << "zoom";
    EXPECT_EQ(o.coll_flags(), 0);
    EXPECT_EQ(o.hit_by(), 0);
    EXPECT_EQ(o.hit_partner(), 0u);
    EXPECT_EQ(hm.ram32(k + 72), 0u);
    EXPECT_EQ(o.handler(), DRONE_WAIT);

    ASSERT_TRUE(tick(DRONE_WAIT, k).done());
    EXPECT_EQ(at(k).handler(), DRONE_WAIT);
    // The score at +76 doubles as the ready signal. While it is 0 the companion waits; once it is
    // set, the wait row starts the timer of 120 frames and switches to the drone's state.
    hm.put16(k + 76, 200);
    ASSERT_TRUE(tick(DRONE_WAIT, k).done());
    EXPECT_EQ(at(k).timer(), 120);
    EXPECT_EQ(at(k).handler(), DRONE);
}

TEST_F(ClawDrone, TheDroneTurnsAtMostThreeStepsAFrameTowardItsHomeAndSlowsToTwo) {
    // The angle from the drone to its home, which lies 40 pixels right of it and 20 below. The
    // rows give their headings relative to this angle, so they do not depend on its exact value.
    const uint8_t t = angle_of(40, 20);
    // A turn is cut to 3 steps, so t - 10 becomes t - 7, while t - 2 is close enough to reach t. A
    // heading of t + 0x81 leaves a difference of 0x7F, or +127, and turns upward; t + 0x7F leaves
    // -127 and turns downward. The speed drops by 1 while it is above 2, and a speed of 1 is left
    // as it is.
    struct Case {
        uint8_t heading, after;
        int16_t speed, speed_after;
        int16_t home_dy = 20;
    } cases[] = {
        {uint8_t(t - 10), uint8_t(t - 7), 9, 8},
        {uint8_t(t + 10), uint8_t(t + 7), 3, 2},
        {uint8_t(t - 2), t, 2, 2},
        {uint8_t(t + 1), t, 1, 1},
        // The turn goes into the angle's byte: past 255 it wraps to 0.
        {0xFE, 0x00, 2, 2, 0},
        // The difference is a signed byte: more than half a turn behind is ahead.
        {uint8_t(t + 0x81), uint8_t(t + 0x84), 2, 2},
        {uint8_t(t + 0x7F), uint8_t(t + 0x7C), 2, 2},
    };
    for (const Case& k : cases) {
        in_state(DRONE);
        hm.put16(W + 32, k.heading);
        hm.put16(W + 66, uint16_t(k.speed));
        hm.put16(W + 80, 150 + 40);
        hm.put16(W + 82, uint16_t(100 + k.home_dy));
        new_frame();
        ASSERT_TRUE(tick(DRONE, W).done()) << int(k.heading);
        const GameObj o = at(W);
        EXPECT_EQ(o.angle(), k.after) << int(k.heading);
        EXPECT_EQ(o.speed(), k.speed_after);
        // The move uses the heading and speed after this frame's changes. A row that moved before
        // turning would end at a different position.
        EXPECT_EQ(o.x(), fix(150) + k.speed_after * sin_entry(k.after + 64));
        EXPECT_EQ(o.y(), fix(100) + k.speed_after * sin_entry(k.after));
        EXPECT_EQ(o.handler(), DRONE);
    }
}

TEST_F(ClawDrone, TheDroneDrawsItsBodyAndItsFlippedWingAndJoinsTheLists) {
    block().no_hit(0xFF).write(hm);  // it joins whether or not the boss can be hit
    in_state(DRONE);
    // Speed 0 and a home at its own position keep the drone at (150, 100), so the sprite positions
    // below come from the drawing alone.
    hm.put16(W + 66, 0);
    hm.put16(W + 80, 150);
    hm.put16(W + 82, 100);
    hm.put16(W + 28, 0x0200);
    new_frame();
    ASSERT_TRUE(tick(DRONE, W).done());
    const std::vector<SpriteDrawn> s = drawn_sprites(hm);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], (SpriteDrawn{0x0804, 150, 100, 0}));
    // The wing is drawn 32 pixels to the right of the body and 7 above it. The checks below show
    // that this offset, like the changed flip, does not stay in the object after drawing.
    EXPECT_EQ(s[1], (SpriteDrawn{0x0906, 182, 93, 0}));
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 24) >> 8, (0x0005 >> 8) ^ 1) << "the wing's attribute flipped";
    const GameObj o = at(W);
    EXPECT_EQ(o.pixel_x(), 150);
    EXPECT_EQ(o.pixel_y(), 100);
    EXPECT_EQ(hm.ram16(W + 28), 0x0213) << "the flip byte back, the colour of the hit flash";
    EXPECT_EQ(o.frame(), lf(6)) << "the wing's frame stays until the next frame";
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{W});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{W});
}

// A frame the sprite list cannot take (a grid of no rows) leaves the frame
// to the game: the bud's, the drone's body or wing, and the drone's in the
// vortex.
TEST_F(ClawDrone, AFrameTheSpriteListCannotTakeDeclinesTheBudsOrTheDronesFrame) {
    struct Case {
        uint32_t state, bad;
        bool vortex;
    } cases[] = {{B125DC2_BUD_LAUNCH, DRONE_FRAME, false}, {DRONE, DRONE_FRAME, false}, {DRONE, lf(6), false},
                 {DRONE, DRONE_FRAME, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state) + " " + hex(k.bad) + (k.vortex ? " vortex" : ""));
        put_grid_frame(hm, k.bad, 0, 0, 1);
        // A bud needs a live companion in its link, and a drone gets none. The second attempt
        // below uses the same companion, because the refused frame leaves it in place.
        in_state(k.state, k.state == DRONE ? 0 : put_obj(hm, 5, 1, GameObj{}.handler(DRONE_WAIT).parent(W)));
        hm.put16(W + 80, 150);
        hm.put16(W + 82, 100);
        vortex(k.vortex);
        hm.put32(RAM_VORTEX_RADIUS, 0);
        new_frame();
        EXPECT_TRUE(declined_clean(tick(k.state, W)));
        // The broken frame is replaced by a good one before the next row. Otherwise a bad body
        // frame would also stop the later row that is meant to test the wing.
        if (k.bad == DRONE_FRAME)
            put_tile_frame(hm, DRONE_FRAME, 0x0804);
        else
            put_tile_frame(hm, k.bad, 0x0906);
        in_state(k.state, k.state == DRONE ? 0 : obj_addr(5, 1));
        new_frame();
        EXPECT_TRUE(tick(k.state, W).done());
    }
    // So does a wing list without a step to show.
    put_anim_list(hm, WING_ANIM, {{-1, 0}});
    in_state(DRONE);
    // The last row leaves the vortex open. It has to be closed here, so that the drone reaches the
    // drawing of its wing.
    vortex(false);
    new_frame();
    EXPECT_TRUE(declined_clean(tick(DRONE, W)));
}

TEST_F(ClawDrone, AfterItsFirst120FramesTheDroneFiresAtTheRanksRate) {
    // The expected intervals equal (384 - rank) x 15 / 128 rounded down, with the difference taken
    // as an unsigned word. Rank 128 gives 256 and so 30 frames, rank 380 gives 4 and so 0, and
    // rank 400 gives 65520 and so 7678. A shot comes when the frame counter is a multiple of the
    // interval.
    struct Case {
        uint16_t timer;
        int16_t rank;
        uint16_t frame;
        size_t shots;
        uint16_t timer_after;
    } cases[] = {
        {1, 128, 60, 1, 0},      // every 30 frames at rank 128
        {0, 128, 61, 0, 0},
        {0, 128, 30, 1, 0},      // not every 60
        {0, 128, 45, 0, 0},      // nor every 15
        {5, 128, 60, 0, 4},      // its first 120 frames are not over
        {0, 380, 61, 1, 0},      // interval 0: every frame
        {0, 128, 0x8016, 1, 0},  // the frame word is unsigned: 32790 is 30 x 1093
        {0, 400, 7678, 1, 0},    // 384 - rank as an unsigned word: every 7678 frames
        {0, 400, 7677, 0, 0},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        in_state(DRONE);
        hm.put16(W + 6, k.timer);
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put16(RAM_GAME_FRAME, k.frame);
        new_frame();
        ASSERT_TRUE(tick(DRONE, W).done());
        const std::vector<uint32_t> shots = spawned(9, 2, PROJ_STATE_CHARGE_SOUNDING);
        EXPECT_EQ(shots.size(), k.shots) << k.timer << " " << k.frame;
        if (k.shots) {
            EXPECT_EQ(params(shots), std::vector<uint32_t>{0x88000});
        }
        EXPECT_EQ(at(W).timer(), k.timer_after);
    }
}

TEST_F(ClawDrone, TheDronesShotsTakeGroupsNineAndTen) {
    // This is the first row of the table above, in which the drone fires one shot. It rebuilds the
    // drone on each call, because the ticked one has moved, turned and used up its timer.
    const auto fire = [&] {
        in_state(DRONE);
        hm.put16(W + 6, 1);
        hm.put16(RAM_RANK_WORD, 128);
        hm.put16(RAM_GAME_FRAME, 60);
        new_frame();
        ASSERT_TRUE(tick(DRONE, W).done());
    };
    EXPECT_EQ(landings(9, 2, PROJ_STATE_CHARGE_SOUNDING, fire), landing_groups(9, 2));
}

// Bud and drone live on while their hit points (signed 16.16) are above 0.
TEST_F(ClawDrone, BudAndDroneDieOnlyOnceTheirHitPointsAreNotAboveZero) {
    struct Case {
        int32_t hp;
        bool dies;
    } cases[] = {{1, false}, {0, true}, {-1, true}, {int32_t(0x80000000), true}, {0x7FFFFFFF, false}};
    for (const uint32_t state : {B125DC2_BUD_LAUNCH, DRONE})
        for (const Case& k : cases) {
            SCOPED_TRACE(hex(state) + " " + hex(uint32_t(k.hp)));
            pool_all_free(hm);
            put_obj(hm, 4, 2, GameObj{}.handler(CLAW).parent(HEAD));
            const uint32_t companion = state == B125DC2_BUD_LAUNCH ? put_obj(hm, 6, 3, GameObj{}.handler(DRONE_WAIT).parent(W)) : 0;
            in_state(state, companion);
            hm.put32(W + 16, SIZED_FRAME);
            // With a hitter in place the death shows twice, in the handler and in the 200 points.
            // A survivor must leave the score at 0.
            hit_by_shot(W, 1);
            hm.put32(W + 36, uint32_t(k.hp));
            hm.put32(PLAYER_RECS[1] + 72, 0);
            ASSERT_TRUE(tick(state, W).done());
            EXPECT_EQ(at(W).handler() == DRONE_END, k.dies);
            EXPECT_EQ(score(1), k.dies ? 200u : 0u);
        }
}

TEST_F(ClawDrone, TheDroneInTheVortexPaysAndIsPulledInAndStaysInItsState) {
    in_state(DRONE);
    vortex(true);
    hm.put32(RAM_VORTEX_RADIUS, 0);
    hm.put32(PLAYER_RECS[1] + 72, 0);
    new_frame();
    ASSERT_TRUE(tick(DRONE, W).done());
    EXPECT_EQ(score(1), 200u);
    EXPECT_EQ(at(W).colour(), 0x13);
    EXPECT_EQ(at(W).frame(), DRONE_FRAME) << "its frame is set before the vortex test";
    // The caught drone has its byte at +50 cleared and its collision flags set to 0xFF. It also
    // stays off the target list, although its handler is still the ordinary drone state.
    EXPECT_EQ(hm.ram8(W + 50), 0);
    EXPECT_EQ(at(W).coll_flags(), 0xFF);
    EXPECT_EQ(at(W).handler(), DRONE);
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
}

// ---- missile --------------------------------------------------------------------------------------

class GunMissile : public Weapons {
protected:
    static constexpr uint32_t GUN_OBJ = obj_addr(4, 3);
    GunMissile() { put_obj(hm, 4, 3, GameObj{}.handler(GUN).parent(HEAD).pixel_x(100).pixel_y(80)); }
    // A homing missile at (mx, my) facing `facing` with turn limit `limit`.
    void homing(int16_t mx, int16_t my, uint16_t facing, int16_t limit, int16_t timer, uint32_t target = PLAYER_RECS[0]) {
        // A missile faces one way and may fly another. The angle field is where it faces and what
        // it turns toward the target; the heading along which it moves is the word at +60. Both
        // are words, with the 256-step angle in their upper byte.
        put_obj(hm, 5, 0,
                GameObj{}.handler(B125DC2_MISSILE_HOMING).parent(GUN_OBJ).param(target).hp(ONE).attack(ONE).x(fix(mx)).y(fix(my))
                    .box_left(11).box_right(20).box_top(11).box_bottom(20).angle(facing).timer(uint16_t(timer))
                    .base_colour(76).behaviour_timer(20));
        // The turn limit sits directly before the hit points at +36, so both have to be accessed
        // with the right width.
        hm.put16(W + 34, uint16_t(limit));
        hm.put16(W + 60, 0x4000);
    }
};

TEST_F(GunMissile, TheStartSpreadsTheHeadingAndPicksItsLaunchFramesAndFlip) {
    // x offset 16, y offset -8, heading 0x40; then -16, 16 and a heading past
    // 0x80, where the octant of the launch frames needs its three bits only.
    for (const uint32_t arg : {0x10F84077u, 0xF010C0AAu})
    for (const uint32_t seed : {0x11111111u, 0x76543210u, 0xFEDCBA98u}) {
        SCOPED_TRACE(hex(arg) + " " + hex(seed));
        put_obj(hm, 5, 0,
                GameObj{}.handler(MISSILE_START).parent(GUN_OBJ).param(arg).x(0x00011234).y(0x00025678).hp(-1));
        hm.put32(RAM_RNG_SEED, seed);
        ASSERT_TRUE(tick(MISSILE_START, W).done());
        const uint32_t d = draws(seed, 1)[0];
        // The argument's low byte is dropped and a random part is added. 0x1FFF less 0x1000
        // spreads the heading from -0x1000 to +0xFFF, about a sixteenth of a turn to either side.
        const uint32_t h = (arg & 0xFFFFFF00) + (d & 0x1FFF) - 0x1000;
        const int dx = int8_t(arg >> 24), dy = int8_t(arg >> 16);
        // Adding 0x800, half of a 0x1000 step, rounds to the nearest direction. For a heading of
        // 0xC000 this gives 0xC800: quadrant 3 for the flip, and group 12 & 7 = 4, which starts 48
        // bytes into the table.
        const uint16_t e = uint16_t(h + 0x800);
        const GameObj o = at(W);
        EXPECT_EQ(o.angle(), uint16_t(h));
        EXPECT_EQ(o.flip(), flip_of(e >> 14) ^ 3);
        EXPECT_EQ(o.param(), MISSILE_LAUNCH_FRAMES + 12 * ((e >> 12) & 7));
        const uint8_t a = uint8_t(h >> 8);
        // The whole pixels come from the gun and the offset, less 8, while the fraction 0x1234 is
        // the missile's own from before the start. The last term moves it forward along its
        // heading at the starting speed of 16.
        EXPECT_EQ(o.x(), int32_t(fix(100 + dx - 8) + 0x1234 + 16 * sin_entry(a + 64)));
        EXPECT_EQ(o.y(), int32_t(fix(80 + dy - 8) + 0x5678 + 16 * sin_entry(a)));
        EXPECT_EQ(o.hp(), int32_t(ONE));
        EXPECT_EQ(o.attack(), int32_t(ONE));
        EXPECT_EQ(o.box_left(), 11);
        EXPECT_EQ(o.box_top(), 11);
        EXPECT_EQ(o.box_right(), 20);
        EXPECT_EQ(o.box_bottom(), 20);
        EXPECT_EQ(o.base_colour(), 76);
        EXPECT_EQ(o.colour(), 46);
        EXPECT_EQ(o.behaviour_timer(), 20);
        EXPECT_EQ(o.speed(), 16);
        EXPECT_EQ(o.timer(), 3);
        EXPECT_EQ(o.handler(), MISSILE_LAUNCH);
    }
}

TEST_F(GunMissile, TheLaunchShowsThreeFramesThenTakesTheTargetPlayer) {
    put_obj(hm, 5, 0,
            GameObj{}.handler(MISSILE_LAUNCH).parent(GUN_OBJ).param(MISSILE_LAUNCH_FRAMES + 12).pixel_x(60).pixel_y(50)
                .timer(3).angle(0x5A5A).hp(ONE));
    hm.put32(W + 34, 0x7777);
    hm.put32(W + 58, 0x12345678);
    const Lifecycle life = run(W, 3);
    ASSERT_EQ(life.frames.size(), 3u);
    // The parameter points into the launch table, and 12 bytes in is the entry lf(3). The row
    // shows one entry a frame, so the second group's lf(3), lf(4) and lf(5) appear in order.
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(life.frames[i].after.frame(), lf(3 + i)) << i;
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{0x0903, 0x0904, 0x0905}));
    const GameObj o = at(W);
    // The same field changes its meaning here: during the launch it points to the next frame, and
    // from now on it holds the record of the player to chase.
    EXPECT_EQ(o.param(), PLAYER_RECS[0]);
    EXPECT_EQ(hm.ram16(W + 58), 0);
    // The launch heading is copied to +60, where the first part of the flight reads it. The facing
    // can then start turning without bending the path.
    EXPECT_EQ(hm.ram16(W + 60), 0x5A5A);
    // On the change to homing the position moves by -8 on both axes, from (60, 50) to (52, 42).
    EXPECT_EQ(o.pixel_x(), 52);
    EXPECT_EQ(o.pixel_y(), 42);
    EXPECT_EQ(hm.ram16(W + 34), 0);
    EXPECT_EQ(o.timer(), 60);
    EXPECT_EQ(o.handler(), B125DC2_MISSILE_HOMING);

    // A launch frame with frames left writes its own state.
    put_obj(hm, 5, 0, GameObj{}.handler(MISSILE_LAUNCH).param(MISSILE_LAUNCH_FRAMES).timer(3));
    ASSERT_TRUE(tick(MISSILE_LAUNCH, W).done());
    EXPECT_EQ(at(W).handler(), MISSILE_LAUNCH);

    // Without a target player it takes record 0.
    hm.put32(RAM_TARGET_PLAYER, 0);
    put_obj(hm, 5, 0, GameObj{}.handler(MISSILE_LAUNCH).param(MISSILE_LAUNCH_FRAMES).timer(1));
    ASSERT_TRUE(tick(MISSILE_LAUNCH, W).done());
    EXPECT_EQ(at(W).param(), 0u);
    EXPECT_EQ(at(W).handler(), B125DC2_MISSILE_HOMING);
}

TEST_F(GunMissile, TheTurnIsLimitedByATurnLimitThatGrowsBy34AFrame) {
    const uint8_t t = angle_of(30, 10);  // from the missile's box centre to the player's
    // The limit caps the turn and is raised by 34 afterwards, so the frame still uses the value
    // given in the row. A difference inside the limit is closed exactly, and with a limit of 0 the
    // missile does not turn at all.
    struct Case {
        uint16_t facing;
        int16_t limit;
        uint16_t facing_after;
    } cases[] = {
        {uint16_t((t - 4) << 8 | 0x80), 34, uint16_t(((t - 4) << 8 | 0x80) + 34)},
        {uint16_t((t + 4) << 8), 100, uint16_t(((t + 4) << 8) - 100)},
        {uint16_t((t << 8) + 20), 34, uint16_t(t << 8)},
        {uint16_t((t << 8) - 20), 2000, uint16_t(t << 8)},
        {uint16_t(t << 8), 0, uint16_t(t << 8)},
        {uint16_t((t + 1) << 8), 0, uint16_t((t + 1) << 8)},
        // The difference is a signed word: more than half a turn behind is ahead.
        {uint16_t((t << 8) + 0x8100), 100, uint16_t((t << 8) + 0x8100 + 100)},
        {uint16_t((t << 8) - 0x8100), 100, uint16_t((t << 8) - 0x8100 - 100)},
    };
    // Player 1's box centre is its position + 8, the missile's its position + 15
    // (the halved difference of the box sums rounds down): (30, 10) apart.
    for (const Case& k : cases) {
        // In x the positions are 90 - 52 = 38 apart. The box sums differ by 16 - 31 = -15, which
        // halves to -8 when rounded down, and 38 - 8 leaves 30. In y it is 18 - 8 = 10.
        homing(52, 142, k.facing, k.limit, 40);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(90).pixel_y(160).box_left(0).box_right(16).box_top(0).box_bottom(16));
        new_frame();
        ASSERT_TRUE(tick(B125DC2_MISSILE_HOMING, W).done());
        EXPECT_EQ(at(W).angle(), k.facing_after) << hex(k.facing) << " limit " << k.limit;
        EXPECT_EQ(hm.ram16(W + 34), uint16_t(k.limit + 34));
    }
}

TEST_F(GunMissile, ItFliesOnItsLaunchHeadingWhileSlowingAndThenWhereItFacesSpeedingUp) {
    // Above 0 the timer gives a speed of a quarter of itself, rounded down: 60 gives 15 and 7
    // gives 1. From 0 downward the heading takes over the facing, and the speed is half the
    // negated timer: -5 gives 2 and -30 gives 15. Below 0 the turn limit also ends the frame at
    // 128 instead of growing to 34.
    struct Case {
        int16_t timer;
        uint16_t heading_after;
        int16_t speed;
        uint16_t limit_after;
        int16_t timer_after;
    } cases[] = {
        {60, 0x4000, 15, 34, 59}, {7, 0x4000, 1, 34, 6},     {1, 0x4000, 0, 34, 0},
        {0, 0x8000, 0, 34, -1}, {-5, 0x8000, 2, 128, -6}, {-30, 0x8000, 15, 128, -31},
        // -(-32768) taken as an unsigned word: 32768 / 2. The play area is opened
        // to every position for this row so that the missile stays.
        {int16_t(0x8000), 0x8000, 0x4000, 128, 0x7FFF},
    };
    block().no_hit(0xFF).write(hm);  // it joins whether or not the boss can be hit
    for (const Case& k : cases) {
        const bool far = k.speed == 0x4000;
        rom_words(hm, ROM_PLAY_AREA, 4, [&](uint32_t i) {
            return uint16_t(far ? std::array<int16_t, 4>{-32768, 32767, -32768, 32767}[i]
                                : std::array<int16_t, 4>{PLAY_X_MIN, PLAY_X_MAX, PLAY_Y_MIN, PLAY_Y_MAX}[i]);
        });
        // The missile faces 0x8000 while its flight heading is still 0x4000. A turn limit of 0
        // holds the facing, so the heading checked below shows which of the two the row flew
        // along.
        homing(150, 150, 0x8000, 0, k.timer);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(-100).pixel_y(157).box_left(0).box_right(16).box_top(0).box_bottom(16));
        new_frame();
        ASSERT_TRUE(tick(B125DC2_MISSILE_HOMING, W).done()) << k.timer;
        const GameObj o = at(W);
        EXPECT_EQ(hm.ram16(W + 60), k.heading_after) << k.timer;
        EXPECT_EQ(o.speed(), k.speed) << k.timer;
        EXPECT_EQ(hm.ram16(W + 34), k.limit_after) << k.timer;
        EXPECT_EQ(o.timer(), uint16_t(k.timer_after)) << k.timer;
        // The movement uses the upper byte of the heading word alone; the lower byte just refines
        // the turning.
        const uint8_t h = uint8_t(k.heading_after >> 8);
        EXPECT_EQ(o.x(), fix(150) + k.speed * sin_entry(h + 64)) << k.timer;
        EXPECT_EQ(o.y(), fix(150) + k.speed * sin_entry(h)) << k.timer;
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{W});
        EXPECT_EQ(o.handler(), B125DC2_MISSILE_HOMING);
    }
}

TEST_F(GunMissile, ItsPictureFollowsItsFacingAndBlinksEveryTwoFrames) {
    // The facing is rounded by 0x800 as in the launch: 0x3000 gives direction 3 and 0x3800 already
    // direction 4, where the flip changes too. The counter is read before it grows, and its bit 1
    // selects the picture. With counter 3 the first of these shows entry 2 x 3 + 1 = 7.
    struct Case {
        uint16_t facing, counter;
        uint32_t frame;
        uint8_t flip;
    } cases[] = {
        {0x0000, 0, lf(24 + 0), flip_of(0) ^ 3},  {0x0000, 2, lf(24 + 1), flip_of(0) ^ 3},
        {0x3000, 3, lf(24 + 7), flip_of(0) ^ 3},  {0x3800, 0, lf(24 + 8), flip_of(1) ^ 3},
        {0x7000, 1, lf(24 + 14), flip_of(1) ^ 3}, {0xB900, 6, lf(24 + 9), flip_of(3) ^ 3},
    };
    for (const Case& k : cases) {
        homing(150, 150, k.facing, 0, 30);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(157 + int16_t(k.facing >> 10)).pixel_y(157).box_left(0).box_right(16).box_top(0).box_bottom(16));
        hm.put16(W + 58, k.counter);
        new_frame();
        ASSERT_TRUE(tick(B125DC2_MISSILE_HOMING, W).done());
        EXPECT_EQ(at(W).frame(), k.frame) << hex(k.facing) << " " << k.counter;
        EXPECT_EQ(at(W).flip(), k.flip) << hex(k.facing);
        EXPECT_EQ(hm.ram16(W + 58), k.counter + 1);
    }
}

// The hit flash: colour 6 while +53 is set, 8 (and +53 cleared) on the frame
// after 6, the base colour once +53 is clear.
TEST_F(GunMissile, AHitMissileFlashesSixThenEight) {
    // The last row is a missile hit again while it still shows colour 8. The flash starts over at
    // 6, and the hit byte stays set for one more frame.
    struct Case {
        uint8_t hit, colour, hit_after, colour_after;
    } cases[] = {{1, 0, 1, 6}, {1, 6, 0, 8}, {0, 6, 0, 76}, {0xFF, 8, 0xFF, 6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.hit) + " " + hex(k.colour));
        homing(150, 150, 0x4000, 0, 30);
        hm.put8(W + 53, k.hit);
        hm.put8(W + 29, k.colour);
        new_frame();
        ASSERT_TRUE(tick(B125DC2_MISSILE_HOMING, W).done());
        EXPECT_EQ(hm.ram8(W + 53), k.hit_after);
        EXPECT_EQ(at(W).colour(), k.colour_after);
        EXPECT_EQ(at(W).handler(), B125DC2_MISSILE_HOMING);
    }
}

TEST_F(GunMissile, AMissileWithoutATargetAimsAtTheRecordAtAddressZero) {
    // ROM address 0 reads as a record at (0, 0) with an empty box: the same
    // turn as toward a record there in RAM.
    const uint32_t stand_in = put_obj(hm, 11, 0, GameObj{});
    homing(150, 150, 0x1000, 300, 30, stand_in);
    ASSERT_TRUE(tick(B125DC2_MISSILE_HOMING, W).done());
    const uint16_t toward_stand_in = at(W).angle();
    homing(150, 150, 0x1000, 300, 30, 0);
    ASSERT_TRUE(tick(B125DC2_MISSILE_HOMING, W).done());
    EXPECT_EQ(at(W).angle(), toward_stand_in);
    // Without this check the comparison above would also hold if the missile had not turned in
    // either case.
    EXPECT_NE(toward_stand_in, 0x1000);
}

// A frame the sprite list cannot take (a grid of no rows) leaves the frame
// to the game: a launch frame, a flight frame, the frame in the vortex.
TEST_F(GunMissile, AFrameTheSpriteListCannotTakeDeclinesTheMissilesFrame) {
    put_grid_frame(hm, lf(3), 0, 0, 1);
    put_obj(hm, 5, 0, GameObj{}.handler(MISSILE_LAUNCH).parent(GUN_OBJ).param(MISSILE_LAUNCH_FRAMES + 12).timer(3).hp(ONE));
    new_frame();
    EXPECT_TRUE(declined_clean(tick(MISSILE_LAUNCH, W)));
    put_tile_frame(hm, lf(3), 0x0903);

    // All sixteen flight pictures are broken together, so the result does not depend on which
    // direction and blink step the missile picks.
    for (uint32_t i = 0; i < 16; i++) put_grid_frame(hm, lf(24 + i), 0, 0, 1);
    homing(150, 150, 0x4000, 0, 30);
    new_frame();
    EXPECT_TRUE(declined_clean(tick(B125DC2_MISSILE_HOMING, W)));
    for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, lf(24 + i), uint16_t(0x0900 + 24 + i));

    put_grid_frame(hm, ROM_FRAME_VORTEX_CAUGHT, 0, 0, 1);
    homing(150, 150, 0x4000, 0, 30);
    vortex(true);
    hm.put32(RAM_VORTEX_RADIUS, 0);
    new_frame();
    EXPECT_TRUE(declined_clean(tick(B125DC2_MISSILE_HOMING, W)));
    put_grid_frame(hm, ROM_FRAME_VORTEX_CAUGHT, 2, 1, 0x0810);
    // The vortex is still open here, so this shows that the caught missile runs normally once its
    // frame can be drawn.
    homing(150, 150, 0x4000, 0, 30);
    new_frame();
    EXPECT_TRUE(tick(B125DC2_MISSILE_HOMING, W).done());
}

TEST_F(GunMissile, TheMissileLeavingThePlayAreaIsFreed) {
    // The four limits themselves still belong to the play area, and one pixel beyond any of them
    // frees the missile.
    struct Case {
        int16_t x, y;
        bool kept;
    } cases[] = {
        {PLAY_X_MIN, 100, true}, {PLAY_X_MIN - 1, 100, false}, {PLAY_X_MAX, 100, true}, {PLAY_X_MAX + 1, 100, false},
        {100, PLAY_Y_MIN, true}, {100, PLAY_Y_MIN - 1, false}, {100, PLAY_Y_MAX, true}, {100, PLAY_Y_MAX + 1, false},
    };
    for (const Case& k : cases) {
        // A timer of 0 gives a speed of 0, so the missile is tested at exactly the position given
        // in the row.
        homing(k.x, k.y, 0x4000, 0, 0);
        new_frame();
        ASSERT_TRUE(tick(B125DC2_MISSILE_HOMING, W).done());
        EXPECT_EQ(obj_is_free(hm, 5, 0), !k.kept) << k.x << "," << k.y;
        // One sprite is drawn in the freed cases as well, so the missile still shows in its last
        // frame.
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
}

TEST_F(GunMissile, ShotDownOrShutDownTheMissileExplodesKeepingOnlyItsByteAngle) {
    struct Case {
        bool shutdown;
        uint32_t paid;
        uint8_t alt;
        bool silent = false;  // a record without a sound code
        bool spent = false;   // no hit points left as well as shut down: the shutdown comes first
    } cases[] = {{false, 20, 0}, {true, 0, 1}, {false, 20, 0, true}, {true, 0, 0, false, true}};
    for (const Case& k : cases) {
        // The first word of an explosion record is its sound code, and the animation begins 2
        // bytes later, where the parameter must point afterwards. A code of 0 plays nothing, even
        // though the death itself goes on as usual.
        hm.poke_rom16(explosion_rec(2), k.silent ? 0 : 42);
        homing(150, 150, 0x9A37, 200, 30);  // a turn limit beside the hit points
        hm.put8(RAM_SND_ALT, k.alt);
        hm.put16(W + 30, 0x1111);
        hit_by_shot(W, 1);
        if (!k.shutdown || k.spent) hm.put32(W + 36, 0);
        hm.put8(RAM_GAME_FLAGS, k.shutdown ? FLAG_BOSS_SHUTDOWN : 0);
        hm.put32(PLAYER_RECS[1] + 72, 0);
        new_frame();
        const RowResult r = tick(B125DC2_MISSILE_HOMING, W);
        ASSERT_TRUE(r.done());
        const GameObj o = at(W);
        EXPECT_EQ(score(1), k.paid);
        // The facing word 0x9A37 is reduced to its upper byte and stored as the plain number 0x9A,
        // the form of angle that the pods and drones also use.
        EXPECT_EQ(o.angle(), 0x009A);
        EXPECT_EQ(o.param(), explosion_rec(2) + 2);
        EXPECT_EQ(hm.ram16(W + 58), 0);
        EXPECT_EQ(o.anim_timer(), 0);
        EXPECT_EQ(hm.ram16(W + 28), 0);
        EXPECT_EQ(hm.ram16(W + 30), 0);
        EXPECT_EQ(played(r), k.silent ? std::vector<uint8_t>{} : std::vector<uint8_t>{uint8_t(k.alt ? 125 : 42)});
        EXPECT_TRUE(!k.silent || r.sound_msgs.empty());
        EXPECT_EQ(o.handler(), PROJ_STATE_DEATH);
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
    // It lives while its hit points, a signed long, are above 0.
    for (const auto& [hp, dies] : {std::pair{int32_t(1), false}, std::pair{int32_t(-1), true},
                                   std::pair{int32_t(0x80000000), true}}) {
        SCOPED_TRACE(hex(uint32_t(hp)));
        homing(150, 150, 0x9A37, 200, 30);
        // The last row above ends with the shutdown flag set, and it would end the missile with
        // one hit point too.
        hm.put8(RAM_GAME_FLAGS, 0);
        hm.put32(W + 36, uint32_t(hp));
        new_frame();
        ASSERT_TRUE(tick(B125DC2_MISSILE_HOMING, W).done());
        EXPECT_EQ(at(W).handler() == PROJ_STATE_DEATH, dies);
    }
}

TEST_F(GunMissile, TheMissileInTheVortexShowsItsCaughtFramePaysAndStaysInItsState) {
    homing(150, 150, 0x4000, 0, 30);
    hm.put16(W + 58, 0x0104);
    vortex(true);
    hm.put32(RAM_VORTEX_RADIUS, 0);
    hm.put32(PLAYER_RECS[1] + 72, 0);
    new_frame();
    ASSERT_TRUE(tick(B125DC2_MISSILE_HOMING, W).done());
    // The points come from the 20 at +76 and go to player 2 without a hitter, as for the other
    // weapons in the vortex.
    EXPECT_EQ(score(1), 20u);
    EXPECT_EQ(at(W).frame(), ROM_FRAME_VORTEX_CAUGHT);
    EXPECT_EQ(at(W).colour(), 76);
    EXPECT_EQ(at(W).handler(), B125DC2_MISSILE_HOMING);
    // A caught missile keeps its place in the flight: with the timer still at 30, it has not used
    // up a frame of its slowing phase.
    EXPECT_EQ(at(W).timer(), 30) << "neither moved nor counted";
    // Its turn, the growth of its limit and its picture counter come before the vortex test.
    EXPECT_EQ(hm.ram16(W + 34), 34);
    // The counter goes up by one from 0x0104 although the picture it would select is replaced by
    // the caught frame.
    EXPECT_EQ(hm.ram16(W + 58), 0x0105);
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
}

}  // namespace

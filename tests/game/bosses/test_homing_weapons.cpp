// The splitting mine and the homing missile of the hand-coded bosses through
// their rows: starts, steering, splits, the vortex, destruction and shutdown.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/homing_fixture.h"

namespace {

using namespace tq_test;

// ---- splitting mine -------------------------------------------------------------------------------

class Mine : public HomingTest {
protected:
    static constexpr uint32_t M = obj_addr(5, 0);
    // A mine in flight at (100, 95) toward (130, 105), heading byte `heading`,
    // not hit, with what its start clears still clear.
    void flying(uint8_t heading, int16_t splits = 3, uint16_t timer = 20) {
        // The offset writes fill fields by address: +32 is the heading in the high byte with 0x37
        // as a fraction, +34 the splits left, +6 the timer, and +80/+82 the point flown to. The
        // 100 at +76 is what the start writes there, and it matches the points the shot test
        // expects.
        put_obj(hm, 5, 0,
                GameObj{}.handler(MINE).parent(HEAD).x(fix(100)).y(fix(95)).frame(weapon_frame(0)).speed(9).flip(0)
                    .zoom_y(0).zoom_x(0).coll_flags(0).hit_by(0).anim_list(0).anim_timer(0));
        hm.put16(M + 32, uint16_t(heading << 8 | 0x37));
        hm.put16(M + 34, uint16_t(splits));
        hm.put16(M + 6, timer);
        hm.put16(M + 76, 100);
        hm.put16(M + 80, 130);
        hm.put16(M + 82, 105);
    }
    RowResult tick() { return call_obj_row(MINE, M, RegsAfter::kept); }
    // Children stay in their start state because no test here runs them, so this handler filter
    // leaves out the mine itself, which runs as MINE. Children from earlier ticks stay in the list
    // until their slots are freed.
    std::vector<uint32_t> children() const { return live(5, 2, OBJ_STATE_SPLIT_MINE); }
};

// The argument packs two words: 0x0005C000 gives 5 splits and heading 0xC000. The first draw
// spreads that heading over 0xA000 to 0xDFFF; the next three give x 148 to 211, y 76 to 139 and a
// timer of 70 to 133.
TEST_F(Mine, TheStartTakesCountAndHeadingFromItsArgumentAndDrawsSpreadTargetAndTimer) {
    const uint32_t parent = put_obj(hm, 4, 0, GameObj{}.x(fix(320) + 0x1111).y(fix(77) + 0x2222));
    // The fields the start has to overwrite hold other values first: hp -1, attack 3, flip 1. The
    // whole parts of x and y differ from the parent's, and so do the fractions, so each half of
    // the result shows where it came from.
    put_obj(hm, 5, 0,
            GameObj{}.handler(OBJ_STATE_SPLIT_MINE).parent(parent).param(0x0005C000).x(0x00AA4444).y(0x00BB5555).hp(-1).attack(3).flip(1));
    // Each draw has the bit above its mask set.
    const uint32_t seed = seed_where(4, [](const std::vector<uint32_t>& d) {
        // With these bits set a mask that is too wide fails. A 0x7F in place of 0x3F would put the
        // target x 64 too far right, which a seed with that bit clear would hide.
        return (d[0] & 0x4000) && (d[1] & 0x40) && (d[2] & 0x40) && (d[3] & 0x40);
    });
    hm.put32(RAM_RNG_SEED, seed);
    ASSERT_TRUE(call_obj_row(OBJ_STATE_SPLIT_MINE, M, RegsAfter::kept).done());
    const std::vector<uint32_t> d = draws(seed, 4);
    const GameObj o = obj(M);
    EXPECT_EQ(o.x(), fix(320) + 0x4444) << "the parent's pixel words, the mine's own fractions";
    EXPECT_EQ(o.y(), fix(77) + 0x5555);
    EXPECT_EQ(o.angle(), uint16_t(0xC000 + (d[0] & 0x3FFF) - 0x2000));
    EXPECT_EQ(hm.ram16(M + 34), 5);
    EXPECT_EQ(hm.ram16(M + 80), (d[1] & 0x3F) + 148);
    EXPECT_EQ(hm.ram16(M + 82), (d[2] & 0x3F) + 76);
    EXPECT_EQ(o.timer(), (d[3] & 0x3F) + 70);
    // The seed must have moved by exactly four steps. An extra or missing draw would shift the
    // random numbers of everything that runs afterwards.
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(step_main(step_main(seed)))));
    EXPECT_EQ(o.speed(), 20);
    EXPECT_EQ(o.box_left(), 2);
    EXPECT_EQ(o.box_right(), 13);
    EXPECT_EQ(o.box_top(), 2);
    EXPECT_EQ(o.box_bottom(), 13);
    EXPECT_EQ(o.behaviour_timer(), 100);
    EXPECT_EQ(o.hp(), 0);
    EXPECT_EQ(o.attack(), 0x27100000);
    EXPECT_EQ(o.flip(), 0);
    EXPECT_EQ(o.handler(), MINE);
}

// The heading is a byte, 256 units to the circle, and a turn changes the high byte of the angle
// word while the fraction 0x37 stays. From t - 5 the mine reaches t - 3. At frame 8, a multiple of
// 4, speed 9 drops to 8; at frame 9 it stays 9.
TEST_F(Mine, TheMineTurnsTwoUnitsTowardItsPointSlowsEveryFourthFrameDownToSevenAndDraws) {
    // The heading from the mine at (100, 95) to its point at (130, 105), the differences being 30
    // and 10.
    const uint8_t t = angle_of(30, 10);
    struct Case {
        uint8_t heading;
        uint16_t frame;
        int16_t speed, after_speed;
        uint16_t after_angle;
    } cases[] = {
        {uint8_t(t - 5), 8, 9, 8, uint16_t((t - 3) << 8 | 0x37)},
        {uint8_t(t + 5), 9, 9, 9, uint16_t((t + 3) << 8 | 0x37)},
        {t, 12, 8, 7, uint16_t(t << 8 | 0x37)},
        {t, 16, 7, 7, uint16_t(t << 8 | 0x37)},
        {t, 10, 9, 9, uint16_t(t << 8 | 0x37)},    // frame 2 mod 4: no slowing
        {t, 20, -3, -3, uint16_t(t << 8 | 0x37)},  // a negative speed is below 7
    };
    for (const Case& k : cases) {
        flying(k.heading);
        hm.put16(M + 66, uint16_t(k.speed));
        hm.put16(RAM_GAME_FRAME, k.frame);
        block().no_hit(0xFF).write(hm);  // weapons join whatever the boss's parts do
        // Both lists and the sprite pointer are reset for each case, so that the single entries
        // and the single tile expected below come from this tick alone.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(tick().done());
        const GameObj o = obj(M);
        EXPECT_EQ(o.angle(), k.after_angle) << int(k.heading);
        EXPECT_EQ(o.speed(), k.after_speed);
        // The move uses the heading and speed as they are after this frame's turn and slowing.
        // Adding 64, a quarter circle, to the index turns the sine entry into the cosine for x.
        const uint8_t h = uint8_t(k.after_angle >> 8);
        EXPECT_EQ(o.x(), fix(100) + k.after_speed * sin_entry(h + 64));
        EXPECT_EQ(o.y(), fix(95) + k.after_speed * sin_entry(h));
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{M});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{M});
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x0B00});
        EXPECT_EQ(o.timer(), 19);
        EXPECT_EQ(o.handler(), MINE);
    }
}

// A timer going from 1 to 0 splits the mine. The first child gets the reduced count in the high
// word and heading 0, the second gets count 0 and the mine's heading. The mine itself lives on
// with a new point and timer, which takes three draws and no draw for the heading.
TEST_F(Mine, WhenItsTimerRunsOutAMineWithSplitsLeftSplitsAndFliesOnToANewPoint) {
    flying(0x40, 3, 1);
    const uint32_t seed = 0x13572468;
    hm.put32(RAM_RNG_SEED, seed);
    ASSERT_TRUE(tick().done());
    // Read after the tick, because the mine turns before it splits: heading 0x40 lies more than
    // two units from its point, so the second child gets the turned value and not the one set by
    // flying().
    const uint16_t heading = obj(M).angle();
    EXPECT_EQ(hm.ram16(M + 34), 2);
    const std::vector<uint32_t> kids = children();
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(obj(kids[0]).param(), 0x00020000u) << "count n - 1, heading 0";
    EXPECT_EQ(obj(kids[1]).param(), uint32_t(heading)) << "count 0, the mine's heading";
    EXPECT_EQ(obj(kids[0]).parent(), M);
    const std::vector<uint32_t> d = draws(seed, 3);
    EXPECT_EQ(hm.ram16(M + 80), (d[0] & 0x3F) + 148);
    EXPECT_EQ(hm.ram16(M + 82), (d[1] & 0x3F) + 76);
    EXPECT_EQ(obj(M).timer(), (d[2] & 0x3F) + 70);
    EXPECT_EQ(obj(M).handler(), MINE);

    // Its last split used up, it keeps circling its point with its timer running on.
    flying(0x40, 0, 1);
    // The same seed is put back so that an unchanged value afterwards proves that a mine without
    // splits makes no draw. The timer still counts down to 0, and the point stays at 130.
    hm.put32(RAM_RNG_SEED, seed);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(children().size(), 2u) << "no more";
    EXPECT_EQ(hm.ram16(M + 34), 0);
    EXPECT_EQ(obj(M).timer(), 0);
    EXPECT_EQ(hm.ram16(M + 80), 130);
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);

    // Its last split: both children get none.
    flying(0x40, 1, 1);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(hm.ram16(M + 34), 0);
    const std::vector<uint32_t> last = children();
    // The two children of the first split are still in their slots, so the new pair is found at
    // indices 2 and 3. With one split left, n - 1 is 0, so the first child's whole argument is 0.
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(obj(last[2]).param(), 0u);
    EXPECT_EQ(obj(last[3]).param(), uint32_t(obj(M).angle()));

    // Only a timer that was exactly 1 splits.
    for (const uint16_t timer : {uint16_t(2), uint16_t(0)}) {
        // A timer of 2 goes to 1, and a timer of 0 wraps to 65535. Neither splits, so the test is
        // for arriving at zero and not for being at or below it.
        flying(0x40, 3, timer);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(hm.ram16(M + 34), 3) << timer;
        EXPECT_EQ(obj(M).timer(), uint16_t(timer - 1));
    }
}

TEST_F(Mine, ASplitStillCountsWhenTheGroupsAreFull) {
    flying(0x40, 3, 1);
    // With no slot to spawn into, the count still drops from 3 to 2. A failed spawn is not made up
    // for later.
    fill_groups(5, 2);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(hm.ram16(M + 34), 2);
    EXPECT_TRUE(live(7, 1, OBJ_STATE_SPLIT_MINE).empty()) << "groups 5 and 6 only";
}

TEST_F(Mine, BothKindsOfSplitSpawnIntoGroupsFiveAndSix) {
    // The mine sits in group 8 here, outside the groups its children go into, so it takes up none
    // of the slots whose use is being checked.
    const uint32_t m = obj_addr(8, 2);
    for (const bool shot : {false, true}) {
        SCOPED_TRACE(shot ? "shot" : "timer");
        // The mine is built afresh on each call, since a split uses up its count and a shot also
        // changes its handler. The timer case has timer 1 and no hit; the shot case has a hit and
        // timer 20, so just one cause of splitting is active.
        const auto split = [&] {
            put_obj(hm, 8, 2,
                    GameObj{}.handler(MINE).parent(HEAD).x(fix(100)).y(fix(100)).frame(weapon_frame(0)).timer(
                        shot ? 20 : 1).hit_by(shot ? 2 : 0).hit_partner(PLAYER_RECS[0]).speed(9).flip(0).zoom_y(0).zoom_x(0)
                        .anim_list(0).anim_timer(0));
            hm.put16(m + 34, 3);
            ASSERT_TRUE(call_obj_row(MINE, m, RegsAfter::kept).done());
        };
        EXPECT_EQ(landings(5, 2, OBJ_STATE_SPLIT_MINE, split), landing_groups(5, 2));
        // Both children go on into group 6 past a full group 5.
        for (uint32_t g = 4; g <= 7; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
                hm.put32(obj_addr(g, s), 0);
                obj_set_free(hm, g, s, g != 5);
            }
        split();
        EXPECT_EQ(live(6, 1, OBJ_STATE_SPLIT_MINE).size(), 2u);
    }
}

// A hit splits differently from the timer: both children get heading 0, and the mine breaks up.
// With 3 splits the arguments are 2 in the high word and then 0. The count drops even from 0, to
// -1, but then without children.
TEST_F(Mine, AShotMineSplitsWhileItHasASplitLeftPaysItsShooterAndBreaksUp) {
    struct Case {
        int16_t splits;
        uint8_t hit_by;
        uint32_t scorer;
        std::vector<uint32_t> kids;
    };
    const uint32_t shot = put_obj(hm, 8, 0, GameObj{}.parent(PLAYER_RECS[1]));
    const Case cases[] = {
        {3, 1, 1, {0x00020000, 0}},  // a player's shot: its owner scores
        {1, 2, 0, {0x00000000, 0}},  // rammed by player 1
        {0, 1, 1, {}},               // no split left: the count goes to -1
    };
    for (const Case& k : cases) {
        // Frees the children of the previous case so that the argument list holds this case's
        // alone. Slot 0 is skipped because the mine stands there in group 5.
        for (uint32_t g = 5; g < 7; g++)
            for (uint32_t s = 1; s < OBJ_SLOTS; s++) obj_set_free(hm, g, s, true);
        flying(0x40, k.splits);
        hm.put8(M + 53, k.hit_by);
        // What +54 points to depends on the hit kind at +53. For 1 it is the shot, and the score
        // goes to the shot's parent, here player record 1; for 2 it is the player record itself.
        hm.put32(M + 54, k.hit_by == 1 ? shot : PLAYER_RECS[0]);
        const uint32_t before = score(k.scorer);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        std::vector<uint32_t> args;
        for (const uint32_t c : children()) args.push_back(obj(c).param());
        EXPECT_EQ(args, k.kids) << k.splits;
        EXPECT_EQ(int16_t(hm.ram16(M + 34)), k.splits - 1);
        EXPECT_EQ(score(k.scorer), before + 100);
        EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_HIT, 40}));
        const GameObj o = obj(M);
        EXPECT_EQ(o.handler(), PROJ_STATE_DEATH);
        // The debris record starts with its sound word, so the argument handed to the death state
        // points two bytes in, just past it.
        EXPECT_EQ(o.param(), debris_rec(0) + 2);
        // The heading byte moves down into the low byte, 0x4037 becoming 0x0040. It is still 0x40,
        // so the mine did not turn on the frame it was hit.
        EXPECT_EQ(o.angle(), 0x0040);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x0B00}) << "drawn once more";
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    }
}

TEST_F(Mine, BossShutdownBreaksTheMineUpWithoutSplitOrScoreAndTheAlternativeSoundsPlay) {
    flying(0x40, 3);
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    hm.put8(RAM_SND_ALT, 1);
    // Values other than zero in the words checked below, so that the zeros there can only come
    // from the break-up.
    hm.put32(M + 58, 0x00120034);
    hm.put32(M + 62, 0x0056FFFF);
    hm.put16(M + 28, 0x0102);
    hm.put16(M + 30, 0x0304);
    const uint32_t scores_before[] = {score(0), score(1)};
    const RowResult r = tick();
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(children().empty());
    // The count stays at 3, where a shot would have taken it to 2: shutdown skips the split step
    // altogether. The second sound is 123 where the shot test, without the alternative flag, hears
    // 40.
    EXPECT_EQ(hm.ram16(M + 34), 3);
    EXPECT_EQ(score(0), scores_before[0]);
    EXPECT_EQ(score(1), scores_before[1]);
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_HIT + SOUND_ALT_SHIFT, 123}));
    EXPECT_EQ(hm.ram16(M + 58), 0);
    EXPECT_EQ(hm.ram16(M + 62), 0);
    EXPECT_EQ(hm.ram16(M + 28), 0);
    EXPECT_EQ(hm.ram16(M + 30), 0);
    EXPECT_EQ(obj(M).handler(), PROJ_STATE_DEATH);
}

TEST_F(Mine, ADebrisRecordWithoutASoundPlaysOnlyTheBreakUp) {
    // A sound word of 0 at the head of the debris record means no second sound, so SOUND_HIT is
    // left alone.
    hm.poke_rom16(debris_rec(0), 0);
    flying(0x40);
    hm.put8(M + 53, 2);
    hm.put32(M + 54, PLAYER_RECS[0]);
    const RowResult r = tick();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_HIT});
}

// A mine that breaks up is drawn once more. The row has to decline at that draw with no sound
// queued, since a sound already sent would remain from a call that counts as not done.
TEST_F(Mine, ABreakUpWhoseFrameCannotBeDrawnDeclinesBeforeAnySound) {
    flying(0x40);
    put_grid_frame(hm, weapon_frame(23), 0, 0, 0x0D00);  // 65536 x 65536 cells
    hm.put32(M + 16, weapon_frame(23));
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    const RowResult r = tick();
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
}

TEST_F(Mine, TheVortexTakesTheMineOverBeforeItIsDrawn) {
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    // Standing still on its point's line, so that the test sees the x it set.
    const auto standing = [&](int16_t x) {
        flying(0x00);
        hm.put16(M + 66, 0);
        hm.put16(M + 20, uint16_t(x));
        hm.put16(M + 80, uint16_t(x + 100));
        hm.put16(M + 82, 95);
    };
    // The first and last x the vortex takes, -10 and 284; the loop below tries the pixel beyond
    // each. The byte at +50 starts as 0x33 so that its clearing shows, and the unchanged timer of
    // 20 shows that capture comes before the countdown.
    for (const int16_t x : {int16_t(-10), int16_t(284)}) {
        standing(x);
        hm.put8(M + 50, 0x33);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(obj(M).handler(), OBJ_STATE_VORTEX_CAPTURE) << x;
        EXPECT_EQ(hm.ram8(M + 50), 0);
        EXPECT_EQ(hm.ram8(M + 52), 0xFF);
        EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
        EXPECT_EQ(obj(M).timer(), 20) << "the timer waits";
    }
    for (const int16_t x : {int16_t(-11), int16_t(285)}) {
        standing(x);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(obj(M).handler(), MINE) << x << " lies outside the vortex";
    }
}

TEST_F(Mine, AMineWhoseAnimationNeverShowsAFrameOrWhoseFrameCannotBeDrawnDeclines) {
    put_anim_list(hm, MINE_ANIM, {{0, weapon_frame(0)}, {-1, 0}});
    flying(0x40);
    EXPECT_TRUE(declined_clean(tick()));
    // The second half ticks the same mine without calling flying() again, so it relies on the
    // declined call before it having left the record as it was.
    put_grid_frame(hm, weapon_frame(23), 0, 0, 0x0D00);  // 65536 x 65536 cells
    put_anim_list(hm, MINE_ANIM, {{3, weapon_frame(23)}, {-1, 0}});
    EXPECT_TRUE(declined_clean(tick()));
}

// ---- homing missile -------------------------------------------------------------------------------

class Missile : public HomingTest {
protected:
    static constexpr uint32_t M = obj_addr(9, 0);
    Missile() {
        // Aimed at the middle of its box: the box starts at the player's corner.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).box_left(0).box_top(0).box_right(16).box_bottom(16));
    }
    // A missile at (30, 140) homing on player 1 at (60, 150), speed and turn
    // rate 0, not hit, with what its start clears still clear.
    void flying(uint16_t angle, uint16_t turn = 0, uint16_t speed88 = 0) {
        // The words +44 to +50 are the box the start sets, 1 to 14 both ways. +58 is the speed in
        // 8.8 form, and +62 is the turn rate, in 1/256ths of a heading unit.
        put_obj(hm, 9, 0,
                GameObj{}.handler(MISSILE).parent(HEAD).param(PLAYER_RECS[0]).x(fix(30)).y(fix(140)).hp(fix(1)).base_colour(0x2B)
                    .zoom_y(0).zoom_x(0).flip(0).speed(0).coll_flags(0).hit_by(0));
        hm.put16(M + 44, 1);
        hm.put16(M + 46, 14);
        hm.put16(M + 48, 1);
        hm.put16(M + 50, 14);
        hm.put16(M + 32, angle);
        hm.put16(M + 62, turn);
        hm.put16(M + 58, speed88);
        hm.put16(M + 76, 20);
    }
    RowResult tick() { return call_obj_row(MISSILE, M, RegsAfter::kept); }
};

TEST_F(Missile, TheStartPlacesItAtItsParentByTheArgumentAndScalesTurnAndSpeedByRank) {
    const uint32_t parent = put_obj(hm, 4, 0, GameObj{}.x(fix(200) + 0x1111).y(fix(50) + 0x2222));
    struct Case {
        uint16_t rank, turn, speed;
    } cases[] = {{128, 960, 1792}, {129, 960, 1794}, {384, 1088, 2304}};
    // The argument 0xFA07C399 splits into bytes: x offset -6, y offset 7, heading 0xC3, and a last
    // byte that leaves no trace in the heading. The turn rate is rank / 2 + 896, rounded down, so
    // ranks 128 and 129 both give 960; the speed is rank * 2 + 1536, so they give 1792 and 1794.
    for (const Case& k : cases) {
        hm.put16(RAM_RANK_WORD, k.rank);
        put_obj(hm, 9, 0, GameObj{}.handler(HOMING_STATE_MISSILE).parent(parent).param(0xFA07C399).hp(-1).flip(3).zoom_y(9).speed(5)
                              .script(0x5A5A5A5A).hit_partner(0x77777777));
        hm.put16(M + 52, 0xFFFF);
        const uint8_t beside_heading = hm.ram8(M + 34);
        ASSERT_TRUE(call_obj_row(HOMING_STATE_MISSILE, M, RegsAfter::kept).done());
        const GameObj o = obj(M);
        EXPECT_EQ(hm.ram8(M + 34), beside_heading) << "only the heading's low byte is cleared";
        // Unlike the mine, the missile takes its parent's fractions too. The whole part is 200 - 8
        // - 6 = 186, and the combined offset -14 is kept at +80.
        EXPECT_EQ(o.x(), fix(200 - 8 - 6) + 0x1111);
        EXPECT_EQ(o.y(), fix(50 - 8 + 7) + 0x2222);
        EXPECT_EQ(hm.ram16(M + 80), uint16_t(-14));
        EXPECT_EQ(hm.ram16(M + 82), uint16_t(-1));
        EXPECT_EQ(o.angle(), 0xC300);
        EXPECT_EQ(hm.ram16(M + 62), k.turn) << k.rank;
        EXPECT_EQ(hm.ram16(M + 58), k.speed) << k.rank;
        EXPECT_EQ(o.box_left(), 1);
        EXPECT_EQ(o.box_right(), 14);
        EXPECT_EQ(o.box_top(), 1);
        EXPECT_EQ(o.box_bottom(), 14);
        EXPECT_EQ(hm.ram16(M + 28), 0);
        EXPECT_EQ(hm.ram16(M + 30), 0);
        EXPECT_EQ(o.speed(), 0);
        EXPECT_EQ(o.script(), 0x5A5A5A5A) << "the words +66 and +52 are written alone";
        EXPECT_EQ(hm.ram16(M + 52), 0);
        EXPECT_EQ(o.hit_partner(), 0x77777777u);
        EXPECT_EQ(o.attack(), 0x10000);
        EXPECT_EQ(o.hp(), 0x10000);
        EXPECT_EQ(o.behaviour_timer(), 20);
        EXPECT_EQ(o.handler(), MISSILE_TARGET);
    }
}

TEST_F(Missile, TheMissileTakesTheTargetPlayerOrEndsWithoutOne) {
    flying(0);
    hm.put32(M, MISSILE_TARGET);
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    ASSERT_TRUE(call_obj_row(MISSILE_TARGET, M, RegsAfter::kept).done());
    EXPECT_EQ(obj(M).param(), PLAYER_RECS[1]);
    EXPECT_EQ(obj(M).handler(), MISSILE);
    // The handler is set back by hand because the first call moved the missile on to MISSILE. With
    // a target of 0 there is nothing to home on, so its slot is freed.
    hm.put32(M, MISSILE_TARGET);
    hm.put32(RAM_TARGET_PLAYER, 0);
    ASSERT_TRUE(call_obj_row(MISSILE_TARGET, M, RegsAfter::kept).done());
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
}

// The rate 0x3C0 is 3.75 heading units, added or taken off whole. The sign comes from bit 7 of the
// wanted heading minus the current one: at e + 128 the difference is 0x80 and the turn goes down,
// at e + 129 it is 0x7F and goes up. The rate shrinks even when the heading already matches.
TEST_F(Missile, TheHeadingTurnsByTheRateTowardThePlayerAndTheRateShrinksByTwelve) {
    const uint8_t e = angle_of(30, 10);
    struct Case {
        uint8_t heading;
        uint16_t after;
    } cases[] = {
        {uint8_t(e - 5), uint16_t(((e - 5) << 8 | 0x21) + 0x3C0)},
        {uint8_t(e + 5), uint16_t(((e + 5) << 8 | 0x21) - 0x3C0)},
        {uint8_t(e + 128), uint16_t(((e + 128) << 8 | 0x21) - 0x3C0)},  // bit 7 of the difference: the short way is down
        {uint8_t(e + 129), uint16_t(((e + 129) << 8 | 0x21) + 0x3C0)},
        {e, uint16_t(e << 8 | 0x21)},
    };
    for (const Case& k : cases) {
        flying(uint16_t(k.heading << 8 | 0x21), 0x3C0);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(obj(M).angle(), k.after) << int(k.heading);
        EXPECT_EQ(hm.ram16(M + 62), 0x3C0 - 12);
    }
    // Below the player, already heading at it: an angle of 128 or more is
    // compared as the byte it is, so the missile does not turn.
    const uint8_t up = uint8_t(Obj_Atan2(&ctx, 30, -10));
    // The case below proves something only if this heading lies in the upper half of the byte
    // range, so that is checked first.
    ASSERT_GE(up, 128);
    flying(uint16_t(up << 8 | 0x21), 0x3C0);
    put_obj(hm, 9, 0, obj(M).y(fix(160)));
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(M).angle(), uint16_t(up << 8 | 0x21));
}

// At rank 128 the rate starts at 960, which is 80 times 12, so it lands on 0 and stays there. At
// rank 130 it starts at 961, passes 1 after frame 80 and wraps to 0xFFF5; not being 0, that still
// counts as a rate.
TEST_F(Missile, AtRank128TheTurnRateReachesZeroAfter80FramesAndElsewhereItWrapsAndTurnsOn) {
    struct Case {
        uint16_t rank;
        std::vector<uint16_t> last;  // the rate after frames 79, 80, 81
    } cases[] = {{128, {12, 0, 0}}, {130, {13, 1, 0xFFF5}}};
    for (const Case& k : cases) {
        flying(0x8000, uint16_t(k.rank / 2 + 896));
        std::vector<uint16_t> rates;
        for (int f = 1; f <= 81; f++) {
            hm.put16(M + 20, 30);  // kept in the play area
            hm.put16(M + 24, 140);
            ASSERT_TRUE(tick().done()) << f;
            rates.push_back(hm.ram16(M + 62));
        }
        EXPECT_EQ(std::vector<uint16_t>(rates.end() - 3, rates.end()), k.last) << k.rank;
    }
    // A rate of exactly 0 leaves the heading alone.
    flying(0x1234, 0);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(M).angle(), 0x1234);
    EXPECT_EQ(hm.ram16(M + 62), 0);
}

TEST_F(Missile, ItsSpeedGrowsByASixtyFourthAFrameAndOnlyTheSpeedsLowByteTakesIt) {
    flying(0x0000, 0, 0x0700);
    hm.put16(M + 66, 0x7F00);
    ASSERT_TRUE(tick().done());
    // The high byte of the 8.8 speed, 0x07, replaces just the low byte of the speed word, so the
    // 0x7F above it survives and takes part in the move.
    EXPECT_EQ(hm.ram16(M + 66), 0x7F07);
    EXPECT_EQ(hm.ram16(M + 58), 0x0700 + 0x1C);
    EXPECT_EQ(obj(M).x(), fix(30) + 0x7F07 * SIN_ONE);
    flying(0x0000, 0, 0xFFC0);
    ASSERT_TRUE(tick().done());
    // 0xFFC0 / 64 is 0x3FF unsigned, and the sum wraps to 0x03BF. Read as signed it would be -64 /
    // 64 = -1, giving 0xFFBF.
    EXPECT_EQ(hm.ram16(M + 58), uint16_t(0xFFC0 + 0x3FF)) << "an unsigned sixty-fourth, wrapping";
}

// The step is (heading + 8) / 16, modulo 16; its low three bits pick the frame and its top two the
// flip. Heading 56 gives step 4, so frame 4 and quadrant 1; 247 gives step 15, so frame 7 and
// quadrant 3; 248 wraps to step 0.
TEST_F(Missile, FrameAndFlipFollowTheHeadingInSixteenthsAndQuarters) {
    struct Case {
        uint8_t h;
        uint32_t frame;
        uint8_t quadrant;
    } cases[] = {{0, 0, 0}, {7, 0, 0}, {8, 1, 0}, {55, 3, 0}, {56, 4, 1}, {120, 0, 2}, {247, 7, 3}, {248, 0, 0}};
    for (const Case& k : cases) {
        flying(uint16_t(k.h << 8));
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(obj(M).frame(), weapon_frame(8 + k.frame)) << int(k.h);
        EXPECT_EQ(obj(M).flip(), quadrant_flip(k.quadrant)) << int(k.h);
    }
}

TEST_F(Missile, AMissileStaysWhileInsideThePlayAreaEdgesIncludedAndIsFreedOutside) {
    struct Case {
        int16_t x, y;
        bool stays;
    } cases[] = {
        {PLAY_X_MIN, 100, true}, {PLAY_X_MAX, 100, true}, {PLAY_X_MIN - 1, 100, false}, {PLAY_X_MAX + 1, 100, false},
        {100, PLAY_Y_MIN, true}, {100, PLAY_Y_MAX, true}, {100, PLAY_Y_MIN - 1, false}, {100, PLAY_Y_MAX + 1, false},
    };
    for (const Case& k : cases) {
        flying(0);
        hm.put16(M + 20, uint16_t(k.x));
        hm.put16(M + 24, uint16_t(k.y));
        put_coll_list(hm, COLL_TARGETS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(!obj_is_free(hm, 9, 0), k.stays) << k.x << "," << k.y;
        // A missile outside the area is still drawn and still joins the target list on the frame
        // that frees it, so the area check comes after both. The list can therefore name a slot
        // that is already free.
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u) << "drawn either way";
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{M});
        if (k.stays) { EXPECT_EQ(obj(M).handler(), MISSILE); }
    }
}

TEST_F(Missile, AMissileWhoseFrameCannotBeDrawnDeclines) {
    put_grid_frame(hm, weapon_frame(8), 0, 0, 0x0D00);  // 65536 x 65536 cells, heading 0's frame
    flying(0x0000);
    EXPECT_TRUE(declined_clean(tick()));
}

TEST_F(Missile, ADestroyedMissilePaysItsShooterAndBreaksUpWithoutADraw) {
    const uint32_t shot = put_obj(hm, 8, 0, GameObj{}.parent(PLAYER_RECS[1]));
    flying(0x9A55);
    // +36 holds the hit points, and 0 there is what destroys the missile; the hit fields then
    // decide who scores. Its debris record gives no second sound here, and unlike the mine it is
    // not drawn again.
    hm.put32(M + 36, 0);
    hm.put8(M + 53, 1);
    hm.put32(M + 54, shot);
    hm.put8(RAM_SND_ALT, 1);
    const uint32_t before = score(1);
    const RowResult r = tick();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(score(1), before + 20);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BEAM + SOUND_ALT_SHIFT});
    EXPECT_EQ(obj(M).angle(), 0x009A);
    EXPECT_EQ(obj(M).param(), debris_rec(2) + 2);
    EXPECT_EQ(obj(M).handler(), PROJ_STATE_DEATH);
    EXPECT_TRUE(drawn_sprites(hm).empty());

    // The last 1/65536 of a hit point keeps it flying.
    flying(0x9A55);
    hm.put32(M + 36, 1);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(score(1), before + 20);
    EXPECT_EQ(obj(M).handler(), MISSILE);

    // Boss shutdown: the same break-up, no points.
    flying(0x9A55);
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    // flying() has put the hit points back to a full 1, so the break-up comes from the shutdown
    // flag alone.
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(score(1), before + 20);
    EXPECT_EQ(obj(M).handler(), PROJ_STATE_DEATH);
}

TEST_F(Missile, TheVortexCatchesTheMissileForTheScoringPlayerWithoutJoiningTheLists) {
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    hm.put16(RAM_VORTEX_RADIUS, 0);
    flying(0x0000);
    hm.put8(M + 29, 0x40);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    const uint32_t before = score(1);
    ASSERT_TRUE(tick().done());
    // The missile homes on player record 0 and has no hit recorded, yet the points go to player 1.
    // The vortex pays a player of its own choosing, neither the target nor a shooter.
    EXPECT_EQ(score(1), before + 20) << "the scoring player";
    EXPECT_EQ(obj(M).colour(), 0x2B);
    EXPECT_EQ(obj(M).frame(), ROM_FRAME_VORTEX_CAUGHT);
    EXPECT_EQ(obj(M).handler(), COLL_STATE_VORTEX);
    EXPECT_EQ(hm.ram8(M + 52), 0xFF);
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    // The missile's own frame draws one tile, as the play area test shows. Six tiles mean that the
    // caught frame was already in place when this same tick drew it.
    EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 6u) << "the pull-in draws the caught frame";
}

}  // namespace

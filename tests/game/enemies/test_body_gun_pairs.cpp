// The body-and-gun pairs of enemy types 103 and 105, the type-103 shooter and
// its numbered shots, each called through its row on fabricated records,
// frame entries and behaviour tables.
#include <algorithm>
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_1/fn_0E4D8E.h"
#include "game/enemies/stage_enemies_1/obj_0E262A.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DBDA2.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

// Rows.
constexpr uint32_t GUN103_START = 0x0E27C0, SHOOTER = 0x0E2C4C,
                   SHOT_START = 0x0E2CA0, BODY105 = 0x0E4D8E, GUN105_START = 0x0E4EBC;
// ROM they read.
constexpr uint32_t BODY_LOOK = 0x0E27AC, BODY_FIRING_LOOK = 0x0E27B6, GUN_LOOK = 0x0E2A2A,
                   FIRING_ANIM = 0x0E2A34, AFTER_ANIM = 0x0E2B9C, WRECK_ANIM = 0x0E2BE4,
                   SHOT_LOOKS = 0x0E2DEE, STEP_X_135 = 0x0D2F80, STEP_Y_135 = 0x0D30E8;
// The three areas must not overlap. 40 frame records of 8 bytes end at 0x0E0140, 20 entries of 10
// bytes end at 0x0E08C8, and eight animation tables spaced 0x40 apart end at 0x0E0C00, below the
// aim point one test puts at 0x0E0F00. Raise a count only after checking the next area's start.
constexpr uint32_t FRAMES = 0x0E0000, ENTRIES = 0x0E0800, ANIMS = 0x0E0A00;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
// Frame i shows tile 0x100 + i, so a tile number found in the sprite list names the frame that was
// drawn.
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x100 + i); }
constexpr uint32_t entry(uint32_t i) { return ENTRIES + 10 * i; }
// Fire point longs of the firing animation: the high word is what the gun reads.
constexpr uint32_t FLASH_ONLY = 0x00000BAD, SHOOTS = 0xFFFF0BAD, NOTHING = 0x00050BAD;

// Body and gun take neighbouring slots of group 5. The gun finds its body through the parent link
// set in start_pair, so these addresses serve both as records to run and as expected link values.
constexpr uint32_t BODY = obj_addr(5, 0), GUN = obj_addr(5, 1);

// Every look gets a frame and attribute of its own, so a test can tell from one frame pointer or
// tile which table entry the code picked. The ROM tables are set up once per test, while each
// derived class rebuilds the records with start_pair.
class Pairs : public GroundTest {
protected:
    Pairs() {
        // The highest frame used below is 37, the last of the eight direction frames 30 to 37, so
        // 40 covers them.
        for (uint32_t i = 0; i < 40; i++) put_tile_frame(hm, frame(i), tile(i));
        // Frame entries {attribute, frame, fire point}; entry i shows tile i.
        for (uint32_t i = 0; i < 20; i++) put_entry(entry(i), uint16_t(0x0A00 + i), frame(i));
        put_entry(BODY_LOOK, 0x0A21, frame(21));
        put_entry(BODY_FIRING_LOOK, 0x0A22, frame(22));
        put_entry(GUN_LOOK, 0x0A23, frame(23));
        put_mover(hm, PAIR103_GUN_RECORD, {.hp = 2});
        put_mover(hm, PAIR105_GUN_RECORD, {.hp = 2, .turn = 0x00030000});
        put_mover(hm, PAIR103_SHOT_RECORD, {.hp = 1});
        // The high words of the three fire points are 5, 0 and -1, which gives one positive, one
        // zero and one negative case. The low word 0x0BAD is there to upset a reader that tests
        // the whole long: FLASH_ONLY would then no longer be zero.
        put_behaviour(hm, FIRING_ANIM,
                      {{2, 0x11, frame(24), NOTHING}, {1, 0x12, frame(25), FLASH_ONLY}, {1, 0x13, frame(26), SHOOTS}});
        put_behaviour(hm, AFTER_ANIM, {{2, 0x14, frame(27), 0}});
        put_behaviour(hm, WRECK_ANIM, {{3, 0x15, frame(28), 0}}, 0);
        // Shot number n picks entry n and therefore frame n, which lets a test read the number
        // back from the frame.
        for (uint32_t n = 0; n < 8; n++) hm.poke_rom32(SHOT_LOOKS + 4 * n, entry(n));
        // These are the 16.16 cosine and sine of 135 degrees: 0xB504 is 46340, and 46340 / 65536
        // is about 0.7071, negative on x and positive on y.
        hm.poke_rom32(STEP_X_135, 0xFFFF4AFC);
        hm.poke_rom32(STEP_Y_135, 0x0000B504);
        // Each phase has its own look and its own offset, so a wrong phase shows in both. Phase p
        // puts the gun at (+(3 + p), -(7 + p)): phase 1 gives (+4, -8) and phase 3 gives (+6,
        // -10).
        for (uint32_t p = 0; p < 4; p++) {
            hm.poke_rom32(PAIR105_BODY_LOOKS + 4 * p, entry(10 + p));
            hm.poke_rom16(PAIR105_GUN_OFFSETS + 4 * p, uint16_t(3 + p));
            hm.poke_rom16(PAIR105_GUN_OFFSETS + 4 * p + 2, uint16_t(-(7 + p)));
        }
        // The table turns degrees into a byte offset over 10-byte entries, 45 degrees to an entry.
        // For 109 degrees, 109 / 45 is 2, so the offset is 20 and the entry is number 2, with
        // attribute 0x0B02 and frame 32.
        rom_words(hm, ROM_FRAME_SET_OFFS, 360, [](uint32_t d) { return uint16_t(10 * (d / 45)); });
        for (uint32_t k = 0; k < 8; k++) put_entry(PAIR105_GUN_FRAMES + 10 * k, uint16_t(0x0B00 + k), frame(30 + k));
        // The same 45-degree split, but over a table of longs: 109 degrees gives offset 8, the
        // third pointer, which leads to ANIMS + 0x80.
        rom_words(hm, ROM_ANIM_DIR_OFFS, 360, [](uint32_t d) { return uint16_t(4 * (d / 45)); });
        for (uint32_t k = 0; k < 8; k++) hm.poke_rom32(PAIR105_GUN_FIRING + 4 * k, ANIMS + 0x40 * k);
        // Terrain is off by default so that no shot or body meets it by accident; the shot test
        // turns it on for its own cells.
        hm.put8(COLL_TERRAIN_OFF, 1);
        put_tile_frame(hm, 0x0643D4, 0x1F0);  // the caught bodies' frames
        put_tile_frame(hm, 0x05DA8C, 0x1F1);
    }
    // An entry is 10 bytes: the attribute word at +0, the frame long at +2 and the fire point long
    // at +6. The entry() stride and the direction offsets above depend on that size.
    void put_entry(uint32_t at, uint16_t attr, uint32_t f, uint32_t fire_point = 0) {
        hm.poke_rom16(at, attr);
        hm.poke_rom32(at + 2, f);
        hm.poke_rom32(at + 6, fire_point);
    }
    // Both pos_x/pos_y and x/y are filled because the two types differ: the type-103 tests move
    // the body through pos_x, the type-105 tests through x. The colour 0x35 differs from the base
    // colour 0x1C, so a run that restores the base colour can be seen. The hit points are 16.16,
    // here 3.0.
    GameObj body(uint32_t state, uint8_t sub_state) const {
        return GameObj{}
            .handler(state)
            .timer_byte(sub_state)
            .flags(OBJ_OFFSCREEN_CHECK)
            .pos_x(fix(150))
            .pos_y(fix(80))
            .x(fix(150))
            .y(fix(80))
            .hp(fix(3))
            .frame(frame(21))
            .hit_by(0)
            .base_colour(0x1C)
            .colour(0x35);
    }
};

// ---- type 103 ----------------------------------------------------------------------

class Pair103 : public Pairs {
protected:
    // Leaves a body in sub-state 2 that has not run yet and a gun that has just run its START.
    // Freeing the pool first lets a test call this again in a loop without shots or explosions
    // from the previous case being counted.
    void start_pair() {
        pool_all_free(hm);
        put_obj(hm, 5, 0, body(PAIR103_BODY_MAIN, 2));
        // A recycled record: its old place is copied into +58/+62 before the gun is put on the body.
        put_obj(hm, 5, 1,
                GameObj{}.handler(GUN103_START).parent(BODY).flags(0).coll_flags(0x06).x(fix(0x1234)).y(fix(0x5678)));
        // An ASSERT in a helper returns from the helper alone, so after a failure here the calling
        // test still runs on with a gun that was not set up.
        ASSERT_TRUE(run_obj(GUN103_START, GUN).done());
    }
};

TEST_F(Pair103, TheGunSitsOnItsBodyFiresAndFlashesTheBodyOnceForEachFlashOrShooterFrame) {
    start_pair();
    GameObj g = obj(GUN);
    EXPECT_EQ(g.handler(), PAIR103_GUN_MAIN);
    EXPECT_EQ(sub(g), 1);
    // The gun stands 24 left of and 32 above its body: 150 - 24 = 126 and 80 - 32 = 48. Later
    // expectations use 126 and 48 directly.
    EXPECT_EQ(g.x(), fix(150 - 24));
    EXPECT_EQ(g.y(), fix(80 - 32));
    EXPECT_EQ(g.frame(), frame(23));
    // The recycled record was planted with 0x06, so reading 0x00 also shows that START replaces
    // the old flags instead of only clearing a bit in them.
    EXPECT_EQ(g.coll_flags(), 0x00) << "the mover's 0x02 with bit 1 cleared: takes damage";

    // aux is the gun's delay; at 1 it runs out in the first step below and the firing table starts
    // there.
    put_obj(hm, 5, 1, obj(GUN).aux(1));
    // The ground scrolls on both axes: the body keeps to it and the gun to the body.
    constexpr int32_t SX = 0x00030000, SY = -0x00018000;
    // Each frame the scroll is subtracted from the body's place: x falls by 3 and y, with a
    // negative speed, grows by 1.5. After the seventh step the body is at (129, 90.5).
    hm.put32(RAM_SCROLL_VEL, uint32_t(SX));
    hm.put32(RAM_SCROLL_VEL_Y, uint32_t(SY));
    struct Step {
        // The gun asks for a flash by putting its body in sub-state 3. The body answers on its
        // next run, shows the firing look and returns itself to 2, so the flash appears one step
        // after the entry that caused it.
        uint8_t gun_sub, body_sub_after_gun;
        uint32_t body_frame;  // shown by the body's frame before the gun's
        size_t shooters;
    } steps[] = {
        {2, 2, frame(21), 0},  // the count-down runs out: the firing table starts
        {2, 2, frame(21), 0},  // its first entry's fire point is positive: no flash, no shooter
        {2, 3, frame(21), 0},  // the flash entry
        {2, 3, frame(22), 1},  // the body shows the flash; the shooter entry
        {3, 2, frame(22), 1},  // the body shows the shooter's flash; the table holds
        {3, 2, frame(21), 1},  // the after-fire table runs on
        {1, 2, frame(21), 1},  // back to aiming
    };
    for (size_t i = 0; i < std::size(steps); i++) {
        // Rewinding the sprite pointer before both runs makes the list hold this frame's sprites
        // and nothing older.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // The body must run before the gun. It moves first, so the gun can be placed on the new
        // position, and it consumes the flash request the gun left in the previous step.
        ASSERT_TRUE(run_obj(PAIR103_BODY_MAIN, BODY).done()) << i;
        EXPECT_EQ(obj(BODY).frame(), steps[i].body_frame) << i;
        ASSERT_TRUE(run_obj(PAIR103_GUN_MAIN, GUN).done()) << i;
        EXPECT_EQ(sub(obj(GUN)), steps[i].gun_sub) << i;
        EXPECT_EQ(sub(obj(BODY)), steps[i].body_sub_after_gun) << i;
        EXPECT_EQ(live(9, PAIR103_SHOOTER).size(), steps[i].shooters) << i;
        // The list covers both runs, yet holds two sprites with the body last. The body's own run
        // therefore draws nothing; the gun draws itself and then its body.
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 2u) << i << ": the gun, then its body";
        EXPECT_EQ(tiles_from(SPRITE_FIRST).back(), tile(steps[i].body_frame == frame(21) ? 21 : 22)) << i;
        // The body has run i + 1 times by now, and each run takes one scroll step off its place.
        const int32_t n = int32_t(i) + 1;
        EXPECT_EQ(obj(BODY).x(), fix(150) - n * SX) << i;
        EXPECT_EQ(obj(BODY).y(), fix(80) - n * SY) << i;
        EXPECT_EQ(obj(GUN).x(), obj(BODY).x() - fix(24)) << i;
        EXPECT_EQ(obj(GUN).y(), obj(BODY).y() - fix(32)) << i;
        EXPECT_EQ(obj(BODY).colour(), 0x1C) << i << ": unhit, its base colour";
    }
    EXPECT_EQ(obj(GUN).frame(), frame(23)) << "back at rest";
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
}

TEST_F(Pair103, TheBodyWaitsUntilOnScreenThenArms) {
    // The body arms while its x lies in -64..335, both ends included; each end is tested together
    // with the first value beyond it.
    struct Case {
        int16_t x;
        bool arms;
    } cases[] = {{336, false}, {335, true}, {-64, true}, {-65, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        start_pair();
        // The run subtracts the scroll velocity from pos_x before it tests the place, so the
        // velocity is added here to make x land exactly on the case's value.
        put_obj(hm, 5, 0,
                obj(BODY).timer_byte(1).flags(OBJ_WAIT_ONSCREEN).pos_x(fix(k.x) + int32_t(hm.ram32(RAM_SCROLL_VEL))));
        ASSERT_TRUE(run_obj(PAIR103_BODY_MAIN, BODY).done());
        const GameObj b = obj(BODY);
        EXPECT_EQ(sub(b), k.arms ? 2 : 1);
        // Arming swaps the waiting flag for the off-screen check, so a body that has once been on
        // screen is from then on removed when it leaves.
        EXPECT_EQ(b.flags(), k.arms ? OBJ_OFFSCREEN_CHECK | OBJ_STEP_DONE : OBJ_WAIT_ONSCREEN);
    }
}

TEST_F(Pair103, TheGunAimsOnlyWithNoDelayPendingAndStartsFiringWhenTheDelayRunsOut) {
    constexpr uint32_t AIM_POINT = 0x0E0F00;  // {+4, +2}
    // The fire point is used here as the address of two words, an x and a y offset from the gun to
    // the place it aims from.
    hm.poke_rom16(AIM_POINT, 4);
    hm.poke_rom16(AIM_POINT + 2, 2);
    struct Case {
        uint8_t delay;
        bool aims;
        // A delay of 0 stays 0 and does not wrap to 255. It takes the step from 1 to 0 to start
        // the firing, so a gun resting at 0 aims without ever firing by itself.
        uint8_t delay_after, sub_after;
    } cases[] = {{0, true, 0, 1}, {1, false, 0, 2}, {2, false, 1, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.delay));
        start_pair();
        // Hit points above 255 leave a non-zero byte right after the delay.
        put_obj(hm, 5, 1, obj(GUN).aux(k.delay).hp(fix(0x0102)).speed(0x1111).fire_point(AIM_POINT));
        ASSERT_TRUE(run_obj(PAIR103_GUN_MAIN, GUN).done());
        const GameObj g = obj(GUN);
        // The vector runs from the player to the gun's aim point. With the gun at (126, 48) and
        // the player at (100, 150), offset by (23, 15), it is 130 - 123 = 7 and 50 - 165 = -115.
        const int16_t sx = int16_t(126 + 4 - (100 + 23)), sy = int16_t(48 + 2 - (150 + 15));
        // The aim angle is kept in the speed field. The planted 0x1111 surviving shows that a
        // pending delay skips the aim altogether.
        EXPECT_EQ(uint16_t(g.speed()), k.aims ? uint16_t(Angle360(&ctx, sx, sy)) : uint16_t(0x1111));
        EXPECT_EQ(g.aux(), k.delay_after);
        EXPECT_EQ(sub(g), k.sub_after);
        EXPECT_EQ(g.x(), fix(150 - 24)) << "on its body";
        EXPECT_EQ(g.y(), fix(80 - 32));
    }
}

TEST_F(Pair103, DestroyingEitherSide) {
    // The body: 200 points, its explosion, and the gun leaves next frame without points.
    start_pair();
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    // Zero hit points alone end the body; hit_by and hit_partner name the player record that gets
    // the points.
    put_obj(hm, 5, 0, obj(BODY).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
    ASSERT_TRUE(run_obj(PAIR103_BODY_MAIN, BODY).done());
    EXPECT_EQ(score(0), 200u);
    ASSERT_EQ(live(3, EXPL_STATE_SMALL_BURST_SCROLLED).size(), 1u);
    // The burst appears 8 right of and 8 below the body: 150 + 8 and 80 + 8.
    EXPECT_EQ(obj(live(3, EXPL_STATE_SMALL_BURST_SCROLLED)[0]).x(), fix(158));
    EXPECT_EQ(obj(live(3, EXPL_STATE_SMALL_BURST_SCROLLED)[0]).y(), fix(88));
    EXPECT_EQ(obj(BODY).handler(), OBJ_DYING1);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    // The gun learns of the loss by looking at its body, so it takes a run of its own to leave.
    // That run draws nothing and leaves the score at 200.
    ASSERT_TRUE(run_obj(PAIR103_GUN_MAIN, GUN).done());
    EXPECT_EQ(obj(GUN).handler(), COLL_STATE_DYING_OFF_VORTEX);
    EXPECT_EQ(score(0), 200u);
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());

    // The gun: 400 points and a wreck that rides the living body, drawn but never hit.
    start_pair();
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    // The colour 0x42 is planted so that the wreck's colour 0 can be seen to have been set.
    put_obj(hm, 5, 1, obj(GUN).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).colour(0x42));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(PAIR103_GUN_MAIN, GUN).done());
    EXPECT_EQ(score(0), 400u);
    ASSERT_EQ(live(3, EXPL_STATE_SMALL_BURST_SCROLLED).size(), 1u);
    EXPECT_EQ(obj(live(3, EXPL_STATE_SMALL_BURST_SCROLLED)[0]).x(), fix(150 - 24 + 32));
    EXPECT_EQ(obj(live(3, EXPL_STATE_SMALL_BURST_SCROLLED)[0]).y(), fix(80 - 32 + 26));
    // A heading and speed of zero mean that the burst gets no motion of its own from the gun.
    EXPECT_EQ(obj(live(3, EXPL_STATE_SMALL_BURST_SCROLLED)[0]).heading() >> 16, 0);
    EXPECT_EQ(obj(live(3, EXPL_STATE_SMALL_BURST_SCROLLED)[0]).move_speed() >> 16, 0);
    EXPECT_EQ(sub(obj(GUN)), 4);
    // The wreck has its own offset from the body, 8 left and 15 up, instead of the gun's 24 and
    // 32: 150 - 8 = 142 and 80 - 15 = 65.
    EXPECT_EQ(obj(GUN).x(), fix(142));
    EXPECT_EQ(obj(GUN).y(), fix(65));
    EXPECT_EQ(obj(GUN).frame(), frame(28));
    EXPECT_EQ(obj(GUN).colour(), 0);
    EXPECT_EQ(sub(obj(BODY)), 2) << "the body lives on";
    // The list is emptied because the gun may have registered earlier; after the two runs below it
    // must hold the body and nothing else.
    put_coll_list(hm, COLL_HAZARDS, {});
    // Moving the body by 10 should carry the wreck along, from 142 to 152.
    put_obj(hm, 5, 0, obj(BODY).pos_x(fix(160)));
    ASSERT_TRUE(run_obj(PAIR103_BODY_MAIN, BODY).done());
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(PAIR103_GUN_MAIN, GUN).done());
    EXPECT_EQ(obj(GUN).x(), fix(152)) << "the wreck follows the body";
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{tile(28), tile(21)}));
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{BODY}) << "the wreck never registers";
}

TEST_F(Pair103, TheBodyEndsClearedWithAnExplosionOrOffScreenWithout) {
    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "cleared" : "off screen");
        start_pair();
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        hm.put8(RAM_GAME_FLAGS, cleared ? GAME_FLAG_CLEAR_ALL : 0);
        // The body carries a hit by player 0 in both cases, so the score of 0 shows that neither
        // ending pays points even when a player is on record.
        put_obj(hm, 5, 0, obj(BODY).hit_by(2).hit_partner(PLAYER_RECS[0]).pos_x(fix(cleared ? 150 : 1000)));
        ASSERT_TRUE(run_obj(PAIR103_BODY_MAIN, BODY).done());
        EXPECT_EQ(obj(BODY).handler(), OBJ_DYING1);
        // Sub-state 0 marks a body that is gone, and it is set whether or not an explosion was
        // made.
        EXPECT_EQ(sub(obj(BODY)), 0);
        EXPECT_EQ(score(0), 0u);
        EXPECT_EQ(live(3, EXPL_STATE_SMALL_BURST_SCROLLED).size(), cleared ? 1u : 0u);
    }
    hm.put8(RAM_GAME_FLAGS, 0);
}

TEST_F(Pair103, AShooterEntryWithoutRoomEndsTheFiringAndTheShooterEndsOnlyWithTheBody) {
    // The shooter entry of the firing table with groups 9 and 10 full: the after-fire table
    // at once, and the body shows no flash.
    start_pair();
    // Firing entries are 12 bytes apart. One frame is left on the second entry, so this run steps
    // on to the third, the one that wants a shooter.
    put_obj(hm, 5, 1, obj(GUN).timer_byte(2).behaviour(FIRING_ANIM + 12).behaviour_timer(1));
    // A shooter is put in group 9 or, failing that, group 10, so both must be full before the
    // spawn can fail.
    fill_group(9);
    fill_group(10);
    ASSERT_TRUE(run_obj(PAIR103_GUN_MAIN, GUN).done());
    EXPECT_EQ(sub(obj(GUN)), 3);
    EXPECT_EQ(obj(GUN).behaviour(), AFTER_ANIM);
    EXPECT_EQ(sub(obj(BODY)), 2);
    fill_group(9, OBJ_SLOTS);
    fill_group(10, OBJ_SLOTS);

    // A wrecked gun (4) leaves its shooter counting; a gun whose body is gone (0) ends it.
    for (const uint8_t gun_sub : {uint8_t(4), uint8_t(0)}) {
        SCOPED_TRACE(int(gun_sub));
        put_obj(hm, 5, 1, obj(GUN).timer_byte(gun_sub));
        // The shooter's counter is the number of shots left and its aux the frames until the next
        // one. Starting at 3, a living shooter counts to 2 without a shot, while one that ends
        // leaves the 3 untouched.
        put_obj(hm, 9, 0, GameObj{}.handler(SHOOTER).parent(GUN).counter(3).aux(3));
        ASSERT_TRUE(run_fn(SHOOTER, obj_addr(9, 0)).done());
        EXPECT_EQ(hm.ram32(obj_addr(9, 0)), gun_sub ? SHOOTER : OBJ_DYING1);
        EXPECT_EQ(obj(obj_addr(9, 0)).aux(), gun_sub ? 2 : 3);
    }
}

TEST_F(Pair103, TheVortexTakesTheBodyInItsCaughtFrame) {
    start_pair();
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    // No hit is on record here, yet the 200 points go to player 1's record, the one made ready for
    // it.
    put_player(hm, 1, PlayerRec{}.lives(2).score(0));
    ASSERT_TRUE(run_obj(PAIR103_BODY_MAIN, BODY).done());
    EXPECT_EQ(sub(obj(BODY)), 0);
    EXPECT_EQ(obj(BODY).frame(), 0x0643D4u) << "pulled in showing its caught frame";
    EXPECT_EQ(obj(BODY).colour(), 0x1C) << "its base colour, not the one it had";
    EXPECT_EQ(score(1), 200u);
    // The pull starts from the body moved 6 left and 9 up: run the same pull from there.
    put_obj(hm, 6, 9, body(PAIR103_BODY_MAIN, 0).frame(0x0643D4).x(fix(150 - 6)).y(fix(80 - 9)));
    // A second record with the same state is run through the shared pull as a reference. Comparing
    // positions this way checks the start offset of (-6, -9) without repeating the arithmetic of
    // the pull.
    ASSERT_EQ(Obj_ExplodeTick(&ctx, obj_addr(6, 9)), 0);
    EXPECT_EQ(obj(BODY).x(), obj(obj_addr(6, 9)).x());
    EXPECT_EQ(obj(BODY).y(), obj(obj_addr(6, 9)).y());
}

TEST_F(Pair103, DeclinesOnlyInSubStatesItHasNoWorkFor) {
    start_pair();
    put_obj(hm, 5, 0, obj(BODY).timer_byte(5));
    EXPECT_TRUE(declined_clean(run_obj(PAIR103_BODY_MAIN, BODY)));
    // The body goes back to sub-state 2 first, because the gun reads its body and the cases below
    // are meant for a gun whose body is alive.
    put_obj(hm, 5, 0, obj(BODY).timer_byte(2));
    for (const uint8_t s : {uint8_t(0), uint8_t(5)}) {
        put_obj(hm, 5, 1, obj(GUN).timer_byte(s));
        EXPECT_TRUE(declined_clean(run_obj(PAIR103_GUN_MAIN, GUN))) << int(s) << ", its body alive";
    }
    // The hit points are looked at before the sub-state, so sub-state 5, declined just above, is
    // accepted once they are 0.
    put_obj(hm, 5, 1, obj(GUN).timer_byte(5).hp(0));
    EXPECT_TRUE(run_obj(PAIR103_GUN_MAIN, GUN).done()) << "a destroyed gun becomes a wreck whatever its sub-state";
}

constexpr uint32_t SHOOTER_AT = obj_addr(9, 0);

TEST_F(Pair103, TheShooterReleasesNumberedShotsThatAllFlyAt135Degrees) {
    start_pair();
    // With a delay of 2 the first run only counts down to 1. That gives a run without a shot, on
    // which the untouched registers can be checked.
    put_obj(hm, 9, 0, GameObj{}.handler(SHOOTER).parent(GUN).counter(3).aux(2));
    native_regs_t in;
    RowResult r = run_fn(SHOOTER, SHOOTER_AT, &in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(live(9, SHOT_START).empty());
    native_regs_t want = returned_regs(StackCall{}, in);
    // The one register the counting run changes is a1, which still holds the gun it looked up
    // through its parent link.
    want.a[1] = GUN;
    EXPECT_TRUE(same_regs(r.regs, want));

    std::vector<uint32_t> shots;
    // Five runs are just enough: the delay stands at 1, so the shots come on passes 0, 2 and 4,
    // and the shooter ends on the same pass as the last shot.
    for (int f = 0; f < 5 && hm.ram32(SHOOTER_AT) == SHOOTER; f++) {
        r = run_fn(SHOOTER, SHOOTER_AT, &in);
        ASSERT_TRUE(r.done());
        // The shots are never run in this loop, so earlier ones stay in their START state and are
        // listed again; the search keeps each one from being recorded twice.
        for (const uint32_t s : live(9, SHOT_START))
            if (std::find(shots.begin(), shots.end(), s) == shots.end()) {
                shots.push_back(s);
                EXPECT_EQ(r.regs.d[0], s);
                EXPECT_EQ(r.regs.a[1], s);
            }
    }
    ASSERT_EQ(shots.size(), 3u) << "three shots, two frames apart, then the shooter ends";
    EXPECT_EQ(hm.ram32(SHOOTER_AT), OBJ_DYING1);
    // The byte at +16 is the shot's number, taken from the shooter's counter as it falls, so the
    // shots are numbered 3, 2, 1.
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(hm.ram8(shots[i] + 16), 3 - i);

    for (uint32_t i = 0; i < 3; i++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        r = run_fn(SHOT_START, shots[i], &in);
        ASSERT_TRUE(r.done());
        const GameObj s = obj(shots[i]);
        EXPECT_EQ(s.handler(), PAIR103_SHOT_MAIN);
        // The shot starts 10 right of and 2 above the gun, which stands at (126, 48): that is
        // (136, 46).
        EXPECT_EQ(s.x(), fix(126 + 10));
        EXPECT_EQ(s.y(), fix(48 - 2));
        EXPECT_EQ(s.frame(), frame(3 - i)) << "the number picks the look";
        // The velocity is 40 times the direction step, about 28.28 pixels a frame on each axis.
        // The unsigned product wraps modulo 2^32, which gives the correct negative value for x.
        EXPECT_EQ(s.move_rem_x(), int32_t(40u * 0xFFFF4AFCu));
        EXPECT_EQ(s.move_rem_y(), int32_t(40u * 0x0000B504u));
        EXPECT_EQ(r.regs.d[0] >> 16, 136u);
        // For the first shot, 40 * 0xB504 is 0x001C48A0. Its high word stays and the low word
        // becomes the flip byte 3 over a zero byte, giving 0x001C0300.
        EXPECT_EQ(r.regs.d[1], ((40u * 0x0000B504u) & 0xFFFF0000) | (3 - i) << 8) << "the flip byte over the velocity";
        EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
    }
    // Group 9 full: the shot goes to group 10.
    fill_group(9);
    // A delay of 1 makes the shooter release its shot in this very run, so one call is enough to
    // see which group it lands in.
    put_obj(hm, 9, 0, GameObj{}.handler(SHOOTER).parent(GUN).counter(3).aux(1));
    ASSERT_TRUE(run_fn(SHOOTER, SHOOTER_AT, &in).done());
    EXPECT_EQ(live(10, SHOT_START), std::vector<uint32_t>{obj_addr(10, 0)});
    EXPECT_EQ(hm.ram8(obj_addr(10, 0) + 16), 3);
    // With no record free for its shot the shooter ends at once.
    fill_group(10);
    put_obj(hm, 9, 0, GameObj{}.handler(SHOOTER).parent(GUN).counter(3).aux(1));
    r = run_fn(SHOOTER, SHOOTER_AT, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(SHOOTER_AT), OBJ_DYING1);
    // The counter is lowered only together with a successful spawn, so a shooter that found no
    // room still shows 3.
    EXPECT_EQ(obj(SHOOTER_AT).counter(), 3) << "no shot was numbered";
    fill_group(9, OBJ_SLOTS);
    fill_group(10, OBJ_SLOTS);

    // Spawned after the gun was destroyed: the shot ends in its START.
    put_obj(hm, 5, 1, obj(GUN).timer_byte(4));
    put_obj(hm, 9, 5, GameObj{}.handler(SHOT_START).parent(SHOOTER_AT));
    r = run_fn(SHOT_START, obj_addr(9, 5), &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(obj_addr(9, 5)), OBJ_DYING1);
    EXPECT_EQ(r.regs.a[1], GUN);
}

TEST_F(Pair103, AShotMovesByItsVelocityAndEndsOnTerrainWithTheTerrainImage) {
    pool_all_free(hm);
    constexpr uint32_t S = obj_addr(9, 3);
    // The least hit points above 0.
    GameObj shot = GameObj{}.handler(PAIR103_SHOT_MAIN).flags(OBJ_OFFSCREEN_CHECK).hp(1).frame(frame(2)).flip(0).colour(0)
                             .pos_x(fix(100)).pos_y(fix(120)).move_rem_x(-fix(3)).move_rem_y(fix(2));
    // It flies through a world scrolling on both axes.
    put_obj(hm, 9, 3, GameObj(shot).pos_x(fix(100) + fix(2)).pos_y(fix(120) - fix(1)));
    // The shot is put at (102, 119), the scroll takes it to (100, 120), and its velocity of (-3,
    // +2) brings it to (97, 122).
    hm.put32(RAM_SCROLL_VEL, uint32_t(fix(2)));
    hm.put32(RAM_SCROLL_VEL_Y, uint32_t(-fix(1)));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    native_regs_t in;
    RowResult r = run_fn(PAIR103_SHOT_MAIN, S, &in);
    // The scroll is switched off again before the checks because the cell cases below work out
    // their positions without it.
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(S).x(), fix(97));
    EXPECT_EQ(obj(S).y(), fix(122));
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{S});
    EXPECT_EQ(r.regs.d[1], in.d[1] & 0xFFFF0000) << "the draw image (flip 0) over the terrain image";
    EXPECT_EQ(r.regs.d[0], 97u << 16 | 0x0005);

    // With terrain on, the cell under (x + 8, y + 8) ends it; the terrain image is the last one left.
    // The shot moves to (103, 127): that point lies at its cell's right and bottom edges.
    hm.put8(COLL_TERRAIN_OFF, 0);
    struct Cell {
        // Cells are 8 by 8 pixels. The tested point is (103 + 8, 127 + 8) = (111, 135), the last
        // pixel of the cell covering 104..111 and 128..135, so terrain at 112 or 136 is the
        // neighbouring cell and must not end the shot.
        int16_t x, y;
        bool ends;
    } cells[] = {{111, 135, true}, {112, 135, false}, {111, 136, false}};
    for (const Cell& k : cells) {
        SCOPED_TRACE(std::to_string(k.x) + ", " + std::to_string(k.y));
        clear_terrain(hm);
        put_terrain(hm, k.x, k.y);
        put_obj(hm, 9, 3, GameObj(shot).pos_x(fix(106)).pos_y(fix(125)));
        r = run_fn(PAIR103_SHOT_MAIN, S, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(S).pixel_x(), 103);
        EXPECT_EQ(obj(S).pixel_y(), 127);
        EXPECT_EQ(obj(S).handler(), k.ends ? OBJ_DYING1 : PAIR103_SHOT_MAIN);
        if (k.ends) {
            EXPECT_EQ(r.regs.d[0] & 0xFF, 0xFFu);
        }
    }

    // Off screen it just ends, unregistered.
    put_coll_list(hm, COLL_HAZARDS, {});
    put_obj(hm, 9, 3, GameObj(shot).pos_x(fix(400)));
    r = run_fn(PAIR103_SHOT_MAIN, S, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(S).handler(), OBJ_DYING1);
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());

    // Terrain is still on from the cell cases, but the cell left in the map starts at y 136. This
    // shot moves to (97, 122) and tests (105, 130), so zero hit points are what end it.
    put_obj(hm, 9, 3, GameObj(shot).hp(0));
    r = run_fn(PAIR103_SHOT_MAIN, S, &in);
    ASSERT_TRUE(r.done());
    ASSERT_EQ(live(9, IMPACT_SCROLLED).size(), 1u);
    // d0 comes back with the address of the effect record just made.
    EXPECT_EQ(r.regs.d[0], live(9, IMPACT_SCROLLED)[0]);

    // Cleared with hit points left: the same end effect.
    pool_all_free(hm);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    put_obj(hm, 9, 3, GameObj(shot));
    r = run_fn(PAIR103_SHOT_MAIN, S, &in);
    hm.put8(RAM_GAME_FLAGS, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(S).handler(), OBJ_DYING1);
    ASSERT_EQ(live(9, IMPACT_SCROLLED).size(), 1u);
    EXPECT_EQ(r.regs.d[0], live(9, IMPACT_SCROLLED)[0]);

    // The vortex pulls it in before anything else, even at 0 hit points: no end effect.
    pool_all_free(hm);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    // x and y are set directly because the pull comes before the step that would fill them from
    // pos_x and pos_y.
    put_obj(hm, 9, 3, GameObj(shot).hp(0).x(fix(100)).y(fix(120)));
    r = run_fn(PAIR103_SHOT_MAIN, S, &in);
    hm.put8(RAM_BOMB_STATE, 0);
    ASSERT_TRUE(r.done());
    // Either state is accepted, since the pull may still be going on or may already have reached
    // its end after one run.
    EXPECT_TRUE(obj(S).handler() == COLL_STATE_VORTEX || obj(S).handler() == COLL_STATE_VORTEX_END);
    EXPECT_TRUE(live(9, IMPACT_SCROLLED).empty());
}

// ---- type 105 ----------------------------------------------------------------------

class Pair105 : public Pairs {
protected:
    // The body's counter is left at 31, so its next run reaches 32 and enters phase 1. The
    // register check sits in here, so it is repeated for each pair a test builds.
    void start_pair() {
        pool_all_free(hm);
        put_obj(hm, 5, 0, body(BODY105, 1).counter(31).param(0x12345678));
        put_obj(hm, 5, 1, GameObj{}.handler(GUN105_START).parent(BODY).flags(0).coll_flags(0x06));
        native_regs_t in;
        const RowResult r = run_fn(GUN105_START, GUN, &in);
        ASSERT_TRUE(r.done());
        // START changes just the low word of d0, to the attribute of the gun's look, and keeps the
        // high word it was called with.
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = (in.d[0] & 0xFFFF0000) | 0x0B02;  // 109 degrees: entry 2
        want.a[1] = BODY;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
};

TEST_F(Pair105, TheGunStartsOnItsBodyAtNinetyNineteenAndComesOnScreenBeforeAiming) {
    start_pair();
    GameObj g = obj(GUN);
    EXPECT_EQ(g.handler(), PAIR105_GUN_MAIN);
    // The gun moves its body link from parent to param, because from now on parent holds the gun's
    // own angle as 16.16 degrees: 0x006D0000 is 109.0. Code that looks for the body after START
    // must read param.
    EXPECT_EQ(g.param(), BODY);
    EXPECT_EQ(g.parent(), 0x006D0000u);
    EXPECT_EQ(g.speed(), 109);
    EXPECT_EQ(g.frame(), frame(32));
    // START puts the gun exactly on the body; the phase offset is first added by the gun's main
    // run.
    EXPECT_EQ(g.x(), fix(150));
    EXPECT_EQ(g.flags() & OBJ_WAIT_ONSCREEN, OBJ_WAIT_ONSCREEN);
    EXPECT_EQ(g.coll_flags(), 0x00) << "the mover's 0x02 with bit 1 cleared: takes damage";
    EXPECT_EQ(sub(g), 0);

    // The body's counter passes 32: phase 1, and the gun takes phase 1's offset; the ground
    // scrolls on both axes and the gun follows the body.
    constexpr int32_t SX = 0x00030000, SY = -0x00018000;
    hm.put32(RAM_SCROLL_VEL, uint32_t(SX));
    hm.put32(RAM_SCROLL_VEL_Y, uint32_t(SY));
    ASSERT_TRUE(run_fn(BODY105, BODY).done());
    EXPECT_EQ(obj(BODY).x(), fix(150) - SX);
    EXPECT_EQ(obj(BODY).y(), fix(80) - SY);
    EXPECT_EQ(obj(BODY).colour(), 0x1C);
    // The phase is the counter divided by 32, modulo 4, and is kept in aux, where the gun picks up
    // its offset: 32 / 32 = 1.
    EXPECT_EQ(obj(BODY).counter(), 32);
    EXPECT_EQ(obj(BODY).aux(), 1);
    EXPECT_EQ(obj(BODY).frame(), frame(11));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    native_regs_t in;
    const RowResult r = run_fn(PAIR105_GUN_MAIN, GUN, &in);
    ASSERT_TRUE(r.done());
    // The gun's place is the body's scrolled place plus phase 1's offset: 150 - 3 + 4 = 151 and 80
    // + 1.5 - 8 = 73.5.
    EXPECT_EQ(obj(GUN).x(), fix(150 + 4) - SX);
    EXPECT_EQ(obj(GUN).y(), fix(80 - 8) - SY);
    EXPECT_EQ(sub(obj(GUN)), 1) << "on screen: armed";
    EXPECT_EQ(obj(GUN).flags(), OBJ_STEP_DONE | OBJ_OFFSCREEN_CHECK) << "armed, and tested for leaving from now on";
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{tile(32), tile(11)}));
    EXPECT_EQ(r.regs.a[0], BODY);
    EXPECT_EQ(r.regs.d[0], 147u << 16 | 0x0B1C) << "the body's draw image: phase 1's flip over attribute 5";
    // Each one-tile sprite moves the pointer on by 16, so 32 accounts for the gun and the body
    // drawn after it.
    EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 32);

    // Phases of 32 frames over a byte counter: 0x60 is phase 3, 0xC0 phase 2 (its top bit
    // masked off), and 0xFF wraps to 0, phase 0; the gun takes each phase's offset.
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    for (const auto& [before, phase] : {std::pair{uint8_t(0x5F), 3u}, {uint8_t(0xBF), 2u}, {uint8_t(0xFF), 0u}}) {
        SCOPED_TRACE(int(before));
        put_obj(hm, 5, 0, obj(BODY).counter(before).x(fix(150)).y(fix(80)));
        ASSERT_TRUE(run_fn(BODY105, BODY).done());
        EXPECT_EQ(obj(BODY).counter(), uint8_t(before + 1));
        EXPECT_EQ(obj(BODY).aux(), phase);
        EXPECT_EQ(obj(BODY).frame(), frame(10 + phase));
        ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done());
        EXPECT_EQ(obj(GUN).x(), fix(150 + 3 + int32_t(phase)));
        EXPECT_EQ(obj(GUN).y(), fix(80 - 7 - int32_t(phase)));
    }
}

TEST_F(Pair105, FiringHoldsTheBodyAndTheCoolDownCountsTenUndisturbed) {
    start_pair();
    // The firing animation of the gun angle's direction, whatever the byte after the delay
    // (the top of the hit points) holds.
    for (uint32_t k = 0; k < 4; k++) put_behaviour(hm, ANIMS + 0x40 * k, {{1, 0x16, frame(5), 0xFFFF0000}});
    // These angles stand on both sides of two direction borders: 44 gives table 0, 45 gives 1, 134
    // gives 2 and 135 gives 3. The half degree in the low word must not round 44.5 up into the
    // next direction.
    for (const uint32_t angle : {44u, 45u, 134u, 135u}) {
        put_obj(hm, 5, 1, obj(GUN).timer_byte(1).aux(1).hp(0x01020000).parent(angle << 16 | 0x8000));
        ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done()) << angle;
        EXPECT_EQ(sub(obj(GUN)), 2) << angle;
        EXPECT_EQ(obj(GUN).behaviour(), ANIMS + 0x40 * (angle / 45)) << angle;
    }
    start_pair();
    put_obj(hm, 5, 0, obj(BODY).timer_byte(1));
    // Table 2 is rewritten so that its first entry wants a shot at heading 45 and its second has a
    // negative fire point, which releases the body.
    put_behaviour(hm, ANIMS + 0x40 * 2, {{1, 0x16, frame(5), uint32_t(45) << 16}, {1, 0x17, frame(6), 0xFFFF0000}});
    put_obj(hm, 5, 1, obj(GUN).timer_byte(1).aux(1).flags(OBJ_OFFSCREEN_CHECK));
    ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done());
    EXPECT_EQ(sub(obj(GUN)), 2);
    EXPECT_EQ(obj(GUN).behaviour(), ANIMS + 0x40 * 2) << "the firing animation of its direction";
    // The first entry lasts one frame, so this run steps on to the second.
    ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done());
    EXPECT_EQ(sub(obj(BODY)), 1) << "a negative fire point frees the body";
    put_obj(hm, 5, 1, obj(GUN).behaviour(ANIMS + 0x40 * 2 - 12 + 12).behaviour_timer(0).fire_point(uint32_t(45) << 16));
    // The gun now stands on the first entry with two frames left. The run therefore stays on that
    // entry, and the fire point written here is the one that counts.
    put_obj(hm, 5, 1, obj(GUN).fire_point(uint32_t(45) << 16).behaviour_timer(2));
    ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done());
    ASSERT_EQ(live(9, SHOT_STATE_LAUNCHED_SCROLLED).size(), 1u);
    const GameObj s = obj(live(9, SHOT_STATE_LAUNCHED_SCROLLED)[0]);
    EXPECT_EQ(s.x(), obj(GUN).x() + fix(53));
    EXPECT_EQ(s.y(), obj(GUN).y() + fix(37));
    // A fire point that is not negative carries the shot's heading in its high word.
    EXPECT_EQ(s.heading() >> 16, 45);
    EXPECT_EQ(hm.ram16(live(9, SHOT_STATE_LAUNCHED_SCROLLED)[0] + 16), 27);
    // Firing puts the body in sub-state 2, which stops its animation until the gun sets it back to
    // 1.
    EXPECT_EQ(sub(obj(BODY)), 2) << "held";
    {
        // Group 9 full: the shot goes to group 10.
        const GameObj firing = obj(GUN), held = obj(BODY);
        const uint32_t free9 = hm.ram32(OBJ_FREE_BITS + 4 * 9);
        fill_group(9);
        put_obj(hm, 5, 1, GameObj(firing).behaviour(ANIMS + 0x40 * 2).behaviour_timer(2).fire_point(uint32_t(45) << 16));
        ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done());
        ASSERT_EQ(live(10, SHOT_STATE_LAUNCHED_SCROLLED).size(), 1u);
        EXPECT_EQ(obj(live(10, SHOT_STATE_LAUNCHED_SCROLLED)[0]).heading() >> 16, 45);
        obj_set_free(hm, 10, 0, true);
        hm.put32(OBJ_FREE_BITS + 4 * 9, free9);
        put_obj(hm, 5, 1, firing);
        put_obj(hm, 5, 0, held);
    }
    // The counter drives the phase, and the phase drives the gun's offset, so a held body also
    // keeps its gun from shifting while it fires.
    const uint8_t counter = obj(BODY).counter();
    ASSERT_TRUE(run_fn(BODY105, BODY).done());
    EXPECT_EQ(obj(BODY).counter(), counter) << "a held body does not animate";

    // The table runs out: the cool-down, which the aim does not reset.
    put_obj(hm, 5, 1, obj(GUN).behaviour_timer(1).behaviour(ANIMS + 0x40 * 2 + 12));
    ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done());
    // Sub-state 3 is the cool-down. Entering it frees the body in the same run.
    EXPECT_EQ(sub(obj(GUN)), 3);
    EXPECT_EQ(obj(GUN).aux(), 10);
    EXPECT_EQ(sub(obj(BODY)), 1);
    // The hit points directly follow the count byte in the record, so a count done on a word would
    // show up here.
    const int32_t hp = obj(GUN).hp();
    // Nine runs take the count from 10 to 1; the tenth, after the loop, brings it to 0 and returns
    // the gun to sub-state 1.
    for (int f = 9; f >= 1; f--) {
        ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done());
        EXPECT_EQ(obj(GUN).aux(), f);
        EXPECT_EQ(sub(obj(GUN)), 3);
        EXPECT_EQ(obj(GUN).hp(), hp) << "the count is a byte";
        // The expected frame is worked out from the angle the gun has now, as it may turn into
        // another 45-degree sector during the count.
        EXPECT_EQ(obj(GUN).frame(), frame(30 + (uint32_t(obj(GUN).parent()) >> 16) / 45)) << "the turned gun's frame";
    }
    // In sub-state 1 a pending delay stops the aim, but in the cool-down the same byte is in use
    // and the aim goes on. The angle must therefore have moved off its starting value.
    EXPECT_NE(obj(GUN).speed(), 109) << "the aim angle still follows the player";
    ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done());
    EXPECT_EQ(sub(obj(GUN)), 1);
}

TEST_F(Pair105, TheGunWaitsAimsOnlyWithNoDelayAndEndsFiringWhenAShotFindsNoRoom) {
    // Not yet on screen: it stays waiting, and is drawn on its body.
    start_pair();
    // Only the body is moved: the gun takes its place from the body before its own on-screen test,
    // so it ends up outside as well.
    put_obj(hm, 5, 0, obj(BODY).x(fix(1000)));
    ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done());
    EXPECT_EQ(sub(obj(GUN)), 0);
    EXPECT_EQ(obj(GUN).flags() & OBJ_WAIT_ONSCREEN, OBJ_WAIT_ONSCREEN);

    // A delay pending: no aim, the delay counts on; nobody to aim at: no count from 0.
    const struct {
        uint8_t delay;
        bool in_play;
        uint8_t delay_after;
        bool aims;
    } aims[] = {{2, true, 1, false}, {0, false, 0, false}, {0, true, 0, true}};
    for (const auto& k : aims) {
        SCOPED_TRACE(testing::Message() << int(k.delay) << " " << k.in_play);
        start_pair();
        // Lives of -1 stand for a player who is not in play. The position is given because the aim
        // depends on it.
        put_player(hm, 0, PlayerRec{}.lives(k.in_play ? 2 : -1).pixel_x(100).pixel_y(150).score(0));
        put_obj(hm, 5, 1, obj(GUN).timer_byte(1).aux(k.delay).flags(OBJ_OFFSCREEN_CHECK));
        ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done());
        EXPECT_EQ(sub(obj(GUN)), 1);
        EXPECT_EQ(obj(GUN).aux(), k.delay_after);
        // 109 is the angle START leaves behind, so any other value means that the gun has aimed.
        EXPECT_EQ(obj(GUN).speed() != 109, k.aims);
    }

    // Firing with groups 9 and 10 full: no shot, and the cool-down starts at once.
    start_pair();
    put_behaviour(hm, ANIMS, {{2, 0x16, frame(5), uint32_t(45) << 16}, {1, 0x17, frame(6), 0xFFFF0000}});
    // The body starts out held, so finding it in sub-state 1 afterwards shows that the failed shot
    // released it.
    put_obj(hm, 5, 0, obj(BODY).timer_byte(2));
    // Two frames are left on an entry that wants a shot, so the run stays there and tries to
    // spawn. Without room it must not wait for the table to run out.
    put_obj(hm, 5, 1, obj(GUN).timer_byte(2).behaviour(ANIMS).behaviour_timer(2).fire_point(uint32_t(45) << 16)
                          .flags(OBJ_OFFSCREEN_CHECK));
    fill_group(9);
    fill_group(10);
    ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done());
    EXPECT_EQ(sub(obj(GUN)), 3);
    EXPECT_EQ(obj(GUN).aux(), 10);
    EXPECT_EQ(sub(obj(BODY)), 1);
    EXPECT_EQ(obj(GUN).frame(), frame(32)) << "the frame of its angle, 109";

    // Above 3 it has no work: it only registers and draws, its body after it.
    start_pair();
    put_obj(hm, 5, 1, obj(GUN).timer_byte(4).flags(OBJ_OFFSCREEN_CHECK));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    put_coll_list(hm, COLL_HAZARDS, {});
    ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done());
    EXPECT_EQ(sub(obj(GUN)), 4);
    // The body has not run in this case, so a single entry shows that the gun registers itself and
    // leaves the body out.
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{GUN});
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{tile(32), tile(21)}));
}

TEST_F(Pair105, EndsOfThePair) {
    // In each case the pair must end together within two frames, with one payment and one
    // explosion at the most, whichever side goes first.
    struct Case {
        const char* what;
        // Hit points are raw 16.16 longs. The case with 0x80000000 uses the most negative one,
        // where negating it or taking 1 off would overflow.
        int32_t body_hp, gun_hp;
        int16_t gun_x;
        uint32_t points;
        bool blast;
        bool clear_all = false;
    } cases[] = {
        {"gun destroyed", fix(3), 0, 150, 300, true},
        {"body destroyed", 0, fix(2), 150, 300, true},
        {"body far below zero", int32_t(0x80000000), fix(2), 150, 300, true},
        {"gun off screen", fix(3), fix(2), 400, 0, false},
        {"cleared: the body goes, its gun explodes", fix(3), fix(2), 150, 0, true, true},
    };
    for (const Case& k : cases) {
        start_pair();
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        // The case's gun_x goes into the body's x, since the gun is placed on its body. Body and
        // gun both carry a hit by player 0, so a double payment would show as 600 instead of 300.
        put_obj(hm, 5, 0, obj(BODY).hp(k.body_hp).hit_by(2).hit_partner(PLAYER_RECS[0]).x(fix(k.gun_x)));
        put_obj(hm, 5, 1, obj(GUN).hp(k.gun_hp).hit_by(2).hit_partner(PLAYER_RECS[0]).flags(OBJ_OFFSCREEN_CHECK));
        // Body, then gun, for two frames.
        for (int f = 0; f < 2; f++) {
            // A side that has ended has another handler, and running its old row on that record
            // would not be what the game does. The second frame gives the gun or body that is left
            // the chance to notice.
            if (hm.ram32(BODY) == BODY105) { ASSERT_TRUE(run_fn(BODY105, BODY).done()) << k.what; }
            if (hm.ram32(GUN) == PAIR105_GUN_MAIN) { ASSERT_TRUE(run_fn(PAIR105_GUN_MAIN, GUN).done()) << k.what; }
        }
        EXPECT_EQ(hm.ram32(BODY), OBJ_DYING1) << k.what;
        EXPECT_EQ(hm.ram32(GUN), OBJ_DYING1) << k.what;
        EXPECT_EQ(score(0), k.points) << k.what;
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_SMALL_BURST_SCROLLED);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u) << k.what << ": never two explosions";
        if (k.blast) {
            // The explosion is placed from the gun, 46 right and 37 down, even when it was the
            // body that was destroyed.
            EXPECT_EQ(obj(blasts[0]).x() - obj(GUN).x(), fix(46)) << k.what;
            EXPECT_EQ(obj(blasts[0]).y() - obj(GUN).y(), fix(37)) << k.what;
        }
    }
    hm.put8(RAM_GAME_FLAGS, 0);
}

TEST_F(Pair105, TheVortexCatchesTheBodyOnlyAfterItRegistered) {
    start_pair();
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    put_player(hm, 1, PlayerRec{}.lives(2).score(0));
    native_regs_t in;
    const RowResult r = run_fn(BODY105, BODY, &in);
    ASSERT_TRUE(r.done());
    // The body is in the hazard list although it is caught in the same run, so the registration
    // comes before the vortex test.
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{BODY});
    EXPECT_EQ(sub(obj(BODY)), 0);
    EXPECT_EQ(obj(BODY).frame(), 0x05DA8Cu) << "pulled in showing its caught frame";
    EXPECT_EQ(score(1), 300u);
    EXPECT_EQ(r.regs.d[0], 300u);

    // Only a body with x in -10..284 is caught.
    for (const auto& [x, caught] : {std::pair{int16_t(-10), true}, {int16_t(-11), false}, {int16_t(284), true},
                                    {int16_t(285), false}}) {
        start_pair();
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        put_obj(hm, 5, 0, obj(BODY).x(fix(x)));
        ASSERT_TRUE(run_fn(BODY105, BODY).done()) << x;
        // A body outside the range goes on in sub-state 1 and pays nothing, while a caught one
        // drops to 0 and pays 300.
        EXPECT_EQ(sub(obj(BODY)), caught ? 0 : 1) << x;
        EXPECT_EQ(score(1), caught ? 300u : 0u) << x;
    }

    // It is pulled in from 5 pixels left of and 3 below where it stood, fractions kept. With
    // the vortex wider than its distance the pull ends at once, at the centre of its one-tile
    // sprite: one pixel right and down at zoom 0xFF.
    start_pair();
    // The largest positive word makes the radius exceed any distance on the screen, so the pull
    // ends in its first run and leaves a position that can be calculated.
    hm.put16(RAM_VORTEX_RADIUS, 0x7FFF);
    put_obj(hm, 5, 0, obj(BODY).x(0x00968000).y(0x00504000).zoom_y(0xFF).zoom_x(0xFF));
    ASSERT_TRUE(run_fn(BODY105, BODY).done());
    EXPECT_EQ(obj(BODY).handler(), COLL_STATE_VORTEX_END);
    // 0x00968000 is 150.5, and 150.5 - 5 + 1 = 146.5, which is 0x00928000. In the same way y goes
    // from 80.25 to 80.25 + 3 + 1 = 84.25.
    EXPECT_EQ(obj(BODY).x(), 0x00928000);
    EXPECT_EQ(obj(BODY).y(), 0x00544000);
}

// ---- the table ---------------------------------------------------------------------

TEST(BodyGunPairRows, NineRowsOfStageEnemiesOne) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    // The two lists follow the way the rows are called above: these three through run_obj, the
    // others through run_fn. Their descriptions differ in form accordingly.
    const uint32_t objs[] = {PAIR103_BODY_MAIN, GUN103_START, PAIR103_GUN_MAIN};
    const uint32_t fns[] = {SHOOTER, SHOT_START, PAIR103_SHOT_MAIN, BODY105, GUN105_START, PAIR105_GUN_MAIN};
    auto check = [&](uint32_t a, const std::string& desc) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        // The subsystem list runs parallel to the rows, so the position of the row found is also
        // the index of its subsystem.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 7u) << hex(a);
        EXPECT_EQ(std::string(it->desc), desc);
    };
    for (const uint32_t a : objs) check(a, "Obj 0x" + hex(a).substr(2));
    for (const uint32_t a : fns) check(a, "Fn 0x" + hex(a).substr(2) + " auto");
}

}  // namespace

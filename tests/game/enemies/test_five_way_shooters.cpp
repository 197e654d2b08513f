// The type-32 formation of five-way shooters through its rows: the leader's
// spacing and placement, the member's start on one of four scripts, its ends
// (vortex, fan and explosion, escape), its animation requests and its gun.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/obj_0F4D52.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"

namespace {

using namespace tq_test;

constexpr uint32_t LEAD = 0x0F4D52;
// Sub-states 2, 3 and 4 of a member ask for these three tables in this order, so a sub-state `n`
// selects entry `n - 2`. A member that has just started uses the first one.
constexpr uint32_t ANIM_REQUESTS[] = {0x0F53F6, 0x0F544A, 0x0F549E};
constexpr uint32_t FRAMES = 0x0E0000, SCRIPT_AREA = 0x0E0800;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint32_t script(uint32_t k) { return SCRIPT_AREA + 0x40 * k; }

constexpr uint32_t LEADER = obj_addr(7, 0), MEMBER = obj_addr(5, 0);
constexpr uint32_t GUN_DATA = 0x00120000;  // a data long whose high word allows animation changes

class FiveWay : public GroundTest {
protected:
    // Lays out the ROM data that the rows read: 16 drawable frames, one mover record, four scripts
    // and three behaviour tables. The aim fire point (6, 4) puts the aim of a member at (150, 90)
    // at (156, 94).
    FiveWay() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), uint16_t(0x100 + i));
        // The aim fire point differs from any behaviour data so a missing swap shows.
        hm.poke_rom16(FIVE_WAY_AIM_FIRE_POINT, 6);
        hm.poke_rom16(FIVE_WAY_AIM_FIRE_POINT + 2, 4);
        // Bias 100 plus 200 makes a chance of 300, above any one-byte draw, so a gun that is ready
        // to aim does not depend on luck. The other table would give -900 as a signed sum, so a
        // read from the wrong table shows up as a missing shot.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(200); });
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(-1000); });
        // The low byte of `fire_delay`, 3, is what the gun reloads into `aux`; the high byte is a
        // different number so that taking the wrong byte shows.
        put_mover(hm, ROM_SHOOTER_RECORD, {.hp = 6, .fire_bias = 100, .fire_delay = 0x0903});
        for (uint32_t k = 0; k < 4; k++) {
            hm.poke_rom32(ROM_SHOOTER_SCRIPTS + 4 * k, script(k));
            // Each script waits for thousands of frames, so a member holds its position during a
            // test and the expected coordinates stay fixed. The counts differ by script.
            put_script(hm, script(k), {{OP_WAIT, frames_operand(uint16_t(4000 + k))}});
        }
        for (uint32_t k = 0; k < 3; k++)
            put_behaviour(hm, ANIM_REQUESTS[k], {{9, uint16_t(0x21 + k), frame(1 + k), GUN_DATA + k}}, 0);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
        hm.put32(RAM_SCROLL_VEL, 0x00024000);  // the x scroll, which the members do not follow
    }
    // The leader keeps the number of members still outstanding in `player_index`, and bit 0 of its
    // flags records that one escaped, which cancels the group's bonus.
    void leader(uint8_t members, uint8_t flags = 0) {
        put_obj(hm, 7, 0, GameObj{}.handler(LEAD).player_index(members).flags(flags).x(fix(200)).y(fix(100)));
    }
    // `sub` goes into the timer's high byte, the sub-state that picks the member's behaviour this
    // frame. The direction and speed sit in the high words of `heading` and `move_speed`, here 180
    // and 7.
    GameObj member(uint8_t sub, int16_t x = 150, int16_t y = 90) const {
        return formation_member(FIVE_WAY_MEMBER_MAIN, LEADER, x, y, frame(1), GUN_DATA, ANIM_REQUESTS[0])
            .timer_byte(sub)
            .flags(0)  // armed, not watched for leaving
            .move_op(OP_WAIT)
            .move_count(4000)
            .heading(int32_t(0x00B40000))
            .move_speed(0x00070000);
    }
    uint8_t count() const { return obj(LEADER).player_index(); }
    RowResult call(uint32_t row, uint32_t a = MEMBER) { return run_obj(row, a); }
};

TEST_F(FiveWay, TheLeaderReleasesAMemberEveryFortyFramesScatteredAndTheLastCarriesItsItem) {
    // `aux` is the countdown to the next release, so 1 releases on the first call. The fraction
    // 0x1234 in x shows that the whole long is copied to the member and not just its pixel word.
    put_obj(hm, 7, 0, GameObj{}.handler(LEAD).counter(3).player_index(3).aux(1).x(0x00C81234).y(fix(100)).item(4));
    // 0x2CCD * 5 + 1 is 0xE002 in 16 bits, so the draw is 0xE0. Masked with 0x3F it is 32, and
    // less 32 the scatter is 0. Without the mask the member would be 192 pixels lower.
    hm.put16(RAM_RNG3_SEED, 0x2CCD);  // the first draw is 0xE0: bits 5 to 7 set
    std::vector<int> spawn_frames;
    // The members stay in their start state because their own row is not called, so a growing
    // count marks each release. Ninety calls run past the third release at 81 and would expose a
    // fourth.
    for (int n = 1; n <= 90; n++) {
        const size_t before = live(5, FIVE_WAY_MEMBER_START).size();
        ASSERT_TRUE(call(LEAD, LEADER).done()) << n;
        if (live(5, FIVE_WAY_MEMBER_START).size() > before) spawn_frames.push_back(n);
    }
    EXPECT_EQ(spawn_frames, (std::vector<int>{1, 41, 81}));
    const uint16_t s1 = uint16_t(0x2CCD * 5 + 1);
    const GameObj first = obj(MEMBER);
    EXPECT_EQ(first.x(), 0x00C81234);
    EXPECT_EQ(first.pixel_y(), 100 + ((s1 >> 8) & 0x3F) - 32);
    const std::vector<uint32_t> members = live(5, FIVE_WAY_MEMBER_START);
    ASSERT_EQ(members.size(), 3u);
    for (const uint32_t m : members) EXPECT_EQ(obj(m).item(), m == members.back() ? 4 : 0);

    // No record: the member is lost from the count; no member left ends the leader.
    put_obj(hm, 7, 0, GameObj{}.handler(LEAD).counter(1).player_index(2).aux(1));
    // With both member groups full the release fails, yet the leader's count still drops from 2 to
    // 1. Were it left at 2, the leader would wait for a member that never existed.
    fill_group(5);
    fill_group(6);
    ASSERT_TRUE(call(LEAD, LEADER).done());
    EXPECT_EQ(count(), 1);
    put_obj(hm, 7, 0, GameObj{}.handler(LEAD).player_index(0));
    ASSERT_TRUE(call(LEAD, LEADER).done());
    EXPECT_EQ(obj(LEADER).handler(), OBJ_DYING1);
}

TEST_F(FiveWay, AMemberFlashesWhileHit) {
    leader(3);
    // A cooldown of 5 keeps the gun silent for the first four calls, so a shot does not disturb
    // the flash check in those frames.
    expect_hit_flash(hm, [this](uint32_t r, uint32_t a) { return call(r, a); }, FIVE_WAY_MEMBER_MAIN, 5, 0,
                     member(1).aux(5).base_colour(0x2C));
    EXPECT_EQ(obj(MEMBER).pos_x(), fix(150)) << "the x scroll does not carry it";
}

// With the first group of each pair full, members, shots, the fan and the
// explosion go to the second.
TEST_F(FiveWay, SpawnsSpillIntoTheNextGroup) {
    fill_group(5);
    // Only group 5 is full here, so the release must try group 6 next and still set the position
    // on the record found there.
    put_obj(hm, 7, 0, GameObj{}.handler(LEAD).counter(2).player_index(2).aux(1).x(fix(200)).y(fix(100)));
    ASSERT_TRUE(call(LEAD, LEADER).done());
    ASSERT_EQ(live(6, FIVE_WAY_MEMBER_START).size(), 1u);
    EXPECT_EQ(obj(live(6, FIVE_WAY_MEMBER_START)[0]).x(), fix(200));

    pool_all_free(hm);
    fill_group(9);
    leader(3);
    put_obj(hm, 5, 0, member(1).aux(0));
    ASSERT_TRUE(call(FIVE_WAY_MEMBER_MAIN).done());
    ASSERT_EQ(live(10, SHOT_STATE_LAUNCHED).size(), 1u);
    EXPECT_EQ(obj(live(10, SHOT_STATE_LAUNCHED)[0]).x(), fix(150 + 24));

    pool_all_free(hm);
    // Groups 9 and 3 are both full while 10 and 4 are empty, so one destruction proves both
    // fallbacks: five shots land in group 10 and the explosion in group 4, at the offset (24, 16).
    fill_group(9);
    fill_group(3);
    leader(3);
    put_obj(hm, 5, 0, member(1).hp(0).item(0));
    ASSERT_TRUE(call(FIVE_WAY_MEMBER_MAIN).done());
    EXPECT_EQ(live(10, SHOT_STATE_FAN).size(), 5u);
    ASSERT_EQ(live(4, EXPL_STATE_DESTROYED_SPREAD).size(), 1u);
    EXPECT_EQ(obj(live(4, EXPL_STATE_DESTROYED_SPREAD)[0]).x(), fix(150 + 24));
    EXPECT_EQ(obj(live(4, EXPL_STATE_DESTROYED_SPREAD)[0]).y(), fix(90 + 16));
}

TEST_F(FiveWay, TheMemberStartsOnTheScriptItsRandomDrawPicks) {
    // The low two bits of the draw choose the script. These seeds draw 0x00, 0x5B, 0xB0, 0x55 and
    // 0xBA, giving scripts 0, 3, 0, 1 and 2, so all four are reached.
    for (const uint16_t seed : {0x0000, 0x1234, 0x2345, 0x7777, 0xBEEF}) {
        put_obj(hm, 5, 0, GameObj{}.handler(FIVE_WAY_MEMBER_START).item(3).coll_flags(0xFF).x(fix(9)).y(fix(7)));
        hm.put16(RAM_RNG3_SEED, seed);
        ASSERT_TRUE(call(FIVE_WAY_MEMBER_START).done());
        const uint16_t drawn = uint16_t(seed * 5 + 1) >> 8;
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.handler(), FIVE_WAY_MEMBER_MAIN);
        EXPECT_EQ(m.script(), script(drawn & 3)) << seed;
        EXPECT_EQ(m.hp(), fix(6));
        EXPECT_EQ(m.colour(), item_colour(3));
        EXPECT_EQ(m.base_colour(), item_colour(3));
        EXPECT_EQ(m.behaviour(), ANIM_REQUESTS[0]);
        EXPECT_EQ(m.fire_point(), GUN_DATA);
        EXPECT_EQ(m.coll_flags(), 0x06) << "a preferred homing target";
        EXPECT_EQ(m.pos_y(), fix(7));
    }
}

TEST_F(FiveWay, ADestroyedMemberFansFiveShotsAndExplodesOnlyWhenAllFound) {
    struct Case {
        const char* what;
        uint32_t free_shot_slots;  // in group 9; group 10 full
        uint8_t members, escaped;
        bool blast, popup;
    } cases[] = {
        {"room for all, not last", 5, 2, 0, true, false},
        {"room for all, last", 5, 1, 0, true, true},
        {"room for three", 3, 2, 0, false, false},
        {"last after an escape", 5, 1, 1, true, false},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        // The handlers are zeroed as well, so a fan shot left from the case before cannot be
        // counted as one of this case.
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) hm.put32(obj_addr(9, s), 0);
        fill_group(9, k.free_shot_slots);
        fill_group(10);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        leader(k.members, k.escaped);
        // `speed` holds the gun's aim angle, here 0x55, and `heading` holds 200. The explosion
        // must drift along 200, so a mix-up of the two fields would show.
        put_obj(hm, 5, 0,
                member(1).hp(0).item(6).hit_by(2).hit_partner(PLAYER_RECS[0]).speed(0x55).heading(int32_t(0x00C81111))
                    .move_speed(0x00071111));
        ASSERT_TRUE(call(FIVE_WAY_MEMBER_MAIN).done()) << k.what;
        // Destruction pays 4000 at once, and the last member adds 40000 with a popup unless the
        // leader carries the escape mark. The points do not depend on how many shots were found.
        EXPECT_EQ(score(0), k.popup ? 44000u : 4000u) << k.what;
        const std::vector<uint32_t> fan = live(9, SHOT_STATE_FAN);
        ASSERT_EQ(fan.size(), std::min<size_t>(5, k.free_shot_slots)) << k.what;
        for (size_t i = 0; i < fan.size(); i++) {
            const GameObj s = obj(fan[i]);
            // The five headings are 140, 160, 180, 200 and 220: centred on 180, although this
            // member flies at 200.
            EXPECT_EQ(s.heading() >> 16, 140 + 20 * int32_t(i)) << k.what;
            EXPECT_EQ(s.x(), fix(150 + 24));
            EXPECT_EQ(s.y(), fix(90 + 16));
            EXPECT_EQ(s.move_speed() >> 16, 7);
            EXPECT_EQ(s.param(), 0u);
        }
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_DESTROYED_SPREAD), popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u) << k.what;
        ASSERT_EQ(popups.size(), k.popup ? 1u : 0u) << k.what;
        if (k.blast) {
            EXPECT_EQ(obj(blasts[0]).x(), fix(174));
            EXPECT_EQ(obj(blasts[0]).y(), fix(106));
            EXPECT_EQ(obj(blasts[0]).heading() >> 16, 200) << "drifting on the member's way";
            EXPECT_EQ(obj(blasts[0]).move_speed() >> 16, 7);
        }
        ASSERT_EQ(items.size(), 1u) << k.what;
        // The item's parameter holds the item number in its low byte and leftover upper bytes from
        // the latest spawn: the popup if there is one, else the explosion. When the fan ran out of
        // records the failure value leaves 0xFFFFFF06.
        const uint32_t upper = k.popup ? popups[0] : k.blast ? blasts[0] : 0xFFFFFFFF;
        EXPECT_EQ(obj(items[0]).param(), (upper & 0xFFFFFF00) | 6) << k.what;
        EXPECT_EQ(count(), k.members - 1);
        EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1) << k.what;
    }
}

TEST_F(FiveWay, VortexClearAllAndEscapeEndTheMember) {
    struct Case {
        const char* what;
        bool vortex, clear_all;
        int16_t x;
        uint8_t flags, members;
        uint32_t scoring;
        bool blast, popup, escapes;
    } cases[] = {
        {"caught, not last", true, false, 150, 0, 2, 4000, false, false, false},
        {"caught, last", true, false, 150, 0, 1, 44000, false, true, false},
        {"cleared alive", false, true, 150, 0, 2, 0, true, false, false},
        {"leaves the screen", false, false, -65, OBJ_OFFSCREEN_CHECK, 2, 0, false, false, true},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        // Lives of -1 put player 2 out of play, and the vortex points are still expected in that
        // score.
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        leader(k.members);
        // Colour 0x40 stands for a member caught in mid-flash; the vortex has to put 0x33 back. At
        // x -65 the member leaves only because its flags ask for the off-screen check.
        put_obj(hm, 5, 0, member(1, k.x).flags(k.flags).colour(0x40));
        ASSERT_TRUE(call(FIVE_WAY_MEMBER_MAIN).done()) << k.what;
        EXPECT_EQ(score(1), k.scoring) << k.what;
        EXPECT_EQ(live(3, EXPL_STATE_DESTROYED_SPREAD).size(), k.blast ? 1u : 0u) << k.what;
        EXPECT_EQ(live(0, OBJ_STATE_SCORE_POPUP).size(), k.popup ? 1u : 0u) << k.what;
        EXPECT_TRUE(live(9, SHOT_STATE_FAN).empty()) << k.what << ": only destruction fans";
        EXPECT_EQ(count(), k.members - 1) << k.what;
        EXPECT_EQ(obj(LEADER).flags() & 1, k.escapes ? 1 : 0) << k.what;
        if (k.vortex) { EXPECT_EQ(obj(MEMBER).colour(), 0x33) << k.what; }
    }
}

TEST_F(FiveWay, AnimationRequestsChangeTheTableOnlyWhenTheEntryAllowsIt) {
    struct Case {
        uint8_t sub;
        uint32_t data;
        uint32_t behaviour_after;
        uint8_t sub_after;
    } cases[] = {
        {2, GUN_DATA, ANIM_REQUESTS[0], 1}, {3, GUN_DATA, ANIM_REQUESTS[1], 1}, {4, GUN_DATA, ANIM_REQUESTS[2], 1},
        {3, 0x0000FFFF, 0x0E0F00, 3},      {1, GUN_DATA, 0x0E0F00, 1},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        leader(2);
        // The starting table 0x0E0F00 is none of the three, so any change is visible. A data long
        // with a zero high word refuses the request, and the sub-state then stays at 3 to ask
        // again. The cooldown of 2 keeps the gun out of it.
        put_obj(hm, 5, 0, member(k.sub).fire_point(k.data).behaviour(0x0E0F00).aux(2));
        ASSERT_TRUE(call(FIVE_WAY_MEMBER_MAIN).done()) << int(k.sub);
        EXPECT_EQ(obj(MEMBER).behaviour(), k.behaviour_after) << int(k.sub);
        EXPECT_EQ(sub(obj(MEMBER)), k.sub_after) << int(k.sub);
    }
    put_obj(hm, 5, 0, member(5));
    EXPECT_TRUE(declined_clean(call(FIVE_WAY_MEMBER_MAIN)));
}

TEST_F(FiveWay, AWaitingMemberFliesOnlyOnceArmedOnScreen) {
    // The window's right edge lies between these two: 335 is inside and moves the member to
    // sub-state 1, while 336 leaves it waiting.
    for (const int16_t x : {336, 335}) {
        pool_all_free(hm);
        leader(2);
        put_obj(hm, 5, 0, member(0, x).flags(OBJ_WAIT_ONSCREEN));
        ASSERT_TRUE(call(FIVE_WAY_MEMBER_MAIN).done()) << x;
        EXPECT_EQ(sub(obj(MEMBER)), x == 335 ? 1 : 0) << x;
    }
}

TEST_F(FiveWay, TheGunAimsFromItsOwnFirePointAndCoolsDownBetweenShots) {
    // A cooldown of 0 or 1 aims in this frame and reloads 3; a higher one just drops by one.
    struct Case {
        uint8_t cool;
        bool aims;
        uint8_t cool_after;
    } cases[] = {{0, true, 3}, {1, true, 3}, {2, false, 1}, {3, false, 2}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        leader(2);
        hm.put16(RAM_RNG3_SEED, 0x1234);
        // A stale shown position: the frame shows the script's before the gun fires.
        put_obj(hm, 5, 0, member(1).aux(k.cool).speed(77).x(fix(1)).y(fix(1)));
        ASSERT_TRUE(call(FIVE_WAY_MEMBER_MAIN).done()) << int(k.cool);
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.aux(), k.cool_after) << int(k.cool);
        // The aim borrows `fire_point` for the gun's own offset. If it were not put back, the next
        // animation request would test the wrong long.
        EXPECT_EQ(m.fire_point(), GUN_DATA) << "restored after the aim";
        const std::vector<uint32_t> shots = live(9, SHOT_STATE_LAUNCHED);
        ASSERT_EQ(shots.size(), k.aims ? 1u : 0u) << int(k.cool);
        if (!k.aims) {
            EXPECT_EQ(uint16_t(m.speed()), 77);
            continue;
        }
        // From (156, 94) to the player's aim point (83, 165).
        const uint16_t angle = uint16_t(Angle360(&ctx, int16_t(156 - 83), int16_t(94 - 165)));
        EXPECT_EQ(uint16_t(m.speed()), angle);
        const GameObj s = obj(shots[0]);
        EXPECT_EQ(s.heading() >> 16, angle);
        // The shot leaves from the member's position plus (24, 16), not from the point (156, 94)
        // the angle was measured at.
        EXPECT_EQ(s.x(), fix(174));
        EXPECT_EQ(s.y(), fix(106));
        EXPECT_EQ(s.frame() >> 16, 0u);
    }
    // Fired at 3: skips two frames and aims in the third.
    pool_all_free(hm);
    leader(2);
    // Traced: 0 fires and loads 3, then 3 drops to 2, 2 drops to 1, and 1 fires again on the
    // fourth call.
    put_obj(hm, 5, 0, member(1).aux(0));
    std::vector<bool> fired;
    for (int n = 0; n < 4; n++) {
        const size_t before = live(9, SHOT_STATE_LAUNCHED).size();
        ASSERT_TRUE(call(FIVE_WAY_MEMBER_MAIN).done());
        fired.push_back(live(9, SHOT_STATE_LAUNCHED).size() > before);
    }
    EXPECT_EQ(fired, (std::vector<bool>{true, false, false, true}));
}

TEST(FiveWayRows, ThreeObjectRowsOfStageEnemiesTwo) { expect_obj_rows({LEAD, FIVE_WAY_MEMBER_START, FIVE_WAY_MEMBER_MAIN}, 8); }

}  // namespace

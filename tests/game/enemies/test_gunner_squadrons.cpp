// Gunner squadrons through their rows: the leaders, the starts, the type-24
// attack that holds the script still, family 1's height arming and unsigned
// loop offsets, family 2's bonus to the scoring player and the leader it
// leaves waiting, family 3's aim, frames by heading and declines, and the fan
// shooters.
#include <string>
#include <utility>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/obj_0F0788.h"
#include "game/enemies/stage_enemies_2/obj_0F0D7E.h"
#include "game/enemies/stage_enemies_2/obj_0F13F4.h"
#include "game/enemies/stage_enemies_2/obj_0F238A.h"
#include "game/enemies/stage_enemies_2/obj_0F40DE.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"

namespace {

using namespace tq_test;

constexpr uint32_t LEAD24 = 0x0F0788;
// Families 1 to 3 have two start rows each. The A and B rows of a family lead to the same main row
// and load the same hit points and collision flags; what tells them apart in the start test is the
// script, such as 0x0F107E against 0x0F1334 for family 1.
constexpr uint32_t LEAD1 = 0x0F0D7E, START1A = 0x0F0D8A, START1B = 0x0F131C;
constexpr uint32_t LEAD2 = 0x0F13F4, START2A = 0x0F1400, START2B = 0x0F1814;
constexpr uint32_t LEAD3 = 0x0F40DE, START3A = 0x0F40EA, START3B = 0x0F44B4;
constexpr uint32_t LEAD_FAN = 0x0F238A;



// Scratch ROM regions for the test data. The 32 frames of 8 bytes end at 0x0E0100, before
// FIRE_POINTS. Single tests also write at 0x0E0300, 0x0E0E40 and from 0x0E8000 on, so a region
// that grows must stay clear of those addresses too.
constexpr uint32_t FRAMES = 0x0E0000, FIRE_POINTS = 0x0E0200, ANIMS = 0x0E0400, SCRIPTS = 0x0E0C00;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
// A one-step animation takes 16 bytes: two words, two longs, then the end word and its loop
// offset. A spacing of 0x20 therefore keeps neighbours from overwriting each other.
constexpr uint32_t anim(uint32_t i) { return ANIMS + 0x20 * i; }
// Leader and member sit in different groups, so a test can fill group 5 or list its live objects
// without touching the leader in group 7.
constexpr uint32_t LEADER = obj_addr(7, 0), MEMBER = obj_addr(5, 0);

class Gunners : public GroundTest {
protected:
    // Each squadron gets its own hit points, 3 to 7, so the start test can tell which record a row
    // loaded. The values here are shared by the whole suite; a test that needs others pokes over
    // them after this has run.
    Gunners() {
        // Frame i carries tile 0x100 + i, which lets a test name the frame that was drawn from the
        // sprite list alone: frame 14 shows up as 0x10E.
        for (uint32_t i = 0; i < 32; i++) put_tile_frame(hm, frame(i), uint16_t(0x100 + i));
        // The ordinary fire point is (6, 3) and type 24's aim point (10, 12). They differ in both
        // axes so that an aim taken from one cannot pass for an aim taken from the other.
        hm.poke_rom16(FIRE_POINTS, 6);
        hm.poke_rom16(FIRE_POINTS + 2, 3);
        hm.poke_rom16(SQUAD24_AIM_FIRE_POINT, 10);
        hm.poke_rom16(SQUAD24_AIM_FIRE_POINT + 2, 12);
        // All 32 entries are equal, so the outcome does not depend on which of them a row looks
        // up.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(200); });
        // One word per degree, giving a byte offset into a table of four pointers. Integer
        // division makes the quadrants: heading 200 gives 200 / 90 = 2, offset 8, which is the
        // third pointer, anim(2).
        rom_words(hm, ROM_ANIM_DIR_OFFS, 360, [](uint32_t d) { return uint16_t(4 * (d / 90)); });
        // The low byte of fire_delay is the wait between aiming and shooting. It is counted once
        // on the frame that sets it, so 0x0903 leaves 2 in aux after the first call.
        put_mover(hm, SQUAD24_RECORD, {.hp = 3, .fire_bias = 100, .fire_delay = 0x0903});
        put_mover(hm, GUNNER1_RECORD, {.hp = 4, .fire_bias = 100, .fire_delay = 0x0902});
        put_mover(hm, ROM_MEMBER_RECORD, {.hp = 5});
        put_mover(hm, GUNNER3_RECORD, {.hp = 6, .fire_bias = 100, .fire_delay = 0x0902});
        put_mover(hm, FAN_RECORD, {.hp = 7});
        for (uint32_t k = 0; k < 4; k++) hm.poke_rom32(GUNNER1_DIRECTION_ANIMS + 4 * k, anim(k));
        // Each step lasts 9 frames, so a member whose animation advanced once shows 8 in its
        // behaviour timer. The scroll test relies on that difference.
        for (uint32_t i = 0; i < 4; i++) put_behaviour(hm, anim(i), {{9, uint16_t(0x30 + i), frame(i), FIRE_POINTS}}, 0);
        for (const uint32_t a : {SQUAD24_ANIM, SQUAD24_ANIM_ATTACK, ROM_MEMBER_TABLE, GUNNER2_ANIM_ARMED, FAN_ANIM, FAN_ANIM_FIRED})
            put_behaviour(hm, a, {{9, 0x50, frame(20), FIRE_POINTS}}, 0);
        // An entry of this table is 10 bytes: a flip word at +0, the frame pointer at +2 and the
        // fire point at +6. Only the first entry is filled here; the family 3 test fills all four
        // along with the offsets that choose among them.
        hm.poke_rom32(GUNNER3_FRAMES_BY_DIR + 2, frame(7));
        hm.poke_rom32(GUNNER3_FRAMES_BY_DIR + 6, FIRE_POINTS);
        // One wait of 4000 frames, far longer than the 30 or so calls a test makes, so the script
        // neither ends nor moves the member unless a test asks for another motion step.
        put_script(hm, SCRIPTS, {{OP_WAIT, frames_operand(4000)}});
        // With no scroll a member stays at the position it was given and the expected coordinates
        // can be written as plain sums. The test that sets a scroll puts it back to 0 before going
        // on.
        hm.put32(RAM_SCROLL_VEL_Y, 0);
    }
    // The count of members left is kept in player_index. The handler is LEAD1 for every family,
    // because the member tests never run the leader's row and only look at what the member writes
    // into the object.
    void leader(uint8_t members, uint8_t flags = 0) {
        put_obj(hm, 7, 0, GameObj{}.handler(LEAD1).player_index(members).flags(flags).x(fix(200)).y(fix(100)));
    }
    // Builds a member but does not store it; the caller chains its own changes and passes the
    // result to put_obj. The sub-state goes into the timer byte, and flags, counter and aux start
    // at 0 so that a test sets only what it is about. Motion is already inside the long wait. The
    // heading keeps whole degrees in its upper word, here 200, which falls in quadrant 2.
    GameObj member(uint32_t state, uint8_t sub, int16_t x = 150, int16_t y = 90) const {
        return formation_member(state, LEADER, x, y, frame(1), FIRE_POINTS, anim(0))
            .timer_byte(sub)
            .flags(0)
            .counter(0)
            .player_index(0)
            .aux(0)
            .script(SCRIPTS)
            .move_op(OP_WAIT)
            .move_count(4000)
            .heading(int32_t(200u << 16));
    }
    uint8_t count() const { return obj(LEADER).player_index(); }
    // One call is one frame of one row. Nothing else runs in between, so the leader, shots and
    // explosions stay exactly as the member's row left them.
    RowResult call(uint32_t row, uint32_t a = MEMBER) { return run_obj(row, a); }
};

// ---- leaders and starts ----------------------------------------------------------------------

TEST_F(Gunners, LeadersSpawnPlaceAndSpaceTheirMembersOrOnlyWaitForThem) {
    // Type 24: every 25 frames, y scattered by up to 32 pixels.
    put_obj(hm, 7, 0, GameObj{}.handler(LEAD24).counter(2).player_index(2).aux(1).x(fix(200)).y(fix(100)).item(4));
    // The draw is seed * 5 + 1, upper byte: 0x2CCD * 5 + 1 = 0xE002, giving 0xE0. Masked with 0x3F
    // that is 32, and 32 - 32 leaves y at 100. Without the mask, 224 - 32 would put the member at
    // 292, so this seed shows that the upper two bits are dropped.
    hm.put16(RAM_RNG3_SEED, 0x2CCD);  // draws 0xE0: bits 5 to 7 set
    // The leader was given aux 1, so the spawn falls due on this very call, after which aux is
    // loaded with the full 25 frames.
    ASSERT_TRUE(call(LEAD24, LEADER).done());
    EXPECT_EQ(obj(MEMBER).handler(), SQUAD24_MEMBER_START);
    EXPECT_EQ(obj(MEMBER).x(), fix(200));
    EXPECT_EQ(obj(MEMBER).pixel_y(), 100 + int((uint16_t(0x2CCD * 5 + 1) >> 8) & 0x3F) - 32);
    EXPECT_EQ(obj(LEADER).aux(), 25);

    // Fan shooters: from the leader's spawn point, 40 right and +84 down each, with its script.
    pool_all_free(hm);
    // The position is given in pos_x and pos_y only, while x and y are not set, so members at 60
    // and 70 must have been placed from the carried position.
    put_obj(hm, 7, 0,
            GameObj{}.handler(LEAD_FAN).counter(2).player_index(2).aux(1).param(SCRIPTS).pos_x(fix(60)).pos_y(fix(70))
                .item(4).world_pixel_y(-12));
    // With aux at 1 the first member appears on the first call. The other twenty calls let the
    // second fall due, which lands in the next slot of group 5.
    for (int n = 0; n < 21; n++) ASSERT_TRUE(call(LEAD_FAN, LEADER).done());
    const GameObj a = obj(MEMBER), b = obj(obj_addr(5, 1));
    EXPECT_EQ(a.handler(), FAN_MEMBER_START);
    EXPECT_EQ(a.x(), fix(60));
    EXPECT_EQ(a.y(), fix(70));
    EXPECT_EQ(a.frame(), SCRIPTS) << "the script handed over in +16";
    EXPECT_EQ(a.item(), 0);
    EXPECT_EQ(b.x(), fix(100));
    EXPECT_EQ(b.y(), fix(58));
    EXPECT_EQ(b.item(), 4) << "the last spawn carries the leader's item";

    // Waiting leaders end at a member count of 0 and ignore the clear-all flag.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    // Each waiting leader runs with one member left, where it must keep its own handler, and with
    // none, where it must turn into a dying object.
    for (const uint32_t l : {LEAD1, LEAD2, LEAD3}) {
        for (const uint8_t n : {1, 0}) {
            put_obj(hm, 7, 0, GameObj{}.handler(l).player_index(n));
            ASSERT_TRUE(call(l, LEADER).done());
            EXPECT_EQ(obj(LEADER).handler(), n ? l : OBJ_DYING1) << hex(l);
        }
    }
}

TEST_F(Gunners, StartsLoadTheirFamilyAndStayUnhurtExceptTheFanShooter) {
    // A behaviour of 0 marks family 1, which loads no animation but clears its animation key.
    // Family 3 expects 0x1234, the value put there beforehand, because its start leaves the field
    // alone.
    struct Case {
        uint32_t row, main, script, behaviour;
        int32_t hp;
        uint8_t coll;
    } cases[] = {
        {SQUAD24_MEMBER_START, SQUAD24_MEMBER_MAIN, 0x0F0B6A, SQUAD24_ANIM, 3, 0x06},    {START1A, GUNNER1_MEMBER_MAIN, 0x0F107E, 0, 4, 0x06},
        {START1B, GUNNER1_MEMBER_MAIN, 0x0F1334, 0, 4, 0x06},          {START2A, GUNNER2_MEMBER_MAIN, 0x0F16E4, ROM_MEMBER_TABLE, 5, 0x06},
        {START2B, GUNNER2_MEMBER_MAIN, 0x0F182C, ROM_MEMBER_TABLE, 5, 0x06},      {START3A, GUNNER3_MEMBER_MAIN, 0x0F43AA, 0x1234, 6, 0x06},
        {START3B, GUNNER3_MEMBER_MAIN, 0x0F44CC, 0x1234, 6, 0x06},     {FAN_MEMBER_START, FAN_MEMBER_MAIN, SCRIPTS, FAN_ANIM, 7, 0x04},
    };
    for (const Case& k : cases) {
        // A non-zero key from an earlier occupant of the slot. Family 1's start has to clear it,
        // since a key of 0 is what makes the main row choose an animation for the current heading.
        hm.put32(work_block(5, 0) + ANIM_KEY, 0xDEADBEEF);
        // The collision flags start with every bit set, so the expected 0x06 or 0x04 can only come
        // from the row. The frame field carries a script address, which the fan shooter's start
        // takes as its script; the other starts load a fixed one.
        put_obj(hm, 5, 0, GameObj{}.handler(k.row).item(3).coll_flags(0xFF).behaviour(0x1234).frame(SCRIPTS));
        ASSERT_TRUE(call(k.row).done()) << hex(k.row);
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.handler(), k.main) << hex(k.row);
        EXPECT_EQ(m.script(), k.script) << hex(k.row);
        EXPECT_EQ(m.hp(), fix(k.hp)) << hex(k.row);
        EXPECT_EQ(m.coll_flags(), k.coll) << hex(k.row);
        EXPECT_EQ(m.colour(), item_colour(3));
        if (k.behaviour) EXPECT_EQ(m.behaviour(), k.behaviour) << hex(k.row);
        else EXPECT_EQ(hm.ram32(work_block(5, 0) + ANIM_KEY), 0u) << hex(k.row);
    }
}

// ---- type 24 ------------------------------------------------------------------------------------

TEST_F(Gunners, TypeTwentyFourAimsFromItsAimPointAndKeepsTheOldFirePointInTwelve) {
    leader(2);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    // The aim angle is stored in speed, so -1 is there to be overwritten. The animation supplies
    // the fire point (6, 3), which the row must put back after aiming from its own point.
    put_obj(hm, 5, 0, member(SQUAD24_MEMBER_MAIN, 1).flags(0x20).speed(-1));
    ASSERT_TRUE(call(SQUAD24_MEMBER_MAIN).done());
    GameObj m = obj(MEMBER);
    EXPECT_EQ(m.param(), FIRE_POINTS) << "the work block pointer is gone";
    EXPECT_EQ(m.fire_point(), FIRE_POINTS);
    // The record's delay of 3, counted once on the frame that took the aim.
    EXPECT_EQ(m.aux(), 2);
    // The aim was taken from (150 + 10, 90 + 12), not from the animation's fire point.
    put_obj(hm, 5, 0, member(SQUAD24_MEMBER_MAIN, 1).flags(0x20).fire_point(SQUAD24_AIM_FIRE_POINT));
    ASSERT_TRUE(call(SQUAD24_MEMBER_MAIN).done());
    // The two runs begin with different fire points and must still arrive at the same angle.
    EXPECT_EQ(obj(MEMBER).speed(), m.speed());
    // Two more calls bring the delay from 2 to 0. The member then only moves on to sub-state 2,
    // because the shot itself waits for a fire signal from the animation.
    for (int n = 0; n < 2; n++) ASSERT_TRUE(call(SQUAD24_MEMBER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 2) << "ready, no shot yet";
    EXPECT_TRUE(live(9, SHOT_STATE_LAUNCHED).empty());
    // No aim taken (nobody in play): the delay stays unset and it keeps aiming.
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    // With no player to aim at, aux stays 0 and the sub-state stays 1, so the member tries again
    // on the next frame instead of counting down towards a shot without an aim.
    put_obj(hm, 5, 0, member(SQUAD24_MEMBER_MAIN, 1).flags(0x20));
    ASSERT_TRUE(call(SQUAD24_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).aux(), 0);
    EXPECT_EQ(sub(obj(MEMBER)), 1);
}

TEST_F(Gunners, MembersFollowTheScrollArmOnScreenAndDieBelowZeroHp) {
    leader(2);
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    // The scroll carries it up, and not sideways; the shown position follows the carried one.
    for (const uint32_t main : {SQUAD24_MEMBER_MAIN, GUNNER1_MEMBER_MAIN, GUNNER2_MEMBER_MAIN, GUNNER3_MEMBER_MAIN, FAN_MEMBER_MAIN}) {
        // In 16.16 fixed point this is 1.5 pixels, so y goes from 90 to 88.5. The other velocity,
        // 2.25, is set only to show that x ignores it.
        hm.put32(RAM_SCROLL_VEL_Y, 0x00018000);
        hm.put32(RAM_SCROLL_VEL, 0x00024000);
        // The shown position begins at (10, 10), away from the carried (150, 90), so it can match
        // afterwards only if the row copied it. The fan shooter runs in sub-state 2 because in 1
        // it would fire and change its animation.
        put_obj(hm, 5, 0, member(main, main == FAN_MEMBER_MAIN ? 2 : 1).x(fix(10)).y(fix(10)));
        ASSERT_TRUE(call(main).done()) << hex(main);
        EXPECT_EQ(obj(MEMBER).pos_y(), fix(90) - 0x00018000) << hex(main);
        EXPECT_EQ(obj(MEMBER).y(), fix(90) - 0x00018000) << hex(main);
        EXPECT_EQ(obj(MEMBER).pos_x(), fix(150)) << hex(main);
        EXPECT_EQ(obj(MEMBER).x(), fix(150)) << hex(main);
        EXPECT_EQ(obj(MEMBER).behaviour_timer(), main == GUNNER3_MEMBER_MAIN ? 9 : 8)
            << hex(main) << ": its animation stepped; family 3 takes its frame by heading instead";
        hm.put32(RAM_SCROLL_VEL_Y, 0);
        hm.put32(RAM_SCROLL_VEL, 0);
    }
    for (const uint32_t main : {SQUAD24_MEMBER_MAIN, GUNNER2_MEMBER_MAIN}) {
        // The two sides of the right-hand limit: a waiting member arms at x 335 and is still
        // dormant at 336.
        struct Arm {
            int16_t x;
            uint8_t state;
        } arms[] = {{335, 1}, {336, 0}};
        for (const Arm& k : arms) {
            put_obj(hm, 5, 0, member(main, 0, k.x).flags(OBJ_WAIT_ONSCREEN));
            ASSERT_TRUE(call(main).done()) << hex(main) << " " << k.x;
            EXPECT_EQ(sub(obj(MEMBER)), k.state) << hex(main) << " " << k.x;
        }
    }

    // Hit points are one signed 16.16 value and are judged as a whole. 0xFFFF0000 is -1 and
    // destroys the member, and so does exactly 0, but 0x00000001, a 65536th of a point, keeps it
    // alive even though its integer part is 0.
    struct Hp {
        uint32_t hp;
        bool destroyed;
    } hps[] = {{0xFFFF0000u, true}, {0x00000001u, false}, {0u, true}};
    for (const uint32_t main : {SQUAD24_MEMBER_MAIN, GUNNER1_MEMBER_MAIN, GUNNER3_MEMBER_MAIN})
        for (const Hp& k : hps) {
            // Clears the explosion of the previous round, which would otherwise be counted again
            // below.
            pool_all_free(hm);
            leader(2);
            put_obj(hm, 5, 0, member(main, 1).hp(int32_t(k.hp)));
            ASSERT_TRUE(call(main).done()) << hex(main) << " " << std::hex << k.hp;
            EXPECT_EQ(live(3, EXPL_STATE_DESTROYED_SPREAD).size(), k.destroyed ? 1u : 0u) << hex(main) << " " << std::hex << k.hp;
            EXPECT_EQ(count(), k.destroyed ? 1 : 2) << hex(main) << " " << std::hex << k.hp;
        }
}

TEST_F(Gunners, TypeTwentyFourAimsEachShotFromBehindItsAimPoint) {
    // The upper word of a step's fire point field is the fire signal and the lower word a separate
    // value. This attack signals for 3 frames and then shows a step without a signal.
    put_behaviour(hm, SQUAD24_ANIM_ATTACK, {{3, 0x60, frame(5), 1u << 16 | 0x0200}, {0, 0x62, frame(6), 0}});
    leader(2);
    // The angle is taken from (150 + 10 - 23, 90 + 12 - 15) = (137, 87); the player stands 10 up and left.
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(127).pixel_y(77).score(0));
    // The arguments are origin minus target: 137 - 127 and 87 - 77, so 10 each way.
    const uint16_t want = uint16_t(Angle360(&ctx, 10, 10));
    // If one pixel made no difference to the angle, an origin that is off by one would pass
    // unnoticed, so the neighbouring values are checked before the result is relied on.
    ASSERT_NE(want, uint16_t(Angle360(&ctx, 10, 11))) << "the angle tables must tell a pixel apart";
    ASSERT_NE(want, uint16_t(Angle360(&ctx, 10, 9)));
    put_obj(hm, 5, 0, member(SQUAD24_MEMBER_MAIN, 2).fire_point(1u << 16 | 0x0200).flags(OBJ_STEP_DONE));
    // The first call sees the signal and starts the attack animation without shooting; the second
    // fires the single shot that is examined.
    for (int n = 0; n < 2; n++) ASSERT_TRUE(call(SQUAD24_MEMBER_MAIN).done());
    const std::vector<uint32_t> shots = live(9, SHOT_STATE_LAUNCHED);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(obj(shots[0]).heading() >> 16, want);
}

TEST_F(Gunners, TypeTwentyFourFiresOnEveryFrameOfAFireSignalWithItsScriptHeld) {
    // An attack animation: three frames of fire signal (the first spent on the
    // frame it starts), one without, then the end.
    put_behaviour(hm, SQUAD24_ANIM_ATTACK,
                  {{3, 0x60, frame(5), 1u << 16 | 0x0200}, {1, 0x61, frame(6), 0}, {0, 0x62, frame(6), 0}});
    leader(2);
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    // No signal yet (only the low word is set): it waits with its script running.
    put_obj(hm, 5, 0, member(SQUAD24_MEMBER_MAIN, 2).fire_point(0x0200).flags(OBJ_STEP_DONE));
    ASSERT_TRUE(call(SQUAD24_MEMBER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 2);
    EXPECT_NE(obj(MEMBER).behaviour(), SQUAD24_ANIM_ATTACK);
    // The flag was set before the call, so finding it clear shows that the motion script ran.
    // During the attack the script pointer must stay where it is instead.
    EXPECT_EQ(obj(MEMBER).flags() & OBJ_STEP_DONE, 0) << "its script stepped";
    put_obj(hm, 5, 0, member(SQUAD24_MEMBER_MAIN, 2).fire_point(1u << 16 | 0x0200).flags(OBJ_STEP_DONE));
    ASSERT_TRUE(call(SQUAD24_MEMBER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 3);
    const uint32_t script = obj(MEMBER).script();
    std::vector<size_t> shots;
    // The counts are running totals, not shots per frame. Of the three signal frames one went on
    // starting the attack, so the next two calls fire one shot each; the step without a signal and
    // the end of the animation add none.
    for (int n = 0; n < 4; n++) {
        ASSERT_TRUE(call(SQUAD24_MEMBER_MAIN).done());
        shots.push_back(live(9, SHOT_STATE_LAUNCHED).size());
    }
    EXPECT_EQ(shots, (std::vector<size_t>{1, 2, 2, 2}));
    EXPECT_EQ(obj(MEMBER).script(), script) << "held while attacking";
    for (const uint32_t s : live(9, SHOT_STATE_LAUNCHED)) {
        EXPECT_EQ(obj(s).heading() >> 16, 180) << "nobody in play";
        // The member's (150, 90) plus (8, 16). Neither the animation's fire point nor the aim
        // point enters into where the shot appears.
        EXPECT_EQ(obj(s).x(), fix(158));
        EXPECT_EQ(obj(s).y(), fix(106));
    }
    const GameObj m = obj(MEMBER);
    EXPECT_EQ(sub(m), 4);
    EXPECT_EQ(m.behaviour(), SQUAD24_ANIM);
    EXPECT_EQ(m.aux(), 30);
    // Thirty frames of rest, then it aims again.
    for (int n = 0; n < 29; n++) ASSERT_TRUE(call(SQUAD24_MEMBER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 4);
    EXPECT_EQ(obj(MEMBER).aux(), 1);
    ASSERT_TRUE(call(SQUAD24_MEMBER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 1);
    // Type 24 knows sub-states 0 to 4. For any other it must decline the frame and leave memory as
    // it was.
    put_obj(hm, 5, 0, member(SQUAD24_MEMBER_MAIN, 5));
    EXPECT_TRUE(declined_clean(call(SQUAD24_MEMBER_MAIN)));
}

// Type 24 and the fan shooters go on both lists each frame they fly on, type 24 even while
// waiting to arm; family 2 goes on neither.
TEST_F(Gunners, TypeTwentyFourAndTheFanShootersRegisterFamilyTwoNever) {
    // The flags serve both as setup and as expectation: a member that was put in waiting must
    // still be waiting afterwards, or the case would say nothing about dormant members.
    struct Case {
        uint32_t main;
        uint8_t sub, flags;
        bool registered;
    } cases[] = {{SQUAD24_MEMBER_MAIN, 1, 0, true}, {SQUAD24_MEMBER_MAIN, 0, OBJ_WAIT_ONSCREEN, true}, {FAN_MEMBER_MAIN, 2, 0, true},
                 {GUNNER2_MEMBER_MAIN, 1, 0, false}, {GUNNER2_MEMBER_MAIN, 0, OBJ_WAIT_ONSCREEN, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.main) << " sub-state " << int(k.sub));
        pool_all_free(hm);
        // Both lists are emptied each round, so an exact comparison shows that the member was
        // entered once and nothing else was.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        leader(2);
        put_obj(hm, 5, 0, member(k.main, k.sub, k.flags ? 400 : 150).flags(k.flags));  // at 400 too far right to arm
        ASSERT_TRUE(call(k.main).done());
        EXPECT_EQ(obj(MEMBER).flags() & OBJ_WAIT_ONSCREEN, k.flags & OBJ_WAIT_ONSCREEN);
        const std::vector<uint32_t> expected = k.registered ? std::vector<uint32_t>{MEMBER} : std::vector<uint32_t>{};
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), expected);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), expected);
    }
}

// ---- family 1 -----------------------------------------------------------------------------------

TEST_F(Gunners, FamilyOneArmsByHeightWhateverItsXAndIsOnNoListWhileDormant) {
    // Family 1 arms for y from -64 to 247 inclusive, and the pairs stand on each side of both
    // limits. The last case is at x 400, where type 24 and family 2 would go on waiting.
    struct Case {
        int16_t x, y;
        bool armed;
    } cases[] = {{150, 247, true}, {150, 248, false}, {150, -64, true}, {150, -65, false}, {400, 100, true}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        // The sprite pointer goes back to the start of the list, so the one tile counted at the
        // end belongs to this round's member.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        leader(2);
        // The shown position is zeroed to prove that even a dormant member copies its carried
        // position before it is drawn.
        put_obj(hm, 5, 0, member(GUNNER1_MEMBER_MAIN, 0, k.x, k.y).flags(OBJ_WAIT_ONSCREEN).x(0).y(0));
        ASSERT_TRUE(call(GUNNER1_MEMBER_MAIN).done()) << k.x << "," << k.y;
        EXPECT_EQ(obj(MEMBER).x(), fix(k.x)) << "shown where its script put it";
        EXPECT_EQ(obj(MEMBER).y(), fix(k.y));
        EXPECT_EQ(sub(obj(MEMBER)), k.armed ? 1 : 0) << k.x << "," << k.y;
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.armed ? 1u : 0u);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), k.armed ? 1u : 0u);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u) << "drawn either way";
    }
}

TEST_F(Gunners, FamilyOneJumpsBackByAnUnsignedLoopOffset) {
    // Heading 200 picks quadrant 2; its entry lies 0x8006 bytes past the loop's start.
    const uint32_t start = 0x0E8000, entry = start + 0x8000;
    put_behaviour(hm, start, {{5, 0x70, frame(9), FIRE_POINTS}}, -1);
    hm.poke_rom16(entry, 2);
    hm.poke_rom16(entry + 2, 0x71);
    hm.poke_rom32(entry + 4, frame(10));
    hm.poke_rom32(entry + 8, FIRE_POINTS);
    hm.poke_rom16(entry + 12, 0x8000);
    // Read as a signed word, 0x800E would be -32754 and the jump would go forward instead of back.
    // A distance above 0x7FFF is needed here, because smaller offsets give the same result either
    // way.
    hm.poke_rom16(entry + 14, uint16_t(entry + 14 - start));  // 0x800E: from the offset word back to the start
    // Offset 8 is the pointer for quadrant 2, the one that heading 200 selects.
    hm.poke_rom32(GUNNER1_DIRECTION_ANIMS + 8, entry);
    leader(2);
    put_obj(hm, 5, 0, member(GUNNER1_MEMBER_MAIN, 1));
    // A key of 0, as the start row leaves it, makes the row load the animation for its heading.
    // The entry step lasts 2 frames, so the first call stays on it and the second takes the loop.
    hm.put32(work_block(5, 0) + ANIM_KEY, 0);
    ASSERT_TRUE(call(GUNNER1_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).behaviour(), entry);
    ASSERT_TRUE(call(GUNNER1_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).behaviour(), start) << "0x800E bytes back";
    EXPECT_EQ(obj(MEMBER).frame(), frame(9));
    // Sub-states 0 to 2 belong to family 1; 3 is the first that it declines.
    put_obj(hm, 5, 0, member(GUNNER1_MEMBER_MAIN, 3));
    EXPECT_TRUE(declined_clean(call(GUNNER1_MEMBER_MAIN)));
}

TEST_F(Gunners, MembersDeclineUntouchedOnAMotionStepTheyCannotTakeAndFamilyOneOnAFrameItCannotDraw) {
    leader(2);
    // Motion step 29 is one that these rows do not handle. A declined frame must leave no trace,
    // so the step has to be recognised before anything is written to the member or its leader.
    for (const uint32_t main : {SQUAD24_MEMBER_MAIN, GUNNER1_MEMBER_MAIN, GUNNER2_MEMBER_MAIN, GUNNER3_MEMBER_MAIN}) {
        put_obj(hm, 5, 0, member(main, 1).move_op(29));
        EXPECT_TRUE(declined_clean(call(main))) << hex(main);
    }
    // Family 1's animation for heading 200 shows a frame of 65536 x 65536 cells.
    constexpr uint32_t BROKEN = 0x0E0E40;
    put_grid_frame(hm, BROKEN, 0, 0, 0x300);
    // This replaces anim(2), the one heading 200 picks, so the member meets the frame as soon as
    // it loads its animation. The key is cleared below so that the load takes place.
    put_behaviour(hm, anim(2), {{9, 0x32, BROKEN, FIRE_POINTS}}, 0);
    put_obj(hm, 5, 0, member(GUNNER1_MEMBER_MAIN, 1));
    hm.put32(work_block(5, 0) + ANIM_KEY, 0);
    EXPECT_TRUE(declined_clean(call(GUNNER1_MEMBER_MAIN)));
}

// ---- family 3 -----------------------------------------------------------------------------------

TEST_F(Gunners, FamilyThreeAimsFiresAndCoolsDownWithTheFrameOfItsHeading) {
    // A frame, flip and fire point of its own per heading quadrant.
    rom_words(hm, ROM_FRAME_SET_OFFS, 360, [](uint32_t d) { return uint16_t(10 * (d / 90)); });
    // Heading 200 gives offset 10 * 2 = 20, the entry with flip 0x12, frame 14 and fire point
    // FIRE_POINTS + 8. As each field differs between the quadrants, a wrong entry shows in all
    // three.
    for (uint32_t q = 0; q < 4; q++) {
        hm.poke_rom16(GUNNER3_FRAMES_BY_DIR + 10 * q, uint16_t(0x10 + q));
        hm.poke_rom32(GUNNER3_FRAMES_BY_DIR + 10 * q + 2, frame(12 + q));
        hm.poke_rom32(GUNNER3_FRAMES_BY_DIR + 10 * q + 6, FIRE_POINTS + 4 * q);
    }
    leader(2);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    // Family 3 aims in sub-state 0 and cools down in 1, unlike type 24, which arms in 0 and aims
    // in 1.
    put_obj(hm, 5, 0, member(GUNNER3_MEMBER_MAIN, 0).flags(0x20));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(call(GUNNER3_MEMBER_MAIN).done());
    GameObj m = obj(MEMBER);
    EXPECT_EQ(m.aux(), 1) << "its record's delay of 2, counted once";
    EXPECT_EQ(sub(m), 0);
    EXPECT_EQ(m.frame(), frame(14)) << "heading 200: the third quadrant's frame";
    EXPECT_EQ(m.flip(), 0x12);
    EXPECT_EQ(m.fire_point(), FIRE_POINTS + 8);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{MEMBER});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{MEMBER});
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x10E});

    // The delay runs out on this call, so the shot leaves on the second frame after the aim began.
    ASSERT_TRUE(call(GUNNER3_MEMBER_MAIN).done());
    const std::vector<uint32_t> shots = live(9, SHOT_STATE_LAUNCHED);
    ASSERT_EQ(shots.size(), 1u);
    m = obj(MEMBER);
    EXPECT_EQ(obj(shots[0]).x(), fix(166));
    EXPECT_EQ(obj(shots[0]).y(), fix(106));
    // The aim is kept in speed as whole degrees, and the shot carries the same number in the upper
    // word of its heading. The member's own heading of 200 plays no part.
    EXPECT_EQ(obj(shots[0]).heading() >> 16, uint16_t(m.speed())) << "along its aim";
    EXPECT_EQ(hm.ram16(shots[0] + 16), 0);
    EXPECT_EQ(sub(m), 1);
    EXPECT_EQ(m.aux(), 30);
    // The cool-down of 30 is counted like type 24's rest: 29 calls leave 1 and the thirtieth goes
    // back to aiming. The total of one shot checked afterwards shows that none was fired
    // meanwhile.
    for (int n = 0; n < 29; n++) ASSERT_TRUE(call(GUNNER3_MEMBER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 1);
    EXPECT_EQ(obj(MEMBER).aux(), 1);
    ASSERT_TRUE(call(GUNNER3_MEMBER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 0) << "cooled down, aiming again";
    EXPECT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), 1u);

    // With nowhere to put the shot it stays ready to aim again.
    fill_group(9);
    fill_group(10);
    // With aux at 1 the shot is due on this call, but groups 9 and 10 are both full. Only a shot
    // that was really made starts the cool-down, so the sub-state stays 0 and aux ends at 0, ready
    // for a new aim.
    put_obj(hm, 5, 0, member(GUNNER3_MEMBER_MAIN, 0).flags(0x20).aux(1));
    ASSERT_TRUE(call(GUNNER3_MEMBER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 0);
    EXPECT_EQ(obj(MEMBER).aux(), 0);
}

// ---- ends ---------------------------------------------------------------------------------------

TEST_F(Gunners, MembersEndWithTheirFamiliesValuesAndPayers) {
    // Where the upper 24 bits of the item's param come from; the low byte is the item number, 6.
    // They are the address of the explosion or the score popup, nothing, or the points value. With
    // VALUE, 2000 is 0x7D0, which keeps 0x700 and makes the param 0x706.
    enum Upper : uint32_t { NONE, OF_BLAST, OF_POPUP, VALUE };
    // The killer field is the total expected for player 0 and scoring the one for player 1. For
    // the last member the bonus is included: 2200 is 200 for the member and 2000 for the squadron.
    // A blast or popup of 0 means that none may appear. With group 0 full neither popup nor item
    // can be made, yet family 2's bonus of 5000 is still paid.
    struct Case {
        const char* what;
        uint32_t main;
        uint8_t members;
        bool vortex;
        uint32_t killer, scoring;
        uint32_t blast;
        int16_t bx, by;
        uint32_t popup;
        bool item;
        Upper upper;
        uint8_t count_after;
        bool group0_full = false;
    } cases[] = {
        {"type 24 destroyed", SQUAD24_MEMBER_MAIN, 2, false, 200, 0, EXPL_STATE_DESTROYED_SPREAD, 16, 16, 0, true, OF_BLAST, 1},
        {"type 24 caught, last", SQUAD24_MEMBER_MAIN, 1, true, 0, 2200, 0, 0, 0, 2000, true, OF_POPUP, 0},
        {"family 1 destroyed, last", GUNNER1_MEMBER_MAIN, 1, false, 2200, 0, EXPL_STATE_DESTROYED_SPREAD, 8, 8, 2000, true, OF_POPUP, 0},
        {"family 2 destroyed, last", GUNNER2_MEMBER_MAIN, 1, false, 500, 5000, EXPL_STATE_DESTROYED_SPREAD, 16, 16, 5000, true, NONE, 0},
        {"family 2 destroyed, last, group 0 full", GUNNER2_MEMBER_MAIN, 1, false, 500, 5000, EXPL_STATE_DESTROYED_SPREAD, 16, 16, 0, false, NONE, 0, true},
        {"family 2 destroyed", GUNNER2_MEMBER_MAIN, 2, false, 500, 0, EXPL_STATE_DESTROYED_SPREAD, 16, 16, 0, true, NONE, 1},
        {"family 2 caught", GUNNER2_MEMBER_MAIN, 1, true, 0, 0, 0, 0, 0, 0, false, NONE, 1},
        {"family 3 destroyed, last", GUNNER3_MEMBER_MAIN, 1, false, 3300, 0, EXPL_STATE_DESTROYED_SPREAD, 16, 16, 3000, true, NONE, 0},
        {"fan destroyed, last", FAN_MEMBER_MAIN, 1, false, 22000, 0, EXPL_STATE_FLASH_SPREAD, 24, 16, 20000, true, OF_POPUP, 0},
        {"fan destroyed", FAN_MEMBER_MAIN, 2, false, 2000, 0, EXPL_STATE_FLASH_SPREAD, 24, 16, 0, true, OF_BLAST, 1},
        {"fan caught, last", FAN_MEMBER_MAIN, 1, true, 0, 22000, 0, 0, 0, 20000, true, OF_POPUP, 0},
        {"fan caught", FAN_MEMBER_MAIN, 2, true, 0, 2000, 0, 0, 0, 0, true, VALUE, 1},
        {"family 1 caught", GUNNER1_MEMBER_MAIN, 2, true, 0, 200, 0, 0, 0, 0, true, NONE, 1},
        {"family 1 caught, last", GUNNER1_MEMBER_MAIN, 1, true, 0, 2200, 0, 0, 0, 2000, true, OF_POPUP, 0},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        if (k.group0_full)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) put_obj(hm, 0, s, GameObj{}.handler(OBJ_DYING1));
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        // Player 1 has no lives left and still receives the points of a vortex catch and family
        // 2's bonus. Both totals start at 0, so the expected figures are sums of this round alone.
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        leader(k.members);
        // A member that is to be caught keeps one hit point, so only the vortex can end it; the
        // others start at 0. The hit is credited to player 0 in both cases, which shows that a
        // catch does not pay by that record. The heading is 0xC8 = 200 degrees with a fraction,
        // and the explosion is checked for its whole degrees.
        put_obj(hm, 5, 0,
                member(k.main, 1).hp(k.vortex ? fix(1) : 0).hit_by(2).hit_partner(PLAYER_RECS[0]).item(6)
                    .heading(int32_t(0x00C81111)).move_speed(0x00070000).colour(0x40));
        ASSERT_TRUE(call(k.main).done()) << k.what;
        if (k.vortex) { EXPECT_EQ(obj(MEMBER).colour(), 0x33) << k.what << ": the hit flash dropped"; }
        EXPECT_EQ(score(0), k.killer) << k.what;
        EXPECT_EQ(score(1), k.scoring) << k.what;
        EXPECT_EQ(count(), k.count_after) << k.what;
        const std::vector<uint32_t> blasts = k.blast ? live(3, k.blast) : std::vector<uint32_t>{};
        // Both kinds of explosion are counted together, so one of the wrong kind, or a second one,
        // fails the case as well.
        EXPECT_EQ(live(3, EXPL_STATE_DESTROYED_SPREAD).size() + live(3, EXPL_STATE_FLASH_SPREAD).size(), k.blast ? 1u : 0u) << k.what;
        if (k.blast) {
            ASSERT_EQ(blasts.size(), 1u) << k.what;
            EXPECT_EQ(obj(blasts[0]).x(), fix(150 + k.bx)) << k.what;
            EXPECT_EQ(obj(blasts[0]).y(), fix(90 + k.by)) << k.what;
            EXPECT_EQ(obj(blasts[0]).heading() >> 16, 200) << k.what;
            EXPECT_EQ(obj(blasts[0]).move_speed() >> 16, 7) << k.what << ": drifting on at the member's speed";
        }
        const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM);
        EXPECT_TRUE(live(1, OBJ_STATE_SCORE_POPUP).empty() && live(1, OBJ_STATE_ITEM).empty()) << k.what << ": group 0 only";
        ASSERT_EQ(popups.size(), k.popup ? 1u : 0u) << k.what;
        if (k.popup) { EXPECT_EQ(obj(popups[0]).param(), k.popup) << k.what; }
        ASSERT_EQ(items.size(), k.item ? 1u : 0u) << k.what;
        if (!k.item) continue;
        // The first element can be taken here because the size checks above have already stopped
        // the test if the expected explosion or popup is absent.
        const uint32_t upper = k.upper == OF_BLAST ? blasts.at(0) & 0xFFFFFF00
                               : k.upper == OF_POPUP ? popups.at(0) & 0xFFFFFF00
                               : k.upper == VALUE ? 2000u & 0xFFFFFF00
                                                  : 0u;
        EXPECT_EQ(obj(items[0]).param(), upper | 6) << k.what;
    }
}

// Under the clear-all flag family 2 goes its own way: a member that is merely cleared does not
// count down its leader, while one that was destroyed does. The other families count down in
// either case.
TEST_F(Gunners, ClearAllLeavesAFamilyTwoLeaderWaitingAndFamilyThreeDeclinesForTheVortex) {
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    leader(1);
    put_obj(hm, 5, 0, member(GUNNER2_MEMBER_MAIN, 1));
    ASSERT_TRUE(call(GUNNER2_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
    EXPECT_EQ(live(3, EXPL_STATE_DESTROYED_SPREAD).size(), 1u);
    // The leader goes on seeing one member, so its waiting row does not reach the count of 0 at
    // which it would end.
    EXPECT_EQ(count(), 1) << "not counted down";
    // The other families under the flag, last or not: a blast and counted down,
    // but neither points, bonus nor item.
    for (const auto& [main, blast] : {std::pair{GUNNER1_MEMBER_MAIN, EXPL_STATE_DESTROYED_SPREAD}, std::pair{GUNNER3_MEMBER_MAIN, EXPL_STATE_DESTROYED_SPREAD}, std::pair{SQUAD24_MEMBER_MAIN, EXPL_STATE_DESTROYED_SPREAD},
                                      std::pair{FAN_MEMBER_MAIN, EXPL_STATE_FLASH_SPREAD}})
        for (const uint8_t members : {uint8_t(2), uint8_t(1)}) {
            SCOPED_TRACE(hex(main) + " of " + std::to_string(members));
            pool_all_free(hm);
            leader(members);
            // The member carries an item and a recorded hit by player 0, so the absence of an item
            // and of points below comes from the flag and not from a lack of either.
            put_obj(hm, 5, 0, member(main, 1).item(6).hit_by(2).hit_partner(PLAYER_RECS[0]));
            ASSERT_TRUE(call(main).done());
            EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
            EXPECT_EQ(live(3, blast).size(), 1u);
            EXPECT_TRUE(live(0, OBJ_STATE_ITEM).empty());
            EXPECT_TRUE(live(0, OBJ_STATE_SCORE_POPUP).empty());
            EXPECT_EQ(count(), members - 1);
            EXPECT_EQ(score(0), 0u);
        }
    // Family 2 destroyed under the flag: still its 500 and a blast, counted down, no bonus, no item.
    for (const uint8_t members : {1, 2}) {
        SCOPED_TRACE(int(members));
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        leader(members);
        // With hit points at 0 the destroyed path is taken ahead of the flag, which is why the 500
        // points are paid and the leader is counted down.
        put_obj(hm, 5, 0, member(GUNNER2_MEMBER_MAIN, 1).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).item(6));
        ASSERT_TRUE(call(GUNNER2_MEMBER_MAIN).done());
        EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
        EXPECT_EQ(score(0), 500u);
        EXPECT_EQ(score(1), 0u);
        EXPECT_EQ(live(3, EXPL_STATE_DESTROYED_SPREAD).size(), 1u);
        EXPECT_EQ(count(), members - 1);
        EXPECT_TRUE(live(0, OBJ_STATE_SCORE_POPUP).empty());
        EXPECT_TRUE(live(0, OBJ_STATE_ITEM).empty());
    }
    // The flag is cleared first, so that the vortex is the only reason left for family 3 to
    // decline.
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    put_obj(hm, 5, 0, member(GUNNER3_MEMBER_MAIN, 0));
    EXPECT_TRUE(declined_clean(call(GUNNER3_MEMBER_MAIN)));
    hm.put8(RAM_BOMB_STATE, 0);
    // Family 3 has only sub-states 0 and 1 and declines 2, whereas family 2 accepts an unknown
    // state below and finishes its frame.
    put_obj(hm, 5, 0, member(GUNNER3_MEMBER_MAIN, 2));
    EXPECT_TRUE(declined_clean(call(GUNNER3_MEMBER_MAIN)));
    put_obj(hm, 5, 0, member(GUNNER2_MEMBER_MAIN, 7));
    EXPECT_TRUE(call(GUNNER2_MEMBER_MAIN).done()) << "family 2 idles in a state it does not know";
}

TEST_F(Gunners, FamilyTwoAimsByTheRecordPastItsFirePointAndHomesByItsOwnRecordPlusFour) {
    const uint32_t point = 0x0E0300;
    hm.poke_rom16(point, 0);
    hm.poke_rom16(point + 2, 0);
    // The record lies 12 bytes past the fire point that the member currently shows, so a change of
    // animation frame can also change the delay. Its 4 differs from the delays of 2 and 3 in the
    // other records, which makes the 3 left in aux traceable to it.
    put_mover(hm, point + 12, {.fire_bias = 100, .fire_delay = 0x0904});
    leader(2);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    put_obj(hm, 5, 0, member(GUNNER2_MEMBER_MAIN, 1).flags(0x20).fire_point(point));
    ASSERT_TRUE(call(GUNNER2_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).aux(), 3) << "the delay of that record, counted once";
    // The delay is about to run out, so this call fires: the shot appears 16 to the right of x 150
    // and the member goes into sub-state 2 for 30 frames.
    put_obj(hm, 5, 0, member(GUNNER2_MEMBER_MAIN, 1).flags(0x20).aux(1));
    ASSERT_TRUE(call(GUNNER2_MEMBER_MAIN).done());
    ASSERT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), 1u);
    EXPECT_EQ(obj(live(9, SHOT_STATE_LAUNCHED)[0]).x(), fix(166));
    EXPECT_EQ(sub(obj(MEMBER)), 2);
    EXPECT_EQ(obj(MEMBER).aux(), 30);

    // Its homing step reads the block four bytes into its record: the turn step's
    // words as the steering point and the aim range's words as the turn limit.
    hm.poke_rom32(ROM_MEMBER_RECORD, 0x00140000);
    // The first long lies before the block that starts at +4. It is not zero, so a step that read
    // from the start of the record would get other values than the steering point (0, 0) and the
    // limit of 5 degrees.
    hm.poke_rom32(ROM_MEMBER_RECORD + 4, 0x00000000);
    hm.poke_rom32(ROM_MEMBER_RECORD + 8, 0x00050000);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(40).score(0));
    // The steering point adds nothing to (150, 90). The target is the player's (60, 40) plus (23,
    // 15), which gives (83, 55).
    const uint32_t wanted = Angle360(&ctx, 150 - 83, 90 - 55);
    // The member starts 90 degrees past the wanted heading and may turn 5 in one frame, so it must
    // stop at 85. Its speed is 0 to keep the position, and with it the wanted angle, from changing
    // on the way.
    put_obj(hm, 5, 0,
            member(GUNNER2_MEMBER_MAIN, 1).move_op(15).move_count(400).move_speed(0).heading(int32_t((wanted + 90) << 16)));
    ASSERT_TRUE(call(GUNNER2_MEMBER_MAIN).done());
    EXPECT_EQ(uint32_t(obj(MEMBER).heading()) >> 16, wanted + 85) << "five degrees toward player 1";

    // Dormant, it arms on screen and takes its armed animation.
    put_obj(hm, 5, 0, member(GUNNER2_MEMBER_MAIN, 0).flags(OBJ_WAIT_ONSCREEN));
    ASSERT_TRUE(call(GUNNER2_MEMBER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 1);
    EXPECT_EQ(obj(MEMBER).behaviour(), GUNNER2_ANIM_ARMED);
}

// ---- fan shooters -------------------------------------------------------------------------------

TEST_F(Gunners, AFanShooterFiresFiveShotsUntilTheFirstSpawnFails) {
    // First there is room for the whole fan, then for three shots only. Group 10 is filled in both
    // rounds so that the shots cannot go on there.
    for (const uint32_t room : {32u, 3u}) {
        pool_all_free(hm);
        for (uint32_t slot = 0; slot < 32; slot++) put_obj(hm, 9, slot, GameObj{});  // no shot left from before
        fill_group(9, room);
        fill_group(10);
        leader(2);
        put_obj(hm, 5, 0, member(FAN_MEMBER_MAIN, 1).x(0).y(0));  // shown where its script put it
        ASSERT_TRUE(call(FAN_MEMBER_MAIN).done());
        std::vector<int32_t> angles;
        for (const uint32_t s : live(9, SHOT_STATE_LAUNCHED)) {
            // The shots come out in slot order, which is the order they were spawned in: 140
            // degrees first and 20 more each time. With three slots the fan therefore loses its
            // last two, 200 and 220.
            angles.push_back(obj(s).heading() >> 16);
            EXPECT_EQ(hm.ram16(s + 16), 0);
            EXPECT_EQ(hm.ram16(s + 18), uint16_t(unset_byte(18) << 8 | unset_byte(19))) << "only the offset word";
            EXPECT_EQ(obj(s).param(), 0u);
            // The member's carried (150, 90) plus (11, 16). The shown position was zeroed, so it
            // must have been updated before the shots were placed.
            EXPECT_EQ(obj(s).x(), fix(161));
            EXPECT_EQ(obj(s).y(), fix(106));
        }
        const std::vector<int32_t> want =
            room == 32 ? std::vector<int32_t>{140, 160, 180, 200, 220} : std::vector<int32_t>{140, 160, 180};
        EXPECT_EQ(angles, want);
        // A fan cut short still counts as fired: the member moves on and changes its animation in
        // both rounds, without trying again for the missing shots.
        EXPECT_EQ(sub(obj(MEMBER)), 2);
        EXPECT_EQ(obj(MEMBER).behaviour(), FAN_ANIM_FIRED);
    }
    ASSERT_TRUE(call(FAN_MEMBER_MAIN).done());
    EXPECT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), 3u) << "fires once";
    // A motion step it cannot take declines the frame.
    put_obj(hm, 5, 0, member(FAN_MEMBER_MAIN, 2).move_op(29));
    EXPECT_TRUE(declined_clean(call(FAN_MEMBER_MAIN)));
}

TEST_F(Gunners, AMemberLeavingTheScreenCountsDownWithoutPointsAndCancelsTheBonus) {
    for (const uint32_t main : {SQUAD24_MEMBER_MAIN, GUNNER1_MEMBER_MAIN, GUNNER2_MEMBER_MAIN, GUNNER3_MEMBER_MAIN, FAN_MEMBER_MAIN}) {
        SCOPED_TRACE(hex(main));
        pool_all_free(hm);
        leader(2);
        // The off-screen flag together with x at -70 ends the member at once. It is in sub-state 1
        // with a hit by player 0 on record, so a row that did not stop there could still pay
        // points or have the fan shooter fire.
        put_obj(hm, 5, 0, member(main, 1).flags(OBJ_OFFSCREEN_CHECK).pos_x(fix(-70)).hit_by(2).hit_partner(PLAYER_RECS[0]));
        const RowResult r = call(main);
        ASSERT_TRUE(r.done());
        // Every write must fall inside the member or its leader; the ranges include their last
        // byte. That rules out sprites, collision lists, scores and new objects in one check.
        EXPECT_TRUE(writes_only(r, {{MEMBER, MEMBER + OBJ_SIZE - 1}, {LEADER, LEADER + OBJ_SIZE - 1}}))
            << "its frame ends there: not drawn, on no list";
        EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
        EXPECT_EQ(count(), 1);
        // The leader started with its flags at 0, so bit 0 was set by the escaping member. It
        // marks the squadron as incomplete, and the count still goes down so that the leader can
        // end.
        EXPECT_EQ(obj(LEADER).flags() & 1, 1) << "escape flag";
        EXPECT_EQ(score(0), 0u);
        EXPECT_TRUE(live(3, EXPL_STATE_DESTROYED_SPREAD).empty() && live(3, EXPL_STATE_FLASH_SPREAD).empty());
    }
}

// Every member but family 2's flashes while hit; family 2 keeps its colour and its hit.
TEST_F(Gunners, MembersFlashWhileHitButFamilyTwo) {
    // The shared flash check takes a callable with a row and an address, so the member function is
    // wrapped here.
    const auto run = [this](uint32_t r, uint32_t a) { return call(r, a); };
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    // Type 24 is at rest, family 3 is cooling down and the fan shooter has already fired. With aux
    // at 9 the counted waits do not end on the first frame, which keeps a change of state out of
    // the flash check.
    for (const auto& [row, sub] : {std::pair{SQUAD24_MEMBER_MAIN, uint8_t(4)}, std::pair{GUNNER1_MEMBER_MAIN, uint8_t(2)}, std::pair{GUNNER3_MEMBER_MAIN, uint8_t(1)},
                                   std::pair{FAN_MEMBER_MAIN, uint8_t(2)}}) {
        SCOPED_TRACE(hex(row));
        leader(2);
        expect_hit_flash(hm, run, row, 5, 0, member(row, sub).aux(9).base_colour(0x2C));
    }
    leader(2);
    // The colour 0x35 differs from the base colour 0x2C, so both a flash and a return to the base
    // would be noticed. The hit also stays recorded, where the other rows go through the shared
    // flash check.
    put_obj(hm, 5, 0, member(GUNNER2_MEMBER_MAIN, 2).aux(9).hit_by(2).colour(0x35).base_colour(0x2C));
    ASSERT_TRUE(call(GUNNER2_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).colour(), 0x35);
    EXPECT_EQ(obj(MEMBER).hit_by(), 2);
}

// With the first group of each pair full, members, shots and explosions go to the second.
TEST_F(Gunners, SpawnsSpillIntoTheNextGroup) {
    // The two spawning leaders' members, into group 6.
    pool_all_free(hm);
    // Only group 5 is filled. The leader itself lives in group 7 and is not affected by the spill.
    fill_group(5);
    put_obj(hm, 7, 0, GameObj{}.handler(LEAD24).counter(2).player_index(2).aux(1).x(fix(200)).y(fix(100)));
    hm.put16(RAM_RNG3_SEED, 0x2345);
    ASSERT_TRUE(call(LEAD24, LEADER).done());
    EXPECT_EQ(live(6, SQUAD24_MEMBER_START).size(), 1u);
    // This overwrites the type 24 leader in the same slot. Its member in group 6 remains, so the
    // checks look members up by handler and not by slot.
    put_obj(hm, 7, 0,
            GameObj{}.handler(LEAD_FAN).counter(2).player_index(2).aux(1).param(SCRIPTS).pos_x(fix(60)).pos_y(fix(70))
                .world_pixel_y(-12));
    ASSERT_TRUE(call(LEAD_FAN, LEADER).done());
    ASSERT_EQ(live(6, FAN_MEMBER_START).size(), 1u);
    EXPECT_EQ(obj(live(6, FAN_MEMBER_START)[0]).x(), fix(60));
    EXPECT_EQ(obj(live(6, FAN_MEMBER_START)[0]).frame(), SCRIPTS);

    // Shots into group 10.
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    const uint32_t point2 = 0x0E0300;
    put_mover(hm, point2 + 12, {.fire_bias = 100, .fire_delay = 0x0904});
    // Each entry is set one step before its shot: type 24 is inside its attack with the signal
    // showing, families 1 to 3 have a delay of 1 left, and the fan shooter is in its firing state.
    // One call is then enough for each row.
    const struct {
        uint32_t row;
        GameObj o;
        int16_t dx, dy;
        size_t shots;
    } shots[] = {
        {SQUAD24_MEMBER_MAIN, member(SQUAD24_MEMBER_MAIN, 3).fire_point(1u << 16 | 0x0200).behaviour(SQUAD24_ANIM_ATTACK).behaviour_timer(5), 8, 16, 1},
        {GUNNER1_MEMBER_MAIN, member(GUNNER1_MEMBER_MAIN, 1).aux(1), 16, 16, 1},
        {GUNNER2_MEMBER_MAIN, member(GUNNER2_MEMBER_MAIN, 1).aux(1).fire_point(point2), 16, 16, 1},
        {GUNNER3_MEMBER_MAIN, member(GUNNER3_MEMBER_MAIN, 0).aux(1), 16, 16, 1},
        {FAN_MEMBER_MAIN, member(FAN_MEMBER_MAIN, 1), 11, 16, 5},
    };
    for (const auto& k : shots) {
        SCOPED_TRACE(hex(k.row));
        pool_all_free(hm);
        fill_group(9);
        leader(2);
        put_obj(hm, 5, 0, k.o);
        ASSERT_TRUE(call(k.row).done());
        ASSERT_EQ(live(10, SHOT_STATE_LAUNCHED).size(), k.shots);
        // The offset is measured from where the member stands after the call, and it differs by
        // row: 8 for type 24, 11 for the fan shooter and 16 for the three families, with 16 down
        // for all.
        EXPECT_EQ(obj(live(10, SHOT_STATE_LAUNCHED)[0]).x(), obj(MEMBER).x() + fix(k.dx));
        EXPECT_EQ(obj(live(10, SHOT_STATE_LAUNCHED)[0]).y(), obj(MEMBER).y() + fix(k.dy));
    }
    // Explosions into group 4.
    for (const auto& [row, blast, dx, dy] : {std::tuple{SQUAD24_MEMBER_MAIN, EXPL_STATE_DESTROYED_SPREAD, 16, 16}, std::tuple{GUNNER1_MEMBER_MAIN, EXPL_STATE_DESTROYED_SPREAD, 8, 8},
                                              std::tuple{GUNNER2_MEMBER_MAIN, EXPL_STATE_DESTROYED_SPREAD, 16, 16}, std::tuple{GUNNER3_MEMBER_MAIN, EXPL_STATE_DESTROYED_SPREAD, 16, 16},
                                              std::tuple{FAN_MEMBER_MAIN, EXPL_STATE_FLASH_SPREAD, 24, 16}}) {
        SCOPED_TRACE(hex(row));
        pool_all_free(hm);
        fill_group(3);
        leader(2);
        // No hit points and no item, so the frame goes straight to the explosion. The speed of 7
        // and the heading of 200 must be handed on in group 4 just as they are in group 3.
        put_obj(hm, 5, 0, member(row, 1).hp(0).item(0).move_speed(0x00070000));
        ASSERT_TRUE(call(row).done());
        ASSERT_EQ(live(4, blast).size(), 1u);
        const GameObj b = obj(live(4, blast)[0]);
        EXPECT_EQ(b.x(), fix(150 + dx));
        EXPECT_EQ(b.y(), fix(90 + dy));
        EXPECT_EQ(b.heading() >> 16, 200);
        EXPECT_EQ(b.move_speed() >> 16, 7);
    }
}

TEST(GunnerRows, EighteenObjectRowsOfStageEnemiesTwo) {
    // Type 24 and the fan shooters have three rows each, a leader, a start and a main row.
    // Families 1 to 3 have four because of their second start, which makes 3 + 4 + 4 + 4 + 3 = 18.
    // A row added to a squadron belongs in this list as well.
    expect_obj_rows({LEAD24, SQUAD24_MEMBER_START, SQUAD24_MEMBER_MAIN, LEAD1, START1A, START1B, GUNNER1_MEMBER_MAIN, LEAD2, START2A, START2B, GUNNER2_MEMBER_MAIN, LEAD3,
                     START3A, START3B, GUNNER3_MEMBER_MAIN, LEAD_FAN, FAN_MEMBER_START, FAN_MEMBER_MAIN},
                    8);
}

}  // namespace

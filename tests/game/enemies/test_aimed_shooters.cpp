// The aimed-shooter formation members through their rows: their starts, the
// fire cycle each family runs with its own shot offset, the dormant member,
// the deaths, vortex catches and escapes with each family's values, and the
// group charge of the 0x0EEBB0 members through their leader.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_2/obj_0EB2BC.h"
#include "game/enemies/stage_enemies_2/obj_0ED77A.h"
#include "game/enemies/stage_enemies_2/obj_0EDC0A.h"
#include "game/enemies/stage_enemies_2/obj_0EEB82.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"

namespace {

using namespace tq_test;

// Rows.
constexpr uint32_t START_B2 = 0x0EB2BC, START_BA = 0x0EBA0E;
constexpr uint32_t START_D7 = 0x0ED77A;
// The DC, E0, E4 and E7 rows are the ones the cases below call the shared body. Their starts all
// read SHOOTER_DC_MOVER, so each begins with 5 hit points, and they differ in their script and in
// their set of direction animations.
constexpr uint32_t START_DC = 0x0EDC0A, MAIN_DC = 0x0EDC38, START_E0 = 0x0EE076, MAIN_E0 = 0x0EE0A4;
constexpr uint32_t START_E4 = 0x0EE43A, MAIN_E4 = 0x0EE468, START_E7 = 0x0EE7AA, MAIN_E7 = 0x0EE7D8;
constexpr uint32_t START_EB = 0x0EEB82;
// Only the leader object is given this handler. Its row is not called directly by any test; the
// members read and write the leader's fields themselves.
constexpr uint32_t WAIT_B2 = 0x0EB2B0;
// ROM they read.
struct DirSet {
    // One family's main row and the address of its table of four longs, one animation pointer per
    // quadrant of the heading.
    uint32_t main, set;
};
// The position in this list is the set number s used by dir_anim and by the frame numbers, so a
// new entry also takes up more of the fabricated ROM. SHOOTER_D7_MAIN is left out because that
// family shows one fixed behaviour whatever its heading.
constexpr DirSet DIR_SETS[] = {
    {SHOOTER_B2_MAIN, 0x0EB5F8}, {MAIN_DC, 0x0EDF60}, {MAIN_E0, 0x0EE394}, {MAIN_E4, 0x0EE758}, {MAIN_E7, 0x0EEAC8},
    {CHARGER_MAIN, 0x0EF222},
};
// Spawned objects and end states.
// Fabricated frames and direction animations: set i, quadrant k.
constexpr uint32_t FRAMES = 0x0E0000, FIRE_POINTS = 0x0E0200, DIR_ANIM_AREA = 0x0E0400, CHARGE_SCRIPT = 0x0E0F00;
// Frames are 8 bytes apart, so the 64 that the fixture writes fill 0x0E0000 to 0x0E01FF and end
// exactly where FIRE_POINTS begins. A 65th would run into that table.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
// For example dir_anim(1, 2) is 0x0E0400 + 0x100 + 0x40 = 0x0E0540. The six sets end at 0x0E0A00,
// below CHARGE_SCRIPT and the scratch addresses some tests use after it.
constexpr uint32_t dir_anim(uint32_t set, uint32_t k) { return DIR_ANIM_AREA + 0x100 * set + 0x20 * k; }

// The leader sits in group 7 and its members in group 5. MEMBER has the lower slot, and the group
// charge test relies on it acting before OTHER within a frame.
constexpr uint32_t LEADER = obj_addr(7, 0), MEMBER = obj_addr(5, 0), OTHER = obj_addr(5, 1);

// Turns a main row into its set number. The 99 for a row without a set is no usable index:
// dir_anim(99, 2) would give 0x0E6740, far outside the fabricated area, so callers deal with
// SHOOTER_D7_MAIN before they ask.
uint32_t dir_set_of(uint32_t main) {
    for (uint32_t i = 0; i < std::size(DIR_SETS); i++)
        if (DIR_SETS[i].main == main) return i;
    return 99;
}

// Builds the ROM tables the rows read, with values chosen so that each result can be traced to one
// entry, and offers helpers for a leader and its members. The leader carries the state the
// formation shares, so most tests place it before running a member.
class Shooters : public GroundTest {
protected:
    Shooters() {
        for (uint32_t i = 0; i < 64; i++) put_tile_frame(hm, frame(i), uint16_t(0x100 + i));
        // Entry i is the pair (4 + i, 2 + i). None of these match the 8 or 16 pixel offsets
        // expected of the shots, so a family that placed its shot from this table would fail the
        // fire cycle test.
        for (uint32_t i = 0; i < 4; i++) {
            hm.poke_rom16(FIRE_POINTS + 4 * i, uint16_t(4 + i));
            hm.poke_rom16(FIRE_POINTS + 4 * i + 2, uint16_t(2 + i));
        }
        // All 32 entries hold the same value, so whichever one a row picks cannot change the
        // outcome and the tests stay repeatable.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(200); });
        // The low byte of fire_delay is the delay the fire cycle test expects: 3, 4, 2 and 1 for
        // the four movers. The high byte is 9 throughout, so reading the wrong half would show as
        // a late shot. The hit points differ too, which tells the movers apart in the start test.
        put_mover(hm, SHOOTER_B2_MOVER, {.hp = 3, .fire_bias = 100, .fire_delay = 0x0903});
        put_mover(hm, SHOOTER_D7_MOVER, {.hp = 4, .fire_bias = 100, .fire_delay = 0x0904});
        put_mover(hm, SHOOTER_DC_MOVER, {.hp = 5, .fire_bias = 100, .fire_delay = 0x0902});
        put_mover(hm, CHARGER_MOVER, {.hp = 6, .fire_bias = 100, .fire_delay = 0x0901});
        // One word per degree, giving the byte offset of a pointer in a direction set. Heading 200
        // gives 200 / 90 = 2, hence offset 8, the third pointer; 89 still gives 0 and 90 gives 4.
        rom_words(hm, ROM_ANIM_DIR_OFFS, 360, [](uint32_t d) { return uint16_t(4 * (d / 90)); });
        for (uint32_t s = 0; s < std::size(DIR_SETS); s++)
            for (uint32_t k = 0; k < 4; k++) {
                // Each set pointer leads to an animation of its own, so the behaviour address
                // found in a member tells both the family's set and the quadrant chosen.
                hm.poke_rom32(DIR_SETS[s].set + 4 * k, dir_anim(s, k));
                put_behaviour(hm, dir_anim(s, k), {{7, uint16_t(0x30 + k), frame(8 * s + k), FIRE_POINTS}}, 0);
            }
        // Frame 60 lies beyond the direction sets, whose highest is 8 * 5 + 3 = 43, so the fixed
        // behaviour shares no frame with them.
        put_behaviour(hm, SHOOTER_D7_BEHAVIOUR, {{5, 0x21, frame(60), FIRE_POINTS}}, 0);
        // The wait is far longer than any test runs, so a member that takes over this script stays
        // on it and can be recognised by its address.
        put_script(hm, CHARGE_SCRIPT, {{OP_WAIT, frames_operand(3000)}});
        // With no vertical scroll a member stays at the y it was given. The dormant test sets its
        // own velocity to see the scroll at work.
        hm.put32(RAM_SCROLL_VEL_Y, 0);
    }
    // Fields on the leader are reused for the formation: player_index counts the members left, bit
    // 0 of flags records an escape, timer_byte is the charge state (0 idle, 1 charging, 2 closed)
    // and world_pixel_x is the line members must be left of to join. The script is the one they
    // take over when they do.
    void leader(uint8_t members, uint8_t flags = 0, uint8_t charge = 0, int16_t line = 0) {
        put_obj(hm, 7, 0,
                GameObj{}.handler(WAIT_B2).player_index(members).flags(flags).timer_byte(charge).script(CHARGE_SCRIPT)
                    .world_pixel_x(line));
    }
    // A member in MAIN at pixel (x, y) in fire state `fire`, its script waiting.
    GameObj member(uint32_t state, uint8_t fire, int16_t x = 150, int16_t y = 90) const {
        // The defaults keep a member still and silent. Heading 200 selects quadrant 2, the wait of
        // 4000 outlasts every loop, and flags of 0 withhold the leave to fire, so a test that
        // wants a shot must add 0x20. The counter at 0 means it has not joined a charge.
        return formation_member(state, LEADER, x, y, frame(1), FIRE_POINTS, dir_anim(0, 0))
            .timer_byte(fire)
            .flags(0)
            .counter(0)
            .player_index(0)
            .aux(0)
            .move_op(OP_WAIT)
            .move_count(4000)
            .heading(int32_t(200u << 16));
    }
    uint8_t count() const { return obj(LEADER).player_index(); }
    bool escaped() const { return obj(LEADER).flags() & 1; }
    RowResult call(uint32_t row, uint32_t a = MEMBER) { return run_obj(row, a); }
};

// ---- starts ------------------------------------------------------------------------------

TEST_F(Shooters, StartsPrepareTheirFamilyAndLeaveTheMemberUnhurtUntilItsScriptSaysSo) {
    // What each start must leave behind. The hit points repeat the values the fixture put in the
    // movers, so they also prove which mover was read; the script is particular to each start,
    // even where two starts lead to the same main row.
    struct Case {
        uint32_t row, main, mover, script;
        int32_t hp;
    } cases[] = {
        {START_B2, SHOOTER_B2_MAIN, SHOOTER_B2_MOVER, 0x0EB5B0, 3}, {START_BA, SHOOTER_B2_MAIN, SHOOTER_B2_MOVER, 0x0EBA26, 3},
        {START_D7, SHOOTER_D7_MAIN, SHOOTER_D7_MOVER, 0x0EDA56, 4}, {START_DC, MAIN_DC, SHOOTER_DC_MOVER, 0x0EDEFA, 5},
        {START_E0, MAIN_E0, SHOOTER_DC_MOVER, 0x0EE32E, 5}, {START_E4, MAIN_E4, SHOOTER_DC_MOVER, 0x0EE6F2, 5},
        {START_E7, MAIN_E7, SHOOTER_DC_MOVER, 0x0EEA62, 5}, {START_EB, CHARGER_MAIN, CHARGER_MOVER, 0x0EEFC4, 6},
    };
    for (const Case& k : cases) {
        // A marker that no animation address matches, used to see whether the start clears the
        // key. The direction families must zero it, while the D7 start leaves it alone and sets
        // its behaviour directly.
        hm.put32(work_block(5, 0) + ANIM_KEY, 0xDEADBEEF);
        // Every collision flag is set beforehand, so the 0x06 expected afterwards shows that the
        // start replaces the byte and does not merely add bits to it.
        put_obj(hm, 5, 0, GameObj{}.handler(k.row).item(3).coll_flags(0xFF).x(fix(9)).y(fix(7)).behaviour(0x1234));
        ASSERT_TRUE(call(k.row).done()) << hex(k.row);
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.handler(), k.main) << hex(k.row);
        EXPECT_EQ(m.hp(), fix(k.hp)) << hex(k.row);
        EXPECT_EQ(m.coll_flags(), 0x06) << hex(k.row) << ": no damage yet, preferred homing target";
        EXPECT_EQ(m.colour(), item_colour(3));
        EXPECT_EQ(m.script(), k.script) << hex(k.row);
        EXPECT_EQ(m.pos_y(), fix(7));
        if (k.row == START_D7) {
            EXPECT_EQ(m.behaviour(), SHOOTER_D7_BEHAVIOUR);
            EXPECT_EQ(hm.ram32(work_block(5, 0) + ANIM_KEY), 0xDEADBEEFu);
        } else {
            EXPECT_EQ(m.behaviour(), 0x1234u) << hex(k.row) << ": the heading picks it later";
            EXPECT_EQ(hm.ram32(work_block(5, 0) + ANIM_KEY), 0u) << hex(k.row);
        }
    }
}

// ---- the fire cycle ------------------------------------------------------------------------

TEST_F(Shooters, EachFamilyFiresItsDelayLessOneFramesAfterAimingThenPausesThirtyFrames) {
    // The delay is the low byte of the family's fire_delay, and shot_offset is added to both x and
    // y of the member.
    struct Case {
        uint32_t main;
        uint8_t delay;
        int16_t shot_offset;
    } cases[] = {{SHOOTER_B2_MAIN, 3, 16}, {SHOOTER_D7_MAIN, 4, 8}, {MAIN_DC, 2, 8}, {MAIN_E4, 2, 8}, {CHARGER_MAIN, 1, 16}};
    for (const Case& k : cases) {
        // Shots are not run here, so one from the family before would still be live and be
        // mistaken for this family's. The sprite pointer goes back to its start for the same
        // reason: each call draws.
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        leader(2);
        // Far from the player so the 0x0EEBB0 charge stays out of the way.
        put_obj(hm, 5, 0, member(k.main, 1, 250, 40).flags(0x20).speed(-1));
        // Zero means no shot yet, and the loop stops on the first frame that has one. Aiming
        // already counts as a frame: delay 3 aims on frame 1 and fires on frame 3, while delay 1
        // does both in the same call. Six frames are enough for the longest delay, 4.
        int fired_on = 0;
        for (int n = 1; n <= 6 && fired_on == 0; n++) {
            ASSERT_TRUE(call(k.main).done()) << hex(k.main) << " frame " << n;
            if (!live(9, SHOT_STATE_LAUNCHED).empty()) fired_on = n;
        }
        EXPECT_EQ(fired_on, k.delay) << hex(k.main) << ": aimed on frame 1";
        ASSERT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), 1u) << hex(k.main);
        const GameObj m = obj(MEMBER), s = obj(live(9, SHOT_STATE_LAUNCHED)[0]);
        EXPECT_NE(m.speed(), -1) << "the aim angle was written";
        // The speed field holds the aim angle, seeded with -1 so that a missing write shows. The
        // shot takes this angle as the whole part of its 16.16 heading.
        EXPECT_EQ(s.heading() >> 16, m.speed()) << hex(k.main);
        EXPECT_EQ(s.x(), m.x() + fix(k.shot_offset)) << hex(k.main);
        EXPECT_EQ(s.y(), m.y() + fix(k.shot_offset)) << hex(k.main);
        EXPECT_EQ(s.frame() >> 16, 0u);
        EXPECT_EQ(sub(m), 2);
        EXPECT_EQ(m.aux(), 30);
        // The pause starts at 30, so 29 calls bring it to 1 with the state still 2. The next call
        // brings it to 0 and returns the member to state 1.
        for (int n = 1; n < 30; n++) ASSERT_TRUE(call(k.main).done());
        EXPECT_EQ(sub(obj(MEMBER)), 2) << hex(k.main);
        ASSERT_TRUE(call(k.main).done());
        EXPECT_EQ(sub(obj(MEMBER)), 1) << hex(k.main) << ": aims again after 30 frames";
        // The one shot is still the first, because the frame that ends the pause does not fire.
        EXPECT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), 1u);
    }
}

// Both conditions are needed before a member aims: a player in play and bit 0x20 in its flags.
// Each case takes away just one of them.
TEST_F(Shooters, WithNobodyInPlayOrNoLeaveFromTheScriptNoShotIsEverFired) {
    struct Case {
        const char* what;
        bool player_in_play;
        uint8_t flags;
    } cases[] = {{"nobody in play", false, 0x20}, {"script forbids", true, 0}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        // Lives of -1 put the player out of play, while the position stays valid, so only the
        // lives can be what stops the shot.
        put_player(hm, 0, PlayerRec{}.lives(k.player_in_play ? 2 : -1).pixel_x(100).pixel_y(150).score(0));
        leader(2);
        put_obj(hm, 5, 0, member(MAIN_DC, 1, 250, 40).flags(k.flags));
        // Eight frames are well past this family's delay of 2. The count still at 0 afterwards
        // shows that it never aimed, rather than that it aimed and held back.
        for (int n = 0; n < 8; n++) ASSERT_TRUE(call(MAIN_DC).done()) << k.what;
        EXPECT_EQ(obj(MEMBER).aux(), 0) << k.what;
        EXPECT_EQ(sub(obj(MEMBER)), 1) << k.what;
        EXPECT_TRUE(live(9, SHOT_STATE_LAUNCHED).empty()) << k.what;
    }
}

TEST_F(Shooters, AShotWithNoRoomLeavesTheMemberAimingAgain) {
    leader(2);
    // Both groups must be full, since a shot that finds no slot in group 9 goes to group 10.
    fill_group(9);
    fill_group(10);
    // A count of 1 runs out in this very call. The failed shot leaves state 1 with count 0, which
    // is the state that aims afresh, instead of entering the 30 frame pause.
    put_obj(hm, 5, 0, member(SHOOTER_B2_MAIN, 1, 250, 40).flags(0x20).aux(1));
    ASSERT_TRUE(call(SHOOTER_B2_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 1);
    EXPECT_EQ(obj(MEMBER).aux(), 0);
}

// The pause and the charge hold count down to 0 and act there; a count found
// at 0 wraps to 255 and holds the state.
TEST_F(Shooters, APauseOrChargeHoldFoundAtZeroWrapsAndHoldsItsState) {
    // Fire state 2 is the pause, and 3 is the charge hold that only the charger has. When a hold
    // of 1 runs out, the member goes back to state 1 and opens the leader's charge; a hold of 2
    // merely drops to 1.
    struct Case {
        uint32_t main;
        uint8_t fire, count, fire_after, count_after, charge_after;
    } cases[] = {
        {SHOOTER_B2_MAIN, 2, 1, 1, 0, 0},   {SHOOTER_B2_MAIN, 2, 0, 2, 255, 0}, {SHOOTER_D7_MAIN, 2, 0, 2, 255, 0},
        {MAIN_E7, 2, 0, 2, 255, 0}, {CHARGER_MAIN, 2, 0, 2, 255, 0}, {CHARGER_MAIN, 3, 1, 1, 0, 1},
        {CHARGER_MAIN, 3, 0, 3, 255, 0}, {CHARGER_MAIN, 3, 2, 3, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.main) << " state " << int(k.fire) << " count " << int(k.count));
        pool_all_free(hm);
        leader(2);
        put_obj(hm, 5, 0, member(k.main, k.fire, 250, 40).flags(0x20).aux(k.count));
        ASSERT_TRUE(call(k.main).done());
        EXPECT_EQ(sub(obj(MEMBER)), k.fire_after);
        EXPECT_EQ(obj(MEMBER).aux(), k.count_after);
        EXPECT_EQ(obj(LEADER).timer_byte(), k.charge_after);
        // The line is written only when the charge opens, from the member's own x of 250.
        // Otherwise it keeps the 0 that leader() gave it.
        EXPECT_EQ(obj(LEADER).world_pixel_x(), k.charge_after ? 250 : 0);
        EXPECT_TRUE(live(9, SHOT_STATE_LAUNCHED).empty());
    }
}

TEST_F(Shooters, ADormantMemberIsDrawnButNeitherRegisteredNorFiringUntilArmedOnScreen) {
    for (const uint32_t main : {SHOOTER_B2_MAIN, SHOOTER_D7_MAIN, MAIN_E7, CHARGER_MAIN}) {
        // The limit lies between the two columns: a member at x 336 keeps sleeping and one at 335
        // wakes.
        struct Case {
            int16_t x;
            bool armed;
        } cases[] = {{336, false}, {335, true}};
        for (const Case& k : cases) {
            pool_all_free(hm);
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            put_coll_list(hm, COLL_TARGETS, {});
            // The key already names the animation its heading picks: waking, it starts it afresh.
            hm.put32(work_block(5, 0) + ANIM_KEY, main == SHOOTER_D7_MAIN ? 0x0E0E0E0E : dir_anim(dir_set_of(main), 2));
            // This is 1.5 pixels in 16.16, so the member should move from y 40 to 38.5. The
            // horizontal velocity below is 2.25 and must leave x untouched.
            hm.put32(RAM_SCROLL_VEL_Y, 0x00018000);
            hm.put32(RAM_SCROLL_VEL, 0x00024000);  // the x scroll does not carry them
            leader(2);
            // Leave to fire is already given, so the absence of a shot comes from the dormant
            // state alone. The behaviour is set to a frame address that is no animation, so a
            // family that fails to choose one on waking is found out.
            put_obj(hm, 5, 0, member(main, 0, k.x, 40).flags(OBJ_WAIT_ONSCREEN | 0x20).behaviour(frame(50)));
            ASSERT_TRUE(call(main).done()) << hex(main) << " " << k.x;
            const GameObj m = obj(MEMBER);
            EXPECT_EQ(sub(m), k.armed ? 1 : 0) << hex(main) << " " << k.x;
            EXPECT_EQ(m.flags() & OBJ_WAIT_ONSCREEN, k.armed ? 0 : OBJ_WAIT_ONSCREEN);
            // A sleeping member must not be on the target list, where it could be hit; on the
            // frame it wakes it is registered once.
            EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.armed ? 1u : 0u) << hex(main) << " " << k.x;
            EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u) << hex(main) << ": drawn either way";
            EXPECT_EQ(m.pos_y(), fix(40) - 0x00018000) << hex(main) << ": scrolled";
            EXPECT_EQ(m.y(), m.pos_y()) << hex(main) << ": drawn where it moved";
            EXPECT_EQ(m.pos_x(), fix(k.x)) << hex(main);
            EXPECT_EQ(m.x(), m.pos_x()) << hex(main);
            EXPECT_TRUE(live(9, SHOT_STATE_LAUNCHED).empty());
            if (!k.armed) continue;
            // Heading 200 lies in quadrant 2 of the family's own set.
            const uint32_t want = main == SHOOTER_D7_MAIN ? SHOOTER_D7_BEHAVIOUR : dir_anim(dir_set_of(main), 2);
            EXPECT_EQ(m.behaviour(), want) << hex(main);
        }
    }
}

TEST_F(Shooters, EveryFamilyFlashesWhileHit) {
    for (const uint32_t main : {SHOOTER_B2_MAIN, SHOOTER_D7_MAIN, MAIN_DC, MAIN_E0, MAIN_E4, MAIN_E7, CHARGER_MAIN}) {
        SCOPED_TRACE(hex(main));
        leader(2);
        // Already showing the animation its heading (200) picks, which steps on.
        const uint32_t anim = main == SHOOTER_D7_MAIN ? SHOOTER_D7_BEHAVIOUR : dir_anim(dir_set_of(main), 2);
        hm.put32(work_block(5, 0) + ANIM_KEY, anim);
        // State 2 with a count of 9 keeps the member in its pause, so neither a shot nor a change
        // of fire state disturbs the flash check.
        expect_hit_flash(hm, [this](uint32_t r, uint32_t a) { return run_obj(r, a); }, main, 5, 0,
                         member(main, 2, 250, 40).aux(9).behaviour(anim).base_colour(0x2C));
        EXPECT_EQ(obj(MEMBER).behaviour(), anim);
        EXPECT_EQ(obj(MEMBER).behaviour_timer(), 8) << "its animation stepped";
    }
}

// With groups 9 and 3 full, the shot and the explosion go to groups 10 and 4.
TEST_F(Shooters, ShotsAndExplosionsSpillIntoTheNextGroup) {
    struct Case {
        uint32_t main;
        int16_t shot_offset, blast_offset;
    } cases[] = {{SHOOTER_B2_MAIN, 16, 8}, {SHOOTER_D7_MAIN, 8, 8}, {MAIN_E7, 8, 8}, {CHARGER_MAIN, 16, 16}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.main));
        pool_all_free(hm);
        // Only group 9 is full here, so the shot must appear in group 10 with the same offset and
        // angle as usual.
        fill_group(9);
        leader(2);
        // A count of 1 makes the member fire in this call without aiming again, so the angle of
        // 123 left by an earlier aim must reach the shot unchanged.
        put_obj(hm, 5, 0, member(k.main, 1, 250, 40).flags(0x20).aux(1).speed(123));
        ASSERT_TRUE(call(k.main).done());
        ASSERT_EQ(live(10, SHOT_STATE_LAUNCHED).size(), 1u);
        const GameObj shot = obj(live(10, SHOT_STATE_LAUNCHED)[0]);
        EXPECT_EQ(shot.x(), fix(250 + k.shot_offset));
        EXPECT_EQ(shot.y(), fix(40 + k.shot_offset));
        EXPECT_EQ(shot.heading() >> 16, 123);
        EXPECT_EQ(sub(obj(MEMBER)), 2);

        pool_all_free(hm);
        fill_group(3);
        // The heading is 200 with a fraction of 0x1111 and the speed is 7. The checks compare only
        // the whole parts that the explosion takes over. Item 0 means nothing is dropped.
        put_obj(hm, 5, 0, member(k.main, 1, 250, 40).hp(0).item(0).heading(int32_t(0x00C81111)).move_speed(0x00070000));
        ASSERT_TRUE(call(k.main).done());
        ASSERT_EQ(live(4, EXPL_STATE_BREAK_UP_SPREAD).size(), 1u);
        const GameObj b = obj(live(4, EXPL_STATE_BREAK_UP_SPREAD)[0]);
        EXPECT_EQ(b.x(), fix(250 + k.blast_offset));
        EXPECT_EQ(b.y(), fix(40 + k.blast_offset));
        EXPECT_EQ(b.heading() >> 16, 200);
        EXPECT_EQ(b.move_speed() >> 16, 7);
    }
}

TEST_F(Shooters, AnUnknownFireStateOrADecliningScriptStepLeavesTheFrameToTheInterpreter) {
    // These are the first states past each family's last valid one. The charger uses 3 for its
    // charge hold, so its first unknown state is 4.
    struct Case {
        uint32_t main;
        uint8_t fire;
    } cases[] = {{SHOOTER_B2_MAIN, 3}, {SHOOTER_D7_MAIN, 3}, {MAIN_DC, 3}, {CHARGER_MAIN, 4}};
    for (const Case& k : cases) {
        leader(2);
        put_obj(hm, 5, 0, member(k.main, k.fire, 250, 40));
        EXPECT_TRUE(declined_clean(call(k.main))) << hex(k.main);
    }
    // A direction animation whose frame is too large to draw.
    constexpr uint32_t BROKEN = 0x0E0E40;
    put_grid_frame(hm, BROKEN, 0, 0, 0x300);  // 65536 x 65536 cells
    for (const uint32_t main : {SHOOTER_B2_MAIN, MAIN_DC, CHARGER_MAIN}) {
        // Quadrant 2 is replaced because the member's heading of 200 selects it, so the row
        // reaches the frame that cannot be drawn. The ROM change affects this test only, as gtest
        // builds a new fixture for each test.
        put_behaviour(hm, dir_anim(dir_set_of(main), 2), {{7, 0x32, BROKEN, FIRE_POINTS}}, 0);
        leader(2);
        put_obj(hm, 5, 0, member(main, 1));
        EXPECT_TRUE(declined_clean(call(main))) << hex(main) << ": a failed draw";
    }
    // The behaviour family draws the frame its table left.
    leader(2);
    put_obj(hm, 5, 0, member(SHOOTER_D7_MAIN, 1).frame(BROKEN));
    EXPECT_TRUE(declined_clean(call(SHOOTER_D7_MAIN))) << "0ED7AC: a failed draw";
    hm.poke_rom16(0x0E0E80, 29);  // an opcode the script interpreter leaves alone
    put_obj(hm, 5, 0, member(MAIN_E0, 1).script(0x0E0E80).flags(OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(call(MAIN_E0)));
}

// ---- ends -----------------------------------------------------------------------------------

TEST_F(Shooters, MembersEndWithTheirFamiliesValuesItemsAndBonuses) {
    // Tells what the dropped item's param holds above its low byte: the upper 24 bits of the
    // explosion's address, those of the popup's address, a plain 0x100, or nothing.
    enum Upper : uint32_t { NONE = 0, OF_BLAST = 1, OF_POPUP = 2, PLUS_0x100 = 3 };
    struct Case {
        const char* what;
        uint32_t main;
        uint8_t members, escaped;
        bool vortex, clear_all;
        // A raw 16.16 value, so 0 and fix(1) are the ends of the last hit point. 0xFFFF0001 is
        // just above -1: its low word is not zero, yet as a signed number it is below 0 and must
        // count as destroyed.
        int32_t hp;
        // The killer column is player 1's score and the scoring column player 2's. A last member
        // adds the bonus to its own points, so 200 + 2000 gives 2200 and 300 + 3000 gives 3300,
        // unless an escape has cancelled it.
        uint32_t killer, scoring;
        int16_t blast_offset;  // 0: no explosion
        uint32_t popup;        // its value, 0 none
        bool item;
        Upper upper;
    } cases[] = {
        {"0EB2EA destroyed", SHOOTER_B2_MAIN, 2, 0, false, false, 0, 200, 0, 8, 0, true, OF_BLAST},
        {"0EB2EA destroyed, last", SHOOTER_B2_MAIN, 1, 0, false, false, 0, 2200, 0, 8, 2000, true, OF_POPUP},
        {"0EB2EA below no hit points", SHOOTER_B2_MAIN, 2, 0, false, false, int32_t(0xFFFF0001), 200, 0, 8, 0, true, OF_BLAST},
        {"0EB2EA cleared", SHOOTER_B2_MAIN, 2, 0, false, true, fix(1), 0, 0, 8, 0, false, NONE},
        {"0EB2EA caught", SHOOTER_B2_MAIN, 2, 0, true, false, fix(1), 0, 200, 0, 0, true, NONE},
        {"0EB2EA caught, last", SHOOTER_B2_MAIN, 1, 0, true, false, fix(1), 0, 2200, 0, 2000, true, OF_POPUP},
        {"0ED7AC destroyed", SHOOTER_D7_MAIN, 2, 0, false, false, 0, 300, 0, 8, 0, true, NONE},
        {"0ED7AC destroyed, last", SHOOTER_D7_MAIN, 1, 0, false, false, 0, 3300, 0, 8, 3000, true, NONE},
        {"0ED7AC destroyed below 0", SHOOTER_D7_MAIN, 2, 0, false, false, -fix(1), 300, 0, 8, 0, true, NONE},
        {"0ED7AC destroyed, last after an escape", SHOOTER_D7_MAIN, 1, 1, false, false, 0, 300, 0, 8, 0, true, NONE},
        {"0ED7AC cleared, last", SHOOTER_D7_MAIN, 1, 0, false, true, fix(1), 0, 0, 8, 0, false, NONE},
        {"shared body destroyed", MAIN_E0, 2, 0, false, false, 0, 300, 0, 8, 0, true, OF_BLAST},
        {"shared body destroyed, last", MAIN_DC, 1, 0, false, false, 0, 3300, 0, 8, 3000, true, OF_POPUP},
        {"shared body below no hit points", MAIN_E4, 2, 0, false, false, int32_t(0xFFFF0001), 300, 0, 8, 0, true,
         OF_BLAST},
        {"shared body caught", MAIN_E4, 2, 0, true, false, fix(1), 0, 300, 0, 0, true, PLUS_0x100},
        {"shared body caught, last", MAIN_E7, 1, 0, true, false, fix(1), 0, 3300, 0, 3000, true, OF_POPUP},
        {"shared body caught, last after an escape", MAIN_E7, 1, 1, true, false, fix(1), 0, 300, 0, 0, true,
         PLUS_0x100},
        // Clear-all is tested before drawing, the vortex only after.
        {"shared body caught under clear-all", MAIN_DC, 1, 0, true, true, fix(1), 0, 0, 8, 0, false, NONE},
        {"0EEBB0 destroyed", CHARGER_MAIN, 2, 0, false, false, 0, 300, 0, 16, 0, true, OF_BLAST},
        {"0EEBB0 destroyed, last", CHARGER_MAIN, 1, 0, false, false, 0, 3300, 0, 16, 3000, true, OF_POPUP},
        {"0EEBB0 cleared", CHARGER_MAIN, 2, 0, false, true, fix(1), 0, 0, 16, 0, false, NONE},
        {"0EEBB0 caught", CHARGER_MAIN, 2, 0, true, false, fix(1), 0, 300, 0, 0, true, PLUS_0x100},
        {"0EEBB0 caught, last", CHARGER_MAIN, 1, 0, true, false, fix(1), 0, 3300, 0, 3000, true, OF_POPUP},
        // Hit points are read before the vortex, which waits for the draw: the killer is paid.
        {"0EB2EA destroyed in the vortex", SHOOTER_B2_MAIN, 2, 0, true, false, 0, 200, 0, 8, 0, true, OF_BLAST},
        {"shared body destroyed in the vortex, last", MAIN_E0, 1, 0, true, false, 0, 3300, 0, 8, 3000, true, OF_POPUP},
        {"0EEBB0 destroyed in the vortex", CHARGER_MAIN, 2, 0, true, false, -fix(1), 300, 0, 16, 0, true, OF_BLAST},
        // Destroyed under clear-all: the killer is still paid, but no bonus and no item.
        {"0ED7AC destroyed under clear-all", SHOOTER_D7_MAIN, 2, 0, false, true, 0, 300, 0, 8, 0, false, NONE},
        {"0EEBB0 destroyed under clear-all, last", CHARGER_MAIN, 1, 0, false, true, 0, 300, 0, 16, 0, false, NONE},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        // Both scores restart from 0 for each case. Player 2 is out of play and yet is the one
        // whose score receives the points for a vortex catch.
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        leader(k.members, k.escaped);
        // The hit is credited to player 1 through hit_by and hit_partner. Item 6 and colour 0x40
        // are values the later checks look for: the item's low byte, and a colour that only a
        // catch may change.
        put_obj(hm, 5, 0,
                member(k.main, 1).hp(k.hp).item(6).colour(0x40).hit_by(2).hit_partner(PLAYER_RECS[0])
                    .heading(int32_t(0x00C81111)).move_speed(0x00070000));
        ASSERT_TRUE(call(k.main).done()) << k.what;
        // A catch needs the vortex, no clear-all and hit points above 0, since the other two ends
        // are decided first. Everything else must go to the dying handler.
        const bool caught = k.vortex && !k.clear_all && k.hp > 0;
        if (!caught) {
            EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1) << k.what;
        }
        EXPECT_EQ(score(0), k.killer) << k.what;
        EXPECT_EQ(score(1), k.scoring) << k.what;
        // Destroyed, cleared or caught, a member leaves the formation exactly once.
        EXPECT_EQ(count(), k.members - 1) << k.what;
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_BREAK_UP_SPREAD), popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM);
        ASSERT_EQ(blasts.size(), k.blast_offset ? 1u : 0u) << k.what;
        if (k.blast_offset) {
            const GameObj b = obj(blasts[0]);
            EXPECT_EQ(b.x(), fix(150 + k.blast_offset)) << k.what;
            EXPECT_EQ(b.y(), fix(90 + k.blast_offset)) << k.what;
            EXPECT_EQ(b.heading() >> 16, 200) << k.what;
            EXPECT_EQ(b.move_speed() >> 16, 7) << k.what;
        }
        ASSERT_EQ(popups.size(), k.popup ? 1u : 0u) << k.what;
        if (k.popup) { EXPECT_EQ(obj(popups[0]).param(), k.popup) << k.what; }
        // A catch recolours the member to 0x33, while the other ends keep the 0x40 it was given.
        EXPECT_EQ(obj(MEMBER).colour(), caught ? 0x33 : 0x40) << k.what;
        ASSERT_EQ(items.size(), k.item ? 1u : 0u) << k.what;
        if (!k.item) continue;
        // The item number goes in the low byte below the chosen upper part, so PLUS_0x100 gives
        // 0x106 and NONE gives just 6.
        const uint32_t upper = k.upper == OF_BLAST ? blasts.at(0) & 0xFFFFFF00
                               : k.upper == OF_POPUP ? popups.at(0) & 0xFFFFFF00
                               : k.upper == PLUS_0x100 ? 0x100u
                                                        : 0u;
        EXPECT_EQ(obj(items[0]).param(), upper | 6) << k.what;
    }

    // With group 0 full the bonus popup is dropped, not put in the next group.
    pool_all_free(hm);
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    leader(1, 0);
    // All 32 slots are marked as taken, so neither popup nor item finds room in group 0. The score
    // must still come to 3300, because the points do not depend on the popup.
    for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 0, s, false);
    put_obj(hm, 5, 0, member(SHOOTER_D7_MAIN, 1).hp(0).item(6).hit_by(2).hit_partner(PLAYER_RECS[0]));
    ASSERT_TRUE(call(SHOOTER_D7_MAIN).done());
    EXPECT_EQ(score(0), 3300u);
    EXPECT_TRUE(live(1, OBJ_STATE_SCORE_POPUP).empty());
    // The same for the bonus of the last member the vortex takes.
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    // The kill above brought the count to 0, so the leader must be rebuilt with one member for
    // this to be the last one again.
    leader(1, 0);
    put_obj(hm, 5, 0, member(MAIN_E7, 1).hp(fix(1)).item(6));
    ASSERT_TRUE(call(MAIN_E7).done());
    EXPECT_EQ(score(1), 3300u);
    EXPECT_TRUE(live(1, OBJ_STATE_SCORE_POPUP).empty());

    // One raw unit of hit points left still keeps the shared body flying.
    pool_all_free(hm);
    hm.put8(RAM_BOMB_STATE, 0);
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    leader(2, 0);
    // The value 1 is 1/65536 of a hit point. Its whole part is 0, so a test of the high word alone
    // would wrongly destroy the member.
    put_obj(hm, 5, 0, member(MAIN_DC, 1).hp(1).hit_by(2).hit_partner(PLAYER_RECS[0]));
    ASSERT_TRUE(call(MAIN_DC).done());
    EXPECT_EQ(obj(MEMBER).handler(), MAIN_DC);
    EXPECT_EQ(score(0), 0u);
    EXPECT_EQ(count(), 2);
}

TEST_F(Shooters, TheVortexCatchesAfterDrawingExceptTheBehaviourFamilyWhichDeclinesFirst) {
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    for (const uint32_t main : {SHOOTER_B2_MAIN, MAIN_E0, CHARGER_MAIN}) {
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // The target list is emptied for each family, so that the single entry expected below
        // proves that the member registered itself before it was caught.
        put_coll_list(hm, COLL_TARGETS, {});
        leader(2);
        put_obj(hm, 5, 0, member(main, 1));
        ASSERT_TRUE(call(main).done()) << hex(main);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 2u) << hex(main) << ": its own draw, then the pull-in's";
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{MEMBER}) << hex(main);
        EXPECT_EQ(count(), 1) << hex(main);
    }
    // x 284 is the vortex's last column; the behaviour family leaves a caught frame alone,
    // destroyed or not, before it looks at its hit points.
    leader(2);
    put_obj(hm, 5, 0, member(SHOOTER_D7_MAIN, 1, 284));
    EXPECT_TRUE(declined_clean(call(SHOOTER_D7_MAIN)));
    put_obj(hm, 5, 0, member(SHOOTER_D7_MAIN, 1, 284).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
    EXPECT_TRUE(declined_clean(call(SHOOTER_D7_MAIN)));
    // One column further right the vortex no longer reaches, so the same row with 0 hit points is
    // handled as an ordinary kill.
    put_obj(hm, 5, 0, member(SHOOTER_D7_MAIN, 1, 285).hp(0));
    ASSERT_TRUE(call(SHOOTER_D7_MAIN).done());
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
}

TEST_F(Shooters, AnEscapeCountsDownWithoutPointsAndCancelsTheBonusEvenWhenDormant) {
    for (const uint32_t main : {SHOOTER_B2_MAIN, SHOOTER_D7_MAIN, MAIN_E4, CHARGER_MAIN}) {
        pool_all_free(hm);
        leader(1);
        // At x -65 the member is off the left side. It is still in fire state 0 and waiting to
        // appear, and it carries an item, so the empty groups checked below mean that an escape
        // drops nothing.
        put_obj(hm, 5, 0, member(main, 0, -65).flags(OBJ_OFFSCREEN_CHECK | OBJ_WAIT_ONSCREEN).item(6));
        ASSERT_TRUE(call(main).done()) << hex(main);
        EXPECT_TRUE(escaped()) << hex(main);
        EXPECT_EQ(count(), 0);
        EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
        // Adding both scores covers either player, as an escape must pay nobody.
        EXPECT_EQ(score(0) + score(1), 0u);
        EXPECT_TRUE(live(0, OBJ_STATE_ITEM).empty() && live(0, OBJ_STATE_SCORE_POPUP).empty() && live(3, EXPL_STATE_BREAK_UP_SPREAD).empty()) << hex(main);
    }
}

// ---- the 0x0EEBB0 group charge --------------------------------------------------------------

TEST_F(Shooters, APlayerIsNearWithinTwentyFourPixelsOfEitherAxisOffsetByItsShape) {
    // Player 1 at (100, 150): near rows are 125..173 with x anywhere, columns 83..131.
    struct Case {
        // Around player 1 the rows reach from 25 above to 23 below 150 and the columns from 17
        // left to 31 right of 100, which is 24 each way around 149 and 107. Each pair of cases
        // straddles one edge, with the other axis kept far off.
        int16_t x, y;
        bool near;
    } cases[] = {{250, 173, true}, {250, 174, false}, {250, 125, true}, {250, 124, false},
                 {131, 40, true},  {132, 40, false},  {83, 40, true},   {82, 40, false}};
    for (const Case& k : cases) {
        leader(3);
        put_obj(hm, 5, 0, member(CHARGER_MAIN, 1, k.x, k.y).flags(0x20).aux(5));
        ASSERT_TRUE(call(CHARGER_MAIN).done()) << k.x << "," << k.y;
        EXPECT_EQ(sub(obj(MEMBER)), k.near ? 3 : 1) << k.x << "," << k.y;
        // A near member drops its fire count of 5 and starts a hold of 12. One that is not near
        // just goes on counting, from 5 to 4.
        EXPECT_EQ(obj(MEMBER).aux(), k.near ? 12 : 4) << k.x << "," << k.y;
    }
    // Player 2 counts too; neither counts out of play, nor without leave to fire.
    put_player(hm, 0, PlayerRec{}.lives(-1).pixel_x(100).pixel_y(150).score(0));
    put_player(hm, 1, PlayerRec{}.lives(1).pixel_x(200).pixel_y(60).score(0));
    leader(3);
    // Level with player 1 at y 150 but outside player 2's window, so only a row that ignores lives
    // would start the hold.
    put_obj(hm, 5, 0, member(CHARGER_MAIN, 1, 250, 150).flags(0x20).aux(5));
    ASSERT_TRUE(call(CHARGER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 1) << "player 1 is out of play";
    put_obj(hm, 5, 0, member(CHARGER_MAIN, 1, 250, 60).aux(5));
    ASSERT_TRUE(call(CHARGER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 1) << "no leave to fire";
    put_obj(hm, 5, 0, member(CHARGER_MAIN, 1, 250, 60).flags(0x20).aux(5));
    ASSERT_TRUE(call(CHARGER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 3) << "player 2";
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150).score(0));
    leader(3);
    // Player 1 is now in play at (100, 150), away from this member on both axes, so the search
    // must go on to player 2 after failing with the first.
    put_obj(hm, 5, 0, member(CHARGER_MAIN, 1, 250, 60).flags(0x20).aux(5));
    ASSERT_TRUE(call(CHARGER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 3) << "player 2, with player 1 in play but far";
}

TEST_F(Shooters, TwoMembersNearAtOnceTheFirstFixesTheLineAndEveryMemberLeftOfItChargesOnce) {
    leader(3);
    // Both members share player 1's row, so they start their hold in the same frame although their
    // fire counts differ: 0 here and 3 for the other, both replaced by 12.
    put_obj(hm, 5, 0, member(CHARGER_MAIN, 1, 160, 150).flags(0x20));
    put_obj(hm, 5, 1, member(CHARGER_MAIN, 1, 140, 150).flags(0x20).aux(3));
    const std::set<uint32_t> states{CHARGER_MAIN};
    ASSERT_TRUE(run_frame(states).declined.empty());
    for (const uint32_t m : {MEMBER, OTHER}) {
        EXPECT_EQ(sub(obj(m)), 3) << hex(m);
        EXPECT_EQ(obj(m).aux(), 12) << hex(m);
    }
    // The first frame set the hold to 12, so these 11 bring it to 1. The frame after them is the
    // one that opens the charge.
    for (int n = 1; n < 12; n++) ASSERT_TRUE(run_frame(states).declined.empty());
    EXPECT_EQ(obj(LEADER).timer_byte(), 0) << "not before 12 frames";
    ASSERT_TRUE(run_frame(states).declined.empty());
    const GameObj l = obj(LEADER);
    EXPECT_EQ(l.timer_byte(), 1) << "charging";
    EXPECT_EQ(l.world_pixel_x(), 160) << "the line at the first member's x";
    GameObj a = obj(MEMBER), b = obj(OTHER);
    EXPECT_EQ(sub(a), 1);
    EXPECT_EQ(sub(b), 1);
    EXPECT_EQ(b.aux(), 0) << "released without firing";
    // The comparison is strict: 160 is not left of the line at 160, so the member that opened the
    // charge does not join yet, while the one at 140 does.
    EXPECT_EQ(a.counter(), 0) << "on the line, not left of it";
    EXPECT_EQ(b.counter(), 1);
    EXPECT_EQ(b.script(), CHARGE_SCRIPT);
    // Joined once: a new script of its own is not replaced.
    put_obj(hm, 5, 1, b.script(0x0E0F40));
    put_script(hm, 0x0E0F40, {{OP_WAIT, frames_operand(3000)}});
    // One pixel left of the line is enough, so this member should now take the leader's script,
    // while the other, whose counter is already 1, must be passed over.
    put_obj(hm, 5, 0, a.pos_x(fix(159)));
    ASSERT_TRUE(run_frame(states).declined.empty());
    // The script pointer may have moved on past the wait it has read, so this is not a test for
    // equality. CHARGE_SCRIPT lies lower, at 0x0E0F00, so a replaced script would still fail.
    EXPECT_GE(obj(OTHER).script(), 0x0E0F40u) << "still its own script";
    EXPECT_EQ(obj(MEMBER).script(), CHARGE_SCRIPT) << "passed left of the line";
    EXPECT_EQ(obj(MEMBER).counter(), 1);
}

TEST_F(Shooters, AMemberReachingXThirtyNineStopsFiringAndClosesAnIdleCharge) {
    struct Case {
        // A member at x 39 closes an idle charge, turning 0 into 2, and one at 40 does not. A
        // charge already running stays at 1 even at x -20, though the member still loses its leave
        // to fire.
        int16_t x;
        uint8_t charge, charge_after;
        bool may_fire_after;
        // By default the member counts as having joined already, so the line cannot change its
        // script. The cases that test the line set this to 0.
        uint8_t joined = 1;
        bool joins = false;
        // The line at -30 checks the sign: x 100 is not left of it and -31 is. Read as unsigned,
        // -30 would be 65506 and the member at 100 would join by mistake.
        int16_t line = 300;
        int16_t y = 40;
    } cases[] = {{39, 0, 2, false}, {40, 0, 0, true}, {-20, 1, 1, false}, {39, 2, 2, false},
                 // Left of the line is a signed compare, on either side of 0.
                 {-20, 1, 1, false, 0, true}, {100, 1, 1, true, 0, false, -30}, {-31, 1, 1, false, 0, true, -30},
                 // Level with player 1: the line is tested before the charge check, which then finds it closed.
                 {39, 0, 2, false, 1, false, 300, 150}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y << " line " << k.line);
        leader(3, 0, k.charge, k.line);
        // Bit 0 is set next to the fire bit to prove that only 0x20 is cleared. State 2 with a
        // count of 9 must simply go on to 8, whatever happens to the charge.
        put_obj(hm, 5, 0, member(CHARGER_MAIN, 2, k.x, k.y).flags(0x21).aux(9).counter(k.joined));
        ASSERT_TRUE(call(CHARGER_MAIN).done()) << k.x;
        EXPECT_EQ(obj(LEADER).timer_byte(), k.charge_after) << k.x;
        EXPECT_EQ(sub(obj(MEMBER)), 2) << "still pausing, not waiting to charge";
        EXPECT_EQ(obj(MEMBER).aux(), 8);
        EXPECT_EQ((obj(MEMBER).flags() & 0x20) != 0, k.may_fire_after) << k.x;
        EXPECT_EQ(obj(MEMBER).flags() & 0x01, 0x01) << k.x << ": only the fire bit is cleared";
        EXPECT_EQ(obj(MEMBER).counter(), k.joins ? 1 : k.joined);
        EXPECT_EQ(obj(MEMBER).script() == CHARGE_SCRIPT, k.joins);
    }
    // With the charge closed a member near a player no longer waits to charge.
    leader(3, 0, 2);
    // This member is level with player 1 and would start a hold if the charge were idle. A closed
    // charge leaves it in state 1, aiming and firing as usual.
    put_obj(hm, 5, 0, member(CHARGER_MAIN, 1, 250, 150).flags(0x20).aux(5));
    ASSERT_TRUE(call(CHARGER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 1);
}

// ---- the table ------------------------------------------------------------------------------

TEST(AimedShooterRows, FifteenObjectRowsOfStageEnemiesTwo) {
    // Eight starts lead to seven main rows, because 0x0EB2BC and 0x0EBA0E both go on to
    // SHOOTER_B2_MAIN. A family added to the table needs both its start and its main row here.
    expect_obj_rows({START_B2, START_BA, SHOOTER_B2_MAIN, START_D7, SHOOTER_D7_MAIN, START_DC, MAIN_DC, START_E0, MAIN_E0, START_E4,
                     MAIN_E4, START_E7, MAIN_E7, START_EB, CHARGER_MAIN},
                    8);
}

}  // namespace

// Leaping, pop-up and kind-driven formation members through their rows: the
// typed leaders' placements, the type-5 leap with its trail and splashes,
// the type-41 turn toward the nearer player, the type-42 animation events,
// the shooter a player's approach releases, and the kind-driven flyer.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/obj_0ECA04.h"
#include "game/enemies/stage_enemies_2/obj_0ED214.h"
#include "game/enemies/stage_enemies_2/obj_0EF366.h"
#include "game/enemies/stage_enemies_2/obj_0EF904.h"
#include "game/enemies/stage_enemies_2/obj_0EFEDE.h"
#include "game/objects/fn_0D9622.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// These addresses do double duty: a test stores one in an object's handler field and also passes
// it to call() as the row to run. A value mistyped here would therefore set up and run a different
// row, not merely change a label.
constexpr uint32_t LEAD5 = 0x0ECA04;
constexpr uint32_t DROP = 0x0ECFAE, DROP_TICK = 0x0ECFDA;
constexpr uint32_t LEAD41 = 0x0ED214;
constexpr uint32_t LEAD42 = 0x0EF366;
constexpr uint32_t START_PX = 0x0EF904, START_KD = 0x0EFEDE;

// DROP_ANIMS is a table of five pointers, one for each drop number from 0 to 4, which the
// constructor fills with anim(8) to anim(12). The EXIT scripts are the two that the kind-driven
// flyer chooses between at random.
constexpr uint32_t DROP_ANIMS = 0x0ED038;
constexpr uint32_t ANIM_DROP_SPLASH = 0x0ED100;
constexpr uint32_t EXIT_A = 0x0F043E, EXIT_B = 0x0F045C;


// The synthetic data sits in three blocks that must not overlap. The 32 frames of 8 bytes end at
// 0x0E0100, below the fire points at 0x0E0200. The 13 animations of 0x20 bytes start at 0x0E0400
// and end at 0x0E05A0, below the scripts and addresses that individual tests place from 0x0E0700
// up.
constexpr uint32_t FRAMES = 0x0E0000, FIRE_POINTS = 0x0E0200, ANIMS = 0x0E0400;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint32_t anim(uint32_t i) { return ANIMS + 0x20 * i; }

// Both slots are the first of their group. A spawning test has to find its member at MEMBER, so
// group 5 must be free when a leader places one. Effects that share group 5 with the member land
// in other slots and are looked up with live().
constexpr uint32_t LEADER = obj_addr(7, 0), MEMBER = obj_addr(5, 0);

// The draws of the game's random step from a seed.
std::vector<uint32_t> rng_bytes(uint16_t seed, int n) {
    // The high byte of each new seed is the draw, and the 16-bit cast is what makes the sequence
    // wrap. From seed 0x4321, the next seeds are 0x4FA6, 0x8E3F and 0xC73C, so the draws are 0x4F,
    // 0x8E and 0xC7. The starting seed itself is not a draw.
    std::vector<uint32_t> out;
    for (int i = 0; i < n; i++) {
        seed = uint16_t(seed * 5 + 1);
        out.push_back(seed >> 8);
    }
    return out;
}

// Shared setup for the tests below. The constructor writes small tables with distinct values, so
// that an expected frame, animation or hit-point count identifies the entry it was read from. The
// helpers then build a leader and one member, and each call() runs a single object for one frame.
class Leapers : public GroundTest {
protected:
    Leapers() {
        // Every frame gets its own tile number, 0x100 + i, so the frames stay distinguishable.
        // Frames 24 to 27 are kept for the shooter's four quarters, and 8 to 12 for the numbered
        // drops.
        for (uint32_t i = 0; i < 32; i++) put_tile_frame(hm, frame(i), uint16_t(0x100 + i));
        // The fire point is the offset (6, 3). The type-41 aiming test depends on it: a member at
        // (150, 90) aims from (156, 93), so changing either word moves every angle expected there.
        hm.poke_rom16(FIRE_POINTS, 6);
        hm.poke_rom16(FIRE_POINTS + 2, 3);
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(200); });
        // The table turns a direction in degrees into a byte offset within a table of four 4-byte
        // pointers. Direction 200 gives 200 / 90 = 2 and offset 8, which is the third pointer.
        // Quarters begin exactly at 0, 90, 180 and 270.
        rom_words(hm, ROM_ANIM_DIR_OFFS, 360, [](uint32_t d) { return uint16_t(4 * (d / 90)); });
        put_mover(hm, LEAPER_MOVER, {.hp = 3});
        // The shooter's frame by direction: a frame of its own for each quarter.
        rom_words(hm, ROM_FRAME_SET_OFFS, 360, [](uint32_t d) { return uint16_t(10 * (d / 90)); });
        for (uint32_t q = 0; q < 4; q++) {
            // Each quarter's record is 10 bytes long, with its frame pointer at +2 and its
            // fire-point pointer at +6, to match the offsets of 10 * (d / 90) written just above.
            // Direction 359 selects offset 30 and so frame(27).
            hm.poke_rom32(LURKER_FRAMES_BY_DIR + 10 * q + 2, frame(24 + q));
            hm.poke_rom32(LURKER_FRAMES_BY_DIR + 10 * q + 6, FIRE_POINTS);
        }
        put_mover(hm, ROM_LEADER_RECORD, {.hp = 1});
        // Each mover gets a different hp, so the start tests can tell which record was read. The
        // low byte of fire_delay is the delay in frames that the firing tests count: 6 for the
        // type-41 member, 3 for the proximity shooter.
        put_mover(hm, TURNER_MOVER, {.hp = 4, .fire_bias = 100, .fire_delay = 0x0906});
        put_mover(hm, POPUP_MOVER, {.hp = 5});
        put_mover(hm, LURKER_RECORD, {.hp = 6, .fire_bias = 100, .fire_delay = 0x0903});
        put_mover(hm, KIND_FLYER_RECORDS, {.hp = 7, .fire_bias = 100, .fire_delay = 0x0902});
        for (uint32_t k = 0; k < 4; k++) {
            // The leaper owns anim(0) to anim(3) and the kind-driven flyer anim(4) to anim(7).
            // Keeping the sets apart means that a lookup in the wrong table yields a wrong pointer
            // instead of passing by chance.
            hm.poke_rom32(LEAPER_DIRECTION_ANIMS + 4 * k, anim(k));
            hm.poke_rom32(KIND_FLYER_DIRECTION_ANIMS + 4 * k, anim(4 + k));
        }
        // An entry length of 9 frames lets a test see whether an animation has just started: after
        // one step the timer reads 8, which the homing test checks.
        for (uint32_t i = 0; i < 8; i++) put_behaviour(hm, anim(i), {{9, uint16_t(0x30 + i), frame(i), FIRE_POINTS}}, 0);
        for (uint32_t n = 0; n < 5; n++) {
            hm.poke_rom32(DROP_ANIMS + 4 * n, anim(8 + n));
            put_behaviour(hm, anim(8 + n), {{20, 0x40, frame(8 + n), FIRE_POINTS}}, 0);
        }
        // These animations have two entries of two frames each and come to an end, unlike the
        // single-entry ones above. The splash test counts its four ticks from those lengths, so
        // changing them here changes its expected count.
        for (const uint32_t a : {LEAPER_ANIM_LAUNCH_SPLASH, LEAPER_ANIM_REENTRY_SPLASH, ANIM_DROP_SPLASH, TURNER_ANIM_APPROACH, TURNER_ANIM_TURN_BACK, TURNER_ANIM_TURN_ON, POPUP_ANIM,
                                 POPUP_ANIM_HIT_AT_START})
            put_behaviour(hm, a, {{2, 0x50, frame(20), FIRE_POINTS}, {2, 0x51, frame(21), FIRE_POINTS}});
        // Each script is a single wait of 4000 frames, far longer than any test runs. A member
        // that decodes one therefore stays where it is, and its movement in a test comes from the
        // scroll or from a state change.
        for (const uint32_t s : {TURNER_SCRIPT_APPROACH, TURNER_SCRIPT_TURN_BACK, TURNER_SCRIPT_TURN_ON, LURKER_SCRIPT, LURKER_SCRIPT_ALT, KIND_FLYER_SCRIPT, EXIT_A,
                                 EXIT_B})
            put_script(hm, s, {{OP_WAIT, frames_operand(4000)}});
        // The factors are signed 16.16 values multiplied by the speed, so 0xFFFF0000 is -1.0 and
        // 0x00020000 is +2.0. Different sizes as well as signs make it visible which of the two
        // tables a frame used.
        hm.poke_rom32(ROM_RISE_FACTORS, 0xFFFF0000);  // a pixel up per unit of speed
        hm.poke_rom32(ROM_FALL_FACTORS, 0x00020000);  // two down
        hm.put32(RAM_SCROLL_VEL_Y, 0);
        // The x scroll, which only the splashes and drops follow.
        hm.put32(RAM_SCROLL_VEL, 0x00024000);
    }
    // The leader keeps its number of living members in player_index and its escaped mark in bit 0
    // of the flags. Calling this again rewrites the whole leader, which resets both between the
    // cases of a loop.
    void leader(uint8_t members, uint8_t flags = 0, uint32_t state = 0x0EB2B0) {
        put_obj(hm, 7, 0, GameObj{}.handler(state).player_index(members).flags(flags).x(fix(200)).y(fix(100)));
    }
    GameObj member(uint32_t state, int16_t x = 150, int16_t y = 90) const {
        // A member made here has no motion op, which the scripted types take as a script that has
        // ended. That is how tests reach the end-of-approach code without playing a script
        // through. Use scripted() for a member that should carry on in its current step.
        return formation_member(state, LEADER, x, y, frame(1), FIRE_POINTS, anim(0))
            .timer_byte(0)  // sub-state
            .flags(0)
            .move_op(0)  // no motion op running
            .counter(0)
            .player_index(0)
            .aux(0);
    }
    // A scripted member waiting in its script.
    GameObj scripted(uint32_t state, int16_t x = 150, int16_t y = 90) const {
        // The operation and its count are set directly in the object, so no script data is read
        // until the step is flagged as done. With 4000 frames to go, the wait cannot run out
        // during a test.
        return member(state, x, y).move_op(OP_WAIT).move_count(4000);
    }
    uint8_t count() const { return obj(LEADER).player_index(); }
    // Bit 0 is set when a member leaves alive. It is what withholds the group bonus from the last
    // kill, so the tests check it separately from the count, which drops for a kill and for an
    // escape alike.
    bool escaped() const { return obj(LEADER).flags() & 1; }
    RowResult call(uint32_t row, uint32_t a = MEMBER) { return run_obj(row, a); }
};

// ---- leaders ------------------------------------------------------------------------------

TEST_F(Leapers, TypedLeadersPlaceTheirMembersByFreshDrawsAndSpaceThemByPeriod) {
    // The period is the value a leader reloads into aux after placing a member. The three types
    // share their counting but place by different draws, so the position checks below branch on
    // the leader.
    struct Case {
        uint32_t leader, start;
        int period;
    } cases[] = {{LEAD5, LEAPER_MEMBER_START, 30}, {LEAD41, TURNER_MEMBER_START, 50}, {LEAD42, POPUP_MEMBER_START, 38}};
    // The second seed's third draw is 7: the speed's random part shows in every bit.
    for (const uint16_t seed : {uint16_t(0x2345), uint16_t(0x4321)})
    for (const Case& k : cases) {
        // Clearing the pool in each round frees group 5 again, so the new member lands in the slot
        // MEMBER names. Without it, the second round's member would go to another slot and the
        // checks would read the old one.
        pool_all_free(hm);
        // An aux of 1 makes the placement due on this very call. The low words 0x1234 and 0x1111
        // are fractions that show whether the random offset is added to the leader's whole 32-bit
        // position or just to its pixels.
        put_obj(hm, 7, 0, GameObj{}.handler(k.leader).counter(2).player_index(2).aux(1).x(0x00C81234).y(0x00641111));
        hm.put16(RAM_RNG3_SEED, seed);
        const std::vector<uint32_t> r = rng_bytes(seed, 3);
        ASSERT_TRUE(call(k.leader, LEADER).done()) << hex(k.leader);
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.handler(), k.start);
        EXPECT_EQ(obj(LEADER).aux(), k.period) << hex(k.leader);
        if (k.leader == LEAD5) {
            // Masking with 0x3F and subtracting 32 gives an offset of -32 to 31 pixels. From seed
            // 0x4321 the first draw, 0x4F, leaves 15 and so 17 pixels left of the leader. The
            // second, 0x8E, masks to 14 and gives 2 pixels up.
            EXPECT_EQ(m.x(), 0x00C81234 + fix(int32_t(r[0] & 0x3F) - 32));
            EXPECT_EQ(m.y(), 0x00641111 + fix(int32_t(r[1] & 0x1F) - 16));
            // The third draw adds 0 to 7 whole units to a base speed of 33. Seed 0x2345 draws 0x38
            // and keeps 0x210000, while seed 0x4321 draws 0xC7 and gives 0x280000.
            EXPECT_EQ(m.move_speed(), int32_t(0x210000 + ((r[2] & 7) << 16)));
            EXPECT_EQ(m.move_accel(), 0x101D0);
            EXPECT_EQ(m.move_rem_x(), 0x19C40);
        } else if (k.leader == LEAD41) {
            // Type 41 takes the leader's x unchanged and spends its first draw on y, within -64 to
            // 63 pixels. Seed 0x4321 draws 0x4F, which is 79, so the member starts 15 pixels below
            // the leader.
            EXPECT_EQ(m.x(), 0x00C81234);
            EXPECT_EQ(m.y(), 0x00641111 + fix(int32_t(r[0] & 0x7F) - 64));
        } else {
            // Type 42 ignores the leader's position: x falls in 145 to 272 and y in 44 to 171,
            // both in whole pixels without the leader's fraction. Seed 0x4321 gives (224, 58).
            EXPECT_EQ(m.x(), fix(int32_t(r[0] & 0x7F) + 145));
            EXPECT_EQ(m.y(), fix(int32_t(r[1] & 0x7F) + 44));
        }
    }
}

// ---- type 5 -------------------------------------------------------------------------------

TEST_F(Leapers, TypeFiveStartsUnguardedWithALaunchSplashSixteenPixelsUp) {
    // The collision flags start as 0xFF so that the expected 0x04 can only come from the row
    // writing them. A field left untouched would otherwise look correct.
    put_obj(hm, 5, 0, GameObj{}.handler(LEAPER_MEMBER_START).item(2).coll_flags(0xFF).x(fix(120)).y(fix(140)));
    ASSERT_TRUE(call(LEAPER_MEMBER_START).done());
    const GameObj m = obj(MEMBER);
    EXPECT_EQ(m.handler(), LEAPER_MEMBER_MAIN);
    EXPECT_EQ(m.hp(), fix(3));
    EXPECT_EQ(m.coll_flags(), 0x04) << "takes damage at once, a preferred homing target";
    // Counter and aux together drive the trail: five drops still to release, the first of them on
    // the fourth frame. The trail test further down starts from these same two values.
    EXPECT_EQ(m.counter(), 5);
    EXPECT_EQ(m.aux(), 4);
    EXPECT_EQ(m.heading() >> 16, 180);
    EXPECT_EQ(m.colour(), item_colour(2));
    EXPECT_EQ(m.base_colour(), item_colour(2));
    EXPECT_EQ(m.pos_y(), fix(140)) << "its start line";
    const std::vector<uint32_t> splash = live(5, LEAPER_LAUNCH_SPLASH);
    ASSERT_EQ(splash.size(), 1u);
    EXPECT_EQ(obj(splash[0]).x(), fix(120));
    EXPECT_EQ(obj(splash[0]).y(), fix(124));
}

// With speed 2 and acceleration 1, four frames are enough to go through the rise, the top and the
// fall. The speed is changed before it is used, so the first frame already moves by 1 and not by
// 2.
TEST_F(Leapers, TypeFiveRisesTurnsAtTheTopWithoutMovingFallsAndEscapesBelowItsLine) {
    leader(1);
    put_obj(hm, 5, 0,
            member(LEAPER_MEMBER_MAIN, 150, 100).move_speed(0x00020000).move_accel(0x00010000).move_rem_x(0x00018000).counter(5)
                .aux(4).heading(int32_t(180u << 16)));
    struct Step {
        // The x column shows that the drift of 1.5 pixels to the left is applied on moving frames
        // and on the frame at speed 0, but not on the frame that turns from rising to falling.
        // That frame changes the phase and nothing else that is checked here.
        int16_t y;
        int32_t x;
        uint8_t phase;
        int16_t heading_dy;  // the heading is the angle of (drift pixel word 1, this step's pixels)
    } steps[] = {
        {99, fix(150) - 0x18000, 0, -1},  // speed 1: one up
        {99, fix(150) - 0x30000, 0, 0},   // speed 0: no move, still rising
        {99, fix(150) - 0x30000, 1, 0},   // below 0: the top, no move, heading kept
        {101, fix(150) - 0x48000, 1, 2},  // speed 1: two down, past the line
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(call(LEAPER_MEMBER_MAIN).done());
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.pixel_y(), s.y);
        EXPECT_EQ(m.x(), s.x);
        EXPECT_EQ(sub(m), s.phase);
        // The drift 0x18000 contributes its pixel word, 1, and the vertical part is the number of
        // pixels moved in this frame. The expected value comes from the game's own angle routine,
        // so the test pins the arguments given to it and not the routine's rounding.
        const uint16_t heading = uint16_t(Angle360(&ctx, 1, s.heading_dy));
        EXPECT_EQ(uint16_t(m.heading() >> 16), heading);
        EXPECT_EQ(m.behaviour(), anim(heading / 90)) << "the direction animation of its heading";
    }
    EXPECT_EQ(obj(MEMBER).pos_y(), fix(100)) << "the line stays where it started";
    // The member already stands at 101, below its line at 100, but the line is tested before the
    // move. The frame that carries it past the line therefore still ends normally, and the next
    // one makes the splash.
    EXPECT_TRUE(live(5, LEAPER_REENTRY_SPLASH).empty());
    // Below its line on the next frame: the re-entry splash and an escape, so no group bonus.
    ASSERT_TRUE(call(LEAPER_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
    EXPECT_TRUE(escaped());
    EXPECT_EQ(count(), 0);
    const std::vector<uint32_t> splash = live(5, LEAPER_REENTRY_SPLASH);
    ASSERT_EQ(splash.size(), 1u);
    // The splash sits 16 above 101, the position the member had when the frame began. This shows
    // that the ending frame does not move it any further before placing the splash.
    EXPECT_EQ(obj(splash[0]).pixel_y(), 101 - 16);
    EXPECT_EQ(score(0) + score(1), 0u);
    // Phases 0 and 1 are the rise and the fall. Any other value, such as this 2, makes the row
    // decline instead of treating it as one of them.
    put_obj(hm, 5, 0, member(LEAPER_MEMBER_MAIN).timer_byte(2));
    EXPECT_TRUE(declined_clean(call(LEAPER_MEMBER_MAIN)));

    // The stage's scroll moves the member and its line alike.
    leader(1);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
    // Speed and acceleration are both 1, so the speed becomes 0 and the leap adds no movement of
    // its own. The half pixel by which the member and its line both rise is then the scroll alone.
    put_obj(hm, 5, 0, member(LEAPER_MEMBER_MAIN, 150, 50).pos_y(fix(100)).move_speed(0x00010000).move_accel(0x00010000).move_rem_x(0));
    ASSERT_TRUE(call(LEAPER_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).y(), fix(50) - 0x8000);
    EXPECT_EQ(obj(MEMBER).pos_y(), fix(100) - 0x8000);
    // Line and position compare as signed words: a line above the screen is still passed.
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    // With the line at -2 and the member at 0, a signed comparison finds the line passed.
    // Unsigned, -2 would be 65534 and the member would seem to be far above it.
    put_obj(hm, 5, 0, member(LEAPER_MEMBER_MAIN, 150, 0).pos_y(fix(-2)));
    ASSERT_TRUE(call(LEAPER_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
    EXPECT_TRUE(escaped());
}

TEST_F(Leapers, TypeFiveDropsFiveNumberedDropsThreeFramesApartThatSplashAtTheLine) {
    leader(1);
    // A speed of 80 losing 1 a frame keeps the member rising through all 20 frames, so neither the
    // top nor the line interrupts the trail. The line's extra fraction 0x4000 shows whether the
    // drops get all 32 bits of it.
    put_obj(hm, 5, 0,
            member(LEAPER_MEMBER_MAIN, 150, 100).pos_y(fix(100) + 0x4000).move_speed(0x00500000).move_accel(0x00010000).counter(5).aux(4));
    std::vector<std::pair<int, uint8_t>> drops;  // frame, number
    for (int n = 1; n <= 20; n++) {
        // New drops are found by comparing the group before and after the call. The drops
        // themselves are never run in this loop, so they stay in their slots with the values they
        // were given, and each is recorded once.
        const std::vector<uint32_t> before = live(5, DROP);
        ASSERT_TRUE(call(LEAPER_MEMBER_MAIN).done());
        for (const uint32_t d : live(5, DROP))
            if (std::find(before.begin(), before.end(), d) == before.end()) {
                // The byte at +54 holds the drop's number, and the long at +16, which GameObj
                // calls frame, carries the member's line until the drop's first frame moves it to
                // pos_y.
                drops.emplace_back(n, uint8_t(hm.ram8(d + 54)));
                EXPECT_EQ(hm.ram32(d + 16), uint32_t(fix(100) + 0x4000)) << "the member's whole line";
                EXPECT_EQ(obj(d).x(), obj(MEMBER).x()) << "where the member is";
                EXPECT_EQ(obj(d).y(), obj(MEMBER).y());
                EXPECT_EQ(obj(d).param(), 0u);
            }
    }
    // The first drop comes when aux runs out on frame 4, and the later ones every 3 frames. The
    // number is the counter after it has been lowered, so it runs from 4 down to 0, and at 0 the
    // trail stops although frames 17 to 20 still run.
    EXPECT_EQ(drops, (std::vector<std::pair<int, uint8_t>>{{4, 4}, {7, 3}, {10, 2}, {13, 1}, {16, 0}}));
    // Drop 2 falls to its line at y 100 from 96: two pixels a frame, splashing 16 higher.
    pool_all_free(hm);
    // Here the frame field is the line and not a picture: 0x00640000 is 100.0. Running DROP once
    // must move it into pos_y before the tick row can compare against it.
    put_obj(hm, 5, 1, GameObj{}.handler(DROP).x(fix(80)).y(fix(96)).frame(0x00640000).timer_byte(0));
    hm.put8(obj_addr(5, 1) + 54, 2);
    ASSERT_TRUE(call(DROP, obj_addr(5, 1)).done());
    GameObj d = obj(obj_addr(5, 1));
    EXPECT_EQ(d.handler(), DROP_TICK);
    EXPECT_EQ(d.behaviour(), anim(8 + 2)) << "the animation of its number";
    EXPECT_EQ(d.pos_y(), fix(100));
    EXPECT_EQ(d.hp(), fix(1)) << "the effect record's";
    std::vector<int16_t> ys;
    for (int n = 0; n < 4; n++) {
        ASSERT_TRUE(call(DROP_TICK, obj_addr(5, 1)).done());
        ys.push_back(obj(obj_addr(5, 1)).pixel_y());
    }
    // The line is tested before the fall. At 100 the drop is level with its line and still falls
    // to 102. The fourth tick then finds it below and sets it to 102 - 16 = 86 in place of a
    // further fall.
    EXPECT_EQ(ys, (std::vector<int16_t>{98, 100, 102, 86}));
    EXPECT_EQ(obj(obj_addr(5, 1)).behaviour(), ANIM_DROP_SPLASH);
    EXPECT_EQ(sub(obj(obj_addr(5, 1))), 1);
    ASSERT_TRUE(call(DROP_TICK, obj_addr(5, 1)).done());
    EXPECT_EQ(obj(obj_addr(5, 1)).pixel_y(), 86) << "splashing, it falls no more";
    // Its line scrolls with the stage, as its position does.
    hm.put32(RAM_SCROLL_VEL_Y, 0x00010000);
    // The object is reused as it stands, with the sub-state set back to 0 so that it falls again.
    // One tick then adds 2 for the fall and takes off 1 for the scroll, 80 to 81, while the line
    // only loses the scroll, 100 to 99.
    put_obj(hm, 5, 1, obj(obj_addr(5, 1)).timer_byte(0).y(fix(80)).pos_y(fix(100)));
    ASSERT_TRUE(call(DROP_TICK, obj_addr(5, 1)).done());
    EXPECT_EQ(obj(obj_addr(5, 1)).pos_y(), fix(99));
    EXPECT_EQ(obj(obj_addr(5, 1)).y(), fix(81));
    EXPECT_EQ(obj(obj_addr(5, 1)).x(), fix(80) - 6 * 0x00024000) << "the x scroll of its start and six ticks";
}

// Both splashes follow the same life with different addresses, so one loop covers them. Scroll
// speeds of 1 and 2 differ on purpose: swapping the axes would show at once in the first position,
// which must go from (50, 60) to (49, 58).
TEST_F(Leapers, SplashesScrollWithTheStageAndEndWhenTheirAnimationHolds) {
    hm.put32(RAM_SCROLL_VEL, 0x00010000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00020000);
    for (const auto& [start, tick, a] : {std::tuple{LEAPER_LAUNCH_SPLASH, LEAPER_LAUNCH_SPLASH_TICK, LEAPER_ANIM_LAUNCH_SPLASH},
                                         std::tuple{LEAPER_REENTRY_SPLASH, LEAPER_REENTRY_SPLASH_TICK, LEAPER_ANIM_REENTRY_SPLASH}}) {
        pool_all_free(hm);
        // Setting the sprite pointer back to the start makes the tile count below cover this one
        // call. Otherwise the second splash would be counted together with what the first had
        // drawn.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 5, 2, GameObj{}.handler(start).x(fix(50)).y(fix(60)));
        const uint32_t s = obj_addr(5, 2);
        ASSERT_TRUE(call(start, s).done());
        EXPECT_EQ(obj(s).handler(), tick);
        EXPECT_EQ(obj(s).behaviour(), a);
        EXPECT_EQ(obj(s).hp(), fix(1)) << "the effect record's";
        EXPECT_EQ(obj(s).x(), fix(49));
        EXPECT_EQ(obj(s).y(), fix(58));
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
        // Two entries of two frames, then the hold: drawn three frames more, ended on the fourth.
        int frames = 0;
        // The limit of 10 stops the loop if a splash fails to end, so the fault shows as a wrong
        // count and not as a hang. The last tick still scrolls, which is why x has moved five
        // times in all.
        while (obj(s).handler() == tick && frames < 10) {
            ASSERT_TRUE(call(tick, s).done());
            frames++;
        }
        EXPECT_EQ(frames, 4) << hex(start);
        EXPECT_EQ(obj(s).handler(), OBJ_DYING1);
        EXPECT_EQ(obj(s).x(), fix(50 - 5)) << "the start frame and four ticks";
    }
}

TEST_F(Leapers, EveryMemberFlashesWhileHit) {
    const auto run = [this](uint32_t r, uint32_t a) { return call(r, a); };
    const struct {
        uint32_t main;
        GameObj o;
    } members[] = {
        {LEAPER_MEMBER_MAIN, member(LEAPER_MEMBER_MAIN, 150, 100).move_speed(0x00050000).move_accel(0x00010000).move_rem_x(0).counter(0)},
        {TURNER_MEMBER_MAIN, scripted(TURNER_MEMBER_MAIN).aux(9)},
        {POPUP_MEMBER_MAIN, member(POPUP_MEMBER_MAIN).fire_point(0).player_index(1)},
        {LURKER_MAIN, scripted(LURKER_MAIN).player_index(2).timer_byte(1).aux(9)},
        {KIND_FLYER_MAIN, scripted(KIND_FLYER_MAIN).timer_byte(2)},
    };
    for (const auto& m : members) {
        SCOPED_TRACE(hex(m.main));
        leader(2);
        // The base colour 0x2C differs from the 0x33 that these members otherwise have, so a flash
        // that returned to a fixed colour instead of the member's own would be noticed.
        expect_hit_flash(hm, run, m.main, 5, 0, GameObj(m.o).base_colour(0x2C));
    }
}

// A member that flies on is put in both the target and the hazard list; type 42 only once
// opened, the proximity shooter only once armed.
TEST_F(Leapers, LiveMembersRegisterAsTargetsAndHazards) {
    const struct {
        const char* what;
        uint32_t main;
        GameObj o;
        bool registered;
    } members[] = {
        {"type 5", LEAPER_MEMBER_MAIN, member(LEAPER_MEMBER_MAIN, 150, 100).move_speed(0x00050000).move_accel(0x00010000).move_rem_x(0).counter(0),
         true},
        {"type 41", TURNER_MEMBER_MAIN, scripted(TURNER_MEMBER_MAIN).aux(9), true},
        {"type 42 open", POPUP_MEMBER_MAIN, member(POPUP_MEMBER_MAIN).fire_point(0).player_index(1), true},
        {"type 42 closed", POPUP_MEMBER_MAIN, member(POPUP_MEMBER_MAIN).fire_point(0).player_index(0), false},
        {"proximity shooter", LURKER_MAIN, scripted(LURKER_MAIN).player_index(2).timer_byte(1).aux(9), true},
        {"proximity shooter unarmed", LURKER_MAIN,
         scripted(LURKER_MAIN, 336).player_index(2).timer_byte(1).aux(9).flags(OBJ_WAIT_ONSCREEN), false},
        {"kind-driven flyer", KIND_FLYER_MAIN, scripted(KIND_FLYER_MAIN).timer_byte(2), true},
    };
    for (const auto& m : members) {
        pool_all_free(hm);
        // Both lists are emptied for each case. Entries left by an earlier member would hide a
        // missing registration or make an unregistered member look registered.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        leader(2);
        put_obj(hm, 5, 0, m.o);
        ASSERT_TRUE(call(m.main).done()) << m.what;
        const std::vector<uint32_t> expected = m.registered ? std::vector<uint32_t>{MEMBER} : std::vector<uint32_t>{};
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), expected) << m.what;
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), expected) << m.what;
    }
}

// With the first group of each pair full, the spawns go to the second.
TEST_F(Leapers, SpawnsSpillIntoTheNextGroup) {
    // The type-5 launch splash, re-entry splash and drop, into group 6.
    pool_all_free(hm);
    // Filling the group first and then writing the member over slot 0 leaves group 5 without a
    // free slot. The spawn has to move on to group 6, while the member itself stays at MEMBER.
    fill_group(5);
    put_obj(hm, 5, 0, GameObj{}.handler(LEAPER_MEMBER_START).x(fix(120)).y(fix(140)));
    ASSERT_TRUE(call(LEAPER_MEMBER_START).done());
    ASSERT_EQ(live(6, LEAPER_LAUNCH_SPLASH).size(), 1u);
    EXPECT_EQ(obj(live(6, LEAPER_LAUNCH_SPLASH)[0]).y(), fix(124));
    leader(2);
    // The member starts one pixel below its line, so this one call goes straight to the re-entry
    // splash, at 101 - 16 = 85.
    put_obj(hm, 5, 0, member(LEAPER_MEMBER_MAIN, 150, 101).pos_y(fix(100)));
    ASSERT_TRUE(call(LEAPER_MEMBER_MAIN).done());
    ASSERT_EQ(live(6, LEAPER_REENTRY_SPLASH).size(), 1u);
    EXPECT_EQ(obj(live(6, LEAPER_REENTRY_SPLASH)[0]).pixel_y(), 85);
    // An aux of 1 makes a drop due in this frame, and the counter of 5 is lowered to 4 before it
    // becomes the drop's number.
    put_obj(hm, 5, 0,
            member(LEAPER_MEMBER_MAIN, 150, 100).pos_y(fix(100) + 0x4000).move_speed(0x00500000).move_accel(0x00010000).counter(5)
                .aux(1));
    ASSERT_TRUE(call(LEAPER_MEMBER_MAIN).done());
    ASSERT_EQ(live(6, DROP).size(), 1u);
    EXPECT_EQ(hm.ram8(live(6, DROP)[0] + 54), 4);

    // Shots into group 10.
    const struct {
        uint32_t main, shot;
        GameObj o;
        int16_t dx, dy;
    } shots[] = {
        {TURNER_MEMBER_MAIN, SHOT_STATE_LAUNCHED, scripted(TURNER_MEMBER_MAIN), 12, 12},
        {POPUP_MEMBER_MAIN, SWERVE_STATE_START, member(POPUP_MEMBER_MAIN).fire_point(3u << 16).player_index(1), 24, 16},
        {LURKER_MAIN, SHOT_STATE_LAUNCHED, scripted(LURKER_MAIN).player_index(2).aux(1), 24, 20},
    };
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    for (const auto& k : shots) {
        SCOPED_TRACE(hex(k.main));
        pool_all_free(hm);
        fill_group(9);
        leader(2);
        put_obj(hm, 5, 0, k.o);
        ASSERT_TRUE(call(k.main).done());
        ASSERT_EQ(live(10, k.shot).size(), 1u);
        // The shot's place is measured from the member after its frame, because a member may have
        // moved before it fired. The offset belongs to the type and is the same whichever group
        // the shot lands in.
        EXPECT_EQ(obj(live(10, k.shot)[0]).x(), obj(MEMBER).x() + fix(k.dx));
        EXPECT_EQ(obj(live(10, k.shot)[0]).y(), obj(MEMBER).y() + fix(k.dy));
    }
    // The kind-driven flyer's two fragments.
    pool_all_free(hm);
    fill_group(9);
    leader(2);
    put_obj(hm, 5, 0, member(KIND_FLYER_MAIN).hp(0).heading(int32_t(20u << 16)).move_speed(0x00050000));
    ASSERT_TRUE(call(KIND_FLYER_MAIN).done());
    EXPECT_EQ(live(10, SHOT_STATE_FRAGMENT).size(), 2u);

    // Explosions into group 4, each at its own offset.
    const struct {
        uint32_t main, blast;
        GameObj o;
        int16_t dx, dy;
    } blasts[] = {
        {LEAPER_MEMBER_MAIN, EXPL_STATE_BREAK_UP_SPREAD, member(LEAPER_MEMBER_MAIN), 8, 8},         {TURNER_MEMBER_MAIN, EXPL_STATE_FLASH_SPREAD, scripted(TURNER_MEMBER_MAIN), 12, 12},
        {POPUP_MEMBER_MAIN, EXPL_STATE_BREAK_UP_SCROLLED, member(POPUP_MEMBER_MAIN), 20, 16},   {LURKER_MAIN, EXPL_STATE_BREAK_UP_SPREAD, scripted(LURKER_MAIN), 24, 20},
        {KIND_FLYER_MAIN, EXPL_STATE_DESTROYED_SPREAD, member(KIND_FLYER_MAIN), 40, 40},
    };
    for (const auto& k : blasts) {
        SCOPED_TRACE(hex(k.main));
        pool_all_free(hm);
        fill_group(3);
        // Groups 9 and 10 are filled as well, so the destroyed flyer has no room for its fragments
        // and its explosion is checked alone.
        fill_group(9);
        fill_group(10);
        leader(2);
        put_obj(hm, 5, 0, GameObj(k.o).hp(0).item(0));
        ASSERT_TRUE(call(k.main).done());
        ASSERT_EQ(live(4, k.blast).size(), 1u);
        EXPECT_EQ(obj(live(4, k.blast)[0]).x(), fix(150 + k.dx));
        EXPECT_EQ(obj(live(4, k.blast)[0]).y(), fix(90 + k.dy));
        EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
    }
}

// Every kill pays 200. The last member of a group adds 2000 and a score popup, unless an earlier
// one escaped. A vortex catch pays the other score by the same amounts, and a clear with hit
// points left pays nobody.
TEST_F(Leapers, TypeFiveDeathsPayTwoHundredAndTheLastTwoThousand) {
    struct Case {
        uint8_t members, escaped;
        uint32_t killer;
        bool popup;
        int32_t hp = 0;
        uint8_t game_flags = 0, bomb = 0;
        uint32_t scoring = 0;
        bool item = true;
    } cases[] = {{2, 0, 200, false}, {1, 0, 2200, true}, {1, 1, 200, false},
                 // Cleared with hit points left: the explosion and the count-down only.
                 {2, 0, 0, false, fix(1), GAME_FLAG_CLEAR_ALL, 0, 0, false},
                 {1, 0, 0, false, fix(1), GAME_FLAG_CLEAR_ALL, 0, 0, false},
                 // Caught after it flew and drew: the scoring player is paid, the last with the bonus.
                 {2, 0, 0, false, fix(1), 0, BOMB_VORTEX, 200},
                 {1, 0, 0, true, fix(1), 0, BOMB_VORTEX, 2200}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.members) << " " << int(k.game_flags) << " " << int(k.bomb));
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        hm.put8(RAM_GAME_FLAGS, k.game_flags);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        leader(k.members, k.escaped);
        put_obj(hm, 5, 0,
                member(LEAPER_MEMBER_MAIN).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).item(6).heading(int32_t(0x00C81111))
                    .move_speed(0x00070000).y(fix(90) + 0x1234).colour(0x40).move_rem_x(0x00010000)
                    .move_accel(0x00010000));
        ASSERT_TRUE(call(LEAPER_MEMBER_MAIN).done());
        EXPECT_EQ(score(0), k.killer);
        EXPECT_EQ(score(1), k.scoring);
        EXPECT_EQ(count(), k.members - 1);
        // A vortex catch leaves no explosion: the member passes to the vortex handler in its base
        // colour. The continue below is needed for that reason, since blasts[0] does not exist in
        // those cases.
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_BREAK_UP_SPREAD);
        ASSERT_EQ(blasts.size(), k.bomb ? 0u : 1u);
        EXPECT_EQ(live(0, OBJ_STATE_SCORE_POPUP).size(), k.popup ? 1u : 0u);
        EXPECT_EQ(live(0, OBJ_STATE_ITEM).size(), k.item ? 1u : 0u);
        if (k.bomb) {
            EXPECT_EQ(obj(MEMBER).handler(), COLL_STATE_VORTEX);
            EXPECT_EQ(obj(MEMBER).colour(), obj(MEMBER).base_colour());
            EXPECT_NE(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST) << "drawn before the catch";
            continue;
        }
        EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
        EXPECT_EQ(obj(blasts[0]).x(), fix(158));
        EXPECT_EQ(obj(blasts[0]).y(), fix(98) + 0x1234) << "the whole long, fraction too";
        EXPECT_EQ(obj(blasts[0]).heading() >> 16, 200);
        EXPECT_EQ(obj(blasts[0]).move_speed() >> 16, 7);
    }
}

// ---- type 41 ------------------------------------------------------------------------------

TEST_F(Leapers, TypeFortyOneTurnsTowardTheNearerPlayerAtTheEndOfItsApproach) {
    // From (150, 90) with fire point (6, 3): dx = 156 - px - 23, dy = 93 - py - 15.
    struct Case {
        const char* what;
        int16_t lives1, lives2;
        int16_t p1x, p1y, p2x, p2y;
        uint16_t angle;  // computed by the game's own angle routine below unless 180
        int chosen;      // 0, 1, or -1 nobody
    } cases[] = {
        {"nobody in play", -1, -1, 0, 0, 0, 0, 180, -1},
        {"player 1 alone", 2, -1, 40, 10, 0, 0, 0, 0},
        {"player 1 alone on an odd life count", 1, -1, 40, 10, 0, 0, 0, 0},
        {"player 2 strictly nearer", 2, 2, 40, 10, 100, 60, 0, 1},
        {"a tie goes to player 1", 2, 2, 103, 28, 83, 108, 0, 0},  // both 50 away
        {"player 1 on the aim point", 2, 2, 133, 78, 100, 60, 0, 0},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        leader(2);
        put_player(hm, 0, PlayerRec{}.lives(k.lives1).pixel_x(k.p1x).pixel_y(k.p1y).score(0));
        put_player(hm, 1, PlayerRec{}.lives(k.lives2).pixel_x(k.p2x).pixel_y(k.p2y).score(0));
        // The cool-down of 5 keeps the member from firing in this frame, because firing also aims.
        // The angle left in speed then comes from the turn alone.
        put_obj(hm, 5, 0, member(TURNER_MEMBER_MAIN).aux(5));  // no script: the approach has ended
        ASSERT_TRUE(call(TURNER_MEMBER_MAIN).done()) << k.what;
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(sub(m), 1) << k.what;
        uint16_t want = 180;
        if (k.chosen >= 0) {
            const int16_t px = k.chosen ? k.p2x : k.p1x, py = k.chosen ? k.p2y : k.p1y;
            want = uint16_t(Angle360(&ctx, int16_t(156 - px - 23), int16_t(93 - py - 15)));
        }
        EXPECT_EQ(uint16_t(m.speed()), want) << k.what;
        // The angle stored in speed decides the script: 180 and above turns back, anything less
        // turns on. With nobody in play the angle is set to 180, so the member turns back.
        EXPECT_EQ(m.script(), want >= 180 ? TURNER_SCRIPT_TURN_BACK : TURNER_SCRIPT_TURN_ON) << k.what;
        EXPECT_EQ(m.behaviour(), want >= 180 ? TURNER_ANIM_TURN_BACK : TURNER_ANIM_TURN_ON) << k.what;
    }
    // 179 degrees still turns on; 180 (nobody, above) turns back.
    put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    bool found = false;
    // The angle routine cannot be run backwards, so player positions are tried until one gives
    // exactly 179. Testing found in both loop conditions stops the search at the first hit and
    // leaves that player in place for the call below.
    for (int16_t px = -100; px < 400 && !found; px++)
        for (int16_t py = -100; py < 300 && !found; py++)
            if (Angle360(&ctx, int16_t(156 - px - 23), int16_t(93 - py - 15)) == 179) {
                found = true;
                put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(px).pixel_y(py).score(0));
            }
    ASSERT_TRUE(found);
    leader(2);
    put_obj(hm, 5, 0, member(TURNER_MEMBER_MAIN).aux(5));
    ASSERT_TRUE(call(TURNER_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).speed(), 179);
    EXPECT_EQ(obj(MEMBER).script(), TURNER_SCRIPT_TURN_ON);

    // Turning, it resumes the approach once that script too has ended.
    put_obj(hm, 5, 0, member(TURNER_MEMBER_MAIN).timer_byte(1).flags(OBJ_OFFSCREEN_CHECK));
    ASSERT_TRUE(call(TURNER_MEMBER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 0);
    EXPECT_EQ(obj(MEMBER).script(), TURNER_SCRIPT_APPROACH);
    EXPECT_EQ(obj(MEMBER).flags(), OBJ_OFFSCREEN_CHECK | OBJ_STEP_DONE) << "the flags beside the sub-state";
    // Any other state does nothing, its script ended or not.
    const uint32_t OLD = 0x0E0780;
    // Sub-state 2 must leave everything alone: the old script stays, no step is marked as done,
    // and the aux of 5 is not even counted down.
    put_obj(hm, 5, 0, member(TURNER_MEMBER_MAIN).timer_byte(2).flags(OBJ_OFFSCREEN_CHECK).script(OLD).aux(5));
    ASSERT_TRUE(call(TURNER_MEMBER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 2);
    EXPECT_EQ(obj(MEMBER).script(), OLD);
    EXPECT_EQ(obj(MEMBER).aux(), 5);
    EXPECT_EQ(obj(MEMBER).flags(), OBJ_OFFSCREEN_CHECK);
}

TEST_F(Leapers, TypeFortyOneStartsUnguardedAndEndsWithItsOwnExplosion) {
    put_obj(hm, 5, 0, GameObj{}.handler(TURNER_MEMBER_START).item(2).coll_flags(0xFF).x(fix(120)).y(fix(140)));
    ASSERT_TRUE(call(TURNER_MEMBER_START).done());
    const GameObj m = obj(MEMBER);
    EXPECT_EQ(m.handler(), TURNER_MEMBER_MAIN);
    EXPECT_EQ(m.hp(), fix(4));
    EXPECT_EQ(m.coll_flags(), 0x04) << "takes damage at once, a preferred homing target";
    EXPECT_EQ(m.script(), TURNER_SCRIPT_APPROACH);
    EXPECT_EQ(m.behaviour(), TURNER_ANIM_APPROACH);

    // Destroyed below zero hit points, or cleared: its explosion 12 pixels down-right.
    struct Case {
        int32_t hp;
        bool clear_all;
        uint32_t killer;
    } cases[] = {{int32_t(0xFFFF0001), false, 200}, {fix(1), true, 0}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        leader(2);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        put_obj(hm, 5, 0,
                scripted(TURNER_MEMBER_MAIN).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).heading(int32_t(0x00C81111))
                    .move_speed(0x00070000));
        ASSERT_TRUE(call(TURNER_MEMBER_MAIN).done()) << k.clear_all;
        EXPECT_EQ(score(0), k.killer);
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_FLASH_SPREAD);
        ASSERT_EQ(blasts.size(), 1u) << k.clear_all;
        EXPECT_EQ(obj(blasts[0]).x(), fix(162));
        EXPECT_EQ(obj(blasts[0]).y(), fix(102));
        EXPECT_EQ(obj(blasts[0]).heading() >> 16, 200);
        EXPECT_EQ(obj(blasts[0]).move_speed() >> 16, 7);
        EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
        EXPECT_EQ(count(), 1);
    }
    hm.put8(RAM_GAME_FLAGS, 0);
}

// The type-41 member fires in the same frame as it aims and then loads the delay of 6 from its
// record into aux. Five more frames bring that to 1, and the sixth reaches 0, aims again and
// fires.
TEST_F(Leapers, TypeFortyOneFiresOnTheFrameItsAimSucceedsThenCoolsDown) {
    leader(2);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    // A stale shown position: the frame shows the script's before it fires.
    put_obj(hm, 5, 0, scripted(TURNER_MEMBER_MAIN).speed(-1).x(fix(1)).y(fix(1)));
    ASSERT_TRUE(call(TURNER_MEMBER_MAIN).done());
    std::vector<uint32_t> shots = live(9, SHOT_STATE_LAUNCHED);
    ASSERT_EQ(shots.size(), 1u);
    const GameObj m = obj(MEMBER);
    EXPECT_EQ(m.aux(), 6);
    EXPECT_EQ(obj(shots[0]).x(), fix(150 + 12));
    EXPECT_EQ(obj(shots[0]).y(), fix(90 + 12));
    EXPECT_EQ(obj(shots[0]).heading() >> 16, m.speed());
    for (int n = 0; n < 5; n++) ASSERT_TRUE(call(TURNER_MEMBER_MAIN).done());
    // The first shot is still alive because the shots are never run here, so the count adds up
    // everything fired so far.
    EXPECT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), 1u) << "cooling down";
    ASSERT_TRUE(call(TURNER_MEMBER_MAIN).done());
    EXPECT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), 2u) << "the cool-down reached 0: aims and fires";
    // At x -31 it stays, moved by the stage's scroll; beyond it escapes; the
    // vortex is tested before anything else.
    hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
    // -31 is the last x at which the member stays and -32 the first at which it escapes. The
    // half-pixel scroll shows that the member at the edge is still processed as usual.
    put_obj(hm, 5, 0, scripted(TURNER_MEMBER_MAIN, -31));
    ASSERT_TRUE(call(TURNER_MEMBER_MAIN).done());
    EXPECT_FALSE(escaped());
    EXPECT_EQ(obj(MEMBER).y(), fix(90) - 0x8000);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    put_obj(hm, 5, 0, scripted(TURNER_MEMBER_MAIN, -32));
    ASSERT_TRUE(call(TURNER_MEMBER_MAIN).done());
    EXPECT_TRUE(escaped());
    leader(2);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    // With no hit points left, the member could be either destroyed or caught. Payment to
    // score(1), and not to the killer, shows that the catch is decided first.
    put_obj(hm, 5, 0, scripted(TURNER_MEMBER_MAIN).hp(0).item(6).colour(0x40));
    ASSERT_TRUE(call(TURNER_MEMBER_MAIN).done());
    EXPECT_EQ(score(1), 200u) << "caught, not destroyed";
    EXPECT_EQ(obj(MEMBER).colour(), 0x33) << "its base colour";
    // Caught under clear-all as the last of its group: it ends there, in its base colour.
    leader(1);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    put_obj(hm, 5, 0, scripted(TURNER_MEMBER_MAIN).colour(0x40));
    ASSERT_TRUE(call(TURNER_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(MEMBER).colour(), 0x33);
    hm.put8(RAM_GAME_FLAGS, 0);
    EXPECT_TRUE(live(3, EXPL_STATE_FLASH_SPREAD).empty());
    ASSERT_EQ(live(0, OBJ_STATE_ITEM).size(), 1u);
    EXPECT_EQ(obj(live(0, OBJ_STATE_ITEM)[0]).param(), 6u) << "200 leaves the upper bytes clear";
}

// A due script step is decoded first; a step that cannot be decoded declines.
TEST_F(Leapers, ScriptedMembersDecodeTheirDueStepAndDeclineOneThatFails) {
    // The word 0xFFFF stands for a step that the decoder does not accept. The address is kept
    // clear of the frames and animations so that overwriting it disturbs no other data.
    constexpr uint32_t BAD_SCRIPT = 0x0E0700;
    hm.poke_rom16(BAD_SCRIPT, 0xFFFF);
    struct Case {
        uint32_t main;
        uint8_t sub;
        uint32_t script;
        bool declines;
    } cases[] = {
        {TURNER_MEMBER_MAIN, 1, TURNER_SCRIPT_APPROACH, false}, {TURNER_MEMBER_MAIN, 1, BAD_SCRIPT, true},
        {KIND_FLYER_MAIN, 2, KIND_FLYER_SCRIPT, false}, {KIND_FLYER_MAIN, 2, BAD_SCRIPT, true},
        {LURKER_MAIN, 0, LURKER_SCRIPT, false}, {LURKER_MAIN, 0, BAD_SCRIPT, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.main << " " << k.script);
        leader(2);
        // The step-done bit makes the next step due even though the member still has a wait of
        // 4000 running. Decoding clears the bit and moves the script pointer past the 6 bytes of
        // the wait step.
        put_obj(hm, 5, 0, scripted(k.main).timer_byte(k.sub).script(k.script).flags(OBJ_STEP_DONE));
        const RowResult r = call(k.main);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(MEMBER).flags() & OBJ_STEP_DONE, 0);
        EXPECT_EQ(obj(MEMBER).script(), k.script + 6) << "one step decoded";
    }
}

// ---- type 42 ------------------------------------------------------------------------------

TEST_F(Leapers, TypeFortyTwoFollowsItsAnimationsEventsAndDeclinesAnUnknownOne) {
    struct Case {
        uint16_t event;
        int16_t x_after;
        bool open, shot;
        uint8_t registered_after;
    } cases[] = {{0, 150, false, false, 0}, {1, 158, false, false, 0}, {2, 150, true, false, 1},
                 {3, 150, false, true, 0},  {4, 150, false, false, 0}, {5, 142, false, false, 0}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_coll_list(hm, COLL_TARGETS, {});
        leader(2);
        // Opening registers on its own frame, so it starts unregistered.
        put_obj(hm, 5, 0,
                member(POPUP_MEMBER_MAIN).fire_point(uint32_t(k.event) << 16).coll_flags(0x07).player_index(k.open ? 0 : 1));
        ASSERT_TRUE(call(POPUP_MEMBER_MAIN).done()) << k.event;
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.pixel_x(), k.x_after) << k.event;
        EXPECT_EQ(m.coll_flags(), k.open ? 0x04 : 0x07) << k.event;
        // Opening also sets the hit box, so a member that registers in that same frame already has
        // valid edges of 12 to 25 across and 7 to 24 down.
        if (k.open) { EXPECT_EQ(std::vector<int16_t>({m.box_left(), m.box_right(), m.box_top(), m.box_bottom()}),
                              (std::vector<int16_t>{12, 25, 7, 24})); }
        EXPECT_EQ(m.player_index(), k.event == 4 ? 0 : 1) << k.event;
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.event == 4 ? 0u : 1u) << k.event;
        const std::vector<uint32_t> shots = live(9, SWERVE_STATE_START);
        ASSERT_EQ(shots.size(), k.shot ? 1u : 0u) << k.event;
        if (k.shot) {
            EXPECT_EQ(obj(shots[0]).x(), fix(174));
            EXPECT_EQ(obj(shots[0]).y(), fix(106));
        }
    }
    put_obj(hm, 5, 0, member(POPUP_MEMBER_MAIN).fire_point(6u << 16));
    EXPECT_TRUE(declined_clean(call(POPUP_MEMBER_MAIN)));

    // Its y follows the scroll.
    hm.put32(RAM_SCROLL_VEL_Y, 0x00018000);
    put_obj(hm, 5, 0, member(POPUP_MEMBER_MAIN).fire_point(0));
    ASSERT_TRUE(call(POPUP_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).y(), fix(90) - 0x00018000);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
}

TEST_F(Leapers, TypeFortyTwoFiresOnEveryFrameOfItsEventAndLeavesWhenItsAnimationEnds) {
    // The event stays in fire_point for as long as its animation entry lasts, so a shot leaves on
    // each of those frames. The second entry has length 0 and ends the animation.
    put_behaviour(hm, 0x0E0E00, {{3, 0x60, frame(2), 3u << 16}, {0, 0x61, frame(3), 0}});
    leader(2);
    // The timer starts at 4 so that three calls leave it at 1, still inside the first entry. The
    // fourth call runs it out and reaches the end, and the member leaves without firing a fourth
    // time.
    put_obj(hm, 5, 0, member(POPUP_MEMBER_MAIN).behaviour(0x0E0E00).behaviour_timer(4).fire_point(3u << 16).player_index(1));
    for (int n = 0; n < 3; n++) ASSERT_TRUE(call(POPUP_MEMBER_MAIN).done());
    EXPECT_EQ(live(9, SWERVE_STATE_START).size(), 3u) << "one shot a frame over the entry's three frames";
    ASSERT_TRUE(call(POPUP_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1) << "its animation ended, registered or not";
    EXPECT_TRUE(escaped());
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(live(9, SWERVE_STATE_START).size(), 3u);
}

TEST_F(Leapers, TypeFortyTwoStartsGuardedAndItsEndsUseThreeThousandAsTheItemValue) {
    // The flags begin at 0, so the guard bits 0x07 must come from the start row. This is the
    // reverse of types 5 and 41, which clear them and can be damaged from the start.
    put_obj(hm, 5, 0, GameObj{}.handler(POPUP_MEMBER_START).coll_flags(0x00));
    ASSERT_TRUE(call(POPUP_MEMBER_START).done());
    EXPECT_EQ(obj(MEMBER).behaviour(), POPUP_ANIM);
    // A non-zero byte at +53 marks the member as hit between its first and second frame. The
    // second-frame row then swaps in another animation and, hit or not, passes on to the main row.
    hm.put8(MEMBER + 53, 1);
    EXPECT_EQ(obj(MEMBER).handler(), POPUP_MEMBER_SECOND);
    EXPECT_EQ(obj(MEMBER).coll_flags() & 0x07, 0x07);
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{MEMBER});
    ASSERT_TRUE(call(POPUP_MEMBER_SECOND).done());
    EXPECT_EQ(obj(MEMBER).behaviour(), POPUP_ANIM_HIT_AT_START) << "hit on its first frame";
    EXPECT_EQ(obj(MEMBER).handler(), POPUP_MEMBER_MAIN);
    // Not hit: its animation goes on.
    put_obj(hm, 5, 0, obj(MEMBER).handler(POPUP_MEMBER_SECOND).hit_by(0).behaviour(POPUP_ANIM).behaviour_timer(2));
    ASSERT_TRUE(call(POPUP_MEMBER_SECOND).done());
    EXPECT_EQ(obj(MEMBER).behaviour(), POPUP_ANIM);
    EXPECT_EQ(obj(MEMBER).behaviour_timer(), 2);
    EXPECT_EQ(obj(MEMBER).handler(), POPUP_MEMBER_MAIN);

    // The caught member is drawn with a frame at a fixed address outside the fixture's own block,
    // so that frame needs tile data as well before the vortex case can run.
    put_tile_frame(hm, 0x05BBAC, 0x1FF);  // the frame a caught member shows
    struct Case {
        bool vortex;
        int32_t hp;
        uint32_t scoring, killer, item_param;  // item_param 0: no item
        uint8_t members = 1, game_flags = 0;
        bool popup = true;
    } cases[] = {{true, fix(1), 3300, 0, 0xB06}, {false, 0, 0, 3300, 0xB06}, {false, -1, 0, 3300, 0xB06},
                 {false, 0, 0, 300, 0x006, 2, 0, false},
                 // Cleared with hit points left: the explosion and the count-down only.
                 {false, fix(1), 0, 0, 0, 2, GAME_FLAG_CLEAR_ALL, false},
                 {false, fix(1), 0, 0, 0, 1, GAME_FLAG_CLEAR_ALL, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.hp << " " << int(k.members) << " " << int(k.game_flags));
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        hm.put8(RAM_GAME_FLAGS, k.game_flags);
        leader(k.members);
        // Stale drift in the explosions' slots: the explosion must not inherit it.
        for (uint32_t g = 3; g <= 4; g++)
            for (uint32_t s = 0; s < 32; s++) {
                hm.put32(obj_addr(g, s) + 88, 0xFFFFFFFF);
                hm.put32(obj_addr(g, s) + 96, 0xFFFFFFFF);
            }
        put_obj(hm, 5, 0, member(POPUP_MEMBER_MAIN).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).item(6).colour(0x40));
        ASSERT_TRUE(call(POPUP_MEMBER_MAIN).done()) << k.hp;
        EXPECT_EQ(score(1), k.scoring);
        EXPECT_EQ(score(0), k.killer);
        EXPECT_EQ(count(), k.members - 1);
        ASSERT_EQ(live(0, OBJ_STATE_ITEM).size(), k.item_param ? 1u : 0u);
        if (k.item_param) { EXPECT_EQ(obj(live(0, OBJ_STATE_ITEM)[0]).param(), k.item_param) << "3000 itself, not the popup's address"; }
        EXPECT_EQ(live(0, OBJ_STATE_SCORE_POPUP).size(), k.popup ? 1u : 0u);
        if (k.vortex) {
            EXPECT_EQ(obj(MEMBER).frame(), 0x05BBACu);
            EXPECT_EQ(obj(MEMBER).colour(), 0x33) << "caught in its base colour";
        } else {
            ASSERT_EQ(live(3, EXPL_STATE_BREAK_UP_SCROLLED).size(), 1u);
            EXPECT_EQ(obj(live(3, EXPL_STATE_BREAK_UP_SCROLLED)[0]).x(), fix(170));
            EXPECT_EQ(obj(live(3, EXPL_STATE_BREAK_UP_SCROLLED)[0]).y(), fix(106));
            // This explosion must get a heading and a speed of zero, whereas those of types 5 and
            // 41 take over the member's. The 0xFFFF words written into the free slots above would
            // show through here if the fields were left unset.
            EXPECT_EQ(obj(live(3, EXPL_STATE_BREAK_UP_SCROLLED)[0]).heading() >> 16, 0);
            EXPECT_EQ(obj(live(3, EXPL_STATE_BREAK_UP_SCROLLED)[0]).move_speed() >> 16, 0);
        }
    }
}

// ---- the proximity shooter ------------------------------------------------------------------

TEST_F(Leapers, APlayerWithinFiftySixPixelsReleasesTheWaitingShootersNextStep) {
    struct Case {
        int16_t x;
        uint8_t kind;
        bool released;
    } cases[] = {{155, 1, true}, {156, 1, false}, {43, 1, true}, {42, 1, false}, {100, 2, false}};
    for (const Case& k : cases) {
        leader(2);
        // Bit 0 stands beside the released bit: the release sets one bit of the byte.
        put_obj(hm, 5, 0, scripted(LURKER_MAIN, k.x).player_index(k.kind).move_count(4000).flags(0x01));
        ASSERT_TRUE(call(LURKER_MAIN).done()) << k.x;
        EXPECT_EQ(obj(MEMBER).flags(), k.released ? 0x03 : 0x01) << k.x << " kind " << int(k.kind);
    }
    // Any kind but 3 shows the frame of its heading's quarter (the heading's word, not its fraction).
    for (const int32_t heading : {0x00001111, 0x00591111, 0x005A1111, 0x00B41111, 0x01671111}) {
        leader(2);
        put_obj(hm, 5, 0, scripted(LURKER_MAIN).player_index(2).heading(heading));
        ASSERT_TRUE(call(LURKER_MAIN).done());
        EXPECT_EQ(obj(MEMBER).frame(), frame(24 + uint32_t(heading >> 16) / 90)) << hex(uint32_t(heading));
    }
    // Its START picks the script by the spawner's word.
    for (const uint16_t w : {0, 1}) {
        // The spawner leaves its word in the upper half of the frame field. The start row reads it
        // from there, 0 for the normal script and anything this loop gives beyond that, here 1,
        // for the other.
        put_obj(hm, 5, 0, GameObj{}.handler(START_PX).frame(uint32_t(w) << 16));
        ASSERT_TRUE(call(START_PX).done());
        EXPECT_EQ(obj(MEMBER).script(), w ? LURKER_SCRIPT_ALT : LURKER_SCRIPT);
        EXPECT_EQ(obj(MEMBER).handler(), LURKER_MAIN);
        EXPECT_EQ(obj(MEMBER).coll_flags() & 0x04, 0x04) << "a preferred homing target";
    }
    // Its line follows the scroll.
    hm.put32(RAM_SCROLL_VEL_Y, 0x00018000);
    leader(2);
    put_obj(hm, 5, 0, scripted(LURKER_MAIN).player_index(2));
    ASSERT_TRUE(call(LURKER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).y(), fix(90) - 0x00018000);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
}

// Unlike type 41, this shooter first aims and then waits out its delay. The aiming frame already
// counts, so the delay of 3 goes 2, 1, 0 and the shot leaves on the third call. A pause of 30
// frames in sub-state 1 follows.
TEST_F(Leapers, TheProximityShooterFiresPausesAndLeavesTheVortexToTheInterpreter) {
    leader(2);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    put_obj(hm, 5, 0, scripted(LURKER_MAIN).flags(0x20).player_index(3).frame(frame(5)));
    for (int n = 0; n < 3; n++) ASSERT_TRUE(call(LURKER_MAIN).done());
    ASSERT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), 1u) << "a delay of 3 fires two frames after the aim";
    const GameObj m = obj(MEMBER);
    EXPECT_EQ(obj(live(9, SHOT_STATE_LAUNCHED)[0]).x(), m.x() + fix(24));
    EXPECT_EQ(obj(live(9, SHOT_STATE_LAUNCHED)[0]).y(), m.y() + fix(20));
    EXPECT_EQ(sub(m), 1);
    EXPECT_EQ(m.aux(), 30);
    EXPECT_EQ(m.frame(), frame(5)) << "kind 3 keeps its own frame";
    // After 29 calls the pause stands at 1. The thirtieth returns the member to sub-state 0 but
    // does not aim yet, so the number of shots is still one.
    for (int n = 0; n < 29; n++) ASSERT_TRUE(call(LURKER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 1) << "still pausing";
    ASSERT_TRUE(call(LURKER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 0) << "aims again after its pause of 30";
    EXPECT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), 1u);
    // The aim's first frame: only +7 bit 5 lets it aim, and an aim that sets no delay fires nothing.
    struct Aim {
        uint8_t flags;
        bool player_in_play;
        uint8_t record_delay;
        uint8_t delay;  // after the frame
        // A record delay of 1 is used up in the aiming frame itself, so that case fires at once
        // and goes into its pause of 30. The flags 0x51 have neighbouring bits set but not bit 5,
        // and the member then never aims.
        bool fired;
    } aims[] = {{0x20, true, 3, 2, false}, {0x20, true, 1, 30, true}, {0x20, false, 3, 0, false},
                {0x51, true, 3, 0, false}};
    for (const Aim& k : aims) {
        // The pool is emptied for each case because the count covers every live shot, and the one
        // fired above would otherwise be added to it.
        pool_all_free(hm);
        leader(2);
        put_mover(hm, LURKER_RECORD, {.hp = 6, .fire_bias = 100, .fire_delay = uint16_t(0x0900 | k.record_delay)});
        put_player(hm, 0, PlayerRec{}.lives(k.player_in_play ? 2 : -1).pixel_x(60).pixel_y(150).score(0));
        put_obj(hm, 5, 0, scripted(LURKER_MAIN).flags(k.flags).player_index(3).aux(0));
        ASSERT_TRUE(call(LURKER_MAIN).done());
        EXPECT_EQ(obj(MEMBER).aux(), k.delay) << hex(k.flags) << " delay " << int(k.record_delay);
        EXPECT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), k.fired ? 1u : 0u) << hex(k.flags) << " delay " << int(k.record_delay);
        EXPECT_EQ(sub(obj(MEMBER)), k.fired ? 1 : 0);
    }
    put_mover(hm, LURKER_RECORD, {.hp = 6, .fire_bias = 100, .fire_delay = 0x0903});
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    // This shooter handles sub-states 0 and 1, so 2 is declined. The vortex is declined too, even
    // for an ordinary waiting member, where types 5, 41 and 42 handle the catch themselves.
    put_obj(hm, 5, 0, scripted(LURKER_MAIN).timer_byte(2));
    EXPECT_TRUE(declined_clean(call(LURKER_MAIN)));
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    put_obj(hm, 5, 0, scripted(LURKER_MAIN));
    EXPECT_TRUE(declined_clean(call(LURKER_MAIN)));
    // Destroyed as the last: 3000 to the killer, 30000 more, the item as it stands.
    hm.put8(RAM_BOMB_STATE, 0);
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    leader(1);
    put_obj(hm, 5, 0,
            scripted(LURKER_MAIN).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).item(6).heading(int32_t(0x01231111)));
    ASSERT_TRUE(call(LURKER_MAIN).done());
    EXPECT_EQ(score(0), 33000u);
    EXPECT_EQ(obj(live(0, OBJ_STATE_ITEM).at(0)).param(), 6u);
    EXPECT_EQ(obj(live(3, EXPL_STATE_BREAK_UP_SPREAD).at(0)).x(), fix(174));
    EXPECT_EQ(obj(live(3, EXPL_STATE_BREAK_UP_SPREAD).at(0)).heading() >> 16, 0x123) << "its whole heading";
    // Cleared with hit points left, last or not: the explosion and the count-down only.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    for (const uint8_t members : {uint8_t(2), uint8_t(1)}) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        leader(members);
        put_obj(hm, 5, 0, scripted(LURKER_MAIN).hit_by(2).hit_partner(PLAYER_RECS[0]).item(6));
        ASSERT_TRUE(call(LURKER_MAIN).done()) << int(members);
        EXPECT_EQ(score(0), 0u) << int(members);
        EXPECT_EQ(count(), members - 1);
        EXPECT_EQ(live(3, EXPL_STATE_BREAK_UP_SPREAD).size(), 1u) << int(members);
        EXPECT_TRUE(live(0, OBJ_STATE_ITEM).empty()) << int(members);
        EXPECT_TRUE(live(0, OBJ_STATE_SCORE_POPUP).empty()) << int(members);
        EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
    }
    hm.put8(RAM_GAME_FLAGS, 0);
}

// It arms once its script's x comes within 400 - 64 pixels, and with the check bit
// set escapes once its script's position leaves the screen by 64 pixels.
TEST_F(Leapers, TheProximityShooterArmsOnScreenAndEscapesOffIt) {
    struct Case {
        uint8_t flags;
        int16_t x, y;
        bool gone;
        uint8_t flags_after;
    } cases[] = {
        {OBJ_OFFSCREEN_CHECK, 383, 90, false, OBJ_OFFSCREEN_CHECK},
        {OBJ_OFFSCREEN_CHECK, 384, 90, true, OBJ_OFFSCREEN_CHECK | OBJ_OFFSCREEN},
        {OBJ_OFFSCREEN_CHECK, -64, 90, false, OBJ_OFFSCREEN_CHECK},
        {OBJ_OFFSCREEN_CHECK, -65, 90, true, OBJ_OFFSCREEN_CHECK | OBJ_OFFSCREEN},
        {OBJ_OFFSCREEN_CHECK, 150, 295, false, OBJ_OFFSCREEN_CHECK},
        {OBJ_OFFSCREEN_CHECK, 150, 296, true, OBJ_OFFSCREEN_CHECK | OBJ_OFFSCREEN},
        {OBJ_OFFSCREEN_CHECK, 150, -65, true, OBJ_OFFSCREEN_CHECK | OBJ_OFFSCREEN},
        {0x00, 500, 90, false, 0x00},
        {OBJ_WAIT_ONSCREEN, 335, 90, false, OBJ_STEP_DONE},
        {OBJ_WAIT_ONSCREEN, -64, 90, false, OBJ_STEP_DONE},
        {OBJ_WAIT_ONSCREEN, 336, 90, false, OBJ_WAIT_ONSCREEN},
        {OBJ_WAIT_ONSCREEN | OBJ_OFFSCREEN_CHECK, 384, 90, true, OBJ_WAIT_ONSCREEN | OBJ_OFFSCREEN_CHECK | OBJ_OFFSCREEN},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.flags) << " at " << k.x << "," << k.y);
        pool_all_free(hm);
        leader(2);
        // The drawn position stays at (150, 90) while the script's position varies, so the result
        // shows which of the two is tested. An escape must happen before the drawn position is
        // updated.
        put_obj(hm, 5, 0, scripted(LURKER_MAIN, 150, 90).pos_x(fix(k.x)).pos_y(fix(k.y)).flags(k.flags));
        ASSERT_TRUE(call(LURKER_MAIN).done());
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.flags(), k.flags_after);
        EXPECT_EQ(escaped(), k.gone);
        EXPECT_EQ(count(), k.gone ? 1 : 2);
        EXPECT_EQ(m.handler(), k.gone ? OBJ_DYING1 : LURKER_MAIN);
        EXPECT_EQ(m.x(), k.gone ? fix(150) : fix(k.x)) << "an escaping member moves its drawn position no more";
        EXPECT_EQ(m.y(), k.gone ? fix(90) : fix(k.y));
    }
}

// ---- the kind-driven flyer ------------------------------------------------------------------

TEST_F(Leapers, TheKindDrivenFlyerStartsFromItsSpawnersKindAndAngle) {
    struct Case {
        uint16_t angle, heading;
    } cases[] = {{200, 20}, {180, 0}, {179, 359}, {90, 270}, {600, 420}};  // only a negative turn folds
    for (const Case& k : cases) {
        // The kind arrives in the top byte of the frame field, here 3, and the angle as a word at
        // +54. The start row moves them to player_index and the heading.
        put_obj(hm, 5, 0, GameObj{}.handler(START_KD).frame(0x03000000).coll_flags(0xFF));
        hm.put16(MEMBER + 54, k.angle);
        ASSERT_TRUE(call(START_KD).done());
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.player_index(), 3);
        EXPECT_EQ(m.script(), KIND_FLYER_SCRIPT);
        EXPECT_EQ(m.flags() & OBJ_STEP_DONE, OBJ_STEP_DONE);
        EXPECT_EQ(m.fire_point(), 0x0F075Au);
        EXPECT_EQ(m.heading() >> 16, k.heading) << k.angle;
        EXPECT_EQ(m.coll_flags(), 0x04) << "takes damage at once";
        EXPECT_EQ(m.handler(), KIND_FLYER_MAIN);
    }
}

TEST_F(Leapers, TheKindDrivenFlyerDeclinesAKindWithoutRecordADueShotAndTheVortex) {
    leader(2);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    // No record exists for kind 6, but that matters only when a motion step has to look one up.
    // The same kind with no step running is handled normally, as the next case shows.
    put_obj(hm, 5, 0, scripted(KIND_FLYER_MAIN).player_index(6));
    EXPECT_TRUE(declined_clean(call(KIND_FLYER_MAIN))) << "kind 6 with a step to move by";
    put_obj(hm, 5, 0, member(KIND_FLYER_MAIN).player_index(6).timer_byte(2));
    EXPECT_TRUE(call(KIND_FLYER_MAIN).done()) << "kind 6 with no step";
    // In sub-state 0 the flyer aims, and with a player in reach that makes a shot due, which the
    // row declines. Taking the player out of play below removes the shot, and the same member is
    // then handled.
    put_obj(hm, 5, 0, scripted(KIND_FLYER_MAIN));
    EXPECT_TRUE(declined_clean(call(KIND_FLYER_MAIN))) << "the aim makes a shot due";
    // With nobody in play no shot is due: it flies on, still aiming.
    put_player(hm, 0, PlayerRec{}.lives(-1).pixel_x(60).pixel_y(150).score(0));
    put_obj(hm, 5, 0, scripted(KIND_FLYER_MAIN));
    ASSERT_TRUE(call(KIND_FLYER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 0);
    EXPECT_EQ(obj(MEMBER).aux(), 0);
    EXPECT_EQ(obj(MEMBER).handler(), KIND_FLYER_MAIN);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    put_obj(hm, 5, 0, scripted(KIND_FLYER_MAIN).timer_byte(3));
    EXPECT_TRUE(declined_clean(call(KIND_FLYER_MAIN)));
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    put_obj(hm, 5, 0, scripted(KIND_FLYER_MAIN).timer_byte(2));
    EXPECT_TRUE(declined_clean(call(KIND_FLYER_MAIN)));
}

// The kind picks the mover record a homing step turns by (0x0F029E + 56 x kind),
// and the new heading picks the direction animation.
TEST_F(Leapers, TheKindDrivenFlyerHomesByItsKindsRecordAndFacesItsHeading) {
    constexpr uint8_t OP_HOME = 15;
    struct Case {
        uint8_t kind;
        uint32_t turn;  // the record's limit a frame
    } cases[] = {{0, 3}, {5, 7}};
    // The turn limit is the long at +4 of each 56-byte record, in whole degrees in its upper word.
    // Kind 0 reads it from offset 4 and kind 5 from offset 284, so the limits 3 and 7 reveal which
    // record was used.
    for (const Case& k : cases) hm.poke_rom32(KIND_FLYER_RECORDS + 56 * k.kind + 4, k.turn << 16);
    for (const Case& k : cases) {
        leader(2);
        // The long at +40 of the member's work block remembers its current direction animation.
        // Clearing it before each case makes the row see a change and start the animation, so the
        // second case cannot pass on the pointer left by the first.
        hm.put32(work_block(5, 0) + 40, 0);
        put_obj(hm, 5, 0,
                member(KIND_FLYER_MAIN, 100, 70).timer_byte(2).player_index(k.kind).move_op(OP_HOME).move_count(5)
                    .heading(int32_t(100u << 16)).move_speed(0));
        ASSERT_TRUE(call(KIND_FLYER_MAIN).done()) << int(k.kind);
        // The target lies further round than the limit, so the heading moves by the full limit:
        // 100 becomes 103 or 107. Both remain between 90 and 179, so the same animation is
        // expected.
        EXPECT_EQ(obj(MEMBER).heading() >> 16, 100 + int32_t(k.turn)) << int(k.kind);
        EXPECT_EQ(hm.ram32(work_block(5, 0) + 40), anim(5)) << "the set's entry for 90-179 degrees";
        EXPECT_EQ(obj(MEMBER).behaviour_timer(), 8) << "started, then stepped in the same frame";
    }
}

TEST_F(Leapers, TheKindDrivenFlyerPicksAnExitAndEndsOffScreen) {
    for (const uint16_t bit7 : {0x80, 0x00}) {
        leader(2);
        // The exit depends on the top bit of the next draw, so the helper supplies a seed whose
        // draw has the wanted bit. A clear bit leads to EXIT_A and a set one to EXIT_B, and the
        // member moves on to sub-state 2.
        const uint16_t seed = seed_byte_for([](uint16_t s) { return (s >> 8) & 0x80; }, bit7);
        hm.put16(RAM_RNG3_SEED, seed);
        put_obj(hm, 5, 0, scripted(KIND_FLYER_MAIN).timer_byte(1));
        ASSERT_TRUE(call(KIND_FLYER_MAIN).done());
        EXPECT_EQ(obj(MEMBER).script(), bit7 ? EXIT_B : EXIT_A);
        EXPECT_EQ(sub(obj(MEMBER)), 2);
    }
    struct Case {
        int16_t x, y;
        bool gone;
    } cases[] = {{-80, 90, false}, {-81, 90, true}, {320, 90, false}, {321, 90, true},
                 {150, -80, false}, {150, -81, true}, {150, 232, false}, {150, 233, true}};
    // The script's position, after the scroll, is where the test looks; the
    // drawn position is last frame's. Flag bits other than the step's stay.
    constexpr int32_t SCROLL = 0x18000;
    hm.put32(RAM_SCROLL_VEL_Y, uint32_t(SCROLL));
    for (const Case& k : cases) {
        leader(2);
        put_obj(hm, 5, 0,
                scripted(KIND_FLYER_MAIN, 150, 90).pos_x(fix(k.x)).pos_y(fix(k.y) + SCROLL).timer_byte(2).flags(0x20));
        ASSERT_TRUE(call(KIND_FLYER_MAIN).done()) << k.x << "," << k.y;
        EXPECT_EQ(escaped(), k.gone) << k.x << "," << k.y;
        EXPECT_EQ(count(), k.gone ? 1 : 2) << k.x << "," << k.y;
        // The drawn position is updated even when the member escapes, unlike the proximity
        // shooter's, which stays where it was. The order of moving and testing therefore differs
        // between the two types.
        EXPECT_EQ(obj(MEMBER).x(), fix(k.x));
        EXPECT_EQ(obj(MEMBER).y(), fix(k.y));
        EXPECT_EQ(obj(MEMBER).flags() & 0x20, 0x20);
    }
}

TEST_F(Leapers, ADestroyedKindDrivenFlyerThrowsTwoFragmentsOnlyWhileThereIsRoom) {
    struct Case {
        uint32_t free_slots;  // in groups 9-10
        size_t fragments;
        int32_t heading = 20;
        // The fragments leave 40 degrees to each side. The left one folds only below 0, so 20
        // gives 340 but 420 gives 380. The right one folds at the upper end, so 330 gives 10 and
        // 420 gives 100.
        std::vector<int32_t> headings = {340, 60};  // each side folds only on its own side
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {2, 2, 330, {290, 10}}, {2, 2, 420, {380, 100}}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        // Group 10 is full and group 9 keeps the stated number of free slots, so that number is
        // all the room there is. With one slot, one fragment is thrown; with none, the death still
        // pays and explodes as usual.
        fill_group(9, k.free_slots);
        fill_group(10);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        leader(1);
        put_obj(hm, 5, 0,
                member(KIND_FLYER_MAIN).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).heading(int32_t(uint32_t(k.heading) << 16))
                    .move_speed(0x00050000).y(fix(90) + 0x4000).pos_x(fix(20)).pos_y(fix(30)));
        ASSERT_TRUE(call(KIND_FLYER_MAIN).done());
        const std::vector<uint32_t> f = live(9, SHOT_STATE_FRAGMENT);
        ASSERT_EQ(f.size(), k.fragments);
        std::vector<int32_t> headings;
        for (const uint32_t a : f) {
            EXPECT_EQ(obj(a).x(), fix(190));
            EXPECT_EQ(obj(a).y(), fix(130) + 0x4000) << "the whole long moved on";
            // A fragment flies 2 faster than the member, 5 + 2 = 7, while the explosion keeps the
            // member's own 5.
            EXPECT_EQ(obj(a).move_speed() >> 16, 7);
            headings.push_back(obj(a).heading() >> 16);
        }
        if (k.fragments == 2) { EXPECT_EQ(headings, k.headings) << k.heading; }
        EXPECT_EQ(score(0), 33000u);
        EXPECT_EQ(live(0, OBJ_STATE_SCORE_POPUP).size(), 1u);
        const GameObj blast = obj(live(3, EXPL_STATE_DESTROYED_SPREAD).at(0));
        EXPECT_EQ(blast.x(), fix(190));
        EXPECT_EQ(blast.heading() >> 16, k.heading) << "its whole heading";
        EXPECT_EQ(blast.move_speed() >> 16, 5);
        // The member itself moves 24 pixels right and down when the bonus is due. The explosion is
        // at 150 + 40 and not at 174 + 40, so it must be placed before that move.
        EXPECT_EQ(obj(MEMBER).pixel_x(), 174) << "moved 24 on for its bonus";
        EXPECT_EQ(obj(MEMBER).pixel_y(), 114);
    }
    // Under clear-all: the explosion, neither points nor fragments, one member less.
    pool_all_free(hm);
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    leader(2);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    // The member still has hit points, so clear-all alone ends it. The groups have just been
    // emptied, so a lack of fragments here cannot be put down to a lack of room.
    put_obj(hm, 5, 0, member(KIND_FLYER_MAIN));
    ASSERT_TRUE(call(KIND_FLYER_MAIN).done());
    EXPECT_EQ(score(0), 0u);
    EXPECT_TRUE(live(9, SHOT_STATE_FRAGMENT).empty());
    EXPECT_EQ(live(3, EXPL_STATE_DESTROYED_SPREAD).size(), 1u);
    EXPECT_EQ(count(), 1);
    // The last of its group under clear-all: no bonus, no move, no item.
    pool_all_free(hm);
    // Being the last member matters here: outside clear-all it would bring the 30000 bonus, its
    // popup and the 24-pixel move. An x still at 150 shows that the bonus code was not entered.
    leader(1);
    put_obj(hm, 5, 0, member(KIND_FLYER_MAIN).item(6));
    ASSERT_TRUE(call(KIND_FLYER_MAIN).done());
    EXPECT_EQ(score(0), 0u);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(live(0, OBJ_STATE_SCORE_POPUP).empty());
    EXPECT_TRUE(live(0, OBJ_STATE_ITEM).empty());
    EXPECT_EQ(obj(MEMBER).pixel_x(), 150);
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
    hm.put8(RAM_GAME_FLAGS, 0);
}

// This check needs no object state, so it is a plain TEST without the fixture. It names the
// handlers themselves, start and tick rows included, so that one dropped from the list of rows is
// noticed even if no behaviour test runs it.
TEST(LeapingRows, TwentyObjectRowsOfStageEnemiesTwo) {
    expect_obj_rows({LEAD5, LEAPER_MEMBER_START, LEAPER_MEMBER_MAIN, LEAPER_LAUNCH_SPLASH, LEAPER_LAUNCH_SPLASH_TICK, DROP, DROP_TICK, LEAPER_REENTRY_SPLASH, LEAPER_REENTRY_SPLASH_TICK, LEAD41,
                     TURNER_MEMBER_START, TURNER_MEMBER_MAIN, LEAD42, POPUP_MEMBER_START, POPUP_MEMBER_SECOND, POPUP_MEMBER_MAIN, START_PX, LURKER_MAIN, START_KD, KIND_FLYER_MAIN},
                    8);
}

}  // namespace

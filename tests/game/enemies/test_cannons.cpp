// The cannons of types 58 and 59 through their rows: started by the
// dispatcher, woken on screen, watching with each file's own tie rule,
// firing shells on the attack animation's firing frames; the weak point
// passing its hits on; the ends with their register images; the shell's
// spread, speed, bounces and ends.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/enemies/stage_enemies_3/fn_10BE6C.h"
#include "game/objects/obj_0CC11C.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

constexpr uint32_t MAIN58 = 0x10BE6C, WP_START58 = 0x10C160, WP58 = 0x10C178;
constexpr uint32_t MAIN59 = 0x10C548, WP_START59 = 0x10C800, WP59 = 0x10C818;
constexpr uint32_t SHELL_START = 0x10C242;
constexpr uint32_t REC58 = 0x10C05C, REC59 = 0x10C734, FIRE_WINDOW = 0x10C094;
constexpr uint32_t IDLE_ANIM58 = 0x10C0CC, IDLE_ANIM59 = 0x10C76C, ATTACK58 = 0x10C0E4, ATTACK59 = 0x10C784;
constexpr uint32_t MUZZLE58 = 0x10C15C, MUZZLE59 = 0x10C7FC;
constexpr uint32_t WP_REC58 = 0x10C222, WP_REC59 = 0x10C8C2, BOXES58 = 0x10C1FA, BOXES59 = 0x10C89A;
constexpr uint32_t SHELL_REC = 0x10C488, SHELL_ANIM = 0x10C4A8;
constexpr uint32_t CAUGHT_FRAME = 0x065710;
constexpr uint32_t EYE = 0x0E1000;  // the watching frames' fire point
constexpr uint32_t FRAMES = 0x0E0000;
// Frame records stand 8 bytes apart and frame(i) gets tile 0x300 + i, so a tile number in the
// sprite list tells which frame was drawn: frame(9) lies at 0x0E0048 and shows as 0x309.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
// The top bit marks a fire point as a firing frame, and the low bits then choose a row of the weak
// point's boxes, so FIRING | 2 means box row 2. A watching frame holds the address EYE instead,
// whose top bit is clear.
constexpr uint32_t FIRING = 0x80000000;

// The group numbers matter for timing, because the frame loop below visits groups in rising order.
// The weak point in group 9 runs after its cannon in group 7 in the same pass, while a shell the
// cannon puts in group 3 waits for the next pass.
constexpr uint32_t CANNON = obj_addr(7, 0), WEAK = obj_addr(9, 0), SHELL_OBJ = obj_addr(3, 0);
constexpr uint32_t EVENT = 0x40C2C4, EVENT_REC = EVENT + 2;

// The speed is sign-extended first and then multiplied as unsigned, so the product wraps to 32
// bits without signed overflow. A caller passes the heading itself for the x velocity and the
// heading plus 90 for y, both out of the same table.
constexpr uint32_t velocity_of(int16_t speed, uint32_t entry) {
    return uint32_t(int32_t(speed)) * uint32_t(motion_step_entry(entry));
}

// What differs between the two cannon types, so that one test body can run for both. The dx and dy
// fields are expected pixel offsets from the cannon's position, heading is in whole degrees, and
// wp_return is the return address the weak point's collision call leaves on the stack.
struct Kind {
    bool upward;
    uint32_t main, wp_start, wp, rec, muzzle, wp_rec, boxes;
    int16_t shell_dx, shell_dy;
    uint16_t heading;
    int16_t blast_dy, caught_dy;
    uint32_t wp_return;
};
constexpr Kind K58{true, MAIN58, WP_START58, WP58, REC58, MUZZLE58, WP_REC58, BOXES58, 25, 40, 74, 40, 8, 0x10C1F8};
constexpr Kind K59{false, MAIN59, WP_START59, WP59, REC59, MUZZLE59, WP_REC59, BOXES59, 25, 7, 288, 7, -8, 0x10C898};

// Builds a small ROM and RAM image in which every value a row reads is chosen by the test.
// Neighbouring records and table rows get different values, so that reading the wrong one changes
// a result.
class Cannons : public GroundTest {
protected:
    Cannons() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), uint16_t(0x300 + i));
        put_tile_frame(hm, CAUGHT_FRAME, 0x3FF);
        // Only the cannons' rank table gives a chance; the other one would never fire.
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(256); });
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(0x8000); });
        // Entry i holds i + 1, so the speed shows which entry was read. The shell test divides the
        // rank byte by 8: rank 77 gives entry 9, which holds 10.
        rom_words(hm, ROM_RANK_SPEED, 32, [](uint32_t i) { return uint16_t(i + 1); });
        put_mover(hm, REC58, {.hp = 6, .aim_min = 10, .aim_max = 300, .fire_delay = 0x0107});
        put_mover(hm, REC59, {.hp = 7, .aim_min = 10, .aim_max = 300, .fire_delay = 0x0109});
        // The delay of 2 here differs from the 7 and 9 of the two cannon records, so a counter of
        // 2 after a shot proves that the firing window's record was used.
        put_mover(hm, FIRE_WINDOW, {.aim_min = 10, .aim_max = 300, .fire_delay = 0x0102});
        // The low word of box_x is the right edge, so the start test expects 2 for this record and
        // 6 for the next one.
        put_mover(hm, WP_REC58, {.hp = 1, .box_x = 0x00010002, .box_y = 0x00030004});
        put_mover(hm, WP_REC59, {.hp = 2, .box_x = 0x00050006, .box_y = 0x00070008});
        put_mover(hm, SHELL_REC, {.hp = 1, .attack = 2});
        put_behaviour(hm, SHELL_ANIM, {{5, 0x0011, frame(9), 0}}, 0);
        // The idle animations carry only the watching fire point, so a cannon that stays in its
        // watching state has no firing frame to shoot on.
        for (const uint32_t a : {IDLE_ANIM58, IDLE_ANIM59}) put_behaviour(hm, a, {{4, 0x0001, frame(0), EYE}}, 0);
        // Attack: one watching frame, then a firing frame held for 8 frames showing box row 2.
        put_behaviour(hm, ATTACK58, {{1, 0x0002, frame(1), EYE}, {8, 0x0003, frame(2), FIRING | 2}}, 0);
        put_behaviour(hm, ATTACK59, {{1, 0x0004, frame(3), EYE}, {8, 0x0005, frame(4), FIRING | 1}}, 0);
        // The muzzle is a pair of signed words, x and then y. The two types get opposite signs,
        // (4, -6) and (-4, 6), so an offset taken from the other type moves the shell the wrong
        // way.
        hm.poke_rom16(MUZZLE58, 4);
        hm.poke_rom16(MUZZLE58 + 2, uint16_t(-6));
        hm.poke_rom16(MUZZLE59, uint16_t(-4));
        hm.poke_rom16(MUZZLE59 + 2, 6);
        // Each box word encodes its type, row and place. For example 0x223 is type 59, row 2, word
        // 3, so a single value shows whether the right row was copied.
        for (uint32_t i = 0; i < 3; i++)
            for (uint32_t w = 0; w < 4; w++) {
                hm.poke_rom16(BOXES58 + 8 * i + 2 * w, uint16_t(0x100 + 0x10 * i + w));
                hm.poke_rom16(BOXES59 + 8 * i + 2 * w, uint16_t(0x200 + 0x10 * i + w));
            }
        clear_terrain(hm);
        // Velocities are 16.16 fixed point: the scroll takes one pixel off x and half a pixel off
        // y in each pass. Tests that need exact positions set both to zero, and the others count
        // the shift in their expected values.
        hm.put32(RAM_SCROLL_VEL, 0x00010000);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
        // A draw of 0 lies below the chance of 256, so a watching cannon with a player in play
        // goes over to its attack at the first attempt.
        hm.put16(RAM_RNG3_SEED, seed_drawing(0));
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150));
        // Lives of -1 put a player out of play. A player with 0 lives still counts as a target,
        // which the tie and watch tests depend on.
        put_player(hm, 1, PlayerRec{}.lives(-1));
    }
    // A cannon of `k` in `state` at pixel (x, y) world and drawn, with its weak point.
    void cannon(const Kind& k, uint8_t state, int16_t x = 200, int16_t y = 100, int32_t hp = fix(3)) {
        // State 1 is dormant and gets flag 0x80, while the other states get 0x10. State 3 starts
        // 12 bytes into the attack, on its second entry, but the fire point is still EYE, so a
        // test that wants a shot must write a firing value at offset 104 itself. Both types borrow
        // type 58's animations here.
        put_obj(hm, 7, 0, GameObj{}.handler(k.main).timer_byte(state).flags(state == 1 ? 0x80 : 0x10)
                              .pos_x(fix(x)).pos_y(fix(y)).x(fix(x)).y(fix(y)).hp(hp).frame(frame(0))
                              .behaviour(state == 3 ? ATTACK58 + 12 : IDLE_ANIM58).behaviour_timer(5)
                              .fire_point(EYE).colour(0x44).base_colour(0x21).aux(0).hit_by(0));
        // The weak point starts at (1, 2), far from its cannon, so that a test can tell whether it
        // followed or was left where it was.
        put_obj(hm, 9, 0, GameObj{}.handler(k.wp).parent(CANNON).hp(fix(1)).x(fix(1)).y(fix(2)).hit_by(0));
    }
    GameObj at(uint32_t a) const { return obj(a); }
    void free_all() { pool_all_free(hm); }
    // One pass of the object loop over the cannons' register rows (and the
    // dispatcher's and dying states' object rows); false when a row declined.
    bool run_cannon_frame(const std::set<uint32_t>& fn_rows) {
        // The sprite pointer and both collision lists start afresh in each pass, since the rows
        // append to them and would otherwise pile up entries from one pass to the next.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        bool clean = true;
        for (uint32_t g = 0; g < 12; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
                // Whether a slot is free is asked when the loop reaches it, not before the pass.
                // An object created in a later group therefore runs in the same pass, and one
                // created in an earlier group runs in the next.
                if (obj_is_free(hm, g, s)) continue;
                const uint32_t a = obj_addr(g, s), state = hm.ram32(a);
                // The row is run before its result is folded in with &=, so a decline does not
                // stop the objects after it. An object in a state outside the set and the dying
                // states is passed over without making the result false.
                if (fn_rows.count(state)) clean &= !run_fn(state, a).declined();
                else if (state == OBJ_DYING1 || state == OBJ_DYING2 || state == OBJ_DYING3)
                    clean &= !run_obj(state, a).declined();
            }
        return clean;
    }
};

TEST_F(Cannons, RowsAreRegisterRowsOfTheSubsystemAndAllButTheShellVerifyTheirResults) {
    expect_fn_rows({MAIN58, WP_START58, WP58, SHELL_START, CANNON_STATE_SHELL_MAIN, MAIN59, WP_START59, WP59}, 9);
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    for (const native_entry_t& e : t->rows) {
        // The address range takes in both cannon files. 0x10C734 is the address of type 59's
        // record, so that entry is left out of the mask check.
        if (e.addr < MAIN58 || e.addr > WP59 || e.addr == 0x10C734) continue;
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++) {
            // For the rows checked here the masks at 0, 1, 8 and 9 must be all ones and the rest
            // zero. The shell's main row must have every mask zero.
            const bool compared = e.addr != CANNON_STATE_SHELL_MAIN && (m == 0 || m == 1 || m == 8 || m == 9);
            EXPECT_EQ(e.mask[m], compared ? 0xFFFFFFFFu : 0u) << hex(e.addr) << " mask " << m;
        }
    }
}

TEST_F(Cannons, TheDispatcherStartsACannonThatWakesWatchesAndFiresShellsOnItsFiringFrames) {
    for (const Kind& k : {K58, K59}) {
        SCOPED_TRACE(k.upward ? "type 58" : "type 59");
        free_all();
        // The event record holds x, y, a zero byte and the type number. The type byte alone
        // decides which of the two cannons the dispatcher starts.
        hm.put16(EVENT_REC, 200);
        hm.put16(EVENT_REC + 2, 120);
        hm.put8(EVENT_REC + 4, 0);
        hm.put8(EVENT_REC + 5, k.upward ? 58 : 59);
        hm.put32(RAM_PF1_SCROLL_X, 0);
        hm.put32(RAM_PF1_SCROLL_Y, 0);
        // The object stands in the cannon's own slot, and the dispatcher turns it into the cannon
        // in place. The weak point is a second object, which must appear in group 9, slot 0.
        put_obj(hm, 7, 0, GameObj{}.handler(DISP_STATE).parent(EVENT_REC).param(EVENT_REC));
        ASSERT_TRUE(run_obj(DISP_STATE, CANNON).done());
        ASSERT_EQ(at(CANNON).handler(), k.main);
        ASSERT_EQ(live(9, k.wp_start), std::vector<uint32_t>{WEAK});
        EXPECT_EQ(sub(at(CANNON)), 1);
        EXPECT_EQ(at(CANNON).flags() & 0x80, 0x80);

        const std::set<uint32_t> states{k.main, k.wp_start, k.wp, SHELL_START, CANNON_STATE_SHELL_MAIN};
        std::vector<int> shells_at;
        std::vector<uint8_t> seen;
        for (int n = 1; n <= 16; n++) {
            // Both shell states are counted, because a shell leaves its start state in the pass
            // after it was fired. Counting start states alone would not show whether the total had
            // grown.
            const size_t before = live(3, SHELL_START).size() + live(3, CANNON_STATE_SHELL_MAIN).size();
            ASSERT_TRUE(run_cannon_frame(states)) << n;
            seen.push_back(sub(at(CANNON)));
            const std::vector<uint32_t> fresh = live(3, SHELL_START);
            if (fresh.size() + live(3, CANNON_STATE_SHELL_MAIN).size() > before) {
                shells_at.push_back(n);
                // Group 3 is visited before the cannon in group 7, so older shells have already
                // left the start state and the one still in it was fired in this pass.
                ASSERT_EQ(fresh.size(), 1u);
                const GameObj s = at(fresh[0]);
                EXPECT_EQ(s.pixel_x(), at(CANNON).pixel_x() + k.shell_dx) << n;
                EXPECT_EQ(s.pixel_y(), at(CANNON).pixel_y() + k.shell_dy) << n;
                // The heading is kept as 16.16 degrees, so the whole degrees are in the high word.
                EXPECT_EQ(uint16_t(s.heading() >> 16), k.heading);
            }
        }
        // Woken on frame 1, the attack starts on frame 2 and steps past its
        // one-frame opening at once; its firing frame is read on frames 3-10
        // and 12-19: a shell at once, then one every other frame as the fire
        // window's delay of 2 runs out.
        EXPECT_EQ(seen[0], 2);
        EXPECT_EQ(seen[1], 3);
        EXPECT_EQ(at(CANNON).coll_flags() & 0x02, 0);
        // The shot due on frame 11 is missing because the attack begins again there with its
        // one-frame watching entry. The next firing frame is 12, and the rhythm of two goes on
        // from it up to the end of the loop at 16.
        EXPECT_EQ(shells_at, (std::vector<int>{3, 5, 7, 9, 12, 14, 16}));
    }
}

TEST_F(Cannons, EachFileBreaksATieOfBothPlayersInsideTheWindowItsOwnWay) {
    // Player 1 is 100 across and 10 down, player 2 50 across and 40 down: the
    // smaller axis distance picks player 1, the larger picks player 2. The
    // cannons' aim copy measures the angle of (dy, dx).
    const int16_t x = 200, y = 100;
    // The scroll would move the cannon before it aims and change the distances that this tie
    // depends on.
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    // The 23 and 15 are the offset from a player's position to the point aimed at. Player 1 stands
    // at x 77, and 77 + 23 = 100 is 100 pixels left of the cannon at 200.
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(int16_t(x - 100 - 23)).pixel_y(int16_t(y - 10 - 15)));
    put_player(hm, 1, PlayerRec{}.lives(0).pixel_x(int16_t(x - 50 - 23)).pixel_y(int16_t(y - 40 - 15)));
    const uint16_t to_p1 = uint16_t(Angle360(&ctx, 10, 100)), to_p2 = uint16_t(Angle360(&ctx, 40, 50));
    ASSERT_NE(to_p1, to_p2);
    // If the tables gave the same angle with the arguments swapped, the test could not notice a
    // row that mixed up dy and dx, so this is checked before any cannon runs.
    ASSERT_NE(to_p1, uint16_t(Angle360(&ctx, 100, 10))) << "the angle tables must tell dx from dy";
    ASSERT_NE(to_p2, uint16_t(Angle360(&ctx, 50, 40)));
    for (const Kind& k : {K58, K59}) {
        SCOPED_TRACE(k.upward ? "type 58" : "type 59");
        cannon(k, 2, x, y);
        hm.put16(RAM_RNG3_SEED, seed_drawing(99));
        const RowResult r = run_fn(k.main, CANNON);
        ASSERT_TRUE(r.done());
        // The aimed angle is left in the speed field. Type 58 compares the smaller distances, 10
        // against 40, and takes player 1. Type 59 compares the larger ones, 100 against 50, and
        // takes player 2.
        EXPECT_EQ(uint16_t(at(CANNON).speed()), k.upward ? to_p1 : to_p2);
        EXPECT_EQ(sub(at(CANNON)), 3);
        // An animation entry is 12 bytes long, and the pointer already stands past the first one
        // as soon as that entry is shown.
        EXPECT_EQ(at(CANNON).behaviour(), (k.upward ? ATTACK58 : ATTACK59) + 12) << "the attack's first frame shown";
    }
}

TEST_F(Cannons, TheWatchGivesTheAttackOnlyOnADrawBelowTheChanceAndNeverWithoutPlayers) {
    struct Case {
        const char* what;
        int16_t p1_lives, p2_lives;
        uint8_t draw;
        uint8_t state;
        bool draws;
    };
    // The chance: bias 0 plus the rank word 100 (rank byte 0).
    hm.poke_rom16(ROM_AIM_FIRE_CHANCE, 100);
    // The draw must be strictly below the chance: 99 attacks and 100 does not. With nobody in play
    // no number may be drawn at all, since an extra draw would shift the sequence for everything
    // that draws later.
    const Case cases[] = {
        {"a player and a low draw", 2, -1, 99, 3, true},
        {"a player and a draw at the chance", 2, -1, 100, 2, true},
        {"player 2 alone", -1, 0, 0, 3, true},
        {"nobody in play", -1, -1, 0, 2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_player(hm, 0, PlayerRec{}.lives(k.p1_lives).pixel_x(60).pixel_y(60));
        put_player(hm, 1, PlayerRec{}.lives(k.p2_lives).pixel_x(60).pixel_y(60));
        cannon(K59, 2);
        const uint16_t seed = seed_drawing(k.draw);
        hm.put16(RAM_RNG3_SEED, seed);
        ASSERT_TRUE(run_fn(MAIN59, CANNON).done());
        EXPECT_EQ(sub(at(CANNON)), k.state);
        // The seed changes with each draw, so comparing it with the value written above shows
        // whether the row drew.
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED) != seed, k.draws);
    }
}

TEST_F(Cannons, AFiringFrameAimsFromTheMuzzleAndThenLooksFromTheEyeAgain) {
    // Without scroll the muzzle lies exactly 4 pixels from the x given in each case, which the
    // limits below need.
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(150).pixel_y(60));
    // The fire point must lie within x 40..295: the muzzle is 4 right of the
    // eye on the upward cannon, 4 left on the downward one.
    struct Case {
        Kind k;
        int16_t x;
        bool fires;
        bool group3_full = false;  // the shell then goes to group 4
        bool group4_full = false;  // no shell at all
    };
    // For type 58 the muzzle is at x + 4, so 291 gives 295 and fires, while 292 gives 296 and does
    // not. For type 59 it is at x - 4, so 299 still fires and 300 does not. The case at 296 fires
    // although the cannon's own x is past 295, which shows that the muzzle is what gets tested.
    const Case cases[] = {{K58, 291, true}, {K58, 292, false}, {K59, 299, true},      {K59, 296, true},
                          {K59, 300, false}, {K58, 200, true, true}, {K59, 200, true, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        pool_all_free(hm);
        // The handler longs of both shell groups are zeroed as well, so that no shell handler from
        // the case before remains to be counted.
        for (const uint32_t g : {3u, 4u})
            for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) hm.put32(obj_addr(g, slot), 0);
        if (k.group3_full) fill_group(3);
        if (k.group4_full) fill_group(4);
        cannon(k.k, 3, k.x, 100);
        // Replaces the watching point set by cannon() so that the row takes its firing path at
        // once.
        hm.put32(CANNON + 104, FIRING | 2);
        ASSERT_TRUE(run_fn(k.k.main, CANNON).done());
        EXPECT_EQ(live(k.group3_full ? 4 : 3, SHELL_START).size(), k.fires && !k.group4_full ? 1u : 0u);
        // The delay is loaded whenever the muzzle is inside the limits, even if both groups are
        // full and no shell could be made. A full pool therefore does not make the cannon try
        // again on the next frame.
        EXPECT_EQ(at(CANNON).aux(), k.fires ? 2 : 0);
        EXPECT_EQ(at(CANNON).fire_point(), FIRING | 2) << "the eye given back";
    }
}

TEST_F(Cannons, ADormantCannonWakesOnlyOnScreenAndAnUnknownStateIsTheDownwardFilesDecline) {
    for (const auto& [x, wakes] : {std::pair<int16_t, bool>{335 + 1, true}, {336 + 1, false}}) {
        cannon(K58, 1, x);  // the scroll takes one pixel off first
        // Waking clears the no-damage bit alone, beside the hit flag.
        hm.put8(CANNON + 52, 0x46);
        // Marks the cannon as hit while it is still dormant, so the expected flags cover a hit and
        // the waking together. In the collision flags 0x46 becomes 0x44: only bit 0x02 goes.
        hm.put8(CANNON + 53, 0x01);
        ASSERT_TRUE(run_fn(MAIN58, CANNON).done());
        EXPECT_EQ(sub(at(CANNON)), wakes ? 2 : 1) << x;
        EXPECT_EQ(at(CANNON).flags(), wakes ? 0x12 : 0x80) << x;
        EXPECT_EQ(at(CANNON).coll_flags(), wakes ? 0x44 : 0x46) << x;
    }
    // State 4 belongs to neither file's known states. Type 59 must decline without having written
    // anything, while type 58 carries on and draws its frame.
    cannon(K59, 4);
    EXPECT_TRUE(declined_clean(run_fn(MAIN59, CANNON)));
    cannon(K58, 4);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    const RowResult r = run_fn(MAIN58, CANNON);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x300}) << "drawn as in any other state";
}

// Scrolled off the left edge a cannon of either kind ends quietly, state 0,
// undrawn and without an explosion; a pixel further right it stays.
TEST_F(Cannons, ACannonScrolledOffScreenEndsWithoutAnExplosion) {
    for (const Kind& k : {K58, K59}) {
        // After the scroll takes its pixel, -64 becomes -65 and the cannon ends, while -63 becomes
        // -64 and it stays. The limit is thus tested on both sides.
        for (const auto& [x, ends] : {std::pair<int16_t, bool>{-64, true}, {-63, false}}) {
            SCOPED_TRACE(std::string(k.upward ? "58 at " : "59 at ") + std::to_string(x));
            free_all();
            cannon(k, 2, x);  // the scroll takes one pixel off first
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            ASSERT_TRUE(run_fn(k.main, CANNON).done());
            EXPECT_EQ(at(CANNON).handler(), ends ? OBJ_DYING1 : k.main);
            // State 0 is also the signal to the weak point, which ends itself when it finds its
            // cannon in that state.
            EXPECT_EQ(sub(at(CANNON)), ends ? 0 : 2);
            EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), ends ? 0u : 1u);
            EXPECT_TRUE(live(3, EXPL_STATE_SMALL_BURST_SCROLLED).empty());
        }
    }
}

TEST_F(Cannons, DrawRegistersAreThoseOfTheSpriteDraw) {
    // Unhit, each type puts its base colour back.
    put_player(hm, 0, PlayerRec{}.lives(-1));
    for (const Kind& k : {K58, K59}) {
        cannon(k, 2);
        ASSERT_TRUE(run_fn(k.main, CANNON).done());
        // The cannon was set up with colour 0x44, so reading 0x21 shows that the base colour was
        // written back and not merely left alone.
        EXPECT_EQ(at(CANNON).colour(), 0x21) << (k.upward ? "type 58" : "type 59");
    }
    cannon(K58, 2);
    hm.put8(CANNON + 28, 0x4C);
    put_player(hm, 0, PlayerRec{}.lives(-1));
    native_regs_t in;
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    const RowResult r = run_fn(MAIN58, CANNON, &in);
    ASSERT_TRUE(r.done());
    // One drawn tile takes 16 bytes of the sprite list, and a1 is left just behind it.
    EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
    EXPECT_EQ(r.regs.d[0] >> 16, uint32_t(199)) << "x word after the scroll";
    EXPECT_EQ(r.regs.d[1], (in.d[1] & 0xFFFF0000) | 0x4C00) << "the flip byte and not its neighbour";
    // A frame of several tiles leaves other register values than a single tile. Here the low words
    // of d0 and d1 both end at 0xFFFF, which is where a 68000 DBRA loop leaves its counter.
    put_grid_frame(hm, FRAMES + 0x400, 3, 2, 0x700);
    cannon(K58, 2);
    hm.put32(CANNON + 16, FRAMES + 0x400);
    const RowResult g = run_fn(MAIN58, CANNON);
    EXPECT_EQ(g.regs.d[0], 0x0000FFFFu);
    EXPECT_EQ(g.regs.d[1], 0x0002FFFFu);
}

TEST_F(Cannons, EndsPayByTypeAndLeaveTheExplosionInTheirRegisters) {
    struct Case {
        const char* what;
        Kind k;
        bool destroyed, full;
        int scorer;  // the player credited: 0 the hitter, 1 the scoring player, -1 none
        bool group3_full = false;
    };
    // Type 58 pays the scoring player and type 59 the player who made the hit. A cannon that is
    // cleared pays nobody. If group 3 is full the explosion goes to group 4, and if both are full
    // the points are still paid.
    const Case cases[] = {
        {"58 destroyed", K58, true, false, 1},   {"59 destroyed", K59, true, false, 0},
        {"58 cleared", K58, false, false, -1},   {"59 cleared", K59, false, false, -1},
        {"58, no explosion record", K58, true, true, 1},
        {"58 destroyed, group 3 full", K58, true, false, 1, true},
        {"59 destroyed, group 3 full", K59, true, false, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        free_all();
        put_player(hm, 0, PlayerRec{}.lives(2).score(1000));
        put_player(hm, 1, PlayerRec{}.lives(2).score(5000));
        // The scoring player is player 2 while the hitter below is player 1, and their scores
        // start apart, so the 300 points show which rule was followed.
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        cannon(k.k, 3, 200, 100, k.destroyed ? 0 : fix(1));
        hm.put8(CANNON + 35, 0x40);  // a countdown under way, in the byte before the hit points
        hm.put8(CANNON + 53, 2);
        hm.put32(CANNON + 54, PLAYER_RECS[0]);
        hm.put8(RAM_GAME_FLAGS, k.destroyed ? 0 : 0x20);
        if (k.full) fill_group(3), fill_group(4);
        if (k.group3_full) fill_group(3);
        const uint32_t group = k.group3_full ? 4 : 3;
        // The words at 88 and 96 of the slot the explosion will take are filled first, so that
        // finding zero there later proves they were written.
        hm.put16(obj_addr(group, 0) + 88, 0x5555);
        hm.put16(obj_addr(group, 0) + 96, 0x5555);
        native_regs_t in;
        const RowResult r = run_fn(k.k.main, CANNON, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(at(CANNON).handler(), OBJ_DYING1);
        EXPECT_EQ(sub(at(CANNON)), 0);
        EXPECT_EQ(score(0), k.scorer == 0 ? 1300u : 1000u);
        EXPECT_EQ(score(1), k.scorer == 1 ? 5300u : 5000u);
        if (k.full) {
            // With no free record d0 holds the "none" value, and a1 is not replaced by an
            // explosion's address.
            EXPECT_EQ(r.regs.d[0], OBJ_NONE);
            EXPECT_EQ(r.regs.a[1], PLAYER_RECS[1]) << "the scoring player the points went to";
            continue;
        }
        const std::vector<uint32_t> blasts = live(group, EXPL_STATE_SMALL_BURST_SCROLLED);
        ASSERT_EQ(blasts.size(), 1u);
        EXPECT_EQ(r.regs.d[0], blasts[0]);
        EXPECT_EQ(r.regs.a[1], blasts[0]);
        EXPECT_EQ(at(blasts[0]).pixel_x(), 200 + 24);
        EXPECT_EQ(at(blasts[0]).pixel_y(), 100 + k.k.blast_dy);
        EXPECT_EQ(hm.ram16(blasts[0] + 88), 0);
        EXPECT_EQ(hm.ram16(blasts[0] + 96), 0);
    }
}

TEST_F(Cannons, TheVortexTakesACannonForThreeHundredPoints) {
    for (const Kind& k : {K58, K59}) {
        SCOPED_TRACE(k.upward ? "type 58" : "type 59");
        put_player(hm, 1, PlayerRec{}.lives(2).score(5000));
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
        cannon(k, 3, 100, 100);
        // Inside the vortex's radius the pull lets go at once: what is left is
        // the caught position moved to the centre of the unzoomed 16-pixel tile.
        hm.put16(RAM_VORTEX_RADIUS, 0x7FFF);
        hm.put8(CANNON + 30, 0);
        hm.put8(CANNON + 31, 0);
        native_regs_t in;
        const RowResult r = run_fn(k.main, CANNON, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(1), 5300u);
        EXPECT_EQ(sub(at(CANNON)), 0);
        EXPECT_EQ(at(CANNON).frame(), CAUGHT_FRAME);
        EXPECT_EQ(at(CANNON).colour(), 0x21);
        EXPECT_EQ(hm.ram8(CANNON + 52), 0xFF) << "pulled in";
        // The cannon at 100 is moved by -3 to the caught position and by 8 to the tile's centre,
        // giving 105. In y type 58 ends at 100 + 8 + 8 = 116 and type 59 at 100 - 8 + 8 = 100.
        EXPECT_EQ(at(CANNON).pixel_x(), 100 - 3 + 8);
        EXPECT_EQ(at(CANNON).pixel_y(), 100 + k.caught_dy + 8);
        // The two files leave different registers behind here: type 58 leaves the points in d0 and
        // the paid player in a1, while type 59 returns both as they were on entry.
        EXPECT_EQ(r.regs.d[0], k.upward ? 300u : in.d[0]);
        EXPECT_EQ(r.regs.a[1], k.upward ? PLAYER_RECS[1] : in.a[1]);
        hm.put8(RAM_BOMB_STATE, 0);
    }
}

TEST_F(Cannons, TheWeakPointFollowsItsCannonTakesItsBoxAndPassesItsHitsOn) {
    struct Case {
        const char* what;
        Kind k;
        uint8_t parent_state;
        bool registers;  // joins the hazard list and follows
        bool box;
        int32_t parent_hp = fix(3);
    };
    // The weak point joins the hazard list only if its cannon is awake and has more than 0 hit
    // points, and it takes a new box only on a firing frame of the attack. Hit points of 1 are the
    // smallest 16.16 fraction and still count as alive.
    const Case cases[] = {
        {"58 dormant", K58, 1, false, false},   {"58 watching", K58, 2, true, false},
        {"58 attacking", K58, 3, true, true},   {"59 attacking", K59, 3, true, true},
        {"59 attacking, its cannon at 0 hit points", K59, 3, false, false, 0},
        {"58 attacking, its cannon below 0", K58, 3, false, false, -fix(2)},
        {"58 attacking, its cannon on a last fraction of a hit point", K58, 3, true, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        cannon(k.k, k.parent_state, 180, 90, k.parent_hp);
        hm.put32(CANNON + 104, FIRING | 2);
        put_coll_list(hm, COLL_HAZARDS, {});
        // The weak point is copied before the run, so that the cases without a box can check that
        // the old edges are untouched.
        const GameObj before = at(WEAK);
        native_regs_t in;
        const RowResult r = run_fn(k.k.wp, WEAK, &in);
        ASSERT_TRUE(r.done());
        // The low byte of d0 holds the last thing looked up: the box row if one was chosen,
        // otherwise the cannon's state.
        EXPECT_EQ(r.regs.d[0] & 0xFF, k.box ? 2u : k.parent_state);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), k.registers ? std::vector<uint32_t>{WEAK} : std::vector<uint32_t>{});
        EXPECT_EQ(at(WEAK).pixel_x(), k.registers ? 180 : 1);
        EXPECT_EQ(at(WEAK).pixel_y(), k.registers ? 90 : 2);
        // After joining the list, a1 points just behind the single 4-byte entry. If the weak point
        // left early, a1 still holds its cannon's address.
        EXPECT_EQ(r.regs.a[1], k.registers ? COLL_HAZARDS.start + 4 : CANNON);
        const uint16_t base = k.k.upward ? 0x120 : 0x220;
        EXPECT_EQ(uint16_t(at(WEAK).box_left()), k.box ? base : uint16_t(before.box_left()));
        EXPECT_EQ(uint16_t(at(WEAK).box_bottom()), k.box ? base + 3 : uint16_t(before.box_bottom()));
        if (k.box) {
            // Row 2 starts 16 bytes into the table, and a2 stops at the row's fourth word, 6 bytes
            // further on.
            EXPECT_EQ(r.regs.a[2], k.k.boxes + 8 * 2 + 6);
        }
        if (k.registers) {
            EXPECT_EQ(hm.ram32(STACK_TOP - 8), k.k.wp_return) << "the return address of the collision call";
        }
    }
    cannon(K58, 0);
    ASSERT_TRUE(run_fn(WP58, WEAK).done());
    EXPECT_EQ(at(WEAK).handler(), OBJ_DYING1) << "ends with its cannon";
}

TEST_F(Cannons, KillingTheWeakPointKillsTheCannonForTheWeakPointsHitter) {
    // Either file's weak point at 0 or below kills; a last fraction of a hit
    // point only passes the hit on.
    for (const Kind& k : {K58, K59})
        for (const int32_t hp : {0, -fix(2), 1}) {
            SCOPED_TRACE(testing::Message() << (k.upward ? "58" : "59") << " weak point at " << hp);
            free_all();
            put_player(hm, 0, PlayerRec{}.lives(2).score(0));
            hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[0]);
            cannon(k, 3);
            // Replaces the weak point made by cannon() with one that was hit by player 1 and has
            // the hit points under test.
            put_obj(hm, 9, 0, GameObj{}.handler(k.wp).parent(CANNON).hp(hp).hit_by(2).hit_partner(PLAYER_RECS[0]));
            ASSERT_TRUE(run_fn(k.wp, WEAK).done());
            const bool kills = hp <= 0;
            // A weak point that was shot down is refilled to 5 hit points. The kill is carried by
            // the cannon's hit points going to 0, and the weak point itself lives on until it sees
            // its cannon end.
            EXPECT_EQ(at(WEAK).hp(), kills ? fix(5) : hp);
            EXPECT_EQ(at(WEAK).hit_by(), 0);
            EXPECT_EQ(at(CANNON).hp(), kills ? 0 : fix(3));
            EXPECT_EQ(at(CANNON).hit_by(), 2);
            EXPECT_EQ(at(CANNON).hit_partner(), PLAYER_RECS[0]);
            if (!kills) continue;
            // The order of these runs matters. The weak point hands over the hit, the cannon's own
            // row then pays the 300 points and goes to state 0, and only after that does the weak
            // point find a reason to end.
            ASSERT_TRUE(run_fn(k.main, CANNON).done());
            EXPECT_EQ(score(0), 300u);
            ASSERT_TRUE(run_fn(k.wp, WEAK).done());
            EXPECT_EQ(at(WEAK).handler(), OBJ_DYING1);
        }

    // A cannon already hit this frame keeps its own hitter.
    cannon(K59, 3);
    // With a hit already recorded on the cannon, the weak point must leave both objects alone: the
    // cannon keeps its 3 hit points, and the weak point's own hit stays recorded instead of being
    // cleared.
    hm.put8(CANNON + 53, 1);
    put_obj(hm, 9, 0, GameObj{}.handler(WP59).parent(CANNON).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
    ASSERT_TRUE(run_fn(WP59, WEAK).done());
    EXPECT_EQ(at(CANNON).hp(), fix(3));
    EXPECT_EQ(at(WEAK).hit_by(), 2);
}

TEST_F(Cannons, TheWeakPointStartsFromItsRecord) {
    for (const Kind& k : {K58, K59}) {
        put_obj(hm, 9, 0, GameObj{}.handler(k.wp_start).parent(CANNON).coll_flags(0x06).x(fix(7)).y(fix(8)));
        const RowResult r = run_fn(k.wp_start, WEAK);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(at(WEAK).handler(), k.wp);
        EXPECT_EQ(at(WEAK).hp(), fix(k.upward ? 1 : 2));
        EXPECT_EQ(at(WEAK).coll_flags(), 0);
        EXPECT_EQ(at(WEAK).box_right(), k.upward ? 2 : 6);
        // a1 ends 28 bytes past the start of the weak point's record: 0x10C222 + 0x1C = 0x10C23E
        // for type 58.
        EXPECT_EQ(r.regs.a[1], k.upward ? 0x10C23Eu : 0x10C8DEu);
    }
}

// ---- shells -------------------------------------------------------------------------

TEST_F(Cannons, AShellSpreadsAroundItsHeadingAtARankedSpeed) {
    // Seed 0x133C draws 0x60, 0xE0 and 0x64: each with the bit above its mask set.
    for (const auto& [rank, first_seed] : {std::pair<uint8_t, uint16_t>{0, 0x1234}, {77, 0x1234}, {77, 0x133C}}) {
        SCOPED_TRACE(std::to_string(rank) + " " + hex(first_seed));
        hm.put8(RAM_RANK_BYTE, rank);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // The collision flags start at 0x0B so that the later 0x04 shows old bits being cleared as
        // well as the new one being set.
        put_obj(hm, 3, 0, GameObj{}.handler(SHELL_START).x(fix(100)).y(fix(60)).coll_flags(0x0B).heading(74 << 16));
        uint16_t seed = first_seed;
        hm.put16(RAM_RNG3_SEED, seed);
        // Each byte_draw moves the seed on, so the order of the three draws is part of what is
        // tested. The first gives -32 to 31 and the second -16 to 15. With seed 0x133C, 0x60 gives
        // 0 and 0xE0 gives -16, so the heading is 74 - 16 = 58.
        const int16_t spread = int16_t((byte_draw(seed) & 0x3F) - 32), fine = int16_t((byte_draw(seed) & 0x1F) - 16);
        // The ranked base plus 0 to 3 plus 18: rank 0 gives 19 to 22 and rank 77 gives 28 to 31.
        // The draw of 0x64 has its low two bits clear, so that case flies at 28.
        const int16_t speed = int16_t(rank / 8 + 1 + (byte_draw(seed) & 3) + 18);
        const uint16_t heading = uint16_t(74 + spread + fine);
        const RowResult r = run_fn(SHELL_START, SHELL_OBJ);
        ASSERT_TRUE(r.done());
        const GameObj s = at(SHELL_OBJ);
        EXPECT_EQ(s.handler(), CANNON_STATE_SHELL_MAIN);
        EXPECT_EQ(uint16_t(s.heading() >> 16), heading);
        EXPECT_EQ(s.move_speed() >> 16, speed);
        EXPECT_EQ(uint32_t(s.world_x()), velocity_of(speed, heading));
        EXPECT_EQ(uint32_t(s.world_y()), velocity_of(speed, heading + 90u));
        // The start point is moved by (-15, -16), and the scroll is applied in the same pass, so x
        // is 100 - 15 - 1 = 84, the value also expected in d0 below.
        EXPECT_EQ(s.x(), fix(100 - 15) - 0x10000);
        EXPECT_EQ(s.pos_y(), fix(60 - 16) - 0x8000);
        EXPECT_EQ(s.y(), s.pos_y());
        EXPECT_EQ(s.coll_flags(), 0x04);
        EXPECT_EQ(s.flags(), 0x10) << "the record set-up clears the flags, then bit 4 alone is set";
        // The shell starts with a count of 5 that has to run out before it tests the terrain for a
        // bounce.
        EXPECT_EQ(s.aux(), 5);
        EXPECT_EQ(s.hp(), fix(1));
        EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
        EXPECT_EQ(r.regs.d[0] >> 16, uint32_t(84));
    }
}

// Adds a shell that is already in flight to the cannon fixture, so that bounces and ends can be
// tested without firing one first.
class Shells : public Cannons {
protected:
    // A shell in flight at pixel (x, y) with heading h, speed 3, still.
    void shell(int16_t x, int16_t y, int16_t h, uint8_t delay = 0, int32_t hp = fix(1)) {
        // The velocity is zero although the speed is 3. The shell thus stays on its pixel, and a
        // velocity that is no longer zero shows that a bounce worked it out anew, even if the
        // heading came out the same.
        put_obj(hm, 3, 0, GameObj{}.handler(CANNON_STATE_SHELL_MAIN).pos_x(fix(x)).pos_y(fix(y)).x(fix(x)).y(fix(y)).heading(int32_t(uint32_t(uint16_t(h)) << 16))
                              .move_speed(3 << 16).aux(delay).hp(hp).frame(frame(9)).behaviour(SHELL_ANIM).behaviour_timer(5)
                              .flags(0x10).base_colour(0x12).colour(0x40).world_x(0).world_y(0));
    }
};

// A frame too large for the sprite list is the one thing that declines the
// cannons' and shells' draws (besides the downward file's unknown states),
// with nothing written.
TEST_F(Shells, AFrameTooLargeForTheSpriteListDeclinesEachDraw) {
    const struct {
        const char* what;
        uint32_t row, obj, frame;
    } cases[] = {
        {"type 58", MAIN58, CANNON, frame(0)},
        {"type 59", MAIN59, CANNON, frame(0)},
        {"a shell starting", SHELL_START, SHELL_OBJ, frame(9)},
        {"a shell", CANNON_STATE_SHELL_MAIN, SHELL_OBJ, frame(9)},
    };
    for (const auto& k : cases) {
        // The normal frame runs first as a control: it shows that the same set-up does draw one
        // tile, so the decline afterwards can only come from the frame's size.
        for (const bool oversized : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (oversized ? " oversized" : ""));
            free_all();
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            put_coll_list(hm, COLL_TARGETS, {});
            put_coll_list(hm, COLL_HAZARDS, {});
            if (k.row == SHELL_START) put_obj(hm, 3, 0, GameObj{}.handler(SHELL_START).x(fix(100)).y(fix(60)).heading(74 << 16));
            else if (k.row == CANNON_STATE_SHELL_MAIN) shell(100, 60, 74);
            else cannon(k.row == MAIN58 ? K58 : K59, 2);
            put_player(hm, 0, PlayerRec{}.lives(-1));  // nobody to aim at: the watching frame stays
            if (oversized) hm.poke_rom32(k.frame, 0x00000003);  // a grid of 0 rows reads as 65536 of them
            const RowResult r = run_fn(k.row, k.obj);
            if (oversized) {
                EXPECT_TRUE(declined_clean(r));
                // Puts the frame back for the next case, because the two cannons share frame 0 and
                // the two shell rows share frame 9. The index is recovered from the address, 8
                // bytes to a frame.
                put_tile_frame(hm, k.frame, uint16_t(0x300 + (k.frame - FRAMES) / 8));
            } else {
                ASSERT_TRUE(r.done());
                EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
            }
        }
    }
}

TEST_F(Shells, BouncesMirrorTheHeadingOnTheEdgeItMeets) {
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    // Past the y table's last degree: the entry a heading of 360 reads.
    hm.poke_rom32(MOVE_STEP_X + 4 * 450, 0x00012345);
    struct Case {
        int16_t heading;
        int16_t tx, ty;  // terrain under this offset from the shell's pixel position
        int16_t after;
        bool bounced;
    };
    // A ceiling or floor turns heading h into 360 - h, so 100 becomes 260. A wall turns it into
    // 180 - h, with 360 added if that is negative, so 300 becomes 240. Headings 90, 180 and 270
    // can come back unchanged, and then only the velocity shows the bounce.
    const Case cases[] = {
        {0, 15, 8, 360, true},     // flat along a ceiling: reads the table's entry 360
        {100, 15, 8, 260, true},   // rising into a ceiling
        {200, 15, 24, 160, true},  // falling onto a floor
        {180, 15, 24, 180, true},  // the floor is tested from 180 on
        {179, 15, 8, 181, true},
        {100, 7, 16, 80, true},    // a wall on the left while heading 90-269
        {90, 7, 16, 90, true},
        {180, 7, 16, 0, true},     // 360 is added from 181 on
        {181, 7, 16, 359, true},
        {269, 7, 16, 271, true},   // 180 - 269 + 360
        {270, 23, 16, 270, true},  // a wall on the right from 270
        {300, 23, 16, 240, true},
        {89, 23, 16, 91, true},
        {100, 23, 16, 100, false},  // a wall behind it is not tested
        {100, 15, 24, 100, false},  // nor a floor while rising
    };
    // Each test point lies on the last pixel of its terrain cell, so that a
    // point one pixel off reads the next cell.
    const int16_t x = 96, y = 79;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.heading * 1000 + k.tx * 10 + k.ty);
        clear_terrain(hm);
        shell(x, y, k.heading);
        // From x 96 and y 79 the four test points have coordinates such as 103, 111, 87 and 95,
        // each 7 above a multiple of 8.
        put_terrain(hm, int16_t(x + k.tx), int16_t(y + k.ty));
        ASSERT_TRUE(run_fn(CANNON_STATE_SHELL_MAIN, SHELL_OBJ).done());
        const GameObj s = at(SHELL_OBJ);
        EXPECT_EQ(int16_t(uint32_t(s.heading()) >> 16), k.after);
        // The y velocity reads the entry 90 past the heading. For 360 that is entry 450, the one
        // filled in above, so it is compared with that value directly.
        const uint32_t y_entry = k.after == 360 ? 0x00012345u : uint32_t(motion_step_entry(uint16_t(k.after) + 90u));
        EXPECT_EQ(uint32_t(s.world_x()), k.bounced ? velocity_of(3, uint16_t(k.after)) : 0u);
        EXPECT_EQ(uint32_t(s.world_y()), k.bounced ? 3 * y_entry : 0u);
    }
}

TEST_F(Shells, TheFirstBounceTestWaitsForTheDelayToRunOut) {
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    // Terrain lies both above and below the shell: 100 + 15 across, and 80 + 8 or 80 + 24 down.
    // Whichever way it is heading, it has something to bounce off.
    put_terrain(hm, 115, 88);
    put_terrain(hm, 115, 104);
    shell(100, 80, 100, 3);
    std::vector<int16_t> headings;
    for (int n = 0; n < 4; n++) {
        ASSERT_TRUE(run_fn(CANNON_STATE_SHELL_MAIN, SHELL_OBJ).done());
        headings.push_back(int16_t(uint32_t(at(SHELL_OBJ).heading()) >> 16));
        // A bounce gives the shell a velocity, which would carry it away from the two terrain
        // cells in the next pass.
        hm.put32(SHELL_OBJ + 80, 0);  // keep it still
        hm.put32(SHELL_OBJ + 84, 0);
    }
    // The delay of 3 is counted down before the test, so the first bounce comes in the third pass.
    // The delay is not loaded again afterwards, and the fourth pass bounces off the floor at once,
    // from 260 back to 100.
    EXPECT_EQ(headings, (std::vector<int16_t>{100, 100, 260, 100}));
}

TEST_F(Shells, AShellFliesWithTheScrollAndEndsOffScreen) {
    shell(100, 80, 100);
    hm.put8(SHELL_OBJ + OBJ_HIT_BY, 0);
    hm.put32(SHELL_OBJ + 80, 0x00020000);
    hm.put32(SHELL_OBJ + 84, 0xFFFF0000);
    put_coll_list(hm, COLL_HAZARDS, {});
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_fn(CANNON_STATE_SHELL_MAIN, SHELL_OBJ).done());
    EXPECT_EQ(at(SHELL_OBJ).colour(), 0x12) << "unhit: its base colour";
    // The velocity of 2 less the scroll of 1 takes x from 100 to 101. In y, 80 - 1 - 0.5 gives
    // 78.5.
    EXPECT_EQ(at(SHELL_OBJ).x(), fix(101));
    EXPECT_EQ(at(SHELL_OBJ).y(), fix(79) - 0x8000);
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{SHELL_OBJ});
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x309});
    // One pixel of scroll takes this shell to -65, past the left limit, and it must end without a
    // break-up explosion.
    shell(-64, 80, 100);
    ASSERT_TRUE(run_fn(CANNON_STATE_SHELL_MAIN, SHELL_OBJ).done());
    EXPECT_EQ(at(SHELL_OBJ).handler(), OBJ_DYING1);
    EXPECT_TRUE(live(3, EXPL_STATE_BREAK_UP_SCROLLED).empty());
}

TEST_F(Shells, EndsPayTheHitterTheScoringPlayerOrNobody) {
    struct Case {
        const char* what;
        int32_t hp;
        uint8_t game_flags, bomb;
        uint32_t p1, p2;
        bool blast;
        uint32_t handler;
        bool group3_full = false;  // the explosion goes to group 4
    };
    // Shooting a shell down pays 200 to the hitter, the vortex pays 200 to the scoring player, and
    // clearing pays nothing. If the vortex and the clearing meet, the vortex's points are paid and
    // there is no explosion, but the shell ends instead of entering the vortex state.
    const Case cases[] = {
        {"destroyed", 0, 0, 0, 200, 0, true, OBJ_DYING1},
        {"destroyed, group 3 full", 0, 0, 0, 200, 0, true, OBJ_DYING1, true},
        {"cleared", fix(1), 0x20, 0, 0, 0, true, OBJ_DYING1},
        {"taken by the vortex", fix(1), 0, BOMB_VORTEX, 0, 200, false, COLL_STATE_VORTEX},
        {"taken by the vortex while clearing", fix(1), 0x20, BOMB_VORTEX, 0, 200, false, OBJ_DYING1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        free_all();
        // Scores past a word: the points go onto the whole long.
        constexpr uint32_t BASE = 0x00012345;
        put_player(hm, 0, PlayerRec{}.lives(2).score(BASE));
        put_player(hm, 1, PlayerRec{}.lives(2).score(BASE));
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        hm.put8(RAM_GAME_FLAGS, k.game_flags);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        if (k.group3_full) fill_group(3);
        shell(150, 116, 100, 0, k.hp);
        // A hit by player 1 is recorded in every case, so the cases that pay player 2 or nobody
        // show that this hitter is passed over.
        hm.put8(SHELL_OBJ + 53, 2);
        hm.put32(SHELL_OBJ + 54, PLAYER_RECS[0]);
        const RowResult r = run_fn(CANNON_STATE_SHELL_MAIN, SHELL_OBJ);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), BASE + k.p1);
        EXPECT_EQ(score(1), BASE + k.p2);
        EXPECT_EQ(at(SHELL_OBJ).handler(), k.handler);
        const std::vector<uint32_t> blasts = live(k.group3_full ? 4 : 3, EXPL_STATE_BREAK_UP_SCROLLED);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        if (k.blast) {
            EXPECT_EQ(at(blasts[0]).pixel_x(), 150 + 15);
            EXPECT_EQ(at(blasts[0]).pixel_y(), 116 + 16);
            EXPECT_EQ(r.regs.a[1], blasts[0]);
        } else {
            // Without an explosion the shell's own colour must be back at its base, not at the
            // 0x40 it was set up with.
            EXPECT_EQ(at(SHELL_OBJ).colour(), 0x12);
        }
    }
}

}  // namespace

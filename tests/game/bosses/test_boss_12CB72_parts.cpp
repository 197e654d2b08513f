// The smaller objects of the boss 0x12CB72 through their rows: the turret
// parts and their aimed spread, the weapon arm's hook, the wander object,
// the two palette cyclers, the push and the dust.
#include <vector>

#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/obj_12CB72.h"
#include "game/bosses/hand_coded_2/obj_1314C2.h"
#include "game/core/palette.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/objects_rom.h"
#include "tests/game/bosses/boss_12CB72_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// These are the handlers a turret part passes through in turn: growing to full size, firing,
// shrinking, then a freed slot. The tests read the part's handler to see which state it has
// reached, so a change of state shows one tick after the frame that caused it was run.
constexpr uint32_t GROWING = 0x13151E, FIRING = 0x13157A, SHRINKING = 0x131616;
// Each list entry takes six bytes, a count word and a frame long, and the cursor at +58 is a byte
// offset into the list. Offset 6 is therefore the second entry, which several tests below rely on
// to place a part straight on an end marker.
constexpr uint32_t OPENING_LIST = 0x131672, FIRING_LIST = 0x131698, CLOSING_LIST = 0x1316AC;

// A boss in slot 1 of group 3, the member a part hangs on in slot 2, and a part in group 4. The
// constructor sets up the first two with the frames and lists; each test then places the part
// itself, either through its start state or directly with part().
class Boss12CB72Parts : public B12CB72Test {
protected:
    static constexpr uint32_t HOST = obj_addr(3, 2);  // the member a part grows on
    static constexpr uint32_t PART = obj_addr(4, 5);
    static constexpr int16_t HOST_X = 100, HOST_Y = 60;

    // The boss starts with its colour equal to its base colour, which the part's rows read as not
    // flashing. Tests that need the flash make the two differ through flash().
    Boss12CB72Parts() {
        put_obj(hm, 3, 1, GameObj{}.handler(0x12EAD4).colour(9).base_colour(9));
        hm.put32(B12CB72_BOSS_OBJ, BOSS);
        put_obj(hm, 3, 2, GameObj{}.handler(MEMBER).pixel_x(HOST_X).pixel_y(HOST_Y));
        put_tile_frame(hm, TURRET_PART_FRAME, 0x400);
        for (uint32_t i = 0; i < 4; i++) put_tile_frame(hm, 0x1B1000 + 0x10 * i, uint16_t(0x410 + i));
        // Opening: two steps then the end marker; firing: one long step; closing: one step, end.
        put_anim_list(hm, OPENING_LIST, {{1, 0x1B1000}, {1, 0x1B1010}, {int16_t(0x8000), 0}});
        put_anim_list(hm, FIRING_LIST, {{300, 0x1B1020}, {int16_t(0x8000), 0}});
        put_anim_list(hm, CLOSING_LIST, {{1, 0x1B1030}, {int16_t(0x8000), 0}});
    }
    // Places a part directly in one state, without the random spot of the start state. The fixed
    // spot (32, 48) is what the position checks add to the member's position. A test that wants
    // another size, sub-state or cursor has to write it after this call, since the call resets
    // them all.
    void part(uint32_t state, uint32_t routine = B12CB72_TURRET_AIMED_SPREAD) {
        put_obj(hm, 4, 5, GameObj{}.handler(state).parent(HOST).param(routine).frame(TURRET_PART_FRAME).rel_x(32).rel_y(48).base_colour(0x21));
        // As the growth leaves it: full size, sub-state 0, no list run, no shot fired.
        hm.put16(PART + 30, 0);
        // The timer word serves the firing state as its sub-state: 0 runs the opening list, 1
        // fires, 2 runs the closing list.
        hm.put16(PART + 6, 0);
        hm.put16(PART + 34, 0);
        hm.put16(PART + 58, 0);
        hm.put16(PART + 62, 0);
    }
    // The row is looked up from the handler now in RAM, so repeated ticks follow the object
    // through its state changes without the test naming each state.
    RowResult tick(uint32_t obj) { return call_obj_row(hm.ram32(obj), obj, RegsAfter::kept); }
    // A frame of the part with another firing routine.
    RowResult tick(uint32_t obj, uint32_t routine) {
        hm.put32(obj + 12, routine);
        return tick(obj);
    }
    // The rows take the boss as flashing when its colour at +29 differs from its base colour at
    // +79, so both bytes are set together.
    void flash(uint8_t colour, uint8_t base) const {
        hm.put8(BOSS + 29, colour);
        hm.put8(BOSS + 79, base);
    }
};

// ---- turret part --------------------------------------------------------------------------------------

TEST_F(Boss12CB72Parts, ATurretPartTakesARandomSpotOfMultiplesOf4AndStartsSmall) {
    // The low words of the two draws are reduced modulo 45 and 48 and masked with 0x3C. Draws 44
    // and 47 both become 44, giving the spot (68, 84), the far end of the range. The last pair, 88
    // and 79, tests the modulus: 43 and 31 remain, masked to 40 and 28, giving (64, 68).
    struct Case {
        uint16_t r1, r2;
    } wanted[] = {{0, 0}, {44, 47}, {45 + 43, 48 + 31}};
    for (const Case& k : wanted) {
        // Searches for a seed whose first two draws give the wanted remainders, so the row runs
        // with its real generator and the test still knows the outcome. The order matters: the
        // first draw is for x, the second for y.
        const uint32_t seed = seed_where(2, [&](const std::vector<uint32_t>& d) {
            return (d[0] & 0xFFFF) % 45 == k.r1 % 45 && (d[1] & 0xFFFF) % 48 == k.r2 % 48;
        });
        hm.put32(RAM_RNG_SEED, seed);
        // Hit points and base colour start non-zero so that the checks for 0 below show the start
        // state really clears them.
        put_obj(hm, 4, 5, GameObj{}.handler(B12CB72_STATE_TURRET).parent(HOST).param(B12CB72_TURRET_AIMED_SPREAD).hp(7).base_colour(3));
        ASSERT_TRUE(tick(PART).done());
        EXPECT_EQ(obj(PART).rel_x(), ((k.r1 % 45) & 0x3C) + 24);
        EXPECT_EQ(obj(PART).rel_y(), ((k.r2 % 48) & 0x3C) + 40);
        EXPECT_EQ(obj(PART).frame(), TURRET_PART_FRAME);
        EXPECT_EQ(hm.ram16(PART + 30), 0xF0F0);
        EXPECT_EQ(obj(PART).base_colour(), 0);
        EXPECT_EQ(obj(PART).hp(), 0);
        EXPECT_EQ(obj(PART).handler(), GROWING);
    }
}

// The boss flashes while its colour differs from its base colour, here 6 against 9. A growing part
// copies the flash colour, while a shrinking part takes the boss's base colour when there is no
// flash. Swapping the two rules would fail all four cases.
TEST_F(Boss12CB72Parts, GrowingAndShrinkingShowTheBossFlashByOppositeRules) {
    struct Case {
        uint32_t state;
        uint8_t boss_colour, boss_base, want;
    } cases[] = {
        {GROWING, 6, 9, 6},       // flashing: the flash colour
        {GROWING, 9, 9, 0x21},    // not: its own base colour
        {SHRINKING, 6, 9, 0x21},  // flashing: its own base colour
        {SHRINKING, 9, 9, 9},     // not: the boss's base colour
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state) + " " + std::to_string(k.boss_colour));
        part(k.state);
        // A size in the middle of the range tells the offset formula apart from a constant. The
        // size byte shifted right by 5, less 8, gives -4 here, -1 at the smallest size 0xF0 and -8
        // at full size 0.
        hm.put16(PART + 30, 0x8080);
        flash(k.boss_colour, k.boss_base);
        ASSERT_TRUE(tick(PART).done());
        EXPECT_EQ(obj(PART).colour(), k.want);
        // (0x80 >> 5) - 8 = -4 from the spot on the member.
        EXPECT_EQ(obj(PART).pixel_x(), HOST_X + 32 - 4);
        EXPECT_EQ(obj(PART).pixel_y(), HOST_Y + 48 - 4);
        // The position is rebuilt from the member and this spot on each frame, so writing the
        // pixel position must leave the low word of the same long alone. Losing it would make the
        // part drift off its place on the following frame.
        EXPECT_EQ(obj(PART).rel_x(), 32) << "the spot stays in the fraction word";
    }
}

// The size runs from 0xF0 to 0 in both bytes, which at 0x10 a frame takes 15 frames; shrinking
// runs the same distance back and frees the slot on its last frame.
TEST_F(Boss12CB72Parts, ATurretGrowsFor15FramesFiresAndShrinksFor15) {
    part(GROWING);
    hm.put16(PART + 30, 0xF0F0);
    // Leftovers in the sub-state and in the count of firing frames, so that the zeros expected
    // after growth are proof of a reset. Firing depends on both starting at 0.
    hm.put16(PART + 6, 9);
    hm.put16(PART + 34, 77);
    int grow = 0;
    // The bound of 20 makes a part that never changes state fail the count below instead of
    // hanging the test.
    while (obj(PART).handler() == GROWING && grow < 20) {
        ASSERT_TRUE(tick(PART).done());
        grow++;
    }
    EXPECT_EQ(grow, 15);
    EXPECT_EQ(hm.ram16(PART + 30), 0);
    EXPECT_EQ(obj(PART).timer(), 0) << "sub-state 0";
    // The parent lies directly after the sub-state word, so a clear wider than a word would wipe
    // it, and the part would lose the member it is positioned by.
    EXPECT_EQ(obj(PART).parent(), HOST) << "the sub-state a word";
    EXPECT_EQ(hm.ram16(PART + 34), 0);

    // part() leaves the size at 0, full size, which is where the shrinking starts, so no further
    // set-up is needed.
    part(SHRINKING);
    int shrink = 0;
    while (!obj_is_free(hm, 4, 5) && shrink < 20) {
        ASSERT_TRUE(tick(PART).done());
        shrink++;
    }
    EXPECT_EQ(shrink, 15);
}

TEST_F(Boss12CB72Parts, TheEndingFreesATurretInEachOfItsStates) {
    for (uint32_t state : {GROWING, FIRING, SHRINKING}) {
        part(state, 0x131758);  // even one whose firing has no native form
        // Sub-state 1 is the one that would run the firing routine. With it set, the firing state
        // can succeed here only if the ending is checked before the routine is looked at.
        hm.put16(PART + 6, 1);
        hm.put8(RAM_HAND_BOSS.mode, ENDING);
        ASSERT_TRUE(tick(PART).done()) << hex(state);
        EXPECT_TRUE(obj_is_free(hm, 4, 5));
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
}

// A part frame the sprite list cannot take (a grid of no rows) declines the
// frame in every state that draws it.
TEST_F(Boss12CB72Parts, AFrameThatCannotBeDrawnDeclinesEveryDrawingState) {
    put_grid_frame(hm, TURRET_PART_FRAME, 0, 2, 0x400);
    for (uint32_t state : {GROWING, FIRING, SHRINKING}) {
        part(state);
        // Half size keeps the growing and the shrinking part in the middle of their run, where
        // both still have a frame to draw.
        hm.put16(PART + 30, 0x8080);
        EXPECT_TRUE(declined_clean(tick(PART))) << hex(state);
    }
}

// Follows one part through opening, firing and closing. A list of two one-frame steps takes three
// ticks, because the end marker is met on a tick of its own and that tick moves the sub-state on.
TEST_F(Boss12CB72Parts, TheFiringStateOpensFiresOnlyWithTheAimedSpreadAndCloses) {
    part(FIRING);
    ASSERT_TRUE(tick(PART).done());
    EXPECT_EQ(obj(PART).pixel_x(), HOST_X + 32 - 8);
    EXPECT_EQ(obj(PART).pixel_y(), HOST_Y + 48 - 8);
    EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    ASSERT_TRUE(tick(PART).done());
    EXPECT_EQ(obj(PART).timer(), 0);
    ASSERT_TRUE(tick(PART).done());
    EXPECT_EQ(obj(PART).timer(), 1) << "the opening list reached its end marker";
    EXPECT_EQ(hm.ram16(PART + 58), 0xFFFE);

    // A routine outside the four declines; the other three have no native
    // form yet and may decline as well, but a frame is whole either way.
    const GameObj firing = obj(PART);
    // The routine at +12 is matched by its value, and 0 matches none of them. The decline must
    // leave the object as it was, because the loop below goes on with the same part.
    EXPECT_TRUE(declined_clean(tick(PART, 0)));
    for (uint32_t routine : {0x131758u, 0x1317C4u, 0x13180Au}) {
        const RowResult r = tick(PART, routine);
        if (!r.done()) {
            EXPECT_TRUE(declined_clean(r)) << hex(routine);
        }
        // Puts the saved part back, since a routine that did complete its frame would have changed
        // it and the next one must start from the same state.
        put_obj(hm, 4, 5, firing);
    }
    hm.put32(PART + 12, B12CB72_TURRET_AIMED_SPREAD);
    // The count at +34 goes from 179 to 180 on this tick, the limit at which the sub-state becomes
    // 2. Frame 0x100 is below the interval for this rank and no multiple of it, so the closing is
    // seen without a shot mixed in.
    hm.put16(PART + 34, 179);
    hm.put16(RAM_RANK_WORD, 400);  // interval 2302: frame 0x100 does not fire
    hm.put16(RAM_GAME_FRAME, 0x100);
    ASSERT_TRUE(tick(PART).done());
    EXPECT_EQ(obj(PART).timer(), 2) << "the 180th firing frame closes it";
    EXPECT_EQ(hm.ram16(PART + 34), 180);
    EXPECT_TRUE(live(9, 2, PROJ_STATE_SLOW).empty());
    // The closing list does not reset the cursor itself, so it is set to the start here to make
    // the closing step play. The last case of this test shows what happens when it is left
    // elsewhere.
    hm.put16(PART + 58, 0);

    // The first tick shows the closing step and stays in the firing state; the second meets the
    // end marker and changes the state. The part's plain frame is put back then, so the shrinking
    // does not go on with the last frame of the closing list.
    ASSERT_TRUE(tick(PART).done());
    EXPECT_EQ(obj(PART).handler(), FIRING);
    ASSERT_TRUE(tick(PART).done());
    EXPECT_EQ(obj(PART).handler(), SHRINKING);
    EXPECT_EQ(obj(PART).frame(), TURRET_PART_FRAME);

    // A sub-state below 0, a signed word, still runs the opening list and counts up from there.
    part(FIRING);
    // Three ticks use up the opening list as before, but the end marker adds 1 to the sub-state
    // rather than setting it to 1, so -1 becomes 0 and the part stays in its opening sub-state.
    hm.put16(PART + 6, 0xFFFF);
    for (int i = 0; i < 3; i++) ASSERT_TRUE(tick(PART).done());
    EXPECT_EQ(obj(PART).timer(), 0);
    EXPECT_EQ(hm.ram16(PART + 58), 0xFFFE);
    EXPECT_EQ(obj(PART).handler(), FIRING);

    // The firing list's cursor carries over: one that lies on the closing
    // list's end marker shrinks at once.
    part(FIRING);
    hm.put16(PART + 6, 2);
    // Offset 6 is one entry into the closing list, its end marker, so the closing step is never
    // shown.
    hm.put16(PART + 58, 6);
    ASSERT_TRUE(tick(PART).done());
    EXPECT_EQ(obj(PART).handler(), SHRINKING);
}

// The interval is (384 - rank), as an unsigned word, times 2304, shifted right by 16, and a shot
// leaves when the frame number is a multiple of it. Rank 255 gives 129 x 2304 >> 16 = 4, so frame
// 8 fires and frame 9 does not. An interval of 0 has to be handled apart from the remainder and
// fires on every frame. Ranks below 24, negative ones included, use the slow shot, the others the
// medium one.
TEST_F(Boss12CB72Parts, TheSpreadFiresAtTheRanksIntervalWithTheShotOfItsRank) {
    struct Case {
        int16_t rank;
        uint16_t frame;
        uint32_t shot;  // 0: none
    } cases[] = {
        {0, 26, PROJ_STATE_SLOW}, {0, 27, 0},      {23, 24, PROJ_STATE_SLOW},  // 361 x 2304 >> 16 = 12
        {-1, 13, PROJ_STATE_SLOW},                                       // 385: every 13, a rank below 24
        {24, 24, PROJ_STATE_MEDIUM},     {255, 8, PROJ_STATE_MEDIUM},  {255, 9, 0},          // every 4
        {383, 7, PROJ_STATE_MEDIUM},                                            // 0: every frame
        {441, 2301, PROJ_STATE_MEDIUM}, {441, 2302, 0},  // past 384 it wraps: 65479 x 2304 >> 16 = 2301
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + "/" + std::to_string(k.frame));
        // Frees the shots of the previous case, which would otherwise be counted again. It also
        // frees the boss and the member, so both are placed anew before the part.
        pool_all_free(hm);
        put_obj(hm, 3, 1, GameObj{}.handler(0x12EAD4));
        put_obj(hm, 3, 2, GameObj{}.handler(MEMBER).pixel_x(HOST_X).pixel_y(HOST_Y));
        part(FIRING);
        hm.put16(PART + 6, 1);
        // The cursor rests on the firing list's end marker and the list timer holds 3, a value
        // that a restart replaces with 1. Both staying as they are therefore shows that a frame
        // without a shot leaves the list alone.
        hm.put16(PART + 58, 6);
        hm.put16(PART + 62, 3);
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put16(RAM_GAME_FRAME, k.frame);
        ASSERT_TRUE(tick(PART).done());
        const std::vector<uint32_t> slow = live(9, 2, PROJ_STATE_SLOW), fast = live(9, 2, PROJ_STATE_MEDIUM);
        EXPECT_EQ(slow.size(), k.shot == PROJ_STATE_SLOW ? 1u : 0u);
        EXPECT_EQ(fast.size(), k.shot == PROJ_STATE_MEDIUM ? 1u : 0u);
        if (k.shot) {
            // With the pool just emptied the shot takes the first slot of group 9, so its parent
            // can be read there.
            EXPECT_EQ(obj(obj_addr(9, 0)).parent(), PART);
            EXPECT_EQ(hm.ram16(PART + 58), 0) << "the firing list restarts";
            EXPECT_EQ(hm.ram16(PART + 62), 1) << "from its first frame";
        } else {
            EXPECT_EQ(hm.ram16(PART + 58), 6);
            EXPECT_EQ(hm.ram16(PART + 62), 3);
        }
    }
    // Group 9 full: the shot goes on to group 10.
    hm.put16(RAM_RANK_WORD, 383);
    // Rank 383 gives interval 0, so each tick from here on tries to fire whatever the frame
    // number. The part is the one left by the last case, still in sub-state 1.
    fill_groups(9, 1);
    ASSERT_TRUE(tick(PART).done());
    EXPECT_EQ(live(10, 1, PROJ_STATE_MEDIUM).size(), 1u);
    // Groups 9 and 10 full: the shot finds no room, and none lands in group 11.
    fill_groups(9, 2);
    ASSERT_TRUE(tick(PART).done());
    EXPECT_TRUE(live(11, 1, PROJ_STATE_MEDIUM).empty());
}

// The shot's angle is the angle to the target less 16 plus a random 0 to 31, so it lies between 16
// below and 15 above the true aim. Without a target the base is 112, which spreads the shots from
// 112 to 143 around 128, straight left.
TEST_F(Boss12CB72Parts, TheSpreadAimsAtTheTargetsBoxCentreLessSixteenOrAt112WithoutATarget) {
    hm.put16(RAM_RANK_WORD, 383);
    struct Case {
        bool target;
        uint8_t spread;
        int16_t px = 150, py = 130, left = 2, right = 20, top = 4, bottom = 16;
        int dx = 29, dy = 32;
    } cases[] = {{true, 0}, {true, 31}, {false, 5},
                 // Odd negative box sums halve downward: (-3) >> 1 is -2, aimed at (0, 4) and not (1, 5).
                 {true, 0, 134, 114, -3, 0, -3, 0, 0, 4}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_obj(hm, 3, 1, GameObj{}.handler(0x12EAD4));
        put_obj(hm, 3, 2, GameObj{}.handler(MEMBER).pixel_x(HOST_X).pixel_y(HOST_Y));
        part(FIRING);
        hm.put16(PART + 6, 1);
        // The part at (124, 100); player 0 at (150, 130) with box 2..20 x 4..16:
        // its centre (161, 140) less (124 + 8, 100 + 8) is (29, 32).
        hm.put16(PART + 20, 124);
        hm.put16(PART + 24, 100);
        // The tick rebuilds the part's position from the member, so the member has to stand where
        // that gives (124, 100) again: 124 - 32 + 8 = 100 across, and back to 100 + 32 - 8 = 124
        // for a full-size part; down, 60 + 48 - 8 = 100.
        put_obj(hm, 3, 2, GameObj{}.handler(MEMBER).pixel_x(124 - 32 + 8).pixel_y(100 - 48 + 8));
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(k.px).pixel_y(k.py).box_left(k.left).box_right(k.right).box_top(k.top).box_bottom(k.bottom));
        // A zero long means that no player is targeted; the player stays in place, so the case
        // without a target also shows that its position is not used.
        hm.put32(RAM_TARGET_PLAYER, k.target ? PLAYER_RECS[0] : 0);
        // The draw has the bit above the spread's mask set too.
        const uint32_t seed =
            seed_where(1, [&](const std::vector<uint32_t>& d) { return (d[0] & 0x3F) == (k.spread | 0x20u); });
        hm.put32(RAM_RNG_SEED, seed);
        ASSERT_TRUE(tick(PART).done());
        const uint8_t aim = k.target ? uint8_t(angle_of(k.dx, k.dy) - 16) : 112;
        // The angle sits in the second lowest byte and wraps as a byte. Without a target and with
        // a spread of 5 it is 117, or 0x75, and the argument is 0x08087500.
        EXPECT_EQ(args_of(9, 2, PROJ_STATE_MEDIUM), std::vector<uint32_t>{0x08080000u + (uint32_t(uint8_t(aim + k.spread)) << 8)});
    }
}

// ---- weapon-arm hook ---------------------------------------------------------------------------------

class Boss12CB72Hook : public B12CB72Test {
protected:
    // The arm keeps its member at +12 once the hook has run. The tests that start from the parked
    // state have to fill that long themselves.
    static constexpr uint32_t ARM = obj_addr(4, 0);
    static constexpr uint32_t OPENING_LIST = 0x12F176, CLOSING_LIST = 0x12F1D8;
    RowResult tick() { return call_obj_row(hm.ram32(ARM), ARM, RegsAfter::kept); }
};

TEST_F(Boss12CB72Hook, TheHookHangsTheArmOnTheMemberOfIndex1) {
    body({Member{.kind = B12CB72_KIND_LEAD}, Member{}, Member{}});
    // Two members carry index 1 so that the check tells which one wins: the search stops at the
    // first match in chain order. The lead's index of 5 must not match.
    hm.put16(member(0) + M_INDEX, 5);
    hm.put16(member(1) + M_INDEX, 1);
    hm.put16(member(2) + M_INDEX, 1);
    put_obj(hm, 4, 0, GameObj{}.handler(0x12EF24).parent(BOSS));
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(hm.ram32(ARM + 12), member(1));
    EXPECT_EQ(obj(ARM).handler(), B12CB72_STATE_ARM_PARKED);
}

TEST_F(Boss12CB72Hook, AChainWithoutAMemberOfIndex1DeclinesAtItsBound) {
    body({Member{.kind = B12CB72_KIND_LEAD}, Member{}});
    hm.put16(member(1) + M_INDEX, 2);
    // The last link leads back to the start, so the walk never meets an end. The bound on the
    // links is what makes the row decline instead of looping for ever.
    hm.put32(drawer_of(2) + M_NEXT, BOSS);  // a ring
    put_obj(hm, 4, 0, GameObj{}.handler(0x12EF24).parent(BOSS));
    EXPECT_TRUE(declined_clean(tick()));
}

// The bound counts links: a member of index 1 at the 65537th link is found,
// one at the 65538th is not. So long a chain only fits in ROM: member m of
// the walk lies 16 bytes after member m - 1, so that no next pointer and no
// index word overlap.
TEST_F(Boss12CB72Hook, TheSearchFollowsAtMost65537Links) {
    // The members start at 0x400 and the last one filled in starts at 0x100420, so the chain stays
    // below the boss's own ROM addresses used by these tests.
    constexpr uint32_t CHAIN = 0x000400, LAST = 65538;
    const auto at = [](uint32_t m) { return CHAIN + 16 * (m - 1); };
    for (uint32_t m = 1; m <= LAST + 1; m++) {
        // One member more than the longest case needs is linked, so the walk is stopped by its
        // bound and not by a broken link.
        hm.poke_rom32(at(m) + M_NEXT, at(m + 1));
        hm.poke_rom16(at(m) + M_INDEX, 2);
    }
    for (uint32_t found_at : {LAST - 1, LAST}) {
        SCOPED_TRACE(found_at);
        body({Member{.kind = B12CB72_KIND_LEAD}});
        hm.put32(BOSS + M_NEXT, at(1));
        // Takes back the match left by the first pass. Without this the second pass would stop at
        // link 65537 and never reach the bound.
        hm.poke_rom16(at(LAST - 1) + M_INDEX, 2);
        hm.poke_rom16(at(found_at) + M_INDEX, 1);
        put_obj(hm, 4, 0, GameObj{}.handler(0x12EF24).parent(BOSS));
        const RowResult r = tick();
        if (found_at == LAST) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(ARM + 12), at(found_at));
        EXPECT_EQ(obj(ARM).handler(), B12CB72_STATE_ARM_PARKED);
    }
}

// While parked, the arm reacts to the open bit 0x40 of the command byte. Taking it loads the first
// frame of the opening list and tells the member at +62 whether there is something to show: 0xFF
// for a real frame, 0 for the blank one.
TEST_F(Boss12CB72Hook, TheParkedArmTakesTheOpenCommandAndStartsItsOpeningList) {
    put_tile_frame(hm, 0x1B2000, 0x500);
    put_tile_frame(hm, ROM_FRAME_BLANK, 0x501);
    struct Case {
        uint32_t first_frame;
        uint8_t signal;
        int16_t first_count;
    } cases[] = {{0x1B2000, 0xFF, 2}, {ROM_FRAME_BLANK, 0, 2}, {0x1B2000, 0xFF, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.first_count);
        body({Member{.kind = B12CB72_KIND_LEAD}, Member{}});
        put_anim_list(hm, OPENING_LIST, {{k.first_count, k.first_frame}, {0, 0}});
        // The cursor, the list timer and the member's byte start with leftovers, so the checks
        // below show that opening sets each of them.
        put_obj(hm, 4, 0, GameObj{}.handler(B12CB72_STATE_ARM_PARKED).anim_list(0x00060001).anim_timer(3));
        hm.put32(ARM + 12, member(1));
        hm.put8(member(1) + 62, 0x5A);
        // Bit 0x20 alone is the retract command, which a parked arm must leave pending rather than
        // consume.
        hm.put8(RAM_HAND_BOSS.cmd1, 0x20);
        // Not ending: only the mode byte's bit 0 ends the encounter, not the next byte's.
        hm.put8(RAM_HAND_BOSS.mode, 0xFE);
        hm.put8(RAM_HAND_BOSS.no_hit, 0x01);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(obj(ARM).handler(), B12CB72_STATE_ARM_PARKED) << "no command: parked";
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x20);

        // Of 0x61 the arm may clear only 0x40, leaving 0x21: the retract bit and the unrelated bit
        // 0 are still there for whoever reads them next.
        hm.put8(RAM_HAND_BOSS.cmd1, 0x61);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x21) << "the open command is taken";
        EXPECT_EQ(obj(ARM).frame(), k.first_frame);
        EXPECT_EQ(hm.ram16(ARM + 58), 0);
        EXPECT_EQ(hm.ram16(ARM + 62), 1);
        EXPECT_EQ(hm.ram8(member(1) + 62), k.signal);
        EXPECT_EQ(obj(ARM).handler(), B12CB72_STATE_ARM_OPENING);
    }
}

// A list without a single frame must not cost a frame: the arm goes from parked through opening to
// its extended state in one tick. The same holds for closing, so open and retract given together
// bring it back to parked within that tick.
TEST_F(Boss12CB72Hook, WithAnEmptyOpeningListTheArmIsOpenAtOnceAndTheEndingFreesIt) {
    body({Member{.kind = B12CB72_KIND_LEAD}, Member{}});
    put_anim_list(hm, OPENING_LIST, {{0, 0}});
    put_anim_list(hm, CLOSING_LIST, {{0, 0}});
    for (uint32_t i = 0; i < 4; i++) {
        // Four pairs of a heading and a second word, each different, so that a pair copied to the
        // wrong place shows. The pair of index 2, 0x3010 and 22, is expected 8 bytes into the
        // arm's copy at +74.
        hm.poke_rom16(0x12F22E + 4 * i, uint16_t(0x1000 * (i + 1) + 0x10));
        hm.poke_rom16(0x12F22E + 4 * i + 2, uint16_t(20 + i));
    }
    put_obj(hm, 4, 0, GameObj{}.handler(B12CB72_STATE_ARM_PARKED));
    hm.put32(ARM + 12, member(1));
    hm.put16(ARM + 72, 30);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x40);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(ARM).handler(), 0x12EFFEu) << "extended at once";
    EXPECT_EQ(hm.ram16(ARM + 72), 0);
    EXPECT_EQ(hm.ram16(ARM + 74 + 8), 0x3010);
    EXPECT_EQ(hm.ram16(ARM + 74 + 10), 22);

    // An end marker first (a negative count) has no frame either.
    put_anim_list(hm, OPENING_LIST, {{-1, 0}});
    put_obj(hm, 4, 0, GameObj{}.handler(B12CB72_STATE_ARM_PARKED));
    hm.put32(ARM + 12, member(1));
    hm.put8(RAM_HAND_BOSS.cmd1, 0x40);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(ARM).handler(), 0x12EFFEu) << "extended at once";
    put_anim_list(hm, OPENING_LIST, {{0, 0}});

    // Flips the member, which mirrors the copied headings left to right by taking them from
    // 0x8000: 0x1010 becomes 0x6FF0.
    hm.put8(member(1) + 28, 1);
    put_obj(hm, 4, 0, GameObj{}.handler(B12CB72_STATE_ARM_PARKED));
    hm.put32(ARM + 12, member(1));
    hm.put8(RAM_HAND_BOSS.cmd1, 0x60);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(hm.ram16(ARM + 74), uint16_t(0x8000 - 0x1010)) << "mirrored for a flipped member";
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0) << "both commands taken";
    EXPECT_EQ(obj(ARM).handler(), B12CB72_STATE_ARM_PARKED) << "a pending retract with an empty closing list parks it";

    hm.put8(member(1) + 62, 0xFF);
    hm.put8(member(1) + 63, 0x77);
    hm.put8(RAM_HAND_BOSS.mode, ENDING);
    // An open command is pending when the ending comes, and the arm must still be freed. The
    // member's open byte is cleared on the way out, as no arm is left to do it later.
    hm.put8(RAM_HAND_BOSS.cmd1, 0x40);
    ASSERT_TRUE(tick().done());
    EXPECT_TRUE(obj_is_free(hm, 4, 0));
    EXPECT_EQ(hm.ram8(member(1) + 62), 0);
    EXPECT_EQ(hm.ram8(member(1) + 63), 0x77) << "only the open byte is cleared";
}

// ---- wander object ----------------------------------------------------------------------------------

class Boss12CB72Wander : public B12CB72Test {
protected:
    static constexpr uint32_t WANDER = obj_addr(4, 3);
    RowResult tick() { return call_obj_row(hm.ram32(WANDER), WANDER, RegsAfter::kept); }
    uint32_t lead() const { return member(0); }
};

TEST_F(Boss12CB72Wander, ItWaits10FramesThenStartsAtRestHeadingUp) {
    // The position, the speed and the returning flag hold leftovers that the set-up has to clear.
    // The flag is the byte read here as the player index, and the byte after it is given a mark to
    // show that it is not touched.
    put_obj(hm, 4, 3, GameObj{}.handler(B12CB72_STATE_WANDER).x(0x1234).y(0x5678).speed(7).player_index(3));
    hm.put8(WANDER + 35, 0x6B);
    // This first tick runs the set-up and is not counted; the ten waiting frames begin with the
    // next one.
    ASSERT_TRUE(tick().done());
    int frames = 0;
    while (obj(WANDER).handler() != 0x12F29E && frames < 20) {
        ASSERT_TRUE(tick().done());
        frames++;
    }
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(obj(WANDER).x(), 0);
    EXPECT_EQ(obj(WANDER).y(), 0);
    EXPECT_EQ(obj(WANDER).speed(), 0);
    EXPECT_EQ(obj(WANDER).angle(), 192);
    EXPECT_EQ(obj(WANDER).player_index(), 0);
    EXPECT_EQ(hm.ram8(WANDER + 35), 0x6B) << "the returning flag is a byte";
}

// Pushed along a heading with both steps non-zero (the set-up heads up).
TEST_F(Boss12CB72Wander, ItPushesTheLeadOutFor54FramesThenRunsOutAndReAimsHome) {
    body({Member{.kind = B12CB72_KIND_LEAD, .x3 = fix(10), .y3 = fix(20)}});
    constexpr uint8_t HEADING = 160;
    put_obj(hm, 4, 3, GameObj{}.handler(0x12F29E).x(0).y(0).speed(0).angle(HEADING).player_index(0));
    hm.put8(B12CB72_WANDER_ON, 0xFF);
    int32_t moved_x = 0, moved_y = 0;
    int frames = 0;
    // The returning flag stays 0 on the way out, so the loop ends on the frame the object turns.
    // The bound of 100 stops a run that never does.
    while (obj(WANDER).player_index() == 0 && frames < 100) {
        ASSERT_TRUE(tick().done());
        frames++;
        // The speed grows by 3 before the move, so the speed read after the tick is the one it
        // moved with. Each step is shifted down on its own, so the expected sum has to be built
        // frame by frame; one shift of the total could differ in the low bits.
        const int32_t s = obj(WANDER).speed();
        moved_x += (s * sin_entry(uint8_t(HEADING + 64))) >> 8;
        moved_y += (s * sin_entry(HEADING)) >> 8;
    }
    // Guards the checks below: a heading straight up or down would leave x unmoved and the
    // horizontal half would prove nothing.
    ASSERT_NE(moved_x, 0);
    EXPECT_EQ(frames, 54) << "3, 6, ..., 162: the first speed of 160 or more";
    EXPECT_EQ(obj(WANDER).player_index(), 0xFF) << "returning";
    EXPECT_EQ(obj(WANDER).speed(), 162);
    EXPECT_EQ(obj(WANDER).x(), moved_x);
    EXPECT_EQ(obj(WANDER).y(), moved_y);
    EXPECT_EQ(s32(lead() + M_X3), fix(10) + moved_x);
    EXPECT_EQ(s32(lead() + M_Y3), fix(20) + moved_y);

    // Back down by 3 a frame; the frame the speed runs out aims home with a twist.
    hm.put16(WANDER + 66, 3);
    // The object's position is its offset from home, so home is always at (0, 0) and the way back
    // from (-20, -30) is (20, 30). The speed of 3 set above falls to 0 on this tick, which is the
    // frame that picks the new heading.
    hm.put32(WANDER + 20, uint32_t(-20 << 8));
    hm.put32(WANDER + 24, uint32_t(-30 << 8));
    // A draw of 15 with the bit above the mask set.
    const uint32_t seed = seed_where(1, [](const std::vector<uint32_t>& d) { return (d[0] & 0x1F) == 0x1F; });
    hm.put32(RAM_RNG_SEED, seed);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(WANDER).player_index(), 0);
    EXPECT_EQ(obj(WANDER).speed(), 0);
    // Home lies at (20 x 256, 30 x 256) >> 8 from it; twist 15 - 8 = 7, the most it turns.
    EXPECT_EQ(obj(WANDER).angle(), uint8_t(angle_of(20, 30) + 7));
    EXPECT_EQ(obj(WANDER).x(), -20 << 8) << "speed 0 moves nothing";
}

// With the wander switch off the speed drops by 3 a frame even when the object is not returning.
// The new heading is chosen when the speed reaches 0 or less, and the speed is then held at 0, so
// 2 - 3 must not survive as -1.
TEST_F(Boss12CB72Wander, WithoutWanderOnItSlowsDownAndTheShutdownBitFreesIt) {
    body({Member{.kind = B12CB72_KIND_LEAD}});
    put_obj(hm, 4, 3, GameObj{}.handler(0x12F29E).x(0).y(0).speed(50).angle(0).player_index(0));
    hm.put8(B12CB72_WANDER_ON, 0);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(WANDER).speed(), 47);
    EXPECT_EQ(obj(WANDER).x(), (47 * SIN_ONE) >> 8);
    // A speed left at 1 is still above 0: no re-aim.
    put_obj(hm, 4, 3, GameObj{}.handler(0x12F29E).x(0).y(0).speed(4).angle(0).player_index(0));
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(WANDER).speed(), 1);
    EXPECT_EQ(obj(WANDER).angle(), 0);
    EXPECT_EQ(obj(WANDER).x(), SIN_ONE >> 8);
    // One at 2 runs out below 0, a signed word: it stops and re-aims.
    put_obj(hm, 4, 3, GameObj{}.handler(0x12F29E).x(0x500).y(0).speed(2).angle(0).player_index(0xFF));
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(WANDER).speed(), 0);
    EXPECT_EQ(obj(WANDER).player_index(), 0);
    EXPECT_LT(uint8_t(obj(WANDER).angle() - 128 + 8), 16) << "turned toward home, to the left, give or take its twist";
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    ASSERT_TRUE(tick().done());
    EXPECT_TRUE(obj_is_free(hm, 4, 3));
}

// ---- palette cyclers ---------------------------------------------------------------------------------

class Boss12CB72Cyclers : public B12CB72Test {
protected:
    static constexpr uint32_t CYCLER = obj_addr(4, 6);
    // The block has nine colours, with reds 0x10 to 0x18, so the red byte of a ramp or the source
    // of an upload shows which colour the cycler picked.
    Boss12CB72Cyclers() {
        // Each colour long of the block names its place in its red byte.
        for (uint32_t i = 0; i < 9; i++) hm.poke_rom32(B12CB72_START_PALETTE_CYCLER_A_ARG + 4 * i, 0x00000000u | (0x10 + i) << 16);
    }
    RowResult tick() { return call_obj_row(hm.ram32(CYCLER), CYCLER, RegsAfter::kept); }
    // Each ramp in use: offset, colours, frames, the red byte it starts from
    // and the one its steps reach at the end (to the nearest).
    struct Ramp {
        uint16_t offset, colours, frames;
        uint8_t red, red_to;
        bool operator==(const Ramp&) const = default;
    };
    // Reads back the running ramps by their first colour alone. The steps are fractions cut to a
    // whole number, so the end value is rounded: from 0x10 to 0x13 in 40 frames the step is 768 /
    // 40 = 19, which ends at 18.97 and would read as 0x12 without the added 0x80.
    std::vector<Ramp> ramps() const {
        std::vector<Ramp> out;
        for (const RampSlot& s : ramp_slots(hm)) {
            const RampColour c = ramp_colour(hm, s.index, 0);
            out.push_back({s.offset, s.count, s.frames, uint8_t(c.r >> 8),
                           uint8_t((int32_t(c.r) + c.step_r * int32_t(s.frames) + 0x80) >> 8)});
        }
        return out;
    }
    // Empties the ramp slots and the upload queue, so that a case sees just what its own tick
    // added.
    void clear_ramps() const {
        for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
        hm.put16(PAL_QUEUE_COUNT, 0);
    }
};

// Two counters run side by side. The one at +20 has a period of 80 and ramps forth at 0 and back
// at 40. The one at +24 has a period of 65: it ramps at 0 and at 60 uploads the ninth colour at
// once. As the periods differ, the two drift against each other and each has to wrap by itself.
TEST_F(Boss12CB72Cyclers, TheBodyCyclerRampsBackAndForthOnItsTwoCounters) {
    put_obj(hm, 4, 6, GameObj{}.handler(0x130044).param(B12CB72_START_PALETTE_CYCLER_A_ARG).x(0x12345678).y(0x9ABCDEF0));
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(CYCLER).x(), 0x5678) << "the counter words cleared";
    EXPECT_EQ(obj(CYCLER).y(), 0xDEF0);
    EXPECT_EQ(obj(CYCLER).handler(), 0x130054u);

    struct Case {
        uint16_t a, b;
        std::vector<Ramp> ramps;
        std::vector<PalUpload> uploads;
        uint16_t a_after, b_after;
    } cases[] = {
        {0, 0,
         {{0x5178, 1, 40, 0x10, 0x13}, {0x50EC, 4, 40, 0x10, 0x13}, {0x506C, 4, 40, 0x10, 0x13},
          {0x517C, 1, 60, 0x16, 0x17}, {0x50F8, 1, 60, 0x16, 0x17}, {0x5078, 1, 60, 0x16, 0x17}},
         {}, 1, 1},
        {40, 5, {{0x5178, 1, 40, 0x13, 0x10}, {0x50EC, 4, 40, 0x13, 0x10}, {0x506C, 4, 40, 0x13, 0x10}}, {}, 41, 6},
        {79, 60, {}, {{1, B12CB72_START_PALETTE_CYCLER_A_ARG + 32, 0x517C}, {1, B12CB72_START_PALETTE_CYCLER_A_ARG + 32, 0x50F8}, {1, B12CB72_START_PALETTE_CYCLER_A_ARG + 32, 0x5078}}, 0, 61},
        {39, 64, {}, {}, 40, 0},
        {41, 63, {}, {}, 42, 64},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.a) + "/" + std::to_string(k.b));
        clear_ramps();
        put_obj(hm, 4, 6, GameObj{}.handler(0x130054).param(B12CB72_START_PALETTE_CYCLER_A_ARG));
        hm.put16(CYCLER + 20, k.a);
        hm.put16(CYCLER + 24, k.b);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(ramps(), k.ramps);
        EXPECT_EQ(pal_uploads(hm), k.uploads);
        EXPECT_EQ(hm.ram16(CYCLER + 20), k.a_after);
        EXPECT_EQ(hm.ram16(CYCLER + 24), k.b_after);
    }
    // Either bit alone frees the cycler. The third value has every bit except those two, 0xF9, and
    // must keep it running.
    for (uint8_t mode : {DYING, LEFT, uint8_t(0xFF & ~(DYING | LEFT))}) {
        SCOPED_TRACE(int(mode));
        hm.put8(RAM_HAND_BOSS.mode, mode);
        put_obj(hm, 4, 6, GameObj{}.handler(0x130054).param(B12CB72_START_PALETTE_CYCLER_A_ARG));
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(obj_is_free(hm, 4, 6), mode != 0xF9) << "the ending bit alone keeps it";
    }
}

TEST_F(Boss12CB72Cyclers, TheRingCyclerSlidesAnEightColourWindowRoundSixteenSteps) {
    // The cursor is the word at +58; the word after it is not the cycler's.
    put_obj(hm, 4, 6, GameObj{}.handler(0x131408).parent(START).anim_list(0x00281234));
    // A non-zero byte here is how this cycler learns that the encounter is over, unlike the body
    // cycler, which reads the mode byte.
    hm.put8(START + 89, 0);  // the encounter goes on
    ASSERT_TRUE(tick().done());
    std::vector<uint32_t> sources;
    // Seventeen ticks show all sixteen starts and the wrap back to 0. The window moves by one
    // colour, 4 bytes, and is 32 bytes long, so the last one covers bytes 60 to 91: the colours
    // have to go on past the sixteenth start.
    for (int i = 0; i < 17; i++) {
        hm.put16(PAL_QUEUE_COUNT, 0);
        ASSERT_TRUE(tick().done());
        const std::vector<PalUpload> u = pal_uploads(hm);
        ASSERT_EQ(u.size(), 1u);
        EXPECT_EQ(u[0].count, 8);
        EXPECT_EQ(u[0].offset, 0x5E04);
        sources.push_back(u[0].source - 0x131462);
    }
    EXPECT_EQ(sources, (std::vector<uint32_t>{0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 0}));
    EXPECT_EQ(hm.ram16(CYCLER + 60), 0x1234);
    // The cursor is signed: a negative one reads before the ring.
    hm.put16(CYCLER + 58, 0xFFFC);
    hm.put16(PAL_QUEUE_COUNT, 0);
    ASSERT_TRUE(tick().done());
    ASSERT_EQ(pal_uploads(hm).size(), 1u);
    EXPECT_EQ(pal_uploads(hm)[0].source, 0x131462u - 4);
    EXPECT_EQ(hm.ram16(CYCLER + 58), 0);
    hm.put8(START + 89, 0xFF);
    hm.put16(PAL_QUEUE_COUNT, 0);
    ASSERT_TRUE(tick().done());
    EXPECT_TRUE(obj_is_free(hm, 4, 6));
    EXPECT_TRUE(pal_uploads(hm).empty());
}

// ---- push and dust -----------------------------------------------------------------------------------

class Boss12CB72Effects : public B12CB72Test {
protected:
    static constexpr uint32_t EFFECT = obj_addr(4, 8);
    RowResult tick() { return call_obj_row(hm.ram32(EFFECT), EFFECT, RegsAfter::kept); }
};

TEST_F(Boss12CB72Effects, ThePushMovesEachPlayerInPlayLeftByItsOwnRandomAmountForItsFrames) {
    // Only the low word of the argument is the number of frames; the 5 in the high word must not
    // get into the timer.
    put_obj(hm, 4, 8, GameObj{}.handler(0x13029E).param(0x00050002));
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(EFFECT).timer(), 2);
    EXPECT_EQ(obj(EFFECT).handler(), 0x1302B8u);

    // Player 1 is listed first so that the checks can tell list order from record order: the first
    // draw belongs to the first player listed.
    players_in_play({PLAYER_RECS[1], PLAYER_RECS[0]});
    hm.put32(RAM_PLAYERS_IN_PLAY - 4, PLAYER_RECS[1]);  // player 1 also in the long before the list: the list runs forward
    const int32_t x0 = obj(PLAYER_RECS[0]).x(), x1 = obj(PLAYER_RECS[1]).x();
    const uint32_t seed = 0x0BADF00D;
    hm.put32(RAM_RNG_SEED, seed);
    ASSERT_TRUE(tick().done());
    const std::vector<uint32_t> d = draws(seed, 2);
    // The push is 0x8000 plus 8 times the draw's low word in 16.16 fixed point, so from half a
    // pixel to just under 8.5 pixels a frame.
    EXPECT_EQ(obj(PLAYER_RECS[1]).x(), x1 - int32_t(0x8000 + 8 * (d[0] & 0xFFFF))) << "listed first";
    EXPECT_EQ(obj(PLAYER_RECS[0]).x(), x0 - int32_t(0x8000 + 8 * (d[1] & 0xFFFF)));
    EXPECT_EQ(obj(EFFECT).handler(), 0x1302B8u);
    EXPECT_FALSE(obj_is_free(hm, 4, 8)) << "one frame left";
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(seed))) << "one draw per player listed";

    hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 3);
    // A declined frame must not count down, since the next tick is expected to be the second and
    // last frame.
    EXPECT_TRUE(declined_clean(tick())) << "a count beyond the two records";

    players_in_play({PLAYER_RECS[0]});
    ASSERT_TRUE(tick().done());
    EXPECT_TRUE(obj_is_free(hm, 4, 8)) << "after its second frame";

    hm.put8(RAM_HAND_BOSS.mode, ENDING);
    put_obj(hm, 4, 8, GameObj{}.handler(0x13029E).param(110));
    ASSERT_TRUE(tick().done());
    EXPECT_TRUE(obj_is_free(hm, 4, 8));
}

// The count is decremented first and ends the object at 0 or below, a signed word.
TEST_F(Boss12CB72Effects, ThePushAndTheDustEndOnTheFrameTheirCountDropsTo0OrBelow) {
    players_in_play({PLAYER_RECS[0]});
    // The two values at the sign boundary show the signed test: 0x8000 drops to 0x7FFF, which is
    // positive, and goes on, while 0x8001 drops to 0x8000, which is negative, and ends. The
    // remaining count is compared only for an object that survives.
    struct Case {
        uint16_t count;
        bool freed;
        uint16_t left;
    } cases[] = {{2, false, 1}, {1, true, 0}, {0, true, 0xFFFF}, {0x8000, false, 0x7FFF}, {0x8001, true, 0x8000}};
    for (uint32_t state : {0x1302B8u, 0x130312u}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(hex(state) + " " + std::to_string(k.count));
            put_obj(hm, 4, 8, GameObj{}.handler(state).timer(k.count));
            ASSERT_TRUE(tick().done());
            EXPECT_EQ(obj_is_free(hm, 4, 8), k.freed);
            if (!k.freed) {
                EXPECT_EQ(obj(EFFECT).timer(), k.left);
                EXPECT_EQ(obj(EFFECT).handler(), state);
            }
        }
    }
}

// Run as a plain state, without a caller's D3, the dust gives its particles the
// low byte the game's state always has there.
TEST_F(Boss12CB72Effects, TheDustStateOnItsOwnGivesTheParticlesTheLowByte0x42) {
    put_obj(hm, 4, 8, GameObj{}.handler(0x130312).timer(5));
    hm.put32(RAM_RNG_SEED, seed_where(1, [](const std::vector<uint32_t>& d) { return (d[0] & 0xFF) == 0x90; }));
    int result = -1;
    // Calls the state's function directly, so no register can supply the low byte. The draw 0x90
    // is masked to 0x10, and 0x10 + 60 = 76 goes into the argument from bit 22 up, giving
    // 0x130BB042.
    capture([&] { result = Obj_130312_Tick(&ctx, EFFECT); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(args_of(5, 2, 0x118E88), std::vector<uint32_t>{(uint32_t(0x10 + 60) << 22) | 0xBB000 | 0x42});
    EXPECT_EQ(obj(EFFECT).timer(), 4);
}

TEST_F(Boss12CB72Effects, TheDustStreamsParticlesWithTheLowByteItsStateGetsInD3) {
    put_obj(hm, 4, 8, GameObj{}.handler(0x1302F8).param(0xFFFF0003));
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(EFFECT).timer(), 3);
    EXPECT_EQ(obj(EFFECT).handler(), 0x130312u);

    struct Case {
        uint32_t d3;
        uint16_t draw;
    } cases[] = {{0x42, 0x7F}, {0x12345699, 0}};
    // The draws 0x7F and 0 are the ends of the range, 187 and 60 after the added 60. Of D3 only
    // the low byte may reach the argument: with 0x12345699 and a draw of 0 it is 0x0F0BB099.
    for (const Case& k : cases) {
        // The bit above the mask set as well.
        const uint32_t seed =
            seed_where(1, [&](const std::vector<uint32_t>& d) { return (d[0] & 0xFF) == (k.draw | 0x80u); });
        hm.put32(RAM_RNG_SEED, seed);
        native_regs_t in = entry_regs();
        in.a[0] = EFFECT;
        in.d[3] = k.d3;
        const RowResult r = call_row(0x130312, StackCall{}, in);
        ASSERT_TRUE(r.done());
        // Particles from earlier frames are still alive, so the newest one is taken from the end
        // of the list.
        EXPECT_EQ(args_of(5, 2, 0x118E88).back(), (uint32_t(k.draw + 60) << 22) | 0xBB000 | (k.d3 & 0xFF));
        EXPECT_EQ(obj(obj_addr(5, 0)).parent(), EFFECT);
    }
    EXPECT_EQ(obj(EFFECT).timer(), 1);
    // With groups 5 and 6 full the particle finds no room; the count still runs out.
    fill_groups(5, 2);
    native_regs_t in = entry_regs();
    in.a[0] = EFFECT;
    // The timer stands at 1, so this frame is also the last. A failed spawn must not stop the
    // countdown, or the dust would stay for as long as the groups are full.
    ASSERT_TRUE(call_row(0x130312, StackCall{}, in).done());
    EXPECT_TRUE(live(7, 1, 0x118E88).empty());
    EXPECT_TRUE(obj_is_free(hm, 4, 8));
    // Each call puts the dust back with 5 frames left, so it never runs out while the landings are
    // gathered. They are expected in group 5 first and then in group 6.
    const auto dust_frame = [&] {
        put_obj(hm, 4, 8, GameObj{}.handler(0x130312).timer(5));
        in.a[0] = EFFECT;
        ASSERT_TRUE(call_row(0x130312, StackCall{}, in).done());
    };
    EXPECT_EQ(landings(5, 2, 0x118E88, dust_frame), landing_groups(5, 2));

    // The start state has to look at the ending as well; otherwise an object created late would
    // begin its 40 frames after the boss is gone.
    hm.put8(RAM_HAND_BOSS.mode, ENDING);
    put_obj(hm, 4, 8, GameObj{}.handler(0x1302F8).param(40));
    ASSERT_TRUE(tick().done());
    EXPECT_TRUE(obj_is_free(hm, 4, 8));
}

}  // namespace

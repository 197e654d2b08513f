// What the members of the boss 0x12CB72 fire and drop on the attack bits,
// through the member's row: rank-timed levels, events taken by one member,
// and the shared drop turn.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/fn_12F70A.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CD504.h"
#include "game/objects/obj_0CDDA6.h"
#include "tests/game/bosses/boss_12CB72_fixture.h"

namespace {

using namespace tq_test;

// Handler values of the objects the members launch. live and args_of take one of them with a first
// group and a group count, so a check sees just that kind of object in just those groups.
constexpr uint32_t LEAD_GUN = 0x130838, GUNNER_SHOT = 0x130C76, VOLLEY_SHOT = 0x13103A, SCATTER = 0x1319D6;
constexpr uint32_t DROP = 0x1309CE;
// ROM address where the drop fixture writes its own list. The table entry for member 1 is pointed
// at it, so the drops follow the entries the tests put there.
constexpr uint32_t DROP_LIST = 0x1A1000;

// Sets a rank and frame at which the timed levels fire, and offers a tick of one member. The tests
// write command bits, tick a member's row, then read the object pool, the sounds and the command
// bytes. Two sorts of bit behave differently: a level stays set and repeats at a rank interval,
// while an event is cleared by the member that acts on it.
class Boss12CB72Attacks : public B12CB72Test {
protected:
    Boss12CB72Attacks() {
        hm.put16(RAM_RANK_WORD, 384);  // every rank-timed level fires every frame
        // Frame 7 is a multiple of none of the base intervals 4, 6, 16, 20 and 60, so a timed
        // launch on it comes from the rank setting alone.
        hm.put16(RAM_GAME_FRAME, 7);
        fill_groups(3, 1);         // groups 3-4 spawns go to group 4
    }
    // One member of a kind (after a lead, which every follower needs), ticked once.
    RowResult one(uint32_t kind, uint8_t flip = 0) {
        // Several tests clear the pool before they call this, which also undoes the constructor's
        // filling, so group 3 is filled again once the body stands. Without that the turrets would
        // land in group 3 and the checks on group 4 would find none.
        body({Member{.kind = B12CB72_KIND_LEAD, .z3 = fix(300)}, Member{.kind = kind, .flip = flip}});
        fill_groups(3, 1);
        return tick(member(1));
    }
    uint8_t cmd(uint32_t at) const { return hm.ram8(at); }
};

// ---- rank intervals ---------------------------------------------------------------------------------

TEST_F(Boss12CB72Attacks, EachLevelFiresOnTheFramesItsRankIntervalDivides) {
    // One level at one rank and frame. The rows fit interval = ((384 - rank) x base) >> 8 with
    // bases 6, 16, 20 and 60; at rank 128 the factor is 256, so the interval is the base itself.
    // At 342, 42 x 6 = 252 shifts down to 0, which counts as every frame. At 385 the difference is
    // 0xFFFF as an unsigned word, and 0xFFFF x 6 >> 8 = 1535.
    struct Case {
        const char* what;
        uint32_t kind, bit_at;
        uint8_t bit;
        uint16_t rank, frame;
        uint32_t spawned, group;
        bool fires;
    } cases[] = {
        {"lead bursts, 6 at rank 128", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd0, 0x80, 128, 12, PROJ_STATE_RANKED, 5, true},
        {"lead bursts, not between", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd0, 0x80, 128, 13, PROJ_STATE_RANKED, 5, false},
        {"lead bursts, not at 9 (half the interval would)", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd0, 0x80, 128, 9, PROJ_STATE_RANKED, 5,
         false},
        {"lead bursts at 18 (twice the interval would not)", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd0, 0x80, 128, 18, PROJ_STATE_RANKED, 5,
         true},
        {"lead bursts, every frame from 342", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd0, 0x80, 342, 13, PROJ_STATE_RANKED, 5, true},
        // The frame counter is unsigned: 0x8004 is a multiple of 6, -32764 is not.
        {"lead bursts at frame 0x8004", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd0, 0x80, 128, 0x8004, PROJ_STATE_RANKED, 5, true},
        {"lead bursts, not at frame 0x8003", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd0, 0x80, 128, 0x8003, PROJ_STATE_RANKED, 5,
         false},
        {"lead bursts, a rank past 384 wraps to 1535", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd0, 0x80, 385, 12, PROJ_STATE_RANKED, 5, false},
        {"lead bursts, frame 1535 past 384", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd0, 0x80, 385, 1535, PROJ_STATE_RANKED, 5, true},
        {"lead gun, 16", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd1, 0x08, 128, 32, LEAD_GUN, 5, true},
        {"lead gun, not at 24", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd1, 0x08, 128, 24, LEAD_GUN, 5, false},
        {"lead gun at 48", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd1, 0x08, 128, 48, LEAD_GUN, 5, true},
        {"gunner A, 6", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd1, 0x04, 128, 18, GUNNER_SHOT, 5, true},
        {"gunner A, not at 16", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd1, 0x04, 128, 16, GUNNER_SHOT, 5, false},
        {"gunner A, not at 15", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd1, 0x04, 128, 15, GUNNER_SHOT, 5, false},
        {"gunner aimed, 60", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd2, 0x80, 128, 120, EMIT_STATE_START8, 5, true},
        {"gunner aimed, not at 90", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd2, 0x80, 128, 90, EMIT_STATE_START8, 5, false},
        {"gunner aimed at 180", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd2, 0x80, 128, 180, EMIT_STATE_START8, 5, true},
        {"gunner aimed, every frame from 380", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd2, 0x80, 380, 91, EMIT_STATE_START8, 5, true},
        // At rank 129 the interval is (255 x 60) >> 8 = 59: multiplied before the shift.
        {"gunner aimed, 59 at rank 129", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd2, 0x80, 129, 118, EMIT_STATE_START8, 5, true},
        {"gunner aimed, not 60 at rank 129", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd2, 0x80, 129, 120, EMIT_STATE_START8, 5, false},
        {"gunner B, 20", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd1, 0x02, 128, 40, GUNNER_SHOT, 5, true},
        {"gunner B, at 20", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd1, 0x02, 128, 20, GUNNER_SHOT, 5, true},
        {"gunner B, not at 30", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd1, 0x02, 128, 30, GUNNER_SHOT, 5, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Objects launched by the previous row would otherwise still be in the pool and count for
        // this one.
        pool_all_free(hm);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put8(k.bit_at, k.bit);
        // A follower is ticked as member 1 behind its lead. In the lead's rows member 0 is ticked
        // and the second member just stands there.
        const uint32_t at = k.kind == B12CB72_KIND_LEAD ? member(0) : member(1);
        body({Member{.kind = B12CB72_KIND_LEAD, .z3 = fix(300)}, Member{.kind = k.kind}});
        ASSERT_TRUE(tick(at).done());
        // Checked in both directions: the launch must be there on a firing frame and absent on the
        // others. The search covers the row's group and the one above it.
        EXPECT_EQ(live(k.group, 2, k.spawned).empty(), !k.fires);
        if (k.fires && k.spawned == GUNNER_SHOT) {
            EXPECT_EQ(args_of(k.group, 2, k.spawned), std::vector<uint32_t>{0});
        }
        // The aimed level carries another argument than the aimed event, which uses 0x2820A000 or
        // 0x4920E000 by flip, so this also tells which of the two fired.
        if (k.fires && k.spawned == EMIT_STATE_START8) {
            EXPECT_EQ(args_of(k.group, 2, k.spawned), std::vector<uint32_t>{0x3A15D000});
        }
        EXPECT_EQ(cmd(k.bit_at), k.bit) << "a level stays set";
        // The rows use different command bytes, and a level left set here would fire alongside the
        // bit of a later row.
        hm.put8(k.bit_at, 0);
    }
}

// ---- lead -------------------------------------------------------------------------------------------

TEST_F(Boss12CB72Attacks, TheLeadsBurstIsFiveShotsEachAtItsBaseAngleAndARandomPart) {
    body({Member{.kind = B12CB72_KIND_LEAD, .z3 = fix(300)}});
    hm.put8(RAM_HAND_BOSS.cmd0, 0x80);
    // The first draw has the bit above the mask set as well.
    const uint32_t seed = seed_where(5, [](const std::vector<uint32_t>& d) { return (d[0] & 0x7F) == 0x7F; });
    hm.put32(RAM_RNG_SEED, seed);
    ASSERT_TRUE(tick(member(0)).done());
    // Replays the seed to get the values the row has drawn, one for each shot and in the order of
    // the shots.
    const std::vector<uint32_t> d = draws(seed, 5);
    const uint8_t bases[] = {0x80, 0x70, 0x60, 0x50, 0x40};
    const uint32_t args[] = {0x0A2A0000, 0x023A0000, 0x044A0000, 0x045A0000, 0x066A0000};
    std::vector<uint32_t> want;
    // The angle goes into bits 8-15, which are zero in the five args. For the first shot (0x3F +
    // 0x80) << 8 = 0xBF00, which makes 0x0A2ABF00. The sum is cut to a byte first, so a carry
    // cannot reach the upper half.
    for (int i = 0; i < 5; i++) want.push_back(uint32_t(uint8_t((d[i] & 0x3F) + bases[i])) << 8 | args[i]);
    EXPECT_EQ(args_of(5, 2, PROJ_STATE_RANKED), want);
    EXPECT_EQ(want[0] & 0xFF00, 0xBF00u) << "0x80 + 0x3F stays below 0xC0";
    EXPECT_EQ(obj(obj_addr(5, 0)).parent(), member(0));
}

TEST_F(Boss12CB72Attacks, TheLeadLaunchesTheBeamOnceAndItsGunWithASound) {
    body({Member{.kind = B12CB72_KIND_LEAD, .z3 = fix(300)}});
    fill_groups(3, 1);
    // 0x40 asks for the beam once. 0x01 belongs to no step of the lead and has to survive, so 0x41
    // becomes 0x01.
    hm.put8(RAM_HAND_BOSS.cmd0, 0x41);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x08);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = tick(member(0));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(args_of(4, 1, B12CB72_STATE_BEAM), std::vector<uint32_t>{0x38560000});
    EXPECT_EQ(cmd(RAM_HAND_BOSS.cmd0), 0x01) << "the event is taken";
    EXPECT_EQ(args_of(5, 2, LEAD_GUN), std::vector<uint32_t>{0});
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_CHARGE_HUM + SOUND_ALT_SHIFT});
    // The gun's level is still set on this second tick, but the beam's bit is gone, so the number
    // of beams stays at one.
    ASSERT_TRUE(tick(member(0)).done());
    EXPECT_EQ(args_of(4, 1, B12CB72_STATE_BEAM).size(), 1u);
}

// ---- gunner ------------------------------------------------------------------------------------------

TEST_F(Boss12CB72Attacks, TheGunnerAimsByItsFlipAndScattersFiveObjectsIntoGroupZero) {
    // Bit 0 of the flip chooses the aim: 3 aims like 1, and 2 like 0. Values above 1 are included
    // so that a test of the whole byte would show.
    for (uint8_t flip : {0, 1, 3, 2}) {
        SCOPED_TRACE(int(flip));
        pool_all_free(hm);
        // 0x01 in cmd1 asks for the aimed launch and 0x40 in cmd2 for the scatter. Both are
        // events, so both bytes must be 0 after the tick.
        hm.put8(RAM_HAND_BOSS.cmd1, 0x01);
        hm.put8(RAM_HAND_BOSS.cmd2, 0x40);
        ASSERT_TRUE(one(B12CB72_KIND_GUNNER, flip).done());
        EXPECT_EQ(args_of(5, 2, EMIT_STATE_START8), std::vector<uint32_t>{(flip & 1) ? 0x4920E000u : 0x2820A000u});
        EXPECT_EQ(args_of(0, 1, SCATTER), (std::vector<uint32_t>{0x131AF8, 0x131B8E, 0x131C24, 0x131CBA, 0x131D50}));
        EXPECT_EQ(live(1, 1, SCATTER).size(), 0u) << "group 0 only";
        EXPECT_EQ(cmd(RAM_HAND_BOSS.cmd1), 0);
        EXPECT_EQ(cmd(RAM_HAND_BOSS.cmd2), 0);
    }
}

TEST_F(Boss12CB72Attacks, AnEventGoesToTheFirstMemberOfItsKindAndIsTakenEvenWhenItsGroupsAreFull) {
    body({Member{.kind = B12CB72_KIND_LEAD, .z3 = fix(300)}, Member{.kind = B12CB72_KIND_GUNNER}, Member{.kind = B12CB72_KIND_GUNNER}});
    hm.put8(RAM_HAND_BOSS.cmd1, 0x01);
    // Member 1 runs first and clears the bit, so member 2, a gunner as well, finds nothing to do.
    // That leaves a single object, whose parent is member 1.
    ASSERT_TRUE(tick(member(1)).done());
    ASSERT_TRUE(tick(member(2)).done());
    EXPECT_EQ(live(5, 2, EMIT_STATE_START8), std::vector<uint32_t>{obj_addr(5, 0)});
    EXPECT_EQ(obj(obj_addr(5, 0)).parent(), member(1));

    // With groups 5 and 6 full nothing can be launched, yet the bit is cleared: a request does not
    // wait for a free slot. Member 2 is ticked alone here, which shows that the second gunner
    // takes the event when it is the first to run.
    fill_groups(5, 2);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x01);
    ASSERT_TRUE(tick(member(2)).done());
    EXPECT_EQ(cmd(RAM_HAND_BOSS.cmd1), 0);
}

// ---- turrets -----------------------------------------------------------------------------------------

TEST_F(Boss12CB72Attacks, TheTurretMemberTakesEachOfItsEvents) {
    // turrets lists the parameters in launch order, and cmd0_after is what remains of cmd0. The
    // ring's 0x05 becomes 0x02, since bits 0x04 and 0x01 are cleared and 0x02 is set. The single
    // shot needs a rank of at least 16 as a signed word: 0x8000 reads as -32768 and does not fire,
    // though its event is still cleared.
    struct Case {
        const char* what;
        uint8_t cmd0, cmd1;
        int16_t rank;
        std::vector<uint32_t> turrets;
        bool shot;
        uint8_t cmd0_after;
    } cases[] = {
        {"single shot", 0x20, 0, 16, {}, true, 0x00},
        {"single shot at rank 15: taken, not fired", 0x20, 0, 15, {}, false, 0x00},
        {"single shot at a rank read as negative", 0x20, 0, int16_t(0x8000), {}, false, 0x00},
        {"first turret", 0x10, 0, 0, {0x1316D2}, false, 0x00},
        {"second kind", 0x08, 0, 0, {0x131758}, false, 0x00},
        {"ring: escorts held", 0x05, 0, 0, {0x1317C4, 0x1317C4, 0x1317C4, 0x1317C4}, false, 0x02},
        {"trio", 0, 0x80, 0, {0x13180A, 0x13180A, 0x13180A}, false, 0x00},
        {"all at once", 0x3C, 0x80, 100,
         {0x1316D2, 0x131758, 0x1317C4, 0x1317C4, 0x1317C4, 0x1317C4, 0x13180A, 0x13180A, 0x13180A}, true, 0x02},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put8(RAM_HAND_BOSS.cmd0, k.cmd0);
        hm.put8(RAM_HAND_BOSS.cmd1, k.cmd1);
        // one() fills group 3, so the turrets are looked for in group 4, while the single shot
        // goes to group 5.
        ASSERT_TRUE(one(B12CB72_KIND_TURRETS).done());
        EXPECT_EQ(args_of(4, 1, B12CB72_STATE_TURRET), k.turrets);
        EXPECT_EQ(args_of(5, 2, BEAM_STATE_START), k.shot ? std::vector<uint32_t>{0x24620000} : std::vector<uint32_t>{});
        EXPECT_EQ(cmd(RAM_HAND_BOSS.cmd0), k.cmd0_after);
        EXPECT_EQ(cmd(RAM_HAND_BOSS.cmd1), 0);
    }
}

// ---- volley ------------------------------------------------------------------------------------------

TEST_F(Boss12CB72Attacks, TheVolleyMemberPlaysItsSoundAndFiresFourShotsChosenByItsFlip) {
    struct Case {
        uint8_t flip;
        std::vector<uint32_t> args;
    } cases[] = {
        {0, {0x1A18D000, 0x1A443000, 0x3D0DE800, 0x34471800}},
        {1, {0x2518B000, 0x25445000, 0x020D9800, 0x0B476800}},
        {2, {0x1A18D000, 0x1A443000, 0x3D0DE800, 0x34471800}},  // bit 0 alone chooses
        {3, {0x2518B000, 0x25445000, 0x020D9800, 0x0B476800}},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        // 0x10 is the volley's event. 0x01 is the gunner's and must still be there afterwards, so
        // the byte goes from 0x11 to 0x01.
        hm.put8(RAM_HAND_BOSS.cmd1, 0x11);
        hm.put8(RAM_SND_ALT, k.flip);  // the flipped member in the alternative sound set
        const RowResult r = one(B12CB72_KIND_VOLLEY, k.flip);
        ASSERT_TRUE(r.done());
        // The flip value doubles as the sound set switch: 1, 2 and 3 each select the alternative
        // set and give 41 + 83 = 124, while 0 gives 41.
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.flip ? 41 + 83 : 41)});
        EXPECT_EQ(args_of(9, 2, VOLLEY_SHOT), k.args);
        EXPECT_EQ(cmd(RAM_HAND_BOSS.cmd1), 0x01) << "the volley's bit only";
    }
    // The loop leaves cmd1 at 0x01, without the volley's bit, so this extra tick has nothing to
    // answer.
    pool_all_free(hm);
    EXPECT_TRUE(played(one(B12CB72_KIND_VOLLEY)).empty()) << "nothing without its bit";
}

// ---- each kind its own bits -------------------------------------------------------------------------

// With every attack bit set, each kind launches what its own bits ask for,
// in the order of its steps, takes only its own events and leaves the
// others' bits for them.
TEST_F(Boss12CB72Attacks, EachKindAnswersOnlyItsOwnBitsInTheOrderOfItsSteps) {
    // One launched object, reduced to what the table compares. The defaulted operator== lets whole
    // lists be compared, so a missing, extra or misplaced launch fails the same check.
    struct Launch {
        uint32_t group, state, arg;
        bool operator==(const Launch&) const = default;
    };
    // Put in place of a burst's parameter on both sides of the comparison, because the angle in it
    // changes with the seed.
    constexpr uint32_t ANY = 0xFFFFFFFF;  // a burst's random angle
    const Launch burst{5, PROJ_STATE_RANKED, ANY};
    const Launch turret_ring{4, B12CB72_STATE_TURRET, 0x1317C4}, turret_trio{4, B12CB72_STATE_TURRET, 0x13180A};
    // cmd0, cmd1 and cmd2 are the bytes expected after a tick that starts with 0xFF in each. The
    // lead clears 0x40 and leaves 0xBF. The turret member clears 0x20, 0x10, 0x08, 0x04 and 0x01
    // of cmd0, which leaves 0xC2.
    struct Case {
        const char* what;
        uint32_t kind;
        uint8_t cmd0, cmd1, cmd2;
        std::vector<Launch> launched;
        std::vector<uint8_t> sounds;
    } cases[] = {
        {"lead", B12CB72_KIND_LEAD, 0xBF, 0xFF, 0xFF,
         {{4, B12CB72_STATE_BEAM, 0x38560000}, burst, burst, burst, burst, burst, {5, LEAD_GUN, 0}}, {41}},
        {"gunner", B12CB72_KIND_GUNNER, 0xFF, 0xFE, 0xBF,
         {{0, SCATTER, 0x131AF8}, {0, SCATTER, 0x131B8E}, {0, SCATTER, 0x131C24}, {0, SCATTER, 0x131CBA},
          {0, SCATTER, 0x131D50}, {5, EMIT_STATE_START8, 0x2820A000}, {5, GUNNER_SHOT, 0}, {5, EMIT_STATE_START8, 0x3A15D000},
          {5, GUNNER_SHOT, 0}},
         {}},
        {"turrets", B12CB72_KIND_TURRETS, 0xC2, 0x7F, 0xFF,
         {{4, B12CB72_STATE_TURRET, 0x1316D2}, {4, B12CB72_STATE_TURRET, 0x131758}, turret_ring, turret_ring, turret_ring, turret_ring,
          turret_trio, turret_trio, turret_trio, {5, BEAM_STATE_START, 0x24620000}},
         {}},
        {"dropper (a member dropped this frame)", B12CB72_KIND_DROPPER, 0xFF, 0xFF, 0xFF, {}, {}},
        {"volley", B12CB72_KIND_VOLLEY, 0xFF, 0xEF, 0xFF,
         {{9, VOLLEY_SHOT, 0x1A18D000}, {9, VOLLEY_SHOT, 0x1A443000}, {9, VOLLEY_SHOT, 0x3D0DE800},
          {9, VOLLEY_SHOT, 0x34471800}},
         {41}},
        {"neck", B12CB72_KIND_NECK, 0xFF, 0xFF, 0xFF, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        for (uint32_t at : {RAM_HAND_BOSS.cmd0, RAM_HAND_BOSS.cmd1, RAM_HAND_BOSS.cmd2, RAM_HAND_BOSS.cmd3})
            hm.put8(at, 0xFF);
        // The drop level 0x20 of cmd2 is set along with the other bits. The mark 0xFF says that a
        // member has already dropped on this frame, which keeps drops out of the lists of the
        // gunner, the turrets and the dropper.
        hm.put8(B12CB72_DROP_DONE, 0xFF);
        hm.put8(RAM_SND_ALT, 0);
        body({Member{.kind = B12CB72_KIND_LEAD, .z3 = fix(300)}, Member{.kind = k.kind == B12CB72_KIND_LEAD ? B12CB72_KIND_DROPPER : k.kind}});
        fill_groups(3, 1);
        const uint32_t ticked = k.kind == B12CB72_KIND_LEAD ? member(0) : member(1);
        const RowResult r = tick(ticked);
        ASSERT_TRUE(r.done());
        std::vector<Launch> launched;
        // The pool is read by group and then by slot, so the list shows the order of launches
        // inside a group but not between groups. The lead's beam heads its row because group 4 is
        // read before group 5.
        for (uint32_t g = 0; g < OBJ_GROUPS; g++) {
            // Group 3 holds the body and the filling, neither of which is a launch.
            if (g == 3) continue;
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
                if (obj_is_free(hm, g, s)) continue;
                const GameObj o = obj(obj_addr(g, s));
                launched.push_back({g, o.handler(), o.handler() == PROJ_STATE_RANKED ? ANY : o.param()});
                EXPECT_EQ(o.parent(), ticked) << "launched by the member: group " << g << " slot " << s;
            }
        }
        EXPECT_EQ(launched, k.launched);
        EXPECT_EQ(played(r), k.sounds);
        EXPECT_EQ(cmd(RAM_HAND_BOSS.cmd0), k.cmd0);
        EXPECT_EQ(cmd(RAM_HAND_BOSS.cmd1), k.cmd1);
        EXPECT_EQ(cmd(RAM_HAND_BOSS.cmd2), k.cmd2);
        EXPECT_EQ(cmd(RAM_HAND_BOSS.cmd3), 0xFF);
        EXPECT_EQ(hm.ram8(B12CB72_DROP_DONE), 0xFF);
    }
}

// Each launch stays in its own groups: with them full nothing is launched.
TEST_F(Boss12CB72Attacks, FullGroupsLaunchNothingElsewhere) {
    // first and groups name the groups a launch may use: two in each row but the scatter's, which
    // has group 0 alone.
    struct Case {
        const char* what;
        uint32_t kind;
        uint8_t cmd0, cmd1;
        uint32_t first, groups;
        uint8_t cmd2 = 0;
    } cases[] = {
        {"the beam", B12CB72_KIND_LEAD, 0x40, 0, 3, 2},
        {"the lead's gun", B12CB72_KIND_LEAD, 0, 0x08, 5, 2},
        {"the lead's bursts", B12CB72_KIND_LEAD, 0x80, 0, 5, 2},
        {"turrets", B12CB72_KIND_TURRETS, 0x1C, 0x80, 3, 2},
        {"the single shot", B12CB72_KIND_TURRETS, 0x20, 0, 5, 2},
        {"the volley", B12CB72_KIND_VOLLEY, 0, 0x10, 9, 2},
        {"the gunner's shots", B12CB72_KIND_GUNNER, 0, 0x07, 5, 2, 0x80},
        {"the scatter: group 0 only", B12CB72_KIND_GUNNER, 0, 0, 0, 1, 0x40},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        body({Member{.kind = B12CB72_KIND_LEAD, .z3 = fix(300)}, Member{.kind = k.kind}});
        // Filling comes after the body, because for the beam and the turrets it covers group 3,
        // where the members need their slots.
        fill_groups(k.first, k.groups);
        hm.put8(RAM_HAND_BOSS.cmd0, k.cmd0);
        hm.put8(RAM_HAND_BOSS.cmd1, k.cmd1);
        hm.put8(RAM_HAND_BOSS.cmd2, k.cmd2);
        ASSERT_TRUE(tick(k.kind == B12CB72_KIND_LEAD ? member(0) : member(1)).done());
        // The group just past the permitted ones has to stay empty: 5 for the beam, 7 for the
        // lead's gun, 11 for the volley, 1 for the scatter.
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) EXPECT_TRUE(obj_is_free(hm, k.first + k.groups, s));
    }
}

// Each launch takes the first of its two groups while it has room, and the
// second once the first is full; never the group below.
TEST_F(Boss12CB72Attacks, EachLaunchTakesItsFirstGroupThenTheNext) {
    struct Case {
        const char* what;
        uint32_t kind, bit_at;
        uint8_t bit;
        uint32_t spawned, first;
    } cases[] = {
        {"lead bursts", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd0, 0x80, PROJ_STATE_RANKED, 5},
        {"the beam", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd0, 0x40, B12CB72_STATE_BEAM, 3},
        {"the lead's gun", B12CB72_KIND_LEAD, RAM_HAND_BOSS.cmd1, 0x08, LEAD_GUN, 5},
        {"gunner, aimed event", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd1, 0x01, EMIT_STATE_START8, 5},
        {"gunner A", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd1, 0x04, GUNNER_SHOT, 5},
        {"gunner, aimed level", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd2, 0x80, EMIT_STATE_START8, 5},
        {"gunner B", B12CB72_KIND_GUNNER, RAM_HAND_BOSS.cmd1, 0x02, GUNNER_SHOT, 5},
        {"single shot", B12CB72_KIND_TURRETS, RAM_HAND_BOSS.cmd0, 0x20, BEAM_STATE_START, 5},
        {"turret part", B12CB72_KIND_TURRETS, RAM_HAND_BOSS.cmd0, 0x10, B12CB72_STATE_TURRET, 3},
        {"the volley", B12CB72_KIND_VOLLEY, RAM_HAND_BOSS.cmd1, 0x10, VOLLEY_SHOT, 9},
    };
    for (const Case& k : cases) {
        // Each row runs once with room in its first group and once with that group full. The
        // object is expected in first, then in first + 1, and in neither pass in first - 1.
        for (bool first_full : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (first_full ? ", first group full" : ""));
            pool_all_free(hm);
            body({Member{.kind = B12CB72_KIND_LEAD, .z3 = fix(300)}, Member{.kind = k.kind}});
            if (first_full) fill_groups(k.first, 1);
            // Levels stay set after a tick, so the bytes are cleared before the one bit of this
            // pass is written.
            for (uint32_t at : {RAM_HAND_BOSS.cmd0, RAM_HAND_BOSS.cmd1, RAM_HAND_BOSS.cmd2}) hm.put8(at, 0);
            hm.put8(k.bit_at, k.bit);
            ASSERT_TRUE(tick(k.kind == B12CB72_KIND_LEAD ? member(0) : member(1)).done());
            const uint32_t g = first_full ? k.first + 1 : k.first;
            EXPECT_FALSE(live(g, 1, k.spawned).empty());
            if (!first_full) {
                EXPECT_TRUE(live(k.first + 1, 1, k.spawned).empty());
            }
            EXPECT_TRUE(live(k.first - 1, 1, k.spawned).empty());
        }
    }
}

// ---- drops -------------------------------------------------------------------------------------------

class Boss12CB72Drops : public Boss12CB72Attacks {
protected:
    // Member 1's list: keys 3 and 5, key 5 again (never reached: the first
    // entry of a key is taken), then the end, whose low byte is key 4.
    Boss12CB72Drops() {
        hm.poke_rom32(KIND_STEP_ROM_DROP_LISTS + 4 * 1, DROP_LIST);
        put_entry(0, 0x0103, 0xAAAA0003);
        put_entry(1, 0x0005, 0xAAAA0005);
        put_entry(2, 0x0205, 0xBBBB0005);
        put_entry(3, 0x8004, 0xBBBB0004);
        hm.put8(RAM_HAND_BOSS.cmd2, 0x20);
    }
    // An entry is six bytes, a key word followed by a 32-bit drop argument. The low byte of the
    // key is compared with the current turn, so 0x0103 answers to 3. A set top bit ends the list,
    // so 0x8004 is no entry for 4.
    void put_entry(uint32_t i, uint16_t key, uint32_t arg) {
        hm.poke_rom16(DROP_LIST + 6 * i, key);
        hm.poke_rom32(DROP_LIST + 6 * i + 2, arg);
    }
};

TEST_F(Boss12CB72Drops, AMemberDropsTheEntryOfTheCurrentKeyAndPassesTheTurnOn) {
    // index is the key whose turn it is; it moves on just when something is dropped. done is the
    // frame's mark, and a nonzero value blocks a further drop. The drop interval has base 4, so at
    // rank 128 frames 4 and 8 drop while 6 and 7 do not. A cmd2 of 0xDF has each bit set but the
    // drop level 0x20.
    struct Case {
        const char* what;
        uint32_t kind;
        uint8_t index, done, cmd2;
        uint16_t rank, frame;
        uint32_t dropped;
        uint8_t index_after;
        bool group5_full = false;
        bool alt = false;  // the alternative sound set
    } cases[] = {
        {"key 3 by its low byte", B12CB72_KIND_DROPPER, 3, 0, 0x20, 384, 7, 0xAAAA0003, 4},
        {"key 5", B12CB72_KIND_GUNNER, 5, 0, 0x20, 384, 7, 0xAAAA0005, 6},
        {"the turret member drops too", B12CB72_KIND_TURRETS, 5, 0, 0x20, 384, 7, 0xAAAA0005, 6},
        {"no entry for key 4", B12CB72_KIND_DROPPER, 4, 0, 0x20, 384, 7, 0, 4},
        {"someone dropped this frame", B12CB72_KIND_DROPPER, 3, 0xFF, 0x20, 384, 7, 0, 3},
        {"any mark but 0 says someone dropped", B12CB72_KIND_DROPPER, 3, 0x01, 0x20, 384, 7, 0, 3},
        {"drops are off", B12CB72_KIND_DROPPER, 3, 0, 0xDF, 384, 7, 0, 3},
        {"not a drop frame: 4 at rank 128", B12CB72_KIND_DROPPER, 3, 0, 0x20, 128, 7, 0, 3},
        {"not a drop frame: 6 at rank 128", B12CB72_KIND_DROPPER, 3, 0, 0x20, 128, 6, 0, 3},
        {"a drop frame at rank 128", B12CB72_KIND_DROPPER, 3, 0, 0x20, 128, 8, 0xAAAA0003, 4},
        {"the first drop frame at rank 128", B12CB72_KIND_DROPPER, 3, 0, 0x20, 128, 4, 0xAAAA0003, 4},
        {"the volley member has no drops", B12CB72_KIND_VOLLEY, 3, 0, 0x20, 384, 7, 0, 3},
        {"the lead has no drops", B12CB72_KIND_LEAD, 3, 0, 0x20, 384, 7, 0, 3},
        {"the neck has no drops", B12CB72_KIND_NECK, 3, 0, 0x20, 384, 7, 0, 3},
        {"group 5 full: group 6", B12CB72_KIND_DROPPER, 3, 0, 0x20, 384, 7, 0xAAAA0003, 4, true},
        {"the alternative sound set", B12CB72_KIND_DROPPER, 3, 0, 0x20, 384, 7, 0xAAAA0003, 4, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.put8(B12CB72_DROP_INDEX, k.index);
        hm.put8(B12CB72_DROP_DONE, k.done);
        hm.put8(RAM_HAND_BOSS.cmd2, k.cmd2);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        // With group 5 full the drop is expected one group up, in 6. Group 7 must stay without
        // drops either way.
        if (k.group5_full) fill_groups(5, 1);
        hm.put8(RAM_SND_ALT, k.alt);
        const RowResult r = one(k.kind);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(args_of(k.group5_full ? 6 : 5, 1, DROP),
                  k.dropped ? std::vector<uint32_t>{k.dropped} : std::vector<uint32_t>{})
            << "group 5 first";
        EXPECT_EQ(played(r), k.dropped ? std::vector<uint8_t>{uint8_t(k.alt ? 60 + 83 : 60)} : std::vector<uint8_t>{});
        EXPECT_EQ(hm.ram8(B12CB72_DROP_INDEX), k.index_after);
        // A drop sets the mark to 0xFF. Without one the mark keeps the value it had, such as the
        // 0x01 of its row.
        EXPECT_EQ(hm.ram8(B12CB72_DROP_DONE), k.dropped ? 0xFF : k.done);
        if (k.dropped) {
            EXPECT_TRUE(live(7, 1, DROP).empty());
            EXPECT_EQ(obj(live(k.group5_full ? 6 : 5, 1, DROP)[0]).parent(), member(1));
        }
        EXPECT_EQ(cmd(RAM_HAND_BOSS.cmd2), k.cmd2) << "a level";
    }
}

// With both its groups full the drop is skipped, but the turn passes and
// the sound plays all the same.
TEST_F(Boss12CB72Drops, ADropWithItsGroupsFullStillPassesTheTurn) {
    hm.put8(B12CB72_DROP_INDEX, 3);
    hm.put8(B12CB72_DROP_DONE, 0);
    fill_groups(5, 2);
    const RowResult r = one(B12CB72_KIND_DROPPER);
    ASSERT_TRUE(r.done());
    // Groups 7 and 4 border the two full ones. The turn still goes from 3 to 4, so a lack of room
    // cannot hold up the keys that come later.
    EXPECT_TRUE(live(7, 1, DROP).empty());
    EXPECT_TRUE(live(4, 1, DROP).empty());
    EXPECT_EQ(hm.ram8(B12CB72_DROP_INDEX), 4);
    EXPECT_EQ(hm.ram8(B12CB72_DROP_DONE), 0xFF);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_DROP});
}

TEST_F(Boss12CB72Drops, TheKeyRunsFrom0To12) {
    // 12 is the last key and is followed by 0. 0x7F steps to 0x80 and not to 0, which shows that
    // the wrap is no plain unsigned test for values above 12.
    for (auto [index, after] : {std::pair<uint8_t, uint8_t>{11, 12}, {12, 0}, {0x7F, 0x80}}) {
        SCOPED_TRACE(int(index));
        pool_all_free(hm);
        // Gives the first entry the key under test, so that a drop takes place and the turn moves.
        put_entry(0, index, 0x1234);
        hm.put8(B12CB72_DROP_INDEX, index);
        // The drop of the previous pass left the mark at 0xFF, which would block this one.
        hm.put8(B12CB72_DROP_DONE, 0);
        ASSERT_TRUE(one(B12CB72_KIND_DROPPER).done());
        EXPECT_EQ(hm.ram8(B12CB72_DROP_INDEX), after);
    }
}

TEST_F(Boss12CB72Drops, ADropListThatDoesNotEndDeclinesBeforeItsSound) {
    // Four hundred entries of key 1 overwrite the fixture's list together with its end. The turn
    // is 5, so the search meets neither a match nor an end in them.
    for (uint32_t i = 0; i < 400; i++) put_entry(i, 0x0001, 0);
    hm.put8(B12CB72_DROP_INDEX, 5);
    body({Member{.kind = B12CB72_KIND_LEAD, .z3 = fix(300)}, Member{.kind = B12CB72_KIND_DROPPER}});
    EXPECT_TRUE(declined_clean(tick(member(1))));
    // The end at entry 383 leaves entries 0 to 382 in front of it. The search then finishes
    // without a match, and the tick of the same member completes.
    put_entry(383, 0x8000, 0);
    EXPECT_TRUE(tick(member(1)).done()) << "a list of 383 entries ends in time";
}

}  // namespace

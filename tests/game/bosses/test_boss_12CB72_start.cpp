// The start object of the boss 0x12CB72 through its rows: the set-up of the
// full fight and of the passing appearance, the end test, and the end.
#include <vector>

#include "game/bosses/hand_coded_2/obj_12CB72.h"
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_12CB72_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// The tests drive the boss's start object one row at a time: a record with a chosen handler
// address goes into group 3 slot 0, that row is called, and RAM, the object pool and the recorded
// output are checked. FULL leads to SET_UP and then WAIT_END, and PASSING joins at WAIT_END; after
// that come the ending and dying states, and the record is freed. Tests seed the state they need
// instead of playing the whole chain, so they can run in any order. The emulated RAM, the boss
// block and the pool are the shared state, which is why later parts of a test reset what earlier
// parts changed.
constexpr uint32_t FULL = 0x12CB72, SET_UP = 0x12CC44, PASSING = 0x12CE5A, WAIT_END = 0x12CFD4;
constexpr uint32_t CONTROLLER = 0x12D0E6, PASSING_CONTROLLER = 0x12E19A;

class Boss12CB72Start : public B12CB72Test {
protected:
    RowResult start(uint32_t row) { return call_obj_row(row, START, RegsAfter::kept); }
    // The records of groups 3-4 other than the start object, with their states and parameters.
    std::vector<std::pair<uint32_t, uint32_t>> spawned(uint32_t first_group, uint32_t groups) const {
        // Records come out by group, then by slot, so the expected lists depend on order. The
        // start object is skipped by address, while filler records would be listed; the tests with
        // a full group 3 therefore ask for group 4 alone.
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t g = first_group; g < first_group + groups; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s) && obj_addr(g, s) != START)
                    out.push_back({obj(obj_addr(g, s)).handler(), obj(obj_addr(g, s)).param()});
        return out;
    }
};

TEST_F(Boss12CB72Start, TheFullFightClearsTheBlockSpawnsThePaletteCyclersQueuesFourPalettesAndSets150HitPoints) {
    put_obj(hm, 3, 0, GameObj{}.handler(FULL));
    hm.put8(START + 89, 0x5A);
    // Non-zero seeds make the clears visible, since bytes that were 0 from the start would pass
    // even if the row never touched them.
    block().cmd0(0x81).cmd1(2).cmd2(4).cmd3(8).mode(6).damaged(0xFF).hp(5).write(hm);
    ASSERT_TRUE(start(FULL).done());

    // One 32-bit read starting at cmd0 checks four bytes together, so a row that cleared just the
    // first command would fail.
    EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0), 0u);
    EXPECT_EQ(block().mode(), 0);
    EXPECT_EQ(block().damaged(), 0);
    EXPECT_EQ(hm.ram8(START + 89), 0);
    EXPECT_EQ(spawned(3, 1), (std::vector<std::pair<uint32_t, uint32_t>>{{0x130044, 0x130256}}));
    EXPECT_EQ(spawned(4, 1), (std::vector<std::pair<uint32_t, uint32_t>>{{0x131408, 0}}))
        << "the second cycler takes group 4 only";
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{30, 0x018300, 0x5100},
                                                       {27, 0x018280, 0x5080},
                                                       {27, 0x018200, 0x5000},
                                                       {30, 0x019080, 0x5F80}}));
    // Hit points carry a 16-bit fraction: 0x96 is 150, so 150 whole points are 0x960000.
    EXPECT_EQ(block().hp(), 0x960000);
    // This is the wait that SET_UP counts down before it spawns anything.
    EXPECT_EQ(obj(START).timer(), 30);
    EXPECT_EQ(obj(START).handler(), SET_UP);

    pool_all_free(hm);
    fill_groups(3, 1);
    // Filling group 3 also took slot 0, so the start object is written back over that filler.
    put_obj(hm, 3, 0, GameObj{}.handler(FULL));
    ASSERT_TRUE(start(FULL).done());
    EXPECT_EQ(spawned(4, 1), (std::vector<std::pair<uint32_t, uint32_t>>{{0x130044, 0x130256}, {0x131408, 0}}))
        << "with group 3 full the first cycler goes on to group 4";
}

TEST_F(Boss12CB72Start, AfterItsWaitTheSetUpSpawnsTheControllerTheBodyAndTheEffectsAndClearsThisBossesWords) {
    put_obj(hm, 3, 0, GameObj{}.handler(SET_UP).timer(2));
    hm.put16(B12CB72_NECK_EXTRA, 9);
    // This word is seeded to survive. A 32-bit clear at the word before it would wipe it, and the
    // check for 0x1234 below would catch that.
    hm.put16(B12CB72_CHAIN_HEADING, 0x1234);
    hm.put8(B12CB72_WANDER_ON, 0xFF);
    hm.put8(B12CB72_DROP_INDEX, 7);
    hm.put8(B12CB72_DROP_DONE, 0xFF);
    hm.put16(B12CB72_ARM_WEAPON, 3);
    ASSERT_TRUE(start(SET_UP).done());
    EXPECT_EQ(obj(START).timer(), 1);
    EXPECT_EQ(obj(START).handler(), SET_UP) << "a wait of 2 fires on its second frame";
    EXPECT_TRUE(pal_uploads(hm).empty());

    ASSERT_TRUE(start(SET_UP).done());
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x1326AE, 0x5E80}}));
    // The start object holds slot 0, so the first spawn gets slot 1. Its address is kept in the
    // block, where the end of the fight finds the controller to free it.
    EXPECT_EQ(block().main_obj(), obj_addr(3, 1));
    EXPECT_EQ(spawned(3, 1), (std::vector<std::pair<uint32_t, uint32_t>>{
                                 {CONTROLLER, 0}, {0x12EA24, 0}, {0x12F26A, 0}}));
    EXPECT_EQ(spawned(4, 1), (std::vector<std::pair<uint32_t, uint32_t>>{{0x11C1DE, 0}, {0x11C39A, 0}}));
    for (uint32_t a : {obj_addr(3, 1), obj_addr(3, 2), obj_addr(4, 0), obj_addr(4, 1)})
        EXPECT_EQ(obj(a).parent(), START) << hex(a);
    EXPECT_EQ(hm.ram16(B12CB72_NECK_EXTRA), 0);
    EXPECT_EQ(hm.ram16(B12CB72_CHAIN_HEADING), 0x1234) << "the word after it is the controller's";
    EXPECT_EQ(hm.ram8(B12CB72_WANDER_ON), 0);
    EXPECT_EQ(hm.ram8(B12CB72_DROP_INDEX), 0);
    EXPECT_EQ(hm.ram8(B12CB72_DROP_DONE), 0);
    EXPECT_EQ(hm.ram16(B12CB72_ARM_WEAPON), 0);
    EXPECT_EQ(obj(START).handler(), WAIT_END);

    pool_all_free(hm);
    fill_groups(3, 1);
    // A timer of 1 fires on this very call, which skips the waiting frame already covered above.
    put_obj(hm, 3, 0, GameObj{}.handler(SET_UP).timer(1));
    ASSERT_TRUE(start(SET_UP).done());
    EXPECT_EQ(block().main_obj(), obj_addr(4, 0));
    EXPECT_EQ(spawned(4, 1), (std::vector<std::pair<uint32_t, uint32_t>>{
                                 {CONTROLLER, 0}, {0x12EA24, 0}, {0x12F26A, 0}, {0x11C1DE, 0}, {0x11C39A, 0}}))
        << "with group 3 full the spawns of groups 3-4 go on to group 4";
}

// The two rows treat a full pool differently. SET_UP stores the failure value and moves on, so the
// fight can run without a controller; PASSING stays in its state and tries again on the next call.
TEST_F(Boss12CB72Start, TheSetUpKeepsAFailedControllerSpawnButThePassingAppearanceWaitsForARecord) {
    fill_groups(3, 2);
    put_obj(hm, 3, 0, GameObj{}.handler(SET_UP).timer(1));
    ASSERT_TRUE(start(SET_UP).done());
    // All ones is the failed spawn's result, stored as it is. The end row has to cope with this
    // value in place of a record address.
    EXPECT_EQ(block().main_obj(), 0xFFFFFFFFu);
    EXPECT_EQ(obj(START).handler(), WAIT_END);
    for (uint32_t s = 0; s < OBJ_SLOTS; s++) EXPECT_TRUE(obj_is_free(hm, 5, s)) << "group 4 was full as well";

    put_obj(hm, 3, 0, GameObj{}.handler(PASSING).timer(1));
    // The seeded address and the 9 below must outlive the failed try: the row may not store a
    // result or clear its words until the controller has a record.
    block().main_obj(0x1234).write(hm);
    hm.put16(B12CB72_NECK_EXTRA, 9);
    RowResult r = start(PASSING);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {{START + 6, START + 7}})) << "only the timer moves";
    EXPECT_EQ(obj(START).timer(), 0);
    EXPECT_EQ(obj(START).handler(), PASSING);

    // Exactly one record is freed, and the timer is already 0. The controller takes that record
    // and nothing is left for further spawns, yet the row still goes on to WAIT_END, so the
    // controller's spawn alone decides whether it waits.
    obj_set_free(hm, 4, 5, true);
    r = start(PASSING);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(block().main_obj(), obj_addr(4, 5)) << "a wait that has fired keeps firing";
    EXPECT_EQ(obj(obj_addr(4, 5)).handler(), PASSING_CONTROLLER);
    EXPECT_EQ(hm.ram16(B12CB72_NECK_EXTRA), 0);
    EXPECT_EQ(obj(START).handler(), WAIT_END);
}

TEST_F(Boss12CB72Start, ThePassingAppearanceLeavesTheCommandsModeHitPointsAndPalettesAlone) {
    put_obj(hm, 3, 0, GameObj{}.handler(PASSING).timer(2));
    // These values stand for a block already in use. The full fight's first row would zero the
    // commands and mode and set 150 hit points, so finding them unchanged shows that this path
    // does none of that.
    block().cmd0(0x81).mode(4).hp(fix(7)).write(hm);
    RowResult first = start(PASSING);
    ASSERT_TRUE(first.done());
    EXPECT_TRUE(writes_only(first, {{START + 6, START + 7}})) << "a wait of 2 fires on its second frame";
    EXPECT_EQ(obj(START).timer(), 1);
    ASSERT_TRUE(start(PASSING).done());
    EXPECT_EQ(block().main_obj(), obj_addr(3, 1));
    EXPECT_EQ(obj(obj_addr(3, 1)).handler(), PASSING_CONTROLLER);
    EXPECT_EQ(live(3, 2, 0x12EA24).size(), 1u);
    EXPECT_EQ(block().cmd0(), 0x81);
    EXPECT_EQ(block().mode(), 4);
    EXPECT_EQ(block().hp(), fix(7));
    EXPECT_TRUE(pal_uploads(hm).empty());
}

// Either condition ends the fight. The timer is compared as a signed 16-bit number and must exceed
// 14400, so 14400 itself does not end it and 14401 does, while 0x8000 reads as -32768. Hit points
// are compared with their fraction, so a raw 1, which is 1/65536 of a point, still counts as
// alive.
TEST_F(Boss12CB72Start, TheFightEndsWithTheHitPointsOrAZoneTimerPast14400) {
    struct Case {
        const char* what;
        uint16_t zone_timer;
        int32_t hp;
        bool ends;
    } cases[] = {
        {"on time and alive", 14400, fix(1), false},
        {"a fraction of a hit point", 0, 1, false},
        {"hit points exactly 0", 0, 0, true},
        {"below 0", 0, -fix(2), true},
        {"one frame too long", 14401, fix(150), true},
        {"a timer past 32767 counts as negative", 0x8000, fix(150), false},
    };
    // The cases that end the fight read the lead's position and frame, so a lead must exist before
    // the row runs.
    body({Member{.kind = B12CB72_KIND_LEAD}});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Cases that end the fight change the handler, so the record is put back into WAIT_END on
        // each pass.
        put_obj(hm, 3, 0, GameObj{}.handler(WAIT_END));
        hm.put8(B12CB72_DROP_DONE, 0xFF);
        hm.put16(RAM_ZONE_TIMER, k.zone_timer);
        block().hp(k.hp).mode(0).write(hm);
        ASSERT_TRUE(start(WAIT_END).done());
        EXPECT_EQ(hm.ram8(B12CB72_DROP_DONE), 0) << "cleared every frame";
        EXPECT_EQ(obj(START).handler(), k.ends ? B12CB72_START_ENDING : WAIT_END);
        EXPECT_EQ(block().mode(), k.ends ? ENDING : 0);
    }
}

TEST_F(Boss12CB72Start, AtTheEndTheControllerGoesTheMusicStopsAndTheLeadBreaksIntoDebrisScaledByItsFrameAndZoom) {
    body({Member{.kind = B12CB72_KIND_LEAD}});
    // The lead's address is taken once and used again after the loop empties the pool and rebuilds
    // the body, so it relies on body() placing the lead in the same record each time.
    const uint32_t lead = member(0), frame = 0x1B0000;
    // The two signed frame words, 3 and -5, feed the debris parameter. They sit in ROM, so
    // emptying the pool leaves them in place and the loop need not write them again.
    hm.poke_rom16(frame, 3);
    hm.poke_rom16(frame + 2, uint16_t(-5));
    hm.put32(lead + 16, frame);
    hm.put32(lead + 20, 0x00D2ABCD);  // 210 and a fraction
    hm.put32(lead + 24, 0xFFF61234);  // -10
    hm.put8(lead + 30, 0x40);         // g = 192
    const uint32_t controller = put_obj(hm, 4, 3, GameObj{}.handler(CONTROLLER));
    struct Case {
        const char* what;
        bool alt;
        uint16_t stage;
        // The alternative set's numbers lie 83 above the normal ones: 22 becomes 105, 20 becomes
        // 103, and the music goes from 31 to 114.
        std::vector<uint8_t> sounds;
        bool group5_full = false;
    } cases[] = {
        {"a plain stage", false, 3, {22, 20}},
        {"stage 7 has no fanfare", false, 7, {22}},
        {"the alternative set", true, 2, {105, 103}},
        {"the debris's first group full", false, 3, {22, 20}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        body({Member{.kind = B12CB72_KIND_LEAD}});
        hm.put32(lead + 16, frame);
        hm.put32(lead + 20, 0x00D2ABCD);
        hm.put32(lead + 24, 0xFFF61234);
        hm.put8(lead + 30, 0x40);
        // Each coordinate has different upper and lower halves, so the result shows where each
        // half came from: 0x11112222 must end as 0x00D22222, with the lead's 210 over the start
        // object's own fraction.
        put_obj(hm, 3, 0, GameObj{}.handler(WAIT_END).x(0x11112222).y(0x33334444));
        put_obj(hm, 4, 3, GameObj{}.handler(CONTROLLER));
        block().main_obj(controller).hp(0).mode(0x20).no_hit(0).write(hm);
        hm.put8(RAM_SYS_FLAGS, GAME_FLAG_OVER);
        hm.put8(RAM_SND_ALT, k.alt);
        hm.put16(RAM_STAGE, k.stage);
        const uint8_t music = k.alt ? 114 : 31;
        hm.put8(RAM_SND_CHANNELS + music, music);  // playing
        // The filling comes after the other records are placed and covers group 5 alone, so the
        // debris has to go on to group 6.
        if (k.group5_full) fill_groups(5, 1);
        const uint32_t debris_group = k.group5_full ? 6 : 5;
        const RowResult r = start(WAIT_END);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0x11);
        EXPECT_EQ(block().no_hit(), 0xFF);
        // Mode gains the ending bit and keeps what it had, so 0x20 becomes 0x21; a plain store
        // would lose the seeded bit.
        EXPECT_EQ(block().mode(), 0x21);
        EXPECT_EQ(hm.ram8(RAM_SND_CHANNELS + music), 0) << "the music is stopped";
        EXPECT_EQ(r.sound_msgs.front(), (std::vector<uint8_t>{4, 0x86, music, 0}));
        EXPECT_TRUE(obj_is_free(hm, 4, 3)) << "the controller";
        EXPECT_EQ(obj(START).x(), 0x00D22222) << "the lead's pixel words, own fractions";
        EXPECT_EQ(obj(START).y(), int32_t(0xFFF64444));
        // 3 x 192 << 11 keeps 0x120000's middle byte; (-5 x 192) >> 5 = -30 is the top byte.
        EXPECT_EQ(args_of(debris_group, 1, OBJ_STATE_FRAGMENT), std::vector<uint32_t>{0xE2120005});
        EXPECT_EQ(obj(obj_addr(debris_group, 0)).parent(), START);
        std::vector<uint8_t> sounds = played(r);
        sounds.erase(sounds.begin());  // the stop's first message
        EXPECT_EQ(sounds, k.sounds);
        EXPECT_EQ(obj(START).timer(), 10);
        EXPECT_EQ(obj(START).handler(), B12CB72_START_ENDING);
    }
}

TEST_F(Boss12CB72Start, AFailedControllerSpawnIsFreedAsNothing) {
    body({Member{.kind = B12CB72_KIND_LEAD}});
    put_obj(hm, 3, 0, GameObj{}.handler(WAIT_END));
    // This is the value SET_UP leaves behind when the pool is full; the end row must not treat it
    // as a record to free.
    block().main_obj(0xFFFFFFFF).hp(0).write(hm);
    const RowResult r = start(WAIT_END);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(START).handler(), B12CB72_START_ENDING);
    for (const RamChange& ch : r.ram) {
        if (ch.addr >= OBJ_FREE_BITS && ch.addr < OBJ_FREE_BITS + 48) {
            // Each group has four bytes of free bits, so masking off the low two address bits
            // gives the group's first byte. Group 5 starts at offset 20, and a change in any other
            // group's bits would mean that something besides the debris's record was taken or
            // released.
            EXPECT_EQ(ch.addr & ~3u, OBJ_FREE_BITS + 4 * 5) << "only the debris's spawn: " << hex(ch.addr);
        }
    }
}

TEST_F(Boss12CB72Start, After150FramesTheMembersDieTheChildrenGoAndTheSceneBandIsBlanked) {
    put_obj(hm, 3, 0, GameObj{}.handler(B12CB72_START_ENDING).timer(2));
    ASSERT_TRUE(start(B12CB72_START_ENDING).done());
    EXPECT_EQ(obj(START).timer(), 1);
    EXPECT_EQ(obj(START).handler(), B12CB72_START_ENDING) << "a wait of 2 fires on its second frame";
    ASSERT_TRUE(start(B12CB72_START_ENDING).done());
    EXPECT_EQ(obj(START).timer(), 150);
    EXPECT_EQ(obj(START).handler(), B12CB72_START_DYING);

    // Writing the timer word directly shortens the 150-frame wait to two calls and leaves the rest
    // of the record as the ending row left it.
    hm.put16(START + 6, 2);
    ASSERT_TRUE(start(B12CB72_START_DYING).done());
    EXPECT_EQ(obj(START).handler(), B12CB72_START_DYING);
    EXPECT_EQ(block().mode(), 0);

    // A non-zero line offset shows that the blanked band moves with it instead of starting at the
    // table's base.
    hm.put16(RAM_LINE_OFFSET, 0x30);
    block().mode(ENDING).damaged(0xFF).write(hm);
    hm.put8(RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    const RowResult r = start(B12CB72_START_DYING);
    ASSERT_TRUE(r.done());
    // The dying bit joins the ending bit rather than replacing it.
    EXPECT_EQ(block().mode(), ENDING | DYING);
    EXPECT_EQ(hm.ram8(START + 89), 0xFF);
    EXPECT_EQ(hm.ram16(RAM_FOCUS), 160);
    EXPECT_EQ(hm.ram16(RAM_FOCUS_Y), 116);
    EXPECT_EQ(block().damaged(), 0);
    EXPECT_EQ(line_words(hm, HW_LINE_SPRITE_PRIO, 0, 232), std::vector<uint16_t>(232, 0xDDDD));
    // The band is 232 words, or 464 bytes, starting 0x30 bytes in. The words just before and just
    // after it must stay 0, which catches a fill that starts early or runs one line too long.
    EXPECT_EQ(hm.ram16(HW_LINE_SPRITE_PRIO + 0x30 - 2), 0);
    EXPECT_EQ(hm.ram16(HW_LINE_SPRITE_PRIO + 0x30 + 464), 0);
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0x18);
    // The start object releases its own record last in its life, so no row of it runs after this
    // one.
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
}

}  // namespace

// The boss 0x123FCA through its rows: the head's set-up and spawn table, its
// watch over the hit points and the zone timer, the hit flash, the defeat,
// the controller chain of the main object and its break-off drift.
#include <functional>
#include <vector>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/boss_blocks.h"
#include "game/core/hw.h"
#include "game/core/obj_init.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/flow/obj_11800C.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/obj_13E9E8.h"
#include "game/objects/objects_ram.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// The head's rows run from HEAD_START through HEAD_MAIN and DEFEAT_START to DEFEAT. The main
// object has its own chain, which begins at CONTROLLER, loops between FLY_LEFT and EASE and can
// leave for BREAK_OFF at the end of a FLY_LEFT leg. The two objects meet in the shared boss block:
// it holds the anchor position, the hit points and the command bytes. Each test therefore puts one
// record into a state, sets the block, runs one row and reads both back.
constexpr uint32_t HEAD_START = 0x123FCA, HEAD_MAIN = 0x1242EC, DEFEAT_START = 0x12431E, DEFEAT = 0x124358;
constexpr uint32_t CONTROLLER = 0x124404, WAIT_ENTRY = 0x12442A, ENTER = 0x124438, WAIT_FIRST = 0x124466;
constexpr uint32_t FLY_LEFT = 0x1244A2, EASE = 0x1244DA, WAIT_DASH = 0x124524, DASH = 0x124532, RETURN = 0x124550;
constexpr uint32_t BREAK_OFF = 0x124B68, AFTER_BREAK_OFF = 0x124886;

class Boss123FCA : public BossTest {
protected:
    // The head sits in record 0 of group 3, so record 1 is where its first spawn lands when that
    // group is otherwise empty.
    static constexpr uint32_t MAIN = obj_addr(3, 1);
    // Each sound is registered together with its shifted twin, so a test can tell which of the two
    // a row played. The main object starts in FLY_LEFT, a state none of the head's rows writes, so
    // a change made by the head shows up in its handler.
    Boss123FCA() {
        put_sound_commands(hm, {SOUND_BOSS_ALERT, SOUND_BOSS_ALERT + SOUND_ALT_SHIFT, SOUND_ZONE_CLEAR, SOUND_ZONE_CLEAR + SOUND_ALT_SHIFT, SOUND_HIT, SOUND_HIT + SOUND_ALT_SHIFT, SOUND_DESTROYED, SOUND_DESTROYED + SOUND_ALT_SHIFT});
        put_obj(hm, 3, 1, GameObj{}.handler(FLY_LEFT).parent(HEAD));
    }
    RowResult head(uint32_t row) { return call_obj_row(row, HEAD, RegsAfter::kept); }
    RowResult main(uint32_t row) { return call_obj_row(row, MAIN, RegsAfter::kept); }
    // Reads the four command bytes as one big-endian long with cmd0 at the top: cmd0 0xE1, cmd1
    // 0x82, cmd2 0x11 and cmd3 0x22 give 0xE1821122. A comparison with it also proves that the
    // bytes a row should leave alone were left alone.
    uint32_t cmd() const { return hm.ram32(RAM_HAND_BOSS.cmd0); }
    // Collects the spawn arguments of the live objects that are in the given state within the
    // given groups. An empty result means that nothing was spawned there, so one comparison covers
    // both the count and the arguments.
    std::vector<uint32_t> args_of(uint32_t first_group, uint32_t groups, uint32_t state) const {
        std::vector<uint32_t> out;
        for (uint32_t a : live(first_group, groups, state)) out.push_back(obj(a).param());
        return out;
    }
};

// ---- head -----------------------------------------------------------------------------------------

TEST_F(Boss123FCA, TheHeadSetsTheBlockPalettesMarksAndBandUpThenSpawnsItsMainObjectAndSeventeenParts) {
    // The fixture has already filled this record. Unless it is freed, the controller would land in
    // a later one and the checks against MAIN would fail.
    obj_set_free(hm, 3, 1, true);  // the controller's record
    hm.put16(RAM_LINE_OFFSET, 0x0040);
    hm.put16(HW_PF2 + 0x10, 0x1234);
    put_obj(hm, 3, 0, GameObj{}.handler(HEAD_START).colour(9).base_colour(7).coll_flags(0x14).hit_by(1));
    // The fields the start must clear are given other values first, so that a missing write is
    // seen. The 0x5A bytes here and behind damaged are neighbours that must survive: a word-sized
    // clear would wipe them.
    hm.put8(HEAD + 89, 0xFF);
    hm.put8(HEAD + 90, 0x5A);
    block().cmd0(1).cmd1(2).cmd3(4).damaged(0xFF).no_hit(0).write(hm);
    hm.put8(RAM_HAND_BOSS.damaged + 1, 0x5A);
    hm.put16(RAM_HIT_MARK_COUNT, 9);
    ASSERT_TRUE(head(HEAD_START).done());

    const HandBossBlock b = block();
    EXPECT_EQ(b.palette_a(), 0x125A0Cu);
    EXPECT_EQ(b.palette_b(), 0x125A8Cu);
    EXPECT_EQ(b.main_obj(), MAIN) << "the first record of groups 3-4";
    EXPECT_EQ(obj(MAIN).handler(), CONTROLLER);
    EXPECT_EQ(obj(MAIN).parent(), HEAD);
    EXPECT_EQ(cmd(), 0u);
    EXPECT_EQ(b.no_hit(), 0xFF);
    // Hit points are 16.16 fixed point, so 0xFA0000 is 250 whole points.
    EXPECT_EQ(b.hp(), 0xFA0000);
    EXPECT_EQ(b.damaged(), 0);
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.damaged + 1), 0x5A) << "damaged is a byte";
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x125A0C, 0x5280}, {32, 0x125A8C, 0x5200}}));
    EXPECT_EQ(hm.ram16(RAM_HIT_MARK_COUNT), 0);
    EXPECT_EQ(int16_t(hm.ram16(RAM_FOLLOWER_BOX)), -90);
    EXPECT_EQ(int16_t(hm.ram16(RAM_FOLLOWER_BOX + 2)), 8);
    EXPECT_EQ(int16_t(hm.ram16(RAM_FOLLOWER_BOX + 4)), -36);
    EXPECT_EQ(int16_t(hm.ram16(RAM_FOLLOWER_BOX + 6)), 32);
    // The marks fill 32 longs, 128 bytes in all, and the long after them must still be zero, which
    // catches a loop that runs one step too far.
    for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(hm.ram32(RAM_HIT_MARKS + 4 * i), 0x80008000u) << i;
    EXPECT_EQ(hm.ram32(RAM_HIT_MARKS + 128), 0u);
    // The line offset set above, 0x40, moves the band within line RAM. It covers 232 words, so it
    // ends 464 bytes further on, and the word on either side is checked to be untouched.
    EXPECT_EQ(hm.ram16(HW_LINE_SPRITE_PRIO + 0x40 - 2), 0);
    for (uint32_t i = 0; i < 232; i++) EXPECT_EQ(hm.ram16(HW_LINE_SPRITE_PRIO + 0x40 + 2 * i), 0x0DDD) << i;
    EXPECT_EQ(hm.ram16(HW_LINE_SPRITE_PRIO + 0x40 + 464), 0);
    EXPECT_EQ(hm.ram16(HW_PF2 + 0x10), 0) << "playfield 2 cleared";
    const GameObj h = obj(HEAD);
    EXPECT_EQ(h.coll_flags(), 0);
    EXPECT_EQ(h.hit_by(), 0);
    EXPECT_EQ(h.colour(), 0);
    EXPECT_EQ(h.base_colour(), 0);
    EXPECT_EQ(hm.ram8(HEAD + 89), 0);
    EXPECT_EQ(hm.ram8(HEAD + 90), 0x5A) << "the parts' end flag is a byte";
    EXPECT_EQ(h.handler(), HEAD_MAIN);
}

// With the pool empty, each spawn takes the next free record, so reading the records in slot order
// gives back the order of the table's rows. Changing the order of the rows would change which
// record each part gets.
TEST_F(Boss123FCA, TheSpawnTableFillsGroupsThreeToSixInItsRowOrder) {
    pool_all_free(hm);
    put_obj(hm, 3, 0, GameObj{}.handler(HEAD_START));
    ASSERT_TRUE(head(HEAD_START).done());
    std::vector<std::pair<uint32_t, uint32_t>> g34, g56;
    // The head's own record lies in group 3 and is left out, as it is not one of the spawns.
    for (uint32_t g : {3u, 4u})
        for (uint32_t s = 0; s < OBJ_SLOTS; s++)
            if (!obj_is_free(hm, g, s) && obj_addr(g, s) != HEAD) g34.push_back({obj(obj_addr(g, s)).handler(), obj(obj_addr(g, s)).param()});
    for (uint32_t g : {5u, 6u})
        for (uint32_t s = 0; s < OBJ_SLOTS; s++)
            if (!obj_is_free(hm, g, s)) g56.push_back({obj(obj_addr(g, s)).handler(), obj(obj_addr(g, s)).param()});
    EXPECT_EQ(g34, (std::vector<std::pair<uint32_t, uint32_t>>{{CONTROLLER, 0},
                                                               {0x118CF6, 0x1257DC},
                                                               {0x118D12, 0x1257EA},
                                                               {0x124D64, 0},
                                                               {0x124E00, 0x1258C8},
                                                               {0x125016, 0x1258D8},
                                                               {0x125D22, 0}}));
    // The eleven objects here and the seven in groups 3 and 4 make eighteen: the main object and
    // the seventeen parts.
    EXPECT_EQ(g56, (std::vector<std::pair<uint32_t, uint32_t>>{{0x11B14C, 0x12589A},
                                                               {0x11B14C, 0x125832},
                                                               {0x11B14C, 0x125860},
                                                               {0x1250BC, 0x1258E8},
                                                               {0x1253B0, 0x125918},
                                                               {0x12552E, 0x125984},
                                                               {0x11B14C, 0x1257F8},
                                                               {0x11AFA6, 0x1259FC},
                                                               {0x11AEBE, 0},
                                                               {0x11C1DE, 0},
                                                               {0x11C39A, 0}}));
    for (uint32_t a : {obj_addr(3, 2), obj_addr(5, 0)}) EXPECT_EQ(obj(a).parent(), HEAD) << hex(a);
}

// Filling the first group of each pair forces the whole table into the second one. The order must
// stay the same there, and the main object's address must follow the controller to record 0 of
// group 4.
TEST_F(Boss123FCA, WithTheFirstGroupOfEachRowFullTheRowsTakeTheSecond) {
    pool_all_free(hm);
    put_obj(hm, 3, 0, GameObj{}.handler(HEAD_START));
    fill_groups(3, 1);
    fill_groups(5, 1);
    ASSERT_TRUE(head(HEAD_START).done());
    const auto handlers = [&](uint32_t g) {
        std::vector<uint32_t> out;
        for (uint32_t s = 0; s < OBJ_SLOTS; s++)
            if (!obj_is_free(hm, g, s)) out.push_back(obj(obj_addr(g, s)).handler());
        return out;
    };
    EXPECT_EQ(block().main_obj(), obj_addr(4, 0));
    EXPECT_EQ(handlers(4), (std::vector<uint32_t>{CONTROLLER, 0x118CF6, 0x118D12, 0x124D64, 0x124E00, 0x125016, 0x125D22}));
    EXPECT_EQ(handlers(6), (std::vector<uint32_t>{0x11B14C, 0x11B14C, 0x11B14C, 0x1250BC, 0x1253B0, 0x12552E, 0x11B14C,
                                                  0x11AFA6, 0x11AEBE, 0x11C1DE, 0x11C39A}));
    EXPECT_TRUE(handlers(7).empty());
}

// The rows of groups five and six own exactly those two: with both full, the
// parts are not spawned at all rather than spilling into group seven.
TEST_F(Boss123FCA, WithBothGroupsOfTheLaterRowsFullNothingSpillsIntoTheNextGroup) {
    pool_all_free(hm);
    put_obj(hm, 3, 0, GameObj{}.handler(HEAD_START));
    fill_groups(5, 2);
    ASSERT_TRUE(head(HEAD_START).done());
    for (uint32_t s = 0; s < OBJ_SLOTS; s++) EXPECT_TRUE(obj_is_free(hm, 7, s)) << s;
}

TEST_F(Boss123FCA, WithGroupsThreeAndFourFullTheHeadKeepsTheFailedSpawnAsItsMainObject) {
    // The head goes in after the fill because its own record belongs to group 3.
    fill_groups(3, 2);
    put_obj(hm, 3, 0, GameObj{}.handler(HEAD_START));
    ASSERT_TRUE(head(HEAD_START).done());
    // A spawn without room gives back 0xFFFFFFFF, and the head stores that value as it is. The
    // field therefore has to be read as "no object" in this case, not as an address.
    EXPECT_EQ(block().main_obj(), 0xFFFFFFFFu);
    EXPECT_EQ(live(5, 2, 0x11B14C).size(), 4u) << "the rows into groups 5-6 still spawn";
    // Group 7 is counted too. A total of 11 shows that the seven rows meant for groups 3 and 4
    // were dropped and did not move on to later groups.
    uint32_t used = 0;
    for (uint32_t g : {5u, 6u, 7u})
        for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) used += obj_is_free(hm, g, slot) ? 0 : 1;
    EXPECT_EQ(used, 11u) << "and only they: the rows for groups 3-4 go nowhere else";
}

// The two limits on the hit points are compared differently. Smoke looks at the whole part alone,
// so 60 and 0xFFFF/0x10000 still counts as 60, while the end needs the full long to be zero or
// less, so a remainder of 1/0x10000 keeps the boss alive. The zone timer is a signed word: 14400
// is still allowed, 14401 ends the fight, and 0x8000 reads as -32768. The timer is looked at
// first, which is why damaged keeps its old value when time runs out.
TEST_F(Boss123FCA, TheHeadSmokesAtSixtyHitPointsAndEndsAtZeroOrAfter14400FramesInTheZone) {
    struct Case {
        const char* what;
        uint16_t zone_timer;
        int32_t hp;
        uint8_t damaged, damaged_after;
        bool ends;
    } cases[] = {
        {"61 hit points", 14400, fix(61), 0xFF, 0x00, false},
        {"60 hit points", 14400, fix(60), 0x00, 0xFF, false},
        {"60 and a fraction", 14400, fix(60) + 0xFFFF, 0x00, 0xFF, false},
        {"the last fraction of a hit point", 100, 1, 0x00, 0xFF, false},
        {"no hit points", 100, 0, 0x00, 0xFF, true},
        {"below zero", 100, -fix(3), 0x00, 0xFF, true},
        {"a timer past 32767 is below the limit", 0x8000, fix(100), 0xFF, 0x00, false},
        {"too long in the zone: damaged is left as it was", 14401, fix(250), 0x5A, 0x5A, true},
        {"too long and spent", 14401, fix(10), 0x00, 0x00, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The start's address still in the record: the watch writes its own.
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA).colour(3).base_colour(3).hit_by(0));
        hm.put16(RAM_ZONE_TIMER, k.zone_timer);
        hm.put8(RAM_SYS_FLAGS, 0x21);
        block().hp(k.hp).damaged(k.damaged).no_hit(0).write(hm);
        const RowResult r = head(HEAD_MAIN);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(block().damaged(), k.damaged_after);
        EXPECT_EQ(obj(HEAD).handler(), k.ends ? DEFEAT_START : HEAD_MAIN);
        // The end sets bit 4 of the system flags and leaves the rest alone, so 0x21 becomes 0x31.
        EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), k.ends ? 0x31 : 0x21);
        EXPECT_EQ(block().no_hit(), k.ends ? 0xFF : 0x00);
        EXPECT_TRUE(played(r).empty());
    }
}

// The flash is driven by the colour itself. If the head already shows colour 16, the frame goes to
// restoring the base colour and hit_by is left set, so the waiting hit flashes on the next frame.
// Otherwise a hit sets colour 16, clears hit_by and plays the sound. Continuous hits thus blink
// instead of holding the flash colour.
TEST_F(Boss123FCA, AHitShowsColour16ForOneFrameWithACrackAndAHitDuringTheFlashRestoresTheColourFirst) {
    struct Case {
        const char* what;
        uint8_t hit, colour;
        bool alt;
        uint8_t colour_after, hit_after;
        std::vector<uint8_t> sounds;
    } cases[] = {
        {"no hit: the base colour", 0, 16, false, 0x25, 0, {}},
        {"a hit flashes", 1, 0x25, false, 16, 0, {28}},
        {"a hit flashes, alternative sound", 2, 0x25, true, 16, 0, {111}},
        {"a hit during the flash waits a frame", 1, 16, false, 0x25, 1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_obj(hm, 3, 0, GameObj{}.handler(HEAD_MAIN).colour(k.colour).base_colour(0x25).hit_by(k.hit));
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        const RowResult r = head(HEAD_MAIN);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(HEAD).colour(), k.colour_after);
        EXPECT_EQ(obj(HEAD).hit_by(), k.hit_after);
        EXPECT_EQ(played(r), k.sounds);
    }
}

// ---- defeat ---------------------------------------------------------------------------------------

TEST_F(Boss123FCA, TheDefeatSendsTheMainObjectOffAndStartsASparkBurstAnd200Frames) {
    // Colour 16 stands for a last hit whose flash is still showing when the defeat begins, so the
    // check for colour 0 below proves that the row resets it.
    put_obj(hm, 3, 0, GameObj{}.handler(DEFEAT_START).colour(16));
    block().main_obj(MAIN).write(hm);
    ASSERT_TRUE(head(DEFEAT_START).done());
    EXPECT_EQ(obj(MAIN).handler(), BOSS_MAIN_STATE_DRIFT);
    EXPECT_EQ(args_of(3, 2, OBJ_STATE_RAY_EMITTER), std::vector<uint32_t>{32});
    EXPECT_EQ(obj(HEAD).colour(), 0);
    EXPECT_EQ(obj(HEAD).timer(), 200);
    EXPECT_EQ(obj(HEAD).handler(), DEFEAT);
}

TEST_F(Boss123FCA, WithGroupsThreeAndFourFullTheDefeatGoesOnWithoutItsSparkBurst) {
    fill_groups(3, 2);
    put_obj(hm, 3, 0, GameObj{}.handler(DEFEAT_START).colour(16));
    block().main_obj(MAIN).write(hm);
    ASSERT_TRUE(head(DEFEAT_START).done());
    EXPECT_TRUE(live(5, 1, OBJ_STATE_RAY_EMITTER).empty()) << "the burst goes into groups 3-4 only";
    EXPECT_EQ(obj(HEAD).timer(), 200);
    EXPECT_EQ(obj(HEAD).handler(), DEFEAT);
}

// Both effects are timed by the head's countdown, read before it is lowered: 200 is a multiple of
// 4 and of 8 and gives both, 196 is a multiple of 4 alone and gives debris, and 197 and 2 give
// neither.
TEST_F(Boss123FCA, TheDefeatThrowsDebrisEveryFourthFrameAndSmokeEveryEighthAroundTheFocus) {
    block().anchor_x(fix(150) + 0x1234).anchor_y(fix(90) + 0x5678).write(hm);
    // Both draws have the bit above their masks set.
    const uint32_t seed = seed_where(2, [](const std::vector<uint32_t>& d) { return (d[0] & 0x80) && (d[1] & 0x40); });
    const std::vector<uint32_t> d = draws(seed, 2);
    // Each offset is a signed byte packed into the top half of the spawn argument: x runs from
    // -100 to 27 in bits 24-31 and y from -32 to 31 in bits 16-23. A masked x draw of 0, for
    // example, gives -100, stored as 0x9C.
    const uint32_t offsets = uint32_t(uint8_t((d[0] & 0x7F) - 100)) << 24 | uint32_t(uint8_t((d[1] & 0x3F) - 32)) << 16;
    struct Case {
        uint16_t timer;
        bool debris, smoke;
    } cases[] = {{200, true, true}, {196, true, false}, {197, false, false}, {2, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timer);
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(DEFEAT).timer(k.timer));
        const uint8_t parts_end = hm.ram8(HEAD + 89);
        hm.put32(RAM_RNG_SEED, seed);
        ASSERT_TRUE(head(DEFEAT).done());
        EXPECT_EQ(hm.ram16(RAM_FOCUS), 150 - 34);
        EXPECT_EQ(hm.ram16(RAM_FOCUS_Y), 90 - 6);
        EXPECT_EQ(hm.ram16(RAM_FOCUS + 4), 0x5678) << "the anchor's fraction word follows";
        EXPECT_EQ(obj(HEAD).pixel_x(), 150);
        EXPECT_EQ(obj(HEAD).pixel_y(), 90);
        EXPECT_EQ(args_of(5, 2, OBJ_STATE_FRAGMENT), k.debris ? std::vector<uint32_t>{offsets | 3} : std::vector<uint32_t>{});
        EXPECT_EQ(args_of(5, 2, OBJ_STATE_PUFFS), k.smoke ? std::vector<uint32_t>{offsets | 0x0600} : std::vector<uint32_t>{});
        // The seed moves on by two draws when debris is thrown and not at all otherwise. At 200
        // the smoke reuses the offsets of the debris, so it must not draw numbers of its own, or
        // later random results would shift.
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), k.debris ? step_main(step_main(seed)) : seed);
        EXPECT_EQ(obj(HEAD).timer(), k.timer - 1);
        EXPECT_EQ(obj(HEAD).handler(), DEFEAT);
        EXPECT_EQ(hm.ram8(HEAD + 89), parts_end) << "the parts live on until the last frame";
    }
}

// The defeat's and the break-off's spawns in their own groups, run by a head
// in group 1 and the main object in group 8, clear of them.
TEST_F(Boss123FCA, TheDefeatsAndTheBreakOffsSpawnsTakeTheirOwnGroups) {
    const uint32_t h = obj_addr(1, 0), m = obj_addr(8, 1);
    // Returns a closure that sets up its own records, so each run starts from the same state. The
    // captures are copies because state is a parameter and is gone once head_row returns. The
    // timer of 200 makes the debris and the smoke both due.
    const auto head_row = [&](uint32_t state) {
        return [this, h, m, state] {
            put_obj(hm, 1, 0, GameObj{}.handler(state).timer(200));
            put_obj(hm, 8, 1, GameObj{}.handler(FLY_LEFT).parent(h));
            block().main_obj(m).write(hm);
            ASSERT_TRUE(call_obj_row(state, h, RegsAfter::kept).done());
        };
    };
    // The break-off can be run with any of its countdown values here, since it throws debris on
    // frames that are not multiples of 4 as well. An ASSERT that fails inside one of these lambdas
    // leaves the lambda, not the test.
    const auto break_off = [&] {
        put_obj(hm, 8, 1, GameObj{}.handler(BREAK_OFF).parent(h).timer(50));
        ASSERT_TRUE(call_obj_row(BREAK_OFF, m).done());
    };
    struct Case {
        const char* what;
        uint32_t first, count, handler;
        std::function<void()> run;
    } cases[] = {
        {"spark burst", 3, 2, OBJ_STATE_RAY_EMITTER, head_row(DEFEAT_START)},
        {"defeat's debris", 5, 2, OBJ_STATE_FRAGMENT, head_row(DEFEAT)},
        {"defeat's smoke", 5, 2, OBJ_STATE_PUFFS, head_row(DEFEAT)},
        {"break-off's debris", 5, 2, OBJ_STATE_FRAGMENT, break_off},
    };
    for (const Case& k : cases)
        EXPECT_EQ(landings(k.first, k.count, k.handler, k.run), landing_groups(k.first, k.count)) << k.what;
}

TEST_F(Boss123FCA, TheLastDefeatFrameEndsThePartsAndTheSceneAndBlanksLineRamOnlyWithVideoRam) {
    last_defeat_frame_ends_the_scene(DEFEAT, HW_LINE_SPRITE_PRIO);
}

// ---- controller -----------------------------------------------------------------------------------

TEST_F(Boss123FCA, TheControllerStartsTheAnchorAboveTheScreenAndLaunchesAMine) {
    put_obj(hm, 3, 1, GameObj{}.handler(CONTROLLER).parent(HEAD));
    block().anchor_x(fix(77) + 0x1234).write(hm);
    const uint32_t seed = 0x0BADF00D;
    hm.put32(RAM_RNG_SEED, seed);
    ASSERT_TRUE(main(CONTROLLER).done());
    EXPECT_EQ(block().anchor_x(), 0) << "fraction and all";
    // 0xFFC40000 is -60 in 16.16 fixed point. The x written before the call carries a fraction so
    // that clearing the whole part alone would be noticed.
    EXPECT_EQ(block().anchor_y(), int32_t(0xFFC40000));
    EXPECT_EQ(obj(MAIN).pixel_x(), 320);
    // One draw gives the height, from 45 to 172. It is written to the main object's own position,
    // not to the anchor.
    EXPECT_EQ(obj(MAIN).pixel_y(), int16_t((draws(seed, 1)[0] & 0x7F) + 45));
    EXPECT_EQ(args_of(5, 2, OBJ_STATE_SPLIT_MINE), std::vector<uint32_t>{0x58000});
    EXPECT_EQ(obj(MAIN).timer(), 120);
    EXPECT_EQ(obj(MAIN).handler(), WAIT_ENTRY);
}

// The waits count in the word at offset 6, but the two flight legs count in the word at 62,
// because they keep the number of passes left in the first one. The count is lowered and the
// stored result is judged as a signed word: 0 becomes 0xFFFF, which is negative and leaves the
// state, while 0x8000 becomes 0x7FFF, which is positive and stays.
TEST_F(Boss123FCA, TimedStatesLeaveWhenTheirCountReachesZero) {
    struct Case {
        uint32_t state, timer_at;
        uint16_t before;
        uint32_t after;
    } cases[] = {
        {WAIT_ENTRY, 6, 2, WAIT_ENTRY}, {WAIT_ENTRY, 6, 1, ENTER},     {WAIT_ENTRY, 6, 0, ENTER},
        {WAIT_DASH, 6, 2, WAIT_DASH},   {WAIT_DASH, 6, 1, DASH},       {WAIT_FIRST, 6, 2, WAIT_FIRST},
        {FLY_LEFT, 62, 2, FLY_LEFT},    {EASE, 62, 2, EASE},           {WAIT_ENTRY, 6, 0x8000, WAIT_ENTRY},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state) + " " + std::to_string(k.before));
        put_obj(hm, 3, 1, GameObj{}.handler(k.state).parent(HEAD));
        hm.put16(MAIN + k.timer_at, k.before);
        ASSERT_TRUE(main(k.state).done());
        EXPECT_EQ(hm.ram16(MAIN + k.timer_at), uint16_t(k.before - 1));
        EXPECT_EQ(obj(MAIN).handler(), k.after);
    }
}

// Each frame adds 1 to x and 0.375 (0x6000) to y. From 288.5 the first call reaches 289.5, short
// of 290, and the second reaches 290.5 and leaves. Bit 7 of cmd0 is added to the bits already
// there, so 0x01 becomes 0x81.
TEST_F(Boss123FCA, TheEntryCarriesTheAnchorToX290ThenArmsAChargeVolleyAndWaits) {
    put_obj(hm, 3, 1, GameObj{}.handler(ENTER).parent(HEAD));
    block().anchor_x(fix(288) + 0x8000).anchor_y(fix(-20)).cmd0(0x01).write(hm);
    ASSERT_TRUE(main(ENTER).done());
    EXPECT_EQ(block().anchor_x(), fix(289) + 0x8000);
    EXPECT_EQ(block().anchor_y(), fix(-20) + 0x6000);
    EXPECT_EQ(obj(MAIN).handler(), ENTER);
    ASSERT_TRUE(main(ENTER).done());
    EXPECT_EQ(block().cmd0(), 0x81);
    EXPECT_EQ(obj(MAIN).timer(), 80);
    EXPECT_EQ(obj(MAIN).handler(), WAIT_FIRST);
}

TEST_F(Boss123FCA, AfterTheWaitTheBossCanBeHitAndTheFirstOfThreePassesBegins) {
    put_obj(hm, 3, 1, GameObj{}.handler(WAIT_FIRST).parent(HEAD).timer(1));
    // Offset 58 holds the direction of the drift in the ease legs. It is filled here because the
    // first pass has to start from 0, which means downwards.
    hm.put8(MAIN + 58, 0x77);
    hm.put8(RAM_SND_ALT, 1);
    block().no_hit(0xFF).write(hm);
    const RowResult r = main(WAIT_FIRST);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BOSS_ALERT + SOUND_ALT_SHIFT});
    EXPECT_EQ(block().no_hit(), 0);
    EXPECT_EQ(hm.ram8(MAIN + 58), 0);
    EXPECT_EQ(obj(MAIN).timer(), 3);
    EXPECT_EQ(block().cmd0(), 0x80);
    EXPECT_EQ(hm.ram16(MAIN + 62), 30);
    EXPECT_EQ(obj(MAIN).handler(), FLY_LEFT);
}

// The leg moves 3 pixels left per frame, and the hit points are looked at when its count runs out.
// The whole part alone is compared with 200, so 200 and a fraction already breaks off while 201
// flies on. The break-off clears the four command bytes and the mode before it sets bit 0 of cmd1,
// so no order given earlier stays active.
TEST_F(Boss123FCA, AFlyLeftLegEndsInAnEaseLegOrAtTwoHundredHitPointsInTheBreakOff) {
    struct Case {
        int32_t hp;
        bool breaks_off;
        uint8_t alt = 0;
    } cases[] = {{fix(201), false}, {fix(200) + 0xFFFF, true}, {fix(200), true, 1}, {fix(-5), true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hp);
        hm.put8(RAM_SND_ALT, k.alt);
        put_obj(hm, 3, 1, GameObj{}.handler(FLY_LEFT).parent(HEAD).timer(2).param(0x12345678));
        hm.put16(MAIN + 62, 1);
        block().anchor_x(fix(200) + 0x4000).hp(k.hp).cmd0(0x81).cmd1(0x80).cmd2(0x11).cmd3(0x22).mode(5).no_hit(0).write(hm);
        const RowResult r = main(FLY_LEFT);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(block().anchor_x(), fix(197) + 0x4000);
        if (k.breaks_off) {
            EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.alt ? 103 : 20)});
            EXPECT_EQ(cmd(), 0x00010000u) << "all cleared, then the break-off bit";
            EXPECT_EQ(block().mode(), 0);
            EXPECT_EQ(block().no_hit(), 0xFF);
            EXPECT_EQ(obj(MAIN).timer(), 80);
            EXPECT_EQ(obj(MAIN).param(), 0x12457Eu);
            EXPECT_EQ(obj(MAIN).handler(), BREAK_OFF);
        } else {
            EXPECT_TRUE(played(r).empty());
            EXPECT_EQ(cmd(), 0xE1821122u) << "cmd0 bits 5 and 6, cmd1 bit 1";
            EXPECT_EQ(hm.ram16(MAIN + 62), 36);
            // The number of passes is left alone here; the end of the ease leg lowers it.
            EXPECT_EQ(obj(MAIN).timer(), 2);
            EXPECT_EQ(obj(MAIN).handler(), EASE);
        }
    }
}

TEST_F(Boss123FCA, TheEaseLegClosesOnX300WhileDriftingDownOrUp) {
    struct Case {
        int32_t x;
        uint8_t up;
        int32_t y_after;
    } cases[] = {{fix(100) + 0x8000, 0, fix(50) + 0x16000}, {fix(320), 0xFF, fix(50) - 0x16000}};
    for (const Case& k : cases) {
        put_obj(hm, 3, 1, GameObj{}.handler(EASE).parent(HEAD).timer(2));
        hm.put8(MAIN + 58, k.up);
        hm.put16(MAIN + 62, 5);
        block().anchor_x(k.x).anchor_y(fix(50)).write(hm);
        ASSERT_TRUE(main(EASE).done());
        EXPECT_EQ(block().anchor_x(), k.x - ((k.x - fix(300)) >> 4));
        EXPECT_EQ(block().anchor_y(), k.y_after);
        EXPECT_EQ(obj(MAIN).handler(), EASE);
    }
}

TEST_F(Boss123FCA, AfterThreePassesTheDriftTurnsRoundAndTheBossDashesLeft) {
    struct Case {
        uint16_t passes;
        uint32_t after;
    } cases[] = {{2, FLY_LEFT}, {1, DASH}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.passes);
        put_obj(hm, 3, 1, GameObj{}.handler(EASE).parent(HEAD).timer(k.passes));
        // 0x0F is neither of the two normal directions. It shows that the turn inverts the whole
        // byte, giving 0xF0, and does not merely store 0 or 0xFF.
        hm.put8(MAIN + 58, 0x0F);
        hm.put16(MAIN + 62, 1);
        block().anchor_x(fix(300)).cmd0(0x65).write(hm);
        ASSERT_TRUE(main(EASE).done());
        EXPECT_EQ(obj(MAIN).handler(), k.after);
        if (k.after == FLY_LEFT) {
            // Another pass arms a new charge volley by adding bit 7, so 0x65 becomes 0xE5.
            EXPECT_EQ(block().cmd0(), 0xE5);
            EXPECT_EQ(hm.ram16(MAIN + 62), 30);
            EXPECT_EQ(hm.ram8(MAIN + 58), 0x0F);
            EXPECT_EQ(obj(MAIN).timer(), 1);
        } else {
            EXPECT_EQ(block().cmd0(), 0x25) << "bits 6 and 7 cleared";
            EXPECT_EQ(hm.ram8(MAIN + 58), 0xF0);
            EXPECT_EQ(obj(MAIN).timer(), 30);
        }
    }
}

// The dash covers 6 pixels a frame: 47 goes to 41, still right of 40, then to 35, where bit 2 of
// cmd0 is set and the return begins. The return covers 2 pixels a frame, from 287 over 289 to 291,
// past 290. There bit 2 is cleared and bit 7 set, so 0x05 becomes 0x81, and a new round of three
// passes starts.
TEST_F(Boss123FCA, TheDashToX40SwitchesMissilesOnAndTheReturnToX290SwitchesThemOff) {
    put_obj(hm, 3, 1, GameObj{}.handler(DASH).parent(HEAD));
    block().anchor_x(fix(47)).cmd0(0x01).write(hm);
    ASSERT_TRUE(main(DASH).done());
    EXPECT_EQ(block().anchor_x(), fix(41));
    EXPECT_EQ(obj(MAIN).handler(), DASH);
    ASSERT_TRUE(main(DASH).done());
    EXPECT_EQ(block().anchor_x(), fix(35));
    EXPECT_EQ(block().cmd0(), 0x05);
    EXPECT_EQ(obj(MAIN).handler(), RETURN);

    block().anchor_x(fix(287)).write(hm);
    ASSERT_TRUE(main(RETURN).done());
    EXPECT_EQ(block().anchor_x(), fix(289));
    EXPECT_EQ(obj(MAIN).handler(), RETURN);
    ASSERT_TRUE(main(RETURN).done());
    EXPECT_EQ(block().cmd0(), 0x81);
    EXPECT_EQ(obj(MAIN).timer(), 3);
    EXPECT_EQ(hm.ram16(MAIN + 62), 30);
    EXPECT_EQ(obj(MAIN).handler(), FLY_LEFT);
}

// ---- break-off ------------------------------------------------------------------------------------

TEST_F(Boss123FCA, TheBreakOffDriftsRightSlowingWithItsTimerAndThrowsDebrisWithACrackle) {
    // Each draw has the bit above its mask set.
    const uint32_t quiet = seed_where(3, [](const std::vector<uint32_t>& d) { return (d[0] & 0x40) && (d[1] & 0x40) && (d[2] & 1); });
    // The third draw decides on the crackle by its lowest bit alone: clear plays it, set keeps
    // quiet. The loud seed has bit 1 set as well, so a row that tested two bits would stay silent
    // and fail.
    const uint32_t loud =
        seed_where(3, [](const std::vector<uint32_t>& d) { return (d[0] & 0x40) && (d[1] & 0x40) && (d[2] & 3) == 2; });
    struct Case {
        int16_t x;
        uint16_t timer;
        uint32_t seed;
        int16_t x_after;
        std::vector<uint8_t> sounds;
        uint32_t after;
        uint8_t alt = 0;
    } cases[] = {
        {100, 80, quiet, 110, {}, BREAK_OFF},
        {429, 79, loud, 438, {53}, BREAK_OFF},
        {429, 79, loud, 438, {136}, BREAK_OFF, 1},
        {430, 80, quiet, 430, {}, BREAK_OFF},
        {-20, 1, quiet, -20, {}, AFTER_BREAK_OFF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        hm.put8(RAM_SND_ALT, k.alt);
        pool_all_free(hm);
        put_obj(hm, 3, 1, GameObj{}.handler(BREAK_OFF).parent(HEAD).timer(k.timer).param(0x12457E));
        block().anchor_x(fix(k.x) + 0x9000).anchor_y(fix(77)).write(hm);
        hm.put32(RAM_RNG_SEED, k.seed);
        // The registers are compared by hand in this test, so the values on entry are built first,
        // with A0 pointing to the main object.
        native_regs_t in = entry_regs();
        in.a[0] = MAIN;
        const RowResult r = call_obj_row(BREAK_OFF, MAIN);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, in))) << "D0, D1 and A1 as they came";
        EXPECT_EQ(block().anchor_x(), fix(k.x_after) + 0x9000);
        EXPECT_EQ(obj(MAIN).pixel_x(), k.x_after);
        EXPECT_EQ(obj(MAIN).pixel_y(), 77);
        const std::vector<uint32_t> d = draws(k.seed, 2);
        // The x offset runs from -63 to 0, so the debris does not appear to the right of its base
        // point. The y offset runs from -32 to 31, as in the defeat.
        const uint32_t arg = uint32_t(uint8_t((d[0] & 0x3F) - 63)) << 24 | uint32_t(uint8_t((d[1] & 0x3F) - 32)) << 16 | 3;
        EXPECT_EQ(args_of(5, 2, OBJ_STATE_FRAGMENT), std::vector<uint32_t>{arg});
        EXPECT_EQ(played(r), k.sounds);
        EXPECT_EQ(obj(MAIN).timer(), k.after == BREAK_OFF ? k.timer - 1 : 90);
        EXPECT_EQ(obj(MAIN).handler(), k.after);
        EXPECT_EQ(obj(MAIN).param(), 0x12457Eu);
    }
}

}  // namespace

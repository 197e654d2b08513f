// The boss 0x125DC2 through its rows: the head's set-up, palette and spawn
// table, its watch over the hit points and the zone timer, the defeat, the
// main object's entry and rise, and the pattern chain of the main object
// with its phase changes.
#include <functional>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/boss_125DC2.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/obj_125DC2.h"
#include "game/core/boss_blocks.h"
#include "game/core/hw.h"
#include "game/core/obj_init.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/obj_13E9E8.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// Drives the boss's head and main object through their rows in emulated memory and checks what
// each frame writes, spawns and plays. The fixture sets up a head in its watching state and a main
// object in the first chain state, joined through the boss block; head and main then run one row
// on one of them. The head sets the boss up, watches for its end and plays the defeat, while the
// main object enters, rises and walks the chain of 43 states. chain prepares a chain state with
// its steering fields, and the tests fill in the block around it.
constexpr uint32_t HEAD_START = 0x125DC2, WATCH = 0x12601C, DEFEAT_START = 0x12604C, DEFEAT = 0x126086;
constexpr uint32_t MAIN_START = 0x126132, WAIT = 0x126158, RISE = 0x1261AA;
constexpr uint32_t PALETTE = 0x1A3000;
// Main object: target point, target speed, 8.8 speed, salvo counter.
constexpr uint32_t TX = 80, TY = 82, TS = 84, SPEED88 = 86, SALVO = 62;

// Phase 1, 2 and 3 of the pattern chain, in chain order.
constexpr uint32_t PHASE_1[] = {0x1261FE, 0x126254, 0x126282, 0x1262B0, 0x126310, 0x126364, 0x126390,
                                0x1263BE, 0x126402, 0x126430, 0x12645E, 0x12649C, 0x1264CA, 0x1264F8,
                                0x12652C, 0x126562, 0x126590, 0x1265BE, 0x126608, 0x126670};
// The loop of this phase closes on its second state: 0x126936 goes back to 0x126710, so 0x1266C2
// is passed on the way in and not again.
constexpr uint32_t PHASE_2[] = {0x1266C2, 0x126710, 0x126744, 0x126772, 0x1267BC, 0x1267F0,
                                0x12681E, 0x126844, 0x12687E, 0x1268D4, 0x126902, 0x126936};
// As in phase 2, the last state returns to the second one, 0x1269C4. Phase 1 differs: its last
// state goes back to its first.
constexpr uint32_t PHASE_3[] = {0x126976, 0x1269C4, 0x1269F2, 0x126A2A, 0x126A7A, 0x126AB4,
                                0x126AE2, 0x126B10, 0x126B3E, 0x126B7E, 0x126BAA};

std::vector<uint32_t> chain_states() {
    std::vector<uint32_t> all(std::begin(PHASE_1), std::end(PHASE_1));
    all.insert(all.end(), std::begin(PHASE_2), std::end(PHASE_2));
    all.insert(all.end(), std::begin(PHASE_3), std::end(PHASE_3));
    return all;
}

// Bit b of cmd byte n within the command long.
constexpr uint32_t c(uint32_t n, uint32_t b) { return 1u << (24 - 8 * n + b); }

class Boss125DC2 : public BossTest {
protected:
    static constexpr uint32_t MAIN = obj_addr(3, 1);
    Boss125DC2() {
        put_sound_commands(hm, {SOUND_BOSS_ALERT, SOUND_BOSS_ALERT + SOUND_ALT_SHIFT, SOUND_BURST,
                                SOUND_BURST + SOUND_ALT_SHIFT, SOUND_HIT, SOUND_HIT + SOUND_ALT_SHIFT});
        put_obj(hm, 3, 0, GameObj{}.handler(WATCH));
        put_obj(hm, 3, 1, GameObj{}.handler(0x1261FE).parent(HEAD));
        // The head finds the main object through this pointer when the defeat starts.
        block().main_obj(MAIN).write(hm);
    }
    // Both helpers expect the registers to come back unchanged, so a test that calls them checks
    // this without saying so.
    RowResult head(uint32_t row) { return call_obj_row(row, HEAD, RegsAfter::kept); }
    RowResult main(uint32_t row) { return call_obj_row(row, MAIN, RegsAfter::kept); }
    uint32_t cmd() const { return hm.ram32(RAM_HAND_BOSS.cmd0); }
    std::vector<uint32_t> args_of(uint32_t first_group, uint32_t groups, uint32_t state) const {
        std::vector<uint32_t> out;
        // One entry is returned per live object, so comparing with a list also checks how many
        // there are.
        for (uint32_t a : live(first_group, groups, state)) out.push_back(obj(a).param());
        return out;
    }
    // The main object in a chain state with its steering fields.
    void chain(uint32_t state, uint16_t timer, int16_t tx, int16_t ty, int8_t ts, uint16_t speed88 = 0,
               uint16_t heading = 0) const {
        // The record is put before the steering fields, so that building it cannot disturb them.
        put_obj(hm, 3, 1, GameObj{}.handler(state).parent(HEAD).timer(timer).angle(heading));
        hm.put16(MAIN + TX, uint16_t(tx));
        hm.put16(MAIN + TY, uint16_t(ty));
        // The target speed is a signed byte of whole pixels, while the current speed at +86 is an
        // 8.8 word: 3 here corresponds to 0x0300 there.
        hm.put8(MAIN + TS, uint8_t(ts));
        hm.put16(MAIN + SPEED88, speed88);
    }
    int16_t target_x() const { return int16_t(hm.ram16(MAIN + TX)); }
    int16_t target_y() const { return int16_t(hm.ram16(MAIN + TY)); }
    int8_t target_speed() const { return int8_t(hm.ram8(MAIN + TS)); }
};

// ---- rows -----------------------------------------------------------------------------------------

TEST(Boss125DC2Rows, FiftyObjectRowsOfSubsystemTenWithoutMasks) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    std::vector<uint32_t> rows = {HEAD_START, WATCH, DEFEAT_START, DEFEAT, MAIN_START, WAIT, RISE};
    for (uint32_t a : chain_states()) rows.push_back(a);
    // Seven rows for the head and the entry plus 20, 12 and 11 chain states. A state dropped from
    // one of the arrays fails here before the look-up starts.
    ASSERT_EQ(rows.size(), 50u);
    for (const uint32_t a : rows) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        // The subsystem numbers are a separate array in the same order as the rows, so the
        // position of the row found is also the index here.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 10u) << hex(a);
        EXPECT_EQ(std::string(it->desc), "Obj " + hex(a));
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(a);
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++) EXPECT_EQ(it->mask[m], 0u) << hex(a) << " mask " << m;
    }
}

// ---- head -----------------------------------------------------------------------------------------

TEST_F(Boss125DC2, TheHeadSetsTheBlockUpQueuesEightPaletteBlocksAndWatches) {
    // The fixture has put a main object into this slot. It has to be free, because the head is
    // expected to spawn its own there.
    obj_set_free(hm, 3, 1, true);
    hm.poke_rom32(B125DC2_ROM_PALETTE_PTR, PALETTE);
    put_obj(hm, 3, 0, GameObj{}.handler(HEAD_START).colour(9).base_colour(7).hit_by(1));
    hm.put8(HEAD + 89, 0xFF);
    hm.put32(RAM_CHAIN_FLAGS, 0x17171717);
    // The set-up copies this global into the block's target player, so it is set to the second
    // player to tell the copy from a default.
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    // Each field starts with a value the set-up has to replace, so a store left out would show.
    block().cmd0(1).cmd1(2).cmd2(3).cmd3(4).mode(6).damaged(0xFF).no_hit(0).hp(5).main_obj(0).write(hm);
    hm.put8(HEAD + 80, 0x5A);  // beside the base colour byte
    ASSERT_TRUE(head(HEAD_START).done());

    const HandBossBlock b = block();
    EXPECT_EQ(b.main_obj(), MAIN) << "the first free record of groups 3-4";
    EXPECT_EQ(obj(MAIN).handler(), MAIN_START);
    EXPECT_EQ(obj(MAIN).param(), 0u);
    EXPECT_EQ(obj(MAIN).parent(), HEAD);
    EXPECT_EQ(b.target_player(), PLAYER_RECS[1]);
    EXPECT_EQ(cmd(), 0u);
    EXPECT_EQ(b.mode(), 0);
    EXPECT_EQ(b.damaged(), 0);
    EXPECT_EQ(b.no_hit(), 0xFF);
    // 3000 hit points in 16.16 form: 3000 is 0xBB8.
    EXPECT_EQ(b.hp(), 0xBB80000);
    EXPECT_EQ(hm.ram32(RAM_CHAIN_FLAGS), 0u);
    std::vector<PalUpload> want;
    // The sources are 64 bytes apart and the destinations 0x80. The last block, k = 7, goes from
    // PALETTE + 0x1C0 to 0x6F84.
    for (uint32_t k = 0; k < 8; k++) want.push_back({16, PALETTE + 64 * k, uint16_t(0x6C04 + 0x80 * k)});
    EXPECT_EQ(pal_uploads(hm), want);
    const GameObj h = obj(HEAD);
    EXPECT_EQ(h.hit_by(), 0);
    EXPECT_EQ(h.colour(), 0);
    EXPECT_EQ(h.base_colour(), 0);
    EXPECT_EQ(hm.ram8(HEAD + 80), 0x5A);
    EXPECT_EQ(hm.ram8(HEAD + 89), 0);
    EXPECT_EQ(h.handler(), WATCH);
}

TEST_F(Boss125DC2, TheSpawnTableFillsGroupsThreeAndFourInItsRowOrder) {
    // Empties the pool, including the fixture's main object, so that the slots filled afterwards
    // show the spawn order.
    pool_all_free(hm);
    put_obj(hm, 3, 0, GameObj{}.handler(HEAD_START));
    ASSERT_TRUE(head(HEAD_START).done());
    using Spawn = std::pair<uint32_t, uint32_t>;
    std::vector<Spawn> g3, g4;
    for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
        // Each spawn takes the first free record of its groups, so reading the slots upward gives
        // the order of the table. The head's own record is left out.
        if (!obj_is_free(hm, 3, s) && obj_addr(3, s) != HEAD) g3.push_back({obj(obj_addr(3, s)).handler(), obj(obj_addr(3, s)).param()});
        if (!obj_is_free(hm, 4, s)) g4.push_back({obj(obj_addr(4, s)).handler(), obj(obj_addr(4, s)).param()});
    }
    EXPECT_EQ(g3, (std::vector<Spawn>{{MAIN_START, 0}, {0x118CF6, 0x127EAA}}));
    // These sixteen spawns fill group 4 to its last slot, and the parent check below takes the
    // first and the last of them.
    EXPECT_EQ(g4, (std::vector<Spawn>{{0x12706C, 0},        {0x11B14C, 0x127FB0}, {0x126D92, 0},
                                      {0x11B14C, 0x127EB8}, {0x11B14C, 0x127FC4}, {0x11B14C, 0x127F48},
                                      {0x11B14C, 0x127ECC}, {0x126FA4, 0},        {0x126E84, 0x127FD8},
                                      {0x11B14C, 0x127F5C}, {0x11B14C, 0x127EF4}, {0x11B14C, 0x127EE0},
                                      {0x12737E, 0x128008}, {0x127560, 0x1280F8}, {0x11C1DE, 0},
                                      {0x11C39A, 0}}));
    for (uint32_t a : {obj_addr(3, 2), obj_addr(4, 0), obj_addr(4, 15)}) EXPECT_EQ(obj(a).parent(), HEAD) << hex(a);
}

TEST_F(Boss125DC2, TheMainObjectTakesGroupFourWhenThreeIsFullAndTheHeadKeepsAFailedSpawn) {
    struct Case {
        uint32_t full_groups;
        // With group 3 full the main object takes the first slot of group 4. With both full the
        // spawn fails, and the block must hold 0xFFFFFFFF while the head still moves on to its
        // watch.
        uint32_t main;
    } cases[] = {{1, obj_addr(4, 0)}, {2, 0xFFFFFFFFu}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.full_groups);
        pool_all_free(hm);
        fill_groups(3, k.full_groups);
        // Put after the fill, since the head needs its own slot in the group that was just filled.
        put_obj(hm, 3, 0, GameObj{}.handler(HEAD_START));
        ASSERT_TRUE(head(HEAD_START).done());
        EXPECT_EQ(block().main_obj(), k.main);
        if (k.main != 0xFFFFFFFFu) {
            EXPECT_EQ(obj(k.main).handler(), MAIN_START);
        }
        uint32_t used = 0;
        // The groups around 3 and 4 must stay empty even when those two have no room.
        for (uint32_t g : {2u, 5u, 6u})
            for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) used += obj_is_free(hm, g, slot) ? 0 : 1;
        EXPECT_EQ(used, 0u) << "no row spawns outside its groups";
        EXPECT_EQ(obj(HEAD).handler(), WATCH);
    }
}

TEST_F(Boss125DC2, TheHeadEndsTheBossAtZeroHitPointsOrAfter14400FramesInTheZoneWithoutAHitFlash) {
    struct Case {
        const char* what;
        // Compared as a signed word against 14400: 14400 itself is still allowed, 14401 ends the
        // boss and 0x8000 reads as negative, which is below the limit.
        uint16_t zone_timer;
        // The full 16.16 value is tested, so 1, the smallest fraction, keeps the boss going and 0
        // ends it.
        int32_t hp;
        bool ends;
    } cases[] = {
        {"the last fraction of a hit point", 14400, 1, false},
        {"no hit points", 100, 0, true},
        {"below zero", 100, -fix(3), true},
        {"a timer past 32767 is below the limit", 0x8000, fix(100), false},
        {"too long in the zone with hit points left", 14401, fix(3000), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A hit is pending and the colour is not 16, so a frame that reaches the hit code flashes
        // and plays the sound.
        put_obj(hm, 3, 0, GameObj{}.handler(WATCH).colour(3).base_colour(5).hit_by(1));
        hm.put8(HEAD + 80, 0x5A);  // beside the base colour byte
        hm.put16(RAM_ZONE_TIMER, k.zone_timer);
        hm.put8(RAM_SYS_FLAGS, 0x21);
        block().hp(k.hp).no_hit(0).write(hm);
        const RowResult r = head(WATCH);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(HEAD).handler(), k.ends ? DEFEAT_START : WATCH);
        // Ending adds bit 0x10 to the flags and keeps the others: 0x21 becomes 0x31.
        EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), k.ends ? 0x31 : 0x21);
        EXPECT_EQ(block().no_hit(), k.ends ? 0xFF : 0x00);
        // The timer is tested before the hit code and the hit points after it. A timed-out frame
        // therefore leaves the hit byte at 1 and plays nothing, while a frame that ends on hit
        // points plays the hit sound first and then has its flash colour cleared to 0.
        const bool flashed = k.zone_timer <= 14400 || k.zone_timer >= 0x8000;
        EXPECT_EQ(obj(HEAD).colour(), k.ends ? 0 : 16);
        EXPECT_EQ(obj(HEAD).base_colour(), k.ends ? 0 : 5);
        EXPECT_EQ(hm.ram8(HEAD + 80), 0x5A);
        EXPECT_EQ(obj(HEAD).hit_by(), flashed ? 0 : 1) << "the hit byte is left by the timed-out frame";
        EXPECT_EQ(played(r), flashed ? std::vector<uint8_t>{SOUND_HIT} : std::vector<uint8_t>{});
    }
}

TEST_F(Boss125DC2, AHitShowsColour16ForOneFrameWithACrackAndAHitDuringTheFlashRestoresTheColourFirst) {
    struct Case {
        const char* what;
        // A colour of 16 itself marks a flash in progress. On such a frame the base colour comes
        // back and the hit byte stays 1, so the next frame flashes again instead of the colour
        // staying at 16.
        uint8_t hit, colour;
        bool alt;
        uint8_t colour_after, hit_after;
        // The alternative set lies 83 ids higher: 28 becomes 111.
        std::vector<uint8_t> sounds;
    } cases[] = {
        {"no hit: the base colour", 0, 16, false, 0x25, 0, {}},
        {"a hit flashes", 1, 0x25, false, 16, 0, {28}},
        {"a hit flashes, alternative sound", 2, 0x25, true, 16, 0, {111}},
        {"a hit during the flash waits a frame", 1, 16, false, 0x25, 1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_obj(hm, 3, 0, GameObj{}.handler(WATCH).colour(k.colour).base_colour(0x25).hit_by(k.hit));
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        const RowResult r = head(WATCH);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(HEAD).colour(), k.colour_after);
        EXPECT_EQ(obj(HEAD).hit_by(), k.hit_after);
        EXPECT_EQ(played(r), k.sounds);
        EXPECT_EQ(obj(HEAD).handler(), WATCH);
    }
}

// ---- defeat ---------------------------------------------------------------------------------------

TEST_F(Boss125DC2, TheDefeatSendsTheMainObjectOffAndStartsASparkShowerAnd200Frames) {
    put_obj(hm, 3, 0, GameObj{}.handler(DEFEAT_START).colour(16).zoom_y(0x3C));
    ASSERT_TRUE(head(DEFEAT_START).done());
    EXPECT_EQ(obj(HEAD).zoom_y(), 0x3C) << "only the colour byte beside it is cleared";
    // The defeat rewrites the other object's handler directly, so the main object leaves its
    // pattern at whatever point it had reached.
    EXPECT_EQ(obj(MAIN).handler(), BOSS_MAIN_STATE_DRIFT);
    // Groups 3 and 4 are searched and one emitter must be found, with 32 as its argument.
    EXPECT_EQ(args_of(3, 2, OBJ_STATE_RAY_EMITTER), std::vector<uint32_t>{32});
    EXPECT_EQ(obj(HEAD).colour(), 0);
    EXPECT_EQ(obj(HEAD).timer(), 200);
    EXPECT_EQ(obj(HEAD).handler(), DEFEAT);
}

TEST_F(Boss125DC2, TheDefeatThrowsOneRandomOffsetToAFragmentEveryFourthFrameAndAnEffectEveryEighth) {
    block().anchor_x(fix(150) + 0x1234).anchor_y(fix(90) + 0x5678).write(hm);
    // The second draw has the bit above its mask set.
    const uint32_t seed = seed_where(2, [](const std::vector<uint32_t>& d) { return (d[1] & 0x40) != 0; });
    const std::vector<uint32_t> d = draws(seed, 2);
    // The argument packs the x offset into the top byte and y into the next. x is the first draw
    // plus 0x75, wrapped to a byte, and y runs from -32 to 31. The low half stays free for the
    // spawned object's own argument, 3 or 0x0600.
    const uint32_t at = uint32_t(uint8_t(d[0] + 0x75)) << 24 | uint32_t(uint8_t((d[1] & 0x3F) - 32)) << 16;
    // The timer is tested as it is read, before the decrement: 200 and 8 divide by 4 and by 8, 196
    // divides by 4 alone, and 197 and 2 by neither.
    struct Case {
        uint16_t timer;
        bool debris, effect;
    } cases[] = {{200, true, true}, {196, true, false}, {197, false, false}, {8, true, true}, {2, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timer);
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(DEFEAT).timer(k.timer));
        hm.put8(HEAD + 89, 0);  // the parts live until the last frame
        hm.put32(RAM_RNG_SEED, seed);
        ASSERT_TRUE(head(DEFEAT).done());
        // The anchor is stored as two overlapping longs. The y long starts where the x fraction
        // was written, so 0x1234 is gone and 0x5678 is left.
        EXPECT_EQ(hm.ram16(RAM_FOCUS), 150);
        EXPECT_EQ(hm.ram16(RAM_FOCUS_Y), 90);
        EXPECT_EQ(hm.ram16(RAM_FOCUS + 4), 0x5678) << "the second long write leaves the y fraction after the focus";
        EXPECT_EQ(obj(HEAD).pixel_x(), 150);
        EXPECT_EQ(obj(HEAD).pixel_y(), 90);
        EXPECT_EQ(args_of(5, 1, OBJ_STATE_FRAGMENT), k.debris ? std::vector<uint32_t>{at | 3} : std::vector<uint32_t>{});
        EXPECT_EQ(args_of(5, 1, OBJ_STATE_PUFFS), k.effect ? std::vector<uint32_t>{at | 0x0600} : std::vector<uint32_t>{});
        // Fragment and effect share one offset, so a frame with both still takes two draws. A
        // frame without debris takes none, and the seed has to stay as it was.
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), k.debris ? step_main(step_main(seed)) : seed);
        EXPECT_EQ(obj(HEAD).timer(), k.timer - 1);
        EXPECT_EQ(obj(HEAD).handler(), DEFEAT);
        EXPECT_EQ(hm.ram8(HEAD + 89), 0);
    }
}

TEST_F(Boss125DC2, TheTwoHundredDefeatFramesThrowFiftyFragmentsAndTwentyFiveEffectsThenEndTheParts) {
    set_slots({.video_ram = true});
    put_obj(hm, 3, 0, GameObj{}.handler(DEFEAT).timer(200));
    hm.put8(HEAD + 89, 0);  // the parts live until the last frame
    hm.put8(RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    uint32_t fragments = 0, effects = 0, frames = 0;
    // The head frees its own record on the last frame, which ends the loop. The limit of 300 stops
    // a head that never does.
    while (!obj_is_free(hm, 3, 0) && frames < 300) {
        ASSERT_TRUE(head(DEFEAT).done()) << frames;
        frames++;
        fragments += uint32_t(live(5, 2, OBJ_STATE_FRAGMENT).size());
        effects += uint32_t(live(5, 2, OBJ_STATE_PUFFS).size());
        // Emptying the groups after counting means that each object is counted once and that there
        // is room for the next frame's spawns.
        for (uint32_t g : {5u, 6u})
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, g, s, true);
        if (!obj_is_free(hm, 3, 0)) {
            EXPECT_EQ(hm.ram8(HEAD + 89), 0) << frames;
        }
    }
    EXPECT_EQ(frames, 200u);
    // The timer is read as 200 down to 1, which holds 50 multiples of 4 and 25 multiples of 8.
    EXPECT_EQ(fragments, 50u);
    EXPECT_EQ(effects, 25u);
    EXPECT_EQ(hm.ram8(HEAD + 89), 0xFF);
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0x18);
}

// The spawns of the head's start, the defeat and the entry in their own groups,
// run by a head in group 1 and the main object in group 8, clear of them.
TEST_F(Boss125DC2, TheStartsTheDefeatsAndTheEntrysSpawnsTakeTheirOwnGroups) {
    // The groups under test run from 3 to 6. A head or main object in one of them would take up a
    // slot and blur where the spawns land.
    const uint32_t h = obj_addr(1, 0), m = obj_addr(8, 1);
    const auto head_row = [&](uint32_t state) {
        // The returned function puts both records and the block pointer again before it runs the
        // row, so it can be called repeatedly from the same start.
        return [this, h, m, state] {
            // For DEFEAT the timer of 200 is a frame that throws both a fragment and an effect, so
            // one set-up serves both cases.
            put_obj(hm, 1, 0, GameObj{}.handler(state).timer(200));
            put_obj(hm, 8, 1, GameObj{}.handler(0x1261FE).parent(h));
            block().main_obj(m).write(hm);
            ASSERT_TRUE(call_obj_row(state, h, RegsAfter::kept).done());
        };
    };
    const auto wait_out = [&] {
        // With the timer at 1 the wait runs out on this very call and throws its debris.
        put_obj(hm, 8, 1, GameObj{}.handler(WAIT).parent(h).timer(1));
        ASSERT_TRUE(call_obj_row(WAIT, m, RegsAfter::kept).done());
    };
    struct Case {
        const char* what;
        uint32_t first, count, handler;
        std::function<void()> run;
    } cases[] = {
        {"presentation object", 3, 2, 0x118CF6, head_row(HEAD_START)},
        {"spark shower", 3, 2, OBJ_STATE_RAY_EMITTER, head_row(DEFEAT_START)},
        {"defeat's fragment", 5, 2, OBJ_STATE_FRAGMENT, head_row(DEFEAT)},
        {"defeat's effect", 5, 2, OBJ_STATE_PUFFS, head_row(DEFEAT)},
        {"rising debris", 5, 2, B125DC2_RISING_DEBRIS, wait_out},
    };
    for (const Case& k : cases)
        EXPECT_EQ(landings(k.first, k.count, k.handler, k.run), landing_groups(k.first, k.count)) << k.what;
}

TEST_F(Boss125DC2, TheLastDefeatFrameEndsThePartsAndTheSceneAndBlanksLineRamOnlyWithVideoRam) {
    last_defeat_frame_ends_the_scene(DEFEAT, HW_LINE_SPRITE_PRIO);
}

// ---- entry ----------------------------------------------------------------------------------------

TEST_F(Boss125DC2, TheMainObjectStartsTheAnchorBelowTheScreenAndLaunchesAMine) {
    put_obj(hm, 3, 1, GameObj{}.handler(MAIN_START).parent(HEAD));
    const uint32_t seed = 0x0BADF00D;
    hm.put32(RAM_RNG_SEED, seed);
    ASSERT_TRUE(main(MAIN_START).done());
    // The anchor is (140, 300) in whole pixels.
    EXPECT_EQ(block().anchor_x(), 0x8C0000);
    EXPECT_EQ(block().anchor_y(), 0x12C0000);
    EXPECT_EQ(obj(MAIN).pixel_x(), 320);
    // The draw is cut to 0 to 127 and raised by 45, so the object starts between y 45 and 172.
    EXPECT_EQ(obj(MAIN).pixel_y(), int16_t((draws(seed, 1)[0] & 0x7F) + 45));
    EXPECT_EQ(args_of(5, 2, OBJ_STATE_SPLIT_MINE), std::vector<uint32_t>{0x58000});
    EXPECT_EQ(obj(MAIN).timer(), 180);
    EXPECT_EQ(obj(MAIN).handler(), WAIT);
}

TEST_F(Boss125DC2, AfterItsWaitTheMainObjectThrowsTwentyRisingFragmentsAndSetsOffUpAndRight) {
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        // This clears the debris of the round before along with the head and main object, so both
        // are put again.
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(WATCH));
        put_obj(hm, 3, 1, GameObj{}.handler(WAIT).parent(HEAD).timer(2).angle(0x1234));
        hm.put8(RAM_SND_ALT, alt ? 1 : 0);
        RowResult r = main(WAIT);
        ASSERT_TRUE(r.done());
        // A waiting frame may write its timer word and nothing else.
        EXPECT_TRUE(writes_only(r, {{MAIN + 6, MAIN + 7}}));
        EXPECT_EQ(obj(MAIN).timer(), 1);
        r = main(WAIT);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(args_of(5, 2, B125DC2_RISING_DEBRIS), std::vector<uint32_t>(20, 0));
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 104 : 21)});
        EXPECT_EQ(obj(MAIN).angle(), 0xD000);
        // 10240 is 40.0 in 8.8 form, the speed at which the rise begins.
        EXPECT_EQ(hm.ram16(MAIN + SPEED88), 10240);
        EXPECT_EQ(obj(MAIN).handler(), RISE);
    }
}

TEST_F(Boss125DC2, TheRiseBrakesFromForty54FramesAlongHeading208AndOnlyThenMakesTheBossHittable) {
    put_obj(hm, 3, 1, GameObj{}.handler(RISE).parent(HEAD).angle(0xD0FF).timer(7));
    hm.put16(MAIN + SPEED88, 10240);
    hm.put16(MAIN + TX, 0x1111);
    // Selects the alternative sounds, so the alert at the end has to be the shifted one.
    hm.put8(RAM_SND_ALT, 1);
    block().anchor_x(0x8C0000).anchor_y(0x12C0000).no_hit(0xFF).write(hm);
    const uint16_t beside_speed = hm.ram16(MAIN + SPEED88 + 2);
    const int32_t cos = sin_entry(0xD0 + 64), sin = sin_entry(0xD0);
    int32_t x = 0x8C0000, y = 0x12C0000;
    for (int n = 1; n <= 54; n++) {
        SCOPED_TRACE(n);
        const RowResult r = main(RISE);
        ASSERT_TRUE(r.done());
        // The whole part of the speed as it was before this frame's braking moves the anchor: 40
        // on the first frame, then 10048 >> 8 = 39. Braking takes 192, three quarters of a pixel,
        // per frame.
        const int16_t speed = int16_t((10240 - 192 * (n - 1)) >> 8);
        EXPECT_EQ(obj(MAIN).speed(), speed);
        x += speed * cos;
        y += speed * sin;
        EXPECT_EQ(block().anchor_x(), x);
        EXPECT_EQ(block().anchor_y(), y);
        EXPECT_EQ(obj(MAIN).x(), x);
        EXPECT_EQ(obj(MAIN).y(), y);
        // After 53 frames 10240 - 10176 = 64 is left. The 54th frame moves by 64 >> 8 = 0, and
        // taking off 192 would go below zero, so the speed is set to 0 and the rise ends.
        if (n < 54) {
            EXPECT_EQ(obj(MAIN).handler(), RISE);
            EXPECT_EQ(block().no_hit(), 0xFF);
            EXPECT_EQ(hm.ram16(MAIN + SPEED88), 10240 - 192 * n);
            EXPECT_TRUE(played(r).empty());
            continue;
        }
        EXPECT_EQ(block().no_hit(), 0);
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BOSS_ALERT + SOUND_ALT_SHIFT});
        EXPECT_EQ(hm.ram16(MAIN + SPEED88), 0);
        EXPECT_EQ(hm.ram16(MAIN + SPEED88 + 2), beside_speed) << "the speed is a word";
        // These values are the handover to the first chain state, which begins with a point, a
        // target speed and a timer of 40 and chooses none of them itself.
        EXPECT_EQ(target_x(), 304);
        EXPECT_EQ(target_y(), 96);
        EXPECT_EQ(target_speed(), 5);
        EXPECT_EQ(obj(MAIN).timer(), 40);
        // Moving uses the high byte 0xD0 alone, and the low byte 0xFF has to remain untouched.
        EXPECT_EQ(obj(MAIN).angle(), 0xD0FF);
        EXPECT_EQ(obj(MAIN).handler(), 0x1261FEu);
    }
}

// ---- pattern chain --------------------------------------------------------------------------------

// Every state steers first: the heading turns toward the target point by at
// most 2, the speed eases toward the target speed and the anchor moves.
TEST_F(Boss125DC2, EveryChainStateSteersTheAnchorThenCountsItsTimer) {
    for (const uint32_t state : chain_states()) {
        SCOPED_TRACE(hex(state));
        // Neither timer expires. 0x8000 becomes 0x7FFF, which is positive as a signed word, so the
        // state goes on.
        for (const uint16_t timer : {uint16_t(5), uint16_t(0x8000)}) {
            chain(state, timer, 300, 100, 3, 0x0180, 0x0A77);  // the point lies at byte angle 0 from (200, 100)
            block().anchor_x(fix(200) + 0x0100).anchor_y(fix(100)).hp(fix(3000)).cmd1(0).target_player(PLAYER_RECS[1]).write(hm);
            const RowResult r = main(state);
            ASSERT_TRUE(r.done());
            // A turn changes the high byte alone: 0x0A is ten units from angle 0, so it drops by
            // the full 2 to 0x08 and 0x77 stays.
            EXPECT_EQ(obj(MAIN).angle(), 0x0877);
            // The speed rises by 0x20 toward 3.0. Its whole part is still 1, which is the step
            // used for the anchor.
            EXPECT_EQ(hm.ram16(MAIN + SPEED88), 0x01A0);
            EXPECT_EQ(obj(MAIN).speed(), 1);
            const int32_t x = fix(200) + 0x0100 + sin_entry(0x08 + 64), y = fix(100) + sin_entry(0x08);
            EXPECT_EQ(block().anchor_x(), x);
            EXPECT_EQ(block().anchor_y(), y);
            EXPECT_EQ(obj(MAIN).x(), x);
            EXPECT_EQ(obj(MAIN).y(), y);
            EXPECT_EQ(obj(MAIN).timer(), uint16_t(timer - 1));
            EXPECT_EQ(obj(MAIN).handler(), state);
            // This state replaces the target point on each frame with the chosen player's position
            // plus (24, 16). The second player stands at (200, 40).
            const bool follows = state == 0x126A2A;
            EXPECT_EQ(target_x(), follows ? 200 + 24 : 300);
            EXPECT_EQ(target_y(), follows ? 40 + 16 : 100);
            // 0x8000 is a multiple of 64: the pulse state sets its bit on it.
            const bool pulse = state == 0x126844 && timer == 0x8000;
            EXPECT_EQ(block().cmd1(), pulse ? 1 : 0);
            // The list holds the bytes a steering frame may touch. Of the heading at +32 just the
            // high byte is in it. The cmd1 range is real for the pulse frame; otherwise its end
            // lies before its start, so it allows nothing.
            EXPECT_TRUE(writes_only(r, {{MAIN + 6, MAIN + 7},
                                        {RAM_HAND_BOSS.cmd1, pulse ? RAM_HAND_BOSS.cmd1 : 0u},
                                        {MAIN + 20, MAIN + 27},
                                        {MAIN + 32, MAIN + 32},
                                        {MAIN + 66, MAIN + 67},
                                        {MAIN + 80, MAIN + 83},
                                        {MAIN + 86, MAIN + 87},
                                        {RAM_HAND_BOSS.anchor_x, 0x40B0D9}}));
            EXPECT_TRUE(played(r).empty());
        }
    }
}

// Expiry of each state on its main road, and the branches the hit points and
// chain_flags pick. Each case runs from all command bits clear and all set.
TEST_F(Boss125DC2, EachChainStateChangesItsBitsAndPicksItsNextLegWhenItsTimerRunsOut) {
    // Marks a target value the state must leave alone. No case uses -999 as a real target.
    constexpr int KEEP = -999;
    struct Case {
        uint32_t state;
        // Whole hit points. The test adds the largest fraction, so 2000 stands for 2000.99998 and
        // must still count as 2000 or less.
        int16_t hp;
        // 0x1262B0 goes to phase 2 early on bit 0x10 and 0x126310 on bit 0x04. In 0x126608 bit
        // 0x01 adds c(1, 5) and bit 0x02 adds c(1, 4). The values 0xEF, 0xFB and 0xFC set the bits
        // beside these to show that they are ignored.
        uint8_t flags;
        // For 0x1261FE, c(0, 7) is 0x80000000 and the three cleared bits are 0x10600000. Starting
        // from 0 the long ends as 0x80000000, starting from all ones as 0xEF9FFFFF.
        uint32_t set, clear;  // bits of the command long; both 0 with `cleared`
        // A change of phase drops all commands at once, so neither starting value may leave a bit
        // behind.
        bool cleared;
        // Most phase changes enter through the first state of the new phase. 0x126608 goes
        // straight to 0x126710 and 0x126772 straight to 0x1269C4, and these two then play the
        // alert that the skipped state would have played.
        uint32_t next;
        uint16_t timer;
        int tx, ty, ts;
        std::vector<uint8_t> sounds;
    } cases[] = {
        // phase 1 on its main road
        {0x1261FE, 3000, 0, c(0, 7), c(0, 4) | c(1, 6) | c(1, 5), false, 0x126254, 10, KEEP, KEEP, 0, {}},
        {0x126254, 3000, 0, c(1, 1), 0, false, 0x126282, 300, KEEP, KEEP, KEEP, {}},
        {0x126282, 3000, 0, 0, c(1, 1), false, 0x1262B0, 20, KEEP, KEEP, KEEP, {}},
        {0x1262B0, 2001, 0xEF, c(0, 6) | c(2, 7) | c(0, 2), 0, false, 0x126310, 300, 224, 112, 5, {}},
        {0x126310, 2001, 0xFB, 0, c(2, 7) | c(0, 2), false, 0x126364, 100, 256, 72, KEEP, {}},
        {0x126364, 3000, 0, 0, 0, false, 0x126390, 30, KEEP, KEEP, 0, {}},
        {0x126390, 3000, 0, c(0, 0), 0, false, 0x1263BE, 250, KEEP, KEEP, KEEP, {}},
        {0x1263BE, 2001, 0, 0, 0, false, 0x126402, 20, 208, 80, 5, {}},
        {0x126402, 3000, 0, c(0, 5), 0, false, 0x126430, 100, KEEP, KEEP, KEEP, {}},
        {0x126430, 3000, 0, c(0, 1), 0, false, 0x12645E, 180, KEEP, KEEP, KEEP, {}},
        {0x12645E, 2001, 0, 0, 0, false, 0x12649C, 80, 288, 112, KEEP, {}},
        {0x12649C, 3000, 0, c(1, 3), 0, false, 0x1264CA, 60, KEEP, KEEP, KEEP, {}},
        {0x1264CA, 3000, 0, c(1, 2), 0, false, 0x1264F8, 80, KEEP, KEEP, KEEP, {}},
        {0x1264F8, 3000, 0, 0, 0, false, 0x12652C, 120, 256, 112, KEEP, {}},
        {0x12652C, 2001, 0, 0, 0, false, 0x126562, 80, KEEP, KEEP, 0, {}},
        {0x126562, 3000, 0, c(0, 4), 0, false, 0x126590, 30, KEEP, KEEP, KEEP, {}},
        {0x126590, 3000, 0, c(0, 3), 0, false, 0x1265BE, 160, KEEP, KEEP, KEEP, {}},
        {0x1265BE, 2001, 0, c(0, 3), 0, false, 0x126608, 200, 80, 176, 5, {}},
        {0x126608, 2001, 0xFC, c(1, 7) | c(1, 6) | c(2, 7), 0, false, 0x126670, 300, KEEP, KEEP, 0, {}},
        {0x126608, 3000, 0x01, c(1, 7) | c(1, 6) | c(1, 5) | c(2, 7), 0, false, 0x126670, 300, KEEP, KEEP, 0, {}},
        {0x126608, 3000, 0x02, c(1, 7) | c(1, 6) | c(1, 4) | c(2, 7), 0, false, 0x126670, 300, KEEP, KEEP, 0, {}},
        {0x126670, 2001, 0, 0, c(1, 7) | c(1, 4) | c(2, 7), false, 0x1261FE, 40, 304, 96, 5, {}},
        // phase 1 into phase 2
        {0x1261FE, 3000, 0x17, c(0, 7), c(0, 4) | c(1, 6) | c(1, 5), false, 0x126254, 10, KEEP, KEEP, 0, {}},
        {0x1262B0, 2000, 0, 0, 0, true, 0x1266C2, 120, KEEP, KEEP, 0, {}},
        {0x1262B0, 3000, 0x10, 0, 0, true, 0x1266C2, 120, KEEP, KEEP, 0, {}},
        {0x126310, 2000, 0, 0, 0, true, 0x1266C2, 120, KEEP, KEEP, 0, {}},
        {0x126310, 3000, 0x04, 0, 0, true, 0x1266C2, 120, KEEP, KEEP, 0, {}},
        {0x1263BE, 2000, 0, 0, 0, true, 0x1266C2, 120, KEEP, KEEP, 0, {}},
        {0x12645E, 2000, 0, 0, 0, true, 0x1266C2, 120, KEEP, KEEP, 0, {}},
        {0x12652C, 2000, 0, 0, 0, true, 0x1266C2, 120, KEEP, KEEP, 0, {}},
        {0x1265BE, -5, 0, 0, 0, true, 0x1266C2, 120, KEEP, KEEP, 0, {}},
        {0x126608, 2000, 0x03, 0, 0, true, 0x126710, 120, 64, 64, 8, {19}},
        {0x126670, 2000, 0, 0, 0, true, 0x1266C2, 120, KEEP, KEEP, 0, {}},
        // phase 2
        {0x1266C2, 1500, 0, 0, 0, false, 0x126710, 120, 64, 64, 8, {19}},
        {0x126710, 1500, 0, c(1, 4), 0, false, 0x126744, 200, KEEP, KEEP, 4, {}},
        {0x126744, 1500, 0, c(0, 1), 0, false, 0x126772, 400, KEEP, KEEP, KEEP, {}},
        {0x126772, 1001, 0, 0, c(1, 4), false, 0x1267BC, 120, 256, 64, 8, {}},
        {0x126772, 1000, 0, 0, 0, true, 0x1269C4, 120, 192, 48, 8, {19}},
        {0x1267BC, 1500, 0, c(2, 6), 0, false, 0x1267F0, 140, KEEP, KEEP, 3, {}},
        {0x1267F0, 1500, 0, c(1, 7), 0, false, 0x12681E, 30, KEEP, KEEP, KEEP, {}},
        {0x12681E, 1500, 0, 0, 0, false, 0x126844, 200, KEEP, KEEP, KEEP, {}},
        {0x126844, 1500, 0, 0, 0, false, 0x12687E, 20, KEEP, KEEP, KEEP, {}},
        {0x12687E, 1001, 0, c(0, 6), c(2, 6), false, 0x1268D4, 30, 304, 112, 6, {}},
        {0x12687E, 1000, 0, 0, 0, true, 0x126976, 120, KEEP, KEEP, 0, {}},
        {0x1268D4, 1500, 0, c(1, 3), 0, false, 0x126902, 30, KEEP, KEEP, KEEP, {}},
        {0x126936, 1001, 0, 0, 0, false, 0x126710, 120, 64, 64, 8, {}},
        {0x126936, 1000, 0, 0, 0, true, 0x126976, 120, KEEP, KEEP, 0, {}},
        // phase 3
        {0x126976, -1, 0, 0, 0, false, 0x1269C4, 120, 192, 48, 8, {19}},
        {0x1269C4, 500, 0, 0, 0, false, 0x1269F2, 60, KEEP, KEEP, 0, {}},
        {0x1269F2, 500, 0, c(2, 5), 0, false, 0x126A2A, 600, KEEP, KEEP, 3, {}},
        {0x126A2A, 500, 0, 0, c(2, 5), false, 0x126A7A, 120, 60 + 24, 150 + 16, 0, {}},
        {0x126A7A, 500, 0, 0, 0, false, 0x126AB4, 120, 160, 120, 8, {}},
        {0x126AB4, 500, 0, 0, 0, false, 0x126AE2, 60, KEEP, KEEP, 0, {}},
        {0x126AE2, 500, 0, c(2, 7), 0, false, 0x126B10, 60, KEEP, KEEP, KEEP, {}},
        {0x126B10, 500, 0, c(2, 3), 0, false, 0x126B3E, 400, KEEP, KEEP, KEEP, {}},
        {0x126B3E, 500, 0, 0, 0, false, 0x126B7E, 120, 208, 112, 4, {}},
        {0x126B7E, 500, 0, c(2, 4), 0, false, 0x126BAA, 600, KEEP, KEEP, KEEP, {}},
        {0x126BAA, 500, 0, 0, c(2, 4) | c(2, 7), false, 0x1269C4, 120, 192, 48, 8, {}},
    };
    for (const Case& k : cases) {
        // Starting from clear shows which bits are set, starting from all ones shows which are
        // cleared; one run alone would miss the other kind.
        for (const uint32_t before : {0u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(hex(k.state) + " hp " + std::to_string(k.hp) + " flags " + hex(k.flags) + " cmd " + hex(before));
            chain(k.state, 1, 0x111, 0x122, 0x33);
            // x 320 is beyond the 304 that 0x1261FE waits for, so that state can leave as soon as
            // its timer runs out.
            block().anchor_x(fix(320)).anchor_y(fix(100)).hp(fix(k.hp) + 0xFFFF).target_player(PLAYER_RECS[0]).write(hm);
            hm.put32(RAM_HAND_BOSS.cmd0, before);
            hm.put8(RAM_CHAIN_FLAGS, k.flags);
            // The global and the block name different players, which shows that 0x1269F2 alone
            // takes the target player over again.
            hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
            hm.put16(MAIN + SALVO, 0x4444);
            const RowResult r = main(k.state);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(obj(MAIN).handler(), k.next);
            EXPECT_EQ(obj(MAIN).timer(), k.timer);
            EXPECT_EQ(cmd(), k.cleared ? 0u : before == 0 ? k.set : ~k.clear);
            EXPECT_EQ(target_x(), k.tx == KEEP ? 0x111 : k.tx);
            EXPECT_EQ(target_y(), k.ty == KEEP ? 0x122 : k.ty);
            EXPECT_EQ(target_speed(), k.ts == KEEP ? 0x33 : k.ts);
            EXPECT_EQ(played(r), k.sounds);
            EXPECT_EQ(block().target_player(), k.state == 0x1269F2 ? PLAYER_RECS[1] : PLAYER_RECS[0]);
            // Entering the salvo loop sets its pass counter to 12; the other transitions have to
            // leave +62 as it is.
            EXPECT_EQ(hm.ram16(MAIN + SALVO), k.next == 0x1268D4 ? 12 : 0x4444);
        }
    }
}

TEST_F(Boss125DC2, ThePhaseSoundsTakeTheAlternativeSet) {
    // The first two states play the alert on their ordinary way out. The other two do so on their
    // short cut into the next phase, which 900 hit points open for both.
    for (const uint32_t state : {0x1266C2u, 0x126976u, 0x126608u, 0x126772u}) {
        SCOPED_TRACE(hex(state));
        chain(state, 1, 0, 0, 0);
        block().hp(fix(900)).write(hm);
        // 0x80 must select the alternative set just as 1 does in the other tests, so the byte is
        // not tested by its lowest bit.
        hm.put8(RAM_SND_ALT, 0x80);
        const RowResult r = main(state);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BOSS_ALERT + SOUND_ALT_SHIFT});
    }
}

TEST_F(Boss125DC2, TheFirstStateWaitsForTheAnchorToReachX304WhileItsTimerRunsBelowZero) {
    // A target speed of 0 keeps the anchor where the test puts it, so nothing but the test can end
    // the wait.
    chain(0x1261FE, 1, 304, 96, 0);
    // One fraction short of 304, so the whole part is 303 and the state has to wait. The three
    // command bits are the ones it clears when it leaves.
    block().anchor_x(fix(304) - 1).anchor_y(fix(96)).hp(fix(3000)).cmd0(0x10).cmd1(0x60).write(hm);
    for (const uint16_t left : {uint16_t(0), uint16_t(0xFFFF), uint16_t(0xFFFE)}) {
        ASSERT_TRUE(main(0x1261FE).done());
        EXPECT_EQ(obj(MAIN).timer(), left);
        EXPECT_EQ(obj(MAIN).handler(), 0x1261FEu);
        EXPECT_EQ(cmd(), 0x10600000u) << "its bits change only once the wait is over";
    }
    // The timer has gone to 0xFFFE by now. That still counts as run out, so the state leaves on
    // the first frame on which x is 304.
    block().anchor_x(fix(304)).write(hm);
    ASSERT_TRUE(main(0x1261FE).done());
    EXPECT_EQ(obj(MAIN).handler(), 0x126254u);
    EXPECT_EQ(obj(MAIN).timer(), 10);
    EXPECT_EQ(cmd(), c(0, 7));
}

TEST_F(Boss125DC2, TheFirstStateLeavesItsExpiryAt2000HitPointsOrBelowToTheGamesOwnCode) {
    struct Case {
        int32_t hp;
        int16_t x;
        uint16_t timer;
        uint32_t next;  // 0: declines
    } cases[] = {
        {fix(2000) + 0xFFFF, 304, 1, 0}, {fix(-40), 400, 0, 0},          {fix(2001), 304, 1, 0x126254},
        {fix(2000), 303, 1, 0x1261FE},   {fix(2000), 304, 2, 0x1261FE},
        {fix(3000), -200, 1, 0x1261FE},  // x is compared signed
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(uint32_t(k.hp)) + " x " + std::to_string(k.x) + " timer " + std::to_string(k.timer));
        chain(0x1261FE, k.timer, 304, 96, 0);
        block().anchor_x(fix(k.x)).anchor_y(fix(96)).hp(k.hp).cmd0(0xFF).cmd1(0xFF).write(hm);
        const RowResult r = main(0x1261FE);
        // A declined row is an expected result here, so it gets its own check and the handler is
        // not looked at.
        if (k.next == 0) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(MAIN).handler(), k.next);
    }
}

TEST_F(Boss125DC2, ThePulseStateSetsCmd1Bit0AtTimerValues192128And64) {
    chain(0x126844, 200, 300, 100, 0);
    block().anchor_x(fix(300)).anchor_y(fix(100)).hp(fix(1500)).write(hm);
    std::vector<uint16_t> pulses;
    int frames = 0;
    while (obj(MAIN).handler() == 0x126844u && frames < 400) {
        // Read before the call, because the pulse depends on the timer as it was before the
        // decrement.
        const uint16_t t = obj(MAIN).timer();
        ASSERT_TRUE(main(0x126844).done());
        frames++;
        if (block().cmd1() & 1) pulses.push_back(t);
        EXPECT_EQ(block().cmd1() & 0xFE, 0) << t;
        hm.put8(RAM_HAND_BOSS.cmd1, 0);  // the claw relay clears it when it reads it
    }
    EXPECT_EQ(frames, 200);
    // The timer is read as 200 down to 1, so the multiples of 64 it meets are 192, 128 and 64. 0
    // is never read, as the state ends on 1.
    EXPECT_EQ(pulses, (std::vector<uint16_t>{192, 128, 64}));
    EXPECT_EQ(obj(MAIN).handler(), 0x12687Eu);
}

TEST_F(Boss125DC2, TheSalvoLoopRunsTwelvePassesThenTests2000HitPoints) {
    struct Case {
        int16_t hp;
        uint32_t next;
        uint16_t timer;
        uint32_t cmd;
    } cases[] = {{1500, 0x126936, 60, c(0, 6) | c(1, 2)},
                 {2000, 0x126936, 60, c(0, 6) | c(1, 2)},
                 {2001, 0x126976, 120, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hp);
        chain(0x12687E, 1, 300, 100, 0);
        // cmd2 starts with the bit that 0x12687E clears on its way into the loop, so the final
        // command long also shows that it is gone.
        block().anchor_x(fix(300)).anchor_y(fix(100)).hp(fix(k.hp)).cmd0(0).cmd1(0).cmd2(0x40).write(hm);
        ASSERT_TRUE(main(0x12687E).done());
        int first = 0, second = 0, calls = 0;
        while ((obj(MAIN).handler() == 0x1268D4u || obj(MAIN).handler() == 0x126902u) && calls < 100) {
            const uint32_t state = obj(MAIN).handler();
            EXPECT_EQ(obj(MAIN).timer(), 30);
            // Shortens each half pass from 30 frames to one call, so the twelve passes take 24
            // calls and the limit of 100 is far away.
            hm.put16(MAIN + 6, 1);
            hm.put8(RAM_HAND_BOSS.cmd1, 0);  // the hull relay takes each bit as it comes
            ASSERT_TRUE(main(state).done());
            calls++;
            // Leaving for 0x126976 clears all the commands, so on that one call the bit 0x04 of
            // the second state cannot be seen.
            const bool left_for_phase_3 = obj(MAIN).handler() == 0x126976u;
            EXPECT_EQ(block().cmd1(), left_for_phase_3 ? 0 : state == 0x1268D4u ? 0x08 : 0x04) << "pass " << calls;
            (state == 0x1268D4u ? first : second)++;
        }
        EXPECT_EQ(first, 12);
        EXPECT_EQ(second, 12);
        // The counter is set to 12 on entry and drops once per pair of states, in 0x126902.
        EXPECT_EQ(int16_t(hm.ram16(MAIN + SALVO)), 0);
        EXPECT_EQ(obj(MAIN).handler(), k.next);
        EXPECT_EQ(obj(MAIN).timer(), k.timer);
        EXPECT_EQ(cmd(), k.cmd);
    }
}

// The pass counter +62 runs out as a word countdown: on a value read of 1 or
// less, but not on -32768.
TEST_F(Boss125DC2, TheSalvoPassCounterRunsOutAtOneOrLessButNotAtMinus32768) {
    struct Case {
        uint16_t passes;
        // The counter is tested after the subtraction: 0x8001 becomes 0x8000, which is negative
        // and ends the loop, but 0x8000 wraps to 0x7FFF, which is positive, and the loop goes on.
        uint32_t next;
    } cases[] = {{2, 0x1268D4}, {1, 0x126936}, {0, 0x126936}, {0x8001, 0x126936}, {0x8000, 0x1268D4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.passes));
        chain(0x126902, 1, 300, 100, 0);
        block().anchor_x(fix(300)).anchor_y(fix(100)).hp(fix(1500)).write(hm);
        hm.put16(MAIN + SALVO, k.passes);
        ASSERT_TRUE(main(0x126902).done());
        EXPECT_EQ(obj(MAIN).handler(), k.next);
        EXPECT_EQ(hm.ram16(MAIN + SALVO), uint16_t(k.passes - 1));
    }
}

TEST_F(Boss125DC2, TheChaseStateSteersAtThePointItStoredTheFrameBefore) {
    // From (200, 100) the stored point lies straight right (angle 0) and the
    // player's point down-left: the heading turns toward the stored one.
    chain(0x126A2A, 50, 300, 100, 0, 0, 0x0400);
    // The first player stands at (60, 150), so the point stored for the next frame is (84, 166).
    block().anchor_x(fix(200)).anchor_y(fix(100)).target_player(PLAYER_RECS[0]).write(hm);
    ASSERT_TRUE(main(0x126A2A).done());
    // Two units down from 4, toward angle 0. The new point is stored after the steering, so it
    // cannot count before the next call.
    EXPECT_EQ(obj(MAIN).angle(), 0x0200);
    EXPECT_EQ(target_x(), 60 + 24);
    EXPECT_EQ(target_y(), 150 + 16);
    ASSERT_TRUE(main(0x126A2A).done());
    // The stored point is now down and to the left, a larger angle, so the heading turns back up
    // from 2 to 4.
    EXPECT_EQ(obj(MAIN).angle() >> 8, 0x04) << "now toward the player";
}

TEST_F(Boss125DC2, OneUndisturbedPassOfPhaseOneLasts2460Frames) {
    chain(0x1261FE, 40, 304, 96, 5, 0, 0x8000);
    // x 600 keeps the anchor right of 304 through the first 40 frames, so the first state adds no
    // waiting of its own, and 3000 hit points keep the chain out of phase 2.
    block().anchor_x(fix(600)).anchor_y(fix(96)).hp(fix(3000)).write(hm);
    std::vector<uint32_t> visited = {0x1261FE};
    int frames = 0;
    while (frames < 3000) {
        const uint32_t state = obj(MAIN).handler();
        ASSERT_TRUE(main(state).done()) << frames;
        frames++;
        const uint32_t now = obj(MAIN).handler();
        if (now == state) continue;
        // The return to the first state ends the pass and is not added, so each state stands in
        // the list once.
        if (now == 0x1261FEu) break;
        visited.push_back(now);
    }
    // This is the starting timer of 40 plus the timers the states hand on, from 10, 300 and 20
    // through to 160, 200 and 300. Changing one of them in the chain changes this sum too.
    EXPECT_EQ(frames, 2460);
    EXPECT_EQ(visited, std::vector<uint32_t>(std::begin(PHASE_1), std::end(PHASE_1)));
}

}  // namespace

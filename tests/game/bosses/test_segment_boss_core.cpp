// The segmented boss's start and phase controller through their rows: the
// start's block, spawns and marks, the phases (intro, transitions, three
// attack sets and how each ends), the defeat with the bits it keeps, the
// time-out, the end, and the operations of the controller's script copy.
#include <vector>

#include "game/bosses/scripted/fn_19C304.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/segment_boss.h"
#include "game/core/obj_init.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/segment_boss_fixture.h"

namespace {

using namespace tq_test;
using namespace tq_test::seg_boss;

constexpr uint32_t O = CTL_OBJ;
constexpr uint32_t HANDLERS[7] = {0x17AE7C, 0x19C7C4, 0x19C9E4, 0x19C890, 0x19CA84, 0x19C93A, 0x19CB2A};
constexpr uint32_t SET_SCRIPTS = 0x19CB9A;
constexpr uint32_t LISTS[3] = {0x19CBDA, 0x19CBEE, 0x19CBF6};
constexpr uint32_t SCRIPT = 0x1C3000;  // the script a test walks
constexpr uint32_t HOLDS = 0x1C4000;   // script n waits for ever at HOLDS + 0x20 n
constexpr uint32_t ENDING = 0x1C3800;  // script 15, the table's last, ends on its first frame
constexpr uint16_t ENDING_NUMBER = 15;

constexpr uint32_t hold(uint32_t n) { return HOLDS + 0x20 * n; }

// The lists of the three sets (10, 4 and 8 script numbers), each entry
// different from its neighbours so that a wrong entry or list shows.
constexpr uint16_t LIST_WORDS[3][10] = {
    {3, 1, 4, 0, 2, 9, 6, 8, 5, 7}, {11, 13, 10, 12}, {6, 14, 2, 9, 0, 4, 13, 1}};
constexpr int16_t SET_SIZES[3] = {10, 4, 8};

class SegmentBossCore : public SegmentBossTest {
protected:
    SegmentBossCore() {
        for (uint32_t i = 0; i < 7; i++) hm.poke_rom32(SEG_CORE_PHASE_TABLE + 4 * i, HANDLERS[i]);
        for (uint32_t n = 0; n < ENDING_NUMBER; n++) {
            hm.poke_rom32(SET_SCRIPTS + 4 * n, hold(n));
            ListScript(hm, hold(n)).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        }
        hm.poke_rom32(SET_SCRIPTS + 4 * ENDING_NUMBER, ENDING);
        ListScript(hm, ENDING).end();
        for (uint32_t s = 0; s < 3; s++)
            for (int16_t i = 0; i < SET_SIZES[s]; i++) hm.poke_rom16(LISTS[s] + 2 * uint32_t(i), LIST_WORDS[s][i]);
        ListScript(hm, ROM_DEFEAT_SCRIPT).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        put_sound_commands(hm, {SOUND_LANDING, SOUND_EXPLOSION});
    }

    // The controller in `phase`, started, walking SCRIPT (a hold unless a
    // test writes it); hp 80.0, mark a 50.0, mark b 60.0, steps of 5.0.
    void core(int16_t phase, uint8_t flags = SB_FLAG_PHASE_STARTED) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        ListScript(hm, SCRIPT).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        GameObj o = GameObj{}.handler(SEG_CORE_SELF).hp(fixed(80)).world_x(fixed(100, 0x8000)).world_y(fixed(60, 0x4000));
        o.script(SCRIPT).script_timer(ListScript::FOREVER);
        o.put<uint32_t>(SBO_PHASE_TABLE, SEG_CORE_PHASE_TABLE);
        put_obj(hm, 2, 0, o);
        ScriptBossBlock::after_reset()
            .phase(phase)
            .flags(flags)
            .hp_mark_a(fixed(50))
            .hp_mark_b(fixed(60))
            .hp_step(fixed(5))
            .place(hm);
    }
    RowResult frame(uint32_t row = SEG_CORE_SELF) { return SegmentBossTest::frame(row, O); }
    native_regs_t after() const { return SegmentBossTest::after(O); }
    uint16_t bits() const { return hm.ram16(SB_ATTACK_BITS); }
};

// ---- the start ---------------------------------------------------------------------------

TEST_F(SegmentBossCore, TheStartWaitsOutItsCountdown) {
    core(1);
    hm.put16(O + 6, 2);
    const RowResult r = frame(START);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, after()));
    EXPECT_TRUE(writes_only(r, {{O, O + 7}}));
    EXPECT_EQ(obj(O).handler(), START);
    EXPECT_EQ(obj(O).timer(), 1);
}

TEST_F(SegmentBossCore, TheStartSetsTheBlockAndSpawnsPartsSegmentsAndEffects) {
    core(7, 0xFF);
    rom_bytes(hm, ROM_RANK_HP_BONUS, 16, [](uint32_t i) { return uint8_t(i == 3 ? 10 : 40 + i); });
    hm.put8(RAM_RANK_BYTE, 0x35);
    hm.put16(O + 6, 1);
    hm.put16(O + 98, 4);
    hm.put16(SEG_SEGMENTS_LOST, 7);
    hm.put16(SB_ATTACK_BITS, 0xFFFF);
    hm.put32(O + SBO_PHASE_TABLE, 0x1234);
    const RowResult r = frame(START);
    ASSERT_TRUE(r.done());
    native_regs_t want = after();
    want.d[0] = obj_addr(4, 7);
    EXPECT_TRUE(same_regs(r.regs, want));

    const GameObj o = obj(O);
    EXPECT_EQ(o.handler(), SEG_CORE_SELF);
    EXPECT_EQ(o.timer(), 0);
    EXPECT_EQ(o.get<uint32_t>(SBO_PHASE_TABLE), SEG_CORE_PHASE_TABLE);
    EXPECT_EQ(o.get<uint16_t>(98), 0);
    // 1000.0 raised by 10 per cent; marks three steps and one step down.
    EXPECT_EQ(o.hp(), fixed(1100));
    const ScriptBossBlock b = block();
    EXPECT_EQ(b.hp(), fixed(1100));
    EXPECT_EQ(b.hp_step(), fixed(110));
    EXPECT_EQ(b.hp_mark_a(), fixed(770));
    EXPECT_EQ(b.hp_mark_b(), fixed(990));
    EXPECT_EQ(b.phase(), 1);
    EXPECT_EQ(b.flags(), 0);
    EXPECT_EQ(bits(), 0);
    EXPECT_EQ(b.pct_shot1(), 60);
    EXPECT_EQ(b.pct_shot2(), 80);
    EXPECT_EQ(b.pct_contact(), 100);
    EXPECT_EQ(b.burst_param(), 0x4020);
    EXPECT_EQ(b.clear_param(), 32);
    EXPECT_EQ(hm.ram16(SEG_SEGMENTS_LOST), 0);

    // The boss palettes, then the segments' colours.
    const std::vector<PalUpload> pals = pal_uploads(hm);
    ASSERT_EQ(pals.size(), 9u);
    EXPECT_EQ(pals[0], (PalUpload{32, 0x17B4AC, 0x6800}));
    EXPECT_EQ(pals[8], (PalUpload{32, 0x1E740, 0x6D00}));

    const uint32_t part_params[16] = {0x19E752, 0x19E762, 0x19E732, 0x19E742, 0x19E712, 0x19E722,
                                      0x19E6F2, 0x19E702, 0x19E6D2, 0x19E6E2, 0x19E672, 0x19E682,
                                      0x19E692, 0x19E6B2, 0x19E6C2, 0x19E6A2};
    for (uint32_t i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        const GameObj p = obj(obj_addr(3, i));
        EXPECT_EQ(p.handler(), i == 15 ? 0x17AAEEu : 0x17A8D0u);
        EXPECT_EQ(p.param(), part_params[i]);
        EXPECT_EQ(p.parent(), O);
    }
    // The segments from the tail forward, D7's high word above the index.
    const uint32_t d7_high = entry_regs().d[7] & 0xFFFF0000;
    for (uint32_t n = 0; n < 20; n++) {
        SCOPED_TRACE(n);
        const uint32_t s = 16 + n;
        const GameObj seg = obj(obj_addr(3 + s / 32, s % 32));
        EXPECT_EQ(seg.handler(), 0x19D7D2u);
        EXPECT_EQ(seg.param(), d7_high | (19 - n));
    }
    EXPECT_EQ(obj(obj_addr(11, 0)).handler(), 0x19D610u);
    EXPECT_EQ(hm.ram32(SEG_SORTIE), obj_addr(11, 0));
    EXPECT_EQ(obj(obj_addr(4, 4)).handler(), 0x19D1DAu);
    const uint32_t linked[3] = {0x19EF5A, 0x19EF82, 0x19EF96};
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(obj(obj_addr(4, 5 + i)).handler(), STATE_PALETTE_RAMP);
        EXPECT_EQ(obj(obj_addr(4, 5 + i)).param(), linked[i]);
    }
    EXPECT_TRUE(obj_is_free(hm, 4, 8));
    EXPECT_TRUE(group_empty(0));
}

TEST_F(SegmentBossCore, TheStartKeepsFailedSpawnsWhereItStoresThem) {
    core(1);
    hm.put16(O + 6, 0);
    fill_group(3);
    fill_group(4);
    fill_group(11);
    const RowResult r = frame(START);
    ASSERT_TRUE(r.done());
    native_regs_t want = after();
    want.d[0] = 0xFFFFFFFF;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(hm.ram32(SEG_SORTIE), 0xFFFFFFFFu);
    EXPECT_EQ(obj(O).handler(), SEG_CORE_SELF);

    // With group 3 full the parts come up in group 4.
    core(1);
    hm.put16(O + 6, 0);
    fill_group(3);
    ASSERT_TRUE(frame(START).done());
    EXPECT_EQ(obj(obj_addr(4, 0)).param(), 0x19E752u);
    EXPECT_EQ(obj(obj_addr(4, 15)).handler(), STATE_RELAY_PART);
    EXPECT_EQ(obj(obj_addr(4, 15)).param(), 0x19E6A2u);
}

// ---- the end and declines ---------------------------------------------------------------------

TEST_F(SegmentBossCore, AFinishedBossSpawnsTheSceneEndAndFreesItselfAfterOneFrame) {
    core(SB_PHASE_END);
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    native_regs_t want = after();
    want.d[0] = obj_addr(0, 0);
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(live(0, 1, 0x17AE0A), std::vector<uint32_t>{obj_addr(0, 0)});
    EXPECT_EQ(obj(O).handler(), SEG_CORE_STATE_END);
    EXPECT_EQ(obj(O).timer(), 1);

    const RowResult e = frame(SEG_CORE_STATE_END);
    ASSERT_TRUE(e.done());
    EXPECT_TRUE(same_regs(e.regs, after()));
    EXPECT_TRUE(obj_is_free(hm, 2, 0));

    core(SB_PHASE_END);
    hm.put16(O + 6, 3);
    ASSERT_TRUE(frame(SEG_CORE_STATE_END).done());
    EXPECT_FALSE(obj_is_free(hm, 2, 0));
    EXPECT_EQ(obj(O).handler(), SEG_CORE_STATE_END);
    EXPECT_EQ(obj(O).timer(), 2);
}

TEST_F(SegmentBossCore, AnUnknownHandlerOrOperationDeclinesWithoutASound) {
    core(7);
    EXPECT_TRUE(declined_clean(frame()));
    // The spawning operation goes to the engine, which does not know it.
    for (const uint32_t op : {uint32_t{SCRIPT_OP_MOVER}, 0x178AAAu}) {
        SCOPED_TRACE(hex(op));
        core(2);
        ListScript(hm, SCRIPT).op(SCRIPT_OP_SOUND, 0, 37, 22).op(op, 0, 0x001C, 0x4000).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        hm.put16(O + 72, 0);
        const RowResult r = frame();
        EXPECT_TRUE(declined_clean(r));
        EXPECT_TRUE(r.sound_msgs.empty());
    }
    // The intro's script likewise.
    core(1, 0);
    ListScript(hm, SEG_CORE_SCRIPT_INTRO).op(SCRIPT_OP_SOUND, 0, 37, 22).op(0x178AAA, 0, 0x001C, 0x4000).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    const RowResult intro = frame();
    EXPECT_TRUE(declined_clean(intro));
    EXPECT_TRUE(intro.sound_msgs.empty());
    // The forced sound is the engine's, which knows it.
    core(2);
    ListScript(hm, SCRIPT).op(SCRIPT_OP_SOUND_FORCED, 0, 37, -1).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    hm.put16(O + 72, 0);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(O).script(), SCRIPT + 10);
}

// ---- the phases ---------------------------------------------------------------------------------

TEST_F(SegmentBossCore, TheIntroStartsTheEmitterAndLeavesTheSegmentsOutOfReach) {
    core(1, 0);
    ListScript(hm, SEG_CORE_SCRIPT_INTRO).op(SCRIPT_OP_WAIT, 2).end();
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(O).script(), SEG_CORE_SCRIPT_INTRO);
    EXPECT_EQ(obj(O).script_timer(), 1);
    EXPECT_EQ(bits(), 0x0001);
    EXPECT_EQ(live(5, 2, 0x19EFAA), std::vector<uint32_t>{obj_addr(5, 0)});
    EXPECT_EQ(obj(obj_addr(5, 0)).param(), 0u);
    EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED);
    EXPECT_EQ(r.regs.a[1], SCRIPT_OP_WAIT);

    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().phase(), 2);
    EXPECT_EQ(block().flags() & SB_FLAG_PHASE_STARTED, 0);
    EXPECT_EQ(bits(), 0x0001);
    EXPECT_EQ(live(5, 2, 0x19EFAA).size(), 1u);

    // With group 5 full the emitter goes into group 6.
    core(1, 0);
    ListScript(hm, SEG_CORE_SCRIPT_INTRO).op(SCRIPT_OP_WAIT, 2).end();
    fill_group(5);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(live(6, 1, 0x19EFAA), std::vector<uint32_t>{obj_addr(6, 0)});
}

TEST_F(SegmentBossCore, TheTransitionsPlayTheirScriptsAndLeadOn) {
    struct Case {
        int16_t phase;
        uint32_t script;
        int16_t next;
    } cases[] = {{3, SEG_CORE_SCRIPT_FIRST_TRANSITION, 4}, {5, SEG_CORE_SCRIPT_SECOND_TRANSITION, 6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.phase);
        core(k.phase, 0);
        ListScript(hm, k.script).op(SCRIPT_OP_WAIT, 2).end();
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(O).script(), k.script);
        EXPECT_EQ(obj(O).script_timer(), 1);
        EXPECT_EQ(bits(), 0);
        EXPECT_EQ(block().phase(), k.phase);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().phase(), k.next);
        EXPECT_EQ(block().flags() & SB_FLAG_PHASE_STARTED, 0);
    }
}

// Each set takes the list entry its counter names, from the first again
// once the counter has reached the set's size; the script-selected flag
// stays as it was.
TEST_F(SegmentBossCore, AnAttackSetPicksItsScriptByTheCounter) {
    struct Case {
        int16_t phase, counter;
        uint32_t entry;
        uint8_t flags;
    } cases[] = {{2, 9, 9, 0}, {2, 10, 0, 0}, {2, 3, 3, SB_FLAG_SCRIPT_SELECTED}, {4, 3, 3, 0},
                 {4, 4, 0, 0}, {6, 7, 7, 0},  {6, 8, 0, SB_FLAG_SCRIPT_SELECTED},  {6, -1, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.phase << " " << k.counter);
        core(k.phase, k.flags);
        hm.put16(O + 98, uint16_t(k.counter));
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        const uint32_t set = uint32_t(k.phase / 2 - 1);
        // A negative counter reads the word before the list: the end of the one before.
        const uint16_t n = k.counter < 0 ? LIST_WORDS[set - 1][SET_SIZES[set - 1] - 1] : LIST_WORDS[set][k.entry];
        EXPECT_EQ(obj(O).script(), hold(n));
        EXPECT_EQ(obj(O).get<uint16_t>(98), uint16_t(k.counter < 0 ? 0 : k.entry + 1));
        EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED | k.flags);
        EXPECT_EQ(block().phase(), k.phase);
        EXPECT_EQ(r.regs.a[1], SCRIPT_OP_WAIT);
    }
}

// How a set ends: the first moves on below mark a (two steps lower for the
// next time), the second below it or with more than 18 segments lost
// (three steps lower), the third never.
TEST_F(SegmentBossCore, AnAttackSetMovesOnByItsOwnRule) {
    struct Case {
        int16_t phase;
        int32_t hp;
        int16_t lost;
        int16_t next;
        int32_t mark_after;
        uint16_t counter_after;
    } cases[] = {
        {2, fixed(50), 20, 2, fixed(50), 3},     {2, fixed(50) - 1, 0, 3, fixed(40), 0},
        {4, fixed(50), 18, 4, fixed(50), 3},     {4, fixed(80), 19, 5, fixed(35), 3},
        {4, fixed(50) - 1, 0, 5, fixed(35), 3},  {4, fixed(80), 20, 5, fixed(35), 3},
        {6, fixed(10), 20, 6, fixed(50), 3},     {4, fixed(80), INT16_MIN, 4, fixed(50), 3},  // a signed count
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.phase << " " << k.hp << " " << k.lost);
        core(k.phase, 0);
        const uint32_t list = LISTS[k.phase / 2 - 1];
        hm.poke_rom16(list + 4, ENDING_NUMBER);
        hm.put16(O + 98, 2);
        hm.put32(O + 36, uint32_t(k.hp));
        hm.put16(SEG_SEGMENTS_LOST, uint16_t(k.lost));
        hm.put32(SB_HP_MARK_B, 0);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(obj(O).script(), SCRIPT_ENDED);
        EXPECT_EQ(block().phase(), k.next);
        EXPECT_EQ(block().hp_mark_a(), k.mark_after);
        EXPECT_EQ(obj(O).get<uint16_t>(98), k.counter_after);
        EXPECT_EQ(block().flags() & SB_FLAG_PHASE_STARTED, 0);
        hm.poke_rom16(list + 4, LIST_WORDS[k.phase / 2 - 1][2]);
    }
}

// ---- defeat and time-out -----------------------------------------------------------------------

TEST_F(SegmentBossCore, TheDefeatPaysAndKeepsOnlyItsBits) {
    struct Case {
        uint8_t hit_by;
        uint32_t partner;
        uint32_t score0, score1;
    } cases[] = {{1, SHOT, 1000, 102000}, {2, PLAYER_RECS[0], 101000, 2000}, {3, SHOT, 1000, 2000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.hit_by));
        core(4);
        hm.put32(O + 36, 0);
        hm.put8(O + 53, k.hit_by);
        hm.put32(O + 54, k.partner);
        hm.put16(SB_ATTACK_BITS, 0xFFFE);
        hm.put32(RAM_RANK_AUX, 5);
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(block().phase(), 0);
        EXPECT_EQ(score(0), k.score0);
        EXPECT_EQ(score(1), k.score1);
        EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 5u);
        // Bits 0 and 2 of the first byte, 0-2 and 5-6 of the second; the
        // copy is taken before the defeat phase marks its scene.
        EXPECT_EQ(hm.ram16(SEG_BITS_COPY), 0x0566);
        EXPECT_EQ(bits(), 0x0567);
        EXPECT_EQ(obj(O).script(), ROM_DEFEAT_SCRIPT);
        EXPECT_EQ(live(5, 2, 0x17A5A8).size(), 1u);
        EXPECT_EQ(r.regs.a[1], SCRIPT_OP_WAIT);
    }
    // Already in the defeat: no second award, no bits withdrawn.
    core(0);
    hm.put32(O + 36, 0);
    hm.put8(O + 53, 2);
    hm.put32(O + 54, PLAYER_RECS[0]);
    hm.put16(SB_ATTACK_BITS, 0xFFFE);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(score(0), 1000u);
    EXPECT_EQ(hm.ram16(SEG_BITS_COPY), 0xFFFE);
}

// In any phase above 0: the intro too.
TEST_F(SegmentBossCore, TheTimeOutEmptiesTheHitPointsBeforeTheSameFramesDefeat) {
    struct Case {
        int16_t timer, phase, after;
    } cases[] = {{14400, 2, 0}, {14399, 2, 2}, {-1, 2, 2}, {14400, 1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.timer << " " << k.phase);
        core(k.phase);
        ListScript(hm, SEG_CORE_SCRIPT_INTRO).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        hm.put16(RAM_ZONE_TIMER, uint16_t(k.timer));
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().phase(), k.after);
        EXPECT_EQ(block().hp(), k.after == 0 ? 0 : fixed(80));
    }
}

TEST_F(SegmentBossCore, TheDefeatPhaseFreesItsExplosionsAtItsEnd) {
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed);
        core(0);
        ListScript(hm, SCRIPT).op(SCRIPT_OP_WAIT, 1).end();
        hm.put16(O + 72, 1);
        const uint32_t explosions = put_obj(hm, 5, 3, GameObj{}.handler(0x17A5C4));
        hm.put32(O + 12, failed ? 0xFFFFFFFF : explosions);
        const uint32_t free5 = hm.ram32(tq_test::OBJ_FREE_BITS + 4 * 5);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().phase(), SB_PHASE_END);
        EXPECT_EQ(obj_is_free(hm, 5, 3), !failed);
        if (failed) {
            EXPECT_EQ(hm.ram32(tq_test::OBJ_FREE_BITS + 4 * 5), free5);
        }
    }
}

TEST_F(SegmentBossCore, TheVortexIsAnsweredOnceWithTheFullSpeed) {
    core(2);
    hm.put8(O + 35, 0x7F);  // bit 7 alone says it was answered
    hm.put8(RAM_BOMB_STATE, 0x02);
    ASSERT_TRUE(frame().done());
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(live(3, 2, 0x17ABDC), std::vector<uint32_t>{obj_addr(3, 0)});
    EXPECT_EQ(obj(obj_addr(3, 0)).param(), 128u);
    EXPECT_EQ(obj(obj_addr(3, 0)).parent(), O);
}

// ---- the frame's end ----------------------------------------------------------------------------

TEST_F(SegmentBossCore, D0IsTheMarkRulesValueOnMarkB) {
    core(2);
    hm.put32(O, START);  // the controller writes its own state back every frame
    const RowResult quiet = frame();
    ASSERT_TRUE(quiet.done());
    EXPECT_EQ(obj(O).handler(), SEG_CORE_SELF);
    native_regs_t want = after();
    want.d[0] = uint32_t(fixed(60));
    want.a[1] = SCRIPT_OP_WAIT;
    EXPECT_TRUE(same_regs(quiet.regs, want));
    EXPECT_EQ(block().hp_mark_a(), fixed(50));

    core(2);
    hm.put32(O + 36, uint32_t(fixed(60) - 1));
    hm.put8(O + 53, 1);
    hm.put32(O + 54, SHOT);
    const RowResult lowered = frame();
    ASSERT_TRUE(lowered.done());
    EXPECT_EQ(lowered.regs.d[0], uint32_t(fixed(5)));
    EXPECT_EQ(block().hp_mark_b(), fixed(55));
    EXPECT_EQ(block().hp_mark_a(), fixed(50));
    EXPECT_EQ(block().flags() & SB_FLAG_MARK_LOWERED, SB_FLAG_MARK_LOWERED);
    // The hit flashes.
    EXPECT_EQ(obj(O).colour(), 2);
    EXPECT_EQ(block().body_colour(), 2);
}

// ---- the script copy's operations ---------------------------------------------------------------

TEST_F(SegmentBossCore, TheTurningOperationsSetAndApplyATurnRate) {
    core(2);
    ListScript(hm, SCRIPT).op(0x178B68, 0, 200, uint16_t(-0x300)).op(0x178BBC, 1, 40, 0x0100).op(SCRIPT_OP_WAIT, 5);
    GameObj o = obj(O);
    o.script_timer(0).angle(0x1000).speed(7);
    o.put<uint16_t>(96, 0x5555);
    o.write(hm, O);
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    // Speed 240, rate -0x200, heading 0x1000 - 0x200 = 0x0E00: angle 14.
    EXPECT_EQ(obj(O).speed(), 240);
    EXPECT_EQ(obj(O).get<uint16_t>(96), 0xFE00);
    EXPECT_EQ(obj(O).angle(), 0x0E00);
    const uint32_t x = move_x(240, 14), y = move_y(240, 14);
    EXPECT_EQ(uint32_t(obj(O).world_x()), uint32_t(fixed(100, 0x8000)) + x);
    EXPECT_EQ(uint32_t(obj(O).world_y()), uint32_t(fixed(60, 0x4000)) + y);
    EXPECT_EQ(r.regs.d[1], y);
    // The walk has gone on to the next entry.
    EXPECT_EQ(r.regs.a[1], SCRIPT + 20);
    EXPECT_EQ(obj(O).script(), SCRIPT + 20);
}

// The shared turn runs in this copy, not in the engine: its steps stay in
// D1 and A1.
TEST_F(SegmentBossCore, TheSharedTurnLeavesItsStepInTheRegisters) {
    core(2);
    ListScript(hm, SCRIPT).op(0x178C06, ListScript::FOREVER, 200, 0x0600);
    GameObj o = obj(O);
    o.angle(0x1000).speed(40);
    o.write(hm, O);
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(O).speed(), 240);
    EXPECT_EQ(obj(O).angle(), 0x1600);
    const uint32_t x = move_x(240, 0x16), y = move_y(240, 0x16);
    EXPECT_EQ(uint32_t(obj(O).world_x()), uint32_t(fixed(100, 0x8000)) + x);
    EXPECT_EQ(uint32_t(obj(O).world_y()), uint32_t(fixed(60, 0x4000)) + y);
    EXPECT_EQ(r.regs.d[1], y);
    EXPECT_EQ(r.regs.a[1], ROM_SINE);
}

// Bits numbered from the word's top: operand 15 is the second byte's bit
// 0, which only an operation clears; a negative operand does nothing.
TEST_F(SegmentBossCore, TheBitOperationsWorkOnTheWholeWord) {
    struct Case {
        uint32_t op;
        int16_t a, b;
        uint16_t before, after;
    } cases[] = {{SCRIPT_OP_ATTACK_BITS_SET, 0, 12, 0x0000, 0x8008}, {SCRIPT_OP_ATTACK_BITS_SET, -1, 9, 0x0000, 0x0040},
                 {SCRIPT_OP_ATTACK_BITS_CLEAR, 15, -1, 0xFFFF, 0xFFFE}, {SCRIPT_OP_ATTACK_BITS_CLEAR, 8, 7, 0xFFFF, 0xFE7F}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.op) << " " << k.a << " " << k.b);
        core(2);
        ListScript(hm, SCRIPT).op(k.op, 0, uint16_t(k.a), uint16_t(k.b)).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        hm.put16(O + 72, 0);
        hm.put16(SB_ATTACK_BITS, k.before);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(bits(), k.after);
    }
}

}  // namespace

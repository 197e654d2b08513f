// The core of the boss with the destructible parts and the escort, through
// its rows: the start from its fixed tables, the controller's phases (entry,
// the three attack sets with their marks, the defeat and the end), the
// words it keeps for the game's own routines, the fire request, and the
// operations of its list-script copy.
#include <vector>

#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_1957AE.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/obj_init.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/objects/objects_ram.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

constexpr uint32_t O = obj_addr(2, 0);
constexpr uint32_t SHOT = obj_addr(7, 0);
constexpr uint32_t START = 0x1957AE;
constexpr uint32_t SET_SCRIPTS = 0x196050;
constexpr uint32_t LISTS[3] = {0x19607C, 0x196086, 0x196092};
constexpr uint32_t SCRIPT = 0x1C3000;     // the script a test walks
constexpr uint32_t HOLDS = 0x1C4000;      // script n waits for ever at HOLDS + 0x20 n
constexpr uint32_t ENDING = 0x1C5000;     // script 10, the table's last, ends on its first frame
constexpr uint16_t ENDING_NUMBER = 10;

constexpr uint32_t hold(uint32_t n) { return HOLDS + 0x20 * n; }
constexpr uint16_t bit(uint32_t n) { return uint16_t(0x8000 >> n); }

// The lists of the three attack sets: 5, 6 and 7 script numbers, each
// different from its neighbours so that a wrong entry or list shows.
constexpr uint16_t LIST_WORDS[3][7] = {{3, 1, 4, 0, 2}, {5, 9, 6, 8, 7, 1}, {8, 2, 0, 4, 1, 3, 5}};

class EscortBossCore : public ScriptBossTest {
protected:
    EscortBossCore() {
        const uint32_t phases[] = {0x17AE7C, 0x195D70, 0x195E64, 0x195F18, 0x195FCC, 0x195FD0};
        for (uint32_t i = 0; i < std::size(phases); i++) hm.poke_rom32(ESCORT_BOSS_PHASE_TABLE + 4 * i, phases[i]);
        for (uint32_t n = 0; n < ENDING_NUMBER; n++) {
            hm.poke_rom32(SET_SCRIPTS + 4 * n, hold(n));
            ListScript(hm, hold(n)).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        }
        hm.poke_rom32(SET_SCRIPTS + 4 * ENDING_NUMBER, ENDING);
        ListScript(hm, ENDING).end();
        for (uint32_t s = 0; s < 3; s++)
            for (uint32_t i = 0; i < 7; i++) hm.poke_rom16(LISTS[s] + 2 * i, LIST_WORDS[s][i]);
        ListScript(hm, ROM_DEFEAT_SCRIPT).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        put_sound_commands(hm, {SOUND_LANDING, SOUND_EXPLOSION});
    }

    // The core in `phase`, started, walking SCRIPT (a hold unless a test
    // writes it); hp 80.0, mark a 50.0, mark b 60.0, steps of 5.0.
    void core(int16_t phase, uint8_t flags = SB_FLAG_PHASE_STARTED) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.score(1000).pixel_y(100));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        ListScript(hm, SCRIPT).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        GameObj o = GameObj{}.handler(ESCORT_BOSS_SELF).hp(fixed(80)).world_x(fixed(100, 0x8000)).world_y(fixed(60, 0x4000));
        o.script(SCRIPT).script_timer(ListScript::FOREVER).angle(0).speed(0).aux(0).hit_by(0).colour(0);
        o.put<uint32_t>(SBO_PHASE_TABLE, ESCORT_BOSS_PHASE_TABLE);
        put_obj(hm, 2, 0, o);
        ScriptBossBlock::after_reset()
            .phase(phase)
            .flags(flags)
            .hp_mark_a(fixed(50))
            .hp_mark_b(fixed(60))
            .hp_step(fixed(5))
            .place(hm);
        hm.put16(ESCORT_BOSS_RAM_LEVEL, 40);
        hm.put16(RAM_ESCORT, 0);  // cleared by the start
    }
    RowResult frame(uint32_t row = ESCORT_BOSS_SELF) {
        native_regs_t regs = entry_regs();
        regs.a[0] = O;
        return call_row(row, StackCall{}, regs);
    }
    native_regs_t after() const {
        native_regs_t regs = entry_regs();
        regs.a[0] = O;
        return returned_regs(StackCall{}, regs);
    }
    uint32_t score(uint32_t player) const { return hm.ram32(PLAYER_RECS[player] + 72); }
    uint16_t bits() const { return hm.ram16(SB_ATTACK_BITS); }
};

// ---- the start ---------------------------------------------------------------------------

TEST_F(EscortBossCore, TheStartWaitsOutItsCountdown) {
    core(1);
    hm.put16(O + 6, 2);
    const RowResult r = frame(START);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, after()));
    EXPECT_TRUE(writes_only(r, {{O, O + 7}}));
    EXPECT_EQ(obj(O).handler(), START);
    EXPECT_EQ(obj(O).timer(), 1);
}

TEST_F(EscortBossCore, TheStartBuildsTheFightFromItsTables) {
    core(7, 0xFF);
    rom_bytes(hm, ROM_RANK_HP_BONUS, 16, [](uint32_t i) { return uint8_t(i == 3 ? 10 : 40 + i); });
    hm.put8(RAM_RANK_BYTE, 0x35);
    hm.put16(O + 6, 1);
    hm.put16(O + 98, 4);
    hm.put16(RAM_ESCORT, 0x8080);
    hm.put16(SB_ATTACK_BITS, 0xFFFF);
    hm.put32(O + SBO_PHASE_TABLE, 0x00C0FFEE);
    hm.put16(ESCORT_BOSS_RAM_LEVEL, 0x1111);
    hm.put16(ESCORT_BOSS_RAM_LEVEL_RATE, 0x2222);  // the start clears the level word alone
    const RowResult r = frame(START);
    ASSERT_TRUE(r.done());
    native_regs_t want = after();
    want.d[0] = obj_addr(3, 5);
    EXPECT_TRUE(same_regs(r.regs, want));

    const GameObj o = obj(O);
    EXPECT_EQ(o.handler(), ESCORT_BOSS_SELF);
    EXPECT_EQ(o.rel_x(), 64);
    EXPECT_EQ(o.rel_y(), 16);
    EXPECT_EQ(o.world_pixel_x(), 128);
    EXPECT_EQ(o.world_pixel_y(), 110);
    EXPECT_EQ(o.get<uint32_t>(SBO_PHASE_TABLE), ESCORT_BOSS_PHASE_TABLE);
    EXPECT_EQ(o.get<uint16_t>(98), 0);
    EXPECT_EQ(hm.ram16(ESCORT_BOSS_RAM_LEVEL), 0);
    EXPECT_EQ(hm.ram16(ESCORT_BOSS_RAM_LEVEL_RATE), 0x2222);
    // 1000.0 raised by 10 per cent; marks three steps and one step down.
    EXPECT_EQ(o.hp(), fixed(1100));
    const ScriptBossBlock b = block();
    EXPECT_EQ(b.hp(), fixed(1100));
    EXPECT_EQ(b.hp_step(), fixed(110));
    EXPECT_EQ(b.hp_mark_a(), fixed(770));
    EXPECT_EQ(b.hp_mark_b(), fixed(990));
    EXPECT_EQ(b.phase(), 1);
    EXPECT_EQ(b.flags(), 0);
    EXPECT_EQ(b.attack_bits(), 0);
    EXPECT_EQ(b.pct_shot1(), 90);
    EXPECT_EQ(b.pct_shot2(), 100);
    EXPECT_EQ(b.pct_contact(), 100);
    EXPECT_EQ(b.burst_param(), 0x4020);
    EXPECT_EQ(b.clear_param(), 28);
    EXPECT_EQ(hm.ram16(ESCORT_BOSS_RAM_LEVEL), 0);
    EXPECT_EQ(hm.ram16(RAM_ESCORT), 0);

    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x1A200, 0x5C80},
                                                        {32, 0x19500, 0x6400},
                                                        {32, 0x1D880, 0x6380},
                                                        {32, 0x1E740, 0x6D00},
                                                        {32, 0x1B400, 0x6D80},
                                                        {32, 0x1B400, 0x6E00}}));
    const uint32_t part_params[16] = {0x197632, 0x197642, 0x197652, 0x197662, 0x197672, 0x197622,
                                      0x197682, 0x197692, 0x1976A2, 0x1976B2, 0x1976C2, 0x1976D2,
                                      0x1976E2, 0x1976F2, 0x1975F2, 0x197612};
    for (uint32_t i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        const GameObj p = obj(obj_addr(5, i));
        EXPECT_EQ(p.handler(), i == 14 ? 0x17AAEEu : 0x17A8D0u);
        EXPECT_EQ(p.param(), part_params[i]);
        EXPECT_EQ(p.parent(), O);
    }
    EXPECT_EQ(live(5, 1, 0x17A8D0).size() + live(5, 1, 0x17AAEE).size(), 16u);
    EXPECT_EQ(live(6, 1, 0x197310), std::vector<uint32_t>{obj_addr(6, 0)});
    EXPECT_EQ(obj(obj_addr(6, 0)).param(), 0u);
    const std::pair<uint32_t, uint32_t> effects[6] = {{0x118D12, 0x198040}, {0x118CF6, 0x19804E},
                                                      {0x17B19E, 0},        {0x17A664, 0x19805C},
                                                      {0x17A664, 0x198070}, {0x17A664, 0x198084}};
    for (uint32_t i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(obj(obj_addr(3, i)).handler(), effects[i].first);
        EXPECT_EQ(obj(obj_addr(3, i)).param(), effects[i].second);
    }
    EXPECT_TRUE(obj_is_free(hm, 3, 6));
    EXPECT_TRUE(group_empty(0));
}

TEST_F(EscortBossCore, TheStartLeavesTheFailedSpawnInD0WhenItsGroupsAreFull) {
    core(1);
    hm.put16(O + 6, 0);
    fill_group(3);
    fill_group(4);
    const RowResult r = frame(START);
    ASSERT_TRUE(r.done());
    native_regs_t want = after();
    want.d[0] = 0xFFFFFFFF;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(obj(O).handler(), ESCORT_BOSS_SELF);
    EXPECT_EQ(live(6, 1, 0x197310).size(), 1u);

    // With groups 3 and 5 full the parts go into groups 4 and 6.
    core(1);
    hm.put16(O + 6, 0);
    fill_group(3);
    fill_group(5);
    const RowResult spilled = frame(START);
    ASSERT_TRUE(spilled.done());
    EXPECT_EQ(spilled.regs.d[0], obj_addr(4, 5));
    EXPECT_EQ(obj(obj_addr(4, 5)).param(), 0x198084u);
    EXPECT_EQ(live(6, 1, 0x17A8D0).size() + live(6, 1, 0x17AAEE).size(), 16u);
    EXPECT_EQ(obj(obj_addr(6, 15)).param(), 0x197612u);
}

// ---- the end ---------------------------------------------------------------------------------

TEST_F(EscortBossCore, AFinishedBossSpawnsTheSceneEndAndFreesItselfAfterOneFrame) {
    core(SB_PHASE_END);
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    native_regs_t want = after();
    want.d[0] = obj_addr(0, 0);
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(live(0, 1, 0x17AE0A), std::vector<uint32_t>{obj_addr(0, 0)});
    EXPECT_EQ(obj(O).handler(), ESCORT_BOSS_STATE_END);
    EXPECT_EQ(obj(O).timer(), 1);

    const RowResult e = frame(ESCORT_BOSS_STATE_END);
    ASSERT_TRUE(e.done());
    EXPECT_TRUE(same_regs(e.regs, after()));
    EXPECT_TRUE(obj_is_free(hm, 2, 0));

    core(SB_PHASE_END);
    hm.put16(O + 6, 3);
    ASSERT_TRUE(frame(ESCORT_BOSS_STATE_END).done());
    EXPECT_FALSE(obj_is_free(hm, 2, 0));
    EXPECT_EQ(obj(O).handler(), ESCORT_BOSS_STATE_END);
    EXPECT_EQ(obj(O).timer(), 2);
}

TEST_F(EscortBossCore, AnUnknownHandlerDeclinesWithoutASound) {
    core(5);
    EXPECT_TRUE(declined_clean(frame()));
    // A sound the script plays before an operation nobody knows stays unsent.
    core(2);
    ListScript(hm, SCRIPT).op(SCRIPT_OP_SOUND, 0, 37, 22).op(SCRIPT_OP_MOVER, 0, 0x001C, 0x4000).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    hm.put16(O + 72, 0);
    const RowResult r = frame();
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
}

// ---- the phases ---------------------------------------------------------------------------------

TEST_F(EscortBossCore, TheEntryKeepsThePartsOutUntilItsScriptEnds) {
    core(1, 0);
    ListScript(hm, ESCORT_BOSS_SCRIPT_ENTRY).op(SCRIPT_OP_WAIT, 2).end();
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(O).script(), ESCORT_BOSS_SCRIPT_ENTRY);
    EXPECT_EQ(obj(O).script_timer(), 1);
    EXPECT_EQ(obj(O).loop_count(), 0);
    EXPECT_EQ(bits(), bit(15));
    EXPECT_EQ(block().flags() & SB_FLAG_PHASE_STARTED, SB_FLAG_PHASE_STARTED);
    EXPECT_EQ(r.regs.a[1], ESCORT_BOSS_SCRIPT_ENTRY);  // this boss's wait leaves A1 on its entry

    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().phase(), 2);
    EXPECT_EQ(block().flags() & SB_FLAG_PHASE_STARTED, 0);
    EXPECT_EQ(bits(), 0);
}

// Each set takes the list entry its counter names, from the first again
// once the counter has reached the set's size, and withdraws the parts'
// requests (bits 1-3 and 12-13) as the script starts.
TEST_F(EscortBossCore, AnAttackSetPicksItsScriptByTheCounter) {
    struct Case {
        int16_t phase, counter;
        uint32_t entry;
    } cases[] = {{2, 4, 4}, {2, 5, 0}, {2, 9, 0}, {3, 5, 5}, {3, 6, 0}, {4, 6, 6}, {4, 7, 0}, {4, 2, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.phase << " " << k.counter);
        core(k.phase, 0);
        hm.put16(O + 98, uint16_t(k.counter));
        hm.put16(SB_ATTACK_BITS, 0x7FFF);
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        const uint16_t n = LIST_WORDS[k.phase - 2][k.entry];
        EXPECT_EQ(obj(O).script(), hold(n));
        EXPECT_EQ(obj(O).get<uint16_t>(98), k.entry + 1);
        EXPECT_EQ(bits(), 0x7FFF & ~(bit(1) | bit(2) | bit(3) | bit(12) | bit(13)));
        EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED | SB_FLAG_SCRIPT_SELECTED);
        EXPECT_EQ(block().phase(), k.phase);
    }
}

// A set that tests the mark moves on only when a script ends with the hit
// points strictly below it; the last set never moves on.
TEST_F(EscortBossCore, AnAttackSetMovesOnWhenItsScriptEndsBelowTheMark) {
    struct Case {
        int16_t phase;
        int32_t hp;
        int16_t next;
        int32_t mark_after;
        uint16_t counter_after;
    } cases[] = {
        {2, fixed(50) - 1, 3, fixed(35), 0}, {2, fixed(50), 2, fixed(50), 3},
        {3, fixed(10), 4, fixed(35), 0},     {3, fixed(70), 3, fixed(50), 3},
        {4, fixed(10), 4, fixed(50), 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.phase << " " << k.hp);
        core(k.phase, 0);
        hm.poke_rom16(LISTS[k.phase - 2] + 4, ENDING_NUMBER);
        hm.put16(O + 98, 2);
        hm.put32(O + 36, uint32_t(k.hp));
        hm.put32(SB_HP_MARK_B, 0);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(obj(O).script(), SCRIPT_ENDED);
        EXPECT_EQ(block().phase(), k.next);
        EXPECT_EQ(block().hp_mark_a(), k.mark_after);
        EXPECT_EQ(obj(O).get<uint16_t>(98), k.counter_after);
        EXPECT_EQ(block().flags() & SB_FLAG_PHASE_STARTED, 0);
        hm.poke_rom16(LISTS[k.phase - 2] + 4, LIST_WORDS[k.phase - 2][2]);
    }
}

// ---- defeat and time-out -----------------------------------------------------------------------

TEST_F(EscortBossCore, TheDefeatPaysOnceAndWithdrawsItsBits) {
    struct Case {
        uint8_t hit_by;
        uint32_t partner;
        uint32_t score0, score1;
    } cases[] = {{1, SHOT, 1000, 102000}, {2, PLAYER_RECS[0], 101000, 2000}, {3, SHOT, 1000, 2000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.hit_by));
        core(2);
        hm.put32(O + 36, 0);
        hm.put8(O + 53, k.hit_by);
        hm.put32(O + 54, k.partner);
        hm.put16(SB_ATTACK_BITS, 0x7FFE);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().phase(), 0);
        EXPECT_EQ(score(0), k.score0);
        EXPECT_EQ(score(1), k.score1);
        // The copy is taken before the defeat phase marks its scene.
        EXPECT_EQ(hm.ram16(ESCORT_BOSS_RAM_BITS_COPY), 0x7DE2);
        EXPECT_EQ(bits(), 0x7DE3);
        EXPECT_EQ(obj(O).script(), ROM_DEFEAT_SCRIPT);
        EXPECT_EQ(live(5, 2, 0x17A5A8).size(), 1u);
    }
    // Already in the defeat: no second award, no bits withdrawn.
    core(0);
    hm.put32(O + 36, 0);
    hm.put8(O + 53, 2);
    hm.put32(O + 54, PLAYER_RECS[0]);
    hm.put16(SB_ATTACK_BITS, 0x7FFE);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(score(0), 1000u);
    EXPECT_EQ(hm.ram16(ESCORT_BOSS_RAM_BITS_COPY), 0x7FFE);
}

TEST_F(EscortBossCore, TheTimeOutEmptiesTheHitPointsBeforeTheSameFramesDefeat) {
    for (const auto& [timer, phase] : {std::pair{int16_t(14400), int16_t(0)}, std::pair{int16_t(14399), int16_t(2)},
                                       std::pair{int16_t(INT16_MIN), int16_t(2)}}) {  // the timer is signed
        SCOPED_TRACE(timer);
        core(2);
        hm.put16(RAM_ZONE_TIMER, uint16_t(timer));
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().phase(), phase);
        EXPECT_EQ(block().hp(), phase == 0 ? 0 : fixed(80));
    }
}

TEST_F(EscortBossCore, TheDefeatPhaseFreesItsExplosionsAtItsEnd) {
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed);
        core(0);
        ListScript(hm, SCRIPT).op(SCRIPT_OP_WAIT, 1).end();
        hm.put16(O + 72, 1);
        const uint32_t explosions = put_obj(hm, 5, 3, GameObj{}.handler(0x17A5C4));
        hm.put32(O + 12, failed ? 0xFFFFFFFF : explosions);
        const uint32_t free5 = hm.ram32(OBJ_FREE_BITS + 4 * 5);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().phase(), SB_PHASE_END);
        EXPECT_EQ(block().flags() & SB_FLAG_PHASE_STARTED, 0);
        EXPECT_EQ(obj_is_free(hm, 5, 3), !failed);
        if (failed) {
            EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 4 * 5), free5);
        }
    }
}

// ---- the frame's end ----------------------------------------------------------------------------

TEST_F(EscortBossCore, TheLevelWordFollowsAttackBitOne) {
    // The other bits beside bit 1 do not count.
    struct Case {
        uint16_t bits;
        int16_t before, after;
        uint16_t rate;
    } cases[] = {{bit(1), 5, 4, 1536},           {bit(1), 0, 0, 1536},   {bit(1), -3, -2, 1536},
                 {0, 95, 96, 1024},               {0, 96, 96, 1024},      {0, 100, 99, 1024},
                 {uint16_t(~bit(1) & ~bit(0)), -3, -2, 1024}, {0x7FFE, 5, 4, 1536}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.bits) << " " << k.before);
        core(2);
        hm.put16(SB_ATTACK_BITS, k.bits);
        hm.put16(ESCORT_BOSS_RAM_LEVEL, uint16_t(k.before));
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(int16_t(hm.ram16(ESCORT_BOSS_RAM_LEVEL)), k.after);
        EXPECT_EQ(hm.ram16(ESCORT_BOSS_RAM_LEVEL_RATE), k.rate);
        EXPECT_EQ(hm.ram16(ESCORT_BOSS_RAM_CBA2), 10);
    }
}

// A hit shows the flash colour for a frame, then the alternative colour,
// then none; the block's body colour follows.
TEST_F(EscortBossCore, AHitFlashesThenShowsTheAlternativeColourThenNothing) {
    core(2);
    hm.put8(SB_ALT_COLOUR, 9);
    hm.put8(O + 29, 0x33);
    hm.put8(O + 53, 1);
    for (const uint8_t colour : {uint8_t(2), uint8_t(9), uint8_t(0)}) {
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(obj(O).colour(), colour);
        EXPECT_EQ(block().body_colour(), colour);
        EXPECT_EQ(obj(O).hit_by(), 0);
    }
}

TEST_F(EscortBossCore, D0IsTheFireSpawnOrElseTheMarkRulesValue) {
    // A frame with nothing to report leaves mark b.
    core(2);
    const RowResult quiet = frame();
    ASSERT_TRUE(quiet.done());
    native_regs_t want = after();
    want.d[0] = uint32_t(fixed(60));
    want.a[1] = SCRIPT;
    EXPECT_TRUE(same_regs(quiet.regs, want));

    // Below mark b: the step, and the mark one step lower.
    core(2);
    hm.put32(O + 36, uint32_t(fixed(58)));
    const RowResult lowered = frame();
    ASSERT_TRUE(lowered.done());
    EXPECT_EQ(lowered.regs.d[0], uint32_t(fixed(5)));
    EXPECT_EQ(block().hp_mark_b(), fixed(55));
    EXPECT_EQ(block().flags() & SB_FLAG_MARK_LOWERED, SB_FLAG_MARK_LOWERED);

    // A fire request: exactly one spawn in groups 9-10, the bit withdrawn.
    core(2);
    hm.put32(O + 36, uint32_t(fixed(58)));
    hm.put16(SB_ATTACK_BITS, bit(0) | bit(4));
    fill_group(9);
    obj_set_free(hm, 9, 30, true);
    const RowResult fired = frame();
    ASSERT_TRUE(fired.done());
    EXPECT_EQ(fired.regs.d[0], obj_addr(9, 30));
    EXPECT_EQ(live(9, 2, 0x181EA0), std::vector<uint32_t>{obj_addr(9, 30)});
    EXPECT_EQ(obj(obj_addr(9, 30)).param(), 0x40100000u);
    EXPECT_EQ(bits(), bit(4));
    EXPECT_EQ(hm.ram16(ESCORT_BOSS_RAM_BITS_COPY), bit(0) | bit(4));
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(live(9, 2, 0x181EA0).size(), 1u);

    // With group 9 full it goes into group 10.
    core(2);
    hm.put16(SB_ATTACK_BITS, bit(0));
    fill_group(9);
    const RowResult spilled = frame();
    ASSERT_TRUE(spilled.done());
    EXPECT_EQ(spilled.regs.d[0], obj_addr(10, 0));
    EXPECT_EQ(obj(obj_addr(10, 0)).param(), 0x40100000u);
}

TEST_F(EscortBossCore, TheVortexIsAnsweredOnceWithTheFullSpeed) {
    core(2);
    hm.put8(RAM_BOMB_STATE, 0x02);
    ASSERT_TRUE(frame().done());
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(live(3, 2, 0x17ABDC), std::vector<uint32_t>{obj_addr(3, 0)});
    EXPECT_EQ(obj(obj_addr(3, 0)).param(), 128u);
}

// ---- the copy's operations ------------------------------------------------------------------

class EscortBossOps : public EscortBossCore {
protected:
    // One frame of the core with SCRIPT's first entry current, `frames` left.
    RowResult run(uint16_t frames) {
        hm.put16(O + 72, frames);
        return frame();
    }
};

TEST_F(EscortBossOps, TheReleaseSetsTheEscortBitForAnyOperandNotNegative) {
    struct Case {
        int16_t a, b;
        uint8_t before, after;
    } cases[] = {{-1, -1, 0x01, 0x01}, {0, -1, 0x00, 0x80}, {-1, 5, 0x01, 0x81}, {0x7FFF, 0, 0x00, 0x80}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a << "," << k.b);
        core(2);
        ListScript(hm, SCRIPT).op(ESCORT_BOSS_OP_RELEASE_ESCORT, 0, uint16_t(k.a), uint16_t(k.b)).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        hm.put8(RAM_ESCORT, k.before);
        ASSERT_TRUE(run(0).done());
        EXPECT_EQ(hm.ram8(RAM_ESCORT), k.after);
        EXPECT_EQ(hm.ram8(RAM_ESCORT + 1), 0);
    }
}

TEST_F(EscortBossOps, AttackBitsAboveSevenLandInTheSecondByte) {
    core(2);
    ListScript(hm, SCRIPT).op(SCRIPT_OP_ATTACK_BITS_SET, 0, 12, 15).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    ASSERT_TRUE(run(0).done());
    EXPECT_EQ(bits(), bit(12) | bit(15));
}

// Tracking the player's height aims at the point 10 above the player's y;
// in a fixed direction straight down (mask 0, bias 0x40) the core moves only
// while that point is out of reach, and its y word is then kept between 0
// and 200 (a negative y is raised to 0).
TEST_F(EscortBossOps, TrackingAimsTenAboveThePlayer) {
    struct Case {
        uint32_t target;
        int16_t player_y, anchor_y;
        bool moves;
        int16_t y_after;  // 0x7FFF: moved freely
    } cases[] = {
        {PLAYER_RECS[0], 130, 60, true, 0x7FFF}, {PLAYER_RECS[0], 70, 60, false, 0x7FFF},
        {0, 130, 60, false, 0x7FFF},             {0x80000000, 130, 60, false, 0x7FFF},
        {PLAYER_RECS[0], 250, 200, true, 200},   {PLAYER_RECS[0], 130, -2, true, 0},
        {PLAYER_RECS[0], 250, 199, true, 0x7FFF},
        // Player 2 as the target, player 1 elsewhere: the target's height.
        {PLAYER_RECS[1], 130, 60, true, 0x7FFF}, {PLAYER_RECS[1], 70, 60, false, 0x7FFF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.target) << " " << k.player_y << " " << k.anchor_y);
        core(2);
        ListScript(hm, SCRIPT).op(ESCORT_BOSS_OP_TRACK_PLAYER_Y, ListScript::FOREVER, 0x00C0, 0x4000).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        hm.put32(RAM_TARGET_PLAYER, k.target);
        const uint32_t p = k.target == PLAYER_RECS[1] ? 1 : 0;
        put_player(hm, p, PlayerRec{}.pixel_y(k.player_y));
        put_player(hm, 1 - p, PlayerRec{}.pixel_y(int16_t(k.player_y ^ 0x55)));
        hm.put32(O + 84, uint32_t(fixed(k.anchor_y, 0x4000)));
        hm.put16(O + 76, 100);
        hm.put16(O + 78, 0x1234);
        hm.put16(O + 66, 0x0040);
        const RowResult r = run(ListScript::FOREVER);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(O).target_x(), 100);
        EXPECT_EQ(obj(O).target_y(), int32_t(k.target) > 0 ? k.player_y - 10 : 0x1234);
        if (k.moves) {
            // Speed 0x100 moves 4 units along angle 0x40: one pixel down.
            const int32_t dy = 4 * sin_entry(0x40), dx = 4 * sin_entry(0x80);
            const int32_t moved = fixed(k.anchor_y, 0x4000) + dy;
            if (k.y_after == 0x7FFF) {
                EXPECT_EQ(obj(O).world_y(), moved);
            } else {
                EXPECT_EQ(obj(O).world_pixel_y(), k.y_after);
                EXPECT_EQ(obj(O).world_y() & 0xFFFF, moved & 0xFFFF);
            }
            EXPECT_EQ(obj(O).world_x(), fixed(100, 0x8000) + dx);
            EXPECT_EQ(obj(O).angle() >> 8, 0x40);
            EXPECT_EQ(r.regs.d[1], uint32_t(dy));
            EXPECT_EQ(r.regs.a[1], ROM_SINE);
        } else {
            EXPECT_EQ(obj(O).world_y(), fixed(k.anchor_y, 0x4000));
            EXPECT_EQ(obj(O).world_x(), fixed(100, 0x8000));
        }
    }
}

// The shared turn runs in this copy, not in the engine: its steps stay in
// D1 and A1 (D0 goes to the mark rule).
TEST_F(EscortBossOps, TheTurnLeavesItsStepInTheRegisters) {
    core(2);
    ListScript(hm, SCRIPT).op(0x178C06, ListScript::FOREVER, 0x00C0, 0x2000);
    hm.put16(O + 66, 0x0040);
    hm.put16(O + 32, 0x1000);
    const RowResult r = run(ListScript::FOREVER);
    ASSERT_TRUE(r.done());
    // Speed 0x100 moves 4 units along angle 0x30.
    const int32_t dx = 4 * sin_entry(0x70), dy = 4 * sin_entry(0x30);
    EXPECT_EQ(obj(O).speed(), 0x0100);
    EXPECT_EQ(obj(O).angle(), 0x3000);
    EXPECT_EQ(obj(O).world_x(), fixed(100, 0x8000) + dx);
    EXPECT_EQ(obj(O).world_y(), fixed(60, 0x4000) + dy);
    EXPECT_EQ(r.regs.d[1], uint32_t(dy));
    EXPECT_EQ(r.regs.a[1], ROM_SINE);
}

// Climbing turns the core up or down toward the player (y - 2), turns by
// operand 2, moves, and keeps its y between 0 and 200.
TEST_F(EscortBossOps, ClimbingHeadsForThePlayerAndStaysInItsBand) {
    struct Case {
        uint32_t target;
        int16_t player_y, anchor_y;
        uint8_t angle;
        int16_t y_after;  // 0x7FFF: moved freely
    } cases[] = {
        {PLAYER_RECS[0], 103, 100, 0x43, 0x7FFF}, {PLAYER_RECS[0], 102, 100, 0xC3, 0x7FFF},
        {PLAYER_RECS[0], 40, 100, 0xC3, 0x7FFF},  {PLAYER_RECS[0], 250, 200, 0x43, 200},
        {PLAYER_RECS[0], -40, 0, 0xC3, 0},        {0, 250, 100, 0x00, 100},
        {0x80000000, 250, 100, 0x00, 100},
        // Player 2 as the target, player 1 elsewhere: the target's height.
        {PLAYER_RECS[1], 103, 100, 0x43, 0x7FFF}, {PLAYER_RECS[1], 40, 100, 0xC3, 0x7FFF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.target) << " " << k.player_y << " " << k.anchor_y);
        core(2);
        ListScript(hm, SCRIPT).op(ESCORT_BOSS_OP_CLIMB_TO_PLAYER, ListScript::FOREVER, 0x00C0, 0x0300);
        hm.put32(RAM_TARGET_PLAYER, k.target);
        const uint32_t p = k.target == PLAYER_RECS[1] ? 1 : 0;
        put_player(hm, p, PlayerRec{}.pixel_y(k.player_y));
        put_player(hm, 1 - p, PlayerRec{}.pixel_y(int16_t(k.player_y ^ 0x55)));
        hm.put32(O + 84, uint32_t(fixed(k.anchor_y, 0x8000)));
        hm.put16(O + 66, 0x0040);
        const RowResult r = run(ListScript::FOREVER);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(O).angle() >> 8, k.angle);
        if (int32_t(k.target) <= 0) {
            EXPECT_EQ(obj(O).world_y(), fixed(k.anchor_y, 0x8000));
            EXPECT_EQ(obj(O).speed(), 0x0040);
            continue;
        }
        EXPECT_EQ(obj(O).speed(), 0x0100);
        const int32_t dy = 4 * sin_entry(k.angle);
        const int32_t moved = fixed(k.anchor_y, 0x8000) + dy;
        if (k.y_after == 0x7FFF) {
            EXPECT_EQ(obj(O).world_y(), moved);
        } else {
            EXPECT_EQ(obj(O).world_pixel_y(), k.y_after);
            EXPECT_EQ(obj(O).world_y() & 0xFFFF, moved & 0xFFFF);
        }
        EXPECT_EQ(r.regs.d[1], uint32_t(dy));
        EXPECT_EQ(r.regs.a[1], ROM_SINE);
    }
}

TEST_F(EscortBossOps, ThePartMoverGoesToGroupsThreeAndFourAndEndsTheSelection) {
    core(2, SB_FLAG_PHASE_STARTED | SB_FLAG_SCRIPT_SELECTED);
    ListScript(hm, SCRIPT).op(SCRIPT_OP_PART_MOVER, 0, 0x001C, 0x4000).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    fill_group(3);
    fill_group(4);
    obj_set_free(hm, 4, 7, true);
    hm.put8(SB_FLAGS_EXT, 0x5A);  // the byte after the flags is not theirs
    ASSERT_TRUE(run(0).done());
    EXPECT_EQ(live(4, 1, 0x17933A), std::vector<uint32_t>{obj_addr(4, 7)});
    EXPECT_EQ(obj(obj_addr(4, 7)).param(), 0x001C4000u);
    EXPECT_TRUE(group_empty(0));
    EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED);
    EXPECT_EQ(block().flags_ext(), 0x5A);
}

// The other operations go to the list-script engine: the velocity step it
// knows runs, the group-0 mover it does not know declines the frame.
TEST_F(EscortBossOps, OtherOperationsGoToTheEngine) {
    core(2);
    ListScript(hm, SCRIPT).op(0x178CCE, 0, 0x0100, 0x0040).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    ASSERT_TRUE(run(0).done());
    EXPECT_EQ(obj(O).script(), SCRIPT + 10);

    core(2);
    ListScript(hm, SCRIPT).op(SCRIPT_OP_MOVER, 0, 0x001C, 0x4000).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    EXPECT_TRUE(declined_clean(run(0)));
}

}  // namespace

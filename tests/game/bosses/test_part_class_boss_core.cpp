// The part-class boss's main object through its rows: the start, the
// set-up from its ROM block, and the core's frame (phase kill, time-out,
// defeat report, vortex, phase script, flash) with the declines it settles
// before its first write.
#include <vector>

#include "game/bosses/scripted/obj_18764E.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/list_script.h"
#include "game/core/obj_init.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

constexpr uint32_t START = 0x18764E;
constexpr uint32_t PHASE_SCRIPTED = 0x187DCE;

constexpr uint32_t TABLE = 0x1C5800;

constexpr uint32_t M = obj_addr(2, 0), SHOT = obj_addr(7, 0);

class PartClassCore : public ScriptBossTest {
protected:
    PartClassCore() {
        for (uint32_t i = 0; i < 3; i++) hm.poke_rom32(TABLE + 4 * i, PHASE_SCRIPTED);
        hm.poke_rom32(TABLE + 12, 0x187E00);  // a phase of the game's own
        ListScript(hm, PCB_CORE_PHASE_SCRIPT).op(SCRIPT_OP_SET_POS, 2, 120, 60).op(SCRIPT_OP_SET_POS, 1, 130, 70).end();
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
    }
    // The main object in phase `phase` with its script running or not yet started.
    void core(int16_t phase, bool running = true, int32_t hp = fixed(300)) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        GameObj o = GameObj{}.handler(PCB_CORE_STATE_CORE).hp(hp).world_x(fixed(100)).world_y(fixed(50)).aux(0).hit_by(0);
        o.put<uint32_t>(100, TABLE);
        if (running) o.script(ListScript(hm, PCB_CORE_PHASE_SCRIPT).entry(1)).script_timer(5);
        put_obj(hm, 2, 0, o);
        ScriptBossBlock b = ScriptBossBlock::after_reset().phase(phase).flags(running ? SB_FLAG_PHASE_STARTED : 0);
        b.hp_mark_a(fixed(250)).hp_step(fixed(40)).place(hm);
        hm.put16(RAM_ZONE_TIMER, 1000);
    }
    uint32_t score(uint32_t player) const { return hm.ram32(PLAYER_RECS[player] + 72); }
};

// ---- start and set-up ------------------------------------------------------------------------

TEST_F(PartClassCore, ItsStatesAndPartsAreObjectRowsOfTheProgramsTable) {
    for (const tq_native_group_t* g : {&tq_rows_obj_18764E, &tq_rows_obj_17A8D0})
        EXPECT_TRUE(rts_group_in_program_table(*g, 12, false));
}

TEST_F(PartClassCore, StartsTenFramesLaterWithTheBlockPalettesHitPointsAndFifteenParts) {
    put_obj(hm, 2, 0, GameObj{}.handler(START));
    ASSERT_TRUE(run_obj(START, M).done());
    EXPECT_EQ(obj(M).timer(), 10);
    EXPECT_EQ(obj(M).handler(), PCB_CORE_STATE_SET_UP);

    // The ROM block: phase table, first phase, four palettes, the fade-in's record.
    hm.poke_rom32(0x18761A, TABLE);
    hm.poke_rom16(0x18761E, 1);
    for (uint32_t i = 0; i < 5; i++) hm.poke_rom32(0x187620 + 4 * i, 0x1E0000 + 0x100 * i);
    rom_bytes(hm, ROM_RANK_HP_BONUS, 16, [](uint32_t i) { return uint8_t(i == 3 ? 10 : 40 + i); });
    hm.put8(RAM_RANK_BYTE, 0x35);

    hm.put16(M + 6, 2);
    ASSERT_TRUE(run_obj(PCB_CORE_STATE_SET_UP, M).done());
    EXPECT_EQ(obj(M).handler(), PCB_CORE_STATE_SET_UP) << "still waiting";

    const RowResult r = run_obj(PCB_CORE_STATE_SET_UP, M);
    ASSERT_TRUE(r.done());
    const GameObj o = obj(M);
    EXPECT_EQ(o.handler(), PCB_CORE_STATE_CORE);
    EXPECT_EQ(hm.ram32(M + 100), TABLE);
    const ScriptBossBlock b = block();
    EXPECT_EQ(b.phase(), 1);
    EXPECT_EQ(o.hp(), fixed(440));  // 400 raised by 10 per cent
    EXPECT_EQ(b.hp(), fixed(440));
    EXPECT_EQ(b.hp_mark_b(), fixed(440));
    EXPECT_EQ(b.hp_step(), fixed(44));
    EXPECT_EQ(b.hp_mark_a(), fixed(440 - 88));
    EXPECT_EQ(b.pct_shot1(), 10);
    EXPECT_EQ(b.pct_shot2(), 20);
    EXPECT_EQ(b.burst_param(), 0x4020);
    EXPECT_EQ(b.clear_param(), 20);

    std::vector<PalUpload> want;
    for (uint32_t i = 0; i < 8; i++) want.push_back({32, 0x17B4AC + 64 * i, uint16_t(0x6800 + 128 * i)});
    const uint16_t offsets[] = {0x6200, 0x6180, 0x6380, 0x6280};
    for (uint32_t i = 0; i < 4; i++) want.push_back({32, 0x1E0000 + 0x100 * i, offsets[i]});
    EXPECT_EQ(pal_uploads(hm), want);

    std::vector<std::pair<uint32_t, uint32_t>> spawned;
    for (uint32_t g = 3; g < 5; g++)
        for (uint32_t s = 0; s < OBJ_SLOTS; s++)
            if (!obj_is_free(hm, g, s)) spawned.push_back({hm.ram32(obj_addr(g, s)), obj(obj_addr(g, s)).param()});
    const std::vector<std::pair<uint32_t, uint32_t>> table = {
        {0x118CF6, 0x1E0400}, {0x17A8D0, 0x188FD2}, {0x17A8D0, 0x188FE2}, {0x17A8D0, 0x188FC2},
        {0x17A8D0, 0x188FF2}, {0x17AAEE, 0x189002}, {0x17AAEE, 0x189012}, {0x17A8D0, 0x189032},
        {0x17A8D0, 0x189022}, {0x118D12, 0x18931E}, {0x118D12, 0x18932C}, {0x17B056, 0},
        {0x17A664, 0x187B26}, {0x17A664, 0x187B3A}, {0x17A664, 0x187B4E}, {0x17A664, 0x187B62},
    };
    EXPECT_EQ(spawned, table);
}

// ---- core ------------------------------------------------------------------------------------

TEST_F(PartClassCore, PhaseMinusOneSpawnsTheEndObjectAndWaitsOneFrame) {
    core(-1);
    hm.put32(M + 36, uint32_t(fixed(77)));
    ASSERT_TRUE(run_obj(PCB_CORE_STATE_CORE, M).done());
    EXPECT_EQ(block().hp(), fixed(77));
    EXPECT_EQ(obj(M).handler(), PCB_CORE_STATE_END);
    EXPECT_EQ(obj(M).timer(), 1);
    EXPECT_EQ(live(0, 1, STATE_END_OBJECT).size(), 1u);
    EXPECT_EQ(obj(M).script(), ListScript(hm, PCB_CORE_PHASE_SCRIPT).entry(1)) << "no script step";

    // The end object goes in group 0 or nowhere; the core ends all the same.
    core(-1);
    fill_group(0);
    ASSERT_TRUE(run_obj(PCB_CORE_STATE_CORE, M).done());
    EXPECT_TRUE(group_empty(1));
    EXPECT_EQ(obj(M).handler(), PCB_CORE_STATE_END);
    EXPECT_EQ(obj(M).timer(), 1);
}

TEST_F(PartClassCore, APhaseWhoseHitPointsRunOutPaysOnceAndFallsBackToPhaseZero) {
    struct Case {
        int16_t phase;
        uint8_t hit_by;
        uint32_t score0, score1;
        int32_t hp = 0;
    } cases[] = {
        {2, 1, 1000, 102000},  // the shot's owner
        {1, 2, 101000, 2000},  // the ship
        {2, 0, 1000, 2000},    // nobody
        {0, 1, 1000, 2000},    // phase 0 has nothing to lose
        {1, 2, 101000, 2000, -1},  // below nothing
        {3, 1, 1000, 102000},      // phase 3's handler is the game's: out of hit points, entry 0's is judged
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.phase << " by " << int(k.hit_by) << " hp " << k.hp);
        core(k.phase, true, k.hp);
        hm.put8(M + 53, k.hit_by);
        hm.put32(M + 54, k.hit_by == 1 ? SHOT : PLAYER_RECS[0]);
        hm.put8(SB_ATTACK_BITS, 0xFF);
        hm.put8(SB_CTL_BITS, 0x81);
        ASSERT_TRUE(run_obj(PCB_CORE_STATE_CORE, M).done());
        EXPECT_EQ(score(0), k.score0);
        EXPECT_EQ(score(1), k.score1);
        const ScriptBossBlock b = block();
        EXPECT_EQ(b.phase(), 0);
        // Killed, the phase script starts again from its first entry.
        EXPECT_EQ(obj(M).script(), k.phase > 0 ? PCB_CORE_PHASE_SCRIPT : ListScript(hm, PCB_CORE_PHASE_SCRIPT).entry(1));
        EXPECT_EQ(b.attack_bits(), k.phase > 0 ? 0x41 : 0x7F);
        EXPECT_EQ(b.ctl_bits(), k.phase > 0 ? 0x41 : 0x01);
        EXPECT_EQ(b.flags(), SB_FLAG_PHASE_STARTED);
        ASSERT_TRUE(run_obj(PCB_CORE_STATE_CORE, M).done());
        EXPECT_EQ(score(0), k.score0) << "once";
        EXPECT_EQ(score(1), k.score1);
    }
    // A fraction of a point left is not run out: the phase's own handler is
    // judged, not entry 0's.
    core(1, true, 0x8000);
    hm.poke_rom32(TABLE, 0x187E00);
    ASSERT_TRUE(run_obj(PCB_CORE_STATE_CORE, M).done());
    EXPECT_EQ(block().phase(), 1);
    hm.poke_rom32(TABLE, PHASE_SCRIPTED);
}

TEST_F(PartClassCore, TheTimeOutTakesTheHitPointsAndUsesPhaseEntryZero) {
    for (const int16_t timer : {14400, 14399, -32768}) {  // the timer is signed
        SCOPED_TRACE(timer);
        core(3);  // phase 3's handler is the game's
        hm.poke_rom32(TABLE + 4, 0x187E00);  // and so is phase 1's: entry 0 it must be
        hm.put16(RAM_ZONE_TIMER, uint16_t(timer));
        const RowResult r = run_obj(PCB_CORE_STATE_CORE, M);
        if (timer < 14400) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(M).hp(), 0);
        EXPECT_EQ(block().hp(), 0);
        EXPECT_EQ(block().phase(), 0);
    }
    // The last frame before the time-out, or a negative timer, takes nothing
    // in a frame the core runs.
    for (const uint16_t timer : {uint16_t(14399), uint16_t(0x8000)}) {
        SCOPED_TRACE(timer);
        core(2);
        hm.put16(RAM_ZONE_TIMER, timer);
        ASSERT_TRUE(run_obj(PCB_CORE_STATE_CORE, M).done());
        EXPECT_EQ(obj(M).hp(), fixed(300));
        EXPECT_EQ(block().hp(), fixed(300));
        EXPECT_EQ(block().phase(), 2);
    }
}

TEST_F(PartClassCore, ThePhaseScriptStartsMovesTheBossAndEndsInPhaseTwo) {
    core(1, false);
    ASSERT_TRUE(run_obj(PCB_CORE_STATE_CORE, M).done());
    GameObj o = obj(M);
    EXPECT_EQ(o.script(), PCB_CORE_PHASE_SCRIPT);
    EXPECT_EQ(o.script_timer(), 1);
    EXPECT_EQ(o.world_pixel_x(), 120);
    EXPECT_EQ(o.world_pixel_y(), 60);
    EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED);
    EXPECT_EQ(block().ctl_bits(), SB_CTL_SCRIPTED | 0x40);
    for (int f = 0; f < 2; f++) ASSERT_TRUE(run_obj(PCB_CORE_STATE_CORE, M).done());
    o = obj(M);
    EXPECT_EQ(o.world_pixel_x(), 130);
    EXPECT_EQ(o.world_pixel_y(), 70);
    EXPECT_EQ(o.script(), SCRIPT_ENDED);
    EXPECT_EQ(block().phase(), 2);
    EXPECT_EQ(block().flags(), 0);
    EXPECT_EQ(block().ctl_bits(), 0x40);
    EXPECT_EQ(o.handler(), PCB_CORE_STATE_CORE);
}

// Everything that can decline is judged before the first write: a
// phase below -1, another phase handler, or an operation of the script the
// frame will walk (the start script when the phase is about to begin again).
TEST_F(PartClassCore, DeclinesBeforeItsFirstWrite) {
    struct Case {
        const char* what;
        int16_t phase;
        bool running;
        int32_t hp;
        uint32_t op_at_1;
    } cases[] = {
        {"phase below -1", -2, true, fixed(300), SCRIPT_OP_SET_POS},
        {"the game's phase", 3, true, fixed(300), SCRIPT_OP_SET_POS},
        {"a step outside the set", 1, true, fixed(300), SCRIPT_OP_WAIT},
        {"the start script's step", 1, false, fixed(300), 0},
        {"the start script after a kill", 2, true, 0, 0},
        {"the start script after a kill in phase 1", 1, true, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        core(k.phase, k.running, k.hp);
        if (k.op_at_1) {
            hm.poke_rom32(ListScript(hm, PCB_CORE_PHASE_SCRIPT).entry(1), k.op_at_1);
        } else {
            hm.poke_rom32(PCB_CORE_PHASE_SCRIPT, SCRIPT_OP_WAIT);
            hm.poke_rom32(ListScript(hm, PCB_CORE_PHASE_SCRIPT).entry(1), SCRIPT_OP_SET_POS);
        }
        hm.put8(SB_FLAGS, (k.running ? SB_FLAG_PHASE_STARTED : 0) | SB_FLAG_DEFEAT_REPORTED);
        hm.put8(M + 53, 2);
        hm.put32(M + 54, PLAYER_RECS[0]);
        EXPECT_TRUE(declined_clean(run_obj(PCB_CORE_STATE_CORE, M)));
        ListScript(hm, PCB_CORE_PHASE_SCRIPT).op(SCRIPT_OP_SET_POS, 2, 120, 60).op(SCRIPT_OP_SET_POS, 1, 130, 70).end();
    }
    // A step outside the set right behind one whose frames have run out is
    // walked too: the running script's frames word (not the loop count after
    // it), the start script's first frames word (not the operand after it).
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running);
        core(1, running);
        // The operand's high byte is not 0, so a word read a byte late is not 0 either.
        ListScript(hm, PCB_CORE_PHASE_SCRIPT).op(SCRIPT_OP_SET_POS, 0, 0x0178, 60).op(SCRIPT_OP_SET_POS, 0, 130, 70).op(SCRIPT_OP_WAIT, 1).end();
        if (running) {
            hm.put32(M + 68, ListScript(hm, PCB_CORE_PHASE_SCRIPT).entry(1));
            hm.put16(M + 72, 0);
            hm.put16(M + 74, 5);
        }
        hm.put8(SB_FLAGS, (running ? SB_FLAG_PHASE_STARTED : 0) | SB_FLAG_DEFEAT_REPORTED);
        const RowResult r = run_obj(PCB_CORE_STATE_CORE, M);
        EXPECT_TRUE(declined_clean(r));
        EXPECT_TRUE(r.sound_msgs.empty());
    }
    ListScript(hm, PCB_CORE_PHASE_SCRIPT).op(SCRIPT_OP_SET_POS, 2, 120, 60).op(SCRIPT_OP_SET_POS, 1, 130, 70).end();
}

TEST_F(PartClassCore, AnswersTheDefeatReportAndTheVortexOnce) {
    core(2);
    hm.put8(SB_FLAGS, SB_FLAG_PHASE_STARTED | SB_FLAG_DEFEAT_REPORTED);
    hm.put8(RAM_SND_ALT, 1);
    hm.put8(RAM_BOMB_STATE, 0x02);
    RowResult r = run_obj(PCB_CORE_STATE_CORE, M);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BOSS_ALERT + SOUND_ALT_SHIFT});
    EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED | SB_FLAG_MARK_LOWERED);
    EXPECT_EQ(block().hp_mark_a(), fixed(210));
    const std::vector<uint32_t> post = live(0, 1, STATE_POST_DEFEAT);
    ASSERT_EQ(post.size(), 1u);
    EXPECT_EQ(obj(post[0]).param(), 0x187D76u);
    EXPECT_EQ(live(3, 1, STATE_DEATH_PIECE).size(), 1u);
    ASSERT_EQ(live(3, 2, STATE_VORTEX_REACTION).size(), 1u);
    EXPECT_EQ(obj(live(3, 2, STATE_VORTEX_REACTION)[0]).param(), 128u);

    r = run_obj(PCB_CORE_STATE_CORE, M);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(played(r).empty());
    EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED);
    EXPECT_EQ(live(3, 2, STATE_VORTEX_REACTION).size(), 1u);
    EXPECT_EQ(live(3, 2, STATE_DEATH_PIECE).size(), 1u);

    // The post-defeat mover goes in group 0 or nowhere; the death piece's
    // groups are 3 and 4, here 4 with 3 full.
    core(2);
    fill_group(0);
    fill_group(3);
    hm.put8(SB_FLAGS, SB_FLAG_PHASE_STARTED | SB_FLAG_DEFEAT_REPORTED);
    ASSERT_TRUE(run_obj(PCB_CORE_STATE_CORE, M).done());
    EXPECT_TRUE(group_empty(1));
    EXPECT_EQ(live(4, 1, STATE_DEATH_PIECE).size(), 1u);
    EXPECT_TRUE(group_empty(5));
    // With 3 and 4 full, none.
    core(2);
    fill_group(3);
    fill_group(4);
    hm.put8(SB_FLAGS, SB_FLAG_PHASE_STARTED | SB_FLAG_DEFEAT_REPORTED);
    ASSERT_TRUE(run_obj(PCB_CORE_STATE_CORE, M).done());
    EXPECT_TRUE(group_empty(5));
}

TEST_F(PartClassCore, AHitFlashesTheFlashColourThenTheAlternativeThenNone) {
    core(2);
    hm.put8(M + 53, 1);
    hm.put8(SB_ATTACK_BITS, 0x80);  // a plate request the frame clears before it could turn the boss
    std::vector<uint8_t> colours, body;
    for (int f = 0; f < 3; f++) {
        ASSERT_TRUE(run_obj(PCB_CORE_STATE_CORE, M).done());
        colours.push_back(obj(M).colour());
        body.push_back(block().body_colour());
        EXPECT_EQ(obj(M).hit_by(), 0);
    }
    EXPECT_EQ(colours, (std::vector<uint8_t>{2, 0, 0}));
    EXPECT_EQ(body, colours);
    hm.put8(SB_ALT_COLOUR, 9);
    hm.put8(M + 53, 1);
    ASSERT_TRUE(run_obj(PCB_CORE_STATE_CORE, M).done());
    ASSERT_TRUE(run_obj(PCB_CORE_STATE_CORE, M).done());
    EXPECT_EQ(obj(M).colour(), 9);
    EXPECT_EQ(block().ctl_bits() & 0x06, 0);
    EXPECT_EQ(block().attack_bits(), 0);
}

}  // namespace

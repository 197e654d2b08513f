// The core of the boss with the two arms, through its rows: the start, the
// controller's phases (entry, the attack sets with their marks and bit 10,
// the breakdown after the hit points run out, the defeat and the end), the
// clamp, the burst latch on the arms' home bits, the operations of its
// list-script copy, and the burst itself.
#include <vector>

#include "game/bosses/scripted/fn_1980AE.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "native/tq_game_ram.h"
#include "tests/game/bosses/arms_boss_fixture.h"

namespace {

using namespace tq_arms_boss;

constexpr uint32_t O = CORE;
constexpr uint32_t SHOT = obj_addr(7, 0);
constexpr uint32_t START = 0x1980AE;
constexpr uint32_t PARAMS = 0x198098, PHASES = 0x1C0000;
constexpr uint32_t SET_SCRIPTS = 0x1993A8;
constexpr uint32_t LISTS[3] = {0x1993C8, 0x1993D8, 0x1993E8};
constexpr uint32_t BURST_PARAMS = 0x19851C;
constexpr uint32_t SCRIPT = 0x1C2000;  // the script a test walks
constexpr uint32_t HOLDS = 0x1C3000;   // script n waits for ever at HOLDS + 0x20 n
constexpr uint16_t ENDING = 7;         // the table's last script ends on its first frame

constexpr uint32_t hold(uint32_t n) { return HOLDS + 0x20 * n; }

// The lists of the three attack sets, each entry different from its
// neighbours so that a wrong entry or list shows.
constexpr uint16_t LIST_WORDS[3][8] = {{3, 1, 4, 0, 2, 6, 5, 1}, {5, 0, 6, 2, 4, 1, 3, 2}, {6, 4, 2, 0, 1, 3, 0, 0}};

class ArmsBossCore : public ArmsBossTest {
protected:
    ArmsBossCore() {
        const uint32_t phases[] = {0x17AE7C, 0x199074, 0x1991F0, 0x19928C, 0x199328, 0x199AEE, 0x199AF2};
        for (uint32_t i = 0; i < std::size(phases); i++) hm.poke_rom32(PHASES + 4 * i, phases[i]);
        for (uint32_t n = 0; n < ENDING; n++) {
            hm.poke_rom32(SET_SCRIPTS + 4 * n, hold(n));
            ListScript(hm, hold(n)).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        }
        hm.poke_rom32(SET_SCRIPTS + 4 * ENDING, hold(ENDING));
        ListScript(hm, hold(ENDING)).end();
        for (uint32_t s = 0; s < 3; s++)
            for (uint32_t i = 0; i < 8; i++) hm.poke_rom16(LISTS[s] + 2 * i, LIST_WORDS[s][i]);
        ListScript(hm, ROM_DEFEAT_SCRIPT).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        ListScript(hm, ARMS_CORE_SCRIPT_BREAKDOWN).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    }

    // The core in `phase`, started, walking SCRIPT (a hold unless a test
    // writes it); hp 80.0, mark a 50.0, mark b 60.0, steps of 5.0; the
    // arms home with the burst latched.
    void core(int16_t phase, uint8_t flags = SB_FLAG_PHASE_STARTED) {
        scene();
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        ListScript(hm, SCRIPT).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        GameObj o = GameObj{}.handler(ARMS_CORE_SELF).hp(fixed(80)).world_x(fixed(100, 0x8000)).world_y(fixed(60, 0x4000));
        o.script(SCRIPT).script_timer(ListScript::FOREVER);
        o.aux(0).speed(0).velocity2(0).hit_by(0).colour(0);
        o.put<uint32_t>(SBO_PHASE_TABLE, PHASES);
        put_obj(hm, 2, 0, o);
        ScriptBossBlock::after_reset()
            .phase(phase)
            .flags(flags)
            .hp_mark_a(fixed(50))
            .hp_mark_b(fixed(60))
            .hp_step(fixed(5))
            .place(hm);
        hm.put8(ARMS_BYTE, HOME_LATCH);
    }
    // The walked script is `script`, its first entry's frames running.
    void walk(const ListScript& script, uint16_t frames) {
        hm.put32(O + 68, script.start());
        hm.put16(O + 72, frames);
    }
    RowResult frame(uint32_t row = ARMS_CORE_SELF) { return call(row, O); }
    uint32_t score(uint32_t player) const { return hm.ram32(PLAYER_RECS[player] + 72); }
};

// ---- the start ---------------------------------------------------------------------------

TEST_F(ArmsBossCore, TheStartWaitsOutItsCountdown) {
    core(1);
    hm.put16(O + 6, 2);
    const RowResult r = frame(START);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, after(O)));
    EXPECT_TRUE(writes_only(r, {{O, O + 7}}));
    EXPECT_EQ(obj(O).handler(), START);
    EXPECT_EQ(obj(O).timer(), 1);
}

TEST_F(ArmsBossCore, TheStartSetsUpTheBlockTheArmsAndTheParts) {
    core(7, 0xFF);
    hm.put32(O, START);
    rom_bytes(hm, ROM_RANK_HP_BONUS, 16, [](uint32_t i) { return uint8_t(i == 3 ? 10 : 40 + i); });
    hm.put8(RAM_RANK_BYTE, 0x35);
    hm.poke_rom32(PARAMS, PHASES);
    hm.poke_rom16(PARAMS + 4, 3);
    hm.put16(O + 6, 1);
    hm.put16(O + 98, 4);
    hm.put16(ARMS_BYTE, 0xFBFF);
    hm.put16(ARM_SCRIPT_PICK, 0);
    hm.put16(SB_ATTACK_BITS, 0xFFFF);
    const RowResult r = frame(START);
    ASSERT_TRUE(r.done());
    native_regs_t want = after(O);
    want.d[0] = obj_addr(3, 8);
    want.a[1] = 0x19809E;
    EXPECT_TRUE(same_regs(r.regs, want));

    const GameObj o = obj(O);
    EXPECT_EQ(o.handler(), ARMS_CORE_SELF);
    EXPECT_EQ(o.world_pixel_x(), -100);
    EXPECT_EQ(o.world_pixel_y(), -100);
    EXPECT_EQ(o.get<uint32_t>(SBO_PHASE_TABLE), PHASES);
    EXPECT_EQ(o.get<uint16_t>(98), 0);
    // 1000.0 raised by 10 per cent; marks three steps and one step down.
    EXPECT_EQ(o.hp(), fixed(1100));
    const ScriptBossBlock b = block();
    EXPECT_EQ(b.hp(), fixed(1100));
    EXPECT_EQ(b.hp_step(), fixed(110));
    EXPECT_EQ(b.hp_mark_a(), fixed(770));
    EXPECT_EQ(b.hp_mark_b(), fixed(990));
    EXPECT_EQ(b.phase(), 3);
    EXPECT_EQ(b.flags(), 0);
    EXPECT_EQ(hm.ram16(SB_ATTACK_BITS), bit(3));
    EXPECT_EQ(b.pct_shot1(), 80);
    EXPECT_EQ(b.pct_shot2(), 100);
    EXPECT_EQ(b.pct_contact(), 100);
    EXPECT_EQ(b.burst_param(), 0x4020);
    EXPECT_EQ(b.clear_param(), 32);
    // Home and latched: no burst before an arm has left.
    EXPECT_EQ(hm.ram16(ARMS_BYTE), HOME_LATCH << 8);
    EXPECT_EQ(hm.ram16(ARM_SCRIPT_PICK), 3);

    std::vector<PalUpload> pals;
    for (uint32_t i = 0; i < 8; i++) pals.push_back({32, 0x17B4AC + 64 * i, uint16_t(0x6800 + 128 * i)});
    pals.insert(pals.end(), {{32, 0x1E740, 0x6D00}, {32, 0x1AC00, 0x6E80}, {32, 0x1E980, 0x6580}, {32, 0x18180, 0x5280}});
    EXPECT_EQ(pal_uploads(hm), pals);

    const std::pair<uint32_t, uint32_t> spawns[9] = {{0x198CD2, 0},        {0x19B646, 0x19B72C}, {0x19B646, 0x19B73C},
                                                     {0x19853C, 0x1989DA}, {0x1987E0, 0x1989F2}, {0x199B98, 0},
                                                     {0x17B056, 0},        {0x17A664, 0x19C2CC}, {0x17A664, 0x19C2E0}};
    for (uint32_t i = 0; i < 9; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(obj(obj_addr(3, i)).handler(), spawns[i].first);
        EXPECT_EQ(obj(obj_addr(3, i)).param(), spawns[i].second);
        EXPECT_EQ(obj(obj_addr(3, i)).parent(), O);
    }
    EXPECT_TRUE(obj_is_free(hm, 3, 9));
    EXPECT_EQ(hm.ram32(ARM_A_OBJ), obj_addr(3, 3));
    EXPECT_EQ(hm.ram32(ARM_B_OBJ), obj_addr(3, 4));
}

// Full groups: the arms' records hold the failed spawns' 0xFFFFFFFF.
TEST_F(ArmsBossCore, TheStartKeepsFailedSpawnsOfTheArms) {
    core(1);
    hm.put16(O + 6, 0);
    fill_group(3);
    fill_group(4);
    const RowResult r = frame(START);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
    EXPECT_EQ(hm.ram32(ARM_A_OBJ), 0xFFFFFFFFu);
    EXPECT_EQ(hm.ram32(ARM_B_OBJ), 0xFFFFFFFFu);
    EXPECT_TRUE(group_empty(5));
    EXPECT_EQ(obj(O).handler(), ARMS_CORE_SELF);

    // With group 3 full the parts, arms and effects go into group 4.
    core(1);
    hm.put16(O + 6, 0);
    fill_group(3);
    const RowResult spilled = frame(START);
    ASSERT_TRUE(spilled.done());
    EXPECT_EQ(hm.ram32(ARM_A_OBJ), obj_addr(4, 3));
    EXPECT_EQ(hm.ram32(ARM_B_OBJ), obj_addr(4, 4));
    EXPECT_EQ(spilled.regs.d[0], obj_addr(4, 8));
    EXPECT_TRUE(group_empty(5));
}

// ---- the end -------------------------------------------------------------------------------

TEST_F(ArmsBossCore, AFinishedBossSpawnsTheSceneEndAndFreesItselfAfterOneFrame) {
    core(SB_PHASE_END);
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    native_regs_t want = after(O);
    want.d[0] = obj_addr(0, 0);
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(live(0, 1, 0x17AE0A), std::vector<uint32_t>{obj_addr(0, 0)});
    EXPECT_EQ(obj(O).handler(), ARMS_CORE_STATE_END);
    EXPECT_EQ(obj(O).timer(), 1);

    ASSERT_TRUE(frame(ARMS_CORE_STATE_END).done());
    EXPECT_TRUE(obj_is_free(hm, 2, 0));
}

TEST_F(ArmsBossCore, AnUnknownHandlerOrOperationDeclinesWithoutASound) {
    core(6);
    EXPECT_TRUE(declined_clean(frame()));
    core(2);
    const ListScript s = ListScript(hm, SCRIPT).op(SCRIPT_OP_SOUND, 0, 37, 22).op(SCRIPT_OP_MOVER, 0, 0x001C, 0x4000).op(SCRIPT_OP_WAIT, 0xFFFF);
    walk(s, 0);
    const RowResult r = frame();
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
}

// ---- the phases ---------------------------------------------------------------------------------

TEST_F(ArmsBossCore, TheEntrySpawnsItsPartAndKeepsTheSceneBitAfterItsScript) {
    core(1, 0);
    ListScript(hm, ARMS_CORE_SCRIPT_ENTRY).op(SCRIPT_OP_WAIT, 2).end();
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(O).script(), ARMS_CORE_SCRIPT_ENTRY);
    EXPECT_EQ(obj(O).script_timer(), 1);
    EXPECT_EQ(r.regs.a[1], ARMS_CORE_SCRIPT_ENTRY);  // this boss's wait leaves A1 on its entry
    EXPECT_EQ(attack_bits(), bit(15));
    EXPECT_EQ(live(3, 2, 0x198F6E), std::vector<uint32_t>{obj_addr(3, 0)});
    EXPECT_EQ(obj(obj_addr(3, 0)).param(), 0u);
    EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED);
    // With group 3 full the part goes into group 4.
    {
        core(1, 0);
        ListScript(hm, ARMS_CORE_SCRIPT_ENTRY).op(SCRIPT_OP_WAIT, 2).end();
        fill_group(3);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(live(4, 1, 0x198F6E), std::vector<uint32_t>{obj_addr(4, 0)});
        core(1, 0);
        ListScript(hm, ARMS_CORE_SCRIPT_ENTRY).op(SCRIPT_OP_WAIT, 2).end();
        ASSERT_TRUE(frame().done());
    }

    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().phase(), 2);
    EXPECT_EQ(block().flags(), 0);
    EXPECT_EQ(attack_bits(), bit(15));
    EXPECT_EQ(live(3, 2, 0x198F6E).size(), 1u);
}

// Each set takes the list entry its counter names, from the first again
// once the counter has reached the set's size; the attack bits and the
// script-selected flag are left alone.
TEST_F(ArmsBossCore, AnAttackSetPicksItsScriptByTheCounter) {
    struct Case {
        int16_t phase, counter;
        uint32_t entry;
    } cases[] = {{2, 7, 7}, {2, 8, 0}, {2, 100, 0}, {3, 3, 3}, {3, 9, 0}, {4, 5, 5}, {4, 6, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.phase << " " << k.counter);
        core(k.phase, 0);
        hm.put16(O + 98, uint16_t(k.counter));
        hm.put16(SB_ATTACK_BITS, 0x7FFF);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(obj(O).script(), hold(LIST_WORDS[k.phase - 2][k.entry]));
        EXPECT_EQ(obj(O).get<uint16_t>(98), k.entry + 1);
        EXPECT_EQ(attack_bits(), 0x7FFF);
        EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED);
        EXPECT_EQ(block().phase(), k.phase);
    }
}

// A set that tests the mark moves on only when a script ends with the hit
// points strictly below it, keeping its counter; the last set never moves
// on and raises bit 10 when the gate bit is set.
TEST_F(ArmsBossCore, AnAttackSetEndsItsScriptByTheMarkOrByBit10) {
    struct Case {
        int16_t phase;
        int32_t hp;
        bool gate;
        int16_t next;
        int32_t mark_after;
        uint16_t bits_after;
    } cases[] = {
        {2, fixed(50) - 1, true, 3, fixed(35), 0},  {2, fixed(50), false, 2, fixed(50), 0},
        {3, fixed(10), false, 4, fixed(35), 0},     {3, fixed(70), true, 3, fixed(50), 0},
        {4, fixed(10), true, 4, fixed(50), bit(10)}, {4, fixed(10), false, 4, fixed(50), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.phase << " " << k.hp << " " << k.gate);
        core(k.phase, 0);
        hm.poke_rom16(LISTS[k.phase - 2] + 4, ENDING);
        hm.put16(O + 98, 2);
        hm.put32(O + 36, uint32_t(k.hp));
        hm.put32(SB_HP_MARK_B, 0);
        hm.put8(ARMS_BYTE, uint8_t(HOME_LATCH | (k.gate ? BIT_10_GATE : 0)));
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(obj(O).script(), SCRIPT_ENDED);
        EXPECT_EQ(block().phase(), k.next);
        EXPECT_EQ(block().hp_mark_a(), k.mark_after);
        EXPECT_EQ(obj(O).get<uint16_t>(98), 3);
        EXPECT_EQ(block().flags() & SB_FLAG_PHASE_STARTED, 0);
        EXPECT_EQ(attack_bits(), k.bits_after);
        hm.poke_rom16(LISTS[k.phase - 2] + 4, LIST_WORDS[k.phase - 2][2]);
    }
}

// ---- the breakdown, the defeat and the time-out --------------------------------------------

// Out of hit points in any phase above 0 but the breakdown's own: the
// award once, no attack bit withdrawn, and the breakdown starts that frame
// with only bits 0-4 kept and chain 1 and the scene bit raised.
TEST_F(ArmsBossCore, RunningOutOfHitPointsStartsTheBreakdownOnce) {
    struct Case {
        int16_t phase;
        int32_t hp;
        uint8_t hit_by;
        int16_t phase_after;
        uint32_t score0, score1;
    } cases[] = {
        {2, 0, 1, 5, 1000, 102000},           {4, fixed(-1), 2, 5, 101000, 2000}, {1, 0, 3, 5, 1000, 2000},
        {5, 0, 2, 5, 1000, 2000},             {0, fixed(-3), 2, 0, 1000, 2000},   {3, 1, 2, 3, 1000, 2000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.phase << " " << k.hp);
        core(k.phase);
        hm.put32(O + 36, uint32_t(k.hp));
        hm.put8(O + 53, k.hit_by);
        hm.put32(O + 54, k.hit_by == 1 ? SHOT : PLAYER_RECS[0]);
        hm.put16(SB_ATTACK_BITS, 0x7FFE);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().phase(), k.phase_after);
        EXPECT_EQ(score(0), k.score0);
        EXPECT_EQ(score(1), k.score1);
        const bool started = k.phase_after != k.phase;
        EXPECT_EQ(attack_bits(), started ? 0x7901 : 0x7FFE);
        EXPECT_EQ(obj(O).script(), started ? ARMS_CORE_SCRIPT_BREAKDOWN : SCRIPT);
    }
}

TEST_F(ArmsBossCore, TheBreakdownLeadsToTheDefeatWithTheFocusOffset) {
    core(5, 0);
    ListScript(hm, ARMS_CORE_SCRIPT_BREAKDOWN).op(SCRIPT_OP_WAIT, 1).end();
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().phase(), 0);
    EXPECT_EQ(block().flags(), 0);
    EXPECT_EQ(obj(O).rel_x(), 24);
    EXPECT_EQ(obj(O).rel_y(), 8);

    // The defeat phase takes the offset into its focus point.
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(O).script(), ROM_DEFEAT_SCRIPT);
    EXPECT_EQ(int16_t(hm.ram16(RAM_FOCUS)), 124);
    EXPECT_EQ(int16_t(hm.ram16(RAM_FOCUS_Y)), 68);
}

TEST_F(ArmsBossCore, TheTimeOutEmptiesTheHitPointsBeforeTheSameFramesDefeat) {
    for (const auto& [timer, phase] : {std::pair{int16_t(14400), int16_t(5)}, std::pair{int16_t(14399), int16_t(2)},
                                       std::pair{int16_t(INT16_MIN), int16_t(2)}}) {  // the timer is signed
        SCOPED_TRACE(timer);
        core(2);
        hm.put16(RAM_ZONE_TIMER, uint16_t(timer));
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().phase(), phase);
        EXPECT_EQ(block().hp(), phase == 5 ? 0 : fixed(80));
    }
}

TEST_F(ArmsBossCore, TheDefeatPhaseFreesItsExplosionsAtItsEnd) {
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed);
        core(0);
        walk(ListScript(hm, SCRIPT).op(SCRIPT_OP_WAIT, 1).end(), 1);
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

TEST_F(ArmsBossCore, TheDefeatReportAndTheVortexEachSpawnTheirObjectOnce) {
    core(2);
    hm.put8(SB_FLAGS, SB_FLAG_PHASE_STARTED | SB_FLAG_DEFEAT_REPORTED);
    hm.put8(RAM_BOMB_STATE, 0x02);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(live(0, 1, 0x17AD18), std::vector<uint32_t>{obj_addr(0, 0)});
    EXPECT_EQ(obj(obj_addr(0, 0)).param(), 0x17AD9Cu);
    EXPECT_EQ(live(3, 2, 0x17ABDC), std::vector<uint32_t>{obj_addr(3, 0)});
    EXPECT_EQ(obj(obj_addr(3, 0)).param(), 64u);
    EXPECT_EQ(block().flags() & SB_FLAG_DEFEAT_REPORTED, 0);
    EXPECT_EQ(obj(O).aux() & 0x80, 0x80);

    ASSERT_TRUE(frame().done());
    EXPECT_EQ(live(0, 1, 0x17AD18).size(), 1u);
    EXPECT_EQ(live(3, 2, 0x17ABDC).size(), 1u);

    // The report's object takes group 0 only: with it full, group 1 stays empty.
    core(2);
    fill_group(0);
    hm.put8(SB_FLAGS, SB_FLAG_PHASE_STARTED | SB_FLAG_DEFEAT_REPORTED);
    ASSERT_TRUE(frame().done());
    EXPECT_TRUE(group_empty(1));
    EXPECT_EQ(block().flags() & SB_FLAG_DEFEAT_REPORTED, 0);
}

// ---- the frame's end ----------------------------------------------------------------------------

TEST_F(ArmsBossCore, TheAnchorIsClampedOneBoundAtATime) {
    struct Case {
        int16_t x, y, x_after, y_after;
    } cases[] = {{-101, -121, -100, -120}, {-100, -120, -100, -120}, {381, 343, 380, 342},
                 {380, 342, 380, 342},     {-300, 400, -100, 342},   {17, -5, 17, -5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.y);
        core(2);
        hm.put32(O + 80, uint32_t(fixed(k.x, 0x1234)));
        hm.put32(O + 84, uint32_t(fixed(k.y, 0x5678)));
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(obj(O).world_x(), fixed(k.x_after, 0x1234));
        EXPECT_EQ(obj(O).world_y(), fixed(k.y_after, 0x5678));
    }
}

// A hit shows the flash colour for a frame, then the alternative colour,
// then none; the block's body colour follows.
TEST_F(ArmsBossCore, AHitFlashesThenShowsTheAlternativeColourThenNothing) {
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

// The latch re-arms while an arm is away; when both are home again one
// burst is thrown and its address is D0, else D0 is what the mark rule leaves.
TEST_F(ArmsBossCore, BothArmsHomeAgainThrowOneBurst) {
    struct Case {
        uint8_t before, after;
        bool burst;
        int32_t hp;
        uint32_t d0;
    } cases[] = {
        {HOME_LATCH, HOME_LATCH, false, fixed(80), uint32_t(fixed(60))},
        {0, HOME_LATCH, true, fixed(80), obj_addr(5, 0)},
        {GUN_FIRE | BIT_10_GATE, GUN_FIRE | BIT_10_GATE | HOME_LATCH, true, fixed(10), obj_addr(5, 0)},
        {A_AWAY | HOME_LATCH, A_AWAY, false, fixed(80), uint32_t(fixed(60))},
        {B_AWAY | HOME_LATCH, B_AWAY, false, fixed(59), uint32_t(fixed(5))},
        {A_AWAY | B_AWAY, A_AWAY | B_AWAY, false, fixed(80), uint32_t(fixed(60))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.before));
        core(2);
        hm.put8(ARMS_BYTE, k.before);
        hm.put32(O + 36, uint32_t(k.hp));
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram8(ARMS_BYTE), k.after);
        EXPECT_EQ(live(5, 2, ARMS_CORE_STATE_BURST).size(), k.burst ? 1u : 0u);
        EXPECT_EQ(r.regs.d[0], k.d0);
        EXPECT_EQ(block().hp_mark_b(), k.hp < fixed(60) ? fixed(55) : fixed(60));
    }
    // With group 5 full the burst goes into group 6.
    core(2);
    hm.put8(ARMS_BYTE, 0);
    fill_group(5);
    const RowResult spilled = frame();
    ASSERT_TRUE(spilled.done());
    EXPECT_EQ(live(6, 1, ARMS_CORE_STATE_BURST), std::vector<uint32_t>{obj_addr(6, 0)});
    EXPECT_EQ(spilled.regs.d[0], obj_addr(6, 0));
}

// ---- the operations of the copy -----------------------------------------------------------------

// The chase turns each velocity toward the target player's centre by the
// operand's rate within +-512, then moves the anchor by whole quarter pixels.
TEST_F(ArmsBossCore, TheVelocityChaseFollowsThePlayerAndMovesByQuarterPixels) {
    struct Case {
        uint32_t player;
        int16_t rate_x, rate_y, vx, vy, x, y;
        int16_t vx_after, vy_after;
        int32_t dx, dy;
    } cases[] = {
        // The player's centre is (124, 106).
        {PLAYER_RECS[0], 40, 8, 100, -20, 100, 60, 140, -12, 0x8000, 0},
        {PLAYER_RECS[0], 40, 30, 500, -500, 100, 200, 512, -512, 0x20000, -0x20000},
        {PLAYER_RECS[0], 40, 30, -500, 500, 130, 100, -512, 512, -0x20000, 0x20000},
        {PLAYER_RECS[0], 40, 0, 7, 200, 124, 100, 7, 200, 0, 0xC000},
        {0, 40, 30, -33, 31, 100, 60, -33, 31, -0x4000, 0},
        // An anchor left of and above the screen is still short of the player.
        {PLAYER_RECS[0], 40, 8, 0, 0, -50, -30, 40, 8, 0x4000, 0},
        {0x80000000, 40, 30, -33, 31, 100, 60, -33, 31, -0x4000, 0},
        // The velocity plus 32 is a signed word: it can turn negative.
        {0, 40, 30, 0x7FF0, 0, 100, 60, 0x7FF0, 0, -0x800000, 0},
        // Player 2 as the target, its centre (34, 36) left of and above the anchor.
        {PLAYER_RECS[1], 40, 8, 100, -20, 100, 60, 60, -28, 0x4000, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.player) << " " << k.vx << " " << k.vy << " " << k.x);
        core(2);
        put_player(hm, 0, PlayerRec{}.score(1000).pixel_x(100).pixel_y(90));
        put_player(hm, 1, PlayerRec{}.score(2000).pixel_x(10).pixel_y(20));
        hm.put32(RAM_TARGET_PLAYER, k.player);
        walk(ListScript(hm, SCRIPT).op(ARMS_CORE_OP_CHASE, ListScript::FOREVER, uint16_t(k.rate_x), uint16_t(k.rate_y)), 0xFFFF);
        hm.put16(O + 66, uint16_t(k.vx));
        hm.put16(O + 92, uint16_t(k.vy));
        hm.put32(O + 80, uint32_t(fixed(k.x, 0x8000)));
        hm.put32(O + 84, uint32_t(fixed(k.y, 0x4000)));
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        const GameObj o = obj(O);
        EXPECT_EQ(o.speed(), k.vx_after);
        EXPECT_EQ(o.velocity2(), k.vy_after);
        EXPECT_EQ(o.world_x(), fixed(k.x, 0x8000) + k.dx);
        EXPECT_EQ(o.world_y(), fixed(k.y, 0x4000) + k.dy);
        EXPECT_EQ(hm.ram8(O + 32), uint8_t(Obj_Atan2(&ctx, k.vx_after, k.vy_after)));
        EXPECT_EQ(r.regs.d[1], uint32_t(k.dy));
    }
}

// The banded chase turns round at the top only while rising (or still)
// and at the bottom only while falling (or still).
TEST_F(ArmsBossCore, TheBandedChaseTurnsRoundAtItsEdges) {
    struct Case {
        int16_t y, vy;
        bool turns;
    } cases[] = {{70, 0, true},    {71, 0, false},   {70, 10, false}, {176, 0, true},
                 {176, -10, false}, {175, 20, false}, {69, -40, true}, {200, 31, true},
                 {-5, -3, true},    {-5, 3, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.y << " " << k.vy);
        core(2);
        hm.put32(RAM_TARGET_PLAYER, 0);
        walk(ListScript(hm, SCRIPT).op(ARMS_CORE_OP_CHASE_IN_BAND, ListScript::FOREVER), 0xFFFF);
        hm.put16(O + 92, uint16_t(k.vy));
        hm.put32(O + 84, uint32_t(fixed(k.y)));
        hm.put16(SB_ATTACK_BITS, 0xFFFF);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(attack_bits(), k.turns ? uint16_t(0xFFFF & ~bit(5)) : 0xFFFF);
        EXPECT_EQ(obj(O).script_timer(), k.turns ? 15 : 0xFFFF);
    }
}

TEST_F(ArmsBossCore, TheTargetOperationsPickTheirPoints) {
    struct Case {
        uint32_t op;
        uint8_t targets;
        int16_t x, y;
    } cases[] = {
        {ARMS_CORE_OP_TARGET_LEFT, 0, 90, 60},       {ARMS_CORE_OP_TARGET_LEFT, 0x40, 160, 112},  {ARMS_CORE_OP_TARGET_LEFT, 0x20, 90, 60},
        {ARMS_CORE_OP_TARGET_RIGHT, 0, 220, 60},     {ARMS_CORE_OP_TARGET_RIGHT, 0x20, 180, 112}, {ARMS_CORE_OP_TARGET_RIGHT, 0x40, 220, 60},
        {ARMS_CORE_OP_TARGET_X, 0, -77, 60},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.op) << " " << int(k.targets));
        core(2);
        hm.put8(ARMS_TARGETS, k.targets);
        walk(ListScript(hm, SCRIPT).op(k.op, ListScript::FOREVER, uint16_t(-77), 99), 0xFFFF);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(obj(O).target_x(), k.x);
        EXPECT_EQ(obj(O).target_y(), k.y);
    }
}

TEST_F(ArmsBossCore, TheMiddleAimKeepsTheCoreOnScreen) {
    struct Case {
        int16_t y, y_after;
    } cases[] = {{-5, 0}, {0, 0}, {100, 100}, {232, 232}, {233, 232}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.y);
        core(2);
        walk(ListScript(hm, SCRIPT).op(ARMS_CORE_OP_AIM_DOWN_THE_MIDDLE, ListScript::FOREVER), 0xFFFF);
        hm.put32(O + 84, uint32_t(fixed(k.y, 0x2222)));
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(obj(O).world_y(), fixed(k.y_after, 0x2222));
        EXPECT_EQ(obj(O).target_x(), 100);
        EXPECT_EQ(obj(O).target_y(), 116);
    }
}

// The wait for the arms ends its entry at once when both are home, and
// the next entry runs in the same frame.
TEST_F(ArmsBossCore, TheWaitForTheArmsEndsOnlyWhenBothAreHome) {
    for (const uint8_t arms : {uint8_t(0), A_AWAY, B_AWAY, uint8_t(HOME_LATCH | GUN_FIRE)}) {
        SCOPED_TRACE(int(arms));
        core(2);
        const ListScript s = ListScript(hm, SCRIPT).op(ARMS_CORE_OP_WAIT_FOR_ARMS, 5).op(SCRIPT_OP_SET_VELOCITIES, ListScript::FOREVER, 3, 4);
        walk(s, 5);
        hm.put8(ARMS_BYTE, arms);
        ASSERT_TRUE(frame().done());
        const bool away = arms & (A_AWAY | B_AWAY);
        EXPECT_EQ(obj(O).script(), away ? s.entry(0) : s.entry(1));
        EXPECT_EQ(obj(O).script_timer(), away ? 4 : 0xFFFF);
        EXPECT_EQ(obj(O).speed(), away ? 0 : 3);
    }
}

// The remaining operations in one frame: velocities, the loop counter, the
// two spawns, the arms' script choice from the main seed, attack bits
// numbered from the word's top, and a sound, which the engine plays and
// whose frame it then walks to the end.
TEST_F(ArmsBossCore, TheSmallOperationsOfTheCopy) {
    core(2);
    hm.put32(RAM_RNG_SEED, 0x7FFE1234);
    hm.put16(O + 74, 5);
    walk(ListScript(hm, SCRIPT)
             .op(SCRIPT_OP_SET_VELOCITIES, 0, uint16_t(-300), 450)
             .op(SCRIPT_OP_LOOP_RESET, 0)
             .op(ARMS_CORE_OP_SPAWN_16711E, 0)
             .op(ARMS_CORE_OP_SPAWN_167192, 0)
             .op(ARMS_CORE_OP_PICK_ARM_SCRIPT, 0)
             .op(SCRIPT_OP_ATTACK_BITS_SET, 0, 10, 3)
             .op(SCRIPT_OP_SOUND, 0, 37, 0xFFFF)
             .op(SCRIPT_OP_WAIT, ListScript::FOREVER),
         0);
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(O).speed(), -300);
    EXPECT_EQ(obj(O).velocity2(), 450);
    EXPECT_EQ(obj(O).loop_count(), 0);
    EXPECT_EQ(obj(obj_addr(0, 0)).handler(), 0x16711Eu);
    EXPECT_EQ(obj(obj_addr(0, 0)).param(), 0u);
    EXPECT_EQ(obj(obj_addr(0, 1)).handler(), 0x167192u);
    EXPECT_EQ(obj(obj_addr(0, 1)).param(), 0u);
    EXPECT_EQ(obj(obj_addr(0, 1)).parent(), O);
    EXPECT_EQ(hm.ram16(ARM_SCRIPT_PICK), 2);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LANDING});
    EXPECT_EQ(attack_bits(), bit(10) | bit(3));
}

// ---- the burst ----------------------------------------------------------------------------------

// Eight debris pieces from the last parameter to the first, each angle byte
// spread by a draw of up to 4 either way and kept to a byte; then the crash
// (its alternative while the alternative sounds are on) and the leave.
TEST_F(ArmsBossCore, TheBurstThrowsEightPiecesAndLeaves) {
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        core(2);
        // Its fractions show that only the anchor's whole words are taken.
        const uint32_t b =
            put_obj(hm, 2, 1, GameObj{}.handler(ARMS_CORE_STATE_BURST).parent(O).world_x(fixed(0, 0x1234)).world_y(fixed(0, 0x5678)));
        hm.put8(RAM_SND_ALT, alt ? 1 : 0);
        const uint8_t angles[8] = {0xFE, 0x01, 0x40, 0x7F, 0x80, 0xC0, 0x02, 0xFD};
        for (uint32_t k = 0; k < 8; k++) hm.poke_rom32(BURST_PARAMS + 4 * k, 0x00310000u * (k + 1) | 0x100u * k | angles[k]);
        hm.put32(SB_RNG2_SEED, 0x0BADCAFE);
        std::vector<uint32_t> params;
        for (uint32_t k = 8; k-- > 0;) {
            const uint32_t p = 0x00310000u * (k + 1) | 0x100u * k | angles[k];
            params.push_back((p & ~0xFFu) | ((p + uint32_t(Obj_RandRange(&ctx, 4))) & 0xFF));
        }
        hm.put32(SB_RNG2_SEED, 0x0BADCAFE);
        const RowResult r = call(ARMS_CORE_STATE_BURST, b);
        ASSERT_TRUE(r.done());
        for (uint32_t i = 0; i < 8; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(obj(obj_addr(5, i)).handler(), STATE_FLUNG_DEBRIS);
            EXPECT_EQ(obj(obj_addr(5, i)).param(), params[i]);
            EXPECT_EQ(obj(obj_addr(5, i)).parent(), b);
        }
        EXPECT_TRUE(obj_is_free(hm, 5, 8));
        native_regs_t want = after(b);
        want.d[0] = obj_addr(5, 7);
        want.d[1] = params[7];
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 141 : 58)});
        EXPECT_EQ(obj(b).handler(), STATE_LINGER);
        EXPECT_EQ(obj(b).timer(), 2);
        EXPECT_EQ(obj(b).world_x(), fixed(100, 0x1234));
        EXPECT_EQ(obj(b).world_y(), fixed(60, 0x5678));
    }
    // With group 5 full the pieces go into group 6.
    core(2);
    const uint32_t b = put_obj(hm, 2, 1, GameObj{}.handler(ARMS_CORE_STATE_BURST).parent(O));
    fill_group(5);
    const RowResult r = call(ARMS_CORE_STATE_BURST, b);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(live(6, 1, 0x17A1DE).size(), 8u);
    EXPECT_EQ(r.regs.d[0], obj_addr(6, 7));
}

}  // namespace

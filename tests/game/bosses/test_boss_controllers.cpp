// The phase controllers of the scripted bosses through their rows: the end,
// the phases of each, the attack sets with their script rotation, the
// defeat award, time-outs, the re-forming boss's clamps and re-form
// actions, the hit flash and the hit-point marks; and the sister
// controller's mark switch, rank-timed requests and palette cycle.
#include <vector>

#include "game/bosses/scripted/armed_boss.h"
#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_18CAB4.h"
#include "game/bosses/scripted/fn_193096.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E9E8.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// The controller under test lives in group 2, slot 0. Spawned objects are looked for in other
// groups, so a full group 0, 3, 4 or 5 does not disturb it.
constexpr uint32_t C = obj_addr(2, 0);
// boss() gives this object the second player's record as its parent, so a hit whose partner is
// SHOT leads to player 1 by index.
constexpr uint32_t SHOT = obj_addr(7, 0);
constexpr uint32_t PHASES = 0x1C0000;
constexpr uint32_t HOLD = 0x1C1000;  // a script that waits for ever

// Phase tables: the re-forming boss's phases 0-4 and an unknown 5; the
// armed boss's 0-3 and an unknown 4.
constexpr uint32_t REFORMING_PHASES[] = {0x17AE7C, 0x18CFB6, 0x18D0AC, 0x18D58C, 0x18D6AE, 0x18D700};
// Entry 0 is the same address as in the other table: both bosses share one defeat phase, which is
// why a single test can run it for both rows.
constexpr uint32_t ARMED_PHASES[] = {0x17AE7C, 0x1933A0, 0x19343C, 0x1934FE, 0x193500};

// Each test sets the scene with boss(), changes a few bytes of RAM or of the controller object,
// runs one or more frames and compares what is left. Raw offsets from C, such as 36 for the hit
// points or 53 for the hit mark, are used to overwrite a field after boss() has placed the object.
class Controller : public ScriptBossTest {
protected:
    Controller() {
        // Entry 0 holds 10, the per cent the first re-form adds. The other entries run from 51 to
        // 65, so a read of the wrong entry would show in the hit points.
        rom_bytes(hm, 0x1849E6, 16, [](uint32_t i) { return uint8_t(i == 0 ? 10 : 50 + i); });
        put_sound_commands(hm, {SOUND_LANDING, SOUND_EXPLOSION});
        // boss() points the controller at this script, so a frame changes nothing through the
        // script unless a test supplies another one.
        ListScript(hm, HOLD).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    }

    // The controller `row` in `phase`, started, holding; hp 80.0 with mark a
    // at 50.0, mark b at 60.0 and steps of 5.0.
    void boss(uint32_t row, int16_t phase, uint8_t flags = SB_FLAG_PHASE_STARTED) {
        // Tests call boss() several times in one body, so it frees the pool and empties the
        // palette queue first. It does not write the game frame, the zone timer or the rank words:
        // a case that depends on one of these has to set it after this call.
        pool_all_free(hm);
        hm.put16(PAL_QUEUE_COUNT, 0);
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        const uint32_t* table = row == REFORM_SELF ? REFORMING_PHASES : ARMED_PHASES;
        const uint32_t n = row == REFORM_SELF ? std::size(REFORMING_PHASES) : std::size(ARMED_PHASES);
        // The table is copied into ROM for the row under test and the object is pointed at it
        // below. Phase n takes the long at PHASES + 4 * n, so the last entry, an address neither
        // controller knows, is reached by its phase number alone.
        for (uint32_t i = 0; i < n; i++) hm.poke_rom32(PHASES + 4 * i, table[i]);
        // The positions carry fractions, 100.5 and 60.25, so code that drops or rewrites the low
        // word of a coordinate is caught. Hit points of 80.0 lie above both marks, so by default
        // no mark moves.
        GameObj o = GameObj{}.handler(row).hp(fixed(80)).world_x(fixed(100, 0x8000)).world_y(fixed(60, 0x4000));
        o.script(HOLD).script_timer(ListScript::FOREVER);
        o.aux(0).hit_by(0).colour(0);
        o.put<uint32_t>(SBO_PHASE_TABLE, PHASES);
        put_obj(hm, 2, 0, o);
        ScriptBossBlock::after_reset()
            .phase(phase)
            .flags(flags)
            .hp_mark_a(fixed(50))
            .hp_mark_b(fixed(60))
            .hp_step(fixed(5))
            .place(hm);
    }
    // Runs exactly one handler once, with A0 on the controller. The row comes from the caller and
    // not from the object's handler field, so a test that follows a state change must pass the new
    // state itself.
    RowResult frame(uint32_t row) {
        native_regs_t regs = entry_regs();
        regs.a[0] = C;
        return call_row(row, StackCall{}, regs);
    }
    // The registers expected when the frame changes none of them. A test overwrites the ones it
    // knows the frame leaves different and compares the whole set, so an unexpected change in any
    // other register fails too.
    native_regs_t after() const {
        native_regs_t regs = entry_regs();
        regs.a[0] = C;
        return returned_regs(StackCall{}, regs);
    }
    uint32_t score(uint32_t player) const { return hm.ram32(PLAYER_RECS[player] + 72); }
    // The effect of a word-sized write to a data register: the upper half stays. With reg
    // 0x00000014 and v 0x0053 the result is 0x00000053.
    static uint32_t low(uint32_t reg, uint16_t v) { return (reg & 0xFFFF0000) | v; }
};

// ---- both controllers ------------------------------------------------------------------

TEST_F(Controller, AFinishedBossSpawnsTheSceneEndAndFreesItselfTheFrameAfter) {
    for (const auto& [row, end] : {std::pair{REFORM_SELF, REFORM_STATE_END}, std::pair{AB_CONTROL_SELF, AB_CONTROL_STATE_END}}) {
        SCOPED_TRACE(hex(row));
        boss(row, SB_PHASE_END);
        fill_group(0);
        // Slot 5 is the one free place in group 0, so the spawn has to land there, and D0 has to
        // come back with that slot's address.
        obj_set_free(hm, 0, 5, true);
        const RowResult r = frame(row);
        ASSERT_TRUE(r.done());
        native_regs_t want = after();
        want.d[0] = obj_addr(0, 5);
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram32(obj_addr(0, 5)), STATE_END_OBJECT);
        EXPECT_EQ(obj(C).handler(), end);
        EXPECT_EQ(obj(C).timer(), 1);

        // The end state is entered with its timer at 1, so this frame counts it down to 0 and
        // frees the slot.
        const RowResult e = frame(end);
        ASSERT_TRUE(e.done());
        EXPECT_TRUE(same_regs(e.regs, after()));
        EXPECT_TRUE(obj_is_free(hm, 2, 0));
    }
    // Waiting longer re-arms the end state.
    boss(REFORM_SELF, SB_PHASE_END);
    // The word at offset 6 is the timer. From 3 one frame leaves 2, so the object stays and keeps
    // the end state as its handler.
    hm.put16(C + 6, 3);
    ASSERT_TRUE(frame(REFORM_STATE_END).done());
    EXPECT_FALSE(obj_is_free(hm, 2, 0));
    EXPECT_EQ(obj(C).handler(), REFORM_STATE_END);
    EXPECT_EQ(obj(C).timer(), 2);
}

// The last entry of each table is used: 5 for the re-forming boss, 4 for the armed one.
TEST_F(Controller, APhaseHandlerNeitherKnowsDeclines) {
    for (const auto& [row, phase] : {std::pair{REFORM_SELF, int16_t(5)}, std::pair{AB_CONTROL_SELF, int16_t(4)}}) {
        SCOPED_TRACE(hex(row));
        boss(row, phase);
        // A defeat report is left pending, so the frame has a spawn due when it meets the unknown
        // phase. The decline must still leave nothing behind.
        hm.put8(SB_FLAGS, SB_FLAG_DEFEAT_REPORTED | SB_FLAG_PHASE_STARTED);
        EXPECT_TRUE(declined_clean(frame(row)));
    }
}

// The mark is compared last in this frame, so D0 returns mark a, 50.0, while A1 still holds the
// opcode of the holding script.
TEST_F(Controller, AHoldingFrameCopiesTheHitPointsAndLeavesTheMarkInD0) {
    boss(REFORM_SELF, 2);
    const RowResult r = frame(REFORM_SELF);
    ASSERT_TRUE(r.done());
    native_regs_t want = after();
    want.d[0] = uint32_t(fixed(50));
    want.a[1] = SCRIPT_OP_WAIT;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(block().hp(), fixed(80));
    EXPECT_EQ(obj(C).handler(), REFORM_SELF);

    // The sister controller ends its frame with its palette cycle, the frame
    // word divided unsigned: 0x8000 is 1170 x 28 + 8.
    for (const auto& [f, k] : {std::pair{uint16_t(28 * 3 + 5), 5u}, std::pair{uint16_t(0x8000), 8u}}) {
        SCOPED_TRACE(f);
        boss(AB_CONTROL_SELF, 2);
        hm.put16(RAM_GAME_FRAME, f);
        const RowResult s = frame(AB_CONTROL_SELF);
        ASSERT_TRUE(s.done());
        // D0 carries the quotient in its high half and the remainder in its low half. Frame 89 is
        // 3 x 28 + 5, so D0 is 0x00030005, and the remainder picks the sixth palette, 4 x 5 = 20
        // bytes into the table.
        want.d[0] = uint32_t(f / 28) << 16 | k;
        want.a[1] = 0x1953CA + 4 * k;
        EXPECT_TRUE(same_regs(s.regs, want));
        EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{15, 0x1953CA + 4 * k, 0x5484}}));
        EXPECT_EQ(block().hp_mark_b(), fixed(60));
    }
}

TEST_F(Controller, AHitFlashesThenShowsTheAlternativeColourThenNothing) {
    for (const uint32_t row : {REFORM_SELF, AB_CONTROL_SELF}) {
        SCOPED_TRACE(hex(row));
        boss(row, 2);
        hm.put8(SB_ALT_COLOUR, 9);
        // The lowered-mark flag is set by hand although the hit points are above the marks. It
        // must be gone after the first frame, since it tells of that frame's lowering and is not
        // kept.
        hm.put8(SB_FLAGS, SB_FLAG_PHASE_STARTED | SB_FLAG_MARK_LOWERED);
        hm.put8(C + 53, 1);
        // The hit comes first and shows colour 2 while the alternative colour stays pending. The
        // second frame has no hit and shows 9. Nothing writes SB_ALT_COLOUR again, so the 0 of the
        // third frame shows that the alternative colour lasts one frame.
        const uint8_t want[] = {2, 9, 0};
        for (const uint8_t colour : want) {
            ASSERT_TRUE(frame(row).done());
            EXPECT_EQ(obj(C).colour(), colour);
            EXPECT_EQ(block().body_colour(), colour);
            EXPECT_EQ(obj(C).hit_by(), 0);
            EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED);
        }
    }
}

// A hit worth three steps lowers the mark over three frames.
TEST_F(Controller, TheMarkComesDownOneStepAFrame) {
    struct Case {
        uint32_t row, mark;
        int32_t from;
    } cases[] = {{REFORM_SELF, SB_HP_MARK_A, fixed(50)}, {AB_CONTROL_SELF, SB_HP_MARK_B, fixed(60)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        boss(k.row, 2);
        // Hit points go three steps below the mark, 35.0 for the re-forming boss and 45.0 for the
        // armed one. Mark a then runs 50, 45, 40, 35 and stops: on the fourth frame mark and hit
        // points are equal, which does not count as below.
        hm.put32(C + 36, uint32_t(k.from - 3 * fixed(5)));
        if (k.row == AB_CONTROL_SELF) hm.put32(SB_HP_MARK_A, 0);  // its attack set's own mark stays out of the way
        for (int n = 1; n <= 4; n++) {
            const RowResult r = frame(k.row);
            ASSERT_TRUE(r.done());
            const int lowered = n <= 3 ? n : 3;
            EXPECT_EQ(int32_t(hm.ram32(k.mark)), k.from - lowered * fixed(5)) << n;
            EXPECT_EQ(block().flags() & SB_FLAG_MARK_LOWERED, n <= 3 ? SB_FLAG_MARK_LOWERED : 0) << n;
            if (k.row == REFORM_SELF) {
                // On a lowering frame D0 is left with the step, 5.0. Once the mark has caught up,
                // D0 holds the mark itself, 35.0.
                EXPECT_EQ(r.regs.d[0], uint32_t(n <= 3 ? fixed(5) : k.from - 3 * fixed(5)));
            }
        }
        // Signed: hit points below 0 are below the mark.
        boss(k.row, 1);
        // An unsigned comparison would take -1.0, 0xFFFF0000, for a very large value and leave the
        // mark where it is. Phase 1 is used here, so no attack set runs in this frame.
        hm.put32(C + 36, uint32_t(fixed(-1)));
        ASSERT_TRUE(frame(k.row).done());
        EXPECT_EQ(int32_t(hm.ram32(k.mark)), k.from - fixed(5));
    }
}

TEST_F(Controller, ADefeatReportAndTheVortexEachSpawnOnce) {
    for (const auto& [row, speed] : {std::pair{REFORM_SELF, 128u}, std::pair{AB_CONTROL_SELF, 64u}}) {
        SCOPED_TRACE(hex(row));
        boss(row, 2, SB_FLAG_PHASE_STARTED | SB_FLAG_DEFEAT_REPORTED);
        // The bomb state is not cleared between the two frames, so it cannot be what prevents a
        // second vortex. The first frame puts 0x80 into the controller's aux byte and clears the
        // report flag; the second frame then spawns neither object again.
        hm.put8(RAM_BOMB_STATE, 0x02);
        ASSERT_TRUE(frame(row).done());
        EXPECT_EQ(live(0, 1, 0x17AD18), std::vector<uint32_t>{obj_addr(0, 0)});
        EXPECT_EQ(obj(obj_addr(0, 0)).param(), 0x17AD9Cu);
        EXPECT_EQ(live(3, 2, 0x17ABDC), std::vector<uint32_t>{obj_addr(3, 0)});
        EXPECT_EQ(obj(obj_addr(3, 0)).param(), speed);
        EXPECT_EQ(obj(C).aux(), 0x80);
        EXPECT_EQ(block().flags() & SB_FLAG_DEFEAT_REPORTED, 0);
        ASSERT_TRUE(frame(row).done());
        EXPECT_EQ(live(0, 1, 0x17AD18).size(), 1u);
        EXPECT_EQ(live(3, 2, 0x17ABDC).size(), 1u);
    }
}

// ---- the re-forming boss ------------------------------------------------------------------

TEST_F(Controller, TheIntroPlaysItsScriptThenTheFirstSetFollows) {
    // Passing 0 for the flags leaves the phase unstarted, so the frame has to load the intro's own
    // script in place of HOLD and raise the scripted bit.
    boss(REFORM_SELF, 1, 0);
    // The entry lasts 2 frames: the position is set at once and the timer drops to 1. On the
    // second frame it runs out, the end is read and the phase moves on with its flags cleared, so
    // that phase 2 starts itself a frame later.
    ListScript(hm, 0x18D008).op(SCRIPT_OP_SET_POS, 2, 150, 80).end();
    ASSERT_TRUE(frame(REFORM_SELF).done());
    EXPECT_EQ(obj(C).script(), 0x18D008u);
    EXPECT_EQ(obj(C).script_timer(), 1);
    EXPECT_EQ(obj(C).world_x(), fixed(150));
    EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED);
    EXPECT_EQ(block().ctl_bits(), SB_CTL_SCRIPTED);
    ASSERT_TRUE(frame(REFORM_SELF).done());
    EXPECT_EQ(obj(C).script(), 0xFFFFFFFFu);
    // The ended script's frames are read from the long's wrap: bytes 3 and 4.
    EXPECT_EQ(obj(C).script_timer(), 0);
    EXPECT_EQ(block().phase(), 2);
    EXPECT_EQ(block().flags(), 0);
    EXPECT_EQ(block().ctl_bits(), 0);
}

TEST_F(Controller, AnEndedScriptTakesItsFramesFromTheOddAddressThree) {
    boss(REFORM_SELF, 1, 0);
    // An entry keeps its frame count 4 bytes after its opcode. An ended script points at
    // 0xFFFFFFFF, and adding 4 wraps to address 3, so the word is made of bytes 3 and 4: 0x44 and
    // 0x55 give 0x4455.
    hm.poke_rom_bytes(0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    ListScript(hm, 0x18D008).end();
    ASSERT_TRUE(frame(REFORM_SELF).done());
    EXPECT_EQ(obj(C).script(), 0xFFFFFFFFu);
    EXPECT_EQ(obj(C).script_timer(), 0x4455);
}

TEST_F(Controller, AnAttackSetPlaysTheScriptsOfItsListInTurn) {
    // The list runs backwards, so a controller that used the counter directly as the script index
    // would be caught. Counter 3 reads list entry 6 and plays the script at 0x1C2180. At 10, or
    // beyond it, the counter restarts at 0.
    rom_words(hm, REFORM_FIRST_SET_LIST, 10, [](uint32_t i) { return uint16_t(9 - i); });
    rom_longs(hm, REFORM_FIRST_SET_SCRIPTS, 10, [](uint32_t i) { return 0x1C2000 + 0x40 * i; });
    for (uint32_t i = 0; i < 10; i++) ListScript(hm, 0x1C2000 + 0x40 * i).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    struct Case {
        int16_t counter, played, after;
    } cases[] = {{0, 0, 1}, {3, 3, 4}, {9, 9, 10}, {10, 0, 1}, {12, 0, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.counter);
        // The phase counts as not started, so this frame selects a script. The lowered-mark flag
        // is stale and must drop out, and so must the loop count of 7 written below, which would
        // otherwise carry over into the new script.
        boss(REFORM_SELF, 2, SB_FLAG_MARK_LOWERED);
        hm.put16(C + 98, uint16_t(k.counter));
        hm.put16(C + 74, 7);
        const RowResult r = frame(REFORM_SELF);
        ASSERT_TRUE(r.done());
        const uint16_t index = uint16_t(9 - k.played);
        EXPECT_EQ(obj(C).script(), 0x1C2000 + 0x40u * index);
        EXPECT_EQ(obj(C).loop_count(), 0);
        EXPECT_EQ(obj(C).get<uint16_t>(98), uint16_t(k.after));
        EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED | SB_FLAG_SCRIPT_SELECTED);
    }
    // The counter is signed: below 0 it is not restarted and reads the word
    // before the list.
    hm.poke_rom16(REFORM_FIRST_SET_LIST - 2, 5);
    boss(REFORM_SELF, 2, SB_FLAG_MARK_LOWERED);
    hm.put16(C + 98, 0xFFFF);
    ASSERT_TRUE(frame(REFORM_SELF).done());
    EXPECT_EQ(obj(C).script(), 0x1C2000u + 0x40 * 5);
    EXPECT_EQ(obj(C).get<uint16_t>(98), 0);
    // An ended script ends the set's phase for the next to start: each set
    // starts itself over.
    for (const int16_t phase : {int16_t(2), int16_t(4)}) {
        SCOPED_TRACE(phase);
        boss(REFORM_SELF, phase);
        // The timer is set to 1, so the wait runs out in this frame and the end is read. The phase
        // number stays and only its started flag goes, which makes the next frame select the
        // following script of the same set.
        ListScript(hm, 0x1C3000).op(SCRIPT_OP_WAIT, 1).end();
        hm.put32(C + 68, 0x1C3000);
        hm.put16(C + 72, 1);
        ASSERT_TRUE(frame(REFORM_SELF).done());
        EXPECT_EQ(block().phase(), phase);
        EXPECT_EQ(block().flags() & SB_FLAG_PHASE_STARTED, 0);
    }
}

TEST_F(Controller, TheFirstSetsDefeatPaysWhoeverHitAndRaisesTheRank) {
    struct Case {
        uint8_t hit_by;
        uint32_t partner, shot_owner;
        int paid;          // player paid, -1 none
        uint32_t a1;
    } cases[] = {
        {1, SHOT, PLAYER_RECS[1], 1, PLAYER_RECS[1]},
        {2, PLAYER_RECS[0], 0, 0, PLAYER_RECS[0]},
        {0, PLAYER_RECS[0], 0, -1, SCRIPT_OP_WAIT},
        {1, SHOT, 0x80000000, -1, SHOT},  // a shot without an owner
        {2, 0xFFFFFFFF, 0, -1, SCRIPT_OP_WAIT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.hit_by));
        boss(REFORM_SELF, 2);
        // A shot_owner of 0 leaves the shot as boss() made it, owned by the second player.
        if (k.shot_owner) hm.put32(SHOT + 8, k.shot_owner);
        hm.put32(C + 36, 0);
        hm.put8(C + 53, k.hit_by);
        hm.put32(C + 54, k.partner);
        // The counter stands in the middle of the list. The defeat has to reset it, or the next
        // set would begin at its seventh script.
        hm.put16(C + 98, 6);
        hm.put32(RAM_RANK_AUX, 100);
        hm.put16(SB_ATTACK_BITS, 0xFFF5);  // every bit but the re-form request
        const RowResult r = frame(REFORM_SELF);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.a[1], k.a1);
        EXPECT_EQ(score(0), 1000u + (k.paid == 0 ? 30000 : 0));
        EXPECT_EQ(score(1), 2000u + (k.paid == 1 ? 30000 : 0));
        // The rank rises by the same amount in every case, also when nobody is paid.
        EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 100u + 76895);
        EXPECT_EQ(block().phase(), 3);
        EXPECT_EQ(block().flags() & SB_FLAG_PHASE_STARTED, 0);
        // Bits 0, 2 and 4 survive from 0xFFF5 and the rest of the word is cleared, so the next
        // phase does not inherit old requests.
        EXPECT_EQ(hm.ram16(SB_ATTACK_BITS), 0x0015);
        EXPECT_EQ(obj(C).get<uint16_t>(98), 0);
    }
}

// The time-out empties the hit points after the frame's copy: the defeat
// comes a frame later.
TEST_F(Controller, TheTimeOutsDefeatTheReFormingBossOnTheNextFrame) {
    struct Case {
        // Phase 2 runs out at 7200 and phase 4 at 14400, each at the exact value and not one frame
        // before. The award differs as well: 30000 for the first set, 100000 for the second, after
        // which the defeat phase 0 follows.
        int16_t phase, timer;
        bool out;
        int16_t next;
        uint32_t points;
    } cases[] = {{2, 7199, false, 2, 0}, {2, 7200, true, 3, 30000}, {4, 14399, false, 4, 0},
                 {4, 14400, true, 0, 100000}, {4, INT16_MIN, false, 4, 0}};  // the timer is signed
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timer);
        boss(REFORM_SELF, k.phase);
        hm.put16(RAM_ZONE_TIMER, uint16_t(k.timer));
        hm.put8(C + 53, 2);
        hm.put32(C + 54, PLAYER_RECS[0]);
        hm.put32(RAM_RANK_AUX, 0);
        ASSERT_TRUE(frame(REFORM_SELF).done());
        EXPECT_EQ(obj(C).hp(), k.out ? 0 : fixed(80));
        EXPECT_EQ(block().phase(), k.phase);
        // The first frame's flash has cleared the hit mark. Without setting it again the defeat on
        // the second frame would find nobody to pay.
        hm.put8(C + 53, 2);
        ASSERT_TRUE(frame(REFORM_SELF).done());
        EXPECT_EQ(block().phase(), k.next);
        EXPECT_EQ(score(0), 1000 + k.points);
        EXPECT_EQ(hm.ram32(RAM_RANK_AUX), k.points ? 76895u : 0u);
    }
}

TEST_F(Controller, TheTransitionMarksTheBodyWhileItsScriptPlays) {
    boss(REFORM_SELF, 3, 0);
    ListScript(hm, 0x18D5F6).op(SCRIPT_OP_WAIT, 2).end();
    hm.put8(SB_ATTACK_BITS, 0xFF);
    // Aux starts with other bits set to show that the transition touches one bit: 0x41 becomes
    // 0x45 while the script plays and returns to 0x41 when it ends. The attack bits likewise lose
    // bit 0 alone.
    hm.put8(C + 35, 0x41);
    ASSERT_TRUE(frame(REFORM_SELF).done());
    EXPECT_EQ(block().attack_bits(), 0xFE);
    EXPECT_EQ(block().ctl_bits(), SB_CTL_SCRIPTED);
    EXPECT_EQ(obj(C).aux(), 0x45);
    EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED | SB_FLAG_SCRIPT_SELECTED);
    EXPECT_EQ(block().phase(), 3);
    ASSERT_TRUE(frame(REFORM_SELF).done());
    EXPECT_EQ(obj(C).script(), 0xFFFFFFFFu);
    EXPECT_EQ(block().phase(), 4);
    EXPECT_EQ(block().ctl_bits(), 0);
    EXPECT_EQ(obj(C).aux(), 0x41);
}

TEST_F(Controller, TheDefeatPhaseStartsItsEffectsFollowsTheAnchorAndEndsTheFight) {
    for (const uint32_t row : {REFORM_SELF, AB_CONTROL_SELF}) {
        SCOPED_TRACE(hex(row));
        boss(row, 0, 0);
        ListScript(hm, 0x17AF48).op(SCRIPT_OP_SET_POS, 2, 120, 90).end();
        // The two offsets are used in two ways. The burst's parameter takes their low bytes, 0x05
        // and 0xF9, above the word 0x4020, giving 0x05F94020. The focus adds them as full signed
        // words to the anchor: 120 + 773 = 893 and 90 - 7 = 83.
        hm.put16(C + 22, 0x0305);
        hm.put16(C + 26, 0xFFF9);
        hm.put16(SB_BURST_PARAM, 0x4020);
        hm.put16(SB_CLEAR_PARAM, 20);
        const RowResult r = frame(row);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(live(5, 2, 0x17A5A8), std::vector<uint32_t>{obj_addr(5, 0)});
        EXPECT_EQ(obj(obj_addr(5, 0)).param(), 0x05F94020u);
        EXPECT_EQ(obj(C).param(), obj_addr(5, 0));
        EXPECT_EQ(live(0, 1, OBJ_STATE_RAY_EMITTER), std::vector<uint32_t>{obj_addr(0, 0)});
        EXPECT_EQ(obj(obj_addr(0, 0)).param(), 20u);
        EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0x10);
        EXPECT_EQ(block().ctl_bits(), SB_CTL_SCRIPTED);
        EXPECT_EQ(block().flags() & ~SB_FLAG_MARK_LOWERED, SB_FLAG_PHASE_STARTED | SB_FLAG_SCRIPT_SELECTED);
        EXPECT_EQ(hm.ram16(RAM_FOCUS), 120 + 0x0305);
        EXPECT_EQ(hm.ram16(RAM_FOCUS_Y), uint16_t(90 - 7));
        // D1 held the clear parameter before its low word took the focus height.
        EXPECT_EQ(r.regs.d[1], low(20, uint16_t(90 - 7)));
        // The script's 2 frames are over, so the phase becomes the end. The explosion object is
        // still the single one from the first frame: the effects belong to the start of the phase
        // and are not repeated.
        ASSERT_TRUE(frame(row).done());
        EXPECT_EQ(block().phase(), SB_PHASE_END);
        EXPECT_EQ(block().flags() & SB_FLAG_PHASE_STARTED, 0);
        EXPECT_EQ(live(5, 2, 0x17A5A8).size(), 1u);

        // The explosions take groups 5 and 6: with 5 full, 6.
        boss(row, 0, 0);
        fill_group(5);
        ASSERT_TRUE(frame(row).done());
        EXPECT_EQ(live(6, 1, 0x17A5A8), std::vector<uint32_t>{obj_addr(6, 0)});
        EXPECT_EQ(obj(C).param(), obj_addr(6, 0));
    }
}

TEST_F(Controller, TheAnchorIsClampedOneBoundAtATime) {
    struct Case {
        // The bounds are inclusive, -100 to 410 across and -50 to 300 down. The clamp rewrites the
        // pixel word alone, so an anchor at -101 with fraction 0x8000, that is -100.5, ends at
        // -99.5.
        int16_t x, y, want_x, want_y;
    } cases[] = {{-101, -51, -100, -50}, {-100, -50, -100, -50}, {410, 300, 410, 300},
                 {411, 301, 410, 300},   {200, 100, 200, 100}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        boss(REFORM_SELF, 2);
        hm.put16(C + 80, uint16_t(k.x));
        hm.put16(C + 84, uint16_t(k.y));
        ASSERT_TRUE(frame(REFORM_SELF).done());
        EXPECT_EQ(obj(C).world_pixel_x(), k.want_x);
        EXPECT_EQ(obj(C).world_pixel_y(), k.want_y);
        EXPECT_EQ(hm.ram16(C + 82), 0x8000);  // the fractions stay
    }
}

TEST_F(Controller, TheFirstReFormGrowsArmourAndHitPoints) {
    hm.poke_rom32(REFORM_ROM_ACTIONS, 0x18CC64);
    hm.poke_rom32(REFORM_ROM_ACTIONS + 4, 0x18CD2A);
    boss(REFORM_SELF, 2);
    // The count starts at -1 and is raised before it is used, so the first request takes action 0
    // and the second takes action 1. The request bit is cleared, while the 0x80 beside it must
    // stay.
    hm.put16(RAM_REFORM_COUNT, 0xFFFF);
    hm.put8(SB_CTL_BITS, SB_CTL_EVENT | 0x80);
    const RowResult r = frame(REFORM_SELF);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram16(RAM_REFORM_COUNT), 0);
    EXPECT_EQ(block().ctl_bits(), 0x80);
    std::vector<uint32_t> parts = live(3, 2, 0x17A8D0);
    ASSERT_EQ(parts.size(), 5u);
    // The five parts take parameters 16 bytes apart, 0x18E1AA to 0x18E1EA. The relay's 0x18E1FA is
    // the next address in that row.
    for (uint32_t k = 0; k < 5; k++) EXPECT_EQ(obj(parts[k]).param(), 0x18E1AA + 16 * k);
    const std::vector<uint32_t> relay = live(3, 2, 0x17AAEE);
    ASSERT_EQ(relay.size(), 1u);
    EXPECT_EQ(obj(relay[0]).param(), 0x18E1FAu);
    EXPECT_EQ(obj(C).hp(), fixed(550));  // 500.0 raised by 10 per cent
    native_regs_t want = after();
    want.d[0] = uint32_t(fixed(50));
    want.d[1] = low(want.d[1], 0);
    want.a[1] = 0x18CC64;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(obj(C).handler(), REFORM_SELF);

    // With group 3 full the armour and the relay go into group 4.
    boss(REFORM_SELF, 2);
    hm.put16(RAM_REFORM_COUNT, 0xFFFF);
    hm.put8(SB_CTL_BITS, SB_CTL_EVENT);
    fill_group(3);
    ASSERT_TRUE(frame(REFORM_SELF).done());
    EXPECT_EQ(live(4, 1, 0x17A8D0).size(), 5u);
    EXPECT_EQ(live(4, 1, 0x17AAEE).size(), 1u);
    // The five armour parts fill slots 0 to 4, so the relay, spawned after them, lands in slot 5.
    EXPECT_EQ(obj(obj_addr(4, 5)).param(), 0x18E1FAu);

    // The armour looks for room in groups 3 and 4 only.
    boss(REFORM_SELF, 2);
    hm.put16(RAM_REFORM_COUNT, 0xFFFF);
    hm.put8(SB_CTL_BITS, SB_CTL_EVENT);
    fill_group(3);
    fill_group(4);
    ASSERT_TRUE(frame(REFORM_SELF).done());
    EXPECT_TRUE(group_empty(5));
    // Finding no room for the armour does not stop the action: the hit points are raised all the
    // same.
    EXPECT_EQ(obj(C).hp(), fixed(550));
}

TEST_F(Controller, TheSecondReFormHandsTheControllerToANewBody) {
    hm.poke_rom32(REFORM_ROM_ACTIONS + 4, 0x18CD2A);
    // Bit 3 of the control bits chooses the body: 0x02 alone gives 0x18EA50, and 0x0A, the same
    // request with bit 3 added, gives 0x156004.
    for (const auto& [ctl, body] : {std::pair{uint8_t(0x02), 0x18EA50u}, std::pair{uint8_t(0x0A), 0x156004u}}) {
        SCOPED_TRACE(hex(body));
        boss(REFORM_SELF, 2);
        hm.put16(RAM_REFORM_COUNT, 0);
        hm.put8(SB_CTL_BITS, ctl);
        hm.put8(C + 53, 1);
        hm.put8(SB_FLAGS, SB_FLAG_PHASE_STARTED | SB_FLAG_MARK_LOWERED);
        const RowResult r = frame(REFORM_SELF);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(RAM_REFORM_COUNT), 1);
        EXPECT_EQ(live(0, 1, body), std::vector<uint32_t>{obj_addr(0, 0)});
        EXPECT_EQ(obj(obj_addr(0, 0)).param(), 0u);
        const GameObj o = obj(C);
        EXPECT_EQ(o.param(), obj_addr(0, 0));
        // The sprite position is the anchor's pixel part less a fixed offset, giving 11 and -4.
        // The controller then sits in its waiting state with a timer of 2.
        EXPECT_EQ(o.pixel_x(), 100 - 89);
        EXPECT_EQ(o.pixel_y(), 60 - 64);
        EXPECT_EQ(o.timer(), 2);
        EXPECT_EQ(o.handler(), 0x18CD84u);
        // The flash and the mark wait for the new body.
        EXPECT_EQ(o.hit_by(), 1);
        EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED | SB_FLAG_MARK_LOWERED);
        native_regs_t want = after();
        want.d[0] = obj_addr(0, 0);
        want.a[1] = body;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // After both, a request only clears its bit.
    boss(REFORM_SELF, 2);
    // A count of 1 means both actions are spent. It must not be raised again, since the next index
    // would read past the two table entries.
    hm.put16(RAM_REFORM_COUNT, 1);
    hm.put8(SB_CTL_BITS, 0x02);
    ASSERT_TRUE(frame(REFORM_SELF).done());
    EXPECT_EQ(hm.ram16(RAM_REFORM_COUNT), 1);
    EXPECT_EQ(block().ctl_bits(), 0);
    EXPECT_EQ(obj(C).handler(), REFORM_SELF);
}

// A request raised by the script itself is judged after it; an action the
// controller does not know declines before the script's sound goes out.
TEST_F(Controller, AnUnknownReFormActionDeclinesWithTheScriptsSoundUnplayed) {
    hm.poke_rom32(REFORM_ROM_ACTIONS, 0x18CD00);
    hm.poke_rom32(REFORM_ROM_ACTIONS + 4, 0x18CD2A);
    boss(REFORM_SELF, 2);
    // Entries of 0 frames run through within one frame, so the sound and then the request are both
    // raised before the script comes to rest on the wait.
    ListScript(hm, 0x1C3000).op(SCRIPT_OP_SOUND, 0, 37, 0xFFFF).op(SCRIPT_OP_ATTACK_BITS_SET, 0, 14, 0xFFFF).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    hm.put32(C + 68, 0x1C3000);
    hm.put16(C + 72, 0);
    hm.put16(RAM_REFORM_COUNT, 0xFFFF);
    const RowResult d = frame(REFORM_SELF);
    EXPECT_TRUE(declined_clean(d));
    EXPECT_TRUE(d.sound_msgs.empty());
    // With a known action the same frame plays it.
    hm.put16(RAM_REFORM_COUNT, 0);
    const RowResult r = frame(REFORM_SELF);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LANDING});
    EXPECT_EQ(obj(C).handler(), 0x18CD84u);
}

// ---- the armed boss --------------------------------------------------------------------

TEST_F(Controller, TheArmedBossIsDefeatedOnTheFrameOfItsTimeOut) {
    boss(AB_CONTROL_SELF, 3);
    // The defeat phase begins within the frame of the time-out and loads this script at once, so
    // it has to be in place before the frame runs.
    ListScript(hm, 0x17AF48).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    hm.put16(RAM_ZONE_TIMER, 14400);
    hm.put8(C + 53, 2);
    hm.put32(C + 54, PLAYER_RECS[0]);
    hm.put8(SB_CTL_BITS, 0xFF);
    hm.put32(RAM_RANK_AUX, 0);
    ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
    EXPECT_EQ(obj(C).hp(), 0);
    EXPECT_EQ(block().hp(), 0);
    EXPECT_EQ(score(0), 1000u + 100000);
    // Unlike the re-forming boss's defeats, this one pays its points without raising the rank.
    EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 0u);
    // The defeat phase starts in the same frame and sets the scripted bit again.
    EXPECT_EQ(block().ctl_bits(), 0xCB);
    EXPECT_EQ(block().phase(), 0);
    EXPECT_EQ(obj(C).script(), 0x17AF48u);

    for (const uint16_t timer : {uint16_t(14399), uint16_t(0x8000)}) {  // the timer is signed
        boss(AB_CONTROL_SELF, 3);
        hm.put16(RAM_ZONE_TIMER, timer);
        ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
        EXPECT_EQ(block().phase(), 3) << timer;
    }
    // The intro counts as a fight phase for the defeat.
    boss(AB_CONTROL_SELF, 1);
    ListScript(hm, 0x17AF48).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    hm.put32(C + 36, 0);
    ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
    EXPECT_EQ(block().phase(), 0);
    // Phase 0 with no hit points is the defeat already.
    boss(AB_CONTROL_SELF, 0);
    hm.put32(C + 36, 0);
    ListScript(hm, 0x17AF48).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    // A hit by the first player is set up in full, so only the phase can hold the award back. A
    // score still at 1000 shows that the defeat is not paid again on each frame of the defeat
    // phase.
    hm.put8(C + 53, 2);
    hm.put32(C + 54, PLAYER_RECS[0]);
    ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
    EXPECT_EQ(score(0), 1000u);
}

TEST_F(Controller, TheArmedBossesIntroKeepsItsScriptedBit) {
    boss(AB_CONTROL_SELF, 1, 0);
    ListScript(hm, 0x1933EC).op(SCRIPT_OP_WAIT, 1).end();
    ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
    EXPECT_EQ(block().phase(), 2);
    // The re-forming boss's intro clears this bit when its script ends; this one leaves it set for
    // the first attack set.
    EXPECT_EQ(block().ctl_bits(), SB_CTL_SCRIPTED);
    EXPECT_EQ(block().flags() & SB_FLAG_PHASE_STARTED, 0);

    // A later frame of the intro goes on with its script and raises nothing.
    boss(AB_CONTROL_SELF, 1);
    ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
    EXPECT_EQ(obj(C).script(), HOLD);
    EXPECT_EQ(block().phase(), 1);
    EXPECT_EQ(block().ctl_bits(), 0);
}

TEST_F(Controller, PassingMarkAEndsTheFirstSetWithTwoStepsOff) {
    rom_words(hm, 0x1935A4, 2, [](uint32_t i) { return uint16_t(i); });
    rom_longs(hm, 0x193594, 4, [](uint32_t) { return HOLD; });
    boss(AB_CONTROL_SELF, 2);
    // One point below mark a is enough to end the set. The mark drops by two steps, 50.0 to 40.0,
    // and the script counter goes back to 0 so that the second set starts at the head of its own
    // list.
    hm.put32(C + 36, uint32_t(fixed(49)));
    hm.put16(C + 98, 1);
    hm.put16(RAM_GAME_FRAME, 0);  // a rank tick that the switch skips
    const RowResult r = frame(AB_CONTROL_SELF);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(block().phase(), 3);
    EXPECT_EQ(block().hp_mark_a(), fixed(40));
    EXPECT_EQ(obj(C).get<uint16_t>(98), 0);
    EXPECT_EQ(block().ctl_bits(), 0);

    boss(AB_CONTROL_SELF, 2);
    // Hit points equal to the mark are not below it, so the set goes on. Frame 0 divides evenly by
    // any period, so the rank tick that the switch skipped now raises 0x04.
    hm.put32(C + 36, uint32_t(fixed(50)));
    hm.put16(RAM_GAME_FRAME, 0);
    ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
    EXPECT_EQ(block().phase(), 2);
    EXPECT_EQ(block().hp_mark_a(), fixed(50));
    EXPECT_EQ(block().ctl_bits(), 0x04);

    // Its script over, the second set starts itself over.
    boss(AB_CONTROL_SELF, 3);
    ListScript(hm, 0x1C3000).op(SCRIPT_OP_WAIT, 1).end();
    hm.put32(C + 68, 0x1C3000);
    hm.put16(C + 72, 1);
    ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
    EXPECT_EQ(block().phase(), 3);
    EXPECT_EQ(block().flags() & SB_FLAG_PHASE_STARTED, 0);

    // The second set does not look at mark A: it goes on to its rank tick.
    rom_words(hm, 0x1935A8, 4, [](uint32_t i) { return uint16_t(i); });
    boss(AB_CONTROL_SELF, 3);
    hm.put32(C + 36, uint32_t(fixed(49)));
    hm.put16(RAM_GAME_FRAME, 0);
    ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
    EXPECT_EQ(block().phase(), 3);
    EXPECT_EQ(block().hp_mark_a(), fixed(50));
    EXPECT_EQ(block().ctl_bits(), 0x04);
}

// The armed boss's two sets each walk their own index list into the one
// script table: two scripts for the first, four for the second. Lists and
// scripts all differ, so a set reading the other's list or count shows.
TEST_F(Controller, TheArmedBossesSetsPlayTheirOwnLists) {
    // The first list is 2, 1 and lies directly before the second, 3, 0, 1, 2. At counter 2 the
    // first set must wrap and play script 2 again; without the wrap it would read the second
    // list's first entry and play script 3.
    rom_words(hm, 0x1935A4, 2, [](uint32_t i) { return uint16_t(2 - i); });
    const uint16_t second[] = {3, 0, 1, 2};
    rom_words(hm, 0x1935A8, 4, [&](uint32_t i) { return second[i]; });
    rom_longs(hm, 0x193594, 4, [](uint32_t i) { return 0x1C2000 + 0x40 * i; });
    for (uint32_t i = 0; i < 4; i++) ListScript(hm, 0x1C2000 + 0x40 * i).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    struct Case {
        int16_t phase, counter;
        uint16_t index;
        int16_t after;
    } cases[] = {
        {2, 0, 2, 1}, {2, 1, 1, 2}, {2, 2, 2, 1},
        {3, 0, 3, 1}, {3, 1, 0, 2}, {3, 3, 2, 4}, {3, 4, 3, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.phase << " " << k.counter);
        boss(AB_CONTROL_SELF, k.phase, 0);
        hm.put8(0x40CB97, 0x40);  // no rank-timed requests
        hm.put16(C + 98, uint16_t(k.counter));
        hm.put16(C + 74, 7);
        ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
        EXPECT_EQ(obj(C).script(), 0x1C2000 + 0x40u * k.index);
        EXPECT_EQ(obj(C).loop_count(), 0);
        EXPECT_EQ(obj(C).get<uint16_t>(98), uint16_t(k.after));
        EXPECT_EQ(block().phase(), k.phase);
        EXPECT_EQ(block().flags() & (SB_FLAG_PHASE_STARTED | SB_FLAG_SCRIPT_SELECTED),
                  SB_FLAG_PHASE_STARTED | SB_FLAG_SCRIPT_SELECTED);
    }
}

TEST_F(Controller, RankTimedRequestsAskTheArmsToFire) {
    rom_words(hm, 0x1935A8, 4, [](uint32_t i) { return uint16_t(i); });
    rom_longs(hm, 0x193594, 4, [](uint32_t) { return HOLD; });
    // Rank 128: ((384 - 128) x 300) >> 8 = 300 frames.
    struct Case {
        int16_t phase;
        // Frame 600 is a multiple of 300 and raises 0x04; 601 is not. In the second set, bit 7 in
        // the low byte of the lost word adds 0x40, as with 0xFF80; 0xFF00 has the high byte alone
        // and adds nothing. A state of 0x40 suppresses the request.
        uint16_t frame, lost;
        uint8_t arms_state, ctl;
    } cases[] = {
        {2, 600, 0, 0, 0x04},      {2, 601, 0, 0, 0},   {2, 75, 0, 0, 0},   {2, 600, 0, 0x40, 0},
        {3, 300, 0xFF80, 0, 0x44}, {3, 300, 0xFF00, 0, 0x04}, {3, 301, 0xFFFF, 0, 0},
        {2, 33000, 0, 0, 0x04},  // 110 x 300: the frame word unsigned
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.phase << " " << k.frame << " " << hex(k.lost));
        boss(AB_CONTROL_SELF, k.phase);
        hm.put16(RAM_RANK_WORD, 128);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put16(AB_ARMS_LOST, k.lost);
        // The low byte of lost is kept and arms_state is merged into it, so this write does not
        // undo the case's lost bits.
        hm.put8(0x40CB97, uint8_t(k.lost | k.arms_state));
        ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
        EXPECT_EQ(block().ctl_bits(), k.ctl);
    }
    // A rank past 384 wraps to a long period; 0 frames become 1.
    boss(AB_CONTROL_SELF, 2);
    // ((384 - 384) x 300) >> 8 is 0, which could not be divided by. With a period of 1 any frame
    // is a tick, and 7 raises the request.
    hm.put16(RAM_RANK_WORD, 384);
    hm.put16(RAM_GAME_FRAME, 7);
    ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
    EXPECT_EQ(block().ctl_bits(), 0x04);
}

// ---- the script copies ------------------------------------------------------------------

TEST_F(Controller, TheCopiesMoveHomeAndLeaveTheMoveImage) {
    struct Case {
        const char* what;
        uint32_t op;
        uint16_t o1, o2;
        int16_t speed;
        uint16_t angle;
        int16_t tx, ty;
        uint16_t want_angle;
        int16_t want_speed;
        bool moves;
    } cases[] = {
        {"turn", SCRIPT_OP_TURN, 64, 0x0200, 192, 0x1000, 0, 0, 0x1200, 256, true},
        {"home, target to the right, turning left", SCRIPT_OP_HOME_TURNING, 32, 0x0300, 0x0200, 0x4000, 200, 60, 0x3D00,
         0x0220, true},
        {"home, target below, turning right", SCRIPT_OP_HOME_TURNING, 0, 0x0300, 0x0200, 0x0000, 100, 90, 0x0300, 0x0200,
         true},
        {"home, already headed there", SCRIPT_OP_HOME_TURNING, 0, 0x0300, 0x0200, 0x0080, 200, 60, 0x0080, 0x0200, true},
        {"home, target straight behind: turning left", SCRIPT_OP_HOME_TURNING, 0, 0x0300, 0x0200, 0x8000, 200, 60, 0x7D00,
         0x0200, true},
        {"home, target just short of behind: turning right", SCRIPT_OP_HOME_TURNING, 0, 0x0300, 0x0200, 0x8100, 200, 60, 0x8400,
         0x0200, true},
        {"home, headed a step past the target: turning left", SCRIPT_OP_HOME_TURNING, 0, 0x0300, 0x0200, 0x0100, 200, 60,
         0xFE00, 0x0200, true},
        {"home, within reach", SCRIPT_OP_HOME_TURNING, 0, 0x0300, 0x0500, 0x0000, 104, 55, 0x0000, 0x0500, false},
        {"home, speed negative", SCRIPT_OP_HOME_TURNING, 0, 0x0300, -0x0100, 0x0000, 200, 60, 0x0000, 0, false},
        {"home in fixed directions", SCRIPT_OP_HOME_FIXED, 0, 0x20C0, 0x0200, 0x0000, 200, 200, 0x2000, 0x0200, true},
        {"home in fixed directions, up and left", SCRIPT_OP_HOME_FIXED, 0, 0x20C0, 0x0200, 0x0000, 0, 0, 0xA000, 0x0200, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        boss(REFORM_SELF, 2);
        // The copied operation is the first entry and a wait follows it, so an operation that ends
        // itself has somewhere to go on within the same frame.
        ListScript(hm, 0x1C3000).op(k.op, 0x8000, k.o1, k.o2).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        hm.put32(C + 68, 0x1C3000);
        hm.put16(C + 72, 0x8000);
        hm.put16(C + 66, uint16_t(k.speed));
        hm.put16(C + 32, k.angle);
        hm.put16(C + 76, uint16_t(k.tx));
        hm.put16(C + 78, uint16_t(k.ty));
        const int32_t x0 = obj(C).world_x(), y0 = obj(C).world_y();
        const RowResult r = frame(REFORM_SELF);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(C).angle(), k.want_angle);
        EXPECT_EQ(obj(C).speed(), k.want_speed);
        if (k.moves) {
            // The speed is rounded to the nearest 64 before it scales the sine entries: 256 gives
            // 4, 0x0200 gives 8 and 0x0220 gives 9. The angle's high byte indexes a circle of 256
            // entries, so adding 64, a quarter turn, turns the sine into the cosine for the
            // horizontal part.
            const int32_t n = int16_t(k.want_speed + 32) >> 6;
            const uint8_t a = uint8_t(k.want_angle >> 8);
            const int32_t dx = n * sin_entry(a + 64), dy = n * sin_entry(a);
            EXPECT_EQ(obj(C).world_x(), x0 + dx);
            EXPECT_EQ(obj(C).world_y(), y0 + dy);
            EXPECT_EQ(obj(C).script(), 0x1C3000u);
            // D0 gives way to the mark; D1 and A1 keep the move's image.
            EXPECT_EQ(r.regs.d[1], uint32_t(dy));
            EXPECT_EQ(r.regs.a[1], 0x027E40u);
        } else {
            // A target within reach, or a speed that would be negative, ends the operation without
            // a move. The script pointer then stands one entry further on, 10 bytes: the opcode
            // long, the frame count and two operands. A1 holds the opcode of the wait that ran
            // after it.
            EXPECT_EQ(obj(C).world_x(), x0);
            // The entry ended itself: the next one runs in the same frame.
            EXPECT_EQ(obj(C).script(), 0x1C300Au);
            EXPECT_EQ(r.regs.a[1], SCRIPT_OP_WAIT);
        }
    }
}

}  // namespace

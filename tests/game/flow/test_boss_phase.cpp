// The boss phase through its rows: the stream picked by stage, the 60-frame
// start counted only while not frozen, the boss spawned from the zone's
// table, the fight counter that counts frozen frames too and hands the fight
// back to the game program past 10800, and the way into the zone clear and
// back to the caller.
#include "game/core/hw.h"
#include "game/core/sounds.h"
#include "game/flow/obj_13DE92.h"
#include "game/flow/seg_13F5B8.h"

#include "boss_phase_fixture.h"

namespace {

using namespace boss_test;

// Runs the boss phase one row at a time: each test fills RAM and registers, enters the code at one
// address with call_row, and compares the registers, the RAM and often the written ranges with
// what it expects. The pc in a result is the point where the row stopped, so the tests chain by
// address: the entry stops at START_WAIT, the woken wait goes on to FIGHT_YIELD, and the fight row
// returns there or enters the zone clear. D7 carries the wait's count from row to row, while the
// zone timer and the flag bytes in RAM carry the rest.
constexpr uint32_t START_WAIT = 0x13F5FE;
// A waiting row stops at FIGHT_YIELD, and the tests enter the following frame two bytes later, at
// FIGHT. CLEAR_RETURN is the address pushed when the zone clear is entered.
constexpr uint32_t FIGHT_YIELD = 0x13F65A, FIGHT = 0x13F65C, CLEAR_RETURN = 0x13F69E;

class BossPhase : public BossTest {
protected:
    BossPhase() { rom_boss_phase(hm); }
};

// Replaces only the low word of D7. The upper half keeps its entry value, so a row that counted in
// the full long would show up in the comparison.
native_regs_t with_d7(uint16_t low) {
    native_regs_t r = entry_regs();
    r.d[7] = (r.d[7] & 0xFFFF0000) | low;
    return r;
}

TEST_F(BossPhase, EntryPicksTheStreamByStageResetsTheBossGroupsAndWaits60Frames) {
    struct Case {
        int16_t stage;
        uint32_t stream;
    } cases[] = {{1, 2}, {3, 2}, {4, 3}, {6, 3}, {7, 4}};
    // The stages sit on the edges of the ranges: 1 and 3 give stream 2, 4 and 6 give 3, and 7
    // gives 4, which fits (stage - 1) / 3 + 2.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stage);
        hm.put16(RAM_STAGE, uint16_t(k.stage));
        // Bit 3 starts clear and bit 4 set, so both changes are visible: 0x70 without 0x10 and
        // with 0x08 is 0x68.
        hm.put8(RAM_SYS_FLAGS, 0x70);
        // A half-used pattern in groups 2 to 5 tells a freed group, which reads all ones, from one
        // that was left alone.
        for (uint32_t g = 2; g < 6; g++) hm.put32(OBJ_FREE_BITS + 4 * g, 0x0F0F0F0F);
        hm.put16(PAL_ANIM_SELECT, 0x5555);
        const native_regs_t in = entry_regs();
        const RowResult r = call_row(BOSS_PHASE, in);
        ASSERT_TRUE(r.done());
        // The expected registers start as a copy of the input, so a register not named below has
        // to come back unchanged.
        native_regs_t want = in;
        want.a[0] = PAL_BANK_TABLE_A;
        want.d[0] = k.stream;  // quotient 0, index
        want.d[1] = uint32_t(stream_a_count(k.stream) + 1);
        // 59 in the low word makes 60 frames: the first woken frame takes it to 58, and the 60th
        // takes 0 to 0xFFFF and leaves the wait.
        want.d[7] = (in.d[7] & 0xFFFF0000) | 59;
        want.pc = START_WAIT;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram32(PAL_ANIM_PTR), stream_a(k.stream));
        EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), stream_a_count(k.stream) + 1);
        EXPECT_EQ(hm.ram16(PAL_ANIM_SELECT), 0);
        EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0x68) << "bit 3 set, bit 4 cleared, the others kept";
        // Groups 3 and 4 are freed, their neighbours stay.
        EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 8), 0x0F0F0F0Fu);
        EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 12), 0xFFFFFFFFu);
        EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 16), 0xFFFFFFFFu);
        EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 20), 0x0F0F0F0Fu);
        // Range ends are inclusive: +12 to +19 are the two longs of groups 3 and 4.
        EXPECT_TRUE(writes_only(r, {{OBJ_FREE_BITS + 12, OBJ_FREE_BITS + 19},
                                    {PAL_ANIM_PTR, PAL_ANIM_SELECT + 1},
                                    {RAM_SYS_FLAGS, RAM_SYS_FLAGS}}));
    }
}

// D7 counts the wait's frames, but not while the game is frozen.
TEST_F(BossPhase, StartWaitCountsD7OnlyWhileNotFrozen) {
    struct Case {
        const char* what;
        uint8_t game_flags;
        uint16_t d7, d7_after;
        uint32_t pc;
    } cases[] = {
        {"counting", 0x00, 5, 4, START_WAIT},
        {"last frame", 0x00, 0, 0xFFFF, FIGHT_YIELD},
        {"frozen", 0x02, 5, 5, START_WAIT},
        {"frozen on the last frame", 0xF2, 0, 0, START_WAIT},
        {"other flags", 0xFD, 1, 0, START_WAIT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Only bit 1 freezes the count: 0xF2 has it and holds D7, while 0xFD has every other bit
        // and still counts. Frozen at 0, the wait keeps its last frame for later and does not lose
        // it.
        hm.put8(RAM_GAME_FLAGS, k.game_flags);
        const native_regs_t in = with_d7(k.d7);
        const RowResult r = call_row(BOSS_PHASE_START_WOKEN, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, k.pc);
        // The step from 0 to 0xFFFF is a word operation, so no borrow reaches the upper half of
        // D7.
        EXPECT_EQ(r.regs.d[7], (in.d[7] & 0xFFFF0000) | k.d7_after);
        // While the wait goes on, the row may write no RAM and change nothing but D7 and pc. The
        // last frame also spawns the boss, which the next test checks.
        if (k.pc == START_WAIT) {
            EXPECT_TRUE(r.ram.empty());
            EXPECT_TRUE(same_regs(r.regs, [&] {
                native_regs_t w = in;
                w.d[7] = r.regs.d[7];
                w.pc = START_WAIT;
                return w;
            }()));
        }
    }
}

TEST_F(BossPhase, AfterTheWaitTheZonesBossIsSpawnedInGroupsThreeAndFour) {
    struct Case {
        uint16_t zone;
        int16_t line_offset;
        bool group3_full;
        uint32_t obj;
    } cases[] = {
        {0, 0, false, obj_addr(3, 0)},
        {13, 0x30, false, obj_addr(3, 0)},
        {27, 0, true, obj_addr(4, 0)},
        {5, -0x20, false, obj_addr(3, 0)},  // the line offset is a signed word
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.zone);
        pool_all_free(hm);
        // With no free bit left in group 3 the search has to go on to the first slot of group 4.
        if (k.group3_full) hm.put32(OBJ_FREE_BITS + 12, 0);
        hm.put16(RAM_ZONE, k.zone);
        hm.put16(RAM_LINE_OFFSET, uint16_t(k.line_offset));
        hm.put8(RAM_SYS_FLAGS, 0x19);
        hm.put16(RAM_ZONE_TIMER, 0x1234);
        // The cast sign-extends the offset: -0x20 becomes 0xFFFFFFE0, and the sum wraps to 0x20
        // bytes below the table.
        const uint32_t lines = HW_LINE_SPRITE_PRIO + uint32_t(k.line_offset);
        // Marker words just before and just after the 232 line words catch a fill that starts
        // early or runs one word too far.
        hm.put16(lines - 2, 0x0101);
        hm.put16(lines + 2 * 232, 0x0202);
        const native_regs_t in = with_d7(0);
        const RowResult r = call_row(BOSS_PHASE_START_WOKEN, in);
        ASSERT_TRUE(r.done());
        native_regs_t want = in;
        // The low word went in as 0, so the count that ends the wait leaves 0xFFFF there.
        want.d[7] = in.d[7] | 0xFFFF;
        want.a[0] = BOSS_STARTS;
        want.d[0] = k.obj;
        want.pc = FIGHT_YIELD;
        EXPECT_TRUE(same_regs(r.regs, want));
        const GameObj boss = GameObj::at(hm, k.obj);
        EXPECT_EQ(boss.handler(), boss_state(k.zone));
        EXPECT_EQ(boss.parent(), BOSS_STARTS);
        EXPECT_EQ(boss.param(), 0u);
        EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER), 0);
        EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0x11) << "bit 3 cleared, the others kept";
        for (uint32_t i = 0; i < 232; i++) ASSERT_EQ(hm.ram16(lines + 2 * i), 0xDDDD) << i;
        EXPECT_EQ(hm.ram16(lines - 2), 0x0101);
        EXPECT_EQ(hm.ram16(lines + 2 * 232), 0x0202);
    }
}

TEST_F(BossPhase, AFullBossRangeLeavesMinusOneInD0AndNoRecord) {
    // With both groups full the fight still begins. The ranges at the end hold no object record
    // and no free bits, so a write to either would fail the test.
    hm.put32(OBJ_FREE_BITS + 12, 0);
    hm.put32(OBJ_FREE_BITS + 16, 0);
    hm.put16(RAM_ZONE, 2);
    hm.put16(RAM_ZONE_TIMER, 0x1234);
    hm.put16(RAM_ZONE_TIMER + 2, 0x5A5A);  // the timer is a word: the flags after it stay
    const RowResult r = call_row(BOSS_PHASE_START_WOKEN, with_d7(0));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
    EXPECT_EQ(r.regs.pc, FIGHT_YIELD);
    EXPECT_TRUE(writes_only(r, {{HW_LINE_SPRITE_PRIO, HW_LINE_SPRITE_PRIO + 463}, {RAM_SYS_FLAGS, RAM_SYS_FLAGS}, {RAM_ZONE_TIMER, RAM_ZONE_TIMER + 1}}));
}

// The fight counter runs frozen or not until the boss is defeated; past
// 10800 the game program's own code takes over, every frame.
TEST_F(BossPhase, FightCounterCountsFrozenFramesAndDeclinesPast10800) {
    // The counter is compared as a signed word after the increment: 10799 becomes 10800 and stays,
    // 10800 would become 10801 and declines, and 0x7FFF becomes 0x8000, which is negative and so
    // not past the limit.
    struct Case {
        const char* what;
        uint8_t sys_flags, game_flags;
        uint16_t timer, timer_after;
        bool declines;
    } cases[] = {
        {"counting", 0x00, 0x00, 7, 8, false},
        {"frozen", 0x00, 0x02, 7, 8, false},
        {"every game flag but zone over", 0x00, 0xF7, 7, 8, false},
        {"reaches 10800", 0x00, 0x00, 10799, 10800, false},
        {"passes 10800", 0x00, 0x02, 10800, 10800, true},
        {"long past", 0x00, 0x00, 20000, 20000, true},
        {"wrapped negative", 0x00, 0x00, 0xFFFF, 0, false},
        {"0x8000 is negative", 0x00, 0x00, 0x7FFF, 0x8000, false},
        {"boss defeated", 0x10, 0x00, 10800, 10800, false},
        {"boss defeated, long past", 0xFF, 0x00, 20000, 20000, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put8(RAM_SYS_FLAGS, k.sys_flags);
        hm.put8(RAM_GAME_FLAGS, k.game_flags);
        hm.put16(RAM_ZONE_TIMER, k.timer);
        const native_regs_t in = entry_regs();
        const RowResult r = call_row(FIGHT, in);
        // A declining case is judged by declined_clean alone; its timer_after is not read.
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        native_regs_t want = in;
        want.pc = FIGHT_YIELD;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER), k.timer_after);
        EXPECT_TRUE(writes_only(r, {{RAM_ZONE_TIMER, RAM_ZONE_TIMER + 1}}));
    }
}

// Once the zone is over the boss phase calls the zone clear: its return
// point is pushed and the zone clear's entry runs in the same call, up to
// its first wait.
TEST_F(BossPhase, ZoneOverEntersTheZoneClearWithTheReturnPointPushed) {
    struct Case {
        int16_t stage;
        uint8_t player_flags;
        std::vector<std::vector<uint8_t>> sounds;
    } cases[] = {
        {2, 0x05, played({SOUND_ZONE_CLEAR, SOUND_FANFARE})},
        {7, 0x85, played({SOUND_GROW, SOUND_FANFARE})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stage);
        pool_all_free(hm);
        hm.put16(RAM_ZONE, 3);
        hm.put16(RAM_STAGE, uint16_t(k.stage));
        // With the boss defeated the fight counter stands still, so the timer must still read 500
        // afterwards.
        hm.put8(RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
        hm.put8(RAM_GAME_FLAGS, 0x0A);  // over, and frozen: no matter
        // Bit 2 is added in both cases, 0x01 to 0x05, and stage 7 sets bit 7 as well, giving 0x85.
        hm.put8(RAM_PLAYER_FLAGS, 0x01);
        hm.put16(RAM_ZONE_TIMER, 500);
        native_regs_t in = entry_regs();
        in.a[0] = BOSS_STARTS;
        const RowResult r = call_row(FIGHT, in);
        ASSERT_TRUE(r.done());
        native_regs_t want = in;
        // The pushed return address takes one long, so A7 ends 4 lower and the long it points to
        // is CLEAR_RETURN.
        want.a[7] = in.a[7] - 4;
        want.d[0] = obj_addr(0, 0);  // the burst sprite
        // 4 in the low word of D7 is the zone clear's own first count, five frames by the same
        // rule as 59 for sixty.
        want.d[7] = (in.d[7] & 0xFFFF0000) | 4;
        want.pc = 0x13DBB8;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram32(in.a[7] - 4), CLEAR_RETURN);
        EXPECT_EQ(hm.ram8(RAM_PLAYER_FLAGS), k.player_flags);
        EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER), 500) << "the boss is defeated";
        EXPECT_EQ(r.sound_msgs, k.sounds);
        EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).handler(), OBJ_STATE_CLEAR_BURST);
    }
}

TEST_F(BossPhase, WaitPointsReturnThemselvesAndOtherPointsAreNone) {
    expect_waits_return_themselves({START_WAIT, FIGHT_YIELD}, entry_regs());
    // These addresses lie close to real points, 0x13F602 four bytes past START_WAIT and 0x13F69C
    // two before CLEAR_RETURN, yet must not be accepted as entries.
    expect_no_points(Seg_13F5B8, {0x13F5BA, 0x13F602, 0x13F69C});
}

// The return point pops the zone-end code's return address and goes on
// there in the interpreter.
TEST_F(BossPhase, ReturnPointGoesBackToTheCaller) {
    // The stack holds just the one long, so the pop brings A7 back to STACK_TOP. A pop only reads,
    // hence the empty write list.
    native_regs_t in = entry_regs();
    in.a[7] = STACK_TOP - 4;
    hm.put32(STACK_TOP - 4, 0x13F3A2);
    const RowResult r = call_row(CLEAR_RETURN, in);
    ASSERT_TRUE(r.done());
    native_regs_t want = in;
    want.a[7] = STACK_TOP;
    want.pc = 0x13F3A2;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(r.ram.empty());
}

}  // namespace

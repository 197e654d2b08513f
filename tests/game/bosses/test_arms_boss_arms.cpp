// The arms of the boss with the two arms, through their rows: the set-up
// states with their spawn sets, the running state's guard, damage relay,
// choice of script by the attack bit, its operations with the stack the
// game's calls leave, the away bits, a swing out and home over several
// frames; the gun on arm A with its fan, and the place holders.
#include <vector>

#include "game/bosses/scripted/fn_19853C.h"
#include "game/bosses/scripted/fn_19A1A0.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/list_script.h"
#include "game/core/nested_call.h"
#include "game/core/obj_common.h"
#include "tests/game/bosses/arms_boss_fixture.h"

namespace {

using namespace tq_arms_boss;

constexpr uint32_t ARM = obj_addr(3, 3);
constexpr uint32_t SHOT = obj_addr(7, 0);
constexpr uint32_t A_SETUP = 0x19853C;
constexpr uint32_t B_SETUP = 0x1987E0, B_WAIT = 0x1988F2, RUNNING = 0x198904;
constexpr uint32_t HOLDER_WAIT = 0x19A1B0, GUN = 0x19A1E6;

// Not an arm operation: only the frames count.

// The arms' records: first scripts E20 and E24, second E2 and E6, the
// picks E40-E52 and E30-E39, E56.
constexpr uint32_t A_PICKS[4] = {arm_entry(40), arm_entry(44), arm_entry(48), arm_entry(52)};
constexpr uint32_t B_PICKS[4] = {arm_entry(30), arm_entry(33), arm_entry(36), arm_entry(56)};

constexpr uint32_t RET_STEP = 0x198976;

uint32_t low(uint32_t reg, uint16_t v) { return (reg & 0xFFFF0000u) | v; }

class ArmsBossArms : public ArmsBossTest {
protected:
    ArmsBossArms() {
        // Every entry holds unless a test writes it.
        for (uint32_t i = 0; i < 60; i++) ListScript(hm, arm_entry(i)).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        const uint32_t a[6] = {arm_entry(20), arm_entry(2), A_PICKS[0], A_PICKS[1], A_PICKS[2], A_PICKS[3]};
        const uint32_t b[6] = {arm_entry(24), arm_entry(6), B_PICKS[0], B_PICKS[1], B_PICKS[2], B_PICKS[3]};
        for (uint32_t i = 0; i < 6; i++) {
            hm.poke_rom32(ARM_A_RECORD + 4 * i, a[i]);
            hm.poke_rom32(ARM_B_RECORD + 4 * i, b[i]);
        }
        scene();
    }

    // A running arm at offset (dx, dy) from the core, walking `script`.
    void arm(uint32_t rec, int16_t dx, int16_t dy, uint32_t script, uint16_t timer = ListScript::FOREVER) {
        GameObj o = GameObj{}.handler(RUNNING).parent(CORE).param(rec);
        o.world_x(fixed(150 + dx, 0x1111)).world_y(fixed(90 + dy, 0x2222)).pixel_x(int16_t(150 + dx)).pixel_y(int16_t(90 + dy));
        o.rel_x(dx).rel_y(dy).script(script).script_timer(timer).player_index(rec == ARM_B_RECORD ? 4 : 3);
        put_obj(hm, 3, 3, o);
    }
    void attack(bool on) { hm.put16(SB_ATTACK_BITS, on ? bit(6) : 0); }
    RowResult run() { return call(RUNNING, ARM); }
};

// ---- set-up ---------------------------------------------------------------------------------

// Each set-up state after its gate: the arms start cleared at the core's
// anchor with no script, and each state spawns its set into groups 3-4
// (the first parts after one frame unless the core is on line 0).
TEST_F(ArmsBossArms, TheSetUpStatesSpawnTheirSetsAndMoveOn) {
    using Spawns = std::vector<std::pair<uint32_t, uint32_t>>;
    const Spawns a_first = {{ARMS_ARM_PLACE_HOLDER, 0}, {STATE_PART, 0x19BA3A}, {STATE_PART, 0x19BA9A}};
    const Spawns a_second = {{STATE_PART, 0x19BA6A}, {STATE_PART, 0x19BA5A}, {STATE_PART, 0x19BA2A}, {STATE_PART, 0x19B9CA},
                             {ARMS_ARM_PLACE_HOLDER, 0},      {ARMS_ARM_PLACE_HOLDER, 0},      {ARMS_ARM_PLACE_HOLDER, 0},      {ARMS_ARM_GUN, 0},
                             {STATE_PART, 0x19B9AA}, {STATE_PART, 0x19BAAA}, {STATE_PART, 0x19BABA}, {STATE_PART, 0x19B9DA},
                             {STATE_PART, 0x19BA7A}, {STATE_PART, 0x19B9FA}, {STATE_PART, 0x19B9EA}, {0x17AAEE, 0x19BA8A}};
    const Spawns b_first = {{STATE_PART, 0x19BA0A}, {STATE_PART, 0x19BA1A}};
    const Spawns b_second = {{STATE_PART, 0x19BA4A}, {STATE_PART, 0x19BACA}, {STATE_PART, 0x19B9BA}, {STATE_PART, 0x19BADA}};
    struct Case {
        uint32_t state;
        int16_t core_y;
        uint32_t next;
        Spawns spawns;
        std::vector<std::pair<uint32_t, uint32_t>> kept;  // address, slot
        int index;                                        // -1: not a set-up that clears
        uint16_t timer;
    } cases[] = {
        {A_SETUP, 90, ARMS_ARM_A_FIRST_SET, {}, {}, 3, 1},
        {A_SETUP, 0, ARMS_ARM_A_SECOND_SET, a_first, {{ARM_A_PART_1, 1}}, 3, 1},
        {ARMS_ARM_A_FIRST_SET, 90, ARMS_ARM_A_SECOND_SET, a_first, {{ARM_A_PART_1, 1}}, -1, 1},
        {ARMS_ARM_A_SECOND_SET, 90, RUNNING, a_second, {{ARM_A_PART_3, 0}, {ARM_A_PART_2, 1}}, -1, 0},
        {B_SETUP, 90, ARMS_ARM_B_SECOND_SET, b_first, {}, 4, 1},
        {ARMS_ARM_B_SECOND_SET, 90, B_WAIT, b_second, {}, -1, 1},
        {B_WAIT, 90, RUNNING, {}, {}, -1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.state) << " " << k.core_y);
        scene();
        hm.put16(CORE + 84, uint16_t(k.core_y));
        GameObj o = GameObj{}.handler(k.state).parent(CORE).timer(1).world_x(fixed(7, 0x1234)).world_y(fixed(8, 0x5678));
        o.rel_x(5).rel_y(6).speed(99).velocity2(98).angle(0x4321).aux(0x85).coll_flags(3).hit_by(2);
        o.script(arm_entry(3));
        o.put<uint8_t>(34, 0x77);
        put_obj(hm, 3, 3, o);
        const RowResult r = call(k.state, ARM);
        ASSERT_TRUE(r.done());
        native_regs_t want = after(ARM);
        if (!k.spawns.empty()) want.d[0] = obj_addr(3, uint32_t(k.spawns.size()) - 1 + (k.spawns.size() > 3 ? 1 : 0));
        EXPECT_TRUE(same_regs(r.regs, want));

        const GameObj a = obj(ARM);
        EXPECT_EQ(a.handler(), k.next);
        EXPECT_EQ(a.timer(), k.timer);
        // The spawns fill group 3 around the arm's own record.
        uint32_t slot = 0;
        for (const auto& [handler, param] : k.spawns) {
            if (slot == 3) slot++;
            SCOPED_TRACE(slot);
            EXPECT_EQ(obj(obj_addr(3, slot)).handler(), handler);
            EXPECT_EQ(obj(obj_addr(3, slot)).param(), param);
            EXPECT_EQ(obj(obj_addr(3, slot)).parent(), ARM);
            slot++;
        }
        EXPECT_TRUE(obj_is_free(hm, 3, slot == 3 ? 4 : slot));
        for (const auto& [at, s] : k.kept) EXPECT_EQ(hm.ram32(at), obj_addr(3, s)) << hex(at);
        // With group 3 full beside the arm the same set comes up in group 4.
        if (!k.spawns.empty()) {
            scene();
            hm.put16(CORE + 84, uint16_t(k.core_y));
            put_obj(hm, 3, 3, o);
            fill_group(3);
            hm.put32(ARM, k.state);
            ASSERT_TRUE(call(k.state, ARM).done());
            for (uint32_t i = 0; i < k.spawns.size(); i++) {
                EXPECT_EQ(obj(obj_addr(4, i)).handler(), k.spawns[i].first) << i;
                EXPECT_EQ(obj(obj_addr(4, i)).param(), k.spawns[i].second) << i;
            }
            for (const auto& [at, s] : k.kept) EXPECT_EQ(hm.ram32(at), obj_addr(4, s - (s > 3 ? 1 : 0))) << hex(at);
        }
        if (k.index >= 0) {
            EXPECT_EQ(a.world_x(), fixed(150));
            EXPECT_EQ(a.world_y(), fixed(k.core_y));
            EXPECT_EQ(a.pixel_x(), 150);
            EXPECT_EQ(a.pixel_y(), k.core_y);
            EXPECT_EQ(a.rel_x(), 0);
            EXPECT_EQ(a.rel_y(), 0);
            EXPECT_EQ(a.speed(), 0);
            EXPECT_EQ(a.velocity2(), 0);
            EXPECT_EQ(a.angle(), 0);
            EXPECT_EQ(a.aux(), 0);
            EXPECT_EQ(a.hit_by(), 0);
            EXPECT_EQ(a.script(), SCRIPT_ENDED);
            EXPECT_EQ(a.player_index(), k.index);
        } else {
            EXPECT_EQ(a.script(), arm_entry(3));
            EXPECT_EQ(a.rel_x(), 5);
        }
    }
}

// The gate holds while the count less 1 is above 0 as a signed word: 0x8000
// comes down to 0x7FFF and waits too.
TEST_F(ArmsBossArms, EverySetUpStateWaitsOutItsGate) {
    for (const uint32_t state : {A_SETUP, ARMS_ARM_A_FIRST_SET, ARMS_ARM_A_SECOND_SET, B_SETUP, ARMS_ARM_B_SECOND_SET, B_WAIT}) {
        for (const uint16_t timer : {uint16_t(2), uint16_t(0x8000)}) {
            SCOPED_TRACE(testing::Message() << hex(state) << " " << hex(timer));
            scene();
            put_obj(hm, 3, 3, GameObj{}.handler(0x123456).parent(CORE).timer(timer));
            const RowResult r = call(state, ARM);
            ASSERT_TRUE(r.done());
            EXPECT_TRUE(same_regs(r.regs, after(ARM)));
            EXPECT_TRUE(writes_only(r, {{ARM, ARM + 7}}));
            EXPECT_EQ(obj(ARM).handler(), state);
            EXPECT_EQ(obj(ARM).timer(), uint16_t(timer - 1));
        }
    }
}

// ---- running ----------------------------------------------------------------------------------

TEST_F(ArmsBossArms, TheArmsAndTheGunLeaveWhenTheFightIsOver) {
    for (const uint32_t state : {RUNNING, GUN}) {
        SCOPED_TRACE(hex(state));
        scene();
        arm(ARM_A_RECORD, 4, 0, SCRIPT_ENDED);
        hm.put32(ARM + 0, state);
        hm.put8(ARM + 53, 1);
        hm.put16(SB_PHASE, uint16_t(SB_PHASE_END));
        const RowResult r = call(state, ARM);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, after(ARM)));
        EXPECT_TRUE(writes_only(r, {{ARM, ARM + 7}}));
        EXPECT_EQ(obj(ARM).handler(), STATE_LINGER);
        EXPECT_EQ(obj(ARM).timer(), 2);
    }
}

// The script an arm would run this frame must be one of the arms' entries
// and its record one of the two; an idle arm out of an attack runs nothing
// and is not checked.
TEST_F(ArmsBossArms, TheRunningStateDeclinesOnAForeignRecordOrScript) {
    struct Case {
        uint32_t rec, script;
        bool attack;
        uint32_t first, second;  // the record's, 0 = as the fixture has it
        bool declines;
    } cases[] = {
        {0x1989DB, SCRIPT_ENDED, true, 0, 0, true},
        {0x1989DB, SCRIPT_ENDED, false, 0, 0, false},
        {0x1989DB, 0, false, 0, 0, true},
        {ARM_A_RECORD, arm_entry(41) + 5, true, 0, 0, true},
        {ARM_A_RECORD, arm_entry(59), true, 0, 0, false},
        {ARM_A_RECORD, arm_entry(60), true, 0, 0, true},
        {ARM_A_RECORD, arm_entry(0), true, 0, 0, false},
        {ARM_A_RECORD, arm_entry(0) - 10, true, 0, 0, true},
        {ARM_A_RECORD, SCRIPT_ENDED, true, 0, arm_entry(0) - 10, true},
        {ARM_A_RECORD, 0, true, 0, arm_entry(60), true},
        {ARM_B_RECORD, arm_entry(3), false, arm_entry(59) + 1, 0, true},
        {ARM_B_RECORD, arm_entry(3), false, arm_entry(59), 0, false},
        {ARM_B_RECORD, arm_entry(45), false, arm_entry(40) + 1, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.rec) << " " << hex(k.script) << " " << k.attack);
        scene();
        const bool b = k.rec == ARM_B_RECORD;
        const uint32_t rec = b ? ARM_B_RECORD : ARM_A_RECORD;
        const uint32_t first = arm_entry(b ? 24 : 20), second = arm_entry(b ? 6 : 2);
        if (k.first) hm.poke_rom32(rec, k.first);
        if (k.second) hm.poke_rom32(rec + 4, k.second);
        arm(k.rec, 0, 0, k.script);
        attack(k.attack);
        const RowResult r = run();
        EXPECT_EQ(r.declined(), k.declines);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
        }
        hm.poke_rom32(rec, first);
        hm.poke_rom32(rec + 4, second);
    }
}

// A pick of a script whose first entry has no frames runs on into that
// script's next entry at once; when that is the pick itself the frame never
// ends: the walk stops at its cap and the frame is the game's. With frames on
// the first entry the pick waits there.
TEST_F(ArmsBossArms, APickThatNeverEndsTheFrameDeclines) {
    for (const uint16_t frames : {uint16_t(0), uint16_t(2)}) {
        SCOPED_TRACE(frames);
        scene();
        ListScript(hm, A_PICKS[3]).op(ARMS_ARM_OP_PICK_SCRIPT, frames).op(ARMS_ARM_OP_PICK_SCRIPT, 0);
        hm.put16(ARM_SCRIPT_PICK, 0x0003);
        arm(ARM_A_RECORD, 4, -3, A_PICKS[3] + 10, 0);
        attack(true);
        const RowResult r = run();
        if (frames == 0) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(obj(ARM).script(), A_PICKS[3]);
            EXPECT_EQ(obj(ARM).script_timer(), 1);
        }
    }
}

// The parts' damage reaches the core scaled by the percentage of the
// hitter: the ship or its bomb, or a shot of kind 1 or 2; any other shot
// passes it whole. The division by 100 truncates toward zero.
TEST_F(ArmsBossArms, TheRelayPassesTheScaledDamageToTheCore) {
    struct Case {
        uint8_t hit_by, kind;
        uint32_t damage;
        uint32_t core_gain;
        bool pct;
        uint16_t pct_value;
    } cases[] = {
        {1, 1, 0xFFFB0000, 0xFFFC0040, true, 80},
        {1, 2, 0x00078000, uint32_t(0x00078000 / 100 * 30), true, 30},
        {1, 3, 0x00050000, 0x00050000, false, 0},
        {2, 1, 0xFFFFFF9D, 0, true, 40},
        {2, 0, 0x00640000, 0x00280000, true, 40},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.hit_by) << " " << int(k.kind) << " " << hex(k.damage));
        scene();
        hm.put16(SB_PCT_SHOT1, 80);
        hm.put16(SB_PCT_SHOT2, 30);
        hm.put16(SB_PCT_CONTACT, 40);
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]).player_index(k.kind));
        arm(ARM_A_RECORD, 0, 0, SCRIPT_ENDED);
        hm.put32(ARM + 36, k.damage);
        hm.put8(ARM + 52, 0x21);
        hm.put8(ARM + 53, k.hit_by);
        hm.put32(ARM + 54, k.hit_by == 1 ? SHOT : PLAYER_RECS[0]);
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(uint32_t(obj(CORE).hp()), uint32_t(fixed(300)) + k.core_gain);
        EXPECT_EQ(obj(ARM).hp(), 0);
        EXPECT_EQ(obj(ARM).hit_by(), 0);
        EXPECT_EQ(obj(CORE).hit_partner(), k.hit_by == 1 ? SHOT : PLAYER_RECS[0]);
        EXPECT_EQ(hm.ram16(CORE + 52), 0x2100 | k.hit_by);
        EXPECT_EQ(r.regs.d[1], low(k.pct ? k.pct_value : entry_regs().d[1], 0));
        // No script step ran to write over the relay's return address.
        EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), nested_long_args({0x198916}));
    }
    // No hit: the collected damage waits.
    scene();
    arm(ARM_A_RECORD, 0, 0, SCRIPT_ENDED);
    hm.put32(ARM + 36, 0x00050000);
    hm.put8(ARM + 53, 0);
    hm.put32(ARM + 54, SHOT);
    const uint32_t hitter_before = obj(CORE).hit_partner();
    ASSERT_TRUE(run().done());
    EXPECT_EQ(obj(ARM).hp(), 0x50000);
    EXPECT_EQ(obj(CORE).hp(), fixed(300));
    EXPECT_EQ(obj(CORE).hit_partner(), hitter_before);
}

// The attack bit starts the second script on an idle arm; once it is
// cleared the first script takes over from any script placed below it,
// and an arm in a script above it goes on with that.
TEST_F(ArmsBossArms, TheAttackBitChoosesTheScript) {
    struct Case {
        uint32_t rec, script;
        bool attack;
        uint32_t script_after;
        bool loaded;
    } cases[] = {
        {ARM_A_RECORD, SCRIPT_ENDED, true, arm_entry(2), true},
        {ARM_A_RECORD, 0, true, arm_entry(2), true},
        {ARM_B_RECORD, SCRIPT_ENDED, true, arm_entry(6), true},
        {ARM_A_RECORD, arm_entry(44), true, arm_entry(44), false},
        {ARM_A_RECORD, SCRIPT_ENDED, false, SCRIPT_ENDED, false},
        {ARM_A_RECORD, arm_entry(3), false, arm_entry(20), true},
        {ARM_A_RECORD, 0, false, arm_entry(20), true},
        {ARM_B_RECORD, arm_entry(23), false, arm_entry(24), true},
        {ARM_A_RECORD, arm_entry(20), false, arm_entry(20), false},
        {ARM_A_RECORD, arm_entry(44), false, arm_entry(44), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.rec) << " " << hex(k.script) << " " << k.attack);
        scene();
        arm(k.rec, 0, 0, k.script, 0x8123);
        hm.put16(ARM + 74, 7);
        attack(k.attack);
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(ARM).script(), k.script_after);
        EXPECT_EQ(obj(ARM).script_timer(), k.loaded ? 0xFFFF : 0x8123);
        EXPECT_EQ(obj(ARM).loop_count(), k.loaded ? 0 : 7);
        // A1 is the record unless a step ran.
        if (k.script_after == SCRIPT_ENDED) {
            EXPECT_EQ(r.regs.a[1], k.rec);
        }
    }
}

// The away bit is bit (7 - index % 8) of the byte index / 8 from 0x40CBA8;
// it is clear after any frame that ends with both offsets 0. The arm is put
// back on the core's anchor plus its offsets wherever it stood before.
TEST_F(ArmsBossArms, TheAwayBitFollowsTheOffsets) {
    struct Case {
        uint8_t index;
        int16_t dx, dy;
        uint16_t before, after;
    } cases[] = {
        {3, 0, 0, 0x1F00, 0x0F00},  {3, -4, 0, 0x0000, 0x1000}, {4, 0, 1, 0x0000, 0x0800},
        {4, 0, 0, 0xFFFF, 0xF7FF}, {9, 2, -2, 0x0000, 0x0040}, {3, 1, -1, 0x1000, 0x1000},
        {7, 1, 0, 0x0000, 0x0100},  {8, 0, -1, 0x0000, 0x0080},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.index) << " " << k.dx << " " << k.dy);
        scene();
        arm(ARM_A_RECORD, k.dx, k.dy, SCRIPT_ENDED);
        // Where the arm stood before: anchor and sprite are both put back.
        hm.put16(ARM + OBJ_WORLD_X, 7);
        hm.put16(ARM + OBJ_WORLD_Y, 8);
        hm.put16(ARM + OBJ_X, 9);
        hm.put16(ARM + OBJ_Y, 10);
        hm.put8(ARM + 34, k.index);
        hm.put16(ARMS_BYTE, k.before);
        hm.put32(ARM, 0);  // the state writes itself back
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(ARMS_BYTE), k.after);
        native_regs_t want = after(ARM);
        want.d[0] = k.index;
        want.d[1] = low(want.d[1], uint16_t(k.dx | k.dy));
        want.a[1] = ARM_A_RECORD;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(obj(ARM).world_x(), fixed(150 + k.dx, 0x1111));
        EXPECT_EQ(obj(ARM).world_y(), fixed(90 + k.dy, 0x2222));
        EXPECT_EQ(obj(ARM).pixel_x(), 150 + k.dx);
        EXPECT_EQ(obj(ARM).pixel_y(), 90 + k.dy);
        EXPECT_EQ(obj(ARM).handler(), RUNNING);
    }
}

// An attack over several frames: the swing out by the second script, the
// pick of the next script, the bit cleared while the picked script runs
// above the first one, the way back home and the idle arm. The core does
// not move.
TEST_F(ArmsBossArms, AnArmSwingsOutPicksItsNextScriptAndComesHome) {
    ListScript(hm, arm_entry(2))
        .op(SCRIPT_OP_SET_SPEED, 0, 0x0200)
        .op(SCRIPT_OP_SET_ANGLE, 0, 0, 0x4000)
        .op(SCRIPT_OP_TURN, 3)
        .op(ARMS_ARM_OP_PICK_SCRIPT, 0);
    ListScript(hm, A_PICKS[3]).op(SCRIPT_OP_WAIT, 2).op(ARMS_ARM_OP_RETURN_HOME, ListScript::FOREVER, 0, 0x00FF).end();
    arm(ARM_A_RECORD, 0, 0, SCRIPT_ENDED);
    hm.put16(ARM_SCRIPT_PICK, 0x7FF7);  // the low two bits pick
    struct Frame {
        bool attack;
        uint32_t script;
        int16_t dy;
        bool away;
    } frames[] = {
        {true, arm_entry(4), 2, true},         {true, arm_entry(4), 4, true},
        {true, arm_entry(5), 6, true},         {true, A_PICKS[3], 6, true},
        {false, A_PICKS[3] + 10, 6, true},     {false, A_PICKS[3] + 10, 4, true},
        {false, A_PICKS[3] + 10, 2, true},     {false, SCRIPT_ENDED, 0, false},
        {false, SCRIPT_ENDED, 0, false},
    };
    int n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(++n);
        attack(f.attack);
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        const GameObj a = obj(ARM);
        EXPECT_EQ(a.script(), f.script);
        EXPECT_EQ(a.rel_x(), 0);
        EXPECT_EQ(a.rel_y(), f.dy);
        EXPECT_EQ(a.pixel_x(), 150);
        EXPECT_EQ(a.pixel_y(), 90 + f.dy);
        EXPECT_EQ(a.world_pixel_y(), 90 + f.dy);
        EXPECT_EQ(hm.ram8(ARMS_BYTE), f.away ? A_AWAY : 0);
        EXPECT_EQ(r.regs.d[0], 3u);
        EXPECT_EQ(r.regs.d[1] & 0xFFFF, uint32_t(f.dy));
        if (n == 1) {
            // Two pixels down: the move's y step stays in D1's high word.
            EXPECT_EQ(r.regs.d[1], 0x00020002u);
            EXPECT_EQ(r.regs.a[1], 0x27E40u);
            EXPECT_EQ(a.speed(), 0x0200);
            EXPECT_EQ(below_entry_a7(hm, StackCall{}, 8), nested_long_args({LIST_RET_OPERATION, RET_STEP}));
        }
        if (n == 4) {
            EXPECT_EQ(a.script_timer(), 1);
        }
        if (n == 6) {
            // On the way home the angle routine's saves lie below the
            // operation's call to the steering.
            const native_regs_t e = entry_regs();
            EXPECT_EQ(below_entry_a7(hm, StackCall{}, 32),
                      nested_long_args({low(e.d[1], uint16_t(-6)), 2, low(e.d[3], 6), ARM, LIST_RET_HOME_ATAN, ARMS_ARM_RET_RETURN_HOME,
                                        LIST_RET_OPERATION, RET_STEP}));
            EXPECT_EQ(hm.ram8(ARM + 32), 192);
        }
    }
}

// Aiming at a point relative to the core, in the directions the operand's
// mask allows; a speed whose high byte is negative stops the arm and ends
// the entry.
TEST_F(ArmsBossArms, TheSteeringOperationAimsInItsMaskedDirections) {
    ListScript(hm, arm_entry(10))
        .op(ARMS_ARM_OP_TARGET_FROM_CORE, 0, 30, uint16_t(-40))
        .op(SCRIPT_OP_SET_SPEED, 0, 0x0300)
        .op(SCRIPT_OP_HOME_FIXED, ListScript::FOREVER, 0x10, 0x20E0);
    arm(ARM_A_RECORD, 0, 0, arm_entry(10), 0);
    attack(true);
    const RowResult r = run();
    ASSERT_TRUE(r.done());
    const uint8_t angle = uint8_t((Obj_Atan2(&ctx, 30, -40) & 0xE0) + 0x20);
    EXPECT_EQ(hm.ram8(ARM + 32), angle);
    EXPECT_EQ(obj(ARM).speed(), 0x0310);
    EXPECT_EQ(obj(ARM).target_x(), 180);
    EXPECT_EQ(obj(ARM).target_y(), 50);
    const int32_t x = fixed(150, 0x1111) + 12 * sin_entry(angle + 64u), y = fixed(90, 0x2222) + 12 * sin_entry(angle);
    EXPECT_EQ(obj(ARM).world_x(), fixed(150 + (x >> 16) - 150, uint32_t(x) & 0xFFFF));
    EXPECT_EQ(obj(ARM).rel_x(), int16_t((x >> 16) - 150));
    EXPECT_EQ(obj(ARM).rel_y(), int16_t((y >> 16) - 90));
    // The anchor words from before the step.
    EXPECT_EQ(hm.ram16(ARM + 100), 150);
    EXPECT_EQ(hm.ram16(ARM + 104), 90);
    const native_regs_t e = entry_regs();
    native_regs_t want = after(ARM);
    want.d[0] = 3;
    want.d[1] = low(uint32_t(12 * sin_entry(angle)), uint16_t(obj(ARM).rel_y()));
    // The angle routine gives back the steering's reach and larger distance.
    want.d[2] = 3;
    want.d[3] = low(e.d[3], 30);
    want.a[1] = 0x27E40;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 28),
              nested_long_args({low(e.d[1], uint16_t(-40)), 3, low(e.d[3], 30), ARM, LIST_RET_HOME_ATAN, LIST_RET_OPERATION, RET_STEP}));

    // A negative speed: the next entry runs at once.
    ListScript(hm, arm_entry(10)).op(SCRIPT_OP_HOME_FIXED, ListScript::FOREVER, 0x10, 0x20E0).op(SCRIPT_OP_SET_SPEED_ANGLE, 4);
    arm(ARM_A_RECORD, 5, 0, arm_entry(10));
    hm.put16(ARM + 66, 0x8040);
    ASSERT_TRUE(run().done());
    EXPECT_EQ(obj(ARM).speed(), 0);
    EXPECT_EQ(obj(ARM).script(), arm_entry(11));
    EXPECT_EQ(obj(ARM).script_timer(), 3);
    EXPECT_EQ(obj(ARM).rel_x(), 5);
}

// Within reach of home the arm does not move and its offsets become exactly
// zero, fractions of a pixel or not; the turn moves by speed and heading.
TEST_F(ArmsBossArms, ReturningHomeWithinReachSnapsTheOffsets) {
    ListScript(hm, arm_entry(12)).op(ARMS_ARM_OP_RETURN_HOME, ListScript::FOREVER, 0x40, 0x00FF).op(SCRIPT_OP_SET_SPEED_ANGLE, ListScript::FOREVER);
    arm(ARM_A_RECORD, 3, -3, arm_entry(12));
    attack(true);
    hm.put16(ARM + 66, 0x0380);
    hm.put16(ARMS_BYTE, 0x1F00);
    const RowResult r = run();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(ARM).rel_x(), 0);
    EXPECT_EQ(obj(ARM).rel_y(), 0);
    EXPECT_EQ(obj(ARM).speed(), 0x0380);
    EXPECT_EQ(obj(ARM).world_x(), fixed(150, 0x1111));
    EXPECT_EQ(obj(ARM).script(), arm_entry(13));
    EXPECT_EQ(hm.ram8(ARMS_BYTE), 0x0F);

    // A turn: speed and heading grow by the operands before the move.
    ListScript(hm, arm_entry(14)).op(SCRIPT_OP_TURN, ListScript::FOREVER, 0x0100, 0x4000);
    arm(ARM_A_RECORD, 0, 0, arm_entry(14));
    hm.put16(ARM + 66, 0x00C0);
    hm.put16(ARM + 32, 0x4000);
    ASSERT_TRUE(run().done());
    EXPECT_EQ(obj(ARM).speed(), 0x01C0);
    EXPECT_EQ(obj(ARM).angle(), 0x8000);
    // (0x1C0 + 32) >> 6 = 7 steps to the left.
    EXPECT_EQ(obj(ARM).world_x(), fixed(150, 0x1111) - 7 * SIN_ONE);
    EXPECT_EQ(obj(ARM).rel_x(), -2);
}

// ---- the gun and the place holders -----------------------------------------------------------

TEST_F(ArmsBossArms, TheGunStartsClearedOnItsFrameAndOffset) {
    put_obj(hm, 3, 10, GameObj{}.handler(ARMS_ARM_GUN).parent(ARM).rel_x(3).speed(5).world_x(fixed(9, 9)).aux(1));
    const RowResult r = call(ARMS_ARM_GUN, obj_addr(3, 10));
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, after(obj_addr(3, 10))));
    const GameObj g = obj(obj_addr(3, 10));
    EXPECT_EQ(g.handler(), GUN);
    EXPECT_EQ(g.frame(), 0x45B8Cu);
    EXPECT_EQ(g.rel_x(), 10);
    EXPECT_EQ(g.rel_y(), -16);
    EXPECT_EQ(g.speed(), 0);
    EXPECT_EQ(g.world_x(), 0);
    EXPECT_EQ(g.aux(), 0);
    EXPECT_EQ(g.target(), 0xFFFFFFFFu);
}

// The gun rides arm A at (10, -16), drawn centred on its frame; on request
// it fires the fan for a target player level with it or to its right, or
// the other fan, and goes on in the game's own state.
TEST_F(ArmsBossArms, TheGunRidesArmAAndFiresItsFanOnRequest) {
    constexpr uint32_t G = obj_addr(3, 10);
    put_grid_frame(hm, 0x45B8C, 2, 3, 0x500);
    // What a record at address 0 would give as its x: right of the gun.
    hm.poke_rom16(0x14, 300);
    const uint32_t left[3] = {0x00010080, 0x00020090, 0x000300A0}, right[3] = {0x00040000, 0x00050010, 0x00060020};
    for (uint32_t i = 0; i < 3; i++) {
        hm.poke_rom32(ARMS_GUN_FAN_LEFT + 4 * i, left[i]);
        hm.poke_rom32(ARMS_GUN_FAN_RIGHT + 4 * i, right[i]);
    }
    struct Case {
        bool fire;
        uint32_t player;
        int16_t player_x;
        const uint32_t* fan;
        bool group3_full = false;  // the shots then take group 4
    } cases[] = {
        {false, PLAYER_RECS[0], 300, nullptr}, {true, 0, 300, left},          {true, PLAYER_RECS[0], 147, left},
        {true, PLAYER_RECS[0], 148, right},    {true, PLAYER_RECS[0], 300, right}, {true, 0x80000000, 300, left},
        {true, PLAYER_RECS[0], 300, right, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.fire << " " << hex(k.player) << " " << k.player_x);
        scene();
        arm(ARM_A_RECORD, 12, 0, SCRIPT_ENDED);
        if (k.group3_full) fill_group(3);
        put_obj(hm, 3, 10, GameObj{}.parent(ARM).frame(0x45B8C).rel_x(10).rel_y(-16));
        put_player(hm, 0, PlayerRec{}.pixel_x(k.player_x));
        hm.put32(RAM_TARGET_PLAYER, k.player);
        hm.put8(ARMS_BYTE, k.fire ? GUN_FIRE : 0);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        const RowResult r = call(GUN, G);
        ASSERT_TRUE(r.done());
        // Drawn, but in neither collision list.
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
        const GameObj g = obj(G);
        EXPECT_EQ(g.world_pixel_x(), 172);
        EXPECT_EQ(g.world_pixel_y(), 74);
        EXPECT_EQ(g.pixel_x(), 172 - 24);
        EXPECT_EQ(g.pixel_y(), 74 - 16);
        const std::vector<SpriteDrawn> drawn = drawn_sprites(hm);
        ASSERT_EQ(drawn.size(), 6u);
        EXPECT_EQ(drawn[0].x, 148);
        EXPECT_EQ(drawn[0].y, 58);
        native_regs_t want = after(G);
        want.d[0] = 0xFFFF;
        want.d[1] = 0x1FFFF;
        want.a[1] = SPRITE_FIRST + 6 * 16;
        if (!k.fire) {
            EXPECT_EQ(g.handler(), GUN);
            EXPECT_EQ(live(3, 2, 0x182D24).size(), 0u);
        } else {
            const uint32_t group = k.group3_full ? 4 : 3;
            for (uint32_t i = 0; i < 3; i++) {
                EXPECT_EQ(obj(obj_addr(group, i)).handler(), 0x182D24u);
                EXPECT_EQ(obj(obj_addr(group, i)).param(), k.fan[i]);
                EXPECT_EQ(obj(obj_addr(group, i)).parent(), G);
            }
            want.d[0] = obj_addr(group, 2);
            want.d[1] = k.fan[2];
            EXPECT_EQ(g.handler(), 0x19A290u);
            EXPECT_EQ(g.get<uint32_t>(100), 0xA0000u);
        }
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram8(ARMS_BYTE), k.fire ? GUN_FIRE : 0);
    }

    // A frame the sprite list cannot take leaves the frame to the game, the
    // fan unfired.
    hm.poke_rom32(0x45B8C, 0x00000002);  // no rows, two columns
    scene();
    arm(ARM_A_RECORD, 12, 0, SCRIPT_ENDED);
    put_obj(hm, 3, 10, GameObj{}.parent(ARM).frame(0x45B8C).rel_x(10).rel_y(-16));
    hm.put32(RAM_TARGET_PLAYER, 0);
    hm.put8(ARMS_BYTE, GUN_FIRE);
    EXPECT_TRUE(declined_clean(call(GUN, G)));
}

TEST_F(ArmsBossArms, APlaceHolderFreesItselfAfterTenFrames) {
    constexpr uint32_t H = obj_addr(4, 2);
    put_obj(hm, 4, 2, GameObj{}.handler(ARMS_ARM_PLACE_HOLDER).timer(77));
    ASSERT_TRUE(call(ARMS_ARM_PLACE_HOLDER, H).done());
    EXPECT_EQ(obj(H).handler(), HOLDER_WAIT);
    EXPECT_EQ(obj(H).timer(), 10);

    // A waiting frame writes its own state back.
    hm.put32(H, 0);
    ASSERT_TRUE(call(HOLDER_WAIT, H).done());
    EXPECT_EQ(obj(H).handler(), HOLDER_WAIT);
    EXPECT_EQ(obj(H).timer(), 9);
    // 0x8000 comes out 0x7FFF, above 0 as a signed word: it waits.
    hm.put16(H + 6, 0x8000);
    ASSERT_TRUE(call(HOLDER_WAIT, H).done());
    EXPECT_FALSE(obj_is_free(hm, 4, 2));
    EXPECT_EQ(obj(H).timer(), 0x7FFF);
    hm.put16(H + 6, 10);

    const Lifecycle life = run_life(H, 20);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    EXPECT_EQ(life.frames.size(), 10u);
    EXPECT_TRUE(obj_is_free(hm, 4, 2));
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 8), nested_long_args({0x19A1BE, H}));
}

}  // namespace

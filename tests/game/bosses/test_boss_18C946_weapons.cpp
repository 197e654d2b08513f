// The re-forming boss's weapons and floor through their rows: the fan and
// second emitters with their budgets and the interval the game's loop never
// leaves, the burst gun's chain of states and volleys, the common end, and
// the tilted floor's perspective, row-select and priority tables with its
// rocking and its clearing.
#include <vector>

#include "game/bosses/scripted/fn_18E05C.h"
#include "game/bosses/scripted/fn_18EC06.h"
#include "game/core/hw.h"
#include "game/core/obj_script10.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/flow/flow_ram.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t P = obj_addr(2, 0);  // the boss
constexpr uint32_t E = obj_addr(3, 0);  // the object under test
constexpr uint32_t FAN = 0x18E05C, SECOND = 0x18E656;
constexpr uint32_t GUN_START = 0x18E708, GUN_WAIT = 0x18E718, GUN_VOLLEY = 0x18E750, GUN_PAUSE = 0x18E7B0,
                   GUN_LAST = 0x18E7CE;
constexpr uint32_t BULLET = 0x1A0000;

class Weapons : public ScriptBossTest {
protected:
    Weapons() {
        put_sound_commands(hm, {SOUND_DROP, SOUND_DROP + SOUND_ALT_SHIFT});
        // Rank byte 0x35 takes the fourth bonus: 768 + 7 x 15 = 873, three extra bullets.
        rom_bytes(hm, ROM_RANK_SPEED_BONUS, 16, [](uint32_t i) { return uint8_t(i == 3 ? 15 : 100 + i); });
        hm.put8(RAM_RANK_BYTE, 0x35);
    }
    void boss(int16_t phase = 2) {
        pool_all_free(hm);
        put_obj(hm, 2, 0, GameObj{}.handler(0x18CAB4).world_x(fixed(100, 0x1234)).world_y(fixed(60, 0x5678)));
        hm.put16(SB_PHASE, uint16_t(phase));
    }
    // An emitter of `interval` frames and `budget`, turning by `turn` a frame.
    void emitter(uint32_t state, int16_t interval, int16_t budget, int16_t turn = 0x0100) {
        GameObj o = GameObj{}.handler(state).timer(1).parent(P).param(BULLET).angle(0x2000).rel_x(5).rel_y(-3);
        o.speed(interval);
        o.put<uint16_t>(96, uint16_t(turn));
        o.put<uint16_t>(98, uint16_t(budget));
        put_obj(hm, 3, 0, o);
    }
    RowResult frame(uint32_t row, native_regs_t regs = entry_regs()) {
        regs.a[0] = E;
        return call_row(row, StackCall{}, regs);
    }
    native_regs_t after() const {
        native_regs_t regs = entry_regs();
        regs.a[0] = E;
        return returned_regs(StackCall{}, regs);
    }
    std::vector<uint32_t> params(uint32_t state) const {
        std::vector<uint32_t> out;
        for (const uint32_t a : live(9, 2, state)) out.push_back(obj(a).param());
        return out;
    }
};

// ---- emitters -----------------------------------------------------------------------

// Interval 3 and budget 7: shots with budget 4, 1 and then -2, which ends it.
TEST_F(Weapons, TheFanShootsEveryIntervalUntilItsBudgetIsSpent) {
    boss();
    emitter(FAN, 3, 7);
    const Lifecycle life = run_life(E, 12);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    const std::vector<uint32_t> want = {FAN, FAN, FAN, FAN, FAN, FAN, FAN, REFORM_WEAPONS_STATE_END, REFORM_WEAPONS_STATE_END};
    EXPECT_EQ(life.states(), want);
    EXPECT_EQ(params(BULLET), (std::vector<uint32_t>{0x20, 0x23, 0x26}));
    uint32_t sounds = 0;
    for (const LifecycleFrame& f : life.frames) sounds += uint32_t(played(f.result).size());
    EXPECT_EQ(sounds, 3u);
    EXPECT_EQ(life.frames[6].after.get<uint16_t>(98), 0xFFFE);
    EXPECT_EQ(life.frames[6].after.angle(), 0x2900);
    // Each shot from the boss's anchor plus the offsets.
    EXPECT_EQ(life.frames[0].after.world_pixel_x(), 105);
    EXPECT_EQ(life.frames[0].after.pixel_x(), 105);
    EXPECT_EQ(life.frames[0].after.world_pixel_y(), 57);
    EXPECT_EQ(life.frames[0].after.pixel_y(), 57);
    EXPECT_EQ(life.frames[0].after.timer(), 3);
    EXPECT_TRUE(writes_only(life.frames[1].result, {{E + 6, E + 7}}));

    // With group 9 full the shot goes into group 10.
    boss();
    emitter(FAN, 3, 7);
    fill_group(9);
    ASSERT_TRUE(frame(FAN).done());
    EXPECT_EQ(live(10, 1, BULLET), std::vector<uint32_t>{obj_addr(10, 0)});
    EXPECT_EQ(obj(obj_addr(10, 0)).param(), 0x20u);
}

// D0's low word is the interval alone, whatever the sign of either.
TEST_F(Weapons, TheFansRegistersHoldTheSweepsHighWordAndTheShotsAngle) {
    struct Case {
        int16_t interval, turn;
        uint32_t d0;
        uint16_t angle;
    } cases[] = {{3, -0x100, 0xFFFF0003, 0x1D00}, {-2, -0x100, 0x0000FFFE, 0x2200}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.interval);
        boss();
        emitter(FAN, k.interval, 7, k.turn);
        hm.put8(RAM_SND_ALT, k.interval < 0);  // one fan from the other sound set
        const RowResult r = frame(FAN);
        ASSERT_TRUE(r.done());
        native_regs_t want = after();
        want.d[0] = k.d0;
        want.d[1] = 0x20;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(obj(E).angle(), k.angle);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.interval < 0 ? 60 + 83 : 60)});
    }
}

// An interval of 0 fires again in the frame without spending the budget:
// while budget is left and the fight is on the game's loop never ends.
TEST_F(Weapons, AnIntervalOfZeroIsLeftToTheGameWhileItWouldNeverEnd) {
    struct Case {
        int16_t budget, phase;
        bool runs;
    } cases[] = {{5, 2, false}, {1, 3, false}, {5, 0, true}, {0, 2, true}, {-4, 2, true}};
    for (const uint32_t row : {FAN, SECOND}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << hex(row) << " " << k.budget << " " << k.phase);
            boss(k.phase);
            emitter(row, 0, k.budget);
            const RowResult r = frame(row);
            if (!k.runs) {
                EXPECT_TRUE(declined_clean(r));
                EXPECT_TRUE(r.sound_msgs.empty());
                continue;
            }
            ASSERT_TRUE(r.done());
            EXPECT_EQ(live(9, 2, row == FAN ? BULLET : 0x17FE40).size(), 1u);
            EXPECT_EQ(obj(E).handler(), REFORM_WEAPONS_STATE_END);
            EXPECT_EQ(obj(E).timer(), 2);
        }
    }
}

TEST_F(Weapons, TheBossesDefeatEndsAnEmitterWithBudgetLeft) {
    for (const uint32_t row : {FAN, SECOND}) {
        SCOPED_TRACE(hex(row));
        boss(0);
        emitter(row, 3, 100);
        ASSERT_TRUE(frame(row).done());
        EXPECT_EQ(obj(E).handler(), REFORM_WEAPONS_STATE_END);
        EXPECT_EQ(obj(E).get<uint16_t>(98), 97);
    }
}

TEST_F(Weapons, TheSecondEmitterShootsFromTheAnchorItself) {
    boss();
    emitter(SECOND, 4, 9);
    hm.put32(E + 20, 0x11112222);
    hm.put32(E + 24, 0x33334444);
    const RowResult r = frame(SECOND);
    ASSERT_TRUE(r.done());
    native_regs_t want = after();
    want.d[0] = (obj_addr(9, 0) & 0xFFFF0000) | 4;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(params(0x17FE40), std::vector<uint32_t>{0xE51C0000});
    EXPECT_TRUE(r.sound_msgs.empty());
    EXPECT_EQ(obj(E).world_pixel_x(), 100);
    EXPECT_EQ(obj(E).world_pixel_y(), 60);
    EXPECT_EQ(obj(E).x(), 0x11112222);
    EXPECT_EQ(obj(E).y(), 0x33334444);
    EXPECT_EQ(obj(E).angle(), 0x2000);
    EXPECT_EQ(obj(E).get<uint16_t>(98), 5);
    EXPECT_EQ(obj(E).timer(), 4);
    EXPECT_EQ(obj(E).handler(), SECOND);

    // With group 9 full the shot goes into group 10.
    boss();
    emitter(SECOND, 4, 9);
    fill_group(9);
    ASSERT_TRUE(frame(SECOND).done());
    EXPECT_EQ(live(10, 1, 0x17FE40), std::vector<uint32_t>{obj_addr(10, 0)});

    // No room: the failed spawn's high word.
    boss();
    emitter(SECOND, 4, 9);
    fill_group(9);
    fill_group(10);
    const RowResult f = frame(SECOND);
    ASSERT_TRUE(f.done());
    EXPECT_EQ(f.regs.d[0], 0xFFFF0004u);

    // Behind the gate it only counts down.
    boss();
    emitter(SECOND, 4, 9);
    hm.put16(E + 6, 3);
    const RowResult w = frame(SECOND);
    ASSERT_TRUE(w.done());
    EXPECT_EQ(obj(E).timer(), 2);
    EXPECT_TRUE(writes_only(w, {{E, E + 7}}));
    EXPECT_TRUE(same_regs(w.regs, after()));
}

// ---- burst gun ---------------------------------------------------------------------------

TEST_F(Weapons, TheBurstGunArmsItselfAndLoadsItsVolleys) {
    boss();
    put_obj(hm, 3, 0, GameObj{}.handler(GUN_START).timer(7).parent(P));
    ASSERT_TRUE(frame(GUN_START).done());
    EXPECT_EQ(obj(E).handler(), GUN_WAIT);
    EXPECT_EQ(obj(E).timer(), 20);
    for (const auto& [phase, next, wait] : {std::tuple{int16_t(2), GUN_VOLLEY, 4}, std::tuple{int16_t(0), REFORM_WEAPONS_STATE_END, 2}}) {
        SCOPED_TRACE(phase);
        boss(phase);
        put_obj(hm, 3, 0, GameObj{}.handler(GUN_WAIT).timer(1).parent(P));
        const RowResult r = frame(GUN_WAIT);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, after()));
        EXPECT_EQ(obj(E).get<uint16_t>(100), 4);
        EXPECT_EQ(obj(E).get<uint16_t>(98), 30);
        EXPECT_EQ(obj(E).get<uint16_t>(66), 873);
        EXPECT_EQ(obj(E).handler(), next);
        EXPECT_EQ(obj(E).timer(), wait);
    }
}

TEST_F(Weapons, AVolleyFansItsBulletsFromTheBudgetsLowByte) {
    struct Case {
        uint16_t spread;
        std::vector<uint32_t> angles;
        uint32_t d1;
    } cases[] = {
        {873, {0x7E, 0x98, 0xB2, 0xCC}, 0xE6},  // three extra: 80 / 3 = 26 apart
        {0x02FF, {0x7E, 0xA6, 0xCE}, 0xF6},     // two: 40 apart
        {0x00FF, {0x7E}, uint8_t(30 - 80)},     // none
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.spread);
        boss();
        GameObj o = GameObj{}.handler(GUN_VOLLEY).timer(1).parent(P).speed(int16_t(k.spread));
        o.put<uint16_t>(98, 30);
        put_obj(hm, 3, 0, o);
        const RowResult r = frame(GUN_VOLLEY);
        ASSERT_TRUE(r.done());
        std::vector<uint32_t> want;
        for (const uint32_t a : k.angles) want.push_back(0xF4FD0000 | a);
        EXPECT_EQ(params(0x184184), want);
        native_regs_t regs = after();
        regs.d[0] = obj_addr(9, uint32_t(k.angles.size() - 1));
        regs.d[1] = 0xF4FD0000 | k.d1;
        EXPECT_TRUE(same_regs(r.regs, regs));
        EXPECT_EQ(obj(E).world_pixel_x(), 100);
        EXPECT_EQ(obj(E).world_pixel_y(), 60);
        EXPECT_EQ(obj(E).get<uint16_t>(98), 26);
        EXPECT_EQ(obj(E).handler(), GUN_VOLLEY);
        EXPECT_EQ(obj(E).timer(), 4);
    }
    // With group 9 full the volley goes into group 10.
    for (const Case& k : {cases[1], cases[2]}) {
        SCOPED_TRACE(k.spread);
        boss();
        GameObj o = GameObj{}.handler(GUN_VOLLEY).timer(1).parent(P).speed(int16_t(k.spread));
        o.put<uint16_t>(98, 30);
        put_obj(hm, 3, 0, o);
        fill_group(9);
        ASSERT_TRUE(frame(GUN_VOLLEY).done());
        ASSERT_EQ(live(10, 1, 0x184184).size(), k.angles.size());
        EXPECT_EQ(obj(obj_addr(10, uint32_t(k.angles.size() - 1))).param(), 0xF4FD0000 | k.angles.back());
    }
}

// A budget of 6 fires once more (2 left) and once with 2 (-2) before the pause.
TEST_F(Weapons, TheLastVolleysOfABurstLeadToThePause) {
    boss();
    GameObj o = GameObj{}.handler(GUN_VOLLEY).timer(1).parent(P).speed(0x00FF);
    o.put<uint16_t>(98, 6);
    put_obj(hm, 3, 0, o);
    ASSERT_TRUE(frame(GUN_VOLLEY).done());
    EXPECT_EQ(obj(E).get<uint16_t>(98), 2);
    EXPECT_EQ(obj(E).handler(), GUN_VOLLEY);
    hm.put16(E + 6, 1);
    ASSERT_TRUE(frame(GUN_VOLLEY).done());
    EXPECT_EQ(obj(E).get<uint16_t>(98), 0xFFFE);
    EXPECT_EQ(obj(E).handler(), GUN_PAUSE);
    EXPECT_EQ(obj(E).timer(), 30);
    EXPECT_EQ(params(0x184184), (std::vector<uint32_t>{0xF4FD0000 | (6 + 96), 0xF4FD0000 | (2 + 96)}));
    // A budget of 4 is spent to exactly 0: the pause too.
    boss();
    o.put<uint16_t>(98, 4);
    put_obj(hm, 3, 0, o);
    ASSERT_TRUE(frame(GUN_VOLLEY).done());
    EXPECT_EQ(obj(E).get<uint16_t>(98), 0);
    EXPECT_EQ(obj(E).handler(), GUN_PAUSE);
    EXPECT_EQ(obj(E).timer(), 30);
    // The boss's defeat ends the gun after a volley with budget left.
    boss(0);
    o.put<uint16_t>(98, 30);
    put_obj(hm, 3, 0, o);
    ASSERT_TRUE(frame(GUN_VOLLEY).done());
    EXPECT_EQ(obj(E).handler(), REFORM_WEAPONS_STATE_END);
    EXPECT_EQ(obj(E).timer(), 2);
}

TEST_F(Weapons, AfterFourBurstsTheGunGivesTheBossItsNextAnimation) {
    struct Case {
        int16_t bursts, phase;
        uint32_t next;
        uint16_t wait;
        bool reloads;
    } cases[] = {
        {4, 2, GUN_VOLLEY, 4, true}, {2, 2, GUN_VOLLEY, 4, true}, {2, 0, REFORM_WEAPONS_STATE_END, 2, true},
        {1, 2, GUN_LAST, 20, false}, {0, 2, GUN_LAST, 20, false}, {INT16_MIN, 2, GUN_LAST, 20, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.bursts << " " << k.phase);
        boss(k.phase);
        GameObj o = GameObj{}.handler(GUN_PAUSE).timer(1).parent(P).speed(0x0123);
        o.put<uint16_t>(98, 0xFFFE);
        o.put<uint16_t>(100, uint16_t(k.bursts));
        put_obj(hm, 3, 0, o);
        ASSERT_TRUE(frame(GUN_PAUSE).done());
        EXPECT_EQ(obj(E).get<uint16_t>(100), uint16_t(k.bursts - 1));
        EXPECT_EQ(obj(E).get<uint16_t>(98), k.reloads ? 30 : 0xFFFE);
        EXPECT_EQ(obj(E).get<uint16_t>(66), k.reloads ? 873 : 0x0123);
        EXPECT_EQ(obj(E).handler(), k.next);
        EXPECT_EQ(obj(E).timer(), k.wait);
    }

    // The pause waits out its countdown first.
    boss();
    GameObj waiting = GameObj{}.handler(GUN_PAUSE).timer(2).parent(P);
    waiting.put<uint16_t>(100, 3);
    put_obj(hm, 3, 0, waiting);
    ASSERT_TRUE(frame(GUN_PAUSE).done());
    EXPECT_EQ(obj(E).handler(), GUN_PAUSE);
    EXPECT_EQ(obj(E).timer(), 1);
    EXPECT_EQ(obj(E).get<uint16_t>(100), 3);

    boss();
    hm.put32(P + 58, 0x11111111);
    hm.put32(P + 62, 0x22222222);
    put_obj(hm, 3, 0, GameObj{}.handler(GUN_LAST).timer(2).parent(P));
    ASSERT_TRUE(frame(GUN_LAST).done());
    EXPECT_EQ(obj(E).handler(), GUN_LAST);
    EXPECT_EQ(hm.ram32(P + 58), 0x11111111u);
    ASSERT_TRUE(frame(GUN_LAST).done());
    EXPECT_EQ(hm.ram32(P + 58), 0x18E954u);
    EXPECT_EQ(hm.ram32(P + 62), 0u);
    EXPECT_EQ(obj(E).handler(), REFORM_WEAPONS_STATE_END);
    EXPECT_EQ(obj(E).timer(), 2);
}

// Each gated state of the gun waits while its countdown less 1 is above 0 as
// a signed word: 2 and 0x8000 wait (0x7FFF), 1, 0 and 0x8001 run the work.
// Waiting, nothing but the countdown changes.
TEST_F(Weapons, TheGunsGatesWaitWhileTheCountLessOneIsAboveZero) {
    struct Gate {
        uint16_t timer;
        bool waits;
    } gates[] = {{2, true}, {0x8000, true}, {1, false}, {0, false}, {0x8001, false}};
    for (const uint32_t row : {GUN_WAIT, GUN_VOLLEY, GUN_PAUSE, GUN_LAST}) {
        for (const Gate& g : gates) {
            SCOPED_TRACE(testing::Message() << hex(row) << " " << hex(g.timer));
            boss();
            hm.put32(P + 58, 0x11111111);
            GameObj o = GameObj{}.handler(row).timer(g.timer).parent(P).speed(0x00FF);
            o.put<uint16_t>(98, 30);
            o.put<uint16_t>(100, 3);
            put_obj(hm, 3, 0, o);
            const RowResult r = frame(row);
            ASSERT_TRUE(r.done());
            if (g.waits) {
                EXPECT_TRUE(writes_only(r, {{E + 6, E + 7}}));
                EXPECT_EQ(obj(E).handler(), row);
                EXPECT_EQ(obj(E).timer(), uint16_t(g.timer - 1));
                EXPECT_TRUE(same_regs(r.regs, after()));
            } else {
                EXPECT_FALSE(writes_only(r, {{E, E + 7}}));
            }
        }
    }
}

TEST_F(Weapons, TheEndStateFreesTheObjectAfterItsCountdown) {
    boss();
    put_obj(hm, 3, 0, GameObj{}.handler(REFORM_WEAPONS_STATE_END).timer(2));
    RowResult r = frame(REFORM_WEAPONS_STATE_END);
    ASSERT_TRUE(r.done());
    EXPECT_FALSE(obj_is_free(hm, 3, 0));
    EXPECT_EQ(obj(E).timer(), 1);
    r = frame(REFORM_WEAPONS_STATE_END);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, after()));
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    EXPECT_EQ(hm.ram32(STACK_TOP - 8), E);  // the freed object, as the 68k passes it
}

// ---- the tilted floor ------------------------------------------------------------------------


struct Row {
    uint16_t word;
    uint8_t zoom;
};
// The perspective row of height h: zoom z = -40960 / (h + 160), or 0x6000
// when the quotient does not fit a word; g = z + 256; the row word is
// 34 x g x 64 / 50 (the product itself past a word) with its low six bits flipped.
Row persp_row(int16_t h) {
    int32_t z = 0x6000;
    const int32_t d = int16_t(h + 160);
    if (d != 0 && -40960 / d >= -32768 && -40960 / d <= 32767) z = -40960 / d;
    const int16_t g = int16_t(z + 256);
    const int32_t m = 34 * g * 64;
    const int32_t q = m / 50 >= -32768 && m / 50 <= 32767 ? m / 50 : m;
    return {uint16_t(uint16_t(q) ^ 0x3F), uint8_t(g)};
}

// The row-select field of line k away from the horizon.
uint16_t row_select(int32_t k, uint8_t tilt, bool flip) {
    if (k == 0) return 0;
    const bool upper = tilt & 0x80;
    const uint32_t e = uint32_t(upper ? 255 - tilt : tilt) >> 1;
    const int32_t s = uint16_t(sin_entry(e)) >> 8;
    const int32_t cv = sin_entry(e + 64);
    int32_t m = upper ? -k : k, cw = upper ? -cv : cv;
    if (flip) m = -m, cw = -cw;
    const int32_t d = int16_t(s * m + cw);
    const int32_t dividend = k << 14;
    int32_t q = dividend;
    if (d != 0 && dividend / d >= -32768 && dividend / d <= 32767) q = dividend / d;
    return uint16_t(q - m) & 0x1FF;
}

class Floor : public Weapons {
protected:
    // The floor at horizon i (playfield 3 scrolled to -i) with tilt byte b.
    void floor(uint8_t tilt, int16_t horizon, uint16_t rock = 0x4100, int16_t base_y = 120) {
        pool_all_free(hm);
        hm.put16(SB_PHASE, 2);
        GameObj o = GameObj{}.handler(REFORM_FLOOR_SELF).pixel_y(base_y).timer(0);
        o.put<uint16_t>(34, 0);
        o.put<uint16_t>(68, tilt);
        o.put<uint16_t>(72, rock);
        put_obj(hm, 3, 0, o);
        hm.put16(RAM_PF3_POS_Y, uint16_t(-horizon));
        for (uint32_t y = 0; y < 256; y++) {
            hm.put16(HW_LINE_ROWSEL_PF3 + 2 * y, 0xA5A5);
            hm.put16(HW_LINE_ROWSCROLL_PF3 + 2 * y, 0x7777);
            hm.put16(HW_LINE_ZOOM_PF3 + 2 * y, 0x6666);
            hm.put16(HW_LINE_PRIO_PF3 + 2 * y, uint16_t(0x1000 | (y & 1 ? 0x2000 : 0) | y));
        }
    }
    void rate(uint32_t index, uint32_t r) { hm.poke_rom32(REFORM_FLOOR_ROM_PERSPECTIVE_RATES + 8 * index, r); }
};

TEST_F(Floor, BelowTheHorizonTheFloorRunsInPerspectiveToTheScreensFoot) {
    floor(4, 100);
    rate(4, 0x00008000);  // half a unit of height a line
    rate(2, 0x00010000);
    const RowResult r = frame(REFORM_FLOOR_SELF);
    ASSERT_TRUE(r.done());
    for (uint32_t y = 0; y < 256; y++) {
        SCOPED_TRACE(y);
        const bool floor_line = y >= 100 && y <= 231;
        const Row row = persp_row(int16_t((y - 100) / 2));
        ASSERT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + 2 * y), floor_line ? row.word : 0x7777);
        ASSERT_EQ(hm.ram8(HW_LINE_ZOOM_PF3 + 2 * y), floor_line ? row.zoom : 0x66);
        ASSERT_EQ(hm.ram8(HW_LINE_ZOOM_PF3 + 2 * y + 1), 0x66);
        ASSERT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * y), floor_line ? (0xA400 | row_select(int32_t(y) - 100, 4, false)) : 0xA5A5);
        const uint16_t prio = uint16_t(0x1000 | (y & 1 ? 0x2000 : 0) | y);
        ASSERT_EQ(hm.ram16(HW_LINE_PRIO_PF3 + 2 * y), y > 231 ? prio : y > 100 ? (prio | 0x2000) : (prio & ~0x2000));
    }
    // The rock: the phase down a step; its cosine (0 at a quarter turn)
    // plus 0x4000 gives the tilt and lifts the playfield by 64.
    EXPECT_EQ(obj(E).get<uint16_t>(72), 0x4000);
    EXPECT_EQ(obj(E).get<uint16_t>(68), 0x0080);
    EXPECT_EQ(hm.ram16(RAM_PF3_POS_Y), 56);
    EXPECT_EQ(hm.ram16(RAM_PF3_SCROLL_Y), 56);
    EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), 132u << 16);
    EXPECT_EQ(hm.ram16(RAM_LINEFX_MODE), 2);
    EXPECT_EQ(obj(E).handler(), REFORM_FLOOR_SELF);
    native_regs_t want = after();
    want.d[0] = (want.d[0] & 0xFFFF0000) | 56;
    want.d[1] = hm.ram16(HW_LINE_PRIO_PF3);  // the priority leaves' last word, over the 160 of the rows
    want.a[1] = 0x027E40;
    // The leaves count D7 down past their last line, D6.
    want.d[6] &= 0xFFFF0000;
    want.d[7] |= 0xFFFF;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(Floor, TheHorizonAndTiltChooseWhichLinesAreWritten) {
    struct Case {
        const char* what;
        uint8_t tilt;
        int16_t horizon;
        uint32_t rate_index;
        std::vector<uint32_t> rows;  // lines the perspective writes, in order
        std::vector<uint32_t> selects;
    } cases[] = {
        {"upper half, tilt 0x80: rate 127", 0x80, 50, 127, {}, {}},
        {"horizon 0, lower half: every line", 0x10, 0, 0x10, {}, {}},
        {"horizon 0, upper half: line 0 only", 0xF0, 0, 0x0F, {0}, {0}},
        {"horizon past the screen: down to 231, selects its own line", 0x02, 240, 2, {}, {240}},
    };
    for (Case& k : cases) {
        if (k.rows.empty() && k.tilt & 0x80)
            for (int32_t y = k.horizon; y >= 0; y--) k.rows.push_back(uint32_t(y));
        if (k.rows.empty() && k.horizon <= 231)
            for (int32_t y = k.horizon; y <= 231; y++) k.rows.push_back(uint32_t(y));
        if (k.rows.empty())
            for (int32_t y = k.horizon; y >= 231; y--) k.rows.push_back(uint32_t(y));
        if (k.selects.empty()) k.selects = k.rows;
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        floor(k.tilt, k.horizon);
        for (uint32_t i = 0; i < 128; i++) rate(i, 0x00020000 + 0x1000 * i);
        ASSERT_TRUE(frame(REFORM_FLOOR_SELF).done());
        const uint32_t rt = 0x00020000 + 0x1000 * k.rate_index;
        std::vector<bool> row_line(256), sel_line(256);
        for (uint32_t n = 0; n < k.rows.size(); n++) {
            const uint32_t y = k.rows[n];
            row_line[y] = true;
            const Row row = persp_row(int16_t((rt * n) >> 16));
            EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + 2 * y), row.word) << y;
            EXPECT_EQ(hm.ram8(HW_LINE_ZOOM_PF3 + 2 * y), row.zoom) << y;
        }
        for (uint32_t n = 0; n < k.selects.size(); n++) {
            const uint32_t y = k.selects[n];
            sel_line[y] = true;
            EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * y), 0xA400 | row_select(int32_t(n), k.tilt, false)) << y;
        }
        for (uint32_t y = 0; y < 256; y++) {
            if (!row_line[y]) {
                EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + 2 * y), 0x7777) << y;
            }
            if (!sel_line[y]) {
                EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * y), 0xA5A5) << y;
            }
        }
    }
}

TEST_F(Floor, AboveTheHorizonThePrioritiesAreTheOtherWayRound) {
    floor(0xC0, 100);
    ASSERT_TRUE(frame(REFORM_FLOOR_SELF).done());
    for (uint32_t y = 0; y <= 231; y++) {
        const uint16_t prio = uint16_t(0x1000 | (y & 1 ? 0x2000 : 0) | y);
        ASSERT_EQ(hm.ram16(HW_LINE_PRIO_PF3 + 2 * y), y > 100 ? (prio & ~0x2000) : (prio | 0x2000)) << y;
    }
}

// A divisor of 0, or a quotient past a word, leaves the dividend (k << 14)
// in place of the quotient. Sine high byte 1 and cosine -4 make the divisor k - 4.
TEST_F(Floor, ARowSelectWithoutAQuotientKeepsTheDividend) {
    floor(4, 100);
    hm.poke_rom16(0x27E40 + 2 * 2, 0x0100);
    hm.poke_rom16(0x27E40 + 2 * (2 + 64), 0xFFFC);
    ASSERT_TRUE(frame(REFORM_FLOOR_SELF).done());
    const struct {
        uint32_t k;
        uint16_t rowsel;
    } lines[] = {
        {4, uint16_t(0x0000 - 4) & 0x1FF},         // no division
        {7, uint16_t(0xC000 - 7) & 0x1FF},         // 0x1C000 / 3 does not fit a word
        {10, uint16_t(0x28000 / 6 - 10) & 0x1FF},  // fits
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.k);
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * (100 + l.k)), 0xA400 | l.rowsel);
    }
}

// The flip word alone decides; the offset word after it does not flip.
TEST_F(Floor, AFlippedScreenMirrorsTheRowSelectionAndTheTablesFollowTheOffset) {
    for (const bool flip : {true, false}) {
        SCOPED_TRACE(flip);
        floor(0x24, 20);
        hm.put16(RAM_FLIP_SCREEN, flip ? 1 : 0);
        hm.put16(RAM_LINE_OFFSET, 0x0010);
        rate(0x24, 0x00004000);
        ASSERT_TRUE(frame(REFORM_FLOOR_SELF).done());
        for (uint32_t y = 20; y <= 231; y++) {
            const uint32_t at = 2 * y + 0x10;
            const uint16_t was = at / 2 < 256 ? 0xA5A5 : 0;
            ASSERT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + at), (was & 0xFE00) | row_select(int32_t(y) - 20, 0x24, flip)) << y;
            ASSERT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + at), persp_row(int16_t(((y - 20) * 0x4000) >> 16)).word) << y;
        }
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * 19 + 0x10), 0xA5A5);
    }
}

// A height of -160 has no quotient: that line keeps the fallback zoom 0x6000,
// and the lines either side divide as usual.
TEST_F(Floor, ALineAtHeightMinus160KeepsTheFallbackZoom) {
    for (const uint32_t step : {0xFF600000u, 0xFF610000u}) {
        SCOPED_TRACE(hex(step));
        floor(0x08, 0);
        rate(0x08, step);  // -160 (or -159) a line: line 1 is at that height
        ASSERT_TRUE(frame(REFORM_FLOOR_SELF).done());
        for (uint32_t y = 0; y <= 2; y++) {
            const Row row = persp_row(int16_t(int32_t(step) >> 16) * int16_t(y));
            EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + 2 * y), row.word) << y;
            EXPECT_EQ(hm.ram8(HW_LINE_ZOOM_PF3 + 2 * y), row.zoom) << y;
        }
        // 0x6000 + 256 at -160; -40960 / 1 does not fit a word either at -159.
        EXPECT_EQ(hm.ram8(HW_LINE_ZOOM_PF3 + 2), 0x00);
    }
}

// The rock runs down a step a frame from wherever it stands: the tilt and
// the playfield's height follow the cosine of the phase's high byte. On the
// frame it runs down they still follow: at the phase's low end the cosine's
// peak makes the sum 0x8000, which shifts down as a negative word, and a
// phase read negative takes its angle from the whole high byte.
TEST_F(Floor, TheRockStepsDownEachFrameAndTheTiltAndHeightFollowIt) {
    floor(4, 100, 0x5A37, -77);
    for (uint16_t w = 0x5937; w > 0x5637; w = uint16_t(w - 256)) {
        SCOPED_TRACE(hex(w));
        ASSERT_TRUE(frame(REFORM_FLOOR_SELF).done());
        const int16_t f = int16_t(sin_entry(((w >> 8) & 0xFF) + 64) + 0x4000);
        EXPECT_EQ(obj(E).get<uint16_t>(72), w);
        EXPECT_EQ(obj(E).get<uint16_t>(68), uint16_t(f >> 7));
        EXPECT_EQ(hm.ram16(RAM_PF3_POS_Y), uint16_t(-77 - (f >> 8)));
        EXPECT_EQ(hm.ram16(RAM_PF3_SCROLL_Y), uint16_t(-77 - (f >> 8)));
        EXPECT_EQ(obj(E).handler(), REFORM_FLOOR_SELF);
    }
    ASSERT_EQ(sin_entry(64), 0x4000);
    struct Case {
        uint16_t rock;
        uint16_t tilt;
        int16_t y;
    } cases[] = {
        {0x0180, 0xFF00, -77 + 128},
        {0x9A37, uint16_t(int16_t(sin_entry(0x99 + 64) + 0x4000) >> 7),
         int16_t(-77 - (int16_t(sin_entry(0x99 + 64) + 0x4000) >> 8))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.rock));
        floor(4, 100, k.rock, -77);
        ASSERT_TRUE(frame(REFORM_FLOOR_SELF).done());
        EXPECT_EQ(obj(E).get<uint16_t>(68), k.tilt);
        EXPECT_EQ(hm.ram16(RAM_PF3_POS_Y), uint16_t(k.y));
        EXPECT_EQ(obj(E).handler(), REFORM_FLOOR_STATE_CLEAR);
    }
}

TEST_F(Floor, WhenTheRockingHasRunDownTheFloorIsClearedThreeFramesLater) {
    struct Case {
        uint16_t rock;
        bool ends;
    } cases[] = {{0x0201, false}, {0x0200, true}, {0x0100, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.rock));
        floor(4, 100, k.rock);
        ASSERT_TRUE(frame(REFORM_FLOOR_SELF).done());
        EXPECT_EQ(obj(E).handler(), k.ends ? REFORM_FLOOR_STATE_CLEAR : REFORM_FLOOR_SELF);
        EXPECT_EQ(obj(E).get<uint16_t>(34), k.ends ? 0xFFFF : 0);
        EXPECT_EQ(obj(E).timer(), k.ends ? 4 : 0);
    }

    // The clear: two rectangles of playfield RAM from their ROM headers.
    hm.poke_rom_bytes(0x072CE4, {2, 3});
    hm.poke_rom_bytes(0x072D28, {1, 2});
    for (uint32_t a = HW_PF3; a < HW_PF4; a += 2) hm.put16(a, 0x5A5A);
    const Lifecycle life = run_life(E, 6);
    EXPECT_EQ(life.states(), (std::vector<uint32_t>{REFORM_FLOOR_STATE_CLEAR, REFORM_FLOOR_STATE_CLEAR, REFORM_FLOOR_STATE_CLEAR, REFORM_FLOOR_STATE_CLEAR}));
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    for (uint32_t a = HW_PF3; a < HW_PF4; a += 4) {
        const uint32_t off = a - HW_PF3;
        const bool first = off < 0x100 && (off % 128) < 12;
        const bool second = a >= 0x612C00 && a < 0x612C08;
        ASSERT_EQ(hm.ram32(a), first || second ? 0u : 0x5A5A5A5Au) << hex(a);
    }
    // A count of 0x8000 comes out 0x7FFF, above 0 as a signed word: it waits.
    put_obj(hm, 3, 0, GameObj{}.handler(REFORM_FLOOR_STATE_CLEAR).timer(0x8000));
    hm.put16(HW_PF3, 0x5A5A);
    const RowResult r = frame(REFORM_FLOOR_STATE_CLEAR);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {{E + 6, E + 7}}));
    EXPECT_EQ(obj(E).timer(), 0x7FFF);
}

TEST_F(Weapons, TheWeaponsAndTheFloorAreRowsOfTheProgramsTable) {
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_fn_18E05C, 12, true));
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_fn_18EC06, 12, true));
}

}  // namespace

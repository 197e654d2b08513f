// The steering states of the movement-script boss through their rows: the
// timer tests of the three kinds, every state's expiry, the hit-point checks
// that cut a pattern short, the registers a steering frame leaves and the
// speed ramps.
#include <map>
#include <string>
#include <vector>

#include "game/core/boss_blocks.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t TX = 80, TY = 82, TS = 84, SPEED88 = 86;
constexpr uint32_t FINAL = 0x129D80;

constexpr uint32_t STATES[] = {
    0x1292A8, 0x1292BE, 0x1292F4, 0x129338, 0x12937E, 0x1293FA, 0x129444, 0x129470, 0x12949E, 0x1294CC, 0x129500,
    0x12952E, 0x12958A, 0x1295BE, 0x129614, 0x129642, 0x129674, 0x1296A2, 0x1296D0, 0x1296FE, 0x129768, 0x1297B2,
    0x1297DE, 0x12980C, 0x12983A, 0x12986E, 0x12989C, 0x1298D6, 0x129926, 0x129954, 0x129986, 0x1299B4, 0x1299E8,
    0x129A16, 0x129A44, 0x129A8E, 0x129ABA, 0x129AE8, 0x129B16, 0x129B4A, 0x129B78, 0x129BB2,
};

class MoveBoss : public BossTest {
protected:
    static constexpr uint32_t MAIN = obj_addr(3, 1);
    MoveBoss() {
        put_sound_commands(hm, {SOUND_BOSS_ALERT, SOUND_BOSS_ALERT + SOUND_ALT_SHIFT});
        put_obj(hm, 3, 1, GameObj{}.handler(0x129444).parent(HEAD));
        block().main_obj(MAIN).write(hm);
    }
    // The main object in a state with its steering fields.
    void state(uint32_t s, uint16_t timer, int16_t tx, int16_t ty, int8_t ts, uint16_t speed88 = 0,
               uint16_t heading = 0) const {
        put_obj(hm, 3, 1, GameObj{}.handler(s).parent(HEAD).timer(timer).angle(heading).speed(0x77));
        hm.put16(MAIN + TX, uint16_t(tx));
        hm.put16(MAIN + TY, uint16_t(ty));
        hm.put8(MAIN + TS, uint8_t(ts));
        hm.put16(MAIN + SPEED88, speed88);
    }
    // A row with A0 = the main object from a plain JSR; the registers it left.
    RowResult run(uint32_t row, native_regs_t* out = nullptr) {
        native_regs_t in = entry_regs();
        in.a[0] = MAIN;
        const RowResult r = call_row(row, StackCall{}, in);
        if (r.done()) {
            EXPECT_EQ(r.regs.a[7], returned_regs(StackCall{}, in).a[7]) << hex(row);
            if (out) *out = r.regs;
        }
        return r;
    }
    int16_t target_x() const { return int16_t(hm.ram16(MAIN + TX)); }
    int16_t target_y() const { return int16_t(hm.ram16(MAIN + TY)); }
    int8_t target_speed() const { return int8_t(hm.ram8(MAIN + TS)); }
};

// ---- rows -----------------------------------------------------------------------------------------

TEST(MoveBossRows, FortyTwoRegisterFormRowsOfSubsystemTenComparingD0D1A0A1) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    ASSERT_EQ(std::size(STATES), 42u);
    for (const uint32_t a : STATES) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 10u) << hex(a);
        EXPECT_EQ(std::string(it->desc), "Fn " + hex(a) + " auto");
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(a);
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++) {
            const bool compared = m == 0 || m == 1 || m == 8 || m == 9;
            EXPECT_EQ(it->mask[m], compared ? 0xFFFFFFFFu : 0u) << hex(a) << " mask " << m;
        }
    }
}

// ---- timers ---------------------------------------------------------------------------------------

// The wait expires on a word that was 0; the set-up and the first three
// steering states when the word after the decrement is 0 or less; the rest
// when the word before it was 1 or less, both signed. Until then each state
// writes its own address back into +0.
TEST_F(MoveBoss, EachStateCountsItsTimerWithItsOwnTest) {
    struct Case {
        uint32_t state;
        uint16_t before;
        bool expires;
    } cases[] = {
        {0x1292A8, 0, true},       {0x1292A8, 1, false},      {0x1292A8, 0xFFFF, false},
        {0x1292BE, 1, true},       {0x1292BE, 2, false},      {0x1292BE, 0x8000, false}, {0x1292BE, 0x8001, true},
        {0x1292F4, 1, true},       {0x1292F4, 2, false},      {0x129338, 0, true},       {0x129338, 0x8000, false},
        {0x12937E, 1, true},       {0x12937E, 2, false},
        {0x1293FA, 1, true},       {0x1293FA, 2, false},      {0x1293FA, 0x8000, true},  {0x1293FA, 0x7FFF, false},
        {0x129642, 1, true},       {0x129A16, 0xFFFF, true},  {0x129BB2, 2, false},      {0x129BB2, 0x8000, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state) + " " + std::to_string(k.before));
        state(k.state, k.before, 200, 100, 0);
        stale_state(MAIN);  // a state that goes on names itself again
        block().anchor_x(fix(200)).anchor_y(fix(100)).hp(fix(3000)).write(hm);
        ASSERT_TRUE(run(k.state).done());
        if (k.expires) {
            const std::map<uint32_t, uint32_t> next = {
                {0x1292A8, 0x1292BE}, {0x1292BE, 0x1292F4}, {0x1292F4, 0x129338}, {0x129338, 0x12937E},
                {0x12937E, 0x129338}, {0x1293FA, 0x129444}, {0x129642, 0x129674}, {0x129A16, 0x129A44},
                {0x129BB2, 0x129C02}};
            EXPECT_EQ(obj(MAIN).handler(), next.at(k.state));
            continue;
        }
        EXPECT_EQ(obj(MAIN).handler(), k.state);
        EXPECT_EQ(obj(MAIN).timer(), uint16_t(k.before - 1));
    }
}

TEST_F(MoveBoss, TheWaitEnteredWithNLastsNPlusOneFrames) {
    state(0x1292A8, 3, 0, 0, 0);
    int frames = 0;
    while (obj(MAIN).handler() == 0x1292A8u && frames < 10) {
        ASSERT_TRUE(run(0x1292A8).done());
        frames++;
    }
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(obj(MAIN).timer(), 10);
    EXPECT_EQ(obj(MAIN).handler(), 0x1292BEu);
}

// ---- expiry ---------------------------------------------------------------------------------------

// Every state's writes with the hit points high: from command bytes all clear
// and all set, so that a bit set or cleared shows and a bit left alone stays.
TEST_F(MoveBoss, EachStateWritesItsBitsTargetModeAndTimerAndInstallsTheNext) {
    constexpr int KEEP = -999;
    struct Case {
        uint32_t state;
        uint8_t c0_set, c0_clear, c1_set, c1_clear;
        int tx, ty, ts, mode;
        uint16_t timer;
        uint32_t next;
    } cases[] = {
        {0x1292A8, 0, 0, 0, 0, KEEP, KEEP, KEEP, KEEP, 10, 0x1292BE},
        {0x1292BE, 0, 0, 0, 0, 200, 100, 3, KEEP, 260, 0x1292F4},
        {0x1292F4, 0, 0, 0, 0, KEEP, KEEP, 0, KEEP, 60, 0x129338},
        {0x129338, 0xB0, 0, 0, 0, KEEP, KEEP, 2, 0, 200, 0x12937E},
        {0x12937E, 0, 0xB0, 0, 0, KEEP, KEEP, 0, KEEP, 60, 0x129338},
        {0x1293FA, 0, 0, 0, 0, 210, 120, 3, 3, 40, 0x129444},
        {0x129444, 0, 0, 0, 0, KEEP, KEEP, 0, KEEP, 30, 0x129470},
        {0x129470, 0x08, 0, 0, 0, KEEP, KEEP, KEEP, KEEP, 20, 0x12949E},
        {0x12949E, 0x04, 0, 0, 0, KEEP, KEEP, KEEP, KEEP, 80, 0x1294CC},
        {0x1294CC, 0x90, 0, 0, 0, KEEP, KEEP, KEEP, KEEP, 300, 0x129500},
        {0x129500, 0, 0x04, 0, 0, KEEP, KEEP, KEEP, KEEP, 60, 0x12952E},
        {0x12952E, 0, 0x98, 0, 0, 200, 120, 3, 7, 60, 0x12958A},
        {0x12958A, 0x10, 0, 0x40, 0, KEEP, KEEP, KEEP, KEEP, 500, 0x1295BE},
        {0x1295BE, 0, 0x10, 0, 0x40, 250, 120, 8, 5, 80, 0x129614},
        {0x129614, 0, 0, 0x04, 0, KEEP, KEEP, KEEP, KEEP, 1, 0x129642},
        {0x129642, 0, 0, 0, 0x04, KEEP, KEEP, 0, KEEP, 100, 0x129674},
        {0x129674, 0x08, 0, 0, 0, KEEP, KEEP, KEEP, KEEP, 20, 0x1296A2},
        {0x1296A2, 0x02, 0, 0, 0, KEEP, KEEP, KEEP, KEEP, 40, 0x1296D0},
        {0x1296D0, 0, 0x08, 0, 0, KEEP, KEEP, KEEP, KEEP, 160, 0x1296FE},
        {0x1296FE, 0, 0, 0, 0, 210, 120, 3, 3, 40, 0x129444},
        {0x129768, 0, 0, 0, 0, 210, 120, 3, 3, 40, 0x1297B2},
        {0x1297B2, 0, 0, 0, 0, KEEP, KEEP, 0, KEEP, 30, 0x1297DE},
        {0x1297DE, 0x08, 0, 0, 0, KEEP, KEEP, KEEP, KEEP, 20, 0x12980C},
        {0x12980C, 0x04, 0, 0, 0, KEEP, KEEP, KEEP, KEEP, 80, 0x12983A},
        {0x12983A, 0x90, 0, 0, 0, KEEP, KEEP, KEEP, KEEP, 300, 0x12986E},
        {0x12986E, 0, 0x04, 0, 0, KEEP, KEEP, KEEP, KEEP, 50, 0x12989C},
        {0x12989C, 0, 0x98, 0, 0, KEEP, KEEP, KEEP, KEEP, 60, 0x1298D6},
        {0x1298D6, 0, 0, 0, 0, 240, 110, 2, 8, 60, 0x129926},
        {0x129926, 0, 0, 0x20, 0, KEEP, KEEP, KEEP, KEEP, 90, 0x129954},
        {0x129954, 0, 0, 0x08, 0, KEEP, KEEP, 0, KEEP, 180, 0x129986},
        {0x129986, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 20, 0x1299B4},
        {0x1299B4, 0, 0, 0x90, 0, KEEP, KEEP, KEEP, KEEP, 20, 0x1299E8},
        {0x1299E8, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 20, 0x129A16},
        {0x129A16, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 80, 0x129A44},
        {0x129A44, 0, 0, 0, 0, 240, 120, 3, 4, 40, 0x129A8E},
        {0x129A8E, 0, 0, 0, 0, KEEP, KEEP, 0, KEEP, 30, 0x129ABA},
        {0x129ABA, 0x08, 0, 0, 0, KEEP, KEEP, KEEP, KEEP, 20, 0x129AE8},
        {0x129AE8, 0x04, 0, 0, 0, KEEP, KEEP, KEEP, KEEP, 80, 0x129B16},
        {0x129B16, 0x90, 0, 0, 0, KEEP, KEEP, KEEP, KEEP, 300, 0x129B4A},
        {0x129B4A, 0, 0x04, 0, 0, KEEP, KEEP, KEEP, KEEP, 50, 0x129B78},
        {0x129B78, 0, 0x98, 0, 0, KEEP, KEEP, KEEP, KEEP, 60, 0x129BB2},
        {0x129BB2, 0, 0, 0, 0, 240, 110, 2, 8, 60, 0x129C02},
    };
    ASSERT_EQ(std::size(cases), std::size(STATES));
    for (const Case& k : cases) {
        for (const uint8_t before : {uint8_t(0), uint8_t(0xFF)}) {
            SCOPED_TRACE(hex(k.state) + " cmd " + hex(before));
            state(k.state, 0, 0x111, 0x122, 0x33, 0x0440, 0x4080);
            block().anchor_x(fix(200)).anchor_y(fix(100)).hp(fix(3000)).cmd0(before).cmd1(before).cmd2(0x5A).cmd3(0xA5)
                .mode(0x5A).no_hit(0xFF).target_player(PLAYER_RECS[0]).write(hm);
            hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
            const RowResult r = run(k.state);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(obj(MAIN).handler(), k.next);
            EXPECT_EQ(obj(MAIN).timer(), k.timer);
            const HandBossBlock b = block();
            EXPECT_EQ(b.cmd0(), before ? uint8_t(~k.c0_clear) : k.c0_set);
            EXPECT_EQ(b.cmd1(), before ? uint8_t(~k.c1_clear) : k.c1_set);
            EXPECT_EQ(b.cmd2(), 0x5A);
            EXPECT_EQ(b.cmd3(), 0xA5);
            EXPECT_EQ(target_x(), k.tx == KEEP ? 0x111 : k.tx);
            EXPECT_EQ(target_y(), k.ty == KEEP ? 0x122 : k.ty);
            EXPECT_EQ(target_speed(), k.ts == KEEP ? 0x33 : k.ts);
            EXPECT_EQ(b.mode(), k.mode == KEEP ? 0x5A : k.mode);
            const bool opens = k.state == 0x1292F4, aims = k.state == 0x1298D6 || k.state == 0x129BB2;
            EXPECT_EQ(b.no_hit(), opens ? 0 : 0xFF);
            EXPECT_EQ(played(r), opens ? std::vector<uint8_t>{SOUND_BOSS_ALERT} : std::vector<uint8_t>{});
            EXPECT_EQ(b.target_player(), aims ? PLAYER_RECS[1] : PLAYER_RECS[0]);
            if (k.state == 0x1292BE) {
                EXPECT_EQ(obj(MAIN).angle(), 0x8000);
                EXPECT_EQ(obj(MAIN).speed(), 0);
                EXPECT_EQ(hm.ram16(MAIN + SPEED88), 0);
            } else if (k.state == 0x1292A8) {
                EXPECT_EQ(obj(MAIN).angle(), 0x4080);
                EXPECT_EQ(obj(MAIN).speed(), 0x77);
                EXPECT_EQ(hm.ram16(MAIN + SPEED88), 0x0440);
            }
        }
    }
}

// The hit-point word is signed and compared with 1400, 1000 and 500: below a
// mark the boss skips ahead with one sound 19 per mark passed, all in one
// frame, and lands on the same leg with every command byte clear.
TEST_F(MoveBoss, TheHitPointChecksCutThePatternShortOnePlayOfSound19PerMarkPassed) {
    struct Case {
        uint32_t state;
        int32_t hp;
        uint32_t next;
        size_t plays;  // 0: the state's own continuation
    } cases[] = {
        {0x12937E, fix(1400), 0x129338, 0},         {0x12937E, fix(1400) - 1, 0x1293FA, 1}, {0x12937E, fix(1000), 0x1293FA, 1},
        {0x12937E, fix(999), 0x129768, 2},          {0x12937E, fix(500), 0x129768, 2},      {0x12937E, fix(499), FINAL, 3},
        {0x12937E, -1, FINAL, 3},                   {0x12937E, fix(1400) + 0xFFFF, 0x129338, 0},
        {0x1293FA, fix(1000), 0x129444, 0},         {0x1293FA, fix(999), 0x129768, 1},      {0x1293FA, fix(499), FINAL, 2},
        {0x12952E, fix(999) + 0xFFFF, 0x129768, 1}, {0x1295BE, fix(-3000), FINAL, 2},       {0x1296FE, fix(700), 0x129768, 1},
        {0x129768, fix(500), 0x1297B2, 0},          {0x129768, fix(499), FINAL, 1},         {0x1298D6, fix(499), FINAL, 1},
        {0x129A44, fix(100), FINAL, 1},             {0x129BB2, fix(499) + 0xFFFF, FINAL, 1}, {0x129BB2, fix(500), 0x129C02, 0},
    };
    for (const Case& k : cases) {
        for (const bool alt : {false, true}) {
            SCOPED_TRACE(hex(k.state) + " hp " + hex(uint32_t(k.hp)) + (alt ? " alt" : ""));
            state(k.state, 0, 0x111, 0x122, 0x33);
            block().anchor_x(fix(200)).anchor_y(fix(100)).hp(k.hp).cmd0(0xFF).cmd1(0xFF).cmd2(0xFF).cmd3(0xFF)
                .mode(0x5A).target_player(PLAYER_RECS[0]).write(hm);
            hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
            hm.put8(RAM_SND_ALT, alt ? 1 : 0);
            const RowResult r = run(k.state);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(played(r), std::vector<uint8_t>(k.plays, alt ? 102 : 19));
            EXPECT_EQ(obj(MAIN).handler(), k.next);
            // The exits come first: a cut leg's target player stays as it was.
            const bool aims = k.plays == 0 && (k.state == 0x1298D6 || k.state == 0x129BB2);
            EXPECT_EQ(block().target_player(), aims ? PLAYER_RECS[1] : PLAYER_RECS[0]);
            if (k.plays == 0) {
                EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0) & 0x00FFFFFF, 0x00FFFFFFu);
                if (k.state == 0x12937E) {
                    EXPECT_EQ(obj(MAIN).timer(), 60);
                }
                continue;
            }
            EXPECT_EQ(obj(MAIN).timer(), 60);
            EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0), 0u);
            EXPECT_EQ(target_x(), 250);
            EXPECT_EQ(target_y(), 120);
            EXPECT_EQ(target_speed(), 6);
            EXPECT_EQ(block().mode(), 0x5A);
        }
    }
}

// ---- steering -------------------------------------------------------------------------------------

// Every state but the wait and the set-up steers: a steering frame leaves
// the heading byte in D0's low word, the two steps in D1 and D2 and the sine
// table in A3; the wait and the set-up leave all.
TEST_F(MoveBoss, ASteeringFrameLeavesTheMovesValuesInTheRegisters) {
    for (const uint32_t s : STATES) {
        SCOPED_TRACE(hex(s));
        // From (200, 100) the point (300, 100) lies at byte angle 0: the heading 0x30 turns to 0x2E.
        state(s, 50, 300, 100, 3, 0x0280, 0x3001);
        block().anchor_x(fix(200)).anchor_y(fix(100) + 0x8000).hp(fix(3000)).write(hm);
        native_regs_t got;
        ASSERT_TRUE(run(s, &got).done());
        native_regs_t in = entry_regs();
        in.a[0] = MAIN;
        native_regs_t want = returned_regs(StackCall{}, in);
        if (s == 0x1292A8 || s == 0x1292BE) {
            EXPECT_TRUE(same_regs(got, want));
            EXPECT_EQ(block().anchor_x(), fix(200));
            continue;
        }
        const int32_t x_step = 2 * sin_entry(0x2E + 64), y_step = 2 * sin_entry(0x2E);
        // The heading byte in D0's low word; its upper word is the routine's own.
        want.d[0] = (got.d[0] & 0xFFFF0000) | 0x2E;
        want.d[1] = uint32_t(x_step);
        want.d[2] = uint32_t(y_step);
        want.a[3] = 0x27E40;
        EXPECT_TRUE(same_regs(got, want));
        EXPECT_EQ(obj(MAIN).angle(), 0x2E01);
        EXPECT_EQ(hm.ram16(MAIN + SPEED88), 0x02A0);
        EXPECT_EQ(obj(MAIN).speed(), 2);
        EXPECT_EQ(block().anchor_x(), fix(200) + x_step);
        EXPECT_EQ(block().anchor_y(), fix(100) + 0x8000 + y_step);
        EXPECT_EQ(obj(MAIN).x(), block().anchor_x());
        EXPECT_EQ(obj(MAIN).y(), block().anchor_y());
    }
}

// The frame's steering runs before the timer: an expiry's new point and
// speed steer only from the next frame.
TEST_F(MoveBoss, AnExpirysNewLegSteersFromTheNextFrame) {
    for (const uint32_t s : {0x1293FA, 0x1295BE, 0x129A44}) {
        SCOPED_TRACE(hex(s));
        // The old leg: (300, 100) at angle 0, speed 0; the new ones lie down and to the right, faster.
        state(s, 1, 300, 100, 0, 0x0280, 0x1001);
        block().anchor_x(fix(200)).anchor_y(fix(100)).hp(fix(3000)).write(hm);
        ASSERT_TRUE(run(s).done());
        ASSERT_NE(obj(MAIN).handler(), s);
        EXPECT_EQ(obj(MAIN).angle(), 0x0E01);
        EXPECT_EQ(hm.ram16(MAIN + SPEED88), 0x0270);
        EXPECT_EQ(block().anchor_x(), fix(200) + 2 * sin_entry(0x0E + 64));
    }
}

// The speed word rises by 32 and falls by 16 a frame until its high byte is
// the target speed, so the fraction carries into the next ramp.
TEST_F(MoveBoss, TheSpeedRampsUpIn24FramesToThreeAndDownIn113FramesToTheFraction0xF0) {
    struct Case {
        uint16_t from;
        int8_t target;
        int frames;
        uint16_t to;
    } cases[] = {{0x0000, 3, 24, 0x0300}, {0x0800, 0, 113, 0x00F0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frames);
        state(0x129444, 1000, 200, 100, k.target, k.from);
        block().anchor_x(fix(200)).anchor_y(fix(100)).write(hm);
        int frames = 0;
        for (uint16_t last = k.from; frames < 200; frames++) {
            ASSERT_TRUE(run(0x129444).done());
            if (hm.ram16(MAIN + SPEED88) == last) break;
            last = hm.ram16(MAIN + SPEED88);
        }
        EXPECT_EQ(frames, k.frames);
        EXPECT_EQ(hm.ram16(MAIN + SPEED88), k.to);
        EXPECT_EQ(obj(MAIN).speed(), k.target);
    }
}

}  // namespace

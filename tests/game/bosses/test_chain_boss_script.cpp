// The chain boss's late movement-script states through their rows: each
// state's expiry, the hit-point gate into the final pattern, the timer test,
// the steering frame, the speed ramps, and the
// final loop run frame by frame.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/core/sounds.h"

#include "tests/game/bosses/chain_boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t MIDDLE_LOOP = 0x1297B2, FINAL = 0x129D80, LOOP_START = 0x129DC0;

constexpr uint32_t STATES[] = {
    0x129C02, 0x129C30, 0x129C62, 0x129C90, 0x129CC4, 0x129CF2, 0x129D20, 0x129D80, 0x129DC0, 0x129E0C,
    0x129E3E, 0x129E66, 0x129EA6, 0x129EDE, 0x129F0C, 0x129F3A, 0x129F68, 0x129F96, 0x129FC4, 0x129FF2,
    0x12A020, 0x12A04E, 0x12A07C, 0x12A0AA, 0x12A0D8, 0x12A106, 0x12A13A, 0x12A18E, 0x12A1CC, 0x12A1FA,
};

class ChainScript : public ChainBossTest {
protected:
    ChainScript() { leg(0x129C02, 50, 240, 110, 2); }
    // The script object in a state with its leg's fields.
    void leg(uint32_t s, uint16_t timer, int16_t tx, int16_t ty, int8_t ts, uint16_t speed88 = 0,
             uint16_t heading = 0) const {
        put_obj(hm, 3, 1, GameObj{}.handler(s).parent(HEAD).timer(timer).angle(heading).speed(0x77));
        hm.put16(SCRIPT + CB_TX, uint16_t(tx));
        hm.put16(SCRIPT + CB_TY, uint16_t(ty));
        hm.put8(SCRIPT + CB_TS, uint8_t(ts));
        hm.put16(SCRIPT + CB_SPEED88, speed88);
    }
    RowResult frame(uint32_t row) { return step(row, SCRIPT); }
    int16_t target_x() const { return int16_t(hm.ram16(SCRIPT + CB_TX)); }
    int16_t target_y() const { return int16_t(hm.ram16(SCRIPT + CB_TY)); }
    int8_t target_speed() const { return int8_t(hm.ram8(SCRIPT + CB_TS)); }
};

// ---- rows -----------------------------------------------------------------------------------------

TEST(ChainBossRows, ThirtyThreeRegisterFormRowsOfSubsystemTenComparingD0D1A0A1) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    std::vector<uint32_t> rows(std::begin(STATES), std::end(STATES));
    rows.insert(rows.end(), {0x12A290, 0x12A606, 0x12A666});
    ASSERT_EQ(rows.size(), 33u);
    for (const uint32_t a : rows) {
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

// ---- expiry ---------------------------------------------------------------------------------------

// Every state's writes with the hit points high, from attack bytes all clear
// and all set, so that a bit set or cleared shows and a bit left alone stays.
TEST_F(ChainScript, EachStateWritesItsBitsLegModeAndTimerAndInstallsTheNext) {
    constexpr int KEEP = -999;
    struct Case {
        uint32_t state;
        uint8_t c0_set, c0_clear, c1_set, c1_clear;
        int tx, ty, ts, mode;
        uint16_t timer;
        uint32_t next;
    } cases[] = {
        {0x129C02, 0, 0, 0x20, 0, KEEP, KEEP, KEEP, KEEP, 90, 0x129C30},
        {0x129C30, 0, 0, 0x08, 0, KEEP, KEEP, 0, KEEP, 180, 0x129C62},
        {0x129C62, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 20, 0x129C90},
        {0x129C90, 0, 0, 0x90, 0, KEEP, KEEP, KEEP, KEEP, 20, 0x129CC4},
        {0x129CC4, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 20, 0x129CF2},
        {0x129CF2, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 80, 0x129D20},
        {0x129D20, 0, 0, 0, 0, 210, 120, 3, 3, 40, MIDDLE_LOOP},
        {0x129D80, 0, 0, 0, 0, 220, 120, 2, 1, 80, 0x129DC0},
        {0x129DC0, 0, 0, 0x04, 0, KEEP, KEEP, KEEP, KEEP, 1, 0x129E0C},
        {0x129E0C, 0, 0, 0, 0x04, KEEP, KEEP, 0, KEEP, 180, 0x129E3E},
        {0x129E3E, 0, 0, 0, 0, KEEP, KEEP, KEEP, KEEP, 60, 0x129E66},
        {0x129E66, 0, 0, 0, 0, 220, 140, 4, 6, 60, 0x129EA6},
        {0x129EA6, 0x30, 0, 0, 0, KEEP, KEEP, 0, KEEP, 400, 0x129EDE},
        {0x129EDE, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 16, 0x129F0C},
        {0x129F0C, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 16, 0x129F3A},
        {0x129F3A, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 120, 0x129F68},
        {0x129F68, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 16, 0x129F96},
        {0x129F96, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 16, 0x129FC4},
        {0x129FC4, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 120, 0x129FF2},
        {0x129FF2, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 16, 0x12A020},
        {0x12A020, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 16, 0x12A04E},
        {0x12A04E, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 120, 0x12A07C},
        {0x12A07C, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 16, 0x12A0AA},
        {0x12A0AA, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 16, 0x12A0D8},
        {0x12A0D8, 0, 0, 0x80, 0, KEEP, KEEP, KEEP, KEEP, 120, 0x12A106},
        {0x12A106, 0, 0xD0, 0, 0, KEEP, KEEP, KEEP, KEEP, 60, 0x12A13A},
        {0x12A13A, 0, 0, 0, 0, 200, 110, 3, 2, 100, 0x12A18E},
        {0x12A18E, 0xC0, 0, 0x02, 0, KEEP, KEEP, 0, KEEP, 100, 0x12A1CC},
        {0x12A1CC, 0, 0, 0x40, 0, KEEP, KEEP, KEEP, KEEP, 300, 0x12A1FA},
        {0x12A1FA, 0, 0xC0, 0, 0x40, 220, 120, 2, 1, 80, 0x129DC0},
    };
    ASSERT_EQ(std::size(cases), std::size(STATES));
    for (const Case& k : cases) {
        for (const uint8_t before : {uint8_t(0), uint8_t(0xFF)}) {
            SCOPED_TRACE(hex(k.state) + " cmd " + hex(before));
            leg(k.state, 1, 0x111, 0x122, 0x33, 0x0440, 0x4080);
            block().anchor_x(fix(200)).anchor_y(fix(100)).hp(fix(500)).cmd0(before).cmd1(before).cmd2(0x5A).cmd3(0xA5)
                .mode(0x5A).target_player(PLAYER_RECS[0]).write(hm);
            const RowResult r = frame(k.state);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(obj(SCRIPT).handler(), k.next);
            EXPECT_EQ(obj(SCRIPT).timer(), k.timer);
            const HandBossBlock b = block();
            EXPECT_EQ(b.cmd0(), before ? uint8_t(~k.c0_clear) : k.c0_set);
            EXPECT_EQ(b.cmd1(), before ? uint8_t(~k.c1_clear) : k.c1_set);
            EXPECT_EQ(b.cmd2(), 0x5A);
            EXPECT_EQ(b.cmd3(), 0xA5);
            EXPECT_EQ(target_x(), k.tx == KEEP ? 0x111 : k.tx);
            EXPECT_EQ(target_y(), k.ty == KEEP ? 0x122 : k.ty);
            EXPECT_EQ(target_speed(), k.ts == KEEP ? 0x33 : k.ts);
            EXPECT_EQ(b.mode(), k.mode == KEEP ? 0x5A : k.mode);
            EXPECT_EQ(b.target_player(), PLAYER_RECS[0]);
            // 0x12A13A always plays 58; 0x129DC0 only while cmd1 bit 0x02 is up.
            const bool sound = k.state == 0x12A13A || (k.state == 0x129DC0 && before);
            EXPECT_EQ(played(r), sound ? std::vector<uint8_t>{SOUND_RELEASE} : std::vector<uint8_t>{});
        }
    }
}

// The loop's first state plays 58 at its expiry only while cmd1 bit 0x02 is
// up, and raises 0x04 after the test, whatever else cmd1 holds.
TEST_F(ChainScript, TheLoopStartPlays58OnlyWhileCmd1Holds0x02) {
    struct Case {
        uint8_t cmd1;
        bool plays;
        uint8_t alt = 0;
    } cases[] = {{0x02, true}, {0xFD, false}, {0x01, false}, {0x06, true}, {0x02, true, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.cmd1) + (k.alt ? " alt" : ""));
        leg(LOOP_START, 1, 220, 120, 2);
        block().anchor_x(fix(200)).anchor_y(fix(100)).cmd1(k.cmd1).write(hm);
        hm.put8(RAM_SND_ALT, k.alt);
        const RowResult r = frame(LOOP_START);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), k.plays ? std::vector<uint8_t>{uint8_t(k.alt ? 141 : 58)} : std::vector<uint8_t>{});
        EXPECT_EQ(block().cmd1(), k.cmd1 | 0x04);
    }
}

// The gate compares the signed hit-point word with 500: below it the boss
// enters the final pattern with sound 19 (102 in the other set) and every
// attack byte clear, on the leg toward (250, 120) at speed 6.
TEST_F(ChainScript, TheGateLoopsBackAt500AndEntersTheFinalPatternBelowIt) {
    struct Case {
        int32_t hp;
        bool final;
    } cases[] = {{fix(500), false}, {fix(30000), false}, {fix(499) + 0xFFFF, true}, {fix(499), true},
                 {0, true},         {-1, true},          {fix(-20000), true}};
    for (const Case& k : cases) {
        for (const bool alt : {false, true}) {
            SCOPED_TRACE(hex(uint32_t(k.hp)) + (alt ? " alt" : ""));
            leg(0x129D20, 1, 0x111, 0x122, 0x33);
            block().anchor_x(fix(200)).anchor_y(fix(100)).hp(k.hp).cmd0(0xFF).cmd1(0xFF).cmd2(0xFF).cmd3(0xFF)
                .mode(0x5A).write(hm);
            hm.put8(RAM_SND_ALT, alt ? 1 : 0);
            const RowResult r = frame(0x129D20);
            ASSERT_TRUE(r.done());
            if (!k.final) {
                EXPECT_TRUE(played(r).empty());
                EXPECT_EQ(obj(SCRIPT).handler(), MIDDLE_LOOP);
                EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0), 0xFFFFFFFFu);
                continue;
            }
            EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 102 : 19)});
            EXPECT_EQ(obj(SCRIPT).handler(), FINAL);
            EXPECT_EQ(obj(SCRIPT).timer(), 60);
            EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0), 0u);
            EXPECT_EQ(target_x(), 250);
            EXPECT_EQ(target_y(), 120);
            EXPECT_EQ(target_speed(), 6);
            EXPECT_EQ(block().mode(), 0x5A) << "the final entry leaves the pose";
        }
    }
}

// A state expires on the frame its word was 1 or less before the decrement,
// signed: 0 and the negative words too.
TEST_F(ChainScript, AStateExpiresWhenItsTimerWasOneOrLessSigned) {
    struct Case {
        uint32_t state;
        uint16_t before;
        bool expires;
    } cases[] = {{0x129C02, 1, true},      {0x129C02, 2, false},    {0x129C02, 0, true},
                 {0x129D80, 0x8000, true}, {0x129D80, 0x7FFF, false}, {0x12A1FA, 0xFFFF, true},
                 {0x129E0C, 2, false},     {0x129DC0, 1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state) + " " + std::to_string(k.before));
        leg(k.state, k.before, 200, 100, 0);
        block().anchor_x(fix(200)).anchor_y(fix(100)).hp(fix(3000)).cmd0(0).cmd1(0).write(hm);
        ASSERT_TRUE(frame(k.state).done());
        if (k.expires) {
            const std::map<uint32_t, uint32_t> next = {
                {0x129C02, 0x129C30}, {0x129D80, 0x129DC0}, {0x12A1FA, 0x129DC0}, {0x129DC0, 0x129E0C}};
            EXPECT_EQ(obj(SCRIPT).handler(), next.at(k.state));
            continue;
        }
        EXPECT_EQ(obj(SCRIPT).handler(), k.state);
        EXPECT_EQ(obj(SCRIPT).timer(), uint16_t(k.before - 1));
        EXPECT_EQ(block().cmd1(), 0);
    }
}

// ---- steering -------------------------------------------------------------------------------------

// A frame turns the heading by at most 2 toward the target point, eases the
// speed and moves the anchor. A target straight behind (difference 128)
// turns by -2.
TEST_F(ChainScript, AFrameTurnsByAtMostTwoAndMovesTheAnchor) {
    struct Case {
        int16_t tx, ty;
        uint16_t heading;
        uint16_t turned;
    } cases[] = {
        {300, 100, 0x3001, 0x2E01},  // target at angle 0: -2
        {100, 100, 0x0000, 0xFE00},  // at 128, straight behind: -2
        {200, 200, 0x3F00, 0x4000},  // at 64, one short: +1
        {200, 200, 0x3000, 0x3200},  // at 64: +2
        {300, 100, 0x0000, 0x0000},  // on course
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.heading));
        leg(0x129E3E, 50, k.tx, k.ty, 3, 0x0280, k.heading);
        block().anchor_x(fix(200)).anchor_y(fix(100) + 0x8000).write(hm);
        const uint8_t h = uint8_t(k.turned >> 8);
        const int32_t x_step = 2 * sin_entry(uint8_t(h + 64)), y_step = 2 * sin_entry(h);
        ASSERT_TRUE(run(0x129E3E, SCRIPT).done());
        EXPECT_EQ(obj(SCRIPT).angle(), k.turned);
        EXPECT_EQ(hm.ram16(SCRIPT + CB_SPEED88), 0x02A0);
        EXPECT_EQ(obj(SCRIPT).speed(), 2);
        EXPECT_EQ(block().anchor_x(), fix(200) + x_step);
        EXPECT_EQ(block().anchor_y(), fix(100) + 0x8000 + y_step);
        EXPECT_EQ(obj(SCRIPT).x(), block().anchor_x());
        EXPECT_EQ(obj(SCRIPT).y(), block().anchor_y());
    }
    // Every state of the script steers the same way.
    const int32_t x_step = 2 * sin_entry(0x2E + 64), y_step = 2 * sin_entry(0x2E);
    for (const uint32_t s : STATES) {
        SCOPED_TRACE(hex(s));
        leg(s, 50, 300, 100, 3, 0x0280, 0x3001);
        block().anchor_x(fix(200)).anchor_y(fix(100) + 0x8000).write(hm);
        ASSERT_TRUE(run(s, SCRIPT).done());
        EXPECT_EQ(obj(SCRIPT).angle(), 0x2E01);
        EXPECT_EQ(hm.ram16(SCRIPT + CB_SPEED88), 0x02A0);
        EXPECT_EQ(block().anchor_x(), fix(200) + x_step);
        EXPECT_EQ(block().anchor_y(), fix(100) + 0x8000 + y_step);
    }
}

// Expiry actions take effect from the next frame: the expiring frame still
// steers by the old point and speed.
TEST_F(ChainScript, AnExpirysNewLegSteersFromTheNextFrame) {
    for (const uint32_t s : {0x129D20, 0x129E66, 0x12A13A, 0x12A1FA}) {
        SCOPED_TRACE(hex(s));
        // The old leg: (300, 100) at angle 0, speed 0; every new one lies elsewhere, faster.
        leg(s, 1, 300, 100, 0, 0x0280, 0x1001);
        block().anchor_x(fix(200)).anchor_y(fix(100)).hp(fix(3000)).write(hm);
        ASSERT_TRUE(frame(s).done());
        ASSERT_NE(obj(SCRIPT).handler(), s);
        EXPECT_EQ(obj(SCRIPT).angle(), 0x0E01);
        EXPECT_EQ(hm.ram16(SCRIPT + CB_SPEED88), 0x0270);
        EXPECT_EQ(block().anchor_x(), fix(200) + 2 * sin_entry(0x0E + 64));
    }
}

// The speed word rises by 0x20 and falls by 0x10 a frame until its high byte
// is the target: 0 to 3 in 24 frames exactly, 3.0 toward 2 stops after one
// step at 0x02F0, and a negative target ramps through zero.
TEST_F(ChainScript, TheSpeedRampStopsAtTheFirstWordWhoseHighByteIsTheTarget) {
    struct Case {
        uint16_t from;
        int8_t target;
        int frames;
        uint16_t to;
    } cases[] = {{0x0000, 3, 24, 0x0300}, {0x0300, 2, 1, 0x02F0}, {0x0100, -1, 17, 0xFFF0}, {0x0200, 2, 0, 0x0200}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.from) + " to " + std::to_string(k.target));
        leg(0x129E3E, 1000, 200, 100, k.target, k.from);
        block().anchor_x(fix(200)).anchor_y(fix(100)).write(hm);
        int frames = 0;
        for (uint16_t last = k.from; frames < 200; frames++) {
            ASSERT_TRUE(frame(0x129E3E).done());
            if (hm.ram16(SCRIPT + CB_SPEED88) == last) break;
            last = hm.ram16(SCRIPT + CB_SPEED88);
        }
        EXPECT_EQ(frames, k.frames);
        EXPECT_EQ(hm.ram16(SCRIPT + CB_SPEED88), k.to);
        EXPECT_EQ(obj(SCRIPT).speed(), k.target);
    }
}

// ---- the final loop -------------------------------------------------------------------------------

// From the final pattern's entry the loop runs with no exit. One pass is
// 1,949 frames; the first pass plays no sound at 0x129DC0's expiry, every
// later one plays 58 there (0x12A18E raises cmd1 0x02 and nothing drops it);
// cmd1 0x04 is up for exactly one frame a pass.
TEST_F(ChainScript, TheFinalLoopLasts1949FramesAndPlays58AtTheLoopStartFromTheSecondPassOn) {
    leg(FINAL, 60, 250, 120, 6);
    block().anchor_x(fix(200)).anchor_y(fix(100)).hp(fix(100)).cmd0(0).cmd1(0).cmd2(0).cmd3(0).write(hm);
    std::vector<int> loop_starts, sound_58_at, scale_frames;
    int turret_shots = 0;
    uint32_t prev = FINAL;
    for (int f = 0; f < 60 + 3 * 1949 + 10; f++) {
        const uint32_t s = obj(SCRIPT).handler();
        if (s == LOOP_START && prev != LOOP_START) loop_starts.push_back(f);
        prev = s;
        const RowResult r = frame(s);
        ASSERT_TRUE(r.done()) << hex(s);
        for (const uint8_t p : played(r))
            if (p == 58 && s == LOOP_START) sound_58_at.push_back(f);
        if (block().cmd1() & 0x04) scale_frames.push_back(f);
        if (block().cmd1() & 0x80) {
            turret_shots++;
            hm.put8(RAM_HAND_BOSS.cmd1, block().cmd1() & 0x7F);  // the turret takes its bit
        }
    }
    ASSERT_EQ(loop_starts.size(), 4u);
    EXPECT_EQ(loop_starts[0], 60);
    for (size_t i = 1; i < loop_starts.size(); i++) EXPECT_EQ(loop_starts[i] - loop_starts[i - 1], 1949);
    EXPECT_EQ(sound_58_at, (std::vector<int>{loop_starts[1] + 79, loop_starts[2] + 79}));
    ASSERT_EQ(scale_frames.size(), 3u);
    EXPECT_EQ(scale_frames[0], loop_starts[0] + 79);
    EXPECT_EQ(turret_shots, 3 * 12);
}

}  // namespace

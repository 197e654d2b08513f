// The hovering boss's motion controller through its register-form rows: the
// descent, the bounces inside the box with the walls mirroring the target
// heading, the charge, the second phase's roaming and its rank-timed cycle
// of attack bits, where a timer that comes out 0 skips its state.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_11CCAA.h"
#include "game/core/obj_common.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/game/objects/group_rows.h"

namespace {

using namespace tq_test;

constexpr uint32_t WAIT = 0x11CCAA, DESCEND = 0x11CCB8, BOUNCE = 0x11CD0E, CHARGE = 0x11CD8C;
constexpr uint32_t AFTER_CHARGE = 0x11CDD8, SECOND_PHASE = 0x11CDF8, ROAM = 0x11CE6E, CYCLE_1 = 0x11CEEE;
constexpr uint32_t CYCLE_2 = 0x11CF18, CYCLE_3 = 0x11CF34, CYCLE_4 = 0x11CF56, CYCLE_5 = 0x11CF80;

TEST(HoveringBossRows, TwelveControllerRowsOfSubsystemTen) {
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_fn_11CCAA, 10, true));
    std::vector<uint32_t> addrs;
    for (size_t i = 0; i < tq_rows_fn_11CCAA.row_count; i++) {
        addrs.push_back(tq_rows_fn_11CCAA.rows[i].addr);
        EXPECT_EQ(std::string(tq_rows_fn_11CCAA.rows[i].desc), "Fn " + hex(addrs.back()) + " auto");
    }
    EXPECT_EQ(addrs, (std::vector<uint32_t>{WAIT, DESCEND, BOUNCE, CHARGE, AFTER_CHARGE, SECOND_PHASE, ROAM, CYCLE_1,
                                            CYCLE_2, CYCLE_3, CYCLE_4, CYCLE_5}));
}

class Hover : public BossTest {
protected:
    static constexpr uint32_t MAIN = obj_addr(3, 1);
    Hover() {
        put_sound_commands(hm, {SOUND_BOSS_ALERT, SOUND_BOSS_ALERT + SOUND_ALT_SHIFT});
        hm.put16(RAM_RANK_WORD, 128);
        players_in_play({});
    }
    native_regs_t in = entry_regs();
    RowResult run(uint32_t row, native_regs_t* want = nullptr) {
        stale_state(MAIN);
        return run_reg_row(row, MAIN, in, want);
    }
    void controller(uint32_t state, GameObj o) { put_obj(hm, 3, 1, o.handler(state).parent(HEAD)); }
    GameObj main_obj() const { return obj(MAIN); }
    uint16_t w58() const { return hm.ram16(MAIN + 58); }
    uint16_t w60() const { return hm.ram16(MAIN + 60); }
    // The anchor at a pixel position with a fraction, and the controller on it.
    void anchor_at(int16_t x, int16_t y) const { block().anchor_x(fix(x) + 0x2000).anchor_y(fix(y) + 0x6000).write(hm); }
};

// ---- first phase ----------------------------------------------------------------------------------

TEST_F(Hover, TheWaitRunsOutIntoTheDescent) {
    for (uint16_t t : {3, 1, 0}) {
        SCOPED_TRACE(t);
        controller(WAIT, GameObj{}.timer(t));
        native_regs_t want;
        const RowResult r = run(WAIT, &want);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(main_obj().timer(), uint16_t(t - 1));
        EXPECT_EQ(main_obj().handler(), t == 3 ? WAIT : DESCEND);
    }
}

TEST_F(Hover, TheDescentComesInUntilPixelY112ThenOpensTheBossAndStartsBouncing) {
    struct Case {
        int32_t y;
        uint8_t alt;
        bool in_view;
    } cases[] = {{fix(113) + 0xC000, 0, false}, {fix(113), 0, true}, {fix(113), 1, true}, {fix(40), 0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(uint32_t(k.y)));
        controller(DESCEND, GameObj{}.angle(0x1234).speed(2).timer(9));
        block().anchor_x(fix(300)).anchor_y(k.y).no_hit(0xFF).cmd0(0x01).write(hm);
        hm.put8(RAM_SND_ALT, k.alt);
        native_regs_t want;
        const RowResult r = run(DESCEND, &want);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(block().anchor_x(), fix(300) - 0x4000);
        EXPECT_EQ(block().anchor_y(), k.y - 0xC000);
        const GameObj g = main_obj();
        if (!k.in_view) {
            EXPECT_EQ(block().no_hit(), 0xFF);
            EXPECT_TRUE(played(r).empty());
            EXPECT_EQ(g.handler(), DESCEND);
            continue;
        }
        EXPECT_EQ(block().no_hit(), 0);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.alt ? 102 : 19)});
        EXPECT_EQ(w58(), 0xBC00);
        EXPECT_EQ(g.angle(), 0xBC00);
        EXPECT_EQ(g.timer(), 240);
        EXPECT_EQ(block().cmd0(), 0x05);
        EXPECT_EQ(g.speed(), 6);
        EXPECT_EQ(g.handler(), BOUNCE);
    }
}

// The heading closes on the target heading 0x200 a frame; the anchor moves
// by the heading's high byte at the speed.
TEST_F(Hover, ABounceFrameTurnsTowardTheTargetHeadingAndCarriesTheAnchor) {
    struct Case {
        uint16_t heading, target, turned;
    } cases[] = {{0x1000, 0x1100, 0x1200}, {0x1000, 0x0F00, 0x0E00}, {0x1000, 0x1000, 0x1000}, {0x7000, 0x9000, 0x7200}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.heading) + " to " + hex(k.target));
        controller(BOUNCE, GameObj{}.angle(k.heading).speed(6).timer(100).pos_x(int32_t(uint32_t(k.target) << 16)));
        anchor_at(220, 130);
        block().cmd0(0x04).write(hm);
        native_regs_t want;
        const RowResult r = run(BOUNCE, &want);
        ASSERT_TRUE(r.done());
        const uint8_t h = uint8_t(k.turned >> 8);
        const int32_t dx = 6 * sin_entry(h + 64u), dy = 6 * sin_entry(h);
        EXPECT_EQ(main_obj().angle(), k.turned);
        EXPECT_EQ(block().anchor_x(), fix(220) + 0x2000 + dx);
        EXPECT_EQ(block().anchor_y(), fix(130) + 0x6000 + dy);
        EXPECT_EQ(main_obj().x(), block().anchor_x());
        EXPECT_EQ(w58(), k.target) << "inside the box nothing is mirrored";
        EXPECT_EQ(main_obj().timer(), 99);
        EXPECT_EQ(block().cmd0(), 0x04);
        want.d[0] = h;
        want.d[1] = uint32_t(dx);
        want.d[2] = uint32_t(dy);
        want.a[3] = ROM_SINE;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// A wall mirrors the target heading only while it points into that wall;
// outside the box on both axes it is mirrored twice.
TEST_F(Hover, TheBoxWallsMirrorTheTargetHeadingOnlyTowardTheWallReached) {
    struct Case {
        int16_t x, y;
        uint16_t target, after;
    } cases[] = {
        {200, 120, 0x9000, 0x9000}, {181, 120, 0x9000, 0x9000}, {180, 120, 0x9000, 0xF000}, {180, 120, 0x1000, 0x1000},
        {259, 120, 0x1000, 0x1000}, {260, 120, 0x1000, 0x7000}, {260, 120, 0x9000, 0x9000}, {89, 120, 0x9000, 0xF000},
        {200, 89, 0xC000, 0xC000},  {200, 88, 0xC000, 0x4000}, {200, 88, 0x4000, 0x4000}, {200, 172, 0x4000, 0x4000},
        {200, 173, 0x4000, 0xC000}, {200, 173, 0xC000, 0xC000}, {180, 88, 0xA000, 0x2000}, {260, 173, 0x2000, 0xA000},
        {200, 88, 0x0001, 0x0001},  {200, 173, 0xFFFF, 0xFFFF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y) + " " + hex(k.target));
        // Speed 0 and the heading on the target: the anchor stays where the walls are tested.
        controller(BOUNCE, GameObj{}.angle(k.target).speed(0).timer(100).pos_x(int32_t(uint32_t(k.target) << 16)));
        anchor_at(k.x, k.y);
        ASSERT_TRUE(run(BOUNCE).done());
        EXPECT_EQ(w58(), k.after);
    }
}

TEST_F(Hover, TheBounceGunsStopWithSixtyFramesLeftAndTheTriggerStartsTheSecondPhase) {
    for (const uint16_t t : {61, 60}) {
        controller(BOUNCE, GameObj{}.angle(0x8000).timer(t).pos_x(int32_t(0x80000000)));
        anchor_at(220, 130);
        block().cmd0(0x05).write(hm);
        ASSERT_TRUE(run(BOUNCE).done());
        EXPECT_EQ(block().cmd0(), t == 61 ? 0x05 : 0x01) << t;
    }
    struct Case {
        uint8_t trigger;
        uint32_t next;
    } cases[] = {{54, BOUNCE}, {55, SECOND_PHASE}, {0x80, BOUNCE}, {0x7F, SECOND_PHASE}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.trigger));
        controller(BOUNCE, GameObj{}.angle(0x8000).speed(6).timer(100).pos_x(int32_t(0x80000000)));
        anchor_at(220, 130);
        hm.put8(RAM_HOVER_PHASE_TRIGGER, k.trigger);
        native_regs_t want;
        const RowResult r = run(BOUNCE, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(main_obj().handler(), k.next);
        if (k.next == SECOND_PHASE) {
            EXPECT_EQ(main_obj().timer(), 120);
            EXPECT_EQ(block().anchor_x(), fix(220) + 0x2000) << "no move on the switch";
            EXPECT_TRUE(same_regs(r.regs, want));
        }
    }
}

// At the bounces' end it aims at (250, 128), fast when a player in play
// stands less than 130 pixels left of it, and charges.
TEST_F(Hover, TheBouncesEndInAChargeAimedAt250_128) {
    struct Case {
        std::vector<uint32_t> list;
        int16_t speed;
        uint32_t a1;
    } cases[] = {
        {{}, 3, RAM_PLAYERS_IN_PLAY},
        {{PLAYER_RECS[0]}, 3, RAM_PLAYERS_IN_PLAY + 4},
        {{PLAYER_RECS[0], PLAYER_RECS[1]}, 8, RAM_PLAYERS_IN_PLAY + 8},
        {{PLAYER_RECS[1], PLAYER_RECS[0]}, 8, RAM_PLAYERS_IN_PLAY + 4},
    };
    // Player 1 at x 60 (190 < 200 with the reach), player 2 at x 200.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.list.size());
        uint32_t at = RAM_PLAYERS_IN_PLAY;
        for (uint32_t p : k.list) hm.put32(at, p), at += 4;
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, uint16_t(k.list.size()));
        // The heading first turns toward the target heading 0x1234, and the
        // charge keeps the heading it had as the bounces' next target.
        controller(BOUNCE, GameObj{}.angle(0x7A55).speed(0).timer(1).pos_x(int32_t(0x12340000)));
        anchor_at(200, 100);
        native_regs_t want;
        const RowResult r = run(BOUNCE, &want);
        ASSERT_TRUE(r.done());
        const uint8_t a = angle_of(50, 28);
        const GameObj g = main_obj();
        EXPECT_EQ(w58(), 0x7855);
        EXPECT_EQ(g.speed(), k.speed);
        EXPECT_EQ(g.angle(), uint16_t(a << 8 | 0x55)) << "only the high byte is aimed";
        EXPECT_EQ(g.timer(), 150);
        EXPECT_EQ(g.handler(), CHARGE);
        // The move at speed 0 left D1 = D2 = 0; the aim's dy went into D1's low word.
        want.d[0] = a;
        want.d[1] = 28;
        want.d[2] = 0;
        want.a[1] = k.a1;
        want.a[3] = ROM_SINE;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(Hover, APlayerExactly130PixelsLeftMakesTheChargeFast) {
    // The reach is a signed compare: a player far left of the screen is not near.
    for (const int16_t px : {70, 69, -200}) {
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(px).pixel_y(150));
        players_in_play({PLAYER_RECS[0]});
        controller(BOUNCE, GameObj{}.angle(0x7A00).speed(0).timer(1).pos_x(int32_t(0x7A000000)));
        anchor_at(200, 100);
        ASSERT_TRUE(run(BOUNCE).done());
        EXPECT_EQ(main_obj().speed(), px == 70 ? 8 : 3) << px;
    }
}

TEST_F(Hover, TheChargeDeclinesForAPlayerListLongerThanTwo) {
    players_in_play({PLAYER_RECS[0], PLAYER_RECS[1], PLAYER_RECS[0]});
    controller(BOUNCE, GameObj{}.angle(0x7A00).timer(1).pos_x(int32_t(0x7A000000)));
    anchor_at(200, 100);
    EXPECT_TRUE(declined_clean(run(BOUNCE)));
    controller(BOUNCE, GameObj{}.angle(0x7A00).timer(5).pos_x(int32_t(0x7A000000)));
    EXPECT_TRUE(run(BOUNCE).done()) << "only the charge reads the list";
}

TEST_F(Hover, TheChargeSetsItsGunsLateMovesUpToX280AndPausesWhenItRunsOut) {
    struct Case {
        uint16_t timer;
        int16_t x;
        uint8_t cmd0;
        bool moves;
        uint32_t next;
    } cases[] = {
        {111, 200, 0x00, true, CHARGE}, {110, 279, 0x40, true, CHARGE}, {91, 280, 0x40, false, CHARGE},
        {90, 200, 0x50, true, CHARGE},  {1, 300, 0x40, false, AFTER_CHARGE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timer);
        controller(CHARGE, GameObj{}.angle(0x2000).speed(8).timer(k.timer).pixel_x(k.x).pixel_y(100));
        anchor_at(k.x, 100);
        block().cmd0(0).write(hm);
        native_regs_t want;
        const RowResult r = run(CHARGE, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(block().cmd0(), k.cmd0);
        const int32_t dx = k.moves ? 8 * sin_entry(0x20 + 64) : 0;
        EXPECT_EQ(block().anchor_x(), fix(k.x) + 0x2000 + dx);
        EXPECT_EQ(main_obj().handler(), k.next);
        EXPECT_EQ(main_obj().timer(), k.next == AFTER_CHARGE ? 80 : k.timer - 1);
        if (k.moves) {
            want.d[0] = 0x20;
            want.d[1] = uint32_t(dx);
            want.d[2] = uint32_t(8 * sin_entry(0x20));
            want.a[3] = ROM_SINE;
        }
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(Hover, ThePauseAfterTheChargeTakesTheOldHeadingBackAndBouncesAgain) {
    controller(AFTER_CHARGE, GameObj{}.angle(0x2000).speed(8).timer(2).pos_x(int32_t(0x9A000000)));
    ASSERT_TRUE(run(AFTER_CHARGE).done());
    EXPECT_EQ(main_obj().handler(), AFTER_CHARGE);
    controller(AFTER_CHARGE, GameObj{}.angle(0x2000).speed(8).timer(1).pos_x(int32_t(0x9A000000)));
    block().cmd0(0x40).write(hm);
    ASSERT_TRUE(run(AFTER_CHARGE).done());
    const GameObj g = main_obj();
    EXPECT_EQ(block().cmd0(), 0x64);
    EXPECT_EQ(g.angle(), 0x9A00);
    EXPECT_EQ(g.timer(), 240);
    EXPECT_EQ(g.speed(), 6);
    EXPECT_EQ(g.handler(), BOUNCE);
}

// ---- second phase ---------------------------------------------------------------------------------

TEST_F(Hover, TheSecondPhaseStartsRoamingTowardARandomPoint) {
    // Its wait is the word countdown: 2 and 0x8000 go on waiting.
    for (const uint16_t t : {2, 0x8000}) {
        controller(SECOND_PHASE, GameObj{}.timer(t));
        block().cmd0(0x34).mode(0x01).write(hm);
        const RowResult w = run(SECOND_PHASE);
        ASSERT_TRUE(w.done());
        EXPECT_TRUE(played(w).empty()) << t;
        EXPECT_EQ(main_obj().timer(), uint16_t(t - 1));
        EXPECT_EQ(main_obj().handler(), SECOND_PHASE);
        EXPECT_EQ(block().cmd0(), 0x34);
    }
    controller(SECOND_PHASE, GameObj{}.timer(1).x(fix(5)).y(fix(6)));
    anchor_at(230, 140);
    block().cmd0(0x34).mode(0x01).write(hm);
    // Both draws have the bit above their masks and their lowest bit set.
    const uint32_t seed = seed_where(2, [](const std::vector<uint32_t>& d) { return (d[0] & 0x21) == 0x21 && (d[1] & 0x81) == 0x81; });
    hm.put32(RAM_RNG_SEED, seed);
    native_regs_t want;
    const RowResult r = run(SECOND_PHASE, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BOSS_ALERT});
    const GameObj g = main_obj();
    EXPECT_EQ(g.x(), block().anchor_x());
    EXPECT_EQ(g.y(), block().anchor_y());
    EXPECT_EQ(g.speed(), 4);
    EXPECT_EQ(block().mode(), 0x03);
    EXPECT_EQ(block().cmd0(), 0x3A);
    EXPECT_EQ(g.timer(), 300);
    const std::vector<uint32_t> d = draws(seed, 2);
    EXPECT_EQ(w58(), (d[0] & 0x1F) + 220);
    EXPECT_EQ(w60(), (d[1] & 0x7F) + 64);
    EXPECT_EQ(g.handler(), ROAM);
    want.d[0] = (d[1] & 0xFFFF0000) | w60();
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(Hover, RoamingAlwaysTurnsTwoTowardThePointAndPicksANewOneNearItsHeight) {
    struct Case {
        int16_t px, py;
        uint8_t heading, turned;
        bool near;
    } cases[] = {
        {260, 170, 0x00, 0x02, false},  // the point lies right and below
        {260, 170, 0x30, 0x2E, false},
        {150, 200, 0xF0, 0xF2, false},  // 0xF0 + 128 lies just past the point: turn up
        {260, 110, 0x00, 0x02, true},   // within 10 of the point's y
        {260, 110, 0x40, 0x3E, true},   // heading down, the point right and a little below: turn up
        {260, 90, 0x00, 0xFE, true},
        {260, 111, 0x00, 0x02, false},  // 11 away: not yet
        {260, 89, 0x00, 0xFE, false},
        // Heading down, the point below and just left of the controller's own
        // x, then just right of it (and left of the anchor's): the aim is
        // taken from where the controller stood, not from the anchor.
        {190, 200, 0x40, 0x42, false},
        {205, 200, 0x40, 0x3E, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.px) + "," + std::to_string(k.py) + " " + hex(k.heading));
        controller(ROAM, GameObj{}.angle(uint16_t(k.heading << 8 | 0x11)).speed(4).timer(200).pixel_x(200).pixel_y(100));
        hm.put16(MAIN + 58, uint16_t(k.px));
        hm.put16(MAIN + 60, uint16_t(k.py));
        anchor_at(210, 100);  // the vortex drag moved it since the last frame
        const uint32_t seed = seed_where(2, [](const std::vector<uint32_t>& d) { return (d[0] & 0x21) == 0x21 && (d[1] & 0x81) == 0x81; });
        hm.put32(RAM_RNG_SEED, seed);
        native_regs_t want;
        const RowResult r = run(ROAM, &want);
        ASSERT_TRUE(r.done());
        const GameObj g = main_obj();
        EXPECT_EQ(g.angle(), uint16_t(k.turned << 8 | 0x11));
        const int32_t dx = 4 * sin_entry(k.turned + 64u), dy = 4 * sin_entry(k.turned);
        EXPECT_EQ(block().anchor_x(), fix(210) + 0x2000 + dx);
        EXPECT_EQ(block().anchor_y(), fix(100) + 0x6000 + dy);
        want.d[1] = uint32_t(dx);
        want.d[2] = uint32_t(dy);
        if (k.near) {
            const std::vector<uint32_t> d = draws(seed, 2);
            EXPECT_EQ(w58(), (d[0] & 0x1F) + 220);
            EXPECT_EQ(w60(), (d[1] & 0x7F) + 64);
            EXPECT_EQ(g.timer(), 200) << "the timer waits";
            want.d[0] = (d[1] & 0xFFFF0000) | w60();
        } else {
            EXPECT_EQ(w58(), uint16_t(k.px));
            EXPECT_EQ(g.timer(), 199);
        }
        EXPECT_EQ(g.handler(), ROAM);
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// The cycle at rank 128, from a roam of 300 frames with the point out of
// reach: the states' lengths and the bits each change leaves.
TEST_F(Hover, TheSecondPhaseCycleAtRank128) {
    controller(ROAM, GameObj{}.angle(0).speed(0).timer(300).pixel_x(200).pixel_y(100));
    hm.put16(MAIN + 58, 200);
    hm.put16(MAIN + 60, 250);
    anchor_at(200, 100);
    block().cmd0(0x0E).mode(0x02).write(hm);
    struct Step {
        uint32_t state;
        int frames;
        uint8_t cmd0, mode;
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps;
    uint32_t state = ROAM;
    int frames = 0;
    uint8_t cmd0_at_70 = 0;
    for (int f = 0; f < 700 && steps.size() < 5; f++) {
        if (state == ROAM && main_obj().timer() == 69) cmd0_at_70 = block().cmd0();
        ASSERT_TRUE(run(state).done()) << hex(state);
        frames++;
        const uint32_t now = main_obj().handler();
        if (now != state) {
            steps.push_back({state, frames, block().cmd0(), block().mode()});
            state = now;
            frames = 0;
            // Keep the new point out of reach too.
            if (state == ROAM) hm.put16(MAIN + 60, 250);
        }
    }
    EXPECT_EQ(cmd0_at_70, 0x0C) << "bit 1 off with 70 frames of the roam left";
    const std::vector<Step> want = {
        {ROAM, 300, 0x0C, 0x02},    {CYCLE_1, 20, 0x4C, 0x02}, {CYCLE_2, 30, 0x5C, 0x02},
        {CYCLE_3, 140, 0x4D, 0x00}, {CYCLE_5, 60, 0x0B, 0x02},
    };
    ASSERT_EQ(steps.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(hex(want[i].state));
        EXPECT_EQ(steps[i].frames, want[i].frames);
        EXPECT_EQ(int(steps[i].cmd0), int(want[i].cmd0));
        EXPECT_EQ(int(steps[i].mode), int(want[i].mode));
    }
    EXPECT_EQ(main_obj().timer(), 300);
}

// With a rank that makes a timer 0 the state it would time is skipped.
TEST_F(Hover, ATimerThatComesOutZeroSkipsItsState) {
    struct Case {
        const char* name;
        uint32_t state;
        int16_t rank;
        uint16_t timer;
        uint32_t next;
        uint16_t timer_after;
        uint8_t cmd0, mode;
    } cases[] = {
        // 80 - 80 = 0 at rank 300: straight to the cannon bit and the second timer, 100 - 93.
        {"roam at 300", ROAM, 300, 1, CYCLE_2, 7, 0x4E, 0x02},
        {"roam at 128", ROAM, 128, 1, CYCLE_1, 20, 0x0E, 0x02},
        // 4160 x 960 lands just below 61 x 65536: 80 - 60.
        {"roam at 136", ROAM, 136, 1, CYCLE_1, 20, 0x0E, 0x02},
        // 100 - 100 = 0 at rank 350: straight to the burst.
        {"first at 350", CYCLE_1, 350, 1, CYCLE_3, 140, 0x5E, 0x02},
        {"first at 128", CYCLE_1, 128, 1, CYCLE_2, 30, 0x5E, 0x02},
        {"first at 106", CYCLE_1, 106, 1, CYCLE_2, 34, 0x5E, 0x02},  // 3920 x 1120 just below 67 x 65536
        // 160 - 160 = 0 at rank 438: the reload is skipped.
        {"burst at 438", CYCLE_3, 438, 1, ROAM, 300, 0x0B, 0x02},
        {"burst at 128", CYCLE_3, 128, 1, CYCLE_5, 60, 0x4F, 0x00},
        {"burst at 133", CYCLE_3, 133, 1, CYCLE_5, 60, 0x4F, 0x00},  // 4136 x 1600 just below 101 x 65536
        // Expired from 0 rather than 1: one state later.
        {"burst from 0", CYCLE_3, 128, 0, CYCLE_4, 60, 0x5F, 0x00},
        {"late reload at 438", CYCLE_4, 438, 1, ROAM, 300, 0x0A, 0x02},
        {"late reload at 128", CYCLE_4, 128, 1, CYCLE_5, 60, 0x4E, 0x02},
        {"late reload waits", CYCLE_4, 128, 5, CYCLE_4, 4, 0x5E, 0x02},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        controller(k.state, GameObj{}.speed(0).timer(k.timer).pixel_x(200).pixel_y(100));
        hm.put16(MAIN + 58, 200);
        hm.put16(MAIN + 60, 250);
        anchor_at(200, 100);
        block().cmd0(0x5E).mode(0x02).write(hm);
        if (k.state == ROAM) block().cmd0(0x0E).write(hm);
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        native_regs_t want;
        const RowResult r = run(k.state, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(main_obj().handler(), k.next);
        EXPECT_EQ(main_obj().timer(), k.timer_after);
        EXPECT_EQ(int(block().cmd0()), int(k.cmd0));
        EXPECT_EQ(int(block().mode()), int(k.mode));
        if (k.state == CYCLE_1) {
            const int16_t kk = int16_t(8 * k.rank + 3072);
            want.d[0] = (want.d[0] & 0xFFFF0000) | uint16_t(k.next == CYCLE_3 ? 0 : k.timer_after);
            want.d[1] = uint32_t(int32_t(kk));
            EXPECT_TRUE(same_regs(r.regs, want));
        }
    }
}

TEST_F(Hover, TheSecondAndLastTimersEndOnTheirOwnRules) {
    // The second state tests the value before its decrement, signed.
    for (const int16_t t : {2, 1, 0, -3}) {
        SCOPED_TRACE(t);
        controller(CYCLE_2, GameObj{}.timer(uint16_t(t)));
        block().cmd0(0x40).write(hm);
        ASSERT_TRUE(run(CYCLE_2).done());
        const bool ends = t < 2;
        EXPECT_EQ(main_obj().handler(), ends ? CYCLE_3 : CYCLE_2);
        EXPECT_EQ(main_obj().timer(), ends ? 140 : t - 1);
        EXPECT_EQ(block().cmd0(), ends ? 0x50 : 0x40);
    }
    controller(CYCLE_5, GameObj{}.timer(1));
    block().cmd0(0x45).mode(0).write(hm);
    const uint32_t seed = 0x55AA0110;
    hm.put32(RAM_RNG_SEED, seed);
    native_regs_t want;
    const RowResult r = run(CYCLE_5, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(block().cmd0(), 0x03);
    EXPECT_EQ(block().mode(), 0x02);
    EXPECT_EQ(main_obj().timer(), 300);
    const std::vector<uint32_t> d = draws(seed, 2);
    EXPECT_EQ(w58(), (d[0] & 0x1F) + 220);
    EXPECT_EQ(w60(), (d[1] & 0x7F) + 64);
    EXPECT_EQ(main_obj().handler(), ROAM);
    want.d[0] = (d[1] & 0xFFFF0000) | w60();
    EXPECT_TRUE(same_regs(r.regs, want));
}

}  // namespace

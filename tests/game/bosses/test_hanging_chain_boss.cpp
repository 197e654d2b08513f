// The hanging-chain boss through its rows: the controller's start, set-up
// and frame (phase kill, script, mark, spin), the head's chain kinematics
// (bend passes, placement, pin) and the links (relay, deflection, tip,
// wobble, volleys).
#include <vector>

#include "game/bosses/scripted/chain_boss.h"
#include "game/bosses/scripted/obj_18F002.h"
#include "game/bosses/scripted/obj_19090C.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/list_script.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/objects/objects_ram.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// A record with one more field set.
template <class T> GameObj with(GameObj o, uint32_t off, T v) {
    o.put<T>(off, v);
    return o;
}

constexpr uint32_t START = 0x18F002, CONTROLLER = 0x18F1C2;
constexpr uint32_t HEAD_START = 0x19090C;
constexpr uint32_t PHASE_SCRIPTED = 0x18F4E8;

constexpr uint32_t TABLE = 0x1C5800, FRAME = 0x1C0000, FRAME_B = 0x1C0008, LINK_ANIMS = 0x1C4000;

// The boss's words in the block.

constexpr uint32_t C = obj_addr(2, 0);  // the controller
constexpr uint32_t H = obj_addr(6, 0);  // the head; link k in slot k + 1
constexpr uint32_t link_at(uint32_t k) { return obj_addr(6, k + 1); }
constexpr uint32_t SHOT = obj_addr(7, 0);

class HangingChain : public ScriptBossTest {
protected:
    HangingChain() {
        hm.poke_rom32(TABLE, PHASE_SCRIPTED);
        hm.poke_rom32(TABLE + 4, PHASE_SCRIPTED);
        hm.poke_rom32(TABLE + 8, PHASE_SCRIPTED);
        hm.poke_rom32(TABLE + 12, PHASE_SCRIPTED);
        hm.poke_rom32(TABLE + 16, 0x18F500);
        ListScript(hm, CB_CTL_PHASE_SCRIPT).op(SCRIPT_OP_SET_POS, 2, 120, 60).op(SCRIPT_OP_SET_POS, 1, 130, 70).end();
        put_tile_frame(hm, FRAME, 0x400);
        put_tile_frame(hm, FRAME_B, 0x401);
        put_player(hm, 0, PlayerRec{}.score(1000).x(fixed(40)).y(fixed(150)));
        put_player(hm, 1, PlayerRec{}.score(2000));
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
    }
    void controller(int16_t phase, bool running = true, int32_t hp = fixed(1000)) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.score(1000).x(fixed(40)).y(fixed(150)));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        GameObj o = GameObj{}.handler(CONTROLLER).hp(hp).world_x(fixed(100, 0x1234)).world_y(fixed(50));
        o.aux(0).hit_by(0).colour(0);
        o.put<uint32_t>(100, TABLE);
        if (running) o.script(ListScript(hm, CB_CTL_PHASE_SCRIPT).entry(1)).script_timer(5);
        put_obj(hm, 2, 0, o);
        ScriptBossBlock::after_reset()
            .phase(phase)
            .flags(running ? SB_FLAG_PHASE_STARTED : 0)
            .hp_mark_b(fixed(900))
            .hp_step(fixed(100))
            .place(hm);
        hm.put16(RAM_ZONE_TIMER, 1000);
    }
    uint32_t score(uint32_t player) const { return hm.ram32(PLAYER_RECS[player] + 72); }
    int16_t speed() const { return int16_t(hm.ram16(CB_SPIN_SPEED)); }
};

// ---- controller -------------------------------------------------------------------------

TEST_F(HangingChain, ItsStatesAreObjectRowsOfTheProgramsTable) {
    for (const tq_native_group_t* g : {&tq_rows_obj_18F002, &tq_rows_obj_19090C, &tq_rows_obj_190FD0, &tq_rows_obj_191486})
        EXPECT_TRUE(rts_group_in_program_table(*g, 12, false));
}

TEST_F(HangingChain, TheStartWaitsAndTheSetUpBuildsTheBossFromItsFirstBlock) {
    put_obj(hm, 2, 0, GameObj{}.handler(START));
    ASSERT_TRUE(run_obj(START, C).done());
    EXPECT_EQ(obj(C).timer(), 10);
    EXPECT_EQ(obj(C).handler(), CB_CTL_STATE_SET_UP);

    hm.poke_rom32(0x18EFCC, TABLE);
    hm.poke_rom16(0x18EFD0, 1);
    for (uint32_t i = 0; i < 3; i++) hm.poke_rom32(0x18EFD2 + 4 * i, 0x1E0000 + 0x100 * i);
    hm.put16(C + 6, 1);
    const RowResult r = run_obj(CB_CTL_STATE_SET_UP, C);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(C).handler(), CONTROLLER);
    EXPECT_EQ(hm.ram32(C + 100), TABLE);
    EXPECT_EQ(hm.ram16(C + 98), 0xFFFF);
    const ScriptBossBlock b = block();
    EXPECT_EQ(b.phase(), 1);
    EXPECT_EQ(b.pct_shot1(), 80);
    EXPECT_EQ(b.pct_shot2(), 50);
    EXPECT_EQ(b.pct_contact(), 40);
    EXPECT_EQ(b.burst_param(), 0x2020);
    EXPECT_EQ(b.clear_param(), 16);
    EXPECT_EQ(b.hp(), fixed(2000));
    EXPECT_EQ(b.hp_step(), fixed(200));
    EXPECT_EQ(b.hp_mark_a(), fixed(1000));
    EXPECT_EQ(b.hp_mark_b(), fixed(1800));
    EXPECT_EQ(b.ctl_bits(), 0x08);
    EXPECT_EQ(int16_t(hm.ram16(CB_BEND_FWD_COUNT)), -1);
    EXPECT_EQ(hm.ram8(CB_DECO_TURN), 7);
    const std::vector<PalUpload> want = {
        {32, 0x1E0000, 0x5E00}, {32, 0x1E0100, 0x5E80}, {32, 0x1E0200, 0x5F00}, {32, 0x019500, 0x6400}};
    EXPECT_EQ(pal_uploads(hm), want);
    EXPECT_EQ(live(6, 1, HEAD_START).size(), 1u);
    ASSERT_EQ(live(5, 2, 0x118D12).size(), 1u);
    EXPECT_EQ(obj(live(5, 2, 0x118D12)[0]).param(), 0x1927AAu);
    ASSERT_EQ(live(3, 2, 0x17A664).size(), 1u);
    EXPECT_EQ(obj(live(3, 2, 0x17A664)[0]).param(), 0x1928B8u);
}

TEST_F(HangingChain, PhaseMinusOneEndsTheFightOneFrameLater) {
    controller(-1);
    ASSERT_TRUE(run_obj(CONTROLLER, C).done());
    EXPECT_EQ(obj(C).handler(), CB_CTL_STATE_END);
    EXPECT_EQ(live(0, 1, STATE_END_OBJECT).size(), 1u);
    const Lifecycle life = run_life(C, 4);
    EXPECT_EQ(life.states(), std::vector<uint32_t>{CB_CTL_STATE_END});
    EXPECT_EQ(life.end, LifecycleEnd::freed);
}

// A spent phase goes to phase 3 with a bonus once; phase 0 and phase 3
// itself have nothing to lose.
TEST_F(HangingChain, HitPointsRunningOutSendTheBossToPhaseThreeOnce) {
    struct Case {
        int16_t phase, after;
        uint32_t score1;
    } cases[] = {{1, 3, 102000}, {2, 3, 102000}, {0, 0, 2000}, {3, 3, 2000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.phase);
        controller(k.phase, true, 0);
        hm.put8(C + 53, 1);
        hm.put32(C + 54, SHOT);
        hm.put8(SB_ATTACK_BITS, 0x0F);
        ASSERT_TRUE(run_obj(CONTROLLER, C).done());
        EXPECT_EQ(block().phase(), k.after);
        EXPECT_EQ(score(1), k.score1);
        EXPECT_EQ(block().attack_bits(), k.phase == 1 || k.phase == 2 ? 0x0B : 0x0F);
        hm.put8(C + 53, 1);
        ASSERT_TRUE(run_obj(CONTROLLER, C).done());
        EXPECT_EQ(score(1), k.score1);
    }
    // The time-out takes the hit points from 14400 on; the timer is signed.
    for (const int16_t timer : {14400, 14399, -32768}) {
        SCOPED_TRACE(timer);
        controller(1);
        hm.put16(RAM_ZONE_TIMER, uint16_t(timer));
        ASSERT_TRUE(run_obj(CONTROLLER, C).done());
        EXPECT_EQ(obj(C).hp(), timer == 14400 ? 0 : fixed(1000));
        EXPECT_EQ(block().phase(), timer == 14400 ? 3 : 1);
    }
}

TEST_F(HangingChain, TheControllerWalksItsPhaseScriptAndKeepsTheAnchorItHadBefore) {
    controller(1, false);
    ASSERT_TRUE(run_obj(CONTROLLER, C).done());
    EXPECT_EQ(block().prev_anchor_x(), 100);
    EXPECT_EQ(block().saved_anchor_y(), 50);
    EXPECT_EQ(obj(C).world_pixel_x(), 120);
    EXPECT_EQ(obj(C).script(), CB_CTL_PHASE_SCRIPT);
    EXPECT_EQ(block().ctl_bits(), SB_CTL_SCRIPTED);
    for (int f = 0; f < 2; f++) ASSERT_TRUE(run_obj(CONTROLLER, C).done());
    EXPECT_EQ(block().prev_anchor_x(), 120);
    EXPECT_EQ(obj(C).script(), SCRIPT_ENDED);
    EXPECT_EQ(block().phase(), 2);
    EXPECT_EQ(block().ctl_bits(), 0);
    EXPECT_EQ(block().flags(), 0);

    // Sounds of the script go out once nothing can decline.
    controller(1, false);
    ListScript(hm, CB_CTL_PHASE_SCRIPT).op(SCRIPT_OP_SOUND, 1, 48, 0xFFFF).op(SCRIPT_OP_WAIT, 1).end();
    const RowResult r = run_obj(CONTROLLER, C);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_RUMBLE});
}

TEST_F(HangingChain, TheControllerLeavesOtherPhasesAndStepsToTheGame) {
    controller(4);
    EXPECT_TRUE(declined_clean(run_obj(CONTROLLER, C)));
    controller(1);
    hm.poke_rom32(ListScript(hm, CB_CTL_PHASE_SCRIPT).entry(1), 0x123456);
    EXPECT_TRUE(declined_clean(run_obj(CONTROLLER, C)));
}

TEST_F(HangingChain, TheBossLowersItsSecondMarkAndFlashes) {
    controller(2, true, fixed(850));
    hm.put8(C + 53, 1);
    ASSERT_TRUE(run_obj(CONTROLLER, C).done());
    EXPECT_EQ(block().hp_mark_b(), fixed(800));
    EXPECT_EQ(block().hp_mark_a(), fixed(1)) << "the first mark is not this boss's";
    EXPECT_EQ(block().flags() & SB_FLAG_MARK_LOWERED, SB_FLAG_MARK_LOWERED);
    EXPECT_EQ(obj(C).colour(), 2);
    EXPECT_EQ(block().body_colour(), 2);
    ASSERT_TRUE(run_obj(CONTROLLER, C).done());
    EXPECT_EQ(block().hp_mark_b(), fixed(800));
    EXPECT_EQ(block().flags() & SB_FLAG_MARK_LOWERED, 0);

    // The vortex reaction is the boss's own carrier, once, in groups 3-4
    // (here 4, with 3 full).
    hm.put8(RAM_BOMB_STATE, 0x02);
    fill_group(3);
    for (int f = 0; f < 2; f++) ASSERT_TRUE(run_obj(CONTROLLER, C).done());
    ASSERT_EQ(live(4, 1, CB_CTL_STATE_VORTEX_CARRIER).size(), 1u);
    EXPECT_EQ(obj(live(4, 1, CB_CTL_STATE_VORTEX_CARRIER)[0]).param(), 256u);
    EXPECT_TRUE(group_empty(5));
    // With room in group 3 the carrier takes it; the frame clears only the
    // bend-reset bit of the extra flags.
    controller(2);
    hm.put8(RAM_BOMB_STATE, 0x02);
    hm.put8(SB_FLAGS_EXT, 0x81);
    ASSERT_TRUE(run_obj(CONTROLLER, C).done());
    EXPECT_EQ(live(3, 1, CB_CTL_STATE_VORTEX_CARRIER).size(), 1u);
    EXPECT_EQ(hm.ram8(SB_FLAGS_EXT), 0x01);
}

// Spinning up and down: the speed is held within +-2048; let go, it brakes
// by 16 a frame to 256 and keeps turning until the angle's high byte is at
// the rest angle, where it stops at once.
TEST_F(HangingChain, TheChainSpinsUpBrakesAndStopsOnItsRestAngle) {
    struct Case {
        uint8_t attack;
        int16_t speed;
        uint16_t angle;
        int16_t speed_after;
        uint16_t angle_after;
    } cases[] = {
        {0xC0, 2040, 0x1000, 2048, 0x1800},   {0xC0, 2048, 0x1000, 2048, 0x1800},
        {0x80, -2040, 0x1000, -2048, 0x0800}, {0x80, 100, 0x0000, 84, 0x0054},
        {0x81, 100, 0x0000, 84, 0x0054},      // bit 0 does not spin it up
        {0x00, 1000, 0x1000, 984, 0x13D8},    {0x00, -1000, 0x1000, -984, 0x0C28},
        {0x00, 272, 0x1000, 256, 0x1100},     {0x00, 256, 0x1000, 256, 0x1100},
        {0x00, 256, 0x00F0, 0, 0x00F0},       {0x20, 256, 0x00F0, 256, 0x01F0},
        {0x20, -256, 0x80F0, 0, 0x80F0},      {0x00, -257, 0x00F0, -241, 0xFFFF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.attack) << " " << k.speed << " " << hex(k.angle));
        controller(2);
        hm.put8(SB_ATTACK_BITS, k.attack);
        hm.put16(CB_SPIN_SPEED, uint16_t(k.speed));
        hm.put16(CB_SPIN_ANGLE, k.angle);
        ASSERT_TRUE(run_obj(CONTROLLER, C).done());
        EXPECT_EQ(speed(), k.speed_after);
        EXPECT_EQ(hm.ram16(CB_SPIN_ANGLE), k.angle_after);
    }
}

// ---- the chain -----------------------------------------------------------------------------

class Chain : public HangingChain {
protected:
    // The controller at (100, 50) and a built chain: the head in group 6
    // slot 0 and link k in slot k + 1, linked both ways.
    void chain(const std::vector<uint16_t>& bends = {}) {
        controller(2);
        // Every object of the chain starts straight, unturned, with no length
        // or angle of its own unless the test gives one.
        const auto straight = [](GameObj o) {
            for (const uint32_t off : {66u, 88u, 92u, 94u, 96u}) o.put<uint16_t>(off, 0);
            return o;
        };
        put_obj(hm, 6, 0, straight(GameObj{}.handler(CB_CHAIN_STATE_HEAD).parent(C).world_x(fixed(100)).world_y(fixed(50))));
        for (uint32_t k = 0; k < 11; k++)
            put_obj(hm, 6, k + 1, straight(GameObj{}.handler(CB_CHAIN_STATE_LINK).parent(C).player_index(uint8_t(k)).world_x(0).world_y(0)));
        uint32_t before = H;
        for (uint32_t k = 0; k < 11; k++) {
            hm.put32(link_at(k) + 98, before);
            hm.put32(before + 102, link_at(k));
            before = link_at(k);
        }
        hm.put32(H + 98, link_at(10));
        hm.put16(H + 66, 0x5A00);
        hm.put16(H + 92, 0xC600);
        for (uint32_t i = 0; i < bends.size(); i++) hm.put16((i == 0 ? H : link_at(i - 1)) + 96, bends[i]);
        hm.put16(CB_LAST_LINK, 10);
        hm.put16(CB_BEND_SHIFT, 2);
        hm.put16(CB_BEND_FULL, 512);
        hm.put16(CB_BEND_FWD_COUNT, 0xFFFF);
        hm.put16(CB_PIN_INDEX, 0);
        hm.put16(SB_PREV_ANCHOR_X, 100);
        hm.put16(SB_SAVED_ANCHOR_Y, 50);
    }
    uint16_t bend_of(uint32_t i) const { return hm.ram16((i == 0 ? H : link_at(i - 1)) + 96); }
    // Takes the records of group 6 past the chain's twelve.
    void fill_group6_past_chain() {
        for (uint32_t s = 12; s < OBJ_SLOTS; s++) {
            hm.put32(obj_addr(6, s), 0);
            obj_set_free(hm, 6, s, false);
        }
    }
};

TEST_F(Chain, TheHeadStartSpawnsAndLinksElevenLinksAndPlacesThem) {
    controller(2);
    put_obj(hm, 6, 0, with<uint16_t>(GameObj{}.handler(HEAD_START).parent(C).world_x(fixed(3)), 96, 0x1234));
    hm.put16(CB_PIN_INDEX, 0);
    hm.put16(CB_BEND_FWD_COUNT, 0xFFFF);
    ASSERT_TRUE(run_obj(HEAD_START, H).done());
    EXPECT_EQ(obj(H).handler(), CB_CHAIN_STATE_HEAD);
    uint32_t before = H;
    for (uint32_t k = 0; k < 11; k++) {
        SCOPED_TRACE(k);
        const uint32_t l = link_at(k);
        EXPECT_EQ(hm.ram32(l), CB_CHAIN_STATE_LINK_START);
        EXPECT_EQ(obj(l).param(), k);
        EXPECT_EQ(hm.ram32(l + 98), before);
        EXPECT_EQ(hm.ram32(before + 102), l);
        before = l;
    }
    EXPECT_EQ(hm.ram32(H + 98), link_at(10));
    EXPECT_EQ(hm.ram16(H + 66), 0x5A00);
    EXPECT_EQ(hm.ram16(H + 92), 0xC600);
    EXPECT_EQ(hm.ram16(H + 96), 0);
    EXPECT_EQ(hm.ram16(CB_LAST_LINK), 10);
    EXPECT_EQ(hm.ram16(CB_BEND_SHIFT), 2);
    EXPECT_EQ(hm.ram16(CB_BEND_FULL), 512);
    EXPECT_EQ(obj(H).world_pixel_x(), 100);
    // Link 0 hangs 90 pixels from the head at angle 0xC6.
    const int32_t x0 = fixed(100) + sin_entry(0xC6 + 64) * 90, y0 = fixed(50) + sin_entry(0xC6) * 90;
    EXPECT_EQ(obj(link_at(0)).world_x(), x0);
    EXPECT_EQ(obj(link_at(0)).world_y(), y0);

    // The links take group 6 only: with room there for ten, the eleventh is
    // not made in group 7.
    controller(2);
    put_obj(hm, 6, 0, GameObj{}.handler(HEAD_START).parent(C).world_x(fixed(3)));
    for (uint32_t s = 11; s < OBJ_SLOTS; s++) obj_set_free(hm, 6, s, false);
    ASSERT_TRUE(run_obj(HEAD_START, H).done());
    for (uint32_t k = 0; k < 10; k++) EXPECT_EQ(hm.ram32(link_at(k)), CB_CHAIN_STATE_LINK_START) << k;
    EXPECT_TRUE(live(7, 1, CB_CHAIN_STATE_LINK_START).empty());
}

// Each object hangs on from the one before by its length along the sum of
// its bend, the spin and its fixed angle.
TEST_F(Chain, PlacementHangsEachObjectOnFromTheOneBefore) {
    // Every link bent alike: the passes leave them as they are.
    std::vector<uint16_t> bends(12, 0x1000);
    bends[0] = 0;
    chain(bends);
    hm.put16(CB_SPIN_ANGLE, 0x2000);
    hm.put16(link_at(0) + 94, 0x2000);  // the link's copy from its own last frame
    hm.put16(link_at(0) + 66, 0x1400);  // 20 pixels
    hm.put16(link_at(0) + 92, 0x4000);
    ASSERT_TRUE(run_obj(CB_CHAIN_STATE_HEAD, H).done());
    const uint8_t head_angle = 0x00 + 0x20 + 0xC6, link_angle = 0x10 + 0x20 + 0x40;
    const int32_t x0 = fixed(100) + sin_entry(uint8_t(head_angle) + 64) * 90;
    const int32_t y0 = fixed(50) + sin_entry(uint8_t(head_angle)) * 90;
    EXPECT_EQ(obj(link_at(0)).world_x(), x0);
    EXPECT_EQ(obj(link_at(0)).world_y(), y0);
    EXPECT_EQ(obj(link_at(1)).world_x(), x0 + sin_entry(link_angle + 64) * 20);
    EXPECT_EQ(obj(link_at(1)).world_y(), y0 + sin_entry(link_angle) * 20);
    EXPECT_EQ(hm.ram8(H + 32), 0x20);
    EXPECT_EQ(hm.ram8(link_at(0) + 32), 0x30);
    EXPECT_EQ(obj(C).world_pixel_x(), 100);
}

// The impulse from the tail: a link that would bend more than 4096 from its
// neighbour keeps its bend, and the impulse goes on from the difference;
// from the head the signs are swapped, and a bend of 0xFFxx becomes 0. A
// direction without bit 7 turns both first adjustments round.
TEST_F(Chain, BendPassesPropagateTheImpulseAlongTheChain) {
    struct Case {
        uint8_t dir;
        uint16_t link10, link8, head, link0;
    } cases[] = {
        {0x80, 0x0200, 0x0D80, 0xFE00, 0x0000},  // link 0: -128 is 0xFF80, which becomes 0
        {0x7F, 0xFE00, 0x0D80, 0x0200, 0x0080},  // link 8: the impulse from 0 - 0x1200 as before
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.dir));
        std::vector<uint16_t> bends(12, 0);
        bends[8] = 0x1000;  // link 7
        bends[9] = 0x1200;  // link 8
        bends[2] = 0x0400;  // link 1
        chain(bends);
        hm.put16(CB_PIN_INDEX, 8);
        hm.put16(CB_BEND_FWD_COUNT, 1);
        hm.put8(CB_BEND_DIR, k.dir);
        hm.put8(SB_FLAGS_EXT, 0x80);
        ASSERT_TRUE(run_obj(CB_CHAIN_STATE_HEAD, H).done());
        EXPECT_EQ(hm.ram16(CB_BEND_STEP), 512);
        EXPECT_EQ(bend_of(11), k.link10);  // link 10: the first adjustment
        EXPECT_EQ(bend_of(10), 0x0000);    // link 9: 4480 or more from link 8, kept
        EXPECT_EQ(bend_of(9), k.link8);    // link 8: 0x1200 - 1152
        EXPECT_EQ(bend_of(8), 0x1000);     // link 7: past the walk
        EXPECT_EQ(bend_of(0), k.head);     // the head: the first adjustment, swapped
        EXPECT_EQ(bend_of(1), k.link0);
        EXPECT_EQ(bend_of(2), 0x0400);  // link 1: past the forward walk of two
    }
}

TEST_F(Chain, WithNoDirectionTheImpulseStraightensTheEnds) {
    struct Case {
        uint16_t last, head;
        uint16_t last_after, head_after;
    } cases[] = {
        {0x8000, 0x0300, 0x8080, 0x0280},  // a bend with bit 7: +step; other: -step
        {0x0000, 0x0000, 0x0000, 0x0000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.last));
        std::vector<uint16_t> bends(12, 0);
        bends[0] = k.head;
        bends[11] = k.last;
        chain(bends);
        hm.put16(CB_PIN_INDEX, 10);
        hm.put16(CB_BEND_FWD_COUNT, 0);
        hm.put8(CB_BEND_DIR, 0);
        hm.put16(CB_BEND_STEP, 512);  // decays by the shift first: 128
        // Neighbours as close as the limit allows.
        hm.put16(link_at(9) + 96, uint16_t(k.last + 0x0800));
        hm.put16(link_at(0) + 96, uint16_t(k.head - 0x0800));
        ASSERT_TRUE(run_obj(CB_CHAIN_STATE_HEAD, H).done());
        EXPECT_EQ(hm.ram16(CB_BEND_STEP), 128);
        EXPECT_EQ(bend_of(11), k.last_after);
        EXPECT_EQ(bend_of(0), k.head_after);
    }
}

// The pinned object moves with the controller's script step; the whole
// chain is shifted after it and the controller takes the head's anchor.
TEST_F(Chain, ThePinnedObjectFollowsTheControllersStep) {
    chain();
    hm.put16(CB_PIN_INDEX, 3);
    hm.put16(SB_PREV_ANCHOR_X, 90);  // the script moved the controller by (10, -4)
    hm.put16(SB_SAVED_ANCHOR_Y, 54);
    hm.put32(link_at(2) + 80, uint32_t(fixed(140)));
    hm.put32(link_at(2) + 84, uint32_t(fixed(80)));
    hm.put16(link_at(2) + 96, 0x0ABC);
    ASSERT_TRUE(run_obj(CB_CHAIN_STATE_HEAD, H).done());
    EXPECT_EQ(hm.ram32(CB_PIN_OBJ), link_at(2));
    EXPECT_EQ(int16_t(hm.ram16(CB_PIN_X)), 150);
    EXPECT_EQ(int16_t(hm.ram16(CB_PIN_Y)), 76);
    EXPECT_EQ(hm.ram16(CB_PIN_ANGLE), 0x0ABC);
    EXPECT_EQ(obj(link_at(2)).world_pixel_x(), 150);
    EXPECT_EQ(obj(link_at(2)).world_pixel_y(), 76);
    // Links 1 to 10 have no length: they all sit where link 0 was put, shifted alike.
    const int16_t dx = int16_t(obj(link_at(0)).world_pixel_x() - 150), dy = int16_t(obj(link_at(0)).world_pixel_y() - 76);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(obj(C).world_pixel_x(), obj(H).world_pixel_x());
    EXPECT_EQ(obj(C).world_pixel_y(), obj(H).world_pixel_y());
}

// The walks take their lengths from the block; beyond the chain's twelve
// objects they are left to the game.
TEST_F(Chain, WalksLongerThanTheChainDecline) {
    struct Case {
        uint32_t word;
        uint16_t value;
        bool declines;
    } cases[] = {
        {CB_PIN_INDEX, 11, false}, {CB_PIN_INDEX, 12, true},  {CB_LAST_LINK, 11, true},
        {CB_BEND_FWD_COUNT, 11, false}, {CB_BEND_FWD_COUNT, 12, true},  {CB_PIN_INDEX, 0xFFFF, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.word) << " " << k.value);
        chain();
        hm.put16(k.word, k.value);
        const RowResult r = run_obj(CB_CHAIN_STATE_HEAD, H);
        EXPECT_EQ(r.declined(), k.declines);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
        }
    }
}

// ---- links -------------------------------------------------------------------------------

class Links : public Chain {
protected:
    Links() {
        for (uint32_t i = 0; i < 11; i++) {
            hm.poke_rom32(0x190F8E + 6 * i, LINK_ANIMS + 16 * i);
            hm.poke_rom8(0x190F8E + 6 * i + 4, uint8_t(0x10 + i));
            hm.poke_rom8(0x190F8E + 6 * i + 5, uint8_t(0x80 + i));
            hm.poke_rom16(LINK_ANIMS + 16 * i, 0);
            put_anim_list(hm, LINK_ANIMS + 16 * i + 2, {{int16_t(3 + i), FRAME}, {-1, 0}});
        }
        for (uint32_t r = 0; r < 8; r++) {
            hm.poke_rom16(0x17BD48 + 4 * r, uint16_t(r + 1));
            hm.poke_rom16(0x17BD4A + 4 * r, uint16_t(-int(r) - 10));
        }
        hm.put16(RAM_RANK_WORD, 128);
        put_sound_commands(hm, {SOUND_DEFLECT, SOUND_AIM, SOUND_DEFLECT + SOUND_ALT_SHIFT,
                                SOUND_AIM + SOUND_ALT_SHIFT});
    }
    // Link k running: anchor (150, 100), its list's frame, spin still.
    void link(uint8_t k) {
        chain();
        GameObj o = obj(link_at(k)).handler(CB_CHAIN_STATE_LINK).parent(C).player_index(k).world_x(fixed(150)).world_y(fixed(100));
        o.frame(FRAME).anim_list(LINK_ANIMS + 16 * k + 2).anim_timer(2).anim_type(0).hit_by(0).colour(0);
        put_obj(hm, 6, k + 1, o);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
        hm.put32(COLL_TARGET_END, COLL_TARGET_LIST);
        hm.put8(SB_CTL_BITS, 0x02);  // no wobble unless a test wants it
        hm.put16(CB_SPIN_SPEED, 0);
    }
    RowResult run(uint8_t k) { return run_obj(CB_CHAIN_STATE_LINK, link_at(k)); }
};

TEST_F(Links, ALinkStartsFromItsRowAndCarriesItsDecorations) {
    struct Case {
        uint8_t index;
        std::vector<uint32_t> decorations;
        size_t mouths;
        // The decorations of links 7-9 and the mouth take groups 5-6, the
        // tip's decorations group 6 only.
        bool five_full = false, six_full = false;
    } cases[] = {
        {3, {}, 0},
        {8, {0x1911B2}, 0},
        {10, {0x1911D2, 0x1911E6, 0x1911FA}, 1},
        {8, {0x1911B2}, 0, true},
        {10, {0x1911D2, 0x1911E6, 0x1911FA}, 1, true},
        {10, {}, 1, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.index));
        chain();
        const uint32_t l = link_at(k.index);
        put_obj(hm, 6, k.index + 1, with<uint16_t>(GameObj{}.handler(CB_CHAIN_STATE_LINK_START).parent(H).param(k.index).hp(fixed(5, 0x7777)), 96, 0x1234));
        if (k.five_full) fill_group(5);
        if (k.six_full) fill_group6_past_chain();
        ASSERT_TRUE(run_obj(CB_CHAIN_STATE_LINK_START, l).done());
        EXPECT_TRUE(live(7, 1, CB_CHAIN_STATE_DECORATION).empty());
        EXPECT_TRUE(live(7, 1, CB_CHAIN_STATE_MOUTH).empty());
        const GameObj o = obj(l);
        EXPECT_EQ(o.handler(), CB_CHAIN_STATE_LINK);
        EXPECT_EQ(o.player_index(), k.index);
        EXPECT_EQ(o.parent(), C);
        EXPECT_EQ(o.frame(), FRAME);
        EXPECT_EQ(o.anim_timer(), 3 + k.index);
        EXPECT_EQ(hm.ram16(l + 66), uint16_t((0x10 + k.index) << 8));
        EXPECT_EQ(hm.ram16(l + 92), uint16_t((0x80 + k.index) << 8));
        EXPECT_EQ(hm.ram16(l + 96), 0);
        EXPECT_EQ(o.coll_flags(), 16);
        EXPECT_EQ(o.hp(), fixed(0, 0x7777));
        EXPECT_EQ(o.attack(), fixed(1));
        std::vector<uint32_t> decos;
        for (uint32_t g = 5; g < 7; g++)
            for (const uint32_t a : live(g, 1, CB_CHAIN_STATE_DECORATION)) {
                EXPECT_EQ(obj(a).parent(), l);
                decos.push_back(obj(a).param());
            }
        EXPECT_EQ(decos, k.decorations);
        if (k.index == 10 && !k.six_full) {
            EXPECT_EQ(live(6, 1, CB_CHAIN_STATE_DECORATION).size(), 3u) << "the tip's in group 6 only";
        }
        EXPECT_EQ(live(5, 2, CB_CHAIN_STATE_MOUTH).size(), k.mouths);
    }
    chain();
    hm.poke_rom16(LINK_ANIMS + 16 * 4, 13);
    put_obj(hm, 6, 5, GameObj{}.handler(CB_CHAIN_STATE_LINK_START).parent(H).param(4));
    EXPECT_TRUE(declined_clean(run_obj(CB_CHAIN_STATE_LINK_START, link_at(4))));
}

TEST_F(Links, ALinkRelaysItsHitsToTheControllerAndShowsThemWhileStill) {
    link(3);
    hm.put8(SHOT + 34, 1);
    hm.put32(link_at(3) + 36, uint32_t(-fixed(2)));
    hm.put8(link_at(3) + 53, 1);
    hm.put32(link_at(3) + 54, SHOT);
    const RowResult r = run(3);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(C).hp(), fixed(1000) + (-fixed(2) / 100) * 100);
    EXPECT_EQ(obj(C).hit_partner(), SHOT);
    EXPECT_EQ(live(6, 1, STATE_FLASH_PIECE).size(), 1u);
    EXPECT_EQ(obj(link_at(3)).colour(), 2);
    EXPECT_EQ(block().body_colour(), 2);
    EXPECT_TRUE(played(r).empty());
    EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_TARGET_LIST + 4);
    // The sprite at the anchor, centred on its one tile.
    EXPECT_EQ(drawn_sprites(hm)[0].x, 150 - 8);
    EXPECT_EQ(drawn_sprites(hm)[0].y, 100 - 8);

    // With group 6 full the flash piece is left out, not put in the next group.
    link(3);
    hm.put8(SHOT + 34, 1);
    hm.put8(link_at(3) + 53, 1);
    hm.put32(link_at(3) + 54, SHOT);
    hm.put32(tq_test::OBJ_FREE_BITS + 4 * 6, 0);
    ASSERT_TRUE(run(3).done());
    EXPECT_TRUE(live(7, 1, STATE_FLASH_PIECE).empty());

    // Not hit (+53 clear), whatever the byte after it holds: no flash piece.
    link(3);
    hm.put8(link_at(3) + 53, 0);
    hm.put32(link_at(3) + 54, 0xFF000000u | SHOT);
    ASSERT_TRUE(run(3).done());
    EXPECT_TRUE(live(6, 1, STATE_FLASH_PIECE).empty());
    EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_TARGET_LIST + 4);
    EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST + 4);

    // During a scripted phase the link is neither a target nor a hazard, but
    // still drawn.
    link(3);
    hm.put8(SB_CTL_BITS, 0x03);
    ASSERT_TRUE(run(3).done());
    EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_TARGET_LIST);
    EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST);
    EXPECT_EQ(drawn_sprites(hm).size(), 1u);
}

// While the chain spins, player shots of most kinds bounce off it.
TEST_F(Links, ASpinningChainBouncesShotsBack) {
    struct Case {
        uint8_t kind, hit_by;
        int32_t vx, vx_after;
        bool bounced;
    } cases[] = {
        {1, 1, fixed(6), -fixed(6), true}, {7, 1, -fixed(6), -fixed(6), true}, {0, 1, fixed(6), fixed(6), false},
        {4, 1, fixed(6), fixed(6), false}, {6, 1, fixed(6), fixed(6), false},  {3, 2, fixed(6), fixed(6), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.kind) << " by " << int(k.hit_by));
        link(3);
        hm.put16(CB_SPIN_SPEED, 64);
        GameObj shot = GameObj{}.parent(PLAYER_RECS[1]).player_index(k.kind).flip(2).colour(9).attack(fixed(3, 0x4000));
        put_obj(hm, 7, 0, with<uint16_t>(with<int32_t>(shot, 72, k.vx), 76, 100));
        hm.put8(link_at(3) + 53, k.hit_by);
        hm.put32(link_at(3) + 54, SHOT);
        hm.put32(SB_RNG2_SEED, 0x1284567);  // bit 3 of the draw word set: above the mask of 4
        const int16_t r = Obj_RandRange(&ctx, 4);
        hm.put32(SB_RNG2_SEED, 0x1284567);  // bit 3 of the draw word set: above the mask of 4
        hm.put8(RAM_SND_ALT, k.kind == 7);  // one bounce heard from the other set
        const RowResult res = run(3);
        ASSERT_TRUE(res.done());
        const GameObj s = obj(SHOT);
        EXPECT_EQ(hm.ram32(SHOT + 72), uint32_t(k.vx_after));
        EXPECT_EQ(hm.ram16(SHOT + 76), k.bounced ? uint16_t(100 + r) : 100);
        EXPECT_EQ(s.flip(), k.bounced ? 3 : 2);
        EXPECT_EQ(s.colour(), k.bounced ? 4 : 9);
        EXPECT_EQ(s.attack(), k.bounced ? 0 : fixed(3, 0x4000));
        EXPECT_EQ(played(res), k.bounced ? std::vector<uint8_t>{uint8_t(k.kind == 7 ? 15 + 83 : 15)}
                                         : std::vector<uint8_t>{});
        EXPECT_TRUE(live(6, 1, STATE_FLASH_PIECE).empty());
    }
    // The bounce's sound waits for the animation, which the game may have to run.
    link(3);
    hm.put16(CB_SPIN_SPEED, 64);
    put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]).player_index(1));
    hm.put8(link_at(3) + 53, 1);
    hm.put32(link_at(3) + 54, SHOT);
    hm.put16(link_at(3) + 64, 13);
    EXPECT_TRUE(declined_clean(run(3)));
    // And for the sprite, when its frame is one the game has to draw.
    link(3);
    hm.put16(CB_SPIN_SPEED, 64);
    put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]).player_index(1));
    hm.put8(link_at(3) + 53, 1);
    hm.put32(link_at(3) + 54, SHOT);
    hm.poke_rom32(0x1C0100, 0x00000001);  // a grid of 65536 rows
    hm.put32(link_at(3) + 16, 0x1C0100);
    EXPECT_TRUE(declined_clean(run(3)));
}

TEST_F(Links, TheTipOpensWhenAskedWhileStraightAndDiesWithTheBoss) {
    hm.poke_rom16(CB_CHAIN_ANIM_TIP_OPEN, 0);
    put_anim_list(hm, CB_CHAIN_ANIM_TIP_OPEN + 2, {{9, FRAME_B}, {-1, 0}});
    hm.poke_rom16(CB_CHAIN_ANIM_TIP_DEAD, 0);
    put_anim_list(hm, CB_CHAIN_ANIM_TIP_DEAD + 2, {{11, FRAME_B}, {-1, 0}});
    struct Case {
        uint8_t angle, attack;
        int32_t hp;
        uint16_t timer;
        uint8_t attack_after;
        bool sound;
    } cases[] = {
        {0, 0x10, fixed(5), 8, 0x00, true},     // opens: its first step, then the frame's tick
        {1, 0x10, fixed(5), 1, 0x10, false},    // bent: not yet
        {0, 0x00, fixed(5), 1, 0x00, false},
        {0, 0x10, 0, 10, 0x10, false},           // the boss is dead: the dying animation every frame
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.angle) << " " << hex(k.attack) << " " << k.hp);
        link(10);
        hm.put8(link_at(10) + 32, k.angle);
        hm.put8(SB_ATTACK_BITS, k.attack);
        hm.put32(SB_HP, uint32_t(k.hp));
        hm.put8(RAM_SND_ALT, 1);
        const RowResult r = run(10);
        hm.put8(RAM_SND_ALT, 0);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(link_at(10)).anim_timer(), k.timer);
        EXPECT_EQ(block().attack_bits(), k.attack_after);
        EXPECT_EQ(played(r), k.sound ? std::vector<uint8_t>{SOUND_AIM + SOUND_ALT_SHIFT} : std::vector<uint8_t>{});
    }
    // An opening or dying list the engine has no form of declines the frame:
    // the request stays and nothing sounds.
    for (const uint32_t list : {CB_CHAIN_ANIM_TIP_OPEN, CB_CHAIN_ANIM_TIP_DEAD}) {
        SCOPED_TRACE(hex(list));
        link(10);
        hm.put8(link_at(10) + 32, 0);
        hm.put8(SB_ATTACK_BITS, 0x10);
        hm.put32(SB_HP, list == CB_CHAIN_ANIM_TIP_DEAD ? 0u : uint32_t(fixed(5)));
        hm.poke_rom16(list, 13);
        const RowResult r = run(10);
        EXPECT_TRUE(declined_clean(r));
        EXPECT_TRUE(r.sound_msgs.empty());
        hm.poke_rom16(list, 0);
    }
    // The tip's shot on request, once.
    link(10);
    hm.put8(SB_CTL_BITS, 0x82);
    ASSERT_TRUE(run(10).done());
    ASSERT_EQ(live(9, 1, 0x183EDA).size(), 1u);
    EXPECT_EQ(obj(live(9, 1, 0x183EDA)[0]).param(), 60u);
    EXPECT_EQ(block().ctl_bits(), 0x02);
    // The shot's groups are 9 and 10: with 9 full, 10.
    link(10);
    fill_group(9);
    hm.put8(SB_CTL_BITS, 0x82);
    ASSERT_TRUE(run(10).done());
    EXPECT_EQ(live(10, 1, 0x183EDA).size(), 1u);
    EXPECT_TRUE(group_empty(11));
}

TEST_F(Links, LinksWobbleUnlessHeldStillAndEndWithTheFight) {
    for (const uint16_t frame : {0, 8, 63}) {
        SCOPED_TRACE(frame);
        link(5);
        hm.put8(SB_CTL_BITS, 0);
        hm.put16(RAM_GAME_FRAME, frame);
        hm.put16(CB_SPIN_ANGLE, 0x1234);
        ASSERT_TRUE(run(5).done());
        const uint32_t row = (5 + (frame >> 3)) & 7;
        EXPECT_EQ(drawn_sprites(hm)[0].x, 150 - 8 + int(row + 1));
        EXPECT_EQ(drawn_sprites(hm)[0].y, 100 - 8 - int(row) - 10);
        EXPECT_EQ(hm.ram16(link_at(5) + 94), 0x1234) << "the spin angle copied";
    }
    link(5);
    hm.put16(SB_PHASE, 0xFFFF);
    ASSERT_TRUE(run(5).done());
    EXPECT_TRUE(obj_is_free(hm, 6, 6));
}

class Volleys : public Links {
protected:
    static constexpr uint32_t PATTERNS = 0x1C4800;
    Volleys() {
        hm.poke_rom32(0x190EE6, 0x1C4900);  // pattern 0: no link fires
        hm.poke_rom32(0x190EE6 + 4, PATTERNS);
        // Pattern 1: link 3 fires on steps 0 and 2 only, link 4 on step 1.
        hm.poke_rom16(PATTERNS, 1 << 3);
        hm.poke_rom16(PATTERNS + 2, 1 << 4);
        hm.poke_rom16(PATTERNS + 4, 1 << 3);
    }
    void link(uint8_t k) {
        Links::link(k);
        hm.put16(CB_VOLLEY_PATTERN, 1);
    }
    std::vector<uint32_t> volley() const {
        std::vector<uint32_t> out;
        for (const uint32_t a : live(9, 2, 0x18048A)) out.push_back(obj(a).param());
        return out;
    }
};

TEST_F(Volleys, LinksFireTheirPatternOnRankTimedFrames) {
    struct Case {
        uint16_t rank, frame, step;
        uint8_t attack;
        std::vector<uint32_t> shots;
        uint16_t step_after;
    } cases[] = {
        {128, 7, 0, 0x04, {0xF0}, 1},      // every 7 frames at rank 128: along the chain's side
        {128, 7, 0, 0x05, {0xF0}, 1},      // bit 0 does not aim them
        {128, 8, 0, 0x04, {}, 0},
        {128, 14, 1, 0x04, {}, 2},              // a step without link 3's bit
        {347, 5, 2, 0x04, {0xF0}, 3},      // (37 x 7) >> 8 = 1
        {348, 5, 11, 0x04, {}, 0},              // every frame; 11 wraps to 0
        {128, 7, 5, 0x00, {}, 0},               // no volleys: the step goes back to 0
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rank << " frame " << k.frame << " step " << k.step);
        link(3);
        hm.put8(link_at(3) + 32, 0x30);
        hm.put16(link_at(3) + 88, k.step);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put8(SB_ATTACK_BITS, k.attack);
        ASSERT_TRUE(run(3).done());
        std::vector<uint32_t> want;
        for (const uint32_t a : k.shots) want.push_back(uint8_t(a));
        EXPECT_EQ(volley(), want);
        EXPECT_EQ(hm.ram16(link_at(3) + 88), k.step_after);
    }
}

TEST_F(Volleys, AimedVolleysFanAcrossTheLinks) {
    for (const uint8_t k : {3, 4}) {
        SCOPED_TRACE(int(k));
        link(k);
        hm.put16(link_at(k) + 88, uint16_t(k == 3 ? 0 : 1));
        hm.put16(RAM_GAME_FRAME, 0);
        hm.put8(SB_ATTACK_BITS, 0x06);
        ASSERT_TRUE(run(k).done());
        const uint32_t aim = Obj_AimAtPlayer17AF9A(&ctx, PLAYER_RECS[0], 150, 100);
        EXPECT_EQ(volley(), std::vector<uint32_t>{uint8_t(aim + 4 * k - 20)});
    }
    // The volley's groups are 9 and 10: with 9 full, 10.
    link(3);
    fill_group(9);
    hm.put16(RAM_GAME_FRAME, 0);
    hm.put8(SB_ATTACK_BITS, 0x06);
    ASSERT_TRUE(run(3).done());
    EXPECT_EQ(live(10, 1, 0x18048A).size(), 1u);
    EXPECT_TRUE(group_empty(11));
    // A far rank makes the interval 0, which the game divides by.
    link(3);
    hm.put16(RAM_RANK_WORD, uint16_t(384 - 9363));  // 9363 x 7 = 0x10005
    hm.put8(SB_ATTACK_BITS, 0x04);
    EXPECT_TRUE(declined_clean(run(3)));
}

TEST_F(Links, RingShotsSplashesAndTheirRequests) {
    for (const uint8_t k : {1, 9, 0}) {
        SCOPED_TRACE(int(k));
        link(k);
        hm.put8(link_at(k) + 32, 0x08);
        hm.put8(SB_CTL_BITS, 0x42);
        if (k == 9) fill_group(3);  // the ring's groups are 3 and 4
        ASSERT_TRUE(run(k).done());
        EXPECT_TRUE(group_empty(5));
        const std::vector<uint32_t> ring = live(k == 9 ? 4 : 3, 1, 0x181AEC);
        ASSERT_EQ(ring.size(), k == 0 ? 0u : 1u);
        if (!ring.empty()) {
            EXPECT_EQ(obj(ring[0]).param(), 0xF8u);
        }
        EXPECT_EQ(block().ctl_bits(), k == 9 ? 0x02 : 0x42);
    }
    struct Case {
        int16_t y;
        uint8_t ctl;
        bool splash;
        bool six_full = false;  // the splash takes group 6 only
        bool draw_zero = true;  // of 8
    } cases[] = {{186, 0, true},  {300, 0, true},       {185, 0, false},
                 {301, 0, false}, {200, 0x02, false}, {186, 0, false, true},
                 {200, 0, false, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.y << " " << int(k.ctl) << " " << k.draw_zero);
        link(2);
        hm.put16(link_at(2) + 84, uint16_t(k.y));
        hm.put8(SB_CTL_BITS, k.ctl);
        uint32_t seed = 0x600DF00D;
        for (;; seed += 0x9E3779B9u) {
            hm.put32(SB_RNG2_SEED, seed);
            if ((Obj_RandRange(&ctx, 8) == 0) == k.draw_zero) break;
        }
        hm.put32(SB_RNG2_SEED, seed);
        if (k.six_full) fill_group6_past_chain();
        ASSERT_TRUE(run(2).done());
        EXPECT_TRUE(live(7, 1, CB_CHAIN_STATE_SPLASH).empty());
        const std::vector<uint32_t> s = live(6, 1, CB_CHAIN_STATE_SPLASH);
        ASSERT_EQ(s.size(), k.splash ? 1u : 0u);
        if (k.splash) {
            EXPECT_EQ(obj(s[0]).param(), 0x20000000u);
        }
    }
}

}  // namespace

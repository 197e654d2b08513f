// The nine-armed boss's arms through their rows: the start from the arm's
// definition with the registers of each animation type, the one-frame wait,
// the trail buffer, and the arm's frame: its end with the boss, its
// destruction, the attack from the boss's table, the recoil of a hit, the
// way back and the swing home, shots thrown back, the trail drawn behind
// it, and frame-record animation.
#include <vector>

#include "game/bosses/scripted/fn_193D82.h"
#include "game/core/collision.h"
#include "game/core/list_script.h"
#include "game/core/nested_call.h"
#include "game/core/ram.h"
#include "tests/game/bosses/armed_boss_fixture.h"

namespace {

using namespace armed_boss_test;

constexpr uint32_t START = 0x193EE0;
constexpr uint32_t ENTRIES = 0x194A40, RETURN_SCRIPT = 0x19476C;
constexpr uint32_t A = obj_addr(3, 2), B = obj_addr(3, 3);
// Attack scripts lie below the return script, as the game's do.
constexpr uint32_t DEF = 0x1C7000, SCRIPTS = 0x1C7800, ATTACK_SCRIPT = 0x194600, OTHER_SCRIPT = 0x1C7900;
constexpr uint32_t REST_LIST = 0x1C7100, ATTACK_LIST = 0x1C7200, RECORDS = 0x1C7300;
constexpr uint8_t N = 10;           // the arm's index: attack bit 10, the third bit of the second byte
constexpr uint8_t REST_BASE = 0x60;  // the high byte of the attack start heading
constexpr uint32_t SEED = 0x27182818;

class ArmedArms : public ArmedBossTest {
protected:
    ArmedArms() {
        // Entry 4 names the definition.
        hm.poke_rom32(ENTRIES + 16 * 4 + 4, DEF);
        hm.poke_rom16(DEF + 0, 12);
        hm.poke_rom16(DEF + 2, 3);
        hm.poke_rom32(DEF + 4, 0xFFF0000E);
        hm.poke_rom32(DEF + 8, 0xFFEC0016);
        hm.poke_rom16(DEF + 12, 0x0A07);
        hm.poke_rom16(DEF + 14, uint16_t(-30));
        hm.poke_rom16(DEF + 16, 40);
        hm.poke_rom32(DEF + 18, REST_LIST);
        hm.poke_rom16(DEF + 22, uint16_t(N << 8 | 0x11));
        hm.poke_rom32(DEF + 24, ATTACK_LIST);
        hm.poke_rom16(DEF + 28, uint16_t(REST_BASE << 8 | 0x40));
        hm.poke_rom16(REST_LIST, 0);
        put_anim_list(hm, REST_LIST + 2, {{25, TILE_FRAME}, {-1, 0}});
        hm.poke_rom16(ATTACK_LIST, 0);
        put_anim_list(hm, ATTACK_LIST + 2, {{40, TILE_FRAME}, {-1, 0}});
        // The boss's arm scripts: arm N's waits 5 frames.
        hm.put32(AB_ARM_SCRIPTS, SCRIPTS);
        hm.poke_rom32(SCRIPTS + 4 * N, ATTACK_SCRIPT);
        ListScript(hm, ATTACK_SCRIPT).op(SCRIPT_OP_WAIT, 5).end();
        ListScript(hm, RETURN_SCRIPT).op(SCRIPT_OP_WAIT, 3).end();
        hm.put16(RAM_GAME_FRAME, 1);
        hm.put16(SB_PHASE, 2);
    }
    // Arm N at rest at the controller's offsets, with its trail buffer B.
    void arm(uint16_t heading, int16_t spin = 1024, uint32_t script = 0xFFFFFFFF) {
        put_obj(hm, 3, 2,
                with<uint8_t>(GameObj{}.handler(AB_ARM_STATE_ARM).parent(CTRL).param(ENTRIES + 16 * 4).rel_x(-30).rel_y(40)
                                  .world_x(fixed(CTRL_X - 30)).world_y(fixed(CTRL_Y + 40)).frame(TILE_FRAME)
                                  .anim_list(REST_LIST + 2).anim_timer(20).anim_type(0).angle(heading).script(script)
                                  .hp(fixed(12)).coll_flags(0x0A).hit_by(0), 34, N));
        hm.put16(A + 100, uint16_t(spin));
        hm.put32(A + 88, B);
        hm.put32(A + 104, B + 16);
        hm.put16(A + 98, 0);
        put_obj(hm, 3, 3, GameObj{}.handler(AB_ARM_STATE_TRAIL_IDLE).parent(A));
        for (uint32_t k = 0; k < 8; k++) {
            hm.put16(B + 16 + 10 * k, uint16_t(-100));
            hm.put16(B + 18 + 10 * k, uint16_t(-100));
            hm.put32(B + 22 + 10 * k, TILE_FRAME);
        }
        obj_set_free(hm, 3, 2, false);
        obj_set_free(hm, 3, 3, false);
    }
    void attack_bit(bool on) { hm.put8(SB_ATTACK_BITS + 1, on ? 0x20 : 0x00); }
    std::vector<uint32_t> debris() const { return live(5, 2, 0x17A1DE); }
};

// ---- start, wait, trail buffer --------------------------------------------------------

TEST_F(ArmedArms, TheStartTakesTheDefinitionAndSpawnsTheTrailBuffer) {
    pool_all_free(hm);
    put_obj(hm, 3, 2, GameObj{}.handler(START).parent(CTRL).param(ENTRIES + 16 * 4).hp(0x12345678).attack(-1)
                          .flip(3).zoom_x(4).player_index(5).angle(0x2200));
    obj_set_free(hm, 3, 2, false);
    const native_regs_t in = regs(A);
    const RowResult r = call_row(START, StackCall{}, in);
    ASSERT_TRUE(r.done());
    const GameObj a = obj(A);
    EXPECT_EQ(a.handler(), AB_ARM_STATE_WAIT);
    EXPECT_EQ(a.timer(), 1);
    EXPECT_EQ(a.hp(), fixed(12));
    EXPECT_EQ(a.attack(), fixed(3));
    EXPECT_EQ(a.box_left(), -16);
    EXPECT_EQ(a.box_right(), 14);
    EXPECT_EQ(a.box_top(), -20);
    EXPECT_EQ(a.box_bottom(), 22);
    EXPECT_EQ(hm.ram16(A + 52), 0x0A07);
    EXPECT_EQ(a.rel_x(), -30);
    EXPECT_EQ(a.rel_y(), 40);
    EXPECT_EQ(a.flip(), 0);
    EXPECT_EQ(a.zoom_x(), 0);
    EXPECT_EQ(hm.ram16(A + 34), N << 8 | 0x11);
    EXPECT_EQ(a.anim_type(), 0);
    EXPECT_EQ(a.anim_timer(), 25);
    EXPECT_EQ(a.script(), 0xFFFFFFFFu);
    EXPECT_EQ(a.target(), 0xFFFFFFFFu);
    const std::vector<uint32_t> buffers = live(3, 2, AB_ARM_STATE_TRAIL);
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(obj(buffers[0]).parent(), A);
    EXPECT_EQ(hm.ram32(A + 88), buffers[0]);
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = buffers[0];
    want.a[1] = REST_LIST + 2 + 6;
    want.a[2] = DEF + 24;
    EXPECT_TRUE(same_regs(r.regs, want));

    // With group 3 full beside the arm the buffer goes into group 4.
    pool_all_free(hm);
    fill_group(3);
    put_obj(hm, 3, 2, GameObj{}.handler(START).parent(CTRL).param(ENTRIES + 16 * 4));
    ASSERT_TRUE(call_row(START, StackCall{}, in).done());
    EXPECT_EQ(live(4, 1, AB_ARM_STATE_TRAIL), std::vector<uint32_t>{obj_addr(4, 0)});
    EXPECT_EQ(hm.ram32(A + 88), obj_addr(4, 0));
}

// A1 (and D1 for some types) as the game's start of each animation type
// leaves them, by the heading byte: 16 and 32 directions, the tilt of type 16.
TEST_F(ArmedArms, TheStartLeavesTheRegistersOfEachAnimationType) {
    constexpr uint32_t L = REST_LIST + 2;
    // Bytes that read negative where D1 is taken.
    const auto rom_byte = [&](uint32_t a) { return uint8_t(0x80 + ((a - L) * 7) % 120); };
    for (uint32_t i = 0; i < 600; i++) hm.poke_rom8(L + i, rom_byte(L + i));
    struct Case {
        uint16_t type;
        uint8_t h;
        uint32_t a1;
        int32_t d1_at;  // -1: D1 unchanged
    } cases[] = {
        {4, 0x29, L + 12 * 3 + 12, -1},           // o = (0x31 >> 4) = 3
        {6, 0xF9, L + 14 * 0 + 12, int32_t(L + 13)},  // o wraps to 0
        {6, 0x2C, L + 14 * 3 + 12, int32_t(L + 14 * 3 + 13)},
        {7, 0x2C, L + 14 * 6 + 12, int32_t(L + 14 * 6 + 13)},
        {9, 0x57, L + 6 * 5 + 6, -1},
        {10, 0x57, L + 6 * 11 + 6, -1},
        {12, 0x88, L + 14 * 9 + 12, -1},
        {14, 0x38, L + 0x40 + 14, int32_t(L + 0x40 + 15)},
        {14, 0x39, L + 0x40 + 14, int32_t(L + 0x40 + 15)},  // the low bits of h + 8 go
        {15, 0x13, L + 16 * 2 + 14, int32_t(L + 16 * 2 + 15)},
        {16, 0x1F, L + 6, -1},                    // tilt negative
        {16, 0x61, L + 6 + 6 * 16, -1},           // tilt 65, above 64
        {16, 0x60, L + 6 + 6 * 16, -1},           // tilt 64: (0x60 - 30) >> 2 = 16
        {16, 0x2A, L + 6 + 6 * 3, -1},
        {13, 0x00, L + 16, int32_t(L + 17)},
        {11, 0x00, L + 16, -1},
        {5, 0x00, L + 14, int32_t(L + 15)},
        {1, 0x2C, L + 4 * 3, -1},
        {2, 0x2C, L + 4 * 6, -1},
        {3, 0x00, L + 14, -1},
        {8, 0x00, L + 8, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " heading " << int(k.h));
        hm.poke_rom16(REST_LIST, k.type);
        pool_all_free(hm);
        put_obj(hm, 3, 2, GameObj{}.handler(START).parent(CTRL).param(ENTRIES + 16 * 4).angle(uint16_t(k.h << 8)));
        obj_set_free(hm, 3, 2, false);
        const native_regs_t in = regs(A);
        const RowResult r = call_row(START, StackCall{}, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.a[1], k.a1);
        EXPECT_EQ(r.regs.d[1], k.d1_at < 0 ? in.d[1] : uint32_t(int32_t(int8_t(rom_byte(uint32_t(k.d1_at))))));
        EXPECT_EQ(obj(A).anim_type(), k.type);
    }
    for (const uint16_t type : {uint16_t(17), uint16_t(0xFFFF)}) {
        hm.poke_rom16(REST_LIST, type);
        put_obj(hm, 3, 2, GameObj{}.handler(START).parent(CTRL).param(ENTRIES + 16 * 4));
        EXPECT_TRUE(declined_clean(run(START, A))) << type;
    }
}

TEST_F(ArmedArms, TheArmWaitsOneFrame) {
    struct Case {
        uint16_t timer, after;
        uint32_t state;
    } cases[] = {{1, 0, AB_ARM_STATE_ARM}, {2, 1, AB_ARM_STATE_WAIT}, {0, 0xFFFF, AB_ARM_STATE_WAIT}};
    for (const Case& k : cases) {
        put_obj(hm, 3, 2, GameObj{}.handler(AB_ARM_STATE_WAIT).timer(k.timer));
        const RowResult r = run(AB_ARM_STATE_WAIT, A);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(A).timer(), k.after);
        EXPECT_EQ(obj(A).handler(), k.state);
        EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, regs(A))));
    }
}

TEST_F(ArmedArms, TheTrailBufferFillsItsRingOutOfSight) {
    put_obj(hm, 3, 2, GameObj{}.handler(AB_ARM_STATE_ARM));
    hm.put16(A + 98, 5);
    put_obj(hm, 3, 3, GameObj{}.handler(AB_ARM_STATE_TRAIL).parent(A));
    const native_regs_t in = regs(B);
    RowResult r = call_row(AB_ARM_STATE_TRAIL, StackCall{}, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(A + 104), B + 16);
    EXPECT_EQ(hm.ram16(A + 98), 0);
    for (uint32_t k = 0; k < 8; k++) {
        EXPECT_EQ(hm.ram16(B + 16 + 10 * k), 0xFF9C) << k;
        EXPECT_EQ(hm.ram16(B + 18 + 10 * k), 0xFF9C) << k;
        EXPECT_EQ(hm.ram16(B + 20 + 10 * k), 0) << k;
        EXPECT_EQ(hm.ram32(B + 22 + 10 * k), 0x28740u) << k;
    }
    EXPECT_EQ(obj(B).handler(), AB_ARM_STATE_TRAIL_IDLE);
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = (in.d[0] & 0xFFFF0000u) | 0xFFFF;
    want.a[1] = B + 96;
    EXPECT_TRUE(same_regs(r.regs, want));
    r = call_row(AB_ARM_STATE_TRAIL_IDLE, StackCall{}, in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {{B, B + 3}}));
}

// ---- the arm's frame ----------------------------------------------------------------

TEST_F(ArmedArms, TheArmAndItsBufferGoWithTheBoss) {
    arm(0);
    hm.put16(SB_PHASE, 0xFFFF);
    const RowResult r = run(AB_ARM_STATE_ARM, A);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 3, 2));
    EXPECT_TRUE(obj_is_free(hm, 3, 3));
    EXPECT_TRUE(r.sound_msgs.empty());
}

// Destroyed: 30000 to the player behind the hit, the rank raised, the arm
// marked lost, the death sequence and its sound; the boss hears of it only
// when the arm was not attacking.
TEST_F(ArmedArms, ADestroyedArmScoresAndMarksItselfLost) {
    constexpr uint32_t SHOT = obj_addr(7, 0);
    struct Case {
        uint8_t hit_by;
        uint32_t partner, script;
        int32_t hp;
        bool paid, reported;
    } cases[] = {
        {1, SHOT, 0xFFFFFFFF, 0, true, true},
        {2, PLAYER_RECS[0], 0xFFFFFFFF, fixed(-3), true, true},
        {1, SHOT, ATTACK_SCRIPT, 0x0000FFFF, true, false},
        {0, SHOT, 0, fixed(0, 0x8000), false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.hit_by) << " " << hex(k.script));
        pool_all_free(hm);
        ScriptBossBlock::after_reset().place(hm);
        hm.put32(AB_ARM_SCRIPTS, SCRIPTS);
        arm(0, 1024, k.script);
        hm.put32(A + 36, uint32_t(k.hp));
        hm.put8(A + 53, k.hit_by);
        hm.put32(A + 54, k.partner);
        hm.put16(AB_ARMS_LOST, 0x8001);
        hm.put32(RAM_RANK_AUX, 1000);
        put_player(hm, 0, PlayerRec{}.score(500));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
        obj_set_free(hm, 7, 0, false);
        hm.put8(RAM_SND_ALT, k.hit_by == 2);  // one loss heard from the other set
        const native_regs_t in = regs(A);
        const RowResult r = call_row(AB_ARM_STATE_ARM, StackCall{}, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(PLAYER_RECS[0] + 72), k.paid ? 30500u : 500u);
        EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 1000u + 76895u);
        EXPECT_EQ(hm.ram16(AB_ARMS_LOST), 0x8021);
        EXPECT_EQ(played(r), std::vector<uint8_t>({uint8_t(k.hit_by == 2 ? 22 + 83 : 22)}));
        EXPECT_TRUE(obj_is_free(hm, 3, 2));
        EXPECT_TRUE(obj_is_free(hm, 3, 3));
        const std::vector<uint32_t> deaths = live(3, 2, 0x179DEE);
        ASSERT_EQ(deaths.size(), 1u);
        const ScriptBossBlock b = block();
        EXPECT_EQ((b.flags() & 0x20) != 0, k.reported);
        EXPECT_EQ(b.last_hitter(), k.reported ? k.partner : 0u);
        EXPECT_EQ(b.last_hit_kind(), k.reported ? uint16_t(0x0A00 | k.hit_by) : 0);
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = deaths[0];
        if (k.paid) want.a[1] = PLAYER_RECS[0];
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // With group 3 full the death piece goes into group 4.
    pool_all_free(hm);
    fill_group(3);
    arm(0, 1024);
    hm.put32(A + 36, 0);
    ASSERT_TRUE(run(AB_ARM_STATE_ARM, A).done());
    EXPECT_EQ(live(4, 1, 0x179DEE).size(), 1u);

    // One whole hit point left: still an arm.
    pool_all_free(hm);
    arm(0, 1024);
    hm.put32(A + 36, uint32_t(fixed(1)));
    ASSERT_TRUE(run(AB_ARM_STATE_ARM, A).done());
    EXPECT_EQ(obj(A).handler(), AB_ARM_STATE_ARM);
    EXPECT_TRUE(live(3, 2, 0x179DEE).empty());
}

// With its bit raised and a player to attack, the arm takes its attack list,
// heading and flags, starts its script from the boss's table, plays its
// sound and throws four pieces upward; then the frame's script step runs and
// the spin grows. With no player it stays at rest.
TEST_F(ArmedArms, TheAttackStartsFromTheBossesTable) {
    for (const bool player : {true, false}) {
        SCOPED_TRACE(player);
        pool_all_free(hm);
        arm(uint16_t((REST_BASE - 16) << 8), 1024);
        attack_bit(true);
        hm.put32(RAM_TARGET_PLAYER, player ? PLAYER_RECS[0] : 0);
        hm.put32(SB_RNG2_SEED, SEED);
        const RowResult r = run(AB_ARM_STATE_ARM, A);
        ASSERT_TRUE(r.done());
        const GameObj a = obj(A);
        EXPECT_EQ(a.target(), player ? PLAYER_RECS[0] : 0u);
        if (!player) {
            // At rest on its heading: it goes home, with the rest list.
            EXPECT_EQ(a.script(), 0xFFFFFFFFu);
            EXPECT_EQ(a.anim_list(), REST_LIST + 2);
            continue;
        }
        EXPECT_EQ(a.anim_list(), ATTACK_LIST + 2);
        EXPECT_EQ(a.anim_timer(), 40 - 1);
        EXPECT_EQ(a.coll_flags(), 20);
        EXPECT_EQ(a.script(), ATTACK_SCRIPT);
        EXPECT_EQ(a.script_timer(), 4);
        EXPECT_EQ(a.loop_count(), 0);
        EXPECT_EQ(hm.ram16(A + 100), 256 + 32);
        EXPECT_EQ(a.angle(), uint16_t((REST_BASE << 8 | 0x40) + 288));
        EXPECT_EQ(played(r), std::vector<uint8_t>({58}));
        // Thrown upward: angle 128 plus a draw of range 16 each, in the draws' order.
        const std::vector<uint32_t> pieces = debris();
        ASSERT_EQ(pieces.size(), 4u);
        hm.put32(SB_RNG2_SEED, SEED);
        for (const uint32_t p : pieces) {
            EXPECT_EQ(obj(p).param(), uint32_t(uint8_t(Obj_RandRange(&ctx, 16) - 128)));
            EXPECT_EQ(obj(p).parent(), A);
        }
        EXPECT_EQ(a.handler(), AB_ARM_STATE_ARM);
    }
    // With group 5 full the pieces go into group 6.
    pool_all_free(hm);
    fill_group(5);
    arm(uint16_t((REST_BASE - 16) << 8), 1024);
    attack_bit(true);
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
    hm.put32(SB_RNG2_SEED, SEED);
    ASSERT_TRUE(run(AB_ARM_STATE_ARM, A).done());
    EXPECT_EQ(live(6, 1, 0x17A1DE).size(), 4u);
}

// A hit during the attack knocks the arm 5 right and up to 5 up or down
// instead of the script's step.
TEST_F(ArmedArms, AHitDuringTheAttackKnocksTheArmBack) {
    for (const uint8_t hit : {uint8_t(0), uint8_t(2)}) {
        SCOPED_TRACE(int(hit));
        arm(0x1000, 512, ATTACK_SCRIPT);
        hm.put16(A + 72, 5);
        attack_bit(true);
        hm.put8(A + 53, hit);
        hm.put32(A + 54, PLAYER_RECS[0]);
        hm.put32(SB_RNG2_SEED, SEED);
        ASSERT_TRUE(run(AB_ARM_STATE_ARM, A).done());
        const int16_t dy = rand_from(SEED, 5);
        EXPECT_EQ(obj(A).world_pixel_x(), CTRL_X - 30 + (hit ? 5 : 0));
        EXPECT_EQ(obj(A).world_pixel_y(), CTRL_Y + 40 + (hit ? dy : 0));
        // The sprite follows the anchor this frame, centred on the tile.
        EXPECT_EQ(obj(A).pixel_x(), CTRL_X - 30 + (hit ? 5 : 0) - 8);
        EXPECT_EQ(obj(A).pixel_y(), CTRL_Y + 40 + (hit ? dy : 0) - 8);
        EXPECT_EQ(obj(A).script_timer(), hit ? 5 : 4);
        EXPECT_EQ(hm.ram16(A + 100), 512 + 32);
        EXPECT_EQ(obj(A).angle(), 0x1000 + 544);
    }
}

TEST_F(ArmedArms, TheSpinGrowsTo2048AndHumsEvery32Frames) {
    struct Case {
        int16_t spin, after;
        uint16_t frame;
        int16_t phase;
        bool hum;
    } cases[] = {
        {2047, 2048 + 31, 1, 2, false}, {2015, 2047, 0x40, 2, true}, {2048, 2048, 0x20, 0, false},
        {-300, -268, 0x1F, 1, false},
        // Every 32nd frame: not on the 16th, and on the 96th.
        {2015, 2047, 0x10, 2, false}, {2015, 2047, 0x60, 3, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.spin);
        arm(0, k.spin, ATTACK_SCRIPT);
        hm.put16(A + 72, 5);
        attack_bit(true);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put16(SB_PHASE, uint16_t(k.phase));
        hm.put8(RAM_SND_ALT, 1);
        const RowResult r = run(AB_ARM_STATE_ARM, A);
        ASSERT_TRUE(r.done());
        const int16_t want = k.spin <= 2047 ? int16_t(k.spin + 32) : int16_t(2048);
        EXPECT_EQ(int16_t(hm.ram16(A + 100)), want);
        EXPECT_EQ(played(r), k.hum ? std::vector<uint8_t>({43 + 83}) : std::vector<uint8_t>());
    }
}

// Home is the rest heading byte less 16, to 4 units. At home with the spin
// down to 1024 the arm takes its rest list, flags and sound and throws four
// pieces; with the spin at 2048 it swings eight more frames first.
TEST_F(ArmedArms, TheArmSwingsHomeOnceItsSpinIsDown) {
    constexpr uint8_t HOME = REST_BASE - 16;
    arm(uint16_t(HOME << 8 | 0x03), 1024);
    hm.put32(A + 58, ATTACK_LIST + 2);
    hm.put8(A + 52, 20);
    attack_bit(false);
    hm.put32(SB_RNG2_SEED, SEED);
    hm.put8(RAM_SND_ALT, 1);
    RowResult r = run(AB_ARM_STATE_ARM, A);
    hm.put8(RAM_SND_ALT, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(A).anim_list(), REST_LIST + 2);
    EXPECT_EQ(obj(A).coll_flags(), 0x0A);
    EXPECT_EQ(played(r), std::vector<uint8_t>({58 + 83}));
    // Thrown downward this time: the draws alone are the angles.
    const std::vector<uint32_t> pieces = debris();
    ASSERT_EQ(pieces.size(), 4u);
    hm.put32(SB_RNG2_SEED, SEED);
    for (const uint32_t p : pieces) EXPECT_EQ(obj(p).param(), uint32_t(uint8_t(Obj_RandRange(&ctx, 16))));
    EXPECT_EQ(obj(A).angle(), HOME << 8 | 0x03);

    // 2048 down by 128 a frame: 8 frames, 0x2E00 of heading, to land home.
    pool_all_free(hm);
    arm(uint16_t((HOME - 0x2E) << 8), 2048);
    hm.put32(A + 58, ATTACK_LIST + 2);
    attack_bit(false);
    std::vector<int16_t> spins;
    for (int f = 0; f < 9; f++) {
        r = run(AB_ARM_STATE_ARM, A);
        ASSERT_TRUE(r.done());
        spins.push_back(int16_t(hm.ram16(A + 100)));
        if (f < 8) {
            EXPECT_TRUE(played(r).empty()) << f;
        }
    }
    EXPECT_EQ(spins, std::vector<int16_t>({1920, 1792, 1664, 1536, 1408, 1280, 1152, 1024, 1024}));
    EXPECT_EQ(played(r), std::vector<uint8_t>({58}));
    EXPECT_EQ(obj(A).anim_list(), REST_LIST + 2);
    // Off home by one unit of 4, it keeps swinging at 1024.
    arm(uint16_t((HOME + 4) << 8), 1024);
    ASSERT_TRUE(run(AB_ARM_STATE_ARM, A).done());
    EXPECT_EQ(obj(A).angle(), uint16_t((HOME + 4) << 8) + 1024);
    // A frame-record arm does not swing.
    arm(0x1200, 2048);
    hm.put16(A + 64, 13);
    hm.put32(A + 58, RECORDS);
    hm.poke_rom16(RECORDS + 18, uint16_t(-1));
    ASSERT_TRUE(run(AB_ARM_STATE_ARM, A).done());
    EXPECT_EQ(obj(A).angle(), 0x1200);
    EXPECT_EQ(hm.ram16(A + 100), 2048);
}

// With the bit dropped while a script runs, the arm heads for its rest
// point on the return script, which starts again while its first entry runs.
TEST_F(ArmedArms, TheArmReturnsToItsRestPoint) {
    struct Case {
        uint32_t script;
        uint16_t timer;
        uint32_t after;
        uint16_t timer_after;
    } cases[] = {
        {ATTACK_SCRIPT, 2, RETURN_SCRIPT, 2},
        {RETURN_SCRIPT, 1, RETURN_SCRIPT, 2},
        {RETURN_SCRIPT + 10, 0, 0xFFFFFFFF, 0},
        {0, 0, RETURN_SCRIPT, 2},
        {OTHER_SCRIPT, 4, OTHER_SCRIPT, 3},
    };
    ListScript(hm, OTHER_SCRIPT).op(SCRIPT_OP_WAIT, 4).end();
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.script));
        arm(0x4000, 700, k.script);
        hm.put16(A + 72, k.timer);
        hm.put16(A + 102, 0x7700);
        put_obj(hm, 2, 0, GameObj{}.handler(0x193096).world_x(fixed(CTRL_X + 11)).world_y(fixed(CTRL_Y - 7)));
        attack_bit(false);
        ASSERT_TRUE(run(AB_ARM_STATE_ARM, A).done());
        const GameObj a = obj(A);
        EXPECT_EQ(a.script(), k.after);
        if (k.after != 0xFFFFFFFF) {
            EXPECT_EQ(a.script_timer(), k.timer_after);
        }
        EXPECT_EQ(a.target(), uint32_t(uint16_t(CTRL_X + 11 - 30)) << 16 | uint16_t(CTRL_Y - 7 + 40));
        EXPECT_EQ(a.angle(), 0x4000 + 700);
        EXPECT_EQ(hm.ram16(A + 102), 0x7700);
    }
}

// The bomb's vortex takes an arm that is attacking or on its way back, once:
// its mark is set beside the byte it shares and the reaction spawned with
// speed 1024. An arm at rest does not react.
TEST_F(ArmedArms, TheVortexTakesAnAttackingOrReturningArmOnce) {
    struct Case {
        bool attack;
        uint32_t script;
        bool reacts;
    } cases[] = {{true, ATTACK_SCRIPT, true}, {false, ATTACK_SCRIPT, true}, {false, 0xFFFFFFFF, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.attack << " " << hex(k.script));
        pool_all_free(hm);
        arm(0x4000, 700, k.script);
        hm.put16(A + 72, 5);
        hm.put8(A + 35, 0x11);
        attack_bit(k.attack);
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
        for (int frame = 0; frame < 2; frame++) {
            SCOPED_TRACE(frame);
            ASSERT_TRUE(run(AB_ARM_STATE_ARM, A).done());
            const std::vector<uint32_t> taken = live(3, 2, 0x17ABDC);
            ASSERT_EQ(taken.size(), k.reacts ? 1u : 0u);
            EXPECT_EQ(hm.ram8(A + 35), k.reacts ? 0x91 : 0x11);
            if (k.reacts) {
                EXPECT_EQ(obj(taken[0]).param(), 1024u);
                EXPECT_EQ(obj(taken[0]).parent(), A);
            }
        }
    }
}

// Player shots of kinds other than 0 and 4-6 bounce back harmless off an arm
// that takes damage. Armour forgets its hit before the draw (the shot bursts
// back by itself there), so an armoured arm neither throws the shot nor
// flashes.
TEST_F(ArmedArms, ShotsBounceOffTheArm) {
    constexpr uint32_t SHOT = obj_addr(7, 0);
    for (const uint8_t flags : {uint8_t(0x14), uint8_t(0x0A)}) {
        for (const uint8_t kind : {uint8_t(0), uint8_t(1), uint8_t(3), uint8_t(4), uint8_t(5), uint8_t(6), uint8_t(7)}) {
            SCOPED_TRACE(testing::Message() << "flags " << int(flags) << " kind " << int(kind));
            arm(0x4000);
            hm.put8(A + 52, flags);
            hm.put8(A + 53, 1);
            hm.put32(A + 54, SHOT);
            put_obj(hm, 7, 0, GameObj{}.player_index(kind).attack(fixed(2)).flip(0x40).colour(1));
            hm.put32(SHOT + 72, 0x00030000);
            hm.put16(SHOT + 76, 100);
            hm.put32(SB_RNG2_SEED, SEED);
            hm.put8(RAM_SND_ALT, kind == 7);  // the last bounce heard from the other set
            const RowResult r = run(AB_ARM_STATE_ARM, A);
            ASSERT_TRUE(r.done());
            const bool armoured = flags & 0x02;
            const bool bounces = !armoured && kind != 0 && (kind < 4 || kind > 6);
            EXPECT_EQ(hm.ram32(SHOT + 72), bounces ? 0xFFFD0000u : 0x00030000u);
            EXPECT_EQ(hm.ram16(SHOT + 76), bounces ? 100 + rand_from(SEED, 4) : 100);
            EXPECT_EQ(obj(SHOT).flip(), bounces ? 0x41 : 0x40);
            EXPECT_EQ(obj(SHOT).colour(), bounces ? 4 : 1);
            EXPECT_EQ(obj(SHOT).attack(), bounces ? 0 : fixed(2));
            EXPECT_EQ(played(r), bounces ? std::vector<uint8_t>({uint8_t(kind == 7 ? 15 + 83 : 15)})
                                         : std::vector<uint8_t>());
            EXPECT_EQ(obj(A).colour(), armoured ? 0 : 6);
            EXPECT_EQ(obj(A).hit_by(), 0);
        }
    }
    // A frame-record arm flashes 6 on a hit only while it can be hurt; armour
    // shows the boss's colour.
    for (const uint8_t flags : {uint8_t(0x14), uint8_t(0x0A)}) {
        SCOPED_TRACE(int(flags));
        arm(0x4000);
        hm.put16(A + 64, 13);
        hm.poke_rom16(RECORDS, 3);
        hm.poke_rom32(RECORDS + 2, TILE_FRAME);
        hm.poke_rom16(RECORDS + 18, 0xFFFF);
        hm.put32(A + 58, RECORDS);
        hm.put16(A + 62, 2);
        hm.put8(SB_BODY_COLOUR, 0x0C);
        hm.put8(A + 52, flags);
        hm.put8(A + 53, 1);
        hm.put32(A + 54, SHOT);
        put_obj(hm, 7, 0, GameObj{}.player_index(1).attack(fixed(2)));
        ASSERT_TRUE(run(AB_ARM_STATE_ARM, A).done());
        EXPECT_EQ(obj(A).colour(), (flags & 0x02) ? 0x0C : 6);
        EXPECT_EQ(obj(A).hit_by(), 0);
    }
}

// The trail: this frame's slot takes the sprite; slots 6, 4 and 2 frames old
// are drawn in colour 2 before the arm, which shows 6 on a hit, else 0.
// Every slot has its own frame and flip word, so a copy taken from the slot
// beside the right one shows.
TEST_F(ArmedArms, TheArmDrawsItsTrailBehindIt) {
    constexpr uint32_t SLOT_FRAMES = 0x1C2200;
    constexpr uint16_t SLOT_TILE = 0x700;
    for (uint32_t k = 0; k < 8; k++) put_tile_frame(hm, SLOT_FRAMES + 8 * k, uint16_t(SLOT_TILE + k), 0x0015);
    // A hit shows on an arm that takes damage, not on armour.
    // From slot 7 the ring wraps: this frame's is slot 0, the trail slots 2, 4 and 6.
    struct Case {
        uint8_t hit, flags;
        uint16_t slot;
    } cases[] = {{0, 0x08, 1}, {2, 0x08, 1}, {2, 0x0A, 1}, {0, 0x08, 7}};
    for (const auto& [hit, flags, slot] : cases) {
        SCOPED_TRACE(testing::Message() << int(hit) << " flags " << int(flags) << " slot " << slot);
        const bool shows = hit != 0 && !(flags & 0x02);
        const uint32_t now = (slot + 1) & 7;
        const uint32_t aged[3] = {(now - 6) & 7, (now - 4) & 7, (now - 2) & 7};
        arm(0x4000);
        hm.put8(A + 52, flags);
        hm.put16(A + 98, slot);
        for (uint32_t k = 0; k < 8; k++) {
            hm.put16(B + 16 + 10 * k, uint16_t(10 * k));
            hm.put16(B + 18 + 10 * k, uint16_t(5 * k));
            hm.put16(B + 20 + 10 * k, uint16_t((k << 8) | 0x30 | k));  // flip byte k; its colour byte is replaced
            hm.put32(B + 22 + 10 * k, SLOT_FRAMES + 8 * k);
        }
        hm.put8(A + 53, hit);
        hm.put32(A + 54, PLAYER_RECS[0]);
        hm.put16(A + 28, 0x0305);  // flip and colour, kept whole in the slot
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const native_regs_t in = regs(A);
        const RowResult r = call_row(AB_ARM_STATE_ARM, StackCall{}, in);
        ASSERT_TRUE(r.done());
        // This frame's slot takes the sprite at the anchor, centred on the tile.
        EXPECT_EQ(hm.ram16(A + 98), now);
        EXPECT_EQ(int16_t(hm.ram16(B + 16 + 10 * now)), CTRL_X - 30 - 8);
        EXPECT_EQ(int16_t(hm.ram16(B + 18 + 10 * now)), CTRL_Y + 40 - 8);
        EXPECT_EQ(hm.ram16(B + 20 + 10 * now), 0x0305);
        const std::vector<SpriteDrawn> drawn = drawn_sprites(hm);
        ASSERT_EQ(drawn.size(), 4u);
        // Ages 6, 4 and 2 in that order (slots 4, 6 and 0 from slot 2).
        for (uint32_t i = 0; i < 3; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(drawn[i].x, int(10 * aged[i]));
            EXPECT_EQ(drawn[i].y, int(5 * aged[i]));
            EXPECT_EQ(drawn[i].tile, SLOT_TILE + aged[i]);
            // The trail's attribute: the slot's flip byte over the frame's, colour 2.
            EXPECT_EQ(hm.ram16(SPRITE_FIRST + i * 16 + 8), uint16_t(aged[i] << 8 | 0x02));
        }
        EXPECT_EQ(drawn[3].x, CTRL_X - 30 - 8);
        EXPECT_EQ(drawn[3].y, CTRL_Y + 40 - 8);
        EXPECT_EQ(drawn[3].tile, TILE);
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 3 * 16 + 8), shows ? 0x0306 : 0x0315);
        EXPECT_EQ(obj(A).colour(), shows ? 6 : 0);
        EXPECT_EQ(obj(A).hit_by(), 0);
        native_regs_t want = drawn_tile(returned_regs(StackCall{}, in), A);
        want.d[0] = (want.d[0] & 0xFFFF0000u) | 0xFFFF;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// Frame-record lists: a record shows for its timer; then the word after it
// (the next record's timer) moves on to that record when positive, holds
// when negative, and when 0 chains to the list whose address follows it.
// Held or counting, the record's dx/dy move the sprite each frame.
TEST_F(ArmedArms, FrameRecordListsStepInline) {
    constexpr uint32_t R0 = RECORDS, R1 = RECORDS + 18, NEXT = 0x1C7400, NEXT_RECORDS = 0x1C7500;
    const auto record = [&](uint32_t at, uint16_t timer, uint8_t attr, int8_t dx, int8_t dy) {
        hm.poke_rom16(at, timer);
        hm.poke_rom32(at + 2, TILE_FRAME);
        hm.poke_rom16(at + 6, attr);
        hm.poke_rom32(at + 8, 0xFFF8000A);
        hm.poke_rom32(at + 12, 0xFFF40006);
        hm.poke_rom8(at + 16, uint8_t(dx));
        hm.poke_rom8(at + 17, uint8_t(dy));
    };
    hm.poke_rom16(NEXT, 0);
    put_anim_list(hm, NEXT + 2, {{9, TILE_FRAME}, {-1, 0}});
    // A list of frame records starts at its first record, which moves the sprite.
    hm.poke_rom16(NEXT_RECORDS, 13);
    record(NEXT_RECORDS + 2, 7, 0x03, 7, -2);
    struct Case {
        uint16_t next;      // the word after R0
        int16_t timer;
        uint32_t cursor_after;
        int16_t timer_after;
        int dx, dy;
        uint16_t type_after;
    } cases[] = {
        {4, 2, R0, 1, 2, -1, 13},
        {4, -1, R0, -1, 2, -1, 13},
        {0xFFFF, 0, R0, 0, 2, -1, 13},
        {4, 0, R1, 3, -3, 5, 13},
        {1, 0, R1, 0, -3, 5, 13},
        {0, 0, NEXT + 2, 8, 0, 0, 0},
        {0, 0, NEXT_RECORDS + 2, 6, 7, -2, 13},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.next << " timer " << k.timer);
        record(R0, 3, 0x01, 2, -1);
        record(R1, k.next, 0x02, -3, 5);
        if (k.next == 0) hm.poke_rom32(R0 + 20, k.cursor_after - 2);
        arm(0x4000);
        hm.put16(A + 64, 13);
        hm.put32(A + 58, R0);
        hm.put16(A + 62, uint16_t(k.timer));
        hm.put8(A + 29, 6);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run(AB_ARM_STATE_ARM, A).done());
        EXPECT_EQ(obj(A).anim_list(), k.cursor_after);
        EXPECT_EQ(int16_t(obj(A).anim_timer()), k.timer_after);
        EXPECT_EQ(obj(A).anim_type(), k.type_after);
        EXPECT_EQ(obj(A).pixel_x(), CTRL_X - 30 + k.dx - 8);
        EXPECT_EQ(obj(A).pixel_y(), CTRL_Y + 40 + k.dy - 8);
        if (k.cursor_after == R1) {
            EXPECT_EQ(obj(A).flip(), 0x02);
            EXPECT_EQ(obj(A).box_left(), -8);
            EXPECT_EQ(obj(A).box_bottom(), 6);
        }
        // A frame-record arm is drawn once, with the part colours.
        EXPECT_EQ(drawn_sprites(hm).size(), k.type_after == 13 ? 1u : 4u);
        if (k.type_after == 13) {
            EXPECT_EQ(obj(A).colour(), 8);
        }
    }
}

// The arm registers as a target and then as a hazard unless a scripted
// phase runs; an armoured arm that was hit throws a spark now and then.
TEST_F(ArmedArms, TheArmRegistersAndAnArmouredHitSparks) {
    constexpr uint32_t SHOT = obj_addr(7, 0);
    const uint32_t zero_seed = seed_drawing(5, 0), other_seed = seed_drawing(5, 2);
    struct Case {
        uint8_t ctl, flags;
        uint32_t seed;
        bool registers, spark;
        bool full = false;  // both lists full: the arm goes past their ends all the same
        int16_t shot_dx = -30;  // the shot's x from the boss's, with the arm's anchor at -30
        uint8_t kind = 0;       // the shot's kind byte
        uint16_t frame = 1;
        uint8_t hit = 1;        // 2: the ship itself
    } cases[] = {
        {0x00, 0x02, zero_seed, true, true}, {0x01, 0x02, zero_seed, false, true},
        {0x00, 0x02, other_seed, true, false}, {0x00, 0x08, zero_seed, true, false},
        {0x00, 0x08, zero_seed, true, false, true},
        // A point one pixel left of the anchor is a point like any other.
        {0x00, 0x02, zero_seed, true, true, false, -31},
        // Shots of other kinds than 0 and 4 show their point every fourth frame.
        {0x00, 0x02, zero_seed, true, false, false, -30, 1, 2}, {0x00, 0x02, zero_seed, true, true, false, -30, 1, 4},
        {0x00, 0x02, zero_seed, true, true, false, -30, 4, 2},
        // The ship's touch every third frame.
        {0x00, 0x02, zero_seed, true, false, false, -30, 0, 2, 2}, {0x00, 0x02, zero_seed, true, true, false, -30, 0, 3, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.ctl) << " " << int(k.flags) << " " << hex(k.seed) << " " << k.full
                                        << " kind " << int(k.kind) << " frame " << k.frame << " hit " << int(k.hit));
        pool_all_free(hm);
        arm(0x4000);
        // The arm's box spans 154..170 x 84..100 once it has moved to its anchor (170, 100).
        for (const auto& [field, v] : {std::pair{44, -8}, {46, 8}, {48, -8}, {50, 8}}) hm.put16(A + field, uint16_t(v));
        hm.put8(A + 52, k.flags);
        hm.put8(A + 53, k.hit);
        hm.put32(A + 54, k.hit == 2 ? PLAYER_RECS[0] : SHOT);
        hm.put16(RAM_GAME_FRAME, k.frame);
        put_obj(hm, 7, 0, GameObj{}.x(fixed(CTRL_X + k.shot_dx)).y(fixed(CTRL_Y + 40)).box_left(0).box_right(1).box_top(0)
                              .box_bottom(1).player_index(k.kind));
        hm.put8(SB_CTL_BITS, k.ctl);
        const uint32_t target_end = k.full ? COLL_SHOT_LIST : COLL_TARGET_LIST;
        const uint32_t hazard_end = k.full ? COLL_LIST_AREA_END : COLL_HAZARD_LIST + 4;
        hm.put32(COLL_TARGET_END, target_end);
        hm.put32(COLL_HAZARD_END, hazard_end);
        hm.put32(SB_RNG2_SEED, k.seed);
        ASSERT_TRUE(run(AB_ARM_STATE_ARM, A).done());
        EXPECT_EQ(hm.ram32(COLL_TARGET_END), target_end + (k.registers ? 4 : 0));
        EXPECT_EQ(hm.ram32(COLL_HAZARD_END), hazard_end + (k.registers ? 4 : 0));
        if (k.registers) {
            EXPECT_EQ(hm.ram32(target_end), A);
            EXPECT_EQ(hm.ram32(hazard_end), A);
        }
        // In group 5, the first of its two.
        const std::vector<uint32_t> sparks = live(5, 1, 0x17A122);
        ASSERT_EQ(sparks.size(), k.spark ? 1u : 0u);
        if (k.spark && k.hit == 1) {
            EXPECT_EQ(obj(sparks[0]).param() >> 16, uint16_t(k.shot_dx + 30)) << "x from the anchor";
        }
    }
    // With group 5 full the spark goes into group 6.
    pool_all_free(hm);
    fill_group(5);
    arm(0x4000);
    for (const auto& [field, v] : {std::pair{44, -8}, {46, 8}, {48, -8}, {50, 8}}) hm.put16(A + field, uint16_t(v));
    hm.put8(A + 52, 0x02);
    hm.put8(A + 53, 1);
    hm.put32(A + 54, SHOT);
    put_obj(hm, 7, 0, GameObj{}.x(fixed(CTRL_X - 30)).y(fixed(CTRL_Y + 40)).box_left(0).box_right(1).box_top(0)
                          .box_bottom(1).player_index(0));
    hm.put32(SB_RNG2_SEED, zero_seed);
    ASSERT_TRUE(run(AB_ARM_STATE_ARM, A).done());
    EXPECT_EQ(live(6, 1, 0x17A122).size(), 1u);
}

// Nothing is played on a frame the game has to run: the swing sound of an
// attack start waits until the script, the animation and the draws are done.
TEST_F(ArmedArms, AFrameLeftToTheGamePlaysNothing) {
    ListScript(hm, ATTACK_SCRIPT).op(SCRIPT_OP_ATTACK_BITS_SET, 5).end();
    arm(0);
    attack_bit(true);
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
    RowResult r = run(AB_ARM_STATE_ARM, A);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
    // The same with an animation the service cannot step.
    ListScript(hm, ATTACK_SCRIPT).op(SCRIPT_OP_WAIT, 5).end();
    hm.poke_rom16(ATTACK_LIST, 3);
    arm(0);
    attack_bit(true);
    r = run(AB_ARM_STATE_ARM, A);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
    // Or a type the animation service does not start.
    hm.poke_rom16(ATTACK_LIST, 17);
    arm(0);
    attack_bit(true);
    r = run(AB_ARM_STATE_ARM, A);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
    // And with a frame too large to draw.
    hm.poke_rom16(ATTACK_LIST, 0);
    put_anim_list(hm, ATTACK_LIST + 2, {{40, 0x1C2F00}, {-1, 0}});
    arm(0);
    attack_bit(true);
    r = run(AB_ARM_STATE_ARM, A);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
    // Or a way back whose script the arm's step does not know.
    ListScript(hm, RETURN_SCRIPT).op(SCRIPT_OP_ATTACK_BITS_SET, 3).end();
    arm(0x4000, 700, ATTACK_SCRIPT);
    hm.put32(SB_RNG2_SEED, SEED);
    attack_bit(false);
    r = run(AB_ARM_STATE_ARM, A);
    EXPECT_TRUE(declined_clean(r));
    ListScript(hm, RETURN_SCRIPT).op(SCRIPT_OP_WAIT, 3).end();
    // With everything in order the same frame plays its sound.
    put_anim_list(hm, ATTACK_LIST + 2, {{40, TILE_FRAME}, {-1, 0}});
    arm(0);
    attack_bit(true);
    r = run(AB_ARM_STATE_ARM, A);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>({58}));
}

}  // namespace

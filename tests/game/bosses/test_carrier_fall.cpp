// The hanging-chain boss's vortex carrier: its start, the check that only
// the carrier's operations can run this frame, the walk and drag it shares
// with the other carriers, how it ends with the vortex, and the falling
// script that drops the boss when the boss asks for it.
#include <vector>

#include "game/bosses/scripted/fn_18F3A0.h"
#include "game/bosses/scripted/obj_18F002.h"
#include "game/bosses/scripted/vortex_carrier.h"
#include "game/core/collision.h"
#include "game/core/hw.h"
#include "game/core/list_script.h"
#include "game/core/obj_common.h"
#include "game/core/nested_call.h"
#include "game/core/sprite.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t C = obj_addr(3, 0), P = obj_addr(2, 0);
constexpr uint32_t E1 = VC_SCRIPT + 10, E2 = VC_SCRIPT + 20;
constexpr uint32_t FALL_SCRIPT = 0x18F484, FALL_ENTRY = FALL_SCRIPT + 10, FALL_END = FALL_SCRIPT + 20;
constexpr uint32_t FALL_OP = 0x18F4A2;
constexpr uint32_t VERTICAL_SPEED = 92;


class CarrierFall : public ScriptBossTest {
protected:
    CarrierFall() {
        put_obj(hm, 2, 0, GameObj{}.handler(0x18F1C2).world_x(fixed(100, 0x8000)).world_y(fixed(50, 0x4000)).aux(0x81));
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
        ListScript(hm, FALL_SCRIPT).op(SCRIPT_OP_SET_VELOCITIES, 0, 300, uint16_t(-1024)).op(FALL_OP, 0x8000, 8, 64).end();
    }
    void carrier(uint32_t state, uint32_t s, uint16_t frames, int16_t speed = 0) {
        put_obj(hm, 3, 0,
                GameObj{}.handler(state).parent(P).world_x(fixed(7, 0x8000)).world_y(fixed(9, 0x2000)).speed(speed)
                    .script(s).script_timer(frames));
    }
    native_regs_t regs() const {
        native_regs_t r = entry_regs();
        r.a[0] = C;
        return r;
    }
    RowResult run(uint32_t row) { return call_row(row, StackCall{}, regs()); }
    GameObj c() const { return obj(C); }
    GameObj p() const { return obj(P); }
    // The angle table's answer, from the service the routines call.
    uint8_t angle_of(int16_t dx, int16_t dy) { return uint8_t(Obj_Atan2(&ctx, dx, dy)); }
};

TEST_F(CarrierFall, TheStartTakesItsSpeedFromTheParameterAndGoesOnInItsOwnWalk) {
    hm.poke_rom16(VC_SCRIPT + 4, 7);
    put_obj(hm, 3, 0, GameObj{}.param(0x00120345).loop_count(5));
    const RowResult r = run(CB_CTL_STATE_VORTEX_CARRIER);
    ASSERT_TRUE(r.done());
    native_regs_t want = returned_regs(StackCall{}, regs());
    want.d[0] = 0x00120345;
    want.a[1] = VC_SCRIPT;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(c().handler(), CB_CARRIER_STATE_WALK);
    EXPECT_EQ(c().speed(), 0x0345);
    EXPECT_EQ(c().script(), VC_SCRIPT);
    EXPECT_EQ(c().script_timer(), 7);
    EXPECT_EQ(c().loop_count(), 0);
    EXPECT_TRUE(writes_only(r, {{C, C + tq_test::OBJ_SIZE - 1}}));
}

// The walk goes on past entries that end at once (a target, a steer, a
// wander without frames) and stops at a wander with frames or an end marker;
// any other operation among those the walk reaches leaves the frame to the
// game, wherever the script lies.
TEST_F(CarrierFall, OnlyTheCarriersOperationsMayRunThisFrame) {
    constexpr uint32_t S = 0x1C0000;
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint16_t>> entries;  // operation, frames; 0 = end marker
        uint16_t timer;
        bool runs;
    } cases[] = {
        {"a target, then a wander with frames", {{SCRIPT_OP_SET_TARGET_POINT, 3}, {SCRIPT_OP_WANDER_ABOUT, 2}, {SCRIPT_OP_WAIT, 1}}, 3, true},
        {"a wander with frames holds the rest back", {{SCRIPT_OP_WANDER_ABOUT, 4}, {SCRIPT_OP_WAIT, 1}}, 4, true},
        {"a wander without frames", {{SCRIPT_OP_WANDER_ABOUT, 0}, {SCRIPT_OP_WAIT, 1}}, 0, false},
        {"a steer reaches the next entry", {{SCRIPT_OP_HOME_FIXED, 5}, {SCRIPT_OP_WAIT, 1}}, 5, false},
        {"a target reaches the next entry", {{SCRIPT_OP_SET_TARGET_POINT, 0}, {SCRIPT_OP_WANDER_ABOUT, 0}, {SCRIPT_OP_WAIT, 1}}, 0, false},
        {"an end marker stops the look", {{SCRIPT_OP_HOME_FIXED, 5}, {0, 1}, {SCRIPT_OP_WAIT, 1}}, 5, true},
        {"another operation first", {{SCRIPT_OP_WAIT, 1}}, 1, false},
        {"a negative operation", {{0xFFFFFFFF, 1}}, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        uint32_t a = S;
        for (const auto& [op, frames] : k.entries) {
            hm.poke_rom32(a, op);
            hm.poke_rom16(a + 4, frames);
            hm.poke_rom32(a + 6, op == 0 ? S + 10 * 8 : 0x00100010);
            a += 10;
        }
        hm.poke_rom32(S + 10 * 8, 0);
        hm.poke_rom32(S + 10 * 8 + 6, 0xFFFFFFFF);
        carrier(CB_CARRIER_STATE_WALK, S, k.timer, 0x0200);
        const RowResult r = run(CB_CARRIER_STATE_WALK);
        if (k.runs) {
            EXPECT_TRUE(r.done());
        }
        else EXPECT_TRUE(declined_clean(r));
    }
}

TEST_F(CarrierFall, ALookThatNeverEndsIsTheGamesAndUnreadableMemoryIsAnEndMarker) {
    constexpr uint32_t S = 0x1C0000;
    // The look goes past 255 entries that end at once; 256 are too many.
    for (const uint32_t n : {255u, 256u}) {
        SCOPED_TRACE(n);
        for (uint32_t i = 0; i < n; i++) ListScript(hm, S + 10 * i).op(SCRIPT_OP_WANDER_ABOUT, 0);
        ListScript(hm, S + 10 * n).end();
        carrier(CB_CARRIER_STATE_WALK, S, 0);
        const RowResult r = run(CB_CARRIER_STATE_WALK);
        if (n == 255) {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(c().script(), 0xFFFFFFFFu);
        } else {
            EXPECT_TRUE(declined_clean(r));
        }
    }
    // Sprite or video RAM the context lacks, to its bounds, and the unmapped
    // memory around it read as an end marker of zeros, whatever the bus holds.
    hm.poke_rom16(0x000004, 0x2BCD);
    for (const uint32_t s : {0x5FFFF0u, SPRITE_BANK0, 0x600100u, 0x620100u, 0x62FFF0u, HW_PIVOT_RAM, 0x800000u}) {
        SCOPED_TRACE(hex(s));
        if (s >= SPRITE_BANK0 && s < HW_PIVOT_RAM) {
            hm.put32(s, SCRIPT_OP_WAIT);
            hm.put16(s + 4, 1);
        }
        carrier(CB_CARRIER_STATE_WALK, s, 3);
        hm.put16(C + 74, 0);  // the loop counter: the marker's count (0) is loaded
        ASSERT_TRUE(run(CB_CARRIER_STATE_WALK).done());
        EXPECT_EQ(c().script(), 0u);
        EXPECT_EQ(c().script_timer(), 0x2BCD);
        EXPECT_EQ(c().loop_count(), 0xFFFF);
    }
}

// The steer takes its heading from the angle table, the carrier moves and
// the boss moves by as much; the walk's return addresses are the carrier's own.
TEST_F(CarrierFall, TheWalkSteersAndDragsTheBoss) {
    ListScript(hm, VC_SCRIPT).op(SCRIPT_OP_HOME_FIXED, 0x8000, 0, 0x00FF).end();
    carrier(CB_CARRIER_STATE_WALK, VC_SCRIPT, 0x8000, 0x0500);
    hm.put32(C, 0x123456);
    hm.put16(C + 76, 130);
    hm.put16(C + 78, 80);
    const RowResult r = run(CB_CARRIER_STATE_WALK);
    ASSERT_TRUE(r.done());
    const uint8_t heading = uint8_t(angle_of(30, 30));
    EXPECT_EQ(hm.ram8(C + 32), heading);
    const int32_t v = (0x0500 + 32) >> 6;
    const int32_t dx = v * sin_entry(heading + 64u);
    const int32_t dy = v * sin_entry(heading);
    // On the boss's whole pixels, with its own fractions.
    const uint32_t x = uint32_t(fixed(100, 0x8000)) + uint32_t(dx), y = uint32_t(fixed(50, 0x2000)) + uint32_t(dy);
    EXPECT_EQ(c().world_x(), int32_t(x));
    EXPECT_EQ(c().world_y(), int32_t(y));
    const uint16_t step_x = uint16_t((x >> 16) - 100), step_y = uint16_t((y >> 16) - 50);
    EXPECT_EQ(p().world_pixel_x(), 100 + step_x);
    EXPECT_EQ(p().world_pixel_y(), 50 + step_y);
    EXPECT_EQ(uint16_t(r.regs.d[0]), step_x);
    EXPECT_EQ(uint16_t(r.regs.d[1]), step_y);
    EXPECT_EQ(r.regs.a[1], 0x27E40u);
    EXPECT_EQ(r.regs.a[7], STACK_TOP - 4 + 4);
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 8), nested_long_args({0x178990, 0x18F3E6}));
    EXPECT_EQ(c().handler(), CB_CARRIER_STATE_WALK);
}

// When the vortex ends the boss may take its vortex reaction again; the
// carrier then falls with the boss if the boss asks for it, else it goes.
TEST_F(CarrierFall, WhenTheVortexEndsTheCarrierFallsOrGoes) {
    ListScript(hm, VC_SCRIPT).op(SCRIPT_OP_WANDER_ABOUT, 5);
    hm.put8(RAM_BOMB_STATE, 0);
    struct Case {
        uint8_t ctl;
        bool falls;
    } cases[] = {{0x10, true}, {0x10 | 0xEF, true}, {0xEF, false}, {0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.ctl));
        put_obj(hm, 2, 0, GameObj{}.handler(0x18F1C2).world_x(fixed(100)).world_y(fixed(50)).aux(0x81));
        pool_all_free(hm);
        obj_set_free(hm, 3, 0, false);
        carrier(CB_CARRIER_STATE_WALK, VC_SCRIPT, 5);
        hm.put8(SB_CTL_BITS, k.ctl);
        const RowResult r = run(CB_CARRIER_STATE_WALK);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(p().aux(), 0x01);
        if (k.falls) {
            EXPECT_EQ(c().handler(), CB_CARRIER_STATE_FALL);
            EXPECT_EQ(c().script(), FALL_SCRIPT);
            EXPECT_EQ(c().script_timer(), 0);
            EXPECT_FALSE(obj_is_free(hm, 3, 0));
        } else {
            EXPECT_EQ(c().handler(), CB_CARRIER_STATE_WALK);
            EXPECT_TRUE(obj_is_free(hm, 3, 0));
            // A0, the return address, A1, A0 and D0 from just below A7 down.
            EXPECT_EQ(below_entry_a7(hm, StackCall{}, 20),
                      nested_long_args({r.regs.d[0], C, r.regs.a[1], 0x18F47E, C}));
        }
    }
}

// The falling script: its start sets both speeds, and each frame the fall
// adds its pulls, moves the anchor by the speeds in quarter pixels, turns
// the heading the way it falls and drags the boss, until the anchor reaches
// y 210, when the script ends and the carrier goes.
TEST_F(CarrierFall, TheFallDropsTheBossUntilTheFloorAndThenTheCarrierGoes) {
    put_obj(hm, 2, 0, GameObj{}.handler(0x18F1C2).world_x(fixed(100)).world_y(fixed(150)));
    obj_set_free(hm, 3, 0, false);
    carrier(CB_CARRIER_STATE_FALL, FALL_SCRIPT, 0);
    hm.put16(C + 86, 0);
    hm.put16(C + 82, 0);
    int16_t vx = 300, vy = -1024;
    int32_t x = fixed(100), y = fixed(150);
    int frames = 0;
    for (; frames < 100 && !obj_is_free(hm, 3, 0); frames++) {
        SCOPED_TRACE(frames);
        const native_regs_t in = regs();
        const RowResult r = call_row(CB_CARRIER_STATE_FALL, StackCall{}, in);
        ASSERT_TRUE(r.done());
        vx = int16_t(vx + 8);
        vy = int16_t(vy + 64);
        const auto step = [](int16_t v) { return int32_t((uint32_t(int32_t(int16_t(v + 32))) << 8) & 0xFFFFC000u); };
        // The carrier takes the boss's whole pixels, which are its own from
        // the frame before; its fractions stay its own.
        x = int32_t(uint32_t(x) + uint32_t(step(vx)));
        y = int32_t(uint32_t(y) + uint32_t(step(vy)));
        EXPECT_EQ(c().world_x(), x);
        EXPECT_EQ(c().world_y(), y);
        EXPECT_EQ(c().speed(), vx);
        EXPECT_EQ(obj(C).get<int16_t>(VERTICAL_SPEED), vy);
        EXPECT_EQ(hm.ram8(C + 32), uint8_t(angle_of(vx, vy)));
        EXPECT_EQ(p().world_pixel_x(), int16_t(uint32_t(x) >> 16));
        EXPECT_EQ(p().world_pixel_y(), int16_t(uint32_t(y) >> 16));
        EXPECT_EQ(r.regs.a[7], STACK_TOP - 4 + 4);
        // D0 keeps the high word the angle routine leaves: D1's while the
        // speeds differ in sign.
        EXPECT_EQ(r.regs.d[0] >> 16, (vy < 0 ? in.d[1] : in.d[0]) >> 16);
        EXPECT_EQ(r.regs.d[1] >> 16, in.d[1] >> 16);
        if (!obj_is_free(hm, 3, 0)) {
            EXPECT_LT(int16_t(uint32_t(y) >> 16), 210);
            EXPECT_EQ(c().handler(), CB_CARRIER_STATE_FALL);
            EXPECT_EQ(c().script(), FALL_ENTRY);
            EXPECT_EQ(r.regs.a[1], FALL_OP);
            // The step's return addresses, then the fall's call of the angle routine.
            EXPECT_EQ(below_entry_a7(hm, StackCall{}, 16),
                      nested_long_args({0x178D18, 0x18F4A8, 0x178990, 0x18F454}));
        } else {
            EXPECT_GE(int16_t(uint32_t(y) >> 16), 210);
            EXPECT_EQ(c().script(), 0xFFFFFFFFu);
            EXPECT_EQ(r.regs.a[1], 0xFFFFFFFFu);
            EXPECT_EQ(below_entry_a7(hm, StackCall{}, 20),
                      nested_long_args({r.regs.d[0], C, r.regs.a[1], 0x18F47E, C}));
        }
    }
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    EXPECT_GT(frames, 3);
}

// The floor is y 210, read signed; speeds of -32 after the pulls leave the
// anchor where it is, and the held entry keeps its frames until the floor.
TEST_F(CarrierFall, TheFallEndsWhenTheAnchorReachesTheFloor) {
    ListScript(hm, FALL_SCRIPT).op(SCRIPT_OP_SET_VELOCITIES, 0, 300, uint16_t(-1024)).op(FALL_OP, 0x8005, 8, 64).end();
    for (const int16_t y : {int16_t(209), int16_t(210), int16_t(211), int16_t(-300)}) {
        SCOPED_TRACE(y);
        put_obj(hm, 2, 0, GameObj{}.handler(0x18F1C2).world_x(fixed(100)).world_y(fixed(y)));
        obj_set_free(hm, 3, 0, false);
        carrier(CB_CARRIER_STATE_FALL, FALL_ENTRY, 0x8005, -40);
        hm.put16(C + VERTICAL_SPEED, uint16_t(-96));
        ASSERT_TRUE(run(CB_CARRIER_STATE_FALL).done());
        EXPECT_EQ(p().world_pixel_y(), y);
        if (y >= 210) {
            EXPECT_TRUE(obj_is_free(hm, 3, 0));
            EXPECT_EQ(c().script(), 0xFFFFFFFFu);
        } else {
            EXPECT_FALSE(obj_is_free(hm, 3, 0));
            EXPECT_EQ(c().script(), FALL_ENTRY);
            EXPECT_EQ(c().script_timer(), 0x8005);
            EXPECT_EQ(c().handler(), CB_CARRIER_STATE_FALL);
        }
    }
}

TEST_F(CarrierFall, TheFallIsTheGamesOnAnyOtherScript) {
    obj_set_free(hm, 3, 0, false);
    ListScript(hm, 0x1C0000).op(FALL_OP, 0x8000);
    carrier(CB_CARRIER_STATE_FALL, 0x1C0000, 0x8000);
    EXPECT_TRUE(declined_clean(run(CB_CARRIER_STATE_FALL)));
    // An end marker anywhere is walked.
    carrier(CB_CARRIER_STATE_FALL, FALL_END, 0);
    ASSERT_TRUE(run(CB_CARRIER_STATE_FALL).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    // Another script that starts as the fall does is the game's all the
    // same, and the look goes by the script pointer alone: the long at +32
    // naming the fall changes nothing, and naming another script does not
    // stop the fall's own.
    ListScript(hm, 0x1C0100).op(SCRIPT_OP_SET_VELOCITIES, 0, 300, uint16_t(-1024)).op(FALL_OP, 0x8000, 8, 64).end();
    for (const auto& [script, other] : {std::pair{0x1C0100u, FALL_SCRIPT}, {FALL_SCRIPT, 0x1C0100u}}) {
        SCOPED_TRACE(hex(script));
        obj_set_free(hm, 3, 0, false);
        carrier(CB_CARRIER_STATE_FALL, script, 0);
        hm.put32(C + 32, other);
        const RowResult r = run(CB_CARRIER_STATE_FALL);
        if (script == FALL_SCRIPT) {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(c().script(), FALL_ENTRY);
            EXPECT_EQ(c().speed(), 300 + 8);
        } else {
            EXPECT_TRUE(declined_clean(r));
        }
    }
    // An unknown first entry of its own script is the game's too.
    ListScript(hm, FALL_SCRIPT).op(SCRIPT_OP_WAIT, 0);
    obj_set_free(hm, 3, 0, false);
    carrier(CB_CARRIER_STATE_FALL, FALL_SCRIPT, 0);
    EXPECT_TRUE(declined_clean(run(CB_CARRIER_STATE_FALL)));
}

}  // namespace

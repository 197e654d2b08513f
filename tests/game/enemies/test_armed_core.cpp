// The armed core's arms through their register row: the bend-limited
// targets of the three segments, their turning, the wandering direction, the
// chain hung on another arm, and the arm's end with its core, with the
// registers the row leaves.
#include <string>
#include <vector>

#include "game/core/obj_common.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t ARM_ROW = 0x104790;
constexpr uint32_t TURN_RATES = 0x10491A, DEBRIS_HEADINGS = 0x104910, DEBRIS = 0x0DC49A, DYING = 0x0CEE7C;
constexpr uint32_t RATES = 0x0E0000;  // three longs a kind, 0x10 apart
constexpr uint32_t CORE = obj_addr(5, 0), ARM = obj_addr(5, 1), MOUNT = obj_addr(5, 2);
constexpr uint32_t SEG[3] = {68, 72, 12};
constexpr uint32_t SNAP = 360u << 16;

uint32_t deg(uint32_t whole, uint32_t fraction = 0) { return whole << 16 | fraction; }
uint32_t swapped(uint32_t v) { return v << 16 | v >> 16; }

class ArmedCoreArms : public GroundTest {
protected:
    ArmedCoreArms() {
        for (uint32_t kind = 0; kind < 3; kind++) hm.poke_rom32(TURN_RATES + 4 * kind, RATES + 0x10 * kind);
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(DEBRIS_HEADINGS + 2 * i, uint16_t(30 + 7 * i));
        hm.poke_rom16(DEBRIS_HEADINGS - 2, 345);
    }
    void rates(uint32_t kind, uint32_t r0, uint32_t r1, uint32_t r2) {
        hm.poke_rom32(RATES + 0x10 * kind, r0);
        hm.poke_rom32(RATES + 0x10 * kind + 4, r1);
        hm.poke_rom32(RATES + 0x10 * kind + 8, r2);
    }
    // The core in `state` opened `bend` degrees; the arm of `kind` with its
    // segments at a0..a2 and its wanted direction w.
    void put_arm(uint8_t state, uint16_t bend, uint16_t kind, uint32_t a0, uint32_t a1, uint32_t a2, uint16_t w) {
        pool_all_free(hm);
        GameObj core = GameObj{}.handler(0x103D0A).timer_byte(state).colour(0x5A);
        core.put<uint16_t>(8, bend);
        put_obj(hm, 5, 0, core);
        GameObj arm = GameObj{}.handler(ARM_ROW).parent(CORE).colour(0x10).x(fix(60) | 0x1234).y(fix(70));
        arm.put<uint16_t>(62, kind);
        arm.put<uint16_t>(58, 2);
        arm.put<uint16_t>(76, w);
        arm.put<uint8_t>(35, 30);
        arm.put<uint32_t>(80, MOUNT);
        arm.put<uint32_t>(SEG[0], a0);
        arm.put<uint32_t>(SEG[1], a1);
        arm.put<uint32_t>(SEG[2], a2);
        put_obj(hm, 5, 1, arm);
    }
    uint32_t seg(uint32_t i) const { return hm.ram32(ARM + SEG[i]); }
};

TEST_F(ArmedCoreArms, EachSegmentTakesTheWantedDirectionWithinItsBendOfTheOneBefore) {
    struct Case {
        const char* what;
        uint16_t b, bend, w;
        uint16_t t0, t1, t2;
    } cases[] = {
        {"inside the bend", 100, 10, 105, 105, 105, 105},
        {"ahead: the high edge, bending on", 100, 10, 200, 110, 120, 130},
        {"179 ahead still bends up", 100, 10, 279, 110, 120, 130},
        {"180 ahead bends down", 100, 10, 280, 90, 80, 70},
        {"behind: the low edge", 100, 10, 300, 90, 80, 70},
        {"an arc across 0", 355, 10, 3, 3, 3, 3},
        {"bending up across 0", 355, 10, 20, 5, 15, 20},
        {"bending down across 0", 5, 10, 300, 355, 345, 335},
        {"a low edge at 0", 10, 10, 300, 0, 350, 340},
        {"a high edge at 360 is 0", 350, 10, 100, 0, 10, 20},
        {"a closed core holds the arm straight", 100, 0, 200, 100, 100, 100},
    };
    rates(0, SNAP, SNAP, SNAP + 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_arm(3, k.bend, 0, deg(k.b, 0x4000), deg(50, 0x100), deg(250, 0x200), k.w);
        native_regs_t in;
        const RowResult r = run_fn(ARM_ROW, ARM, &in);
        ASSERT_TRUE(r.done());
        // A rate of a whole circle sets each angle to its target, keeping the fraction.
        EXPECT_EQ(seg(0), deg(k.t0, 0x4000));
        EXPECT_EQ(seg(1), deg(k.t1, 0x100));
        EXPECT_EQ(seg(2), deg(k.t2, 0x200));
        EXPECT_EQ(hm.ram32(ARM + 88), deg(k.t2, 0x200));
        EXPECT_EQ(hm.ram16(ARM + 92), k.bend);
        native_regs_t want = r.regs;
        want.d[0] = deg(k.t2, 0x200);
        want.d[1] = swapped(SNAP + 1);
        want.a[0] = ARM;
        want.a[1] = CORE;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(r.regs.d[2] & 0xFFFF, k.t2);
    }
}

TEST_F(ArmedCoreArms, SegmentsTurnByTheirRatesTheShorterWayAndSnapWithinAStep) {
    struct Case {
        const char* what;
        uint32_t from;
        uint16_t w;
        uint32_t to;
        bool snapped;
    } cases[] = {
        {"up", deg(100, 0x8000), 110, deg(103), false},
        {"down", deg(100, 0x8000), 90, deg(98), false},
        {"a step covers the rest", deg(100, 0x8000), 102, deg(102, 0x8000), true},
        {"the rate's whole degrees equal the rest", deg(100, 0x8000), 98, deg(98, 0x8000), true},
        {"up through 0", deg(359, 0x8000), 20, deg(2), false},
        {"down through 0", deg(1), 340, deg(358, 0x8000), false},
    };
    rates(1, 0x28000, 0x28000, 0x28000);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Hung on an arm whose reference is where this one's segments are, so
        // each segment aims at the wanted direction.
        put_arm(8, 170, 1, k.from, k.from, k.from, 0);
        GameObj m = GameObj{}.handler(ARM_ROW).parent(CORE);
        m.put<uint32_t>(88, k.from);
        m.put<uint16_t>(76, k.w);
        put_obj(hm, 5, 2, m);
        const RowResult r = run_fn(ARM_ROW, ARM);
        ASSERT_TRUE(r.done());
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(seg(i), k.to) << i;
        EXPECT_EQ(hm.ram16(ARM + 76), k.w) << "the mount's wanted direction";
        EXPECT_EQ(r.regs.d[0], k.to);
        EXPECT_EQ(r.regs.d[1], k.snapped ? swapped(0x28000) : 0x28000u);
    }
}

TEST_F(ArmedCoreArms, AnArmOnTheCoreWandersToANewDirectionEverySixtyFrames) {
    struct Case {
        uint8_t wander, wander_after;
        bool picks;
    } cases[] = {{1, 60, true}, {2, 1, false}, {0, 255, false}};
    rates(0, 0, 0, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.wander));
        put_arm(3, 10, 0, deg(100), deg(100), deg(100), 123);
        hm.put8(ARM + 35, k.wander);
        hm.put16(RAM_RNG3_SEED, 0xBEEF);
        const uint32_t r1 = Rng_Mix1D60(&ctx), r2 = Rng_Mix1D60(&ctx), r3 = Rng_Mix1D60(&ctx);
        hm.put16(RAM_RNG3_SEED, 0xBEEF);
        ASSERT_TRUE(run_fn(ARM_ROW, ARM).done());
        EXPECT_EQ(hm.ram8(ARM + 35), k.wander_after);
        EXPECT_EQ(hm.ram16(ARM + 76), k.picks ? uint16_t(r1 + (r2 & 63) + (r3 & 31)) : 123);
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED) != 0xBEEF, k.picks);
        EXPECT_EQ(hm.ram8(ARM + OBJ_COLOUR), 0x5A);
    }
}

TEST_F(ArmedCoreArms, WithItsCoreGoneTheArmEndsBlownOffIfTheCoreDied) {
    struct Case {
        const char* what;
        uint8_t state;
        int16_t index;
        bool room, explodes;
    } cases[] = {
        {"died", 0, 2, true, true},
        {"died, index before the table", 0, -1, true, true},
        {"died, no room", 0, 2, false, false},
        {"left the area", 9, 2, true, false},
    };
    rates(0, 0, 0, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_arm(k.state, 10, 0, deg(100), deg(100), deg(100), 100);
        hm.put16(ARM + 58, uint16_t(k.index));
        hm.put32(obj_addr(3, 0), 0);  // no handler left from an earlier case
        if (!k.room) {
            fill_group(3);
            fill_group(4);
        }
        native_regs_t in;
        const RowResult r = run_fn(ARM_ROW, ARM, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(ARM).handler(), DYING);
        EXPECT_EQ(seg(0), deg(100));
        const uint32_t e = obj_addr(3, 0);
        EXPECT_EQ(!obj_is_free(hm, 3, 0) && obj(e).handler() == DEBRIS, k.explodes);
        if (k.explodes) {
            EXPECT_EQ(obj(e).x(), fix(68) | 0x1234);
            EXPECT_EQ(obj(e).y(), fix(78));
            EXPECT_EQ(hm.ram16(e + 96), 5);
            EXPECT_EQ(hm.ram16(e + 88), k.index < 0 ? 345 : 30 + 7 * k.index);
            EXPECT_EQ(r.regs.d[0], (e & 0xFFFF0000) | uint16_t(k.index));
            EXPECT_EQ(r.regs.a[1], e);
        } else if (k.state == 0) {
            EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
            EXPECT_EQ(r.regs.a[1], CORE);
        } else {
            EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFFFF00) | 9);
            EXPECT_EQ(r.regs.a[1], CORE);
        }
        EXPECT_EQ(r.regs.d[1], in.d[1]);
    }
}

TEST_F(ArmedCoreArms, ItsRowIsARegisterRowOfSubsystemNine) { expect_rows_described({ARM_ROW}, 9, "Fn ", " auto"); }

}  // namespace

// Movement scripts: the decoder row 0x0CF1E4 and the executor row 0x0CF4B8
// on an object record with fabricated per-degree tables in ROM.
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"

#include <algorithm>
#include <array>

#include "game/core/ram.h"
#include "tests/support/game_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t DECODE = 0x0CF1E4, EXECUTE = 0x0CF4B8;
constexpr uint32_t OBJ = OBJ_POOL + 3456 * 5 + 108 * 3;  // group 5, record 3
constexpr uint32_t SCRIPT = 0x60000;                     // script instructions in ROM
constexpr uint32_t HOMING = 0x4024F0;                    // the owner's homing block in RAM

// Fields of the common view.
enum : uint32_t {
    F_FLAGS = 7, F_ZOOM = 30, F_OPCODE = 32, F_COUNTER = 33, F_PLAYER_INDEX = 34, F_AUX = 35, F_COLL = 52,
    F_POS_X = 58, F_POS_Y = 62, F_SCRIPT = 68, F_REM_X = 80, F_REM_Y = 84, F_HEADING = 88, F_TURN = 92,
    F_SPEED = 96, F_ACCEL = 100,
};

// Distinct, signed entries so that a wrong table, axis or degree shows: the
// one-unit table holds x(i) at 0x0D1EDC + 4i and, 90 entries on, y.
int32_t unit(uint32_t i) { return (i % 3 == 1 ? -1 : 1) * int32_t(0x1000 + 0x11 * i); }
int32_t fifty(uint32_t i) { return (i % 2 ? -1 : 1) * int32_t(0x30000 + 0x101 * i); }
constexpr auto per_speed = tq_test::motion_step_entry;

class Movement : public GameTest {
protected:
    Movement() {
        rom_longs(hm, MOVE_DIR_X1, 450, [](uint32_t i) { return uint32_t(unit(i)); });
        rom_longs(hm, MOVE_DIR_X50, 450, [](uint32_t i) { return uint32_t(fifty(i)); });
        rom_motion_steps(hm);
    }
    // Writes the instructions at SCRIPT and points the object at them.
    void script(std::initializer_list<std::array<uint16_t, 3>> ops, uint32_t at = SCRIPT) {
        uint32_t a = at;
        for (const auto& op : ops) {
            for (uint32_t k = 0; k < 3; k++) hm.poke_rom16(a + 2 * k, op[k]);
            a += 6;
        }
        hm.put32(OBJ + F_SCRIPT, at);
    }
    RowResult decode() {
        native_regs_t regs = entry_regs();
        regs.a[0] = OBJ;
        return call_row(DECODE, StackCall{}, regs);
    }
    RowResult execute() {
        native_regs_t regs = entry_regs();
        regs.a[0] = OBJ;
        regs.a[1] = HOMING;
        return call_row(EXECUTE, StackCall{}, regs);
    }
    void motion(uint8_t op) { hm.put8(OBJ + F_OPCODE, op); }
    bool finished() { return hm.ram8(OBJ + F_FLAGS) & 0x02; }
};

uint16_t hi(uint32_t v) { return uint16_t(v >> 16); }

// ---- decoding -------------------------------------------------------------------

TEST_F(Movement, APassRunsUpToTheFirstMotionAndReturnsLikeAnObjectRow) {
    script({{8, 2, 0}, {6, 0, 0}, {12, 100, 0}, {20, 5, 0}});  // speed 2.0, heading 0, travel 100
    const StackCall stack;
    native_regs_t regs = entry_regs();
    regs.a[0] = OBJ;
    const RowResult r = call_row(DECODE, stack, regs);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    native_regs_t want = regs;
    want.a[7] = stack.entry_a7() + 4;
    want.pc = stack.return_address;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(hm.ram32(OBJ + F_SPEED), 0x00020000u);
    EXPECT_EQ(hm.ram32(OBJ + F_HEADING), 0u);
    EXPECT_EQ(hm.ram32(OBJ + F_SCRIPT), SCRIPT + 18);
    EXPECT_EQ(hm.ram8(OBJ + F_OPCODE), 12);
    EXPECT_EQ(hm.ram32(OBJ + F_REM_X), uint32_t(fifty(0) * 2));
    EXPECT_EQ(hm.ram32(OBJ + F_REM_Y), uint32_t(fifty(90) * 2));
    EXPECT_EQ(hm.ram8(OBJ + F_FLAGS) & 0x04, 0);
    EXPECT_TRUE(writes_only(r, {{OBJ, OBJ + 107}}));
}

// Travel splits the distance into 50-unit and one-unit parts at the heading.
TEST_F(Movement, TravelTakesFiftiesAndUnitsAtTheHeading) {
    for (uint16_t n : {uint16_t(49), uint16_t(50), uint16_t(101), uint16_t(65535)}) {
        SCOPED_TRACE(n);
        hm.put32(OBJ + F_HEADING, 0x00070000 | 0xABCD);
        script({{12, n, 0}});
        ASSERT_TRUE(decode().done());
        const uint32_t q = n / 50, r = n % 50;
        EXPECT_EQ(hm.ram32(OBJ + F_REM_X), uint32_t(unit(7)) * r + uint32_t(fifty(7)) * q);
        EXPECT_EQ(hm.ram32(OBJ + F_REM_Y), uint32_t(unit(97)) * r + uint32_t(fifty(97)) * q);
    }
}

// Each instruction alone, followed by a wait: what it changes in the record.
TEST_F(Movement, SingleInstructionsSetTheirFields) {
    struct Case {
        std::array<uint16_t, 3> op;
        uint32_t field, width, before, after;
        bool ends;
    };
    const Case cases[] = {
        {{0, 0, 0}, F_FLAGS, 1, 0xFB, 0x7B, true},
        {{1, 0, 0}, F_FLAGS, 1, 0x00, 0x80, false},
        {{2, 0, 0}, F_COLL, 1, 0xFF, 0xFD, false},
        {{3, 0, 0}, F_COLL, 1, 0x00, 0x02, false},
        {{2, 0, 0}, F_FLAGS, 1, 0x00, 0x40, false},  // and the flags' bit 6 with it
        {{3, 0, 0}, F_FLAGS, 1, 0xFB, 0xBB, false},
        {{4, 0, 0}, F_FLAGS, 1, 0x00, 0x20, false},
        {{5, 0, 0}, F_FLAGS, 1, 0xFB, 0xDB, false},
        {{6, 0x0123, 0x4567}, F_HEADING, 4, 0, 0x01234567, false},
        {{7, 0xFFFE, 0x8000}, F_TURN, 4, 0, 0xFFFE8000, false},
        {{10, 0xFFFF, 0x0001}, F_ACCEL, 4, 0, 0xFFFF0001, false},
        {{16, 0xAA07, 0}, F_COUNTER, 1, 0, 0x07, false},
        {{18, 0, 0}, F_FLAGS, 1, 0x00, 0x10, false},
        {{19, 0, 0}, F_FLAGS, 1, 0x80, 0x08, true},
        {{14, 0x1234, 0x5678}, F_REM_X, 2, 0, 0x1234, true},  // frame counts in the word at +80
        {{15, 0x2345, 0x6789}, F_REM_X, 2, 0, 0x2345, true},
        {{20, 0x3456, 0x789A}, F_REM_X, 2, 0, 0x3456, true},
        {{21, 0x1234, 0}, F_ZOOM, 2, 0, 0x1234, false},
        {{22, 0x3000, 0}, F_ZOOM, 2, 0x2011, 0x0000, false},  // 0x20 - 0x30 stops at 0
        {{22, 0x1000, 0}, F_ZOOM, 2, 0x2011, 0x1010, false},
        {{23, 0x2000, 0}, F_ZOOM, 2, 0xF011, 0xFFFF, false},  // 0xF0 + 0x20 stops at 0xFF
        {{23, 0x0F00, 0}, F_ZOOM, 2, 0xF011, 0xFFFF, false},
        {{23, 0x0100, 0}, F_ZOOM, 2, 0x1000, 0x1111, false},
        {{26, 0x9900, 0}, 6, 1, 0, 0x99, false},
        {{27, 0x0100, 0}, F_PLAYER_INDEX, 1, 0, 0x01, false},
        {{28, 0xEE00, 0}, F_AUX, 1, 0, 0xEE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("op " + std::to_string(c.op[0]) + " " + hex(c.op[1]));
        if (c.field != F_FLAGS) hm.put8(OBJ + F_FLAGS, 0);
        if (c.width == 1) hm.put8(OBJ + c.field, uint8_t(c.before));
        if (c.width == 2) hm.put16(OBJ + c.field, uint16_t(c.before));
        if (c.width == 4) hm.put32(OBJ + c.field, c.before);
        script({c.op, {20, 1, 0}});
        ASSERT_TRUE(decode().done());
        const uint32_t got = c.width == 1 ? hm.ram8(OBJ + c.field) : c.width == 2 ? hm.ram16(OBJ + c.field) : hm.ram32(OBJ + c.field);
        EXPECT_EQ(got, c.after);
        EXPECT_EQ(hm.ram32(OBJ + F_SCRIPT), SCRIPT + (c.ends ? 6 : 12));
        EXPECT_EQ(hm.ram8(OBJ + F_OPCODE), c.ends ? c.op[0] : 20);
    }
}

// Speed and acceleration scaled by rank from 0.75 to 1.0, rounding toward zero.
TEST_F(Movement, RankScaledSpeedAndAcceleration) {
    struct Case {
        uint8_t rank;
        std::array<uint16_t, 3> op;
        uint32_t field, want;
    };
    const Case cases[] = {
        {0, {9, 2, 0}, F_SPEED, (3076u * 2) << 4},  // 1.5 at rank 0
        {255, {9, 2, 0}, F_SPEED, (4096u * 2) << 4},
        {0, {11, 0x0001, 0x0000}, F_ACCEL, 0x0000C000},
        {255, {11, 0x0001, 0x0000}, F_ACCEL, 0x00010000},
        {0, {11, 0xFFFF, 0xFFFF}, F_ACCEL, 0x00000000},  // -1 x 192 >> 8 rounds to 0
        {0, {11, 0xFFFE, 0x0000}, F_ACCEL, 0xFFFE8000},  // -2.0 x 0.75
        {3, {11, 0x0000, 0x0155}, F_ACCEL, 0x00000101},  // 341 x 193 >> 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rank " + std::to_string(c.rank) + " op " + std::to_string(c.op[0]));
        hm.put8(RAM_RANK_BYTE, c.rank);
        script({c.op, {20, 1, 0}});
        ASSERT_TRUE(decode().done());
        EXPECT_EQ(hm.ram32(OBJ + c.field), c.want);
    }
}

// The turn takes its rate from the list of the current speed index.
TEST_F(Movement, TurnRateComesFromTheSpeedsList) {
    for (uint32_t s = 0; s < 3; s++) {
        hm.poke_rom32(MOVE_TURN_LISTS + 4 * s, 0x70000 + 0x100 * s);
        for (uint32_t i = 0; i < 5; i++) hm.poke_rom32(0x70000 + 0x100 * s + 4 * i, 0x00010000 * (s + 1) + i);
    }
    struct Case {
        int16_t n;
        uint32_t want;
    };
    for (const Case& c : {Case{2, 0x00030002}, Case{-3, 0u - 0x00030003u}, Case{0, 0x00030000}}) {
        SCOPED_TRACE(c.n);
        hm.put32(OBJ + F_SPEED, 0x0002FFFF);  // speed index 2
        script({{13, uint16_t(c.n), 90}});
        ASSERT_TRUE(decode().done());
        EXPECT_EQ(hm.ram32(OBJ + F_TURN), c.want);
        EXPECT_EQ(hm.ram32(OBJ + F_REM_X), 90u << 16);
    }
}

// Op 16 sets the loop count and op 17 jumps back while it stays non-zero; a
// count of 0 gives 256 passes. Op 23 counts the passes in the zoom word.
TEST_F(Movement, LoopsRepeatTheirCountAndZeroMeans256) {
    for (uint16_t count : {uint16_t(3), uint16_t(1), uint16_t(0)}) {
        SCOPED_TRACE(count);
        script({{21, 0, 0}, {16, count, 0}, {23, 0x0100, 0}, {17, 0, 12}, {20, 1, 0}});
        ASSERT_TRUE(decode().done());
        EXPECT_EQ(hm.ram16(OBJ + F_ZOOM), count == 0 ? 0xFFFF : count * 0x0101);
        EXPECT_EQ(hm.ram8(OBJ + F_COUNTER), 0);
        EXPECT_EQ(hm.ram32(OBJ + F_SCRIPT), SCRIPT + 30);
    }
}

// A loop that can never end (op 17 jumping back over its op 16, or a zoom
// loop by 0) and an opcode above 28 decline with nothing written.
TEST_F(Movement, EndlessLoopsAndUnknownOpcodesDecline) {
    const std::initializer_list<std::array<uint16_t, 3>> scripts[] = {
        {{16, 2, 0}, {17, 0, 12}, {20, 1, 0}},
        {{24, 0x0000, 6}, {20, 1, 0}},
        {{6, 5, 0}, {29, 0, 0}},
        {{0xFF1C, 0, 0}},  // the low byte is 28, the word is not
    };
    for (const auto& s : scripts) {
        script(s);
        hm.put16(OBJ + F_ZOOM, 0x4040);
        EXPECT_TRUE(declined_clean(decode()));
    }
    // The decoder alone, as an owner calls it: it stores the opcode's low byte first.
    script({{6, 5, 0}, {29, 0, 0}});
    EXPECT_EQ(ObjScript_CF1E4(&ctx, OBJ), -1);
    EXPECT_EQ(hm.ram8(OBJ + F_OPCODE), 29);
    EXPECT_EQ(hm.ram32(OBJ + F_HEADING), 0x00050000u);
}

TEST_F(Movement, ZoomLoopsRunUntilTheirLimit) {
    script({{21, 0x1000, 0}, {25, 0x0500, 6}, {20, 1, 0}});
    ASSERT_TRUE(decode().done());
    EXPECT_EQ(hm.ram16(OBJ + F_ZOOM), 0xFFFF);
    // Reaching 0xFF exactly is not over the limit: the loop runs once more.
    // An op 17 with no back distance counts the passes.
    script({{21, 0xF0F0, 0}, {16, 9, 0}, {17, 0, 0}, {25, 0x0F00, 12}, {20, 1, 0}});
    ASSERT_TRUE(decode().done());
    EXPECT_EQ(hm.ram16(OBJ + F_ZOOM), 0xFFFF);
    EXPECT_EQ(hm.ram8(OBJ + F_COUNTER), 7);
    script({{21, 0x4300, 0}, {24, 0x1000, 6}, {20, 1, 0}});
    ASSERT_TRUE(decode().done());
    EXPECT_EQ(hm.ram16(OBJ + F_ZOOM), 0x0000);
    EXPECT_EQ(hm.ram32(OBJ + F_SCRIPT), SCRIPT + 18);
}

TEST_F(Movement, SetScriptArmsTheNextDecode) {
    hm.put8(OBJ + F_FLAGS, 0x80);
    Obj_SetScript(&ctx, OBJ, 0x61234);
    EXPECT_EQ(hm.ram32(OBJ + F_SCRIPT), 0x61234u);
    EXPECT_EQ(hm.ram8(OBJ + F_FLAGS), 0x82);
}

// ---- executing ------------------------------------------------------------------

TEST_F(Movement, TravelFinishesOnceEitherAxisPassesZero) {
    struct Case {
        uint16_t heading, speed;
        int32_t rem_x, rem_y;
        bool done;
    };
    // Heading 4: x step +, y step (entry 94) -; heading 2: x step -.
    const Case cases[] = {
        {4, 3, 0x10000, -0x10000, false},
        {4, 3, per_speed(4) * 3 - 1, -0x10000, true},  // x passes zero
        {4, 3, per_speed(4) * 3, -0x10000, false},      // exactly zero is not past
        {4, 3, 0x10000, per_speed(94) * 3 + 1, true},   // y passes zero going negative
        {2, 1, per_speed(2) + 1, 0x10000, true},        // a negative step ends at zero or above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.heading) + " " + hex(uint32_t(c.rem_x)) + " " + hex(uint32_t(c.rem_y)));
        hm.put8(OBJ + F_FLAGS, 0);
        motion(12);
        hm.put32(OBJ + F_HEADING, uint32_t(c.heading) << 16 | 0x8000);
        hm.put32(OBJ + F_SPEED, uint32_t(c.speed) << 16 | 0x4000);
        hm.put32(OBJ + F_POS_X, 0x00500000);
        hm.put32(OBJ + F_POS_Y, 0x00600000);
        hm.put32(OBJ + F_REM_X, uint32_t(c.rem_x));
        hm.put32(OBJ + F_REM_Y, uint32_t(c.rem_y));
        ASSERT_TRUE(execute().done());
        const uint32_t sx = uint32_t(per_speed(c.heading) * c.speed), sy = uint32_t(per_speed(c.heading + 90) * c.speed);
        EXPECT_EQ(hm.ram32(OBJ + F_POS_X), 0x00500000 + sx);
        EXPECT_EQ(hm.ram32(OBJ + F_POS_Y), 0x00600000 + sy);
        EXPECT_EQ(hm.ram32(OBJ + F_REM_X), uint32_t(c.rem_x) - sx);
        EXPECT_EQ(finished(), c.done);
    }
}

// Headings stay in 0..359 and the turn ends once the angle left goes negative.
TEST_F(Movement, TurnWrapsTheHeadingAndCountsTheAngle) {
    struct Case {
        uint32_t heading, rate, left;
        uint16_t heading_after;
        bool done;
    };
    const Case cases[] = {
        {350u << 16, 20u << 16, 30u << 16, 10, false},
        {5u << 16, 0u - (10u << 16), 10u << 16, 355, false},
        {5u << 16, 0u - (10u << 16), (10u << 16) - 1, 355, true},
        {5u << 16, 0u - (5u << 16), 10u << 16, 0, false},  // exactly 0 is not negative
        {359u << 16, 1u << 16, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.heading) + " " + hex(c.rate));
        hm.put8(OBJ + F_FLAGS, 0);
        motion(13);
        hm.put32(OBJ + F_HEADING, c.heading);
        hm.put32(OBJ + F_TURN, c.rate);
        hm.put32(OBJ + F_REM_X, c.left);
        hm.put32(OBJ + F_SPEED, 0x00020000);
        hm.put32(OBJ + F_POS_X, 0x00300000);
        hm.put32(OBJ + F_POS_Y, 0x00400000);
        ASSERT_TRUE(execute().done());
        EXPECT_EQ(hi(hm.ram32(OBJ + F_HEADING)), c.heading_after);
        const uint32_t mag = int32_t(c.rate) < 0 ? 0u - c.rate : c.rate;
        EXPECT_EQ(hm.ram32(OBJ + F_REM_X), c.left - mag);
        // Moved after turning.
        EXPECT_EQ(hm.ram32(OBJ + F_POS_X), 0x00300000 + uint32_t(2 * per_speed(c.heading_after)));
        EXPECT_EQ(hm.ram32(OBJ + F_POS_Y), 0x00400000 + uint32_t(2 * per_speed(c.heading_after + 90)));
        EXPECT_EQ(finished(), c.done);
    }
}

TEST_F(Movement, AccelerationClampsTheSpeedAndCountsFrames) {
    struct Case {
        uint32_t heading, turn, speed, accel;
        uint16_t frames;
        uint32_t heading_after, speed_after;
        uint16_t frames_after;
        bool done;
    };
    // The heading turns by the rate first, wrapping as a turn does.
    const Case cases[] = {
        {100u << 16, 0x00018000, 0x00310000, 0x00028000, 5, 0x00658000, 0x00328000, 4, false},  // 51.5 keeps its fraction at 50
        {100u << 16, 0xFFFD0000, 0x00010000, 0xFFFE0000, 2, 97u << 16, 0x00000000, 1, false},  // below zero is exactly 0
        {0x01678000, 0x00008000, 0x00050000, 0x00010000, 1, 0x00000000, 0x00060000, 0, true},  // 359.5 + 0.5 wraps to 0
        {100u << 16, 0, 0x00050000, 0x00000000, 0, 100u << 16, 0x00050000, 0xFFFF, false},  // 0 counts 65536 frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.speed) + " " + hex(c.accel));
        hm.put8(OBJ + F_FLAGS, 0);
        motion(14);
        hm.put32(OBJ + F_HEADING, c.heading);
        hm.put32(OBJ + F_TURN, c.turn);
        hm.put32(OBJ + F_SPEED, c.speed);
        hm.put32(OBJ + F_ACCEL, c.accel);
        hm.put16(OBJ + F_REM_X, c.frames);
        hm.put32(OBJ + F_POS_X, 0x00123456);
        hm.put32(OBJ + F_POS_Y, 0x00654321);
        ASSERT_TRUE(execute().done());
        EXPECT_EQ(hm.ram32(OBJ + F_HEADING), c.heading_after);
        EXPECT_EQ(hm.ram32(OBJ + F_SPEED), c.speed_after);
        EXPECT_EQ(hm.ram16(OBJ + F_REM_X), c.frames_after);
        const uint32_t d = c.heading_after >> 16, s = c.speed_after >> 16;
        EXPECT_EQ(hm.ram32(OBJ + F_POS_X), 0x00123456 + uint32_t(per_speed(d) * int32_t(s)));
        EXPECT_EQ(hm.ram32(OBJ + F_POS_Y), 0x00654321 + uint32_t(per_speed(d + 90) * int32_t(s)));
        EXPECT_EQ(finished(), c.done);
    }
}

TEST_F(Movement, WaitCountsDownWithoutMovingAndOtherOpcodesDoNothing) {
    for (uint8_t op : {uint8_t(20), uint8_t(0), uint8_t(6), uint8_t(28)}) {
        SCOPED_TRACE(int(op));
        hm.put8(OBJ + F_FLAGS, 0);
        motion(op);
        hm.put16(OBJ + F_REM_X, 1);
        hm.put32(OBJ + F_SPEED, 0x00030000);
        const RowResult r = execute();
        ASSERT_TRUE(r.done());
        if (op == 20) {
            EXPECT_TRUE(finished());
            EXPECT_TRUE(writes_only(r, {{OBJ + F_FLAGS, OBJ + F_FLAGS}, {OBJ + F_REM_X, OBJ + F_REM_X + 1}}));
        } else {
            EXPECT_TRUE(r.ram.empty());
        }
    }
    // Only a count that reaches exactly 0 finishes: 0x8001 steps to 0x8000 and waits on.
    hm.put8(OBJ + F_FLAGS, 0);
    motion(20);
    hm.put16(OBJ + F_REM_X, 0x8001);
    ASSERT_TRUE(execute().done());
    EXPECT_EQ(hm.ram16(OBJ + F_REM_X), 0x8000);
    EXPECT_FALSE(finished());
    motion(29);
    EXPECT_TRUE(declined_clean(execute()));
}

// Homing turns toward the nearer player by at most the block's limit; a tie
// goes to player 1, a player whose lives word is negative takes no part.
class Homing : public Movement {
protected:
    Homing() {
        // The object's homing point is (pos + block offset): (100, 60) + (4, -2).
        hm.put32(OBJ + F_POS_X, 0x00640000);
        hm.put32(OBJ + F_POS_Y, 0x003C0000);
        hm.put16(HOMING, 4);
        hm.put16(HOMING + 2, uint16_t(-2));
        // Player 1 ten pixels left of it (dx = 10, dy = 0), player 2 ten right.
        place(PLAYER1_REC, 104 - 10 - 23, 58 - 15);
        place(PLAYER2_REC, 104 + 10 - 23, 58 - 15);
        // Degree directions of those vectors: (10, 0) gives 105, (-10, 0) 207.
        hm.poke_rom16(0x0D0EB4, 100);
        hm.poke_rom8(0x0D0EBC + 10 * 64, 5);
        hm.poke_rom16(0x0D0EB6, 200);
        hm.poke_rom8(0x0D0EBC + 10, 7);
        motion(15);
        hm.put16(OBJ + F_REM_X, 9);
        hm.put32(OBJ + F_SPEED, 0);
    }
    void place(uint32_t p, int16_t x, int16_t y) {
        hm.put16(p + 20, uint16_t(x));
        hm.put16(p + 24, uint16_t(y));
        hm.put16(p + 76, 2);
    }
};

TEST_F(Homing, TurnsTowardTheNearerPlayerByItsLimit) {
    struct Case {
        int16_t lives1, lives2;
        uint32_t heading, limit, heading_after;
    };
    const Case cases[] = {
        {2, 2, 100u << 16 | 0x1234, 2u << 16, 102u << 16 | 0x1234},   // tie: player 1 at 105
        {2, 2, 100u << 16 | 0x1234, 5u << 16, 105u << 16 | 0x1234},   // within the limit: snaps, fraction kept
        {-1, 2, 100u << 16, 2u << 16, 102u << 16},                     // player 2 at 207
        {-1, 0, 100u << 16, 2u << 16, 102u << 16},                     // no lives left is still in play
        {0, -1, 100u << 16, 2u << 16, 102u << 16},
        {-1, 2, 0u, 2u << 16, 358u << 16},                              // 207 is behind: turns the short way
        {2, 2, 358u << 16, 0x00030000, 1u << 16},                        // wraps past 359
        {2, 2, 285u << 16, 2u << 16, 287u << 16},                        // 180 degrees off turns up
        {2, 2, 284u << 16, 2u << 16, 282u << 16},                        // 181 degrees off turns down
        {2, 2, 284u << 16, 179u << 16 | 0x8000, 105u << 16},             // a limit of 360 - 181 snaps
        {-1, -1, 100u << 16, 2u << 16, 100u << 16},                     // nobody to home on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lives1) + " " + std::to_string(c.lives2) + " " + hex(c.heading));
        hm.put16(PLAYER1_REC + 76, uint16_t(c.lives1));
        hm.put16(PLAYER2_REC + 76, uint16_t(c.lives2));
        hm.put32(OBJ + F_HEADING, c.heading);
        hm.put32(HOMING + 4, c.limit);
        hm.put16(OBJ + F_REM_X, 9);
        ASSERT_TRUE(execute().done());
        EXPECT_EQ(hm.ram32(OBJ + F_HEADING), c.heading_after);
        EXPECT_EQ(hm.ram16(OBJ + F_REM_X), 8);  // the homing frame still counts down
    }
    // A direction that comes out as 360 is heading 0: snapped to from 355.
    hm.poke_rom16(0x0D0EB4, 300);
    hm.poke_rom8(0x0D0EBC + 10 * 64, 60);
    hm.put16(PLAYER1_REC + 76, 2);
    hm.put16(PLAYER2_REC + 76, 2);
    hm.put32(OBJ + F_HEADING, 355u << 16 | 0x4000);
    hm.put32(HOMING + 4, 10u << 16);
    ASSERT_TRUE(execute().done());
    EXPECT_EQ(hm.ram32(OBJ + F_HEADING), 0x00004000u);
}

TEST_F(Homing, ThePlayerFartherAwayOnItsLargerAxisLoses) {
    place(PLAYER1_REC, 104 - 12 - 23, 58 - 15);  // dx = 12
    hm.poke_rom8(0x0D0EBC + 12 * 64, 6);  // (12, 0) gives 106
    hm.put32(OBJ + F_HEADING, 100u << 16);
    hm.put32(HOMING + 4, 200u << 16);
    ASSERT_TRUE(execute().done());
    EXPECT_EQ(hi(hm.ram32(OBJ + F_HEADING)), 207);
}

// A block given by value homes as the same block in memory would, and the
// memory one is not read then.
TEST_F(Homing, ABlockGivenByValueHomesAsOneInMemory) {
    hm.put32(OBJ + F_HEADING, 100u << 16);
    hm.put32(HOMING + 4, 2u << 16);
    ASSERT_TRUE(execute().done());
    const uint32_t heading = hm.ram32(OBJ + F_HEADING), x = hm.ram32(OBJ + F_POS_X);
    EXPECT_EQ(heading, 102u << 16);

    hm.put32(OBJ + F_HEADING, 100u << 16);
    hm.put32(OBJ + F_POS_X, 0x00640000);
    hm.put16(OBJ + F_REM_X, 9);
    hm.put16(HOMING, 0x7777);
    hm.put32(HOMING + 4, 0);
    ASSERT_EQ(ObjScript_CF4B8_With(&ctx, OBJ, {4, -2, 2u << 16}), 0);
    EXPECT_EQ(hm.ram32(OBJ + F_HEADING), heading);
    EXPECT_EQ(hm.ram32(OBJ + F_POS_X), x);
    EXPECT_EQ(hm.ram16(OBJ + F_REM_X), 8);
    // All zero: the homing point is the object's own, and it cannot turn.
    hm.put32(OBJ + F_HEADING, 100u << 16);
    ASSERT_EQ(ObjScript_CF4B8_With(&ctx, OBJ, {0, 0, 0}), 0);
    EXPECT_EQ(hm.ram32(OBJ + F_HEADING), 100u << 16);
}

// The register form reports the step of a moving frame in D0/D1 and leaves
// them alone otherwise.
TEST_F(Movement, RegisterFormLeavesTheStepInD0D1) {
    for (uint8_t op : {uint8_t(12), uint8_t(14), uint8_t(20)}) {
        SCOPED_TRACE(int(op));
        motion(op);
        hm.put32(OBJ + F_HEADING, 3u << 16);
        hm.put32(OBJ + F_SPEED, 0x00020000);
        hm.put32(OBJ + F_ACCEL, 0);
        hm.put32(OBJ + F_TURN, 0);
        hm.put32(OBJ + F_REM_X, 0x7FFF0000);
        hm.put32(OBJ + F_REM_Y, 0x7FFF0000);
        native_regs_t regs = entry_regs();
        ASSERT_EQ(ObjScript_CF4B8_Regs(&ctx, &regs, OBJ, HOMING), 0);
        EXPECT_EQ(regs.d[0], op == 20 ? entry_regs().d[0] : uint32_t(per_speed(3) * 2));
        EXPECT_EQ(regs.d[1], op == 20 ? entry_regs().d[1] : uint32_t(per_speed(93) * 2));
    }
}

}  // namespace

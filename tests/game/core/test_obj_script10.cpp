// The list-script walker: frame counts, jumps with repeat counts, and the
// steps it carries out itself; declines on steps it does not know.
#include "game/core/list_script.h"
#include "game/core/obj_script10.h"

#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "tests/game/core/alt_sound_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t SCRIPT = 0x184000;
constexpr uint16_t FOREVER = 0xFFFF;

class Script : public GameTest {
protected:
    const uint32_t obj = obj_addr(3, 0);

    Script() {
        rom_geometry(hm);
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj());
    }
    uint32_t at(uint32_t i) const { return SCRIPT + 10 * i; }
    void entry(uint32_t i, uint32_t op, uint16_t frames, uint16_t o1 = 0, uint16_t o2 = 0) {
        hm.poke_rom32(at(i), op);
        hm.poke_rom16(at(i) + 4, frames);
        hm.poke_rom16(at(i) + 6, o1);
        hm.poke_rom16(at(i) + 8, o2);
    }
    void jump(uint32_t i, uint16_t count, uint32_t target) {
        hm.poke_rom32(at(i), 0);
        hm.poke_rom16(at(i) + 4, count);
        hm.poke_rom32(at(i) + 6, target);
    }
    // Starts the script as its owners do.
    void start(uint32_t i = 0) {
        hm.put32(obj + OBJ_SCRIPT, at(i));
        hm.put16(obj + OBJ_SCRIPT_TIMER, hm.rom.at(at(i) + 4) << 8 | hm.rom.at(at(i) + 5));
        hm.put16(obj + OBJ_LOOP_COUNT, 0);
    }
    GameObj rec() const { return GameObj::at(hm, obj); }
    int walk() { return Obj_Script10(&ctx, obj); }
};

TEST_F(Script, FrameCountsAndZeroFrameSteps) {
    entry(0, SCRIPT_OP_WAIT, 1);
    entry(1, SCRIPT_OP_SET_SPEED, 0, 5);
    entry(2, SCRIPT_OP_SET_SPEED_ANGLE, 2, 7, 0x4000);
    entry(3, SCRIPT_OP_WAIT, FOREVER);
    start();
    hm.put16(obj + 66, 0);  // the speed, untouched until the third entry
    struct Want {
        uint32_t cursor;
        uint16_t timer;
        int16_t speed;
    } want[] = {{1, 0, 0}, {2, 1, 7}, {3, FOREVER, 7}, {3, FOREVER, 7}};
    for (uint32_t f = 0; f < std::size(want); f++) {
        SCOPED_TRACE(f);
        ASSERT_EQ(walk(), 0);
        EXPECT_EQ(rec().script(), at(want[f].cursor));
        EXPECT_EQ(rec().script_timer(), want[f].timer);
        EXPECT_EQ(rec().speed(), want[f].speed);
    }
    EXPECT_EQ(rec().angle(), 0x4000);
    // Any count with its top bit set holds, 0x8000 as well as 0xFFFF.
    entry(0, SCRIPT_OP_WAIT, 0x8000);
    start();
    for (int f = 0; f < 2; f++) {
        ASSERT_EQ(walk(), 0);
        EXPECT_EQ(rec().script(), at(0));
        EXPECT_EQ(rec().script_timer(), 0x8000);
    }
}

TEST_F(Script, JumpRepeatsItsBodyThenFallsThrough) {
    // A body of one frame that raises the speed by 1, a jump back to it, a hold.
    entry(0, SCRIPT_OP_SET_SPEED_ANGLE, 0, 0, 0);
    entry(1, SCRIPT_OP_TURN, 1, 1, 0);
    entry(3, SCRIPT_OP_WAIT, FOREVER);
    struct Case {
        uint16_t count;
        int16_t runs;  // of the body in 12 frames
    } cases[] = {{3, 3}, {1, 1}, {0, 12}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.count);
        jump(2, k.count, at(1));
        start();
        for (int f = 0; f < 12; f++) {
            ASSERT_EQ(walk(), 0);
            // After a jump the body's step waits for the next frame.
            EXPECT_EQ(rec().script(), k.count == 0 || f + 1 < k.runs ? at(1) : at(3));
        }
        EXPECT_EQ(rec().speed(), k.runs);
        // A count of 0 passes through 0xFFFF, which is negative: no more counting.
        EXPECT_EQ(rec().loop_count(), k.count == 0 ? 0xFFFF : 0);
    }
}

// Each frame the turn step adds o1 to the speed and o2 to the angle, then
// moves the anchor by (speed + 32) >> 6 along the new byte angle.
TEST_F(Script, TurnStepAddsToSpeedAndAngleAndMovesEveryFrame) {
    struct Case {
        int16_t speed;
        uint16_t o1, o2;
    } cases[] = {{0x0100, 0x0040, 0x0180}, {-0x0100, 0x0040, uint16_t(-0x0240)}};  // (-0xC0 + 32) >> 6 = -3
    for (const Case& k : cases) {
        SCOPED_TRACE(k.speed);
        entry(0, SCRIPT_OP_TURN, FOREVER, k.o1, k.o2);
        start();
        put_obj(hm, 3, 0, GameObj(rec()).speed(k.speed).angle(0x10C0).world_x(0x00640000).world_y(0x00320000));
        int32_t x = 0x00640000, y = 0x00320000;
        int16_t speed = k.speed;
        uint16_t angle = 0x10C0;
        for (int f = 0; f < 2; f++) {
            SCOPED_TRACE(f);
            ASSERT_EQ(walk(), 0);
            speed = int16_t(speed + k.o1);
            angle = uint16_t(angle + k.o2);
            const int32_t v = int16_t(speed + 32) >> 6;
            x += v * sin_entry((angle >> 8) + 64);
            y += v * sin_entry(angle >> 8);
            EXPECT_EQ(rec().speed(), speed);
            EXPECT_EQ(rec().angle(), angle);
            EXPECT_EQ(rec().world_x(), x);
            EXPECT_EQ(rec().world_y(), y);
        }
    }
}

TEST_F(Script, MoveToPointEndsWithinReachOrSteersAndMoves) {
    struct Case {
        int16_t speed, tx, ty;
        bool ends;
    } cases[] = {{0x0300, 2, 3, true}, {0x0300, -3, -3, true}, {0x0300, 4, 3, false}, {0x0300, 0, -4, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.tx << "," << k.ty);
        entry(0, SCRIPT_OP_HOME_FIXED, 20, 0x0010, 0x00FF);
        entry(1, SCRIPT_OP_SET_SPEED, 5, 0x1234);
        start();
        put_obj(hm, 3, 0, GameObj(rec()).speed(k.speed).world_x(0x00640000).world_y(0x00320000).target_x(int16_t(100 + k.tx)).target_y(int16_t(50 + k.ty)).angle(0x1177));
        ASSERT_EQ(walk(), 0);
        if (k.ends) {
            EXPECT_EQ(rec().script(), at(1));
            EXPECT_EQ(rec().speed(), 0x1234);  // the next entry ran in the same frame
            EXPECT_EQ(rec().world_x(), 0x00640000);
            continue;
        }
        const uint32_t d = Obj_Atan2(&ctx, k.tx, k.ty);
        const int32_t v = int16_t(k.speed + 0x10 + 32) >> 6;
        EXPECT_EQ(rec().script(), at(0));
        EXPECT_EQ(rec().script_timer(), 19);
        EXPECT_EQ(rec().speed(), k.speed + 0x10);
        EXPECT_EQ(rec().angle(), uint16_t(d << 8 | 0x77));  // the low byte stays
        EXPECT_EQ(rec().world_x(), 0x00640000 + v * sin_entry(d + 64));
        EXPECT_EQ(rec().world_y(), 0x00320000 + v * sin_entry(d));
    }
    // A speed whose high byte is negative stops and ends the step.
    entry(0, SCRIPT_OP_HOME_FIXED, 20, 0x0010, 0x00FF);
    entry(1, SCRIPT_OP_WAIT, 5);
    start();
    hm.put16(obj + 66, 0xFF00);
    ASSERT_EQ(walk(), 0);
    EXPECT_EQ(rec().script(), at(1));
    EXPECT_EQ(rec().speed(), 0);
}

TEST_F(Script, TargetPointIsSetBehindByOneFrameOfTheWay) {
    struct Case {
        uint16_t frames;
        int16_t want_x, want_y;
    } cases[] = {{4, 91, 55}, {0, 100, 50}, {FOREVER, 100, 50}};  // 39 / 4 = 9, -21 / 4 = -5: toward zero
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frames);
        entry(0, SCRIPT_OP_SET_TARGET_POINT, k.frames, 100, 50);
        entry(1, SCRIPT_OP_WAIT, 9);
        start();
        put_obj(hm, 3, 0, GameObj(rec()).world_pixel_x(61).world_pixel_y(71));
        ASSERT_EQ(walk(), 0);
        EXPECT_EQ(rec().target_x(), k.want_x);
        EXPECT_EQ(rec().target_y(), k.want_y);
        EXPECT_EQ(rec().script(), at(1));  // the step ends at once
    }
}

TEST_F(Script, SteeringTurnsByTheSignOfTheByteDifference) {
    const uint32_t target = obj_addr(5, 0);
    put_obj(hm, 5, 0, GameObj().pixel_x(156).pixel_y(34));  // + (24, 16): 100 right of and 0 below the anchor
    const uint32_t d = Obj_Atan2(&ctx, 100, 0);
    struct Case {
        uint8_t a;
        uint16_t want;
    } cases[] = {{uint8_t(d - 128), uint16_t(uint16_t(uint8_t(d - 128) << 8 | 0x40) - 0x0300)},
                 {uint8_t(d - 127), uint16_t(uint16_t(uint8_t(d - 127) << 8 | 0x40) + 0x0300)},
                 {uint8_t(d + 1), uint16_t(uint16_t(uint8_t(d + 1) << 8 | 0x40) - 0x0300)},
                 {uint8_t(d), uint16_t(uint8_t(d) << 8 | 0x40)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.a));
        entry(0, SCRIPT_OP_STEER_TO_OBJECT, 5, 0x0020, 0x0300);
        start();
        put_obj(hm, 3, 0, GameObj(rec()).target(target).world_x(0x00500000).world_y(0x00320000).angle(uint16_t(k.a << 8 | 0x40)).speed(0x100));
        ASSERT_EQ(walk(), 0);
        EXPECT_EQ(rec().angle(), k.want);
        EXPECT_EQ(rec().speed(), 0x120);
        const uint32_t a = k.want >> 8;
        EXPECT_EQ(rec().world_x(), 0x00500000 + ((0x120 + 32) >> 6) * sin_entry(a + 64));
        EXPECT_EQ(rec().world_y(), 0x00320000 + ((0x120 + 32) >> 6) * sin_entry(a));
    }
    // No target object (0, or a failed spawn's 0xFFFFFFFF): nothing at all.
    for (const uint32_t none : {0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(hex(none));
        entry(0, SCRIPT_OP_STEER_TO_OBJECT, 5, 0x0020, 0x0300);
        start();
        put_obj(hm, 3, 0, GameObj(rec()).target(none).angle(0x1234).speed(0x100).world_x(0x00500000));
        ASSERT_EQ(walk(), 0);
        EXPECT_EQ(rec().speed(), 0x100);
        EXPECT_EQ(rec().angle(), 0x1234);
        EXPECT_EQ(rec().world_x(), 0x00500000);
    }
}

TEST_F(Script, SettersVelocityAndRankedSpeed) {
    for (uint32_t i = 0; i < 16; i++) hm.poke_rom8(ROM_RANK_SPEED_BONUS + i, uint8_t(i + 1));
    hm.put16(RAM_RANK_WORD, 0x00A7);  // sixteenth 10: bonus 11
    entry(0, SCRIPT_OP_SET_POS, 0, 0x0123, 0xFF80);
    entry(1, SCRIPT_OP_SET_SPEED_RANKED, 0, uint16_t(-250));
    entry(2, SCRIPT_OP_SET_VELOCITIES3, 0, 0x1111, 0x2222);  // its third operand is the next entry's first word
    entry(3, SCRIPT_OP_VELOCITY, 1, uint16_t(-40), 0x0120);
    entry(4, SCRIPT_OP_WAIT, FOREVER);
    start();
    put_obj(hm, 3, 0, GameObj(rec()).world_x(0x7FFF7FFF).world_y(0x7FFF7FFF));
    ASSERT_EQ(walk(), 0);
    const GameObj o = rec();
    EXPECT_EQ(hm.ram16(obj + 94), SCRIPT_OP_VELOCITY >> 16);
    // The velocity step: speed 0x1111 - 40 and second velocity 0x2222 + 0x120,
    // each plus 32, shifted by 8 with the low 14 bits cleared (vy + 32 has
    // bit 5 set, which the clearing drops).
    const int16_t vx = int16_t(0x1111 - 40), vy = int16_t(0x2222 + 0x120);
    EXPECT_EQ(o.speed(), vx);
    EXPECT_EQ(o.velocity2(), vy);
    EXPECT_EQ(uint32_t(o.world_x()), (0x0123u << 16) + ((uint32_t(vx + 32) << 8) & ~0x3FFFu));
    EXPECT_EQ(uint32_t(o.world_y()), (0xFF80u << 16) + ((uint32_t(vy + 32) << 8) & ~0x3FFFu));
    EXPECT_EQ(o.angle() >> 8, Obj_Atan2(&ctx, vx, vy));
    EXPECT_EQ(o.script(), at(4));

    // Ranked speed alone, with a signed division: -250 / 100 = -2.
    entry(1, SCRIPT_OP_SET_SPEED_RANKED, 3, uint16_t(-250));
    start(1);
    ASSERT_EQ(walk(), 0);
    EXPECT_EQ(rec().speed(), -250 - 2 * 11);
}

TEST_F(Script, BossFlagsAreBitsOfABigEndianWord) {
    hm.put16(SB_ATTACK_BITS, 0x0101);
    entry(0, SCRIPT_OP_ATTACK_BITS_SET, 0, 3, 9);
    entry(1, SCRIPT_OP_ATTACK_BITS_SET, 0, 16 + 15, uint16_t(-1));
    entry(2, SCRIPT_OP_ATTACK_BITS_CLEAR, 0, 7, uint16_t(-5));
    entry(3, SCRIPT_OP_ATTACK_BITS_SET, 0, uint16_t(-1), 0);  // bit number 0 is a bit too
    entry(4, SCRIPT_OP_WAIT, FOREVER);
    start();
    ASSERT_EQ(walk(), 0);
    EXPECT_EQ(hm.ram16(SB_ATTACK_BITS), uint16_t((0x0101 | 0x1000 | 0x0040 | 0x0001 | 0x8000) & ~0x0100));
}

TEST_F(Script, SpawnSteps) {
    hm.put8(SB_FLAGS, 0xFF);
    entry(0, SCRIPT_OP_PART_MOVER, 0, 0x1234, 0x5678);
    entry(1, SCRIPT_OP_SPAWN_SHOT, 0);
    entry(2, SCRIPT_OP_WAIT, FOREVER);
    start();
    ASSERT_EQ(walk(), 0);
    const GameObj part = GameObj::at(hm, obj_addr(3, 1));  // group 3's first free record
    EXPECT_EQ(part.handler(), OBJ_STATE_PARENT_MOVER);
    EXPECT_EQ(part.parent(), obj);
    EXPECT_EQ(part.param(), 0x12345678u);
    EXPECT_EQ(hm.ram8(SB_FLAGS), 0xFB);
    const GameObj shot = GameObj::at(hm, obj_addr(9, 0));
    EXPECT_EQ(shot.handler(), 0x1915AEu);
    EXPECT_EQ(shot.param(), 0u);

    // Full first groups: the part goes on to group 4, the shot to group 10.
    fill_group(hm, 3);
    fill_group(hm, 9);
    start();
    ASSERT_EQ(walk(), 0);
    EXPECT_EQ(GameObj::at(hm, obj_addr(4, 0)).handler(), OBJ_STATE_PARENT_MOVER);
    EXPECT_EQ(GameObj::at(hm, obj_addr(4, 0)).param(), 0x12345678u);
    EXPECT_EQ(GameObj::at(hm, obj_addr(10, 0)).handler(), 0x1915AEu);
}

TEST_F(Script, SoundsPlayThroughTheHookAndNotOnADeclinedWalk) {
    put_alt_sound_commands(hm, 7);  // command 7 and its alternative 90 ...
    put_alt_sound_commands(hm);     // ... use the same records as 5 and 88
    // Each operand that is not negative plays (or, for the stop step, stops)
    // its command, mapped to the alternative set while that is on.
    struct Case {
        uint32_t op;
        uint8_t alt;
        uint16_t o2;
        std::vector<std::vector<uint8_t>> msgs;
    } cases[] = {
        {SCRIPT_OP_SOUND, 0, uint16_t(-1), {{3, 0x81, 6}, {4, 0x86, 6, 0x31}}},
        {SCRIPT_OP_SOUND, 1, uint16_t(-1), {{3, 0x81, 9}, {4, 0x86, 9, 0x32}}},
        {SCRIPT_OP_SOUND, 0, 7, {{3, 0x81, 6}, {4, 0x86, 6, 0x31}, {3, 0x81, 6}, {4, 0x86, 6, 0x31}}},
        {SCRIPT_OP_SOUND_FORCED, 0, uint16_t(-1), {{4, 0x86, 0x66, 0}, {3, 0x82, 0x66}}},
        {SCRIPT_OP_SOUND_FORCED, 1, uint16_t(-1), {{4, 0x86, 0x99, 0}, {3, 0x82, 0x99}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.op) << " alt " << int(k.alt) << " o2 " << k.o2);
        hm.put8(RAM_SND_ALT, k.alt);
        hm.put8(RAM_SND_CHANNELS + 6, 0x66);  // what the two channels last started
        hm.put8(RAM_SND_CHANNELS + 9, 0x99);
        entry(0, k.op, 1, 5, k.o2);
        entry(1, SCRIPT_OP_WAIT, FOREVER);
        start();
        int result = 0;
        const RowResult r = capture([&] { result = walk(); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(r.sound_msgs, k.msgs);
    }
    // The same sound, then a step the walker does not know in the same frame.
    hm.put8(RAM_SND_ALT, 0);
    entry(0, SCRIPT_OP_SOUND, 0, 5, uint16_t(-1));
    entry(1, 0x1792EA, 1);
    start();
    int result = 0;
    const RowResult r = capture([&] { result = walk(); });
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(r.sound_msgs.empty());
    EXPECT_TRUE(r.mmio.empty());
}

TEST_F(Script, UnknownStepsAndEndlessZeroFrameRunsDecline) {
    struct Case {
        const char* what;
        uint32_t op0, op1;
    } cases[] = {{"a step it does not know", 0x1792EA, SCRIPT_OP_WAIT}, {"a negative opcode", 0x80000000, SCRIPT_OP_WAIT}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        entry(0, k.op0, 3);
        start();
        EXPECT_EQ(walk(), -1);
    }
    // Zero-frame steps that jump back to themselves for ever.
    entry(0, SCRIPT_OP_WAIT, 0);
    jump(1, 0, at(0));
    hm.poke_rom16(at(1) + 4, 0);
    start();
    hm.put16(obj + OBJ_LOOP_COUNT, 0xFFFF);  // already looping
    // A jump ends the frame, so such a loop runs one pass a frame.
    EXPECT_EQ(walk(), 0);
    EXPECT_EQ(rec().script(), at(0));
    // A list of nothing but zero-frame steps runs off through the cap.
    for (uint32_t i = 0; i < 300; i++) entry(i, SCRIPT_OP_WAIT, 0);
    start();
    EXPECT_EQ(walk(), -1);
}

// The 12-byte form carries a third operand of its own; the turn toward the
// target object's point masks the heading with o2's low byte and adds its high byte.
TEST_F(Script, TwelveByteListsAndTheMaskedTurnTowardTheTarget) {
    const uint32_t e = SCRIPT + 0x200;
    hm.poke_rom32(e, SCRIPT_OP_SET_VELOCITIES3), hm.poke_rom16(e + 4, 0);
    hm.poke_rom16(e + 6, 0x1111), hm.poke_rom16(e + 8, 0x2222), hm.poke_rom16(e + 10, 0x3333);
    hm.poke_rom32(e + 12, 0x178ECC), hm.poke_rom16(e + 16, 2);
    hm.poke_rom16(e + 18, 0x0010), hm.poke_rom16(e + 20, 0x40F0);
    const uint32_t target = obj_addr(5, 0);
    // + (24, 16): (10, -30) from the anchor; the fraction of y, read as part
    // of the word, would point the turn downward.
    put_obj(hm, 5, 0, GameObj().pixel_x(36).y(int32_t(4u << 16 | 0x8000)));
    hm.put32(obj + OBJ_SCRIPT, e);
    hm.put16(obj + OBJ_SCRIPT_TIMER, 0);
    put_obj(hm, 3, 0, GameObj(rec()).target(target).world_x(0x00320000).world_y(0x00320000).angle(0x0077));
    ASSERT_EQ(Obj_Script12(&ctx, obj), 0);
    EXPECT_EQ(hm.ram16(obj + 94), 0x3333);
    EXPECT_EQ(rec().velocity2(), 0x2222);
    EXPECT_EQ(rec().script(), e + 12);
    EXPECT_EQ(rec().script_timer(), 1);
    const uint32_t a = uint8_t((Obj_Atan2(&ctx, 10, -30) & 0xF0) + 0x40);
    EXPECT_EQ(rec().angle(), a << 8 | 0x77);
    EXPECT_EQ(rec().speed(), 0x1111 + 0x10);
    const int32_t v = (0x1121 + 32) >> 6;
    EXPECT_EQ(rec().world_x(), 0x00320000 + v * sin_entry(a + 64));
    EXPECT_EQ(rec().world_y(), 0x00320000 + v * sin_entry(a));

    // Without a target object (0, or a negative long) the step does nothing.
    for (const uint32_t none : {0u, 0x80000000u}) {
        SCOPED_TRACE(hex(none));
        hm.put32(obj + OBJ_SCRIPT, e + 12);
        hm.put16(obj + OBJ_SCRIPT_TIMER, 2);
        put_obj(hm, 3, 0, GameObj(rec()).target(none).world_x(0x00320000).world_y(0x00320000).angle(0x0077).speed(0x0100));
        ASSERT_EQ(Obj_Script12(&ctx, obj), 0);
        EXPECT_EQ(rec().angle(), 0x0077);
        EXPECT_EQ(rec().speed(), 0x0100);
        EXPECT_EQ(rec().world_x(), 0x00320000);
        EXPECT_EQ(rec().world_y(), 0x00320000);
        EXPECT_EQ(rec().script_timer(), 1);
    }
}

}  // namespace

// The list-script step of the script-driven enemies and its check-only
// form: the operation sets of its copies, the walk's timing and the check
// agreeing with the step without writing.
#include <vector>

#include "game/bosses/scripted/script_step.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/obj_common.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t SCRIPT = 0x1C8000;
constexpr uint32_t O = obj_addr(5, 0);

class ScriptStep : public ScriptBossTest {
protected:
    // The object at (100, 60) with speed 0x40, heading 0x2000, on the script's first entry.
    void object(uint16_t timer, int16_t loop = 0) {
        pool_all_free(hm);
        GameObj o = GameObj{}.handler(STATE_STEERED).world_x(fixed(100)).world_y(fixed(60)).speed(0x40).angle(0x2000);
        o.script(SCRIPT).script_timer(timer).loop_count(loop);
        put_obj(hm, 5, 0, o);
    }
    int run(ScriptStepOps ops) {
        int r = 0;
        last = capture([&] { r = Obj_178982(&ctx, O, ops); });
        return r;
    }
    RowResult last;
};

TEST_F(ScriptStep, EachCopyRunsItsOwnOperationsAndDeclinesOnAnyOther) {
    struct Case {
        ScriptStepOps ops;
        uint32_t op;
        bool known;
    } cases[] = {
        {ScriptStepOps::speed_steer, SCRIPT_OP_SET_SPEED, true},        {ScriptStepOps::speed_steer, SCRIPT_OP_STEER_TO_OBJECT, true},
        {ScriptStepOps::speed_steer, SCRIPT_OP_SET_POS, false},       {ScriptStepOps::speed_steer, SCRIPT_OP_TURN, false},
        {ScriptStepOps::speed_steer, SCRIPT_OP_WAIT, false},        {ScriptStepOps::place_turn, SCRIPT_OP_SET_POS, true},
        {ScriptStepOps::place_turn, SCRIPT_OP_SET_SPEED_ANGLE, true},   {ScriptStepOps::place_turn, SCRIPT_OP_TURN, true},
        {ScriptStepOps::place_turn, SCRIPT_OP_SET_SPEED, false},        {ScriptStepOps::place_turn, SCRIPT_OP_STEER_TO_OBJECT, false},
        {ScriptStepOps::place_turn, 0xFFFFFFF0, false},  // a negative operation met directly
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.ops) << " " << hex(k.op));
        ListScript(hm, SCRIPT).op(k.op, 5, 0x0123, 0x0045);
        object(5);
        EXPECT_EQ(run(k.ops), k.known ? 0 : -1);
        EXPECT_EQ(Obj_178982_Check(&ctx, SCRIPT, 5, k.ops), k.known ? 0 : -1);
        if (!k.known) continue;
        EXPECT_EQ(obj(O).script_timer(), 4);
        const GameObj o = obj(O);
        EXPECT_EQ(o.speed(), k.op == SCRIPT_OP_SET_SPEED || k.op == SCRIPT_OP_SET_SPEED_ANGLE ? 0x0123 : k.op == SCRIPT_OP_TURN ? 0x40 + 0x0123 : 0x40);
        EXPECT_EQ(o.angle(), k.op == SCRIPT_OP_SET_SPEED_ANGLE ? 0x0045 : k.op == SCRIPT_OP_TURN ? 0x2045 : 0x2000);
        // The turn moves (0x163 + 32) >> 6 = 6 table steps along angle 32: a pixel and a bit,
        // as far down as right.
        EXPECT_EQ(o.world_pixel_x(), k.op == SCRIPT_OP_SET_POS ? 0x0123 : k.op == SCRIPT_OP_TURN ? 101 : 100);
        if (k.op == SCRIPT_OP_SET_POS) {
            EXPECT_EQ(o.world_y(), fixed(0x0045));
        } else {
            EXPECT_EQ(o.world_y() - fixed(60), o.world_x() - fixed(100));
        }
        // The held entry acts again on its next frame: the turn adds its
        // operands a second time and moves on from there.
        ASSERT_EQ(run(k.ops), 0);
        const GameObj o2 = obj(O);
        EXPECT_EQ(o2.script_timer(), 3);
        if (k.op != SCRIPT_OP_TURN) {
            EXPECT_EQ(o2.speed(), o.speed());
            EXPECT_EQ(o2.angle(), o.angle());
            EXPECT_EQ(o2.world_x(), o.world_x());
            continue;
        }
        EXPECT_EQ(o2.speed(), 0x40 + 2 * 0x0123);
        EXPECT_EQ(o2.angle(), 0x2000 + 2 * 0x0045);
        EXPECT_EQ(o2.world_x() - o.world_x(), sin_entry(0x20 + 64) * ((0x0286 + 32) >> 6));
        EXPECT_EQ(o2.world_y() - o.world_y(), sin_entry(0x20) * ((0x0286 + 32) >> 6));
    }
}

// A steer entry without a target neither turns nor moves the object.
TEST_F(ScriptStep, SteeringWithoutATargetChangesNothing) {
    ListScript(hm, SCRIPT).op(SCRIPT_OP_STEER_TO_OBJECT, 5, 0x0100, 0x0300);
    object(5);
    hm.put32(O + 76, 0);
    ASSERT_EQ(run(ScriptStepOps::speed_steer), 0);
    EXPECT_TRUE(writes_only(last, {{O + 72, O + 73}}));
}

TEST_F(ScriptStep, ZeroFrameEntriesRunTogetherAndEndEntriesLoopByTheirCount) {
    // Two entries of no frames and a third that holds run in one frame.
    ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_SPEED, 0, 0x0011).op(SCRIPT_OP_SET_POS, 0, 7, 8).op(SCRIPT_OP_SET_SPEED_ANGLE, 3, 0x0022, 0x3300);
    object(0);
    ASSERT_EQ(run(ScriptStepOps::place_turn), -1);  // the speed step is not this copy's
    ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_SPEED_ANGLE, 0, 0x0011, 0x1100).op(SCRIPT_OP_SET_POS, 0, 7, 8).op(SCRIPT_OP_SET_SPEED_ANGLE, 3, 0x0022, 0x3300);
    object(0);
    ASSERT_EQ(run(ScriptStepOps::place_turn), 0);
    EXPECT_EQ(obj(O).world_pixel_x(), 7);
    EXPECT_EQ(obj(O).speed(), 0x0022);
    EXPECT_EQ(obj(O).script(), SCRIPT + 20);
    EXPECT_EQ(obj(O).script_timer(), 2);

    // An entry of 1 frame, then an end entry: count 1 passes straight on,
    // count 3 runs the entry three times, count 0 and a negative counter for ever.
    struct Case {
        uint16_t count;
        int16_t loop;
        int runs;
    } cases[] = {{1, 0, 1}, {3, 0, 3}, {0, 0, 10}, {3, -1, 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.count << "/" << k.loop);
        ListScript(hm, SCRIPT).op(SCRIPT_OP_TURN, 1, 1, 0).loop(k.count, SCRIPT).op(SCRIPT_OP_SET_SPEED_ANGLE, ListScript::FOREVER, 0x7000);
        object(1, k.loop);
        for (int f = 0; f < 10; f++) ASSERT_EQ(run(ScriptStepOps::place_turn), 0) << f;
        EXPECT_EQ(obj(O).speed(), k.runs == 10 ? 0x40 + 10 : 0x7000);
    }
}

// The check walks as the step would and agrees with it, writing nothing.
TEST_F(ScriptStep, TheCheckAgreesWithTheStepAndWritesNothing) {
    struct Case {
        const char* what;
        std::vector<uint32_t> ops;  // entries of 0 frames, then one of `last_frames`
        uint16_t timer, last_frames;
        int result;
    } cases[] = {
        {"a held foreign entry still runs", {SCRIPT_OP_WAIT}, 0xFFFF, 0xFFFF, -1},
        {"a running entry", {SCRIPT_OP_SET_POS}, 3, 3, 0},
        {"its last frame: the foreign next entry waits", {SCRIPT_OP_SET_POS, SCRIPT_OP_WAIT}, 1, 5, 0},
        {"no frames: the next entry runs now", {SCRIPT_OP_SET_POS, SCRIPT_OP_WAIT}, 0, 5, -1},
        {"through known entries to an end entry", {SCRIPT_OP_SET_POS, SCRIPT_OP_TURN, 0}, 0, 5, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ListScript s(hm, SCRIPT);
        for (size_t i = 0; i < k.ops.size(); i++) {
            if (k.ops[i] == 0) s.loop(2, SCRIPT);
            else s.op(k.ops[i], i + 1 == k.ops.size() ? k.last_frames : 0);
        }
        s.op(SCRIPT_OP_SET_SPEED_ANGLE, ListScript::FOREVER);
        object(k.timer);
        int checked = 0;
        const RowResult r = capture([&] { checked = Obj_178982_Check(&ctx, SCRIPT, int16_t(k.timer), ScriptStepOps::place_turn); });
        EXPECT_EQ(checked, k.result);
        EXPECT_TRUE(writes_only(r, {}));
        EXPECT_EQ(run(ScriptStepOps::place_turn), k.result);
    }
    // A frame's walk is cut off after 256 entries, in both forms: 255 entries
    // without frames and a held one pass, one more does not.
    for (const int zero_frames : {255, 256, 300}) {
        SCOPED_TRACE(zero_frames);
        ListScript s(hm, SCRIPT);
        for (int i = 0; i < zero_frames; i++) s.op(SCRIPT_OP_SET_POS, 0, 1, 2);
        s.op(SCRIPT_OP_SET_SPEED_ANGLE, ListScript::FOREVER);
        object(0);
        const int want = zero_frames < 256 ? 0 : -1;
        EXPECT_EQ(Obj_178982_Check(&ctx, SCRIPT, 0, ScriptStepOps::place_turn), want);
        EXPECT_EQ(run(ScriptStepOps::place_turn), want);
    }
    // An entry of 256 frames holds the walk (its frames word, not its neighbour's bytes).
    ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_POS, 0, 1, 2).op(SCRIPT_OP_TURN, 0x0100, 0, 0).op(SCRIPT_OP_WAIT, 5);
    object(0);
    EXPECT_EQ(Obj_178982_Check(&ctx, SCRIPT, 0, ScriptStepOps::place_turn), 0);
    EXPECT_EQ(run(ScriptStepOps::place_turn), 0);
}

}  // namespace

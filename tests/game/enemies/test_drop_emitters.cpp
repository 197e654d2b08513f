// Drop emitters, block columns and the fragmenting target through their rows:
// the drop line and start offset built from the scroll velocity, the wreck
// and its deferred sound, the drops' rows, line and arming with the
// registers each exit leaves; the column's links, spawns, walk and falls;
// the target's hit box by height, its push, break-up and debris.
#include <algorithm>
#include <string>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_2/drop_emitters.h"
#include "game/enemies/stage_enemies_2/fn_0F9FCC.h"
#include "game/enemies/stage_enemies_2/obj_0FF3E4.h"
#include "game/enemies/stage_enemies_2/obj_0FFCF4.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"

namespace {

using namespace tq_test;

// These numbers serve twice: run_fn and run_obj start a step at them, and an object's handler
// field holds the same value, so a test sees a change of state by comparing handler() with one of
// them.
constexpr uint32_t EMITTER_MAIN = 0x0F9FCC, DROP_START = 0x0FA1C4, DROP_MAIN = 0x0FA236;
constexpr uint32_t CONTROLLER_MAIN = 0x0FF3E4, BLOCK_START = 0x0FF4A8, BLOCK_MAIN = 0x0FF4E0;
constexpr uint32_t TARGET_MAIN = 0x0FFCF4;
// The constructor writes its test records at these ROM addresses. The drop rows and armed
// behaviours are looked up by the steps under test, so they cannot be moved freely, unlike the
// test's own data from 0x0E0000 on.
constexpr uint32_t EMITTER_BEH = 0x0FA14C, DROP_ROWS = 0x0FA38C, DROP_RECORD = 0x0FA3AC;
constexpr uint32_t ARMED_BEH[2] = {0x0FA444, 0x0FA504};
constexpr uint32_t BLOCK_RECORD = 0x0FF5E8;
constexpr uint32_t TARGET_SCRIPT = 0x10001A;

constexpr uint32_t FRAMES = 0x0E0000;
// Frame records lie 8 bytes apart. Frame i carries tile code 0x400 + i, so a tile found in the
// sprite list names its frame: 0x40A is frame(10).
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint32_t drop_behaviour(uint32_t row) { return 0x0E1000 + 0x20 * row; }

// One fixed slot per role, each in a different group, so an emitter, its drop, a controller and a
// target can be placed without overwriting one another.
constexpr uint32_t EMITTER = obj_addr(5, 0), DROP = obj_addr(6, 0);
constexpr uint32_t CONTROLLER = obj_addr(7, 0), TARGET = obj_addr(4, 0);
// Half a pixel a frame in 16.16. The fraction matters: a step that scrolled by whole pixels or
// skipped the scroll would miss the exact positions compared below.
constexpr uint32_t SCROLL_X = 0x00008000;

class Drops : public GroundTest {
protected:
    // Fills ROM and RAM with data whose values differ from record to record (flags, frames,
    // speeds), so an expectation that matches also proves which record was read.
    Drops() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), uint16_t(0x400 + i), uint16_t(0x0100 + i));
        put_behaviour(hm, EMITTER_BEH, {{9, 0x0021, frame(1), 0}}, 0);
        put_behaviour(hm, EMITTER_WRECK_BEHAVIOUR, {{9, 0x0022, frame(2), 0}}, 0);
        // A drop row is 8 bytes: a word whose low byte ends in the drop's counter, a speed word
        // and a behaviour address. Row 2, for example, holds 0x0102, 12 and drop_behaviour(2),
        // which shows frame(5).
        for (uint32_t row = 0; row < 4; row++) {
            hm.poke_rom16(DROP_ROWS + 8 * row, uint16_t(0x0100 | row));
            hm.poke_rom16(DROP_ROWS + 8 * row + 2, uint16_t(10 + row));
            hm.poke_rom32(DROP_ROWS + 8 * row + 4, drop_behaviour(row));
            put_behaviour(hm, drop_behaviour(row), {{9, uint16_t(0x0030 + row), frame(3 + row), 0}}, 0);
        }
        // Indexed by the emitter's variant, 0 or 1, and taken when a drop is armed.
        put_behaviour(hm, ARMED_BEH[0], {{9, 0x0041, frame(7), 0}}, 0);
        put_behaviour(hm, ARMED_BEH[1], {{9, 0x0042, frame(8), 0}}, 0);
        put_mover(hm, DROP_RECORD, {.hp = 1});
        put_mover(hm, BLOCK_RECORD, {.hp = 5});
        put_behaviour(hm, BLOCK_BEHAVIOUR, {{9, 0x0051, frame(9), 0}}, 0);
        put_mover(hm, FRAG_TARGET_RECORD, {.hp = 40});
        put_script(hm, TARGET_SCRIPT, {{OP_WAIT, frames_operand(500)}});
        // The landing sound is entered twice, plain and shifted by SOUND_ALT_SHIFT, because the
        // target's tests send it both with and without RAM_SND_ALT set.
        put_sound_commands(hm, {SOUND_WRECK, SOUND_LANDING, SOUND_LANDING + SOUND_ALT_SHIFT});
        hm.put32(RAM_SCROLL_VEL, SCROLL_X);
        scroll_y(0x00018000);
        hm.put16(RAM_VORTEX_RADIUS, 0x7000);
    }
    uint32_t scroll_y_ = 0;
    // Change the vertical velocity through this helper, not by writing RAM directly: before_y()
    // works from the copy kept here, and objects built with a stale copy would land on the wrong
    // pixel.
    void scroll_y(uint32_t v) {
        scroll_y_ = v;
        hm.put32(RAM_SCROLL_VEL_Y, v);
    }
    // A 16.16 position that the frame's scroll brings to the whole pixel p.
    int32_t before_x(int16_t p) const { return fix(p) + int32_t(SCROLL_X); }
    // With the default velocity of 0x18000 (1.5 pixels), before_y(60) is 61.5, and the step's
    // scroll subtracts 1.5 to reach exactly 60.
    int32_t before_y(int16_t p) const { return fix(p) + int32_t(scroll_y_); }

    // A live emitter with nothing pending: 3 hit points, no hit, and a count of 5, so one step
    // releases no drop. Tests that want a drop set aux to 1. x and y name the pixel reached after
    // the scroll, not the stored position.
    GameObj emitter(int16_t x = 150, int16_t y = 60, uint8_t variant = 0) const {
        return GameObj{}
            .handler(EMITTER_MAIN)
            .timer_byte(EMITTER_ALIVE)
            .param(work_block(5, 0))
            .x(before_x(x))
            .y(before_y(y))
            .move_op(variant)
            .aux(5)
            .hp(fix(3))
            .frame(frame(1))
            .behaviour(EMITTER_BEH)
            .behaviour_timer(9)
            .colour(0x15)
            .base_colour(0x15);
    }
    // A drop of the emitter after this frame's scroll and move at pixel (x, y).
    GameObj drop(int16_t x, int16_t y, uint8_t variant, int16_t speed, bool armed) const {
        // The speed is taken off y because the step adds it back after the scroll. For y = 100,
        // speed 3 and a scroll of 1.5 the stored y is 98.5: the scroll brings it to 97 and the
        // move to 100.
        return GameObj{}
            .handler(DROP_MAIN)
            .parent(EMITTER)
            .x(before_x(x))
            .y(before_y(int16_t(y - speed)))
            .move_op(variant)
            .counter(armed ? 1 : 0)
            .aux(6)
            .speed(speed)
            .hp(fix(1))
            .frame(frame(3))
            .behaviour(drop_behaviour(0))
            .behaviour_timer(9)
            .base_colour(0x16);
    }
    // The registers the sprite draw of `obj` leaves over `regs`, as the object now stands.
    native_regs_t drawn(uint32_t obj, native_regs_t regs) {
        // Works on a copy of the registers, and has to be called after the step has run, since the
        // result depends on the frame and position the object then has.
        Obj_DrawSpriteResults(&ctx, &regs, obj);
        return regs;
    }
};

// The emitter and drop rows are checked by hand because their description has another form, "Fn
// <address> auto"; the other four go through the shared helper with the same subsystem number, 8.
TEST_F(Drops, RowsAreInTheTable) {
    expect_obj_rows({CONTROLLER_MAIN, BLOCK_START, BLOCK_MAIN, TARGET_MAIN}, 8);
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    for (const uint32_t addr : {EMITTER_MAIN, DROP_START, DROP_MAIN}) {
        const auto it =
            std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        // The subsystem list runs parallel to the rows, so the row's index in the table is also
        // its index there.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 8u);
        EXPECT_EQ(std::string(it->desc), "Fn " + hex(addr) + " auto");
    }
}

// The line and the drop's start take bits 8-15 of the scroll velocity as the
// high byte of their offsets.
TEST_F(Drops, TheDropLineAndStartOffsetComeFromTheScrollVelocity) {
    // Worked row: velocity 0x00011234 has 0x12 in bits 8-15, so variant 1 gets a line offset of
    // 0x1207 and a start offset of 0x1249. The low bytes 73 (0x49) and 7 swap places between the
    // variants. In 0xFFFF0000 those bits are 0, leaving plain 7 and 73.
    struct Case {
        uint8_t variant;
        uint32_t scroll;
        uint16_t line_offset, start_offset;
    } cases[] = {
        {0, 0x00000000, 73, 7},
        {0, 0x00008000, 0x8049, 0x8007},
        {1, 0x00011234, 0x1207, 0x1249},
        {1, 0xFFFF0000, 7, 73},
    };
    for (const Case& k : cases) {
        // The pool is emptied for each case so that the drop found by live() can only be this
        // run's.
        pool_all_free(hm);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        scroll_y(k.scroll);
        // A count of 1 runs out in this step, which releases the drop and reloads the count to 40.
        put_obj(hm, 5, 0, emitter(150, 60, k.variant).aux(1));
        native_regs_t in;
        const RowResult r = run_fn(EMITTER_MAIN, EMITTER, &in);
        ASSERT_TRUE(r.done()) << hex(k.scroll);
        const GameObj e = obj(EMITTER);
        // The line sits in the high word of param as a 16-bit value. Adding 0x8049 to 60 gives
        // 0x8085, which is negative when read as signed, and the cast keeps the comparison in 16
        // bits.
        EXPECT_EQ(e.param() >> 16, uint16_t(60 + k.line_offset)) << hex(k.scroll);
        EXPECT_EQ(e.param() & 0xFFFF, work_block(5, 0) & 0xFFFF) << "the low half stays";
        EXPECT_EQ(e.aux(), 40) << hex(k.scroll);
        const std::vector<uint32_t> drops = live(3, DROP_START);
        ASSERT_EQ(drops.size(), 1u) << hex(k.scroll);
        const GameObj d = obj(drops[0]);
        // 16 pixels right of the emitter's scrolled x of 150.
        EXPECT_EQ(d.x(), fix(166));
        // Built from the emitter's stored y, so its fraction carries over. The sum is done
        // unsigned because an offset such as 0x8007 in the high word would not fit a signed shift.
        EXPECT_EQ(d.y(), int32_t(uint32_t(e.y()) + (uint32_t(k.start_offset) << 16))) << hex(k.scroll);
        // Until its first step the new drop carries its variant in the top byte of the frame
        // field; DROP_START moves it to move_op and puts a real frame address in its place.
        EXPECT_EQ(d.frame() >> 24, k.variant);
        // The draw's registers, then the registration's A1.
        native_regs_t want = drawn(EMITTER, in);
        // A live emitter is registered as a hazard after it is drawn, so the list's end pointer
        // replaces the A1 that the draw left.
        want.a[1] = hm.ram32(COLL_HAZARD_END);
        EXPECT_EQ(r.regs.d[0], want.d[0]);
        EXPECT_EQ(r.regs.d[1], want.d[1]);
        EXPECT_EQ(r.regs.a[1], want.a[1]);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{EMITTER});
    }
    // Not yet due: the count goes on.
    pool_all_free(hm);
    put_obj(hm, 5, 0, emitter().aux(2));
    ASSERT_TRUE(run_fn(EMITTER_MAIN, EMITTER).done());
    EXPECT_EQ(obj(EMITTER).aux(), 1);
    EXPECT_TRUE(live(3, DROP_START).empty());
}

TEST_F(Drops, AShotEmitterBecomesAWreckWithItsSound) {
    // killer_points are expected in score 0, reached through hit_partner, and vortex_points in
    // score 1, so the two ways of losing the emitter cannot be mistaken for each other.
    struct Case {
        const char* what;
        uint8_t state;
        int32_t hp;
        int16_t x;
        uint8_t bomb, flags;
        uint32_t killer_points, vortex_points;
        bool sound;
        uint8_t state_after;
        bool ended;
    } cases[] = {
        // Half a point either side of 0: the whole long decides.
        {"destroyed", EMITTER_ALIVE, -0x8000, 150, 0, 0, 200, 0, true, EMITTER_WRECK, false},
        {"caught", EMITTER_ALIVE, fix(3), 284, BOMB_VORTEX, 0, 0, 200, true, EMITTER_WRECK, false},
        {"not caught at 285", EMITTER_ALIVE, 0x8000, 285, BOMB_VORTEX, 0, 0, 0, false, EMITTER_ALIVE, false},
        {"a wreck is not hit again", EMITTER_WRECK, 0, 150, BOMB_VORTEX, 0, 0, 0, false, EMITTER_WRECK, false},
        {"destroyed under clear-all", EMITTER_ALIVE, 0, 150, 0, GAME_FLAG_CLEAR_ALL, 200, 0, true, EMITTER_ENDED,
         true},
    };
    // Every case starts with a count of 1. The reload then shows which period was used: 15 for a
    // wreck, including one made in this very step, and 40 for an emitter still alive.
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_coll_list(hm, COLL_HAZARDS, {});
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        put_obj(hm, 5, 0,
                emitter(k.x).timer_byte(k.state).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).colour(0x40).aux(1));
        native_regs_t in;
        const RowResult r = run_fn(EMITTER_MAIN, EMITTER, &in);
        ASSERT_TRUE(r.done()) << k.what;
        const GameObj e = obj(EMITTER);
        EXPECT_EQ(score(0), k.killer_points) << k.what;
        EXPECT_EQ(score(1), k.vortex_points) << k.what;
        EXPECT_EQ(played(r), k.sound ? std::vector<uint8_t>{SOUND_WRECK} : std::vector<uint8_t>{}) << k.what;
        EXPECT_EQ(sub(e), k.state_after) << k.what;
        // Under the clear-all flag the emitter is hit, scored and turned into a wreck, then ended
        // in the same step before it is drawn. The registers therefore still show the earlier
        // work: D0 the 200 points, A1 a place 8 bytes into the wreck's behaviour.
        if (k.ended) {
            EXPECT_EQ(e.handler(), OBJ_DYING1) << k.what;
            EXPECT_EQ(r.regs.d[0], 200u) << k.what;
            EXPECT_EQ(r.regs.a[1], EMITTER_WRECK_BEHAVIOUR + 8) << k.what;
            continue;
        }
        // A wreck no longer joins the hazard list, so A1 keeps what the draw left, the sprite
        // pointer, where a live emitter would leave the list's end.
        if (k.state_after == EMITTER_WRECK) {
            EXPECT_EQ(e.aux(), 15) << k.what << ": a wreck's period";
            EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty()) << k.what;
            EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR)) << k.what;
        } else {
            EXPECT_EQ(e.aux(), 40) << k.what;
        }
    }
}

// The wreck's sound comes before its draw in the game; a draw that declines
// (here the wreck's frame, unwritten ROM) must find nothing sent.
TEST_F(Drops, AWreckFrameWhoseDrawDeclinesSendsNoSound) {
    put_behaviour(hm, EMITTER_WRECK_BEHAVIOUR, {{9, 0x0022, 0x0E3000, 0}}, 0);
    // Zero hit points turn the emitter into a wreck in this step, so the frame that cannot be
    // drawn is first met after the change of state has been worked out.
    put_obj(hm, 5, 0, emitter().hp(0));
    EXPECT_TRUE(declined_clean(run_fn(EMITTER_MAIN, EMITTER)));
}

// The bound is strict and tested after the scroll: an emitter at -40 stays, one at -41 ends.
TEST_F(Drops, TheEmitterLeavesPastX40) {
    for (const int16_t x : {int16_t(-40), int16_t(-41)}) {
        put_obj(hm, 5, 0, emitter(x));
        native_regs_t in;
        const RowResult r = run_fn(EMITTER_MAIN, EMITTER, &in);
        ASSERT_TRUE(r.done()) << x;
        EXPECT_EQ(obj(EMITTER).handler(), x < -40 ? OBJ_DYING1 : EMITTER_MAIN) << x;
        EXPECT_EQ(sub(obj(EMITTER)), x < -40 ? EMITTER_ENDED : EMITTER_ALIVE) << x;
        // The exit comes before the draw and the registration. D0 still holds the vertical
        // velocity loaded for the scroll, and A1 has not been touched.
        if (x < -40) {
            EXPECT_EQ(r.regs.d[0], scroll_y_);
            EXPECT_EQ(r.regs.a[1], in.a[1]);
        }
    }
}

// The row index is twice the variant plus one if the emitter is a wreck: variant 1 with a live
// emitter gives row 2, with a wreck row 3.
TEST_F(Drops, ADropStartsFromTheRowOfItsVariantAndTheEmittersState) {
    for (uint32_t row = 0; row < 4; row++) {
        const uint8_t variant = uint8_t(row / 2);
        put_obj(hm, 5, 0, emitter().timer_byte(row % 2 ? EMITTER_WRECK : EMITTER_ALIVE));
        // The collision flags start at 0x0B, a value the start must replace, so the 0x04 expected
        // below cannot be a leftover.
        put_obj(hm, 6, 0,
                GameObj{}.handler(DROP_START).parent(EMITTER).frame(uint32_t(variant) << 24).x(before_x(166))
                    .y(before_y(67)).coll_flags(0x0B));
        native_regs_t in;
        const RowResult r = run_fn(DROP_START, DROP, &in);
        ASSERT_TRUE(r.done()) << row;
        const GameObj d = obj(DROP);
        EXPECT_EQ(d.handler(), DROP_MAIN) << row;
        EXPECT_EQ(d.move_op(), variant) << row;
        EXPECT_EQ(d.counter(), row) << row << ": the low byte of the armed word";
        EXPECT_EQ(d.speed(), int16_t(10 + row)) << row;
        EXPECT_EQ(d.behaviour(), drop_behaviour(row)) << row;
        EXPECT_EQ(d.frame(), frame(3 + row)) << row;
        EXPECT_EQ(d.aux(), 8) << row;
        EXPECT_EQ(d.coll_flags(), 0x04) << row;
        EXPECT_EQ(d.hp(), fix(1)) << row;
        // The first step scrolls the drop but does not move it yet: y is exactly 67 although the
        // row has just set a speed of 10 to 13.
        EXPECT_EQ(d.x(), fix(166)) << row;
        EXPECT_EQ(d.y(), fix(67)) << row;
        const native_regs_t want = drawn(DROP, in);
        EXPECT_EQ(r.regs.d[0], want.d[0]) << row;
        EXPECT_EQ(r.regs.d[1], want.d[1]) << row;
        EXPECT_EQ(r.regs.a[1], want.a[1]) << row;
    }
    // A row whose frame cannot be drawn (unwritten ROM) leaves the start to the interpreter.
    put_behaviour(hm, drop_behaviour(0), {{9, 0x0030, 0x0E3000, 0}}, 0);
    put_obj(hm, 5, 0, emitter());
    put_obj(hm, 6, 0, GameObj{}.handler(DROP_START).parent(EMITTER).frame(0).x(before_x(166)).y(before_y(67)));
    EXPECT_FALSE(run_fn(DROP_START, DROP).done());
}

TEST_F(Drops, ADropEndsPastItsLineNotOnIt) {
    scroll_y(0x0001FFFF);  // D0 keeps only the high word of the velocity
    // Variant 0 moves down and ends once y is greater than the line; variant 1 moves up and ends
    // once y is less. Standing exactly on the line keeps both alive. Each pair of rows tries the
    // line and the first pixel past it.
    struct Case {
        uint8_t variant;
        int16_t speed, y;
        bool ends;
        int16_t line = 100;
    } cases[] = {{0, 3, 100, false},       {0, 3, 101, true},        {1, -3, 100, false},      {1, -3, 99, true},
                 // A line above the screen's top is compared signed too.
                 {0, 3, -10, false, -10}, {0, 3, -9, true, -10}, {1, -3, -10, false, -10}, {1, -3, -11, true, -10}};
    for (const Case& k : cases) {
        // The low half of param is filled with 0x4321 so that a step comparing the whole long, or
        // the wrong half, would show up.
        put_obj(hm, 5, 0, emitter().param(uint32_t(uint16_t(k.line)) << 16 | 0x4321));
        put_obj(hm, 6, 0, drop(120, k.y, k.variant, k.speed, false));
        native_regs_t in;
        const RowResult r = run_fn(DROP_MAIN, DROP, &in);
        ASSERT_TRUE(r.done()) << k.y;
        const GameObj d = obj(DROP);
        EXPECT_EQ(d.pixel_y(), k.y) << k.y;
        EXPECT_EQ(d.handler(), k.ends ? OBJ_DYING1 : DROP_MAIN) << k.y;
        if (k.ends) {
            EXPECT_EQ(r.regs.d[0], (scroll_y_ & 0xFFFF0000u) | uint16_t(k.line)) << k.y;
            // A1 still points to the emitter, from which the line was read.
            EXPECT_EQ(r.regs.a[1], EMITTER) << k.y;
        } else {
            const native_regs_t want = drawn(DROP, in);
            EXPECT_EQ(r.regs.d[0], want.d[0]) << k.y;
            EXPECT_EQ(r.regs.a[1], want.a[1]) << k.y;
        }
    }
    // With its emitter ended it ends at once.
    put_obj(hm, 5, 0, emitter().timer_byte(EMITTER_ENDED));
    put_obj(hm, 6, 0, drop(120, 50, 0, 3, false));
    native_regs_t in;
    const RowResult r = run_fn(DROP_MAIN, DROP, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(DROP).handler(), OBJ_DYING1);
    // The emitter's state is tested ahead of the scroll, so the velocity is not in D0 yet; only
    // the low byte has changed, to 0.
    EXPECT_EQ(r.regs.d[0], in.d[0] & 0xFFFFFF00u);
    EXPECT_EQ(r.regs.a[1], EMITTER);
}

TEST_F(Drops, AWrecksDropsAreArmedAndThenOpenToShotsAndTheVortex) {
    // Arming: 2 pixels a frame in the variant's direction, 15 frames before the vortex can take it.
    for (const uint8_t variant : {uint8_t(0), uint8_t(1)}) {
        put_coll_list(hm, COLL_TARGETS, {});
        // Lines the drop does not pass.
        put_obj(hm, 5, 0, emitter().timer_byte(EMITTER_WRECK).param(variant ? 0 : uint32_t(200) << 16));
        // The drop starts unarmed and with speed 0. Arming sets the speed before the move of the
        // same step, so y goes from 50 to 52 or 48 at once.
        put_obj(hm, 6, 0, drop(120, 50, variant, 0, false));
        ASSERT_TRUE(run_fn(DROP_MAIN, DROP).done()) << int(variant);
        const GameObj d = obj(DROP);
        EXPECT_EQ(d.counter(), 1) << int(variant);
        EXPECT_EQ(d.aux(), 14) << int(variant) << ": 15, less this frame";
        EXPECT_EQ(d.speed(), variant ? -2 : 2) << int(variant);
        EXPECT_EQ(d.pixel_y(), variant ? 48 : 52) << int(variant);
        EXPECT_EQ(d.behaviour(), ARMED_BEH[variant]) << int(variant);
        // Being armed is what puts a drop in the target list, and it happens in the arming step
        // itself.
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{DROP}) << int(variant);
    }
    // The vortex: only an armed drop whose countdown has run out.
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    // The countdown is lowered before it is tested: with 1 it reaches 0 and the vortex takes the
    // drop in this step, with 2 it stands at 1 and the drop is registered as usual. A caught drop
    // leaves before the registration. The last row shows that a finished countdown does nothing
    // without the vortex.
    struct Case {
        bool armed;
        uint8_t countdown;
        bool caught, registered;
        uint8_t bomb = BOMB_VORTEX;
    } cases[] = {{true, 1, true, false}, {true, 2, false, true}, {false, 0, false, false}, {true, 1, false, true, 0}};
    for (const Case& k : cases) {
        hm.put8(RAM_BOMB_STATE, k.bomb);
        put_coll_list(hm, COLL_TARGETS, {});
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        // The emitter must be alive here. A wreck would arm the unarmed drop during the step and
        // spoil the third case. Its line at 200 is well below the drop at 50.
        put_obj(hm, 5, 0, emitter().param(uint32_t(200) << 16));
        put_obj(hm, 6, 0, drop(120, 50, 0, 2, k.armed).aux(k.countdown).colour(0x40));
        const RowResult r = run_fn(DROP_MAIN, DROP);
        ASSERT_TRUE(r.done()) << k.armed << int(k.countdown);
        EXPECT_EQ(score(1), k.caught ? 100u : 0u) << k.armed << int(k.countdown);
        // A caught drop goes on to the vortex's own end state, not OBJ_DYING1, and no hit points
        // are involved.
        EXPECT_EQ(obj(DROP).handler(), k.caught ? COLL_STATE_VORTEX_END : DROP_MAIN);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.registered ? 1u : 0u) << k.armed << int(k.countdown);
        if (k.caught) {
            EXPECT_EQ(r.regs.d[0], 100u);
            EXPECT_EQ(r.regs.a[1], EMITTER);
            // The drop went in with the flash colour 0x40; being caught puts its base colour back.
            EXPECT_EQ(obj(DROP).colour(), 0x16);
        }
    }
}

// A shot scores 100 and the clear-all flag scores nothing, but both leave an explosion. The drop
// ends and scores even when no record is free for that explosion.
TEST_F(Drops, ADestroyedDropExplodes) {
    struct Case {
        const char* what;
        int32_t hp;
        uint8_t flags;
        bool full;
        uint32_t points;
    } cases[] = {
        {"destroyed", 0, 0, false, 100},
        {"cleared", fix(1), GAME_FLAG_CLEAR_ALL, false, 0},
        {"destroyed, no room for the explosion", 0, 0, true, 100},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        // Explosions are placed in group 3 and then group 4, so both have to be full for the spawn
        // to fail.
        if (k.full) fill_group(3), fill_group(4);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        hm.put8(RAM_GAME_FLAGS, k.flags);
        put_obj(hm, 5, 0, emitter());
        put_obj(hm, 6, 0, drop(120, 50, 0, 2, true).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]));
        // Kept for the explosion's position, which is measured from where the drop stood before
        // this frame's scroll and move.
        const GameObj before = obj(DROP);
        native_regs_t in;
        const RowResult r = run_fn(DROP_MAIN, DROP, &in);
        ASSERT_TRUE(r.done()) << k.what;
        EXPECT_EQ(obj(DROP).handler(), OBJ_DYING1) << k.what;
        EXPECT_EQ(score(0), k.points) << k.what;
        if (k.full) {
            // The failed search leaves OBJ_NONE in D0 and never loads A1. On success both
            // registers hold the new explosion's address.
            EXPECT_EQ(r.regs.d[0], OBJ_NONE) << k.what;
            EXPECT_EQ(r.regs.a[1], in.a[1]) << k.what;
            continue;
        }
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_BREAK_UP_SCROLLED);
        ASSERT_EQ(blasts.size(), 1u) << k.what;
        EXPECT_EQ(obj(blasts[0]).x(), before.x() + fix(8)) << k.what;
        EXPECT_EQ(obj(blasts[0]).y(), before.y() + fix(8)) << k.what;
        EXPECT_EQ(r.regs.d[0], blasts[0]) << k.what;
        EXPECT_EQ(r.regs.a[1], blasts[0]) << k.what;
    }
}

TEST_F(Drops, TheEmitterAndAnArmedDropFlashWhileHit) {
    const auto run = [this](uint32_t r, uint32_t a) { return run_fn(r, a); };
    // A count of 9 keeps the emitter from releasing a drop while the flash is checked, and the
    // unusual base colour shows that the colour comes from the object and not from a constant.
    expect_hit_flash(hm, run, EMITTER_MAIN, 5, 0, emitter().aux(9).base_colour(0x2C));
    // The drop reads its parent's state and line on each step, so an emitter has to stand in the
    // slot it names.
    put_obj(hm, 5, 0, emitter());
    expect_hit_flash(hm, run, DROP_MAIN, 6, 0, drop(120, 50, 0, 2, true).aux(6).base_colour(0x2D));
}

// With the first group of each pair full: a drop in group 4, its explosion in group 4.
TEST_F(Drops, DropsAndExplosionsSpillIntoTheNextGroup) {
    fill_group(3);
    put_obj(hm, 5, 0, emitter().aux(1));
    ASSERT_TRUE(run_fn(EMITTER_MAIN, EMITTER).done());
    ASSERT_EQ(live(4, DROP_START).size(), 1u);
    // The drop made in the second group still gets its place, 16 pixels right of the emitter's
    // 150.
    EXPECT_EQ(obj(live(4, DROP_START)[0]).pixel_x(), 166);
    pool_all_free(hm);
    fill_group(3);
    put_obj(hm, 5, 0, emitter());
    put_obj(hm, 6, 0, drop(120, 50, 0, 2, true).hp(0));
    ASSERT_TRUE(run_fn(DROP_MAIN, DROP).done());
    ASSERT_EQ(live(4, EXPL_STATE_BREAK_UP_SCROLLED).size(), 1u);
}

// ---- block column --------------------------------------------------------------------

class Blocks : public Drops {
protected:
    // The controller heads the column and keeps the address of its newest block in move_rem_y, the
    // same field a block uses for the one below it. BLOCK_NONE stands for an empty column.
    GameObj controller(int16_t x = 150, int16_t y = 40, uint32_t newest = BLOCK_NONE) const {
        return GameObj{}.handler(CONTROLLER_MAIN).timer(0).x(before_x(x)).y(before_y(y)).move_rem_y(int32_t(newest));
    }
    // A started block at pixel (x, y) with its links.
    GameObj block(int16_t y, uint32_t above, uint32_t below, int16_t x = 150) const {
        // Positions are given as they are, without the scroll added, because a block's own step
        // does not scroll it. The controller does that for the whole column when it walks the
        // links.
        return GameObj{}
            .handler(BLOCK_MAIN)
            .timer(0)  // sub-state and flags
            .parent(CONTROLLER)
            .x(fix(x))
            .y(fix(y))
            .hp(fix(5))
            .frame(frame(9))
            .behaviour(BLOCK_BEHAVIOUR)
            .behaviour_timer(9)
            .base_colour(0x17)
            .move_rem_x(int32_t(above))
            .move_rem_y(int32_t(below));
    }
    // The column is a doubly linked list kept in two fields that are free in these objects:
    // move_rem_x points up, ending at the controller, and move_rem_y points down, ending in
    // BLOCK_NONE. Spawning, walking and unlinking all rely on both directions agreeing.
    uint32_t above(uint32_t b) const { return uint32_t(obj(b).move_rem_x()); }
    uint32_t below(uint32_t b) const { return uint32_t(obj(b).move_rem_y()); }
};

constexpr uint32_t B0 = obj_addr(5, 0), B1 = obj_addr(5, 1), B2 = obj_addr(5, 2);

// A column is built in two steps: the controller makes the record and sets its links, with
// sub-state 1 for "not started"; the block's own first step then fills in the rest and clears the
// sub-state. The links must come through that first step unchanged.
TEST_F(Blocks, TheControllerStartsAColumnAndTheBlockTakesItsPlace) {
    put_obj(hm, 7, 0, controller());
    ASSERT_TRUE(run_obj(CONTROLLER_MAIN, CONTROLLER).done());
    ASSERT_EQ(live(5, BLOCK_START), std::vector<uint32_t>{B0});
    EXPECT_EQ(sub(obj(B0)), 1) << "not started";
    EXPECT_EQ(above(B0), CONTROLLER);
    EXPECT_EQ(below(B0), BLOCK_NONE);
    EXPECT_EQ(below(CONTROLLER), B0);
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty()) << "a block is drawn once started";

    ASSERT_TRUE(run_obj(BLOCK_START, B0).done());
    const GameObj b = obj(B0);
    EXPECT_EQ(b.handler(), BLOCK_MAIN);
    EXPECT_EQ(sub(b), 0);
    // Taken from the controller as it stands after its own scroll, so the block begins exactly on
    // it.
    EXPECT_EQ(b.x(), obj(CONTROLLER).x());
    EXPECT_EQ(b.y(), obj(CONTROLLER).y());
    EXPECT_EQ(b.hp(), fix(5));
    EXPECT_EQ(b.behaviour(), BLOCK_BEHAVIOUR);
    EXPECT_EQ(b.frame(), frame(9));
    EXPECT_EQ(b.coll_flags(), 0x04);
    EXPECT_EQ(above(B0), CONTROLLER);
    EXPECT_EQ(below(B0), BLOCK_NONE);
}

TEST_F(Blocks, TheNextBlockComesOnceTheNewestHasFallenMoreThan25) {
    // drop is the newest block's y less the controller's. A distance of 25 is still too close and
    // 26 is enough. A block that has not started holds back the next one at any distance, here 40.
    struct Case {
        const char* what;
        int16_t drop;
        uint8_t newest_state;
        bool full, spawns;
    } cases[] = {
        {"25 below", 25, 0, false, false},
        {"26 below", 26, 0, false, true},
        // The drop is signed: a newest block above the controller makes no room.
        {"10 above", -10, 0, false, false},
        {"not started", 40, 1, false, false},
        {"no free record", 40, 0, true, false},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        // Blocks use group 5 and then group 6, so both must be full before the controller goes
        // without a new one. The next lines then put the newest block back over one of the filled
        // slots.
        if (k.full) fill_group(5), fill_group(6);
        put_obj(hm, 7, 0, controller(150, 40, B0));
        // The controller's y after the scroll is 40; the block is not scrolled before the test.
        put_obj(hm, 5, 0, block(int16_t(40 + k.drop), CONTROLLER, BLOCK_NONE).timer_byte(k.newest_state));
        ASSERT_TRUE(run_obj(CONTROLLER_MAIN, CONTROLLER).done()) << k.what;
        if (!k.spawns) {
            EXPECT_EQ(below(CONTROLLER), B0) << k.what;
            EXPECT_EQ(above(B0), CONTROLLER) << k.what;
            continue;
        }
        // The new block goes in between the controller and the former newest one, which takes four
        // link writes: the controller's down link, both links of B1 and the up link of B0.
        EXPECT_EQ(below(CONTROLLER), B1) << k.what;
        EXPECT_EQ(above(B1), CONTROLLER) << k.what;
        EXPECT_EQ(below(B1), B0) << k.what;
        EXPECT_EQ(above(B0), B1) << k.what;
        EXPECT_EQ(obj(B1).handler(), BLOCK_START) << k.what;
        EXPECT_EQ(obj(B1).param(), 0u) << k.what;
    }
}

TEST_F(Blocks, TheControllerScrollsAndDrawsTheStartedBlocksDownTheColumn) {
    // The newest block is only 10 pixels below the controller, so no new block is made and the
    // walk covers just the three placed here, in the order B2, B1, B0.
    put_obj(hm, 7, 0, controller(150, 40, B2));
    put_obj(hm, 5, 2, block(50, CONTROLLER, B1).frame(frame(10)));
    put_obj(hm, 5, 1, block(100, B2, B0).timer_byte(1).frame(frame(11)));
    put_obj(hm, 5, 0, block(150, B1, BLOCK_NONE).frame(frame(12)));
    ASSERT_TRUE(run_obj(CONTROLLER_MAIN, CONTROLLER).done());
    // These are the tiles of frames 10 and 12, newest first. B1 is passed over as not started, yet
    // the walk still follows its link to reach B0.
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{0x40A, 0x40C}));
    EXPECT_EQ(obj(B2).y(), fix(50) - int32_t(scroll_y_));
    EXPECT_EQ(obj(B1).y(), fix(100)) << "not started: left alone";
    EXPECT_EQ(obj(B0).x(), fix(150) - int32_t(SCROLL_X));

    // A column whose links run in a circle: the walk gives up.
    put_obj(hm, 5, 0, block(150, B1, B0));
    put_obj(hm, 5, 1, block(100, B2, B0));
    EXPECT_TRUE(declined_clean(run_obj(CONTROLLER_MAIN, CONTROLLER)));

    // A block at the bottom whose frame cannot be drawn (unwritten ROM): so does the column.
    put_obj(hm, 5, 0, block(150, B1, BLOCK_NONE).frame(0x0E3000));
    put_obj(hm, 5, 1, block(100, B2, B0));
    EXPECT_TRUE(declined_clean(run_obj(CONTROLLER_MAIN, CONTROLLER)));
}

// The left bound is strict: -16 stays, -17 ends. The clear-all flag ends the controller wherever
// it is.
TEST_F(Blocks, TheControllerEndsAtTheLeftEdgeOrUnderTheClearAllFlag) {
    struct Case {
        int16_t x;
        uint8_t flags;
        bool ends;
    } cases[] = {{-16, 0, false}, {-17, 0, true}, {150, GAME_FLAG_CLEAR_ALL, true}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        put_obj(hm, 7, 0, controller(k.x, 40, B0));
        put_obj(hm, 5, 0, block(100, CONTROLLER, BLOCK_NONE));
        ASSERT_TRUE(run_obj(CONTROLLER_MAIN, CONTROLLER).done()) << k.x;
        EXPECT_EQ(obj(CONTROLLER).handler(), k.ends ? OBJ_DYING1 : CONTROLLER_MAIN) << k.x;
        // Sub-state 1 is the signal its blocks look for in their parent, so it has to be set along
        // with the handler.
        EXPECT_EQ(sub(obj(CONTROLLER)), k.ends ? 1 : 0) << k.x;
    }
    // Its blocks follow on their next frame.
    hm.put8(RAM_GAME_FLAGS, 0);
    ASSERT_TRUE(run_obj(BLOCK_MAIN, B0).done());
    EXPECT_EQ(obj(B0).handler(), OBJ_DYING1);
}

TEST_F(Blocks, ABlockFallsUntilItRestsOnTheOneBelowOrTheBottomLine) {
    // A fall is 2 pixels a step and is decided on the position before it. At the bottom, 216 still
    // falls and comes to rest at 218, while 217 stays. Above another block, a gap of 17 falls and
    // leaves 15; a gap of 16 rests. For y 100 over 90 the gap is -10, which as an unsigned word is
    // 65526, so the block falls.
    struct Case {
        const char* what;
        int16_t y;
        int16_t below_y;  // 0: the bottom block
        int16_t y_after;
    } cases[] = {
        {"bottom, 215", 215, 0, 217}, {"bottom, 216", 216, 0, 218}, {"bottom, 217", 217, 0, 217},
        {"17 above the next", 100, 117, 102}, {"16 above the next", 100, 116, 100},
        // The gap is taken unsigned: a block below that lies higher up is far away.
        {"the next one higher up", 100, 90, 102},
    };
    for (const Case& k : cases) {
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_obj(hm, 7, 0, controller(150, 40, B1));
        // For the bottom cases B1 has no lower link, so the record placed as B0 on the next line
        // plays no part.
        put_obj(hm, 5, 1, block(k.y, CONTROLLER, k.below_y ? B0 : BLOCK_NONE));
        put_obj(hm, 5, 0, block(k.below_y, B1, BLOCK_NONE));
        ASSERT_TRUE(run_obj(BLOCK_MAIN, B1).done()) << k.what;
        const GameObj b = obj(B1);
        EXPECT_EQ(b.pixel_y(), k.y_after) << k.what;
        EXPECT_EQ(b.handler(), BLOCK_MAIN) << k.what;
        // The animation advances whether the block fell or rested.
        EXPECT_EQ(b.behaviour_timer(), 8) << k.what;
        // A block is in both lists: it can be shot and it can hurt the player.
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{B1}) << k.what;
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{B1}) << k.what;
    }
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty()) << "the controller draws the blocks";
}

// Covers the middle, bottom and newest places of a three-block column, since each has different
// neighbours to join: two blocks, a block and the end marker, or the controller and a block.
TEST_F(Blocks, ABlockThatEndsLeavesTheColumnLinked) {
    struct Case {
        const char* what;
        uint32_t which;
        int32_t hp;
        uint8_t flags, bomb;
        uint32_t killer_points, vortex_points;
        bool blast;
    } cases[] = {
        // Half a point either side of 0: the whole long decides.
        {"middle destroyed", B1, -0x8000, 0, 0, 100, 0, true},
        {"bottom destroyed", B0, 0, 0, 0, 100, 0, true},
        {"middle with half a point left", B1, 0x8000, 0, 0, 0, 0, false},
        {"newest cleared", B2, fix(5), GAME_FLAG_CLEAR_ALL, 0, 0, 0, true},
        {"middle caught", B1, fix(5), 0, BOMB_VORTEX, 0, 100, false},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        put_obj(hm, 7, 0, controller(150, 40, B2));
        put_obj(hm, 5, 2, block(60, CONTROLLER, B1));
        put_obj(hm, 5, 1, block(100, B2, B0));
        put_obj(hm, 5, 0, block(150, B1, BLOCK_NONE));
        // All three blocks are built alike, so the one under test is changed afterwards by byte
        // offset: its hit points, then hit_by and hit_partner as the emitter cases set them.
        hm.put32(k.which + 36, uint32_t(k.hp));
        hm.put8(k.which + 53, 2);
        hm.put32(k.which + 54, PLAYER_RECS[0]);
        // Read before the step, while the block is still linked; these are the two neighbours that
        // must be joined afterwards.
        const uint32_t up = above(k.which), down = below(k.which);
        ASSERT_TRUE(run_obj(BLOCK_MAIN, k.which).done()) << k.what;
        EXPECT_EQ(score(0), k.killer_points) << k.what;
        EXPECT_EQ(score(1), k.vortex_points) << k.what;
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_BREAK_UP_SCROLLED);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u) << k.what;
        // The one surviving case has half a point left: the high word of its hit points is 0, but
        // the long is not, and the column must stay as it was.
        if (k.hp > 0 && !k.flags && !k.bomb) {
            EXPECT_EQ(obj(k.which).handler(), BLOCK_MAIN) << k.what;
            EXPECT_EQ(below(up), k.which) << k.what;
            continue;
        }
        EXPECT_EQ(below(up), down) << k.what;
        // The bottom block has no lower neighbour, so there is no up link to repair.
        if (down != BLOCK_NONE) {
            EXPECT_EQ(above(down), up) << k.what;
        }
        EXPECT_EQ(obj(k.which).handler(), k.blast ? OBJ_DYING1 : COLL_STATE_VORTEX_END) << k.what;
        if (k.blast) {
            // The explosion is 8 pixels in from the block's corner on both axes. No scroll enters
            // into it, as blocks are not scrolled by their own step.
            EXPECT_EQ(obj(blasts[0]).pixel_x(), 158) << k.what;
            EXPECT_EQ(obj(blasts[0]).y(), obj(k.which).y() + fix(8)) << k.what;
        }
    }
}

TEST_F(Blocks, ABlockFlashesWhileHitAndBlocksSpillIntoGroupSix) {
    // The block reads its parent's sub-state, so a running controller has to be there or the block
    // could end instead of flashing.
    put_obj(hm, 7, 0, controller());
    expect_hit_flash(hm, [this](uint32_t r, uint32_t a) { return run_obj(r, a); }, BLOCK_MAIN, 5, 0,
                     block(100, CONTROLLER, BLOCK_NONE).base_colour(0x2C));
    pool_all_free(hm);
    fill_group(5);
    put_obj(hm, 7, 0, controller());
    ASSERT_TRUE(run_obj(CONTROLLER_MAIN, CONTROLLER).done());
    ASSERT_EQ(live(6, BLOCK_START).size(), 1u);
    EXPECT_EQ(uint32_t(obj(CONTROLLER).move_rem_y()), live(6, BLOCK_START)[0]);
}

// ---- fragmenting target -----------------------------------------------------------------

class Target : public Drops {
protected:
    Target() { put_coll_list(hm, COLL_TARGETS, {}); }
    // The target after this frame's scroll at pixel (x, y), waiting in its script.
    GameObj target(int16_t y = 100, uint8_t state = TARGET_IDLE, int16_t x = 150) const {
        // The target has two positions: pos_x and pos_y are moved by its script, x and y are where
        // it is drawn. The vertical scroll alone acts on the script position, hence before_y() for
        // pos_y and a plain fix() for pos_x. A wait of 400 keeps the script from taking a new
        // step, and box_bottom's 0x1111 marks a box that was not written.
        return GameObj{}
            .handler(TARGET_MAIN)
            .timer_byte(state)
            .flags(0)
            .hit_by(0)  // not hit
            .param(work_block(4, 0))
            .pos_x(fix(x))
            .pos_y(before_y(y))
            .x(fix(x))
            .y(fix(y))
            .hp(fix(40))
            .box_bottom(0x1111)
            .move_op(OP_WAIT)
            .move_count(400)
            .colour(202)
            .base_colour(202);
    }
    // Clears 32 bytes of the work block from offset 8 and sets the three words the push curve
    // reads. The first 8 bytes are left alone.
    void work(int16_t a1, int16_t speed, int16_t a2) {
        const uint32_t w = work_block(4, 0);
        for (uint32_t i = 8; i < 40; i += 4) hm.put32(w + i, 0);
        hm.put16(w + 8, uint16_t(a1));
        hm.put16(w + 16, uint16_t(speed));
        hm.put16(w + 24, uint16_t(a2));
    }
};

TEST_F(Target, ItCanBeHitOnlyAboveTheLineAndFlashesOnlyHigherUp) {
    // The box's bottom is 195 less y, held to at most 65: y 130 gives 65, 150 gives 45, 188 gives
    // 7. From 189 on the target is not registered and its box is left as it was. The flash stops
    // much sooner: 129 shows it, 130 does not.
    struct Case {
        int16_t y;
        bool registered;
        int16_t bottom;
        uint8_t colour;
    } cases[] = {
        {129, true, 65, 0x40}, {130, true, 65, 202}, {150, true, 45, 202}, {188, true, 7, 202}, {189, false, 0x1111, 202},
    };
    for (const Case& k : cases) {
        put_coll_list(hm, COLL_TARGETS, {});
        // Drawn where its script puts it, whatever the screen position held.
        put_obj(hm, 4, 0, target(k.y).hit_by(1).x(fix(3)).y(fix(4)));
        ASSERT_TRUE(run_obj(TARGET_MAIN, TARGET).done()) << k.y;
        const GameObj t = obj(TARGET);
        EXPECT_EQ(t.x(), fix(150)) << k.y;
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.registered ? 1u : 0u) << k.y;
        EXPECT_EQ(t.box_bottom(), k.bottom) << k.y;
        EXPECT_EQ(t.colour(), k.colour) << k.y;
        EXPECT_EQ(t.y(), fix(k.y)) << k.y;
        // The push starts in all five cases, even at 189 where the target is not registered,
        // because it depends on hit_by alone.
        EXPECT_EQ(sub(t), TARGET_PUSHED) << k.y << ": a hit starts the push";
        EXPECT_EQ(t.aux(), 10) << k.y;
    }
}

TEST_F(Target, APushMovesItsScreenPositionByTheCurve) {
    work(90, 3, 90);
    put_obj(hm, 4, 0, target(100, TARGET_PUSHED));
    // The expected offset comes from calling the curve function on the same object and work block
    // before the step runs.
    int32_t dx = 0, dy = 0;
    ASSERT_EQ(Obj_0CF898(&ctx, TARGET, &dx, &dy), 0);  // the work block does not change at rate 0
    // Without a real vertical offset the checks below would pass even if the push did nothing.
    ASSERT_NE(dy, 0);
    for (const uint8_t left : {uint8_t(5), uint8_t(1)}) {
        put_obj(hm, 4, 0, target(100, TARGET_PUSHED).aux(left));
        ASSERT_TRUE(run_obj(TARGET_MAIN, TARGET).done()) << int(left);
        const GameObj t = obj(TARGET);
        EXPECT_EQ(t.aux(), left - 1) << int(left);
        // The last frame of a push still gets its offset; the state falls back to idle as the
        // count reaches 0.
        EXPECT_EQ(sub(t), left == 1 ? TARGET_IDLE : TARGET_PUSHED) << int(left);
        EXPECT_EQ(t.y(), fix(100) + dy) << int(left);
        // The offset is added to the drawn position afresh each frame and never to the script
        // position, so pushes do not build up and the target returns to its path when they end.
        EXPECT_EQ(t.pos_y(), fix(100)) << int(left) << ": the script position stays";
    }
}

TEST_F(Target, ItDeclinesOnAStepItCannotTake) {
    // A curve whose sideways step is more than the tables hold.
    work(200, 1, 0);
    // Makes the table entry for direction 200 a step of 64 pixels in 16.16, which the curve
    // function refuses, as the assertion below confirms before the whole step is tried.
    hm.poke_rom32(MOVE_DIR_X1 + 4 * (200 + DIR_Y_OFFSET), 0x00400000);
    put_obj(hm, 4, 0, target(100, TARGET_PUSHED).aux(4));
    int32_t dx = 0, dy = 0;
    ASSERT_LT(Obj_0CF898(&ctx, TARGET, &dx, &dy), 0);
    EXPECT_TRUE(declined_clean(run_obj(TARGET_MAIN, TARGET))) << "curve";

    // Neither value is a state this step runs: an ended target has already handed over its
    // handler, and 4 is past the states used here.
    for (const uint8_t state : {uint8_t(TARGET_ENDED), uint8_t(4)}) {
        put_obj(hm, 4, 0, target(100, state));
        EXPECT_TRUE(declined_clean(run_obj(TARGET_MAIN, TARGET))) << int(state);
    }
    // The done flag makes the target fetch its next script step, and the one it finds has an
    // operation it does not take.
    put_script(hm, 0x0E2000, {{29, 0}});
    put_obj(hm, 4, 0, target().script(0x0E2000).flags(OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(run_obj(TARGET_MAIN, TARGET))) << "script";
}

TEST_F(Target, ItBreaksIntoFiveFragmentsWithItsSound) {
    struct Case {
        const char* what;
        uint8_t state;
        int32_t hp;
        uint8_t flags, bomb;
        int16_t y;
        uint32_t killer_points, vortex_points;
        // Three causes lead to the same break-up: the signal state, lost hit points and the
        // clear-all flag; the vortex is a fourth, with its points in the other score. Its height
        // test is signed and includes its limit: 115 and -1 are caught, 116 is not.
        bool breaks;
    } cases[] = {
        {"its companion's signal", TARGET_BREAK_UP, fix(40), 0, 0, 100, 0, 0, true},
        {"destroyed", TARGET_IDLE, -0x8000, 0, 0, 100, 4000, 0, true},
        {"cleared", TARGET_IDLE, fix(40), GAME_FLAG_CLEAR_ALL, 0, 100, 0, 0, true},
        {"caught at 115", TARGET_IDLE, fix(40), 0, BOMB_VORTEX, 115, 0, 4000, true},
        {"not caught at 116", TARGET_IDLE, fix(40), 0, BOMB_VORTEX, 116, 0, 0, false},
        {"caught above the screen at -1", TARGET_IDLE, fix(40), 0, BOMB_VORTEX, -1, 0, 4000, true},
    };
    // Each row is x offset, y offset, heading in degrees and frame number. The second piece, for
    // example, starts 48 pixels to the right and flies at 45 degrees.
    const int16_t pieces[5][4] = {{0, 0, 135, 0}, {48, 0, 45, 1}, {0, 37, 225, 2}, {18, 38, 270, 3}, {44, 38, 315, 4}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        // The vortex reads the script y before the scroll.
        put_obj(hm, 4, 0, target(100, k.state).pos_y(fix(k.y)).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0])
                              .colour(0x40));
        const RowResult r = run_obj(TARGET_MAIN, TARGET);
        ASSERT_TRUE(r.done()) << k.what;
        EXPECT_EQ(score(0), k.killer_points) << k.what;
        EXPECT_EQ(score(1), k.vortex_points) << k.what;
        const GameObj t = obj(TARGET);
        if (!k.breaks) {
            EXPECT_EQ(t.handler(), TARGET_MAIN) << k.what;
            EXPECT_TRUE(played(r).empty()) << k.what;
            continue;
        }
        EXPECT_EQ(t.handler(), OBJ_DYING1) << k.what;
        EXPECT_EQ(sub(t), TARGET_ENDED) << k.what;
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LANDING}) << k.what;
        const std::vector<uint32_t> frags = live(5, FRAG_TARGET_FRAGMENT);
        ASSERT_EQ(frags.size(), 5u) << k.what;
        for (size_t i = 0; i < 5; i++) {
            const GameObj f = obj(frags[i]);
            // Offsets count from the target's drawn position after the step, and the fragments are
            // expected in slot order, the order in which they were made.
            EXPECT_EQ(f.x(), t.x() + fix(pieces[i][0])) << k.what << i;
            EXPECT_EQ(f.y(), t.y() + fix(pieces[i][1])) << k.what << i;
            EXPECT_EQ(uint32_t(f.heading()) >> 16, uint32_t(pieces[i][2])) << k.what << i;
            EXPECT_EQ(f.move_speed() >> 16, 1) << k.what << i;
            EXPECT_EQ(f.frame() >> 16, uint32_t(pieces[i][3])) << k.what << i;
            EXPECT_EQ(f.parent(), TARGET) << k.what << i;
        }
        // Being caught ends the flash: the colour goes from 0x40 back to the base colour 202.
        if (k.bomb) {
            EXPECT_EQ(t.colour(), 202) << k.what;
        }
    }
}

TEST_F(Target, TheFragmentsStopAtTheFirstFailureAndTheSoundGoesThroughTheHook) {
    // Leaves slots 0 and 1 of group 5 as the only free records, so the third piece finds no room
    // and the rest are not tried. The target still ends its step normally and sends its sound.
    fill_group(5, 2);
    fill_group(6);
    // With this set, the landing command is sent shifted by SOUND_ALT_SHIFT.
    hm.put8(RAM_SND_ALT, 1);
    put_obj(hm, 4, 0, target(100, TARGET_BREAK_UP));
    const RowResult r = run_obj(TARGET_MAIN, TARGET);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(live(5, FRAG_TARGET_FRAGMENT).size(), 2u);
    EXPECT_EQ(obj(obj_addr(5, 1)).frame() >> 16, 1u) << "pieces 0 and 1";
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LANDING + SOUND_ALT_SHIFT});
}

TEST_F(Target, ItDropsDebrisAtRandomWhileItsScriptAllows) {
    // The random byte must be at least 150: 150 drops debris, 149 does not. With the script's
    // switch off, even 255 gives nothing.
    struct Case {
        uint8_t on;
        uint8_t byte;
        bool debris;
    } cases[] = {{1, 150, true}, {1, 149, false}, {0, 255, false}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        // A seed chosen so that the next draw yields the wanted byte, which makes the random
        // choice repeatable.
        const uint16_t seed = seed_drawing(k.byte);
        hm.put16(RAM_RNG3_SEED, seed);
        put_obj(hm, 4, 0, target().player_index(k.on));
        ASSERT_TRUE(run_obj(TARGET_MAIN, TARGET).done()) << int(k.byte);
        const std::vector<uint32_t> debris = live(5, FRAG_TARGET_DEBRIS);
        ASSERT_EQ(debris.size(), k.debris ? 1u : 0u) << int(k.byte);
        // The generator is advanced only when debris is allowed. Drawing a number regardless would
        // shift later random results.
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED) != seed, k.on != 0) << int(k.byte);
        if (k.debris) {
            // Debris starts 40 pixels right of and 40 below the target at (150, 100).
            EXPECT_EQ(obj(debris[0]).x(), fix(190));
            EXPECT_EQ(obj(debris[0]).y(), fix(140));
            EXPECT_EQ(obj(debris[0]).param(), 0u);
        }
    }
}

// Its script's homing step measures from the target's own record: a point
// {0, 0} and a turn of up to 256 degrees a frame set the heading at once.
// With group 5 full, its fragments and its debris go to group 6.
TEST_F(Target, FragmentsAndDebrisSpillIntoGroupSix) {
    // Group 5 is filled completely here, so a fragment or a piece of debris found in group 6
    // proves that the search went on to the next group.
    fill_group(5);
    put_obj(hm, 4, 0, target(100, 3));
    ASSERT_TRUE(run_obj(TARGET_MAIN, TARGET).done());
    EXPECT_EQ(live(6, FRAG_TARGET_FRAGMENT).size(), 5u);
    pool_all_free(hm);
    fill_group(5);
    hm.put16(RAM_RNG3_SEED, seed_drawing(200));
    put_obj(hm, 4, 0, target().player_index(1));
    ASSERT_TRUE(run_obj(TARGET_MAIN, TARGET).done());
    ASSERT_EQ(live(6, FRAG_TARGET_DEBRIS).size(), 1u);
    EXPECT_EQ(obj(live(6, FRAG_TARGET_DEBRIS)[0]).x(), fix(190));
}

TEST_F(Target, ItsHomingStepTurnsByItsOwnRecord) {
    hm.poke_rom32(FRAG_TARGET_RECORD, 0);
    // 256.0 degrees in 16.16: the turn limit is large enough for the heading to go from 0 to its
    // goal in a single step.
    hm.poke_rom32(FRAG_TARGET_RECORD + 4, 0x01000000);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(40));
    put_player(hm, 1, PlayerRec{}.lives(-1));
    put_obj(hm, 4, 0, target().move_op(15).move_count(400).heading(0).move_speed(0));
    ASSERT_TRUE(run_obj(TARGET_MAIN, TARGET).done());
    // From (150, 100) to player 1's aim point (60 + 23, 40 + 15).
    EXPECT_EQ(uint32_t(obj(TARGET).heading()) >> 16, Angle360(&ctx, 67, 45));
}

// Leaving the screen is a quiet end: past -96 the target ends as it does after a break-up, but
// with no fragments and no sound. At exactly -96 it goes on.
TEST_F(Target, ItEndsWithoutFragmentsLeftOf96) {
    for (const int16_t x : {int16_t(-96), int16_t(-97)}) {
        pool_all_free(hm);
        put_obj(hm, 4, 0, target(100, TARGET_IDLE, x));
        const RowResult r = run_obj(TARGET_MAIN, TARGET);
        ASSERT_TRUE(r.done()) << x;
        EXPECT_EQ(obj(TARGET).handler(), x < -96 ? OBJ_DYING1 : TARGET_MAIN) << x;
        EXPECT_EQ(sub(obj(TARGET)), x < -96 ? TARGET_ENDED : TARGET_IDLE) << x;
        EXPECT_TRUE(live(5, FRAG_TARGET_FRAGMENT).empty()) << x;
        EXPECT_TRUE(played(r).empty()) << x;
    }
}

}  // namespace

// Script-steered shots through their four rows: the script and list chosen by
// heading, the two twins' scroll compensation, the zoom-sized box and sprite
// offset, the ends, the vortex hand-over and the declines of the script engine.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_shared.h"
#include "game/core/tasks.h"
#include "game/objects/obj_0D936A.h"
#include "tests/game/objects/object_rows.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// Frame numbers are passed to frame_rec. The harmless second step uses the number plus 4, so the
// two lists' four frames, 1, 5, 2 and 6, all differ.
constexpr uint32_t RIGHT_FRAME = 1, LEFT_FRAME = 2;
constexpr uint16_t OP_ZOOM = 21, OP_WAIT = 20;

// One steered shot as its start and flight handlers. scroll_x tells whether it subtracts SCROLL_X
// from its x on each call; both twins subtract SCROLL_Y from y.
struct Twin {
    uint32_t start, flight;
    bool scroll_x;
};
// The order matters: the homing test pairs these by index with its own table of homing records.
constexpr Twin TWINS[] = {{0x0D936A, 0x0D93D4, true}, {0x0DA0D6, 0x0DA138, false}};

class SteeredShot : public ObjectRowTest {
protected:
    const uint32_t shot = obj_addr(9, 6);

    // The record's values are all different, so a field loaded from the wrong offset shows up in
    // the start test: 3 goes to hp, 7 to attack, and the two longs to offsets 44 and 48.
    SteeredShot() {
        hm.poke_rom16(STEER_RECORD, 3);
        hm.poke_rom16(STEER_RECORD + 2, 7);
        hm.poke_rom32(STEER_RECORD + 4, 0xFFF9000B);
        hm.poke_rom32(STEER_RECORD + 8, 0xFFFA000C);
        // Each script sets its own zoom and then waits 5 frames.
        script(STEER_SCRIPT_RIGHT, 0x4000);
        script(STEER_SCRIPT_LEFT, 0x8000);
        // Lists: 3 frames, then a harmless step of 1 frame, then a hold. Only
        // the fire point's high word marks a step harmless: the first step's
        // low word is not 0.
        for (const auto& [list, f] : {std::pair{STEER_LIST_RIGHT, RIGHT_FRAME}, std::pair{STEER_LIST_LEFT, LEFT_FRAME}}) {
            // An entry takes 12 bytes: frame count, a word, the frame record and the fire point.
            // The second therefore sits at list + 12, and the -1 that ends the list at list + 24.
            entry(list, 3, uint16_t(0x0100 + f), frame_rec(f), 0x0000ABCD);
            entry(list + 12, 1, uint16_t(0x0200 + f), frame_rec(f + 4), 0x00010000);
            hm.poke_rom16(list + 24, uint16_t(-1));
            hm.poke_rom16(list + 26, 0);
        }
        hm.put16(RAM_VORTEX_RADIUS, 0x7FFF);
    }
    // Writes two instructions of 6 bytes each, which is why the wait starts at + 6. The zoom word
    // carries the zoom in its high byte: 0x4000 gives 0x40.
    void script(uint32_t at, uint16_t zoom) {
        hm.poke_rom16(at, OP_ZOOM);
        hm.poke_rom16(at + 2, zoom);
        hm.poke_rom16(at + 6, OP_WAIT);
        hm.poke_rom16(at + 8, 5);
    }
    // Fills hp, collision flags, hit_by, flags and colour with values that the start has to
    // replace, so a field it fails to set can't pass by chance. The heading goes in after put_obj
    // has written the record.
    void spawn(const Twin& t, uint16_t heading) {
        put_obj(hm, 9, 6, GameObj().handler(t.start).x(0x00781234).y(0x00505678).hp(0x5555).coll_flags(0x41)
                              .hit_by(2).flags(0x80).base_colour(9));
        hm.put16(shot + MOVE_HEADING, heading);
    }
    GameObj rec() const { return GameObj::at(hm, shot); }
};

TEST_F(SteeredShot, TheStartPicksScriptAndListByHeadingAndCompensatesItsScrollAxes) {
    struct Case {
        uint16_t heading;
        bool right;
    };
    for (const Twin& t : TWINS) {
        // The cases sit on both sides of each switch: 90 to 269 picks the left script and list,
        // everything else the right, with 0 and 359 checking the wrap.
        for (const Case& k : {Case{90, false}, Case{89, true}, Case{270, true}, Case{269, false}, Case{0, true}, Case{359, true}}) {
            SCOPED_TRACE(hex(t.start) + " heading " + std::to_string(k.heading));
            spawn(t, k.heading);
            const RowResult r = call_obj(t.start, shot);
            ASSERT_TRUE(r.done());
            // The start may write its own record but nothing else, so no sprite and no hazard
            // entry comes from this call.
            EXPECT_TRUE(writes_only(r, {{shot, shot + tq_test::OBJ_SIZE - 1}}));
            const GameObj o = rec();
            EXPECT_EQ(o.script(), k.right ? STEER_SCRIPT_RIGHT : STEER_SCRIPT_LEFT);
            EXPECT_EQ(o.behaviour(), k.right ? STEER_LIST_RIGHT : STEER_LIST_LEFT);
            EXPECT_EQ(o.frame(), frame_rec(k.right ? RIGHT_FRAME : LEFT_FRAME));
            EXPECT_EQ(o.flags(), OBJ_STEP_DONE) << "the timer word cleared the rest; no off-screen check";
            EXPECT_EQ(o.hp(), 3 << 16);
            EXPECT_EQ(o.attack(), 7 << 16);
            EXPECT_EQ(o.get<uint32_t>(44), 0xFFF9000Bu);
            EXPECT_EQ(o.get<uint32_t>(48), 0xFFFA000Cu);
            EXPECT_EQ(o.coll_flags(), COLL_NO_DAMAGE_TAKEN);
            EXPECT_EQ(o.hit_by(), 0);
            EXPECT_EQ(o.base_colour(), 0);
            // The drawn x stays as spawned while the world x already has one frame of scroll taken
            // off. The two agree again after the first flight call.
            EXPECT_EQ(o.x(), 0x00781234);
            EXPECT_EQ(o.pos_x(), 0x00781234 - (t.scroll_x ? int32_t(SCROLL_X) : 0));
            EXPECT_EQ(o.pos_y(), 0x00505678 - int32_t(SCROLL_Y));
            EXPECT_EQ(o.handler(), t.flight);
        }
    }
}

TEST_F(SteeredShot, FlightDrawsCentredByZoomWithABoxThatShrinksAndKeepsTheWorldPosition) {
    for (const Twin& t : TWINS) {
        for (const uint8_t zoom : {uint8_t(0x00), uint8_t(0x40), uint8_t(0x80), uint8_t(0xFF)}) {
            SCOPED_TRACE(hex(t.flight) + " zoom " + std::to_string(zoom));
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            put_coll_list(hm, COLL_HAZARDS, {});
            spawn(t, 0);
            ASSERT_TRUE(call_obj(t.start, shot).done());
            // The flight, not the start, decodes the first instruction, so the zoom can still be
            // changed here. Heading 0 chose the right-hand script, hence that address.
            hm.poke_rom16(STEER_SCRIPT_RIGHT + 2, uint16_t(zoom << 8));
            const GameObj before = rec();
            const RowResult r = call_obj(t.flight, shot);
            ASSERT_TRUE(r.done());
            const GameObj o = rec();
            // This is the second subtraction: the start took the scroll off once and this flight
            // call takes it off again.
            const int32_t wx = before.pos_x() - (t.scroll_x ? int32_t(SCROLL_X) : 0);
            const int32_t wy = before.pos_y() - int32_t(SCROLL_Y);
            EXPECT_EQ(o.pos_x(), wx);
            EXPECT_EQ(o.pos_y(), wy);
            // The zoom offset applies to the drawing alone; afterwards x and y must equal the
            // world position, or the offset would add up frame by frame.
            EXPECT_EQ(o.x(), wx);
            EXPECT_EQ(o.y(), wy);
            EXPECT_EQ(o.zoom_y(), zoom);
            EXPECT_EQ(o.move_op(), OP_WAIT);
            EXPECT_EQ(o.flags() & OBJ_STEP_DONE, 0) << "the step flag is taken";
            // The offset runs from -16 at zoom 0 to -1 at 0xFF, and the box half-width from 8 down
            // to 1. Zoom 0x40 gives 4 - 16 = -12 and 8 - 2 = 6.
            const int o16 = (zoom >> 4) - 16, half = 8 - (zoom >> 5);
            EXPECT_EQ(hm.ram16(SPRITE_START + 4) & 0x0FFF, uint16_t((wx >> 16) + o16) & 0x0FFF);
            EXPECT_EQ(hm.ram16(SPRITE_START + 6) & 0x0FFF, uint16_t((wy >> 16) + o16) & 0x0FFF);
            EXPECT_EQ(o.box_left(), -half);
            EXPECT_EQ(o.box_top(), -half);
            EXPECT_EQ(o.box_right(), half);
            EXPECT_EQ(o.box_bottom(), half);
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{shot});
            EXPECT_EQ(o.handler(), t.flight);
        }
    }
}

TEST_F(SteeredShot, AHarmlessStepOrTheStageEndKeepsItOffTheHazardsAndTheListsEndKillsIt) {
    const Twin& t = TWINS[0];
    spawn(t, 0);
    ASSERT_TRUE(call_obj(t.start, shot).done());
    std::vector<size_t> hazards;
    for (int f = 1; f <= 4; f++) {
        SCOPED_TRACE(f);
        // Emptied before each call, so the size read below counts what this frame alone added.
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put8(RAM_GAME_FLAGS, f == 1 ? 0x20 : 0);
        ASSERT_TRUE(call_obj(t.flight, shot).done());
        hazards.push_back(coll_list(hm, COLL_HAZARDS).size());
        if (f < 4) { EXPECT_EQ(rec().handler(), t.flight); }
    }
    // Frame 1 under the stage end, frame 2 on the first entry, frame 3 on the
    // harmless one; frame 4 reaches the hold and starts the dying sequence.
    EXPECT_EQ(hazards, (std::vector<size_t>{0, 1, 0, 0}));
    EXPECT_EQ(rec().handler(), OBJ_DYING1);
}

TEST_F(SteeredShot, TerrainAtItsPositionStartsTheDyingSequence) {
    for (const Twin& t : TWINS) {
        SCOPED_TRACE(hex(t.flight));
        spawn(t, 0);
        ASSERT_TRUE(call_obj(t.start, shot).done());
        const GameObj o = rec();
        // The flight moves the shot by the scroll before it tests terrain, so the cell must be
        // worked out from the position after that move.
        const int16_t x = int16_t((o.pos_x() - (t.scroll_x ? int32_t(SCROLL_X) : 0)) >> 16);
        const int16_t y = int16_t((o.pos_y() - int32_t(SCROLL_Y)) >> 16);
        // The terrain map has one bit per 8 by 8 pixel cell, 80 bytes per row, leftmost cell in
        // the top bit, and rows wrap at 64. The second twin's x of 120 is column 15: byte 1, mask
        // 0x80 >> 7 = 0x01.
        hm.put8(COLL_TERRAIN_BITS + 80 * ((y >> 3) & 63) + (x >> 6), uint8_t(0x80 >> ((x >> 3) & 7)));
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        ASSERT_TRUE(call_obj(t.flight, shot).done());
        EXPECT_EQ(rec().handler(), OBJ_DYING1);
        // An unmoved sprite pointer shows that the shot drew nothing on the frame it hit.
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START);
        // Cleared so that this cell can't affect the next twin's pass.
        hm.put8(COLL_TERRAIN_BITS + 80 * ((y >> 3) & 63) + (x >> 6), 0);
    }
}

TEST_F(SteeredShot, TheVortexTakesItOverAtTheZoomOffsetPosition) {
    const uint32_t twin = obj_addr(9, 7);
    for (const Twin& t : TWINS) {
        SCOPED_TRACE(hex(t.flight));
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
        spawn(t, 90);  // zoom 0x80: drawn 8 pixels up and left
        ASSERT_TRUE(call_obj(t.start, shot).done());
        const GameObj before = rec();
        ASSERT_TRUE(call_obj(t.flight, shot).done());
        // The same record handed over directly at the offset position.
        GameObj g = rec();
        // The copy was taken after the flight, so position, handler and collision flags are set
        // back to what the hand-over should have seen: world position after the scroll, less 8
        // pixels each way.
        g.x(before.pos_x() - (t.scroll_x ? int32_t(SCROLL_X) : 0) - (8 << 16))
            .y(before.pos_y() - int32_t(SCROLL_Y) - (8 << 16)).handler(t.flight).coll_flags(2);
        put_obj(hm, 9, 7, g);
        // Running the explosion tick directly on the copy gives the expected result without
        // repeating its arithmetic here.
        capture([&] { Obj_ExplodeTick(&ctx, twin); });
        const GameObj o = rec(), want = GameObj::at(hm, twin);
        EXPECT_EQ(o.handler(), want.handler());
        EXPECT_EQ(o.x(), want.x());
        EXPECT_EQ(o.y(), want.y());
        EXPECT_NE(o.y(), o.pos_y()) << "not put back at its world position";
    }
}

// The vortex tests the x drawn, 8 left of the world x at zoom 0x80.
TEST_F(SteeredShot, TheVortexReachTakesTheDrawnXAtItsEnds) {
    const Twin& t = TWINS[1];  // no x scroll: the world x stays where it is put
    // Both ends are included: drawn x from -10 to 284 is taken, and one pixel beyond either end is
    // not.
    for (const auto& [drawn, taken] : {std::pair<int16_t, bool>{284, true}, {285, false}, {-10, true}, {-11, false}}) {
        SCOPED_TRACE(drawn);
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
        spawn(t, 90);
        ASSERT_TRUE(call_obj(t.start, shot).done());
        // Offset 58 holds the world x and is set after the start, which would overwrite it. For a
        // drawn x of 284 it gets 292, since zoom 0x80 draws 8 to the left.
        hm.put32(shot + 58, uint32_t(drawn + 8) << 16);
        ASSERT_TRUE(call_obj(t.flight, shot).done());
        EXPECT_EQ(rec().handler() != t.flight, taken);
    }
}

// A homing instruction turns each twin by the limit of its own homing record:
// the player sits far off the heading 0, so the turn is the whole limit.
TEST_F(SteeredShot, EachTwinHomesByTheTurnLimitOfItsOwnRecord) {
    rom_atan_deg(hm);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(150));
    put_player(hm, 1, PlayerRec{}.lives(-1).pixel_x(250).pixel_y(20));
    // Listed in the order of TWINS. The limits differ, so a twin that read the other's record
    // would turn by the wrong amount.
    const struct {
        uint32_t record;
        int32_t limit;
    } records[] = {{STEER_HOMING_XY, 3}, {STEER_HOMING_Y, 7}};
    for (const auto& k : records) {
        hm.poke_rom32(k.record, 0x00050006);
        hm.poke_rom32(k.record + 4, uint32_t(k.limit) << 16);
    }
    // Replaces the wait after the zoom. One flight call runs the zoom and goes on to this
    // instruction, so a single call is enough to see the turn.
    hm.poke_rom16(STEER_SCRIPT_RIGHT + 6, MOVE_OP_HOME);
    for (size_t i = 0; i < 2; i++) {
        const Twin& t = TWINS[i];
        SCOPED_TRACE(hex(t.flight));
        spawn(t, 0);
        ASSERT_TRUE(call_obj(t.start, shot).done());
        ASSERT_TRUE(call_obj(t.flight, shot).done());
        EXPECT_EQ(rec().move_op(), MOVE_OP_HOME);
        const int32_t h = rec().heading() >> 16, limit = records[i].limit;
        // Either direction of turn passes, and headings wrap at 360: a limit of 3 gives 3 or 357,
        // a limit of 7 gives 7 or 353.
        EXPECT_TRUE(h == limit || h == 360 - limit) << h;
    }
}

TEST_F(SteeredShot, DeclinesExactlyWhenTheScriptEngineDoes) {
    const Twin& t = TWINS[1];
    spawn(t, 0);
    ASSERT_TRUE(call_obj(t.start, shot).done());
    // Set after the start, which leaves the step flag on; that flag makes the next flight call
    // decode this opcode.
    hm.poke_rom16(STEER_SCRIPT_RIGHT, 29);
    EXPECT_TRUE(declined_clean(call_obj(t.flight, shot))) << "decoding an opcode above 28";

    // With the step flag off nothing new is decoded, so the opcode already held at offset 32 is
    // the one that runs.
    hm.put8(shot + OBJ_FLAGS, 0);
    hm.put8(shot + 32, 29);
    EXPECT_TRUE(declined_clean(call_obj(t.flight, shot))) << "running an opcode above 28";

    // The script still begins with opcode 29, but with no step due and no instruction held the
    // flight never looks at it and completes.
    hm.put8(shot + 32, 0);
    EXPECT_TRUE(call_obj(t.flight, shot).done()) << "no instruction running: the engine is not called";
}

}  // namespace

// The depth-scaled vehicles, the curve-riding mover, their trails and the
// drawing companion, each called through its row on fabricated records,
// scripts, behaviour lists and a depth scale table whose scale differs by
// zoom byte. The curve's displacement comes from direction-table entries
// written for the heading the work block holds.
#include <algorithm>
#include <set>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/fn_0DE96C.h"
#include "game/enemies/stage_enemies_1/fn_0DF592.h"
#include "game/enemies/stage_enemies_1/puff_trail.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/objects_ram.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

// Rows.
constexpr uint32_t START128 = 0x0DF972, START130 = 0x0E0424, MOVER = 0x0DE96C;
// The two emitter STARTs hand over to different MAINs, and the elements differ as well: ELEM_B
// drifts by a per-record amount and can follow the vehicle's height, while the plain element moves
// two pixels a frame.
constexpr uint32_t EMIT_START = 0x0DF61A, EMIT_START_B = 0x0E0008,
                   ELEM_B = 0x0E0180, DRAWER = 0x0DF592;
// States they hand over to or spawn.
constexpr uint32_t GUN_CHILD = 0x0DFC1A, COMPANION128 = 0x0DFF8C, COMPANION130 = 0x0E0266,
                   EMIT130 = 0x0E029E, PUFF_MAIN = 0x0DF844;
// ROM they read.
constexpr uint32_t REC130 = 0x0E022E, SCRIPT = 0x0DFBA8,
                   HANDLERS = 0x0DFB3A,
                   PUFF_LIST = 0x0DF880;
// Routine addresses the constructor writes into the table at HANDLERS, which is indexed by
// sub-state. Sub-states 1 and 5 share STEP_LIST; 2, 3 and 4 have a routine of their own.
constexpr uint32_t STEP_LIST = 0x0DFB52, START_RECOIL = 0x0DFB5A, RECOILING = 0x0DFB6C, START_ESCAPE = 0x0DFB8C;
constexpr uint32_t FRAMES = 0x0F0000;
// Frame records lie 8 bytes apart, and the constructor gives frame(i) the tile number tile(i). A
// drawn tile therefore names the frame it came from: frame(4) is 0x0F0020 and shows as 0x104.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x100 + i); }

// The vehicle sits in the first slot of group 5, so the pool loop in frame_of reaches it and the
// emitter in slot 3 before the trail elements in groups 9 and 10. That order decides what a frame
// sees.
constexpr uint32_t VEH = obj_addr(5, 0), RIDER = obj_addr(5, 1), EMT = obj_addr(5, 3);
// In 16.16 pixels: 3 to the right and half a pixel down. The x scroll is set although these
// objects ignore it, so a row that applied it by mistake would be three pixels off in the x
// checks.
constexpr uint32_t SCROLL_X = 0x00030000, SCROLL_Y = 0x00008000;
constexpr uint16_t OP_TRAVEL = 12, OP_TURN = 13, OP_ACCEL = 14, OP_OFFSCREEN = 19;
constexpr uint32_t CURVE_HEADING = 7;  // degrees; the direction entries of this heading give the curve
// As a 16.16 fraction this is about 0.989, just under full size, so scaling any small whole number
// by it and dropping the fraction loses one pixel: 4 becomes 3.95 and then 3.
constexpr uint32_t T3 = 0x0000FD2D;    // the depth scale of zoom byte 3

// Shared fixture: the constructor writes the ROM data the rows read, curve() sets the displacement
// of the frame, vehicle() builds a record in mid-motion, and frame_of() and chain() run the pool
// and read the trail list. Tests change single values from this base.
class DepthVehicles : public GroundTest {
protected:
    DepthVehicles() {
        rom_depth_scale(hm);
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), tile(i));
        // The three records carry different hit points (5, 9 and 1), so the hit points of a
        // started object tell which record its START copied.
        put_mover(hm, ROM_VEHICLE_PARAMS, {.hp = 5});
        put_mover(hm, REC130, {.hp = 9});
        put_mover(hm, ROM_PART_RECORD, {.hp = 1});
        // The main script has 19 steps of 6 bytes, the last at SCRIPT + 108. A different count in
        // each step, 40 to 58, keeps them distinct, and since they are accelerations a decoded
        // step shows up as OP_ACCEL in the record.
        for (uint32_t k = 0; k < 19; k++) put_script(hm, SCRIPT + 6 * k, {{OP_ACCEL, frames_operand(uint16_t(40 + k))}});
        // The escape script is three steps long, so its valid cursors are at offsets 0, 6 and 12.
        for (uint32_t k = 0; k < 3; k++) put_script(hm, DEPTH_VEHICLE_ESCAPE_SCRIPT + 6 * k, {{OP_ACCEL, frames_operand(uint16_t(60 + k))}});
        // The idle list has two entries of 12 bytes and then goes back to its start, because of
        // the offset 0 given last. The recoil list below has no such offset: it holds at its end,
        // which is how a recoil is seen to be over.
        put_behaviour(hm, ROM_VEHICLE_IDLE_LIST, {{4, 0x0011, frame(1), 0}, {4, 0x0012, frame(2), 0}}, 0);
        put_behaviour(hm, ROM_VEHICLE_RECOIL_LIST, {{2, 0x0013, frame(3), 0}});
        const uint32_t handlers[] = {0, STEP_LIST, START_RECOIL, RECOILING, START_ESCAPE, STEP_LIST};
        // Entry 0 stays null: sub-state 0 means the vehicle has ended, and the vehicle row
        // declines it before it could be dispatched.
        for (uint32_t d = 0; d < 6; d++) hm.poke_rom32(HANDLERS + 4 * d, handlers[d]);
        // The second attribute, 0x8123, has its top bit set on purpose, so that a sign extension
        // in the step would show in D0 as 0xFFFF8123.
        put_behaviour(hm, VEHICLE_TRAIL_ELEMENT_LIST, {{10, 0x0031, frame(4), 0}, {2, 0x8123, frame(5), 0}});
        put_behaviour(hm, PUFF_LIST, {{3, 0x0051, frame(7), 0}});
        hm.put32(RAM_SCROLL_VEL, SCROLL_X);  // these follow the ground in y only
        hm.put32(RAM_SCROLL_VEL_Y, SCROLL_Y);
        // With the largest positive radius a caught object reaches the centre at once; the tests
        // that want it to circle set the radius to 0 themselves.
        hm.put16(RAM_VORTEX_RADIUS, 0x7FFF);
        curve(0);
    }

    // The curve of the work block of group 5 slot 0 gives (dx, dy) this frame:
    // heading and the second angle equal, so the lateral part is 0, speed 1.
    void curve(int32_t dy, int32_t dx = int32_t(3u << 16)) {
        // The block belongs to group 5 slot 0, so curve() affects the record at VEH alone. The
        // loop clears the eight longs from offset 8 first, so nothing from an earlier case joins
        // in the curve.
        const uint32_t w = work_block(5, 0);
        for (uint32_t i = 0; i < 8; i++) hm.put32(w + 8 + 4 * i, 0);
        hm.put32(w + 8, CURVE_HEADING << 16);
        // A speed of exactly 1 makes the displacement equal to the direction-table entries, so a
        // test can name dx and dy directly instead of working back through a product.
        hm.put32(w + 16, 1u << 16);
        hm.put32(w + 24, CURVE_HEADING << 16);
        hm.poke_rom32(MOVE_DIR_X1 + 4 * CURVE_HEADING, uint32_t(dx));
        // The y part of a heading is found DIR_Y_OFFSET entries after its x part in the same
        // table. The x part defaults to 3 pixels, not 0, so that the tests can see it is left out
        // of the object's x.
        hm.poke_rom32(MOVE_DIR_X1 + 4 * (CURVE_HEADING + DIR_Y_OFFSET), uint32_t(dy));
    }

    // A vehicle at (150, 100) in sub-state `sub`, accelerating on its script.
    GameObj vehicle(uint8_t sub = 1, uint8_t zoom = 0, uint32_t handler = DEPTH_VEHICLE_MAIN) const {
        // Values are picked to be told apart afterwards. The colour 0x35 differs from the base
        // colour 0x21, so its reset is visible; the count of 30 drops to 29 when the motion runs;
        // and zoom_x is 0x33, so the low byte of the zoom word can be recognised in a spawned
        // explosion.
        return GameObj{}
            .handler(handler)
            .timer_byte(sub)
            .flags(OBJ_OFFSCREEN_CHECK)
            .param(work_block(5, 0))
            .frame(frame(0))
            .pos_x(fix(150))
            .pos_y(fix(100))
            .x(fix(150))
            .y(fix(100))
            .zoom_y(zoom)
            .zoom_x(0x33)
            .hp(fix(5))
            .move_op(OP_ACCEL)
            .move_count(30)
            .script(SCRIPT + 12)
            .behaviour(ROM_VEHICLE_IDLE_LIST)
            .behaviour_timer(3)
            .hit_by(0)
            .base_colour(0x21)
            .colour(0x35);
    }
    // After a frame on the live path: the script position less the scroll, with the bob.
    static int32_t bobbed_y(int16_t px) { return fix(100) - int32_t(SCROLL_Y) + fix(px); }

    bool listed(const CollList& list, uint32_t a) const {
        const std::vector<uint32_t> l = coll_list(hm, list);
        return std::find(l.begin(), l.end(), a) != l.end();
    }
    // Called before a case because the expected A1 is one entry past the start of the hazard list,
    // which holds only if the list was empty when the vehicle registered.
    void fresh_lists() {
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    }
    // One pass of the object loop over records in the given states; a record
    // spawned during the pass runs first on the next one.
    std::vector<uint16_t> frame_of(const std::set<uint32_t>& states) {
        // The sprite pointer goes back to the first sprite so that the tiles returned at the end
        // belong to this pass alone.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        std::vector<uint32_t> running;
        // The occupied slots are collected before anything runs. This keeps a record spawned in
        // the pass out of it, even when its slot lies further on in the pool.
        for (uint32_t g = 0; g < tq_test::OBJ_GROUPS; g++)
            for (uint32_t s = 0; s < tq_test::OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s)) running.push_back(obj_addr(g, s));
        // The handler is read again at the record's turn, so one that another record has just
        // ended or moved to a new state is judged by its present state. Records outside the given
        // states are left as they are, which lets a test inspect ended ones.
        for (const uint32_t a : running)
            if (states.count(hm.ram32(a))) {
                EXPECT_TRUE(run_fn(hm.ram32(a), a).done()) << hex(hm.ram32(a));
            }
        return tiles_from(SPRITE_FIRST);
    }
    // The emitter's list from its head.
    std::vector<uint32_t> chain(uint32_t emitter) const {
        std::vector<uint32_t> out;
        // move_rem_y serves as the link to the next element and a negative value ends the list.
        // The limit of 16 keeps a list that loops back on itself from hanging the test; it then
        // fails in the comparison instead.
        for (uint32_t p = obj(emitter).move_rem_y(); int32_t(p) >= 0 && out.size() < 16; p = obj(p).move_rem_y())
            out.push_back(p);
        return out;
    }
};

// ---- vehicle STARTs ------------------------------------------------------------------

TEST_F(DepthVehicles, StartsSpawnAChainedGunAndCompanionAndTheEmitterOrFreeWhatTheyGot) {
    // The vehicle is in group 7, outside the two groups its children and emitter go to, so filling
    // those groups leaves it untouched.
    constexpr uint32_t V = obj_addr(7, 0);
    struct Case {
        const char* what;
        uint32_t row, companion, emitter, record;
        // Counts above 32 spill into group 6: 64 leaves both groups empty, 2 leaves two slots in
        // group 5 and none in group 6.
        uint32_t free_slots;  // in groups 5-6
        int children;         // spawned and kept; -1: the second failed, -2: the first
        bool emitter_spawned;
    } cases[] = {
        {"128", START128, COMPANION128, EMIT_START_B, ROM_VEHICLE_PARAMS, 64, 2, true},
        {"130", START130, COMPANION130, EMIT130, REC130, 64, 2, true},
        {"128, no room for the emitter", START128, COMPANION128, EMIT_START_B, ROM_VEHICLE_PARAMS, 2, 2, false},
        {"130, room for one child", START130, COMPANION130, EMIT130, REC130, 1, -1, false},
        {"128, no room at all", START128, COMPANION128, EMIT_START_B, ROM_VEHICLE_PARAMS, 0, -2, false},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        // The free slots are given item 9 beforehand. The gun's item 0 and the companion's item 4
        // can then only be there because the spawn wrote them.
        for (uint32_t s = 0; s < 32; s++) {
            put_obj(hm, 5, s, GameObj{}.item(9));
            put_obj(hm, 6, s, GameObj{}.item(9));
        }
        fill_group(5, std::min(k.free_slots, 32u));
        fill_group(6, k.free_slots > 32 ? k.free_slots - 32 : 0);
        // Three distinct marker values, so that a list entry the START did not reach still shows
        // its own marker: 0x00ABCDE1 in the second entry when the first spawn fails.
        for (uint32_t i = 0; i < 3; i++) hm.put32(RAM_CHILD_LIST + 4 * i, 0x00ABCDE0 + i);
        put_obj(hm, 7, 0, GameObj{}.handler(k.row).item(4).flags(0).x(fix(60)).y(fix(70)));
        native_regs_t in;
        const RowResult r = run_fn(k.row, V, &in);
        ASSERT_TRUE(r.done()) << k.what;
        // The expected registers start from those on entry, and the lines below change just the
        // ones the START should alter. A register disturbed beyond that makes the comparison fail.
        // The other tests build their expectation the same way.
        native_regs_t want = returned_regs(StackCall{}, in);
        const GameObj v = obj(V);
        const uint32_t c0 = obj_addr(5, 0), c1 = obj_addr(5, 1);
        // A missing child ends the vehicle at once. The child list keeps what was stored, so with
        // room for one it holds the first child's address, although that record has been freed
        // again, followed by the failure value.
        if (k.children < 0) {
            EXPECT_EQ(v.handler(), OBJ_DYING1) << k.what;
            const bool first_failed = k.children == -2;
            EXPECT_EQ(hm.ram32(RAM_CHILD_LIST), first_failed ? 0xFFFFFFFF : c0) << k.what << ": stored before the test";
            EXPECT_EQ(hm.ram32(RAM_CHILD_LIST + 4), first_failed ? 0x00ABCDE1 : 0xFFFFFFFF) << k.what;
            if (!first_failed) {
                EXPECT_TRUE(obj_is_free(hm, 5, 0)) << k.what << ": the first child is freed";
            }
            want.d[0] = 0xFFFFFFFF;
            // D1 tells which spawn failed: 1 for the first, 0 for the second. A1 is already the
            // companion's state in both cases.
            want.d[1] = first_failed ? 1 : 0;
            want.a[1] = k.companion;
            EXPECT_TRUE(same_regs(r.regs, want)) << k.what;
            continue;
        }
        EXPECT_EQ(hm.ram32(RAM_CHILD_LIST), c0) << k.what;
        EXPECT_EQ(hm.ram32(RAM_CHILD_LIST + 4), c1) << k.what;
        EXPECT_EQ(obj(c0).handler(), GUN_CHILD) << k.what;
        EXPECT_EQ(obj(c0).parent(), V) << k.what;
        EXPECT_EQ(obj(c0).item(), 0) << k.what;
        EXPECT_EQ(obj(c1).handler(), k.companion) << k.what;
        EXPECT_EQ(obj(c1).parent(), c0) << k.what << ": the second hangs on the first";
        EXPECT_EQ(obj(c1).item(), 4) << k.what << ": the vehicle's item";
        // The gun and the companion take slots 0 and 1, so an emitter can only be in slot 2.
        const uint32_t e = obj_addr(5, 2);
        if (k.emitter_spawned) {
            EXPECT_EQ(obj(e).handler(), k.emitter) << k.what;
            EXPECT_EQ(obj(e).parent(), V) << k.what;
        } else {
            // A missing emitter is not fatal, unlike a missing child: with two free slots the
            // vehicle goes on without a trail, and the checks below hold for it too.
            EXPECT_NE(obj(e).handler(), k.emitter) << k.what;
        }
        EXPECT_EQ(v.handler(), DEPTH_VEHICLE_MAIN) << k.what;
        EXPECT_EQ(sub(v), 1) << k.what;
        EXPECT_EQ(v.hp(), fix(k.record == ROM_VEHICLE_PARAMS ? 5 : 9)) << k.what << ": the type's own record";
        EXPECT_EQ(v.param(), work_block(7, 0)) << k.what;
        EXPECT_EQ(v.script(), SCRIPT) << k.what;
        // The record came in with flags 0, so the START set this itself. It makes MAIN decode the
        // script's first step on its first frame; without it the vehicle would run on with no
        // motion loaded.
        EXPECT_NE(v.flags() & OBJ_STEP_DONE, 0) << k.what;
        EXPECT_EQ(v.behaviour(), ROM_VEHICLE_IDLE_LIST) << k.what;
        EXPECT_EQ(v.frame(), frame(1)) << k.what;
        // D0 is left from the emitter's spawn with its low word cleared: the upper half of the new
        // address, or 0xFFFF there when the spawn failed.
        want.d[0] = k.emitter_spawned ? e & 0xFFFF0000 : 0xFFFF0000;
        want.d[1] = 0x0000FFFF;
        // A1 ends 8 bytes into the first idle entry, behind its duration, attribute and frame
        // pointer.
        want.a[1] = ROM_VEHICLE_IDLE_LIST + 8;
        EXPECT_TRUE(same_regs(r.regs, want)) << k.what;
    }
}

// ---- vehicle MAIN -------------------------------------------------------------------

TEST_F(DepthVehicles, TheBobMovesWholePixelsScaledByTheZoomAndOnlyAFullSizeVehicleRegisters) {
    // The bob is the high word of dy, so it rounds downwards: -1.5 is 0xFFFE8000 and gives -2,
    // while +1.5 gives 1. The magnitude is then scaled, its fraction dropped and the sign put
    // back. At zoom 3, -1.5 becomes 2 * 0xFD2D = 0x1FA5A, whose whole part is 1, so the vehicle
    // moves by -1.
    struct Case {
        const char* what;
        uint32_t dy;
        uint8_t zoom;
        int16_t moved;
        // d0 is the scaled product with its halves swapped, so the pixels are in the low word. d1
        // is dy swapped likewise, with the low word made positive: 0xFFFE8000 turns into
        // 0x8000FFFE and then 0x80000002.
        uint32_t d0, d1;
    } cases[] = {
        {"-1.5 at 1.0", 0xFFFE8000, 0, -2, 0x00000002, 0x80000002},
        {"+1.5 at 1.0", 0x00018000, 0, 1, 0x00000001, 0x80000001},
        {"-0.5 at 1.0", 0xFFFF8000, 0, -1, 0x00000001, 0x80000001},
        {"+0.5 at 1.0", 0x00008000, 0, 0, 0x00000000, 0x80000000},
        {"-1.5 at zoom 3", 0xFFFE8000, 3, -1, swap_halves(2 * T3), 0x80000002},
        {"+4 at zoom 3", 0x00040000, 3, 3, swap_halves(4 * T3), 0x00000004},
    };
    for (const Case& k : cases) {
        fresh_lists();
        put_obj(hm, 5, 0, vehicle(1, k.zoom));
        curve(int32_t(k.dy));
        native_regs_t in;
        const RowResult r = run_fn(DEPTH_VEHICLE_MAIN, VEH, &in);
        ASSERT_TRUE(r.done()) << k.what;
        const GameObj v = obj(VEH);
        // For the first case this is 100 - 0.5 - 2 = 97.5. The script position checked next stays
        // at 99.5, so the bob does not add up from frame to frame.
        EXPECT_EQ(v.y(), bobbed_y(k.moved)) << k.what;
        EXPECT_EQ(v.pos_y(), fix(100) - int32_t(SCROLL_Y)) << k.what << ": the bob is not kept";
        EXPECT_EQ(v.x(), fix(150)) << k.what << ": neither the curve's dx nor the scroll moves x";
        EXPECT_EQ(v.pos_x(), fix(150)) << k.what;
        EXPECT_EQ(v.colour(), 0x21) << k.what << ": unhit, its base colour";
        // A vehicle at any other zoom takes no part in collisions: neither as a target that can be
        // shot nor as a hazard to the players.
        const bool full_size = k.zoom == 0;
        EXPECT_EQ(listed(COLL_TARGETS, VEH), full_size) << k.what;
        EXPECT_EQ(listed(COLL_HAZARDS, VEH), full_size) << k.what;
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = k.d0;
        want.d[1] = k.d1;
        // After registering, A1 points behind the new hazard entry. A scaled vehicle skips that,
        // and A1 still holds the work block used for the curve.
        want.a[1] = full_size ? COLL_HAZARDS.start + 4 : work_block(5, 0);
        EXPECT_TRUE(same_regs(r.regs, want)) << k.what;
    }
}

TEST_F(DepthVehicles, SubStatesWorkThroughTheHandlerTableAndAForeignHandlerOnlySkipsTheWork) {
    // The table entry, not the sub-state, decides the work. The last two rows show it: sub-state 2
    // with an address that is none of the four routines does nothing, and sub-state 1 with the
    // escape routine starts the escape.
    struct Case {
        const char* what;
        uint8_t sub;
        uint32_t handler;  // written for this sub-state
        uint16_t timer;
        uint8_t sub_after;
        uint32_t behaviour_after;
        uint32_t script_after;
    } cases[] = {
        {"idle steps", 1, STEP_LIST, 3, 1, ROM_VEHICLE_IDLE_LIST, SCRIPT + 12},
        {"recoil starts", 2, START_RECOIL, 3, 3, ROM_VEHICLE_RECOIL_LIST, SCRIPT + 12},
        {"recoil runs", 3, RECOILING, 3, 3, ROM_VEHICLE_RECOIL_LIST, SCRIPT + 12},
        {"recoil ends", 3, RECOILING, 1, 1, ROM_VEHICLE_IDLE_LIST, SCRIPT + 12},
        {"escape starts", 4, START_ESCAPE, 3, 5, ROM_VEHICLE_IDLE_LIST, DEPTH_VEHICLE_ESCAPE_SCRIPT},
        {"escaping steps", 5, STEP_LIST, 1, 5, ROM_VEHICLE_IDLE_LIST + 12, SCRIPT + 12},
        {"foreign handler", 2, STEP_LIST + 2, 3, 2, ROM_VEHICLE_IDLE_LIST, SCRIPT + 12},
        {"idle by the escape handler", 1, START_ESCAPE, 3, 5, ROM_VEHICLE_IDLE_LIST, DEPTH_VEHICLE_ESCAPE_SCRIPT},
    };
    for (const Case& k : cases) {
        fresh_lists();
        // Written anew for each case, since rows with the same sub-state want different routines:
        // sub-state 2 appears once with the recoil start and once with the foreign address.
        hm.poke_rom32(HANDLERS + 4u * k.sub, k.handler);
        // A recoiling vehicle must be on the recoil list. With its timer at 1 that list's single
        // entry runs out this frame and the list holds, which takes the vehicle back to sub-state
        // 1 and the idle list.
        const uint32_t list = k.sub == 3 ? ROM_VEHICLE_RECOIL_LIST : ROM_VEHICLE_IDLE_LIST;
        put_obj(hm, 5, 0, vehicle(k.sub).behaviour(list).behaviour_timer(k.timer));
        curve(int32_t(0xFFFE8000));
        ASSERT_TRUE(run_fn(DEPTH_VEHICLE_MAIN, VEH).done()) << k.what;
        const GameObj v = obj(VEH);
        EXPECT_EQ(sub(v), k.sub_after) << k.what;
        EXPECT_EQ(v.behaviour(), k.behaviour_after) << k.what;
        EXPECT_EQ(v.script(), k.script_after) << k.what;
        EXPECT_EQ(v.y(), bobbed_y(-2)) << k.what << ": it bobs whatever the handler";
        EXPECT_TRUE(listed(COLL_HAZARDS, VEH)) << k.what;
        // Limited to the cases that keep the current entry. With the timer at 1 the step moves on
        // to the next entry and loads its duration instead.
        if (k.handler == STEP_LIST && k.timer == 3) {
            EXPECT_EQ(v.behaviour_timer(), 2) << k.what;
        }
        if (k.script_after == DEPTH_VEHICLE_ESCAPE_SCRIPT) {
            // The escape replaces the script, so the pending flag must be set for its first step
            // to be decoded on the next frame; the old motion would go on otherwise.
            EXPECT_NE(v.flags() & OBJ_STEP_DONE, 0) << k.what;
            // 4 is the full duration of the first idle entry, so the list was loaded this frame
            // but not counted down yet.
            EXPECT_EQ(v.behaviour_timer(), 4) << k.what << ": the idle list started afresh";
        }
    }
}

TEST_F(DepthVehicles, ItRunsOnlyAtStepsOfItsTwoScriptsOrInMotionsTheyHoldAndDeclinesCleanlyElsewhere) {
    // With a step pending, the cursor must be on one of the 19 main steps or the 3 escape steps:
    // SCRIPT + 108 runs, SCRIPT + 114 does not. Without one, the current opcode must be 0 or one
    // of the four kinds that run here. Sub-states outside 1 to 5 are declined in both situations.
    struct Case {
        const char* what;
        uint8_t sub;
        bool pending;
        uint32_t cursor;
        uint8_t op;
        bool runs;
    } cases[] = {
        {"pending at the first step", 1, true, SCRIPT, OP_TURN, true},
        {"pending at the last step", 1, true, SCRIPT + 6 * 18, OP_TURN, true},
        {"pending past the script", 1, true, SCRIPT + 6 * 19, 0, false},
        {"pending 3 bytes off a step", 1, true, SCRIPT + 3, 0, false},
        {"pending before the script", 1, true, SCRIPT - 6, 0, false},
        {"pending at the escape's last step", 5, true, DEPTH_VEHICLE_ESCAPE_SCRIPT + 12, 0, true},
        {"pending past the escape", 5, true, DEPTH_VEHICLE_ESCAPE_SCRIPT + 18, 0, false},
        {"halted", 1, false, SCRIPT, 0, true},
        {"travelling", 1, false, SCRIPT, OP_TRAVEL, true},
        {"accelerating", 1, false, SCRIPT, OP_ACCEL, true},
        {"marked off screen", 1, false, SCRIPT, OP_OFFSCREEN, true},
        {"turning", 1, false, SCRIPT, OP_TURN, false},
        {"waiting", 1, false, SCRIPT, OP_WAIT, false},
        {"an opcode above 19", 1, false, SCRIPT, 29, false},
        {"sub-state 0", 0, false, SCRIPT, OP_ACCEL, false},
        {"sub-state 6", 6, false, SCRIPT, OP_ACCEL, false},
    };
    for (const Case& k : cases) {
        fresh_lists();
        put_obj(hm, 5, 0,
                vehicle(k.sub).script(k.cursor).move_op(k.op).flags(uint8_t(OBJ_OFFSCREEN_CHECK |
                                                                             (k.pending ? OBJ_STEP_DONE : 0))));
        // The byte 32 below the record holds another opcode than its own.
        hm.put8(VEH - 32, k.op == 0 ? uint8_t(OP_ACCEL) : 0);
        const RowResult r = run_fn(DEPTH_VEHICLE_MAIN, VEH);
        // Declining has to come before any lasting change, which is why the check asks for a clean
        // decline and not just for a row that did not finish.
        if (!k.runs) {
            EXPECT_TRUE(declined_clean(r)) << k.what;
            continue;
        }
        ASSERT_TRUE(r.done()) << k.what;
        const GameObj v = obj(VEH);
        // Only the acceleration counts down, from 30 to 29. The neighbouring byte set above guards
        // against reading the opcode from the wrong place: it would start or stop this countdown.
        if (!k.pending) {
            EXPECT_EQ(v.move_count(), k.op == OP_ACCEL ? 29 : 30) << k.what << ": only its own opcode moves it";
        }
        // Decoding clears the flag and moves the cursor over one step of 6 bytes. The loaded
        // opcode is an acceleration because the constructor wrote nothing else into either script.
        if (k.pending) {
            EXPECT_EQ(v.flags() & OBJ_STEP_DONE, 0) << k.what;
            EXPECT_EQ(v.script(), k.cursor + 6) << k.what << ": decoded";
            EXPECT_EQ(v.move_op(), OP_ACCEL) << k.what;
        }
    }
}

TEST_F(DepthVehicles, AVehicleGoesOnAfterABadOpcodeAtAKnownStepButNotAfterADecodeThatNeverEnds) {
    // Offset 30 is the sixth step, a valid cursor, so the row accepts it before seeing that the
    // opcode there is 29.
    hm.poke_rom16(SCRIPT + 30, 29);
    // Two steps that jump back to the first for ever, placed at offset 36 so that the cursor is
    // still a valid one and it is the decode itself that gives up.
    put_script(hm, SCRIPT + 36, {{16, 0x00020000}, {17, 12}});
    fresh_lists();
    put_obj(hm, 5, 0, vehicle(1).script(SCRIPT + 30).flags(OBJ_OFFSCREEN_CHECK | OBJ_STEP_DONE));
    ASSERT_TRUE(run_fn(DEPTH_VEHICLE_MAIN, VEH).done());
    EXPECT_EQ(obj(VEH).move_op(), 29);
    // The bad opcode is stored and the frame goes on: with a curve of 0 the vehicle moves by the
    // scroll only, and it still registers as a hazard.
    EXPECT_EQ(obj(VEH).y(), bobbed_y(0));
    EXPECT_TRUE(listed(COLL_HAZARDS, VEH));

    put_obj(hm, 5, 0, vehicle(1).script(SCRIPT + 36).flags(OBJ_OFFSCREEN_CHECK | OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(run_fn(DEPTH_VEHICLE_MAIN, VEH)));
}

TEST_F(DepthVehicles, AVehicleLeavingTheScreenEndsWithTheScrollVelocityInD0) {
    // The script position of 300 is beyond the screen while the shown y stays at 100. The test
    // thus covers that the off-screen check goes by the script position.
    put_obj(hm, 5, 0, vehicle(3).pos_y(fix(300)));
    native_regs_t in;
    const RowResult r = run_fn(DEPTH_VEHICLE_MAIN, VEH, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(VEH).handler(), OBJ_DYING1);
    // Companions and emitters read the vehicle's sub-state to learn whether it is still there, so
    // an ending vehicle has to clear it and not merely change its handler.
    EXPECT_EQ(sub(obj(VEH)), 0) << "its companions see it gone";
    EXPECT_EQ(obj(VEH).y(), fix(100)) << "the frame ends before the position is shown";
    EXPECT_FALSE(listed(COLL_HAZARDS, VEH));
    native_regs_t want = returned_regs(StackCall{}, in);
    // D0 still holds the y scroll velocity because the frame stops right after the position has
    // been moved and checked, before the curve or the collision lists would overwrite it.
    want.d[0] = SCROLL_Y;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(DepthVehicles, DestroyedOrClearedTheVehicleLeavesAZoomScaledExplosion) {
    // The explosion's offset is 16 by 8 pixels times the depth scale, as whole pixels. At zoom 3
    // the x part is 0xFD2D << 4 = 0xFD2D0, so 15 pixels, and with the halves swapped D0 is
    // 0xD2D0000F. The y part is shifted by 3: 0x7E968, 7 pixels, and D1 is 0xE9680007.
    struct Case {
        const char* what;
        int32_t hp;
        bool clear_all;
        uint8_t zoom;
        uint32_t points;
        int16_t dx, dy;
        uint32_t d0, d1;
    } cases[] = {
        {"destroyed at full size", 0, false, 0, 300, 16, 8, 0x00000010, 0x00000008},
        {"destroyed at zoom 3", -fix(2), false, 3, 300, 15, 7, 0xD2D0000F, 0xE9680007},
        {"cleared with hit points left", fix(5), true, 3, 0, 15, 7, 0xD2D0000F, 0xE9680007},
        {"a fraction of a point left", 1, false, 0, 0, 0, 0, 0, 0},
        // D0's low word is the whole 16 bits of T >> 12: from 2048.0 on its top bit is set.
        {"cleared at the largest scale below 2048.0", fix(5), true, 0x40, 0, 32767, 16383, 0xFFF07FFF, 0xFFF83FFF},
        {"cleared at a scale of 2048.0", fix(5), true, 0x41, 0, -32768, 16384, 0x00008000, 0x00004000},
    };
    hm.poke_rom32(ROM_DEPTH_SCALE + 4 * 0x40, 0x07FFFFFF);
    // A scale of 0x08000000 shifted left by 4 is 0x80000000. Its whole part is 0x8000, which is
    // -32768 as a signed word, so the x offset flips to the left; the y offset, shifted by 3, is
    // still positive at 16384.
    hm.poke_rom32(ROM_DEPTH_SCALE + 4 * 0x41, 0x08000000);
    for (const Case& k : cases) {
        pool_all_free(hm);
        fresh_lists();
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        // Both the hit and the partner are set, so a kill pays player 0 its 300 points. When the
        // clear-all flag ends the vehicle, the same hit pays nothing.
        put_obj(hm, 5, 0, vehicle(1, k.zoom).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).move_speed(0x00070000));
        curve(0);
        native_regs_t in;
        const RowResult r = run_fn(DEPTH_VEHICLE_MAIN, VEH, &in);
        ASSERT_TRUE(r.done()) << k.what;
        EXPECT_EQ(score(0), k.points) << k.what;
        // An expected D0 of 0 marks the case that survives. Its hit points are 1/65536, which is
        // still above zero, so neither an explosion nor a score follows.
        if (k.d0 == 0) {
            EXPECT_EQ(obj(VEH).handler(), DEPTH_VEHICLE_MAIN) << k.what << ": the hit-point long is tested below 1";
            continue;
        }
        EXPECT_EQ(obj(VEH).handler(), OBJ_DYING1) << k.what;
        EXPECT_EQ(sub(obj(VEH)), 0) << k.what;
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_SMALL_BURST_ZOOMED);
        ASSERT_EQ(blasts.size(), 1u) << k.what;
        const GameObj b = obj(blasts[0]);
        EXPECT_EQ(b.parent(), VEH);
        EXPECT_EQ(b.x(), fix(150 + k.dx)) << k.what;
        // The offset is added to the shown position as it came into the frame: at full size y is
        // 100 + 8 = 108, without the half pixel of scroll.
        EXPECT_EQ(b.y(), fix(100 + k.dy)) << k.what;
        EXPECT_EQ(b.heading() >> 16, 180) << k.what;
        // The explosion carries on at the vehicle's speed, 7 here, with a fixed heading of 180.
        EXPECT_EQ(b.move_speed() >> 16, 7) << k.what;
        EXPECT_EQ(hm.ram16(blasts[0] + 16), uint16_t(k.zoom << 8 | 0x33)) << k.what << ": the zoom word";
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = k.d0;
        want.d[1] = k.d1;
        want.a[1] = blasts[0];
        EXPECT_TRUE(same_regs(r.regs, want)) << k.what;
    }
    hm.put8(RAM_GAME_FLAGS, 0);

    // No room for the explosion: the vehicle still ends; D0 is the failed spawn's.
    pool_all_free(hm);
    // Explosions are spawned into group 3 or, failing that, group 4, so both must be full for the
    // spawn to fail.
    fill_group(3);
    fill_group(4);
    put_obj(hm, 5, 0, vehicle(1).hp(0));
    native_regs_t in;
    const RowResult r = run_fn(DEPTH_VEHICLE_MAIN, VEH, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(VEH).handler(), OBJ_DYING1);
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = 0xFFFFFFFF;
    EXPECT_TRUE(same_regs(r.regs, want));

    // Group 3 full: the explosion goes to group 4.
    pool_all_free(hm);
    fill_group(3);
    put_obj(hm, 5, 0, vehicle(1).hp(0));
    ASSERT_TRUE(run_fn(DEPTH_VEHICLE_MAIN, VEH, &in).done());
    ASSERT_EQ(live(4, EXPL_STATE_SMALL_BURST_ZOOMED).size(), 1u);
    EXPECT_EQ(obj(live(4, EXPL_STATE_SMALL_BURST_ZOOMED)[0]).x(), fix(150 + 16));
}

TEST_F(DepthVehicles, TheVortexPaysTheScoringPlayerAndAPullInThatDrawsIsLeftToTheGame) {
    // The first three cases are caught and end without an explosion. A radius of 0 makes the
    // vehicle circle, which the vehicle row declines. At x 285 it lies outside the catch range, so
    // its hit points of 0 count and it is destroyed in the usual way, while x -10 is still inside.
    struct Case {
        const char* what;
        int16_t x;
        uint16_t radius;
        bool clear_all;
        uint32_t handler_after;  // 0: declined
    } cases[] = {
        {"pulled to the centre at once", 150, 0x7FFF, false, COLL_STATE_VORTEX_END},
        {"caught at x -10", -10, 0x7FFF, false, COLL_STATE_VORTEX_END},
        {"caught under the clear-all flag", 150, 0, true, OBJ_DYING1},
        {"circling, drawn", 150, 0, false, 0},
        {"not caught at x 285: destroyed instead", 285, 0, false, OBJ_DYING1},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        fresh_lists();
        put_player(hm, 1, PlayerRec{}.lives(2).score(1000));
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
        hm.put16(RAM_VORTEX_RADIUS, k.radius);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        // Except under the clear-all flag, the hit points are 0. A vehicle that is caught and
        // scores 300 without an explosion therefore proves that the vortex is looked at first.
        put_obj(hm, 5, 0, vehicle(3).x(fix(k.x)).pos_x(fix(k.x)).colour(0x40).hp(k.clear_all ? fix(5) : 0));
        native_regs_t in;
        const RowResult r = run_fn(DEPTH_VEHICLE_MAIN, VEH, &in);
        if (k.handler_after == 0) {
            EXPECT_TRUE(declined_clean(r)) << k.what;
            continue;
        }
        ASSERT_TRUE(r.done()) << k.what;
        EXPECT_EQ(obj(VEH).handler(), k.handler_after) << k.what;
        if (k.x == 285) {
            // No player is recorded as having hit this one, so its destruction leaves the score at
            // 1000.
            EXPECT_EQ(score(1), 1000u) << k.what;
            EXPECT_EQ(live(3, EXPL_STATE_SMALL_BURST_ZOOMED).size(), 1u) << k.what;
            continue;
        }
        EXPECT_EQ(score(1), 1300u) << k.what;
        EXPECT_EQ(sub(obj(VEH)), 0) << k.what;
        // The catch also puts the base colour back, since the vehicle came in with 0x40 and will
        // not reach the place in MAIN that normally resets it.
        EXPECT_EQ(obj(VEH).colour(), 0x21) << k.what;
        EXPECT_TRUE(live(3, EXPL_STATE_SMALL_BURST_ZOOMED).empty()) << k.what << ": the catch comes before the hit points";
        native_regs_t want = returned_regs(StackCall{}, in);
        // D0 is left at the 300 points that were just paid.
        want.d[0] = 300;
        EXPECT_TRUE(same_regs(r.regs, want)) << k.what;
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);
}

// ---- curve-riding mover -------------------------------------------------------------

TEST_F(DepthVehicles, TheMoverBobsByTheWholeCurveRegistersAtAnyZoomAndIgnoresStrangeSubStates) {
    // Unlike the vehicle, the mover adds dy with its fraction and without scaling: at zoom 3,
    // +1.25 gives 100 - 0.5 + 1.25 = 100.75. It also accepts a turn in progress and a sub-state of
    // 7, which it leaves alone.
    struct Case {
        const char* what;
        uint8_t sub, zoom;
        uint32_t dy;
        uint8_t sub_after;
        bool pending = false;  // a script step due: decoded and the flag cleared
    } cases[] = {
        {"idle, -1.5", 1, 0, 0xFFFE8000, 1},
        {"zoomed, +1.25", 1, 3, 0x00014000, 1},
        {"recoil starts", 2, 0, 0x00014000, 3},
        {"escape starts", 4, 0, 0x00014000, 5},
        {"sub-state 7", 7, 0, 0x00014000, 7},
        {"idle, a step due", 1, 0, 0x00014000, 1, true},
    };
    // The mover does not read the vehicles' handler table.
    hm.poke_rom32(HANDLERS + 4, START_ESCAPE);
    for (const Case& k : cases) {
        fresh_lists();
        const uint8_t flags = uint8_t(OBJ_OFFSCREEN_CHECK | (k.pending ? OBJ_STEP_DONE : 0));
        // Mid-turn: 30 degrees left at 1 a frame.
        put_obj(hm, 5, 0,
                vehicle(k.sub, k.zoom, MOVER).move_op(OP_TURN).move_rem_x(fix(30)).turn_rate(fix(1)).flags(flags));
        curve(int32_t(k.dy));
        native_regs_t in;
        const RowResult r = run_fn(MOVER, VEH, &in);
        ASSERT_TRUE(r.done()) << k.what;
        const GameObj m = obj(VEH);
        const bool escapes = k.sub == 4;  // the escape script, its first step due next frame
        EXPECT_EQ(m.flags() & OBJ_STEP_DONE, escapes ? OBJ_STEP_DONE : 0) << k.what;
        // The step due is decoded from offset 12, so the cursor ends at 18 and the acceleration
        // takes the place of the turn. Without a step due, the turn goes on and the cursor stays.
        EXPECT_EQ(m.script(), escapes ? DEPTH_VEHICLE_ESCAPE_SCRIPT : SCRIPT + (k.pending ? 18 : 12)) << k.what;
        EXPECT_EQ(m.move_op(), k.pending ? OP_ACCEL : OP_TURN) << k.what;
        EXPECT_EQ(m.y(), fix(100) - int32_t(SCROLL_Y) + int32_t(k.dy)) << k.what;
        EXPECT_EQ(m.x(), fix(150)) << k.what;
        EXPECT_EQ(m.pos_x(), fix(150)) << k.what;
        EXPECT_EQ(m.colour(), 0x21) << k.what;
        EXPECT_EQ(sub(m), k.sub_after) << k.what;
        // Checked for the zoomed case as well: the mover registers in both lists at zoom 3, where
        // the vehicle stays out of them.
        EXPECT_TRUE(listed(COLL_TARGETS, VEH)) << k.what;
        EXPECT_TRUE(listed(COLL_HAZARDS, VEH)) << k.what;
        native_regs_t want = returned_regs(StackCall{}, in);
        // D0 and D1 hold the curve's raw dx and dy. The 3 pixels of dx are computed and then not
        // used, as the unchanged x shows.
        want.d[0] = 3u << 16;
        want.d[1] = k.dy;
        want.a[1] = COLL_HAZARDS.start + 4;
        EXPECT_TRUE(same_regs(r.regs, want)) << k.what;
    }
}

TEST_F(DepthVehicles, TheMoverDeclinesOnEveryFailedScriptOrCurveStep) {
    constexpr uint32_t BAD = 0x0E7F00, LOOP = 0x0E7F40;
    hm.poke_rom16(BAD, 29);
    // Op 17 jumping back over op 16, which sets its count again: no motion is ever reached.
    put_script(hm, LOOP, {{16, 0x00020000}, {17, 12}});
    // The vehicle goes on after a bad opcode at a known step; the mover does not. A bad opcode
    // stops it both when it is decoded from the script and when it is already the current one.
    struct Case {
        const char* what;
        GameObj mover;
        bool steep_curve;
    } cases[] = {
        {"decode of a bad opcode", vehicle(1, 0, MOVER).script(BAD).flags(OBJ_STEP_DONE), false},
        {"a decode that never ends", vehicle(1, 0, MOVER).script(LOOP).flags(OBJ_STEP_DONE), false},
        {"a bad current opcode", vehicle(1, 0, MOVER).move_op(29), false},
        {"a curve off its tables", vehicle(1, 0, MOVER), true},
    };
    for (const Case& k : cases) {
        fresh_lists();
        put_obj(hm, 5, 0, k.mover);
        curve(0);
        if (k.steep_curve) {
            // A second angle 5 degrees off the heading whose lateral speed exceeds 50.
            hm.put32(work_block(5, 0) + 16, 20u << 16);
            // The second angle becomes 2, which is 5 degrees off the heading of 7, so the entry
            // looked up is that for 5. Its value of -3 times the speed of 20 is 60 in size, past
            // the limit of 50. The next case must not follow this one without curve() resetting
            // the block.
            hm.put32(work_block(5, 0) + 24, (CURVE_HEADING - 5) << 16);
            hm.poke_rom32(MOVE_DIR_X1 + 4 * (5 + DIR_Y_OFFSET), 0xFFFD0000);
        }
        EXPECT_TRUE(declined_clean(run_fn(MOVER, VEH))) << k.what;
    }
}

// The ways a mover can end are told apart by who is paid: a kill pays player 0 through the hit
// partner, a catch pays player 1, and clearing or leaving the screen pays nobody.
TEST_F(DepthVehicles, TheMoverEndsDestroyedClearedCaughtOrOffScreen) {
    struct Case {
        const char* what;
        int32_t hp;
        bool clear_all, vortex;
        int16_t y;
        uint32_t points, relayed;
        bool blasts_full = false;
    } cases[] = {
        {"destroyed", 0, false, false, 100, 300, 0},
        {"cleared", fix(3), true, false, 100, 0, 0},
        {"caught and circling", fix(3), false, true, 100, 0, 300},
        {"off screen", fix(3), false, false, 300, 0, 0},
        {"destroyed, no room for the explosion", 0, false, false, 100, 300, 0, true},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        fresh_lists();
        if (k.blasts_full) {
            fill_group(3);
            fill_group(4);
        }
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        // Radius 0 keeps a caught mover circling, so it goes to COLL_STATE_VORTEX. In the same
        // situation the vehicle row declines.
        hm.put16(RAM_VORTEX_RADIUS, 0);
        put_obj(hm, 5, 0,
                vehicle(1, 0, MOVER).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).pos_y(fix(k.y))
                    .move_speed(0x00090000));
        native_regs_t in;
        const RowResult r = run_fn(MOVER, VEH, &in);
        ASSERT_TRUE(r.done()) << k.what << ": a pull-in that draws completes here";
        EXPECT_EQ(score(0), k.points) << k.what;
        EXPECT_EQ(score(1), k.relayed) << k.what;
        EXPECT_EQ(sub(obj(VEH)), 0) << k.what;
        native_regs_t want = returned_regs(StackCall{}, in);
        // The mover leaves the plain small burst, where the vehicle leaves the zoomed one, so the
        // offsets below are the full 16 and 8 pixels.
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_SMALL_BURST);
        if (k.vortex) {
            EXPECT_EQ(obj(VEH).handler(), COLL_STATE_VORTEX) << k.what;
            want.d[0] = 300;
        } else if (k.y == 300) {
            EXPECT_EQ(obj(VEH).handler(), OBJ_DYING1) << k.what;
            EXPECT_TRUE(blasts.empty()) << k.what;
            want.d[0] = SCROLL_Y;
        } else if (k.blasts_full) {
            EXPECT_EQ(obj(VEH).handler(), OBJ_DYING1) << k.what;
            want.d[0] = OBJ_NONE;  // A1 as it came
        } else {
            EXPECT_EQ(obj(VEH).handler(), OBJ_DYING1) << k.what;
            ASSERT_EQ(blasts.size(), 1u) << k.what;
            EXPECT_EQ(obj(blasts[0]).x(), fix(166)) << k.what;
            EXPECT_EQ(obj(blasts[0]).y(), fix(108)) << k.what;
            EXPECT_EQ(obj(blasts[0]).heading() >> 16, 180) << k.what;
            EXPECT_EQ(obj(blasts[0]).move_speed() >> 16, 9) << k.what;
            // Both registers name the explosion here. The vehicle's row leaves the scaled x offset
            // in D0 instead, so the two expectations cannot be shared.
            want.d[0] = blasts[0];
            want.a[1] = blasts[0];
        }
        EXPECT_TRUE(same_regs(r.regs, want)) << k.what;
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);
}

// ---- trail emitters and elements ----------------------------------------------------

TEST_F(DepthVehicles, EmitterStartsSeedTheListAndLeaveTheWorkBlockIndex) {
    // Slot 3 of group 6 gives a work block whose index is neither 0 nor the plain slot number: 32
    // slots of group 5 and 3 more make the 35 expected in D0.
    constexpr uint32_t E = obj_addr(6, 3);
    struct Case {
        uint32_t row, main;
    } cases[] = {{EMIT_START, VEHICLE_TRAIL_EMITTER_MAIN}, {EMIT_START_B, VEHICLE_TRAIL_EMITTER_B_MAIN}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        // The timer, the countdown and the list head come in with other values than the START
        // should leave, so a field it skipped would be noticed.
        put_obj(hm, 6, 3, GameObj{}.handler(k.row).parent(VEH).timer(0x0505).aux(0).move_rem_y(0));
        native_regs_t in;
        const RowResult r = run_fn(k.row, E, &in);
        ASSERT_TRUE(r.done()) << hex(k.row);
        const GameObj e = obj(E);
        EXPECT_EQ(e.handler(), k.main);
        EXPECT_EQ(sub(e), 1);
        EXPECT_EQ(e.aux(), 7);
        // -1 is the empty list. A START that left 0 here would make the first walk follow a link
        // to address 0, since only negative links end it.
        EXPECT_EQ(e.move_rem_y(), -1);
        EXPECT_EQ(e.param(), work_block(6, 3));
        native_regs_t want = returned_regs(StackCall{}, in);
        want.a[1] = ROM_PART_RECORD + 0x34;
        // The first START writes the index as a word and keeps the upper half of D0. The second
        // writes the whole long and leaves the address of the work block in D1.
        if (k.row == EMIT_START) {
            want.d[0] = (in.d[0] & 0xFFFF0000) | 35;
        } else {
            want.d[0] = 35;
            want.d[1] = work_block(6, 3);
        }
        EXPECT_TRUE(same_regs(r.regs, want)) << hex(k.row);
    }
}

TEST_F(DepthVehicles, AReleaseBringsAPuffOnlyBehindAnEarlierElementWhileTheVehicleEscapes) {
    // Slot 20 is well away from the first free slots, so the new element and its puff land in
    // slots 0 and 1 and cannot be mistaken for the old one.
    constexpr uint32_t OLD = obj_addr(9, 20);
    struct Case {
        const char* what;
        bool had_head;
        uint8_t vehicle_sub;
        bool puff;
        bool old_shown = false;  // the earlier element's START has run: it is drawn
    } cases[] = {
        {"first release while escaping", false, 5, false},
        {"later release while escaping", true, 5, true},
        {"later release while idle", true, 1, false},
        {"later release in recoil", true, 3, false},
        {"later release while escaping, the earlier one drawn", true, 5, true, true},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        fresh_lists();
        put_obj(hm, 5, 0, vehicle(k.vehicle_sub));
        // A countdown of 1 runs out this frame, so the emitter releases at once. It is then set
        // back to 7 for the next release.
        put_obj(hm, 5, 3, GameObj{}.handler(VEHICLE_TRAIL_EMITTER_MAIN).parent(VEH).timer_byte(1).aux(1).move_rem_y(k.had_head ? int32_t(OLD) : -1));
        if (k.had_head) {
            put_obj(hm, 9, 20,
                    GameObj{}.handler(VEHICLE_TRAIL_ELEMENT_MAIN).timer_byte(k.old_shown ? 0 : 1).frame(frame(11)).flip(0).colour(0).y(fix(50))
                        .move_rem_x(int32_t(EMT)).move_rem_y(-1));
        }
        native_regs_t in;
        const RowResult r = run_fn(VEHICLE_TRAIL_EMITTER_MAIN, EMT, &in);
        ASSERT_TRUE(r.done()) << k.what;
        const uint32_t e = obj_addr(9, 0), p = obj_addr(9, 1);
        EXPECT_EQ(obj(e).handler(), VEHICLE_TRAIL_ELEMENT_START) << k.what;
        EXPECT_EQ(obj(EMT).aux(), 7) << k.what;
        std::vector<uint32_t> want_chain{e};
        // The element is pushed first and the puff after it, so the puff becomes the head and the
        // list reads puff, element, old element.
        if (k.puff) {
            EXPECT_EQ(obj(p).handler(), PUFF_STATE_START) << k.what;
            EXPECT_EQ(obj(p).parent(), EMT) << k.what;
            EXPECT_EQ(sub(obj(p)), 1) << k.what;
            EXPECT_EQ(obj(e).move_rem_x(), int32_t(p)) << k.what;
            want_chain.insert(want_chain.begin(), p);
        } else {
            EXPECT_TRUE(obj_is_free(hm, 9, 1)) << k.what;
        }
        if (k.had_head) want_chain.push_back(OLD);
        EXPECT_EQ(chain(EMT), want_chain) << k.what;
        // move_rem_x is the link back, and the head's points to the emitter. An element can then
        // unlink itself by writing to whatever is before it, without treating the head as a
        // special case.
        EXPECT_EQ(obj(want_chain.front()).move_rem_x(), int32_t(EMT)) << k.what;
        if (k.had_head) {
            EXPECT_EQ(obj(OLD).move_rem_x(), int32_t(e)) << k.what;
        }
        // With nothing drawn (every part still waits for its START) A1 = the last spawned.
        native_regs_t want = returned_regs(StackCall{}, in);
        // The walk over the list comes after the release and ends on the link of -1, which stays
        // in D0, with A0 at the last record visited.
        want.d[0] = 0xFFFFFFFF;
        want.a[0] = want_chain.back();
        want.a[1] = want_chain.front();
        // One drawn sprite moves A1 on by 16 bytes. The element's y loses the half pixel of scroll
        // in the course of the drawing, so an element not drawn is not moved with the ground.
        if (k.old_shown) {
            EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{tile(11)}) << k.what;
            EXPECT_EQ(obj(OLD).y(), fix(50) - int32_t(SCROLL_Y)) << k.what;
            want.d[1] = in.d[1] & 0xFFFF0000;
            want.a[1] = SPRITE_FIRST + 16;
        }
        EXPECT_TRUE(same_regs(r.regs, want)) << k.what;
    }
    // Group 9 full: the element and its puff go to group 10.
    pool_all_free(hm);
    put_obj(hm, 5, 0, vehicle(5));
    put_obj(hm, 5, 3, GameObj{}.handler(VEHICLE_TRAIL_EMITTER_MAIN).parent(VEH).timer_byte(1).aux(1).move_rem_y(int32_t(OLD)));
    put_obj(hm, 9, 20, GameObj{}.handler(VEHICLE_TRAIL_ELEMENT_MAIN).timer_byte(1).move_rem_x(int32_t(EMT)).move_rem_y(-1));
    fill_group(9);
    native_regs_t in;
    ASSERT_TRUE(run_fn(VEHICLE_TRAIL_EMITTER_MAIN, EMT, &in).done());
    EXPECT_EQ(chain(EMT), (std::vector<uint32_t>{obj_addr(10, 1), obj_addr(10, 0), OLD}));
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), VEHICLE_TRAIL_ELEMENT_START);
    EXPECT_EQ(obj(obj_addr(10, 1)).handler(), PUFF_STATE_START);
    // Room for the element alone: it is pushed without its puff and A1 names it;
    // no room at all: nothing is pushed and A1 is the vehicle.
    for (const uint32_t room : {1u, 0u}) {
        // Group 9 is still full from above, so the number of slots left in group 10 is the whole
        // room for the release.
        fill_group(10, room);
        // The emitter and the old element are put back for each round, because the previous
        // release changed the head, the links and the countdown.
        put_obj(hm, 5, 3, GameObj{}.handler(VEHICLE_TRAIL_EMITTER_MAIN).parent(VEH).timer_byte(1).aux(1).move_rem_y(int32_t(OLD)));
        put_obj(hm, 9, 20, GameObj{}.handler(VEHICLE_TRAIL_ELEMENT_MAIN).timer_byte(1).move_rem_x(int32_t(EMT)).move_rem_y(-1));
        const RowResult r = run_fn(VEHICLE_TRAIL_EMITTER_MAIN, EMT, &in);
        ASSERT_TRUE(r.done()) << room;
        if (room) {
            EXPECT_EQ(chain(EMT), (std::vector<uint32_t>{obj_addr(10, 0), OLD}));
            EXPECT_EQ(obj(obj_addr(10, 0)).handler(), VEHICLE_TRAIL_ELEMENT_START);
            EXPECT_EQ(r.regs.a[1], obj_addr(10, 0));
        } else {
            EXPECT_EQ(chain(EMT), std::vector<uint32_t>{OLD});
            EXPECT_EQ(r.regs.a[1], VEH);
        }
        // The countdown starts again even when nothing could be spawned, so a failed release is
        // skipped and not tried again on the next frame.
        EXPECT_EQ(obj(EMT).aux(), 7) << room;
    }
}

TEST_F(DepthVehicles, ElementsTrailTheVehicleAreDrawnAfterTheirStartAndTheEmitterOutlivesThem) {
    // The vehicle's own state is left out, so it stands still and the test sets its sub-state by
    // hand. OBJ_DYING1 is left out too, so ended records stay in place for the checks at the end.
    const std::set<uint32_t> states{VEHICLE_TRAIL_EMITTER_MAIN, VEHICLE_TRAIL_ELEMENT_START, VEHICLE_TRAIL_ELEMENT_MAIN, PUFF_STATE_START, PUFF_MAIN};
    pool_all_free(hm);
    put_obj(hm, 5, 0, vehicle(1).pos_x(fix(150)).pos_y(fix(100)));
    put_obj(hm, 5, 3, GameObj{}.handler(EMIT_START).parent(VEH).flags(0));
    ASSERT_TRUE(run_fn(EMIT_START, EMT).done());

    // The START sets the countdown to 7, so six frames pass without a release and the seventh
    // brings the first element.
    for (int f = 0; f < 6; f++) EXPECT_TRUE(frame_of(states).empty());
    EXPECT_TRUE(live(9, VEHICLE_TRAIL_ELEMENT_START).empty());
    frame_of(states);
    ASSERT_EQ(live(9, VEHICLE_TRAIL_ELEMENT_START).size(), 1u);
    const uint32_t first = live(9, VEHICLE_TRAIL_ELEMENT_START)[0];
    EXPECT_EQ(obj(first).parent(), EMT);
    // Its START runs after the emitter's walk: not drawn in this frame either.
    EXPECT_TRUE(frame_of(states).empty());
    EXPECT_EQ(obj(first).handler(), VEHICLE_TRAIL_ELEMENT_MAIN);
    EXPECT_EQ(sub(obj(first)), 0);
    EXPECT_EQ(obj(first).x(), fix(150 + 14));
    // The emitter's group runs before the element's. The sprite is therefore drawn at the starting
    // x of 164, and the element's own turn then moves it to 162.
    EXPECT_EQ(frame_of(states), std::vector<uint16_t>{tile(4)});
    EXPECT_EQ(obj(first).x(), fix(150 + 14 - 2)) << "drawn, then drifted";
    EXPECT_EQ(obj(first).y(), fix(100 + 6) - int32_t(SCROLL_Y)) << "the emitter compensates y when drawing";

    // The vehicle escapes: the second release brings an element and a puff.
    put_obj(hm, 5, 0, obj(VEH).timer_byte(5));
    // Two frames have passed since the first release, so these five complete the seven of the
    // countdown and the last of them releases.
    for (int f = 0; f < 5; f++) frame_of(states);
    ASSERT_EQ(live(9, VEHICLE_TRAIL_ELEMENT_START).size(), 1u);
    const uint32_t second = live(9, VEHICLE_TRAIL_ELEMENT_START)[0];
    ASSERT_EQ(live(9, PUFF_STATE_START).size(), 1u);
    EXPECT_EQ(chain(EMT), (std::vector<uint32_t>{live(9, PUFF_STATE_START)[0], second, first}));

    // The vehicle is gone: no more releases; the emitter ends once its list is empty.
    put_obj(hm, 5, 0, obj(VEH).timer_byte(0));
    int frames = 0;
    // The limit of 40 is ample: an element lives for the 10 and 2 frames of its list and a puff
    // for 3. It stops the loop if the emitter does not end.
    for (; hm.ram32(EMT) == VEHICLE_TRAIL_EMITTER_MAIN && frames < 40; frames++) {
        frame_of(states);
        EXPECT_TRUE(live(9, VEHICLE_TRAIL_ELEMENT_START).empty());
    }
    EXPECT_EQ(hm.ram32(EMT), OBJ_DYING1);
    EXPECT_EQ(sub(obj(EMT)), 0);
    // The emitter may end only with an empty list. The elements link back to it and write to it
    // when they unlink themselves, so it has to outlive them.
    EXPECT_TRUE(chain(EMT).empty());
    EXPECT_EQ(obj(first).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(second).handler(), OBJ_DYING1);
}

TEST_F(DepthVehicles, TheEmitterDeclinesOnAListThatDoesNotEnd) {
    pool_all_free(hm);
    put_obj(hm, 5, 0, vehicle(5));
    put_obj(hm, 5, 3, GameObj{}.handler(VEHICLE_TRAIL_EMITTER_MAIN).parent(VEH).timer_byte(1).aux(1).move_rem_y(int32_t(obj_addr(9, 0))));
    // The element's link to the next one is its own address, so the walk does not reach a negative
    // link. Declining has to undo the release as well, because the countdown of 1 is due in the
    // same frame.
    put_obj(hm, 9, 0, GameObj{}.handler(VEHICLE_TRAIL_ELEMENT_MAIN).move_rem_x(int32_t(EMT)).move_rem_y(int32_t(obj_addr(9, 0))));
    EXPECT_TRUE(declined_clean(run_fn(VEHICLE_TRAIL_EMITTER_MAIN, EMT)));
}

TEST_F(DepthVehicles, AnElementStartsAtTheVehicleWithItsList) {
    pool_all_free(hm);
    put_obj(hm, 5, 0, vehicle(1).pos_x(fix(40)).pos_y(fix(-20)));
    // The element knows just its emitter; the vehicle's position is reached through the emitter's
    // parent, and A1 is left at the vehicle.
    put_obj(hm, 5, 3, GameObj{}.handler(VEHICLE_TRAIL_EMITTER_MAIN).parent(VEH));
    constexpr uint32_t EL = obj_addr(9, 4);
    put_obj(hm, 9, 4, GameObj{}.handler(VEHICLE_TRAIL_ELEMENT_START).parent(EMT).timer_byte(1).move_rem_x(int32_t(EMT)).move_rem_y(-1));
    native_regs_t in;
    const RowResult r = run_fn(VEHICLE_TRAIL_ELEMENT_START, EL, &in);
    ASSERT_TRUE(r.done());
    const GameObj e = obj(EL);
    EXPECT_EQ(e.handler(), VEHICLE_TRAIL_ELEMENT_MAIN);
    EXPECT_EQ(sub(e), 0) << "shown from now on";
    // The start is 14 pixels right of and 6 below the vehicle's script position: 40 + 14 = 54 and
    // -20 + 6 = -14.
    EXPECT_EQ(e.x(), fix(54));
    EXPECT_EQ(e.y(), fix(-14));
    EXPECT_EQ(e.behaviour(), VEHICLE_TRAIL_ELEMENT_LIST);
    EXPECT_EQ(e.behaviour_timer(), 10);
    EXPECT_EQ(e.frame(), frame(4));
    EXPECT_EQ(e.hp(), fix(1)) << "the parts' record";
    EXPECT_EQ(e.move_rem_x(), int32_t(EMT)) << "the list links stay";
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = (in.d[0] & 0xFFFF0000) | 0x0031;
    want.a[1] = VEH;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// Three elements behind the emitter, newest first, each on its list.
constexpr uint32_t EL[] = {obj_addr(9, 0), obj_addr(9, 1), obj_addr(9, 2)};

TEST_F(DepthVehicles, AnElementStepsItsListAndUnlinksItselfAtTheEnd) {
    constexpr uint32_t LOOPED = 0x0E7E00;  // one entry, then back to it
    put_behaviour(hm, LOOPED, {{5, 0x0044, frame(6), 0}}, 0);
    hm.poke_rom_bytes(VEHICLE_TRAIL_ELEMENT_LIST + 28, {0x5A});  // after the hold marker's offset word: not part of it
    // Ending is tried at the last, the middle and the first place in the list, since each has
    // different neighbours to join: no next element, one on both sides, and the emitter itself
    // before it.
    struct Case {
        const char* what;
        uint32_t index;  // the element stepped
        uint32_t cursor;
        uint16_t timer;
        bool ends;
        // At the end of the list A1 is the record before the one unlinked, whose forward link was
        // rewritten: EL[1] for the last element and the emitter for the head.
        uint32_t d0, a1;  // 0: as on entry
    } cases[] = {
        {"counting", 1, VEHICLE_TRAIL_ELEMENT_LIST, 3, false, 0, 0},
        {"next entry, attribute zero-extended", 1, VEHICLE_TRAIL_ELEMENT_LIST, 1, false, 0x00008123, VEHICLE_TRAIL_ELEMENT_LIST + 20},
        {"back offset from the offset word", 1, LOOPED, 1, false, 0x00000044, LOOPED + 8},
        {"held: the last of three", 2, VEHICLE_TRAIL_ELEMENT_LIST + 12, 1, true, 0xFFFF8000, EL[1]},
        {"held: the middle one", 1, VEHICLE_TRAIL_ELEMENT_LIST + 12, 1, true, 0xFFFF8000, EL[0]},
        {"held: the head", 0, VEHICLE_TRAIL_ELEMENT_LIST + 12, 1, true, 0xFFFF8000, EMT},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_obj(hm, 5, 3, GameObj{}.handler(VEHICLE_TRAIL_EMITTER_MAIN).parent(VEH).move_rem_y(int32_t(EL[0])));
        for (uint32_t i = 0; i < 3; i++)
            put_obj(hm, 9, i,
                    GameObj{}.handler(VEHICLE_TRAIL_ELEMENT_MAIN).parent(EMT).x(fix(80) + 0x1234).behaviour(VEHICLE_TRAIL_ELEMENT_LIST).behaviour_timer(2)
                        .move_rem_x(int32_t(i == 0 ? EMT : EL[i - 1])).move_rem_y(i == 2 ? -1 : int32_t(EL[i + 1])));
        const uint32_t at = EL[k.index];
        // Only the element under test gets the case's cursor and timer. The others are there so
        // that their links can be checked and are not run.
        put_obj(hm, 9, k.index, obj(at).behaviour(k.cursor).behaviour_timer(k.timer));
        native_regs_t in;
        const RowResult r = run_fn(VEHICLE_TRAIL_ELEMENT_MAIN, at, &in);
        ASSERT_TRUE(r.done()) << k.what;
        const GameObj e = obj(at);
        EXPECT_EQ(e.x(), fix(78) + 0x1234) << k.what << ": two pixels left, the fraction kept";
        EXPECT_EQ(e.handler(), k.ends ? OBJ_DYING1 : VEHICLE_TRAIL_ELEMENT_MAIN) << k.what;
        std::vector<uint32_t> rest{EL[0], EL[1], EL[2]};
        if (k.ends) rest.erase(rest.begin() + k.index);
        EXPECT_EQ(chain(EMT), rest) << k.what;
        // The links back are checked as well as the chain itself, which only follows the links
        // forward. A wrong back link would otherwise stay hidden until the next element unlinked
        // itself.
        for (size_t i = 0; i < rest.size(); i++)
            EXPECT_EQ(obj(rest[i]).move_rem_x(), int32_t(i == 0 ? EMT : rest[i - 1])) << k.what;
        native_regs_t want = returned_regs(StackCall{}, in);
        if (k.d0) want.d[0] = k.d0;
        if (k.a1) want.a[1] = k.a1;
        EXPECT_TRUE(same_regs(r.regs, want)) << k.what;
    }
}

TEST_F(DepthVehicles, TheDriftingElementFollowsTheVehiclesScaledHeightUntilItIsGone) {
    constexpr uint32_t EB = obj_addr(9, 7);
    // The attached byte decides whether the vehicle is looked at. While following, y is the
    // vehicle's script y plus 7 pixels at its scale: 67 at full size, and at zoom 3 7 * 0.989 =
    // 6.92, so 66. Once the vehicle's sub-state is 0 the element lets go, keeps its y of 33, and
    // does not look again.
    struct Case {
        const char* what;
        uint8_t attached, vehicle_sub, zoom;
        uint16_t timer;
        int32_t y_after;
        uint8_t attached_after;
        uint32_t d0_low, d1, a1;  // d0_low 0: D0 is the drift; d1, a1 0: as on entry
    } cases[] = {
        {"following at zoom 3", 1, 1, 3, 3, fix(60 + 6), 1, 0, 7, VEH},
        {"following at full size", 1, 5, 0, 3, fix(60 + 7), 1, 0, 7, VEH},
        {"its vehicle gone", 1, 0, 0, 3, fix(33), 0, 0, 0, VEH},
        {"left behind", 0, 1, 0, 3, fix(33), 0, 0, 0, 0},
        {"following, next entry", 1, 1, 0, 1, fix(60 + 7), 1, 0x8123, 7, VEHICLE_TRAIL_ELEMENT_LIST + 20},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_obj(hm, 5, 0, vehicle(k.vehicle_sub, k.zoom).pos_y(fix(60)));
        put_obj(hm, 5, 3, GameObj{}.handler(VEHICLE_TRAIL_EMITTER_MAIN).parent(VEH).move_rem_y(int32_t(EB)));
        put_obj(hm, 9, 7,
                GameObj{}.handler(ELEM_B).parent(EMT).x(fix(90)).y(fix(33)).param(0x00024000).player_index(k.attached)
                    .behaviour(VEHICLE_TRAIL_ELEMENT_LIST).behaviour_timer(k.timer).move_rem_x(int32_t(EMT)).move_rem_y(-1));
        native_regs_t in;
        const RowResult r = run_fn(ELEM_B, EB, &in);
        ASSERT_TRUE(r.done()) << k.what;
        const GameObj e = obj(EB);
        EXPECT_EQ(e.x(), fix(90) - 0x00024000) << k.what;
        EXPECT_EQ(e.y(), k.y_after) << k.what;
        EXPECT_EQ(e.player_index(), k.attached_after) << k.what;
        native_regs_t want = returned_regs(StackCall{}, in);
        // D0 holds the drift unless the list moved to its next entry. The attribute then replaces
        // the low word and the drift's upper half stays, giving 0x00028123.
        want.d[0] = k.d0_low ? (0x00020000 | k.d0_low) : 0x00024000;
        if (k.d1) want.d[1] = k.d1;
        if (k.a1) want.a[1] = k.a1;
        EXPECT_TRUE(same_regs(r.regs, want)) << k.what;
    }

    // At the end of its list it unlinks itself like the other elements.
    put_obj(hm, 9, 7, obj(EB).behaviour(VEHICLE_TRAIL_ELEMENT_LIST + 12).behaviour_timer(1));
    ASSERT_TRUE(run_fn(ELEM_B, EB).done());
    EXPECT_EQ(obj(EB).handler(), OBJ_DYING1);
    EXPECT_TRUE(chain(EMT).empty());
}

// ---- drawing companion --------------------------------------------------------------

TEST_F(DepthVehicles, TheCompanionDrawsTheVehicleThenItsRiderThenItselfAndEndsWithTheVehicle) {
    constexpr uint32_t DR = obj_addr(5, 2);
    // The companion reaches the vehicle in two steps: its parent is the rider, and the rider's
    // param is the vehicle. The three have different frames, so the order of the tiles gives the
    // order of drawing.
    const auto build = [&](uint8_t vehicle_sub) {
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 5, 0, vehicle(vehicle_sub).pos_x(fix(30)).pos_y(fix(40)).x(fix(31)).frame(frame(8)));
        put_obj(hm, 5, 1, GameObj{}.param(VEH).frame(frame(9)).x(fix(20)).y(fix(20)));
        // With its timer at 1 the companion's list steps in this very frame, so its own sprite
        // must show frame(2) and flip 0x12 and not the frame(10) and flip 0x40 it came with.
        put_obj(hm, 5, 2,
                GameObj{}.handler(DRAWER).parent(RIDER).frame(frame(10)).flip(0x40).colour(0).behaviour(ROM_VEHICLE_IDLE_LIST).behaviour_timer(1));
    };
    build(3);
    native_regs_t in;
    RowResult r = run_fn(DRAWER, DR, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{tile(8), tile(9), tile(2)}))
        << "vehicle, rider, then itself with the frame its list stepped to";
    EXPECT_EQ(obj(DR).x(), fix(47));
    EXPECT_EQ(obj(DR).y(), fix(47));
    EXPECT_EQ(obj(DR).behaviour(), ROM_VEHICLE_IDLE_LIST + 12);
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = 47u << 16 | 0x1205;  // the step's flip 0x12 over attribute 5
    want.d[1] = (in.d[1] & 0xFFFF0000) | 0x1200;
    // Three sprites of 16 bytes each were written, so A1 ends 48 bytes on.
    want.a[1] = SPRITE_FIRST + 48;
    EXPECT_TRUE(same_regs(r.regs, want));

    build(0);
    r = run_fn(DRAWER, DR, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(DR).handler(), OBJ_DYING1);
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
    want = returned_regs(StackCall{}, in);
    // With the vehicle gone the companion ends before drawing anything, the rider included, and A1
    // is still the rider it went through to read the vehicle's sub-state.
    want.a[1] = RIDER;
    EXPECT_TRUE(same_regs(r.regs, want));

    // A rider with a broken grid frame: nothing of the frame stays, the vehicle's sprite included.
    constexpr uint32_t BROKEN = 0x0F0F00;
    hm.poke_rom32(BROKEN, 0x00000003);
    build(1);
    put_obj(hm, 5, 1, obj(RIDER).frame(BROKEN));
    // The vehicle is drawn before the rider's frame is read, so its sprite has already been
    // written when the frame proves unusable and has to be taken back.
    EXPECT_TRUE(declined_clean(run_fn(DRAWER, DR)));
}

// ---- the table ---------------------------------------------------------------------

TEST(DepthVehicleRows, ElevenRegisterRowsOfStageEnemiesOne) {
    const tq_native_table_t* t = tq_native_program_table();
    // If the table could not be built, the message gives the reason, and the test stops here
    // because the lookups below need the table.
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    for (const uint32_t a : {START128, START130, DEPTH_VEHICLE_MAIN, MOVER, EMIT_START, VEHICLE_TRAIL_EMITTER_MAIN, EMIT_START_B, VEHICLE_TRAIL_ELEMENT_START, VEHICLE_TRAIL_ELEMENT_MAIN,
                             ELEM_B, DRAWER}) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        // The subsystem numbers are kept in a second array parallel to the rows, so the position
        // of the row found is also the index here.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 7u) << hex(a);
        // The first two characters of the formatted address are cut off because the description
        // supplies its own prefix.
        EXPECT_EQ(std::string(it->desc), "Fn 0x" + hex(a).substr(2) + " auto");
    }
}

}  // namespace

// The register-form turret walkers, the type-131 walker's overlay and exhaust
// emitter with its puffs, and the unscaled parts, each called through its row
// on fabricated records, scripts, direction sets and a depth scale table whose
// scales differ by zoom byte.
#include <algorithm>
#include <string>
#include <vector>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/fn_0E2EAC.h"
#include "game/enemies/stage_enemies_1/fn_0E405C.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_1/register_walkers.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

// Rows.
constexpr uint32_t W131_START = 0x0E405C, W133_START = 0x0E48B8,
                   W4560 = 0x0E4560, W2EAC = 0x0E2EAC;
// Rows whose offsets follow the walker's zoom. Their targets lie 17 right and 23 below the walker
// for the overlay, and 14 right and 22 below for a puff, each multiplied by the walker's scale.
constexpr uint32_t OVERLAY_START = 0x0E4310, EMITTER_START = 0x0E437E,
                   PUFF_START = 0x0E4440;
// The unscaled counterparts of the overlay and emitter. The puff rows of this set come from the
// header, so a test mixes both sources of names.
constexpr uint32_t FLAT_OVERLAY_START = 0x0E33A4, FLAT_EMITTER_START = 0x0E343C;
// ROM they read.
constexpr uint32_t SCRIPT = 0x0E429E;
// Fabricated ROM, laid out so nothing overlaps: 32 frame records of 8 bytes end before 0x0E0100,
// the grid frame sits at 0x0E0300, and the 16 direction animations take 0x20 bytes each from
// 0x0E0400 up to 0x0E0600. The tests put further blocks at 0x0E0380, 0x0E0F00 and 0x0E0F40, so
// keep those free as well.
constexpr uint32_t FRAMES = 0x0E0000, ANIM_AREA = 0x0E0400, GRID = 0x0E0300;
// Frame and tile share an index, so a tile number read back from the sprite list tells which frame
// was drawn: frame(20) shows as tile 0x114.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x100 + i); }
// Direction animations by 45-degree sector, set A from 0, set B from 8.
constexpr uint32_t anim(uint32_t set, uint32_t k) { return ANIM_AREA + 0x20 * (8 * set + k); }
// Each direction has its own attribute word, which the start rows leave in D0. Sector 2 gives 0x32
// in set A and 0x42 in set B, so a walker that took the wrong set or sector is seen at once.
constexpr uint16_t anim_attr(uint32_t set, uint32_t k) { return uint16_t(0x30 + 0x10 * set + k); }

// The walker under test sits in slot 2 of group 5. Its work block is looked up with the same pair,
// so a change here must also be made in the work_block(5, 2) calls.
constexpr uint32_t WALK = obj_addr(5, 2);
// The flag bit the walkers test before they aim, turn or start a shot. A count-down that is
// already running does not depend on it.
constexpr uint8_t MAY_AIM = 0x20;
// Zoom byte 0 is scale 1.0, 1 is 2.0 and 2 is 3.0; every other byte a fraction.
constexpr uint32_t SCALE[] = {0x00010000, 0x00020000, 0x00030000};

// Builds one fabricated ROM and offers a ready walker record. Tests either call a single row with
// run_fn and compare registers, or run whole passes with frame_of to see how walker, overlay,
// emitter and puffs depend on their order.
class RegWalkers : public GroundTest {
protected:
    RegWalkers() {
        for (uint32_t i = 0; i < 32; i++) put_tile_frame(hm, frame(i), tile(i));
        put_grid_frame(hm, GRID, 3, 2, 0x200);
        // The same value at all 32 entries keeps the result independent of which entry a walker
        // picks.
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(200); });
        rom_depth_scale(hm);
        // Must follow rom_depth_scale, whose first three entries are replaced here. Whole-number
        // scales keep expected offsets exact: 17 pixels become 17, 34 and 51.
        for (uint32_t z = 0; z < 3; z++) hm.poke_rom32(ROM_DEPTH_SCALE + 4 * z, SCALE[z]);
        put_mover(hm, WALKER_RECORD, {.hp = 4, .turn = 0x00050000, .fire_bias = 100, .fire_delay = 0x0902});
        put_mover(hm, ROM_PART_RECORD, {.hp = 1});
        // One word per degree, holding a byte offset into a table of longs: 90 degrees gives 4 *
        // (90 / 45) = 8, the third pointer. When no animation starts, this 8 is what the start
        // rows leave in the low word of D0.
        rom_words(hm, ROM_ANIM_DIR_OFFS, 360, [](uint32_t d) { return uint16_t(4 * (d / 45)); });
        for (uint32_t set = 0; set < 2; set++)
            for (uint32_t k = 0; k < 8; k++) {
                // Set A fills the first table with frames 0 to 7 and set B the second with frames
                // 8 to 15, so the two sets never share a frame or an attribute.
                hm.poke_rom32((set ? WALKER_ANIMS_B : WALKER_ANIMS_A) + 4 * k, anim(set, k));
                put_behaviour(hm, anim(set, k), {{6, anim_attr(set, k), frame(set * 8 + k), 0}}, 0);
            }
        // A wait far longer than any test runs: the script neither moves a walker nor reaches its
        // next instruction unless a test swaps it.
        put_script(hm, SCRIPT, {{OP_WAIT, frames_operand(4000)}});
        put_behaviour(hm, OVERLAY_BEHAVIOUR, {{4, 0x0021, frame(20), 0}}, 0);
        // Two entries of two frames give a puff a life of four frames. The differing attributes
        // 0x22 and 0x23 show in D0 which entry was loaded.
        put_behaviour(hm, PUFF_BEHAVIOUR, {{2, 0x0022, frame(21), 0}, {2, 0x0023, frame(22), 0}});
    }

    // A walking walker at (200, 100), gun at 90 degrees, waiting on its script.
    GameObj walker(uint32_t handler, uint8_t zoom = 0, uint8_t flags = OBJ_OFFSCREEN_CHECK | MAY_AIM) const {
        // The values are chosen to be told apart. The current colour 0x35 differs from the base
        // 0x1C, so a restored colour shows; zoom_x 0x5A makes the zoom word 0x005A, 0x015A or
        // 0x025A, so a copied word shows too. The script position and the shown position start
        // equal; a test that needs to separate them overrides one.
        return GameObj{}
            .handler(handler)
            .timer_byte(1)
            .flags(flags)
            .parent(90u << 16)
            .param(work_block(5, 2))
            .pos_x(fix(200))
            .pos_y(fix(100))
            .x(fix(200))
            .y(fix(100))
            .zoom_y(zoom)
            .zoom_x(0x5A)
            .hp(fix(4))
            .frame(frame(2))
            .flip(0x40)
            .behaviour(anim(1, 2))
            .behaviour_timer(5)
            .move_op(OP_WAIT)
            .move_count(4000)
            .heading(int32_t(180u << 16))
            .move_speed(0x00070000)
            .speed(0)       // aim angle
            .aux(0)         // no shot pending
            .fire_point(0)  // as its behaviour entry leaves it
            .hit_by(0)      // not hit: no flash
            .base_colour(0x1C)
            .colour(0x35);
    }

    // One pass of the object loop over records in the given states; a record
    // spawned during the pass first runs on the next one.
    std::vector<uint16_t> frame_of(const std::set<uint32_t>& states) {
        // Sprites and hazards are rebuilt in each pass, so the returned tiles belong to this pass
        // alone.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_HAZARDS, {});
        // The occupied slots are collected before anything runs. Running them while scanning would
        // let a puff spawned in group 9 execute in the pass that created it.
        std::vector<uint32_t> running;
        // Groups and slots go in ascending order, so the walker (5, 2) runs before its emitter (5,
        // 4), and both before the puffs in group 9. The frame counts in the puff test rest on this
        // order.
        for (uint32_t g = 0; g < tq_test::OBJ_GROUPS; g++)
            for (uint32_t s = 0; s < tq_test::OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s)) running.push_back(obj_addr(g, s));
        for (const uint32_t a : running) {
            // The handler is read at the record's turn, not when the list was built, so a record
            // changed earlier in the pass is judged by its new state. States left out of the set,
            // such as OBJ_DYING1, stay in place for the test to inspect.
            if (!states.count(hm.ram32(a))) continue;
            EXPECT_TRUE(run_fn(hm.ram32(a), a).done()) << hex(hm.ram32(a)) << " at " << hex(a);
        }
        return tiles_from(SPRITE_FIRST);
    }
    // Looks for the record on the hazard list, whose content is left from the last row that ran;
    // callers empty the list first.
    bool registered(uint32_t a) const {
        const std::vector<uint32_t> l = coll_list(hm, COLL_HAZARDS);
        return std::find(l.begin(), l.end(), a) != l.end();
    }
};

// The draw image of a one-tile frame (attribute 5) drawn at x 200 with flip 0x41 and colour 0x1C.
constexpr uint32_t DRAWN_D0 = 200u << 16 | 0x411C;

// ---- starts ----------------------------------------------------------------------

TEST_F(RegWalkers, StartsFaceNinetyDegreesWithTheirOwnSetAndTheType131WalkerBringsItsParts) {
    // A stale pointer that has to survive when the table entry is 0, which shows that the start
    // skips the animation instead of writing a null one.
    constexpr uint32_t OLD_BEH = 0x000ABC00;
    struct Case {
        const char* what;
        uint32_t row, set, main;
        uint32_t free_slots;  // in groups 5-6
        bool overlay, emitter;
        bool no_anim = false;  // the 90-degree entry of the set is 0: nothing is started
    } cases[] = {
        {"131", W131_START, 0, WALKER_131_MAIN, 64, true, true},
        {"131, room for the overlay only", W131_START, 0, WALKER_131_MAIN, 1, true, false},
        {"133", W133_START, 1, WALKER_133_MAIN, 64, false, false},
        {"131 without a 90-degree animation", W131_START, 0, WALKER_131_MAIN, 64, true, true, true},
        {"133 without a 90-degree animation", W133_START, 1, WALKER_133_MAIN, 64, false, false, true},
    };
    for (const Case& k : cases) {
        // The cases share one machine, so the pool and the records of both groups are reset each
        // time; a part left over from the previous case would be counted by live().
        pool_all_free(hm);
        for (uint32_t s = 0; s < 32; s++) {
            put_obj(hm, 5, s, GameObj{});
            put_obj(hm, 6, s, GameObj{});
        }
        // The free slots are split over the two groups: 64 means 32 in each, 1 means one in group
        // 5 and none in group 6. With one slot the overlay gets it and the emitter goes without.
        fill_group(5, k.free_slots > 32 ? 32 : k.free_slots);
        fill_group(6, k.free_slots > 32 ? k.free_slots - 32 : 0);
        // Done after the filling, so the walker's own slot counts as taken and no part can be
        // spawned over it.
        obj_set_free(hm, 5, 2, false);
        put_obj(hm, 5, 2, GameObj{}.handler(k.row).timer_byte(0).parent(0x00123456).flags(0).behaviour(OLD_BEH));
        // A marker that proves the key is written in both outcomes: the animation's address when
        // one starts, 0 when none does.
        hm.put32(work_block(5, 2) + ANIM_KEY, 0xDEADBEEF);
        const uint32_t at90 = (k.set ? WALKER_ANIMS_B : WALKER_ANIMS_A) + 4 * 2;
        if (k.no_anim) hm.poke_rom32(at90, 0);
        native_regs_t in;
        const RowResult r = run_fn(k.row, WALK, &in);
        // The real pointer goes back before the assertions, since later cases use the same table.
        hm.poke_rom32(at90, anim(k.set, 2));
        ASSERT_TRUE(r.done()) << k.what;
        const GameObj w = obj(WALK);
        EXPECT_EQ(w.handler(), k.main) << k.what;
        EXPECT_EQ(sub(w), 1) << k.what;
        // The gun angle is 16.16 fixed point in the parent field: 90 is 0x5A, so the long reads
        // 0x005A0000.
        EXPECT_EQ(w.parent(), 0x005A0000u) << k.what << ": the gun angle replaces the parent";
        EXPECT_EQ(w.speed(), 90) << k.what << ": the aim angle";
        EXPECT_EQ(w.script(), SCRIPT) << k.what;
        EXPECT_EQ(w.behaviour(), k.no_anim ? OLD_BEH : anim(k.set, 2)) << k.what;
        EXPECT_EQ(hm.ram32(work_block(5, 2) + ANIM_KEY), k.no_anim ? 0 : anim(k.set, 2)) << k.what;
        const std::vector<uint32_t> overlays = live(5, OVERLAY_START), emitters = live(5, EMITTER_START);
        EXPECT_EQ(overlays.size(), k.overlay ? 1u : 0u) << k.what;
        EXPECT_EQ(emitters.size(), k.emitter ? 1u : 0u) << k.what;
        for (const uint32_t p : overlays) EXPECT_EQ(obj(p).parent(), WALK);
        for (const uint32_t p : emitters) EXPECT_EQ(obj(p).parent(), WALK);

        native_regs_t want = returned_regs(StackCall{}, in);
        // Only the low word of D0 is overwritten by the animation start, so the high word still
        // shows the last spawn: the emitter's address when it got a slot, 0xFFFF from the failure
        // value -1 when it did not. The type-133 start spawns no parts and leaves 0 there.
        const uint32_t high = k.row == W133_START ? 0 : k.emitter ? emitters[0] & 0xFFFF0000 : 0xFFFF0000;
        // With no animation started the low word is the direction table's word for 90 degrees.
        want.d[0] = high | (k.no_anim ? 8 : anim_attr(k.set, 2));
        // A1 stops 8 bytes into the entry it loaded, past the frame count, the attribute and the
        // frame pointer. With a null entry it stays 0.
        want.a[1] = k.no_anim ? 0 : anim(k.set, 2) + 8;
        EXPECT_TRUE(same_regs(r.regs, want)) << k.what;
    }

    // No room for the overlay: the walker never shows.
    pool_all_free(hm);
    // Neither group has a free slot now. The failed overlay spawn ends the walker at once, and its
    // -1 remains in the whole of D0 because no animation start follows.
    fill_group(5);
    fill_group(6);
    put_obj(hm, 5, 2, GameObj{}.handler(W131_START).timer_byte(0).flags(0));
    native_regs_t in;
    const RowResult r = run_fn(W131_START, WALK, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(WALK).handler(), OBJ_DYING1);
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = 0xFFFFFFFF;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// ---- the walkers' frame ----------------------------------------------------------

TEST_F(RegWalkers, ZoomGatesRegistrationOfTwoWalkersAndOnlyTwoDrawThemselves) {
    // The cases separate two independent decisions. Zoom byte 1 stops the registration of types
    // 131 and 133 but not of the other two rows; drawing depends on the row alone, as the walkers
    // that do not draw are left to their overlay.
    struct Case {
        uint32_t row;
        uint8_t zoom;
        bool registers, draws;
    } cases[] = {
        {WALKER_131_MAIN, 0, true, false}, {WALKER_131_MAIN, 1, false, false}, {WALKER_133_MAIN, 0, true, true},  {WALKER_133_MAIN, 1, false, true},
        {W4560, 1, true, true}, {W2EAC, 1, true, false}, {W2EAC, 0, true, false},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 5, 2, walker(k.row, k.zoom));
        hm.put32(work_block(5, 2) + ANIM_KEY, 0);
        native_regs_t in;
        const RowResult r = run_fn(k.row, WALK, &in);
        ASSERT_TRUE(r.done()) << hex(k.row) << " zoom " << int(k.zoom);
        EXPECT_EQ(registered(WALK), k.registers) << hex(k.row) << " zoom " << int(k.zoom);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), k.draws ? 1u : 0u) << hex(k.row);
        // The gun starts at 90 degrees, so any other value in the high word means it turned, which
        // happens whether or not the walker was registered.
        EXPECT_NE(uint16_t(obj(WALK).parent() >> 16), 90) << hex(k.row) << ": a zoomed walker still aims";
        EXPECT_EQ(r.regs.a[0], WALK);
        if (k.draws) {
            // The gun turned into sector 1, whose animation brought flip 0x41.
            EXPECT_EQ(r.regs.d[0], DRAWN_D0) << hex(k.row);
            // The flip goes into the low word of D1 alone, and the high word passes through from
            // entry. One drawn tile takes 16 bytes, hence the sprite pointer in A1 below.
            EXPECT_EQ(r.regs.d[1], (in.d[1] & 0xFFFF0000) | 0x4100) << hex(k.row);
            EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16) << hex(k.row);
        } else if (k.registers) {
            // With nothing drawn after it, the registration is the last step to set A1, which is
            // left at the end of the list. The type-131 walker at zoom 1 neither draws nor
            // registers, so its A1 is not checked.
            EXPECT_EQ(r.regs.a[1], hm.ram32(COLL_HAZARDS.end_ptr)) << hex(k.row);
        }
    }
}

// Two runs for each row: the first has no shot pending and must leave gun and aim angle alone; the
// second enters with a count of 1, which reaches 0 in that frame, spawns one burst and moves the
// walker to sub-state 2.
TEST_F(RegWalkers, WithoutTheScriptsAimBitNothingIsAimedTurnedOrFiredButACountDownRunsOn) {
    for (const uint32_t row : {WALKER_131_MAIN, WALKER_133_MAIN, W4560, W2EAC}) {
        pool_all_free(hm);
        put_obj(hm, 5, 2, walker(row, 0, OBJ_OFFSCREEN_CHECK).speed(33));
        ASSERT_TRUE(run_fn(row, WALK).done()) << hex(row);
        EXPECT_EQ(obj(WALK).parent(), 90u << 16) << hex(row);
        EXPECT_EQ(obj(WALK).speed(), 33) << hex(row) << ": the aim angle stays";
        EXPECT_TRUE(live(9, WALKER_BURST).empty());

        put_obj(hm, 5, 2, walker(row, 0, OBJ_OFFSCREEN_CHECK).aux(1));
        ASSERT_TRUE(run_fn(row, WALK).done()) << hex(row);
        EXPECT_EQ(obj(WALK).aux(), 0) << hex(row);
        EXPECT_EQ(live(9, WALKER_BURST).size(), 1u) << hex(row) << ": the running count-down fires";
        EXPECT_EQ(sub(obj(WALK)), 2) << hex(row);
    }
}

// The shown position comes from pos_x: the record holds x 200 but pos_x 150, and 150 has to win
// despite a horizontal scroll of 3. In y the scroll is subtracted, 100 - (-1.5) = 101.5, and
// stored in both fields. At 400 the walker is off screen and must end without either kind of
// explosion and without registering.
TEST_F(RegWalkers, AWalkerShowsItsScriptPositionAndEndsQuietlyOffScreen) {
    // Walking, it leaves x to its script and keeps to the ground in y.
    constexpr int32_t SX = 0x00030000, SY = -0x00018000;
    hm.put32(RAM_SCROLL_VEL, uint32_t(SX));
    hm.put32(RAM_SCROLL_VEL_Y, uint32_t(SY));
    for (const uint32_t row : {WALKER_131_MAIN, WALKER_133_MAIN, W4560, W2EAC})
        for (const int16_t x : {150, 400}) {
            SCOPED_TRACE(hex(row) + " at " + std::to_string(x));
            pool_all_free(hm);
            put_coll_list(hm, COLL_HAZARDS, {});
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            // Without the aim bit: no turn restarts its animation.
            put_obj(hm, 5, 2, walker(row, 0, OBJ_OFFSCREEN_CHECK).pos_x(fix(x)));
            native_regs_t in;
            const RowResult r = run_fn(row, WALK, &in);
            ASSERT_TRUE(r.done());
            const GameObj w = obj(WALK);
            if (x == 400) {
                EXPECT_EQ(w.handler(), OBJ_DYING1);
                EXPECT_EQ(sub(w), 0);
                EXPECT_FALSE(registered(WALK));
                EXPECT_TRUE(live(3, EXPL_STATE_SMALL_BURST).empty() && live(3, EXPL_STATE_SMALL_BURST_ZOOMED).empty());
                continue;
            }
            EXPECT_EQ(w.handler(), row);
            EXPECT_EQ(w.behaviour_timer(), 4) << "its animation stepped";
            EXPECT_EQ(w.x(), fix(150));
            EXPECT_EQ(w.y(), fix(100) - SY);
            EXPECT_EQ(w.pos_y(), fix(100) - SY);
            EXPECT_EQ(w.colour(), 0x1C) << "unhit: its base colour";
            EXPECT_TRUE(registered(WALK));
            // D0, D1 and A1 are the results; every other register comes back as it went in.
            native_regs_t want = returned_regs(StackCall{}, in);
            want.d[0] = r.regs.d[0];
            want.d[1] = r.regs.d[1];
            want.a[1] = r.regs.a[1];
            EXPECT_TRUE(same_regs(r.regs, want));
        }
}

// The blast lies 16 pixels right and below. These walkers have zoom byte 2, scale 3.0, so the rows
// that follow the zoom place it at 48, that is (248, 148), while the others stay at (216, 116).
TEST_F(RegWalkers, ExplosionsFollowTheZoomForTheFormationWalkersOnly) {
    struct Case {
        uint32_t row, blast;
        int32_t offset;
        bool cleared = false;  // hit points left, the clear-all flag set: the blast without points
    } cases[] = {{WALKER_131_MAIN, EXPL_STATE_SMALL_BURST_ZOOMED, 48},      {WALKER_133_MAIN, EXPL_STATE_SMALL_BURST_ZOOMED, 48},       {W4560, EXPL_STATE_SMALL_BURST, 16},
                 {W2EAC, EXPL_STATE_SMALL_BURST, 16},      {WALKER_131_MAIN, EXPL_STATE_SMALL_BURST_ZOOMED, 48, true}, {W2EAC, EXPL_STATE_SMALL_BURST, 16, true}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        hm.put8(RAM_GAME_FLAGS, k.cleared ? GAME_FLAG_CLEAR_ALL : 0);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        // There are two ways to die here. With 0 hit points and the hit credited to player 0, the
        // 300 points are paid; with 3 hit points left, the clear-all flag kills the walker and the
        // score stays 0.
        put_obj(hm, 5, 2, walker(k.row, 2).hp(k.cleared ? fix(3) : 0).hit_by(2).hit_partner(PLAYER_RECS[0]));
        ASSERT_TRUE(run_fn(k.row, WALK).done()) << hex(k.row);
        EXPECT_EQ(score(0), k.cleared ? 0u : 300u) << hex(k.row);
        EXPECT_EQ(sub(obj(WALK)), 0);
        EXPECT_EQ(obj(WALK).handler(), OBJ_DYING1);
        const std::vector<uint32_t> blasts = live(3, k.blast);
        ASSERT_EQ(blasts.size(), 1u) << hex(k.row);
        const GameObj b = obj(blasts[0]);
        EXPECT_EQ(b.x(), fix(200 + k.offset)) << hex(k.row);
        EXPECT_EQ(b.y(), fix(100 + k.offset)) << hex(k.row);
        // The blast takes over the walker's heading of 180 and its speed of 7.
        EXPECT_EQ(b.heading() >> 16, 180);
        EXPECT_EQ(b.move_speed() >> 16, 7);
        if (k.blast == EXPL_STATE_SMALL_BURST_ZOOMED) { EXPECT_EQ(hm.ram16(blasts[0] + 16), 0x025A) << "the walker's zoom word"; }
    }
    hm.put8(RAM_GAME_FLAGS, 0);
}

// The vortex comes before the hit points: a walker at 0 caught pays only the scoring player,
// and leaves no explosion; under the clear-all flag it starts dying instead of being pulled in.
TEST_F(RegWalkers, TheVortexCatchesEachWalkerBeforeItsHitPoints) {
    // The points tell which check came first. The hit belongs to player 0, who would receive 300
    // if the hit points were tested first, as in the explosion test. Here player 0 stays at 0 and
    // the 300 go to player 1.
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    for (const uint32_t row : {WALKER_131_MAIN, WALKER_133_MAIN, W4560, W2EAC}) {
        for (const bool cleared : {false, true}) {
            SCOPED_TRACE(testing::Message() << hex(row) << (cleared ? " cleared" : ""));
            pool_all_free(hm);
            hm.put8(RAM_GAME_FLAGS, cleared ? GAME_FLAG_CLEAR_ALL : 0);
            put_player(hm, 0, PlayerRec{}.lives(2).score(0));
            put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
            put_obj(hm, 5, 2, walker(row).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
            ASSERT_TRUE(run_fn(row, WALK).done());
            EXPECT_EQ(score(0), 0u);
            EXPECT_EQ(score(1), 300u);
            EXPECT_EQ(sub(obj(WALK)), 0);
            EXPECT_EQ(obj(WALK).colour(), 0x1C);
            EXPECT_TRUE(live(3, EXPL_STATE_SMALL_BURST_ZOOMED).empty() && live(3, EXPL_STATE_SMALL_BURST).empty());
            if (cleared) {
                EXPECT_EQ(obj(WALK).handler(), OBJ_DYING1);
            } else {
                // Either vortex state is accepted, so the test does not depend on how far the pull
                // has come after one frame.
                EXPECT_TRUE(obj(WALK).handler() == COLL_STATE_VORTEX || obj(WALK).handler() == COLL_STATE_VORTEX_END);
            }
        }
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);
}

TEST_F(RegWalkers, TheType131DecoderStopsOnABadOpcodeWhereTheOthersDecline) {
    // Two scripts the decoder cannot finish: one holds an opcode the decoder has no case for, the
    // other never leaves the decoding loop. They differ in outcome for the type-131 walker, which
    // stops on the first but declines the second.
    constexpr uint32_t BAD = 0x0E0F00, LOOP = 0x0E0F40;
    hm.poke_rom16(BAD, 29);
    // Op 17 jumping back over op 16, which sets its count again: no motion is ever reached.
    put_script(hm, LOOP, {{16, 0x00020000}, {17, 12}});
    // Each frame runs the decoded motion while the opcode byte is non-zero.
    put_obj(hm, 5, 2, walker(WALKER_131_MAIN));
    // The control run: with a wait in progress, one frame takes its count from 4000 to 3999.
    ASSERT_TRUE(run_fn(WALKER_131_MAIN, WALK).done());
    EXPECT_EQ(obj(WALK).move_count(), 3999);
    // OBJ_STEP_DONE makes the walker fetch its next instruction in this frame, and that is how the
    // bad opcode is reached. The opcode is stored and the flag cleared, so the following frame
    // does not decode again.
    put_obj(hm, 5, 2, walker(WALKER_131_MAIN).script(BAD).flags(OBJ_STEP_DONE | MAY_AIM).move_op(0));
    ASSERT_TRUE(run_fn(WALKER_131_MAIN, WALK).done());
    const GameObj w = obj(WALK);
    EXPECT_EQ(w.move_op(), 29);
    EXPECT_EQ(w.script(), BAD) << "the cursor stays on the instruction";
    EXPECT_EQ(w.flags() & OBJ_STEP_DONE, 0);
    ASSERT_TRUE(run_fn(WALKER_131_MAIN, WALK).done()) << "nor does the next frame decline";

    for (const uint32_t row : {WALKER_133_MAIN, W4560, W2EAC}) {
        put_obj(hm, 5, 2, walker(row).script(BAD).flags(OBJ_STEP_DONE));
        EXPECT_TRUE(declined_clean(run_fn(row, WALK))) << hex(row);
    }
    // The endless loop declines here too, so the tolerance for a bad opcode does not extend to a
    // script that yields no motion.
    put_obj(hm, 5, 2, walker(WALKER_131_MAIN).script(LOOP).flags(OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(run_fn(WALKER_131_MAIN, WALK)));
}

// ---- the type-131 walker's parts ---------------------------------------------------

constexpr uint32_t OVL = obj_addr(5, 3), EMT = obj_addr(5, 4);

// The walker does not draw itself, so its overlay emits both sprites, the walker first. Each zoom
// runs the start once and then one frame.
TEST_F(RegWalkers, TheOverlayDrawsItsWalkerUnderItselfAtTheScaledOffsetAndEndsWithIt) {
    for (uint8_t zoom = 0; zoom < 3; zoom++) {
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 5, 2, walker(WALKER_131_MAIN, zoom));
        put_obj(hm, 5, 3, GameObj{}.handler(OVERLAY_START).parent(WALK).flags(0));
        native_regs_t in;
        RowResult r = run_fn(OVERLAY_START, OVL, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(OVL).handler(), WALKER_OVERLAY_MAIN);
        EXPECT_EQ(obj(OVL).behaviour(), OVERLAY_BEHAVIOUR);
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = (in.d[0] & 0xFFFF0000) | 0x0021;
        want.a[1] = OVERLAY_BEHAVIOUR + 8;
        EXPECT_TRUE(same_regs(r.regs, want));

        // Flip and colour are cleared so that the draw image consists of the x position and the
        // attribute 5 alone.
        put_obj(hm, 5, 3, obj(OVL).flip(0).colour(0));
        r = run_fn(WALKER_OVERLAY_MAIN, OVL, &in);
        ASSERT_TRUE(r.done());
        const int32_t z = int32_t(SCALE[zoom] >> 16);
        // At zoom byte 1 the scale is 2, which gives x 200 + 34 = 234 and y 100 + 46 = 146. The
        // zoom word is copied as well, here 0x015A.
        EXPECT_EQ(obj(OVL).x(), fix(200 + 17 * z)) << int(zoom);
        EXPECT_EQ(obj(OVL).y(), fix(100 + 23 * z)) << int(zoom);
        EXPECT_EQ(hm.ram16(OVL + OBJ_ZOOM), uint16_t(zoom << 8 | 0x5A));
        EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{tile(2), tile(20)})) << "walker, then overlay";
        EXPECT_EQ(r.regs.d[0], uint32_t(200 + 17 * z) << 16 | 0x0005);
        // The overlay draws with flip 0: the walker's flip word is replaced.
        EXPECT_EQ(r.regs.d[1], uint32_t(23 * z) << 16);
        EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 32);
    }
    // A walker's sub-state of 0 is the signal for its parts to end. Its handler is still the
    // running one, so the overlay must be reading the sub-state.
    put_obj(hm, 5, 2, obj(WALK).timer_byte(0));
    const RowResult r = run_fn(WALKER_OVERLAY_MAIN, OVL);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(OVL).handler(), OBJ_DYING1);
    EXPECT_EQ(r.regs.a[1], WALK);
}

TEST_F(RegWalkers, ExhaustPuffsTrailTheWalkerDetachWhenItDiesAndTheEmitterOutlivesThem) {
    // EMITTER_START is missing because the test calls it directly, and OBJ_DYING1 because ended
    // records have to stay readable. No overlay is placed, so the tiles returned are the puffs'
    // alone.
    const std::set<uint32_t> states{WALKER_131_MAIN, WALKER_OVERLAY_MAIN, WALKER_EMITTER_MAIN, PUFF_START, WALKER_PUFF_MAIN};
    pool_all_free(hm);
    put_obj(hm, 5, 2, walker(WALKER_131_MAIN));
    put_obj(hm, 5, 4, GameObj{}.handler(EMITTER_START).parent(WALK).flags(0));
    native_regs_t in;
    const RowResult r = run_fn(EMITTER_START, EMT, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(EMT).handler(), WALKER_EMITTER_MAIN);
    // The emitter counts 7 frames to a puff. Its move_rem_y is the head of the puff list, with -1
    // for an empty list.
    EXPECT_EQ(obj(EMT).aux(), 7);
    EXPECT_EQ(obj(EMT).move_rem_y(), -1);
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = 4;
    want.a[1] = ROM_PART_RECORD + 0x34;
    EXPECT_TRUE(same_regs(r.regs, want));

    for (int f = 0; f < 6; f++) frame_of(states);
    EXPECT_TRUE(live(9, PUFF_START).empty());
    // Frame 7: the puff is spawned, at the head, and not shown before its START.
    frame_of(states);
    ASSERT_EQ(live(9, PUFF_START).size(), 1u);
    const uint32_t first = live(9, PUFF_START)[0];
    // The list is doubly linked: the emitter's move_rem_y is the head, a puff's move_rem_x points
    // to the previous node, the emitter itself for the newest, and its move_rem_y to the next
    // older puff, with -1 at the end.
    EXPECT_EQ(obj(EMT).move_rem_y(), int32_t(first));
    EXPECT_EQ(obj(first).move_rem_x(), int32_t(EMT));
    EXPECT_EQ(obj(first).move_rem_y(), -1);
    EXPECT_EQ(obj(first).param(), 0u);
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty()) << "its overlay draws the walker";
    // Its START puts it 14 right and 22 below the walker, after the emitter
    // has walked the list, so the emitter shows it from the frame after.
    EXPECT_TRUE(frame_of(states).empty());
    EXPECT_EQ(obj(first).handler(), WALKER_PUFF_MAIN);
    EXPECT_EQ(obj(first).x(), fix(200 + 14));
    EXPECT_EQ(obj(first).pixel_y(), 100 + 22);
    EXPECT_EQ(frame_of(states), std::vector<uint16_t>{tile(21)});
    // The emitter draws the puff earlier in the pass than the puff moves itself, so this drift of
    // 2 appears on screen one pass later.
    EXPECT_EQ(obj(first).x(), fix(200 + 14 - 2));

    // Its table holds after four frames: it unlinks and ends, before the next puff comes.
    for (int f = 0; f < 5; f++) frame_of(states);
    // These are passes 10 to 14. The puff's four frames are passes 9 to 12, so it ends in pass 12;
    // the next spawn falls in pass 14, seven after the first. In between the list is empty, which
    // is why the second puff again has -1 as its next link.
    EXPECT_EQ(obj(first).handler(), OBJ_DYING1);
    ASSERT_EQ(live(9, PUFF_START).size(), 1u);
    const uint32_t second = live(9, PUFF_START)[0];
    EXPECT_EQ(obj(EMT).move_rem_y(), int32_t(second));
    EXPECT_EQ(obj(second).move_rem_y(), -1);
    frame_of(states);
    ASSERT_EQ(obj(second).handler(), WALKER_PUFF_MAIN);

    // The walker dies: no more puffs, the puff detaches, the emitter ends after it.
    put_obj(hm, 5, 2, obj(WALK).timer_byte(0).handler(OBJ_DYING1).y(fix(10)));
    const int16_t height = obj(second).pixel_y();
    int frames = 0;
    // The limit of 20 keeps the test finite should the emitter never end. The fifth pass is needed
    // because the emitter runs before the puffs: in the fourth it still sees the puff that ends
    // later in that pass.
    for (; hm.ram32(EMT) == WALKER_EMITTER_MAIN && frames < 20; frames++) {
        frame_of(states);
        EXPECT_TRUE(live(9, PUFF_START).empty());
    }
    EXPECT_EQ(hm.ram32(EMT), OBJ_DYING1);
    EXPECT_EQ(frames, 5) << "four frames of the puff's table, then the emitter finds its list empty";
    EXPECT_EQ(obj(second).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(second).player_index(), 0) << "detached";
    EXPECT_EQ(obj(second).pixel_y(), height) << "a detached puff keeps its height";
}

// Removes one node from a hand-built list of three and checks both neighbours, then lets the
// emitter walk the remainder.
TEST_F(RegWalkers, AMiddlePuffThatEndsFirstJoinsItsNeighboursAndTheHeadMovesWithTheNewest) {
    constexpr uint32_t P[] = {obj_addr(9, 0), obj_addr(9, 1), obj_addr(9, 2)};  // newest first
    // Rebuilt for each case, since unlinking changes the neighbours. The walker is already in
    // sub-state 0, so the emitter adds no new puff that would upset the count.
    const auto build = [&] {
        pool_all_free(hm);
        put_obj(hm, 5, 2, walker(WALKER_131_MAIN).timer_byte(0));
        put_obj(hm, 5, 4, GameObj{}.handler(WALKER_EMITTER_MAIN).parent(WALK).move_rem_y(int32_t(P[0])));
        for (uint32_t i = 0; i < 3; i++)
            put_obj(hm, 9, i,
                    GameObj{}.handler(WALKER_PUFF_MAIN).parent(EMT).timer_byte(0).x(fix(50)).frame(frame(21))
                        .behaviour(PUFF_BEHAVIOUR + 12).behaviour_timer(5)
                        .move_rem_x(int32_t(i == 0 ? EMT : P[i - 1])).move_rem_y(i == 2 ? -1 : int32_t(P[i + 1])));
    };
    struct Case {
        uint32_t ends;
        uint32_t head, prev_of_last, next_of_first;
    } cases[] = {{1, P[0], P[0], P[2]}, {0, P[1], P[1], P[2]}};
    // When the middle puff ends, the head stays P[0], and P[0] and P[2] are joined. When the
    // newest ends, the head must move to P[1], whose previous node becomes the emitter; P[2] keeps
    // P[1] before it.
    for (const Case& k : cases) {
        build();
        // A timer of 1 on the puff's last entry runs out in this frame and reaches the end of the
        // table. Its neighbours have 5 and stay alive.
        put_obj(hm, 9, k.ends, obj(P[k.ends]).behaviour_timer(1));
        const RowResult r = run_fn(WALKER_PUFF_MAIN, P[k.ends]);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(P[k.ends]).handler(), OBJ_DYING1);
        EXPECT_EQ(r.regs.a[1], k.ends == 0 ? EMT : P[0]) << "the previous node";
        EXPECT_EQ(obj(EMT).move_rem_y(), int32_t(k.head));
        EXPECT_EQ(obj(P[2]).move_rem_x(), int32_t(k.prev_of_last));
        if (k.ends == 1) { EXPECT_EQ(obj(P[0]).move_rem_y(), int32_t(P[2])); }
        // The emitter walks what is left, oldest last.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult e = run_fn(WALKER_EMITTER_MAIN, EMT);
        ASSERT_TRUE(e.done());
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 2u);
        // The walk leaves the last puff in A0 and the terminator it read from that puff's next
        // link in D0.
        EXPECT_EQ(e.regs.a[0], P[2]) << "the last puff visited";
        EXPECT_EQ(e.regs.d[0], 0xFFFFFFFF);
    }
    // A list that never ends is not walked.
    build();
    // The oldest puff points back to the newest, so the list has no -1. The emitter must decline
    // it, as following the links would never finish.
    put_obj(hm, 9, 2, obj(P[2]).move_rem_y(int32_t(P[0])));
    EXPECT_TRUE(declined_clean(run_fn(WALKER_EMITTER_MAIN, EMT)));
}

// Separates what a puff fixes at its start from what it reads anew. At scale 2.0 it starts 28
// right and 44 below and stores a drift of 4 in param. When the walker's zoom then changes to 3.0,
// x still moves by 4, to 224, while y follows the new height and scale: 90 + 66 = 156.
TEST_F(RegWalkers, AScaledPuffStartsAtTheZoomedOffsetDriftsTwiceTheScaleAndFollowsTheWalkersHeight) {
    pool_all_free(hm);
    put_obj(hm, 5, 2, walker(WALKER_131_MAIN, 1));
    put_obj(hm, 5, 4, GameObj{}.handler(WALKER_EMITTER_MAIN).parent(WALK).timer_byte(1));
    constexpr uint32_t PF = obj_addr(9, 5);
    put_obj(hm, 9, 5, GameObj{}.handler(PUFF_START).parent(EMT).timer_byte(1).move_rem_x(int32_t(EMT)).move_rem_y(-1));
    native_regs_t in;
    RowResult r = run_fn(PUFF_START, PF, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(sub(obj(PF)), 0) << "shown from now on";
    EXPECT_EQ(obj(PF).x(), fix(200 + 28));
    EXPECT_EQ(obj(PF).y(), fix(100 + 44));
    EXPECT_EQ(obj(PF).param(), 0x00040000u);
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = 0x00040000;
    want.d[1] = 2;
    want.a[1] = WALK;
    EXPECT_TRUE(same_regs(r.regs, want));

    put_obj(hm, 5, 2, obj(WALK).y(fix(90)).zoom_y(2));
    r = run_fn(WALKER_PUFF_MAIN, PF, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(PF).x(), fix(200 + 28 - 4));
    EXPECT_EQ(obj(PF).y(), fix(90 + 66)) << "the walker's height at its current zoom";
    want = returned_regs(StackCall{}, in);
    want.d[0] = 0x00040000;
    want.d[1] = 22;
    want.a[1] = WALK;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// ---- the unscaled parts ------------------------------------------------------------

TEST_F(RegWalkers, UnscaledPartsSitAtFixedOffsetsAndTheOverlayLeavesTheShortDrawImage) {
    pool_all_free(hm);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    // Zoom byte 2 would triple the offsets if these rows read it; the results 217 and 123 show the
    // plain 17 and 23.
    put_obj(hm, 5, 2, walker(W2EAC, 2));
    put_obj(hm, 5, 3, GameObj{}.handler(FLAT_OVERLAY_START).parent(WALK).flags(0));
    ASSERT_TRUE(run_fn(FLAT_OVERLAY_START, OVL).done());
    EXPECT_EQ(obj(OVL).handler(), FLAT_WALKER_OVERLAY_MAIN);
    const uint16_t timer = obj(OVL).behaviour_timer();
    // With a timer above 1 the next frame merely counts down and loads no entry, so the comparison
    // with timer - 1 holds and D0 comes from the drawing.
    ASSERT_GT(timer, 1);
    native_regs_t in;
    RowResult r = run_fn(FLAT_WALKER_OVERLAY_MAIN, OVL, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(OVL).behaviour_timer(), timer - 1) << "its own list stepped";
    EXPECT_EQ(obj(OVL).x(), fix(217));
    EXPECT_EQ(obj(OVL).y(), fix(123));
    EXPECT_EQ(hm.ram16(OVL + OBJ_ZOOM), 0) << "the zoom is not copied";
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{tile(2), tile(20)}));
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = 0x2105;  // the overlay's flip 0x21 over attribute 5
    want.d[1] = 0x2100;
    want.a[1] = SPRITE_FIRST + 32;
    EXPECT_TRUE(same_regs(r.regs, want));

    // A grid frame: D1 from the frame record's first long.
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    put_obj(hm, 5, 3, obj(OVL).frame(GRID).behaviour_timer(9));
    r = run_fn(FLAT_WALKER_OVERLAY_MAIN, OVL, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0x0000FFFFu);
    // Worked through: 0x00030002 - 1 is 0x00030001; shifted left by 16 in 32 bits it loses the
    // upper 3 and becomes 0x00010000, and the low word is then filled with 0xFFFF.
    EXPECT_EQ(r.regs.d[1], 0x0001FFFFu) << "((0x00030002 - 1) << 16) | 0xFFFF";

    // A walker frame that cannot be drawn declines the overlay's frame.
    constexpr uint32_t HUGE_FRAME = 0x0E0380;
    // A frame record with 0 as its first dimension. It belongs to the walker, not to the overlay,
    // because the overlay draws both and must decline when either part of its work cannot be done.
    put_grid_frame(hm, HUGE_FRAME, 0, 2, 0x0100);
    put_obj(hm, 5, 2, obj(WALK).frame(HUGE_FRAME));
    EXPECT_TRUE(declined_clean(run_fn(FLAT_WALKER_OVERLAY_MAIN, OVL)));
    put_obj(hm, 5, 2, obj(WALK).frame(frame(2)));

    // The walker's sub-state 0 ends it before anything is drawn: D0 and D1 as
    // on entry, A1 = the walker.
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    put_obj(hm, 5, 2, obj(WALK).timer_byte(0));
    r = run_fn(FLAT_WALKER_OVERLAY_MAIN, OVL, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(OVL).handler(), OBJ_DYING1);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
    want = returned_regs(StackCall{}, in);
    want.a[1] = WALK;
    EXPECT_TRUE(same_regs(r.regs, want));
    // The emitter below needs a live walker again, or it would make no puffs.
    put_obj(hm, 5, 2, obj(WALK).timer_byte(1));

    // The unscaled emitter and puff.
    put_obj(hm, 5, 4, GameObj{}.handler(FLAT_EMITTER_START).parent(WALK).flags(0));
    r = run_fn(FLAT_EMITTER_START, EMT, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(EMT).handler(), FLAT_WALKER_EMITTER_MAIN);
    EXPECT_EQ(r.regs.d[0], 4u);
    EXPECT_EQ(r.regs.a[1], ROM_PART_RECORD + 0x34);
    // Seven frames bring the first puff, the same interval as the scaled emitter's. The puff is
    // still in a non-zero sub-state, which keeps it hidden until its start has placed it.
    for (int f = 0; f < 7; f++) ASSERT_TRUE(run_fn(FLAT_WALKER_EMITTER_MAIN, EMT).done());
    ASSERT_EQ(live(9, FLAT_WALKER_PUFF_START).size(), 1u);
    const uint32_t pf = live(9, FLAT_WALKER_PUFF_START)[0];
    ASSERT_NE(sub(obj(pf)), 0);
    r = run_fn(FLAT_WALKER_PUFF_START, pf, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(pf).handler(), FLAT_WALKER_PUFF_MAIN);
    EXPECT_EQ(sub(obj(pf)), 0) << "shown from now on";
    EXPECT_EQ(obj(pf).hp(), fix(1)) << "the parts' record";
    // 200 + 14 and 100 + 22. The walker's zoom byte is still 2, so scaled offsets would have given
    // 242 and 166.
    EXPECT_EQ(obj(pf).x(), fix(214));
    EXPECT_EQ(obj(pf).y(), fix(122));
    EXPECT_EQ(r.regs.d[0], 0x0022u);
    EXPECT_EQ(r.regs.a[1], WALK);
    // The walker moves up to 50 so that a puff following its height would show it; this one drifts
    // left by 2 and keeps y 122.
    put_obj(hm, 5, 2, obj(WALK).y(fix(50)));
    r = run_fn(FLAT_WALKER_PUFF_MAIN, pf, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(pf).x(), fix(212));
    EXPECT_EQ(obj(pf).y(), fix(122)) << "it never follows the walker";
    EXPECT_EQ(obj(pf).handler(), FLAT_WALKER_PUFF_MAIN);
    // Its table holds after two entries of two frames: the fourth frame ends it.
    // A frame that loads an entry leaves its attribute word in D0, zero-extended;
    // the hold leaves the end marker's frames word.
    const struct {
        uint32_t handler;
        bool loads;
        uint32_t d0;
    } frames[] = {{FLAT_WALKER_PUFF_MAIN, true, 0x0023}, {FLAT_WALKER_PUFF_MAIN, false, 0}, {OBJ_DYING1, true, 0x8000}};
    hm.put16(pf + 78, 0x5A5A);  // beside the frames word: the end test reads the word alone
    // The call above was the first of the puff's four frames; these are the other three: one loads
    // the second entry, one merely counts, and one meets the end marker. In the counting frame D0
    // must come back as it went in.
    for (const auto& k : frames) {
        r = run_fn(FLAT_WALKER_PUFF_MAIN, pf, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(pf).handler(), k.handler);
        EXPECT_EQ(r.regs.d[0], k.loads ? k.d0 : in.d[0]);
    }
}

// ---- the table ---------------------------------------------------------------------

TEST(RegisterWalkerRows, EighteenRegisterRowsOfStageEnemiesOne) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    const uint32_t rows[] = {W131_START, WALKER_131_MAIN, W133_START, WALKER_133_MAIN, W4560, W2EAC, OVERLAY_START, WALKER_OVERLAY_MAIN,
                             EMITTER_START, WALKER_EMITTER_MAIN, PUFF_START, WALKER_PUFF_MAIN, FLAT_OVERLAY_START, FLAT_WALKER_OVERLAY_MAIN,
                             FLAT_EMITTER_START, FLAT_WALKER_EMITTER_MAIN, FLAT_WALKER_PUFF_START, FLAT_WALKER_PUFF_MAIN};
    for (const uint32_t a : rows) {
        // Rows are looked up by address, so the table's order does not matter. The position found
        // then serves as the index into the subsystem list, which runs parallel to the rows.
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 7u) << hex(a);
        // The description is built from the address itself; substr(2) drops the two-character
        // prefix that hex() puts in front, since the expected text supplies its own.
        EXPECT_EQ(std::string(it->desc), "Fn 0x" + hex(a).substr(2) + " auto");
    }
}

}  // namespace

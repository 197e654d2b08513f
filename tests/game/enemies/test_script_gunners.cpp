// The script-driven gunners, their companions and their trails, each called
// through its row on fabricated records, scripts and lists, with a depth
// scale table whose entries differ by zoom byte.
#include <algorithm>
#include <set>
#include <vector>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/fn_0E1072.h"
#include "game/enemies/stage_enemies_1/obj_0E077A.h"
#include "game/enemies/stage_enemies_1/script_gunners.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// Rows.
constexpr uint32_t FLAT = 0x0E077A, DEPTH_START = 0x0E12AA, BARE_START = 0x0E1B36;
constexpr uint32_t COMPANION_START = 0x0E101A;
constexpr uint32_t EMITTER_START = 0x0E1072, ELEMENT_START = 0x0E1134;
constexpr uint32_t DEPTH_EMITTER_START = 0x0E18CA, DEPTH_ELEMENT_START = 0x0E198C;
// ROM they read.
constexpr uint32_t COMPANION_FRAME = 0x0E1068, ELEMENT_LIST = 0x0E11A0;
// Fabricated scripts and lists.
constexpr uint32_t SCRIPT_EVEN = 0x0E3000, SCRIPT_ODD = 0x0E3040, LIST_EVEN = 0x0E3100, LIST_ODD = 0x0E3180,
                   FIRE_LIST = 0x0E3200, BAD_SCRIPT = 0x0E3300;
constexpr uint32_t FRAMES = 0x0E0000;
// Frame records sit 8 bytes apart, so frame(9) is 0x0E0048. The fixture fills records 0 to 15 and
// gives each the tile of the same index, 0x109 for frame 9, so a sprite list read back tells which
// frame was drawn.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x100 + i); }

// The gunner, its companion and its emitter share group 5 in ascending slots. Trail elements and
// shots are looked for in group 9, so a pass in pool order reaches the emitter before its
// elements.
constexpr uint32_t GUN = obj_addr(5, 0), MATE = obj_addr(5, 1), EMT = obj_addr(5, 2);
// Zoom byte 0 is scale 1.0, 1 is 1.5 and 2 is 2.25.
constexpr uint32_t SCALE[] = {0x00010000, 0x00018000, 0x00024000};
// In 16.16 these are 3 pixels and half a pixel. The x value is not zero so that a gunner wrongly
// scrolled sideways would show it, and the half pixel lets a single missed or doubled scroll in y
// be seen.
constexpr uint32_t SCROLL_X = 0x00030000, SCROLL_Y = 0x00008000;
constexpr uint8_t WAITING = 0x80;

// Fixture for the script gunners. It lays out frames, records, scripts, lists and a scroll once
// per test; the tests then place records straight into pool slots, run one row on them and read
// the records, sprite list and returned registers back.
class ScriptGunners : public GroundTest {
protected:
    ScriptGunners() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), tile(i));
        rom_depth_scale(hm);
        // The three scales are poked after the table has been set up, so that they are what
        // entries 0 to 2 hold. They differ from one another, so reading the wrong zoom byte
        // changes the expected pixel offsets.
        for (uint32_t z = 0; z < 3; z++) hm.poke_rom32(ROM_DEPTH_SCALE + 4 * z, SCALE[z]);
        put_mover(hm, GUNNER_RECORD, {.hp = 5});
        put_mover(hm, ROM_PART_RECORD, {.hp = 1});
        // Scripts and lists are each reached through a two-entry pointer table, entry 0 for an
        // even random byte and entry 1 for an odd one. The two lists carry different attributes,
        // 0x41 and 0x42, so the register a start returns also shows which list was taken.
        hm.poke_rom32(GUNNER_SCRIPTS, SCRIPT_EVEN);
        hm.poke_rom32(GUNNER_SCRIPTS + 4, SCRIPT_ODD);
        hm.poke_rom32(GUNNER_LISTS, LIST_EVEN);
        hm.poke_rom32(GUNNER_LISTS + 4, LIST_ODD);
        put_script(hm, SCRIPT_EVEN, {{OP_WAIT, frames_operand(300)}});
        put_script(hm, SCRIPT_ODD, {{OP_WAIT, frames_operand(400)}});
        // The last value of an entry holds the shot angle in its high word. 0xFFFF is negative, so
        // these two lists hold fire and a test that wants a shot sets its own fire point.
        put_behaviour(hm, LIST_EVEN, {{9, 0x0041, frame(1), 0xFFFF0000}}, 0);
        put_behaviour(hm, LIST_ODD, {{9, 0x0042, frame(2), 0xFFFF0000}}, 0);
        // A shot entry of two frames, a quiet one of one, and round again.
        put_behaviour(hm, FIRE_LIST, {{2, 0x0043, frame(3), 0x002D0000}, {1, 0x0044, frame(4), 0x80000000}}, 0);
        hm.poke_rom16(BAD_SCRIPT, 29);
        // The companion's frame data is an attribute word, a frame pointer and a long for the fire
        // point, packed without gaps at offsets 0, 2 and 6.
        hm.poke_rom16(COMPANION_FRAME, 0x1234);
        hm.poke_rom32(COMPANION_FRAME + 2, frame(9));
        hm.poke_rom32(COMPANION_FRAME + 6, 0x00050006);
        // Two entries of two frames each, 12 bytes apart, and then a hold instead of a loop.
        // Reaching the hold is what ends a trail element, so its life is four steps counted from
        // its start.
        put_behaviour(hm, ELEMENT_LIST, {{2, 0x0051, frame(11), 0}, {2, 0x0052, frame(12), 0}});
        hm.put32(RAM_SCROLL_VEL, SCROLL_X);  // the gunners follow the ground in y only
        hm.put32(RAM_SCROLL_VEL_Y, SCROLL_Y);
    }

    // A gunner on screen at (150, 80) waiting on its script, its entry quiet
    // for a while, with the given zoom and script speed.
    GameObj gunner(uint32_t row, uint8_t zoom = 0, uint16_t speed = 12) const {
        // The script position starts one scroll step too low, at 80.5, so after one frame it is
        // exactly 80. The speed goes in the high word of its field. 0x66 fills the byte beside the
        // zoom byte, so a word-wide copy of the pair can be recognised as zoom << 8 | 0x66.
        return GameObj{}
            .handler(row)
            .timer_byte(1)
            .flags(OBJ_OFFSCREEN_CHECK)
            .param(work_block(5, 0))
            .pos_x(fix(150))
            .pos_y(fix(80) + int32_t(SCROLL_Y))
            .x(fix(150))
            .y(fix(80))
            .zoom_y(zoom)
            .zoom_x(0x66)
            .hp(fix(5))
            .frame(frame(0))
            .behaviour(LIST_EVEN)
            .behaviour_timer(9)
            .fire_point(0xFFFF0000)
            .move_op(OP_WAIT)
            .move_count(300)
            .move_speed(int32_t(uint32_t(speed) << 16))
            .colour(0x21)
            .base_colour(0x21);
    }
    // Tells whether a record is in the target list, and checks on the way that the hazard list
    // agrees. The check is an EXPECT because a fatal assertion cannot be used in a function that
    // returns a value.
    bool registered(uint32_t a) const {
        const std::vector<uint32_t> t = coll_list(hm, COLL_TARGETS), h = coll_list(hm, COLL_HAZARDS);
        const bool in_t = std::find(t.begin(), t.end(), a) != t.end();
        EXPECT_EQ(in_t, std::find(h.begin(), h.end(), a) != h.end()) << "both lists or neither";
        return in_t;
    }
    // One pass of the object loop over the records in these states, the
    // register-form ones called as such; a record spawned in the pass first
    // runs on the next one.
    std::vector<uint16_t> frame_of(const std::set<uint32_t>& states) {
        // The sprite pointer is put back to the start on each pass, so the tiles returned belong
        // to this pass alone.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // The records are collected before the first one runs, in group and then slot order.
        // Collecting while running would let a record spawned into a later group run in the same
        // pass.
        std::vector<uint32_t> running;
        for (uint32_t g = 0; g < tq_test::OBJ_GROUPS; g++)
            for (uint32_t s = 0; s < tq_test::OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s) && states.count(hm.ram32(obj_addr(g, s)))) running.push_back(obj_addr(g, s));
        for (const uint32_t a : running) {
            // The state is read again here because a record earlier in the pass may have changed
            // it since the list was collected.
            const uint32_t state = hm.ram32(a);
            EXPECT_TRUE(run_fn(state, a).done()) << hex(state) << " at " << hex(a);
        }
        return tiles_from(SPRITE_FIRST);
    }
};

// ---- the gunners' frame ----------------------------------------------------------

TEST_F(ScriptGunners, SpeedHeadingAndZoomDecideOffsetShotAndRegistration) {
    // The rise is 10 minus the speed word while that is below 10, times the depth scale, cut to
    // whole pixels. Speed 4 gives 6, and at 1.5 gives 9; speed 0 at 2.25 gives 22.5, drawn as 22.
    // The speed compares as unsigned, so 0xFFFE gives 0 and not 12. The shot leaves 8 pixels to
    // the right for heading 0 and 24 for the other headings used, 1 and 180.
    struct Case {
        const char* what;
        uint32_t row;
        uint8_t zoom;
        uint16_t speed, heading;
        int16_t rise;  // pixels the sprite is drawn above the script position
        int16_t shot_dx;
        bool registers;
    } cases[] = {
        {"flat, speed 4", FLAT, 0, 4, 0, 6, 8, true},
        {"flat, speed 9", FLAT, 0, 9, 0, 1, 8, true},
        {"flat, speed 10", FLAT, 0, 10, 0, 0, 8, true},
        {"flat, speed word negative is fast", FLAT, 0, 0xFFFE, 0, 0, 8, true},
        {"flat, zoom byte ignored", FLAT, 2, 4, 180, 6, 24, true},
        {"depth, full size", GUNNER_DEPTH_MAIN, 0, 4, 0, 6, 8, true},
        {"depth, 1.5", GUNNER_DEPTH_MAIN, 1, 4, 180, 9, 24, false},
        {"depth, 2.25, slowest", GUNNER_DEPTH_MAIN, 2, 0, 1, 22, 24, false},
        {"depth, 2.25, fast", GUNNER_DEPTH_MAIN, 2, 10, 0, 0, 8, false},
    };
    for (const Case& k : cases) {
        // The pool and both collision lists are emptied for each case. A gunner entered by an
        // earlier case would otherwise still be found when a zoomed one is expected to stay out.
        pool_all_free(hm);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // The heading sits in the high word of its field, and so does the shot angle: 0x005A0000
        // is 90 degrees.
        put_obj(hm, 5, 0, gunner(k.row, k.zoom, k.speed).heading(int32_t(uint32_t(k.heading) << 16))
                              .fire_point(0x005A0000));
        ASSERT_TRUE(run_obj(k.row, GUN).done()) << k.what;
        const GameObj g = obj(GUN);
        EXPECT_EQ(g.pos_y(), fix(80)) << k.what << ": scrolled";
        EXPECT_EQ(g.pos_x(), fix(150)) << k.what << ": not in x";
        EXPECT_EQ(g.x(), fix(150)) << k.what;
        // The rise goes into the drawn y alone. The script position checked above stays at 80, so
        // the offset cannot build up from frame to frame.
        EXPECT_EQ(g.y(), fix(80 - k.rise)) << k.what;
        EXPECT_EQ(registered(GUN), k.registers) << k.what;
        EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty()) << k.what << ": the companion draws it";
        const std::vector<uint32_t> shots = live(9, SHOT_STATE_LAUNCHED);
        ASSERT_EQ(shots.size(), 1u) << k.what << ": a zoomed gunner fires too";
        const GameObj s = obj(shots[0]);
        EXPECT_EQ(s.parent(), GUN);
        EXPECT_EQ(s.x(), fix(150 + k.shot_dx)) << k.what;
        // The shot starts 32 pixels below the drawn height at each zoom. For speed 0 at 2.25 that
        // is 80 - 22 + 32 = 90; a scaled offset would add 72 instead.
        EXPECT_EQ(s.y(), fix(80 - k.rise + 32)) << k.what << ": from the drawn height, unscaled";
        EXPECT_EQ(s.heading() >> 16, 90) << k.what;
        EXPECT_EQ(hm.ram16(shots[0] + 16), 18) << k.what;
    }
}

// Firing is tied to the current list entry and not to the moment it is loaded, so an entry lasting
// two frames gives two shots. The list steps before the shot check, which is why a freshly loaded
// entry already counts in the same frame.
TEST_F(ScriptGunners, AnEntryWithAShotAngleFiresInEveryFrameItIsCurrent) {
    for (const uint32_t row : {FLAT, GUNNER_DEPTH_MAIN}) {
        pool_all_free(hm);
        put_obj(hm, 5, 0, gunner(row).behaviour(FIRE_LIST).behaviour_timer(2).fire_point(0x002D0000));
        std::vector<size_t> fired;
        for (int f = 0; f < 5; f++) {
            // Shots are spawned but not run here, so they stay live and the shots of one frame are
            // the difference between the counts before and after it.
            const size_t before = live(9, SHOT_STATE_LAUNCHED).size();
            ASSERT_TRUE(run_obj(row, GUN).done()) << hex(row);
            fired.push_back(live(9, SHOT_STATE_LAUNCHED).size() - before);
        }
        // Frame 2 loads the quiet entry; frame 3 loads the shot entry again and fires at once.
        EXPECT_EQ(fired, (std::vector<size_t>{1, 0, 1, 1, 0})) << hex(row);
        for (const uint32_t s : live(9, SHOT_STATE_LAUNCHED)) EXPECT_EQ(obj(s).heading() >> 16, 45);

        // The entry's high word is the angle; only a negative one holds fire.
        for (const uint32_t entry : {0x00000000u, 0x7FFF1234u, 0x8000FFFFu, 0xFFFF0000u}) {
            // The entries probe the sign test on the high word. 0x0000 is a real angle and fires;
            // 0x7FFF fires and is passed on as heading 32767, not wrapped to a circle; 0x8000 and
            // 0xFFFF are negative and hold fire, whatever the low word contains.
            pool_all_free(hm);
            put_obj(hm, 5, 0, gunner(row).fire_point(entry));
            ASSERT_TRUE(run_obj(row, GUN).done());
            const std::vector<uint32_t> shots = live(9, SHOT_STATE_LAUNCHED);
            ASSERT_EQ(shots.size(), int16_t(entry >> 16) >= 0 ? 1u : 0u) << hex(row) << " entry " << hex(entry);
            for (const uint32_t s : shots) EXPECT_EQ(obj(s).heading() >> 16, int32_t(entry >> 16));
        }

        // Group 9 full: the shot goes to group 10.
        fill_group(9);
        put_obj(hm, 5, 0, gunner(row).fire_point(0x002D0000));
        ASSERT_TRUE(run_obj(row, GUN).done());
        ASSERT_EQ(live(10, SHOT_STATE_LAUNCHED).size(), 1u) << hex(row);
        EXPECT_EQ(obj(live(10, SHOT_STATE_LAUNCHED)[0]).heading() >> 16, 45);
        // No room for a shot: the frame goes on without it.
        fill_group(10);
        put_obj(hm, 5, 0, gunner(row).fire_point(0x002D0000));
        ASSERT_TRUE(run_obj(row, GUN).done());
        EXPECT_TRUE(registered(GUN));
    }
}

// A gunner whose waiting flag is set follows script and scroll but does not rise, fire, register,
// flash or step its list. The first frame with x from -64 to 335, both ends included, clears the
// flag and does all of these at once.
TEST_F(ScriptGunners, BeforeComingOnScreenAGunnerOnlyRidesItsScript) {
    struct Case {
        int16_t x;
        bool arms;
    } cases[] = {{336, false}, {335, true}, {-64, true}, {-65, false}};
    // Each edge is tried with the last x inside and the first one outside, for both kinds of
    // gunner.
    for (const uint32_t row : {FLAT, GUNNER_DEPTH_MAIN})
        for (const Case& k : cases) {
            pool_all_free(hm);
            put_coll_list(hm, COLL_TARGETS, {});
            put_coll_list(hm, COLL_HAZARDS, {});
            // Hit in this frame, slow, with a shot entry and a script step pending.
            put_obj(hm, 5, 0, gunner(row, 0, 2).flags(WAITING | OBJ_STEP_DONE).script(SCRIPT_ODD).move_op(0)
                                  .pos_x(fix(k.x)).fire_point(0x002D0000).hit_by(1));
            ASSERT_TRUE(run_obj(row, GUN).done()) << hex(row) << " x " << k.x;
            const GameObj g = obj(GUN);
            EXPECT_EQ(g.move_op(), OP_WAIT) << "the script was decoded";
            EXPECT_EQ(g.flags() & WAITING, k.arms ? 0 : WAITING) << k.x;
            // The operation has become OP_WAIT in both outcomes, but the step-done flag differs:
            // it is clear after a waiting frame and set after the arming one, so the gunner
            // decodes again on its next frame.
            EXPECT_EQ(g.flags() & OBJ_STEP_DONE, k.arms ? OBJ_STEP_DONE : 0) << k.x << ": armed, it decodes next frame";
            EXPECT_EQ(g.x(), fix(k.x)) << k.x;
            // Speed 2 gives a rise of 10 - 2 = 8, so an arming gunner is drawn at 72. The waiting
            // one stays at 80, which also shows that its script position was scrolled from 80.5.
            EXPECT_EQ(g.y(), fix(80 - (k.arms ? 8 : 0))) << k.x;
            EXPECT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), k.arms ? 1u : 0u) << k.x;
            EXPECT_EQ(registered(GUN), k.arms) << k.x;
            EXPECT_EQ(g.colour(), k.arms ? 0x40 : 0x21) << k.x << ": the flash";
            EXPECT_EQ(g.behaviour_timer(), k.arms ? 8 : 9) << k.x;
        }
}

// Three ways to end. Hit points at or below 0 pay 300 and explode, even while clear-all is on;
// clear-all with hit points left explodes without pay; leaving the screen does neither. The burst
// is offset by (16, 36), scaled for the depth gunner: (24, 54) at 1.5 and (36, 81) at 2.25. The
// flat gunner ignores its zoom byte.
TEST_F(ScriptGunners, DeathsPayExplodeOrJustEnd) {
    struct Case {
        const char* what;
        uint32_t row;
        uint8_t zoom;
        bool destroyed, clear_all, off_screen;
        uint32_t score;
        uint32_t blast;  // 0: none
        int16_t dx, dy;
        int32_t hp_destroyed = 0;
    } cases[] = {
        {"flat destroyed", FLAT, 1, true, false, false, 300, EXPL_STATE_SMALL_BURST, 16, 36},
        {"flat destroyed under clear-all", FLAT, 0, true, true, false, 300, EXPL_STATE_SMALL_BURST, 16, 36},
        {"flat destroyed below 0", FLAT, 0, true, false, false, 300, EXPL_STATE_SMALL_BURST, 16, 36, -fix(1)},
        {"flat cleared", FLAT, 0, false, true, false, 0, EXPL_STATE_SMALL_BURST, 16, 36},
        {"depth destroyed, 1.5", GUNNER_DEPTH_MAIN, 1, true, false, false, 300, EXPL_STATE_SMALL_BURST_ZOOMED, 24, 54},
        {"depth cleared, 2.25", GUNNER_DEPTH_MAIN, 2, false, true, false, 0, EXPL_STATE_SMALL_BURST_ZOOMED, 36, 81},
        {"depth destroyed, full size", GUNNER_DEPTH_MAIN, 0, true, false, false, 300, EXPL_STATE_SMALL_BURST_ZOOMED, 16, 36},
        {"depth destroyed below 0, 1.5", GUNNER_DEPTH_MAIN, 1, true, false, false, 300, EXPL_STATE_SMALL_BURST_ZOOMED, 24, 54, -fix(1)},
        {"flat off screen", FLAT, 0, false, false, true, 0, 0, 0, 0},
        {"depth off screen", GUNNER_DEPTH_MAIN, 1, false, false, true, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        // The gunner has a shot entry pending and a speed that would raise it by 3 pixels, so the
        // checks below can tell that a dying gunner does not fire and that its burst is placed
        // without the rise.
        GameObj g = gunner(k.row, k.zoom, 7).hit_by(2).hit_partner(PLAYER_RECS[0]).fire_point(0x002D0000);
        if (k.destroyed) g.hp(k.hp_destroyed);
        if (k.off_screen) g.pos_x(fix(400));
        put_obj(hm, 5, 0, g);
        ASSERT_TRUE(run_obj(k.row, GUN).done()) << k.what;
        EXPECT_EQ(obj(GUN).handler(), OBJ_DYING1) << k.what;
        EXPECT_EQ(sub(obj(GUN)), 0) << k.what << ": tells the companion and the emitter";
        EXPECT_EQ(score(0), k.score) << k.what;
        EXPECT_TRUE(live(9, SHOT_STATE_LAUNCHED).empty()) << k.what;
        const std::vector<uint32_t> blasts = live(3, k.blast);
        // With no burst expected, the search above looked for state 0 and says nothing useful, so
        // both burst states are searched for by name instead.
        if (!k.blast) {
            EXPECT_TRUE(live(3, EXPL_STATE_SMALL_BURST).empty() && live(3, EXPL_STATE_SMALL_BURST_ZOOMED).empty()) << k.what;
            continue;
        }
        ASSERT_EQ(blasts.size(), 1u) << k.what;
        const GameObj b = obj(blasts[0]);
        EXPECT_EQ(b.parent(), GUN);
        EXPECT_EQ(b.x(), fix(150 + k.dx)) << k.what;
        EXPECT_EQ(b.y(), fix(80 + k.dy)) << k.what;
        EXPECT_EQ(b.heading() >> 16, 180) << k.what;
        // The burst takes over the gunner's speed of 7.
        EXPECT_EQ(b.move_speed() >> 16, 7) << k.what;
        // Only the zoomed burst has its zoom word compared. The 0x66 in the low byte shows that
        // the whole word came from the gunner, not just the zoom byte.
        if (k.blast == EXPL_STATE_SMALL_BURST_ZOOMED) {
            EXPECT_EQ(hm.ram16(blasts[0] + 16), uint16_t(k.zoom << 8 | 0x66)) << k.what << ": the zoom word";
        }
    }
    // The clear-all flag is put back before the next loop, so that there the gunners die of their
    // hit points being 0.
    hm.put8(RAM_GAME_FLAGS, 0);
    // Group 3 full: the explosion goes to group 4.
    for (const uint32_t row : {FLAT, GUNNER_DEPTH_MAIN}) {
        pool_all_free(hm);
        fill_group(3);
        put_obj(hm, 5, 0, gunner(row, 0, 7).hp(0).hit_by(0));
        ASSERT_TRUE(run_obj(row, GUN).done());
        EXPECT_EQ(live(4, row == FLAT ? EXPL_STATE_SMALL_BURST : EXPL_STATE_SMALL_BURST_ZOOMED).size(), 1u) << hex(row);
    }
}

// The catch covers x from -10 to 284 inclusive and pays 300 with no explosion. Player 1 is the one
// paid, although no hitter is set on the gunner and that player's lives are -1.
TEST_F(ScriptGunners, TheVortexCatchesWithinItsSpanAndPaysTheScoringPlayer) {
    struct Case {
        int16_t x;
        bool caught;
    } cases[] = {{-10, true}, {284, true}, {285, false}, {-11, false}};
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    // Clear-all ends caught and uncaught gunners alike, so the handler cannot tell them apart;
    // score, colour and explosion do.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);  // ends the caught gunner at once
    for (const uint32_t row : {FLAT, GUNNER_DEPTH_MAIN})
        for (const Case& k : cases) {
            pool_all_free(hm);
            put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
            // Only the drawn x varies, while the script x stays at 150. The span is thus measured
            // on the position left in the record before this frame places it anew; measured on the
            // script x, all four cases would be caught.
            put_obj(hm, 5, 0, gunner(row).x(fix(k.x)).colour(0x40));
            ASSERT_TRUE(run_obj(row, GUN).done()) << hex(row) << " x " << k.x;
            EXPECT_EQ(obj(GUN).handler(), OBJ_DYING1);
            EXPECT_EQ(sub(obj(GUN)), 0);
            EXPECT_EQ(score(1), k.caught ? 300u : 0u) << hex(row) << " x " << k.x;
            // Being caught restores the base colour 0x21, so a gunner in mid-flash does not keep
            // 0x40. The uncaught one keeps the flash colour.
            EXPECT_EQ(obj(GUN).colour(), k.caught ? 0x21 : 0x40) << hex(row) << " x " << k.x;
            EXPECT_EQ(obj(GUN).flags(), OBJ_OFFSCREEN_CHECK) << "only the byte beside the flags is cleared";
            // The uncaught one takes the clear-all path with its explosion.
            EXPECT_EQ(live(3, row == FLAT ? EXPL_STATE_SMALL_BURST : EXPL_STATE_SMALL_BURST_ZOOMED).size(), k.caught ? 0u : 1u);
        }
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
}

// Opcodes run to 28. One above that is refused both when it is read from the script, which the
// step-done flag asks for, and when it already stands in the record as the current operation.
TEST_F(ScriptGunners, AFailingScriptServiceDeclinesTheFrame) {
    for (const uint32_t row : {FLAT, GUNNER_DEPTH_MAIN}) {
        put_obj(hm, 5, 0, gunner(row).flags(OBJ_OFFSCREEN_CHECK | OBJ_STEP_DONE).script(BAD_SCRIPT));
        EXPECT_TRUE(declined_clean(run_obj(row, GUN))) << hex(row) << ": decoding an opcode above 28";
        // The opcode byte alone decides, whatever the bytes beside it hold.
        for (const uint8_t beside : {uint8_t(0x66), uint8_t(0)}) {
            put_obj(hm, 5, 0, gunner(row).move_op(29).zoom_x(beside).counter(beside));
            EXPECT_TRUE(declined_clean(run_obj(row, GUN))) << hex(row) << ": running one, beside " << int(beside);
        }
    }
}

// ---- starts ----------------------------------------------------------------------

TEST_F(ScriptGunners, DepthStartsTakeScriptAndListOfOneParityAndNeedTheirCompanion) {
    constexpr uint16_t EVEN_SEED = 0x0000, ODD_SEED = 0x0033;  // next byte 0x00, 0x01
    // Bytes with bit 1 set too: only bit 0 decides.
    const uint16_t EVEN_2 = seed_byte_for([](uint16_t s) { return s >> 8; }, 2);
    // A byte of 3 must choose entry 1, as a byte of 1 does. An index that kept bit 1 would take
    // entry 2 for byte 2 and entry 3 for byte 3.
    const uint16_t ODD_3 = seed_byte_for([](uint16_t s) { return s >> 8; }, 3);
    struct Case {
        const char* what;
        uint32_t row;
        uint16_t seed;
        uint32_t free_slots;  // in group 5, group 6 full
        uint32_t script, list;
        uint16_t attr;  // of the list's first entry
        bool emitter;
    } cases[] = {
        {"even", DEPTH_START, EVEN_SEED, 32, SCRIPT_EVEN, LIST_EVEN, 0x41, true},
        {"odd", DEPTH_START, ODD_SEED, 32, SCRIPT_ODD, LIST_ODD, 0x42, true},
        {"even, byte 2", DEPTH_START, EVEN_2, 32, SCRIPT_EVEN, LIST_EVEN, 0x41, true},
        {"odd, byte 3", DEPTH_START, ODD_3, 32, SCRIPT_ODD, LIST_ODD, 0x42, true},
        {"room for the companion only", DEPTH_START, ODD_SEED, 2, SCRIPT_ODD, LIST_ODD, 0x42, false},
        {"object START, even", BARE_START, EVEN_SEED, 32, SCRIPT_EVEN, LIST_EVEN, 0x41, false},
        {"object START, odd", BARE_START, ODD_SEED, 32, SCRIPT_ODD, LIST_ODD, 0x42, false},
    };
    for (const Case& k : cases) {
        for (uint32_t s = 0; s < tq_test::OBJ_SLOTS; s++) {  // no record left over from the last case
            put_obj(hm, 5, s, GameObj{});
            put_obj(hm, 6, s, GameObj{});
        }
        pool_all_free(hm);
        // The second argument is the number of slots left open from slot 0. With 2, the gunner has
        // slot 0 and the companion slot 1, and since group 6 is full the emitter finds no place.
        fill_group(5, k.free_slots);
        fill_group(6);
        put_obj(hm, 5, 0, GameObj{}.handler(k.row).flags(0).hp(0));
        hm.put16(RAM_RNG3_SEED, k.seed);
        native_regs_t in;
        // The depth start is called in register form, so its registers are captured and compared
        // at the end of the loop. The bare start is run as an object, and its case stops before
        // that comparison.
        const RowResult r = k.row == DEPTH_START ? run_fn(k.row, GUN, &in) : run_obj(k.row, GUN);
        ASSERT_TRUE(r.done()) << k.what;
        const GameObj g = obj(GUN);
        EXPECT_EQ(g.handler(), GUNNER_DEPTH_MAIN) << k.what;
        EXPECT_EQ(sub(g), 1) << k.what;
        EXPECT_EQ(g.hp(), fix(5)) << k.what << ": the gunner record";
        EXPECT_EQ(g.script(), k.script) << k.what;
        EXPECT_EQ(g.behaviour(), k.list) << k.what;
        const std::vector<uint32_t> mates = live(5, GUNNER_DEPTH_COMPANION), emitters = live(5, DEPTH_EMITTER_START);
        ASSERT_EQ(mates.size(), 1u) << k.what;
        EXPECT_EQ(obj(mates[0]).parent(), GUN);
        EXPECT_EQ(obj(mates[0]).param(), 0u) << k.what;
        // The emitter is optional: without room for it the gunner still starts, with its
        // companion, script and list in place. The bare start does not ask for one at all.
        ASSERT_EQ(emitters.size(), k.emitter ? 1u : 0u) << k.what;
        for (const uint32_t e : emitters) EXPECT_EQ(obj(e).parent(), GUN);
        if (k.row != DEPTH_START) continue;
        native_regs_t want = returned_regs(StackCall{}, in);
        // The high word of D0 is left over from the emitter's spawn, either its address or -1, and
        // the attribute of the first list entry then replaces the low word. For the odd start
        // without an emitter that makes 0xFFFF0042. A1 is left 8 bytes into that entry.
        want.d[0] = (k.emitter ? emitters[0] & 0xFFFF0000 : 0xFFFF0000) | k.attr;
        want.a[1] = k.list + 8;
        EXPECT_TRUE(same_regs(r.regs, want)) << k.what;
    }

    // Group 5 full: the companion and the emitter go to group 6.
    pool_all_free(hm);
    fill_group(5, 1);
    put_obj(hm, 5, 0, GameObj{}.handler(DEPTH_START).flags(0).hp(0));
    native_regs_t in6;
    ASSERT_TRUE(run_fn(DEPTH_START, GUN, &in6).done());
    // The slots show the order of the spawns: the companion comes first and so has the better
    // chance when room is short.
    EXPECT_EQ(live(6, GUNNER_DEPTH_COMPANION), std::vector<uint32_t>{obj_addr(6, 0)});
    EXPECT_EQ(live(6, DEPTH_EMITTER_START), std::vector<uint32_t>{obj_addr(6, 1)});

    // No room for the companion: nothing could draw the gunner.
    for (const uint32_t row : {DEPTH_START, BARE_START}) {
        pool_all_free(hm);
        fill_group(5, 1);
        fill_group(6);
        // The script field holds a marker and the seed a known value. Both must survive, because
        // the companion is asked for before a random byte is drawn or a script chosen, and a
        // failed start leaves the random sequence as it was.
        put_obj(hm, 5, 0, GameObj{}.handler(row).flags(0).script(0x00ABCDEF));
        hm.put16(RAM_RNG3_SEED, ODD_SEED);
        native_regs_t in;
        const RowResult r = row == DEPTH_START ? run_fn(row, GUN, &in) : run_obj(row, GUN);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(GUN).handler(), OBJ_DYING1) << hex(row);
        EXPECT_EQ(obj(GUN).script(), 0x00ABCDEFu) << hex(row) << ": no script taken";
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), ODD_SEED) << "no random byte drawn";
        if (row != DEPTH_START) continue;
        native_regs_t want = returned_regs(StackCall{}, in);
        // D0 is the -1 of the failed spawn, whole, since no attribute was loaded over its low
        // word.
        want.d[0] = 0xFFFFFFFF;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// ---- companions ------------------------------------------------------------------

TEST_F(ScriptGunners, CompanionsDrawThemselvesThenTheGunnerBelowItsScriptPosition) {
    // The companion sits 32 pixels below the gunner's script position, and the depth form scales
    // that: 48 at 1.5 and 72 at 2.25. The flat case has zoom byte 1 and still drops 32.
    struct Case {
        uint32_t start, main;
        uint8_t zoom;
        int16_t drop;
    } cases[] = {
        {COMPANION_START, GUNNER_COMPANION_MAIN, 1, 32},
        {GUNNER_DEPTH_COMPANION, GUNNER_DEPTH_COMPANION_MAIN, 0, 32},
        {GUNNER_DEPTH_COMPANION, GUNNER_DEPTH_COMPANION_MAIN, 1, 48},
        {GUNNER_DEPTH_COMPANION, GUNNER_DEPTH_COMPANION_MAIN, 2, 72},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        // The script position (120, 60) differs from the drawn one (150, 80), so a companion
        // placed from the wrong pair of fields would be noticed.
        put_obj(hm, 5, 0, gunner(GUNNER_DEPTH_MAIN, k.zoom).pos_x(fix(120)).pos_y(fix(60)));
        // The zoom bytes begin as 0x7F, so a start that failed to clear them, or a depth companion
        // that failed to copy the gunner's, would leave a visible value.
        put_obj(hm, 5, 1, GameObj{}.handler(k.start).parent(GUN).zoom_y(0x7F).zoom_x(0x7F));
        ASSERT_TRUE(run_obj(k.start, MATE).done());
        GameObj m = obj(MATE);
        EXPECT_EQ(m.handler(), k.main);
        EXPECT_EQ(m.frame(), frame(9));
        EXPECT_EQ(m.flip(), 0x34) << "the attribute's low byte";
        EXPECT_EQ(m.fire_point(), 0x00050006u);
        EXPECT_EQ(m.parent(), GUN);

        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(k.main, MATE).done());
        m = obj(MATE);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{tile(9), tile(0)})) << "companion, then gunner";
        EXPECT_EQ(m.x(), fix(120));
        EXPECT_EQ(m.y(), fix(60 + k.drop)) << hex(k.main) << " zoom " << int(k.zoom);
        // The depth companion copies the gunner's zoom word while it runs; the flat one does not,
        // so its word stays at the 0 the start wrote.
        EXPECT_EQ(hm.ram16(MATE + 30), k.main == GUNNER_DEPTH_COMPANION_MAIN ? uint16_t(k.zoom << 8 | 0x66) : 0)
            << "cleared by the START, then the gunner's";
    }
    // A frame too large to draw, its own or the gunner's, declines the companion's frame clean.
    constexpr uint32_t BROKEN = 0x0E0F40;  // a grid of 0 x 0: 65536 x 65536 cells
    put_grid_frame(hm, BROKEN, 0, 0, 0x300);
    for (const uint32_t main : {GUNNER_COMPANION_MAIN, GUNNER_DEPTH_COMPANION_MAIN})
        for (const bool own : {true, false}) {
            put_obj(hm, 5, 0, gunner(GUNNER_DEPTH_MAIN).frame(own ? frame(0) : BROKEN));
            put_obj(hm, 5, 1, GameObj{}.handler(main).parent(GUN).frame(own ? BROKEN : frame(9)));
            EXPECT_TRUE(declined_clean(run_obj(main, MATE))) << hex(main) << (own ? " own" : " the gunner's");
        }
    // The gunner still has the frame that cannot be drawn from the last case. The companion
    // finishes its frame all the same, because a timer byte of 0 on the gunner ends it before any
    // drawing.
    put_obj(hm, 5, 0, obj(GUN).timer_byte(0));
    for (const uint32_t main : {GUNNER_COMPANION_MAIN, GUNNER_DEPTH_COMPANION_MAIN}) {
        put_obj(hm, 5, 1, GameObj{}.handler(main).parent(GUN).frame(frame(9)));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(main, MATE).done());
        EXPECT_EQ(obj(MATE).handler(), OBJ_DYING1) << hex(main);
        EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
    }
}

// ---- trails ----------------------------------------------------------------------

TEST_F(ScriptGunners, EmitterStartsKeepTheirWorkBlockIndexAndReturnPlainly) {
    for (const uint32_t row : {EMITTER_START, DEPTH_EMITTER_START}) {
        pool_all_free(hm);
        put_obj(hm, 5, 0, gunner(FLAT));
        // Group 6, slot 3 is used so that the work block index depends on both group and slot; D0
        // below expects 32 + 3 = 35.
        put_obj(hm, 6, 3, GameObj{}.handler(row).parent(GUN).flags(0));
        native_regs_t in;
        const RowResult r = run_fn(row, obj_addr(6, 3), &in);
        ASSERT_TRUE(r.done());
        const GameObj e = obj(obj_addr(6, 3));
        EXPECT_EQ(e.handler(), row == EMITTER_START ? GUNNER_TRAIL_EMITTER_MAIN : GUNNER_TRAIL_DEPTH_EMITTER_MAIN);
        // The countdown starts at 7, which puts the first release on the emitter's seventh frame.
        EXPECT_EQ(e.aux(), 7);
        EXPECT_EQ(e.move_rem_y(), -1) << "an empty list";
        EXPECT_EQ(sub(e), 1);
        EXPECT_EQ(e.param(), work_block(6, 3));
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = 32 + 3;
        want.a[1] = ROM_PART_RECORD + 0x34;
        EXPECT_TRUE(same_regs(r.regs, want)) << hex(row);
    }
}

// Follows one element through its whole life: six empty frames, release, start, drawing, a step
// beside a moving gunner, a step after the gunner is gone, and the end of element and emitter.
TEST_F(ScriptGunners, TrailsReleaseEverySevenFramesFollowTheGunnerAndOutliveIt) {
    // The offsets are 11 and 38 pixels times the scale, cut to whole pixels: 16.5 and 24.75 become
    // 16 and 24, and 85.5 becomes 85. The drift is 2 pixels times the scale and keeps its
    // fraction, 4.5 at 2.25. The flat trail ignores zoom and does not follow.
    struct Case {
        uint32_t emitter, element_start, element;
        uint8_t zoom;
        int16_t dx, dy;        // element start offset from the gunner's script position
        int32_t drift;         // 16.16 leftward a frame
        bool follows;
    } cases[] = {
        {GUNNER_TRAIL_EMITTER_MAIN, ELEMENT_START, GUNNER_TRAIL_ELEMENT_MAIN, 1, 11, 38, fix(2), false},
        {GUNNER_TRAIL_DEPTH_EMITTER_MAIN, DEPTH_ELEMENT_START, GUNNER_TRAIL_DEPTH_ELEMENT_MAIN, 0, 11, 38, fix(2), true},
        {GUNNER_TRAIL_DEPTH_EMITTER_MAIN, DEPTH_ELEMENT_START, GUNNER_TRAIL_DEPTH_ELEMENT_MAIN, 1, 16, 57, 0x00030000, true},
        {GUNNER_TRAIL_DEPTH_EMITTER_MAIN, DEPTH_ELEMENT_START, GUNNER_TRAIL_DEPTH_ELEMENT_MAIN, 2, 24, 85, 0x00048000, true},
    };
    for (const Case& k : cases) {
        const std::set<uint32_t> states{k.emitter, k.element_start, k.element};
        pool_all_free(hm);
        // Its drawn place lies apart from its script place: the elements start from the script place.
        put_obj(hm, 5, 0, gunner(GUNNER_DEPTH_MAIN, k.zoom).pos_x(fix(150)).pos_y(fix(80)).x(fix(155)).y(fix(73)));
        put_obj(hm, 5, 2, GameObj{}.handler(k.emitter).parent(GUN).timer_byte(1).aux(7).move_rem_y(-1));
        // Frames 1-6 with the list empty: nothing drawn, A1 left at the gunner.
        native_regs_t in;
        RowResult r;
        for (int f = 0; f < 6; f++) {
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            r = run_fn(k.emitter, EMT, &in);
            ASSERT_TRUE(r.done());
            EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
        }
        // On an empty list D0 is the -1 that marks its end, A0 stays at the emitter as the last
        // record looked at, and A1 at the gunner.
        native_regs_t want = returned_regs(StackCall{}, in);
        want.a[0] = EMT;
        want.d[0] = 0xFFFFFFFF;
        want.a[1] = GUN;
        EXPECT_TRUE(same_regs(r.regs, want)) << hex(k.emitter) << ": an empty list";
        // Frame 7: the element heads the list, hidden until its START has run.
        r = run_fn(k.emitter, EMT, &in);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
        ASSERT_EQ(live(9, k.element_start).size(), 1u) << hex(k.emitter);
        const uint32_t el = live(9, k.element_start)[0];
        // The list is doubly linked through the two move remainder fields: y holds the next record
        // and x the previous one. The emitter acts as the head, so the first element points back
        // at it, and -1 ends the chain.
        EXPECT_EQ(obj(EMT).move_rem_y(), int32_t(el));
        EXPECT_EQ(obj(el).move_rem_x(), int32_t(EMT));
        EXPECT_EQ(obj(el).move_rem_y(), -1);
        EXPECT_EQ(sub(obj(el)), 1);
        want = returned_regs(StackCall{}, in);
        want.a[0] = el;
        want.d[0] = 0xFFFFFFFF;
        want.a[1] = el;
        EXPECT_TRUE(same_regs(r.regs, want)) << hex(k.emitter) << ": the element spawned, none drawn";

        r = run_fn(k.element_start, el, &in);
        ASSERT_TRUE(r.done());
        GameObj e = obj(el);
        EXPECT_EQ(e.handler(), k.element);
        EXPECT_EQ(sub(e), 0) << "shown from now on";
        EXPECT_EQ(e.x(), fix(150 + k.dx)) << hex(k.element) << " zoom " << int(k.zoom);
        EXPECT_EQ(e.y(), fix(80 + k.dy)) << hex(k.element) << " zoom " << int(k.zoom);
        EXPECT_EQ(e.behaviour(), ELEMENT_LIST);
        want = returned_regs(StackCall{}, in);
        want.a[1] = GUN;
        if (k.follows) {
            EXPECT_EQ(e.param(), uint32_t(k.drift)) << "twice the scale";
            // For an element of the depth trail this field is the follow flag. While it is set the
            // element takes its height from the gunner.
            EXPECT_EQ(e.player_index(), 1);
            EXPECT_EQ(hm.ram16(el + 30), uint16_t(k.zoom << 8 | 0x66));
            want.d[0] = uint32_t(k.drift);
            want.d[1] = 2;
        } else {
            want.d[0] = (in.d[0] & 0xFFFF0000) | 0x0051;
        }
        EXPECT_TRUE(same_regs(r.regs, want)) << hex(k.element_start);

        // The emitter draws it, its y against the scroll.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        r = run_fn(k.emitter, EMT, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{tile(11)});
        // The emitter's drawing walk also scrolls the element, by half a pixel a frame. The
        // element's own step leaves the scroll out, so the two must both run for it to move
        // correctly.
        EXPECT_EQ(obj(el).y(), fix(80 + k.dy) - int32_t(SCROLL_Y));
        EXPECT_EQ(r.regs.a[0], el) << "the last element visited";
        EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
        EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
        const uint32_t flip_word = uint32_t(obj(el).flip()) << 8;
        EXPECT_EQ(r.regs.d[1], k.emitter == GUNNER_TRAIL_DEPTH_EMITTER_MAIN ? 0x0001FFFFu : (in.d[1] & 0xFFFF0000) | flip_word);

        // The gunner rises and changes its zoom: a following element goes
        // with it, at the drop of the gunner's zoom, not of its own.
        constexpr int16_t DROP_AT_ZOOM[3] = {38, 57, 85};
        // The next zoom, wrapping from 2 to 0, makes the gunner's zoom differ from the one the
        // element started with. From 1 to 2 the element keeps drifting by 3 pixels but now hangs
        // 85 below the gunner instead of 57.
        const uint8_t zoom_now = uint8_t((k.zoom + 1) % 3);
        put_obj(hm, 5, 0, obj(GUN).pos_y(fix(50)).zoom_y(zoom_now));
        const int32_t y0 = obj(el).y();
        r = run_fn(k.element, el, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(el).x(), fix(150 + k.dx) - k.drift) << "its own drift, kept from its start";
        EXPECT_EQ(obj(el).y(), k.follows ? fix(50 + DROP_AT_ZOOM[zoom_now]) : y0) << "gunner's zoom " << int(zoom_now);
        want = returned_regs(StackCall{}, in);
        if (k.follows) {
            want.d[0] = uint32_t(k.drift);
            // The low word of D1 is the unscaled drop of 38, whatever the zoom.
            want.d[1] = (in.d[1] & 0xFFFF0000) | 38;
            want.a[1] = GUN;
        }
        EXPECT_TRUE(same_regs(r.regs, want)) << hex(k.element) << ": a step that loads nothing";

        // The gunner is gone: no more releases; the element keeps its height,
        // loads its second entry, holds, unlinks; then the emitter ends.
        put_obj(hm, 5, 0, obj(GUN).timer_byte(0).pos_y(fix(20)));
        const int32_t kept = obj(el).y();
        // A marker beside the follow flag. Clearing the flag as a word would wipe it.
        hm.put8(el + 35, 0x5A);
        r = run_fn(k.element, el, &in);
        ASSERT_TRUE(r.done());
        // With the gunner's timer byte at 0 the element ignores the gunner's new height of 20 and
        // clears its follow flag, so its height now changes by scrolling alone.
        EXPECT_EQ(obj(el).y(), kept);
        EXPECT_EQ(obj(el).player_index(), 0);
        EXPECT_EQ(hm.ram8(el + 35), 0x5A) << "the follow flag is a byte";
        EXPECT_EQ(r.regs.d[0], ((k.follows ? uint32_t(k.drift) : in.d[0]) & 0xFFFF0000) | 0x0052);
        EXPECT_EQ(r.regs.a[1], ELEMENT_LIST + 12 + 8);
        EXPECT_EQ(r.regs.d[1], in.d[1]);
        int frames = 0;
        // The emitter runs before the element in each pass. Pass 1 draws it and its timer goes
        // from 2 to 1; pass 2 draws it again and it reaches the hold and unlinks; pass 3 finds the
        // list empty and the emitter ends. The limit of 10 stops the loop if the emitter does not
        // end.
        for (; hm.ram32(EMT) == k.emitter && frames < 10; frames++) {
            frame_of(states);
            EXPECT_EQ(live(9, k.element_start).size(), 0u) << "no release once the gunner is gone";
        }
        EXPECT_EQ(frames, 3) << "two frames of the second entry, then the emitter finds the list empty";
        EXPECT_EQ(obj(el).handler(), OBJ_DYING1);
        EXPECT_EQ(hm.ram32(EMT), OBJ_DYING1);
        EXPECT_EQ(obj(el).y(), kept - 2 * int32_t(SCROLL_Y)) << "drawn twice more, nothing else moves it";
    }
}

// The middle of three elements ends, which must join its two neighbours in both directions and
// leave the emitter's head pointer alone. A link missed on either side would leave the list
// leading to a dead record.
TEST_F(ScriptGunners, AnElementThatEndsUnlinksItselfFromTheMiddleOfTheList) {
    constexpr uint32_t P[] = {obj_addr(9, 0), obj_addr(9, 1), obj_addr(9, 2)};  // newest first
    for (const uint32_t row : {GUNNER_TRAIL_ELEMENT_MAIN, GUNNER_TRAIL_DEPTH_ELEMENT_MAIN}) {
        pool_all_free(hm);
        // With the gunner gone the elements do not follow it and the emitter does not release a
        // new one into the list under test.
        put_obj(hm, 5, 0, gunner(GUNNER_DEPTH_MAIN).timer_byte(0));
        put_obj(hm, 5, 2, GameObj{}.handler(GUNNER_TRAIL_DEPTH_EMITTER_MAIN).parent(GUN).move_rem_y(int32_t(P[0])));
        for (uint32_t i = 0; i < 3; i++)
            put_obj(hm, 9, i,
                    GameObj{}.handler(row).timer(0).parent(EMT).frame(frame(12)).behaviour(ELEMENT_LIST + 12)
                        .behaviour_timer(i == 1 ? 1 : 5).move_rem_x(int32_t(i == 0 ? EMT : P[i - 1]))
                        .move_rem_y(i == 2 ? -1 : int32_t(P[i + 1])));
        native_regs_t in;
        const RowResult r = run_fn(row, P[1], &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(P[1]).handler(), OBJ_DYING1);
        EXPECT_EQ(obj(P[0]).move_rem_y(), int32_t(P[2]));
        EXPECT_EQ(obj(P[2]).move_rem_x(), int32_t(P[0]));
        // The head still names the newest element: the removal rewrote the next link of the
        // previous element, not the emitter's.
        EXPECT_EQ(obj(EMT).move_rem_y(), int32_t(P[0]));
        EXPECT_EQ(r.regs.a[1], P[0]) << "the previous element";
        EXPECT_EQ(r.regs.d[0] & 0xFFFF, 0x8000u) << "the hold's frames word";

        // The emitter draws the two left, the oldest last.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult e = run_fn(GUNNER_TRAIL_DEPTH_EMITTER_MAIN, EMT);
        ASSERT_TRUE(e.done());
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 2u);
        // A0 ends on the last element visited, which shows that the walk passed over the removed
        // one and reached the oldest. The emitter itself goes on although the gunner is gone,
        // because its list is not empty.
        EXPECT_EQ(e.regs.a[0], P[2]);

        // A list that never ends is not walked.
        put_obj(hm, 9, 2, obj(P[2]).move_rem_y(int32_t(P[0])));
        EXPECT_TRUE(declined_clean(run_fn(GUNNER_TRAIL_DEPTH_EMITTER_MAIN, EMT)));
    }
}

// ---- the table -------------------------------------------------------------------

TEST(ScriptGunnerRows, SevenObjectRowsAndNineRegisterRowsOfStageEnemiesOne) {
    expect_obj_rows({FLAT, GUNNER_DEPTH_MAIN, BARE_START, COMPANION_START, GUNNER_COMPANION_MAIN, GUNNER_DEPTH_COMPANION, GUNNER_DEPTH_COMPANION_MAIN}, 7);
    const tq_native_table_t* t = tq_native_program_table();
    // A table that fails to build comes back as null, and its fault text is printed with the
    // assertion.
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    for (const uint32_t a : {DEPTH_START, EMITTER_START, GUNNER_TRAIL_EMITTER_MAIN, ELEMENT_START, GUNNER_TRAIL_ELEMENT_MAIN, DEPTH_EMITTER_START,
                             GUNNER_TRAIL_DEPTH_EMITTER_MAIN, DEPTH_ELEMENT_START, GUNNER_TRAIL_DEPTH_ELEMENT_MAIN}) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        // The subsystem numbers are kept in an array parallel to the rows, so the row's position
        // in one indexes the other.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 7u) << hex(a);
        EXPECT_EQ(std::string(it->desc), "Fn 0x" + hex(a).substr(2) + " auto");
    }
}

}  // namespace

// The splitting enemy: its start by zoom, its live frame with the zoom
// correction, the split into three smaller copies and the bomb vortex.
#include <vector>

#include "game/bosses/scripted/fn_184322.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/nested_call.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;

// Runs the splitting enemy's start state and its body state through single row calls on a
// hand-built ROM and RAM image, then checks the object record, collision lists, score, sound and
// returned registers. The fixture writes the records, lists and scripts both states read. The
// start state turns a parameter and a spawner's position into a live object, while the body state
// is entered with a ready-made live object. Cases share that memory, so loops put back whatever an
// earlier run moved, such as the pool, the scores or the sprite pointer.
constexpr uint32_t O = obj_addr(9, 0), SPAWNER = obj_addr(4, 2), SHOT = obj_addr(7, 0);
constexpr uint32_t F1 = 0x1C0000, GRID = 0x1C0100, WAIT_SCRIPT = 0x1C0300, SOUND_SCRIPT = 0x1C0320;


class Splitting : public ScriptBossTest {
protected:
    Splitting() {
        put_tile_frame(hm, F1, 0x301, 0x0005);
        // Three cells high and two wide, so 48 by 32 pixels. The centring checks subtract half of
        // each, 24 in y and 16 in x.
        put_grid_frame(hm, GRID, 3, 2, 0x310);
        // The start record: flip, zoom, hp 5, attack 2, box 0..32 x 0..48, points 700.
        hm.poke_rom_bytes(0x1844F8, {0x00, 0x00, 0x12, 0x34, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x20,
                                     0x00, 0x00, 0x00, 0x30, 0x02, 0xBC, 0x00, 0x17, 0xC7, 0x04});
        // The type word sits directly behind the 22-byte start record and directly before the list
        // at 0x184510. Tests poke this word again to change the list's type.
        hm.poke_rom16(0x18450E, 0);
        put_anim_list(hm, 0x184510, {{9, GRID}});
        ListScript(hm, 0x184516).op(0x17921A, 6);
        ListScript(hm, WAIT_SCRIPT).op(0x17921A, ListScript::FOREVER);
        ListScript(hm, SOUND_SCRIPT).op(0x179276, ListScript::FOREVER, 77, 0xFFFF);
        put_sound_commands(hm, {77});
        hm.poke_rom16(0x179B3A, 0);
        put_anim_list(hm, 0x179B3C, {{5, F1}});
        hm.poke_rom16(0x17C79C, 0);
        put_anim_list(hm, 0x17C79E, {{7, F1}});
        hm.poke_rom16(0x17C7DC, 0);
        put_anim_list(hm, 0x17C7DE, {{8, F1}});
        // Left, right, top, bottom. The negative top goes in as a two's complement word, so it has
        // to be read back as signed.
        const int16_t bounds[4] = {0, 320, -10, 240};
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(0x1849F8 + 2 * i, uint16_t(bounds[i]));
        // The two scores differ so that a credit to the wrong player shows: 700 points make 1700
        // for the first and 2700 for the second.
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 4, 2, GameObj{}.handler(0x123456).world_x(fixed(100)).world_y(fixed(60)));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // An end pointer equal to the list's start means an empty list. Joining moves it on by
        // four bytes.
        hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
        hm.put32(COLL_TARGET_END, COLL_TARGET_LIST);
    }
    native_regs_t regs(uint32_t obj = O) const {
        native_regs_t r = entry_regs();
        r.a[0] = obj;
        return r;
    }
    RowResult run(uint32_t row, uint32_t obj = O) { return call_row(row, StackCall{}, regs(obj)); }
    // The expected result when a row changes no register. Tests overwrite just the registers a row
    // may change, so an unplanned change elsewhere fails the comparison.
    native_regs_t kept() const { return returned_regs(StackCall{}, regs()); }
    static GameObj live(int16_t x, int16_t y, uint8_t zoom) {
        return GameObj{}.handler(SPLITTER_STATE_BODY).world_x(fixed(x)).world_y(fixed(y)).hp(fixed(1)).frame(GRID).zoom_x(zoom)
            .zoom_y(zoom).angle(0x1000).anim_timer(0xFFFF).script(WAIT_SCRIPT).script_timer(0xFFFF).anim_type(0).flip(0)
            .colour(0).hit_by(0).loop_count(0);
    }
    void place(const GameObj& o) {
        put_obj(hm, 9, 0, o);
        // The same 700 points the start record holds. The body state is run without the start, so
        // the value must be put in by hand.
        hm.put16(O + 98, 700);
        // The vortex test expects this 0x0C as the colour after a run that began with colour 3.
        hm.put8(O + 34, 0x0C);
    }
};

// Smaller copies fly slower and have a smaller box: (255 - z) x 256 / 100.
TEST_F(Splitting, TheStartSetsSpeedAndBoxByTheZoom) {
    struct Case {
        uint8_t zoom;
        int16_t speed, right, bottom;
    } cases[] = {{0, 652, 32, 48}, {64, 488, 28, 44}, {128, 325, 24, 40}, {255, 0, 17, 33}};
    // Speed is cut to a whole number: zoom 64 gives 191 x 256 / 100 = 488.96, hence 488. The box's
    // right and bottom each lose zoom >> 4, so zoom 255 takes 15 off and leaves 17 and 33.
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.zoom));
        // The parameter packs four bytes: signed x offset, signed y offset, zoom and heading. 0xFD
        // and 0xFE are -3 and -2, which moves the spawner's (100, 60) to (97, 58).
        put_obj(hm, 9, 0, GameObj{}.handler(SPLITTER_STATE_START).parent(SPAWNER).param(0xFDFE0000u | k.zoom << 8 | 0x44));
        const RowResult r = run(SPLITTER_STATE_START);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(O);
        EXPECT_EQ(o.speed(), k.speed);
        EXPECT_EQ(o.box_right(), k.right);
        EXPECT_EQ(o.box_bottom(), k.bottom);
        EXPECT_EQ(o.zoom_x(), k.zoom);
        EXPECT_EQ(o.zoom_y(), k.zoom);
        EXPECT_EQ(o.angle() >> 8, 0x44);
        EXPECT_EQ(o.rel_x(), -3);
        EXPECT_EQ(o.rel_y(), -2);
        EXPECT_EQ(o.world_pixel_x(), 97);
        EXPECT_EQ(o.world_pixel_y(), 58);
        EXPECT_EQ(o.pixel_x(), 97);
        EXPECT_EQ(o.pixel_y(), 58);
        EXPECT_EQ(o.hp(), 0x8000);  // 5.0 over ten
        EXPECT_EQ(o.script(), 0x184516u);
        EXPECT_EQ(o.script_timer(), 6);
        EXPECT_EQ(o.frame(), GRID);
        EXPECT_EQ(o.handler(), SPLITTER_STATE_BODY);
        native_regs_t want = kept();
        want.d[0] = 0;
        // The y offset -2 is sign-extended to a long and the position is added to its low word
        // alone, so the upper word stays 0xFFFF.
        want.d[1] = 0xFFFF0000u | 58;
        want.a[1] = 0x184516;
        want.a[4] = SPAWNER;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // Offsets down and right: nothing above the y word in D1.
    put_obj(hm, 9, 0, GameObj{}.handler(SPLITTER_STATE_START).parent(SPAWNER).param(0x05020000));
    const RowResult down = run(SPLITTER_STATE_START);
    ASSERT_TRUE(down.done());
    EXPECT_EQ(obj(O).world_pixel_x(), 105);
    EXPECT_EQ(down.regs.d[1], 62u);
    // D0 takes the list's whole type word (a timed list with attributes here).
    hm.poke_rom16(0x18450E, 8);
    put_obj(hm, 9, 0, GameObj{}.handler(SPLITTER_STATE_START).parent(SPAWNER).param(0x05020000));
    const RowResult typed = run(SPLITTER_STATE_START);
    ASSERT_TRUE(typed.done());
    EXPECT_EQ(typed.regs.d[0], 8u);
    // An animation the service cannot start is the game's.
    hm.poke_rom16(0x18450E, 13);
    put_obj(hm, 9, 0, GameObj{}.handler(SPLITTER_STATE_START).parent(SPAWNER));
    EXPECT_TRUE(declined_clean(run(SPLITTER_STATE_START)));
}

// The zoom correction takes the frame's height and the x zoom for both axes.
TEST_F(Splitting, ALiveFrameCorrectsForTheZoomJoinsBothListsAndDraws) {
    // The zooms differ on purpose: the x zoom gives a shift of 6, where the y zoom would give 12.
    place(live(100, 60, 0x40).zoom_y(0x80));
    const RowResult r = run(SPLITTER_STATE_BODY);
    ASSERT_TRUE(r.done());
    // Three cells of height times 0x40 is 192, and 192 >> 5 is 6. Using the width of two cells
    // would give 4.
    const int16_t l = (3 * 0x40) >> 5;
    EXPECT_EQ(obj(O).pixel_x(), 100 + l - 16);
    EXPECT_EQ(obj(O).pixel_y(), 60 + l - 24);
    EXPECT_EQ(obj(O).handler(), SPLITTER_STATE_BODY);
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{O});
    EXPECT_EQ(hm.ram32(COLL_TARGET_LIST), O);
    EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_TARGET_LIST + 4);
    native_regs_t want = kept();
    want.d[0] = 0xFFFF;
    want.d[1] = 0x2FFFF;
    // Six sprite records of 16 bytes, one for each cell of the 3 by 2 frame.
    want.a[1] = SPRITE_FIRST + 16 * 6;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), nested_long_args({0x18447E}));

    // The tick takes the whole type word: a 16-direction list gives the
    // heading's frame (direction 1 of heading 0x10), which is centred.
    constexpr uint32_t DIRS = 0x1C0400;
    for (uint32_t i = 0; i < 16; i++) hm.poke_rom32(DIRS + 4 * i, i == 1 ? GRID : F1);
    // The object starts on F1 and entry 1 alone holds GRID, so both a frame left unchanged and a
    // wrong direction fail.
    place(live(100, 60, 0).frame(F1).anim_type(1).anim_list(DIRS));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run(SPLITTER_STATE_BODY).done());
    EXPECT_EQ(obj(O).frame(), GRID);
    EXPECT_EQ(obj(O).pixel_x(), 100 - 16);
}

// The bounds count as inside.
TEST_F(Splitting, OutsideThePlayFieldItIsFreedWithItsRegistersKept) {
    struct Case {
        int16_t x, y;
        // Each freed case lies one pixel past a single bound, and the two kept cases sit exactly
        // on two bounds at once.
        bool freed;
    } cases[] = {{321, 60, true}, {320, 240, false}, {0, -10, false}, {-1, 60, true}, {100, 241, true}, {100, -11, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        pool_all_free(hm);
        place(live(k.x, k.y, 0).script(SOUND_SCRIPT));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run(SPLITTER_STATE_BODY);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 9, 0), k.freed);
        // The script's sound goes out either way.
        EXPECT_EQ(played(r), std::vector<uint8_t>{77});
        if (!k.freed) {
            EXPECT_EQ(obj(O).handler(), SPLITTER_STATE_BODY);
            continue;
        }
        EXPECT_TRUE(same_regs(r.regs, kept()));
        const native_regs_t in = regs();
        EXPECT_EQ(below_entry_a7(hm, StackCall{}, 20), nested_long_args({in.d[0], O, in.a[1], 0x17C796, O}));
    }
}

// Zoom 0 and 64 split into three copies a size smaller around the heading;
// 128 does not; a full group spawns fewer. The enemy itself explodes.
TEST_F(Splitting, ALargeEnemySplitsIntoThreeFannedCopiesWhenDestroyed) {
    // The y zoom decides; the x zoom is another size each time.
    struct Case {
        // A copy's parameter has zero offsets, the zoom plus 0x40, and the heading less 0x20,
        // unchanged or plus 0x20. Heading 0x10 wraps to 0xF0 on the low side. Zoom 64 still
        // splits, 65 does not.
        uint8_t zoom;
        uint32_t free_slots;
        std::vector<uint32_t> params;
    } cases[] = {
        {0, 32, {0x40F0, 0x4010, 0x4030}},
        {64, 32, {0x80F0, 0x8010, 0x8030}},
        {65, 32, {}},
        {128, 32, {}},
        {0xC0, 32, {}},  // unsigned: not a small negative
        {64, 2, {0x80F0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.zoom) << " free " << k.free_slots);
        pool_all_free(hm);
        // Slot 0 counts as free here but the enemy takes it. With 2 free, slots 1 to 30 are filled
        // and slot 31 is left for one copy.
        for (uint32_t s = 1; s < 32 - (k.free_slots - 1); s++) {
            obj_set_free(hm, 9, s, false);
            // Replaces any start handler an earlier case left in the slot, which the scan below
            // would count as a new copy.
            hm.put32(obj_addr(9, s), 0x777777);
        }
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
        // Flipping the top bit puts the x zoom on the other side of the limit for 0, 64, 128 and
        // 0xC0, so a split decided by x would fail. The hit leads to the first player through the
        // shot's parent.
        place(live(100, 60, k.zoom).zoom_x(uint8_t(k.zoom ^ 0x80)).hp(0).hit_by(1).hit_partner(SHOT).box_right(4));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run(SPLITTER_STATE_BODY);
        ASSERT_TRUE(r.done());
        std::vector<uint32_t> params;
        for (uint32_t s = 0; s < 32; s++)
            if (!obj_is_free(hm, 9, s) && hm.ram32(obj_addr(9, s)) == SPLITTER_STATE_START) params.push_back(obj(obj_addr(9, s)).param());
        EXPECT_EQ(params, k.params);
        // The dying enemy explodes and its killer scores it.
        EXPECT_EQ(obj(O).handler(), STATE_EXPLODING);
        EXPECT_EQ(hm.ram32(PLAYER_RECS[0] + 72), 1700u);
    }
}

TEST_F(Splitting, ACopyStartsAtItsSplittersPositionASizeSmaller) {
    place(live(150, 90, 0).hp(0).box_right(4).angle(0x1000));
    ASSERT_TRUE(run(SPLITTER_STATE_BODY).done());
    uint32_t copy = 0;
    for (uint32_t s = 0; s < 32 && !copy; s++)
        if (!obj_is_free(hm, 9, s) && hm.ram32(obj_addr(9, s)) == SPLITTER_STATE_START) copy = obj_addr(9, s);
    ASSERT_NE(copy, 0u);
    // The copy starts after its splitter has begun to explode, so the splitter's position must
    // still be readable then.
    ASSERT_TRUE(run(SPLITTER_STATE_START, copy).done());
    EXPECT_EQ(obj(copy).world_pixel_x(), 150);
    EXPECT_EQ(obj(copy).world_pixel_y(), 90);
    EXPECT_EQ(obj(copy).zoom_x(), 64);
    EXPECT_EQ(obj(copy).speed(), 488);
    EXPECT_EQ(obj(copy).angle() >> 8, 0xF0);
}

// Nobody shot it: the bomb's player scores it, and the vortex takes it over.
TEST_F(Splitting, TheVortexCreditsTheScoringPlayer) {
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    rom_roots(hm);
    // No hit is recorded on the object, so the points can reach the second player just through the
    // scoring player set above.
    place(live(150, 90, 0).colour(3));
    const RowResult r = run(SPLITTER_STATE_BODY);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(PLAYER_RECS[1] + 72), 2700u);
    EXPECT_EQ(obj(O).colour(), 0x0C);
    EXPECT_TRUE(obj(O).handler() == COLL_STATE_VORTEX || obj(O).handler() == COLL_STATE_VORTEX_END);
    EXPECT_EQ(r.regs.d[0], 700u);
    EXPECT_EQ(r.regs.a[1], PLAYER_RECS[1]);
}

}  // namespace

// The scroll-bound scenery sprites and the line-RAM fade, each called through
// its register-form row on fabricated records: what they draw and where,
// when they end, the registers they leave and the bytes below A7.
#include <vector>

#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_3/fn_112136.h"
#include "game/enemies/stage_enemies_3/fn_1121AE.h"
#include "game/enemies/stage_enemies_3/fn_112376.h"
#include "game/enemies/stage_enemies_3/fn_11257E.h"
#include "game/enemies/stage_enemies_3/fn_1127C0.h"
#include "game/enemies/stage_enemies_3/fn_112914.h"
#include "game/flow/fn_162C4E.h"
#include "game/flow/fn_164654.h"
#include "native/tq_game_ram.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

// Rows named by bare address rather than by a shared constant. The tests enter a row at such an
// address and also expect to find it in the object's handler afterwards, because a living sprite
// stores its own row there.
constexpr uint32_t PINNED = 0x1120A8, DEPTH_PINNED = 0x112ADA;
constexpr uint32_t TARGET_FREE = 0x11235A;
// Entry n goes with entry n of PARALLAX_RECORDS, so the two arrays must keep the same order.
constexpr uint32_t PARALLAX_STARTS[5] = {0x112914, 0x11291E, 0x112928, 0x112932, 0x11293C};

// A single byte in RAM. The depth sprite's test also fills the byte after it, to show that the
// neighbour is not read along with it.
constexpr uint32_t BG_DEPTH = 0x40BBBA;
// The records lie 16 bytes apart, four longs each, so the end of one is the address of the next.
// The start test relies on this when it expects A1 at record + 16.
constexpr uint32_t PARALLAX_RECORDS[5] = {0x112946, 0x112956, 0x112966, 0x112976, 0x112986};
// The handlers expected in the two objects that the target's end puts into group 0, in slot order.
constexpr uint32_t LEFT_BEHIND = 0x1122C2, LEFT_BEHIND_TOO = 0x112368;

// Fabricated ROM data is kept in separate ranges: the 256 frames take 8 bytes each and end at
// 0x0E07FF, below the animation lists at LISTS, the one-shot records at 0x0E5000 and the
// undrawable frame at 0x0E6000.
constexpr uint32_t TILES = 0x0E0000;
// The address of a one-tile frame whose sprite shows tile number 0x500 + t. For example tile(11)
// is 0x0E0058 and appears in the sprite list as 0x50B.
constexpr uint32_t tile(uint16_t t) { return TILES + 8u * t; }
constexpr uint32_t LISTS = 0x0E4000;

// Shared ground for the tests: one object in a fixed pool slot, a set of recognisable frames, and
// the register state a draw should leave. A test fills the object with put, runs a row on OBJ,
// then reads the result back through o and tiles.
class Scenery : public GroundTest {
protected:
    // Group 6, slot 3. The same pair is written out in put and in the obj_is_free checks, so all
    // of them must change together.
    static constexpr uint32_t OBJ = obj_addr(6, 3);

    Scenery() {
        for (uint16_t t = 0; t < 0x100; t++) put_tile_frame(hm, tile(t), uint16_t(0x500 + t), 0x0A07);
        // Both variants of the explosion are needed, since the target's end picks one by the byte
        // at RAM_SND_ALT.
        put_sound_commands(hm, {SOUND_EXPLOSION, SOUND_EXPLOSION + SOUND_ALT_SHIFT});
    }
    void put(GameObj o) { put_obj(hm, 6, 3, o); }
    GameObj o() const { return obj(OBJ); }
    // The registers a draw of the object leaves: a one-tile frame's x and
    // attribute, its flip word, the list pointer one entry on.
    native_regs_t drawn_regs(const native_regs_t& in, uint32_t entries = 1) const {
        // Starts from what a plain return leaves and overwrites only D0, D1 and A1, so a change to
        // another register shows up as a mismatch.
        native_regs_t want = returned_regs(StackCall{}, in);
        // Reads the object as it stands after the run, so call this after run_fn. It also serves
        // sprites that are drawn and then freed, which works because their position, flip and
        // colour are still readable in the slot.
        const GameObj g = o();
        // The flip bits are XORed into the high byte of the frame's attribute: a flip of 3 would
        // turn 0x0A07 into 0x0907.
        uint16_t attr = uint16_t(0x0A07 ^ (uint16_t(g.flip()) << 8));
        // A colour other than zero replaces the low byte of the attribute. The flashing target's
        // 0x42 gives 0x0A42, while colour 0 keeps the frame's own 0x07.
        if (g.colour()) attr = uint16_t((attr & 0xFF00) | g.colour());
        // The x is cut to 12 bits, so a sprite at pixel -48 leaves 0x0FD0 in the high word.
        want.d[0] = uint32_t(g.pixel_x() & 0xFFF) << 16 | attr;
        // Only the low word of D1 is replaced; its high word must come through from the entry
        // value.
        want.d[1] = (in.d[1] & 0xFFFF0000) | (uint32_t(g.flip()) << 8);
        // One list entry takes 16 bytes. The count assumes that the sprite pointer was put back to
        // SPRITE_FIRST before the run.
        want.a[1] = SPRITE_FIRST + 16 * entries;
        return want;
    }
    // Reads from the start of the list, so a loop that runs several cases has to reset
    // RAM_SPRITE_PTR before each run.
    std::vector<uint16_t> tiles() const { return tiles_from(SPRITE_FIRST); }
};

// Longs as they lie in memory, lowest address first.
std::vector<uint8_t> bytes_of(std::initializer_list<uint32_t> longs) {
    // High byte first, as the 68000 stores a long: 0x1120D8 becomes 00 11 20 D8.
    std::vector<uint8_t> out;
    for (const uint32_t v : longs)
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    return out;
}

TEST_F(Scenery, RowsOfTheSceneryRoutines) {
    // Every row that the tests below enter through run_fn is in this list.
    expect_fn_rows({PINNED, SCENERY_ZOOM_STATE_ZOOMING, SCENERY_ZOOM_STATE_FREE, BG_STATE_FLOOR_TARGET, SCENERY_TARGET_STATE_TICK, SCENERY_TARGET_STATE_END, TARGET_FREE, SCENERY_FADE_STATE_FADING, SCENERY_PF3_STATE_PINNED,
                    MIDDLE_BG_SPAWNED_PART, SCENERY_ONE_SHOT_STATE_PLAYING, PARALLAX_STARTS[0], PARALLAX_STARTS[1], PARALLAX_STARTS[2],
                    PARALLAX_STARTS[3], PARALLAX_STARTS[4], SCENERY_PARALLAX_STATE_DRIFTING, DEPTH_PINNED},
                   9);
}

// ---- pinned to playfield 4 ---------------------------------------------------------------

// A sprite at world x 500 shows while playfield 4's scroll lies within
// 69..611 and is freed once it reaches 612.
TEST_F(Scenery, PinnedSpriteShowsWhileOnScreenAndGoesWellPastIt) {
    // With the fraction 0x4000 added to the scroll, 69 puts the sprite at 430.75 and 611 at
    // -111.25, both drawn. The -30000 case pins the comparison as signed: read as unsigned it
    // would be 35536, past 612, and the sprite would be freed.
    const struct {
        int16_t scroll;
        bool drawn, freed;
    } cases[] = {{68, false, false}, {69, true, false},  {300, true, false},
                 {611, true, false}, {612, false, true}, {-30000, false, false}};
    for (const auto& k : cases) {
        // Its state word left elsewhere: the row re-arms itself.
        put(GameObj{}.handler(SCENERY_ZOOM_STATE_ZOOMING).frame(tile(1)).x(0x01020304).script(0x01F48000));
        // The fraction in the low word shows that the whole 16.16 scroll is subtracted, although
        // the limits are tested on whole pixels.
        hm.put32(RAM_PF4_SCROLL_X, uint32_t(k.scroll) << 16 | 0x4000);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t in;
        const RowResult r = run_fn(PINNED, OBJ, &in);
        ASSERT_TRUE(r.done()) << k.scroll;
        EXPECT_EQ(obj_is_free(hm, 6, 3), k.freed) << k.scroll;
        EXPECT_EQ(tiles().size(), k.drawn ? 1u : 0u) << k.scroll;
        const StackCall stack;
        if (k.drawn) {
            // The subtraction is done unsigned and then converted, so a scroll beyond the world x
            // gives a negative position without signed overflow.
            EXPECT_EQ(o().x(), int32_t(0x01F48000 - (uint32_t(k.scroll) << 16 | 0x4000))) << k.scroll;
            EXPECT_TRUE(same_regs(r.regs, drawn_regs(in))) << k.scroll;
            // The bytes left under the entry stack pointer are part of the result, so the long
            // that the draw path leaves there is compared as well.
            EXPECT_EQ(below_entry_a7(hm, stack, 4), bytes_of({0x1120D8}));
        } else {
            // The x planted before the run is still there: the position is stored only on the
            // drawing path, not when the sprite is off screen or freed.
            EXPECT_EQ(o().x(), 0x01020304) << k.scroll;
            EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in))) << k.scroll;
        }
        // The stack grows downwards, so the list reads backwards from the order of the pushes: the
        // argument OBJ went first and stands last, and D0 went last and stands first.
        if (k.freed) {
            // The argument, the return address, then the saves of A1, A0 and D0.
            EXPECT_EQ(below_entry_a7(hm, stack, 20), bytes_of({in.d[0], in.a[0], in.a[1], 0x1120E2u, OBJ}));
        } else {
            EXPECT_EQ(o().handler(), PINNED);
        }
    }
}

// The depth sprite draws while left of x 320 and is freed once the
// background's depth byte is set; otherwise it re-arms its state, whatever
// state it entered from.
TEST_F(Scenery, DepthPinnedSpriteDrawsLeftOf320AndEndsWithTheDepth) {
    // The limit is tested on the full 16.16 difference: a scroll of 0x00000001 gives one 65536th
    // less than 320 and draws, a scroll of 0 gives exactly 320 and does not. The last case shows
    // that the depth byte counts only for a sprite that was drawn; at 320 it stays alive with the
    // byte set.
    const struct {
        uint32_t world, scroll;
        uint8_t depth;
        bool drawn, freed;
    } cases[] = {
        {0x01400000, 0x00010000, 0, true, false},  {0x01400000, 0x00000001, 0, true, false},
        {0x01400000, 0x00000000, 0, false, false}, {0x00100000, 0x00500000, 0, true, false},
        {0x01400000, 0x00010000, 1, true, true},   {0x01400000, 0x00000000, 1, false, false},
    };
    for (const auto& k : cases) {
        put(GameObj{}.handler(0x00ABCDEF).frame(tile(2)).x(0x0BADF00D).script(k.world));
        hm.put32(RAM_PF4_SCROLL_X, k.scroll);
        hm.put8(BG_DEPTH, k.depth);
        // A word read at BG_DEPTH would see 0x0077 in the cases with depth 0 and free the sprite
        // too early.
        hm.put8(BG_DEPTH + 1, 0x77);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t in;
        const RowResult r = run_fn(DEPTH_PINNED, OBJ, &in);
        ASSERT_TRUE(r.done());
        const uint32_t d0 = k.world - k.scroll;
        EXPECT_EQ(tiles().size(), k.drawn ? 1u : 0u) << hex(d0);
        EXPECT_EQ(obj_is_free(hm, 6, 3), k.freed) << hex(d0);
        const StackCall stack;
        if (k.drawn) {
            EXPECT_EQ(uint32_t(o().x()), d0);
            EXPECT_TRUE(same_regs(r.regs, drawn_regs(in)));
        } else {
            native_regs_t want = returned_regs(stack, in);
            // Even without a draw this row leaves the computed x in D0, unlike the playfield 4 row
            // above, which returns D0 as a plain return does.
            want.d[0] = d0;
            EXPECT_TRUE(same_regs(r.regs, want)) << hex(d0);
            EXPECT_EQ(o().x(), 0x0BADF00D);
        }
        // The sprite is drawn in the frame that frees it. The free comes after the draw and reuses
        // the same stack bytes, so its return address and argument are what remains.
        if (k.freed) {
            EXPECT_EQ(below_entry_a7(hm, stack, 8), bytes_of({0x112B06, OBJ}));
        } else if (k.drawn) {
            EXPECT_EQ(below_entry_a7(hm, stack, 4), bytes_of({0x112AF4}));
        }
        if (!k.freed) {
            EXPECT_EQ(o().handler(), DEPTH_PINNED);
        }
    }
}

// ---- the approaching zoom sprite ---------------------------------------------------------

TEST_F(Scenery, ZoomSpriteGrowsAndClosesInOnItsDriftingBase) {
    // The zoom is the low byte of 160 - b * b / 410 with b = 255 - counter. A counter of 100 gives
    // b = 155, 24025 / 410 = 58 and so 102; a counter of 300 gives b = -45 and 156. The 0 in the
    // last case is a placeholder, as its zoom is computed in the loop.
    const struct {
        int16_t counter;
        uint8_t zoom;
        uint32_t next;
    } cases[] = {{255, 160, SCENERY_ZOOM_STATE_ZOOMING},  {100, 102, SCENERY_ZOOM_STATE_ZOOMING}, {1, 3, SCENERY_ZOOM_STATE_ZOOMING},
                 {0, 2, SCENERY_ZOOM_STATE_FREE}, {300, 156, SCENERY_ZOOM_STATE_ZOOMING}, {-4928, 0, SCENERY_ZOOM_STATE_FREE}};
    for (const auto& k : cases) {
        put(GameObj{}.handler(SCENERY_ZOOM_STATE_ZOOMING).frame(tile(3)).flip(3).behaviour(0x00400000).behaviour_timer(0x0030));
        hm.put16(OBJ + 68, uint16_t(k.counter));
        // The fraction of the base y. With the 0x0030 given as behaviour_timer the base is
        // 0x00308000, or 48.5 pixels.
        hm.put16(OBJ + 78, 0x8000);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t in;
        const RowResult r = run_fn(SCENERY_ZOOM_STATE_ZOOMING, OBJ, &in);
        ASSERT_TRUE(r.done()) << k.counter;
        const int32_t b = 255 - k.counter;
        // 160 and -96 are the same in a byte. At -4928, b is 5183 and the quotient 65520, the last
        // that fits a word, which leaves a zoom of 176.
        const uint8_t z = k.counter == -4928 ? uint8_t(-(b * b / 410) - 96) : k.zoom;
        const GameObj g = o();
        EXPECT_EQ(g.zoom_y(), z) << k.counter;
        EXPECT_EQ(g.zoom_x(), z);
        EXPECT_EQ(g.behaviour(), 0x00412000u) << "the base drifts right 1.125 pixels a frame";
        // The offset from the base grows with the zoom, 0x4800 or 0.28125 pixels a step. At zoom
        // 160 that is 45 pixels, so x is 65.125 + 45 = 110.125. The base has already drifted when
        // it is used.
        EXPECT_EQ(uint32_t(g.x()), 0x00412000u + z * 0x4800u) << k.counter;
        // The y uses 0x5800 a step and a base that does not drift: at zoom 160 it is 48.5 + 55 =
        // 103.5.
        EXPECT_EQ(uint32_t(g.y()), 0x00308000u + z * 0x5800u) << k.counter;
        EXPECT_EQ(g.flip(), 0);
        EXPECT_EQ(int16_t(hm.ram16(OBJ + 68)), k.counter - 1);
        // The counter is judged by its value on entry: 1 still stays in the zoom state, 0 moves
        // on. The sprite is drawn in that last frame too, and the next state does the freeing.
        EXPECT_EQ(g.handler(), k.next);
        EXPECT_TRUE(same_regs(r.regs, drawn_regs(in)));
    }
    put(GameObj{}.handler(SCENERY_ZOOM_STATE_FREE));
    ASSERT_TRUE(run_fn(SCENERY_ZOOM_STATE_FREE, OBJ).done());
    EXPECT_TRUE(obj_is_free(hm, 6, 3));
}

// Past a counter of -4928 the square divided by 410 leaves a word.
TEST_F(Scenery, ZoomSpriteDeclinesWhereItsDivideWouldOverflow) {
    // At -4929, b is 5184 and 26873856 / 410 is 65546, one step too far for a 16-bit quotient. The
    // row must then decline with nothing written.
    for (const int16_t counter : {-4929, -20000, -32768}) {
        put(GameObj{}.handler(SCENERY_ZOOM_STATE_ZOOMING).frame(tile(3)));
        hm.put16(OBJ + 68, uint16_t(counter));
        EXPECT_TRUE(declined_clean(run_fn(SCENERY_ZOOM_STATE_ZOOMING, OBJ))) << counter;
    }
}

// ---- the target --------------------------------------------------------------------------

class SceneryTarget : public Scenery {
protected:
    // Lays out a 24-byte record: longs for frame, x and y, then words for base hit points, attack
    // and the box's left, top, right and bottom. The rank byte and playfield 2's speed get values
    // that can be recognised in the results.
    SceneryTarget() {
        hm.poke_rom32(SCENERY_TARGET_RECORD, tile(4));
        hm.poke_rom32(SCENERY_TARGET_RECORD + 4, 0x01108000);
        hm.poke_rom32(SCENERY_TARGET_RECORD + 8, 0x00604000);
        for (const auto& [off, v] : std::initializer_list<std::pair<uint32_t, int16_t>>{
                 {12, 30}, {14, 2}, {16, -9}, {18, -11}, {20, 13}, {22, 15}})
            hm.poke_rom16(SCENERY_TARGET_RECORD + off, uint16_t(v));
        hm.put8(RAM_RANK_BYTE, 0x21);
        // 1.5 pixels a frame, the distance the target moves left in the tests below.
        hm.put32(RAM_PF2_VEL_X, 0x00018000);
    }
};

TEST_F(SceneryTarget, StartTakesItsRecordAndRankScaledHitPoints) {
    // The fields are filled with leftovers first, so the checks can tell a field that was reset or
    // loaded from one that was merely zero. The argument must survive and is expected in
    // move_speed.
    put(GameObj{}
            .handler(BG_STATE_FLOOR_TARGET)
            .param(0xCAFE0003)
            .hp(0x12345678)
            .attack(0x11112222)
            .coll_flags(2)
            .flip(5)
            .anim_timer(7));
    native_regs_t in;
    const RowResult r = run_fn(BG_STATE_FLOOR_TARGET, OBJ, &in);
    ASSERT_TRUE(r.done());
    const GameObj g = o();
    EXPECT_EQ(g.move_speed(), int32_t(0xCAFE0003));
    EXPECT_EQ(g.frame(), tile(4));
    EXPECT_EQ(g.x(), 0x01108000);
    EXPECT_EQ(g.y(), 0x00604000);
    // The rank byte 33 plus the record's 30 makes 63 whole hit points. The fixed-point form also
    // requires the old low word 0x5678 to be gone.
    EXPECT_EQ(g.hp(), fix(0x21 + 30));
    EXPECT_EQ(g.attack(), fix(2));
    EXPECT_EQ(g.box_left(), -9);
    EXPECT_EQ(g.box_top(), -11);
    EXPECT_EQ(g.box_right(), 13);
    EXPECT_EQ(g.box_bottom(), 15);
    EXPECT_EQ(g.base_colour(), 100);
    EXPECT_EQ(g.coll_flags(), 0);
    EXPECT_EQ(g.flip(), 0);
    EXPECT_EQ(g.anim_timer(), 0);
    EXPECT_EQ(g.handler(), SCENERY_TARGET_STATE_TICK);
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = 0x21 + 30;
    // A1 has walked over the whole record, three longs and six words.
    want.a[1] = SCENERY_TARGET_RECORD + 24;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// It moves with playfield 2 while right of x 160 and shootable; passed or
// destroyed it goes to its end in the same frame, drawn no more.
TEST_F(SceneryTarget, MovesWithPlayfieldTwoUntilPassedOrDestroyed) {
    // The position is tested before the move: at 160.25 the target still moves, to 158.75, and is
    // drawn. Hit points count by their whole part, so 0x0000FFFF, just under 1, is destroyed while
    // fix(1) lives.
    const struct {
        int16_t x;
        int32_t hp;
        bool drawn;
    } cases[] = {{200, fix(3), true}, {160, fix(3), true}, {159, fix(3), false},
                 {200, 0x0000FFFF, false}, {200, fix(-1), false}, {200, fix(1), true}};
    for (const auto& k : cases) {
        // Both lists are emptied for each case, so a size of 1 afterwards means that this run
        // entered the target once.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put(GameObj{}
                .handler(SCENERY_TARGET_STATE_TICK)
                .frame(tile(4))
                .pixel_x(k.x)
                .rel_x(0x4000)
                .hp(k.hp)
                .zoom_x(9)
                .flip(6)
                .colour(0x40)
                .hit_by(1)
                .base_colour(100));
        native_regs_t in;
        const RowResult r = run_fn(SCENERY_TARGET_STATE_TICK, OBJ, &in);
        ASSERT_TRUE(r.done());
        const GameObj g = o();
        const bool right = k.x >= 160;
        // A destroyed target at x 200 still moves to 198.75 before it leaves its state; one
        // already left of 160 keeps its x.
        EXPECT_EQ(g.x(), int32_t((uint32_t(k.x) << 16 | 0x4000) - (right ? 0x18000u : 0u))) << k.x << " " << k.hp;
        // Clearing zoom and flip belongs to the same path as the move, so a target that has been
        // passed keeps its old 9 and 6.
        EXPECT_EQ(g.zoom_x(), right ? 0 : 9);
        EXPECT_EQ(g.flip(), right ? 0 : 6);
        EXPECT_EQ(g.handler(), k.drawn ? SCENERY_TARGET_STATE_TICK : SCENERY_TARGET_STATE_END) << k.x << " " << k.hp;
        EXPECT_EQ(tiles().size(), k.drawn ? 1u : 0u);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.drawn ? 1u : 0u);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), k.drawn ? 1u : 0u);
        if (k.drawn) {
            EXPECT_EQ(g.colour(), 0x42) << "hit flash";
            EXPECT_TRUE(same_regs(r.regs, drawn_regs(in)));
        } else {
            EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, in)));
        }
    }
}

TEST_F(SceneryTarget, EndLeavesTwoObjectsBehindAndFreesIt) {
    for (const uint8_t alt : {0, 1}) {
        // With the pool empty the two new objects must land in slots 0 and 1 of group 0. This has
        // to come before put, which would otherwise be undone.
        pool_all_free(hm);
        hm.put8(RAM_SND_ALT, alt);
        put(GameObj{}.handler(SCENERY_TARGET_STATE_END).x(0x00A08000));
        native_regs_t in;
        const RowResult r = run_fn(SCENERY_TARGET_STATE_END, OBJ, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 105 : 22)});
        EXPECT_TRUE(obj_is_free(hm, 6, 3));
        const GameObj a = obj(obj_addr(0, 0)), b = obj(obj_addr(0, 1));
        EXPECT_EQ(a.handler(), LEFT_BEHIND);
        // The end state moves the target once more before it hands on its x: 160.5 - 1.5 = 159.
        EXPECT_EQ(a.param(), 0x00A08000u - 0x18000u) << "its x after the last move";
        EXPECT_EQ(a.parent(), OBJ);
        EXPECT_EQ(b.handler(), LEFT_BEHIND_TOO);
        EXPECT_EQ(b.param(), 0u);
        EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, in)));
    }
    // Only group 0 is searched: with it full nothing is left behind.
    hm.put8(RAM_SND_ALT, 0);
    pool_all_free(hm);
    fill_group(0);
    put(GameObj{}.handler(SCENERY_TARGET_STATE_END).x(0x00A08000));
    const RowResult r = run_fn(SCENERY_TARGET_STATE_END, OBJ);
    ASSERT_TRUE(r.done());
    // Group 1 was left empty on purpose. Its first slot staying free shows that a full group 0
    // does not send the search onwards, and the sound and the freeing still happen.
    EXPECT_TRUE(obj_is_free(hm, 1, 0));
    EXPECT_TRUE(obj_is_free(hm, 6, 3));
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_EXPLOSION});
    put(GameObj{}.handler(TARGET_FREE));
    ASSERT_TRUE(run_fn(TARGET_FREE, OBJ).done());
    EXPECT_TRUE(obj_is_free(hm, 6, 3));
}

// ---- the line-RAM fade -------------------------------------------------------------------

// The counter's 16ths darken the picture from step 1 to step 8, one line
// value for all 232 lines, until the counter runs out. Without video RAM the
// counter runs the same course and the lines keep what they held.
TEST_F(Scenery, FadeDarkensTheLinesAsItsCounterRunsDown) {
    // The step m is 8 minus the counter shifted right by 4 with its sign: 111 gives 8 - 6 = 2, and
    // -17 gives 8 + 2 = 10. The line value is 0xBF - s in the high byte and 0xB7 + s in the low
    // byte, where these cases fit s being the low four bits of m held to at most 8. So 18 acts as
    // 2, and -4, which reads as 12, acts as 8.
    const struct {
        int16_t counter;
        uint16_t m, value;
    } cases[] = {
        {127, 1, 0xBEB8}, {112, 1, 0xBEB8},  {111, 2, 0xBDB9},   {16, 7, 0xB8BE},
        {15, 8, 0xB7BF},  {1, 8, 0xB7BF},    {0, 8, 0xB7BF},     {200, uint16_t(-4), 0xB7BF},
        {-1, 9, 0xB7BF},  {-17, 10, 0xB7BF}, {-145, 18, 0xBDB9},
    };
    for (const bool video_ram : {true, false})
    for (const int16_t offset : {0, -6}) {
        SCOPED_TRACE(video_ram ? "with video RAM" : "without video RAM");
        set_slots({.video_ram = video_ram});
        hm.put16(RAM_LINE_OFFSET, uint16_t(offset));
        for (const auto& k : cases) {
            put(GameObj{}.handler(SCENERY_FADE_STATE_FADING));
            hm.put16(OBJ + 68, uint16_t(k.counter));
            // The cast makes a negative offset wrap, so adding -6 starts the block six bytes below
            // HW_LINE_BLEND.
            const uint32_t first = HW_LINE_BLEND + uint32_t(offset);
            // Guard words directly before and after the 232 lines catch a block that starts early
            // or runs long.
            hm.put16(first - 2, 0x1111);
            hm.put16(first + 2 * 232, 0x2222);
            // A different value in each line, so a run without video RAM can be shown to leave
            // every one in place.
            for (uint32_t i = 0; i < 232; i++) hm.put16(first + 2 * i, uint16_t(0x3000 + i));
            native_regs_t in;
            const RowResult r = run_fn(SCENERY_FADE_STATE_FADING, OBJ, &in);
            ASSERT_TRUE(r.done());
            for (uint32_t i = 0; i < 232; i++)
                ASSERT_EQ(hm.ram16(first + 2 * i), video_ram ? k.value : 0x3000 + i) << k.counter << " " << i;
            EXPECT_EQ(hm.ram16(first - 2), 0x1111);
            EXPECT_EQ(hm.ram16(first + 2 * 232), 0x2222);
            EXPECT_EQ(int16_t(hm.ram16(OBJ + 68)), k.counter - 1);
            // The entry value decides: a counter of 1 drops to 0 and the object survives that
            // frame, and it is freed in the next.
            EXPECT_EQ(obj_is_free(hm, 6, 3), k.counter <= 0) << k.counter;
            if (k.counter > 0) { EXPECT_EQ(o().handler(), SCENERY_FADE_STATE_FADING); }
            native_regs_t want = returned_regs(StackCall{}, in);
            // D0 keeps the step as it was before any limiting. It is held as 16 bits, so -4
            // becomes 0xFFFC and leaves the high word alone. The registers are the same with and
            // without video RAM.
            want.d[0] = (in.d[0] & 0xFFFF0000) | k.m;
            want.d[1] = (in.d[1] & 0xFFFF0000) | 4;
            EXPECT_TRUE(same_regs(r.regs, want)) << k.counter;
        }
    }
}

// Every drawing routine declines, before it writes, on a frame too large to
// be real.
TEST_F(Scenery, DrawingRoutinesDeclineOnAFrameTheyCannotDraw) {
    constexpr uint32_t BAD = 0x0E6000;
    put_grid_frame(hm, BAD, 0, 1, 0x700);
    // The two animated rows take their frame from a list rather than from the object, so the bad
    // frame has to reach them this way.
    put_anim_list(hm, LISTS, {{2, BAD}, {-1, 0}});
    // These settings put the sprites on their drawing paths: a world x of 128 less a scroll of 16
    // is 112, on screen, and phase 10 is past the parallax sprite's own. Off screen or waiting, a
    // row would return without looking at the frame.
    hm.put32(RAM_PF4_SCROLL_X, 0x00100000);
    hm.put32(RAM_PF3_SCROLL_X, 0x00100000);
    hm.put16(RAM_BG_PHASE, 10);
    // With the depth set, the depth sprite would also be freed after its draw, so a clean decline
    // shows that the frame is checked before either happens.
    hm.put8(BG_DEPTH, 1);
    const struct {
        uint32_t state;
        GameObj obj;
    } cases[] = {
        {PINNED, GameObj{}.handler(PINNED).frame(BAD).script(0x00800000)},
        {DEPTH_PINNED, GameObj{}.handler(DEPTH_PINNED).frame(BAD).script(0x00800000)},
        {SCENERY_ZOOM_STATE_ZOOMING, GameObj{}.handler(SCENERY_ZOOM_STATE_ZOOMING).frame(BAD).script(0x00FF0000)},
        {SCENERY_TARGET_STATE_TICK, GameObj{}.handler(SCENERY_TARGET_STATE_TICK).frame(BAD).pixel_x(200).hp(fix(3))},
        {SCENERY_PF3_STATE_PINNED, GameObj{}.handler(SCENERY_PF3_STATE_PINNED).script(LISTS).behaviour(0x00800000).anim_list(0).anim_timer(0)},
        {SCENERY_ONE_SHOT_STATE_PLAYING, GameObj{}.handler(SCENERY_ONE_SHOT_STATE_PLAYING).script(LISTS).anim_list(0).anim_timer(0)},
        {SCENERY_PARALLAX_STATE_DRIFTING, GameObj{}.handler(SCENERY_PARALLAX_STATE_DRIFTING).frame(BAD).pixel_x(100)},
    };
    for (const auto& k : cases) {
        put(k.obj);
        EXPECT_TRUE(declined_clean(run_fn(k.state, OBJ))) << hex(k.state);
    }
}

// ---- pinned to playfield 3, animated ------------------------------------------------------

TEST_F(Scenery, Playfield3SpriteAnimatesOnScreenAndGoesPastTheLeftEdge) {
    // The object starts with the first entry's count of 2 already used up, so a drawn frame steps
    // on to tile(11), seen as 0x50B.
    put_anim_list(hm, LISTS, {{2, tile(10)}, {2, tile(11)}, {-1, 0}});
    const struct {
        int32_t x;
        bool drawn, freed;
    } cases[] = {
        {fix(320), false, false}, {fix(319), true, false}, {fix(-48), true, false}, {fix(-48) - 1, true, true}};
    for (const auto& k : cases) {
        // Its state word left elsewhere: the row re-arms itself.
        put(GameObj{}.handler(SCENERY_ONE_SHOT_STATE_PLAYING).script(LISTS).behaviour(0x00800000).anim_list(0).anim_timer(2));
        // Works backwards from the wanted screen x: the world x is 128 pixels, so x = 319 needs a
        // scroll of -191.
        hm.put32(RAM_PF3_SCROLL_X, uint32_t(0x00800000 - k.x));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t in;
        const RowResult r = run_fn(SCENERY_PF3_STATE_PINNED, OBJ, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(o().x(), k.x);
        EXPECT_EQ(tiles(), k.drawn ? std::vector<uint16_t>{0x50B} : std::vector<uint16_t>{}) << k.x;
        // One 65536th left of -48 is enough to free the sprite, yet it is still drawn in that
        // frame.
        EXPECT_EQ(obj_is_free(hm, 6, 3), k.freed) << k.x;
        if (!k.freed) { EXPECT_EQ(o().handler(), SCENERY_PF3_STATE_PINNED); }
        if (k.drawn) {
            EXPECT_TRUE(same_regs(r.regs, drawn_regs(in)));
        } else {
            EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, in)));
            // The animation stands still while the sprite waits beyond the right edge, so its
            // count is unchanged when it comes into view.
            EXPECT_EQ(o().anim_timer(), 2);
        }
    }
    // A list with nothing before its end marker has no frame to show, and the row declines. The
    // scroll of 112 puts the sprite at x 16, so the row gets as far as its animation.
    put_anim_list(hm, LISTS, {{-1, 0}});
    put(GameObj{}.handler(SCENERY_PF3_STATE_PINNED).script(LISTS).behaviour(0x00800000).anim_list(0).anim_timer(0));
    hm.put32(RAM_PF3_SCROLL_X, 0x00700000);
    EXPECT_TRUE(declined_clean(run_fn(SCENERY_PF3_STATE_PINNED, OBJ)));
}

// ---- the one-shot animation ---------------------------------------------------------------

TEST_F(Scenery, OneShotStartsFromItsRecordAtARandomX) {
    // Four records reached through a table of pointers, each holding the list address, the y and
    // the base x. Their contents differ by n, so using the wrong one is noticed.
    for (uint32_t n = 0; n < 4; n++) {
        const uint32_t rec = 0x0E5000 + 0x20 * n;
        hm.poke_rom32(SCENERY_ONE_SHOT_RECORDS + 4 * n, rec);
        hm.poke_rom32(rec, LISTS + 0x100 * n);
        hm.poke_rom32(rec + 4, 0x00300000 + n);
        hm.poke_rom32(rec + 8, 0x00108000 + 0x10000 * n);
    }
    // Only the low two bits of the argument choose the record: 6 picks record 2 and 0xFFFFFFF3
    // picks record 3.
    for (const uint32_t arg : {0u, 1u, 6u, 0xFFFFFFF3u}) {
        put(GameObj{}.handler(MIDDLE_BG_SPAWNED_PART).param(arg).hp(5).flip(3));
        hm.put32(RAM_RNG_SEED, 0x00FF1234);
        native_regs_t in;
        const RowResult r = run_fn(MIDDLE_BG_SPAWNED_PART, OBJ, &in);
        ASSERT_TRUE(r.done());
        const uint32_t n = arg & 3, rec = 0x0E5000 + 0x20 * n;
        const uint32_t seed = step_main(0x00FF1234);
        EXPECT_EQ(o().script(), LISTS + 0x100 * n);
        EXPECT_EQ(uint32_t(o().y()), 0x00300000 + n);
        // Bits 16 to 23 of the advanced seed are added as whole pixels, 0 to 255, so the record's
        // half-pixel fraction stays as it is.
        EXPECT_EQ(uint32_t(o().x()), 0x00108000 + 0x10000 * n + (seed & 0xFF0000)) << arg;
        EXPECT_EQ(o().hp(), 0);
        EXPECT_EQ(o().flip(), 0);
        EXPECT_EQ(o().handler(), SCENERY_ONE_SHOT_STATE_PLAYING);
        native_regs_t want = returned_regs(StackCall{}, in);
        want.a[1] = rec + 12;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(Scenery, OneShotPlaysItsListOnceThenFreesItself) {
    put_anim_list(hm, LISTS, {{1, tile(20)}, {2, tile(21)}, {0, tile(22)}});
    // The cursor and counter at 0, as the start's field reset leaves them;
    // entered from another state, it re-arms its own while it plays.
    put(GameObj{}.handler(0x00ABCDEF).script(LISTS).anim_list(0).anim_timer(0));
    std::vector<uint16_t> shown;
    // Counts 1 and 2 fill three frames. The fourth reaches the entry with count 0, which ends the
    // list, so tile(22) is not shown and the object is freed without a draw.
    for (int frame = 0; frame < 4; frame++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t in;
        const RowResult r = run_fn(SCENERY_ONE_SHOT_STATE_PLAYING, OBJ, &in);
        ASSERT_TRUE(r.done());
        const std::vector<uint16_t> t = tiles();
        if (frame < 3) {
            ASSERT_EQ(t.size(), 1u);
            shown.push_back(t[0]);
            EXPECT_TRUE(same_regs(r.regs, drawn_regs(in)));
            EXPECT_FALSE(obj_is_free(hm, 6, 3));
            EXPECT_EQ(o().handler(), SCENERY_ONE_SHOT_STATE_PLAYING);
        } else {
            EXPECT_TRUE(t.empty());
            EXPECT_TRUE(obj_is_free(hm, 6, 3));
        }
    }
    EXPECT_EQ(shown, (std::vector<uint16_t>{0x514, 0x515, 0x515}));
    // A list that is over from the start, its count 0 or negative, frees it at once.
    for (const int16_t count : {int16_t(0), int16_t(-1)}) {
        put_anim_list(hm, LISTS, {{count, tile(20)}});
        put(GameObj{}.handler(SCENERY_ONE_SHOT_STATE_PLAYING).script(LISTS).anim_list(0).anim_timer(0));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t in;
        const RowResult r = run_fn(SCENERY_ONE_SHOT_STATE_PLAYING, OBJ, &in);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 6, 3)) << count;
        EXPECT_TRUE(tiles().empty());
        EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, in)));
    }
}

// ---- the parallax sprites -----------------------------------------------------------------

TEST_F(Scenery, ParallaxStartsTakeTheirOwnRecords) {
    // All five records are in place before any start runs, so a start that reads its neighbour's
    // record finds valid but different values.
    for (uint32_t n = 0; n < 5; n++) {
        const uint32_t rec = PARALLAX_RECORDS[n];
        hm.poke_rom32(rec, tile(uint16_t(30 + n)));
        hm.poke_rom32(rec + 4, 0x01000000 + n);
        hm.poke_rom32(rec + 8, 0x00200000 + n);
        hm.poke_rom32(rec + 12, 0x00008000 + n);
    }
    for (uint32_t n = 0; n < 5; n++) {
        put(GameObj{}.handler(PARALLAX_STARTS[n]).param(7).hp(3).zoom_y(2));
        native_regs_t in;
        const RowResult r = run_fn(PARALLAX_STARTS[n], OBJ, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(o().frame(), tile(uint16_t(30 + n))) << n;
        EXPECT_EQ(uint32_t(o().x()), 0x01000000 + n);
        EXPECT_EQ(uint32_t(o().y()), 0x00200000 + n);
        EXPECT_EQ(o().script(), 0x00008000 + n);
        // The argument must outlive the field reset, because its low word is the phase that the
        // drifting state waits for.
        EXPECT_EQ(o().param(), 7u);
        EXPECT_EQ(o().hp(), 0);
        EXPECT_EQ(o().zoom_y(), 0);
        EXPECT_EQ(o().handler(), SCENERY_PARALLAX_STATE_DRIFTING);
        native_regs_t want = returned_regs(StackCall{}, in);
        want.a[1] = PARALLAX_RECORDS[n] + 16;
        EXPECT_TRUE(same_regs(r.regs, want)) << n;
    }
}

// Once the background phase reaches its own it drifts by its factor times
// the scroll speed times playfield 3's factor, each taken as 8.8.
TEST_F(Scenery, ParallaxSpriteWaitsForItsPhaseThenDrifts) {
    // Each factor loses its low 8 bits before multiplying. In the first moving case 0x200 * 0x80
    // >> 8 is 0x100, and times 0x180 gives 0x18000, or 1.5 pixels. With a speed of 0x00030080 the
    // trailing 0x80 is dropped: 0x300 * 0x140 >> 8 is 0x3C0, or 3.75 pixels at factor 1. A
    // negative speed moves the sprite right.
    const struct {
        int16_t phase;
        uint32_t factor, vx, f;
        int16_t x;
        int32_t moved;  // 0: not drawn
        bool freed;
    } cases[] = {
        {4, 0x00018000, 0x00020000, 0x00008000, 100, 0, false},
        {5, 0x00018000, 0x00020000, 0x00008000, 100, 0x180 * 0x100, false},
        {9, 0x00018000, 0x00020000, 0x00008000, 100, 0x180 * 0x100, false},
        {5, 0x00018000, 0xFFFE0000, 0x00008000, 100, 0x180 * -0x100, false},
        {5, 0x00010000, 0x00030080, 0x00014000, 100, 0x100 * ((0x300 * 0x140) >> 8), false},
        {5, 0x00010000, 0x00020000, 0x00010000, -159, 0x100 * 0x200, true},
        {5, 0x00010000, 0x00020000, 0x00010000, -157, 0x100 * 0x200, false},
        {5, 0x00010000, 0x00020000, 0x00010000, -158, 0x100 * 0x200, false},
        {-1, 0x00010000, 0x00020000, 0x00010000, -300, 0, false},
    };
    // The argument 0xFFFF0005 shows that only its low word is taken as the phase. The freeing
    // limit is tested after the move: from -158 the sprite lands on whole pixel -160 and stays,
    // from -159 it lands on -161 and is freed, though still drawn that frame.
    for (const auto& k : cases) {
        // Entered from another state: each frame it lives it re-arms its own.
        put(GameObj{}.handler(0x00ABCDEF).frame(tile(40)).param(0xFFFF0005).script(k.factor).pixel_x(k.x).rel_x(0x1000));
        hm.put16(RAM_BG_PHASE, uint16_t(k.phase));
        hm.put32(RAM_SCROLL_VEL, k.vx);
        hm.put32(RAM_PF3_VEL_X, k.f);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t in;
        const RowResult r = run_fn(SCENERY_PARALLAX_STATE_DRIFTING, OBJ, &in);
        ASSERT_TRUE(r.done());
        const int32_t start = int32_t(uint32_t(k.x) << 16 | 0x1000);
        // The phase is compared as signed, so -1 still waits. A waiting sprite is neither moved
        // nor freed, even at x -300.
        const bool waits = k.phase < 5;
        EXPECT_EQ(o().x(), start - k.moved) << k.phase << " " << hex(k.vx);
        EXPECT_EQ(tiles().size(), waits ? 0u : 1u) << k.phase;
        EXPECT_EQ(obj_is_free(hm, 6, 3), k.freed) << k.x;
        if (!k.freed) {
            EXPECT_EQ(o().handler(), SCENERY_PARALLAX_STATE_DRIFTING);
        }
        EXPECT_TRUE(same_regs(r.regs, waits ? returned_regs(StackCall{}, in) : drawn_regs(in)));
    }
}

}  // namespace

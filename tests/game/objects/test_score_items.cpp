// Score pop-ups and power-up items through their rows: the cells a value
// picks, the pop-up's rise, the item's placing by kind, its widening circle
// and its end off the left edge or in the game's hands.
#include "game/core/ram.h"
#include "game/objects/obj_117B44.h"

#include <algorithm>
#include <string>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/obj_lifecycle.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// Each digit's record starts with filler, so a read that misses the 4 byte step returns 0xDDDDDDDD
// instead of a cell.
constexpr uint32_t HUNDREDS_CELLS = 0x1E0000;  // pointer of digit d: +0x10 d; the cell 4 bytes on
constexpr uint32_t FRAMES = 0x1E1000;

// Cells that name where they were read: first cells by index, the two
// trailing-zero cells and the hundreds cells by digit.
constexpr uint32_t first_cell(int32_t i) { return uint32_t(0x4000 + i) << 16 | 0x0007; }
// The high halves keep the sources apart: 0x2001 and 0x2002 here, 0x3000 to 0x3009 for hundreds,
// 0x3FFF to 0xBFFF for first cells with index -1 to 32767. A wrong pick therefore shows which
// table it came from.
constexpr uint32_t ONE_ZERO = 0x20010007, TWO_ZEROS = 0x20020007;
constexpr uint32_t hundreds_cell(uint32_t d) { return (0x3000 + d) << 16 | 0x0007; }

// Fixture with the object under test in group 5, slot 3, and its parent in group 9, slot 12. The
// constructor lays out the ROM tables; the tests then place both records themselves, parent first
// where a start state reads it.
class ScoreItems : public EffectTest {
protected:
    const uint32_t obj = obj_addr(5, 3);
    const uint32_t parent = obj_addr(9, 12);

    ScoreItems() {
        rom_geometry(hm);
        // The first-cell table runs up to the trailing-zero cells; far indices
        // read whatever lies beyond.
        rom_longs(hm, ROM_POPUP_FIRST_CELLS, 101, [](uint32_t i) { return first_cell(int32_t(i)); });
        hm.poke_rom32(ROM_POPUP_ONE_ZERO, ONE_ZERO);
        hm.poke_rom32(ROM_POPUP_ONE_ZERO + 4, 0xEEEEEEEE);
        hm.poke_rom32(ROM_POPUP_TWO_ZEROS, TWO_ZEROS);
        // The two far ends that the value cases reach: 32767999 / 1000 gives index 32767, and
        // 65535999 ends up with the low word 0xFFFF, which is index -1, the long just before the
        // table.
        hm.poke_rom32(ROM_POPUP_FIRST_CELLS + 4 * 32767, first_cell(32767));
        hm.poke_rom32(ROM_POPUP_FIRST_CELLS - 4, first_cell(-1));
        for (uint32_t d = 0; d < 10; d++) {
            hm.poke_rom32(ROM_POPUP_HUNDREDS + 4 * d, HUNDREDS_CELLS + 0x10 * d);
            hm.poke_rom32(HUNDREDS_CELLS + 0x10 * d, 0xDDDDDDDD);
            hm.poke_rom32(HUNDREDS_CELLS + 0x10 * d + 4, hundreds_cell(d));
        }
        // Items: two frames for kinds 1-6, one for kind 7, colours by kind.
        put_tile_frame(hm, FRAMES, 0x0A01);
        put_tile_frame(hm, FRAMES + 0x10, 0x0A02);
        put_tile_frame(hm, FRAMES + 0x20, 0x0A07);
        // Two frames of 4 ticks each, then -1, which sends the animation back to the first entry;
        // the circling test relies on this period of 8.
        put_anim_list(hm, ROM_ITEM_ANIM, {{4, FRAMES}, {4, FRAMES + 0x10}, {-1, 0}});
        put_anim_list(hm, ROM_ITEM7_ANIM, {{4, FRAMES + 0x20}, {-1, 0}});
        rom_bytes(hm, ROM_POWERUP_COLOURS, 9, [](uint32_t i) { return uint8_t(0x60 + i); });
        // The parent's sprite: 4 cells down, 6 across.
        put_grid_frame(hm, FRAMES + 0x100, 4, 6, 0x0B00);
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_RANK_AUX, 0x00012345);
        hm.put16(RAM_RANK_DEATHS, 0x0100);
    }
    GameObj rec() const { return GameObj::at(hm, obj); }
    // The fractions 0xABCD and 0x1234 are there to be noticed: a child that copied the whole long
    // instead of the pixel word would carry them. Going through uint16_t keeps a negative
    // coordinate's bits, so -200 becomes 0xFF38 in the high word.
    void put_parent(int16_t x, int16_t y) {
        put_obj(hm, 9, 12, GameObj().x(int32_t(uint32_t(uint16_t(x)) << 16 | 0xABCD))
                               .y(int32_t(uint32_t(uint16_t(y)) << 16 | 0x1234)).frame(FRAMES + 0x100));
    }
    // Empties the hazard list and rewinds the sprite pointer before each call, as a tick appends
    // to both. After a run of many frames, memory then holds the output of the last one only.
    RowCaller caller() {
        return [&](uint32_t addr, const native_regs_t& regs) {
            put_coll_list(hm, COLL_HAZARDS, {});
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            return call_row(addr, StackCall{}, regs);
        };
    }
};

// ---- score pop-up ------------------------------------------------------------------------

TEST_F(ScoreItems, PopUpValuesPickTheirCellsTheWayTheGameDivides) {
    // The expected cells follow a chain of word-sized quotients. Value / 1000 of at least 10 picks
    // that cell plus the hundreds digit: 12500 gives 12 and 5. Otherwise value / 100 of at least
    // 10 goes with two zeros: 5000 gives 50. Otherwise value / 10 goes with one zero: 500 gives
    // 50, and 9 gives 0. A quotient too big for 16 bits leaves the value's own low word in its
    // place, so 32768009 (low word 9) picks cell 9, not 0.
    struct Case {
        uint32_t value;
        uint32_t cell1, cell2;
    };
    const Case cases[] = {
        {9, first_cell(0), ONE_ZERO},
        {500, first_cell(50), ONE_ZERO},
        {990, first_cell(99), ONE_ZERO},
        {1000, first_cell(10), TWO_ZEROS},
        {5000, first_cell(50), TWO_ZEROS},
        {9990, first_cell(99), TWO_ZEROS},
        {10000, first_cell(10), hundreds_cell(0)},
        {12500, first_cell(12), hundreds_cell(5)},
        {30000, first_cell(30), hundreds_cell(0)},
        {32767999, first_cell(32767), hundreds_cell(9)},
        // The quotient 32768 compares as negative: the value's low word is taken.
        {32768000, first_cell(0), ONE_ZERO},
        {32768009, first_cell(9), ONE_ZERO},
        {32768010, first_cell(10), TWO_ZEROS},
        {65535999, first_cell(-1), ONE_ZERO},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        put_parent(200, 150);
        // Flip, colour and both zooms start non-zero, so that the zero long expected at +28 has to
        // come from the start state.
        put_obj(hm, 5, 3, GameObj().handler(OBJ_STATE_SCORE_POPUP).parent(parent).param(k.value).x(0x00001111).y(0x00002222)
                              .flip(1).colour(2).zoom_y(3).zoom_x(4));
        // Restored for each case, because every start adds 1126 to this long and the sums would
        // otherwise pile up across the loop.
        hm.put32(RAM_RANK_AUX, 0x00012345);
        const RowResult r = run_obj(OBJ_STATE_SCORE_POPUP, obj);
        ASSERT_TRUE(r.done());
        // The sprite pointer is outside the allowed ranges, so this also proves that the start
        // state draws nothing.
        EXPECT_TRUE(writes_only(r, {{obj, obj + tq_test::OBJ_SIZE - 1}, {RAM_RANK_AUX, RAM_RANK_AUX + 3}}));
        const GameObj o = rec();
        EXPECT_EQ(o.handler(), OBJ_STATE_SCORE_POPUP_TICK);
        EXPECT_EQ(o.get<uint32_t>(74), k.cell1);
        EXPECT_EQ(o.get<uint32_t>(78), k.cell2);
        // The pop-up builds its frame inside its own record: header words 1 and 2 at +70, then the
        // two cells at +74 and +78. The frame pointer leads back into the record, so those bytes
        // must stay intact for as long as it is drawn.
        EXPECT_EQ(o.get<uint32_t>(70), 0x00010002u);
        EXPECT_EQ(o.frame(), obj + 70);
        EXPECT_EQ(o.get<uint16_t>(68), 60);
        EXPECT_EQ(o.x(), int32_t(0x00C81111));  // integer words from the parent, fractions kept
        EXPECT_EQ(o.y(), int32_t(0x00962222));
        EXPECT_EQ(o.get<uint32_t>(28), 0u);
        EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 0x00012345u + 1126);
    }
}

TEST_F(ScoreItems, PopUpValueTooLargeIsFreedAfterTheRankCount) {
    // 65536000 / 1000 is 65536, the first quotient that no longer fits in 16 bits; 65535999, one
    // less, is still accepted in the test above.
    for (const uint32_t v : {65536000u, 0xFFFFFFFFu}) {
        put_parent(200, 150);
        put_obj(hm, 5, 3, GameObj().handler(OBJ_STATE_SCORE_POPUP).parent(parent).param(v));
        hm.put32(RAM_RANK_AUX, 7);
        ASSERT_TRUE(run_obj(OBJ_STATE_SCORE_POPUP, obj).done());
        EXPECT_TRUE(obj_is_free(hm, 5, 3)) << v;
        EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 7u + 1126);
        // The handler is still the start state while the frame pointer is already set, which pins
        // the free between those two steps.
        EXPECT_EQ(rec().handler(), OBJ_STATE_SCORE_POPUP);
        EXPECT_EQ(rec().frame(), obj + 70);
    }
}

TEST_F(ScoreItems, PopUpRisesAPixelAFrameForSixtyFramesThenGoes) {
    put_parent(200, 150);
    put_obj(hm, 5, 3, GameObj().handler(OBJ_STATE_SCORE_POPUP).parent(parent).param(12500));
    const Lifecycle life = run_obj_lifecycle(hm, caller(), obj, 100);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    // One start frame plus 60 ticks. The tick that brings the life from 1 to 0 still moves and
    // draws the pop-up, then frees it, so frame 60 passes the same checks as the others.
    ASSERT_EQ(life.frames.size(), 61u);
    EXPECT_EQ(life.frames[0].state, OBJ_STATE_SCORE_POPUP);
    EXPECT_FALSE(life.frames[0].result.changed(SPRITE_FIRST));
    for (uint32_t f = 1; f <= 60; f++) {
        const LifecycleFrame& fr = life.frames[f];
        ASSERT_EQ(fr.state, OBJ_STATE_SCORE_POPUP_TICK) << f;
        EXPECT_EQ(fr.after.pixel_y(), 150 - int(f)) << f;
        EXPECT_EQ(fr.after.y(), life.frames[0].after.y() - int32_t(f) * 0x10000) << f << ": a whole pixel, fraction kept";
        EXPECT_EQ(fr.after.get<uint16_t>(68), 60 - f) << f;
        // Two sprites of 16 bytes move the pointer by 32, which shows in its lowest byte, at +3 of
        // the big-endian long.
        EXPECT_TRUE(fr.result.changed(RAM_SPRITE_PTR + 3)) << f;
    }
    // Both cells drawn, the number first.
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST + 32);
    // 12500 splits into cell 12 and hundreds digit 5, 16 bytes apart in the sprite list.
    EXPECT_EQ(hm.ram16(SPRITE_FIRST), 0x4000 + 12);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16), 0x3005);
    // The life counted down is tested signed: 0x8001 becomes 0x8000, below 1.
    for (const auto& [life, stays] : {std::pair{uint16_t(0x8001), false}, std::pair{uint16_t(2), true}}) {
        // The tick runs here without its start state, so the header, both cells and the life have
        // to be written by hand.
        put_obj(hm, 5, 3, GameObj().handler(OBJ_STATE_SCORE_POPUP_TICK).frame(obj + 70).y(50 << 16));
        hm.put32(obj + 70, 0x00010002);
        hm.put32(obj + 74, first_cell(1));
        hm.put32(obj + 78, ONE_ZERO);
        hm.put16(obj + 68, life);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(OBJ_STATE_SCORE_POPUP_TICK, obj).done());
        EXPECT_EQ(obj_is_free(hm, 5, 3), !stays) << life;
    }
}

// ---- power-up items ----------------------------------------------------------------------

TEST_F(ScoreItems, ItemStartPlacesByKindOrFreesUnknownKinds) {
    struct Case {
        uint8_t kind;
        bool kept;
        uint8_t colour;
        uint32_t list;
        int16_t shift, near, far;
    };
    // Kind 7 sits 8 pixels further right and down, and its box is 8 less on every side (-3 and 18
    // against 5 and 26), so the box covers the same screen area for all kinds. Unknown kinds get
    // the placing and box of kinds 1 to 6 before they are freed.
    const Case cases[] = {
        {1, true, 0x61, ROM_ITEM_ANIM, 0, 5, 26},    {6, true, 0x66, ROM_ITEM_ANIM, 0, 5, 26},
        {7, true, 0, ROM_ITEM7_ANIM, 8, -3, 18},     {0, false, 0, 0, 0, 5, 26},
        {8, false, 0, 0, 0, 5, 26},                  {0x0F, false, 0, 0, 0, 5, 26},
        {0x80, false, 0, 0, 0, 5, 26},                {0x10, false, 0, 0, 0, 5, 26},
        {0x21, false, 0, 0, 0, 5, 26},                {0x47, false, 0, 0, 0, 5, 26},  // each bit above 7 frees
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.kind));
        put_parent(100, 60);
        // Fields that the start must overwrite hold other values first. The flags 0x5F have bit 5
        // clear and others set, so 0x20 can only come from a plain store, not from setting or
        // masking bits. The upper param bytes are junk because only the lowest byte names the
        // kind.
        put_obj(hm, 5, 3, GameObj().handler(OBJ_STATE_ITEM).parent(parent).param(0xABCDEF00 | k.kind).flip(9).colour(9)
                              .zoom_y(9).zoom_x(9).coll_flags(0x5F).hit_by(7).attack(0x7A5A5A77).angle(0x1234).speed(99)
                              .x(0x00001234));
        const uint32_t partner = hm.ram32(obj + 54);
        const RowResult r = run_obj(OBJ_STATE_ITEM, obj);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
        EXPECT_EQ(obj_is_free(hm, 5, 3), !k.kept);
        const GameObj o = rec();
        // Centred on the parent's 6 x 4 cells of 16 pixels, the item being 32 square.
        EXPECT_EQ(o.pixel_x(), 100 + 48 - 16 + k.shift);
        // With the parent at y 60 this is 60 + 32 - 16 = 76, or 84 for kind 7.
        EXPECT_EQ(o.pixel_y(), 60 + 32 - 16 + k.shift);
        EXPECT_EQ(o.rel_x(), 0x1234) << "the fraction word is not written";
        EXPECT_EQ(o.coll_flags(), 0x20);
        EXPECT_EQ(o.hit_by(), 0);
        EXPECT_EQ(hm.ram32(obj + 54), partner) << "only the collision word is cleared";
        EXPECT_EQ(o.attack(), 0);
        EXPECT_EQ(o.box_left(), k.near);
        EXPECT_EQ(o.box_top(), k.near);
        EXPECT_EQ(o.box_right(), k.far);
        EXPECT_EQ(o.box_bottom(), k.far);
        EXPECT_EQ(o.flip(), 0);
        EXPECT_EQ(o.zoom_y(), 0);
        EXPECT_EQ(o.zoom_x(), 0);
        // A freed kind keeps its start handler and parent pointer; the remaining setup is done for
        // kept kinds only.
        if (!k.kept) {
            EXPECT_EQ(o.handler(), OBJ_STATE_ITEM);
            EXPECT_EQ(o.parent(), parent);
            continue;
        }
        EXPECT_EQ(o.handler(), OBJ_STATE_ITEM_TICK);
        EXPECT_EQ(o.colour(), k.colour);
        // The parent field is reused for the animation list, so the parent's position and frame
        // must be read before this store. Afterwards the item has no link back to it.
        EXPECT_EQ(o.parent(), k.list);
        EXPECT_EQ(o.speed(), 5);
        EXPECT_EQ(o.angle(), 0);
        EXPECT_EQ(o.player_index(), 2);
        EXPECT_EQ(hm.ram16(obj + 58), 0);
        EXPECT_EQ(hm.ram16(obj + 62), 0);
    }
}

TEST_F(ScoreItems, ItemTurnsPlusTwoUpToLine119AndMinusTwoBelowIt) {
    struct Case {
        int16_t parent_y;
        uint8_t kind;
        int8_t turn;
    };
    // The item's y is the parent's + 16, and 8 more for kind 7.
    const Case cases[] = {{103, 1, 2}, {104, 1, -2}, {95, 7, 2}, {96, 7, -2}, {-200, 3, 2}};
    for (const Case& k : cases) {
        put_parent(100, k.parent_y);
        put_obj(hm, 5, 3, GameObj().handler(OBJ_STATE_ITEM).parent(parent).param(k.kind));
        ASSERT_TRUE(run_obj(OBJ_STATE_ITEM, obj).done());
        EXPECT_EQ(int8_t(rec().player_index()), k.turn) << k.parent_y << " " << int(k.kind);
    }
}

// Runs a model of the movement beside the tick. At 2 steps of 256 per frame a full turn takes 128
// frames, so 130 frames cover one wrap and show the first moves at the wider speed.
TEST_F(ScoreItems, ItemCirclesDriftingLeftAndWidensEachFullTurn) {
    put_parent(200, 60);
    put_obj(hm, 5, 3, GameObj().handler(OBJ_STATE_ITEM).parent(parent).param(2));
    ASSERT_TRUE(run_obj(OBJ_STATE_ITEM, obj).done());
    int32_t x = rec().x(), y = rec().y();
    uint8_t angle = 0;
    int16_t speed = 5;
    const RowCaller call = caller();
    native_regs_t regs = entry_regs();
    regs.a[0] = obj;
    for (int f = 1; f <= 130; f++) {
        const RowResult r = call(OBJ_STATE_ITEM_TICK, regs);
        ASSERT_TRUE(r.done()) << f;
        // The horizontal part takes the sine a quarter turn (64) ahead and subtracts 0x6000, or
        // 0.375 pixel, for the drift: 48 pixels to the left per full turn. The move uses the angle
        // and speed from before this frame's step, so the order of these lines matters.
        x += speed * sin_entry(angle + 64) - 0x6000;
        y += speed * sin_entry(angle);
        angle = uint8_t(angle + 2);
        if (angle == 0) speed++;
        const GameObj o = rec();
        ASSERT_EQ(o.x(), x) << f;
        ASSERT_EQ(o.y(), y) << f;
        ASSERT_EQ(o.counter(), angle) << f;
        ASSERT_EQ(o.speed(), speed) << f;
        EXPECT_EQ(o.handler(), OBJ_STATE_ITEM_TICK);
        // The item enters itself in the hazard list on each tick; exactly one entry is expected
        // because the caller has just emptied the list.
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{obj});
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{uint16_t(((f - 1) % 8) < 4 ? 0x0A01 : 0x0A02)});
        if (f == 1) {
            EXPECT_TRUE(writes_only(r, {{obj, obj + tq_test::OBJ_SIZE - 1}, {COLL_HAZARD_END, COLL_HAZARD_END + 3},
                                        {COLL_HAZARD_LIST, COLL_HAZARD_LIST + 3},
                                        {RAM_SPRITE_PTR, RAM_SPRITE_PTR + 3}, {SPRITE_FIRST, SPRITE_FIRST + 15}}));
        }
    }
    EXPECT_EQ(speed, 6);
}

TEST_F(ScoreItems, ItemLostOffTheLeftEdgeRaisesTheRankWord) {
    struct Case {
        int32_t x;  // before the drift of 0x6000 (angle 64 moves straight down)
        bool lost;
    };
    // After the drift the first case lands exactly on -100.0 and stays. The second is one fraction
    // unit lower, so its pixel word reads -101 and the item is lost.
    for (const Case& k : {Case{-100 * 0x10000 + 0x6000, false}, Case{-100 * 0x10000 + 0x5FFF, true}}) {
        put_obj(hm, 5, 3, GameObj().handler(OBJ_STATE_ITEM_TICK).parent(ROM_ITEM_ANIM).x(k.x).y(50 << 16).speed(5)
                              .angle(64).player_index(2).hit_by(0).anim_list(0).anim_timer(0).flip(0).zoom_y(0)
                              .zoom_x(0));
        // Reset per case so that the 180 added for a lost item is measured from the same base.
        hm.put16(RAM_RANK_DEATHS, 0x0100);
        ASSERT_TRUE(run_obj(OBJ_STATE_ITEM_TICK, obj).done());
        EXPECT_EQ(obj_is_free(hm, 5, 3), k.lost) << k.x;
        EXPECT_EQ(hm.ram16(RAM_RANK_DEATHS), k.lost ? 0x0100 + 180 : 0x0100);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);  // drawn on its last frame too
        // The sprite count above starts at SPRITE_FIRST, so the next case needs the pointer
        // rewound.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    }
}

TEST_F(ScoreItems, ATouchedItemIsLeftToTheGame) {
    // The item's own hit byte decides, whatever the record before it holds.
    for (const bool neighbour_zeroed : {false, true}) {
        if (neighbour_zeroed) {
            put_obj(hm, 5, 2, GameObj::zeroed());
        } else {
            put_obj(hm, 5, 2, GameObj());
        }
        // Bits at both ends of the byte are tried, so a test of a single bit or of the sign alone
        // would fail; only 0 lets the tick carry on.
        for (const uint8_t hit : {uint8_t(2), uint8_t(1), uint8_t(0x80), uint8_t(0)}) {
            SCOPED_TRACE(std::to_string(hit) + (neighbour_zeroed ? ", zeroed neighbour" : ""));
            put_obj(hm, 5, 3, GameObj().handler(OBJ_STATE_ITEM_TICK).parent(ROM_ITEM_ANIM).x(100 << 16).y(50 << 16).speed(5)
                                  .angle(64).player_index(2).hit_by(hit).hit_partner(PLAYER_RECS[0]).anim_list(0)
                                  .anim_timer(0).flip(0).zoom_y(0).zoom_x(0));
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            const RowResult r = run_obj(OBJ_STATE_ITEM_TICK, obj);
            if (hit) {
                EXPECT_TRUE(declined_clean(r));
            } else {
                EXPECT_TRUE(r.done());
                EXPECT_EQ(rec().handler(), OBJ_STATE_ITEM_TICK);
            }
        }
    }
}

TEST_F(ScoreItems, DrawAndAnimationDeclinesLeaveNothing) {
    // A list without a positive step; a pop-up frame whose header was overwritten into a huge grid.
    put_anim_list(hm, 0x1E2000, {{-1, 0}});
    put_obj(hm, 5, 3, GameObj().handler(OBJ_STATE_ITEM_TICK).parent(0x1E2000).x(100 << 16).y(50 << 16).speed(5));
    EXPECT_TRUE(declined_clean(run_obj(OBJ_STATE_ITEM_TICK, obj)));
    put_obj(hm, 5, 3, GameObj().handler(OBJ_STATE_SCORE_POPUP_TICK).frame(obj + 70).y(50 << 16));
    hm.put32(obj + 70, 0x00000002);
    // A life of 10 drops to 9, so expiry cannot be what stops this tick.
    hm.put16(obj + 68, 10);
    EXPECT_TRUE(declined_clean(run_obj(OBJ_STATE_SCORE_POPUP_TICK, obj)));
}

// Checks the registration of the four states. The table's rows and subsystem numbers are parallel
// arrays, so a row's position in one indexes the other.
TEST(ScoreItemRows, FourObjectRowsOfSubsystemFiveAndNoneForTheSecondHalf) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    const auto find = [&](uint32_t addr) {
        return std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
    };
    for (const uint32_t addr : {OBJ_STATE_SCORE_POPUP, OBJ_STATE_SCORE_POPUP_TICK, OBJ_STATE_ITEM, OBJ_STATE_ITEM_TICK}) {
        const auto it = find(addr);
        // Must be an ASSERT: a missing address returns the end iterator, which the lines below
        // would dereference.
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 5u);
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS));
        EXPECT_EQ(std::string(it->desc), "Obj " + hex(addr));
    }
    // The placed state has no row of its own, so a lookup by its address finds nothing.
    EXPECT_EQ(find(OBJ_STATE_SCORE_POPUP_PLACED), t->rows.end());
}

}  // namespace

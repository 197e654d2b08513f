// The parts of the jointed boss through their rows: the part start by init
// code, the placement behaviours with their clamps and the chain down a
// limb, the stretching parts, the clipped drawing at the screen's edges, the
// mirrored box, the collision entry, and the extra hit box.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/fn_13467E.h"
#include "game/core/sprite.h"
#include "tests/game/bosses/boss_133720_fixture.h"

namespace {

using namespace tq_test;
using namespace tq_test::jointed;


// Fills the three child offset tables with numbers worked out from the table's address and the
// index, so a test can foresee where a child part must land. A typical test sets up the part with
// put_part, writes its joint word to RAM, runs one frame, and reads back the part, the sprite
// entries and the collision lists. The cases of a loop share one memory, so a loop that counts
// sprites or list entries either resets the pointer or list first or notes where it stood.
class JointedParts : public JointedPartTest {
protected:
    // An entry is two words, dx then dy, so the upper part's frame index steps through a table by
    // 4 bytes. For a table address ending in 0x340, index 5 holds dx = 4 * 16 + 5 = 69 and dy = -5
    // - 40 - 3 = -48. dx is 0 or more and dy is -40 or less, so mixing up the two words shows at
    // once.
    JointedParts() {
        // Child offsets by the upper part's frame index, each table its own.
        for (uint32_t t : {JOINT_PART_ROM_KNEE_OFFSETS, JOINT_PART_ROM_MIDDLE_OFFSETS, JOINT_PART_ROM_TIP_OFFSETS})
            for (uint32_t j = 0; j < 32; j++) {
                hm.poke_rom16(t + 4 * j, uint16_t(((t >> 4) & 0xF) * 16 + j));
                hm.poke_rom16(t + 4 * j + 2, uint16_t(-int(j) - 40 - int((t >> 8) & 0xF)));
            }
    }
    // Repeats the constructor's expression for the same entry; the two have to change together, or
    // the expected child positions no longer match the table.
    static int16_t table_dx(uint32_t t, uint32_t j) { return int16_t(((t >> 4) & 0xF) * 16 + j); }
    static int16_t table_dy(uint32_t t, uint32_t j) { return int16_t(-int(j) - 40 - int((t >> 8) & 0xF)); }
    // One frame without expected register values, for the tests that judge a frame by what it
    // leaves in memory. Tests that also pin down the registers call part_frame with them.
    RowResult frame_no_regs() { return step(PART); }
};

// ---- part start -------------------------------------------------------------------------------------

TEST_F(JointedParts, ThePartStartSetsUpEachTypeAndSpawnsItsChildOrHitBox) {
    // The defaults describe a start that spawns nothing, has 0 hit points and keeps the bytes at
    // +66 and +6 at 0x5A, so a row spells out its fields just as far as the last one that differs.
    struct Case {
        uint32_t init;
        uint16_t angle;      // +32 after (0x5A5A: kept)
        uint8_t coll;        // +52 after
        uint16_t word62 = 0;  // the reset clears it
        uint8_t byte66 = 0x5A, byte6 = 0x5A;
        // Written as a whole number, while the object keeps it in the upper half of a longword:
        // 100 is checked as 100 << 16 = 0x640000.
        int16_t hp = 0;      // integer word of +36
        uint32_t spawn = 0;  // handler spawned, 0: none
        uint32_t spawn_param = 0;
    } cases[] = {
        {0x1352FE, 0x5A5A, 0x10},
        {0x135340, 0x8000, 0x0A, 0, 0x00, 0x5A, 0, PART_START, 0x1361AE},
        {0x13536A, 0x8000, 0x0A, 0, 0x00, 0x5A, 0, PART_START, 0x1361BC},
        {0x135446, 0x4000, 0x0A, 0, 0x00},
        {0x135452, 0x4000, 0x0A, 0, 0x00},
        {0x1354CA, 0x5A5A, 0x0A, 10},
        {0x135554, 0x5A5A, 0x0A, 20},
        {0x1355DE, 0xA000, 0x0A, 0, 0x5A, 0x5A, 0, PART_START, 0x13641E},
        {0x135604, 0xA000, 0x0A, 0, 0x5A, 0x5A, 0, PART_START, 0x13642C},
        {0x1356C2, 0x4000, 0x0A},
        {0x1356CA, 0x4000, 0x0A},
        {0x135762, 0xA000, 0x0A, 0, 0x5A, 0x5A, 0, PART_START, 0x136676},
        {0x135788, 0xA000, 0x0A, 0, 0x5A, 0x5A, 0, PART_START, 0x136684},
        {0x135846, 0x6000, 0x0A, 0, 0x5A, 0x5A, 0, PART_START, 0x1367A2},
        {0x13586C, 0x6000, 0x0A, 0, 0x5A, 0x5A, 0, PART_START, 0x1367B0},
        {0x13594A, 0x4000, 0x0A, 0, 0x5A, 0x5A, 0, BOX_START, JOINT_PART_ROM_BOX_TABLE},
        {0x135970, 0x4000, 0x0A, 0, 0x5A, 0x5A, 0, BOX_START, JOINT_PART_ROM_BOX_TABLE},
        {0x135A98, 0x5A5A, 0x0A, 0},
        {0x135C7A, 0x5A5A, 0x0A, 0},
        {0x135B3C, 0x5A5A, 0x0C, 0, 0x5A, 0x00, 100},
        {0x135E1C, 0xC000, 0x0A},
        {0x135CE8, 0x5A5A, 0x0A},
        {0x136006, 0x5A5A, 0x0A},
    };
    // The record the start reads: init code at +0, behaviour at +4, frame table at +8, flag byte
    // at +12. The 0x77 beside the flag byte would turn up in P_FLAGS if the neighbouring byte were
    // taken instead.
    const uint32_t rec = PART_RECS;
    hm.poke_rom32(rec + 4, 0x135312);
    hm.poke_rom32(rec + 8, FRAMES_BASE);
    hm.poke_rom_bytes(rec + 12, {0x01, 0x77});
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.init));
        // A child spawned by the previous case must not hold its slot. With slots 0 and 2 of group
        // 3 taken again below, the first free one is slot 1, which is where the spawned object is
        // looked for.
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        hm.poke_rom32(rec, k.init);
        // The fields are preset with odd values so that cleared and kept can be told apart: the
        // angle still reads 0x5A5A after init code 0x1352FE, but 0x8000 after 0x135340.
        GameObj o = GameObj{}.handler(PART_START).parent(HEAD).param(rec).angle(0x5A5A).timer(0x5A5A);
        o.coll_flags(0xF5).base_colour(9).hp(0x12345678).attack(0x12345678).anim_list(0x5A5A5A5A).speed(0x5A5A);
        put_obj(hm, 3, 2, o);
        const uint32_t spawned = obj_addr(3, 1);
        // The spawned object's address is expected in d0 on return; for an init code that spawns
        // nothing, no register value is asked for.
        const RowResult r = run(PART_START, PART, k.spawn ? Leaves{.d0 = spawned} : Leaves{});
        ASSERT_TRUE(r.done());
        const GameObj p = part();
        EXPECT_EQ(p.handler(), PART_FRAME);
        EXPECT_EQ(p.angle(), k.angle);
        EXPECT_EQ(p.coll_flags(), k.coll);
        EXPECT_EQ(p.anim_timer(), k.word62);
        EXPECT_EQ(hm.ram8(PART + 66), k.byte66);
        EXPECT_EQ(p.timer_byte(), k.byte6);
        EXPECT_EQ(p.hp(), int32_t(uint32_t(uint16_t(k.hp)) << 16));
        EXPECT_EQ(p.attack(), 0x10000);
        EXPECT_EQ(p.base_colour(), 0);
        EXPECT_EQ(hm.ram32(PART + P_BEHAVIOUR), 0x135312u);
        EXPECT_EQ(hm.ram32(PART + P_FRAMES), FRAMES_BASE);
        EXPECT_EQ(hm.ram8(PART + P_FLAGS), 0x01);
        if (k.spawn) {
            EXPECT_EQ(obj(spawned).handler(), k.spawn);
            EXPECT_EQ(obj(spawned).parent(), PART);
            EXPECT_EQ(obj(spawned).param(), k.spawn_param);
        } else {
            EXPECT_TRUE(obj_is_free(hm, 3, 1));
        }
    }
    // Group 3 full: the child part and the hit box go on to group 4.
    for (const uint32_t init : {0x135340u, 0x13594Au}) {
        // One init code that spawns a child part and one that spawns a hit box, so both kinds of
        // spawn are seen to overflow into the next group.
        SCOPED_TRACE(hex(init));
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        // Only the init code is swapped; behaviour, frame table and flags stay as written at the
        // top of the test.
        hm.poke_rom32(rec, init);
        put_obj(hm, 3, 2, GameObj{}.handler(PART_START).parent(HEAD).param(rec));
        fill_groups(3, 1);
        ASSERT_TRUE(run(PART_START, PART, Leaves{.d0 = obj_addr(4, 0)}).done());
        EXPECT_EQ(obj(obj_addr(4, 0)).parent(), PART);
    }
}

// 0x135312 served above as a behaviour code. Placed in the init field it matches none of the
// starts, so the row has to decline before it touches the part.
TEST_F(JointedParts, ThePartStartDeclinesForAnInitCodeItDoesNotKnow) {
    hm.poke_rom32(PART_RECS, 0x135312);
    put_obj(hm, 3, 2, GameObj{}.handler(PART_START).parent(HEAD).param(PART_RECS));
    EXPECT_TRUE(declined_clean(run(PART_START, PART)));
}

// ---- placement --------------------------------------------------------------------------------------

TEST_F(JointedParts, RootPartsClampTheirJointWordAndTakeTheFrameOfItsAngle) {
    // The frame index is the clamped angle less the limb's lower limit, divided by 0x800. Limbs 3
    // to 6 run from 0x6000 to 0xA000, so 0x7800 gives 0x1800 / 0x800 = 3; limbs 1 and 2 run from
    // 0x4000 to 0xC000, so 0x8800 gives 9. Values one past a limit, such as 0xC001 and 0x3FFF,
    // test the clamps.
    struct Case {
        uint32_t code, joint;
        uint16_t word, clamped;
        uint8_t index;
    } cases[] = {
        {0x135394, B133720_LIMB5_ROOT, 0xB000, 0xA000, 8},  {0x1353E0, B133720_LIMB6_ROOT, 0x5FFF, 0x6000, 0},
        {0x13562A, B133720_LIMB3_ROOT, 0x7800, 0x7800, 3},  {0x135676, B133720_LIMB4_ROOT, 0x9FFF, 0x9FFF, 7},
        {0x1357AE, B133720_LIMB1_ROOT, 0xC001, 0xC000, 16}, {0x1357FA, B133720_LIMB2_ROOT, 0x3FFF, 0x4000, 0},
        {0x1357AE, B133720_LIMB1_ROOT, 0x8800, 0x8800, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.code));
        put_part(k.code);
        hm.put16(k.joint, k.word);
        ASSERT_TRUE(frame_no_regs().done());
        // The clamped value goes back to the joint word as well as into the part, so the pose code
        // continues from an angle the limb can reach.
        EXPECT_EQ(word(k.joint), k.clamped);
        EXPECT_EQ(part().angle(), k.clamped);
        EXPECT_EQ(hm.ram8(PART + P_INDEX), k.index);
        EXPECT_EQ(part().frame(), sprite_of(k.index));
        // P_X and P_Y hold the offset from the boss's anchor, here (120, 100), and the pixel
        // position is the anchor plus that offset. Child parts build on the offset, not on the
        // pixels.
        EXPECT_EQ(s16(PART + P_X), rec_dx(k.index));
        EXPECT_EQ(s16(PART + P_Y), rec_dy(k.index));
        EXPECT_EQ(part().pixel_x(), 120 + rec_dx(k.index));
        EXPECT_EQ(part().pixel_y(), 100 + rec_dy(k.index));
        EXPECT_EQ(part().box_left(), rec_left(k.index));
        EXPECT_EQ(part().box_top(), rec_top(k.index));
        EXPECT_EQ(part().box_right(), rec_right(k.index));
        EXPECT_EQ(part().box_bottom(), rec_bottom(k.index));
        EXPECT_EQ(part().flip(), 0);
    }
}

TEST_F(JointedParts, ChildPartsTakeTheSharperAngleAndSitAtTheEndOfTheUpperPart) {
    // The index comes from the smaller high byte, unsigned, of the clamped joint and the upper
    // part's angle. With 0x7000 under an upper 0x30 it is 0x30 / 8 = 6. Middle parts first
    // subtract 0x40: an upper 0x20 gives 0x20 - 0x40 = 0xE0 in a byte, and 0xE0 / 8 = 28. The
    // joint word itself is only clamped and does not take the upper part's angle.
    struct Case {
        const char* what;
        uint32_t code, joint, table;
        uint16_t word, clamped;
        uint8_t upper_angle;
        uint8_t index;
    } cases[] = {
        {"knee clamped to 0x8000", 0x13545E, B133720_LIMB5_KNEE, JOINT_PART_ROM_KNEE_OFFSETS, 0x9000, 0x8000, 0x90, 16},
        {"knee, the upper part sharper", 0x135494, B133720_LIMB6_KNEE, JOINT_PART_ROM_KNEE_OFFSETS, 0x7000, 0x7000, 0x30, 6},
        {"knee of limb 3", 0x1356D2, B133720_LIMB3_KNEE, JOINT_PART_ROM_KNEE_OFFSETS, 0x2800, 0x2800, 0xF0, 5},
        {"knee of limb 4", 0x135708, B133720_LIMB4_KNEE, JOINT_PART_ROM_KNEE_OFFSETS, 0x0000, 0x0000, 0x00, 0},
        {"middle clamped up", 0x135892, B133720_LIMB1_MID, JOINT_PART_ROM_MIDDLE_OFFSETS, 0x3000, 0x4000, 0x50, 0},
        {"middle clamped down", 0x1358CC, B133720_LIMB2_MID, JOINT_PART_ROM_MIDDLE_OFFSETS, 0xD000, 0xC000, 0xF0, 16},
        {"middle under its base wraps", 0x135892, B133720_LIMB1_MID, JOINT_PART_ROM_MIDDLE_OFFSETS, 0x4800, 0x4800, 0x20, 28},
        {"tip, negative word to 0", 0x135996, B133720_LIMB1_TIP, JOINT_PART_ROM_TIP_OFFSETS, 0x9000, 0x0000, 0x30, 0},
        {"tip clamped to 0x6000", 0x1359CE, B133720_LIMB2_TIP, JOINT_PART_ROM_TIP_OFFSETS, 0x7000, 0x6000, 0x70, 12},
        {"tip in range", 0x135996, B133720_LIMB1_TIP, JOINT_PART_ROM_TIP_OFFSETS, 0x2100, 0x2100, 0x70, 4},
    };
    // Tips take their colour from this byte; knees and middle parts are expected to stay at colour
    // 0.
    hm.put8(B133720_TIP_COLOUR, 0xDE);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The low byte 0x77 must not matter, since the comparison looks at the high bytes alone.
        GameObj up = GameObj{}.handler(PART_FRAME).parent(HEAD).angle(uint16_t(k.upper_angle << 8 | 0x77));
        up.put<int16_t>(P_X, 31);
        up.put<int16_t>(P_Y, -17);
        // Selects entry 5 of the offset table: the child's place depends on the frame its upper
        // part shows, not on the child's own frame.
        up.put<uint8_t>(P_INDEX, 5);
        // Must be 0, because a set kill flag on the upper part makes the child free itself instead
        // of being placed.
        up.put<uint8_t>(KILL, 0);
        put_obj(hm, 3, 3, up);
        put_part(k.code, 0, UPPER);
        hm.put16(k.joint, k.word);
        ASSERT_TRUE(frame_no_regs().done());
        EXPECT_EQ(word(k.joint), k.clamped);
        EXPECT_EQ(part().angle(), k.clamped);
        EXPECT_EQ(hm.ram8(PART + P_INDEX), k.index);
        EXPECT_EQ(part().frame(), sprite_of(k.index));
        // Three terms add up along the limb: the upper part's offset, the table entry for the
        // upper part's index, and the offset in the child's own frame record.
        EXPECT_EQ(s16(PART + P_X), 31 + table_dx(k.table, 5) + rec_dx(k.index));
        EXPECT_EQ(s16(PART + P_Y), -17 + table_dy(k.table, 5) + rec_dy(k.index));
        EXPECT_EQ(part().colour(), k.table == JOINT_PART_ROM_TIP_OFFSETS ? 0xDE : 0);
    }
}

TEST_F(JointedParts, StretchingPartsDropFurtherAsTheBossRises) {
    // The drop is the anchor's height above y 116, divided by 8 for the first two codes and by 4
    // for the others. At y 100 that is 16 / 8 = 2 or 16 / 4 = 4. At y 20 the height of 96 would
    // give 12, but the result is held at 8, the value for a height of 64. Below 116 it turns
    // negative: (116 - 140) / 4 = -6.
    struct Case {
        uint32_t code, list;
        int16_t anchor_y;
        int16_t drop;
    } cases[] = {
        {0x1354D2, 0x13553A, 116, 0},  {0x135506, 0x13553A, 100, 2}, {0x1354D2, 0x13553A, 52, 8},
        {0x135506, 0x13553A, 20, 8}, {0x13555C, 0x1355C4, 100, 4}, {0x135590, 0x1355C4, 52, 16},
        {0x13555C, 0x1355C4, 140, -6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.code));
        SCOPED_TRACE(k.anchor_y);
        // Frame records are 16 bytes long, so 16 * 7 stands for record 7. The second entry must
        // not show up on the first frame.
        put_anim_list(hm, k.list, {{5, 16 * 7}, {5, 16 * 2}});
        put_part(k.code);
        block().anchor_y(fix(k.anchor_y)).write(hm);
        // The sprite pointer is not reset between these cases, so its value before the frame marks
        // where this case's entries begin.
        const uint32_t first = hm.ram32(RAM_SPRITE_PTR);
        ASSERT_TRUE(frame_no_regs().done());
        EXPECT_EQ(part().frame(), sprite_of(7)) << "the list's value is a frame record offset";
        EXPECT_EQ(s16(PART + P_DRAW_Y), k.drop);
        EXPECT_EQ(part().pixel_y(), k.anchor_y + rec_dy(7)) << "the drop is for drawing only";
        const std::vector<SpriteDrawn> d = drawn_sprites(hm, first);
        ASSERT_FALSE(d.empty());
        // Sprite entries hold 12 bits of the coordinate, so the expected value is cut to the same
        // width before comparing.
        EXPECT_EQ(d[0].y, (k.anchor_y + rec_dy(7) + k.drop) & 0xFFF);
    }
}

// ---- the frame's common steps --------------------------------------------------------------------

TEST_F(JointedParts, APartDrawsJoinsTheListsAndLeavesTheRegistersOfBoth) {
    put_part(0x1357AE);
    hm.put16(B133720_LIMB1_ROOT, 0x4000);
    // Left over from an earlier frame, as it were: the part has to zero both drawing offsets
    // itself, or a stretch offset would stay in force.
    hm.put16(PART + P_DRAW_X, 99);
    hm.put16(PART + P_DRAW_Y, 0x1234);
    hm.put8(PART + 88, 0x5A);
    // a1 ends one longword past the start of the hazard list, just behind the single entry the
    // part has added there.
    const RowResult r = part_frame({.d0 = 0xFFFF, .d1 = (3u << 16) - 1, .a1 = COLL_HAZARDS.start + 4});
    ASSERT_TRUE(r.done());
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{PART});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{PART});
    EXPECT_EQ(s16(PART + P_DRAW_X), 0) << "cleared every frame";
    EXPECT_EQ(s16(PART + P_DRAW_Y), 0);
    EXPECT_EQ(hm.ram8(PART + 88), 0x5A) << "the byte after the offset words is not the part's";
    EXPECT_EQ(drawn_sprites(hm).size(), 6u);
}

TEST_F(JointedParts, ABoxWithoutTopAndBottomOrABossThatCannotBeHitStaysOutOfTheLists) {
    // Two separate reasons to stay out of the lists. The first pass zeroes top and bottom in the
    // frame record with no_hit clear; the second puts the real box back and sets no_hit, so the
    // flag alone has to keep the part out.
    for (const bool no_hit : {false, true}) {
        SCOPED_TRACE(no_hit);
        hm.poke_rom16(FRAMES_BASE + 10, no_hit ? uint16_t(rec_top(0)) : 0);
        hm.poke_rom16(FRAMES_BASE + 14, no_hit ? uint16_t(rec_bottom(0)) : 0);
        hm.put8(RAM_HAND_BOSS.no_hit, no_hit ? 0xFF : 0);
        // Back to the first entry, so that the count of 6 below belongs to this pass alone.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_part(0x1357AE);
        hm.put16(B133720_LIMB1_ROOT, 0x4000);
        // With no list entry made, a1 keeps what the drawing left: six entries of 16 bytes past
        // the first.
        const RowResult r = part_frame({.d0 = 0xFFFF, .d1 = (3u << 16) - 1, .a1 = SPRITE_FIRST + 6 * 16});
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
        EXPECT_EQ(drawn_sprites(hm).size(), 6u) << "drawn all the same";
    }
}

TEST_F(JointedParts, AMirroredPartTurnsItsBoxAndIsPlacedByItsRightEdge) {
    put_part(0x1357AE, 0x01);
    hm.put16(B133720_LIMB1_ROOT, 0x4000);
    ASSERT_TRUE(frame_no_regs().done());
    // The frame is two columns of 16 pixels wide. Mirroring turns a pixel column c into 32 - 1 -
    // c, so left and right change places as well as values, while top and bottom stay.
    const int16_t w = 2 * 16;
    EXPECT_EQ(part().flip(), 1);
    EXPECT_EQ(part().box_left(), w - rec_right(0) - 1);
    EXPECT_EQ(part().box_right(), w - rec_left(0) - 1);
    EXPECT_EQ(part().box_top(), rec_top(0));
    // The frame's dx is measured from the anchor to the other side: the right edge lies at 120 -
    // dx, and the position is that edge less the width.
    EXPECT_EQ(part().pixel_x(), 120 - rec_dx(0) - w);
    EXPECT_EQ(part().pixel_y(), 100 + rec_dy(0));
}

// Screen clipping of a 3-row, 4-column frame at the part's drawn position.
TEST_F(JointedParts, TheDrawLeavesOutRowsAndColumnsOffTheScreen) {
    put_grid_frame(hm, sprite_of(0), 3, 4, 0x100);
    // Tiles are 16 pixels. Above the top, (-y - 16) / 16 rows are dropped, rounded down: at y -40
    // that is 24 / 16 = 1 row, and drawing begins at -40 + 16 = -24. The left edge works alike for
    // columns. A mirrored frame loses (right edge - 320) / 16 columns instead: 352 gives 2 of 4,
    // leaving 3 * 2 = 6 entries with x unchanged. There is no partial cut at the bottom: y 231
    // draws everything and 232 nothing.
    struct Case {
        const char* what;
        bool mirrored;
        int16_t x, y;
        size_t entries;  // 0: nothing drawn
        int16_t drawn_x, drawn_y;
    } cases[] = {
        {"on screen", false, 100, 100, 12, 100, 100},
        {"40 above: one row left out", false, 100, -40, 8, 100, -24},
        {"16 above: all rows", false, 100, -16, 12, 100, -16},
        {"48 above: one row left", false, 100, -48, 4, 100, -16},
        {"64 above: nothing", false, 100, -64, 0, 0, 0},
        {"at 231", false, 100, 231, 12, 100, 231},
        {"at 232: nothing", false, 100, 232, 0, 0, 0},
        {"x 319", false, 319, 100, 12, 319, 100},
        {"x 320: nothing", false, 320, 100, 0, 0, 0},
        {"x -40: one column left out", false, -40, 100, 9, -24, 100},
        {"x -64: one column left", false, -64, 100, 3, -16, 100},
        {"x -80: all columns left out", false, -80, 100, 0, 0, 0},
        {"mirrored, right edge 352: two columns out", true, 288, 100, 6, 288, 100},
        {"mirrored, right edge 320", true, 256, 100, 12, 256, 100},
        {"mirrored, right edge -15", true, -79, 100, 12, -79, 100},
        {"mirrored, right edge -16: nothing", true, -80, 100, 0, 0, 0},
        {"mirrored, right edge 368: one column left", true, 304, 100, 3, 304, 100},
        {"mirrored, right edge 384: all out", true, 320, 100, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_part(0x1357AE, k.mirrored ? 1 : 0);
        hm.put16(B133720_LIMB1_ROOT, 0x4000);
        // Solves the placement for the anchor, so that the part ends up at k.x. A mirrored part
        // sits at anchor - dx - 64, the frame being four columns wide, hence the added dx and 64.
        const int16_t ax = k.mirrored ? int16_t(k.x + rec_dx(0) + 64) : int16_t(k.x - rec_dx(0));
        block().anchor_x(fix(ax)).anchor_y(fix(k.y - rec_dy(0))).write(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(frame_no_regs().done());
        const std::vector<SpriteDrawn> d = drawn_sprites(hm);
        EXPECT_EQ(d.size(), k.entries);
        if (k.entries) {
            EXPECT_EQ(d[0].x, k.drawn_x & 0xFFF);
            EXPECT_EQ(d[0].y, k.drawn_y & 0xFFF);
        }
        // The drawing may start at a shifted place, such as -24 for a part at -40, but the part
        // must keep its own position once the frame is over.
        EXPECT_EQ(part().pixel_x(), k.x) << "restored";
        EXPECT_EQ(part().pixel_y(), k.y);
    }
}

// A frame record of no rows cannot be drawn: the whole frame declines.
TEST_F(JointedParts, AFrameTheDrawCannotTakeDeclines) {
    put_grid_frame(hm, sprite_of(0), 0, 2, 0x100);
    put_part(0x1357AE);
    hm.put16(B133720_LIMB1_ROOT, 0x4000);
    EXPECT_TRUE(declined_clean(part_frame()));
}

TEST_F(JointedParts, APartFreesItselfWithItsUpperPartsKillFlagAndDeclinesForAnUnknownBehaviour) {
    put_obj(hm, 3, 3, GameObj{}.handler(PART_FRAME).parent(HEAD));
    // 0x80 rather than 1: whatever nonzero value the flag holds has to count.
    hm.put8(UPPER + KILL, 0x80);
    put_part(0x1357AE, 0, UPPER);
    ASSERT_TRUE(part_frame().done());
    EXPECT_TRUE(obj_is_free(hm, 3, 2));
    // The flag is copied down with its value, so a part hanging from this one sees it in turn and
    // the whole limb goes.
    EXPECT_EQ(hm.ram8(PART + KILL), 0x80);
    EXPECT_TRUE(drawn_sprites(hm).empty());

    // 0x135395 is one past a known behaviour address, so a near match must not count. The part is
    // set up anew, without UPPER as its upper part, because the kill flag there is still set.
    for (uint32_t code : {0x135395u, 0x135A4Au, 0u}) {
        put_part(code);
        EXPECT_TRUE(declined_clean(part_frame())) << hex(code);
    }
}

// ---- extra hit box ----------------------------------------------------------------------------------

TEST_F(JointedParts, TheExtraHitBoxFollowsItsPartWithTheBoxOfThePartsFrame) {
    // Slot 4 lies apart from the part in slot 2, and the collision flags and hit points begin with
    // values the start has to replace.
    constexpr uint32_t BOX = obj_addr(3, 4);
    put_obj(hm, 3, 4, GameObj{}.handler(BOX_START).parent(PART).param(JOINT_PART_ROM_BOX_TABLE).coll_flags(0x41).hp(-1));
    ASSERT_TRUE(run(BOX_START, BOX).done());
    EXPECT_EQ(obj(BOX).handler(), BOX_FRAME);
    EXPECT_EQ(obj(BOX).hp(), 0x10000);
    EXPECT_EQ(obj(BOX).attack(), 0x10000);
    EXPECT_EQ(obj(BOX).coll_flags(), 0x0A);

    // Four words for each frame index, in the order left, top, right, bottom. Row 3 therefore
    // holds 28, 29, 30, 31, four different values that would reveal a swapped pair.
    for (uint32_t j = 0; j < 8; j++)
        for (uint32_t w = 0; w < 4; w++) hm.poke_rom16(JOINT_PART_ROM_BOX_TABLE + 8 * j + 2 * w, uint16_t(j * 10 + w - 2));
    // In the mirrored row the width is 32 and the edges change places: left is 32 - 30 - 1 = 1 and
    // right is 32 - 28 - 1 = 3. In the last row the box is still filled in and just the list entry
    // is left out.
    struct Case {
        uint8_t flags;
        uint8_t no_hit;
        int16_t left, top, right, bottom;
        bool listed;
    } cases[] = {
        {0, 0, 28, 29, 30, 31, true},
        {1, 0, 32 - 30 - 1, 29, 32 - 28 - 1, 31, true},
        {0, 0xFF, 28, 29, 30, 31, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.flags));
        // Both lists are emptied for each case, since a box entered in the case before would still
        // be in them.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put8(RAM_HAND_BOSS.no_hit, k.no_hit);
        GameObj p = GameObj{}.handler(PART_FRAME).parent(HEAD).pixel_x(77).pixel_y(-33).frame(sprite_of(0));
        // The row of the box table comes from the part's index and the mirroring from the part's
        // flags; the box object carries neither.
        p.put<uint8_t>(P_INDEX, 3);
        p.put<uint8_t>(P_FLAGS, k.flags);
        p.put<uint8_t>(KILL, 0);
        put_obj(hm, 3, 2, p);
        put_obj(hm, 3, 4, GameObj{}.handler(BOX_FRAME).parent(PART).param(JOINT_PART_ROM_BOX_TABLE));
        const RowResult r = run(BOX_FRAME, BOX, k.listed ? Leaves{.a1 = COLL_HAZARDS.start + 4} : Leaves{});
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(BOX).pixel_x(), 77);
        EXPECT_EQ(obj(BOX).pixel_y(), -33);
        EXPECT_EQ(obj(BOX).box_left(), k.left);
        EXPECT_EQ(obj(BOX).box_top(), k.top);
        EXPECT_EQ(obj(BOX).box_right(), k.right);
        EXPECT_EQ(obj(BOX).box_bottom(), k.bottom);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), k.listed ? std::vector<uint32_t>{BOX} : std::vector<uint32_t>{});
    }
    // Only a box whose top and bottom are both 0 stays out of the lists; the
    // part's kill flag frees it.
    hm.put8(RAM_HAND_BOSS.no_hit, 0);
    // One nonzero edge is enough to be listed. The box and its part carry over from the last case
    // above, with mirroring off, so just the two table words change here.
    for (auto [top, bottom] : {std::pair<uint16_t, uint16_t>{0, 31}, {29, 0}, {0, 0}}) {
        SCOPED_TRACE(std::to_string(top) + "/" + std::to_string(bottom));
        hm.poke_rom16(JOINT_PART_ROM_BOX_TABLE + 8 * 3 + 2, top);
        hm.poke_rom16(JOINT_PART_ROM_BOX_TABLE + 8 * 3 + 6, bottom);
        put_coll_list(hm, COLL_HAZARDS, {});
        const bool listed = top != 0 || bottom != 0;
        ASSERT_TRUE(run(BOX_FRAME, BOX, listed ? Leaves{.a1 = COLL_HAZARDS.start + 4} : Leaves{}).done());
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), listed ? std::vector<uint32_t>{BOX} : std::vector<uint32_t>{});
    }
    // The box obeys the flag of its part in the same way as a child part does: it copies the
    // value, then frees itself.
    hm.put8(PART + KILL, 1);
    ASSERT_TRUE(run(BOX_FRAME, BOX).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 4));
    EXPECT_EQ(hm.ram8(BOX + KILL), 1);
}

}  // namespace

// The boss scene objects through their rows: the vortex drag on the anchor,
// the playfield body whose scroll follows the anchor, and the exit drift.
#include <vector>

#include "game/core/hw.h"
#include "game/core/ram.h"
#include "tests/game/bosses/boss_fixture.h"

namespace {

using namespace tq_test;

// Runs the boss scene's object handlers one row call at a time over memory that the fixtures
// prepare, then checks object fields, the shared boss block's anchor, the scroll words and the
// random seed. Each object has HEAD as its parent, and the two fixtures clear the byte at HEAD +
// 89 so that their handlers stay off the ending path until end_parts() is called. The vortex
// object passes its start handler in the constructor; the playfield body tests write the handler
// they need into the object first. The anchor links the parts: the vortex and the exit drift move
// it, and the body turns it into scroll.
constexpr uint32_t DRAG_START = 0x11AEBE, DRAG = 0x11AECE;
constexpr uint32_t BODY_START = 0x11AFA6, BODY_SETUP = 0x11AFE4, BODY = 0x11B022, DRIFT = 0x11B35E;
constexpr uint32_t BODY_REC = 0x1259FC, BODY_MAP = 0x1D0000;
constexpr uint32_t COMMIT_X = 0x402288, COMMIT_Y = 0x40228C;

// ---- vortex drag ----------------------------------------------------------------------------------

class VortexDrag : public BossTest {
protected:
    static constexpr uint32_t V = obj_addr(4, 4);
    VortexDrag() {
        hm.put8(HEAD + 89, 0);  // the head has not ended its parts
        put_obj(hm, 4, 4, GameObj{}.handler(DRAG_START).parent(HEAD).x(-1).y(-1));
        // A constructor cannot use the ASSERT macros, so a failed start is reported here and the
        // test body still runs.
        EXPECT_TRUE(call_obj_row(DRAG_START, V, RegsAfter::kept).done());
    }
    RowResult tick() { return call_obj_row(DRAG, V, RegsAfter::kept); }
};

// The constructor plants -1 in both axes and runs the start, so the zeros here can only come from
// the handler.
TEST_F(VortexDrag, TheStartClearsTheDisplacement) {
    EXPECT_EQ(obj(V).x(), 0);
    EXPECT_EQ(obj(V).y(), 0);
    EXPECT_EQ(obj(V).handler(), DRAG);
}

// What leaves the displacement also leaves the anchor, so the two stay in step while the drag
// wears off. The shrink rounds downwards: -33 loses -2 and becomes -31, where division truncating
// toward zero would give -32. The edge is not symmetric either: 32 shrinks to 31, but -32 vanishes
// at once.
TEST_F(VortexDrag, WithoutTheVortexTheDisplacementVanishesBelow32UnitsAndElseShrinksByAThirtySecond) {
    // x and y of each row take different ways, so neither axis can stand in for the other.
    struct Case {
        int32_t dx, after_x, dy, after_y;
    } cases[] = {{31, 0, -33, -31},          {-32, 0, 32, 31},   {0, 0, 0x100000, 0xF8000},
                 {32, 31, 31, 0},            {-33, -31, -32, 0}, {0x100000, 0xF8000, -0x100000, -0xF8000},
                 {-0x100000, -0xF8000, 0, 0}};
    for (const Case& k : cases) {
        // Two separate reasons for no drag: the bomb state is not the open vortex, or it is open
        // while the no-hit byte is set. Both must take the same shrinking path.
        for (const bool open_but_no_hit : {false, true}) {
            block().anchor_x(fix(120)).anchor_y(fix(100)).no_hit(open_but_no_hit ? 0xFF : 0).write(hm);
            hm.put8(RAM_BOMB_STATE, open_but_no_hit ? VORTEX_OPEN : 0x01);
            hm.put32(V + 20, uint32_t(k.dx));
            hm.put32(V + 24, uint32_t(k.dy));
            const uint32_t seed = hm.ram32(RAM_RNG_SEED);
            ASSERT_TRUE(tick().done());
            EXPECT_EQ(obj(V).x(), k.after_x) << k.dx;
            EXPECT_EQ(obj(V).y(), k.after_y) << k.dy;
            // The anchor gives back exactly what the displacement lost. For dx = 31 that is all 31
            // units, for dx = 32 only one.
            EXPECT_EQ(block().anchor_x(), fix(120) - (k.dx - k.after_x)) << k.dx;
            EXPECT_EQ(block().anchor_y(), fix(100) - (k.dy - k.after_y)) << k.dy;
            // The shrinking path must draw no random number, or every later draw in the sequence
            // would shift.
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
            EXPECT_EQ(obj(V).handler(), DRAG);
        }
    }
}

TEST_F(VortexDrag, TheVortexDragsTheAnchorEveryOtherFrameOnAverageAtASwerveFromTheCentre) {
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    // The anchor 30 right of and 10 below (200, 116): the drag heads 120 on
    // from the centre's direction, an odd angle.
    block().anchor_x(fix(230)).anchor_y(fix(126)).write(hm);
    // The mask makes a full turn 256 steps, so 120 is eight steps short of directly opposite.
    const uint32_t a = (angle_of(30, 10) + 120) & 0xFF;
    // An even angle could not reveal a lost low bit in the angle, so the test insists on an odd
    // one.
    ASSERT_EQ(a % 2, 1u);
    // The first draw's two low bits: only bit 0 decides. A moving draw has
    // bit 4 set above its speed's four bits.
    struct Case {
        const char* what;
        uint32_t first;
        bool moves;
        int16_t speed;
    } cases[] = {{"odd first draw", 1, false, 0}, {"odd, bit 1 too", 3, false, 0}, {"slowest", 0, true, -2},
                 {"fastest", 2, true, 13}, {"still", 0, true, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Searches for a seed whose first two draws match the case. Speed is the second draw's low
        // four bits minus 2, giving -2 to 13. Bit 4 is required so that a mask one bit too wide
        // shows: the fastest case would then give 29 instead of 13.
        const uint32_t seed = seed_where(2, [&](const std::vector<uint32_t>& d) {
            return (d[0] & 3) == k.first && (!k.moves || (int16_t((d[1] & 0xF) - 2) == k.speed && (d[1] & 0x10)));
        });
        hm.put32(RAM_RNG_SEED, seed);
        // A moving case shifts the anchor, and the expected angle holds only for this position, so
        // it is put back for each case.
        block().anchor_x(fix(230)).anchor_y(fix(126)).write(hm);
        // Starting values other than zero show that the drag adds to the displacement rather than
        // replacing it.
        hm.put32(V + 20, 0x100);
        hm.put32(V + 24, 0x200);
        // This is the speed word. The 77 must survive a frame without movement, while the "still"
        // case overwrites it with 0.
        hm.put16(V + 66, 77);
        ASSERT_TRUE(tick().done());
        const int32_t dx = k.moves ? k.speed * sin_entry(a + 64) : 0, dy = k.moves ? k.speed * sin_entry(a) : 0;
        EXPECT_EQ(obj(V).x(), 0x100 + dx);
        EXPECT_EQ(obj(V).y(), 0x200 + dy);
        EXPECT_EQ(block().anchor_x(), fix(230) + dx);
        EXPECT_EQ(block().anchor_y(), fix(126) + dy);
        EXPECT_EQ(obj(V).speed(), k.moves ? k.speed : 77);
        // An odd first draw ends the frame after one step of the generator. An even one always
        // costs a second step, even when the speed comes out as 0.
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), k.moves ? step_main(step_main(seed)) : step_main(seed));
    }
}

TEST_F(VortexDrag, TheDragEndsWithTheBossesPartsLeavingTheAnchorWhereItIs) {
    // A displacement this large would visibly move the anchor if the ending frame still ran the
    // shrinking step.
    hm.put32(V + 20, 0x400000);
    end_parts();
    ASSERT_TRUE(tick().done());
    EXPECT_TRUE(obj_is_free(hm, 4, 4));
    EXPECT_EQ(block().anchor_x(), fix(120));
}

// ---- playfield body -------------------------------------------------------------------------------

class PlayfieldBody : public BossTest {
protected:
    static constexpr uint32_t B = obj_addr(4, 6);
    PlayfieldBody() {
        hm.put8(HEAD + 89, 0);  // the head has not ended its parts
        // The record holds the map's address as a longword, then the scroll base x and y as words.
        // It is eight bytes long, which is why the set-up leaves the parameter at BODY_REC + 8.
        hm.poke_rom32(BODY_REC, BODY_MAP);
        hm.poke_rom16(BODY_REC + 4, 0x0150);
        hm.poke_rom16(BODY_REC + 6, uint16_t(-40));
        // One row of five cells: two of a zero run, then tile 0x1234 three times.
        hm.poke_rom_bytes(BODY_MAP, {1, 5, 0x01, 0x01, 0x02, 0x02, 0x00, 0x00, 0x12, 0x34});
        put_obj(hm, 4, 6, GameObj{}.handler(BODY_START).parent(HEAD).param(BODY_REC).hit_by(1).hp(-1));
    }
};

TEST_F(PlayfieldBody, TheStartSetsPlayfieldTwosScrollAndCutsItsLineWordsToFourteenBits) {
    set_slots({.video_ram = true});
    // The offset is signed: the negative one makes the cut begin before HW_LINE_PRIO_PF2.
    for (const int16_t offset : {int16_t(0x10), int16_t(-0x20)}) {
        hm.put16(RAM_LINE_OFFSET, uint16_t(offset));
        // Each word differs from its neighbours in its low fourteen bits.
        const auto word = [](uint32_t i) { return uint16_t(0xC000 | (i * 0x1357)); };
        // The fill begins 0x40 bytes early and covers both offsets with room to spare. For 0x10
        // the first cut word is index 40 and the last 271; for -0x20 they are 16 and 247.
        for (uint32_t i = 0; i < 280; i++) hm.put16(HW_LINE_PRIO_PF2 - 0x40 + 2 * i, word(i));
        // The previous pass advanced the handler to BODY_SETUP, so it is set back.
        hm.put32(B, BODY_START);
        ASSERT_TRUE(call_obj_row(BODY_START, B, RegsAfter::kept).done());
        const uint32_t first = HW_LINE_PRIO_PF2 + uint32_t(int32_t(offset));
        const uint32_t i0 = (first - (HW_LINE_PRIO_PF2 - 0x40)) / 2;
        // This word and the one after the 232 cut words must keep their top two bits, which pins
        // both ends of the range.
        EXPECT_EQ(hm.ram16(first - 2), word(i0 - 1)) << offset;
        for (uint32_t j = 0; j < 232; j++) ASSERT_EQ(hm.ram16(first + 2 * j), word(i0 + j) & 0x3FFF) << j;
        EXPECT_EQ(hm.ram16(first + 2 * 232), word(i0 + 232));
        // As signed words the scroll is -320 across and -232 down.
        EXPECT_EQ(hm.ram16(RAM_PF2_SCROLL_X), 0xFEC0);
        EXPECT_EQ(hm.ram16(RAM_PF2_SCROLL_Y), 0xFF18);
        EXPECT_EQ(hm.ram16(RAM_PF2_POS_X), 0xFEC0);
        EXPECT_EQ(hm.ram16(RAM_PF2_POS_Y), 0xFF18);
        EXPECT_EQ(obj(B).handler(), BODY_SETUP);
    }
}

TEST_F(PlayfieldBody, TheStartAndTheSetUpDeclineWithoutVideoRam) {
    for (const uint32_t row : {BODY_START, BODY_SETUP}) {
        hm.put32(B, row);
        EXPECT_TRUE(declined_clean(call_obj_row(row, B))) << hex(row);
    }
}

TEST_F(PlayfieldBody, TheSetUpDrawsTheTilemapWithBit25InEveryCellAndTakesItsRecord) {
    set_slots({.video_ram = true});
    // The filler shows where drawing stops: the sixth cell must still hold it after a row of five.
    for (uint32_t i = 0; i < 8; i++) hm.put32(HW_PF2 + 4 * i, 0x77777777);
    hm.put32(B, BODY_SETUP);
    // The half unit on a negative x tells rounding down from truncation: -6.5 must be stored as
    // -7.
    block().anchor_x(fix(-7) + 0x8000).write(hm);
    ASSERT_TRUE(call_obj_row(BODY_SETUP, B, RegsAfter::kept).done());
    std::vector<uint32_t> cells;
    for (uint32_t i = 0; i < 6; i++) cells.push_back(hm.ram32(HW_PF2 + 4 * i));
    EXPECT_EQ(cells, (std::vector<uint32_t>{0x02000000, 0x02000000, 0x02001234, 0x02001234, 0x02001234, 0x77777777}));
    const GameObj o = obj(B);
    EXPECT_EQ(o.box_left(), 0x0150) << "+44: the scroll base x";
    EXPECT_EQ(o.box_top(), -40) << "+48: the scroll base y";
    EXPECT_EQ(o.param(), BODY_REC + 8);
    EXPECT_EQ(o.hp(), fix(3000));
    EXPECT_EQ(o.hit_by(), 0);
    // The body's first frame scrolls by this stored x, so the set-up has to fill it from the
    // anchor.
    EXPECT_EQ(o.pixel_x(), -7);
    EXPECT_EQ(o.handler(), BODY);
}

TEST_F(PlayfieldBody, TheHorizontalScrollLagsTheAnchorByAFrameAndTheVerticalDoesNot) {
    hm.put32(B, BODY);
    hm.put16(B + 44, 0x0150);
    hm.put16(B + 48, uint16_t(-40));
    hm.put16(B + 20, 120);
    struct Step {
        int16_t ax, ay;
        uint16_t scroll_x, scroll_y;
    } steps[] = {
        {125, 100, uint16_t(0x150 - 120), uint16_t(-40 - 100)},
        {131, 90, uint16_t(0x150 - 125), uint16_t(-40 - 90)},
        {131, 90, uint16_t(0x150 - 131), uint16_t(-40 - 90)},
    };
    // Horizontal scroll uses the x stored at +20 by the frame before, and the new x is stored
    // afterwards. With the anchor at 125 the first frame still gives 336 - 120 = 216, and 125
    // counts only in the second. The third step repeats the anchor, so the scroll catches up at
    // 336 - 131 = 205.
    for (const Step& s : steps) {
        block().anchor_x(fix(s.ax)).anchor_y(fix(s.ay)).write(hm);
        const RowResult r = call_obj_row(BODY, B, RegsAfter::kept);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(writes_only(r, {{RAM_PF2_SCROLL_X, RAM_PF2_SCROLL_X + 1}, {RAM_PF2_SCROLL_Y, RAM_PF2_SCROLL_Y + 1}, {RAM_PF2_POS_X, RAM_PF2_POS_X + 1},
                                    {RAM_PF2_POS_Y, RAM_PF2_POS_Y + 1}, {B + 20, B + 21}}))
            << "only the scroll, the layer and the anchor's last x";
        EXPECT_EQ(hm.ram16(RAM_PF2_SCROLL_X), s.scroll_x) << s.ax;
        EXPECT_EQ(hm.ram16(RAM_PF2_SCROLL_Y), s.scroll_y) << s.ay;
        EXPECT_EQ(hm.ram16(RAM_PF2_POS_X), s.scroll_x);
        EXPECT_EQ(hm.ram16(RAM_PF2_POS_Y), s.scroll_y);
        EXPECT_EQ(obj(B).pixel_x(), s.ax);
    }
}

TEST_F(PlayfieldBody, TheBodyClearsPlayfieldTwoWhenTheBossesPartsEnd) {
    hm.put32(B, BODY);
    // The loop includes both ends, leaving a guard longword on each side of the 0x1000 bytes that
    // are to be cleared.
    for (uint32_t a = HW_PF2 - 4; a <= HW_PF2 + 0x1000; a += 4) hm.put32(a, 0x11223344);
    for (uint32_t a = HW_LINE_ROWSCROLL_PF2 - 2; a <= HW_LINE_ROWSCROLL_PF2 + 0x200; a += 2) hm.put16(a, 0x5566);
    for (const uint32_t a : {RAM_PF2_SCROLL_X, RAM_PF2_SCROLL_Y, COMMIT_X, COMMIT_Y}) hm.put32(a, 0x99999999);
    end_parts();
    ASSERT_TRUE(call_obj_row(BODY, B).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 6));
    EXPECT_EQ(hm.ram32(HW_PF2), 0u);
    EXPECT_EQ(hm.ram32(HW_PF2 + 0xFFC), 0u);
    EXPECT_EQ(hm.ram32(HW_PF2 - 4), 0x11223344u);
    EXPECT_EQ(hm.ram32(HW_PF2 + 0x1000), 0x11223344u);
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2), 0);
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + 0x1FE), 0);
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + 0x200), 0x5566);
    EXPECT_EQ(hm.ram32(RAM_PF2_SCROLL_X), 0u);
    EXPECT_EQ(hm.ram16(RAM_PF2_SCROLL_Y), 0);
    // Only a word of the vertical scroll is cleared, unlike the horizontal one, whose whole
    // longword goes to zero.
    EXPECT_EQ(hm.ram16(RAM_PF2_SCROLL_Y + 2), 0x9999);
    EXPECT_EQ(hm.ram32(COMMIT_X), 0u);
    EXPECT_EQ(hm.ram16(COMMIT_Y), 0);
}

// ---- exit drift -----------------------------------------------------------------------------------

TEST_F(BossTest, TheExitDriftCarriesTheAnchorDownAndRightUntilTheSceneEnds) {
    // The heads switch the main object to the interpreted 0x11B34E, which leads here.
    const uint32_t m = put_obj(hm, 3, 1, GameObj{}.handler(DRIFT).parent(HEAD));
    // Sets every flag except 0x08, so a handler that tested any other bit would free the object on
    // the first frame.
    hm.put8(RAM_GAME_FLAGS, 0xF7 & ~0x08);
    for (int f = 1; f <= 3; f++) {
        ASSERT_TRUE(call_obj_row(DRIFT, m, RegsAfter::kept).done());
        EXPECT_EQ(block().anchor_x(), fix(120) + f * 0x3000);
        EXPECT_EQ(block().anchor_y(), fix(100) + f * 0x6000);
        EXPECT_FALSE(obj_is_free(hm, 3, 1));
    }
    hm.put8(RAM_GAME_FLAGS, FLAG_SCENE_END);
    ASSERT_TRUE(call_obj_row(DRIFT, m, RegsAfter::kept).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 1));
    // The ending frame still moves the anchor, making four steps in all, before the object is
    // gone.
    EXPECT_EQ(block().anchor_x(), fix(120) + 4 * 0x3000);
}

}  // namespace

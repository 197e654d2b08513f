// The scene of the boss 0x121AC0 on playfield 3: its run-coded tile block
// decoder, and the states that draw the blocks, fade the blend, wave the
// rows, start the push, pan and zoom the blocks back in and zoom out.
#include <algorithm>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/boss_121AC0.h"
#include "game/bosses/hand_coded_1/fn_1221C4.h"
#include "game/core/hw.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/flow/flow_ram.h"
#include "tests/game/bosses/boss_121AC0_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t START = 0x1221C4, IDLE = 0x122208, WAIT = 0x122334, PAN_IN = 0x122384, SETTLE = 0x1225B4;
constexpr uint32_t ZOOM_OUT = 0x123D98;
constexpr uint32_t BLOCK = 0x816EC, BLANK = 0x81778;
constexpr uint32_t BOSS_PALETTE = 0x1B6000;
constexpr uint32_t SND_CHANNEL_49 = RAM_SND_CHANNELS + 49;  // the channel byte command 49 started

// A block is a byte of rows, a byte of columns and then the code words, written one after another
// from offset 2.
void put_block(HandMachine& hm, uint32_t at, uint8_t rows, uint8_t columns, const std::vector<uint16_t>& words) {
    hm.poke_rom_bytes(at, {rows, columns});
    for (size_t i = 0; i < words.size(); i++) hm.poke_rom16(at + 2 + 2 * uint32_t(i), words[i]);
}

// ---- the decoder ----------------------------------------------------------------------------------

class Boss121AC0Block : public Boss121AC0Test {
protected:
    static constexpr uint32_t SRC = 0x1C0000;
    // The decoder is called directly inside capture instead of through a row. It returns 0 on
    // success and 0xFFFFFFFF on a bad code.
    uint32_t unpack(uint32_t dest, uint32_t mode) {
        uint32_t result = 0;
        capture([&] { result = unpack_block(&ctx, SRC, dest, mode); });
        return result;
    }
    // A cell is a long and a row holds 32 of them, so rows are 128 bytes apart.
    uint32_t cell(uint32_t row, uint32_t column) const { return hm.ram32(HW_PF3 + 128 * row + 4 * column); }
};

// A code word has its kind in the high byte and the run length less one in the low byte: 0x0105 is
// six zero cells. Kinds 0 and 2 to 4 are followed by a long: a single cell, a repeat, a count up
// and a count down. Counting touches only the low word, so 0x3FFFF is followed by 0x30000. The
// block's size ends the decoding, and a longer run is cut off there.
TEST_F(Boss121AC0Block, EachCodeWritesItsCellsAndAZeroRunIsNeverMasked) {
    using Cells = std::vector<uint32_t>;
    struct Case {
        std::string name;
        std::vector<uint16_t> words;
        uint32_t mode;
        Cells row0;  // the first row of a 1 x 6 block
    } cases[] = {
        {"literal", {0x0000, 0x1234, 0x5678, 0x0104}, 0, {0x12345678, 0, 0, 0, 0, 0}},
        {"zeros", {0x0105, 0x0000, 0x0000}, 0xFE000000, {0, 0, 0, 0, 0, 0}},
        {"repeat", {0x0205, 0x0003, 0x0011}, 0, {0x30011, 0x30011, 0x30011, 0x30011, 0x30011, 0x30011}},
        {"up", {0x0305, 0x0003, 0xFFFE}, 0, {0x3FFFE, 0x3FFFF, 0x30000, 0x30001, 0x30002, 0x30003}},
        {"down", {0x0405, 0x0003, 0x0001}, 0, {0x30001, 0x30000, 0x3FFFF, 0x3FFFE, 0x3FFFD, 0x3FFFC}},
        {"masked", {0x0001 + 0x0100, 0x0000, 0x0000, 0x0000, 0x0203, 0x0000, 0x0010}, 0x02000000,
         {0, 0, 0x02000000, 0x02000010, 0x02000010, 0x02000010}},
        {"mask bits 25-31 only", {0x0205, 0x0000, 0x0010}, 0x01FFFFFF, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10}},
        {"a run longer than the block", {0x0000, 0x0000, 0x0007, 0x02FF, 0x0000, 0x0009}, 0, {7, 9, 9, 9, 9, 9}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Eight cells are marked for a block of six, so a write past the last column shows.
        for (uint32_t c = 0; c < 8; c++) hm.put32(HW_PF3 + 4 * c, 0xEEEEEEEE);
        put_block(hm, SRC, 1, 6, k.words);
        EXPECT_EQ(unpack(HW_PF3, k.mode), 0u);
        Cells got;
        for (uint32_t c = 0; c < 6; c++) got.push_back(cell(0, c));
        EXPECT_EQ(got, k.row0);
        EXPECT_EQ(cell(0, 6), 0xEEEEEEEEu);
    }
}

// A run goes on into the next row; the order and the walk follow the mode's top bits.
TEST_F(Boss121AC0Block, RunsCrossRowsAndTheModesTopBitsReverseRowsAndColumns) {
    // 2 rows of 3: a count-up run of 5 cells from 0x10, then a literal 0x99.
    put_block(hm, SRC, 2, 3, {0x0304, 0x0000, 0x0010, 0x0000, 0x0000, 0x0099});
    struct Case {
        uint32_t mode;
        uint32_t cells[2][3];
    } cases[] = {
        {0x00000000, {{0x10, 0x11, 0x12}, {0x13, 0x14, 0x99}}},
        {0x40000000, {{0x40000012, 0x40000011, 0x40000010}, {0x40000099, 0x40000014, 0x40000013}}},
        {0x80000000, {{0x80000013, 0x80000014, 0x80000099}, {0x80000010, 0x80000011, 0x80000012}}},
        {0xC000FFFF, {{0xC0000099, 0xC0000014, 0xC0000013}, {0xC0000012, 0xC0000011, 0xC0000010}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.mode));
        // The block is placed at row 4, column 2, so the walk has to work from the destination and
        // not from the corner of the playfield.
        EXPECT_EQ(unpack(HW_PF3 + 128 * 4 + 4 * 2, k.mode), 0u);
        for (uint32_t y = 0; y < 2; y++)
            for (uint32_t x = 0; x < 3; x++) EXPECT_EQ(cell(4 + y, 2 + x), k.cells[y][x]) << y << "," << x;
    }
}

// The run counts 1 to 6 from row 31, column 30. The third cell passes column 31 and returns to
// column 0 of the same row, and the second row falls on row 0. The playfield is 32 rows of 128
// bytes, so 0x1000 is the first byte behind it.
TEST_F(Boss121AC0Block, CellsWrapWithinTheirRowAndRowsWithinThePlayfield) {
    put_block(hm, SRC, 2, 3, {0x0305, 0x0000, 0x0001});
    EXPECT_EQ(unpack(HW_PF3 + 128 * 31 + 4 * 30, 0), 0u);
    EXPECT_EQ(cell(31, 30), 1u);
    EXPECT_EQ(cell(31, 31), 2u);
    EXPECT_EQ(cell(31, 0), 3u);
    EXPECT_EQ(cell(0, 30), 4u);
    EXPECT_EQ(cell(0, 0), 6u);
    EXPECT_EQ(cell(0, 1), 0u) << "nothing past the third column";
    EXPECT_EQ(hm.ram32(HW_PF3 + 0x1000), 0u) << "nothing past the playfield";
}

// A single cell code must have a zero low byte, so 0x0001 and 0x0080 are bad, and kinds from 5 up
// do not exist. The two cells of the run before the bad code stay written; undoing them is left to
// the caller.
TEST_F(Boss121AC0Block, ABadCodeStopsTheDecoderWithTheCellsBeforeItWritten) {
    for (const uint16_t bad : {uint16_t(0x0001), uint16_t(0x0080), uint16_t(0x0500), uint16_t(0xFF00)}) {
        SCOPED_TRACE(hex(bad));
        for (uint32_t c = 0; c < 4; c++) hm.put32(HW_PF3 + 4 * c, 0xEEEEEEEE);
        put_block(hm, SRC, 1, 4, {0x0201, 0x0000, 0x0005, bad, 0x0000, 0x0000, 0x0000, 0x0000});
        EXPECT_EQ(unpack(HW_PF3, 0), 0xFFFFFFFFu);
        EXPECT_EQ(cell(0, 0), 5u);
        EXPECT_EQ(cell(0, 1), 5u);
        EXPECT_EQ(cell(0, 2), 0xEEEEEEEEu);
    }
}

// ---- the scene states -----------------------------------------------------------------------------

class Boss121AC0Scene : public Boss121AC0Test {
protected:
    static constexpr uint32_t S = obj_addr(2, 0);
    // The anchor's fraction 0x1234 shows whether a state copies the whole long. The two palettes
    // differ in each colour part, so the direction of a ramp can be read from its start and its
    // step.
    Boss121AC0Scene() {
        put_obj(hm, 2, 0, GameObj{}.handler(IDLE).parent(HEAD));
        hm.put8(HEAD + 89, 0);  // the boss lives: the scene stays
        block().anchor_x(fix(200) + 0x1234).anchor_y(fix(90)).palette_a(BOSS_PALETTE).write(hm);
        hm.put16(RAM_LINE_OFFSET, 0);
        hm.poke_rom32(BOSS_PALETTE, 0x00102030);
        hm.poke_rom32(SCENE_121AC0_PALETTE, 0x00406080);
        hm.poke_rom32(SCENE_121AC0_PALETTE + 4, 0x00AABBCC);
    }
    // The line tables are read through the line offset, a signed count of bytes added to the table
    // address. With -6 the table starts three lines earlier.
    uint16_t line(uint32_t table, int32_t n) const {
        return hm.ram16(table + uint32_t(2 * n + int16_t(hm.ram16(RAM_LINE_OFFSET))));
    }
    // The phase is a byte and wraps after 256, so callers may pass 5 + 4 x 231 and let the cast
    // reduce it.
    static uint16_t wave(uint8_t phase) { return uint16_t(((6 * sin_entry(phase)) >> 8) ^ 0x3F); }
    // The zoom word of line n below or above line y: k steps of t, (value >> 16) AND 0x1FF.
    static uint16_t zoom_word(int32_t k, uint32_t t) { return uint16_t((int32_t(uint32_t(k) * t) >> 16) & 0x1FF); }
};

// The decoder runs twice over the same data, first with the mode that reverses the rows for the
// upper copy, then with mode 0 for the lower one. The level and the redraw mark start non-zero so
// that their reset to 0 shows; a level of 0 is what makes the idle state fade.
TEST_F(Boss121AC0Scene, TheStartDrawsTheBlockTwiceTheUpperMirroredAndGoesIdle) {
    put_block(hm, BLOCK, 2, 2, {0x0000, 0x0000, 0x0001, 0x0100, 0x0201, 0x0000, 0x0005});
    put_obj(hm, 2, 0, GameObj{}.handler(START).parent(HEAD));
    hm.put32(S + 62, 0xFFFF0000);
    hm.put8(S + 34, 0xFF);
    native_regs_t regs{};
    const RowResult r = run(START, S, &regs);
    ASSERT_TRUE(r.done());
    native_regs_t want = kept(S);
    // D0 carries the decoder's success result, and the other registers must match the kept set.
    want.d[0] = 0;
    EXPECT_TRUE(same_regs(regs, want));
    // Lower copy at row 20, column 8: rows top-down, unmasked.
    EXPECT_EQ(hm.ram32(0x612A20), 1u);
    EXPECT_EQ(hm.ram32(0x612A24), 0u);
    EXPECT_EQ(hm.ram32(0x612AA0), 5u);
    EXPECT_EQ(hm.ram32(0x612AA4), 5u);
    // Upper copy at row 0: rows bottom-up, bit 31 of the non-zero cells inverted.
    EXPECT_EQ(hm.ram32(0x6120A0), 0x80000001u);
    EXPECT_EQ(hm.ram32(0x6120A4), 0u);
    EXPECT_EQ(hm.ram32(0x612020), 0x80000005u);
    EXPECT_EQ(hm.ram32(S + 62), 0u);
    EXPECT_EQ(hm.ram8(S + 34), 0);
    EXPECT_EQ(obj(S).handler(), IDLE);
    // The second call's image stays below the stack.
    const uint32_t sp = STACK_TOP - 4;
    // The destination found here is the lower copy's, which shows that it is drawn last. The mode
    // is passed as a word, above the destination and the source.
    EXPECT_EQ(hm.ram16(sp - 2), 0);
    EXPECT_EQ(hm.ram32(sp - 6), 0x612A20u);
    EXPECT_EQ(hm.ram32(sp - 10), BLOCK);
    EXPECT_EQ(hm.ram32(sp - 14), 0x1221F4u);
}

// The decoder has already stored two cells when it meets 0x0600. The row must give the frame up as
// a whole, so those cells have to be back at their old values.
TEST_F(Boss121AC0Scene, TheStartDeclinesOnABadCodeUndoingTheCellsItWrote) {
    put_block(hm, BLOCK, 1, 3, {0x0201, 0x0000, 0x0005, 0x0600});
    put_obj(hm, 2, 0, GameObj{}.handler(START).parent(HEAD));
    EXPECT_TRUE(declined_clean(run(START, S)));
}

// While its level is not negative the idle scene fades the blend a step of
// 409 a frame and waves the rows from where the last wave left line 29.
TEST_F(Boss121AC0Scene, TheIdleSceneFadesTheBlendAndWavesTheRows) {
    // The level's whole part, at most 8, times 255 is taken from 0x7FF7: 3 gives 765 less, and 12
    // is held at 8. The level 0x100 has a whole part of 0, and the step of 409 then takes it below
    // 0, where the fading ends.
    struct Case {
        uint32_t level;
        uint16_t blend;
    } cases[] = {{0x00030000, 0x7FF7 - 3 * 255}, {0x000C0000, 0x7FF7 - 8 * 255}, {0x00000100, 0x7FF7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.level));
        hm.put16(RAM_LINE_OFFSET, uint16_t(-6));
        hm.put32(S + 62, k.level);
        hm.put32(S + 58, 0x00020000);
        hm.put16(HW_LINE_ROWSCROLL_PF3 - 6 + 2 * 29, 0x0105);
        hm.put16(HW_LINE_ROWSCROLL_PF3 - 6 + 2 * 30, 0);
        block().cmd0(0x21).write(hm);
        ASSERT_TRUE(run(IDLE, S).done());
        EXPECT_EQ(line(HW_LINE_BLEND, 0), k.blend);
        EXPECT_EQ(line(HW_LINE_BLEND, 231), k.blend);
        EXPECT_EQ(hm.ram16(HW_LINE_BLEND + 2 * 231), 0) << "the offset moves the table";
        EXPECT_EQ(line(HW_LINE_BLEND, 232), 0) << "the band ends at line 231";
        EXPECT_EQ(line(HW_LINE_ROWSCROLL_PF3, 232), 0) << "the wave ends at line 231";
        for (const int32_t n : {0, 1, 29, 231}) EXPECT_EQ(line(HW_LINE_ROWSCROLL_PF3, n), wave(uint8_t(5 + 4 * n))) << n;
        // The phase left behind has advanced by the 232 lines of the screen.
        EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), 0x01050000u + 232 * 0x40000);
        EXPECT_EQ(hm.ram32(S + 62), k.level - 409);
        EXPECT_EQ(hm.ram32(S + 58), 0x00030000u);
        EXPECT_EQ(block().cmd0(), 0x01) << "a push asked for while fading is cleared";
        EXPECT_EQ(obj(S).handler(), IDLE);
    }
}

TEST_F(Boss121AC0Scene, IdleAtRestTheScenePushesTheAnchorOnCmd0Bit5) {
    // The main object must stand in a known state here, since the push saves its handler at offset
    // 80 for the return to restore.
    put_obj(hm, 3, 1, GameObj{}.handler(0x121C04).parent(HEAD));
    put_block(hm, BLANK, 2, 3, {});
    // The marks lie at the corner and the last cell of the 2 x 3 area in both copies, and one lies
    // just outside, at column 3.
    for (uint32_t a : {HW_PF3, 0x612088u, 0x61208Cu, 0x612A00u, 0x612A88u}) hm.put32(a, 0x77777777);
    // A negative level is the resting condition; only then is bit 5 of cmd0 taken as a request.
    hm.put32(S + 62, 0xFFFF0000);
    hm.put8(RAM_SND_ALT, 1);
    for (const bool asked : {false, true}) {
        block().cmd0(asked ? 0x20 : 0x00).write(hm);
        const RowResult r = run(IDLE, S);
        ASSERT_TRUE(r.done());
        if (!asked) {
            // At rest and unasked the row writes nothing at all: no blend, no wave and no counter.
            EXPECT_TRUE(writes_only(r, {}));
            continue;
        }
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_SMOKE + SOUND_ALT_SHIFT}) << "sound 18 in the other set";
        EXPECT_EQ(hm.ram32(HW_PF3), 0u);
        EXPECT_EQ(hm.ram32(0x612088), 0u);
        EXPECT_EQ(hm.ram32(0x61208C), 0x77777777u) << "the clear is the blank block's 2 x 3";
        EXPECT_EQ(hm.ram32(0x612A88), 0u);
        EXPECT_EQ(hm.ram32(MAIN + 80), 0x121C04u);
        EXPECT_EQ(obj(MAIN).handler(), 0x1226A8u);
        EXPECT_EQ(obj(S).timer(), 10);
        EXPECT_EQ(obj(S).handler(), WAIT);
    }
}

TEST_F(Boss121AC0Scene, AfterTenFramesThePanStarts432PixelsLeftOfTheAnchorWithARampToTheScenePalette) {
    put_obj(hm, 2, 0, GameObj{}.handler(WAIT).parent(HEAD).timer(2));
    hm.put8(S + 34, 0xFF);
    ASSERT_TRUE(run(WAIT, S).done());
    EXPECT_EQ(obj(S).handler(), WAIT);
    end_parts();  // the wait does not look at its parent
    ASSERT_TRUE(run(WAIT, S).done());
    // The fraction of the anchor comes along, so only the whole part is moved by 432.
    EXPECT_EQ(obj(S).x(), fix(200 - 432) + 0x1234);
    EXPECT_EQ(obj(S).y(), fix(90));
    EXPECT_EQ(hm.ram32(S + 58), 0u);
    EXPECT_EQ(hm.ram8(S + 34), 0);
    EXPECT_EQ(hm.ram16(PAL_RAMPS), 26);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 2), 256);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 4), 0x5E80);
    // From the boss palette to the scene's over 256 frames.
    EXPECT_EQ(hm.ram16(PAL_RAMP_COLOURS), 0x1000);
    EXPECT_EQ(hm.ram16(PAL_RAMP_COLOURS + 4), 0x3000);
    EXPECT_EQ(hm.ram16(PAL_RAMP_COLOURS + 6), 0x30);
    EXPECT_EQ(hm.ram16(PAL_RAMP_COLOURS + 10), 0x50);
    EXPECT_EQ(obj(S).handler(), PAN_IN);
}

// The zoom ramp: t = 0x10000 - 0x40000000 / (z >> 2); lines y down to 0 get
// k t and the lines below y get -k t, the flipped screen exchanging them.
TEST_F(Boss121AC0Scene, ThePanInZoomsTheLinesAroundTheBlocksAndScrollsThePlayfieldToThem) {
    // For z = 0x20000 the shift gives 0x8000 and the quotient 0x8000, so t is half a line per
    // line. At 0x10000 t is 0 and nothing is zoomed. For z = 3 the divisor would be 0, and t is
    // expected as 0xFFFFFFFF; z = 4 is the smallest value that really divides.
    struct Case {
        int32_t z;
        bool flip;
        uint32_t t;
    } cases[] = {{0x20000, false, 0x8000}, {0x20000, true, 0x8000}, {0x10000, false, 0}, {3, false, 0xFFFFFFFF}, {4, false, 0xC0010000},
                 {0x30000, false, 0x10000 - 0x40000000 / 0xC000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(uint32_t(k.z)) + (k.flip ? " flipped" : ""));
        put_obj(hm, 2, 0, GameObj{}.handler(PAN_IN).parent(HEAD).x(fix(-50) + 0x8000).y(fix(100)));
        hm.put32(S + 58, uint32_t(k.z));
        hm.put16(RAM_FLIP_SCREEN, k.flip);
        // Each word starts with its upper seven bits set and its own line number below, so the
        // test sees that only the low nine bits are replaced.
        for (int32_t n = 0; n < 256; n++) hm.put16(HW_LINE_ROWSEL_PF3 + 2 * n, 0xFE00 | uint16_t(n));
        hm.put32(RAM_LINEFX_PHASE, 0x2B0C0D0E);
        ASSERT_TRUE(run(PAN_IN, S).done());
        const uint32_t up = k.flip ? uint32_t(-int32_t(k.t)) : k.t, down = k.flip ? k.t : uint32_t(-int32_t(k.t));
        for (const int32_t n : {100, 99, 50, 0}) EXPECT_EQ(line(HW_LINE_ROWSEL_PF3, n), 0xFE00 | zoom_word(100 - n, up)) << n;
        for (const int32_t n : {101, 102, 200, 255}) EXPECT_EQ(line(HW_LINE_ROWSEL_PF3, n), 0xFE00 | zoom_word(n - 101, down)) << n;
        // The playfield moves against the blocks, so both the position and the scroll take the
        // negated coordinates from before this frame's step.
        EXPECT_EQ(hm.ram32(RAM_PF3_POS_X), uint32_t(-(fix(-50) + 0x8000)));
        EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_X), uint32_t(-(fix(-50) + 0x8000)));
        EXPECT_EQ(hm.ram32(RAM_PF3_POS_Y), uint32_t(-fix(100)));
        EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_Y), uint32_t(-fix(100)));
        EXPECT_EQ(obj(S).x(), fix(-49) + 0x8000) << "a pixel a frame until x -10";
        for (const int32_t n : {0, 1, 231}) EXPECT_EQ(line(HW_LINE_ROWSCROLL_PF3, n), wave(uint8_t(4 * n))) << "the wave starts at 0";
        EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), 232u * 0x40000) << "the whole phase long starts at 0";
    }
}

// With z <= 0xFFFF only the band of a = ((z AND 0xFFFF) x 3) >> 10 lines
// around y shows; a side that would pass the screen edge is left alone.
TEST_F(Boss121AC0Scene, TheVisibleBandShowsOnlyTheLinesAroundTheBlocks) {
    struct Case {
        int16_t y;
        int32_t z;
        int32_t lo, hi;  // lines lo..hi set; below lo and above hi cleared
        bool below_alone, above_alone;
    } cases[] = {
        {100, 0x8000, 5, 195, false, false},   // a = 96
        {100, 0x10000, 0, 231, false, false},  // above 0xFFFF: every line
        {140, 0x8000, 45, 231, false, true},   // 236 passes 230
        {50, 0x8000, 0, 145, true, false},     // -46 is not above 0
        {96, 0x8000, 1, 191, true, false},     // y - a = 0 is left alone too
        {97, 0x8000, 2, 192, false, false},    // y - a = 1 is cleared down to 0
        {134, 0x8000, 39, 229, false, false},  // y + a = 230 is cleared up to 231
        {135, 0x8000, 40, 230, false, true},   // 231 passes 230
        {100, 0, 100, 99, false, false},       // a = 0: no line between
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.y) + " " + hex(uint32_t(k.z)));
        put_obj(hm, 2, 0, GameObj{}.handler(PAN_IN).parent(HEAD).pixel_x(-5).pixel_y(k.y));
        hm.put32(S + 58, uint32_t(k.z));
        // Neighbouring lines start with different values, so a side that is left alone can be told
        // from one that was set or cleared throughout.
        for (int32_t n = 0; n < 256; n++) hm.put16(HW_LINE_PRIO_PF3 + 2 * n, n % 2 ? 0x0001 : 0x2001);
        // The first line past the screen, against the way the lines beside it go.
        const uint16_t past = k.z > 0xFFFF ? 0x0001 : 0x2001;
        hm.put16(HW_LINE_PRIO_PF3 + 2 * 232, past);
        ASSERT_TRUE(run(PAN_IN, S).done());
        for (int32_t n = 0; n < 232; n++) {
            const uint16_t before = n % 2 ? 0x0001 : 0x2001;
            uint16_t want = 0x0001;
            if (n >= k.lo && n <= k.hi) want = 0x2001;
            else if ((n < k.lo && k.below_alone) || (n > k.hi && k.above_alone)) want = before;
            ASSERT_EQ(line(HW_LINE_PRIO_PF3, n), want) << n;
        }
        EXPECT_EQ(line(HW_LINE_PRIO_PF3, 232), past) << "past the screen";
    }
}

// The blocks are redrawn once the stepped x is above -160 and the mark is still 0: from -161 the
// step gives -160 and nothing is drawn, from -160 it gives -159 and both copies appear. The mark
// 0xFF then prevents a second draw. The blend rises by 0x1000 up to 0x60000 and the zoom by 0x200
// up to 0x40000; a frame that already finds 0x40000 resets it and settles.
TEST_F(Boss121AC0Scene, ThePanRedrawsTheBlocksOnceNearAndSettlesWhenTheZoomReachesFour) {
    put_block(hm, BLANK, 1, 1, {0x0000, 0x0000, 0x0042});
    struct Case {
        int16_t x;
        uint8_t redrawn;
        uint32_t blend, zoom;
        bool draws;
        uint32_t blend_after, zoom_after, next;
    } cases[] = {
        {-161, 0, 0x00050000, 0x00010000, false, 0x00051000, 0x00010200, PAN_IN},
        {-160, 0, 0x00050000, 0x00010000, true, 0x00051000, 0x00010200, PAN_IN},  // -159 after the step
        {-159, 0, 0x00060000, 0x0003FE00, true, 0x00060000, 0x00040000, PAN_IN},
        {-100, 0xFF, 0x00020000, 0x00040000, false, 0x00021000, 0, SETTLE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        put_obj(hm, 2, 0, GameObj{}.handler(PAN_IN).parent(HEAD).pixel_x(k.x).pixel_y(100).timer(3));
        hm.put8(S + 34, k.redrawn);
        hm.put32(S + 62, k.blend);
        hm.put32(S + 58, k.zoom);
        // Both cells are cleared for each case, because an earlier one has drawn them.
        hm.put32(HW_PF3, 0);
        hm.put32(0x612A00, 0);
        ASSERT_TRUE(run(PAN_IN, S).done());
        const uint32_t level = std::min<uint32_t>((k.blend >> 16) & 0xF, 8);
        // The word comes from the level before this frame's step. Level 5 gives 255 x 5 + 8 =
        // 0x503, with bit 7 added 0x583, and inverted 0xFA7C.
        EXPECT_EQ(line(HW_LINE_BLEND, 7), uint16_t(~((255 * level + 8) | 0x80)));
        EXPECT_EQ(hm.ram32(HW_PF3), k.draws ? 0x80000042u : 0u);
        EXPECT_EQ(hm.ram32(0x612A00), k.draws ? 0x42u : 0u);
        EXPECT_EQ(hm.ram8(S + 34), k.draws ? 0xFF : k.redrawn);
        EXPECT_EQ(hm.ram32(S + 62), k.blend_after);
        EXPECT_EQ(hm.ram32(S + 58), k.zoom_after);
        EXPECT_EQ(obj(S).handler(), k.next);
        EXPECT_EQ(obj(S).timer(), k.next == SETTLE ? 180 : 3);
    }
}

// The decremented word is compared with 0 for equality, not by sign. A start of 1 ends at once,
// while a start of 0 becomes 0xFFFF and has to count all the way down.
TEST_F(Boss121AC0Scene, TheSettleWavesAndRampsBackOnExactlyZeroSoAStartOfZeroWaitsTheWholeWord) {
    for (const uint16_t timer : {uint16_t(2), uint16_t(1), uint16_t(0)}) {
        SCOPED_TRACE(timer);
        put_obj(hm, 2, 0, GameObj{}.handler(SETTLE).parent(HEAD).timer(timer));
        hm.put8(S + 34, 0xFF);
        hm.put32(S + 58, 0x00041234);
        // The ramp word is cleared for each case, so a value left by the ending case cannot pass
        // for a new ramp.
        hm.put16(PAL_RAMPS, 0);
        hm.put16(HW_LINE_ROWSCROLL_PF3 + 2 * 29, 0x0107);  // the wave goes on from lines 29 and 30
        hm.put16(HW_LINE_ROWSCROLL_PF3 + 2 * 30, 0);
        ASSERT_TRUE(run(SETTLE, S).done());
        for (const int32_t n : {0, 1, 29, 231}) EXPECT_EQ(line(HW_LINE_ROWSCROLL_PF3, n), wave(uint8_t(7 + 4 * n))) << n;
        EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), 0x01070000u + 232 * 0x40000);
        EXPECT_EQ(hm.ram32(S + 58), 0x00051234u);
        EXPECT_EQ(obj(S).timer(), uint16_t(timer - 1));
        if (timer == 1) {
            EXPECT_EQ(hm.ram16(PAL_RAMPS), 26);
            EXPECT_EQ(hm.ram16(PAL_RAMPS + 2), 1024);
            EXPECT_EQ(hm.ram16(PAL_RAMP_COLOURS), 0x4000) << "from the scene palette back to the boss's";
            // The way back takes 1024 frames: from 0x40 to 0x10 is -48, times 256 and divided by
            // 1024, which gives -12 a frame. The third part goes from 0x80 to 0x30 and gives -20.
            EXPECT_EQ(int16_t(hm.ram16(PAL_RAMP_COLOURS + 6)), -12);
            EXPECT_EQ(int16_t(hm.ram16(PAL_RAMP_COLOURS + 10)), -20);
            EXPECT_EQ(hm.ram8(S + 34), 0);
            EXPECT_EQ(obj(S).handler(), IDLE);
        } else {
            EXPECT_EQ(hm.ram16(PAL_RAMPS), 0);
            EXPECT_EQ(obj(S).handler(), SETTLE);
        }
    }
}

// Each frame takes 0x444 off the zoom, so 0x888 passes through 0x444 to 0. The frame that reaches
// 0 still stays in this state, and only the next one clears the playfield, stops the sound,
// redraws the two copies and goes idle.
TEST_F(Boss121AC0Scene, TheZoomOutShrinksTheZoomThenClearsSilencesAndRedrawsTheBlocks) {
    put_block(hm, BLOCK, 1, 1, {0x0000, 0x0000, 0x0033});
    // The byte marks the sound of command 49 as playing on its channel; the stop at the end must
    // set it back to 0.
    hm.put8(SND_CHANNEL_49, 49);
    put_obj(hm, 2, 0, GameObj{}.handler(ZOOM_OUT).parent(HEAD).x(fix(-30) + 0x4000).y(fix(100)));
    hm.put32(S + 58, 0x888);
    hm.put32(S + 62, 0xFFFF0000);
    hm.put8(S + 34, 0xFF);  // the pan's redraw mark
    end_parts();  // the zoom-out does not look at its parent
    RowResult r = run(ZOOM_OUT, S);
    ASSERT_TRUE(r.done());
    // The playfield is scrolled to minus the blocks' position, across and down.
    EXPECT_EQ(hm.ram32(RAM_PF3_POS_X), uint32_t(-(fix(-30) + 0x4000)));
    EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_X), uint32_t(-(fix(-30) + 0x4000)));
    EXPECT_EQ(hm.ram32(RAM_PF3_POS_Y), uint32_t(-fix(100)));
    EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_Y), uint32_t(-fix(100)));
    EXPECT_EQ(hm.ram32(S + 58), 0x444u);
    EXPECT_EQ(obj(S).handler(), ZOOM_OUT);
    EXPECT_TRUE(r.sound_msgs.empty());
    // This cell lies outside both redrawn copies, so only a clear of the playfield can empty it.
    hm.put32(0x612100, 0x12345678);
    r = run(ZOOM_OUT, S);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(S + 58), 0u);
    EXPECT_EQ(obj(S).handler(), ZOOM_OUT);
    r = run(ZOOM_OUT, S);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(0x612100), 0u) << "playfield 3 cleared";
    EXPECT_EQ(hm.ram32(0x612020), 0x80000033u);
    EXPECT_EQ(hm.ram32(0x612A20), 0x33u);
    EXPECT_EQ(r.sound_msgs.size(), 2u) << "the forced stop of command 49";
    EXPECT_EQ(hm.ram8(SND_CHANNEL_49), 0);
    // A level of 0 makes the idle state fade the blocks in again before it accepts another push.
    EXPECT_EQ(hm.ram32(S + 62), 0u);
    EXPECT_EQ(hm.ram8(S + 34), 0) << "the redraw mark is cleared for the next pan";
    EXPECT_EQ(obj(S).handler(), IDLE);
}

// Once the head is gone these states free their own object. The scroll table must stay untouched
// in that frame, so the check comes before the wave is drawn.
TEST_F(Boss121AC0Scene, TheIdlePanAndSettleStatesEndWithTheirHead) {
    end_parts();
    for (const uint32_t row : {IDLE, PAN_IN, SETTLE}) {
        put_obj(hm, 2, 0, GameObj{}.handler(row).parent(HEAD));
        const RowResult r = run(row, S);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 2, 0)) << hex(row);
        EXPECT_FALSE(r.changed(HW_LINE_ROWSCROLL_PF3)) << hex(row);
    }
}

}  // namespace

// The attribute tilemap writer and the floor, wave and surface programs,
// through their rows.
#include <vector>

#include "game/core/hw.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/flow/bg_floor.h"
#include "game/flow/flow_ram.h"
#include "game/flow/flow_rom.h"
#include "game/flow/fn_158F9A.h"
#include "tests/game/flow/persp_model.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;
using namespace persp_model;

constexpr uint32_t WAVE_PHASE = 0x40BBBA, WAVE_AMP = 0x40BBBE;
// One word for each ship, holding surface line minus ship y from the previous call. The surface
// row uses it as the old difference, then overwrites it with the new one.
constexpr uint32_t DIFF1 = 0x40BBC2, DIFF2 = 0x40BBC6;

// Command 36 starts channel 7 with value 0x24.
using Msgs = std::vector<std::vector<uint8_t>>;
// The 7 and the 0x24 come from the record that put_splash_sound pokes, so the two have to change
// together.
const Msgs SPLASH_SOUND = {{3, 0x81, 7}, {4, 0x86, 7, 0x24}};
void put_splash_sound(HandMachine& hm) {
    constexpr uint32_t table = 0x185000, record = 0x186000;
    // 200 lies above both command numbers these tests play, 36 and 36 + 83 = 119.
    hm.poke_rom16(ROM_SND_LAST, 200);
    hm.put32(RAM_SND_TABLE, table);
    // The table holds one four-byte pointer for each command, so the entry for command 36 is at
    // 0x185000 + 144 = 0x185090.
    hm.poke_rom32(table + 4 * 36, record);
    hm.poke_rom_bytes(record, {0, 7, 0x24});
}

// For i below 256 the product stays under 0x10000, so all 256 words differ: word 0 is 0xA5A5 and
// word 1 is 0xA516. A word that was skipped, shifted or half written can therefore be told from
// its neighbours.
uint16_t fill_word(uint32_t i) { return uint16_t(0xA5A5 ^ (i * 0x0B3)); }

class Floor : public GameTest {
protected:
    StackCall stack;
    // 256 words reach past the 232 lines the programs set, which leaves words at the end that show
    // where writing stops.
    void fill(uint32_t base, uint32_t words = 256) {
        for (uint32_t i = 0; i < words; i++) hm.put16(base + 2 * i, fill_word(i));
    }
    // The return check is an EXPECT, so a failing row does not stop the test here. Tests that read
    // many results afterwards assert r.done() themselves.
    RowResult call(uint32_t row, native_regs_t in = entry_regs()) {
        const RowResult r = call_row(row, stack, in);
        EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(row);
        return r;
    }
    // A tilemap of one literal cell.
    void one_cell_map(uint32_t at, uint32_t cell) {
        // One row, one column, then mode 0 with count 0, which is a single literal cell taken from
        // the next four bytes.
        hm.poke_rom_bytes(at, {1, 1, 0, 0});
        hm.poke_rom32(at + 4, cell);
    }
};

// ---- the attribute tilemap writer ----------------------------------------------

// Two rows of three cells: a literal, a falling run carried across the row's
// end, then a zero run.
constexpr uint32_t STREAM = 0x0A0000;
void put_stream(HandMachine& hm) {
    // After the row and column counts, each run is a mode byte, a count one less than its length
    // and, except for a zero run, a four-byte cell. So 04 02 with 03C10050 gives three cells
    // ending in 50, 4F and 4E, and 01 01 gives two zeros.
    hm.poke_rom_bytes(STREAM, {2, 3, 0x00, 0x00, 0x12, 0x34, 0x00, 0x10, 0x04, 0x02, 0x03, 0xC1,
                               0x00, 0x50, 0x01, 0x01});
}
// The stream's cells in drawing order, before the mask.
constexpr uint32_t CELLS[6] = {0x12000010, 0x02000050, 0x0200004F, 0x0200004E, 0, 0};

TEST_F(Floor, AttrWriterFlipsAndMasksEveryCell) {
    put_stream(hm);
    constexpr uint32_t DEST = HW_PF4 + 2 * 128 + 3 * 4;  // row 2, cell 3
    // Bits 14 and 15 mirror the block as well as entering the mask. Bits 9 to 13 enter the mask
    // alone, and the low nine bits of the flip word are dropped, so 0x3E00 and 0x3FFF expect the
    // same cells.
    struct Case {
        uint16_t flip;
        bool fx, fy;
    } cases[] = {{0x0000, false, false}, {0x4000, true, false}, {0x8000, false, true}, {0xC000, true, true},
                 {0x3E00, false, false}, {0x3FFF, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.flip));
        // The fill is not zero, so the two zero cells of the stream must really be written to
        // match.
        for (uint32_t a = HW_PF4; a < HW_PF4 + 0x1000; a += 4) hm.put32(a, 0xEEEEEEEE);
        const RowResult r = capture([&] { Gfx_DrawTilemapAttr_00523A(&ctx, STREAM, DEST, 0x3A5, k.flip); });
        // The range runs from the first byte of row 2, cell 3 to the last byte of row 3, cell 5: 5
        // x 4 + 3 = 23.
        EXPECT_TRUE(writes_only(r, {{HW_PF4 + 2 * 128 + 12, HW_PF4 + 3 * 128 + 23}}));
        // The colour 0x3A5 is cut to nine bits, 0x1A5. With flip 0x4000 the mask is 0x41A50000,
        // which turns 0x12000010 into 0x53A50010.
        const uint32_t mask = uint32_t(k.flip & 0xFE00) << 16 | 0x1A5u << 16;
        for (uint32_t i = 0; i < 6; i++) {
            const uint32_t y = i / 3, x = i % 3;
            // Mirroring happens inside the two by three block, and the destination remains its
            // upper left corner. With the x flip, the first cell of a row lands in cell 5 and the
            // third in cell 3.
            const uint32_t row = 2 + (k.fy ? 1 - y : y), cell = 3 + (k.fx ? 2 - x : x);
            // A zero cell stays zero and takes neither colour nor flip bits.
            const uint32_t want = CELLS[i] == 0 ? 0 : CELLS[i] ^ mask;
            EXPECT_EQ(hm.ram32(HW_PF4 + 128 * row + 4 * cell), want) << "cell " << i;
        }
    }
}

TEST_F(Floor, AttrWriterWrapsRowsAndCellsInsideThePage) {
    put_stream(hm);
    struct Case {
        uint32_t dest;
        uint16_t flip;
        // Both lists are in stream order. For 0x61207C with both flips, the columns are 31, 0 and
        // 1 of the same row, and mirroring puts the first cell in column 1.
        uint32_t rows[2], cells[3];
    } cases[] = {
        {0x612FF8, 0x0000, {31, 0}, {30, 31, 0}},  // last row, cell 30
        {0x61207C, 0xC000, {1, 0}, {1, 0, 31}},    // row 0, cell 31, both flips
        {0x612FFB, 0x0000, {31, 0}, {30, 31, 0}},  // the low bits of an odd address are dropped
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.dest));
        for (uint32_t a = HW_PF3; a < 0x614000; a += 4) hm.put32(a, 0);
        const RowResult r = capture([&] { Gfx_DrawTilemapAttr_00523A(&ctx, STREAM, k.dest, 0, k.flip); });
        EXPECT_TRUE(writes_only(r, {{HW_PF3, 0x612FFF}}));
        const uint32_t mask = uint32_t(k.flip & 0xFE00) << 16;
        // The page was cleared to zero above, so the last two cells would match even if they had
        // not been written.
        for (uint32_t i = 0; i < 4; i++)  // the cells that are not zero
            EXPECT_EQ(hm.ram32(HW_PF3 + 128 * k.rows[i / 3] + 4 * k.cells[i % 3]), CELLS[i] ^ mask) << i;
    }

    // A column of five from a row's last cell, every row 128 bytes below the
    // one before, drawn by a rising run whose tile word wraps without a carry.
    constexpr uint32_t COLUMN = STREAM + 0x100;
    // Mode 3 with count 4 makes five cells. Only the low word counts up, from 0xFFFD through
    // 0xFFFF to 0x0001, while the upper word stays 0x1200.
    hm.poke_rom_bytes(COLUMN, {5, 1, 0x03, 0x04, 0x12, 0x34, 0xFF, 0xFD});
    for (uint32_t a = HW_PF3; a < HW_PF4; a += 4) hm.put32(a, 0);
    const RowResult r = capture([&] { Gfx_DrawTilemapAttr_00523A(&ctx, COLUMN, 0x61207C, 0, 0); });
    const uint32_t rising[5] = {0x1200FFFD, 0x1200FFFE, 0x1200FFFF, 0x12000000, 0x12000001};
    for (uint32_t row = 0; row < 5; row++) EXPECT_EQ(hm.ram32(HW_PF3 + 128 * row + 0x7C), rising[row]) << row;
    EXPECT_TRUE(writes_only(r, {{0x61207C, 0x61227F}}));
}

// Run modes other than the zero, rising and falling ones repeat their cell,
// mode 0 with a count among them.
TEST_F(Floor, AttrWriterOtherRunModesRepeatTheirCell) {
    constexpr uint32_t ROW = STREAM + 0x200;
    for (const uint8_t mode : {uint8_t(0), uint8_t(2), uint8_t(5), uint8_t(0xFF)}) {
        SCOPED_TRACE(int(mode));
        hm.poke_rom_bytes(ROW, {1, 5, mode, 0x03, 0x56, 0x78, 0x9A, 0xBC, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44});
        for (uint32_t a = HW_PF3; a < HW_PF3 + 0x100; a += 4) hm.put32(a, 0xEEEEEEEE);
        const RowResult r = capture([&] { Gfx_DrawTilemapAttr_00523A(&ctx, ROW, HW_PF3, 0x12, 0); });
        // Count 3 gives four cells. The upper word 0x5678 loses its low nine bits and takes colour
        // 0x12, which makes 0x5612.
        for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(hm.ram32(HW_PF3 + 4 * i), 0x56129ABCu) << i;
        EXPECT_EQ(hm.ram32(HW_PF3 + 16), 0x10123344u) << "the literal after the run";
        EXPECT_TRUE(writes_only(r, {{HW_PF3, HW_PF3 + 19}}));
    }
}

TEST_F(Floor, AttrWriterConstantFormTakesColourFE) {
    put_stream(hm);
    capture([&] { Gfx_DrawTilemapAttr_00523A_const(&ctx, STREAM, HW_PF4); });
    EXPECT_EQ(hm.ram32(HW_PF4), 0x12FE0010u);
    // This is the fourth cell of the stream, the last of the falling run, at the left end of the
    // second row, so this form applies no flip.
    EXPECT_EQ(hm.ram32(HW_PF4 + 128), 0x02FE004Eu);
}

// ---- the checkered floor ------------------------------------------------------------

Row floor_row(uint32_t n) {  // the n-th line of a quadratic run
    // The position is a running sum of 2048 x n in 16.16, and its whole part selects the row. It
    // is 0 up to n = 7 (28 x 2048 is below 65536), becomes 1 at n = 8 and reaches 142 at n = 95.
    const uint32_t p = 2048 * (n * (n + 1) / 2);
    return model_row(int16_t(p >> 16), 2);
}

TEST_F(Floor, CheckeredFloorRowsAndTilemapsAtBothOffsets) {
    one_cell_map(ROM_CHECKER_MAP_A, 0xAAAA0001);
    one_cell_map(ROM_CHECKER_MAP_B, 0xBBBB0002);
    for (uint16_t offset : {uint16_t(0), uint16_t(0x30)}) {
        SCOPED_TRACE(offset);
        hm.put16(RAM_LINE_OFFSET, offset);
        for (uint32_t t : {HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, HW_LINE_ROWSCROLL_PF4, HW_LINE_ZOOM_PF4, HW_LINE_PRIO_PF3, HW_LINE_PRIO_PF4}) fill(t);
        hm.put32(RAM_LINEFX_PHASE, 0x12345678);
        const RowResult r = call(0x158F9A);
        ASSERT_TRUE(r.done());
        const uint32_t o = offset;
        for (uint32_t line = 0; line < 232; line++) {
            SCOPED_TRACE(line);
            uint16_t word = 0x003F, zoom = 0;
            if (line <= 95 || line >= 135) {
                const Row want = floor_row(line <= 95 ? 95 - line : line - 135);
                word = want.word;
                zoom = uint8_t(want.z);
            }
            ASSERT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + o + 2 * line), word);
            ASSERT_EQ(hm.ram8(HW_LINE_ZOOM_PF3 + o + 2 * line), zoom);
            // Zoom is the high byte of its word, and the low byte must keep its fill. The fill
            // starts at the table's base, hence the o / 2 in the index.
            ASSERT_EQ(hm.ram8(HW_LINE_ZOOM_PF3 + o + 2 * line + 1), uint8_t(fill_word(line + o / 2)));
            ASSERT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF4 + o + 2 * line), 0x003F);
            ASSERT_EQ(hm.ram8(HW_LINE_ZOOM_PF4 + o + 2 * line), 0);
            ASSERT_EQ(hm.ram16(HW_LINE_PRIO_PF3 + o + 2 * line), (fill_word(line + o / 2) & 0xFFF0) | 4);
            ASSERT_EQ(hm.ram16(HW_LINE_PRIO_PF4 + o + 2 * line), (fill_word(line + o / 2) & 0xFFF0) | 3);
        }
        if (o == 0) {
            EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + 2 * 232), fill_word(232));
        }
        EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), 0u);
        EXPECT_EQ(hm.ram16(RAM_LINEFX_MODE), 3);
        EXPECT_EQ(hm.ram8(RAM_PF4_FLAGS), 0);
        EXPECT_EQ(hm.ram32(RAM_PF4_VEL_X), 0x6000u);
        EXPECT_EQ(hm.ram32(RAM_PF4_VEL_Y), 0u);
        // The checkerboard: A B / B A by columns of eight cells.
        const uint32_t want_maps[8] = {0xAAAA0001, 0xBBBB0002, 0xBBBB0002, 0xAAAA0001,
                                       0xAAAA0001, 0xBBBB0002, 0xBBBB0002, 0xAAAA0001};
        // The second address of each pair is 0x400 bytes further on, which is eight rows of 128
        // bytes.
        const uint32_t dests[8] = {HW_PF4, 0x613400, 0x613020, 0x613420, 0x613040, 0x613440, 0x613060, 0x613460};
        for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(hm.ram32(dests[i]), want_maps[i]) << i;
        // The expected registers start from the state after a plain return, and just the ones the
        // program changes are replaced. A change to another compared register then fails the test.
        native_regs_t want = returned_regs(stack);
        want.d[0] = 0x6000;
        want.d[1] = 0;
        want.a[0] = RAM_PF4_VEL_Y;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(Floor, StreamedLayerSetUpClearsTheWholeRowTable) {
    hm.put16(RAM_LINE_OFFSET, 0x20);
    fill(HW_LINE_ROWSCROLL_PF2);
    fill(HW_LINE_PRIO_PF2);
    fill(HW_LINE_ZOOM_PF2);
    hm.put32(RAM_LINEFX_PHASE, 0x12345678);
    hm.put32(RAM_PF2_VEL_X, 0x11111111);
    hm.put32(RAM_PF2_VEL_Y, 0x22222222);
    hm.put32(RAM_PF1_SCROLL_X, 0x01230000);
    // The fraction 0x1234 is not zero so that the check on RAM_PF2_SCROLL_Y can tell a cleared
    // word from a cleared long.
    hm.put32(RAM_PF1_SCROLL_Y, 0x00451234);
    for (uint32_t a = HW_PF2; a < HW_PF3; a += 4) hm.put32(a, 0x55555555);
    hm.put32(0x402288, 0x66667777);
    hm.put32(0x40228C, 0x77778888);
    const RowResult r = call(0x15EF96);
    ASSERT_TRUE(r.done());
    // Clearing starts at the table's base and covers all 256 words whatever the line offset is,
    // while priority and zoom start at the offset, 16 words in.
    for (uint32_t i = 0; i < 256; i++) ASSERT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + 2 * i), 0) << i;
    for (uint32_t line = 0; line < 232; line++) {
        ASSERT_EQ(hm.ram16(HW_LINE_PRIO_PF2 + 0x20 + 2 * line), (fill_word(line + 0x10) & 0xFFF0) | 9);
        ASSERT_EQ(hm.ram16(HW_LINE_ZOOM_PF2 + 0x20 + 2 * line), fill_word(line + 0x10) & 0x00FF) << "only the zoom byte";
    }
    for (uint32_t a = HW_PF2; a < HW_PF3; a += 4) ASSERT_EQ(hm.ram32(a), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF2_POS_X), 0x01230000u);
    EXPECT_EQ(hm.ram32(RAM_PF2_POS_Y), 0x00451234u);
    EXPECT_EQ(hm.ram32(RAM_PF2_SCROLL_X), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF2_SCROLL_Y), 0x00001234u);  // only its integer word is cleared after the copy
    EXPECT_EQ(hm.ram32(0x402288), 0u);
    EXPECT_EQ(hm.ram32(0x40228C), 0x00008888u);
    EXPECT_EQ(hm.ram32(RAM_PF2_STREAM), 0x15FD1Cu);
    EXPECT_EQ(hm.ram32(0x40C270), 0x15FEECu);
    EXPECT_EQ(hm.ram8(RAM_PF2_FLAGS), 6);
    EXPECT_EQ(hm.ram16(RAM_PF2_LIMIT), 4799);
    EXPECT_EQ(hm.ram16(RAM_LINEFX_MODE), 1);
    EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF2_VEL_X), 0x10000u);
    EXPECT_EQ(hm.ram32(RAM_PF2_VEL_Y), 0x10000u);
    native_regs_t want = returned_regs(stack);
    want.d[0] = 0x01230000;
    want.d[1] = 0x00451234;
    want.a[0] = HW_LINE_ROWSCROLL_PF2 + 0x20;
    want.a[1] = RAM_PF2_SCROLL_Y;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(Floor, SixTilemapLayerTakesPlayfield4Motion) {
    const uint32_t maps[6] = {0x08ABA6, 0x08AC2C, 0x08AC7C, 0x08AD3E, 0x08ADA0, 0x08AE12};
    const uint32_t dests[6] = {HW_PF2, 0x611400, 0x611020, 0x611420, 0x611040, 0x611440};
    for (uint32_t i = 0; i < 6; i++) one_cell_map(maps[i], 0x11110000 + i);
    hm.put32(RAM_PF4_SCROLL_Y, 0x00770000);
    hm.put32(RAM_PF4_VEL_X, 0x00018000);
    hm.put32(RAM_PF4_VEL_Y, 0xFFFF0000);
    // These old values must be replaced by zero: the x position and x scroll restart, while y and
    // both velocities are copied from playfield 4.
    hm.put32(RAM_PF2_POS_X, 0x12345678);
    hm.put32(RAM_PF2_SCROLL_X, 0x9ABCDEF0);
    const RowResult r = call(0x15F456);
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(hm.ram32(dests[i]), 0x11110000 + i) << i;
    EXPECT_EQ(hm.ram32(RAM_PF2_POS_X), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF2_POS_Y), 0x00770000u);
    EXPECT_EQ(hm.ram32(RAM_PF2_SCROLL_X), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF2_SCROLL_Y), 0x00770000u);
    EXPECT_EQ(hm.ram32(RAM_PF2_VEL_X), 0x00018000u);
    EXPECT_EQ(hm.ram32(RAM_PF2_VEL_Y), 0xFFFF0000u);
    EXPECT_EQ(hm.ram8(RAM_PF2_FLAGS), 2);
    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF2) & 0xF, 5);
    native_regs_t want = returned_regs(stack);
    want.d[0] = 0x00018000;
    want.d[1] = 0xFFFF0000;
    want.a[0] = RAM_PF2_VEL_Y;
    want.a[1] = RAM_PF2_SCROLL_Y;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// ---- sine bend and ceiling band ---------------------------------------------------

TEST_F(Floor, StartStatesOnlyStoreTheirNextState) {
    for (auto [row, next] : {std::pair{0x15F766u, 0x15F76Eu}, std::pair{0x15F952u, 0x15F95Au}}) {
        const uint32_t obj = put_obj(hm, 3, 4, GameObj().handler(row));
        native_regs_t in = entry_regs();
        in.a[0] = obj;
        const RowResult r = call(row, in);
        // Only the four bytes of the handler may change.
        EXPECT_TRUE(writes_only(r, {{obj, obj + 3}}));
        EXPECT_EQ(hm.ram32(obj), next);
        native_regs_t want = returned_regs(stack, in);
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(Floor, SineBendFollowsPhaseAndAmplitudeAndMirrors) {
    rom_sine(hm);
    hm.put16(RAM_LINE_OFFSET, 0x10);
    for (uint16_t f : {uint16_t(0), uint16_t(1)}) {
        SCOPED_TRACE(f);
        hm.put16(RAM_FLIP_SCREEN, f);
        fill(HW_LINE_ROWSEL_PF4);
        const uint32_t obj = put_obj(hm, 3, 4, GameObj().handler(0x15F76E).script(0x00700000));
        native_regs_t in = entry_regs();
        in.a[0] = obj;
        const RowResult r = call(0x15F76E, in);
        ASSERT_TRUE(r.done());
        uint32_t phase = 0x70 << 16, amp = 0x8000;
        int32_t product = 0;
        uint16_t v = 0;
        for (uint32_t i = 0; i < 232; i++) {
            product = sin_entry((phase >> 16) & 0xFF) * int16_t(amp >> 16);
            // The sign changes after the shift, which rounds down. Negating the product first
            // would differ by one whenever the shift drops bits that are not zero.
            v = uint16_t(f ? -(product >> 14) : (product >> 14)) & 0x1FF;
            ASSERT_EQ(hm.ram16(HW_LINE_ROWSEL_PF4 + 0x10 + 2 * i), (fill_word(i + 8) & 0xFE00) | v) << i;
            phase += 0x40000 + 0x1C00 * i;
            amp += 768;
        }
        EXPECT_EQ(hm.ram32(WAVE_PHASE), phase);
        EXPECT_EQ(hm.ram32(WAVE_AMP), amp);
        // The starting phase moves on by 3 a call, which shifts the bend from one frame to the
        // next.
        EXPECT_EQ(hm.ram16(obj + 68), 0x73);
        EXPECT_EQ(hm.ram32(obj), 0x15F76Eu);
        native_regs_t want = returned_regs(stack, in);
        // D0 ends with the low 14 bits of the last product at its top and the nine-bit result at
        // the bottom.
        want.d[0] = uint32_t(product) << 18 | v;
        // This is the phase step after all 232 lines: 0x40000 + 232 x 0x1C00.
        want.d[1] = 0x1D6000;
        want.a[1] = HW_LINE_ROWSCROLL_PF4 + 0x10;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(Floor, CeilingBandMovesBy14EitherWay) {
    for (auto [f, d] : {std::pair{0, 14}, std::pair{1, -14}}) {
        SCOPED_TRACE(f);
        hm.put16(RAM_FLIP_SCREEN, uint16_t(f));
        fill(HW_LINE_ROWSCROLL_PF3);
        hm.put16(HW_LINE_ROWSCROLL_PF3, 0x0100 ^ 0x3F);
        // The handler holds the start state on purpose: finding 0x15F95A there afterwards shows
        // that the called row stores its own address.
        const uint32_t obj = put_obj(hm, 3, 4, GameObj().handler(0x15F952));
        native_regs_t in = entry_regs();
        in.a[0] = obj;
        const RowResult r = call(0x15F95A, in);
        const uint16_t e = uint16_t((0x100 + d) ^ 0x3F);
        for (uint32_t line = 0; line < 96; line++) ASSERT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + 2 * line), e) << line;
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + 2 * 96), fill_word(96));
        EXPECT_EQ(hm.ram32(obj), 0x15F95Au);
        native_regs_t want = returned_regs(stack, in);
        want.d[0] = (want.d[0] & 0xFFFF0000) | e;
        want.d[1] = (want.d[1] & 0xFFFF0000) | uint16_t(d);
        want.d[7] |= 0xFFFF;
        want.a[1] = HW_LINE_ROWSCROLL_PF3;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// ---- the rippling surface -------------------------------------------------------

TEST_F(Floor, SurfaceLineFromPlayfield3Position) {
    struct Case {
        uint8_t y_low;
        uint32_t d1;
        uint16_t d0;
    } cases[] = {
        {0, 0x40000021, 148},    // b = 127: 12 x 64 / 40 = 19
        {27, 0xC000002B, 45},    // b = 100: 16 x 64 / 40 = 25, subtracted
        {12, 0xC0000001, 102},   // b = 115: 1 x 64 / 40 = 1, subtracted
        {200, 0x000000BD, 360},  // b = 183 as a byte
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.y_low));
        // The high byte 0x77 must have no effect: b is 127 minus the low byte, kept to eight bits,
        // so 200 gives -73, which is 183.
        hm.put16(RAM_PF3_POS_Y, uint16_t(0x7700 | k.y_low));
        const RowResult r = call(0x16099A);
        native_regs_t want = returned_regs(stack);
        want.d[0] = (want.d[0] & 0xFFFF0000) | k.d0;
        want.d[1] = k.d1;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(r.ram.empty());
    }
}

struct Crossing {
    int16_t surface, ship_y, last, lives, scroll_y, scroll_x;
    bool effect;
    uint16_t d0;
};

// The new difference is surface minus ship_y, so 100 - 105 gives 0xFFFB. In these cases a negative
// difference acts when the last one was 0 or more, and a positive one when the last was negative.
// When a limit stops the test early, D0 still holds the surface line.
TEST_F(Floor, CrossingTestBySigns) {
    const Crossing cases[] = {
        {100, 100, 0, 0, 0, 0, true, 0},         // on the line, no difference yet
        {100, 100, 1, 0, 0, 0, false, 0},        // on the line, was below
        {100, 105, -1, 0, 0, 0, false, 0xFFFB},  // stays above
        {100, 105, 0, 0, 0, 0, true, 0xFFFB},
        {100, 105, 3, 0, 0, 0, true, 0xFFFB},    // crossed upward
        {100, 96, -2, 0, 0, 0, true, 4},         // crossed downward
        {100, 96, 2, 0, 0, 0, false, 4},
        {100, 96, -2, -1, 0, 0, false, 4},       // the ship is out of play
        {100, 96, -2, 0, -1, 0, false, 4},       // scrolled above the surface
        {100, 96, -2, 0, 256, 0, false, 100},    // too far down: nothing, D0 kept
        {100, 96, -2, 0, 0, 3840, false, 100},   // too far on
        {100, 96, -2, 0, 255, 3839, true, 4},
        {100, 96, -2, 0, 0, -1, true, 4},        // the scroll limits are signed
        {100, 96, -2, 0x00FF, 0, 0, true, 4},    // +76 is a word: its low byte alone is no sign
    };
    put_splash_sound(hm);
    for (const Crossing& k : cases) {
        SCOPED_TRACE(testing::Message() << k.ship_y << " last " << k.last << " lives " << k.lives << " scroll "
                                        << k.scroll_x << "," << k.scroll_y);
        // A splash from the previous case would still occupy slot 0 of group 11 and spoil the
        // check below.
        pool_all_free(hm);
        const uint32_t ship = put_player(hm, 0, PlayerRec().pixel_y(k.ship_y).lives(k.lives));
        hm.put16(RAM_PF1_SCROLL_X, uint16_t(k.scroll_x));
        hm.put16(RAM_PF1_SCROLL_Y, uint16_t(k.scroll_y));
        native_regs_t in = entry_regs();
        in.a[0] = ship;
        // The upper halves are markers: the row works on words, so 0x1234 must survive in D0, and
        // D1 must come back whole.
        in.d[0] = 0x12340000 | uint16_t(k.surface);
        in.d[1] = 0x56780000 | uint16_t(k.last);
        const RowResult r = call(0x1609EC, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(!obj_is_free(hm, 11, 0), k.effect);
        EXPECT_EQ(r.sound_msgs, k.effect ? SPLASH_SOUND : Msgs{});
        if (k.effect) {
            EXPECT_EQ(hm.ram32(obj_addr(11, 0)), SURFACE_SPLASH);
            EXPECT_EQ(GameObj::at(hm, obj_addr(11, 0)).param(), ship);
            EXPECT_EQ(GameObj::at(hm, obj_addr(11, 0)).parent(), ship);
        }
        native_regs_t want = returned_regs(stack, in);
        want.d[0] = 0x12340000 | k.d0;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(Floor, CrossingPlaysItsSoundWithGroup11Full) {
    put_splash_sound(hm);
    pool_all_free(hm);
    for (uint32_t slot = 0; slot < 32; slot++) obj_set_free(hm, 11, slot, false);
    // The difference is 100 - 90 = 10 and the last one is -1, so this is a crossing that would
    // spawn a splash if a slot were free.
    const uint32_t ship = put_player(hm, 1, PlayerRec().pixel_y(90).lives(0));
    native_regs_t in = entry_regs();
    in.a[0] = ship;
    in.d[0] = 100;
    in.d[1] = 0xFFFF;
    RowResult r = call(0x1609EC, in);
    EXPECT_EQ(r.sound_msgs, SPLASH_SOUND);
    for (uint32_t slot = 0; slot < 32; slot++) EXPECT_EQ(hm.ram32(obj_addr(11, slot)), 0u);

    // The alternative set plays command 36 + 83 (channel 9, value 0x77).
    hm.poke_rom32(0x185000 + 4 * (36 + 83), 0x186010);
    hm.poke_rom_bytes(0x186010, {0, 9, 0x77});
    hm.put8(RAM_SND_ALT, 1);
    r = call(0x1609EC, in);
    EXPECT_EQ(r.sound_msgs, (Msgs{{3, 0x81, 9}, {4, 0x86, 9, 0x77}}));
}

class Surface : public Floor {
protected:
    void SetUp() override {
        rom_sine(hm);
        put_splash_sound(hm);
        pool_all_free(hm);
        hm.put16(RAM_LINE_OFFSET, 0x08);
        // Bits 16 to 23 select the sine entry, 0x31 here. The low word is an arbitrary fraction
        // that has to be carried through to the final phase.
        hm.put32(RAM_BG_PHASE, 0x00310000 | 0x4321);
        hm.put16(RAM_PF3_POS_Y, 0x0000);  // surface line 148
    }
    // Lines from `first` down the screen follow the wave, those above are flat.
    void expect_rows(int32_t flat_last, int32_t wave_first) {
        uint32_t phase = 0x00314321;
        for (int32_t line = 0; line < 232; line++) {
            uint16_t want = fill_word(uint32_t(line) + 4);
            if (line <= flat_last) want = 0x3F;
            if (line >= wave_first) {
                want = uint16_t(uint16_t((5 * sin_entry((phase >> 16) & 0xFF)) >> 8) ^ 0x3F);
                // Each wave line moves eight sine entries on, so the ripple repeats every 32
                // lines. Flat lines do not advance the phase.
                phase += 0x80000;
            }
            ASSERT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF4 + 8 + 2 * uint32_t(line)), want) << line;
        }
        if (wave_first <= 231) {
            EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), phase);
        }
    }
};

TEST_F(Surface, RipplesBelowTheLineAndTestsBothShips) {
    hm.put32(WAVE_PHASE, 0x00240000);  // s = 36 + 64
    fill(HW_LINE_ROWSCROLL_PF4);
    put_player(hm, 0, PlayerRec().pixel_y(140).lives(0));  // 8 above the line
    put_player(hm, 1, PlayerRec().pixel_y(150).lives(0));
    // Ship 1 goes from -3 to 148 - 140 = 8 and crosses. Ship 2 goes from -1 to 148 - 150 = -2 and
    // does not, so one splash and one sound are expected.
    hm.put16(DIFF1, uint16_t(-3));
    hm.put16(DIFF2, uint16_t(-1));
    const RowResult r = call(0x1608EE);
    ASSERT_TRUE(r.done());
    expect_rows(100, 101);
    EXPECT_EQ(hm.ram16(DIFF1), 8);
    EXPECT_EQ(hm.ram16(DIFF2), uint16_t(-2));
    EXPECT_EQ(GameObj::at(hm, obj_addr(11, 0)).param(), PLAYER1_REC);
    EXPECT_TRUE(obj_is_free(hm, 11, 1));
    EXPECT_EQ(r.sound_msgs, SPLASH_SOUND);
    native_regs_t want = returned_regs(stack);
    want.d[0] = (want.d[0] & 0xFFFF0000) | 0xFFFE;
    want.d[1] = 0x4000FFFF;
    want.a[0] = PLAYER2_REC;
    want.a[1] = 0x027E40;
    EXPECT_TRUE(same_regs(r.regs, want));

    // Scrolled too far on, the test stops before its difference: each ship's
    // word takes the surface line itself.
    pool_all_free(hm);
    hm.put16(RAM_PF1_SCROLL_X, 3840);
    const RowResult far = call(0x1608EE);
    ASSERT_TRUE(far.done());
    EXPECT_EQ(hm.ram16(DIFF1), 148);
    EXPECT_EQ(hm.ram16(DIFF2), 148);
    EXPECT_TRUE(obj_is_free(hm, 11, 0));
    EXPECT_TRUE(far.sound_msgs.empty());
}

TEST_F(Surface, LineAboveOrLowOnTheScreen) {
    struct Case {
        int16_t high;
        int32_t flat_last, wave_first;
    } cases[] = {
        {-100, -1, 0},    // s = -36: all lines ripple
        {-65, -1, 0},     // s = -1
        {-64, 0, 1},      // s = 0
        {165, 229, 230},  // s = 229: one wave line
        {166, 230, 232},  // s = 230: line 231 keeps its word
        {191, 255, 232},  // s = 255, the last line of the table
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.high);
        fill(HW_LINE_ROWSCROLL_PF4);
        hm.put32(WAVE_PHASE, uint32_t(uint16_t(k.high)) << 16);
        const RowResult r = call(0x1608EE);
        ASSERT_TRUE(r.done());
        expect_rows(k.flat_last, k.wave_first);
        if (k.flat_last == 255) {
            EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF4 + 8 + 2 * 251), 0x3F);
        }
    }
}

TEST_F(Surface, LinePastTheTableDeclines) {
    hm.put32(WAVE_PHASE, 0x00C00000);  // s = 256
    put_player(hm, 0, PlayerRec().pixel_y(140));
    hm.put16(DIFF1, uint16_t(-3));
    // The row is called directly because the helper above expects a return to the caller, and a
    // declined call must leave the machine as it was.
    EXPECT_TRUE(declined_clean(call_row(0x1608EE, stack, entry_regs())));
}

}  // namespace

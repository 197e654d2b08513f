// The zone select's set-up, the zone run start and the spawn-table editor
// through their rows: the saved registers and box, line RAM by flip state,
// the palette, text layer and tasks of the zone run, the field steps with
// their limits, repeats and stack, the field display and the table display.
#include <cstdio>

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/kernel.h"
#include "game/core/ram.h"
#include "game/service/fn_1781F6.h"
#include "game/service/fn_1784CA.h"
#include "dev_tools_fixture.h"
#include "native/tq_game_ram.h"

namespace {

using namespace dev_tools_test;

constexpr uint32_t ZONE_SELECT = 0x1781F6, ZONE_RUN = 0x1783A8;
// The longer steps nest: UP_256 calls UP_16, which calls UP, and the DOWN routines do the same
// among themselves. The return addresses expected in the step-count test lie inside the callers,
// 0x1784D2 in UP_256 and 0x1784E0 in UP_16.
constexpr uint32_t UP_256 = 0x1784CA, UP_16 = 0x1784D8, DOWN_256 = 0x1784E6, DOWN_16 = 0x1784F4, UP = 0x178502,
                   DOWN = 0x17855A, SHOW_HIGHLIGHT = 0x1785B2, SHOW = 0x178654, SHOW_TABLE = 0x178700;

std::string hex_text(uint32_t v, int digits) {
    char b[16];
    std::snprintf(b, sizeof b, "%0*X", digits, unsigned(v));
    return b;
}

// ---- zone select set-up ---------------------------------------------------------------------------

TEST_F(DevToolsTest, ZoneSelectSavesTheRegistersAndDrawsItsBoxAtTheRecord) {
    hm.put32(ZSEL_RECORD_PTR, 0x407384);
    hm.put16(0x407384, 5);
    hm.put16(0x407386, 7);
    const StackCall s;
    native_regs_t in = entry_regs();
    const RowResult r = call_row(ZONE_SELECT, s, in);
    ASSERT_TRUE(r.done());
    native_regs_t want = in;
    // A7 ends 56 bytes down: thirteen registers of four bytes take 52, and the record pointer
    // below them takes 4. The row stops part way through, at pc 0x178216, with all of that still
    // on the stack.
    want.a[7] = s.entry_a7() - 56;
    want.pc = 0x178216;
    EXPECT_TRUE(same_regs(r.regs, want));
    const uint32_t top = s.entry_a7();
    const uint32_t saved[] = {in.a[4], in.a[3], in.a[2], in.a[1], in.a[0], in.d[7], in.d[6],
                              in.d[5], in.d[4], in.d[3], in.d[2], in.d[1], in.d[0]};
    // A4 lies at top - 4 and D0 at top - 52. This is how a 68000 multi-register push leaves them,
    // the lowest register at the lowest address; a swapped pair shows by its index.
    for (uint32_t i = 0; i < 13; i++) EXPECT_EQ(hm.ram32(top - 4 - 4 * i), saved[i]) << i;
    EXPECT_EQ(hm.ram32(top - 56), 0x407384u);
    // Below A7 remain the arguments of the box call, pushed as colour 4, height 3 and width 10,
    // then its return address. They are already released, but memory still holds them, so the test
    // can see what was passed.
    EXPECT_EQ(hm.ram16(top - 58), 4);
    EXPECT_EQ(hm.ram16(top - 60), 3);
    EXPECT_EQ(hm.ram16(top - 62), 10);
    EXPECT_EQ(hm.ram32(top - 66), 0x178212u);
    // A 10 x 3 frame in colour 4 from (5, 7).
    EXPECT_EQ(hm.ram16(cell(7, 5)), 0x0804);
    EXPECT_EQ(hm.ram16(cell(7, 6)), 0x0802);
    // The corners share one tile, 04, with bit 8 added on the right and bit 15 at the bottom:
    // 0x0804 becomes 0x0904, 0x8804 and 0x8904. The high byte 0x08 is colour 4 doubled.
    EXPECT_EQ(hm.ram16(cell(7, 14)), 0x0904);
    EXPECT_EQ(hm.ram16(cell(8, 5)), 0x0803);
    EXPECT_EQ(hm.ram16(cell(8, 14)), 0x0803);
    EXPECT_EQ(hm.ram16(cell(9, 5)), 0x8804);
    EXPECT_EQ(hm.ram16(cell(9, 13)), 0x0802);
    EXPECT_EQ(hm.ram16(cell(9, 14)), 0x8904);
    // Both ends of a range are inclusive byte addresses, hence the + 1 that takes in the second
    // byte of the last cell.
    EXPECT_TRUE(writes_only(r, {{top - 66, top - 1}, {cell(7, 5), cell(7, 14) + 1}, {cell(8, 5), cell(8, 14) + 1},
                                {cell(9, 5), cell(9, 14) + 1}}));
}

// ---- zone run start ------------------------------------------------------------------------------

class ZoneRun : public DevToolsTest {
protected:
    // Gives each ROM word its own value, so a block filled from the wrong entry is noticed:
    // fill(5) is 0x100A and fill(14) is 0x101C.
    static constexpr uint16_t fill(uint32_t i) { return uint16_t(0x1000 + 2 * i); }
    void SetUp() override {
        rom_banks();
        task_stacks({2, 3, 4, 5, 6, 14});
        // Four words more than the eight sections take: a ninth would show.
        // Even words, so that an OR with a wrong low bit shows.
        for (uint32_t i = 0; i < 36; i++) hm.poke_rom16(0x005BF8 + 2 * i, fill(i));
        // Dirty starting values, so that the zeros expected after the run have to come from the
        // routine itself.
        hm.put8(RAM_GAME_FLAGS, 0xFF);
        hm.put16(ZRUN_FRAMES, 0x1234);
        hm.put16(0x40CAD0, 0x5678);  // the word after the frame count stays
    }
};

TEST_F(ZoneRun, ResetsLineRamByFlipStateClearsTextAndStartsTheZonesTasks) {
    struct Spot {
        uint32_t addr;
        uint16_t value;
    };
    // Differs from the fill values and the constants written, so an untouched word can be
    // recognised. Its bits 7 and 15 are clear, which makes an OR visible: the third case expects
    // 0x1190 and 0x9110 where the OR falls on a word that no block filled.
    constexpr uint16_t KEPT = 0x1110;
    struct Case {
        const char* what;
        uint16_t flip_word;
        uint16_t offset;
        // The spots follow from the layout: eight sections 0x1000 apart from 0x624000, each with
        // four blocks 0x200 apart of 232 equal words. The ROM word used is number 4 x section +
        // block, so 0x625230 in section 1, block 1 holds fill(5), and 0x6275FE in section 3, block
        // 2 holds fill(14). Spots just outside a block, such as 0x62402E, show that its start
        // moves with the flip state.
        std::vector<Spot> spots;
    } cases[] = {
        {"upright: blocks from +0x30",
         0,
         0x30,
         {{0x624030, fill(0)}, {0x624030 + 2 * 231, fill(0)}, {0x624200, KEPT}, {0x62402E, KEPT},
          {0x62B630, fill(31)}, {0x625230, fill(5)}, {0x6261FE, fill(8)}, {HW_LINE_SPRITE_CTRL, KEPT},
          {0x6275FE, fill(14) | 0x0080}, {0x6257FE, 0x6E00}, {0x6247FE, fill(3) | 0x8000}, {HW_LINE_MODES, 0x0800}}},
        {"flipped: blocks from +0",
         0xFFFF,
         0,
         {{HW_LINE_SEC4, fill(0)}, {0x6241CE, fill(0)}, {0x6241D0, KEPT}, {HW_LINE_PRIO_PF4, fill(31)}, {HW_LINE_MODES, fill(8)},
          {0x6275FE, KEPT}, {HW_LINE_SPRITE_CTRL, fill(14) | 0x0080}, {HW_LINE_CLIP3, 0x6E00}, {HW_LINE_ROWSEL_PF4, fill(3) | 0x8000},
          {0x6261FE, 0x0800}}},
        {"flip word 0x00FF: the blocks go by its byte, the four words by the word",
         0x00FF,
         0x30,
         {{0x624030, fill(0)}, {0x6275FE, fill(14)}, {0x6257FE, fill(7)}, {0x6247FE, fill(3)}, {HW_LINE_MODES, KEPT},
          {0x6261FE, 0x0800}, {HW_LINE_SPRITE_CTRL, KEPT | 0x0080}, {HW_LINE_CLIP3, 0x6E00}, {HW_LINE_ROWSEL_PF4, KEPT | 0x8000}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The state is set up afresh for each case; results left by the previous case would
        // otherwise satisfy many of the checks.
        for (uint32_t a = HW_LINE_RAM; a < 0x62C000; a += 2) hm.put16(a, KEPT);
        // The word is stored high byte first, so 0x00FF has a zero first byte but is nonzero as a
        // whole. That lets the third case tell a byte test from a word test: the blocks start at
        // +0x30 as if upright, while the four single words are placed as if flipped.
        hm.put16(RAM_FLIP_SCREEN, k.flip_word);
        hm.put16(RAM_LINE_OFFSET, 0x5555);
        hm.put16(cell(3, 3), 0x1234);
        hm.put32(0x61DFFC, 0x12345678);
        hm.put32(RAM_TEXT_SCROLL_X, 0x11111111);
        hm.put16(RAM_TEXT_SCROLL_Y, 0x2222);
        hm.put32(0x4022A0, 0x33333333);
        hm.put16(0x4022A4, 0x4444);
        hm.put32(KERN_ACTIVE, 0);
        for (uint32_t list = 0; list < 6; list++) hm.put32(PAL_RAM + bank_a_offset(list), 0);

        const StackCall s;
        native_regs_t in = entry_regs();
        // The low byte picks list 2. The low word 0x5608 is 22024, which leaves 4 modulo 6, so a
        // row that used the word would load the wrong list.
        in.d[0] = 0x12345608;  // list 8 mod 6
        const RowResult r = call_row(ZONE_RUN, s, in);
        ASSERT_TRUE(r.done());
        native_regs_t want = in;
        // A7 is back at its entry value although pc is 0x178422 and no return has happened: the
        // row stops inside the routine, with the arguments of its last task creation already
        // dropped. Those two longs are read back from below A7 further on.
        want.a[7] = s.entry_a7();
        want.pc = 0x178422;
        want.d[0] = 14;
        want.d[1] = (in.d[1] & 0xFFFF0000) | (BANK_B_OFFSET + 4);
        want.d[2] = (in.d[2] & 0xFFFF0000) | 0xFFFF;
        want.d[3] = 0x0000FFFF;
        want.a[0] = PAL_RAM;
        want.a[2] = BANK_B_ITEM_END;
        EXPECT_TRUE(same_regs(r.regs, want));

        EXPECT_EQ(hm.ram8(RAM_GAME_FLAGS), 0);
        EXPECT_EQ(hm.ram16(RAM_LINE_OFFSET), k.offset);
        for (const Spot& p : k.spots) EXPECT_EQ(hm.ram16(p.addr), p.value) << hex(p.addr);
        for (uint32_t b = 0; b < 8; b++) {
            EXPECT_EQ(hm.ram16(HW_LINE_RAM + 0x200 * b), 0x100F + 0x400 * b) << b;
            EXPECT_EQ(hm.ram16(HW_LINE_RAM + 0x200 * b + 0x1FE), 0x100F + 0x400 * b) << b;
        }
        EXPECT_EQ(hm.ram16(cell(3, 3)), 0);
        EXPECT_EQ(hm.ram32(0x61DFFC), 0u);
        EXPECT_EQ(hm.ram32(RAM_TEXT_SCROLL_X), 0u);
        EXPECT_EQ(hm.ram16(RAM_TEXT_SCROLL_Y), 0);
        EXPECT_EQ(hm.ram32(0x4022A0), 0u);
        EXPECT_EQ(hm.ram16(0x4022A4), 0);
        EXPECT_EQ(loaded_list(), 2);
        EXPECT_EQ(hm.ram32(PAL_RAM + BANK_B_OFFSET), BANK_B_VALUE);

        const std::pair<uint32_t, uint32_t> tasks[] = {{2, 0x144B60}, {3, 0x0C63E8}, {5, 0x0C6A64},
                                                       {6, 0x13F2B6}, {4, 0x010488}, {14, 0x010502}};
        // The slots add up to 0x407C, bits 2 to 6 and 14. Comparing the whole word also catches a
        // task started in excess.
        uint32_t active = 0;
        for (const auto& [slot, entry] : tasks) {
            EXPECT_EQ(task_context(hm, slot).pc, entry) << slot;
            active |= 1u << slot;
        }
        EXPECT_EQ(hm.ram32(KERN_ACTIVE), active);
        EXPECT_EQ(task_context(hm, 14).regs.a[0], PAL_RAM) << "created with the registers of the moment";
        EXPECT_EQ(hm.ram32(s.entry_a7() - 8), 0x010502u);
        EXPECT_EQ(hm.ram32(s.entry_a7() - 4), 14u);
        EXPECT_EQ(hm.ram16(ZRUN_FRAMES), 0);
        EXPECT_EQ(hm.ram16(0x621000), KEPT) << "eight enable blocks of 256 words";
        EXPECT_TRUE(writes_only(r, {{s.entry_a7() - 8, s.entry_a7() - 1},
                                    {0x403000, 0x406000},  // task stacks
                                    {KERN_IDLE_CTX, 0x4067A7},  // task table
                                    {RAM_GAME_FLAGS, RAM_GAME_FLAGS},
                                    {RAM_TEXT_SCROLL_X, 0x4022AB},  // text scroll shadows, line offset
                                    {ZRUN_FRAMES, 0x40CACF},
                                    {PAL_RAM, PAL_RAM + 0x7FFF},
                                    {GFX_TEXT_RAM, 0x61DFFF},
                                    {HW_LINE_RAM, 0x62BFFF}}));
    }
}

TEST_F(ZoneRun, ABankListTooLongToLoadDeclinesUntouched) {
    hm.poke_rom32(0x0168C4, 1);
    hm.poke_rom_bytes(0x016B00, {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0});
    EXPECT_TRUE(declined_clean(call_row(ZONE_RUN, StackCall())));
}

// ---- editor ------------------------------------------------------------------------------------------

class Editor : public DevToolsTest {
protected:
    void SetUp() override {
        const uint16_t offsets[] = {0, 2, 4, 6, 7}, columns[] = {1, 6, 11, 16, 19};
        for (uint32_t k = 0; k < 5; k++) {
            hm.poke_rom16(EDIT_FIELD_OFFSETS + 2 * k, offsets[k]);
            hm.poke_rom16(EDIT_FIELD_COLUMNS + 2 * k, columns[k]);
        }
        // The limit tables are laid out like an event, so a field's offset finds its limits as
        // well: offset 2 gives the maximum 0x0140 and the minimum 0x0008, offset 6 the single
        // bytes 0x0A and 0x01.
        hm.poke_rom_bytes(EDIT_LIMITS_MAX, {0x0F, 0xFF, 0x01, 0x40, 0x00, 0xF0, 0x0A, 0x1F});
        hm.poke_rom_bytes(EDIT_LIMITS_MIN, {0x00, 0x10, 0x00, 0x08, 0x00, 0x04, 0x01, 0x02});
        table(40);
        // Page 3 plus row 2 selects event 5, and column 1 its word at offset 2. The step-count
        // test relies on this position and does not set it again.
        at(3, 2, 1);
    }
    void at(int16_t page, int16_t row, int16_t column) const {
        hm.put16(EDIT_PAGE, uint16_t(page));
        hm.put16(EDIT_ROW, uint16_t(row));
        hm.put16(EDIT_COLUMN, uint16_t(column));
    }
};

TEST_F(Editor, OneStepMovesTheFieldTowardsItsLimitComparingForEqualityOnly) {
    struct Case {
        const char* what;
        uint32_t routine;
        int16_t page, row, column;
        uint32_t field;      // address stepped
        // Column 4 has offset 7, so its word straddles two events: in 0x0501 the 05 belongs to
        // event 5 and the 01 is the first byte of event 6. One step up gives 0x0502 and so alters
        // the neighbour.
        uint16_t before, after;  // the word there (a byte for the byte path)
        bool byte;
        uint32_t e;          // A0
        // D6 is expected to be eight times the sign-extended 16-bit sum of page and row, but just
        // its low word, taken as signed, counts towards A0. 0x7FFF + 1 wraps to 0x8000, which
        // times eight is 0xFFFC0000; its low word 0 leads back to the start of the table. Page -1
        // gives -8, the event before it.
        uint32_t d6;
    } cases[] = {
        {"x up", UP, 3, 2, 1, event(5) + 2, 0x0100, 0x0101, false, event(5), 40},
        {"x up at its maximum stays", UP, 3, 2, 1, event(5) + 2, 0x0140, 0x0140, false, event(5), 40},
        {"x above its maximum steps on", UP, 3, 2, 1, event(5) + 2, 0x0145, 0x0146, false, event(5), 40},
        {"y down at its minimum stays", DOWN, 3, 2, 2, event(5) + 4, 0x0004, 0x0004, false, event(5), 40},
        {"time down", DOWN, 3, 2, 0, event(5), 0x0020, 0x001F, false, event(5), 40},
        {"signed limits do not matter: 0xFFFF up", UP, 3, 2, 0, event(5), 0xFFFF, 0x0000, false, event(5), 40},
        {"kind is stepped as the word that runs into the next event", UP, 3, 2, 4, event(5) + 7, 0x0501, 0x0502,
         false, event(5), 40},
        {"page 250 + row 4 is event 254", UP, 250, 4, 1, event(254) + 2, 0x0001, 0x0002, false, event(254), 0x7F0},
        {"page + row wraps at 16 bits", UP, 0x7FFF, 1, 1, TL_RAM_EVENTS + 2, 0x0030, 0x0031, false, TL_RAM_EVENTS, 0xFFFC0000},
        {"page -1 is the event before the table", DOWN, -1, 0, 1, TL_RAM_EVENTS - 8 + 2, 0x0030, 0x002F, false, TL_RAM_EVENTS - 8,
         0xFFFFFFF8},
        {"column 5 is still stepped as a word", UP, 3, 2, 5, event(5) + 1, 0x0502, 0x0503, false, event(5), 40},
        {"a column above 5 steps a byte", UP, 3, 2, 6, event(5) + 6, 0x03, 0x04, true, event(5), 40},
        {"a byte at its limit stays", UP, 3, 2, 6, event(5) + 6, 0x0A, 0x0A, true, event(5), 40},
        {"a byte steps down", DOWN, 3, 2, 6, event(5) + 6, 0x03, 0x02, true, event(5), 40},
        {"a byte at its minimum stays", DOWN, 3, 2, 6, event(5) + 6, 0x01, 0x01, true, event(5), 40},
        // The column compares signed: -1 is a word column, its offset the word before the table.
        {"a negative column steps a word", UP, 3, 2, -1, event(5) + 4, 0x0100, 0x0101, false, event(5), 40},
    };
    // Columns 5 and 6 read on into the screen-column table.
    const uint16_t offset_of[] = {0, 2, 4, 6, 7, 1, 6};
    hm.poke_rom16(EDIT_FIELD_OFFSETS - 2, 4);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Rebuilt for each case because a step changes the table, for column 4 even in the
        // following event.
        table(40);
        at(k.page, k.row, k.column);
        if (k.byte) hm.put8(k.field, uint8_t(k.before));
        else hm.put16(k.field, k.before);
        const StackCall s;
        native_regs_t in = entry_regs();
        const RowResult r = call_row(k.routine, s, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(k.byte ? hm.ram8(k.field) : hm.ram16(k.field), k.after);
        native_regs_t want = returned_regs(s, in);
        // D1 keeps the value read before the step. How much of it is replaced shows the width of
        // the access: the low byte for a column above 5, otherwise the low word.
        if (k.byte) want.d[1] = (in.d[1] & 0xFFFFFF00) | k.before;
        else want.d[1] = (in.d[1] & 0xFFFF0000) | k.before;
        want.d[3] = (in.d[3] & 0xFFFF0000) | (k.column < 0 ? 4 : offset_of[k.column]);
        want.d[4] = (in.d[4] & 0xFFFF0000) | uint16_t(k.column);
        want.d[5] = (in.d[5] & 0xFFFF0000) | uint16_t(k.row);
        want.d[6] = k.d6;
        want.a[0] = k.e;
        want.a[1] = EDIT_FIELD_OFFSETS;
        want.a[2] = k.routine == UP ? EDIT_LIMITS_MAX : EDIT_LIMITS_MIN;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(writes_only(r, {{k.field, k.field + (k.byte ? 0 : 1)}}));
    }
}

TEST_F(Editor, SixteenAndTwoHundredFiftySixStepsStopAtTheLimitAndLeaveTheirCounters) {
    struct Case {
        const char* what;
        uint32_t routine;
        // This is what the last step read, left in D1. Going up 16 from 0x0100, the sixteenth step
        // reads 0x010F and writes 0x0110. From 0x013A six steps reach 0x0140, and the other ten
        // read 0x0140 and leave it there.
        uint16_t before, after, last_read;
        std::vector<uint32_t> returns;  // from entry A7 - 4 down
        // The 256-step routines run sixteen rounds counted in D7 around sixteen single steps
        // counted in D0, so the 16-step routines have to leave D7 alone.
        bool counts_d7;
        uint32_t a2;
    } cases[] = {
        {"+16", UP_16, 0x0100, 0x0110, 0x010F, {0x1784E0}, false, EDIT_LIMITS_MAX},
        {"+16 six below the maximum", UP_16, 0x013A, 0x0140, 0x0140, {0x1784E0}, false, EDIT_LIMITS_MAX},
        {"-16", DOWN_16, 0x0020, 0x0010, 0x0011, {0x1784FC}, false, EDIT_LIMITS_MIN},
        {"-16 two above the minimum", DOWN_16, 0x000A, 0x0008, 0x0008, {0x1784FC}, false, EDIT_LIMITS_MIN},
        {"+256 ten below the maximum", UP_256, 0x0136, 0x0140, 0x0140, {0x1784D2, 0x1784E0}, true, EDIT_LIMITS_MAX},
        {"+256 above the maximum runs on", UP_256, 0x0141, 0x0241, 0x0240, {0x1784D2, 0x1784E0}, true, EDIT_LIMITS_MAX},
        {"-256", DOWN_256, 0x0208, 0x0108, 0x0109, {0x1784EE, 0x1784FC}, true, EDIT_LIMITS_MIN},
        {"-256 to the minimum", DOWN_256, 0x0100, 0x0008, 0x0008, {0x1784EE, 0x1784FC}, true, EDIT_LIMITS_MIN},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put16(event(5) + 2, k.before);
        const StackCall s;
        native_regs_t in = entry_regs();
        const RowResult r = call_row(k.routine, s, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(event(5) + 2), k.after);
        native_regs_t want = returned_regs(s, in);
        // A 68000 loop counter that counts down until it passes zero ends at 0xFFFF in its low
        // word; the upper half keeps the caller's value.
        want.d[0] = (in.d[0] & 0xFFFF0000) | 0xFFFF;
        if (k.counts_d7) want.d[7] = (in.d[7] & 0xFFFF0000) | 0xFFFF;
        want.d[1] = (in.d[1] & 0xFFFF0000) | k.last_read;
        want.d[3] = (in.d[3] & 0xFFFF0000) | 2;
        want.d[4] = (in.d[4] & 0xFFFF0000) | 1;
        want.d[5] = (in.d[5] & 0xFFFF0000) | 2;
        want.d[6] = 40;
        want.a[0] = event(5);
        want.a[1] = EDIT_FIELD_OFFSETS;
        want.a[2] = k.a2;
        EXPECT_TRUE(same_regs(r.regs, want));
        for (uint32_t i = 0; i < k.returns.size(); i++) EXPECT_EQ(hm.ram32(s.entry_a7() - 4 - 4 * i), k.returns[i]);
        EXPECT_TRUE(writes_only(r, {{event(5) + 2, event(5) + 3}, {s.entry_a7() - 8, s.entry_a7() - 1}}));
    }
}

TEST_F(Editor, TheFieldDisplayShowsWordsAndBytesTheByteColumnsOfThePlainOneFromTheFirstEvent) {
    // The two events differ in each field, so the digits shown tell which event was read.
    put_event(0, 0x0AAA, 0x0BBB, 0x0CCC, 0x4142);
    put_event(5, 0x0105, 0x0205, 0x0305, 0x3C05);
    struct Case {
        uint32_t routine;
        int16_t column;
        const char* shown;
        uint32_t screen_column;
        uint16_t value;
        bool byte;
        uint32_t a0;
    } cases[] = {
        {SHOW_HIGHLIGHT, 0, "0105", 1, 0x0105, false, event(5)}, {SHOW, 0, "0105", 1, 0x0105, false, event(5)},
        {SHOW_HIGHLIGHT, 1, "0205", 6, 0x0205, false, event(5)}, {SHOW, 2, "0305", 11, 0x0305, false, event(5)},
        {SHOW_HIGHLIGHT, 3, "3C", 16, 0x3C, true, event(5)},     {SHOW, 3, "41", 16, 0x41, true, TL_RAM_EVENTS},
        {SHOW_HIGHLIGHT, 4, "05", 19, 0x05, true, event(5)},     {SHOW, 4, "42", 19, 0x42, true, TL_RAM_EVENTS},
        // 2 x 0x4000 is 0x8000, below 5 as a signed word: a word, found 0x8000 bytes below the tables.
        {SHOW, 0x4000, "0205", 30, 0x0205, false, event(5)},
    };
    hm.poke_rom16(EDIT_FIELD_OFFSETS - 0x8000, 2);
    hm.poke_rom16(EDIT_FIELD_COLUMNS - 0x8000, 30);
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.routine) + " column " + std::to_string(k.column));
        // Consecutive cases can draw the same text in the same cells, "0105" in the first two, so
        // old digits must not stand in for new ones. Screen row 4 is editor row 2 below two header
        // lines.
        for (uint32_t x = 0; x < 24; x++) hm.put16(cell(4, x), 0);
        at(3, 2, k.column);
        const StackCall s;
        native_regs_t in = entry_regs();
        const RowResult r = call_row(k.routine, s, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(text_at(cell(4, k.screen_column)), k.shown);
        EXPECT_EQ(attr_at(cell(4, k.screen_column)), k.routine == SHOW_HIGHLIGHT ? 16 : 14);
        native_regs_t want = returned_regs(s, in);
        want.d[0] = cell(4, k.screen_column + (k.byte ? 2 : 4));
        want.d[1] = k.byte ? (in.d[1] & 0xFFFFFF00) | k.value : (in.d[1] & 0xFFFF0000) | k.value;
        want.a[0] = k.a0;
        want.a[1] = EDIT_FIELD_OFFSETS;
        want.a[2] = EDIT_FIELD_COLUMNS;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(writes_only(r, {{cell(4, k.screen_column), cell(4, k.screen_column + 4) - 1}}));
    }
}

TEST_F(Editor, TheTableDisplayDrawsAPageUnderItsHeadersPassingD0OnAsTheNextColour) {
    rom_string(0x1788E6, std::string(24, '.'));
    rom_string(0x178916, "HEAD1");
    rom_string(0x1788FF, "HD2");
    const StackCall s;
    native_regs_t in = entry_regs();
    // Colour 5 becomes attribute 10 on the line drawn first, row 27; the 0x00AB in the upper half
    // must not reach it.
    in.d[0] = 0x00AB0005;
    hm.put16(EDIT_PAGE, 3);
    const RowResult r = call_row(SHOW_TABLE, s, in);
    ASSERT_TRUE(r.done());
    for (uint32_t n : {0u, 1u, 24u, 25u}) {
        SCOPED_TRACE(n);
        // Two header rows come first and the page starts at event 3, so screen row 2 shows event 3
        // and row 27 shows event 28.
        const uint32_t row = n + 2, i = n + 3;
        EXPECT_EQ(text_at(cell(row, 1), 4), hex_text(0x100 + i, 4));
        EXPECT_EQ(text_at(cell(row, 6), 4), hex_text(0x200 + i, 4));
        EXPECT_EQ(text_at(cell(row, 11), 4), hex_text(0x300 + i, 4));
        EXPECT_EQ(text_at(cell(row, 16), 2), "01");
        EXPECT_EQ(text_at(cell(row, 19), 2), hex_text(i, 2));
        EXPECT_EQ(attr_at(cell(row, 19)), 14);
        // The dots of the blank line survive to the right of the last field, so the blank lines
        // are drawn before the values.
        EXPECT_EQ(text_at(cell(row, 21), 4), "....");
    }
    EXPECT_EQ(text_at(cell(0, 1)), "HEAD1...................");
    EXPECT_EQ(text_at(cell(1, 1)), "HD2.....................");
    EXPECT_EQ(attr_at(cell(0, 1)), 18);
    // The first blank line in D0's colour, each later one in the colour of
    // the cell address the previous one ended at.
    EXPECT_EQ(attr_at(cell(27, 22)), 10);
    for (uint32_t row : {26u, 13u, 0u}) EXPECT_EQ(attr_at(cell(row, 22)), uint8_t(2 * (cell(row + 1, 25) & 0xFFFF))) << row;
    native_regs_t want = returned_regs(s, in);
    // D0 ends three cells past column 1 of row 1, just behind "HD2", which makes that header the
    // last text drawn.
    want.d[0] = cell(1, 4);
    want.d[3] = (in.d[3] & 0xFFFFFF00) | 0x03;
    want.a[0] = TL_RAM_EVENTS;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(writes_only(r, {{cell(0, 0), cell(27, 25)}}));
}

}  // namespace

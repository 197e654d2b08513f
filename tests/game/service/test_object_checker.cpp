// The object checker and the scene viewer through their rows: the checker's
// set-up with its one-time list fill and task, the display object's scan,
// draw step and cycling, the name printer's clearing, the option helpers, and
// the scene viewer's set-up, draw and clear.
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/input.h"
#include "game/core/palette.h"
#include "game/core/sprite.h"
#include "game/service/fn_0910CC.h"
#include "game/service/fn_0AC8E4.h"
#include "game/service/fn_0B71E0.h"
#include "tests/support/game_records.h"
#include "service_fixture.h"

namespace {

using namespace service_test;

// Addresses that the tests hand to call_row to pick the routine to run. START also goes through
// run(), which puts the object's address in A0 first.
constexpr uint32_t SETUP = 0x0910CC, NAME = 0x091466, START = 0x091944, RELOAD = 0x091E2C,
                   TOGGLE = 0x091E42, LEFT_RIGHT = 0x091EA4, ON_OFF = 0x091EC2, ZOOM_LABEL = 0x091F0C;
// A pressed direction is a cleared bit, so NONE has all bits set and two directions together are
// written as LEFT & RIGHT, 0xFB & 0xF7 = 0xF3.
constexpr uint8_t NONE = 0xFF, LEFT = 0xFB, RIGHT = 0xF7;
// Start value of RAM_SPRITE_PTR. A drawn cell moves that pointer on by 16 bytes, so the tests
// count drawn cells by how far it has gone from here.
constexpr uint32_t SPRITE_LIST = 0x600310;

// Object definitions with their frames: a 2 x 3 grid and a 1 x 2 grid.
constexpr uint32_t DEF_A = 0x0B1000, DEF_B = 0x0B1040, FRAME_A = 0x0B2000, FRAME_B = 0x0B2100;
// The palette of frame A's attribute (low byte 5) and of frame B's (low byte 0x89).
constexpr uint32_t PALETTE_A = 0x444000 + 64 * 5, PALETTE_B = 0x444000 + 64 * 0x89;

// Address of list entry k, counted from 0. The checker's cursor counts from 1 for the same
// entries, so cursor 2 means entry(1).
uint32_t entry(uint32_t k) { return CHK_LIST + CHK_ENTRY_SIZE * k; }

// Common ground for the checker tests: two drawable objects in ROM, the fixed texts, a position,
// an idle stick, one display object and an empty list. A test fills in the entries and options it
// needs on top of this.
class Checker : public ServiceTest {
protected:
    // Address of the display object's record, valid once SetUp has placed it. run() passes it in
    // A0.
    uint32_t obj = 0;

    void SetUp() override {
        // The long's high word is what the first sprite shows as its cell (0x0031) and its low
        // word is the attribute, whose low byte 5 leads to PALETTE_A.
        frame(FRAME_A, 2, 3, 0x00310005);
        frame(FRAME_B, 1, 2, 0x00420089);
        definition(DEF_A, FRAME_A, "SHIP");
        definition(DEF_B, FRAME_B, "ROCK");
        // Pieces of the information box. The x stands between width and height; the others follow
        // the attribute digits, so bank choice 2 gives "05" + " B" + "2" + "!".
        rom_string(0x091C32, "x");
        rom_string(0x091C34, " FIX");
        rom_string(0x091C3D, " B");
        rom_string(0x091C44, "!");
        rom_string(0x091C46, " LAST");
        // The two palettes count up from different bases, so a colour found later tells both which
        // palette it came from and its index there.
        for (uint32_t k = 0; k < 32; k++) {
            hm.put32(PALETTE_A + 4 * k, 0x00A00000 + k);
            hm.put32(PALETTE_B + 4 * k, 0x00B00000 + k);
        }
        // With this box the tests expect the information text on rows 19 to 21 from column 8.
        hm.put16(CHK_INFO_BOX, 1);
        hm.put16(CHK_INFO_BOX + 2, 18);
        // Positions are 16.16 fixed point with the pixel in the high word, so the checker stands
        // at x 168, y 56.
        hm.put32(CHK_X, 168 << 16);
        hm.put32(CHK_Y, 56 << 16);
        // A draw step shows this colour and then flips it with 0x6F6F6F, so after two draws the
        // start value is back.
        hm.put32(CHK_BLINK, 0x00102030);
        // With no direction held, the draw step leaves the position alone, which the tests of
        // drawn coordinates depend on.
        hm.put8(RAM_P2_HELD, NONE);
        hm.put32(RAM_SPRITE_PTR, SPRITE_LIST);
        // The handler is the state that START is expected to install, so tests can go straight to
        // the draw step without running START first.
        obj = put_obj(hm, 0, 3, GameObj().handler(0x091984));
        empty_list();
    }
    // h cells a column, w columns; the first cell long given, the others numbered.
    void frame(uint32_t at, uint16_t h, uint16_t w, uint32_t first_cell) {
        hm.poke_rom16(at, h);
        hm.poke_rom16(at + 2, w);
        hm.poke_rom32(at + 4, first_cell);
        // Numbered cells keep the grid's contents distinct from the given first cell.
        for (uint32_t i = 1; i < uint32_t(h) * w; i++) hm.poke_rom32(at + 4 + 4 * i, 0x00500000 + i);
    }
    // A definition holds the address of its frame at +8 and its name in place from +12, not a
    // pointer to it. A name must therefore end before the next definition in use.
    void definition(uint32_t at, uint32_t f, const std::string& name) {
        hm.poke_rom32(at + 8, f);
        rom_string(at + 12, name);
    }
    // A negative duration ends the list, so -1 in all the entries makes it empty from the start.
    // The definition address matches the one the first set-up writes.
    void empty_list() {
        for (uint32_t k = 0; k < CHK_ENTRIES; k++) put_entry(k, -1, 0x091F96);
    }
    // Writes the twelve bytes of an entry: duration word at +0, definition long at +2, signed
    // offsets at +6 and +8, flip byte at +10 and colour byte at +11. A positive duration is a
    // number of frames, zero is skipped when scanning or cycling, and a negative one ends the
    // list.
    void put_entry(uint32_t k, int16_t duration, uint32_t def, int16_t dx = 0, int16_t dy = 0, uint8_t flip = 0,
                   uint8_t colour = 0) {
        hm.put16(entry(k), uint16_t(duration));
        hm.put32(entry(k) + 2, def);
        hm.put16(entry(k) + 6, uint16_t(dx));
        hm.put16(entry(k) + 8, uint16_t(dy));
        hm.put8(entry(k) + 10, flip);
        hm.put8(entry(k) + 11, colour);
    }
    // The registers come in by value, so A0 is changed in this copy alone. A test comparing
    // registers must therefore set want.a[0] = obj itself.
    RowResult run(uint32_t row, native_regs_t in = entry_regs()) {
        in.a[0] = obj;
        return call_row(row, StackCall(), in);
    }
    // Reads a RAM word as signed, as durations and screen positions can be negative.
    int16_t word(uint32_t a) const { return int16_t(hm.ram16(a)); }
};

// ---- set-up ----------------------------------------------------------------------------------------

class CheckerSetup : public Checker {
protected:
    // Adds the ROM sources that the set-up copies from and a list full of live entries, so that
    // both emptying the list and leaving it alone can be seen.
    void SetUp() override {
        Checker::SetUp();
        hm.poke_rom_bytes(0x0B7292, std::vector<uint8_t>(160));
        // Since 7 is odd, the 160 bytes all differ, so a copy that starts at the wrong byte or
        // skips one shows up.
        for (uint32_t i = 0; i < 160; i++) hm.poke_rom8(0x0B7292 + i, uint8_t(i * 7 + 3));
        // This long is what the set-up spreads over the 144 rectangle cells, and it is still in D1
        // when the set-up stops.
        hm.poke_rom32(0x05AA28, 0x12345678);
        rom_string(CHK_ROM_TITLE, "OBJECTS");
        // Bank choice 1 loads list 2 of the table at 0x016890: two longs from
        // source offset 0x40 to palette offset 0x100. List 1 would load elsewhere.
        hm.put8(CHK_BANK, 1);
        // A table record is eight bytes: the list's address, then its number of items less one.
        // The 0 in the second long means one item.
        hm.poke_rom32(0x016890 + 8 * 2, 0x016A00);
        hm.poke_rom32(0x016890 + 8 * 2 + 4, 0);
        hm.poke_rom_bytes(0x016A00, {0, 2, 0, 0x40, 0x01, 0x00});
        hm.poke_rom32(0x016890 + 8 * 1, 0x016A10);
        hm.poke_rom32(0x016890 + 8 * 1 + 4, 0);
        hm.poke_rom_bytes(0x016A10, {0, 1, 0, 0x40, 0x02, 0x00});
        // Source offsets count from 0x016900 and palette offsets from 0x440000, so offset 0x40
        // reads here and offset 0x100 lands at 0x440100.
        hm.poke_rom32(0x016940, 0xAABBCCDD);
        hm.poke_rom32(0x016944, 0x11223344);
        // Starting a task in slot 4 needs that slot's stack top from the kernel's table.
        hm.poke_rom32(KERN_STACK_TOPS + 4 * 4, task_stack_top(4));
        hm.put8(CHK_INIT_FLAGS, 0);
        // Durations 1 to 14 identify the entries, so the later-visit test can tell that each one
        // kept its place.
        for (uint32_t k = 0; k < CHK_ENTRIES; k++) put_entry(k, int16_t(k + 1), DEF_A, 5, 6, 1, 2);
    }
};

// Runs the set-up with its flag clear and follows it up to the return from the TRAP that starts
// the task. It checks the registers, the uploaded data, the words left on the stack and the
// kernel's view of the new task.
TEST_F(CheckerSetup, FirstVisitUploadsGlyphsEmptiesTheListAndStartsTheTaskInSlotFour) {
    const StackCall s;
    hm.put16(s.entry_a7() - 16, 0xEEEE);  // the status word's slot of the TRAP frame
    native_regs_t in = entry_regs();
    const RowResult r = call_row(SETUP, s, in);
    ASSERT_TRUE(r.done());
    native_regs_t want = in;
    want.a[7] = s.entry_a7();
    // D0 carries the TRAP's answer, the slot that was started; it is 0 when slot 4 is already
    // taken.
    want.d[0] = 4;
    want.d[1] = 0x12345678;
    // A0 ends just past the last of the 144 rectangle cells. A1 ends at 0x61E040 + 160 copied
    // bytes + 8 glyphs of 32 bytes = 0x61E1E0.
    want.a[0] = 0x41A54C;
    want.a[1] = 0x61E1E0;
    // The row ends just after the TRAP with the stack level again, not at a return to the caller.
    want.pc = 0x091150;
    EXPECT_TRUE(same_regs(r.regs, want));

    for (uint32_t i = 0; i < 160; i++) ASSERT_EQ(hm.ram8(0x61E040 + i), uint8_t(i * 7 + 3)) << i;
    // Eight solid glyphs follow the 160 copied bytes. In glyph p every hex digit is p, so glyph 3
    // is eight longs of 0x33333333.
    for (uint32_t p = 1; p <= 8; p++)
        for (uint32_t i = 0; i < 8; i++) ASSERT_EQ(hm.ram32(GFX_CHAR_RAM + 32 * (6 + p) + 4 * i), 0x11111111u * p) << p;
    EXPECT_EQ(hm.ram8(CHK_INIT_FLAGS), 1);
    // An emptied entry is cleared as a whole: besides the -1 and the stock definition, its
    // offsets, flip and colour are zero, replacing the 5, 6, 1 and 2 put there before.
    for (uint32_t k = 0; k < CHK_ENTRIES; k++) {
        EXPECT_EQ(word(entry(k)), -1) << k;
        EXPECT_EQ(hm.ram32(entry(k) + 2), 0x091F96u) << k;
        EXPECT_EQ(hm.ram32(entry(k) + 6), 0u) << k;
        EXPECT_EQ(hm.ram16(entry(k) + 10), 0u) << k;
    }
    for (uint32_t i = 0; i < 144; i++) ASSERT_EQ(hm.ram32(CHK_RECT_CELLS + 4 * i), 0x12345678u) << i;
    EXPECT_EQ(hm.ram32(0x440100), 0xAABBCCDDu);
    EXPECT_EQ(hm.ram32(0x440104), 0x11223344u);
    EXPECT_EQ(hm.ram32(0x440200), 0u) << "list 1 is not the one loaded";
    EXPECT_EQ(text_at(cell(0, 9)), "OBJECTS");
    EXPECT_EQ(attr_at(cell(0, 9)), 16);

    // The TRAP's request above its exception frame; the status slot is not written.
    EXPECT_EQ(hm.ram32(s.entry_a7() - 4), 4u);
    EXPECT_EQ(hm.ram32(s.entry_a7() - 8), 0x010488u);
    EXPECT_EQ(hm.ram16(s.entry_a7() - 10), 0x0084);
    EXPECT_EQ(hm.ram32(s.entry_a7() - 14), 0x09114Eu);
    EXPECT_EQ(hm.ram16(s.entry_a7() - 16), 0xEEEE);
    // One bit per slot: bit 4 alone is set, and that task's context begins at the same address
    // that was pushed for the TRAP.
    EXPECT_EQ(hm.ram32(KERN_ACTIVE), 1u << 4);
    EXPECT_EQ(task_context(hm, 4).pc, 0x010488u);
}

TEST_F(CheckerSetup, ALaterVisitKeepsTheListAndFindsSlotFourTaken) {
    // The value 0x81 has a second bit set, so the check below also shows that the flag byte is not
    // rewritten.
    hm.put8(CHK_INIT_FLAGS, 0x81);
    put_task(hm, 4, TaskSpec{});
    // Read after the task is placed, so the comparison shows that the refused start leaves the
    // active mask as it was.
    const uint32_t active = hm.ram32(KERN_ACTIVE);
    const RowResult r = call_row(SETUP, StackCall());
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0u);
    EXPECT_EQ(r.regs.pc, 0x091150u);
    EXPECT_EQ(hm.ram32(KERN_ACTIVE), active);
    EXPECT_EQ(hm.ram8(CHK_INIT_FLAGS), 0x81);
    for (uint32_t k = 0; k < CHK_ENTRIES; k++) EXPECT_EQ(word(entry(k)), int16_t(k + 1)) << "entry " << k << " kept";
    // Glyphs, rectangle cells, palette and title are written again.
    EXPECT_EQ(hm.ram8(0x61E040), 3);
    // The long just below the fill's end address is the last of the 144 cells, so the fill ran to
    // its end again.
    EXPECT_EQ(hm.ram32(0x41A54C - 4), 0x12345678u);
    EXPECT_EQ(hm.ram32(0x440100), 0xAABBCCDDu);
    EXPECT_EQ(text_at(cell(0, 9)), "OBJECTS");
}

// The title is filled with 5,000 letters and no end mark. The whole set-up must decline before its
// first write, although the title is just one part of its work.
TEST_F(CheckerSetup, AnUnterminatedTitleDeclinesUntouched) {
    hm.poke_rom_bytes(CHK_ROM_TITLE, std::vector<uint8_t>(5000, 'A'));
    EXPECT_TRUE(declined_clean(call_row(SETUP, StackCall())));
}

// Bank choices 4 and 5 load lists 5 and 0: a list too long to load declines.
TEST_F(CheckerSetup, ABankListTooLongToLoadDeclinesUntouched) {
    // The items ask for 0x8001 and 0x8000 longs, 32,769 + 32,768 = 65,537 together. Choice 4
    // reaches this list because the list loaded is the one after the choice.
    hm.poke_rom32(0x016890 + 8 * 5, 0x016A20);
    hm.poke_rom32(0x016890 + 8 * 5 + 4, 1);  // two items
    hm.poke_rom_bytes(0x016A20, {0x80, 0x01, 0, 0x40, 0x01, 0x00, 0x80, 0x00, 0, 0x40, 0x01, 0x00});  // 65,537 longs
    hm.put8(CHK_BANK, 4);
    EXPECT_TRUE(declined_clean(call_row(SETUP, StackCall())));
    // Choice 5 wraps round to list 0, so the oversized list 5 is not consulted and the same set-up
    // goes through.
    hm.put8(CHK_BANK, 5);
    EXPECT_TRUE(call_row(SETUP, StackCall()).done());
}

// ---- display object ---------------------------------------------------------------------------------

TEST_F(Checker, StartScansForTheFirstEntryWithAPositiveDuration) {
    struct Case {
        const char* what;
        std::vector<int16_t> durations;  // the first entries; the rest stay as set
        int16_t rest;
        // D0 is what is left of a counter that starts at 13 and drops by one for each zero
        // skipped: stopping at entry 2 leaves 11. With no stop in fourteen entries its low word
        // runs under to 0xFFFF, and A1 then points just past entry 13, at CHK_RECT_FRAME. A cycled
        // value of 0xFFFFFFFF means no entry was found.
        uint32_t cycled, d0, a1;
    } cases[] = {
        {"a first entry of -1 ends the list", {-1}, 5, 0xFFFFFFFF, 13, entry(0)},
        {"zeros are skipped up to a positive entry", {0, 0, 7}, -1, entry(2), 11, entry(2)},
        {"a negative entry after zeros ends the scan", {0, -3, 4}, 4, 0xFFFFFFFF, 12, entry(1)},
        {"all fourteen 0", {}, 0, 0xFFFFFFFF, 0xFFFF, CHK_RECT_FRAME},
        {"the last entry", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 0, entry(13), 0, entry(13)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (uint32_t i = 0; i < CHK_ENTRIES; i++)
            put_entry(i, i < k.durations.size() ? k.durations[i] : k.rest, DEF_A);
        // Junk in the cycled address, the frame count, the zoom bytes and the handler makes sure
        // that START writes each of them, whatever the scan finds.
        hm.put32(CHK_CYCLED, 0x12345678);
        hm.put16(CHK_CYCLE_FRAMES, 9);
        hm.put16(obj + 30, 0x8080);
        hm.put32(obj, 0x091944);
        native_regs_t in = entry_regs();
        const RowResult r = run(START, in);
        ASSERT_TRUE(r.done());
        native_regs_t want = returned_regs(StackCall(), in);
        want.a[0] = obj;
        want.d[0] = k.d0;
        want.a[1] = k.a1;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram32(CHK_CYCLED), k.cycled);
        EXPECT_EQ(hm.ram16(CHK_CYCLE_FRAMES), 0);
        EXPECT_EQ(hm.ram16(obj + 30), 0);
        // START hands over to the draw step by replacing the handler at the start of the object's
        // record.
        EXPECT_EQ(hm.ram32(obj), 0x091984u);
    }
}

TEST_F(Checker, MainDrawsTheEntryUnderTheCursorAtTheCheckerPositionAndShowsItsFrame) {
    put_entry(0, 3, DEF_B);
    put_entry(1, 9, DEF_A, 10, -4, 2, 0x30);  // its duration counts only when cycling
    hm.put16(CHK_CURSOR, 2);
    hm.put8(CHK_BANK, 2);
    native_regs_t in = entry_regs();
    const RowResult r = run(CHK_STATE_MAIN, in);
    ASSERT_TRUE(r.done());
    // Checker position plus entry offset: 168 + 10 = 178 across and 56 - 4 = 52 down.
    EXPECT_EQ(word(obj + 20), 178);
    EXPECT_EQ(word(obj + 24), 52);
    EXPECT_EQ(hm.ram8(obj + 28), 2);
    EXPECT_EQ(hm.ram8(obj + 29), 0x30);
    EXPECT_EQ(hm.ram32(obj + 16), FRAME_A);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_LIST + 16 * 6) << "six cells drawn";
    // Frame address, width "x" height, attribute and the bank choice.
    EXPECT_EQ(text_at(cell(19, 8)), "0B2000");
    EXPECT_EQ(text_at(cell(20, 8)), "03x02");
    EXPECT_EQ(attr_at(cell(20, 10)), 20);
    EXPECT_EQ(text_at(cell(21, 8)), "05 B2!");
    // The line has two attributes: the digits from column 8 use 14, and the bank text, whose B
    // stands in column 11, uses 16.
    EXPECT_EQ(attr_at(cell(21, 8)), 14);
    EXPECT_EQ(attr_at(cell(21, 11)), 16);
    // The swatch spreads 32 colours over four rows of eight, 0x40 bytes apart. The first row
    // starts at 0x440504 and the last at 0x4405C4, whose eighth long is colour 31.
    for (uint32_t k = 0; k < 8; k++) EXPECT_EQ(hm.ram32(0x440504 + 4 * k), 0x00A00000 + k);
    EXPECT_EQ(hm.ram32(0x4405C4 + 28), 0x00A00000u + 31);
    // The blink colour is shown first and flipped afterwards, so the palette holds the old value
    // while CHK_BLINK already holds 0x007F4F5F.
    EXPECT_EQ(hm.ram32(0x444C84), 0x00102030u);
    EXPECT_EQ(hm.ram32(CHK_BLINK), 0x00102030u ^ 0x6F6F6F);
    // The rescan that follows: entry 0 is the one cycled from now on.
    EXPECT_EQ(hm.ram32(CHK_CYCLED), entry(0));
    native_regs_t want = returned_regs(StackCall(), in);
    want.a[0] = obj;
    want.d[0] = 13;
    want.a[1] = entry(0);
    want.d[1] = (2 << 16) - 1;  // the grid draw's: height << 16, less 1
    EXPECT_TRUE(same_regs(r.regs, want));
}

// The swatch takes the palette of the attribute's whole low byte.
TEST_F(Checker, TheSwatchShowsThePaletteOfTheFramesAttribute) {
    // Frame B's attribute byte 0x89 has its top bit set, so a palette index cut to seven bits
    // would read palette 9 instead.
    put_entry(0, 1, DEF_B);
    hm.put16(CHK_CURSOR, 1);
    ASSERT_TRUE(run(CHK_STATE_MAIN).done());
    for (uint32_t k = 0; k < 8; k++) EXPECT_EQ(hm.ram32(0x440504 + 4 * k), 0x00B00000 + k) << k;
}

// A bank text without its end declines the draw where that text would show.
TEST_F(Checker, AnUnendedBankTextDeclinesOnlyForItsChoices) {
    put_entry(0, 1, DEF_A);
    hm.put16(CHK_CURSOR, 1);
    struct Case {
        uint8_t bank;
        uint32_t text;  // the text left without its end
        bool declines;
    } cases[] = {{0, 0x091C34, true}, {3, 0x091C3D, true}, {4, 0x091C46, true}, {5, 0x091C46, false}, {3, 0x091C46, false}};
    // All four texts are restored for each case, because the 5,000 letters of the case before ran
    // over whatever followed its text.
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.bank) << " " << hex(k.text));
        rom_string(0x091C34, " FIX");
        rom_string(0x091C3D, " B");
        rom_string(0x091C44, "!");
        rom_string(0x091C46, " LAST");
        // Letters from 0x091C46 on spoil " LAST" alone, so choice 3 still finds " B" and "!"
        // ended, and choice 5, which shows no bank text, draws as well.
        hm.poke_rom_bytes(k.text, std::vector<uint8_t>(5000, 'A'));
        hm.put8(CHK_BANK, k.bank);
        const RowResult r = run(CHK_STATE_MAIN);
        if (k.declines) EXPECT_TRUE(declined_clean(r));
        else EXPECT_TRUE(r.done());
    }
}

TEST_F(Checker, TheInformationLineFollowsTheBankChoice) {
    put_entry(0, 1, DEF_A);
    hm.put16(CHK_CURSOR, 1);
    const std::pair<uint8_t, const char*> cases[] = {{0, "05 FIX"}, {1, "05 B1!"}, {3, "05 B3!"}, {4, "05 LAST"}, {5, "05"}};
    for (const auto& [bank, text] : cases) {
        SCOPED_TRACE(int(bank));
        // Clearing the row keeps a longer text from the case before out of the comparison: "05"
        // after "05 LAST" would otherwise read wrong if the old cells stayed.
        for (uint32_t x = 8; x < 20; x++) hm.put16(cell(21, x), 0);
        hm.put8(CHK_BANK, bank);
        ASSERT_TRUE(run(CHK_STATE_MAIN).done());
        EXPECT_EQ(text_at(cell(21, 8)), text);
    }
}

// Cursor lines 1-14 are entries 0-13; the top line and anything past the
// last entry draw nothing.
TEST_F(Checker, MainWithTheCursorOffTheEntriesDrawsNothingAndRescans) {
    // Entry 1 is the first with a positive duration, so the rescan skips one zero and must stop
    // there with D0 at 12.
    put_entry(0, 0, DEF_A);
    put_entry(1, 4, DEF_A);
    put_entry(13, 0, DEF_B);
    for (int16_t cursor : {0, 15, -1}) {
        SCOPED_TRACE(cursor);
        hm.put16(CHK_CURSOR, uint16_t(cursor));
        native_regs_t in = entry_regs();
        const RowResult r = run(CHK_STATE_MAIN, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_LIST);
        EXPECT_EQ(hm.ram32(CHK_CYCLED), entry(1));
        native_regs_t want = returned_regs(StackCall(), in);
        want.a[0] = obj;
        want.d[0] = 12;
        want.a[1] = entry(1);
        EXPECT_TRUE(same_regs(r.regs, want));
        // The rescan's cycled address and frame count are the sole writes: no position,
        // information text, swatch or blink colour changes when nothing is drawn.
        EXPECT_TRUE(writes_only(r, {{CHK_CYCLED, CHK_CYCLE_FRAMES + 1}}));
    }
    // The last line shows the last entry.
    hm.put16(CHK_CURSOR, 14);
    // Entry 13 has duration 0 and is drawn all the same: under the cursor a duration does not
    // matter, it counts when scanning and cycling.
    ASSERT_TRUE(run(CHK_STATE_MAIN).done());
    EXPECT_EQ(hm.ram32(obj + 16), FRAME_B);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_LIST + 16 * 2) << "frame B's two cells";
}

TEST_F(Checker, PlayerTwosStickMovesTheCheckerTwoPixelsAFrame) {
    // The cursor stands on the top line, so nothing is drawn, yet the stick must still move the
    // checker.
    hm.put16(CHK_CURSOR, 0);
    struct Case {
        uint8_t held;
        int16_t dx, dy;
    } cases[] = {{0xFE, 0, -2}, {0xFD, 0, 2}, {0xFB, -2, 0}, {0xF7, 2, 0}, {0xF6, 2, -2}, {0xF0, 0, 0}};
    // The low four bits are up, down, left and right, each pressed when clear. 0xF6 clears bits 0
    // and 3 and so goes up and right; 0xF0 clears all four, and the opposite steps cancel out.
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.held));
        // The start is 168.5 pixels, so the expected values also show that a step changes the
        // whole pixels and keeps the fraction.
        hm.put32(CHK_X, 0x00A88000);
        hm.put32(CHK_Y, 0x00388000);
        hm.put8(RAM_P2_HELD, k.held);
        ASSERT_TRUE(run(CHK_STATE_MAIN).done());
        EXPECT_EQ(hm.ram32(CHK_X), uint32_t(0x00A88000 + (k.dx << 16)));
        EXPECT_EQ(hm.ram32(CHK_Y), uint32_t(0x00388000 + (k.dy << 16)));
    }
}

TEST_F(Checker, ZoomPlacementPullsTheFrameBackByItsZoomedSize) {
    // Frame C: height 1, width 0x1000, whose 13 bits read -4096 as signed.
    constexpr uint32_t DEF_C = 0x0B1080, FRAME_C = 0x0B2200;
    hm.poke_rom16(FRAME_C, 1);
    hm.poke_rom16(FRAME_C + 2, 0x1000);
    definition(DEF_C, FRAME_C, "ODD");
    struct Case {
        uint32_t def;
        uint8_t zoom_y, zoom_x;
        int16_t x, y;
    } cases[] = {
        // A: width 3, height 2. x = 168 + 72 - (3 x 255 >> 5), y = 56 + 72 - (16 x 255 >> 8).
        {DEF_A, 0, 0, int16_t(240 - (3 * 255 >> 5)), int16_t(128 - (16 * 255 >> 8))},
        {DEF_A, 0x80, 0x40, int16_t(240 - (3 * 191 >> 5)), int16_t(128 - (16 * 127 >> 8))},
        {DEF_C, 0, 0, int16_t(240 - (-4096 * 255 >> 5)), int16_t(128 - (8 * 255 >> 8))},
    };
    // Each zoom byte takes away from 255. For frame A with no zoom, x = 240 - (765 >> 5) = 217 and
    // y = 128 - (4080 >> 8) = 113. With 0x40 across and 0x80 down, the factors are 191 and 127,
    // giving 223 and 121. Frame C's negative width is subtracted, so 240 + 32,640 = 32,880 wraps
    // to -32,656 as a word.
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.def));
        put_entry(0, 1, k.def);
        hm.put16(CHK_CURSOR, 1);
        hm.put8(CHK_OPTIONS, CHK_OPT_ZOOM);
        // The vertical zoom byte comes first, at +30, and the horizontal one at +31. START clears
        // both, so this test sets them for each case.
        hm.put8(obj + 30, k.zoom_y);
        hm.put8(obj + 31, k.zoom_x);
        // Each case starts the sprite list afresh so that the draws do not pile up behind each
        // other.
        hm.put32(RAM_SPRITE_PTR, SPRITE_LIST);
        ASSERT_TRUE(run(CHK_STATE_MAIN).done());
        EXPECT_EQ(word(obj + 20), k.x);
        EXPECT_EQ(word(obj + 24), k.y);
    }
}

TEST_F(Checker, TheRectangleOptionDrawsTheFramesSizeInTheRomCellFirstInItsOwnColours) {
    for (uint32_t i = 0; i < 144; i++) hm.put32(CHK_RECT_CELLS + 4 * i, 0x0077000F);
    put_entry(0, 1, DEF_A, 0, 0, 0, 0x22);
    hm.put16(CHK_CURSOR, 1);
    hm.put8(CHK_OPTIONS, CHK_OPT_RECT);
    // A stale colour in the object. The rectangle must not take it, and after the step the entry's
    // 0x22 must have replaced it.
    hm.put8(obj + 29, 0x5A);
    ASSERT_TRUE(run(CHK_STATE_MAIN).done());
    // The rectangle's frame header takes the drawn frame's height word 2 and width word 3, so the
    // filled cells behind it are drawn as a grid of the same size.
    EXPECT_EQ(hm.ram32(CHK_RECT_FRAME), 0x00020003u);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_LIST + 16 * 12) << "two grids of six cells";
    // The rectangle's first sprite carries the ROM cell, the frame's the frame's first cell.
    EXPECT_EQ(hm.ram16(SPRITE_LIST), 0x0077);
    EXPECT_EQ(hm.ram16(SPRITE_LIST + 8), 0x000F) << "the rectangle keeps the cell's own colour";
    // The rectangle's six sprites come first in the list, so the frame's begin 96 bytes on.
    EXPECT_EQ(hm.ram16(SPRITE_LIST + 16 * 6), 0x0031);
    EXPECT_EQ(hm.ram16(SPRITE_LIST + 16 * 6 + 8), 0x0022) << "the frame in the entry's colour";
    EXPECT_EQ(hm.ram8(obj + 29), 0x22);
    EXPECT_EQ(hm.ram32(obj + 16), FRAME_A);
}

TEST_F(Checker, CyclingShowsEachEntryForItsDurationSkipsZerosAndRestartsAtTheEnd) {
    // Entries 0 and 1 with durations 3 and 0 and entry 2 negative: entry 0
    // stays 3 frames and the cycle restarts at it. Then a list with a second
    // entry after a zero: 2 frames of entry 0, 1 of entry 2, and again.
    struct Case {
        const char* what;
        std::vector<int16_t> durations;
        std::vector<uint32_t> shown;  // the entry drawn in each frame
    } cases[] = {
        {"3, 0, -1", {3, 0, -1}, {0, 0, 0, 0, 0, 0, 0}},
        {"2, 0, 1, -1", {2, 0, 1, -1}, {0, 0, 2, 0, 0, 2, 0}},
        {"1 then the end of the list", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        empty_list();
        // The horizontal offset equals the entry's index, so the drawn x of 100 + index tells
        // which entry was shown.
        for (uint32_t i = 0; i < k.durations.size(); i++) put_entry(i, k.durations[i], DEF_A, int16_t(i), 0);
        hm.put32(CHK_RECT_FRAME, 0x00020003);  // the rectangle frame just past the list is no entry
        hm.put32(CHK_RECT_CELLS, 0x0B1000);
        hm.put8(CHK_OPTIONS, CHK_OPT_CYCLE);
        ASSERT_TRUE(run(START).done());
        // The step to the next entry comes after the draw. With 2, 0, 1, -1 the second frame still
        // shows entry 0, then passes over entry 1; the third shows entry 2 and meets the end, so
        // the fourth is back at entry 0.
        for (uint32_t f = 0; f < k.shown.size(); f++) {
            SCOPED_TRACE(f);
            hm.put32(CHK_X, 100 << 16);
            const RowResult r = run(CHK_STATE_MAIN);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(word(obj + 20), int16_t(100 + k.shown[f])) << "the entry drawn";
        }
    }
}

TEST_F(Checker, CyclingLeavesTheRegistersOfTheDrawAndTheEntryItStoppedAt) {
    put_entry(0, 2, DEF_B);
    put_entry(1, 0, DEF_A);
    put_entry(2, 5, DEF_A);
    hm.put8(CHK_OPTIONS, CHK_OPT_CYCLE);
    // The cycle is put at entry 0 by hand instead of running START, so the first step below counts
    // 1 of its 2 frames and the second completes them.
    hm.put32(CHK_CYCLED, entry(0));
    hm.put16(CHK_CYCLE_FRAMES, 0);
    native_regs_t in = entry_regs();
    RowResult r = run(CHK_STATE_MAIN, in);
    ASSERT_TRUE(r.done());
    native_regs_t want = returned_regs(StackCall(), in);
    want.a[0] = obj;
    want.d[0] = 0xFFFF;
    // Left by the grid draw of frame B, which is one cell high. It holds for both steps, since the
    // second draws entry 0 too before moving on.
    want.d[1] = (1 << 16) - 1;
    want.a[1] = entry(0);
    EXPECT_TRUE(same_regs(r.regs, want)) << "the entry stays";
    EXPECT_EQ(hm.ram16(CHK_CYCLE_FRAMES), 1);

    r = run(CHK_STATE_MAIN, in);
    ASSERT_TRUE(r.done());
    want.a[1] = entry(2);
    EXPECT_TRUE(same_regs(r.regs, want)) << "the next entry is taken";
    EXPECT_EQ(hm.ram32(CHK_CYCLED), entry(2));
    EXPECT_EQ(hm.ram16(CHK_CYCLE_FRAMES), 0);
    EXPECT_EQ(hm.ram32(CHK_BLINK), 0x00102030u) << "blinked twice, the count's word beside it left alone";

    // With no entry being cycled, the step draws nothing and scans the list again. It finds entry
    // 0, which will then be shown from the following step.
    hm.put32(CHK_CYCLED, 0xFFFFFFFF);
    r = run(CHK_STATE_MAIN, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_LIST + 16 * 4) << "nothing drawn for an empty cycle";
    want = returned_regs(StackCall(), in);
    want.a[0] = obj;
    want.d[0] = 13;
    want.a[1] = entry(0);
    EXPECT_TRUE(same_regs(r.regs, want)) << "an empty cycle rescans";
    EXPECT_EQ(hm.ram32(CHK_CYCLED), entry(0));
}

TEST_F(Checker, ACycledAddressOutsideTheListDeclinesWhenItsWalkFindsNoEnd) {
    hm.put8(CHK_OPTIONS, CHK_OPT_CYCLE);
    put_entry(0, 1, DEF_A);
    // A frame entry whose duration runs out, far below the list, with zeros after it.
    constexpr uint32_t STRAY = 0x418000;
    // A duration of 1 is used up by the first step, so the search for a next entry starts at once
    // from this address and runs through zeros.
    hm.put16(STRAY, 1);
    hm.put32(STRAY + 2, DEF_A);
    hm.put32(CHK_CYCLED, STRAY);
    EXPECT_TRUE(declined_clean(run(CHK_STATE_MAIN)));
    // Above the list there is nothing to walk: it rescans.
    hm.put16(0x41A400, 1);
    hm.put32(0x41A402, DEF_A);
    hm.put32(CHK_CYCLED, 0x41A400);
    ASSERT_TRUE(run(CHK_STATE_MAIN).done());
    EXPECT_EQ(hm.ram32(CHK_CYCLED), entry(0));
}

TEST_F(Checker, AFrameTooLargeToDrawDeclinesUntouched) {
    constexpr uint32_t DEF_HUGE = 0x0B10C0, FRAME_HUGE = 0x0B2300;
    // 0x100 by 0x100 is 65,536 cells.
    hm.poke_rom16(FRAME_HUGE, 0x100);
    hm.poke_rom16(FRAME_HUGE + 2, 0x100);
    definition(DEF_HUGE, FRAME_HUGE, "HUGE");
    put_entry(0, 1, DEF_HUGE);
    hm.put16(CHK_CURSOR, 1);
    // The stick is held up, so the step would also move the checker. A clean decline shows that
    // the frame's size is judged before the new position is stored.
    hm.put8(RAM_P2_HELD, 0xFE);
    EXPECT_TRUE(declined_clean(run(CHK_STATE_MAIN)));
}

// ---- name printer and option helpers ----------------------------------------------------------------

TEST_F(Checker, NamePrinterClearsFromTheNameUpToTheSeparator) {
    // The separator goes twelve cells after the name's first cell, and the clearing stops on
    // meeting its character.
    rom_string(0x0913B8, ":");
    struct Case {
        const char* what;
        std::string name;
        uint32_t cleared;  // cells cleared after the name
    } cases[] = {
        {"a short name", "SHIP", 8},
        {"an empty name", "", 12},
        {"twelve characters meet the separator", "ABCDEFGHIJKL", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        constexpr uint32_t DEF = 0x0B1100;
        definition(DEF, FRAME_A, k.name);
        // Filling the row with a visible letter shows which cells were cleared and that the cell
        // past the separator was not touched.
        for (uint32_t x = 0; x < 20; x++) hm.put16(cell(7, 3 + x), 0x0E00 | 'z');
        native_regs_t in = entry_regs();
        in.a[1] = DEF;
        // Row 7 and column 3 are taken from the low words of D1 and D2. The junk in the high words
        // must neither affect the place nor be lost on return.
        in.d[1] = 0xABCD0007;
        in.d[2] = 0x12340003;
        const RowResult r = call_row(NAME, StackCall(), in);
        ASSERT_TRUE(r.done());
        const uint32_t sep = cell(7, 15);
        EXPECT_EQ(text_at(cell(7, 3), 12), k.name);
        for (uint32_t i = 0; i < k.cleared; i++) EXPECT_EQ(hm.ram16(cell(7, 3) + 2 * uint32_t(k.name.size()) + 2 * i), 0) << i;
        EXPECT_EQ(hm.ram16(sep), 0x0E00 | ':');
        EXPECT_EQ(hm.ram16(sep + 2), 0x0E00 | 'z') << "nothing after the separator";
        native_regs_t want = returned_regs(StackCall(), in);
        // D0 ends one cell past the separator and A1 on it; a cell is two bytes.
        want.d[0] = sep + 2;
        want.a[1] = sep;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(Checker, ANameThatRunsOverTheSeparatorStopsAtTheNextSeparatorCharacterOrDeclines) {
    rom_string(0x0913B8, ":");
    constexpr uint32_t DEF = 0x0B1100;
    // Fourteen letters from column 0 cover column 12, where the separator belongs. The clearing
    // then goes on from column 14, across the row's end, until it finds another colon.
    definition(DEF, FRAME_A, "ABCDEFGHIJKLMN");
    native_regs_t in = entry_regs();
    in.a[1] = DEF;
    in.d[1] = 60;
    in.d[2] = 0;
    hm.put16(cell(61, 2), 0x0E00 | ':');  // on the next row
    RowResult r = call_row(NAME, StackCall(), in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.a[1], cell(61, 2));
    EXPECT_EQ(hm.ram16(cell(60, 14)), 0) << "the cell after the name";
    EXPECT_EQ(hm.ram16(cell(61, 1)), 0);
    // Without one before the end of the text layer.
    hm.put16(cell(61, 2), 0);
    // With no colon left ahead, the search would leave the text layer, so the row declines instead
    // of clearing beyond it.
    r = call_row(NAME, StackCall(), in);
    EXPECT_TRUE(declined_clean(r));
    // A name without its end is left to the game before anything is drawn.
    hm.put16(cell(61, 2), 0x0E00 | ':');
    // The colon is back in place, so the name's lack of an end is the one reason left to decline.
    hm.poke_rom_bytes(DEF + 12, std::vector<uint8_t>(5000, 'N'));
    EXPECT_TRUE(declined_clean(call_row(NAME, StackCall(), in)));
}

TEST_F(Checker, PaletteReloadLoadsTheListAfterTheBankChoiceAndKeepsTheRegisters) {
    hm.put8(CHK_BANK, 4);  // list 5
    hm.poke_rom32(0x016890 + 8 * 5, 0x016A00);
    hm.poke_rom32(0x016890 + 8 * 5 + 4, 0);
    // One long from source offset 0x08, which is 0x016908, to palette offset 0x40, which is
    // 0x440040.
    hm.poke_rom_bytes(0x016A00, {0, 1, 0, 0x08, 0x00, 0x40});
    hm.poke_rom32(0x016908, 0xCAFEF00D);
    const StackCall s;
    native_regs_t in = entry_regs();
    const RowResult r = call_row(RELOAD, s, in);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(s, in)));
    EXPECT_EQ(hm.ram32(0x440040), 0xCAFEF00Du);
}

// Adds the four label texts that the option rows print.
class Options : public Checker {
protected:
    void SetUp() override {
        Checker::SetUp();
        rom_string(0x091F02, "ON");
        rom_string(0x091F06, "OFF");
        rom_string(0x091F51, "ZOOM");
        rom_string(0x091F4C, "FLAT");
    }
};

TEST_F(Options, TheToggleSetsOrClearsTheCursorsBitAndShowsTheThreeOptions) {
    struct Case {
        const char* what;
        uint16_t cursor;
        uint8_t before, edges, after;
    } cases[] = {
        {"right sets", 1, 0x00, RIGHT, 0x02},
        {"left clears", 2, 0x07, LEFT, 0x03},
        {"left wins over right", 0, 0x01, uint8_t(LEFT & RIGHT), 0x00},
        {"nothing pressed", 2, 0x05, NONE, 0x05},
        {"cursor 7 reaches bit 7", 7, 0x00, RIGHT, 0x80},
        {"cursors count modulo 8", 9, 0x00, RIGHT, 0x02},
    };
    // The cursor's low three bits choose the bit: cursor 2 with left turns 0x07 into 0x03, and
    // cursor 9 with right sets bit 1. Left is applied after right, so it wins when both are
    // pressed, and with neither the byte stays but the labels are still drawn.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put16(CHK_OPTIONS_CURSOR, k.cursor);
        hm.put8(CHK_OPTIONS, k.before);
        hm.put8(RAM_P1_PRESSED, k.edges);
        for (uint32_t row = 2; row <= 4; row++)
            for (uint32_t x = 26; x < 32; x++) hm.put16(cell(row, x), 0);
        native_regs_t in = entry_regs();
        const RowResult r = call_row(TOGGLE, StackCall(), in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram8(CHK_OPTIONS), k.after);
        const bool cycle = k.after & 1, rect = k.after & 2, zoom = k.after & 4;
        EXPECT_EQ(text_at(cell(2, 27)), cycle ? "ON" : "OFF");
        EXPECT_EQ(attr_at(cell(2, 27)), cycle ? 16 : 6);
        EXPECT_EQ(text_at(cell(3, 27)), rect ? "ON" : "OFF");
        EXPECT_EQ(attr_at(cell(3, 27)), rect ? 16 : 6);
        EXPECT_EQ(text_at(cell(4, 26)), zoom ? "ZOOM" : "FLAT");
        EXPECT_EQ(attr_at(cell(4, 26)), 12);
        native_regs_t want = returned_regs(StackCall(), in);
        // D1 keeps the flag of the last label, the zoom one. D2, D3 and A1 fit the first label's
        // cell at row 2, column 27: 2 x 128 = 256, 256 + 2 x 27 = 310, and 0x61C000 + 310 =
        // 0x61C136.
        want.d[1] = zoom ? 1 : 0;
        want.d[2] = 310;
        want.d[3] = 256;
        want.a[1] = 0x61C136;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(Options, ALabelWithoutItsEndDeclinesTheToggleUntouched) {
    // A press that would change the option byte, so the decline must come before that byte is
    // written.
    hm.put8(RAM_P1_PRESSED, RIGHT);
    hm.poke_rom_bytes(0x091F51, std::vector<uint8_t>(5000, 'A'));
    EXPECT_TRUE(declined_clean(call_row(TOGGLE, StackCall())));
}

TEST_F(Options, LeftRightChoiceTakesRightThenLeft) {
    struct Case {
        uint8_t edges;
        uint32_t d1;
    } cases[] = {{RIGHT, 0xABCD0001}, {LEFT, 0xABCD0000}, {uint8_t(LEFT & RIGHT), 0xABCD0000}, {NONE, 0xABCD5555}};
    // Right gives 1 and left then gives 0, so left wins when both are pressed. Just the low word
    // of D1 is written, and with no press the caller's value stays, which lets it serve as the
    // default.
    for (const Case& k : cases) {
        hm.put8(RAM_P1_PRESSED, k.edges);
        native_regs_t in = entry_regs();
        in.d[1] = 0xABCD5555;
        const RowResult r = call_row(LEFT_RIGHT, StackCall(), in);
        ASSERT_TRUE(r.done());
        native_regs_t want = returned_regs(StackCall(), in);
        want.d[1] = k.d1;
        EXPECT_TRUE(same_regs(r.regs, want)) << hex(k.edges);
    }
}

TEST_F(Options, LabelsDrawAtTheCellInD0ByTheFlagInD1) {
    struct Case {
        uint32_t row, d1;
        const char* text;
        uint8_t attr;
    } cases[] = {
        {ON_OFF, 1, "ON", 16}, {ON_OFF, 0, "OFF", 6}, {ZOOM_LABEL, 4, "ZOOM", 12}, {ZOOM_LABEL, 0, "FLAT", 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row) + " " + hex(k.d1));
        for (uint32_t x = 0; x < 6; x++) hm.put16(cell(9, 30 + x), 0);
        native_regs_t in = entry_regs();
        in.d[0] = cell(9, 30);
        // The flag counts as set when it is not zero: the zoom label gets 4 here, the option's own
        // bit, not 1.
        in.d[1] = k.d1;
        const RowResult r = call_row(k.row, StackCall(), in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(text_at(cell(9, 30)), k.text);
        EXPECT_EQ(attr_at(cell(9, 30)), k.attr);
        EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall(), in)));
    }
}

// ---- scene viewer --------------------------------------------------------------------------------

TEST_F(Checker, SceneViewerSetUpKeepsAChosenEntryAndStartsAnUnsetOne) {
    // The registers are those of the line-RAM set-up, as its own row leaves them.
    const RowResult line_ram = call_row(0x005B0C, StackCall());
    // The line-RAM row must have run through, since its registers are the expected values in the
    // loop below.
    ASSERT_TRUE(line_ram.done());
    // Entries in low ROM (high word 0) and on a 64 KB boundary (low word 0) are set.
    for (uint32_t entry_before : {0u, 0x0ACC00u, 0x009F40u, 0x0A0000u}) {
        SCOPED_TRACE(hex(entry_before));
        hm.put32(SCN_ENTRY, entry_before);
        hm.put32(PAL_RAM, 0x00FFFFFF);
        const StackCall s;
        native_regs_t in = entry_regs();
        const RowResult r = call_row(0x0AC8E4, s, in);
        ASSERT_TRUE(r.done());
        // The set-up row stops inside the routine with the stack level, not at its return.
        EXPECT_EQ(r.regs.pc, 0x0AC904u);
        EXPECT_EQ(r.regs.a[7], s.entry_a7());
        for (uint32_t i : {0u, 1u, 2u, 3u}) EXPECT_EQ(r.regs.d[i], line_ram.regs.d[i]) << "D" << i;
        EXPECT_EQ(r.regs.a[0], line_ram.regs.a[0]);
        EXPECT_EQ(r.regs.a[1], line_ram.regs.a[1]);
        EXPECT_EQ(hm.ram32(PAL_RAM), 0x00008000u);
        // Just a full zero counts as unset and gets 0x0ACB92. Testing one half of the long alone
        // would wrongly replace 0x009F40 or 0x0A0000.
        EXPECT_EQ(hm.ram32(SCN_ENTRY), entry_before ? entry_before : 0x0ACB92u);
    }
}

TEST_F(Checker, SceneDrawAndClearWorkOnPlayfieldOneFromCell0x610084) {
    // Two rows of three cells: a run of one repeated cell, then a literal.
    constexpr uint32_t MAP = 0x0B3000;
    // After the two size bytes, 0x0204 repeats the long 0x1234 five times, its low byte being the
    // count less one, and 0x0000 takes one long, 0x5678, as it is. That makes the six cells, with
    // the run crossing from the first row into the second.
    hm.poke_rom_bytes(MAP, {2, 3, 0x02, 0x04, 0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0x00, 0x00, 0x56, 0x78});
    // A pattern over the start of the playfield, so that cells outside the map's rectangle can be
    // seen to stay.
    for (uint32_t a = HW_PF1; a < 0x610400; a += 4) hm.put32(a, 0xEEEEEEEE);
    native_regs_t in = entry_regs();
    in.a[0] = MAP;
    RowResult r = call_row(0x0ACB32, StackCall(), in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall(), in)));
    for (uint32_t row = 0; row < 2; row++)
        for (uint32_t x = 0; x < 3; x++)
            EXPECT_EQ(hm.ram32(SCN_PLAYFIELD_CELL + 128 * row + 4 * x), row == 1 && x == 2 ? 0x5678u : 0x1234u) << row << x;
    EXPECT_EQ(hm.ram32(0x610080), 0xEEEEEEEEu);
    // Three four-byte cells fill 0x610084 to 0x61008F, and the next row lies 128 bytes on. The
    // clear below must write the same two ranges.
    EXPECT_TRUE(writes_only(r, {{SCN_PLAYFIELD_CELL, 0x61008F}, {0x610104, 0x61010F}}));

    // The clear gets the same map in A0 and zeroes the rectangle of that map's size.
    r = call_row(0x0ACB52, StackCall(), in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall(), in)));
    for (uint32_t row = 0; row < 2; row++)
        for (uint32_t x = 0; x < 3; x++) EXPECT_EQ(hm.ram32(SCN_PLAYFIELD_CELL + 128 * row + 4 * x), 0u);
    EXPECT_TRUE(writes_only(r, {{SCN_PLAYFIELD_CELL, 0x61008F}, {0x610104, 0x61010F}}));

    hm.poke_rom16(MAP + 2, 0x0904);  // a code the draw does not know
    EXPECT_TRUE(declined_clean(call_row(0x0ACB32, StackCall(), in)));
}

}  // namespace

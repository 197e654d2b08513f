// The developer pause through its rows: the set-up's end-marker search,
// sentinel, palette and tasks; the inspector's frame with its texts, marks
// and kind preview; the cursor and edit keys; and the developer menu's
// screen set-up.
#include "game/bosses/hand_coded_1/fn_19FFF0.h"
#include "game/core/input.h"
#include "game/core/kernel.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "game/service/fn_143AAE.h"
#include "game/service/fn_1439BC.h"
#include "dev_tools_fixture.h"
#include "native/tq_game_ram.h"

namespace {

using namespace dev_tools_test;

// Each test prepares ROM and RAM through hm, calls one row by its address and then compares
// registers, memory and often the bytes left below the entry stack pointer. Expected registers
// start as a copy of the entry set, so a register that a test does not name must come back
// unchanged. The fixtures supply valid tables first, and a test then spoils one of them to show
// that the row declines and leaves the machine as it was. Several tests run a list of cases on the
// same machine, so each pass must put back whatever state the pass before it changed.
constexpr uint32_t PAUSE = 0x1439BC, KEYS = 0x144378, MENU = 0x144894;
constexpr uint32_t SPRITE_LIST = 0x600310;

// ---- pause set-up -------------------------------------------------------------------------------

class PauseSetUp : public DevToolsTest {
protected:
    // The set-up creates tasks in slots 3, 4 and 14, so the kernel's stack table needs an entry
    // for each of them. The flags start with all bits set so that the one bit cleared shows: 0xFF
    // becomes 0xFD.
    void SetUp() override {
        rom_banks();
        task_stacks({3, 4, 14});
        hm.put8(RAM_SYS_FLAGS, 0xFF);
    }
};

// Covers both ends of the marker search: event 254 is the last one looked at, and a marker at 255
// counts as none. The palette list and the contents of event 0 both follow from the search result.
TEST_F(PauseSetUp, FindsTheEndMarkerLoadsItsPaletteWritesTheSentinelAndStartsThreeTasks) {
    struct Case {
        const char* what;
        int marker;  // event index of the only end marker, -1 none
        // The list of table A is the count of events left after the marker, modulo 6. A marker at
        // event 3 leaves 254 - 3 = 251, and 251 mod 6 is 5; at event 253 one is left, giving list
        // 1. With no marker the count is 0xFF, and 255 mod 6 is 3.
        uint32_t list;
        bool emptied;
    } cases[] = {
        {"marker at event 3: 251 left, list 5", 3, 5, false},
        {"marker at event 2: 252 left, list 0", 2, 0, false},
        {"marker at event 254: none left, list 0", 254, 0, false},
        {"marker at event 253", 253, 1, false},
        {"no marker up to 254: empty timeline, list 0xFF mod 6", -1, 3, true},
        {"a marker only at event 255 is past the search", 255, 3, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Kind 0x7F00 must not be taken for an end marker, while the 0x80AA of the next line must.
        // Refilling all 256 events also removes the marker and the sentinel of the case before.
        for (uint32_t i = 0; i < 256; i++) put_event(i, uint16_t(0x500 + i), uint16_t(i), uint16_t(i * 3), 0x7F00);
        if (k.marker >= 0) put_event(uint32_t(k.marker), 0x6666, 0x1234, 0x4321, 0x80AA);
        // loaded_list compares every list's own offset and gives 99 for more than one match, so a
        // value left by an earlier case would spoil the result.
        for (uint32_t list = 0; list < 6; list++) hm.put32(PAL_RAM + bank_a_offset(list), 0);
        // Frees the task slots of the previous case. Slot 3 would otherwise be taken and D0 would
        // come back 0, as the next test shows.
        hm.put32(KERN_ACTIVE, 0);
        const StackCall s;
        native_regs_t in = entry_regs();
        const RowResult r = call_row(PAUSE, s, in);
        ASSERT_TRUE(r.done());

        native_regs_t want = in;
        // The row ends at 0x143A8E with A7 four bytes below its entry value and the long 0x1439C0
        // in that place, so this is not the state of a plain return.
        want.pc = 0x143A8E;
        want.a[7] = s.entry_a7() - 4;
        want.a[1] = TL_RAM_EVENTS;
        want.a[0] = PAL_RAM;               // the second bank list had an item
        want.a[2] = BANK_B_ITEM_END;
        want.d[0] = 3;                 // the collision task's slot, created last
        // The palette offset just past the single long that table B's list copies: 0x400 + 4 =
        // 0x404, in the low word only.
        want.d[1] = (in.d[1] & 0xFFFF0000) | (BANK_B_OFFSET + 4);
        want.d[2] = (in.d[2] & 0xFFFF0000) | 0xFFFF;
        want.d[3] = 0x0000FFFF;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram32(s.entry_a7() - 4), 0x1439C0u);

        EXPECT_EQ(hm.ram32(RAM_TIMELINE_EVENT), TL_RAM_EVENTS);
        EXPECT_EQ(hm.ram32(DEV_TIMELINE_CURSOR), TL_RAM_EVENTS);
        // Without a marker, event 0 itself is turned into the end, with time 0x1400 and kind
        // 0xFFFF. Its position reads 0, 0 in every case because the fill gives event 0 those
        // values.
        EXPECT_EQ(words(0), (std::vector<uint16_t>{uint16_t(k.emptied ? 0x1400 : 0x500), 0, 0,
                                                   uint16_t(k.emptied ? 0xFFFF : 0x7F00)}));
        const bool marked_255 = k.marker == 255;
        // The sentinel replaces only the time and the kind of event 255. The position stays as it
        // was: 255 and 765 from the fill, or 0x1234 and 0x4321 when the marker was there.
        EXPECT_EQ(words(255), (std::vector<uint16_t>{0x4000, uint16_t(marked_255 ? 0x1234 : 255),
                                                     uint16_t(marked_255 ? 0x4321 : 255 * 3), 0xFFFF}));
        EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0xFD);
        EXPECT_EQ(loaded_list(), int(k.list));
        EXPECT_EQ(hm.ram32(PAL_RAM + BANK_B_OFFSET), BANK_B_VALUE);

        // Exactly the three new slots may be active, since the mask was zero before the call.
        EXPECT_EQ(hm.ram32(KERN_ACTIVE), (1u << 3) | (1u << 4) | (1u << 14));
        EXPECT_EQ(task_context(hm, 4).pc, 0x010488u);
        EXPECT_EQ(task_context(hm, 14).pc, 0x010502u);
        const TaskSpec collision = task_context(hm, 3);
        EXPECT_EQ(collision.pc, 0x0C63E8u);
        // The creator's registers as they stood at the last TRAP.
        for (int i = 0; i < 8; i++) EXPECT_EQ(collision.regs.d[i], i == 0 ? 3u : want.d[i]) << "D" << i;
        for (int i = 0; i < 7; i++) EXPECT_EQ(collision.regs.a[i], want.a[i]) << "A" << i;
        // The last TRAP's request: entry, then slot, above its 8-byte frame at S - 20.
        EXPECT_EQ(hm.ram32(s.entry_a7() - 12), 0x0C63E8u);
        EXPECT_EQ(hm.ram32(s.entry_a7() - 8), 3u);
        // Events 1 to 254 are in none of these ranges, so the search may read them but a write to
        // one fails the test.
        EXPECT_TRUE(writes_only(r, {{s.entry_a7() - 12, s.entry_a7() - 1},
                                    {0x403000, 0x406000},  // task stacks
                                    {KERN_IDLE_CTX, 0x4067A7},  // task table
                                    {RAM_SYS_FLAGS, RAM_SYS_FLAGS},
                                    {RAM_TIMELINE_EVENT, 0x40B30B},
                                    {DEV_TIMELINE_CURSOR, DEV_TIMELINE_CURSOR + 3},
                                    {event(0), event(0) + 7},
                                    {DEV_SENTINEL, DEV_SENTINEL + 7},
                                    {PAL_RAM, PAL_RAM + 0x7FFF}}));
    }
}

// The collision task is created last, so its failure shows in D0 while the task in slot 14 already
// exists.
TEST_F(PauseSetUp, ATakenCollisionSlotLeavesD0Zero) {
    table(4);
    put_task(hm, 3, TaskSpec{});
    const RowResult r = call_row(PAUSE, StackCall());
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0u);
    EXPECT_EQ(task_context(hm, 14).pc, 0x010502u);
}

TEST_F(PauseSetUp, ABankListTooLongToLoadDeclinesUntouched) {
    table(4);
    // Table B's list: two items of 65,535 longs each.
    hm.poke_rom32(0x0168C4, 1);
    // An item is a word count of longs, a source offset and a palette offset, six bytes in all.
    // The list's length is stored less one, which is why the 1 above means two items.
    hm.poke_rom_bytes(0x016B00, {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0});
    EXPECT_TRUE(declined_clean(call_row(PAUSE, StackCall())));
}

// ---- inspector ---------------------------------------------------------------------------------

class Inspector : public DevToolsTest {
protected:
    // The two frames have different tile and attribute words, so a sprite entry shows which of
    // them it was drawn from.
    static constexpr uint32_t MARK_FRAME = 0x05A4E8, KIND_FRAME = 0x0A0000;
    uint32_t obj = 0;

    void SetUp() override {
        rom_string(0x143BCE, "X=");
        rom_string(0x143BD4, "Y=");
        // Rows in an order other than the routines': the routine picks the value.
        const std::pair<const char*, uint32_t> rows[] = {
            {"KND", 0x143CE2}, {"NO", 0x143C02}, {"TIME", 0x143C46}, {"ITM", 0x143CA4}, {"END", 0x143C00}};
        // Each row is a pointer to its label followed by the address of the routine that prints
        // its value. The labels are 8 bytes apart, which leaves room for four characters and the
        // terminator.
        for (uint32_t i = 0; i < 5; i++) {
            hm.poke_rom32(0x143BDA + 8 * i, 0x143D80 + 8 * i);
            hm.poke_rom32(0x143BDA + 8 * i + 4, rows[i].second);
            rom_string(0x143D80 + 8 * i, rows[i].first);
        }
        // What follows the five rows would print over the position lines.
        hm.poke_rom32(0x143BDA + 40, 0x143DB0);
        // A sixth row would land on screen row 3 + 5 = 8, where the X= line is expected, so
        // reading past the fifth row would damage a text that is checked.
        hm.poke_rom32(0x143BDA + 44, 0x143CA4);
        rom_string(0x143DB0, "6TH");
        hm.poke_rom32(MARK_FRAME, 0x00010001);
        hm.poke_rom16(MARK_FRAME + 4, 0x0777);
        hm.poke_rom16(MARK_FRAME + 6, 0x0020);
        hm.poke_rom32(KIND_FRAME, 0x00010001);
        hm.poke_rom16(KIND_FRAME + 4, 0x0888);
        hm.poke_rom16(KIND_FRAME + 6, 0x0040);
        // Gives every possible kind byte a drawable frame, because the index cases put the cursor
        // off the table, where the kind read is not one the test chose.
        for (uint32_t k = 0; k < 256; k++) hm.poke_rom32(0x00703E + 12 * k, KIND_FRAME);
        // Kind 5 and, beside it, kind 4 that a wrong index would pick.
        kind(5, KIND_FRAME, 0x0102, 0x0304, "ABC");
        kind(4, 0x0B0000, 0x0506, 0x0708, "ZZZ");
        hm.put32(RAM_SPRITE_PTR, SPRITE_LIST);
        // Row 2, counted from 0, is the selected one. It is the TIME row, on screen row 5, and the
        // only label expected with attribute 16 in place of 6.
        hm.put16(DEV_INSPECTOR_ROW, 2);
        hm.put16(RAM_TIMELINE_POS, 0x0567);
        GameObj o;
        o.handler(0x143AC4).frame(MARK_FRAME);
        o.put<uint16_t>(28, 0x0909);
        o.put<uint16_t>(30, 0x0A0A);
        obj = put_obj(hm, 11, 2, o);
        table(12);
        // Each field has a value of its own. The last word holds two: 0x3C is shown on the ITM row
        // and 0x05 is the kind that is shown and previewed.
        put_event(10, 0x1234, 0x00A0, 0x0050, 0x3C05);
        hm.put32(DEV_TIMELINE_CURSOR, event(10));
    }
    // An entry is 12 bytes: frame pointer, attribute, zoom and name. The name has four bytes
    // including its terminator, so a three-letter name just fits before the next kind.
    void kind(uint32_t k, uint32_t frame, uint16_t attr, uint16_t zoom, const std::string& name) {
        const uint32_t at = 0x00703E + 12 * k;
        hm.poke_rom32(at, frame);
        hm.poke_rom16(at + 4, attr);
        hm.poke_rom16(at + 6, zoom);
        rom_string(at + 8, name);
    }
    // Sprite entries are 16 bytes long. The five words returned are tile, zoom, x, y and
    // attribute, in that order.
    std::vector<uint16_t> sprite(uint32_t n) const {
        const uint32_t e = SPRITE_LIST + 16 * n;
        return {hm.ram16(e), hm.ram16(e + 2), hm.ram16(e + 4), hm.ram16(e + 6), hm.ram16(e + 8)};
    }
    // Uses the cursor as it stands, so a test sets DEV_TIMELINE_CURSOR first and then calls this.
    RowResult run() {
        native_regs_t in = entry_regs();
        in.a[0] = obj;
        return call_row(DEV_INSPECTOR_STATE_MAIN, StackCall(), in);
    }
};

TEST_F(Inspector, ShowsTheEventMarksItsSpawnPointAndPreviewsItsKind) {
    const StackCall s;
    native_regs_t in = entry_regs();
    in.a[0] = obj;
    const RowResult r = call_row(DEV_INSPECTOR_STATE_MAIN, s, in);
    ASSERT_TRUE(r.done());

    EXPECT_EQ(text_at(cell(8, 1)), "X=00A0");
    EXPECT_EQ(text_at(cell(9, 1)), "Y=0050");
    EXPECT_EQ(attr_at(cell(8, 1)), 10);
    EXPECT_EQ(attr_at(cell(9, 3)), 14);
    struct Row {
        uint32_t row;
        const char* label;
        uint8_t label_attr;
        const char* value;
    } rows[] = {
        {3, "KND", 6, "05"}, {4, "NO", 6, "00A"}, {5, "TIME", 16, "1234"}, {6, "ITM", 6, "3C"}, {7, "END", 6, ""},
    };
    for (const Row& w : rows) {
        SCOPED_TRACE(w.label);
        EXPECT_EQ(text_at(cell(w.row, 1)), w.label);
        EXPECT_EQ(attr_at(cell(w.row, 1)), w.label_attr);
        EXPECT_EQ(text_at(cell(w.row, 6)), w.value);
        if (*w.value) {
            EXPECT_EQ(attr_at(cell(w.row, 6)), 14);
        }
    }
    // The time takes cells 6 to 9, cell 10 stays blank and the current timeline position starts at
    // cell 11. Without the blank, text_at would run both numbers together above.
    EXPECT_EQ(hm.ram16(cell(5, 10)), 0) << "one cell left empty";
    EXPECT_EQ(text_at(cell(5, 11)), "0567");
    EXPECT_EQ(text_at(cell(10, 2)), "ABC");
    EXPECT_EQ(attr_at(cell(10, 2)), 20);

    // Two marks around (160, 80), the second one on and in colour 3, then
    // the kind's frame with its attribute and zoom at (8, 80).
    EXPECT_EQ(sprite(0), (std::vector<uint16_t>{0x0777, 0x0A0A, 152, 72, 0x0020}));
    // The event's 0xA0, 0x50 is 160, 80. The first mark is drawn 8 less on both axes and this one
    // a pixel further right and down. The first takes attribute 0x0020 from its frame data, not
    // the 0x0909 the object held in field 28; this one has 3.
    EXPECT_EQ(sprite(1), (std::vector<uint16_t>{0x0777, 0x0A0A, 153, 73, 0x0003}));
    EXPECT_EQ(sprite(2), (std::vector<uint16_t>{0x0888, 0x0304, 8, 80, 0x0102}));
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_LIST + 48);

    GameObj got;
    got.load(hm, obj);
    EXPECT_EQ(got.get<uint32_t>(0), 0x143AC4u);
    // The preview draws another frame through the same object, yet the object must end with the
    // mark's frame, attribute 3 and zoom 0x0A0A. Only the position stays at the preview's 8, 80.
    EXPECT_EQ(got.get<uint32_t>(16), MARK_FRAME);
    EXPECT_EQ(got.get<uint16_t>(28), 0x0003);
    EXPECT_EQ(got.get<uint16_t>(30), 0x0A0A);
    EXPECT_EQ(got.get<uint16_t>(20), 8);
    EXPECT_EQ(got.get<uint16_t>(24), 80);

    native_regs_t want = returned_regs(s, in);
    want.d[0] = 0x00080102;
    want.d[1] = (in.d[1] & 0xFFFF0000) | 0x0100;
    want.a[1] = event(10);
    EXPECT_TRUE(same_regs(r.regs, want));
    // The bytes below the entry stack pointer still hold the mark's zoom 0x0A0A, attribute 3 and
    // frame 0x05A4E8, the same values the object ends with. The return address 0x143BBE lies
    // nearest the entry.
    EXPECT_EQ(below_entry_a7(hm, s, 16),
              (std::vector<uint8_t>{0x00, 0x14, 0x48, 0x84, 0x0A, 0x0A, 0x00, 0x03, 0x00, 0x05, 0xA4, 0xE8, 0x00,
                                    0x14, 0x3B, 0xBE}));
}

// DIVU leaves its operand unchanged when the quotient does not fit 16 bits, and the row shows the
// low 12 bits of the result. A distance of 0x13 gives 2 remainder 3, shown as 002. A distance of
// -4 stays 0xFFFFFFFC, shown as FFC. 0x80008 / 8 would be 0x10001, so the distance stays and 008
// is shown, not 001.
TEST_F(Inspector, TheIndexRowDividesTheDistanceByEightAsDivuDoes) {
    struct Case {
        const char* what;
        uint32_t cursor;
        const char* shown;
    } cases[] = {
        {"event 10", event(10), "00A"},
        {"between events: the remainder goes to the high word", TL_RAM_EVENTS + 0x13, "002"},
        {"the first event", TL_RAM_EVENTS, "000"},
        {"below the table: DIVU overflows and keeps the distance", TL_RAM_EVENTS - 4, "FFC"},
        {"a quotient past 16 bits overflows too", TL_RAM_EVENTS + 0x80008, "008"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put32(DEV_TIMELINE_CURSOR, k.cursor);
        ASSERT_TRUE(run().done());
        EXPECT_EQ(text_at(cell(4, 6)), k.shown);
    }
}

TEST_F(Inspector, AnOversizedKindFrameOrUnterminatedNameDeclinesUntouched) {
    hm.poke_rom32(KIND_FRAME, 0x01000100);  // 256 x 256 cells
    EXPECT_TRUE(declined_clean(run()));
    hm.poke_rom32(KIND_FRAME, 0x00010001);
    // A good run with the frame restored shows that the second decline comes from the name alone.
    ASSERT_TRUE(run().done());
    hm.poke_rom_bytes(0x00703E + 12 * 5 + 8, std::vector<uint8_t>(5000, 'N'));
    EXPECT_TRUE(declined_clean(run()));
}

// ---- cursor and edit keys ---------------------------------------------------------------------

class Keys : public DevToolsTest {
protected:
    // The inputs are active low, so 0xFF means that no key is down or newly pressed.
    void SetUp() override {
        rom_string(0x144428, "HELP");
        rom_string(0x14443B, "KEYS!");
        hm.put8(RAM_P1_HELD, 0xFF);
        hm.put8(RAM_P1_PRESSED, 0xFF);
        hm.put8(RAM_P2_PRESSED, 0xFF);
        hm.put16(RAM_HOLD_REPEAT, 0);
    }
};

TEST_F(Keys, StepTheCursorAndInsertOrDeleteAtIt) {
    struct Case {
        const char* what;
        uint8_t held, p1_edges, p2_edges;
        uint32_t cursor, cursor_after;
        // The value adjust starts from 1 within 0 to 2: right gives 2, left gives 0 and no key
        // leaves 1. This is the low word of D1 on return, also where the cursor is stopped at an
        // end.
        uint16_t step;
        // After a delete A0 points to the marker's new place, otherwise to the cursor. Deleting
        // event 1 of three moves the marker from event 3 to event 2, and the old copy at event 3
        // stays behind it.
        uint32_t a0;
        std::vector<int> events;  // what each of events 0-4 holds afterwards: its old index, 9 new, -1 marker, -2 empty
    } cases[] = {
        {"right moves on", 0xF7, 0xFF, 0xFF, event(1), event(2), 2, event(2), {0, 1, 2, -1, -2}},
        {"right stops on the end marker", 0xF7, 0xFF, 0xFF, event(3), event(3), 2, event(3), {0, 1, 2, -1, -2}},
        {"left moves back", 0xFB, 0xFF, 0xFF, event(2), event(1), 0, event(1), {0, 1, 2, -1, -2}},
        {"left stops at the first event", 0xFB, 0xFF, 0xFF, event(0), event(0), 0, event(0), {0, 1, 2, -1, -2}},
        {"nothing held", 0xFF, 0xFF, 0xFF, event(1), event(1), 1, event(1), {0, 1, 2, -1, -2}},
        {"player 1 start inserts", 0xFF, 0x7F, 0xFF, event(1), event(1), 1, event(1), {0, 9, 1, 2, -1}},
        {"player 2 start deletes", 0xFF, 0xFF, 0x7F, event(1), event(1), 1, event(2), {0, 2, -1, -1, -2}},
        {"the cursor moves before the delete", 0xF7, 0xFF, 0x7F, event(1), event(2), 2, event(2), {0, 1, -1, -1, -2}},
        {"both starts: insert, then delete it", 0xFF, 0x7F, 0x7F, event(0), event(0), 1, event(3), {0, 1, 2, -1, -1}},
        {"held start is not a press", 0x7F, 0xFF, 0xFF, event(1), event(1), 1, event(1), {0, 1, 2, -1, -2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // table(3) writes only events 0 to 3, so a marker that an insert pushed to event 4 would
        // remain for the next case without this.
        for (uint32_t i = 0; i < 6; i++) put_event(i, 0, 0, 0, 0);
        table(3);
        hm.put8(RAM_P1_HELD, k.held);
        hm.put8(RAM_P1_PRESSED, k.p1_edges);
        hm.put8(RAM_P2_PRESSED, k.p2_edges);
        hm.put16(RAM_HOLD_REPEAT, 0);
        hm.put32(DEV_TIMELINE_CURSOR, k.cursor);
        const StackCall s;
        native_regs_t in = entry_regs();
        const RowResult r = call_row(KEYS, s, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(DEV_TIMELINE_CURSOR), k.cursor_after);
        // The value adjust's words as pushed: the held byte sign-extended,
        // value 1, minimum 0, maximum 2, step 1.
        EXPECT_EQ(below_entry_a7(hm, s, 10),
                  (std::vector<uint8_t>{uint8_t(k.held & 0x80 ? 0xFF : 0), k.held, 0, 1, 0, 0, 0, 2, 0, 1}));
        native_regs_t want = returned_regs(s, in);
        // The text address one past the second help line: it starts at column 4 and has five
        // characters, so it ends at column 9.
        want.d[0] = cell(26, 9);
        want.d[1] = (in.d[1] & 0xFFFF0000) | k.step;
        want.a[0] = k.a0;
        EXPECT_TRUE(same_regs(r.regs, want));
        // A new event takes the time of the event it pushes up: inserting at event 1 gives 0x101.
        // The starting cursor serves here because neither insert case holds a direction key.
        const uint16_t inserted_when = uint16_t(0x100 + (k.cursor - TL_RAM_EVENTS) / 8);
        for (uint32_t i = 0; i < k.events.size(); i++) {
            const int e = k.events[i];
            const std::vector<uint16_t> expect =
                e == -2    ? std::vector<uint16_t>{0, 0, 0, 0}
                : e == -1  ? std::vector<uint16_t>{0x7777, 0x1111, 0x2222, 0x80AA}
                : e == 9 ? std::vector<uint16_t>{inserted_when, 160, 128, 0}
                         : std::vector<uint16_t>{uint16_t(0x100 + e), uint16_t(0x200 + e), uint16_t(0x300 + e), uint16_t(0x100 + e)};
            EXPECT_EQ(words(i), expect) << "event " << i;
        }
    }
    EXPECT_EQ(text_at(cell(25, 4)), "HELP");
    EXPECT_EQ(text_at(cell(26, 4)), "KEYS!");
    EXPECT_EQ(attr_at(cell(26, 8)), 14);
}

// Both edits shift events up to the end marker, so without one they have no bound and the row must
// decline. Stepping the cursor only looks at the events beside it and still completes.
TEST_F(Keys, AnEditOnATableWithoutAnEndDeclinesUntouched) {
    for (uint32_t i = 0; i < 256; i++) put_event(i, uint16_t(i), 1, 2, 0x0102);
    hm.put32(DEV_TIMELINE_CURSOR, event(5));
    hm.put8(RAM_P1_HELD, 0xF7);
    EXPECT_TRUE(call_row(KEYS, StackCall()).done()) << "moving needs no end";
    // Right is still held during the edits below, so a decline must leave the cursor and the hold
    // count alone as well as the events.
    hm.put8(RAM_P1_PRESSED, 0x7F);
    EXPECT_TRUE(declined_clean(call_row(KEYS, StackCall())));
    hm.put8(RAM_P1_PRESSED, 0xFF);
    hm.put8(RAM_P2_PRESSED, 0x7F);
    EXPECT_TRUE(declined_clean(call_row(KEYS, StackCall())));
}

// ---- developer menu set-up ----------------------------------------------------------------------

TEST_F(DevToolsTest, MenuSetUpClearsTheTextAreaSetsTheStageAndMasksTheLinePriorities) {
    // Zone 6's banner: one glyph and a one-cell tile block.
    hm.poke_rom32(0x13D558 + 24, 0x0A1000);
    hm.poke_rom_bytes(0x0A1000, {0, 0, 0, 7});
    hm.poke_rom_bytes(0x10C00, {0, 1, 0, 3, 0x41, 0x20, 0x42, 0x43, 0x44, 0x45});
    for (uint16_t offset : {0, 48}) {
        SCOPED_TRACE(offset);
        // The offset is in bytes and shifts the run of 232 masked words. At 0 it covers words 0 to
        // 231, at 48 words 24 to 255.
        hm.put16(RAM_LINE_OFFSET, offset);
        // Word 1 starts as 0xC051. Offset 0 masks it to 0x0051, while offset 48 must leave it
        // alone because it lies before the run.
        for (uint32_t i = 0; i < 260; i++) hm.put16(0x627200 + 2 * i, uint16_t(0xC000 + 0x51 * i));
        hm.put16(cell(29, 39), 0x1234);
        hm.put16(cell(30, 0), 0x5678);
        hm.put16(RAM_ZONE, 6);
        hm.poke_rom8(0x13D600 + 6, 4);
        // A neighbouring entry with another value: an index one too low would set stage 9 where 4
        // is expected.
        hm.poke_rom8(0x13D600 + 5, 9);
        const StackCall s;
        native_regs_t in = entry_regs();
        const RowResult r = call_row(MENU, s, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, 0x1448C0u);
        EXPECT_EQ(r.regs.a[7], s.entry_a7());
        // One word past the last one masked: 0x627200 + 2 * 232 is 0x6273D0, moved on by the
        // offset.
        EXPECT_EQ(r.regs.a[0], 0x6273D0u + offset);
        EXPECT_EQ(uint16_t(r.regs.d[0]), 0xFFFF);
        // Index of the last word masked, 231 or 255, whose masked value is still in the low word
        // of D1.
        const uint32_t last = (0x627200 + offset + 2 * 231 - 0x627200) / 2;
        EXPECT_EQ(r.regs.d[1], (in.d[1] & 0xFFFF0000) | (uint16_t(0xC000 + 0x51 * last) & 0x3FFF));
        for (uint32_t i = 0; i < 260; i++) {
            const uint16_t was = uint16_t(0xC000 + 0x51 * i);
            const bool masked = i >= offset / 2u && i < offset / 2u + 232;
            ASSERT_EQ(hm.ram16(0x627200 + 2 * i), masked ? was & 0x3FFF : was) << i;
        }
        EXPECT_EQ(hm.ram16(cell(29, 39)), 0) << "the text area is cleared";
        EXPECT_EQ(hm.ram16(cell(30, 0)), 0x5678) << "below it stays";
        EXPECT_EQ(hm.ram16(RAM_STAGE), 4);
    }
}

}  // namespace

// The service menu and the confirmation pages through their rows, frame by
// frame as the service task runs them: the menu's entry and frames, the
// cursor, a page entered in the frame of the select press, the page's prompt
// and its answer, the return to the menu and the EEPROM work of the
// high-score page.
#include <algorithm>

#include "game/bosses/hand_coded_1/fn_19FFF0.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/input.h"
#include "game/core/settings.h"
#include "game/service/seg_1A095E.h"
#include "game/service/seg_1A1A26.h"
#include "game/service/service_page.h"
#include "native/vq_native_state.h"
#include "service_fixture.h"

namespace {

using namespace service_test;

// Active low.
constexpr uint8_t NONE = 0xFF, NEXT = 0xFD, PREV = 0xFE, SELECT = 0xEF, RAISE = 0xF7, LOWER = 0xFB;
constexpr uint32_t TASK_STACK = 0x41E800;
constexpr uint32_t ITEMS = 4;
const char* const ITEM_TEXT[ITEMS] = {"  RESET SCORES", "  SETTINGS", "  EXIT", "  GRID"};
// The last names a routine in no segment range.
constexpr uint32_t ITEM_PAGE[ITEMS] = {0x1A095E, 0x1A1856, 0x1A1944, 0x1A0000};
constexpr uint32_t PROMPT_CELL = cell(15, 14), SECOND_CELL = cell(15, 24);

uint32_t item_cell(uint32_t i) { return cell(6 + 2 * i, 11); }

class Service : public ServiceTest {
protected:
    void SetUp() override {
        rom_formatter_tables();
        rom_string(0x1A247E, "SERVICE MENU");
        rom_string(0x1A24C0, ">");
        rom_string(0x1A2470, "KR");
        rom_string(0x1A2491, "%s %d.%d %s");
        hm.poke_rom_bytes(0x1A1C34, {1, 7});
        hm.poke_rom16(0x1FFFFE, 1);
        rom_string(0x1A1C68, "JP");
        rom_string(0x1A1C6C, "EU");
        rom_string(0x1A24A2, "%d %d %d %d %d");
        const int16_t words[5] = {1, -2, 3, 4, 5};
        for (uint32_t i = 0; i < 5; i++) hm.poke_rom16(0x1A24C2 + 2 * i, uint16_t(words[i]));
        for (uint32_t i = 0; i < ITEMS; i++) {
            hm.poke_rom32(HUB_MENU + HUB_ENTRY_BYTES * i, ITEM_PAGE[i]);
            rom_string(HUB_MENU + HUB_ENTRY_BYTES * i + 4, ITEM_TEXT[i]);
        }
        rom_string(0x1A2136, "RESET SCORES?");
        rom_string(0x1A233E, "SAVE SETTINGS?");
        rom_string(0x1A20C7, "EXIT");
        rom_string(0x1A20DF, "SURE?");
        rom_string(0x1A20ED, "CHOOSE");
        rom_string(0x1A20FA, "NO");
        rom_string(0x1A20FE, "YES");
        for (uint32_t table : {0x1A09F0u, 0x1A18E2u, 0x1A19D0u}) {
            hm.poke_rom16(table, 4);
            hm.poke_rom16(table + 2, 20);
        }
        // The built-in font: each long names its index.
        rom_longs(hm, 0x1120A, 2048, [](uint32_t i) { return i << 16 | (0x8000 + i); });
        hm.put8(RAM_P1_PRESSED, NONE);
        hm.put8(RAM_P1_HELD, NONE);
    }

    // Runs the row at pc (a resume point) with the task's registers, the
    // player's input bytes set as given.
    RowResult resume(native_regs_t regs, uint32_t pc, uint8_t edges = NONE, uint8_t held = NONE) {
        hm.put8(RAM_P1_PRESSED, edges);
        hm.put8(RAM_P1_HELD, held);
        regs.pc = pc;
        return call_row(pc, regs);
    }
    // The menu's entry, run as the service task starts.
    native_regs_t entered() {
        native_regs_t in = entry_regs();
        in.a[7] = TASK_STACK;
        const RowResult r = resume(in, SERVICE_TASK);
        EXPECT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, HUB_WAIT);
        return r.regs;
    }
    // Menu frames that move the cursor to item n (from 0).
    native_regs_t at_item(uint32_t n) {
        native_regs_t r = entered();
        for (uint32_t i = 0; i < n; i++) r = resume(r, HUB_FRAME, NEXT).regs;
        EXPECT_EQ(r.d[3], n);
        return r;
    }
};

TEST_F(Service, MenuEntryCountsTheItemsAndKeepsItsRegistersOnTheStack) {
    hm.put16(cell(10, 10), 0x4141);
    native_regs_t in = entry_regs();
    in.a[7] = TASK_STACK;
    const RowResult r = resume(in, SERVICE_TASK);
    ASSERT_TRUE(r.done());
    native_regs_t want = in;
    want.pc = HUB_WAIT;
    want.a[7] = TASK_STACK - 32;
    want.d[2] = 0;
    want.d[3] = 0;
    want.d[4] = ITEMS;
    want.d[5] = HUB_MENU;
    want.d[6] = RAM_P1_PRESSED;
    want.a[2] = GFX_TEXT_RAM;
    want.a[3] = 0x1A24C2;
    want.a[4] = 0x005666;
    want.a[0] = HUB_MENU;
    want.d[0] = 36 * ITEMS;
    EXPECT_TRUE(same_regs(r.regs, want));
    const uint32_t saved[8] = {in.d[2], in.d[3], in.d[4], in.d[5], in.d[6], in.a[2], in.a[3], in.a[4]};
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(hm.ram32(TASK_STACK - 32 + 4 * i), saved[i]) << i;
    EXPECT_EQ(hm.ram16(cell(10, 10)), 0) << "all layers cleared";
}

TEST_F(Service, AMenuTableWithoutItsEndIsLeftToThe68kCode) {
    for (uint32_t i = 0; i < 258; i++) hm.poke_rom32(HUB_MENU + HUB_ENTRY_BYTES * i, 0x1A1944);
    hm.poke_rom32(HUB_MENU + HUB_ENTRY_BYTES * 256, 0);
    native_regs_t in = entry_regs();
    in.a[7] = TASK_STACK;
    const RowResult most = resume(in, SERVICE_TASK);
    ASSERT_TRUE(most.done()) << "256 items are a menu";
    EXPECT_EQ(most.regs.d[4], 256u);
    hm.poke_rom32(HUB_MENU + HUB_ENTRY_BYTES * 256, 0x1A1944);
    hm.poke_rom32(HUB_MENU + HUB_ENTRY_BYTES * 257, 0);
    EXPECT_TRUE(declined_clean(resume(in, SERVICE_TASK)));
}

TEST_F(Service, MenuFrameDrawsTheHeaderAndTheItemsWithTheCursorOnOne) {
    const native_regs_t in = at_item(1);
    const RowResult r = resume(in, HUB_FRAME);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, HUB_WAIT);
    EXPECT_EQ(r.regs.a[7], in.a[7]) << "every call's arguments popped";
    EXPECT_EQ(text_at(cell(3, 11)), "SERVICE MENU");
    EXPECT_EQ(attr_at(cell(3, 11)), 20);
    EXPECT_EQ(text_at(cell(26, 8)), "KR 1.7 EU");
    EXPECT_EQ(text_at(cell(28, 12)), "1 -2 3 4 5");
    EXPECT_EQ(attr_at(cell(28, 12)), 14);
    for (uint32_t i = 0; i < ITEMS; i++) {
        SCOPED_TRACE(i);
        std::string want = ITEM_TEXT[i];
        if (i == 1) want[0] = '>';
        EXPECT_EQ(text_at(item_cell(i)), want);
        EXPECT_EQ(attr_at(item_cell(i)), 14) << "the mark and the other items in colour 7";
        EXPECT_EQ(attr_at(item_cell(i) + 2), i == 1 ? 16 : 14) << "the chosen item in colour 8";
    }
    EXPECT_EQ(hm.ram8(item_cell(ITEMS) + 1), 0) << "nothing below the last item";
    EXPECT_EQ(r.regs.d[2], ITEMS);
    EXPECT_EQ(r.regs.d[0] & 0xFF, 0x10u) << "the select bit tested";
    for (uint32_t k : {4u, 5u, 6u, 7u}) EXPECT_EQ(r.regs.d[k], in.d[k]) << k;
    for (uint32_t k : {2u, 3u, 4u}) EXPECT_EQ(r.regs.a[k], in.a[k]) << k;
    // The version bytes are signed.
    hm.poke_rom8(0x1A1C34, 0xFE);
    ASSERT_TRUE(resume(in, HUB_FRAME).done());
    EXPECT_EQ(text_at(cell(26, 8)), "KR -2.7 EU");
    hm.poke_rom8(0x1A1C35, 0x85);
    ASSERT_TRUE(resume(in, HUB_FRAME).done());
    EXPECT_EQ(text_at(cell(26, 8)), "KR -2.-123 EU");
    // So is the region word that picks the name.
    rom_string(0x1A1C64, "US");
    hm.poke_rom16(0x1FFFFE, 0xFFFF);
    ASSERT_TRUE(resume(in, HUB_FRAME).done());
    EXPECT_EQ(text_at(cell(26, 8)), "KR -2.-123 US");
}

TEST_F(Service, CursorWrapsAtBothEndsAndBothButtonsCancel) {
    struct Case {
        uint32_t from;
        uint8_t edges;
        uint32_t to;
    } cases[] = {
        {0, NEXT, 1}, {3, NEXT, 0}, {0, PREV, 3}, {1, PREV, 0}, {2, PREV, 1}, {2, NEXT & PREV, 2}, {3, NEXT & PREV, 3}, {1, NONE, 1},
    };
    const native_regs_t base = entered();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.from) + " " + hex(k.edges));
        native_regs_t in = base;
        in.d[3] = k.from;
        const RowResult r = resume(in, HUB_FRAME, k.edges);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[3], k.to);
        EXPECT_EQ(hm.ram8(item_cell(k.to) + 1), '>');
        // The last item's call lies below A7: the mark's when the cursor is on it.
        const bool marked = k.to == ITEMS - 1;
        EXPECT_EQ(hm.ram32(r.regs.a[7] - 14), marked ? 0x1A1B1Cu : 0x1A1B58u);
        EXPECT_EQ(hm.ram32(r.regs.a[7] - 10),
                  marked ? 0x1A24C0u : HUB_MENU + HUB_ENTRY_BYTES * (ITEMS - 1) + 4);
    }
}

// Select on the exit item: the page starts in the same call, draws its
// screen over the cleared menu and waits; its frame holds the menu's return.
TEST_F(Service, SelectEntersThePageInTheSameCall) {
    hm.poke_rom32(HUB_MENU + 2 * HUB_ENTRY_BYTES, 0xA51A1944);  // only the low 24 bits name the page
    const native_regs_t in = at_item(2);
    const RowResult r = resume(in, HUB_FRAME, SELECT);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, EXIT_CONFIRM_WAIT);
    EXPECT_EQ(text_at(cell(1, 18)), "EXIT");
    EXPECT_EQ(attr_at(cell(1, 18)), 20);
    EXPECT_EQ(text_at(cell(8, 14)), "SURE?");
    EXPECT_EQ(attr_at(cell(8, 14)), 14) << "the caption in colour 7";
    EXPECT_EQ(hm.ram8(item_cell(0) + 1), 0) << "the menu was cleared";
    EXPECT_EQ(hm.ram8(cell(3, 11) + 1), 0);
    const uint32_t a7 = r.regs.a[7];
    EXPECT_EQ(a7, in.a[7] - 8 - 16);
    EXPECT_EQ(hm.ram32(a7), ITEMS) << "D2, the menu's row counter";
    EXPECT_EQ(hm.ram32(a7 + 4), 2u) << "D3, its cursor";
    EXPECT_EQ(hm.ram32(a7 + 8), GFX_TEXT_RAM);
    EXPECT_EQ(hm.ram32(a7 + 12), 0x1A24C2u);
    EXPECT_EQ(hm.ram32(a7 + 16), SVC_PAGE_RETURN);
    EXPECT_EQ(hm.ram32(a7 + 20), HUB_MENU + 2 * HUB_ENTRY_BYTES) << "the chosen entry";
    EXPECT_EQ(r.regs.d[2], 0u);
    EXPECT_EQ(r.regs.d[3], 0u);
    EXPECT_EQ(r.regs.a[2], 0x005666u);
    EXPECT_EQ(r.regs.a[3], GFX_TEXT_RAM);
}

// A ROM text that never ends: the menu frame or the page's prompt is left
// to the 68k code.
TEST_F(Service, TextsWithoutTheirEndDecline) {
    const native_regs_t menu = at_item(2);
    const native_regs_t page = resume(menu, HUB_FRAME, SELECT).regs;
    const std::vector<uint8_t> endless(5000, 'a');
    hm.poke_rom_bytes(0x1A2491, endless);  // the first information line's format
    EXPECT_TRUE(declined_clean(resume(menu, HUB_FRAME)));
    // Put back what the endless run covered.
    rom_string(0x1A2491, "%s %d.%d %s");
    rom_string(0x1A24C0, ">");
    ASSERT_TRUE(resume(menu, HUB_FRAME).done());
    // The second line's format without its end (it runs over the mark, so
    // the cursor is put past the items, where no mark is drawn).
    native_regs_t no_cursor = menu;
    no_cursor.d[3] = ITEMS;
    hm.poke_rom_bytes(0x1A24A2, endless);
    EXPECT_TRUE(declined_clean(resume(no_cursor, HUB_FRAME)));
    rom_string(0x1A24A2, "%d %d %d %d %d");
    rom_string(0x1A24C0, ">");
    // The items of a copy of the menu far from the header's texts (D5 names
    // the menu): an item without its end, then the chosen one (2).
    constexpr uint32_t COPY = 0x0A0000;
    native_regs_t copy = menu;
    copy.d[5] = COPY;
    for (const uint32_t item : {0u, 2u}) {
        SCOPED_TRACE(item);
        for (uint32_t i = 0; i < ITEMS; i++) {
            hm.poke_rom32(COPY + HUB_ENTRY_BYTES * i, ITEM_PAGE[i]);
            rom_string(COPY + HUB_ENTRY_BYTES * i + 4, ITEM_TEXT[i]);
        }
        ASSERT_TRUE(resume(copy, HUB_FRAME).done());
        hm.poke_rom_bytes(COPY + HUB_ENTRY_BYTES * item + 4, endless);
        EXPECT_TRUE(declined_clean(resume(copy, HUB_FRAME)));
    }
    hm.poke_rom_bytes(0x1A20FA, endless);  // the first answer's text
    EXPECT_TRUE(declined_clean(resume(page, EXIT_CONFIRM_FRAME)));
}

TEST_F(Service, SelectOnAPageWithoutATranslationDeclines) {
    const native_regs_t in = at_item(3);
    EXPECT_TRUE(declined_clean(resume(in, HUB_FRAME, SELECT)));
    // An address inside a translated routine's range that is none of its
    // resume points is not known to it either.
    for (uint32_t start : {0x19F504u, 0x19F708u, 0x1A00E6u, 0x1A043Cu, 0x1A0942u, 0x1A095Eu, 0x1A0A52u, 0x1A1282u,
                           0x1A1856u, 0x1A1944u, 0x1A1A26u}) {
        SCOPED_TRACE(hex(start));
        hm.poke_rom32(HUB_MENU + 3 * HUB_ENTRY_BYTES, start + 2);
        EXPECT_TRUE(declined_clean(resume(in, HUB_FRAME, SELECT)));
    }
}

// Menu, exit page, the second answer, back in the menu: the page leaves in
// the frame of the press and the menu's font upload and wait follow in the
// same call, with every register of the menu back.
TEST_F(Service, ExitPageSecondAnswerReturnsToTheMenu) {
    const native_regs_t menu = at_item(2);
    native_regs_t r = resume(menu, HUB_FRAME, SELECT).regs;
    hm.put16(RAM_HOLD_REPEAT, 0);
    const RowResult raised = resume(r, EXIT_CONFIRM_FRAME, NONE, RAISE);
    ASSERT_TRUE(raised.done());
    EXPECT_EQ(raised.regs.pc, EXIT_CONFIRM_WAIT);
    EXPECT_EQ(raised.regs.d[2], 1u);
    EXPECT_EQ(text_at(SECOND_CELL), "YES");
    EXPECT_EQ(attr_at(SECOND_CELL), 16);
    EXPECT_EQ(attr_at(PROMPT_CELL), 14) << "the caption line only";

    // Raise on the second answer keeps it; then select confirms it.
    hm.put16(RAM_HOLD_REPEAT, 0);
    r = resume(raised.regs, EXIT_CONFIRM_FRAME, NONE, RAISE).regs;
    EXPECT_EQ(r.d[2], 1u);
    const RowResult left = resume(r, EXIT_CONFIRM_FRAME, SELECT, NONE);
    ASSERT_TRUE(left.done());
    EXPECT_EQ(left.regs.pc, HUB_WAIT);
    EXPECT_EQ(left.regs.a[7], menu.a[7]) << "the stack as the menu left it";
    EXPECT_EQ(hm.ram32(left.regs.a[7] - 8), 0x1A1BA0u) << "the font upload's return, below the popped entry";
    for (uint32_t k : {2u, 3u, 4u, 5u, 6u}) EXPECT_EQ(left.regs.d[k], k == 2 ? ITEMS : menu.d[k]) << "D" << k;
    for (uint32_t k : {2u, 3u, 4u}) EXPECT_EQ(left.regs.a[k], menu.a[k]) << "A" << k;
    EXPECT_EQ(hm.ram8(cell(1, 18) + 1), 0) << "the page cleared the layers";
    for (uint32_t i = 0; i < 2048; i += 511) EXPECT_EQ(hm.ram32(GFX_CHAR_RAM + 4 * i), (0x8000 + i) << 16 | i) << i;

    // The next menu frame draws the menu again.
    const RowResult again = resume(left.regs, HUB_FRAME);
    ASSERT_TRUE(again.done());
    EXPECT_EQ(text_at(item_cell(2)), "> EXIT");
}

// The settings page's second answer reloads the settings from the EEPROM,
// dropping unsaved edits, and returns to the menu.
TEST_F(Service, SettingsPageSecondAnswerReloadsAndReturns) {
    for (uint32_t n = 0; n < EEP_WORDS; n++) hm.m->eeprom.words[n] = uint16_t(0x2200 + n);
    // Unlike the high-score page, this one does not reload at entry.
    hm.put16(RAM_SETTINGS + 10, 0x1111);
    const RowResult entered = resume(at_item(1), HUB_FRAME, SELECT);
    ASSERT_TRUE(entered.done());
    EXPECT_EQ(hm.ram16(RAM_SETTINGS + 10), 0x1111);
    EXPECT_TRUE(entered.mmio_at(HW_IO_PORT13).empty());
    native_regs_t r = entered.regs;
    hm.put16(RAM_HOLD_REPEAT, 0);
    r = resume(r, SETTINGS_CONFIRM_FRAME, NONE, RAISE).regs;
    hm.put16(RAM_SETTINGS + 10, 0x1111);
    const RowResult done = resume(r, SETTINGS_CONFIRM_FRAME, SELECT);
    ASSERT_TRUE(done.done());
    EXPECT_EQ(done.regs.pc, HUB_WAIT);
    EXPECT_EQ(hm.ram16(RAM_SETTINGS + 10), 0x2205);
    EXPECT_EQ(hm.ram32(r.a[7] - 4), 0x1A1934u) << "the reload's return";
    EXPECT_EQ(hm.ram32(r.a[7] - 8), 0x005666u) << "the page's A2, kept by the reload";
}

TEST_F(Service, FirstAnswerOfTheSettingsAndExitPagesIsThe68kCodes) {
    for (uint32_t item : {1u, 2u}) {
        SCOPED_TRACE(item);
        const native_regs_t menu = at_item(item);
        const RowResult page = resume(menu, HUB_FRAME, SELECT);
        ASSERT_TRUE(page.done());
        const uint32_t frame = item == 1 ? SETTINGS_CONFIRM_FRAME : EXIT_CONFIRM_FRAME;
        EXPECT_EQ(hm.ram32(page.regs.a[7] - 24), item == 1 ? 0x1A1890u : 0x1A197Eu) << "the caption call's return";
        // Pressed in the first prompt frame, without moving: the first answer.
        EXPECT_TRUE(declined_clean(resume(page.regs, frame, SELECT)));
    }
}

// Each page's prompt: the preselected first answer highlighted, its table's
// words choosing the highlight, and what a frame without a press leaves.
TEST_F(Service, PromptHighlightsTheAnswerThroughThePagesTable) {
    struct Page {
        uint32_t item, wait, frame, table;
        const char* title;
        uint32_t title_cell;
        uint32_t highlight_return, line_return;
    } pages[] = {
        {0, HISCORE_RESET_WAIT, HISCORE_RESET_FRAME, 0x1A09F0, "RESET SCORES?", cell(1, 13), 0x1A0A14, 0x1A09DA},
        {1, SETTINGS_CONFIRM_WAIT, SETTINGS_CONFIRM_FRAME, 0x1A18E2, "SAVE SETTINGS?", cell(1, 13), 0x1A1906, 0x1A18CC},
        {2, EXIT_CONFIRM_WAIT, EXIT_CONFIRM_FRAME, 0x1A19D0, "EXIT", cell(1, 18), 0x1A19F4, 0x1A19BA},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.title);
        const RowResult page = resume(at_item(p.item), HUB_FRAME, SELECT);
        ASSERT_TRUE(page.done());
        EXPECT_EQ(page.regs.pc, p.wait);
        EXPECT_EQ(text_at(p.title_cell), p.title);
        hm.put16(RAM_HOLD_REPEAT, 0);
        // Lower on the first answer keeps it.
        const RowResult r = resume(page.regs, p.frame, NONE, LOWER);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, p.wait);
        EXPECT_EQ(text_at(PROMPT_CELL), "NOOOSE") << "the first answer over the line";
        EXPECT_EQ(attr_at(PROMPT_CELL), 16);
        EXPECT_EQ(attr_at(PROMPT_CELL + 4), 14);
        native_regs_t want = page.regs;
        want.pc = p.wait;
        want.d[0] = ((PROMPT_CELL + 4) & 0xFFFFFF00) | 0x10;
        want.d[1] = page.regs.d[1] & 0xFFFF0000;
        want.a[0] = RAM_HOLD_REPEAT;
        EXPECT_TRUE(same_regs(r.regs, want));
        // The highlight was the frame's last call: its arguments and return lie just below A7.
        EXPECT_EQ(hm.ram32(r.regs.a[7] - 14), p.highlight_return);
        EXPECT_EQ(hm.ram32(r.regs.a[7] - 10), 0x1A20FAu);
        EXPECT_EQ(hm.ram32(r.regs.a[7] - 6), PROMPT_CELL);
        EXPECT_EQ(hm.ram16(r.regs.a[7] - 2), 8);
        // Only the confirm flag's low byte counts.
        native_regs_t high_bytes = page.regs;
        high_bytes.d[3] = 0xFFFFFF00;
        const RowResult waits = resume(high_bytes, p.frame);
        ASSERT_TRUE(waits.done());
        EXPECT_EQ(waits.regs.pc, p.wait);
        EXPECT_EQ(waits.regs.d[3], 0xFFFFFF00u);

        // Words the other way round swap the highlights.
        hm.poke_rom16(p.table, 20);
        hm.poke_rom16(p.table + 2, 4);
        hm.put_bytes(cell(15, 0), std::vector<uint8_t>(128, 0));
        resume(page.regs, p.frame);
        EXPECT_EQ(text_at(SECOND_CELL), "YES");
        EXPECT_EQ(text_at(PROMPT_CELL), "CHOOSE");
        // A word that is neither case draws nothing over the line.
        hm.poke_rom16(p.table, 7);
        hm.put_bytes(cell(15, 0), std::vector<uint8_t>(128, 0));
        const RowResult plain = resume(page.regs, p.frame);
        ASSERT_TRUE(plain.done());
        EXPECT_EQ(text_at(PROMPT_CELL), "CHOOSE");
        EXPECT_EQ(attr_at(PROMPT_CELL), 14);
        EXPECT_EQ(plain.regs.a[7], page.regs.a[7]);
        EXPECT_EQ(plain.regs.d[0], 0xFFFF0010u) << "k - 1, its low word the table's word 7, then the select bit";
        EXPECT_EQ(hm.ram32(plain.regs.a[7] - 14), p.line_return) << "no highlight call over the line's return";
        hm.poke_rom16(p.table, 4);
        hm.poke_rom16(p.table + 2, 20);
    }
}

// The exit page with a table word that is neither case: only the caption
// line shows for the second answer, and the answer still works.
TEST_F(Service, AnUnknownHighlightWordStillLetsTheAnswerWork) {
    hm.poke_rom16(0x1A19D2, 7);
    native_regs_t r = resume(at_item(2), HUB_FRAME, SELECT).regs;
    hm.put16(RAM_HOLD_REPEAT, 0);
    r = resume(r, EXIT_CONFIRM_FRAME, NONE, RAISE).regs;
    EXPECT_EQ(r.d[2], 1u);
    EXPECT_EQ(hm.ram8(SECOND_CELL + 1), 0);
    // No highlight call came after the caption line's: its return stays below the page.
    EXPECT_EQ(hm.ram32(r.a[7] - 14), 0x1A19BAu);
    const RowResult left = resume(r, EXIT_CONFIRM_FRAME, SELECT);
    ASSERT_TRUE(left.done());
    EXPECT_EQ(left.regs.pc, HUB_WAIT);
    // The settings page the same way, through its own table.
    hm.poke_rom16(0x1A18E4, 7);
    r = resume(at_item(1), HUB_FRAME, SELECT).regs;
    hm.put16(RAM_HOLD_REPEAT, 0);
    r = resume(r, SETTINGS_CONFIRM_FRAME, NONE, RAISE).regs;
    EXPECT_EQ(r.d[2], 1u);
    EXPECT_EQ(hm.ram32(r.a[7] - 14), 0x1A18CCu);
}

class HiscorePage : public Service {
protected:
    uint16_t& chip(uint32_t n) { return hm.m->eeprom.words[n]; }
    void SetUp() override {
        Service::SetUp();
        for (uint32_t n = 0; n < EEP_WORDS; n++) chip(n) = uint16_t(0x4000 + 0x0101 * n);
        for (uint32_t i = 0; i < HISCORE_ENTRY_BYTES; i++) hm.poke_rom8(ROM_HISCORE_DEFAULTS + i, uint8_t(0x80 + i));
    }
    bool image_is_chip() {
        for (uint32_t n = 0; n < EEP_WORDS; n++)
            if (hm.ram16(RAM_SETTINGS + 2 * n) != chip(n)) return false;
        return true;
    }
};

TEST_F(HiscorePage, EntryReloadsTheSettingsFromTheEeprom) {
    const RowResult r = resume(at_item(0), HUB_FRAME, SELECT);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, HISCORE_RESET_WAIT);
    EXPECT_TRUE(image_is_chip());
    EXPECT_FALSE(r.mmio_at(HW_IO_PORT13).empty());
    EXPECT_EQ(text_at(cell(1, 13)), "RESET SCORES?");
    EXPECT_EQ(text_at(cell(8, 14)), "SURE?");
    EXPECT_EQ(hm.ram32(r.regs.a[7] + 16), SVC_PAGE_RETURN);
    EXPECT_EQ(hm.ram32(r.regs.a[7] - 24), 0x1A099Eu) << "the caption call's return, popped with the title's";
    // Entered through its own row as well.
    native_regs_t direct = r.regs;
    direct.a[7] += 16;
    const RowResult own = resume(direct, HISCORE_RESET_ENTRY);
    ASSERT_TRUE(own.done());
    EXPECT_EQ(own.regs.pc, HISCORE_RESET_WAIT);
    EXPECT_EQ(own.regs.a[7], r.regs.a[7]);
}

TEST_F(HiscorePage, FirstAnswerWritesTheDefaultHighScoresAndReturns) {
    native_regs_t r = resume(at_item(0), HUB_FRAME, SELECT).regs;
    const RowResult done = resume(r, HISCORE_RESET_FRAME, SELECT);
    ASSERT_TRUE(done.done());
    EXPECT_EQ(done.regs.pc, HUB_WAIT);
    EXPECT_EQ(hm.ram32(r.a[7] - 4), 0x1A0A36u) << "the defaults call's return";
    for (uint32_t i = 0; i < HISCORE_ENTRY_BYTES; i += 2)
        EXPECT_EQ(chip(16 + i / 2), uint16_t((0x80 + i) << 8 | (0x81 + i))) << i;
    EXPECT_TRUE(image_is_chip());
    uint16_t sum = 0;
    for (uint32_t n = 16; n < 64; n++) sum = uint16_t(sum + chip(n));
    EXPECT_EQ(sum, 0) << "the high-score block sums to 0";
}

TEST_F(HiscorePage, SecondAnswerReloadsAgainWithoutWriting) {
    native_regs_t r = resume(at_item(0), HUB_FRAME, SELECT).regs;
    hm.put16(RAM_HOLD_REPEAT, 0);
    r = resume(r, HISCORE_RESET_FRAME, NONE, RAISE).regs;
    hm.put16(RAM_SETTINGS, 0x1111);  // an edit left unsaved
    const RowResult done = resume(r, HISCORE_RESET_FRAME, SELECT);
    ASSERT_TRUE(done.done());
    EXPECT_EQ(done.regs.pc, HUB_WAIT);
    EXPECT_TRUE(image_is_chip());
    EXPECT_EQ(chip(16), 0x4000 + 0x0101 * 16) << "nothing written";
    EXPECT_EQ(hm.ram32(r.a[7] - 4), 0x1A0A42u) << "the reload's return";
    // The choice in D2 goes with the page's frame: the menu gets its own D2 back.
    const uint32_t menu_d2 = hm.ram32(r.a[7]);
    ASSERT_GT(menu_d2, 1u);
    EXPECT_EQ(done.regs.d[2], menu_d2);
}

TEST_F(HiscorePage, DeclinesBeforeTheEepromWhenItCannotAnswerOrTheWriteFails) {
    const native_regs_t menu = at_item(0);
    // A verified run holds the ports back: the chip cannot answer.
    tq_ns.suppress_mmio = 1;
    EXPECT_TRUE(declined_clean(resume(menu, HUB_FRAME, SELECT)));
    tq_ns.suppress_mmio = 0;

    native_regs_t page = resume(menu, HUB_FRAME, SELECT).regs;
    // A frame that would return anywhere but the menu does not reach the chip.
    hm.put32(page.a[7] + 16, 0x1A0000);
    EXPECT_TRUE(declined_clean(resume(page, HISCORE_RESET_FRAME, SELECT)));
    hm.put32(page.a[7] + 16, SVC_PAGE_RETURN);

    // A word that does not read back: the write fails and the page declines.
    mmio_seam = [&](uint32_t, uint8_t) {
        if (chip(16) == 0x8081) chip(16) = 0x8080;
    };
    EXPECT_TRUE(resume(page, HISCORE_RESET_FRAME, SELECT).declined());

    // A title without its end is found before the entry's reload reaches the
    // chip (entered through the page's own row: the menu's texts lie behind it).
    mmio_seam = nullptr;
    native_regs_t direct = page;
    direct.a[7] += 16;
    hm.poke_rom_bytes(0x1A2136, std::vector<uint8_t>(5000, 'a'));
    EXPECT_TRUE(declined_clean(resume(direct, HISCORE_RESET_ENTRY)));
}

// The fifteen rows of the service routines, menu and confirmation pages,
// counted under the service mode's subsystem.
TEST_F(Service, RowsSitInTheProgramTableUnderTheServiceSubsystem) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    const uint32_t rows[] = {0x19F4A6, 0x19F684, 0x19F6C6, 0x1A006C, 0x1A0086, 0x1A095E, 0x1A09AC, 0x1A1856,
                             0x1A189E, 0x1A1944, 0x1A198C, 0x1A1A26, 0x1A1A6E, 0x1A1B9A, 0x1A1BA6};
    for (uint32_t addr : rows) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 13u) << hex(addr);
    }
}

TEST_F(Service, SaveSequenceChecksumsBothBlocksAndWritesTheImage) {
    for (uint32_t n = 0; n < EEP_WORDS; n++) hm.m->eeprom.words[n] = 0;
    for (uint32_t i = 0; i < 128; i++) hm.put8(RAM_SETTINGS + i, uint8_t(i * 3 + 1));
    native_regs_t r = entry_regs();
    r.a[7] = TASK_STACK;
    const uint32_t a2 = r.a[2];
    int result = 0;
    const RowResult saved = capture([&] { result = svc_save_settings(&ctx, &r, 0x1A0CCC); });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(saved.mmio_at(HW_IO_LATCH1).empty());
    EXPECT_TRUE(saved.mmio_at(HW_IO_LATCH5).empty());
    EXPECT_EQ(r.a[7], TASK_STACK);
    EXPECT_EQ(r.a[2], a2);
    EXPECT_EQ(r.d[0], 0u);
    EXPECT_EQ(hm.ram32(TASK_STACK - 4), 0x1A0CCCu);
    EXPECT_EQ(hm.ram32(TASK_STACK - 8), a2);
    // Each call's arguments stay until the end, so the next pushes cover the
    // return addresses of the two checksum calls.
    const uint32_t pushed[] = {32, RAM_SETTINGS, 96, RAM_HISCORE_IMAGE, RAM_SETTINGS, 0x004E14};
    for (uint32_t i = 0; i < std::size(pushed); i++) EXPECT_EQ(hm.ram32(TASK_STACK - 12 - 4 * i), pushed[i]) << i;
    uint16_t settings = 0, scores = 0;
    for (uint32_t n = 0; n < 16; n++) settings = uint16_t(settings + hm.ram16(RAM_SETTINGS + 2 * n));
    for (uint32_t n = 16; n < 64; n++) scores = uint16_t(scores + hm.ram16(RAM_SETTINGS + 2 * n));
    EXPECT_EQ(settings, 0);
    EXPECT_EQ(scores, 0);
    for (uint32_t n = 0; n < EEP_WORDS; n++) EXPECT_EQ(hm.m->eeprom.words[n], hm.ram16(RAM_SETTINGS + 2 * n)) << n;

    // A stuck bit: the write fails, and so does the sequence.
    mmio_seam = [&](uint32_t, uint8_t) {
        if (hm.m->eeprom.words[3] == hm.ram16(RAM_SETTINGS + 6)) hm.m->eeprom.words[3] ^= 1;
    };
    hm.put8(RAM_SETTINGS + 6, uint8_t(hm.ram8(RAM_SETTINGS + 6) + 1));
    r.a[7] = TASK_STACK;
    const RowResult failed = capture([&] { result = svc_save_settings(&ctx, &r, 0x1A0CCC); });
    EXPECT_EQ(result, -1);
    // What the failure path clears on the board stays cleared through the decline.
    EXPECT_EQ(failed.mmio_at(HW_IO_LATCH1), std::vector<uint8_t>{0});
    EXPECT_EQ(failed.mmio_at(HW_IO_LATCH5), std::vector<uint8_t>{0});
}

}  // namespace

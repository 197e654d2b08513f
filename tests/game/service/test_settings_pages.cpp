// The operator settings pages from the menu's select to the return: the
// fields each row shows and edits in the EEPROM image, the region-2 coin
// rows and their runaway cursor, the level rows' bars and numbers, and the
// prompts that save to the EEPROM or read it back.
#include "game/core/hw.h"
#include "game/core/settings.h"
#include "game/core/soundque.h"
#include "game/service/fn_1A006C.h"
#include "game/service/seg_1A0A52.h"
#include "game/service/seg_1A1282.h"
#include "game/service/service_page.h"
#include "native/vq_native_state.h"
#include "page_fixture.h"

namespace {

using namespace page_test;

constexpr uint32_t OPTIONS_WORD = RAM_SETTINGS + SET_WORD_A, COIN_WORD = RAM_SETTINGS + SET_COIN_A;
constexpr uint32_t LEVELS_A = RAM_SETTINGS + SET_NIBBLES, LEVELS_B = LEVELS_A + 2, LIVES_WORD = RAM_SETTINGS + SET_WORD_B;

class SettingsPages : public PageTest {
protected:
    void SetUp() override {
        menu({OPTIONS_ENTRY, LEVELS_ENTRY});
        const std::pair<uint32_t, const char*> texts[] = {
            {0x1A2145, "OPTIONS"}, {0x1A2153, "MODE"},    {0x1A2162, "A"},       {0x1A216E, "B"},
            {0x1A217A, "FLIP"},    {0x1A2189, "NRM"},     {0x1A2191, "FLP"},     {0x1A2199, "SOUND"},
            {0x1A1F18, "ON"},      {0x1A1F1C, "off"},     {0x1A21A8, "DIFF"},    {0x1A21B7, "EASY"},
            {0x1A21C2, "NORM"},    {0x1A21CD, "HARD"},    {0x1A21D8, "VERY"},    {0x1A21E3, "LIVES %d"},
            {0x1A21F5, "CONT"},    {0x1A2204, "FREE"},    {0x1A2213, "C %d"},    {0x1A222A, "COIN %d"},
            {0x1A2241, "CR %d"},   {0x1A224C, "SAME"},    {0x1A226D, "B %d"},    {0x1A228E, "COIN2 %d"},
            {0x1A22C2, "LEVELS"},  {0x1A22CD, "L1"},      {0x1A22DC, "%2d"},     {0x1A22E4, "L2"},
            {0x1A22F3, "L3"},      {0x1A2302, "L4"},      {0x1A2311, "L5"},      {0x1A2320, "L6"},
            {0x1A232F, "L7"},
        };
        for (const auto& [a, s] : texts) rom_string(a, s);
        const uint16_t rows[9] = {18, 202, 318, 434, 550, 666, 782, 898, 1012};
        for (uint32_t i = 0; i < 9; i++) hm.poke_rom16(0x1A1330 + 2 * i, rows[i]);
        const uint16_t difficulty[4] = {8, 30, 52, 74};
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(0x1A139A + 2 * i, difficulty[i]);
        hm.poke_rom16(0x1A17F0, 4);
        hm.poke_rom16(0x1A17F2, 20);
        rom_longs(hm, 0x1A1C78, 72, [](uint32_t i) { return 0xC0000000 | i; });
        rom_longs(hm, 0x1120A, 2048, [](uint32_t i) { return i; });
        hm.poke_rom16(ROM_REGION_WORD, 1);
        for (uint32_t n = 0; n < EEP_WORDS; n++) chip(n) = uint16_t(0x1111 * (n % 7));
        // Mode 1, flipped, sound off, difficulty 2, continue on; 3 lives, no free play;
        // coin halves 2, 5, 1, 3; levels 15, 0, 7, 1, 9, 4, 12.
        chip(5) = 0x8000 | 0x2000 | 1 << 2 | 2;
        chip(6) = 0x2513;
        chip(7) = 0x1400;
        chip(10) = 0xF071;
        chip(11) = 0x94C0;
        chip(12) = 3 << 11;
        hm.put16(RAM_HOLD_REPEAT, 0);
    }
    uint16_t& chip(uint32_t n) { return hm.m->eeprom.words[n]; }
    RowResult options_frame(const native_regs_t& r, uint8_t edges = NONE, uint8_t held = NONE) {
        hm.put16(RAM_HOLD_REPEAT, 0);
        return resume(r, OPTIONS_FRAME, edges, held);
    }
    native_regs_t options(const native_regs_t& r, uint8_t edges = NONE, uint8_t held = NONE) {
        const RowResult f = options_frame(r, edges, held);
        EXPECT_TRUE(f.done());
        EXPECT_EQ(f.regs.pc, OPTIONS_WAIT);
        EXPECT_EQ(f.regs.a[7], r.a[7]);
        return f.regs;
    }
    native_regs_t levels(const native_regs_t& r, uint8_t edges = NONE, uint8_t held = NONE) {
        hm.put16(RAM_HOLD_REPEAT, 0);
        const native_regs_t out = step(r, LEVELS_FRAME, LEVELS_WAIT, edges, held);
        EXPECT_EQ(out.a[7], r.a[7]);
        return out;
    }
    bool image_is_chip() {
        for (uint32_t n = 0; n < EEP_WORDS; n++)
            if (hm.ram16(RAM_SETTINGS + 2 * n) != chip(n)) return false;
        return true;
    }
};

// ---- game options --------------------------------------------------------------------

TEST_F(SettingsPages, OptionsEntryReloadsTheSettingsAndDrawsTheTitle) {
    hm.put16(OPTIONS_WORD, 0);
    hm.put_bytes(TASK_STACK - 0x100, std::vector<uint8_t>(0x100, 0xA5));  // where the locals go
    const RowResult r = select_item(0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, OPTIONS_WAIT);
    EXPECT_TRUE(image_is_chip());
    EXPECT_EQ(hm.ram16(RAM_VOLUME), 0x14) << "the settings unpacked";
    const uint32_t a6 = r.regs.a[6];
    EXPECT_EQ(r.regs.a[7], a6 - 54);
    EXPECT_EQ(hm.ram32(a6 + 4), SVC_PAGE_RETURN);
    EXPECT_EQ(hm.ram32(a6 - 14), 12u);
    EXPECT_EQ(hm.ram32(a6 - 10), 0u);
    EXPECT_EQ(hm.ram32(a6 - 6), 0x14u) << "the volume word's copy";
    EXPECT_EQ(hm.ram8(a6 - 2), 0);
    EXPECT_EQ(r.regs.d[3], 0u);
    EXPECT_EQ(r.regs.d[4], GFX_TEXT_RAM);
    EXPECT_EQ(r.regs.d[6], RAM_P1_HELD);
    EXPECT_EQ(r.regs.d[7], 0x19FFF0u);
    EXPECT_EQ(r.regs.a[2], RAM_SETTINGS);
    EXPECT_EQ(r.regs.a[4], 0x005666u);
    EXPECT_EQ(r.regs.a[0], GFX_TEXT_RAM);
    EXPECT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM + 4 * 71), 0xC0000047u) << "the bar glyphs";
    EXPECT_EQ(text_at(cell(1, 14)), "OPTIONS");
    EXPECT_EQ(attr_at(cell(1, 14)), 20);

    // From the menu's second item (D3 = 1) the cursor still starts at 0.
    menu({LEVELS_ENTRY, OPTIONS_ENTRY});
    const RowResult second = select_item(1);
    ASSERT_TRUE(second.done());
    EXPECT_EQ(second.regs.a[6], a6);
    EXPECT_EQ(second.regs.d[3], 0u);
    // Entered through its own row over a leave flag left set: the flag starts at 0.
    native_regs_t direct = second.regs;
    direct.a[7] = a6 + 4;
    direct.a[6] = hm.ram32(a6);
    hm.put8(a6 - 2, 0x5A);
    const RowResult own = resume(direct, OPTIONS_ENTRY);
    ASSERT_TRUE(own.done());
    EXPECT_EQ(own.regs.a[6], a6);
    EXPECT_EQ(hm.ram8(a6 - 2), 0);
}

// The entries read the EEPROM: in a verified run, where it cannot answer,
// or with a title that could not be drawn after the reload, they decline
// before touching its ports.
TEST_F(SettingsPages, EntriesDeclineBeforeTheEepromInAVerifiedRun) {
    for (uint32_t item : {0u, 1u}) {
        SCOPED_TRACE(item);
        const native_regs_t menu = menu_at(item);
        tq_ns.suppress_mmio = 1;
        EXPECT_TRUE(declined_clean(resume(menu, HUB_FRAME, SELECT)));
        tq_ns.suppress_mmio = 0;
        const RowResult page = resume(menu, HUB_FRAME, SELECT);
        ASSERT_TRUE(page.done());
        // Entered through its own row (the menu's texts lie behind the title).
        native_regs_t direct = page.regs;
        direct.a[7] = page.regs.a[6] + 4;
        direct.a[6] = hm.ram32(page.regs.a[6]);
        const uint32_t title = item == 0 ? 0x1A2145 : 0x1A22C2;
        const std::vector<uint8_t> kept(hm.rom.begin() + title, hm.rom.begin() + title + 5000);
        hm.poke_rom_bytes(title, std::vector<uint8_t>(5000, 'T'));
        EXPECT_TRUE(declined_clean(resume(direct, item == 0 ? OPTIONS_ENTRY : LEVELS_ENTRY)));
        hm.poke_rom_bytes(title, kept);
    }
}

// A row text without its end, a label or a format, declines the frame.
TEST_F(SettingsPages, RowTextsWithoutTheirEndDecline) {
    const struct {
        uint32_t text;
        uint32_t item;
    } cases[] = {{0x1A2241, 0}, {0x1A21A8, 0}, {0x1A22DC, 1}, {0x1A21A8, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(hex(k.text));
        const native_regs_t page = select_item(k.item).regs;
        const uint32_t frame = k.item == 0 ? OPTIONS_FRAME : LEVELS_FRAME;
        ASSERT_TRUE(resume(page, frame).done());
        const std::vector<uint8_t> kept(hm.rom.begin() + k.text, hm.rom.begin() + k.text + 5000);
        hm.poke_rom_bytes(k.text, std::vector<uint8_t>(5000, 'R'));
        EXPECT_TRUE(declined_clean(resume(page, frame)));
        hm.poke_rom_bytes(k.text, kept);
    }
}

// A row count beyond 64 is not the page's own; up to it, the rows past the
// page's own draw nothing.
TEST_F(SettingsPages, ARowCountBeyond64DeclinesAndRowsPastThePagesOwnDrawNothing) {
    const struct {
        uint32_t item, frame, count_below_a6, own, wait;
    } pages[] = {{0, OPTIONS_FRAME, 14, 12, OPTIONS_WAIT}, {1, LEVELS_FRAME, 6, 9, LEVELS_WAIT}};
    for (const auto& k : pages) {
        SCOPED_TRACE(k.item);
        native_regs_t page = select_item(k.item).regs;
        EXPECT_EQ(hm.ram32(page.a[6] - k.count_below_a6), k.own);
        // The cursor on row 40, where a press of select would act on any row drawn.
        page.d[3] = 40;
        const RowResult own = resume(page, k.frame, SELECT);
        ASSERT_TRUE(own.done());
        EXPECT_EQ(own.regs.pc, k.wait) << "select off the exit row does not leave";
        const std::vector<uint16_t> shown = text_layer();
        hm.put32(page.a[6] - k.count_below_a6, 65);
        EXPECT_TRUE(declined_clean(resume(page, k.frame, SELECT)));
        hm.put32(page.a[6] - k.count_below_a6, 64);
        const RowResult most = resume(page, k.frame, SELECT);
        ASSERT_TRUE(most.done());
        EXPECT_EQ(most.regs.pc, own.regs.pc);
        EXPECT_EQ(most.regs.a[7], own.regs.a[7]);
        EXPECT_EQ(text_layer(), shown);
    }
}

TEST_F(SettingsPages, OptionsRowsShowEachFieldWithTheCursorRowHighlighted) {
    native_regs_t r = select_item(0).regs;
    r = options(r, NEXT);
    const struct {
        uint32_t row, col;
        const char* text;
        uint8_t attr;
    } rows[] = {
        {4, 7, "MODEB", 14},   {6, 7, "FLIPFLP", 16}, {8, 7, "SOUNDoff", 14}, {10, 7, "DIFFHARD", 14},
        {12, 7, "LIVES 3", 14}, {14, 7, "CONTON", 14}, {16, 7, "FREEoff", 14}, {18, 7, "COIN 2", 14},
        {18, 30, "CR 5", 14},   {20, 7, "COIN2 1", 14}, {20, 30, "CR 3", 14},  {22, 7, "EXIT", 14},
    };
    for (const auto& k : rows) {
        EXPECT_EQ(text_at(cell(k.row, k.col)), k.text) << k.row << "," << k.col;
        EXPECT_EQ(attr_at(cell(k.row, k.col)), k.attr) << k.row << "," << k.col;
    }
    EXPECT_EQ(attr_at(cell(6, 11)), 16) << "the value in the row's colour";
    EXPECT_EQ(r.d[3], 1u);
    EXPECT_EQ(hm.ram32(r.a[6] - 10), 0u) << "the cursor before the move";
    EXPECT_EQ(r.a[3], cell(22, 11)) << "the cell after the last label";
    EXPECT_EQ(hm.ram32(r.a[7] - 14), 0x1A10DEu) << "the exit row's call, the frame's last, below A7";
    // Both halves of a shared line are highlighted on their own.
    r.d[3] = 8;
    r = options(r);
    EXPECT_EQ(attr_at(cell(18, 7)), 14);
    EXPECT_EQ(attr_at(cell(18, 30)), 16);
    // Wrapping both ways.
    EXPECT_EQ(options(r, PREV).d[3], 7u);
    r.d[3] = 1;
    EXPECT_EQ(options(r, PREV).d[3], 0u);
    r.d[3] = 11;
    r = options(r, NEXT);
    EXPECT_EQ(r.d[3], 0u);
    EXPECT_EQ(hm.ram32(r.a[6] - 10), 11u);
    EXPECT_EQ(options(r, PREV).d[3], 11u);
    // Both in one frame: next, then previous, each noting the row it leaves.
    for (const uint32_t from : {3u, 0u, 11u}) {
        r.d[3] = from;
        r = options(r, uint8_t(NEXT & PREV));
        EXPECT_EQ(r.d[3], from);
        EXPECT_EQ(hm.ram32(r.a[6] - 10), (from + 1) % 12) << from;
    }
}

TEST_F(SettingsPages, OptionsEditsChangeOnlyTheirFieldWithinTheirRange) {
    const native_regs_t entered = select_item(0).regs;
    // Where each row is drawn: the row edits first, then shows the new value.
    const std::pair<uint32_t, uint32_t> at[11] = {{4, 7},  {6, 7},  {8, 7},   {10, 7}, {12, 7}, {14, 7},
                                                  {16, 7}, {18, 7}, {18, 30}, {20, 7}, {20, 30}};
    struct Case {
        uint32_t row;
        uint8_t held;
        uint32_t word;
        uint16_t before, after;
        const char* shown;
    } cases[] = {
        // An older value clamps into 0-1.
        {0, RAISE, OPTIONS_WORD, 0xA000 | 5 << 2, 0xA000 | 1 << 2, "MODEB"},
        {0, LOWER, OPTIONS_WORD, 0xA000 | 1 << 2, 0xA000, "MODEA"},
        {0, LOWER, OPTIONS_WORD, 0xA000, 0xA000, "MODEA"},
        {1, RAISE, OPTIONS_WORD, 0x0003, 0x8003, "FLIPFLP"},
        {1, RAISE, OPTIONS_WORD, 0x8003, 0x8003, "FLIPFLP"},
        {2, RAISE, OPTIONS_WORD, 0x0000, 0x4000, "SOUNDON"},
        {2, LOWER, OPTIONS_WORD, 0x0000, 0x0000, "SOUNDoff"},
        {3, RAISE, OPTIONS_WORD, 0xFFFE, 0xFFFF, "DIFFVERY"},
        {3, RAISE, OPTIONS_WORD, 0x0003, 0x0003, "DIFFVERY"},
        {3, LOWER, OPTIONS_WORD, 0xFFFC, 0xFFFC, "DIFFEASY"},
        {4, RAISE, LIVES_WORD, 0x87FF, 0x8FFF, "LIVES 1"},
        {4, RAISE, LIVES_WORD, 4 << 11, 4 << 11, "LIVES 4"},
        {4, LOWER, LIVES_WORD, 0x87FF, 0x87FF, "LIVES 0"},
        {5, LOWER, OPTIONS_WORD, 0xFFFF, 0xDFFF, "CONToff"},
        {5, RAISE, OPTIONS_WORD, 0xFFFF, 0xFFFF, "CONTON"},
        {6, RAISE, LIVES_WORD, 0x0000, 0x8000, "FREEON"},
        {6, RAISE, LIVES_WORD, 0x8000, 0x8000, "FREEON"},
        {7, LOWER, COIN_WORD, 0x1FFF, 0x1FFF, "COIN 1"},
        {7, RAISE, COIN_WORD, 0x3000, 0x4000, "COIN 4"},
        {7, RAISE, COIN_WORD, 0x4000, 0x4000, "COIN 4"},
        {8, RAISE, COIN_WORD, 0x0600, 0x0600, "CR 6"},
        {8, LOWER, COIN_WORD, 0x0600, 0x0500, "CR 5"},
        {8, LOWER, COIN_WORD, 0x0100, 0x0100, "CR 1"},
        {9, RAISE, COIN_WORD, 0x0010, 0x0020, "COIN2 2"},
        {9, RAISE, COIN_WORD, 0x0040, 0x0040, "COIN2 4"},
        {9, LOWER, COIN_WORD, 0x0010, 0x0010, "COIN2 1"},
        {10, RAISE, COIN_WORD, 0x0005, 0x0006, "CR 6"},
        {10, RAISE, COIN_WORD, 0x0006, 0x0006, "CR 6"},
        {10, LOWER, COIN_WORD, 0xFFF1, 0xFFF1, "CR 1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.row) + " " + hex(k.before));
        native_regs_t r = entered;
        r.d[3] = k.row;
        hm.put16(k.word, k.before);
        hm.put_bytes(cell(at[k.row].first, 0), std::vector<uint8_t>(128, 0));
        options(r, NONE, k.held);
        EXPECT_EQ(hm.ram16(k.word), k.after);
        EXPECT_EQ(text_at(cell(at[k.row].first, at[k.row].second)), k.shown);
    }
    // An older row-0 value, 2 the lowest, shows its label alone (rows are drawn over what is there).
    native_regs_t r = entered;
    hm.put16(OPTIONS_WORD, 2 << 2);
    hm.put_bytes(cell(4, 0), std::vector<uint8_t>(128, 0));
    r = options(r);
    EXPECT_EQ(text_at(cell(4, 7)), "MODE");
    // Moving in the row list does not edit.
    hm.put16(COIN_WORD, 0x2513);
    r.d[3] = 7;
    options(r, NEXT, RAISE);
    EXPECT_EQ(hm.ram16(COIN_WORD), 0x2613) << "the cursor moved to row 8 first and edited it";
}

TEST_F(SettingsPages, RegionTwoLowersSlotBAndLetsTheCursorRunAway) {
    hm.poke_rom16(ROM_REGION_WORD, 2);
    native_regs_t r = select_item(0).regs;
    // Bits 4-7 above bits 12-15 are lowered without a press.
    hm.put32(COIN_WORD, 0x2173'0000 | 0x0800);
    r = options(r);
    EXPECT_EQ(hm.ram16(COIN_WORD), 0x2123);
    EXPECT_EQ(text_at(cell(18, 7)), "C 2") << "region 2's format";
    EXPECT_EQ(text_at(cell(20, 7)), "SAME") << "bits 12-15 equal the long's bits 10-13";
    EXPECT_EQ(hm.ram8(cell(20, 30) + 1), 0) << "row 10 is not drawn";
    EXPECT_EQ(r.d[3], 1u) << "the cursor stepped on in the frame";
    // A count of 2 or more in bits 8-11 takes slot A's count into slot B.
    hm.put32(COIN_WORD, 0x3213'0000);
    hm.put_bytes(cell(20, 0), std::vector<uint8_t>(128, 0));
    r = options(r);
    EXPECT_EQ(hm.ram16(COIN_WORD), 0x3233);
    EXPECT_EQ(text_at(cell(20, 7)), "B 3");
    hm.put32(COIN_WORD, 0x3113'0000);
    r = options(r);
    EXPECT_EQ(hm.ram16(COIN_WORD), 0x3113) << "a count of 1 leaves it";
    // Bit 13 of the next word counts in the compare: 11 is not 3.
    hm.put32(COIN_WORD, 0x3113'2C00);
    hm.put_bytes(cell(20, 0), std::vector<uint8_t>(128, 0));
    r = options(r);
    EXPECT_EQ(text_at(cell(20, 7)), "B 1");

    // The cursor runs on a row a frame, past the exit row, until next-row wraps it to 0.
    for (uint32_t want = r.d[3] + 1; want < 16; want++) {
        r = options(r);
        ASSERT_EQ(r.d[3], want);
    }
    r = options(r, NEXT);
    EXPECT_EQ(r.d[3], 0u);
    EXPECT_EQ(options(r).d[3], 0u) << "stopped: the last move started above row 10";
    // A move up from a row below 10 is stepped on again at once.
    r.d[3] = 5;
    r = options(r, PREV);
    EXPECT_EQ(r.d[3], 5u);
    EXPECT_EQ(hm.ram32(r.a[6] - 10), 5u);
    // Moving up from row 11 passes over row 10.
    r.d[3] = 11;
    hm.put32(r.a[6] - 10, 11);
    r = options(r, PREV);
    EXPECT_EQ(r.d[3], 9u);
    // A move down from row 9 is stepped on over row 10; one from row 10 is not.
    for (const auto& [from, want] : {std::pair<uint32_t, uint32_t>{9, 11}, {10, 11}}) {
        r.d[3] = from;
        r = options(r, NEXT);
        EXPECT_EQ(r.d[3], want) << "from row " << from;
    }
    EXPECT_EQ(options(r).d[3], 11u) << "the last move started at row 10";
    // On row 9 the edit comes first: slot B's high half raised past slot A's
    // is taken back in the same frame; up to it, the raise stays.
    for (const auto& [before, after] : {std::pair<uint16_t, uint16_t>{0x2123, 0x2123}, {0x2113, 0x2123}}) {
        SCOPED_TRACE(hex(before));
        r.d[3] = 9;
        hm.put32(r.a[6] - 10, 10);
        hm.put16(COIN_WORD, before);
        EXPECT_EQ(options(r, NONE, RAISE).d[3], 9u);
        EXPECT_EQ(hm.ram16(COIN_WORD), after);
    }
}

// The exit row leads to the prompt; the second answer drops the edits.
TEST_F(SettingsPages, OptionsPromptSecondAnswerReadsTheEepromBackAndReturns) {
    const native_regs_t menu = menu_at(0);
    native_regs_t r = resume(menu, HUB_FRAME, SELECT).regs;
    r = options(r, PREV);
    EXPECT_EQ(r.d[0] & 0xFF, 0x10u) << "the exit row's select bit, tested last";
    hm.put16(LIVES_WORD, 0x1234);  // an edit
    const RowResult exit = options_frame(r, SELECT);
    ASSERT_TRUE(exit.done());
    EXPECT_EQ(exit.regs.pc, OPTIONS_PROMPT_WAIT);
    EXPECT_EQ(exit.regs.d[0] & 0xFF, 0u);
    EXPECT_EQ(exit.regs.d[3], 0u);
    EXPECT_EQ(hm.ram8(exit.regs.a[6] - 2), 0);
    EXPECT_EQ(hm.ram8(cell(22, 7) + 1), 0);
    r = step(exit.regs, OPTIONS_PROMPT, OPTIONS_CHOICE_WAIT);
    EXPECT_EQ(r.a[0], GFX_TEXT_RAM) << "A0 from D4 before the prompt's texts";
    EXPECT_EQ(hm.ram32(r.a[7] - 34), 0x1A11C6u) << "the question's return, popped with the other two";
    EXPECT_EQ(text_at(cell(1, 14)), "OPTIONS");
    EXPECT_EQ(text_at(cell(6, 11)), "LEAVE?");
    r = step(r, OPTIONS_CHOICE, OPTIONS_CHOICE_WAIT, NONE, RAISE);
    EXPECT_EQ(r.d[3], 1u);
    EXPECT_EQ(text_at(SECOND_CELL), "OK");
    EXPECT_EQ(hm.ram32(r.a[7] - 14), 0x1A1240u);
    // A stack that would not return to the menu declines before the EEPROM's ports.
    hm.put32(r.a[6] + 4, 0x1A0000);
    EXPECT_TRUE(declined_clean(resume(r, OPTIONS_CHOICE, SELECT)));
    hm.put32(r.a[6] + 4, SVC_PAGE_RETURN);
    const RowResult back = resume(r, OPTIONS_CHOICE, SELECT);
    ASSERT_TRUE(back.done());
    EXPECT_EQ(back.regs.pc, HUB_WAIT);
    EXPECT_EQ(hm.ram8(cell(1, 14) + 1), 0) << "the page cleared its screen on leaving";
    EXPECT_EQ(hm.ram8(r.a[6] - 2), 1) << "the confirm flag in the page's frame";
    EXPECT_EQ(back.regs.a[7], menu.a[7]);
    for (uint32_t k : {3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(back.regs.d[k], menu.d[k]) << k;
    for (uint32_t k : {2u, 3u, 4u, 6u}) EXPECT_EQ(back.regs.a[k], menu.a[k]) << k;
    EXPECT_TRUE(image_is_chip());
}

TEST_F(SettingsPages, OptionsPromptFirstAnswerSavesAndLeavesTheRestToThe68kCode) {
    native_regs_t r = select_item(0).regs;
    r = options(r, PREV);
    hm.put16(LIVES_WORD, 0x1234);
    r = resume(r, OPTIONS_FRAME, SELECT).regs;
    r = step(r, OPTIONS_PROMPT, OPTIONS_CHOICE_WAIT);
    const RowResult saved = resume(r, OPTIONS_CHOICE, SELECT);
    EXPECT_TRUE(saved.declined());
    EXPECT_EQ(chip(12), 0x1234) << "the edit reached the EEPROM";
    // Without the EEPROM (a verified run) the answer declines before any port write.
    tq_ns.suppress_mmio = 1;
    EXPECT_TRUE(declined_clean(resume(r, OPTIONS_CHOICE, SELECT)));
    tq_ns.suppress_mmio = 0;
}

// ---- difficulty and levels -------------------------------------------------------------

TEST_F(SettingsPages, LevelRowsShowBarsAndNumbersByTheRowTable) {
    hm.put_bytes(TASK_STACK - 0x100, std::vector<uint8_t>(0x100, 0xA5));  // where the locals go
    native_regs_t r = select_item(1).regs;
    EXPECT_EQ(r.pc, LEVELS_WAIT);
    EXPECT_EQ(hm.ram8(cell(6, 11) + 1), 0) << "the menu drawn in the same call is cleared";
    EXPECT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM + 4 * 71), 0xC0000047u) << "the bar glyphs";
    EXPECT_EQ(r.a[7], r.a[6] - 46);
    EXPECT_EQ(hm.ram32(r.a[6] - 6), 9u);
    EXPECT_EQ(hm.ram8(r.a[6] - 2), 0) << "the leave flag";
    // Entered again through its own row over a leave flag left set: it starts at 0.
    native_regs_t direct = r;
    direct.a[7] = r.a[6] + 4;
    direct.a[6] = hm.ram32(r.a[6]);
    direct.a[4] = 0x00ABCDEF;
    hm.put8(r.a[6] - 2, 0x5A);
    const RowResult own = resume(direct, LEVELS_ENTRY);
    ASSERT_TRUE(own.done());
    EXPECT_EQ(hm.ram8(r.a[6] - 2), 0);
    EXPECT_EQ(own.regs.a[4], 0x005666u);
    EXPECT_EQ(own.regs.a[5], direct.a[5]);
    EXPECT_EQ(r.d[3], 0u);
    EXPECT_EQ(r.d[6], RAM_P1_HELD);
    EXPECT_EQ(r.d[7], 0x19FFF0u);
    EXPECT_EQ(r.a[2], RAM_SETTINGS);
    EXPECT_EQ(r.a[3], GFX_TEXT_RAM);
    EXPECT_EQ(r.a[4], 0x005666u);
    EXPECT_EQ(text_at(cell(1, 14)), "LEVELS");
    EXPECT_EQ(attr_at(cell(1, 14)), 20);
    hm.put16(cell(11, 37), 0x4141);
    hm.put16(cell(11, 38), 0x4141);
    r = levels(r);
    EXPECT_EQ(hm.ram16(cell(11, 37)), 0) << "a level bar clears fifteen cells";
    EXPECT_EQ(hm.ram16(cell(11, 38)), 0x4141) << "and no more";
    EXPECT_EQ(text_at(cell(9, 9)), "DIFFHARD");
    EXPECT_EQ(attr_at(cell(9, 9)), 16);
    EXPECT_EQ(attr_at(cell(9, 13)), 16) << "the value text in the row's colour too";
    EXPECT_EQ(r.d[5], cell(9, 17));
    const struct {
        uint32_t row;
        const char* label;
        uint16_t first, second;
        const char* number;
    } rows[] = {
        {11, "L1", 24, 16 + 7, "15"}, {12, "L2", 16, 0, " 0"}, {13, "L3", 16 + 7, 0, " 7"},
        {14, "L4", 16 + 1, 0, " 1"},  {15, "L5", 24, 16 + 1, " 9"}, {16, "L6", 16 + 4, 0, " 4"},
        {17, "L7", 24, 16 + 4, "12"},
    };
    for (const auto& k : rows) {
        SCOPED_TRACE(k.label);
        EXPECT_EQ(text_at(cell(k.row, 9)), k.label);
        EXPECT_EQ(attr_at(cell(k.row, 9)), 14);
        EXPECT_EQ(hm.ram16(cell(k.row, 23)), 7 * 512 + k.first);
        EXPECT_EQ(hm.ram16(cell(k.row, 24)), k.second ? 7 * 512 + k.second : 0);
        EXPECT_EQ(text_at(cell(k.row, 25)), k.number);
    }
    EXPECT_EQ(text_at(cell(20, 9)), "EXIT");
    EXPECT_EQ(hm.ram32(r.a[7] - 14), 0x1A1732u) << "the exit row's call, the frame's last, below A7";
    hm.put16(OPTIONS_WORD, uint16_t(hm.ram16(OPTIONS_WORD) & ~3u));
    levels(r);
    EXPECT_EQ(text_at(cell(9, 9)), "DIFFEASY");
    hm.put16(OPTIONS_WORD, uint16_t(hm.ram16(OPTIONS_WORD) | 2));
    // The difficulty text comes by the ROM's word; an unknown word gives the last text.
    hm.poke_rom16(0x1A139A + 4, 31);
    levels(r);
    EXPECT_EQ(text_at(cell(9, 9)), "DIFFVERY");
    hm.put16(OPTIONS_WORD, uint16_t(hm.ram16(OPTIONS_WORD) & ~3u) | 1);
    levels(r);
    EXPECT_EQ(text_at(cell(9, 9)), "DIFFNORM") << "both bits of the difficulty";
    // A row word that names no handler draws nothing, and its value cannot change.
    hm.poke_rom16(0x1A1330 + 2 * 3, 435);
    hm.put_bytes(cell(13, 0), std::vector<uint8_t>(128, 0));
    r.d[3] = 3;
    levels(r, NONE, RAISE);
    EXPECT_EQ(hm.ram8(cell(13, 9) + 1), 0);
    EXPECT_EQ(hm.ram16(LEVELS_A), 0xF071);
    // As the last row such a word is left in D0's low word for the wait, above
    // it the row less 8 (0 for row 8); the exit row leaves the cell after its text.
    hm.poke_rom16(0x1A1330 + 2 * 8, 1013);
    EXPECT_EQ(levels(r).d[0], 1013u);
    hm.poke_rom16(0x1A1330 + 2 * 8, 1012);
    EXPECT_EQ(levels(r).d[0], cell(20, 13));
    // The cursor wraps at both ends of the nine rows, after a frame has set D2.
    struct Move {
        uint32_t from;
        uint8_t edges;
        uint32_t to;
    };
    for (const Move& m : {Move{8, NEXT, 0}, Move{7, NEXT, 8}, Move{0, PREV, 8}, Move{1, PREV, 0}}) {
        r.d[3] = m.from;
        EXPECT_EQ(levels(r, m.edges).d[3], m.to) << m.from;
    }
}

TEST_F(SettingsPages, LevelEditsMoveOneNibbleAndShowOnTheNextFrame) {
    native_regs_t r = select_item(1).regs;
    const struct {
        uint32_t row;
        uint8_t held;
        uint32_t word;
        uint16_t before, after;
    } cases[] = {
        {0, LOWER, OPTIONS_WORD, 0xA000 | 1 << 2 | 2, 0xA000 | 1 << 2 | 1},
        {0, RAISE, OPTIONS_WORD, 0xA000 | 1 << 2 | 3, 0xA000 | 1 << 2 | 3},
        {0, LOWER, OPTIONS_WORD, 0xA000 | 1 << 2, 0xA000 | 1 << 2},
        {1, RAISE, LEVELS_A, 0xF071, 0xF071},
        {2, RAISE, LEVELS_A, 0xF071, 0xF171},
        {2, LOWER, LEVELS_A, 0xF071, 0xF071},
        {4, LOWER, LEVELS_A, 0xF071, 0xF070},
        {5, RAISE, LEVELS_B, 0x94C0, 0xA4C0},
        {7, LOWER, LEVELS_B, 0x94C0, 0x94B0},
        {7, RAISE, LEVELS_B, 0x94F0, 0x94F0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.row << " " << hex(k.before));
        hm.put16(LEVELS_A, 0xF071);
        hm.put16(LEVELS_B, 0x94C0);
        hm.put16(OPTIONS_WORD, 0xA000 | 1 << 2 | 2);
        hm.put16(k.word, k.before);
        native_regs_t in = r;
        in.d[3] = k.row;
        levels(in, NONE, k.held);
        EXPECT_EQ(hm.ram16(k.word), k.after);
    }
    // A difficulty of 1 is raised from 1; unlike a level's number, its text
    // shows the new value in the frame of the edit.
    hm.put16(OPTIONS_WORD, 0xA000 | 1 << 2 | 1);
    r.d[3] = 0;
    levels(r, NONE, RAISE);
    EXPECT_EQ(hm.ram16(OPTIONS_WORD), 0xA000 | 1 << 2 | 2);
    EXPECT_EQ(text_at(cell(9, 9)), "DIFFHARD");
    // The number drawn in the frame of the edit is the value before it.
    hm.put16(LEVELS_A, 0x5000);
    r.d[3] = 1;
    r = levels(r, NONE, RAISE);
    EXPECT_EQ(text_at(cell(11, 25)), " 5");
    r = levels(r);
    EXPECT_EQ(text_at(cell(11, 25)), " 6");
}

TEST_F(SettingsPages, LevelPromptSavesOrReadsBackAndReturns) {
    const native_regs_t menu = menu_at(1);
    for (uint8_t answer : {0, 1}) {
        SCOPED_TRACE(int(answer));
        native_regs_t r = resume(menu, HUB_FRAME, SELECT).regs;
        r = levels(r, PREV);
        EXPECT_EQ(r.d[3], 8u);
        hm.put16(LEVELS_B, 0x1230);
        const RowResult exit = resume(r, LEVELS_FRAME, SELECT);
        ASSERT_TRUE(exit.done());
        EXPECT_EQ(exit.regs.pc, LEVELS_PROMPT_WAIT);
        EXPECT_EQ(hm.ram8(cell(20, 9) + 1), 0) << "the rows cleared for the prompt";
        r = step(exit.regs, LEVELS_PROMPT, LEVELS_CHOICE_WAIT);
        EXPECT_EQ(text_at(cell(1, 14)), "LEVELS");
        EXPECT_EQ(hm.ram32(r.a[7] - 34), 0x1A17A0u) << "the question's return, popped with the other two";
        if (answer == 1) {
            hm.put16(RAM_HOLD_REPEAT, 0);
            r = step(r, LEVELS_CHOICE, LEVELS_CHOICE_WAIT, NONE, RAISE);
            EXPECT_EQ(hm.ram32(r.a[7] - 14), 0x1A1814u) << "the highlight's call, the frame's last";
        }
        // A stack that would not return to the menu declines before the EEPROM's ports.
        hm.put32(r.a[6] + 4, 0x1A0000);
        EXPECT_TRUE(declined_clean(resume(r, LEVELS_CHOICE, SELECT)));
        hm.put32(r.a[6] + 4, SVC_PAGE_RETURN);
        const RowResult back = resume(r, LEVELS_CHOICE, SELECT);
        ASSERT_TRUE(back.done());
        EXPECT_EQ(back.regs.pc, HUB_WAIT);
        EXPECT_EQ(hm.ram8(cell(1, 14) + 1), 0) << "the page cleared its screen on leaving";
        EXPECT_EQ(hm.ram8(r.a[6] - 2), 1) << "the confirm flag in the page's frame";
        EXPECT_EQ(back.regs.a[7], menu.a[7]);
        EXPECT_EQ(back.regs.d[3], menu.d[3]);
        EXPECT_EQ(chip(11), answer == 0 ? 0x1230 : 0x94C0);
        EXPECT_TRUE(image_is_chip());
        uint16_t sum = 0;
        for (uint32_t n = 0; n < 16; n++) sum = uint16_t(sum + chip(n));
        if (answer == 0) {
            EXPECT_EQ(sum, 0) << "the settings block checksummed";
        }
        chip(11) = 0x94C0;
    }
    // A table word of no case: no highlight call, so the caption line's return stays.
    hm.poke_rom16(0x1A17F2, 7);
    {
        native_regs_t q = levels(resume(menu, HUB_FRAME, SELECT).regs, PREV);
        q = resume(q, LEVELS_FRAME, SELECT).regs;
        q = step(q, LEVELS_PROMPT, LEVELS_CHOICE_WAIT);
        hm.put16(RAM_HOLD_REPEAT, 0);
        q = step(q, LEVELS_CHOICE, LEVELS_CHOICE_WAIT, NONE, RAISE);
        EXPECT_EQ(q.d[3], 1u);
        EXPECT_EQ(hm.ram32(q.a[7] - 14), 0x1A17DAu);
    }
    hm.poke_rom16(0x1A17F2, 20);
    // A failed write declines.
    native_regs_t r = resume(menu, HUB_FRAME, SELECT).regs;
    r = levels(r, PREV);
    hm.put16(LEVELS_B, 0x1230);
    r = resume(r, LEVELS_FRAME, SELECT).regs;
    r = step(r, LEVELS_PROMPT, LEVELS_CHOICE_WAIT);
    mmio_seam = [&](uint32_t, uint8_t) {
        if (chip(11) == 0x1230) chip(11) = 0x1231;
    };
    const RowResult failed = resume(r, LEVELS_CHOICE, SELECT);
    EXPECT_TRUE(failed.declined());
    EXPECT_EQ(failed.mmio_at(HW_IO_LATCH1), std::vector<uint8_t>{0}) << "the failure's latches stay cleared";
    EXPECT_EQ(failed.mmio_at(HW_IO_LATCH5), std::vector<uint8_t>{0});
}

}  // namespace

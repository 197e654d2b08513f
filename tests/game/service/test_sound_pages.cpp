// The sound item of the service menu: the selector, the sound test with its
// test tone and volume prompt, and the extended sound test with the record
// parameter, the voice levels and the save on leaving. Frame by frame from
// the menu's select to the return, with the sound messages each frame sends.
#include "game/core/hw.h"
#include "game/core/input.h"
#include "game/core/settings.h"
#include "game/core/sound_cmd.h"
#include "game/service/fn_1A006C.h"
#include "game/service/seg_1A00E6.h"
#include "game/service/seg_1A043C.h"
#include "game/service/service_page.h"
#include "native/tq_native_table.h"
#include "native/vq_native_state.h"
#include "native/vqmem_shim.h"
#include "page_fixture.h"

namespace {

using namespace page_test;
using Msgs = std::vector<std::vector<uint8_t>>;

constexpr uint32_t RECORDS = 0x070000;  // record n at RECORDS + 16 n
constexpr uint16_t LAST_SOUND = 80;
constexpr uint8_t EEPROM_VOLUME = 20;
constexpr uint32_t VOLUME_BYTE = RAM_SETTINGS + SET_BYTE_14;

// Sounds 0-4 one of each kind, 76 the test tone; the rest silent.
const std::vector<std::vector<uint8_t>> RECORD_BYTES = {
    {0, 0x01, 0x11}, {0, 0x02, 0x22}, {2, 0x03, 0x33, 0x01, 0x05, 0x06, 0x07, 0x08},
    {3, 2, 0x01, 0x99}, {1, 0x04, 0x44, 0x45},
};
const std::vector<uint8_t> TONE = {0, 0x09, 0x76};

Msgs play_msgs(uint8_t ch, uint8_t value) { return {{3, 0x81, ch}, {4, 0x86, ch, value}}; }
Msgs stop_msgs(uint8_t ch) { return {{4, 0x86, ch, 0}, {3, 0x82, ch}}; }
Msgs joined(Msgs a, const Msgs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SoundPages : public PageTest {
protected:
    void SetUp() override {
        menu({SOUND_SELECTOR, SOUND_SELECTOR});
        for (uint32_t n = 0; n <= LAST_SOUND; n++) {
            hm.poke_rom32(ROM_SND_TABLE + 4 * n, RECORDS + 16 * n);
            hm.poke_rom_bytes(RECORDS + 16 * n, n < RECORD_BYTES.size() ? RECORD_BYTES[n] : std::vector<uint8_t>{4});
        }
        hm.poke_rom_bytes(RECORDS + 16 * 76, TONE);
        hm.poke_rom16(ROM_SND_LAST, LAST_SOUND);
        hm.put32(RAM_SND_TABLE, ROM_SND_TABLE);
        rom_string(0x1A2092, "SOUND");
        rom_string(0x1A209D, "NO %d");
        rom_string(0x1A20B0, "VOL");
        rom_string(0x1A20B9, "LEVEL");
        rom_string(0x1A2101, "-");
        rom_string(0x1A2112, "PARAM");
        rom_string(0x1A2120, "%3d");
        rom_string(0x1A2126, "VOICE %d");
        const uint16_t rows[] = {6, 116, 220};
        for (uint32_t i = 0; i < 3; i++) hm.poke_rom16(0x1A0206 + 2 * i, rows[i]);
        hm.poke_rom16(0x1A03D4, 4);
        hm.poke_rom16(0x1A03D6, 20);
        const uint16_t ext_rows[] = {24, 196, 436, 436, 436, 436, 436, 436, 436, 436, 630, 776};
        for (uint32_t i = 0; i < 12; i++) hm.poke_rom16(0x1A0564 + 2 * i, ext_rows[i]);
        rom_longs(hm, 0x1A1C78, 72, [](uint32_t i) { return 0xC0000000 | i; });
        rom_longs(hm, 0x1120A, 2048, [](uint32_t i) { return i; });
        for (uint32_t n = 0; n < EEP_WORDS; n++) chip(n) = uint16_t(0x0100 * n + 3);
        chip(7) = uint16_t(EEPROM_VOLUME << 8 | 0x5A);
        hm.put16(RAM_HOLD_REPEAT, 0);
    }
    uint16_t& chip(uint32_t n) { return hm.m->eeprom.words[n]; }
    // Enters the sound test (ch1 bit 1 released) or the extended test (held).
    RowResult enter(bool extended) {
        hm.put8(RAM_COIN_HELD, extended ? 0xFD : NONE);
        const RowResult r = select_item(0);
        hm.put8(RAM_COIN_HELD, NONE);
        return r;
    }
    std::vector<uint8_t> volume_writes(const RowResult& r) {
        std::vector<uint8_t> out;
        for (uint32_t a = SND_VOLUME; a < SND_VOLUME + 4; a++) {
            const std::vector<uint8_t> w = r.mmio_at(a);
            out.insert(out.end(), w.begin(), w.end());
        }
        return out;
    }
};

// ---- selector and sound test ------------------------------------------------------

TEST_F(SoundPages, SelectorOpensOnePageByTheSystemButtonAndComesBackFromIt) {
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        hm.put8(RAM_SND_MARKER, 0);
        hm.put32(BAR_GLYPHS_CHAR_RAM + 4 * 72, 0x12345678);
        const RowResult r = enter(extended);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, extended ? EXT_SOUND_WAIT : SOUND_TEST_WAIT);
        const uint32_t a6 = r.regs.a[6];
        EXPECT_EQ(a6, TASK_STACK - 40 - 8);
        EXPECT_EQ(hm.ram32(a6 + 4), extended ? SOUND_SELECTOR_BACK_EXT : SOUND_SELECTOR_BACK);
        EXPECT_EQ(hm.ram32(a6 + 8), SVC_PAGE_RETURN);
        EXPECT_EQ(hm.ram32(a6 - (extended ? 76 : 48)), 2u) << "the menu's D2 saved";
        EXPECT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM), 0xC0000000u);
        EXPECT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM + 4 * 71), 0xC0000047u);
        EXPECT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM + 4 * 72), 0x12345678u) << "72 longs, no more";
        EXPECT_EQ(text_at(cell(1, 14)), "SOUND");
        EXPECT_EQ(attr_at(cell(1, 14)), 20);
        EXPECT_EQ(r.sound_msgs, play_msgs(1, 0x11)) << "command 0 at entry";
        EXPECT_EQ(hm.ram16(RAM_VOLUME), EEPROM_VOLUME) << "the settings were reloaded";
        EXPECT_EQ(hm.ram32(a6 - (extended ? 28 : 8)), EEPROM_VOLUME);
    }
    // Back from either page, the selector returns to the menu in the same call.
    const native_regs_t menu = menu_at(0);
    for (uint32_t back : {SOUND_SELECTOR_BACK, SOUND_SELECTOR_BACK_EXT}) {
        native_regs_t in = menu;
        in.a[7] -= 8;
        hm.put32(in.a[7], SVC_PAGE_RETURN);
        hm.put32(in.a[7] + 4, HUB_MENU);
        in.a[7] -= 4;
        hm.put32(in.a[7], back);
        const RowResult r = resume(in, back);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, HUB_WAIT);
        EXPECT_EQ(r.regs.a[7], menu.a[7]);
    }
}

// Both pages upload the glyphs again on entry, so the selector's own upload
// shows only with the pages stood in for: a stand-in that records what it is
// entered with and waits, touching nothing.
struct PageEntered {
    uint32_t pc = 0, d0 = 0, d1 = 0, back = 0;
    std::vector<uint32_t> glyphs;
};
PageEntered g_entered;
uint32_t stand_in_page(native_ctx_t* c, native_regs_t* r, uint32_t pc) {
    g_entered = {pc, r->d[0], r->d[1], rd32(c, r->a[7]), {}};
    for (uint32_t i = 0; i <= 72; i++) g_entered.glyphs.push_back(rd32(c, BAR_GLYPHS_CHAR_RAM + 4 * i));
    return pc == SOUND_TEST_ENTRY ? SOUND_TEST_WAIT : EXT_SOUND_WAIT;
}

TEST_F(SoundPages, SelectorUploadsTheBarGlyphsItselfBeforeEitherPage) {
    tq_native_table_t pages_stood_in = *tq_native_program_table();
    for (tq_seg_group_t& g : pages_stood_in.segs)
        if (g.lo == tq_seg_range_of(SOUND_TEST_ENTRY)->lo || g.lo == tq_seg_range_of(EXT_SOUND_ENTRY)->lo)
            g.fn = stand_in_page;
    enable(&pages_stood_in);
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        for (uint32_t i = 0; i <= 72; i++) hm.put32(BAR_GLYPHS_CHAR_RAM + 4 * i, 0x12345678);
        g_entered = {};
        const RowResult r = enter(extended);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, extended ? EXT_SOUND_WAIT : SOUND_TEST_WAIT);
        EXPECT_EQ(g_entered.pc, extended ? EXT_SOUND_ENTRY : SOUND_TEST_ENTRY);
        EXPECT_EQ(g_entered.back, extended ? SOUND_SELECTOR_BACK_EXT : SOUND_SELECTOR_BACK);
        // The glyph routine leaves 72 in D1 and D0, whose low byte then takes the button's bit.
        EXPECT_EQ(g_entered.d1, 72u);
        EXPECT_EQ(g_entered.d0, extended ? 0u : 2u);
        ASSERT_EQ(g_entered.glyphs.size(), 73u);
        EXPECT_EQ(g_entered.glyphs[0], 0xC0000000u);
        EXPECT_EQ(g_entered.glyphs[71], 0xC0000047u);
        EXPECT_EQ(g_entered.glyphs[72], 0x12345678u) << "72 longs, no more";
        EXPECT_TRUE(r.sound_msgs.empty()) << "the selector sends nothing of its own";
    }
}

TEST_F(SoundPages, SoundTestEntryLeavesItsStateAndTheCommandWordOnTheStack) {
    // A2 comes in as something else than the text layer, and is saved.
    hm.put_bytes(TASK_STACK - 0x100, std::vector<uint8_t>(0x100, 0xA5));  // where the locals go
    native_regs_t m = menu_at(0);
    m.a[2] = 0x0040A000;
    const RowResult r = resume(m, HUB_FRAME, SELECT);
    ASSERT_TRUE(r.done());
    const uint32_t a6 = r.regs.a[6], a7 = a6 - 48;
    EXPECT_EQ(hm.ram32(a6 - 24), 0x0040A000u) << "the caller's A2 saved";
    EXPECT_EQ(r.regs.a[7], a7);
    EXPECT_EQ(hm.ram32(a6 - 12), 3u);
    EXPECT_EQ(hm.ram32(a6 - 8), EEPROM_VOLUME);
    EXPECT_EQ(r.regs.d[2], 0u);
    EXPECT_EQ(r.regs.d[3], 0xFFFFFFFFu);
    EXPECT_EQ(r.regs.d[4], 71u);
    EXPECT_EQ(r.regs.d[6], 1u);
    EXPECT_EQ(r.regs.d[7], 0u);
    EXPECT_EQ(r.regs.a[0], EEPROM_VOLUME);
    EXPECT_EQ(r.regs.a[2], GFX_TEXT_RAM);
    EXPECT_EQ(r.regs.a[3], RAM_VOLUME);
    EXPECT_EQ(r.regs.a[4], 0x005666u);
    // The command word stayed while the reload and the title were called above it.
    EXPECT_EQ(hm.ram16(a7 - 2), 0);
    EXPECT_EQ(hm.ram32(a7 - 6), 0x1A2092u) << "the title's format over the reload's return";
    EXPECT_EQ(hm.ram16(a7 - 8), 10);
    EXPECT_EQ(hm.ram32(a7 - 12), cell(1, 14));
    EXPECT_EQ(hm.ram32(a7 - 16), 0x1A015Au);

    // Entered through its own row, with no selector before it, the page
    // uploads the bar glyphs itself.
    native_regs_t direct = r.regs;
    direct.a[7] = a6 + 4;
    direct.a[6] = hm.ram32(a6);
    for (uint32_t i = 0; i <= 72; i++) hm.put32(BAR_GLYPHS_CHAR_RAM + 4 * i, 0x12345678);
    const RowResult own = resume(direct, SOUND_TEST_ENTRY);
    ASSERT_TRUE(own.done());
    EXPECT_EQ(own.regs.pc, SOUND_TEST_WAIT);
    EXPECT_EQ(own.regs.a[7], a7);
    EXPECT_EQ(own.regs.d[4], 71u);
    EXPECT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM), 0xC0000000u);
    EXPECT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM + 4 * 71), 0xC0000047u);
    EXPECT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM + 4 * 72), 0x12345678u) << "72 longs, no more";
}

TEST_F(SoundPages, SoundTestPlaysTheToneOnTheVolumeRowAndStopsWhatItStarted) {
    native_regs_t r = enter(false).regs;
    struct Frame {
        uint8_t edges, held;
        uint32_t cursor, last_started;
        Msgs msgs;
    } frames[] = {
        {NEXT, NONE, 1, 76, play_msgs(9, 0x76)},
        {NEXT, NONE, 2, 0xFFFFFFFF, stop_msgs(9)},
        {NONE, NONE, 2, 0xFFFFFFFF, {}},
        {NEXT, NONE, 0, 0xFFFFFFFF, {}},
        {uint8_t(NEXT & PREV), NONE, 0, 0xFFFFFFFF, joined(play_msgs(9, 0x76), stop_msgs(9))},
        {PREV, NONE, 2, 0xFFFFFFFF, {}},
        {PREV, NONE, 1, 76, play_msgs(9, 0x76)},
        {PREV, NONE, 0, 0xFFFFFFFF, stop_msgs(9)},
        // The sound row: play, play again (the first stops), change the number.
        {SELECT, NONE, 0, 1, play_msgs(2, 0x22)},
        {SELECT, NONE, 0, 1, joined(stop_msgs(2), play_msgs(2, 0x22))},
        {NONE, RAISE, 0, 1, {}},
        {NONE, LOWER, 0, 1, {}},
        {NONE, LOWER, 0, 1, {}},
        // Select with lower plays the number the frame's edit gives.
        {NONE, RAISE, 0, 1, {}},
        {SELECT, LOWER, 0, 1, joined(stop_msgs(2), play_msgs(2, 0x22))},
    };
    for (uint32_t i = 0; i < std::size(frames); i++) {
        SCOPED_TRACE(i);
        const Frame& f = frames[i];
        hm.put16(RAM_HOLD_REPEAT, 0);
        const RowResult res = resume(r, SOUND_TEST_FRAME, f.edges, f.held);
        ASSERT_TRUE(res.done());
        EXPECT_EQ(res.regs.pc, SOUND_TEST_WAIT);
        EXPECT_EQ(res.regs.a[7], r.a[7]);
        EXPECT_EQ(res.regs.d[2], f.cursor);
        EXPECT_EQ(res.regs.d[3], f.last_started);
        EXPECT_EQ(res.sound_msgs, f.msgs);
        EXPECT_EQ(volume_writes(res), std::vector<uint8_t>(4, EEPROM_VOLUME));
        r = res.regs;
    }
    EXPECT_EQ(r.d[6], 1u) << "never below sound 1";
    EXPECT_EQ(text_at(cell(8, 7)), "NO 1");
    EXPECT_EQ(attr_at(cell(8, 7)), 16);
    EXPECT_EQ(text_at(cell(19, 7)), "EXIT");
    EXPECT_EQ(attr_at(cell(19, 7)), 14);
    // Never above the ROM's last sound.
    r.d[6] = LAST_SOUND;
    hm.put16(RAM_HOLD_REPEAT, 0);
    r = step(r, SOUND_TEST_FRAME, SOUND_TEST_WAIT, NONE, RAISE);
    EXPECT_EQ(r.d[6], LAST_SOUND);
    // Leaving with a sound still noted in D3 stops that sound: its word and
    // return go below A7, which ends where it was. The tone starts on the
    // volume row; the cursor is then put on the exit row by hand, which no
    // key does. The keys' way down stops the tone first, so the page leaves
    // with none noted, stops nothing and leaves the volume call's words there.
    r.d[2] = 0;
    r = step(r, SOUND_TEST_FRAME, SOUND_TEST_WAIT, NEXT);
    ASSERT_EQ(r.d[3], 76u);
    const uint16_t volume = uint16_t(hm.ram32(r.a[6] - 8));
    const struct {
        const char* what;
        uint32_t started;
        Msgs msgs;
        uint16_t word;      // at A7-2
        uint32_t below_it;  // at A7-6
    } leaves[] = {
        {"the tone noted", 76, stop_msgs(9), 76, 0x1A0340},
        {"none noted", 0xFFFFFFFF, {}, volume, uint32_t(volume) << 16 | volume},
    };
    for (const auto& l : leaves) {
        SCOPED_TRACE(l.what);
        r.d[2] = 2;
        r.d[3] = l.started;
        const RowResult leaving = resume(r, SOUND_TEST_FRAME, SELECT);
        ASSERT_TRUE(leaving.done());
        EXPECT_EQ(leaving.regs.pc, SOUND_TEST_PROMPT_WAIT);
        EXPECT_EQ(leaving.regs.a[7], r.a[7]);
        EXPECT_EQ(leaving.sound_msgs, l.msgs);
        EXPECT_EQ(hm.ram16(r.a[7] - 2), l.word);
        EXPECT_EQ(hm.ram32(r.a[7] - 6), l.below_it);
    }
}

TEST_F(SoundPages, SoundTestVolumeRowSetsTheVolumeEveryFrameWithItsBar) {
    native_regs_t r = enter(false).regs;
    r = step(r, SOUND_TEST_FRAME, SOUND_TEST_WAIT, NEXT);
    hm.put16(RAM_HOLD_REPEAT, 0);
    hm.put16(cell(11, 27), 0x4141);
    hm.put16(cell(11, 28), 0x4141);
    const RowResult res = resume(r, SOUND_TEST_FRAME, NONE, RAISE);
    ASSERT_TRUE(res.done());
    EXPECT_EQ(hm.ram32(r.a[6] - 8), 21u);
    EXPECT_EQ(hm.ram16(RAM_VOLUME), 21);
    EXPECT_EQ(volume_writes(res), std::vector<uint8_t>(4, 21));
    EXPECT_EQ(res.regs.d[0], 21u);
    EXPECT_EQ(text_at(cell(10, 20)), "VOL");
    EXPECT_EQ(text_at(cell(11, 7)), "LEVEL");
    EXPECT_EQ(hm.ram16(cell(11, 20)), 8 * 512 + 24);
    EXPECT_EQ(hm.ram16(cell(11, 21)), 8 * 512 + 24);
    EXPECT_EQ(hm.ram16(cell(11, 22)), 8 * 512 + 16 + 5);
    EXPECT_EQ(hm.ram16(cell(11, 27)), 0) << "the bar clears its eight cells";
    EXPECT_EQ(hm.ram16(cell(11, 28)), 0x4141) << "and no more";
    // The volume's call: four words and its return, below A7.
    EXPECT_EQ(hm.ram32(res.regs.a[7] - 12), 0x1A032Au);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(hm.ram16(res.regs.a[7] - 8 + 2 * i), 21) << i;
    // The volume stops at 63 and at 0.
    hm.put32(r.a[6] - 8, 63);
    hm.put16(RAM_HOLD_REPEAT, 0);
    r = step(res.regs, SOUND_TEST_FRAME, SOUND_TEST_WAIT, NONE, RAISE);
    EXPECT_EQ(hm.ram32(r.a[6] - 8), 63u);
    hm.put32(r.a[6] - 8, 0);
    hm.put16(RAM_HOLD_REPEAT, 0);
    r = step(r, SOUND_TEST_FRAME, SOUND_TEST_WAIT, NONE, LOWER);
    EXPECT_EQ(hm.ram32(r.a[6] - 8), 0u);
}

// Exit row, prompt, second answer: the volume edit is dropped and the page
// returns through the selector to the menu.
TEST_F(SoundPages, SoundTestSecondAnswerReloadsTheVolumeAndReturnsToTheMenu) {
    const native_regs_t menu = menu_at(0);
    native_regs_t r = enter(false).regs;
    r = step(r, SOUND_TEST_FRAME, SOUND_TEST_WAIT, NEXT);  // the tone starts
    hm.put16(RAM_HOLD_REPEAT, 0);
    r = step(r, SOUND_TEST_FRAME, SOUND_TEST_WAIT, NONE, RAISE);
    EXPECT_EQ(hm.ram16(RAM_VOLUME), EEPROM_VOLUME + 1);
    r = step(r, SOUND_TEST_FRAME, SOUND_TEST_WAIT, NEXT);
    // Only the leave flag's low word counts.
    native_regs_t high_word = r;
    high_word.d[7] = 0x10000;
    EXPECT_EQ(step(high_word, SOUND_TEST_FRAME, SOUND_TEST_WAIT).d[7], 0x10000u);
    const RowResult leaving = resume(r, SOUND_TEST_FRAME, SELECT);
    ASSERT_TRUE(leaving.done());
    EXPECT_EQ(leaving.regs.pc, SOUND_TEST_PROMPT_WAIT);
    EXPECT_EQ(leaving.regs.d[7], 1u) << "the leave flag";
    EXPECT_EQ(leaving.sound_msgs, Msgs{}) << "the tone was stopped when the cursor left its row";
    EXPECT_EQ(hm.ram8(cell(19, 7) + 1), 0) << "cleared for the prompt";
    r = step(leaving.regs, SOUND_TEST_PROMPT, SOUND_TEST_CHOICE_WAIT);
    EXPECT_EQ(text_at(cell(1, 14)), "SOUND");
    EXPECT_EQ(text_at(cell(6, 11)), "LEAVE?");
    EXPECT_EQ(text_at(cell(8, 14)), "SURE?");
    EXPECT_EQ(attr_at(cell(1, 14)), 20) << "the title in colour 10";
    EXPECT_EQ(attr_at(cell(6, 11)), 14) << "the captions in colour 7";
    EXPECT_EQ(attr_at(cell(8, 14)), 14);
    EXPECT_EQ(hm.ram32(r.a[7] - 34), 0x1A037Eu) << "the question's return, popped with the other two";
    EXPECT_EQ(r.d[2], 0u);
    EXPECT_EQ(r.d[7], 0u);
    hm.put16(RAM_HOLD_REPEAT, 0);
    r = step(r, SOUND_TEST_CHOICE, SOUND_TEST_CHOICE_WAIT, NEXT, RAISE);
    EXPECT_EQ(r.d[2], 1u) << "raise moves the choice, next does not";
    EXPECT_EQ(text_at(SECOND_CELL), "OK");
    EXPECT_EQ(hm.ram32(r.a[7] - 14), 0x1A03F8u);
    // A table word of no case: no highlight call, so the caption line's return stays.
    hm.poke_rom16(0x1A03D6, 7);
    EXPECT_EQ(hm.ram32(step(r, SOUND_TEST_CHOICE, SOUND_TEST_CHOICE_WAIT).a[7] - 14), 0x1A03BEu);
    hm.poke_rom16(0x1A03D6, 20);
    // The confirm flag is the same register, its low word tested the same way.
    high_word = r;
    high_word.d[7] = 0x10000;
    EXPECT_EQ(step(high_word, SOUND_TEST_CHOICE, SOUND_TEST_CHOICE_WAIT).d[7], 0x10000u);
    // The selector's return and the menu's above it: either one elsewhere
    // declines before the EEPROM's ports.
    for (const uint32_t above : {4u, 8u}) {
        const uint32_t kept = hm.ram32(r.a[6] + above);
        hm.put32(r.a[6] + above, 0x1A0000);
        EXPECT_TRUE(declined_clean(resume(r, SOUND_TEST_CHOICE, SELECT))) << above;
        hm.put32(r.a[6] + above, kept);
    }
    const RowResult back = resume(r, SOUND_TEST_CHOICE, SELECT);
    ASSERT_TRUE(back.done());
    EXPECT_EQ(back.regs.pc, HUB_WAIT);
    EXPECT_EQ(hm.ram8(cell(1, 14) + 1), 0) << "the page cleared its screen on leaving";
    EXPECT_EQ(back.regs.a[7], menu.a[7]);
    for (uint32_t k : {3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(back.regs.d[k], menu.d[k]) << k;
    EXPECT_EQ(hm.ram16(RAM_VOLUME), EEPROM_VOLUME) << "the edit is dropped";
    EXPECT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM), 0x80u << 16) << "the menu's font back";
}

TEST_F(SoundPages, SoundTestFirstAnswerWritesTheVolumeAndLeavesTheReturnToThe68kCode) {
    native_regs_t r = enter(false).regs;
    r = step(r, SOUND_TEST_FRAME, SOUND_TEST_WAIT, NEXT);
    hm.put16(RAM_HOLD_REPEAT, 0);
    r = step(r, SOUND_TEST_FRAME, SOUND_TEST_WAIT, NONE, RAISE);
    r = step(r, SOUND_TEST_FRAME, SOUND_TEST_WAIT, NEXT);
    r = step(r, SOUND_TEST_FRAME, SOUND_TEST_PROMPT_WAIT, SELECT);
    r = step(r, SOUND_TEST_PROMPT, SOUND_TEST_CHOICE_WAIT);
    const RowResult saved = resume(r, SOUND_TEST_CHOICE, SELECT);
    EXPECT_TRUE(saved.declined());
    EXPECT_EQ(chip(7) >> 8, EEPROM_VOLUME + 1) << "the EEPROM holds the new volume";
    EXPECT_FALSE(saved.mmio_at(HW_IO_PORT13).empty());
}

// Every decline of a sound page is settled before the call's first sound or
// EEPROM write.
TEST_F(SoundPages, DeclinesComeBeforeTheFirstSoundOrPortWrite) {
    const native_regs_t menu = menu_at(0);
    tq_ns.suppress_mmio = 1;  // a verified run: the EEPROM cannot answer
    hm.put8(RAM_COIN_HELD, NONE);
    EXPECT_TRUE(declined_clean(resume(menu, HUB_FRAME, SELECT)));
    hm.put8(RAM_COIN_HELD, 0xFD);
    EXPECT_TRUE(declined_clean(resume(menu, HUB_FRAME, SELECT)));
    tq_ns.suppress_mmio = 0;

    // A format the formatter could decline on, in the frame that would play the tone.
    native_regs_t r = enter(false).regs;
    rom_string(0x1A20B0, "%s");
    EXPECT_TRUE(declined_clean(resume(r, SOUND_TEST_FRAME, NEXT)));
    rom_string(0x1A20B0, "%40d%40d");
    EXPECT_TRUE(declined_clean(resume(r, SOUND_TEST_FRAME, NEXT)));
    rom_string(0x1A20B0, "VOL");
    EXPECT_TRUE(resume(r, SOUND_TEST_FRAME, NEXT).done());

    // A row count beyond 64 is not the page's own; up to it, rows whose table
    // word names no row draw nothing, and select on one of them does nothing.
    hm.put32(r.a[6] - 12, 65);
    EXPECT_TRUE(declined_clean(resume(r, SOUND_TEST_FRAME, NEXT)));
    native_regs_t far = r;
    far.d[2] = 40;
    hm.put32(r.a[6] - 12, 3);
    const RowResult own = resume(far, SOUND_TEST_FRAME, SELECT);
    ASSERT_TRUE(own.done());
    const std::vector<uint16_t> shown = text_layer();
    hm.put32(r.a[6] - 12, 64);
    const RowResult most = resume(far, SOUND_TEST_FRAME, SELECT);
    ASSERT_TRUE(most.done());
    EXPECT_EQ(most.regs.pc, SOUND_TEST_WAIT);
    EXPECT_EQ(most.regs.a[7], own.regs.a[7]);
    EXPECT_EQ(most.regs.d[4], 64u);
    EXPECT_EQ(text_layer(), shown);
    hm.put32(r.a[6] - 12, 3);

    // A title that could not be printed declines the entry before command 0.
    rom_string(0x1A2092, "%*d");
    hm.put8(RAM_COIN_HELD, NONE);
    EXPECT_TRUE(declined_clean(resume(menu, HUB_FRAME, SELECT)));
}

// ---- extended sound test ------------------------------------------------------------

class ExtendedPage : public SoundPages {
protected:
    uint32_t record(uint32_t n) const { return hm.ram32(RAM_SND_ENTRIES + 4 * n); }
    uint16_t level(const native_regs_t& r, uint32_t voice) const { return hm.ram16(r.a[6] - 24 + 2 * voice); }
    // A frame with the hold counter reset, so a raise or lower steps once.
    RowResult frame(const native_regs_t& r, uint8_t edges = NONE, uint8_t held = NONE) {
        hm.put16(RAM_HOLD_REPEAT, 0);
        return resume(r, EXT_SOUND_FRAME, edges, held);
    }
    native_regs_t run(const native_regs_t& r, uint8_t edges = NONE, uint8_t held = NONE) {
        const RowResult res = frame(r, edges, held);
        EXPECT_TRUE(res.done());
        EXPECT_EQ(res.regs.pc, EXT_SOUND_WAIT);
        EXPECT_EQ(res.regs.a[7], r.a[7]);
        EXPECT_EQ(res.regs.d[2], 12u) << "D2 ends on the row count";
        return res.regs;
    }
};

TEST_F(ExtendedPage, EntryBuildsTheSoundTableAndStartsWithSilentVoices) {
    const RowResult r = enter(true);
    ASSERT_TRUE(r.done());
    const uint32_t a6 = r.regs.a[6];
    EXPECT_EQ(r.regs.a[7], a6 - 76);
    EXPECT_EQ(hm.ram32(RAM_SND_TABLE), RAM_SND_ENTRIES);
    EXPECT_EQ(record(2), RAM_SND_RECORDS + 3 + 3);
    EXPECT_EQ(hm.ram8(record(2)), 2);
    EXPECT_EQ(hm.ram32(a6 - 40), 12u);
    EXPECT_EQ(hm.ram32(a6 - 36), 0xFFFFFFFFu);
    EXPECT_EQ(hm.ram32(a6 - 32), 0u);
    EXPECT_EQ(hm.ram16(a6 - 6), 0);
    for (uint32_t v = 0; v < 8; v++) EXPECT_EQ(level(r.regs, v), 0) << v;
    EXPECT_EQ(r.regs.d[2], 8u);
    EXPECT_EQ(r.regs.d[3], 1u);
    EXPECT_EQ(r.regs.d[4], 0u);
    EXPECT_EQ(r.regs.d[7], 0xFFFFFFFFu);
    EXPECT_EQ(r.regs.a[2], GFX_TEXT_RAM);
    EXPECT_EQ(r.regs.a[4], 0x1A1BA6u);
    EXPECT_EQ(r.regs.a[0], EEPROM_VOLUME);
    // The title's call was the last: its format, colour, cell and return below A7.
    EXPECT_EQ(hm.ram32(a6 - 76 - 4), 0x1A2092u);
    EXPECT_EQ(hm.ram32(a6 - 76 - 14), 0x1A04CCu);

    // Entered through its own row with the same stack, over locals that an
    // earlier visit left: every one is written whole.
    native_regs_t direct = r.regs;
    direct.a[7] = a6 + 4;
    direct.a[6] = hm.ram32(a6);
    hm.put_bytes(a6 - 40, std::vector<uint8_t>(40, 0xA5));
    // With no selector before it the page's own upload puts the bar glyphs in place.
    for (uint32_t i = 0; i <= 72; i++) hm.put32(BAR_GLYPHS_CHAR_RAM + 4 * i, 0x12345678);
    const RowResult own = resume(direct, EXT_SOUND_ENTRY);
    ASSERT_TRUE(own.done());
    EXPECT_EQ(own.regs.pc, EXT_SOUND_WAIT);
    EXPECT_EQ(own.regs.a[7], r.regs.a[7]);
    EXPECT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM), 0xC0000000u);
    EXPECT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM + 4 * 71), 0xC0000047u);
    EXPECT_EQ(hm.ram32(BAR_GLYPHS_CHAR_RAM + 4 * 72), 0x12345678u) << "72 longs, no more";
    EXPECT_EQ(hm.ram32(a6 - 40), 12u);
    EXPECT_EQ(hm.ram32(a6 - 36), 0xFFFFFFFFu);
    EXPECT_EQ(hm.ram32(a6 - 32), 0u);
    EXPECT_EQ(hm.ram32(a6 - 28), EEPROM_VOLUME);
    for (uint32_t v = 0; v < 8; v++) EXPECT_EQ(level(own.regs, v), 0) << v;
    EXPECT_EQ(hm.ram16(a6 - 6), 0);
    EXPECT_EQ(hm.ram32(a6 - 4), 0xA5A5A5A5u) << "the four bytes above the leave word are not written";
}

TEST_F(ExtendedPage, ARomSoundOfUnknownKindDeclinesTheEntryBeforeItsSound) {
    hm.poke_rom8(RECORDS + 16 * 50, 5);
    EXPECT_TRUE(declined_clean(enter(true)));
    // So does the page's own entry row, which must stop at its first wait.
    native_regs_t direct = entry_regs();
    direct.a[7] = TASK_STACK;
    EXPECT_TRUE(declined_clean(resume(direct, EXT_SOUND_ENTRY)));
    // Once the table is built the ROM is not read again.
    hm.poke_rom8(RECORDS + 16 * 50, 4);
    ASSERT_TRUE(enter(true).done());
    hm.poke_rom8(RECORDS + 16 * 50, 5);
    EXPECT_TRUE(enter(true).done());
}

// Kind 0 and 1 sounds visit the voice rows and send the levels every frame;
// a new sound number resets the levels once.
TEST_F(ExtendedPage, VoiceLevelsResetPerSoundAndGoOutEveryFrame) {
    native_regs_t r = enter(true).regs;
    // Sound 4 is of kind 1, the last kind with voices: full levels.
    native_regs_t kind1 = r;
    kind1.d[3] = 3;
    kind1 = run(kind1, NONE, RAISE);
    EXPECT_EQ(kind1.d[3], 4u);
    EXPECT_EQ(text_at(cell(4, 4)), "NO 4") << "shown in the frame of the edit";
    for (uint32_t v = 0; v < 8; v++) EXPECT_EQ(level(kind1, v), 127) << v;
    hm.put8(RAM_SND_CHANNELS + 3, 3);     // sound 2's channel active: still no levels
    RowResult f = frame(r, NONE, RAISE);  // sound 2: a track, no voices
    ASSERT_TRUE(f.done());
    EXPECT_EQ(f.sound_msgs, Msgs{});
    EXPECT_EQ(f.regs.d[3], 2u);
    EXPECT_EQ(hm.ram32(r.a[6] - 36), 2u);
    for (uint32_t v = 0; v < 8; v++) EXPECT_EQ(level(f.regs, v), 0) << v;
    f = frame(f.regs, NONE, LOWER);  // sound 1: kind 0
    EXPECT_EQ(f.regs.d[3], 1u);
    for (uint32_t v = 0; v < 8; v++) EXPECT_EQ(level(f.regs, v), 127) << v;
    EXPECT_EQ(f.regs.d[6], 8u);
    EXPECT_EQ(f.sound_msgs, Msgs{}) << "the channel is not active yet";
    // Playing it activates the channel: the levels follow in the same frame.
    for (uint32_t v = 0; v < 8; v++) hm.put16(f.regs.a[6] - 24 + 2 * v, uint16_t(100 + v));
    f = frame(f.regs, SELECT);
    ASSERT_TRUE(f.done());
    Msgs want = play_msgs(2, 0x22);
    for (uint8_t v = 0; v < 8; v++) want.push_back({6, 0x8C, 2, uint8_t(v + 1), 4, uint8_t(100 + v)});
    EXPECT_EQ(f.sound_msgs, want);
    EXPECT_EQ(f.regs.d[7], 1u);
    EXPECT_EQ(level(f.regs, 0), 100) << "the same number keeps its levels";
    // Playing it again stops it first, and the stack comes back level.
    const RowResult again = frame(f.regs, SELECT);
    ASSERT_TRUE(again.done());
    EXPECT_EQ(again.regs.a[7], f.regs.a[7]);
    ASSERT_GE(again.sound_msgs.size(), 4u);
    EXPECT_EQ(Msgs(again.sound_msgs.begin(), again.sound_msgs.begin() + 4), joined(stop_msgs(2), play_msgs(2, 0x22)));

    // A voice row: its level moves, drawn with the voice number and a bar.
    r = run(f.regs, NEXT);
    r = run(r, NEXT);
    EXPECT_EQ(r.d[4], 2u);
    r = run(r, NONE, LOWER);
    EXPECT_EQ(level(r, 0), 99);
    EXPECT_EQ(text_at(cell(8, 33)), " 99") << "shown in the frame of the edit";
    // Play works from a voice row too: the sound is stopped and started again.
    const RowResult replay = frame(r, SELECT);
    ASSERT_TRUE(replay.done());
    Msgs replayed = joined(stop_msgs(2), play_msgs(2, 0x22));
    for (uint8_t v = 0; v < 8; v++) replayed.push_back({6, 0x8C, 2, uint8_t(v + 1), 4, uint8_t(v ? 100 + v : 99)});
    EXPECT_EQ(replay.sound_msgs, replayed);
    EXPECT_EQ(text_at(cell(8, 4)), "VOICE 1");
    EXPECT_EQ(attr_at(cell(8, 4)), 16);
    EXPECT_EQ(text_at(cell(8, 33)), " 99");
    EXPECT_EQ(text_at(cell(7, 17)), "-");
    EXPECT_EQ(hm.ram16(cell(8, 17) + 2 * 12), 8 * 512 + 16 + 3) << "twelve full cells and three eighths";
    EXPECT_EQ(text_at(cell(22, 4)), "VOICE 8");
    EXPECT_EQ(attr_at(cell(22, 4)), 14);
    // Select with lower on the sound row plays the number the frame's edit gives.
    native_regs_t two = replay.regs;
    two.d[4] = 0;
    two.d[3] = 2;
    const RowResult lowered = frame(two, SELECT, LOWER);
    ASSERT_TRUE(lowered.done());
    EXPECT_EQ(lowered.regs.d[3], 1u);
    EXPECT_EQ(lowered.regs.d[7], 1u);
    ASSERT_GE(lowered.sound_msgs.size(), 4u);
    EXPECT_EQ(Msgs(lowered.sound_msgs.begin(), lowered.sound_msgs.begin() + 4),
              joined(stop_msgs(2), play_msgs(2, 0x22)));
}

TEST_F(ExtendedPage, SoundsWithoutVoicesSkipTheVoiceRows) {
    native_regs_t base = run(enter(true).regs, NONE, RAISE);  // sound 2, a track
    struct Case {
        uint32_t from;
        uint8_t edges;
        uint32_t to;
    } cases[] = {
        {0, NEXT, 1}, {1, NEXT, 10}, {8, NEXT, 10}, {10, PREV, 1}, {3, PREV, 1}, {1, PREV, 0}, {11, NEXT, 0},
        {0, PREV, 11}, {10, NEXT, 11},
        // Both in one frame: after a skip down the previous-row bit counts
        // only where the skipped-to row's low two bits are 0.
        {1, uint8_t(NEXT & PREV), 10}, {3, uint8_t(NEXT & PREV), 1}, {5, uint8_t(NEXT & PREV), 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.from) + " " + hex(k.edges));
        native_regs_t in = base;
        in.d[4] = k.from;
        EXPECT_EQ(run(in, k.edges).d[4], k.to);
    }
    // With voices the rows are visited. The record's kind byte is signed: one
    // above 0x7F is below 2, a sound with voices and a parameter, whose new
    // number gives it full levels; 0x7F is none of them.
    const native_regs_t sound1 = run(base, NONE, LOWER);
    const struct {
        uint8_t kind;
        bool voices, parameter;
    } kinds[] = {
        {0x00, true, true},  {0x01, true, true},   {0x80, true, true},   {0xFE, true, true},
        {0x02, false, true}, {0x03, false, false}, {0x7F, false, false},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(hex(k.kind));
        hm.put8(record(1), k.kind);
        native_regs_t r = sound1;
        r.d[4] = 1;
        EXPECT_EQ(run(r, NEXT).d[4], k.voices ? 2u : 10u);
        r.d[4] = 10;
        EXPECT_EQ(run(r, PREV).d[4], k.voices ? 9u : 1u);
        r.d[4] = 0;
        hm.put32(r.a[6] - 36, 0xFFFFFFFF);
        run(r);
        for (uint32_t v = 0; v < 8; v++) EXPECT_EQ(level(r, v), k.voices ? 127 : 0) << v;
        EXPECT_EQ(hm.ram32(r.a[6] - 32), k.parameter ? 0x22u : 0u);
    }
}

TEST_F(ExtendedPage, ParameterRowEditsTheRecordOfSoundsWithOne) {
    native_regs_t r = run(enter(true).regs, NEXT);  // row 1, sound 1
    hm.put16(cell(6, 32), 0x4141);
    r = run(r, NONE, RAISE);
    EXPECT_EQ(hm.ram8(record(1) + 2), 0x23);
    EXPECT_EQ(hm.ram32(r.a[6] - 32), 0x23u);
    EXPECT_EQ(text_at(cell(6, 4)), "PARAM");
    EXPECT_EQ(text_at(cell(6, 33)), " 35");
    EXPECT_EQ(hm.ram16(cell(6, 17) + 8), 8 * 512 + 16 + 3) << "four full cells and three eighths";
    EXPECT_EQ(hm.ram16(cell(6, 32)), 0) << "the bar clears its sixteen cells, up to the value";
    // Playing from the parameter row uses the record as it was before this frame's write.
    const RowResult played = frame(r, SELECT, RAISE);
    EXPECT_EQ(played.sound_msgs.front(), (std::vector<uint8_t>{3, 0x81, 2}));
    EXPECT_EQ(played.sound_msgs[1], (std::vector<uint8_t>{4, 0x86, 2, 0x23}));
    EXPECT_EQ(hm.ram8(record(1) + 2), 0x24);
    // A block sound (kind 3) has no parameter: 0, and the record stays.
    native_regs_t block = played.regs;
    block.d[3] = 3;
    const uint8_t before = hm.ram8(record(3) + 2);
    block = run(block, NONE, RAISE);
    EXPECT_EQ(hm.ram32(block.a[6] - 32), 0u);
    EXPECT_EQ(hm.ram8(record(3) + 2), before);
}

TEST_F(ExtendedPage, EachRowsValueStopsAtItsLimits) {
    const native_regs_t base = enter(true).regs;
    enum Where { SOUND, PARAMETER, LEVEL, VOLUME };
    struct Case {
        const char* what;
        uint32_t row, sound;
        Where where;
        uint32_t before;
        uint8_t held;
        uint32_t after;
    } cases[] = {
        {"sound 1 is the lowest", 0, 1, SOUND, 1, LOWER, 1},
        {"the ROM's last sound is the highest", 0, LAST_SOUND, SOUND, LAST_SOUND, RAISE, LAST_SOUND},
        {"a kind-2 sound's parameter stops at 127", 1, 2, PARAMETER, 127, RAISE, 127},
        {"a parameter stops at 0", 1, 1, PARAMETER, 0, LOWER, 0},
        // The record's byte is signed: 0xC8 is -56, which the edit brings up to 0.
        {"a parameter byte above 127 reads negative", 1, 1, PARAMETER, 0xC8, LOWER, 0},
        {"a voice level stops at 127", 2, 1, LEVEL, 127, RAISE, 127},
        {"a voice level stops at 0", 2, 1, LEVEL, 0, LOWER, 0},
        {"the volume stops at 63", 10, 1, VOLUME, 63, RAISE, 63},
        {"the volume stops at 0", 10, 1, VOLUME, 0, LOWER, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        native_regs_t in = base;
        in.d[4] = k.row;
        in.d[3] = k.sound;
        hm.put32(in.a[6] - 36, k.sound);  // its levels already set
        if (k.where == PARAMETER) hm.put8(record(k.sound) + 2, uint8_t(k.before));
        if (k.where == LEVEL) hm.put16(in.a[6] - 24, uint16_t(k.before));
        if (k.where == VOLUME) hm.put32(in.a[6] - 28, k.before);
        const native_regs_t out = run(in, NONE, k.held);
        switch (k.where) {
        case SOUND: EXPECT_EQ(out.d[3], k.after); break;
        case PARAMETER:
            EXPECT_EQ(hm.ram32(in.a[6] - 32), k.after);
            EXPECT_EQ(hm.ram8(record(k.sound) + 2), k.after);
            break;
        case LEVEL: EXPECT_EQ(level(out, 0), k.after); break;
        case VOLUME:
            EXPECT_EQ(hm.ram32(in.a[6] - 28), k.after);
            EXPECT_EQ(hm.ram16(RAM_VOLUME), k.after);
            break;
        }
    }
    // Off the cursor a negative parameter is shown and written back as it is.
    native_regs_t in = base;
    in.d[4] = 0;
    in.d[3] = 1;
    hm.put32(in.a[6] - 36, 1);
    hm.put8(record(1) + 2, 0xC8);
    run(in);
    EXPECT_EQ(hm.ram32(in.a[6] - 32), 0xFFFFFFC8u);
    EXPECT_EQ(text_at(cell(6, 33)), "-56");
    EXPECT_EQ(hm.ram8(record(1) + 2), 0xC8);
}

// The exit row stops the last sound, the volume goes to the EEPROM at once,
// and the page returns through the selector to the menu.
TEST_F(ExtendedPage, ExitSavesTheVolumeAndReturnsToTheMenu) {
    const native_regs_t menu = menu_at(0);
    native_regs_t r = enter(true).regs;
    {
        // Left before any sound was started: the frame stops nothing.
        const native_regs_t on_exit = run(r, PREV);
        EXPECT_EQ(on_exit.d[4], 11u);
        const RowResult quit = frame(on_exit, SELECT);
        ASSERT_TRUE(quit.done());
        EXPECT_EQ(quit.regs.pc, EXT_SOUND_SAVE_WAIT);
        EXPECT_EQ(quit.regs.a[7], on_exit.a[7]);
        EXPECT_TRUE(quit.sound_msgs.empty());
        // Below A7 the volume call's words and return, not a stop's.
        EXPECT_EQ(hm.ram16(quit.regs.a[7] - 2), EEPROM_VOLUME);
        EXPECT_EQ(hm.ram32(quit.regs.a[7] - 12), 0x1A0902u);
        EXPECT_FALSE(quit.changed(quit.regs.a[7] - 6));
        hm.put16(r.a[6] - 6, 0);
    }
    r = run(r, SELECT);  // play sound 1
    EXPECT_EQ(text_at(cell(4, 4)), "NO 1");
    for (int i = 0; i < 10; i++) r = run(r, NEXT);
    EXPECT_EQ(r.d[4], 10u);
    hm.put16(cell(24, 24), 0x4141);
    r = run(r, NONE, LOWER);
    EXPECT_EQ(hm.ram16(RAM_VOLUME), EEPROM_VOLUME - 1);
    EXPECT_EQ(hm.ram16(cell(24, 24)), 0) << "the volume bar clears its eight cells";
    EXPECT_EQ(text_at(cell(24, 25)), " 19") << "and no more";
    // The volume row's bar on its own line: 19 is two full cells and three eighths.
    EXPECT_EQ(hm.ram16(cell(24, 17)), 8 * 512 + 24);
    EXPECT_EQ(hm.ram16(cell(24, 19)), 8 * 512 + 16 + 3);
    EXPECT_EQ(text_at(cell(23, 17)), "VOL");
    EXPECT_EQ(text_at(cell(24, 4)), "LEVEL");
    EXPECT_EQ(attr_at(cell(24, 4)), 16) << "the cursor row's colour 8";
    r = run(r, NEXT);
    r.d[3] = 4;  // another number chosen since: the sound last started is the one stopped
    const RowResult left = frame(r, SELECT);
    ASSERT_TRUE(left.done());
    EXPECT_EQ(left.regs.pc, EXT_SOUND_SAVE_WAIT);
    EXPECT_EQ(left.sound_msgs.back(), (std::vector<uint8_t>{3, 0x82, 2})) << "sound 1 stopped";
    // The stop's word is popped again; it and the call's return stay below A7.
    EXPECT_EQ(left.regs.a[7], r.a[7]);
    EXPECT_EQ(hm.ram16(left.regs.a[7] - 2), 1);
    EXPECT_EQ(hm.ram32(left.regs.a[7] - 6), 0x1A091Au);
    const RowResult saved = resume(left.regs, EXT_SOUND_SAVE);
    ASSERT_TRUE(saved.done());
    EXPECT_EQ(saved.regs.pc, HUB_WAIT);
    EXPECT_EQ(saved.regs.a[7], menu.a[7]);
    EXPECT_EQ(hm.ram32(left.regs.a[7] - 4), 0x1A0934u) << "the save's return, popped with A2";
    EXPECT_EQ(hm.ram32(left.regs.a[7] - 8), GFX_TEXT_RAM) << "the page's A2, kept before the save takes its own";
    EXPECT_EQ(chip(7) >> 8, EEPROM_VOLUME - 1);
    EXPECT_EQ(hm.ram8(VOLUME_BYTE), EEPROM_VOLUME - 1);

    // A write that does not read back declines after the failure's latches;
    // so does a stack that would not return to the menu. (The menu, back
    // from the page, wrote its font upload's return over its own return
    // above the page: that is put back first.)
    ASSERT_EQ(hm.ram32(left.regs.a[6] + 8), 0x1A1BA0u);
    hm.put32(left.regs.a[6] + 8, SVC_PAGE_RETURN);
    mmio_seam = [&](uint32_t, uint8_t) {
        if ((chip(7) >> 8) == EEPROM_VOLUME - 1) chip(7) ^= 0x0100;
    };
    const RowResult failed = resume(left.regs, EXT_SOUND_SAVE);
    EXPECT_TRUE(failed.declined());
    EXPECT_EQ(failed.mmio_at(HW_IO_LATCH1), std::vector<uint8_t>{0});
    EXPECT_EQ(failed.mmio_at(HW_IO_LATCH5), std::vector<uint8_t>{0});
    mmio_seam = nullptr;
    // The selector's return and the menu's above it: either one elsewhere declines.
    for (const uint32_t above : {4u, 8u}) {
        const uint32_t kept = hm.ram32(left.regs.a[6] + above);
        hm.put32(left.regs.a[6] + above, 0x1A0000);
        EXPECT_TRUE(declined_clean(resume(left.regs, EXT_SOUND_SAVE))) << above;
        hm.put32(left.regs.a[6] + above, kept);
    }
}

TEST_F(ExtendedPage, AFrameDeclinesOnItsFormatsBeforeAnySound) {
    native_regs_t r = enter(true).regs;
    rom_string(0x1A2126, "%s");
    EXPECT_TRUE(declined_clean(frame(r, SELECT)));
    rom_string(0x1A2126, "VOICE %d");
    EXPECT_TRUE(frame(r, SELECT).done());
    // A row count beyond 64 is not the page's own.
    hm.put32(r.a[6] - 40, 65);
    EXPECT_TRUE(declined_clean(frame(r)));
    hm.put32(r.a[6] - 40, 64);
    EXPECT_TRUE(frame(r).done());
}

}  // namespace

namespace {

// The pages ask before their first sound whether a format prints within the
// formatter's 64-byte buffer whatever numbers it gets: the widest output of
// each conversion counts, and anything that reads a string, an argument's
// width or a precision the format does not set answers no.
TEST_F(SoundPages, FormatsFitTheBufferByTheirWidestOutput) {
    const struct {
        std::string format;
        bool fits;
    } cases[] = {
        {std::string(63, 'a'), true},
        {std::string(64, 'a'), false},
        {"%63c", true},
        {"%64c", false},
        {"% 64d", false},  // a blank flag, then the width
        {"%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c", true},  // 21 of 3 bytes at most
        {"%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c", false},
        {"%P%P%P%P%P%Paaa", true},
        {"%P%P%P%P%P%Paaaa", false},
        {"%d%d%d%d%d", true},
        {"%.5d", true},
        {"%5d", true},
        {"%s", false},
        {"%*d", false},
        {"%n", false},
        {"%k", false},
        {"%f", false},
        {std::string("%") + char(0x1F) + std::string(62, 'a'), true},
        {"%", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.format);
        rom_string(0x1A3000, k.format);
        const uint32_t format = 0x1A3000;
        bool fits = false;
        capture([&] { fits = svc_formats_fit(&ctx, &format, 1); });
        EXPECT_EQ(fits, k.fits);
    }
    // Zeros up to a precision the format does not set itself cannot be counted.
    set_layouts({16, 114, 212, 212, 16, 114, 154, 154});
    rom_string(0x1A3000, "%d");
    const uint32_t format = 0x1A3000;
    bool fits = true;
    capture([&] { fits = svc_formats_fit(&ctx, &format, 1); });
    EXPECT_FALSE(fits);
}

}  // namespace

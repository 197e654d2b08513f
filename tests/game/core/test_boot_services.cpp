// Start-up and main-task services: scroll bases, rank reset, halt, screen
// reset, the credit lines and the service-switch reset, through their rows.
#include "game/core/boot.h"
#include "game/core/devboard.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/kernel.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "game/core/sound_cmd.h"
#include "game/core/sprite.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;
using Bytes = std::vector<uint8_t>;


// Each test gets a fresh machine with short zero-ended texts, no service edge, and sprite and
// video RAM available; a test then changes only the bytes its case depends on and calls a row by
// its ROM address. Results are read back as bytes of RAM, so expected values are written out in
// full rather than computed with the code under test.
class BootServices : public GameTest {
protected:
    BootServices() {
        hm.poke_rom_bytes(ROM_TEXT_FREE_PLAY, {'F', 'R', 'E', 'E', 0});
        hm.poke_rom_bytes(ROM_TEXT_CREDIT, {'C', 'R', 0});
        hm.poke_rom_bytes(ROM_TEXT_READY, {'P', 'U', 'S', 'H', 0});
        // The input bits are active low: 0xF7 (bit 3 clear) and 0xEF (bit 4 clear) are the edges
        // the tests below raise, and 0xE7 is both at once.
        hm.put8(RAM_SYS_PRESSED, 0xFF);  // no service input edge
        set_slots({.sprite_ram = true, .video_ram = true});
    }
    // The text cells from `cell` on: {attribute, character} pairs.
    Bytes cells(uint32_t cell, uint32_t n) const {
        Bytes out;
        for (uint32_t i = 0; i < 2 * n; i++) out.push_back(hm.ram8(cell + i));
        return out;
    }
};

TEST_F(BootServices, ScrollBasesByFlipScreen) {
    using Words = std::vector<uint16_t>;
    // Every word differs between the two lists, so a word left over from the unflipped pass would
    // fail the flipped one, which runs second on the same machine.
    const Words normal = {0xF600, 0xFF80, 0xF700, 0xF400, 0xF800, 0xF400, 0xF900, 0xFF80, 41, 24};
    const Words flipped_words = {0x2600, 0x8B80, 0x2700, 0x8000, 0x2800, 0x8000, 0x2900, 0x8B80, 158, 256};
    for (bool flipped : {false, true}) {
        hm.put16(RAM_FLIP_SCREEN, flipped ? 1 : 0);
        const StackCall s;
        const RowResult r = call_row(0x001C2C, s);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        Words got;
        for (uint32_t i = 0; i < 10; i++) got.push_back(hm.ram16(RAM_VREG_BASE + 2 * i));
        EXPECT_EQ(got, flipped ? flipped_words : normal);
        // Ranges include their last address: ten words are 20 bytes, offsets 0 to 19.
        EXPECT_TRUE(writes_only(r, {{RAM_VREG_BASE, RAM_VREG_BASE + 19}}));
        native_regs_t want = returned_regs(s);
        want.a[0] = RAM_VREG_END;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(BootServices, RankResetSetsTheAccumulatorFromTheDifficulty) {
    // The fill is non-zero so that a field reading 0 afterwards must have been written, and a
    // field still reading 0xEE bytes must have been left alone.
    for (uint32_t a = RAM_RANK_ACCUM; a < 0x40888C; a++) hm.put8(a, 0xEE);
    // 3 x 8 = 24 = 0x18, which sits in the high word of the 16.16 accumulator, giving 0x00180000.
    hm.put8(RAM_DIFFICULTY, 3);
    const StackCall s;
    const RowResult r = call_row(0x004216, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_EQ(hm.ram32(RAM_RANK_ACCUM), 0x00180000u) << "difficulty x 8.0";
    EXPECT_EQ(hm.ram32(RAM_RANK_WORD), 0xEEEEEEEEu) << "not one of the reset fields";
    EXPECT_EQ(hm.ram32(RAM_RANK_DEATH), 0u);
    EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 0u);
    EXPECT_EQ(hm.ram16(RAM_RANK_DEATHS), 0u);
    EXPECT_TRUE(same_regs(r.regs, returned_regs(s)));
    const native_regs_t e = entry_regs();
    // The saved registers stay in memory below the stack after the return, and the row has to
    // leave them there too. Five longs take 20 bytes: D0 is the lowest, A0 is at +12 and A1 at
    // +16.
    const uint32_t saves = s.entry_a7() - 20;
    EXPECT_EQ(hm.ram32(saves), e.d[0]);
    EXPECT_EQ(hm.ram32(saves + 12), e.a[0]);
    EXPECT_EQ(hm.ram32(saves + 16), e.a[1]);
}

TEST_F(BootServices, CreditLineCases) {
    struct Case {
        const char* name;
        bool free_play;
        uint8_t frame_low;
        uint8_t game_flags;
        uint16_t region, credits, first, counted;
        Bytes want;  // the cells from the credit line's cell on
    };
    // Free play wins over everything else. Otherwise PUSH needs region 2, flag 0x80 in the game
    // flags, and either a credit or a non-zero first-credit mark that the coin count has reached;
    // all other rows fall back to the credit text and its digit.
    const Case cases[] = {
        {"free play, bright", true, 0x04, 0, 0, 0, 0, 0, {14, 'F', 14, 'R', 14, 'E', 14, 'E'}},
        {"free play, dim", true, 0x03, 0, 0, 0, 0, 0, {16, 'F', 16, 'R', 16, 'E', 16, 'E'}},
        {"credits 3", false, 0, 0, 0, 3, 0, 0, {14, 'C', 14, 'R', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"credits 10 show A", false, 0, 0, 0, 10, 0, 0, {14, 'C', 14, 'R', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"region 2, credit wanted, coins reached", false, 0, 0x80, 2, 0, 2, 2, {14, 'P', 14, 'U', 14, 'S', 14, 'H'}},
        {"region 2, coins short", false, 0, 0x80, 2, 0, 2, 1, {14, 'C', 14, 'R', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"region 2, no first-credit coins", false, 0, 0x80, 2, 0, 0, 2, {14, 'C', 14, 'R', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"region 2, credit wanted, a credit", false, 0, 0x80, 2, 1, 0, 0, {14, 'P', 14, 'U', 14, 'S', 14, 'H'}},
        {"region 2, coins past the mark", false, 0, 0x80, 2, 0, 2, 3, {14, 'P', 14, 'U', 14, 'S', 14, 'H'}},
        // The count is compared as a signed word: 0x8000 lies below any mark.
        {"region 2, a count of 0x8000", false, 0, 0x80, 2, 0, 2, 0x8000, {14, 'C', 14, 'R', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"region 2, a mark of 0xFFFF is -1", false, 0, 0x80, 2, 0, 0xFFFF, 0, {14, 'P', 14, 'U', 14, 'S', 14, 'H'}},
        {"region 2, credit line not wanted", false, 0, 0x00, 2, 1, 2, 2, {14, 'C', 14, 'R', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"region 1, credits", false, 0, 0x80, 1, 1, 0, 0, {14, 'C', 14, 'R', 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // 32 bytes are 16 cells. Without this the text of the previous case would remain and the
        // zero cells expected after "CR" would fail.
        for (uint32_t i = 0; i < 32; i++) hm.put8(CREDIT_LINE_CELL + i, 0);
        hm.put8(RAM_FREE_PLAY, k.free_play);
        hm.put8(KERN_FRAME_LOW, k.frame_low);
        hm.put8(RAM_GAME_FLAGS, k.game_flags);
        // Bit 7 is set here even in the "not wanted" case, which still expects the credit text.
        // The row must therefore decide from the old game flags before it latches these over them.
        hm.put8(RAM_SYS_FLAGS, 0x85);
        hm.poke_rom16(0x1FFFFE, k.region);
        hm.put16(RAM_CREDITS, k.credits);
        hm.put16(RAM_COINS_FIRST, k.first);
        hm.put16(RAM_COUNT_A, k.counted);
        const StackCall s;
        const RowResult r = call_row(0x01033C, s);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        EXPECT_EQ(cells(CREDIT_LINE_CELL, uint32_t(k.want.size() / 2)), k.want);
        // The first character tells which text was drawn. Only the credit text is followed by a
        // count, a single hex digit in a cell of its own: 10 credits show as A.
        if (!k.free_play && k.want[1] == 'C') {
            const char digit = "0123456789ABCDEF"[k.credits & 0xF];
            EXPECT_EQ(cells(CREDIT_COUNT_CELL, 1), (Bytes{14, uint8_t(digit)}));
        }
        EXPECT_EQ(hm.ram8(RAM_GAME_FLAGS), 0x85) << "the frame's flags latched";
        EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0x05) << "the one-frame request cleared";
    }

    // With either service edge present this row leaves the frame to the original code and writes
    // nothing.
    for (uint8_t edge : {uint8_t(0xF7), uint8_t(0xEF)}) {
        hm.put8(RAM_SYS_PRESSED, edge);
        EXPECT_TRUE(declined_clean(call_row(0x01033C, StackCall{}))) << hex(edge);
    }
}

TEST_F(BootServices, ShortCreditLineDrawsOnlyWhenWanted) {
    hm.put16(RAM_CREDITS, 10);
    hm.put8(RAM_GAME_FLAGS, 0x7F);  // every flag but the request
    const StackCall s;
    RowResult r = call_row(0x010352, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    // Not a single RAM write is allowed, which is stricter than finding the text cells blank.
    EXPECT_TRUE(r.ram.empty());

    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CREDIT_LINE);
    // If the row tested a word instead of a byte, this 1 would read as free play and nothing would
    // be drawn.
    hm.put8(RAM_FREE_PLAY + 1, 0x01);  // the byte after the free-play byte is not part of it
    hm.put8(RAM_SYS_PRESSED, 0xE7);  // the service inputs are not its business
    r = call_row(0x010352, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_EQ(cells(CREDIT_LINE_CELL, 2), (Bytes{14, 'C', 14, 'R'}));
    EXPECT_EQ(cells(CREDIT_COUNT_CELL, 1), (Bytes{14, 'A'}));
    EXPECT_EQ(hm.ram8(RAM_GAME_FLAGS), 0x80) << "no latch";
    EXPECT_TRUE(same_regs(r.regs, returned_regs(s))) << "the row keeps every register";

    // Free play draws nothing, wanted or not.
    for (uint32_t i = 0; i < 4; i++) hm.put8(CREDIT_LINE_CELL + i, 0);
    hm.put8(RAM_FREE_PLAY, 1);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CREDIT_LINE);
    r = call_row(0x010352, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_TRUE(r.ram.empty());
}

TEST_F(BootServices, ServiceSwitchResetOnlyOnAnEdge) {
    hm.put8(RAM_COIN_MECH, 0xFF);
    hm.put8(RAM_COIN_OUT, 0x0F);
    hm.put8(RAM_SND_MUTE, 1);
    const StackCall s;
    RowResult r = call_row(0x010420, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_TRUE(r.ram.empty());

    // On the edge: the three bytes cleared (their neighbours kept), the
    // sprite list and the layers cleared, every sound stopped.
    hm.put8(RAM_SYS_PRESSED, 0xEF);
    // These markers sit beside cleared bytes, so a clear done as a word or long would show.
    hm.put8(RAM_COIN_OUT + 1, 0x5A);
    hm.put8(0x406BBD, 0xA5);
    hm.put16(SPRITE_BANK0 + 16 * 100, 0x1234);  // a sprite entry's tile word
    hm.put8(0x61C001, 'X');                 // a text cell
    // The stop messages must carry the value stored in the channel entry, 0x45, and not the
    // entry's index 5. Each message starts with its own length in bytes.
    hm.put8(RAM_SND_CHANNELS + 5, 0x45);
    hm.put16(RAM_LINE_OFFSET, 0x1234);  // the line offset, set again by the line-RAM start-up
    r = call_row(0x010420, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_EQ(hm.ram8(RAM_COIN_MECH), 0);
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT), 0);
    EXPECT_EQ(hm.ram8(RAM_SND_MUTE), 0);
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT + 1), 0x5A);
    EXPECT_EQ(hm.ram8(0x406BBD), 0xA5);
    EXPECT_EQ(hm.ram16(SPRITE_BANK0 + 16 * 100), 0);
    // A cleared sprite entry is not all zeros: its word at +4 gets 0x0FF0.
    EXPECT_EQ(hm.ram16(SPRITE_BANK0 + 16 * 100 + 4), 0x0FF0);
    EXPECT_EQ(hm.ram8(0x61C001), 0);
    EXPECT_EQ(hm.ram16(RAM_LINE_OFFSET), 0x30) << "line RAM programmed for the unflipped screen";
    EXPECT_EQ(r.sound_msgs, (std::vector<std::vector<uint8_t>>{{4, 0x86, 0x45, 0}, {3, 0x82, 0x45}}));
}

// Both rows decline only at the caps of their data loops, before any write:
// a credit text without its end within the text layer, a palette bank list
// past its cap. The reset loads list 0 of both bank tables.
TEST_F(BootServices, CreditLineAndServiceResetDeclineOnlyAtTheirCaps) {
    const StackCall s;
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CREDIT_LINE);
    hm.poke_rom8(ROM_TEXT_CREDIT, 0);
    EXPECT_TRUE(returned_to_caller(hm, call_row(0x010352, s), s)) << "an empty text is no runaway";
    // One character more than the layer has cells, with no zero among them, so the search for the
    // end hits its cap.
    hm.poke_rom_bytes(ROM_TEXT_CREDIT, Bytes(GFX_TEXT_CELLS + 1, 'C'));
    EXPECT_TRUE(declined_clean(call_row(0x010352, s)));

    // The other service edge; the test above resets on 0xEF, so both bits are covered.
    hm.put8(RAM_SYS_PRESSED, 0xF7);
    hm.poke_rom32(PAL_BANK_TABLE_A, 0x1E0000);
    // The long after a list's address is its item count less one: 0 means one item, and the 1 set
    // further down means two.
    hm.poke_rom32(PAL_BANK_TABLE_A + 4, 0);
    // An item is three words: longs to copy, source offset from the bank base, and byte offset in
    // palette RAM. A colour is one long, so 0x10 / 4 is colour 4.
    hm.poke_rom_bytes(0x1E0000, {0, 1, 0, 0x40, 0, 0x10});  // one long from +0x40 to colour 4
    hm.poke_rom32(PAL_BANK_TABLE_B, 0x1E0100);
    hm.poke_rom32(PAL_BANK_TABLE_B + 4, 0);
    hm.poke_rom_bytes(0x1E0100, {0, 1, 0, 0x80, 0, 0x30});  // one long from +0x80 to colour 12
    hm.poke_rom32(PAL_BANK_BASE_A + 0x40, 0x00A1A2A3);
    hm.poke_rom32(PAL_BANK_BASE_B + 0x80, 0x00B1B2B3);
    RowResult r = call_row(0x010420, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_EQ(hm.ram32(PAL_RAM + 0x10), 0x00A1A2A3u);
    EXPECT_EQ(hm.ram32(PAL_RAM + 0x30), 0x00B1B2B3u);
    EXPECT_TRUE(same_regs(r.regs, returned_regs(s)));

    // List A is still valid, so a clean decline means list B is measured before anything is copied
    // or cleared.
    hm.poke_rom32(PAL_BANK_TABLE_B + 4, 1);
    hm.poke_rom_bytes(0x1E0100, {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF});  // two items of 65,535 longs
    EXPECT_TRUE(declined_clean(call_row(0x010420, s)));
}

TEST_F(BootServices, HaltDrawsItsMessageAndScreenResetClears) {
    hm.poke_rom_bytes(0x000F91, {'H', 'A', 'L', 'T', 0});
    hm.put8(GFX_TEXT_RAM, 0x55);
    hm.put16(0x600024, 0x5ABC);  // the sprite scroll's x in entry 2
    hm.put16(SPRITE_BANK0 + 16 * 100, 0x1234);  // a sprite entry's tile word
    hm.put16(HW_PF1, 0x4321);             // a playfield cell
    hm.poke_rom32(0x01120A, 0x11223344);    // the font's first long
    native_regs_t regs = entry_regs();
    regs.a[0] = 0x000F91;
    RowResult r = call_row(0x01010A, regs);
    // The halt row does not return to a caller, so the test checks that it finished and then the
    // PC it stopped at.
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(GFX_TEXT_RAM), 0) << "the layers cleared";
    EXPECT_EQ(hm.ram16(HW_PF1), 0);
    EXPECT_EQ(hm.ram16(SPRITE_BANK0 + 16 * 100), 0) << "the sprite list cleared";
    EXPECT_EQ(hm.ram32(GFX_CHAR_RAM), 0x33441122u) << "the font uploaded, halves exchanged";
    EXPECT_EQ(r.regs.pc, 0x01014Cu);
    // The attribute is twice the colour: colour 7 gives 14.
    EXPECT_EQ(cells(HALT_TEXT_CELL, 4), (Bytes{14, 'H', 14, 'A', 14, 'L', 14, 'T'}));
    // D0 ends at the cell after the text, four characters of two bytes each.
    EXPECT_EQ(r.regs.d[0], HALT_TEXT_CELL + 8);
    EXPECT_EQ(hm.ram16(0x600024), 0x5000) << "the cleared sprite scroll uploaded, the high bits kept";
    // The text call's arguments stay below the stack as the 68k pushed them.
    EXPECT_EQ(hm.ram16(regs.a[7] - 2), 7u) << "colour";
    // The arguments were pushed colour first, then cell, then message, so the later ones lie
    // lower: a word at -2 and longs at -6 and -10.
    EXPECT_EQ(hm.ram32(regs.a[7] - 6), HALT_TEXT_CELL);
    EXPECT_EQ(hm.ram32(regs.a[7] - 10), 0x000F91u) << "the message";

    set_slots({.sprite_ram = false, .video_ram = true});
    EXPECT_TRUE(declined_clean(call_row(0x01010A, regs))) << "the scroll upload needs sprite RAM";

    // The halt row already blanked these, so they are dirtied again; otherwise the checks below
    // would pass without the reset doing anything.
    hm.put8(GFX_TEXT_RAM, 0x55);
    hm.put16(HW_PF1, 0x4321);
    hm.put16(SPRITE_BANK0 + 16 * 100, 0x1234);
    // Sprite RAM is still switched off from the decline above, and this row completes regardless:
    // unlike the halt row it does not depend on that slot.
    r = call_row(0x01014E, entry_regs());
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, 0x010170u);
    EXPECT_EQ(r.regs.d[0], 0u);
    EXPECT_EQ(hm.ram8(GFX_TEXT_RAM), 0) << "the layers cleared";
    EXPECT_EQ(hm.ram16(HW_PF1), 0);
    EXPECT_EQ(hm.ram16(SPRITE_BANK0 + 16 * 100), 0) << "the sprite list cleared";
}

}  // namespace

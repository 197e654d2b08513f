// The main task's resume points: each runs to its kernel request and
// returns that request's TRAP address with the request's arguments on the
// stack; the attract and game waits decide between waiting, starting and
// the service entry.
#include "game/core/boot.h"
#include "game/core/devboard.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/input.h"
#include "game/core/kernel.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/tq_game_ram.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;

constexpr uint32_t STACK = 0x403000;  // the task's A7 when it resumes
constexpr uint32_t OLD[3] = {0x11111111, 0x22222222, 0x33333333};

class Task0 : public GameTest {
protected:
    Task0() {
        set_slots({.sprite_ram = true, .video_ram = true});
        hm.put8(RAM_SYS_PRESSED, 0xFF);
        for (uint32_t i = 0; i < 3; i++) hm.put32(STACK + 4 * i, OLD[i]);
        hm.put8(RAM_P1_PRESSED, 0xFF);
        hm.put8(RAM_P2_PRESSED, 0xFF);
    }
    RowResult resume(uint32_t pc) {
        native_regs_t regs = entry_regs();
        regs.a[7] = STACK;
        return call_row(pc, regs);
    }
    // Commands that play {0, channel, command}: their messages {3, 0x81, channel}
    // and {4, 0x86, channel, command}; a channel's stop sends the second first.
    void sound_commands(std::initializer_list<uint16_t> commands) {
        constexpr uint32_t table = 0x1C5000, records = 0x1C6000;
        hm.poke_rom16(ROM_SND_LAST, 250);
        hm.put32(RAM_SND_TABLE, table);
        for (uint16_t cmd : commands) {
            hm.poke_rom32(table + 4 * cmd, records + 4 * cmd);
            hm.poke_rom_bytes(records + 4 * cmd, {0, uint8_t((cmd & 0x3F) + 1), uint8_t(cmd)});
        }
    }
    static std::vector<uint8_t> played(const RowResult& r) {
        std::vector<uint8_t> out;
        for (size_t j = 1; j < r.sound_msgs.size(); j++)
            if (r.sound_msgs[j - 1][1] == 0x81 && r.sound_msgs[j][1] == 0x86) out.push_back(r.sound_msgs[j][3]);
        return out;
    }
    // The longs from A7 up.
    std::vector<uint32_t> stack(const RowResult& r, uint32_t n) const {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < n; i++) out.push_back(hm.ram32(r.regs.a[7] + 4 * i));
        return out;
    }
};

TEST_F(Task0, ResumePointsReturnTheirTrapWithItsArguments) {
    hm.poke_rom32(0, 0x0041F000);
    hm.put8(RAM_ATTRACT_MUTE, 0x5A);
    struct Case {
        uint32_t pc, trap;
        int32_t a7_moved;  // bytes
        std::vector<uint32_t> top;
        int mute = -1;  // the sound mute byte after it, -1: not checked
    };
    const Case cases[] = {
        {0x010270, 0x01027E, 0, {0x0038AC, 15, OLD[2]}},
        {0x010280, 0x010282, 8, {OLD[2]}},
        {0x010284, 0x010296, -8, {0x0B8404, 1, OLD[0]}, 0x5A},
        {0x010298, 0x01029A, 8, {OLD[2]}},
        {0x010308, 0x010316, -4, {0x004146, 1, OLD[1]}},
        {0x010318, 0x010320, 8, {OLD[2]}, 0},
        {0x010432, 0x010438, -4, {0xFFFE, OLD[0]}},
        {0x01043A, 0x01044C, -8, {0x1A1A26, 1, 0x0041F000, OLD[1]}},
        {0x010476, 0x010474, 0, {OLD[0]}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.pc));
        for (uint32_t i = 0; i < 3; i++) hm.put32(STACK + 4 * i, OLD[i]);
        const RowResult r = resume(k.pc);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, k.trap);
        EXPECT_EQ(int32_t(r.regs.a[7] - STACK), k.a7_moved);
        EXPECT_EQ(stack(r, uint32_t(k.top.size())), k.top);
        if (k.mute >= 0) {
            EXPECT_EQ(hm.ram8(RAM_SND_MUTE), k.mute) << "the attract mute, then unmuted";
        }
    }
    native_regs_t regs = entry_regs();
    EXPECT_EQ(Seg_Run(&ctx, &regs, 0x010300), 0xFFFFFFFFu) << "not a resume point";
}

TEST_F(Task0, BootMessageNeedsAValidImage) {
    EXPECT_TRUE(resume(0x010174).declined());
    // The smallest valid image over a zeroed ROM: magic and the checksum.
    hm.put32(RAM_SETTINGS + SET_MAGIC, SETTINGS_MAGIC);
    hm.put16(RAM_SETTINGS + SET_CHECKSUM, uint16_t(-(0x0001 + 0x874A)));
    hm.poke_rom_bytes(0x01047A, {'O', 'K', 0});
    const RowResult r = resume(0x010174);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, 0x0101A6u);
    EXPECT_EQ(stack(r, 1), std::vector<uint32_t>{180});
    EXPECT_EQ(hm.ram8(0x61C79D), 'O');
    EXPECT_EQ(hm.ram8(0x61C79C), 7 * 2) << "colour 7";
}

TEST_F(Task0, StartupSoundsNoteTheBootSwitches) {
    sound_commands({0, 148});
    struct Case {
        uint8_t sys;
        uint8_t switches;
        uint8_t d0;
    };
    for (const Case& k : {Case{0xFF, 0x00, 0x00}, Case{0xEF, 0x80, 0x00}, Case{0xF7, 0x40, 0xFF}, Case{0xE7, 0xC0, 0xFF}}) {
        SCOPED_TRACE(hex(k.sys));
        hm.put8(RAM_SYS_HELD, k.sys);
        const RowResult r = resume(0x0101A8);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, 0x0101F8u);
        EXPECT_EQ(r.regs.a[7], STACK);  // one popped, one pushed
        EXPECT_EQ(hm.ram32(STACK), 180u);
        EXPECT_EQ(hm.ram8(0x406BB6), k.switches);
        EXPECT_EQ(r.regs.d[0] & 0xFF, k.d0);
        EXPECT_EQ(played(r), (std::vector<uint8_t>{0, SOUND_BOOT}));
    }
}

TEST_F(Task0, SceneResetAsksForTheSlotFourTask) {
    sound_commands({149});
    // The text cell as each sound request stores its index: the volume path
    // clears the text layer before the scene reset's sound stop.
    std::vector<uint16_t> text_at_index;
    mmio_seam = [&](uint32_t addr, uint8_t) {
        if (addr == SND_INDEX + 1) text_at_index.push_back(hm.ram16(GFX_TEXT_RAM));
    };
    for (uint32_t pc : {0x010236, 0x010336, 0x0101FA}) {
        text_at_index.clear();
        SCOPED_TRACE(hex(pc));
        hm.put8(RAM_SYS_FLAGS, 0x81);
        hm.put8(RAM_GAME_FLAGS, 0x81);
        hm.put8(KERN_SPIN, 0x5A);  // the task spin byte
        hm.put16(RAM_VOLUME, 0x1234);  // the volume word, and a different word after it
        hm.put16(RAM_VREG_BASE, 0x5678);
        hm.put16(GFX_TEXT_RAM, 0x1234);             // a text cell
        hm.put16(HW_PF4, 0x4321);             // a cell of playfield 4
        hm.put16(SPRITE_BANK0 + 16 * 100, 0x5678);  // a sprite entry's tile word
        hm.put16(HW_LINE_RAM, 0x5555);             // line RAM's first enable word
        const RowResult r = resume(pc);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, 0x01026Eu);
        EXPECT_EQ(hm.ram16(HW_LINE_RAM), 0x100F) << "line RAM set up again";
        EXPECT_EQ(hm.ram16(GFX_TEXT_RAM), 0) << "the text layer cleared";
        EXPECT_EQ(hm.ram16(HW_PF4), 0) << "the playfields cleared";
        EXPECT_EQ(hm.ram16(SPRITE_BANK0 + 16 * 100), 0) << "the sprite list cleared";
        // The volume takes the word's low byte on all four registers.
        for (uint32_t reg = SND_VOLUME; reg <= 0xC007FB; reg++)
            EXPECT_EQ(r.mmio_at(reg), pc == 0x0101FA ? std::vector<uint8_t>{0x34} : std::vector<uint8_t>{}) << hex(reg);
        const uint32_t base = pc == 0x010236 ? STACK : STACK + 4;
        EXPECT_EQ(r.regs.a[7], base - 8);
        EXPECT_EQ(stack(r, 2), (std::vector<uint32_t>{0x010488, 4}));
        EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0);
        EXPECT_EQ(hm.ram8(RAM_GAME_FLAGS), 0);
        EXPECT_EQ(hm.ram8(KERN_SPIN), 0);
        EXPECT_EQ(played(r), pc == 0x0101FA ? std::vector<uint8_t>{SOUND_BOOT_VOLUME} : std::vector<uint8_t>{}) << "the volume's sound";
        const std::vector<uint16_t> want_text = pc == 0x0101FA ? std::vector<uint16_t>{0x1234, 0} : std::vector<uint16_t>{0x1234};
        EXPECT_EQ(text_at_index, want_text) << "the sound for the volume, then the stop of every sound";
    }
}

// A palette bank list too long to load declines the scene reset and the service
// entry before their first write: the sound stop and the screen clears before
// the load could not be undone.
TEST_F(Task0, OversizedBankListDeclinesBeforeAnyWrite) {
    constexpr uint32_t LIST = 0x030000;
    hm.poke_rom32(PAL_BANK_TABLE_A, LIST);
    hm.poke_rom32(PAL_BANK_TABLE_A + 4, 1);  // two items
    hm.poke_rom16(LIST, 0x8001);
    hm.poke_rom16(LIST + 6, 0x8000);  // 65,537 longs together
    for (uint32_t pc : {0x010236, 0x010336, 0x0101FA, 0x01044E}) {
        SCOPED_TRACE(hex(pc));
        hm.put8(RAM_SYS_FLAGS, 0x81);
        EXPECT_TRUE(declined_clean(resume(pc)));
    }
    hm.poke_rom16(LIST + 6, 0x7FFF);  // exactly 65,536
    EXPECT_TRUE(resume(0x010236).done());
}

TEST_F(Task0, AttractWaitCases) {
    struct Case {
        const char* name;
        bool free_play;
        uint8_t p2_locked, p1, p2;
        uint16_t first, credits, counted, set_a;
        uint32_t trap;
        int in_game;  // -1: not checked
    };
    const Case cases[] = {
        {"free play, both starts", true, 0, 0x7F, 0x7F, 0, 0, 0, 0, 0x010306, 0},
        {"free play, player 2 locked out", true, 1, 0xFF, 0x7F, 0, 0, 0, 0, 0x01029A, 0},
        {"free play, no presses", true, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0x01029A, 1},
        {"free play, player 2 starts", true, 0, 0xFF, 0x7F, 0, 0, 0, 0, 0x010306, 1},
        {"multi-coin, one of two counted", false, 0, 0xFF, 0xFF, 3, 0, 1, 2, 0x010306, -1},
        {"multi-coin, a credit", false, 0, 0xFF, 0xFF, 3, 1, 0, 2, 0x010306, -1},
        {"multi-coin, nothing inserted", false, 0, 0xFF, 0xFF, 3, 0, 0, 2, 0x01029A, -1},
        // The low byte of coins per credit less the count decides, read as signed.
        {"multi-coin, a full set counted", false, 0, 0xFF, 0xFF, 3, 0, 2, 2, 0x010306, -1},
        {"multi-coin, more than a set counted", false, 0, 0xFF, 0xFF, 3, 0, 3, 2, 0x01029A, -1},
        {"multi-coin, a difference of 0x180", false, 0, 0xFF, 0xFF, 3, 0, 1, 0x181, 0x01029A, -1},
        {"multi-coin, a difference of 0x100", false, 0, 0xFF, 0xFF, 3, 0, 2, 0x102, 0x010306, -1},
        {"no credits, no coins", false, 0, 0xFF, 0xFF, 0, 0, 0, 1, 0x01029A, -1},
        {"no first coins, coins counted, no credit", false, 0, 0xFF, 0xFF, 0, 0, 1, 2, 0x01029A, -1},
        {"a credit", false, 0, 0xFF, 0xFF, 0, 1, 0, 1, 0x010306, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        hm.put16(RAM_IN_GAME, 0xEEEE);
        hm.put8(RAM_FREE_PLAY, k.free_play);
        hm.put8(RAM_ONE_PLAYER, k.p2_locked);
        hm.put8(RAM_P1_PRESSED, k.p1);
        hm.put8(RAM_P2_PRESSED, k.p2);
        hm.put16(RAM_COINS_FIRST, k.first);
        hm.put16(RAM_CREDITS, k.credits);
        hm.put16(RAM_COUNT_A, k.counted);
        hm.put16(RAM_COUNT_B, 0x0077);  // the word after the count, not part of it
        hm.put16(RAM_SET_A, k.set_a);
        hm.put16(GFX_TEXT_RAM, 0x1234);  // the first cell of the text layer
        hm.put16(HW_PF1, 0x4321);  // the first cell of playfield 1
        hm.put16(SPRITE_BANK0 + 16 * 100, 0x5678);
        hm.put8(RAM_SND_CHANNELS + 9, 0x09);  // a sound still playing
        const RowResult r = resume(0x01029C);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, k.trap);
        const std::vector<std::vector<uint8_t>> stops = {{4, 0x86, 0x09, 0x00}, {3, 0x82, 0x09}};
        EXPECT_EQ(r.sound_msgs, k.trap == 0x010306 ? stops : std::vector<std::vector<uint8_t>>{}) << "a start stops every sound";
        EXPECT_EQ(hm.ram16(GFX_TEXT_RAM), k.trap == 0x010306 ? 0 : 0x1234) << "a start clears the text layer";
        EXPECT_EQ(hm.ram16(HW_PF1), k.trap == 0x010306 ? 0 : 0x4321) << "and the playfields";
        EXPECT_EQ(hm.ram16(SPRITE_BANK0 + 16 * 100), k.trap == 0x010306 ? 0 : 0x5678) << "and the sprite list";
        if (k.trap == 0x010306) EXPECT_EQ(stack(r, 1), std::vector<uint32_t>{0x7FFE});
        else EXPECT_EQ(r.regs.a[7], STACK);
        if (k.in_game >= 0) { EXPECT_EQ(hm.ram16(RAM_IN_GAME), k.in_game); }
    }

    hm.put8(RAM_FREE_PLAY, 0);
    hm.put16(RAM_CREDITS, 0);
    hm.put16(RAM_COINS_FIRST, 0);
    hm.put8(RAM_RANDOM_START, 1);  // random start
    hm.put32(RAM_RNG_SEED, 0xF8001234);
    RowResult r = resume(0x01029C);
    EXPECT_EQ(r.regs.pc, 0x010306u) << "a draw of 0 starts";
    hm.put32(RAM_RNG_SEED, 0xF8011234);
    r = resume(0x01029C);
    EXPECT_EQ(r.regs.pc, 0x01029Au);
    EXPECT_EQ(r.regs.d[0] & 0xFFFF, 1u);
    hm.put32(RAM_RNG_SEED, 0x04001234);  // the draw keeps eleven bits
    r = resume(0x01029C);
    EXPECT_EQ(r.regs.pc, 0x01029Au);
    EXPECT_EQ(r.regs.d[0] & 0xFFFF, 0x400u);

    hm.put8(RAM_SYS_PRESSED, 0xF7);
    r = resume(0x01029C);
    EXPECT_EQ(r.regs.pc, 0x010438u) << "a service edge goes to the service entry";
    EXPECT_EQ(stack(r, 1), std::vector<uint32_t>{0xFFFE});
}

TEST_F(Task0, GameWaitEndsOnTheGameOverFlag) {
    RowResult r;
    for (const uint8_t flags : {0x00, 0xFE}) {  // every flag but the game-over bit
        hm.put8(RAM_SYS_FLAGS, flags);
        r = resume(0x010322);
        EXPECT_EQ(r.regs.pc, 0x010320u) << hex(flags);
    }
    hm.put8(RAM_SYS_FLAGS, GAME_FLAG_OVER);  // latched by the credit line first
    r = resume(0x010322);
    EXPECT_EQ(r.regs.pc, 0x010334u);
    EXPECT_EQ(stack(r, 1), std::vector<uint32_t>{0xFFFE});
    hm.put8(RAM_SYS_PRESSED, 0xEF);
    EXPECT_EQ(resume(0x010322).regs.pc, 0x010438u);
}

// The credit line also declines at its cap, on a text of it without its end
// within the text layer: that declines the wait as a whole rather than
// taking the service path, which only a service edge takes.
TEST_F(Task0, ACreditTextWithoutItsEndDeclinesBothWaits) {
    for (const uint32_t text : {ROM_TEXT_FREE_PLAY, ROM_TEXT_CREDIT, ROM_TEXT_READY}) {
        hm.poke_rom_bytes(text, std::vector<uint8_t>(GFX_TEXT_CELLS + 1, 'C'));
        for (const uint32_t pc : {0x01029Cu, 0x010322u}) {
            SCOPED_TRACE(hex(text) + " at " + hex(pc));
            hm.put8(RAM_SYS_PRESSED, 0xFF);
            EXPECT_TRUE(declined_clean(resume(pc)));
            hm.put8(RAM_SYS_PRESSED, 0xEF);  // the edge is tested before the texts
            const RowResult r = resume(pc);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(r.regs.pc, 0x010438u);
            EXPECT_EQ(stack(r, 1), std::vector<uint32_t>{0xFFFE});
        }
        hm.poke_rom_bytes(text, std::vector<uint8_t>(GFX_TEXT_CELLS + 1, 0));
    }
}

TEST_F(Task0, ServiceEntryStopsTheCoinMechanism) {
    hm.put8(RAM_COIN_MECH, 0xFF);
    hm.put8(RAM_COIN_OUT, 0x0F);
    hm.put8(RAM_SND_MUTE, 1);
    // The bytes after the two cleared ones stay.
    hm.put8(RAM_COIN_OUT + 1, 0x5A);
    hm.put8(0x406BBD, 0xA5);
    hm.put16(GFX_TEXT_RAM, 0x1234);
    hm.put16(HW_PF2, 0x4321);  // a cell of playfield 2
    hm.put16(SPRITE_BANK0 + 16 * 100, 0x5678);
    const RowResult r = resume(0x01044E);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram16(GFX_TEXT_RAM), 0) << "the text layer cleared";
    EXPECT_EQ(hm.ram16(HW_PF2), 0) << "the playfields cleared";
    EXPECT_EQ(hm.ram16(SPRITE_BANK0 + 16 * 100), 0) << "the sprite list cleared";
    EXPECT_EQ(r.regs.pc, 0x010474u);
    EXPECT_EQ(r.regs.a[7], STACK + 12);
    EXPECT_EQ(hm.ram8(RAM_COIN_MECH), 0);
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT), 0);
    EXPECT_EQ(hm.ram8(RAM_SND_MUTE), 0);
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT + 1), 0x5A);
    EXPECT_EQ(hm.ram8(0x406BBD), 0xA5);
}

}  // namespace

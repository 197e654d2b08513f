// The zone start through its task rows and its register-form rows: terrain,
// timeline reset, banner, palette, route record and the music cue object, the
// registers they leave, and the declines of the terrain fill and the banner.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/boss_blocks.h"
#include "game/core/collision.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "game/flow/fn_13F25C.h"
#include "game/flow/stage_timeline.h"
#include "game/objects/objects_ram.h"
#include "native/tq_game_ram.h"
#include "tests/game/core/gfx_fixture.h"
#include "tests/support/game_records.h"
#include "tests/support/game_views.h"

namespace {

using namespace gfx_test;

// ROM addresses the fixture picks for its own terrain runs, glyph codes and timeline; the
// constructor hooks each into the zone 2 entry of its pointer table.
constexpr uint32_t TERRAIN_LIST = 0x0B2000, GLYPH_LIST = 0x0B0000, ZONE_TIMELINE = 0x150000;

// Builds one small zone in ROM and fills the RAM a zone start must reset with non-zero values, so
// a reset that is skipped shows up. The tests then run the different entry rows and share the
// checks in expect_started and expect_regs.
class ZoneStart : public GfxTest {
protected:
    const StackCall stack;
    ZoneStart() {
        set_slots({.video_ram = true});
        pool_all_free(hm);
        rom_font(hm);
        hm.poke_rom32(0x5616, 0x5626);
        hm.put16(RAM_ZONE, 2);
        hm.put16(RAM_STAGE, 3);
        // The pointer tables hold one long per zone, so zone 2 is at 4 x 2 = +8, here and in the
        // terrain and glyph tables below.
        hm.poke_rom32(TL_ROM_LISTS + 8, ZONE_TIMELINE);
        hm.poke_rom32(0x16AD1E + 8, TERRAIN_LIST);
        // Pairs of a value word and a repeat count less one, closed by 0xFFFFFFFF: 0x1234 with
        // count 2 fills three words and 0xABCD with count 0 fills one, the four words
        // expect_started reads.
        hm.poke_rom_bytes(TERRAIN_LIST, {0x12, 0x34, 0, 2, 0xAB, 0xCD, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
        hm.poke_rom32(0x13D558 + 8, GLYPH_LIST);
        // A count less one, then the glyph codes: 2 announces the three glyphs 7, 3 and 12.
        hm.poke_rom_bytes(GLYPH_LIST, {0, 2, 0, 7, 0, 3, 0, 12});
        hm.poke_rom_bytes(0x10C00, {0, 1, 0, 3, 0x41, 0x20, 0x42, 0x43, 0x44, 0x45});  // first slot 0x20
        hm.poke_rom8(0x13D61C + 2, 1);  // zone 2: stream 1 of list B
        // List B has eight bytes per stream, so stream 1 starts at +8: the stream pointer, then a
        // long whose low word 4 comes back in D1 as 5.
        hm.poke_rom32(PAL_BANK_TABLE_B + 8, 0x1B0200);
        hm.poke_rom32(PAL_BANK_TABLE_B + 12, 4);
        // Two bytes per zone put zone 2 at +4. The record is indexed by stage less one, so stage 3
        // stores this byte at TIMELINE_RAM_ROUTES + 2.
        hm.poke_rom8(0x19F2C6 + 4, 0x77);
        hm.put8(RAM_SYS_FLAGS, 0xFF);
        hm.put8(RAM_PLAYER_FLAGS, 0xFF);
        hm.put16(RAM_SPRITE_CTRL, 0xFFFF);
        hm.put32(RAM_SPRITE_SCROLL, 0x11111111);
        hm.put32(0x407358, 0x22222222);
        hm.put8(RAM_HAND_BOSS.damaged, 9);
        hm.put16(RAM_RNG_SEED, 0x5A5B);
        hm.put16(RAM_SLOT_BITS, 0x7777);
        hm.put32(RAM_TIMELINE_POS, 0x00090000);
        // An occupied slot outside the cue's group, which the zone start has to free.
        obj_set_free(hm, 4, 2, false);
    }
    // Returns the first occupied slot of group 11, or 0 if there is none. It identifies the new
    // cue only if the group was empty before the call.
    uint32_t cue() const {
        for (uint32_t s = 0; s < OBJ_SLOTS; s++)
            if (!obj_is_free(hm, 11, s)) return obj_addr(11, s);
        return 0;
    }
    // What both zone starts do alike.
    void expect_started(const RowResult& r) {
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(r.done());
        const uint16_t terrain[] = {0x1234, 0x1234, 0x1234, 0xABCD};
        for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(hm.ram16(COLL_TERRAIN_BITS + 2 * i), terrain[i]) << i;
        // From 0xFFFF only bits 1 and 4 are cleared; the other bits must survive.
        EXPECT_EQ(hm.ram16(RAM_SPRITE_CTRL), 0xFFED);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_SCROLL), 0u);
        EXPECT_EQ(hm.ram32(0x407358), 0u);
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.damaged), 0);
        EXPECT_EQ(hm.ram16(RAM_SLOT_BITS), 0);
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), 0x5A5B);
        EXPECT_EQ(hm.ram32(RAM_TIMELINE_POS), 0u);
        EXPECT_EQ(hm.ram16(TL_PREVIOUS), 0xFFFF);
        EXPECT_TRUE(obj_is_free(hm, 4, 2));
        EXPECT_EQ(hm.ram8(RAM_PLAYER_FLAGS), 0x7B);
        // Glyphs go to consecutive 32-byte characters from 0x21, one past the banner's first slot.
        // Only the first long of each is compared, at font long 8 x code.
        for (uint32_t k = 0; k < 3; k++)
            EXPECT_EQ(hm.ram32(GFX_CHAR_RAM + 32 * (0x21 + k)), font_long_swapped(8 * uint32_t(k == 0 ? 7 : k == 1 ? 3 : 12)));
        EXPECT_EQ(hm.ram16(0x61C024), 0x4120);
        EXPECT_EQ(hm.ram32(PAL_ANIM_PTR), 0x1B0200u);
        const std::vector<PalUpload> ups = pal_uploads(hm);
        ASSERT_FALSE(ups.empty());
        EXPECT_EQ(ups.back(), (PalUpload{1, 0x1FB40, 0}));
        EXPECT_EQ(hm.ram8(TIMELINE_RAM_ROUTES + 2), 0x77);
        ASSERT_NE(cue(), 0u);
        EXPECT_EQ(GameObj::at(hm, cue()).handler(), TIMELINE_MUSIC_CUE_STATE);
        EXPECT_EQ(GameObj::at(hm, cue()).parent(), PAL_BANK_TABLE_B);
        EXPECT_EQ(GameObj::at(hm, cue()).param(), 0u);
    }
    // Checks the registers left behind and the spawn arguments on the stack. a1 is the start of
    // the last glyph's character, 0x23, while A3 has already moved past the end of glyph 12 in the
    // font.
    void expect_regs(const RowResult& r, uint32_t a1) {
        EXPECT_EQ(r.regs.d[0], cue());
        EXPECT_EQ(r.regs.a[0], PAL_BANK_TABLE_B);
        EXPECT_EQ(r.regs.d[1], 5u) << "the stream's count long with its low word + 1";
        EXPECT_EQ(r.regs.a[1], a1);
        EXPECT_EQ(r.regs.d[7], entry_regs().d[7]);
        EXPECT_EQ(r.regs.a[2], GFX_FONT) << "the banner's glyph base";
        EXPECT_EQ(r.regs.a[3], GFX_FONT + 32 + 32 * 12);
        EXPECT_EQ(r.regs.a[7], stack.entry_a7());
        const uint32_t a7 = stack.entry_a7();
        // Going down from A7: the parameter long 0, the words 1 and 11, then the state address,
        // twelve bytes in all.
        EXPECT_EQ(hm.ram32(a7 - 4), 0u);
        EXPECT_EQ(hm.ram16(a7 - 6), 1);
        EXPECT_EQ(hm.ram16(a7 - 8), 11);
        EXPECT_EQ(hm.ram32(a7 - 12), TIMELINE_MUSIC_CUE_STATE) << "the spawn's arguments stay below A7";
    }
};

TEST_F(ZoneStart, TheTaskRowsStartTheZoneAndGoToTheFrameWait) {
    struct Case {
        // The two rows differ in the event cursor they leave: the zone's ROM timeline or the event
        // list in RAM.
        uint32_t row, cursor;
    } cases[] = {{0x13F2C6, ZONE_TIMELINE}, {0x13F2B6, TL_RAM_EVENTS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const RowResult r = call_row(c.row, stack);
        expect_started(r);
        EXPECT_EQ(r.regs.pc, 0x13F2CAu);
        EXPECT_EQ(hm.ram32(RAM_TIMELINE_EVENT), c.cursor);
        // Bits 3, 4 and 5 are cleared from 0xFF; the twin row at 0x13CACE leaves bit 5 set and
        // gives 0xE7.
        EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0xC7);
        expect_regs(r, GFX_CHAR_RAM + 32 + 32 * (0x20 + 2));
        // The next row needs an empty pool, or cue() would find the previous object, and full flag
        // bytes, or the cleared bits would prove nothing.
        pool_all_free(hm);
        hm.put8(RAM_SYS_FLAGS, 0xFF);
        hm.put8(RAM_PLAYER_FLAGS, 0xFF);
    }
}

TEST_F(ZoneStart, TheTwinKeepsBitFiveAndReturns) {
    const RowResult r = call_row(0x13CACE, stack);
    expect_started(r);
    EXPECT_TRUE(returned_to_caller(hm, r, stack));
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0xE7);
    EXPECT_EQ(hm.ram32(RAM_TIMELINE_EVENT), ZONE_TIMELINE);
    EXPECT_EQ(r.regs.a[1], GFX_CHAR_RAM + 0x20 + 32 * (0x20 + 2));
    EXPECT_EQ(r.regs.d[0], cue());
    EXPECT_EQ(r.regs.d[1], 5u);
}

TEST_F(ZoneStart, TheRegisterFormReturnsTheCueObject) {
    const RowResult r = call_row(0x13F428, stack);
    expect_started(r);
    EXPECT_TRUE(returned_to_caller(hm, r, stack));
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0xC7);
}

// The cue object has group 11 alone: with it full, D0 = -1 and group 10 stays free.
TEST_F(ZoneStart, AFullGroupElevenLeavesTheZoneWithoutItsCue) {
    for (uint32_t row : {0x13F428u, 0x13CACEu}) {
        SCOPED_TRACE(row);
        pool_all_free(hm);
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 11, s, false);
        const RowResult r = call_row(row, stack);
        // A full group is not a decline: the row still completes and reports the failed spawn in
        // D0.
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) EXPECT_TRUE(obj_is_free(hm, 10, s)) << s;
    }
}

TEST_F(ZoneStart, ARunawayTerrainListOrAnOversizedBannerDeclinesEveryForm) {
    for (uint32_t row : {0x13F2C6u, 0x13F2B6u, 0x13F428u, 0x13CACEu}) {
        SCOPED_TRACE(row);
        // Each count of 0x7FFF stands for 32768 words, so the two runs ask for 65536. The
        // fixture's end marker still follows at +8, so it is the length that declines.
        hm.poke_rom_bytes(TERRAIN_LIST, {0x12, 0x34, 0x7F, 0xFF, 0x12, 0x34, 0x7F, 0xFF});
        EXPECT_TRUE(declined_clean(call_row(row, stack)));
        // A short, properly ended list again, so the next decline can only come from the banner.
        hm.poke_rom_bytes(TERRAIN_LIST, {0x12, 0x34, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF});
        hm.poke_rom_bytes(0x10C00, {0, 0, 0, 3});
        EXPECT_TRUE(declined_clean(call_row(row, stack)));
        // Restores the banner header, so the next row's first decline is again due to the terrain
        // list alone.
        hm.poke_rom_bytes(0x10C00, {0, 1, 0, 3});
    }
}

}  // namespace

// The zone's palette stream, the palette dimming, the zone-clear flash, the
// route record, the music cue object and the developer zone-select start.
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/flow/fn_19F270.h"
#include "game/flow/obj_13EF62.h"
#include "game/flow/stage_timeline.h"
#include "game/objects/objects_ram.h"
#include "native/tq_game_ram.h"
#include "tests/game/core/alt_sound_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/game_views.h"
#include "tests/support/obj_lifecycle.h"

namespace {

using namespace tq_test;

constexpr uint32_t PAL_SCRATCH = 0x41B58E;

class ZoneFx : public GameTest {
protected:
    RowResult rts(uint32_t addr, native_regs_t regs = entry_regs()) { return call_row(addr, StackCall{}, regs); }
    native_regs_t back(native_regs_t entry = entry_regs()) { return returned_regs(StackCall{}, entry); }
};

TEST_F(ZoneFx, TheZonesStreamOfListB) {
    fill_rom_pattern(hm, 0x010000, 0x1AFFFF);  // a wrong zone or list entry reads the pattern
    hm.put16(RAM_ZONE, 3);
    hm.poke_rom8(0x13D61C + 2, 0x01);
    hm.poke_rom8(0x13D61C + 3, 0x0A);  // stream 2, quotient 1
    hm.poke_rom32(PAL_BANK_TABLE_B + 16, 0x1B0200);
    hm.poke_rom32(PAL_BANK_TABLE_B + 20, 0x00070004);
    const RowResult r = rts(0x13CB3A);
    ASSERT_TRUE(r.done());
    native_regs_t want = back();
    want.a[0] = PAL_BANK_TABLE_B;
    want.d[0] = 0x00010002;
    want.d[1] = 0x00070005;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(hm.ram32(PAL_ANIM_PTR), 0x1B0200u);
    EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), 5);
    EXPECT_EQ(hm.ram16(PAL_ANIM_SELECT), 1);
}

// Each colour byte becomes byte x 11 >> 4; byte 0 of the destination keeps its value.
TEST_F(ZoneFx, DimmingKeepsByteZeroOfTheDestination) {
    constexpr uint32_t SRC = 0x41C000, DST = 0x41C100;
    for (uint32_t i = 0; i < 32; i++) {
        hm.put32(SRC + 4 * i, 0x77000000 | (0x10 + i) << 16 | (0x20 + i) << 8 | (0x30 + i));
        hm.put32(DST + 4 * i, 0x5A000000 | i);
    }
    hm.put32(SRC, 0x99FF8040);
    hm.put32(SRC + 128, 0x12345678);  // colour 32 is not touched
    native_regs_t regs = entry_regs();
    regs.a[2] = SRC;
    regs.a[1] = DST;
    const RowResult r = rts(0x13D1E6, regs);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(DST), 0x5AAF582Cu);
    for (uint32_t i = 1; i < 32; i++) {
        const uint32_t want = 0x5A000000 | ((0x10 + i) * 11 >> 4) << 16 | ((0x20 + i) * 11 >> 4) << 8 | ((0x30 + i) * 11 >> 4);
        ASSERT_EQ(hm.ram32(DST + 4 * i), want) << i;
    }
    EXPECT_TRUE(writes_only(r, {{DST, DST + 127}}));
    native_regs_t want = back(regs);
    want.d[0] = (want.d[0] & 0xFFFF0000) | 0xFFFF;
    want.d[1] = 0x2C;
    EXPECT_TRUE(same_regs(r.regs, want));
}

class Dimming : public ZoneFx {
protected:
    static constexpr uint32_t LIST = 0x13E000, PAL_A = 0x150000, PAL_B = 0x150200;
    Dimming() {
        hm.put16(RAM_ZONE, 1);
        hm.poke_rom32(0x13D226 + 4, LIST);  // zone 0's list is unwritten: its first entry is no end marker
        hm.poke_rom32(LIST, PAL_A);
        hm.poke_rom16(LIST + 4, 0x0200);
        hm.poke_rom32(LIST + 6, PAL_B);
        hm.poke_rom16(LIST + 10, 0x0480);
        hm.poke_rom16(LIST + 12, 0x8000);
        for (uint32_t i = 0; i < 32; i++) {
            hm.poke_rom32(PAL_A + 4 * i, 0x00102030 + i);
            hm.poke_rom32(PAL_B + 4 * i, 0x00F0E0D0 - i);
        }
    }
};

// Every palette of the list ramps toward its dimmed copy; the registers come
// back from the stack.
TEST_F(Dimming, DimsEveryPaletteOfTheZonesList) {
    const RowResult r = rts(0x13D156);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, back()));
    const std::vector<uint8_t> saves = below_entry_a7(hm, StackCall{}, 20);
    const native_regs_t e = entry_regs();
    const uint32_t want_saves[5] = {e.d[0], e.d[1], e.a[0], e.a[1], e.a[2]};
    for (uint32_t i = 0; i < 5; i++)
        EXPECT_EQ(uint32_t(saves[4 * i]) << 24 | saves[4 * i + 1] << 16 | saves[4 * i + 2] << 8 | saves[4 * i + 3],
                  want_saves[i]) << i;
    const std::vector<RampSlot> slots = {{0, 32, 60, 0x0200}, {1, 32, 60, 0x0480}};
    EXPECT_EQ(ramp_slots(hm), slots);
    // Each ramp heads for its own palette's dimmed copy: 0x10 20 30 to 0x0B 16 21 in 60 frames.
    EXPECT_EQ(ramp_colour(hm, 0, 0), (RampColour{0x1000, 0x2000, 0x3000, -21, -42, -64}));
    EXPECT_EQ(ramp_colour(hm, 1, 0), (RampColour{0xF000, 0xE000, 0xD000, -320, -298, -277}));
    EXPECT_EQ(hm.ram32(PAL_SCRATCH), 0x00A59A8Fu);  // palette B's colour 0 dimmed last
}

TEST_F(Dimming, TheWayBackRampsFromTheDimmedCopies) {
    const RowResult r = rts(0x13D19E);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, back()));
    const std::vector<RampSlot> slots = {{0, 32, 60, 0x0200}, {1, 32, 60, 0x0480}};
    EXPECT_EQ(ramp_slots(hm), slots);
    EXPECT_EQ(ramp_colour(hm, 0, 0), (RampColour{0x0B00, 0x1600, 0x2100, 21, 42, 64}));
}

TEST_F(Dimming, AnEmptyListQueuesNothingAndARunawayListDeclines) {
    hm.poke_rom16(LIST, 0xFFFF);
    const RowResult r = rts(0x13D156);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, back()));
    EXPECT_TRUE(ramp_slots(hm).empty());

    hm.put16(RAM_ZONE, 0);  // a list of zero entries without an end
    EXPECT_TRUE(declined_clean(rts(0x13D156)));
    EXPECT_TRUE(declined_clean(rts(0x13D19E)));
}

// At most 64 palettes are dimmed; the cap holds while the walk runs, so a
// list in work RAM whose end flag the dimmed copy overwrites declines too.
TEST_F(Dimming, TheWalkStopsAtSixtyFourEntries) {
    constexpr uint32_t LONG_LIST = 0x13E200;
    for (const uint32_t entries : {64u, 65u}) {
        SCOPED_TRACE(entries);
        for (uint32_t i = 0; i < entries; i++) {
            hm.poke_rom32(LONG_LIST + 6 * i, PAL_A);
            hm.poke_rom16(LONG_LIST + 6 * i + 4, 0x0200);
        }
        hm.poke_rom16(LONG_LIST + 6 * entries, 0x8000);
        hm.poke_rom32(0x13D226 + 4 * 2, LONG_LIST);
        hm.put16(RAM_ZONE, 2);
        for (const uint32_t row : {0x13D156u, 0x13D19Eu}) {
            const RowResult r = rts(row);
            if (entries == 64) {
                EXPECT_TRUE(r.done()) << hex(row);
            } else {
                EXPECT_TRUE(declined_clean(r)) << hex(row);
            }
            for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
        }
    }
    // The end flag of entry 1 is the green byte of the scratch copy's first
    // colour, which dimming the first palette (all black) writes over.
    constexpr uint32_t RAM_LIST = PAL_SCRATCH + 2 - 6, BLACK = 0x150400;
    hm.put32(RAM_LIST, BLACK);
    hm.put16(RAM_LIST + 4, 0x0200);
    hm.put16(RAM_LIST + 6, 0x8000);
    hm.poke_rom32(0x13D226 + 4 * 3, RAM_LIST);
    hm.put16(RAM_ZONE, 3);
    EXPECT_TRUE(declined_clean(rts(0x13D156)));
}

TEST_F(ZoneFx, ZoneClearFlashReportsItsSlot) {
    hm.poke_rom32(0x198E, 0x00FFFFFF);
    hm.poke_rom32(0x200C0, 0x00102030);
    RowResult r = rts(0x13DE08);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], PAL_RAMPS);
    EXPECT_EQ(ramp_slots(hm), std::vector<RampSlot>{(RampSlot{0, 20, 8, 0x0A30})});
    // From white down to the flash block's colour in 8 frames.
    EXPECT_EQ(ramp_colour(hm, 0, 0), (RampColour{0xFF00, 0xFF00, 0xFF00, (0x1000 - 0xFF00) / 8,
                                                 (0x2000 - 0xFF00) / 8, (0x3000 - 0xFF00) / 8}));
    for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) hm.put16(PAL_RAMPS + 6 * s, 1);
    r = rts(0x13DE08);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
}

// The jingle: 25 after the last stage, 22 after any other.
TEST_F(ZoneFx, ZoneClearJingleByStage) {
    hm.poke_rom16(ROM_SND_LAST, 200);
    hm.put32(RAM_SND_TABLE, 0x185000);
    hm.poke_rom32(0x185000 + 4 * 22, 0x186050);
    hm.poke_rom_bytes(0x186050, {0, 16, 0x36});
    hm.poke_rom32(0x185000 + 4 * 25, 0x186060);
    hm.poke_rom_bytes(0x186060, {0, 17, 0x37});
    struct Case {
        uint16_t stage;
        uint8_t channel, value;
    };
    for (const Case k : {Case{6, 16, 0x36}, Case{7, 17, 0x37}, Case{8, 16, 0x36}, Case{0x0107, 16, 0x36}}) {
        SCOPED_TRACE(k.stage);
        hm.put16(RAM_STAGE, k.stage);
        const RowResult r = rts(0x13DE08);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.sound_msgs, (std::vector<std::vector<uint8_t>>{{3, 0x81, k.channel}, {4, 0x86, k.channel, k.value}}));
    }
}

// Bytes +3 .. +9 by stage: stage 7 lands past the nine the reset copies.
TEST_F(ZoneFx, RouteRecordResetAndStageEntries) {
    fill_rom_pattern(hm, 0x190000, 0x19FFFF);
    for (uint32_t i = 0; i < 12; i++) hm.poke_rom8(0x19F28E + i, uint8_t(0xA0 + i));
    for (uint32_t z = 0; z < 28; z++) {
        hm.poke_rom8(0x19F2C6 + 2 * z, uint8_t(0x40 + z));
        hm.poke_rom8(0x19F2C6 + 2 * z + 1, uint8_t(0x80 + z));
    }
    RowResult r = rts(0x19F270);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, back()));
    for (uint32_t i = 0; i < 9; i++) EXPECT_EQ(hm.ram8(RAM_ROUTE_RECORD + i), 0xA0 + i) << i;
    const uint32_t a7 = StackCall{}.entry_a7();
    EXPECT_TRUE(writes_only(r, {{RAM_ROUTE_RECORD, RAM_ROUTE_RECORD + 8}, {a7 - 12, a7 - 1}}));
    // D0, A1 and A2 as saved.
    EXPECT_EQ((std::vector<uint32_t>{hm.ram32(a7 - 12), hm.ram32(a7 - 8), hm.ram32(a7 - 4)}),
              (std::vector<uint32_t>{entry_regs().d[0], entry_regs().a[1], entry_regs().a[2]}));

    // Both indexes are signed words: stage 0 and zone 0xFFFF reach back.
    struct Case {
        uint16_t stage, zone;
        uint32_t byte;
        uint8_t code;
    };
    for (const Case k : {Case{1, 5, 3, 0x45}, Case{7, 26, 9, 0x40 + 26}, Case{0, 0xFFFF, 2, rom_pattern_byte(0x19F2C4)}}) {
        SCOPED_TRACE(k.stage);
        hm.put16(RAM_STAGE, k.stage);
        hm.put16(RAM_ZONE, k.zone);
        r = rts(0x19F29C);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram8(RAM_ROUTE_RECORD + k.byte), k.code);
        EXPECT_TRUE(writes_only(r, {{RAM_ROUTE_RECORD + k.byte, RAM_ROUTE_RECORD + k.byte}}));
    }
}

TEST_F(ZoneFx, ZoneSelectStartKeepsTheLineRamRegisters) {
    set_slots({.video_ram = true});
    hm.put8(RAM_SYS_FLAGS, 0xA8);  // bits either side of the one set stay as they are
    hm.put8(RAM_PLAYER_FLAGS, 0xFF);
    // The text layer's left 80 bytes of rows 0-29 are cleared; byte 80 and row 30 keep theirs.
    for (uint32_t a : {GFX_TEXT_RAM, 0x61C04Cu, 0x61C050u, GFX_TEXT_RAM + 128 * 29, GFX_TEXT_RAM + 128 * 30}) hm.put32(a, 0x5A5A5A5A);
    const RowResult r = call_row(0x13F436, entry_regs());
    ASSERT_TRUE(r.done());
    for (uint32_t a : {GFX_TEXT_RAM, 0x61C04Cu, GFX_TEXT_RAM + 128 * 29}) EXPECT_EQ(hm.ram32(a), 0u) << hex(a);
    for (uint32_t a : {0x61C050u, GFX_TEXT_RAM + 128 * 30}) EXPECT_EQ(hm.ram32(a), 0x5A5A5A5Au) << hex(a);
    EXPECT_EQ(r.regs.pc, 0x13F462u);
    EXPECT_EQ(hm.ram8(COLL_TERRAIN_OFF), 0xFF);
    EXPECT_EQ(hm.ram32(PAL_RAM), 0x00000060u);
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0xAA);
    EXPECT_EQ(hm.ram8(RAM_PLAYER_FLAGS), 0x7B);
    EXPECT_EQ(hm.ram16(HW_LINE_MODES), 0x0800);  // a line-RAM marker of the unflipped screen
    EXPECT_EQ(r.regs.a[0], 0x005C38u);
    EXPECT_EQ(r.regs.a[1], 0x621000u);
    EXPECT_EQ(r.regs.a[7], entry_regs().a[7]);
}

// ---- the music cue ------------------------------------------------------------------

class MusicCue : public ZoneFx {
protected:
    static constexpr uint32_t EVENTS = 0x140000;
    uint32_t obj = obj_addr(11, 0);
    MusicCue() {
        put_alt_sound_commands(hm);  // 5 on channel 6, 88 on channel 9
        hm.poke_rom32(0x185000 + 4 * 7, 0x186020);
        hm.poke_rom_bytes(0x186020, {0, 12, 0x33});  // boss music 7 on channel 12
        hm.poke_rom32(0x185000 + 4 * 75, 0x186030);
        hm.poke_rom_bytes(0x186030, {0, 14, 0x34});
    }
    void cue(uint16_t zone, uint16_t music, int16_t at, int16_t lower, int16_t boss, int16_t boss_after) {
        const uint32_t rec = MUSIC_ROM_CUES + 10 * zone;
        hm.poke_rom16(rec, music);
        hm.poke_rom16(rec + 2, uint16_t(at));
        hm.poke_rom16(rec + 4, uint16_t(lower));
        hm.poke_rom16(rec + 6, uint16_t(boss));
        hm.poke_rom16(rec + 8, uint16_t(boss_after));
    }
    RowResult frame(uint16_t t) {
        hm.put16(obj + 6, t);
        native_regs_t regs = entry_regs();
        regs.a[0] = obj;
        return call_row(0x13EFA0, StackCall{}, regs);
    }
};

TEST_F(MusicCue, StartFindsTheTimelinesEndTime) {
    for (uint32_t i = 0; i < 5; i++) hm.poke_rom16(EVENTS + 8 * i, uint16_t(10 * i));
    hm.poke_rom8(EVENTS + 8 * 4 + 6, 0x80);
    hm.put32(RAM_TIMELINE_EVENT, EVENTS + 8);
    struct Case {
        uint16_t stage;
        uint8_t alt;
    };
    for (const Case k : {Case{7, 0xFF}, Case{3, 0}}) {
        put_obj(hm, 11, 0, GameObj{}.handler(0x13EF62).timer(0x1234));
        hm.put16(RAM_ZONE, 4);
        hm.put16(RAM_STAGE, k.stage);
        native_regs_t regs = entry_regs();
        regs.a[0] = obj;
        const RowResult r = call_row(0x13EF62, StackCall{}, regs);
        ASSERT_TRUE(r.done());
        const GameObj o = GameObj::at(hm, obj);
        EXPECT_EQ(o.handler(), 0x13EFA0u);
        EXPECT_EQ(o.timer(), 0);
        EXPECT_EQ(o.param(), MUSIC_ROM_CUES + 40);
        EXPECT_EQ(hm.ram16(obj + 34), 40);
        EXPECT_EQ(hm.ram8(RAM_SND_ALT), k.alt);
    }
    // The zone is a signed word: 0xFFFF takes the record before the table.
    put_obj(hm, 11, 0, GameObj{}.handler(0x13EF62));
    hm.put16(RAM_ZONE, 0xFFFF);
    {
        native_regs_t regs = entry_regs();
        regs.a[0] = obj;
        ASSERT_TRUE(call_row(0x13EF62, StackCall{}, regs).done());
        EXPECT_EQ(GameObj::at(hm, obj).param(), MUSIC_ROM_CUES - 10);
    }
    // A timeline without an end event: the scan gives up.
    hm.put32(RAM_TIMELINE_EVENT, 0x41C000);
    native_regs_t regs = entry_regs();
    regs.a[0] = obj;
    EXPECT_TRUE(declined_clean(call_row(0x13EF62, StackCall{}, regs)));
}

// From the spawn to the free: the start state once, then the cue every frame.
TEST_F(MusicCue, LifecycleFromStartToFree) {
    hm.poke_rom8(EVENTS + 6, 0x80);
    hm.poke_rom16(EVENTS, 50);
    hm.put32(RAM_TIMELINE_EVENT, EVENTS);
    hm.put16(RAM_ZONE, 2);
    hm.put16(RAM_STAGE, 3);
    cue(2, 5, 3, 10, 7, 20);
    put_obj(hm, 11, 0, GameObj{}.handler(0x13EF62));
    const RowCaller call = [&](uint32_t addr, const native_regs_t& regs) { return call_row(addr, StackCall{}, regs); };
    Lifecycle life = run_obj_lifecycle(hm, call, obj, 6);
    EXPECT_EQ(life.end, LifecycleEnd::frame_cap);
    const std::vector<uint32_t> states = {0x13EF62, 0x13EFA0, 0x13EFA0, 0x13EFA0, 0x13EFA0, 0x13EFA0};
    EXPECT_EQ(life.states(), states);
    for (uint32_t f = 0; f < 6; f++) EXPECT_EQ(life.frames[f].result.sound_msgs.empty(), f != 4) << f;
    EXPECT_EQ(life.frames.back().after.timer(), 5);

    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_ATTRACT);
    life = run_obj_lifecycle(hm, call, obj, 6);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    EXPECT_EQ(life.frames.size(), 1u);
}

// The boss music code 0 is a music like any other: it takes over from the
// zone's and stops with the boss; zone music 1 is the lowest that gives way.
// Every cue frame is a 16-bit sum, so an end time late in the word wraps, and
// cue frames from 0x8000 on are met as the frame counter reaches them; the
// alternative set adjusts the lowering, the stops and the boss music too.
TEST_F(MusicCue, MusicStartsLowersStopsAndGivesWayToTheBoss) {
    hm.poke_rom32(0x185000, 0x186040);
    hm.poke_rom_bytes(0x186040, {0, 15, 0x35});  // boss music 0 on channel 15
    hm.poke_rom32(0x185000 + 4 * (7 + 83), 0x186050);
    hm.poke_rom_bytes(0x186050, {0, 13, 0x36});  // boss music 7's alternative on channel 13
    struct Boss {
        uint16_t zone_music;
        int16_t code;
        uint8_t channel, value;
        uint16_t end = 100;
        bool alt = false;
    };
    for (const Boss b : {Boss{5, 7, 12, 0x33}, Boss{5, 0, 15, 0x35}, Boss{1, 7, 12, 0x33},
                         Boss{5, 7, 13, 0x36, 0xFFFB, true}, Boss{5, 7, 12, 0x33, 0x7FF8}}) {
        SCOPED_TRACE(std::to_string(b.zone_music) + " then " + std::to_string(b.code) + (b.alt ? " alt" : ""));
        put_alt_sound_commands(hm, int16_t(b.zone_music));  // zone music 1 plays as 5 does
        const uint8_t zone_channel = b.alt ? 9 : 6, zone_value = b.alt ? 0x32 : 0x31;
        hm.put8(RAM_GAME_FLAGS, 0);
        hm.put8(RAM_SND_ALT, b.alt ? 0xFF : 0);
        hm.put16(RAM_ZONE, 2);
        hm.put16(RAM_STAGE, 3);
        cue(2, b.zone_music, 3, 10, b.code, 20);
        put_obj(hm, 11, 0, GameObj{}.handler(0x13EFA0).param(MUSIC_ROM_CUES + 20));
        hm.put16(obj + 34, b.end);
        using Msgs = std::vector<std::vector<uint8_t>>;
        struct Frame {
            uint16_t t;
            Msgs msgs;
        };
        const Frame frames[] = {
            {2, {}},
            {3, {{3, 0x81, zone_channel}, {4, 0x86, zone_channel, zone_value}}},
            {uint16_t(b.end + 9), {}},
            // lowered: the first volume is the command's own
            {uint16_t(b.end + 10), {{7, 0x89, zone_channel, zone_value, 0, 66, 0}}},
            {uint16_t(b.end + 20), {{3, 0x81, b.channel}, {4, 0x86, b.channel, b.value}}},
            {uint16_t(b.end + 309), {}},
            // stopped, not played again
            {uint16_t(b.end + 310), {{4, 0x86, zone_channel, 0}, {3, 0x82, zone_channel}}},
        };
        for (const Frame& f : frames) {
            SCOPED_TRACE(f.t);
            const RowResult r = frame(f.t);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(r.sound_msgs, f.msgs);
            EXPECT_EQ(hm.ram16(obj + 6), uint16_t(f.t + 1));
        }
        EXPECT_EQ(hm.ram16(0x40B302), b.zone_music);
        EXPECT_EQ(hm.ram16(0x40B304), uint16_t(b.code));

        // The boss is over: its music stops once and the code is forgotten.
        hm.put8(RAM_GAME_FLAGS, GAME_FLAG_BOSS_DEFEATED);
        const RowResult r = frame(500);
        EXPECT_EQ(r.sound_msgs, (Msgs{{4, 0x86, b.channel, 0}, {3, 0x82, b.channel}}));
        EXPECT_EQ(hm.ram16(0x40B304), 0xFFFF);
        EXPECT_TRUE(frame(501).sound_msgs.empty());

        hm.put8(RAM_GAME_FLAGS, GAME_FLAG_ATTRACT);
        frame(502);
        EXPECT_TRUE(obj_is_free(hm, 11, 0));
    }
}

// A boss music equal to the zone's own: no lowering, no stop, no restart, but
// the code is kept so the end of the boss stops it.
TEST_F(MusicCue, BossMusicEqualToTheZonesKeepsPlaying) {
    hm.put16(RAM_ZONE, 2);
    cue(2, 5, 3, 10, 5, 20);
    put_obj(hm, 11, 0, GameObj{}.handler(0x13EFA0).param(MUSIC_ROM_CUES + 20));
    hm.put16(obj + 34, 100);
    ASSERT_FALSE(frame(3).sound_msgs.empty());
    for (uint16_t t : {110, 410, 120}) {
        SCOPED_TRACE(t);
        const RowResult r = frame(t);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(r.sound_msgs.empty());
    }
    EXPECT_EQ(hm.ram16(0x40B304), 5);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    const RowResult r = frame(121);
    EXPECT_EQ(r.sound_msgs, (std::vector<std::vector<uint8_t>>{{4, 0x86, 6, 0}, {3, 0x82, 6}}));
}

// The zone music gives way only to a boss music of 0 or above, and only when
// it is itself positive: zone music 0 is neither lowered nor stopped, though
// the boss music still starts at its frame; a negative boss code (0x8000
// among them, the codes being signed) lowers, stops and plays nothing, but is
// still stored.
TEST_F(MusicCue, MusicThatDoesNotGiveWay) {
    hm.poke_rom32(0x185000, 0x186040);
    hm.poke_rom_bytes(0x186040, {0, 15, 0x35});  // music 0 on channel 15
    hm.put16(RAM_ZONE, 2);
    hm.put16(RAM_STAGE, 3);
    struct Case {
        uint16_t music;
        int16_t boss;
        uint8_t music_channel;
        bool boss_plays;
    } cases[] = {{0, 7, 15, true}, {5, -1, 6, false}, {5, int16_t(0x8000), 6, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.music) + " then " + std::to_string(k.boss));
        hm.put16(0x40B304, 0x1234);
        cue(2, k.music, 3, 10, k.boss, 20);
        put_obj(hm, 11, 0, GameObj{}.handler(0x13EFA0).param(MUSIC_ROM_CUES + 20));
        hm.put16(obj + 34, 100);
        RowResult r = frame(3);
        ASSERT_FALSE(r.sound_msgs.empty());
        EXPECT_EQ(r.sound_msgs[0], (std::vector<uint8_t>{3, 0x81, k.music_channel}));
        EXPECT_EQ(hm.ram16(0x40B302), k.music);
        for (uint16_t t : {110, 410}) {
            SCOPED_TRACE(t);
            r = frame(t);
            ASSERT_TRUE(r.done());
            EXPECT_TRUE(r.sound_msgs.empty());
        }
        r = frame(120);
        EXPECT_EQ(r.sound_msgs.empty(), !k.boss_plays);
        if (k.boss_plays) {
            EXPECT_EQ(r.sound_msgs[0], (std::vector<uint8_t>{3, 0x81, 12}));
        }
        EXPECT_EQ(hm.ram16(0x40B304), uint16_t(k.boss));
    }
}

// On the last stage the alternative set plays and the music comes up with level 69.
TEST_F(MusicCue, LastStagePlaysTheAlternativeAndRaisesItsVolume) {
    hm.put16(RAM_ZONE, 2);
    hm.put16(RAM_STAGE, 7);
    hm.put8(RAM_SND_ALT, 0xFF);
    cue(2, 5, 3, 10, -1, 20);
    put_obj(hm, 11, 0, GameObj{}.handler(0x13EFA0).param(MUSIC_ROM_CUES + 20));
    const RowResult r = frame(3);
    ASSERT_TRUE(r.done());
    const std::vector<std::vector<uint8_t>> want = {{3, 0x81, 9}, {4, 0x86, 9, 0x32}, {7, 0x89, 9, 0, 0x32, 69, 0}};
    EXPECT_EQ(r.sound_msgs, want);
    EXPECT_EQ(hm.ram16(0x40B302), 5);
}

// The alternative set raises codes 1..64 only.
TEST_F(MusicCue, AlternativeSetRaisesCodesUpTo64) {
    for (const auto& [code, channel] : {std::pair{64, 20}, std::pair{147, 21}, std::pair{65, 22}, std::pair{148, 23}}) {
        hm.poke_rom32(0x185000 + 4 * code, 0x186100 + 0x10 * uint32_t(channel));
        hm.poke_rom_bytes(0x186100 + 0x10 * uint32_t(channel), {0, uint8_t(channel), 0x40});
    }
    hm.put16(RAM_ZONE, 2);
    hm.put16(RAM_STAGE, 3);
    hm.put8(RAM_SND_ALT, 0xFF);
    struct Case {
        uint16_t code;
        uint8_t channel;
    };
    for (const Case k : {Case{64, 21}, Case{65, 22}}) {
        SCOPED_TRACE(k.code);
        cue(2, k.code, 3, 10, -1, 20);
        put_obj(hm, 11, 0, GameObj{}.handler(0x13EFA0).param(MUSIC_ROM_CUES + 20));
        const RowResult r = frame(3);
        ASSERT_FALSE(r.sound_msgs.empty());
        EXPECT_EQ(r.sound_msgs[0], (std::vector<uint8_t>{3, 0x81, k.channel}));
        EXPECT_EQ(hm.ram16(0x40B302), k.code);  // the stored code is the zone's own
    }
}

// Bit 15 of the zone's code means no music: nothing plays and the current code stays.
TEST_F(MusicCue, AZoneWithoutMusicPlaysNothingAtItsFrame) {
    hm.put16(RAM_ZONE, 2);
    hm.put16(RAM_STAGE, 3);
    for (uint16_t code : {uint16_t(0x8000), uint16_t(0x8005)}) {
        SCOPED_TRACE(code);
        hm.poke_rom32(0x185000 + 4 * uint32_t(code & 0x7FFF), 0x186000);
        hm.put16(0x40B302, 0x1234);
        cue(2, code, 3, 10, -1, 20);
        put_obj(hm, 11, 0, GameObj{}.handler(0x13EFA0).param(MUSIC_ROM_CUES + 20));
        const RowResult r = frame(3);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(r.sound_msgs.empty());
        EXPECT_EQ(hm.ram16(0x40B302), 0x1234);
    }
}

TEST_F(MusicCue, ClosingSoundOnlyWithBossMusic) {
    hm.put16(RAM_ZONE, 2);
    cue(2, 5, 3, 10, 7, 20);
    cue(3, 5, 3, 10, -1, 20);
    const std::vector<std::vector<uint8_t>> played = {{3, 0x81, 14}, {4, 0x86, 14, 0x34}};
    EXPECT_EQ(rts(0x13F206).sound_msgs, played);
    hm.put16(RAM_ZONE, 3);
    EXPECT_TRUE(rts(0x13F206).sound_msgs.empty());
}

}  // namespace

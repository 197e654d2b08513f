// The zone clear through its rows: the jingles by zone and stage, the line
// and palette set-up, the zoom view out of the point where the boss fell,
// the zoom-in of sixteen steps that runs on while frozen, the background
// clear with the warp and the first particle burst over a nearly full pool,
// the flashes, ramps and the two later bursts, the closing sounds, and the
// return through the boss phase to its caller.
#include <algorithm>

#include "game/core/collision.h"
#include "game/core/hw.h"
#include "game/core/obj_init.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/flow/flow_ram.h"
#include "game/flow/fn_13E7EE.h"
#include "game/flow/obj_13DE92.h"
#include "game/flow/seg_13DAD4.h"
#include "game/flow/seg_13F5B8.h"
#include "native/tq_wrappers.h"
#include "boss_phase_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace boss_test;


// Drives the zone clear from wait to wait. A row runs until the next wait and returns the
// registers, with the PC at that wait, the frames left in the low word of D7 and, during the zoom,
// the steps left in D3. A test can therefore enter at any stage by setting those counters, and
// compares the whole register set as well as memory. The order is start wait, picture, zoom, first
// burst, ramp, second and third burst, hold and end; A0 names the parent record throughout.
enum : uint32_t {
    START_WAIT = 0x13DBB8,
    PICTURE_WAIT = 0x13DBF8,
    ZOOM_YIELD = 0x13DC38,
    ZOOM = 0x13DC3A,
    BURST1_WAIT = 0x13DC9A,
    RAMP_WAIT = 0x13DCFC,
    BURST2_YIELD = 0x13DD56,
    BURST2 = 0x13DD58,
    BURST3_YIELD = 0x13DDA4,
    BURST3 = 0x13DDA6,
    HOLD_WAIT = 0x13DDB0,
    END_WAIT = 0x13DDEE,
};

using Msgs = std::vector<std::vector<uint8_t>>;

// Replaces the low word of a data register and keeps the upper half. The counters are words, so
// the upper half has to come through a row unchanged. The registers are taken by value, and the
// caller's set stays as it was.
native_regs_t with_low(native_regs_t r, uint32_t reg, uint16_t low) {
    r.d[reg] = (r.d[reg] & 0xFFFF0000) | low;
    return r;
}

// Sets up a zone and stage with an ordinary course; tests of other courses overwrite them before
// the call.
class ZoneClear : public BossTest {
protected:
    ZoneClear() {
        rom_zone_clear(hm);
        hm.put16(RAM_ZONE, 4);
        hm.put16(RAM_STAGE, 2);
        hm.put16(RAM_LINE_BASE, 48);
        // The warp and glow colours, twelve each, no byte like its neighbour.
        for (uint32_t base : {0x16980u, 0x13DE62u})
            for (uint32_t a = base; a < base + 48; a++) hm.poke_rom8(a, glow_byte(a));
    }
    // Neighbouring bytes differ by 29, so a colour read one byte off gives a different value.
    static uint8_t glow_byte(uint32_t a) { return uint8_t(a * 29 + 7); }

    // Entry registers with A0 at the parent, which spawned records must name as theirs.
    native_regs_t in() {
        native_regs_t r = entry_regs();
        r.a[0] = BOSS_STARTS;
        return r;
    }

    // Every record of groups 0-7 taken but the listed ones.
    void pool_taken_but(std::initializer_list<std::pair<uint32_t, uint32_t>> free) {
        // Each group has one long of free bits, and 0 marks all its records as taken. The contents
        // are not filled in, so a record that later holds a burst state was spawned by the call.
        for (uint32_t g = 0; g < 8; g++) hm.put32(OBJ_FREE_BITS + 4 * g, 0);
        for (const auto& [g, s] : free) obj_set_free(hm, g, s, true);
    }

    // The records of groups 0-6 that hold `state`, by address.
    std::vector<uint32_t> holding(uint32_t state) {
        std::vector<uint32_t> out;
        // Group 7 is left out here and checked on its own. Free records are skipped because old
        // contents in them would not count as spawned.
        for (uint32_t g = 0; g < 7; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s) && GameObj::at(hm, obj_addr(g, s)).handler() == state)
                    out.push_back(obj_addr(g, s));
        return out;
    }
};

// ---- entry ------------------------------------------------------------------------------------

TEST_F(ZoneClear, EntryPlaysTheJinglesByZoneAndStage) {
    struct Case {
        uint16_t zone;
        int16_t stage;
        Msgs sounds;
        // Stage 7 plays SOUND_GROW where zones 4 and 27 play SOUND_ZONE_CLEAR; the fanfare comes
        // last in each case.
        bool alt = false;  // the alternative sounds, 83 higher
    } cases[] = {
        {0, 1, played({SOUND_FANFARE})},
        {4, 2, played({SOUND_ZONE_CLEAR, SOUND_FANFARE})},
        {27, 6, played({SOUND_ZONE_CLEAR, SOUND_FANFARE})},
        {0, 7, played({SOUND_GROW, SOUND_FANFARE})},
        {25, 7, played({SOUND_GROW, SOUND_FANFARE})},
        {4, 2, played({SOUND_ZONE_CLEAR + SOUND_ALT_SHIFT, SOUND_FANFARE + SOUND_ALT_SHIFT}), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.zone) + " stage " + std::to_string(k.stage) + (k.alt ? " alt" : ""));
        hm.put8(RAM_SND_ALT, k.alt);
        hm.put16(RAM_ZONE, k.zone);
        hm.put16(RAM_STAGE, uint16_t(k.stage));
        const RowResult r = call_row(ZONE_CLEAR, in());
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.sound_msgs, k.sounds);
        // An entry takes an object record and a place in the palette queue; both are given back so
        // that each case starts alike.
        pool_all_free(hm);
        hm.put16(PAL_QUEUE_COUNT, 0);
    }
}

TEST_F(ZoneClear, EntrySetsUpPlayfieldThreeLinesAndPaletteSpawnsTheBurstSpriteAndWaits5Frames) {
    // The line tables are written at a movable offset, so the same checks run at 0 and at 0x30
    // bytes.
    for (const int16_t offset : {0, 0x30}) {
        SCOPED_TRACE(offset);
        hm.put16(RAM_LINE_OFFSET, uint16_t(offset));
        const uint32_t l = uint32_t(offset);
        hm.put32(HW_PF3, 0xDEADBEEF);
        hm.put16(HW_LINE_ZOOM_ENABLE_UPRIGHT + l, 0x0007);  // the enable block loses bit 2
        // Marks the word before the first of the 232 lines and the one after the last, to catch a
        // fill that runs over either end.
        hm.put16(HW_LINE_PRIO_PF3 + l - 2, 0x1111);
        hm.put16(HW_LINE_BLEND + l + 2 * 232, 0x2222);
        // With three uploads already queued the new one must become the fourth, at index 3, and
        // leave the others in place.
        hm.put16(PAL_QUEUE_COUNT, 3);
        pool_all_free(hm);
        // Record 0 is taken, so the burst sprite has to go into the next free one, record 1.
        obj_set_free(hm, 0, 0, false);
        const native_regs_t regs = in();
        const RowResult r = call_row(ZONE_CLEAR, regs);
        ASSERT_TRUE(r.done());
        native_regs_t want = regs;
        want.d[0] = obj_addr(0, 1);
        // A wait counts down to -1, not to 0, so 5 frames are stored as 4. The same holds for the
        // other waits below: 39 is 40 frames, 23 is 24.
        want.d[7] = (regs.d[7] & 0xFFFF0000) | 4;
        want.pc = START_WAIT;
        EXPECT_TRUE(same_regs(r.regs, want));

        EXPECT_EQ(hm.ram8(COLL_TERRAIN_OFF), 0xFF);
        EXPECT_EQ(hm.ram32(HW_PF3), 0u) << "playfield 3 cleared";
        EXPECT_EQ(hm.ram16(HW_LINE_ZOOM_PF3), 0x0080);
        for (uint32_t i = 0; i < 231; i++) ASSERT_EQ(hm.ram16(HW_LINE_ZOOM_ENABLE_UPRIGHT + l + 2 * i), 0x0003) << i;
        for (uint32_t i = 0; i < 232; i++) {
            ASSERT_EQ(hm.ram16(HW_LINE_PRIO_PF3 + l + 2 * i), 0x700E) << i;
            ASSERT_EQ(hm.ram16(HW_LINE_BLEND + l + 2 * i), 0x0FF9) << i;
        }
        EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF3 + l - 2), 0x1111);
        EXPECT_EQ(hm.ram16(HW_LINE_BLEND + l + 2 * 232), 0x2222);
        const std::vector<PalUpload> q = pal_uploads(hm);
        ASSERT_EQ(q.size(), 4u);
        EXPECT_EQ(q[3], (PalUpload{32, 0x204C0, 0xA00}));
        const GameObj sprite = GameObj::at(hm, obj_addr(0, 1));
        EXPECT_EQ(sprite.handler(), OBJ_STATE_CLEAR_BURST);
        EXPECT_EQ(sprite.parent(), BOSS_STARTS);
        EXPECT_EQ(sprite.param(), 0u);
    }
    // The burst sprite takes group 0 only.
    pool_all_free(hm);
    for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 0, s, false);
    const RowResult r = call_row(ZONE_CLEAR, in());
    ASSERT_TRUE(r.done());
    // D0 is -1 when no record was free. The entry goes on without the sprite, and group 1 stays
    // untouched.
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
    for (uint32_t s = 0; s < OBJ_SLOTS; s++) EXPECT_TRUE(obj_is_free(hm, 1, s)) << s;
}

// ---- zoom view and zoom-in ----------------------------------------------------------------------

TEST_F(ZoneClear, AfterTheStartWaitTheZoomViewCentresOnTheBossAndTheGamesOwnWaitFollows) {
    hm.put16(RAM_FOCUS, 0x00B4);
    hm.put16(RAM_FOCUS_Y, 0x0061);
    // Fills the six words of the zoom view with a pattern, so that each one checked below must
    // have been written.
    for (uint32_t i = 0; i < 12; i += 2) hm.put16(RAM_ZOOM_PF3 + i, 0x7777);
    hm.put32(RAM_PF3_SCROLL_X, 0x55555555);

    // Frozen: the wait does not count.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_FROZEN);
    // The count is at 0, so one more frame would end the wait. Frozen, it stays at 0 and nothing
    // is written.
    RowResult r = call_row(ZONE_CLEAR_START_WOKEN, with_low(in(), 7, 0));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, START_WAIT);
    EXPECT_EQ(r.regs.d[7] & 0xFFFF, 0u);
    EXPECT_TRUE(r.ram.empty());

    hm.put8(RAM_GAME_FLAGS, 0x00);
    const native_regs_t regs = with_low(in(), 7, 0);
    r = call_row(ZONE_CLEAR_START_WOKEN, regs);
    ASSERT_TRUE(r.done());
    native_regs_t want = regs;
    // The expired count is left at 0xFFFF, one below 0.
    want.d[7] |= 0xFFFF;
    // D0 and D1 start the x and y zoom as 8.8 values: 0, and 0x8000 for 128.
    want.d[0] = regs.d[0] & 0xFFFF0000;
    want.d[1] = (regs.d[1] & 0xFFFF0000) | 0x8000;
    want.pc = PICTURE_WAIT;
    EXPECT_TRUE(same_regs(r.regs, want));
    // The first two words are the focus of the fallen boss, the last two the x and y zoom to start
    // with.
    const uint16_t view[] = {0x00B4, 0x0061, 48, 48, 0, 128};
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(hm.ram16(RAM_ZOOM_PF3 + 2 * i), view[i]) << i;
    EXPECT_EQ(hm.ram16(HW_LINE_ZOOM_PF3 + 48), 0x0080) << "x zoom 0, y zoom 128";
    EXPECT_NE(hm.ram32(RAM_PF3_SCROLL_X), 0x55555555u);
    // The position starts out equal to the scroll just worked out, for both axes.
    EXPECT_EQ(hm.ram32(RAM_PF3_POS_X), hm.ram32(RAM_PF3_SCROLL_X));
    EXPECT_EQ(hm.ram32(RAM_PF3_POS_Y), hm.ram32(RAM_PF3_SCROLL_Y));
}

// The y zoom goes 120, 113, 105, 98 ... 8: D1 loses 0x780 a step from 0x8000
// and the zoom word takes its high byte.
TEST_F(ZoneClear, ZoomInRunsSixteenStepsFrozenOrNot) {
    // A cell of the picture's zero run starts non-zero here, which shows that the run is really
    // written and not passed over.
    hm.put32(0x612004, 0xFFFFFFFF);
    // The zoom values as the start wait leaves them.
    native_regs_t regs = with_low(with_low(in(), 0, 0), 1, 0x8000);
    RowResult r = call_row(ZONE_CLEAR_PICTURE_DRAW, regs);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(HW_PF3), PICTURE_LITERAL ^ 0x02000000u);
    EXPECT_EQ(hm.ram32(0x612004), 0x02000000u) << "a zero-run cell takes the flag bit";
    EXPECT_EQ(hm.ram32(0x612008), 0x02000000u);
    // Drawing the picture runs straight into the first zoom step, so 15 of the 16 are left.
    EXPECT_EQ(r.regs.d[3] & 0xFFFF, 15u);

    std::vector<uint16_t> xs, ys;
    // On pass k the registers are those after step k. They go back in unchanged, as the steps pass
    // their values on only through D0, D1 and D3.
    for (uint32_t k = 1;; k++) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(r.done());
        if (k > 16) break;
        ASSERT_EQ(r.regs.pc, ZOOM_YIELD);
        xs.push_back(hm.ram16(RAM_ZOOM_PF3 + 8));
        ys.push_back(hm.ram16(RAM_ZOOM_PF3 + 10));
        EXPECT_EQ(r.regs.d[2] & 0xFFFF, ys.back()) << "D2 carries the last zoom word";
        EXPECT_EQ(r.regs.d[2] >> 16, regs.d[2] >> 16);
        // The line zoom word has x in its high byte and y in its low byte; after step 1 it is 15
        // and 120, or 0x0F78.
        EXPECT_EQ(hm.ram16(HW_LINE_ZOOM_PF3 + 48), uint16_t(xs.back() << 8 | ys.back()));
        // x gains 0xF00, exactly 15, a step, and ends at 0xF000, which is 240.
        EXPECT_EQ(r.regs.d[0] & 0xFFFF, 0xF00u * k);
        EXPECT_EQ(r.regs.d[1] & 0xFFFF, 0x8000u - 0x780u * k);
        if (k == 16) break;
        // Steps 4, 7, 10, 13 and 16 run with the flag 0x02 set and must go on just like the
        // others.
        hm.put8(RAM_GAME_FLAGS, k % 3 == 0 ? 0x02 : 0x00);
        r = call_row(ZOOM, r.regs);
    }
    const std::vector<uint16_t> want_x = {15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165, 180, 195, 210, 225, 240};
    // A step of 0x780 is 7.5, and dropping the half makes the falls alternate between 7 and 8:
    // 0x7880 shows 120, 0x7100 shows 113, 0x6980 shows 105.
    const std::vector<uint16_t> want_y = {120, 113, 105, 98, 90, 83, 75, 68, 60, 53, 45, 38, 30, 23, 15, 8};
    EXPECT_EQ(xs, want_x);
    EXPECT_EQ(ys, want_y);
    EXPECT_EQ(r.regs.d[3] & 0xFFFF, 0u);
}

// After the sixteenth step: the zone's background clear (its registers kept
// out), the warp and a burst that fills what is left of groups 0-6.
TEST_F(ZoneClear, AfterTheZoomTheWarpAndTheFirstBurstFillTheFreeRecords) {
    hm.put16(RAM_ZONE, 5);  // clears playfields 1 and 2
    hm.put32(HW_PF1, 0x11111111);
    hm.put32(HW_PF2, 0x22222222);
    hm.put8(RAM_CLEAR_PHASE, 0x55);
    hm.put8(RAM_PLAYER_FLAGS, 0x05);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_FROZEN);  // runs frozen too
    // One free record in group 0, two in the groups above and one in group 7, so each rule of the
    // burst has a record to show it.
    pool_taken_but({{0, 5}, {2, 31}, {6, 0}, {7, 0}});
    // D3 at 0 means the last step is done, so this call leaves the zoom and goes on to the warp.
    const native_regs_t regs = with_low(in(), 3, 0);
    const RowResult r = call_row(ZOOM, regs);
    ASSERT_TRUE(r.done());
    native_regs_t want = regs;
    want.d[3] |= 0xFFFF;
    // The burst spawns until no record is left, so D0 ends as the -1 of the failed try.
    want.d[0] = 0xFFFFFFFF;
    want.d[7] = (regs.d[7] & 0xFFFF0000) | 39;
    want.pc = BURST1_WAIT;
    EXPECT_TRUE(same_regs(r.regs, want)) << "A0 is the parent again after the background clear";

    EXPECT_EQ(hm.ram32(HW_PF1), 0u);
    EXPECT_EQ(hm.ram32(HW_PF2), 0u);
    EXPECT_EQ(hm.ram8(RAM_CLEAR_PHASE), 0);
    // Bit 4 is set and the other bits are kept: 0x05 becomes 0x15. The closing clears it again.
    EXPECT_EQ(hm.ram8(RAM_PLAYER_FLAGS), 0x15);
    // The record in group 0 gets a state of its own and no param; those in groups 1 to 6 share a
    // state and are given the address of their data.
    EXPECT_EQ(holding(0x13E12C), std::vector<uint32_t>{obj_addr(0, 5)});
    EXPECT_EQ(holding(0x13DEF0), (std::vector<uint32_t>{obj_addr(2, 31), obj_addr(6, 0)}));
    for (uint32_t a : {obj_addr(0, 5), obj_addr(2, 31), obj_addr(6, 0)}) {
        const GameObj o = GameObj::at(hm, a);
        EXPECT_EQ(o.parent(), BOSS_STARTS) << hex(a);
        EXPECT_EQ(o.param(), o.handler() == 0x13DEF0 ? 0x13E04Cu : 0u) << hex(a);
    }
    EXPECT_TRUE(obj_is_free(hm, 7, 0)) << "group 7 is outside the burst";
}

TEST_F(ZoneClear, AZoneWithoutABackgroundClearDeclinesBeforeAnyWrite) {
    // The zones end at 27. With D3 at 0 the clear comes next in this same call, so it must be
    // declined before the warp changes anything.
    hm.put16(RAM_ZONE, 28);
    EXPECT_TRUE(declined_clean(call_row(ZOOM, with_low(in(), 3, 0))));
    // The steps before the last do not reach it.
    EXPECT_TRUE(call_row(ZOOM, with_low(in(), 3, 1)).done());
}

// ---- flashes, ramps and the later bursts -------------------------------------------------------

struct StageCase {
    int16_t stage;
    // The sound number expected with the flash; in the alternative set it is 83 higher.
    uint8_t flash_sound;
    bool alt = false;
};
constexpr StageCase STAGES[] = {{3, 22}, {7, 25}, {7, 25 + 83, true}};

TEST_F(ZoneClear, FirstBurstEndsInAFlashAndARampOfTheWarpColours) {
    for (const StageCase s : STAGES) {
        SCOPED_TRACE(std::to_string(s.stage) + (s.alt ? " alt" : ""));
        hm.put8(RAM_SND_ALT, s.alt);
        hm.put16(RAM_STAGE, uint16_t(s.stage));
        hm.put16(RAM_LINE_OFFSET, 0x30);
        hm.put8(RAM_CLEAR_PHASE, 0);
        // A ramp slot is 6 bytes and free when its first word is 0. With all of them free, the
        // flash takes slot 0 and the ramp slot 1.
        for (uint32_t i = 0; i < PAL_RAMP_SLOTS; i++) hm.put16(PAL_RAMPS + 6 * i, 0);
        const native_regs_t regs = with_low(in(), 7, 0);
        RowResult r = call_row(ZONE_CLEAR_BURST1_WOKEN, regs);
        ASSERT_TRUE(r.done());
        native_regs_t want = regs;
        // D0 is the address of the ramp's slot, the second of the two started.
        want.d[0] = PAL_RAMPS + 6;
        // The wait of 24 frames matches the 24 steps of the ramp, so the glow colours are reached
        // as it ends.
        want.d[7] = (regs.d[7] & 0xFFFF0000) | 23;
        want.pc = RAMP_WAIT;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram8(RAM_CLEAR_PHASE), 1);
        EXPECT_EQ(line_words(hm, HW_LINE_BLEND, 0, 232), std::vector<uint16_t>(232, 0x9FD0));
        EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 20, 8, 0xA30}, {1, 12, 24, 0xA00}}));
        // The last of the twelve colours: from the warp colours toward the glow colours.
        const int32_t from = glow_byte(0x16980 + 4 * 11 + 2) << 8, to = glow_byte(0x13DE62 + 4 * 11 + 2) << 8;
        EXPECT_EQ(ramp_colour(hm, 1, 11).g, from);
        EXPECT_EQ(ramp_colour(hm, 1, 11).step_g, (to - from) / 24);
        EXPECT_EQ(r.sound_msgs, played({s.flash_sound}));

        // With one free slot the flash takes it and the ramp reports none.
        for (uint32_t i = 0; i < PAL_RAMP_SLOTS; i++) hm.put16(PAL_RAMPS + 6 * i, i == 9 ? 0 : 1);
        r = call_row(ZONE_CLEAR_BURST1_WOKEN, regs);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
    }
}

TEST_F(ZoneClear, FadeInStartsTheSecondBurstOf25Frames) {
    pool_taken_but({{1, 3}, {4, 4}});
    const native_regs_t regs = with_low(in(), 7, 0);
    RowResult r = call_row(ZONE_CLEAR_RAMP_WOKEN, regs);
    ASSERT_TRUE(r.done());
    native_regs_t want = regs;
    want.d[0] = 0xFFFFFFFF;
    // The burst's first frame runs within this call, and 24 more follow.
    want.d[7] = (regs.d[7] & 0xFFFF0000) | 24;
    want.pc = BURST2_YIELD;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 20, 8, 0xA30}, {1, 12, 180, 0xA00}}));
    // The long ramp of 180 steps starts from the glow colours, where the one before it ended, and
    // goes to colours fixed in the ROM at 0x190E.
    const int32_t glow = glow_byte(0x13DE62 + 4 * 11 + 1) << 8, fixed = int32_t(hm.rom.at(0x190E + 4 * 11 + 1)) << 8;
    EXPECT_EQ(ramp_colour(hm, 1, 11).r, glow);
    EXPECT_EQ(ramp_colour(hm, 1, 11).step_r, (fixed - glow) / 180);
    EXPECT_EQ(r.sound_msgs, played({SOUND_EXPLOSION}));
    EXPECT_EQ(holding(0x13DEF0), (std::vector<uint32_t>{obj_addr(1, 3), obj_addr(4, 4)}));
    EXPECT_EQ(GameObj::at(hm, obj_addr(4, 4)).param(), 0x13E05Cu);

    // Each later frame of the burst, frozen or not, fills the records freed since.
    obj_set_free(hm, 3, 9, true);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_FROZEN);
    r = call_row(BURST2, with_low(in(), 7, 3));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, BURST2_YIELD);
    EXPECT_EQ(r.regs.d[7] & 0xFFFF, 2u);
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
    EXPECT_EQ(GameObj::at(hm, obj_addr(3, 9)).param(), 0x13E05Cu);
    // The explosion belongs to the first frame; the later ones only spawn.
    EXPECT_TRUE(r.sound_msgs.empty());
}

TEST_F(ZoneClear, SecondBurstHandsOverToTheThirdWithItsSoundsByStage) {
    struct Case {
        int16_t stage;
        Msgs sounds;
        bool alt = false;
    } cases[] = {{3, played({SOUND_BLAST,
                             SOUND_EXPLOSION})}, {7, played({SOUND_BOMB_BURST})}, {3, played({SOUND_BLAST + SOUND_ALT_SHIFT, SOUND_EXPLOSION + SOUND_ALT_SHIFT}), true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.stage) + (k.alt ? " alt" : ""));
        hm.put8(RAM_SND_ALT, k.alt);
        hm.put16(RAM_STAGE, uint16_t(k.stage));
        // Set up anew for each case, because the burst before has taken the one free record.
        pool_taken_but({{5, 17}});
        // A count of 0 ends the second burst. The third starts in the same call, so the free
        // record gets its data address, 0x13E06C, and not that of the second.
        const native_regs_t regs = with_low(in(), 7, 0);
        const RowResult r = call_row(BURST2, regs);
        ASSERT_TRUE(r.done());
        native_regs_t want = regs;
        want.d[0] = 0xFFFFFFFF;
        want.d[7] = (regs.d[7] & 0xFFFF0000) | 24;
        want.pc = BURST3_YIELD;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(r.sound_msgs, k.sounds);
        EXPECT_EQ(GameObj::at(hm, obj_addr(5, 17)).param(), 0x13E06Cu);
        // Frees the ramp slots, so that no case finds them used by the one before.
        for (uint32_t i = 0; i < PAL_RAMP_SLOTS; i++) hm.put16(PAL_RAMPS + 6 * i, 0);
    }
}

TEST_F(ZoneClear, ThirdBurstRunsItsFramesThenAHoldOf50Frames) {
    pool_taken_but({{0, 0}});
    RowResult r = call_row(BURST3, with_low(in(), 7, 5));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, BURST3_YIELD);
    EXPECT_EQ(r.regs.d[7] & 0xFFFF, 4u);
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).param(), 0x13E06Cu);

    // Freed again on purpose: a burst on the last frame would take this record, and it must still
    // be free below.
    obj_set_free(hm, 0, 0, true);
    const native_regs_t regs = with_low(in(), 7, 0);
    r = call_row(BURST3, regs);
    ASSERT_TRUE(r.done());
    native_regs_t want = regs;
    // The burst's count is replaced by that of the hold, 49 for 50 frames.
    want.d[7] = (regs.d[7] & 0xFFFF0000) | 49;
    want.pc = HOLD_WAIT;
    EXPECT_TRUE(same_regs(r.regs, want)) << "no burst on the last frame";
    EXPECT_TRUE(obj_is_free(hm, 0, 0));
}

// ---- closing and return ------------------------------------------------------------------------

TEST_F(ZoneClear, ClosingStopsTheLastStageJingleAndPlaysTheBossMusicEnd) {
    struct Case {
        const char* what;
        uint16_t zone;
        int16_t stage;
        Msgs sounds;
        bool alt = false;
    } cases[] = {
        {"boss music", 4, 2, played({SOUND_BOSS_CUE})},
        {"no boss music", NO_BOSS_MUSIC_ZONE, 2, {}},
        {"last stage", 4, 7, Msgs{{4, 0x86, 49, 0}, {3, 0x82, 49}, {3, 0x81, 75}, {4, 0x86, 75, 75 + 0x40}}},
        // The jingle stopped is the alternative one the entry started; the boss music has none.
        {"last stage, alternative set", 4, 7,
         Msgs{{4, 0x86, 49 + 83, 0}, {3, 0x82, 49 + 83}, {3, 0x81, 75}, {4, 0x86, 75, 75 + 0x40}}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put8(RAM_SND_ALT, k.alt);
        hm.put16(RAM_ZONE, k.zone);
        hm.put16(RAM_STAGE, uint16_t(k.stage));
        // The entry has to run with the same zone, stage and sound set, since the jingle to be
        // stopped is the one it started. Its own messages are not part of the result checked
        // below.
        ASSERT_TRUE(call_row(ZONE_CLEAR, in()).done());  // starts the jingles
        hm.put8(RAM_PLAYER_FLAGS, 0x94);
        const native_regs_t regs = with_low(in(), 7, 0);
        const RowResult r = call_row(ZONE_CLEAR_HOLD_WOKEN, regs);
        ASSERT_TRUE(r.done());
        native_regs_t want = regs;
        want.d[7] = (regs.d[7] & 0xFFFF0000) | 59;
        want.pc = END_WAIT;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(r.sound_msgs, k.sounds);
        // Only bit 4, set by the warp, is cleared: 0x94 becomes 0x84.
        EXPECT_EQ(hm.ram8(RAM_PLAYER_FLAGS), 0x84);
        pool_all_free(hm);
        hm.put16(PAL_QUEUE_COUNT, 0);
    }
}

// The last wait clears playfield 3 and returns through the boss phase, which
// returns to the zone-end code.
TEST_F(ZoneClear, EndReturnsThroughTheBossPhaseToItsCaller) {
    hm.put8(RAM_CLEAR_PHASE, 1);
    hm.put32(HW_PF3, 0xDEADBEEF);
    native_regs_t regs = with_low(in(), 7, 0);
    // Two return addresses are on the stack: the one into the boss phase on top, and below it the
    // one of the code that called the boss phase.
    regs.a[7] = STACK_TOP - 8;
    hm.put32(STACK_TOP - 8, 0x13F69E);
    hm.put32(STACK_TOP - 4, 0x13F3A2);

    // The end wait holds still while frozen. The first call's registers are dropped, and the
    // second starts from the same ones.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_FROZEN);
    RowResult r = call_row(ZONE_CLEAR_END_WOKEN, regs);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, END_WAIT) << "frozen";

    hm.put8(RAM_GAME_FLAGS, 0x00);
    r = call_row(ZONE_CLEAR_END_WOKEN, regs);
    ASSERT_TRUE(r.done());
    native_regs_t want = regs;
    want.d[7] |= 0xFFFF;
    // Both addresses have been popped, so the stack is back at its top and the PC is the outer
    // one, 0x13F3A2. The inner return never shows as a stop.
    want.a[7] = STACK_TOP;
    want.pc = 0x13F3A2;
    EXPECT_TRUE(same_regs(r.regs, want));
    // The clear phase goes 0 at the warp, 1 at the first flash and 2 here.
    EXPECT_EQ(hm.ram8(RAM_CLEAR_PHASE), 2);
    EXPECT_EQ(hm.ram32(HW_PF3), 0u);
}

TEST_F(ZoneClear, WaitPointsReturnThemselvesAndOtherPointsAreNone) {
    // The stops where a row hands back control are entry points too, and entering at one must
    // return the same point.
    expect_waits_return_themselves({START_WAIT, PICTURE_WAIT, ZONE_CLEAR_PICTURE_WAIT_2, ZOOM_YIELD, BURST1_WAIT, RAMP_WAIT,
                                    BURST2_YIELD, BURST3_YIELD, HOLD_WAIT, END_WAIT},
                                   in());
    // Addresses close to real points, such as 0x13DC3C just after ZOOM, must not be accepted.
    expect_no_points(Seg_13DAD4, {0x13DAD6, 0x13DC3C, 0x13DE06});
}

TEST(ZoneClearRows, BothSegmentsCompareEveryRegisterAndThePcAtEveryPoint) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    for (const tq_native_group_t* g : {&tq_rows_seg_13F5B8, &tq_rows_seg_13DAD4}) {
        SCOPED_TRACE(g->name);
        EXPECT_EQ(g->subsystem, 6u);
        for (size_t i = 0; i < g->row_count; i++) {
            const native_entry_t& row = g->rows[i];
            // Looks the row up by address in the whole program table, so the checks are on the
            // entry in use there and not on the group's own copy.
            const auto at = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == row.addr; });
            ASSERT_NE(at, t->rows.end()) << hex(row.addr);
            EXPECT_EQ(at->wrapper, ad_seg);
            EXPECT_EQ(at->kind, uint32_t(NATIVE_KIND_PC));
            // The bound is inclusive because the PC has the last mask. Full masks mean that each
            // bit of each register is compared.
            for (uint32_t m = 0; m <= NATIVE_MASK_PC; m++) EXPECT_EQ(at->mask[m], 0xFFFFFFFFu) << hex(row.addr) << " " << m;
        }
    }
    EXPECT_EQ(tq_rows_seg_13F5B8.row_count + tq_rows_seg_13DAD4.row_count, 26u);
}

}  // namespace

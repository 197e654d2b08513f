// Background sequences of the middle zones, through their rows, frame by frame.
#include <algorithm>
#include <string>
#include <vector>

#include "game/flow/bg_middle.h"
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/flow/fn_162C4E.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;


// The product stays below 0x10000 for indexes up to 255 and no two are equal, so the 256 words of
// a filled table all differ and an overwritten or shifted word shows up.
uint16_t fill_word(uint32_t i) { return uint16_t(0x5AC3 ^ (i * 0x0B3)); }
// Subtracting 255 takes one from the high byte and adds one to the low byte: W(0) is 0xBFB7 and
// W(8) is 0xB7BF.
constexpr uint16_t W(uint16_t n) { return uint16_t(0xBFB7 - 255 * n); }

class Middle : public GameTest {
protected:
    StackCall stack;
    uint32_t obj = 0;
    // The line offset 0x10 set here is the 0x10 that blend() and the line checks below add to a
    // table's base, so they have to change together.
    void SetUp() override {
        pool_all_free(hm);
        hm.put16(RAM_LINE_OFFSET, 0x10);
    }
    // The object goes to the same pool place on each call, 4 and 7, which is also where freed()
    // looks; changing one means changing the other.
    void spawn(uint32_t state, GameObj o = GameObj()) { obj = put_obj(hm, 4, 7, o.handler(state)); }
    // One frame of the object: its current state's row.
    RowResult frame() {
        native_regs_t in = entry_regs();
        in.a[0] = obj;
        // The row address is read from the object's first longword on each call, so when a state
        // stores a successor there, the next frame() runs that successor without the test naming
        // it.
        const RowResult r = call_row(hm.ram32(obj), stack, in);
        EXPECT_TRUE(returned_to_caller(hm, r, stack));
        return r;
    }
    bool freed() const { return obj_is_free(hm, 4, 7); }
    uint16_t blend(uint32_t line) const { return hm.ram16(HW_LINE_BLEND + 0x10 + 2 * line); }
    void one_cell_map(uint32_t at, uint32_t cell) {
        hm.poke_rom_bytes(at, {1, 1, 0, 0});
        hm.poke_rom32(at + 4, cell);
    }
};

TEST_F(Middle, BlendFadesOverTheirCounter) {
    // Rows 0x163026 and 0x163498 write the blend only when this slot is set, so their blend checks
    // depend on it.
    set_slots({.video_ram = true});
    struct Case {
        uint32_t row;
        bool falling;
        uint32_t end;  // 0: freed
    } cases[] = {{0x162D98, true, 0}, {0x163528, true, 0}, {0x163026, false, 0x1630A2}, {0x163498, false, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        pool_all_free(hm);
        // The counter is the high word of the script longword, the word at obj + 68, hence the
        // shift by 16.
        spawn(k.row, GameObj().script(128u << 16));
        for (int32_t u = 128; u >= 0; u--) {
            SCOPED_TRACE(u);
            ASSERT_FALSE(freed());
            const RowResult r = frame();
            ASSERT_TRUE(r.done());
            // With the counter at 40, a falling row gives 8 - 40 / 16 = 6 and the other kind 40 /
            // 16 = 2. While the counter goes from 128 to 0, n goes from 0 to 8 in the first kind
            // and from 8 to 0 in the second.
            const uint16_t n = k.falling ? uint16_t(8 - u / 16) : uint16_t(std::min(u / 16, 8));
            ASSERT_EQ(blend(0), W(n));
            ASSERT_EQ(blend(231), W(n));
            ASSERT_EQ(r.regs.d[0] & 0xFFFF, k.falling ? uint32_t(8 - u / 16) : uint32_t(u / 16));
            ASSERT_EQ(r.regs.d[1] & 0xFFFF, 4u);
            // The handler stays in place through counter 1. The frame with counter 0 still fills
            // the blend and then moves on or frees the object, so that outcome is checked after
            // the loop.
            if (u > 0) {
                ASSERT_EQ(hm.ram32(obj), k.row);
            }
        }
        if (k.end == 0) {
            EXPECT_TRUE(freed());
        } else {
            EXPECT_EQ(hm.ram32(obj), k.end);
        }
    }
}

TEST_F(Middle, SignedFadeClampsNegativeCounters) {
    set_slots({.video_ram = true});
    // The value is 8 minus the counter shifted right by 4 with its sign kept, and n is that value
    // held to at most 8. Counter -17 shifts to -2 and gives 10, so the lines get W(8) while D0
    // still shows 10; -32768 shifts to -2048 and gives 2056.
    struct Case {
        int16_t u;
        uint16_t value, n;
    } cases[] = {{40, 6, 6}, {127, 1, 1}, {0, 8, 8}, {-1, 9, 8}, {-17, 10, 8}, {-32768, 2056, 8}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.u);
        spawn(0x1630D2, GameObj().script(uint32_t(uint16_t(k.u)) << 16));
        const RowResult r = frame();
        EXPECT_EQ(blend(100), W(k.n));
        EXPECT_EQ(r.regs.d[0] & 0xFFFF, k.value);
        // The counter wraps from -32768 to 32767 and the fade goes on.
        EXPECT_EQ(hm.ram32(obj), int16_t(k.u - 1) >= 0 ? 0x1630D2u : 0x163152u);
    }
}

TEST_F(Middle, WithoutTheVideoSlotOnlyTheGatedBlendIsLeftOut) {
    // The slot is null: the gated fades still count down, move on and give
    // their registers; the ungated ones fill the blend as ever.
    struct Case {
        uint32_t row;
        int16_t u;
        uint16_t value;
        uint32_t next;  // 0: freed
        bool fills;
    } cases[] = {
        {0x163026, 64, 4, 0x163026, false}, {0x163026, 0, 0, 0x1630A2, false}, {0x1630D2, 64, 4, 0x1630D2, false},
        {0x1630D2, -1, 9, 0x163152, false}, {0x163498, 64, 4, 0x163498, false}, {0x163498, 0, 0, 0, false},
        {0x162D98, 64, 4, 0x162D98, true},  {0x163528, 0, 8, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row) + " " + std::to_string(k.u));
        pool_all_free(hm);
        for (uint32_t line = 0; line < 232; line++) hm.put16(HW_LINE_BLEND + 0x10 + 2 * line, 0x1357);
        spawn(k.row, GameObj().script(uint32_t(uint16_t(k.u)) << 16));
        native_regs_t in = entry_regs();
        in.a[0] = obj;
        const RowResult r = call_row(k.row, stack, in);
        ASSERT_TRUE(r.done());
        // Starts from the registers as a plain return leaves them, then replaces the low words of
        // D0 and D1; their high words have to survive the row.
        native_regs_t want = returned_regs(stack, in);
        want.d[0] = (want.d[0] & 0xFFFF0000) | k.value;
        want.d[1] = (want.d[1] & 0xFFFF0000) | 4;
        EXPECT_TRUE(same_regs(r.regs, want));
        const uint16_t n = std::min<uint16_t>(k.value & 15, 8);
        EXPECT_EQ(blend(0), k.fills ? W(n) : 0x1357);
        EXPECT_EQ(blend(231), k.fills ? W(n) : 0x1357);
        if (!k.fills) {
            EXPECT_TRUE(writes_only(r, {{HW_WORK_RAM, 0x41FFFF}}));
        }
        if (k.next == 0) {
            EXPECT_TRUE(freed());
        } else {
            EXPECT_EQ(hm.ram32(obj), k.next);
            EXPECT_EQ(hm.ram16(obj + 68), uint16_t(k.u - 1));
        }
    }
}

TEST_F(Middle, FlipBookTurnsAPageEveryTwoFrames) {
    const uint32_t maps[4] = {0x06B5FA, 0x06B622, 0x06B6E0, 0x06B7AA};
    // Each source map gets a cell with its own number, so the value found in either half names the
    // map drawn there last.
    for (uint32_t i = 0; i < 4; i++) one_cell_map(maps[i], 0xC0DE0000 + i);
    hm.put32(RAM_PF2_POS_Y, 0x1234);
    hm.put32(RAM_PF2_SCROLL_Y, 0x5678);
    // The start state has to load its own timer: if 0x7777 were kept, the first wait frame would
    // leave 0x7776 and not the 1 checked in the loop.
    spawn(0x1635AE, GameObj().timer(0x7777));
    frame();
    EXPECT_EQ(hm.ram32(HW_PF2), 0xC0DE0000u);
    EXPECT_EQ(hm.ram32(RAM_PF2_POS_Y), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF2_SCROLL_Y), 0u);
    EXPECT_EQ(hm.ram32(obj), 0x1635E8u);
    // Each later state waits a frame, then acts: {state, top half, bottom half, y}.
    struct Step {
        // A map is drawn into the bottom half while y is 0 and into the top half while y is
        // 0x1000000, and the state after each draw switches y. The ninth entry repeats the first
        // to show that the cycle closes.
        uint32_t state, top, bottom, y;
    } steps[] = {
        {0x1635E8, 0xC0DE0000, 0xC0DE0001, 0},         {0x163620, 0xC0DE0000, 0xC0DE0001, 0x1000000},
        {0x163646, 0xC0DE0002, 0xC0DE0001, 0x1000000}, {0x16367E, 0xC0DE0002, 0xC0DE0001, 0},
        {0x16369C, 0xC0DE0002, 0xC0DE0003, 0},         {0x1636D4, 0xC0DE0002, 0xC0DE0003, 0x1000000},
        {0x1636FA, 0xC0DE0000, 0xC0DE0003, 0x1000000}, {0x163732, 0xC0DE0000, 0xC0DE0003, 0},
        {0x1635E8, 0xC0DE0000, 0xC0DE0001, 0},
    };
    // After the start frame only the top half has been drawn, so the bottom half still reads 0
    // through the first wait frame.
    uint32_t prev_top = 0xC0DE0000, prev_bottom = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(hex(s.state));
        ASSERT_EQ(hm.ram32(obj), s.state);
        frame();
        EXPECT_EQ(hm.ram32(obj), s.state);
        EXPECT_EQ(hm.ram16(obj + 6), 1);
        EXPECT_EQ(hm.ram32(HW_PF2), prev_top);
        EXPECT_EQ(hm.ram32(0x611800), prev_bottom);
        // The second frame is the one that acts, and it loads the timer with 2 again for the next
        // state.
        frame();
        EXPECT_EQ(hm.ram32(HW_PF2), s.top);
        EXPECT_EQ(hm.ram32(0x611800), s.bottom);
        EXPECT_EQ(hm.ram32(RAM_PF2_POS_Y), s.y);
        EXPECT_EQ(hm.ram32(RAM_PF2_SCROLL_Y), s.y);
        EXPECT_EQ(hm.ram16(obj + 6), 2);
        prev_top = s.top;
        prev_bottom = s.bottom;
    }
}

TEST_F(Middle, StartUpDrawsEightTilemapsThenFades) {
    const uint32_t source[4] = {0x06B02C, 0x06B03E, 0x06B04E, 0x06B064};
    for (uint32_t i = 0; i < 4; i++) one_cell_map(source[i], 0xBEEF0000 + i);
    for (uint32_t i = 0; i < 256; i++) hm.put16(HW_LINE_BLEND + 2 * i, fill_word(i));
    spawn(0x162C4E);
    const RowResult r = frame();
    // The four source maps are drawn twice over in order, so destination i shows source i % 4;
    // destination 5 gets 0xBEEF0001.
    const uint32_t dest[8] = {0x611C00, HW_PF2, 0x611C20, 0x611020, 0x611C40, 0x611040, 0x611C60, 0x611060};
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(hm.ram32(dest[i]), 0xBEEF0000 + i % 4) << i;
    for (uint32_t line = 0; line < 232; line++) ASSERT_EQ(blend(line), W(0)) << line;
    EXPECT_EQ(hm.ram16(HW_LINE_BLEND + 0x10 + 2 * 232), fill_word(232 + 8));
    // Counter 128 and state 0x162D98 hand over to a falling fade, whose first value is 8 - 128 /
    // 16 = 0 and so matches the W(0) just written.
    EXPECT_EQ(hm.ram16(obj + 68), 128);
    EXPECT_EQ(hm.ram32(obj), 0x162D98u);
    EXPECT_EQ(r.regs.d[0] & 0xFFFF, 0u);
    EXPECT_EQ(r.regs.d[1] & 0xFFFF, 4u);
    EXPECT_EQ(r.regs.a[0], obj);
}

TEST_F(Middle, StreamStartUpChainStopsEachStreamAfter256Frames) {
    spawn(0x162E86);
    frame();
    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF1 + 0x10 + 2 * 231), 0x700D);
    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF3 + 0x10), 0x300A);
    EXPECT_EQ(blend(117), 0xBBBB);
    // The positions, scrolls and vertical velocities the start-up clears.
    const uint32_t cleared[] = {RAM_PF1_POS_X, RAM_PF1_POS_Y, RAM_PF1_SCROLL_X, RAM_PF1_SCROLL_Y, RAM_PF3_POS_X, RAM_PF3_SCROLL_X, RAM_SCROLL_VEL_Y, RAM_PF3_VEL_Y};
    // Set between the two frames because the second state does the clearing; non-zero values make
    // a missed clear visible.
    for (const uint32_t a : cleared) hm.put32(a, 0x12345678);
    RowResult r = frame();
    for (const uint32_t a : cleared) EXPECT_EQ(hm.ram32(a), 0u) << hex(a);
    EXPECT_EQ(hm.ram8(RAM_PF1_FLAGS), 4);
    EXPECT_EQ(hm.ram8(RAM_PF3_FLAGS), 4);
    EXPECT_EQ(hm.ram32(RAM_PF1_STREAM), 0x1637B4u);
    EXPECT_EQ(hm.ram32(0x40C268), 0x16383Cu);
    EXPECT_EQ(hm.ram32(RAM_PF3_STREAM), 0x1637FCu);
    EXPECT_EQ(hm.ram32(0x40C278), 0x163858u);
    EXPECT_EQ(hm.ram16(RAM_PF1_LIMIT), 831);
    EXPECT_EQ(hm.ram16(RAM_PF3_LIMIT), 703);
    EXPECT_EQ(hm.ram32(RAM_PF3_POS_Y), 0x100000u);
    EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_Y), 0x100000u);
    EXPECT_EQ(hm.ram32(RAM_SCROLL_VEL), 0x33E00u);
    EXPECT_EQ(hm.ram32(RAM_PF3_VEL_X), 0x15F00u);
    EXPECT_EQ(r.regs.d[0], 0x15F00u);
    EXPECT_EQ(r.regs.d[1], 0u);
    EXPECT_EQ(r.regs.a[1], RAM_PF3_SCROLL_Y);
    // The first 255 waiting frames leave D0 as it came in. The 256th, run after the loop, clears
    // the flags and returns with the low byte of D0 at 0.
    for (uint32_t n = 1; n < 256; n++) ASSERT_EQ(frame().regs.d[0], entry_regs().d[0]) << n;
    EXPECT_EQ(hm.ram8(RAM_PF1_FLAGS), 4);
    r = frame();
    EXPECT_EQ(r.regs.d[0], entry_regs().d[0] & 0xFFFFFF00);
    EXPECT_EQ(hm.ram8(RAM_PF1_FLAGS), 0);
    EXPECT_EQ(hm.ram32(obj), 0x162FE6u);
    // The second stream's 256 frames are counted from the stop of the first, so it ends 512 frames
    // after the state that started both.
    for (uint32_t n = 1; n < 256; n++) frame();
    EXPECT_EQ(hm.ram8(RAM_PF3_FLAGS), 4);
    frame();
    EXPECT_EQ(hm.ram8(RAM_PF3_FLAGS), 0);
    EXPECT_EQ(hm.ram32(obj), 0x16300Au);
    frame();
    EXPECT_TRUE(freed());
}

// A timed state fires when the decremented timer is outside 1..0x7FFF.
TEST_F(Middle, TimedStatesFireOnTheDecrementedTimerOutsideOneTo0x7FFF) {
    // Timer 1 becomes 0 and fires, 2 becomes 1 and waits, 0x8000 becomes 0x7FFF and waits, and
    // 0x8001 becomes 0x8000 and fires. Timer 0 wraps to 0xFFFF, so it fires at once.
    struct Case {
        uint16_t timer;
        bool fires;
    } cases[] = {{0, true}, {1, true}, {2, false}, {0x8000, false}, {0x8001, true}, {0xFFFF, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.timer));
        hm.put8(RAM_PF1_FLAGS, 4);
        spawn(0x162FBA, GameObj().timer(k.timer));
        frame();
        EXPECT_EQ(hm.ram32(obj), k.fires ? 0x162FE6u : 0x162FBAu);
        EXPECT_EQ(hm.ram8(RAM_PF1_FLAGS), k.fires ? 0 : 4);
        // Firing loads 256 for the next state, which gives the second stream its 256 frames in the
        // chain test above.
        EXPECT_EQ(hm.ram16(obj + 6), k.fires ? 256 : uint16_t(k.timer - 1));
    }
}

TEST_F(Middle, ClearStateSetsPlayfield3AndRestartsTheCounter) {
    hm.put32(HW_PF1, 0x11111111);
    spawn(0x1630A2);
    frame();
    EXPECT_EQ(hm.ram32(HW_PF1), 0u);
    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF3 + 0x10 + 2 * 231), 0xB00A);
    // The signed fade at 0x1630D2 begins with this counter: 8 - 128 / 16 = 0, so it starts from
    // W(0).
    EXPECT_EQ(hm.ram16(obj + 68), 128);
    EXPECT_EQ(hm.ram32(obj), 0x1630D2u);
}

TEST_F(Middle, SinkingLayerRuns256Frames) {
    hm.put32(RAM_PF1_SCROLL_Y, 0x00800000);
    hm.put32(RAM_PF1_POS_Y, 0x00400000);
    spawn(0x16373C);
    frame();
    EXPECT_EQ(hm.ram16(obj + 96), 255);
    for (uint32_t n = 0; n < 256; n++) {
        ASSERT_FALSE(freed()) << n;
        frame();
    }
    EXPECT_TRUE(freed());
    // 256 moves of 0x8000 add up to 0x800000. The scroll ends at 0, while the position, which
    // starts at 0x400000, wraps below zero to 0xFFC00000.
    EXPECT_EQ(hm.ram32(RAM_PF1_SCROLL_Y), 0x00800000u - 256 * 0x8000);
    EXPECT_EQ(hm.ram32(RAM_PF1_POS_Y), 0x00400000u - 256 * 0x8000);
}

TEST_F(Middle, PartSpawnerEvery16Frames) {
    // Counters 32 and 0 are multiples of 16 and spawn a part; 37 leaves 5 and does not. Counter 16
    // is due as well, but with the 32 places taken the attempt fails.
    struct Case {
        uint16_t u;
        bool full;
        bool spawns;
    } cases[] = {{32, false, true}, {37, false, false}, {0, false, true}, {16, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.u);
        pool_all_free(hm);
        for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 0, s, !k.full);
        spawn(0x16344A, GameObj().script(uint32_t(k.u) << 16));
        const RowResult r = frame();
        const uint32_t d0_in = entry_regs().d[0];
        if (!k.spawns) {
            EXPECT_EQ(r.regs.d[0], (d0_in & 0xFFFF0000) | (k.u % 16));
            EXPECT_TRUE(obj_is_free(hm, 0, 0));
        } else if (k.full) {
            // A failed spawn leaves all ones in D0. The counter still goes down, so the missed
            // part is not tried again on the next frame.
            EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(r.regs.d[0], obj_addr(0, 0));
            EXPECT_EQ(hm.ram32(obj_addr(0, 0)), 0x1127C0u);
            // The low word of the parameter is the counter divided by 16, so 32 gives 2; the high
            // word is what D0 held on entry.
            EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).param(), (d0_in & 0xFFFF0000) | (k.u >> 4));
            EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).parent(), obj);
        }
        if (k.u == 0) {
            EXPECT_TRUE(freed());
        } else {
            EXPECT_EQ(hm.ram16(obj + 68), k.u - 1);
            EXPECT_EQ(hm.ram32(obj), 0x16344Au);
        }
    }
}

TEST_F(Middle, WaveBendMirrorsAndBendsPlayfield2Rows) {
    rom_sine(hm);
    // Two segments: 3 lines from 0x2000 stepping by 0x400, then 2 lines of 0x1C00 flat.
    hm.poke_rom16(MIDDLE_BG_WAVE_SEGMENTS, 3);
    // A segment takes 10 bytes: a count word, a start longword and a step longword. The second one
    // therefore begins at + 10.
    hm.poke_rom32(MIDDLE_BG_WAVE_SEGMENTS + 2, 0x2000);
    hm.poke_rom32(MIDDLE_BG_WAVE_SEGMENTS + 6, 0x400);
    hm.poke_rom16(MIDDLE_BG_WAVE_SEGMENTS + 10, 2);
    hm.poke_rom32(MIDDLE_BG_WAVE_SEGMENTS + 12, 0x1C00);
    hm.poke_rom32(MIDDLE_BG_WAVE_SEGMENTS + 16, 0);
    for (uint16_t f : {uint16_t(0), uint16_t(1)}) {
        SCOPED_TRACE(f);
        hm.put16(RAM_FLIP_SCREEN, f);
        for (uint32_t i = 0; i < 256; i++) {
            hm.put16(HW_LINE_ROWSEL_PF4 + 2 * i, fill_word(i));
            hm.put16(HW_LINE_ROWSCROLL_PF2 + 2 * i, 0x3F);
        }
        spawn(0x1633C4);
        frame();
        ASSERT_EQ(hm.ram32(obj), 0x1633CCu);
        hm.put32(obj + 68, 0x00123456);
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        uint32_t phase = 0x00123456;
        for (uint32_t line = 0; line < 232; line++) {
            uint16_t want = fill_word(line + 8);
            if (line >= 48 && line <= 127) {
                // The high word of the phase, modulo 256, picks the sine entry, so 0x00123456
                // starts at entry 0x12.
                int32_t v = (sin_entry((phase >> 16) & 0xFF) * 64) >> 16;
                if (f) v = -v;
                // The low nine bits are replaced and the upper seven keep what the table held
                // before.
                want = uint16_t((want & 0xFE00) | (uint32_t(v) & 0x1FF));
                phase += 0x20000;
            }
            ASSERT_EQ(hm.ram16(HW_LINE_ROWSEL_PF4 + 0x10 + 2 * line), want) << line;
        }
        const int32_t sign = f ? -1 : 1;
        const int32_t rows[5] = {8, 9, 10, 7, 7};  // start >> 10 along the segments
        for (uint32_t line = 0; line < 5; line++)
            EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + 0x10 + 2 * line), uint16_t(sign * rows[line]) ^ 0x3F) << line;
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + 0x10 + 10), 0x3F);
        // The stored phase moves by 0x11000 a frame; the 0x20000 steps from line to line are not
        // carried over into it.
        EXPECT_EQ(hm.ram32(obj + 68), 0x00123456u + 0x11000);
        EXPECT_EQ(hm.ram32(obj), 0x1633CCu);
        EXPECT_EQ(r.regs.d[0], uint32_t(sign * 0x1C00));
        EXPECT_EQ(r.regs.d[1], 0u);
        EXPECT_EQ(r.regs.a[1], MIDDLE_BG_WAVE_SEGMENTS + 22);
        EXPECT_EQ(r.regs.a[0], obj);
    }
}

}  // namespace

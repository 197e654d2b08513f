// The tile-strip program and the background objects of the early and middle
// zones through their rows: the strip columns as playfield 1 crosses them,
// the checkerboard layer, the playfield 3 reset, the cloud floor with its
// random rows and blend steps, the zoom with a growing shear and the effect
// burst.
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/flow/flow_ram.h"
#include "game/flow/fn_14740C.h"

#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/flow/bg_middle.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/flow/register_state_test.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

constexpr uint32_t LFX_WORD = 0x40C29E;
constexpr uint16_t L = 0x100;  // line offset of the tests that use one

// A one-cell run-coded map whose cell is `value`.
void put_cell_map(HandMachine& hm, uint32_t at, uint32_t value) {
    // The four header bytes come first, so the cell's long lies at offset 4, which is what at + 2
    // + 2 spells out.
    hm.poke_rom_bytes(at, {1, 1, 0, 0});
    hm.poke_rom32(at + 2 + 2, value);
}

// Fixture for the rows that act on one object record, held in group 4, slot 3. run_fn runs a state
// on that record and fills `want` with the registers expected afterwards; a test whose state
// leaves something else in D0 or D1 patches `want` before it compares.
class BgObjects : public RegisterStateTest {
protected:
    // The tests build the record with put_obj(hm, 4, 3, ...), so this address has to name the same
    // group and slot.
    const uint32_t obj = obj_addr(4, 3);
    // Reads the record from RAM at each call, so a call made after a run shows what that run left
    // behind.
    GameObj rec() const { return GameObj::at(hm, obj); }

    RowResult run_fn(uint32_t row, native_regs_t* want) { return run_state(row, obj, want); }
};

// ---- tile strips ---------------------------------------------------------------------------------

TEST_F(BgObjects, StripsDrawTheColumnThreeAheadWhenPlayfieldOneCrossesA128PixelColumn) {
    // Each map holds a different cell value, so the long found in a playfield tells which map was
    // drawn there: 0x0A01 in playfield 1, 0x0B02 in 2 and 0x0C03 in 3.
    put_cell_map(hm, 0x06AC64, 0x00000A01);
    put_cell_map(hm, 0x06ACFE, 0x00000B02);
    put_cell_map(hm, 0x06AD9E, 0x00000C03);
    // One step of the scroll from `last` to `now`. The column number of a position is (position -
    // 32) >> 7, and a draw happens when the step forward changes that number.
    struct Case {
        uint16_t last, now;
        bool draws;
        uint16_t d0, d1;  // low words left
        uint16_t column;
    };
    const Case cases[] = {
        {160, 159, false, 159, 160, 0},   // moving back: nothing
        {160, 160, false, 160, 160, 0},
        {100, 150, false, 0, 0, 0},       // both in column 0
        {159, 160, true, 0, 8, 0},        // a = 1, b = 0: column (4 x 8) AND 0x18 = 0
        {287, 288, true, 8, 8, 8},        // a = 2: column 8
        {20, 40, true, 0x18, 8, 0x18},    // (20 - 32) >> 7 = -1, a = 0: column 0x18
        {0xFFF0, 0x0010, false, 0x0010, 0xFFF0, 0},  // the words are compared unsigned
    };
    for (const Case& k : cases) {
        // Clears the 32 cells of row 8 in the three playfields (a row is 32 longs, 128 bytes).
        // Without this, a cell drawn by an earlier case could satisfy a later one, since columns
        // repeat.
        for (uint32_t pf = 0; pf < 3; pf++)
            for (uint32_t cell = 0; cell < 32; cell++) hm.put32(HW_PF_RAM + 0x1000 * pf + 128 * 8 + 4 * cell, 0);
        hm.put16(RAM_PF1_SCROLL_X, k.now);
        hm.put16(RAM_SCROLL_PREV, k.last);
        native_regs_t want;
        const RowResult r = run_fn(0x14740C, &want);
        ASSERT_TRUE(r.done());
        // What is left in D0 and D1 depends on the way out. Without forward movement they hold the
        // new and the old position; with both positions in column 0 they hold that number twice;
        // after a draw D0 holds the cell column and D1 holds 8.
        EXPECT_EQ(r.regs.d[0] & 0xFFFF, k.d0) << k.last << "->" << k.now;
        EXPECT_EQ(r.regs.d[1] & 0xFFFF, k.d1) << k.last << "->" << k.now;
        if (!k.draws) {
            EXPECT_TRUE(r.ram.empty()) << k.last << "->" << k.now;
            EXPECT_EQ(r.regs.a[0], want.a[0]);
            continue;
        }
        // The cell column wraps within 32 cells. For 287 -> 288 the column number is 2, so three
        // ahead is 5, and (5 x 8) AND 0x18 = 40 AND 24 = 8.
        const uint32_t row8 = 128 * 8 + 4u * k.column;
        EXPECT_EQ(hm.ram32(HW_PF_RAM + row8), 0x0A01u) << k.now;
        EXPECT_EQ(hm.ram32(HW_PF2 + row8), 0x0B02u) << k.now;
        EXPECT_EQ(hm.ram32(HW_PF3 + row8), 0x0C03u) << k.now;
        // The maps are drawn in playfield order, so A0 is left on the third one.
        EXPECT_EQ(r.regs.a[0], 0x06AD9Eu);
        EXPECT_EQ(r.regs.a[1], want.a[1]);
        // D6 keeps the column number before it wraps: at 160 it is (128 >> 7) + 3 = 4. The signed
        // cast matters for positions below 32, where the difference is negative.
        EXPECT_EQ(uint16_t(r.regs.d[6] & 0xFFFF), uint16_t((int16_t(k.now - 32) >> 7) + 3)) << k.now;
        EXPECT_TRUE(writes_only(r, {{HW_PF_RAM + row8, HW_PF_RAM + row8 + 3}, {HW_PF2 + row8, HW_PF2 + row8 + 3},
                                    {HW_PF3 + row8, HW_PF3 + row8 + 3}}));
    }
}

// ---- checkerboard layer ----------------------------------------------------------------------------

TEST_F(BgObjects, CheckerboardWaitsThenSetsPlayfieldTwoAndRampsOnce) {
    // Two different cell values tell apart the two maps that alternate across the layer.
    put_cell_map(hm, 0x0766B4, 0x00001111);
    put_cell_map(hm, 0x07677C, 0x00002222);
    // The timer before its decrement is compared as a signed word: up to 0x7FFF it waits.
    for (uint16_t timer : {3, 2, 0x7FFF}) {
        SCOPED_TRACE(timer);
        // A waiting frame writes the timer word at offset 6 and nothing else; the handler and the
        // registers stay as expected.
        put_obj(hm, 4, 3, GameObj().handler(0x14B1BE).timer(timer));
        native_regs_t want;
        const RowResult r = run_fn(0x14B1BE, &want);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(rec().handler(), 0x14B1BEu);
        EXPECT_EQ(rec().timer(), uint16_t(timer - 1));
        EXPECT_TRUE(writes_only(r, {{obj + 6, obj + 7}}));
    }
    // Playfield 2's position and scroll {x, y} and its velocity's y.
    for (uint32_t a : {RAM_PF2_POS_X, RAM_PF2_POS_Y, RAM_PF2_SCROLL_X, RAM_PF2_SCROLL_Y, RAM_PF2_VEL_Y}) hm.put32(a, 0x11111111);
    // Both blocks are 128 bytes, 32 colours of four bytes: the palette the ramp starts from, then
    // the one it moves toward.
    fill_rom_pattern(hm, 0x0230C0, 0x02313F);
    fill_rom_pattern(hm, 0x00190E, 0x00198D);
    // A timer of 1 is the largest signed value that ends the wait. The loop further down shows
    // that 0 and 0x8000, which is negative as a signed word, end it as well.
    put_obj(hm, 4, 3, GameObj().handler(0x14B1BE).timer(1));
    native_regs_t want;
    RowResult r = run_fn(0x14B1BE, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().handler(), 0x14B2FEu);
    for (uint32_t a : {RAM_PF2_POS_X, RAM_PF2_POS_Y, RAM_PF2_SCROLL_X, RAM_PF2_SCROLL_Y, RAM_PF2_VEL_Y}) EXPECT_EQ(hm.ram32(a), 0u) << hex(a);
    // 0xFFF80000 is -8 x 65536, a leftward or rightward speed of 8 whole units a frame with no
    // fraction.
    EXPECT_EQ(hm.ram32(RAM_PF2_VEL_X), 0xFFF80000u);
    // 0x20 bytes are 8 cells across and 0x400 bytes are 8 rows down. The first map lands at cell
    // columns 0 and 16, the second at 8 and 24, in row 0 and again in row 8.
    for (uint32_t dest : {HW_PF2, 0x611400u, 0x611040u, 0x611440u}) EXPECT_EQ(hm.ram32(dest), 0x1111u) << hex(dest);
    for (uint32_t dest : {0x611020u, 0x611420u, 0x611060u, 0x611460u}) EXPECT_EQ(hm.ram32(dest), 0x2222u) << hex(dest);
    EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 32, 384, 0x1400}}));
    // From the layer's palette toward the fixed block, first and last colour.
    for (uint32_t i : {0u, 31u}) {
        // Byte 2 of a colour is its green. A ramp keeps each component shifted left by 8, so the
        // step has eight fraction bits, and the signed division by 384 frames truncates toward
        // zero.
        const int32_t start = rom_pattern_byte(0x0230C0 + 4 * i + 2) << 8;
        const int32_t target = rom_pattern_byte(0x00190E + 4 * i + 2) << 8;
        EXPECT_EQ(ramp_colour(hm, 0, i).g, start) << i;
        EXPECT_EQ(ramp_colour(hm, 0, i).step_g, (target - start) / 384) << i;
    }
    // On success D0 returns the address of the ramp slot taken, here the first one.
    want.d[0] = PAL_RAMPS;
    EXPECT_TRUE(same_regs(r.regs, want));

    // With every ramp slot busy D0 says so.
    for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) hm.put16(PAL_RAMPS + 6 * s, 1);
    for (uint16_t timer : {0, 0x8000}) {
        SCOPED_TRACE(timer);
        put_obj(hm, 4, 3, GameObj().handler(0x14B1BE).timer(timer));
        r = run_fn(0x14B1BE, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().handler(), 0x14B2FEu);
        EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
    }

    // The following state just frees the record and leaves the registers as expected.
    r = run_fn(0x14B2FE, &want);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 4, 3));
    EXPECT_TRUE(same_regs(r.regs, want));
}

// ---- playfield 3 reset -------------------------------------------------------------------------------

TEST_F(BgObjects, PlayfieldThreeResetClearsTilesAndWholeTablesThenStopsPlayfieldTwo) {
    // A nonzero line offset makes it visible whether a table is written with or without it.
    hm.put16(RAM_LINE_OFFSET, L);
    // Markers on the first and last long of playfield 3, and on the longs just outside it. The
    // first two must be cleared and the outer two must survive, which pins both ends of the clear.
    hm.put32(HW_PF3, 0xDEADBEEF);
    hm.put32(0x613FFC, 0xDEADBEEF);
    hm.put32(0x611FFC, 0x12345678);
    hm.put32(0x614000, 0x9ABCDEF0);
    hm.put16(HW_LINE_ROWSCROLL_PF3 + 2 * 255, 0x7777);
    hm.put16(HW_LINE_ZOOM_PF3 + 2 * 200, 0x3344);
    for (uint32_t line : {0u, 255u}) hm.put16(HW_LINE_ROWSEL_PF3 + 2 * line, 0xABCD);
    hm.put32(RAM_PF3_SCROLL_X, 5);
    hm.put32(0x402290, 6);
    // Only the y words of the scroll and its commit copy are cleared: the fraction words stay.
    hm.put32(RAM_PF3_SCROLL_Y, 0x11112222);
    hm.put32(0x402294, 0x33334444);
    hm.put32(RAM_LINEFX_PHASE, 0x01020304);

    // With a timer of 2 the first run only counts down; the second run finds 1 and does the reset.
    put_obj(hm, 4, 3, GameObj().handler(0x15929C).timer(2));
    RowResult r = run_obj(0x15929C, obj);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {{obj + 6, obj + 7}}));

    r = run_obj(0x15929C, obj);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(HW_PF3), 0u);
    EXPECT_EQ(hm.ram32(0x613FFC), 0u);
    EXPECT_EQ(hm.ram32(0x611FFC), 0x12345678u);
    EXPECT_EQ(hm.ram32(0x614000), 0x9ABCDEF0u);
    // These tables are cleared without the line offset, over all 256 lines.
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + 2 * 255), 0);
    EXPECT_EQ(hm.ram16(HW_LINE_ZOOM_PF3 + 2 * 200), 0x0080);
    EXPECT_EQ(hm.ram16(HW_LINE_ZOOM_PF3 + 2 * 255 + L), 0);
    // The low nine bits are cleared and the upper seven kept: 0xABCD AND 0xFE00 = 0xAA00.
    for (uint32_t line : {0u, 255u}) EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * line), 0xAA00);
    EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_X), 0u);
    EXPECT_EQ(hm.ram32(0x402290), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_Y), 0x00002222u);
    EXPECT_EQ(hm.ram32(0x402294), 0x00004444u);
    EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), 0u);
    EXPECT_EQ(hm.ram16(LFX_WORD), 1);
    EXPECT_EQ(hm.ram16(RAM_LINEFX_MODE), 1);
    EXPECT_EQ(rec().timer(), 231);
    EXPECT_EQ(rec().handler(), 0x1592ECu);

    // The second state stops playfield 2 in both directions and then frees the record, so the
    // object ends here.
    hm.put32(RAM_PF2_VEL_X, 0x1111);
    hm.put32(RAM_PF2_VEL_Y, 0x2222);
    ASSERT_TRUE(run_obj(0x1592EC, obj).done());
    EXPECT_EQ(hm.ram32(RAM_PF2_VEL_X), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF2_VEL_Y), 0u);
    EXPECT_TRUE(obj_is_free(hm, 4, 3));
}

// ---- cloud floor -----------------------------------------------------------------------------------

class CloudFloor : public BgObjects {
protected:
    CloudFloor() {
        hm.put16(RAM_LINE_OFFSET, L);
        // Per-zone target palettes whose first red names the zone.
        for (uint32_t z = 0; z < 4; z++) {
            hm.poke_rom32(ROM_CLOUD_ZONE_PALETTES + 4 * z, 0x1D5000 + 0x100 * z);
            // The reds are 45, 90, 135 and 180. From a start of 0 over 180 frames they give steps
            // of 64, 128, 192 and 256, so a ramp's step alone tells which palette was chosen.
            hm.poke_rom32(0x1D5000 + 0x100 * z, uint32_t(45 * (z + 1)) << 16);
        }
    }
};

TEST_F(CloudFloor, StartRampsThenWaitsTwiceTwentyFourFrames) {
    fill_rom_pattern(hm, 0x020000, 0x02FFFF);
    fill_rom_pattern(hm, 0x15A000, 0x15AFFF);
    put_obj(hm, 4, 3, GameObj().handler(0x159C8C));
    ASSERT_TRUE(run_obj(0x159C8C, obj).done());
    EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 32, 47, 0x880}, {1, 32, 47, 0x980}, {2, 1, 23, 0}}));
    // Each slot's first and last colour: red from the start palette, stepping toward the target.
    struct Ramp {
        uint32_t slot, from, to, frames, count;
    };
    // Slots 0 and 1 start from different palettes but share one target. Slot 2 has a single
    // colour, so the inner loop checks index 0 twice for it.
    for (const Ramp& m : {Ramp{0, 0x020340, 0x15A492, 47, 32}, Ramp{1, 0x020440, 0x15A492, 47, 32},
                          Ramp{2, 0x15A512, 0x15A412, 23, 1}}) {
        for (uint32_t i : {0u, m.count - 1}) {
            const int32_t start = rom_pattern_byte(m.from + 4 * i + 1) << 8;
            const int32_t target = rom_pattern_byte(m.to + 4 * i + 1) << 8;
            EXPECT_EQ(ramp_colour(hm, m.slot, i).r, start) << m.slot << " " << i;
            EXPECT_EQ(ramp_colour(hm, m.slot, i).step_r, (target - start) / int32_t(m.frames)) << m.slot << " " << i;
        }
    }
    EXPECT_EQ(rec().timer(), 24);
    EXPECT_EQ(rec().handler(), 0x159D22u);
    uint32_t frames = 0;
    // The limit of 100 keeps the test from hanging if the handler never changes. A timer loaded
    // with 24 runs out on the 24th run, the one that finds it at 1.
    while (rec().handler() == 0x159D22u && frames < 100) {
        ASSERT_TRUE(run_obj(0x159D22, obj).done());
        frames++;
    }
    EXPECT_EQ(frames, 24u);
    // The wait ends by starting a fourth ramp. The first three are still listed because nothing in
    // this test advances them.
    EXPECT_EQ(ramp_slots(hm).size(), 4u);
    EXPECT_EQ(rec().handler(), 0x159D68u);
    EXPECT_EQ(rec().timer(), 24);
    // The floor waits out those 24 frames too before it draws.
    frames = 0;
    while (rec().handler() == 0x159D68u && frames < 100) {
        ASSERT_TRUE(run_obj(0x159D68, obj).done());
        frames++;
        // A priority word still at 0 shows that the floor has not been drawn while the wait lasts.
        if (rec().handler() == 0x159D68u) { EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF2 + L), 0) << frames; }
    }
    EXPECT_EQ(frames, 24u);
    EXPECT_EQ(rec().handler(), 0x15A088u);
}

// Runs the drawing state once from a chosen seed, so that the random rows of the first two lines
// can be worked out by hand. The timer of 1 makes the state act at once.
TEST_F(CloudFloor, FloorDrawsRandomRowsScaledByTheLineMode) {
    hm.put16(RAM_ZONE, 17);  // ram_zone
    hm.put16(RAM_LINEFX_MODE, 4);
    // The first draw is 0x80000000: g = (0x8000 x 12 + 0x100000) >> 16 = 22,
    // then 0x80000005: g = (0x8000 x 22 + 0x100000) >> 16 = 27.
    const uint32_t seed = 0xEDB6DB6D;
    // The generator steps as s x 7 + 5 modulo 2^32. 0xEDB6DB6D x 7 leaves 0x7FFFFFFB, and adding 5
    // gives 0x80000000, the first draw used above.
    hm.put32(RAM_RNG_SEED, seed);
    put_cell_map(hm, 0x066F5C, 0x5C);
    put_cell_map(hm, 0x066F88, 0x88);
    put_cell_map(hm, 0x066D20, 0x20);
    for (uint32_t a = RAM_PF3_VEL_X; a < 0x40C244; a += 4) hm.put32(a, 0x12345678);  // playfields 3 and 4 {x, y}
    put_obj(hm, 4, 3, GameObj().handler(0x159D68).timer(1));
    const RowResult r = run_obj(0x159D68, obj);
    ASSERT_TRUE(r.done());
    for (uint32_t a = RAM_PF3_VEL_X; a < 0x40C244; a += 4) EXPECT_EQ(hm.ram32(a), 0u) << hex(a);

    // g 22: q = -40960 / 182 = -225, z = 31, row (31 x 32 x 64) / 50 = 1269;
    // g 27: q = -219, z = 37, row 1515.
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + L), 1269 ^ 0x3F);
    EXPECT_EQ(hm.ram8(HW_LINE_ZOOM_PF2 + L), 31);
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + L + 2), 1515 ^ 0x3F);
    EXPECT_EQ(hm.ram8(HW_LINE_ZOOM_PF2 + L + 2), 37);
    EXPECT_EQ(hm.ram8(HW_LINE_ZOOM_PF2 + L + 1), 0);  // only the zoom byte
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + L + 2 * 232), 0);
    uint32_t s = seed;
    // Replays the generator once per line. The matching seed proves exactly 232 draws, so an extra
    // or missing draw would shift the game's later random numbers and fail here.
    for (int i = 0; i < 232; i++) s = s * 7 + 5;
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), s);

    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF2 + L), 0xB00E);
    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF2 + L + 2 * 231), 0xB00E);
    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF2 + L + 2 * 232), 0);
    // Each map is repeated four times across, every 8 cells. Going down, the four bands of 8 rows
    // take the maps 0x5C, 0x88, 0x20 and 0x20.
    for (uint32_t j = 0; j < 4; j++) {
        EXPECT_EQ(hm.ram32(HW_PF2 + 32 * j), 0x5Cu);
        EXPECT_EQ(hm.ram32(0x611400 + 32 * j), 0x88u);
        EXPECT_EQ(hm.ram32(0x611800 + 32 * j), 0x20u);
        EXPECT_EQ(hm.ram32(0x611C00 + 32 * j), 0x20u);
    }
    // 0xFF2C8000 is -211.5 in 16.16 fixed point. The position and the scroll get the same value,
    // so the two agree from the first frame.
    EXPECT_EQ(hm.ram32(RAM_PF2_POS_Y), 0xFF2C8000u);
    EXPECT_EQ(hm.ram32(RAM_PF2_SCROLL_Y), 0xFF2C8000u);
    EXPECT_EQ(hm.ram32(RAM_PF2_VEL_X), 0xCCCCCu);
    EXPECT_EQ(hm.ram32(RAM_PF2_VEL_Y), 0xE000u);
    // Zone 17 takes the third palette of the table: red 135 over 180 frames.
    EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 32, 180, 0x800}}));
    EXPECT_EQ(ramp_colour(hm, 0, 0).step_r, (135 << 8) / 180);
    // The word at offset 68 is the blend counter, which the fade-in state at 0x15A088 counts down
    // from 255.
    EXPECT_EQ(rec().get<uint16_t>(68), 255);
    EXPECT_EQ(rec().handler(), 0x15A088u);
}

TEST_F(CloudFloor, BlendFadesInAtEveryThirtySecondCountAndOutAgain) {
    // A step of the fade happens when the counter's low five bits are 1. Fading in, the level is
    // the counter / 32, so 225 gives 7 and 1 gives 0. Fading out it is 8 minus that, so 225 gives
    // 1 and 1 gives 8. A `next` of 0 means the record is freed.
    struct Case {
        uint32_t state;
        uint16_t counter;
        int level;  // -1: no blend written
        uint32_t next;
    };
    const Case cases[] = {
        {0x15A088, 225, 7, 0x15A088}, {0x15A088, 224, -1, 0x15A088}, {0x15A088, 33, 1, 0x15A088},
        {0x15A088, 1, 0, 0x15A088},   {0x15A088, 2, -1, 0x15A088},   {0x15A088, 0, -1, 0x15A0C8},
        {0x15A154, 225, 1, 0x15A154}, {0x15A154, 1, 8, 0x15A154},    {0x15A154, 2, -1, 0x15A154},
        {0x15A154, 0, -1, 0},
    };
    for (const Case& k : cases) {
        // The marker 0x1234 lets a case with level -1 show that the blend table was left alone.
        for (uint32_t line = 0; line < 232; line++) hm.put16(HW_LINE_BLEND + L + 2 * line, 0x1234);
        // Frees the ramp slots, so the count checked below belongs to this case alone.
        for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
        put_obj(hm, 4, 3, GameObj().handler(k.state));
        hm.put16(obj + 68, k.counter);
        ASSERT_TRUE(run_obj(k.state, obj).done());
        const uint16_t want = k.level < 0 ? 0x1234 : Bg_BlendLevel(uint16_t(k.level));
        EXPECT_EQ(hm.ram16(HW_LINE_BLEND + L), want) << hex(k.state) << " " << k.counter;
        EXPECT_EQ(hm.ram16(HW_LINE_BLEND + L + 2 * 231), want) << hex(k.state) << " " << k.counter;
        if (k.next == 0) {
            EXPECT_TRUE(obj_is_free(hm, 4, 3));
            continue;
        }
        EXPECT_EQ(rec().handler(), k.next) << hex(k.state) << " " << k.counter;
        // The counter drops even on the run that finds it at 0, leaving 0xFFFF. The state at
        // 0x15A0C8 therefore has to reload it, as checked after the loop.
        EXPECT_EQ(rec().get<uint16_t>(68), uint16_t(k.counter - 1)) << hex(k.state) << " " << k.counter;
        // A ramp is started only on the run that leaves the fade-in.
        EXPECT_EQ(ramp_slots(hm).size(), k.next == 0x15A0C8 ? 1u : 0u) << k.counter;
    }
    put_obj(hm, 4, 3, GameObj().handler(0x15A0C8));
    ASSERT_TRUE(run_obj(0x15A0C8, obj).done());
    EXPECT_EQ(rec().get<uint16_t>(68), 255);
    EXPECT_EQ(rec().handler(), 0x15A154u);
}

// ---- zoom with shear -------------------------------------------------------------------------------

TEST_F(BgObjects, ZoomShearGrowsOneStepAFrameUntilItsCountRunsOut) {
    hm.put16(RAM_LINE_OFFSET, L);
    for (uint32_t line = 0; line < 232; line++) hm.put16(HW_LINE_ROWSEL_PF3 + L + 2 * line, 0xAB55);
    // The low word of the parameter, 3, is the number of steps. The high word 0x1234 has no effect
    // on the count.
    put_obj(hm, 4, 3, GameObj().handler(0x15A1CA).param(0x12340003));
    ASSERT_TRUE(run_obj(0x15A1CA, obj).done());
    // The first state already performs step 1, so its phase is recorded before the loop runs the
    // second state.
    std::vector<uint32_t> phases{hm.ram32(RAM_LINEFX_PHASE)};
    while (rec().handler() == 0x15A264u && !obj_is_free(hm, 4, 3) && phases.size() < 10) {
        ASSERT_TRUE(run_obj(0x15A264, obj).done());
        // The run that frees the record is not a step, so its phase is left out.
        if (!obj_is_free(hm, 4, 3)) phases.push_back(hm.ram32(RAM_LINEFX_PHASE));
    }
    // The zoom leaves f x 0xA000 for f = 1, 2, 3, then the record is freed.
    EXPECT_EQ(phases, (std::vector<uint32_t>{0xA000, 0x14000, 0x1E000}));
    EXPECT_TRUE(obj_is_free(hm, 4, 3));
    EXPECT_EQ(hm.ram16(RAM_LINEFX_MODE), 2);
}

TEST_F(BgObjects, ZoomShearFieldsAndRowsForOneStep) {
    // f = 4: the shear starts at 2 and falls by 512/65536 a line; the zoom
    // height is 4 x 0.625 = 2: q = -40960 / 162 = -252, z = 4, row 8704 / 50 = 174.
    struct Case {
        bool flipped;
        uint16_t line0, line64, line129, line231;  // 9-bit shear fields
    };
    const Case cases[] = {{false, 2, 1, 0, 0}, {true, 0x1FE, 0x1FE, 0x1FF, 0x1FF}};
    for (const Case& k : cases) {
        hm.put16(RAM_LINE_OFFSET, L);
        hm.put16(::RAM_FLIP_SCREEN, k.flipped ? 1 : 0);
        for (uint32_t line = 0; line < 232; line++) hm.put16(HW_LINE_ROWSEL_PF3 + L + 2 * line, 0xAB55);
        put_obj(hm, 4, 3, GameObj().handler(0x15A264));
        // Offset 68 holds the total and offset 72 the steps left. The run first lowers 6 to 5, so
        // f = 9 - 5 = 4.
        hm.put16(obj + 68, 9);
        hm.put16(obj + 72, 6);  // becomes 5: f = 4
        ASSERT_TRUE(run_obj(0x15A264, obj).done());
        // The shear replaces the low nine bits of each word; the upper seven bits of 0xAB55 must
        // survive as 0xAA00.
        const uint16_t keep = 0xAA00;
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + L), keep | k.line0) << k.flipped;
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + L + 2 * 64), keep | k.line64) << k.flipped;
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + L + 2 * 129), keep | k.line129) << k.flipped;
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + L + 2 * 231), keep | k.line231) << k.flipped;
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + L + 2 * 232), 0) << k.flipped;
        // Unlike the shear, the scroll and zoom are the same on the first and last line.
        for (uint32_t line : {0u, 231u}) {
            EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + L + 2 * line), 174 ^ 0x3F);
            EXPECT_EQ(hm.ram8(HW_LINE_ZOOM_PF3 + L + 2 * line), 0x04);
        }
        // Four steps of 0xA000, which is 0.625 in 16.16, make 0x28000, or 2.5. The zoom height
        // takes the whole part, 2.
        EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), 0x28000u);
        EXPECT_EQ(rec().handler(), 0x15A264u);
    }
}

// ---- effect burst ---------------------------------------------------------------------------------

TEST_F(BgObjects, BurstPlaysItsSoundAndSpawnsFragmentsWhileGroupsHaveRoom) {
    put_sound_commands(hm, {SOUND_EXPLOSION});
    // Groups 5 and 6 full but for two records.
    for (uint32_t g : {5u, 6u})
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, g, s, false);
    // The two free records lie in different groups, so the first fragment must take group 5 and
    // the second must fall through to group 6.
    obj_set_free(hm, 5, 30, true);
    obj_set_free(hm, 6, 2, true);
    put_obj(hm, 4, 3, GameObj().handler(0x15BAD8));
    native_regs_t want;
    RowResult r = run_fn(0x15BAD8, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_EXPLOSION}));
    EXPECT_EQ(rec().pixel_x(), 300);
    EXPECT_EQ(rec().pixel_y(), 128);
    const GameObj first = GameObj::at(hm, obj_addr(5, 30)), second = GameObj::at(hm, obj_addr(6, 2));
    EXPECT_EQ(first.handler(), OBJ_STATE_FRAGMENT);
    EXPECT_EQ(first.param(), 0x10C00005u);
    EXPECT_EQ(first.parent(), obj);
    EXPECT_EQ(second.handler(), OBJ_STATE_FRAGMENT);
    EXPECT_EQ(second.param(), 0x10400005u);
    // The burst advances to its next state although it could not place a third fragment.
    EXPECT_EQ(rec().handler(), 0x15BB78u);
    want.d[0] = 0xFFFFFFFF;  // the third found no room
    // D1 still holds the parameter of the fragment that failed to spawn.
    want.d[1] = 0x10000005;
    EXPECT_TRUE(same_regs(r.regs, want));

    r = run_fn(0x15BB78, &want);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 4, 3));
    EXPECT_TRUE(same_regs(r.regs, want));

    // With the alternative set on, the sound 83 higher.
    put_sound_commands(hm, {SOUND_EXPLOSION + SOUND_ALT_SHIFT});
    hm.put8(RAM_SND_ALT, 1);
    // The first burst used up the last two free records, so this run also shows that the sound
    // plays when no fragment can be spawned.
    put_obj(hm, 4, 3, GameObj().handler(0x15BAD8));
    r = run_fn(0x15BAD8, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT}));
}

}  // namespace

// The cinematic palette, layer-speed and typewriter objects through their
// rows: the ramps and uploads they queue, the velocities they move, the
// tilemap they draw and the text they print.
#include "game/bosses/scripted/obj_189D2A.h"
#include "game/core/gfx.h"
#include "game/core/ram.h"
#include "game/flow/obj_0BC07E.h"

#include "game/core/palette.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/game_views.h"
#include "tests/support/obj_lifecycle.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// Puts one object at a time into slot 4 of group 9 and runs its handler, either for a single frame
// or frame after frame until the object frees itself. The objects share a life counter in the word
// at offset 96 and change state by replacing their handler, so the tests can enter a state
// directly or follow the chain from its start. Their effects are read from shared RAM: ramp slots,
// the palette upload queue, the six layer velocities, the tilemap and the text layer. That RAM
// outlives an object, so the tests reset it between cases where leftovers would count.
constexpr uint32_t OBJ = obj_addr(9, 4);
// The names ending in 0 are first-frame handlers that fill in the record; the handler that follows
// does the work on the later frames.
constexpr uint32_t FADE_WIDE0 = 0x0BC152, FADE_WIDE = 0x0BC16C, FADE_HIGH0 = 0x0BC1CE,
                   FADE_HIGH = 0x0BC1E8, CYCLE0 = 0x0BC24A;
constexpr uint32_t SEQ = 0x0BD2C2;
constexpr uint32_t TYPE0 = 0x0BE248;
constexpr uint32_t DARK = 0x00190E, SEQ_MAP = 0x090A64;

// A colour whose channels name the block and the colour index.
constexpr uint32_t colour(uint32_t block, uint32_t i) { return (block & 0x3F) << 16 | (i * 5 + 3) << 8 | (0xF0 - i); }

// Fills the colour blocks in ROM with recognisable values, so the start and step of a ramp show
// which two blocks it runs between.
class CinematicPalette : public GameTest {
protected:
    CinematicPalette() {
        pool_all_free(hm);
        // The order of the list matters, as each block is 160 bytes long and some start 12 bytes
        // apart. 0x026798 is written after 0x02678C, so colour 3 of the earlier block reads as
        // colour 0 of the later one.
        for (uint32_t block : {DARK, 0x02678Cu, 0x02684Cu, 0x026840u, 0x026C40u, 0x026798u, 0x01C660u})
            for (uint32_t i = 0; i < 40; i++) hm.poke_rom32(block + 4 * i, colour(block, i));
    }
    // Some blocks overlap in ROM: a colour as the ROM holds it now.
    uint32_t rom_colour(uint32_t a) const {
        // ROM longs are big-endian, so the byte at the lowest address is the top one.
        return uint32_t(hm.rom[a]) << 24 | hm.rom[a + 1] << 16 | hm.rom[a + 2] << 8 | hm.rom[a + 3];
    }
    // Puts a new record in the slot, so a test that needs further fields, such as offsets 68 and
    // 72, writes them after this call.
    void place(uint32_t state, uint16_t life, uint16_t timer = 0, uint32_t param = 0) {
        GameObj o = GameObj().handler(state).timer(timer).param(param);
        o.put<uint16_t>(96, life);
        put_obj(hm, 9, 4, o);
    }
    // Fails the test if the row declines. A test that expects a decline calls call_obj_row itself.
    RowResult frame(uint32_t state) {
        RowResult r = call_obj_row(state, OBJ);
        EXPECT_TRUE(r.done()) << hex(state);
        return r;
    }
    // The frame count is only a cap; callers check that the end was freed, which shows that the
    // cap did not cut the run short.
    Lifecycle run_life(uint32_t frames) {
        return run_obj_lifecycle(
            hm, [&](uint32_t addr, const native_regs_t& regs) { return call_row(addr, StackCall{}, regs); }, OBJ,
            frames);
    }
    // A slot is 6 bytes, and a first word other than zero marks it as taken.
    void all_ramps_busy() {
        for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) hm.put16(PAL_RAMPS + 6 * s, 1);
    }
    // Nothing in these tests plays the ramps, so a queued one keeps its slot until it is cleared
    // here.
    void clear_ramps() {
        for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
    }
    // The first ramp slot's red step and start: which blocks it ramps between.
    std::pair<uint16_t, int16_t> first_red(uint32_t slot = 0) const {
        const RampColour c = ramp_colour(hm, slot, 0);
        return {c.r, c.step_r};
    }
};

// Channels ramp with 8 fraction bits, and the division truncates toward zero. From red 0x0E to
// 0x0C over 7 frames the step is -512 / 7 = -73.
int16_t red_step(uint32_t from, uint32_t to, int16_t frames) {
    return int16_t((int32_t(to >> 16 & 0xFF) * 256 - int32_t(from >> 16 & 0xFF) * 256) / frames);
}

TEST_F(CinematicPalette, PulseRampsOutAndBackOnItsFramesOfEachPeriod) {
    place(0x0BC07E, 0);
    frame(0x0BC07E);
    EXPECT_EQ(GameObj::at(hm, OBJ).handler(), CINEMATIC_STATE_PULSE);
    EXPECT_EQ(hm.ram16(OBJ + 96), 127);

    struct Case {
        uint16_t t;
        std::vector<RampSlot> ramps;
        uint32_t from, to;  // of the first ramp
    };
    // The counter runs down and the pattern repeats every 64 frames, so 127 and 63 act alike. Both
    // ramps go out there; the first comes back 8 frames later, at 119, and the second 16 frames
    // later, at 111.
    const Case cases[] = {
        {127, {{0, 1, 7, 0xE4C}, {1, 1, 15, 0xF0C}}, DARK, 0x02678C},
        {63, {{0, 1, 7, 0xE4C}, {1, 1, 15, 0xF0C}}, DARK, 0x02678C},
        {119, {{0, 1, 23, 0xE4C}}, 0x02678C, DARK},
        {111, {{0, 1, 15, 0xF0C}}, 0x02684C, DARK},
        {118, {}, 0, 0},
        {96, {}, 0, 0},
        {126, {}, 0, 0},
        {120, {}, 0, 0},
        {112, {}, 0, 0},
        {110, {}, 0, 0},
        {0x8000, {}, 0, 0},  // counted down to 0x7FFF, not below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        clear_ramps();
        place(CINEMATIC_STATE_PULSE, c.t);
        frame(CINEMATIC_STATE_PULSE);
        EXPECT_EQ(ramp_slots(hm), c.ramps);
        if (!c.ramps.empty()) {
            const int16_t frames = int16_t(c.ramps[0].frames);
            EXPECT_EQ(first_red(), std::make_pair(uint16_t((rom_colour(c.from) >> 16 & 0xFF) << 8),
                                                  red_step(rom_colour(c.from), rom_colour(c.to), frames)));
        }
        // The object is freed when the decremented word is negative. 0x8000 wraps to 0x7FFF, which
        // is positive, so it lives on.
        EXPECT_EQ(hm.ram16(OBJ + 96), uint16_t(c.t - 1));
        EXPECT_FALSE(obj_is_free(hm, 9, 4));
    }
    // Its last frame frees it.
    place(CINEMATIC_STATE_PULSE, 0);
    // From 0 the counter goes to -1, so a life of n lasts n + 1 frames.
    frame(CINEMATIC_STATE_PULSE);
    EXPECT_TRUE(obj_is_free(hm, 9, 4));
}

TEST_F(CinematicPalette, FadeInsRampOneColourEveryFiveFramesAndEndAfterTheLast) {
    struct Family {
        uint32_t start, tick;
        uint16_t first, last, life;
        uint32_t to;
        uint16_t offset, frames;
    };
    // Both families cover 17 colours, 4 to 20 and 15 to 31, and so take 85 frames. Their life
    // counters of 127 and 111 would last longer, so it is the last colour that ends them.
    const Family families[] = {
        {FADE_WIDE0, FADE_WIDE, 4, 20, 127, 0x026840, 0xF00, 12},
        {FADE_HIGH0, FADE_HIGH, 15, 31, 111, 0x026C40, 0x1300, 10},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(hex(f.start));
        place(f.start, 0);
        frame(f.start);
        EXPECT_EQ(hm.ram16(OBJ + 96), f.life);
        const Lifecycle life = run_life(200);
        ASSERT_EQ(life.end, LifecycleEnd::freed);
        const uint32_t colours = f.last - f.first + 1u;
        EXPECT_EQ(life.frames.size(), 5u * colours);
        // Each ramp slot holds one colour; they fill up in order.
        const std::vector<RampSlot> slots = ramp_slots(hm);
        // There are 17 colours but 16 slots, and no slot is given back during the run, so the last
        // colour is left without a ramp.
        ASSERT_EQ(slots.size(), size_t(PAL_RAMP_SLOTS));
        for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) {
            // Slot s holds colour first + s, and its palette offset moves 4 bytes per colour:
            // colour 4 of the first family lands at 0xF00 + 16 = 0xF10.
            const uint32_t d = f.first + s;
            EXPECT_EQ(slots[s], (RampSlot{s, 1, f.frames, uint16_t(f.offset + 4 * d)}));
            // Every ramp starts from the first colour of DARK; only the target moves along its
            // block.
            const RampColour c = ramp_colour(hm, s, 0);
            EXPECT_EQ(c.step_g, int16_t((int32_t(rom_colour(f.to + 4 * d) >> 8 & 0xFF) - int32_t(rom_colour(DARK) >> 8 & 0xFF)) *
                                        256 / int16_t(f.frames)));
        }
        for (size_t i = 0; i < life.frames.size(); i++)
            EXPECT_EQ(life.frames[i].result.changed(PAL_RAMPS + 6 * (i / 5) + 1), i % 5 == 4 && i / 5 < 16) << i;
        clear_ramps();
    }
}

TEST_F(CinematicPalette, FadeInSkipsAColourWithoutASlotAndEndsOnItsLifeCounter) {
    all_ramps_busy();
    place(FADE_WIDE, 40);
    // Offset 68 is the delay to the next colour and 72 the colour index. With the delay at 0 this
    // frame is due: the index goes from 9 to 10 and the delay is reloaded with 4, although no slot
    // was free.
    hm.put16(OBJ + 68, 0);
    hm.put16(OBJ + 72, 9);
    RowResult r = frame(FADE_WIDE);
    EXPECT_EQ(hm.ram16(OBJ + 72), 10);
    EXPECT_EQ(hm.ram16(OBJ + 68), 4);
    EXPECT_TRUE(writes_only(r, {{OBJ, OBJ + 107}}));

    // The life counter runs out before the colours do.
    clear_ramps();
    // A life of 2 gives three frames, while a delay of 4 would fire on the fifth, so the object is
    // freed before it queues a ramp.
    place(FADE_HIGH, 2);
    hm.put16(OBJ + 68, 4);
    hm.put16(OBJ + 72, 15);
    const Lifecycle life = run_life(20);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    EXPECT_EQ(life.frames.size(), 3u);
    EXPECT_TRUE(ramp_slots(hm).empty());
}

TEST_F(CinematicPalette, ColourBandsRotateOnTheirOwnPeriodsAndUploadAfterEachTurn) {
    place(CYCLE0, 0);
    frame(CYCLE0);
    EXPECT_EQ(GameObj::at(hm, OBJ).handler(), CINEMATIC_STATE_CYCLE);
    EXPECT_EQ(hm.ram16(OBJ + 96), 127);
    // The first frame copies both bands from ROM to RAM, since the later turns rotate them in
    // place.
    for (uint32_t i = 0; i < 10; i++) EXPECT_EQ(hm.ram32(PAL_BLEND_A + 4 * i), rom_colour(0x026798 + 4 * i)) << i;
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(hm.ram32(CORE_FLASH_BG_PALETTE + 4 * i), rom_colour(0x01C660 + 4 * i)) << i;

    struct Case {
        uint16_t t;
        bool a, b, freed;
    };
    // The counters fit a turn every 4 frames for the ten-colour band and every 8 for the
    // four-colour one: 8 turns both, 12 only the first, 6 neither. At 0 both still turn and upload
    // in the frame that frees the object.
    for (const Case c : {Case{8, true, true, false}, Case{12, true, false, false}, Case{6, false, false, false},
                         Case{0, true, true, true}}) {
        SCOPED_TRACE(c.t);
        for (uint32_t i = 0; i < 10; i++) hm.put32(PAL_BLEND_A + 4 * i, 0xA000 + i);
        for (uint32_t i = 0; i < 4; i++) hm.put32(CORE_FLASH_BG_PALETTE + 4 * i, 0xB000 + i);
        // Emptying the queue leaves only this frame's uploads to compare, the ten-colour band
        // first.
        hm.put16(PAL_QUEUE_COUNT, 0);
        place(CINEMATIC_STATE_CYCLE, c.t);
        frame(CINEMATIC_STATE_CYCLE);
        std::vector<PalUpload> want;
        if (c.a) want.push_back({10, PAL_BLEND_A, 0xE58});
        if (c.b) want.push_back({4, CORE_FLASH_BG_PALETTE, 0xF70});
        EXPECT_EQ(pal_uploads(hm), want);
        // A turn moves each colour one place toward the front and the first to the end, so entry i
        // then holds the old entry (i + 1) % 10.
        for (uint32_t i = 0; i < 10; i++) EXPECT_EQ(hm.ram32(PAL_BLEND_A + 4 * i), 0xA000 + (c.a ? (i + 1) % 10 : i)) << i;
        for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(hm.ram32(CORE_FLASH_BG_PALETTE + 4 * i), 0xB000 + (c.b ? (i + 1) % 4 : i)) << i;
        EXPECT_EQ(obj_is_free(hm, 9, 4), c.freed);
    }
}

TEST_F(CinematicPalette, SpeedRampsMoveTheirOwnVelocitiesEachFrameOfTheirLife) {
    struct Case {
        uint32_t state;
        int32_t delta[6];  // pf2 x, pf2 y, pf3 x, pf3 y, pf4 x, pf4 y
    };
    const Case cases[] = {
        {0x0BC638, {0, 0, -0x5C0, 0, 0, 0}},
        {0x0BD256, {0, 0, 0, -192, -48, -96}},
        {0x0BD298, {-0x600, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.state));
        // Six different start values, so a delta added to the wrong velocity cannot pass for the
        // right one.
        for (uint32_t i = 0; i < 6; i++) hm.put32(RAM_LAYER_VEL + 4 * i, 0x10000 * (i + 1));
        place(c.state, 2);
        const Lifecycle life = run_life(10);
        EXPECT_EQ(life.end, LifecycleEnd::freed);
        ASSERT_EQ(life.frames.size(), 3u);
        // A life of 2 runs three frames and the freeing frame still adds its delta, hence three
        // times the delta.
        for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(int32_t(hm.ram32(RAM_LAYER_VEL + 4 * i)), 0x10000 * int32_t(i + 1) + 3 * c.delta[i]) << i;
        EXPECT_TRUE(writes_only(life.frames[0].result, {{OBJ, OBJ + 107}, {RAM_LAYER_VEL, RAM_LAYER_VEL + 23}}));
    }
}

class LayerSpeedSequence : public CinematicPalette {
protected:
    // In the map a code's low byte is the cell count less one: 0x0304 is a counting run of five
    // from 0x2000. With the literal cell that makes the six cells of 2 rows by 3.
    LayerSpeedSequence() {
        set_slots({.video_ram = true});
        // 2 rows of 3 cells: a literal, then a counting run of 5.
        hm.poke_rom_bytes(SEQ_MAP, {2, 3, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x03, 0x04, 0x00, 0x00, 0x20, 0x00});
        for (uint32_t i = 0; i < 6; i++) hm.put32(RAM_LAYER_VEL + 4 * i, 0x40000);
    }
};

TEST_F(LayerSpeedSequence, RampsWaitsDrawsTheMapHoldsAndRampsBack) {
    place(SEQ, 2);
    const Lifecycle life = run_life(400);
    ASSERT_EQ(life.end, LifecycleEnd::freed);
    std::vector<std::pair<uint32_t, size_t>> runs;
    for (uint32_t s : life.states()) {
        if (runs.empty() || runs.back().first != s) runs.push_back({s, 0});
        runs.back().second++;
    }
    // The test gives the first state a life of 2, so it runs 3 frames. The later states set their
    // own lengths.
    EXPECT_EQ(runs, (std::vector<std::pair<uint32_t, size_t>>{{SEQ, 3}, {CINEMATIC_STATE_SEQ_WAIT, 48}, {CINEMATIC_STATE_SEQ_HOLD, 80}, {CINEMATIC_STATE_SEQ_BACK, 64}}));
    for (uint32_t pf = 0; pf < 3; pf++) {
        // The first state takes 2000 off each x velocity for 3 frames and the last adds it back
        // for 64, so 61 steps remain; y does the same with 672.
        EXPECT_EQ(int32_t(hm.ram32(RAM_LAYER_VEL + 8 * pf)), 0x40000 + (64 - 3) * 2000) << pf;
        EXPECT_EQ(int32_t(hm.ram32(RAM_LAYER_VEL + 8 * pf + 4)), 0x40000 + (64 - 3) * 672) << pf;
    }
    // Cells are 4 bytes and rows 0x80 apart. The counting run carries over the row end: 0x2001
    // closes the first row and 0x2002 opens the second.
    const std::vector<uint32_t> cells = {hm.ram32(0x611400), hm.ram32(0x611404), hm.ram32(0x611408),
                                         hm.ram32(0x611480), hm.ram32(0x611484), hm.ram32(0x611488)};
    EXPECT_EQ(cells, (std::vector<uint32_t>{0x12345678, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004}));
    // The map is drawn on the wait's last frame only.
    for (size_t i = 0; i < life.frames.size(); i++)
        EXPECT_EQ(life.frames[i].result.changed(0x611403), i == 3 + 47) << i;

    // The hold ends when its count goes to 0 or below as a signed word.
    for (const auto& [timer, ends] : {std::pair<uint16_t, bool>{2, false}, {1, true}, {0, true}, {0xFFFF, true},
                                      {0x8001, true}, {0x8000, false}}) {
        SCOPED_TRACE(timer);
        place(CINEMATIC_STATE_SEQ_HOLD, 5, timer);
        frame(CINEMATIC_STATE_SEQ_HOLD);
        EXPECT_EQ(GameObj::at(hm, OBJ).timer(), uint16_t(timer - 1));
        EXPECT_EQ(GameObj::at(hm, OBJ).handler(), ends ? CINEMATIC_STATE_SEQ_BACK : CINEMATIC_STATE_SEQ_HOLD);
        // Leaving the hold loads a life of 63 for the 64 frames of the way back; while it goes on,
        // the life word is not touched.
        EXPECT_EQ(hm.ram16(OBJ + 96), ends ? 63 : 5);
    }
}

TEST_F(LayerSpeedSequence, AMapWithACodeOfAnotherKindDeclinesOnlyOnTheFrameItWouldBeDrawn) {
    // The third code word, reached only on the second row, is of no known kind.
    hm.poke_rom_bytes(SEQ_MAP, {2, 3, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x03, 0x01, 0x00, 0x00, 0x20, 0x00,
                                0x05, 0x02, 0x00, 0x00, 0x00, 0x01});
    // The delay fires from 1 down through the negatives, -32768 excepted.
    for (const auto& [timer, fires] : {std::pair<uint16_t, bool>{2, false}, {1, true}, {0, true}, {0xFFFF, true},
                                       {0x8001, true}, {0x8000, false}}) {
        SCOPED_TRACE(timer);
        place(CINEMATIC_STATE_SEQ_WAIT, 0, timer);
        // Called directly, because frame() would report the expected decline as a failure.
        const RowResult r = call_obj_row(CINEMATIC_STATE_SEQ_WAIT, OBJ);
        if (fires) {
            // The first row of the map is valid, so a clean decline means the codes are checked
            // before any cell is drawn.
            EXPECT_TRUE(declined_clean(r));
        } else {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(GameObj::at(hm, OBJ).timer(), uint16_t(timer - 1));
            EXPECT_EQ(GameObj::at(hm, OBJ).handler(), CINEMATIC_STATE_SEQ_WAIT);
        }
    }
    place(CINEMATIC_STATE_SEQ_WAIT, 0, 1);

    // A zero run is a known kind.
    hm.poke_rom16(SEQ_MAP + 14, 0x0102);
    // The same map passes once the code word at offset 14, the one for the second row, is of kind
    // 1: 0x0102 fills three cells with zero.
    const RowResult ok = frame(CINEMATIC_STATE_SEQ_WAIT);
    EXPECT_EQ(GameObj::at(hm, OBJ).handler(), CINEMATIC_STATE_SEQ_HOLD);
    EXPECT_EQ(hm.ram32(0x611488), 0u);
    EXPECT_TRUE(ok.changed(0x61140B));
}

TEST_F(CinematicPalette, TypewriterPrintsOneByteAFrameAndFollowsItsLineBreaks) {
    struct Case {
        const char* name;
        std::vector<uint8_t> text;
        std::vector<std::pair<uint32_t, uint8_t>> cells;  // text-layer offset, character
    };
    // A text row is 128 bytes and a cell 2, and printing starts at row 1, column 1: 128 + 2 = 130.
    // Byte 0 goes to column 1 of the next row, 256 + 2 = 258, and 255 ends the text.
    const Case cases[] = {
        {"two lines", {'K', 'O', 0, 'R', 255}, {{130, 'K'}, {132, 'O'}, {258, 'R'}}},
        {"leading break", {0, 'Q', 255}, {{258, 'Q'}}},
        {"empty", {255}, {}},
    };
    constexpr uint32_t TEXT = 0x0BE534;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the text of the case before, since the scan below counts each cell that is not
        // zero.
        for (uint32_t a = GFX_TEXT_RAM; a < 0x61C400; a++) hm.put8(a, 0);
        hm.poke_rom_bytes(TEXT, c.text);
        place(TYPE0, 0, 0, TEXT);
        frame(TYPE0);
        EXPECT_EQ(GameObj::at(hm, OBJ).handler(), CINEMATIC_STATE_TYPE);
        const Lifecycle life = run_life(40);
        ASSERT_EQ(life.end, LifecycleEnd::freed);
        // Line breaks and the end byte take a frame each, just like a character, so the five bytes
        // of the first case last five frames.
        EXPECT_EQ(life.frames.size(), c.text.size());
        size_t printed = 0;
        for (uint32_t off = 0; off < 0x400; off += 2) {
            // The scan goes upward through memory, so the expected cells must be listed by rising
            // offset. The character is in the odd byte of a cell and the value 14 in the even one.
            if (!hm.ram8(0x61C001 + off)) continue;
            ASSERT_LT(printed, c.cells.size());
            EXPECT_EQ(off, c.cells[printed].first);
            EXPECT_EQ(hm.ram8(0x61C001 + off), c.cells[printed].second);
            EXPECT_EQ(hm.ram8(GFX_TEXT_RAM + off), 14);
            printed++;
        }
        EXPECT_EQ(printed, c.cells.size());
    }

    // The cell offset is a signed word: row 256 lands 32 KiB below the text layer.
    hm.poke_rom_bytes(TEXT, {'Z', 255});
    place(CINEMATIC_STATE_TYPE, 0, 0, TEXT);
    // Entering the printing state directly skips the setup frame, so the text pointer, the column
    // at 20 and the row at 24 are written by hand. Row 256 and column 1 give 32770, which is
    // -32766 as a signed word, or -0x8000 + 2.
    hm.put32(OBJ + 68, TEXT);
    hm.put16(OBJ + 20, 1);
    hm.put16(OBJ + 24, 256);
    frame(CINEMATIC_STATE_TYPE);
    EXPECT_EQ(hm.ram8(GFX_TEXT_RAM - 0x8000 + 2), 14);
    EXPECT_EQ(hm.ram8(GFX_TEXT_RAM - 0x8000 + 3), 'Z');
    EXPECT_EQ(hm.ram16(OBJ + 20), 2);
}

}  // namespace

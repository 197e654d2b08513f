// The playfield picture fade through its rows, frame by frame, with the
// registers each state leaves; and the stack-argument text routine.
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/objects/fn_0C2DF2.h"

#include "game/core/palette.h"
#include "game/objects/objects_rom.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_views.h"
#include "tests/support/obj_lifecycle.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// The same pool place that put_obj(hm, 6, 1, ...) fills. The two must agree, or the rows would run
// on an object no test has set up.
constexpr uint32_t OBJ = obj_addr(6, 1);
constexpr uint32_t SETUP = 0x0C2DF2;
constexpr uint32_t TEXT = 0x0C2F20;
constexpr uint32_t DARK = 0x00190E;

class PictureFade : public EffectTest {
protected:
    PictureFade() {
        // Colour 0 has red 0x01, which a ramp holds as 0x0100, and the step rises by colour. The
        // largest byte is 3 x 32 = 96, so no component carries into the next.
        rom_longs(hm, DARK, 32, [](uint32_t i) { return 0x00010203 * (i + 1); });
        // Red runs from 0x40 to 0x5F while green and blue stay put. Colour 0 therefore fades in
        // towards red 0x4000 in ramp units.
        rom_longs(hm, ROM_LOGO_COLOURS, 32, [](uint32_t i) { return 0x00402010 + (i << 16); });
        // A one-cell tilemap: one literal cell.
        hm.poke_rom_bytes(0x066F9C, {1, 1, 0, 0, 0x12, 0x34, 0x56, 0x78});
        put_obj(hm, 6, 1, GameObj().handler(SETUP));
    }

    // Whatever registers a test passes, A0 is overwritten with the object's address, since the
    // rows find their object there.
    RowResult call(uint32_t row, native_regs_t regs = entry_regs()) {
        regs.a[0] = OBJ;
        return call_row(row, StackCall{}, regs);
    }
    // The registers expected from a row that leaves nothing behind. A0 is patched in because
    // call() changed it on the way in; tests then alter just the registers a state does set.
    native_regs_t returned() const {
        native_regs_t r = returned_regs(StackCall{});
        r.a[0] = OBJ;
        return r;
    }
    // The long that a first push from the entry stack pointer lands in. It outlives the return, so
    // it shows what a state pushed last at that depth.
    uint32_t below_a7() const { return hm.ram32(StackCall{}.entry_a7() - 4); }
};

TEST_F(PictureFade, SetUpStopsTheScrollFlattensPlayfieldOneAndStartsTheFadeIn) {
    for (const uint16_t offset : {0, 0x30}) {
        SCOPED_TRACE(offset);
        hm.put16(tq_test::RAM_LINE_OFFSET, offset);
        hm.put32(RAM_PF1_POS_X, 0x11111111);
        hm.put32(RAM_PF1_POS_Y, 0x22222222);
        hm.put32(RAM_PF1_SCROLL_X, 0x33333333);
        hm.put32(RAM_PF1_SCROLL_Y, 0x44444444);
        hm.put32(RAM_SCROLL_VEL, 0x55555555);
        hm.put32(RAM_SCROLL_VEL_Y, 0x66666666);
        // All 256 words get a marker though the set-up writes 232, so word 232 can show an
        // overrun. The two tables use different markers.
        for (uint32_t i = 0; i < 256; i++) {
            hm.put16(HW_LINE_ZOOM_PF1 + offset + 2 * i, 0x1234);
            hm.put16(HW_LINE_ROWSCROLL_PF1 + offset + 2 * i, 0x5678);
        }
        // A zero first word frees a six-byte slot. This is redone on each pass because the pass
        // before has left its own fade-in in slot 1.
        for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
        hm.put16(PAL_RAMPS, 5);  // slot 0 busy
        put_obj(hm, 6, 1, GameObj().handler(SETUP));
        const RowResult r = call(SETUP);
        ASSERT_TRUE(r.done());
        native_regs_t want = returned();
        // D0 gives the address of the slot taken: slot 0 is busy, so the search ends at slot 1,
        // six bytes on.
        want.d[0] = PAL_RAMPS + 6;
        want.d[1] = 0;
        want.a[1] = RAM_PF1_SCROLL_Y;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(below_a7(), HW_LINE_ROWSCROLL_PF1);  // the clear's stack argument
        EXPECT_EQ(hm.ram32(RAM_PF1_POS_X), 0x00080000u);
        EXPECT_EQ(hm.ram32(RAM_PF1_POS_Y), 0u);
        EXPECT_EQ(hm.ram32(RAM_PF1_SCROLL_X), 0x00080000u);
        EXPECT_EQ(hm.ram32(RAM_PF1_SCROLL_Y), 0u);
        EXPECT_EQ(hm.ram32(RAM_SCROLL_VEL), 0u);
        EXPECT_EQ(hm.ram32(RAM_SCROLL_VEL_Y), 0u);
        EXPECT_EQ(line_words(hm, HW_LINE_ZOOM_PF1, 0, 232), std::vector<uint16_t>(232, 0x0080));
        EXPECT_EQ(hm.ram16(HW_LINE_ZOOM_PF1 + offset + 2 * 232), 0x1234);
        EXPECT_EQ(line_words(hm, HW_LINE_ROWSCROLL_PF1, 0, 232), std::vector<uint16_t>(232, 0));
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF1 + offset + 2 * 232), 0x5678);
        // Two slots are in use: the one marked busy by hand and the new fade-in of 32 colours over
        // 30 frames.
        ASSERT_EQ(ramp_slots(hm).size(), 2u);
        EXPECT_EQ(ramp_slots(hm)[1], (RampSlot{1, 32, 30, 0x0700}));
        EXPECT_EQ(ramp_colour(hm, 1, 0).r, 0x0100);   // from the dark colours
        // The step is a whole number: 16128 / 30 is 537.6, held as 537.
        EXPECT_EQ(ramp_colour(hm, 1, 0).step_r, (0x4000 - 0x0100) / 30);
        EXPECT_EQ(GameObj::at(hm, OBJ).handler(), PICTURE_STATE_TILEMAP);
    }

    // Every ramp slot busy: no fade-in, and D0 says so.
    for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, 1);
    // The passes above moved the object on to its tilemap state, so it is put back at the set-up.
    put_obj(hm, 6, 1, GameObj().handler(SETUP));
    const RowResult r = call(SETUP);
    ASSERT_TRUE(r.done());
    // All ones here, unlike the fade-out, which gives 0 when it finds no slot.
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
    EXPECT_EQ(r.regs.a[0], OBJ);
}

TEST_F(PictureFade, PictureHoldsThenFadesOutAndSetsTheDoneFlag) {
    hm.put16(tq_test::RAM_LINE_OFFSET, 0x30);
    // The long below A7 after each frame, from a marker put there before it.
    constexpr uint32_t MARK = 0x5A5A5A5A;
    // One entry per call, so its index matches that of life.frames.
    std::vector<uint32_t> below;
    // The object starts from the constructor's set-up state. The limit of 200 frames is above the
    // 151 expected, so the run must end by the object freeing itself.
    const Lifecycle life = run_obj_lifecycle(
        hm,
        [&](uint32_t addr, const native_regs_t& regs) {
            hm.put32(StackCall{}.entry_a7() - 4, MARK);
            const RowResult r = call_row(addr, StackCall{}, regs);
            below.push_back(below_a7());
            return r;
        },
        OBJ, 200);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    // 1 + 1 + 89 + 60 frames.
    ASSERT_EQ(life.frames.size(), 151u);
    // Frame 0 is the set-up and frame 1 the tilemap. The hold takes frames 2 to 90, its timer
    // going from 89 down to 1, and the fade-out takes frames 91 to 150, from 60 down to 1.
    EXPECT_EQ(life.frames[1].state, PICTURE_STATE_TILEMAP);
    EXPECT_EQ(life.frames[2].state, PICTURE_STATE_HOLD);
    EXPECT_EQ(life.frames[90].state, PICTURE_STATE_HOLD);
    EXPECT_EQ(life.frames[91].state, PICTURE_STATE_FADE_OUT);

    // The tilemap frame: priorities, the picture cell, registers untouched.
    const native_regs_t tilemap_regs = life.frames[1].result.regs;
    native_regs_t want = returned();
    EXPECT_TRUE(same_regs(tilemap_regs, want));
    EXPECT_EQ(line_words(hm, HW_LINE_PRIO_PF1, 0, 232), std::vector<uint16_t>(232, 0x300C));
    // The literal cell from the constructor's tilemap, copied whole as one long.
    EXPECT_EQ(hm.ram32(0x61039C), 0x12345678u);
    EXPECT_EQ(life.frames[1].after.timer(), 89);
    // The tilemap frame pushes A0, so the object's address replaces the marker. A plain hold frame
    // leaves the marker alone.
    EXPECT_EQ(below[1], OBJ);
    EXPECT_EQ(below[50], MARK);

    // Holding leaves the registers; the frame that starts the fade-out gives
    // the ramp slot in D0 (slot 1: the fade-in still holds slot 0).
    EXPECT_TRUE(same_regs(life.frames[50].result.regs, want));
    want.d[0] = PAL_RAMPS + 6;
    EXPECT_TRUE(same_regs(life.frames[90].result.regs, want));
    // The wait is as long as the 60-frame ramp started in the same frame.
    EXPECT_EQ(life.frames[90].after.timer(), 60);
    EXPECT_EQ(ramp_slots(hm)[1], (RampSlot{1, 32, 60, 0x0700}));

    // The last frame sets the done flag and leaves A0 below the stack.
    EXPECT_EQ(hm.ram8(RAM_PICTURE_DONE), 0xFF);
    EXPECT_EQ(below[150], OBJ);
    // The frame before the last must not touch the flag, which ties the flag to the frame that
    // frees the object.
    EXPECT_FALSE(life.frames[149].result.changed(RAM_PICTURE_DONE));
    EXPECT_TRUE(same_regs(life.frames[150].result.regs, returned()));
}

TEST_F(PictureFade, FadeOutWithoutAFreeSlotGivesZero) {
    for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, 1);
    // A timer of 1 makes this single call the one that ends the hold and looks for a slot.
    put_obj(hm, 6, 1, GameObj().handler(PICTURE_STATE_HOLD).timer(1));
    const RowResult r = call(PICTURE_STATE_HOLD);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0u);
    // The state moves on even though no ramp was started, so a full ramp table cannot hold the
    // picture up.
    EXPECT_EQ(GameObj::at(hm, OBJ).handler(), PICTURE_STATE_FADE_OUT);
}

// The hold ends once its timer, a signed word, was at most 1 (0x8000
// included); the wait before the done flag takes the usual timer test, so
// 0x8000 waits on and 0x8001 does not.
TEST_F(PictureFade, TheHoldEndsAtASignedOneAndTheLastWaitByTheUsualTest) {
    struct Case {
        uint32_t state;
        uint16_t timer;
        bool moves_on;
    };
    // The hold tests the word before counting: 0x8000 is -32768, at most 1, so it ends. The
    // fade-out counts first: 0x8000 becomes 0x7FFF, still positive, and waits, while 0x8001
    // becomes 0x8000, negative, and moves on.
    const Case cases[] = {
        {PICTURE_STATE_HOLD, 2, false},     {PICTURE_STATE_HOLD, 1, true},      {PICTURE_STATE_HOLD, 0, true},          {PICTURE_STATE_HOLD, 0x8000, true},
        {PICTURE_STATE_HOLD, 0x7FFF, false}, {PICTURE_STATE_FADE_OUT, 2, false}, {PICTURE_STATE_FADE_OUT, 1, true},     {PICTURE_STATE_FADE_OUT, 0, true},
        {PICTURE_STATE_FADE_OUT, 0x8000, false}, {PICTURE_STATE_FADE_OUT, 0x8001, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.state == PICTURE_STATE_HOLD) + " " + std::to_string(k.timer));
        // An earlier case may have left the flag at 0xFF, which would hide a wrong result here.
        hm.put8(RAM_PICTURE_DONE, 0);
        put_obj(hm, 6, 1, GameObj().handler(k.state).timer(k.timer));
        ASSERT_TRUE(call(k.state).done());
        const GameObj o = GameObj::at(hm, OBJ);
        if (k.state == PICTURE_STATE_HOLD) {
            EXPECT_EQ(o.handler(), k.moves_on ? PICTURE_STATE_FADE_OUT : PICTURE_STATE_HOLD);
            // The subtraction is done in int, so the cast brings it back to the timer's 16 bits.
            EXPECT_EQ(o.timer(), k.moves_on ? 60 : uint16_t(k.timer - 1));
            continue;
        }
        EXPECT_EQ(obj_is_free(hm, 6, 1), k.moves_on);
        EXPECT_EQ(hm.ram8(RAM_PICTURE_DONE), k.moves_on ? 0xFF : 0);
        // The fields are checked only while the object still waits; otherwise its place has been
        // freed.
        if (!k.moves_on) {
            EXPECT_EQ(o.handler(), PICTURE_STATE_FADE_OUT);
            EXPECT_EQ(o.timer(), uint16_t(k.timer - 1));
        }
    }
}

class StackText : public GameTest {
protected:
    static constexpr uint32_t STR = 0x1D0000;
};

TEST_F(StackText, CopiesTheStringWithItsColourAndReturnsItself) {
    // The X after the terminator would show up as a fourth pair if the copy ran past the end.
    hm.poke_rom_bytes(STR, {'K', 'O', '!', 0, 'X'});
    StackCall stack;
    // The arguments are the string, the destination and a colour word. Doubling 0x0105 gives
    // 0x020A, of which the byte 0x0A is stored.
    stack.dword(STR).dword(0x61C100).word(0x0105);
    const RowResult r = call_row(TEXT, stack);
    ASSERT_TRUE(r.done());
    native_regs_t want = returned_regs(stack);
    // D0 ends after three two-byte pairs, 0x61C100 + 6, and A0 one past the terminator, STR + 3 +
    // 1.
    want.d[0] = 0x61C106;
    want.a[0] = STR + 4;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(returned_to_caller(hm, r, stack));
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(hm.ram8(0x61C100 + 2 * i), 0x0A);  // colour x 2, as a byte
    EXPECT_EQ(hm.ram8(0x61C101), 'K');
    EXPECT_EQ(hm.ram8(0x61C103), 'O');
    EXPECT_EQ(hm.ram8(0x61C105), '!');
    EXPECT_EQ(hm.ram8(0x61C106), 0);
    // The frame below the caller's stack: A6 by LINK, then A1 and D7.
    const native_regs_t in = entry_regs();
    const uint32_t sp = stack.entry_a7();
    EXPECT_EQ(hm.ram32(sp - 4), in.a[6]);
    EXPECT_EQ(hm.ram32(sp - 8), in.a[1]);
    EXPECT_EQ(hm.ram32(sp - 12), in.d[7]);
    // The text range ends with the third pair, so the terminator is not copied. The other twelve
    // bytes are the three longs of the frame.
    EXPECT_TRUE(writes_only(r, {{0x61C100, 0x61C105}, {sp - 12, sp - 1}}));
}

TEST_F(StackText, EmptyRomAimedAndRunawayStrings) {
    hm.poke_rom8(STR, 0);
    StackCall stack;
    stack.dword(STR).dword(0x61C100).word(3);
    RowResult r = call_row(TEXT, stack);
    ASSERT_TRUE(r.done());
    // With no characters D0 is still the destination, while A0 has stepped over the terminator.
    // The frame below the stack is written all the same.
    EXPECT_EQ(r.regs.d[0], 0x61C100u);
    EXPECT_EQ(r.regs.a[0], STR + 1);
    EXPECT_TRUE(writes_only(r, {{stack.entry_a7() - 12, stack.entry_a7() - 1}}));

    // Pairs aimed at the program ROM are not written; the walk goes on.
    hm.poke_rom_bytes(STR, {'A', 'B', 0});
    StackCall rom;
    rom.dword(STR).dword(0x1FFFF0).word(3);
    r = call_row(TEXT, rom);
    ASSERT_TRUE(r.done());
    // Two characters move the destination by 4 although neither pair was stored.
    EXPECT_EQ(r.regs.d[0], 0x1FFFF4u);
    EXPECT_EQ(r.regs.a[0], STR + 3);
    EXPECT_TRUE(r.mmio.empty());
    EXPECT_TRUE(writes_only(r, {{rom.entry_a7() - 12, rom.entry_a7() - 1}}));

    // A string with no end in sight declines before writing.
    rom_bytes(hm, STR, 0x3000, [](uint32_t) { return uint8_t('Z'); });
    StackCall runaway;
    runaway.dword(STR).dword(0x61C100).word(3);
    EXPECT_TRUE(declined_clean(call_row(TEXT, runaway)));
}

}  // namespace

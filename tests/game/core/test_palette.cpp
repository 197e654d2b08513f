// Palette services: the upload queue and its vblank flush, ramps, the
// palette-animation stream, bank loads from ROM lists, blends and the
// background fades, each through its row where it has one.
#include "game/core/palette.h"

#include <algorithm>
#include <array>

#include "game/core/ram.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;

// Checks how colours reach palette RAM, running the palette code either through its rows, by 68k
// address, or as direct C++ calls on the same emulated memory. Ramps, the animation stream and the
// blends do not write palette RAM themselves: they append uploads to one shared queue, which the
// flush later copies out and empties. The bank loads bypass that queue and write at once. STEP
// advances both the ramps and the stream, so a test of one relies on the other being idle.
// Expected values are worked out by hand from data poked into ROM.
constexpr uint32_t FLUSH = 0x00161E, STEP = 0x0016AA, PACK = 0x001738, ARM = 0x001608;
constexpr uint32_t QUEUE_ROW = 0x001660;

// A ROM long that names its own address, so a wrong source shows.
uint32_t tag(uint32_t addr) { return 0x5A000000 | addr; }

class Palette : public GameTest {
protected:
    void rom_tags(uint32_t from, uint32_t longs) {
        for (uint32_t i = 0; i < longs; i++) hm.poke_rom32(from + 4 * i, tag(from + 4 * i));
    }
    // An entry takes 8 bytes: the count in longs at +0, the ROM source at +2 and the palette
    // offset at +6. This writes the entry alone, so a test must also set PAL_QUEUE_COUNT and
    // PAL_QUEUE_PENDING before the flush will look at it.
    void queue(uint32_t i, uint16_t count, uint32_t src, uint16_t offset) {
        hm.put16(PAL_QUEUE + 8 * i, count);
        hm.put32(PAL_QUEUE + 8 * i + 2, src);
        hm.put16(PAL_QUEUE + 8 * i + 6, offset);
    }
    struct Upload {
        uint16_t count;
        uint32_t src;
        uint16_t offset;
        bool operator==(const Upload&) const = default;
    };
    Upload queued(uint32_t i) {
        return {hm.ram16(PAL_QUEUE + 8 * i), hm.ram32(PAL_QUEUE + 8 * i + 2), hm.ram16(PAL_QUEUE + 8 * i + 6)};
    }
    uint32_t pal(uint32_t offset) { return hm.ram32(PAL_RAM + offset); }
    // The stack frame is a temporary here, so a test that must check the return address or the
    // bytes below A7 builds its own StackCall and uses call_row directly.
    RowResult call(uint32_t row, native_regs_t regs = entry_regs()) { return call_row(row, StackCall{}, regs); }
};

// ---- the queue and its flush ------------------------------------------------------

TEST_F(Palette, QueueRowAppendsSavesRegistersAndDropsPast32) {
    // 31 fills the last of the 32 entries, and 32 is the full queue that drops the upload.
    for (uint32_t held : {0u, 5u, 31u, 32u}) {
        SCOPED_TRACE(held);
        hm.put16(PAL_QUEUE_COUNT, uint16_t(held));
        hm.put16(PAL_QUEUE_PENDING, 0);
        StackCall stack;
        // The high words 0xFFFF and 0xABCD are there to be ignored: the entry keeps the low words,
        // offset 0x0A40 and count 0x0011, while the source is taken as a full long.
        stack.dword(0x00123456).dword(0xFFFF0A40).dword(0xABCD0011);  // source, offset, count
        const RowResult r = call_row(QUEUE_ROW, stack);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        native_regs_t want = entry_regs();
        want.a[7] = stack.entry_a7() + 4;
        want.pc = stack.return_address;
        EXPECT_TRUE(same_regs(r.regs, want));
        // Six saved registers of 4 bytes make 24 bytes below the return address. They are written
        // before the queue is found full, so even a dropped upload leaves them in memory.
        const uint32_t saves = stack.entry_a7() - 24;
        if (held == 32) {
            EXPECT_TRUE(writes_only(r, {{saves, saves + 23}}));
            EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 32);
        } else {
            EXPECT_EQ(queued(held), (Upload{0x0011, 0x00123456, 0x0A40}));
            EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), held + 1);
            // 2 is the value the flush accepts as work to do. A dropped upload must leave the word
            // at 0, which the write check in the other branch covers.
            EXPECT_EQ(hm.ram16(PAL_QUEUE_PENDING), 2);
        }
        // movem.l d0-d2/a0/a2/a6 below the return address
        const native_regs_t e = entry_regs();
        for (uint32_t i = 0; i < 6; i++) {
            const uint32_t v[] = {e.d[0], e.d[1], e.d[2], e.a[0], e.a[2], e.a[6]};
            EXPECT_EQ(hm.ram32(saves + 4 * i), v[i]) << i;
        }
    }
}

TEST_F(Palette, FnAutoQueuePaletteStoresTheCallFrameAndKeepsRegisters) {
    native_regs_t regs = entry_regs();
    const native_regs_t before = regs;
    // The last argument is the return address to leave in the frame. The C++ call has to reproduce
    // the stack bytes of the 68k call although it takes its arguments directly and changes no
    // register.
    FnAuto_QueuePalette(&ctx, &regs, 0x01E4C0, 0x5E80, 16, 0x192978);
    EXPECT_TRUE(same_regs(regs, before));
    const uint32_t sp = STACK_TOP;
    const uint32_t want[] = {before.d[0], before.d[1], before.d[2], before.a[0], before.a[2], before.a[6],
                             0x192978,    0x01E4C0,    0x5E80,      16};
    // The frame is 10 longs, so it starts 40 bytes below A7: six saved registers, the return
    // address, then source, offset and count in rising order.
    for (uint32_t i = 0; i < 10; i++) EXPECT_EQ(hm.ram32(sp - 40 + 4 * i), want[i]) << i;
    EXPECT_EQ(queued(0), (Upload{16, 0x01E4C0, 0x5E80}));
    EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 1);
}

TEST_F(Palette, FlushCopiesEveryUploadWithA16BitOffset) {
    rom_tags(0x20000, 8);
    queue(0, 2, 0x20000, 0x0100);
    // The second long's offset is 0xFFFC + 4, which is 0 in 16 bits. The longs from 0x2000C and
    // 0x20010 therefore land at offsets 0 and 4.
    queue(1, 3, 0x20008, 0xFFFC);  // the offset wraps to the start of palette RAM
    hm.put16(PAL_QUEUE_COUNT, 2);
    hm.put16(PAL_QUEUE_PENDING, 2);
    const RowResult r = call(FLUSH);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(pal(0x100), tag(0x20000));
    EXPECT_EQ(pal(0x104), tag(0x20004));
    EXPECT_EQ(pal(0x000), tag(0x2000C));
    EXPECT_EQ(pal(0x004), tag(0x20010));
    EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 0);
    EXPECT_EQ(hm.ram16(PAL_QUEUE_PENDING), 0);
    EXPECT_EQ(r.regs.a[0], PAL_RAM);
    // A2 ends just past the last entry read: two entries of 8 bytes are 16. A0 is left at the
    // palette base, while D0 and A1 come back as they were.
    EXPECT_EQ(r.regs.a[2], PAL_QUEUE + 16);
    EXPECT_EQ(r.regs.d[0], entry_regs().d[0]);
    EXPECT_EQ(r.regs.a[1], entry_regs().a[1]);
    EXPECT_TRUE(writes_only(r, {{PAL_RAM, PAL_RAM + 7}, {PAL_RAM + 0x100, PAL_RAM + 0x107},
                                {PAL_QUEUE_COUNT, PAL_QUEUE_PENDING + 1}}));
}

TEST_F(Palette, FlushByPendingWordAndCount) {
    struct Case {
        uint16_t pending, count;
        bool declines;
    };
    // The pending word is compared whole: 0 means nothing to do, 2 means flush, and other values
    // decline, 0x8002 among them although its low byte is 2. A count up to 32 is accepted and 33
    // declines, since the queue has no such entry. The count is not looked at when nothing is
    // pending, so {0, 5} passes.
    const Case cases[] = {
        {0, 5, false},  {2, 0, false},  {1, 0, true},  {3, 1, true},
        {0x8002, 1, true}, {2, 32, false}, {2, 33, true}, {2, 0xFFFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.pending) + " count " + std::to_string(c.count));
        hm.put16(PAL_QUEUE_PENDING, c.pending);
        hm.put16(PAL_QUEUE_COUNT, c.count);
        const RowResult r = call(FLUSH);
        if (c.declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        if (c.pending == 0) {
            // With nothing pending the row writes no memory, so the count of 5 stays in place for
            // a later flush.
            EXPECT_TRUE(r.ram.empty());
            EXPECT_EQ(r.regs.d[0], 0u);
        } else {
            EXPECT_EQ(hm.ram16(PAL_QUEUE_PENDING), 0);
            EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 0);
        }
    }
}

// ---- ramps ----------------------------------------------------------------------

TEST_F(Palette, RampStartTakesTheFirstFreeSlotAndRefusesBadArguments) {
    hm.poke_rom32(0x30000, 0x00102030);
    hm.poke_rom32(0x30100, 0x00F0E0D0);
    // A slot is 6 bytes: colour count at +0, frames left at +2, palette offset at +4. A count
    // other than 0 is what marks it busy, so slot 1, at PAL_RAMPS + 6, is the first free one.
    hm.put16(PAL_RAMPS, 3);  // slot 0 busy
    struct Case {
        int16_t frames;
        uint16_t count;
        uint32_t result;
    };
    // The refused cases come first because they leave slot 1's count at 0 and so still free. The
    // accepted one must be last, as it takes the slot.
    const Case cases[] = {{0, 1, 0}, {-4, 1, 0}, {4, 0, 0}, {4, 1, PAL_RAMPS + 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(Pal_QueueRamp(&ctx, 0x30000, 0x30100, 0x0240, c.frames, c.count), c.result);
        EXPECT_EQ(hm.ram16(PAL_RAMPS + 8), uint16_t(c.frames));  // frames are written first
        EXPECT_EQ(hm.ram16(PAL_RAMPS + 6), c.result ? c.count : 0);
    }
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 10), 0x0240);
    // Slot 1's first colour state: channels in 8.8, steps (target - source) / 4.
    const uint32_t st = PAL_RAMP_COLOURS + 384;
    // Slot 1's states start 384 bytes in, 32 colours of 12 bytes each after slot 0's. Red goes
    // from 0x10 to 0xF0: (0xF000 - 0x1000) / 4 = 0x3800. Green gives 0xC000 / 4 = 0x3000 and blue
    // 0xA000 / 4 = 0x2800.
    const uint16_t want[] = {0x1000, 0x2000, 0x3000, 0x3800, 0x3000, 0x2800};
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(hm.ram16(st + 2 * i), want[i]) << i;

    // With the 16 slots busy the result is 0, the same as for bad arguments.
    for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, 1);
    EXPECT_EQ(Pal_QueueRamp(&ctx, 0x30000, 0x30100, 0, 4, 1), 0u);
}

// A slot holds 32 colours. A ramp of more, which only broken data asks for,
// declines before it writes anything; 32 fill the slot's states and stop
// short of the next slot's.
TEST_F(Palette, ARampOfMoreColoursThanASlotHoldsDeclinesBeforeAnyWrite) {
    rom_tags(0x30000, 40);
    rom_tags(0x30100, 40);
    // The whole of work RAM is compared, because an accepted ramp writes the frames word before
    // the rest and a decline must come before that too.
    const std::vector<uint8_t> before(hm.m->wram, hm.m->wram + sizeof hm.m->wram);
    EXPECT_EQ(Pal_QueueRamp(&ctx, 0x30000, 0x30100, 0x0240, 4, 33), PAL_RAMP_DECLINED);
    EXPECT_EQ(std::vector<uint8_t>(hm.m->wram, hm.m->wram + sizeof hm.m->wram), before);

    // A ramp that would not start walks no colour: no decline, as ever.
    EXPECT_EQ(Pal_QueueRamp(&ctx, 0x30000, 0x30100, 0x0240, 0, 33), 0u);
    EXPECT_EQ(hm.ram16(PAL_RAMPS), 0);

    EXPECT_EQ(Pal_QueueRamp(&ctx, 0x30000, 0x30100, 0x0240, 4, 32), PAL_RAMPS);
    EXPECT_EQ(hm.ram16(PAL_RAMPS), 32);
    const uint32_t last = PAL_RAMP_COLOURS + 12 * 31;  // colour 31: 0x5A03007C to 0x5A03017C
    EXPECT_EQ(hm.ram16(last + 4), 0x7C00);
    // The green step is at +8 of the state. Green goes from 0x00 to 0x01 in 4 frames, so the step
    // is 0x0100 / 4 = 0x0040, and blue starts at 0x7C00.
    EXPECT_EQ(hm.ram16(last + 6 + 2), 0x0040);
    for (uint32_t i = 0; i < 12; i += 2) EXPECT_EQ(hm.ram16(PAL_RAMP_COLOURS + 384 + i), 0) << "slot 1, byte " << i;
}

// The rows that walk a slot's colours decline on a count past 32, before
// any write; at 32 they run.
TEST_F(Palette, TheRampStepAndThePackDeclineOnASlotOfMoreThan32Colours) {
    for (const uint16_t count : {uint16_t(32), uint16_t(33)}) {
        SCOPED_TRACE(count);
        hm.put16(PAL_QUEUE_COUNT, 0);
        // Slot 0 holds a valid ramp and the oversized count sits in slot 1. A clean decline
        // therefore shows that the slots are checked before the first of them is stepped;
        // otherwise slot 0 would already have moved.
        hm.put16(PAL_RAMPS, 1);
        hm.put16(PAL_RAMPS + 2, 5);
        hm.put16(PAL_RAMPS + 6, count);
        hm.put16(PAL_RAMPS + 8, 5);
        const RowResult step = call_row(STEP, StackCall{});
        if (count > 32) {
            EXPECT_TRUE(declined_clean(step));
        } else {
            ASSERT_TRUE(step.done());
            EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 2);
        }
        native_regs_t regs = entry_regs();
        regs.a[2] = PAL_RAMP_COLOURS;
        regs.a[3] = PAL_RAMP_RESULTS;
        // The pack takes its count from the low word of D6, and the 0xABCD above it must not
        // matter. A2 points at the states and A3 at the results.
        regs.d[6] = 0xABCD0000u | count;
        const RowResult pack = call(PACK, regs);
        if (count > 32) {
            EXPECT_TRUE(declined_clean(pack));
        } else {
            ASSERT_TRUE(pack.done());
            // 32 colours use 12 bytes of state and 4 bytes of result each, which stays within one
            // slot's 384 and 128 bytes.
            EXPECT_TRUE(writes_only(pack, {{PAL_RAMP_COLOURS, PAL_RAMP_COLOURS + 12 * 32 - 1},
                                           {PAL_RAMP_RESULTS, PAL_RAMP_RESULTS + 4 * 32 - 1}}));
        }
    }
}

TEST_F(Palette, ARampOfOneFrameUploadsTheTargetAndFreesItsSlot) {
    hm.poke_rom32(0x30000, 0x00000000);
    hm.poke_rom32(0x30004, 0x00FFFFFF);
    // The step is 0xFF00 / 1, kept in 16 bits. Added to 0 it gives 0xFF00, whose high byte 0xFF is
    // the target, so one step is enough.
    const uint32_t slot = Pal_QueueRamp(&ctx, 0x30000, 0x30004, 0x0400, 1, 1);
    ASSERT_EQ(slot, PAL_RAMPS);
    ASSERT_TRUE(call(STEP).done());
    EXPECT_EQ(hm.ram32(PAL_RAMP_RESULTS), 0x00FFFFFFu);
    EXPECT_EQ(queued(0), (Upload{1, PAL_RAMP_RESULTS, 0x0400}));
    // The slot is free again before the flush has run. The queued upload reads the result block,
    // not the slot, so the flush below still delivers the colour.
    EXPECT_EQ(hm.ram16(PAL_RAMPS), 0);
    ASSERT_TRUE(call(FLUSH).done());
    EXPECT_EQ(pal(0x400), 0x00FFFFFFu);
}

// The fixed fades ramp between the fixed palette at ROM 0x190E and the given
// one: out from the fixed one, in toward it.
TEST_F(Palette, FixedFadesRampFromOrToTheFixedPalette) {
    hm.poke_rom32(0x190E, 0x00204060);
    hm.poke_rom32(0x30000, 0x00A0C0E0);
    struct Case {
        const char* what;
        uint32_t (*fade)(native_ctx_t*, uint32_t, uint16_t, int16_t, uint16_t);
        // Each channel differs by 0x80, so a step over 4 frames is 0x20. Red goes 0x20, 0x40 up to
        // 0xA0 on the way out, and 0xA0, 0x80 down to 0x20 on the way in.
        uint32_t first, last;  // the colour after the first and the fourth step
    } cases[] = {
        {"out", Pal_FadeOut001866, 0x00406080, 0x00A0C0E0},
        {"in", Pal_FadeIn001890, 0x0080A0C0, 0x00204060},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(k.fade(&ctx, 0x30000, 0x0400, 4, 1), PAL_RAMPS);
        for (uint32_t f = 0; f < 4; f++) {
            // Emptying the queue before each step puts the newest upload in entry 0, which is the
            // one checked after the fourth.
            hm.put16(PAL_QUEUE_COUNT, 0);
            ASSERT_TRUE(call(STEP).done());
            if (f == 0) {
                EXPECT_EQ(hm.ram32(PAL_RAMP_RESULTS), k.first);
            }
        }
        EXPECT_EQ(hm.ram32(PAL_RAMP_RESULTS), k.last);
        EXPECT_EQ(queued(0), (Upload{1, PAL_RAMP_RESULTS, 0x0400}));
        EXPECT_EQ(hm.ram16(PAL_RAMPS), 0);
    }
}

// Steps truncate toward zero: -4096 / 3 = -1365, so three steps leave 0x0001.
TEST_F(Palette, ARampOverThreeFramesTruncatesItsStep) {
    hm.poke_rom32(0x30000, 0x00100000);
    hm.poke_rom32(0x30004, 0x00000000);
    ASSERT_EQ(Pal_QueueRamp(&ctx, 0x30000, 0x30004, 0x0010, 3, 1), PAL_RAMPS);
    EXPECT_EQ(hm.ram16(PAL_RAMP_COLOURS + 6), uint16_t(-1365));
    // The channel goes 4096, 2731 (0x0AAB), 1366 (0x0556), 1, and the high byte is what gets
    // packed. A step rounded down to -1366 would end at -2, or 0xFFFE, and show red 0xFF instead
    // of 0.
    const uint32_t reds[] = {0x0A, 0x05, 0x00};
    for (uint32_t f = 0; f < 3; f++) {
        SCOPED_TRACE(f);
        hm.put16(PAL_QUEUE_COUNT, 0);
        ASSERT_TRUE(call(STEP).done());
        EXPECT_EQ(hm.ram32(PAL_RAMP_RESULTS), reds[f] << 16);
        EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 1);
        EXPECT_EQ(hm.ram16(PAL_RAMPS), f < 2 ? 1 : 0);
    }
    EXPECT_EQ(hm.ram16(PAL_RAMP_COLOURS), 0x0001);
}

// The step queues through the 68k call sequence (arguments, return address,
// saved registers below A7) and leaves the caller's registers alone; a full
// queue drops the upload, yet the colours still step and the frames still run.
TEST_F(Palette, TheRampStepQueuesThroughTheCallFrameAndAFullQueueDropsIt) {
    hm.poke_rom32(0x30000, 0x00000000);
    hm.poke_rom32(0x30004, 0x00404040);
    Pal_QueueRamp(&ctx, 0x30000, 0x30004, 0x0020, 4, 1);
    // The queue is marked full so that the first step's upload is dropped. The step is 0x4000 / 4
    // = 0x1000, so the colour still becomes 0x10 in each channel and the frames left fall from 4
    // to 3.
    hm.put16(PAL_QUEUE_COUNT, 32);
    const StackCall stack;
    RowResult r = call_row(STEP, stack);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    native_regs_t want = entry_regs();
    want.a[7] = stack.entry_a7() + 4;
    want.pc = stack.return_address;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(hm.ram32(PAL_RAMP_RESULTS), 0x00101010u);
    EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 32);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 2), 3);
    // From the lowest address: the call's return address (not known, so 0),
    // the result block, the offset and the count.
    const std::vector<uint8_t> frame = below_entry_a7(hm, stack, 16);
    EXPECT_EQ(frame, (std::vector<uint8_t>{0, 0, 0, 0, 0x00, 0x40, 0x1A, 0x10, 0, 0, 0, 0x20, 0, 0, 0, 1}));

    hm.put16(PAL_QUEUE_COUNT, 0);
    r = call_row(STEP, stack);
    // The second step gives 0x20, not 0x10 again: the dropped upload is lost but the ramp keeps
    // its timing.
    EXPECT_EQ(hm.ram32(PAL_RAMP_RESULTS), 0x00202020u);
    EXPECT_EQ(queued(0), (Upload{1, PAL_RAMP_RESULTS, 0x0020}));

    // A second ramp takes slot 1 and steps its own colour states into its own
    // results: red 0x80 to 0 over 2 frames.
    hm.poke_rom32(0x30008, 0x00800000);
    ASSERT_NE(Pal_QueueRamp(&ctx, 0x30008, 0x30000, 0x0040, 2, 1), 0u);
    hm.put16(PAL_QUEUE_COUNT, 0);
    r = call_row(STEP, stack);
    EXPECT_EQ(hm.ram32(PAL_RAMP_RESULTS), 0x00303030u);
    // Slot 1's results begin 128 bytes in, after 32 longs for slot 0. Its step is -0x8000 / 2 =
    // -0x4000, which takes red from 0x80 to 0x40. Slots are stepped in order, so its upload is
    // entry 1.
    EXPECT_EQ(hm.ram32(PAL_RAMP_RESULTS + 128), 0x00400000u);
    EXPECT_EQ(queued(1), (Upload{1, PAL_RAMP_RESULTS + 128, 0x0040}));
}

TEST_F(Palette, PackStepsEveryChannelAndKeepsA2A3) {
    const uint32_t states = 0x402400, results = 0x402500;
    // Two 12-byte states: red, green, blue words, then their steps; the
    // first colour's blue wraps past 0xFFFF.
    const uint16_t st[] = {0x1080, 0x20FF, 0xFF00, 0x0100, 0x0001, 0x0200,
                           0x3000, 0x4000, 0x5000, 0x0100, 0x0200, 0x0300};
    for (uint32_t i = 0; i < 12; i++) hm.put16(states + 2 * i, st[i]);
    native_regs_t regs = entry_regs();
    regs.a[2] = states;
    regs.a[3] = results;
    regs.d[6] = 0xABCD0002;
    const RowResult r = call(PACK, regs);
    ASSERT_TRUE(r.done());
    // Steps are added first and the high bytes packed after: 0x1180, 0x2100 and, for blue, 0xFF00
    // + 0x0200 = 0x0100 in 16 bits. The wrap must not carry into green or red.
    EXPECT_EQ(hm.ram32(results), 0x00112101u);
    EXPECT_EQ(hm.ram32(results + 4), 0x00314253u);
    EXPECT_EQ(hm.ram16(states + 4), 0x0100);
    EXPECT_EQ(r.regs.a[2], states);
    EXPECT_EQ(r.regs.a[3], results);
    EXPECT_EQ(r.regs.d[0], regs.d[0]);
    // Just the first 6 bytes of each 12-byte state may change, since the steps in the other 6 stay
    // the same for the whole ramp.
    EXPECT_TRUE(writes_only(r, {{states, states + 5}, {states + 12, states + 17}, {results, results + 7}}));
}

TEST_F(Palette, ClearRampsRowFreesEverySlotAndStopsTheStream) {
    for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, uint16_t(s + 1));
    hm.put16(PAL_RAMPS + 2, 7);
    hm.put16(PAL_ANIM_LEFT, 9);
    const StackCall stack;
    const RowResult r = call_row(0x003912, stack);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    for (uint32_t s = 0; s < 16; s++) EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 * s), 0) << s;
    // Clearing the count word is what frees a slot. The frames word is left as it was, because a
    // new ramp overwrites it.
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 2), 7);
    EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), 0);
}

// ---- the palette-animation stream -----------------------------------------------

TEST_F(Palette, ArmingTakesListsOfTwoItemsOrMore) {
    const uint32_t table = 0x40000;
    struct Case {
        uint32_t n;  // item count - 1
        bool arms;
        uint32_t d1;
    };
    // The row tests the long as a signed value above 0 but adds 1 to the low word alone.
    // 0x0001FFFF thus arms the stream with 0 items left and D1 = 0x00010000, while 0, a list of
    // one item, does not arm.
    const Case cases[] = {{0x00000002, true, 0x00000003}, {0x0001FFFF, true, 0x00010000},
                          {0x00000000, false, 0}, {0xFFFFFFFF, false, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.n));
        // Table entries are 8 bytes, the list address and then the item count less one, so list 2
        // starts at +16.
        hm.poke_rom32(table + 16, 0x41000);  // list 2
        hm.poke_rom32(table + 20, c.n);
        hm.put16(PAL_ANIM_LEFT, 0);
        hm.put32(PAL_ANIM_PTR, 0);
        native_regs_t regs = entry_regs();
        regs.a[0] = table;
        regs.d[0] = 2;
        const RowResult r = call(ARM, regs);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[1], c.d1);
        EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), c.arms ? uint16_t(c.n + 1) : 0);
        EXPECT_EQ(hm.ram32(PAL_ANIM_PTR), c.arms ? 0x41000u : 0u);
    }
}

TEST_F(Palette, TheStreamFillsTheQueueAndStopsAtItsLastItem) {
    const uint32_t list = 0x41000;
    for (uint32_t i = 0; i < 3; i++) {
        hm.poke_rom16(list + 6 * i, uint16_t(i + 1));
        hm.poke_rom16(list + 6 * i + 2, uint16_t(0x100 * i));
        hm.poke_rom16(list + 6 * i + 4, uint16_t(0x2000 + i));
    }
    struct Case {
        uint16_t select, queued, left;
        uint32_t base, taken;
    };
    // Items are taken until the queue holds 32 or the list runs out. With 30 queued, 2 of the 3
    // items fit, so 1 is left and the pointer stops at the third for the next step. The select
    // word chooses the bank base that is added to each source offset.
    const Case cases[] = {{0, 30, 3, PAL_BANK_BASE_A, 2}, {1, 0, 3, PAL_BANK_BASE_B, 3}, {0, 32, 3, 0, 0},
                          {0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.select) + " " + std::to_string(c.queued));
        hm.put32(PAL_ANIM_PTR, list);
        hm.put16(PAL_ANIM_LEFT, c.left);
        hm.put16(PAL_ANIM_SELECT, c.select);
        hm.put16(PAL_QUEUE_COUNT, c.queued);
        ASSERT_TRUE(call(STEP).done());
        for (uint32_t i = 0; i < c.taken; i++)
            EXPECT_EQ(queued(c.queued + i), (Upload{uint16_t(i + 1), c.base + 0x100 * i, uint16_t(0x2000 + i)}));
        EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), c.queued + c.taken);
        EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), c.left - c.taken);
        EXPECT_EQ(hm.ram32(PAL_ANIM_PTR), list + 6 * c.taken);
    }
}

// ---- bank loads -----------------------------------------------------------------

class PaletteBanks : public Palette {
protected:
    // List `i` of a table: at list_addr, items {longs, source offset, palette offset}.
    void list(uint32_t table, uint32_t i, uint32_t list_addr, std::initializer_list<std::array<uint16_t, 3>> items) {
        // The second long of a table entry is the item count less one, so three items store 2.
        // Items are 6 bytes and follow one another from list_addr.
        hm.poke_rom32(table + 8 * i, list_addr);
        hm.poke_rom32(table + 8 * i + 4, uint32_t(items.size()) - 1);
        uint32_t a = list_addr;
        for (const auto& it : items) {
            for (uint32_t k = 0; k < 3; k++) hm.poke_rom16(a + 2 * k, it[k]);
            a += 6;
        }
    }
    // A count less one of 0xFFFFFFFF stands for no items. The list address still matters, because
    // the load leaves it in A2.
    void empty_list(uint32_t table, uint32_t i, uint32_t list_addr, uint32_t n = 0xFFFFFFFF) {
        hm.poke_rom32(table + 8 * i, list_addr);
        hm.poke_rom32(table + 8 * i + 4, n);
    }
};

// An item's source continues in the 64 KB page where the previous item ended,
// and palette offsets are signed 16-bit values.
TEST_F(PaletteBanks, ALoadCarriesTheSourcePageAndLeavesTheLoaderRegisters) {
    const uint32_t table = 0x42000, base = 0x50000, items = 0x43000;
    rom_tags(base + 0xFFF8, 4);
    rom_tags(base + 0x10020, 2);
    // The first item reads 0xFFF8 and 0xFFFC and ends at 0x10000. The next items replace just the
    // low word of the running source offset, so 0x0000 and 0x0020 mean 0x10000 and 0x10020.
    list(table, 3, items, {{2, 0xFFF8, 0x0200}, {2, 0x0000, 0x0300}, {2, 0x0020, 0xFFFC}});
    native_regs_t regs = entry_regs();
    regs.a[0] = table;
    regs.a[1] = base;
    regs.d[0] = 0x12345603;  // list 3 by the low byte
    const RowResult r = call(0x001520, regs);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(pal(0x200), tag(base + 0xFFF8));
    EXPECT_EQ(pal(0x204), tag(base + 0xFFFC));
    EXPECT_EQ(pal(0x300), tag(base + 0x10000));  // the second item starts in page 1
    EXPECT_EQ(pal(0x304), tag(base + 0x10004));
    // 0xFFFC is -4: below palette RAM lies the mirror of work RAM's last bytes.
    EXPECT_EQ(hm.ram32(0x41FFFC), tag(base + 0x10020));
    EXPECT_EQ(pal(0x000), tag(base + 0x10024));
    native_regs_t want = regs;
    want.a[0] = PAL_RAM;
    want.a[2] = items + 18;
    // The end state follows from the last item: source 0x10020 + 8 = 0x10028 in D0, palette offset
    // -4 + 8 = 4 in the low word of D1. The counters in D2 and D3 have run down to 0xFFFF in their
    // low words.
    want.d[0] = 0x10028;
    want.d[1] = (regs.d[1] & 0xFFFF0000) | 0x0004;
    want.d[2] = regs.d[2] | 0xFFFF;
    want.d[3] = 0x0000FFFF;
    want.a[7] = r.regs.a[7];
    want.pc = r.regs.pc;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(writes_only(r, {{PAL_RAM, PAL_RAM + 3}, {PAL_RAM + 0x200, PAL_RAM + 0x207},
                                {PAL_RAM + 0x300, PAL_RAM + 0x307}, {0x41FFFC, 0x41FFFF}}));
}

TEST_F(PaletteBanks, AnEmptyListLoadsNothing) {
    const uint32_t table = 0x42000, items = 0x43000;
    empty_list(table, 1, items);
    native_regs_t regs = entry_regs();
    regs.a[0] = table;
    regs.a[1] = 0x50000;
    regs.d[0] = 1;
    const RowResult r = call(0x001520, regs);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(r.ram.empty());
    native_regs_t want = regs;
    // A2 and D3 are loaded from the table entry before the count is tested, so they change even
    // here, while A0, A1 and the index in D0 stay.
    want.a[2] = items;
    want.d[3] = 0xFFFFFFFF;
    want.a[7] = r.regs.a[7];
    want.pc = r.regs.pc;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// Each item alone can copy 65,535 longs; a list that copies more than 65,536
// in all is broken data. The check reads the list the load then takes (by
// the low byte of D0), whichever it is.
TEST_F(PaletteBanks, AListCopyingMoreThan65536LongsDeclines) {
    const uint32_t table = 0x42000;
    list(table, 0, 0x43000, {{1, 0, 0}});
    list(table, 3, 0x43100, {{1, 0, 0}});
    struct Case {
        uint32_t d0;
        uint16_t second_item;  // of the chosen list, after one of 0xFFFF longs
        // A first item of 65,535 longs plus 1 reaches the limit of 65,536 exactly and runs; plus 2
        // it declines. Index 0x83 shows that the low byte is taken as unsigned.
        bool declines;
    } cases[] = {
        {0x00000000, 2, true}, {0x00000000, 1, false}, {0x12345603, 2, true},
        {0x12345603, 1, false}, {0x00000083, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.d0) + " " + std::to_string(c.second_item));
        const uint32_t i = c.d0 & 0xFF;
        list(table, i, 0x43200 + 0x10 * i, {{0xFFFF, 0, 0}, {c.second_item, 0, 0}});
        native_regs_t regs = entry_regs();
        regs.a[0] = table;
        regs.a[1] = 0x50000;
        regs.d[0] = c.d0;
        const RowResult r = call(0x001520, regs);
        if (c.declines) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            EXPECT_TRUE(r.done());
        }
        // The list is made small again so that the next case is judged by its own list alone.
        list(table, i, 0x43200 + 0x10 * i, {{1, 0, 0}});
    }
    // The boot load's check takes list 0 of each table.
    list(PAL_BANK_TABLE_A, 3, 0x43300, {{0xFFFF, 0, 0}, {2, 0, 0}});
    // Table A's list 3 is over the limit at this point and the check still passes, as the boot
    // load does not take it. The same oversized list as table B's list 0 then makes it fail.
    list(PAL_BANK_TABLE_A, 0, 0x43340, {{1, 0, 0}});
    list(PAL_BANK_TABLE_B, 0, 0x43380, {{1, 0, 0}});
    EXPECT_TRUE(Pal_BankListsFit_0014DA(&ctx));
    list(PAL_BANK_TABLE_B, 0, 0x43380, {{0xFFFF, 0, 0}, {2, 0, 0}});
    EXPECT_FALSE(Pal_BankListsFit_0014DA(&ctx));
}

// The index rows pick their list by the low byte of D0 (mod 6 for table A,
// AND 7 for table B) and leave the division in D0 when that list is empty.
TEST_F(PaletteBanks, IndexRowsChooseTheirListAndTable) {
    // The lists must be empty for this test, because a load that copies leaves its source offset
    // in D0 and the division result would be gone.
    for (uint32_t i = 0; i < 6; i++) empty_list(PAL_BANK_TABLE_A, i, 0x43000 + 0x10 * i);
    for (uint32_t i = 0; i < 8; i++) empty_list(PAL_BANK_TABLE_B, i, 0x44000 + 0x10 * i);
    struct Case {
        uint32_t row, d0, d0_after, a2;
    };
    // D0 holds the remainder in its high word and the quotient in its low word. 0xFFFFFF0B is cut
    // to 0x0B, and 11 / 6 leaves 0x00050001; A2 then holds the address of list 5.
    const Case cases[] = {
        {0x0014E8, 0xFFFFFF0B, 0x00050001, 0x43050},  // 11 = 6 + 5
        {0x0014E8, 0x000000FF, 0x0003002A, 0x43030},  // 255 = 6 x 42 + 3
        {0x001504, 0xFFFFFF0B, 0x00030001, 0x44030},  // 11 = 8 + 3
        {0x001504, 0x00000107, 0x00070000, 0x44070},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.row) + " " + hex(c.d0));
        native_regs_t regs = entry_regs();
        regs.d[0] = c.d0;
        const RowResult r = call(c.row, regs);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[0], c.d0_after);
        EXPECT_EQ(r.regs.a[2], c.a2);
        EXPECT_EQ(r.regs.a[0], c.row == 0x0014E8 ? PAL_BANK_TABLE_A : PAL_BANK_TABLE_B);
        EXPECT_EQ(r.regs.a[1], c.row == 0x0014E8 ? PAL_BANK_BASE_A : PAL_BANK_BASE_B);
    }
}

TEST_F(PaletteBanks, BootLoadTakesListZeroOfTableAThenOfTableB) {
    rom_tags(PAL_BANK_BASE_A + 0x40, 1);
    rom_tags(PAL_BANK_BASE_B + 0x80, 1);
    list(PAL_BANK_TABLE_A, 0, 0x43000, {{1, 0x40, 0x10}});
    rom_tags(PAL_BANK_BASE_A + 0x20, 1);
    list(PAL_BANK_TABLE_A, 5, 0x43100, {{1, 0x20, 0x20}});
    list(PAL_BANK_TABLE_B, 0, 0x44000, {{1, 0x80, 0x30}});
    native_regs_t regs = entry_regs();
    // The row must ignore this 5. List 5 of table A would write at offset 0x20, which the write
    // check does not allow.
    regs.d[0] = 5;
    const RowResult r = call(0x0014DA, regs);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(pal(0x10), tag(PAL_BANK_BASE_A + 0x40));
    EXPECT_EQ(pal(0x30), tag(PAL_BANK_BASE_B + 0x80));
    EXPECT_EQ(r.regs.a[1], PAL_BANK_BASE_B);
    EXPECT_EQ(r.regs.a[2], 0x44006u);
    EXPECT_EQ(r.regs.d[0], 0x84u);
    EXPECT_TRUE(writes_only(r, {{PAL_RAM + 0x10, PAL_RAM + 0x13}, {PAL_RAM + 0x30, PAL_RAM + 0x33}}));

    // The register form used at boot takes table A's list from D0 instead.
    regs = entry_regs();
    regs.d[0] = 0x0B;  // 11 mod 6 = 5
    ASSERT_EQ(Kernel_SoundBank0_0014DA_Regs(&ctx, &regs), 0);
    EXPECT_EQ(pal(0x20), tag(PAL_BANK_BASE_A + 0x20));
    EXPECT_EQ(regs.a[0], PAL_RAM);
    // Table B's list 0 is loaded last in both forms, so D0 ends at 0x80 + 4 whichever list of
    // table A came first.
    EXPECT_EQ(regs.d[0], 0x84u);
    EXPECT_EQ(regs.d[2] & 0xFFFF, 0xFFFFu);
}

// ---- blends and fades -----------------------------------------------------------

TEST_F(Palette, Blend64WeighsEachByteAndRunsOverAll64) {
    for (uint32_t i = 0; i < 64; i++) {
        hm.poke_rom8(0x30000 + i, uint8_t(i * 4));
        hm.poke_rom8(0x30100 + i, uint8_t(255 - i));
    }
    for (uint16_t w : {uint16_t(0), uint16_t(0x8000), uint16_t(0xFFFF), uint16_t(0x1234)}) {
        SCOPED_TRACE(hex(w));
        Pal_Blend64(&ctx, 0x402400, 0x30000, 0x30100, w);
        for (uint32_t i = 0; i < 64; i++) {
            const uint64_t a = i * 4 & 0xFF, b = 255 - i;
            // The division truncates. Weight 0 gives the first palette exactly and 0xFFFF the
            // second; at 0x8000, byte 0 is 255 x 32768 / 65535 = 127.
            EXPECT_EQ(hm.ram8(0x402400 + i), (a * (65535 - w) + b * w) / 65535) << i;
        }
    }
}

TEST_F(Palette, BlendBanksUseBothHalvesAndRisingWeights) {
    // Palette A: byte i of the first half 2i, of the second 0x80 + i;
    // palette B all 0x80 for the first four routines, all 0x40 for the others.
    for (uint32_t i = 0; i < 64; i++) {
        for (const uint32_t a : {0x247C0u, 0x150F3Cu}) {
            hm.poke_rom8(a + i, uint8_t(2 * i));
            hm.poke_rom8(a + 64 + i, uint8_t(0x80 + i));
        }
        hm.poke_rom8(0x155898 + i, 0x80);
        hm.poke_rom8(0x150DBC + i, 0x40);
    }
    struct Fade {
        void (*fn)(native_ctx_t*);
        uint64_t b;
        uint32_t dst;
        uint16_t weight, offset;
    } fades[] = {
        {Pal_UploadFade15458C, 0x80, PAL_BLEND_A, 0x0000, 0x3000}, {Pal_UploadFade1549AE, 0x80, PAL_BLEND_C, 0x3C00, 0x3400},
        {Pal_UploadFade154DD0, 0x80, PAL_BLEND_A, 0x7800, 0x3800}, {Pal_UploadFade1551F2, 0x80, PAL_BLEND_C, 0xB400, 0x3C00},
        {Pal_UploadFade150156, 0x40, PAL_BLEND_C, 0x3C00, 0x3400}, {Pal_UploadFade150578, 0x40, PAL_BLEND_A, 0x7800, 0x3800},
        {Pal_UploadFade15099A, 0x40, PAL_BLEND_C, 0xB400, 0x3C00},
    };
    for (const Fade& f : fades) {
        SCOPED_TRACE(hex(f.weight) + " " + hex(f.dst));
        // A routine queues 16 uploads, so without this the third one would find the queue full.
        hm.put16(PAL_QUEUE_COUNT, 0);
        f.fn(&ctx);
        for (uint32_t i = 0; i < 16; i++) {
            SCOPED_TRACE(i);
            // Blocks of 64 bytes alternate between the two halves of palette A, and the weight
            // rises by 1920 per pair. Eight pairs add 0x3C00, the starting weight of the next
            // routine in the series. Block 2 of the first routine has weight 1920, so byte 17 is
            // (34 x 63615 + 128 x 1920) / 65535 = 36.
            const uint64_t w = uint16_t(f.weight + 1920 * (i / 2)), a = i % 2 ? 0x80 + 17 : 2 * 17;
            EXPECT_EQ(hm.ram8(f.dst + 64 * i + 17), (a * (65535 - w) + f.b * w) / 65535);
            EXPECT_EQ(queued(i), (Upload{16, f.dst + 64 * i, uint16_t(f.offset + 64 * i)}));
        }
        EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 16);
    }
}

TEST_F(Palette, GradientRunsFromTheSecondHalfToThePalette) {
    for (uint32_t i = 0; i < 64; i++) {
        hm.poke_rom8(0x164B2A + i, 0xF0);
        hm.poke_rom8(0x164B2A + 64 + i, 0x10);
    }
    Pal_UploadFade163D1A(&ctx);
    EXPECT_EQ(hm.ram8(PAL_BLEND_B), (0xF0u * 15 + 0x10u * (65535 - 15)) / 65535);
    // As the blend truncates, a full 0xF0 here means that the last block gives the first half the
    // whole weight of 65535. The first block gives it just 15, which yields 0x10.
    EXPECT_EQ(hm.ram8(PAL_BLEND_B + 64 * 15 + 63), 0xF0);
    EXPECT_EQ(queued(15), (Upload{16, PAL_BLEND_B + 64 * 15, 0x3800 + 64 * 15}));
    EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 16);
}

TEST_F(Palette, BackgroundFadeRowStartsFiveRampsByPhase) {
    hm.poke_rom32(0x2131C, 0x00112233);
    hm.poke_rom32(0x1BCF4, 0x00445566);
    hm.poke_rom32(PAL_FIXED, 0x00778899);
    struct Case {
        uint16_t phase;
        uint32_t ramps;
        bool back;
    };
    const Case cases[] = {{0x0011, 5, false}, {0xFF91, 5, false}, {0x0051, 5, true}, {0x0012, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.phase));
        // Freeing the slots first makes the five ramps land in slots 0 to 4, and lets the case
        // that starts none find counts of 0.
        for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
        hm.put16(RAM_BG_PHASE, c.phase);
        const StackCall stack;
        const RowResult r = call_row(0x146006, stack);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        const uint16_t offsets[] = {0x18DC, 0x77F4, 0x45F4, 0x40F4, 0x4174};
        for (uint32_t s = 0; s < 5; s++) {
            EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 * s), c.ramps ? (s == 0 ? 7 : 3) : 0) << s;
            if (!c.ramps) continue;
            EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 * s + 2), 48);
            EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 * s + 4), offsets[s]);
            // The red channel starts at the source: the sky or glow palette, or the fixed one going back.
            const uint8_t red = c.back ? 0x77 : (s == 0 ? 0x11 : 0x44);
            // Slots are 384 bytes apart in the colour states, and the first word is red in 8.8, so
            // a source red of 0x11 reads 0x1100.
            EXPECT_EQ(hm.ram16(PAL_RAMP_COLOURS + 384 * s), red << 8);
        }
        EXPECT_EQ(hm.ram16(PAL_RAMPS + 30), 0);
    }
}

}  // namespace

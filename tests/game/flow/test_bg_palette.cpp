// Palette programs of the zone backgrounds, through their rows.
#include <functional>

#include "game/core/hw.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;


// A ROM byte that tells its address: every source palette differs from every other.
uint8_t rom_byte(uint32_t a) { return uint8_t((a * 0x9E3779B1u) >> 24); }

// Weight 0 gives all of a and 0xFFFF all of b, rounded down in between: a = 0, b = 255 and w =
// 0x8000 give 127. The sum can reach 4,278,124,800, more than a signed 32-bit integer holds, hence
// the 64-bit factors.
uint8_t blend(uint8_t a, uint8_t b, uint16_t w) {
    return uint8_t((uint64_t(a) * 256 * (0xFFFF - w) + uint64_t(b) * 256 * w) / 0xFFFF00);
}

// One 8-byte queue entry as queued() reads it: count word, source longword, offset word. The
// defaulted comparison lets whole vectors be compared, order included.
struct Upload {
    uint16_t count;
    uint32_t source;
    uint16_t offset;
    bool operator==(const Upload&) const = default;
};

class BgPalette : public GameTest {
protected:
    StackCall stack;
    BgPalette() {
        // Some of these 256-byte areas overlap, such as those at 0x023AC0 and 0x023B40. The order
        // of writing does not matter, since a byte depends on its address and not on the area it
        // is written for.
        for (uint32_t a : {0x0234C0u, 0x16A290u, 0x0232C0u, 0x023B40u, 0x15D5A4u, 0x023FC0u, 0x150DBCu, 0x150F3Cu,
                           0x0247C0u, 0x155898u, 0x164B2Au, 0x14C4B6u, 0x14E19Au, 0x025240u, 0x0256C0u, 0x025A40u,
                           0x15F994u, 0x15FA68u, 0x167F2Eu, 0x023AC0u, 0x023F40u, 0x01BB80u, 0x167FEEu,
                           0x1680AEu, 0x164BAAu, 0x025A80u, 0x16806Eu})
            for (uint32_t i = 0; i < 0x100; i++) hm.poke_rom8(a + i, rom_byte(a + i));
    }
    RowResult run_on_empty_queue(uint32_t row, const native_regs_t& in) {
        // The count is cleared first, so queued() afterwards lists just the uploads of this call.
        hm.put16(PAL_QUEUE_COUNT, 0);
        return call_row(row, stack, in);
    }
    std::vector<Upload> queued() const {
        std::vector<Upload> out;
        for (uint32_t i = 0; i < hm.ram16(PAL_QUEUE_COUNT); i++)
            out.push_back({hm.ram16(PAL_QUEUE + 8 * i), hm.ram32(PAL_QUEUE + 8 * i + 2), hm.ram16(PAL_QUEUE + 8 * i + 6)});
        return out;
    }
    // Block k of `blocks`, 64 bytes, blended from a(k) and b with w(k).
    void expect_blocks(uint32_t blocks, uint32_t n, const std::function<uint32_t(uint32_t)>& a, uint32_t b,
                       const std::function<uint16_t(uint32_t)>& w) {
        // The sources are read from the ROM image and not recomputed with rom_byte, because
        // place_weight_tells may have changed some of them.
        for (uint32_t k = 0; k < n; k++)
            for (uint32_t i = 0; i < 64; i++)
                ASSERT_EQ(hm.ram8(blocks + 64 * k + i), blend(hm.rom.at(a(k) + i), hm.rom.at(b + i), w(k)))
                    << "block " << k << " byte " << i;
    }
    // Most weights one apart blend every byte pair alike. Where a pair tells
    // block k's weight from the one below (byte 2k) or above (byte 2k + 1),
    // put that pair there.
    void place_weight_tells(uint32_t n, const std::function<uint32_t(uint32_t)>& a, uint32_t b,
                            const std::function<uint16_t(uint32_t)>& w) {
        // Block k owns bytes 2k and 2k + 1, so blocks that share a source do not overwrite each
        // other's pair; with 18 blocks the last pair is at 34 and 35, inside the 64 bytes. Call
        // this before the row runs, since the row has to read the changed ROM.
        for (uint32_t k = 0; k < n; k++)
            for (uint32_t j = 0; j < 2; j++) {
                // The neighbour wraps: one below weight 0 is 0xFFFF, which blends to all of b, so
                // a pair such as 0 and 1 already tells them apart.
                const uint16_t near = uint16_t(j == 0 ? w(k) - 1 : w(k) + 1);
                // x packs a candidate pair, a's byte above b's. If none of the 65,536 pairs
                // differs, the ROM bytes stay as they are.
                for (uint32_t x = 0, found = 0; x < 256 * 256 && !found; x++)
                    if (blend(uint8_t(x >> 8), uint8_t(x), w(k)) != blend(uint8_t(x >> 8), uint8_t(x), near)) {
                        hm.poke_rom8(a(k) + 2 * k + j, uint8_t(x >> 8));
                        hm.poke_rom8(b + 2 * k + j, uint8_t(x));
                        found = 1;
                    }
            }
    }
};

// One row and the result expected from it: block k mixes a, or a_odd when k is odd, with b by
// weight(k), and is queued at offset + 64 * k.
struct Banded {
    uint32_t row;
    uint32_t blocks, n;
    uint32_t a, a_odd, b;
    std::function<uint16_t(uint32_t)> weight;
    uint16_t offset;
    bool fn_auto;  // queued through the call sequence that saves registers below A7
    bool d7_long;  // D7 = 0x0000FFFF; else its low word, when not fn_auto
};

TEST_F(BgPalette, BandedBlendsQueueEachBlock) {
    const uint16_t weights[18] = {0xFF00, 0xEE00, 0xDD00, 0xCC00, 0xBB00, 0xAA00, 0x9900, 0x8800, 0x7700,
                                  0x6600, 0x5500, 0x4400, 0x3300, 0x2200, 0x1100, 0, 0, 0};
    // The first weight falls from 0xBA00 to 0x6000 over its 16 blocks and the second goes on from
    // 0x5A00 to 0. The third climbs by 0x800 and stays at 0x8000 for blocks 16 and 17. The last
    // gives both blocks of a pair the same weight and ends at 0x780 * 7 = 0x3480.
    const Banded cases[] = {
        {0x14A9C0, PAL_BLEND_A, 16, 0x0234C0, 0x0234C0, 0x16A290, [](uint32_t k) { return uint16_t(0xBA00 - 0x600 * k); }, 0x1C00, true, false},
        {0x14AD62, PAL_BLEND_C, 16, 0x0234C0, 0x0234C0, 0x16A290, [](uint32_t k) { return uint16_t(0x5A00 - 0x600 * k); }, 0x2000, false, true},
        {0x14C04E, PAL_BLEND_B, 18, 0x0232C0, 0x0232C0, 0x16A290, [](uint32_t k) { return uint16_t(k < 16 ? 0x800 * k : 0x8000); }, 0x1D00, true, false},
        {0x15CD38, PAL_BLEND_B, 18, 0x023B40, 0x023B40, 0x15D5A4, [&](uint32_t k) { return weights[k]; }, 0x1C00, true, false},
        {0x15E0DA, PAL_BLEND_A, 16, 0x023FC0, 0x023FC0, 0x16A290, [](uint32_t k) { return uint16_t(0x800 * k); }, 0x3C00, false, false},
        {0x14FD34, PAL_BLEND_A, 16, 0x150F3C, 0x150F7C, 0x150DBC, [](uint32_t k) { return uint16_t(0x780 * (k >> 1)); }, 0x3000, false, true},
    };
    for (const Banded& c : cases) {
        SCOPED_TRACE(hex(c.row));
        // Cleared for each case because the case before leaves 2 here, which would hide a row that
        // does not set it.
        hm.put16(PAL_QUEUE_PENDING, 0);
        native_regs_t in = entry_regs();
        // The marked high word tells the rows apart by what they leave in D7: a longword count
        // ends as 0x0000FFFF, a word count as 0x7777FFFF, and a row that saves its registers gives
        // 0x77771234 back.
        in.d[7] = 0x77771234;
        const auto a = [&](uint32_t k) { return k & 1 ? c.a_odd : c.a; };
        place_weight_tells(c.n, a, c.b, c.weight);
        const RowResult r = run_on_empty_queue(c.row, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        expect_blocks(c.blocks, c.n, a, c.b, c.weight);
        std::vector<Upload> want;
        for (uint32_t k = 0; k < c.n; k++) want.push_back({16, c.blocks + 64 * k, uint16_t(c.offset + 64 * k)});
        EXPECT_EQ(queued(), want);
        EXPECT_EQ(hm.ram16(PAL_QUEUE_PENDING), 2);
        native_regs_t out = returned_regs(stack, in);
        if (!c.fn_auto) out.d[7] = c.d7_long ? 0x0000FFFF : 0x7777FFFF;
        EXPECT_TRUE(same_regs(r.regs, out));
        // Stack writes are accepted down to 40 bytes below the entry stack pointer, room for ten
        // longwords.
        const uint32_t below = stack.entry_a7() - 40;
        EXPECT_TRUE(writes_only(r, {{c.blocks, c.blocks + 64 * c.n - 1}, {PAL_QUEUE, PAL_QUEUE + 8 * 32 - 1},
                                    {PAL_QUEUE_COUNT, PAL_QUEUE_PENDING + 1}, {below, stack.entry_a7() - 1}}));
    }
}

// A queue with room for two more uploads takes the first two blocks only.
TEST_F(BgPalette, FullQueueDropsTheLaterBlocks) {
    for (uint32_t row : {0x14C04Eu, 0x15E0DAu}) {
        SCOPED_TRACE(hex(row));
        // The queue holds 32 entries. Starting from 30, blocks 0 and 1 land in entries 30 and 31,
        // so the last entry has to name the block at + 64, and the count stops at 32.
        hm.put16(PAL_QUEUE_COUNT, 30);
        const RowResult r = call_row(row, stack, entry_regs());
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 32);
        EXPECT_EQ(hm.ram32(PAL_QUEUE + 8 * 31 + 2), (row == 0x14C04E ? PAL_BLEND_B : PAL_BLEND_A) + 64);
    }
}

TEST_F(BgPalette, FixedFadesRunTheirFadeAndSetD7) {
    // The four start weights lie 0x3C00 apart, which is eight pair steps of 0x780, so each one
    // continues where the previous one's 16 blocks end. The row that starts at 0xB400 finishes at
    // 0xB400 + 7 * 0x780 = 0xE880.
    struct Case {
        uint32_t row;
        uint32_t a, b, blocks;
        uint16_t start, offset;
        bool gradient;  // A and A + 64 into every block
    } cases[] = {
        {0x150156, 0x150F3C, 0x150DBC, PAL_BLEND_C, 0x3C00, 0x3400, false},
        {0x150578, 0x150F3C, 0x150DBC, PAL_BLEND_A, 0x7800, 0x3800, false},
        {0x15099A, 0x150F3C, 0x150DBC, PAL_BLEND_C, 0xB400, 0x3C00, false},
        {0x15458C, 0x0247C0, 0x155898, PAL_BLEND_A, 0, 0x3000, false},
        {0x1549AE, 0x0247C0, 0x155898, PAL_BLEND_C, 0x3C00, 0x3400, false},
        {0x154DD0, 0x0247C0, 0x155898, PAL_BLEND_A, 0x7800, 0x3800, false},
        {0x1551F2, 0x0247C0, 0x155898, PAL_BLEND_C, 0xB400, 0x3C00, false},
        {0x163D1A, 0x164B2A, 0, PAL_BLEND_B, 15, 0x3800, true},
        {0x16413C, 0x164BAA, 0, PAL_BLEND_B, 15, 0x3C00, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.row));
        const native_regs_t in = entry_regs();
        const RowResult r = run_on_empty_queue(c.row, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        // In a gradient, block 0 has weight 15 and is nearly all A + 64, while block 15 reaches 15
        // + 0xFFF0 = 0xFFFF and is exactly A. The other rows hold each weight for two blocks while
        // the source alternates between A and A + 64.
        if (c.gradient)
            expect_blocks(c.blocks, 16, [&](uint32_t) { return c.a + 64; }, c.a,
                          [](uint32_t k) { return uint16_t(15 + 0x1110 * k); });
        else
            expect_blocks(c.blocks, 16, [&](uint32_t k) { return c.a + 64 * (k & 1); }, c.b,
                          [&](uint32_t k) { return uint16_t(c.start + 0x780 * (k >> 1)); });
        std::vector<Upload> want;
        for (uint32_t k = 0; k < 16; k++) want.push_back({16, c.blocks + 64 * k, uint16_t(c.offset + 64 * k)});
        EXPECT_EQ(queued(), want);
        native_regs_t out = returned_regs(stack, in);
        // The low word of D7 ends at 0xFFFF and the high word has to come back unchanged.
        out.d[7] |= 0xFFFF;
        EXPECT_TRUE(same_regs(r.regs, out));
    }
}

TEST_F(BgPalette, CopiesQueueTheirColours) {
    // The bytes copied and the colours queued are separate figures: the first row copies 128
    // bytes, 32 colours of 4 bytes, but queues 25 colours.
    struct Case {
        uint32_t row, from, to, bytes;
        Upload upload;
    } cases[] = {
        {0x14C464, 0x14C4B6, PAL_BLEND_A, 128, {25, PAL_BLEND_A, 0xE00}},
        {0x151640, 0x14E19A, 0x40B42E, 64, {16, 0x40B42E, 0xB80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.row));
        const native_regs_t in = entry_regs();
        const RowResult r = run_on_empty_queue(c.row, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        for (uint32_t i = 0; i < c.bytes; i++) ASSERT_EQ(hm.ram8(c.to + i), rom_byte(c.from + i)) << i;
        EXPECT_EQ(queued(), std::vector<Upload>{c.upload});
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in)));
        EXPECT_TRUE(writes_only(r, {{c.to, c.to + c.bytes - 1}, {PAL_QUEUE, PAL_QUEUE + 7}, {PAL_QUEUE_COUNT, PAL_QUEUE_PENDING + 1}}));
    }
}

TEST_F(BgPalette, SkyCopyQueuesFromRomAndStartsFourRamps) {
    // With 13 places busy, three of the four ramps find a place, and with 16 none does. The
    // palette copies and the upload are expected in each case, as they do not depend on a free
    // ramp.
    for (uint32_t busy : {0u, 13u, 16u}) {
        SCOPED_TRACE(busy);
        for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, s < busy ? 1 : 0);
        hm.put16(PAL_QUEUE_COUNT, 0);
        native_regs_t in = entry_regs();
        const RowResult r = call_row(0x15F172, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        for (uint32_t i = 0; i < 128; i++) {
            ASSERT_EQ(hm.ram8(PAL_BLEND_A + i), rom_byte(0x025240 + i));
            ASSERT_EQ(hm.ram8(PAL_BLEND_A + 0x180 + i), rom_byte(0x15FA68 + i));
        }
        // The upload names the ROM address and not the copy made at PAL_BLEND_A.
        EXPECT_EQ(queued(), (std::vector<Upload>{{24, 0x025240, 0xF00}}));
        const uint16_t ramps[4][3] = {{27, 256, 0x1380}, {9, 256, 0x1700}, {10, 256, 0x1740}, {13, 128, 0x1310}};
        const uint32_t ends[4][2] = {{0x15F994, 0x0256C0}, {0x15FA00, 0x025A40}, {0x15FA40, 0x025A80}, {0x15FABC, 0x15FA78}};
        for (uint32_t i = 0; i < 4 && busy + i < 16; i++) {
            const uint32_t slot = PAL_RAMPS + 6 * (busy + i);
            EXPECT_EQ(hm.ram16(slot), ramps[i][0]) << i;
            EXPECT_EQ(hm.ram16(slot + 2), ramps[i][1]) << i;
            EXPECT_EQ(hm.ram16(slot + 4), ramps[i][2]) << i;
            // The last colour's red: from the first palette toward the second.
            const uint32_t last = ramps[i][0] - 1u;
            const int32_t from = hm.rom.at(ends[i][0] + 4 * last + 1) << 8, to = hm.rom.at(ends[i][1] + 4 * last + 1) << 8;
            // A ramp has 384 bytes of state, 12 for each of up to 32 colours: three current
            // channel words, then three step words. Red is the first channel, so its step is at +
            // 6.
            const uint32_t st = PAL_RAMP_COLOURS + 384 * (busy + i) + 12 * last;
            EXPECT_EQ(hm.ram16(st), uint16_t(from)) << i;
            // The step is the whole difference divided by the number of frames, cut toward zero:
            // from 0x1000 to 0x2000 in 256 frames it is 0x10.
            EXPECT_EQ(hm.ram16(st + 6), uint16_t((to - from) / ramps[i][1])) << i;
        }
        native_regs_t out = returned_regs(stack, in);
        // D0 reports the fourth claim alone. With 13 places busy that claim fails, so all ones
        // come back although three ramps were started.
        out.d[0] = busy + 3 < 16 ? PAL_RAMPS + 6 * (busy + 3) : 0xFFFFFFFF;
        EXPECT_TRUE(same_regs(r.regs, out));
    }
}

TEST_F(BgPalette, StopObjectStopsTheScrollAndRampsTowardTheZoneColours) {
    // The 232 lines start at entry offset / 2. Offset 0x30 covers entries 24 to 255, ending
    // exactly with the table, and the entries before 24 must keep their fill.
    for (uint16_t offset : {uint16_t(0), uint16_t(0x30)}) {
        SCOPED_TRACE(offset);
        hm.put16(RAM_LINE_OFFSET, offset);
        for (uint32_t i = 0; i < 256; i++) hm.put16(HW_LINE_SPRITE_PRIO + 2 * i, uint16_t(0x1100 + i));
        hm.put32(RAM_PF1_SCROLL_X, 0x12345678);
        hm.put32(RAM_PF1_SCROLL_Y, 0x9ABCDEF0);
        // For both x values the high word is cut down to a multiple of 512 and the low word is
        // cleared: 0xFFFF1235 becomes 0xFE000000 and 0x12345678 becomes 0x12000000. The y values
        // are expected to become 0 as a whole.
        hm.put32(RAM_PF1_POS_X, 0xFFFF1235);
        hm.put32(RAM_PF1_POS_Y, 0x00450000);
        // This value has to survive, as does RAM_PF2_VEL_X below; both catch a row that clears
        // more than it should.
        hm.put32(RAM_PF4_POS_Y, 0x11223344);
        hm.put32(RAM_SCROLL_VEL, 0x12345678);
        hm.put32(RAM_SCROLL_VEL_Y, 0x9ABCDEF0);
        hm.put32(RAM_PF2_VEL_X, 0x55667788);
        hm.put32(OBJ_POOL, 0x1671C4);
        for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
        native_regs_t in = entry_regs();
        in.a[0] = OBJ_POOL;
        const RowResult r = call_row(0x1671C4, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        for (uint32_t i = 0; i < 256; i++) {
            const bool in_range = i >= offset / 2u && i < offset / 2u + 232;
            ASSERT_EQ(hm.ram16(HW_LINE_SPRITE_PRIO + 2 * i), in_range ? 0xDDDD : 0x1100 + i) << i;
        }
        EXPECT_EQ(hm.ram32(RAM_PF1_SCROLL_X), 0x12000000u);
        EXPECT_EQ(hm.ram32(RAM_PF1_SCROLL_Y), 0u);
        EXPECT_EQ(hm.ram32(RAM_PF1_POS_X), 0xFE000000u);
        EXPECT_EQ(hm.ram32(RAM_PF1_POS_Y), 0u);
        EXPECT_EQ(hm.ram32(RAM_PF4_POS_Y), 0x11223344u);
        EXPECT_EQ(hm.ram32(RAM_SCROLL_VEL), 0u);
        EXPECT_EQ(hm.ram32(RAM_SCROLL_VEL_Y), 0u);
        EXPECT_EQ(hm.ram32(RAM_PF2_VEL_X), 0x55667788u);
        // The 192 bytes hold the targets of both ramps, 128 bytes for 32 colours and then 64 for
        // 16, which is why the second target, 0x16806E, lies 0x80 past the first.
        for (uint32_t i = 0; i < 192; i++) ASSERT_EQ(hm.ram8(0x40B42E + i), rom_byte(0x167FEE + i)) << i;
        // Two 128-frame ramps, each from its first palette toward its second.
        const struct {
            uint16_t count, offset;
            uint32_t from, to;
        } ramps[] = {{32, 0xF80, 0x023AC0, 0x167FEE}, {16, 0x1400, 0x023F40, 0x16806E}};
        for (uint32_t s = 0; s < 2; s++) {
            SCOPED_TRACE(s);
            EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 * s), ramps[s].count);
            EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 * s + 2), 128);
            EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 * s + 4), ramps[s].offset);
            const uint32_t last = ramps[s].count - 1u;
            for (uint32_t ch = 0; ch < 3; ch++) {
                // The first byte of a colour is skipped and the three channels follow it. Scaling
                // by 256 leaves eight bits for the fraction that the steps work in.
                const int32_t from = rom_byte(ramps[s].from + 4 * last + 1 + ch) << 8;
                const int32_t to = rom_byte(ramps[s].to + 4 * last + 1 + ch) << 8;
                const uint32_t st = PAL_RAMP_COLOURS + 384 * s + 12 * last;
                EXPECT_EQ(hm.ram16(st + 2 * ch), uint16_t(from)) << ch;
                EXPECT_EQ(hm.ram16(st + 6 + 2 * ch), uint16_t((to - from) / 128)) << ch;
            }
        }
        // The handler is replaced within the same call, so this state runs for one frame.
        EXPECT_EQ(hm.ram32(OBJ_POOL), 0x1672A8u);
        native_regs_t out = returned_regs(stack, in);
        out.d[0] = PAL_RAMPS + 6;
        EXPECT_TRUE(same_regs(r.regs, out));
    }
}

// Three 128-frame claims: steps of (difference >> 8) << 1 per channel.
TEST_F(BgPalette, RampClaimsOfOneHundredTwentyEightFrames) {
    // 14 busy places leave room for two of the three claims and 16 for none; the palette copies
    // are checked in each case.
    for (uint32_t busy : {0u, 14u, 16u}) {
        SCOPED_TRACE(busy);
        // Only the count word tells a free slot: the frames word beside it is not 0.
        for (uint32_t s = 0; s < 16; s++) {
            hm.put16(PAL_RAMPS + 6 * s, s < busy ? 1 : 0);
            hm.put16(PAL_RAMPS + 6 * s + 2, 0x0055);
        }
        native_regs_t in = entry_regs();
        const RowResult r = call_row(0x167A04, stack, in);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        for (uint32_t i = 0; i < 128; i++) {
            ASSERT_EQ(hm.ram8(0x40B42E + i), rom_byte(0x023AC0 + i));
            ASSERT_EQ(hm.ram8(0x40B52E + i), rom_byte(0x01BB80 + i));
            // The middle palette is 16 colours, 64 bytes long, so it is compared over half of the
            // loop. It starts at 0x40B4AE, right after the 128 bytes of the first.
            if (i < 64) {
                ASSERT_EQ(hm.ram8(0x40B4AE + i), rom_byte(0x023F40 + i));
            }
        }
        struct Claim {
            uint32_t from, to;
            uint16_t offset, count;
        } claims[] = {{0x167F2E, 0x023AC0, 0xF80, 32}, {0x167FAE, 0x023F40, 0x1400, 16}, {0x1680AE, 0x01BB80, 0x7680, 32}};
        for (uint32_t n = 0; n < 3 && busy + n < 16; n++) {
            const uint32_t s = busy + n;
            const Claim& c = claims[n];
            EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 * s), c.count);
            EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 * s + 2), 128);
            EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 * s + 4), c.offset);
            for (uint32_t i = 0; i < c.count; i++)
                for (uint32_t ch = 0; ch < 3; ch++) {
                    const int32_t from = hm.rom[c.from + 4 * i + 1 + ch] << 8, to = hm.rom[c.to + 4 * i + 1 + ch] << 8;
                    const uint32_t state = PAL_RAMP_COLOURS + 384 * s + 12 * i;
                    ASSERT_EQ(hm.ram16(state + 2 * ch), uint16_t(from));
                    // A channel difference d, scaled by 256 and spread over 128 frames, is a step
                    // of exactly 2 * d, so nothing is lost to rounding: from 0x10 to 0x30 the step
                    // is 0x40, and 128 of them add 0x2000.
                    ASSERT_EQ(int16_t(hm.ram16(state + 6 + 2 * ch)), int16_t(((to - from) >> 8) * 2)) << i << " " << ch;
                }
        }
        native_regs_t out = returned_regs(stack, in);
        // D0 follows the third claim, so with 14 places busy it is all ones even though two ramps
        // were set up.
        out.d[0] = busy + 2 < 16 ? PAL_RAMPS + 6 * (busy + 2) : 0xFFFFFFFF;
        EXPECT_TRUE(same_regs(r.regs, out));
    }
}

}  // namespace

// End-of-life chains, the trail-buffer allocator and the frame-set selector
// through their rows, with the register results their callers rely on.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/core/collision.h"
#include "game/core/obj_pool.h"
#include "game/objects/fn_0CEEF0.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// The fixture frees the whole pool and hands each row the same record, group 7 slot 12. It does
// not place the record itself, so a test must call put_obj before it runs a row.
class EndOfLife : public GameTest {
protected:
    const uint32_t obj = obj_addr(7, 12);
    EndOfLife() { pool_all_free(hm); }

    // The registers come in by value and A0 is overwritten with the record, so a caller sets only
    // the others. The return check runs for a completed row alone; a declined one goes back to the
    // test, whose own ASSERT on done() reports it.
    RowResult call(uint32_t row, native_regs_t regs = entry_regs()) {
        regs.a[0] = obj;
        const StackCall stack;
        RowResult r = call_row(row, stack, regs);
        if (r.done()) { EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(row); }
        return r;
    }
};

TEST_F(EndOfLife, EachChainFreesTheRecordOnItsThirdFrameAndKeepsTheRegisters) {
    struct Chain {
        uint32_t states[3];
    };
    for (const Chain& k : {Chain{{0x0CEEF0, 0x0CEEF8, 0x0CEF00}}, Chain{{COLL_STATE_DYING_OFF_VORTEX, 0x0CEF4C, 0x0CEF54}}}) {
        SCOPED_TRACE(hex(k.states[0]));
        put_obj(hm, 7, 12, GameObj().handler(k.states[0]).hp(0x1234).frame(0x5678));
        for (int f = 0; f < 3; f++) {
            native_regs_t regs = entry_regs();
            regs.a[0] = obj;
            const StackCall stack;
            // The row to call is read from the record's first longword each frame, so the chain
            // runs through whatever state the previous call stored there, as long as the check on
            // k.states[f + 1] holds.
            const RowResult r = call_row(hm.ram32(obj), stack, regs);
            ASSERT_TRUE(r.done());
            EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, regs)));
            if (f < 2) {
                EXPECT_EQ(hm.ram32(obj), k.states[f + 1]);
                EXPECT_TRUE(writes_only(r, {{obj, obj + 3}}));
                EXPECT_FALSE(obj_is_free(hm, 7, 12));
            } else {
                EXPECT_TRUE(obj_is_free(hm, 7, 12));
                // The free bits take one longword per group, so group 7 owns bytes 28 to 31 (4 x
                // 7). The last frame may write there and nowhere else, not even in the record.
                EXPECT_TRUE(writes_only(r, {{tq_test::OBJ_FREE_BITS + 28, tq_test::OBJ_FREE_BITS + 31}}));
                EXPECT_EQ(GameObj::at(hm, obj).hp(), 0x1234) << "the record keeps its contents";
            }
        }
    }
}

// Buffer addresses and numbers that name the slot-bits value they are read by.
constexpr uint32_t buffer_of(uint32_t v) { return 0x40E000 + 0x200 * (v % 8) + (v >= 8 ? 0x1000 : 0); }
// The high byte is 3 for each v, so a word store into the descriptor's number byte would show. For
// v = 15 this gives 0x0300 + 75 % 11 = 0x0309.
constexpr uint16_t number_of(uint32_t v) { return uint16_t(0x0300 + (v * 5) % 11); }

TEST_F(EndOfLife, TheAllocatorTakesTheBufferItsTablesNameForTheWholeBitsValue) {
    rom_longs(hm, ROM_TRAIL_BUFFERS, 16, buffer_of);
    rom_words(hm, ROM_TRAIL_NUMBERS, 16, number_of);
    const uint32_t desc = 0x40D000;
    for (uint8_t v : {0, 5, 14, 15}) {
        SCOPED_TRACE(int(v));
        put_obj(hm, 7, 12, GameObj().param(desc));
        hm.put8(RAM_SLOT_BITS, v);
        hm.put32(desc, 0xAAAAAAAA);
        hm.put32(desc + 4, 0xBBBBBBBB);
        const uint32_t b = buffer_of(v);
        // The fill runs one longword past the 512 bytes on either side, so a clear that starts
        // early or ends late changes a guard value.
        for (uint32_t a = b - 4; a < b + 516; a += 4) hm.put32(a, 0x11111111);
        const RowResult r = call(0x0CEF62);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[0], 0x0000FFFFu);
        EXPECT_EQ(r.regs.d[1], 0xFFFFFFFFu);
        EXPECT_EQ(r.regs.a[1], b);
        EXPECT_EQ(r.regs.a[0], obj);
        EXPECT_EQ(hm.ram16(desc), 0);
        EXPECT_EQ(hm.ram8(desc + 2), uint8_t(number_of(v)));
        EXPECT_EQ(hm.ram8(desc + 3), 0xAA) << "not written";
        EXPECT_EQ(hm.ram32(desc + 4), b);
        // Only the number's low three bits pick the slot bit. For v = 5 the number is 0x0303, so
        // bit 3 joins 5 and gives 13; for v = 15 it is 0x0309, and bit 1 is already set.
        EXPECT_EQ(hm.ram8(RAM_SLOT_BITS), uint8_t(v | 1 << (number_of(v) & 7)));
        for (uint32_t a = b; a < b + 512; a += 4) ASSERT_EQ(hm.ram32(a), 0xFFFFFFFFu) << hex(a);
        EXPECT_EQ(hm.ram32(b - 4), 0x11111111u);
        EXPECT_EQ(hm.ram32(b + 512), 0x11111111u);
        EXPECT_TRUE(writes_only(r, {{desc, desc + 7}, {RAM_SLOT_BITS, RAM_SLOT_BITS}, {b, b + 511}}));
    }
}

TEST_F(EndOfLife, TheFrameSetEntryIsFoundBySignedOffsetFromTheBase) {
    // Offsets by direction index: index 3 reaches 20 bytes before the base.
    const int16_t offsets[] = {0, 10, 30, -20};
    for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(ROM_FRAME_SET_DIR_OFFS + 2 * i, uint16_t(offsets[i]));
    // Index 0xFFFF must be taken as a signed word to reach this entry, two bytes before the table.
    hm.poke_rom16(ROM_FRAME_SET_DIR_OFFS - 2, 40);  // index -1
    const uint32_t base = 0x190100;
    // Entries are 10 bytes long and each carries its own offset, so a wrong pick names itself: the
    // one at -20 holds 0x5AEC, 0x00180FEC and 0x00190FEC.
    for (int32_t d = -20; d <= 40; d += 10) {
        const uint32_t e = base + uint32_t(d);
        hm.poke_rom16(e, uint16_t(0x5A00 + (d & 0xFF)));
        hm.poke_rom32(e + 2, 0x00180000 + uint32_t(d & 0xFFF));
        hm.poke_rom32(e + 6, 0x00190000 + uint32_t(d & 0xFFF));
    }
    struct Case {
        uint16_t index;
        int32_t offset;
    };
    for (const Case& k : {Case{0, 0}, Case{2, 30}, Case{3, -20}, Case{0xFFFF, 40}}) {
        SCOPED_TRACE(k.index);
        put_obj(hm, 7, 12, GameObj().flip(0x77).frame(1).fire_point(2));
        native_regs_t regs = entry_regs();
        // The upper half is junk that must not disturb the index and must survive: for offset -20,
        // D0 comes back as 0xABCD5AEC.
        regs.d[0] = 0xABCD0000u | k.index;
        regs.a[1] = base;
        const RowResult r = call(0x0CFD66, regs);
        ASSERT_TRUE(r.done());
        const uint32_t e = base + uint32_t(k.offset);
        const GameObj o = GameObj::at(hm, obj);
        EXPECT_EQ(o.flip(), uint8_t(k.offset));
        EXPECT_EQ(o.frame(), 0x00180000 + uint32_t(k.offset & 0xFFF));
        EXPECT_EQ(o.fire_point(), 0x00190000 + uint32_t(k.offset & 0xFFF));
        EXPECT_EQ(r.regs.d[0], 0xABCD5A00u | uint8_t(k.offset));
        // A1 is left on the entry's second longword, not past the end of the entry.
        EXPECT_EQ(r.regs.a[1], e + 6);
        EXPECT_EQ(r.regs.d[1], regs.d[1]);
        EXPECT_TRUE(writes_only(r, {{obj + 16, obj + 19}, {obj + 28, obj + 28}, {obj + 104, obj + 107}}));
    }
}

}  // namespace

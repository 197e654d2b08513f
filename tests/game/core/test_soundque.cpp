// The serial sound queue: the line's frames, storing and sending bytes, the
// decimal and BCD conversions, every message builder, the two flushes and
// the line's start-up.
#include "game/core/soundque.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;
using Bytes = std::vector<uint8_t>;

constexpr AddrRange QUEUE_RAM{RAM_SNDQ, 0x4000FF};  // bytes, indices and digit buffer

class SoundQueue : public GameTest {
protected:
    void set_queue(uint16_t head, uint16_t tail) {
        hm.put16(RAM_SNDQ_HEAD, head);
        hm.put16(RAM_SNDQ_TAIL, tail);
    }
    uint16_t head() const { return hm.ram16(RAM_SNDQ_HEAD); }
    uint16_t tail() const { return hm.ram16(RAM_SNDQ_TAIL); }
    // n queue bytes from index i on, wrapping after 127.
    Bytes queued(uint32_t i, uint32_t n) const {
        Bytes out;
        for (uint32_t k = 0; k < n; k++) out.push_back(hm.ram8(RAM_SNDQ + (i + k) % 128));
        return out;
    }
    Bytes digits(uint32_t at, uint32_t n) const {
        Bytes out;
        for (uint32_t k = 0; k < n; k++) out.push_back(hm.ram8(at + k));
        return out;
    }

    // Registers a routine leaves when its last step was a store.
    static native_regs_t after_store(const StackCall& s, uint32_t d0) {
        native_regs_t r = returned_regs(s);
        r.d[0] = d0;
        r.a[0] = RAM_SNDQ;
        return r;
    }
    // Registers after a flush that sent at least one byte.
    static native_regs_t after_flush(const StackCall& s) {
        native_regs_t r = returned_regs(s);
        r.d[0] = 0;
        r.d[1] |= 0xFFFF;
        r.a[0] = RAM_SND_SERIAL;
        r.a[1] = HW_IO_PORT13;
        return r;
    }
};

// The byte 0x41 as frame 0x282: bits 0,1,0,0,0,0,0,1,0,1, three port writes each.
TEST_F(SoundQueue, Row000910SendsTheLowTenBitsOfItsWord) {
    hm.put8(RAM_SND_SERIAL, 0xF0);
    StackCall s;
    s.word(0xFE82);
    const RowResult r = call_row(0x000910, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_EQ(r.serial_bits, (Bytes{0, 1, 0, 0, 0, 0, 0, 1, 0, 1}));
    EXPECT_EQ(r.serial, Bytes{0x41});
    const Bytes port = r.mmio_at(HW_IO_PORT13);
    ASSERT_EQ(port.size(), 30u);
    EXPECT_EQ(r.mmio.size(), 30u);
    EXPECT_EQ(Bytes(port.begin(), port.begin() + 9), (Bytes{0xF0, 0xF0, 0xF2, 0xF3, 0xF1, 0xF3, 0xF2, 0xF0, 0xF2}))
        << "data with the clock as it was, clock low, clock high; the other port bits kept";
    EXPECT_EQ(port.back(), 0xF3);
    EXPECT_EQ(hm.ram8(RAM_SND_SERIAL), 0xF3) << "the shadow holds the last bit's final state";
    EXPECT_TRUE(writes_only(r, {{RAM_SND_SERIAL, RAM_SND_SERIAL}}));

    native_regs_t want = returned_regs(s);
    want.d[0] = (want.d[0] & 0xFFFF0000) | 0x3F;  // 0xFE82 >> 10
    want.d[1] |= 0xFFFF;
    want.a[0] = RAM_SND_SERIAL;
    want.a[1] = HW_IO_PORT13;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(SoundQueue, Row000C8AStoresOneByteEvenIntoAFullQueue) {
    struct Case {
        uint16_t head, tail;
        uint16_t head_after;
        uint32_t d0;
    };
    const Case cases[] = {
        {0, 0, 1, 1},
        {126, 0, 127, 1},
        {127, 5, 0, 1},      // wraps to 0
        {127, 0, 127, 0},    // full: written, not queued
        {5, 6, 5, 0},        // full in the middle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("head " + std::to_string(c.head) + " tail " + std::to_string(c.tail));
        set_queue(c.head, c.tail);
        StackCall s;
        s.byte(0x5A);
        const RowResult r = call_row(0x000C8A, s);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        EXPECT_TRUE(same_regs(r.regs, after_store(s, c.d0)));
        EXPECT_EQ(hm.ram8(RAM_SNDQ + c.head), 0x5A);
        EXPECT_EQ(head(), c.head_after);
        EXPECT_EQ(tail(), c.tail);
        EXPECT_TRUE(writes_only(r, {{RAM_SNDQ + c.head, RAM_SNDQ + c.head}, {RAM_SNDQ_HEAD, RAM_SNDQ_HEAD + 1}}));
        EXPECT_TRUE(r.mmio.empty());
        hm.put8(RAM_SNDQ + c.head, 0);
    }
}

TEST_F(SoundQueue, Row000BF6SendsOneByteAFrameAndNothingWhenEmpty) {
    set_queue(5, 5);
    const StackCall s;
    const RowResult empty = call_row(0x000BF6, s);
    ASSERT_TRUE(returned_to_caller(hm, empty, s));
    EXPECT_TRUE(empty.ram.empty());
    EXPECT_TRUE(empty.mmio.empty());
    native_regs_t want = returned_regs(s);
    EXPECT_TRUE(same_regs(empty.regs, want)) << "the row keeps every register";

    set_queue(2, 127);
    hm.put8(RAM_SNDQ + 127, 0xC3);
    hm.put8(RAM_SNDQ + 0, 0x17);
    const RowResult sent = call_row(0x000BF6, s);
    ASSERT_TRUE(returned_to_caller(hm, sent, s));
    EXPECT_TRUE(same_regs(sent.regs, want));
    EXPECT_EQ(sent.serial, Bytes{0xC3});
    EXPECT_EQ(sent.mmio.size(), 30u);
    EXPECT_EQ(tail(), 0) << "wraps after 127";
    EXPECT_EQ(call_row(0x000BF6, s).serial, Bytes{0x17});
    EXPECT_EQ(tail(), 1);
}

TEST_F(SoundQueue, AFullQueueTakesOneFramePerByte) {
    set_queue(3, 4);  // 127 bytes from index 4 on
    for (uint32_t i = 0; i < 128; i++) hm.put8(RAM_SNDQ + i, uint8_t(i * 3));
    uint32_t frames = 0;
    const RowResult r = capture([&] {
        while (Sound_PushCmd(&ctx) == 1) frames++;
    });
    EXPECT_EQ(frames, 127u);
    EXPECT_EQ(r.serial, queued(4, 127));
    EXPECT_EQ(tail(), 3);
}

TEST_F(SoundQueue, Row000CB4WritesDecimalDigitsPaddedOnTheLeft) {
    struct Case {
        uint32_t v;
        uint8_t pad;
        uint16_t width;
        const char* text;  // then a 0 byte
    };
    const Case cases[] = {
        {0, '0', 3, "000"},
        {12345678, '0', 10, "0012345678"},
        {7, '0', 0, "7"},
        {42, ' ', 5, "   42"},
        {99999999, '0', 2, "99999999"},
        {100000000, '0', 0, ":0000000"},          // 10000 as the first entry
        {655359999, '0', 0, "q5359999"},          // the last value divided by 10000
        {655360000, '0', 0, ":000"},              // from here the halves: 0 and 10000
        {0xFFFFFFFF, '0', 9, "0q535q535"},
        {0xFFFF8000, '0', 0, "0768q535"},         // a negative word widened: 32768 (32 OR 0x30 is "0"), 65535
    };
    constexpr uint32_t BUF = 0x401000;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + " width " + std::to_string(c.width));
        for (uint32_t i = 0; i < 16; i++) hm.put8(BUF + i, 0xAA);
        StackCall s;
        s.dword(c.v).dword(BUF).word(c.pad).word(c.width);
        const RowResult r = call_row(0x000CB4, s);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        native_regs_t want = returned_regs(s);
        EXPECT_TRUE(same_regs(r.regs, want)) << "every register restored";
        const std::string text = c.text;
        Bytes expected(text.begin(), text.end());
        expected.push_back(0);
        expected.push_back(0xAA);
        EXPECT_EQ(digits(BUF, uint32_t(expected.size())), expected);
        EXPECT_TRUE(writes_only(r, {{BUF, BUF + uint32_t(text.size())}}));
    }
    // The digit count at each power of ten, both sides: unpadded, the text
    // is exactly the value's digits.
    for (uint32_t p = 10; p <= 10000000; p *= 10) {
        for (const uint32_t v : {p - 1, p}) {
            SCOPED_TRACE(v);
            StackCall s;
            s.dword(v).dword(BUF).word('*').word(0);
            ASSERT_TRUE(returned_to_caller(hm, call_row(0x000CB4, s), s));
            const std::string text = std::to_string(v);
            Bytes expected(text.begin(), text.end());
            expected.push_back(0);
            EXPECT_EQ(digits(BUF, uint32_t(expected.size())), expected);
        }
    }
}

// A width the native form does not take on is left to the interpreter.
TEST_F(SoundQueue, Row000CB4DeclinesAWidthBeyondItsCap) {
    StackCall s;
    s.dword(5).dword(0x401000).word('0').word(256);
    EXPECT_TRUE(declined_clean(call_row(0x000CB4, s)));
    StackCall negative;
    negative.dword(5).dword(0x401000).word('0').word(0xFFFF);
    EXPECT_TRUE(declined_clean(call_row(0x000CB4, negative)));
}

TEST_F(SoundQueue, Row000C30QueuesTheLeading2kDigitsAsPackedBcd) {
    struct Case {
        uint32_t v;
        uint16_t k;
        Bytes bytes;
    };
    const Case cases[] = {
        {1234, 2, {0x12, 0x34}},
        {7, 2, {0x00, 0x07}},
        {123, 1, {0x12}},
        {12345678, 2, {0x12, 0x34}},
        {12345, 5, {0x00, 0x00, 0x01, 0x23, 0x45}},
        {987654321, 5, {0x00, 0xA8, 0x01, 0xF0, 0x70}},  // halves 26801 and 15070, entries above 9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + ", " + std::to_string(c.k));
        set_queue(20, 0);
        StackCall s;
        s.dword(c.v).word(c.k);
        const RowResult r = call_row(0x000C30, s);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        EXPECT_TRUE(same_regs(r.regs, after_store(s, 1)));
        EXPECT_EQ(queued(20, c.k), c.bytes);
        EXPECT_EQ(head(), 20 + c.k);
        EXPECT_TRUE(writes_only(r, {QUEUE_RAM}));
        EXPECT_TRUE(r.mmio.empty());
    }
    StackCall wide;
    wide.dword(1).word(128);
    EXPECT_TRUE(declined_clean(call_row(0x000C30, wide)));
}

TEST_F(SoundQueue, EachBuilderQueuesItsMessage) {
    constexpr uint32_t TEXT = 0x401200;
    constexpr uint32_t TABLE = 0x012340;  // the three words may come from ROM
    hm.put_bytes(TEXT, {'A', 'B', 0, 'C', 'D'});
    // Codes from 0x80 up are unsigned, and an eleventh character is never read.
    constexpr uint32_t LONG_TEXT = 0x401240;
    hm.put_bytes(LONG_TEXT, {0xC8, 0x80, 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'A', 0});
    hm.poke_rom16(TABLE, 5);
    hm.poke_rom16(TABLE + 2, 40000);  // unsigned: 40000, not a negative number
    hm.poke_rom16(TABLE + 4, 300);
    struct Case {
        uint32_t row;
        StackCall stack;
        Bytes bytes;
    };
    const Case cases[] = {
        {0x000944, StackCall{}.byte(1).word(1234), {0xA1, 0x12, 0x34, 0xFF}},
        {0x000978, StackCall{}.byte(2).word(0xFFFF), {0xAA, 0x15, 0x35, 0xFF}},  // -1 widened takes the halves
        {0x0009AC, StackCall{}.byte(6).word(99), {0xB6, 0x00, 0x99, 0xFF}},  // x leaves the command's bit 0 clear
        {0x0009E0, StackCall{}.byte(4).dword(12345).word(42), {0xBC, 0x00, 0x00, 0x01, 0x23, 0x45, 0x00, 0x42, 0xFF}},
        // The long's quotient 30541 gives a first entry of 30; the word -2 widened takes the halves 65534, 65535.
        {0x0009E0, StackCall{}.byte(3).dword(0x12345678).word(0xFFFE),
         {0xBB, 0x00, 0xE5, 0x41, 0x98, 0x96, 0x15, 0x34, 0xFF}},
        {0x000A22, StackCall{}.byte(5), {0xC5, 0xFF}},
        {0x000A44, StackCall{}.byte(6).dword(TABLE).word(77), {0xCE, 0x05, 0x40, 0x30, 0x00, 0x00, 0x00, 0x77, 0xFF}},
        // Unlike the table's words, the last word is widened with its sign: 0x8000 takes the halves 32768, 65535.
        {0x000A44, StackCall{}.byte(7).dword(TABLE).word(0x8000),
         {0xCF, 0x05, 0x40, 0x30, 0x00, 0x00, 0x07, 0x68, 0xFF}},
        {0x000AC6, StackCall{}.byte(1).dword(TEXT),
         {0xD1, 0x65, 0x66, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0xFF}},
        {0x000AC6, StackCall{}.byte(2).dword(LONG_TEXT),
         {0xD2, 0x20, 0x12, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0xFF}},
        {0x000B76, StackCall{}, {0xE4, 0xFF}},
        {0x000B8C, StackCall{}, {0xE5, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.row));
        set_queue(100, 99);  // free up to index 98, across the wrap
        const RowResult r = call_row(c.row, c.stack);
        ASSERT_TRUE(returned_to_caller(hm, r, c.stack));
        EXPECT_TRUE(same_regs(r.regs, after_store(c.stack, 1)));
        EXPECT_EQ(queued(100, uint32_t(c.bytes.size())), c.bytes);
        EXPECT_EQ(head(), (100 + c.bytes.size()) % 128);
        EXPECT_EQ(tail(), 99);
        EXPECT_TRUE(writes_only(r, {QUEUE_RAM}));
        EXPECT_TRUE(r.mmio.empty()) << "builders only queue";
    }
}

// Builders do not look at D0: with two free slots the message keeps its
// first two bytes, and the rest land in the slot after them, unqueued.
TEST_F(SoundQueue, ABuilderOnANearlyFullQueueLosesItsTail) {
    set_queue(5, 8);
    StackCall s;
    s.byte(1).word(1234);
    const RowResult r = call_row(0x000944, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_TRUE(same_regs(r.regs, after_store(s, 0)));
    EXPECT_EQ(queued(5, 3), (Bytes{0xA1, 0x12, 0xFF}));
    EXPECT_EQ(head(), 7);
}

TEST_F(SoundQueue, TheFlushingBuildersSendEverythingQueued) {
    struct Case {
        uint32_t row;
        StackCall stack;
        Bytes message;
    };
    const Case cases[] = {
        {0x000B30, StackCall{}, {0xE1, 0xFF}},
        {0x000B4E, StackCall{}.byte(0x33), {0xE2, 0x33, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.row));
        set_queue(1, 126);  // 0x61, 0x62, 0x63 waiting across the wrap
        hm.put8(RAM_SNDQ + 126, 0x61);
        hm.put8(RAM_SNDQ + 127, 0x62);
        hm.put8(RAM_SNDQ + 0, 0x63);
        const RowResult r = call_row(c.row, c.stack);
        ASSERT_TRUE(returned_to_caller(hm, r, c.stack));
        Bytes want = {0x61, 0x62, 0x63};
        want.insert(want.end(), c.message.begin(), c.message.end());
        EXPECT_EQ(r.serial, want);
        EXPECT_EQ(r.serial_framing_errors, 0u);
        EXPECT_EQ(r.mmio.size(), 30 * want.size());
        EXPECT_EQ(tail(), head());
        EXPECT_EQ(head(), 1 + c.message.size());
        EXPECT_TRUE(same_regs(r.regs, after_flush(c.stack)));
        EXPECT_TRUE(writes_only(r, {QUEUE_RAM, {RAM_SND_SERIAL, RAM_SND_SERIAL}}));
    }
}

// The 68k flush never ends when an index lies outside the queue: the row
// declines before its first port write.
TEST_F(SoundQueue, AFlushWithAnIndexOutsideTheQueueDeclines) {
    const std::pair<uint16_t, uint16_t> indices[] = {{200, 5}, {5, 130}, {0xFFFF, 0}};
    for (const auto& [h, t] : indices) {
        SCOPED_TRACE("head " + std::to_string(h) + " tail " + std::to_string(t));
        set_queue(h, t);
        EXPECT_TRUE(declined_clean(call_row(0x000B30, StackCall{})));
        EXPECT_TRUE(declined_clean(call_row(0x000B4E, StackCall{}.byte(1))));
    }
}

TEST_F(SoundQueue, LineStartUpSendsIdleBitsAndQueuesTheRegionOnce) {
    hm.poke_rom16(ROM_REGION_WORD, 0x0003);
    set_queue(40, 17);
    hm.put8(RAM_SND_SERIAL, 0x10);
    native_regs_t regs = entry_regs();
    int result = 1;
    const RowResult first = capture([&] { result = sound_init_000BA2(&ctx, &regs); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(first.serial_bits, (Bytes{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(first.serial, Bytes{0xFF}) << "ten idle bits, then the byte 0xFF";
    EXPECT_EQ(first.mmio_at(HW_IO_PORT13).front(), 0x13) << "the shadow's data and clock bits set first";
    EXPECT_EQ(queued(0, 3), (Bytes{0xE0, 0x03, 0xFF}));
    EXPECT_EQ(head(), 3);
    EXPECT_EQ(tail(), 0);
    EXPECT_EQ(regs.d[0], 1u);
    EXPECT_EQ(regs.d[1] & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(regs.a[0], RAM_SNDQ);
    EXPECT_EQ(regs.a[1], HW_IO_PORT13);

    // The boot runs it twice; the second run resets the indices first.
    EXPECT_EQ(sound_init_000BA2(&ctx, &regs), 0);
    EXPECT_EQ(queued(0, 3), (Bytes{0xE0, 0x03, 0xFF}));
    EXPECT_EQ(head(), 3);
    EXPECT_EQ(tail(), 0);
}

TEST_F(SoundQueue, LineStartUpLeavesARegionWordWithItsTopBitToTheInterpreter) {
    hm.poke_rom16(ROM_REGION_WORD, 0x8001);
    native_regs_t regs = entry_regs();
    int result = 0;
    const RowResult r = capture([&] { result = sound_init_000BA2(&ctx, &regs); });
    EXPECT_LT(result, 0);
    EXPECT_TRUE(r.ram.empty());
    EXPECT_TRUE(r.mmio.empty());
}

}  // namespace

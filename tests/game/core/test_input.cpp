// Input channels: packing the port image, the edge bytes of the poll, the
// 68k poll routine reading the board's ports, and the hold counters.
#include <array>

#include "game/core/input.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;

using Image = std::array<uint8_t, IO_PORT_BYTES>;
using Channels = std::array<uint8_t, INPUT_CHANNELS>;

Channels pack(const Image& io) {
    Channels out{};
    IO_PollPack(io.data(), out.data());
    return out;
}

// Where each port bit lands: image byte, bit, channel, channel bit.
struct Route {
    uint32_t byte, bit, channel, channel_bit;
};
constexpr Route ROUTES[] = {
    {0x00, 0, 0, 0}, {0x00, 1, 0, 1}, {0x00, 2, 0, 2}, {0x00, 3, 0, 3}, {0x01, 1, 0, 4},
    {0x02, 0, 1, 0}, {0x02, 1, 1, 1}, {0x02, 2, 1, 2}, {0x02, 3, 1, 3},
    {0x01, 4, 1, 4}, {0x01, 5, 1, 5}, {0x01, 6, 1, 6}, {0x01, 7, 1, 7},
    {0x07, 0, 2, 0}, {0x07, 1, 2, 1}, {0x07, 2, 2, 2}, {0x07, 3, 2, 3},
    {0x03, 0, 2, 4}, {0x03, 1, 2, 5}, {0x03, 2, 2, 6}, {0x02, 4, 2, 7},
    {0x07, 4, 3, 0}, {0x07, 5, 3, 1}, {0x07, 6, 3, 2}, {0x07, 7, 3, 3},
    {0x03, 4, 3, 4}, {0x03, 5, 3, 5}, {0x03, 6, 3, 6}, {0x02, 5, 3, 7},
    {0x17, 0, 4, 0}, {0x17, 1, 4, 1}, {0x17, 2, 4, 2}, {0x17, 3, 4, 3},
    {0x12, 0, 4, 4}, {0x12, 1, 4, 5}, {0x12, 2, 4, 6}, {0x02, 6, 4, 7},
    {0x17, 4, 5, 0}, {0x17, 5, 5, 1}, {0x17, 6, 5, 2}, {0x17, 7, 5, 3},
    {0x12, 4, 5, 4}, {0x12, 5, 5, 5}, {0x12, 6, 5, 6}, {0x02, 7, 5, 7},
};

// Every port bit pressed alone: exactly its channel bit goes to 0, and the
// bits that feed no channel change nothing. Channel 0 bits 5-7 read 0 throughout.
TEST(InputPack, EachPortBitReachesOnlyItsChannelBit) {
    Image idle;
    idle.fill(0xFF);
    const Channels released = {0x1F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(pack(idle), released);
    for (uint32_t byte = 0; byte < IO_PORT_BYTES; byte++) {
        for (uint32_t bit = 0; bit < 8; bit++) {
            SCOPED_TRACE("port byte " + hex(byte) + " bit " + std::to_string(bit));
            Image io = idle;
            io[byte] = uint8_t(~(1u << bit));
            Channels want = released;
            for (const Route& r : ROUTES)
                if (r.byte == byte && r.bit == bit) want[r.channel] = uint8_t(want[r.channel] & ~(1u << r.channel_bit));
            EXPECT_EQ(pack(io), want);
        }
    }
    Image pressed{};
    EXPECT_EQ(pack(pressed), (Channels{}));
}

class InputPoll : public GameTest {
protected:
    uint8_t channel(uint32_t k, uint32_t field) const { return hm.ram8(input_channel_addr(k) + field); }
};

// Player 1's first button (port byte 3 bit 0) across four frames from the boot:
// up, down, held, up.
TEST_F(InputPoll, EdgesOfAButtonFromTheBootOn) {
    struct Frame {
        uint8_t port3;
        uint8_t current, pressed, previous, released;  // bit 4 of channel 2
    };
    const Frame frames[] = {
        {0xFF, 1, 1, 0, 0},  // first poll: previous is cleared RAM, so an input not held shows a released edge
        {0xFE, 0, 0, 1, 1},  // goes down: pressed edge
        {0xFE, 0, 1, 0, 1},  // held: no edge
        {0xFF, 1, 1, 0, 0},  // comes up: released edge
    };
    Image io;
    io.fill(0xFF);
    for (const Frame& f : frames) {
        SCOPED_TRACE("port byte 3 = " + hex(f.port3));
        io[3] = f.port3;
        const RowResult r = capture([&] { IO_PollInputs(&ctx, io.data()); });
        EXPECT_TRUE(writes_only(r, {{RAM_INPUT, RAM_INPUT + 4 * INPUT_CHANNELS - 1}}));
        EXPECT_TRUE(r.mmio.empty());
        auto bit4 = [&](uint32_t field) { return (channel(2, field) >> 4) & 1; };
        EXPECT_EQ(bit4(INPUT_CURRENT), f.current);
        EXPECT_EQ(bit4(INPUT_PRESSED), f.pressed);
        EXPECT_EQ(bit4(INPUT_PREVIOUS), f.previous);
        EXPECT_EQ(bit4(INPUT_RELEASED), f.released);
    }
}

TEST_F(InputPoll, EveryChannelKeepsItsOwnPreviousByte) {
    Image io;
    io.fill(0xFF);
    for (uint32_t k = 0; k < INPUT_CHANNELS; k++) hm.put8(input_channel_addr(k) + INPUT_CURRENT, uint8_t(0x10 + k));
    capture([&] { IO_PollInputs(&ctx, io.data()); });
    for (uint32_t k = 0; k < INPUT_CHANNELS; k++) {
        SCOPED_TRACE("channel " + std::to_string(k));
        const uint8_t prev = uint8_t(0x10 + k), cur = k == 0 ? 0x1F : 0xFF;
        EXPECT_EQ(channel(k, INPUT_PREVIOUS), prev);
        EXPECT_EQ(channel(k, INPUT_CURRENT), cur);
        EXPECT_EQ(channel(k, INPUT_PRESSED), uint8_t(~prev | cur));
        EXPECT_EQ(channel(k, INPUT_RELEASED), uint8_t(~cur | prev));
    }
}

// The 68k poll reads the board's ports itself. The start bit of channel 5
// (port byte 2 bit 7, the high byte of the board's first input word) goes
// down on the first frame and up on the second.
TEST_F(InputPoll, Row001A78PollsThePortsAndReturnsChannelFivesReleasedEdges) {
    struct Frame {
        uint16_t in0;
        uint32_t d0;
        uint8_t d1_low;
        uint8_t ch5;
    };
    const Frame frames[] = {
        {0x7FFF, 0x80, 0xFF, 0x7F},  // old current 0 (cleared RAM)
        {0xFFFF, 0x7F, 0x80, 0xFF},  // released: edge in bit 7
    };
    hm.m->in1 = 0xFFEF;  // player 1's second direction bit, held throughout
    for (const Frame& f : frames) {
        SCOPED_TRACE("in0 = " + hex(f.in0));
        hm.m->in0 = f.in0;
        const StackCall stack;
        const RowResult r = call_row(0x001A78, stack);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        native_regs_t want = returned_regs(stack);
        want.d[0] = f.d0;
        want.d[1] = (want.d[1] & 0xFFFFFF00) | f.d1_low;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(writes_only(r, {{RAM_INPUT, RAM_INPUT + 4 * INPUT_CHANNELS - 1}}));
        EXPECT_TRUE(r.mmio.empty()) << "the poll only reads the ports";
        EXPECT_EQ(channel(5, INPUT_CURRENT), f.ch5);
        EXPECT_EQ(channel(3, INPUT_CURRENT), 0xFE) << "in1 bit 4 is player 2's first direction";
    }
}

TEST_F(InputPoll, Row00391ACountsHeldFramesUpTo255) {
    struct Case {
        uint8_t cur2, prev2, count2, cur3, prev3, count3;
        uint8_t want2, want3;
        uint32_t d0;
    };
    const Case cases[] = {
        {0xFF, 0xFF, 0, 0x7F, 0x7F, 41, 1, 42, 0x7F},
        {0xEF, 0xEF, 254, 0x80, 0x80, 255, 255, 255, 0xFFFFFF80},  // stays at 255
        {0xEF, 0xFF, 255, 0x80, 0x00, 9, 0, 0, 0xFFFFFF80},        // the first change drops it
        {0x00, 0x00, 7, 0xFE, 0xFF, 0, 8, 0, 0xFFFFFFFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("counters " + std::to_string(c.count2) + ", " + std::to_string(c.count3));
        hm.put8(input_channel_addr(2) + INPUT_CURRENT, c.cur2);
        hm.put8(input_channel_addr(2) + INPUT_PREVIOUS, c.prev2);
        hm.put8(input_channel_addr(3) + INPUT_CURRENT, c.cur3);
        hm.put8(input_channel_addr(3) + INPUT_PREVIOUS, c.prev3);
        hm.put8(RAM_INPUT_REPEAT, c.count2);
        hm.put8(RAM_INPUT_REPEAT + 1, c.count3);
        const StackCall stack;
        const RowResult r = call_row(0x00391A, stack);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        native_regs_t want = returned_regs(stack);
        want.d[0] = c.d0;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram8(RAM_INPUT_REPEAT), c.want2);
        EXPECT_EQ(hm.ram8(RAM_INPUT_REPEAT + 1), c.want3);
        EXPECT_TRUE(writes_only(r, {{RAM_INPUT_REPEAT, RAM_INPUT_REPEAT + 1}}));
    }
}

}  // namespace

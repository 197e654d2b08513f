// The sound message rows: playing and stopping commands, the message writers,
// the ring copies, the volume bytes and the work-RAM command table.
#include <cstring>
#include <vector>

#include "game/core/sound_cmd.h"
#include "tests/support/game_kit.h"

namespace {

using tq_test::entry_regs;
using tq_test::GameTest;
using tq_test::hex;
using tq_test::returned_regs;
using tq_test::RowResult;
using tq_test::StackCall;

using Msgs = std::vector<std::vector<uint8_t>>;

constexpr uint32_t RECORDS = 0x070000;  // record n at RECORDS + 16 n

// The ROM command table: one record of each kind and a few more.
enum : int16_t {
    CMD_CHANNEL = 1,      // kind 0, channel 5
    CMD_CHANNEL_HI = 2,   // kind 0, channel 0x83
    CMD_CHANNEL2 = 3,     // kind 1, channel 7
    CMD_TRACK = 4,        // kind 2, channel 2 track 3
    CMD_BLOCK = 5,        // kind 3, two ready-made messages
    CMD_SILENT = 6,       // kind 4
    CMD_UNKNOWN = 7,      // kind 5
    CMD_TRACK_B = 8,      // kind 2, channel 1 track 8
    CMD_LAST = 8,
};

const std::vector<std::vector<uint8_t>> RECORD_BYTES = {
    {4},
    {0, 0x05, 0x40},
    {0, 0x83, 0x12},
    {1, 0x07, 0x21, 0x22},
    {2, 0x02, 0x31, 0x03, 0x44, 0x55, 0x66, 0x77},
    {3, 4, 0x02, 0x9A, 0x02, 0x9B},
    {4},
    {5, 0x01, 0x02},
    {2, 0x01, 0x10, 0x08, 0x01, 0x02, 0x09, 0x77},
};

uint32_t track_cell(uint32_t ch, uint32_t tr) { return RAM_SND_TRACKS + (ch - 1) * 8 + tr - 1; }

class Sound : public GameTest {
protected:
    Sound() {
        for (uint32_t n = 0; n < RECORD_BYTES.size(); n++) {
            hm.poke_rom32(ROM_SND_TABLE + 4 * n, RECORDS + 16 * n);
            hm.poke_rom_bytes(RECORDS + 16 * n, RECORD_BYTES[n]);
        }
        hm.poke_rom16(ROM_SND_LAST, CMD_LAST);
        hm.put32(RAM_SND_TABLE, ROM_SND_TABLE);
    }

    void set_index(uint16_t i) {
        hm.sound.dpram[0x480] = uint8_t(i * 2 >> 8);
        hm.sound.dpram[0x481] = uint8_t(i * 2);
    }
    uint16_t index() const { return uint16_t((hm.sound.dpram[0x480] << 8 | hm.sound.dpram[0x481]) >> 1); }

    RowResult rts(uint32_t addr, const StackCall& stack, native_regs_t regs = entry_regs()) {
        RowResult r = call_row(addr, stack, regs);
        EXPECT_TRUE(tq_test::returned_to_caller(hm, r, stack)) << hex(addr);
        return r;
    }
    RowResult play(int16_t cmd) { return rts(0x0039D8, StackCall{}.word(uint16_t(cmd))); }
    RowResult stop(int16_t cmd) { return rts(0x003B66, StackCall{}.word(uint16_t(cmd))); }
    RowResult stop_all() { return rts(0x003C24, StackCall{}); }
};

TEST_F(Sound, PlaySendsEachRecordKindsMessages) {
    struct Case {
        int16_t cmd;
        Msgs msgs;
    } cases[] = {
        {CMD_CHANNEL, {{3, 0x81, 0x05}, {4, 0x86, 0x05, 0x40}}},
        {CMD_CHANNEL2, {{3, 0x81, 0x07}, {4, 0x86, 0x07, 0x21}, {4, 0x88, 0x07, 0x22}}},
        {CMD_TRACK, {{6, 0x8D, 0x02, 0x03, 0x44, 0x55}, {6, 0x8E, 0x02, 0x03, 0x66, 0x31}}},
        {CMD_BLOCK, {{2, 0x9A}, {2, 0x9B}}},
        {CMD_SILENT, {}},
    };
    for (const Case& k : cases) {
        set_index(100);
        const RowResult r = play(k.cmd);
        EXPECT_EQ(r.sound_msgs, k.msgs) << "command " << k.cmd;
        // The index goes out once, after the bytes, as one word.
        ASSERT_GE(r.mmio.size(), 2u);
        EXPECT_EQ(r.mmio[r.mmio.size() - 2].addr, SND_INDEX);
        EXPECT_EQ(r.mmio.size(), 2 + (index() - 100));
    }
    EXPECT_EQ(hm.ram8(RAM_SND_CHANNELS + 5), 0x05);
    EXPECT_EQ(hm.ram8(RAM_SND_CHANNELS + 7), 0x07);
    EXPECT_EQ(hm.ram8(track_cell(2, 3)), 0x66);
}

TEST_F(Sound, ChannelWithBit7WrapsTheRingAndSilencesBothChannels) {
    set_index(1022);
    const RowResult r = play(CMD_CHANNEL_HI);
    const uint8_t want[] = {0x03, 0x81, 0x83, 0x04, 0x86, 0x83, 0x12, 0x04, 0x86, 0x03, 0x12};
    for (uint32_t k = 0; k < sizeof want; k++) EXPECT_EQ(hm.sound.dpram[(1022 + k) & 0x3FF], want[k]) << k;
    EXPECT_EQ(index(), 9);
    EXPECT_EQ(hm.sound.dpram[0x481], 18);
    EXPECT_EQ(hm.ram8(RAM_SND_CHANNELS + 3), 0x83);
    EXPECT_TRUE(tq_test::writes_only(r, {{RAM_SND_CHANNELS + 3, RAM_SND_CHANNELS + 3}, {RAM_SND_MSG, RAM_SND_MSG + 3}}));
}

TEST_F(Sound, PlayIgnoresMutedNegativeAboveLastAndUnknownKinds) {
    struct Case {
        const char* what;
        int16_t cmd;
        uint8_t mute;
    } cases[] = {{"muted", CMD_CHANNEL, 1},
                 {"negative", -1, 0},
                 {"above the last", CMD_LAST + 1, 0},
                 {"unknown kind", CMD_UNKNOWN, 0}};
    for (const Case& k : cases) {
        hm.put8(RAM_SND_MUTE, k.mute);
        set_index(5);
        const RowResult r = play(k.cmd);
        EXPECT_TRUE(r.mmio.empty()) << k.what;
        EXPECT_TRUE(r.ram.empty()) << k.what;
    }
    // Commands 0 and the last are in range; the range's end compares as a
    // signed word, so a last command of 0xFFFF leaves none in range.
    hm.put8(RAM_SND_MUTE, 0);
    for (const int16_t cmd : {int16_t(0), int16_t(CMD_LAST)}) {
        set_index(5);
        EXPECT_FALSE(play(cmd).mmio.empty()) << cmd;
    }
    hm.poke_rom16(ROM_SND_LAST, 0xFFFF);
    set_index(5);
    EXPECT_TRUE(play(0).mmio.empty());
}

TEST_F(Sound, ReplayingATrackStopsTheValueItLeft) {
    play(CMD_TRACK);
    hm.poke_rom8(RECORDS + 16 * CMD_TRACK + 6, 0x67);  // the service page may change a record
    const RowResult r = play(CMD_TRACK);
    EXPECT_EQ(r.sound_msgs, (Msgs{{5, 0x8F, 0x02, 0x03, 0x66}, {6, 0x8D, 0x02, 0x03, 0x44, 0x55},
                                  {6, 0x8E, 0x02, 0x03, 0x67, 0x31}}));
    EXPECT_EQ(hm.ram8(track_cell(2, 3)), 0x67);
}

TEST_F(Sound, StopForgetsWhatACommandStarted) {
    play(CMD_CHANNEL_HI);
    play(CMD_TRACK);
    hm.put8(RAM_SND_MUTE, 1);  // stops have no mute test
    RowResult r = stop(CMD_CHANNEL_HI);
    EXPECT_EQ(r.sound_msgs, (Msgs{{4, 0x86, 0x83, 0x00}, {3, 0x82, 0x83}}));
    EXPECT_EQ(hm.ram8(RAM_SND_CHANNELS + 3), 0);
    r = stop(CMD_CHANNEL_HI);
    EXPECT_TRUE(r.sound_msgs.empty());
    EXPECT_EQ(r.mmio.size(), 2u);  // the index is still stored

    r = stop(CMD_TRACK);
    EXPECT_EQ(r.sound_msgs, (Msgs{{5, 0x8F, 0x02, 0x03, 0x66}}));
    EXPECT_EQ(hm.ram8(track_cell(2, 3)), 0);
    r = stop(CMD_TRACK);  // an empty cell: nothing to stop, the index still stored
    EXPECT_TRUE(r.sound_msgs.empty());
    EXPECT_EQ(r.mmio_at(SND_INDEX).size(), 1u);
    r = stop_all();
    EXPECT_TRUE(r.sound_msgs.empty());

    r = stop(CMD_UNKNOWN);
    EXPECT_TRUE(r.mmio.empty());

    // A kind-1 command stops like kind 0, with the channel byte remembered
    // in its entry (here another command's on the same channel), not its
    // own; kinds 3 and 4 send nothing and still store the index. No command
    // is out of range for a stop.
    hm.put8(RAM_SND_CHANNELS + 7, 0x87);
    hm.poke_rom16(ROM_SND_LAST, 0);
    struct Case {
        int16_t cmd;
        Msgs msgs;
    } cases[] = {
        {CMD_CHANNEL2, {{4, 0x86, 0x87, 0x00}, {3, 0x82, 0x87}}},
        {CMD_BLOCK, {}},
        {CMD_SILENT, {}},
    };
    for (const Case& k : cases) {
        set_index(200);
        r = stop(k.cmd);
        EXPECT_EQ(r.sound_msgs, k.msgs) << k.cmd;
        EXPECT_EQ(r.mmio_at(SND_INDEX).size(), 1u) << k.cmd;
    }
    EXPECT_EQ(hm.ram8(RAM_SND_CHANNELS + 7), 0);
}

TEST_F(Sound, StopAllSilencesChannelsInOrderThenSendsEveryTrackEachTime) {
    play(CMD_CHANNEL2);
    play(CMD_CHANNEL);
    play(CMD_TRACK);
    play(CMD_TRACK_B);
    // The first and last channel entries and track cells.
    hm.put8(RAM_SND_CHANNELS, 0x80);
    hm.put8(RAM_SND_CHANNELS + 127, 0xFF);
    hm.put8(track_cell(1, 1), 0x0A);
    hm.put8(track_cell(4, 8), 0x0B);
    hm.put8(RAM_SND_MUTE, 1);
    const Msgs tracks = {{5, 0x8F, 0x01, 0x01, 0x0A}, {5, 0x8F, 0x01, 0x08, 0x09}, {5, 0x8F, 0x02, 0x03, 0x66},
                         {5, 0x8F, 0x04, 0x08, 0x0B}};
    RowResult r = stop_all();
    Msgs want = {{4, 0x86, 0x80, 0x00}, {3, 0x82, 0x80}, {4, 0x86, 0x05, 0x00}, {3, 0x82, 0x05},
                 {4, 0x86, 0x07, 0x00}, {3, 0x82, 0x07}, {4, 0x86, 0xFF, 0x00}, {3, 0x82, 0xFF}};
    want.insert(want.end(), tracks.begin(), tracks.end());
    EXPECT_EQ(r.sound_msgs, want);
    EXPECT_EQ(r.mmio_at(SND_INDEX).size(), 1u);  // stored once
    EXPECT_EQ(hm.ram8(RAM_SND_CHANNELS + 5), 0);
    EXPECT_EQ(hm.ram8(track_cell(1, 8)), 0x09);
    EXPECT_EQ(stop_all().sound_msgs, tracks);

    play(CMD_CHANNEL);  // muted: nothing starts
    hm.put8(RAM_SND_MUTE, 0);
    play(CMD_CHANNEL);
    r = rts(0x003C12, StackCall{});
    EXPECT_EQ(r.sound_msgs, tracks);
    EXPECT_EQ(hm.ram8(RAM_SND_CHANNELS + 5), 0x05);
}

TEST_F(Sound, RequestsWithoutASoundRamSlotStillReachTheRing) {
    set_slots({.dpram = false});
    enable();
    set_index(40);
    EXPECT_EQ(play(CMD_CHANNEL).sound_msgs, (Msgs{{3, 0x81, 0x05}, {4, 0x86, 0x05, 0x40}}));
    EXPECT_EQ(stop(CMD_CHANNEL).sound_msgs, (Msgs{{4, 0x86, 0x05, 0x00}, {3, 0x82, 0x05}}));
    play(CMD_TRACK);
    EXPECT_EQ(stop_all().sound_msgs, (Msgs{{5, 0x8F, 0x02, 0x03, 0x66}}));
    EXPECT_EQ(rts(0x003C12, StackCall{}).sound_msgs, (Msgs{{5, 0x8F, 0x02, 0x03, 0x66}}));
}

// ---- message writers -----------------------------------------------------------

TEST_F(Sound, WritersSendOneMessageWhenTheirGatePasses) {
    play(CMD_CHANNEL);  // channel gate of command 1 open
    play(CMD_TRACK);    // track gate of command 4 open (cell 0x66 = byte 6)
    // Command 2's gate is entry 3 (channel byte 0x83 AND 0x7F), open with
    // another byte; the message names the record's channel byte.
    hm.put8(RAM_SND_CHANNELS + 3, 0x03);
    struct Case {
        uint32_t addr;
        int16_t cmd;
        std::vector<uint8_t> msg;  // empty: the gate is closed
    } cases[] = {
        {0x003DB0, CMD_CHANNEL, {4, 0x87, 0x05, 0xB1}},
        {0x003DB0, CMD_CHANNEL2, {}},
        {0x003E00, CMD_TRACK, {5, 0x8A, 0x02, 0x03, 0xB1}},
        {0x003E5E, CMD_TRACK, {5, 0x8B, 0x02, 0x03, 0xB1}},
        {0x003E5E, CMD_TRACK_B, {}},
        {0x003EBC, CMD_TRACK, {6, 0x90, 0x02, 0x03, 0x66, 0xB1}},
        {0x003F1E, CMD_TRACK, {6, 0x8C, 0x02, 0x03, 1, 0xB1}},
        {0x003F80, CMD_CHANNEL, {6, 0x8C, 0x05, 0xB1, 1, 0xB2}},
        {0x003F80, CMD_CHANNEL_HI, {6, 0x8C, 0x83, 0xB1, 1, 0xB2}},
        {0x003FD8, CMD_CHANNEL, {6, 0x8C, 0x05, 0xB1, 4, 0xB2}},
        {0x004030, CMD_CHANNEL, {6, 0x8C, 0x05, 0xB1, 7, 0xB2}},
        {0x004030, CMD_TRACK_B, {}},
    };
    for (const Case& k : cases) {
        const StackCall stack = StackCall{}.word(uint16_t(k.cmd)).word(0x77B1).word(0x88B2).word(0x99B3);
        const RowResult r = rts(k.addr, stack);
        if (k.msg.empty()) {
            EXPECT_TRUE(r.mmio.empty()) << hex(k.addr);
            EXPECT_TRUE(r.ram.empty()) << hex(k.addr);
        } else {
            EXPECT_EQ(r.sound_msgs, Msgs{k.msg}) << hex(k.addr);
        }
    }
    // A track cell that holds another value than the record's byte 6 keeps the gate shut.
    hm.put8(track_cell(2, 3), 0x65);
    EXPECT_TRUE(rts(0x003E00, StackCall{}.word(CMD_TRACK).word(0x0001)).mmio.empty());
    // Command 2's gate shut: its entry is empty, whatever lies where the
    // whole channel byte 0x83 would index (the message buffer past the array).
    hm.put8(RAM_SND_CHANNELS + 3, 0);
    hm.put8(RAM_SND_CHANNELS + 0x83, 0x5A);
    EXPECT_TRUE(rts(0x003F80, StackCall{}.word(CMD_CHANNEL_HI).word(0x0001).word(0x0002)).mmio.empty());
    // An empty cell keeps it shut even for a record whose byte 6 is 0.
    hm.put8(track_cell(2, 3), 0);
    hm.poke_rom8(RECORDS + 16 * CMD_TRACK + 6, 0);
    EXPECT_TRUE(rts(0x003E00, StackCall{}.word(CMD_TRACK).word(0x0001)).mmio.empty());
}

TEST_F(Sound, VolumeWritersReplaceHighArgumentsOnTheCallersStack) {
    play(CMD_CHANNEL);
    struct Case {
        uint32_t addr;
        uint16_t a7_6, a7_8, a7_10;
        std::vector<uint8_t> msg;
        uint8_t at9, at11;  // the argument bytes afterwards
    } cases[] = {
        {0x003CE0, 0x0011, 0x0022, 0x0033, {7, 0x89, 0x05, 0x22, 0x33, 0x11, 0}, 0x22, 0x33},
        {0x003CE0, 0x0011, 0x00A2, 0x00F3, {7, 0x89, 0x05, 0x40, 0x40, 0x11, 0}, 0x40, 0x40},
        {0x003D54, 0x0011, 0x0080, 0x00C3, {4, 0x86, 0x05, 0x11}, 0x40, 0xC3},
    };
    for (const Case& k : cases) {
        const StackCall stack = StackCall{}.word(CMD_CHANNEL).word(k.a7_6).word(k.a7_8).word(k.a7_10);
        const RowResult r = call_row(k.addr, stack);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, stack.return_address);
        EXPECT_EQ(r.regs.a[7], stack.entry_a7() + 4);
        EXPECT_EQ(r.sound_msgs, Msgs{k.msg}) << hex(k.addr);
        EXPECT_EQ(hm.ram8(stack.entry_a7() + 9), k.at9);
        EXPECT_EQ(hm.ram8(stack.entry_a7() + 11), k.at11);
    }
    // A shut gate leaves the stack as it was.
    const StackCall stack = StackCall{}.word(CMD_CHANNEL2).word(0).word(0x0080).word(0x0080);
    const RowResult r = rts(0x003CE0, stack);
    EXPECT_TRUE(r.ram.empty());

    // The direct form: the same message from its arguments, nothing through a shut gate.
    for (const auto& k : {cases[0], cases[1]}) {
        const RowResult d = capture([&] { Sound_ChannelVolume(&ctx, CMD_CHANNEL, uint8_t(k.a7_6), uint8_t(k.a7_8), uint8_t(k.a7_10)); });
        EXPECT_EQ(d.sound_msgs, Msgs{k.msg});
    }
    hm.put8(RAM_SND_CHANNELS + 8, 0x08);  // the entry after command 3's
    const RowResult shut = capture([&] { Sound_ChannelVolume(&ctx, CMD_CHANNEL2, 0x11, 0x22, 0x33); });
    EXPECT_TRUE(shut.mmio.empty());
}

// ---- ring copies, volume, reset ------------------------------------------------

TEST_F(Sound, ScratchMessageGoesIntoAnyRingBase) {
    hm.put_bytes(RAM_SND_MSG, {5, 0x8A, 1, 2, 3, 0xEE});
    native_regs_t regs = entry_regs();
    regs.a[1] = 0xC00100;
    regs.d[1] = 0x123403FE;  // index 0x3FE: wraps after two bytes
    RowResult r = rts(0x003998, StackCall{}, regs);
    native_regs_t want = returned_regs(StackCall{}, regs);
    want.d[0] = 0x0000FFFF;
    want.d[1] = 0x12340003;
    want.a[2] = RAM_SND_MSG + 5;
    EXPECT_TRUE(tq_test::same_regs(r.regs, want));
    const std::vector<tq_test::MmioWrite> writes = {
        {0xC004FE, 5}, {0xC004FF, 0x8A}, {0xC00100, 1}, {0xC00101, 2}, {0xC00102, 3}};
    EXPECT_EQ(r.mmio, writes);

    // A one-byte message from the ring's last index: D1's low word becomes
    // the wrapped index 0, its odd start leaving nothing behind.
    hm.put8(RAM_SND_MSG, 1);
    regs.d[1] = 0x123403FF;
    r = rts(0x003998, StackCall{}, regs);
    EXPECT_EQ(r.mmio, (std::vector<tq_test::MmioWrite>{{0xC004FF, 1}}));
    EXPECT_EQ(r.regs.a[2], RAM_SND_MSG + 1);
    EXPECT_EQ(r.regs.d[1], 0x12340000u);

    hm.put8(RAM_SND_MSG, 0);  // its copy would run 65535 times
    EXPECT_TRUE(tq_test::declined_clean(call_row(0x003998, StackCall{}, regs)));
}

TEST_F(Sound, CountPrefixedBlocks) {
    hm.put_bytes(0x40A000, {3, 0xD1, 0xD2, 0xD3, 0xFF, 0});
    set_index(0x3FF);
    native_regs_t regs = entry_regs();
    regs.a[0] = 0x40A000;
    RowResult r = rts(0x0039B8, StackCall{}, regs);
    EXPECT_EQ(r.mmio, (std::vector<tq_test::MmioWrite>{{0xC003FF, 0xD1}, {SND_RING, 0xD2}, {0xC00001, 0xD3},
                                                       {SND_INDEX, 0x00}, {SND_INDEX + 1, 0x04}}));
    EXPECT_TRUE(tq_test::same_regs(r.regs, returned_regs(StackCall{}, regs)));

    regs.a[0] = 0x40A005;  // a count of 0 copies nothing
    EXPECT_EQ(rts(0x0039B8, StackCall{}, regs).mmio.size(), 2u);

    regs.a[0] = 0x40A000;
    regs.a[1] = 0xC00200;
    regs.d[1] = 0xABCD0010;
    r = rts(0x003B4E, StackCall{}, regs);
    EXPECT_EQ(r.regs.a[0], 0x40A004u);
    EXPECT_EQ(r.regs.d[1], 0xABCD0013u);
    EXPECT_EQ(r.regs.d[0], regs.d[0] | 0xFFFF);
    EXPECT_EQ(r.regs.a[1], 0xC00200u);
    EXPECT_EQ(r.mmio, (std::vector<tq_test::MmioWrite>{{0xC00210, 0xD1}, {0xC00211, 0xD2}, {0xC00212, 0xD3}}));
}

TEST_F(Sound, VolumeAndReset) {
    RowResult r = rts(0x003CBA, StackCall{}.word(0x1101).word(0x2202).word(0x3303).word(0x4404));
    EXPECT_EQ(r.mmio, (std::vector<tq_test::MmioWrite>{{SND_VOLUME, 1}, {0xC007F9, 2}, {0xC007FA, 3}, {0xC007FB, 4}}));

    std::memset(hm.sound.dpram, 0x5C, sizeof hm.sound.dpram);
    hm.put32(RAM_SND_TABLE, RAM_SND_ENTRIES);
    hm.put8(RAM_SND_MUTE, 1);
    r = rts(0x003960, StackCall{});
    EXPECT_EQ(r.mmio.size(), 2048u);
    for (uint32_t i = 0; i < 0x800; i++) ASSERT_EQ(hm.sound.dpram[i], 0) << i;
    EXPECT_EQ(hm.ram32(RAM_SND_TABLE), ROM_SND_TABLE);
    EXPECT_EQ(hm.ram8(RAM_SND_MUTE), 0);
}

// ---- work-RAM command table ----------------------------------------------------

TEST_F(Sound, WorkRamTableCopiesEveryRecordBehindTheMarker) {
    hm.poke_rom8(RECORDS + 16 * CMD_UNKNOWN, 4);  // kinds above 4 are checked below
    const native_regs_t regs = entry_regs();
    const StackCall stack;
    const RowResult r = rts(0x004088, stack, regs);
    EXPECT_EQ(hm.ram32(RAM_SND_TABLE), RAM_SND_ENTRIES);
    const char marker[] = "VEXMOR  ";
    for (uint32_t k = 0; k < 8; k++) EXPECT_EQ(hm.ram8(RAM_SND_MARKER + k), uint8_t(marker[k]));
    const uint32_t sizes[] = {2, 3, 3, 4, 8, 6, 2, 2, 8};
    uint32_t p = RAM_SND_RECORDS;
    for (uint32_t n = 0; n <= CMD_LAST; n++) {
        EXPECT_EQ(hm.ram32(RAM_SND_ENTRIES + 4 * n), p) << n;
        for (uint32_t k = 0; k < sizes[n]; k++) EXPECT_EQ(hm.ram8(p + k), hm.rom[RECORDS + 16 * n + k]) << n;
        p += sizes[n];
    }
    EXPECT_TRUE(tq_test::writes_only(r, {{stack.entry_a7() - 60, stack.entry_a7() - 1}, {RAM_SND_TABLE, RAM_SND_TABLE + 3},
                                         {RAM_SND_MARKER, p - 1}}));
    for (uint32_t k = 0; k < 15; k++)
        EXPECT_EQ(hm.ram32(stack.entry_a7() - 60 + 4 * k), k < 8 ? regs.d[k] : regs.a[k - 8]) << k;
    const native_regs_t want = returned_regs(StackCall{}, regs);
    EXPECT_TRUE(tq_test::same_regs(r.regs, want));

    // Played from the copy from now on.
    set_index(0);
    hm.put8(RAM_SND_RECORDS + 2 + 3 + 2, 0x41);  // the value byte of command 2's copy
    EXPECT_EQ(play(CMD_CHANNEL_HI).sound_msgs,
              (Msgs{{3, 0x81, 0x83}, {4, 0x86, 0x83, 0x41}, {4, 0x86, 0x03, 0x41}}));

    // With the marker in place only the table pointer changes.
    hm.put32(RAM_SND_TABLE, ROM_SND_TABLE);
    const RowResult again = rts(0x004088, stack, regs);
    EXPECT_TRUE(tq_test::writes_only(again, {{stack.entry_a7() - 60, stack.entry_a7() - 1}, {RAM_SND_TABLE, RAM_SND_TABLE + 3}}));
}

// Callers ask beforehand whether the build would decline, and get the same answer.
TEST_F(Sound, WorkRamTableDeclinesOnRecordsItCannotHold) {
    EXPECT_TRUE(Sound_TableWouldDecline(&ctx));
    EXPECT_TRUE(tq_test::declined_clean(call_row(0x004088, StackCall{}))) << "kind 5";

    for (uint32_t n = 0; n <= 256; n++) hm.poke_rom32(ROM_SND_TABLE + 4 * n, RECORDS + 16 * CMD_SILENT);
    hm.poke_rom16(ROM_SND_LAST, 256);
    EXPECT_TRUE(Sound_TableWouldDecline(&ctx));
    EXPECT_TRUE(tq_test::declined_clean(call_row(0x004088, StackCall{}))) << "257 commands";
    hm.poke_rom16(ROM_SND_LAST, 255);
    EXPECT_FALSE(Sound_TableWouldDecline(&ctx)) << "256 commands fit";

    // Records of 257 bytes: fifteen fit below the track cells, sixteen do not.
    const uint32_t big = RECORDS + 0x1000;
    std::vector<uint8_t> bytes = {3, 255};
    for (uint32_t k = 1; k <= 255; k++) bytes.push_back(uint8_t(k));
    hm.poke_rom_bytes(big, bytes);
    for (uint32_t n = 0; n < 16; n++) hm.poke_rom32(ROM_SND_TABLE + 4 * n, big);
    hm.poke_rom16(ROM_SND_LAST, 15);
    EXPECT_TRUE(Sound_TableWouldDecline(&ctx));
    EXPECT_TRUE(tq_test::declined_clean(call_row(0x004088, StackCall{}))) << "sixteen large records";

    // A negative count builds an empty table behind the marker.
    hm.poke_rom16(ROM_SND_LAST, 0xFFFF);
    RowResult r = rts(0x004088, StackCall{});
    EXPECT_EQ(hm.ram8(RAM_SND_MARKER), 'V');
    EXPECT_TRUE(tq_test::writes_only(r, {{0x41EF00, 0x41EFFF}, {RAM_SND_TABLE, RAM_SND_TABLE + 3}, {RAM_SND_MARKER, RAM_SND_MARKER + 7}}));

    hm.poke_rom16(ROM_SND_LAST, 15);
    EXPECT_FALSE(Sound_TableWouldDecline(&ctx)) << "a table behind its marker is not built again";
    hm.put8(RAM_SND_MARKER, 0);
    hm.poke_rom16(ROM_SND_LAST, 14);
    EXPECT_FALSE(Sound_TableWouldDecline(&ctx));
    r = rts(0x004088, StackCall{});
    EXPECT_EQ(hm.ram32(RAM_SND_ENTRIES + 4 * 14), RAM_SND_RECORDS + 14 * 257);
    EXPECT_EQ(hm.ram8(RAM_SND_RECORDS + 15 * 257 - 1), 255);
    EXPECT_TRUE(tq_test::writes_only(r, {{0x41EF00, 0x41EFFF}, {RAM_SND_TABLE, RAM_SND_TABLE + 3},
                                         {RAM_SND_MARKER, RAM_SND_RECORDS + 15 * 257 - 1}}));
}

}  // namespace

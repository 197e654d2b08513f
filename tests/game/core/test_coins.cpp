// Coins and credits: the per-frame coin handler and its service entry, the
// pieces of a slot step, the counter pulses, the coin sound sequencer and the
// credit checks, each through its row.
#include <algorithm>

#include "game/core/devboard.h"
#include "game/core/obj_init.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/soundque.h"
#include "tests/game/core/alt_sound_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"

namespace {

using namespace tq_test;
using Bytes = std::vector<uint8_t>;

// The coin record from 0x400090 by name.
struct CoinRec : RecordBytes<32> {
    using Self = CoinRec;
    TQ_RECORD_FIELD(credits, uint16_t, 0)
    TQ_RECORD_FIELD(count_a, uint16_t, 2)
    TQ_RECORD_FIELD(count_b, uint16_t, 4)
    TQ_RECORD_FIELD(debounce_a, uint8_t, 6)
    TQ_RECORD_FIELD(pulses_a, uint8_t, 7)
    TQ_RECORD_FIELD(phase_a, uint8_t, 8)
    TQ_RECORD_FIELD(debounce_b, uint8_t, 10)
    TQ_RECORD_FIELD(pulses_b, uint8_t, 11)
    TQ_RECORD_FIELD(phase_b, uint8_t, 12)
    TQ_RECORD_FIELD(count_b_ptr, uint32_t, 14)
    TQ_RECORD_FIELD(coins_first, uint16_t, 18)
    TQ_RECORD_FIELD(set_a_coins, uint16_t, 20)
    TQ_RECORD_FIELD(set_a_credits, uint16_t, 22)
    TQ_RECORD_FIELD(set_b_coins, uint16_t, 24)
    TQ_RECORD_FIELD(set_b_credits, uint16_t, 26)
    TQ_RECORD_FIELD(service_given, uint16_t, 28)
    TQ_RECORD_FIELD(events, uint8_t, 30)
    TQ_RECORD_FIELD(delay, uint8_t, 31)

    void write(const HandMachine& hm) const { RecordBytes::write(hm, RAM_CREDITS); }
    static CoinRec at(const HandMachine& hm) {
        CoinRec c;
        c.load(hm, RAM_CREDITS);
        return c;
    }
};

// Channel bytes: all switches up, nothing released, the enable bit set.
constexpr uint8_t IDLE = 0xFF;
constexpr uint8_t SW_A = 1u << COIN_CH_SLOT_A, SW_B = 1u << COIN_CH_SLOT_B, SW_SERVICE = 1u << COIN_CH_SERVICE;

// Slot A 2 coins for 1 credit, slot B 1 coin for 3 credits counting alone.
// A quiet machine: no credits, no coins counted, no switch held and no pulse,
// event or service credit pending, so every counter of the block starts at 0.
CoinRec standard() {
    CoinRec c;
    c.zero();
    return c.set_a_coins(2).set_a_credits(1).set_b_coins(1).set_b_credits(3).count_b_ptr(RAM_COUNT_B);
}

class Coins : public GameTest {
protected:
    void put(const CoinRec& rec, uint8_t channel, uint8_t released, bool mech, uint8_t out = 0) {
        rec.write(hm);
        hm.put8(RAM_COIN_HELD, channel);
        hm.put8(RAM_COIN_RELEASED, released);
        hm.put8(RAM_COIN_MECH, mech ? 0xFF : 0);
        hm.put8(RAM_COIN_MECH + 1, 0xA5);  // the flag is a byte: its neighbour never turns it on
        hm.put8(RAM_COIN_OUT, out);
    }
    // The serial bytes queued since the queue was empty at 0.
    Bytes queued() const {
        Bytes out;
        for (uint32_t i = 0; i < hm.ram16(RAM_SNDQ_HEAD); i++) out.push_back(hm.ram8(RAM_SNDQ + i));
        return out;
    }
    void empty_queue() {
        hm.put16(RAM_SNDQ_HEAD, 0);
        hm.put16(RAM_SNDQ_TAIL, 0);
    }
};

// What the handler may write: the coin record, the serial queue, the coin
// output byte and, for each queued byte, its argument slot below the stack.
testing::AssertionResult handler_writes(const RowResult& r, const StackCall& s) {
    return writes_only(r, {{RAM_CREDITS, RAM_COIN_DELAY},
                           {RAM_SNDQ, RAM_SNDQ_HEAD + 1},
                           {RAM_COIN_OUT, RAM_COIN_OUT},
                           {s.entry_a7() - 2, s.entry_a7() - 2}});
}

TEST_F(Coins, TheEightRowsAreSubsystemFourFunctionRows) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    for (uint32_t a : {0x000DFA, 0x000E00, 0x000ECA, 0x000F04, 0x000F1C, 0x000FA8, 0x001016, 0x001034}) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 4u);
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS));
        EXPECT_EQ(std::string(it->desc), "Fn 0x" + hex(a).substr(2) + " auto");
    }
}

// Two coins make one credit: the first only counts and queues its serial
// bytes, the second completes the set and starts a sound event.
TEST_F(Coins, HandlerCountsACoinPerReleaseAndCompletesTheSet) {
    put(standard(), IDLE, uint8_t(~SW_A), false);
    const StackCall s;
    RowResult r = call_row(0x000DFA, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    CoinRec c = CoinRec::at(hm);
    EXPECT_EQ(c.credits(), 0);
    EXPECT_EQ(c.count_a(), 1);
    EXPECT_EQ(c.pulses_a(), 1);
    EXPECT_EQ(c.events(), 0);
    EXPECT_EQ(queued(), (Bytes{0xE4, 0xFF}));
    EXPECT_TRUE(handler_writes(r, s));
    native_regs_t want = returned_regs(s);
    want.d[0] = 2;  // the store's D0 of 1 with its low word the set's coins
    want.a[0] = RAM_SNDQ;
    want.d[1] = (want.d[1] & ~0xFFu) | IDLE;
    want.d[3] = (want.d[3] & ~0xFFu) | SW_A;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(r.mmio.empty());

    r = call_row(0x000DFA, s);
    ASSERT_TRUE(r.done());
    c = CoinRec::at(hm);
    EXPECT_EQ(c.credits(), 1);
    EXPECT_EQ(c.count_a(), 0);
    EXPECT_EQ(c.pulses_a(), 2);
    EXPECT_EQ(c.events(), 1);
    EXPECT_EQ(c.delay(), 1);
    EXPECT_EQ(r.regs.d[0], 1u) << "the new credits";
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT), 0) << "no pulses or lock-out while the mechanism is off";
}

// The sound event of a completed set: one frame of delay, then the event is
// taken. With the mechanism off no sound plays; with it on the coin sound
// plays through the hooked sound play, muted or not, and the mute byte is kept.
TEST_F(Coins, SequencerSpacesEventsAndPlaysTheCoinSound) {
    put(standard().events(2).delay(1), IDLE, IDLE, false);
    const StackCall s;
    ASSERT_TRUE(call_row(0x000FA8, s).done());
    EXPECT_EQ(CoinRec::at(hm).delay(), 0);
    EXPECT_EQ(CoinRec::at(hm).events(), 2);
    RowResult r = call_row(0x000FA8, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_EQ(CoinRec::at(hm).delay(), 1);
    EXPECT_EQ(CoinRec::at(hm).events(), 1);
    EXPECT_TRUE(r.sound_msgs.empty());

    put_alt_sound_commands(hm, SOUND_COIN);
    struct Case {
        uint32_t row;
        uint8_t alt, channel, value;
    } cases[] = {{0x000FA8, 0, 6, 0x31}, {0x000FA8, 1, 9, 0x32}, {0x000DFA, 0, 6, 0x31}};
    for (const Case& k : cases) {
        put(standard().events(2).delay(0), IDLE, IDLE, true);
        hm.put8(RAM_SND_ALT, k.alt);
        hm.put8(RAM_SND_MUTE, 1);
        r = call_row(k.row, s);
        ASSERT_TRUE(r.done()) << tq_test::hex(k.row);
        EXPECT_EQ(CoinRec::at(hm).events(), 1);
        EXPECT_EQ(CoinRec::at(hm).delay(), 1);
        EXPECT_EQ(hm.ram8(RAM_SND_MUTE), 1) << "the mute byte comes back";
        ASSERT_EQ(r.sound_msgs.size(), 2u) << tq_test::hex(k.row);
        EXPECT_EQ(r.sound_msgs[1], (std::vector<uint8_t>{4, 0x86, k.channel, k.value}));
    }
    put(standard().events(0).delay(0), IDLE, IDLE, true);
    r = call_row(0x000FA8, s);
    EXPECT_TRUE(r.done()) << "nothing to play";
    EXPECT_TRUE(r.sound_msgs.empty());
}

TEST_F(Coins, HandlerCases) {
    struct Case {
        const char* name;
        CoinRec rec;
        uint8_t released;
        bool mech;
        uint16_t credits, count_a, count_b, service_given;
        uint8_t pulses_a, pulses_b, events;
        Bytes serial;
    };
    const Case cases[] = {
        {"a set of 3 credits at 8 caps at 9", standard().credits(8), uint8_t(~SW_B), false, 9, 0, 0, 0, 0, 1, 1,
         {0xE4, 0xFF}},
        {"service at 8 gives one", standard().credits(8), uint8_t(~SW_SERVICE), false, 9, 0, 0, 1, 0, 0, 1,
         {0xE5, 0xFF}},
        {"service at 9 gives nothing", standard().credits(9), uint8_t(~SW_SERVICE), false, 9, 0, 0, 0, 0, 0, 0, {}},
        {"both slots in one frame, slot A first", standard().count_a(1), uint8_t(~(SW_A | SW_B)), false, 4, 0, 0, 0, 1,
         1, 2, {0xE4, 0xFF, 0xE4, 0xFF}},
        {"shared count: both slots advance one word", standard().set_b_coins(2).count_b_ptr(RAM_COUNT_A),
         uint8_t(~(SW_A | SW_B)), false, 3, 0, 0, 0, 1, 1, 1, {0xE4, 0xFF, 0xE4, 0xFF}},
        {"a set of 0 coins never completes", standard().set_a_coins(0), uint8_t(~SW_A), false, 0, 1, 0, 0, 1, 0, 0,
         {0xE4, 0xFF}},
        {"coins beyond 9 credits still count", standard().credits(9).count_a(1), uint8_t(~SW_A), true, 9, 0, 0, 0, 1,
         0, 1, {0xE4, 0xFF}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        empty_queue();
        put(k.rec, IDLE, k.released, k.mech);
        const StackCall s;
        const RowResult r = call_row(0x000DFA, s);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        const CoinRec c = CoinRec::at(hm);
        EXPECT_EQ(c.credits(), k.credits);
        EXPECT_EQ(c.count_a(), k.count_a);
        EXPECT_EQ(c.count_b(), k.count_b);
        EXPECT_EQ(c.service_given(), k.service_given);
        EXPECT_EQ(c.events(), k.events);
        EXPECT_EQ(queued(), k.serial);
        EXPECT_TRUE(handler_writes(r, s));
        // The pulse frame of a running mechanism has started each slot's pulse.
        EXPECT_EQ(c.pulses_a(), k.pulses_a);
        EXPECT_EQ(c.pulses_b(), k.pulses_b);
    }
}

// While the mechanism is off a held switch is not debounced and pulses wait;
// while it is on, held switches count up to 30 frames and pulses and the
// lock-out bits are driven.
TEST_F(Coins, MechanismFlagGatesDebouncePulsesAndLockout) {
    const StackCall s;
    put(standard().debounce_a(7).pulses_a(2), uint8_t(~SW_A), IDLE, false, 0x80);
    ASSERT_TRUE(call_row(0x000DFA, s).done());
    EXPECT_EQ(CoinRec::at(hm).debounce_a(), 0);
    EXPECT_EQ(CoinRec::at(hm).pulses_a(), 2);
    EXPECT_EQ(CoinRec::at(hm).phase_a(), 0);
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT), 0x80);

    put(standard().debounce_a(7).debounce_b(5).pulses_a(2).credits(3), uint8_t(~SW_A), IDLE, true, 0x80);
    ASSERT_TRUE(call_row(0x000DFA, s).done());
    EXPECT_EQ(CoinRec::at(hm).debounce_a(), 8);
    EXPECT_EQ(CoinRec::at(hm).debounce_b(), 0) << "slot B's switch is up";
    EXPECT_EQ(CoinRec::at(hm).phase_a(), 1);
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT), 0x80 | 0x04 | 0x03) << "counter A on, both slots accept coins";

    put(standard().credits(9), IDLE, IDLE, true, 0xFF);
    ASSERT_TRUE(call_row(0x000DFA, s).done());
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT), 0xFC) << "locked out at 9 credits";
    put(standard().credits(8), IDLE, IDLE, true, 0xF0);
    ASSERT_TRUE(call_row(0x000DFA, s).done());
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT), 0xF3) << "coins still accepted at 8";
}

TEST_F(Coins, HandlerDeclinesOnlyWhileTheMechanismIsOn) {
    struct Case {
        const char* name;
        CoinRec rec;
        uint8_t channel;
    };
    const Case cases[] = {
        {"enable bit 0", standard(), uint8_t(~1u)},
        {"credits above 9", standard().credits(10), IDLE},
        {"slot A held past 30 frames", standard().debounce_a(30), uint8_t(~SW_A)},
        {"slot B held past 30 frames", standard().debounce_b(30), uint8_t(~SW_B)},
    };
    const StackCall s;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        put(k.rec, k.channel, uint8_t(~SW_A), true);
        EXPECT_TRUE(declined_clean(call_row(0x000DFA, s)));
        put(k.rec, k.channel, uint8_t(~SW_A), false);
        EXPECT_TRUE(call_row(0x000DFA, s).done());
    }
    put(standard().debounce_a(29), uint8_t(~SW_A), IDLE, true);
    EXPECT_TRUE(call_row(0x000DFA, s).done()) << "the 30th frame is still held";
    put(standard().debounce_a(0xFF), uint8_t(~SW_A), IDLE, true);
    EXPECT_TRUE(call_row(0x000DFA, s).done()) << "a byte of 255 wraps to 0";
}

// A pulse lasts 10 frames: 4 on, 6 off, the last ending it.
TEST_F(Coins, PulseFramesOnAnyBitAndByte) {
    constexpr uint32_t OUT = 0x407000;
    Bytes seen;
    // The other bits of the byte, and the byte after it, stay as they are.
    hm.put8(OUT, 0x81);
    hm.put8(OUT + 1, 0x5A);
    hm.put8(RAM_SLOT_B + COIN_SLOT_PULSES, 2);
    native_regs_t regs = entry_regs();
    regs.a[0] = RAM_SLOT_B;
    regs.a[4] = OUT;
    regs.d[1] = 0x0D;  // bit 5 of a byte
    const StackCall s;
    for (int f = 0; f < 10; f++) {
        const RowResult r = call_row(0x000F1C, s, regs);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        EXPECT_TRUE(writes_only(r, {{OUT, OUT}, {RAM_SLOT_B, RAM_SLOT_B + 2}}));
        EXPECT_TRUE(same_regs(r.regs, returned_regs(s, regs)));
        seen.push_back(hm.ram8(OUT));
    }
    EXPECT_EQ(seen, (Bytes{0xA1, 0xA1, 0xA1, 0xA1, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81}));
    EXPECT_EQ(hm.ram8(OUT + 1), 0x5A);
    EXPECT_EQ(hm.ram8(RAM_SLOT_B + COIN_SLOT_PULSES), 1);
    EXPECT_EQ(hm.ram8(RAM_SLOT_B + COIN_SLOT_PHASE), 0);
}

TEST_F(Coins, ServiceEntryStepsWithoutSerialBytesAndLeavesSlotBRegisters) {
    const StackCall s;
    put(standard().credits(2), IDLE, uint8_t(~(SW_B | SW_SERVICE)), true);
    RowResult r = call_row(0x000E00, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    CoinRec c = CoinRec::at(hm);
    EXPECT_EQ(c.credits(), 6) << "3 from slot B, 1 from the service switch";
    EXPECT_EQ(c.service_given(), 1);
    EXPECT_EQ(c.events(), 2);
    EXPECT_EQ(c.phase_b(), 1);
    EXPECT_EQ(queued(), Bytes{});
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT), 0x08 | 0x03);
    native_regs_t want = returned_regs(s);
    want.d[1] = COIN_OUT_COUNTER_B;
    want.d[3] = (want.d[3] & ~0xFFu) | SW_B | SW_SERVICE;
    want.d[2] = COIN_CH_SLOT_B;
    want.a[0] = RAM_SLOT_B;
    want.a[2] = RAM_SET_B;
    want.a[4] = RAM_COIN_OUT;
    EXPECT_TRUE(same_regs(r.regs, want));

    put(standard(), IDLE, IDLE, false);
    r = call_row(0x000E00, s);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[1] & 0xFF, IDLE);
    EXPECT_EQ(r.regs.a[4], RAM_COUNT_B) << "slot B's count address without a pulse frame";
    // With the mechanism off pending pulses wait and the lock-out bits are left alone.
    put(standard().pulses_a(1).pulses_b(1), IDLE, IDLE, false, 0x40);
    r = call_row(0x000E00, s);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(RAM_COIN_OUT), 0x40);
    EXPECT_EQ(CoinRec::at(hm).phase_a(), 0);
    EXPECT_EQ(CoinRec::at(hm).phase_b(), 0);
    EXPECT_EQ(r.regs.a[4], RAM_COUNT_B) << "no pulse frame for slot B either";

    put(standard().credits(10), IDLE, IDLE, false);
    EXPECT_TRUE(declined_clean(call_row(0x000E00, s))) << "credits above 9 decline even with the mechanism off";
    put(standard().debounce_a(30), uint8_t(~SW_A), IDLE, true);
    EXPECT_TRUE(declined_clean(call_row(0x000E00, s)));
    put(standard().debounce_b(30), uint8_t(~SW_B), IDLE, true);
    EXPECT_TRUE(declined_clean(call_row(0x000E00, s))) << "slot B held past 30 frames";
    put(standard(), uint8_t(~(1u << COIN_CH_ENABLE)), IDLE, true);
    EXPECT_TRUE(declined_clean(call_row(0x000E00, s))) << "the channel's switch that must be up is down";

    struct Case {
        const char* name;
        CoinRec rec;
        uint8_t channel, released;
        uint16_t credits, service_given;
        uint8_t debounce_a, debounce_b, out;
    };
    const Case cases[] = {
        {"9 credits are still serviced, and locked out", standard().credits(9), IDLE, IDLE, 9, 0, 0, 0, 0x40},
        {"the service switch at 8 credits gives the ninth", standard().credits(8), IDLE, uint8_t(~SW_SERVICE), 9, 1, 0,
         0, 0x40},
        {"slot B's held switch counts its own debounce", standard().debounce_a(5).debounce_b(7), uint8_t(~SW_B), IDLE, 0,
         0, 0, 8, 0x43},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        put(k.rec, k.channel, k.released, true, 0x43);
        ASSERT_TRUE(call_row(0x000E00, s).done());
        const CoinRec c = CoinRec::at(hm);
        EXPECT_EQ(c.credits(), k.credits);
        EXPECT_EQ(c.service_given(), k.service_given);
        EXPECT_EQ(c.debounce_a(), k.debounce_a);
        EXPECT_EQ(c.debounce_b(), k.debounce_b);
        EXPECT_EQ(hm.ram8(RAM_COIN_OUT), k.out);
    }
}

// One slot step from registers; D0 is the capped sum whenever a coin came,
// set complete or not.
TEST_F(Coins, SlotStepAndDebounceRows) {
    native_regs_t regs = entry_regs();
    regs.a[0] = RAM_SLOT_A;
    regs.a[2] = RAM_SET_A;
    regs.a[4] = RAM_COUNT_A;
    regs.d[2] = COIN_CH_SLOT_A;
    regs.d[1] = IDLE;
    regs.d[3] = SW_A;
    const StackCall s;
    put(standard().credits(7).set_a_credits(4), IDLE, IDLE, true);
    RowResult r = call_row(0x000ECA, s, regs);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    native_regs_t want = returned_regs(s, regs);
    want.d[0] = 9;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(CoinRec::at(hm).count_a(), 1);
    EXPECT_EQ(CoinRec::at(hm).credits(), 7);
    EXPECT_EQ(queued(), Bytes{});

    regs.d[3] = 0;
    r = call_row(0x000ECA, s, regs);
    EXPECT_TRUE(same_regs(r.regs, returned_regs(s, regs))) << "no coin, D0 kept";

    regs.d[1] = uint8_t(~SW_A);
    put(standard().debounce_a(30), IDLE, IDLE, true);
    EXPECT_TRUE(declined_clean(call_row(0x000ECA, s, regs)));
    EXPECT_TRUE(declined_clean(call_row(0x000F04, s, regs)));
    put(standard().debounce_a(12), IDLE, IDLE, true);
    r = call_row(0x000F04, s, regs);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_EQ(CoinRec::at(hm).debounce_a(), 13);
    EXPECT_TRUE(writes_only(r, {{RAM_SLOT_A, RAM_SLOT_A}}));
    regs.d[1] = IDLE;  // the switch of D2's bit is up again
    ASSERT_TRUE(call_row(0x000F04, s, regs).done());
    EXPECT_EQ(CoinRec::at(hm).debounce_a(), 0);
}

TEST_F(Coins, CoinsStillNeededAndTakingACredit) {
    struct Case {
        uint16_t first, count, credits;
        uint32_t d0;
    };
    constexpr uint32_t D0 = 0xA5A5A5A5;
    const Case cases[] = {
        {0, 0, 0, 0xA5A500FF},
        {0, 0, 2, 0xA5A50000},
        {3, 1, 0, 0xA5A50002},
        {3, 1, 1, 0},
        {3, 3, 0, 0},
        {3, 5, 0, 0},  // negative as a word
        {0x8001, 2, 0, 0xA5A57FFF},  // the word difference wraps positive
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.first) + " " + hex(k.count) + " " + hex(k.credits));
        put(standard().coins_first(k.first).count_a(k.count).credits(k.credits), IDLE, IDLE, true);
        native_regs_t regs = entry_regs();
        regs.d[0] = D0;
        const StackCall s;
        const RowResult r = call_row(0x001016, s, regs);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        EXPECT_TRUE(r.ram.empty());
        native_regs_t want = returned_regs(s, regs);
        want.d[0] = k.d0;
        EXPECT_TRUE(same_regs(r.regs, want));
    }

    put(standard().credits(0), IDLE, IDLE, true);
    const StackCall s;
    const RowResult r = call_row(0x001034, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_EQ(CoinRec::at(hm).credits(), 0xFFFF) << "the 68k subtracts without a floor";
    EXPECT_TRUE(writes_only(r, {{RAM_CREDITS, RAM_CREDITS + 1}}));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(s)));
}

}  // namespace

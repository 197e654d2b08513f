// The player task's coin checks on the coin record, reading only.
#include "game/core/devboard.h"
#include "game/objects/player_task.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;

class PlayerCoins : public GameTest {};

TEST_F(PlayerCoins, StartReadyAndCoinsNeededFollowTheCoinRecord) {
    struct Case {
        uint16_t first, credits, counted, set_a;
        int32_t ready, needed;
    };
    const Case cases[] = {
        {0, 0, 0, 0x0002, -1, -1},
        {0, 1, 0, 0x0002, 0, 0},
        {0, 0, 1, 0x0002, -1, -1},     // one coin per credit: a coin counted is no credit yet
        {3, 2, 1, 0x0002, 0, 0},
        {3, 0, 0, 0x0002, -1, 3},
        {3, 0, 1, 0x0102, 0x0101, 2},   // the set word's high byte rides along
        {3, 0, 1, 0x0103, 0x0102, 2},   // ... and only the high byte: the low one is the difference
        {3, 0, 3, 0x0002, 0x00FF, 0},   // coins past the set wrap in the low byte
        {2, 0, 5, 0x0004, 0x00FF, 0},   // counted beyond the first coins: nothing needed
        {3, 0, 2, 0x0002, 0x0000, 1},   // one coin short
        {3, 0, 0x8005, 0x0002, 0x00FD, 0x7FFE},  // the difference is a signed word: here positive
        {0x8000, 0, 0, 0x0002, -1, 0},           // ... and here negative: nothing needed
        {3, 0, 0x8000, 0x0102, 0x0102, 0},       // a count with its top bit is a count
        {3, 0x8000, 1, 0x0002, 0, 0},            // credits are any non-zero word
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.first) + " " + hex(k.credits) + " " + hex(k.counted) + " " + hex(k.set_a));
        hm.put16(RAM_COINS_FIRST, k.first);
        hm.put16(RAM_CREDITS, k.credits);
        hm.put16(RAM_COUNT_A, k.counted);
        hm.put16(RAM_SET_A, k.set_a);
        int32_t ready = 0, needed = 0;
        const RowResult r = capture([&] {
            ready = Coin_CheckStartReady(&ctx);
            needed = Coin_CoinsNeeded(&ctx);
        });
        EXPECT_EQ(ready, k.ready);
        EXPECT_EQ(needed, k.needed);
        EXPECT_TRUE(r.ram.empty());
        EXPECT_TRUE(r.mmio.empty());
    }
}

}  // namespace

// A ship out of play: the coin check of its panel, the panel and failure
// texts, the join that ends in the defeat bookkeeping, high-score insertion,
// and the state that clears the bomb-icon rows.
#include <array>

#include "game/core/devboard.h"
#include "game/core/kernel.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "game/objects/player_task.h"
#include "tests/game/objects/player_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t HISCORE_ROW = 0x13D638, COIN_ROW = 0x0C77BE;

class PlayerPanel : public PlayerTaskTest {
protected:
    // Five entries, each 12 bytes that name their entry, scores falling.
    void table() {
        for (uint32_t e = 0; e < 5; e++)
            for (uint32_t i = 0; i < 12; i++) hm.put8(RAM_HISCORES + 12 * e + i, uint8_t(0x10 * (e + 1) + i));
        const std::array<uint32_t, 5> scores = {900, 700, 500, 300, 100};
        for (uint32_t e = 0; e < 5; e++) hm.put32(RAM_HISCORES + 12 * e, scores[e]);
    }
    std::vector<uint8_t> entry(uint32_t e) const {
        std::vector<uint8_t> out;
        for (uint32_t i = 0; i < 12; i++) out.push_back(hm.ram8(RAM_HISCORES + 12 * e + i));
        return out;
    }
    void coins(uint16_t first, uint16_t credits, uint16_t counted, uint16_t set_a) {
        hm.put16(RAM_COINS_FIRST, first);
        hm.put16(RAM_CREDITS, credits);
        hm.put16(RAM_COUNT_A, counted);
        hm.put16(RAM_SET_A, set_a);
    }
};

TEST_F(PlayerPanel, HighScoreInsertionShiftsTenBytesAndKeepsTheOlderOfATie) {
    struct Case {
        uint32_t score;
        int16_t rank;
    };
    // Scores compare signed: one with bit 31 set is below every entry.
    // Either player's record in A0; the other record holds a score that would
    // enter at the top and another stage.
    for (const Case k : {Case{1000, 0}, Case{700, 2}, Case{301, 3}, Case{101, 4}, Case{100, -1}, Case{50, -1},
                         Case{0x80000384, -1}}) {
        for (uint32_t n = 0; n < 2; n++) {
            SCOPED_TRACE(k.score);
            SCOPED_TRACE("player " + std::to_string(n + 1));
            table();
            const std::vector<uint8_t> before[5] = {entry(0), entry(1), entry(2), entry(3), entry(4)};
            put_ship(n, ship(n).score(k.score).stage_reached(6));
            put_ship(1 - n, ship(1 - n).score(5000).stage_reached(9));
            hm.put8(RAM_ROUTE_BITS, 0x5A);
            native_regs_t regs = entry_regs();
            regs.a[0] = PLAYER_RECS[n];
            const StackCall stack;
            const RowResult r = call_row(HISCORE_ROW, stack, regs);
            ASSERT_TRUE(r.done());
            EXPECT_TRUE(returned_to_caller(hm, r, stack));
            EXPECT_EQ(uint16_t(r.regs.d[1]), uint16_t(k.rank));
            EXPECT_EQ(r.regs.d[1] >> 16, regs.d[1] >> 16);
            if (k.rank < 0) {
                EXPECT_EQ(r.regs.a[1], RAM_HISCORES + 60);
                EXPECT_TRUE(r.ram.empty());
                continue;
            }
            const uint32_t e = uint32_t(k.rank);
            EXPECT_EQ(r.regs.a[1], RAM_HISCORES + 12 * e);
            for (uint32_t i = 0; i < e; i++) EXPECT_EQ(entry(i), before[i]);
            for (uint32_t i = e + 1; i < 5; i++) {
                std::vector<uint8_t> moved = before[i - 1];
                moved[10] = before[i][10];  // the last two bytes stay where they were
                moved[11] = before[i][11];
                EXPECT_EQ(entry(i), moved) << i;
            }
            std::vector<uint8_t> mine = before[e];  // the initials stay; the next loop moved them down too
            mine[0] = 0, mine[1] = 0, mine[2] = uint8_t(k.score >> 8), mine[3] = uint8_t(k.score);
            mine[4] = 6, mine[5] = 0x5A;
            EXPECT_EQ(entry(e), mine);
        }
    }
}

TEST_F(PlayerPanel, CoinCheckAnswersInTheLowByteAndMarksAContinue) {
    struct Case {
        uint8_t free_play;
        int16_t continuing;
        uint16_t first, credits, counted, set_a;
        uint8_t result;
        bool marked;
    };
    const Case cases[] = {
        {1, 5, 3, 0, 0, 4, 0x00, false},     // free play answers first, untouched flags
        {0, 5, 3, 0, 1, 4, 0x02, true},      // a continue counts the first coins
        {0, 5, 0, 0, 0, 4, 0xFF, true},      // ... or without them only credits
        {0, 5, 0, 1, 0, 4, 0x00, true},
        {0, 0, 3, 0, 1, 4, 0x02, true},      // a continue timer of 0 is running
        {0, 5, 3, 1, 1, 4, 0x00, true},      // a continue with a credit needs no coin
        {0, 5, 3, 0, 3, 4, 0x00, true},      // the coins counted reach the first coins
        {0, 5, 3, 0, 4, 4, 0x00, true},      // ... or pass them
        {0, -1, 3, 0, 1, 0x0104, 0x03, false},  // joining: the set word less the coins, in full
        {0, int16_t(0x8000), 3, 0, 2, 0x0104, 0x02, false},  // a timer word with its top bit is no continue
        {0, 0x7FFF, 3, 0, 2, 0x0104, 0x01, true},
        {0, -1, 3, 0, 0, 4, 0xFF, false},
        {0, -1, 3, 2, 1, 4, 0x00, false},
        {0, -1, 0, 0, 0, 4, 0xFF, false},
        {0, -1, 0, 0, 1, 4, 0xFF, false},     // one coin per credit: a coin counted is no credit
    };
    // Each case for either player's record, the other record's continue
    // timer of the opposite sign.
    for (const Case& k : cases) {
        for (uint32_t n = 0; n < 2; n++) {
            SCOPED_TRACE(int(k.continuing) * 1000 + k.first * 100 + k.credits * 10 + k.counted);
            SCOPED_TRACE("player " + std::to_string(n + 1));
            hm.put8(RAM_FREE_PLAY, k.free_play);
            hm.put8(RAM_FREE_PLAY + 1, 0x5A);  // the next setting's byte is no free play
            hm.put8(RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
            coins(k.first, k.credits, k.counted, k.set_a);
            put_ship(n, ship(n).continue_timer(k.continuing));
            put_ship(1 - n, ship(1 - n).continue_timer(k.continuing < 0 ? 5 : -1));
            native_regs_t regs = entry_regs();
            regs.a[0] = PLAYER_RECS[n];
            const StackCall stack;
            const RowResult r = call_row(COIN_ROW, stack, regs);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(uint8_t(r.regs.d[0]), k.result);
            EXPECT_EQ(r.regs.d[0] >> 8, regs.d[0] >> 8);
            EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), k.marked ? 0x90 : 0x10);
        }
    }
    hm.put8(RAM_FREE_PLAY, 0);
    hm.put8(RAM_RANDOM_START, 0x40);
    EXPECT_EQ(Player_CoinCheckB(&ctx), 0x40);
    hm.put8(RAM_FREE_PLAY, 2);
    EXPECT_EQ(Player_CoinCheckB(&ctx), 2);
}

TEST_F(PlayerPanel, FailureTextFollowsTheCodeAndBlinksOnFrameBitFive) {
    struct Case {
        uint8_t frame;
        int32_t code;
        std::string text;
    };
    const Case cases[] = {
        {0x00, 0x80, "INS"}, {0x00, 0x7F, "NEED7COINS"}, {0x00, 0x100, "GO"}, {0xDF, 0, "GO"},
        {0x00, 0, "GO"}, {0x00, -1, "INS"}, {0x00, 1, "NEED1COIN"}, {0x00, 3, "NEED3COINS"}, {0x20, 3, "___"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        hm.put8(KERN_FRAME_LOW, k.frame);
        int32_t end = 0;
        const RowResult r = capture([&] { end = Player_FailText(&ctx, k.code, 5, 9); });
        EXPECT_EQ(text_row(5, 9, uint32_t(k.text.size())), k.text);
        EXPECT_EQ(end, int32_t(GFX_TEXT_RAM + 128 * 9 + 2 * (5 + k.text.size())));
        EXPECT_TRUE(writes_only(r, {{GFX_TEXT_RAM + 128 * 9 + 10, uint32_t(end) - 1}}));
        EXPECT_EQ(colour_at(5, 9), 14);  // colour 7
    }
    EXPECT_EQ(hm.ram16(GFX_TEXT_RAM + 128 * 9 + 2 * 9), (7 << 9) | '3');  // the digit cell
}

TEST_F(PlayerPanel, WaitingPanelTextsByStateOfThePlayer) {
    struct Case {
        const char* what;
        uint8_t player_flags, autopilot, continue_text;
        int16_t continuing;
        uint16_t credits;
        std::array<std::string, 3> rows;  // rows y .. y + 2 of player 2's panel
    };
    const Case cases[] = {
        {"panel off", 0x80, 0, 1, 0, 0, {"___", "___", "___"}},
        {"demo", 0, 0x80, 1, 0, 1, {"GO", "___", "DEMO"}},
        {"game over", 0, 0, 1, 0, 0, {"INS", "___", "OVER"}},
        {"continue", 0, 0, 1, 9, 1, {"GO", "___", "CONT"}},
        {"continue without its text", 0, 0, 0, 9, 1, {"___", "DEMO", "___"}},
        {"a continue at its last frame", 0, 0, 1, 1, 1, {"GO", "___", "CONT"}},
        {"never joined", 0, 0, 0, -1, 0, {"INS", "___", "OVER"}},
        {"game over without the continue text", 0, 0, 0, 0, 0, {"INS", "___", "OVER"}},
    };
    // Each player's panel at its own place: player 1 at column 3, row 21,
    // player 2 at column 40, row 5; the other player is in play.
    struct Panel {
        uint16_t column, row;
    };
    const Panel panels[] = {{3, 21}, {40, 5}};
    for (const Case& k : cases) {
        for (uint32_t n = 0; n < 2; n++) {
            SCOPED_TRACE(std::string(k.what) + ", player " + std::to_string(n + 1));
            for (uint32_t a = GFX_TEXT_RAM; a < GFX_TEXT_RAM + 0x1000; a += 4) hm.put32(a, 0);
            hm.put8(RAM_PLAYER_FLAGS, k.player_flags);
            hm.put8(RAM_AUTOPILOT, k.autopilot);
            hm.put8(RAM_AUTOPILOT + 1, 0xFF);  // player 1's autopilot channel, idle: no demo bit
            hm.put8(RAM_CONTINUE_TEXT, k.continue_text);
            coins(0, k.credits, 0, 0);
            put_ship(1 - n, ship(1 - n).handler(0x0C6000));
            put_ship(n, ship(n).lives(-1).continue_timer(k.continuing).handler(SHIP_WAITING));
            channel(n, 0xFF, 0xFF);
            const RowResult r = run_obj(SHIP_WAITING, PLAYER_RECS[n]);
            ASSERT_TRUE(r.done());
            const Panel p = panels[n], other = panels[1 - n];
            for (uint16_t i = 0; i < 3; i++) {
                EXPECT_EQ(text_row(p.column, uint16_t(p.row + i), uint32_t(k.rows[i].size())), k.rows[i]) << i;
                EXPECT_EQ(hm.ram32(GFX_TEXT_RAM + 128u * (other.row + i) + 2u * other.column), 0u) << i;
            }
            EXPECT_EQ(ship_at(n).handler(), SHIP_WAITING);
            EXPECT_TRUE(writes_only(r, {{GFX_TEXT_RAM, GFX_TEXT_RAM + 0xFFF}, {RAM_SYS_FLAGS, RAM_SYS_FLAGS}}));
        }
    }
}

// Only the start bit of the pressed-edge byte of the ship's own channel
// counts; the other player's channel always shows the opposite start bit.
TEST_F(PlayerPanel, StartWithACreditDeclinesAfterTheBookkeeping) {
    struct Case {
        const char* what;
        uint32_t n;
        uint16_t credits;
        uint8_t current, edges;
        bool declines;
    };
    const Case cases[] = {
        {"start pressed with a credit", 0, 1, 0x7F, 0x7F, true},
        {"without a credit", 0, 0, 0x7F, 0x7F, false},
        {"without the press", 0, 1, 0xFF, 0xFF, false},
        {"start held from an earlier frame", 0, 1, 0x7F, 0xFF, false},
        {"other inputs pressed, not start", 0, 1, 0x80, 0x80, false},
        {"player 2 pressed on its own channel", 1, 1, 0x7F, 0x7F, true},
        {"player 2 not pressed, player 1 pressed", 1, 1, 0xFF, 0xFF, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        coins(0, k.credits, 0, 0);
        put_ship(k.n, ship(k.n).lives(-1).continue_timer(-1).handler(SHIP_WAITING));
        channel(k.n, k.current, k.edges);
        channel(1 - k.n, uint8_t(k.current ^ 0x80), uint8_t(k.edges ^ 0x80));
        const RowResult r = run_obj(SHIP_WAITING, PLAYER_RECS[k.n]);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(ship_at(k.n).handler(), SHIP_WAITING);
        }
    }
}

TEST_F(PlayerPanel, DefeatBookkeepingEntersAContinuingScoreUnderDefaultInitials) {
    table();
    hm.put16(RAM_START_BOMBS, 3);
    put_ship(0, ship(0).score(800).continue_timer(40).defeat(0x01).shot_level(7).arm_level(14));
    int result = 0;
    const RowResult r = capture([&] { result = Player_DefeatBookKeeping(&ctx, PLAYER_RECS[0]); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(hm.ram32(RAM_HISCORES + 12), 800u);
    EXPECT_EQ(entry(1)[6], 'C');
    EXPECT_EQ(entry(1)[7], 'N');
    EXPECT_EQ(entry(1)[8], 'T');
    EXPECT_EQ(entry(1)[9], 0);
    EXPECT_EQ(entry(1)[10], 0x2A);  // the name ends at its zero; the kept bytes stay
    const Ship s = ship_at(0);
    EXPECT_EQ(s.score(), 0u);
    EXPECT_EQ(s.defeat(), 0x81);
    EXPECT_EQ(s.shot_level(), 3);  // the respawn's weapon loss
    EXPECT_EQ(s.arm_level(), 10);
    EXPECT_FALSE(obj_is_free(hm, 7, 0));
    EXPECT_EQ(GameObj::at(hm, obj_addr(7, 0)).handler(), 0x11A956u);
    EXPECT_EQ(GameObj::at(hm, obj_addr(7, 0)).parent(), PLAYER_RECS[0]);
    EXPECT_EQ(GameObj::at(hm, obj_addr(7, 0)).param(), 0u);
    EXPECT_EQ(GameObj::at(hm, obj_addr(11, 0)).handler(), ENTRY_EFFECT_START);
    EXPECT_TRUE(r.mmio.empty());

    // With group 7 full the defeat object goes on into group 8.
    table();
    pool_all_free(hm);
    fill_group(hm, 7);
    put_ship(0, ship(0).score(800).continue_timer(40).defeat(0x01));
    capture([&] { result = Player_DefeatBookKeeping(&ctx, PLAYER_RECS[0]); });
    EXPECT_EQ(GameObj::at(hm, obj_addr(8, 0)).handler(), 0x11A956u);
    EXPECT_EQ(GameObj::at(hm, obj_addr(8, 0)).parent(), PLAYER_RECS[0]);
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
    pool_all_free(hm);

    // A continue timer of 0 is not negative: the score is entered as well.
    table();
    put_ship(0, ship(0).score(800).continue_timer(0).defeat(0x01));
    capture([&] { result = Player_DefeatBookKeeping(&ctx, PLAYER_RECS[0]); });
    EXPECT_EQ(hm.ram32(RAM_HISCORES + 12), 800u);
    EXPECT_EQ(ship_at(0).defeat(), 0x81);
    pool_all_free(hm);

    // Player 2's record alike, player 1's left as it was.
    table();
    put_ship(0, ship(0).score(300).continue_timer(40).defeat(0x01));
    put_ship(1, ship(1).score(800).continue_timer(40).defeat(0x02));
    capture([&] { result = Player_DefeatBookKeeping(&ctx, PLAYER_RECS[1]); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(hm.ram32(RAM_HISCORES + 12), 800u);
    EXPECT_EQ(entry(1)[6], 'C');
    EXPECT_EQ(ship_at(1).score(), 0u);
    EXPECT_EQ(ship_at(1).defeat(), 0x82);
    EXPECT_EQ(ship_at(0).score(), 300u);
    EXPECT_EQ(ship_at(0).defeat(), 0x01);
    EXPECT_EQ(GameObj::at(hm, obj_addr(7, 0)).parent(), PLAYER_RECS[1]);
    pool_all_free(hm);

    // A continuing score below the table: no entry, no initials past its end,
    // the rest of the bookkeeping as for one that enters.
    table();
    for (uint32_t a = RAM_HISCORES + 60; a < RAM_HISCORES + 72; a++) hm.put8(a, 0x3C);
    put_ship(0, ship(0).score(50).continue_timer(40).defeat(0x01));
    const std::vector<uint8_t> below[5] = {entry(0), entry(1), entry(2), entry(3), entry(4)};
    capture([&] { result = Player_DefeatBookKeeping(&ctx, PLAYER_RECS[0]); });
    EXPECT_EQ(result, -1);
    for (uint32_t e = 0; e < 5; e++) EXPECT_EQ(entry(e), below[e]) << e;
    for (uint32_t a = RAM_HISCORES + 60; a < RAM_HISCORES + 72; a++) EXPECT_EQ(hm.ram8(a), 0x3C) << hex(a);
    EXPECT_EQ(ship_at(0).score(), 0u);
    EXPECT_EQ(ship_at(0).defeat(), 0x81);
    EXPECT_EQ(GameObj::at(hm, obj_addr(7, 0)).handler(), 0x11A956u);
    pool_all_free(hm);

    // A player who never joined only loses the score.
    table();
    put_ship(1, ship(1).score(800).continue_timer(-1));
    capture([&] { result = Player_DefeatBookKeeping(&ctx, PLAYER_RECS[1]); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(hm.ram32(RAM_HISCORES + 12), 700u);
    EXPECT_EQ(ship_at(1).score(), 0u);
    EXPECT_EQ(Player_StageFail(&ctx), -1);
}

TEST_F(PlayerPanel, ClearStateBlanksBothIconRowsInColourZero) {
    // Each player's rows at the offset of its own index: 0x706, 0x806.
    for (uint32_t n = 0; n < 2; n++) {
        SCOPED_TRACE(n);
        const uint32_t at = GFX_TEXT_RAM + 0x706 + 0x100 * n, other = GFX_TEXT_RAM + 0x706 + 0x100 * (1 - n);
        put_ship(n, ship(n).lives(-1).handler(SHIP_CLEAR_ICONS));
        for (uint32_t a = GFX_TEXT_RAM + 0x700; a < GFX_TEXT_RAM + 0x906; a++) hm.put8(a, 0x77);
        const RowResult r = run_obj(SHIP_CLEAR_ICONS, PLAYER_RECS[n]);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(text_at(at, 2), "..");
        EXPECT_EQ(text_at(at + 0x80, 2), "..");
        EXPECT_EQ(hm.ram8(at), 0);
        EXPECT_EQ(hm.ram8(at + 4 + 1), 0x77);  // only the string's cells
        EXPECT_EQ(hm.ram32(other), 0x77777777u) << "the other player's rows";
        EXPECT_EQ(hm.ram32(other + 0x80), 0x77777777u);
        EXPECT_EQ(ship_at(n).handler(), SHIP_WAITING);
    }
}

}  // namespace

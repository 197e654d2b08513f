// The ranking after a game: the entry's insertion and marks, the countdown
// frames and their ends, and whole name entries run frame by frame under the
// kernel.
#include <functional>

#include "game/core/gfx.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "game/flow/seg_13D69A.h"
#include "game/objects/objects_ram.h"
#include "tests/support/game_records.h"
#include "tests/support/segment_scenario.h"
#include "title_fixture.h"

namespace {

using namespace tq_test;
using title_test::rom_string;
using title_test::text_at;

constexpr uint32_t PLAYER[2] = {PLAYER1_REC, PLAYER2_REC};
constexpr uint32_t INPUT[2] = {0x40A600, 0x40A680};

// Player record fields the ranking reads.
constexpr uint32_t REPEAT = 6, INDEX = 34, LETTER = 58, CURSOR = 62, CHANNEL = 68, PLACE = 72, STAGE = 104;

// Input bits, active low: held keys in the first byte, edges in the second.
constexpr uint8_t NONE = 0xFF, NEXT = 0xF7, PREV = 0xFB, RIGHT = 0xEF;

// Letter wheel: A-Z, 0-9, then '!' so that a wrap shows.
constexpr char WHEEL[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!";
constexpr uint8_t LABEL_COLOUR[2] = {0x02, 0x03};

uint32_t entry_at(uint32_t i) { return RAM_HISCORES + 12 * i; }
uint32_t label_cell(uint32_t place) { return GFX_TEXT_RAM + 256 * place + 0x690; }

void ranking_rom(HandMachine& hm) {
    rom_string(hm, 0x13DAAA, "BEST");
    rom_string(hm, 0x13DAB6, "RANK SCORE");
    rom_string(hm, 0x13D79A, "TIME");
    rom_string(hm, 0x13DAD1, "'");
    for (uint32_t g = 0; g < 40; g++) hm.poke_rom_bytes(0x13D5C8 + 2 * g, {uint8_t('a' + g % 26), uint8_t('0' + g % 10)});
    hm.poke_rom32(0x13D916, 0x0B2100);
    hm.poke_rom32(0x13D916 + 4, 0x0B2200);
    hm.poke_rom8(0x0B2100, LABEL_COLOUR[0]);
    rom_string(hm, 0x0B2101, "ONE");
    hm.poke_rom8(0x0B2200, LABEL_COLOUR[1]);
    rom_string(hm, 0x0B2201, "TWO");
    for (uint32_t i = 0; i < 37; i++) hm.poke_rom8(0x13D926 + i, uint8_t(WHEEL[i]));
    hm.poke_rom16(0x106B6, 0xFE5F);
}

// Five entries from 9000 down to 1000 with initials AAA to EEE; the players
// with their scores and stages; the last byte of each initials field tells
// the entries apart when they move.
void ranking_ram(HandMachine& hm, uint32_t score1, uint32_t score2) {
    for (uint32_t i = 0; i < 5; i++) {
        hm.put32(entry_at(i), 9000 - 2000 * i);
        hm.put8(entry_at(i) + 4, uint8_t(i + 2));
        hm.put8(entry_at(i) + 5, uint8_t(0x12 * i));
        const uint8_t c = uint8_t('A' + i);
        hm.put_bytes(entry_at(i) + 6, {c, c, c, 0, 0xE0, uint8_t(0xE0 + i)});
    }
    const uint32_t scores[2] = {score1, score2};
    for (uint32_t p = 0; p < 2; p++) {
        hm.put32(PLAYER[p] + PLACE, scores[p]);
        hm.put16(PLAYER[p] + INDEX, uint16_t(p));
        hm.put16(PLAYER[p] + INDEX + 2, uint16_t(0x5A5A + p));
        hm.put32(PLAYER[p] + CHANNEL, INPUT[p]);
        hm.put8(PLAYER[p] + STAGE, uint8_t(5 + p));
        hm.put16(PLAYER[p] + REPEAT, 7);
        hm.put16(PLAYER[p] + LETTER, 9);
        hm.put16(PLAYER[p] + CURSOR, 2);
        // The words after the three cleared ones, which stay.
        for (uint32_t f : {REPEAT, LETTER, CURSOR}) hm.put16(PLAYER[p] + f + 2, uint16_t(0x6100 + f));
        hm.put_bytes(INPUT[p], {NONE, NONE});
    }
    hm.put8(RAM_ROUTE_BITS, 0xA4);
}

std::string initials(const HandMachine& hm, uint32_t i) {
    std::string s;
    for (uint32_t k = 0; k < 3; k++) s.push_back(char(hm.ram8(entry_at(i) + 6 + k)));
    return s;
}

class Ranking : public GameTest {
protected:
    void SetUp() override { ranking_rom(hm); }
    // Entry registers with the task's stack.
    static native_regs_t task_regs(uint32_t pc) {
        native_regs_t r = entry_regs();
        r.a[7] = 0x41E800;
        r.pc = pc;
        return r;
    }
};

// Player 1 lands at place 1, then player 2 beats everybody and pushes him to
// place 2: the marks pass finds both where they ended up.
TEST_F(Ranking, EntryInsertsBothScoresAndMarksWhereTheyLanded) {
    ranking_ram(hm, 8000, 9500);
    native_regs_t in = task_regs(RANKING_ENTRY);
    in.a[3] = 0x41D000;  // a register pointing into work RAM is not written through
    for (uint32_t a = 0x41CFF0; a < 0x41D000; a += 4) hm.put32(a, 0x5A5A5A5A);
    const RowResult r = call_row(RANKING_ENTRY, in);
    ASSERT_TRUE(r.done());
    for (uint32_t a = 0x41CFF0; a < 0x41D000; a += 4) EXPECT_EQ(hm.ram32(a), 0x5A5A5A5Au) << hex(a);
    EXPECT_EQ(r.regs.pc, RANKING_WAIT);

    EXPECT_EQ(hm.ram32(entry_at(0)), 9500u);
    EXPECT_EQ(hm.ram32(entry_at(2)), 8000u);
    EXPECT_EQ(hm.ram8(entry_at(0) + 4), 6) << "player 2's stage";
    EXPECT_EQ(hm.ram8(entry_at(2) + 5), 0xA4) << "the route bits";
    // Both marks "..." with this frame's letter already at the cursor; the
    // entries that were there moved down a place.
    EXPECT_EQ(initials(hm, 0), "A..");
    EXPECT_EQ(initials(hm, 2), "A..");
    EXPECT_EQ(initials(hm, 1), "AAA");
    EXPECT_EQ(initials(hm, 3), "BBB");
    EXPECT_EQ(initials(hm, 4), "CCC");
    EXPECT_EQ(hm.ram32(PLAYER[0] + PLACE), 2u);
    EXPECT_EQ(hm.ram32(PLAYER[1] + PLACE), 0u);
    for (uint32_t p = 0; p < 2; p++) {
        EXPECT_EQ(hm.ram16(PLAYER[p] + LETTER), 0) << p;
        EXPECT_EQ(hm.ram16(PLAYER[p] + CURSOR), 0) << p;
        EXPECT_EQ(hm.ram16(PLAYER[p] + REPEAT), 0) << p;
        for (uint32_t f : {REPEAT, LETTER, CURSOR}) EXPECT_EQ(hm.ram16(PLAYER[p] + f + 2), 0x6100 + f) << p << " " << f;
    }
    EXPECT_EQ(text_at(hm, label_cell(0), 3), "TWO");
    EXPECT_EQ(text_at(hm, label_cell(2), 3), "ONE");
    EXPECT_EQ(text_at(hm, 0x61C41C), "BEST");

    // The registers: the saves stay on the stack until the game program's
    // end of the ranking, the frame's results on top.
    native_regs_t want = in;
    want.a[7] = in.a[7] - 28;
    want.pc = RANKING_WAIT;
    want.d[7] = 1800;
    want.d[0] = 0x0001FFFF;  // player 2's mark, the loop count run out
    want.d[1] = 2;           // both players entering
    want.d[2] = 0;           // 12 x player 2's place
    want.d[3] = (in.d[3] & 0xFFFFFF00) | LABEL_COLOUR[1];
    want.a[0] = RAM_SHIP_SPRITE;
    want.a[1] = entry_at(0);
    // The fifth entry (5000, 4 stages, route 0x24) sets what the table walk leaves.
    want.d[4] = uint32_t(2 * 4 - 18);
    want.d[5] = 1;
    want.a[2] = 0x13D5C8 + 2 * (3 * 4 / 2 + 3);
    EXPECT_TRUE(same_regs(r.regs, want));

    for (uint32_t k = 0; k < 7; k++) {
        const uint32_t saved[7] = {in.d[0], in.d[1], in.d[2], in.d[3], in.a[0], in.a[1], in.a[2]};
        EXPECT_EQ(hm.ram32(want.a[7] + 4 * k), saved[k]) << "save " << k;
    }
    // Player 2's step: D0, D1, A0-A3 saved under the return address 0x13D740.
    EXPECT_EQ(hm.ram32(want.a[7] - 28), 0x13D740u);
    const uint32_t step_saves[6] = {0x00010000, 1, PLAYER[1], entry_at(0), want.a[2], in.a[3]};
    for (uint32_t k = 0; k < 6; k++) EXPECT_EQ(hm.ram32(want.a[7] - 24 + 4 * k), step_saves[k]) << "step save " << k;
}

// A score that does not make the table: the player is skipped and nobody's
// initials are touched; with both players out the first frame ends it.
TEST_F(Ranking, PlayersOutsideTheTableAreSkipped) {
    ranking_ram(hm, 900, 8000);
    const native_regs_t in = task_regs(RANKING_ENTRY);
    RowResult r = call_row(RANKING_ENTRY, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(PLAYER[0] + PLACE), 0xFFFFFFFFu);
    EXPECT_EQ(hm.ram32(PLAYER[1] + PLACE), 1u);
    EXPECT_EQ(r.regs.d[1], 1u);
    EXPECT_EQ(text_at(hm, label_cell(1), 3), "TWO");
    EXPECT_EQ(hm.ram32(entry_at(4)), 3000u) << "1000 fell off the table";
    // The fifth place is found too.
    ranking_ram(hm, 1500, 500);
    r = call_row(RANKING_ENTRY, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(PLAYER[0] + PLACE), 4u);
    EXPECT_EQ(r.regs.d[1], 0xFFFFFF01u) << "player 2's failed search, one player counted";

    ranking_ram(hm, 900, 500);
    r = call_row(RANKING_ENTRY, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[1], 0xFFFFFF00u) << "the failed search's -1, nobody counted";
    EXPECT_EQ(r.regs.d[2], 0xFFFFFFFFu);
    EXPECT_EQ(r.regs.d[0], 0xFFFF) << "player 2's score, the loop count run out";
    for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(initials(hm, i), std::string(3, char('A' + i)));
    // With nobody entering, the table's save of D0-D3 and A0 stays under the entry's saves:
    // the marks pass's D0 and D1, the insert pass's count in D2.
    const uint32_t table_saves[5] = {0, 0xFFFFFFFF, in.d[2] & 0xFFFF0000, in.d[3], PLAYER[1]};
    for (uint32_t k = 0; k < 5; k++) EXPECT_EQ(hm.ram32(in.a[7] - 28 - 20 + 4 * k), table_saves[k]) << "table save " << k;
    native_regs_t next = r.regs;
    next.pc = RANKING_FRAME;
    EXPECT_TRUE(declined_clean(call_row(RANKING_FRAME, next)));
}

// The countdown shows D7 / 60 before the frame counts it down; the frame
// where it would pass below 0 is left to the game program.
TEST_F(Ranking, CountdownFramesAndItsEnd) {
    ranking_ram(hm, 8000, 500);
    const RowResult entry = call_row(RANKING_ENTRY, task_regs(RANKING_ENTRY));
    ASSERT_TRUE(entry.done());
    // The seconds are the whole long over 60; the count is its low word.
    struct Case {
        uint32_t d7;
        const char* shown;
    } cases[] = {{1800, "30"}, {1799, "29"}, {60, "01"}, {59, "00"}, {1, "00"}, {0x00010000 | 60, "93"}};
    std::vector<uint32_t> saves;
    for (uint32_t k = 0; k < 7; k++) saves.push_back(hm.ram32(entry.regs.a[7] + 4 * k));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d7);
        native_regs_t in = entry.regs;
        in.pc = RANKING_FRAME;
        in.d[7] = c.d7;
        in.a[3] = 0x41D000;  // a register pointing into work RAM is not written through
        for (uint32_t a = 0x41CFF0; a < 0x41D000; a += 4) hm.put32(a, 0x5A5A5A5A);
        const RowResult r = call_row(RANKING_FRAME, in);
        ASSERT_TRUE(r.done());
        for (uint32_t a = 0x41CFF0; a < 0x41D000; a += 4) EXPECT_EQ(hm.ram32(a), 0x5A5A5A5Au) << hex(a);
        for (uint32_t k = 0; k < 7; k++) EXPECT_EQ(hm.ram32(in.a[7] + 4 * k), saves[k]) << "entry save " << k;
        // Player 1 alone enters: its step's saves stay, D0 with the loop count 1 in its low word.
        EXPECT_EQ(hm.ram32(in.a[7] - 28), 0x13D740u);
        EXPECT_EQ(hm.ram32(in.a[7] - 24) & 0xFFFF, 1u);
        EXPECT_EQ(hm.ram32(in.a[7] - 16), PLAYER[0]);
        EXPECT_EQ(r.regs.pc, RANKING_WAIT);
        EXPECT_EQ(text_at(hm, 0x61CCA0), std::string("TIME") + c.shown);
        EXPECT_EQ(hm.ram8(0x61CCA0), 12) << "label colour 6";
        EXPECT_EQ(hm.ram16(0x61CCA8), 0x0E00 + c.shown[0]) << "digits colour 7";
        EXPECT_EQ(r.regs.d[7], (c.d7 & 0xFFFF0000) | uint16_t(c.d7 - 1));
        EXPECT_EQ(r.regs.d[0], 0x0061FFFFu) << "the cell after the digits, the loop count run out";
        EXPECT_EQ(r.regs.d[1], (c.d7 / 60 & 0xFFFFFF00) | 1) << "the seconds, one player counted in the low byte";
        EXPECT_EQ(r.regs.a[7], in.a[7]);
    }
    native_regs_t last = entry.regs;
    last.pc = RANKING_FRAME;
    last.d[7] = 0x12340000;
    EXPECT_TRUE(declined_clean(call_row(RANKING_FRAME, last)));
    // Only D1's low byte says whether anyone entered in the last frame.
    for (const auto& [d1, runs] : {std::pair{0x00000100u, false}, std::pair{0xFFFFFF01u, true}}) {
        SCOPED_TRACE(hex(d1));
        native_regs_t in = entry.regs;
        in.pc = RANKING_FRAME;
        in.d[1] = d1;
        in.d[7] = 100;
        const RowResult r = call_row(RANKING_FRAME, in);
        if (runs) EXPECT_EQ(r.regs.pc, RANKING_WAIT);
        else EXPECT_TRUE(declined_clean(r));
    }
    native_regs_t elsewhere = entry.regs;
    EXPECT_EQ(Seg_13D69A(&ctx, &elsewhere, 0x13D718), 0xFFFFFFFFu);
    // A table heading without its end: the table cannot be drawn and the frame goes to the game.
    for (uint32_t i = 0; i < 5000; i++) hm.poke_rom8(0x13DAAA + i, 'X');
    native_regs_t in = entry.regs;
    in.pc = RANKING_FRAME;
    in.d[7] = 100;
    EXPECT_TRUE(call_row(RANKING_FRAME, in).declined());
}

// ---- whole name entries under the kernel -------------------------------------------------

constexpr uint32_t SLOT = 1;
// The game program's end of the ranking stands in as a yield loop.
constexpr uint32_t ENDED = RANKING_FRAME + 2;

class RankingScenario : public SegmentScenario {
protected:
    void build(uint32_t score1, uint32_t score2) {
        ranking_rom(hm);
        ranking_ram(hm, score1, score2);
        yields_at({RANKING_WAIT});
        hm.poke_rom_bytes(RANKING_FRAME, {0x4E, 0x45, 0x60, 0xFC});
        start_task(SLOT, RANKING_ENTRY);
    }
    // Each player's keys for a frame: {held, edges}.
    using Keys = std::function<std::array<uint8_t, 2>(uint32_t player, uint32_t frame)>;
    bool run_to_end(const Keys& keys, uint32_t cap, std::vector<ScenarioFrame>* frames) {
        return run_until(SLOT, ENDED, cap, frames, [&](uint32_t f) {
            for (uint32_t p = 0; p < 2; p++) {
                const auto k = keys(p, f);
                hm.put_bytes(INPUT[p], {k[0], k[1]});
            }
        });
    }
};

// Player 1 holds "next" for 25 frames (a step, the wait, then a step every
// frame from the 20th), steps back once and moves on through the three
// initials; player 2 wraps the wheel both ways and finishes first.
TEST_F(RankingScenario, TwoPlayersSpellTheirInitials) {
    build(8000, 9500);
    const Keys keys = [](uint32_t p, uint32_t f) -> std::array<uint8_t, 2> {
        if (p == 0) {
            if (f < 25) return {NEXT, NONE};
            if (f == 28) return {PREV, NONE};
            if (f == 26 || f == 29 || f == 31) return {NONE, RIGHT};
            return {NONE, NONE};
        }
        if (f == 0) return {PREV, NONE};
        if (f == 3) return {NEXT, NONE};
        if (f == 2 || f == 4 || f == 5) return {NONE, RIGHT};
        return {NONE, NONE};
    };
    std::vector<ScenarioFrame> frames;
    ASSERT_TRUE(run_to_end(keys, 100, &frames));
    // Player 1 is counted in the frame he finishes, the next frame finds
    // nobody entering and the one after that ends.
    EXPECT_EQ(frames.size(), 34u);
    EXPECT_EQ(frames_at(frames, SLOT, RANKING_FRAME), 33u);

    EXPECT_EQ(initials(hm, 0), "!AA");
    EXPECT_EQ(initials(hm, 2), "GFF");
    EXPECT_EQ(hm.ram32(PLAYER[0] + PLACE), 0xFFFFFFFFu);
    EXPECT_EQ(hm.ram32(PLAYER[1] + PLACE), 0xFFFFFFFFu);
    // The last frame drawn shows both names and the countdown of frame 32.
    EXPECT_EQ(text_at(hm, 0x61CCA0), "TIME29");
    EXPECT_EQ(text_at(hm, 0x61C69A + 54, 3), "!AA");
    EXPECT_EQ(text_at(hm, 0x61C69A + 2 * 256 + 54, 3), "GFF");
    EXPECT_EQ(row_declines(), 1u) << "only the frame that hands the end to the game program";
}

// A player who never finishes: 1800 frames of countdown after the entry,
// the cursor key ignored on the last one, then the game program's end.
TEST_F(RankingScenario, CountdownRunsOutWithTheCursorKeyIgnoredAtZero) {
    build(8000, 500);
    const Keys keys = [](uint32_t p, uint32_t f) -> std::array<uint8_t, 2> {
        if (p == 0 && (f == 1 || f == 2 || f == 1800)) return {NONE, RIGHT};
        return {NONE, NONE};
    };
    std::vector<ScenarioFrame> frames;
    ASSERT_TRUE(run_to_end(keys, 1810, &frames));
    EXPECT_EQ(frames.size(), 1802u);
    EXPECT_EQ(hm.ram16(PLAYER[0] + CURSOR), 2);
    EXPECT_EQ(hm.ram32(PLAYER[0] + PLACE), 1u) << "still entering";
    EXPECT_EQ(text_at(hm, 0x61CCA0), "TIME00");
    EXPECT_EQ(initials(hm, 1), "AAA");
}

}  // namespace

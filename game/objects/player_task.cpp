/*
 * Decides whether a ship out of play may start, prints the matching panel line, and files the
 * score of a player who has a continue running. The coin checks share one kind of result, which
 * Player_FailText turns into text: 0 lets the start through, -1 means nothing is inserted, and
 * other values carry the coins still missing. None of them spends a credit.
 * Player_DefeatBookKeeping inserts the score into the table, clears it in the record and then
 * hands the record to Player_Respawn, whose result it returns.
 */
#include "game/objects/player_task.h"

#include "game/core/devboard.h"
#include "game/core/gfx.h"
#include "game/core/kernel.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "game/objects/player_task_detail.h"
#include "native/vqmem_shim.h"

using namespace player_task;

namespace {


constexpr uint16_t TEXT_COLOUR = 7;

constexpr uint32_t HISCORE_ENTRIES = 5, HISCORE_SIZE = 12;
constexpr uint32_t HISCORE_END = RAM_HISCORES + HISCORE_ENTRIES * HISCORE_SIZE;
enum : uint32_t { HS_SCORE = 0, HS_STAGE = 4, HS_ROUTE = 5, HS_INITIALS = 6 };

uint32_t text_cell(uint16_t column, uint16_t row) { return GFX_TEXT_RAM + ext_l(128u * row + 2u * column); }

int32_t draw_text(native_ctx_t* c, uint32_t str, uint32_t cell) {
    uint32_t next = 0;
    if (Text_DrawString(c, nullptr, str, cell, TEXT_COLOUR, &next) < 0) return -1;
    return int32_t(next);
}

}  // namespace

int32_t Coin_CheckStartReady(native_ctx_t* ctx) {
    const uint16_t credits = rd16(ctx, RAM_CREDITS);
    if (rd16(ctx, RAM_COINS_FIRST) == 0) return credits != 0 ? 0 : -1;
    if (credits != 0) return 0;
    const uint16_t counted = rd16(ctx, RAM_COUNT_A);
    if (counted == 0) return -1;
    // The 68k subtracts bytes: the set word's high byte rides along.
    const uint16_t set = rd16(ctx, RAM_SET_A);
    // With a set word of 0x0103 and one coin counted this gives 0x0102: two coins are missing, and
    // the high byte comes from the set word.
    return int32_t((set & 0xFF00) | uint8_t(set - counted));
}

int32_t Coin_CoinsNeeded(native_ctx_t* ctx) {
    const uint16_t first = rd16(ctx, RAM_COINS_FIRST);
    const uint16_t credits = rd16(ctx, RAM_CREDITS);
    if (first == 0) return credits == 0 ? -1 : 0;
    // The difference is signed, so surplus coins end in 0: 2 needed and 3 counted give -1, which
    // the next line catches.
    const int16_t d = int16_t(first - rd16(ctx, RAM_COUNT_A));
    if (d <= 0 || credits != 0) return 0;
    return d;
}

int32_t Player_CoinCheckA(native_ctx_t* c, uint32_t rec) { return coin_check_a(c, rec, true); }

// Free play passes before the credit-line flag is touched. With first coins configured, a running
// continue is measured by Coin_CoinsNeeded, while a joining ship is measured against the slot-A
// set, here with a whole 16-bit subtraction instead of the byte one of Coin_CheckStartReady.
int32_t player_task::coin_check_a(native_ctx_t* c, uint32_t rec, bool mark) {
    if (rd8(c, RAM_FREE_PLAY) != 0) return 0;
    const bool continuing = s16at(c, rec + PL_CONTINUE) >= 0;
    const bool coins_first = rd16(c, RAM_COINS_FIRST) != 0;
    if (continuing) {
        if (mark) wr8(c, RAM_SYS_FLAGS, uint8_t(rd8(c, RAM_SYS_FLAGS) | GAME_FLAG_CREDIT_LINE));
        if (coins_first) return Coin_CoinsNeeded(c);
    } else if (coins_first) {
        if (rd16(c, RAM_CREDITS) != 0) return 0;
        const uint16_t counted = rd16(c, RAM_COUNT_A);
        if (counted == 0) return -1;
        return int32_t(uint16_t(rd16(c, RAM_SET_A) - counted));
    }
    return rd16(c, RAM_CREDITS) == 0 ? -1 : 0;
}

uint8_t Player_CoinCheckB(native_ctx_t* c) {
    const uint8_t free_play = rd8(c, RAM_FREE_PLAY);
    return free_play != 0 ? free_play : rd8(c, RAM_RANDOM_START);
}

int32_t Player_PanelText(native_ctx_t* c, uint32_t str, uint16_t column, uint16_t row) {
    return draw_text(c, str, text_cell(column, row));
}

// Looks at the low byte of the code alone, so -1 becomes 0xFF and picks the insert-coin text
// through bit 7. While bit 5 of the frame byte is set the blank string is drawn instead, which
// makes the line blink.
int32_t Player_FailText(native_ctx_t* c, int32_t code, uint16_t column, uint16_t row) {
    uint32_t t = text_cell(column, row);
    const uint8_t coins = uint8_t(code);
    uint32_t str = TXT_CREDIT;
    if (rd8(c, KERN_FRAME_LOW) & 0x20) {
        str = TXT_BLANK;
    } else if (coins & 0x80) {
        str = TXT_INSERT_COIN;
    } else if (coins != 0) {
        const int32_t after = draw_text(c, TXT_BEFORE_COUNT, t);
        if (after < 0) return -1;
        t = Gfx_DrawDecimal(c, coins, 1, uint32_t(after), TEXT_COLOUR);
        str = coins == 1 ? TXT_ONE_COIN : TXT_COINS;
    }
    return draw_text(c, str, t);
}

// A tie ranks behind the entry already there: 30 against 50, 40, 30, 20, 10 gets rank 3, 20 moves
// to the last place and 10 drops out. The new entry keeps the initials of the one it pushed down
// until the caller writes its own.
int32_t Hiscore_Insert(native_ctx_t* c, uint32_t rec, uint32_t* entry) {
    const int32_t score = int32_t(rd32(c, rec + PL_SCORE));
    uint32_t e = RAM_HISCORES;
    int32_t rank = 0;
    while (e < HISCORE_END && int32_t(rd32(c, e + HS_SCORE)) >= score) {
        e += HISCORE_SIZE;
        rank++;
    }
    *entry = e;
    if (e == HISCORE_END) return -1;
    // Ten bytes move a place down; the last two of each entry stay.
    for (uint32_t p = HISCORE_END - HISCORE_SIZE; p > e; p -= HISCORE_SIZE) {
        wr32(c, p, rd32(c, p - HISCORE_SIZE));
        wr16(c, p + 4, rd16(c, p - HISCORE_SIZE + 4));
        wr32(c, p + 6, rd32(c, p - HISCORE_SIZE + 6));
    }
    wr8(c, e + HS_STAGE, rd8(c, rec + PL_STAGE));
    wr8(c, e + HS_ROUTE, rd8(c, RAM_ROUTE_BITS));
    wr32(c, e + HS_SCORE, uint32_t(score));
    return rank;
}

// The insertion has to read PL_SCORE before it is cleared. Without a continue running, the score
// is dropped and never reaches the table.
int Player_DefeatBookKeeping(native_ctx_t* c, uint32_t rec) {
    if (s16at(c, rec + PL_CONTINUE) < 0) {
        wr32(c, rec + PL_SCORE, 0);
    } else {
        uint32_t e = 0;
        if (int16_t(Hiscore_Insert(c, rec, &e)) != -1) {
            const uint8_t name[4] = {'C', 'N', 'T', 0};
            for (uint32_t i = 0; i < 4; i++) wr8(c, e + HS_INITIALS + i, name[i]);
        }
        wr8(c, rec + PL_DEFEAT, uint8_t(rd8(c, rec + PL_DEFEAT) | 0x80));
        wr32(c, rec + PL_SCORE, 0);
        Obj_Spawn(c, rec, PLAYER_DEFEAT_OBJECT, PLAYER_GROUP_FIRST, GROUP_PAIR, 0);
    }
    return Player_Respawn(c, rec);
}

int Player_StageFail(native_ctx_t*) { return -1; }

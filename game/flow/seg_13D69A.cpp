// The ranking after a game. The entry inserts both players' scores, finds
// where each one landed (a later insertion may have moved the earlier one
// down), marks those entries' initials "..." and runs the first frame; each
// resume after the wait draws the countdown and runs one more frame. How the
// ranking ends is the game program's own code, so those frames decline.
//
// The game program's register saves, pushed return addresses and stack
// arguments are written where the 68k writes them: the caller's stack below
// A7 holds what it would hold.
#include "game/flow/seg_13D69A.h"

#include <array>
#include <initializer_list>

#include "game/core/boot.h"
#include "game/core/gfx.h"
#include "game/core/settings.h"
#include "game/objects/player_task.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t DECLINE = 0xFFFFFFFF;

// Return addresses the game program pushes.
constexpr uint32_t HISCORE_RETURN = 0x13D6B6;
constexpr uint32_t STEP_RETURN = 0x13D740;

// A player record as the ranking uses it.
enum : uint32_t {
    RK_REPEAT = PL_TIMER,  // u16 the letter wheel's auto-repeat counter
    RK_INDEX = PL_INDEX,   // u16
    RK_LETTER = 58,        // u16 letter index 0..36
    RK_CURSOR = 62,        // u16 the initial being spelt, 0..2
    RK_PLACE = PL_SCORE,   // s32 the score; then the table position, -1 when not entering
};

// A high-score entry: u32 score, u8 stages, u8 route bits, initials.
constexpr uint32_t ENTRIES = 5, ENTRY_BYTES = 12;
constexpr uint32_t ENTRY_INITIALS = 6;
constexpr uint32_t UNSPELT = 0x2E2E2E00;  // "..."

constexpr uint32_t COUNTDOWN_LABEL = 0x13D79A, COUNTDOWN_CELL = 0x61CCA0;
constexpr uint16_t COUNTDOWN_LABEL_COLOUR = 6, COUNTDOWN_COLOUR = 7, COUNTDOWN_DIGITS = 2;
constexpr uint32_t COUNTDOWN_FRAMES = 1800;
constexpr uint32_t FRAMES_PER_SECOND = 60;

// MOVEM.L regs,-(A7) ending at `top`: the first register lowest.
uint32_t movem_save(native_ctx_t* c, uint32_t top, std::initializer_list<uint32_t> regs) {
    uint32_t at = top - 4 * uint32_t(regs.size());
    for (uint32_t v : regs) {
        wr32(c, at, v);
        at += 4;
    }
    return top - 4 * uint32_t(regs.size());
}

// The 68k call of Gfx_DrawDecimal: colour, cell, digits and value pushed
// below A7 for the call, popped after it. D0 = the cell after the digits.
void draw_decimal(native_ctx_t* c, native_regs_t* r, uint32_t value, uint16_t digits, uint32_t cell,
                  uint16_t colour) {
    const uint32_t a7 = r->a[7];
    wr16(c, a7 - 2, colour);
    wr32(c, a7 - 6, cell);
    wr16(c, a7 - 8, digits);
    wr32(c, a7 - 12, value);
    r->d[0] = Gfx_DrawDecimal(c, value, digits, cell, colour);
}

uint32_t place_of(native_ctx_t* c, uint32_t rec) { return rd32(c, rec + RK_PLACE); }

// Each player's score into the table. A qualifying entry's initials hold
// the player's index word for a moment, so that the marks pass can find it
// wherever the other player's insertion moved it.
void insert_scores(native_ctx_t* c, native_regs_t* r) {
    uint32_t rec = PLAYER_RECORD[0];
    for (uint16_t n = 1;; n--) {
        tq_set_low_word(&r->d[2], n);
        r->a[0] = rec;
        for (uint32_t field : {RK_REPEAT, RK_LETTER, RK_CURSOR}) wr16(c, rec + field, 0);
        wr32(c, r->a[7] - 4, HISCORE_RETURN);
        uint32_t entry = 0;
        const int32_t rank = Hiscore_Insert(c, rec, &entry);
        r->d[0] = place_of(c, rec);
        r->a[1] = entry;
        if (rank < 0) {
            r->d[1] = 0x0000FFFF;
        } else {
            r->a[2] = entry;
            r->d[1] = uint32_t(rank);
            const uint32_t mark = rd32(c, rec + RK_INDEX) & 0xFFFF0000;
            wr32(c, entry + ENTRY_INITIALS, mark);
            r->d[0] = mark;
        }
        rec += PLAYER_RECORD_SIZE;
        if (n == 0) break;
    }
}

// The first entry whose initials start with the player's index word is his.
void mark_entries(native_ctx_t* c, native_regs_t* r) {
    uint32_t rec = PLAYER_RECORD[0];
    for (uint16_t n = 1;; n--) {
        tq_set_low_word(&r->d[0], n);
        r->a[0] = rec;
        const uint16_t index = rd16(c, rec + RK_INDEX);
        uint32_t e = RAM_HISCORES, k = 0;
        while (k < ENTRIES && rd16(c, e + ENTRY_INITIALS) != index) {
            e += ENTRY_BYTES;
            k++;
        }
        r->a[1] = e;
        if (k < ENTRIES) {
            wr32(c, e + ENTRY_INITIALS, UNSPELT);
            r->d[1] = k;
        } else {
            r->d[1] = 0xFFFFFFFF;
        }
        wr32(c, rec + RK_PLACE, r->d[1]);
        rec += PLAYER_RECORD_SIZE;
        if (n == 0) break;
    }
}

uint32_t ranking_entry(native_ctx_t* c, native_regs_t* r) {
    r->a[7] = movem_save(c, r->a[7], {r->d[0], r->d[1], r->d[2], r->d[3], r->a[0], r->a[1], r->a[2]});
    insert_scores(c, r);
    mark_entries(c, r);
    r->d[7] = COUNTDOWN_FRAMES;
    if (fx_frame_13D718(c, r) < 0) return DECLINE;
    return RANKING_WAIT;
}

uint32_t ranking_frame(native_ctx_t* c, native_regs_t* r) {
    if ((r->d[1] & 0xFF) == 0) return DECLINE;  // nobody entered last frame
    // The DBF below falls through at 0: the countdown has run out.
    if ((r->d[7] & 0xFFFF) == 0) return DECLINE;
    if (boot_draw_text(c, r, COUNTDOWN_LABEL, COUNTDOWN_CELL, COUNTDOWN_LABEL_COLOUR) < 0) return DECLINE;
    r->d[1] = r->d[7] / FRAMES_PER_SECOND;
    draw_decimal(c, r, r->d[1], COUNTDOWN_DIGITS, r->d[0], COUNTDOWN_COLOUR);
    tq_set_low_word(&r->d[7], r->d[7] - 1);
    if (fx_frame_13D718(c, r) < 0) return DECLINE;
    return RANKING_WAIT;
}

}  // namespace

int fx_frame_13D718(native_ctx_t* c, native_regs_t* r) {
    // The table, with D0-D3 and A0 saved around it.
    movem_save(c, r->a[7], {r->d[0], r->d[1], r->d[2], r->d[3], r->a[0]});
    if (Stage_DrawHighScores13D94C(c) < 0) return -1;
    Stage_HighScoresWalkRegs(c, r);

    // The name entry; D1's low byte counts the players still entering.
    tq_set_low_byte(&r->d[1], 0);
    uint32_t rec = PLAYER_RECORD[0];
    for (uint16_t n = 1;; n--) {
        tq_set_low_word(&r->d[0], n);
        r->a[0] = rec;
        r->a[1] = RAM_HISCORES;
        const int32_t place = int32_t(place_of(c, rec));
        if (place < 0) {
            r->d[2] = uint32_t(place);
        } else {
            r->d[2] = ENTRY_BYTES * uint32_t(place);
            r->a[1] = RAM_HISCORES + r->d[2];
            const uint32_t saves = movem_save(c, r->a[7], {r->d[0], r->d[1], r->a[0], r->a[1], r->a[2], r->a[3]});
            wr32(c, saves - 4, STEP_RETURN);
            const uint32_t label = rd32(c, ROM_ENTRY_LABELS + 4 * ext_l(rd16(c, rec + RK_INDEX)));
            if (Stage_NameEntry13D7A0(c, rec, r->a[1], uint16_t(r->d[7])) < 0) return -1;
            tq_set_low_byte(&r->d[3], rd8(c, label));
            tq_set_low_byte(&r->d[1], r->d[1] + 1);
        }
        rec += PLAYER_RECORD_SIZE;
        if (n == 0) break;
    }
    tq_set_low_word(&r->d[0], 0xFFFF);
    r->a[0] = rec;
    return 0;
}

uint32_t Seg_13D69A(native_ctx_t* c, native_regs_t* regs, uint32_t pc) {
    native_regs_t r = *regs;
    uint32_t next = DECLINE;
    if (pc == RANKING_ENTRY) next = ranking_entry(c, &r);
    else if (pc == RANKING_FRAME) next = ranking_frame(c, &r);
    if (next == DECLINE) return DECLINE;
    *regs = r;
    return next;
}

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_SEG(13D69A, "13D69A group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(13D74C, "13D69A group", TQ_MASKS_REGS_PC),
};
constexpr tq_seg_group_t SEGS[] = {{RANKING_ENTRY, Seg_13D69A}};

}  // namespace

const tq_native_group_t tq_rows_seg_13D69A = {"seg_13D69A", TQ_SUB_FLOW, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};

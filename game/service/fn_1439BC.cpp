// Developer pause: set-up, cursor and edit keys, developer menu set-up.
#include "game/service/fn_1439BC.h"

#include <array>
#include <initializer_list>

#include "game/bosses/hand_coded_1/fn_19FFF0.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/input.h"
#include "game/core/kernel.h"
#include "game/core/leaf.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/flow/stage_timeline.h"
#include "game/service/fn_144720.h"
#include "game/service/service_page.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Readies the stage's event table in work RAM for inspection, moves a cursor through it and clears
// the screen for the developer menu. Fn_1439BC comes first: it makes sure the table has an end and
// sets DEV_TIMELINE_CURSOR to its first event. Fn_144378 then steps that cursor between the first
// event and the end marker and passes the start buttons on to the edit routines. Both depend on
// the end bit in an event's item word, without which the cursor would have no upper stop.
constexpr uint32_t EVENT_ITEM = 6;
constexpr uint16_t END_OF_LIST = 0x8000;

// Pause set-up.
constexpr uint32_t PAUSE_RETURN = 0x1439C0;
constexpr int32_t LAST_MARKER_EVENT = 254;
// The end word has bit 15 set, so is_end accepts the rewritten first event as the end of the
// table.
constexpr uint16_t EMPTY_TIMELINE_WHEN = 0x1400, EMPTY_TIMELINE_END = 0xFFFF;
constexpr uint16_t SENTINEL_WHEN = 0x4000, SENTINEL_END = 0xFFFF;

struct task_t {
    uint32_t entry, slot;
};
// The tasks the pause keeps alive: two system tasks and the collision task.
constexpr task_t PAUSE_TASKS[] = {{0x010488, 4}, {0x010502, 14}, {0x0C63E8, 3}};

// Cursor and edit keys.
constexpr uint16_t STEP_BACK = 0, STEP_ON = 2;
constexpr uint16_t STEP_REST = 1, STEP_MIN = 0, STEP_MAX = 2, STEP_SIZE = 1;
constexpr uint8_t START = 0x80;
constexpr uint32_t HELP_1 = 0x144428, HELP_2 = 0x14443B;
constexpr uint16_t HELP_ROW = 25, HELP_COLUMN = 4, HELP_COLOUR = 7;

// Developer menu set-up.
constexpr uint32_t LINE_PIXEL_CONTROL = HW_LINE_RAM + 0x7200;  // the pixel layer's control words
constexpr uint32_t LINE_PIXEL_CONTROL_WORDS = 232;
constexpr uint16_t PIXEL_CONTROL_KEEP = 0x3FFF;

bool is_end(native_ctx_t* c, uint32_t event) { return rd16(c, event + EVENT_ITEM) & END_OF_LIST; }

}  // namespace

void Dev_CreateTask(native_ctx_t* c, native_regs_t* r, uint32_t frame_a7, uint32_t entry, uint32_t slot) {
    wr32(c, frame_a7 + 8, entry);
    wr32(c, frame_a7 + 12, slot);
    // The kernel runs on a copy, so the caller gets back only D0 and keeps its own A7 and other
    // registers.
    native_regs_t k = *r;
    k.a[7] = frame_a7;
    Kern_001E76(c, &k);
    r->d[0] = k.d[0];
}

int Fn_1439BC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t s = r->a[7];
    wr32(c, s - 4, PAUSE_RETURN);
    r->a[7] = s - 4;

    wr32(c, RAM_TIMELINE_EVENT, TL_RAM_EVENTS);
    wr32(c, DEV_TIMELINE_CURSOR, TL_RAM_EVENTS);
    r->a[1] = TL_RAM_EVENTS;

    // A DBF count from 254: the events left after the end marker, or -1 when
    // no event up to 254 ends the table, which then starts empty.
    int32_t n = LAST_MARKER_EVENT;
    // The count is tested before the event is read, so events 0 to 254 are examined and nothing
    // beyond them. An end marker at event 3 stops the loop with n = 251; with no marker n reaches
    // -1.
    for (uint32_t e = TL_RAM_EVENTS; n >= 0 && !is_end(c, e); e += DEV_EVENT_SIZE) n--;
    if (n < 0) {
        wr16(c, TL_RAM_EVENTS, EMPTY_TIMELINE_WHEN);
        wr16(c, TL_RAM_EVENTS + EVENT_ITEM, EMPTY_TIMELINE_END);
    }
    r->d[0] = uint32_t(n);

    wr16(c, DEV_SENTINEL, SENTINEL_WHEN);
    wr16(c, DEV_SENTINEL + EVENT_ITEM, SENTINEL_END);
    r->a[0] = DEV_SENTINEL;

    // The bank load keeps A1, the table's start.
    if (Kernel_SoundBank0_0014DA_Regs(c, r) < 0) return -1;
    r->a[1] = TL_RAM_EVENTS;
    // With the frame at s - 20, the entry goes to s - 12 and the slot to s - 8, clear of the
    // return address at s - 4. Each task reuses these places, and D0 keeps the result of the last
    // one.
    for (const task_t& t : PAUSE_TASKS) Dev_CreateTask(c, r, s - 20, t.entry, t.slot);
    clear_bits(c, RAM_SYS_FLAGS, GAME_FLAG_FROZEN);
    return 0;
}

int Fn_144378(native_ctx_t* c, native_regs_t* r) {
    // The value adjust's words as pushed, lowest address first, above its
    // return slot; the callee's return address is not reproduced.
    const uint32_t s = r->a[7];
    // The byte is sign-extended as the 68k would do it, so 0xFE is pushed as 0xFFFE and 0x7F as
    // 0x007F.
    const uint16_t held = uint16_t(int16_t(s8at(c, RAM_P1_HELD)));
    uint32_t at = s - 10;
    for (uint16_t w : {held, STEP_REST, STEP_MIN, STEP_MAX, STEP_SIZE}) {
        wr16(c, at, w);
        at += 2;
    }
    // The five words occupy s - 10 to s - 1, so an A7 of s - 14 leaves four bytes for the return
    // slot and puts the first argument at A7 + 4.
    r->a[7] = s - 14;
    Fn_19FFF0(c, r);
    r->a[7] = s;
    const uint16_t step = uint16_t(r->d[1]);

    uint32_t cursor = rd32(c, DEV_TIMELINE_CURSOR);
    // The cursor may rest on the end marker but not pass it, and it cannot go back beyond the
    // first event. A step of 1 moves nothing.
    if (step == STEP_ON && !is_end(c, cursor)) cursor += DEV_EVENT_SIZE;
    if (step == STEP_BACK && cursor != TL_RAM_EVENTS) cursor -= DEV_EVENT_SIZE;
    wr32(c, DEV_TIMELINE_CURSOR, cursor);
    r->a[0] = cursor;

    // The input bits are active low, so a clear bit means pressed. Player 1's edit runs before
    // player 2's when both are pressed, and a decline from either is passed up.
    if (!(rd8(c, RAM_P1_PRESSED) & START) && Fn_144720(c, r) < 0) return -1;
    if (!(rd8(c, RAM_P2_PRESSED) & START) && Fn_14477C(c, r) < 0) return -1;

    uint32_t next = 0;
    if (Text_DrawString(c, nullptr, HELP_1, svc_cell(HELP_ROW, HELP_COLUMN), HELP_COLOUR, &next) < 0 ||
        Text_DrawString(c, nullptr, HELP_2, svc_cell(HELP_ROW + 1, HELP_COLUMN), HELP_COLOUR, &next) < 0)
        return -1;
    r->d[0] = next;
    return 0;
}

int Fn_144894(native_ctx_t* c, native_regs_t* r) {
    Gfx_ClearPf3(c);
    if (Stage_DrawBanner13D11E_Regs(c, r) < 0) return -1;
    Leaf_13CAAE(c, r);
    // The line offset shifts the start of the 232 words. An offset of 0 covers 0x7200 to 0x73CF
    // and one of 48 covers 0x7230 to 0x73FF, so both stay inside the same 512-byte block.
    uint32_t at = LINE_PIXEL_CONTROL + ext_l(rd16(c, RAM_LINE_OFFSET));
    uint16_t last = 0;
    for (uint32_t i = 0; i < LINE_PIXEL_CONTROL_WORDS; i++, at += 2) {
        // Clears the top two bits and keeps the rest, so 0xC123 becomes 0x0123.
        last = rd16(c, at) & PIXEL_CONTROL_KEEP;
        wr16(c, at, last);
    }
    // The registers end as a DBF loop leaves them: the count run out to 0xFFFF, the last word
    // written in D1 and A0 just past it.
    tq_set_low_word(&r->d[0], 0xFFFF);
    tq_set_low_word(&r->d[1], last);
    r->a[0] = at;
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FIXED(1439BC, Fn_1439BC)
TQ_WRAP_FN(144378)
TQ_WRAP_FIXED(144894, Fn_144894)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FIXED(1439BC, "auto", TQ_MASKS_ARGS),
    TQ_ROW_FN(144378),
    TQ_ROW_FIXED(144894, "auto", TQ_MASKS_ARGS),
};

}  // namespace

const tq_native_group_t tq_rows_fn_1439BC = {"fn_1439BC", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};

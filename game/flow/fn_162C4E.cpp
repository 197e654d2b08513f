// Background sequences of the middle zones: blend fades, the flip-book loop
// of playfield 2, the start-up chain of playfields 1 and 3, and the wave bend.
#include <array>

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/flow/bg_middle.h"
#include "game/flow/flow_ram.h"
#include "game/flow/fn_162C4E.h"
#include "game/flow/linefx_176390.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"

namespace {


// Byte offsets into the object record. The counter at +68 is a word in the fades and the spawner,
// but the wave state 0x1633CC uses the four bytes there as a 32-bit phase.
constexpr uint32_t OBJ_COUNTER = 68, OBJ_COUNTER2 = 96;

// Signed, because Bg_BlendFill counts down and ends its loop at line -1.
constexpr int32_t LAST_LINE = 231;

constexpr uint8_t FLAG_STREAM = 4;


// The offset is read again on each call, so an address from here should not be kept from one state
// run to the next.
uint32_t table(native_ctx_t* c, uint32_t base) { return base + rd16(c, RAM_LINE_OFFSET); }
bool flipped(native_ctx_t* c) { return rd16(c, RAM_FLIP_SCREEN) != 0; }
bool can_draw(const native_ctx_t* c) { return c->video_ram != nullptr; }

void word_fill(native_ctx_t* c, uint32_t base, uint16_t w) {
    const uint32_t at = table(c, base);
    for (uint32_t line = 0; line <= uint32_t(LAST_LINE); line++) wr16(c, at + 2 * line, w);
}

// The counter at `field` counts down after the state's work; once it is
// negative the state ends: with `next` 0 the record is freed.
void count_down(native_ctx_t* c, uint32_t obj, uint32_t field, uint32_t self, uint32_t next) {
    // The test comes after the state's work, so the work still runs with the counter at 0. The
    // record may be gone on return, so callers read the counter beforehand.
    if (!Timer_WentNegative(c, obj + field))
        Obj_SetState(c, obj, self);
    else if (next != 0)
        Obj_SetState(c, obj, next);
    else
        Obj_Free(c, obj);
}

// ---- blend fades ---------------------------------------------------------------

enum class Level { falling, rising, rising_signed };

// The names describe the level against the counter, and the counter runs down. So `falling` climbs
// on screen: 128 gives 0, 64 gives 4 and 0 gives 8. `rising` runs from 8 down to 0 over the same
// counts.
int16_t level_of(Level how, int16_t u) {
    switch (how) {
    case Level::falling: return int16_t(8 - (u >> 4));
    case Level::rising: return int16_t(u >> 4);
    // For counts from 0 up this matches `falling`. Below zero it carries on upwards: -1 gives 9
    // and -17 gives 10, which fade() then caps at 8.
    case Level::rising_signed: return u >= 0 ? int16_t(8 - u / 16) : int16_t((int16_t(~u) >> 4) + 9);
    }
    return 0;
}

// Describes one fade state. `self` must be the address of the state that passes it in, as it is
// what keeps the fade running.
struct Fade {
    uint32_t self;
    Level how;
    bool gated;     // the fill is drawing: with no video slot only the fill is left out
    uint32_t next;  // 0: the record is freed
};

// Shared body of the fade states: it derives the level from the counter at +68, fills the blend
// table, then counts down. The counter must be set before the state is first entered.
int fade(native_ctx_t* c, native_regs_t* r, const Fade& f) {
    const uint32_t obj = r->a[0];
    const int16_t value = level_of(f.how, s16at(c, obj + OBJ_COUNTER));
    // The mask comes before the cap, so a value of 16 wraps to 0 while 9 to 15 show as 8.
    uint16_t n = uint16_t(value) & 15;
    if (n > 8) n = 8;
    if (!f.gated || can_draw(c)) Bg_BlendFill(c, n);
    count_down(c, obj, OBJ_COUNTER, f.self, f.next);
    // The register gets the level before the mask and the cap, so it can differ from what was
    // filled.
    tq_set_low_word(&r->d[0], uint16_t(value));
    tq_set_low_word(&r->d[1], 4);
    return 0;
}

// ---- flip-book loop ---------------------------------------------------------------

constexpr uint32_t NO_MAP = 0;
// Zero cannot mean "leave alone" here, since 0 is a real y position in the table below.
constexpr uint32_t KEEP_Y = 0xFFFFFFFF;
// One step of the loop: an optional wait, an optional map, an optional move of playfield 2, then
// the next state.
struct Page {
    uint32_t self;
    bool timed;
    uint32_t map, dest;  // a tilemap drawn into playfield 2, or NO_MAP
    uint32_t y;          // the playfield 2 y position and scroll, or KEEP_Y
    uint32_t next;
};
// The y value holds 256 in its upper word; the lower word is the fraction.
constexpr uint32_t HALF_BOTTOM = 0x611800, Y_BOTTOM = 0x1000000;

int page(native_ctx_t* c, const native_regs_t* r, const Page& p) {
    const uint32_t obj = r->a[0];
    // While waiting, the state only sets itself again, and neither the map nor the position is
    // touched.
    if (p.timed && !Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, p.self);
        return 0;
    }
    if (p.map != NO_MAP) Gfx_DrawCompressedTilemap(c, p.map, p.dest, 0);
    if (p.y != KEEP_Y) {
        // Position and scroll get the same value so that the two stay in step.
        wr32(c, RAM_PF2_POS_Y, p.y);
        wr32(c, RAM_PF2_SCROLL_Y, p.y);
    }
    // This is the wait of the following page. The page at 0x1635AE has no wait of its own, so the
    // timer need not be set before the loop is entered.
    wr16(c, obj + OBJ_TIMER, 2);
    Obj_SetState(c, obj, p.next);
    return 0;
}

// Drawing and showing alternate. 0x1635E8 draws into the bottom half while y is still 0, 0x163620
// then moves y to 256, 0x163646 redraws the top half, and 0x16367E moves back to 0. The last row
// returns to 0x1635E8, not to the first row, so the untimed page runs only on entry.
constexpr Page PAGES[] = {
    {0x1635AE, false, 0x06B5FA, HW_PF2, 0, 0x1635E8},
    {0x1635E8, true, 0x06B622, HALF_BOTTOM, KEEP_Y, 0x163620},
    {0x163620, true, NO_MAP, 0, Y_BOTTOM, 0x163646},
    {0x163646, true, 0x06B6E0, HW_PF2, KEEP_Y, 0x16367E},
    {0x16367E, true, NO_MAP, 0, 0, 0x16369C},
    {0x16369C, true, 0x06B7AA, HALF_BOTTOM, KEEP_Y, 0x1636D4},
    {0x1636D4, true, NO_MAP, 0, Y_BOTTOM, 0x1636FA},
    {0x1636FA, true, 0x06B5FA, HW_PF2, KEEP_Y, 0x163732},
    {0x163732, true, NO_MAP, 0, 0, 0x1635E8},
};

// Each start-up wait ends by stopping one playfield's stream.
int stop_stream(native_ctx_t* c, native_regs_t* r, uint32_t self, uint32_t flags, uint32_t next, bool rearm) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, self);
        return 0;
    }
    tq_set_low_byte(&r->d[0], 0);
    // The whole flag byte is cleared, not just the stream bit.
    wr8(c, flags, 0);
    // Re-arms the same timer for the next wait in the chain; the last wait has no successor that
    // needs it.
    if (rearm) wr16(c, obj + OBJ_TIMER, 256);
    Obj_SetState(c, obj, next);
    return 0;
}

// Writes two neighbouring longs, x first and y four bytes on.
void put_pair(native_ctx_t* c, uint32_t at, uint32_t x, uint32_t y) {
    wr32(c, at, x);
    wr32(c, at + 4, y);
}

}  // namespace

// Fills the blend table from the bottom line up. `n` is not limited here: callers pass 0 to 8.
void Bg_BlendFill(native_ctx_t* c, uint16_t n) {
    const uint32_t at = table(c, HW_LINE_BLEND);
    for (int32_t line = LAST_LINE; line >= 0; line--) wr16(c, at + 2 * uint32_t(line), Bg_BlendLevel(n));
}

int Fn_162D98(native_ctx_t* c, native_regs_t* r) { return fade(c, r, {0x162D98, Level::falling, false, 0}); }
// Takes the level from 8 to 0 when started at 128, so the changes in 0x1630A2 happen with the
// blend at 0.
int Fn_163026(native_ctx_t* c, native_regs_t* r) { return fade(c, r, {0x163026, Level::rising, true, 0x1630A2}); }
// Second half of the change: 0x1630A2 has set the counter to 128, so the level climbs from 0 back
// to 8.
int Fn_1630D2(native_ctx_t* c, native_regs_t* r) {
    return fade(c, r, {0x1630D2, Level::rising_signed, true, 0x163152});
}
int Fn_163498(native_ctx_t* c, native_regs_t* r) { return fade(c, r, {0x163498, Level::rising, true, 0}); }
int Fn_163528(native_ctx_t* c, native_regs_t* r) { return fade(c, r, {0x163528, Level::falling, false, 0}); }

// The index must pick the row whose `self` is this function's own address; otherwise a waiting
// page would jump to another state.
int Fn_1635AE(native_ctx_t* c, native_regs_t* r) { return page(c, r, PAGES[0]); }
int Fn_1635E8(native_ctx_t* c, native_regs_t* r) { return page(c, r, PAGES[1]); }
int Fn_163620(native_ctx_t* c, native_regs_t* r) { return page(c, r, PAGES[2]); }
int Fn_163646(native_ctx_t* c, native_regs_t* r) { return page(c, r, PAGES[3]); }
int Fn_16367E(native_ctx_t* c, native_regs_t* r) { return page(c, r, PAGES[4]); }
int Fn_16369C(native_ctx_t* c, native_regs_t* r) { return page(c, r, PAGES[5]); }
int Fn_1636D4(native_ctx_t* c, native_regs_t* r) { return page(c, r, PAGES[6]); }
int Fn_1636FA(native_ctx_t* c, native_regs_t* r) { return page(c, r, PAGES[7]); }
int Fn_163732(native_ctx_t* c, native_regs_t* r) { return page(c, r, PAGES[8]); }

// Sets the blend to 0 before drawing the maps, then leaves the record to 0x162D98, which raises
// the level to 8 and frees it.
int Fn_162C4E(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t source[4] = {0x06B02C, 0x06B03E, 0x06B04E, 0x06B064};
    constexpr uint32_t dest[8] = {0x611C00, 0x611000, 0x611C20, 0x611020, 0x611C40, 0x611040, 0x611C60, 0x611060};
    Bg_BlendFill(c, 0);
    // The four sources are used twice, the second time 0x40 further on: source 0 goes to 0x611C00
    // and again to 0x611C40.
    for (uint32_t i = 0; i < 8; i++) Gfx_DrawCompressedTilemap(c, source[i % 4], dest[i], 0);
    wr16(c, r->a[0] + OBJ_COUNTER, 128);
    Obj_SetState(c, r->a[0], 0x162D98);
    tq_set_low_word(&r->d[0], 0);
    tq_set_low_word(&r->d[1], 4);
    return 0;
}

// First link of the start-up chain: it prepares the line tables one state ahead of the scroll
// set-up in 0x162ED2.
int Fn_162E86(native_ctx_t* c, native_regs_t* r) {
    word_fill(c, HW_LINE_PRIO_PF1, 0x700D);
    word_fill(c, HW_LINE_PRIO_PF3, 0x300A);
    word_fill(c, HW_LINE_BLEND, 0xBBBB);
    Obj_SetState(c, r->a[0], 0x162ED2);
    return 0;
}

// Starts the streams of playfields 1 and 3 together and arms the wait after which 0x162FBA stops
// the first of them.
int Fn_162ED2(native_ctx_t* c, native_regs_t* r) {
    wr8(c, RAM_PF1_FLAGS, FLAG_STREAM);
    wr8(c, RAM_PF3_FLAGS, FLAG_STREAM);
    put_pair(c, RAM_PF1_STREAM, 0x1637B4, 0x16383C);
    put_pair(c, RAM_PF3_STREAM, 0x1637FC, 0x163858);
    wr16(c, RAM_PF1_LIMIT, 831);
    wr16(c, RAM_PF3_LIMIT, 703);
    put_pair(c, RAM_PF1_POS_X, 0, 0);
    put_pair(c, RAM_PF1_SCROLL_X, 0, 0);
    put_pair(c, RAM_PF3_POS_X, 0, 0x100000);
    put_pair(c, RAM_PF3_SCROLL_X, 0, 0x100000);
    // The upper word counts whole units, so 0x33E00 is about 3.24 and the 0x15F00 of playfield 3
    // about 1.37.
    put_pair(c, RAM_SCROLL_VEL, 0x33E00, 0);
    put_pair(c, RAM_PF3_VEL_X, 0x15F00, 0);
    wr16(c, r->a[0] + OBJ_TIMER, 256);
    Obj_SetState(c, r->a[0], 0x162FBA);
    // The registers are left holding the last velocity pair and the address of playfield 3's y
    // scroll.
    r->d[0] = 0x15F00;
    r->d[1] = 0;
    r->a[1] = RAM_PF3_SCROLL_X + 4;
    return 0;
}

// Playfield 1 stops after the first wait of 256, and playfield 3 after a second one of the same
// length.
int Fn_162FBA(native_ctx_t* c, native_regs_t* r) { return stop_stream(c, r, 0x162FBA, RAM_PF1_FLAGS, 0x162FE6, true); }
int Fn_162FE6(native_ctx_t* c, native_regs_t* r) { return stop_stream(c, r, 0x162FE6, RAM_PF3_FLAGS, 0x16300A, false); }

int Fn_16300A(native_ctx_t* c, native_regs_t* r) {
    Obj_Free(c, r->a[0]);
    return 0;
}

// Runs between two fades: it swaps the layer set-up while the level is 0 and re-arms the counter
// for the climb.
int Fn_1630A2(native_ctx_t* c, native_regs_t* r) {
    Gfx_ClearPf0(c);
    word_fill(c, HW_LINE_PRIO_PF3, 0xB00A);
    wr16(c, r->a[0] + OBJ_COUNTER, 128);
    Obj_SetState(c, r->a[0], 0x1630D2);
    return 0;
}

// Uses the counter at +96, so the one at +68 is left alone.
int Fn_16373C(native_ctx_t* c, native_regs_t* r) {
    wr16(c, r->a[0] + OBJ_COUNTER2, 255);
    Obj_SetState(c, r->a[0], 0x16374A);
    return 0;
}

// Moves playfield 1 by half a unit per run. Counting 255 down to 0 gives 256 runs, 128 units in
// all.
int Fn_16374A(native_ctx_t* c, native_regs_t* r) {
    wr32(c, RAM_PF1_SCROLL_Y, rd32(c, RAM_PF1_SCROLL_Y) - 0x8000);
    wr32(c, RAM_PF1_POS_Y, rd32(c, RAM_PF1_POS_Y) - 0x8000);
    count_down(c, r->a[0], OBJ_COUNTER2, 0x16374A, 0);
    return 0;
}

int Fn_16344A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t u = rd16(c, obj + OBJ_COUNTER);
    // Spawns on multiples of 16 only, with the quotient as the part's argument: a count of 32
    // passes 2, and 0 passes 0. The upper half of d0 goes along unchanged.
    if (u % 16 == 0)
        r->d[0] = Obj_Spawn(c, obj, MIDDLE_BG_SPAWNED_PART, ITEM_GROUP, 1, (r->d[0] & 0xFFFF0000) | uint16_t(u >> 4));
    else
        tq_set_low_word(&r->d[0], u % 16);
    count_down(c, obj, OBJ_COUNTER, 0x16344A, 0);
    return 0;
}

int Fn_1633C4(native_ctx_t* c, native_regs_t* r) {
    Obj_SetState(c, r->a[0], 0x1633CC);
    return 0;
}

int Fn_1633CC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The phase is kept in the record because the RAM copy is moved on by the line loop.
    wr32(c, RAM_LINEFX_PHASE, rd32(c, obj + OBJ_COUNTER));
    const bool f = flipped(c);
    const uint32_t words = table(c, HW_LINE_ROWSEL_PF4);
    for (uint32_t line = 48; line <= 127; line++) {
        const int16_t sine = s16at(c, ROM_SINE + 2 * uint32_t(rd8(c, RAM_LINEFX_ANGLE)));
        // Scales the sine to a 1024th, which gives -32 to 31.
        uint16_t v = uint16_t((int32_t(sine) * 64) >> 16);
        if (f) v = uint16_t(0 - v);
        const uint32_t at = words + 2 * line;
        // Only the low nine bits are replaced; the upper seven belong to other settings in the
        // same word. A negated 5 is stored as 0x1FB.
        wr16(c, at, uint16_t((rd16(c, at) & 0xFE00) | (v & 0x1FF)));
        wr32(c, RAM_LINEFX_PHASE, rd32(c, RAM_LINEFX_PHASE) + 0x20000);
    }
    // Fn_176B68 takes its inputs in registers, so it gets a copy and only three results are taken
    // back. The RAM phase is not rewound first: it stands 80 steps, or 0xA00000, past the record's
    // value.
    native_regs_t profile = *r;
    profile.a[0] = table(c, HW_LINE_ROWSCROLL_PF2);
    profile.a[1] = MIDDLE_BG_WAVE_SEGMENTS;
    tq_set_low_word(&profile.d[7], 0);
    // On failure the record's phase and state stay as they were.
    if (Fn_176B68(c, &profile) < 0) return -1;
    wr32(c, obj + OBJ_COUNTER, rd32(c, obj + OBJ_COUNTER) + 0x11000);
    Obj_SetState(c, obj, 0x1633CC);
    r->d[0] = profile.d[0];
    r->d[1] = profile.d[1];
    r->a[1] = profile.a[1];
    return 0;
}

// A state must be listed both here and in ROWS; the two lists share the same address order.
TQ_WRAP_FN(162C4E)
TQ_WRAP_FN(162D98)
TQ_WRAP_FN(162E86)
TQ_WRAP_FN(162ED2)
TQ_WRAP_FN(162FBA)
TQ_WRAP_FN(162FE6)
TQ_WRAP_FN(16300A)
TQ_WRAP_FN(163026)
TQ_WRAP_FN(1630A2)
TQ_WRAP_FN(1630D2)
TQ_WRAP_FN(1633C4)
TQ_WRAP_FN(1633CC)
TQ_WRAP_FN(16344A)
TQ_WRAP_FN(163498)
TQ_WRAP_FN(163528)
TQ_WRAP_FN(1635AE)
TQ_WRAP_FN(1635E8)
TQ_WRAP_FN(163620)
TQ_WRAP_FN(163646)
TQ_WRAP_FN(16367E)
TQ_WRAP_FN(16369C)
TQ_WRAP_FN(1636D4)
TQ_WRAP_FN(1636FA)
TQ_WRAP_FN(163732)
TQ_WRAP_FN(16373C)
TQ_WRAP_FN(16374A)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(162C4E), TQ_ROW_FN(162D98), TQ_ROW_FN(162E86), TQ_ROW_FN(162ED2), TQ_ROW_FN(162FBA),
    TQ_ROW_FN(162FE6), TQ_ROW_FN(16300A), TQ_ROW_FN(163026), TQ_ROW_FN(1630A2), TQ_ROW_FN(1630D2),
    TQ_ROW_FN(1633C4), TQ_ROW_FN(1633CC), TQ_ROW_FN(16344A), TQ_ROW_FN(163498), TQ_ROW_FN(163528),
    TQ_ROW_FN(1635AE), TQ_ROW_FN(1635E8), TQ_ROW_FN(163620), TQ_ROW_FN(163646), TQ_ROW_FN(16367E),
    TQ_ROW_FN(16369C), TQ_ROW_FN(1636D4), TQ_ROW_FN(1636FA), TQ_ROW_FN(163732), TQ_ROW_FN(16373C),
    TQ_ROW_FN(16374A),
};
}  // namespace

// The row count comes from the array itself, so adding a row needs no change here.
const tq_native_group_t tq_rows_bg_middle = {"bg_middle", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

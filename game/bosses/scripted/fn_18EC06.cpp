// The floor the re-forming boss tilts: playfield 3 seen in perspective
// through its line RAM, rocking on a cosine while the tilt byte picks how
// steep the floor is and whether it hangs above or below the horizon. When
// the rocking has run down the floor's playfield areas are cleared.
#include <array>

#include "game/bosses/scripted/fn_18EC06.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/hw.h"
#include "game/core/leaf.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/flow/flow_ram.h"
#include "game/flow/linefx_176390.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_18EC06(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18ED80(native_ctx_t* ctx, native_regs_t* regs);

namespace {

// Fields of the floor object.
constexpr uint32_t TILT = 68;     // u16, its low byte the tilt: bit 7 = the upper half
constexpr uint32_t ROCK = 72;     // u16 phase of the rocking, its high byte the angle
constexpr uint32_t BASE_Y = 24;   // s16 the playfield's height at rest
constexpr uint32_t ENDED = 34;    // u16 0xFFFF once the rocking has run down

// Playfield 3's line tables.
constexpr int32_t LAST_LINE = 231;

constexpr uint32_t CLEAR_A = 0x072CE4;
constexpr uint32_t CLEAR_B = 0x072D28, CLEAR_B_AT = 0x612C00;

struct Floor {
    bool upper;    // the floor hangs above the horizon
    int32_t i;     // the horizon line
    uint32_t off;  // the line offset, added to every table
    bool flip;
};

uint32_t table(const Floor& f, uint32_t base) { return base + f.off; }

// The perspective rows from the horizon to the screen's edge. A row at
// height -160 has no quotient and keeps the fallback zoom.
void perspective(native_ctx_t* c, const Floor& f, uint8_t tilt) {
    const uint32_t rate = rd32(c, REFORM_FLOOR_ROM_PERSPECTIVE_RATES + 8 * uint32_t(f.upper ? 255 - tilt : tilt));
    wr32(c, RAM_LINEFX_PHASE, 0);
    wr16(c, RAM_LINEFX_MODE, 2);
    const int32_t last = f.upper ? 0 : LAST_LINE;
    const int32_t dir = last >= f.i ? 1 : -1;
    for (int32_t y = f.i;; y += dir) {
        const LineFx_Row row = LineFx_PerspRow(s16at(c, RAM_LINEFX_PHASE), s16at(c, RAM_LINEFX_MODE));
        LineFx_StoreRow(c, table(f, HW_LINE_ROWSCROLL_PF3), table(f, HW_LINE_ZOOM_PF3), y, row);
        wr32(c, RAM_LINEFX_PHASE, rd32(c, RAM_LINEFX_PHASE) + rate);
        if (y == last) break;
    }
}

// The row-select field of each line from the horizon out: the row the
// floor shows there, sheared by the tilt's sine and cosine.
void row_select(native_ctx_t* c, const Floor& f, uint8_t tilt) {
    wr32(c, RAM_LINEFX_PHASE, 0);
    const uint32_t e = uint32_t(f.upper ? 255 - tilt : tilt) >> 1;
    const int32_t s = rd8(c, ROM_SINE + 2 * e);
    const int16_t cv = s16at(c, ROM_COSINE + 2 * e);
    for (int32_t k = 0;; k++) {
        const int32_t y = f.upper ? f.i - k : f.i + k;
        if (k > 0 && (f.upper ? y < 0 : y > LAST_LINE)) break;
        int32_t m = f.upper ? -k : k;
        int32_t cw = f.upper ? -cv : cv;
        if (f.flip) {
            m = -m;
            cw = -cw;
        }
        const int16_t d = int16_t(s * m + cw);
        // DIVS: a quotient past 16 bits, or no division, leaves the dividend.
        const int32_t dividend = int32_t(rd32(c, RAM_LINEFX_PHASE)) >> 2;
        uint16_t q = uint16_t(dividend);
        if (d != 0) {
            const int32_t quotient = dividend / d;
            if (quotient >= INT16_MIN && quotient <= INT16_MAX) q = uint16_t(quotient);
        }
        const uint16_t rowsel = k == 0 ? 0 : uint16_t(q - m) & 0x1FF;
        const uint32_t at = table(f, HW_LINE_ROWSEL_PF3) + uint32_t(2 * y);
        wr16(c, at, uint16_t((rd16(c, at) & 0xFE00) | rowsel));
        wr16(c, RAM_LINEFX_PHASE, uint16_t(rd16(c, RAM_LINEFX_PHASE) + 1));
    }
}

// Bit 13 of playfield 3's priority: the floor's lines on one side of the
// horizon, the others on the other.
int priority(native_ctx_t* c, native_regs_t* r, const Floor& f, uint16_t v) {
    using LeafFn = int (*)(native_ctx_t*, native_regs_t*);
    const LeafFn below = f.upper ? Leaf_1766DA : Leaf_1766EE;
    const LeafFn above = f.upper ? Leaf_1766EE : Leaf_1766DA;
    r->a[0] = table(f, HW_LINE_PRIO_PF3);
    tq_set_low_word(&r->d[7], LAST_LINE);
    tq_set_low_word(&r->d[6], v);
    if (below(c, r) < 0) return -1;
    tq_set_low_word(&r->d[7], v);
    tq_set_low_word(&r->d[6], 0);
    return above(c, r);
}

}  // namespace

int Fn_18EC06(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint8_t tilt = rd8(c, obj + TILT + 1);
    const uint16_t v = uint16_t(-s16at(c, RAM_PF3_POS_Y));
    const Floor f{(tilt & 0x80) != 0, v & 0xFF, ext_l(rd16(c, RAM_LINE_OFFSET)),
                  rd16(c, RAM_FLIP_SCREEN) != 0};

    perspective(c, f, tilt);
    r->d[1] = 160;
    row_select(c, f, tilt);
    if (priority(c, r, f, v) < 0) return -1;
    r->a[0] = obj;

    // The rocking: the phase runs down a step a frame, the tilt and the
    // playfield's height follow its cosine.
    const uint16_t w = uint16_t(rd16(c, obj + ROCK) - 256);
    wr16(c, obj + ROCK, w);
    const int16_t k = int16_t(rd16(c, ROM_COSINE + 2 * ((w >> 8) & 0xFF)) + 0x4000);
    wr16(c, obj + TILT, uint16_t(k >> 7));
    const uint16_t y = uint16_t(rd16(c, obj + BASE_Y) - uint16_t(k >> 8));
    wr16(c, RAM_PF3_POS_Y, y);
    wr16(c, RAM_PF3_SCROLL_Y, y);
    tq_set_low_word(&r->d[0], y);
    r->a[1] = ROM_SINE;

    if (s16(w) <= 256) {
        wr16(c, obj + ENDED, 0xFFFF);
        wr16(c, obj + OBJ_TIMER, 4);
        Obj_SetState(c, obj, REFORM_FLOOR_STATE_CLEAR);
    } else {
        Obj_SetState(c, obj, REFORM_FLOOR_SELF);
    }
    return 0;
}

int Fn_18ED80(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, REFORM_FLOOR_STATE_CLEAR);
        return 0;
    }
    Video_ClearRect(c, CLEAR_A, HW_PF3);
    Video_ClearRect(c, CLEAR_B, CLEAR_B_AT);
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_FN(18EC06)
TQ_WRAP_FN(18ED80)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(18EC06), TQ_ROW_FN(18ED80)};

}  // namespace

const tq_native_group_t tq_rows_fn_18EC06 = {"fn_18EC06", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

// The palette cycler of the boss 0x1373FC: two windows slide over colour
// tables in ROM, one a colour every second frame through 15 places, the
// other a colour a frame through 3, until boss parts are told to end.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_13B0B4.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {


// Cycler fields: the window positions, whose high bytes index the tables.
constexpr uint32_t SLOW_WINDOW = 68, FAST_WINDOW = 72;

constexpr uint32_t ROM_FIXED = 0x13B1E4, ROM_SLOW = 0x13B16C, ROM_FAST = 0x13B1FC;
constexpr uint16_t FIXED_AT = 0x725C, SLOW_AT = 0x7204, FAST_AT = 0x7274;
constexpr uint16_t FIXED_COLOURS = 6, SLOW_COLOURS = 15, FAST_COLOURS = 3;
constexpr uint16_t SLOW_STEP = 128, FAST_STEP = 256;
constexpr int8_t SLOW_LAST = 14;
constexpr uint8_t FAST_LAST = 2;

}  // namespace

int Fn_13B0B4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t p = r->a[0];
    Pal_QueueUpload(c, ROM_FIXED, FIXED_AT, FIXED_COLOURS);
    wr16(c, p + SLOW_WINDOW, 0);
    wr16(c, p + FAST_WINDOW, 0);
    Obj_SetState(c, p, COLOUR_CYCLER_STATE);
    return 0;
}

int Fn_13B0E0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t p = r->a[0];
    const uint16_t slow = rd16(c, p + SLOW_WINDOW);
    Pal_QueueUpload(c, ROM_SLOW + 4 * (slow >> 8), SLOW_AT, SLOW_COLOURS);
    wr16(c, p + SLOW_WINDOW, uint16_t(slow + SLOW_STEP));
    if (s8at(c, p + SLOW_WINDOW) > SLOW_LAST) wr8(c, p + SLOW_WINDOW, 0);
    const uint16_t fast = rd16(c, p + FAST_WINDOW);
    Pal_QueueUpload(c, ROM_FAST + 4 * (fast >> 8), FAST_AT, FAST_COLOURS);
    wr16(c, p + FAST_WINDOW, uint16_t(fast + FAST_STEP));
    if (rd8(c, p + FAST_WINDOW) > FAST_LAST) wr8(c, p + FAST_WINDOW, 0);
    if (HandBoss_Shutdown(c)) Obj_Free(c, p);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(13B0B4)
TQ_WRAP_FN(13B0E0)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13B0B4), TQ_ROW_FN(13B0E0)};

}  // namespace

const tq_native_group_t tq_rows_fn_13B0B4 = {"fn_13B0B4", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};

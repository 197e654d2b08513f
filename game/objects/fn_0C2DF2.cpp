// Playfield picture fade and stack-argument text routine, 0x0C2DF2-0x0C2F20.
#include "game/objects/fn_0C2DF2.h"

#include <array>

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/nested_call.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/objects/fn_0C061E.h"
#include "game/objects/fn_176130.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t VISIBLE_LINES = 232;
constexpr uint16_t PICTURE_PALETTE = 0x0700, PICTURE_COLOURS = 32;
constexpr uint32_t PICTURE_TILEMAP = 0x066F9C, PICTURE_CELL = 0x61039C;
// What the set-up leaves in A1: the end of the playfield-1 scroll shadow it wrote.

void fill_lines(native_ctx_t* c, uint32_t table, uint16_t value) {
    // The line offset is in bytes and is read at each call, so the fill goes to the part of the
    // table in use now.
    const uint32_t at = table + rd16(c, RAM_LINE_OFFSET);
    for (uint32_t i = 0; i < VISIBLE_LINES; i++) wr16(c, at + 2 * i, value);
}

}  // namespace

// A decline from the nested call returns before the state changes, though the scroll and zoom
// writes have already been made.
int Fn_0C2DF2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Mem_WritePair64(c, RAM_PF1_POS_X, RAM_PF1_SCROLL_X, 8 << 16, 0);
    Obj_16AB26(c, RAM_SCROLL_VEL, 0, 0);
    fill_lines(c, HW_LINE_ZOOM_PF1, 0x0080);
    if (nested_call(c, r, Fn_176130, nested_long_args({HW_LINE_ROWSCROLL_PF1})) < 0) return -1;
    // Ramps from the fixed colours to the picture's over 30 steps; Fn_0C2EC6 swaps the two ends to
    // fade back.
    const uint32_t ramp = Pal_QueueRamp(c, PAL_FIXED, ROM_LOGO_COLOURS, PICTURE_PALETTE, 30, PICTURE_COLOURS);
    Obj_SetState(c, obj, PICTURE_STATE_TILEMAP);
    r->a[0] = obj;
    // D0 carries the ramp's result, with all ones standing for a result of 0.
    r->d[0] = ramp != 0 ? ramp : 0xFFFFFFFF;
    r->d[1] = 0;
    r->a[1] = RAM_PF1_SCROLL_Y;
    return 0;
}

int Fn_0C2E80(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, r->a[7] - 4, obj);
    fill_lines(c, HW_LINE_PRIO_PF1, 0x300C);
    Gfx_DrawCompressedTilemap(c, PICTURE_TILEMAP, PICTURE_CELL, 0);
    // The hold compares the value before its decrement, so 89 lets Fn_0C2EC6 start the fade on its
    // 89th call.
    wr16(c, obj + OBJ_TIMER, 89);
    Obj_SetState(c, obj, PICTURE_STATE_HOLD);
    return 0;
}

int Fn_0C2EC6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const int16_t old = s16at(c, obj + OBJ_TIMER);
    wr16(c, obj + OBJ_TIMER, uint16_t(old - 1));
    if (old > 1) return 0;
    r->d[0] = Pal_QueueRamp(c, ROM_LOGO_COLOURS, PAL_FIXED, PICTURE_PALETTE, 60, PICTURE_COLOURS);
    // Matches the 60 passed to the ramp above, so that the next state waits while the colours
    // fade. Change both together.
    wr16(c, obj + OBJ_TIMER, 60);
    Obj_SetState(c, obj, PICTURE_STATE_FADE_OUT);
    return 0;
}

int Fn_0C2F06(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    // Set only after the wait, since the game code polling it takes it as the end of the picture.
    wr8(c, RAM_PICTURE_DONE, 0xFF);
    wr32(c, r->a[7] - 4, obj);
    Obj_Free(c, obj);
    return 0;
}

int Fn_0C2F20(native_ctx_t* c, native_regs_t* r) {
    const uint32_t sp = r->a[7];
    const uint32_t str = rd32(c, sp + 4);
    // Measured before anything is written, so a decline leaves memory and registers untouched.
    const int32_t length = gfx_string_length(c, str);
    if (length < 0) return -1;
    uint32_t dest = rd32(c, sp + 8);
    // The colour sits above bit 0 of the attribute byte: 0x12 becomes 0x24.
    const uint8_t attribute = uint8_t(rd16(c, sp + 12) * 2);
    // LINK A6 and the saves of A1 and D7, which come back unchanged.
    wr32(c, sp - 4, r->a[6]);
    wr32(c, sp - 8, r->a[1]);
    wr32(c, sp - 12, r->d[7]);
    // Each character takes two bytes, attribute first, so five characters move dest by 10.
    for (int32_t i = 0; i < length; i++, dest += 2) {
        // The routine skips pairs aimed below 0x200000; the bus drops those bytes alike.
        wr8(c, dest, attribute);
        wr8(c, dest + 1, rd8(c, str + uint32_t(i)));
    }
    r->d[0] = dest;
    // A0 ends past the terminating zero. Only the return address is popped from A7, so the caller
    // still has to remove the three arguments.
    r->a[0] = str + uint32_t(length) + 1;
    r->a[7] = sp + 4;
    return 0;
}

TQ_WRAP_FN(0C2DF2)
TQ_WRAP_FN(0C2E80)
TQ_WRAP_FN(0C2EC6)
TQ_WRAP_FN(0C2F06)
TQ_WRAP_FN(0C2F20)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(0C2DF2), TQ_ROW_FN(0C2E80), TQ_ROW_FN(0C2EC6), TQ_ROW_FN(0C2F06), TQ_ROW_FN(0C2F20),
};

}  // namespace

const tq_native_group_t tq_rows_fn_0C2DF2 = {"fn_0C2DF2", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};

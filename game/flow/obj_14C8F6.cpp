// The rising-floor zone: the floor that rises on playfield 4 and sinks again,
// the ramp objects that fade its palette band in, and the blend pulse.
#include <array>

#include "game/core/hw.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/flow/bg_floor.h"
#include "game/flow/bg_middle.h"
#include "game/flow/line_attr.h"
#include "game/flow/linefx_176390.h"
#include "game/flow/obj_14C8F6.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"

namespace {

// The floor keeps a signed word here, while the blend pulse keeps a 32-bit count whose low byte is
// at +3.
constexpr uint32_t OBJ_COUNTER = 68;

// One entry per visible line: speed S[L] and position Y[L] (16.16).
constexpr int32_t LAST_LINE = 231;


uint32_t table(native_ctx_t* c, uint32_t base) { return base + rd16(c, RAM_LINE_OFFSET); }
bool flipped(native_ctx_t* c) { return rd16(c, RAM_FLIP_SCREEN) != 0; }
// Relies on the y value lying directly after the x value, 4 bytes on.
void put_pair(native_ctx_t* c, uint32_t at, uint32_t x, uint32_t y) {
    wr32(c, at, x);
    wr32(c, at + 4, y);
}
int32_t speed_step(native_ctx_t* c, int32_t line) {
    // The stored speed is in 1/8192 pixel units on top of a base of 0xF000: 0 moves a line by
    // 0.9375 pixel and 64 adds another 0x200.
    return int32_t(s16at(c, RISING_FLOOR_SPEED + 2 * uint32_t(line))) * 8 + 0xF000;
}

// The floor's row of one line while it rises: a row the divisor cannot give
// keeps zoom 256, and neither the zoom nor the row has another fallback
// than the 68k's 16-bit results.
LineFx_Row rising_row(int16_t y, int32_t g) {
    // For y = 160 and g = 60, d is 320 and the zoom is -128 + 256 = 128. The row is then 60 * 128
    // * 64 / 50 = 9830 (0x2666), stored as 0x2659 with its low six bits inverted.
    LineFx_Row row{int16_t(y + 160), 256, 0};
    if (row.d != 0) row.z = uint16_t(-40960 / row.d + 256);
    const int32_t m = int32_t(uint32_t(g * int32_t(int16_t(row.z))) << 6);
    int32_t q = m / 50;
    // A quotient that does not fit 16 bits is replaced by the undivided value, whose low word is
    // what gets stored.
    if (q < INT16_MIN || q > INT16_MAX) q = m;
    row.word = uint16_t(q) ^ 0x3F;
    return row;
}

// The ramp objects: each waits 64 frames (the first not at all), then fades
// `count` colours at `offset` toward the palette `to`.
struct RampStep {
    // The state to stay in while waiting; it must be the address of the tick that uses this row.
    uint32_t self;
    bool waits;
    uint16_t count;
    int16_t frames;
    uint16_t offset;
    uint32_t to;
    uint32_t next;
};
// The ticks pick their rows by index, so the order is fixed. Target palettes and offsets both
// advance by 0x10 per row. The last row's next of 0 is not used, because its own tick frees the
// object.
constexpr RampStep RAMPS[] = {
    {0x14CC12, false, 4, 62, 0x3F80, 0x0203C0, 0x14CC4C}, {0x14CC4C, true, 4, 62, 0x3F90, 0x0203D0, 0x14CC8C},
    {0x14CC8C, true, 4, 62, 0x3FA0, 0x0203E0, 0x14CCCC}, {0x14CCCC, true, 4, 62, 0x3FB0, 0x0203F0, 0x14CD0C},
    {0x14CD0C, true, 1, 62, 0x3FC0, 0x020400, 0x14CD44}, {0x14CD4C, true, 1, 62, 0x3FD0, 0x020410, 0x14CD84},
    {0x14CD8C, true, 1, 31, 0x3FE0, 0x020420, 0x14CDC4}, {0x14CDCC, true, 4, 31, 0x3FF0, 0x020430, 0},
};

int ramp_step(native_ctx_t* c, uint32_t obj, const RampStep& s) {
    if (s.waits && !Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, s.self);
        return 0;
    }
    Pal_QueueRamp(c, PAL_FIXED, s.to, s.offset, s.frames, s.count);
    // The wait of 64 outlasts the longest fade of 62 frames, so a fade has its full time before
    // the next one is queued.
    wr16(c, obj + OBJ_TIMER, 64);
    Obj_SetState(c, obj, s.next);
    return 0;
}

}  // namespace

int Obj_14C8F6_Tick(native_ctx_t* c, uint32_t obj) {
    // Lays two tile maps four times each at a spacing of 32 bytes, the second map 0x400 bytes
    // after the first.
    for (uint32_t j = 0; j < 4; j++) {
        Gfx_DrawTilemapAttr_00523A_const(c, 0x06702C, HW_PF4 + 32 * j);
        Gfx_DrawTilemapAttr_00523A_const(c, 0x067112, HW_PF4 + 0x400 + 32 * j);
    }
    wr16(c, obj + OBJ_TIMER, 215);
    Obj_SetState(c, obj, 0x14C9FE);
    return 0;
}

int Obj_14C9FE_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, 0x14C9FE);
        return 0;
    }
    // The palette fades run in an object of their own, so they proceed alongside the rise.
    Obj_Spawn(c, obj, RAMPS[0].self, ITEM_GROUP, 1, 0);
    Obj_SetState(c, obj, 0x14CAFA);
    return 0;
}

// Raises the floor by one frame for as long as the incremented counter is not positive. The
// counter must already be negative on entry: starting from -N gives N frames of rise, then a hold
// of 104 ticks.
int Obj_14CAFA_Tick(native_ctx_t* c, uint32_t obj) {
    const int16_t count = int16_t(rd16(c, obj + OBJ_COUNTER) + 1);
    wr16(c, obj + OBJ_COUNTER, uint16_t(count));
    if (count > 0) {
        wr16(c, obj + OBJ_TIMER, 104);
        Obj_SetState(c, obj, 0x14CB12);
        return 0;
    }
    const int32_t g = flipped(c) ? 6 : 60;
    const uint32_t rows = table(c, HW_LINE_ROWSCROLL_PF4), zooms = table(c, HW_LINE_ZOOM_PF4);
    for (int32_t line = LAST_LINE; line >= 0; line--) {
        const uint32_t s = RISING_FLOOR_SPEED + 2 * uint32_t(line), y = RISING_FLOOR_POS + 4 * uint32_t(line);
        // The speed grows before it moves the line. Fn_14F1A6 moves first and lowers the speed
        // after, which makes it the exact inverse; changing the order in one of them would leave
        // the lines displaced.
        wr16(c, s, uint16_t(rd16(c, s) + 64));
        wr32(c, y, rd32(c, y) + uint32_t(speed_step(c, line)));
        LineFx_StoreRow(c, rows, zooms, line, rising_row(s16at(c, y), g));
    }
    // Holds for the last 192 frames of the rise, counts -191 to 0, so the playfields gather speed
    // toward its end.
    if (count >= -191) {
        wr32(c, RAM_PF3_VEL_X, rd32(c, RAM_PF3_VEL_X) + 0x780);
        wr32(c, RAM_PF4_VEL_X, rd32(c, RAM_PF4_VEL_X) + 62);
    }
    Obj_SetState(c, obj, 0x14CAFA);
    return 0;
}

int Obj_14CB12_Tick(native_ctx_t* c, uint32_t obj) {
    const int16_t t = int16_t(rd16(c, obj + OBJ_TIMER) - 1);
    if (t > 0) {
        wr16(c, obj + OBJ_TIMER, uint16_t(t));
        Obj_SetState(c, obj, 0x14CB12);
        return 0;
    }
    // Unlike the chain's other ramp starts, these argument lists do not read
    // as {from, to, offset, frames, count}; the ramp start gets them as the
    // game passes them, so the colours reached are the game's own.
    Pal_QueueRamp(c, 0x0203C0, 0x900, 22, 32, 22);
    Pal_QueueRamp(c, 0x0203C0, 0x3F80, 22, 32, 22);
    Pal_QueueRamp(c, 0x14CE0A, 0, 22, 1, 22);
    wr16(c, obj + OBJ_TIMER, 38);
    Obj_SetState(c, obj, 0x14CB96);
    return 0;
}

int Obj_14CB96_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, 0x14CB96);
        return 0;
    }
    // Positions and scrolls of playfields 3 and 4 are cleared together, so that no old offset
    // remains in either copy.
    put_pair(c, RAM_PF3_POS_X, 0, 0);
    put_pair(c, RAM_PF3_SCROLL_X, 0, 0);
    put_pair(c, RAM_PF4_POS_X, 0, 0);
    put_pair(c, RAM_PF4_SCROLL_X, 0, 0);
    Pal_QueueRamp(c, 0x00198E, 0x0203C0, 0x900, 180, 32);
    Obj_Free(c, obj);
    return 0;
}

int Obj_14CC12_Tick(native_ctx_t* c, uint32_t obj) { return ramp_step(c, obj, RAMPS[0]); }
int Obj_14CC4C_Tick(native_ctx_t* c, uint32_t obj) { return ramp_step(c, obj, RAMPS[1]); }
int Obj_14CC8C_Tick(native_ctx_t* c, uint32_t obj) { return ramp_step(c, obj, RAMPS[2]); }
int Obj_14CCCC_Tick(native_ctx_t* c, uint32_t obj) { return ramp_step(c, obj, RAMPS[3]); }
int Obj_14CD0C_Tick(native_ctx_t* c, uint32_t obj) { return ramp_step(c, obj, RAMPS[4]); }
int Obj_14CD4C_Tick(native_ctx_t* c, uint32_t obj) { return ramp_step(c, obj, RAMPS[5]); }
int Obj_14CD8C_Tick(native_ctx_t* c, uint32_t obj) { return ramp_step(c, obj, RAMPS[6]); }

int Obj_14CDCC_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t t = rd16(c, obj + OBJ_TIMER);
    // Waits just when t - 1 is positive as a signed word: 0x8000 steps to 0x7FFF and waits on,
    // while 0, 1 and values above 0x8000 start the fade now.
    if (t >= 2 && t <= 0x8000) {
        wr16(c, obj + OBJ_TIMER, uint16_t(t - 1));
        Obj_SetState(c, obj, RAMPS[7].self);
        return 0;
    }
    wr16(c, obj + OBJ_TIMER, 0);
    Pal_QueueRamp(c, PAL_FIXED, RAMPS[7].to, RAMPS[7].offset, RAMPS[7].frames, RAMPS[7].count);
    Obj_Free(c, obj);
    return 0;
}

int Obj_14D75A_Tick(native_ctx_t* c, uint32_t obj) {
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF2, 0, LAST_LINE, 0xA);
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF3, 0, LAST_LINE, 8);
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF4, 0, LAST_LINE, 4);
    // Both tables take the current line offset, so the fill lands in the bank that offset selects.
    const uint32_t sec7 = table(c, HW_LINE_SPRITE_PRIO), blend = table(c, HW_LINE_MODES);
    for (uint32_t line = 0; line <= uint32_t(LAST_LINE); line++) {
        wr16(c, sec7 + 2 * line, 0xDDD9);
        wr16(c, blend + 2 * line, 0x02FF);
    }
    Obj_SetState(c, obj, 0x14D81A);
    return 0;
}

int Obj_14D81A_Tick(native_ctx_t* c, uint32_t obj) {
    put_pair(c, RAM_PF2_VEL_X, 0, 0);
    // Places playfield 2 at x = 24 in 16.16, with the same value as position and scroll.
    put_pair(c, RAM_PF2_POS_X, 0x180000, 0);
    put_pair(c, RAM_PF2_SCROLL_X, 0x180000, 0);
    wr32(c, obj + OBJ_COUNTER, 0);
    wr16(c, obj + OBJ_TIMER, 9);
    Obj_SetState(c, obj, 0x14D86E);
    return 0;
}

int Obj_14D86E_Tick(native_ctx_t* c, uint32_t obj) {
    const int16_t t = s16at(c, obj + OBJ_TIMER);
    wr16(c, obj + OBJ_TIMER, uint16_t(t - 1));
    // Starting from 9, the timer lets one pulse step through on every ninth tick.
    if (t <= 1) {
        // The pulse's low four bits as a signed step, -8..7.
        const int32_t v = int32_t(int8_t(uint8_t(rd8(c, obj + OBJ_COUNTER + 3) << 4))) >> 4;
        // The sixteen steps give levels 0 0 0 0 1 2 3 4 5 4 3 2 1 0 0 0: a count of 8 reads as -8
        // and gives 5, while 13 reads as -3 and gives 0. A full pulse takes 144 ticks.
        const int32_t a = v < 0 ? -v : v;
        Bg_BlendFill(c, uint16_t(a > 3 ? a - 3 : 0));
        wr32(c, obj + OBJ_COUNTER, rd32(c, obj + OBJ_COUNTER) + 1);
        wr16(c, obj + OBJ_TIMER, 9);
    }
    Obj_SetState(c, obj, 0x14D86E);
    return 0;
}

// Sinks the floor by one frame, undoing the rise line by line, and frees the object once the
// counter turns positive. The object comes in a0; d0, d1 and a1 are set on a sinking frame and
// left alone on the freeing one.
int Fn_14F1A6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const int16_t count = int16_t(rd16(c, obj + OBJ_COUNTER) + 1);
    if (count > 0) {
        wr16(c, obj + OBJ_COUNTER, uint16_t(count));
        Obj_Free(c, obj);
        return 0;
    }
    wr16(c, obj + OBJ_COUNTER, uint16_t(count));
    // Without the video slot the floor still lowers; only its line words are left out.
    const bool draw = c->video_ram != nullptr;
    const int16_t k = int16_t(36 - (flipped(c) ? 60 : 6));
    const uint32_t rows = table(c, HW_LINE_ROWSCROLL_PF4), zooms = table(c, HW_LINE_ZOOM_PF4);
    for (int32_t line = LAST_LINE; line >= 0; line--) {
        const uint32_t s = RISING_FLOOR_SPEED + 2 * uint32_t(line), y = RISING_FLOOR_POS + 4 * uint32_t(line);
        wr32(c, y, rd32(c, y) - uint32_t(speed_step(c, line)));
        const LineFx_Row row = LineFx_PerspRow(s16at(c, y), k);
        if (draw) LineFx_StoreRow(c, rows, zooms, line, row);
        wr16(c, s, uint16_t(rd16(c, s) - 64));
        if (line == 0) {
            const int32_t d = row.d;
            const bool whole = d != 0 && row.z != 0x6100;
            // The high word is the remainder of -40960 / d: for d = 300 that is -160, or 0xFF60.
            // When there is no 16-bit quotient the dividend 0xFFFF6000 stays in place, and adding
            // 256 to its low word gives 0xFFFF6100.
            r->d[0] = whole ? uint32_t(uint16_t(int16_t(-40960 % d))) << 16 | row.z : 0xFFFF6100;
            r->d[1] = uint16_t(row.d);
        }
    }
    Obj_SetState(c, obj, 0x14F1A6);
    r->a[1] = RISING_FLOOR_SPEED;
    return 0;
}

TQ_WRAP_OBJ(14C8F6, Obj_14C8F6_Tick)
TQ_WRAP_OBJ(14C9FE, Obj_14C9FE_Tick)
TQ_WRAP_OBJ(14CAFA, Obj_14CAFA_Tick)
TQ_WRAP_OBJ(14CB12, Obj_14CB12_Tick)
TQ_WRAP_OBJ(14CB96, Obj_14CB96_Tick)
TQ_WRAP_OBJ(14CC12, Obj_14CC12_Tick)
TQ_WRAP_OBJ(14CC4C, Obj_14CC4C_Tick)
TQ_WRAP_OBJ(14CC8C, Obj_14CC8C_Tick)
TQ_WRAP_OBJ(14CCCC, Obj_14CCCC_Tick)
TQ_WRAP_OBJ(14CD0C, Obj_14CD0C_Tick)
TQ_WRAP_OBJ(14CD4C, Obj_14CD4C_Tick)
TQ_WRAP_OBJ(14CD8C, Obj_14CD8C_Tick)
TQ_WRAP_OBJ(14CDCC, Obj_14CDCC_Tick)
TQ_WRAP_OBJ(14D75A, Obj_14D75A_Tick)
TQ_WRAP_OBJ(14D81A, Obj_14D81A_Tick)
TQ_WRAP_OBJ(14D86E, Obj_14D86E_Tick)
TQ_WRAP_FN(14F1A6)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(14C8F6), TQ_ROW_OBJ(14C9FE), TQ_ROW_OBJ(14CAFA), TQ_ROW_OBJ(14CB12), TQ_ROW_OBJ(14CB96),
    TQ_ROW_OBJ(14CC12), TQ_ROW_OBJ(14CC4C), TQ_ROW_OBJ(14CC8C), TQ_ROW_OBJ(14CCCC), TQ_ROW_OBJ(14CD0C),
    TQ_ROW_OBJ(14CD4C), TQ_ROW_OBJ(14CD8C), TQ_ROW_OBJ(14CDCC), TQ_ROW_OBJ(14D75A), TQ_ROW_OBJ(14D81A),
    TQ_ROW_OBJ(14D86E), TQ_ROW_FN(14F1A6),
};
}  // namespace

const tq_native_group_t tq_rows_rising_floor = {"rising_floor", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

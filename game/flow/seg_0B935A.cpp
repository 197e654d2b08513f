// The title background, body of task 2, with the intro program it runs once a
// frame and the banner sweep that follows it. The intro's events, brightness
// steps and program steps come from three ROM lists keyed by the phase
// counter; only the events and steps listed here have a native form, and
// every frame asks first whether it meets anything else.
#include "game/flow/seg_0B935A.h"

#include <algorithm>
#include <array>

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/soundque.h"
#include "game/core/sounds.h"
#include "game/core/tasks.h"
#include "game/flow/bg_dispatch.h"
#include "game/flow/flow_ram.h"
#include "game/flow/linefx_176390.h"
#include "game/flow/seg_0B8404.h"
#include "game/flow/stage_timeline.h"
#include "native/tq_game_ram.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint8_t LF_PARALLAX = 0x02;
// One flag byte per layer, playfield 1 in the top byte, with 0x04 as the streaming bit. The second
// mask leaves playfield 1 out, for the one program that clears that byte itself before the scroll
// step.
constexpr uint32_t LAYER_STREAMING = 0x04040404, STREAMING_PF2_TO_4 = 0x00040404;

// Line tables (plus the line offset).
constexpr int32_t LAST_LINE = 231;
constexpr uint16_t BLEND_FULL = 0xBFB7;

constexpr uint16_t FADE_COLOURS = 32;

constexpr uint32_t REGION_STRING = 0x0B9682, REGION_STRING_CELL = 0x61C63E;
// Two maps to each column of playfield 4, upper one first.
constexpr uint32_t BANNER_MAPS[] = {0x67A32, 0x67A3A, 0x67A48, 0x67A50, 0x67A5E, 0x67A66};

// Resume points and waits.
enum : uint32_t {
    // The task goes down this list once: entry, ramps, the intro frames, banner set-up, sweep,
    // hold, end. Each wait PC is two bytes before the point it resumes at, as 0x0B9388 is before
    // 0x0B938A.
    TASK_ENTRY = TITLE_BG_TASK,
    ENTRY_SLEEP = 0x0B9388,
    RAMPS = 0x0B938A,
    RAMPS_YIELD = 0x0B93E4,
    INTRO_START = 0x0B93E6,
    INTRO_YIELD = 0x0B9496,
    BANNER_YIELD = 0x0B956A,
    BANNER_START = 0x0B956C,
    SWEEP_YIELD = 0x0B958A,
    SWEEP = 0x0B958C,
    HOLD_YIELD = 0x0B9630,
    HOLD = 0x0B9632,
    END_YIELD = 0x0B967E,
    END = 0x0B9680,
    SOUND_CALL_RETURN = 0x0B93E0,  // return point the sound call leaves behind
};

// Intro events and program steps with a native form.
enum : uint32_t {
    EV_TYPEWRITER = 0x0B9E58,
    EV_0BB530 = 0x0BB530,
    EV_0B9EA0 = 0x0B9EA0,
    EV_0B9F04 = 0x0B9F04,
    EV_0B9F4A = 0x0B9F4A,
    EV_0BA010 = 0x0BA010,
    EV_0BA0A6 = 0x0BA0A6,
};
enum : uint32_t {
    PR_IDLE_START = 0x0B934E,
    PR_IDLE = 0x0B9358,
    PR_PULSE_START = 0x0B984A,
    PR_PULSE = 0x0B9854,
    PR_DEPTH = 0x0B9948,
    // PR_DEPTH stores this as the next program. Unless the program list replaces it first,
    // background_supported does not find it and the next frame declines.
    PR_DEPTH_NEXT = 0x0B9964,  // no native form
};
// INTRO_EV_0B9BCC is left out because it clears the layer flags, which background_supported has to
// take into account separately.
constexpr uint32_t PASSING_EVENTS[] = {EV_TYPEWRITER, EV_0BB530, INTRO_EV_0B9E80, EV_0B9EA0, INTRO_EV_0B9EE4, EV_0B9F04,
                                       INTRO_EV_0B9F2A,     EV_0B9F4A, INTRO_EV_0B9F9C, EV_0BA010, EV_0BA0A6};
// INTRO_PR_0B9B84 is missing here because it is tested on its own against the narrower streaming
// mask.
constexpr uint32_t NATIVE_PROGRAMS[] = {PR_IDLE_START, PR_IDLE, PR_PULSE_START, PR_PULSE, PR_DEPTH, INTRO_PR_0B9B7A};

// Three maps to a column, top to bottom, over four columns.
constexpr uint32_t EVENT_0BA0A6_MAPS[] = {0x6D7C4, 0x6DC7E, 0x6DA3E, 0x6D846, 0x6DD04, 0x6DB04,
                                      0x6D8F2, 0x6DD6C, 0x6DA3E, 0x6D8F2, 0x6DDC2, 0x6DB04};
struct Upload {
    uint32_t source;
    uint16_t offset;
};
constexpr Upload EVENT_0BA0A6_PALETTES[] = {
    {0x22040, 0x1500}, {0x22740, 0x1C00}, {0x22340, 0x1800}, {0x226C0, 0x1B80}, {0x22640, 0x1B00}, {0x224C0, 0x1980},
    {0x220C0, 0x1580}, {0x219C0, 0x0E80}, {0x223C0, 0x1880}, {0x21940, 0x0E00}, {0x22840, 0x1D00}, {0x22240, 0x1700},
};

bool listed(uint32_t v, const auto& list) { return std::find(std::begin(list), std::end(list), v) != std::end(list); }

// The offset is a signed word, so 0xFFFE moves the table two bytes down. It is read afresh on each
// call.
uint32_t line_table(native_ctx_t* c, uint32_t table) { return table + ext_l(rd16(c, RAM_LINE_OFFSET)); }

void fill_lines(native_ctx_t* c, uint32_t table, uint16_t value) {
    const uint32_t t = line_table(c, table);
    // Writes 232 words, one for each line from 0 to 231.
    for (int32_t line = 0; line <= LAST_LINE; line++) wr16(c, t + uint32_t(2 * line), value);
}

void clear_offsets(native_ctx_t* c, uint32_t t, int32_t line) {
    const uint32_t at = t + uint32_t(2 * line);
    // Clears the low nine bits, the line's offset, and keeps the seven bits above them.
    wr16(c, at, rd16(c, at) & 0xFE00);
}

// From line s toward the last visible line, s included whichever side it lies on.
template <class Fn> void flat_range(int32_t s, Fn&& fn) {
    // Starting past the last line runs backwards: s = 255 visits 255 down to 231, 25 lines, and s
    // = 231 visits that line alone. fn therefore runs at least once.
    const int32_t dir = s <= LAST_LINE ? 1 : -1;
    for (int32_t line = s;; line += dir) {
        fn(line);
        if (line == LAST_LINE) break;
    }
}

void spawn(native_ctx_t* c, native_regs_t* r, uint32_t parent, uint32_t state) {
    r->d[0] = Obj_Spawn(c, parent, state, ITEM_GROUP, 1, 0);
}

// Playfield 4's block at `column` (32 bytes across each) and `row` (0x400 down each).
uint32_t pf4_block(uint32_t column, uint32_t row) { return (0x30980 + column + 32 * row) << 5; }

// ---- intro events ---------------------------------------------------------------------

void event_0B9BCC(native_ctx_t* c, native_regs_t* r) {
    for (uint32_t j = 0; j < 4; j++) {
        // The block address works out as 0x613000 + 32 * column + 0x400 * row, so j = 3 starts at
        // 0x613060. The four draws below fill rows 0 to 3 with two alternating maps.
        const uint32_t base = pf4_block(j, 0);
        Gfx_DrawCompressedTilemap(c, 0x67590, base, 0);
        Gfx_DrawCompressedTilemap(c, 0x6766A, base + 0x400, 0);
        Gfx_DrawCompressedTilemap(c, 0x67590, base + 0x800, 0);
        Gfx_DrawCompressedTilemap(c, 0x6766A, base + 0xC00, 0);
    }
    Gfx_ClearPf1AndLineRam(c);
    Gfx_DrawCompressedTilemap(c, 0x90956, HW_PF3 + 0x218, 0);
    Fn_16A310(c, r);
    wr16(c, RAM_SCROLL_SCRIPT_STOP, 0xFFFF);
    // Clears the flags of all four layers in one write. background_supported relies on this when
    // it sets its own copy of the flags to 0 for this event.
    wr32(c, RAM_LAYER_FLAGS, 0);
    // Relies on the scroll and layer velocities being adjacent in RAM: one run of longs is zeroed
    // up to RAM_LAYER_VEL + 8, and the next three get their own values.
    for (uint32_t a = RAM_SCROLL_VEL; a <= RAM_LAYER_VEL + 8; a += 4) wr32(c, a, 0);
    wr32(c, RAM_LAYER_VEL + 12, 0x3000);
    wr32(c, RAM_LAYER_VEL + 16, 0x0C00);
    wr32(c, RAM_LAYER_VEL + 20, 0x1800);
    r->d[0] = 0;
    // The y position is 16.16 fixed point: 0xFFCA0000 is -54.0. It goes to both the layer position
    // and the scroll, so the two agree from the start.
    r->d[1] = 0xFFCA0000;
    Mem_WritePair64(c, RAM_LAYER_POS + PF3_X, RAM_PF_SCROLL + PF3_X, r->d[0], r->d[1]);
    r->a[0] = RAM_LAYER_POS + PF3_Y;
    r->a[1] = RAM_PF_SCROLL + PF3_Y;
}

void event_0BA0A6(native_ctx_t* c, native_regs_t* r) {
    // Playfield 2's table. intro_start gave it 0x300A and playfields 3 and 4 0x3008 and 0x3006, so
    // 0x3007 puts it between those two.
    fill_lines(c, HW_LINE_PRIO_PF1 + 0x200, 0x3007);
    gradient_shade(c, HW_LINE_ROWSCROLL_PF2, HW_LINE_ZOOM_PF2, 0, 1);
    // Both calls write the shared line-effect mode, so the 3 from this one is what remains.
    gradient_shade(c, HW_LINE_ROWSCROLL_PF4, HW_LINE_ZOOM_PF4, 0, 3);
    const uint32_t offsets = line_table(c, HW_LINE_ROWSEL_PF4);
    for (int32_t line = 0; line <= LAST_LINE; line++) clear_offsets(c, offsets, line);
    for (uint32_t a : {RAM_LINEFX_PHASE, RAM_LAYER_VEL, RAM_LAYER_VEL + 4, RAM_LAYER_VEL + 16, RAM_LAYER_VEL + 20}) wr32(c, a, 0);
    // Playfield 2 goes to x 128.0 and y -192.0. Playfield 4 below keeps the same x in D0 but takes
    // y 0.
    r->d[0] = 0x00800000;
    r->d[1] = 0xFF400000;
    Mem_WritePair64(c, RAM_LAYER_POS + PF2_X, RAM_PF_SCROLL + PF2_X, r->d[0], r->d[1]);
    r->a[0] = RAM_LAYER_POS + PF2_X;
    r->a[1] = RAM_PF_SCROLL + PF2_X;
    r->d[1] = 0;
    Mem_WritePair64(c, RAM_LAYER_POS + PF4_X, RAM_PF_SCROLL + PF4_X, r->d[0], r->d[1]);
    r->a[0] = RAM_LAYER_POS + PF4_Y;
    r->a[1] = RAM_PF_SCROLL + PF4_Y;
    for (uint32_t i = 0; i < std::size(EVENT_0BA0A6_MAPS); i++)
        Gfx_DrawCompressedTilemap(c, EVENT_0BA0A6_MAPS[i], pf4_block(i / 3, i % 3), 0);
    for (const Upload& u : EVENT_0BA0A6_PALETTES) Pal_QueueUpload(c, u.source, u.offset, FADE_COLOURS);
}

// The caller has already checked the routine against the lists; an address without a case would do
// nothing here. It also arrives in A0, which most of the spawns pass on as their parent argument.
void run_event(native_ctx_t* c, native_regs_t* r, uint32_t routine) {
    switch (routine) {
    case INTRO_EV_0B9BCC: event_0B9BCC(c, r); break;
    case EV_TYPEWRITER:
        Fx_StartA_Regs(c, r, 5);
        r->d[0] = Obj_Spawn(c, r->a[0], 0x0BE248, ITEM_GROUP, 1, 0x0BE534);
        break;
    case EV_0BB530:
        title_ramp(c, r, PAL_FIXED, 0x01E080, 0x6B80, 75);
        spawn(c, r, r->a[0], 0x0BB572);
        break;
    case INTRO_EV_0B9E80: spawn(c, r, r->a[0], 0x0BD248); break;
    case EV_0B9EA0:
        Gfx_ClearTextLayer(c);
        spawn(c, r, r->a[0], 0x0BD282);
        spawn(c, r, r->a[0], 0x0BD398);
        break;
    case INTRO_EV_0B9EE4: spawn(c, r, r->a[0], 0x0BD47E); break;
    case EV_0B9F04:
        Gfx_ClearPf2AndLineRam(c);
        spawn(c, r, r->a[0], 0x0BD630);
        break;
    case INTRO_EV_0B9F2A: spawn(c, r, r->a[0], 0x0BD8C0); break;
    case EV_0B9F4A:
        title_ramp(c, r, 0x026940, 0x0267C0, 0x1000, 96);
        title_ramp(c, r, 0x0BA026, 0x020340, 0x880, 96);
        break;
    case INTRO_EV_0B9F9C:
        r->a[0] = RAM_LAYER_VEL;
        r->d[1] = 0x8000;
        wr32(c, RAM_LAYER_VEL, 0);
        wr32(c, RAM_LAYER_VEL + 4, 0x8000);
        Pal_QueueUpload(c, 0x26D40, 0x1400, FADE_COLOURS);
        Gfx_DrawCompressedTilemap(c, 0x9098E, HW_PF2 + 0x058, 0);
        spawn(c, r, RAM_LAYER_VEL, 0x0BB654);
        // Keeps the object for EV_0BA010, which frees whatever is stored here, so this event has
        // to come first in the list.
        wr32(c, INTRO_OBJECT, r->d[0]);
        break;
    case EV_0BA010:
        Obj_Free(c, rd32(c, INTRO_OBJECT));
        Gfx_ClearPf0b(c);
        break;
    case EV_0BA0A6: event_0BA0A6(c, r); break;
    }
}

// ---- intro program steps ----------------------------------------------------------------

void pulse(native_ctx_t* c, native_regs_t* r, int16_t t) {
    // The pulse repeats every 128 frames of the phase counter: t = 224 gives 96 and starts a ramp,
    // t = 200 gives 72 and does nothing.
    const uint16_t m = uint16_t(t) & 0x7F;
    tq_set_low_word(&r->d[0], m);
    constexpr uint32_t PULSE_A = 0x026D94, PULSE_B = 0x026DA4;
    switch (m) {
    case 0:
        // The band at 0x1454 fades out and back once a cycle, the one at 0x1464 twice. Each ramp
        // is shorter than the gap to the next one on its band, 63 frames against 64 here, so they
        // do not overlap.
        title_ramp(c, r, PULSE_A, PAL_FIXED, 0x1454, 63, 4);
        title_ramp(c, r, PULSE_B, PAL_FIXED, 0x1464, 31, 6);
        break;
    case 32: title_ramp(c, r, PAL_FIXED, PULSE_B, 0x1464, 16, 6); break;
    case 64:
        title_ramp(c, r, PAL_FIXED, PULSE_A, 0x1454, 63, 4);
        title_ramp(c, r, PULSE_B, PAL_FIXED, 0x1464, 31, 6);
        break;
    case 96: title_ramp(c, r, PAL_FIXED, PULSE_B, 0x1464, 31, 6); break;
    }
    wr32(c, RAM_BG_PROGRAM, PR_PULSE);
}

int program_step(native_ctx_t* c, native_regs_t* r, int16_t t) {
    const uint32_t p = rd32(c, RAM_BG_PROGRAM);
    r->a[0] = p;
    switch (p) {
    case PR_IDLE_START:
    case PR_IDLE: wr32(c, RAM_BG_PROGRAM, PR_IDLE); return 0;
    case PR_PULSE_START: wr32(c, RAM_BG_PROGRAM, PR_PULSE); return 0;
    case PR_PULSE: pulse(c, r, t); return 0;
    case PR_DEPTH:
        // Unsigned arithmetic that may wrap: with the scroll still at 0xFFCA0000 the result is
        // 0x7FFFFF + 0x360000 = 0xB5FFFF.
        wr32(c, INTRO_DEPTH, 0x7FFFFF - rd32(c, RAM_PF_SCROLL + PF3_Y));
        wr32(c, RAM_BG_PROGRAM, PR_DEPTH_NEXT);
        return 0;
    case INTRO_PR_0B9B84:
        // Stops playfield 1's layer before StageScroll_Step runs in the same frame, which is why
        // background_supported lets this program through with that layer streaming.
        wr8(c, RAM_LAYER_FLAGS, 0);
        r->d[0] = r->d[1] = 0;
        Mem_WritePair64(c, RAM_LAYER_POS, RAM_PF_SCROLL, 0, 0);
        r->a[0] = RAM_SCROLL_VEL;
        r->a[1] = RAM_PF_SCROLL + PF1_Y;
        wr32(c, RAM_SCROLL_VEL, 0);
        wr32(c, RAM_SCROLL_VEL + 4, 0);
        [[fallthrough]];
    // Entered directly, this only arms INTRO_PR_0B9B84 for the next frame; reached from above, it
    // keeps that program running.
    case INTRO_PR_0B9B7A: wr32(c, RAM_BG_PROGRAM, INTRO_PR_0B9B84); return 0;
    default: return -1;
    }
}

// What the scroll step leaves in the registers: the last parallax layer's y
// factor product.
void scroll_registers(native_ctx_t* c, native_regs_t* r) {
    // Layer 0 is not looked at. Each parallax layer loads the same value, so it matters only
    // whether there is one.
    for (uint32_t n = 1; n < 4; n++)
        if (rd8(c, RAM_LAYER_FLAGS + n) & LF_PARALLAX) r->d[1] = uint32_t(int32_t(rd32(c, RAM_SCROLL_VEL + 4)) >> 8);
    // With playfield 4 in parallax, D0 is a signed 8.8 product: a velocity of 0x00018000 gives
    // 0x180, a factor of 0x100 leaves 0x18000, or 1.5 in 16.16.
    r->d[0] = rd32(c, RAM_PF4_VEL_Y);
    if (rd8(c, RAM_LAYER_FLAGS + 3) & LF_PARALLAX) r->d[0] = uint32_t(int32_t(s16(r->d[0] >> 8)) * int32_t(s16(r->d[1])));
}

// ---- the segment ----------------------------------------------------------------------------

title_next_t declined() { return {title_next_t::decline, 0}; }

title_next_t entry(native_ctx_t* c, native_regs_t* r) {
    wr16(c, RAM_BG_PHASE, 0);
    title_spawn_task(c, r, 4, SLOT4_TASK);
    // The palette load before the stream start leaves its list walk behind.
    const uint32_t list = rd32(c, PAL_BANK_TABLE_B), last = rd32(c, PAL_BANK_TABLE_B + 4);
    // One past the last six-byte record. The header holds the count less one, so a value of 2
    // gives list + 18.
    r->a[2] = list + 6 * last + 6;
    tq_set_low_word(&r->d[2], 0xFFFF);
    Fx_StartB_Regs(c, r, 7);
    title_line_ram_setup(c, r);
    return title_sleep(c, r, 5, ENTRY_SLEEP);
}

title_next_t ramps(native_ctx_t* c, native_regs_t* r, title_sounds_t* sounds) {
    title_pop(c, r);
    title_ramp(c, r, PAL_FIXED, 0x0BA026, 0x880, 150);
    title_ramp(c, r, PAL_FIXED, 0x026940, 0x1000, 150);
    // The sound call's argument and return address stay below A7.
    wr16(c, r->a[7] - 2, SOUND_TITLE_OPEN);
    wr32(c, r->a[7] - 6, SOUND_CALL_RETURN);
    // The sound itself is only queued; the stack writes above just reproduce what the call leaves
    // in memory.
    sounds->add(title_sounds_t::hooked, SOUND_TITLE_OPEN);
    return title_yield(RAMPS_YIELD);
}

title_next_t intro_start(native_ctx_t* c, native_regs_t* r) {
    // Asked before anything is written. The cursors are not in RAM yet, so the true makes the
    // check read the start of each ROM list.
    if (!background_supported(c, s16at(c, RAM_BG_PHASE), true)) return declined();
    Fn_16A310(c, r);
    wr16(c, INTRO_DONE, 0);
    // Gives playfields 1 to 4 the priorities 0x300C, 0x300A, 0x3008 and 0x3006, in tables 0x200
    // bytes apart.
    for (uint32_t pf = 0; pf < 4; pf++) fill_lines(c, HW_LINE_PRIO_PF1 + 0x200 * pf, uint16_t(0x300C - 2 * pf));
    fill_lines(c, HW_LINE_BLEND, BLEND_FULL);
    tq_set_low_word(&r->d[0], 0);
    tq_set_low_word(&r->d[7], 0xFFFF);
    tq_set_low_word(&r->d[1], BLEND_FULL);
    wr32(c, INTRO_BRIGHT_AT, INTRO_BRIGHTNESS);
    wr32(c, INTRO_EVENT_AT, INTRO_EVENTS);
    wr32(c, RAM_BG_CURSOR, INTRO_PROGRAMS);
    // This program runs until the first entry of the program list falls due.
    wr32(c, RAM_BG_PROGRAM, rd32(c, INTRO_FIRST_PROGRAM));
    // The intro's first frame runs in this same call, once all three cursors are set.
    if (background_frame(c, r) < 0) return declined();
    return title_yield(INTRO_YIELD);
}

title_next_t banner_setup(native_ctx_t* c, native_regs_t* r, uint16_t t, title_sounds_t* sounds) {
    wr16(c, RAM_BG_PHASE, t);
    Gfx_ClearPf2AndLineRam(c);
    Fn_16A310(c, r);
    r->a[0] = RAM_LAYER_POS + PF3_X;
    r->a[1] = RAM_PF_SCROLL + PF3_X;
    r->d[0] = 0;
    // In 16.16, playfield 3 goes to y 8.0; playfield 2 below goes to x 8.0 and y -4.0.
    r->d[1] = 0x00080000;
    Mem_WritePair64(c, r->a[0], r->a[1], r->d[0], r->d[1]);
    r->a[0] = RAM_LAYER_POS + PF2_X;
    r->a[1] = RAM_PF_SCROLL + PF2_X;
    r->d[0] = 0x00080000;
    r->d[1] = 0xFFFC0000;
    Mem_WritePair64(c, r->a[0], r->a[1], r->d[0], r->d[1]);
    // Leaves both pointers on the y entries, four bytes on from x, as after the pair write.
    r->a[0] += 4;
    r->a[1] += 4;
    title_ramp(c, r, 0x00198E, 0x0207C0, 0xD00, 127);
    title_ramp(c, r, PAL_FIXED, 0x020140, 0x680, 127);
    // The hook runs now and its result is what gets queued, so only the sending waits for the call
    // to complete.
    sounds->add(title_sounds_t::forced, Sound_PreCmdHook(c, SOUND_TITLE_INTRO));
    sounds->add(title_sounds_t::forced, Sound_PreCmdHook(c, SOUND_BEAM_LOOP));
    sounds->add(title_sounds_t::hooked, SOUND_ZONE_CLEAR);
    return title_yield(BANNER_YIELD);
}

title_next_t intro_frame(native_ctx_t* c, native_regs_t* r, title_sounds_t* sounds) {
    const uint16_t t = uint16_t(rd16(c, RAM_BG_PHASE) + 1);
    if (rd16(c, INTRO_DONE) != 0) return banner_setup(c, r, t, sounds);
    // The new phase is checked before it is stored. On a decline the counter still has its old
    // value, and the interpreter does the increment itself.
    if (!background_supported(c, s16(t), false)) return declined();
    wr16(c, RAM_BG_PHASE, t);
    if (background_frame(c, r) < 0) return declined();
    return title_yield(INTRO_YIELD);
}

title_next_t banner_start(native_ctx_t* c, native_regs_t* r) {
    wr16(c, RAM_BG_PHASE, 0);
    // The word at the seed's address is its high half. The mask leaves a multiple of 4 from 0 to
    // 252, so 0x1237 gives 0x34.
    const uint16_t depth = rd16(c, RAM_RNG_SEED) & 0xFC;
    tq_set_low_word(&r->d[0], depth);
    wr16(c, INTRO_DEPTH, depth);
    if (fade_banner(c, r) < 0) return declined();
    return title_yield(SWEEP_YIELD);
}

title_next_t sweep(native_ctx_t* c, native_regs_t* r) {
    // The phase runs from 0 to 126, one step a frame. Phase 0 is drawn twice, once by banner_start
    // and once here.
    const int16_t q = s16at(c, RAM_BG_PHASE);
    if (q < 0 || q > 126) return declined();
    if (q == 1) {
        Gfx_DrawCompressedTilemap(c, 0x679FC, HW_PF3 + 0x084, 0);
        Gfx_DrawCompressedTilemap(c, 0x67A74, HW_PF3 + 0x31C, 0);
        for (uint32_t i = 0; i < std::size(BANNER_MAPS); i++)
            Gfx_DrawCompressedTilemap(c, BANNER_MAPS[i], pf4_block(i / 2, i & 1), 0);
        // fade_banner reads the phase from RAM, so it has to run before the next value is stored;
        // the other two branches keep the same order.
        fade_banner(c, r);
        wr16(c, RAM_BG_PHASE, 2);
    } else if (q == 63) {
        // Started at 63 with 64 frames to run, this ramp spans the second half of the sweep.
        title_ramp(c, r, 0x0BE434, 0x0207C0, 0xD00, 64);
        fade_banner(c, r);
        wr16(c, RAM_BG_PHASE, 64);
    } else {
        fade_banner(c, r);
        wr16(c, RAM_BG_PHASE, uint16_t(q + 1));
        if (q == 126) {
            Gfx_DrawCompressedTilemap(c, 0x66F9C, HW_PF2 + 0x51C, 0);
            Gfx_DrawCompressedTilemap(c, 0x67A86, HW_PF2 + 0x23C, 0);
            // Region 1 gets no extra string, and D0 then keeps what fade_banner left.
            if (rd16(c, ROM_REGION_WORD) != 1) {
                uint32_t next = 0;
                if (Text_DrawString(c, nullptr, REGION_STRING, REGION_STRING_CELL, 8, &next) < 0) return declined();
                r->d[0] = next;
            }
            return title_yield(HOLD_YIELD);
        }
    }
    return title_yield(SWEEP_YIELD);
}

title_next_t hold(native_ctx_t* c, native_regs_t* r, title_sounds_t* sounds) {
    const uint16_t phase = rd16(c, RAM_BG_PHASE);
    // The sweep hands over with the phase at 127, so sixteen calls count up to 143 and the
    // seventeenth starts the closing ramp.
    if (phase != 143) {
        wr16(c, RAM_BG_PHASE, uint16_t(phase + 1));
        return title_yield(HOLD_YIELD);
    }
    title_ramp(c, r, 0x0BE4B4, 0x0207C0, 0xD00, 64);
    sounds->add(title_sounds_t::hooked, SOUND_TITLE_CLOSE);
    return title_yield(END_YIELD);
}

title_next_t step(native_ctx_t* c, native_regs_t* r, uint32_t pc, title_sounds_t* sounds) {
    switch (pc) {
    case TASK_ENTRY: return entry(c, r);
    case RAMPS: return ramps(c, r, sounds);
    case INTRO_START: return intro_start(c, r);
    case INTRO_FRAME: return intro_frame(c, r, sounds);
    case BANNER_START: return banner_start(c, r);
    case SWEEP: return sweep(c, r);
    case HOLD: return hold(c, r, sounds);
    // The task's own stack must be back at its first entry here; the return goes to the address
    // found there.
    case END: return title_return(c, r);
    case ENTRY_SLEEP:
    case RAMPS_YIELD:
    case INTRO_YIELD:
    case BANNER_YIELD:
    case SWEEP_YIELD:
    case HOLD_YIELD:
    case END_YIELD: return title_yield(pc);
    default: return declined();
    }
}

}  // namespace

// Looks ahead through the frame at phase t without writing anything, and must follow the same list
// rules as background_frame. Returns 0 as soon as the frame would need something without a native
// form.
int background_supported(native_ctx_t* c, int16_t t, bool first) {
    uint32_t events = first ? INTRO_EVENTS : rd32(c, INTRO_EVENT_AT);
    const uint32_t programs = first ? INTRO_PROGRAMS : rd32(c, RAM_BG_CURSOR);
    uint32_t p = first ? rd32(c, INTRO_FIRST_PROGRAM) : rd32(c, RAM_BG_PROGRAM);
    uint32_t d = rd32(c, RAM_LAYER_FLAGS);
    for (uint32_t n = 0;; n++, events += 6) {
        if (s16at(c, events) > t) break;
        // Only reached when another event is due after INTRO_LIST_CAP of them; background_frame
        // gives up at the same count.
        if (n == INTRO_LIST_CAP) return 0;
        const uint32_t routine = rd32(c, events + 2);
        // This event clears the layer flags before the scroll step runs, so streaming bits set now
        // no longer matter.
        if (routine == INTRO_EV_0B9BCC) d = 0;
        else if (!listed(routine, PASSING_EVENTS)) return 0;
    }
    // A list entry due at t replaces the current program before it runs, so the new one is what
    // has to be checked.
    if (s16at(c, programs) <= t) p = rd32(c, programs + 2);
    if (p == INTRO_PR_0B9B84) return (d & STREAMING_PF2_TO_4) == 0;
    if (d & LAYER_STREAMING) return 0;
    return listed(p, NATIVE_PROGRAMS);
}

// At most one brightness step and one program change are taken per frame, but every event that is
// due. The program runs after the events, and the scroll step last, so it sees the flags and
// velocities they set.
int background_frame(native_ctx_t* c, native_regs_t* r) {
    const int16_t t = s16at(c, RAM_BG_PHASE);

    const uint32_t b = rd32(c, INTRO_BRIGHT_AT);
    r->a[0] = b;
    tq_set_low_word(&r->d[0], rd16(c, b));
    if (t >= s16at(c, b)) {
        const uint16_t e = rd16(c, b + 2);
        tq_set_low_word(&r->d[0], e);
        tq_set_low_word(&r->d[1], 8);
        // The low four bits are the level, capped at 8. Level 0 gives 0x7FF7 and level 8 gives
        // 0x7FF7 - 2040 = 0x77FF; each level takes 0x100 off and adds 1.
        const uint16_t v = std::min<uint16_t>(e & 15, 8);
        fill_lines(c, HW_LINE_BLEND, uint16_t(0x7FF7 - 255 * v));
        wr32(c, INTRO_BRIGHT_AT, b + 4);
    }

    for (uint32_t n = 0;; n++) {
        const uint32_t e = rd32(c, INTRO_EVENT_AT);
        tq_set_low_word(&r->d[0], rd16(c, e));
        if (s16at(c, e) > t) break;
        if (n == INTRO_LIST_CAP) return -1;
        r->a[0] = rd32(c, e + 2);
        // run_event would silently skip an unknown routine, so it is refused here rather than
        // lost.
        if (r->a[0] != INTRO_EV_0B9BCC && !listed(r->a[0], PASSING_EVENTS)) return -1;
        run_event(c, r, r->a[0]);
        // Records are six bytes, a phase word and a routine long. The cursor moves only after the
        // event has run.
        wr32(c, INTRO_EVENT_AT, e + 6);
    }

    const uint32_t l = rd32(c, RAM_BG_CURSOR);
    tq_set_low_word(&r->d[0], rd16(c, l));
    if (s16at(c, l) <= t) {
        wr32(c, RAM_BG_PROGRAM, rd32(c, l + 2));
        wr32(c, RAM_BG_CURSOR, l + 6);
    }
    if (program_step(c, r, t) < 0) return -1;

    StageScroll_Step(c);
    if (rd16(c, RAM_SCROLL_SCRIPT_STOP) != 0xFFFF && rd16(c, RAM_SCROLL_SCRIPT_COUNTDOWN) == 0) r->a[0] = rd32(c, RAM_SCROLL_SCRIPT);
    // Reads flags and velocities as the scroll step left them, so it must come after it.
    scroll_registers(c, r);
    return 0;
}

uint32_t gradient_shade(native_ctx_t* c, uint32_t rows, uint32_t zooms, int32_t s, uint16_t k) {
    const uint32_t rt = line_table(c, rows), zt = line_table(c, zooms);
    flat_range(s, [&](int32_t line) {
        wr16(c, rt + uint32_t(2 * line), 0x003F);
        // Only the high byte of each zoom word is cleared; the low byte keeps its value.
        wr8(c, zt + uint32_t(2 * line), 0);
    });
    wr32(c, RAM_LINEFX_PHASE, 0);
    wr16(c, RAM_LINEFX_MODE, k);
    // fade_banner puts this address in A0.
    return rt;
}

int fade_banner(native_ctx_t* c, native_regs_t* r) {
    const int16_t a = s16at(c, RAM_BG_PHASE);
    // Within this range the line index reaches 255 at most, so writes stay inside 0x200 bytes of
    // each table.
    if (a < 0 || a > 127) return -1;
    const int32_t n = 127 - a, big_n = 2 * n;
    const bool flip = rd16(c, RAM_FLIP_SCREEN) != 0;

    // Slant: playfield 3 leans by one pixel a line down to line N.
    const uint32_t slant = line_table(c, HW_LINE_ROWSEL_PF3);
    for (int32_t h = 0; h <= big_n; h++) {
        const uint32_t at = slant + uint32_t(2 * h);
        // The lean is greatest at the top line and 0 at the edge. Flipped, it is negative and
        // wraps in nine bits: -128 is stored as 0x180.
        const int32_t v = flip ? h - big_n : big_n - h;
        wr16(c, at, uint16_t((rd16(c, at) & 0xFE00) | (uint32_t(v) & 0x1FF)));
    }
    wr32(c, RAM_LINEFX_PHASE, flip ? 0x00010000 : 0xFFFF0000);

    const int32_t s = int32_t(s16at(c, ROM_SINE + 2 * (uint32_t(n) & 0xFF))) * 32;
    r->d[1] = uint32_t(s);

    // Perspective from line N up to the top, the phase growing by s a line.
    const uint32_t rows = line_table(c, HW_LINE_ROWSCROLL_PF3), zooms = line_table(c, HW_LINE_ZOOM_PF3);
    uint32_t phase = 0;
    // Starts at the edge with phase 0 and works upward, so the effect is strongest at the top. The
    // integer part of the phase picks the row.
    for (int32_t line = big_n; line >= 0; line--) {
        LineFx_StoreRow(c, rows, zooms, line, LineFx_PerspRow(s16(phase >> 16), 2));
        phase += uint32_t(s);
    }
    wr32(c, RAM_LINEFX_PHASE, phase);
    wr16(c, RAM_LINEFX_MODE, 2);

    tq_set_low_word(&r->d[0], uint32_t(big_n + 1));
    // Has to follow the slant loop. At phase 0 it runs back from 255 to 231 and flattens lines the
    // slant has just written; later it covers the lines below the edge.
    flat_range(big_n + 1, [&](int32_t line) { clear_offsets(c, slant, line); });
    wr32(c, RAM_LINEFX_PHASE, 0);
    r->a[0] = gradient_shade(c, HW_LINE_ROWSCROLL_PF3, HW_LINE_ZOOM_PF3, big_n + 1, 2);
    return 0;
}

uint32_t Seg_0B935A(native_ctx_t* c, native_regs_t* regs, uint32_t pc) {
    // Both title segments share the same runner; only the range and the step function differ. The
    // range table must hold TITLE_BG_TASK.
    return title_seg_run(c, regs, pc, *tq_seg_range_of(TITLE_BG_TASK), step);
}

namespace {

#define AFTER_WAIT(hex) TQ_ROW_SEG(hex, "0B935A group", TQ_MASKS_REGS_PC)
#define POINT(hex) TQ_ROW_SEG(hex, "seg_0B935A", TQ_MASKS_NONE)
// Every resume point and wait that step answers needs its row here. SOUND_CALL_RETURN has none,
// being only a value left on the stack.
constexpr native_entry_t ROWS[] = {
    AFTER_WAIT(0B935A), POINT(0B9388), AFTER_WAIT(0B938A), POINT(0B93E4),      AFTER_WAIT(0B93E6),
    POINT(0B9496),      AFTER_WAIT(0B9498), POINT(0B956A), AFTER_WAIT(0B956C), POINT(0B958A),
    AFTER_WAIT(0B958C), POINT(0B9630),      AFTER_WAIT(0B9632), POINT(0B967E), POINT(0B9680),
};
#undef AFTER_WAIT
#undef POINT

constexpr tq_seg_group_t SEGS[] = {{0x0B935A, Seg_0B935A}};

}  // namespace

const tq_native_group_t tq_rows_seg_0B935A = {"seg_0B935A", TQ_SUB_FLOW, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};

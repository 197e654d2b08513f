// The boot and title flow, body of task 1: power-on notice (first pass only),
// logo, the region picture, the title while task 2 draws its background, the
// attract demo with its captions and the high-score table, for ever. Each
// resume point runs to the task's next wait; calls and returns between the
// screens run through in the same call, on the task's own stack.
#include <array>

#include "game/flow/seg_0B8404.h"

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/kernel.h"
#include "game/core/leaf.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "game/core/sound_cmd.h"
#include "game/core/soundque.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "native/tq_game_ram.h"
#include "native/tq_wrappers.h"

namespace {

// Lies above the 24-bit addresses that title_seg_run masks its targets to, so it cannot be
// mistaken for a resume point.
constexpr uint32_t DECLINE = TITLE_SEG_DECLINE;

// Steps one call may take through calls, returns and branches before it
// reaches a wait; only a stack full of return points gets that far.
constexpr uint32_t STEP_CAP = 64;
// Records of one palette bank list; no bank holds more colours than this.
constexpr uint32_t BANK_RECORD_CAP = 4096;

// Bit 0 alone is tested and set, so the byte's other bits survive the first pass.
constexpr uint32_t RAM_NOTICE_SHOWN = 0x40889A;

constexpr uint32_t AUTOPILOT_DEMO = 0x81;
constexpr uint32_t RANK_DEMO = 0x00800000;  // 128.0
// Slots 0, 1 and 15 outlive the high-score screen.
constexpr uint32_t KEEP_SYSTEM_SLOTS = 0xFFFF8003;

// Both logo ramps use this offset with FADE_COLOURS, so the fade-out works on exactly the entries
// the fade-in filled.
constexpr uint16_t LOGO_PALETTE = 0x700;
constexpr int16_t LOGO_FADE_FRAMES = 60;
constexpr uint16_t FADE_COLOURS = 32;
constexpr uint32_t LOGO_MAP = 0x66FAC, LOGO_CELL = 0x610118;
constexpr uint32_t REGION2_MAP = 0x66DDE;

// The lines sit at a fixed stride of 31 bytes. Ten of them end at 0x0B86AC + 310 = 0x0B87E2, which
// is where the region 2 list begins.
constexpr uint32_t NOTICE_LINES = 0x0B86AC;
// Region 2 starts one row pair higher and has two more lines: its last cell is 0x61C18C + 11 *
// 0x100 = 0x61CC8C, against 0x61CB8C for the others.
constexpr uint32_t NOTICE_CELL = 0x61C28C, NOTICE_CELL_REGION2 = 0x61C18C;
constexpr uint32_t NOTICE_LINE_BYTES = 31, TEXT_ROW_PAIR = 0x100;
constexpr uint32_t NOTICE_LINE_COUNT = 10, NOTICE_LINE_COUNT_REGION2 = 12;

constexpr uint32_t TITLE_TEXT = 0x0B8D94;
constexpr uint32_t TITLE_TEXT_CELL = 0x61CC84;
constexpr uint32_t TITLE_LINE2 = 0x0B8E06, TITLE_LINE2_CELL = 0x61CD04;

constexpr uint32_t CAPTION_PRESS = 0x0B8F4C, CAPTION_BLANK = 0x0B8F70;
constexpr uint32_t CAPTION_CREDIT = 0x0B8F58, CAPTION_FREE = 0x0B8F64;
// All the captions are drawn at this one cell, so each has to cover the text of the one before it.
constexpr uint32_t CAPTION_CELL = 0x61C71C;
constexpr uint16_t CAPTION_ROUNDS = 12;  // a DBF count: 13 rounds
constexpr uint16_t SCORE_FRAMES = 299;   // a DBF count: 300 frames


// Demo tasks, in the order they are created.
struct DemoTask {
    uint32_t slot, start;
};
// These slots all lie in 2 to 14, the range scores_wait clears from the active mask. A demo task
// given slot 0, 1, 15 or higher would outlive the high-score screen.
constexpr DemoTask DEMO_TASKS[] = {
    {2, 0x144B60}, {3, 0x0C63E8}, {5, 0x0C6A64}, {6, 0x13F2C6}, {4, 0x010488}, {14, 0x010502},
};

// Resume points and waits of the segment.
enum : uint32_t {
    // Each wait PC is two bytes before the point the task resumes at: NOTICE_SLEEP 0x0B86A0 wakes
    // at TITLE_NOTICE_WOKEN 0x0B86A2, and LOOP_HEAD 0x0B8408 at TITLE_NOTICE_ONCE 0x0B840A.
    TASK_ENTRY = TITLE_TASK,
    LOOP_HEAD = 0x0B8408,  // yield
    CALL_LOGO = 0x0B8418,
    CALL_TITLE = 0x0B841C,
    CALL_DEMO = 0x0B8420,
    CALL_DEMO_B = 0x0B8424,
    CALL_SCORES = 0x0B8428,
    LOOP_BACK = 0x0B842C,
    NOTICE = 0x0B8442,
    NOTICE_SLEEP = 0x0B86A0,
    NOTICE_END = 0x0B86A4,
    LOGO = 0x0B8956,
    LOGO_SLEEP_FADE = 0x0B8984,
    LOGO_SLEEP_SHOWN = 0x0B89A8,
    LOGO_SLEEP_FADING = 0x0B89D4,
    LOGO_SLEEP_BLANK = 0x0B89E4,
    TITLE = 0x0B89EA,
    PICTURE_SLEEP = 0x0B8A22,
    TITLE_START = 0x0B8A26,
    TITLE_SLEEP = 0x0B8A42,
    TITLE_TEXT_SLEEP = 0x0B8AD4,
    DEMO = 0x0B8E7A,
    DEMO_CAPTIONS = 0x0B8E80,
    CAPTION1_SLEEP = 0x0B8E8A,
    CAPTION2_SLEEP = 0x0B8EAE,
    CAPTION3_SLEEP = 0x0B8ED2,
    CAPTION4_SLEEP = 0x0B8F1C,
    SCORES = 0x0B8F7C,
    SCORES_DRAWN = 0x0B8F82,  // the drawer's return point
    SCORES_YIELD = 0x0B8F88,
    DEMO_SETUP = 0x0B8FC8,
    SETUP_YIELD = 0x0B9060,
};

constexpr uint32_t CAPTION_FRAMES = 30;

// Callers test for 2 and 3 only; any other value takes the default texts and layout.
uint16_t region(native_ctx_t* c) { return rd16(c, ROM_REGION_WORD); }

// D0 = the cell after the string; false when the string has lost its end.
bool draw_string(native_ctx_t* c, native_regs_t* r, uint32_t str, uint32_t cell, uint16_t colour) {
    uint32_t next = 0;
    if (Text_DrawString(c, nullptr, str, cell, colour, &next) < 0) return false;
    r->d[0] = next;
    return true;
}

title_next_t declined() { return {title_next_t::decline, 0}; }
title_next_t go(uint32_t pc) { return {title_next_t::go, pc}; }

// ---- notice, logo and title ------------------------------------------------------------

title_next_t notice(native_ctx_t* c, native_regs_t* r) {
    const uint16_t rg = region(c);
    // Goes past TITLE_NOTICE_WOKEN on purpose: no sleep count was pushed, so the pop there would
    // take the return address instead.
    if (rg == 3) return go(NOTICE_END);
    const bool r2 = rg == 2;
    uint32_t str = r2 ? TITLE_NOTICE_LINES_REGION2 : NOTICE_LINES;
    uint32_t cell = r2 ? NOTICE_CELL_REGION2 : NOTICE_CELL;
    const uint32_t lines = r2 ? NOTICE_LINE_COUNT_REGION2 : NOTICE_LINE_COUNT;
    for (uint32_t i = 0; i < lines; i++, str += NOTICE_LINE_BYTES, cell += TEXT_ROW_PAIR)
        if (!draw_string(c, r, str, cell, 7)) return declined();
    return title_sleep(c, r, 180, NOTICE_SLEEP);
}

// The layers are cleared before task 2 is created, because from then on the background is that
// task's to draw. This task just sleeps until title_texts.
title_next_t title_start(native_ctx_t* c, native_regs_t* r) {
    Gfx_ClearAllLayers(c);
    title_spawn_task(c, r, 2, TITLE_BG_TASK);
    return title_sleep(c, r, 3136, TITLE_SLEEP);
}

title_next_t title_texts(native_ctx_t* c, native_regs_t* r) {
    // Drops the 3136 that title_start pushed for its sleep. Each woken step must pop once before
    // it returns or sleeps again, or title_return would jump to a frame count.
    title_pop(c, r);
    const uint16_t rg = region(c);
    const uint32_t text = rg == 3 ? TITLE_TEXT_REGION3 : rg == 2 ? TITLE_TEXT_REGION2 : TITLE_TEXT;
    if (!draw_string(c, r, text, TITLE_TEXT_CELL, 7)) return declined();
    // The second line is the same in every region; only the first is chosen by it.
    if (!draw_string(c, r, TITLE_LINE2, TITLE_LINE2_CELL, 7)) return declined();
    return title_sleep(c, r, 300, TITLE_TEXT_SLEEP);
}

// ---- demo ------------------------------------------------------------------------------

title_next_t demo_setup(native_ctx_t* c, native_regs_t* r) {
    wr8(c, RAM_AUTOPILOT, AUTOPILOT_DEMO);
    wr16(c, RAM_IN_GAME, 0);
    wr32(c, RAM_RANK_ACCUM, RANK_DEMO);
    wr32(c, RAM_RANK_WORD, RANK_DEMO);
    // The high word of the new seed picks the zone. If it is 100, 100 / 6 gives 16 remainder 4, so
    // D0 becomes 0x00100004 and the zone 4; the result is always 0 to 5.
    const uint32_t seed = rd32(c, RAM_RNG_SEED) * 7 + 5;
    wr32(c, RAM_RNG_SEED, seed);
    const uint32_t h = seed >> 16;
    r->d[0] = (h / 6) << 16 | (h % 6);
    wr16(c, RAM_ZONE, uint16_t(h % 6));
    Leaf_13CAAE(c, r);
    // D0 ends up with the create result for the last entry, slot 14.
    for (const DemoTask& t : DEMO_TASKS) title_spawn_task(c, r, t.slot, t.start);
    // Ends in a yield rather than a return, so DEMO_CAPTIONS stays on the stack until
    // TITLE_SETUP_GLINT returns to it.
    return title_yield(SETUP_YIELD);
}

// One round is this step three times and last_caption once, 30 frames apiece. Thirteen rounds of
// 120 frames make the demo 1560 frames long.
title_next_t caption(native_ctx_t* c, native_regs_t* r, uint32_t str, uint16_t colour, uint32_t sleep_pc) {
    title_pop(c, r);
    if (!draw_string(c, r, str, CAPTION_CELL, colour)) return declined();
    return title_sleep(c, r, CAPTION_FRAMES, sleep_pc);
}

title_next_t last_caption(native_ctx_t* c, native_regs_t* r, title_sounds_t* sounds) {
    title_pop(c, r);
    if (!draw_string(c, r, CAPTION_BLANK, CAPTION_CELL, 8)) return declined();
    // The round count lives in D1 across all the waits, so no caption step may use D1 for anything
    // else. It starts at 12 and ends the demo when 0 wraps to 0xFFFF.
    tq_set_low_word(&r->d[1], r->d[1] - 1);
    if ((r->d[1] & 0xFFFF) != 0xFFFF) return title_sleep(c, r, CAPTION_FRAMES, CAPTION1_SLEEP);
    sounds->add(title_sounds_t::stop_all);
    // The flag stays set while the scores are shown; scores_wait clears it again.
    wr8(c, RAM_SYS_FLAGS, rd8(c, RAM_SYS_FLAGS) | GAME_FLAG_FROZEN);
    return title_return(c, r);
}

// ---- high scores -------------------------------------------------------------------------

title_next_t scores(native_ctx_t* c, native_regs_t* r) {
    // Leaves the return address a real call to the drawer would have pushed, without moving A7. It
    // is only stack residue: step has no case for SCORES_DRAWN.
    wr32(c, r->a[7] - 4, SCORES_DRAWN);
    if (Stage_DrawHighScores13D94C(c) < 0) return declined();
    Stage_HighScoresWalkRegs(c, r);
    // Set after the register walk, which is handed the same registers and must not get the chance
    // to replace the count.
    tq_set_low_word(&r->d[7], SCORE_FRAMES);
    return title_yield(SCORES_YIELD);
}

title_next_t scores_wait(native_ctx_t* c, native_regs_t* r) {
    tq_set_low_word(&r->d[7], r->d[7] - 1);
    if ((r->d[7] & 0xFFFF) != 0xFFFF) return title_yield(SCORES_YIELD);
    wr8(c, RAM_SYS_FLAGS, rd8(c, RAM_SYS_FLAGS) & ~GAME_FLAG_FROZEN);
    const uint32_t current = rd16(c, KERN_CUR_SLOT);
    // Drops slots 2 to 14 except the running task's own, which stays whatever slot that is. The &
    // 31 keeps the shift within the 32-bit mask.
    wr32(c, KERN_ACTIVE, rd32(c, KERN_ACTIVE) & (KEEP_SYSTEM_SLOTS | 1u << (current & 31)));
    Gfx_ClearAllLayers(c);
    Sprite_ClearAll(c);
    Pal_QueueUpload(c, PAL_BANK_BASE_B, 0, 1);
    return title_return(c, r);
}

// Runs one piece of the flow and says how it ended. A go comes back here with the new PC through
// title_seg_run's loop, so a chain of calls and returns finishes in one call.
title_next_t step(native_ctx_t* c, native_regs_t* r, uint32_t pc, title_sounds_t* sounds) {
    switch (pc) {
    case TASK_ENTRY:
        // Both register walks come before the clears, so an overlong list declines with nothing on
        // screen touched yet.
        if (title_palette_bank_registers(c, r, PAL_BANK_TABLE_A, PAL_BANK_BASE_A) < 0) return declined();
        if (title_palette_bank_registers(c, r, PAL_BANK_TABLE_B, PAL_BANK_BASE_B) < 0) return declined();
        Gfx_ClearAllLayers(c);
        Sprite_ClearAll(c);
        return title_yield(LOOP_HEAD);
    case TITLE_NOTICE_ONCE: {
        const uint8_t shown = rd8(c, RAM_NOTICE_SHOWN);
        // The bit is set before the notice is shown, so later passes of the loop go straight to
        // the logo.
        wr8(c, RAM_NOTICE_SHOWN, shown | 1);
        return shown & 1 ? go(CALL_LOGO) : title_call(c, r, NOTICE, CALL_LOGO);
    }
    case CALL_LOGO: return title_call(c, r, LOGO, CALL_TITLE);
    case CALL_TITLE: return title_call(c, r, TITLE, CALL_DEMO);
    case CALL_DEMO:
    // Either entry pushes CALL_SCORES as the return point, so CALL_DEMO does not run on into
    // CALL_DEMO_B and the demo plays once a pass.
    case CALL_DEMO_B: return title_call(c, r, DEMO, CALL_SCORES);
    case CALL_SCORES: return title_call(c, r, SCORES, LOOP_BACK);
    // LOOP_HEAD is a wait, so every pass gives up at least one frame and the step chain ends
    // there.
    case LOOP_BACK: return go(LOOP_HEAD);

    case NOTICE: return notice(c, r);
    case TITLE_NOTICE_WOKEN: title_pop(c, r); return go(NOTICE_END);
    case NOTICE_END:
        Gfx_ClearAllLayers(c);
        return title_return(c, r);

    case LOGO:
        title_line_ram_setup(c, r);
        // The ramp is requested two frames before the map is drawn, so the logo appears while its
        // colours are still rising. The 60-frame ramp is over well within the 120 frames it is
        // shown.
        title_ramp(c, r, PAL_FIXED, ROM_LOGO_COLOURS, LOGO_PALETTE, LOGO_FADE_FRAMES, FADE_COLOURS);
        return title_sleep(c, r, 2, LOGO_SLEEP_FADE);
    case TITLE_LOGO_DRAW:
        title_pop(c, r);
        Gfx_DrawCompressedTilemap(c, LOGO_MAP, LOGO_CELL, 0);
        return title_sleep(c, r, 120, LOGO_SLEEP_SHOWN);
    case TITLE_LOGO_FADE_OUT:
        title_pop(c, r);
        // The same ramp with its ends swapped. The sleep of 60 matches its 60 frames, so
        // TITLE_LOGO_CLEAR wipes the layers when the fade is done.
        title_ramp(c, r, ROM_LOGO_COLOURS, PAL_FIXED, LOGO_PALETTE, LOGO_FADE_FRAMES, FADE_COLOURS);
        return title_sleep(c, r, 60, LOGO_SLEEP_FADING);
    case TITLE_LOGO_CLEAR:
        title_pop(c, r);
        Gfx_ClearAllLayers(c);
        return title_sleep(c, r, 60, LOGO_SLEEP_BLANK);
    case TITLE_LOGO_END: title_pop(c, r); return title_return(c, r);

    case TITLE:
        // Without the picture there is no sleep count to drop, so this goes past
        // TITLE_PICTURE_WOKEN and its pop.
        if (region(c) != 2) return go(TITLE_START);
        title_line_ram_setup(c, r);
        Gfx_ClearAllLayers(c);
        Gfx_DrawCompressedTilemap(c, REGION2_MAP, HW_PF_RAM, 0);
        return title_sleep(c, r, 120, PICTURE_SLEEP);
    case TITLE_PICTURE_WOKEN: title_pop(c, r); return go(TITLE_START);
    case TITLE_START: return title_start(c, r);
    case TITLE_TEXTS: return title_texts(c, r);
    case TITLE_END:
        title_pop(c, r);
        Gfx_ClearAllLayers(c);
        if (title_palette_bank_registers(c, r, PAL_BANK_TABLE_A, PAL_BANK_BASE_A) < 0) return declined();
        return title_return(c, r);

    case DEMO: return title_call(c, r, DEMO_SETUP, DEMO_CAPTIONS);
    case DEMO_SETUP: return demo_setup(c, r);
    case TITLE_SETUP_GLINT:
        r->d[0] = Obj_Spawn(c, r->a[0], TITLE_STATE_GLINT, TASK_GROUP, 1, 0);
        // Takes the DEMO_CAPTIONS return address that the DEMO case pushed before the set-up's
        // yield.
        return title_return(c, r);
    case DEMO_CAPTIONS:
        tq_set_low_word(&r->d[1], CAPTION_ROUNDS);
        return title_sleep(c, r, CAPTION_FRAMES, CAPTION1_SLEEP);
    case TITLE_CAPTION1: return caption(c, r, CAPTION_PRESS, 8, CAPTION2_SLEEP);
    case TITLE_CAPTION2: return caption(c, r, CAPTION_BLANK, 8, CAPTION3_SLEEP);
    case TITLE_CAPTION3:
        return caption(c, r, rd8(c, RAM_FREE_PLAY) ? CAPTION_FREE : CAPTION_CREDIT, 7, CAPTION4_SLEEP);
    case TITLE_CAPTION4: return last_caption(c, r, sounds);

    case SCORES: return scores(c, r);
    case TITLE_SCORES_WAIT: return scores_wait(c, r);

    // Entered at a wait, or sent to one by a go, the segment hands the same PC back with registers
    // and stack unchanged, and the kernel runs the wait.
    case LOOP_HEAD:
    case NOTICE_SLEEP:
    case LOGO_SLEEP_FADE:
    case LOGO_SLEEP_SHOWN:
    case LOGO_SLEEP_FADING:
    case LOGO_SLEEP_BLANK:
    case PICTURE_SLEEP:
    case TITLE_SLEEP:
    case TITLE_TEXT_SLEEP:
    case CAPTION1_SLEEP:
    case CAPTION2_SLEEP:
    case CAPTION3_SLEEP:
    case CAPTION4_SLEEP:
    case SCORES_YIELD:
    case SETUP_YIELD: return {title_next_t::wait, pc};
    default: return declined();
    }
}

}  // namespace

// ---- shared with the title background task ------------------------------------------------

void title_sounds_t::send(native_ctx_t* c) const {
    // Requests go out in the order they were added; stop_all ignores the command field.
    for (uint32_t i = 0; i < n; i++) {
        switch (q[i].kind) {
        case stop_all: Sound_StopAll(c); break;
        case hooked: Sound_PlayHooked(c, q[i].command); break;
        case forced: Sound_PlayCmdForced(c, q[i].command); break;
        }
    }
}

uint32_t title_seg_run(native_ctx_t* c, native_regs_t* regs, uint32_t pc, const tq_seg_range_t& range,
                       title_step_fn step_fn) {
    // Steps work on this copy, so a decline at any point leaves the caller's registers as they
    // were.
    native_regs_t r = *regs;
    title_sounds_t sounds;
    for (uint32_t n = 0; n < STEP_CAP; n++) {
        const title_next_t next = step_fn(c, &r, pc, &sounds);
        if (next.kind == title_next_t::decline || sounds.overflow) return DECLINE;
        uint32_t out = next.pc;
        if (next.kind == title_next_t::go) {
            // Addresses are compared on 24 bits, so a return address with a dirty top byte still
            // finds its segment.
            const uint32_t to = next.pc & 0xFFFFFF;
            if (to >= range.lo && to <= range.hi) {
                pc = to;
                continue;
            }
            // Another segment goes on in this call; any other code is the interpreter's.
            if (tq_seg_range_of(to)) {
                // The other segment continues on the same register copy. If it declines, this call
                // declines too, and the sounds gathered here are dropped unsent.
                out = Seg_Run(c, &r, to);
                if (out == DECLINE) return DECLINE;
            }
        }
        sounds.send(c);
        *regs = r;
        return out;
    }
    // Reached when STEP_CAP steps pass without a wait; neither sounds nor registers have been
    // handed out.
    return DECLINE;
}

void title_push(native_ctx_t* c, native_regs_t* r, uint32_t v) {
    r->a[7] -= 4;
    wr32(c, r->a[7], v);
}

uint32_t title_pop(native_ctx_t* c, native_regs_t* r) {
    const uint32_t v = rd32(c, r->a[7]);
    r->a[7] += 4;
    return v;
}

title_next_t title_sleep(native_ctx_t* c, native_regs_t* r, uint32_t n, uint32_t pc) {
    title_push(c, r, n);
    return {title_next_t::wait, pc};
}

title_next_t title_yield(uint32_t pc) { return {title_next_t::wait, pc}; }

title_next_t title_call(native_ctx_t* c, native_regs_t* r, uint32_t routine, uint32_t return_pc) {
    title_push(c, r, return_pc);
    return go(routine);
}

title_next_t title_return(native_ctx_t* c, native_regs_t* r) { return go(title_pop(c, r)); }

void title_spawn_task(native_ctx_t* c, native_regs_t* r, uint32_t slot, uint32_t start) {
    // The kernel's create service takes its request from above a TRAP frame:
    // the start at +8, the slot at +12 and, at +16, the long the caller's A7
    // points at, which becomes the new task's parameter. The request is put
    // below A7 for the call and the stack is left as it was.
    const uint32_t a7 = r->a[7];
    // These two longs lie below A7, where the request goes, and are put back after the call.
    const uint32_t kept_start = rd32(c, a7 - 8), kept_slot = rd32(c, a7 - 4);
    wr32(c, a7 - 8, start);
    wr32(c, a7 - 4, slot);
    native_regs_t k = *r;
    // With the frame at A7 - 16, the kernel's +8 is A7 - 8 (start), +12 is A7 - 4 (slot) and +16
    // is the caller's top of stack.
    k.a[7] = a7 - 16;
    Kern_001E76(c, &k);
    wr32(c, a7 - 8, kept_start);
    wr32(c, a7 - 4, kept_slot);
    // Only D0 is taken from the kernel's copy; its other register changes are dropped.
    r->d[0] = k.d[0];
}

void title_ramp(native_ctx_t* c, native_regs_t* r, uint32_t from, uint32_t to, uint16_t offset, int16_t frames,
                uint16_t count) {
    const uint32_t slot = Pal_QueueRamp(c, from, to, offset, frames, count);
    // Pal_QueueRamp reports a full queue as 0, which the title code's D0 shows as 0xFFFFFFFF.
    r->d[0] = slot ? slot : 0xFFFFFFFF;
}

void title_line_ram_setup(native_ctx_t* c, native_regs_t* r) {
    Gfx_InitLineRam_Regs(c, r);
    r->d[3] = 0x0000FFFF;
}

// Works on a copy that is stored only at the end, so a -1 leaves r unchanged.
int title_palette_bank_registers(native_ctx_t* c, native_regs_t* r, uint32_t h, uint32_t x) {
    native_regs_t out = *r;
    out.a[0] = h;
    out.a[1] = x;
    out.d[0] = 0;
    out.a[2] = rd32(c, h);
    out.d[3] = rd32(c, h + 4);
    // The header holds the record count less one; a negative long means an empty list, and then A0
    // keeps the header address.
    if (int32_t(out.d[3]) >= 0) {
        out.a[0] = PAL_RAM;
        const uint32_t records = (out.d[3] & 0xFFFF) + 1;
        if (records > BANK_RECORD_CAP) return -1;
        for (uint32_t i = 0; i < records; i++) {
            const uint16_t p = rd16(c, out.a[2]), q = rd16(c, out.a[2] + 2), w = rd16(c, out.a[2] + 4);
            // For p of 1 or more this is q + 4p, so p = 3 gives q + 12. With p = 0 the 16-bit wrap
            // gives 4 * 65535 + 4, that is q + 0x40000.
            out.d[0] = q + 4 * uint32_t(uint16_t(p - 1)) + 4;
            tq_set_low_word(&out.d[2], 0xFFFF);
            tq_set_low_word(&out.d[1], uint32_t(w + 4 * p));
            out.a[2] += 6;
            // Counts down as a DBF does, so the low word ends at 0xFFFF after the last record.
            tq_set_low_word(&out.d[3], out.d[3] - 1);
        }
    }
    *r = out;
    return 0;
}

uint32_t Seg_0B8404(native_ctx_t* c, native_regs_t* regs, uint32_t pc) {
    // The range is dereferenced unchecked, so the range table must hold an entry for TITLE_TASK.
    return title_seg_run(c, regs, pc, *tq_seg_range_of(TITLE_TASK), step);
}

namespace {

// Resume points after a wait compare every register and the PC; the others nothing.
#define AFTER_WAIT(hex) TQ_ROW_SEG(hex, "0B8404 group", TQ_MASKS_REGS_PC)
#define POINT(hex) TQ_ROW_SEG(hex, "seg_0B8404", TQ_MASKS_NONE)
// Every PC that step answers has a row here; a new case needs its row as well.
constexpr native_entry_t ROWS[] = {
    AFTER_WAIT(0B8404), POINT(0B8408),      AFTER_WAIT(0B840A), POINT(0B8418),      POINT(0B841C),
    POINT(0B8420),      POINT(0B8424),      POINT(0B8428),      POINT(0B842C),      POINT(0B8442),
    POINT(0B86A0),      POINT(0B86A2),      POINT(0B86A4),      POINT(0B8956),      POINT(0B8984),
    AFTER_WAIT(0B8986), POINT(0B89A8),      AFTER_WAIT(0B89AA), POINT(0B89D4),      AFTER_WAIT(0B89D6),
    POINT(0B89E4),      AFTER_WAIT(0B89E6), POINT(0B89EA),      POINT(0B8A22),      POINT(0B8A24),
    POINT(0B8A26),      POINT(0B8A42),      AFTER_WAIT(0B8A44), POINT(0B8AD4),      AFTER_WAIT(0B8AD6),
    POINT(0B8E7A),      POINT(0B8E80),      POINT(0B8E8A),      AFTER_WAIT(0B8E8C), POINT(0B8EAE),
    AFTER_WAIT(0B8EB0), POINT(0B8ED2),      AFTER_WAIT(0B8ED4), POINT(0B8F1C),      AFTER_WAIT(0B8F1E),
    POINT(0B8F7C),      POINT(0B8F88),      AFTER_WAIT(0B8F8A), POINT(0B8FC8),      POINT(0B9060),
    AFTER_WAIT(0B9062),
};
#undef AFTER_WAIT
#undef POINT

constexpr tq_seg_group_t SEGS[] = {{0x0B8404, Seg_0B8404}};

}  // namespace

const tq_native_group_t tq_rows_seg_0B8404 = {"seg_0B8404", TQ_SUB_FLOW, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};

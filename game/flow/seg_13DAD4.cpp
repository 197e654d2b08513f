// The zone clear. Its zoom-in and the second and third particle bursts run
// on while the game is frozen; its other waits do not count frozen frames.
// No step declines once it has played a sound, so the sounds go out as the
// steps make them.
#include "game/flow/seg_13DAD4.h"

#include <array>

#include "game/core/collision.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/flow/bg_dispatch.h"
#include "game/flow/flow_rom.h"
#include "game/flow/fn_13E7EE.h"
#include "game/flow/obj_13DE92.h"
#include "game/flow/seg_13F5B8.h"
#include "game/flow/zone_effects.h"
#include "game/objects/objects_ram.h"
#include "native/tq_wrappers.h"

namespace {

constexpr int16_t LAST_STAGE = 7;

// Line tables.
constexpr uint16_t PRIORITY_CLEAR = 0x700E, BLEND_CLEAR = 0x0FF9, BLEND_FLASH = 0x9FD0;

constexpr uint32_t COLOURS_CLEAR = 0x204C0;  // 32 colours
constexpr uint32_t COLOURS_GLOW = 0x13DE62;  // 12, as many as the warp colours it ramps from
constexpr uint16_t PAL_CLEAR = 0xA00;
constexpr uint32_t PICTURE = 0x66DC2;
// A Y flip bit with no flip: the writer XORs it into every cell, zero runs included.
constexpr uint32_t PICTURE_FLAGS = 0x2000000;

constexpr uint16_t GROUPS_ALL = 7;

// The zoom view of playfield 3 at the start of the zoom-in, and its step.
constexpr uint16_t VIEW_ADD = 48, VIEW_ZOOM_Y = 128;
constexpr uint16_t ZOOM_Y_START = 0x8000;
constexpr uint16_t ZOOM_X_STEP = 0xF00, ZOOM_Y_STEP = 0x780;
constexpr uint16_t ZOOM_STEPS = 15;  // a DBF count: 16 steps

// DBF counts.
constexpr uint16_t WAIT_START = 4, WAIT_BURST1 = 39, WAIT_RAMP = 23, BURST_FRAMES = 24;
constexpr uint16_t WAIT_HOLD = 49, WAIT_END = 59;

enum : uint32_t {
    ENTRY = ZONE_CLEAR,
    START_WAIT = 0x13DBB8,
    PICTURE_WAIT = 0x13DBF8,  // the game program's own wait, two words
    ZOOM_YIELD = 0x13DC38,
    ZOOM = 0x13DC3A,
    BURST1_WAIT = 0x13DC9A,
    RAMP_WAIT = 0x13DCFC,
    BURST2_YIELD = 0x13DD56,
    BURST2 = 0x13DD58,
    BURST3_YIELD = 0x13DDA4,
    BURST3 = 0x13DDA6,
    HOLD_WAIT = 0x13DDB0,
    END_WAIT = 0x13DDEE,
};

title_next_t declined() { return {title_next_t::decline, 0}; }

int16_t stage(native_ctx_t* c) { return s16at(c, RAM_STAGE); }

void add_clear_phase(native_ctx_t* c) { wr8(c, RAM_CLEAR_PHASE, uint8_t(rd8(c, RAM_CLEAR_PHASE) + 1)); }

void set_player_flags(native_ctx_t* c, uint8_t set, uint8_t clear) {
    wr8(c, RAM_PLAYER_FLAGS, uint8_t((rd8(c, RAM_PLAYER_FLAGS) | set) & ~clear));
}

// Spawns particles until a spawn fails: every free record of groups 0-6 gets
// one, each success taking a record, so the loop ends with the pool. D0 = the
// failing result.
void particle_burst(native_ctx_t* c, native_regs_t* r, uint32_t record) {
    do {
        r->d[0] = Obj_Spawn(c, r->a[0], OBJ_STATE_CLEAR_PARTICLE, 0, GROUPS_ALL, record);
    } while (int32_t(r->d[0]) > 0);
}

// The x zoom grows by 15 and the y zoom shrinks by 7.5 a step; the zoom
// words take the high bytes, passed through D2.
void zoom_step(native_ctx_t* c, native_regs_t* r) {
    tq_set_low_word(&r->d[0], r->d[0] + ZOOM_X_STEP);
    tq_set_low_word(&r->d[1], r->d[1] - ZOOM_Y_STEP);
    tq_set_low_word(&r->d[2], (r->d[0] & 0xFFFF) >> 8);
    wr16(c, RAM_ZOOM_PF3 + ZOOM_X, uint16_t(r->d[2]));
    tq_set_low_word(&r->d[2], (r->d[1] & 0xFFFF) >> 8);
    wr16(c, RAM_ZOOM_PF3 + ZOOM_Y, uint16_t(r->d[2]));
    fx_13E91E(c);
}

title_next_t entry(native_ctx_t* c, native_regs_t* r) {
    if (rd16(c, RAM_ZONE) != 0 && stage(c) != LAST_STAGE) Sound_PlayHooked(c, SOUND_ZONE_CLEAR);
    wr8(c, COLL_TERRAIN_OFF, 0xFF);
    if (stage(c) == LAST_STAGE) Sound_PlayHooked(c, SOUND_GROW);
    Sound_PlayHooked(c, SOUND_FANFARE);
    Gfx_ClearPf1AndLineRam(c);
    Fn_13E8A2(c, r);
    zone_fill_lines(c, HW_LINE_PRIO_PF3, PRIORITY_CLEAR);
    zone_fill_lines(c, HW_LINE_BLEND, BLEND_CLEAR);
    Pal_QueueUpload(c, COLOURS_CLEAR, PAL_CLEAR, 32);
    r->d[0] = Obj_Spawn(c, r->a[0], OBJ_STATE_CLEAR_BURST, ITEM_GROUP, 1, 0);
    return zone_wait(r, WAIT_START, START_WAIT);
}

title_next_t set_view(native_ctx_t* c, native_regs_t* r) {
    wr16(c, RAM_ZOOM_PF3 + ZOOM_CENTRE_X, rd16(c, RAM_FOCUS));
    wr16(c, RAM_ZOOM_PF3 + ZOOM_CENTRE_Y, rd16(c, RAM_FOCUS_Y));
    wr16(c, RAM_ZOOM_PF3 + ZOOM_ADD_X, VIEW_ADD);
    wr16(c, RAM_ZOOM_PF3 + ZOOM_ADD_Y, VIEW_ADD);
    wr16(c, RAM_ZOOM_PF3 + ZOOM_X, 0);
    wr16(c, RAM_ZOOM_PF3 + ZOOM_Y, VIEW_ZOOM_Y);
    tq_set_low_word(&r->d[0], 0);
    tq_set_low_word(&r->d[1], ZOOM_Y_START);
    fx_13E91E(c);
    return title_yield(PICTURE_WAIT);
}

title_next_t draw_picture(native_ctx_t* c, native_regs_t* r) {
    Gfx_DrawCompressedTilemap(c, PICTURE, HW_PF3, PICTURE_FLAGS);
    tq_set_low_word(&r->d[3], ZOOM_STEPS);
    zoom_step(c, r);
    return title_yield(ZOOM_YIELD);
}

// Counted frozen or not.
title_next_t zoom(native_ctx_t* c, native_regs_t* r) {
    if (!zone_count_over(&r->d[3])) {
        zoom_step(c, r);
        return title_yield(ZOOM_YIELD);
    }
    // The background clear declines for a zone past the last, before it
    // writes anything; this call has written nothing yet either.
    const uint32_t d0 = r->d[0], a0 = r->a[0];
    if (Fn_145654(c, r) < 0) return declined();
    r->d[0] = d0;
    r->a[0] = a0;
    set_player_flags(c, PLAYER_FLAG_JITTER, 0);
    r->d[0] = Obj_Spawn(c, r->a[0], OBJ_STATE_CLEAR_WARP, 0, GROUPS_ALL, 0);
    wr8(c, RAM_CLEAR_PHASE, 0);
    particle_burst(c, r, ROM_CLEAR_PARTICLES_1);
    return zone_wait(r, WAIT_BURST1, BURST1_WAIT);
}

title_next_t flash_and_ramp(native_ctx_t* c, native_regs_t* r) {
    add_clear_phase(c);
    zone_fill_lines(c, HW_LINE_BLEND, BLEND_FLASH);
    Fn_13DE08(c, r);
    const uint32_t slot = Pal_QueueRamp(c, ROM_WARP_COLOURS, COLOURS_GLOW, PAL_CLEAR, 24, 12);
    r->d[0] = slot ? slot : 0xFFFFFFFF;
    return zone_wait(r, WAIT_RAMP, RAMP_WAIT);
}

title_next_t fade_in(native_ctx_t* c, native_regs_t* r) {
    Fn_13DE08(c, r);
    Pal_FadeIn001890(c, COLOURS_GLOW, PAL_CLEAR, 180, 12);
    tq_set_low_word(&r->d[7], BURST_FRAMES);
    particle_burst(c, r, ROM_CLEAR_PARTICLES_2);
    return title_yield(BURST2_YIELD);
}

// Counted frozen or not.
title_next_t burst2(native_ctx_t* c, native_regs_t* r) {
    if (!zone_count_over(&r->d[7])) {
        particle_burst(c, r, ROM_CLEAR_PARTICLES_2);
        return title_yield(BURST2_YIELD);
    }
    if (stage(c) != LAST_STAGE) Sound_PlayHooked(c, SOUND_BLAST);
    Fn_13DE08(c, r);
    tq_set_low_word(&r->d[7], BURST_FRAMES);
    particle_burst(c, r, ROM_CLEAR_PARTICLES_3);
    return title_yield(BURST3_YIELD);
}

// Counted frozen or not.
title_next_t burst3(native_ctx_t* c, native_regs_t* r) {
    if (!zone_count_over(&r->d[7])) {
        particle_burst(c, r, ROM_CLEAR_PARTICLES_3);
        return title_yield(BURST3_YIELD);
    }
    return zone_wait(r, WAIT_HOLD, HOLD_WAIT);
}

title_next_t closing(native_ctx_t* c, native_regs_t* r) {
    if (stage(c) == LAST_STAGE) Sound_PlayCmdForced(c, Sound_PreCmdHook(c, SOUND_GROW));
    set_player_flags(c, 0, PLAYER_FLAG_JITTER);
    Fn_13F206(c, r);
    return zone_wait(r, WAIT_END, END_WAIT);
}

title_next_t end(native_ctx_t* c, native_regs_t* r) {
    Gfx_ClearPf1AndLineRam(c);
    add_clear_phase(c);
    return title_return(c, r);
}

title_next_t step(native_ctx_t* c, native_regs_t* r, uint32_t pc, title_sounds_t*) {
    switch (pc) {
    case ENTRY: return entry(c, r);
    case ZONE_CLEAR_START_WOKEN: return zone_waited(c, r, START_WAIT, [&] { return set_view(c, r); });
    case ZONE_CLEAR_PICTURE_DRAW: return draw_picture(c, r);
    case ZOOM: return zoom(c, r);
    case ZONE_CLEAR_BURST1_WOKEN: return zone_waited(c, r, BURST1_WAIT, [&] { return flash_and_ramp(c, r); });
    case ZONE_CLEAR_RAMP_WOKEN: return zone_waited(c, r, RAMP_WAIT, [&] { return fade_in(c, r); });
    case BURST2: return burst2(c, r);
    case BURST3: return burst3(c, r);
    case ZONE_CLEAR_HOLD_WOKEN: return zone_waited(c, r, HOLD_WAIT, [&] { return closing(c, r); });
    case ZONE_CLEAR_END_WOKEN: return zone_waited(c, r, END_WAIT, [&] { return end(c, r); });
    case START_WAIT:
    case PICTURE_WAIT:
    case ZONE_CLEAR_PICTURE_WAIT_2:
    case ZOOM_YIELD:
    case BURST1_WAIT:
    case RAMP_WAIT:
    case BURST2_YIELD:
    case BURST3_YIELD:
    case HOLD_WAIT:
    case END_WAIT: return title_yield(pc);
    default: return declined();
    }
}

}  // namespace

uint32_t Seg_13DAD4(native_ctx_t* c, native_regs_t* regs, uint32_t pc) {
    return title_seg_run(c, regs, pc, *tq_seg_range_of(ZONE_CLEAR), step);
}

namespace {

#define POINT(hex) TQ_ROW_SEG(hex, "13DAD4 group", TQ_MASKS_REGS_PC)
constexpr native_entry_t ROWS[] = {
    POINT(13DAD4), POINT(13DBB8), POINT(13DBBA), POINT(13DBF8), POINT(13DBFA), POINT(13DBFC), POINT(13DC38),
    POINT(13DC3A), POINT(13DC9A), POINT(13DC9C), POINT(13DCFC), POINT(13DCFE), POINT(13DD56), POINT(13DD58),
    POINT(13DDA4), POINT(13DDA6), POINT(13DDB0), POINT(13DDB2), POINT(13DDEE), POINT(13DDF0),
};
#undef POINT

constexpr tq_seg_group_t SEGS[] = {{ZONE_CLEAR, Seg_13DAD4}};

}  // namespace

const tq_native_group_t tq_rows_seg_13DAD4 = {"seg_13DAD4", TQ_SUB_FLOW, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};

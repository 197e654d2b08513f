// The stage timeline task: the zone start, the zone timeline reset and the
// per-frame step that spawns an enemy dispatcher for every due event.
#include <array>
#include <initializer_list>

#include "game/core/boss_blocks.h"
#include "game/core/collision.h"
#include "game/core/gfx.h"
#include "game/core/leaf.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "game/flow/flow_rom.h"
#include "game/flow/fn_13F25C.h"
#include "game/flow/stage_timeline.h"
#include "game/flow/zone_effects.h"
#include "game/objects/fn_0C640A.h"
#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "native/tq_game_ram.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t FX_A1_COUNT = PAL_BANK_TABLE_A + 12, FX_A1_STREAM = PAL_BANK_TABLE_A + 8;
constexpr uint32_t RAM_SPRITE_SCROLL_Y = 0x407358;
constexpr uint8_t EVENT_END = 0x80;

int16_t zone(native_ctx_t* c) { return s16at(c, RAM_ZONE); }
uint32_t by_zone(native_ctx_t* c, uint32_t table) { return rd32(c, table + ext_l(zone(c) * 4)); }

// The 68k pushes stack arguments below A7 and drops them after the call; the area keeps them.
void push_words(native_ctx_t* c, const native_regs_t* r, std::initializer_list<uint16_t> words) {
    // The stack pointer moves in a local copy, so A7 itself stays. Pushing {2, 3} leaves 2 at A7-2
    // and 3 at A7-4.
    uint32_t sp = r->a[7];
    for (uint16_t w : words) wr16(c, sp -= 2, w);
}
void push_longs(native_ctx_t* c, const native_regs_t* r, std::initializer_list<uint32_t> longs) {
    uint32_t sp = r->a[7];
    for (uint32_t v : longs) wr32(c, sp -= 4, v);
}

void reset_timeline(native_ctx_t* c, const native_regs_t* r) {
    wr32(c, RAM_TIMELINE_EVENT, by_zone(c, TL_ROM_LISTS));
    // A zero here lets the next step restart the palette animation once.
    wr8(c, TL_FLAGS, 0);
    wr32(c, RAM_TIMELINE_POS, 0);
    // The speed is 16.16, one whole unit per step. From position 0 the first step lands on 1, and
    // the previous value 0xFFFF makes that count as a move.
    wr32(c, TL_SPEED, 0x00010000);
    wr16(c, TL_PREVIOUS, 0xFFFF);
    clear_bits(c, RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    clear_bits(c, RAM_SYS_FLAGS, GAME_FLAG_SCENE_END);
    clear_bits(c, RAM_PLAYER_FLAGS, PLAYER_FLAG_CONTROLS_OFF);
    clear_bits(c, RAM_PLAYER_FLAGS, PLAYER_FLAG_PANEL_OFF);
    // The last argument goes on the stack first, hence the reverse of the call's order.
    push_words(c, r, {2, 3});
    Obj_ResetGroups(c, 3, 2);
}

// Steps 1, 3-5 of both zone starts; the terrain fill ran first (it alone may decline).
void zone_start_head(native_ctx_t* c, native_regs_t* r) {
    // The mask clears bits 1 and 4 and keeps the rest.
    wr16(c, RAM_SPRITE_CTRL, uint16_t(rd16(c, RAM_SPRITE_CTRL) & 0xFFED));
    wr32(c, RAM_SPRITE_SCROLL, 0);
    wr32(c, RAM_SPRITE_SCROLL_Y, 0);
    wr8(c, RAM_HAND_BOSS.damaged, 0);
    const uint32_t d0 = r->d[0], a0 = r->a[0];
    r->a[0] = TL_ROM_LISTS;
    tq_set_low_word(&r->d[0], uint16_t(zone(c)));
    reset_timeline(c, r);
    r->d[0] = d0;
    r->a[0] = a0;
    wr16(c, RAM_SLOT_BITS, 0);
    wr16(c, RAM_RNG3_SEED, rd16(c, RAM_RNG_SEED));
}

void queue_one_colour(native_ctx_t* c, const native_regs_t* r) {
    push_longs(c, r, {1, 0, PAL_BANK_BASE_B});
    Pal_QueueUpload(c, PAL_BANK_BASE_B, 0, 1);
}

void spawn_music_cue(native_ctx_t* c, native_regs_t* r) {
    push_longs(c, r, {0});
    // The frame mixes sizes, so it is laid out by hand: a long at A7-4, words at A7-6 and A7-8,
    // and the state long at A7-12.
    wr16(c, r->a[7] - 6, 1);
    wr16(c, r->a[7] - 8, 11);
    wr32(c, r->a[7] - 12, TIMELINE_MUSIC_CUE_STATE);
    r->d[0] = Obj_Spawn(c, r->a[0], TIMELINE_MUSIC_CUE_STATE, TASK_GROUP, 1, 0);
}

// The terrain fill of Fn_13F428, with the registers it uses given back.
int fill_terrain(native_ctx_t* c, native_regs_t* r) {
    const native_regs_t saved = *r;
    r->a[0] = COLL_TERRAIN_BITS;
    r->a[1] = by_zone(c, ROM_TERRAIN_RUNS);
    const int res = Leaf_16A2F6(c, r);
    // Only D0, D7 and A0-A2 are put back; a change the leaf makes to another register stays
    // visible. The caller gets the leaf's result, negative for a decline.
    r->d[0] = saved.d[0];
    r->d[7] = saved.d[7];
    r->a[0] = saved.a[0];
    r->a[1] = saved.a[1];
    r->a[2] = saved.a[2];
    return res;
}

// How many events are due at `whole` from p, or TL_MAX_DUE + 1 past the cap.
uint32_t due_events(native_ctx_t* c, uint32_t p, uint16_t whole) {
    uint32_t n = 0;
    // This only reads, so the step can decline before it has changed anything. The end flag is
    // tested as a byte here and as bit 15 of the same big-endian word in the step.
    while (rd16(c, p) == whole && !(rd8(c, p + 6) & EVENT_END)) {
        if (++n > TL_MAX_DUE) break;
        p += 8;
    }
    return n;
}

}  // namespace

int StageTimeline_Step(native_ctx_t* c, uint32_t* spawn_count) {
    // The new position stays in a local until the due events have been counted; storing it earlier
    // would leave a declined step half done.
    const uint32_t position = rd32(c, RAM_TIMELINE_POS) + rd32(c, TL_SPEED);
    const uint16_t whole = uint16_t(position >> 16);
    const bool moved = whole != rd16(c, TL_PREVIOUS);
    if (moved && due_events(c, rd32(c, RAM_TIMELINE_EVENT), whole) > TL_MAX_DUE) return -1;

    if (rd8(c, TL_FLAGS) == 0 && s16at(c, PAL_ANIM_LEFT) <= 0) {
        // The flag is set even when the stream's count is zero or negative, so this block runs at
        // most once per timeline reset. A count of 10 is stored as 11.
        wr8(c, TL_FLAGS, 0xFF);
        wr16(c, PAL_ANIM_SELECT, 0);
        const int32_t frames = int32_t(rd32(c, FX_A1_COUNT));
        if (frames > 0) {
            wr16(c, PAL_ANIM_LEFT, uint16_t(frames + 1));
            wr32(c, PAL_ANIM_PTR, rd32(c, FX_A1_STREAM));
        }
    }
    wr32(c, RAM_TIMELINE_POS, position);
    wr16(c, TL_PREVIOUS, whole);
    // A fractional speed can stay on one whole value: at 0x8000, positions 0x00010000 and
    // 0x00018000 both give 1, and the second returns here without looking at the list.
    if (!moved) return 0;

    uint32_t p = rd32(c, RAM_TIMELINE_EVENT);
    while (rd16(c, p) == whole) {
        // The end entry also waits for its position. The cursor is left on it, and 1 tells the
        // caller that the list has ended.
        if (rd16(c, p + 6) & 0x8000) return 1;
        Obj_Spawn(c, p + 2, DISP_STATE, ENEMY_GROUP_FIRST, GROUP_PAIR, p + 2);
        if (spawn_count) ++*spawn_count;
        p += 8;
        // Each event takes 8 bytes, a position word and six bytes whose address the spawn
        // receives. The cursor is saved after every spawn, so the next step resumes behind the
        // last one.
        wr32(c, RAM_TIMELINE_EVENT, p);
    }
    return 0;
}

int Fn_13F25C(native_ctx_t* c, native_regs_t* r) {
    reset_timeline(c, r);
    return 0;
}

int Fn_13F428(native_ctx_t* c, native_regs_t* r) {
    // The banner check and the terrain fill come before zone_start_head, so a decline in either
    // leaves the timeline and scroll state as it was.
    if (!gfx_block_fits_text_layer(c, ROM_BANNER_BLOCK)) return -1;
    if (fill_terrain(c, r) < 0) return -1;
    zone_start_head(c, r);
    if (Stage_DrawBanner13D11E_Regs(c, r) < 0) return -1;
    if (Fn_13CB3A(c, r) < 0) return -1;
    queue_one_colour(c, r);
    // Stages count from 1, so stage 1 writes the first route byte. The codes lie two bytes apart:
    // zone 3 reads offset 6.
    wr8(c, TIMELINE_RAM_ROUTES + rd16(c, RAM_STAGE) - 1, rd8(c, ROM_ROUTE_CODES + ext_l(zone(c) * 2)));
    spawn_music_cue(c, r);
    clear_bits(c, RAM_SYS_FLAGS, GAME_FLAG_CLEAR_ALL);
    return 0;
}

int Fn_13CACE(native_ctx_t* c, native_regs_t* r) {
    if (!gfx_block_fits_text_layer(c, ROM_BANNER_BLOCK)) return -1;
    // This start gets its terrain from Fn_0C6738 and adds Fn_19F29C near the end. Unlike
    // Fn_13F428, it leaves the route byte and GAME_FLAG_CLEAR_ALL alone.
    if (Fn_0C6738(c, r) < 0) return -1;
    zone_start_head(c, r);
    if (Stage_DrawBanner13D11E_Regs(c, r) < 0) return -1;
    // The inline copy always runs its loop to the end of the list.
    const uint32_t list = by_zone(c, ROM_ZONE_GLYPH_LISTS);
    const uint32_t count = rd16(c, list);
    // These are the registers as the finished loop leaves them. With a count of 5, A0 is list + 14
    // and A1 lies five 32-byte characters past the first slot's address; the low word of D0 is a
    // run-out loop counter.
    r->a[0] = list + 4 + 2 * count;
    r->a[1] = GFX_CHAR_RAM + 32 + 32 * (rd8(c, ROM_BANNER_FIRST_SLOT) + count);
    tq_set_low_word(&r->d[0], 0xFFFF);
    if (Fn_13CB3A(c, r) < 0) return -1;
    queue_one_colour(c, r);
    if (Fn_19F29C(c, r) < 0) return -1;
    spawn_music_cue(c, r);
    return 0;
}

int Fn_13F2C6(native_ctx_t* c, native_regs_t* r) { return Fn_13F428(c, r) < 0 ? -1 : 0; }

int Fn_13F2B6(native_ctx_t* c, native_regs_t* r) {
    if (Fn_13F428(c, r) < 0) return -1;
    // This must follow the zone start, whose timeline reset points the cursor at the zone's ROM
    // list.
    wr32(c, RAM_TIMELINE_EVENT, TL_RAM_EVENTS);
    return 0;
}

namespace {

TQ_WRAP_FN(13F428)
TQ_WRAP_FN(13CACE)
TQ_WRAP_FN(13F25C)
TQ_WRAP_FIXED(13F2B6, Fn_13F2B6)
// The timeline task's set-up, then its fixed continuation.
int ad_task_timeline_init(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_fixed(Fn_13F2C6, tq_fixed_continuation(0x13F2C6), c, r);
}
int ad_task_timeline(native_ctx_t* c, native_regs_t* r) { return tq_wrap_timeline_loop(StageTimeline_Step, c, r); }
int native_timeline_step(native_ctx_t* c, native_regs_t* r) { return tq_wrap_timeline_step(StageTimeline_Step, c, r); }

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(13CACE),
    TQ_ROW_FN(13F25C),
    TQ_ROW_FIXED(13F2B6, "auto", TQ_MASKS_ARGS),
    tq_row(0x13F2C6, NATIVE_KIND_PC, ad_task_timeline_init, "Task 0x13F2C6 Timeline init", TQ_MASKS_NONE),
    tq_row(0x13F2CC, NATIVE_KIND_PC, ad_task_timeline, "Task 0x13F2CC Timeline loop", TQ_MASKS_NONE),
    tq_row(0x13F2D4, NATIVE_KIND_PC, native_timeline_step, "Seg 0x13F2D4 StageTimeline_Step", TQ_MASKS_NONE),
    TQ_ROW_FN(13F428),
};

}  // namespace

const tq_native_group_t tq_rows_fn_13F25C = {"fn_13F25C", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

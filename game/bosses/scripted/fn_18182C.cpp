// The parts of a large scripted enemy. A part is a target and a hazard of
// its own, but its hit points do not matter: every frame it hands the damage
// it took to its parent, scaled by the boss block's percentages, along with
// the hitter, so that the parent's defeat is credited right. When its own
// strength (+40) runs out it is destroyed: 1000 points, an explosion sound,
// and a wreck that plays its destruction animation, out of reach of shots,
// until the parent ends its parts. Parts animate with a frame step of their
// own that covers every animation type, the timed ones included.
#include <array>

#include "game/bosses/scripted/fn_18182C.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_18182C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_181960(native_ctx_t* ctx, native_regs_t* regs);
int Fn_181914(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t ROM_ANIM_TICKS = 0x179A60;  // u32 tick routine by type, 8 bytes apart
constexpr uint32_t PLAYER_SCORE = 72;
constexpr uint32_t WRECK_POINTS = 1000;
constexpr uint8_t PARENT_ENDS_PARTS = 0x04;  // bit of the parent's +35
constexpr uint8_t COLOUR_HIT = 6, COLOUR_AFTER_HIT = 8, COLOUR_PLAIN = 0xB8;
constexpr uint8_t HIT_BY_SHOT = 1, HIT_BY_SHIP = 2;
constexpr uint16_t LAST_TYPE = 16;

// How the records of each animation type are laid out. Timed types walk a
// list of records {s16 timer, u32 frame, ...}; direction types pick one
// entry {u32 frame, ...} of a table by the heading.
enum class Index : uint8_t { timed, dir16, dir32, arc17 };
struct timed_frame_t {
    Index index;
    uint8_t size;       // bytes of a record or entry
    bool attribute;     // u16, its low byte the flip byte
    bool hit_box;       // two longs into +44 and +48
    bool offsets;       // two s8 added to the sprite position
};
constexpr timed_frame_t timed_frames[LAST_TYPE + 1] = {
    {Index::timed, 6, false, false, false},  {Index::dir16, 4, false, false, false},
    {Index::dir32, 4, false, false, false},  {Index::timed, 14, false, true, false},
    {Index::dir16, 12, false, true, false},  {Index::timed, 16, false, true, true},
    {Index::dir16, 14, false, true, true},   {Index::dir32, 14, false, true, true},
    {Index::timed, 8, true, false, false},   {Index::dir16, 6, true, false, false},
    {Index::dir32, 6, true, false, false},   {Index::timed, 16, true, true, false},
    {Index::dir16, 14, true, true, false},   {Index::timed, 18, true, true, true},
    {Index::dir16, 16, true, true, true},    {Index::dir32, 16, true, true, true},
    {Index::arc17, 6, true, false, false},
};

uint32_t entry_index(Index index, uint8_t h) {
    switch (index) {
    case Index::dir16: return uint32_t(uint8_t(h + 8)) >> 4;
    case Index::dir32: return uint32_t(uint8_t(h + 4)) >> 3;
    case Index::arc17: {
        int32_t d = int8_t(uint8_t(h - 32));
        d = d < 0 ? 0 : d > 64 ? 64 : d;
        return uint32_t(d + 2) >> 2;
    }
    case Index::timed: break;
    }
    return 0;
}

// The sprite moved by the two offset bytes at `at`; D0 and D1 hold them.
void add_offsets(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t at) {
    r->d[0] = extb_l(rd8(c, at));
    r->d[1] = extb_l(rd8(c, at + 1));
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + r->d[0]));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + r->d[1]));
}

// The fields after the frame long at `at`, as the type has them.
void apply_fields(native_ctx_t* c, native_regs_t* r, uint32_t obj, const timed_frame_t& f, uint32_t at) {
    wr32(c, obj + OBJ_FRAME, rd32(c, at));
    at += 4;
    if (f.attribute) {
        const uint16_t attr = rd16(c, at);
        wr8(c, obj + OBJ_FLIP, uint8_t(attr));
        tq_set_low_word(&r->d[0], attr);
        at += 2;
    }
    if (f.hit_box) {
        wr32(c, obj + OBJ_BOX_LEFT, rd32(c, at));
        wr32(c, obj + OBJ_BOX_TOP, rd32(c, at + 4));
        at += 8;
    }
    r->a[1] = at;
    if (f.offsets) add_offsets(c, r, obj, at);
}

// The direction entry for the heading.
void direction_step(native_ctx_t* c, native_regs_t* r, uint32_t obj, const timed_frame_t& f) {
    const uint32_t cursor = rd32(c, obj + OBJ_ANIM_LIST);
    apply_fields(c, r, obj, f, cursor + f.size * entry_index(f.index, rd8(c, obj + OBJ_ANGLE)));
}

// The record at the cursor, or the first direction entry, of type t.
void apply_record(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint16_t t) {
    const timed_frame_t& f = timed_frames[t];
    if (f.index != Index::timed) {
        wr16(c, obj + OBJ_ANIM_TIMER, 1);
        direction_step(c, r, obj, f);
        return;
    }
    const uint32_t cursor = rd32(c, obj + OBJ_ANIM_LIST);
    wr16(c, obj + OBJ_ANIM_TIMER, rd16(c, cursor));
    apply_fields(c, r, obj, f, cursor + 2);
}

// A record whose timer is 0 is a jump; the new list follows the timer.
uint32_t jump_list(native_ctx_t* c, uint32_t record) { return rd32(c, record + 2); }

// Whether the timed record at `record` jumps to a list of a type without a layout.
bool jumps_to_unknown_type(native_ctx_t* c, uint32_t record) {
    return rd16(c, record) == 0 && rd16(c, jump_list(c, record)) > LAST_TYPE;
}

void count_down(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_ANIM_TIMER, uint16_t(rd16(c, obj + OBJ_ANIM_TIMER) - 1));
}

// Whether the frame step would meet a type it has no layout for: the type at
// +64 itself, or the type of the list a timed list jumps to this frame.
bool frame_declines(native_ctx_t* c, uint32_t obj) {
    const uint16_t t = rd16(c, obj + OBJ_ANIM_TYPE);
    if (t > LAST_TYPE) return true;
    const timed_frame_t& f = timed_frames[t];
    if (f.index != Index::timed || rd16(c, obj + OBJ_ANIM_TIMER) != 0) return false;
    return jumps_to_unknown_type(c, rd32(c, obj + OBJ_ANIM_LIST) + f.size);
}

// One frame of the part's animation, from its anchor; the sprite is then
// moved from the frame's centre to its top left corner.
void frame_step(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    const uint16_t t = rd16(c, obj + OBJ_ANIM_TYPE);
    const timed_frame_t& f = timed_frames[t];
    r->a[1] = rd32(c, ROM_ANIM_TICKS + 8 * t);
    r->d[0] = t;
    if (f.index != Index::timed) {
        direction_step(c, r, obj, f);
    } else {
        const int16_t h = s16at(c, obj + OBJ_ANIM_TIMER);
        const uint32_t cursor = rd32(c, obj + OBJ_ANIM_LIST);
        bool applied = false;
        if (h > 0) {
            wr16(c, obj + OBJ_ANIM_TIMER, uint16_t(h - 1));
        } else if (h == 0) {
            const uint32_t q = cursor + f.size;
            const int16_t timer = s16at(c, q);
            if (timer > 0) {
                wr32(c, obj + OBJ_ANIM_LIST, q);
                apply_record(c, r, obj, t);
                count_down(c, obj);
                applied = true;
            } else if (timer < 0) {
                wr16(c, obj + OBJ_ANIM_TIMER, 0xFFFF);
            } else {
                // A list jump: the new list starts with its own type.
                const uint32_t list = jump_list(c, q);
                const uint16_t type = rd16(c, list);
                wr16(c, obj + OBJ_ANIM_TYPE, type);
                wr32(c, obj + OBJ_ANIM_LIST, list + 2);
                apply_record(c, r, obj, type);
                count_down(c, obj);
                applied = true;
            }
        }
        // A record of a type with offsets moves the sprite on every frame it shows.
        if (!applied && f.offsets) add_offsets(c, r, obj, cursor + f.size - 2);
    }
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const uint16_t half_h = uint16_t(8 * rd16(c, frame));
    r->d[0] = uint16_t(8 * rd16(c, frame + 2));
    tq_set_low_word(&r->d[1], half_h);
    r->a[1] = frame + 4;
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) - r->d[0]));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) - half_h));
}

bool parent_ends_parts(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    r->a[4] = parent;
    return rd8(c, parent + SBO_BODY_FLAGS) & PARENT_ENDS_PARTS;
}

void free_part(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    stack_below(c, r->a[7], {obj, RET_BLAST_FREE, r->a[1], obj, r->d[0]});
    Obj_Free(c, obj);
}

// Animates on and stays drawn until the parent ends its parts.
int wreck_step(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    frame_step(c, r, obj);
    if (parent_ends_parts(c, r, obj)) {
        free_part(c, r, obj);
        return 0;
    }
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, ENEMY_PARTS_STATE_WRECK_STEP);
    return 0;
}

// Whether the destruction's first frame would decline: the wreck list's type
// and, from its first record, the list it may jump to at once.
bool wreck_declines(native_ctx_t* c) {
    const uint16_t t = rd16(c, ROM_BLAST_WRECK);
    if (t > LAST_TYPE) return true;
    const timed_frame_t& f = timed_frames[t];
    const uint32_t first = ROM_BLAST_WRECK + 2;
    if (f.index != Index::timed || rd16(c, first) != 0) return false;
    return jumps_to_unknown_type(c, first + f.size);
}

// 1000 points to the player who destroyed it, the destruction animation and
// its sound, and the wreck's first frame.
int destroy(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (wreck_declines(c)) return -1;
    const uint8_t by = rd8(c, obj + OBJ_HIT_BY);
    const uint32_t hitter = rd32(c, obj + OBJ_HIT_PARTNER);
    const uint32_t player = by == HIT_BY_SHOT ? rd32(c, hitter + OBJ_PARENT) : by == HIT_BY_SHIP ? hitter : 0xFFFFFFFF;
    r->d[0] = player;
    if (int32_t(player) >= 0) wr32(c, player + PLAYER_SCORE, rd32(c, player + PLAYER_SCORE) + WRECK_POINTS);
    const uint16_t t = rd16(c, ROM_BLAST_WRECK);
    wr16(c, obj + OBJ_ANIM_TYPE, t);
    r->d[0] = t;
    wr32(c, obj + OBJ_ANIM_LIST, ROM_BLAST_WRECK + 2);
    apply_record(c, r, obj, t);
    wr8(c, obj + OBJ_COLOUR, 0);
    Sound_PlayHooked(c, SOUND_BREAK);
    return wreck_step(c, r, obj);
}

// The colour of a part: 6 in a frame it was hit, 8 in the frame after, then
// its plain colour again.
uint8_t part_colour(uint8_t colour, uint8_t hit_by) {
    if (colour == COLOUR_HIT) return COLOUR_AFTER_HIT;
    return hit_by != 0 ? COLOUR_HIT : COLOUR_PLAIN;
}

int wreck(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (frame_declines(c, obj)) return -1;
    return wreck_step(c, r, obj);
}

}  // namespace

int Fn_18182C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (parent_ends_parts(c, r, obj)) {
        free_part(c, r, obj);
        return 0;
    }
    if (int32_t(rd32(c, obj + OBJ_ATTACK)) <= 0) return destroy(c, r, obj);
    if (frame_declines(c, obj)) return -1;

    const uint8_t by = rd8(c, obj + OBJ_HIT_BY);
    if (by != 0) {
        const uint8_t kind = rd8(c, rd32(c, obj + OBJ_HIT_PARTNER) + OBJ_OWN_COLOUR);
        const uint32_t pct = by == HIT_BY_SHIP ? SB_PCT_CONTACT : kind == 1 ? SB_PCT_SHOT1 : kind == 2 ? uint32_t(SB_PCT_SHOT2) : 0u;
        if (pct != 0) r->d[1] = rd16(c, pct);
        const uint32_t parent = rd32(c, obj + OBJ_PARENT);
        const uint32_t parent_hp = rd32(c, parent + OBJ_HP);
        ScriptBoss_RelayHit(c, obj);
        r->d[0] = rd32(c, parent + OBJ_HP) - parent_hp;
    }
    frame_step(c, r, obj);
    wr8(c, obj + OBJ_COLOUR, part_colour(rd8(c, obj + OBJ_COLOUR), by));
    wr8(c, obj + OBJ_HIT_BY, 0);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    ScriptEnemy_AppendUnguarded(c, COLL_TARGET_END, obj);
    ScriptEnemy_AppendUnguarded(c, COLL_HAZARD_END, obj);
    r->a[1] = rd32(c, COLL_HAZARD_END);
    Obj_SetState(c, obj, ENEMY_PARTS_STATE_PART_STEP);
    return 0;
}

int Fn_181960(native_ctx_t* c, native_regs_t* r) { return wreck(c, r); }
int Fn_181914(native_ctx_t* c, native_regs_t* r) { return wreck(c, r); }

TQ_WRAP_FN(18182C)
TQ_WRAP_FN(181960)

// The row of 0x181914 has a wrapper of its own and compares no registers.
int rts_native_181914(native_ctx_t* c, native_regs_t* r) { return tq_wrap_rts(Fn_181914, c, r); }

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(18182C),
    TQ_ROW_FN(181960),
    tq_row(0x181914, NATIVE_KIND_RTS, rts_native_181914, "Fn 0x181914 Fn_181914", TQ_MASKS_NONE),
};

}  // namespace

const tq_native_group_t tq_rows_fn_18182C = {"fn_18182C", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

// The twenty segments of the segmented boss. A segment rides along at its
// place behind the anchor, out of reach, until the boss's scripts send it
// out: then it flies its own list script and the game draws a rope of
// sprites from it back to its place along a trail of the last sixteen
// frames' positions. Segments fire in turn while the scripts ask for it;
// a destroyed one pays its killer, explodes and falls off the screen.
#include <array>

#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_19D7D2.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/segment_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_19D7D2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19D988(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19D876(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19E65A(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t ALIVE = 0x19D876, FALLING = 0x19E65A;
constexpr uint32_t STATE_EXPLOSION = 0x179F6C, STATE_SEGMENT_DEBRIS = 0x179F26;
constexpr uint32_t STATE_SHOT_ALT = 0x183584;

constexpr uint32_t SEGMENT_ROW = 14;
constexpr uint32_t RIDE_ANIM = 0x19DEB4, ROPE_ANIM = 0x19DF76;  // type word, then the cursor

// Trails: sixteen 12-byte entries per segment, in ram_segment_trails.
constexpr uint32_t TRAILS = 0x41B8E8, TRAIL_SIZE = 192, TRAIL_ENTRIES = 16, TRAIL_ENTRY = 12;
enum : uint32_t { T_SEG_X = 0, T_SEG_Y = 2, T_ROPE_X = 4, T_ROPE_Y = 8 };  // rope points 16.16
constexpr int16_t ROPE_NEAR = 21;
constexpr int32_t ROPE_LINK = 56, ROPE_HEAD = 32;

// Fields of a segment.
enum : uint32_t {
    TRAIL = 12,          // u32 the trail buffer, the spawn parameter before
    INDEX = 34,          // u8 i, 0-19
    VELOCITY_Y = 92,     // s16
    TRAIL_CURSOR = 98,   // u16 k, 0-15
    RIDE_X = 100,        // s16 offset from the anchor while riding along
    RIDE_Y = 102,
    RIDE_HEADING = 104,  // u16; its high byte is also the angle of a rope that ends at once
    ALT_ATTR = 106,      // u16 swapped with +28 while the rope is drawn
};
constexpr uint8_t RIDING_FLAGS = 10, FLYING_FLAGS = 20;  // no damage riding along
constexpr uint16_t ALT_ATTR_START = 10;
constexpr uint32_t HIT_BOX = 0x00080018, ATTACK_ONE = 0x10000;

// ctl_bits of this boss.
constexpr uint8_t CTL_OUT_OF_REACH = 0x01, CTL_DESTROY = 0x02, CTL_SHOT_ALT = 0x08, CTL_FIRE = 0x10,
                  CTL_ROPE = 0x20;

constexpr uint8_t COLOUR_FLASH = 6, COLOUR_AFTER_FLASH = 8, COLOUR_FIRING = 4;
constexpr uint32_t KILL_POINTS = 30000;
constexpr uint32_t RANK_PER_KILL = 76895;
constexpr int16_t FALL_OUT_Y = 300;

enum : uint32_t {
    OP_TARGET_AT_PLACE = 0x19DD5A,
    OP_PLACE = 0x19DD78,
};

// The fall's animation may be a list of type-13 records, which step the sprite.
constexpr uint16_t ANIM_STEPPED = 13;

bool ctl(native_ctx_t* c, uint8_t bit) { return rd8(c, SB_CTL_BITS) & bit; }
uint32_t parent(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }

// The parent's anchor word plus a segment's offset word.
uint16_t from_anchor(native_ctx_t* c, uint32_t obj, uint32_t anchor, uint32_t offset) {
    return uint16_t(rd16(c, parent(c, obj) + anchor) + rd16(c, obj + offset));
}

void sprite_at_position(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
}

// ---- script10_step_19D876 ------------------------------------------------------------------

// Operation 0x19DD5A: the target point is the segment's place by the anchor.
void target_at_place(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_TARGET, from_anchor(c, obj, OBJ_WORLD_X, RIDE_X));
    wr16(c, obj + OBJ_TARGET + 2, from_anchor(c, obj, OBJ_WORLD_Y, RIDE_Y));
}

// Operation 0x19DD78: at its place by the anchor, with its riding heading.
void place(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_WORLD_X, from_anchor(c, obj, OBJ_WORLD_X, RIDE_X));
    wr16(c, obj + OBJ_WORLD_Y, from_anchor(c, obj, OBJ_WORLD_Y, RIDE_Y));
    wr16(c, obj + OBJ_ANGLE, rd16(c, obj + RIDE_HEADING));
}

bool step_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds* sounds) {
    switch (op) {
    case SCRIPT_OP_SET_SPEED:
    case SCRIPT_OP_TURN:
    case SCRIPT_OP_HOME_TURNING: return BossOps_Shared(c, r, obj, op, entry, sounds);
    case SCRIPT_OP_SOUND: BossOps_Sounds(c, r, entry, false, sounds); return true;
    case SCRIPT_OP_SET_VELOCITY_Y: wr16(c, obj + VELOCITY_Y, rd16(c, entry + E_O2)); return true;
    case SCRIPT_OP_TARGET_PLAYER: wr32(c, obj + OBJ_TARGET, rd32(c, RAM_TARGET_PLAYER)); return true;
    case SCRIPT_OP_VELOCITY: Obj_Script10_Velocity(c, obj); return true;
    case SCRIPT_OP_TURN_TO_OBJECT: SegBoss_AimAndMove(c, r, obj); return true;
    case OP_TARGET_AT_PLACE: target_at_place(c, obj); return true;
    case OP_PLACE: place(c, obj); return true;
    default: return false;
    }
}

constexpr ListStepCopy STEP{step_op, ListUnlisted::hand_over, ListReads::bus, 0};

// ---- shared steps ------------------------------------------------------------------------------

// A hit shakes the sprite by up to two pixels each way.
void jitter(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + OBJ_HIT_BY) == 0) return;
    add_word(c, obj + OBJ_X, uint16_t(Obj_RandRange(c, 2)));
    add_word(c, obj + OBJ_Y, uint16_t(Obj_RandRange(c, 2)));
}

void append(native_ctx_t* c, uint32_t end, uint32_t obj) {
    const uint32_t at = rd32(c, end);
    wr32(c, at, obj);
    wr32(c, end, at + 4);
}

// Debris off a falling segment on every fourth frame, unless a bomb is going off.
void shed_debris(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if ((rd8(c, RAM_BOMB_STATE) & BOMB_RUNNING) || (rd16(c, RAM_GAME_FRAME) & 3) != 0) return;
    r->d[0] = Obj_Spawn(c, obj, STATE_SEGMENT_DEBRIS, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
}

// A segment that has fallen off the screen, or outlived the fight, is
// handed over to be freed.
bool release(native_ctx_t* c, uint32_t obj) {
    if (s16at(c, obj + OBJ_WORLD_Y) <= FALL_OUT_Y && s16at(c, SB_PHASE) != SB_PHASE_END) return false;
    set_bits(c, obj + SBO_BODY_FLAGS, SBO_DEAD);
    wr16(c, obj + OBJ_TIMER, 1);
    Obj_SetState(c, obj, STATE_WRECK_GONE);
    return true;
}

// The trail of segment i filled with its place by the anchor: segment and
// rope points all there.
void trail_setup(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint8_t i) {
    const uint32_t b = TRAILS + TRAIL_SIZE * i;
    wr32(c, obj + TRAIL, b);
    const uint32_t p = parent(c, obj);
    const uint16_t x = from_anchor(c, obj, OBJ_WORLD_X, OBJ_REL_X);
    const uint16_t y = from_anchor(c, obj, OBJ_WORLD_Y, OBJ_REL_Y);
    wr16(c, obj + OBJ_WORLD_X, x);
    wr16(c, obj + OBJ_WORLD_Y, y);
    for (uint32_t e = b; e < b + TRAIL_SIZE; e += TRAIL_ENTRY) {
        wr16(c, e + T_SEG_X, x);
        wr16(c, e + T_SEG_Y, y);
        wr16(c, e + T_ROPE_X, x);
        wr16(c, e + T_ROPE_Y, y);
    }
    tq_set_low_word(&r->d[7], 0xFFFF);
    r->d[0] = x;
    tq_set_low_word(&r->d[1], y);
    r->a[3] = b + TRAIL_SIZE;
    r->a[4] = p;
}

// ---- riding along and the rope ----------------------------------------------------------------

int ride_along(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    place(c, obj);
    sprite_at_position(c, obj);
    if (SegBoss_AnimTick(c, obj) < 0) return -1;
    sprite_centre(c, obj);
    if (!ctl(c, CTL_OUT_OF_REACH)) {
        append(c, COLL_TARGET_END, obj);
        append(c, COLL_HAZARD_END, obj);
    }
    jitter(c, obj);
    wr8(c, obj + OBJ_COLOUR, rd8(c, SB_BODY_COLOUR));
    wr8(c, obj + OBJ_HIT_BY, 0);
    // Segments i and i + 10 share a 16-frame window out of every 160.
    const uint16_t f = rd16(c, RAM_GAME_FRAME);
    if (ctl(c, CTL_FIRE) && (f & 3) == 0 && (f / 16) % 10 == rd8(c, obj + INDEX) % 10) {
        const uint32_t shot = ctl(c, CTL_SHOT_ALT) ? STATE_SHOT_ALT : STATE_SHOT_ENEMY;
        Obj_Spawn(c, obj, shot, SHOT_GROUP_FIRST, GROUP_PAIR, rd8(c, obj + OBJ_ANGLE) | 0x800u);
        wr8(c, obj + OBJ_COLOUR, COLOUR_FIRING);
    }
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    wr8(c, obj + OBJ_COLL_FLAGS, RIDING_FLAGS);
    return 0;
}

void swap_attr(native_ctx_t* c, uint32_t obj) {
    const uint16_t a = rd16(c, obj + OBJ_FLIP);
    wr16(c, obj + OBJ_FLIP, rd16(c, obj + ALT_ATTR));
    wr16(c, obj + ALT_ATTR, a);
}

int draw_link(native_ctx_t* c, uint32_t obj) {
    if (SegBoss_AnimTick(c, obj) < 0) return -1;
    sprite_centre(c, obj);
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}

struct Point {
    uint16_t x, y;
};

// The rope from the trail's newest entry back through older ones, a link
// every 56 pixels, until an entry's rope point lies near its segment
// position or sixteen links are drawn. Returns where the rope ends, or
// false when a draw declines.
bool draw_rope(native_ctx_t* c, uint32_t obj, uint32_t b, uint32_t k, Point* end) {
    uint32_t n = k;
    for (uint32_t j = 0;; j++) {
        const uint32_t e = b + TRAIL_ENTRY * n;
        const int16_t dx = int16_t(rd16(c, e + T_SEG_X) - rd16(c, e + T_ROPE_X));
        const int16_t dy = int16_t(rd16(c, e + T_SEG_Y) - rd16(c, e + T_ROPE_Y));
        if (dx >= -ROPE_NEAR && dx <= ROPE_NEAR && dy >= -ROPE_NEAR && dy <= ROPE_NEAR) {
            wr8(c, obj + OBJ_ANGLE, j == 0 ? rd8(c, obj + RIDE_HEADING) : uint8_t(Obj_Atan2(c, dx, dy)));
            *end = {rd16(c, e + T_SEG_X), rd16(c, e + T_SEG_Y)};
            return true;
        }
        const uint8_t a = uint8_t(Obj_Atan2(c, dx, dy));
        wr8(c, obj + OBJ_ANGLE, a);
        wr32(c, e + T_ROPE_X, rd32(c, e + T_ROPE_X) + uint32_t(ROPE_LINK * s16at(c, ROM_COSINE + 2 * a)));
        wr32(c, e + T_ROPE_Y, rd32(c, e + T_ROPE_Y) + uint32_t(ROPE_LINK * s16at(c, ROM_SINE + 2 * a)));
        wr16(c, obj + OBJ_X, rd16(c, e + T_ROPE_X));
        wr16(c, obj + OBJ_Y, rd16(c, e + T_ROPE_Y));
        if (draw_link(c, obj) < 0) return false;
        if (j + 1 == TRAIL_ENTRIES) {
            *end = {rd16(c, e + T_ROPE_X), rd16(c, e + T_ROPE_Y)};
            return true;
        }
        n = (n - 1) & (TRAIL_ENTRIES - 1);
    }
}

int start_anim(native_ctx_t* c, uint32_t obj, uint32_t list) { return ScriptBoss_StartAnim(c, obj, list); }

int rope_display(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    const uint32_t p = parent(c, obj);
    if (rd32(c, obj + OBJ_SCRIPT) == SEG_SEGMENT_ENTRY_TARGET_AT_PLACE) target_at_place(c, obj);
    if (list_step(c, r, obj, STEP, sounds) < 0) return -1;
    sprite_at_position(c, obj);
    const uint16_t heading = rd16(c, obj + OBJ_ANGLE);

    swap_attr(c, obj);
    if (start_anim(c, obj, ROPE_ANIM) < 0) return -1;
    const uint32_t b = rd32(c, obj + TRAIL);
    const uint32_t k = rd16(c, obj + TRAIL_CURSOR);
    const uint32_t e = b + TRAIL_ENTRY * k;
    wr16(c, e + T_ROPE_X, uint16_t(rd16(c, p + OBJ_WORLD_X) + rd16(c, obj + OBJ_REL_X)));
    wr16(c, e + T_ROPE_Y, uint16_t(rd16(c, p + OBJ_WORLD_Y) + rd16(c, obj + OBJ_REL_Y)));
    wr16(c, e + T_SEG_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, e + T_SEG_Y, rd16(c, obj + OBJ_WORLD_Y));

    // The rope's head, 32 pixels from the trail's anchor toward the segment.
    const uint8_t a = uint8_t(Obj_Atan2(c, int16_t(rd16(c, e + T_SEG_X) - rd16(c, e + T_ROPE_X)),
                                        int16_t(rd16(c, e + T_SEG_Y) - rd16(c, e + T_ROPE_Y))));
    wr8(c, obj + OBJ_ANGLE, a);
    const uint32_t hx = uint32_t(ROPE_HEAD * s16at(c, ROM_COSINE + 2 * a)) + rd32(c, e + T_ROPE_X);
    const uint32_t hy = uint32_t(ROPE_HEAD * s16at(c, ROM_SINE + 2 * a)) + rd32(c, e + T_ROPE_Y);
    wr16(c, obj + OBJ_X, uint16_t(hx >> 16));
    wr16(c, obj + OBJ_Y, uint16_t(hy >> 16));
    if (draw_link(c, obj) < 0) return -1;

    Point end{};
    if (!draw_rope(c, obj, b, k, &end)) return -1;
    wr16(c, obj + OBJ_X, end.x);
    wr16(c, obj + OBJ_Y, end.y);
    swap_attr(c, obj);
    if (start_anim(c, obj, RIDE_ANIM) < 0) return -1;
    if (SegBoss_AnimTick(c, obj) < 0) return -1;
    sprite_centre(c, obj);
    jitter(c, obj);

    const uint8_t colour = rd8(c, obj + OBJ_COLOUR);
    const bool hit = rd8(c, obj + OBJ_HIT_BY) != 0;
    wr8(c, obj + OBJ_COLOUR, colour == COLOUR_FLASH ? COLOUR_AFTER_FLASH : hit ? COLOUR_FLASH : rd8(c, SB_BODY_COLOUR));
    wr8(c, obj + OBJ_HIT_BY, 0);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (!ctl(c, CTL_OUT_OF_REACH)) {
        append(c, COLL_HAZARD_END, obj);
        append(c, COLL_TARGET_END, obj);
        r->a[1] = rd32(c, COLL_TARGET_END);
    }
    wr16(c, obj + OBJ_ANGLE, heading);
    wr8(c, obj + OBJ_COLL_FLAGS, FLYING_FLAGS);
    wr16(c, obj + TRAIL_CURSOR, uint16_t((k + 1) & (TRAIL_ENTRIES - 1)));
    return 0;
}

// ---- death and the fall ------------------------------------------------------------------------

// The fall's animation: stepped records move the sprite by their steps on
// every frame; any other type goes through the typed controller.
int fall_anim(native_ctx_t* c, uint32_t obj) {
    const uint16_t type = rd16(c, obj + OBJ_ANIM_TYPE);
    if (type != ANIM_STEPPED) return Obj_AnimTick(c, obj, type) < 0 ? -1 : 0;
    return anim13_tick(c, obj);
}

// A destroyed segment pays its killer, reports itself to the boss, explodes
// and starts its fall; it draws once more unless it is already out.
int death(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    wr16(c, obj + OBJ_WORLD_X, uint16_t(rd16(c, obj + OBJ_X) + 16));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, obj + OBJ_Y) + 16));
    add_word(c, SEG_SEGMENTS_LOST, 1);
    BossPhase_Award(c, r, obj, KILL_POINTS);
    if (rd8(c, obj + OBJ_HIT_BY) != 0) wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + RANK_PER_KILL);
    set_bits(c, SB_FLAGS, SB_FLAG_DEFEAT_REPORTED);
    wr16(c, SB_LAST_HIT_KIND, rd16(c, obj + SBO_HIT_WORD));
    wr32(c, SB_LAST_HITTER, rd32(c, obj + OBJ_HIT_PARTNER));
    set_bits(c, obj + SBO_BODY_FLAGS, SBO_DEAD);
    add_word(c, SEG_PARTS_LOST, 1);
    wr8(c, obj + OBJ_COLOUR, 0);
    Obj_Spawn(c, obj, STATE_EXPLOSION, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    ScriptBoss_BeginScript(c, obj, SEG_SEGMENT_SCRIPT_FALL);
    wr16(c, obj + OBJ_SPEED, uint16_t(Obj_RandRange(c, 128)));
    if (release(c, obj)) return 0;

    if (list_step(c, r, obj, STEP, sounds) < 0) return -1;
    sprite_at_position(c, obj);
    if (SegBoss_AnimTick(c, obj) < 0) return -1;
    sprite_centre(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    shed_debris(c, r, obj);
    Obj_SetState(c, obj, FALLING);
    return 0;
}

}  // namespace

int Fn_19D7D2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t param = rd32(c, obj + TRAIL);
    Obj_17A7FA(c, obj);
    wr32(c, obj + OBJ_BOX_LEFT, HIT_BOX);
    wr32(c, obj + OBJ_BOX_TOP, HIT_BOX);
    wr32(c, obj + OBJ_ATTACK, ATTACK_ONE);
    if (start_anim(c, obj, RIDE_ANIM) < 0) return -1;
    ScriptBoss_BeginScript(c, obj, SEG_SEGMENT_SCRIPT_FLIGHT);
    wr32(c, obj + OBJ_TARGET, rd32(c, RAM_TARGET_PLAYER));
    wr16(c, obj + TRAIL_CURSOR, 0);
    wr8(c, obj + OBJ_COLL_FLAGS, RIDING_FLAGS);

    const uint8_t i = uint8_t(param);
    wr8(c, obj + INDEX, i);
    const uint32_t row = SEG_SEGMENT_TABLE + SEGMENT_ROW * uint16_t(param);
    wr16(c, obj + OBJ_REL_X, rd16(c, row));
    wr16(c, obj + OBJ_REL_Y, rd16(c, row + 2));
    wr16(c, obj + RIDE_X, rd16(c, row + 4));
    wr16(c, obj + RIDE_Y, rd16(c, row + 6));
    wr16(c, obj + RIDE_HEADING, rd16(c, row + 8));
    wr32(c, obj + OBJ_HP, rd32(c, row + 10));
    r->a[1] = row + SEGMENT_ROW;
    Obj_18495E(c, obj);

    trail_setup(c, r, obj, i);
    wr16(c, obj + ALT_ATTR, ALT_ATTR_START);
    Obj_SetState(c, obj, ALIVE);
    return 0;
}

int Fn_19D988(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    trail_setup(c, r, obj, rd8(c, obj + INDEX));
    return 0;
}

int Fn_19D876(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (ctl(c, CTL_DESTROY)) wr32(c, obj + OBJ_HP, 0);
    // Sounds of the script wait until nothing of the frame can decline.
    ScriptSounds sounds;
    int result;
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        result = death(c, r, obj, &sounds);
    } else {
        result = ctl(c, CTL_ROPE) ? rope_display(c, r, obj, &sounds) : ride_along(c, r, obj);
        if (result == 0) Obj_SetState(c, obj, ALIVE);
    }
    if (result < 0) return -1;
    script_play_sounds(c, sounds);
    return 0;
}

int Fn_19E65A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (release(c, obj)) return 0;
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    sprite_at_position(c, obj);
    if (fall_anim(c, obj) < 0) return -1;
    sprite_centre(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    shed_debris(c, r, obj);
    Obj_SetState(c, obj, FALLING);
    script_play_sounds(c, sounds);
    return 0;
}

TQ_WRAP_FN(19D7D2)
TQ_WRAP_FN(19D988)
TQ_WRAP_FN(19D876)
TQ_WRAP_FN(19E65A)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19D7D2), TQ_ROW_FN(19D988), TQ_ROW_FN(19D876), TQ_ROW_FN(19E65A)};

}  // namespace

const tq_native_group_t tq_rows_fn_19D7D2 = {"fn_19D7D2", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

// The destructible parts around the core of the boss with the escort. A
// part is set up with hit points and its first animation frame, then stands
// still or moves on its own list script, firing at its target while the
// core's attack bits ask for it. Its death pays the player, reports the
// defeat to the core and passes the blow on to the part linked to it; the
// wreck stays until the core itself is gone.
#include <array>

#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_196A84(native_ctx_t* ctx, native_regs_t* regs);
int Fn_196BE8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_196C0A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_196C40(native_ctx_t* ctx, native_regs_t* regs);
int Fn_196C86(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t DEAD = 0x196BE8, WRECK = 0x196C0A, STANDING = 0x196C40, MOVING = 0x196C86;
constexpr uint32_t WRECK_FREE_RETURN = 0x196C1C;  // where the wreck's free call returns

// Fields of a boss part.
constexpr uint32_t ANIM_RECORD = 12;  // u32 {u16 type, then the type's data}
constexpr uint32_t SWING = 96;        // u8 heading swing per hit frame
constexpr uint32_t LINKED = 98;       // u32 the part that dies with this one
constexpr uint32_t TARGET = OBJ_BEHAVIOUR_TIMER;       // u32 object the moving part fires at
constexpr uint32_t KIND_WORD = 34;    // u16 cleared at the set-up, dead flag included

constexpr uint8_t COLOUR_FLASH = 6, COLOUR_AFTER_FLASH = 8;
constexpr uint32_t KILL_POINTS = 30000;
constexpr uint32_t RANK_PER_KILL = 76895;
constexpr uint32_t STATE_SHOT_B = 0x180F24;
constexpr int16_t FIRE_RANGE = 80;

// attack_bits as a word, bit n = 0x8000 >> n.
constexpr uint16_t bit(uint32_t n) { return uint16_t(0x8000 >> n); }
constexpr uint16_t ATK_FIRE_A = bit(12), ATK_FIRE_B = bit(13), ATK_STRAIGHTEN = bit(14), ATK_SCENE = bit(15);

// The 68k's 16-bit absolute value: -32768 stays negative.
bool attack_bit(native_ctx_t* c, uint16_t b) { return (rd16(c, SB_ATTACK_BITS) & b) != 0; }

// ---- animation start ------------------------------------------------------------------------

// What an animation record's entry holds after its frame, in this order.
struct AnimLayout {
    uint8_t dirs;  // 0: a timed entry with a duration first; 16 or 32 directions; 17 for the arc
    bool attr, box, offset;
};
constexpr uint8_t TIMED = 0, ARC = 17;
constexpr AnimLayout ANIM_TYPES[17] = {
    {TIMED, false, false, false}, {16, false, false, false}, {32, false, false, false},
    {TIMED, false, true, false},  {16, false, true, false},  {TIMED, false, true, true},
    {16, false, true, true},      {32, false, true, true},   {TIMED, true, false, false},
    {16, true, false, false},     {32, true, false, false},  {TIMED, true, true, false},
    {16, true, true, false},      {TIMED, true, true, true}, {16, true, true, true},
    {32, true, true, true},       {ARC, true, false, false},
};

constexpr uint32_t entry_size(const AnimLayout& l) {
    return 4 + (l.attr ? 2 : 0) + (l.box ? 8 : 0) + (l.offset ? 2 : 0);
}

// Frame, attribute and box of the entry at `at`; an offset moves the
// sprite. A1 ends past the fields, short of the offset bytes.
void anim_fields(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t at, const AnimLayout& l) {
    wr32(c, obj + OBJ_FRAME, rd32(c, at));
    at += 4;
    if (l.attr) {
        const uint16_t attribute = rd16(c, at);
        wr8(c, obj + OBJ_FLIP, uint8_t(attribute));
        r->d[0] = attribute;
        at += 2;
    }
    if (l.box) {
        wr32(c, obj + OBJ_BOX_LEFT, rd32(c, at));
        wr32(c, obj + OBJ_BOX_TOP, rd32(c, at + 4));
        at += 8;
    }
    r->a[1] = at;
    if (!l.offset) return;
    const int8_t dx = s8at(c, at), dy = s8at(c, at + 1);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + dx));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + dy));
    r->d[0] = uint32_t(int32_t(dx));
    r->d[1] = uint32_t(int32_t(dy));
}

// Types whose list is one timed entry: its duration goes to the timer.
void anim_init_frame(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t list, const AnimLayout& l) {
    wr16(c, obj + OBJ_ANIM_TIMER, rd16(c, list));
    anim_fields(c, r, obj, list + 2, l);
}

uint32_t direction(uint8_t dirs, uint8_t angle) {
    switch (dirs) {
    case 16: return uint8_t(angle + 8) >> 4 & 15;
    case 32: return uint8_t(angle + 4) >> 3 & 31;
    default: {
        // The arc: 17 entries over the half turn from angle 32 on.
        if (int8_t(uint8_t(angle - 32)) < 0) return 0;
        if (uint8_t(angle - 32) > 64) return 16;
        return uint8_t(angle - 30) >> 2 & 31;
    }
    }
}

// Types whose list is a table by direction of the heading.
void anim_init_dir(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t list, const AnimLayout& l) {
    const uint32_t n = direction(l.dirs, rd8(c, obj + OBJ_ANGLE));
    r->d[0] = n;
    wr16(c, obj + OBJ_ANIM_TIMER, 1);
    anim_fields(c, r, obj, list + entry_size(l) * n, l);
}

// ---- part steps -------------------------------------------------------------------------------

// A part with no hit points left pays its killer, reports the defeat to the
// core, leaves a debris piece and goes dead. False while it lives.
bool death(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (int32_t(rd32(c, obj + OBJ_HP)) > 0) return false;
    BossPhase_Award(c, r, obj, KILL_POINTS);
    wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + RANK_PER_KILL);
    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) | SB_FLAG_DEFEAT_REPORTED);
    wr16(c, SB_LAST_HIT_KIND, rd16(c, obj + SBO_HIT_WORD));
    wr32(c, SB_LAST_HITTER, rd32(c, obj + OBJ_HIT_PARTNER));
    wr8(c, obj + SBO_BODY_FLAGS, rd8(c, obj + SBO_BODY_FLAGS) | SBO_DEAD);
    r->d[0] = Obj_Spawn(c, obj, STATE_DEBRIS, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    wr16(c, obj + OBJ_TIMER, 2);
    Obj_SetState(c, obj, DEAD);
    return true;
}

// Appends to a collision list whose end pointer lies at `end`.
void append(native_ctx_t* c, uint32_t end, uint32_t obj) {
    const uint32_t at = rd32(c, end);
    wr32(c, at, obj);
    wr32(c, end, at + 4);
}

// A hit rocks the part, and it shows at the anchor in the core's colour,
// flashing on a hit; outside the core's scenes it can be hit and hurts.
int draw_step(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t self) {
    const uint8_t hit = rd8(c, obj + OBJ_HIT_BY);
    if (hit != 0) {
        const uint8_t angle = rd8(c, obj + OBJ_ANGLE), swing = rd8(c, obj + SWING);
        wr8(c, obj + OBJ_ANGLE, int8_t(angle) <= 0 ? uint8_t(angle + swing) : uint8_t(angle - swing));
    }
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    const uint8_t colour = rd8(c, obj + OBJ_COLOUR) == COLOUR_FLASH ? COLOUR_AFTER_FLASH
                           : hit != 0                               ? COLOUR_FLASH
                                                                    : rd8(c, SB_BODY_COLOUR);
    wr8(c, obj + OBJ_COLOUR, colour);
    wr8(c, obj + OBJ_HIT_BY, 0);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (!attack_bit(c, ATK_SCENE)) {
        append(c, COLL_TARGET_END, obj);
        append(c, COLL_HAZARD_END, obj);
        r->a[1] = rd32(c, COLL_HAZARD_END);
    }
    Obj_SetState(c, obj, self);
    return 0;
}

// The heading comes back toward 0 by 4 a frame, from either side.
void straighten(native_ctx_t* c, uint32_t obj) {
    const uint8_t angle = rd8(c, obj + OBJ_ANGLE);
    wr8(c, obj + OBJ_ANGLE, angle & 0x80 ? uint8_t(angle + 4) : uint8_t(angle - 4));
}

// Frames between shots: ((384 - rank) x 5) / 64, 0 from rank 372 on, when
// the part fires on every frame.
uint16_t fire_interval(native_ctx_t* c) {
    return uint16_t(uint32_t(uint16_t(384 - rd16(c, RAM_RANK_WORD))) * 5 / 64);
}

void fire(native_ctx_t* c, uint32_t obj) {
    const uint32_t target = rd32(c, obj + TARGET);
    if (int32_t(target) <= 0) return;
    const int16_t dx = int16_t(rd16(c, target + OBJ_X) + 24 - rd16(c, obj + OBJ_WORLD_X));
    const int16_t dy = int16_t(rd16(c, target + OBJ_Y) - rd16(c, obj + OBJ_WORLD_Y) + 16);
    if (abs16(int16_t(Obj_Distance(c, dx, dy))) < FIRE_RANGE) return;
    const uint16_t interval = fire_interval(c);
    if (interval != 0 && rd16(c, RAM_GAME_FRAME) % interval != 0) return;
    const uint8_t angle = rd8(c, obj + OBJ_ANGLE);
    if (attack_bit(c, ATK_FIRE_A)) Obj_Spawn(c, obj, STATE_SHOT_ENEMY, SHOT_GROUP_FIRST, GROUP_PAIR, angle);
    if (attack_bit(c, ATK_FIRE_B)) Obj_Spawn(c, obj, STATE_SHOT_B, SHOT_GROUP_FIRST, GROUP_PAIR, angle);
}

// The moving part's own copy of the list-script step: four operations of
// its own, the engine for the rest.
bool part_op(native_ctx_t* c, native_regs_t*, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds*) {
    switch (op) {
    case SCRIPT_OP_SET_SPEED:
    case SCRIPT_OP_TARGET_PLAYER:
    case SCRIPT_OP_WANDER:
    case SCRIPT_OP_STEER_TO_OBJECT: return BossOps_Local(c, obj, op, entry);
    default: return false;
    }
}

constexpr ListStepCopy PART_STEP{part_op, ListUnlisted::hand_over, ListReads::bus, 0};

}  // namespace

int Fn_196A84(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t record = rd32(c, obj + ANIM_RECORD);
    const uint16_t type = rd16(c, record);
    if (type > 16) return -1;
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + KIND_WORD, 0);
    wr8(c, obj + OBJ_HIT_BY, 0);
    wr32(c, obj + OBJ_HP, 200u << 16);
    Obj_18495E(c, obj);
    wr32(c, obj + OBJ_ATTACK, 1u << 16);
    wr32(c, obj + OBJ_BOX_LEFT, 0x4000B);
    wr32(c, obj + OBJ_BOX_TOP, 0x4000B);
    // The game raises the hit points by the rank a second time.
    Obj_18495E(c, obj);
    wr16(c, obj + OBJ_ANGLE, 0);

    wr16(c, obj + OBJ_ANIM_TYPE, type);
    tq_set_low_word(&r->d[0], type);
    const uint32_t list = record + 2;
    wr32(c, obj + OBJ_ANIM_LIST, list);
    r->a[1] = list;
    const AnimLayout& l = ANIM_TYPES[type];
    if (l.dirs == TIMED) anim_init_frame(c, r, obj, list, l);
    else anim_init_dir(c, r, obj, list, l);
    return 0;
}

int Fn_196C40(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (death(c, r, obj)) return 0;
    return draw_step(c, r, obj, STANDING);
}

int Fn_196C86(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (death(c, r, obj)) return 0;
    if (attack_bit(c, ATK_STRAIGHTEN)) straighten(c, obj);
    fire(c, obj);
    // The script's sounds wait until the draw can no longer decline.
    ScriptSounds sounds;
    if (list_step(c, nullptr, obj, PART_STEP, &sounds) < 0) return -1;
    if (draw_step(c, r, obj, MOVING) < 0) return -1;
    script_play_sounds(c, sounds);
    return 0;
}

// The blow that killed this part kills the linked one, on the same hitter's
// account.
int Fn_196BE8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, DEAD);
        return 0;
    }
    const uint32_t linked = rd32(c, obj + LINKED);
    wr32(c, linked + OBJ_HP, 0);
    wr32(c, linked + OBJ_HIT_PARTNER, rd32(c, obj + OBJ_HIT_PARTNER));
    wr16(c, linked + SBO_HIT_WORD, rd16(c, obj + SBO_HIT_WORD));
    Obj_SetState(c, obj, WRECK);
    return 0;
}

int Fn_196C0A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    if (int32_t(rd32(c, parent + OBJ_HP)) > 0) {
        Obj_SetState(c, obj, WRECK);
        return 0;
    }
    stack_below(c, r->a[7], {obj, WRECK_FREE_RETURN, r->a[1], obj, r->d[0]});
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_FN(196A84)
TQ_WRAP_FN(196BE8)
TQ_WRAP_FN(196C0A)
TQ_WRAP_FN(196C40)
TQ_WRAP_FN(196C86)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(196A84), TQ_ROW_FN(196BE8), TQ_ROW_FN(196C0A), TQ_ROW_FN(196C40), TQ_ROW_FN(196C86),
};

}  // namespace

const tq_native_group_t tq_rows_fn_196A84 = {"fn_196A84", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

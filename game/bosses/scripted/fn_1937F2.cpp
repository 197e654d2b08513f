// The nine-armed boss's chain: a head that hangs from the boss at a fixed
// offset and eleven segments laid out from it on one straight line. The
// spacing grows while the boss asks the chain to reach out and shrinks back
// afterwards; once it is all the way in, the head turns toward the player
// within a narrow downward fan. The last segment, the tip, takes the hits for
// the boss and passes the damage on, except through its open frame.
#include <array>

#include "game/bosses/scripted/armed_boss.h"
#include "game/bosses/scripted/fn_1937F2.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_1937F2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19383C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_193974(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1939EC(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t STATE_DAMAGE_SMOKE = 0x18098C;

constexpr uint32_t SEGMENTS = 11;
constexpr uint8_t TIP = 10;
constexpr uint32_t SEGMENT_INDEX = 34;  // u8
constexpr uint32_t LINK_PREV = 98, LINK_NEXT = 102;  // u32
constexpr uint32_t HEAD_TARGET = OBJ_BEHAVIOUR_TIMER;                 // u32 player record

constexpr int16_t HEAD_DX = -64, HEAD_DY = -16;
constexpr int16_t REACH_GROW = 128, REACH_SHRINK = 64;
constexpr int16_t AIM_MIN = 120, AIM_MAX = 152;
constexpr int16_t AIM_DX = 24, AIM_DY = 16;

// Segment animations (type word, then the steps) and their common record.
constexpr uint32_t TIP_ANIM = 0x194D28;

// The tip.
constexpr uint8_t TIP_SHUT_FLAGS = 10, TIP_FLAGS = 16;
constexpr uint32_t BOMB_BURN = 0x4000;  // a quarter point a frame
constexpr uint32_t SMOKE_PARAM = 0xAFA0000;

// The head's heading: toward the target player within the fan, or kept from
// D0 with no one to aim at.
void aim(native_ctx_t* c, native_regs_t* r, uint32_t head) {
    const uint32_t target = rd32(c, RAM_TARGET_PLAYER);
    wr32(c, head + HEAD_TARGET, target);
    if (target == 0) clear_bits(c, SB_CTL_BITS, AB_CTL_EXTEND);
    int16_t d = s16(r->d[0]);
    if (int32_t(target) > 0) {
        const int16_t dx = int16_t(rd16(c, target + OBJ_X) + AIM_DX - rd16(c, head + OBJ_WORLD_X));
        const int16_t dy = int16_t(rd16(c, target + OBJ_Y) + AIM_DY - rd16(c, head + OBJ_WORLD_Y));
        d = int16_t(Obj_AtanByte(c, dx, dy));
    }
    if (d < AIM_MIN) d = AIM_MIN;
    if (d > AIM_MAX) d = AIM_MAX;
    wr8(c, head + OBJ_ANGLE, uint8_t(d));
}

// Reaching out: the sound once, then the spacing grows to full and the
// request is dropped.
void extend(native_ctx_t* c) {
    const uint16_t lost = rd16(c, AB_ARMS_LOST);
    if (!(lost & AB_CHAIN_SOUNDED)) {
        wr16(c, AB_ARMS_LOST, lost | AB_CHAIN_SOUNDED);
        Sound_PlayHooked(c, SOUND_EXTEND);
    }
    const int16_t reach = s16at(c, AB_CHAIN_REACH);
    if (reach < AB_REACH_FULL) {
        wr16(c, AB_CHAIN_REACH, uint16_t(reach + REACH_GROW));
        return;
    }
    clear_bits(c, SB_CTL_BITS, AB_CTL_EXTEND);
    wr16(c, AB_ARMS_LOST, rd16(c, AB_ARMS_LOST) & ~AB_CHAIN_SOUNDED);
}

// Every segment takes the one before it and steps on by the spacing along
// the heading, so the chain lies straight from the head.
void lay_out(native_ctx_t* c, native_regs_t* r, uint32_t head) {
    const int32_t spacing = s16at(c, AB_CHAIN_REACH) >> 6;
    uint32_t prev = head;
    for (uint32_t i = 0; i < SEGMENTS; i++) {
        const uint32_t seg = rd32(c, prev + LINK_NEXT);
        uint32_t x = rd32(c, prev + OBJ_WORLD_X), y = rd32(c, prev + OBJ_WORLD_Y);
        const uint16_t heading = rd16(c, prev + OBJ_ANGLE);
        if (i > 0) {
            const uint32_t a = heading >> 8;
            r->d[0] = uint32_t(spacing * s16at(c, ROM_COSINE + 2 * a));
            r->d[1] = uint32_t(spacing * s16at(c, ROM_SINE + 2 * a));
            x += r->d[0];
            y += r->d[1];
        }
        wr32(c, seg + OBJ_WORLD_X, x);
        wr32(c, seg + OBJ_WORLD_Y, y);
        wr16(c, seg + OBJ_ANGLE, heading);
        prev = seg;
    }
    r->a[1] = ROM_SINE;
}

// The segment's sprite on its anchor, stepped by the animation and moved to
// the frame's corner, with the registers the game's centring leaves.
int animate(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const uint16_t across = uint16_t(rd16(c, frame + 2) << 3), down = uint16_t(rd16(c, frame) << 3);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) - across));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) - down));
    r->a[1] = frame + 4;
    tq_set_low_word(&r->d[0], across);
    r->d[1] = down;
    return 0;
}

// A spark where a hit shows, relative to the tip's anchor. This boss's copy
// of the hit point tells "no point" apart from a point one pixel left of the
// anchor, which the shared routine marks the same way.
void spark(native_ctx_t* c, uint32_t obj, uint32_t state) {
    int16_t x, y;
    if (ScriptBoss_HitPoint(c, obj, &x, &y)) Obj_Spawn(c, obj, state, ENEMY_GROUP_FIRST, GROUP_PAIR, ScriptBoss_FromAnchor(c, obj, x, y));
}

int tip(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if ((rd8(c, SB_CTL_BITS) & AB_CTL_EXTEND) && s16at(c, AB_CHAIN_REACH) == REACH_GROW &&
        ScriptBoss_StartAnim(c, obj, TIP_ANIM) < 0)
        return -1;
    const bool hit = rd8(c, obj + OBJ_HIT_BY) != 0;
    if (rd32(c, obj + OBJ_FRAME) == AB_CHAIN_TIP_OPEN_FRAME) {
        // Open, the tip is shut to damage but for the bomb's slow burn.
        if (hit && Obj_RandRange(c, 5) == 0) spark(c, obj, OBJ_STATE_SPARK);
        wr8(c, obj + OBJ_COLL_FLAGS, TIP_SHUT_FLAGS);
        wr8(c, obj + OBJ_HIT_BY, 0);
        if (rd8(c, RAM_BOMB_STATE) & BOMB_BURST) {
            wr8(c, obj + OBJ_HIT_BY, 1);
            wr32(c, obj + OBJ_HIT_PARTNER, rd32(c, RAM_LINK_OBJ));
            wr32(c, obj + OBJ_HP, rd32(c, obj + OBJ_HP) - BOMB_BURN);
        }
    } else if (hit) {
        spark(c, obj, STATE_FLASH_PIECE);
    }
    ScriptBoss_RelayHit(c, obj);
    wr8(c, obj + OBJ_COLL_FLAGS, TIP_FLAGS);
    if (!(rd8(c, SB_CTL_BITS) & SB_CTL_SCRIPTED)) {
        ScriptEnemy_AppendUnguarded(c, COLL_HAZARD_END, obj);
        ScriptEnemy_AppendUnguarded(c, COLL_TARGET_END, obj);
    }
    wr8(c, obj + OBJ_COLOUR, rd8(c, SB_BODY_COLOUR));
    wr8(c, obj + OBJ_HIT_BY, 0);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (s16at(c, SB_PHASE) != 0) {
        r->d[0] = rd32(c, SB_HP_MARK_A);
        if (int32_t(rd32(c, SB_HP)) < int32_t(r->d[0]) && rd8(c, obj + OBJ_COLOUR) != 0)
            r->d[0] = Obj_Spawn(c, obj, STATE_DAMAGE_SMOKE, SHOT_GROUP_FIRST, GROUP_PAIR, SMOKE_PARAM);
    }
    return 0;
}

}  // namespace

void ArmedBoss_PartColour(native_ctx_t* c, uint32_t obj) {
    uint8_t k = rd8(c, obj + OBJ_HIT_BY) != 0 ? 6 : rd8(c, SB_BODY_COLOUR);
    if (rd8(c, obj + OBJ_COLOUR) == 6) k = 8;
    wr8(c, obj + OBJ_COLOUR, k);
    wr8(c, obj + OBJ_HIT_BY, 0);
}

int Fn_1937F2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t head = r->a[0];
    wr16(c, head + OBJ_REL_X, uint16_t(HEAD_DX));
    wr16(c, head + OBJ_REL_Y, uint16_t(HEAD_DY));
    uint32_t prev = head;
    for (uint32_t i = 0; i < SEGMENTS; i++) {
        const uint32_t seg = Obj_Spawn(c, head, AB_CHAIN_STATE_SEGMENT_START, EXPLOSION_GROUP_FIRST, GROUP_PAIR, i);
        wr32(c, prev + LINK_NEXT, seg);
        wr32(c, seg + LINK_PREV, prev);
        prev = seg;
    }
    r->d[0] = prev;
    tq_set_low_word(&r->d[1], 0xFFFF);
    Obj_SetState(c, head, AB_CHAIN_STATE_HEAD);
    return 0;
}

int Fn_19383C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t head = r->a[0];
    if (rd8(c, SB_CTL_BITS) & AB_CTL_EXTEND) extend(c);
    else if (s16at(c, AB_CHAIN_REACH) <= 0) aim(c, r, head);
    else wr16(c, AB_CHAIN_REACH, uint16_t(rd16(c, AB_CHAIN_REACH) - REACH_SHRINK));
    ScriptBoss_FollowParent(c, head);
    lay_out(c, r, head);
    if (s16at(c, SB_PHASE) == SB_PHASE_END) Obj_Free(c, head);
    else Obj_SetState(c, head, AB_CHAIN_STATE_HEAD);
    return 0;
}

int Fn_193974(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t param = rd32(c, obj + OBJ_PARAM);
    const uint8_t n = uint8_t(param);
    wr8(c, obj + SEGMENT_INDEX, n);
    const uint32_t anim = n == TIP ? TIP_ANIM : AB_CHAIN_SEGMENT_ANIM;
    Obj_1848D6(c, obj, AB_CHAIN_SEGMENT_RECORD);
    if (ScriptBoss_StartAnim(c, obj, anim) < 0) return -1;
    if (n == TIP) wr32(c, obj + OBJ_PARENT, rd32(c, rd32(c, obj + OBJ_PARENT) + OBJ_PARENT));
    Obj_SetState(c, obj, AB_CHAIN_STATE_SEGMENT);
    r->d[0] = (param & 0xFFFF0000u) | rd16(c, anim);
    r->a[1] = rd32(c, obj + OBJ_ANIM_LIST) + 6;
    return 0;
}

int Fn_1939EC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (s16at(c, SB_PHASE) == SB_PHASE_END) {
        r->d[0] = Obj_Spawn(c, obj, STATE_DEBRIS, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        Obj_Free(c, obj);
        return 0;
    }
    if (!ab_anim_type_runs(rd16(c, obj + OBJ_ANIM_TYPE))) return -1;
    if (animate(c, r, obj) < 0) return -1;
    if (rd8(c, obj + SEGMENT_INDEX) == TIP) {
        if (tip(c, r, obj) < 0) return -1;
    } else if (rd16(c, AB_CHAIN_REACH) != 0) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, SB_BODY_COLOUR));
        if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    }
    Obj_SetState(c, obj, AB_CHAIN_STATE_SEGMENT);
    return 0;
}

TQ_WRAP_FN(1937F2)
TQ_WRAP_FN(19383C)
TQ_WRAP_FN(193974)
TQ_WRAP_FN(1939EC)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(1937F2), TQ_ROW_FN(19383C), TQ_ROW_FN(193974), TQ_ROW_FN(1939EC)};

}  // namespace

const tq_native_group_t tq_rows_fn_1937F2 = {"fn_1937F2", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

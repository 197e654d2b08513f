// The parts that ride on the two-form boss's body: parts built from a
// 36-byte descriptor (with an enemy gun, a turret, a part that falls off in
// the third phase or one that moves at the form change), damage-relay parts
// that pass the hits they take on to the body, and gun pods that release
// enemies when the body's fire pattern asks. All follow the body's anchor,
// take its depth and zoom, show its colour and end when the boss does.
#include <array>

#include "game/bosses/scripted/obj_186064.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_18657E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1865A0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_186782_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18675E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1867A4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_186064_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1860AA_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

// Part descriptor (ROM, 36 bytes), its address in the part's +12.
enum : uint32_t {
    D_HP = 0,         // u16 whole hit points
    D_ATTACK = 2,     // u16
    D_BOX = 4,        // s16 left, right, top, bottom
    D_OFFSET_X = 12,  // s16 from the body's anchor
    D_OFFSET_Y = 14,
    D_ANIM = 16,      // u32 list, type word first
    D_BEHAVIOUR = 20, // u32
    D_ALT_OFFSET = 28,// s16 x, s16 y
    D_HIT_WORD = 32,  // u16 into +52
    D_WORD34 = 34,    // u16 into +34
};

// Behaviours a descriptor names.
constexpr uint32_t B_NONE = 0, B_TURRET = 0x185A94;
constexpr uint32_t B_MOVES = 0x185C50;

// Fields of the parts.
constexpr uint32_t WORD34 = 34;        // u16 descriptor word; a pod's number in its byte
constexpr uint32_t DEPTH = 88;         // s32 16.16, the body's
constexpr uint32_t AWAY = 89;          // u16 the depth's middle bytes: non-zero away from the front plane
constexpr uint32_t TURRET_COUNT = 98;  // s16
constexpr uint32_t SPAWNED = 100;      // u32
constexpr uint32_t CLEARED = 104;      // u32

constexpr uint16_t ANIM_DIRECTIONS16 = 1;  // a type word followed by 16 u32 frame records

// The enemy gun: it restarts its list when it ends and fires while it shows
// its open frame.
constexpr uint32_t GUN_ANIM = 0x1869A2;
constexpr uint32_t GUN_ENEMY = 0x17D912, GUN_ENEMY_PARAM = 0xFBF800F0;
constexpr uint32_t TURRET_SHOT_PARAM = 0xFE070C00;
constexpr uint32_t FALLING_PIECE_PARAM = 0x0808;
constexpr uint32_t POD_ENEMY = 0x17D66E;
constexpr uint32_t ROM_RELAY_RANK_HP = 0x1849E4;

constexpr uint8_t ATK_ENEMY_GUN = 0x08, ATK_TURRET_SPIN = 0x20, ATK_TURRET = 0x40;
constexpr uint8_t FIRE_PODS = 0x80;  // in the high byte of the body's fire word
constexpr uint16_t TURRET_REST = 50;
constexpr uint16_t TURRET_STEP = 10, TURRET_SPIN_STEP = 4;
constexpr uint8_t TURRET_SPIN = 4;
constexpr uint16_t TURRET_MIN_RANGE = 64;
constexpr uint16_t GROUP_SHOTS = 9, GROUP_PARTS = 3, GROUP_SPARKS = 5;
constexpr int16_t PHASE_NO_GUN = 1, PHASE_FALLS = 3;
constexpr uint8_t MOVED_HIT_FLAGS = 20;
constexpr uint8_t COLOUR_HIT = 6, COLOUR_HIT_AFTER = 8;

int16_t phase(native_ctx_t* c) { return s16at(c, SB_PHASE); }

// The fields a descriptor part starts from: hit points, attack, box and
// offsets, then its animation.
void descriptor_start(native_ctx_t* c, uint32_t obj, uint32_t desc) {
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr32(c, obj + OBJ_HP, 0);
    wr32(c, obj + OBJ_ATTACK, 0);
    wr16(c, obj + SBO_HIT_WORD, 0);
    wr16(c, obj + OBJ_HP, rd16(c, desc + D_HP));
    wr16(c, obj + OBJ_ATTACK, rd16(c, desc + D_ATTACK));
    for (uint32_t k = 0; k < 4; k++) wr16(c, obj + OBJ_BOX_LEFT + 2 * k, rd16(c, desc + D_BOX + 2 * k));
    wr16(c, obj + OBJ_REL_X, rd16(c, desc + D_OFFSET_X));
    wr16(c, obj + OBJ_REL_Y, rd16(c, desc + D_OFFSET_Y));
}

void descriptor_finish(native_ctx_t* c, uint32_t obj, uint32_t desc, uint32_t next) {
    wr16(c, obj + TURRET_COUNT, 0);
    wr32(c, obj + SPAWNED, 0);
    wr32(c, obj + CLEARED, 0);
    wr16(c, obj + SBO_HIT_WORD, rd16(c, desc + D_HIT_WORD));
    wr16(c, obj + WORD34, rd16(c, desc + D_WORD34));
    Obj_SetState(c, obj, next);
}

int start_descriptor_part(native_ctx_t* c, uint32_t obj, uint32_t next) {
    const uint32_t desc = rd32(c, obj + OBJ_PARAM);
    descriptor_start(c, obj, desc);
    const uint32_t list = rd32(c, desc + D_ANIM);
    const uint16_t type = rd16(c, list);
    wr16(c, obj + OBJ_ANIM_TYPE, type);
    wr32(c, obj + OBJ_ANIM_LIST, list + 2);
    if (type == ANIM_DIRECTIONS16) {
        wr16(c, obj + OBJ_ANIM_TIMER, 1);
        const uint32_t sector = uint8_t(rd8(c, obj + OBJ_ANGLE) + 8) / 16;
        wr32(c, obj + OBJ_FRAME, rd32(c, list + 2 + 4 * sector));
    } else if (Obj_AnimInit(c, obj, type) < 0) {
        return -1;
    }
    Obj_18495E(c, obj);
    descriptor_finish(c, obj, desc, next);
    return 0;
}

// Anchor and sprite on the body, with its zoom and depth.
void ride_on_parent(native_ctx_t* c, uint32_t obj) {
    ScriptBoss_FollowParent(c, obj);
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_ZOOM, rd16(c, parent + OBJ_ZOOM));
    wr32(c, obj + DEPTH, rd32(c, parent + DEPTH));
}

// ---- behaviours ---------------------------------------------------------------------------

int enemy_gun(native_ctx_t* c, uint32_t obj) {
    if (phase(c) == PHASE_NO_GUN || rd16(c, obj + AWAY) != 0) return 0;
    if (s16at(c, obj + OBJ_ANIM_TIMER) < 0 && ScriptBoss_StartAnim(c, obj, GUN_ANIM) < 0) return -1;
    if (!(rd8(c, SB_ATTACK_BITS) & ATK_ENEMY_GUN) || rd32(c, obj + OBJ_FRAME) != TWO_FORM_PARTS_GUN_OPEN_FRAME) return 0;
    const int fire = ScriptBoss_RankFire(c, 372, 5, 6, RankProduct::whole);
    if (fire < 0) return -1;
    if (fire) Obj_Spawn(c, obj, GUN_ENEMY, GROUP_SHOTS, 2, GUN_ENEMY_PARAM);
    return 0;
}

// From the part's anchor to the aim point of the target player's ship.
struct Aim {
    int16_t dx, dy;
};
Aim aim_at(native_ctx_t* c, uint32_t obj, uint32_t target) {
    return {int16_t(rd16(c, target + OBJ_X) + 24 - rd16(c, obj + OBJ_WORLD_X)),
            int16_t(rd16(c, target + OBJ_Y) + 16 - rd16(c, obj + OBJ_WORLD_Y))};
}

void turret_fire(native_ctx_t* c, uint32_t obj, uint16_t k) {
    const uint16_t g = uint16_t(uint16_t(k * uint16_t(384 - rd16(c, RAM_RANK_WORD))) >> 8);
    if (g != 0 && rd16(c, RAM_GAME_FRAME) % g != 0) return;
    const Aim v = aim_at(c, obj, rd32(c, obj + OBJ_TARGET));
    if (uint16_t(Obj_DistScaled(c, v.dx, v.dy, nullptr)) <= TURRET_MIN_RANGE) return;
    const uint8_t a = rd8(c, obj + OBJ_ANGLE);
    const uint32_t x = (uint8_t(a - 1) & 0x80) ? 256u - a : a;
    Obj_Spawn(c, obj, STATE_LAUNCH, GROUP_SHOTS, 2, TURRET_SHOT_PARAM | ((8u - x) & 0xF0));
}

void turret(native_ctx_t* c, uint32_t obj) {
    const uint8_t attack = rd8(c, SB_ATTACK_BITS);
    if ((attack & ATK_TURRET) && rd16(c, obj + AWAY) == 0) {
        uint16_t k = TURRET_STEP;
        if (attack & ATK_TURRET_SPIN) {
            wr8(c, obj + OBJ_ANGLE, uint8_t(rd8(c, obj + OBJ_ANGLE) + TURRET_SPIN));
            k = TURRET_SPIN_STEP;
        }
        if (!Timer_WentNegative(c, obj + TURRET_COUNT)) {
            turret_fire(c, obj, k);
            return;
        }
    }
    // At rest: a pause before the next volley, turning toward the target.
    wr8(c, SB_ATTACK_BITS, rd8(c, SB_ATTACK_BITS) & ~ATK_TURRET);
    wr16(c, obj + TURRET_COUNT, TURRET_REST);
    const uint32_t target = rd32(c, RAM_TARGET_PLAYER);
    wr32(c, obj + OBJ_TARGET, target);
    if (int32_t(target) <= 0) return;
    const Aim v = aim_at(c, obj, target);
    const uint8_t want = uint8_t(Obj_AtanByte(c, v.dx, v.dy));
    const uint8_t now = rd8(c, obj + OBJ_ANGLE);
    if (want == now) return;
    add_word(c, obj + OBJ_ANGLE, (uint8_t(want - now) & 0x80) ? -256 : 256);
}

void falls_off(native_ctx_t* c, uint32_t obj) {
    if (phase(c) == PHASE_FALLS && rd32(c, obj + SPAWNED) == 0)
        wr32(c, obj + SPAWNED, Obj_Spawn(c, obj, STATE_SMOKE_EMITTER, GROUP_PARTS, 2, FALLING_PIECE_PARAM));
    if ((rd8(c, SB_CTL_BITS) & SB_CTL_EVENT) || phase(c) > PHASE_FALLS) wr32(c, obj + OBJ_HP, 0);
}

void moves(native_ctx_t* c, uint32_t obj, uint32_t desc) {
    if (!(rd8(c, SB_CTL_BITS) & SB_CTL_EVENT)) return;
    wr16(c, obj + OBJ_REL_X, rd16(c, desc + D_ALT_OFFSET));
    wr16(c, obj + OBJ_REL_Y, rd16(c, desc + D_ALT_OFFSET + 2));
    wr8(c, obj + OBJ_COLL_FLAGS, MOVED_HIT_FLAGS);
}

int behave(native_ctx_t* c, uint32_t obj, uint32_t desc) {
    switch (rd32(c, desc + D_BEHAVIOUR)) {
    case B_NONE: return 0;
    case TWO_FORM_PARTS_B_ENEMY_GUN: return enemy_gun(c, obj);
    case B_TURRET: turret(c, obj); return 0;
    case TWO_FORM_PARTS_B_FALLS_OFF: falls_off(c, obj); return 0;
    case B_MOVES: moves(c, obj, desc); return 0;
    default: return -1;
    }
}

// A part flashes 6 then 8 on a hit, else shows the body's colour.
void part_colour(native_ctx_t* c, uint32_t obj) {
    const uint8_t colour = rd8(c, obj + OBJ_COLOUR) == COLOUR_HIT ? COLOUR_HIT_AFTER
                           : rd8(c, obj + OBJ_HIT_BY) != 0       ? COLOUR_HIT
                                                                 : rd8(c, SB_BODY_COLOUR);
    wr8(c, obj + OBJ_COLOUR, colour);
    wr8(c, obj + OBJ_HIT_BY, 0);
}

void register_unless_scripted(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, SB_CTL_BITS) & SB_CTL_SCRIPTED) return;
    Coll_AddTarget(c, obj);
    Coll_AddHazard(c, obj);
}

uint32_t pod_record(native_ctx_t* c, uint32_t obj) { return TWO_FORM_PARTS_ROM_PODS + 12 * uint32_t(rd8(c, obj + WORD34)); }

}  // namespace

int Obj_18657E_Tick(native_ctx_t* c, uint32_t obj) { return start_descriptor_part(c, obj, TWO_FORM_PARTS_STATE_DESCRIBED); }
int Obj_186782_Tick(native_ctx_t* c, uint32_t obj) { return start_descriptor_part(c, obj, TWO_FORM_PARTS_STATE_RELAY); }

// A relay part with a timed list and hit points raised by its own rank table,
// showing the frame the body chose for it.
int Obj_18675E_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t desc = rd32(c, obj + OBJ_PARAM);
    descriptor_start(c, obj, desc);
    const uint32_t list = rd32(c, desc + D_ANIM);
    const uint16_t type = rd16(c, list);
    if (type != 0) return -1;
    wr16(c, obj + OBJ_ANIM_TYPE, type);
    wr32(c, obj + OBJ_ANIM_LIST, list + 2);
    Obj_179550_Tick(c, obj);
    const uint16_t hp = rd16(c, obj + OBJ_HP);
    const uint8_t bonus = rd8(c, ROM_RELAY_RANK_HP + (rd8(c, RAM_RANK_WORD) & 15));
    wr16(c, obj + OBJ_HP, uint16_t(hp + (hp / 100) * bonus));
    descriptor_finish(c, obj, desc, TWO_FORM_PARTS_STATE_RELAY);
    wr32(c, obj + OBJ_FRAME, rd32(c, SB_TF_PART_FRAME));
    return 0;
}

int Obj_1865A0_Tick(native_ctx_t* c, uint32_t obj) {
    if (phase(c) == SB_PHASE_END) {
        Obj_Free(c, obj);
        return 0;
    }
    // A part out of hit points is destroyed by the 68k routine.
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) return -1;
    if (behave(c, obj, rd32(c, obj + OBJ_PARAM)) < 0) return -1;
    ride_on_parent(c, obj);
    part_colour(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    Obj_BossMapScreenPos(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    register_unless_scripted(c, obj);
    Obj_SetState(c, obj, TWO_FORM_PARTS_STATE_DESCRIBED);
    return 0;
}

// Its list runs at twice the rate its frame counts give.
int Obj_1867A4_Tick(native_ctx_t* c, uint32_t obj) {
    ScriptBoss_RelayHit(c, obj);
    if (phase(c) == SB_PHASE_END) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint16_t type = rd16(c, obj + OBJ_ANIM_TYPE);
    if (Obj_AnimTick(c, obj, type) < 0) return -1;
    ride_on_parent(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    Obj_BossMapScreenPos(c, obj);
    // This part tests the point on the screen, not the anchor-relative marker
    // of the other parts: a hit left of the screen's edge shows no spark.
    int16_t x, y;
    if (rd8(c, obj + OBJ_HIT_BY) != 0 && ScriptBoss_HitPoint(c, obj, &x, &y) && x >= 0)
        Obj_Spawn(c, obj, STATE_FLASH_PIECE, GROUP_SPARKS, 2, ScriptBoss_FromAnchor(c, obj, x, y));
    wr8(c, obj + OBJ_COLOUR, rd8(c, SB_BODY_COLOUR));
    wr8(c, obj + OBJ_HIT_BY, 0);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (rd8(c, SB_CTL_BITS) & SB_CTL_SCRIPTED) return 0;
    Coll_AddTarget(c, obj);
    Coll_AddHazard(c, obj);
    Obj_SetState(c, obj, TWO_FORM_PARTS_STATE_RELAY);
    return 0;
}

int Obj_186064_Tick(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + WORD34, uint8_t(rd32(c, obj + OBJ_PARAM)));
    const uint32_t rec = TWO_FORM_PARTS_ROM_PODS + 12 * (rd32(c, obj + OBJ_PARAM) & 0xFFFF);
    if (ScriptBoss_StartAnim(c, obj, rd32(c, rec)) < 0) return -1;
    wr16(c, obj + OBJ_REL_X, rd16(c, rec + 4));
    wr16(c, obj + OBJ_REL_Y, rd16(c, rec + 6));
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    Obj_SetState(c, obj, TWO_FORM_PARTS_STATE_POD);
    return 0;
}

int Obj_1860AA_Tick(native_ctx_t* c, uint32_t obj) {
    if (phase(c) == SB_PHASE_END) {
        Obj_Free(c, obj);
        return 0;
    }
    ScriptBoss_FollowParent(c, obj);
    wr8(c, obj + OBJ_COLOUR, rd8(c, SB_BODY_COLOUR));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (rd8(c, SB_TF_FIRE_WORD) & FIRE_PODS) {
        const uint32_t rec = pod_record(c, obj);
        if (ScriptBoss_StartAnim(c, obj, rd32(c, rec)) < 0) return -1;
        Obj_Spawn(c, obj, POD_ENEMY, GROUP_SHOTS, 2, rd32(c, rec + 8));
    }
    Obj_SetState(c, obj, TWO_FORM_PARTS_STATE_POD);
    return 0;
}

TQ_WRAP_OBJ(18657E, Obj_18657E_Tick)
TQ_WRAP_OBJ(1865A0, Obj_1865A0_Tick)
TQ_WRAP_OBJ(186782, Obj_186782_Tick)
TQ_WRAP_OBJ(18675E, Obj_18675E_Tick)
TQ_WRAP_OBJ(1867A4, Obj_1867A4_Tick)
TQ_WRAP_OBJ(186064, Obj_186064_Tick)
TQ_WRAP_OBJ(1860AA, Obj_1860AA_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(18657E), TQ_ROW_OBJ(1865A0), TQ_ROW_OBJ(186782), TQ_ROW_OBJ(18675E),
    TQ_ROW_OBJ(1867A4), TQ_ROW_OBJ(186064), TQ_ROW_OBJ(1860AA),
};

}  // namespace

const tq_native_group_t tq_rows_obj_186064 = {"obj_186064", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

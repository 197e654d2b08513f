// The body that many of the script-driven zone enemies share: it flies the
// list script, leaves when out of the play field, animates, runs the small
// kind step named by +12, hurts the ship on contact and draws; the bomb
// vortex takes it over when it is on screen. Its deaths explode the enemy,
// or shrink an immune one away.
#include "game/bosses/scripted/fn_17BEC8.h"

#include <array>

#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_17BEC8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_17C662(native_ctx_t* ctx, native_regs_t* regs);
int Fn_17C700(native_ctx_t* ctx, native_regs_t* regs);

namespace {

// Fields of the body's objects.
constexpr uint32_t COMPANION = 88;  // u32 companion object, or an animation list
constexpr uint32_t KIND_COUNT = 100;  // u16

// Death routines named by +102, beside the shared ones.
enum : uint32_t {
    DEATH_EXPLODE_LIST = 0x17C73E,
    DEATH_VANISH = 0x17C78E,
    DEATH_WITH_COMPANION = 0x183002,
};

constexpr int16_t WIDE_BOX = 8;
constexpr uint8_t ZOOM_GONE = 240;
constexpr int16_t SCREEN_CX = 160, SCREEN_CY = 116;

// Kind steps.
enum : uint32_t {
    KIND_GROW_X = 0x180D96,
    KIND_GROW = 0x180FDC,
    KIND_FLICKER = 0x1828E6,
    KIND_LURK = 0x182DD4,
    KIND_LURK_ATTACK = 0x182E56,
    KIND_HAND_OVER = 0x182EB2,
    KIND_WAIT_PLAYER = 0x182F08,
    KIND_AIM = 0x182FB4,
    KIND_ATTACK_ANIM = 0x182FC8,
    KIND_IDLE = 0x183000,
    KIND_ZOOM_SHIFT = 0x18363C,
    KIND_FUSE = 0x1838E8,
};

constexpr uint32_t FLICKER_LIST = 0x182956, FLICKER_LIST_THIRD = 0x1829B8;
constexpr uint32_t LURK_LIST = 0x183050, LURK_LIST_FLIPPED = 0x183088;
constexpr uint32_t LURK_ATTACK_SCRIPT = 0x1831E2, HAND_OVER_SCRIPT = 0x1831F6;
constexpr uint32_t SCRIPT_ABOVE = 0x18320A, SCRIPT_BELOW = 0x183228;
constexpr uint32_t LIST_ABOVE = 0x1830C0, LIST_BELOW = 0x183120;
constexpr uint32_t LIST_ABOVE_FLIPPED = 0x183184, LIST_BELOW_FLIPPED = 0x1831AC;
constexpr uint8_t LURK_FRAMES = 20, ATTACK_FRAMES = 3, AIM_FRAMES = 10;
constexpr uint32_t GROWN_BOX = 0x00080018;  // 8..24


uint16_t frame_height(native_ctx_t* c, uint32_t obj) { return rd16(c, rd32(c, obj + OBJ_FRAME)); }
uint16_t frame_width(native_ctx_t* c, uint32_t obj) { return rd16(c, rd32(c, obj + OBJ_FRAME) + 2); }

// The sprite at the anchor words.
void at_anchor(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
}

// How far a zoom byte moves the corner of `size` tiles inward.
uint32_t zoom_shift(uint16_t size, uint8_t zoom) { return (uint32_t(uint16_t(size << 4)) * zoom) >> 9; }

void follow_parent(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(rd16(c, parent + OBJ_WORLD_X) + rd16(c, obj + OBJ_REL_X)));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, parent + OBJ_WORLD_Y) + rd16(c, obj + OBJ_REL_Y)));
}

// 0x182FC8: the attack animation held in +88, then idle.
int attack_anim(native_ctx_t* c, uint32_t obj) {
    if (ScriptBoss_StartAnim(c, obj, rd32(c, obj + COMPANION)) < 0) return -1;
    sprite_centre(c, obj);
    wr32(c, obj + KIND_STEP, KIND_IDLE);
    return 0;
}

// The lurker has waited on its parent: it hands its state to its companion,
// which goes on from here, and frees itself on its next frame.
void hand_over(native_ctx_t* c, uint32_t obj) {
    ScriptBoss_BeginScript(c, obj, HAND_OVER_SCRIPT);
    wr32(c, obj + SE_DEATH_ROUTINE, DEATH_SHRINK);
    wr32(c, obj + KIND_STEP, KIND_WAIT_PLAYER);
    const uint32_t companion = rd32(c, obj + COMPANION);
    Obj_SetState(c, companion, rd32(c, obj + OBJ_HANDLER));
    wr32(c, companion + KIND_STEP, KIND_WAIT_PLAYER);
    for (uint32_t off = 16; off <= 104; off += 4) wr32(c, companion + off, rd32(c, obj + off));
    wr32(c, obj + SE_DEATH_ROUTINE, DEATH_VANISH);
    wr32(c, obj + OBJ_HP, 0);
}

// Waits until the target player is within reach across, then picks the
// attack from above or from below.
void wait_player(native_ctx_t* c, uint32_t obj) {
    const uint32_t p = rd32(c, RAM_TARGET_PLAYER);
    if (int32_t(p) <= 0) return;
    const uint32_t rank = rd8(c, ROM_RANK_SPEED_BONUS + ((rd16(c, RAM_RANK_WORD) >> 4) & 15));
    const int16_t reach = int16_t(32 + (((rank * 20971) >> 16) & 0x7F));
    const int16_t dx = int16_t(rd16(c, p + OBJ_X) - rd16(c, obj + OBJ_WORLD_X) + 24);
    if (reach < abs16(dx)) return;
    const bool above = s16at(c, obj + OBJ_WORLD_Y) >= int16_t(rd16(c, p + OBJ_Y) + 16);
    ScriptBoss_BeginScript(c, obj, above ? SCRIPT_ABOVE : SCRIPT_BELOW);
    const bool flipped = rd8(c, obj + OBJ_FLIP) & 1;
    wr32(c, obj + COMPANION, flipped ? (above ? LIST_ABOVE_FLIPPED : LIST_BELOW_FLIPPED) : (above ? LIST_ABOVE : LIST_BELOW));
    wr32(c, obj + KIND_STEP, KIND_AIM);
    wr8(c, obj + KIND_TIMER, AIM_FRAMES);
}

// The kind step named by +12: 0, or -1 for one not built in (or an
// animation start that declines).
int kind_step(native_ctx_t* c, uint32_t obj, ScriptSounds* sounds) {
    switch (rd32(c, obj + KIND_STEP)) {
    case KIND_GROW_X: {
        const uint8_t zx = rd8(c, obj + OBJ_ZOOM + 1);
        if (zx == 0) return 0;
        const uint8_t z = uint8_t(zx - 16);
        wr8(c, obj + OBJ_ZOOM + 1, z);
        add_word(c, obj + OBJ_X, zoom_shift(frame_width(c, obj), z));
        return 0;
    }
    case KIND_GROW: {
        if (rd8(c, obj + OBJ_ZOOM) == 0) {
            wr32(c, obj + OBJ_BOX_LEFT, GROWN_BOX);
            wr32(c, obj + OBJ_BOX_TOP, GROWN_BOX);
            wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~0x01);
            return 0;
        }
        const uint8_t zx = uint8_t(rd8(c, obj + OBJ_ZOOM + 1) - 8);
        wr8(c, obj + OBJ_ZOOM + 1, zx);
        wr8(c, obj + OBJ_ZOOM, uint8_t(rd8(c, obj + OBJ_ZOOM) - 8));
        // Both axes move by the height and the x zoom.
        const uint32_t shift = zoom_shift(frame_height(c, obj), zx);
        add_word(c, obj + OBJ_X, shift);
        add_word(c, obj + OBJ_Y, shift);
        return 0;
    }
    case KIND_FLICKER: {
        const uint16_t n = uint16_t(rd16(c, obj + KIND_COUNT) + 1);
        wr16(c, obj + KIND_COUNT, n);
        return ScriptBoss_StartAnim(c, obj, n % 3 == 0 ? FLICKER_LIST_THIRD : FLICKER_LIST);
    }
    case KIND_LURK:
        follow_parent(c, obj);
        if (!Timer8_Expired(c, obj + KIND_TIMER)) return 0;
        at_anchor(c, obj);
        if (ScriptBoss_StartAnim(c, obj, (rd8(c, obj + OBJ_FLIP) & 1) ? LURK_LIST_FLIPPED : LURK_LIST) < 0) return -1;
        sprite_centre(c, obj);
        wr32(c, obj + KIND_STEP, KIND_LURK_ATTACK);
        wr8(c, obj + KIND_TIMER, LURK_FRAMES);
        return 0;
    case KIND_LURK_ATTACK:
        follow_parent(c, obj);
        if (!Timer8_Expired(c, obj + KIND_TIMER)) return 0;
        ScriptBoss_BeginScript(c, obj, LURK_ATTACK_SCRIPT);
        wr32(c, obj + KIND_STEP, KIND_HAND_OVER);
        wr8(c, obj + KIND_TIMER, ATTACK_FRAMES);
        sounds->cmds.push_back({SOUND_LAUNCH, false});
        return 0;
    case KIND_HAND_OVER:
        if (Timer8_Expired(c, obj + KIND_TIMER)) hand_over(c, obj);
        return 0;
    case KIND_WAIT_PLAYER: wait_player(c, obj); return 0;
    case KIND_AIM:
        if (!Timer8_Expired(c, obj + KIND_TIMER)) return 0;
        at_anchor(c, obj);
        return attack_anim(c, obj);
    case KIND_ATTACK_ANIM: return attack_anim(c, obj);
    case KIND_IDLE: return 0;
    case KIND_ZOOM_SHIFT: {
        const uint32_t shift = zoom_shift(frame_height(c, obj), rd8(c, obj + OBJ_ZOOM + 1));
        add_word(c, obj + OBJ_X, shift);
        add_word(c, obj + OBJ_Y, shift);
        return 0;
    }
    case KIND_FUSE: {
        const int16_t n = int16_t(rd16(c, obj + KIND_TIMER) - 1);
        wr16(c, obj + KIND_TIMER, uint16_t(n));
        if (n <= 0) wr32(c, obj + OBJ_HP, 0);
        return 0;
    }
    default: return -1;
    }
}

// 0x17C614: the explosion animates along the script to its end. `sounds`
// holds what is due before the script's own commands.
int animate_to_end(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (script_walk_quiet(c, obj, 10, sounds) < 0) return -1;
    at_anchor(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    if (s16at(c, obj + OBJ_ANIM_TIMER) < 0) {
        Obj_Free(c, obj);
    } else {
        if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
        Obj_SetState(c, obj, STATE_EXPLODING);
    }
    script_play_sounds(c, *sounds);
    return 0;
}

// The explosion tail of the deaths that have started their animation.
int explode(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    wr8(c, obj + OBJ_COLOUR, 0);
    ScriptSounds sounds;
    sounds.cmds.push_back({SOUND_DESTROYED, false});
    return animate_to_end(c, r, obj, &sounds);
}

int death(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    switch (rd32(c, obj + SE_DEATH_ROUTINE)) {
    case DEATH_EXPLODE:
        ScriptEnemy_PayScore(c, obj);
        if (Obj_AnimList179B06(c, obj) < 0) return -1;
        return explode(c, r, obj);
    case DEATH_EXPLODE_LIST:
        ScriptEnemy_PayScore(c, obj);
        if (ScriptBoss_StartAnim(c, obj, ROM_BLAST_WRECK) < 0) return -1;
        return explode(c, r, obj);
    case DEATH_VANISH: Obj_Free(c, obj); return 0;
    case DEATH_WITH_COMPANION:
        Obj_Free(c, rd32(c, obj + COMPANION));
        return Obj_17C59A_Regs(c, r, obj);
    case DEATH_SHRINK: return Obj_17C59A_Regs(c, r, obj);
    default: return -1;
    }
}

// The bomb vortex takes the object; the registers are those of the pull:
// its distance test when the object is already inside the radius, else its draw.
int vortex(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const uint16_t height = rd16(c, frame), width = rd16(c, frame + 2);
    const auto corner = [](uint16_t size, uint8_t zoom) {
        return int16_t(int16_t(uint16_t(int32_t(size) * (int32_t(zoom) - 256))) >> 5);
    };
    const int16_t u = int16_t(s16at(c, obj + OBJ_X) - corner(width, rd8(c, obj + OBJ_ZOOM + 1)) - SCREEN_CX);
    const int16_t t = int16_t(s16at(c, obj + OBJ_Y) - corner(height, rd8(c, obj + OBJ_ZOOM)) - SCREEN_CY);
    const uint32_t root = Obj_DistRoot(c, u, t);
    const uint32_t swapped = root << 16 | root >> 16;
    const int16_t d = int16_t(4 * swapped);
    const int16_t radius = s16at(c, RAM_VORTEX_RADIUS);
    if (Obj_ExplodeTick(c, obj) < 0) return -1;
    if (d < radius) {
        r->d[0] = (swapped & 0xFFFF0000u) | uint16_t(d - radius);
        tq_set_low_word(&r->d[1], uint16_t(t));
        r->a[1] = frame + 4;
    } else {
        Obj_DrawSpriteResults(c, r, obj);
    }
    return 0;
}

// 0x17C700's step with the registers of 0x17C662.
int zoom_out(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint8_t a = rd8(c, obj + OBJ_ZOOM + 1), b = rd8(c, obj + OBJ_ZOOM);
    const int k = Obj_17C700_Tick(c, obj);
    if (k < 0) return -1;
    if (k == 0) tq_set_low_word(&r->d[0], a < ZOOM_GONE ? b : a);
    else Obj_DrawSpriteResults(c, r, obj);
    return 0;
}

}  // namespace

int Obj_17C59A_Regs(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (rd8(c, obj + OBJ_COLL_FLAGS) & 0x02) {
        // Immune: it shrinks away, drawn smaller each frame from here on.
        const int k = Obj_17C700_Tick(c, obj);
        if (k < 0) return -1;
        if (k == 1) Obj_DrawSpriteResults(c, r, obj);
        return 0;
    }
    ScriptEnemy_PayScore(c, obj);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    const int16_t box = int16_t(rd16(c, obj + OBJ_BOX_RIGHT) - rd16(c, obj + OBJ_BOX_LEFT));
    if (ScriptBoss_StartAnim(c, obj, box > WIDE_BOX ? ROM_BLAST_LARGE : ROM_BLAST_SMALL) < 0) return -1;
    ScriptSounds sounds;
    return animate_to_end(c, r, obj, &sounds);
}

int Fn_17BEC8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (ScriptEnemy_Destroyed(c, obj)) return death(c, r, obj);

    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    const int16_t x = s16at(c, obj + OBJ_WORLD_X), y = s16at(c, obj + OBJ_WORLD_Y);
    const bool x_in = ScriptEnemy_WithinX(c, x, EnemyBounds::set1, BoundsEdge::inside);
    if (!x_in || !ScriptEnemy_WithinY(c, y, EnemyBounds::set1, BoundsEdge::inside)) {
        tq_set_low_word(&r->d[0], uint16_t(x_in ? y : x));
        Obj_Free(c, obj);
        script_play_sounds(c, sounds);
        return 0;
    }
    at_anchor(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    if (kind_step(c, obj, &sounds) < 0) return -1;
    ScriptEnemy_AppendUnguarded(c, COLL_HAZARD_END, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (!Obj_InVortex(c, obj)) {
        Obj_SetState(c, obj, STATE_KIND_BODY);
    } else if (vortex(c, r, obj) < 0) {
        return -1;
    }
    script_play_sounds(c, sounds);
    return 0;
}

int Fn_17C662(native_ctx_t* c, native_regs_t* r) { return zoom_out(c, r); }
int Fn_17C700(native_ctx_t* c, native_regs_t* r) { return zoom_out(c, r); }

TQ_WRAP_FN(17BEC8)
TQ_WRAP_FN(17C662)
TQ_WRAP_FN(17C700)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(17BEC8), TQ_ROW_FN(17C662), TQ_ROW_FN(17C700)};

}  // namespace

const tq_native_group_t tq_rows_fn_17BEC8 = {"fn_17BEC8", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

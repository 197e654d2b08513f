// The routines beside the enemy shots, in the order they stand below: the
// aim at the targeted player (0x0CC33A), the rank-scaled period test
// (0x0CC2BC), the fire permissions (0x0CC1E0, 0x0CC24A, 0x0CC306), the
// standard enemy bullet (0x102FE6), the aim-and-fire step (0x0D5E56), the tilt
// step (0x0D5B70), the wave spawner (0x11BC6E), the part animation switch
// (0x18BF46), the shrinking exit (0x17C700) and a free state (0x0D609A). They
// lie far apart in the 68k program; the enemies and bosses reach them through
// the table or call them directly, so they live below every folder that uses
// them.
#include <array>

#include "game/objects/enemy_bullet.h"

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t NO_TARGET_AIM = 128;
constexpr uint8_t BLINK_COLOUR = 0x42;
constexpr uint8_t BLINK_PERIOD = 4;
constexpr uint16_t NEAR = 80;  // pixels between box centres on each axis
constexpr uint8_t SHRINK_END_ZOOM = 240;
constexpr uint8_t SHRINK_STEP = 16;

// Part records of the animation switch, from the record +4 of the part's parameter.
constexpr uint32_t PART_TRIGGER_FRAME = 30, PART_LIST_A = 34, PART_LIST_B = 38;

int16_t box_centre_x(native_ctx_t* c, uint32_t rec) {
    return int16_t(rd16(c, rec + OBJ_X) + (s16(rd16(c, rec + OBJ_BOX_LEFT) + rd16(c, rec + OBJ_BOX_RIGHT)) >> 1));
}
int16_t box_centre_y(native_ctx_t* c, uint32_t rec) {
    return int16_t(rd16(c, rec + OBJ_Y) + (s16(rd16(c, rec + OBJ_BOX_TOP) + rd16(c, rec + OBJ_BOX_BOTTOM)) >> 1));
}

// Centre offset on one axis: the pixel difference plus half the difference of the box sums.
uint16_t centre_offset(native_ctx_t* c, uint32_t a, uint32_t b, uint32_t pos, uint32_t lo, uint32_t hi) {
    const int16_t boxes = s16(rd16(c, a + lo) + rd16(c, a + hi) - rd16(c, b + lo) - rd16(c, b + hi));
    return uint16_t(rd16(c, a + pos) - rd16(c, b + pos) + (boxes >> 1));
}

uint16_t rank_fire_word(native_ctx_t* c) { return rd16(c, ROM_FIRE_CHANCE + 2 * (rd8(c, RAM_RANK_BYTE) >> 3)); }

}  // namespace

uint32_t Aim_0CC33A(native_ctx_t* c, uint32_t obj, int16_t dx, int16_t dy, uint32_t* out) {
    const uint32_t target = rd32(c, RAM_TARGET_PLAYER);
    if (target == 0) {
        *out = 0xFFFFFFFF;
        return NO_TARGET_AIM;
    }
    *out = target;
    const int16_t vx = int16_t(box_centre_x(c, target) - (rd16(c, obj + OBJ_X) + dx));
    const int16_t vy = int16_t(box_centre_y(c, target) - (rd16(c, obj + OBJ_Y) + dy));
    return Obj_Atan2(c, vx, vy);
}

uint32_t Rand_0CC2BC(native_ctx_t* c, uint16_t a) {
    const uint16_t headroom = uint16_t(384 - rd16(c, RAM_RANK_WORD));
    uint16_t period = uint16_t((uint32_t(a) * headroom) >> 8);
    if (period == 0) period = 1;
    const uint16_t frame = rd16(c, RAM_GAME_FRAME);
    return uint32_t(frame / period) << 16 | frame % period;
}

uint32_t Enemy_0CC1E0(native_ctx_t* c, uint32_t obj) {
    const int16_t n = s16at(c, RAM_PLAYERS_IN_PLAY_COUNT);
    for (int32_t i = 0; i < n; i++) {
        const uint32_t p = rd32(c, RAM_PLAYERS_IN_PLAY + 4 * uint32_t(i));
        const uint16_t dx = centre_offset(c, obj, p, OBJ_X, OBJ_BOX_LEFT, OBJ_BOX_RIGHT);
        const uint16_t dy = centre_offset(c, obj, p, OBJ_Y, OBJ_BOX_TOP, OBJ_BOX_BOTTOM);
        if (uint16_t(dx + NEAR) <= 2 * NEAR && uint16_t(dy + NEAR) <= 2 * NEAR) return 1;
    }
    return 0;
}

uint32_t Enemy_0CC24A(native_ctx_t* c, uint32_t obj) {
    const int16_t cx = box_centre_x(c, obj), cy = box_centre_y(c, obj);
    const auto bound = [&](uint32_t i) { return s16at(c, ROM_FIRE_WINDOW + 2 * i); };
    return !(cx >= bound(0) && cx <= bound(1) && cy >= bound(2) && cy <= bound(3));
}

uint32_t Enemy_0CC306(native_ctx_t* c, int16_t a, int16_t b) {
    const int16_t threshold = int16_t(s16(uint32_t(a + b)) >> 1);
    return s16(rank_fire_word(c)) >= threshold;
}

int Obj_EnemyBullet_Tick(native_ctx_t* c, uint32_t obj) {
    // The interpreter runs the frames in which the vortex holds the bullet.
    if (Obj_InVortex(c, obj)) return -1;
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0 || (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_CLEAR_ALL)) {
        Obj_Spawn(c, obj, IMPACT_SMALL, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    // The vertical scroll is taken out of the flight, the horizontal is not.
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + rd32(c, obj + BULLET_VEL_X));
    wr32(c, obj + OBJ_POS_Y,
         rd32(c, obj + OBJ_POS_Y) + rd32(c, obj + BULLET_VEL_Y) - rd32(c, RAM_SCROLL_VEL + 4));
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    const uint16_t tx = uint16_t(rd16(c, obj + OBJ_X) + rd16(c, obj + BULLET_TEST_DX));
    const uint16_t ty = uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, obj + BULLET_TEST_DY));
    if (Terrain_TestPoint(c, tx, ty)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    wr8(c, obj + OBJ_COLOUR, 0);
    if (Timer8_ReachedZero(c, obj + BULLET_BLINK)) {
        wr8(c, obj + BULLET_BLINK, BLINK_PERIOD);
        wr8(c, obj + OBJ_COLOUR, BLINK_COLOUR);
    }
    Coll_AddHazard(c, obj);
    return Obj_DrawSprite(c, obj);
}

int Obj_0D5E56_AI(native_ctx_t* c, uint32_t obj) {
    // Held while a player is close, outside the window, or at a rank whose word is negative.
    if (Enemy_0CC1E0(c, obj)) return 0;
    if (Enemy_0CC24A(c, obj)) return 0;
    if (s16(rank_fire_word(c)) < 0) return 0;
    uint32_t target = 0;
    const uint32_t a = Aim_0CC33A(c, obj, 16, 16, &target);
    // One pixel right and one below the parent, at heading byte a.
    Obj_Spawn(c, obj, SHOT_STATE_AT_PARENT, SHOT_GROUP_FIRST, GROUP_PAIR, 0x01010000 | (a & 0xFF) << 8);
    return 0;
}

void Obj_0D5B70_Step(native_ctx_t* c, uint32_t obj) {
    uint32_t v = rd32(c, obj + OBJ_POS_X) - uint32_t(int32_t(rd32(c, obj + TILT_DRIVE)) >> 2);
    // A sixteenth of the way back toward 1.5 each call.
    v -= uint32_t(int32_t(v - 0x18000) >> 4);
    const int16_t i = s16(v >> 16);
    uint32_t index = uint32_t(i);
    if (i < 0) {
        v &= 0xFFFF;
        index = 0;
    } else if (i >= 4) {
        v = (v & 0xFFFF) | 0x30000;
        index = 3;
    }
    wr32(c, obj + OBJ_POS_X, v);
    wr32(c, obj + OBJ_FRAME, rd32(c, ROM_TILT_FRAMES + 4 * index));
}

uint32_t Obj_11BC6E_SpawnWave(native_ctx_t* c, uint32_t obj) {
    const uint32_t period_test = Rand_0CC2BC(c, 250);
    if ((period_test & 0xFFFF) != 0) return period_test;
    uint32_t d0 = period_test;
    const int16_t n = s16at(c, RAM_PLAYERS_IN_PLAY_COUNT);
    for (int32_t i = 0; i < n; i++) {
        const uint32_t p = rd32(c, RAM_PLAYERS_IN_PLAY + 4 * uint32_t(i));
        d0 = Obj_Spawn(c, obj, OBJ_STATE_WAVE_MEMBER, ITEM_GROUP, 1, p);
    }
    return d0;
}

int Obj_18BF46_Step(native_ctx_t* c, uint32_t obj) {
    const uint32_t rec = rd32(c, rd32(c, obj + OBJ_PARAM) + 4);
    const uint16_t pick = rd16(c, SB_MOVE_BITS);
    uint32_t list_ptr = 0;
    if (pick & 0x1000) list_ptr = rd32(c, rec + PART_LIST_A);
    else if (pick & 0x2000) list_ptr = rd32(c, rec + PART_LIST_B);
    else {
        if (s16at(c, obj + OBJ_ANIM_TIMER) < 0) wr16(c, obj + OBJ_ANIM_TIMER, 0);
        return 0;
    }
    // Only a part showing its trigger frame changes list.
    if (rd32(c, rec + PART_TRIGGER_FRAME) != rd32(c, obj + OBJ_FRAME)) return 0;
    const uint32_t list = rd32(c, list_ptr);
    const uint16_t type = rd16(c, list);
    wr16(c, obj + OBJ_ANIM_TYPE, type);
    wr32(c, obj + OBJ_ANIM_LIST, list + 2);
    return Obj_AnimInit(c, obj, type);
}

int Obj_17C700_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + OBJ_ZOOM + 1) >= SHRINK_END_ZOOM || rd8(c, obj + OBJ_ZOOM) >= SHRINK_END_ZOOM) {
        Obj_Free(c, obj);
        return 0;
    }
    // The script's sounds wait until the animation and the draw can no longer decline.
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));

    // Shrinking keeps the sprite centred: a zoom step moves the corner in.
    const uint32_t before = rd32(c, obj + OBJ_FRAME);
    const uint8_t zx = uint8_t(rd8(c, obj + OBJ_ZOOM + 1) + SHRINK_STEP);
    wr8(c, obj + OBJ_ZOOM + 1, zx);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + (uint16_t(rd16(c, before + 2) * 16 * zx) >> 9)));
    const uint8_t zy = uint8_t(rd8(c, obj + OBJ_ZOOM) + SHRINK_STEP);
    wr8(c, obj + OBJ_ZOOM, zy);
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + (uint16_t(rd16(c, before) * 16 * zy) >> 9)));

    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) - 8 * rd16(c, frame + 2)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) - 8 * rd16(c, frame)));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    script_play_sounds(c, sounds);
    Obj_SetState(c, obj, OBJ_STATE_SHRINK_EXIT);
    return 1;
}

int Obj_D609A_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

namespace {

int rts_native_obj_102FE6(native_ctx_t* c, native_regs_t* r) { return tq_wrap_obj(Obj_EnemyBullet_Tick, c, r); }
int rts_ad_0D5E56(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { Obj_0D5E56_AI(c, r->a[0]); });
}
int rts_ad_0D5B70(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { Obj_0D5B70_Step(c, r->a[0]); });
}
int rts_ad_11BC6E(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { r->d[0] = Obj_11BC6E_SpawnWave(c, r->a[0]); });
}
// Declines where the animation start does: its -1 marks a type the native
// controller has no start for, whose 68k start the interpreter must run.
int rts_ad_18BF46(native_ctx_t* c, native_regs_t* r) {
    const uint32_t a7 = r->a[7];
    const int result = Obj_18BF46_Step(c, r->a[0]);
    if (result < 0) return -1;
    r->d[0] = uint32_t(result);
    tq_rts_rule(r, a7);
    return 0;
}

constexpr native_entry_t ROWS[] = {
    tq_row(0x0D5B70, NATIVE_KIND_RTS, rts_ad_0D5B70, "Fn 0x0D5B70 Obj_0D5B70_Step", TQ_MASKS_NONE),
    tq_row(0x0D5E56, NATIVE_KIND_RTS, rts_ad_0D5E56, "Fn 0x0D5E56 Obj_0D5E56_AI", TQ_MASKS_NONE),
    tq_row(0x102FE6, NATIVE_KIND_RTS, rts_native_obj_102FE6, "EnemyBullet 0x102FE6", TQ_MASKS_NONE),
    // The table has always named this row by a shorter name than the routine's;
    // profiles and reports match the text, so it stays.
    tq_row(0x11BC6E, NATIVE_KIND_RTS, rts_ad_11BC6E, "Fn 0x11BC6E Obj_11BC6E_Wave", TQ_MASKS_D0),
    tq_row(0x18BF46, NATIVE_KIND_RTS, rts_ad_18BF46, "Fn 0x18BF46 Obj_18BF46_Step", TQ_MASKS_NONE),
};

}  // namespace

const tq_native_group_t tq_rows_enemy_bullet = {"enemy_bullet", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};

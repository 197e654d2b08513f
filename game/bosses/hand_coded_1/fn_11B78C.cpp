// The homing pod of the hand-coded bosses, in register form: the object in
// A0, and D0, D1 and A1 left as the game's routines leave them, which verify
// runs compare.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/homing_weapons.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t POD_WAKE = 0x11B7DC;  // interpreted; leads to the target state
constexpr uint32_t POD_TARGET = 0x11BA46, POD_GLIDE = 0x11BA5C, POD_OPENING = 0x11BAD6, POD_TURRET = 0x11BB3C;
constexpr uint32_t OPENING_ANIM = 0x11BC28;  // {s16 count, u32 frame}, ended by a negative count
constexpr uint32_t TURRET_ANIM = 0x11BC48;
constexpr uint16_t SHOT_GROUP = SHOT_GROUP_FIRST, SHOT_GROUPS = GROUP_PAIR;
constexpr uint32_t SHOT_ARG = 0x10100000;  // the heading's top four bits go into bits 12-15
constexpr uint32_t OFFSET_X = 80, OFFSET_Y = 82;
constexpr int16_t POD_BASE_OFFSET = -16;
constexpr uint32_t ONE = 0x10000, POD_ATTACK = 0x27100000;  // 1.0 and 10000.0
constexpr uint16_t GLIDE_FRAMES = 30;
constexpr uint16_t WAKE_MASK = 0x1F, WAKE_FRAMES0 = 14;
constexpr int16_t POD_SPEED = 3;
constexpr uint16_t SPREAD_MASK = 0x3F, SPREAD_HALF = 32;
constexpr uint16_t FIRST_SHOT_AGE = 39;  // fires from the 40th turret frame on
constexpr uint16_t FIRE_CHANCE = 38;     // m / 65536 a frame, m scaled by the rank
constexpr uint16_t RANK_TOP = 384;
constexpr uint16_t AIM_ROUNDING = 8;
constexpr int16_t POD_DEBRIS = 2;  // the effect behind 0x0CD44C
constexpr uint32_t SCREEN_CX = 160, SCREEN_CY = 116;  // the vortex centre

void set_box(native_ctx_t* c, uint32_t obj, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(left));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(right));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(top));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(bottom));
}

void move_pixel(native_ctx_t* c, uint32_t obj, int16_t dx, int16_t dy) {
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + uint16_t(dx)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + uint16_t(dy)));
}

// A pod the vortex caught: the scoring player's points and the pull-in. When
// the pull-in drew the pod the registers are that draw's; when the pod lay
// inside the vortex radius they are the pull-in's measure from where it left
// the pod: D0 the root long's low word over F - radius (F the distance in
// quarter pixels), D1's low word the y offset, A1 the frame record + 4.
int caught(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    add_long(c, rd32(c, RAM_SCORING_PLAYER) + coll_rec::SCORE, rd16(c, obj + BOSS_OBJ_SCORE));
    if (Obj_ExplodeTick(c, obj) < 0) return -1;
    if (rd32(c, obj + OBJ_HANDLER) == COLL_STATE_VORTEX) {
        Obj_DrawSpriteResults(c, r, obj);
        return 0;
    }
    const int16_t v = int16_t(rd16(c, obj + OBJ_X) - SCREEN_CX), u = int16_t(rd16(c, obj + OBJ_Y) - SCREEN_CY);
    const uint32_t root = Obj_DistRoot(c, v, u);
    const int16_t reach = int16_t(4 * (root >> 16));
    r->d[0] = root << 16 | uint16_t(reach - s16at(c, RAM_VORTEX_RADIUS));
    tq_set_low_word(&r->d[1], uint16_t(u));
    r->a[1] = rd32(c, obj + OBJ_FRAME) + 4;
    return 0;
}

// D0's low word gets the pixel x, then the pixel y once x is inside.
bool in_play_area(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const auto bound = [&](uint32_t i) { return s16at(c, ROM_PLAY_AREA + 2 * i); };
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    tq_set_low_word(&r->d[0], uint16_t(x));
    if (x < bound(0) || x > bound(1)) return false;
    tq_set_low_word(&r->d[0], uint16_t(y));
    return y >= bound(2) && y <= bound(3);
}

}  // namespace

int Fn_11B78C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_ResetFields(c, obj);
    set_box(c, obj, 4, 27, 4, 27);
    const uint32_t arg = rd32(c, obj + OBJ_PARAM);
    wr16(c, obj + OFFSET_X, uint16_t(POD_BASE_OFFSET + int8_t(arg >> 24)));
    wr16(c, obj + OFFSET_Y, uint16_t(POD_BASE_OFFSET + int8_t(arg >> 16)));
    r->d[1] = arg >> 8 & 0xFF;
    wr16(c, obj + OBJ_ANGLE, uint16_t(r->d[1]));
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    r->a[1] = parent;
    wr32(c, obj + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y));
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr32(c, obj + OBJ_ATTACK, ONE);
    move_pixel(c, obj, s16at(c, obj + OFFSET_X), s16at(c, obj + OFFSET_Y));
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    wr32(c, obj + OBJ_ATTACK, POD_ATTACK);
    wr32(c, obj + OBJ_HP, ONE);
    wr16(c, obj + OBJ_SPEED, 0);
    wr16(c, obj + OBJ_TIMER, uint16_t((HandBoss_Rand(c) & WAKE_MASK) + WAKE_FRAMES0));
    wr16(c, obj + OBJ_SPEED, uint16_t(POD_SPEED));
    // The spread lands in the heading's high byte; the glide reads the
    // sine table by the whole word.
    const uint32_t draw = Rng_Next(c);
    const uint16_t sum = uint16_t(rd16(c, obj + OBJ_ANGLE) + uint8_t((draw & SPREAD_MASK) - SPREAD_HALF));
    wr8(c, obj + OBJ_ANGLE, uint8_t(sum));
    r->d[0] = (draw & 0xFFFF0000) | sum;
    Obj_SetState(c, obj, POD_WAKE);
    return 0;
}

int Fn_11BA46(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t player = rd32(c, RAM_TARGET_PLAYER);
    wr32(c, obj + OBJ_PARAM, player);
    if (player == 0) {
        Obj_SetState(c, obj, POD_TARGET);
        return 0;
    }
    wr16(c, obj + OBJ_TIMER, GLIDE_FRAMES);
    Obj_SetState(c, obj, POD_GLIDE);
    return 0;
}

// The glide slows as its timer runs down: speed = timer / 2.
int Fn_11BA5C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) return caught(c, r, obj);
    const int16_t speed = int16_t(s16at(c, obj + OBJ_TIMER) >> 1);
    wr16(c, obj + OBJ_SPEED, uint16_t(speed));
    r->d[0] = rd16(c, obj + OBJ_ANGLE);
    FnAuto_MoveByAngle(c, r);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (!in_play_area(c, r, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    wr16(c, obj + OBJ_ZOOM, 0);
    move_pixel(c, obj, -4, -4);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    Obj_SetState(c, obj, POD_OPENING);
    return 0;
}

int Fn_11BAD6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    uint16_t counter = 0;
    const int stepped = Obj_AnimFrameStepD1(c, obj, OPENING_ANIM, &counter);
    if (stepped < 0) return -1;
    const uint16_t cursor = rd16(c, obj + OBJ_ANIM_LIST);
    tq_set_low_word(&r->d[0], cursor);
    if (stepped > 0) tq_set_low_word(&r->d[1], counter);
    if (s16at(c, OPENING_ANIM + ext_l(cursor)) < 0) {
        move_pixel(c, obj, -8, -8);
        set_box(c, obj, 7, 23, 8, 24);
        wr16(c, obj + OBJ_TIMER, 0);
        Obj_SetState(c, obj, POD_TURRET);
        r->a[1] = OPENING_ANIM;
        return 0;
    }
    if (Obj_InVortex(c, obj)) return caught(c, r, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, POD_OPENING);
    return 0;
}

namespace {

// The turret aims at its player and, from its 40th frame on, fires with a
// chance of m in 65536 a frame, m = 38 at the starting rank. The roll's
// registers stay where the sprite routine does not overwrite them.
int turret(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t aim = Obj_0CC3C6(c, obj, rd32(c, obj + OBJ_PARAM));
    wr16(c, obj + OBJ_ANGLE, uint16_t((aim + AIM_ROUNDING) & 0xFF));
    if (Obj_Animate(c, obj, TURRET_ANIM) < 0) return -1;
    const uint16_t age = uint16_t(rd16(c, obj + OBJ_TIMER) + 1);
    wr16(c, obj + OBJ_TIMER, age);
    if (age > FIRST_SHOT_AGE) {
        const uint32_t product = uint32_t(uint16_t(RANK_TOP - rd16(c, RAM_RANK_WORD))) * FIRE_CHANCE;
        const uint32_t rotated = product >> 8 | product << 24;
        uint16_t m = uint16_t(rotated);
        r->d[1] = rotated;
        if (m == 0) r->d[1] = m = 1;
        const uint16_t draw = HandBoss_Rand(c);
        r->d[0] = uint32_t(draw % m) << 16 | uint16_t(draw / m);
        if (draw < m) {
            r->d[1] = SHOT_ARG | (uint32_t(rd16(c, obj + OBJ_ANGLE)) << 8 & 0xF000);
            r->d[0] = Obj_Spawn(c, obj, PROJ_STATE_CHARGE, SHOT_GROUP, SHOT_GROUPS, r->d[1]);
        }
    }
    HandBoss_CollJoin(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, POD_TURRET);
    return 0;
}

// A pod destroyed or shut down breaks up undrawn; D0's low word gets the
// debris sound played, or 0, and D1 stays as it came.
void break_up(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    Sound_PlayHooked(c, SOUND_DESTROYED);
    move_pixel(c, obj, 8, 8);
    wr16(c, obj + OBJ_SPEED, 0);
    const uint16_t code = rd16(c, rd32(c, ROM_DEATH_EFFECTS + 4 * POD_DEBRIS));
    tq_set_low_word(&r->d[0], code ? uint16_t(Sound_PreCmdHook(c, int16_t(code))) : 0);
    Obj_StartDeathEffect(c, obj, POD_DEBRIS);
    r->a[1] = rd32(c, obj + OBJ_PARAM);
}

}  // namespace

int Fn_11BB3C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t score = rd16(c, obj + BOSS_OBJ_SCORE);
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed) {
        add_long(c, Obj_0CBDDE(c, obj) + coll_rec::SCORE, score);
        r->d[0] = score;
    } else if (!HandBoss_Shutdown(c)) {
        if (Obj_InVortex(c, obj)) return caught(c, r, obj);
        return turret(c, r, obj);
    }
    break_up(c, r, obj);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(11B78C)
TQ_WRAP_FN(11BA46)
TQ_WRAP_FN(11BA5C)
TQ_WRAP_FN(11BAD6)
TQ_WRAP_FN(11BB3C)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(11B78C), TQ_ROW_FN(11BA46), TQ_ROW_FN(11BA5C), TQ_ROW_FN(11BAD6), TQ_ROW_FN(11BB3C),
};

}  // namespace

const tq_native_group_t tq_rows_fn_11B78C = {"fn_11B78C", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};

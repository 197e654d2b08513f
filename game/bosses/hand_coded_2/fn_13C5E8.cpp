// The launcher pods of the boss 0x1373FC. A pod rides on the body at its
// offset from the anchor, drawn but out of reach, until the movement script
// raises cmd2 bit 0x20; then, after a delay set by its index, it launches:
// it flies an arc (mirrored for a pod mounted upside down) while it plays
// two launch animations, spins up a rotor and fires fans of three shots at
// a rate the rank sets, slowing to the right and then drifting off the left
// edge. Once launched it is a target and a hazard every frame and no longer
// looks at the boss.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_13C5E8.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t ATTACHED = 0x13C652, FIRST_LIST = 0x13C6DE, SECOND_LIST = 0x13C852, ROTOR = 0x13C9AA;
constexpr uint8_t LAUNCH_BIT = 0x20;  // of cmd2

// Pod fields: +6 the launch delay, +34 the index, +66 the vertical
// acceleration; +80/+82 the offset from the anchor while attached, then the
// velocity in 1/1024 pixel a frame; +84/+86 a displacement of the attached
// pod; +58/+62 the animation cursor and counter, then the rotor angle (its
// high byte the rotor frame) and rate.
constexpr uint32_t DELAY = OBJ_TIMER, INDEX = 34, ACCEL = OBJ_SPEED, VEL_X = 80, VEL_Y = 82;
constexpr uint32_t SHIFT_X = 84, SHIFT_Y = 86, ROTOR_ANGLE = 58, ROTOR_RATE = 62;
constexpr uint8_t UPSIDE_DOWN = 0x02;  // the Y flip bit of +28

constexpr uint16_t POINTS = 6000, HIT_POINTS = 20, ATTACK = 1;
constexpr int16_t MOUNT_X = 48, MOUNT_Y = 16;
constexpr int16_t BOX_LEFT = 16, BOX_RIGHT = 71, BOX_TOP = 3, BOX_BOTTOM = 14, BOX_TOP_FLIPPED = 17,
                  BOX_BOTTOM_FLIPPED = 28;
constexpr uint16_t DELAY_PER_INDEX = 32;
constexpr int16_t LAUNCH_VEL_X = 1024, LAUNCH_VEL_Y = 768;
constexpr uint32_t VEL_SHIFT = 6;

constexpr uint32_t POD_FRAME = 0x03C664, BODY_FRAME = 0x03C5B0, NOSE_FRAME = 0x03C5DC;
constexpr uint32_t EXHAUST_A = 0x03C654, EXHAUST_B = 0x03C65C;
constexpr uint32_t LIST_A = 0x13CA40, LIST_B = 0x13CA54;
constexpr int16_t NOSE_DX = 80, EXHAUST_DX = 23, EXHAUST_DY = -10, EXHAUST_DY_FLIPPED = 26;

constexpr int16_t ROTOR_STEP = 4, ROTOR_FULL = 256, FIRE_RATE = 192;
constexpr uint8_t ROTOR_LAST = 5;
constexpr uint32_t FIRE_K = 5, FIRE_S = 6;
constexpr uint32_t SHOT_LOW = 0x0E04A000, SHOT_HIGH = 0x0E1B2000;
constexpr int16_t BRAKE = 32, LEFT_EDGE = -49;

constexpr uint32_t DEBRIS_KIND = 0x30100005;

bool upside_down(native_ctx_t* c, uint32_t pod) { return rd8(c, pod + OBJ_FLIP) & UPSIDE_DOWN; }

// 0x13CA14, then the vertical speed falls by the acceleration.
void arc_step(native_ctx_t* c, uint32_t pod) {
    add_long(c, pod + OBJ_X, uint32_t(int32_t(s16at(c, pod + VEL_X))) << VEL_SHIFT);
    const uint32_t dy = uint32_t(int32_t(s16at(c, pod + VEL_Y))) << VEL_SHIFT;
    add_long(c, pod + OBJ_Y, upside_down(c, pod) ? 0u - dy : dy);
    add_word(c, pod + VEL_Y, s16at(c, pod + ACCEL));
}

int burst(native_ctx_t* c, native_regs_t* r, uint32_t pod) {
    r->d[0] = Obj_Spawn(c, pod, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, DEBRIS_KIND);
    Sound_PlayHooked(c, SOUND_EXPLOSION);
    Obj_SetState(c, pod, POD_BURST);
    return 0;
}

// The end tests of a launched pod: true when the frame ends here, with the
// result in *out.
bool ended(native_ctx_t* c, native_regs_t* r, uint32_t pod, int* out) {
    *out = 0;
    if (HandBoss_Shutdown(c)) {
        *out = burst(c, r, pod);
        return true;
    }
    if (int32_t(rd32(c, pod + OBJ_HP)) <= 0) {
        const uint32_t scorer = Obj_0CBDDE(c, pod);
        wr32(c, scorer + coll_rec::SCORE, rd32(c, scorer + coll_rec::SCORE) + rd16(c, pod + BOSS_OBJ_SCORE));
        *out = burst(c, r, pod);
        return true;
    }
    if (Obj_InVortex(c, pod)) {
        wr8(c, pod + OBJ_COLOUR, rd8(c, pod + OBJ_BASE_COLOUR));
        wr32(c, pod + OBJ_FRAME, POD_FRAME);
        Score_AddCurrent(c, rd16(c, pod + BOSS_OBJ_SCORE));
        *out = Obj_ExplodeTick(c, pod) < 0 ? -1 : 0;
        return true;
    }
    return false;
}

// `frame` drawn at (dx, dy) from the pod's position, which is kept.
int draw_at(native_ctx_t* c, native_regs_t* r, uint32_t pod, uint32_t frame, int16_t dx, int16_t dy) {
    const uint32_t x = rd32(c, pod + OBJ_X), y = rd32(c, pod + OBJ_Y);
    wr32(c, pod + OBJ_FRAME, frame);
    add_word(c, pod + OBJ_X, dx);
    add_word(c, pod + OBJ_Y, dy);
    const int drawn = Obj_DrawSprite_Regs(c, r, pod);
    wr32(c, pod + OBJ_X, x);
    wr32(c, pod + OBJ_Y, y);
    return drawn;
}

void restart_anim(native_ctx_t* c, uint32_t pod) {
    wr16(c, pod + OBJ_ANIM_LIST, 0);
    wr16(c, pod + OBJ_ANIM_TIMER, 0);
}

int rotor(native_ctx_t* c, native_regs_t* r, uint32_t pod) {
    int out;
    if (ended(c, r, pod, &out)) return out;
    arc_step(c, pod);
    Obj_11C32C(c, pod);
    const uint16_t angle = rd16(c, pod + ROTOR_ANGLE);
    if (draw_at(c, r, pod, BODY_FRAME, 0, 0) < 0) return -1;
    if (draw_at(c, r, pod, rd32(c, POD_ROM_ROTOR_FRAMES + 4 * (angle >> 8)), NOSE_DX, 0) < 0) return -1;
    int16_t rate = int16_t(s16at(c, pod + ROTOR_RATE) + ROTOR_STEP);
    if (rate > ROTOR_FULL) rate = ROTOR_FULL;
    wr16(c, pod + ROTOR_RATE, uint16_t(rate));
    wr16(c, pod + ROTOR_ANGLE, uint16_t(angle + rate));
    if (rd8(c, pod + ROTOR_ANGLE) > ROTOR_LAST) wr8(c, pod + ROTOR_ANGLE, 0);
    if (rate > FIRE_RATE && HandBoss_RankFires(c, FIRE_K, FIRE_S)) {
        const uint32_t fan = upside_down(c, pod) ? SHOT_HIGH : SHOT_LOW;
        for (uint32_t param : {fan + 0x2000, fan + 0x4000, fan}) r->d[0] = Obj_Spawn(c, pod, PROJ_STATE_SLOW, SHOT_GROUP_FIRST, GROUP_PAIR, param);
    }
    add_word(c, pod + VEL_X, int16_t(-BRAKE));
    Coll_AddEnemyHazard_Regs(c, r, pod);
    if (s16at(c, pod + OBJ_X) < LEFT_EDGE)
        Obj_Free(c, pod);
    else
        Obj_SetState(c, pod, ROTOR);
    return 0;
}

// The second launch animation: the body and the list's nose frame.
int second_list(native_ctx_t* c, native_regs_t* r, uint32_t pod) {
    int out;
    if (ended(c, r, pod, &out)) return out;
    arc_step(c, pod);
    const int step = Obj_AnimFrameStep(c, pod, LIST_B);
    if (step < 0) return -1;
    if (step == 0) {
        restart_anim(c, pod);
        return rotor(c, r, pod);
    }
    Obj_11C32C(c, pod);
    const uint32_t nose = rd32(c, pod + OBJ_FRAME);
    if (draw_at(c, r, pod, BODY_FRAME, 0, 0) < 0) return -1;
    if (draw_at(c, r, pod, nose, NOSE_DX, 0) < 0) return -1;
    Coll_AddEnemyHazard_Regs(c, r, pod);
    Obj_SetState(c, pod, SECOND_LIST);
    return 0;
}

}  // namespace

int Fn_13C5E8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t pod = r->a[0];
    Obj_ResetFields(c, pod);
    wr8(c, pod + OBJ_BASE_COLOUR, 0);
    wr16(c, pod + BOSS_OBJ_SCORE, POINTS);
    // Parameter: bits 20-31 the x offset, bits 8-19 the y offset (negative:
    // mounted upside down), bits 0-7 the index.
    const uint32_t param = rd32(c, pod + OBJ_PARAM);
    const int16_t x = int16_t(int32_t(param) >> 20), y = int16_t(int32_t(param << 12) >> 20);
    const uint16_t index = param & 0xFF;
    wr16(c, pod + VEL_X, uint16_t(x - MOUNT_X));
    wr16(c, pod + VEL_Y, uint16_t(y - MOUNT_Y));
    if (y < 0) wr8(c, pod + OBJ_FLIP, rd8(c, pod + OBJ_FLIP) | UPSIDE_DOWN);
    wr16(c, pod + INDEX, index);
    wr16(c, pod + ACCEL, uint16_t(-index - 6));
    wr16(c, pod + DELAY, uint16_t(index * DELAY_PER_INDEX + 1));
    wr16(c, pod + SHIFT_X, 0);
    wr16(c, pod + SHIFT_Y, 0);
    wr32(c, pod + OBJ_FRAME, POD_FRAME);
    Obj_SetState(c, pod, ATTACHED);
    return 0;
}

// Riding on the body, drawn where it lies on the screen, until the launch.
int Fn_13C652(native_ctx_t* c, native_regs_t* r) {
    const uint32_t pod = r->a[0];
    if (HandBoss_PartsEnd(c, pod)) {
        Obj_Free(c, pod);
        return 0;
    }
    Obj_11C32C(c, pod);
    if (Obj_11B09A_Regs(c, r, pod) < 0) return -1;
    if (!(rd8(c, HB.cmd2) & LAUNCH_BIT)) return 0;
    if (!Timer_WasAtMostOne(c, pod + OBJ_TIMER)) return 0;
    Sound_PlayHooked(c, SOUND_RELEASE);
    wr16(c, pod + OBJ_ATTACK, ATTACK);
    wr16(c, pod + OBJ_HP, HIT_POINTS);
    const bool flipped = upside_down(c, pod);
    wr16(c, pod + OBJ_BOX_LEFT, uint16_t(BOX_LEFT));
    wr16(c, pod + OBJ_BOX_RIGHT, uint16_t(BOX_RIGHT));
    wr16(c, pod + OBJ_BOX_TOP, uint16_t(flipped ? BOX_TOP_FLIPPED : BOX_TOP));
    wr16(c, pod + OBJ_BOX_BOTTOM, uint16_t(flipped ? BOX_BOTTOM_FLIPPED : BOX_BOTTOM));
    wr16(c, pod + VEL_X, uint16_t(LAUNCH_VEL_X));
    wr16(c, pod + VEL_Y, uint16_t(LAUNCH_VEL_Y));
    Obj_SetState(c, pod, FIRST_LIST);
    return 0;
}

// The first launch animation: the list's frame, the nose and the exhaust,
// which flickers with the game frame.
int Fn_13C6DE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t pod = r->a[0];
    int out;
    if (ended(c, r, pod, &out)) return out;
    arc_step(c, pod);
    const int step = Obj_AnimFrameStep(c, pod, LIST_A);
    if (step < 0) return -1;
    if (step == 0) {
        restart_anim(c, pod);
        return second_list(c, r, pod);
    }
    Obj_11C32C(c, pod);
    const uint32_t frame = rd32(c, pod + OBJ_FRAME);
    const uint32_t exhaust = (rd8(c, RAM_GAME_FRAME + 1) & 0x02) ? EXHAUST_B : EXHAUST_A;
    if (draw_at(c, r, pod, frame, 0, 0) < 0) return -1;
    if (draw_at(c, r, pod, NOSE_FRAME, NOSE_DX, 0) < 0) return -1;
    if (draw_at(c, r, pod, exhaust, EXHAUST_DX, upside_down(c, pod) ? EXHAUST_DY_FLIPPED : EXHAUST_DY) < 0)
        return -1;
    Coll_AddEnemyHazard_Regs(c, r, pod);
    return 0;
}

int Fn_13C852(native_ctx_t* c, native_regs_t* r) { return second_list(c, r, r->a[0]); }

int Fn_13C9AA(native_ctx_t* c, native_regs_t* r) { return rotor(c, r, r->a[0]); }

int Fn_13C9F8(native_ctx_t* c, native_regs_t* r) {
    Obj_Free(c, r->a[0]);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(13C5E8)
TQ_WRAP_FN(13C652)
TQ_WRAP_FN(13C6DE)
TQ_WRAP_FN(13C852)
TQ_WRAP_FN(13C9AA)
TQ_WRAP_FN(13C9F8)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13C5E8), TQ_ROW_FN(13C652), TQ_ROW_FN(13C6DE),
                                   TQ_ROW_FN(13C852), TQ_ROW_FN(13C9AA), TQ_ROW_FN(13C9F8)};

}  // namespace

const tq_native_group_t tq_rows_fn_13C5E8 = {"fn_13C5E8", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};

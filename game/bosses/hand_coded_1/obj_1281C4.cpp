// What the boss 0x125DC2 releases to be shot down: pods that slide out of
// the hull and fly off to the left, drones that bud from the claw and then
// circle a point near the middle of the screen firing at the players, and
// homing missiles with a turn rate that grows while they slow down.
#include <array>

#include "game/bosses/hand_coded_1/boss_125DC2.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/obj_1281C4.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t ONE = 0x10000;
constexpr uint32_t COMPANION = 72;  // u32 bud: the drone it hands itself over to

// Pod: +34 its x offset from the anchor in 1/16 pixel.
constexpr uint32_t POD_SLIDE = 0x128226, POD_FLIGHT = 0x1282B4, POD_END = 0x128454;  // the end is interpreted
constexpr uint32_t POD_X16 = 34;
constexpr uint32_t POD_ANIM = 0x128462;
constexpr uint16_t POD_HP = 20, POD_SCORE = 30000;
constexpr uint16_t POD_FRAMES = 122;
constexpr int16_t POD_SLIDE_UNTIL = 30, POD_SLIDE_STEP = 6;  // 1/16 pixel a frame while the timer is above 30
constexpr uint16_t POD_HEADING = 128;                          // leftwards
constexpr int16_t POD_GONE_X = -48;
constexpr uint32_t POD_RANK_AUX = 76895;

// Drone: the bud accelerates out of the claw and hands over to its companion.
constexpr uint32_t DRONE_START = 0x128B44, DRONE_WAIT = 0x128B9E, DRONE = 0x128BB2;
constexpr uint32_t DRONE_END = 0x128D4A;
constexpr uint16_t DRONE_GROUP = ENEMY_GROUP_FIRST, DRONE_GROUPS = GROUP_PAIR;
constexpr uint32_t DRONE_FRAME = 0x043BF4, WING_ANIM = 0x128D58;
constexpr uint16_t BUD_SCORE = 200, BUD_HP = 8;
constexpr uint16_t BUD_HEADING = 104;
constexpr int16_t BUD_TOP_SPEED = 24, DRONE_CRUISE = 2;
constexpr uint32_t BUD_DEBRIS_SHIFT = 0x88000;
constexpr int16_t DRONE_HOME_X = 200, DRONE_HOME_Y = 120, DRONE_HOME_REACH = 160;
constexpr int8_t DRONE_TURN = 3;
constexpr uint16_t DRONE_FIRST_SHOT = 120;
constexpr int16_t WING_DX = 32, WING_DY = -7;
constexpr uint32_t DRONE_SHOT_ARG = 0x88000;
constexpr uint16_t DRONE_SHOT_GROUP = SHOT_GROUP_FIRST, DRONE_SHOT_GROUPS = GROUP_PAIR;
constexpr uint16_t DRONE_SHOT_PERIOD = 30;  // x (384 - rank) / 256 frames

// Missile: +12 its launch frames, then the target player; +32 the facing,
// +60 the heading it moves on, +34 the turn limit in 1/256 of an angle step,
// +58 a frame counter, +6 a countdown that sets the speed.
constexpr uint32_t MISSILE_LAUNCH = 0x128E44;
constexpr uint32_t MISSILE_LIMIT = 34, MISSILE_BLINK = 58, MISSILE_HEADING = 60;
constexpr uint32_t MISSILE_LAUNCH_FRAMES = 0x128FCE, MISSILE_FLIGHT_FRAMES = 0x12902E;
constexpr uint16_t MISSILE_SPREAD = 0x1FFF, MISSILE_SPREAD_HALF = 0x1000;  // -16..+16 angle steps
constexpr uint16_t HALF_OCTANT = 0x0800;
constexpr uint8_t MISSILE_FLIP_TOGGLE = 3;
constexpr uint8_t MISSILE_BASE_COLOUR = 76, MISSILE_COLOUR = 46;
constexpr uint16_t MISSILE_SCORE = 20;
constexpr int16_t MISSILE_LAUNCH_SPEED = 16;
constexpr uint16_t MISSILE_LAUNCH_TICKS = 3, MISSILE_HOMING_TICKS = 60;
constexpr int16_t MISSILE_LIMIT_GROWTH = 34, MISSILE_LIMIT_LATE = 128;
constexpr int16_t MISSILE_CORNER = -8;
constexpr int16_t MISSILE_DEBRIS = 2;  // the effect behind 0x0CD44C

void set_box(native_ctx_t* c, uint32_t obj, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(left));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(top));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(right));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(bottom));
}

// The player (or whatever the last hit names; 0 names ROM, where the score is lost) earns the points.
void pay_scorer(native_ctx_t* c, uint32_t obj) {
    const uint32_t scorer = Obj_0CBDDE(c, obj);
    wr32(c, scorer + coll_rec::SCORE, rd32(c, scorer + coll_rec::SCORE) + rd16(c, obj + BOSS_OBJ_SCORE));
}

// A shot that hits keeps a quarter of its power; a ship keeps all of its own.
void weaken_shot(native_ctx_t* c, uint32_t obj) {
    const uint32_t hitter = rd32(c, obj + OBJ_HIT_PARTNER);
    if (rd8(c, obj + OBJ_HIT_BY) != 2 && hitter != 0)
        wr32(c, hitter + OBJ_ATTACK, uint32_t(int32_t(rd32(c, hitter + OBJ_ATTACK)) >> 2));
    wr32(c, obj + OBJ_HIT_PARTNER, 0);
}

// The vortex pays the scoring player for everything it swallows.
void vortex_pays(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    Obj_RelayTimer(c, rd16(c, obj + BOSS_OBJ_SCORE));
}

void break_up_sound(native_ctx_t* c) { Sound_PlayHooked(c, SOUND_BREAK_UP); }

// ---- pod ------------------------------------------------------------------------------------------

// Destroyed or shut down: the last hitter is paid, the debris flies and the
// game's own end state takes over.
void pod_dies(native_ctx_t* c, uint32_t obj, bool hooked_sound) {
    pay_scorer(c, obj);
    wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + POD_RANK_AUX);
    if (hooked_sound)
        break_up_sound(c);
    else
        Sound_PlayCmd(c, SOUND_BREAK_UP);
    Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ITEM_GROUP, 1, Boss125DC2_DebrisArg(c, obj));
    Obj_SetState(c, obj, POD_END);
}

bool pod_ends(native_ctx_t* c, uint32_t obj) {
    return HandBoss_Shutdown(c) || int32_t(rd32(c, obj + OBJ_HP)) <= 0;
}

// The pod is shot at only while the boss can be hit.
void pod_joins(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_CanBeHit(c) && rd32(c, obj + OBJ_BOX_LEFT) != 0) HandBoss_CollJoin(c, obj);
}

// ---- drone ----------------------------------------------------------------------------------------

// Its companion, if any, goes with it.
void kill(native_ctx_t* c, uint32_t obj, uint32_t debris_shift) {
    const uint32_t companion = rd32(c, obj + COMPANION);
    if (companion) Obj_Free(c, companion);
    Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, DRONE_GROUP, DRONE_GROUPS, Boss125DC2_DebrisArg(c, obj) + debris_shift);
    break_up_sound(c);
    Obj_SetState(c, obj, DRONE_END);
}

void kill_128CE8(native_ctx_t* c, uint32_t obj) { kill(c, obj, 0); }

bool drone_killed(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_Shutdown(c)) return true;
    if (int32_t(rd32(c, obj + OBJ_HP)) > 0) return false;
    pay_scorer(c, obj);
    return true;
}

// The bud's state passes to the companion, which flies on from there.
void hand_over(native_ctx_t* c, uint32_t bud) {
    const uint32_t to = rd32(c, bud + COMPANION);
    wr16(c, to + BOSS_OBJ_SCORE, rd16(c, bud + BOSS_OBJ_SCORE));
    wr8(c, to + OBJ_BASE_COLOUR, rd8(c, bud + OBJ_BASE_COLOUR));
    constexpr uint32_t LONGS[] = {OBJ_X, OBJ_Y, OBJ_BOX_LEFT, OBJ_BOX_TOP, OBJ_ATTACK, OBJ_HP};
    constexpr uint32_t WORDS[] = {OBJ_ANGLE, OBJ_SPEED, OBJ_ANIM_LIST, OBJ_ANIM_TIMER};
    for (const uint32_t f : LONGS) wr32(c, to + f, rd32(c, bud + f));
    for (const uint32_t f : WORDS) wr16(c, to + f, rd16(c, bud + f));
    Obj_Free(c, bud);
}

// The wing is a second sprite, flipped, beside the body.
int draw_wing(native_ctx_t* c, uint32_t obj) {
    const uint16_t flip = rd16(c, obj + OBJ_FLIP), x = rd16(c, obj + OBJ_X), y = rd16(c, obj + OBJ_Y);
    wr8(c, obj + OBJ_FLIP, 1);
    add_word(c, obj + OBJ_X, WING_DX);
    add_word(c, obj + OBJ_Y, WING_DY);
    if (Obj_Animate(c, obj, WING_ANIM) < 0 || Obj_DrawSprite(c, obj) < 0) return -1;
    wr16(c, obj + OBJ_FLIP, flip);
    wr16(c, obj + OBJ_Y, y);
    wr16(c, obj + OBJ_X, x);
    return 0;
}

// ---- missile --------------------------------------------------------------------------------------

// The quadrant flip of a facing, taken half an octant on.
uint8_t missile_flip(native_ctx_t* c, uint16_t q) {
    return rd8(c, ROM_QUADRANT_FLIP + (q >> 14)) ^ MISSILE_FLIP_TOGGLE;
}

// The heading keeps only its byte angle as the debris moves on.
void missile_explodes(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + OBJ_ANGLE + 1, rd8(c, obj + OBJ_ANGLE));
    wr8(c, obj + OBJ_ANGLE, 0);
    Obj_StartDeathEffect(c, obj, MISSILE_DEBRIS);
}

bool in_play_area(native_ctx_t* c, int16_t x, int16_t y) {
    const auto bound = [&](uint32_t i) { return s16at(c, ROM_PLAY_AREA + 2 * i); };
    return x >= bound(0) && x <= bound(1) && y >= bound(2) && y <= bound(3);
}

}  // namespace

uint32_t Boss125DC2_DebrisArg(native_ctx_t* c, uint32_t obj) {
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    return (uint32_t(8 * rd16(c, frame)) & 0xFFFF) << 8 | (uint32_t(8 * rd16(c, frame + 2)) & 0xF8);
}

// ---- pod ------------------------------------------------------------------------------------------

int Obj_1281C4_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t arg = rd32(c, obj + OBJ_PARAM);
    Obj_ResetFields(c, obj);
    wr16(c, obj + BOSS_PART_Y, uint16_t(arg));
    wr16(c, obj + POD_X16, uint16_t(((arg >> 16) & 0xFFF) * 16));
    wr16(c, obj + BOSS_PART_DRAW_X, 0);
    wr16(c, obj + BOSS_PART_DRAW_Y, 0);
    wr8(c, obj + OBJ_COLOUR, 0);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    wr16(c, obj + OBJ_HP, POD_HP);
    wr16(c, obj + OBJ_ATTACK, ONE >> 16);
    set_box(c, obj, 12, 4, 33, 11);
    wr16(c, obj + BOSS_OBJ_SCORE, POD_SCORE);
    wr16(c, obj + OBJ_TIMER, POD_FRAMES);
    wr32(c, obj + OBJ_HIT_PARTNER, 0);
    Obj_SetState(c, obj, POD_SLIDE);
    return 0;
}

// It slides out of the hull for 92 frames, waits 30 and then flies off.
int Obj_128226_Tick(native_ctx_t* c, uint32_t obj) {
    if (pod_ends(c, obj)) {
        pod_dies(c, obj, true);
        return 0;
    }
    if (Obj_Animate(c, obj, POD_ANIM) < 0) return -1;
    if (Obj_InVortex(c, obj)) {
        vortex_pays(c, obj);
        Obj_SetState(c, obj, POD_SLIDE);
        return 0;
    }
    if (s16at(c, obj + OBJ_TIMER) > POD_SLIDE_UNTIL) add_word(c, obj + POD_X16, -POD_SLIDE_STEP);
    wr16(c, obj + BOSS_PART_X, uint16_t(s16at(c, obj + POD_X16) >> 4));
    weaken_shot(c, obj);
    pod_joins(c, obj);
    if (Obj_11B09A(c, obj) < 0) return -1;
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, POD_SLIDE);
        return 0;
    }
    wr16(c, obj + OBJ_ANGLE, POD_HEADING);
    wr16(c, obj + OBJ_SPEED, uint16_t((Proj_RankFactor(c) * 3) >> 10));
    Obj_SetState(c, obj, POD_FLIGHT);
    return 0;
}

int Obj_1282B4_Tick(native_ctx_t* c, uint32_t obj) {
    if (pod_ends(c, obj)) {
        pod_dies(c, obj, false);
        return 0;
    }
    if (Obj_Animate(c, obj, POD_ANIM) < 0) return -1;
    if (Obj_InVortex(c, obj)) {
        vortex_pays(c, obj);
        Obj_SetState(c, obj, POD_FLIGHT);
        return 0;
    }
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    weaken_shot(c, obj);
    pod_joins(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (s16at(c, obj + OBJ_X) < POD_GONE_X)
        Obj_Free(c, obj);
    else
        Obj_SetState(c, obj, POD_FLIGHT);
    return 0;
}

// ---- drone ----------------------------------------------------------------------------------------

// The companion is spawned first; without it there is no drone.
int Obj_1289EA_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t companion = Obj_Spawn(c, obj, DRONE_START, DRONE_GROUP, DRONE_GROUPS, 0);
    wr32(c, obj + COMPANION, companion);
    if (int32_t(companion) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    wr16(c, companion + BOSS_OBJ_SCORE, 0);
    wr16(c, obj + BOSS_OBJ_SCORE, BUD_SCORE);
    Obj_ResetFields(c, obj);
    set_box(c, obj, 6, 3, 27, 14);
    wr16(c, obj + OBJ_ATTACK, ONE >> 16);
    wr16(c, obj + OBJ_HP, BUD_HP);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y));
    const uint32_t arg = rd32(c, obj + OBJ_PARAM);
    add_word(c, obj + OBJ_X, int8_t(arg >> 24));
    add_word(c, obj + OBJ_Y, int8_t(arg >> 16));
    wr16(c, obj + OBJ_ANGLE, BUD_HEADING);
    wr16(c, obj + OBJ_SPEED, 0);
    wr32(c, obj + OBJ_HIT_PARTNER, 0);
    Obj_SetState(c, obj, B125DC2_BUD_LAUNCH);
    return 0;
}

// The bud speeds up by one a frame; at full speed it hands itself over.
int Obj_128A84_Tick(native_ctx_t* c, uint32_t obj) {
    if (drone_killed(c, obj)) {
        kill(c, obj, BUD_DEBRIS_SHIFT);
        return 0;
    }
    wr32(c, obj + OBJ_FRAME, DRONE_FRAME);
    // The bud is caught wherever it is on the screen.
    if (Bomb_VortexOpen(c)) {
        vortex_pays(c, obj);
        Obj_SetState(c, obj, B125DC2_BUD_LAUNCH);
        return 0;
    }
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    weaken_shot(c, obj);
    HandBoss_CollJoin(c, obj);
    Obj_11C32C(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const int16_t speed = s16at(c, obj + OBJ_SPEED);
    if (speed < BUD_TOP_SPEED) {
        wr16(c, obj + OBJ_SPEED, uint16_t(speed + 1));
        Obj_SetState(c, obj, B125DC2_BUD_LAUNCH);
        return 0;
    }
    hand_over(c, obj);
    return 0;
}

// The drone's home is a random point up to 415 pixels from (200, 120).
int Obj_128B44_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr32(c, obj + COMPANION, 0);
    wr32(c, obj + OBJ_X, uint32_t(DRONE_HOME_X) << 16);
    wr32(c, obj + OBJ_Y, uint32_t(DRONE_HOME_Y) << 16);
    wr16(c, obj + OBJ_SPEED, uint16_t(DRONE_HOME_REACH + (HandBoss_Rand(c) & 0xFF)));
    Obj_MoveByAngle(c, obj, HandBoss_Rand(c) & 0xFF);
    wr16(c, obj + BOSS_STEER_TARGET_X, rd16(c, obj + OBJ_X));
    wr16(c, obj + BOSS_STEER_TARGET_Y, rd16(c, obj + OBJ_Y));
    wr32(c, obj + OBJ_HIT_PARTNER, 0);
    Obj_SetState(c, obj, DRONE_WAIT);
    return 0;
}

// The bud's hand-over gives the drone its score.
int Obj_128B9E_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd16(c, obj + BOSS_OBJ_SCORE) == 0) {
        Obj_SetState(c, obj, DRONE_WAIT);
        return 0;
    }
    wr16(c, obj + OBJ_TIMER, DRONE_FIRST_SHOT);
    Obj_SetState(c, obj, DRONE);
    return 0;
}

// The drone turns toward its home by up to 3 steps a frame while it slows
// to 2, and once its first 120 frames are over fires at the rank's rate.
int Obj_128BB2_Tick(native_ctx_t* c, uint32_t obj) {
    if (drone_killed(c, obj)) {
        kill_128CE8(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_FRAME, DRONE_FRAME);
    if (Obj_InVortex(c, obj)) {
        vortex_pays(c, obj);
        if (Obj_ExplodeTick(c, obj) < 0) return -1;
        Obj_SetState(c, obj, DRONE);
        return 0;
    }
    const int16_t dx = int16_t(rd16(c, obj + BOSS_STEER_TARGET_X) - rd16(c, obj + OBJ_X));
    const int16_t dy = int16_t(rd16(c, obj + BOSS_STEER_TARGET_Y) - rd16(c, obj + OBJ_Y));
    int8_t turn = int8_t(Obj_Atan2(c, dx, dy) - rd16(c, obj + OBJ_ANGLE));
    if (turn > DRONE_TURN) turn = DRONE_TURN;
    if (turn < -DRONE_TURN) turn = -DRONE_TURN;
    wr8(c, obj + OBJ_ANGLE + 1, uint8_t(rd8(c, obj + OBJ_ANGLE + 1) + turn));
    const int16_t speed = s16at(c, obj + OBJ_SPEED);
    if (speed > DRONE_CRUISE) wr16(c, obj + OBJ_SPEED, uint16_t(speed - 1));
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    weaken_shot(c, obj);
    HandBoss_CollJoin(c, obj);
    Obj_11C32C(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (draw_wing(c, obj) < 0) return -1;
    if (Timer_Expired(c, obj + OBJ_TIMER)) {
        wr16(c, obj + OBJ_TIMER, 0);
        if ((Rand_0CC2BC(c, DRONE_SHOT_PERIOD) & 0xFFFF) == 0)
            Obj_Spawn(c, obj, PROJ_STATE_CHARGE_SOUNDING, DRONE_SHOT_GROUP, DRONE_SHOT_GROUPS, DRONE_SHOT_ARG);
    }
    Obj_SetState(c, obj, DRONE);
    return 0;
}

int Obj_128D4A_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

// ---- missile --------------------------------------------------------------------------------------

// The argument holds s8 x and y offsets from the parent and the heading.
int Obj_128D6C_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    const uint32_t arg = rd32(c, obj + OBJ_PARAM), parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, parent + OBJ_X) + int8_t(arg >> 24) + MISSILE_CORNER));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, parent + OBJ_Y) + int8_t(arg >> 16) + MISSILE_CORNER));
    const uint32_t h = (arg & 0xFFFFFF00) + (HandBoss_Rand(c) & MISSILE_SPREAD) - MISSILE_SPREAD_HALF;
    wr16(c, obj + OBJ_ANGLE, uint16_t(h));
    wr16(c, obj + OBJ_HP, ONE >> 16);
    wr16(c, obj + OBJ_ATTACK, ONE >> 16);
    set_box(c, obj, 11, 11, 20, 20);
    wr8(c, obj + OBJ_BASE_COLOUR, MISSILE_BASE_COLOUR);
    wr16(c, obj + BOSS_OBJ_SCORE, MISSILE_SCORE);
    const uint16_t e = uint16_t(h + HALF_OCTANT);
    wr8(c, obj + OBJ_FLIP, missile_flip(c, e));
    wr32(c, obj + OBJ_PARAM, MISSILE_LAUNCH_FRAMES + 12 * ((e >> 12) & 7));
    wr8(c, obj + OBJ_COLOUR, MISSILE_COLOUR);
    wr16(c, obj + OBJ_SPEED, uint16_t(MISSILE_LAUNCH_SPEED));
    Obj_MoveByAngle(c, obj, rd8(c, obj + OBJ_ANGLE));
    wr16(c, obj + OBJ_TIMER, MISSILE_LAUNCH_TICKS);
    Obj_SetState(c, obj, MISSILE_LAUNCH);
    return 0;
}

// Three launch frames, then it takes the target player, even none (0).
int Obj_128E44_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t frames = rd32(c, obj + OBJ_PARAM);
    wr32(c, obj + OBJ_FRAME, rd32(c, frames));
    wr32(c, obj + OBJ_PARAM, frames + 4);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, MISSILE_LAUNCH);
        return 0;
    }
    wr32(c, obj + OBJ_PARAM, rd32(c, RAM_TARGET_PLAYER));
    wr16(c, obj + MISSILE_BLINK, 0);
    wr16(c, obj + MISSILE_HEADING, rd16(c, obj + OBJ_ANGLE));
    add_word(c, obj + OBJ_X, MISSILE_CORNER);
    add_word(c, obj + OBJ_Y, MISSILE_CORNER);
    wr16(c, obj + MISSILE_LIMIT, 0);
    wr16(c, obj + OBJ_TIMER, MISSILE_HOMING_TICKS);
    Obj_SetState(c, obj, B125DC2_MISSILE_HOMING);
    return 0;
}

// For 60 frames it turns to face the player by a limit that grows by 34 a
// frame but flies on its launch heading, slowing from 15; then it flies
// where it faces, speeding up by one every two frames.
int Obj_128E8C_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_Shutdown(c)) {
        missile_explodes(c, obj);
        return 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        pay_scorer(c, obj);
        missile_explodes(c, obj);
        return 0;
    }
    const uint32_t toward = Obj_0CC3C6(c, obj, rd32(c, obj + OBJ_PARAM));
    const int16_t limit = s16at(c, obj + MISSILE_LIMIT);
    int16_t d = int16_t(toward * 256 - rd16(c, obj + OBJ_ANGLE));
    if (d > limit) d = limit;
    else if (d < -limit) d = int16_t(-limit);
    add_word(c, obj + OBJ_ANGLE, d);
    wr16(c, obj + MISSILE_LIMIT, uint16_t(limit + MISSILE_LIMIT_GROWTH));
    if (s16at(c, obj + OBJ_TIMER) <= 0) wr16(c, obj + MISSILE_HEADING, rd16(c, obj + OBJ_ANGLE));

    const uint16_t q = uint16_t(rd16(c, obj + OBJ_ANGLE) + HALF_OCTANT);
    wr8(c, obj + OBJ_FLIP, missile_flip(c, q));
    const uint32_t j = ((2 * (q >> 12)) & 0xF) | ((rd8(c, obj + MISSILE_BLINK + 1) >> 1) & 1);
    wr32(c, obj + OBJ_FRAME, rd32(c, MISSILE_FLIGHT_FRAMES + 4 * j));
    add_word(c, obj + MISSILE_BLINK, 1);

    if (Obj_InVortex(c, obj)) {
        wr32(c, obj + OBJ_FRAME, ROM_FRAME_VORTEX_CAUGHT);
        vortex_pays(c, obj);
        if (Obj_ExplodeTick(c, obj) < 0) return -1;
        Obj_SetState(c, obj, B125DC2_MISSILE_HOMING);
        return 0;
    }
    const int16_t m = s16at(c, obj + OBJ_TIMER);
    if (m < 0) {
        wr16(c, obj + OBJ_SPEED, uint16_t(uint16_t(-m) >> 1));
        wr16(c, obj + MISSILE_LIMIT, uint16_t(MISSILE_LIMIT_LATE));
    } else {
        wr16(c, obj + OBJ_SPEED, uint16_t(m >> 2));
    }
    Obj_MoveByAngle(c, obj, rd8(c, obj + MISSILE_HEADING));
    HandBoss_CollJoin(c, obj);
    Obj_11C32C(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (!in_play_area(c, s16at(c, obj + OBJ_X), s16at(c, obj + OBJ_Y))) {
        Obj_Free(c, obj);
        return 0;
    }
    add_word(c, obj + OBJ_TIMER, -1);
    Obj_SetState(c, obj, B125DC2_MISSILE_HOMING);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_OBJ(1281C4, Obj_1281C4_Tick)
TQ_WRAP_OBJ(128226, Obj_128226_Tick)
TQ_WRAP_OBJ(1282B4, Obj_1282B4_Tick)
TQ_WRAP_OBJ(1289EA, Obj_1289EA_Tick)
TQ_WRAP_OBJ(128A84, Obj_128A84_Tick)
TQ_WRAP_OBJ(128B44, Obj_128B44_Tick)
TQ_WRAP_OBJ(128B9E, Obj_128B9E_Tick)
TQ_WRAP_OBJ(128BB2, Obj_128BB2_Tick)
TQ_WRAP_OBJ(128D4A, Obj_128D4A_Tick)
TQ_WRAP_OBJ(128D6C, Obj_128D6C_Tick)
TQ_WRAP_OBJ(128E44, Obj_128E44_Tick)
TQ_WRAP_OBJ(128E8C, Obj_128E8C_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(1281C4), TQ_ROW_OBJ(128226), TQ_ROW_OBJ(1282B4), TQ_ROW_OBJ(1289EA),
    TQ_ROW_OBJ(128A84), TQ_ROW_OBJ(128B44), TQ_ROW_OBJ(128B9E), TQ_ROW_OBJ(128BB2),
    TQ_ROW_OBJ(128D4A), TQ_ROW_OBJ(128D6C), TQ_ROW_OBJ(128E44), TQ_ROW_OBJ(128E8C),
};

}  // namespace

const tq_native_group_t tq_rows_obj_1281C4 = {"obj_1281C4", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};

// The dasher. A carrier drifts in from the right and hands its body over to
// a fresh record; the dasher then dashes off in a random rightward
// direction, slowing down, with three fans of shots at the start of each
// dash, turns to close in on the player slowly, turns back and dashes
// again. On its fourth stop it transforms (taking no damage from then on),
// spins up and launches itself at the player. Every state ends in a burst
// when destroyed or when boss parts and shots are told to end, and in the
// bomb's vortex while on screen.
#include <array>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/dasher.h"
#include "game/bosses/hand_coded_2/fn_13B822.h"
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

constexpr uint32_t CARRIER_DONE = 0x13B8A6, DASHING = 0x13BA06, APPROACHING = 0x13BABE,
                   LAUNCHING = 0x13BBE0;

// Dasher fields. +34 is the 8.8 dash speed, the approach's countdown, and
// in the launch phase its high byte is the launch step; there +58 is the
// spin angle and +62 the spin rate.
enum : uint32_t {
    DRIFT = OBJ_TIMER,  // carrier: frames before the hand-over
    STOPS = OBJ_TIMER,  // stops left before the launch
    DIRECTION = 32,
    DIRECTION_BYTE = 33,
    DASH = 34,
    APPROACH = 34,
    LAUNCH_STEP = 34,
    SPIN_ANGLE = OBJ_ANIM_LIST,
    SPIN_RATE = OBJ_ANIM_TIMER,
    FANS = 60,
};


constexpr uint32_t CARRIER_STEP = 0x20000;  // two pixels left a frame
constexpr uint16_t START_STOPS = 4;
constexpr uint16_t DASH_SPEED = 5120, DASH_SLOWING = 96;
constexpr uint16_t APPROACH_FRAMES = 120;
constexpr int16_t APPROACH_SPEED = 4, TURNED_SPEED = 20;
constexpr uint8_t TURN_BACK = 128;
constexpr uint8_t RANDOM_SPREAD = 63, RANDOM_MID = 32;

// Where a dash goes on; outside it the dasher stops.
constexpr int16_t DASH_LEFT = -15, DASH_RIGHT = 271, DASH_TOP = 9, DASH_BOTTOM = 191;
// Where the launched dasher lives.
constexpr int16_t AREA_LEFT = -63, AREA_RIGHT = 383, AREA_TOP = -63, AREA_BOTTOM = 295;

// Fans: three shots on each of the first, third and fifth frame of a dash.
constexpr uint32_t FAN_ARGS[] = {0x1020A000, 0x10208000, 0x10206000};
constexpr uint8_t FAN_COUNT = 3;
constexpr uint16_t FAN_STEP = 128;

// The launch phase.
constexpr uint8_t STEP_CHANGING = 0, STEP_SPINNING = 1, STEP_AIMED = 2;
constexpr uint8_t NO_DAMAGE = 0x02;
constexpr int16_t SPIN_RATE_STEP = 4, SPIN_RATE_MAX = 256;
constexpr uint32_t SPIN_FRAMES = 16;

constexpr uint32_t DEBRIS_ARG = 0x20180002;

void put16(native_ctx_t* c, uint32_t a, int32_t v) { wr16(c, a, uint16_t(v)); }

void burst(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    r->d[0] = Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, DEBRIS_ARG);
    Sound_PlayHooked(c, SOUND_DESTROYED);
    Obj_Free(c, obj);
}

// The end tests at the top of each frame; true when the dasher burst.
bool ended(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (HandBoss_Shutdown(c)) {
        burst(c, r, obj);
        return true;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) > 0) return false;
    const uint32_t scorer = Obj_0CBDDE(c, obj) + coll_rec::SCORE;
    wr32(c, scorer, rd32(c, scorer) + rd16(c, obj + BOSS_OBJ_SCORE));
    burst(c, r, obj);
    return true;
}

// Taken by the bomb's vortex, which pays the bomber; true when it was.
bool captured(native_ctx_t* c, uint32_t obj, int* out) {
    if (!Obj_InVortex(c, obj)) return false;
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    Obj_RelayTimer(c, rd16(c, obj + BOSS_OBJ_SCORE));
    *out = Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
    return true;
}

int show(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    Obj_11C32C(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Coll_AddEnemyHazard_Regs(c, r, obj);
    return 0;
}

void fans(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint16_t f = rd16(c, obj + FANS);
    if ((f >> 8) >= FAN_COUNT) return;
    if ((f & 0xFF) == 0)
        for (uint32_t arg : FAN_ARGS) r->d[0] = Obj_Spawn(c, obj, PROJ_STATE_FAST, SHOT_GROUP_FIRST, GROUP_PAIR, arg);
    wr16(c, obj + FANS, uint16_t(f + FAN_STEP));
}

void move(native_ctx_t* c, native_regs_t* r, uint32_t obj) { ArmChain_Move(c, r, obj, rd8(c, obj + DIRECTION_BYTE)); }

// The frame shared by every flying state: end tests, the flight frames and
// the vortex. True when the frame is over, with its result in *out.
bool flight_frame_over(native_ctx_t* c, native_regs_t* r, uint32_t obj, int* out) {
    *out = 0;
    if (ended(c, r, obj)) return true;
    if (Obj_Animate(c, obj, DASHER_ROM_FLIGHT_LIST) < 0) {
        *out = -1;
        return true;
    }
    return captured(c, obj, out);
}

// A dash frame at the given speed: move, show, fans, and on in the dash.
int dash_frame(native_ctx_t* c, native_regs_t* r, uint32_t obj, int16_t speed) {
    int out = 0;
    if (flight_frame_over(c, r, obj, &out)) return out;
    put16(c, obj + OBJ_SPEED, speed);
    move(c, r, obj);
    if (show(c, r, obj) < 0) return -1;
    fans(c, r, obj);
    Obj_SetState(c, obj, DASHING);
    return 0;
}

bool inside(native_ctx_t* c, uint32_t obj, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    return x >= left && x <= right && y >= top && y <= bottom;
}

uint32_t aim_at_target(native_ctx_t* c, uint32_t obj) { return Obj_0CC3C6(c, obj, rd32(c, RAM_TARGET_PLAYER)); }

// The transformation, the spin-up and the launched flight.
int launch_frame(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (ended(c, r, obj)) return 0;
    if (rd8(c, obj + LAUNCH_STEP) == STEP_CHANGING) {
        if (Obj_AnimFrameStep(c, obj, DASHER_ROM_CHANGE_LIST) < 0) return -1;
        if (s16at(c, DASHER_ROM_CHANGE_LIST + uint32_t(int32_t(s16at(c, obj + OBJ_ANIM_LIST)))) <= 0) {
            wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | NO_DAMAGE);
            wr8(c, obj + LAUNCH_STEP, STEP_SPINNING);
            wr16(c, obj + SPIN_ANGLE, 0);
            wr16(c, obj + SPIN_RATE, 0);
        }
    }
    if (rd8(c, obj + LAUNCH_STEP) != STEP_CHANGING) {
        const uint16_t angle = rd16(c, obj + SPIN_ANGLE);
        const int16_t rate = s16at(c, obj + SPIN_RATE);
        wr32(c, obj + OBJ_FRAME, rd32(c, DASHER_ROM_SPIN_FRAMES + 4 * ((angle >> 8) % SPIN_FRAMES)));
        put16(c, obj + SPIN_ANGLE, angle + rate);
        const int16_t faster = int16_t(rate + SPIN_RATE_STEP);
        put16(c, obj + SPIN_RATE, faster);
        if (faster > SPIN_RATE_MAX) {
            put16(c, obj + SPIN_RATE, SPIN_RATE_MAX);
            add_word(c, obj + OBJ_SPEED, 1);
            if (rd8(c, obj + LAUNCH_STEP) <= STEP_SPINNING) {
                wr16(c, obj + DIRECTION, uint16_t(aim_at_target(c, obj)));
                wr8(c, obj + LAUNCH_STEP, STEP_AIMED);
            }
        }
    }
    int out = 0;
    if (captured(c, obj, &out)) return out;
    move(c, r, obj);
    wr8(c, obj + OBJ_HIT_BY, 0);
    if (show(c, r, obj) < 0) return -1;
    if (inside(c, obj, AREA_LEFT, AREA_RIGHT, AREA_TOP, AREA_BOTTOM))
        Obj_SetState(c, obj, LAUNCHING);
    else
        Obj_Free(c, obj);
    return 0;
}

}  // namespace

int Fn_13B822(native_ctx_t* c, native_regs_t* r) {
    const uint32_t carrier = r->a[0];
    int out = 0;
    if (flight_frame_over(c, r, carrier, &out)) return out;
    wr32(c, carrier + OBJ_X, rd32(c, carrier + OBJ_X) - CARRIER_STEP);
    if (show(c, r, carrier) < 0) return -1;
    if (Timer_WasAtMostOne(c, carrier + OBJ_TIMER)) {
        r->d[0] = Obj_Spawn(c, carrier, DASHER_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        Obj_SetState(c, carrier, CARRIER_DONE);
    }
    return 0;
}

int Fn_13B8A6(native_ctx_t* c, native_regs_t* r) {
    Obj_Free(c, r->a[0]);
    return 0;
}

int Fn_13B8B4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t d = r->a[0];
    const uint32_t carrier = rd32(c, d + OBJ_PARENT);
    for (uint32_t at : {uint32_t(OBJ_X), uint32_t(OBJ_Y), uint32_t(OBJ_BOX_LEFT), uint32_t(OBJ_BOX_TOP),
                        uint32_t(OBJ_ATTACK), uint32_t(OBJ_HP)})
        wr32(c, d + at, rd32(c, carrier + at));
    for (uint32_t at : {uint32_t(OBJ_ANIM_LIST), uint32_t(OBJ_ANIM_TIMER), uint32_t(OBJ_FLIP),
                        uint32_t(OBJ_COLL_FLAGS), uint32_t(BOSS_OBJ_SCORE)})
        wr16(c, d + at, rd16(c, carrier + at));
    wr8(c, d + OBJ_BASE_COLOUR, rd8(c, carrier + OBJ_BASE_COLOUR));
    wr16(c, d + OBJ_ZOOM, 0);
    wr16(c, d + DIRECTION, uint8_t((HandBoss_Rand(c) & RANDOM_SPREAD) - RANDOM_MID));
    wr16(c, d + STOPS, START_STOPS);
    wr16(c, d + DASH, DASH_SPEED);
    wr16(c, d + FANS, 0);
    return dash_frame(c, r, d, s8at(c, d + DASH));
}

int Fn_13BA06(native_ctx_t* c, native_regs_t* r) {
    const uint32_t d = r->a[0];
    bool stop = !inside(c, d, DASH_LEFT, DASH_RIGHT, DASH_TOP, DASH_BOTTOM);
    if (!stop) {
        const int16_t slower = int16_t(s16at(c, d + DASH) - DASH_SLOWING);
        put16(c, d + DASH, slower);
        stop = slower <= 0;
    }
    if (!stop) return dash_frame(c, r, d, s8at(c, d + DASH));

    if (!Timer_WasAtMostOne(c, d + OBJ_TIMER)) {
        wr16(c, d + DIRECTION, uint16_t(aim_at_target(c, d)));
        put16(c, d + OBJ_SPEED, APPROACH_SPEED);
        wr16(c, d + APPROACH, APPROACH_FRAMES);
        int out = 0;
        if (flight_frame_over(c, r, d, &out)) return out;
        move(c, r, d);
        if (show(c, r, d) < 0) return -1;
        Obj_SetState(c, d, APPROACHING);
        return 0;
    }
    put16(c, d + OBJ_SPEED, 0);
    wr8(c, d + LAUNCH_STEP, STEP_CHANGING);
    wr16(c, d + OBJ_ANIM_LIST, 0);
    wr16(c, d + OBJ_ANIM_TIMER, 0);
    return launch_frame(c, r, d);
}

int Fn_13BABE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t d = r->a[0];
    const int16_t left = s16at(c, d + APPROACH);
    put16(c, d + APPROACH, left - 1);
    if (left > 1) {
        int out = 0;
        if (flight_frame_over(c, r, d, &out)) return out;
        put16(c, d + OBJ_SPEED, APPROACH_SPEED);
        move(c, r, d);
        return show(c, r, d) < 0 ? -1 : 0;
    }
    wr8(c, d + DIRECTION_BYTE, uint8_t(rd8(c, d + DIRECTION_BYTE) + TURN_BACK));
    wr16(c, d + DASH, DASH_SPEED);
    wr16(c, d + FANS, 0);
    return dash_frame(c, r, d, TURNED_SPEED);
}

int Fn_13BADE(native_ctx_t* c, native_regs_t* r) { return launch_frame(c, r, r->a[0]); }
int Fn_13BBE0(native_ctx_t* c, native_regs_t* r) { return launch_frame(c, r, r->a[0]); }

TQ_WRAP_FN(13B822)
TQ_WRAP_FN(13B8A6)
TQ_WRAP_FN(13B8B4)
TQ_WRAP_FN(13BA06)
TQ_WRAP_FN(13BABE)
TQ_WRAP_FN(13BADE)
TQ_WRAP_FN(13BBE0)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13B822), TQ_ROW_FN(13B8A6), TQ_ROW_FN(13B8B4), TQ_ROW_FN(13BA06),
                                   TQ_ROW_FN(13BABE), TQ_ROW_FN(13BADE), TQ_ROW_FN(13BBE0)};

}  // namespace

const tq_native_group_t tq_rows_fn_13B822 = {"fn_13B822", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};

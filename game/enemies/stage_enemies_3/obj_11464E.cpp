// The body that follows a player's height: it keeps its heading and, every
// other frame while it steers, speeds up or down toward the height of the
// player it has picked. When a fire cycle comes round it stops and raises
// both fire requests until the cycle has run 90 frames past its end, then
// picks the target player again and waits a rank-scaled time.
#include <algorithm>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/obj_11464E.h"
#include "game/enemies/stage_enemies_3/steering_bodies.h"
#include "native/vqmem_shim.h"

namespace {

constexpr int16_t CAPTURED_SPEED = 6, EXIT_SPEED = 4;
constexpr int16_t FASTEST = 10;
constexpr int16_t FIRING_PAST_END = -89;
constexpr int32_t FIRE_PAUSE = 1600;  // x the rank scale, >> 16
constexpr uint8_t FIRE_MAIN = 0x01, FIRE_SECOND = 0x02;

void follow_height(native_ctx_t* c, uint32_t body, uint32_t target) {
    if (rd16(c, RAM_GAME_FRAME) & 1) return;
    const bool above = s16at(c, target + OBJ_Y) >= s16at(c, body + OBJ_Y);
    const int16_t speed = int16_t(s16at(c, body + OBJ_SPEED) + (above ? -1 : 1));
    wr16(c, body + OBJ_SPEED, uint16_t(std::clamp<int16_t>(speed, -FASTEST, FASTEST)));
}

void fire(native_ctx_t* c, uint32_t body) {
    if (s16at(c, body + MP_STEER_LEFT) <= 0 || !Timer_Expired(c, body + OBJ_TIMER)) return;
    uint8_t requests = uint8_t(rd8(c, body + MP_FIRE));
    if (Body_OnPeriod(c, uint16_t((Body_Headroom(c) * 5u) >> 6))) requests |= FIRE_MAIN;
    wr8(c, body + MP_FIRE, requests | FIRE_SECOND);
    wr16(c, body + OBJ_SPEED, 0);
}

// 0 when the body has left.
int steer(native_ctx_t* c, uint32_t body, uint32_t target) {
    if (!Timer_Expired(c, body + MP_STEER_LEFT)) {
        follow_height(c, body, target);
    } else if (s16at(c, body + OBJ_X) >= BODY_EXIT_X) {
        Body_Leave(c, body, HEIGHT_STATE_FREE, false);
        return 0;
    } else {
        wr16(c, body + OBJ_ANGLE, BODY_EXIT_ANGLE);
        wr16(c, body + OBJ_SPEED, EXIT_SPEED);
    }
    Obj_MoveByAngle(c, body, rd16(c, body + OBJ_ANGLE));
    fire(c, body);
    return 1;
}

}  // namespace

int Obj_11464E_Tick(native_ctx_t* c, uint32_t body) {
    if (Body_Ends(c, body)) {
        Body_StartDying(c, body, HEIGHT_STATE_DYING);
        return 0;
    }
    if (Mp_Has(c, body, MP_CAPTURED)) {
        wr16(c, body + OBJ_SPEED, CAPTURED_SPEED);
        Body_StartCaptured(c, body, HEIGHT_STATE_CAPTURED);
        return 0;
    }
    Obj_BlinkColour(c, body);
    // Without a target it picks one at once, skipping the steering and the vortex.
    bool pick = false;
    if (!Mp_Has(c, body, MP_CORE_LOST)) {
        const uint32_t target = rd32(c, body + BODY_TARGET_OBJ);
        if (target == 0) {
            pick = true;
        } else if (steer(c, body, target) == 0) {
            return 0;
        }
    }
    if (!pick) {
        Body_VortexPull(c, body);
        pick = s16at(c, body + OBJ_TIMER) < FIRING_PAST_END;
    }
    if (pick) {
        wr16(c, body + OBJ_TIMER, uint16_t((int32_t(Body_RankScale(c)) * FIRE_PAUSE) >> 16));
        wr32(c, body + BODY_TARGET_OBJ, rd32(c, RAM_TARGET_PLAYER));
    }
    Obj_SetState(c, body, HEIGHT_STATE_TICK);
    return 0;
}

int Obj_114800_Tick(native_ctx_t* c, uint32_t body) {
    Body_DyingWait(c, body, HEIGHT_STATE_DYING, HEIGHT_STATE_FREE, false);
    return 0;
}

int Obj_114814_Tick(native_ctx_t* c, uint32_t body) {
    Obj_Free(c, body);
    return 0;
}

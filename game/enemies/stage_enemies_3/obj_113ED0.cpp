// The stage-table enemy's body. Its fire requests are a running count that
// names the gun part to fire next: the count steps on the rank-scaled
// period while a fire cycle is on, and a rank-scaled pause follows each
// full round of seven. Its target point moves every 128 frames. With its
// core lost it neither steers nor fires.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/obj_113ED0.h"
#include "game/enemies/stage_enemies_3/steering_bodies.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint8_t TURN = 2;
constexpr uint16_t LEAVING_FRAMES = 2;
constexpr uint8_t GUN_ROUND = 7;
constexpr int32_t ROUND_PAUSE = 640;  // x the rank scale, >> 16
constexpr int16_t RETARGET_X = 160, RETARGET_Y = 70;

// Steps the gun count while a fire cycle is on.
void fire(native_ctx_t* c, uint32_t body) {
    if (!Timer_Expired(c, body + OBJ_TIMER) || s16at(c, body + MP_STEER_LEFT) <= 0) {
        wr8(c, body + MP_FIRE, 0);
        return;
    }
    if (!Body_OnPeriod(c, uint16_t(Body_Headroom(c) >> 6))) return;
    const uint8_t gun = uint8_t(rd8(c, body + MP_FIRE));
    wr8(c, body + MP_FIRE, (gun + 1) & 7);
    if ((gun & 7) == GUN_ROUND)
        wr16(c, body + OBJ_TIMER, uint16_t((int32_t(Body_RankScale(c)) * ROUND_PAUSE) >> 16));
}

}  // namespace

int Obj_113ED0_Tick(native_ctx_t* c, uint32_t body) {
    if (Body_Ends(c, body)) {
        wr8(c, body + MP_FIRE, 0);
        Body_StartDying(c, body, TABLE_BODY_STATE_DYING);
        return 0;
    }
    if (Mp_Has(c, body, MP_CAPTURED)) {
        Body_StartCaptured(c, body, TABLE_BODY_STATE_CAPTURED);
        return 0;
    }
    Obj_BlinkColour(c, body);
    if (Mp_Has(c, body, MP_CORE_LOST)) {
        wr8(c, body + MP_FIRE, 0);
    } else {
        uint32_t a;
        if (!Body_Steer(c, body, s16at(c, body + MP_TARGET_X), s16at(c, body + MP_TARGET_Y), BODY_EXIT_X, &a)) {
            Body_Leave(c, body, TABLE_BODY_STATE_LEAVING, true);
            wr16(c, body + OBJ_TIMER, LEAVING_FRAMES);
            return 0;
        }
        Body_Turn(c, body, a, TURN);
        Obj_MoveByAngle(c, body, rd16(c, body + OBJ_ANGLE));
        fire(c, body);
    }
    Body_VortexPull(c, body);
    if ((rd16(c, RAM_GAME_FRAME) & 127) == 0) {
        wr16(c, body + MP_TARGET_X, uint16_t((Mp_Random(c) & 127) + RETARGET_X));
        wr16(c, body + MP_TARGET_Y, uint16_t(RETARGET_Y));
    }
    Obj_SetState(c, body, BODY_STATE_STAGE_TABLE);
    return 0;
}

int Obj_114092_Tick(native_ctx_t* c, uint32_t body) {
    if (Timer_Expired(c, body + OBJ_TIMER))
        Obj_Free(c, body);
    else
        Obj_SetState(c, body, TABLE_BODY_STATE_LEAVING);
    return 0;
}

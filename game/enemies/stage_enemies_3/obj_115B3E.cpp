// The body with a second weapon: it steers like the model body, but its
// target point keeps level with the target player, and while it fires it
// also asks for its second weapon on the frames whose count has none of the
// bits 0x23 set. Captured, it hands the capturing player a helper object.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/obj_115B3E.h"
#include "game/enemies/stage_enemies_3/steering_bodies.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint8_t TURN = 2;
constexpr uint32_t PERIOD_SCALE = 46080;  // x the headroom, >> 16
constexpr uint16_t SECOND_WEAPON_FRAMES = 0x23;
constexpr uint8_t FIRE_MAIN = 0x01, FIRE_SECOND = 0x02;
constexpr uint16_t FIRE_CYCLE = 100;
constexpr int16_t RETARGET_X = 220, RETARGET_BELOW = 16;

void fire(native_ctx_t* c, uint32_t body) {
    if (s16at(c, body + MP_STEER_LEFT) <= 0 || rd8(c, body + BODY_FIRE_READY) == 0) return;
    uint8_t requests = uint8_t(rd8(c, body + MP_FIRE));
    if (Body_OnPeriod(c, uint16_t((uint32_t(Body_Headroom(c)) * PERIOD_SCALE) >> 16))) requests |= FIRE_MAIN;
    if ((rd16(c, RAM_GAME_FRAME) & SECOND_WEAPON_FRAMES) == 0) requests |= FIRE_SECOND;
    wr8(c, body + MP_FIRE, requests);
}

}  // namespace

int Obj_115B3E_Tick(native_ctx_t* c, uint32_t body) {
    if (Body_Ends(c, body)) {
        Body_StartDying(c, body, SECOND_BODY_STATE_DYING);
        return 0;
    }
    if (Mp_Has(c, body, MP_CAPTURED)) {
        Obj_Spawn(c, rd32(c, body + OBJ_HIT_PARTNER), SECOND_BODY_STATE_CAPTURED_HELPER, PART_GROUP_FIRST,
                  PART_GROUP_COUNT, 0);
        Body_StartCaptured(c, body, SECOND_BODY_STATE_CAPTURED);
        return 0;
    }
    Obj_BlinkColour(c, body);
    if (!Mp_Has(c, body, MP_CORE_LOST)) {
        uint32_t a;
        if (!Body_Steer(c, body, s16at(c, body + MP_TARGET_X), s16at(c, body + MP_TARGET_Y), BODY_EXIT_X, &a)) {
            Mp_Set(c, body, MP_GONE);
            Obj_Free(c, body);
            Obj_SetState(c, body, SECOND_BODY_STATE_FREED);
            return 0;
        }
        Body_Turn(c, body, a, TURN);
        Body_MoveAndSlow(c, body);
        fire(c, body);
    }
    Body_VortexPull(c, body);
    if (Timer_Expired(c, body + OBJ_TIMER)) {
        wr8(c, body + BODY_FIRE_READY, 0xFF);
        wr16(c, body + OBJ_TIMER, FIRE_CYCLE);
        wr16(c, body + MP_TARGET_X, uint16_t((Mp_Random(c) & 31) + RETARGET_X));
        const uint32_t player = rd32(c, RAM_TARGET_PLAYER);
        wr16(c, body + MP_TARGET_Y, uint16_t(rd16(c, player + OBJ_Y) + RETARGET_BELOW));
    }
    Obj_SetState(c, body, SECOND_BODY_STATE_TICK);
    return 0;
}

int Obj_115D14_Tick(native_ctx_t* c, uint32_t body) {
    Obj_Free(c, body);
    return 0;
}

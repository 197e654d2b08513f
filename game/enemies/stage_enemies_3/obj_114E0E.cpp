// The accelerating body: it keeps its heading and gathers speed, a quarter
// pixel more every frame until it is faster than 9, then flies on until it
// leaves the screen on any side. It raises no fire requests; with its core
// lost it stands still and the vortex leaves it alone.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/obj_114E0E.h"
#include "game/enemies/stage_enemies_3/steering_bodies.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t THRUST = 34;  // u16, four times the speed

constexpr int16_t CAPTURED_SPEED = 6;
constexpr int16_t TOP_ACCELERATING_SPEED = 9;
constexpr int16_t LEFT = -99, RIGHT = BODY_EXIT_X, TOP = -49, BOTTOM = 281;

bool off_screen(native_ctx_t* c, uint32_t body) {
    const int16_t x = s16at(c, body + OBJ_X), y = s16at(c, body + OBJ_Y);
    return x < LEFT || x >= RIGHT || y < TOP || y > BOTTOM;
}

}  // namespace

int Obj_114E0E_Tick(native_ctx_t* c, uint32_t body) {
    if (Body_Ends(c, body)) {
        Body_StartDying(c, body, THRUSTER_STATE_DYING);
        return 0;
    }
    if (Mp_Has(c, body, MP_CAPTURED)) {
        wr16(c, body + OBJ_SPEED, CAPTURED_SPEED);
        Body_StartCaptured(c, body, THRUSTER_STATE_CAPTURED);
        return 0;
    }
    Obj_BlinkColour(c, body);
    if (!Mp_Has(c, body, MP_CORE_LOST)) {
        if (s16at(c, body + OBJ_SPEED) <= TOP_ACCELERATING_SPEED) {
            wr16(c, body + THRUST, uint16_t(rd16(c, body + THRUST) + 1));
        } else if (off_screen(c, body)) {
            Body_Leave(c, body, THRUSTER_STATE_FREE, false);
            return 0;
        }
        wr16(c, body + OBJ_SPEED, uint16_t(rd16(c, body + THRUST) >> 2));
        Obj_MoveByAngle(c, body, rd16(c, body + OBJ_ANGLE));
        Body_VortexPull(c, body);
    }
    Obj_SetState(c, body, THRUSTER_STATE_TICK);
    return 0;
}

int Obj_114F38_Tick(native_ctx_t* c, uint32_t body) {
    Obj_Free(c, body);
    return 0;
}

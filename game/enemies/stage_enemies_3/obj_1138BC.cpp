// The steps the steering bodies share, and the model body: it steers toward
// a target point that moves every 100 frames, raises a fire request on its
// rank-scaled period once its first fire cycle is over, and when its
// steering time runs out turns up and to the right until it has left.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/obj_1138BC.h"
#include "game/enemies/stage_enemies_3/steering_bodies.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr int16_t VORTEX_X = 160, VORTEX_Y = 116;
// Added to the bearing from the vortex centre out to the body. With 256 steps to a circle, 128
// would head straight in, so 88 pulls inward with a sideways part.
constexpr uint8_t VORTEX_TURN = 88;
constexpr int16_t SLOWEST_CRUISE = 6;
constexpr uint8_t TURN = 3;
constexpr uint16_t FIRE_CYCLE = 100;
constexpr int16_t RETARGET_X = 230, RETARGET_Y = 80;

}  // namespace

// Hit points are compared as a signed long, so zero and overkill below zero both end the body, and
// a clear-all ends it whatever it has left.
bool Body_Ends(native_ctx_t* c, uint32_t body) {
    return Enemy_ClearAll(c) || int32_t(rd32(c, body + OBJ_HP)) <= 0;
}

void Body_StartDying(native_ctx_t* c, uint32_t body, uint32_t next) {
    wr8(c, body + OBJ_COLOUR, rd8(c, body + OBJ_BASE_COLOUR));
    // Parts read this flag through the body: a waiting gun no longer leaps, and the smoke emitter
    // puffs and sinks the body.
    Mp_Set(c, body, MP_DYING);
    wr16(c, body + OBJ_TIMER, BODY_DYING_FRAMES);
    Obj_SetState(c, body, next);
}

void Body_StartCaptured(native_ctx_t* c, uint32_t body, uint32_t next) {
    wr8(c, body + OBJ_COLOUR, rd8(c, body + OBJ_BASE_COLOUR));
    // The smoke emitter reads this timer too: it puffs when a random 0 to 1023 is at least the
    // time left.
    wr16(c, body + OBJ_TIMER, BODY_CAPTURED_FRAMES);
    Obj_SetState(c, body, next);
}

// MP_GONE goes up while the record still stands, because guns and smoke read it there; `next` must
// lead to the state that frees the body. Pass free_held only if BODY_HELD names a record this body
// owns.
void Body_Leave(native_ctx_t* c, uint32_t body, uint32_t next, bool free_held) {
    Mp_Set(c, body, MP_GONE);
    if (free_held) Obj_Free(c, rd32(c, body + BODY_HELD));
    Obj_SetState(c, body, next);
}

void Body_DyingWait(native_ctx_t* c, uint32_t body, uint32_t self, uint32_t next, bool free_held) {
    if (Timer_Expired(c, body + OBJ_TIMER))
        Body_Leave(c, body, next, free_held);
    else
        Obj_SetState(c, body, self);
}

uint32_t Body_AimAt(native_ctx_t* c, uint32_t body, int16_t x, int16_t y) {
    // The casts recover the sign: aiming at x 160 from x 200 gives -40.
    return Obj_Atan2(c, int16_t(x - rd16(c, body + OBJ_X)), int16_t(y - rd16(c, body + OBJ_Y)));
}

// Writes the heading in both cases. False means the steering time is over and the body has reached
// exit_x, so the caller should make it leave.
bool Body_Steer(native_ctx_t* c, uint32_t body, int16_t x, int16_t y, int16_t exit_x, uint32_t* heading) {
    if (!Timer_Expired(c, body + MP_STEER_LEFT)) {
        *heading = Body_AimAt(c, body, x, y);
        return true;
    }
    *heading = BODY_EXIT_ANGLE;
    return s16at(c, body + OBJ_X) < exit_x;
}

// Turns the shorter way round by testing bit 7 of the difference: from 250 toward 10 the
// difference is 16, so the angle goes up and wraps through 0. Only the low byte is written, so no
// carry reaches the high one. An equal angle still steps up, so the body swings about its target
// instead of settling.
void Body_Turn(native_ctx_t* c, uint32_t body, uint32_t target, uint8_t step) {
    const uint32_t low = body + OBJ_ANGLE + 1;
    const uint8_t a = uint8_t(rd8(c, low));
    const bool left = ((target - rd16(c, body + OBJ_ANGLE)) & 0x80) != 0;
    wr8(c, low, uint8_t(left ? a - step : a + step));
}

void Body_MoveAndSlow(native_ctx_t* c, uint32_t body) {
    Obj_MoveByAngle(c, body, rd16(c, body + OBJ_ANGLE));
    const int16_t speed = s16at(c, body + OBJ_SPEED);
    // The move above used the old speed. A body at 20 needs 14 frames to slow to 6; one already at
    // 6 or below keeps its speed.
    if (speed > SLOWEST_CRUISE) wr16(c, body + OBJ_SPEED, uint16_t(speed - 1));
}

void Body_VortexPull(native_ctx_t* c, uint32_t body) {
    if (!Obj_InVortex(c, body)) return;
    const uint16_t speed = rd16(c, body + OBJ_SPEED);
    // The speed is borrowed for one pull of -5 to 10, so on some frames the body is pushed back,
    // and the saved speed is restored after the move.
    wr16(c, body + OBJ_SPEED, uint16_t((Mp_Random(c) & 15) - 5));
    const int16_t dx = int16_t(rd16(c, body + OBJ_X) - VORTEX_X), dy = int16_t(rd16(c, body + OBJ_Y) - VORTEX_Y);
    Obj_MoveByAngle(c, body, (Obj_Atan2(c, dx, dy) + VORTEX_TURN) & 255);
    wr16(c, body + OBJ_SPEED, speed);
}

// Shrinks as rank rises, which shortens the fire periods: at rank 0 the model body gets 384 * 5 /
// 32 = 60 frames, at rank 192 it gets 30.
uint16_t Body_Headroom(native_ctx_t* c) { return uint16_t(384 - rd16(c, RAM_RANK_WORD)); }

// At rank 0 this is 3072, which the stage-table body turns into a pause of 3072 * 640 / 65536 = 30
// frames.
int16_t Body_RankScale(native_ctx_t* c) { return int16_t(rd16(c, RAM_RANK_WORD) * 8 + 3072); }

bool Body_OnPeriod(native_ctx_t* c, uint16_t divisor) {
    // Zero is caught before the modulo and means every frame. The frame count is global, so bodies
    // with equal divisors come due together.
    return divisor == 0 || rd16(c, RAM_GAME_FRAME) % divisor == 0;
}

int Obj_1138BC_Tick(native_ctx_t* c, uint32_t body) {
    // Tested before capture, so a body with no hit points left dies even if it is also marked
    // captured.
    if (Body_Ends(c, body)) {
        Body_StartDying(c, body, MODEL_STATE_DYING);
        return 0;
    }
    if (Mp_Has(c, body, MP_CAPTURED)) {
        Body_StartCaptured(c, body, MODEL_STATE_CAPTURED);
        return 0;
    }
    Obj_BlinkColour(c, body);
    if (!Mp_Has(c, body, MP_CORE_LOST)) {
        uint32_t a;
        if (!Body_Steer(c, body, s16at(c, body + MP_TARGET_X), s16at(c, body + MP_TARGET_Y), BODY_EXIT_X, &a)) {
            Body_Leave(c, body, MODEL_STATE_FREE, true);
            return 0;
        }
        Body_Turn(c, body, a, TURN);
        Body_MoveAndSlow(c, body);
        // No fire is requested once the steering time is over or before the first cycle has set
        // BODY_FIRE_READY.
        if (s16at(c, body + MP_STEER_LEFT) > 0 && rd8(c, body + BODY_FIRE_READY) != 0 &&
            Body_OnPeriod(c, uint16_t((Body_Headroom(c) * 5u) >> 5)))
            wr8(c, body + MP_FIRE, rd8(c, body + MP_FIRE) | 1);
    }
    // Outside the core test, so a body that lost its core is still dragged and still runs its
    // timer.
    Body_VortexPull(c, body);
    if (Timer_Expired(c, body + OBJ_TIMER)) {
        wr8(c, body + BODY_FIRE_READY, 0xFF);
        wr16(c, body + OBJ_TIMER, FIRE_CYCLE);
        // The new target lies at x 230 to 245 and y 80 to 143.
        wr16(c, body + MP_TARGET_X, uint16_t((Mp_Random(c) & 15) + RETARGET_X));
        wr16(c, body + MP_TARGET_Y, uint16_t((Mp_Random(c) & 63) + RETARGET_Y));
    }
    Obj_SetState(c, body, MODEL_STATE_TICK);
    return 0;
}

int Obj_113A2C_Tick(native_ctx_t* c, uint32_t body) {
    Body_DyingWait(c, body, MODEL_STATE_DYING, MODEL_STATE_FREE, true);
    return 0;
}

int Obj_113A4E_Tick(native_ctx_t* c, uint32_t body) {
    Obj_Free(c, body);
    return 0;
}

// ---- rows --------------------------------------------------------------------------

TQ_WRAP_OBJ(1138BC, Obj_1138BC_Tick)
TQ_WRAP_OBJ(113A2C, Obj_113A2C_Tick)
TQ_WRAP_OBJ(113A4E, Obj_113A4E_Tick)
TQ_WRAP_OBJ(113ED0, Obj_113ED0_Tick)
TQ_WRAP_OBJ(114092, Obj_114092_Tick)
TQ_WRAP_OBJ(11464E, Obj_11464E_Tick)
TQ_WRAP_OBJ(114800, Obj_114800_Tick)
TQ_WRAP_OBJ(114814, Obj_114814_Tick)
TQ_WRAP_OBJ(114E0E, Obj_114E0E_Tick)
TQ_WRAP_OBJ(114F38, Obj_114F38_Tick)
TQ_WRAP_OBJ(115092, Obj_115092_Tick)
TQ_WRAP_OBJ(11509A, Obj_11509A_Tick)
TQ_WRAP_OBJ(1150E0, Obj_1150E0_Tick)
TQ_WRAP_OBJ(115304, Obj_115304_Tick)
TQ_WRAP_OBJ(115326, Obj_115326_Tick)
TQ_WRAP_OBJ(115334, Obj_115334_Tick)
TQ_WRAP_OBJ(1153B8, Obj_1153B8_Tick)
TQ_WRAP_OBJ(115B3E, Obj_115B3E_Tick)
TQ_WRAP_OBJ(115D14, Obj_115D14_Tick)

namespace {

// Also holds the ticks of other bodies; a row needs its TQ_WRAP_OBJ line above.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(1138BC), TQ_ROW_OBJ(113A2C), TQ_ROW_OBJ(113A4E), TQ_ROW_OBJ(113ED0), TQ_ROW_OBJ(114092),
    TQ_ROW_OBJ(11464E), TQ_ROW_OBJ(114800), TQ_ROW_OBJ(114814), TQ_ROW_OBJ(114E0E), TQ_ROW_OBJ(114F38),
    TQ_ROW_OBJ(115092), TQ_ROW_OBJ(11509A), TQ_ROW_OBJ(1150E0), TQ_ROW_OBJ(115304), TQ_ROW_OBJ(115326),
    TQ_ROW_OBJ(115334), TQ_ROW_OBJ(1153B8), TQ_ROW_OBJ(115B3E), TQ_ROW_OBJ(115D14),
};

}  // namespace

const tq_native_group_t tq_rows_obj_1138BC = {"obj_1138BC", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};

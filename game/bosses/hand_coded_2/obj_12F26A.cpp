// The wander object of the boss 0x12CB72: while the script lets it, it
// pushes the lead member out along a heading, faster each frame, then lets
// the speed run out and turns back toward where it started with a random
// twist, so that the lead bobs around the path the script gives it.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SET_UP = 0x12F27A, WANDER = 0x12F29E;
// +20/+24 the offset it has added to the lead; +32 a byte angle in the low
// byte of the word; +34 set while it is on its way back.
enum : uint32_t { RETURNING = 34, ANGLE_BYTE = 33 };
constexpr uint16_t START_FRAMES = 10;
constexpr uint16_t FIRST_ANGLE = 192;
constexpr int16_t SPEED_STEP = 3, TOP_SPEED = 160;
constexpr uint16_t TWIST = 0xF;
constexpr int16_t TWIST_CENTRE = 8;

}  // namespace

int Obj_12F26A_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_TIMER, START_FRAMES);
    Obj_SetState(c, obj, SET_UP);
    return 0;
}

int Obj_12F27A_Tick(native_ctx_t* c, uint32_t obj) {
    if (!B12CB72_WaitOver(c, obj)) {
        Obj_SetState(c, obj, SET_UP);
        return 0;
    }
    wr32(c, obj + OBJ_X, 0);
    wr32(c, obj + OBJ_Y, 0);
    wr16(c, obj + OBJ_SPEED, 0);
    wr16(c, obj + OBJ_ANGLE, FIRST_ANGLE);
    wr8(c, obj + RETURNING, 0);
    Obj_SetState(c, obj, WANDER);
    return 0;
}

int Obj_12F29E_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_Shutdown(c)) {
        Obj_Free(c, obj);
        return 0;
    }
    int16_t speed = s16at(c, obj + OBJ_SPEED);
    if (rd8(c, B12CB72_WANDER_ON) == 0 || rd8(c, obj + RETURNING) != 0) {
        speed = int16_t(speed - SPEED_STEP);
        if (speed <= 0) {
            wr8(c, obj + RETURNING, 0);
            speed = 0;
            const int32_t x = int32_t(rd32(c, obj + OBJ_X)), y = int32_t(rd32(c, obj + OBJ_Y));
            wr16(c, obj + OBJ_ANGLE, uint16_t(Obj_Atan2(c, int16_t(-(x >> 8)), int16_t(-(y >> 8)))));
            const uint8_t twist = uint8_t((HandBoss_Rand(c) & TWIST) - TWIST_CENTRE);
            wr8(c, obj + ANGLE_BYTE, uint8_t(rd8(c, obj + ANGLE_BYTE) + twist));
        }
    } else {
        speed = int16_t(speed + SPEED_STEP);
        // The speed moves in steps of 3 from 0 and never equals 160.
        if (speed >= TOP_SPEED) wr8(c, obj + RETURNING, 0xFF);
    }
    wr16(c, obj + OBJ_SPEED, uint16_t(speed));

    const uint16_t h = rd16(c, obj + OBJ_ANGLE);
    const int32_t dx = (int32_t(speed) * HandBoss_Cosine(c, h)) >> 8;
    const int32_t dy = (int32_t(speed) * HandBoss_Sine(c, h)) >> 8;
    const uint32_t lead = B12CB72_Lead(c);
    add_long(c, obj + OBJ_X, uint32_t(dx));
    add_long(c, lead + B12CB72_X3, uint32_t(dx));
    add_long(c, obj + OBJ_Y, uint32_t(dy));
    add_long(c, lead + B12CB72_Y3, uint32_t(dy));
    Obj_SetState(c, obj, WANDER);
    return 0;
}

TQ_WRAP_OBJ(12F26A, Obj_12F26A_Tick)
TQ_WRAP_OBJ(12F27A, Obj_12F27A_Tick)
TQ_WRAP_OBJ(12F29E, Obj_12F29E_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(12F26A), TQ_ROW_OBJ(12F27A), TQ_ROW_OBJ(12F29E)};

}  // namespace

const tq_native_group_t tq_rows_obj_12F26A = {"obj_12F26A", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};

// Homing pods: start 0x0CABAC and tick 0x0CABF4.
#include "game/objects/obj_0CABAC.h"

#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "game/objects/player_shot.h"
#include "native/tq_wrappers.h"

namespace {

// The pod counts no frames, so the first byte of OBJ_TIMER is free to hold the ray flag. The tick
// reads the parent, POD_DX and POD_DY, which Obj_CABAC_Tick does not set, so whoever creates the
// pod must fill them in.
enum : uint32_t {
    POD_RAY_OUT = OBJ_TIMER,   // byte +6: 0xFF while the ray is out
    POD_DX = 12,       // s16 offset from the ship
    POD_DY = 14,
    POD_KIND = 34,     // u8 shot kind
};
enum : uint32_t {
    SHIP_INDEX = 34,
    SHIP_INPUT = 68,   // u32 input channel; current byte bit 4 = fire, active low
    SHIP_LIVES = PLAYER_LIVES,
    SHIP_SHOT_LEVEL = 84,
    SHIP_FLAGS = 101,  // bit 0 destroyed
};
constexpr uint32_t POD_ONE = 0x10000;
// The ray starts from the pod again each frame, so its speed is in effect its reach: 24 on the
// first frame out, then 88, 152 and so on.
constexpr uint16_t RAY_START_SPEED = 24, RAY_ACCEL = 64;

// The frame of the heading's direction in a table of 32.
uint32_t frame_by_heading(native_ctx_t* c, uint32_t table, uint16_t heading) {
    // Adding 1024, half of a 2048-wide step, rounds to the nearest direction; the 16-bit cut makes
    // 0xFC00 wrap to entry 0 instead of reading entry 32.
    return rd32(c, table + 4 * (uint16_t(heading + 1024) >> 11));
}

}  // namespace

uint32_t Shot_AimAtTarget(native_ctx_t* c, uint32_t shot, uint32_t target) {
    // Box edges are offsets from the object's position. A target at x 100 with edges 0 and 31 has
    // its centre at 115; from a shot at x 50, centre 58, dx is 57.
    const int16_t dx = int16_t(rd16(c, target + OBJ_X) +
                               (uint16_t(rd16(c, target + OBJ_BOX_LEFT) + rd16(c, target + OBJ_BOX_RIGHT)) >> 1) -
                               (rd16(c, shot + OBJ_X) + 8));
    const int16_t dy = int16_t(rd16(c, target + OBJ_Y) +
                               (uint16_t(rd16(c, target + OBJ_BOX_TOP) + rd16(c, target + OBJ_BOX_BOTTOM)) >> 1) -
                               (rd16(c, shot + OBJ_Y) + 8));
    return Obj_Atan2(c, dx, dy);
}

int Obj_CABAC_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr16(c, obj + OBJ_BOX_LEFT, 2);
    wr16(c, obj + OBJ_BOX_TOP, 2);
    wr16(c, obj + OBJ_BOX_RIGHT, 13);
    wr16(c, obj + OBJ_BOX_BOTTOM, 13);
    wr8(c, obj + POD_KIND, 1);
    wr16(c, obj + OBJ_ANGLE, 0);
    wr32(c, obj + OBJ_ATTACK, 0x8000);
    wr32(c, obj + OBJ_HP, POD_ONE);
    wr8(c, obj + POD_RAY_OUT, 0);
    Obj_SetState(c, obj, OBJ_STATE_POD_TICK);
    return 0;
}

int Obj_CABF4_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_FLIP, 0);
    const uint32_t ship = rd32(c, obj + OBJ_PARENT);
    // Negative lives, a destroyed ship or a level below 12 hide the pod but leave its heading, ray
    // flag and speed as they are, so it later resumes from them.
    if (s16at(c, ship + SHIP_LIVES) < 0 || (rd8(c, ship + SHIP_FLAGS) & 1) ||
        s16at(c, ship + SHIP_SHOT_LEVEL) <= 11) {
        Obj_SetState(c, obj, OBJ_STATE_POD_TICK);
        return 0;
    }

    // Aim from where the object was left last frame (the ray's place while it was out).
    const bool fire = !(rd8(c, rd32(c, ship + SHIP_INPUT)) & 0x10);
    // Without fire or a target the aim stays 0, and the pod swings back to heading 0.
    uint16_t aim = 0;
    if (fire) {
        const uint32_t end = rd32(c, COLL_TARGET_END);
        // An end at or before the start counts as an empty list; one more than 600 bytes past it
        // is refused before an entry is read.
        if (end > COLL_TARGET_LIST && end - COLL_TARGET_LIST > 4 * POD_TARGET_CAP) return -1;
        uint32_t target = 0;
        for (uint32_t p = COLL_TARGET_LIST; p < end; p += 4) {
            const uint32_t t = rd32(c, p);
            const uint8_t f = rd8(c, t + OBJ_COLL_FLAGS);
            // Flag 0x08 excludes an object and 0x04 wins at once. Otherwise the last candidate in
            // the list is kept, not the nearest.
            if (f & 0x08) continue;
            target = t;
            if (f & 0x04) break;
        }
        if (target) aim = uint16_t(Shot_AimAtTarget(c, obj, target) << 8);
    }
    // A 32nd of the difference a frame: from below it stops up to 31 short.
    const uint16_t heading0 = rd16(c, obj + OBJ_ANGLE);
    // The signed 16-bit difference picks the shorter way round: from 0xF000 to an aim of 0x1000 it
    // is +0x2000, so the heading goes to 0xF100.
    const uint16_t heading = uint16_t(heading0 + (s16(uint16_t(aim - heading0)) >> 5));
    wr16(c, obj + OBJ_ANGLE, heading);

    wr16(c, obj + OBJ_X, uint16_t(rd16(c, ship + OBJ_X) + rd16(c, obj + POD_DX)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, ship + OBJ_Y) + rd16(c, obj + POD_DY)));
    if (((rd16(c, ship + SHIP_INDEX) + rd16(c, RAM_GAME_FRAME)) & 1) == 0) {
        wr32(c, obj + OBJ_FRAME, frame_by_heading(c, ROM_POD_FRAMES, heading));
        const uint16_t x = rd16(c, obj + OBJ_X), y = rd16(c, obj + OBJ_Y);
        // Shake applies to the picture alone; putting x and y back keeps it out of the ray's path
        // and hit test.
        wr16(c, obj + OBJ_X, uint16_t(x + rd16(c, RAM_SHAKE)));
        wr16(c, obj + OBJ_Y, uint16_t(y + rd16(c, RAM_SHAKE_Y)));
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        wr16(c, obj + OBJ_X, x);
        wr16(c, obj + OBJ_Y, y);
    }

    if (rd8(c, obj + POD_RAY_OUT) == 0) {
        // Fire matters just for the launch: a ray that is out flies on after release until health,
        // rectangle or terrain ends it.
        if ((rd8(c, RAM_PLAYER_FLAGS) & PLAYER_FLAG_CONTROLS_OFF) || !fire) {
            Obj_SetState(c, obj, OBJ_STATE_POD_TICK);
            return 0;
        }
        wr8(c, obj + POD_RAY_OUT, 0xFF);
        wr16(c, obj + OBJ_SPEED, RAY_START_SPEED);
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) > 0) {
        Obj_MoveByAngle(c, obj, heading >> 8);
        const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
        if (x >= s16at(c, ROM_POD_RAY_RECT) && x <= s16at(c, ROM_POD_RAY_RECT + 2) &&
            y >= s16at(c, ROM_POD_RAY_RECT + 4) && y <= s16at(c, ROM_POD_RAY_RECT + 6) &&
            !Terrain_TestPoint(c, uint16_t(x + 8), uint16_t(y + 8))) {
            wr16(c, obj + OBJ_SPEED, uint16_t(rd16(c, obj + OBJ_SPEED) + RAY_ACCEL));
            wr32(c, obj + OBJ_FRAME, frame_by_heading(c, ROM_POD_RAY_FRAMES, heading));
            if (Obj_DrawSprite(c, obj) < 0) return -1;
            Shot_AppendPlayerShot(c, obj);
            Obj_SetState(c, obj, OBJ_STATE_POD_TICK);
            return 0;
        }
    }
    // Destroyed, off the rectangle or into terrain: back to the pod next frame.
    wr32(c, obj + OBJ_HP, POD_ONE);
    // With the flag down and health refilled, held fire can launch a new ray on the next tick,
    // again from speed 24.
    wr8(c, obj + POD_RAY_OUT, 0);
    Obj_SetState(c, obj, OBJ_STATE_POD_TICK);
    return 0;
}

TQ_WRAP_OBJ(0CABAC, Obj_CABAC_Tick)
TQ_WRAP_OBJ(0CABF4, Obj_CABF4_Tick)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0CABAC),
    TQ_ROW_OBJ(0CABF4),
};
}  // namespace

const tq_native_group_t tq_rows_obj_0CABAC = {"obj_0CABAC", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};

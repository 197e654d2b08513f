// The gun carrier's drop pods. A pod hangs on the carrier until the carrier's
// release count passes its index, shakes loose over a few stages, rises,
// falls to the ground and after a pause lets out what it carries. The
// carrier positions and draws it; the pod clears its bit in the carrier's
// mask when it is done, so that the carrier knows when it may end.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/gun_carrier.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/enemies/stage_enemies_2/obj_0F778A.h"
#include "game/objects/obj_0DC076.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t POD_REC = 0x0F7AE6 - MOVER_HP;
constexpr uint32_t POD_FRAME_REC = 0x0F7B22;
constexpr uint32_t VORTEX_FRAME = 0x0F7B40;

constexpr uint16_t HEADING_DOWN = 270;
constexpr uint16_t START_SPEED = 10;
// Speed is 16.16 fixed point, so this is about 0.61 per frame. From a speed of exactly 10 the pod
// rises for 16 frames, and the 17th turns it round.
constexpr uint32_t ACCEL = 40000;
constexpr int16_t FALL_SPEED_CAP = 50;
constexpr uint8_t COLOURED = 110;
constexpr int16_t HANG_DX = 29, HANG_DY = 1;
constexpr int16_t GROUND_PROBE_DX = 16, GROUND_PROBE_DY = 28;
constexpr int16_t LOWEST = 250;
constexpr uint32_t POINTS = 400;
constexpr uint8_t COLL_NO_DAMAGE = 0x02, COLL_TARGETED = 0x04;

// Numbers carry meaning: timed stages advance by adding 1, up to SHAKE_4 the carrier places the
// pod, and RISING must equal the carrier's POD_STAGE_FREE. The frame and mount tables are indexed
// by stage. Zero means finished.
enum : uint8_t {
    ATTACHED = 1,
    ON_WRECK = 2,
    SHAKE_1 = 3,
    SHAKE_2 = 4,
    SHAKE_3 = 5,
    SHAKE_4 = 6,
    RISING = 7,
    FALLING = 8,
    LANDED = 9,
    OPENING = 10,
    DONE = 11,
};
// These repeat the carrier's own sub-state numbers and must change with them.
constexpr uint8_t CARRIER_GONE = 9, CARRIER_INTACT_LAST = 3;

uint16_t pod_index(native_ctx_t* c, uint32_t pod) { return rd16(c, pod + POD_INDEX); }

// Pod 2 clears bit 0x04. Clearing a bit twice does no harm, which matters because the vortex path
// calls this on every frame it runs.
void detach(native_ctx_t* c, uint32_t pod) {
    const uint32_t carrier = rd32(c, pod + OBJ_PARENT);
    const uint8_t bit = uint8_t(1u << (pod_index(c, pod) & 7));
    wr8(c, carrier + CARRIER_PODS, uint8_t(rd8(c, carrier + CARRIER_PODS) & ~bit));
}

bool released(native_ctx_t* c, uint32_t pod) {
    // The release count is compared with the index, so a count of 2 lets go of pods 0 and 1.
    return pod_index(c, pod) < rd8(c, rd32(c, pod + OBJ_PARENT) + CARRIER_RELEASE);
}

// Counts the stage timer down; on its last frame the next stage begins with
// `next_frames` on the timer.
void timed_stage(native_ctx_t* c, uint32_t pod, uint8_t next_frames) {
    // A timer of 4 changes stage on the fourth call. It must start above 0, since 0 wraps to 255
    // and the stage would last 256 calls.
    const uint8_t n = rd8(c, pod + POD_TIMER);
    wr8(c, pod + POD_TIMER, uint8_t(n - 1));
    if (n == 1) {
        wr8(c, pod + POD_TIMER, next_frames);
        wr8(c, pod + POD_STAGE, uint8_t(rd8(c, pod + POD_STAGE) + 1));
    }
}

void move_y(native_ctx_t* c, uint32_t pod, uint32_t per_unit) {
    // The whole part of the speed multiplies a 16.16 step per unit; the fraction is left out.
    // Speed stays at 0 or above in both stages, so the direction comes from the factor table.
    const int32_t speed = s16at(c, pod + MOVE_SPEED);
    wr32(c, pod + OBJ_Y, rd32(c, pod + OBJ_Y) + uint32_t(speed) * rd32(c, per_unit));
}

// -1 for a stage the pod does not have.
int step_stage(native_ctx_t* c, uint32_t pod, uint8_t carrier_sub) {
    switch (rd8(c, pod + POD_STAGE)) {
    case ATTACHED:
        // Release is tested before the break, so a pod let go on the frame the carrier breaks
        // still shakes in full: 4 + 4 + 4 + 6 = 18 frames until it rises. From the wreck it joins
        // at SHAKE_4 and takes 6.
        if (released(c, pod)) {
            wr8(c, pod + POD_TIMER, 4);
            wr8(c, pod + POD_STAGE, SHAKE_1);
        } else if (carrier_sub > CARRIER_INTACT_LAST) {
            wr8(c, pod + POD_STAGE, ON_WRECK);
        }
        return 0;
    case ON_WRECK:
        if (released(c, pod)) {
            wr8(c, pod + POD_TIMER, 6);
            wr8(c, pod + POD_STAGE, SHAKE_4);
        }
        return 0;
    case SHAKE_1:
    case SHAKE_2: timed_stage(c, pod, 4); return 0;
    case SHAKE_3:
    case SHAKE_4: timed_stage(c, pod, 6); return 0;
    case RISING: {
        const int32_t speed = int32_t(rd32(c, pod + MOVE_SPEED) - rd32(c, pod + MOVE_ACCEL));
        // The turning frame sets the speed to 0 and does not move the pod, so the fall starts from
        // rest.
        if (speed < 0) {
            wr32(c, pod + MOVE_SPEED, 0);
            wr8(c, pod + POD_STAGE, FALLING);
        } else {
            wr32(c, pod + MOVE_SPEED, uint32_t(speed));
            move_y(c, pod, ROM_RISE_FACTORS);
        }
        return 0;
    }
    case FALLING: {
        wr32(c, pod + MOVE_SPEED, rd32(c, pod + MOVE_SPEED) + rd32(c, pod + MOVE_ACCEL));
        // The cap rewrites the high word alone, so the fraction survives: 51.2 becomes 50.2.
        if (s16at(c, pod + MOVE_SPEED) > FALL_SPEED_CAP) wr16(c, pod + MOVE_SPEED, FALL_SPEED_CAP);
        move_y(c, pod, ROM_FALL_FACTORS);
        const uint16_t x = uint16_t(rd16(c, pod + OBJ_X) + GROUND_PROBE_DX);
        const uint16_t y = uint16_t(rd16(c, pod + OBJ_Y) + GROUND_PROBE_DY);
        if (Terrain_TestPoint(c, x, y)) {
            wr8(c, pod + POD_TIMER, 6);
            wr8(c, pod + POD_STAGE, LANDED);
        }
        return 0;
    }
    case LANDED: timed_stage(c, pod, 15); return 0;
    case OPENING: {
        if (!Timer8_ReachedZero(c, pod + POD_TIMER)) return 0;
        // Coloured pods use the second set of four contents: pod 1 reads entry 1, or entry 5 when
        // coloured.
        const uint32_t k = pod_index(c, pod) + (rd8(c, pod + OBJ_BASE_COLOUR) ? 4u : 0u);
        const uint32_t content =
            Obj_Spawn(c, pod, rd32(c, DROP_POD_CONTENTS + 4 * k), ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        if (content != OBJ_NONE) {
            wr32(c, content + OBJ_X, rd32(c, pod + OBJ_X));
            wr32(c, content + OBJ_Y, rd32(c, pod + OBJ_Y));
        }
        // The pod is done even if its content found no slot. The tick then clears its bit in the
        // same frame.
        wr8(c, pod + POD_STAGE, DONE);
        return 0;
    }
    case DONE: return 0;
    default: return -1;
    }
}

int destroyed(native_ctx_t* c, uint32_t pod) {
    Pod_Explosion(c, pod, EXPL_STATE_BREAK_UP_SPREAD, 16, 16, rd16(c, pod + MOVE_HEADING), rd16(c, pod + MOVE_SPEED));
    detach(c, pod);
    // The object is kept rather than ended, because the carrier reaches later pods through this
    // one's link. Stage 0 makes the drawing skip it.
    wr8(c, pod + POD_STAGE, 0);
    return 0;
}

}  // namespace

int Obj_F778A_Tick(native_ctx_t* c, uint32_t pod) {
    const uint32_t carrier = rd32(c, pod + OBJ_PARENT);
    // The index arrives in the low word of the frame field and must be saved before Obj_SetFrame
    // overwrites it.
    wr16(c, pod + POD_INDEX, rd16(c, pod + OBJ_FRAME + 2));
    Obj_0CEDE4(c, pod, POD_REC);
    Obj_SetFrame(c, pod, POD_FRAME_REC);
    wr16(c, pod + MOVE_HEADING, HEADING_DOWN);
    wr16(c, pod + MOVE_SPEED, START_SPEED);
    wr32(c, pod + MOVE_ACCEL, ACCEL);
    wr8(c, pod + OBJ_COLL_FLAGS, rd8(c, pod + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE);
    wr8(c, pod + POD_STAGE, ATTACHED);
    // The base colour set here later selects the coloured mounts and contents as well, so it is
    // more than a palette choice.
    if (rd8(c, carrier + CARRIER_PODS) & CARRIER_COLOURED_PODS) {
        wr8(c, pod + OBJ_COLOUR, COLOURED);
        wr8(c, pod + OBJ_BASE_COLOUR, COLOURED);
    }
    wr32(c, pod + OBJ_X, rd32(c, carrier + OBJ_X));
    wr32(c, pod + OBJ_Y, rd32(c, carrier + OBJ_Y));
    add_word(c, pod + OBJ_X, HANG_DX);
    add_word(c, pod + OBJ_Y, HANG_DY);
    wr8(c, pod + OBJ_COLL_FLAGS, rd8(c, pod + OBJ_COLL_FLAGS) | COLL_TARGETED);
    Obj_SetState(c, pod, DROP_POD_MAIN);
    return 0;
}

int Obj_F7800_Tick(native_ctx_t* c, uint32_t pod) {
    const uint8_t carrier_sub = rd8(c, rd32(c, pod + OBJ_PARENT) + CARRIER_SUB);
    // A finished pod waits here until the carrier's sub-state is 0. This early return also keeps
    // its points and explosion from happening twice.
    if (rd8(c, pod + POD_STAGE) == 0) {
        if (carrier_sub == 0) Obj_StartDying(c, pod);
        return 0;
    }
    if (Bomb_VortexOpen(c)) {
        detach(c, pod);
        Obj_SetFrame(c, pod, VORTEX_FRAME);
        Obj_RelayTimer(c, POINTS);
        wr8(c, pod + OBJ_COLOUR, rd8(c, pod + OBJ_BASE_COLOUR));
        return Obj_ExplodeTick(c, pod);
    }
    if (int32_t(rd32(c, pod + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, pod, POINTS);
        return destroyed(c, pod);
    }
    // Pods that have not yet dropped go down with the carrier, while those from RISING on finish
    // by themselves. No points are given on this path.
    if (Enemy_ClearAll(c) || (carrier_sub == CARRIER_GONE && rd8(c, pod + POD_STAGE) <= SHAKE_4))
        return destroyed(c, pod);

    if (step_stage(c, pod, carrier_sub) < 0) return -1;
    // Read again because the step may have changed it. DONE falls through to the cleanup below,
    // the same one a pod takes when it sinks past LOWEST.
    const uint8_t stage = rd8(c, pod + POD_STAGE);
    if (stage != DONE) {
        // A free pod follows the vertical scroll from RISING on, but the horizontal scroll only
        // from LANDED, when it has to stay fixed to the ground.
        if (stage > SHAKE_4) {
            wr32(c, pod + OBJ_Y, rd32(c, pod + OBJ_Y) - rd32(c, RAM_SCROLL_VEL_Y));
            if (stage > FALLING) wr32(c, pod + OBJ_X, rd32(c, pod + OBJ_X) - rd32(c, RAM_SCROLL_VEL));
        }
        if (s16at(c, pod + OBJ_Y) <= LOWEST) {
            Obj_SetFrame(c, pod, rd32(c, DROP_POD_STAGE_FRAMES + 4u * stage));
            Obj_0D0DC2(c, pod);
            Obj_BlinkColour(c, pod);
            return 0;
        }
    }
    detach(c, pod);
    wr8(c, pod + POD_STAGE, 0);
    return 0;
}

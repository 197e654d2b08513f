// Trailing-link chain: the leader and its links.
#include <array>

#include "game/objects/obj_0CE9FC.h"

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Drives a leader that jitters along a line toward a distant fixed point, trailed by a chain of
// short-lived links. The leader's start spawns the links and keeps the newest; each link's own
// start then ties it to the one spawned before it. On a leader tick the places shift one link
// toward the newest, and the oldest takes the leader's new position. Active links draw themselves
// and act as hazards, and once the last has expired the leader frees itself.
constexpr int32_t TARGET_REACH = 4000;  // times a sine entry: the far point, about 16000 pixels out
constexpr uint16_t LEADER_SPEED = 28, LEADER_TIMER = 30;
constexpr uint8_t LINK_COLOUR = 46;
constexpr uint16_t LINK_LIFE = 20;
constexpr int16_t LINK_BOX = 5;

void copy_place(native_ctx_t* c, uint32_t to, uint32_t from) {
    wr32(c, to + OBJ_X, rd32(c, from + OBJ_X));
    wr32(c, to + OBJ_Y, rd32(c, from + OBJ_Y));
    wr16(c, to + OBJ_ANGLE, rd16(c, from + OBJ_ANGLE));
}

// The oldest link, or 0 when the walk from the newest runs past the cap.
uint32_t oldest_link(native_ctx_t* c, uint32_t newest) {
    uint32_t b = newest;
    for (uint32_t n = 0; n < CHAIN_MAX_WALK; n++) {
        const uint32_t older = rd32(c, b + LINK_OLDER);
        if (older == 0) return b;
        b = older;
    }
    return 0;
}

}  // namespace

int Obj_CE9FC_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y));
    add_word(c, obj + OBJ_X, s8at(c, obj + OBJ_PARAM));
    add_word(c, obj + OBJ_Y, s8at(c, obj + OBJ_PARAM + 1));
    wr16(c, obj + OBJ_ANGLE, rd8(c, obj + OBJ_PARAM + 2));

    // Each link is told the one spawned before it.
    uint32_t last = 0;
    for (uint32_t i = 0; i < CHAIN_LINKS; i++) {
        const uint32_t h = Obj_Spawn(c, obj, LINK_STATE_START, ENEMY_GROUP_FIRST, GROUP_PAIR, last);
        // A failed spawn leaves a shorter chain; with no link at all the leader frees itself on
        // its next tick.
        if (int32_t(h) <= 0) break;
        wr32(c, h + LINK_OLDER, 0);
        wr32(c, h + LINK_NEWER, 0);
        last = h;
    }
    wr32(c, obj + CHAIN_NEWEST, last);

    const uint32_t a = rd16(c, obj + OBJ_ANGLE);
    // Positions are 16.16 fixed point, so a table entry of 16384 would put the point 16384 * 4000
    // / 65536 = 1000 pixels out on that axis.
    wr32(c, obj + CHAIN_TARGET_X, rd32(c, obj + OBJ_X) + uint32_t(s16at(c, ROM_COSINE + 2 * a) * TARGET_REACH));
    wr32(c, obj + CHAIN_TARGET_Y, rd32(c, obj + OBJ_Y) + uint32_t(s16at(c, ROM_SINE + 2 * a) * TARGET_REACH));
    wr16(c, obj + OBJ_SPEED, LEADER_SPEED);
    wr16(c, obj + OBJ_TIMER, LEADER_TIMER);
    Obj_SetState(c, obj, CHAIN_STATE_LEADER);
    return 0;
}

int Obj_CEAA4_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t newest = rd32(c, obj + CHAIN_NEWEST);
    if (newest == 0) {
        Obj_Free(c, obj);
        return 0;
    }
    // Checked before anything is changed, so a declined tick leaves the chain and the leader as
    // they were.
    if (oldest_link(c, newest) == 0) return -1;

    // Each link takes its older neighbour's waiting flag and, once active,
    // where that neighbour was; the oldest is woken and joins the leader.
    uint32_t b = newest;
    // Runs from newest to oldest so that each link copies its neighbour before that neighbour is
    // overwritten.
    for (uint32_t older = rd32(c, b + LINK_OLDER); older != 0; older = rd32(c, b + LINK_OLDER)) {
        const uint8_t waiting = rd8(c, older + LINK_WAITING);
        wr8(c, b + LINK_WAITING, waiting);
        if (waiting == 0) copy_place(c, b, older);
        b = older;
    }
    // Cleared after the walk, so the flag moves on by one link a tick and the links join the trail
    // one after another.
    wr8(c, b + LINK_WAITING, 0);

    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    const uint32_t bearing =
        Polar_Angle256(c, int16_t(rd16(c, obj + CHAIN_TARGET_X) - rd16(c, obj + OBJ_X)),
                       int16_t(rd16(c, obj + CHAIN_TARGET_Y) - rd16(c, obj + OBJ_Y)));
    const uint32_t seed = rng_step(rd32(c, RAM_RNG_SEED));
    wr32(c, RAM_RNG_SEED, seed);
    const uint32_t swerve = (seed >> 16) & 63;
    // Six random bits swing the angle by -32 to 31 steps around the bearing: bearing 10 with bits
    // 0 gives -22, masked to 234. Taking the bearing afresh from the fixed point keeps the swerves
    // from adding up.
    wr16(c, obj + OBJ_ANGLE, uint16_t((bearing + swerve - 32) & 0xFF));
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));

    copy_place(c, b, obj);
    Obj_SetState(c, obj, CHAIN_STATE_LEADER);
    return 0;
}

int Obj_CEB3E_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr8(c, obj + OBJ_COLOUR, LINK_COLOUR);
    const uint32_t previous = rd32(c, obj + OBJ_PARAM);
    if (previous != 0) {
        wr32(c, obj + LINK_OLDER, previous);
        wr32(c, previous + LINK_NEWER, obj);
    }
    wr16(c, obj + OBJ_HP, 1);
    wr16(c, obj + OBJ_ATTACK, 1);
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(-LINK_BOX));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(-LINK_BOX));
    wr16(c, obj + OBJ_BOX_RIGHT, LINK_BOX);
    wr16(c, obj + OBJ_BOX_BOTTOM, LINK_BOX);
    wr8(c, obj + LINK_WAITING, 255);
    // Runs from the link's waking, since a waiting link returns before its timer is touched; the
    // links therefore expire oldest first.
    wr16(c, obj + OBJ_TIMER, LINK_LIFE);
    Obj_SetState(c, obj, LINK_STATE);
    return 0;
}

int Obj_CEB94_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + LINK_WAITING) != 0) {
        Obj_SetState(c, obj, LINK_STATE);
        return 0;
    }
    if (Timer_Expired(c, obj + OBJ_TIMER)) {
        // The expiring link is the oldest: its newer neighbour takes its place.
        const uint32_t newer = rd32(c, obj + LINK_NEWER);
        // Without a newer neighbour this was the last link, and clearing the leader's entry is its
        // signal to free itself.
        if (int32_t(newer) <= 0)
            wr32(c, rd32(c, obj + OBJ_PARENT) + CHAIN_NEWEST, 0);
        else
            wr32(c, newer + LINK_OLDER, 0);
        Obj_Free(c, obj);
        return 0;
    }
    Coll_AddHazard(c, obj);
    // Adding 8 centres each 16-step frame: angles 248 to 7 share frame 0, and angle 60 becomes 68,
    // frame 4 in quadrant 1.
    const uint32_t w = (rd8(c, obj + OBJ_ANGLE + 1) + 8u) & 0xFF;
    wr8(c, obj + OBJ_FLIP, uint8_t(rd8(c, ROM_QUADRANT_FLIP + (w >> 6)) ^ 1));
    wr32(c, obj + OBJ_FRAME, rd32(c, LINK_FRAMES + 4 * ((w >> 4) & 7)));

    const uint32_t x = rd32(c, obj + OBJ_X), y = rd32(c, obj + OBJ_Y);
    add_word(c, obj + OBJ_X, -8);
    add_word(c, obj + OBJ_Y, -8);
    const int drawn = Obj_DrawSprite(c, obj);
    wr32(c, obj + OBJ_X, x);
    wr32(c, obj + OBJ_Y, y);
    // Tested after the position is restored, so a declined draw leaves no 8 pixel shift behind.
    if (drawn < 0) return -1;
    Obj_SetState(c, obj, LINK_STATE);
    return 0;
}

TQ_WRAP_OBJ(0CE9FC, Obj_CE9FC_Tick)
TQ_WRAP_OBJ(0CEAA4, Obj_CEAA4_Tick)
TQ_WRAP_OBJ(0CEB3E, Obj_CEB3E_Tick)
TQ_WRAP_OBJ(0CEB94, Obj_CEB94_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0CE9FC),
    TQ_ROW_OBJ(0CEAA4),
    TQ_ROW_OBJ(0CEB3E),
    TQ_ROW_OBJ(0CEB94),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0CE9FC = {"obj_0CE9FC", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};

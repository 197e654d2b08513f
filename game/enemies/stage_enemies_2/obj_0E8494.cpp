// The aimed swarm of enemy type 122: a spawner launches five flyers twenty
// frames apart; each aims at the nearer player once, spreads its heading at
// random and flies straight for at most 420 frames.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/formation_attackers.h"
#include "game/enemies/stage_enemies_2/obj_0E8494.h"
#include "native/vqmem_shim.h"

namespace {

// A spawner tick and two flyer ticks form a chain of object states. Obj_E8494_Tick counts down an
// interval and spawns objects in the FLYER_START state, Obj_E81A0_Tick runs that state for one
// frame to fix life, list, speed and velocity, and Obj_E8240_Tick then repeats under FLYER_MAIN.
// The velocity is stored once and added each frame, so the flight needs no further aiming. Ticks
// return 0 for normal progress, including death, and -1 for a bad sub-state or a failed draw.
constexpr uint32_t FLYER_START = 0x0E81A0, FLYER_MAIN = 0x0E8240;
constexpr uint32_t LISTS[2] = {0x0E839A, 0x0E8406};  // by bit 7 of a random byte
constexpr uint8_t SPAWN_PERIOD = 20;
constexpr uint16_t LIFE = 420;
constexpr uint16_t DEFAULT_AIM = 180;
constexpr uint32_t POINTS = 100;
constexpr int16_t DEBRIS_OFFSET = 16;

enum : uint32_t {
    F_LIFE = 68,     // u16 frames left
};
constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6, below
enum : uint8_t { WAITING = 0, ARMED = 1 };

// The angle to the nearer player in play, without any window.
uint16_t aim(native_ctx_t* c, uint32_t obj) {
    // Both players are measured before one is chosen, and a measurement counts only when
    // Obj_AimMeasure returns 0. A negative choice means neither player qualified, and the angle is
    // then DEFAULT_AIM.
    AimMeasure m[2];
    bool passed[2];
    const uint32_t players[2] = {PLAYER1_REC, PLAYER2_REC};
    for (int i = 0; i < 2; i++) passed[i] = Obj_AimMeasure(c, obj, players[i], AimOrder::dy_dx, &m[i]) == 0;
    const int chosen = Enemy_ChoosePlayer(m, passed, AimTie::larger_axis);
    return chosen < 0 ? DEFAULT_AIM : m[chosen].angle;
}

int end_with_debris(native_ctx_t* c, uint32_t obj) {
    Attack_Debris(c, obj, DEBRIS_OFFSET);
    Obj_StartDying(c, obj);
    return 0;
}

}  // namespace

int Obj_E8494_Tick(native_ctx_t* c, uint32_t obj) {
    // A spent count is noticed on the tick after the last launch, so the spawner outlives its
    // final flyer by one tick.
    if (Enemy_ClearAll(c) || rd8(c, obj + FORM_SPAWN_COUNT) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (!Timer8_ReachedZero(c, obj + FORM_SPAWN_INTERVAL)) return 0;
    // The count drops before the spawn is tried, so a launch that finds no free object is lost
    // rather than retried and the swarm comes out smaller.
    wr8(c, obj + FORM_SPAWN_COUNT, uint8_t(rd8(c, obj + FORM_SPAWN_COUNT) - 1));
    wr8(c, obj + FORM_SPAWN_INTERVAL, SPAWN_PERIOD);
    const uint32_t flyer = Obj_Spawn(c, obj, FLYER_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (flyer != OBJ_NONE) Attack_PlaceAt(c, flyer, obj, 0, false);
    return 0;
}

int Obj_E81A0_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, SWARM_MOVER);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_WAIT_ONSCREEN);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~0x02);
    wr16(c, obj + F_LIFE, LIFE);
    Obj_SetAnim(c, obj, LISTS[(Obj_Next4Way(c) & 0x80) ? 1 : 0]);
    const uint16_t angle = aim(c, obj);
    // ENEMY_AIM_ANGLE keeps the exact angle to the player, while MOVE_HEADING is overwritten below
    // with the spread one that the velocity is built from.
    wr16(c, obj + ENEMY_AIM_ANGLE, angle);
    wr16(c, obj + MOVE_HEADING, angle);
    // Keeping two random bits and setting bit 3 gives a speed from 8 to 11; low bits of 2, for
    // instance, give 10.
    const uint16_t speed = uint16_t((Obj_Next4Way(c) & 3) | 8);
    wr16(c, obj + MOVE_SPEED, speed);
    const int16_t h = Attack_Spread(c, s16(angle));
    wr16(c, obj + MOVE_HEADING, uint16_t(h));
    Attack_Velocity(c, obj, speed, h);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | 0x04);
    Obj_SetState(c, obj, FLYER_MAIN);
    return 0;
}

int Obj_E8240_Tick(native_ctx_t* c, uint32_t obj) {
    // The vortex test comes before the hit-points test, so a caught flyer with no hit points left
    // still takes this path and leaves no debris.
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, POINTS);
        return Obj_ExplodeTick(c, obj);
    }
    // The signed cast makes damage beyond zero count as death: 0xFFFFFFFF reads as -1.
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, POINTS);
        return end_with_debris(c, obj);
    }
    if (Enemy_ClearAll(c)) return end_with_debris(c, obj);

    const uint8_t sub = rd8(c, obj + SUB_STATE);
    if (sub > ARMED) return -1;
    // Unsigned addition wraps, so a negative velocity stored in two's complement moves the flyer
    // left or up correctly.
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + rd32(c, obj + ATTACK_VEL_X));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + rd32(c, obj + ATTACK_VEL_Y));
    Obj_FlagOffscreen(c, obj);
    // Both early endings below leave before OBJ_X and OBJ_Y are refreshed, so a flyer that ends
    // this way is not drawn at its new position.
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (Timer_ReachedZero(c, obj + F_LIFE)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    if (sub == WAITING) {
        // Arming needs the whole-pixel position inside -64 to 335 across and -64 to 247 down; at x
        // = 336 the flyer keeps waiting. The flags are read again after the write, so the wait
        // flag can be cleared and the sub-state advanced in the same frame.
        const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
        const int16_t x = s16at(c, obj + OBJ_POS_X), y = s16at(c, obj + OBJ_POS_Y);
        if ((flags & OBJ_FL_WAIT_ONSCREEN) && x >= -64 && x <= 335 && y >= -64 && y <= 247)
            wr8(c, obj + OBJ_FLAGS, uint8_t((flags & ~OBJ_FL_WAIT_ONSCREEN) | OBJ_FL_STEP_DONE));
        if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) {
            wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
            wr8(c, obj + SUB_STATE, ARMED);
        }
    }
    Obj_StepScript(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}

// Type 24: a squadron whose members aim while their script flies them, then
// hold the script still while an attack animation plays; every frame of an
// entry that carries a fire signal fires one shot at the nearer player.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/aimed_shooters.h"
#include "game/enemies/stage_enemies_2/aimed_squadrons.h"
#include "game/enemies/stage_enemies_2/gunner_squadrons.h"
#include "game/enemies/stage_enemies_2/leaping_formations.h"
#include "game/enemies/stage_enemies_2/obj_0F0788.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// A leader releases members, the start tick gives each its record, script and flight animation,
// and the main tick then runs it every frame. A fire state carries the member from dormant to
// aiming, ready, attacking and resting, and from resting back to aiming. One cooldown byte serves
// both as the aim's delay and as the rest counter, so each state has to leave it at zero for the
// next. The fire point has two uses as well: the aim works from it, and its high word is the
// animation's fire signal, so every swap must be undone before the signal is read again.
constexpr uint32_t SCRIPT = 0x0F0B6A;
constexpr uint8_t PERIOD = 25;
// A member is worth 200 and the whole group ten times that, 2000; the two 16s offset the explosion
// from the member's position.
constexpr Squadron TYPE_24{200, 16, 16, EXPL_STATE_DESTROYED_SPREAD};

// The fire point is parked here while the aim runs from its own; the copy
// stays behind (the work block pointer it overwrites is gone).
constexpr uint32_t KEPT_FIRE_POINT = 12;
enum : uint8_t { DORMANT = 0, AIMING = 1, READY = 2, ATTACKING = 3, RESTING = 4 };
constexpr uint8_t REST = 30;
constexpr uint8_t FL_MAY_FIRE = 0x20;

// Members start at the leader's position with a random height: the draw of 0 to 63 less 32 gives
// -32 to 31, so a leader at 100 places them from 68 to 131. The 16-bit write changes whole pixels
// only and keeps the copied fraction.
void place_member(native_ctx_t* c, uint32_t leader, uint32_t member) {
    wr32(c, member + OBJ_X, rd32(c, leader + OBJ_X));
    wr32(c, member + OBJ_Y, rd32(c, leader + OBJ_Y));
    wr16(c, member + OBJ_Y, uint16_t(rd16(c, member + OBJ_Y) + (Obj_Next4Way(c) & 0x3F) - 32));
}

// Must be paired with restore_fire_point. There is one slot, so parking twice in a row would lose
// the animation's own value.
void park_fire_point(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + KEPT_FIRE_POINT, rd32(c, obj + OBJ_FIRE_POINT));
    wr32(c, obj + OBJ_FIRE_POINT, SQUAD24_AIM_FIRE_POINT);
}
void restore_fire_point(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_FIRE_POINT, rd32(c, obj + KEPT_FIRE_POINT));
}
// A parked address would itself read as a signal, since the high word of 0x0F0D20 is 0x000F; hence
// the restore after each aim.
bool fire_signal(native_ctx_t* c, uint32_t obj) { return rd16(c, obj + OBJ_FIRE_POINT) != 0; }

void aim(native_ctx_t* c, uint32_t obj) {
    const uint32_t delay = obj + ENEMY_COOLDOWN;
    // The may-fire flag matters only while no delay is running. Once the aim has set one, it
    // counts down even if the flag is cleared.
    if (rd8(c, delay) == 0) {
        if (!(rd8(c, obj + OBJ_FLAGS) & FL_MAY_FIRE)) return;
        park_fire_point(c, obj);
        Obj_AimAtPlayers(c, obj, SQUAD24_RECORD);
        restore_fire_point(c, obj);
        if (rd8(c, delay) == 0) return;
    }
    // The tick that sets the delay also counts: a delay of 3 goes 2, 1, 0 and the member is ready
    // on the third call, while a delay of 1 makes it ready at once.
    const uint8_t was = rd8(c, delay);
    wr8(c, delay, uint8_t(was - 1));
    if (was == 1) wr8(c, obj + SHOOTER_FIRE_STATE, READY);
}

void attack(native_ctx_t* c, uint32_t obj) {
    // Tested before the signal, so the tick that ends the attack fires nothing.
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_SetAnim(c, obj, SQUAD24_ANIM);
        wr8(c, obj + ENEMY_COOLDOWN, REST);
        wr8(c, obj + SHOOTER_FIRE_STATE, RESTING);
        return;
    }
    if (!fire_signal(c, obj)) return;
    park_fire_point(c, obj);
    // The field still holds the previous shot's result, so it goes back to 180 before each new
    // turn is worked out.
    wr16(c, obj + ENEMY_AIM_ANGLE, 180);
    wr16(c, obj + ENEMY_AIM_ANGLE, Leaper_TurnAngle(c, obj, -23, -15));
    restore_fire_point(c, obj);
    Enemy_FireAlongAim(c, obj, SHOT_STATE_LAUNCHED, 8, 16);
}

}  // namespace

int Obj_F0788_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, SQUAD24_MEMBER_START, PERIOD, place_member);
    return 0;
}

int Obj_F0814_Tick(native_ctx_t* c, uint32_t obj) {
    Shooter_Start(c, obj, SQUAD24_RECORD, SCRIPT, SQUAD24_ANIM, SQUAD24_MEMBER_MAIN);
    return 0;
}

int Obj_F0846_Tick(native_ctx_t* c, uint32_t obj) {
    // The vortex comes first, so a member caught with no hit points left is handled as caught, not
    // as destroyed.
    if (Obj_InVortex(c, obj)) return Squadron_Caught(c, obj, TYPE_24);
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        Squadron_Dies(c, obj, TYPE_24, destroyed);
        return 0;
    }
    // Applied in every state, so an attacking member still drifts with the vertical scroll while
    // its script stands still.
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    // The attack holds the script still.
    if (rd8(c, obj + SHOOTER_FIRE_STATE) != ATTACKING &&
        Enemy_StepScript(c, nullptr, obj, SQUAD24_RECORD) < 0)
        return -1;
    if (Enemy_LeavesOrShows(c, obj) != ENEMY_FLIES_ON) return 0;
    switch (rd8(c, obj + SHOOTER_FIRE_STATE)) {
    case DORMANT:
        Obj_ArmOnScreen(c, obj);
        if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) wr8(c, obj + SHOOTER_FIRE_STATE, AIMING);
        break;
    case AIMING: aim(c, obj); break;
    // The delay has run out, but the attack waits for the flight animation to reach an entry with
    // a signal.
    case READY:
        if (fire_signal(c, obj)) {
            Obj_SetAnim(c, obj, SQUAD24_ANIM_ATTACK);
            wr8(c, obj + SHOOTER_FIRE_STATE, ATTACKING);
        }
        break;
    case ATTACKING: attack(c, obj); break;
    case RESTING: {
        // Counting 30 down to 0 leaves the cooldown clear; a leftover value would send aim()
        // straight into its countdown without aiming.
        const uint8_t was = rd8(c, obj + ENEMY_COOLDOWN);
        wr8(c, obj + ENEMY_COOLDOWN, uint8_t(was - 1));
        if (was == 1) wr8(c, obj + SHOOTER_FIRE_STATE, AIMING);
        break;
    }
    default: return -1;
    }
    Obj_StepScript(c, obj);
    Coll_AddTarget(c, obj);
    Coll_AddHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}

TQ_WRAP_OBJ(0F0788, Obj_F0788_Tick)
TQ_WRAP_OBJ(0F0814, Obj_F0814_Tick)
TQ_WRAP_OBJ(0F0846, Obj_F0846_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0F0788), TQ_ROW_OBJ(0F0814), TQ_ROW_OBJ(0F0846)};

}  // namespace

const tq_native_group_t tq_rows_obj_0F0788 = {"obj_0F0788", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

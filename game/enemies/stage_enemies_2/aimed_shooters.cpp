/*
 * Starts, arms and draws a script-flying shooter. Shooter_Start prepares the animation,
 * Shooter_FireCycle holds fire until the on-screen wait flag clears and then passes the gun to
 * Squadron_GunWork, and Shooter_Show picks the animation for the heading. SHOOTER_FIRE_STATE
 * carries the progress between calls.
 */
#include "game/enemies/stage_enemies_2/aimed_shooters.h"

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/aimed_squadrons.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint8_t COLL_HOMING_PREFERRED = 0x04;

}  // namespace

void Shooter_Start(native_ctx_t* c, uint32_t obj, uint32_t mover, uint32_t script, uint32_t behaviour,
                   uint32_t main) {
    // Must run before the flag update below, which adds a bit to what the mover left.
    Obj_InitMover(c, obj, mover);
    Obj_InitPalette(c, obj);
    Obj_StartScript(c, obj, script);
    if (behaviour != 0) Obj_SetAnim(c, obj, behaviour);
    else Obj_ResetAnimKey(c, obj);
    // The no-damage bit the mover left stays until the script clears it.
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | COLL_HOMING_PREFERRED);
    Obj_SetState(c, obj, main);
}

bool Shooter_FireCycle(native_ctx_t* c, uint32_t obj, uint32_t mover, uint32_t dir_set, uint32_t behaviour,
                       int16_t shot_offset) {
    // Squadron_GunWork gets 1 as its aiming state and so handles 1 and 2; state 3 returns false
    // and is left to the caller.
    if (rd8(c, obj + SHOOTER_FIRE_STATE) != SHOOTER_DORMANT)
        return Squadron_GunWork(c, obj, mover, SHOOTER_AIMING, shot_offset);
    // A member still waiting to come on screen neither animates nor fires.
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN) return true;
    if (dir_set != 0) {
        Obj_ResetAnimKey(c, obj);
        Obj_SetAnimByDir(c, obj, dir_set, rd16(c, obj + MOVE_HEADING));
    } else {
        Obj_StartBehaviour(c, obj, behaviour);
    }
    // Aiming begins on the next call; this one only sets up the animation.
    wr8(c, obj + SHOOTER_FIRE_STATE, SHOOTER_AIMING);
    return true;
}

int Shooter_Show(native_ctx_t* c, uint32_t obj, uint32_t dir_set) {
    Obj_SetAnimByDir(c, obj, dir_set, rd16(c, obj + MOVE_HEADING));
    Obj_AnimStep(c, obj);
    Coll_AddEnemy(c, obj);
    Obj_HitFlash(c, obj);
    return Obj_DrawSprite(c, obj);
}

// Debris: a short animated piece that drifts along its heading against the
// scroll and ends with its behaviour list.
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/formation_attackers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint16_t MAX_SPEED = 50;
constexpr int16_t BACK_X = 24, BACK_Y = 16;

}  // namespace

int Obj_E6082_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t speed = rd16(c, obj + MOVE_SPEED);
    if (speed > MAX_SPEED) return -1;
    add_word(c, obj + OBJ_X, -BACK_X);
    add_word(c, obj + OBJ_Y, -BACK_Y);
    Obj_InitMoverB(c, obj, ROM_EFFECT_MOVER);
    Obj_SetAnim(c, obj, ROM_BLAST_LIST);
    Attack_Velocity(c, obj, speed, s16at(c, obj + MOVE_HEADING));
    Obj_SubScrollVel(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Sound_PlayHooked(c, SOUND_HOLD);
    Obj_SetState(c, obj, ATTACK_DEBRIS_MAIN);
    return 0;
}

// A list ending in a hold, or an entry of 0 frames, ends the debris undrawn.
int Obj_E60EA_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + rd32(c, obj + ATTACK_VEL_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + rd32(c, obj + ATTACK_VEL_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    const int16_t drift = s16at(c, obj + OBJ_FIRE_POINT);
    if (drift != 0) {
        add_word(c, obj + OBJ_X, -drift);
        add_word(c, obj + OBJ_Y, -drift);
    }
    Obj_AnimStep(c, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}

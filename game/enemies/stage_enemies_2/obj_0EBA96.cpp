// Type 3, the enemy dispatcher's default: a leader that releases a member
// every 10 frames at its x on pixel row 116; members ride a full-range wave,
// turn their animation at the wave's two crests and fire aimed shots.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/obj_0EBA96.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/objects/obj_0D901A.h"
#include "native/vqmem_shim.h"

namespace {

// Runs a leader and the members it releases. The leader tick hands place_member to
// Enemy_LeaderTick; a member starts through Wave_Start, then each frame tests its endings, flies,
// adds the wave, picks its animation from the wave's phase, draws and fires. The phase lives in
// the work block that OBJ_PARAM points to.
constexpr uint8_t PERIOD = 10;
// 16.16 fixed point: the upper word 0x74 is 116 and the fraction is zero.
constexpr uint32_t ENTRY_Y = 0x740000;
constexpr uint16_t AMPLITUDE_CAP = 4095;

void place_member(native_ctx_t* c, uint32_t leader, uint32_t member) {
    wr32(c, member + OBJ_X, rd32(c, leader + OBJ_X));
    wr32(c, member + OBJ_Y, ENTRY_Y);
}

// A cooldown of 1 drops to 0 and aims in the same frame. The shot goes out only when the aim has
// reloaded the cooldown; left at 0, the aim is tried again next frame.
void fire(native_ctx_t* c, uint32_t obj) {
    uint8_t cool = rd8(c, obj + ENEMY_COOLDOWN);
    if (cool != 0) {
        wr8(c, obj + ENEMY_COOLDOWN, --cool);
        if (cool != 0) return;
    }
    Obj_AimAtPlayers(c, obj, WAVE_RIDER_MOVER);
    if (rd8(c, obj + ENEMY_COOLDOWN) == 0) return;
    Enemy_FireAlongAim(c, obj, SHOT_STATE_LAUNCHED, 8, 8);
}

}  // namespace

int Obj_EBA96_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, WAVE_RIDER_MEMBER_START, PERIOD, place_member);
    return 0;
}

int Obj_EBB12_Tick(native_ctx_t* c, uint32_t obj) {
    Wave_Start(c, obj, WAVE_RIDER_MOVER, WAVE_RIDER_SCRIPT, WAVE_RIDER_ANIM_PHASE_270,
               WAVE_RIDER_MEMBER_MAIN);
    return 0;
}

int Obj_EBB4A_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) return Wave_MemberCaught(c, obj);
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        Wave_MemberDeath(c, obj, destroyed, 8, -1);
        return 0;
    }
    if (const int flown = Enemy_MemberFlies(c, obj, WAVE_RIDER_MOVER, Wave_ArmOnRow); flown != ENEMY_FLIES_ON)
        return flown;
    Wave_Offset(c, obj, AMPLITUDE_CAP, true);
    // Read after Wave_Offset has stepped it. The match is exact, so the phase has to land on 90 or
    // 270 for the turn to happen.
    const uint16_t phase = rd16(c, rd32(c, obj + OBJ_PARAM) + WORK_PAIR0);
    if (phase == 90) Obj_SetAnim(c, obj, WAVE_RIDER_ANIM_PHASE_90);
    else if (phase == 270) Obj_SetAnim(c, obj, WAVE_RIDER_ANIM_PHASE_270);
    Obj_StepScript(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    fire(c, obj);
    return 0;
}

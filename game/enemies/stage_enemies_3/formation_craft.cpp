/*
 * Stateless steps for one craft's tick: the changing values sit in the craft's own object fields,
 * the constants come from its Craft_Kind. Being caught, dying and flying end in the shared
 * Enemy_Member routines, while firing hinges on the cooldown byte.
 */
#include "game/enemies/stage_enemies_3/formation_craft.h"

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/objects/obj_0D901A.h"
#include "native/vqmem_shim.h"

namespace {


}  // namespace

int Craft_Caught(native_ctx_t* c, uint32_t craft, const Craft_Kind& kind) {
    wr8(c, craft + OBJ_COLOUR, rd8(c, craft + OBJ_BASE_COLOUR));
    return Enemy_MemberCaught(c, craft, kind.points, kind.bonus, kind.points);
}

int Craft_Flies(native_ctx_t* c, uint32_t craft, const Craft_Kind& kind) {
    const bool destroyed = int32_t(rd32(c, craft + OBJ_HP)) <= 0;
    if (destroyed) Score_OnHit(c, craft, kind.points);
    // A clear-all takes the same exit but skips Score_OnHit.
    if (destroyed || Enemy_ClearAll(c)) {
        const uint32_t e = Ground_Explode(c, craft, kind.explosion, kind.blast_dx, kind.blast_dy,
                                          rd16(c, craft + MOVE_HEADING), rd16(c, craft + MOVE_SPEED));
        Enemy_MemberDies(c, craft, e, kind.bonus);
        return 0;
    }
    return Enemy_MemberFlies(c, craft, kind.record);
}

bool Craft_FireDue(native_ctx_t* c, uint32_t craft) {
    const uint8_t delay = rd8(c, craft + ENEMY_COOLDOWN);
    if (delay == 0) return true;
    wr8(c, craft + ENEMY_COOLDOWN, uint8_t(delay - 1));
    // From 3 the calls give false, false, true; at 0 it stays true until the cooldown is re-armed.
    return delay == 1;
}

void Craft_FireAimed(native_ctx_t* c, uint32_t craft, const Craft_Kind& kind, int16_t dx, int16_t dy) {
    if (!Craft_FireDue(c, craft)) return;
    Obj_AimAtPlayers(c, craft, kind.record);
    // Craft_FireDue returns true only with the cooldown at 0, so non-zero here means the aim set
    // it.
    if (rd8(c, craft + ENEMY_COOLDOWN) != 0) Enemy_FireAlongAim(c, craft, SHOT_STATE_LAUNCHED, dx, dy);
}

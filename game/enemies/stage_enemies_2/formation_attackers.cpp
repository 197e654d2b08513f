/*
 * Turns headings into velocities and places newly spawned objects beside the one that made them,
 * for the attack families whose tick handlers are registered at the end. Attack_Debris spawns and
 * then hands the record to Attack_PlaceAt. No state is kept here: everything is read from and
 * written to object records through the context.
 */
#include "game/enemies/stage_enemies_2/formation_attackers.h"

#include <array>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

void Attack_Velocity(native_ctx_t* c, uint32_t obj, uint16_t speed, int16_t h) {
    // The tables hold one long per degree, so h is scaled by 4. It is not range-checked; pass a
    // folded heading such as Attack_Spread returns.
    const uint32_t at = uint32_t(4 * int32_t(h));
    wr32(c, obj + ATTACK_VEL_X, speed * rd32(c, MOVE_STEP_X + at));
    wr32(c, obj + ATTACK_VEL_Y, speed * rd32(c, MOVE_STEP_Y + at));
}

int16_t Attack_Spread(native_ctx_t* c, int16_t heading) {
    int16_t h = int16_t(heading + int16_t(Obj_Next4Way(c) & 63) - 32);
    // One fold is enough only for a heading already in 0..359: 350 + 31 = 381 becomes 21.
    if (h < 0) h = int16_t(h + 360);
    else if (h >= 360) h = int16_t(h - 360);
    return h;
}

void Attack_PlaceAt(native_ctx_t* c, uint32_t spawned, uint32_t obj, int16_t offset, bool drift) {
    // A negative offset works by wraparound: -8 becomes 0xFFF80000, and adding it takes off 8
    // pixels while keeping the fraction.
    const uint32_t by = uint32_t(uint16_t(offset)) << 16;
    wr32(c, spawned + OBJ_X, rd32(c, obj + OBJ_X) + by);
    wr32(c, spawned + OBJ_Y, rd32(c, obj + OBJ_Y) + by);
    if (!drift) return;
    wr16(c, spawned + MOVE_HEADING, rd16(c, obj + MOVE_HEADING));
    wr16(c, spawned + MOVE_SPEED, rd16(c, obj + MOVE_SPEED));
}

void Attack_Debris(native_ctx_t* c, uint32_t obj, int16_t offset) {
    const uint32_t debris = Obj_Spawn(c, obj, ATTACK_DEBRIS, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    // With no free record the debris is simply skipped.
    if (debris != OBJ_NONE) Attack_PlaceAt(c, debris, obj, offset, true);
}

TQ_WRAP_OBJ(0EACDE, Obj_EACDE_Tick)
TQ_WRAP_OBJ(0EACEA, Obj_EACEA_Tick)
TQ_WRAP_OBJ(0EAD28, Obj_EAD28_Tick)
TQ_WRAP_OBJ(0E8494, Obj_E8494_Tick)
TQ_WRAP_OBJ(0E81A0, Obj_E81A0_Tick)
TQ_WRAP_OBJ(0E8240, Obj_E8240_Tick)
TQ_WRAP_OBJ(0E598C, Obj_E598C_Tick)
TQ_WRAP_OBJ(0E70CE, Obj_E70CE_Tick)
TQ_WRAP_OBJ(0E5C2A, Obj_E5C2A_Tick)
TQ_WRAP_OBJ(0E5CBC, Obj_E5CBC_Tick)
TQ_WRAP_OBJ(0E6082, Obj_E6082_Tick)
TQ_WRAP_OBJ(0E60EA, Obj_E60EA_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0EACDE), TQ_ROW_OBJ(0EACEA), TQ_ROW_OBJ(0EAD28), TQ_ROW_OBJ(0E8494),
    TQ_ROW_OBJ(0E81A0), TQ_ROW_OBJ(0E8240), TQ_ROW_OBJ(0E598C), TQ_ROW_OBJ(0E70CE),
    TQ_ROW_OBJ(0E5C2A), TQ_ROW_OBJ(0E5CBC), TQ_ROW_OBJ(0E6082), TQ_ROW_OBJ(0E60EA),
};

}  // namespace

const tq_native_group_t tq_rows_formation_attackers = {"formation_attackers", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

// Type 29: members start at the leader's position scattered up and down by
// up to 32 pixels, arm once on screen and fire single shots at the nearer
// player while their script allows it.
#include <array>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/aimed_squadrons.h"
#include "game/enemies/stage_enemies_2/obj_0F34F6.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs a squadron whose members wait until they are on screen before their guns start. The
// leader's tick places members through Squadron_PlaceScattered, the start tick prepares each one
// and switches it to the main state, and the main tick moves from waiting to the aiming and
// cooling sub-states worked by Squadron_GunWork. The sub-state byte carries that progress from
// frame to frame.
constexpr uint8_t PERIOD = 20;
constexpr Squadron TYPE_29{400, 8, 8};

constexpr uint8_t COLL_HOMING_PREFERRED = 0x04;

constexpr uint8_t WAITING = 0, AIMING = 1;  // then 2, cooling down

}  // namespace

void Squadron_PlaceScattered(native_ctx_t* c, uint32_t leader, uint32_t member) {
    wr32(c, member + OBJ_X, rd32(c, leader + OBJ_X));
    wr32(c, member + OBJ_Y, rd32(c, leader + OBJ_Y));
    // The low six bits give 0 to 63, so the shift runs from -32 to +31 pixels: a draw of 0x05
    // moves the start by -27. The word write leaves the fraction copied from the leader.
    const uint32_t r = Obj_Next4Way(c);
    wr16(c, member + OBJ_Y, uint16_t(rd16(c, member + OBJ_Y) + (r & 0x3F) - 32));
}

int Obj_F34F6_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, SQUAD29_MEMBER_START, PERIOD, Squadron_PlaceScattered);
    return 0;
}

int Obj_F3582_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, SQUAD29_RECORD);
    Obj_InitPalette(c, obj);
    Obj_StartScript(c, obj, SQUAD29_SCRIPT);
    Obj_SetAnim(c, obj, SQUAD29_ANIM);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | COLL_HOMING_PREFERRED);
    Obj_SetState(c, obj, SQUAD29_MEMBER_MAIN);
    return 0;
}

// Registers for collisions even while it waits to arm off screen.
int Obj_F35B4_Tick(native_ctx_t* c, uint32_t obj) {
    // Tested before the hit points, so a member caught on the frame it runs out of them counts as
    // caught, not destroyed.
    if (Obj_InVortex(c, obj)) return Squadron_Caught(c, obj, TYPE_29);
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        Squadron_Dies(c, obj, TYPE_29, destroyed);
        return 0;
    }
    if (const int flown = Enemy_MemberFlies(c, obj, SQUAD29_RECORD); flown != ENEMY_FLIES_ON) return flown;
    if (rd8(c, obj + GROUND_SUBSTATE) == WAITING) {
        Obj_ArmOnScreen(c, obj);
        // The gun is not worked on the frame the wait flag is found clear; the new sub-state is
        // first acted on in the next tick.
        if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) {
            Obj_SetAnim(c, obj, SQUAD29_ANIM);
            wr8(c, obj + GROUND_SUBSTATE, AIMING);
        }
    } else if (!Squadron_GunWork(c, obj, SQUAD29_RECORD, AIMING)) {
        return -1;
    }
    Obj_StepScript(c, obj);
    // A negative result from drawing is passed straight on as the tick's own.
    return Squadron_Show(c, obj);
}

TQ_WRAP_OBJ(0F34F6, Obj_F34F6_Tick)
TQ_WRAP_OBJ(0F3582, Obj_F3582_Tick)
TQ_WRAP_OBJ(0F35B4, Obj_F35B4_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0F34F6), TQ_ROW_OBJ(0F3582), TQ_ROW_OBJ(0F35B4)};

}  // namespace

const tq_native_group_t tq_rows_obj_0F34F6 = {"obj_0F34F6", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

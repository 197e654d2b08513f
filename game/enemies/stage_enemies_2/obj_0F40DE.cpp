// Family 3 of the gunner squadrons: members whose frame follows their
// heading and that fire single aimed shots; worth 300, their group 3000.
// The vortex pull-in is left to the interpreter.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/aimed_shooters.h"
#include "game/enemies/stage_enemies_2/aimed_squadrons.h"
#include "game/enemies/stage_enemies_2/gunner_squadrons.h"
#include "game/enemies/stage_enemies_2/obj_0F40DE.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs a group of gunners that can start on either of two scripts and then share one main tick.
// The waiting tick leaves the group's record to Enemy_WaitForMembers, while each member flies,
// works its gun through Squadron_GunWork, picks its frame by heading and draws itself. Death goes
// through dies, which pays the points and counts the member off the group.
constexpr uint32_t SCRIPT_A = 0x0F43AA, SCRIPT_B = 0x0F44CC;
constexpr uint32_t POINTS = 300, BONUS = 3000;
constexpr int16_t BLAST_OFFSET = 16, SHOT_OFFSET = 16;
constexpr uint8_t AIMING = 0;  // then 1, pausing
constexpr uint8_t COLL_HOMING_PREFERRED = 0x04;

// The blast is made for a kill and a clear-all alike, but the member's 300 points are paid just
// for a kill.
void dies(native_ctx_t* c, uint32_t obj, bool destroyed) {
    if (destroyed) Obj_0D0E04(c, obj, POINTS);
    Ground_Explode(c, obj, EXPL_STATE_DESTROYED_SPREAD, BLAST_OFFSET, BLAST_OFFSET, rd16(c, obj + MOVE_HEADING),
                   rd16(c, obj + MOVE_SPEED));
    if (Enemy_CountDown(c, obj, 1)) {
        // A clear-all that takes the last member pays no group bonus. It ends the member here, and
        // the return keeps it from also reaching the ending call at the bottom.
        if (Enemy_ClearAll(c)) {
            Obj_StartDying(c, obj);
            return;
        }
        // The bonus is added before the popup is spawned, and the spawn's result is not used, so
        // the score does not depend on the popup appearing.
        Obj_0D0E04(c, obj, BONUS);
        Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, BONUS);
    }
    Obj_0CEE48(c, obj);
}

int start(native_ctx_t* c, uint32_t obj, uint32_t script) {
    Obj_InitMover(c, obj, GUNNER3_RECORD);
    Obj_InitPalette(c, obj);
    Obj_StartScript(c, obj, script);
    // Added with an OR so that the collision flags already set stay as they are.
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | COLL_HOMING_PREFERRED);
    Obj_SetState(c, obj, GUNNER3_MEMBER_MAIN);
    return 0;
}

}  // namespace

int Obj_F40DE_Tick(native_ctx_t* c, uint32_t obj) { return Enemy_WaitForMembers(c, obj); }
int Obj_F40EA_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, SCRIPT_A); }
int Obj_F44B4_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, SCRIPT_B); }

int Obj_F4112_Tick(native_ctx_t* c, uint32_t obj) {
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        dies(c, obj, destroyed);
        return 0;
    }
    // Arming is passed in as a callback, so there is no waiting sub-state here as in type 29 and
    // the gun's pair can begin at 0.
    if (const int flown = Enemy_MemberFlies(c, obj, GUNNER3_RECORD, Obj_ArmOnScreen); flown != ENEMY_FLIES_ON)
        return flown;
    // Runs before the frame is chosen and drawn, so an unknown sub-state declines the frame before
    // any sprite is written. The offset of 16 is used for both x and y of the shot.
    if (!Squadron_GunWork(c, obj, GUNNER3_RECORD, AIMING, SHOT_OFFSET)) return -1;
    Obj_0CFA7C(c, obj, GUNNER3_FRAMES_BY_DIR, rd16(c, obj + MOVE_HEADING));
    Obj_0D0DE4(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    return Obj_InVortex(c, obj) ? -1 : 0;
}

TQ_WRAP_OBJ(0F40DE, Obj_F40DE_Tick)
TQ_WRAP_OBJ(0F40EA, Obj_F40EA_Tick)
TQ_WRAP_OBJ(0F44B4, Obj_F44B4_Tick)
TQ_WRAP_OBJ(0F4112, Obj_F4112_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0F40DE), TQ_ROW_OBJ(0F40EA), TQ_ROW_OBJ(0F44B4), TQ_ROW_OBJ(0F4112)};

}  // namespace

// The row count is taken from ROWS itself, so adding a tick there needs no second number changed.
const tq_native_group_t tq_rows_obj_0F40DE = {"obj_0F40DE", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

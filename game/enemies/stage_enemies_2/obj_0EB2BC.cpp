// The 0x0EB2EA members, from a waiting leader (0x0EB2BC) or started
// directly (0x0EBA0E): worth 200, their group 2000; the vortex is tested
// only once the member has drawn itself.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/aimed_shooters.h"
#include "game/enemies/stage_enemies_2/aimed_squadrons.h"
#include "game/enemies/stage_enemies_2/obj_0EB2BC.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Drives one kind of shooting group member. Two start ticks hand Shooter_Start the same mover and
// main state and differ only in the script. The main tick then goes through death, flight, firing
// and drawing, leaving early at the first step that ends the member or fails. With the vortex test
// last, a member already destroyed or flown off in that frame is not also counted as caught.
constexpr uint32_t SCRIPT_WAITING = 0x0EB5B0;
constexpr uint32_t SCRIPT_DIRECT = 0x0EBA26;
constexpr uint32_t DIRECTION_ANIMS = 0x0EB5F8;
constexpr uint32_t POINTS = 200, BONUS = 2000;
constexpr Squadron MEMBER{POINTS, 8, 8};
constexpr int16_t SHOT_OFFSET = 16;

}  // namespace

int Obj_EB2BC_Tick(native_ctx_t* c, uint32_t obj) {
    Shooter_Start(c, obj, SHOOTER_B2_MOVER, SCRIPT_WAITING, 0, SHOOTER_B2_MAIN);
    return 0;
}

int Obj_EBA0E_Tick(native_ctx_t* c, uint32_t obj) {
    Shooter_Start(c, obj, SHOOTER_B2_MOVER, SCRIPT_DIRECT, 0, SHOOTER_B2_MAIN);
    return 0;
}

int Obj_EB2EA_Tick(native_ctx_t* c, uint32_t obj) {
    // Kept apart from the clear-all so that Squadron_Dies is told which of the two ended the
    // member.
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        Squadron_Dies(c, obj, MEMBER, destroyed);
        return 0;
    }
    if (const int flown = Enemy_MemberFlies(c, obj, SHOOTER_B2_MOVER, Obj_ArmOnScreen);
        flown != ENEMY_FLIES_ON)
        return flown;
    if (!Shooter_FireCycle(c, obj, SHOOTER_B2_MOVER, DIRECTION_ANIMS, 0, SHOT_OFFSET)) return -1;
    if (Shooter_Show(c, obj, DIRECTION_ANIMS) < 0) return -1;
    if (!Obj_InVortex(c, obj)) return 0;
    // The member is handed on in its base colour, whatever the drawing step left in OBJ_COLOUR.
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    return Enemy_MemberCaught(c, obj, POINTS, BONUS);
}

TQ_WRAP_OBJ(0EB2BC, Obj_EB2BC_Tick)
TQ_WRAP_OBJ(0EBA0E, Obj_EBA0E_Tick)
TQ_WRAP_OBJ(0EB2EA, Obj_EB2EA_Tick)

namespace {

// One row for each wrapper above; a new state needs both.
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0EB2BC), TQ_ROW_OBJ(0EBA0E), TQ_ROW_OBJ(0EB2EA)};

}  // namespace

const tq_native_group_t tq_rows_obj_0EB2BC = {"obj_0EB2BC", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};

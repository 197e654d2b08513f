// The hit-box relay piece: its start and its tick.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/obj_10524A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t RECORD = 0x1052BA;  // its hit points word at 0x1052CE
constexpr uint32_t TICK = 0x105268;
constexpr uint32_t REFILL = 0x000F0000;  // 15.0 hit points after each kill
constexpr uint32_t PARENT_ALIVE = OBJ_TIMER;  // byte +6 of the parent: 0 ends the piece
constexpr uint32_t PARENT_COLOUR = 34;   // u8 of the parent: takes the piece's colour
constexpr uint8_t COLL_NO_DAMAGE = 0x02, COLL_HOMING_PREFERRED = 0x04;

}  // namespace

int Obj_10524A_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SeedFromParams(c, obj, RECORD);
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE) | COLL_HOMING_PREFERRED));
    Obj_SetState(c, obj, TICK);
    return 0;
}

int Obj_105268_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    if (rd8(c, parent + PARENT_ALIVE) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // A killing hit on the piece is a killing hit on the parent, by the same hitter.
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        wr32(c, obj + OBJ_HP, REFILL);
        wr32(c, parent + OBJ_HP, 0);
        wr8(c, parent + OBJ_HIT_BY, rd8(c, obj + OBJ_HIT_BY));
        wr32(c, parent + OBJ_HIT_PARTNER, rd32(c, obj + OBJ_HIT_PARTNER));
    }
    wr16(c, obj + OBJ_X, rd16(c, parent + OBJ_X));
    wr16(c, obj + OBJ_Y, rd16(c, parent + OBJ_Y));
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    wr8(c, parent + PARENT_COLOUR, rd8(c, obj + OBJ_COLOUR));
    return 0;
}

TQ_WRAP_OBJ(10524A, Obj_10524A_Tick)
TQ_WRAP_OBJ(105268, Obj_105268_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(10524A), TQ_ROW_OBJ(105268)};

}  // namespace

const tq_native_group_t tq_rows_obj_10524A = {"obj_10524A", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};

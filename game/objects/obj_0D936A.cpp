// Script-steered shots: the two starts and the two flights.
#include <array>

#include "game/objects/obj_0D936A.h"

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {


struct SteerTwin {
    bool scroll_x;     // compensates the horizontal scroll too
    uint32_t homing;   // the record the script's homing operation reads
    uint32_t flight;
};

constexpr SteerTwin TWIN_XY{true, STEER_HOMING_XY, 0x0D93D4};
constexpr SteerTwin TWIN_Y{false, STEER_HOMING_Y, 0x0DA138};

// The world position moves against the stage scroll.
void against_scroll(native_ctx_t* c, uint32_t obj, const SteerTwin& k) {
    if (k.scroll_x) sub_long(c, obj + OBJ_POS_X, rd32(c, RAM_SCROLL_VEL));
    sub_long(c, obj + OBJ_POS_Y, rd32(c, RAM_SCROLL_VEL + 4));
}

void show_world(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
}

int steer_start(native_ctx_t* c, uint32_t obj, const SteerTwin& k) {
    // The shared initialiser reads the record from its +20 on; the shot takes
    // no damage and has no off-screen check: its script and list bound its life.
    Obj_0CEDE4(c, obj, STEER_RECORD - 20);
    const bool right = uint16_t(rd16(c, obj + MOVE_HEADING) - 90) >= 180;
    Obj_StartScript(c, obj, right ? STEER_SCRIPT_RIGHT : STEER_SCRIPT_LEFT);
    Obj_SetAnim(c, obj, right ? STEER_LIST_RIGHT : STEER_LIST_LEFT);
    against_scroll(c, obj, k);
    Obj_SetState(c, obj, k.flight);
    return 0;
}

int steer_flight(native_ctx_t* c, uint32_t obj, const SteerTwin& k) {
    against_scroll(c, obj, k);
    const uint8_t f = rd8(c, obj + OBJ_FLAGS);
    wr8(c, obj + OBJ_FLAGS, uint8_t(f & ~OBJ_FL_STEP_DONE));
    if ((f & OBJ_FL_STEP_DONE) && ObjScript_CF1E4(c, obj) < 0) return -1;
    if (rd8(c, obj + OBJ_ANGLE) != 0 && ObjScript_CF4B8(c, obj, k.homing) < 0) return -1;
    show_world(c, obj);

    if (Terrain_TestPoint(c, rd16(c, obj + OBJ_X), rd16(c, obj + OBJ_Y))) {
        Obj_StartDying(c, obj);
        return 0;
    }
    Obj_StepScript(c, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // A fire point with a high word marks a harmless step; the stage end
    // leaves it flying but harmless.
    if (rd16(c, obj + OBJ_FIRE_POINT) == 0 && !(rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_CLEAR_ALL)) Coll_AddHazard(c, obj);

    // Drawn centred on its position at every zoom, the box shrinking with it.
    const uint8_t r = rd8(c, obj + OBJ_ZOOM_Y);
    const int32_t o = (r >> 4) - 16;
    add_word(c, obj + OBJ_X, o);
    add_word(c, obj + OBJ_Y, o);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const int16_t half = int16_t(8 - (r >> 5));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(half));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(half));
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(-half));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(-half));

    if (Obj_InVortex(c, obj)) return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
    show_world(c, obj);
    return 0;
}

}  // namespace

int Obj_D936A_Tick(native_ctx_t* c, uint32_t obj) { return steer_start(c, obj, TWIN_XY); }
int Obj_D93D4_Tick(native_ctx_t* c, uint32_t obj) { return steer_flight(c, obj, TWIN_XY); }
int Obj_DA0D6_Tick(native_ctx_t* c, uint32_t obj) { return steer_start(c, obj, TWIN_Y); }
int Obj_DA138_Tick(native_ctx_t* c, uint32_t obj) { return steer_flight(c, obj, TWIN_Y); }

TQ_WRAP_OBJ(0D936A, Obj_D936A_Tick)
TQ_WRAP_OBJ(0D93D4, Obj_D93D4_Tick)
TQ_WRAP_OBJ(0DA0D6, Obj_DA0D6_Tick)
TQ_WRAP_OBJ(0DA138, Obj_DA138_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0D936A),
    TQ_ROW_OBJ(0D93D4),
    TQ_ROW_OBJ(0DA0D6),
    TQ_ROW_OBJ(0DA138),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0D936A = {"obj_0D936A", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};

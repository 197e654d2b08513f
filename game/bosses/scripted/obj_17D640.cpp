// The countdown states in which a script-driven object lingers unseen for a
// few frames after its work is done (its shot fired, its spawns sent, its
// fight over) and then frees itself. The game keeps a copy beside each of
// its users; they all count the same way.
#include <array>

#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_pool.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_17D640_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17DD46_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17E9F6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17EDA4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_183DA6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_183FB0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_185F42_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_187986_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

// Freed once the wait at +6 is over, else back in `self` next frame.
int count_down_and_free(native_ctx_t* c, uint32_t obj, uint32_t self) {
    if (Timer_Expired(c, obj + OBJ_TIMER)) Obj_Free(c, obj);
    else Obj_SetState(c, obj, self);
    return 0;
}

}  // namespace

int Obj_17D640_Tick(native_ctx_t* c, uint32_t obj) { return count_down_and_free(c, obj, 0x17D640); }
int Obj_17DD46_Tick(native_ctx_t* c, uint32_t obj) { return count_down_and_free(c, obj, 0x17DD46); }
int Obj_17E9F6_Tick(native_ctx_t* c, uint32_t obj) { return count_down_and_free(c, obj, 0x17E9F6); }
int Obj_17EDA4_Tick(native_ctx_t* c, uint32_t obj) { return count_down_and_free(c, obj, 0x17EDA4); }
int Obj_183DA6_Tick(native_ctx_t* c, uint32_t obj) { return count_down_and_free(c, obj, 0x183DA6); }
int Obj_183FB0_Tick(native_ctx_t* c, uint32_t obj) { return count_down_and_free(c, obj, 0x183FB0); }
int Obj_185F42_Tick(native_ctx_t* c, uint32_t obj) { return count_down_and_free(c, obj, 0x185F42); }
int Obj_187986_Tick(native_ctx_t* c, uint32_t obj) { return count_down_and_free(c, obj, 0x187986); }

TQ_WRAP_OBJ(17D640, Obj_17D640_Tick)
TQ_WRAP_OBJ(17DD46, Obj_17DD46_Tick)
TQ_WRAP_OBJ(17E9F6, Obj_17E9F6_Tick)
TQ_WRAP_OBJ(17EDA4, Obj_17EDA4_Tick)
TQ_WRAP_OBJ(183DA6, Obj_183DA6_Tick)
TQ_WRAP_OBJ(183FB0, Obj_183FB0_Tick)
TQ_WRAP_OBJ(185F42, Obj_185F42_Tick)
TQ_WRAP_OBJ(187986, Obj_187986_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(17D640), TQ_ROW_OBJ(17DD46), TQ_ROW_OBJ(17E9F6), TQ_ROW_OBJ(17EDA4),
    TQ_ROW_OBJ(183DA6), TQ_ROW_OBJ(183FB0), TQ_ROW_OBJ(185F42), TQ_ROW_OBJ(187986),
};

}  // namespace

const tq_native_group_t tq_rows_obj_17D640 = {"obj_17D640", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

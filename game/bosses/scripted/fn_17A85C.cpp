// A state that lets an object linger for the frames in +6, then frees it.
#include <array>

#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/obj_pool.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_17A85C(native_ctx_t* ctx, native_regs_t* regs);

int Fn_17A85C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, STATE_LINGER);
        return 0;
    }
    stack_below(c, r->a[7], {obj});  // the argument of the free
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_FN(17A85C)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(17A85C)};

}  // namespace

const tq_native_group_t tq_rows_fn_17A85C = {"fn_17A85C", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

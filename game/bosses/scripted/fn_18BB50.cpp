// The defeat entry of a scripted boss's parts: the part's defeat in register
// form, for the 68k state routines that call it.
#include <array>

#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_anim.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_18BB50(native_ctx_t* ctx, native_regs_t* regs);

int Fn_18BB50(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // A1 follows the search for the player: the shot of a shot's hit first,
    // then the player when there is one.
    const uint8_t by = rd8(c, obj + OBJ_HIT_BY);
    if (by == 1) r->a[1] = rd32(c, obj + OBJ_HIT_PARTNER);
    uint32_t killer = 0xFFFFFFFF;
    r->d[0] = Obj_18BB50R(c, obj, &killer);
    if ((by == 1 || by == 2) && int32_t(killer) >= 0) r->a[1] = killer;
    return 0;
}

TQ_WRAP_FN(18BB50)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(18BB50)};

}  // namespace

const tq_native_group_t tq_rows_fn_18BB50 = {"fn_18BB50", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

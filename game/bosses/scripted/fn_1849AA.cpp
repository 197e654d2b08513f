// The rank scaler of the scripted enemies: raises the word in D0 by the
// current rank's percentage from the ROM's rank bytes.
#include <array>

#include "game/bosses/scripted/script_step.h"
#include "game/core/obj_common.h"
#include "game/core/obj_script10.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_1849AA(native_ctx_t* ctx, native_regs_t* regs);

int Fn_1849AA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t f = rd8(c, ROM_RANK_SPEED_BONUS + (rd8(c, RAM_RANK_BYTE) >> 4));
    // The word over 100 in 16.16, times the percentage in 32 bits: its
    // integer half is what the word grows by.
    const int32_t q = int32_t(uint32_t(uint16_t(r->d[0])) << 16) / 100;
    const uint32_t grow = (uint32_t(q) * f) >> 16;
    stack_below(c, r->a[7], {r->d[2], r->d[1]});
    r->d[0] = (r->d[0] & 0xFFFF0000u) | uint16_t(r->d[0] + grow);
    r->a[7] += 4;
    return 0;
}

TQ_WRAP_FN(1849AA)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(1849AA)};

}  // namespace

const tq_native_group_t tq_rows_fn_1849AA = {"fn_1849AA", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

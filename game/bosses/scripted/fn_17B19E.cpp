// The palette cycler of a scripted boss: a 32-colour window that slides one
// colour a frame over a 63-colour list in the ROM, wrapping every 32 frames,
// until the boss is over.
#include <array>

#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_17B19E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_17B1A6(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t STATE_CYCLE = 0x17B1A6;
constexpr uint32_t CYCLE_COLOURS = 0x17B1E6;  // 63 colours of 4 bytes
constexpr uint16_t CYCLE_OFFSET = 0x7A80, CYCLE_COUNT = 32;

}  // namespace

int Fn_17B19E(native_ctx_t* c, native_regs_t* r) {
    Obj_SetState(c, r->a[0], STATE_CYCLE);
    return 0;
}

int Fn_17B1A6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t k = rd16(c, RAM_GAME_FRAME) & 31;
    const uint32_t source = CYCLE_COLOURS + 4 * k;
    Pal_QueueUpload(c, source, CYCLE_OFFSET, CYCLE_COUNT);
    if (s16at(c, SB_PHASE) == SB_PHASE_END) Obj_Free(c, obj);
    else Obj_SetState(c, obj, STATE_CYCLE);
    r->d[0] = k;
    r->a[1] = source;
    return 0;
}

TQ_WRAP_FN(17B19E)
TQ_WRAP_FN(17B1A6)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(17B19E), TQ_ROW_FN(17B1A6)};

}  // namespace

const tq_native_group_t tq_rows_fn_17B19E = {"fn_17B19E", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};

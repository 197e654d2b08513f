// The zone route record: which zone was played at each stage.
#include <array>

#include "game/core/obj_init.h"
#include "game/core/ram.h"
#include "game/flow/flow_rom.h"
#include "game/flow/fn_19F270.h"
#include "game/flow/zone_effects.h"
#include "native/tq_wrappers.h"

namespace {
constexpr uint32_t ROUTE_STAGE1 = RAM_ROUTE_RECORD + 3;  // stage 7 lands on the byte after the reset's nine
constexpr uint32_t ROM_ROUTE_INIT = 0x19F28E, ROUTE_INIT_BYTES = 9;
}  // namespace

int Fn_19F270(native_ctx_t* c, native_regs_t* r) {
    // MOVEM.L D0/A1-A2,-(A7), restored on return
    const uint32_t saves[3] = {r->d[0], r->a[1], r->a[2]};
    for (uint32_t i = 0; i < 3; i++) wr32(c, r->a[7] - 12 + 4 * i, saves[i]);
    for (uint32_t i = 0; i < ROUTE_INIT_BYTES; i++) wr8(c, RAM_ROUTE_RECORD + i, rd8(c, ROM_ROUTE_INIT + i));
    return 0;
}

int Fn_19F29C(native_ctx_t* c, native_regs_t*) {
    const int16_t stage_index = int16_t(rd16(c, RAM_STAGE) - 1);
    const int16_t zone_index = int16_t(rd16(c, RAM_ZONE) * 2);
    wr8(c, ROUTE_STAGE1 + uint32_t(int32_t(stage_index)), rd8(c, ROM_ROUTE_CODES + uint32_t(int32_t(zone_index))));
    return 0;
}

namespace {
TQ_WRAP_FN(19F270)
TQ_WRAP_FN(19F29C)
constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19F270), TQ_ROW_FN(19F29C)};
}  // namespace

const tq_native_group_t tq_rows_fn_19F270 = {"fn_19F270", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};

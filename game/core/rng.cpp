#include <array>

#include "game/core/rng.h"

#include "native/tq_wrappers.h"

namespace {
// Where the 68k routine's inner call to the random routine returns.
constexpr uint32_t FN_001A72_INNER_RETURN = 0x001A76;
}  // namespace

uint32_t rng_step(uint32_t x) { return x * 7 + 5; }

uint32_t Rng_Next(native_ctx_t* ctx) {
    const uint32_t seed = rng_step(rd32(ctx, RAM_RNG_SEED));
    wr32(ctx, RAM_RNG_SEED, seed);
    return seed << 16 | seed >> 16;
}

int Fn_001A72(native_ctx_t* ctx, native_regs_t* regs) {
    // bsr to the random routine: its return address stays below the stack pointer.
    wr32(ctx, regs->a[7] - 4, FN_001A72_INNER_RETURN);
    regs->d[0] = Rng_Next(ctx);
    return 0;
}

TQ_WRAP_FN(001A72)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(001A72),
};
}  // namespace

const tq_native_group_t tq_rows_rng = {"rng", TQ_SUB_CORE, ROWS, std::size(ROWS), nullptr, 0};

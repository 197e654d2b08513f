#include "game/objects/player_task.h"

#include "game/core/devboard.h"
#include "native/vqmem_shim.h"

int32_t Coin_CheckStartReady(native_ctx_t* ctx) {
    const uint16_t credits = rd16(ctx, RAM_CREDITS);
    if (rd16(ctx, RAM_COINS_FIRST) == 0) return credits != 0 ? 0 : -1;
    if (credits != 0) return 0;
    const uint16_t counted = rd16(ctx, RAM_COUNT_A);
    if (counted == 0) return -1;
    // The 68k subtracts bytes: the set word's high byte rides along.
    const uint16_t set = rd16(ctx, RAM_SET_A);
    return int32_t((set & 0xFF00) | uint8_t(set - counted));
}

int32_t Coin_CoinsNeeded(native_ctx_t* ctx) {
    const uint16_t first = rd16(ctx, RAM_COINS_FIRST);
    const uint16_t credits = rd16(ctx, RAM_CREDITS);
    if (first == 0) return credits == 0 ? -1 : 0;
    const int16_t d = int16_t(first - rd16(ctx, RAM_COUNT_A));
    if (d <= 0 || credits != 0) return 0;
    return d;
}

#pragma once
// The player task's coin checks: how far the coin record is from a start.
#include <cstdint>

#include "native/vq_native.h"

// 0 when a start is possible, -1 when nothing is inserted, else the word of
// the slot-A coin set with its low byte the coins still missing. Reads only.
int32_t Coin_CheckStartReady(native_ctx_t* ctx);
// Coins still needed before the first credit: 0 when none are (or credits
// exist), -1 without credits in the configuration that needs no first coins.
int32_t Coin_CoinsNeeded(native_ctx_t* ctx);

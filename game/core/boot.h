#pragma once
// The game's start-up and main-task services: default scroll bases, the
// rank reset, the halt and screen-reset entries, the credit line the main
// task draws every frame and the service-switch reset.
#include <cstdint>

#include "native/tq_native_table.h"

inline constexpr uint32_t RAM_SYS_FLAGS = 0x406BB4;
inline constexpr uint32_t RAM_GAME_FLAGS = 0x406BB5;
inline constexpr uint32_t RAM_VREG_BASE = 0x402242;  // u16[10]
inline constexpr uint32_t RAM_RANK_ACCUM = 0x40887A;
inline constexpr uint32_t RAM_SYS_PRESSED = 0x40221D;  // system channel, pressed edges
inline constexpr uint32_t RAM_FREE_PLAY = 0x40223F;
inline constexpr uint32_t RAM_DIFFICULTY = 0x40223C;

// ROM texts.
inline constexpr uint32_t ROM_TEXT_FREE_PLAY = 0x010402;
inline constexpr uint32_t ROM_TEXT_CREDIT = 0x01040C;
inline constexpr uint32_t ROM_TEXT_READY = 0x010416;

inline constexpr uint32_t CREDIT_LINE_CELL = 0x61CE3E;
inline constexpr uint32_t CREDIT_COUNT_CELL = 0x61CE4C;
inline constexpr uint32_t HALT_TEXT_CELL = 0x61C792;

int Fn_001C2C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_004216(native_ctx_t* ctx, native_regs_t* regs);
int Fn_01010A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_01014E(native_ctx_t* ctx, native_regs_t* regs);
// The credit line; declines on a service input edge.
int Fn_01033C(native_ctx_t* ctx, native_regs_t* regs);
// The short credit line. Never declines while its callees do not.
int Kernel_CreditLine010352(native_ctx_t* ctx, const native_regs_t* regs);
// The service-switch reset; declines only when the palette banks do.
int Kernel_CoinStart010420(native_ctx_t* ctx);

extern const tq_native_group_t tq_rows_boot;

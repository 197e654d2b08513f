#pragma once
// Zoom views of playfields 1 and 3 and the line-RAM enable bit of the
// zone-clear zoom.
#include <cstdint>

#include "native/tq_native_rows.h"

// Zoom view record: six words.
enum : uint32_t {
    ZOOM_CENTRE_X = 0,
    ZOOM_CENTRE_Y = 2,
    ZOOM_ADD_X = 4,
    ZOOM_ADD_Y = 6,
    ZOOM_X = 8,
    ZOOM_Y = 10,
};
inline constexpr uint32_t RAM_ZOOM_PF1 = 0x40B2E2;
inline constexpr uint32_t RAM_ZOOM_PF3 = 0x40B2EE;

// Scrolls playfield 3 by its zoom view and writes its line zoom word;
// every register is kept.
void fx_13E91E(native_ctx_t* ctx);

int Fn_13E7EE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13E82C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13E8A2(native_ctx_t* ctx, native_regs_t* regs);

#pragma once
// Services of a running zone that the flow code calls every frame or at its
// turning points: the palette-animation stream starts, the stage scroll with
// its block streamer, and the one background step that runs natively.
#include <cstdint>

#include "native/tq_native_table.h"
#include "native/vq_native.h"

inline constexpr uint32_t FX_LIST_A = 0x16890;  // 6 entries {stream address, frame count}
inline constexpr uint32_t FX_LIST_B = 0x168C0;  // 8 entries

// Start one stream of list A (n AND 0xFF, mod 6) or list B (n AND 7).
void Fx_StartA(native_ctx_t* ctx, uint32_t n);
void Fx_StartB(native_ctx_t* ctx, uint32_t n);
// The same, leaving A0 = the list, D0 = quotient : index and D1 = the count
// long (its low word + 1 when positive) as the game's routine does.
void Fx_StartA_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t n);
void Fx_StartB_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t n);

void StageScroll_Step(native_ctx_t* ctx);
// 0 done, -1 declines (an early phase, another background, past the phase or stop mark).
int StageBg_Step(native_ctx_t* ctx);

extern const tq_native_group_t tq_rows_stage_timeline;

#pragma once
// Services of a running zone that the flow code calls every frame or at its
// turning points: the palette-animation stream starts, the stage scroll with
// its block streamer, and the one background step that runs natively.
#include <cstdint>

#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/objects/obj_0CC11C.h"
#include "native/tq_game_ram.h"
#include "native/tq_native_rows.h"
#include "native/vq_native.h"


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

extern const tq_native_group_t tq_rows_stage_scroll;

// ---- the stage timeline and the zone start ---------------------------------------------

inline constexpr uint32_t TL_ROM_LISTS = 0x13F9D4;   // a timeline address per zone
inline constexpr uint32_t TL_RAM_EVENTS = 0x40C2B4;  // the developer tools' timeline
inline constexpr uint32_t TL_SPEED = 0x40B310;       // u32 16.16
inline constexpr uint32_t TL_PREVIOUS = 0x40B314;    // u16 whole part after the last step
inline constexpr uint32_t TL_FLAGS = 0x40B31A;       // u8 0xFF once list A's stream 1 started
// More events due at one time than this come only from a broken RAM timeline.
inline constexpr uint32_t TL_MAX_DUE = 1024;

// 0 nothing more this frame, 1 the end event is due, -1 declines (the cap, before any write).
int StageTimeline_Step(native_ctx_t* ctx, uint32_t* spawn_count);
// The zone start, its twin and the zone timeline reset, in register form.
int Fn_13F428(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13CACE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13F25C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13F2C6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13F2B6(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_13F25C;

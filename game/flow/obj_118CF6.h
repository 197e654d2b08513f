#pragma once
// A scripted palette animator that bosses and presentation code spawn: it
// waits the delay of its argument record, then starts one palette ramp per
// script step, a step each ramp length, cycling through four steps until the
// zone-over flags end it. The six ramp routines a script names are also
// called directly by the game program in register form.
#include <cstdint>

#include "game/flow/flow_rom.h"
#include "native/tq_native_rows.h"

// The start states that enemies and bosses spawn, by the script they run.
inline constexpr uint32_t FADE_STATE_START_A = 0x118CF6;
inline constexpr uint32_t FADE_STATE_START_B = 0x118D12;
inline constexpr uint32_t FADE_STATE_START_D = 0x118D4A;
inline constexpr uint32_t FADE_STATE_RUNNER_FIRST = 0x118D7C;
inline constexpr uint32_t FADE_STATE_RUNNER_NEXT = 0x118DDC;
inline constexpr uint32_t FADE_SCRIPT_A = 0x118D02;
inline constexpr uint32_t FADE_SCRIPT_B = 0x118D1E;
inline constexpr uint32_t FADE_SCRIPT_C = 0x118D3A;
inline constexpr uint32_t FADE_SCRIPT_D = 0x118D56;

// Start states: pick the script and wait the record's delay.
int Obj_118CF6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_118D12_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_118D4A_Tick(native_ctx_t* ctx, uint32_t obj);
// The same start in register form (object in A0): D0's low word = the delay,
// A1 = the argument record past the delay word.
int Fn_118D2E(native_ctx_t* ctx, native_regs_t* regs);

// Runner states: 0, or -1 when a due script step is none of the six ramps.
int Obj_118D7C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_118DDC_Tick(native_ctx_t* ctx, uint32_t obj);

// Ramp routines: D0 first palette, D1 palette offset, D2 frames, D3 colour
// count, D4 second palette (the last two only). D0 = the ramp slot, or
// 0xFFFFFFFF when none started.
int Fn_118E0C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_118E20(native_ctx_t* ctx, native_regs_t* regs);
int Fn_118E34(native_ctx_t* ctx, native_regs_t* regs);
int Fn_118E48(native_ctx_t* ctx, native_regs_t* regs);
int Fn_118E5C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_118E72(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_obj_118CF6;

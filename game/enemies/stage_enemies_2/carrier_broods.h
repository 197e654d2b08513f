#pragma once
// Carriers that bring other enemies with them, all in register form: the
// type-35 glow carrier that shrinks, glows and lets out one gunner; the
// type-45 gunship whose record goes on as the leader of a type-27 squadron
// once it is destroyed; and the carrier that retreats when hit and then
// releases its brood one by one, each member attacking by the parity of its
// launch index.
#include <cstdint>

#include "native/tq_native_rows.h"

// Type 35.
int Fn_0F18E8(native_ctx_t* ctx, native_regs_t* regs);  // glow carrier START
int Fn_0F1922(native_ctx_t* ctx, native_regs_t* regs);  // glow carrier MAIN
int Fn_0F1B04(native_ctx_t* ctx, native_regs_t* regs);  // member START
int Fn_0F1B30(native_ctx_t* ctx, native_regs_t* regs);  // member MAIN
// Types 45 and 27.
int Fn_0F1D5C(native_ctx_t* ctx, native_regs_t* regs);  // gunship MAIN
int Fn_0F1E84(native_ctx_t* ctx, native_regs_t* regs);  // squadron leader
int Fn_0F1F10(native_ctx_t* ctx, native_regs_t* regs);  // member START
int Fn_0F1F48(native_ctx_t* ctx, native_regs_t* regs);  // member MAIN
// The brood carrier.
int Fn_0F3984(native_ctx_t* ctx, native_regs_t* regs);  // carrier
int Fn_0F4060(native_ctx_t* ctx, native_regs_t* regs);  // the ghost it leaves in the vortex
int Fn_0F3BB4(native_ctx_t* ctx, native_regs_t* regs);  // brood member

// What the carriers' MAIN states share.
// The script's decode when a step is done, then its motion while one runs;
// A1 = `rec` when the motion runs. Negative when either declines.
int Carrier_ScriptSteps(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t rec);
// The explosion `state` in groups 3-4, 16 pixels right of and below the
// object, drifting along `drift_dir` at the object's speed word: D0 = the
// spawn result, A1 = the explosion when there was room.
uint32_t Carrier_Blast(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t state, uint16_t drift_dir);
// Behaviour step, both collision lists, hit flash and drawing, after which
// the game's own code leaves D0 = 0xFFFF, D1 = 0x1FFFF and A1 = the sprite
// list pointer whatever the frame. Negative when the draw declines.
int Carrier_ShowFixed(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);

extern const tq_native_group_t tq_rows_fn_0F18E8;
extern const tq_native_group_t tq_rows_fn_0F1D5C;
extern const tq_native_group_t tq_rows_fn_0F3984;

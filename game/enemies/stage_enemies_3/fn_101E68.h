#pragma once
// The ground enemy of dispatcher type 165 that sinks as a smoking wreck:
// fixed in the world, drawn by a companion object; shot down it pays 1000,
// sinks for 200 frames wobbling on its curved step while one emitter sends
// up smoke puffs and another lets drips fall, then rests until it scrolls
// out. All but the companion's start are register forms with the object in
// A0, leaving the registers the game's routines leave. The body declines in
// an unknown state or off its curve's tables; none of them declines otherwise
// but where a frame it draws is too large for the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

int Fn_101E68(native_ctx_t* ctx, native_regs_t* regs);      // body
int Obj_101FE6_Tick(native_ctx_t* ctx, uint32_t obj);        // companion start
int Fn_101FF8(native_ctx_t* ctx, native_regs_t* regs);      // companion: draws the body
int Fn_102010(native_ctx_t* ctx, native_regs_t* regs);      // smoke emitter start
int Fn_10204A(native_ctx_t* ctx, native_regs_t* regs);      // smoke emitter
int Fn_1020B6(native_ctx_t* ctx, native_regs_t* regs);      // puff start, first kind
int Fn_102198(native_ctx_t* ctx, native_regs_t* regs);      // puff start, second kind
int Fn_1021C8(native_ctx_t* ctx, native_regs_t* regs);      // puff of the second kind
int Fn_102278(native_ctx_t* ctx, native_regs_t* regs);      // drip emitter start
int Fn_1022A0(native_ctx_t* ctx, native_regs_t* regs);      // drip emitter
int Fn_102310(native_ctx_t* ctx, native_regs_t* regs);      // drip start
int Fn_102358(native_ctx_t* ctx, native_regs_t* regs);      // drip

extern const tq_native_group_t tq_rows_fn_101E68;

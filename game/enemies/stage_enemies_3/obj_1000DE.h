#pragma once
// What the hovering heavy enemy of dispatcher type 162 hangs on itself or
// throws off: the turret, which is shot at and draws the body; the shadow on
// the ground line, scaled by the body's height; the drops it lets fall; the
// five wreckage pieces of its death, which fly under gravity and leave a
// burning crater where they land; and the small explosion of a piece shot
// down in flight. The small explosion declines above speed 50; none of them
// declines otherwise but where a frame it draws is too large for the sprite
// list, before any sound.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_1000DE_Tick(native_ctx_t* ctx, uint32_t obj);  // turret start
int Obj_10010C_Tick(native_ctx_t* ctx, uint32_t obj);  // turret
int Obj_1002B0_Tick(native_ctx_t* ctx, uint32_t obj);  // shadow start
int Obj_1002CC_Tick(native_ctx_t* ctx, uint32_t obj);  // shadow
int Obj_1008A6_Tick(native_ctx_t* ctx, uint32_t obj);  // drop start
int Obj_1008E2_Tick(native_ctx_t* ctx, uint32_t obj);  // drop
int Obj_1003E2_Tick(native_ctx_t* ctx, uint32_t obj);  // wreckage start
int Obj_10048C_Tick(native_ctx_t* ctx, uint32_t obj);  // wreckage in flight
int Obj_100B94_Tick(native_ctx_t* ctx, uint32_t obj);  // small explosion start
// The crater a landed piece leaves, register forms with the object in A0.
int Fn_100A32(native_ctx_t* ctx, native_regs_t* regs);  // start
int Fn_100A98(native_ctx_t* ctx, native_regs_t* regs);  // tick: the crater and its two flames

// The game's small multiplier: the value times a factor the selector picks
// (the shadow uses 28 for its width and 24 for its height).
uint32_t sub_0D4E5A_scale(uint32_t value, int16_t selector);

extern const tq_native_group_t tq_rows_obj_1000DE;

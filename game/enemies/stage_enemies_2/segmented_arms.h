#pragma once
// Two enemies made of an anchor and a chain of segments the anchor draws.
// The tentacle's head records its heading in a ring every frame and the
// segments replay it with a delay, so the chain waves after the head; hits
// on segments make it contract. The jointed arm's body sits at the tip of a
// chain whose segments bend three joints each toward a target within a
// spread; it aims, extends, raises a hazard at its tip and, destroyed,
// breaks into joint pieces that light up and explode one after another.
#include <cstdint>

#include "native/tq_native_rows.h"

// Tentacle.
int Obj_FEC64_Tick(native_ctx_t* ctx, uint32_t obj);  // head
int Obj_FEE74_Tick(native_ctx_t* ctx, uint32_t obj);  // segment entry
int Obj_FEEA0_Tick(native_ctx_t* ctx, uint32_t obj);  // segment MAIN
// Jointed arm, register forms with the object in A0.
int Fn_0FA5FC(native_ctx_t* ctx, native_regs_t* regs);  // body
int Fn_0FADDE(native_ctx_t* ctx, native_regs_t* regs);  // segment
int Fn_0FAFE6(native_ctx_t* ctx, native_regs_t* regs);  // hazard at the tip, START
int Fn_0FB002(native_ctx_t* ctx, native_regs_t* regs);  // hazard MAIN
int Fn_0FB11E(native_ctx_t* ctx, native_regs_t* regs);  // joint piece START
int Fn_0FB160(native_ctx_t* ctx, native_regs_t* regs);  // joint piece MAIN
int Fn_0FB1DE(native_ctx_t* ctx, native_regs_t* regs);  // tip piece START
int Fn_0FB22E(native_ctx_t* ctx, native_regs_t* regs);  // tip piece MAIN

// A chain is linked through +84 and ends at a negative link; a walk that
// meets more links than there are object records is following a broken
// chain and declines.
inline constexpr uint32_t CHAIN_LINK = 84;
inline constexpr uint32_t CHAIN_CAP = 384;

extern const tq_native_group_t tq_rows_obj_0FEC64;
extern const tq_native_group_t tq_rows_fn_0FA5FC;

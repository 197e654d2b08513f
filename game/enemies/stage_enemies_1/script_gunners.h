#pragma once
// The script-driven gunners: a gunner rides a movement script, is drawn
// lower while its script speed is low, fires whenever its behaviour entry
// carries a shot angle, and leaves its drawing to a companion; a trail
// emitter leaves elements drifting left behind it. The depth gunner scales
// its offsets by its zoom byte and can be hit only at full size.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_E077A_Tick(native_ctx_t* ctx, uint32_t obj);  // flat gunner MAIN
int Obj_E1328_Tick(native_ctx_t* ctx, uint32_t obj);  // depth gunner MAIN
int Obj_E1B36_Tick(native_ctx_t* ctx, uint32_t obj);  // depth gunner START without a trail
int Obj_E101A_Tick(native_ctx_t* ctx, uint32_t obj);  // companion START
int Obj_E1036_Tick(native_ctx_t* ctx, uint32_t obj);  // companion MAIN
int Obj_E186A_Tick(native_ctx_t* ctx, uint32_t obj);  // depth companion START
int Obj_E1886_Tick(native_ctx_t* ctx, uint32_t obj);  // depth companion MAIN

int Fn_0E12AA(native_ctx_t* ctx, native_regs_t* regs);  // type-101 depth gunner START
int Fn_0E1072(native_ctx_t* ctx, native_regs_t* regs);  // trail emitter START
int Fn_0E1098(native_ctx_t* ctx, native_regs_t* regs);  // trail emitter MAIN
int Fn_0E1134(native_ctx_t* ctx, native_regs_t* regs);  // trail element START
int Fn_0E1170(native_ctx_t* ctx, native_regs_t* regs);  // trail element MAIN
int Fn_0E18CA(native_ctx_t* ctx, native_regs_t* regs);  // depth trail emitter START
int Fn_0E18F0(native_ctx_t* ctx, native_regs_t* regs);  // depth trail emitter MAIN
int Fn_0E198C(native_ctx_t* ctx, native_regs_t* regs);  // depth trail element START
int Fn_0E19F2(native_ctx_t* ctx, native_regs_t* regs);  // depth trail element MAIN

// What both depth gunner STARTs do once the companion is there: the record,
// one random byte choosing script and behaviour list together, and the
// handover to the MAIN. Returns the list started.
uint32_t Gunner_DepthBegin(native_ctx_t* ctx, uint32_t obj);
inline constexpr uint32_t GUNNER_DEPTH_COMPANION = 0x0E186A;

extern const tq_native_group_t tq_rows_obj_0E077A;
extern const tq_native_group_t tq_rows_fn_0E1072;

#pragma once
// Three stat-record families: the charge that drops onto a passing player
// and bursts into a shield-eating hazard, the pop-up turret that opens when a
// player comes near and fires pairs at a rank-scaled rhythm, and the pod that
// launches tumbling darts which turn into homing missiles.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_D5EE8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D5FFE_Tick(native_ctx_t* ctx, uint32_t obj);
int Fn_0D609A(native_ctx_t* ctx, native_regs_t* regs);

int Obj_D6192_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D6242_Tick(native_ctx_t* ctx, uint32_t obj);
int Fn_0D63A8(native_ctx_t* ctx, native_regs_t* regs);
int Obj_D63FE_Tick(native_ctx_t* ctx, uint32_t obj);

int Obj_D64BA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D653C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D6636_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D66BA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D6794_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D67F6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D6846_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D6958_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D6ACA_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0D5EE8;
extern const tq_native_group_t tq_rows_obj_0D6192;
extern const tq_native_group_t tq_rows_obj_0D64BA;

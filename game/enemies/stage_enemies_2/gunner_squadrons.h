#pragma once
// Squadrons of scripted gunners: the type-24 squadron whose members hold
// their script still while an attack animation fires at the nearer player,
// three families whose leaders only wait for members other code spawned,
// and the fan shooters that fire five shots at once.
#include <cstdint>

#include "native/tq_native_rows.h"

// Type 24.
int Obj_F0788_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_F0814_Tick(native_ctx_t* ctx, uint32_t obj);  // member START
int Obj_F0846_Tick(native_ctx_t* ctx, uint32_t obj);  // member MAIN
// Family 1: leader, two STARTs, MAIN.
int Obj_F0D7E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F0D8A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F131C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F0DB8_Tick(native_ctx_t* ctx, uint32_t obj);
// Family 2.
int Obj_F13F4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F1400_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F1814_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F1432_Tick(native_ctx_t* ctx, uint32_t obj);
// Family 3.
int Obj_F40DE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F40EA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F44B4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F4112_Tick(native_ctx_t* ctx, uint32_t obj);
// Fan shooters.
int Obj_F238A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F241C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F2454_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0F0788;
extern const tq_native_group_t tq_rows_obj_0F0D7E;
extern const tq_native_group_t tq_rows_obj_0F13F4;
extern const tq_native_group_t tq_rows_obj_0F40DE;
extern const tq_native_group_t tq_rows_obj_0F238A;

#pragma once
// Ground-fixed turrets that turn toward the nearer player and fire through
// per-direction firing lists (types 96 and 120), and the hidden target block.
#include <cstdint>

#include "native/tq_native_table.h"

int Obj_DC77A_Tick(native_ctx_t* ctx, uint32_t obj);  // hidden target block
int Obj_DC8BE_Tick(native_ctx_t* ctx, uint32_t obj);  // type 96 MAIN
int Obj_DCDF2_Tick(native_ctx_t* ctx, uint32_t obj);  // type 120 MAIN

extern const tq_native_group_t tq_rows_obj_0DC8BE;

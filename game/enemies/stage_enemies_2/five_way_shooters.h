#pragma once
// The five-way shooters: the type-32 formation, whose leader releases them
// one at a time and pays a group bonus for the last one destroyed while none
// escaped.
#include <cstdint>

#include "native/tq_native_table.h"

int Obj_F4D52_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_F4DDE_Tick(native_ctx_t* ctx, uint32_t obj);  // member START
int Obj_F4E1E_Tick(native_ctx_t* ctx, uint32_t obj);  // member MAIN

extern const tq_native_group_t tq_rows_obj_0F4D52;

#pragma once
// Objects whose screen position comes from the playfield scroll: towers
// projected with a perspective factor (one kind fires from its side face),
// their collapse and rubble, and effect sprites whose height follows
// playfield 3's depth. None of them declines but where a frame it draws is
// too large for the sprite list or a frame list it walks never ends.
#include <cstdint>

#include "native/tq_native_rows.h"

// Towers: without fire, firing from the side face (and that fire from the
// left face in register form), the collapse, its end and free.
int Obj_1118BC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_111A7A_Tick(native_ctx_t* ctx, uint32_t obj);
int Fn_111EA8(native_ctx_t* ctx, native_regs_t* regs);
int Obj_111B56_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_111D18_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_111D8E_Tick(native_ctx_t* ctx, uint32_t obj);
// Rubble: the two starts and the tick.
int Obj_111D9C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_111DA6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_111DF0_Tick(native_ctx_t* ctx, uint32_t obj);
// The puff trio spawner and its free, and each puff's start and tick.
int Obj_1113AC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_111424_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_111432_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_111450_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_111492_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1114B4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1114F6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11151A_Tick(native_ctx_t* ctx, uint32_t obj);
// The layer-depth sprite and the flicker: start and tick each.
int Obj_1116D4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1116E2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11178A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1117CC_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_1118BC;

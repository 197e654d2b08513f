#pragma once
// Floor, wave and surface programs of the later zones, and the attribute
// tilemap writer the zone backgrounds and the zone map draw with.
#include <cstdint>

#include "native/tq_native_rows.h"

// Run-coded tilemap into the 4 KB playfield page holding `dest`, every cell
// carrying `colour` and the flip bits of `flip` (bits 15..9).
void Gfx_DrawTilemapAttr_00523A(native_ctx_t* ctx, uint32_t stream, uint32_t dest, uint16_t colour, uint16_t flip);
// The same with colour 0xFE and no flip.
void Gfx_DrawTilemapAttr_00523A_const(native_ctx_t* ctx, uint32_t stream, uint32_t dest);

// Programs and object states (A0 = the object).
int Fn_158F9A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_15EF96(native_ctx_t* ctx, native_regs_t* regs);
int Fn_15F456(native_ctx_t* ctx, native_regs_t* regs);
int Fn_15F766(native_ctx_t* ctx, native_regs_t* regs);
int Fn_15F76E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_15F952(native_ctx_t* ctx, native_regs_t* regs);
int Fn_15F95A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1608EE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16099A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1609EC(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_floor_wave;

// The rising-floor zone: floor objects, ramp objects and the blend pulse
// (object handlers), and the lowering floor (A0 = the object).
int Obj_14C8F6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14C9FE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14CAFA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14CB12_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14CB96_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14CC12_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14CC4C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14CC8C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14CCCC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14CD0C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14CD4C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14CD8C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14CDCC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14D75A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14D81A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_14D86E_Tick(native_ctx_t* ctx, uint32_t obj);
int Fn_14F1A6(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_rising_floor;

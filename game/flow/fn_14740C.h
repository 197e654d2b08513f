#pragma once
// Tile strips streamed into three playfields as playfield 1 scrolls forward,
// and background objects of the early and middle zones: the checkerboard
// layer, the playfield 3 reset, the playfield 2 cloud floor, the zoom with a
// growing shear and the effect burst. Fn_ states are in register form with
// A0 = the record; Obj_ states take the record's address.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t ROM_CLOUD_ZONE_PALETTES = 0x15A27A;  // u32 per zone from zone 15

int Fn_14740C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_14B1BE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_14B2FE(native_ctx_t* ctx, native_regs_t* regs);
int Obj_15929C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1592EC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_159C8C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_159D22_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_159D68_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_15A088_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_15A0C8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_15A154_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_15A1CA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_15A264_Tick(native_ctx_t* ctx, uint32_t obj);
int Fn_15BAD8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_15BB78(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_14740C;

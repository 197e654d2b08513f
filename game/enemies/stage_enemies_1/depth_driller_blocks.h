#pragma once
// The last stat-record families of the first range: the depth attacker that
// comes forward out of the screen and fires a horizontal beam, the driller
// that bores through the terrain along a grid and turns once, the deflector
// that eats the player shots hitting it, and the wall blocks, solid ones that
// join the terrain and breakable ones that burst into fragments.
#include <cstdint>

#include "native/tq_native_rows.h"

// Depth attacker and its beam.
int Obj_D7DD8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D7EAE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D7F0E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D7F52_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D7F8E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D8030_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D808C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D8164_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D823E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D853C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D8574_Tick(native_ctx_t* ctx, uint32_t obj);

// Driller, A0 = the object.
int Fn_0D87F2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D8922(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D89F2(native_ctx_t* ctx, native_regs_t* regs);

// Deflector, A0 = the object.
int Fn_0D8AF2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D8BAC(native_ctx_t* ctx, native_regs_t* regs);

// Wall blocks: the spawning object's last frame, the blocks and their fragments.
int Fn_0D8C7E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D8CEE(native_ctx_t* ctx, native_regs_t* regs);
int Obj_D8D22_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D8D30_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D8DC4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D8E42_Tick(native_ctx_t* ctx, uint32_t obj);
int Fn_0D8F4C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D8F9A(native_ctx_t* ctx, native_regs_t* regs);

// Rows of 16 terrain cells from the cell under the screen point (px, py),
// a 16-bit mask a row, one bitmap row (640 cells) apart: `carve` clears the
// cells whose mask bit is clear, `fill` sets those whose bit is set. The
// cell index is not bounded to the bitmap, so low rows reach the variables
// after it, as the game's own edit does. -1, before any store, for a row
// count taller than the bitmap.
enum class TerrainEdit { carve, fill };
int Terrain_EditRows(native_ctx_t* ctx, int16_t px, int16_t py, uint32_t rows, TerrainEdit how);

extern const tq_native_group_t tq_rows_obj_0D7DD8;
extern const tq_native_group_t tq_rows_fn_0D87F2;
extern const tq_native_group_t tq_rows_fn_0D8AF2;
extern const tq_native_group_t tq_rows_fn_0D8C7E;

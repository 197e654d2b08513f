#pragma once
// Background sequences of the late zones: the playfield 3 swap behind a blend
// fade, the random floor of playfield 2 that hands over to bent playfield 4
// maps, velocity swings, the playfield 1 scenery change with its sine ripple,
// and the second blend fades. Register-form states with A0 = the record.
#include <cstdint>

#include "native/tq_native_rows.h"

// This program's work words of ram_bg_state (overlays: other programs use
// the same cells for their own).
inline constexpr uint32_t RAM_BG_RIPPLE_OBJ = 0x40BBBA;   // u32: the row-offset object of the floor hand-over
inline constexpr uint32_t RAM_BG_SCENERY_OBJ = 0x40BBD2;  // u32: the ripple of the scenery change
inline constexpr uint32_t BG_STATE_FLOOR_TARGET = 0x1121AE;

// Frees a record another routine started; an address with bit 31 set (a
// spawn that found no room) is left alone by the pool.
void FnAuto_FreeObject(native_ctx_t* ctx, uint32_t record);
// The same as a 68k call with the record on the stack: the record, the
// return address `ret` and the saved A1, A0 and D0 are left in the 20 bytes
// below A7; the registers come back as they were.
void FnAuto_FreeObject(native_ctx_t* ctx, const native_regs_t* regs, uint32_t record, uint32_t ret);

int Fn_164654(native_ctx_t* ctx, native_regs_t* regs);
int Fn_164692(native_ctx_t* ctx, native_regs_t* regs);
int Fn_165636(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1656E2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1657EE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1659B0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1659F0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_165A1A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16714A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16716E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1671A0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1672A8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1673AA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1673D0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1673DE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1673EA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16742C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16743A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1674BE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1674CC(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_164654;

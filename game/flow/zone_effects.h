#pragma once
// The small routines around a zone's start and end: its palette stream, the
// dimming of its palettes for the boss and back, the zone-clear flash and
// closing sound, the route record, the music cue object and the developer
// zone-select start.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"

int Fn_13CB3A(native_ctx_t* ctx, native_regs_t* regs);  // the zone's palette stream
int Fn_13D156(native_ctx_t* ctx, native_regs_t* regs);  // dims the zone's palettes
int Fn_13D19E(native_ctx_t* ctx, native_regs_t* regs);  // and brings them back
int Fn_13D1E6(native_ctx_t* ctx, native_regs_t* regs);  // 32 colours from A2 dimmed into A1
int Fn_13DE08(native_ctx_t* ctx, native_regs_t* regs);  // zone-clear flash and jingle
int Fn_13F206(native_ctx_t* ctx, native_regs_t* regs);  // the closing sound
int Fn_19F270(native_ctx_t* ctx, native_regs_t* regs);  // route record reset
int Fn_19F29C(native_ctx_t* ctx, native_regs_t* regs);  // the zone's route code for this stage
int Obj_13EF62_Tick(native_ctx_t* ctx, uint32_t obj);   // music cue start; declines on a timeline without end
int Obj_13EFA0_Tick(native_ctx_t* ctx, uint32_t obj);   // music cue, every frame
int Fn_13F436(native_ctx_t* ctx, native_regs_t* regs);  // developer zone-select start

extern const tq_native_group_t tq_rows_fn_13CB3A;
extern const tq_native_group_t tq_rows_fn_13DE08;
extern const tq_native_group_t tq_rows_obj_13EF62;
extern const tq_native_group_t tq_rows_fn_13F436;
extern const tq_native_group_t tq_rows_fn_19F270;

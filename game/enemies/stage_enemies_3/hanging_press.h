#pragma once
// Two scenery hazards. The hanging press: a block of 16-pixel cells on two
// shootable rods that lowers its head onto a player passing beneath, waits
// and draws it back; with both rods shot away it falls, and the bomb vortex
// breaks it into pieces. The burst emitter: an invisible gun that fires a
// shot every 7 frames for 60 frames, then rests for 60.
// The press declines in a state it does not know, with a column past its cap,
// and where a frame it draws is too large for the sprite list (before any
// sound); a wreck piece where the vortex draws it so. Nothing else declines.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_10DBD8_Tick(native_ctx_t* ctx, uint32_t obj);  // press, first frame
int Obj_10DBE0_Tick(native_ctx_t* ctx, uint32_t obj);  // press
int Obj_10E178_Tick(native_ctx_t* ctx, uint32_t obj);  // rod start
int Obj_10E1BC_Tick(native_ctx_t* ctx, uint32_t obj);  // rod
int Fn_10E2CE(native_ctx_t* ctx, native_regs_t* regs);  // wreck piece, one frame
int Obj_10E316_Tick(native_ctx_t* ctx, uint32_t obj);  // burst emitter

// The vortex check of a press in states 1-4: its collision position, and when
// the vortex takes it, points by the rods already shot, the wreck pieces and
// state 5. 1 when it was wrecked this frame, else 0.
int state_preamble(native_ctx_t* ctx, uint32_t press);

// Column cells drawn above the head at most; a press lowered further (only a
// broken record is) is left to the interpreter.
inline constexpr uint32_t PRESS_MAX_COLUMN_CELLS = 64;

extern const tq_native_group_t tq_rows_obj_10DBD8;

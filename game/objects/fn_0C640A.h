#pragma once
// The collision task's steps in register form and the hit-box overlay. Each
// step runs the collision routine it stands for and then leaves the registers
// as the game's own step leaves them, since the task's code reads on from there.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"

inline constexpr uint32_t COLL_OVERLAY_REQUEST = 0x408917;  // byte; the pass copies its request here

int Fn_0C640A(native_ctx_t* ctx, native_regs_t* regs);  // empties the lists
int Fn_0C6446(native_ctx_t* ctx, native_regs_t* regs);  // player shots against targets
int Fn_0C64FC(native_ctx_t* ctx, native_regs_t* regs);  // ships against hazards
int Fn_0C6624(native_ctx_t* ctx, native_regs_t* regs);  // terrain scroll
int Fn_0C6738(native_ctx_t* ctx, native_regs_t* regs);  // the zone's terrain bitmap
// Hit-box overlay: while the request byte is set, the four corners of every
// hazard's, shot's and collidable ship's box as sprites; clears the request.
int Fn_0C676E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C67EA(native_ctx_t* ctx, native_regs_t* regs);  // the corners of A0's box
int Fn_0C6836(native_ctx_t* ctx, native_regs_t* regs);  // one corner sprite

extern const tq_native_group_t tq_rows_fn_0C640A;

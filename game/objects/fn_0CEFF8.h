#pragma once
// Group spawners: n objects of one state into ram_child_list, all or none.
// Register form: A0 = parent, A1 = state, D1 low word = n (at most 9, so a
// failure's terminating long still fits the list). On success D0's low word is
// 0 and D1's low word 0xFFFF; on a failure every object of the call is freed
// again, D0 = the failed spawn's result and D1's low word counts the spawns
// that were still to follow. Callers test the sign of D0's low word.
#include <cstdint>

#include "game/objects/obj_0CC11C.h"  // RAM_CHILD_LIST: ten longs here
#include "native/tq_native_rows.h"
#include "native/vq_native.h"


// Groups 5-6; also leaves A2 past the list and A3 on the last object spawned.
int Fn_0CEFF8(native_ctx_t* ctx, native_regs_t* regs);
// Groups 9-10; D0 keeps its high word on success.
int Fn_0CF098(native_ctx_t* ctx, native_regs_t* regs);
// Groups 3-4.
int Fn_0CF138(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_0CEFF8;

#pragma once
// The zone select's set-up, which saves the caller's registers and draws its
// box, and the zone run start, which resets line RAM, the text layer and the
// palette and starts the tasks that play a zone from the timeline in work
// RAM. Both continue into loops that stay in the interpreter.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t ZSEL_RECORD_PTR = 0x40CAD4;  // u32 address of the box's position record
inline constexpr uint32_t ZRUN_FRAMES = 0x40CACE;      // s16 frames the zone run has played

int Fn_1781F6(native_ctx_t* ctx, native_regs_t* regs);  // zone select set-up, continues at 0x178216
int Fn_1783A8(native_ctx_t* ctx, native_regs_t* regs);  // zone run start, continues at 0x178422

extern const tq_native_group_t tq_rows_fn_1781F6;

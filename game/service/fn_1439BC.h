#pragma once
// The developer pause: its set-up, which takes the stage timeline from the
// table in work RAM and starts the tasks the pause keeps running; the keys
// that move the inspector's cursor and insert or delete events; and the
// developer menu's screen set-up. The loops after the two set-ups stay in
// the interpreter.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t DEV_MENU_CURSOR = 0x40B31C;  // s16 line 0-6 of the developer menu

// TRAP 1 as the developer tools issue it: the entry and the slot written at
// frame_a7 + 8 and + 12 above the exception frame (whose own words are not
// written), the kernel's task creation run with A7 = frame_a7; D0 = its
// result, the slot or 0.
void Dev_CreateTask(native_ctx_t* ctx, native_regs_t* regs, uint32_t frame_a7, uint32_t entry, uint32_t slot);

int Fn_1439BC(native_ctx_t* ctx, native_regs_t* regs);  // pause set-up, continues at 0x143A8E
int Fn_144378(native_ctx_t* ctx, native_regs_t* regs);  // cursor and edit keys
int Fn_144894(native_ctx_t* ctx, native_regs_t* regs);  // developer menu set-up, continues at 0x1448C0

extern const tq_native_group_t tq_rows_fn_1439BC;

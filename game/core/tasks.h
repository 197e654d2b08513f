#pragma once
// The per-frame work of the system tasks whose loops live in this layer: the
// slot-15 daemon's frame and the start of the group-11 task.
#include <cstdint>

#include "game/core/ram.h"
#include "native/tq_native_rows.h"
#include "native/vq_native.h"

// Entry points of the tasks that the boot starts and that other layers start
// again: slot 4's, the title flow's and the service menu's.
inline constexpr uint32_t SLOT4_TASK = 0x010488, TITLE_TASK = 0x0B8404, SERVICE_TASK = 0x1A1A26;
inline constexpr uint32_t SLOT15_YIELD = 0x0038B0;  // the yield in front of the daemon's loop

// The routines of other layers that the slot-15 frame runs; a null entry is a
// routine not translated yet and makes the frame decline on the path that needs it.
struct task_slot15_calls_t {
    int (*pal_ramps)(native_ctx_t* ctx, native_regs_t* regs);     // Fn_0016AA
    int (*hitbox_overlay)(native_ctx_t* ctx, native_regs_t* regs);  // Fn_0C676E
    int (*sprite_frame_end)(native_ctx_t* ctx, native_regs_t* regs);  // Fn_00144A
    int (*input_repeat)(native_ctx_t* ctx, native_regs_t* regs);  // Fn_00391A
};

extern const task_slot15_calls_t task_slot15_calls;

// One frame of the slot-15 daemon with the given callees: SLOT15_YIELD, or 0 to decline.
uint32_t task_slot15_frame(native_ctx_t* c, native_regs_t* r, const task_slot15_calls_t* calls);
uint32_t TaskSlot15_Frame(native_ctx_t* c, native_regs_t* r);
void TaskGroup11_Init(native_ctx_t* c);

extern const tq_native_group_t tq_rows_tasks;

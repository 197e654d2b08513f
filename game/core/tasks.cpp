/*
 * Runs one frame of the slot-15 daemon and clears the group-11 object records when their task
 * starts. The frame reaches its routines through a table of function pointers, pushing a return
 * address on the emulated stack for each, and gives up with 0 as soon as one returns a negative
 * status. The rows at the end tie both jobs to their 68k addresses.
 */
#include <array>

#include "game/core/tasks.h"

#include "game/core/input.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/sprite.h"
#include "game/objects/fn_0C640A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t RET_PAL_RAMPS = 0x0038C2;
constexpr uint32_t RET_HITBOX_OVERLAY = 0x0038C8;
constexpr uint32_t RET_SPRITE_FRAME_END = 0x0038CE;
constexpr uint32_t RET_INPUT_REPEAT = 0x00390E;
constexpr uint32_t PF_SCROLL_LONGS = 10;

// A JSR from the task's stack: the return address below A7 while the callee runs.
int call(native_ctx_t* c, native_regs_t* r, uint32_t ret, int (*fn)(native_ctx_t*, native_regs_t*)) {
    const uint32_t a7 = r->a[7];
    r->a[7] = a7 - 4;
    wr32(c, r->a[7], ret);
    const int result = fn(c, r);
    // A7 is put back whatever the callee returned, so a declined frame does not leave the stack
    // shifted.
    r->a[7] = a7;
    return result;
}

}  // namespace

const task_slot15_calls_t task_slot15_calls = {
    Fn_0016AA,
    Fn_0C676E,
    Fn_00144A,
    Fn_00391A,
};

uint32_t task_slot15_frame(native_ctx_t* c, native_regs_t* r, const task_slot15_calls_t* calls) {
    // While the game is frozen the committed scroll keeps its last values, but input repeat still
    // runs.
    if (!(rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_FROZEN)) {
        // Checked together up front, so a null entry declines before the first of the three has
        // run.
        if (!calls->pal_ramps || !calls->hitbox_overlay || !calls->sprite_frame_end) return 0;
        if (call(c, r, RET_PAL_RAMPS, calls->pal_ramps) < 0) return 0;
        if (call(c, r, RET_HITBOX_OVERLAY, calls->hitbox_overlay) < 0) return 0;
        if (call(c, r, RET_SPRITE_FRAME_END, calls->sprite_frame_end) < 0) return 0;
        // Video_UploadScroll_Regs reads this committed copy, not the live scroll.
        for (uint32_t i = 0; i < PF_SCROLL_LONGS; i++) wr32(c, RAM_PF_SCROLL_COMMIT + 4 * i, rd32(c, RAM_PF_SCROLL + 4 * i));
    }
    if (!calls->input_repeat) return 0;
    if (call(c, r, RET_INPUT_REPEAT, calls->input_repeat) < 0) return 0;
    return SLOT15_YIELD;
}

uint32_t TaskSlot15_Frame(native_ctx_t* c, native_regs_t* r) { return task_slot15_frame(c, r, &task_slot15_calls); }

void TaskGroup11_Init(native_ctx_t* c) {
    Obj_ResetGroup11(c);
    const uint32_t first = obj_record(11, 0);
    // Runs after the reset, so the whole group ends up zero whatever the reset stored there.
    for (uint32_t a = first; a < first + OBJ_GROUP_SIZE; a += 2) wr16(c, a, 0);
}

int ad_task_d15(native_ctx_t* c, native_regs_t* r) { return tq_wrap_task_frame(TaskSlot15_Frame, c, r); }

int rts_ad_task_g11_init(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { TaskGroup11_Init(c); });
}

namespace {

constexpr native_entry_t TASK_ROWS[] = {
    tq_row(0x0038B2, NATIVE_KIND_PC, ad_task_d15, "Task 0x0038B2 Slot15 daemon loop", TQ_MASKS_REGS_PC),
    tq_row(0x010516, NATIVE_KIND_RTS, rts_ad_task_g11_init, "Task 0x010516 Group11 init", TQ_MASKS_NONE),
};

}  // namespace

const tq_native_group_t tq_rows_tasks = {"tasks", TQ_SUB_CORE, TASK_ROWS, std::size(TASK_ROWS), nullptr, 0};

#pragma once
// The game program's task kernel in native form: 16 task slots sharing the
// main CPU, the TRAP services that tasks call (create, kill, end, sleep,
// yield, receive, block, send, release), the interrupt entries, the vblank
// preemption with its frame tick, and the scheduler's scan.
//
// Every routine works on the 68k register context and emulated memory only.
// Instead of returning to a caller, the kernel routines return the 68k
// address at which the interpreter continues; the routines that are their
// own table wrappers set pc, sr and A7 themselves, as the 68k RTE would.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"

// ---- kernel variables in work RAM (A5 = 0x408000 in every task) -------------------

inline constexpr uint32_t KERN_SYSTEM_STACK = 0x4064B4;   // top of the stack of the frame tick and second passes
inline constexpr uint32_t KERN_IDLE_CTX = 0x4066B4;       // u32 saved context of the idle code
inline constexpr uint32_t KERN_TASK_CTX = 0x4066B8;       // u32[16] saved context of each slot
inline constexpr uint32_t KERN_IDLE_FLAG = 0x4066F8;      // u8 0xFF while the processor idles
inline constexpr uint32_t KERN_FROM_IDLE = 0x4066F9;      // u8 idle flag as the last preemption found it
inline constexpr uint32_t KERN_CUR_SLOT = 0x4066FA;       // u16 running slot, the scan position (to 31)
inline constexpr uint32_t KERN_ACTIVE = 0x4066FC;         // u32 bit n = slot n holds a task
inline constexpr uint32_t KERN_CTX_CELL = 0x406700;       // u32 address of the running context pointer
inline constexpr uint32_t KERN_STATUS_CELL = 0x406704;    // u32 address of the status the scan stands on
inline constexpr uint32_t KERN_STATUS = 0x406708;         // u32[16] status of each slot
inline constexpr uint32_t KERN_MAILBOX = 0x406748;        // u32[16]
inline constexpr uint32_t KERN_EVENTS = 0x406788;         // u16[16] bit s clear = a value from s is pending
inline constexpr uint32_t KERN_EVENT_CELLS = 0x4067A8;    // u32 at + 16 receiver + 4 sender
inline constexpr uint32_t KERN_YIELD_SR = 0x406BA8;       // u16
inline constexpr uint32_t KERN_SPIN = 0x406BAE;           // u8 non-zero: the scan never idles
inline constexpr uint32_t KERN_FRAME_COUNT = 0x4022AC;    // u16
inline constexpr uint32_t KERN_FRAME_LOW = KERN_FRAME_COUNT + 1;  // its low byte
inline constexpr uint32_t KERN_IRQ5_COUNT = 0x4022AE;     // u16
inline constexpr uint32_t KERN_VBLANK_FLAG = 0x4022B2;    // u8
inline constexpr uint32_t KERN_LEVEL3_FLAG = 0x4022B3;    // u8
inline constexpr uint32_t KERN_STACK_TOPS = 0x002368;     // ROM u32[16] initial stack top of each slot

// Status long of a slot.
inline constexpr uint32_t KERN_ST_SLEEP = 0x80000000;
inline constexpr uint32_t KERN_ST_BLOCKED = 0x40000000;
inline constexpr uint32_t KERN_ST_DELIVER = 0x20000000;

// Saved context: D0-D7 then A0-A6 from the context address up, then the
// exception frame {u16 SR, u32 PC, u16 format and vector}.
inline constexpr uint32_t KERN_SAVE_BYTES = 60;

// 68k addresses the kernel continues at.
inline constexpr uint32_t KERN_SCHEDULER = 0x002274;
inline constexpr uint32_t KERN_RESUME = 0x0022DC;      // returns into the resumed context
inline constexpr uint32_t KERN_IDLE_CODE = 0x002310;
inline constexpr uint32_t KERN_LEVEL3_DONE = 0x001A64;
inline constexpr uint32_t KERN_KILL_DONE = 0x001E30;
inline constexpr uint32_t KERN_END_SLOT0 = 0x001E54;
inline constexpr uint32_t KERN_CREATE_DONE = 0x001F18;
inline constexpr uint32_t KERN_TRAP_END = 0x001E48;    // TRAP 3, and where a start routine returns to
inline constexpr uint32_t KERN_TRAP_YIELD = 0x001F78;  // TRAP 5
// Continuation that Kern_TrapReturn turns into a return from exception.
inline constexpr uint32_t KERN_RETURN_RTE = 0;

// ---- the frame tick's callees ---------------------------------------------------------

// The routines of other layers that the frame tick runs, in its order. A null
// entry is a routine not translated yet: the frame tick then declines, and with
// it the preemption, before it writes anything the runtime cannot undo.
struct kern_tick_calls_t {
    void (*upload_scroll)(native_ctx_t* ctx, native_regs_t* regs);  // Video_UploadScroll_Regs
    void (*poll_inputs)(native_ctx_t* ctx, const uint8_t* io);      // IO_PollInputs
    int (*coins)(native_ctx_t* ctx, native_regs_t* regs);           // Fn_000DFA, negative declines
    int (*pal_flush)(native_ctx_t* ctx, native_regs_t* regs);       // Fn_00161E, negative declines
    uint32_t (*push_sound)(native_ctx_t* ctx);                      // Sound_PushCmd
};

// What the program's own frame tick calls.
extern const kern_tick_calls_t kern_tick_calls;

// ---- helpers shared by the kernel's routines ---------------------------------------

// Writes D0-D7 and A0-A6 as 15 longs just below `below`, as MOVEM.L -(A7) does.
void kern_save_regs(native_ctx_t* c, const native_regs_t* r, uint32_t below);
// Loads D0-D7 and A0-A6 from the context at h; A7 = h + 60 (the exception frame).
void kern_load_context(native_ctx_t* c, native_regs_t* r, uint32_t h);
// Return from a format-0 exception frame at A7.
void kern_rte(native_ctx_t* c, native_regs_t* r);

// The scan from `start` (a slot number) or, for a negative start, from the
// slot after the current one. Returns where the interpreter continues.
uint32_t kern_schedule(native_ctx_t* c, native_regs_t* r, int32_t start);
// The per-frame hardware work on a copy of the registers, with the 68k return
// address `ret`; 0 done, negative declined.
int kern_frame_tick(native_ctx_t* c, native_regs_t regs, const uint8_t* io, uint32_t ret,
                    const kern_tick_calls_t* calls);
// The preemption with the given callees; 0 declines.
uint32_t kern_preempt(native_ctx_t* c, native_regs_t* r, const uint8_t* io, const kern_tick_calls_t* calls);

// ---- routines behind the table rows ---------------------------------------------------

// Kernel rows whose wrapper is the routine itself; each returns 0.
int Fn_000400(native_ctx_t* c, native_regs_t* r);  // RTE of vectors without a handler
int Fn_001A6C(native_ctx_t* c, native_regs_t* r);  // level-5 interrupt
int Fn_001FAC(native_ctx_t* c, native_regs_t* r);  // TRAP 7
int Fn_001FE8(native_ctx_t* c, native_regs_t* r);  // TRAP 6
int Fn_00205C(native_ctx_t* c, native_regs_t* r);  // TRAP 8
int Fn_0020C8(native_ctx_t* c, native_regs_t* r);  // TRAP 9
int Fn_002156(native_ctx_t* c, native_regs_t* r);  // TRAP 10
int Fn_0021BE(native_ctx_t* c, native_regs_t* r);  // TRAP 11
int Fn_00220E(native_ctx_t* c, native_regs_t* r);  // TRAP 12

// Bodies of TRAPs 6-12: the continuation (KERN_SCHEDULER, or KERN_RETURN_RTE).
uint32_t Kern_001FE8_Body(native_ctx_t* c, native_regs_t* r);
uint32_t Kern_001FAC_Body(native_ctx_t* c, native_regs_t* r);
uint32_t Kern_00205C(native_ctx_t* c, native_regs_t* r);
uint32_t Kern_0020C8(native_ctx_t* c, native_regs_t* r);
uint32_t Kern_002156(native_ctx_t* c, native_regs_t* r);
uint32_t Kern_0021BE(native_ctx_t* c, native_regs_t* r);
uint32_t Kern_00220E(native_ctx_t* c, native_regs_t* r);
// Enters the scheduler with interrupts masked, or returns from the exception.
void Kern_TrapReturn(native_ctx_t* c, native_regs_t* r, uint32_t continuation);

// Trap services and the scheduler entry; never decline.
uint32_t Kern_001E76(native_ctx_t* c, native_regs_t* r);  // TRAP 1 create
uint32_t Kern_001E0E(native_ctx_t* c, native_regs_t* r);  // TRAP 2 kill
uint32_t Kern_001E48(native_ctx_t* c, native_regs_t* r);  // TRAP 3 end
uint32_t Kern_001F30(native_ctx_t* c, native_regs_t* r);  // TRAP 4 sleep
uint32_t Kern_001F78(native_ctx_t* c, native_regs_t* r);  // TRAP 5 yield
uint32_t Kern_Schedule(native_ctx_t* c, native_regs_t* r);

// Interrupt entries: 0 declines.
uint32_t Kern_001A34(native_ctx_t* c, native_regs_t* r, const uint8_t* io, uint32_t* stack_value);
uint32_t Kern_001A54(native_ctx_t* c, native_regs_t* r, const uint8_t* io, uint32_t* stack_value);
uint32_t Kern_00222E(native_ctx_t* c, native_regs_t* r, const uint8_t* io, uint32_t* stack_value);

// The yield subroutine: turns a JSR into an exception frame for TRAP 5.
int Fn_001F62(native_ctx_t* c, native_regs_t* r);

extern const tq_native_group_t tq_rows_kernel;

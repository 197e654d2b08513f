#pragma once
// The boot and title flow, body of task 1, and what the title background
// task (seg_0B935A) shares with it: the way both segments run from a resume
// point to their next wait, the task creation they ask the kernel for and
// the register image the line-RAM set-up leaves.
#include <cstdint>

#include "game/core/tasks.h"
#include "native/tq_native_rows.h"
#include "native/vq_native.h"

inline constexpr uint32_t TITLE_SEG_DECLINE = 0xFFFFFFFF;
inline constexpr uint32_t TITLE_BG_TASK = 0x0B935A;

// Resume points of the segment, the texts it picks by region and the glint it starts.
inline constexpr uint32_t TITLE_CAPTION1 = 0x0B8E8C;
inline constexpr uint32_t TITLE_CAPTION2 = 0x0B8EB0;
inline constexpr uint32_t TITLE_CAPTION3 = 0x0B8ED4;
inline constexpr uint32_t TITLE_CAPTION4 = 0x0B8F1E;
inline constexpr uint32_t TITLE_LOGO_CLEAR = 0x0B89D6;
inline constexpr uint32_t TITLE_LOGO_DRAW = 0x0B8986;
inline constexpr uint32_t TITLE_LOGO_END = 0x0B89E6;
inline constexpr uint32_t TITLE_LOGO_FADE_OUT = 0x0B89AA;
inline constexpr uint32_t TITLE_NOTICE_LINES_REGION2 = 0x0B87E2;
inline constexpr uint32_t TITLE_NOTICE_ONCE = 0x0B840A;
inline constexpr uint32_t TITLE_NOTICE_WOKEN = 0x0B86A2;
inline constexpr uint32_t TITLE_PICTURE_WOKEN = 0x0B8A24;
inline constexpr uint32_t TITLE_SCORES_WAIT = 0x0B8F8A;
inline constexpr uint32_t TITLE_SETUP_GLINT = 0x0B9062;
inline constexpr uint32_t TITLE_STATE_GLINT = 0x11A87E;
inline constexpr uint32_t TITLE_END = 0x0B8AD6;
inline constexpr uint32_t TITLE_TEXTS = 0x0B8A44;
inline constexpr uint32_t TITLE_TEXT_REGION2 = 0x0B8DBA;
inline constexpr uint32_t TITLE_TEXT_REGION3 = 0x0B8DE0;

// Where one step of a title segment leaves the task.
struct title_next_t {
    enum Kind : uint8_t {
        wait,     // the task stops at pc (a sleep or yield the kernel then runs)
        go,       // the code goes on at pc within the same call
        decline,  // the interpreter runs the step instead
    } kind;
    uint32_t pc;
};

// Sound requests of a call are sent once the call is sure to complete:
// sound RAM is not undone when a later step declines.
struct title_sounds_t {
    enum Kind : uint8_t { stop_all, hooked, forced };
    struct Request {
        Kind kind;
        int16_t command;
    };
    static constexpr uint32_t CAP = 16;
    Request q[CAP];
    uint32_t n = 0;
    bool overflow = false;  // more requests than one call makes: the call declines

    void add(Kind kind, int16_t command = 0) {
        if (n < CAP) q[n++] = {kind, command};
        else overflow = true;
    }
    void send(native_ctx_t* c) const;
};

// One step of a segment: the code from a resume point up to its next wait,
// call, return or branch.
using title_step_fn = title_next_t (*)(native_ctx_t* c, native_regs_t* r, uint32_t pc, title_sounds_t* sounds);

// Runs a segment's steps from pc until the task waits, on a copy of the
// registers that is kept only when the call completes. A step that goes on
// outside the range continues through Seg_Run when another segment holds
// that PC, and otherwise hands the PC to the interpreter (a return into the
// kernel's end-of-task entry). Result: the PC the task continues at, or
// TITLE_SEG_DECLINE.
uint32_t title_seg_run(native_ctx_t* c, native_regs_t* regs, uint32_t pc, const tq_seg_range_t& range,
                       title_step_fn step);

// Pushes and pops of the task's stack.
void title_push(native_ctx_t* c, native_regs_t* r, uint32_t v);
uint32_t title_pop(native_ctx_t* c, native_regs_t* r);
// Wait n frames: the pushed count and the sleep at pc.
title_next_t title_sleep(native_ctx_t* c, native_regs_t* r, uint32_t n, uint32_t pc);
title_next_t title_yield(uint32_t pc);
title_next_t title_call(native_ctx_t* c, native_regs_t* r, uint32_t routine, uint32_t return_pc);
title_next_t title_return(native_ctx_t* c, native_regs_t* r);

// Creates task `slot` at `start` through the kernel's create service for a
// requested slot: D0 = the slot, or 0 when it is taken.
void title_spawn_task(native_ctx_t* c, native_regs_t* r, uint32_t slot, uint32_t start);
// A palette ramp request as the title code makes it: D0 = the ramp slot, or
// 0xFFFFFFFF when none was free.
void title_ramp(native_ctx_t* c, native_regs_t* r, uint32_t from, uint32_t to, uint16_t offset, int16_t frames,
                uint16_t count = 32);
// The line-RAM initialisation with the registers the game's routine leaves.
void title_line_ram_setup(native_ctx_t* c, native_regs_t* r);
// The registers the game's palette-bank routine leaves for list header h
// and source x; it writes nothing. -1 for a list longer than any bank.
int title_palette_bank_registers(native_ctx_t* c, native_regs_t* r, uint32_t h, uint32_t x);

// The segment of task 1 (PCs 0x0B8404-0x0B9359): the next PC, or
// TITLE_SEG_DECLINE for a PC that is not one of its resume points.
uint32_t Seg_0B8404(native_ctx_t* c, native_regs_t* regs, uint32_t pc);

extern const tq_native_group_t tq_rows_seg_0B8404;

#pragma once
// Verify mode: translated routines checked against the interpreter while the
// game runs. A sampled call runs the translated routine on the live machine
// with its I/O writes held back, keeps what it left, puts the machine back as
// it was before the call and lets the interpreter run the 68k routine from
// the same entry as the reference. When the interpreter reaches the routine's
// continuation the two results are compared: registers under the row's masks,
// every RAM-backed byte, and the I/O writes in order. The game always goes on
// from the interpreter's result.
//
// Everything here runs on the emulation thread, inside the core's execute call.
#include <cstdint>

#include "native/vq_native.h"

// The eight RAM regions of the main address space, one after the other.
inline constexpr uint32_t TQ_SNAPSHOT_SIZE = 0x68000;
// Hook steps a reference run may take before it is given up.
inline constexpr uint64_t TQ_VERIFY_MAX_STEPS = 4000000;
// Mismatch messages printed per row; later mismatches are only counted.
inline constexpr uint64_t TQ_VERIFY_PRINTED = 3;

// The pending reference run.
struct verify_state_t {
    uint32_t active;  // a reference run is pending
    const native_entry_t* entry;
    uint32_t index;     // row number of entry
    uint32_t entry_a7;  // A7 when the native call began
    uint32_t return_pc;
    native_regs_t native;  // registers as the wrapper left them
    int64_t start_cycles;
    uint64_t steps;
    uint8_t* native_snapshot;  // RAM as the native run left it
};

extern verify_state_t tq_verify;

// Copies the eight regions into buf (TQ_SNAPSHOT_SIZE bytes), and back.
void ram_pack(uint8_t* buf);
void ram_unpack(const uint8_t* buf);
// The machine's mmio_observer during a reference run: logs the interpreter's I/O writes.
void imm_hook(uint32_t addr, uint8_t value);
// Compares the interpreter's result with the native one and ends the run.
void verify_finish();

// Hook points of the dispatch.
// At enable: drops any pending run and, in verify mode, gets the snapshot
// buffers once. Without them verify mode runs nothing natively.
void tq_verify_enable(int verify);
// A hooked call of row `index` in verify mode; r holds the registers at entry.
void tq_verify_call(uint32_t index, native_regs_t& r);
// Every main-CPU hook call while a reference run is pending.
void tq_verify_step(uint32_t pc);

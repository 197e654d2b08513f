#pragma once
// The runtime's module state, shared by the hook, the memory accessors and the
// verify and profile code. Only the emulation thread touches it.
#include <cstdint>

#include "native/vq_native.h"

struct byte_log_entry_t {
    uint32_t addr;  // 24-bit 68k address
    uint8_t value;
};

// A growable array of byte records. Its storage doubles when full and is kept
// between calls; n is reset when a new native call or verify run starts.
struct byte_log_t {
    byte_log_entry_t* e = nullptr;
    uint32_t n = 0;
    uint32_t cap = 0;
    uint32_t first_cap = 0;
};

// Appends one record. When memory for it cannot be had the process stops with
// a message: a routine must never go on without its record, since a later
// decline could then not be undone (or a verify run not be compared).
void tq_byte_log_push(byte_log_t* log, uint32_t addr, uint8_t value);

struct tq_native_state_t {
    vq_machine_t* G = nullptr;
    uint32_t g_verify = 0;
    native_ctx_t* g_fm = nullptr;
    uint32_t jactive = 0;        // a wrapper runs: RAM writes are journaled, I/O writes counted
    uint32_t jmmio = 0;          // I/O byte writes performed or logged in the current call
    uint32_t suppress_mmio = 0;  // a verified native run: I/O writes are logged, not performed
    byte_log_t jbuf;         // undo journal: address and the byte it held before the write
    byte_log_t nmmio;        // I/O writes held back during a verified native run
    byte_log_t imm;          // I/O writes of the interpreter during a verify reference run
    native_stats_t gst = {};
    native_entry_stats_t* est = nullptr;  // one per row of the enabled table, plus one
    const native_entry_t* rows = nullptr;  // the enabled table
    uint32_t row_count = 0;
    uint16_t* hook_idx = nullptr;  // by address / 2 over 0x000000-0x1FFFFF: row number + 1, or 0
    uint8_t* hook_bits = nullptr;  // bit ((address >> 1) & 7) of byte (address >> 4) set where hook_idx is
};

extern tq_native_state_t tq_ns;

inline constexpr uint32_t TQ_NATIVE_HOOK_LIMIT = 0x1FFFFF;

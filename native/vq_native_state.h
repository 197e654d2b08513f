#pragma once
// The runtime's module state, shared by the hook, the memory accessors and the
// verify and profile code. Only the emulation thread touches it.
#include <cstdint>

#include "native/vq_native.h"

struct byte_log_entry_t {
    uint32_t addr;  // 24-bit 68k address
    uint8_t value;
};

// One RAM write of a native call: the bytes it replaced, most significant
// first. A word or long that lay in one page of plain memory (vqmem_shim.h)
// is one record; everything else is recorded byte by byte.
struct undo_entry_t {
    uint32_t addr;   // 24-bit 68k address of the first byte
    uint32_t value;
    uint32_t size;   // 1, 2 or 4
};

// A growable array of records. Its storage doubles when full and is kept
// between calls; n is reset when a new native call or verify run starts.
template <class Entry> struct tq_log_t {
    Entry* e = nullptr;
    uint32_t n = 0;
    uint32_t cap = 0;
    uint32_t first_cap = 0;

    void push(Entry x) {
        if (n == cap) [[unlikely]] return grow_and_push(x);
        e[n++] = x;
    }
    // When memory for more records cannot be had the process stops with a
    // message: a routine must never go on without its record, since a later
    // decline could then not be undone (or a verify run not be compared).
    // Out of line and last, so that the accessors' fast path, where push
    // sits, keeps no registers for it.
    [[gnu::noinline, gnu::cold]] void grow_and_push(Entry x);
};
using byte_log_t = tq_log_t<byte_log_entry_t>;
using undo_log_t = tq_log_t<undo_entry_t>;

struct tq_native_state_t {
    vq_machine_t* G = nullptr;
    uint32_t g_verify = 0;
    native_ctx_t* g_fm = nullptr;
    uint32_t jactive = 0;        // a wrapper runs: RAM writes are journaled, I/O writes counted
    uint32_t jmmio = 0;          // I/O byte writes performed or logged in the current call
    uint32_t suppress_mmio = 0;  // a verified native run: I/O writes are logged, not performed
    undo_log_t jbuf;         // undo journal: where each RAM write went and what it replaced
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

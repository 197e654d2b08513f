#pragma once
// What each table row must look like, by family. Most rows follow their
// class: "Fn 0x... auto" rows return like RTS and compare D0 D1 A0 A1; object
// rows compare nothing; segment rows continue where their segment stops and
// compare by the form of their suffix. The rows that depart from their class
// (kernel entries, task adapters, fixed continuations, routines with plain
// arguments, leaves and a few masks) are listed one by one.
#include <cstdint>
#include <span>

#include "native/tq_native_table.h"

// A row listed one by one: its kind, exact description and masks.
struct tq_row_rule_t {
    uint32_t addr;
    uint32_t kind;
    const char* desc;
    native_masks_t masks;
};

// Every listed rule, sorted by address.
std::span<const tq_row_rule_t> tq_native_row_rules();
// The listed rule for an address, or null when the row follows its class.
const tq_row_rule_t* tq_native_row_rule(uint32_t addr);

// null when the row follows its listed rule or its class, else what is wrong.
const char* tq_native_rule_fault(const native_entry_t& row);

// Where the fixed-continuation rows (the `native_` wrappers and the timeline
// task's start) go on after their routine.
struct tq_continuation_t {
    uint32_t addr;
    uint32_t next;
};

inline constexpr tq_continuation_t TQ_FIXED_CONTINUATIONS[] = {
    {0x000402, 0x000450}, {0x001F62, 0x001F78}, {0x010000, 0x010080}, {0x01010A, 0x01014C},
    {0x01014E, 0x010170}, {0x0910CC, 0x091150}, {0x0AC8E4, 0x0AC904}, {0x0B7506, 0x0B7522},
    {0x0B760C, 0x0B762E}, {0x0B7B52, 0x0B7B7E}, {0x0B7D74, 0x0B7DD0}, {0x0B80A4, 0x0B80FC},
    {0x0C6A64, 0x0C6A9A}, {0x13F2B6, 0x13F2CA}, {0x13F2C6, 0x13F2CA}, {0x13F436, 0x13F462},
    {0x1439BC, 0x143A8E}, {0x144894, 0x1448C0}, {0x144BB6, 0x144CF0}, {0x1781F6, 0x178216},
    {0x1783A8, 0x178422}, {0x1A043C, 0x1A04D4}, {0x1A095E, 0x1A09A6},
};

// The continuation of a fixed-continuation row; 0 for any other address.
constexpr uint32_t tq_fixed_continuation(uint32_t addr) {
    for (const tq_continuation_t& c : TQ_FIXED_CONTINUATIONS)
        if (c.addr == addr) return c.next;
    return 0;
}

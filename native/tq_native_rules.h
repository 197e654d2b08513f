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

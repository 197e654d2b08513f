#pragma once
// The native table: one row per 68k entry address that has a native path.
//
// The rows are not listed in one place. Each routine group keeps its rows (and
// the address ranges of its resumable segments) next to its routines in a
// tq_native_group_t, and names that group once in tq_native_groups.h. At
// start-up the groups are merged into one table sorted by address, and every
// row is checked against the family rules: sorted and unique, even addresses
// in range, a known kind, a description "Class 0xADDRESS suffix" naming the
// row's own address, and verify masks that fit its kind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "native/tq_native_rows.h"

// A merged table: rows sorted by address, segment functions sorted by the
// start of their range.
struct tq_native_table_t {
    std::vector<native_entry_t> rows;
    std::vector<uint32_t> subsystem;  // of each row
    std::vector<tq_seg_group_t> segs;
};

// Merges the groups into `out` and checks it (tq_native_table_check, and one
// segment function per listed range at most). 0, or -1 with the first fault
// in err.
int tq_native_table_build(const tq_native_group_t* const* groups, size_t n, tq_native_table_t* out, char* err,
                          size_t err_size);
// The row rules on a sorted array. 0, or -1 with the first fault in err.
int tq_native_table_check(const native_entry_t* rows, size_t n, char* err, size_t err_size);
// The segment function of a sorted list whose listed range holds pc, or null.
const tq_seg_group_t* seg_group_of(const std::vector<tq_seg_group_t>& segs, uint32_t pc);
// Rows per subsystem (index = subsystem number).
void tq_native_table_counts(const tq_native_table_t* t, uint32_t counts[TQ_NATIVE_SUBSYSTEMS]);

// The program's own table, merged from tq_native_groups.h on first use. Null
// when the groups do not pass the check.
const tq_native_table_t* tq_native_program_table();
// Null when the program's table passed its check, else the first fault found.
const char* tq_native_program_table_fault();

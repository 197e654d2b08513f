#pragma once
// The spawn-table editor's routines: one field of the event under the cursor
// stepped up or down by 1, 16 or 256 within its limits, the field shown, and
// the table shown a page at a time. The editor's loop stays in the
// interpreter; it sets the page, row and column and calls these.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t EDIT_PAGE = 0x40CAB4;    // s16 index of the event on the top row
inline constexpr uint32_t EDIT_COLUMN = 0x40CAB6;  // s16 field 0-4: when, x, y, item, kind
inline constexpr uint32_t EDIT_ROW = 0x40CAB8;     // s16 row on the page, 0-25
// Per column: the field's offset in the event, its screen column, and the
// limits laid out as an event.
inline constexpr uint32_t EDIT_FIELD_OFFSETS = 0x1788C2;
inline constexpr uint32_t EDIT_FIELD_COLUMNS = 0x1788CC;
inline constexpr uint32_t EDIT_LIMITS_MAX = 0x1788D6;
inline constexpr uint32_t EDIT_LIMITS_MIN = 0x1788DE;

int Fn_1784CA(native_ctx_t* ctx, native_regs_t* regs);  // +256
int Fn_1784D8(native_ctx_t* ctx, native_regs_t* regs);  // +16
int Fn_1784E6(native_ctx_t* ctx, native_regs_t* regs);  // -256
int Fn_1784F4(native_ctx_t* ctx, native_regs_t* regs);  // -16
int Fn_178502(native_ctx_t* ctx, native_regs_t* regs);  // +1
int Fn_17855A(native_ctx_t* ctx, native_regs_t* regs);  // -1
int Fn_1785B2(native_ctx_t* ctx, native_regs_t* regs);  // the field under the cursor, highlighted
int Fn_178654(native_ctx_t* ctx, native_regs_t* regs);  // the field under the cursor
int Fn_178700(native_ctx_t* ctx, native_regs_t* regs);  // the page of the table

extern const tq_native_group_t tq_rows_fn_1784CA;

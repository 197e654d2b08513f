#pragma once
// The setting labels of the service pages: a word for whether the bits of a
// setting byte under a mask are set, drawn at a text cell.
#include <cstdint>

#include "native/tq_native_rows.h"

// Arguments above the return address at A7: long setting-byte address, long
// text cell, word mask. D0 = the cell after the label, D1 = the mask
// sign-extended, A0 = the setting byte's address; A1 and D7 are restored.
// They decline only on a label longer than the text layer.
int Fn_19F684(native_ctx_t* ctx, native_regs_t* regs);  // 0x1A1F1C in colour 4 when set, 0x1A1F18 in 5
int Fn_19F6C6(native_ctx_t* ctx, native_regs_t* regs);  // 0x1A1F20 in colour 8 when set, 0x1A1F24 in 10

extern const tq_native_group_t tq_rows_fn_19F684;

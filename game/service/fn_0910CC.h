#pragma once
// The object checker: a test screen that shows the sprite frame of any entry
// of the game's object-definition list with chosen flips, colour and offsets,
// keeps a list of up to 14 such entries that it can cycle through, and shows
// the frame's size, attribute and palette. Its set-up is entered natively and
// continues into the interpreted loop, which calls the routines below.
#include <cstdint>

#include "native/tq_native_rows.h"

// Checker list: 14 entries of {s16 duration, u32 definition, s16 dx, s16 dy,
// u8 flip, u8 colour}; a negative duration ends the list, 0 skips the entry.
inline constexpr uint32_t CHK_LIST = 0x41A260, CHK_ENTRIES = 14, CHK_ENTRY_SIZE = 12;
inline constexpr uint32_t CHK_ENTRY_DURATION = 0, CHK_ENTRY_DEFINITION = 2, CHK_ENTRY_DX = 6, CHK_ENTRY_DY = 8,
                          CHK_ENTRY_FLIP = 10, CHK_ENTRY_COLOUR = 11;
// The frame of the rectangle drawn behind a frame: its size, then its cells.
inline constexpr uint32_t CHK_RECT_FRAME = 0x41A308, CHK_RECT_CELLS = 0x41A30C, CHK_RECT_CELL_COUNT = 144;

// The checker's work variables.
inline constexpr uint32_t CHK_INIT_FLAGS = 0x407372;   // u8, bit 0: the list is filled
inline constexpr uint32_t CHK_INFO_BOX = 0x407390;     // {u16 column, u16 row}
inline constexpr uint32_t CHK_CURSOR = 0x407398;       // s16: 0 the top line, 1-14 the entries
inline constexpr uint32_t CHK_OPTIONS_CURSOR = 0x40739C;
inline constexpr uint32_t CHK_X = 0x40739E, CHK_Y = 0x4073A2;  // s32 16.16
inline constexpr uint32_t CHK_CYCLED = 0x4073A8;       // u32 entry being cycled, -1 none
inline constexpr uint32_t CHK_CYCLE_FRAMES = 0x4073AC; // s16
inline constexpr uint32_t CHK_BLINK = 0x4073AE;        // u32 colour
inline constexpr uint32_t CHK_BANK = 0x4073B2;         // u8 0-4
inline constexpr uint32_t CHK_OPTIONS = 0x4073B3;      // u8
inline constexpr uint8_t CHK_OPT_CYCLE = 0x01, CHK_OPT_RECT = 0x02, CHK_OPT_ZOOM = 0x04;

// Object definitions: {u32 previous, u32 next, u32 frame, name}.
inline constexpr uint32_t CHK_DEF_FRAME = 8, CHK_DEF_NAME = 12;
inline constexpr uint32_t CHK_STATE_MAIN = 0x091984;  // the display object's state
inline constexpr uint32_t CHK_ROM_TITLE = 0x091319;  // the screen's title text

int Fn_0910CC(native_ctx_t* ctx, native_regs_t* regs);  // set-up, continues at 0x091150
int Fn_091466(native_ctx_t* ctx, native_regs_t* regs);  // name printer
int Fn_091944(native_ctx_t* ctx, native_regs_t* regs);  // display object START
int Fn_091984(native_ctx_t* ctx, native_regs_t* regs);  // display object MAIN
int Fn_091E2C(native_ctx_t* ctx, native_regs_t* regs);  // palette bank reload
int Fn_091E42(native_ctx_t* ctx, native_regs_t* regs);  // option toggle
int Fn_091EA4(native_ctx_t* ctx, native_regs_t* regs);  // left/right choice
int Fn_091EC2(native_ctx_t* ctx, native_regs_t* regs);  // on/off label
int Fn_091F0C(native_ctx_t* ctx, native_regs_t* regs);  // zoom label

extern const tq_native_group_t tq_rows_fn_0910CC;

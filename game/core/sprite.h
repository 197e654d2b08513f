#pragma once
// The game's side of the sprite list: objects append entries to the bank of
// sprite RAM that is not shown, and the frame end terminates that bank, shows
// it and turns the appends to the other one.
#include <cstdint>

#include "game/core/ram.h"
#include "native/vq_native.h"

inline constexpr uint32_t SPRITE_BANK0 = 0x600000;
inline constexpr uint32_t SPRITE_BANK1 = 0x608000;
inline constexpr uint32_t SPRITE_LIST_START = 0x310;  // entry 49, the first appended one
inline constexpr uint32_t SPRITE_END_ENTRY = 0x3FF0;  // entry 1023
inline constexpr uint32_t SPRITE_ENTRY_SIZE = 16;

inline constexpr uint32_t RAM_SPRITE_SCROLL = 0x407354;  // x long, then y long at +4
inline constexpr uint32_t RAM_SPRITE_CTRL = 0x40735C;    // control word, then the bank toggle word
inline constexpr uint32_t RAM_SPRITE_TOGGLE = 0x40735E;
inline constexpr uint32_t RAM_SPRITE_PTR = 0x407360;     // next free entry, then the last terminator of each bank

// More cells than this in one grid frame come only from a broken frame record
// (a zero height or width counts as 65536); such a draw declines before writing.
inline constexpr uint32_t SPRITE_MAX_GRID_CELLS = 4096;

// Appends the object's frame (+16) to the list. 0, or -1 for an oversized grid.
int Obj_DrawSprite(native_ctx_t* ctx, uint32_t obj);
// Whether Obj_DrawSprite draws this frame record rather than declining; for
// callers that draw several frames and must decline before the first.
bool Sprite_FrameFits(native_ctx_t* ctx, uint32_t frame);
// Appends `rows` cells of `columns` columns of the object's grid frame; flags
// bit 0 takes the last cells of each column, bit 1 the last columns.
int Obj_DrawSpriteSub(native_ctx_t* ctx, uint32_t obj, uint16_t columns, uint16_t rows, uint16_t flags);
// The grid expansion both use: cells from `first_cell`, `rows_m1` + 1 cells a
// column, `columns_m1` + 1 columns, `stride` cells from one column to the next.
int draw_multi_grid(native_ctx_t* ctx, uint32_t obj, uint32_t pos, uint32_t first_cell, uint16_t rows_m1,
                    uint16_t columns_m1, uint16_t stride);

// The registers the game's sprite routine leaves after drawing `obj`, for
// register-form callers: A1 = the next free entry; a one-tile frame gives
// D0 = (x AND 0xFFF) << 16 OR the attribute drawn and D1's low word = the
// flip word AND 0xFF00; a grid gives D0 = 0xFFFF and D1 = (height << 16) - 1.
void Obj_DrawSpriteResults(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);
// Obj_DrawSprite of `obj` followed by Obj_DrawSpriteResults.
int Obj_DrawSprite_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);

// Banks and headers.
void Sprite_ClearAll(native_ctx_t* ctx);
void Sprite_InitHeaders(native_ctx_t* ctx, uint16_t control);
void Sprite_InitBuffers(native_ctx_t* ctx);
void Video_SetSpriteScroll(native_ctx_t* ctx);
// The per-frame scroll routine; declines when the context has no sprite RAM.
int Video_UploadScroll_Regs(native_ctx_t* ctx, native_regs_t* regs);

// Register forms of the 68k routines with rows.
int Fn_001070(native_ctx_t* ctx, native_regs_t* regs);
int Fn_001100(native_ctx_t* ctx, native_regs_t* regs);
int Fn_001262(native_ctx_t* ctx, native_regs_t* regs);
int Fn_00144A(native_ctx_t* ctx, native_regs_t* regs);

#pragma once
// The game's tilemap, text-layer, line-RAM and font services, the screens built
// on them, and its decimal and formatted printing, translated from the game
// program. Addresses are 68k addresses; everything goes through the memory
// accessors. Routines that return int give 0 when done and -1 when they
// decline (the 68k routine then runs instead); they decide before writing.
#include <cstdint>

#include "native/vq_native.h"

// Text layer: 64 cells of two bytes per 128-byte row.
inline constexpr uint32_t GFX_TEXT_RAM = 0x61C000;
inline constexpr uint32_t GFX_TEXT_END = 0x61E000;
inline constexpr uint32_t GFX_TEXT_CELLS = 4096;
inline constexpr uint32_t GFX_CHAR_RAM = 0x61E000;
inline constexpr uint32_t GFX_FONT = 0x1120A;  // 8 longs per glyph in program ROM
// ROM: each zone's label, one character and a 0; the two split zones' labels
// are followed by a mark.
inline constexpr uint32_t ROM_ZONE_LABELS = 0x13D5C8;
// Longest string the text layer can show; a longer one has lost its terminator.
inline constexpr uint32_t GFX_STRING_CAP = GFX_TEXT_CELLS;

// ---- text and numbers ------------------------------------------------------------

// Each string byte b becomes the cell {colour x 2, b}; *next gets the cell after
// the last one. With regs, the 68k routine's frame is written below the return
// address at regs->a[7] (A6 by LINK, then D7, A0, A1). Declines on a string
// longer than the text layer.
// Length of a zero-terminated string, or -1 when it runs past GFX_STRING_CAP.
int32_t gfx_string_length(native_ctx_t* c, uint32_t str);
int Text_DrawString(native_ctx_t* c, const native_regs_t* regs, uint32_t str, uint32_t cell, uint16_t colour,
                    uint32_t* next);
// The service routines' form of the same routine.
int Kernel_005666(native_ctx_t* c, const native_regs_t* regs, uint32_t str, uint32_t cell, uint16_t colour,
                  uint32_t* next);
// The last `digits` hexadecimal digits, attribute (colour AND 0x1F) x 2; result cell + 2 digits.
uint32_t Gfx_DrawHex(native_ctx_t* c, uint32_t value, uint16_t digits, uint32_t cell, uint16_t colour);
// The last `digits` decimal digits with leading zeros, each cell word
// (colour AND 0x3F) x 512 + character; result cell + 2 digits.
uint32_t Gfx_DrawDecimal(native_ctx_t* c, uint32_t value, uint16_t digits, uint32_t cell, uint16_t colour);

// Decimal text into a buffer, arguments on the 68k stack.
int Fn_005794(native_ctx_t* c, native_regs_t* r);
int Fn_0057DA(native_ctx_t* c, native_regs_t* r);

// ---- tilemaps and blocks ----------------------------------------------------------

// Run-coded tilemap into the 4 KB playfield map holding `dest`; flags bits 30-31
// mirror columns and rows, bits 25-31 are XORed into every cell.
void Gfx_DrawCompressedTilemap(native_ctx_t* c, uint32_t src, uint32_t dest, uint32_t flags);
// Whether every code word the draw above would read from src is one of the
// kinds it knows (0, or modes 1 to 4); reads only.
bool Gfx_TilemapCodesKnown(native_ctx_t* c, uint32_t src);
// Run-coded tile block at A0 into the work-RAM block at 0x406D10.
int Fn_0054E8(native_ctx_t* c, native_regs_t* r);
// Tile-word block into the text layer, each word XOR (attribute x 256), in the
// order the copy-order table gives; *row_step (may be null) gets +128 or -128.
// Declines on a block larger than the text layer.
int Gfx_DrawTilemapBlock(native_ctx_t* c, uint32_t src, uint32_t dest, uint16_t attribute, int32_t* row_step);
// Whether the tile-word block at src is small enough for the copies above.
bool gfx_block_fits_text_layer(native_ctx_t* c, uint32_t src);
// The same copy of (word AND 0x81FF) for register-convention callers, arguments
// on the 68k stack; declines on a copy order it does not know.
int Fn_005576(native_ctx_t* c, native_regs_t* r);
// Decodes the stage background tilemaps of every flagged playfield.
void Stage_UploadBgTilemaps(native_ctx_t* c);

// ---- clears -----------------------------------------------------------------------

void Gfx_ClearTextLayer(native_ctx_t* c);
// Whole longs from `from` to the end of the text layer; declines when `from`
// lies below the text layer.
int Gfx_ClearTextLayerFrom(native_ctx_t* c, uint32_t from);
void Gfx_ClearPf3(native_ctx_t* c);
int Fn_005A5E(native_ctx_t* c, native_regs_t* r);
void Gfx_ClearPf0(native_ctx_t* c);
void Gfx_ClearPf0b(native_ctx_t* c);
void Gfx_ClearPf1AndLineRam(native_ctx_t* c);
void Gfx_ClearPf2AndLineRam(native_ctx_t* c);
void Gfx_ClearPlayfields(native_ctx_t* c);
void Gfx_ClearAllLayers(native_ctx_t* c);

// ---- line RAM, font and glyphs ---------------------------------------------------------

void Gfx_InitLineRam(native_ctx_t* c);
void Gfx_InitLineRam_Regs(native_ctx_t* c, native_regs_t* r);
int Fn_005A3A(native_ctx_t* c, native_regs_t* r);
// What a glyph upload leaves for the register forms of its callers.
struct gfx_glyph_upload_t {
    uint16_t last_code;
    uint32_t last_long;  // the last long written
};
// Glyphs of the list {u16 count - 1, u16 codes} into character slots first + 1 on.
void Gfx_UploadTextTiles(native_ctx_t* c, uint32_t list, uint16_t first, gfx_glyph_upload_t* out = nullptr);
int Fn_005AB6(native_ctx_t* c, native_regs_t* r);

// ---- screens ------------------------------------------------------------------------

// ROM of the zone banner: a glyph list address per zone, and the block of
// character RAM it takes, whose header holds the first slot.
inline constexpr uint32_t ROM_ZONE_GLYPH_LISTS = 0x13D558;
inline constexpr uint32_t ROM_BANNER_BLOCK = 0x10C00, ROM_BANNER_FIRST_SLOT = 0x10C05;
// ROM: {u8 colour, string} by player: the name entry's labels.
inline constexpr uint32_t ROM_ENTRY_LABELS = 0x13D916;


int Stage_DrawBanner13D11E(native_ctx_t* c);
int Stage_DrawBanner13D11E_Regs(native_ctx_t* c, native_regs_t* r);
int Stage_NameEntry13D7A0(native_ctx_t* c, uint32_t obj, uint32_t initials, uint16_t phase);
int Stage_DrawHighScores13D94C(native_ctx_t* c);
// The registers the drawer's route-label walk leaves behind, which depend only
// on the fifth entry: D4, D5, A1 and A2; the others are untouched.
void Stage_HighScoresWalkRegs(native_ctx_t* c, native_regs_t* r);

// ---- formatted print ----------------------------------------------------------------

int Fn_005C62(native_ctx_t* c, native_regs_t* r);
// For an 8-digit hexadecimal field: the prefix (D1, A1) from the flags; returns 8.
uint32_t Formatter_Prepare_006020(native_regs_t* r, uint16_t flags);
// Renders a field of `length` from the registers and runs the rest of the format.
int Formatter_RenderAndResume(native_ctx_t* c, native_regs_t* r, uint32_t length);
int Fn_006020(native_ctx_t* c, native_regs_t* r);
// Whether a format printed with numeric arguments, whatever their values,
// stays within `room` bytes of output (its terminating 0 included) and leaves
// the formatter nothing to decline on. Conservative: a string, count, packed
// or fixed-point conversion, a width or precision taken from an argument, or
// zeros up to a precision the format does not set itself all answer false.
// Callers that must not decline after a first sound or port write ask first.
bool Formatter_NumericFits(native_ctx_t* c, uint32_t format, uint32_t room);

#pragma once
// Words on screen between the zones: the title of eight large sprites that
// zoom in one after another with its repeating sound, the three-line banner
// typed a character at a time, a second typewriter that types a line ending
// in the zone's label and clears itself, and two objects that spell ROM
// strings in 16-pixel sprites every frame.
#include <cstdint>

#include "game/core/gfx.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t BANNER_TEXT_1 = 0x11932F;
inline constexpr uint32_t BANNER_TEXT_3 = 0x119342;
inline constexpr uint32_t BANNER_ERASE = 0x119316;
inline constexpr uint32_t ROM_ZONE_NAMES = 0x13F6A0;   // 25 bytes a zone
inline constexpr uint32_t TYPER_TEXT_3 = 0x119569;
inline constexpr uint32_t TYPER_ERASE = 0x119518;
inline constexpr uint32_t SPRITE_TEXT_HEAD = 0x11953B, SPRITE_TEXT_TAIL = 0x119541;
inline constexpr uint32_t SPRITE_TEXT_LINE = 0x11957B;
inline constexpr uint32_t ROM_TITLE_SPRITES = 0x1190FC;  // 8 x {s16 x step, u32 frame}
inline constexpr uint32_t ROM_SPRITE_GLYPHS = 0x059304;  // u32 sprite cell per character from 32 on
inline constexpr uint32_t RAM_SPRITE_TEXT_REC = 0x41B4EE;  // object-shaped scratch record
inline constexpr uint32_t RAM_SPRITE_TEXT_FRAME = 0x40B0CA;  // one-tile frame record

// States the objects move on to.
inline constexpr uint32_t BANNER_STATE_END = 0x1194C2;
inline constexpr uint32_t BANNER_STATE_HOLD = 0x1192AE;
inline constexpr uint32_t BANNER_STATE_LABEL = 0x119422;
inline constexpr uint32_t BANNER_STATE_LINE_3 = 0x11946C;
inline constexpr uint32_t BANNER_STATE_PAUSE_1 = 0x1191A6;
inline constexpr uint32_t BANNER_STATE_PAUSE_2 = 0x11922A;
inline constexpr uint32_t BANNER_STATE_PAUSE_3 = 0x1192A0;
inline constexpr uint32_t BANNER_STATE_SOUND = 0x119062;
inline constexpr uint32_t BANNER_STATE_TITLE = 0x119090;
inline constexpr uint32_t BANNER_STATE_TYPE_1 = 0x119176;
inline constexpr uint32_t BANNER_STATE_TYPE_2 = 0x1191FA;
inline constexpr uint32_t BANNER_STATE_TYPE_3 = 0x119270;
inline constexpr uint32_t BANNER_STATE_TYPE_LINE_3 = 0x11949A;

// Object states: 0, or -1 when a string they would draw has lost its
// terminator, a banner's line count lies beyond the records its object
// holds, or a title frame is an oversized grid.
int Obj_119038_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119062_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11907C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119090_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11912C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119176_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1191A6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1191FA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11922A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119270_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1192A0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1192AE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119360_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11939E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1193E2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119422_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11946C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11949A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1194C2_Tick(native_ctx_t* ctx, uint32_t obj);

// Sets +16 to `next`, writes the one-character string at +34 at the cell of
// column +20 and row +24 in colour +28 and moves to the next column. 0, or
// -1 (before any text is written) when that string runs on without end.
int Text_TypeChar(native_ctx_t* ctx, uint32_t obj, uint32_t next);
// Spells `str` in 16-pixel sprites from (x, y) through the scratch record;
// returns the x after the last character in the high word and y in the low
// word. Callers check the string with sprite_text_length first.
uint32_t SpriteText_Draw(native_ctx_t* ctx, uint32_t str, uint16_t x, uint16_t y);
// Characters of a sprite-text string, or -1 when it is longer than the
// sprite list can take.
int32_t sprite_text_length(native_ctx_t* ctx, uint32_t str);

extern const tq_native_group_t tq_rows_obj_119038;

#pragma once
// The board's memory and ports as the game program uses them: the I/O
// latches, playfield RAM and the tables of line RAM. The palette, sprite RAM,
// the text layer and character RAM are named with their services (palette.h,
// sprite.h, gfx.h), the sound RAM in sound_cmd.h.
#include <cstdint>

#include "native/tq_game_ram.h"

inline constexpr uint32_t HW_WORK_RAM = 0x400000;  // 128 KB
inline constexpr uint32_t HW_WORK_RAM_LAST = 0x43FFFF;  // the end of its window: 0x420000-0x43FFFF mirror it

// ---- I/O ----------------------------------------------------------------------------

inline constexpr uint32_t HW_WATCHDOG = HW_IO_PORTS;       // a byte write here kicks the watchdog
inline constexpr uint32_t HW_IO_LATCH1 = 0x4A0004;         // u16 output latch
inline constexpr uint32_t HW_IO_PORT13 = 0x4A0013;         // u8 output port: bits 0-1 the serial sound line, bits 2-4 the EEPROM lines
inline constexpr uint32_t HW_IO_LATCH5 = 0x4A0014;         // u16 output latch
inline constexpr uint32_t HW_LATCH_4C = 0x4C0000;          // u16, written only

// ---- playfields ---------------------------------------------------------------------

// Playfield RAM: the tile maps of playfields 1-4, 4 KB each, 4-byte cells
// {tile word, attribute word}, rows 128 bytes apart.
inline constexpr uint32_t HW_PF_RAM = 0x610000;
inline constexpr uint32_t HW_PF1 = HW_PF_RAM + 0x0000;
inline constexpr uint32_t HW_PF2 = HW_PF_RAM + 0x1000;
inline constexpr uint32_t HW_PF3 = HW_PF_RAM + 0x2000;
inline constexpr uint32_t HW_PF4 = HW_PF_RAM + 0x3000;

// ---- line RAM -----------------------------------------------------------------------

// Line RAM: tables of one word per display line (232 visible lines from
// RAM_LINE_OFFSET, the row order reversed while the screen is flipped). Its
// first 4 KB are eight enable tables of 0x200 bytes, one per data section
// 0x624000 + 0x1000 k; each data section holds four sub-tables of 0x200 bytes
// and a second bank 0x800 above them.
inline constexpr uint32_t HW_LINE_RAM = 0x620000;
// ROM: the words line RAM is filled with at start, one per block, four blocks a section.
inline constexpr uint32_t ROM_LINE_WORDS = 0x005BF8;
inline constexpr uint32_t HW_LINE_ZOOM_ENABLE = 0x620800;  // enable table of the zoom section
// Where the game starts its zoom enable words when the screen is not flipped.
inline constexpr uint32_t HW_LINE_ZOOM_ENABLE_UPRIGHT = HW_LINE_ZOOM_ENABLE + 2;
inline constexpr uint32_t HW_LINE_SEC4 = 0x624000;         // data section 4: row offsets of playfields 3 and 4
inline constexpr uint32_t HW_LINE_ROWSEL_PF3 = 0x624400;   // row offset of playfield 3, alternate map, clip bits
inline constexpr uint32_t HW_LINE_ROWSEL_PF4 = 0x624600;   // the same for playfield 4
inline constexpr uint32_t HW_LINE_SEC5 = 0x625000;         // data section 5: clip windows 0-3
inline constexpr uint32_t HW_LINE_CLIP3 = 0x625600;        // clip window 3, left and right edges
inline constexpr uint32_t HW_LINE_MODES = 0x626000;        // pixel-layer and sprite-group modes
inline constexpr uint32_t HW_LINE_BLEND = 0x626200;        // blend weights
inline constexpr uint32_t HW_LINE_SPRITE_CTRL = 0x627400;  // sprite-group control bits and blend selects
inline constexpr uint32_t HW_LINE_SPRITE_PRIO = 0x627600;  // priorities of sprite groups 0-3, a nibble each
// Zoom words: horizontal zoom in the high byte. Playfields 2 and 4 hold each
// other's vertical zoom in the low byte.
inline constexpr uint32_t HW_LINE_ZOOM_PF1 = 0x628000;
inline constexpr uint32_t HW_LINE_ZOOM_PF2 = 0x628200;
inline constexpr uint32_t HW_LINE_ZOOM_PF3 = 0x628400;
inline constexpr uint32_t HW_LINE_ZOOM_PF4 = 0x628600;
// Fine x scroll (row scroll) of each playfield.
inline constexpr uint32_t HW_LINE_ROWSCROLL_PF1 = 0x62A000;
inline constexpr uint32_t HW_LINE_ROWSCROLL_PF2 = 0x62A200;
inline constexpr uint32_t HW_LINE_ROWSCROLL_PF3 = 0x62A400;
inline constexpr uint32_t HW_LINE_ROWSCROLL_PF4 = 0x62A600;
// Control word of each playfield: its priority and enable bits.
inline constexpr uint32_t HW_LINE_PRIO_PF1 = 0x62B000;
inline constexpr uint32_t HW_LINE_PRIO_PF2 = 0x62B200;
inline constexpr uint32_t HW_LINE_PRIO_PF3 = 0x62B400;
inline constexpr uint32_t HW_LINE_PRIO_PF4 = 0x62B600;
inline constexpr uint32_t HW_LINE_BANK2 = 0x800;  // a sub-table's second bank lies this far above it

inline constexpr uint32_t HW_PIVOT_RAM = 0x630000;

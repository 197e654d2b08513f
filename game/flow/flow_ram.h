#pragma once
// The work-RAM variables that the game-flow routines share among themselves
// and with the folders above; the lower-level ones are in game/core/ram.h.
#include <cstdint>

#include "game/core/ram.h"

// s16 ram_line_base: the byte offset in a line-RAM table of the line that
// carries the zoom views' single zoom word.
inline constexpr uint32_t RAM_LINE_BASE = 0x40B300;

// ram_bg_state, the background programs' state: the current program step
// and its list cursor. The words after them (from 0x40BBAE) are each program's
// own; a program names them for its use, as overlays of the address.
inline constexpr uint32_t RAM_BG_PROGRAM = 0x40B386;  // u32 68k address of the current program step
inline constexpr uint32_t RAM_BG_CURSOR = 0x40B38A;   // u32 the program list cursor

// ram_linefx, the line-RAM effects' state: a 16.16 phase long (its second
// byte the angle some effects step) and the mode word; the work words after
// them are each effect's own.
inline constexpr uint32_t RAM_LINEFX_PHASE = 0x40C298;
inline constexpr uint32_t RAM_LINEFX_ANGLE = RAM_LINEFX_PHASE + 1;  // u8
inline constexpr uint32_t RAM_LINEFX_MODE = 0x40C2A0;               // u16 k of the perspective rows

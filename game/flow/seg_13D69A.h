#pragma once
// The ranking after a game: the players' scores go into the high-score
// table, then every player who made it spells three initials on the letter
// wheel while a 30-second countdown runs, one frame per resume.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"

// Resume points and the game program's wait between frames.
inline constexpr uint32_t RANKING_ENTRY = 0x13D69A;
inline constexpr uint32_t RANKING_WAIT = 0x13D74A;
inline constexpr uint32_t RANKING_FRAME = 0x13D74C;

// One frame of the ranking: the table, then each entering player's step.
// -1 declines (a drawer refused a string).
int fx_frame_13D718(native_ctx_t* c, native_regs_t* r);

// RANKING_WAIT, or 0xFFFFFFFF where the game program's own code takes over:
// nobody entering, the countdown run out, or a PC that is not a resume point.
uint32_t Seg_13D69A(native_ctx_t* c, native_regs_t* regs, uint32_t pc);

extern const tq_native_group_t tq_rows_seg_13D69A;

#pragma once
// Edits of the developer tools' timeline in work RAM: an event inserted or
// deleted at the inspector's cursor, and the table sorted by time. The table runs from the flow's RAM
// timeline up to its end marker (an event whose word +6 has bit 15 set); the
// pause writes a sentinel marker at event 255.
#include <cstdint>

#include "game/flow/stage_timeline.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t DEV_TIMELINE_CURSOR = 0x40B320;  // u32 the event under inspection
inline constexpr uint32_t DEV_EVENT_SIZE = 8;
inline constexpr uint32_t DEV_SENTINEL = TL_RAM_EVENTS + 255 * DEV_EVENT_SIZE;  // event 255

// The first end marker at or after `from`, or 0 when there is none up to
// and including the sentinel's event: the table has lost its end, and the
// interpreter runs on as the game does.
uint32_t Dev_FindEndMarker(native_ctx_t* ctx, uint32_t from);

int Fn_144720(native_ctx_t* ctx, native_regs_t* regs);  // insert at the cursor
int Fn_14477C(native_ctx_t* ctx, native_regs_t* regs);  // delete at the cursor
int Fn_1447AC(native_ctx_t* ctx, native_regs_t* regs);  // stable sort by time

extern const tq_native_group_t tq_rows_fn_144720;

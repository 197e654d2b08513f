#pragma once
// The steps the stat-record families repeat in nearly every state: the end
// of a destroyed or cleared object, the catch by the bomb vortex with the
// state's own frame, the frame drawn while visible, and the walk over the
// players in play.
#include <cstdint>

#include "game/enemies/stage_enemies_1/stat_record.h"
#include "game/objects/objects_rom.h"
#include "native/tq_native_rows.h"

// Screen limits the families leave or free themselves at, s16 each.
inline constexpr uint32_t OBJ_MUZZLE_FLASH = 0x118F4E;  // group 0
inline constexpr uint32_t OBJ_SMOKE_PUFF = 0x118B3C;    // groups 9-10

bool Stat_Destroyed(native_ctx_t* ctx, uint32_t obj);

// Destroyed (points to the killer) or cleared (none): the end path into
// `end_state`. False when neither applies. *debris = the debris spawn's result.
bool Stat_EndIfDead(native_ctx_t* ctx, uint32_t obj, uint32_t end_state, uint32_t* debris = nullptr,
                    StatDebris how = StatDebris::packed);

// The vortex catch, `frame` into +16 unless 0. False when the vortex is not
// open over the object; else *result = the pull-in's (negative declines).
bool Stat_CatchIfVortex(native_ctx_t* ctx, uint32_t obj, uint32_t frame, int* result);

// Against the scroll, in the target and hazard lists, hit flash, drawn.
// Negative when drawing declines.
int Stat_VisibleFrame(native_ctx_t* ctx, uint32_t obj);

// The count of players in play, or -1 when it is past the list's room.
int Stat_PlayerCount(native_ctx_t* ctx);
uint32_t Stat_Player(native_ctx_t* ctx, int index);

// A one-shot frame list has ended: the entry at the cursor has no positive count.
bool Stat_ListEnded(native_ctx_t* ctx, uint32_t obj, uint32_t list);

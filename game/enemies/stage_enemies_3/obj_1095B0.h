#pragma once
// The fighter formation of enemy type 49: an invisible leader sends its
// fighters in from the right edge one every 20 frames; each flies its
// script, fires aimed shots while a player is inside its fire window and
// breaks off, no longer firing, once a player comes inside a closer one.
// A fighter declines in an unknown sub-state or with its movement script,
// and otherwise only where its frame is too large for the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_1095B0_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_10963E_Tick(native_ctx_t* ctx, uint32_t obj);  // fighter start
int Obj_10967C_Tick(native_ctx_t* ctx, uint32_t obj);  // fighter

extern const tq_native_group_t tq_rows_obj_1095B0;

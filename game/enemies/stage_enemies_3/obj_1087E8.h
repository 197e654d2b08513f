#pragma once
// The formation that enters ahead of the player: an invisible leader sends a
// craft every 20 frames, at the right edge or, when its aim finds a player,
// ahead of that player; each craft flies the leader's script, switches to its
// attack animation once level with a player and then fires aimed shots.
// A craft declines in an unknown sub-state or with its movement script, and
// otherwise only where its frame is too large for the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_1087E8_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_1088F0_Tick(native_ctx_t* ctx, uint32_t obj);  // craft start
int Obj_108936_Tick(native_ctx_t* ctx, uint32_t obj);  // craft

extern const tq_native_group_t tq_rows_obj_1087E8;

#pragma once
// Debris fragments and puff trails: free-flying particles of the shared
// effect code. A fragment flies out of a destroyed object at a random angle
// and speed and plays one of five short animations; a puff trail leaves a
// puff near its parent every other frame for 16 frames and moves and
// animates up to ten of them itself, packed into its own record.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t OBJ_STATE_FRAGMENT = 0x13E4EE;
inline constexpr uint32_t OBJ_STATE_FRAGMENT_TICK = 0x13E5B2;
inline constexpr uint32_t OBJ_STATE_PUFFS = 0x13EE08;
inline constexpr uint32_t OBJ_STATE_PUFFS_TICK = 0x13EE50;

inline constexpr uint32_t ROM_FRAGMENT_KINDS = 0x13E622;  // u32 animation list per kind 0..4
inline constexpr uint32_t ROM_PUFF_ANIM = 0x13EF3C;

// Fragment start. Any record with its source (+8) and kind parameter (+12)
// set can be turned into a fragment by running this on it. Returns 0.
int Obj_13E4EE_Tick(native_ctx_t* ctx, uint32_t obj);
// Fragment tick: 0, or -1 when its animation or draw declines.
int Obj_13E5B2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13EE08_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13EE50_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_13E4EE;

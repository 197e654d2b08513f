#pragma once
// Two group enemies that count themselves off a parent: the vertical chaser,
// which drifts left and chases the nearer player up and down with a tilting
// frame, and the scripted heavy craft, which holds its script while a player
// is near, fires to the left on a script cue and changes its animation on
// another; with the parent the heavy craft's group waits on. The heavy craft
// declines with its movement script; none of them declines otherwise but
// where the frame it draws is too large for the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t GROUP_CRAFT_STATE_CHASER = 0x10A054;
inline constexpr uint32_t GROUP_CRAFT_STATE_HEAVY = 0x10A484;
inline constexpr uint32_t GROUP_CRAFT_CHASER_RECORD = 0x10A302;
inline constexpr uint32_t GROUP_CRAFT_HEAVY_RECORD = 0x10A726;
inline constexpr uint32_t GROUP_CRAFT_HEAVY_CUE_LIST = 0x10EAFC;

int Obj_10A024_Tick(native_ctx_t* ctx, uint32_t obj);  // chaser start
int Obj_10A054_Tick(native_ctx_t* ctx, uint32_t obj);  // chaser
int Obj_10A42C_Tick(native_ctx_t* ctx, uint32_t obj);  // heavy craft's parent
int Obj_10A438_Tick(native_ctx_t* ctx, uint32_t obj);  // heavy craft start
int Obj_10A484_Tick(native_ctx_t* ctx, uint32_t obj);  // heavy craft

extern const tq_native_group_t tq_rows_obj_10A024;

#pragma once
// The item carrier that crosses the screen after a player's defeat and drops
// power-up items at frame counts from a ROM table, and the set-up of flyers
// that take their kind, height and random picks from the next entry of an
// owner object's list before going on in the game's interpreted routines.
//
// Register-form routines, object in A0, which stays.
#include <cstdint>

#include "game/core/collision.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t ITEM_CARRIER_SECOND_FRAME = 0x02A0EC;
inline constexpr uint32_t ITEM_CARRIER_ROM_LIST = 0x11AA22;
inline constexpr uint32_t ITEM_CARRIER_ROM_DROP_TABLE = 0x11AA3C;  // {u16 frame count, u16 item parameter}
inline constexpr uint32_t ITEM_CARRIER_ROM_EXTRA_PICK_TABLES = 0x11A7A8;  // u32 per set: {u16 n, u32[n]}
inline constexpr uint32_t ITEM_CARRIER_ROM_KIND_STATES = 0x11A766;  // u32 per kind
inline constexpr uint32_t ITEM_CARRIER_ROM_PICK_TABLES = 0x11A794;  // u32 per set: {u16 n, u32[n]}
inline constexpr uint32_t ITEM_CARRIER_ROM_SET_SPEEDS = 0x11A78A;  // u16 per set
inline constexpr uint32_t ITEM_CARRIER_STATE = 0x11A994;
inline constexpr uint32_t ITEM_CARRIER_STATE_WAIT = 0x11A966;
inline constexpr uint32_t ITEM_CARRIER_STATE_FLYER_SETUP = 0x11A320;

int Fn_11A956(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11A966(native_ctx_t* ctx, native_regs_t* regs);
// 0, or -1 when an animation walk or a draw declines.
int Fn_11A994(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11A312(native_ctx_t* ctx, native_regs_t* regs);
// 0, or -1 (before any write) for a kind outside the kind table or a pick
// table with a count of 0.
int Fn_11A320(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_11A312;

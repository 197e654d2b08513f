#pragma once
// Small stage effect objects: a bomb-power timer, a follower that marks a
// hit on a hand-coded boss inside the boss's box, rising, drifting and
// flying animated sprites, and a state that only frees its record.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t OBJ_STATE_FOLLOWER = 0x118242;
inline constexpr uint32_t OBJ_STATE_FOLLOWER_TICK = 0x1182A8;
inline constexpr uint32_t ROM_FOLLOWER_FRAME = 0x04F1B4;
// A sprite placed by its argument that drifts sideways: dust, a splash.
inline constexpr uint32_t OBJ_STATE_DRIFTER = 0x118E88;
inline constexpr uint32_t RAM_FOLLOWER_BOX = 0x40B0C2;  // s16 x min, x max, y min, y max
inline constexpr uint32_t OBJ_STATE_BOMB_TIMER = 0x11800C;
inline constexpr uint32_t OBJ_STATE_DRIFTING = 0x118EDE;
inline constexpr uint32_t OBJ_STATE_FLYING = 0x118F84;
inline constexpr uint32_t OBJ_STATE_RISING = 0x118B74;
inline constexpr uint32_t OBJ_STATE_RISING_OWN = 0x118C4A;

// Object states: 0, or -1 when an animation walk or a draw declines.
int Obj_11800C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1180F8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_118B3C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_118B74_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_118E88_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_118EDE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_118F4E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_118F84_Tick(native_ctx_t* ctx, uint32_t obj);

// Register-form states, object in A0; they leave the registers as the
// game's routines do.
int Fn_118242(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1182A8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_118C4A(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_obj_11800C;

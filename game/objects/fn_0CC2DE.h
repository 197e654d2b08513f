#pragma once
// Mines, scatter bombs, re-aiming darts and stretching shots, and a random
// number whose range shrinks as the rank rises. The register-form states
// leave D0, D1 and A1 as the game's routines do; their callers are 68k code.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"

enum : uint32_t {
    MINE_DRIFT = 34,    // u16 8.8 drift speed; its high byte becomes the speed's low byte
    DART_PASSES = 58,   // u16 flights left
};

inline constexpr uint32_t MINE_STATE_START = 0x0CC570;
inline constexpr uint32_t MINE_STATE_TICK = 0x0CC5CA;
inline constexpr uint32_t MINE_STATE_BURST = 0x0CC69E;
inline constexpr uint32_t BOMB_STATE_START = 0x0CCA8E;
inline constexpr uint32_t BOMB_STATE_TICK = 0x0CCAD0;
inline constexpr uint32_t BOMB_STATE_SCATTERED = 0x0CCB86;
inline constexpr uint32_t BOMB_FRAGMENT = 0x11B9EE;
inline constexpr uint32_t DART_STATE_START = 0x0CC756;
inline constexpr uint32_t DART_STATE_FLIGHT = 0x0CC7C0;
inline constexpr uint32_t DART_STATE_PAUSE = 0x0CC860;
inline constexpr uint32_t DART_FRAMES = 0x0CC8C4;  // 32 frames by direction
inline constexpr uint32_t STRETCH_STATE_GROW = 0x0CC4B2;
inline constexpr uint32_t STRETCH_STATE_FLIGHT = 0x0CC50C;

// D0 low word = n: D1 = the range, D0 = quotient << 16 | remainder of a random draw.
int Fn_0CC2DE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0CC4B2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0CC50C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0CC570(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0CC5CA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0CC69E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0CCA8E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0CCAD0(native_ctx_t* ctx, native_regs_t* regs);
int Obj_CC756_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CC7C0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CC860_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_fn_0CC2DE;

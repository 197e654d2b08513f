#pragma once
// Small routines of the enemy framework: two end-of-life chains that free a
// destroyed enemy's record two frames after it died, the allocator of the four
// shared 512-byte trail buffers, and the pick of a frame, flip and fire point
// from a frame set by direction.
#include <cstdint>

#include "game/core/ram.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t ROM_TRAIL_BUFFERS = 0x0CEF98;  // u32 by the whole slot-bits byte
inline constexpr uint32_t ROM_TRAIL_NUMBERS = 0x0CEFD8;  // u16 by the whole slot-bits byte
inline constexpr uint32_t TRAIL_BUFFER_BYTES = 512;
inline constexpr uint32_t ROM_FRAME_SET_DIR_OFFS = 0x0CFD80;  // s16 per direction index

// The trail descriptor an object's +12 points at.
enum : uint32_t {
    TRAIL_CLEARED = 0,  // u16
    TRAIL_NUMBER = 2,   // u8
    TRAIL_BUFFER = 4,   // u32
};

inline constexpr uint32_t END_STATE_2 = 0x0CEEF8;
inline constexpr uint32_t END_STATE_3 = 0x0CEF00;
inline constexpr uint32_t DIE_STATE_2 = 0x0CEF4C;
inline constexpr uint32_t DIE_STATE_3 = 0x0CEF54;

// Register forms, object in A0: D0, D1 and A1 are left as they came.
int Fn_0CEEF0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0CEEF8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0CEF00(native_ctx_t* ctx, native_regs_t* regs);
int Obj_CEF44_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CEF4C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CEF54_Tick(native_ctx_t* ctx, uint32_t obj);
// Takes a trail buffer: D0 = 0x0000FFFF, D1 = 0xFFFFFFFF, A1 = the buffer.
int Fn_0CEF62(native_ctx_t* ctx, native_regs_t* regs);
// Frame set in A1, direction index in D0's low word: D0's low word = the
// entry's first word, A1 = entry + 6.
int Fn_0CFD66(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_0CEEF0;

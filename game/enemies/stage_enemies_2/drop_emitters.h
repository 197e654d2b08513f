#pragma once
// Drop emitters (types 157 and 158) with the drops they release, the block
// column (type 148): an invisible controller that stacks falling blocks and
// draws them, and the fragmenting target (type 162), which a companion object
// draws and which breaks into five fragments.
#include <cstdint>

#include "native/vq_native.h"

// Drop emitter MAIN; drop START and MAIN. Register form.
int Fn_0F9FCC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0FA1C4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0FA236(native_ctx_t* ctx, native_regs_t* regs);
// Block column controller; block START and MAIN.
int Obj_FF3E4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_FF4A8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_FF4E0_Tick(native_ctx_t* ctx, uint32_t obj);
// Fragmenting target.
int Obj_FFCF4_Tick(native_ctx_t* ctx, uint32_t obj);

// The emitter's +6.
enum : uint8_t { EMITTER_ENDED = 0, EMITTER_ALIVE = 1, EMITTER_WRECK = 2 };
// Links of a block: the object above it (the next block, or the controller
// for the newest) and the block below (-1 for the bottom one); the
// controller's +84 is the newest block.
enum : uint32_t { BLOCK_ABOVE = 80, BLOCK_BELOW = 84 };
inline constexpr uint32_t BLOCK_NONE = 0xFFFFFFFF;
// The target's +6.
enum : uint8_t { TARGET_ENDED = 0, TARGET_IDLE = 1, TARGET_PUSHED = 2, TARGET_BREAK_UP = 3 };

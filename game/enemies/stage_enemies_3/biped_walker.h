#pragma once
// The two-legged walker: a body that hangs from the hip of the leg it stands
// on, and two legs of four pieces each (hip piece, foot, lower and upper
// segment). The body runs the gait and tells the legs the mode and step; the
// segments turn toward the angles their tables give for that step and the
// feet report ground contact, both through bits of the body's +78, which is
// how the body knows when to move on. The body draws every piece in depth
// order while it lives; once it is gone the pieces fly off as debris.
// Beside a gait mode or step, or a piece's state, they do not know and the
// curved step under the vortex, they decline only where a frame they draw is
// too large for the sprite list.
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/tq_native_rows.h"

// The body. Its start code (68k, no row) spawns the pieces and links them.
enum : uint32_t {
    BIPED_MODE = OBJ_TIMER,     // byte +6: gait mode, read by the pieces
    BIPED_GUN_ANGLE = 8,        // s32 16.16 degrees, in place of a parent
    BIPED_GUN_STATE = 33,       // u8 0-4
    BIPED_STEP = 34,            // u8 step within the mode, read by the pieces
    BIPED_GUN_COUNT = OBJ_AUX,  // u8 fire request, then the cool-down
    BIPED_AIM = OBJ_SPEED,      // u16 degrees the gun turns toward
    BIPED_FLAGS = OBJ_ITEM,     // u8, the bits below
    BIPED_TIMER = 80,           // u16 frames of free choice of the gait left
    BIPED_RING = 84,            // u32 first of the eight pieces; each piece's +84 the next
    BIPED_HIP1 = 88,            // s32 16.16 x and y: top of leg 1's upper segment
    BIPED_HIP2 = 96,            // the same of leg 2
};

// Gait modes, named by the way the walker heads in them.
enum : uint8_t {
    BIPED_GONE = 0,  // the pieces fall apart
    BIPED_CAUGHT = 1,
    BIPED_SETTLING = 2,
    BIPED_WALK_LEFT = 3,
    BIPED_WALK_RIGHT = 4,
    BIPED_JUMP_LEFT = 5,
    BIPED_JUMP_RIGHT = 6,
};

// Bits of BIPED_FLAGS. The pieces write all but the top two.
enum : uint8_t {
    BIPED_LEG2_STANDS = 0x80,
    BIPED_BOB = 0x40,  // a foot touched down: the body dips once
    BIPED_FOOT1_DOWN = 0x20,
    BIPED_FOOT2_DOWN = 0x10,
    BIPED_LOWER1_SET = 0x08,  // the segment is at its target angle
    BIPED_UPPER1_SET = 0x04,
    BIPED_LOWER2_SET = 0x02,
    BIPED_UPPER2_SET = 0x01,
    BIPED_SEGMENTS_SET = 0x0F,
};

// The gait decision 0x1065B6: step 0, and the mode chosen by the body's
// screen x and a random draw. `d0` is D0 at the call; the result is what the
// routine leaves there.
uint32_t Biped_Decide(native_ctx_t* ctx, uint32_t body, uint32_t d0);
// Register form, body in A0.
int Fn_1065B6(native_ctx_t* ctx, native_regs_t* regs);

// Body START and MAIN.
int Obj_105ED6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_105EDE_Tick(native_ctx_t* ctx, uint32_t obj);

// Leg pieces, START then MAIN, leg 1 then leg 2.
int Obj_1070DA_Tick(native_ctx_t* ctx, uint32_t obj);  // foot
int Obj_107112_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_10747E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1074B6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_107786_Tick(native_ctx_t* ctx, uint32_t obj);  // lower segment
int Obj_1077DA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_107B6E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_107BC2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_107DB2_Tick(native_ctx_t* ctx, uint32_t obj);  // upper segment
int Obj_107E00_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1080A4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1080F2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_108294_Tick(native_ctx_t* ctx, uint32_t obj);  // hip piece
int Obj_1082E6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1084C0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_108512_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_105ED6;
extern const tq_native_group_t tq_rows_obj_1070DA;

#pragma once
// Stage scenery drawn as sprites, started by the stages' own code: sprites
// pinned to the scroll of playfield 4 or 3, sprites that appear at a
// background phase and drift by a parallax factor, an approaching sprite
// that grows by zoom, a one-shot animation at a random x, a shootable target
// that leaves two objects behind when it is destroyed or passed, and a fade
// that darkens the picture through line RAM. All run in register form and
// leave the registers of their draw, as the game's routines do.
// Beside the zoom's decline below, they decline only where
// a frame they draw is too large for the sprite list or an animation list
// they step has no frame.
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "native/tq_native_rows.h"

// Scenery fields.
enum : uint32_t {
    SCENERY_WORLD_X = 68,     // s32 16.16 x in playfield coordinates (pinned sprites)
    SCENERY_COUNTER = 68,     // s16 zoom and fade counters
    SCENERY_LIST = 68,        // u32 animation list
    SCENERY_FACTOR = 68,      // s32 16.16 parallax factor
    SCENERY_BASE_X = 72,      // s32 16.16 base position (zoom sprite; also the world x of the playfield-3 sprite)
    SCENERY_BASE_Y = OBJ_BEHAVIOUR_TIMER,
    SCENERY_TARGET_ARG = 96,  // u32 the target's spawn argument
};

// Pinned to playfield 4, and the same until the background depth is set.
int Fn_1120A8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_112ADA(native_ctx_t* ctx, native_regs_t* regs);
// The approaching zoom sprite and its end. The zoom declines for a counter
// whose square leaves the divide's word range.
int Fn_112136(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1121A0(native_ctx_t* ctx, native_regs_t* regs);
// The target: start, tick, end, free.
int Fn_1121AE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11221E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11225C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11235A(native_ctx_t* ctx, native_regs_t* regs);
// The line-RAM fade; without the context's video RAM it counts down and
// ends as ever but leaves the line words alone.
int Fn_112376(native_ctx_t* ctx, native_regs_t* regs);
// Animated and pinned to playfield 3.
int Fn_11257E(native_ctx_t* ctx, native_regs_t* regs);
// The one-shot animation: start and tick.
int Fn_1127C0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_112848(native_ctx_t* ctx, native_regs_t* regs);
// The parallax sprites: a start per record, one tick.
int Fn_112914(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11291E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_112928(native_ctx_t* ctx, native_regs_t* regs);
int Fn_112932(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11293C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1129BC(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_1120A8;

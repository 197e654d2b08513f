#pragma once
// The stationary cannons of enemy types 58 (firing upward) and 59 (firing
// downward). A cannon sleeps until it is on screen, watches for a player in
// its window, then plays its attack animation and fires bouncing shells on
// the animation's firing frames. A weak point sits on it, takes its box from
// the cannon's frame and passes its hits on. 300 points a cannon, 200 a shell.
// All routines run in register form with the object in A0. The downward
// cannon declines in an unknown state; none of them declines otherwise but
// where a frame it draws is too large for the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

int Fn_10BE6C(native_ctx_t* ctx, native_regs_t* regs);  // type 58 cannon
int Fn_10C160(native_ctx_t* ctx, native_regs_t* regs);  // type 58 weak point start
int Fn_10C178(native_ctx_t* ctx, native_regs_t* regs);  // type 58 weak point
int Fn_10C242(native_ctx_t* ctx, native_regs_t* regs);  // shell start, both types
int Fn_10C2F4(native_ctx_t* ctx, native_regs_t* regs);  // shell, both types
int Fn_10C548(native_ctx_t* ctx, native_regs_t* regs);  // type 59 cannon
int Fn_10C800(native_ctx_t* ctx, native_regs_t* regs);  // type 59 weak point start
int Fn_10C818(native_ctx_t* ctx, native_regs_t* regs);  // type 59 weak point

// What the two mirrored files differ in.
struct cannon_kind_t {
    bool upward;             // type 58
    uint32_t record;         // parameter record and watch window
    uint32_t attack_anim;
    uint32_t muzzle;         // fire point while aiming at a shell's target
    int16_t shell_dx, shell_dy;
    uint16_t shell_heading;  // degrees
    int16_t blast_dx, blast_dy;
    int16_t caught_dy;       // the vortex frame's y shift
    uint32_t wp_record, wp_main;
    uint32_t wp_boxes;       // 8-byte rows of four box words
    uint32_t wp_return;      // pushed around the collision call
};

int Cannon_Main(native_ctx_t* ctx, native_regs_t* regs, const cannon_kind_t& kind);
int Cannon_WeakPointStart(native_ctx_t* ctx, native_regs_t* regs, const cannon_kind_t& kind);
int Cannon_WeakPoint(native_ctx_t* ctx, native_regs_t* regs, const cannon_kind_t& kind);

extern const tq_native_group_t tq_rows_fn_10BE6C;
extern const tq_native_group_t tq_rows_fn_10C548;

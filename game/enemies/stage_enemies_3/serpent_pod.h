#pragma once
// The pulsing pods of enemy types 66 and 67 and what they burst into: six
// heavy pieces that fall onto the terrain and throw up fragments, and the
// serpent, a core trailing segments that replay the headings it recorded.
// All routines run in register form with the object in A0.
// Beside a script step or a curved step that declines, they decline only
// where a frame they draw is too large for the sprite list, a pod's last
// frame and a large fragment's break-up before their sounds.
#include <cstdint>

#include "game/objects/obj_0CC11C.h"  // RAM_CHILD_LIST
#include "native/tq_native_rows.h"

int Fn_10E9E2(native_ctx_t* ctx, native_regs_t* regs);  // pod of type 66
int Fn_10ECF6(native_ctx_t* ctx, native_regs_t* regs);  // heavy piece start
int Fn_10EDA0(native_ctx_t* ctx, native_regs_t* regs);  // heavy piece
int Fn_10F2EE(native_ctx_t* ctx, native_regs_t* regs);  // landing burst, one frame
int Fn_10F38A(native_ctx_t* ctx, native_regs_t* regs);  // large fragment start
int Fn_10F41A(native_ctx_t* ctx, native_regs_t* regs);  // large fragment
int Fn_10F706(native_ctx_t* ctx, native_regs_t* regs);  // small fragment start
int Fn_10F786(native_ctx_t* ctx, native_regs_t* regs);  // small fragment
int Fn_10F90A(native_ctx_t* ctx, native_regs_t* regs);  // serpent set-up, one frame
int Fn_10F9E0(native_ctx_t* ctx, native_regs_t* regs);  // serpent core

// A row of a pod's burst: where a heavy piece starts, its heading in degrees
// and which of the twelve piece records it takes.
struct pod_piece_t {
    int16_t dx, dy;
    uint16_t heading;
    uint16_t piece;
};

// What the two pods differ in.
struct pod_kind_t {
    const pod_piece_t* pieces;  // six rows
    uint16_t piece_speed;
    int16_t serpent_dx, serpent_dy;
};

// One frame of a pulsing pod.
int Pod_Tick(native_ctx_t* ctx, native_regs_t* regs, const pod_kind_t& kind);

// ram_child_list: the records a parent spawns in one go, the first refusal
// stored after them.
// Spawns `n` records of `state` into groups 5-6 with their item byte 0, each
// stored in the child list. On a refusal the ones spawned so far are freed
// and false is returned. D0 = the last spawn's result.
bool Pod_SpawnChain(native_ctx_t* ctx, native_regs_t* regs, uint32_t parent, uint32_t state, uint32_t n);

extern const tq_native_group_t tq_rows_fn_10E9E2;
extern const tq_native_group_t tq_rows_fn_10F90A;

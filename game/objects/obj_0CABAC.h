#pragma once
// Homing pods: two per ship from shot level 12. A pod sits beside its ship,
// turns toward a target while fire is held and sends out a ray that is
// re-placed from the pod along its heading each frame, so that it bends as
// the pod turns. The pod record is both the pod and its ray.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t OBJ_STATE_POD = 0x0CABAC;
inline constexpr uint32_t OBJ_STATE_POD_TICK = 0x0CABF4;
inline constexpr uint32_t ROM_POD_FRAMES = 0x0CADBA;  // u32 by direction 0..31
inline constexpr uint32_t ROM_POD_RAY_FRAMES = 0x0CAE3A;
inline constexpr uint32_t ROM_POD_RAY_RECT = 0x0CADB2;  // s16 x min, x max, y min, y max

// Targets a walk of the target list may visit before it is taken for broken.
inline constexpr uint32_t POD_TARGET_CAP = 150;

// Byte angle from the player shot's centre (pixel + 8) to the centre of the
// target's hit box; the missiles aim the same way.
uint32_t Shot_AimAtTarget(native_ctx_t* ctx, uint32_t shot, uint32_t target);

int Obj_CABAC_Tick(native_ctx_t* ctx, uint32_t obj);
// 0, or -1 when the target list runs past its capacity or a draw declines.
int Obj_CABF4_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0CABAC;

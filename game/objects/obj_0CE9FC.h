#pragma once
// The trailing-link chain: an invisible leader swerves toward a far point
// along its launch direction and up to eight harmful links follow its path one
// frame apart, coming alive one a frame from the leader's end and expiring in
// the same order 20 frames later. The leader frees itself when no link is left.
#include <cstdint>

#include "native/tq_native_rows.h"

enum : uint32_t {
    CHAIN_TARGET_X = 44,  // s32 16.16 the far point the leader heads for
    CHAIN_TARGET_Y = 48,
    CHAIN_NEWEST = 54,    // u32 the newest link, 0 when none is left
    LINK_WAITING = 34,    // u8 255 until the activation wave reaches the link
    LINK_OLDER = 68,      // u32 the link spawned before it, 0 for the oldest
    LINK_NEWER = 72,      // u32 the link spawned after it, 0 for the newest
};

inline constexpr uint32_t CHAIN_STATE_LEADER = 0x0CEAA4;
inline constexpr uint32_t LINK_STATE_START = 0x0CEB3E;
inline constexpr uint32_t LINK_STATE = 0x0CEB94;
inline constexpr uint32_t LINK_FRAMES = 0x0CEC20;  // u32 by direction eighth
inline constexpr uint32_t CHAIN_LINKS = 8;
// A walk down more links than the pool holds comes only from broken links.
inline constexpr uint32_t CHAIN_MAX_WALK = 384;

int Obj_CE9FC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CEAA4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CEB3E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CEB94_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0CE9FC;

#pragma once
// The right-edge swarms. An invisible spawner (dispatcher types 155 and 156)
// releases a flyer every 10 frames from the right edge, each aimed at a
// random point of the left edge: kind A, worth 100, or kind B, worth nothing
// itself, which splits into two kind-A flyers 15 degrees to either side
// whenever it ends. A second swarm releases slower flyers worth 100 at the
// interval its item byte gives. The flyers' starts decline above speed 50;
// none of them declines otherwise but where a frame it draws is too large for
// the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t SWARM_STATE_KIND_A_START = 0x100CF8;
inline constexpr uint32_t SWARM_STATE_KIND_A = 0x100D86;
inline constexpr uint32_t SWARM_STATE_KIND_B_START = 0x101332;
inline constexpr uint32_t SWARM_STATE_KIND_B = 0x101390;
inline constexpr uint32_t SWARM_KIND_A_RECORD = 0x100EBA;
inline constexpr uint32_t SWARM_KIND_A_LISTS = 0x100EF2;
inline constexpr uint32_t SWARM_KIND_A_SIZES = 0x100E72;
inline constexpr uint32_t SWARM_KIND_B_RECORD = 0x1014DE;
inline constexpr uint32_t SWARM_KIND_B_LISTS = 0x101516;
inline constexpr uint32_t SWARM_STATE_SLOW = 0x101BB6;

int Obj_100BDE_Tick(native_ctx_t* ctx, uint32_t obj);  // spawner
int Obj_100CF8_Tick(native_ctx_t* ctx, uint32_t obj);  // kind A start
int Obj_100D86_Tick(native_ctx_t* ctx, uint32_t obj);  // kind A
int Obj_101332_Tick(native_ctx_t* ctx, uint32_t obj);  // kind B start
int Obj_101390_Tick(native_ctx_t* ctx, uint32_t obj);  // kind B
int Obj_101A6C_Tick(native_ctx_t* ctx, uint32_t obj);  // second swarm's spawner
int Obj_101B20_Tick(native_ctx_t* ctx, uint32_t obj);  // its flyer's start
int Obj_101BB6_Tick(native_ctx_t* ctx, uint32_t obj);  // its flyer

extern const tq_native_group_t tq_rows_obj_100BDE;

#pragma once
// The route map between two zones: the tree of zone markers, the trail of
// the route flown with the two candidate next positions, and the pictures of
// the two branches sliding in, of which the rejected one flies off once the
// player chooses. The game's screen code spawns them and sets the route
// flags; they only draw and animate, and all free themselves when it sets
// bit 7 of those flags.
#include <cstdint>

#include "game/core/ram.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t RAM_ROUTE_FLAGS = 0x40B2E1;  // bit 0 lower branch, bit 1 chosen, bit 7 map over
inline constexpr uint32_t ROM_ROUTE_MARKERS = 0x1183FE;  // 28 marker frames, level by level
inline constexpr uint32_t ROM_ROUTE_PICTURES = 0x118974; // picture frames by zone
inline constexpr uint32_t ROUTE_FRAME_BLINK_BORDER = 0x5A6F0;
inline constexpr uint32_t ROUTE_FRAME_BLINK_DOT = 0x5AAFC;
inline constexpr uint32_t ROUTE_FRAME_BORDER = 0x5A5D0;
inline constexpr uint32_t ROUTE_FRAME_BRANCH = 0x5A660;
inline constexpr uint32_t ROUTE_FRAME_CANDIDATE = 0x5AAF4;
inline constexpr uint32_t ROUTE_FRAME_DOT = 0x5AAEC;
inline constexpr uint32_t ROUTE_STATE_CHOICE = 0x1187DE;
inline constexpr uint32_t ROUTE_STATE_DELAY = 0x118486;
inline constexpr uint32_t ROUTE_STATE_SLIDE_2 = 0x1186C4;
inline constexpr uint32_t ROUTE_STATE_TRAIL = 0x118494;

// Object states: 0, or -1 when a frame they would draw is an oversized grid.
int Obj_118358_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_118486_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_118494_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_118602_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1186C4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1187DE_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_118358;

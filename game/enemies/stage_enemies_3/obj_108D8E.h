#pragma once
// The twin-gun formations of enemy types 52 and 53: invisible leaders send a
// craft every 20 frames, from the right edge (type 52) or the left (type 53),
// each entering at the top or the bottom by the side of the nearer player.
// The craft turn their frame toward that player every frame and fire a pair
// of shots from the frame's two muzzles; a type-53 craft only once a player
// has come inside its engage window.
// A craft declines in a sub-state it does not know, and otherwise only where
// its frame is too large for the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

// The craft both types share, and its movement scripts by type.
inline constexpr uint32_t TWIN_GUN_STATE_CRAFT = 0x108E8E;
// The craft's record is also its engage window and its homing point.
inline constexpr uint32_t TWIN_GUN_CRAFT_RECORD = 0x1092CE;
inline constexpr uint32_t TWIN_GUN_TOP_SCRIPT_52 = 0x10933E;
inline constexpr uint32_t TWIN_GUN_BOTTOM_SCRIPT_52 = 0x10938C;
inline constexpr uint32_t TWIN_GUN_TOP_SCRIPT_53 = 0x10938C;
inline constexpr uint32_t TWIN_GUN_BOTTOM_SCRIPT_53 = 0x10933E;

int Obj_108D8E_Tick(native_ctx_t* ctx, uint32_t obj);  // type-52 leader
int Obj_1094A6_Tick(native_ctx_t* ctx, uint32_t obj);  // type-53 leader
int Obj_108DFC_Tick(native_ctx_t* ctx, uint32_t obj);  // type-52 craft start
int Obj_109514_Tick(native_ctx_t* ctx, uint32_t obj);  // type-53 craft start
int Obj_108E8E_Tick(native_ctx_t* ctx, uint32_t obj);  // craft of both types

extern const tq_native_group_t tq_rows_obj_108D8E;

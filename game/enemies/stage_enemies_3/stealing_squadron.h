#pragma once
// The squadron of enemy type 57: an invisible leader releases a member every
// 40 frames from above the screen, or from below when a player in play lies
// that way. A member flies its script, may cling to the object named in its
// +12 and fly off with the value that object carried as its own hit points,
// showing a marker beside it. 500 points a member, 5000 in the bomb vortex,
// 5000 more for the whole squadron when none escaped. The member declines with
// its movement script; none of them declines otherwise but where a frame it
// draws is too large for the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_10B83E_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_10B8F8_Tick(native_ctx_t* ctx, uint32_t obj);  // member start
int Obj_10B93C_Tick(native_ctx_t* ctx, uint32_t obj);  // member
int Obj_10BD20_Tick(native_ctx_t* ctx, uint32_t obj);  // marker start
int Obj_10BD88_Tick(native_ctx_t* ctx, uint32_t obj);  // marker

// A member's frame while it lives: scroll, script, position, tracking and
// clinging, drawing. Negative when the movement script declines.
int boss_body(native_ctx_t* ctx, uint32_t member);
// A member destroyed or cleared: its explosion and, for the last one, the bonus.
void boss_despawn(native_ctx_t* ctx, uint32_t member);

extern const tq_native_group_t tq_rows_obj_10B83E;

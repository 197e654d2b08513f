#pragma once
// The rammer formation of enemy type 54: an invisible leader sends a craft
// from the right edge every 30 frames; a craft flies its script and fires,
// but slides toward a player it comes level with, sideways or vertically.
// Also the leader 0x109FAA, which sends the vertical chasers from its own
// position every 20 frames. A craft declines with its movement script, and
// otherwise only where its frame is too large for the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

// The rammer's states, record, script and behaviour list.
inline constexpr uint32_t RAMMER_STATE_START = 0x109B7E;
inline constexpr uint32_t RAMMER_STATE_MAIN = 0x109BB6;
// The rammer's record; it also serves as its fire window and homing point.
inline constexpr uint32_t RAMMER_RECORD = 0x109E82;
inline constexpr uint32_t RAMMER_SCRIPT = 0x109EBA;
inline constexpr uint32_t RAMMER_LIST = 0x109EE4;

int Obj_109AEC_Tick(native_ctx_t* ctx, uint32_t obj);  // type-54 leader
int Obj_109B7E_Tick(native_ctx_t* ctx, uint32_t obj);  // craft start
int Obj_109BB6_Tick(native_ctx_t* ctx, uint32_t obj);  // craft
int Obj_109FAA_Tick(native_ctx_t* ctx, uint32_t obj);  // leader of the chasers

// The ends of a member of these formations, which hand the item its drop
// without a spawn result: a member destroyed (or cleared) once its explosion
// is out, and a member the vortex caught (+29 restored). The last of an
// unbroken formation pays `bonus` with its popup; the pull-in's result, or 0.
void Rammer_MemberDies(native_ctx_t* ctx, uint32_t member, uint32_t bonus);
int Rammer_MemberCaught(native_ctx_t* ctx, uint32_t member, uint32_t value, uint32_t bonus);

extern const tq_native_group_t tq_rows_obj_109AEC;

#pragma once
// The enemy type dispatcher: the object the stage timeline spawns for each due
// event. On its first run it reads the event's spawn record, places itself,
// loads its kind's records and hands over to the kind's first state, or spawns
// the kind's objects and dies. The kinds are rows of a constant table of
// actions, so which kinds are accepted follows from the table.
#include <cstdint>

#include "game/objects/objects_ram.h"
#include "native/tq_native_rows.h"
#include "native/vq_native.h"

inline constexpr uint32_t DISP_STATE = 0x0CC11C;
inline constexpr uint32_t ROM_RANK_COUNTS = 0x0D0CC2;  // 32 words by rank byte / 8

// The rank-scaled member count.
uint16_t Disp_RankCount(native_ctx_t* ctx);
// The stat-block load 0x0CBE66 of a 12-byte stat record: points, hit points,
// attack, box bytes, collision flags and death sound; +34 and +78 come from
// the spawn parameter.
void Obj_0CBE66(native_ctx_t* ctx, uint32_t obj, uint32_t rec);
// Whether the dispatcher's table has a row for the kind.
bool Disp_Accepts(uint8_t kind);

// 0, or -1 for a kind the table has no row for (nothing written then).
int Obj_CC11C_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0CC11C;

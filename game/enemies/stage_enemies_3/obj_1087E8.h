#pragma once
// The formation that enters ahead of the player: an invisible leader sends a
// craft every 20 frames, at the right edge or, when its aim finds a player,
// ahead of that player; each craft flies the leader's script, switches to its
// attack animation once level with a player and then fires aimed shots.
// A craft declines in an unknown sub-state or with its movement script, and
// otherwise only where its frame is too large for the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

// The craft's states, record and behaviour lists.
inline constexpr uint32_t AHEAD_STATE_CRAFT_START = 0x1088F0;
inline constexpr uint32_t AHEAD_STATE_CRAFT = 0x108936;
// The craft's record is also its fire window and its homing point.
inline constexpr uint32_t AHEAD_CRAFT_RECORD = 0x108BDA;
inline constexpr uint32_t AHEAD_APPROACH_LIST = 0x108C72;
inline constexpr uint32_t AHEAD_APPROACH_VARIANT_LIST = 0x108CAE;
inline constexpr uint32_t AHEAD_ATTACK_LIST = 0x108D26;
inline constexpr uint32_t AHEAD_ATTACK_VARIANT_LIST = 0x108CEA;

int Obj_1087E8_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_1088F0_Tick(native_ctx_t* ctx, uint32_t obj);  // craft start
int Obj_108936_Tick(native_ctx_t* ctx, uint32_t obj);  // craft

extern const tq_native_group_t tq_rows_obj_1087E8;

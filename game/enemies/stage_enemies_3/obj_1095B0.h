#pragma once
// The fighter formation of enemy type 49: an invisible leader sends its
// fighters in from the right edge one every 20 frames; each flies its
// script, fires aimed shots while a player is inside its fire window and
// breaks off, no longer firing, once a player comes inside a closer one.
// A fighter declines in an unknown sub-state or with its movement script,
// and otherwise only where its frame is too large for the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

// The fighter's states, record, script and behaviour lists.
inline constexpr uint32_t FIGHTER_STATE_START = 0x10963E;
inline constexpr uint32_t FIGHTER_STATE_MAIN = 0x10967C;
// The fighter's record is also its fire window and its homing point.
inline constexpr uint32_t FIGHTER_RECORD = 0x1098F8;
inline constexpr uint32_t FIGHTER_BREAK_OFF_WINDOW = 0x109930;
inline constexpr uint32_t FIGHTER_SCRIPT = 0x109968;
inline constexpr uint32_t FIGHTER_CRUISE_LIST = 0x109992;
inline constexpr uint32_t FIGHTER_BREAK_OFF_UP_LIST = 0x1099E6;
inline constexpr uint32_t FIGHTER_BREAK_OFF_DOWN_LIST = 0x109A52;

int Obj_1095B0_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_10963E_Tick(native_ctx_t* ctx, uint32_t obj);  // fighter start
int Obj_10967C_Tick(native_ctx_t* ctx, uint32_t obj);  // fighter

extern const tq_native_group_t tq_rows_obj_1095B0;

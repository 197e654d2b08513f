#pragma once
// What a destroyed enemy leaves for the player: the score pop-up, a two-cell
// number that rises for a second, and the power-up item, which circles while
// it drifts left until a ship touches it or it leaves the screen. What a
// touched item gives the ship is left to the game's own routine.
#include <cstdint>

#include "game/core/collision.h"
#include "game/core/ram.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t OBJ_STATE_SCORE_POPUP = 0x117B44;
inline constexpr uint32_t OBJ_STATE_SCORE_POPUP_PLACED = 0x117B54;  // the spawner has placed it
inline constexpr uint32_t OBJ_STATE_SCORE_POPUP_TICK = 0x117BDE;
inline constexpr uint32_t OBJ_STATE_ITEM_TICK = 0x117D06;

// Cells of the pop-up's numbers: the first cell by leading number, the
// trailing-zero cells, and pointers by hundreds digit (the cell 4 bytes on).
inline constexpr uint32_t ROM_POPUP_FIRST_CELLS = 0x05A834;
inline constexpr uint32_t ROM_POPUP_ONE_ZERO = 0x05A9C8;
inline constexpr uint32_t ROM_POPUP_TWO_ZEROS = 0x05A9D0;
inline constexpr uint32_t ROM_POPUP_HUNDREDS = 0x117C00;
// Items: animation lists of kinds 1-6 and of kind 7, colours by kind.
inline constexpr uint32_t ROM_ITEM_ANIM = 0x118106;
inline constexpr uint32_t ROM_ITEM7_ANIM = 0x11812C;
inline constexpr uint32_t ROM_POWERUP_COLOURS = 0x11814B;

int Obj_117B44_Tick(native_ctx_t* ctx, uint32_t obj);
// The pop-up's set-up from its value, without the parent's position.
int Obj_117B54_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_117BDE_Tick(native_ctx_t* ctx, uint32_t obj);  // 0, or -1 when the draw declines
int Obj_117C28_Tick(native_ctx_t* ctx, uint32_t obj);
// 0, or -1 once a ship has touched the item, and when the animation or the draw declines.
int Obj_117D06_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_117B44;

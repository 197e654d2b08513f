#pragma once
// The bomb: a controller that plays a fixed sequence around the screen
// centre (a contracting flash, a vortex that opens, stays and closes while
// particles spiral around it, then a burst that damages everything it
// covers), publishing its progress in ram_bomb_state, the vortex radius and
// the bomb power; a palette flasher while the vortex is open; and the stock
// icon that animates the used bomb's symbol in the text layer.
#include <cstdint>

#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t BOMB_SHIP_STOCK = 96;  // s16 bombs left in the ship record
inline constexpr uint32_t BOMB_SHIP_FLAGS = 100; // u8, bit 0 cleared when the bomb ends
inline constexpr uint32_t BOMB_ICON_CELL = 12;   // u32 text-layer address of the icon

inline constexpr uint32_t ROM_BOMB_FLASH_FRAME = 0x0625F4;
inline constexpr uint32_t ROM_BOMB_VORTEX_FRAME = 0x061AC4;
inline constexpr uint32_t ROM_BOMB_VORTEX_ANIM = 0x0CB0F8;
inline constexpr uint32_t ROM_BOMB_PARTICLE_FAR = 0x029940, ROM_BOMB_PARTICLE_NEAR = 0x02997C;
inline constexpr uint32_t ROM_BOMB_BURST_ANIM = 0x0CB12A;
inline constexpr uint32_t ROM_BOMB_PALETTES = 0x0CB506;  // u32 list per zone
inline constexpr uint32_t ROM_BOMB_FLASH_COLOURS = 0x0CB486;
inline constexpr uint32_t ROM_BOMB_ICON_BLOCK = 0x010B74;
inline constexpr uint32_t ROM_BOMB_ICON_ANIM = 0x0CBACC, ROM_BOMB_ICON_REMOVE = 0x0CBAE6;
inline constexpr uint32_t ROM_BLOCK_ORDER = 0x005616;  // copy order of a block drawn with flags 0

inline constexpr uint32_t OBJ_STATE_BOMB = 0x0CAEBA;
inline constexpr uint32_t OBJ_STATE_BOMB_PARTICLE = 0x0CB2C6;
inline constexpr uint32_t OBJ_STATE_BOMB_FLASHER = 0x0CB406;
inline constexpr uint32_t OBJ_STATE_BOMB_ICON = 0x0CB97E;

// Turns of the burst's animation walk, and palette records of one zone's
// list, that only broken data reach: the state declines there.
inline constexpr uint32_t BOMB_BURST_WALK_CAP = 256;
inline constexpr uint32_t BOMB_PALETTE_CAP = 256;

int Obj_CAEBA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CAF1A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CAF3E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CAF5E_Tick(native_ctx_t* ctx, uint32_t obj);
// Declines when particles are due while the frame is a one-tile frame.
int Obj_CAF90_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CAFB8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CB054_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CB0DA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CB2C6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CB2EC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CB406_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CB412_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CB422_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CB97E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CB9EE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CBA34_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0CAEBA;

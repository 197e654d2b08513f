#pragma once
// Gun pods with their effects, hatch carriers with their drawer, weak point
// and flash, the triple gunner, the droppers (plain and scaled) with their
// drawers, and the diver.
#include <cstdint>

#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_native_rows.h"

// Gun pod, its small and muzzle effect STARTs, and the destruction flash.
int Obj_E8516_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E8B26_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E8BEA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E8C36_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E8CAE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E8D12_Tick(native_ctx_t* ctx, uint32_t obj);
// Hatch carrier, drawer, weak point and flash.
int Obj_E8DFE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E940A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E9426_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E949E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E94BC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E953A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E9556_Tick(native_ctx_t* ctx, uint32_t obj);
// Triple gunner.
int Obj_E96C8_Tick(native_ctx_t* ctx, uint32_t obj);
// Dropper and its drawer; scaled dropper START and MAIN and its drawer.
int Obj_E9DE0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EA28C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EA29E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EA418_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EA45E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EA836_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EA848_Tick(native_ctx_t* ctx, uint32_t obj);
// Diver.
int Obj_EA8EE_Tick(native_ctx_t* ctx, uint32_t obj);

// What these families share.

// Spawns `state` in the shot groups with its +20/+24 at the object's plus
// (dx, dy) pixels; OBJ_NONE when the groups are full.
uint32_t Pod_SpawnAt(native_ctx_t* ctx, uint32_t obj, uint32_t state, int16_t dx, int16_t dy);
// An explosion in groups 3-4 at the object plus (dx, dy) pixels, +88/+96 given.
uint32_t Pod_Explosion(native_ctx_t* ctx, uint32_t obj, uint32_t state, int16_t dx, int16_t dy, uint16_t dir,
                       uint16_t speed);
// Scroll compensation of the longs at +58/+62 (or +20/+24): `both` or y only.
void Pod_Scroll(native_ctx_t* ctx, uint32_t obj, uint32_t at_x, bool both);
// A player in play with |own x - player x - bias| <= reach (player 1 first).
bool Pod_PlayerWithin(native_ctx_t* ctx, uint32_t obj, int16_t bias, int16_t reach);
// A scripted family's frame of motion: scroll compensation of +58/+62 (`both`
// or y only), the script steps with `mover`, the arming and the off-screen
// flag, then +20/+24 from +58/+62. -1 when the script steps decline, 1 when
// the object is off screen (+20/+24 untouched), else 0.
int Pod_ScriptedMove(native_ctx_t* ctx, uint32_t obj, uint32_t mover, bool both);

extern const tq_native_group_t tq_rows_gun_pods;

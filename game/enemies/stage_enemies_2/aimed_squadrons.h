#pragma once
// Squadrons of enemy types 48, 10 and 29: an invisible leader releases its
// members one at a time and waits until every one is gone; each member flies
// a movement script with an aimed gun, and the last one destroyed while none
// escaped pays ten times its value. The type-48 member follows the terrain,
// wobbles vertically and fires three-shot bursts; the others fire single
// aimed shots.
#include <cstdint>

#include "game/objects/obj_0DC076.h"
#include "native/tq_native_rows.h"

// What a squadron member is worth and where its explosion goes.
struct Squadron {
    uint32_t value;  // the group bonus is ten times it
    int16_t blast_dx, blast_dy;
    uint32_t blast = EXPL_STATE_BREAK_UP_SPREAD;  // the explosion's state
};

// The ends every member shares. Caught: the vortex holds it (colour
// restored, value and bonus to the scoring player, then the pull-in;
// negative when the pull-in declines). Dies: destroyed (`destroyed`: its
// value to the killer) or cleared: explosion, count-down, bonus, item.
int Squadron_Caught(native_ctx_t* ctx, uint32_t obj, const Squadron& s);
void Squadron_Dies(native_ctx_t* ctx, uint32_t obj, const Squadron& s, bool destroyed);
// The gun of types 10 and 29 in its sub-states `aiming` and `aiming` + 1:
// aims while the script allows it, counts the fire delay down to a single
// aimed shot, then cools down for 30 frames. False for any other sub-state.
// The shot starts `shot_offset` pixels right of and below the member.
bool Squadron_GunWork(native_ctx_t* ctx, uint32_t obj, uint32_t rec, uint8_t aiming, int16_t shot_offset = 8);
// Collision registration, hit flash and drawing; negative when the draw declines.
int Squadron_Show(native_ctx_t* ctx, uint32_t obj);
// A leader's placement of its next member: at the leader's position, up to
// 32 pixels higher or 31 lower at random.
void Squadron_PlaceScattered(native_ctx_t* ctx, uint32_t leader, uint32_t member);

// Type 48.
int Obj_F28EA_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_F2964_Tick(native_ctx_t* ctx, uint32_t obj);  // member START
int Obj_F299C_Tick(native_ctx_t* ctx, uint32_t obj);  // member MAIN
// Type 10.
int Obj_F302E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F30B4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F30F6_Tick(native_ctx_t* ctx, uint32_t obj);
// Type 29.
int Obj_F34F6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F3582_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F35B4_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0F28EA;
extern const tq_native_group_t tq_rows_obj_0F302E;
extern const tq_native_group_t tq_rows_obj_0F34F6;

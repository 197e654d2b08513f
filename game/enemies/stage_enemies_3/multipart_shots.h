#pragma once
// The gun parts and shots of the multi-part enemies. Every shot knows the
// side that fired it: a shot of an enemy that has changed sides joins the
// player-shot list instead of the hazard list. The steps the shots share
// (side list, screen and alive tests, debris end) are here once; the vortex
// test is the shots' own (game/objects/obj_0D901A.h).
// Beside the gun shot's tick in the vortex, the guns, shots and beam pieces
// decline only where a frame they draw is too large for the sprite list or an
// animation list they step has no frame.
#include <cstdint>

#include "native/tq_native_rows.h"

// Fields of the shots that unpack the packed spawn argument.
enum : uint32_t {
    SHOT_SIDE = 34,      // u16 non-zero: fired by an enemy that changed sides
    SHOT_OFFSET_X = 80,  // s16 from the parent's top-left corner
    SHOT_OFFSET_Y = 82,
};

// Fields of the stage-table enemy's gun part and its shot.
enum : uint32_t {
    GUN_INDEX = 12,      // u32 0-6, its place in the row of guns
    GUN_SHOT_SIDE = 12,  // u32 of the shot: -1 when the body was dying at launch, else 0
};

// The shot joins the player-shot list when `side` is set, else the hazard list.
void Shot_SideList(native_ctx_t* ctx, uint32_t shot, uint16_t side);
// Within the screen bounds (signed compares); a shot outside is freed. True when kept.
bool Shot_KeepOnScreen(native_ctx_t* ctx, uint32_t shot);
// Stage enemies are not told to end and the hit points are above 0.
bool Shot_Alive(native_ctx_t* ctx, uint32_t shot);
// Hands the shot to the shared debris state, with the debris record's sound
// when `sound` is set.
void Shot_DebrisEnd(native_ctx_t* ctx, uint32_t shot, bool sound);

// The gun part: start, waiting in its slot, leap, back to waiting.
int Obj_1140BE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_114108_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11418E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_114212_Tick(native_ctx_t* ctx, uint32_t obj);
// The gun part's shot: start with its first frame, and tick; the tick
// declines while the vortex holds it.
int Obj_11423E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1143C8_Tick(native_ctx_t* ctx, uint32_t obj);

// Shots started with the packed argument, start and tick each: the
// short-lived shot, the heavy shot, the homing shot, the shot that bursts on
// terrain, and the ring's shot.
int Obj_113B74_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_113BC2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_114926_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_114984_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_114A10_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_114A76_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_115F36_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_115F96_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1177AC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_117826_Tick(native_ctx_t* ctx, uint32_t obj);
// The beam gun: start, charge, fire; and its beam pieces: start and tick.
int Obj_116030_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_116078_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1160C4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_116118_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1161C4_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_1140BE;

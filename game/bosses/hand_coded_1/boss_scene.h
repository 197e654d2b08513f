#pragma once
// Objects that act on a whole hand-coded boss rather than on one part: the
// vortex drag, which shakes the boss anchor while the bomb vortex is open and
// then lets the displacement decay; the playfield body, a boss body drawn as
// a tilemap on playfield 2 whose scroll follows the anchor; and the exit
// drift that carries a beaten boss off down and to the right.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_11AEBE_Tick(native_ctx_t* ctx, uint32_t obj);  // vortex drag start
int Obj_11AECE_Tick(native_ctx_t* ctx, uint32_t obj);  // vortex drag
// Playfield body: start, set-up, then every frame. The first two decline
// without the context's video RAM, whose line RAM and tilemap they write.
int Obj_11AFA6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AFE4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11B022_Tick(native_ctx_t* ctx, uint32_t obj);
// Exit drift, entered from the game program's own code after the heads' end
// states switch the main object to the interpreted BOSS_MAIN_STATE_DRIFT.
int Obj_11B35E_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_11AEBE;

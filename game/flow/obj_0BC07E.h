#pragma once
// Invisible objects of the cinematic sequences around the title: palette
// pulses, colour-by-colour fade-ins, colour-cycling bands, ramps of the
// playfield velocities, a layer-speed sequence with a tilemap, and the
// typewriter of the text layer. Object states, entered with the object record.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t CINEMATIC_STATE_CYCLE = 0x0BC2A0;
inline constexpr uint32_t CINEMATIC_STATE_PULSE = 0x0BC08C;
inline constexpr uint32_t CINEMATIC_STATE_SEQ_BACK = 0x0BD354;
inline constexpr uint32_t CINEMATIC_STATE_SEQ_HOLD = 0x0BD340;
inline constexpr uint32_t CINEMATIC_STATE_SEQ_WAIT = 0x0BD308;
inline constexpr uint32_t CINEMATIC_STATE_TYPE = 0x0BE262;

// Draws the run-coded tilemap at src into the playfield page holding dest
// after a read-only walk of it; -1 with nothing written when it holds a code
// word the draw does not know.
int Gfx_DrawTilemapGuarded(native_ctx_t* ctx, uint32_t src, uint32_t dest);

int Obj_BC07E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC08C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC152_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC16C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC1CE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC1E8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC24A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC2A0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC638_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD256_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD298_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD2C2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD308_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD340_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD354_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BE248_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BE262_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0BC07E;

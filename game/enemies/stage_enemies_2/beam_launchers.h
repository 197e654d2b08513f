#pragma once
// The turret pair of enemy type 124 (a body drawn by its gun, ending
// together), and the beam launchers mounted on a parent structure with their
// muzzle flashes, beams and the parent drawer.
#include <cstdint>

#include "native/tq_native_rows.h"

// Turret body, gun START and MAIN.
int Obj_E5372_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E54A0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E54EE_Tick(native_ctx_t* ctx, uint32_t obj);
// Launchers: two sideways, two vertical, START then MAIN.
int Obj_E6166_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E61AA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E68C2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E6906_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E735A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E739E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E7A7A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E7ABE_Tick(native_ctx_t* ctx, uint32_t obj);
// Their muzzle flashes, START then MAIN.
int Obj_E64DA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E6508_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E6C36_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E6C64_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E76CE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E76FC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E7DEE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E7E1C_Tick(native_ctx_t* ctx, uint32_t obj);
// Their beams, START then MAIN.
int Obj_E66B2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E66F8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E6E0E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E6E54_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E78A6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E78EC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E7FC6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E800C_Tick(native_ctx_t* ctx, uint32_t obj);
// The parent drawer, START and MAIN.
int Obj_E7024_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E7036_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_beam_launchers;

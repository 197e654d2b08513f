#pragma once
// Ground-fixed turrets that turn toward the nearer player and fire through
// per-direction firing lists (types 96 and 120), and the hidden target block.
#include <cstdint>

#include "game/core/obj_pool.h"
#include "native/tq_native_rows.h"

// What tells the ground turrets apart; the frame prologue is common to all.
struct Turret;
using Turret_WorkFn = int (*)(native_ctx_t* ctx, uint32_t obj, const Turret& t);
struct Turret_Offset {
    int16_t x, y;
};
struct Turret {
    uint32_t rec;  // mover_record with the aim window
    uint32_t catch_points;
    uint32_t catch_frame;
    Turret_Offset caught;
    uint32_t kill_points;
    Turret_Offset explosion;
    Turret_Offset muzzle;
    uint32_t list;       // firing list started on arming; 0 for turrets that choose theirs
    Turret_WorkFn work;  // sub-states from 1 on; negative declines
};
inline constexpr uint32_t TURRET_SUBSTATE = OBJ_TIMER;  // byte +6

// One frame: vortex catch, destruction, clear-all, scroll, off-screen end,
// arming, the family's work, registration, flash and draw. A turret with a
// list of its own declines above sub-state 1 before writing anything.
int Turret_Tick(native_ctx_t* ctx, uint32_t obj, const Turret& t);
// The ground scroll of +58/+62.
void Turret_Scroll(native_ctx_t* ctx, uint32_t obj);

int Obj_DC77A_Tick(native_ctx_t* ctx, uint32_t obj);  // hidden target block
int Obj_DC8BE_Tick(native_ctx_t* ctx, uint32_t obj);  // type 96 MAIN
int Obj_DCDF2_Tick(native_ctx_t* ctx, uint32_t obj);  // type 120 MAIN
// Three-way turrets.
int Obj_DD314_Tick(native_ctx_t* ctx, uint32_t obj);  // type 97 MAIN
int Obj_DD6FC_Tick(native_ctx_t* ctx, uint32_t obj);  // type 121 MAIN
// Projector turrets and their hazards.
int Obj_DDAE0_Tick(native_ctx_t* ctx, uint32_t obj);  // type 98 MAIN
int Obj_DE214_Tick(native_ctx_t* ctx, uint32_t obj);  // type 123 MAIN
int Obj_DE064_Tick(native_ctx_t* ctx, uint32_t obj);  // visible hazard START
int Obj_DE0B6_Tick(native_ctx_t* ctx, uint32_t obj);  // visible hazard MAIN
int Obj_DE140_Tick(native_ctx_t* ctx, uint32_t obj);  // invisible hazard START
int Obj_DE18C_Tick(native_ctx_t* ctx, uint32_t obj);  // invisible hazard MAIN
int Obj_DE794_Tick(native_ctx_t* ctx, uint32_t obj);  // type 123 visible hazard START
int Obj_DE7E0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DE86A_Tick(native_ctx_t* ctx, uint32_t obj);  // type 123 invisible hazard START
int Obj_DE8B0_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0DC8BE;
extern const tq_native_group_t tq_rows_obj_0DDAE0;
extern const tq_native_group_t tq_rows_obj_0DD314;

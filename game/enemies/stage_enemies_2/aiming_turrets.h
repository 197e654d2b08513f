#pragma once
// Stationary turrets that wait until they are on screen, aim at the nearer
// player within a distance and angle window and fire: a fan of five shots
// (types 145 and 146), a script-steered missile (type 150), or bombs over
// and over (types 151 and 152).
#include <cstdint>

#include "native/vq_native.h"

// Five-way turrets and their fan shot (START and MAIN).
int Obj_FE0AA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_FE724_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_FE53C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_FE5BA_Tick(native_ctx_t* ctx, uint32_t obj);
// Missile turret and its missile (START and MAIN).
int Obj_FEF76_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_FF1DA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_FF232_Tick(native_ctx_t* ctx, uint32_t obj);
// Bomb turrets.
int Obj_FF66C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_FF990_Tick(native_ctx_t* ctx, uint32_t obj);

// Sub-states (+6) of the five-way and missile turrets (no wreck for the
// missile turret), and of the bomb turrets.
enum : uint8_t { TURRET_WAITING = 0, TURRET_AIMING = 1, TURRET_FIRING = 2, TURRET_WRECK = 3 };
enum : uint8_t { BOMBER_WAITING = 1, BOMBER_AIMING = 2, BOMBER_FIRING = 3 };

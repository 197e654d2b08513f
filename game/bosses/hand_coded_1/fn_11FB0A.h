#pragma once
// The posing boss's gun, weapon body and weak point. The gun takes its frame
// and box from the pose and fires homing missiles in a rank-timed volley;
// the weapon body shows the pose or its attack animation, throws pods,
// rocks, grenades, drones and charge particles and pulls the players toward
// itself; the invisible weak point can be hit only while the body shows an
// attack or fixed pose and passes the damage to the boss's hit points.
// Register form, the object in A0.
#include "native/tq_native_rows.h"

// What the weapon body throws, and the gun's missile arguments.
inline constexpr uint32_t POSING_HOMING_POD = 0x11B78C;
inline constexpr uint32_t POSING_GRENADE = 0x120BD6;
inline constexpr uint32_t POSING_CHARGE_PARTICLE = 0x120CC8;
inline constexpr uint32_t POSING_DRONE = 0x120DF6;
inline constexpr uint32_t POSING_ROM_MISSILE_ARGS = 0x11FB98;  // eight longs, taken in turn

int Fn_11FB0A(native_ctx_t* ctx, native_regs_t* regs);  // gun
// Weapon body; declines when more than two players are listed in play
// while it pulls them.
int Fn_11FBEC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11FEDE(native_ctx_t* ctx, native_regs_t* regs);  // weak point

extern const tq_native_group_t tq_rows_fn_11FB0A;

#pragma once
// Formation members that fly a movement script and fire single aimed shots
// while it lets them: they arm when they come on screen, aim at the nearer
// player, fire after a chance-given delay and pause 30 frames before aiming
// again. Their leaders wait in the one-line states of the wave formations.
// The 0x0EEBB0 members also make their whole group charge through the leader.
#include <cstdint>

#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "native/tq_native_rows.h"

// The fields the fire cycle keeps in the member; it reads the heading the
// movement script writes (MOVE_HEADING).
enum : uint32_t {
    SHOOTER_FIRE_STATE = OBJ_TIMER,  // byte +6: 0 dormant, 1 aiming, 2 pausing after a shot, 3 charge wait
};
enum : uint8_t { SHOOTER_DORMANT = 0, SHOOTER_AIMING = 1, SHOOTER_PAUSING = 2, SHOOTER_CHARGE_WAIT = 3 };

// A START: mover fields, item colour, script, the animation prepared (the
// direction set's key cleared when `behaviour` is 0, else that table
// started), a preferred homing target that still takes no damage, MAIN.
void Shooter_Start(native_ctx_t* ctx, uint32_t obj, uint32_t mover, uint32_t script, uint32_t behaviour, uint32_t main);
// Fire states 0 to 2: the dormant member starts its animation (the direction
// animation of `dir_set` for its heading, or the behaviour table) once armed;
// then aim, fire `shot_offset` pixels right of and below it, pause. False
// for any other state.
bool Shooter_FireCycle(native_ctx_t* ctx, uint32_t obj, uint32_t mover, uint32_t dir_set, uint32_t behaviour,
                       int16_t shot_offset);
// The direction animation for the heading and its step, collision
// registration unless dormant, the hit flash and the draw. Negative when the
// draw declines.
int Shooter_Show(native_ctx_t* ctx, uint32_t obj, uint32_t dir_set);

int Obj_EB2BC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EBA0E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EB2EA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_ED77A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_ED7AC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EDC0A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EDC38_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EE076_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EE0A4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EE43A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EE468_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EE7AA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EE7D8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EEB82_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EEBB0_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0EB2BC;
extern const tq_native_group_t tq_rows_obj_0ED77A;
extern const tq_native_group_t tq_rows_obj_0EDC0A;
extern const tq_native_group_t tq_rows_obj_0EEB82;

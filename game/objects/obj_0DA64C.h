#pragma once
// Charged shots and turning bombs: projectiles that first grow on their
// launcher. The charged shot widens at its muzzle and is released at 180
// degrees; the turning bomb grows taller, is released up or down, and turns
// in 15 frames toward a player it comes level with, drawn during the turn as
// two crossing sprites.
#include <cstdint>

#include "game/core/obj_pool.h"
#include "native/tq_native_rows.h"

enum : uint32_t {
    LAUNCH_PHASE = OBJ_TIMER,    // byte +6
    LAUNCH_SPAWN_DX = 16,  // u16 the spawner's muzzle offsets, read by the starts
    LAUNCH_SPAWN_DY = 54,
    LAUNCH_VEL_X = 80,   // s32 16.16 per frame
    LAUNCH_VEL_Y = 84,
    LAUNCH_MUZZLE_X = 88,  // u16 from the parent's pixel position
    LAUNCH_MUZZLE_Y = 96,
};

inline constexpr uint32_t CHARGED_STATE_START = 0x0DA64C;       // released at speed 8
inline constexpr uint32_t CHARGED_STATE_START_FAST = 0x0DB26C;  // released at speed 16
inline constexpr uint32_t CHARGED_RECORD = 0x0DA818, CHARGED_FRAME = 0x0DA824;
inline constexpr uint32_t BOMB_RECORD = 0x0DAC3E, BOMB_FRAME = 0x0DAC4A;
inline constexpr uint32_t TURN_FRAME_SHRINKING = 0x05A588;
inline constexpr uint32_t TURN_FRAME_GROWING = 0x05A5C8;

int Obj_DA64C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DA6C0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DB26C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DB2E0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DA82E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DA8B4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DAC54_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DACDC_Tick(native_ctx_t* ctx, uint32_t obj);
// The register form of the 270-degree bomb, bomb in A0; leaves D0, D1 and A1
// as its 68k routine does.
int Fn_0DB896(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_obj_0DA64C;

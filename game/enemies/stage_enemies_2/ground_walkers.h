#pragma once
// The ground walkers: four entry states that pick a variant and share one
// START, and two MAIN states that run the same walking, aiming and jumping
// machine with their own behaviour records and ways of firing.
#include <cstdint>

#include "native/vq_native.h"

// Fields of the walker's work block (+12), laid over the sub-records the
// mover initialisation filled.
enum : uint32_t {
    WALKER_IDLE_TIMER = 0,         // u16
    WALKER_AIM_TIMER = 4,          // u16
    WALKER_FIRE_TIMER = 8,         // u16
    WALKER_NEXT_SUB_STATE = 12,    // u16
    WALKER_CHANCE_INDEX = 16,      // u16
    WALKER_FACING = 20,            // u16
    WALKER_WALK_TARGET_X = 24,     // s16
    WALKER_WALL_HEIGHT = 28,       // u16
    WALKER_LAST_PART_RECORD = 32,  // u32
    WALKER_SAVED_LONG = 36,        // u32
    WALKER_SAVED_FLIP = 40,        // u8
};

// The facing word.
enum : uint16_t { WALKER_FACES_LEFT = 0, WALKER_FACES_RIGHT = 1, WALKER_WALKS_LEFT = 2, WALKER_WALKS_RIGHT = 3 };

int Obj_FB526_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_FCBC4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_FCBCE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_FCBD8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_FB584_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_FCC4C_Tick(native_ctx_t* ctx, uint32_t obj);

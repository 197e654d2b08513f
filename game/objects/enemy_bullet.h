#pragma once
// The small routines beside the enemy shots: the standard enemy bullet's
// flight, the fire routine stage enemies call to loose an aimed shot with its
// fire permission, the aim at the targeted player, a tilt step, a wave
// spawner on a rank-scaled period, a part animation switch, a shrinking exit
// and a free state.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_rows.h"

// Enemy bullet fields beyond the shared ones.
enum : uint32_t {
    BULLET_TEST_DX = 12,  // s16 terrain test point from the pixel position
    BULLET_TEST_DY = 14,
    BULLET_BLINK = 33,    // u8 frames to the next blink
    BULLET_VEL_X = 80,    // s32 16.16 per frame
    BULLET_VEL_Y = 84,
    TILT_DRIVE = 88,      // s32, the tilt step's drive value
};

inline constexpr uint32_t ROM_FIRE_WINDOW = 0x0CC288;  // s16 x min, x max, y min, y max
inline constexpr uint32_t ROM_TILT_FRAMES = 0x0D5964;     // u32 frame record per tilt 0..3

inline constexpr uint32_t OBJ_STATE_WAVE_MEMBER = 0x11BCB2;
inline constexpr uint32_t OBJ_STATE_SHRINK_EXIT = 0x17C700;

// The byte angle from the object's pixel position plus (dx, dy) to the hit-box
// centre of the targeted player, whose record goes to *out; 128 and
// 0xFFFFFFFF without a target.
uint32_t Aim_0CC33A(native_ctx_t* ctx, uint32_t obj, int16_t dx, int16_t dy, uint32_t* out);
// The game frame against a period of (a x (384 - rank word)) >> 8 frames (1
// when that is 0): remainder in the low word, quotient in the high word.
uint32_t Rand_0CC2BC(native_ctx_t* ctx, uint16_t a);

// Fire permission: 1 when a player in play is within 80 pixels on both axes
// (box centres), and 1 when the object's box centre lies outside the window
// enemies fire from.
uint32_t Enemy_0CC1E0(native_ctx_t* ctx, uint32_t obj);
uint32_t Enemy_0CC24A(native_ctx_t* ctx, uint32_t obj);
// 1 when the rank fire word is at least (a + b) >> 1, signed.
uint32_t Enemy_0CC306(native_ctx_t* ctx, int16_t a, int16_t b);

// 0, or -1 while the vortex holds the bullet on screen (or a draw declines).
int Obj_EnemyBullet_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_0D5E56_AI(native_ctx_t* ctx, uint32_t obj);
void Obj_0D5B70_Step(native_ctx_t* ctx, uint32_t obj);
// What the 68k routine leaves in D0: the last spawn's result, or the
// period test's long when nothing spawned.
uint32_t Obj_11BC6E_SpawnWave(native_ctx_t* ctx, uint32_t obj);
// 0, or the animation start's result; negative when that start declines.
int Obj_18BF46_Step(native_ctx_t* ctx, uint32_t obj);
// 1 drawn and re-armed, 0 freed, -1 declined.
int Obj_17C700_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D609A_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_enemy_bullet;

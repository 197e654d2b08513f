#pragma once
// Configurable projectiles: a 16-byte ROM record per kind gives the score,
// launch offset, hit box, animation, behaviour flags and death effect; one
// flight state serves them all. Also the shared death effect (a sound and a
// one-shot animation that drifts on along the flight line).
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/objects/objects_rom.h"
#include "native/tq_native_rows.h"
#include "native/vq_native.h"

// Fields of the projectile beyond the shared ones.
enum : uint32_t {
    PROJ_LAUNCH_STEP = 58,             // u32 charge-up: the launch step's 68k address
    PROJ_PAIR_HALF = 34,               // u16 side pair: half the distance between the sprites
    PROJ_SCORE = OBJ_BEHAVIOUR_TIMER,  // u16
    PROJ_OFFSET_X = 80,                // s16 launch offset
    PROJ_OFFSET_Y = 82,
    PROJ_DEATH_INDEX = 84,             // s16
    PROJ_ANIM_MODE = 86,               // u16 0-5
    PROJ_ANIM_SOURCE = 88,             // u32 list, frame or frame table
    PROJ_BEHAVIOUR = 92,               // u8
    DEATH_LIST = 12,                   // u32 after the death effect starts: its animation list
};

inline constexpr uint32_t PROJ_STATE_FLIGHT = 0x0CD256;
inline constexpr uint32_t PROJ_STATE_PAIR = 0x0CCFD4;
inline constexpr uint32_t PROJ_STATE_GLOW = 0x0CCCA2;
inline constexpr uint32_t PROJ_STATE_DEATH = 0x0CD412;
// The record starts: each loads its kind's record and speed and hands over to
// the flight. The charge starts grow the shot on its launcher first.
inline constexpr uint32_t PROJ_STATE_SLOW = 0x0CCD04;    // speed 4 + the rank factor
inline constexpr uint32_t PROJ_STATE_FAST = 0x0CCD5C;    // speed 10 + the rank factor
inline constexpr uint32_t PROJ_STATE_MEDIUM = 0x0CCDB6;  // speed 6 + the rank factor
inline constexpr uint32_t PROJ_STATE_RANKED = 0x0CCE6E;  // speed by the rank alone
inline constexpr uint32_t PROJ_STATE_PAIRED = 0x0CCF72;  // by the rank; a positive parameter byte +3 makes it a pair that far apart
inline constexpr uint32_t PROJ_STATE_CHARGE = 0x0CD124;
inline constexpr uint32_t PROJ_STATE_CHARGE_SOUNDING = 0x0CD1AE;
inline constexpr uint32_t PROJ_STATE_CHARGE_LONG = 0x0CCE0E;  // register form, 12 frames on the launcher
inline constexpr uint32_t ROM_DEATH_EFFECTS = 0x0CD444;  // u32 per index

// The rank factor of projectile speeds: rank x 8 + 3072 as a signed word.
int16_t Proj_RankFactor(native_ctx_t* ctx);
// Loads a projectile record and places the object at its parent plus the offsets.
void Obj_LoadProjRecord(native_ctx_t* ctx, uint32_t obj, uint32_t record);
// Places the object at its parent plus the offsets base + the parameter's
// s8 bytes +12 and +13, heading the parameter's byte +14, with attack 1.0.
void Proj_PlaceAtParent(native_ctx_t* ctx, uint32_t obj, int16_t base_x, int16_t base_y);
// Plays the effect's sound and hands the object to the death-effect state.
void Obj_StartDeathEffect(native_ctx_t* ctx, uint32_t obj, int16_t index);

int Obj_CCCA2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CCD04_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CCD5C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CCDB6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CCE6E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CCF72_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CCFD4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CD124_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CD1AE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CD256_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CD412_Tick(native_ctx_t* ctx, uint32_t obj);
// Register forms: A0 = the object.
int Fn_0CCE0E(native_ctx_t* ctx, native_regs_t* regs);
// A1 = a table of 16 frames; sets the frame and flip of the direction.
int Fn_0CD3B2(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_obj_0CCCA2;

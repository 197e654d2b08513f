#pragma once
// Four shared enemy projectiles of the bosses and large enemies: the
// horizontal beam that charges at its emitter and then reaches to the left
// edge of the screen, the slowing ram projectile that cannot be damaged, the
// bending shot that turns up or down when it lines up with the targeted
// player, and the directional spark.
#include <cstdint>

#include "game/core/sounds.h"
#include "native/tq_native_rows.h"

// Fields beyond the shared ones.
enum : uint32_t {
    BEAM_OFFSET_X = 80,   // s16 from the emitter's pixel position
    BEAM_OFFSET_Y = 82,
    RAM_DRIFT = 34,       // u16 8.8 speed that runs down to 0
    BEND_OLD_DIR = 34,    // u16 the direction before the bend
    BEND_GROW = 58,       // u16 the bend's two counters
    BEND_SHRINK = 62,
    SPARK_LIST = 88,      // u32 the spark's animation list
};

inline constexpr uint32_t BEAM_STATE_START = 0x0CD504;
inline constexpr uint32_t BEAM_STATE_CHARGE = 0x0CD556;
inline constexpr uint32_t BEAM_STATE_CHARGE2 = 0x0CD5EA;
inline constexpr uint32_t BEAM_STATE_BEAM = 0x0CD646;
inline constexpr uint32_t BEAM_LIST_CHARGE = 0x0CD70C;
inline constexpr uint32_t BEAM_LIST_CHARGE2 = 0x0CD720;
inline constexpr uint32_t BEAM_LIST_BEAM = 0x0CD72E;
// More beam pieces than this come only from an emitter far off to the right.
inline constexpr uint32_t BEAM_MAX_PIECES = 64;

inline constexpr uint32_t RAM_STATE_START = 0x0CD74E;
inline constexpr uint32_t RAM_STATE_FLY = 0x0CD7B8;
inline constexpr uint32_t RAM_LIST = 0x0CD894;

inline constexpr uint32_t BEND_STATE_START = 0x0CD956;
inline constexpr uint32_t BEND_STATE_LEG1 = 0x0CD9F6;
inline constexpr uint32_t BEND_STATE_BEND = 0x0CDAC8;
inline constexpr uint32_t BEND_STATE_LEG2 = 0x0CDC1E;
inline constexpr uint32_t FRAME_PIECE_VERTICAL = 0x05A588;
inline constexpr uint32_t FRAME_PIECE_HORIZONTAL = 0x05A5C8;

inline constexpr uint32_t SPARK_STATE_START = 0x0CDCA0;
inline constexpr uint32_t SPARK_STATE = 0x0CDD12;
inline constexpr uint32_t SPARK_LISTS = 0x0CDD22;  // u32 by direction eighth

int Obj_CD504_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CD556_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CD5EA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CD646_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CD74E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CD7B8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CD956_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CD9F6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CDAC8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CDC1E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CDCA0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CDD12_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0CD504;

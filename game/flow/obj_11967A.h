#pragma once
// Fly-by scene objects: a scene that launches sprites of four kinds from the
// right edge on a timed ROM script and a large craft that crosses once the
// stage enemies are told to end and bursts into tumbling pieces; and a
// flyer that waits for a timeline position, drifts in from the left and
// leaves to the right.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t FLYBY_ROM_FLYER_DRIFT_LIST = 0x119D6E;
inline constexpr uint32_t FLYBY_ROM_FLYER_OUT_LIST = 0x119D94;
inline constexpr uint32_t FLYBY_ROM_KIND_RECORDS = 0x11980E;  // u32 per kind: {s16 speed, s8 y, u8 colour, u32 frame}
inline constexpr uint32_t FLYBY_ROM_PIECE_VARIANTS = 0x119C1A;  // 8 bytes each: {u16 speed, u16 first offset, u32 list}
inline constexpr uint32_t FLYBY_ROM_SCENE_SCRIPT = 0x11983E;
inline constexpr uint32_t FLYBY_STATE_CRAFT = 0x119974;
inline constexpr uint32_t FLYBY_STATE_CRAFT_CROSS = 0x1199CC;
inline constexpr uint32_t FLYBY_STATE_CRAFT_ENTER = 0x1199A8;
inline constexpr uint32_t FLYBY_STATE_CRAFT_LEAVE = 0x119ACA;
inline constexpr uint32_t FLYBY_STATE_CRAFT_WAIT = 0x119990;
inline constexpr uint32_t FLYBY_STATE_FLYER_DRIFT = 0x119D06;
inline constexpr uint32_t FLYBY_STATE_FLYER_OUT = 0x119D36;
inline constexpr uint32_t FLYBY_STATE_FLYER_WAIT = 0x119CBA;
inline constexpr uint32_t FLYBY_STATE_PIECE = 0x119B40;
inline constexpr uint32_t FLYBY_STATE_PIECE_FLY = 0x119BBE;
inline constexpr uint32_t FLYBY_STATE_SCENE = 0x119714;

// Object states: 0, or -1 when a script walk, an animation walk or a draw declines.
int Obj_11967A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119714_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119974_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119990_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1199A8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1199CC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119ACA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119B40_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119BBE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119CAC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119CBA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119D06_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119D36_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_11967A;

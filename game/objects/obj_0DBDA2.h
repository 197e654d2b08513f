#pragma once
// Impact and burst sprites: short fixed animations left where an enemy bullet
// vanished or a small projectile was shot down. Three follow on with the
// parent's position and velocity; one stays where its spawner put it.
#include <cstdint>

#include "native/tq_native_rows.h"

// The starts: three follow on with the parent's position and velocity, the
// last stays where its spawner put it.
inline constexpr uint32_t IMPACT_SMALL = 0x0DBDA2;
inline constexpr uint32_t IMPACT_SCROLLED = 0x0DBE98;
inline constexpr uint32_t IMPACT_TARGET = 0x0DBF16;  // a burst with SOUND_DESTROYED
inline constexpr uint32_t IMPACT_BURST_PLACED = 0x0DC008;
inline constexpr uint32_t IMPACT_TABLE_SMALL = 0x0DBE14;
inline constexpr uint32_t IMPACT_TABLE_BURST = 0x0DBF9C;

int Obj_DBDA2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DBDE8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DBE98_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DBEE6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DBF16_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DBF70_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC008_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC03A_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0DBDA2;

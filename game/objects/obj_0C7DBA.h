#pragma once
// The ship transition sequence: the controls go off, the transition counter
// rises to 15 (the ships switch to fixed frames), overlays are laid over both
// ships, particles stream out of them with growing density, their palettes
// blend toward a second colour set and back while a colour ring cycles, and
// then the counter falls back to 0 and the controls come back.
#include <cstdint>

#include "game/objects/objects_ram.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t RAM_SHIP_BLEND = 0x41B3F6;    // 31 colour longs per player
inline constexpr uint32_t SHIP_BLEND_COLOURS = 31;
// The controller's states, then the overlays', the particles' and the blend's.
inline constexpr uint32_t TRANSITION_STATE_CTRL_WAIT = 0x0C7DCA;
inline constexpr uint32_t TRANSITION_STATE_CTRL_RAISE = 0x0C7DDE;
inline constexpr uint32_t TRANSITION_STATE_CTRL_SPAWN = 0x0C7E10;
inline constexpr uint32_t TRANSITION_STATE_CTRL_STREAM = 0x0C7E5E;
inline constexpr uint32_t TRANSITION_STATE_CTRL_HOLD = 0x0C7EE6;
inline constexpr uint32_t TRANSITION_STATE_CTRL_LOWER = 0x0C7EF4;
inline constexpr uint32_t TRANSITION_STATE_OVERLAY = 0x0C7F14;
inline constexpr uint32_t TRANSITION_STATE_OVERLAY_TICK = 0x0C7F3E;
inline constexpr uint32_t TRANSITION_STATE_PARTICLE = 0x0C80DC;
inline constexpr uint32_t TRANSITION_STATE_PARTICLE_TICK = 0x0C8168;
inline constexpr uint32_t TRANSITION_STATE_BLEND = 0x0C8208;
inline constexpr uint32_t TRANSITION_STATE_BLEND_WAIT = 0x0C8218;
inline constexpr uint32_t TRANSITION_STATE_BLEND_RUN = 0x0C823E;
inline constexpr uint32_t TRANSITION_ROM_OVERLAY_SCRIPT_A = 0x0C7FC2;
inline constexpr uint32_t TRANSITION_ROM_OVERLAY_SCRIPT_B = 0x0C7FEE;

// Object states: 0, or -1 when an animation walk or a draw declines.
int Obj_C7DBA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C7DCA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C7DDE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C7E10_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C7E5E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C7EE6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C7EF4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C7F14_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C7F3E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C80DC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C8168_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C8208_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C8218_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C823E_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0C7DBA;

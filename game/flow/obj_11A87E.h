#pragma once
// Presentation objects of the title and between-zone screens: the title glint
// that sweeps across a fixed sprite every cycle, the screen rush that takes
// the ships' steering away and rushes the sprite layer sideways, and a burst
// of puffs emitted near a source object.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t TITLE_FX_GLINT_FIXED_FRAME = 0x062DA0;
inline constexpr uint32_t TITLE_FX_GLINT_RAMP_TO = 0x01F100;
inline constexpr uint32_t TITLE_FX_ROM_GLINT_LIST = 0x11A93C;
inline constexpr uint32_t TITLE_FX_STATE_GLINT = 0x11A8A8;
inline constexpr uint32_t TITLE_FX_STATE_RUSH = 0x11AB3E;
inline constexpr uint32_t TITLE_FX_STATE_RUSH_2 = 0x11AAB8;
inline constexpr uint32_t TITLE_FX_STATE_RUSH_3 = 0x11AAD4;
inline constexpr uint32_t TITLE_FX_STATE_RUSH_4 = 0x11AAF0;
inline constexpr uint32_t TITLE_FX_STATE_RUSH_END = 0x11AB96;

// Object states: 0, or -1 when an animation walk or a draw declines.
int Obj_11A87E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11A8A8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AA5E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AAB8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AAD4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AAF0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AB3E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AB96_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AD46_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_11A87E;

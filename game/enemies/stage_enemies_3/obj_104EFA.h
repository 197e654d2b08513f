#pragma once
// The riding pod: it hangs below its carrier and fires down on marked frames
// of its animation, drops off to fly its own script when the carrier says so,
// and draws the carrier, itself, its muzzle flash and a spinning part. It
// declines in an unknown state or on a script operation it does not know,
// and otherwise only where a frame it draws is too large for the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t RIDING_POD_STATE_MAIN = 0x104F26;

int Obj_104EFA_Tick(native_ctx_t* ctx, uint32_t obj);  // start
int Obj_104F26_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_104EFA;

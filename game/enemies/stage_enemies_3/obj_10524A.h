#pragma once
// The hit-box relay: an invisible piece that gives its parent a second hit
// box. It sits on the parent every frame, takes hits for it, hands its flash
// colour to the parent's +34 and, when its own hit points run out, kills the
// parent with the hitter's marks and refills itself.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_10524A_Tick(native_ctx_t* ctx, uint32_t obj);  // start
int Obj_105268_Tick(native_ctx_t* ctx, uint32_t obj);  // tick

extern const tq_native_group_t tq_rows_obj_10524A;

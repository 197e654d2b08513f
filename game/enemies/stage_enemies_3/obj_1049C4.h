#pragma once
// The two-phase gunship: shot down once, it bursts, takes a second script
// and fresh hit points and starts its volleys; shot down again, it is gone.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_1049C4_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_1049C4;

#pragma once
// Body scripts of the scripted bosses: list scripts of 10-byte entries whose
// operations move a boss body by its own velocities. The walk carries out
// the body operations itself and hands any other operation, with the rest of
// the frame's walk, to the list-script engine.
#include <cstdint>

#include "native/vq_native.h"

// Body operations (68k routines named by the script entries).
enum : uint32_t {
    BODY_OP_VELOCITY_LAND = 0x185176,  // as SCRIPT_OP_VELOCITY, ending the entry with a crash once below y 174
};

// One frame of the body script at +68. 0, or -1 when the engine declines the
// operations handed to it or the walk runs into a loop without frames; no
// sound goes out before the walk is known to complete.
int script10_step(native_ctx_t* ctx, uint32_t obj);

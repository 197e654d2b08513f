#pragma once
// The list-script step of the script-driven enemies and bosses (68k
// 0x178982): the walk of the list-script engine with 10-byte entries, each
// object file's copy knowing only a few operations and declining on any
// other. The copies differ only in their operation sets.
#include <cstdint>

#include "native/vq_native.h"

enum class ScriptStepOps : uint8_t {
    speed_steer,  // 0x178B20 speed, 0x178E4A steer toward the target
    place_turn,   // 0x178AC6 place, 0x178B0E speed and heading, 0x178C06 turn and move
};

// One frame of the script at +68. 0, or -1 on an operation outside the set
// (or a negative operation met directly) and on a frame's walk of 256
// entries; the writes of a declined step are the caller's to have undone.
int Obj_178982(native_ctx_t* ctx, uint32_t obj, ScriptStepOps ops);

// The same walk from the values of +68 and +72, writing nothing: -1 as soon
// as an entry that would run this frame has an operation outside the set,
// else 0. Lets a state decline before the first write of its frame.
int Obj_178982_Check(native_ctx_t* ctx, uint32_t script, int16_t timer, ScriptStepOps ops);

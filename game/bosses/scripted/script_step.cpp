#include "game/bosses/scripted/script_step.h"

#include "game/core/obj_script10.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t ENTRY = 10, E_FRAMES = 4;
constexpr uint32_t WALK_CAP = 256;  // the engine's own cap on one frame's walk

bool knows(ScriptStepOps ops, uint32_t op) {
    switch (ops) {
    case ScriptStepOps::speed_steer: return op == 0x178B20 || op == 0x178E4A;
    case ScriptStepOps::place_turn: return op == 0x178AC6 || op == 0x178B0E || op == 0x178C06;
    }
    return false;
}

template <ScriptStepOps Ops>
bool step(native_ctx_t* c, uint32_t obj, uint32_t op, ScriptSounds* sounds) {
    return knows(Ops, op) && Obj_Script10_RunStep(c, obj, op, sounds);
}

}  // namespace

int Obj_178982(native_ctx_t* c, uint32_t obj, ScriptStepOps ops) {
    // None of these operations sends a sound.
    ScriptSounds none;
    const ScriptStepFn fn =
        ops == ScriptStepOps::speed_steer ? step<ScriptStepOps::speed_steer> : step<ScriptStepOps::place_turn>;
    return script_walk_with(c, obj, ENTRY, &none, fn) == 0 ? 0 : -1;
}

int Obj_178982_Check(native_ctx_t* c, uint32_t script, int16_t timer, ScriptStepOps ops) {
    // None of the operations changes the entry's frames, so the walk only
    // goes on past entries that have none; an end entry ends the frame.
    for (uint32_t n = 0; n < WALK_CAP; n++) {
        const uint32_t op = rd32(c, script);
        if (op == 0) return 0;
        if (!knows(ops, op)) return -1;
        if (timer != 0) return 0;
        script += ENTRY;
        timer = int16_t(rd16(c, script + E_FRAMES));
    }
    return -1;
}

/*
 * Walks a boss body's list script for one frame: body_step carries out position, speed and
 * velocity operations on the object, and an operation it refuses sends the walk on to the
 * list-script engine. Both walks queue into one ScriptSounds, which is played only after they have
 * succeeded.
 */
#include "game/bosses/scripted/body_script.h"

#include "game/core/obj_common.h"
#include "game/core/obj_script10.h"
#include "game/core/sounds.h"
#include "native/vqmem_shim.h"

namespace {

constexpr int16_t GROUND_Y = 174;

uint16_t operand(native_ctx_t* c, uint32_t obj, uint32_t at) { return rd16(c, rd32(c, obj + OBJ_SCRIPT) + at); }

bool body_step(native_ctx_t* c, uint32_t obj, uint32_t op, ScriptSounds* sounds) {
    switch (op) {
    // The operand becomes the high word, the whole pixels, and the shift clears the fraction.
    case SCRIPT_OP_SET_Y: wr32(c, obj + OBJ_WORLD_Y, uint32_t(operand(c, obj, E_O2)) << 16); return true;
    case SCRIPT_OP_SET_POS:
        wr32(c, obj + OBJ_WORLD_X, uint32_t(operand(c, obj, E_O1)) << 16);
        wr32(c, obj + OBJ_WORLD_Y, uint32_t(operand(c, obj, E_O2)) << 16);
        return true;
    case SCRIPT_OP_SET_SPEED_ANGLE:
        wr16(c, obj + OBJ_SPEED, operand(c, obj, E_O1));
        wr16(c, obj + OBJ_ANGLE, operand(c, obj, E_O2));
        return true;
    case SCRIPT_OP_SET_VELOCITIES:
        wr16(c, obj + OBJ_SPEED, operand(c, obj, E_O1));
        wr16(c, obj + OBJ_VELOCITY2, operand(c, obj, E_O2));
        return true;
    case SCRIPT_OP_VELOCITY: Obj_Script10_Velocity(c, obj); return true;
    case BODY_OP_VELOCITY_LAND:
        Obj_Script10_Velocity(c, obj);
        // Only the signed whole-pixel word is compared, so y 174 is still in the air and 175
        // lands. Zeroing the timer ends the entry; the position keeps its overshoot.
        if (s16at(c, obj + OBJ_WORLD_Y) > GROUND_Y) {
            wr16(c, obj + OBJ_SCRIPT_TIMER, 0);
            sounds->cmds.push_back({SOUND_LANDING, false});
            sounds->cmds.push_back({SOUND_RUMBLE, false});
        }
        return true;
    default: return false;
    }
}

}  // namespace

int script10_step(native_ctx_t* c, uint32_t obj) {
    ScriptSounds sounds;
    int r = script_walk_with(c, obj, 10, &sounds, body_step);
    if (r == 1) r = script_walk_quiet(c, obj, 10, &sounds);
    if (r < 0) return -1;
    script_play_sounds(c, sounds);
    return 0;
}

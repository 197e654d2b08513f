/*
 * Runs one frame of a list script for an object: the walker takes the entry at OBJ_SCRIPT, passes
 * its op to a step function, then counts OBJ_SCRIPT_TIMER down or enters the next entry. Steps
 * talk to the walker through the object record, and one that zeroes the timer lets the following
 * entry run in the same frame. Movement steps change speed or angle first and position afterwards,
 * so a frame moves with its new values. Sound steps only queue commands, which script_walk plays
 * after the walk has succeeded.
 */
#include "game/core/obj_script10.h"

#include <cstdlib>
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "native/vqmem_shim.h"

namespace {

using Sounds = ScriptSounds;

uint16_t operand(native_ctx_t* c, uint32_t obj, uint32_t at) { return rd16(c, rd32(c, obj + OBJ_SCRIPT) + at); }

// World positions are 16.16 longs, as SET_POS shows by storing its operand shifted left by 16;
// this reads the whole-pixel word and drops the fraction.
int16_t world_x(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + OBJ_WORLD_X); }
int16_t world_y(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + OBJ_WORLD_Y); }

// Called from inside a step. The walker rereads the timer after the step, finds 0 and goes on to
// the next entry within the same frame.
void end_step(native_ctx_t* c, uint32_t obj) { wr16(c, obj + OBJ_SCRIPT_TIMER, 0); }

// Motion along the byte angle in the high byte of `angle` at (speed + 32) / 64.
void move_along(native_ctx_t* c, uint32_t obj) {
    // Adding 32 rounds to the nearest multiple of 64: speed 100 gives 132 >> 6 = 2, and speed 31
    // gives 0, so the object stands still.
    const int32_t v = int16_t(rd16(c, obj + OBJ_SPEED) + 32) >> 6;
    const uint32_t a = rd8(c, obj + OBJ_ANGLE);
    const int32_t cs = s16at(c, ROM_COSINE + 2 * a), sn = s16at(c, ROM_SINE + 2 * a);
    wr32(c, obj + OBJ_WORLD_X, rd32(c, obj + OBJ_WORLD_X) + uint32_t(v * cs));
    wr32(c, obj + OBJ_WORLD_Y, rd32(c, obj + OBJ_WORLD_Y) + uint32_t(v * sn));
}

// The sum wraps at 16 bits, so an operand of 0xFFF0 slows the object by 16.
void add_speed(native_ctx_t* c, uint32_t obj, uint16_t v) {
    wr16(c, obj + OBJ_SPEED, uint16_t(rd16(c, obj + OBJ_SPEED) + v));
}

// The heading toward (dx, dy), masked and biased by the two bytes of o2.
void turn_toward(native_ctx_t* c, uint32_t obj, int16_t dx, int16_t dy) {
    const uint32_t d = Obj_Atan2(c, dx, dy);
    add_speed(c, obj, operand(c, obj, E_O1));
    const uint16_t o2 = operand(c, obj, E_O2);
    // The low byte of o2 masks the heading and the high byte is added: d = 0x37 with o2 = 0x08F0
    // gives 0x30 + 0x08 = 0x38. Only the high byte of the angle word changes.
    wr8(c, obj + OBJ_ANGLE, uint8_t((d & o2 & 0xFF) + (o2 >> 8)));
    move_along(c, obj);
}

void set_speed_ranked(native_ctx_t* c, uint32_t obj) {
    const int16_t speed = s16(operand(c, obj, E_O1));
    const uint8_t bonus = rd8(c, ROM_RANK_SPEED_BONUS + ((rd16(c, RAM_RANK_WORD) >> 4) & 15));
    // The division comes first, so the bonus counts whole hundreds: speed 250 with bonus 3 becomes
    // 250 + 2 * 3 = 256, and a speed below 100 gains nothing.
    wr16(c, obj + OBJ_SPEED, uint16_t(speed + (speed / 100) * bonus));
}

void set_target_point(native_ctx_t* c, uint32_t obj) {
    const int16_t o1 = s16(operand(c, obj, E_O1)), o2 = s16(operand(c, obj, E_O2));
    int16_t tx = o1, ty = o2;
    // Aim behind the point by one frame's share of the distance, so that
    // the frames of the entry arrive on it.
    const int16_t t = s16at(c, obj + OBJ_SCRIPT_TIMER);
    // The frame count serves only as a divisor here, since the step ends itself below. From x =
    // 100 to o1 = 200 with 10 frames, tx is 200 - 100 / 10 = 190. A count of 0 or less stores the
    // point as given, which also avoids dividing by zero.
    if (t > 0) {
        tx = int16_t(tx - int16_t(o1 - world_x(c, obj)) / t);
        ty = int16_t(ty - int16_t(o2 - world_y(c, obj)) / t);
    }
    wr16(c, obj + OBJ_TARGET, uint16_t(tx));
    wr16(c, obj + OBJ_TARGET + 2, uint16_t(ty));
    end_step(c, obj);
}

void turn_to_object(native_ctx_t* c, uint32_t obj) {
    const uint32_t target = rd32(c, obj + OBJ_TARGET);
    // With no target the frame passes without a speed change or motion, but the walker still
    // counts it.
    if (int32_t(target) <= 0) return;
    turn_toward(c, obj, int16_t(rd16(c, target + OBJ_X) + 24 - world_x(c, obj)),
                int16_t(rd16(c, target + OBJ_Y) + 16 - world_y(c, obj)));
}

void move_to_point(native_ctx_t* c, uint32_t obj) {
    // This is the high byte of the speed word, so 0x0300 gives an arrival range of 3 pixels on
    // each axis.
    const int8_t s = s8at(c, obj + OBJ_SPEED);
    // A speed that has dropped below zero ends the approach where the object stands, instead of
    // driving it backwards.
    if (s < 0) {
        wr16(c, obj + OBJ_SPEED, 0);
        end_step(c, obj);
        return;
    }
    const int16_t dx = int16_t(rd16(c, obj + OBJ_TARGET) - world_x(c, obj));
    const int16_t dy = int16_t(rd16(c, obj + OBJ_TARGET + 2) - world_y(c, obj));
    // Arrival does not snap the object onto the target; it stays within s pixels and the next
    // entry runs at once.
    if (s >= std::abs(int32_t(dx)) && s >= std::abs(int32_t(dy))) {
        end_step(c, obj);
        return;
    }
    turn_toward(c, obj, dx, dy);
}

void boss_flags(native_ctx_t* c, uint32_t obj, bool set) {
    uint16_t flags = rd16(c, SB_ATTACK_BITS);
    for (const uint32_t at : {E_O1, E_O2}) {
        const int16_t n = s16(operand(c, obj, at));
        if (n < 0) continue;
        // Bits count from the top: n = 0 is 0x8000 and n = 3 is 0x1000. A negative operand names
        // no bit.
        const uint16_t bit = uint16_t(0x8000 >> (n & 15));
        flags = set ? uint16_t(flags | bit) : uint16_t(flags & ~bit);
    }
    wr16(c, SB_ATTACK_BITS, flags);
}

void queue_sounds(native_ctx_t* c, uint32_t obj, bool forced, Sounds* sounds) {
    for (const uint32_t at : {E_O1, E_O2}) {
        const int16_t n = s16(operand(c, obj, at));
        if (n >= 0) sounds->cmds.push_back({n, forced});
    }
}

// Carries out the current entry's step; false for a step the walker does not know.
bool run_step(native_ctx_t* c, uint32_t obj, uint32_t op, Sounds* sounds) {
    const uint32_t e = rd32(c, obj + OBJ_SCRIPT);
    switch (op) {
    case SCRIPT_OP_SET_POS:
        wr32(c, obj + OBJ_WORLD_X, uint32_t(rd16(c, e + E_O1)) << 16);
        wr32(c, obj + OBJ_WORLD_Y, uint32_t(rd16(c, e + E_O2)) << 16);
        return true;
    case SCRIPT_OP_SET_SPEED_ANGLE:
        wr16(c, obj + OBJ_SPEED, rd16(c, e + E_O1));
        wr16(c, obj + OBJ_ANGLE, rd16(c, e + E_O2));
        return true;
    case SCRIPT_OP_SET_SPEED: Obj_Script10_SetHeading(c, obj); return true;
    case SCRIPT_OP_SET_SPEED_RANKED: set_speed_ranked(c, obj); return true;
    case SCRIPT_OP_SET_TARGET_POINT: set_target_point(c, obj); return true;
    case SCRIPT_OP_TURN:
        add_speed(c, obj, rd16(c, e + E_O1));
        // The whole angle word takes the operand, so fractions build up in its low byte: 0x0080 a
        // frame turns the heading byte by one every two frames.
        wr16(c, obj + OBJ_ANGLE, uint16_t(rd16(c, obj + OBJ_ANGLE) + rd16(c, e + E_O2)));
        move_along(c, obj);
        return true;
    case SCRIPT_OP_VELOCITY: Obj_Script10_Velocity(c, obj); return true;
    case SCRIPT_OP_STEER_TO_OBJECT: Obj_Script10_SteerTo(c, obj); return true;
    case SCRIPT_OP_TURN_TO_OBJECT: turn_to_object(c, obj); return true;
    case SCRIPT_OP_HOME_FIXED: move_to_point(c, obj); return true;
    case SCRIPT_OP_WAIT: return true;
    case SCRIPT_OP_ATTACK_BITS_SET: boss_flags(c, obj, true); return true;
    case SCRIPT_OP_ATTACK_BITS_CLEAR: boss_flags(c, obj, false); return true;
    case SCRIPT_OP_SOUND: queue_sounds(c, obj, false, sounds); return true;
    case SCRIPT_OP_SOUND_FORCED: queue_sounds(c, obj, true, sounds); return true;
    case SCRIPT_OP_PART_MOVER:
        // Both word operands are read together as one long and handed to the spawned object.
        Obj_Spawn(c, obj, OBJ_STATE_PARENT_MOVER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, rd32(c, e + E_O1));
        wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) & ~0x04);
        return true;
    case SCRIPT_OP_SET_VELOCITIES3:
        wr16(c, obj + OBJ_SPEED, rd16(c, e + E_O1));
        wr16(c, obj + OBJ_VELOCITY2, rd16(c, e + E_O2));
        wr16(c, obj + OBJ_SCRIPT_WORD, rd16(c, e + E_O3));
        return true;
    case SCRIPT_OP_SPAWN_SHOT: Obj_Spawn(c, obj, OBJ_STATE_SCRIPT_SHOT, SHOT_GROUP_FIRST, GROUP_PAIR, 0); return true;
    default: return false;
    }
}

void enter(native_ctx_t* c, uint32_t obj, uint32_t entry) {
    wr32(c, obj + OBJ_SCRIPT, entry);
    wr16(c, obj + OBJ_SCRIPT_TIMER, rd16(c, entry + E_FRAMES));
}

// A jump entry at j: jumps while its repeat counter runs, then falls through.
void jump(native_ctx_t* c, uint32_t obj, uint32_t j, uint32_t size) {
    int16_t n = s16at(c, obj + OBJ_LOOP_COUNT);
    if (n >= 0) {
        if (n == 0) n = s16at(c, j + E_FRAMES);
        n = int16_t(n - 1);
        wr16(c, obj + OBJ_LOOP_COUNT, uint16_t(n));
        if (n == 0) {
            enter(c, obj, j + size);
            return;
        }
    }
    enter(c, obj, rd32(c, j + E_JUMP_TARGET));
}

}  // namespace

int script_walk_with(native_ctx_t* c, uint32_t obj, uint32_t size, ScriptSounds* sounds, ScriptStepFn step) {
    for (uint32_t steps = 0;; steps++) {
        if (steps == SCRIPT_STEP_CAP) return -1;
        const uint32_t cur = rd32(c, obj + OBJ_SCRIPT);
        const uint32_t op = rd32(c, cur + E_OP);
        if (op == 0) {
            jump(c, obj, cur, size);
            return 0;
        }
        if (!step(c, obj, op, sounds)) return 1;
        // Read after the step, because the step may have cleared it. A count of 3 gives three
        // runs, and the third one enters the next entry.
        int16_t t = s16at(c, obj + OBJ_SCRIPT_TIMER);
        if (t < 0) return 0;
        if (t != 0) {
            t = int16_t(t - 1);
            wr16(c, obj + OBJ_SCRIPT_TIMER, uint16_t(t));
            if (t == 0) {
                const uint32_t next = cur + size;
                // Resolving a jump here lets the next frame start on the entry it leads to. A jump
                // reached through a zero-frame entry is handled at the top of the loop instead and
                // uses up the frame.
                if (int32_t(rd32(c, next + E_OP)) <= 0) jump(c, obj, next, size);
                else enter(c, obj, next);
            }
            return 0;
        }
        // A step of no frames, or one that ended itself: the next entry runs now.
        enter(c, obj, cur + size);
    }
}

bool Obj_Script10_RunStep(native_ctx_t* c, uint32_t obj, uint32_t op, ScriptSounds* sounds) {
    return run_step(c, obj, op, sounds);
}

// Folds both kinds of stop into -1. Entries run earlier in the call may already have queued
// sounds, which the caller must then drop.
int script_walk_quiet(native_ctx_t* c, uint32_t obj, uint32_t size, ScriptSounds* sounds) {
    return script_walk_with(c, obj, size, sounds, run_step) == 0 ? 0 : -1;
}

void script_play_sounds(native_ctx_t* c, const ScriptSounds& sounds) {
    for (const Sounds::Cmd& s : sounds.cmds) {
        // What gets played is the number the hook returns, not the one queued.
        const int16_t cmd = Sound_PreCmdHook(c, s.command);
        if (s.forced) Sound_PlayCmdForced(c, cmd);
        else Sound_PlayCmd(c, cmd);
    }
}

int script_walk(native_ctx_t* c, uint32_t obj, uint32_t size) {
    ScriptSounds held;
    if (script_walk_quiet(c, obj, size, &held) < 0) return -1;
    script_play_sounds(c, held);
    return 0;
}

int Obj_Script10(native_ctx_t* c, uint32_t obj) { return script_walk(c, obj, SCRIPT_ENTRY10); }
int Obj_Script12(native_ctx_t* c, uint32_t obj) { return script_walk(c, obj, SCRIPT_ENTRY12); }

void Obj_Script10_SteerTo(native_ctx_t* c, uint32_t obj) {
    const uint32_t target = rd32(c, obj + OBJ_TARGET);
    if (int32_t(target) <= 0) return;
    const uint32_t d = Obj_Atan2(c, int16_t(rd16(c, target + OBJ_X) - world_x(c, obj) + 24),
                                 int16_t(rd16(c, target + OBJ_Y) - world_y(c, obj) + 16));
    add_speed(c, obj, operand(c, obj, E_O1));
    const uint8_t a = rd8(c, obj + OBJ_ANGLE);
    if (d != a) {
        const uint16_t o2 = operand(c, obj, E_O2);
        const uint16_t angle = rd16(c, obj + OBJ_ANGLE);
        // A difference of exactly half a turn reads as negative.
        wr16(c, obj + OBJ_ANGLE, int8_t(uint8_t(d - a)) < 0 ? uint16_t(angle - o2) : uint16_t(angle + o2));
    }
    move_along(c, obj);
}

// Sets the speed word alone; the angle is left as it was.
void Obj_Script10_SetHeading(native_ctx_t* c, uint32_t obj) { wr16(c, obj + OBJ_SPEED, operand(c, obj, E_O1)); }

// OBJ_SPEED holds the x velocity here, not a speed along the angle, so a script that goes on to an
// angle-based step should set the speed anew.
void Obj_Script10_Velocity(native_ctx_t* c, uint32_t obj) {
    add_speed(c, obj, operand(c, obj, E_O1));
    wr16(c, obj + OBJ_VELOCITY2, uint16_t(rd16(c, obj + OBJ_VELOCITY2) + operand(c, obj, E_O2)));
    const int16_t vx = s16at(c, obj + OBJ_SPEED), vy = s16at(c, obj + OBJ_VELOCITY2);
    // Clearing the low 14 bits leaves whole quarter pixels: v = 100 gives 132 << 8 = 0x8400, cut
    // to 0x8000, half a pixel.
    const auto step = [](int16_t v) { return uint32_t(int32_t(int16_t(v + 32)) << 8) & ~0x3FFFu; };
    wr32(c, obj + OBJ_WORLD_X, rd32(c, obj + OBJ_WORLD_X) + step(vx));
    wr32(c, obj + OBJ_WORLD_Y, rd32(c, obj + OBJ_WORLD_Y) + step(vy));
    wr8(c, obj + OBJ_ANGLE, uint8_t(Obj_Atan2(c, vx, vy)));
}

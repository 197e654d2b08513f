#pragma once
// List scripts of the scripted enemies and bosses: ROM lists of 10- or
// 12-byte entries {u32 step routine, u16 frames, u16 operands...}. The
// walker runs the current entry's step every frame until its frame count
// runs out and then moves to the next entry; an entry whose routine is 0 is a
// jump with a repeat count. Steps are named by the 68k address of the game's
// routine; the walker carries out the ones it knows and declines on any
// other, so that the game's own walker runs that frame.
#include <cstdint>
#include <vector>

#include "game/core/boss_blocks.h"
#include "game/core/list_script.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "native/vq_native.h"

// Fields of the list-script view of the object record.
enum : uint32_t {
    OBJ_SCRIPT = 68,                   // u32 current entry
    OBJ_SCRIPT_TIMER = 72,             // s16 frames left; negative: for ever
    OBJ_LOOP_COUNT = 74,               // s16 repeat counter of jump entries
    OBJ_TARGET = OBJ_BEHAVIOUR_TIMER,  // u32 object, or s16 x at +76 and s16 y at +78
    OBJ_VELOCITY2 = 92,                // s16
    OBJ_SCRIPT_WORD = 94,              // u16
};

inline constexpr uint32_t ROM_RANK_SPEED_BONUS = 0x1849D6;
// The scripted bosses' parent mover that the boss-part step spawns: it flies
// a list script and moves its parent by as much.
inline constexpr uint32_t OBJ_STATE_PARENT_MOVER = 0x17933A;
// The shot the spawn-shot step starts.
inline constexpr uint32_t OBJ_STATE_SCRIPT_SHOT = 0x1915AE;

// 0, or -1 when the walker meets a step it does not know (or a run of
// zero-frame entries that does not end).
int Obj_Script10(native_ctx_t* ctx, uint32_t obj);
int Obj_Script12(native_ctx_t* ctx, uint32_t obj);
int script_walk(native_ctx_t* ctx, uint32_t obj, uint32_t entry_size);

// Sound commands wait until the walk has run without declining: a declined
// call may not leave anything in sound RAM, which the runtime cannot undo.
struct ScriptSounds {
    struct Cmd {
        int16_t command;
        bool forced;
    };
    std::vector<Cmd> cmds;
};
// The walk with its sound commands held back, for a caller that may still
// decline after it; script_play_sounds plays them once nothing can.
int script_walk_quiet(native_ctx_t* ctx, uint32_t obj, uint32_t entry_size, ScriptSounds* sounds);
void script_play_sounds(native_ctx_t* ctx, const ScriptSounds& sounds);

// Walkers with steps of their own share the walk's timing: `step` carries out
// the operation of the current entry and returns true, or false for one it
// does not know, leaving the entry unrun. The result is 0 when the frame's
// walk is over, 1 when it stopped at a step `step` does not know (+68 at
// that entry), and -1 at a run of zero-frame entries that does not end.
using ScriptStepFn = bool (*)(native_ctx_t* ctx, uint32_t obj, uint32_t op, ScriptSounds* sounds);
int script_walk_with(native_ctx_t* ctx, uint32_t obj, uint32_t entry_size, ScriptSounds* sounds, ScriptStepFn step);
// The engine's own step for `op` on the current entry, as a ScriptStepFn.
bool Obj_Script10_RunStep(native_ctx_t* ctx, uint32_t obj, uint32_t op, ScriptSounds* sounds);

// The steering step on its own, with the current entry's operands.
void Obj_Script10_SteerTo(native_ctx_t* ctx, uint32_t obj);
void Obj_Script10_SetHeading(native_ctx_t* ctx, uint32_t obj);
// The velocity step 0x178CCE with the current entry's operands: both
// velocities change by them, the anchor moves by (v + 32) / 64 quarter
// pixels and the heading byte follows the velocity.
void Obj_Script10_Velocity(native_ctx_t* ctx, uint32_t obj);

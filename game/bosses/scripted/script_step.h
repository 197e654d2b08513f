#pragma once
// The list-script step of the script-driven enemies and bosses. The game
// carries a dozen copies of one walk over 10-byte entries {u32 operation,
// s16 frames, u16 operand 1, u16 operand 2}; the copies differ in the
// operations they know, in what they do with one they do not know, in the
// registers their operations leave and in how they read script memory. One
// engine walks for all of them, each copy given by a ListStepCopy.
#include <cstdint>
#include <initializer_list>

#include "game/core/obj_script10.h"
#include "native/vq_native.h"

// ---- the engine ------------------------------------------------------------------

// What a copy does at an operation it does not list.
enum class ListUnlisted : uint8_t {
    nothing,    // the entry counts as run
    hand_over,  // the list-script engine Obj_Script10 takes the frame's walk from that entry
    decline,
};

// How a copy reads script words and longs.
enum class ListReads : uint8_t {
    bus,      // as any other read
    guarded,  // 0 outside readable memory, sprite and video RAM the context lacks included
};

// Runs operation `op` of the entry at `entry` on `obj` and returns true, or
// returns false, leaving everything as it was, for an operation the copy does
// not list. `regs` is null for a copy that keeps no register images. Sound
// commands go into `sounds`; the caller plays them once nothing can decline.
using ListOpFn = bool (*)(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t op, uint32_t entry,
                          ScriptSounds* sounds);

// Return addresses the 68k step leaves below A7: while an operation runs,
// and while SCRIPT_OP_HOME_FIXED takes its arctangent.
inline constexpr uint32_t LIST_RET_OPERATION = 0x178990;
inline constexpr uint32_t LIST_RET_HOME_ATAN = 0x1790B8;

struct ListStepCopy {
    ListOpFn run;
    ListUnlisted unlisted;
    ListReads reads;
    uint32_t op_return;  // return address stored below A7 while an operation runs; 0 for none
};

// One frame of the script at +68 by `copy`: 0, or -1 to decline. With
// register images, A1 ends as the walk leaves it (the entry, the operation's
// address or what the operation set). Sound commands are held in `sounds`.
int list_step(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, const ListStepCopy& copy, ScriptSounds* sounds);

// Whether a guarded read of `addr` reaches memory: program ROM (of each
// 16 MB image), work RAM, and the sprite, video and sound RAM the context has.
bool list_readable(const native_ctx_t* ctx, uint32_t addr);

// The longs a 68k call sequence leaves below `a7` (return addresses, saved
// registers), from just below it downward, in the order the 68k writes them.
void stack_below(native_ctx_t* ctx, uint32_t a7, std::initializer_list<uint32_t> longs);

// ---- the copies of 0x178982 --------------------------------------------------------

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

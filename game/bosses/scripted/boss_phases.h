#pragma once
// What the phase controllers of the scripted bosses share: the operations
// their list-script copies run on the step engine, the copy the bosses'
// state routines keep for themselves, the defeat phase that ends every
// fight, the defeat award, and the hit-point mark a controller lowers.
//
// Routines that return int give 0 when done and -1 when they decline.
#include <cstdint>

#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_step.h"
#include "native/vq_native.h"

// ---- operations of the controllers' copies ---------------------------------------------

// Runs `op` of the entry at `entry` as both controllers' copies do; false for
// an operation outside the set they share. With `regs`, the registers the
// 68k operation leaves (a move leaves D0 = n x cos, D1 = n x sin, A1 = the
// sine table).
bool BossOps_Shared(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t op, uint32_t entry,
                    ScriptSounds* sounds);

// What a move along the heading byte at (speed + 32) / 64 adds to the
// anchor longs: x = n x cos, y = n x sin. BossOps_Move makes the move.
struct BossMove {
    uint32_t x, y;
};
BossMove BossOps_MoveStep(native_ctx_t* ctx, uint32_t obj);
BossMove BossOps_Move(native_ctx_t* ctx, uint32_t obj);

// The reach test of the steering operations, with their registers: D2 =
// the speed's high byte; D0's and D1's low words = dx and dy from the anchor
// to the target point, D3's = the distance out of reach (|dy| when neither
// is). A negative high byte stops the object. Both end the entry (+72 = 0)
// and give false; true while the target point is out of reach.
bool BossOps_OutOfReach(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);

// The sound operations: each operand that is not negative is a command,
// held in `sounds` (stopped rather than started when `forced`); D0 = operand 2.
void BossOps_Sounds(native_ctx_t* ctx, native_regs_t* regs, uint32_t entry, bool forced, ScriptSounds* sounds);

// The step copy the boss state routines keep for themselves: no registers of
// its own, and -1 at an operation it does not list.
int script10_local(native_ctx_t* ctx, uint32_t obj);
// Runs `op` of the entry at `entry` as that copy does, for a state whose own
// copy lists some of its operations; false for one outside its set.
bool BossOps_Local(native_ctx_t* ctx, uint32_t obj, uint32_t op, uint32_t entry);

// ---- phases and results ------------------------------------------------------------------

inline constexpr uint32_t PHASE_DEFEAT = 0x17AE7C;

// The flags bit a phase script raises when it starts: the movers the
// previous script started end when they see it.
inline constexpr uint8_t SB_FLAG_SCRIPT_SELECTED = SB_FLAG_FIGHT_OVER;

// One frame of the defeat phase with the controller's step copy. 0, or -1
// when the step declines.
int BossPhase_Defeat(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, const ListStepCopy& copy,
                     ScriptSounds* sounds);

// Pays `points` to the player behind the hit on `obj`, if there is one:
// the shot's owner for a shot (A1 takes the shot first), the ship itself
// for a body hit; A1 = the player when it is paid.
void BossPhase_Award(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t points);

// The phase changes: `phase` written and the phase-started flag cleared.
void BossPhase_Set(native_ctx_t* ctx, int16_t phase);
// True on the first frame of a phase, which marks the phase started.
bool BossPhase_Starting(native_ctx_t* ctx);

// The next script of an attack set, on the phase's first frame: entry
// +98 of the `count` indices at `list` (from the first again once +98 has
// reached `count`) picks a script of `table`; +98 moves on, the script-
// selected flag is raised, D0 = the index and A1 = the script.
void BossPhase_PickScript(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, int16_t count, uint32_t list,
                          uint32_t table);
// The same pick without raising the script-selected flag.
void BossPhase_PickScriptQuiet(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, int16_t count, uint32_t list,
                               uint32_t table);

// The boss is over: the scene-end object is spawned (D0 = its address) and
// the controller waits one frame in `end_state` before freeing itself.
void BossPhase_End(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t end_state);

// Starts the list script at `script` with its loop counter cleared.
void BossPhase_BeginScript(native_ctx_t* ctx, uint32_t obj, uint32_t script);
bool BossPhase_ScriptEnded(native_ctx_t* ctx, uint32_t obj);

// The mark at `mark` comes down one step a frame while hp is below it,
// raising the mark flag; D0 = the step then, else the mark.
void BossPhase_MarkRule(native_ctx_t* ctx, native_regs_t* regs, uint32_t mark);

#pragma once
// What the phase controllers of the scripted bosses share: the operations
// their list-script copies run on the step engine, the copy the bosses'
// state routines keep for themselves, the start that sets a fight up, the
// steps every controller's frame opens and closes with, the scene phases and
// attack sets, the defeat phase that ends every fight, the defeat award, and
// the hit-point mark a controller lowers.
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

// The flags bit a phase script raises when it starts: the movers the
// previous script started end when they see it.
inline constexpr uint8_t SB_FLAG_SCRIPT_SELECTED = SB_FLAG_FIGHT_OVER;

// One frame of the defeat phase with the controller's step copy. 0, or -1
// when the step declines.
int BossPhase_Defeat(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, const ListStepCopy& copy,
                     ScriptSounds* sounds);
// The same for a boss whose defeat phase frees its explosions object when the
// script ends.
int BossPhase_DefeatFreeing(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, const ListStepCopy& copy,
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

// ---- the starts ----------------------------------------------------------------------------

// The gate of a boss's start: while it holds, the start stays in `start`
// and false comes back; once it opens, the block is reset for the boss (and
// the boss palettes are loaded where `palettes`).
bool BossPhase_GateOpen(native_ctx_t* ctx, uint32_t obj, uint32_t start, bool palettes);

// What the starts of the bosses with controllers of their own write into
// the block beyond their own words.
struct BossStart {
    uint32_t phase_table;
    int16_t phase;
    uint16_t pct_shot1, pct_shot2;  // damage taken from shots of kinds 1 and 2, per cent
    uint16_t clear_param;           // parameter of the effect spawned at the final defeat
};
// +100 the phase table, `phase` the first phase (to start next frame), the
// selection counter +98 at the list's head, the percentages and the defeat's
// parameters (the explosions' 0x4020), and 1000.0 hit points raised by the
// rank with hp_mark_a three steps and hp_mark_b one step below them.
void BossPhase_Setup(native_ctx_t* ctx, uint32_t obj, const BossStart& start);

// ---- the controllers' frame --------------------------------------------------------------------

// Past this many frames of the zone the fight is lost for the boss: its hit
// points are emptied.
inline constexpr int16_t BOSS_TIME_OUT = 14399;
void BossPhase_TimeOut(native_ctx_t* ctx, uint32_t obj, int16_t limit);

// hp takes the controller's hit points; at `phase` -1 the boss is over: the
// scene-end object is spawned (D0 = its address), the controller waits one
// frame in `end_state`, and true comes back.
bool BossPhase_Over(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t end_state);

// Out of hit points in a phase above 0 other than `defeat_phase`: the phase
// becomes `defeat_phase` and the hitter is paid the defeat's 100000 points.
// True when it happened, for the boss's own clearing of its bits.
bool BossPhase_OutOfHitPoints(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, int16_t defeat_phase);

// A part reported its defeat: the report is taken and the follow-up object
// spawned, once.
void BossPhase_AnswerDefeatReport(native_ctx_t* ctx, uint32_t obj);

// The handler of the current phase, from the long at +100 + 4 x phase;
// A1 = the handler.
uint32_t BossPhase_Handler(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);

// The frame's end: the controller stays in `self` and the sounds its script
// sent go out, now that nothing can decline. 0.
int BossPhase_Stay(native_ctx_t* ctx, uint32_t obj, uint32_t self, const ScriptSounds& sounds);

// The anchor words are kept within their bounds, one bound at a time.
void BossPhase_Clamp(native_ctx_t* ctx, uint32_t at, int16_t low, int16_t high);

// ---- scenes and attack sets ------------------------------------------------------------------

// What a frame of a phase's script came to.
enum class PhaseStep : int8_t { declined = -1, running = 0, ended = 1 };

// A scene phase starts its script on the phase's first frame (A1 = the
// script); true then, for the scene's own first-frame steps.
bool BossPhase_SceneStarts(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t script);
// One frame of the phase's script with the controller's step copy; once the
// script has ended the phase becomes `next`.
PhaseStep BossPhase_SceneFrame(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, const ListStepCopy& copy,
                               ScriptSounds* sounds, int16_t next);

// An attack set: its scripts are picked in turn from the `count` indices
// at `list` into the script table `scripts`. When a script ends the phase
// becomes `next`, or `passed` when the boss tests hp_mark_a there and the
// hit points are below it; the mark then comes `mark_steps` steps down, and
// with `restart` the next set begins at the head of its list.
struct AttackSet {
    int16_t count;
    uint32_t list;
    uint32_t scripts;
    int16_t next;
    int16_t passed;
    uint8_t mark_steps;  // 0: the set does not test the mark
    bool restart;
};
// How a boss starts the scripts of its sets: whether the script-selected
// flag goes up, and the attack bits a start clears.
struct SetStart {
    bool raises_selected;
    uint16_t cleared_bits;
};
// The set's next script on the phase's first frame, then one frame of it.
PhaseStep BossPhase_SetFrame(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, const AttackSet& set,
                             const SetStart& start, const ListStepCopy& copy, ScriptSounds* sounds);
// hp is below hp_mark_a.
bool BossPhase_BelowMark(native_ctx_t* ctx);
// hp_mark_a comes `steps` hp_steps down; gives what it came down by.
uint32_t BossPhase_LowerMark(native_ctx_t* ctx, uint32_t steps);
// The set moves on: to `passed` with the mark lowered (and the list from
// its head with `restart`) when `mark_passed`, else to `next`. Gives what
// the mark came down by (0 for `next`).
uint32_t BossPhase_SetMovesOn(native_ctx_t* ctx, uint32_t obj, const AttackSet& set, bool mark_passed);
// The same once a script has ended, the mark passed when the set tests it
// and the hit points are below it.
void BossPhase_SetMovesOnAtMark(native_ctx_t* ctx, uint32_t obj, const AttackSet& set);

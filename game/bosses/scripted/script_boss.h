#pragma once
// The scripted bosses' block, script_boss_state_t, and the steps their states
// share. A scripted boss is a group of objects that talk only through this
// block and their parent links: the main object copies its hit points here
// every frame, lowers the hit-point marks, picks its phase and raises the
// attack and control bits that its parts read; the parts take the colour the
// main object shows and end themselves when `phase` becomes -1.
//
// Routines that return int give 0 when done and -1 when they decline.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/vq_native.h"

inline constexpr uint32_t SCRIPT_ENDED = 0xFFFFFFFF;  // +68 once a list script has run its end entry
inline constexpr int16_t SB_PHASE_END = -1;  // the boss is over; its objects end themselves
inline constexpr int16_t SB_EVENT_INTRO = -1, SB_EVENT_NONE = 8;

// ROM of the scripted bosses' shared objects.
inline constexpr uint32_t ROM_ANIM_TYPES = 0x179A5C;     // {u32 start, u32 tick} by animation type
inline constexpr uint32_t ROM_PUFF_SCRIPT = 0x179F12;    // the list script of a rising smoke puff
inline constexpr uint32_t PHASE_DEFEAT = 0x17AE7C;       // the phase handler of a defeated boss
inline constexpr uint32_t ROM_DEFEAT_SCRIPT = 0x17AF48;  // the list script it starts
inline constexpr uint32_t ROM_POST_DEFEAT_SCRIPT = 0x17AD9C;  // the script after it
// Where a blast object's routine returns to once it is freed.
inline constexpr uint32_t RET_BLAST_FREE = 0x17C796;
// Animation lists of the blasts, {u16 type, then the list}.
inline constexpr uint32_t ROM_BLAST_SMALL = 0x17C79C, ROM_BLAST_LARGE = 0x17C7DC, ROM_BLAST_WRECK = 0x17C81C;

// Words of the two-form boss (its body and the parts that ride on it):
// overlays of the block's cells, which other bosses use for their own.
enum : uint32_t {
    SB_TF_WORD46 = 0x40CB46,       // u16 cleared at the start
    SB_TF_BODY_ANGLE = 0x40CB4E,   // u16 the body's angle word for the parts, or 0
    SB_TF_FIRE_WORD = 0x40CB52,    // u16 fire pattern of the second form
    SB_TF_FIRE_INDEX = 0x40CB54,   // u16 byte offset of the next fire word, 0..7
    SB_TF_PART_CB56 = 0x40CB56,    // u32 part objects the body frees at the form change
    SB_TF_PART_CB5A = 0x40CB5A,
    SB_TF_PART_CB5E = 0x40CB5E,
    SB_TF_PART_CB62 = 0x40CB62,    // u32 the part the form change replaces
    SB_TF_PART_CB66 = 0x40CB66,
    SB_TF_PART_FRAME = 0x40CB6A,   // u32 a frame record for a part
    SB_TF_PART_Y = 0x40CB70,       // u16 a y position for a part
};

// s16 the re-forming boss's count of re-form requests, -1 before the first
// (an overlay of the block's cell, as that boss uses it).
inline constexpr uint32_t RAM_REFORM_COUNT = 0x40CB7E;

// u8 the escorted boss's release: bit 7 lets its escort go; the start clears
// it as a word (an overlay of the block's cell, as that boss uses it).
inline constexpr uint32_t RAM_ESCORT = 0x40CB9E;
inline constexpr uint8_t ESCORT_RELEASE = 0x80;

// Object fields the scripted bosses give meanings of their own.
enum : uint32_t {
    SBO_HIT_WORD = OBJ_COLL_FLAGS,  // u16: collision flags, then hit_by
    SBO_BODY_FLAGS = OBJ_AUX,       // u8, bits below
    SBO_SCALE = 88,                 // s32: bits 8-23 set the zoom
    SBO_LAST_PATTERN = 98,          // u16
    SBO_PHASE_TABLE = 100,          // u32 ROM table of phase-handler addresses, indexed by phase
};
enum : uint8_t {
    SBO_DEAD = 0x04,            // the object has ended (its parts watch it)
    SBO_VORTEX_REACTION = 0x80, // the vortex reaction object has been spawned
};

inline constexpr uint32_t STATE_VORTEX_REACTION = 0x17ABDC;
inline constexpr uint32_t STATE_END_OBJECT = 0x17AE0A;

// States that more than one routine enters or spawns, by the routines they
// belong to. Death pieces and debris:
inline constexpr uint32_t STATE_PIECE_STILL = 0x179C26;
inline constexpr uint32_t STATE_PIECE_FLYING = 0x179C6E;
inline constexpr uint32_t STATE_PIECE_BURST = 0x179DCC;
inline constexpr uint32_t STATE_DEATH_PIECE = 0x179DEE;
inline constexpr uint32_t STATE_FLASH_PIECE = 0x17A016;
inline constexpr uint32_t STATE_DEBRIS = 0x179D92;        // a still debris piece
inline constexpr uint32_t STATE_FLUNG_DEBRIS = 0x17A1DE;  // flung from a circle round its parent
// Emitters: death pieces thrown round a point, a palette ramp repeated.
inline constexpr uint32_t STATE_SMOKE_EMITTER = 0x17A50E;
inline constexpr uint32_t STATE_BURST_EMITTER = 0x17A5A8;
inline constexpr uint32_t STATE_PALETTE_RAMP = 0x17A664;
// Lingers the frames in +6, then frees the object.
inline constexpr uint32_t STATE_LINGER = 0x17A85C;
// The part-class boss's parts: with hit points of their own, or passing the
// damage on to the body.
inline constexpr uint32_t STATE_PART = 0x17A8D0;
inline constexpr uint32_t STATE_RELAY_PART = 0x17AAEE;
// The wreck a destroyed part leaves, and its end.
inline constexpr uint32_t STATE_WRECK = 0x17AA36;
inline constexpr uint32_t STATE_WRECK_GONE = 0x17AADA;
// The parent mover that carries the boss off after its defeat.
inline constexpr uint32_t STATE_POST_DEFEAT = 0x17AD18;
// The list-script enemies: the shared state, the steered enemy, the one whose
// per-frame and death routines are named, the explosion along the script and
// the split's wait; the trail enemies and their trail buffer.
inline constexpr uint32_t STATE_SCRIPT_ENEMY = 0x17BE1C;
inline constexpr uint32_t STATE_STEERED = 0x17C05E;
inline constexpr uint32_t STATE_LISTED = 0x17C14C;
inline constexpr uint32_t STATE_EXPLODING = 0x17C660;
inline constexpr uint32_t STATE_SPLIT_WAIT = 0x17E108;
inline constexpr uint32_t STATE_PLAIN_TRAIL = 0x17C240;
inline constexpr uint32_t STATE_GRADED_TRAIL = 0x17C360;
inline constexpr uint32_t STATE_TRAIL_BUFFER = 0x17C4D4;
// Their death routines (+102) and per-frame routines (+12), by 68k address.
inline constexpr uint32_t DEATH_SHRINK = 0x17C59A;  // shrinks away an enemy that takes no damage, else explodes
inline constexpr uint32_t DEATH_EXPLODE = 0x17C704;
inline constexpr uint32_t DEATH_SPLIT = 0x17E0B4;
inline constexpr uint32_t TICK_SMOKE = 0x17D9CE;
inline constexpr uint32_t TICK_TRAIL = 0x17D4C0;
// The flash left where an enemy started.
inline constexpr uint32_t STATE_START_FLASH = 0x17C856;
// Launches: the first launch chain, the split's launch without a wait, a
// zone enemy the bosses spawn as a shot, and the aimed shot of the third
// descriptor.
inline constexpr uint32_t STATE_LAUNCH = 0x17D136;
inline constexpr uint32_t STATE_SPLIT_LAUNCH = 0x17E6B6;
inline constexpr uint32_t STATE_SHOT_ENEMY = 0x18339C;
inline constexpr uint32_t STATE_AIMED_SHOT_THIRD = 0x184184;
// The aiming enemies: flies in and fires, turns toward the player, fires once.
inline constexpr uint32_t STATE_APPROACH = 0x17D586;
inline constexpr uint32_t STATE_TURRET = 0x17D72C;
inline constexpr uint32_t STATE_FIRE_ONCE = 0x17DC1E;
// The core boss's playfield part, and the damage relay of its escorts.
inline constexpr uint32_t STATE_PLAYFIELD_PART = 0x18A4D4;
inline constexpr uint32_t STATE_ESCORT_RELAY = 0x18B3CC;

// ---- shared steps ---------------------------------------------------------------------

// The count-down of a waiting state: +6 decremented, stored while it stays
// positive. True once the wait is over (the value is then left as it was).
bool ScriptBoss_WaitOver(native_ctx_t* ctx, uint32_t obj);

// A wait, then a state: the frames ScriptBoss_WaitOver counts down in +6 and
// the state that runs in the meantime.
inline void ScriptBoss_WaitThen(native_ctx_t* ctx, uint32_t obj, uint16_t frames, uint32_t state) {
    wr16(ctx, obj + OBJ_TIMER, frames);
    Obj_SetState(ctx, obj, state);
}

// The colour of a hit: `after` on the frame after a flash (the colour is
// `flash`), `flash` on a frame with a hit (+53 non-zero), 0 otherwise. Clears
// +53 and returns the new colour.
uint8_t Obj_FlashColour(native_ctx_t* ctx, uint32_t obj, uint8_t flash, uint8_t after);
// The main object's flash with the block's colours; body_colour follows it.
void ScriptBoss_FlashStep(native_ctx_t* ctx, uint32_t obj);
// flags bit 4 cleared; while hp is below hp_mark_a the mark comes down one
// hp_step a frame and bit 4 is set. True when it came down.
bool ScriptBoss_MarkStep(native_ctx_t* ctx);

// Starting hit points: +36 = `whole`.0 raised by the rank; hp and both marks
// take them, hp_step a tenth, and hp_mark_a goes `steps_down` steps lower.
void ScriptBoss_StartHitPoints(native_ctx_t* ctx, uint32_t obj, uint16_t whole, uint32_t steps_down);

// Whoever destroyed the object: the owner of the hitting shot (+53 = 1) or
// the hitter itself (+53 = 2); 0 for nobody.
uint32_t ScriptBoss_Killer(native_ctx_t* ctx, uint32_t obj);
// Adds `points` to the score of that killer, if there is one.
void ScriptBoss_PayKiller(native_ctx_t* ctx, uint32_t obj, uint32_t points);

// The defeat routine (68k 0x18BB50) on the object that was destroyed: pays
// its killer 30000 (and gives the killer through `killer` when there is
// one), raises the rank, reports the defeat in the block, marks the object
// dead, spawns a death piece and plays the defeat sound. Returns the
// piece's address, or 0xFFFFFFFF when there was no room. Never declines.
uint32_t Obj_18BB50R(native_ctx_t* ctx, uint32_t obj, uint32_t* killer);
inline uint32_t Obj_18BB50(native_ctx_t* ctx, uint32_t obj) { return Obj_18BB50R(ctx, obj, nullptr); }

// One frame of the common death of the list-script enemies (68k 0x17C704):
// the killer scores the points +98, the explosion animation runs along the
// list script and the enemy goes on in 0x17C660 until it has played. 0, or
// -1 when the list script, the animation or the drawing declines.
int Obj_17C704_Body(native_ctx_t* ctx, uint32_t obj);

// One frame of a death-sequence piece (68k 0x179DEE). 0, or -1 to decline.
int Obj_179DEE_Tick(native_ctx_t* ctx, uint32_t obj);

// Where a hit on a boss part shows (68k 0x17BA76), relative to the part's
// anchor: x in the high word, y in the low word. A shot marks the middle of
// the overlap of its box with the part's, on every fourth frame only when it
// is of a kind other than the plain ones; the ship or its bomb a random
// point of the part's box on every third frame. No point: x is -1.
uint32_t Obj_17BA76(native_ctx_t* ctx, uint32_t obj);
inline constexpr int16_t SPARK_POINT_NONE = -1;
inline bool ScriptBoss_HasSparkPoint(uint32_t point) { return int16_t(point >> 16) != SPARK_POINT_NONE; }
// The same point on the screen (pixel words), before it is made relative:
// false on the frames that show none.
bool ScriptBoss_HitPoint(native_ctx_t* ctx, uint32_t obj, int16_t* x, int16_t* y);
// A screen point relative to the object's anchor, x in the high word and y in
// the low word, as a spark's start parameter.
uint32_t ScriptBoss_FromAnchor(native_ctx_t* ctx, uint32_t obj, int16_t x, int16_t y);

// Frames between rank-timed requests: ((384 - rank word) x mul) >> shift as a
// word, 1 when that is 0; and whether this game frame is one of them.
uint16_t ScriptBoss_RankPeriod(native_ctx_t* ctx, uint32_t mul, uint32_t shift);
bool ScriptBoss_RankTick(native_ctx_t* ctx, uint32_t mul, uint32_t shift);

// 0 to 3 pixels down, from the main generator.
void ScriptBoss_Shake(native_ctx_t* ctx, uint32_t obj);

// Once the bomb vortex is up, the object spawns its vortex reaction (groups
// 3-4) the first time it sees it.
void ScriptBoss_VortexReaction(native_ctx_t* ctx, uint32_t obj, uint32_t param);

// The end of a boss: the end object is spawned and the object waits one
// frame in `end_state`.
void ScriptBoss_End(native_ctx_t* ctx, uint32_t obj, uint32_t end_state);

// The end state that follows: the boss is freed once its wait is over and
// until then runs `self` again next frame.
void ScriptBoss_EndWait(native_ctx_t* ctx, uint32_t obj, uint32_t self);

// A line-RAM table of 232 words as the display reads it: its base moved by
// the flip-screen line offset.
uint32_t ScriptBoss_LineTable(native_ctx_t* ctx, uint32_t base);
inline constexpr uint32_t SB_LINE_WORDS = 232;

// Anchor and sprite at the parent's anchor plus the offsets +22/+26 (integer words).
void ScriptBoss_FollowParent(native_ctx_t* ctx, uint32_t obj);
// Moves the sprite position from the frame's centre to its top left corner.
void sprite_centre(native_ctx_t* ctx, uint32_t obj);
// Shows the frame record at the cursor +58 of a type-13 list {u16 duration,
// u32 frame, u16 attribute, u32 box, u32 box, s8 dx, s8 dy}: the timer, the
// frame, the attribute's low byte as the flip, the box, and the offsets
// added to the sprite position. The bosses' files carry copies of their own.
void anim13_init(native_ctx_t* ctx, uint32_t obj);
// Starts the animation list at `list` as ScriptBoss_StartAnim does, but a
// type-13 list by anim13_init. 0, or -1 when the animation service declines.
int ScriptBoss_StartFrameList(native_ctx_t* ctx, uint32_t obj, uint32_t list);
// One frame of a type-13 list whose sprite stands on its anchor afresh every
// frame: the current record's offsets apply on each frame it shows, and a
// record whose time is up hands on to the next record or linked list, which
// shows at once; at the list's end the timer goes to -1 and stays. 0, or -1
// when a linked list cannot be started.
int anim13_tick(native_ctx_t* ctx, uint32_t obj);

// Starts the list script at `script`: +68 its first entry, +72 that entry's
// frames, +74 no loop yet.
void ScriptBoss_BeginScript(native_ctx_t* ctx, uint32_t obj, uint32_t script);

// A hit on a part that passes its damage to its parent (+8): the hit points
// the collision pass took from the part (counted down from 0), divided by 100
// toward zero and times the block's percentage for the hitter (the ship or
// its bomb, or a shot of kind 1 or 2; other kinds pass it whole), go to the
// parent, which takes the hitter and the hit word as its own. Nothing
// without a hit (+53 = 0).
void ScriptBoss_RelayHit(native_ctx_t* ctx, uint32_t obj);
// The same leaving the 68k relay's registers: D0 = the damage passed on and,
// when a percentage applied, D1 = the percentage.
void ScriptBoss_RelayHit_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);

// The common start of a boss part (68k 0x17A870) from its data record {u16
// hit points, u16 attack, box longs, u16 hit word, s16 offsets x and y, u32
// animation list}: the part's fields cleared, the record's values, the
// animation started and the hit points raised by the rank. 0, or -1 when
// the animation service declines.
int Obj_17A870(native_ctx_t* ctx, uint32_t obj, uint32_t rec);
// An armoured part that was hit throws a spark off the point of the hit one
// time in eleven or so.
void ScriptBoss_Ricochet(native_ctx_t* ctx, uint32_t obj);

// How a rank-timed gun forms its interval from the word (384 - rank word):
// the part-class boss's and the chain's guns cut the product to a word
// before the shift; the riding guns and the two-form boss's gun keep it whole.
enum class RankProduct : uint8_t { word, whole };
// The rank-timed fire of the scripted bosses' guns: every frame from rank
// word `every_from` up to 384, else in the frames in which the game frame
// counter is a multiple of ((384 - rank word) x mul) >> shift. 1 to fire,
// 0 not, -1 where that interval comes out 0 (the 68k divides by it).
int ScriptBoss_RankFire(native_ctx_t* ctx, uint16_t every_from, uint32_t mul, uint32_t shift, RankProduct product);

// Starts the animation list at `list`, whose first word is its type: +64 the
// type, +58 the steps after it. 0, or -1 when the animation service declines.
int ScriptBoss_StartAnim(native_ctx_t* ctx, uint32_t obj, uint32_t list);
// The same with A1 as the game's start leaves it: past the first step for
// type 0, else at the steps.
int ScriptBoss_StartAnim_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t list);

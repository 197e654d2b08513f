#pragma once
// The framework of the hand-coded bosses. A boss is a group of objects around
// one work-RAM block: its head sets the block up and spawns the main object
// and the parts from a constant spawn table; the main object steers the boss
// origin (the anchor); every part places itself at the anchor plus its own
// offset each frame; timer chains set attack bits that firing parts read and
// clear, and damage relays lower the common hit points and leave hit sparks.
//
// What every boss shares is here: the block, the spawn-table walk, the
// small conventions of the boss states (word countdown, random draw,
// collision join, vortex and shutdown tests), the hit-spark rule, the
// steering of a main object, and the generic destructible part with its
// recoil and wreck smoke, the hit-spark drawer and the hit-point palette fader.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_rows.h"

// A spark slot: bit 31 in use, bits 30-21 the signed x offset and bits 20-12
// the signed y offset from the anchor's pixel position, bits 11-5 the byte
// offset of the spark's animation entry and bits 4-2 its frame counter.
inline constexpr uint32_t SPARK_IN_USE = 0x80000000;
inline constexpr uint32_t SPARK_ANIM_BITS = 0x00000FFC;
inline constexpr uint32_t SPARK_KEPT_BITS = 0x80000FFF;  // what placing a spark leaves
constexpr int16_t spark_dx(uint32_t slot) { return int16_t(int32_t(slot << 1) >> 22); }
constexpr int16_t spark_dy(uint32_t slot) { return int16_t(int32_t(slot << 11) >> 23); }
constexpr uint32_t spark_offsets(int16_t dx, int16_t dy) {
    return (uint32_t(uint16_t(dx)) & 0x3FF) << 21 | (uint32_t(uint16_t(dy)) & 0x1FF) << 12;
}

// game_obj_t fields with the framework's meanings.
enum : uint32_t {
    BOSS_OBJ_SCORE = OBJ_BEHAVIOUR_TIMER,  // u16 points it pays
    BOSS_PART_X = 80,                      // s16 parts: offset from the anchor, pixels
    BOSS_PART_Y = 82,
    BOSS_PART_DRAW_X = 84,                 // s16 added only while drawing
    BOSS_PART_DRAW_Y = 86,
    BOSS_HEAD_PARTS_END = 89,              // u8 head: non-zero frees the parts
    BOSS_STEER_TARGET_X = 80,              // s16 main object: target point, pixels
    BOSS_STEER_TARGET_Y = 82,
    BOSS_STEER_TARGET_SPEED = 84,          // s8
    BOSS_STEER_SPEED = 86,                 // s16 8.8; the integer part goes to +66
};

// spawn_entry_t: a row of a head's spawn table, 12 bytes.
enum : uint32_t {
    SPAWN_ENTRY_HANDLER = 0,  // u32
    SPAWN_ENTRY_GROUP = 4,    // u16 first group
    SPAWN_ENTRY_COUNT = 6,    // u16 groups
    SPAWN_ENTRY_ARG = 8,      // u32
    SPAWN_ENTRY_SIZE = 12,
};
inline constexpr uint32_t HAND_BOSS_SPAWN_ROWS = 17;

// boss_part_rec_t: ROM record of a destructible part, 20 bytes.
enum : uint32_t {
    PART_REC_X = 0,       // s16 offset from the anchor
    PART_REC_Y = 2,
    PART_REC_BOX = 4,     // s8 left, top, right, bottom
    PART_REC_HP = 8,      // u16 integer hit points
    PART_REC_SCORE = 10,  // u16
    PART_REC_KIND = 12,   // u32 picks the animation and the debris offset
    PART_REC_WRECK = 16,  // u32 frame shown once destroyed
    // A part keeps record + 12 in +12: the kind and wreck frame lie at 0 and 4 from it.
    PART_REC_KEPT = 12,
};

// ---- conventions of the boss states ---------------------------------------------------------

int16_t HandBoss_AnchorX(native_ctx_t* ctx);  // the anchor's pixel words
int16_t HandBoss_AnchorY(native_ctx_t* ctx);
// Adds 16.16 steps to the anchor.
void HandBoss_MoveAnchor(native_ctx_t* ctx, uint32_t dx, uint32_t dy);
bool HandBoss_CanBeHit(native_ctx_t* ctx);  // no_hit = 0
bool HandBoss_Shutdown(native_ctx_t* ctx);  // ram_game_flags bit 4
// The head (the object's parent) has set its parts-end byte.
bool HandBoss_PartsEnd(native_ctx_t* ctx, uint32_t obj);
// One step of ram_rng_seed (seed x 7 + 5); the draw is the new seed's high word.
uint16_t HandBoss_Rand(native_ctx_t* ctx);
// The object's address at the end of the target list, then of the hazard list.
void HandBoss_CollJoin(native_ctx_t* ctx, uint32_t obj);
int16_t HandBoss_Sine(native_ctx_t* ctx, uint32_t angle);  // by byte angle
int16_t HandBoss_Cosine(native_ctx_t* ctx, uint32_t angle);

// The head's spawn table: Obj_Spawn(head, handler, first group, group count,
// argument) for each of its 17 rows in order; a full group range leaves
// that row's object out.
void HandBoss_SpawnTable(native_ctx_t* ctx, uint32_t head, uint32_t table);
// The same walk over a head's table as its rows are known here.
struct hand_boss_spawn_t {
    uint32_t handler;
    uint16_t group, groups;
    uint32_t arg;
};
void HandBoss_SpawnRows(native_ctx_t* ctx, uint32_t head, const hand_boss_spawn_t (&rows)[HAND_BOSS_SPAWN_ROWS]);

// ---- sound request of the register-form states ------------------------------------------------

// The game's stacked sound request: Sound_PlayHooked of `code`, with the code
// word as the hook leaves it (raised by 83 in the other set) below A7 and
// under it the return addresses of the two calls that share that word,
// `first_return` then `second_return` in the same slot. A7 and the registers
// stay; never declines.
void FnAuto_PlayHooked(native_ctx_t* ctx, const native_regs_t* regs, int16_t code, uint32_t first_return,
                       uint32_t second_return);

// ---- tuning displays ---------------------------------------------------------------------------

// A tuning display's value moved by the held-button adjust Fn_19FFF0, called as
// the game calls it: A0 saved, then the step, limits, value and held buttons
// (sign-extended) as words and `return_address` on the stack, all popped after.
// Returns the low byte of D0.
uint8_t HandBoss_AdjustByHeld(native_ctx_t* ctx, native_regs_t* regs, uint8_t held, uint8_t value, int16_t min,
                              int16_t max, int16_t step, uint32_t return_address);

// ---- hit sparks ----------------------------------------------------------------------------

// Where a relay's spark goes, in screen pixels; asked only once a slot is
// taken, so a point drawn at random steps the generator only then.
using HandBoss_SparkPoint = void (*)(native_ctx_t* ctx, uint32_t obj, int16_t* x, int16_t* y);

// The hit-spark rule of every damage relay. When +53 is set it is ORed into
// the parent's +53 and, unless +52 bit 1 is set (the relay takes no damage),
// the hit may make a spark: always after a pause of two frames or more,
// else on a new object, else on every fourth consecutive hit of the same
// one. A spark takes the first slot whose bit 31 is clear, setting bit 31
// of every slot on the way, and gets `point`'s offsets from the anchor; with
// a null `point` the slot keeps only bit 31 (relays that hand the spark to
// the interpreter). +53 is cleared last. The slot taken, or 0 when no spark
// was made (no hit, no damage, throttled, or all eight slots busy).
uint32_t HandBoss_HitSpark(native_ctx_t* ctx, uint32_t obj, HandBoss_SparkPoint point);
// Whether HandBoss_HitSpark would take a slot for this object's hit now: a
// hit that takes damage, past the throttle, with a slot free. Reads only.
bool HandBoss_SparkComing(native_ctx_t* ctx, uint32_t obj);

// Frames between shots at the current rank: ((384 - rank) mod 65536) x k >> s.
// Ranks above 384 wrap to very long intervals.
uint32_t HandBoss_RankInterval(native_ctx_t* ctx, uint32_t k, uint32_t s);
// Whether this frame is a firing frame of that interval: every frame at
// interval 0, else when the game frame is a multiple of it.
bool HandBoss_RankFires(native_ctx_t* ctx, uint32_t k, uint32_t s);

// The head's hit flash, the game's subroutine 0x11C35E: a hit shows colour 16
// for one frame with sound 28; a hit that comes while it shows restores the
// base colour +79 first.
void Obj_11C35E(native_ctx_t* ctx, uint32_t obj);

// ---- steering of a main object ----------------------------------------------------------------
// Called one after another each frame by the states that steer: turn, speed, move.

// Turns the heading byte +32 toward the target point +80/+82 by at most 2.
void ObjHelper_11B288(native_ctx_t* ctx, uint32_t obj);
// Eases the 8.8 speed +86 toward the target speed byte +84 (+32 or -16 a
// call) and sets the speed +66 to its integer part.
void ObjHelper_11B2CA(native_ctx_t* ctx, uint32_t obj);
// Moves the anchor by the heading and speed.
void ObjHelper_11B262(native_ctx_t* ctx, uint32_t obj);
// The same move in register form: D0 = the heading byte, D1 and D2 the x
// and y steps, A3 the sine table.
void HandBoss_MoveAnchor_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);

// ---- states -------------------------------------------------------------------------------------

// The framework's states that other routines enter or spawn.
inline constexpr uint32_t BOSS_PART_STATE_WRECK = 0x11B12C;    // a destroyed part stays as a wreck
inline constexpr uint32_t BOSS_RECOIL_STATE_START = 0x11B1BE;  // the anchor recoils from a destroyed part
inline constexpr uint32_t BOSS_SMOKE_STATE_START = 0x11BF5C;   // wreck smoke
inline constexpr uint32_t BOSS_SPARKS_STATE_START = 0x11C1DE;  // the hit-spark drawer
inline constexpr uint32_t BOSS_FADER_STATE_START = 0x11C39A;   // the hit-point palette fader
// Interpreted: the main object's end state, which leads into the drift off the screen.
inline constexpr uint32_t BOSS_MAIN_STATE_DRIFT = 0x11B34E;

int Obj_11B262_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11B288_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11B2CA_Tick(native_ctx_t* ctx, uint32_t obj);
// Destructible part: start, main, wreck.
int Obj_11B14C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11B17C_Tick(native_ctx_t* ctx, uint32_t obj);  // declines for a part kind it does not know
int Obj_11B12C_Tick(native_ctx_t* ctx, uint32_t obj);
// Recoil of the anchor away from a destroyed part and back.
int Obj_11B1BE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11B1FA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11B23A_Tick(native_ctx_t* ctx, uint32_t obj);
// Wreck smoke: start, rise, emitter.
int Obj_11BF5C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11BFAC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11C054_Tick(native_ctx_t* ctx, uint32_t obj);
// Hit-spark drawer.
int Obj_11C1DE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11C1FC_Tick(native_ctx_t* ctx, uint32_t obj);
// Hit-point palette fader; the fader declines while its starting hit points are 0.
int Obj_11C39A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11C3A8_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_11B06E;
extern const tq_native_group_t tq_rows_obj_11BF5C;

#pragma once
// The jointed arm of the chain boss and what hangs on it. The arm is a chain
// of link objects after the body, doubly linked through +68 (toward the body)
// and +72 (toward the tip), each placed at its own length from the element
// before it along its own heading. Two section heads (the links of index 0
// and 7) ease toward the pose the body controller derives from the mode byte
// and rewrite the bend words of the boss block; every element after them
// bends by those words, so the objects must run in chain order. The tip draws
// the whole chain back to the body every frame; the jaw, turret, joint guns,
// mouth, shard, orbs, grab beam and scales are the arm's and body's weapons.
//
// All states are register-form routines with the object in A0; none declines
// but at the caps of its walks over game data, or where a draw, animation
// step or vortex capture it calls declines (decided before any sound is sent).
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "game/core/obj_common.h"
#include "native/tq_native_rows.h"

// Overlays of the hand-coded boss block's scratch cells, as this boss uses
// them: the arm's bend and pose words, its section heads and its tip.
inline constexpr uint32_t ARM_BEND = RAM_HAND_BOSS.scratch + 0x24;           // 0x40B27A u16 bend accumulator
inline constexpr uint32_t ARM_BEND_STEP = RAM_HAND_BOSS.scratch + 0x26;      // 0x40B27C u16 its increment per element
// 0x40B27E s16 added to the joint links' lengths; follows the body's +66 by 1 a frame
inline constexpr uint32_t ARM_LENGTH_OFFSET = RAM_HAND_BOSS.scratch + 0x28;
inline constexpr uint32_t ARM_BODY_HEADING = RAM_HAND_BOSS.scratch + 0x2A;   // 0x40B280 u16 the body eases toward it
// Pose of section A (steered at link 0) and section B (at link 7): base
// heading, bend per link, change of bend per link.
inline constexpr uint32_t ARM_POSE_A = RAM_HAND_BOSS.scratch + 0x2C;         // 0x40B282 u16[3]
inline constexpr uint32_t ARM_POSE_B = RAM_HAND_BOSS.scratch + 0x32;         // 0x40B288 u16[3]
inline constexpr uint32_t ARM_POSE_WORDS = 3;
inline constexpr uint32_t ARM_SECTION_B = RAM_HAND_BOSS.scratch + 0x38;      // 0x40B28E u32 the link of index 7
inline constexpr uint32_t ARM_TIP = RAM_HAND_BOSS.scratch + 0x3C;            // 0x40B292 u32 written by the tip
inline constexpr uint32_t ARM_LINK_4 = RAM_HAND_BOSS.scratch + 0x40;         // 0x40B296 u32 the turret's link
inline constexpr uint32_t ARM_SCALES_OUT = RAM_HAND_BOSS.scratch + 0x45;     // 0x40B29B u8 detached scales alive

// Fields of an element of the chain.
enum : uint32_t {
    ARM_ELEM_BEND = 12,           // u16 section heads: eased bend (the spawn record before that)
    ARM_ELEM_BEND_STEP = 14,      // u16 and change of bend
    ARM_ELEM_INDEX = 34,          // u16 place in the chain; the body counts its elements here
    ARM_ELEM_TABLE = 58,          // u32 direction frame table
    ARM_ELEM_LENGTH = OBJ_SPEED,  // s16 distance from the element before
    ARM_ELEM_PREV = 68,           // u32 toward the body; 0 at the body
    ARM_ELEM_NEXT = 72,           // u32 toward the tip
    ARM_ELEM_DRAW_X = 80,         // s16 drawing offsets of the direction frame
    ARM_ELEM_DRAW_Y = 82,
    ARM_ELEM_KILL = 89,           // u8 copied from the parent; non-zero frees the element
};

// The object pool's size: no walk along +68 or +72 can meet more elements.
inline constexpr uint32_t ARM_WALK_CAP = 384;

// Element set-up from the spawn record at +12 {u16 length, u32 direction
// table}: appended after the last element reachable from the parent. -1 when
// that walk reaches the cap.
int ArmChain_SetUp(native_ctx_t* ctx, uint32_t elem);
// Box, frame, flip and drawing offsets for the heading +32 from a direction
// frame table: 16 frames over half a turn, the other half point-mirrored.
void ArmChain_SelectDirection(native_ctx_t* ctx, uint32_t elem, uint32_t table);
// Hit points and attack 1.0; takes no damage, never a homing target, bomb
// power only while the bomb is triggered.
void ArmChain_HitDefaults(native_ctx_t* ctx, uint32_t obj);
// The kill flag copied from the parent; true when it freed the object.
bool ArmChain_Killed(native_ctx_t* ctx, uint32_t obj);
// The kill flag, then the previous element's position; false when the flag
// freed the element.
bool ArmChain_Attached(native_ctx_t* ctx, uint32_t elem);
// Hit cleared, the boss part's collision join and hit flash, then the base
// colour taken from the body the element's parent hangs on.
void ArmChain_Flash(native_ctx_t* ctx, uint32_t elem);
// Obj_MoveByAngle in register form: D1 keeps the x step, as the game's move leaves it.
void ArmChain_Move(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t angle);

// Register-form routines with rows, A0 = the object.
#define ARM_CHAIN_ROUTINES(X)                                                                            \
    X(12AA1A) X(12AA8E) X(12AB7C) X(12B17A) X(12B1CC) X(12B204) X(12B236) X(12B386) /* links and tip */ \
    X(12AC1C) X(12AC6C)                                                             /* jaw */           \
    X(12B4AA) X(12B4EC) X(12B5BA) X(12B624) X(12B7C2) X(12B7D4)                     /* guns, mouth */   \
    X(12B934) X(12B9B2) X(12B9C2) X(12BA12)                                         /* orbs */          \
    X(12BB96) X(12BD14)                                                             /* grab beam */     \
    X(12BF92)                                                                       /* shard */         \
    X(12C126) X(12C15C) X(12C1D0) X(12C2EA) X(12C31E)                               /* scales */

#define ARM_CHAIN_DECLARE(hex) int Fn_##hex(native_ctx_t* ctx, native_regs_t* regs);
ARM_CHAIN_ROUTINES(ARM_CHAIN_DECLARE)
#undef ARM_CHAIN_DECLARE

extern const tq_native_group_t tq_rows_fn_12AA1A;
extern const tq_native_group_t tq_rows_fn_12AC1C;
extern const tq_native_group_t tq_rows_fn_12B4AA;
extern const tq_native_group_t tq_rows_fn_12B934;
extern const tq_native_group_t tq_rows_fn_12BB96;
extern const tq_native_group_t tq_rows_fn_12BF92;
extern const tq_native_group_t tq_rows_fn_12C126;

#pragma once
// The boss whose main object runs the controller chain from 0x121AC0: a
// weapon body with a hatch and a row of animated sprites, turrets, two
// segment chains hanging off two chain roots, and a scene object that draws
// run-coded tile blocks on playfield 3 and animates it through line RAM.
// The main object lifts the anchor into place, then cycles through attack
// phases; once the phase counter passes 5 it wanders the right of the screen
// and the body flies off. Every routine here is a register-form state with
// the object in A0.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "native/tq_native_rows.h"

// Overlays of the hand-coded boss block's scratch cells, as this boss uses
// them. The chain roots are set by the game's own code.
inline constexpr uint32_t RAM_CHAIN_ROOT_A = RAM_HAND_BOSS.scratch + 0x0E;  // 0x40B264 u32 chain-root objects
inline constexpr uint32_t RAM_CHAIN_ROOT_B = RAM_HAND_BOSS.scratch + 0x12;  // 0x40B268
inline constexpr uint32_t RAM_EDIT_BIT_A = RAM_HAND_BOSS.scratch + 0x16;    // 0x40B26C u8 editor bit cursors, 0..7
inline constexpr uint32_t RAM_PHASE_COUNT = RAM_HAND_BOSS.scratch + 0x18;   // 0x40B26E s8 raised by the game's own code
inline constexpr uint32_t RAM_CHAIN_BROKEN = RAM_HAND_BOSS.scratch + 0x19;  // 0x40B26F u8 2 once a segment has broken

// Chain-root fields the states touch.
enum : uint32_t {
    CHAIN_ROOT_FIRE = 88,  // u8 bit 0: the chain's segments may fire
    CHAIN_ROOT_BEND = 62,  // s16 added to each segment's target heading
};

// ---- controller chain ---------------------------------------------------------------------------

// Timer chain: wait and palette, anchor lift, then the attack phases.
int Fn_121AC0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121AEE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121B12(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121B60(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121B80(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121BB0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121BE0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121C04(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121C28(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121C60(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121C86(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121CC2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121CE0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121CFE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121D1C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121D40(native_ctx_t* ctx, native_regs_t* regs);
// Wander between random points on the right, opening the boss to damage in a fixed rhythm.
int Fn_121DAC(native_ctx_t* ctx, native_regs_t* regs);
// Push the anchor right, then bring it back and restore what the push saved.
int Fn_1226E6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_122702(native_ctx_t* ctx, native_regs_t* regs);
// Developer object editor over the two chain roots; leaves D0 = the result
// of its last text draw.
int Fn_121E1E(native_ctx_t* ctx, native_regs_t* regs);

// Bits of a value as letters "H" and "L", bit n-1 first, into n text cells
// of attribute colour x 2; the cell after the last (the address for n <= 0).
uint32_t draw_bits(native_ctx_t* ctx, uint32_t value, int16_t n, uint32_t cell, uint16_t colour);

extern const tq_native_group_t tq_rows_fn_121AC0;

// ---- weapon body, turrets, segment chains -------------------------------------------------------

int Fn_12296E(native_ctx_t* ctx, native_regs_t* regs);  // weapon body
int Fn_122E50(native_ctx_t* ctx, native_regs_t* regs);  // turret
// Turret set-up of the turret's start state; leaves +0 alone and D0 = the argument long.
int Fn_122F88(native_ctx_t* ctx, native_regs_t* regs);
int Fn_122FCE(native_ctx_t* ctx, native_regs_t* regs);  // attached sprite

extern const tq_native_group_t tq_rows_fn_12296E;

int Fn_12314C(native_ctx_t* ctx, native_regs_t* regs);  // segment
int Fn_12325A(native_ctx_t* ctx, native_regs_t* regs);  // segment breaking up
// Segment set-up of the segment's start state: appends it to its root's
// chain; leaves +0 alone, D0 = 0 and A1 = the link it appended to. Declines
// on a chain too long to be the game's.
int Fn_123550(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_12314C;

// Palette cycler, which also frees a list of objects when the scene is over;
// declines on a list too long to be the game's.
int Fn_123F2C(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_123F2C;

// ---- scene on playfield 3 ---------------------------------------------------------------------

// Run-coded tile block into the playfield holding `dest`, in the order and
// with the attribute mask of the mode word in the high half of `mode`:
// 0, or -1 (0xFFFFFFFF) at a bad code, the cells before it staying written.
uint32_t unpack_block(native_ctx_t* ctx, uint32_t src, uint32_t dest, uint32_t mode);

int Fn_1221C4(native_ctx_t* ctx, native_regs_t* regs);  // draws both blocks; declines at a bad code
int Fn_122208(native_ctx_t* ctx, native_regs_t* regs);  // idle: blend fade, wave; starts the push
int Fn_122334(native_ctx_t* ctx, native_regs_t* regs);  // wait, then the ramp and the pan set-up
int Fn_122384(native_ctx_t* ctx, native_regs_t* regs);  // pan-in with zoom
int Fn_1225B4(native_ctx_t* ctx, native_regs_t* regs);  // wave, then the ramp back
int Fn_123D98(native_ctx_t* ctx, native_regs_t* regs);  // zoom-out and redraw

extern const tq_native_group_t tq_rows_fn_1221C4;

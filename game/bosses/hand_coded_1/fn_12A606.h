#pragma once
// The chain boss's body: the central object that hangs 64 pixels above the
// anchor, roots the arm chain and takes the hits that cost the boss its hit
// points. Its start state spawns the arm's tip and the turret; its
// controller passes damage on and pays the kill, turns the pose mode into
// the words the two steered sections of the arm follow, picks its frame and
// box by its heading, and fires the body's own weapons on the attack bits.
// Below 500 hit points it breaks: a fixed heading, its parent's colour, hit
// sparks, and one debris piece with two sounds when it happens.
//
// Register form, object in A0, kept. The start leaves D0 = the turret
// spawn's result when it expires; the controller D0 = the result of the
// last object it spawned in the frame. The controller declines for a mode
// above 14 and for a spark placed at random in a box without width or
// height; the start never declines.
#include <cstdint>

#include "native/tq_native_rows.h"

// This boss's words of the hand-coded boss block.
inline constexpr uint32_t CHAIN_LINK_STRETCH = 0x40B27E;  // s16 follows the body's +66 by 1 a frame
inline constexpr uint32_t CHAIN_BODY_HEADING = 0x40B280;  // u16 the body's heading eases toward it
// Pose of section A (steered at link 0) and section B (at link 7): base
// heading, bend per link, change of bend per link.
inline constexpr uint32_t CHAIN_POSE_A = 0x40B282;
inline constexpr uint32_t CHAIN_POSE_B = 0x40B288;
inline constexpr uint32_t CHAIN_POSE_WORDS = 3;
inline constexpr uint32_t CHAIN_TIP = 0x40B292;     // u32 the arm tip, written by the tip
inline constexpr uint32_t CHAIN_LINK_4 = 0x40B296;  // u32 the link of index 4, written by that link
inline constexpr uint8_t CHAIN_HIGHEST_MODE = 14;

// Body fields beyond the shared layout.
enum : uint32_t {
    CHAIN_BODY_BROKEN = 6,   // u8, bit 0 once the hit points fell below 500
    CHAIN_BODY_VOLLEY = 7,   // u8 frames to the next held volley
    CHAIN_BODY_TABLE = 58,   // u32 ROM direction table
    CHAIN_BODY_LENGTH = 66,  // s16 the pose's link stretch
    CHAIN_BODY_DRAW_X = 80,  // s16 drawing offset of the frame in use
    CHAIN_BODY_DRAW_Y = 82,
    CHAIN_BODY_END = 89,     // u8 copy of the parent's
};

int Fn_12A606(native_ctx_t* ctx, native_regs_t* regs);
int Fn_12A666(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_12A606;

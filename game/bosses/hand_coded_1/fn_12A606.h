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

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/tq_native_rows.h"

inline constexpr uint8_t CHAIN_HIGHEST_MODE = 14;
// What the body starts: the arm's tip with its record, the turret and the
// orb emitter of a volley; and the muzzle table of its shots.
inline constexpr uint32_t CHAIN_TIP = 0x12B204;
inline constexpr uint32_t CHAIN_TIP_ARG = 0x12C39C;
inline constexpr uint32_t CHAIN_TURRET = 0x12B4AA;
inline constexpr uint32_t CHAIN_ORB_EMITTER = 0x12B934;
inline constexpr uint32_t CHAIN_ROM_MUZZLES = 0x12C3A2;  // 32 {u16 x, u16 y}, low bytes used

// Body fields beyond the shared layout.
enum : uint32_t {
    CHAIN_BODY_BROKEN = OBJ_TIMER,  // byte +6, bit 0 once the hit points fell below 500
    CHAIN_BODY_VOLLEY = OBJ_FLAGS,  // byte +7, frames to the next held volley
    CHAIN_BODY_TABLE = 58,          // u32 ROM direction table
    CHAIN_BODY_LENGTH = OBJ_SPEED,  // s16 the pose's link stretch
    CHAIN_BODY_DRAW_X = 80,         // s16 drawing offset of the frame in use
    CHAIN_BODY_DRAW_Y = 82,
    CHAIN_BODY_END = 89,            // u8 copy of the parent's
};

int Fn_12A606(native_ctx_t* ctx, native_regs_t* regs);
int Fn_12A666(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_12A606;
